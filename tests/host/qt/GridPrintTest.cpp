// The pages a grid print lays out: the paper turned when the columns need it, the table as wide as
// the page, its text never below 8 points (more pages instead), the column titles on every page.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>

#include "host/qt/DesktopSupport.h"
#include "qt/GridPrint.h"
#include "qt/QtText.h"

namespace {

using namespace zelqt;

PrintTable Table(int columns, int rows, const QString& cell) {
  PrintTable table;
  for (int c = 0; c < columns; ++c) {
    table.Titles.push_back(QString("第%1栏").arg(c + 1));
    table.RightAligned.push_back(c > 0);
  }
  for (int r = 0; r < rows; ++r) {
    std::vector<QString> row;
    for (int c = 0; c < columns; ++c) row.push_back(c == 0 ? QString("行%1").arg(r + 1) : cell);
    table.Rows.push_back(std::move(row));
  }
  return table;
}

// The texts of a page at the table's size (neither the titles nor the page number).
std::vector<const TSheetText*> TableTexts(const TSheetPage& page) {
  std::vector<const TSheetText*> out;
  for (const TSheetText& t : page.Texts)
    if (t.Font.Size < 10 && !Q(t.Text).startsWith("第 ")) out.push_back(&t);
  return out;
}

TEST(GridPrint, TablesFitThePageWidthInTextOfAtLeastEightPoints) {
  struct Case {
    const char* What;
    int Columns, Rows;
    QString Cell;
    bool Landscape;
    double Points;  // the table's text size (0: below 9, not below 8)
    size_t MinPages;
  };
  const Case cases[] = {
      {"a narrow table: portrait, 9 points, widened to the page", 3, 5, "12.50", false, 9, 1},
      {"wider than portrait: landscape", 7, 5, "922,337,203,685.00", true, 9, 1},
      {"wider than landscape: shrunk, not below 8 points", 10, 5, "922,337,203,685.00", true, 0, 1},
      {"far too wide: bands of columns on more pages", 40, 5, "922,337,203,685,477.58", true, 8, 2},
      {"many rows: more pages, titles on each", 4, 200, "1.00", false, 9, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<TSheetPage> pages =
        PrintTablePages(Table(c.Columns, c.Rows, c.Cell), "试算平衡表\r\n2008 年 2 月份", "");
    ASSERT_GE(pages.size(), c.MinPages);
    for (const TSheetPage& page : pages) {
      EXPECT_EQ(page.Width > page.Height, c.Landscape);
      double left = page.Width, right = 0;
      int titles = 0;
      for (const TSheetText* t : TableTexts(page)) {
        if (c.Points > 0) {
          EXPECT_DOUBLE_EQ(t->Font.Size, c.Points) << t->Text;
        } else {
          EXPECT_LT(t->Font.Size, PrintPoints) << t->Text;
        }
        EXPECT_GE(t->Font.Size, SmallestPrintPoints) << t->Text;
        EXPECT_LE(t->Font.Size, PrintPoints) << t->Text;
        left = std::min(left, t->X);
        right = std::max(right, t->X + t->Width);
        titles += Q(t->Text).startsWith("第") && t->Font.Bold;
        EXPECT_LE(t->Y + t->Height, page.Height) << "inside the paper";
      }
      EXPECT_GT(titles, 0) << "the column titles head every page";
      EXPECT_NEAR(right - left, page.Width - 72, 0.5) << "as wide as the page between its margins";
      // Every page is numbered, and carries the title's two lines.
      EXPECT_TRUE(std::any_of(page.Texts.begin(), page.Texts.end(), [&](const TSheetText& t) {
        return Q(t.Text) == QString("第 %1 页, 共 %2 页").arg(&page - &pages[0] + 1).arg(pages.size());
      }));
      EXPECT_TRUE(std::any_of(page.Texts.begin(), page.Texts.end(),
                              [](const TSheetText& t) { return Q(t.Text) == "2008 年 2 月份"; }));
    }
  }
}

TEST(GridPrint, TheDocumentNameIsOneLineWithoutControlCharacters) {
  EXPECT_EQ(PrintDocumentName("科目汇总表\r\n2008 年 4 月份"), "科目汇总表 2008 年 4 月份");
  EXPECT_EQ(PrintDocumentName(QString("余额\t表") + QChar(1) + "\n"), "余额 表");
}

}  // namespace
