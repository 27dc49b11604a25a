#include "vouchers/Zelopendialogs.h"

#include "frame/Userforms.h"
#include "rtl/Exceptions.h"
#include "shared/Keypresses.h"
#include "vouchers/Lockperiods.h"
#include "winapi/Keyboard.h"

TZELOpenDialog* _ZELOpenDialog = nullptr;

TLabel* AddDialogLabel(TForm* dialog, TWinControl* parent, const char* name, const char* caption, int left, int top,
                       int width) {
  TLabel* label = Create<TLabel>(dialog);
  label->SetName(name);
  label->SetParent(parent);
  label->SetCaption(caption);
  label->SetBounds(left, top, width, 13);
  return label;
}

void OfferYear(TStrings* years, int year) {
  AnsiString text = IntToStr(year);
  if (years->IndexOf(text) >= 0) return;
  int at = 0;
  while (at < years->Count() && StrToIntDef(years->Strings(at), 0) < year) ++at;
  years->Insert(at, text);
}

// The cast yields null for a missing owner as well as for one of another class, so both end in the
// exception and callers may use the result without a test.
TUserForm* DialogHost(TComponent* dialog) {
  auto* host = dynamic_cast<TUserForm*>(dialog->Owner());
  if (!host) throw EInvalidOperation(dialog->ClassName() + " needs a screen (TUserForm) as its owner");
  return host;
}

TZELOpenDialog::TZELOpenDialog(TComponent* Owner) : TForm(Owner) {
  SetName("ZELOpenDialog");
  SetBorderStyle(bsDialog);
  SetBorderIcons(TBorderIcons{biSystemMenu});
  Position = poMainFormCenter;
  SetBounds(0, 0, 260, 130);

  AccountMonth = Create<TLabel>(this);
  AccountMonth->SetName("AccountMonth");
  AccountMonth->SetParent(this);
  AccountMonth->SetCaption("财务月份:");
  AccountMonth->SetBounds(16, 22, 60, 13);

  BtnOk = Create<TButton>(this);
  BtnOk->SetName("BtnOk");
  BtnOk->SetParent(this);
  BtnOk->SetCaption("确定");
  BtnOk->ModalResult = mrOk;
  BtnOk->SetBounds(48, 70, 75, 25);

  BtnCancel = Create<TButton>(this);
  BtnCancel->SetName("BtnCancel");
  BtnCancel->SetParent(this);
  BtnCancel->SetCaption("取消");
  BtnCancel->ModalResult = mrCancel;
  BtnCancel->SetBounds(136, 70, 75, 25);

  ADOQuery = Create<TADOQuery>(this);
  ADOQuery->SetName("ADOQuery");

  YearList = Create<TComboBox>(this);
  YearList->SetName("YearList");
  YearList->SetParent(this);
  YearList->SetStyle(csDropDownList);
  YearList->SetBounds(80, 18, 60, 21);
  YearList->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { WinControlKeyDown(s, k, sh); };

  MonthList = Create<TComboBox>(this);
  MonthList->SetName("MonthList");
  MonthList->SetParent(this);
  MonthList->SetStyle(csDropDownList);
  MonthList->SetBounds(164, 18, 44, 21);
  // Filled in order from 1, so an item's index plus one is its month; FormCreate relies on this
  // when it selects month - 1.
  for (int m = 1; m <= 12; ++m) MonthList->Items()->Add(IntToStr(m));
  MonthList->SetItemIndex(0);
  MonthList->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { WinControlKeyDown(s, k, sh); };

  LabelYear = Create<TLabel>(this);
  LabelYear->SetName("LabelYear");
  LabelYear->SetParent(this);
  LabelYear->SetCaption("年");
  LabelYear->SetBounds(144, 22, 12, 13);

  LabelMonth = Create<TLabel>(this);
  LabelMonth->SetName("LabelMonth");
  LabelMonth->SetParent(this);
  LabelMonth->SetCaption("月");
  LabelMonth->SetBounds(212, 22, 12, 13);

  // The buttons come first in the tab order and the focus starts on the month box, the last stop,
  // so Tab or Enter there wraps round to BtnOk.
  BtnOk->SetTabOrder(0);
  BtnCancel->SetTabOrder(1);
  YearList->SetTabOrder(2);
  MonthList->SetTabOrder(3);
  SetActiveControl(MonthList);
  OnCreate = [this](TObject* s) { FormCreate(s); };
}

void TZELOpenDialog::FormCreate(TObject*) {
  TUserForm* host = DialogHost(this);

  // 1. A host without a record of the screen gives an empty title.
  TUserEntry* entry = host->OnGetEntry(host);
  SetCaption((entry ? entry->Title : AnsiString()) + " - " + host->OnGetTitle(0));

  // 2. The book and the connection of the host.
  Inc = host->OnGetInc();
  OnOpenDataSet = host->OnOpenDataSet;
  ADOQuery->SetConnectionString(host->OnGetConnection());

  // 3. to 6. The month after the newest lock of any voucher kind, by the one lock rule.
  int year = CurrentYear(), month = 1;
  int lock = 0;
  ReadNewestLockPeriod(ADOQuery, OnOpenDataSet, Inc, AnsiString(), lock);
  FirstOpenMonth(lock, year, month);

  // 7. The years that hold voucher lines, and this year.
  YearList->Items()->Clear();
  // Each year found by one step along the book's year index from the one before, not by reading
  // every line of the books: a book holds millions of lines and a few years.
  AnsiString inc = IntToStr(Inc);
  ADOQuery->SQL()->SetText("WITH RECURSIVE Y (IsYear) AS (\nSELECT MIN(IsYear) FROM QM_A_BOOKS WHERE Inc = " + inc +
                           "\nUNION ALL SELECT (SELECT MIN(B.IsYear) FROM QM_A_BOOKS B WHERE B.Inc = " + inc +
                           " AND B.IsYear > Y.IsYear)\nFROM Y WHERE Y.IsYear IS NOT NULL)\n"
                           "SELECT IsYear FROM Y WHERE IsYear IS NOT NULL\nORDER BY IsYear");
  if (OnOpenDataSet(ADOQuery))
    for (ADOQuery->First(); !ADOQuery->Eof(); ADOQuery->Next())
      YearList->Items()->Add(IntToStr(ADOQuery->FieldByName("IsYear")->AsInteger()));
  ADOQuery->Close();
  AnsiString thisYear = IntToStr(CurrentYear());
  if (YearList->Items()->IndexOf(thisYear) < 0) YearList->Items()->Add(thisYear);
  OfferYear(YearList->Items(), year);
  OfferYear(YearList->Items(), ReadStartYear(ADOQuery, OnOpenDataSet, Inc));

  // 8. The open year chosen; a single year needs no Tab stop.
  int index = YearList->Items()->IndexOf(IntToStr(year));
  YearList->SetItemIndex(index >= 0 ? index : YearList->Items()->Count() - 1);
  YearList->SetTabStop(YearList->Items()->Count() > 1);

  // 9. and 10. The open month chosen, the host's style applied.
  MonthList->SetItemIndex(month - 1);
  host->OnApplyStyle(this);
}

void TZELOpenDialog::WinControlKeyDown(TObject*, WORD& Key, TShiftState) {
  // The Enter key itself is left as it was.
  if (Key == VK_RETURN) PressTabKey();
}
