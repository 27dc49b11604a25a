/*
 * Shows one account's balance rows on two tabs, for a single month and from the year's start, and
 * the voucher lines behind a row on a third. OpenClick takes the choice from the dialog and hands
 * over to RefreshClick, which writes two statements through AddBalanceQuery, opens them and calls
 * PageControlChange. That handler keeps CurrentGrid, so that LoadDetails knows which balance grid
 * the user came from when the detail tab opens. DetailKey records the row and period whose lines
 * ADOQuery3 holds, and is emptied whenever the balances are read again.
 */
#include "books/Balancequerys.h"

#include "books/Zeldetailopens.h"
#include "dbctrls/GridColumnsEh.h"
#include "frame/Launchers.h"
#include "shared/Gridcolumns.h"
#include "vouchers/Voucherviews.h"

TBalanceQuery* _BalanceQuery = nullptr;

// C linkage keeps the exported name unmangled, so it can be looked up as plain text.
extern "C" TForm* BalanceQueryForm(TComponent* Owner) { return LaunchScreen<TBalanceQuery>(Owner); }

using namespace books;

namespace {

// The sections are for positive, negative and zero values: 12.5 shows as 借 12.50 and -12.5 as 贷
// 12.50, since a section of its own drops the minus sign. Zero belongs to neither side.
const char* const SideFormat = "'借' #0.00;'贷' #0.00;.";

}  // namespace

TBalanceQuery::TBalanceQuery(TComponent* Owner) : TUserForm(Owner) {
  SetName("BalanceQuery");
  SetCaption("明细余额");
  SetFormStyle(fsMDIChild);
  SetBounds(0, 0, 800, 480);
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };

  ADOQuery1 = Create<TADOQuery>(this);
  ADOQuery1->SetName("ADOQuery1");
  ADOQuery2 = Create<TADOQuery>(this);
  ADOQuery2->SetName("ADOQuery2");
  ADOQuery3 = Create<TADOQuery>(this);
  ADOQuery3->SetName("ADOQuery3");
  DataSource1 = AddSource(this, "DataSource1", ADOQuery1);
  DataSource2 = AddSource(this, "DataSource2", ADOQuery2);
  DataSource3 = AddSource(this, "DataSource3", ADOQuery3);

  PageControl = AddPageControl(this, [this](TObject* s) { PageControlChange(s); });
  MonthSheet = AddSheet(this, PageControl, "MonthSheet", "本月发生额余额");
  BalanceSheet = AddSheet(this, PageControl, "BalanceSheet", "累计发生额余额");
  DetailSheet = AddSheet(this, PageControl, "DetailSheet", "明细发生额");

  // The period text is more than a heading: AddBalanceGrid compares it with 本月 to choose the
  // quantity footers' format, so both places must use the same wording.
  MonthGrid = AddBalanceGrid(MonthSheet, "MonthGrid", DataSource1, "本月", "月初");
  BalanceGrid = AddBalanceGrid(BalanceSheet, "BalanceGrid", DataSource2, "累计", "年初");
  DetailGrid = AddGrid(this, DetailSheet, "DetailGrid", DataSource3,
                       [this](TObject* s, const TRect& r, int c, TColumnEh* col, TGridDrawState st) {
                         DBGridEhDrawColumnCell(s, r, c, col, st);
                       });
  AddVoucherLineColumns(DetailGrid);

  BtnVoucher = AddVoucherButton(this);
  BtnVoucher->OnClick = [this](TObject* s) { BtnVoucherClick(s); };
  PageControl->SetActivePage(MonthSheet);
}

