/*
 * Shows a trial balance for one month and for the year up to it, in two in-memory tables with a
 * grid each. FormCreate makes the period dialog and runs a first refresh without showing it; later
 * refreshes come from the toolbar or from a confirmed dialog. RefreshClick reads the period,
 * recreates both tables, sums the balances in one query and appends one row per account to each
 * table. The list of amount columns drives both the table fields and the grid columns, so the two
 * stay in step.
 */
#include "books/Trialtables.h"

#include <vector>

#include "dbctrls/GridColumnsEh.h"
#include "frame/Launchers.h"
#include "shared/Gridcolumns.h"
#include "shared/Scopeguards.h"
#include "vouchers/Zelopendialogs.h"

TTrialTable* _TrialTable = nullptr;

// C linkage keeps the exported name undecorated, so the screen can be found by its plain name.
extern "C" TForm* TrialTableForm(TComponent* Owner) { return LaunchScreen<TTrialTable>(Owner); }

using namespace books;

namespace {

// The amount columns of both tables, in order: each field with its side under its heading.
enum TTrialHeading { thOpening, thTurnover, thClosing };
struct TTrialAmount {
  const char* Field;
  TTrialHeading Heading;
  const char* Side;
};
// The order here is the column order in the grids. A new entry also needs a field in TTrialFields
// and a value in AppendTrialRow, or its column stays blank.
const TTrialAmount TrialAmounts[] = {
    {"DBBegin", thOpening, "借方"},   {"CRBegin", thOpening, "贷方"},   {"DBAmount", thTurnover, "借方"},
    {"CRAmount", thTurnover, "贷方"}, {"DBBalance", thClosing, "借方"}, {"CRBalance", thClosing, "贷方"},
};

// The fields of one trial table, found once per refresh.
struct TTrialFields {
  // Must be built after the table has been recreated, since it keeps pointers to the table's
  // fields.
  explicit TTrialFields(TDataSet* table)
      : Table(table),
        Item(table->FieldByName("Item")),
        Name(table->FieldByName("Name")),
        DBBegin(table->FieldByName("DBBegin")),
        CRBegin(table->FieldByName("CRBegin")),
        DBAmount(table->FieldByName("DBAmount")),
        CRAmount(table->FieldByName("CRAmount")),
        DBBalance(table->FieldByName("DBBalance")),
        CRBalance(table->FieldByName("CRBalance")) {}
  TDataSet* Table;
  TField *Item, *Name, *DBBegin, *CRBegin, *DBAmount, *CRAmount, *DBBalance, *CRBalance;
};

// A balance above zero goes to the debit field, else its negation to the credit field.
void SetSides(TField* debit, TField* credit, Currency balance) {
  Currency zero;
  // Both fields are written every time: 500 gives debit 500 and credit 0, -500 gives debit 0 and
  // credit 500, and zero gives 0 on both sides.
  debit->SetAsFloat((balance > zero ? balance : zero).ToDouble());
  credit->SetAsFloat((balance > zero ? zero : -balance).ToDouble());
}

// Opening B, debit turnover D and closing E, each balance on the side of its sign; the credit
// turnover B + D - E.
void AppendTrialRow(const TTrialFields& row, const AnsiString& item, const AnsiString& name, Currency Opening,
                    Currency Debit, Currency Closing) {
  row.Table->Append();
  row.Item->SetAsString(item);
  row.Name->SetAsString(name);
  SetSides(row.DBBegin, row.CRBegin, Opening);
  row.DBAmount->SetAsFloat(Debit.ToDouble());
  // Balances are signed, debit positive, so the credit turnover follows from the other three
  // amounts. Opening -200, debit 50 and closing -300 give -200 + 50 + 300 = 150. The arithmetic
  // stays in Currency and becomes a double only when stored.
  row.CRAmount->SetAsFloat((Opening + Debit - Closing).ToDouble());
  SetSides(row.DBBalance, row.CRBalance, Closing);
  row.Table->Post();
}

}  // namespace

