// The screens over the monthly balances against a recomputation from what was posted: the detail
// amounts, the detail balances, the detail totals (with the cross table) and the trial balance.
#include <gtest/gtest.h>

#include "books/Balancequerys.h"
#include "books/Detailquerys.h"
#include "books/Detailtotalopens.h"
#include "books/Detailtotals.h"
#include "books/Trialtables.h"
#include "dbctrls/GridColumnsEh.h"
#include "module/books/BalanceBooksFixture.h"
#include "rtl/Format.h"
#include "shared/Gridcolumns.h"
#include "vouchers/Voucherviews.h"
#include "vouchers/Zelopendialogs.h"

namespace bookstest {
namespace {

Currency Money(TDataSet* set, const char* field) { return Currency(set->FieldByName(field)->AsFloat()); }

int ColumnOf(TDBGridEh* grid, const AnsiString& field, int nth = 0) {
  for (int i = 0; i < grid->Columns()->Count(); ++i)
    if (grid->Columns()->Items(i)->FieldName() == field && nth-- == 0) return i;
  return -1;
}

AnsiString FooterOf(TDBGridEh* grid, const char* field) { return grid->FooterText(ColumnOf(grid, field)); }

AnsiString Text2(Currency value) { return FormatCurr("0.00", value); }

class BalanceScreens : public BalanceBooks {
 protected:
  void SetUp() override {
    BalanceBooks::SetUp();
    if (IsSkipped()) return;
    BuildBooks();
  }
  void NoStatementFailed() {
    for (const auto& call : host->Statements) EXPECT_TRUE(call.Ok) << call.Statement << "\n" << call.Error;
  }
};

// The month table of an account narrowed to a sub-item class, and the lines of the month range.
TEST_P(BalanceScreens, DetailAmountsAgreeWithThePostedLines) {
  auto* screen = host->CreateScreen<TDetailQuery>();
  AnswerDialog("1122", 2, 3, "C0");
  screen->OpenClick();
  NoStatementFailed();
  auto match = [](const PostedLine& l) { return l.Item == "1122" && l.Sub.SubString(1, 2) == "C0"; };
  EXPECT_EQ(screen->Caption(), "ZEL     2008 年 2 至 3 月份  会计科目: 1122 应收账款   明细科目: [C0 老客户]");
  TADODataSet* months = screen->BalanceDataSet;
  ASSERT_EQ(months->RecordCount(), 13);
  Currency debits, credits;
  for (months->First(); !months->Eof(); months->Next()) {
    int m = months->FieldByName("IsMonth")->AsInteger();
    SCOPED_TRACE(m);
    Currency balance = BalanceAt(match, m);
    Currency zero;
    EXPECT_EQ(months->FieldByName("DCAmt")->AsInteger(), balance > zero ? 1 : balance < zero ? 2 : 3);
    EXPECT_EQ(Money(months, "Amount"), balance < zero ? -balance : balance);
    if (m == 0) {
      EXPECT_TRUE(months->FieldByName("DBAmount")->IsNull());
      continue;
    }
    EXPECT_EQ(Money(months, "DBAmount"), Turnover(match, m, m, false));
    EXPECT_EQ(Money(months, "CRAmount"), Turnover(match, m, m, true));
    debits += Turnover(match, m, m, false);
    credits += Turnover(match, m, m, true);
  }
  EXPECT_EQ(FooterOf(screen->BalanceGrid, "DBAmount"), Text2(debits));
  EXPECT_EQ(FooterOf(screen->BalanceGrid, "CRAmount"), Text2(credits));
  // Lines of months 2 and 3 only: C01's credit in month 2; C11 is outside the class.
  ASSERT_EQ(screen->DataQuery->RecordCount(), LinesIn(match, 2, 3));
  EXPECT_EQ(Money(screen->DataQuery, "CRAmount"), Currency(700));
  EXPECT_EQ(Money(screen->DataQuery, "DBAmount"), Currency(0));
  EXPECT_EQ(host->ToolState(screen, tbPrinter), true);
  EXPECT_EQ(host->ToolState(screen->BtnVoucher, tbUserButton), true);
}

// A stock account shows its quantities: debit and credit turnover of each month (the credit side
// from the balances before and after), the balance with its direction, and the lines' sides.
TEST_P(BalanceScreens, DetailAmountsOfAStockAccountShowItsQuantities) {
  auto* screen = host->CreateScreen<TDetailQuery>();
  AnswerDialog("1405", 1, 3);
  screen->OpenClick();
  NoStatementFailed();
  auto match = OfItem("1405");
  for (const char* field : {"DBQuantity", "CRQuantity", "DCQty", "Quantity"})
    EXPECT_TRUE(screen->BalanceGrid->Columns()->Items(ColumnOf(screen->BalanceGrid, field))->Visible()) << field;
  EXPECT_TRUE(screen->DetailGrid->Columns()->Items(ColumnOf(screen->DetailGrid, "CRQuantity"))->Visible());
  TADODataSet* months = screen->BalanceDataSet;
  for (months->First(); !months->Eof(); months->Next()) {
    int m = months->FieldByName("IsMonth")->AsInteger();
    SCOPED_TRACE(m);
    EXPECT_EQ(Money(months, "Quantity"), BalanceAt(match, m, true));
    EXPECT_EQ(months->FieldByName("DCQty")->AsInteger(), BalanceAt(match, m, true) > Currency() ? 1 : 3);
    if (m == 0) continue;
    EXPECT_EQ(Money(months, "DBQuantity"), Turnover(match, m, m, false, true));
    EXPECT_EQ(Money(months, "CRQuantity"), Turnover(match, m, m, true, true));
  }
  months->Locate("IsMonth", Variant(3));
  EXPECT_EQ(Money(months, "CRQuantity"), Currency(3));
  // March's issue of three units: a credit line.
  screen->DataQuery->Last();
  EXPECT_EQ(Money(screen->DataQuery, "CRQuantity"), Currency(3));
  EXPECT_EQ(Money(screen->DataQuery, "DBQuantity"), Currency(0));
  EXPECT_EQ(Money(screen->DataQuery, "CRAmount"), Currency(900));

  // An account without quantities hides the columns on both tabs.
  AnswerDialog("1001", 1, 3);
  screen->OpenClick();
  for (const char* field : {"DBQuantity", "CRQuantity", "DCQty", "Quantity"})
    EXPECT_FALSE(screen->BalanceGrid->Columns()->Items(ColumnOf(screen->BalanceGrid, field))->Visible()) << field;
  EXPECT_FALSE(screen->DetailGrid->Columns()->Items(ColumnOf(screen->DetailGrid, "DBQuantity"))->Visible());
}

// Another account whose read fails starts from empty rows, never the figures read before.
TEST_P(BalanceScreens, DetailAmountsOfAFailedReadAreEmpty) {
  auto* screen = host->CreateScreen<TDetailQuery>();
  AnswerDialog("1001", 1, 12);
  screen->OpenClick();
  screen->BalanceDataSet->Last();
  EXPECT_EQ(Money(screen->BalanceDataSet, "Amount"), BalanceAt(OfItem("1001"), 12));
  host->Script.FailStatement = [](const AnsiString& s) { return s.Pos("rCount") > 0; };
  AnswerDialog("1122", 1, 12);
  screen->OpenClick();
  for (screen->BalanceDataSet->First(); !screen->BalanceDataSet->Eof(); screen->BalanceDataSet->Next())
    EXPECT_TRUE(screen->BalanceDataSet->FieldByName("Amount")->IsNull());
}

// A first month after the last lists no lines; the month table stays whole.
TEST_P(BalanceScreens, DetailAmountsOfAReversedRange) {
  auto* screen = host->CreateScreen<TDetailQuery>();
  AnswerDialog("1001", 3, 1);
  screen->OpenClick();
  NoStatementFailed();
  EXPECT_TRUE(screen->DataQuery->IsEmpty());
  EXPECT_EQ(host->ToolState(screen, tbPrinter), false);
  EXPECT_EQ(host->ToolState(screen->BtnVoucher, tbUserButton), false);
  screen->BalanceDataSet->Last();
  EXPECT_EQ(Money(screen->BalanceDataSet, "Amount"), BalanceAt(OfItem("1001"), 12));
}

// Every balance row of an account for month 2 and for the year to month 2; the lines behind a row.
TEST_P(BalanceScreens, DetailBalancesAgreeWithThePostedLines) {
  auto* screen = host->CreateScreen<TBalanceQuery>();
  AnswerDialog("1122", 1, 2);
  screen->OpenClick();
  NoStatementFailed();
  for (auto [query, first] : {std::pair{screen->ADOQuery1, 2}, std::pair{screen->ADOQuery2, 1}}) {
    SCOPED_TRACE(first);
    ASSERT_EQ(query->RecordCount(), 3);
    Currency closing;
    for (query->First(); !query->Eof(); query->Next()) {
      AnsiString sub = query->FieldByName("Sub_Id")->AsString();
      auto match = [sub](const PostedLine& l) { return l.Item == "1122" && l.Sub == sub; };
      EXPECT_EQ(query->FieldByName("BAmount")->AsCurrency(), BalanceAt(match, first - 1)) << sub.c_str();
      EXPECT_EQ(query->FieldByName("DBAmount")->AsCurrency(), Turnover(match, first, 2, false)) << sub.c_str();
      EXPECT_EQ(query->FieldByName("CRAmount")->AsCurrency(), Turnover(match, first, 2, true)) << sub.c_str();
      EXPECT_EQ(query->FieldByName("Amount")->AsCurrency(), BalanceAt(match, 2)) << sub.c_str();
      closing += BalanceAt(match, 2);
    }
    TDBGridEh* grid = query == screen->ADOQuery1 ? screen->MonthGrid : screen->BalanceGrid;
    EXPECT_EQ(FooterOf(grid, "Amount"), "借 " + Text2(closing));
  }
  // C01 of the month tab: month 2's line only; of the year tab: months 1 and 2.
  screen->ADOQuery1->First();
  screen->PageControl->SetActivePage(screen->DetailSheet);
  screen->PageControlChange(screen->PageControl);
  ASSERT_EQ(screen->ADOQuery3->RecordCount(), 1);
  EXPECT_EQ(screen->ADOQuery3->FieldByName("CRAmount")->AsCurrency(), Currency(700));
  EXPECT_EQ(host->ToolState(screen->BtnVoucher, tbUserButton), true);
  screen->PageControl->SetActivePage(screen->BalanceSheet);
  screen->PageControlChange(screen->PageControl);
  screen->ADOQuery2->First();
  screen->PageControl->SetActivePage(screen->DetailSheet);
  screen->PageControlChange(screen->PageControl);
  EXPECT_EQ(screen->ADOQuery3->RecordCount(), 2);
}

// Quantities of a stock account: the cells show them as they are, the year tab's opening and
// turnover footers in "#0.00"; the month tab's footers as they are.
TEST_P(BalanceScreens, DetailBalancesShowQuantitiesUnrounded) {
  Voucher(3, "1405", "1.00", "0.125", "G2");
  auto* screen = host->CreateScreen<TBalanceQuery>();
  AnswerDialog("1405", 1, 3, "G2");
  screen->OpenClick();
  NoStatementFailed();
  for (TDBGridEh* grid : {screen->MonthGrid, screen->BalanceGrid}) {
    SCOPED_TRACE(grid->Name().c_str());
    bool year = grid == screen->BalanceGrid;
    EXPECT_TRUE(grid->Columns()->Items(ColumnOf(grid, "DBQuantity"))->Visible());
    EXPECT_EQ(grid->CellText(ColumnOf(grid, "DBQuantity"), 0), year ? "1.125" : "0.125");
    EXPECT_EQ(grid->CellText(ColumnOf(grid, "Quantity"), 0), "1.125");
    EXPECT_EQ(FooterOf(grid, "DBQuantity"), year ? "1.13" : "0.125");
    EXPECT_EQ(FooterOf(grid, "Quantity"), "1.125");
  }
}

// The lines of a row are read once while the row stays chosen; the voucher of a line opens in one
// viewer, whose host hook runs once.
TEST_P(BalanceScreens, DetailBalancesKeepTheLinesOfARowAndOpenItsVoucher) {
  int shown = 0;
  auto hook = host->MainForm()->OnCreate;
  host->MainForm()->OnCreate = [&shown, hook](TObject* sender) {
    hook(sender);
    if (auto* view = dynamic_cast<TVoucherView*>(sender)) view->OnShow = [&shown](TObject*) { ++shown; };
  };
  auto* screen = host->CreateScreen<TBalanceQuery>();
  AnswerDialog("1122", 1, 2);
  screen->OpenClick();
  auto visit = [&](TTabSheet* sheet) {
    screen->PageControl->SetActivePage(sheet);
    screen->PageControlChange(screen->PageControl);
  };
  visit(screen->BalanceSheet);
  screen->ADOQuery2->First();
  visit(screen->DetailSheet);
  ASSERT_EQ(screen->ADOQuery3->RecordCount(), 2);
  size_t statements = host->Statements.size();
  visit(screen->BalanceSheet);
  visit(screen->DetailSheet);
  EXPECT_EQ(host->Statements.size(), statements);
  EXPECT_EQ(screen->ADOQuery3->RecordCount(), 2);

  // C01's line of month 2 is voucher 3 of February.
  screen->ADOQuery3->Last();
  for (int i = 0; i < 2; ++i) host->Script.ModalAnswers.push_back([](TCustomForm*) { return mrOk; });
  screen->BtnVoucherClick(screen->BtnVoucher);
  ASSERT_NE(screen->VoucherView, nullptr);
  EXPECT_EQ(screen->VoucherView->Year, 2008);
  EXPECT_EQ(screen->VoucherView->Month, 2);
  EXPECT_EQ(screen->VoucherView->Vou_No, 3);
  screen->BtnVoucherClick(screen->BtnVoucher);
  EXPECT_EQ(shown, 1);

  // Another row reads its own lines.
  visit(screen->BalanceSheet);
  screen->ADOQuery2->Next();
  visit(screen->DetailSheet);
  EXPECT_GT(host->Statements.size(), statements);
  host->MainForm()->OnCreate = hook;
}

// A filter that leaves no balance row: empty tabs, and the detail tab cleared with nothing to print.
TEST_P(BalanceScreens, DetailBalancesWithoutRows) {
  auto* screen = host->CreateScreen<TBalanceQuery>();
  AnswerDialog("1122", 1, 2);
  screen->OpenClick();
  screen->PageControl->SetActivePage(screen->DetailSheet);
  screen->PageControlChange(screen->PageControl);
  ASSERT_TRUE(screen->ADOQuery3->Active());
  // A refresh whose balance rows cannot be read: no tab has rows, the detail tab nothing to print.
  host->Script.FailStatement = [](const AnsiString& s) { return s.Pos("AS BQuantity") > 0; };
  screen->RefreshClick();
  EXPECT_FALSE(screen->ADOQuery1->Active());
  EXPECT_FALSE(screen->ADOQuery2->Active());
  EXPECT_FALSE(host->Statements.back().Ok);
  EXPECT_FALSE(screen->ADOQuery3->Active());
  EXPECT_EQ(host->ToolState(screen, tbPrinter), false);
  EXPECT_EQ(host->ToolState(screen->BtnVoucher, tbUserButton), false);
  host->Script.FailStatement = nullptr;
  AnswerDialog("1122", 1, 2, "C11");
  screen->OpenClick();
  // C11 has no turnover in month 2 but has a balance row: one row; a year without rows is empty.
  EXPECT_EQ(screen->ADOQuery1->RecordCount(), 1);
  host->Sql("DELETE FROM QM_A_BALANCE WHERE Item = '1122' AND Sub_Id = 'C11'");
  screen->RefreshClick();
  EXPECT_TRUE(screen->ADOQuery1->IsEmpty());
  screen->PageControl->SetActivePage(screen->DetailSheet);
  screen->PageControlChange(screen->PageControl);
  EXPECT_FALSE(screen->ADOQuery3->Active());
  EXPECT_EQ(host->ToolState(screen, tbPrinter), false);
  EXPECT_EQ(host->ToolState(screen->BtnVoucher, tbUserButton), false);
}

// The cross table of expenses by department and project, written out by hand: the class "P"
// gets no column, P1 in D1 adds its two currencies, and the row total adds every cell.
TEST_P(BalanceScreens, CrossTableOfSectionsByProjects) {
  auto* screen = host->CreateScreen<TDetailTotal>();
  AnswerDialog("6602", 1, 3);
  screen->OpenClick();
  NoStatementFailed();
  EXPECT_EQ(screen->ColumnMap, (std::map<AnsiString, AnsiString>{{"P1", "Col_3"}, {"P2", "Col_4"}}));
  TADODataSet* rows = screen->ADODataSet;
  ASSERT_EQ(rows->RecordCount(), 2);
  const char* expected[2][4] = {{"D1", "130", "140", "-10"}, {"D2", "85.6", "25.5", "60.1"}};
  for (auto& row : expected) {
    SCOPED_TRACE(row[0]);
    EXPECT_EQ(rows->FieldByName("Sec_Id")->AsString(), row[0]);
    EXPECT_EQ(Money(rows, "Col_0"), Currency::Parse(row[1]));
    EXPECT_EQ(Money(rows, "Col_3"), Currency::Parse(row[2]));
    EXPECT_EQ(Money(rows, "Col_4"), Currency::Parse(row[3]));
    rows->Next();
  }
  TDBGridEh* grid = screen->SumGrid;
  EXPECT_EQ(FooterOf(grid, "Col_0"), "215.60");
  EXPECT_EQ(FooterOf(grid, "Col_3"), "165.50");
  EXPECT_EQ(grid->Columns()->Items(ColumnOf(grid, "Col_3"))->Title()->Caption(), "发生额 (借)|P1|项目一");
  EXPECT_EQ(grid->FooterText(ColumnOf(grid, "Sec_Id", 1)), "合计");
}

// Codes that differ only in case, or hold "=", get cells of their own, in both directions of the
// cross table (sub-items as columns, then as rows).
TEST_P(BalanceScreens, CrossTableFindsEachColumnByItsExactCode) {
  AddSubItem("6602", "p1", "小写");
  AddSubItem("6602", "Q=1", "等号");
  Voucher(1, "6602", "5.00", "0", "p1", "D1");
  Voucher(1, "6602", "3.00", "0", "Q=1", "D1");
  auto* screen = host->CreateScreen<TDetailTotal>();
  AnswerDialog("6602", 1, 3);
  screen->OpenClick();
  NoStatementFailed();
  EXPECT_EQ(screen->ColumnMap,
            (std::map<AnsiString, AnsiString>{{"P1", "Col_3"}, {"P2", "Col_4"}, {"Q=1", "Col_5"}, {"p1", "Col_6"}}));
  TADODataSet* rows = screen->ADODataSet;
  ASSERT_EQ(rows->RecordCount(), 2);
  EXPECT_EQ(rows->FieldByName("Sec_Id")->AsString(), "D1");
  EXPECT_EQ(Money(rows, "Col_0"), Currency(138));
  EXPECT_EQ(Money(rows, "Col_3"), Currency(140));
  EXPECT_EQ(Money(rows, "Col_5"), Currency(3));
  EXPECT_EQ(Money(rows, "Col_6"), Currency(5));

  // 分类 as the columns: one row per sub-item, sections across.
  AnswerDialog("6602", 1, 3, "", "", "",
               [](TZELDetailOpen* d) { static_cast<TDetailTotalOpen*>(d)->ColumnItem->SetItemIndex(1); });
  screen->OpenClick();
  NoStatementFailed();
  TDBGridEh* grid = screen->SumGrid;
  EXPECT_EQ(grid->Columns()->Items(ColumnOf(grid, "Sub_Id"))->Title()->Caption(), "明细科目|编码");
  EXPECT_EQ(grid->Columns()->Items(ColumnOf(grid, "Col_2"))->Title()->Caption(), "发生额 (借)|D1|行政部");
  std::vector<AnsiString> table;
  for (rows->First(); !rows->Eof(); rows->Next())
    table.push_back(rows->FieldByName("Sub_Id")->AsString() + " " + Money(rows, "Col_0").ToString() + " " +
                    Money(rows, "Col_2").ToString() + " " + Money(rows, "Col_3").ToString());
  EXPECT_EQ(table, (std::vector<AnsiString>{"P1 165.5 140 25.5", "P2 50.1 -10 60.1", "Q=1 3 3 0", "p1 5 5 0"}));
}

// A stock account's closing balances with quantity and unit price; units from the sub-items.
TEST_P(BalanceScreens, DetailTotalsOfAStockAccount) {
  auto* screen = host->CreateScreen<TDetailTotal>();
  AnswerDialog("1405", 1, 3, "", "", "", [](TZELDetailOpen* d) {
    auto* dialog = static_cast<TDetailTotalOpen*>(d);
    dialog->DataList->SetItemIndex(3);
    dialog->DataListChange(dialog->DataList);
  });
  screen->OpenClick();
  NoStatementFailed();
  TADODataSet* rows = screen->ADODataSet;
  ASSERT_EQ(rows->RecordCount(), 2);
  for (const char* sub : {"G1", "G2"}) {
    AnsiString code(sub);
    auto match = [code](const PostedLine& l) { return l.Item == "1405" && l.Sub == code; };
    EXPECT_EQ(rows->FieldByName("Sub_Id")->AsString(), code);
    EXPECT_EQ(Money(rows, "Col_1"), BalanceAt(match, 3, true));
    EXPECT_EQ(Money(rows, "Col_3"), BalanceAt(match, 3));
    EXPECT_EQ(Money(rows, "Col_2"), BalanceAt(match, 3) / BalanceAt(match, 3, true));
    rows->Next();
  }
  EXPECT_EQ(FooterOf(screen->SumGrid, "Col_3"), Text2(BalanceAt(OfItem("1405"), 3)));
  TColumnEh* unit = screen->SumGrid->Columns()->Items(ColumnOf(screen->SumGrid, "Sub_Id", 2));
  EXPECT_EQ(unit->KeyList()->Text(), "G1\r\nG2\r\n");
  EXPECT_EQ(unit->PickList()->Text(), "吨\r\n方\r\n");
}

// A foreign-currency account: a row per currency with the foreign amount, the rate and the home
// amount; an account with sub-items: the two-level code and name titles.
TEST_P(BalanceScreens, DetailTotalsOfAForeignCurrencyAccountAndOfSubItems) {
  auto* screen = host->CreateScreen<TDetailTotal>();
  AnswerDialog("1002", 1, 3, "", "", "",
               [](TZELDetailOpen* d) { static_cast<TDetailTotalOpen*>(d)->DataList->SetItemIndex(3); });
  screen->OpenClick();
  NoStatementFailed();
  TDBGridEh* grid = screen->SumGrid;
  AnsiString titles;
  for (int i = 0; i < grid->Columns()->Count(); ++i) titles += grid->Columns()->Items(i)->Title()->Caption() + ";";
  EXPECT_EQ(titles, "序号;币种;期未余额 (借)|原币金额;期未余额 (借)|兑换率;期未余额 (借)|本位币金额;");
  TADODataSet* rows = screen->ADODataSet;
  ASSERT_EQ(rows->RecordCount(), 2);
  rows->Locate("Curr_Id", Variant("USD"));
  EXPECT_EQ(Money(rows, "Col_1"), Currency(1050));
  EXPECT_EQ(Money(rows, "Col_3"), Currency::Parse("7171.5"));
  EXPECT_EQ(Money(rows, "Col_2"), Currency::Parse("6.83"));
  rows->Locate("Curr_Id", Variant("RMB"));
  EXPECT_EQ(Money(rows, "Col_2"), Currency(0));
  EXPECT_EQ(grid->FooterText(ColumnOf(grid, "Curr_Id")), "合计");

  AnswerDialog("1122", 1, 3);
  screen->OpenClick();
  titles = AnsiString();
  for (int i = 0; i < grid->Columns()->Count(); ++i) titles += grid->Columns()->Items(i)->Title()->Caption() + ";";
  EXPECT_EQ(titles, "序号;明细科目|编码;明细科目|名称;期未余额|(借);");  // the dialog keeps its value kind
  EXPECT_EQ(grid->CellText(ColumnOf(grid, "Sub_Id", 1), 0), "甲公司");
}

// Zero amounts of the trial balance are drawn blank, others in the text colour.
TEST_P(BalanceScreens, TrialBalanceDrawsZeroAmountsBlank) {
  auto* screen = host->CreateScreen<TTrialTable>();
  TDBGridEh* grid = screen->TotalGrid;
  TDataSet* table = screen->TotalDataSet;
  ASSERT_TRUE(table->Locate("Item", Variant("1001")));
  int row = grid->CurrentRow();
  TGridCellPaint zero = grid->PaintCell(ColumnOf(grid, "CRBegin"), row);
  EXPECT_EQ(zero.FontColor, zero.BrushColor);
  TGridCellPaint amount = grid->PaintCell(ColumnOf(grid, "DBBegin"), row);
  EXPECT_NE(amount.FontColor, amount.BrushColor);
}

// The balances' money and quantity cells are blank exactly when they hold 0; the code cells are
// drawn as they are, an empty one too.
TEST_P(BalanceScreens, DetailBalancesDrawOnlyZeroAmountsBlank) {
  auto* screen = host->CreateScreen<TBalanceQuery>();
  AnswerDialog("1122", 1, 2);
  screen->OpenClick();
  NoStatementFailed();
  TDBGridEh* grid = screen->MonthGrid;
  TDataSet* rows = screen->ADOQuery1;
  ASSERT_FALSE(rows->IsEmpty());
  int row = grid->CurrentRow();
  bool zeroSeen = false, amountSeen = false;
  for (const char* field :
       {"BQuantity", "DBQuantity", "CRQuantity", "Quantity", "BAmount", "DBAmount", "CRAmount", "Amount"}) {
    bool zero = rows->FieldByName(field)->AsCurrency().IsZero();
    (zero ? zeroSeen : amountSeen) = true;
    TGridCellPaint cell = grid->PaintCell(ColumnOf(grid, field), row);
    EXPECT_EQ(cell.FontColor == cell.BrushColor, zero) << field;
  }
  EXPECT_TRUE(zeroSeen && amountSeen) << "the row shows both kinds of cells";
  for (const char* field : {"Sub_Id", "Sec_Id", "Curr_Id"}) {
    TGridCellPaint cell = grid->PaintCell(ColumnOf(grid, field), row);
    EXPECT_NE(cell.FontColor, cell.BrushColor) << field;
  }
}

// Each value kind over months 2 to 3, recomputed; a reversed range gives empty sums, counted as 0.
TEST_P(BalanceScreens, DetailTotalsOfEachValueKind) {
  auto match = OfItem("1001");
  struct Case {
    int kind, symbol, first, last;
    Currency expected;
  } cases[] = {
      {0, 0, 2, 3, BalanceAt(match, 3) - BalanceAt(match, 1)},
      {0, 1, 2, 3, BalanceAt(match, 1) - BalanceAt(match, 3)},
      {1, 0, 2, 3, Turnover(match, 2, 3, false)},
      {2, 0, 1, 3, Turnover(match, 1, 3, true)},
      {3, 1, 1, 2, -BalanceAt(match, 2)},
      {1, 0, 3, 1, Currency()},
      {2, 0, 3, 1, BalanceAt(match, 2) - BalanceAt(match, 1)},
  };
  auto* screen = host->CreateScreen<TDetailTotal>();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << "/" << c.symbol << " " << c.first << "-" << c.last);
    AnswerDialog("1001", c.first, c.last, "", "", "", [c](TZELDetailOpen* d) {
      auto* dialog = static_cast<TDetailTotalOpen*>(d);
      dialog->DataList->SetItemIndex(c.kind);
      dialog->DataSymbol->SetItemIndex(c.symbol);
      dialog->SkipZero->SetChecked(false);
    });
    screen->OpenClick();
    NoStatementFailed();
    ASSERT_EQ(screen->ADODataSet->RecordCount(), 1);
    EXPECT_EQ(Money(screen->ADODataSet, "Col_0"), c.expected);
  }
  // With zero records skipped, the empty range leaves no row and nothing to print.
  AnswerDialog("1001", 3, 1, "", "", "", [](TZELDetailOpen* d) {
    auto* dialog = static_cast<TDetailTotalOpen*>(d);
    dialog->DataList->SetItemIndex(1);
    dialog->SkipZero->SetChecked(true);
  });
  screen->OpenClick();
  EXPECT_TRUE(screen->ADODataSet->IsEmpty());
  EXPECT_EQ(host->ToolState(screen, tbPrinter), false);
}