TDBGridEh* TBalanceQuery::AddBalanceGrid(TTabSheet* Sheet, const char* Name, TDataSource* Source, const char* Period,
                                         const char* Opening) {
  TDBGridEh* grid =
      AddGrid(this, Sheet, Name, Source, [this](TObject* s, const TRect& r, int c, TColumnEh* col, TGridDrawState st) {
        DBGridEhDrawColumnCell(s, r, c, col, st);
      });
  // The three code columns stay in view while the amounts scroll sideways.
  grid->SetFrozenCols(3);
  grid->SetFooterRowCount(1);
  // The footer totals are worked out by the grid's sum list, which has to be active for them to
  // appear.
  grid->SumList()->SetActive(true);
  AddTextFooter(AddColumn(grid, "Sub_Id", "科目|明细科目", {.Width = 120}), "合  计");
  AddColumn(grid, "Sec_Id", "科目|分类", {.Width = 80});
  AddColumn(grid, "Curr_Id", "科目|币种", {.Width = 50});
  // Held as AnsiString so that the comparison below tests the text, not the pointers, and the
  // titles can be joined with +.
  AnsiString period(Period), opening(Opening);
  auto sum = [&](const char* field, const AnsiString& title, const char* format, const char* footerFormat) {
    TColumnEh* column = AddColumn(grid, field, title.c_str(), {.Width = 90});
    column->SetDisplayFormat(format);
    AddSumFooter(column);
    column->Footer()->SetDisplayFormat(footerFormat);
    SetZeroBlank(column);
  };
  // Quantity cells show as they are; only the year tab's opening and turnover footers round them.
  bool month = period == "本月";
  const char* quantityFooter = month ? "" : "#0.00";
  sum("BQuantity", "原币☉数量|" + opening + "数", "", quantityFooter);
  sum("DBQuantity", "原币☉数量|" + period + "发生数|借方", "", quantityFooter);
  sum("CRQuantity", "原币☉数量|" + period + "发生数|贷方", "", quantityFooter);
  sum("Quantity", "原币☉数量|期末数", "", "");
  sum("BAmount", "本位币|" + opening + "余额", SideFormat, SideFormat);
  sum("DBAmount", "本位币|" + period + "发生额|借方", "#0.00", "#0.00");
  sum("CRAmount", "本位币|" + period + "发生额|贷方", "#0.00", "#0.00");
  sum("Amount", "本位币|期末余额", SideFormat, SideFormat);
  return grid;
}

void TBalanceQuery::FormCreate(TObject*) {
  CurrentGrid = nullptr;
  VoucherView = nullptr;
  DetailKey = AnsiString();
  DetailDataOpen = Create<TDetailDataOpen>(this);
  // This screen reads LastMonth alone, because its periods begin either at that month or at
  // January; a starting month would have no effect.
  DetailDataOpen->MonthBegin->SetVisible(false);
  DetailDataOpen->LabelTo->SetVisible(false);
  DetailDataOpen->FillVoucherPickList(DetailGrid->FindFieldColumn("Vou_Id"));
  OnToolButton(this, tbOpen, true);
  OnAddUserButton(BtnVoucher);
}

void TBalanceQuery::FormDestroy(TObject*) {
  // Deleting a null VoucherView does nothing, which covers a form closed before a voucher was
  // shown.
  delete VoucherView;
  VoucherView = nullptr;
  delete DetailDataOpen;
  DetailDataOpen = nullptr;
}

void TBalanceQuery::OpenClick() {
  if (!OpenDetailChoice(this, DetailDataOpen, PageControl, MonthSheet, DetailGrid)) return;
  DetailDataOpen->FillColumnLists(MonthGrid);
  DetailDataOpen->FillColumnLists(BalanceGrid);
  // The flag only shows or hides columns; AddBalanceQuery selects the quantities either way.
  bool quantities = DetailDataOpen->IsQuantityOrCurrency();
  for (TDBGridEh* grid : {MonthGrid, BalanceGrid})
    for (const char* field : {"BQuantity", "DBQuantity", "CRQuantity", "Quantity"})
      grid->FindFieldColumn(field)->SetVisible(quantities);
  RefreshClick();
}

