/*
 * Shows the accounts that have balances in a chosen year, builds the book of the current account
 * when its tab is opened, and queues books for printing. The constructor lays out the grids and
 * field definitions; FormCreate then makes the year dialog, the voucher names and the book record
 * before RefreshClick loads the account list. PageControlChange builds the book through
 * BuildLedger and switches the print buttons. Book remembers which account and year LedgerTable
 * was built for. ADOQuery serves the voucher names, the account list and the book building in
 * turn, so it is closed after each use.
 */
#include "books/Generalledgers.h"

#include "books/Generalopens.h"
#include "frame/Launchers.h"
#include "shared/Gridcolumns.h"
#include "shared/Ledgerkinds.h"
#include "shared/Scopeguards.h"

TGeneralLedger* _GeneralLedger = nullptr;

extern "C" TForm* GeneralLedgerForm(TComponent* Owner) { return LaunchScreen<TGeneralLedger>(Owner); }

TGeneralLedger::TGeneralLedger(TComponent* Owner) : TZELLedger(Owner) {
  SetName("GeneralLedger");
  SetCaption("总帐");
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  PageControl->OnChange = [this](TObject* s) { PageControlChange(s); };

  BookListGrid = CreateBookGrid("BookListGrid", ItemSheet, DataSource1);
  // Only updates are allowed, so no account can be added or deleted in the grid; with the other
  // columns read-only, the tick in IsSelected is the one thing the user can change.
  BookListGrid->AllowedOperations = TDBGridEhAllowedOperations{alopUpdateEh};
  AddColumn(BookListGrid, "Item", "会计科目|编码", {.Width = 60, .ReadOnly = true});
  AddColumn(BookListGrid, "Name", "会计科目|名称", {.Width = 160, .ReadOnly = true});
  AddColumn(BookListGrid, "IsSelected", "选中", {.Width = 47})->SetCheckboxes(true);
  AddColumn(BookListGrid, "FullPage", "已満页打印记录|页码", {.Width = 33, .ReadOnly = true});
  AddColumn(BookListGrid, "LastTime", "已満页打印记录|打印时间", {.Width = 88, .ReadOnly = true});
  AddColumn(BookListGrid, "LastUser", "已満页打印记录|操作员", {.Width = 60, .ReadOnly = true});

  // These definitions must stand before RefreshClick runs, because CreateDataSet builds the
  // in-memory table from them. RefreshClick fills only the first three fields and leaves the
  // others null.
  TFieldDefs* defs = ItemDataSet->FieldDefs();
  defs->Add("Item", ftString, 4);
  defs->Add("Name", ftString, 64);
  defs->Add("IsSelected", ftBoolean);
  defs->Add("FullPage", ftInteger);
  defs->Add("LastTime", ftDateTime);
  defs->Add("LastUser", ftString, 16);
  defs->Add("PageBegin", ftInteger);
  defs->Add("PageEnd", ftInteger);

  LedgerGrid = CreateBookGrid("LedgerGrid", BookSheet, DataSource2);
  LedgerGrid->SetReadOnly(true);
  LedgerGrid->OnDrawColumnCell = [this](TObject* s, const TRect& r, int c, TColumnEh* col, TGridDrawState st) {
    DBGridEhDrawColumnCell(s, r, c, col, st);
  };
  auto money = [this](const char* field, const char* title) {
    TColumnEh* column = AddColumn(LedgerGrid, field, title, {.Width = 90});
    column->SetDisplayFormat("#0.00");
    return column;
  };
  AddColumn(LedgerGrid, "IsMonth", "日期|月", {.Width = 24})->SetAlignment(taCenter);
  AddColumn(LedgerGrid, "IsDay", "日期|日", {.Width = 26})->SetAlignment(taCenter);
  AddColumn(LedgerGrid, "Vou_No", "科目汇总表编号", {.Width = 90})->SetAlignment(taCenter);
  AddColumn(LedgerGrid, "Excerpta", "摘要", {.Width = 190});
  AddColumn(LedgerGrid, "Col_0", "记录数", {.Width = 50});
  money("Col_1", "发生额|借方");
  money("Col_2", "发生额|贷方");
  // Col_3 holds the number DirectionCode gives for the balance, while Col_4 holds the amount
  // without its sign. A balance of -500.00 (more credit than debit) is stored as 500.00, so this
  // column alone tells the side.
  TColumnEh* direction = AddColumn(LedgerGrid, "Col_3", "余额|符号", {.Width = 30});
  direction->SetAlignment(taCenter);
  SetDirectionLists(direction);
  money("Col_4", "余额|金额");
  LedgerGrid->SetFrozenCols(3);

  SetTaskColumns({{"明细帐薄名", 373}, {"状态", 75}, {"打印模式", 93}});
}