// The trial balance of every month: each account's row recomputed, and debits equal credits.
TEST_P(BalanceScreens, TrialBalanceAgreesWithThePostedLines) {
  auto* screen = host->CreateScreen<TTrialTable>();
  for (int month = 1; month <= 3; ++month) {
    SCOPED_TRACE(month);
    host->Script.ModalAnswers.push_back([month](TCustomForm* form) {
      auto* dialog = static_cast<TZELOpenDialog*>(form);
      dialog->YearList->SetItemIndex(dialog->YearList->Items()->IndexOf("2008"));
      dialog->MonthList->SetItemIndex(month - 1);
      return mrOk;
    });
    screen->OpenClick();
    NoStatementFailed();
    EXPECT_EQ(screen->Caption(), "ZEL  -  2008 年 " + IntToStr(month) + " 月份");
    for (auto [table, first] : {std::pair{screen->MonthDataSet, month}, std::pair{screen->TotalDataSet, 1}}) {
      ASSERT_EQ(table->RecordCount(), 6);
      for (table->First(); !table->Eof(); table->Next()) {
        AnsiString item = table->FieldByName("Item")->AsString();
        SCOPED_TRACE(item.c_str());
        auto match = [item](const PostedLine& l) { return l.Item == item; };
        Currency opening = BalanceAt(match, first - 1), closing = BalanceAt(match, month), zero;
        EXPECT_EQ(Money(table, "DBBegin"), opening > zero ? opening : zero);
        EXPECT_EQ(Money(table, "CRBegin"), opening > zero ? zero : -opening);
        EXPECT_EQ(Money(table, "DBAmount"), Turnover(match, first, month, false));
        EXPECT_EQ(Money(table, "CRAmount"), Turnover(match, first, month, true));
        EXPECT_EQ(Money(table, "DBBalance"), closing > zero ? closing : zero);
        EXPECT_EQ(Money(table, "CRBalance"), closing > zero ? zero : -closing);
      }
    }
    for (TDBGridEh* grid : {screen->MonthGrid, screen->TotalGrid}) {
      EXPECT_EQ(FooterOf(grid, "DBBegin"), FooterOf(grid, "CRBegin"));
      EXPECT_EQ(FooterOf(grid, "DBAmount"), FooterOf(grid, "CRAmount"));
      EXPECT_EQ(FooterOf(grid, "DBBalance"), FooterOf(grid, "CRBalance"));
      EXPECT_EQ(FooterOf(grid, "Item"), "6");
    }
    EXPECT_EQ(FooterOf(screen->TotalGrid, "DBAmount"),
              Text2(Turnover([](const PostedLine&) { return true; }, 1, month, false)));
  }
  // A year without balances: empty tables, nothing to print.
  host->Script.ModalAnswers.push_back([](TCustomForm* form) {
    auto* dialog = static_cast<TZELOpenDialog*>(form);
    dialog->YearList->Items()->Add("2001");
    dialog->YearList->SetItemIndex(dialog->YearList->Items()->Count() - 1);
    return mrOk;
  });
  screen->OpenClick();
  EXPECT_TRUE(screen->MonthDataSet->IsEmpty());
  EXPECT_EQ(host->ToolState(screen, tbPrinter), false);
}

