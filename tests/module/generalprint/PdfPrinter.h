#pragma once
// A test printer that keeps the workbook and a PDF of the pages of every PrintOut, the PDF drawn by
// the desktop's own painter, and the PDF's text as pdftotext (Debian's poppler-utils) reads it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/qt/SheetPainter.h"
#include "module/books/BooksFixture.h"

namespace bookstest {

class PdfKeepingPrinter : public KeepingPrinter {
 public:
  using KeepingPrinter::KeepingPrinter;
  void PrintOut(const TSheetPrintJob& job) override {
    KeepingPrinter::PrintOut(job);
    Pdfs.push_back(Folder + "/printed-" + std::to_string(Kept.size()) + ".pdf");
    zelqt::WriteSheetPdf(QString::fromStdString(Pdfs.back()), job.Pages, QString::fromStdString(job.DocumentName));
  }
  std::vector<std::string> Pdfs;
};

inline std::string PdfText(const std::string& path) {
  std::string text;
  FILE* p = popen(("pdftotext -layout '" + path + "' -").c_str(), "r");
  if (!p) return text;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
  EXPECT_EQ(pclose(p), 0) << "pdftotext could not read " << path;
  return text;
}

// A books suite whose prints go to a PdfKeepingPrinter in a folder of its own, with the shipped
// templates and the ledger setting `LedgerFormat`; Qt runs offscreen for the painter.
class PdfPrintTest : public BooksTest {
 protected:
  static void SetUpTestSuite() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "test_generalprint";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
  void SetUpPrinting(const char* folderName, const char* ledgerFormat) {
    folder = std::filesystem::temp_directory_path() /
             (std::string(folderName) + "-" + std::to_string(::getpid()) + "-" + zeltest::ServerName(GetParam()));
    std::filesystem::create_directories(folder);
    SetSpreadsheetTemplateFolder(ZEL_TEMPLATE_DIR);
    printer = std::make_shared<PdfKeepingPrinter>(folder.string());
    previous = SetSheetPrinter(printer);
    host->Settings["ZELModule.LedgerFormat"] = ledgerFormat;
  }
  void TearDown() override {
    if (printer) SetSheetPrinter(previous);
    std::filesystem::remove_all(folder);
    BooksTest::TearDown();
  }
  std::filesystem::path folder;
  std::shared_ptr<PdfKeepingPrinter> printer;
  std::shared_ptr<TSheetPrinter> previous;
};

}  // namespace bookstest
