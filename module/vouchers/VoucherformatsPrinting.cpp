// The voucher screen's printing: the voucher written into its kind's spreadsheet template, six lines
// a page, each page printed, or the first one shown for preview.
#include "rtl/Exceptions.h"
#include "shared/Ledgerkinds.h"
#include "vouchers/Voucherformats.h"

namespace {

// The template's cells (row, column).
constexpr int FirstLineRow = 5;
constexpr int LastLineRow = 10;
// Both end rows count, so 10 - 5 + 1 gives 6. The range cleared for each page, A5:I10, spells out
// the same rows and has to change together with these constants.
constexpr int LinesPerPage = LastLineRow - FirstLineRow + 1;
constexpr int FooterRow = 11;

// The owner may be a sheet or the Excel application itself; through the application, Cells means
// the active sheet.
Variant Cell(const Variant& owner, int row, int column) { return owner.OlePropertyGet("Cells", row, column); }

void Put(const Variant& owner, int row, int column, const Variant& value) {
  Cell(owner, row, column).OlePropertySet("Value", value);
}

}  // namespace

void TVoucherFormat::PrinterClick() {
  if (BtnPrinter->OnClick) BtnPrinter->OnClick(BtnPrinter);
}

void TVoucherFormat::PreviewClick() {
  if (BtnPreview->OnClick) BtnPreview->OnClick(BtnPreview);
}

// Serves both buttons: Sender alone decides between printing every page and showing the first.
void TVoucherFormat::BtnPrinterClick(TObject* Sender) {
  if (!OnCheckTemplate(FormatFile)) return;
  Variant app = OnOpenExcel(FormatFile, FormatSheet);
  if (VarType(app) != varDispatch) return;
  bool preview = Sender == BtnPreview;

  bool failed = false;
  {
    int current = GridDataSet->RecNo();
    TControlsHold controls(GridDataSet);
    TFlagHold scroll(ScrollLocked, true);
    try {
      Variant book = app.OlePropertyGet("ActiveWorkBook");

      // Cash and bank vouchers print on their own sheet when the workbook has it.
      bool cash = false;
      AnsiString suffix;
      for (GridDataSet->First(); !GridDataSet->Eof(); GridDataSet->Next()) {
        if (GridDataSet->FieldByName("Ledger")->AsInteger() != lkJournal) continue;
        cash = true;
        // A single credited cash or bank line settles the suffix for the whole voucher; the other
        // one is used only when all such lines are debits.
        if (!GridDataSet->FieldByName("CRAmount")->AsCurrency().IsZero()) suffix = "(付)";
      }
      if (cash && suffix.IsEmpty()) suffix = "(收)";
      if (!suffix.IsEmpty()) {
        Variant sheets = book.OlePropertyGet("Sheets");
        int count = sheets.OlePropertyGet("Count").AsInteger();
        // Excel counts sheets from 1. Without a matching name the sheet that was already active
        // stays in use.
        for (int i = 1; i <= count; ++i) {
          Variant candidate = sheets.OlePropertyGet("Item", i);
          if (UpperCase(candidate.OlePropertyGet("Name").AsString()) == UpperCase(FormatSheet + suffix)) {
            candidate.OleProcedure("Activate");
            break;
          }
        }
      }

      Currency debitTotal, creditTotal;
      int page = 0;
      // Rounds up: 13 lines give (13 + 5) / 6 = 3 pages, 6 lines give 1. With no lines the page
      // loop never runs.
      int pages = (GridDataSet->RecordCount() + LinesPerPage - 1) / LinesPerPage;
      // Fetched after the search above, so that it is the activated sheet, the same one that
      // writes through app reach.
      Variant sheet = book.OlePropertyGet("ActiveSheet");

      Put(app, 2, 5, V_Year->Caption() + " 年 " + V_Month->Caption() + " 月 " + V_Day->Caption() + " 日");
      Put(app, 2, 9, Vou_No);
      Put(app, 3, 2, V_Transactor->Text());
      Put(app, 3, 4, V_Excerpta->Text());
      Put(app, 12, 6, Keep_Man->Caption());
      Put(app, 12, 9, Edit_Man->Caption());

      // The heading cells written so far lie outside the range cleared per page, so one write
      // serves all pages.
      GridDataSet->First();
      while (!GridDataSet->Eof()) {
        ++page;
        if (pages > 1) Put(app, 2, 9, IntToStr(Vou_No) + " - [" + IntToStr(page) + "/" + IntToStr(pages) + "]");
        // Without this a short last page would still show lines of the page before, and a zero
        // quantity, which is not written, an old figure.
        sheet.OlePropertyGet("Range", "A5:I10").OleProcedure("ClearContents");
        for (int row = FirstLineRow; row <= LastLineRow && !GridDataSet->Eof(); ++row) {
          Put(sheet, row, 1, GridDataSet->FieldByName("ItemName")->AsString());
          Put(sheet, row, 3, GridDataSet->FieldByName("SubName")->AsString());
          Put(sheet, row, 5, GridDataSet->FieldByName("SecName")->AsString());
          Put(sheet, row, 6, GridDataSet->FieldByName("CurrName")->AsString());
          Currency quantity = GridDataSet->FieldByName("Quantity")->AsCurrency();
          if (!quantity.IsZero()) Put(sheet, row, 7, quantity);
          Currency debit = GridDataSet->FieldByName("DBAmount")->AsCurrency();
          Currency credit = GridDataSet->FieldByName("CRAmount")->AsCurrency();
          if (!debit.IsZero()) {
            Put(sheet, row, 8, debit);
            debitTotal += debit;
          } else {
            Put(sheet, row, 9, credit);
            creditTotal += credit;
          }
          // Moving on here lets the Eof test below recognise a last page that is exactly full.
          GridDataSet->Next();
        }
        Cell(sheet, FooterRow, 3).OleProcedure("ClearContents");
        if (!GridDataSet->Eof()) {
          Put(sheet, FooterRow, 7, AnsiString("过次页"));
        } else {
          if (OriginalCount() > 0) Put(sheet, FooterRow, 3, OriginalCount());
          Cell(sheet, FooterRow, 7).OleProcedure("ClearContents");
        }
        // The totals are not reset between pages: each page shows the sum so far, the last one the
        // voucher's total.
        Put(sheet, FooterRow, 8, debitTotal);
        Put(sheet, FooterRow, 9, creditTotal);
        // Marked as saved, the filled-in workbook closes without Excel asking whether to keep the
        // changes.
        book.OlePropertySet("Saved", true);
        if (preview) break;
        sheet.OleProcedure("PrintOut");
      }
      if (preview)
        OnExcelPreview();
      else
        OnExcelClose();
    } catch (const std::exception&) {
      failed = true;
    }
    // Reached after success and failure alike, while both holds are still in force.
    if (current > 0 && current <= GridDataSet->RecordCount()) GridDataSet->SetRecNo(current);
  }
  if (failed) {
    // The workbook of a failed output is closed too, so none stays open behind the message.
    OnExcelClose();
    OnShowError(this, PanelTitle->Caption() + "凭证输出时出错!!!\r\n" + "请检查格式文件: [" + FormatFile + "][" +
                          FormatSheet + "]");
  }
}
