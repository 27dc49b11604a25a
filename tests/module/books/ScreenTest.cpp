// The detail ledger screen in the test host: the catalogue of an account's books, the book tab's
// rebuild, page list and title, the grid's columns and drawing, the voucher of a line.
#include <gtest/gtest.h>

#include <set>

#include "books/Detailledgeropens.h"
#include "books/Generalledgers.h"
#include "module/books/BooksFixture.h"
#include "vouchers/Voucherviews.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace bookstest {
namespace {

class DetailScreen : public BooksTest {
 protected:
  void ShowBook(TDetailLedger* screen) {
    // In the VCL, setting the active page from code does not fire OnChange, so the handler is
    // called by hand, as a click on the tab would do.
    screen->PageControl->SetActivePage(screen->BookSheet);
    screen->PageControlChange(screen->PageControl);
  }
  // Gives "Field=Caption;" per column in grid order, so one search can check a field, its caption
  // and its neighbours together. A bar in a caption parts the group heading from the column's own.
  // Pos counts from 1, and 0 means not found.
  static AnsiString Titles(TDetailLedger* screen) {
    AnsiString titles;
    for (int i = 0; i < screen->LedgerGrid->Columns()->Count(); ++i)
      titles += screen->LedgerGrid->Columns()->Items(i)->FieldName() + "=" +
                screen->LedgerGrid->Columns()->Items(i)->Title()->Caption() + ";";
    return titles;
  }
};

TEST_P(DetailScreen, CatalogueOfAStockAccountAndItsBookTab) {
  AddAccount("1403", "原材料", 3, true, true);
  AddSubItem("1403", "01", "钢材", 0, "吨");
  AddSubItem("1403", "02", "木材", 0, "方");
  AddSection("1403", "A", "一车间");
  Post({1, 5, 1, 1, "1403", "01", "A", "RMB", Currency(600), Currency(2)});
  Post({1, 6, 2, 1, "1403", "02", "A", "RMB", Currency(300), Currency(1)});
  // A printed page is recorded for sub-item 02 alone, so the catalogue has to show a null Page_No
  // for 01 and page 4 for 02.
  host->Sql(
      "INSERT INTO QM_A_PAGES (Inc, IsYear, Item, Sub_Id, Sec_Id, Curr_Id, Vou_Id, Page_No, LogonName) "
      "VALUES (1, 2008, '1403', '02', 'A', '', '01', 4, '李四')");
  TDetailLedger* screen = NewScreen();
  OpenAccount(screen, "1403");
  EXPECT_EQ(screen->Caption(), "ZEL     2008 年度  1403 原材料  【存货分类帐】");
  EXPECT_EQ(screen->PageControl->ActivePage(), screen->ItemSheet);
  // One catalogue entry per posted pair of sub-item and section. The check is fatal because the
  // rows are read next.
  ASSERT_EQ(screen->ItemDataSet->RecordCount(), 2);
  EXPECT_EQ(screen->ItemDataSet->FieldByName("Sub_Id")->AsString(), "01");
  EXPECT_EQ(screen->ItemDataSet->FieldByName("Unit")->AsString(), "01");
  EXPECT_TRUE(screen->ItemDataSet->FieldByName("Page_No")->IsNull());
  // The catalogue's current row decides which book the tab shows: this step to 02 is why ShowBook
  // below opens sub-item 02.
  screen->ItemDataSet->Next();
  EXPECT_EQ(screen->ItemDataSet->FieldByName("Page_No")->AsInteger(), 4);
  EXPECT_EQ(screen->ItemDataSet->FieldByName("LogonName")->AsString(), "李四");
  EXPECT_EQ(host->ToolState(screen, tbPrinter), true);
  EXPECT_NE(Titles(screen).Pos("Col_1=收    入|数量;Col_2=收    入|单价;Col_3=收    入|金额;"), 0);
  EXPECT_EQ(Titles(screen).Pos("Col_Note"), 0);

  ShowBook(screen);
  EXPECT_EQ(screen->Book->Sub_Id, "02");
  EXPECT_EQ(screen->LabelItems->Caption(), "1403 原材料    明细科目: 02 木材    分类: A 一车间    计量单位: 方");
  // A book of one page gets a plain page count instead of the list of choices that a longer book
  // has.
  EXPECT_EQ(screen->PageList->Items()->Text(), "共 1 页\r\n");
  // The voucher's line and the month total.
  EXPECT_EQ(screen->LedgerTable->RecordCount(), 2);
  EXPECT_EQ(screen->LabelPageNo->Caption(), "1");
  // The same year and account again changes nothing.
  OpenAccount(screen, "1403");
  // Opening the account started on the catalogue above, so still being on the book tab shows that
  // the screen was left alone.
  EXPECT_EQ(screen->PageControl->ActivePage(), screen->BookSheet);
}

TEST_P(DetailScreen, MultiColumnTitlesDrawingAndTheVoucherOfALine) {
  AddAccount("6602", "管理费用", 4, true);
  AddSubItem("6602", "01", "工资", 1);
  AddSubItem("6602", "02", "福利", -1);
  Post({1, 5, 7, 1, "6602", "01", "", "RMB", Currency(100)});
  Post({1, 5, 7, 2, "6602", "02", "", "RMB", Currency(-100)});
  TDetailLedger* screen = NewScreen();
  OpenAccount(screen, "6602");
  // A multi-column account has a single book here, since its sub-items become columns and not
  // books of their own.
  EXPECT_EQ(screen->ItemDataSet->RecordCount(), 1);
  EXPECT_EQ(screen->BookListGrid->PaintCell(screen->BookListGrid->FindFieldColumn("Sub_Id")->Index(), 0).Text,
            "6602 管理费用")
      << "the account's own book is named in the catalogue";
  AnsiString titles = Titles(screen);
  EXPECT_NE(titles.Pos("Col_1=发  生  额  分  析|工资福利;"), 0);
  // No sub-item uses the second column, so its number in brackets stands in for a name.
  EXPECT_NE(titles.Pos("Col_2=发  生  额  分  析|[ 2 ];"), 0);
  EXPECT_NE(titles.Pos("Col_0=发生额|(借)"), 0);

  ShowBook(screen);
  TDBGridEh* grid = screen->LedgerGrid;
  int col0 = grid->FindFieldColumn("Col_0")->Index(), col1 = grid->FindFieldColumn("Col_1")->Index();
  int vouNo = grid->FindFieldColumn("Vou_No")->Index();
  // The voucher's line: its zero total hidden; the month total drawn in the total colour.
  screen->LedgerTable->First();
  // Row 0 is the voucher, whose two lines of 100 and -100 share one ledger row and cancel out in
  // Col_0. A value is hidden by drawing it in the background's colour, so equal font and brush
  // colours mean invisible.
  TGridCellPaint zero = grid->PaintCell(col0, 0);
  EXPECT_EQ(zero.FontColor, zero.BrushColor);
  TGridCellPaint amount = grid->PaintCell(col1, 0);
  EXPECT_NE(amount.FontColor, amount.BrushColor);
  // The month total belongs to no voucher, so its voucher number is hidden the same way, yellow on
  // yellow.
  TGridCellPaint total = grid->PaintCell(vouNo, 1);
  EXPECT_EQ(total.BrushColor, clYellow);
  EXPECT_EQ(total.FontColor, clYellow);

  // The voucher button follows the line and opens the voucher in the view.
  EXPECT_EQ(host->ToolState(screen->BtnVoucher, tbUserButton), true);
  // Opens the voucher of the table's current line, which First() set above. The view holds both
  // posted lines, though the ledger shows them as one.
  screen->BtnVoucher->Click();
  ASSERT_NE(screen->VoucherView, nullptr);
  EXPECT_EQ(screen->VoucherView->Vou_No, 7);
  EXPECT_EQ(screen->VoucherView->GridDataSet->RecordCount(), 2);
  // The next line is the month total, which has no voucher to open.
  screen->LedgerTable->Next();
  EXPECT_EQ(host->ToolState(screen->BtnVoucher, tbUserButton), false);
}

// The page chooser of a three-page book: one page at a time, stepped with Prior and Next.
TEST_P(DetailScreen, PageChooserShowsOnePageAtATime) {
  AddAccount("1001", "现金", 0);
  PostRun("1001", 3, 60, "1", 1);
  TDetailLedger* screen = NewScreen();
  OpenAccount(screen, "1001");
  ShowBook(screen);
  EXPECT_EQ(screen->PageList->Items()->Text(), "全部页面\r\n第 1 页\r\n第 2 页\r\n第 3 页\r\n");
  // Two full pages of 26 rows and a last page of 14; carry-forward and total lines count as rows.
  EXPECT_EQ(screen->LedgerTable->RecordCount(), 26 + 26 + 14);
  EXPECT_FALSE(screen->PriorButton->Enabled());
  // Walks the table to its end and collects the page numbers it meets, so the set tells which
  // pages the current choice lets through. The cursor is left at the end.
  auto pagesShown = [&] {
    std::set<int> pages;
    for (screen->LedgerTable->First(); !screen->LedgerTable->Eof(); screen->LedgerTable->Next())
      pages.insert(screen->LedgerTable->FieldByName("Page_No")->AsInteger());
    return pages;
  };
  // Entry 0 of the list stands for all pages, so entry n is page n.
  screen->PageList->UserChoose(2);
  EXPECT_EQ(pagesShown(), std::set<int>{2});
  EXPECT_EQ(screen->LedgerTable->RecordCount(), 26);
  EXPECT_TRUE(screen->PriorButton->Enabled());
  EXPECT_TRUE(screen->NextButton->Enabled());
  screen->NextButton->Click();
  EXPECT_EQ(screen->PageList->ItemIndex(), 3);
  EXPECT_EQ(pagesShown(), std::set<int>{3});
  EXPECT_FALSE(screen->NextButton->Enabled());
  // Two steps back from page 3 lead to page 1.
  screen->PriorButton->Click();
  screen->PriorButton->Click();
  EXPECT_EQ(pagesShown(), std::set<int>{1});
  // One more step back from page 1 reaches entry 0, all pages, where Prior has nowhere left to go.
  screen->PriorButton->Click();
  EXPECT_EQ(pagesShown(), (std::set<int>{1, 2, 3}));
  EXPECT_FALSE(screen->PriorButton->Enabled());
}

// Each call of a ledger launcher makes a screen of its own, shown as an MDI child.
TEST_P(DetailScreen, LedgerLaunchersShowScreensOfTheirOwn) {
  using Launcher = TForm* (*)(TComponent*);
  // Both launchers have the same signature, so one loop covers them. Called again while the first
  // screen is still open, a launcher must return a new form, not the one already shown.
  for (Launcher launcher : {DetailLedgerForm, GeneralLedgerForm}) {
    TForm* first = launcher(host->MainForm());
    TForm* second = launcher(host->MainForm());
    // Fatal, because both forms are used through their pointers below.
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->Visible());
    EXPECT_TRUE(second->Visible());
    EXPECT_EQ(second->FormStyle(), fsMDIChild);
    EXPECT_EQ(host->ToolState(second, tbOpen), true);
  }
}

ZEL_INSTANTIATE_BOTH_SERVERS(DetailScreen);

}  // namespace
}  // namespace bookstest
