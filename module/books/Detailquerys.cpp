/*
 * Shows one account's year in two grids: the posted lines come straight from DataQuery, while the
 * month figures are worked out from the sums ADOQuery reads and kept in BalanceDataSet, a local
 * table with a row for each month from 0 to 12. The constructor builds the controls and field
 * definitions, then FormCreate makes the dialog and the month rows, so it has to run before
 * OpenClick or RefreshClick. OpenClick asks the dialog and hands over to RefreshClick, which
 * builds both statements from the dialog's choice, fills the month rows and opens the lines. A
 * refresh and a change of tab both end in PageControlChange, which sets the print and voucher
 * buttons.
 */
#include "books/Detailquerys.h"

#include "books/Zeldetailopens.h"
#include "dbctrls/GridColumnsEh.h"
#include "frame/Launchers.h"
#include "shared/Gridcolumns.h"
#include "shared/Scopeguards.h"
#include "vouchers/Voucherviews.h"

TDetailQuery* _DetailQuery = nullptr;

extern "C" TForm* DetailQueryForm(TComponent* Owner) { return LaunchScreen<TDetailQuery>(Owner); }

using namespace books;

namespace {

// Keys and texts are paired by position, so a stored 1, 2 or 3 is shown as its sign. The numbers
// have to stay those SetBalance writes.
void AddDirectionColumn(TDBGridEh* grid, const char* field, const char* title) {
  TColumnEh* column = AddColumn(grid, field, title, {.Width = 36});
  column->SetAlignment(taCenter);
  for (const char* key : {"1", "2", "3"}) column->KeyList()->Add(key);
  for (const char* text : {"借", "贷", "平"}) column->PickList()->Add(text);
}

// Direction and absolute value of a balance: 1 借 above zero, 2 贷 below, 3 平 at zero.
void SetBalance(TDataSet* row, const char* direction, const char* value, Currency balance) {
  Currency zero;
  // A balance of 250 is stored as 1 and 250, one of -250 as 2 and 250, and zero as 3 and 0; the
  // sign lives in the direction field alone.
  row->FieldByName(direction)->SetAsInteger(balance > zero ? 1 : balance < zero ? 2 : 3);
  row->FieldByName(value)->SetAsFloat((balance < zero ? -balance : balance).ToDouble());
}

}  // namespace

