#pragma once
// The host's spreadsheet services: checking a print template, opening it for a screen's output,
// showing the filled workbook in the preview and closing it again. The host holds the workbook of
// each OnOpenExcel (one per calling thread, so the print worker and the screens never close each
// other's) until OnExcelClose, until its preview window closes, or until the same thread's next
// OnOpenExcel, so a long session does not pile workbooks up.
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "rtl/Variant.h"

namespace zelhost {

class HostUi;

// Where PrintOut goes: a printer (empty name: the system's default) or PDF files into a folder.
struct PrinterChoice {
  std::string Printer;
  std::string PdfFolder;  // when set, every PrintOut writes a PDF file here
};

// The setting that keeps a user's printer choice: a printer name, or "PDF:" and a folder.
extern const char* const PrinterSettingKey;
PrinterChoice ParsePrinterChoice(const AnsiString& setting);
AnsiString PrinterChoiceText(const PrinterChoice& choice);

// The module's setting that names the ledgers' templates, and its value for the templates shipped
// beside the program, which a new account set starts with.
extern const char* const LedgerFormatSettingKey;  // "ZELModule.LedgerFormat"
AnsiString ShippedLedgerFormat();

// Copies each .xlsx file of `from` (the templates shipped beside the program) that `to` does not
// have yet into `to`, creating it; a template the user has changed is never overwritten. Returns the
// names copied.
std::vector<std::string> CopyShippedTemplates(const std::string& from, const std::string& to);

class SpreadsheetServices {
 public:
  // `ui` gives the front end of the moment (its log and its preview window).
  SpreadsheetServices(std::string templatesFolder, std::function<HostUi&()> ui);
  // Closes every workbook still held.
  ~SpreadsheetServices();
  SpreadsheetServices(const SpreadsheetServices&) = delete;
  SpreadsheetServices& operator=(const SpreadsheetServices&) = delete;

  // OnCheckTemplate: true when `file` names a workbook of the templates folder that opens. A
  // refusal is logged with its reason once for each state of the file.
  bool CheckTemplate(const AnsiString& file);
  // OnOpenExcel: the spreadsheet application with the template open and `sheet` active; an empty
  // variant (the reason logged) when it cannot be opened. Closes this thread's workbook first.
  Variant OpenExcel(const AnsiString& file, const AnsiString& sheet);
  // OnExcelPreview: hands this thread's workbook to the preview window, which closes it when it
  // closes.
  void Preview();
  // OnExcelClose: closes this thread's workbook.
  void Close();

  // The workbooks held now (not counting those the preview windows hold).
  int HeldCount();

  // The printer choice of the logged-on user, kept here so that a print from any thread reads it
  // without the database.
  void SetPrinterChoice(PrinterChoice choice);
  PrinterChoice CurrentPrinterChoice();

 private:
  Variant Take();

  std::string FFolder;
  std::function<HostUi&()> FUi;
  std::mutex FLock;
  std::map<std::thread::id, Variant> FHeld;
  struct Checked {
    long long Stamp = 0;
    long long Size = -1;
    bool Ok = false;
  };
  std::map<std::string, Checked> FChecks;
  PrinterChoice FPrinter;
};

}  // namespace zelhost