TTrialTable::TTrialTable(TComponent* Owner) : TUserForm(Owner) {
  SetName("TrialTable");
  SetCaption("试算平衡表");
  SetFormStyle(fsMDIChild);
  SetBounds(0, 0, 640, 460);
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };

  ADOQuery = Create<TADOQuery>(this);
  ADOQuery->SetName("ADOQuery");
  MonthDataSet = AddTable("MonthDataSet");
  TotalDataSet = AddTable("TotalDataSet");
  DataSource1 = AddSource(this, "DataSource1", MonthDataSet);
  DataSource2 = AddSource(this, "DataSource2", TotalDataSet);

  PageControl = AddPageControl(this, nullptr);
  MonthSheet = AddSheet(this, PageControl, "MonthSheet", "本月表");
  TotalSheet = AddSheet(this, PageControl, "TotalSheet", "累计表");
  LedgerSheet = AddSheet(this, PageControl, "LedgerSheet", "总帐");
  // The tab is hidden and has no grid, which is why PrintPage allows for a page without one.
  LedgerSheet->SetTabVisible(false);

  MonthGrid = AddTrialGrid(MonthSheet, "MonthGrid", DataSource1, "月初余额", "本月发生额");
  TotalGrid = AddTrialGrid(TotalSheet, "TotalGrid", DataSource2, "年初余额", "累计发生额");
  PageControl->SetActivePage(MonthSheet);
}

// Only declares the fields; the table cannot take rows until RefreshClick calls CreateDataSet.
TADODataSet* TTrialTable::AddTable(const char* Name) {
  TADODataSet* table = Create<TADODataSet>(this);
  table->SetName(Name);
  TFieldDefs* defs = table->FieldDefs();
  defs->Add("Item", ftString, 4);
  // As wide as the account names it holds.
  defs->Add("Name", ftString, 64);
  for (const TTrialAmount& amount : TrialAmounts) defs->Add(amount.Field, ftFloat);
  return table;
}

TDBGridEh* TTrialTable::AddTrialGrid(TTabSheet* Sheet, const char* Name, TDataSource* Source, const char* Opening,
                                     const char* Turnover) {
  TDBGridEh* grid =
      AddGrid(this, Sheet, Name, Source, [this](TObject* s, const TRect& r, int c, TColumnEh* col, TGridDrawState st) {
        DBGridEhDrawColumnCell(s, r, c, col, st);
      });
  // Keeps the account code and name in view while the amount columns scroll.
  grid->SetFrozenCols(2);
  grid->SetFooterRowCount(1);
  grid->SumList()->SetActive(true);
  TColumnEh* item = AddColumn(grid, "Item", "科目|编码", {.Width = 41});
  item->Footer()->SetValueType(fvtCount);
  item->Footer()->SetAlignment(taCenter);
  item->Footer()->Font()->SetStyle(TFontStyles{fsBold});
  AddTextFooter(AddColumn(grid, "Name", "科目|名称", {.Width = 104}), "合   计");
  // Indexed by TTrialHeading, so the order must match that enum. The part before the bar is the
  // shared heading and the part after it the side, as in "期末余额|借方".
  const AnsiString headings[] = {Opening, Turnover, "期末余额"};
  for (const TTrialAmount& amount : TrialAmounts) {
    AnsiString title = headings[amount.Heading] + "|" + amount.Side;
    TColumnEh* column = AddColumn(grid, amount.Field, title.c_str(), {.Width = 75});
    column->SetDisplayFormat("#0.00");
    AddSumFooter(column);
    SetZeroBlank(column);
  }
  return grid;
}

void TTrialTable::FormCreate(TObject*) {
  // The dialog must exist before RefreshClick, which takes the month and year from its lists.
  OpenDialog = Create<TZELOpenDialog>(this);
  OnToolButton(this, tbOpen, true);
  RefreshClick();
}

void TTrialTable::FormDestroy(TObject*) {
  MonthDataSet->Close();
  TotalDataSet->Close();
  delete OpenDialog;
  OpenDialog = nullptr;
}

void TTrialTable::OpenClick() {
  if (OpenDialog->ShowModal() == mrOk) RefreshClick();
}