// What each tab prints: its grid, the tab's caption as the title and the choice as the subtitle.
TEST_P(BalanceScreens, EachTabPrintsItsGridWithTheChoice) {
  auto* amounts = host->CreateScreen<TDetailQuery>();
  AnswerDialog("1001", 1, 2);
  amounts->OpenClick();
  auto* balances = host->CreateScreen<TBalanceQuery>();
  AnswerDialog("1001", 1, 2);
  balances->OpenClick();
  auto* trial = host->CreateScreen<TTrialTable>();
  AnsiString amountsChoice = "2008 年 1 至 2 月份  会计科目: 1001 库存现金";
  AnsiString balancesChoice = "2008 年 2 月份  会计科目: 1001 库存现金";
  struct Case {
    TUserForm* screen;
    TPageControl* pages;
    TTabSheet* sheet;
    TWinControl* grid;
    AnsiString title, subtitle;
  } cases[] = {
      {amounts, amounts->PageControl, amounts->DetailSheet, amounts->DetailGrid, "明细发生额", amountsChoice},
      {amounts, amounts->PageControl, amounts->BalanceSheet, amounts->BalanceGrid, "发生额余额", amountsChoice},
      {balances, balances->PageControl, balances->MonthSheet, balances->MonthGrid, "本月发生额余额", balancesChoice},
      {balances, balances->PageControl, balances->BalanceSheet, balances->BalanceGrid, "累计发生额余额",
       balancesChoice},
      {balances, balances->PageControl, balances->DetailSheet, balances->DetailGrid, "明细发生额", balancesChoice},
      {trial, trial->PageControl, trial->TotalSheet, trial->TotalGrid, "ZEL\r\n2008 年 1 月份", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.c_str());
    c.pages->SetActivePage(c.sheet);
    if (c.pages->OnChange) c.pages->OnChange(c.pages);
    host->Prints.clear();
    c.screen->PreviewClick();
    ASSERT_EQ(host->Prints.size(), 1u);
    EXPECT_EQ(host->Prints[0].Control, c.grid);
    EXPECT_EQ(host->Prints[0].Title, c.title);
    EXPECT_EQ(host->Prints[0].Subtitle, c.subtitle);
    EXPECT_TRUE(host->Prints[0].Preview);
  }
}

