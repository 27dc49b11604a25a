/*
 * Lets the user pick a year and an account, and keeps the listed accounts' properties for the book
 * screens. FormCreate sets the connection, offers the years found in QM_A_BALANCE and then runs
 * YearListChange, which refills ItemList and AccountPropertyList together for the chosen year. One
 * ADOQuery serves these reads in turn; OfferYears and YearListChange close it when done, which
 * leaves it free for the next statement. The connection, the Inc value and the opening of queries
 * come from the host form, reached through the owner.
 */
#include "books/Zelledgeropens.h"

#include "dbctrls/GridColumnsEh.h"
#include "frame/Userforms.h"
#include "rtl/CodePage.h"
#include "rtl/Exceptions.h"
#include "vouchers/Lockperiods.h"

TZELLedgerOpen* _ZELLedgerOpen = nullptr;

// An entry without a blank gives an empty string, not its whole text. A leading blank does too:
// for " [全部]" Pos returns 1 and SubString(1, 0) is empty.
AnsiString AccountCodeOf(const AnsiString& entry) {
  int blank = entry.Pos(" ");
  return blank > 0 ? entry.SubString(1, blank - 1) : AnsiString();
}

TLabel* AddDialogLabel(TForm* dialog, const char* name, const char* caption, int left, int top) {
  TLabel* label = Create<TLabel>(dialog);
  label->SetName(name);
  label->SetParent(dialog);
  label->SetCaption(caption);
  label->SetBounds(left, top, 60, 13);
  return label;
}

TBitBtn* AddDialogButton(TForm* dialog, const char* name, const char* caption, int result, int left, int top) {
  TBitBtn* button = Create<TBitBtn>(dialog);
  button->SetName(name);
  button->SetParent(dialog);
  button->SetCaption(caption);
  button->ModalResult = result;
  button->SetBounds(left, top, 75, 25);
  return button;
}

TComboBox* AddYearBox(TForm* dialog, int left, int top) {
  TComboBox* years = Create<TComboBox>(dialog);
  years->SetName("YearList");
  years->SetParent(dialog);
  years->SetStyle(csDropDownList);
  years->Font()->SetStyle(TFontStyles{fsBold});
  years->Tag = -2;
  years->SetBounds(left, top, 70, 21);
  return years;
}

// Takes over the query the caller has tried to open and closes it in either case. With `opened`
// false the rows are not touched and this year becomes the sole entry, so the box is not left
// empty.
void OfferYears(TComboBox* years, TADOQuery* query, bool opened, int preferred) {
  years->Items()->Clear();
  if (opened)
    for (query->First(); !query->Eof(); query->Next())
      years->Items()->Add(IntToStr(query->FieldByName("IsYear")->AsInteger()));
  query->Close();
  AnsiString thisYear = IntToStr(CurrentYear());
  // This year goes to the end of the list when the query did not return it. With rows 2021 and
  // 2022 in the year 2024 the box holds 2021, 2022, 2024; a preferred 2023 is not found, so index
  // 2, the year 2024, is chosen.
  if (years->Items()->IndexOf(thisYear) < 0) years->Items()->Add(thisYear);
  int index = years->Items()->IndexOf(IntToStr(preferred));
  years->SetItemIndex(index >= 0 ? index : years->Items()->Count() - 1);
  years->SetTabStop(years->Items()->Count() > 1);
}

TZELLedgerOpen::TZELLedgerOpen(TComponent* Owner) : TForm(Owner) {
  SetName("ZELLedgerOpen");
  SetBorderStyle(bsDialog);
  SetBounds(0, 0, 330, 150);
  // FormCreate is not virtual, so this lambda runs the version of this class. A derived dialog
  // with a FormCreate of its own has to assign OnCreate again in its constructor.
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };

  BtnOk = AddDialogButton(this, "BtnOk", "确定", mrOk, 140, 88);
  BtnCancel = AddDialogButton(this, "BtnCancel", "取消", mrCancel, 228, 88);

  ItemList = Create<TComboBox>(this);
  ItemList->SetName("ItemList");
  ItemList->SetParent(this);
  ItemList->SetStyle(csDropDownList);
  ItemList->SetBounds(84, 50, 220, 21);

  LabelItem = AddDialogLabel(this, "LabelItem", "会计科目:", 16, 54);
  AccountYear = AddDialogLabel(this, "AccountYear", "财务年度:", 16, 20);
  YearList = AddYearBox(this, 84, 16);
  YearList->OnChange = [this](TObject* s) { YearListChange(s); };
  LabelYear = AddDialogLabel(this, "LabelYear", "年", 158, 20);

  ADOQuery = Create<TADOQuery>(this);
  ADOQuery->SetName("ADOQuery");

  YearList->SetTabOrder(0);
  ItemList->SetTabOrder(1);
  BtnOk->SetTabOrder(2);
  BtnCancel->SetTabOrder(3);
}

// FormDestroy sets the pointer to null after its own delete, so this second delete does nothing
// then. It frees the list of a dialog that goes away without that event.
TZELLedgerOpen::~TZELLedgerOpen() { delete AccountPropertyList; }

// A null owner fails the cast as well, so the caller gets the exception and never a null host.
TUserForm* TZELLedgerOpen::Host() const {
  auto* host = dynamic_cast<TUserForm*>(Owner());
  if (!host) throw EInvalidOperation(ClassName() + " needs a screen (TUserForm) as its owner");
  return host;
}

AnsiString TZELLedgerOpen::ChosenItemCode() const { return AccountCodeOf(ItemList->Text()); }