// One row per balance row of the account: the opening balance of month `Opening`, the debit
// turnover expressions of the period, the credit turnover derived from them and the balance at the
// end of `Month`.
void TBalanceQuery::AddBalanceQuery(TADOQuery* Query, int Opening, const AnsiString& DebitQty,
                                    const AnsiString& DebitAmt, int Month) {
  AnsiString m = IntToStr(Month);
  // The number picks the column: month 3 opens from Qty_2 and Amt_2, while 0 stands for the
  // balance brought into the year. For January both tabs therefore open from Qty_0.
  AnsiString qtyOpen = "Qty_" + IntToStr(Opening), amtOpen = "Amt_" + IntToStr(Opening);
  TStrings* sql = Query->SQL();
  sql->Add("SELECT Sub_Id, Sec_Id, Curr_Id");
  sql->Add(", " + qtyOpen + " AS BQuantity, " + amtOpen + " AS BAmount");
  sql->Add(", " + DebitQty + " AS DBQuantity");
  sql->Add(", " + DebitAmt + " AS DBAmount");
  // Closing is opening plus debit minus credit, so credit is opening plus debit minus closing: 100
  // + 50 - 120 gives 30. The debit expression goes in without brackets, which works because it is
  // a plain chain of additions.
  sql->Add(", " + qtyOpen + "+" + DebitQty + "-Qty_" + m + " AS CRQuantity");
  sql->Add(", " + amtOpen + "+" + DebitAmt + "-Amt_" + m + " AS CRAmount");
  sql->Add(", Qty_" + m + " AS Quantity");
  sql->Add(", Amt_" + m + " AS Amount");
  sql->Add("FROM QM_A_BALANCE");
  sql->Add("WHERE Inc = " + IntToStr(OnGetInc()));
  sql->Add("AND IsYear = " + IntToStr(DetailDataOpen->Year()));
  sql->Add("AND Item = :Item");
  Query->Parameters()->ParamByName("Item")->Value = DetailDataOpen->ChosenItemCode();
  // The dialog's conditions extend the WHERE clause, so they have to be added before the ORDER BY
  // line.
  DetailDataOpen->AddFilters(Query);
  sql->Add("ORDER BY Sub_Id, Sec_Id, Curr_Id");
}

void TBalanceQuery::RefreshClick() {
  // 1. The three statements closed and emptied; no lines are shown.
  for (TADOQuery* query : {ADOQuery1, ADOQuery2, ADOQuery3}) query->Close();
  // AddBalanceQuery only appends lines, so a statement left from the last refresh would run into
  // the new one.
  ADOQuery1->SQL()->Clear();
  ADOQuery2->SQL()->Clear();
  // Without this, choosing the same row again would match the old key and LoadDetails would not
  // read its lines.
  DetailKey = AnsiString();
  // 2. and 3. The month's balances and the balances from the year's start.
  int m = DetailDataOpen->LastMonth();
  AddBalanceQuery(ADOQuery1, m - 1, "DBQty_" + IntToStr(m), "DBAmt_" + IntToStr(m), m);
  // For month 3 this becomes DBQty_1+DBQty_2+DBQty_3; for January the loop does not run and the
  // first term stands alone.
  AnsiString qtySum = "DBQty_1", amtSum = "DBAmt_1";
  for (int k = 2; k <= m; ++k) {
    qtySum += "+DBQty_" + IntToStr(k);
    amtSum += "+DBAmt_" + IntToStr(k);
  }
  AddBalanceQuery(ADOQuery2, 0, qtySum, amtSum, m);
  // 4. to 6. Both read, then the page shown.
  OnOpenDataSet(ADOQuery1);
  OnOpenDataSet(ADOQuery2);
  OnToolButton(this, tbRefresh, true);
  // No tab change raises the event here, so the handler is called directly to set CurrentGrid and
  // the buttons for the data just read.
  PageControlChange(PageControl);
}

void TBalanceQuery::PageControlChange(TObject*) {
  TTabSheet* page = PageControl->ActivePage();
  if (page == MonthSheet) {
    CurrentGrid = MonthGrid;
    OnToolButton(BtnVoucher, tbUserButton, false);
  } else if (page == BalanceSheet) {
    CurrentGrid = BalanceGrid;
    OnToolButton(BtnVoucher, tbUserButton, false);
  } else if (page == DetailSheet) {
    // CurrentGrid still names the tab being left and must be passed on before the next line
    // overwrites it; LoadDetails turns DetailGrid away.
    LoadDetails(CurrentGrid);
    CurrentGrid = DetailGrid;
    OnToolButton(BtnVoucher, tbUserButton, ADOQuery3->Active() && !ADOQuery3->IsEmpty());
  }
  TDataSet* shown = CurrentGrid ? CurrentGrid->DataSet() : nullptr;
  bool printable = shown && shown->Active() && !shown->IsEmpty();
  OnToolButton(this, tbPrinter, printable);
  OnToolButton(this, tbPreview, printable);
}