// The voucher of the line under the cursor, in one viewer for every click.
TEST_P(BalanceScreens, VoucherOfALineInOneViewer) {
  auto* screen = host->CreateScreen<TDetailQuery>();
  AnswerDialog("1122", 1, 3);
  screen->OpenClick();
  std::vector<AnsiString> shown;
  for (int i = 0; i < 2; ++i)
    host->Script.ModalAnswers.push_back([&shown](TCustomForm* form) {
      shown.push_back(form->ClassName());
      return mrOk;
    });
  screen->DataQuery->Last();
  screen->BtnVoucherClick(screen->BtnVoucher);
  TVoucherView* first = screen->VoucherView;
  screen->DataQuery->First();
  screen->BtnVoucherClick(screen->BtnVoucher);
  EXPECT_EQ(screen->VoucherView, first);
  EXPECT_EQ(shown.size(), 2u);
}

// The four launchers: each call makes a screen of its own, shown, with only Open to offer (the
// trial balance shows its default period at once).
TEST_P(BalanceScreens, LaunchersShowScreensOfTheirOwn) {
  using Launcher = TForm* (*)(TComponent*);
  for (auto [launcher, caption] : {std::pair<Launcher, const char*>{DetailQueryForm, "明细发生额"},
                                   {BalanceQueryForm, "明细余额"},
                                   {DetailTotalForm, "明细汇总表"},
                                   {TrialTableForm, "试算平衡表"}}) {
    SCOPED_TRACE(caption);
    TForm* first = launcher(host->MainForm());
    TForm* second = launcher(host->MainForm());
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->Visible());
    EXPECT_EQ(first->FormStyle(), fsMDIChild);
    EXPECT_EQ(host->ToolState(first, tbOpen), true);
    bool trial = AnsiString(caption) == "试算平衡表";
    EXPECT_EQ(host->ToolState(first, tbRefresh), trial ? std::optional<bool>(true) : std::nullopt);
  }
}