TDetailQuery::TDetailQuery(TComponent* Owner) : TUserForm(Owner) {
  SetName("DetailQuery");
  SetCaption("明细发生额");
  SetFormStyle(fsMDIChild);
  SetBounds(0, 0, 780, 480);
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  auto draw = [this](TObject* s, const TRect& r, int c, TColumnEh* col, TGridDrawState st) {
    DBGridEhDrawColumnCell(s, r, c, col, st);
  };

  DataQuery = Create<TADOQuery>(this);
  DataQuery->SetName("DataQuery");
  DetailSource = AddSource(this, "DetailSource", DataQuery);
  PageControl = AddPageControl(this, [this](TObject* s) { PageControlChange(s); });
  DetailSheet = AddSheet(this, PageControl, "DetailSheet", "明细发生额");
  BalanceSheet = AddSheet(this, PageControl, "BalanceSheet", "发生额余额");
  // Stays disabled until the first refresh, because the month rows hold no figures before an
  // account has been read.
  BalanceSheet->SetEnabled(false);

  DetailGrid = AddGrid(this, DetailSheet, "DetailGrid", DetailSource, draw);
  AddVoucherLineColumns(DetailGrid);
  AddColumn(DetailGrid, "Sub_Id", "详细|明细科目", {.Width = 100});
  AddColumn(DetailGrid, "Sec_Id", "详细|分类", {.Width = 80});
  AddColumn(DetailGrid, "Curr_Id", "详细|币种", {.Width = 50});

  BalanceDataSet = Create<TADODataSet>(this);
  BalanceDataSet->SetName("BalanceDataSet");
  // CreateDataSet in FormCreate builds the table from these definitions, so they must be complete
  // by then. FillMonthRows and the grid columns below find the fields by these names.
  TFieldDefs* defs = BalanceDataSet->FieldDefs();
  defs->Add("IsMonth", ftWord);
  defs->Add("DBQuantity", ftFloat);
  defs->Add("CRQuantity", ftFloat);
  defs->Add("DCQty", ftWord);
  defs->Add("Quantity", ftFloat);
  defs->Add("DBAmount", ftFloat);
  defs->Add("CRAmount", ftFloat);
  defs->Add("DCAmt", ftWord);
  defs->Add("Amount", ftFloat);
  BalanceDataSource = AddSource(this, "BalanceDataSource", BalanceDataSet);
  BalanceGrid = AddGrid(this, BalanceSheet, "BalanceGrid", BalanceDataSource, draw);
  BalanceGrid->SetFrozenCols(1);
  BalanceGrid->SetFooterRowCount(1);
  TColumnEh* month = AddColumn(BalanceGrid, "IsMonth", "摘要", {.Width = 70});
  month->SetAlignment(taCenter);
  // Month 0 is the opening balance of the year: key 0 shows 年初数, key 3 shows "3 月份".
  for (int m = 0; m <= 12; ++m) {
    month->KeyList()->Add(IntToStr(m));
    month->PickList()->Add(m == 0 ? AnsiString("年初数") : IntToStr(m) + " 月份");
  }
  AddTextFooter(month, "合计");
  auto money = [this](const char* field, const char* title, bool sum) {
    TColumnEh* column = AddColumn(BalanceGrid, field, title, {.Width = 90});
    column->SetDisplayFormat("#0.00");
    // Turnovers of the months add up to that of the year, so they get a sum. A balance already
    // contains the months before it, so adding balances up would give a meaningless figure.
    if (sum) AddSumFooter(column);
    SetZeroBlank(column);
  };
  money("DBQuantity", "原币☉数量|发生额|借方", true);
  money("CRQuantity", "原币☉数量|发生额|贷方", true);
  AddDirectionColumn(BalanceGrid, "DCQty", "原币☉数量|余额|符号");
  money("Quantity", "原币☉数量|余额|金额", false);
  money("DBAmount", "本位币|发生额|借方", true);
  money("CRAmount", "本位币|发生额|贷方", true);
  AddDirectionColumn(BalanceGrid, "DCAmt", "本位币|余额|符号");
  money("Amount", "本位币|余额|金额", false);

  ADOQuery = Create<TADOQuery>(this);
  ADOQuery->SetName("ADOQuery");
  BtnVoucher = AddVoucherButton(this);
  BtnVoucher->OnClick = [this](TObject* s) { BtnVoucherClick(s); };
  PageControl->SetActivePage(DetailSheet);
}

void TDetailQuery::FormCreate(TObject*) {
  // 1. and 2. The open dialog, and the thirteen month rows.
  DetailDataOpen = Create<TDetailDataOpen>(this);
  // The table is created once and its rows stay for the life of the form; a refresh edits them and
  // appends none.
  BalanceDataSet->CreateDataSet();
  for (int m = 0; m <= 12; ++m) {
    try {
      BalanceDataSet->Append();
      BalanceDataSet->FieldByName("IsMonth")->SetAsInteger(m);
      BalanceDataSet->Post();
    } catch (...) {
      // Cancel takes the dataset out of insert state after a failed row, so the next Append starts
      // cleanly and the loop goes on with the next month.
      BalanceDataSet->Cancel();
    }
  }
  // 3. to 5. The sums, the voucher pick list and only opening offered.
  BalanceGrid->SumList()->SetActive(true);
  DetailDataOpen->FillVoucherPickList(DetailGrid->FindFieldColumn("Vou_Id"));
  OnToolButton(this, tbOpen, true);
  OnAddUserButton(BtnVoucher);
}

void TDetailQuery::FormDestroy(TObject*) {
  // The viewer is still null when no voucher was shown, and deleting a null pointer does nothing.
  delete VoucherView;
  VoucherView = nullptr;
  delete DetailDataOpen;
  DetailDataOpen = nullptr;
}