// The early returns differ: without a usable balance grid the lines and key stay as they are, an
// empty balance set closes the lines and clears the key, and an unchanged key keeps the open
// result.
void TBalanceQuery::LoadDetails(TDBGridEh* Source) {
  // 1. Only from a balance grid with rows open.
  if (!Source || Source == DetailGrid || !Source->DataSet() || !Source->DataSet()->Active()) return;
  TDataSet* row = Source->DataSet();
  // With no balance row chosen there are no lines to show.
  if (row->IsEmpty()) {
    ADOQuery3->Close();
    DetailKey = AnsiString();
    return;
  }
  // 2. and 3. The lines' key: the account, the row's codes and the period.
  int m = DetailDataOpen->LastMonth();
  AnsiString account = DetailDataOpen->ChosenItemCode();
  AnsiString year = IntToStr(DetailDataOpen->Year());
  AnsiString key = account;
  for (const char* field : {"Sub_Id", "Sec_Id", "Curr_Id"}) key += "." + row->FieldByName(field)->AsString();
  // Account 1001 with Sub_Id 01, no Sec_Id, Curr_Id USD, year 2024 and month 3 gives
  // 1001.01..USD.2024.3 from the month tab and 1001.01..USD.2024.1.3 from the year tab, so the
  // same row is read anew for the other period.
  key += "." + year + "." + (Source == MonthGrid ? IntToStr(m) : "1." + IntToStr(m));
  if (key == DetailKey) return;
  // 4. The posted voucher lines of the row, in that period.
  DetailKey = key;
  ADOQuery3->Close();
  TStrings* sql = ADOQuery3->SQL();
  sql->Clear();
  AddVoucherLineSelect(sql);
  sql->Add("WHERE Inc = " + IntToStr(OnGetInc()));
  sql->Add("AND IsYear = " + year);
  sql->Add(Source == MonthGrid ? "AND IsMonth = " + IntToStr(m) : "AND IsMonth BETWEEN 1 AND " + IntToStr(m));
  sql->Add("AND Item = :Item");
  ADOQuery3->Parameters()->ParamByName("Item")->Value = account;
  for (const char* field : {"Sub_Id", "Sec_Id", "Curr_Id"}) {
    AnsiString code = row->FieldByName(field)->AsString().Trim();
    if (code.IsEmpty()) continue;
    // The parameter takes the column's own name, so one loop can write the condition and set its
    // value.
    sql->Add("AND " + AnsiString(field) + " = :" + field);
    ADOQuery3->Parameters()->ParamByName(field)->Value = code;
  }
  sql->Add("AND Keeped <> 0");
  sql->Add("ORDER BY IsMonth, Vou_Id, Vou_No, Rec_No");
  OnOpenDataSet(ADOQuery3);
}

void TBalanceQuery::DBGridEhDrawColumnCell(TObject* Sender, const TRect& Rect, int DataCol, TColumnEh* Column,
                                           TGridDrawState State) {
  // The three grids share this handler, so the grid being painted comes from Sender; it may be
  // attached to TDBGridEh controls only.
  DrawZeroBlank(static_cast<TDBGridEh*>(Sender), Rect, DataCol, Column, State);
}

void TBalanceQuery::PrintGrid(bool Preview) {
  TTabSheet* page = PageControl->ActivePage();
  TDBGridEh* grid = page == DetailSheet ? DetailGrid : page == MonthSheet ? MonthGrid : BalanceGrid;
  OnPrintGrid(grid, page == DetailSheet || page == MonthSheet ? page->Caption() : BalanceSheet->Caption(),
              DetailDataOpen->GetDescription(), Preview);
}

void TBalanceQuery::BtnVoucherClick(TObject*) { ShowVoucherOf(this, VoucherView, ADOQuery3); }
