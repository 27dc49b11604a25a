/*
 * Presents the books of one account and year: a catalogue of them, the chosen book laid out in
 * LedgerGrid, and a queue of books to print. OpenClick reads the account's properties, fills the
 * catalogue from the balance rows and builds the columns its ledger kind calls for.
 * PageControlChange lays out a book only when it differs from the one held in Book, while AddTask
 * copies a catalogue row into a structure of its own. Year, ItemCode, Ledger and the Has flags are
 * shared by these steps, so they must be set before a book is filled or marked.
 */
#include "books/Detailledgers.h"

#include "books/Detailledgeropens.h"
#include "frame/Launchers.h"
#include "shared/Gridcolumns.h"
#include "shared/Ledgerkinds.h"
#include "shared/Scopeguards.h"
#include "vouchers/Voucherviews.h"

TDetailLedger* _DetailLedger = nullptr;

extern "C" TForm* DetailLedgerForm(TComponent* Owner) { return LaunchScreen<TDetailLedger>(Owner); }

TDetailLedger::TDetailLedger(TComponent* Owner) : TZELLedger(Owner) {
  SetName("DetailLedger");
  SetCaption("明细帐");
  // An event holds one handler, so these assignments replace any made by the base constructor.
  // FormCreate and FormDestroy therefore call the base versions themselves.
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  PageControl->OnChange = [this](TObject* s) { PageControlChange(s); };

  OutputType->Items()->Clear();
  // AddTask stores the position in this list as PrintMode, so changing the order of the names
  // changes the mode that a choice stands for.
  for (const char* mode : LedgerPrintModeNames) OutputType->Items()->Add(mode);
  OutputType->SetItemIndex(0);

  LedgerGrid = CreateBookGrid("LedgerGrid", BookSheet, DataSource2);
  LedgerGrid->SetReadOnly(true);
  LedgerGrid->OnDrawColumnCell = [this](TObject* s, const TRect& r, int c, TColumnEh* col, TGridDrawState st) {
    DBGridEhDrawColumnCell(s, r, c, col, st);
  };
  AddColumn(LedgerGrid, "IsMonth", "日期|月", {.Width = 24})->SetAlignment(taCenter);
  AddColumn(LedgerGrid, "IsDay", "日期|日", {.Width = 26})->SetAlignment(taCenter);
  AddColumn(LedgerGrid, "Vou_Id", "凭证号|类别", {.Width = 42});
  AddColumn(LedgerGrid, "Vou_No", "凭证号|号", {.Width = 30})->SetAlignment(taCenter);
  AddColumn(LedgerGrid, "Excerpta", "摘要", {.Width = 157});
  // Date and voucher number stay in view while the summary and the amounts scroll.
  LedgerGrid->SetFrozenCols(4);

  BtnVoucher = Create<TSpeedButton>(this);
  BtnVoucher->SetName("BtnVoucher");
  BtnVoucher->SetParent(PanelTitle);
  BtnVoucher->SetCaption("凭证");
  BtnVoucher->SetBounds(580, 4, 48, 24);
  BtnVoucher->SetEnabled(false);
  BtnVoucher->OnClick = [this](TObject* s) { BtnVoucherClick(s); };

  BookListGrid = CreateBookGrid("BookListGrid", ItemSheet, DataSource1);
  // Rows can be changed but not inserted or deleted, and with the other columns read-only the
  // check box is the one thing the user can edit.
  BookListGrid->AllowedOperations = TDBGridEhAllowedOperations{alopUpdateEh};
  AddColumn(BookListGrid, "Sub_Id", "明细帐薄|明细科目", {.Width = 151, .ReadOnly = true});
  // The book of the account itself (no sub-item) is named after the account, so no catalogue row
  // shows a check box alone. Only drawn: the book's sub-item text stays empty for its print.
  BookListGrid->OnDrawColumnCell = [this](TObject*, const TRect& Rect, int, TColumnEh* Column, TGridDrawState) {
    // While a row is painted the grid's data link stands on that row, so the field read here
    // belongs to the row being drawn and not to the selected one.
    if (SameText(Column->FieldName(), "Sub_Id") && ItemDataSet->FieldByName("Sub_Id")->AsString().IsEmpty())
      BookListGrid->Canvas()->TextRect(Rect, Rect.Left + 2, Rect.Top + 2, ItemText);
  };
  AddColumn(BookListGrid, "Sec_Id", "明细帐薄|分类", {.Width = 60, .ReadOnly = true});
  AddColumn(BookListGrid, "Curr_Id", "明细帐薄|币种", {.Width = 60, .ReadOnly = true});
  AddColumn(BookListGrid, "Unit", "明细帐薄|计量单位", {.Width = 54, .ReadOnly = true});
  AddColumn(BookListGrid, "IsSelected", "选中", {.Width = 47})->SetCheckboxes(true);
  AddColumn(BookListGrid, "Page_No", "已満页打印记录|页码", {.Width = 33, .ReadOnly = true});
  AddColumn(BookListGrid, "PrintTime", "已満页打印记录|打印时间", {.Width = 88, .ReadOnly = true});
  AddColumn(BookListGrid, "LogonName", "已満页打印记录|操作员", {.Width = 60, .ReadOnly = true});

  // The catalogue lives in memory. Its fields are defined once here, and OpenClick's CreateDataSet
  // makes a new empty table from them at each opening.
  TFieldDefs* defs = ItemDataSet->FieldDefs();
  defs->Add("Sub_Id", ftString, 8);
  defs->Add("Sec_Id", ftString, 4);
  defs->Add("Curr_Id", ftString, 3);
  defs->Add("Unit", ftString, 8);
  defs->Add("IsSelected", ftBoolean);
  defs->Add("Page_No", ftInteger);
  defs->Add("LogonName", ftString, 16);
  defs->Add("PrintTime", ftDateTime);

  // The last two columns take the two extra texts that AddTask hands to AppendTask, print mode
  // first and book format second.
  SetTaskColumns({{"明细帐薄名", 373}, {"状态", 75}, {"打印模式", 93}, {"帐簿格式", 140}});
  TaskList->Tag = 2;
  LedgerTable->Tag = 1;
}

