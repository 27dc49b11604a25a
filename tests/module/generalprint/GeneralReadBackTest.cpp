// One general-ledger page printed by the print worker into the shipped template, read back by
// independent readers: the kept workbook with openpyxl, the page's PDF with pdftotext.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "books/Generalledgers.h"
#include "module/books/BooksFixture.h"
#include "module/generalprint/PdfPrinter.h"
#include "oleauto/Spreadsheet.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

// Under the leak checker: what the system's font and window libraries keep for the whole process
// is theirs, not ours.
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer finds this function by its unmangled C name, so it stays outside the namespaces.
  // Each line of the string is one pattern, and a leak is ignored when a frame of its allocation
  // stack matches one.
  return "leak:libfontconfig.so\nleak:libQt6Core.so\nleak:libQt6Gui.so\nleak:libQt6Widgets.so\nleak:libglib-2.0.so\n";
}

namespace bookstest {
namespace {

class GeneralReadBack : public PdfPrintTest {
 protected:
  void SetUp() override {
    // A skip raised in the base only returns from that function, so it has to be asked for again
    // here. SetUpPrinting writes into host->Settings and needs the set-up finished.
    BooksTest::SetUp();
    if (IsSkipped()) return;
    SetUpPrinting("zel-general-read", "GeneralLedger.FileName=总帐.xlsx\nGeneralLedger.Sheet=总帐");
  }
};

TEST_P(GeneralReadBack, OnePrintedPageHoldsTheBookAsPlainTextAndTextStaysText) {
  // A voucher kind whose name would be a formula if it went in as one.
  host->Sql(
      "INSERT INTO QM_A_VOUCHER (Inc, Id, Name, ForShort, LockYear, LockMonth) VALUES (1, '02', '=1+1', '收', 2007, "
      "12)");
  AddAccount("1001", "现金", 0);
  Opening("1001", "1000");
  // The balances follow from these three lines: 1000 + 300 - 120.5 = 1179.5, then + 50 = 1229.5 in
  // I9. March adds 0.01 and takes 2000, which leaves -770.49, printed in row 11 as 770.49 on the
  // credit side.
  AddSummary({1, 9, 1, "01", 1, 2, "1001", "300", "120.5", 2});
  AddSummary({1, 20, 2, "02", 1, 1, "1001", "50", "0", 1});
  AddSummary({3, 15, 1, "01", 1, 2, "1001", "0.01", "2000", 2});
  TGeneralLedger* screen = host->CreateScreen<TGeneralLedger>();
  // Whatever library name the screen asks for, it gets the one built for the tests. RTLD_NOW makes
  // an unresolved symbol fail at the load and not in the middle of printing.
  screen->OnLoadLibrary = [](const AnsiString&) {
    return reinterpret_cast<HMODULE>(dlopen(OLEEXCEL_LIBRARY, RTLD_NOW | RTLD_LOCAL));
  };
  _LedgerStruct book = BookOf("1001", 6);
  book.ItemText = "现金";
  screen->BuildLedger(screen->OutputTable, screen->OutputSource, screen->OutputQuery, &book, true);
  EXPECT_EQ(screen->OutputToExcel(screen->OutputTable, &book, 0, false), 1);
  // This must stop the test, because Kept[0] and Pdfs[0] are read below.
  ASSERT_EQ(printer->Kept.size(), 1u);

  std::map<std::string, std::string> cells = ReadCells(printer->Kept[0]);
  // Text comes back in quotes and numbers come back bare. So '1000' in I7 shows an amount stored
  // as text, while the month and day in A8 and B8 are numbers. Row 13 carries the totals of both
  // months: 350 + 0.01 = 350.01 and 120.5 + 2000 = 2120.5.
  const std::map<std::string, std::string> expected = {{"C2", "'1001  现金'"},
                                                       {"H2", "'1001 - 1'"},
                                                       {"A5", "'2008年'"},
                                                       {"A7", "1"},
                                                       {"B7", "1"},
                                                       {"C7", "(empty)"},
                                                       {"D7", "'    上  年  结  转'"},
                                                       {"H7", "'借'"},
                                                       {"I7", "'1000'"},
                                                       {"A8", "1"},
                                                       {"B8", "9"},
                                                       {"C8", "1"},
                                                       {"D8", "'记帐凭证 1 - 2 号'"},
                                                       {"E8", "'2'"},
                                                       {"F8", "'300'"},
                                                       {"G8", "'120.5'"},
                                                       {"H8", "(empty)"},
                                                       {"D9", "'=1+1 1 - 1 号'"},
                                                       {"I9", "'1229.5'"},
                                                       {"D10", "'  本 月 合 计'"},
                                                       {"F10", "'350'"},
                                                       {"B10", "31"},
                                                       {"G11", "'2000'"},
                                                       {"H11", "'贷'"},
                                                       {"I11", "'770.49'"},
                                                       {"F13", "'350.01'"},
                                                       {"G13", "'2120.5'"},
                                                       {"A14", "(empty)"}};
  // A cell the reader does not list counts as empty, so an expected "(empty)" holds for a missing
  // cell too. A14 is there to show that nothing follows the totals in row 13.
  for (const auto& [cell, value] : expected) {
    auto it = cells.find(cell);
    EXPECT_EQ(it == cells.end() ? std::string("(empty)") : it->second, value) << cell;
  }
  std::string pdf = PdfText(printer->Pdfs[0]);
  // The account title is looked for with one blank, though C2 holds two: the layout text of a PDF
  // does not keep the blanks of a cell one for one.
  for (const char* text :
       {"1001 现金", "1001 - 1", "2008年", "记帐凭证 1 - 2 号", "=1+1 1 - 1 号", "1229.5", "770.49", "2120.5"})
    EXPECT_NE(pdf.find(text), std::string::npos) << text << " in\n" << pdf;
  // No page records.
  EXPECT_TRUE(host->Sql("SELECT Page_No FROM QM_A_PAGES").Rows.empty());
  CloseSpreadsheet(screen->ExcelApp);
}

ZEL_INSTANTIATE_BOTH_SERVERS(GeneralReadBack);

}  // namespace
}  // namespace bookstest