void TZELLedgerOpen::FormCreate(TObject*) {
  TUserForm* host = Host();
  // 1. and 2. The caption, a fresh property list and the host's connection.
  SetCaption(host->Caption() + " - " + host->OnGetTitle(0));
  // The list must exist before YearListChange runs further down, which clears and fills it. The
  // delete keeps a second FormCreate from leaking the first list.
  delete AccountPropertyList;
  AccountPropertyList = new TStringList();
  ADOQuery->SetConnectionString(host->OnGetConnection());
  AnsiString inc = IntToStr(host->OnGetInc());

  // 3. to 5. The year of the first open month after the newest lock of all voucher kinds, as the
  // general ledger proposes it.
  int defaultYear = CurrentYear(), month = 1;
  int lock = 0;
  ReadNewestLockPeriod(ADOQuery, host->OnOpenDataSet, host->OnGetInc(), AnsiString(), lock);
  FirstOpenMonth(lock, defaultYear, month);

  // 6. to 8. The years with balances, as the server returns them, and this year.
  ADOQuery->SQL()->SetText("SELECT DISTINCT IsYear FROM QM_A_BALANCE\nWHERE Inc = " + inc);
  // The query is opened while the arguments are evaluated, and OfferYears closes it before
  // YearListChange puts its own SQL into the same object.
  OfferYears(YearList, ADOQuery, host->OnOpenDataSet(ADOQuery), defaultYear);
  if (YearList->ItemIndex() >= 0) YearListChange(YearList);

  // 9. The host's style.
  host->OnApplyStyle(this);
}

void TZELLedgerOpen::FormDestroy(TObject*) {
  delete AccountPropertyList;
  AccountPropertyList = nullptr;
}

void TZELLedgerOpen::YearListChange(TObject* Sender) {
  TUserForm* host = Host();
  AnsiString inc = IntToStr(host->OnGetInc());
  // 1. The chosen account, kept across the refill.
  AnsiString remembered = ItemList->Text();
  // 2. The year enters as a number, whatever the box holds.
  AnsiString year = IntToStr(StrToIntDef(YearList->Text(), 0));
  ADOQuery->SQL()->SetText("SELECT * FROM QM_A_ITEM\nWHERE Inc = " + inc +
                           "\nAND Id IN (SELECT DISTINCT Item FROM QM_A_BALANCE WHERE Inc = " + inc +
                           " AND IsYear = " + year + ")\nAND Ledger BETWEEN 0 AND 5\nORDER BY Id");
  // 3. and 4. The accounts of the year and their properties.
  ItemList->Items()->Clear();
  // Both lists are emptied before the open is tried, so a failed query leaves no accounts of the
  // former year behind, and BtnOk is then disabled.
  AccountPropertyList->Clear();
  if (host->OnOpenDataSet(ADOQuery)) {
    for (ADOQuery->First(); !ADOQuery->Eof(); ADOQuery->Next()) {
      AnsiString id = ADOQuery->FieldByName("Id")->AsString();
      ItemList->Items()->Add(id + " " + ADOQuery->FieldByName("Name")->AsString());
      // The lines have the name=value form of TStringList: account 1001 that keeps sub-items is
      // stored as "1001.SubItem=1".
      AccountPropertyList->Add(id + ".Ledger=" + IntToStr(ADOQuery->FieldByName("Ledger")->AsInteger()));
      AccountPropertyList->Add(id + ".SubItem=" + (host->OnFieldAsBool(ADOQuery->FieldByName("IsSub")) ? "1" : "0"));
      AccountPropertyList->Add(id + ".Section=" + (host->OnFieldAsBool(ADOQuery->FieldByName("IsSec")) ? "1" : "0"));
    }
  }
  ADOQuery->Close();
  // 5. and 6. The remembered account chosen again, else the first.
  if (!remembered.IsEmpty()) ItemList->SetItemIndex(ItemList->Items()->IndexOf(remembered));
  // IndexOf gives -1 when the remembered account has no balance in the new year or its name
  // differs, because code and name are compared as one text. The first account then takes its
  // place.
  if (ItemList->ItemIndex() < 0 && ItemList->Items()->Count() > 0) ItemList->SetItemIndex(0);
  BtnOk->SetEnabled(ItemList->Items()->Count() > 0);
  // 7. The screen follows the account.
  if (ItemList->OnChange) ItemList->OnChange(Sender);
}

void TZELLedgerOpen::FillVoucherPickList(TColumnEh* Column) {
  if (!Column) return;
  TUserForm* host = Host();
  // The two lists are matched by position, so both are cleared together and each row adds exactly
  // one entry to each, even when the short name is blank.
  Column->KeyList()->Clear();
  Column->PickList()->Clear();
  ADOQuery->SQL()->SetText("SELECT Id, Name, ForShort FROM QM_A_VOUCHER\nWHERE Inc = " + IntToStr(host->OnGetInc()) +
                           "\nORDER BY Id");
  if (host->OnOpenDataSet(ADOQuery)) {
    for (ADOQuery->First(); !ADOQuery->Eof(); ADOQuery->Next()) {
      Column->KeyList()->Add(ADOQuery->FieldByName("Id")->AsString());
      AnsiString shortName = ADOQuery->FieldByName("ForShort")->AsString().Trim();
      Column->PickList()->Add(!shortName.IsEmpty() ? shortName : AnsiCut(ADOQuery->FieldByName("Name")->AsString(), 4));
    }
  }
  ADOQuery->Close();
}
