/*
 * Lets the user pick a voucher's kind, year, month and number, and enables OK only when the mode
 * in Mode permits that number. Prepare sets the mode and fills the kinds, then control runs down a
 * chain in which each change handler rebuilds the choice below it and calls the next handler
 * itself, ending in VouNumberChange. A handler that finds no selection clears the counters,
 * disables OK and ends the chain there. One ADOQuery serves all the reads, so each step closes it
 * before the next step uses it. The counter labels are storage as well as display: the OK rule
 * reads the counts back from their captions.
 */
#include "vouchers/Voucheropens.h"

#include "shared/Keypresses.h"
#include "vouchers/Lockperiods.h"

TVoucherOpen* _VoucherOpen = nullptr;

TVoucherOpen::TVoucherOpen(TComponent* Owner) : TZELOpenDialog(Owner) {
  SetName("VoucherOpen");
  SetBounds(0, 0, 300, 200);
  // OK starts disabled; after that its state comes from the cascade, which Prepare starts.
  BtnOk->SetEnabled(false);
  BtnOk->SetTop(136);
  BtnCancel->SetTop(136);

  VoucherType = AddDialogLabel(this, this, "VoucherType", "凭证类型:", 16, 52);
  VoucherList = Create<TComboBox>(this);
  VoucherList->SetName("VoucherList");
  VoucherList->SetParent(this);
  VoucherList->SetStyle(csDropDownList);
  VoucherList->SetBounds(80, 48, 128, 21);
  VoucherList->OnChange = [this](TObject* s) { VoucherListChange(s); };
  VoucherList->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { WinControlKeyDown(s, k, sh); };

  VoucherNumber = AddDialogLabel(this, this, "VoucherNumber", "凭证号:", 16, 82);
  VouNumber = Create<TDBNumberEditEh>(this);
  VouNumber->SetName("VouNumber");
  VouNumber->SetParent(this);
  VouNumber->SetBounds(80, 78, 80, 21);
  VouNumber->DecimalPlaces = 0;
  VouNumber->MinValue = 1;
  // Set before OnChange is connected below, because VouNumberChange reads LabelEdit and LabelKeep,
  // which do not exist yet at this point.
  VouNumber->SetValue(1);
  // The order of adding matters to a reader: the minus button is button 0 and the plus button is
  // button 1 in the handlers' names.
  TEditButtonEh* minus = VouNumber->EditButtons()->Add();
  minus->SetStyle(ebsMinusEh);
  minus->OnClick = [this](TObject* s, bool& h) { VouNumberEditButtons0Click(s, h); };
  TEditButtonEh* plus = VouNumber->EditButtons()->Add();
  plus->SetStyle(ebsPlusEh);
  plus->OnClick = [this](TObject* s, bool& h) { VouNumberEditButtons1Click(s, h); };
  VouNumber->OnChange = [this](TObject* s) { VouNumberChange(s); };
  VouNumber->OnKeyPress = [this](TObject* s, char& k) { VouNumberKeyPress(s, k); };

  Panel1 = Create<TPanel>(this);
  Panel1->SetName("Panel1");
  Panel1->SetParent(this);
  Panel1->SetBevelOuter(bvLowered);
  Panel1->SetCaption("");
  Panel1->SetBounds(16, 106, 264, 24);
  EditCount = AddDialogLabel(this, Panel1, "EditCount", "录入:", 8, 6);
  LabelEdit = AddDialogLabel(this, Panel1, "LabelEdit", "", 44, 6);
  KeepCount = AddDialogLabel(this, Panel1, "KeepCount", "记帐:", 92, 6);
  LabelKeep = AddDialogLabel(this, Panel1, "LabelKeep", "", 128, 6);
  SumCount = AddDialogLabel(this, Panel1, "SumCount", "汇总:", 176, 6);
  LabelSum = AddDialogLabel(this, Panel1, "LabelSum", "", 212, 6);

  YearList->OnChange = [this](TObject* s) { YearListChange(s); };
  MonthList->OnChange = [this](TObject* s) { MonthListChange(s); };
  OnShow = [this](TObject* s) { FormShow(s); };

  BtnOk->SetTabOrder(0);
  BtnCancel->SetTabOrder(1);
  YearList->SetTabOrder(2);
  MonthList->SetTabOrder(3);
  VoucherList->SetTabOrder(4);
  VouNumber->SetTabOrder(5);
  SetActiveControl(MonthList);
}

// Undoes the "Id, blank, Name" form that Prepare gives each item. For "AB Cash" the blank is at
// position 3, so the first 2 characters, "AB", are returned; a text without a blank is returned
// whole. An Id must therefore hold no blank itself.
AnsiString TVoucherOpen::KindCode() const {
  AnsiString text = VoucherList->Text();
  int blank = text.Pos(" ");
  return blank > 0 ? text.SubString(1, blank - 1) : text;
}