TGeneralLedger::~TGeneralLedger() = default;

// ---------------------------------------------------------------------------------------------
// Creation and closing

void TGeneralLedger::FormCreate(TObject* Sender) {
  // 1. The base screen, no year yet, the voucher names and the book.
  TZELLedger::FormCreate(Sender);
  // The three members set here are ready before RefreshClick at the end, which reads the dialog
  // and replaces Year.
  Year = 0;
  VoucherNames = new TStringList();
  Book = new _LedgerStruct();

  // 2. The open dialog.
  GeneralOpen = Create<TGeneralOpen>(this);
  GeneralOpen->SetCaption(Caption() + " - " + OnGetTitle(0));

  // 3. The template is read from the settings at each print.

  // 4. The voucher kinds by code.
  ADOQuery->SQL()->SetText("SELECT Id, Name FROM QM_A_VOUCHER\nWHERE Inc = " + IntToStr(OnGetInc()) + "\nORDER BY Id");
  if (OnOpenDataSet(ADOQuery)) {
    // Each voucher kind becomes an "Id=Name" line, so that the page builder can look a name up
    // with Values(kind). A kind without a line gives an empty name, and its summary text then
    // shows just the number range.
    for (ADOQuery->First(); !ADOQuery->Eof(); ADOQuery->Next())
      VoucherNames->Add(ADOQuery->FieldByName("Id")->AsString() + "=" + ADOQuery->FieldByName("Name")->AsString());
  }
  ADOQuery->Close();

  // 5. and 6. The book of the dialog's year shown at once.
  OnToolButton(this, tbOpen, true);
  RefreshClick();
}