void TTrialTable::RefreshClick() {
  // 1. The month and year chosen.
  Month = OpenDialog->MonthList->ItemIndex() + 1;
  if (Month < 1) Month = 1;
  int year = StrToIntDef(OpenDialog->YearList->Text(), 0);

  // 2. Both tables start empty, their controls held while they fill.
  for (TADODataSet* table : {MonthDataSet, TotalDataSet}) {
    table->Close();
    table->CreateDataSet();
  }
  // Both holds last until the method returns, so the grids also miss the later moves back to the
  // first row.
  TControlsHold monthControls(MonthDataSet);
  TControlsHold totalControls(TotalDataSet);

  // 3. Each account's balances and turnovers up to the month.
  TStrings* sql = ADOQuery->SQL();
  ADOQuery->Close();
  sql->Clear();
  sql->Add("SELECT A.Item, B.Name");
  // Index 0 is the opening balance of the year and has no debit column. For month 3 the query sums
  // Amt_0 to Amt_3 and DBAmt_1 to DBAmt_3. Summing merges an account's several balance rows into
  // one.
  for (int i = 0; i <= Month; ++i) {
    AnsiString m = IntToStr(i);
    sql->Add(",SUM(A.Amt_" + m + ") AS Amt_" + m);
    if (i >= 1) sql->Add(",SUM(A.DBAmt_" + m + ") AS DBAmt_" + m);
  }
  sql->Add("FROM QM_A_BALANCE A, QM_A_ITEM B");
  // The join leaves out balance rows whose account has no entry in QM_A_ITEM.
  sql->Add("WHERE B.Inc = A.Inc AND B.Id = A.Item");
  sql->Add("AND A.Inc = " + IntToStr(OnGetInc()));
  sql->Add("AND A.IsYear = " + IntToStr(year));
  sql->Add("GROUP BY Item, Name");

  // 4. and 5. A row per account in the month's table and in the year's.
  if (OnOpenDataSet(ADOQuery)) {
    // The sums found once, by month: Amt_0 to Amt_Month, DBAmt_1 to DBAmt_Month.
    TField* item = ADOQuery->FieldByName("Item");
    TField* name = ADOQuery->FieldByName("Name");
    // The null at position 0 of dbAmt is a placeholder, so that both vectors are indexed by month
    // number; it must not be read.
    std::vector<TField*> amt{ADOQuery->FieldByName("Amt_0")}, dbAmt{nullptr};
    for (int i = 1; i <= Month; ++i) {
      amt.push_back(ADOQuery->FieldByName("Amt_" + IntToStr(i)));
      dbAmt.push_back(ADOQuery->FieldByName("DBAmt_" + IntToStr(i)));
    }
    TTrialFields monthRow(MonthDataSet), totalRow(TotalDataSet);
    for (ADOQuery->First(); !ADOQuery->Eof(); ADOQuery->Next()) {
      AnsiString code = item->AsString(), title = name->AsString();
      Currency closing = amt[Month]->AsCurrency();
      // The month opens with the balance of the month before. For month 3 that is Amt_2 with debit
      // DBAmt_3 and closing Amt_3; for month 1 it is Amt_0.
      AppendTrialRow(monthRow, code, title, amt[Month - 1]->AsCurrency(), dbAmt[Month]->AsCurrency(), closing);
      Currency debits;
      // The year's row opens with Amt_0 and adds up the debits of months 1 to Month, yet closes on
      // the same balance as the month's row. In month 1 both tables therefore show equal figures.
      for (int k = 1; k <= Month; ++k) debits += dbAmt[k]->AsCurrency();
      AppendTrialRow(totalRow, code, title, amt[0]->AsCurrency(), debits, closing);
    }
  }
  ADOQuery->Close();

  // 6. and 7. The caption names the period; printing only with rows.
  AnsiString period = OpenDialog->YearList->Text() + " 年 " + OpenDialog->MonthList->Text() + " 月份";
  SetCaption(EntryTitle(this) + "  -  " + period);
  MonthDataSet->First();
  TotalDataSet->First();
  OnToolButton(this, tbRefresh, true);
  // Checking one table is enough, because each account adds a row to both. A query that did not
  // open leaves both empty and the print buttons off.
  bool rows = !MonthDataSet->IsEmpty();
  OnToolButton(this, tbPrinter, rows);
  OnToolButton(this, tbPreview, rows);
}

void TTrialTable::PrintPage(bool Preview) {
  TTabSheet* page = PageControl->ActivePage();
  // Prints the grid of the tab in front; any other page gives null and nothing is printed.
  TDBGridEh* grid = page == MonthSheet ? MonthGrid : page == TotalSheet ? TotalGrid : nullptr;
  if (!grid) return;
  AnsiString title =
      EntryTitle(this) + "\r\n" + OpenDialog->YearList->Text() + " 年 " + OpenDialog->MonthList->Text() + " 月份";
  OnPrintGrid(grid, title, AnsiString(), Preview);
}

void TTrialTable::DBGridEhDrawColumnCell(TObject* Sender, const TRect& Rect, int DataCol, TColumnEh* Column,
                                         TGridDrawState State) {
  // The cast relies on the handler being attached to TDBGridEh grids, as AddTrialGrid does.
  DrawZeroBlank(static_cast<TDBGridEh*>(Sender), Rect, DataCol, Column, State);
}