void TDetailQuery::OpenClick() {
  // A cancelled dialog leaves the caption, the tab and both grids as they were.
  if (!OpenDetailChoice(this, DetailDataOpen, PageControl, DetailSheet, DetailGrid)) return;
  bool quantities = DetailDataOpen->IsQuantityOrCurrency();
  // OpenDetailChoice has already set the detail grid's quantity columns; these four of the balance
  // grid have to follow the same choice.
  for (const char* field : {"DBQuantity", "CRQuantity", "DCQty", "Quantity"})
    BalanceGrid->FindFieldColumn(field)->SetVisible(quantities);
  RefreshClick();
}

void TDetailQuery::RefreshClick() {
  // 1. and 2. Both statements emptied; the grid's columns follow the dialog.
  ADOQuery->Close();
  ADOQuery->SQL()->Clear();
  DataQuery->Close();
  DataQuery->SQL()->Clear();
  DetailDataOpen->FillColumnLists(DetailGrid);
  AnsiString inc = IntToStr(OnGetInc());
  AnsiString year = IntToStr(DetailDataOpen->Year());
  AnsiString account = DetailDataOpen->ChosenItemCode();

  // 3. The posted lines of the month range.
  TStrings* lines = DataQuery->SQL();
  // This part ends with the FROM line, so the WHERE has to come next.
  AddVoucherLineSelect(lines);
  lines->Add("WHERE Inc = " + inc);
  lines->Add("AND IsYear = " + year);
  lines->Add("AND IsMonth BETWEEN " + IntToStr(DetailDataOpen->FirstMonth()) + " AND " +
             IntToStr(DetailDataOpen->LastMonth()));
  lines->Add("AND Item = :Item");
  // The parameter exists only once the text containing :Item has been added, so the value is set
  // after that line.
  DataQuery->Parameters()->ParamByName("Item")->Value = account;
  // Another AND line follows, so anything added here has to continue the WHERE clause.
  DetailDataOpen->AddFilters(DataQuery);
  lines->Add("AND Keeped <> 0");
  lines->Add("ORDER BY IsMonth, Vou_Id, Vou_No, Rec_No");

  // 4. The sums of the year's balance rows.
  TStrings* sums = ADOQuery->SQL();
  // An aggregate without GROUP BY returns one row even when no balance row matches; the sums are
  // then null, and FillMonthRows still has a row to read.
  sums->Add("SELECT COUNT(*) AS rCount");
  for (int i = 0; i <= 12; ++i) {
    AnsiString m = IntToStr(i);
    sums->Add(", SUM(Qty_" + m + ") AS Qty_" + m);
    sums->Add(", SUM(Amt_" + m + ") AS Amt_" + m);
    // Month 0 has a balance but no turnover. Credit turnover is not read for the other months
    // either, since FillMonthRows derives it.
    if (i != 0) {
      sums->Add(", SUM(DBQty_" + m + ") AS DBQty_" + m);
      sums->Add(", SUM(DBAmt_" + m + ") AS DBAmt_" + m);
    }
  }
  sums->Add("FROM QM_A_BALANCE");
  sums->Add("WHERE Inc = " + inc);
  sums->Add("AND IsYear = " + year);
  sums->Add("AND Item = :Item");
  ADOQuery->Parameters()->ParamByName("Item")->Value = account;
  DetailDataOpen->AddFilters(ADOQuery);

  // 5. and 6. The month rows filled from the balances.
  FillMonthRows(OnOpenDataSet(ADOQuery));
  // The month rows now hold their own copies of the figures, so the query is no longer needed.
  ADOQuery->Close();
  BalanceSheet->SetEnabled(true);

  // 7. to 9. The lines read, then the page shown.
  OnOpenDataSet(DataQuery);
  OnToolButton(this, tbRefresh, true);
  // Called directly because a refresh can change whether there are lines without a change of tab,
  // and setting the active page in code raises no OnChange.
  PageControlChange(PageControl);
}

