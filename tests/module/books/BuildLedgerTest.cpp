// The detail ledger's pages in its six layouts, worked out by hand from small fixtures on both
// servers: opening, entry, total and carry lines, the balance point of each kind, months whose
// last entry ends on lines 23 and 25 of a page.
#include <gtest/gtest.h>

#include "module/books/BooksFixture.h"

// Entries are written as aggregates that leave the trailing texts at their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace bookstest {
namespace {

using Book = std::vector<std::string>;

// In the expected lines of layouts 0 to 2, c6 and c7 are debit and credit, c8 is the side of the
// balance (1 debit, 2 credit, 3 nil) and c9 its size without a sign.
class DetailBuild : public BooksTest {
 protected:
  // The book is taken as a copy, so the page count that BuildLedger writes into it reaches the
  // caller only through pages. A new screen is made per call, which lets one test build several
  // books.
  Book Build(_LedgerStruct book, int* pages = nullptr) {
    TDetailLedger* screen = NewScreen();
    screen->BuildLedger(screen->OutputTable, screen->OutputSource, screen->OutputQuery, &book, false);
    if (pages) *pages = book.PageCount;
    return Lines(screen->OutputTable);
  }
};

TEST_P(DetailBuild, ThreeColumnBookAcrossPagesWithMonthEndsOnLines23And25) {
  AddAccount("1001", "现金", 0);
  Opening("1001", "1000");
  // The aggregate order is month, day, voucher, line, item, sub-item, section, currency, amount,
  // quantity.
  Post({1, 5, 1, 1, "1001", "", "", "RMB", Currency(100)});
  Post({1, 10, 2, 1, "1001", "", "", "RMB", Currency(-50)});
  Post({1, 20, 3, 1, "1001", "", "", "RMB", Currency(20)});
  PostRun("1001", 2, 18, "10", 4);   // February's last entry is line 23 of page 1
  PostRun("1001", 3, 24, "-5", 22);  // March's last entry is line 25 of page 2
  Post({4, 2, 46, 1, "1001", "", "", "RMB", Currency(1)});

  int pages = 0;
  Book lines = Build(BookOf("1001", 0), &pages);
  EXPECT_EQ(pages, 3);
  // 1000 + 100 - 50 + 20 = 1070, shown only on the month's last entry. January closes with a month
  // total alone; later months add the cumulative line.
  Book expected = {
      "1.1 1/1     上  年  结  转 | c8=1 c9=1000", "1.2 1/5 01/1 摘要 | c6=100 | 张三",
      "1.3 1/10 01/2 摘要 | c7=50 | 张三",         "1.4 1/20 01/3 摘要 | c6=20 c8=1 c9=1070 | 张三",
      "1.5 1/31   本 月 合 计 | c6=120 c7=50",
  };
  for (int d = 1; d <= 18; ++d)
    expected.push_back("1." + std::to_string(5 + d) + " 2/" + std::to_string(d) + " 01/" + std::to_string(3 + d) +
                       " 摘要 | c6=10" + (d == 18 ? " c8=1 c9=1250" : "") + " | 张三");
  expected.push_back("1.24 2/29   本 月 合 计 | c6=180");
  expected.push_back("1.25 2/29   本 月 累 计 | c6=300 c7=50");
  expected.push_back("1.26 2/29   本 月 累 计   过  次  页 | c6=300 c7=50 c8=1 c9=1250");
  expected.push_back("2.1 2/29   本 月 累 计   承  前  页 | c6=300 c7=50 c8=1 c9=1250");
  for (int d = 1; d <= 24; ++d)
    expected.push_back("2." + std::to_string(1 + d) + " 3/" + std::to_string(d) + " 01/" + std::to_string(21 + d) +
                       " 摘要 | c7=5" + (d == 24 ? " c8=1 c9=1130" : "") + " | 张三");
  expected.push_back("2.26 3/31   本 月 合 计   过  次  页 | c7=120 c8=1 c9=1130");
  expected.push_back("3.1 3/31   本 月 累 计   承  前  页 | c6=300 c7=170 c8=1 c9=1130");
  expected.push_back("3.2 4/2 01/46 摘要 | c6=1 c8=1 c9=1131 | 张三");
  expected.push_back("3.3 4/30   本 月 合 计 | c6=1");
  expected.push_back("3.4 4/30   本 月 累 计 | c6=301 c7=170");
  EXPECT_EQ(lines, expected);
}

// The quantity of an entry is its foreign amount here, and c5 is the rate: 700 / 100 = 7 at the
// opening, and 560 / 80 = 7 after the last entry. The RMB entry on the same account must stay out
// of the USD book.
TEST_P(DetailBuild, ForeignCurrencyBookAndItsHomeCurrencyBook) {
  AddAccount("1122", "应收外币", 1);
  Opening("1122", "700", "100", "", "", "USD");
  Post({1, 3, 1, 1, "1122", "", "", "USD", Currency(70), Currency(10)});
  Post({1, 9, 2, 1, "1122", "", "", "USD", Currency(-210), Currency(-30)});
  Post({1, 9, 3, 1, "1122", "", "", "RMB", Currency(50)});
  EXPECT_EQ(Build(BookOf("1122", 1, "", "", "USD")),
            (Book{"1.1 1/1     上  年  结  转 | c3=1 c4=100 c5=7 c8=1 c9=700", "1.2 1/3 01/1 摘要 | c1=10 c6=70 | 张三",
                  "1.3 1/9 01/2 摘要 | c2=30 c3=1 c4=80 c5=7 c7=210 c8=1 c9=560 | 张三",
                  "1.4 1/31   本 月 合 计 | c1=10 c2=30 c6=70 c7=210"}));
  // In the home currency no foreign column is filled.
  EXPECT_EQ(Build(BookOf("1122", 1, "", "", "RMB")),
            (Book{"1.1 1/9 01/3 摘要 | c6=50 c8=1 c9=50 | 张三", "1.2 1/31   本 月 合 计 | c6=50"}));
}

// On 4 January only the second line shows a balance, 100 - 30 = 70. February's entry brings 80
// down to nil, which is written as side 3 with 0, not left blank.
TEST_P(DetailBuild, JournalShowsTheBalanceOnTheLastLineOfEachDay) {
  AddAccount("1002", "银行存款", 2);
  Post({1, 4, 1, 1, "1002", "", "", "RMB", Currency(100)});
  Post({1, 4, 2, 1, "1002", "", "", "RMB", Currency(-30)});
  Post({1, 6, 3, 1, "1002", "", "", "RMB", Currency(10)});
  Post({2, 2, 4, 1, "1002", "", "", "RMB", Currency(-80)});
  EXPECT_EQ(Build(BookOf("1002", 2, "", "", "RMB")),
            (Book{"1.1 1/4 01/1 摘要 | c6=100 | 张三", "1.2 1/4 01/2 摘要 | c7=30 c8=1 c9=70 | 张三",
                  "1.3 1/6 01/3 摘要 | c6=10 c8=1 c9=80 | 张三", "1.4 1/31   本 月 合 计 | c6=110 c7=30",
                  "1.5 2/2 01/4 摘要 | c7=80 c8=3 c9=0 | 张三", "1.6 2/29   本 月 合 计 | c7=80",
                  "1.7 2/29   本 月 累 计 | c6=110 c7=110"}));
}

// Here c1 to c3 are quantity, price and amount in, c4 to c6 the same going out, and c7 to c9 the
// balance. 1000 / 3 gives 333.3333; after 2 in for 600 and 3 out for 1000, 2 units worth 600
// remain at 300.
TEST_P(DetailBuild, StockLedgerWithUnitPricesAndAnOpeningQuantityWithoutAmount) {
  AddAccount("1403", "原材料", 3, true);
  AddSubItem("1403", "01", "钢材", 0, "吨");
  AddSubItem("1403", "02", "木材", 0, "方");
  Opening("1403", "1000", "3", "01");
  Post({1, 5, 1, 1, "1403", "01", "", "RMB", Currency(600), Currency(2)});
  Post({1, 8, 2, 1, "1403", "01", "", "RMB", Currency(-1000), Currency(-3)});
  EXPECT_EQ(
      Build(BookOf("1403", 3, "01")),
      (Book{"1.1 1/1     上  年  结  转 | c7=3 c8=333.3333 c9=1000", "1.2 1/5 01/1 摘要 | c1=2 c2=300 c3=600 | 张三",
            "1.3 1/8 01/2 摘要 | c4=3 c5=333.3333 c6=1000 c7=2 c8=300 c9=600 | 张三",
            "1.4 1/31   本 月 合 计 | c1=2 c2=300 c3=600 c4=3 c5=333.3333 c6=1000"}));
  // Five units brought forward at no cost are kept.
  host->Sql(
      "INSERT INTO QM_A_BALANCE (Inc, IsYear, ItemList, Item, Sub_Id, Sec_Id, Curr_Id, Qty_0, Amt_0) "
      "VALUES (1, 2008, '1403.02', '1403', '02', '', 'RMB', 5, 0)");
  // With a zero amount, the quantity makes this a credit: 5 - 2 = 3 units remain. The entry line
  // shows its zero amounts, while the month total leaves the amount out.
  Post({1, 6, 3, 1, "1403", "02", "", "RMB", Currency(0), Currency(-2)});
  EXPECT_EQ(Build(BookOf("1403", 3, "02")),
            (Book{"1.1 1/1     上  年  结  转 | c7=5 c8=0 c9=0",
                  "1.2 1/6 01/3 摘要 | c4=2 c5=0 c6=0 c7=3 c8=0 c9=0 | 张三", "1.3 1/31   本 月 合 计 | c4=2 c5=0"}));
}

TEST_P(DetailBuild, MultiColumnLedgersGatherEachVoucherOnOneLine) {
  for (auto [id, kind] : {std::pair{"6602", 4}, std::pair{"6001", 5}}) {
    AddAccount(id, kind == 4 ? "管理费用" : "主营收入", kind, true);
    AddSubItem(id, "01", "工资", 2);
    AddSubItem(id, "02", "福利", 2);
    AddSubItem(id, "03", "折旧", -3);
    AddSubItem(id, "04", "杂项", 9);
    AddSubItem(id, "05", "不入帐", 0);
    // Voucher numbers start at 1 and 11, so the two accounts do not share a voucher.
    int vouNo = kind == 4 ? 1 : 11;
    Post({1, 5, vouNo, 1, id, "01", "", "RMB", Currency(100)});
    Post({1, 5, vouNo, 2, id, "02", "", "RMB", Currency(50)});
    Post({1, 5, vouNo, 3, id, "03", "", "RMB", Currency(-30)});
    Post({1, 5, vouNo, 4, id, "05", "", "RMB", Currency(7)});
  }
  Post({1, 7, 2, 1, "6602", "04", "", "RMB", Currency(8)});
  Post({2, 3, 3, 1, "6602", "01", "", "RMB", Currency(10)});
  EXPECT_EQ(Build(BookOf("6602", 4)),
            (Book{"1.1 1/5 01/1 摘要 | c0=120 c2=150 c3=30", "1.2 1/7 01/2 摘要 | c0=8 c9=8 | 杂项",
                  "1.3 1/31   本 月 合 计 | c0=128 c2=150 c3=30 c9=8", "1.4 2/3 01/3 摘要 | c0=10 c2=10",
                  "1.5 2/29   本 月 合 计 | c0=10 c2=10", "1.6 2/29   本 月 累 计 | c0=138 c2=160 c3=30 c9=8"}));
  // Kind 5 turns the sign of column 0 only; the split columns read as they do in kind 4.
  EXPECT_EQ(Build(BookOf("6001", 5)),
            (Book{"1.1 1/5 01/11 摘要 | c0=-120 c2=150 c3=30", "1.2 1/31   本 月 合 计 | c0=-120 c2=150 c3=30"}));
}

// A January whose last entry is line 25: its month total goes on the carry-out line and the next
// page opens with the January carry-in text.
TEST_P(DetailBuild, JanuaryEndingOnAPageBreakCarriesItsMonthTotal) {
  AddAccount("1001", "现金", 0);
  PostRun("1001", 1, 25, "10", 1);
  Post({2, 3, 26, 1, "1001", "", "", "RMB", Currency(1)});
  Book lines = Build(BookOf("1001", 0));
  // Stops the test before the indexes below could run past the end.
  ASSERT_GE(lines.size(), 28u);
  EXPECT_EQ(lines[25], "1.26 1/31   本 月 合 计   过  次  页 | c6=250 c8=1 c9=250");
  EXPECT_EQ(lines[26], "2.1 1/31   本 月 合 计   承  前  页 | c6=250 c8=1 c9=250");
  EXPECT_EQ(lines[27], "2.2 2/3 01/26 摘要 | c6=1 c8=1 c9=251 | 张三");
}

// The carry pair of a page that breaks within a month, in every other layout: the month's sums
// and the balance go over.
TEST_P(DetailBuild, CarryLinesOfEachLayoutAcrossAPage) {
  struct Case {
    const char* Item;
    int Kind;
    const char* Curr;
    const char* Carry;  // the columns of both carry lines
  } cases[] = {
      {"1122", 1, "USD", "c1=25 c3=1 c4=25 c5=10 c6=250 c8=1 c9=250"},
      {"1002", 2, "RMB", "c6=250 c8=1 c9=250"},
      {"1403", 3, "RMB", "c1=25 c2=10 c3=250 c7=25 c8=10 c9=250"},
      {"6602", 4, "RMB", "c0=250 c1=250"},
      {"6001", 5, "RMB", "c0=-250 c1=250"},
  };
  // The number runs on through all cases, so no two accounts share a voucher.
  int vouNo = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Kind);
    bool multiColumn = c.Kind >= 4;
    AddAccount(c.Item, "科目", c.Kind, multiColumn);
    if (multiColumn) AddSubItem(c.Item, "01", "工资", 1);
    for (int i = 0; i < 26; ++i)
      Post({3, 1 + i / 2, ++vouNo, 1, c.Item, multiColumn ? "01" : "", "", c.Curr, Currency(10), Currency(1)});
    // Kinds 0 to 2 are asked for by currency, the others without one.
    Book lines = Build(BookOf(c.Item, c.Kind, "", "", c.Kind <= 2 ? c.Curr : ""));
    ASSERT_GE(lines.size(), 27u);
    // No month ends here, so blanks stand where the total's name would be, and the date is that of
    // the last entry on the page.
    EXPECT_EQ(lines[25], std::string("1.26 3/13                 过  次  页 | ") + c.Carry);
    EXPECT_EQ(lines[26], std::string("2.1 3/13                 承  前  页 | ") + c.Carry);
  }
}

