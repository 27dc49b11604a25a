// One printed page of each of the six layouts, filled into the shipped templates by the spreadsheet
// application, kept as an .xlsx at its PrintOut and read back by an independent reader (openpyxl).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "module/books/BooksFixture.h"
#include "oleauto/Spreadsheet.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace bookstest {
namespace {

// The printer that SetUp swaps in keeps a copy of what is printed, so a test can count the printed
// sheets and read them back. The base class comes first in SetUp and last in TearDown.
class DetailReadBack : public BooksTest {
 protected:
  void SetUp() override {
    BooksTest::SetUp();
    // A skip inside the base SetUp ends only that function, so it has to be asked for again here
    // before anything of the host is used.
    if (IsSkipped()) return;
    // Process id and server name are part of the folder name, so runs side by side, or the same
    // test against the other server, do not overwrite or delete one another's copies.
    folder = std::filesystem::temp_directory_path() /
             ("zel-books-" + std::to_string(::getpid()) + "-" + zeltest::ServerName(GetParam()));
    std::filesystem::create_directories(folder);
    SetSpreadsheetTemplateFolder(ZEL_TEMPLATE_DIR);
    printer = std::make_shared<KeepingPrinter>(folder.string());
    previous = SetSheetPrinter(printer);
    // Workbook and sheet names of three layout families, the same names the tests hand to
    // PrintPageOne. The screen gets this text through OnReadSetting.
    host->Settings["ZELModule.LedgerFormat"] =
        "DetailedLedger.FileName=明细帐.xlsx\nDetailedLedger.Sheet=明细帐\n"
        "StockLedger.FileName=数量金额明细帐.xlsx\nStockLedger.Sheet=数量金额明细帐\n"
        "ColumnarLedger.FileName=多栏式明细帐.xlsx\nColumnarLedger.Sheet=多栏式明细帐";
  }
  void TearDown() override {
    // gtest runs TearDown after a skipped SetUp too. printer is then null and previous was never
    // filled, so restoring it would put a null printer in place.
    if (printer) SetSheetPrinter(previous);
    std::filesystem::remove_all(folder);
    BooksTest::TearDown();
  }

  // Page 1 of the book printed from the screen; the cells of the kept copy.
  std::map<std::string, std::string> PrintPageOne(_LedgerStruct book, const char* file, const char* sheet) {
    TDetailLedger* screen = NewScreen();
    screen->OnReadSetting = [this](const AnsiString& key, bool) { return host->Settings[key]; };
    // Ledger kinds 4 and 5 spread sub-items over columns. Their column list comes from the account
    // in book.Item and is loaded before the book is built and written out.
    if (book.Ledger >= 4) screen->LoadColumnList(screen->ADOQuery, screen->ColumnList, book.Item);
    screen->KeepVoucherKinds(&book);
    host->Script.ExcelObject = OpenSpreadsheet(std::string(ZEL_TEMPLATE_DIR) + "/" + file, sheet);
    screen->BuildLedger(screen->LedgerTable, screen->BookDataSet, screen->ADOQuery, &book, false);
    // One printer serves all prints of a test, six of them in the layout test, so the check is for
    // one copy more than before, and the newest one is read.
    size_t before = printer->Kept.size();
    EXPECT_EQ(screen->OutputToExcel(screen->LedgerTable, &book, 1, false), 1);
    CloseSpreadsheet(host->Script.ExcelObject);
    if (printer->Kept.size() != before + 1) {
      // gtest's ASSERT macros cannot be used in a function that returns a value, hence the
      // recorded failure and an empty map.
      ADD_FAILURE() << "nothing printed";
      return {};
    }
    return ReadCells(printer->Kept.back());
  }