TDetailLedger::~TDetailLedger() = default;

// ---------------------------------------------------------------------------------------------
// Creation and closing

void TDetailLedger::FormCreate(TObject* Sender) {
  // 1. and 2. The base screen, the column lists and the book.
  TZELLedger::FormCreate(Sender);
  // These three are plain pointers without an owner; FormDestroy releases them.
  ColumnList = new TStringList();
  TaskColumnList = new TStringList();
  Book = new _LedgerStruct();

  // 3. The home currency: the first currency, then the first marked as the home one.
  ADOQuery->SQL()->SetText("SELECT Id, Name, IsBasic FROM QM_A_CURRENCY\nWHERE Inc = " + IntToStr(OnGetInc()) +
                           "\nORDER BY Id");
  if (OnOpenDataSet(ADOQuery) && !ADOQuery->IsEmpty()) {
    HomeCurrId = ADOQuery->FieldByName("Id")->AsString();
    HomeCurrName = ADOQuery->FieldByName("Name")->AsString();
    for (ADOQuery->First(); !ADOQuery->Eof(); ADOQuery->Next()) {
      if (OnFieldAsBool(ADOQuery->FieldByName("IsBasic"))) {
        HomeCurrId = ADOQuery->FieldByName("Id")->AsString();
        HomeCurrName = ADOQuery->FieldByName("Name")->AsString();
        break;
      }
    }
  }
  ADOQuery->Close();

  // 4. to 6. The open dialog, the voucher button and only opening offered.
  DetailLedgerOpen = Create<TDetailLedgerOpen>(this);
  // The key and pick lists filled here serve twice: the grid shows kind names with them, and
  // KeepVoucherKinds copies them into each book.
  DetailLedgerOpen->FillVoucherPickList(LedgerGrid->FindFieldColumn("Vou_Id"));
  OnAddUserButton(BtnVoucher);
  OnToolButton(this, tbOpen, true);
}

