// The trial balance and the detail totals as a person works in them at the window: opened from
// the menu, the period or account chosen in the dialog by key and mouse, the tabs clicked, the
// footers read from what the grid draws, and a screenshot of each with its footers.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTabBar>
#include <QToolBar>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "books/Balancequerys.h"
#include "books/Detailquerys.h"
#include "books/Detailtotalopens.h"
#include "books/Detailtotals.h"
#include "books/Trialtables.h"
#include "core/HostDatabase.h"
#include "dbctrls/GridColumnsEh.h"
#include "host/qt/DesktopSupport.h"
#include "qt/GridPrint.h"
#include "qt/MainWindow.h"
#include "qt/SheetPreview.h"
#include "vouchers/Zelopendialogs.h"

namespace {

using namespace desktoptest;

class BooksDesktopTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    StartAndLogOn();
    window = desktop->Window();
    window->resize(1200, 760);
    QApplication::processEvents();
    data = desktop->Database();
    data->Execute("INSERT INTO QM_A_CURRENCY (Inc, Id, Name, IsBasic) VALUES (1, 'RMB', '人民币', 1)");
    data->Execute("INSERT INTO QM_A_CURRENCY (Inc, Id, Name, IsBasic) VALUES (1, 'USD', '美元', 0)");
    data->Execute(
        "INSERT INTO QM_A_VOUCHER (Inc, Id, Name, ForShort, LockYear, LockMonth) VALUES (1, '01', '记帐凭证', '记', "
        "2008, 0)");
  }
  void Account(const char* id, const char* name, bool sub = false, bool sec = false) {
    data->Execute("INSERT INTO QM_A_ITEM (Inc, Id, Name, IsSub, IsSec, Ledger) VALUES (1, ?, ?, ?, ?, 0)",
                  {Variant(id), Variant(name), Variant(sub ? 1 : 0), Variant(sec ? 1 : 0)});
  }
  // A balance row of 2008: its opening and one debit (or, negative, credit) in month 1.
  void Balance(const char* item, const char* sub, const char* sec, const char* curr, const char* opening,
               const char* month1) {
    Currency open = Currency::Parse(opening), moved = Currency::Parse(month1);
    Currency debit = moved > Currency(0) ? moved : Currency();
    AnsiString sql = "INSERT INTO QM_A_BALANCE (Inc, IsYear, ItemList, Item, Sub_Id, Sec_Id, Curr_Id, Amt_0, DBAmt_1";
    for (int m = 1; m <= 12; ++m) sql += ", Amt_" + IntToStr(m);
    sql += ") VALUES (1, 2008, ?, ?, ?, ?, ?, ?, ?";
    for (int m = 1; m <= 12; ++m) sql += ", ?";
    std::vector<Variant> values;
    for (const AnsiString& text : {AnsiString(item) + "." + sub + "." + sec, AnsiString(item), AnsiString(sub),
                                   AnsiString(sec), AnsiString(curr)})
      values.emplace_back(text);
    values.emplace_back(open);
    values.emplace_back(debit);
    for (int m = 1; m <= 12; ++m) values.emplace_back(open + moved);
    data->Execute(sql + ")", values);
  }
  TUserForm* OpenFromMenu(const char* exportName) {
    QAction* entry = window->ScreenAction(exportName);
    EXPECT_NE(entry, nullptr);
    if (!entry) return nullptr;
    entry->trigger();
    QApplication::processEvents();
    return window->ActiveScreen();
  }
  static void ClickOk(TControl* button) {
    auto* ok = WidgetOf<QPushButton>(button);
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
  }
  static AnsiString Footer(TDBGridEh* grid, const char* field) {
    for (int c = 0; c < grid->Columns()->Count(); ++c)
      if (grid->Columns()->Items(c)->FieldName() == field) return grid->PaintFooterCell(c).Text;
    return "?";
  }
  void Shot(const char* name) {
    QImage shot = window->grab().toImage();
    ASSERT_TRUE(shot.save(QString::fromStdString(ShotFolder() + "/" + name)));
  }

  // Both pointers are borrowed from `desktop` and are set once the logon is done.
  MainWindow* window = nullptr;
  zelhost::HostDatabase* data = nullptr;
};

