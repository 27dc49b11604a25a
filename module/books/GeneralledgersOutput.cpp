// The general ledger's spreadsheet output: the pages of a built book copied into the general-ledger
// template and printed page by page (or the first page shown for preview). Every page of the range
// is printed; no page is recorded. The screen opens the template through the host, the print
// worker through libOleExcelControl.so; the template's name always goes as stored, so that it
// resolves in the host's template folder on every print.
#include "books/Generalledgers.h"
#include "books/Ledgeroutputs.h"

namespace {

constexpr int FirstPageRow = 7;
constexpr int LastPageRow = FirstPageRow + GeneralPageLines - 1;  // 47
const char* const LastColumn = "I";

}  // namespace

int TGeneralLedger::OutputToExcel(TDataSet* Table, _LedgerStruct* Book, int Page, bool Preview) {
  bool worker = Table != LedgerTable;
  auto failed = [&](const AnsiString& why) { return OutputFailed(worker, why); };
  // The template the settings name now, not when the screen opened.
  TLedgerTemplate names = LedgerTemplateOf(OnReadSetting("ZELModule.LedgerFormat", true), "GeneralLedger");
  const AnsiString& file = names.File;
  auto refused = [&] { return failed(LedgerTemplateRefusal(file, "总帐")); };

  // 1. The given page, or every page of the book.
  int first = Page != 0 ? Page : 1;
  int last = Page != 0 ? Page : Book->PageCount;
  if (first > last) return 0;
  // 3. to 5. The table held on the first line of the first page; the template must be there.
  TLedgerTableHold hold(Table);
  Table->First();
  if (file.IsEmpty() || !OnCheckTemplate(file)) return refused();
  if (!Table->Locate("Page_No;Rec_No", std::vector<Variant>{Variant(first), Variant(1)})) return 0;

  try {
    // 6. The template opened on its sheet.
    Variant excel = OpenOutputTemplate(worker, file, names.Sheet);
    if (VarType(excel) != varDispatch) return failed("模板 " + file + " 打不开");

    // 7. and 8. The sheet's heading: the account and the year.
    Variant workbook = excel.OlePropertyGet("ActiveWorkBook");
    Variant sheet = workbook.OlePropertyGet("ActiveSheet");
    SetLedgerCell(sheet, 2, 3, Book->Item + "  " + Book->ItemText);
    SetLedgerCell(sheet, 5, 1, IntToStr(Book->Year) + "年");

    // 9. Page by page.
    TLedgerPages pages{.Workbook = workbook,
                       .Sheet = sheet,
                       .FirstRow = FirstPageRow,
                       .LastRow = LastPageRow,
                       .ClearRange = LedgerRange(FirstPageRow, LastPageRow, LastColumn),
                       .LastColumn = LastColumn,
                       .First = first,
                       .Last = last,
                       .Preview = Preview};
    pages.WriteHeading = [&](int page) { SetLedgerCell(sheet, 2, 8, Book->Item + " - " + IntToStr(page)); };
    pages.WriteLine = [&](int row) {
      auto number = [&](const char* field, int column) {
        int value = Table->FieldByName(field)->AsInteger();
        if (value != 0) SetLedgerCell(sheet, row, column, value);
      };
      number("IsMonth", 1);
      number("IsDay", 2);
      number("Vou_No", 3);
      AnsiString excerpta = Table->FieldByName("Excerpta")->AsString();
      if (!excerpta.IsEmpty()) SetLedgerCell(sheet, row, 4, excerpta);
      for (int n = 0; n <= 4; ++n) {
        Currency value = Table->FieldByName("Col_" + IntToStr(n))->AsCurrency();
        if (value.IsZero()) continue;
        SetLedgerCell(sheet, row, 5 + n, n == 3 ? DirectionText(static_cast<int>(value.ToInt64())) : value.ToString());
      }
    };
    OutputLedgerPages(this, Table, pages);
    return 1;
  } catch (const std::exception& e) {
    return failed(e.what());
  }
}