  std::filesystem::path folder;
  std::shared_ptr<KeepingPrinter> printer;
  std::shared_ptr<TSheetPrinter> previous;
};

using Cells = std::map<std::string, std::string>;

// Checks just the listed cells; others on the page may hold anything. A cell missing from the read
// page counts as "(empty)", so listing that text asserts that nothing was written there. The inner
// quotes belong to the value: '1000' with them and 1000 without would not match.
void ExpectCells(const Cells& read, const Cells& expected, const char* layout) {
  for (const auto& [cell, value] : expected) {
    auto it = read.find(cell);
    EXPECT_EQ(it == read.end() ? std::string("(empty)") : it->second, value) << layout << " " << cell;
  }
}

TEST_P(DetailReadBack, OnePrintedPageOfEachLayout) {
  AddAccount("1001", "现金", 0);
  Opening("1001", "1000");
  // Month, day, voucher number and line number come first in the braces; row 8 prints 1, 5 and 1
  // from them. Row 7 is the opening balance, so the running balance in O8 is 1000 + 1234.5 =
  // 2234.5.
  Post({1, 5, 1, 1, "1001", "", "", "RMB", Currency::Parse("1234.5")});
  _LedgerStruct cash = BookOf("1001", 0);
  cash.ItemText = "1001 现金";
  ExpectCells(PrintPageOne(cash, "明细帐.xlsx", "明细帐"),
              {{"A1", "'明    细    分    类    帐'"},
               {"D2", "'1001 现金'"},
               {"M2", "'1001 - 000 - 00 - 00 - 1'"},
               {"A5", "'2008年'"},
               {"A7", "1"},
               {"B7", "1"},
               {"E7", "'    上  年  结  转'"},
               {"N7", "'借'"},
               {"O7", "'1000'"},
               {"A8", "1"},
               {"B8", "5"},
               {"C8", "'记'"},
               {"D8", "1"},
               {"F8", "'张三'"},
               {"L8", "'1234.5'"},
               {"O8", "'2234.5'"},
               {"E9", "'  本 月 合 计'"},
               {"A10", "(empty)"}},
              "three-column");

  AddAccount("1122", "应收外币", 1);
  Opening("1122", "700", "100", "", "", "USD");
  // Negative amounts are credits and print without their sign. The opening of 700 for 100 USD
  // gives the rate 7 in K7; after the credit, 700 - 210 = 490 and 100 - 30 = 70 remain.
  Post({1, 9, 2, 1, "1122", "", "", "USD", Currency(-210), Currency(-30)});
  _LedgerStruct foreign = BookOf("1122", 1, "", "", "USD");
  foreign.CurrText = "美元";
  ExpectCells(PrintPageOne(foreign, "明细帐.xlsx", "明细帐"),
              {{"M3", "'USD  美元'"},
               {"M2", "'1122 - 000 - 00 - USD - 1'"},
               {"I7", "'借'"},
               {"J7", "'100'"},
               {"K7", "'7'"},
               {"H8", "'30'"},
               {"J8", "'70'"},
               {"M8", "'210'"},
               {"O8", "'490'"}},
              "foreign currency");

  AddAccount("1002", "银行存款", 2);
  Post({1, 4, 3, 1, "1002", "", "", "RMB", Currency(100)});
  // Without an opening balance the first voucher line stands in row 7. Both lines fall on the 4th:
  // O7 stays empty although 100 is outstanding after the first, and the second ends at 100 - 100 =
  // 0, shown by the mark in N8 with no amount.
  Post({1, 4, 4, 1, "1002", "", "", "RMB", Currency(-100)});
  ExpectCells(PrintPageOne(BookOf("1002", 2, "", "", "RMB"), "明细帐.xlsx", "明细帐"),
              {{"A1", "'日        记        帐'"},
               {"L7", "'100'"},
               {"O7", "(empty)"},
               {"M8", "'100'"},
               {"N8", "'平'"},
               {"O8", "(empty)"}},
              "journal");

  AddAccount("1403", "原材料", 3, true);
  AddSubItem("1403", "01", "钢材", 0, "吨");
  Opening("1403", "1000", "3", "01");
  // The unit price is derived: 1000 / 3 = 333.3333 to four places. The credit takes out all 3
  // units, and the remaining quantity of zero prints as an empty cell, not as 0.
  Post({1, 8, 5, 1, "1403", "01", "", "RMB", Currency(-1000), Currency(-3)});
  _LedgerStruct stock = BookOf("1403", 3, "01");
  stock.SubText = "01 钢材";
  stock.UnitText = "吨";
  ExpectCells(PrintPageOne(stock, "数量金额明细帐.xlsx", "数量金额明细帐"),
              {{"D3", "'01 钢材'"},
               {"I3", "'吨'"},
               {"M7", "'3'"},
               {"N7", "'333.3333'"},
               {"O7", "'1000'"},
               {"J8", "'3'"},
               {"K8", "'333.3333'"},
               {"L8", "'1000'"},
               {"M8", "(empty)"},
               {"F8", "(empty)"}},
              "stock");

  for (auto [id, kind] : {std::pair{"6602", 4}, std::pair{"6001", 5}}) {
    AddAccount(id, "费用", kind, true);
    // The last argument places the sub-item: 2 and -2 share the second analysis column, H, under
    // their joined names, while the unused first column, G, stays empty. 9 lands in O, with its
    // name beside the amount in P.
    AddSubItem(id, "01", "工资", 2);
    AddSubItem(id, "02", "福利", -2);
    AddSubItem(id, "04", "杂项", 9);
    // Voucher numbers 40 and 50 keep the two rounds apart. The debits add up to 100 + 8 = 108 in
    // F; for kind 5, the credit side, the same sum shows as -108.
    Post({1, 5, kind * 10, 1, id, "01", "", "RMB", Currency(100)});
    Post({1, 5, kind * 10, 2, id, "04", "", "RMB", Currency(8)});
    ExpectCells(PrintPageOne(BookOf(id, kind), "多栏式明细帐.xlsx", "多栏式明细帐"),
                {{"F6", kind == 4 ? "'(借方)'" : "'(贷方)'"},
                 {"H6", "'工资福利'"},
                 {"G6", "(empty)"},
                 {"F7", kind == 4 ? "'108'" : "'-108'"},
                 {"H7", "'100'"},
                 {"O7", "'8'"},
                 {"P7", "'杂项'"},
                 {"E8", "'  本 月 合 计'"}},
                kind == 4 ? "multi-column debit" : "multi-column credit");
  }
}

// The print worker's way: the template opened by libOleExcelControl.so, the full page recorded once
// printed, the application kept in ExcelApp for the next book.
TEST_P(DetailReadBack, WorkerPathOpensTheTemplateThroughTheSpreadsheetLibrary) {
  AddAccount("1001", "现金", 0);
  // Twenty-five lines fill rows 7 to 31 and row 32 carries 25 * 3 = 75 forward, so page one is
  // full. The other five lines start a second page, which pmFullPages leaves unprinted.
  for (int i = 0; i < 30; ++i) Post({2, 1 + i, i + 1, 1, "1001", "", "", "RMB", Currency(3)});
  TDetailLedger* screen = NewScreen();
  screen->OnReadSetting = [this](const AnsiString& key, bool) { return host->Settings[key]; };
  // The screen asks for the library by its Windows name; the hook checks that name and returns the
  // shared object's handle instead. RTLD_NOW resolves symbols at load, so a missing function shows
  // up here and not at a later call.
  screen->OnLoadLibrary = [](const AnsiString& name) {
    EXPECT_EQ(name, "OleExcelControl.dll");
    return reinterpret_cast<HMODULE>(dlopen(OLEEXCEL_LIBRARY, RTLD_NOW | RTLD_LOCAL));
  };
  _LedgerStruct book = BookOf("1001", 0);
  book.PrintMode = pmFullPages;
  screen->KeepVoucherKinds(&book);
  screen->BuildLedger(screen->OutputTable, screen->OutputSource, screen->OutputQuery, &book, true);
  EXPECT_EQ(screen->OutputToExcel(screen->OutputTable, &book, 0, false), 1);
  screen->RecordPrintedPages(&book);
  // A fatal check, since Kept[0] would be out of range if nothing was printed.
  ASSERT_EQ(printer->Kept.size(), 1u);
  Cells page = ReadCells(printer->Kept[0]);
  EXPECT_EQ(page["M2"], "'1001 - 000 - 00 - 00 - 1'");
  EXPECT_EQ(page["E32"], "'                过  次  页'");
  EXPECT_EQ(page["L32"], "'75'");
  EXPECT_EQ(host->Sql("SELECT Page_No FROM QM_A_PAGES").Rows.size(), 1u);
  // The application is still open after the print, so the test has to close it itself.
  EXPECT_EQ(VarType(screen->ExcelApp), varDispatch);
  CloseSpreadsheet(screen->ExcelApp);
}

ZEL_INSTANTIATE_BOTH_SERVERS(DetailReadBack);

}  // namespace
}  // namespace bookstest
