// The detail ledger's spreadsheet output: pages of a built book copied into the template of its
// layout, then printed page by page (or the first page shown for preview). The screen opens the
// template through the host; the print worker through libOleExcelControl.so.
#include <cstdlib>
#include <memory>

#include "books/Detailledgers.h"
#include "books/Ledgeroutputs.h"
#include "shared/Ledgerkinds.h"

namespace {

// Clearing starts at this row. The title, account and column headings are written in rows 1 to 6,
// so they stay in place from page to page.
constexpr int FirstPageRow = 7;
constexpr int LastPageRow = FirstPageRow + DetailPageLines - 1;  // 32
// Every layout's page is cleared as wide as the widest, the columnar one.
const char* const ClearedLastColumn = "P";

// What one layout needs: the template file and sheet, the name used when the template is refused,
// and the last column its lines reach.
struct TTemplateNames {
  TLedgerTemplate Template;
  AnsiString Book;
  AnsiString LastColumn;
};

// Stock and columnar books are picked out first; every other kind shares the three-column
// template. Columnar lines end at P because their note goes in column 16, while the others end
// with Col_9 in column 15, O.
TTemplateNames TemplateOf(const AnsiString& ledgerFormat, int kind) {
  if (kind == lkStock) return {LedgerTemplateOf(ledgerFormat, "StockLedger"), "存货分类帐", "O"};
  if (IsColumnar(kind)) return {LedgerTemplateOf(ledgerFormat, "ColumnarLedger"), "多栏式明细帐", "P"};
  return {LedgerTemplateOf(ledgerFormat, "DetailedLedger"), "三栏式明细帐", "O"};
}

}  // namespace