int TVoucherOpen::Counter(const TLabel* label) const { return StrToIntDef(label->Caption(), 0); }

void TVoucherOpen::ClearCounters() {
  LabelEdit->SetCaption("");
  LabelKeep->SetCaption("");
  LabelSum->SetCaption("");
}

// The mode must be set before the cascade starts, since every handler below branches on it. The
// year list is not filled here: in entry and posting mode VoucherListChange rebuilds it, in query
// mode it is used as it stands.
void TVoucherOpen::Prepare(int mode) {
  // 1. The open mode: entry, posting or query.
  Mode = mode;
  // 2. The kinds.
  VoucherList->Items()->Clear();
  ADOQuery->SQL()->SetText("SELECT * FROM QM_A_VOUCHER\nWHERE Inc = " + IntToStr(Inc) + "\nORDER BY Id");
  if (OnOpenDataSet(ADOQuery))
    for (ADOQuery->First(); !ADOQuery->Eof(); ADOQuery->Next())
      VoucherList->Items()->Add(ADOQuery->FieldByName("Id")->AsString() + " " +
                                ADOQuery->FieldByName("Name")->AsString());
  ADOQuery->Close();
  // 3. The first kind is chosen; a single kind needs no Tab stop.
  VoucherList->SetTabStop(VoucherList->Items()->Count() > 1);
  // With no kinds the index is -1, and VoucherListChange then leaves OK disabled.
  VoucherList->SetItemIndex(VoucherList->Items()->Count() > 0 ? 0 : -1);
  VoucherListChange(VoucherList);
}

void TVoucherOpen::VoucherListChange(TObject*) {
  // 1. Without a kind nothing can be opened.
  if (VoucherList->ItemIndex() < 0) {
    ClearCounters();
    BtnOk->SetEnabled(false);
    return;
  }
  // 2. Entry and posting: the two months after the kind's lock period.
  if (Mode == 1 || Mode == 2) {
    ADOQuery->SQL()->SetText("SELECT LockYear, LockMonth FROM QM_A_VOUCHER\nWHERE Inc = " + IntToStr(Inc) +
                             "\nAND Id = :Id");
    ADOQuery->Parameters()->ParamByName("Id")->Value = KindCode();
    // -1 means that no period was read. OpenYear and OpenMonth then keep their earlier values,
    // unless OpenYear is still below 1990, as its initial 0 is; in that case the period of a kind
    // without a lock is used.
    int firstOpen = -1;
    if (OnOpenDataSet(ADOQuery) && !ADOQuery->IsEmpty())
      firstOpen = KindLockPeriod(ADOQuery->FieldByName("LockYear")->AsInteger(),
                                 ADOQuery->FieldByName("LockMonth")->AsInteger()) +
                  1;
    else if (OpenYear < 1990)
      firstOpen = KindLockPeriod(0, 0) + 1;  // nothing read yet: a kind never locked
    ADOQuery->Close();
    if (firstOpen >= 0) {
      int month = 1;
      // The month comes back counted from 1 and is stored counted from 0. A kind locked through
      // November 2023 first opens in December 2023, which gives OpenYear 2023 and OpenMonth 11.
      PeriodOfIndex(firstOpen, OpenYear, month);
      OpenMonth = month - 1;
    }
    YearList->Items()->Clear();
    YearList->Items()->Add(IntToStr(OpenYear));
    // The two open months span two years only when the first of them is December, so only then is
    // a second year offered.
    if (OpenMonth == 11) YearList->Items()->Add(IntToStr(OpenYear + 1));
    YearList->SetTabStop(YearList->Items()->Count() == 2);
    YearList->SetItemIndex(0);
  }
  // 3. Query mode keeps the years that hold vouchers. 4.
  YearListChange(YearList);
}

void TVoucherOpen::YearListChange(TObject*) {
  // 1. Without a year nothing can be opened.
  if (YearList->ItemIndex() < 0) {
    ClearCounters();
    BtnOk->SetEnabled(false);
    return;
  }
  // 2. Query mode keeps all twelve months.
  if (Mode == 1 || Mode == 2) {
    MonthList->Items()->Clear();
    // The first year holds the first open month and, unless that is December, the month after it:
    // OpenMonth 4 offers 5 and 6. The second year is present only after a December start, so
    // January is its single month.
    if (YearList->ItemIndex() == 0) {
      MonthList->Items()->Add(IntToStr(OpenMonth + 1));
      if (OpenMonth < 11) MonthList->Items()->Add(IntToStr(OpenMonth + 2));
    } else {
      MonthList->Items()->Add("1");
    }
    MonthList->SetTabStop(MonthList->Items()->Count() == 2);
    MonthList->SetItemIndex(0);
  }
  // 4. The counters follow the month.
  MonthListChange(MonthList);
}