TEST_F(BooksDesktopTest, TrialBalanceOfAChosenMonthWithItsFooters) {
  Account("1001", "库存现金");
  Account("1122", "应收账款", true);
  Account("4001", "实收资本");
  Balance("1001", "", "", "RMB", "5000.00", "1200.50");
  Balance("1122", "C01", "", "RMB", "1000.00", "-300.25");
  Balance("1122", "C02", "", "RMB", "-200.00", "0");
  Balance("4001", "", "", "RMB", "-5800.00", "-900.25");

  // The posted line of January makes 2008 a year of the period dialog.
  data->Execute(
      "INSERT INTO QM_A_BOOKS (Inc, IsYear, IsMonth, IsDay, Vou_Id, Vou_No, Vou_Sign, Rec_No, Excerpta, "
      "Item, Sub_Id, Sec_Id, Curr_Id, Credit, Amount, Keeped) "
      "VALUES (1, 2008, 1, 5, '01', 1, '1.01.1', 1, '收款', '1001', '', '', 'RMB', 0, 1200.50, 1)");

  auto* screen = dynamic_cast<TTrialTable*>(OpenFromMenu("TrialTableForm"));
  ASSERT_NE(screen, nullptr);

  // February 2008, chosen by key in the period dialog.
  WhenModal([&](QWidget*) {
    auto* years = WidgetOf<QComboBox>(screen->OpenDialog->YearList);
    auto* months = WidgetOf<QComboBox>(screen->OpenDialog->MonthList);
    ASSERT_TRUE(years && months);
    years->setFocus();
    QTest::keyClick(years, Qt::Key_Home);
    EXPECT_EQ(screen->OpenDialog->YearList->Text(), "2008");
    months->setFocus();
    QTest::keyClick(months, Qt::Key_Home);
    QTest::keyClick(months, Qt::Key_Down);
    EXPECT_EQ(screen->OpenDialog->MonthList->Text(), "2");
    ClickOk(screen->OpenDialog->BtnOk);
  });
  PressCommand(window, tbOpen);
  EXPECT_EQ(screen->Month, 2);
  EXPECT_EQ(screen->Caption(), "试算平衡表  -  2008 年 2 月份");
  TDBGridEh* grid = screen->MonthGrid;
  EXPECT_EQ(Footer(grid, "Item"), "3");
  EXPECT_EQ(Footer(grid, "Name"), "合   计");
  // Balances add up per account (C02 nets within 1122); February has no turnover.
  EXPECT_EQ(Footer(grid, "DBBegin"), "6700.25");
  EXPECT_EQ(Footer(grid, "CRBegin"), "6700.25");
  EXPECT_EQ(Footer(grid, "DBAmount"), "0.00");
  EXPECT_EQ(Footer(grid, "DBBalance"), "6700.25");
  EXPECT_EQ(Footer(grid, "CRBalance"), "6700.25");
  QWidget* gridWidget = WidgetAdapter::Of(grid)->Widget();
  ASSERT_TRUE(gridWidget && gridWidget->isVisible());
  Shot("zelhost-trial-month.png");

  // The year-to-date tab, clicked: January's turnover counts.
  auto* tabs = WidgetAdapter::Of(screen->PageControl)->Widget()->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 2);
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  QApplication::processEvents();
  ASSERT_EQ(screen->PageControl->ActivePage(), screen->TotalSheet);
  EXPECT_EQ(Footer(screen->TotalGrid, "DBBegin"), "5800.00");
  EXPECT_EQ(Footer(screen->TotalGrid, "CRBegin"), "5800.00");
  EXPECT_EQ(Footer(screen->TotalGrid, "DBAmount"), "1200.50");
  EXPECT_EQ(Footer(screen->TotalGrid, "CRAmount"), "1200.50");
  EXPECT_TRUE(window->CommandAction(tbPrinter)->isEnabled());
  Shot("zelhost-trial-year.png");

  // Printed from the toolbar into the PDF folder of the printer setting, with no dialog, and read
  // back: the table's text is at least 8 points high and the figures are there.
  std::string folder = ShotFolder() + "/trial-pdf";
  std::filesystem::remove_all(folder);
  desktop->HostOf()->SetSheetPrinterChoice({std::string(), folder});
  PressCommand(window, tbPrinter);
  std::vector<std::filesystem::path> pdfs;
  for (const auto& e : std::filesystem::directory_iterator(folder)) pdfs.push_back(e.path());
  ASSERT_EQ(pdfs.size(), 1u);
  EXPECT_EQ(pdfs[0].filename().string().rfind("试算平衡表 2008 年 2 月份 ", 0), 0u) << pdfs[0];
  std::map<std::string, double> heights = PdfWordHeights(pdfs[0].string());
  for (const char* word : {"库存现金", "应收账款", "5800.00", "1200.50", "合"}) {
    ASSERT_TRUE(heights.count(word)) << word;
    EXPECT_GE(heights[word], zelqt::SmallestPrintPoints) << word;
  }
  EXPECT_GT(heights["试算平衡表"], heights["库存现金"]);
  std::system(
      ("pdftoppm -r 60 -png -f 1 -l 1 '" + pdfs[0].string() + "' '" + ShotFolder() + "/zelhost-trial-print'").c_str());

  // The preview shows the same pages in the host's own window, in Chinese, and its 打印 button
  // prints them where the setting says, without a dialog.
  PressCommand(window, tbPreview);
  SheetPreview* preview = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* p = dynamic_cast<SheetPreview*>(w); p && p->isVisible()) preview = p;
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->windowTitle(), "打印预览 - 试算平衡表 2008 年 2 月份");
  EXPECT_EQ(preview->PageCount(), 1);
  EXPECT_EQ(preview->PrintButton()->text(), "打印");
  preview->grab().save(QString::fromStdString(ShotFolder() + "/zelhost-trial-preview.png"));
  QTest::mouseClick(preview->PrintButton(), Qt::LeftButton);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 2);
  preview->close();
  QApplication::processEvents();
  // Qt's own texts (standard buttons, file dialogs) are Chinese too.
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "取消");
  WidgetAdapter::Of(screen)->Widget()->close();
  QApplication::processEvents();
}