// Every refresh starts the thirteen rows empty, so a failed read never shows the figures of the
// account read before.
void TDetailQuery::FillMonthRows(bool Opened) {
  TControlsHold controls(BalanceDataSet);
  auto sum = [this](const AnsiString& name) { return ADOQuery->FieldByName(name)->AsCurrency(); };
  for (BalanceDataSet->First(); !BalanceDataSet->Eof(); BalanceDataSet->Next()) {
    // The month comes from the row itself and not from a counter, so figures land in the right row
    // even if one is missing.
    int m = BalanceDataSet->FieldByName("IsMonth")->AsInteger();
    BalanceDataSet->Edit();
    for (const char* field :
         {"DBQuantity", "CRQuantity", "DCQty", "Quantity", "DBAmount", "CRAmount", "DCAmt", "Amount"})
      BalanceDataSet->FieldByName(field)->Clear();
    if (Opened) {
      AnsiString month = IntToStr(m);
      Currency q = sum("Qty_" + month);
      Currency a = sum("Amt_" + month);
      // Credit turnover is the balance before plus the debits minus the balance after: 100 before,
      // debits of 50 and 120 after give 100 + 50 - 120 = 30. Month 0 has no balance before it and
      // keeps its turnover cells empty.
      if (m != 0) {
        AnsiString before = IntToStr(m - 1);
        TField* dbQty = ADOQuery->FieldByName("DBQty_" + month);
        TField* dbAmt = ADOQuery->FieldByName("DBAmt_" + month);
        // A null debit sum leaves the cell empty, yet counts as 0 in the credit formula below,
        // because a null field reads as 0 through AsCurrency.
        if (!dbQty->IsNull()) BalanceDataSet->FieldByName("DBQuantity")->SetAsFloat(dbQty->AsCurrency().ToDouble());
        if (!dbAmt->IsNull()) BalanceDataSet->FieldByName("DBAmount")->SetAsFloat(dbAmt->AsCurrency().ToDouble());
        BalanceDataSet->FieldByName("CRQuantity")
            ->SetAsFloat((sum("Qty_" + before) + dbQty->AsCurrency() - q).ToDouble());
        BalanceDataSet->FieldByName("CRAmount")
            ->SetAsFloat((sum("Amt_" + before) + dbAmt->AsCurrency() - a).ToDouble());
      }
      // Written for month 0 too. When no balance row matched, the null sums read as 0 and the
      // direction becomes 3, 平.
      SetBalance(BalanceDataSet, "DCQty", "Quantity", q);
      SetBalance(BalanceDataSet, "DCAmt", "Amount", a);
    }
    BalanceDataSet->Post();
  }
  BalanceDataSet->First();
}

void TDetailQuery::PageControlChange(TObject*) {
  // The balance tab can be printed whenever it is active; the detail tab needs an open query with
  // at least one line. The voucher button needs such a line as well, since the voucher is looked
  // up from the current one.
  bool printable = PageControl->ActivePage() == BalanceSheet;
  bool lines = false;
  if (PageControl->ActivePage() == DetailSheet && DataQuery->Active()) printable = lines = !DataQuery->IsEmpty();
  OnToolButton(this, tbPrinter, printable);
  OnToolButton(this, tbPreview, printable);
  OnToolButton(BtnVoucher, tbUserButton, lines);
}

void TDetailQuery::DBGridEhDrawColumnCell(TObject* Sender, const TRect& Rect, int DataCol, TColumnEh* Column,
                                          TGridDrawState State) {
  // Both grids share this handler, so the grid to draw on is taken from Sender.
  DrawZeroBlank(static_cast<TDBGridEh*>(Sender), Rect, DataCol, Column, State);
}

void TDetailQuery::PrintGrid(bool Preview) {
  if (PageControl->ActivePage() == DetailSheet)
    OnPrintGrid(DetailGrid, DetailSheet->Caption(), DetailDataOpen->GetDescription(), Preview);
  else
    OnPrintGrid(BalanceGrid, BalanceSheet->Caption(), DetailDataOpen->GetDescription(), Preview);
}

// VoucherView is passed by reference: the viewer made on the first click is stored in it, used
// again by later clicks and deleted in FormDestroy.
void TDetailQuery::BtnVoucherClick(TObject*) { ShowVoucherOf(this, VoucherView, DataQuery); }
