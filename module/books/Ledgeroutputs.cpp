/*
 * Fills one spreadsheet sheet with a ledger's pages in turn and prints or previews it.
 * OutputLedgerPages drives the work: the caller's callbacks write the heading and lines,
 * ClearLedgerPage resets the sheet before each page, and NextLedgerLine advances the table. The
 * remaining functions find and open the template, and a hold object keeps the table's position
 * during the output.
 */
#include "books/Ledgeroutputs.h"

#include "frame/Userforms.h"
#include "rtl/Strings.h"
#include "winapi/Library.h"

namespace {

// The stdcall export of the spreadsheet library that opens a template.
using TOpenOleExcel = void (*)(Variant* Excel, bool* Flag, const char* File, const char* Sheet);

}  // namespace

void SetLedgerCell(const Variant& sheet, int row, int column, const Variant& value) {
  sheet.OlePropertyGet("Cells", row, column).OlePropertySet("Value", value);
}

TLedgerTemplate LedgerTemplateOf(const AnsiString& ledgerFormat, const AnsiString& key) {
  // The setting is read as Name=Value lines, so key "StockLedger" looks up "StockLedger.FileName"
  // and "StockLedger.Sheet".
  TStringList list;
  list.SetText(ledgerFormat);
  return {list.Values(key + ".FileName"), list.Values(key + ".Sheet")};
}

AnsiString LedgerTemplateRefusal(const AnsiString& file, const AnsiString& book) {
  const char* where = "请在 系统 → ZEL 财务模块设置 中选择";
  if (file.IsEmpty()) return "没有设置" + book + "的格式文件: " + where;
  return "模板 " + file + " 不能使用: " + where + book + "的格式文件";
}

AnsiString LedgerRange(int firstRow, int lastRow, const AnsiString& lastColumn) {
  return "A" + IntToStr(firstRow) + ":" + lastColumn + IntToStr(lastRow);
}

Variant LedgerRowBorder(const Variant& sheet, int row, const AnsiString& lastColumn) {
  return sheet.OlePropertyGet("Range", LedgerRange(row, row, lastColumn)).OlePropertyGet("Borders", 4);
}

void ClearLedgerPage(const Variant& sheet, const AnsiString& range, int firstRow, int lastRow,
                     const AnsiString& lastColumn) {
  sheet.OlePropertyGet("Range", range).OleProcedure("ClearContents");
  // The sheet is reused for every page, so this ruling also removes the double edges of the page
  // before. With rows 7 to 32, rows 11, 16, 21, 26 and 31 get weight 2, and row 32 is left alone.
  for (int r = firstRow; r < lastRow; ++r) {
    Variant border = LedgerRowBorder(sheet, r, lastColumn);
    border.OlePropertySet("LineStyle", 1);
    border.OlePropertySet("Weight", r % 5 == 1 ? 2 : 1);
  }
}

void NextLedgerLine(TDataSet* table, const Variant& sheet, int row, int lastRow, const AnsiString& lastColumn) {
  TField* vouNo = table->FieldByName("Vou_No");
  // Must be read before Next, because afterwards the same field object shows the following line.
  // Of two total lines in a row, only the second gets the double edge.
  bool totalLine = vouNo->AsInteger() == 0;
  table->Next();
  if (totalLine && row < lastRow && (table->Eof() || vouNo->AsInteger() != 0))
    LedgerRowBorder(sheet, row, lastColumn).OlePropertySet("LineStyle", 9);
}

void OutputLedgerPages(TUserForm* screen, TDataSet* table, const TLedgerPages& pages) {
  TField* pageNo = table->FieldByName("Page_No");
  int page = pages.First;
  for (;;) {
    pages.WriteHeading(page);
    ClearLedgerPage(pages.Sheet, pages.ClearRange, pages.FirstRow, pages.LastRow, pages.LastColumn);
    int row = pages.FirstRow;
    for (;;) {
      pages.WriteLine(row);
      NextLedgerLine(table, pages.Sheet, row, pages.LastRow, pages.LastColumn);
      ++row;
      // The line is written before this test, so the table must already stand on a line of the
      // page.
      if (table->Eof() || pageNo->AsInteger() != page || row > pages.LastRow) break;
    }
    pages.Workbook.OlePropertySet("Saved", true);
    if (pages.Preview) {
      screen->OnExcelPreview();
      return;
    }
    pages.Sheet.OleProcedure("PrintOut");
    if (pages.Printed) pages.Printed(page);
    ++page;
    // Searching for record 1 of the next page also skips lines that did not fit above LastRow; a
    // missing page ends the output.
    if (page > pages.Last || !table->Locate("Page_No;Rec_No", std::vector<Variant>{Variant(page), Variant(1)})) return;
  }
}

TLedgerTableHold::TLedgerTableHold(TDataSet* table) : Table(table), RecNo(table->RecNo()) { Table->DisableControls(); }

TLedgerTableHold::~TLedgerTableHold() {
  try {
    // Skipped when the table was closed or now has fewer records than the remembered position.
    if (Table->Active() && RecNo > 0 && RecNo <= Table->RecordCount()) Table->SetRecNo(RecNo);
  } catch (...) {
    // The position is a convenience; the controls must come back in any case.
  }
  Table->EnableControls();
}

void OpenLedgerTemplateByLibrary(TUserForm* screen, Variant& excel, const AnsiString& file, const AnsiString& sheet) {
  HMODULE library = screen->OnLoadLibrary("OleExcelControl.dll");
  if (!library) return;
  if (auto open = reinterpret_cast<TOpenOleExcel>(GetProcAddress(library, "OpenOleExcel"))) {
    bool flag = false;
    try {
      open(&excel, &flag, file.IsEmpty() ? nullptr : file.c_str(), sheet.IsEmpty() ? nullptr : sheet.c_str());
    } catch (...) {
      // Counted as not opened by the caller.
    }
  }
  // Reached even when the export is missing or the call raised, so each successful load is
  // released once.
  FreeLibrary(library);
}
