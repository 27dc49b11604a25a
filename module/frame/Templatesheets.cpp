/*
 * Lists a workbook's worksheets through late-bound calls on the automation object the host hands
 * over; a missing service or refused file ends the call before Excel is asked for.
 */
#include "frame/Templatesheets.h"

#include "rtl/Exceptions.h"

std::vector<AnsiString> TemplateSheetNames(TUserForm* screen, const AnsiString& file) {
  std::vector<AnsiString> names;
  if (file.IsEmpty() || !screen->OnCheckTemplate || !screen->OnOpenExcel || !screen->OnCheckTemplate(file))
    return names;
  try {
    Variant app = screen->OnOpenExcel(file, AnsiString());
    if (VarType(app) == varDispatch) {
      Variant sheets = app.OlePropertyGet("ActiveWorkBook").OlePropertyGet("Worksheets");
      int count = sheets.OlePropertyGet("Count").AsInteger();
      for (int i = 1; i <= count; ++i)
        names.push_back(sheets.OlePropertyGet("Item", i).OlePropertyGet("Name").AsString());
    }
  } catch (const Exception&) {
    // Drops names gathered before the failure, so callers never see a partial list.
    names.clear();
  }
  if (screen->OnExcelClose) screen->OnExcelClose();
  return names;
}
