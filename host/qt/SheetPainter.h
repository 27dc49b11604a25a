#pragma once
// Drawing the pages of a spreadsheet print (oleauto's TSheetPage, laid out in points) with Qt: onto
// any paint device, into an image for the preview, into a PDF file, or onto a printer. And the
// host's printer for PrintOut: PDF files into a folder, or a printer.
#include <QImage>
#include <QString>
#include <functional>
#include <mutex>
#include <vector>

#include "core/SpreadsheetServices.h"
#include "oleauto/Spreadsheet.h"

class QPainter;
class QPrinter;

namespace zelhost {
class Host;
}

namespace zelqt {

// The desktop's spreadsheet output: PrintOut goes to the host's printer choice, and the templates
// shipped beside the program are copied into the host's templates folder where it lacks them.
void InstallSheetOutput(zelhost::Host& host);
void RemoveSheetOutput();

// Draws `page` with the painter's user units as points, from its origin. The paper is not filled.
void PaintSheetPage(QPainter& painter, const TSheetPage& page);
// The page on white paper at `dpi` dots per inch.
QImage RenderSheetPage(const TSheetPage& page, double dpi);
// Writes the pages into one PDF file, each on paper of its own size. Raises EOleError when the file
// cannot be written.
void WriteSheetPdf(const QString& file, const std::vector<TSheetPage>& pages, const QString& title);
// Prints the pages on a printer that is set up (its paper follows each page's orientation).
void PrintSheetPages(QPrinter& printer, const std::vector<TSheetPage>& pages);

// Hands `job` to the installed sheet printer, where every print of the desktop goes; a print that
// cannot be made says why in a message. A job without a workbook refuses to keep a copy.
void PrintJobOrSayWhy(TSheetPrintJob job);

// PrintOut for the desktop: where each job goes is asked for every job, so a changed setting
// applies at once. A PDF folder gets one file a job, named after the document and the time.
class QtSheetPrinter : public TSheetPrinter {
 public:
  explicit QtSheetPrinter(std::function<zelhost::PrinterChoice()> choice) : FChoice(std::move(choice)) {}
  void PrintOut(const TSheetPrintJob& job) override;
  // The file a job goes to in a PDF folder (unique within the folder).
  static QString PdfFileName(const QString& folder, const AnsiString& documentName);

 private:
  std::function<zelhost::PrinterChoice()> FChoice;
  std::mutex FLock;  // one job at a time, from whichever thread prints
};

}  // namespace zelqt
