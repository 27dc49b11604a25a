/*
 * Lets the user choose a period, an account and optional codes for sub-item, section and currency,
 * then turns the choice into SQL conditions and a readable description. Choosing an account
 * refills the sub-item and section boxes through FillCodeBox and shows or hides the currency box.
 * Each box entry carries a mark that tells a class from a single code, and filters, descriptions
 * and grid lists depend on it. The derived dialog adds a line above the buttons and copies the box
 * entries into grid columns.
 */
#include "books/Zeldetailopens.h"

#include <cstdint>

#include "dbctrls/DBGridEh.h"
#include "dbctrls/GridColumnsEh.h"
#include "frame/Userforms.h"
#include "shared/Ledgerkinds.h"

TZELDetailOpen* _ZELDetailOpen = nullptr;
TDetailDataOpen* _DetailDataOpen = nullptr;

void FillCodeColumnLists(TColumnEh* Column, TComboBoxEx* Box) {
  if (!Column) return;
  Column->KeyList()->Clear();
  Column->PickList()->Clear();
  for (int i = 0; i < Box->Items()->Count(); ++i) {
    // Classes and the "all" entry carry mark 1 and are left out, so a grid cell can only be given
    // a single code.
    if (TZELDetailOpen::ClassMark(Box, i) != 0) continue;
    AnsiString caption = Box->Items()->Strings(i);
    int blank = caption.Pos(" ");
    // Both lists get one entry per pass, because a key and its text are matched by position. "0101
    // Cash" adds key "0101" and text "Cash"; a caption without a blank becomes the key with an
    // empty text.
    Column->KeyList()->Add(blank > 0 ? caption.SubString(1, blank - 1) : caption);
    Column->PickList()->Add(blank > 0 ? caption.SubString(blank + 1, caption.Length()) : AnsiString());
  }
}

namespace {

TComboBox* AddMonthBox(TForm* dialog, const char* name, int left, int chosen) {
  TComboBox* box = Create<TComboBox>(dialog);
  box->SetName(name);
  box->SetParent(dialog);
  box->SetStyle(csDropDownList);
  for (int m = 1; m <= 12; ++m) box->Items()->Add(IntToStr(m));
  // Takes a month from 1 to 12 and selects index chosen - 1; FirstMonth and LastMonth add the 1
  // back.
  box->SetItemIndex(chosen - 1);
  box->Font()->SetStyle(TFontStyles{fsBold});
  box->Tag = -2;
  box->SetBounds(left, 16, 44, 21);
  return box;
}

// The number itself is stored in the pointer value, so nothing is allocated or freed and the
// pointer must not be dereferenced. ClassMark converts it back.
Pointer MarkData(int mark) { return reinterpret_cast<Pointer>(static_cast<std::intptr_t>(mark)); }

}  // namespace

TZELDetailOpen::TZELDetailOpen(TComponent* Owner) : TZELLedgerOpen(Owner) {
  SetName("ZELDetailOpen");
  Position = poMainFormCenter;
  SetBounds(0, 0, 420, 260);
  OnCreate = [this](TObject* s) { FormCreate(s); };

  MonthBegin = AddMonthBox(this, "MonthBegin", 190, 1);
  LabelTo = AddDialogLabel(this, "LabelTo", "至", 240, 20);
  LabelTo->SetWidth(16);
  MonthEnd = AddMonthBox(this, "MonthEnd", 260, 12);
  LabelMonth = AddDialogLabel(this, "LabelMonth", "月份", 310, 20);
  ItemList->SetWidth(310);

  LabelSubItem = AddDialogLabel(this, "LabelSubItem", "明细科目:", 16, 88);
  LabelSubItem->SetAlignment(taRightJustify);
  Sub_Id = AddCodeBox("Sub_Id", 84);
  LabelSection = AddDialogLabel(this, "LabelSection", "分类:", 16, 118);
  Sec_Id = AddCodeBox("Sec_Id", 114);
  LabelCurrency = AddDialogLabel(this, "LabelCurrency", "币种:", 16, 148);
  Curr_Id = AddCodeBox("Curr_Id", 144);
  PlaceButtons(CodeLinesBottom() + 12);

  ItemList->OnChange = [this](TObject* s) { ItemListChange(s); };
  YearList->SetTabOrder(0);
  MonthBegin->SetTabOrder(1);
  MonthEnd->SetTabOrder(2);
  ItemList->SetTabOrder(3);
  Sub_Id->SetTabOrder(4);
  Sec_Id->SetTabOrder(5);
  Curr_Id->SetTabOrder(6);
  BtnOk->SetTabOrder(7);
  BtnCancel->SetTabOrder(8);
}

