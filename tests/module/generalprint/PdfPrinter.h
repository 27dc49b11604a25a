#pragma once
// A test printer that keeps the workbook and a PDF of the pages of every PrintOut, the PDF drawn by
// the desktop's own painter, and the PDF's text as pdftotext (Debian's poppler-utils) reads it.
#include <gtest/gtest.h>

#include <cstdio>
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

}  // namespace bookstest