void TDetailLedger::FormDestroy(TObject* Sender) {
  // The worker may use the lists and tables until it has ended.
  TZELLedger::FormDestroy(Sender);
  // Created on first use in BtnVoucherClick, so this may still be null, which delete accepts.
  delete VoucherView;
  VoucherView = nullptr;
  delete DetailLedgerOpen;
  DetailLedgerOpen = nullptr;
  delete Book;
  Book = nullptr;
  delete TaskColumnList;
  TaskColumnList = nullptr;
  delete ColumnList;
  ColumnList = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Opening an account

void TDetailLedger::OpenClick() {
  // 1. and 2. Nothing happens unless the dialog is confirmed on another account or year.
  if (DetailLedgerOpen->ShowModal() != mrOk) return;
  int year = StrToIntDef(DetailLedgerOpen->YearList->Text(), 0);
  // The whole list text is compared with the one kept from the last opening, so confirming the
  // same pair again leaves the catalogue and its ticks untouched.
  if (year == Year && DetailLedgerOpen->ItemList->Text() == ItemText) return;

  // 3. The book list starts empty on its page.
  PageControl->SetActivePage(ItemSheet);
  ItemDataSet->Close();
  ItemDataSet->CreateDataSet();
  // Lasts until the method returns, so the grid is not redrawn for each appended row, and it is
  // released even when a query throws.
  TControlsHold hold(ItemDataSet);

  // 4. and 5. The account chosen and its properties.
  Year = year;
  ItemText = DetailLedgerOpen->ItemList->Text();
  ItemCode = AccountCodeOf(ItemText);
  TStringList* properties = DetailLedgerOpen->AccountPropertyList;
  // An account without a readable kind is treated as kind 3, and a missing flag counts as false.
  Ledger = StrToIntDef(properties->Values(ItemCode + ".Ledger"), 3);
  HasSubItems = StrToIntDef(properties->Values(ItemCode + ".SubItem"), 0) != 0;
  HasSections = StrToIntDef(properties->Values(ItemCode + ".Section"), 0) != 0;
  TUserEntry* entry = OnGetEntry(this);
  SetCaption((entry ? entry->Title : AnsiString()) + "     " + IntToStr(Year) + " 年度  " + ItemText + "  【" +
             LedgerKindName(static_cast<unsigned char>(Ledger)) + "】");

  AnsiString inc = IntToStr(OnGetInc());
  // Collects the code columns that tell this account's books apart, each with a leading comma
  // because they follow Item in the SELECT and ORDER BY further down. With sub-items and
  // currencies it ends as ", Sub_Id, Curr_Id"; balance rows that differ only in a code left out
  // fall together into one book.
  AnsiString fields;
  // Both parameters are set for each statement, so the text passed in must contain :Item as well
  // as :IsYear.
  auto openCodes = [&](const AnsiString& sql) {
    ADOQuery->SQL()->SetText(sql);
    ADOQuery->Parameters()->ParamByName("Item")->Value = ItemCode;
    ADOQuery->Parameters()->ParamByName("IsYear")->Value = Year;
    ADOQuery->Open();
  };
  AnsiString inBalance =
      " IN (SELECT DISTINCT %s FROM QM_A_BALANCE\nWHERE Inc = " + inc + "\nAND IsYear = :IsYear\nAND Item = :Item)";
  // Puts the column name in place of %s, so that the code lists hold only codes found in the
  // account's balances of the year. AnsiString counts from 1: the text before the mark has at - 1
  // characters and the rest begins at + 2. The length asked for at the end is too long on purpose
  // of simplicity and is cut at the string's end.
  auto balanceCodes = [&](const char* column) {
    AnsiString text = inBalance;
    int at = text.Pos("%s");
    return text.SubString(1, at - 1) + column + text.SubString(at + 2, text.Length());
  };

  // 6. Sub-items, with their units for the stock ledger.
  TColumnEh* subColumn = BookListGrid->FindFieldColumn("Sub_Id");
  TColumnEh* unitColumn = BookListGrid->FindFieldColumn("Unit");
  // Cleared even when the new account has no sub-items, or the names of the previous account would
  // remain in the lists.
  for (TColumnEh* c : {subColumn, unitColumn}) {
    c->KeyList()->Clear();
    c->PickList()->Clear();
  }
  if (HasSubItems && KeepsSubItemBooks(Ledger)) {
    fields += ", Sub_Id";
    openCodes("SELECT Id, Name, Notes FROM QM_A_SUBITEM\nWHERE Inc = " + inc + "\nAND Item = :Item\nAND Id" +
              balanceCodes("Sub_Id") + "\nORDER BY Id");
    for (ADOQuery->First(); !ADOQuery->Eof(); ADOQuery->Next()) {
      AnsiString id = ADOQuery->FieldByName("Id")->AsString();
      // The grid matches the two lists by position, so each key needs its text added in the same
      // pass.
      subColumn->KeyList()->Add(id);
      subColumn->PickList()->Add(id + " " + ADOQuery->FieldByName("Name")->AsString());
      // The Unit column is keyed by sub-item code as well: a stock row stores the code in Unit,
      // and the grid shows that sub-item's Notes in its place.
      if (Ledger == lkStock) {
        unitColumn->KeyList()->Add(id);
        unitColumn->PickList()->Add(ADOQuery->FieldByName("Notes")->AsString());
      }
    }
    ADOQuery->Close();
  }

  // 7. Sections.
  TColumnEh* secColumn = BookListGrid->FindFieldColumn("Sec_Id");
  secColumn->KeyList()->Clear();
  secColumn->PickList()->Clear();
  if (HasSections) {
    fields += ", Sec_Id";
    openCodes("SELECT Id, Name FROM QM_A_SECTION\nWHERE Inc = " + inc + "\nAND Item = :Item\nAND Id" +
              balanceCodes("Sec_Id") + "\nORDER BY Id");
    for (ADOQuery->First(); !ADOQuery->Eof(); ADOQuery->Next()) {
      secColumn->KeyList()->Add(ADOQuery->FieldByName("Id")->AsString());
      secColumn->PickList()->Add(ADOQuery->FieldByName("Name")->AsString());
    }
    ADOQuery->Close();
  }

  // 8. Currencies.
  TColumnEh* currColumn = BookListGrid->FindFieldColumn("Curr_Id");
  currColumn->KeyList()->Clear();
  currColumn->PickList()->Clear();
  if (KeepsCurrency(Ledger)) {
    fields += ", Curr_Id";
    openCodes("SELECT Id, Name FROM QM_A_CURRENCY\nWHERE Inc = " + inc + "\nAND Id" + balanceCodes("Curr_Id") +
              "\nORDER BY Id");
    for (ADOQuery->First(); !ADOQuery->Eof(); ADOQuery->Next()) {
      currColumn->KeyList()->Add(ADOQuery->FieldByName("Id")->AsString());
      currColumn->PickList()->Add(ADOQuery->FieldByName("Name")->AsString());
    }
    ADOQuery->Close();
  }

  // 9. The books, each with the last page printed before: the page records of all the account's
  // books of the year in one statement, newest page first.
  TPageRecords pages = ReadPageRecords(inc);
  openCodes("SELECT DISTINCT Item" + fields + " FROM QM_A_BALANCE\nWHERE Inc = " + inc +
            "\nAND IsYear = :IsYear\nAND Item = :Item\nORDER BY Item" + fields);
  for (ADOQuery->First(); !ADOQuery->Eof(); ADOQuery->Next()) {
    // A code column is in the result only if it was added to fields, so a missing field is normal
    // here and gives an empty code.
    auto code = [&](const char* name) {
      TField* f = ADOQuery->FindField(name);
      return f ? f->AsString() : AnsiString();
    };
    ItemDataSet->Append();
    ItemDataSet->FieldByName("Sub_Id")->SetAsString(code("Sub_Id"));
    ItemDataSet->FieldByName("Sec_Id")->SetAsString(code("Sec_Id"));
    ItemDataSet->FieldByName("Curr_Id")->SetAsString(code("Curr_Id"));
    if (Ledger == lkStock) ItemDataSet->FieldByName("Unit")->SetAsString(code("Sub_Id"));
    ItemDataSet->FieldByName("IsSelected")->SetAsBoolean(false);

    // A temporary book that serves the page lookup alone: LastPageOf needs the codes together with
    // the split flags to tell an empty code from one that does not apply.
    _LedgerStruct book;
    book.Year = Year;
    book.Ledger = Ledger;
    book.Item = ItemCode;
    book.Sub_Id = code("Sub_Id");
    book.Sec_Id = code("Sec_Id");
    book.Curr_Id = code("Curr_Id");
    MarkBookSplits(&book);
    // The record belongs to pages and is used only while that lives. A book without one keeps its
    // three print columns unset.
    if (const TPageRecord* last = LastPageOf(pages, book)) {
      ItemDataSet->FieldByName("Page_No")->SetAsInteger(last->Page_No);
      ItemDataSet->FieldByName("PrintTime")->SetAsVariant(last->PrintTime);
      ItemDataSet->FieldByName("LogonName")->SetAsString(last->LogonName);
    }
    ItemDataSet->Post();
  }

  // 10. to 12. The list on its first book; the columns follow the account's kind.
  ADOQuery->Close();
  ItemDataSet->First();
  // ADOQuery is reused here, which is why it was closed first. The list has to be loaded before
  // BuildColumns, which takes the analysis headings from it.
  if (IsColumnar(Ledger)) LoadColumnList(ADOQuery, ColumnList, ItemCode);
  BuildColumns();
  // The page was activated before the catalogue had rows, so the handler is run once more to set
  // the print buttons.
  PageControlChange(PageControl);
}

TDetailLedger::TPageRecords TDetailLedger::ReadPageRecords(const AnsiString& inc) {
  TPageRecords pages;
  BookDataSet->SQL()->SetText(
      "SELECT Sub_Id, Sec_Id, Curr_Id, Page_No, LogonName, PrintTime FROM QM_A_PAGES\n"
      "WHERE Inc = " +
      inc + "\nAND IsYear = :IsYear\nAND Item = :BookItem\nORDER BY Page_No DESC");
  BookDataSet->Parameters()->ParamByName("IsYear")->Value = Year;
  BookDataSet->Parameters()->ParamByName("BookItem")->Value = ItemCode;
  BookDataSet->Open();
  for (BookDataSet->First(); !BookDataSet->Eof(); BookDataSet->Next()) {
    TPageRecord page;
    page.Sub_Id = BookDataSet->FieldByName("Sub_Id")->AsString();
    page.Sec_Id = BookDataSet->FieldByName("Sec_Id")->AsString();
    page.Curr_Id = BookDataSet->FieldByName("Curr_Id")->AsString();
    page.Page_No = BookDataSet->FieldByName("Page_No")->AsInteger();
    page.LogonName = BookDataSet->FieldByName("LogonName")->AsString();
    page.PrintTime = BookDataSet->FieldByName("PrintTime")->AsVariant();
    pages.All.push_back(std::move(page));
  }
  BookDataSet->Close();
  // BySub holds pointers into All, so it is built once All is complete, and All must not change
  // afterwards. The groups keep the newest-first order of the query.
  for (const TPageRecord& page : pages.All) pages.BySub[page.Sub_Id].push_back(&page);
  return pages;
}

// The newest page record that AddBookFilter's conditions on the book's codes select.
const TDetailLedger::TPageRecord* TDetailLedger::LastPageOf(const TPageRecords& pages, const _LedgerStruct& book) {
  // A code takes part when it is set or when the account's books split by it (the empty code's book).
  auto matches = [](const AnsiString& stored, const AnsiString& code, bool splits) {
    // For a stored USD, the code USD matches. An empty code matches too if the account does not
    // split by currency, but not if it does: then only a stored empty code belongs to the book.
    return (code.IsEmpty() && !splits) || stored == code;
  };
  auto selects = [&](const TPageRecord& page) {
    return matches(page.Sub_Id, book.Sub_Id, book.BySubItem) && matches(page.Sec_Id, book.Sec_Id, book.BySection) &&
           matches(page.Curr_Id, book.Curr_Id, book.ByCurrency);
  };
  // Without a condition on the sub-item the whole list has to be searched. Otherwise the sub-item
  // must be equal, so its own group is enough. Both run from the newest page down, which makes the
  // first hit the last page printed.
  if (book.Sub_Id.IsEmpty() && !book.BySubItem) {
    for (const TPageRecord& page : pages.All)
      if (selects(page)) return &page;
    return nullptr;
  }
  auto sub = pages.BySub.find(book.Sub_Id);
  if (sub == pages.BySub.end()) return nullptr;
  for (const TPageRecord* page : sub->second)
    if (selects(*page)) return page;
  return nullptr;
}

void TDetailLedger::AddBookFilter(TADOQuery* Query, _LedgerStruct* Target) {
  struct TBookCode {
    const char* Column;
    const char* Param;
    const AnsiString& Code;
    bool Splits;
  };
  const TBookCode codes[] = {{"Sub_Id", "BookSub", Target->Sub_Id, Target->BySubItem},
                             {"Sec_Id", "BookSec", Target->Sec_Id, Target->BySection},
                             {"Curr_Id", "BookCurr", Target->Curr_Id, Target->ByCurrency}};
  // Each added line begins with AND, so the caller's statement must already have its WHERE with a
  // first condition.
  TStrings* sql = Query->SQL();
  sql->Add("AND IsYear = " + IntToStr(Target->Year));
  sql->Add("AND Item = :BookItem");
  // The book of the empty code is the book of the lines without one (a NULL stored by others
  // counts as empty), not of every line.
  for (const TBookCode& c : codes) {
    // With Sub_Id 01, an empty Sec_Id in an account split by sections, and no currencies, this
    // adds Sub_Id = :BookSub and the COALESCE test on Sec_Id, and nothing for Curr_Id.
    if (!c.Code.IsEmpty())
      sql->Add("AND " + AnsiString(c.Column) + " = :" + c.Param);
    else if (c.Splits)
      sql->Add("AND COALESCE(" + AnsiString(c.Column) + ", '') = ''");
  }
  TParameters* params = Query->Parameters();
  params->ParamByName("BookItem")->Value = Target->Item;
  // The same test as for the conditions above: a parameter exists only where its condition was
  // written into the statement.
  for (const TBookCode& c : codes)
    if (!c.Code.IsEmpty()) params->ParamByName(c.Param)->Value = c.Code;
}

void TDetailLedger::KeepVoucherKinds(_LedgerStruct* Target) {
  Target->VoucherKinds.clear();
  TColumnEh* column = LedgerGrid->FindFieldColumn("Vou_Id");
  if (!column) return;
  // Pairs are taken up to the shorter of the two lists, so a key without a text, or a text without
  // a key, is left out.
  for (int i = 0; i < column->KeyList()->Count() && i < column->PickList()->Count(); ++i)
    Target->VoucherKinds.emplace(column->KeyList()->Strings(i), column->PickList()->Strings(i));
}

void TDetailLedger::LoadColumnList(TADOQuery* Query, TStringList* List, const AnsiString& Account) {
  List->Clear();
  // The list holds name=value lines: for account 5001 with sub-item 01 in column 3 it reads
  // Item=5001, 01.Column=3 and 01.Name= with the name. BuildColumns finds sub-items by the .Column
  // ending, so the Item line does not disturb it.
  List->Add("Item=" + Account);
  Query->SQL()->SetText("SELECT Id, Name, BookCol FROM QM_A_SUBITEM\nWHERE Inc = " + IntToStr(OnGetInc()) +
                        "\nAND Item = :Item\nAND BookCol <> 0\nORDER BY Id");
  Query->Parameters()->ParamByName("Item")->Value = Account;
  if (OnOpenDataSet(Query)) {
    for (Query->First(); !Query->Eof(); Query->Next()) {
      AnsiString id = Query->FieldByName("Id")->AsString();
      List->Add(id + ".Column=" + IntToStr(Query->FieldByName("BookCol")->AsInteger()));
      List->Add(id + ".Name=" + Query->FieldByName("Name")->AsString());
    }
  }
  Query->Close();
}

// ---------------------------------------------------------------------------------------------
// The grid's amount columns

void TDetailLedger::ClearAmountColumns() {
  TDBGridColumnsEh* columns = LedgerGrid->Columns();
  // Runs backwards, because a deletion moves the later columns down and a forward loop would step
  // over one.
  for (int i = columns->Count() - 1; i >= 0; --i) {
    AnsiString name = columns->Items(i)->FieldName().UpperCase();
    // Catches the numbered columns and Col_Note alike; the five columns added in the constructor
    // have no such text in their field names and stay.
    if (name.Pos("COL_") > 0) columns->Delete(i);
  }
}

void TDetailLedger::BuildColumns() {
  ClearAmountColumns();
  auto money = [this](const AnsiString& field, const AnsiString& title, int width) {
    TColumnEh* column = AddColumn(LedgerGrid, field.c_str(), title.c_str(), {.Width = width});
    column->SetDisplayFormat("#0.00");
    column->Font()->SetName("Tahoma");
    return column;
  };
  // A range test, so it depends on the order of the ledger kinds: a kind inserted between these
  // two gets this layout too.
  if (Ledger >= lkThreeColumn && Ledger <= lkJournal) {
    bool foreign = KeepsCurrency(Ledger);
    AddColumn(LedgerGrid, "Col_Note", "经办人", {.Width = 50});
    if (foreign) {
      money("Col_1", "外币|借方", 80);
      money("Col_2", "外币|贷方", 80);
      TColumnEh* direction = AddColumn(LedgerGrid, "Col_3", "外币|借贷", {.Width = 30});
      direction->SetAlignment(taCenter);
      SetDirectionLists(direction);
      money("Col_4", "外币|余额", 80);
      AddColumn(LedgerGrid, "Col_5", "兑换率", {.Width = 60})->Font()->SetName("Tahoma");
    }
    // The home currency columns are Col_6 to Col_9 even when Col_1 to Col_5 are not added, so a
    // field number has one meaning for all the kinds in this branch.
    AnsiString home = "本位币(" + HomeCurrName + ")|";
    money("Col_6", home + "借方", 80);
    money("Col_7", home + "贷方", 80);
    TColumnEh* direction = AddColumn(LedgerGrid, "Col_8", (home + "借贷").c_str(), {.Width = 30});
    direction->SetAlignment(taCenter);
    SetDirectionLists(direction);
    money("Col_9", home + "余额", 80);
  } else if (Ledger == lkStock) {
    const char* groups[] = {"收    入", "支    出", "结    存"};
    for (int g = 0; g < 3; ++g) {
      // Each group takes three fields in a row: the second, with g = 1, gets Col_4 for quantity,
      // Col_5 for price and Col_6 for amount.
      money("Col_" + IntToStr(3 * g + 1), AnsiString(groups[g]) + "|数量", 70);
      money("Col_" + IntToStr(3 * g + 2), AnsiString(groups[g]) + "|单价", 60);
      money("Col_" + IntToStr(3 * g + 3), AnsiString(groups[g]) + "|金额", 80);
    }
  } else if (IsColumnar(Ledger)) {
    money("Col_0", Ledger == lkColumnarDebit ? "发生额|(借)" : "发生额|(贷)", 80);
    for (int c = 1; c <= 8; ++c) {
      AnsiString names;
      for (int i = 0; i < ColumnList->Count(); ++i) {
        AnsiString name = ColumnList->Names(i);
        int dot = name.Pos(".Column");
        // The sign of the column number is ignored here, so sub-items with 3 and -3 both head
        // Col_3. From the name 01.Column the part before the dot gives 01, and 01.Name then
        // supplies the text. Several names are joined in one heading, and a column that no
        // sub-item uses shows its number, as in [ 3 ].
        if (dot == 0 || std::abs(StrToIntDef(ColumnList->ValueFromIndex(i), 0)) != c) continue;
        names += ColumnList->Values(name.SubString(1, dot - 1) + ".Name");
      }
      money("Col_" + IntToStr(c), "发  生  额  分  析|" + (names.IsEmpty() ? "[ " + IntToStr(c) + " ]" : names), 70);
    }
    money("Col_9", "发  生  额  分  析|其他", 70);
    AddColumn(LedgerGrid, "Col_Note", "发  生  额  分  析|说明", {.Width = 50});
  }
  for (int i = 0; i < LedgerGrid->Columns()->Count(); ++i) LedgerGrid->Columns()->Items(i)->SetLayout(tlCenter);
  // Comes last so that the style also reaches the columns just added.
  OnApplyStyle(LedgerGrid);
}

// ---------------------------------------------------------------------------------------------
// Tabs, drawing and the voucher

bool TDetailLedger::ShowsForeignCurrency(const _LedgerStruct* Target) const {
  return KeepsCurrency(Target->Ledger) && Target->Curr_Id != HomeCurrId;
}

// Reads the current row of the catalogue, so the caller must have placed it on the wanted book.
// The shown book and the queued ones are both filled here, which keeps their codes, texts and
// split flags alike.
void TDetailLedger::FillBookFromCatalogue(_LedgerStruct* Target, TDataSet* Catalogue) {
  Target->Year = Year;
  Target->Ledger = Ledger;
  Target->Item = ItemCode;
  Target->ItemText = ItemText;
  Target->Sub_Id = Catalogue->FieldByName("Sub_Id")->AsString();
  Target->Sec_Id = Catalogue->FieldByName("Sec_Id")->AsString();
  Target->Curr_Id = Catalogue->FieldByName("Curr_Id")->AsString();
  Target->SubText = KeyToPickText(BookListGrid->FindFieldColumn("Sub_Id"), Target->Sub_Id);
  Target->SecText = KeyToPickText(BookListGrid->FindFieldColumn("Sec_Id"), Target->Sec_Id);
  Target->CurrText = KeyToPickText(BookListGrid->FindFieldColumn("Curr_Id"), Target->Curr_Id);
  // Looked up by sub-item code, since that is the key under which OpenClick lists the units.
  Target->UnitText = KeyToPickText(BookListGrid->FindFieldColumn("Unit"), Target->Sub_Id);
  MarkBookSplits(Target);
  KeepVoucherKinds(Target);
}

void TDetailLedger::MarkBookSplits(_LedgerStruct* Target) const {
  // These conditions must agree with those by which OpenClick adds Sub_Id, Sec_Id and Curr_Id to
  // the catalogue. If they drift apart, a book with an empty code would be filtered differently
  // from how it was listed.
  Target->BySubItem = HasSubItems && KeepsSubItemBooks(Ledger);
  Target->BySection = HasSections;
  Target->ByCurrency = KeepsCurrency(Ledger);
}

void TDetailLedger::PageControlChange(TObject*) {
  // Stays false on the task page and while no account has been opened, so printing is off in both
  // cases.
  bool allowed = false;
  TTabSheet* page = PageControl->ActivePage();
  if (page == ItemSheet) {
    allowed = ItemDataSet->Active() && !ItemDataSet->IsEmpty();
    OnToolButton(BtnVoucher, tbUserButton, false);
  } else if (page == TaskSheet) {
    OnToolButton(BtnVoucher, tbUserButton, false);
  } else if (page == BookSheet && ItemDataSet->Active()) {
    // 1. Rebuilt only for another book than the one shown.
    bool other = Book->Item != ItemCode || Book->Year != Year ||
                 Book->Sub_Id != ItemDataSet->FieldByName("Sub_Id")->AsString() ||
                 Book->Sec_Id != ItemDataSet->FieldByName("Sec_Id")->AsString() ||
                 Book->Curr_Id != ItemDataSet->FieldByName("Curr_Id")->AsString();
    if (other) {
      FillBookFromCatalogue(Book, ItemDataSet);
      if (KeepsCurrency(Ledger)) {
        bool foreign = ShowsForeignCurrency(Book);
        // A book in the home currency would show the same money twice, so the five foreign columns
        // are hidden for it. They are only hidden, because the next book of the account may need
        // them.
        for (int i = 1; i <= 5; ++i)
          if (TColumnEh* c = LedgerGrid->FindFieldColumn("Col_" + IntToStr(i))) c->SetVisible(foreign);
      }
      BuildLedger(LedgerTable, BookDataSet, ADOQuery, Book, false);

      // The page count is read from Book after the ledger has been built, so the two calls must
      // keep this order.
      FillPageList(Book->PageCount);

      // The account first, as the general ledger names it: the parts after it may all be absent.
      std::vector<AnsiString> parts{ItemText};
      if (KeepsSubItemBooks(Ledger)) {
        if (!Book->Sub_Id.IsEmpty()) parts.push_back("明细科目: " + Book->SubText);
        if (!Book->Sec_Id.IsEmpty()) parts.push_back("分类: " + Book->Sec_Id + " " + Book->SecText);
        if (Ledger == lkStock) parts.push_back("计量单位: " + Book->UnitText);
        if (KeepsCurrency(Ledger) && !Book->Curr_Id.IsEmpty()) parts.push_back("币种: " + Book->CurrText);
      } else if (!Book->Sec_Id.IsEmpty()) {
        parts.push_back("分类: " + Book->Sec_Id + " " + Book->SecText);
      }
      AnsiString title;
      for (const AnsiString& part : parts) title += (title.IsEmpty() ? "" : "    ") + part;
      LabelItems->SetCaption(title);
      // Called directly so that the page display follows the new book even if the selected page
      // number has not changed.
      PageListChange(PageList);
    }
    // 2. Printing only with lines.
    allowed = !LedgerTable->IsEmpty();
    // Needed for an unchanged book too: the other pages switch the voucher button off, and this
    // sets it again for the current line.
    if (LedgerTable->Active()) LedgerTableAfterScroll(LedgerTable);
  }
  OnToolButton(this, tbPrinter, allowed);
  OnToolButton(this, tbPreview, allowed);
}

void TDetailLedger::DBGridEhDrawColumnCell(TObject*, const TRect& Rect, int DataCol, TColumnEh* Column,
                                           TGridDrawState State) {
  DrawLedgerCell(LedgerGrid, Rect, DataCol, Column, State);
}

void TDetailLedger::LedgerTableAfterScroll(TDataSet* DataSet) {
  // A line whose Vou_No is 0 has no voucher to show; BtnVoucherClick makes the same test before it
  // opens one.
  OnToolButton(BtnVoucher, tbUserButton, DataSet->FieldByName("Vou_No")->AsInteger() != 0);
  TZELLedger::LedgerTableAfterScroll(DataSet);
}

void TDetailLedger::BtnVoucherClick(TObject*) {
  if (!LedgerTable->Active() || LedgerTable->FieldByName("Vou_No")->AsInteger() == 0) return;
  if (!VoucherView) {
    VoucherView = Create<TVoucherView>(this);
    // The view's OnShow is run once here, before the voucher is loaded, and cleared so that
    // ShowModal does not run it again over the loaded data. The local copy keeps the handler
    // callable after the property has been emptied.
    if (VoucherView->OnShow) {
      TNotifyEvent show = VoucherView->OnShow;
      VoucherView->OnShow = nullptr;
      show(VoucherView);
    }
  }
  VoucherView->LoadVoucher(Year, LedgerTable->FieldByName("IsMonth")->AsInteger(),
                           LedgerTable->FieldByName("Vou_Id")->AsString(),
                           LedgerTable->FieldByName("Vou_No")->AsInteger());
  VoucherView->ShowModal();
}

// ---------------------------------------------------------------------------------------------
// Printing and the queue

void TDetailLedger::PrintCurrent(bool Preview) {
  PrintCatalogueOrBook(BookListGrid, "会计科目: " + ItemText, Book, Preview);
}

void TDetailLedger::AddTask(TDataSet* Catalogue) {
  // A queued book has its own structure, so opening another account or showing another book later
  // does not alter it. It is handed to AppendTask, and nothing here keeps hold of it.
  auto* task = new _LedgerStruct();
  FillBookFromCatalogue(task, Catalogue);
  task->PrintMode = OutputType->ItemIndex();
  AnsiString caption = IntToStr(Year) + " 年度  " + ItemText;
  // Codes that do not apply have empty texts and are passed over, so the caption has no gaps: a
  // book with only a currency reads year, account, currency.
  for (const AnsiString* text : {&task->SubText, &task->SecText, &task->CurrText})
    if (!text->IsEmpty()) caption += "   " + *text;
  AppendTask(task, caption, {OutputType->Text(), "【" + LedgerKindName(static_cast<unsigned char>(Ledger)) + "】"});
}

void TDetailLedger::DeleteTask(TListItem* Task) { TZELLedger::DeleteTask(Task); }
