#pragma once
// What the ledgers' spreadsheet outputs share: writing a cell, the bottom border of a page row,
// the loop over a book's pages, holding the line table's position and controls for the length of an output, and opening
// a template on the print worker through the spreadsheet library.
#include <functional>

#include "db/DataSet.h"
#include "rtl/Variant.h"

class TUserForm;

void SetLedgerCell(const Variant& sheet, int row, int column, const Variant& value);

// The template a ledger prints through, as the settings name it at the moment of the print:
// `ledgerFormat` is the setting "ZELModule.LedgerFormat", `key` the ledger's name in it
// ("DetailedLedger", "StockLedger", "ColumnarLedger", "GeneralLedger").
struct TLedgerTemplate {
  AnsiString File;
  AnsiString Sheet;
};
TLedgerTemplate LedgerTemplateOf(const AnsiString& ledgerFormat, const AnsiString& key);

// Why a ledger's template cannot be used, naming it (or saying none is chosen) and where another
// is chosen; `book` is the ledger's name for the user ("总帐").
AnsiString LedgerTemplateRefusal(const AnsiString& file, const AnsiString& book);

// The cells from column A of `firstRow` to `lastColumn` of `lastRow` ("A7:P32").
AnsiString LedgerRange(int firstRow, int lastRow, const AnsiString& lastColumn);

// Borders item 4 (the bottom edge) of the range from column A to `lastColumn` in `row`.
Variant LedgerRowBorder(const Variant& sheet, int row, const AnsiString& lastColumn);

// A page of the template made ready: `range` cleared, and rows `firstRow` up to `lastRow` ruled
// below, every fifth in a heavier line.
void ClearLedgerPage(const Variant& sheet, const AnsiString& range, int firstRow, int lastRow,
                     const AnsiString& lastColumn);

// Moves the table to the line after the one written in `row`; a carry or total line (voucher
// number 0) that the book's end or an entry follows, above the page's last row, gets a double
// bottom edge.
void NextLedgerLine(TDataSet* table, const Variant& sheet, int row, int lastRow, const AnsiString& lastColumn);

// A book's pages in a template's sheet: where a page's lines go, and how a page is filled.
struct TLedgerPages {
  Variant Workbook;
  Variant Sheet;
  // A page's rows, the range cleared before it is written, and the last column its rows are ruled to.
  int FirstRow = 0;
  int LastRow = 0;
  AnsiString ClearRange;
  AnsiString LastColumn;
  // The pages to output; the table stands on the first line of page `First`.
  int First = 0;
  int Last = 0;
  bool Preview = false;
  // A page's own heading (with its number), and the table's current line written into a row.
  std::function<void(int page)> WriteHeading{};
  std::function<void(int row)> WriteLine{};
  // Told of each page sent to the printer.
  std::function<void(int page)> Printed{};
};

// Writes the pages one after another into the sheet, a page's lines until the book, the page or
// the page's rows end, and prints each; a preview shows the first page through the screen's host
// and prints nothing.
void OutputLedgerPages(TUserForm* screen, TDataSet* table, const TLedgerPages& pages);

// Disables the table's controls; puts the table back on its record and gives its controls back,
// however the output ends.
class TLedgerTableHold {
 public:
  explicit TLedgerTableHold(TDataSet* table);
  ~TLedgerTableHold();
  TLedgerTableHold(const TLedgerTableHold&) = delete;
  TLedgerTableHold& operator=(const TLedgerTableHold&) = delete;

 private:
  TDataSet* Table;
  int RecNo;
};

// The print worker's way to a template: "OpenOleExcel" of the spreadsheet library, loaded through
// the screen's host, fills `excel` (it closes what `excel` held before). The name goes as stored:
// the library resolves it in the host's template folder only. `excel` stays empty when the library
// or its export is missing or the call raises.
void OpenLedgerTemplateByLibrary(TUserForm* screen, Variant& excel, const AnsiString& file, const AnsiString& sheet);