TComboBoxEx* TZELDetailOpen::AddCodeBox(const char* name, int top) {
  TComboBoxEx* box = Create<TComboBoxEx>(this);
  // The name is more than a label: FillCodeBox and AddFilter put it into SQL as a column name, and
  // FillColumnList finds the grid column by it. Renaming a box breaks all three.
  box->SetName(name);
  box->SetParent(this);
  box->SetStyle(csExDropDownList);
  box->SetBounds(84, top, 310, 21);
  box->SetEnabled(false);
  return box;
}

// The derived constructor calls this again to move the buttons down. The client height follows,
// leaving 15 pixels below the 25-pixel buttons.
void TZELDetailOpen::PlaceButtons(int top) {
  BtnOk->SetBounds(230, top, 75, 25);
  BtnCancel->SetBounds(318, top, 75, 25);
  SetClientHeight(top + 40);
}

int TZELDetailOpen::AccountProperty(const AnsiString& Account, const char* Property) const {
  // Properties are looked up by account code plus suffix, such as "1001.Ledger". A missing list, a
  // missing entry or a text that is no number gives 0.
  return AccountPropertyList ? StrToIntDef(AccountPropertyList->Values(Account + Property), 0) : 0;
}

int TZELDetailOpen::ClassMark(TComboBoxEx* Box, int Index) {
  if (Index < 0 || Index >= Box->ItemsEx()->Count()) return 0;
  return static_cast<int>(reinterpret_cast<std::intptr_t>(Box->ItemsEx()->Items(Index)->Data));
}

AnsiString TZELDetailOpen::EntryCode(TComboBoxEx* Box, int Index) {
  if (Index < 0 || Index >= Box->Items()->Count()) return AnsiString();
  AnsiString caption = Box->Items()->Strings(Index);
  int blank = caption.Pos(" ");
  // Pos counts from 1 and returns 0 when there is no blank, so "0101 Cash" gives "0101" and "0101"
  // is returned whole.
  return blank > 0 ? caption.SubString(1, blank - 1) : caption;
}

int TZELDetailOpen::Year() const { return StrToIntDef(YearList->Text(), 0); }
int TZELDetailOpen::FirstMonth() const { return MonthBegin->ItemIndex() + 1; }
int TZELDetailOpen::LastMonth() const { return MonthEnd->ItemIndex() + 1; }

void TZELDetailOpen::FormCreate(TObject* Sender) {
  TUserForm* host = Host();
  // 1. and 2. The code boxes' pictures.
  for (TComboBoxEx* box : {Sub_Id, Sec_Id, Curr_Id}) box->SetImages(host->OnGetImages());
  // FillCodeBox uses both image numbers, so they are fetched before any box is filled.
  FolderImage = host->OnGetImageIndex("Folder");
  ItemImage = host->OnGetImageIndex("Item");
  // 3. and 4. The base dialog, then the currencies.
  TZELLedgerOpen::FormCreate(Sender);
  // The empty account makes FillCodeBox load the currency list here; calls with an account only
  // change the box's visibility.
  FillCodeBox(Curr_Id, AnsiString(), "QM_A_CURRENCY");
}