ZEL_INSTANTIATE_BOTH_SERVERS(BalanceScreens);

// Amounts kept in the screens' float fields and their footer sums agree to the cent with the exact
// sum, also over 100,000 rows of amounts with cents (a sum in doubles drifts here).
TEST(BalanceScreenMoney, FloatFieldsAndFooterSumsAreExact) {
  TADODataSet table(nullptr);
  table.FieldDefs()->Add("Amount", ftFloat);
  table.CreateDataSet();
  Currency exact;
  double drifting = 0;
  for (int n = 0; n < 100000; ++n) {
    Currency amount = Currency::FromScaled(90000000000LL + (n * 7919LL) % 99999999 * 100 + 1300);
    table.Append();
    table.FieldByName("Amount")->SetAsFloat(amount.ToDouble());
    table.Post();
    exact += amount;
    drifting += amount.ToDouble();
  }
  TDataSource source(nullptr);
  source.SetDataSet(&table);
  TDBGridEh grid(nullptr);
  grid.SetDataSource(&source);
  grid.SetFooterRowCount(1);
  grid.SumList()->SetActive(true);
  books::AddSumFooter(AddColumn(&grid, "Amount", "金额", {.Width = 90}));
  EXPECT_EQ(grid.FooterText(0), FormatCurr("0.00", exact));
  EXPECT_NE(Currency(drifting), exact) << "the rows do not show the drift";
}

}  // namespace
}  // namespace bookstest