void TVoucherOpen::MonthListChange(TObject*) {
  // 1. The counters cleared until the month's are read.
  ClearCounters();
  // Locked with a maximum of 0 until a counter row is found. A month without a row keeps empty
  // labels, which count as 0: entry mode then proposes number 1, while posting and query mode
  // leave OK disabled.
  VouNumber->SetEnabled(false);
  VouNumber->MaxValue = 0;
  // 2. A kind, a year and a month are needed.
  if (VoucherList->ItemIndex() < 0 || YearList->ItemIndex() < 0 || MonthList->ItemIndex() < 0) {
    BtnOk->SetEnabled(false);
    return;
  }
  // 3. The counters of the kind in that month; the period goes in as numbers.
  int year = StrToIntDef(YearList->Text(), 0);
  int month = StrToIntDef(MonthList->Text(), 0);
  ADOQuery->SQL()->SetText("SELECT * FROM QM_A_NUMBER\nWHERE Inc = " + IntToStr(Inc) +
                           "\nAND Id = :Id\nAND IsYear = " + IntToStr(year) + "\nAND IsMonth = " + IntToStr(month));
  ADOQuery->Parameters()->ParamByName("Id")->Value = KindCode();
  ADOQuery->Open();
  // 4. The counters shown; the number is chosen only in query mode.
  if (!ADOQuery->IsEmpty()) {
    int edit = ADOQuery->FieldByName("EditCount")->AsInteger();
    VouNumber->MaxValue = edit;
    LabelEdit->SetCaption(IntToStr(edit));
    LabelKeep->SetCaption(IntToStr(ADOQuery->FieldByName("KeepCount")->AsInteger()));
    LabelSum->SetCaption(IntToStr(ADOQuery->FieldByName("SumCount")->AsInteger()));
    VouNumber->SetEnabled(Mode == 3);
    Variant value = VouNumber->Value();
    // A number chosen for another month is pulled down to this month's last voucher: 8 becomes 5
    // when 5 are entered. With none entered it becomes 1, the editor's lowest value, and the OK
    // rule still refuses it.
    if (!value.IsNull() && value.AsInteger() > edit) VouNumber->SetValue(edit > 0 ? edit : 1);
  }
  // 5. The statement closed.
  ADOQuery->Close();
  // 6. An empty counter counts as 0.
  if (Mode == 1) VouNumber->SetValue(Counter(LabelEdit) + 1);
  if (Mode == 2) VouNumber->SetValue(Counter(LabelKeep) + 1);
  // 7. The confirm button follows the number.
  VouNumberChange(VouNumber);
}

// Besides being the editor's change event, this is called at the end of MonthListChange, because
// the counters can change while the number stays the same and OK must be judged again.
void TVoucherOpen::VouNumberChange(TObject*) {
  Variant value = VouNumber->Value();
  // An emptied editor holds null, which is no number to compare.
  if (value.IsNull()) {
    BtnOk->SetEnabled(false);
    return;
  }
  int number = value.AsInteger();
  int edit = Counter(LabelEdit), keep = Counter(LabelKeep);
  bool ok = false;
  switch (Mode) {
    case 1: ok = number == edit + 1; break;
    // With 7 entered and 4 posted only number 5 passes. Once all 7 are posted the next number
    // would be 8, which is above the entered count, so OK stays disabled.
    case 2:
      // An entered voucher waits to be posted.
      ok = number <= edit && number == keep + 1;
      break;
    case 3:
      ok = VoucherList->ItemIndex() >= 0 && YearList->ItemIndex() >= 0 && MonthList->ItemIndex() >= 0 && number > 0 &&
           number <= edit;
      break;
    // Any other mode, such as the 0 held before Prepare, opens nothing.
    default: break;
  }
  BtnOk->SetEnabled(ok);
}

// Enter acts as Tab, so it moves the focus on from the number.
void TVoucherOpen::VouNumberKeyPress(TObject*, char& Key) {
  if (Key == '\r') PressTabKey();
}

void TVoucherOpen::VouNumberEditButtons0Click(TObject*, bool&) {
  Variant value = VouNumber->Value();
  if (!value.IsNull() && value.AsInteger() > 1) VouNumber->SetValue(value.AsInteger() - 1);
}

// The upper limit is the month's entered count, set by MonthListChange; while it is 0 the button
// changes nothing.
void TVoucherOpen::VouNumberEditButtons1Click(TObject*, bool&) {
  Variant value = VouNumber->Value();
  if (!value.IsNull() && value.AsInteger() < VouNumber->MaxValue) VouNumber->SetValue(value.AsInteger() + 1);
}

// Only the last link of the cascade runs again: the kinds and open months stay as they were last
// read. Counter captions written before the showing are replaced here, and entry and posting mode
// compute their number afresh.
void TVoucherOpen::FormShow(TObject*) {
  // The counters the screen wrote may be stale: another user may have saved or posted since.
  MonthListChange(MonthList);
}
