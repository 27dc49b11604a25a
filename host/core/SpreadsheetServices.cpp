/*
 * Finds, checks, opens, previews and closes the workbooks made from print templates, and keeps the
 * printer choice. OpenExcel files a workbook under the calling thread's id in FHeld; Preview and
 * Close both fetch it through Take, which removes it, so each workbook has one party responsible
 * for closing it. FLock guards the held workbooks, the remembered checks and the printer choice.
 */
#include "SpreadsheetServices.h"

#include <algorithm>
#include <filesystem>

#include "HostFiles.h"
#include "HostUi.h"
#include "oleauto/Spreadsheet.h"
#include "rtl/Exceptions.h"

namespace zelhost {

const char* const PrinterSettingKey = "zelhost.Printer";
const char* const LedgerFormatSettingKey = "ZELModule.LedgerFormat";

AnsiString ShippedLedgerFormat() {
  return "DetailedLedger.FileName=明细帐.xlsx\r\nDetailedLedger.Sheet=明细帐\r\n"
         "StockLedger.FileName=数量金额明细帐.xlsx\r\nStockLedger.Sheet=数量金额明细帐\r\n"
         "ColumnarLedger.FileName=多栏式明细帐.xlsx\r\nColumnarLedger.Sheet=多栏式明细帐\r\n"
         "GeneralLedger.FileName=总帐.xlsx\r\nGeneralLedger.Sheet=总帐\r\n";
}

// The prefix is matched in any letter case and the rest is kept as written: "pdf:/tmp/out" gives
// the folder "/tmp/out". SubString counts from 1, so the folder starts at 5.
PrinterChoice ParsePrinterChoice(const AnsiString& setting) {
  PrinterChoice choice;
  if (setting.SubString(1, 4).UpperCase() == "PDF:")
    choice.PdfFolder = setting.SubString(5, setting.Length());
  else
    choice.Printer = setting;
  return choice;
}

AnsiString PrinterChoiceText(const PrinterChoice& choice) {
  return choice.PdfFolder.empty() ? AnsiString(choice.Printer) : "PDF:" + AnsiString(choice.PdfFolder);
}

// A missing source or an empty target name copies nothing. A file that fails to copy is left out
// of the result, which is sorted because directory order is unspecified.
std::vector<std::string> CopyShippedTemplates(const std::string& from, const std::string& to) {
  std::vector<std::string> copied;
  std::error_code ec;
  if (to.empty() || !std::filesystem::is_directory(from, ec)) return copied;
  std::filesystem::create_directories(to, ec);
  for (const auto& entry : std::filesystem::directory_iterator(from, ec)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".xlsx") continue;
    std::filesystem::path target = std::filesystem::path(to) / entry.path().filename();
    if (std::filesystem::exists(target, ec)) continue;
    if (std::filesystem::copy_file(entry.path(), target, ec)) copied.push_back(entry.path().filename().string());
  }
  std::sort(copied.begin(), copied.end());
  return copied;
}

SpreadsheetServices::SpreadsheetServices(std::string templatesFolder, std::function<HostUi&()> ui)
    : FFolder(std::move(templatesFolder)), FUi(std::move(ui)) {}

// Takes no lock, so no other thread may still be using the object.
SpreadsheetServices::~SpreadsheetServices() {
  for (auto& [thread, app] : FHeld) CloseSpreadsheet(app);
}

bool SpreadsheetServices::CheckTemplate(const AnsiString& file) {
  if (file.IsEmpty()) return false;
  std::string path = TemplatePath(FFolder, file);
  std::lock_guard<std::mutex> lock(FLock);
  if (path.empty()) {
    // The "?" keeps entries for missing files apart from those under real paths. A new entry has
    // Size -1 and is logged; Size then becomes 0, which silences repeats until the file is found
    // and the entry erased.
    Checked& seen = FChecks["?" + std::string(file)];
    if (seen.Size != 0) FUi().Log("找不到格式文件 " + file);
    seen.Size = 0;
    return false;
  }
  FChecks.erase("?" + std::string(file));
  // The file is opened again only when it has changed since the last check.
  std::error_code ec;
  long long stamp = std::filesystem::last_write_time(path, ec).time_since_epoch().count();
  long long size = static_cast<long long>(std::filesystem::file_size(path, ec));
  Checked& seen = FChecks[path];
  if (seen.Stamp == stamp && seen.Size == size) return seen.Ok;
  AnsiString problem = SpreadsheetProblem(path);
  seen = {stamp, size, problem.IsEmpty()};
  if (!seen.Ok) FUi().Log("格式文件 " + file + " 不能使用: " + problem);
  return seen.Ok;
}

Variant SpreadsheetServices::OpenExcel(const AnsiString& file, const AnsiString& sheet) {
  // Close takes FLock itself and the mutex is not recursive, so this must run before the lock
  // below. The slow opening also stays outside the lock.
  Close();
  std::string path = TemplatePath(FFolder, file);
  if (path.empty()) {
    FUi().Log("找不到格式文件 " + file);
    return Variant();
  }
  Variant app;
  try {
    app = OpenSpreadsheet(path, sheet);
  } catch (const EOleError& e) {
    FUi().Log("格式文件 " + file + " 不能打开: " + e.Message);
    return Variant();
  }
  std::lock_guard<std::mutex> lock(FLock);
  FHeld[std::this_thread::get_id()] = app;
  return app;
}

// Moves the calling thread's workbook out of FHeld; the caller must now close it or pass it on.
// Gives an empty variant when the thread holds none.
Variant SpreadsheetServices::Take() {
  std::lock_guard<std::mutex> lock(FLock);
  auto it = FHeld.find(std::this_thread::get_id());
  if (it == FHeld.end()) return Variant();
  Variant app = it->second;
  FHeld.erase(it);
  return app;
}

// After this the thread holds nothing, so a following Close does not touch the workbook in the
// preview.
void SpreadsheetServices::Preview() {
  Variant app = Take();
  if (VarType(app) == varDispatch) FUi().PreviewSheet(app);
}

void SpreadsheetServices::Close() {
  Variant app = Take();
  CloseSpreadsheet(app);
}

void SpreadsheetServices::SetPrinterChoice(PrinterChoice choice) {
  std::lock_guard<std::mutex> lock(FLock);
  FPrinter = std::move(choice);
}

PrinterChoice SpreadsheetServices::CurrentPrinterChoice() {
  std::lock_guard<std::mutex> lock(FLock);
  return FPrinter;
}

int SpreadsheetServices::HeldCount() {
  std::lock_guard<std::mutex> lock(FLock);
  return static_cast<int>(FHeld.size());
}

}  // namespace zelhost