TEST_P(DetailBuild, EmptyBooksAndKindsOutsideTheLayouts) {
  AddAccount("1001", "现金", 0);
  // Starting at -1 shows that the build itself wrote the 0 for an empty book.
  int pages = -1;
  EXPECT_TRUE(Build(BookOf("1001", 0), &pages).empty());
  EXPECT_EQ(pages, 0);
  // A credit opening is shown as side 2 with the size 25.5, and this single line already counts as
  // one page.
  Opening("1001", "-25.5");
  EXPECT_EQ(Build(BookOf("1001", 0), &pages), (Book{"1.1 1/1     上  年  结  转 | c8=2 c9=25.5"}));
  EXPECT_EQ(pages, 1);

  TDetailLedger* screen = NewScreen();
  // The layouts are 0 to 5. For kind 6 the build returns 0 and must leave PageCount as it was,
  // which the preset 7 makes visible.
  _LedgerStruct book = BookOf("1001", 6);
  book.PageCount = 7;
  EXPECT_EQ(screen->BuildLedger(screen->OutputTable, screen->OutputSource, screen->OutputQuery, &book, false), 0);
  EXPECT_EQ(book.PageCount, 7);
}

// TEST_P cases run only once instantiated; this does it for both servers.
ZEL_INSTANTIATE_BOTH_SERVERS(DetailBuild);

}  // namespace
}  // namespace bookstest
