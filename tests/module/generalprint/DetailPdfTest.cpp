// One detail-ledger page printed from the screen into the shipped template, read back from the PDF
// that the desktop's painter draws of it.
#include <gtest/gtest.h>

#include <string>

#include "books/Detailledgers.h"
#include "module/books/BooksFixture.h"
#include "module/generalprint/PdfPrinter.h"
#include "oleauto/Spreadsheet.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace bookstest {
namespace {

class DetailPdf : public PdfPrintTest {
 protected:
  void SetUp() override {
    BooksTest::SetUp();
    if (IsSkipped()) return;
    SetUpPrinting("zel-detail-pdf", "DetailedLedger.FileName=明细帐.xlsx\nDetailedLedger.Sheet=明细帐");
  }
};

TEST_P(DetailPdf, APrintedPageShowsTheBookInThePdf) {
  AddAccount("1001", "现金", 0);
  Opening("1001", "1000");
  Post({1, 5, 1, 1, "1001", "", "", "RMB", Currency::Parse("1234.5")});
  _LedgerStruct cash = BookOf("1001", 0);
  cash.ItemText = "1001 现金";
  TDetailLedger* screen = NewScreen();
  screen->OnReadSetting = [this](const AnsiString& key, bool) { return host->Settings[key]; };
  host->Script.ExcelObject = OpenSpreadsheet(std::string(ZEL_TEMPLATE_DIR) + "/明细帐.xlsx", "明细帐");
  screen->BuildLedger(screen->LedgerTable, screen->BookDataSet, screen->ADOQuery, &cash, false);
  EXPECT_EQ(screen->OutputToExcel(screen->LedgerTable, &cash, 1, false), 1);
  CloseSpreadsheet(host->Script.ExcelObject);
  ASSERT_EQ(printer->Pdfs.size(), 1u);
  // The PDF's text without its blanks, which the page layout spreads as the cell widths give.
  auto unspaced = [](std::string text) {
    std::erase(text, ' ');
    return text;
  };
  std::string pdf = unspaced(PdfText(printer->Pdfs[0]));
  for (const char* text :
       {"科目:1001现金", "1001-000-00-00-1", "2008年", "上年结转", "张三", "1234.5", "借2234.5", "本月合计"})
    EXPECT_NE(pdf.find(text), std::string::npos) << text << " in\n" << pdf;
}

ZEL_INSTANTIATE_BOTH_SERVERS(DetailPdf);

}  // namespace
}  // namespace bookstest