void TZELDetailOpen::ItemListChange(TObject*) {
  AnsiString account = ChosenItemCode();
  // Without a chosen account the boxes keep their present entries.
  if (account.IsEmpty()) return;
  FillCodeBox(Sub_Id, account, "QM_A_SUBITEM");
  FillCodeBox(Sec_Id, account, "QM_A_SECTION");
  FillCodeBox(Curr_Id, account, "QM_A_CURRENCY");
}

void TZELDetailOpen::FillCodeBox(TComboBoxEx* Box, const AnsiString& Account, const AnsiString& Table) {
  TUserForm* host = Host();
  // 1. The choice in the box, kept across the refill.
  AnsiString remembered;
  // The whole caption is kept, not only the code, so an entry whose name has changed is not found
  // again.
  if (Box->ItemIndex() >= 0) remembered = Box->Items()->Strings(Box->ItemIndex());
  // 2. Whether the account has codes of this table at all.
  bool filled = true;
  if (Box == Sub_Id) {
    filled = AccountProperty(Account, ".SubItem") != 0;
  } else if (Box == Sec_Id) {
    filled = AccountProperty(Account, ".Section") != 0;
  } else if (!Account.IsEmpty()) {
    int ledger = AccountProperty(Account, ".Ledger");
    // The currency list does not depend on the account, so its entries and selection stay as they
    // are, even while hidden.
    Box->SetVisible(KeepsCurrency(ledger));
    return;
  }
  // 3. The box emptied.
  Box->SetItemIndex(-1);
  Box->ItemsEx()->Clear();
  // 4. and 5. The account's codes, the remembered one chosen again.
  if (filled) {
    AnsiString inc = IntToStr(host->OnGetInc());
    ADOQuery->Close();
    TStrings* sql = ADOQuery->SQL();
    sql->Clear();
    sql->Add("SELECT * FROM " + Table);
    sql->Add("WHERE Inc = " + inc);
    if (Box != Curr_Id) {
      sql->Add("AND Item = :Item");
      // Offers the account's codes that have a balance row in the chosen year, and its classes
      // whether or not they have one.
      sql->Add("AND (Id IN (SELECT " + Box->Name() + " FROM QM_A_BALANCE");
      sql->Add("WHERE Inc = " + inc);
      sql->Add("AND IsYear = " + IntToStr(Year()));
      sql->Add("AND Item = :Item)");
      sql->Add("OR IsClass <> 0)");
    }
    sql->Add("ORDER BY Id");
    if (Box != Curr_Id) ADOQuery->Parameters()->ParamByName("Item")->Value = Account;
    if (host->OnOpenDataSet(ADOQuery)) {
      // With two records the box gets three entries, "all" at index 0; with one record that record
      // itself is at index 0. AddFilter relies on this.
      if (ADOQuery->RecordCount() > 1)
        Box->ItemsEx()->AddItem(" [全部]", FolderImage, FolderImage, -1, -1, MarkData(1));
      for (ADOQuery->First(); !ADOQuery->Eof(); ADOQuery->Next()) {
        AnsiString caption = ADOQuery->FieldByName("Id")->AsString() + " " + ADOQuery->FieldByName("Name")->AsString();
        bool isClass = host->OnFieldAsBool(ADOQuery->FieldByName("IsClass"));
        int image = isClass ? FolderImage : ItemImage;
        Box->ItemsEx()->AddItem(caption, image, image, -1, -1, MarkData(isClass ? 1 : 0));
        // The entry was just appended, so its index is the new count less 1.
        if (caption == remembered) Box->SetItemIndex(Box->Items()->Count() - 1);
      }
    }
    ADOQuery->Close();
  }
  // 6. to 8. An empty box is disabled; otherwise something is chosen.
  Box->SetEnabled(Box->Items()->Count() > 0);
  // When the earlier choice is gone, the first entry is taken, which is "all" if there are
  // several.
  if (Box->ItemIndex() < 0 && Box->Items()->Count() > 0) Box->SetItemIndex(0);
  host->OnApplyStyle(Box);
}