// Returns 1 once the pages have gone through, and 0 when no page is in range or the first page was
// not built. Failures return what OutputFailed makes of the reason for the screen or the worker.
int TDetailLedger::OutputToExcel(TDataSet* Table, _LedgerStruct* Book, int Page, bool Preview) {
  bool worker = Table != LedgerTable;
  auto failed = [&](const AnsiString& why) { return OutputFailed(worker, why); };

  // 1. The pages asked for.
  TPageRange range = LedgerPageRange(*Book, Page);
  if (range.Empty()) return 0;
  // 2. The template of the book's kind.
  TTemplateNames names = TemplateOf(OnReadSetting("ZELModule.LedgerFormat", true), Book->Ledger);
  // 3. to 5. The table held on the first line of the first page; the template must be there.
  TLedgerTableHold hold(Table);
  Table->First();
  const AnsiString& file = names.Template.File;
  if (file.IsEmpty() || !OnCheckTemplate(file)) return failed(LedgerTemplateRefusal(file, names.Book));
  const std::vector<Variant> firstLine{Variant(range.First), Variant(1)};
  // BuildLedger gives each page a line numbered 1: the opening or carry-in line, or the first
  // entry when the book opens without a balance. Not finding it means the page is not in the
  // table.
  if (!Table->Locate("Page_No;Rec_No", firstLine)) return 0;

  TStringList* columns = worker ? TaskColumnList : ColumnList;
  // An unknown voucher code yields empty text, which leaves its cell unwritten.
  auto voucherKind = [Book](const AnsiString& code) {
    auto kind = Book->VoucherKinds.find(code);
    return kind == Book->VoucherKinds.end() ? AnsiString() : kind->second;
  };
  int kind = Book->Ledger;
  try {
    // 6. The template, by the host or by the spreadsheet library; its name is resolved in the
    // host's template folder only.
    if (worker && !OnCheckTemplate(file)) return failed(LedgerTemplateRefusal(file, names.Book));
    Variant excel = OpenOutputTemplate(worker, file, names.Template.Sheet);
    if (VarType(excel) != varDispatch) return failed("模板 " + file + " 打不开");

    // 7. and 8. The sheet and its headings.
    Variant workbook = excel.OlePropertyGet("ActiveWorkBook");
    Variant sheet = workbook.OlePropertyGet("ActiveSheet");
    // Only the kinds sharing the three-column template get a title here; stock and columnar sheets
    // keep their template's own.
    if (kind == lkJournal) SetLedgerCell(sheet, 1, 1, "日        记        帐");
    if (kind == lkThreeColumn || kind == lkForeignCurrency) SetLedgerCell(sheet, 1, 1, "明    细    分    类    帐");
    SetLedgerCell(sheet, 2, 4, Book->ItemText);
    if (kind <= lkJournal) {
      SetLedgerCell(sheet, 3, 4, Book->SubText + "  " + Book->Sec_Id + " " + Book->SecText);
      SetLedgerCell(sheet, 3, 13, kind == lkThreeColumn ? AnsiString() : Book->Curr_Id + "  " + Book->CurrText);
    } else if (kind == lkStock) {
      SetLedgerCell(sheet, 3, 4, Book->SubText);
      SetLedgerCell(sheet, 3, 9, Book->UnitText);
      SetLedgerCell(sheet, 3, 13, Book->SecText);
    } else {
      SetLedgerCell(sheet, 3, 4, Book->SecText);
      SetLedgerCell(sheet, 6, 6, kind == lkColumnarDebit ? "(借方)" : "(贷方)");
      // Analysis columns 1 to 8 head sheet columns 7 to 14. The sign of a ".Column" value only
      // sets the direction of amounts, so -3 and 3 both head column 9, and the names of sub-items
      // sharing a column are joined. Column 9 has no heading because the builder puts its
      // sub-item's name in each line's note.
      for (int c = 1; c <= 8; ++c) {
        AnsiString heading;
        for (int i = 0; i < columns->Count(); ++i) {
          AnsiString name = columns->Names(i);
          int dot = name.Pos(".Column");
          if (dot == 0 || std::abs(StrToIntDef(columns->ValueFromIndex(i), 0)) != c) continue;
          heading += columns->Values(name.SubString(1, name.Pos(".") - 1) + ".Name");
        }
        if (!heading.IsEmpty()) SetLedgerCell(sheet, 6, 6 + c, heading);
      }
    }
    SetLedgerCell(sheet, 5, 1, IntToStr(Book->Year) + "年");

    // 9. Page by page.
    TLedgerPages pages{.Workbook = workbook,
                       .Sheet = sheet,
                       .FirstRow = FirstPageRow,
                       .LastRow = LastPageRow,
                       .ClearRange = LedgerRange(FirstPageRow, LastPageRow, ClearedLastColumn),
                       .LastColumn = names.LastColumn,
                       .First = range.First,
                       .Last = range.Last,
                       .Preview = Preview};
    // A missing code is shown as zeros, so page 3 of account 1001 without further codes reads
    // "1001 - 000 - 00 - 00 - 3".
    pages.WriteHeading = [&](int page) {
      auto orNone = [](const AnsiString& code, const char* none) { return code.IsEmpty() ? AnsiString(none) : code; };
      SetLedgerCell(sheet, 2, 13,
                    Book->Item + " - " + orNone(Book->Sub_Id, "000") + " - " + orNone(Book->Sec_Id, "00") + " - " +
                        orNone(Book->Curr_Id, "00") + " - " + IntToStr(page));
    };
    pages.WriteLine = [&](int row) {
      auto number = [&](const char* field, int column) {
        int value = Table->FieldByName(field)->AsInteger();
        if (value != 0) SetLedgerCell(sheet, row, column, value);
      };
      auto text = [&](const AnsiString& value, int column) {
        if (!value.IsEmpty()) SetLedgerCell(sheet, row, column, value);
      };
      auto amount = [&](int n, int column) {
        Currency value = Table->FieldByName("Col_" + IntToStr(n))->AsCurrency();
        if (value.IsZero()) return;
        // Up to the journal kind, Col_3 and Col_8 hold direction codes, printed as words. In stock
        // and columnar books the same fields are amounts and must stay numbers.
        bool direction = kind <= lkJournal && (n == 3 || n == 8);
        SetLedgerCell(sheet, row, column,
                      direction ? DirectionText(static_cast<int>(value.ToInt64())) : value.ToString());
      };
      number("IsMonth", 1);
      number("IsDay", 2);
      text(voucherKind(Table->FieldByName("Vou_Id")->AsString()), 3);
      number("Vou_No", 4);
      text(Table->FieldByName("Excerpta")->AsString(), 5);
      if (kind <= lkJournal) text(Table->FieldByName("Col_Note")->AsString(), 6);
      if (kind <= lkStock) {
        // Col_1 to Col_9 fill columns 7 to 15; column 6 is left to the note, written above for the
        // kinds up to the journal.
        for (int n = 1; n <= 9; ++n) amount(n, 6 + n);
      } else {
        // Columnar lines also have a line total, Col_0, which takes column 6, so their note moves
        // to column 16.
        for (int n = 0; n <= 9; ++n) amount(n, 6 + n);
        text(Table->FieldByName("Col_Note")->AsString(), 16);
      }
    };
    // RecordPrintedPages takes only pages up to this number, so after a failure on page 4 the
    // records can cover pages 1 to 3 but not 4.
    if (worker) pages.Printed = [this](int page) { TaskPrintedThrough = page; };
    // The callbacks hold this function's locals by reference, so they must not be kept beyond this
    // call.
    OutputLedgerPages(this, Table, pages);
    return 1;
  } catch (const std::exception& e) {
    return failed(e.what());
  }
}