TEST_F(BooksDesktopTest, DetailTotalsCrossTableOfAnAccountChosenByKey) {
  Account("1001", "库存现金");
  Account("6602", "管理费用", true, true);
  for (auto [id, name] : {std::pair{"P1", "项目一"}, std::pair{"P2", "项目二"}})
    data->Execute("INSERT INTO QM_A_SUBITEM (Inc, Item, Id, Name) VALUES (1, '6602', ?, ?)",
                  {Variant(id), Variant(name)});
  for (auto [id, name] : {std::pair{"D1", "行政部"}, std::pair{"D2", "销售部"}})
    data->Execute("INSERT INTO QM_A_SECTION (Inc, Item, Id, Name) VALUES (1, '6602', ?, ?)",
                  {Variant(id), Variant(name)});
  Balance("1001", "", "", "RMB", "5000.00", "-200.60");
  Balance("6602", "P1", "D1", "RMB", "0", "100.00");
  Balance("6602", "P1", "D1", "USD", "0", "40.00");
  Balance("6602", "P2", "D2", "RMB", "0", "60.60");

  auto* screen = dynamic_cast<TDetailTotal*>(OpenFromMenu("DetailTotalForm"));
  ASSERT_NE(screen, nullptr);
  WhenModal([&](QWidget*) {
    TDetailTotalOpen* dialog = screen->OpenDialog;
    EXPECT_EQ(dialog->YearList->Text(), "2008");
    auto* accounts = WidgetOf<QComboBox>(dialog->ItemList);
    ASSERT_NE(accounts, nullptr);
    accounts->setFocus();
    QTest::keyClick(accounts, Qt::Key_Down);
    EXPECT_EQ(dialog->ItemList->Text(), "6602 管理费用");
    // Sections keep the cross table's rows, so its column choice shows.
    EXPECT_TRUE(dialog->ColumnItem->Visible());
    ClickOk(dialog->BtnOk);
  });
  PressCommand(window, tbOpen);
  EXPECT_EQ(screen->Caption(), "明细汇总表  -  2008 年 1 至 12 月份  会计科目: 6602 管理费用");
  ASSERT_EQ(screen->ADODataSet->RecordCount(), 2);
  TDBGridEh* grid = screen->SumGrid;
  EXPECT_EQ(Footer(grid, "Col_0"), "200.60");
  // Columns are named by the entries' places in the box, " [全部]" being the first.
  EXPECT_EQ(Footer(grid, "Col_2"), "140.00");
  EXPECT_EQ(Footer(grid, "Col_3"), "60.60");
  screen->ADODataSet->First();
  // The first row's cells as drawn: D1 with P1 in both currencies, P2 blank.
  int p2 = -1;
  for (int c = 0; c < grid->Columns()->Count(); ++c)
    if (grid->Columns()->Items(c)->FieldName() == "Col_3") p2 = c;
  ASSERT_GE(p2, 0);
  TGridCellPaint blank = grid->PaintCell(p2, 0);
  EXPECT_EQ(blank.FontColor, blank.BrushColor);
  EXPECT_TRUE(window->CommandAction(tbPrinter)->isEnabled());
  Shot("zelhost-detail-totals.png");
  WidgetAdapter::Of(screen)->Widget()->close();
  QApplication::processEvents();
}

