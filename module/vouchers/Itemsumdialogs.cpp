#include "vouchers/Itemsumdialogs.h"

#include "vouchers/Lockperiods.h"

TItemSumDialog* _ItemSumDialog = nullptr;

namespace {

// The starting value 1 equals the minimum; ComboBoxChange sets the upper limit later, from
// EditCount of the chosen kind and month.
TDBNumberEditEh* AddNumber(TForm* form, TWinControl* parent, const char* name, int left, int top) {
  TDBNumberEditEh* editor = Create<TDBNumberEditEh>(form);
  editor->SetName(name);
  editor->SetParent(parent);
  editor->SetBounds(left, top, 56, 21);
  editor->DecimalPlaces = 0;
  editor->MinValue = 1;
  editor->SetValue(1);
  return editor;
}

TComboBox* AddList(TForm* form, TWinControl* parent, const char* name, int left, int top, int width) {
  TComboBox* list = Create<TComboBox>(form);
  list->SetName(name);
  list->SetParent(parent);
  list->SetStyle(csDropDownList);
  list->SetBounds(left, top, width, 21);
  return list;
}

}  // namespace

TItemSumDialog::TItemSumDialog(TComponent* Owner) : TZELOpenDialog(Owner) {
  SetName("ItemSumDialog");
  // Room for the counts under the kind's numbers and for the summary number inside its frame, with
  // the tab row and the frame's caption as tall as the desktop draws them.
  SetBounds(0, 0, 320, 284);
  BtnOk->SetEnabled(false);
  BtnOk->SetTop(220);
  BtnCancel->SetTop(220);
  auto keyDown = [this](TObject* s, WORD& k, TShiftState sh) { WinControlKeyDown(s, k, sh); };
  auto numberChange = [this](TObject* s) { NumberChange(s); };

  PageControl = Create<TPageControl>(this);
  PageControl->SetName("PageControl");
  PageControl->SetParent(this);
  PageControl->SetStyle(tsFlatButtons);
  PageControl->SetTabStop(false);
  PageControl->SetBounds(8, 44, 296, 126);
  PageControl->OnChange = [this](TObject* s) { PageControlChange(s); };

  NewTable = Create<TTabSheet>(this);
  NewTable->SetName("NewTable");
  NewTable->SetPageControl(PageControl);
  NewTable->SetCaption("新建 ");
  VoucherType = AddDialogLabel(this, NewTable, "VoucherType", "凭证类型:", 8, 10);
  VoucherList = AddList(this, NewTable, "VoucherList", 72, 6, 140);
  VoucherList->OnChange = [this](TObject* s) { VoucherListChange(s); };
  VoucherList->OnKeyDown = keyDown;
  VoucherNumber = AddDialogLabel(this, NewTable, "VoucherNumber", "凭证号:", 8, 38);
  BeginNumber = AddNumber(this, NewTable, "BeginNumber", 72, 34);
  BeginNumber->OnChange = numberChange;
  BeginNumber->OnKeyDown = keyDown;
  Label1 = AddDialogLabel(this, NewTable, "Label1", "-", 132, 38, 8);
  EndNumber = AddNumber(this, NewTable, "EndNumber", 144, 34);
  EndNumber->OnChange = numberChange;
  EndNumber->OnKeyDown = keyDown;
  Panel1 = Create<TPanel>(this);
  Panel1->SetName("Panel1");
  Panel1->SetParent(NewTable);
  Panel1->SetBevelOuter(bvLowered);
  Panel1->SetCaption("");
  Panel1->SetBounds(8, 60, 276, 36);
  EditNumber = AddDialogLabel(this, Panel1, "EditNumber", "录入", 16, 2);
  KeepNumber = AddDialogLabel(this, Panel1, "KeepNumber", "记帐", 112, 2);
  SumNumber = AddDialogLabel(this, Panel1, "SumNumber", "汇总", 208, 2);
  LabelEdit = AddDialogLabel(this, Panel1, "LabelEdit", "", 16, 16);
  LabelKeep = AddDialogLabel(this, Panel1, "LabelKeep", "", 112, 16);
  LabelSum = AddDialogLabel(this, Panel1, "LabelSum", "", 208, 16);

  OpenTable = Create<TTabSheet>(this);
  OpenTable->SetName("OpenTable");
  OpenTable->SetPageControl(PageControl);
  OpenTable->SetCaption("打开");
  Label6 = AddDialogLabel(this, OpenTable, "Label6", "科目汇总表编号:", 8, 10, 96);
  SumNoList = AddList(this, OpenTable, "SumNoList", 108, 6, 64);
  SumNoList->Tag = -2;
  SumNoList->OnChange = [this](TObject* s) { SumNoListChange(s); };
  SumNoList->OnKeyDown = keyDown;
  Panel2 = Create<TPanel>(this);
  Panel2->SetName("Panel2");
  Panel2->SetParent(OpenTable);
  Panel2->SetBevelOuter(bvLowered);
  Panel2->SetCaption("");
  Panel2->SetBounds(8, 34, 276, 58);
  LabelVoucher = AddDialogLabel(this, Panel2, "LabelVoucher", "凭证类型:", 8, 4, 60);
  VoucherCode = AddDialogLabel(this, Panel2, "VoucherCode", "", 72, 4, 24);
  VoucherName = AddDialogLabel(this, Panel2, "VoucherName", "", 100, 4, 160);
  LabelVouNo = AddDialogLabel(this, Panel2, "LabelVouNo", "凭证号:", 8, 22, 60);
  NumberBetween = AddDialogLabel(this, Panel2, "NumberBetween", "", 72, 22, 160);
  LabelDay = AddDialogLabel(this, Panel2, "LabelDay", "凭证日期:", 8, 40, 60);
  DayBetween = AddDialogLabel(this, Panel2, "DayBetween", "", 72, 40, 160);
  PageControl->SetActivePage(NewTable);

  KeepNote = Create<TGroupBox>(this);
  KeepNote->SetName("KeepNote");
  KeepNote->SetParent(this);
  KeepNote->SetCaption("科目汇总表编号");
  KeepNote->SetBounds(8, 174, 296, 40);
  LabelSumNo = AddDialogLabel(this, KeepNote, "LabelSumNo", "不能记帐", 120, 20, 80);

  YearList->OnChange = [this](TObject* s) { ComboBoxChange(s); };
  MonthList->OnChange = [this](TObject* s) { ComboBoxChange(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnCreate = [this](TObject* s) { FormCreate(s); };

  BtnOk->SetTabOrder(0);
  BtnCancel->SetTabOrder(1);
  YearList->SetTabOrder(2);
  MonthList->SetTabOrder(3);
  PageControl->SetTabOrder(4);
  VoucherList->SetTabOrder(0);
  BeginNumber->SetTabOrder(1);
  EndNumber->SetTabOrder(2);
  LockPeriod = KindLockPeriod(0, 0);
}

int TItemSumDialog::LockYear() const {
  int year = 0, month = 0;
  PeriodOfIndex(LockPeriod + 1, year, month);
  return year;
}

int TItemSumDialog::LockMonth() const {
  int year = 0, month = 0;
  PeriodOfIndex(LockPeriod + 1, year, month);
  return month - 1;
}

// For "01 Cash" the blank is at 3 and the result is "01". Later blanks belong to the name, so an
// Id must not contain one itself.
AnsiString TItemSumDialog::KindCode() const {
  AnsiString text = VoucherList->Text();
  int blank = text.Pos(" ");
  return blank > 0 ? text.SubString(1, blank - 1) : text;
}

// A blank editor counts as 0, which NumberChange rejects both as a first and as a last number.
int TItemSumDialog::NumberOf(TDBNumberEditEh* editor) {
  Variant value = editor->Value();
  return value.IsBlank() ? 0 : value.AsInteger();
}

void TItemSumDialog::FormCreate(TObject* Sender) {
  // 1. The period lists of the base dialog.
  TZELOpenDialog::FormCreate(Sender);
  // 2. The kinds.
  VoucherList->Items()->Clear();
  ADOQuery->SQL()->SetText("SELECT * FROM QM_A_VOUCHER\nWHERE Inc = " + IntToStr(Inc) + "\nORDER BY Id");
  ADOQuery->Open();
  for (ADOQuery->First(); !ADOQuery->Eof(); ADOQuery->Next())
    VoucherList->Items()->Add(ADOQuery->FieldByName("Id")->AsString() + " " +
                              ADOQuery->FieldByName("Name")->AsString());
  ADOQuery->Close();
  // 3. The first kind is chosen; a single kind needs no Tab stop.
  VoucherList->SetTabStop(VoucherList->Items()->Count() > 1);
  VoucherList->SetItemIndex(0);
  VoucherListChange(VoucherList);
}

bool TItemSumDialog::ReadVoucherLock(const AnsiString& code) {
  // 1., 2. Nothing to read for the same kind again or for no kind.
  if (code == Vou_Id) return false;
  Vou_Id = code;
  if (code.IsEmpty()) return false;
  // 3. The kind's lock period.
  ADOQuery->SQL()->SetText("SELECT LockYear, LockMonth FROM QM_A_VOUCHER\nWHERE Inc = " + IntToStr(Inc) +
                           "\nAND Id = :Id");
  ADOQuery->Parameters()->ParamByName("Id")->Value = code;
  ADOQuery->Open();
  if (!ADOQuery->IsEmpty())
    LockPeriod =
        KindLockPeriod(ADOQuery->FieldByName("LockYear")->AsInteger(), ADOQuery->FieldByName("LockMonth")->AsInteger());
  ADOQuery->Close();
  // 4. and 5. A new kind was read; its lock year and month follow from the lock period.
  return true;
}

// Choosing the same kind again reads nothing, since ReadVoucherLock then returns false.
void TItemSumDialog::VoucherListChange(TObject* Sender) {
  if (VoucherList->ItemIndex() >= 0 && ReadVoucherLock(KindCode())) ComboBoxChange(Sender);
}

void TItemSumDialog::FormShow(TObject* Sender) {
  // What another user saved since the last showing counts: the lock of the kind shown and the
  // counters and summaries of the month are read again.
  Vou_Id = AnsiString();
  // Whatever this returns, ComboBoxChange has to follow: the counters may have moved although the
  // kind is the same.
  ReadVoucherLock(NewTableActive() ? KindCode() : VoucherCode->Caption());
  ComboBoxChange(Sender);
}

// The pages name their kind differently: NewTable by its list, OpenTable by the summary shown. The
// lock is switched to that kind first; on OpenTable the ComboBoxChange at the end may switch it
// once more, when it picks the month's latest summary.
void TItemSumDialog::PageControlChange(TObject* Sender) {
  // 1., 2. The kind of the page: the chosen one for a new summary, the shown one otherwise.
  ReadVoucherLock(NewTableActive() ? KindCode() : VoucherCode->Caption());
  // 3., 4. The keep note only for a new summary; the counters follow.
  KeepNote->SetVisible(NewTableActive());
  ComboBoxChange(Sender);
}

// Reloads what depends on year, month and kind for the active page. Without a chosen year and
// month there is nothing to query, so the number editors and BtnOk are disabled and the method
// stops.
void TItemSumDialog::ComboBoxChange(TObject* Sender) {
  // 1. Without a year and a month nothing can be chosen.
  if (YearList->ItemIndex() < 0 || MonthList->ItemIndex() < 0) {
    BeginNumber->SetEnabled(false);
    EndNumber->SetEnabled(false);
    BtnOk->SetEnabled(false);
    return;
  }
  const AnsiString period = "\nAND IsYear = " + IntToStr(StrToIntDef(YearList->Text(), 0)) +
                            "\nAND IsMonth = " + IntToStr(StrToIntDef(MonthList->Text(), 0));
  if (NewTableActive()) {
    // 2. The counters of the kind in that month.
    if (VoucherList->ItemIndex() >= 0) {
      LabelEdit->SetCaption("");
      LabelKeep->SetCaption("");
      LabelSum->SetCaption("");
      // Reset before the query, so that a month without a counter row, or a data set that does not
      // open, leaves 0 and blank labels instead of the previous month's figures.
      EditCount = KeepCount = SumCount = 0;
      ADOQuery->SQL()->SetText("SELECT * FROM QM_A_NUMBER\nWHERE Inc = " + IntToStr(Inc) + "\nAND Id = :Id" + period);
      ADOQuery->Parameters()->ParamByName("Id")->Value = KindCode();
      if (OnOpenDataSet(ADOQuery) && !ADOQuery->IsEmpty()) {
        EditCount = ADOQuery->FieldByName("EditCount")->AsInteger();
        KeepCount = ADOQuery->FieldByName("KeepCount")->AsInteger();
        SumCount = ADOQuery->FieldByName("SumCount")->AsInteger();
      }
      ADOQuery->Close();
      if (EditCount != 0) LabelEdit->SetCaption(IntToStr(EditCount));
      if (KeepCount != 0) LabelKeep->SetCaption(IntToStr(KeepCount));
      if (SumCount != 0) LabelSum->SetCaption(IntToStr(SumCount));
      BeginNumber->SetEnabled(EditCount != 0);
      EndNumber->SetEnabled(EditCount != 0);
      BeginNumber->MaxValue = EditCount;
      EndNumber->MaxValue = EditCount;
      // The posted vouchers not yet summarised.
      BeginNumber->SetValue(SumCount < KeepCount ? SumCount + 1 : 1);
      // With SumCount 5 and KeepCount 8 the run offered is 6 to 8. With both at 8 it is 1 to 8,
      // which can be viewed but gets no summary number. With KeepCount 0 it is 1 to 0, which
      // NumberChange rejects.
      EndNumber->SetText(IntToStr(KeepCount));
    }
    // So that the number announced for a new summary is the month's next one.
    ReadSumNumbers();
    NumberChange(Sender);
    return;
  }
  // 3. The saved summaries of the month, the latest chosen.
  ReadSumNumbers();
  // An empty list gives index -1, for which SumNoListChange clears the labels and disables BtnOk.
  SumNoList->SetItemIndex(SumNoList->Items()->Count() - 1);
  SumNoListChange(Sender);
}

// Resetting Tag matters when the month changes: the new month's latest summary may have the same
// index as the old one's, and SumNoListChange would then keep the old labels. The value -2 also
// differs from -1, the index of no choice.
void TItemSumDialog::ReadSumNumbers() {
  SumNoList->Tag = -2;
  SumNoList->Items()->Clear();
  // A summary is stored as one row per account, hence DISTINCT. There is no condition on the kind,
  // because the numbers run over all kinds of the month.
  ADOQuery->SQL()->SetText("SELECT DISTINCT Sum_No FROM QM_A_GENERAL\nWHERE Inc = " + IntToStr(Inc) +
                           "\nAND IsYear = " + IntToStr(StrToIntDef(YearList->Text(), 0)) +
                           "\nAND IsMonth = " + IntToStr(StrToIntDef(MonthList->Text(), 0)) + "\nORDER BY Sum_No");
  if (OnOpenDataSet(ADOQuery))
    for (ADOQuery->First(); !ADOQuery->Eof(); ADOQuery->Next())
      SumNoList->Items()->Add(IntToStr(ADOQuery->FieldByName("Sum_No")->AsInteger()));
  ADOQuery->Close();
}

void TItemSumDialog::NumberChange(TObject*) {
  // 1. The range typed is valid within the month's entered vouchers.
  const int first = NumberOf(BeginNumber), last = NumberOf(EndNumber);
  // Vouchers up to EditCount may be viewed, posted or not. With EditCount 10, KeepCount 8 and
  // SumCount 5, the run 6 to 9 enables BtnOk but shows "不能记帐", while 6 to 8 shows the next number.
  const bool ok = first > 0 && last <= EditCount && first <= last;
  // 2. The number a new summary gets; the save takes it anew.
  if (ok && first == SumCount + 1 && last <= KeepCount)
    LabelSumNo->SetCaption(IntToStr(SumNoList->Items()->Count() + 1));
  else
    LabelSumNo->SetCaption("不能记帐");
  // 3. A new summary may be started only on a valid range.
  if (NewTableActive()) BtnOk->SetEnabled(ok);
}

void TItemSumDialog::SumNoListChange(TObject*) {
  // 1. The chosen summary's number, 0 for none.
  const int index = SumNoList->ItemIndex();
  const int number = index >= 0 ? StrToIntDef(SumNoList->Text(), 0) : 0;
  // 2. to 4. The summary's kind, numbers and days.
  if (index != SumNoList->Tag) {
    // Cleared before the query, so that no choice or a vanished summary does not leave the
    // previous one's details standing.
    for (TLabel* label : {VoucherCode, VoucherName, NumberBetween, DayBetween}) label->SetCaption("");
    if (number != 0) {
      // The selected fields are repeated in the summary's account rows, so DISTINCT reduces them
      // to one line.
      ADOQuery->SQL()->SetText(
          "SELECT DISTINCT A.Vou_Id, B.Name, A.Begin_No, A.End_No, A.Begin_Day, A.IsDay\n"
          "FROM QM_A_GENERAL A, QM_A_VOUCHER B\nWHERE B.Inc = A.Inc AND B.Id = A.Vou_Id\nAND A.Inc = " +
          IntToStr(Inc) + "\nAND A.IsYear = " + IntToStr(StrToIntDef(YearList->Text(), 0)) +
          "\nAND A.IsMonth = " + IntToStr(StrToIntDef(MonthList->Text(), 0)) + "\nAND A.Sum_No = " + IntToStr(number));
      ADOQuery->Open();
      if (!ADOQuery->IsEmpty()) {
        ADOQuery->First();
        VoucherCode->SetCaption(ADOQuery->FieldByName("Vou_Id")->AsString());
        VoucherName->SetCaption(ADOQuery->FieldByName("Name")->AsString());
        NumberBetween->SetCaption(IntToStr(ADOQuery->FieldByName("Begin_No")->AsInteger()) + " - " +
                                  IntToStr(ADOQuery->FieldByName("End_No")->AsInteger()));
        DayBetween->SetCaption(IntToStr(ADOQuery->FieldByName("Begin_Day")->AsInteger()) + " - " +
                               IntToStr(ADOQuery->FieldByName("IsDay")->AsInteger()));
      }
      ADOQuery->Close();
    }
    // The lock must follow the kind of the summary just shown, so this comes after VoucherCode is
    // set.
    ReadVoucherLock(VoucherCode->Caption());
  }
  // 5. The choice is remembered; an existing summary may be opened once one is chosen.
  SumNoList->Tag = index;
  // ReadSumNumbers and this handler also serve page NewTable's data, so BtnOk is touched here only
  // while OpenTable is active; NumberChange does the reverse.
  if (!NewTableActive()) BtnOk->SetEnabled(number != 0);
}
