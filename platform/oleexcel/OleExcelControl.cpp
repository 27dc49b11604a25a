// libOleExcelControl.so: opens a print template in the spreadsheet application for the ledgers'
// print worker, and closes it again. Everything it hands out is an object of the platform's
// spreadsheet library, which the host keeps loaded, so it stays valid after this library is freed.
#include "oleauto/Spreadsheet.h"

extern "C" {

// Fills *excel with an application that has the template `file` open and `sheet` active. The name
// is a plain file name of the template folder; a name with a path part, a missing or damaged
// template or a sheet that does not exist leave *excel empty. What *excel held before (an
// application this function opened) is closed first. The flag is not used.
__attribute__((visibility("default"))) void OpenOleExcel(Variant* excel, bool* /*flag*/, const char* file,
                                                         const char* sheet) {
  if (!excel) return;
  try {
    CloseSpreadsheet(*excel);
    *excel = Variant();
    std::string path = SpreadsheetTemplatePath(AnsiString(file));
    if (path.empty()) return;
    *excel = OpenSpreadsheet(path, AnsiString(sheet));
  } catch (...) {
    *excel = Variant();
  }
}

// Closes every workbook of the application in *excel and empties it.
__attribute__((visibility("default"))) void CloseOleExcel(Variant* excel, bool* /*flag*/) {
  if (!excel) return;
  try {
    CloseSpreadsheet(*excel);
  } catch (...) {}
  *excel = Variant();
}
}