// The detail amounts and the detail balances of a customer account: the account chosen by key,
// the tabs clicked, the voucher button offered for the lines.
TEST_F(BooksDesktopTest, DetailAmountsAndBalancesOfACustomerAccount) {
  Account("1001", "库存现金");
  Account("1122", "应收账款", true);
  for (auto [id, name] : {std::pair{"C01", "甲公司"}, std::pair{"C02", "乙公司"}})
    data->Execute("INSERT INTO QM_A_SUBITEM (Inc, Item, Id, Name) VALUES (1, '1122', ?, ?)",
                  {Variant(id), Variant(name)});
  Balance("1001", "", "", "RMB", "5000.00", "0");
  Balance("1122", "C01", "", "RMB", "1000.00", "-300.25");
  Balance("1122", "C02", "", "RMB", "-200.00", "150.00");
  data->Execute(
      "INSERT INTO QM_A_BOOKS (Inc, IsYear, IsMonth, IsDay, Vou_Id, Vou_No, Vou_Sign, Rec_No, Excerpta, "
      "Item, Sub_Id, Sec_Id, Curr_Id, Credit, Amount, Keeped) VALUES "
      "(1, 2008, 1, 5, '01', 1, '1.01.1', 1, '收回货款', '1122', 'C01', '', 'RMB', 1, -300.25, 1)");
  data->Execute(
      "INSERT INTO QM_A_BOOKS (Inc, IsYear, IsMonth, IsDay, Vou_Id, Vou_No, Vou_Sign, Rec_No, Excerpta, "
      "Item, Sub_Id, Sec_Id, Curr_Id, Credit, Amount, Keeped) VALUES "
      "(1, 2008, 1, 9, '01', 2, '1.01.2', 1, '销售', '1122', 'C02', '', 'RMB', 0, 150.00, 1)");
  auto chooseCustomers = [](TZELDetailOpen* dialog) {
    auto* accounts = WidgetOf<QComboBox>(dialog->ItemList);
    ASSERT_NE(accounts, nullptr);
    accounts->setFocus();
    QTest::keyClick(accounts, Qt::Key_Down);
    ASSERT_EQ(dialog->ItemList->Text(), "1122 应收账款");
    EXPECT_EQ(dialog->Sub_Id->Text(), " [全部]");
    ClickOk(dialog->BtnOk);
  };
  auto clickTab = [](TPageControl* pages, int index) {
    auto* tabs = WidgetAdapter::Of(pages)->Widget()->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    QApplication::processEvents();
  };

  auto* amounts = dynamic_cast<TDetailQuery*>(OpenFromMenu("DetailQueryForm"));
  ASSERT_NE(amounts, nullptr);
  WhenModal([&](QWidget*) { chooseCustomers(amounts->DetailDataOpen); });
  PressCommand(window, tbOpen);
  ASSERT_EQ(amounts->DataQuery->RecordCount(), 2);
  EXPECT_EQ(amounts->DetailGrid->PaintCell(amounts->DetailGrid->FindFieldColumn("Excerpta")->Index(), 0).Text,
            "收回货款");
  // The toolbar's voucher button serves the lines.
  QWidget* voucher = nullptr;
  for (QAction* a : window->CommandBar()->actions())
    if (a->objectName() == "userButton" && a->text() == "凭证") voucher = window->CommandBar()->widgetForAction(a);
  ASSERT_NE(voucher, nullptr);
  EXPECT_TRUE(voucher->isEnabled());
  clickTab(amounts->PageControl, 1);
  ASSERT_EQ(amounts->PageControl->ActivePage(), amounts->BalanceSheet);
  EXPECT_EQ(Footer(amounts->BalanceGrid, "DBAmount"), "150.00");
  EXPECT_EQ(Footer(amounts->BalanceGrid, "CRAmount"), "300.25");
  Shot("zelhost-detail-amounts.png");
  WidgetAdapter::Of(amounts)->Widget()->close();
  QApplication::processEvents();

  auto* balances = dynamic_cast<TBalanceQuery*>(OpenFromMenu("BalanceQueryForm"));
  ASSERT_NE(balances, nullptr);
  WhenModal([&](QWidget*) {
    EXPECT_FALSE(balances->DetailDataOpen->MonthBegin->Visible());
    chooseCustomers(balances->DetailDataOpen);
  });
  PressCommand(window, tbOpen);
  ASSERT_EQ(balances->ADOQuery1->RecordCount(), 2);
  // December: C01 699.75 on the debit side, C02 50.00 on the credit side; the footer nets them.
  EXPECT_EQ(Footer(balances->MonthGrid, "Amount"), "借 649.75");
  EXPECT_EQ(balances->MonthGrid->PaintCell(balances->MonthGrid->FindFieldColumn("Amount")->Index(), 1).Text,
            "贷 50.00");
  Shot("zelhost-detail-balances.png");
  // The year tab's second row, then the line tab: C02's line of the year.
  clickTab(balances->PageControl, 1);
  balances->ADOQuery2->Last();
  clickTab(balances->PageControl, 2);
  ASSERT_EQ(balances->PageControl->ActivePage(), balances->DetailSheet);
  ASSERT_EQ(balances->ADOQuery3->RecordCount(), 1);
  EXPECT_EQ(balances->ADOQuery3->FieldByName("Excerpta")->AsString(), "销售");
  EXPECT_TRUE(window->CommandAction(tbPrinter)->isEnabled());
  WidgetAdapter::Of(balances)->Widget()->close();
  QApplication::processEvents();
}

}  // namespace