void TGeneralLedger::FormDestroy(TObject* Sender) {
  // The worker reads VoucherNames until it has ended.
  TZELLedger::FormDestroy(Sender);
  delete GeneralOpen;
  GeneralOpen = nullptr;
  delete Book;
  Book = nullptr;
  delete VoucherNames;
  VoucherNames = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The year and its catalogue

void TGeneralLedger::OpenClick() {
  if (GeneralOpen->ShowModal() != mrOk) return;
  // Confirming the year already shown reloads nothing. Text that is not a number counts as year 0.
  if (StrToIntDef(GeneralOpen->YearList->Text(), 0) != Year) RefreshClick();
}

void TGeneralLedger::RefreshClick() {
  // 1. and 2. The account list starts empty on its page.
  TUserEntry* entry = OnGetEntry(this);
  PageControl->SetActivePage(ItemSheet);
  ItemDataSet->Close();
  // Creating the table anew drops the old rows together with their ticks.
  ItemDataSet->CreateDataSet();
  {
    TControlsHold hold(ItemDataSet);

    // 3. and 4. The year, named in the caption.
    Year = StrToIntDef(GeneralOpen->YearList->Text(), 0);
    // Without a menu entry the title part is empty, and the caption is just the spaces and the
    // year.
    SetCaption((entry ? entry->Title : AnsiString()) + "     " + IntToStr(Year) + " 年度");

    // 5. and 6. Every account with a balance row in the year.
    AnsiString inc = IntToStr(OnGetInc());
    // The subquery keeps an account once, however many sub-items, sections or currencies it has in
    // the balances. Both inserted values are integers turned into text, so they need no quoting.
    ADOQuery->SQL()->SetText("SELECT Id, Name FROM QM_A_ITEM\nWHERE Inc = " + inc +
                             "\nAND Id IN (SELECT DISTINCT Item FROM QM_A_BALANCE\nWHERE Inc = " + inc +
                             "\nAND IsYear = " + IntToStr(Year) + ")\nORDER BY Id");
    ADOQuery->Open();
    for (ADOQuery->First(); !ADOQuery->Eof(); ADOQuery->Next()) {
      ItemDataSet->Append();
      ItemDataSet->FieldByName("Item")->SetAsString(ADOQuery->FieldByName("Id")->AsString());
      ItemDataSet->FieldByName("Name")->SetAsString(ADOQuery->FieldByName("Name")->AsString());
      ItemDataSet->FieldByName("IsSelected")->SetAsBoolean(false);
      ItemDataSet->Post();
    }

    // 7. The list on its first account.
    ADOQuery->Close();
    // The current row decides which account the book tab shows, so the list must not stay on the
    // last row appended.
    ItemDataSet->First();
  }
  // The buttons depend on whether the list has rows, which is known only now that it is loaded;
  // the hold on the list has ended with the block above.
  PageControlChange(PageControl);
}

// ---------------------------------------------------------------------------------------------
// Tabs and drawing

void TGeneralLedger::PageControlChange(TObject*) {
  // Printing stays off unless one of the two branches turns it on, so on any other page both
  // buttons are disabled.
  bool possible = false;
  TTabSheet* page = PageControl->ActivePage();
  if (page == ItemSheet) {
    possible = ItemDataSet->Active() && !ItemDataSet->IsEmpty();
  } else if (page == BookSheet && ItemDataSet->Active()) {
    AnsiString item = ItemDataSet->FieldByName("Item")->AsString();
    // Switching between the tabs on the same account and year keeps the built book. Another
    // account, or the same account in another year, has it built again.
    if (item != Book->Item || Book->Year != Year) {
      Book->Year = Year;
      Book->Item = item;
      Book->ItemText = ItemDataSet->FieldByName("Name")->AsString();
      Book->Ledger = lkGeneralLedger;
      {
        TControlsHold hold(LedgerTable);
        BuildLedger(LedgerTable, BookDataSet, ADOQuery, Book, false);
      }

      // BuildLedger writes PageCount, so the page list can be filled only after it.
      FillPageList(Book->PageCount);
      LabelItems->SetCaption(Book->Item + " " + Book->ItemText);
      PageListChange(PageList);
    }
    // An account with a zero opening balance and no summaries gets no lines at all, and there is
    // then nothing to print.
    possible = LedgerTable->Active() && !LedgerTable->IsEmpty();
  }
  OnToolButton(this, tbPrinter, possible);
  OnToolButton(this, tbPreview, possible);
}

void TGeneralLedger::DBGridEhDrawColumnCell(TObject*, const TRect& Rect, int DataCol, TColumnEh* Column,
                                            TGridDrawState State) {
  // Every line that is not a summary is drawn as a total; zero counts and directions are hidden too.
  DrawLedgerCell(LedgerGrid, Rect, DataCol, Column, State);
}

// ---------------------------------------------------------------------------------------------
// Printing and the queue

void TGeneralLedger::PrintCurrent(bool Preview) {
  PrintCatalogueOrBook(BookListGrid, "年度: " + IntToStr(Year) + " 年度", Book, Preview);
}

void TGeneralLedger::AddTask(TDataSet* Catalogue) {
  // Each task gets its own record, copied from the catalogue row and the current year, so a later
  // change of year or account on the screen does not alter a queued book. PageCount is not set
  // here, since BuildLedger determines it. The record is passed to AppendTask and not freed here.
  auto* task = new _LedgerStruct();
  task->Year = Year;
  task->Ledger = lkGeneralLedger;
  task->PrintMode = OutputType->ItemIndex();
  task->Item = Catalogue->FieldByName("Item")->AsString();
  task->ItemText = Catalogue->FieldByName("Name")->AsString();
  AppendTask(task, IntToStr(Year) + " 年度  " + task->Item + " " + task->ItemText, {OutputType->Text()});
}

void TGeneralLedger::DeleteTask(TListItem* Task) { TZELLedger::DeleteTask(Task); }