void TZELDetailOpen::AddFilters(TADOQuery* Query) {
  AddFilter(Query, Sub_Id);
  AddFilter(Query, Sec_Id);
  AddFilter(Query, Curr_Id);
}

void TZELDetailOpen::AddFilter(TADOQuery* Query, TComboBoxEx* Box) {
  int index = Box->ItemIndex();
  // Index 0 adds no condition, as it is either "all" or the only code offered. Visibility is
  // tested because a hidden currency box can still hold a selection.
  if (!Box->Visible() || !Box->Enabled() || index <= 0) return;
  AnsiString code = EntryCode(Box, index);
  AnsiString column = Box->Name();
  if (ClassMark(Box, index) == 1) {
    // A class takes every code that begins with its own, compared byte for byte on both servers
    // (LIKE ignores the case of letters on one of them).
    Query->SQL()->Add("AND SUBSTR(" + column + ", 1, LENGTH(:" + column + ")) = :" + column);
    Query->Parameters()->ParamByName(column)->Value = code;
  } else {
    Query->SQL()->Add("AND " + column + " = :" + column);
    Query->Parameters()->ParamByName(column)->Value = code;
  }
}

AnsiString TZELDetailOpen::GetDescription() {
  AnsiString text = YearList->Text() + " " + LabelYear->Caption() + " ";
  if (MonthBegin->Visible()) text += MonthBegin->Text() + " " + LabelTo->Caption() + " ";
  text += MonthEnd->Text() + " " + LabelMonth->Caption();
  text += "  " + LabelItem->Caption() + " " + ItemList->Text();
  auto part = [&](TComboBoxEx* box, TLabel* label, bool brackets) {
    int index = box->ItemIndex();
    // Entries at index 0 are left out of the text, just as AddFilter sets no condition for them.
    if (!box->Enabled() || index <= 0) return;
    AnsiString caption = box->Items()->Strings(index);
    // Brackets mark a class, so "[12 Tools]" stands for a group and "12 Tools" for a single code.
    bool bracketed = brackets && ClassMark(box, index) == 1;
    text += "   " + label->Caption() + " " + (bracketed ? "[" + caption + "]" : caption);
  };
  part(Sub_Id, LabelSubItem, true);
  part(Sec_Id, LabelSection, true);
  if (Curr_Id->Visible()) part(Curr_Id, LabelCurrency, false);
  return text;
}

bool TZELDetailOpen::IsQuantityOrCurrency() {
  AnsiString account = ChosenItemCode();
  if (account.IsEmpty()) return false;
  switch (AccountProperty(account, ".Ledger")) {
    case 3: return true;
    case 1:
    // A single currency gives one entry and therefore false; two give three entries, counting
    // "all", and therefore true.
    case 2: return Curr_Id->Items()->Count() > 1;
    default: return false;
  }
}

TDetailDataOpen::TDetailDataOpen(TComponent* Owner) : TZELDetailOpen(Owner) {
  SetName("DetailDataOpen");
  Bevel1 = Create<TBevel>(this);
  Bevel1->SetName("Bevel1");
  Bevel1->SetParent(this);
  Bevel1->SetShape(bsBottomLine);
  Bevel1->SetBounds(16, CodeLinesBottom(), 378, 8);
  // Eight pixels lower than the base constructor placed them, which is the height of the line
  // added above.
  PlaceButtons(CodeLinesBottom() + 20);
}

// Copies what the boxes hold at this moment, so it has to be called again after they are refilled.
void TDetailDataOpen::FillColumnLists(TDBGridEh* Grid) {
  FillColumnList(Grid, Sub_Id);
  FillColumnList(Grid, Sec_Id);
  FillColumnList(Grid, Curr_Id);
}

void TDetailDataOpen::FillColumnList(TDBGridEh* Grid, TComboBoxEx* Box) {
  // A grid without a column for this box yields no column, which FillCodeColumnLists skips.
  FillCodeColumnLists(Grid->FindFieldColumn(Box->Name()), Box);
}
