#pragma once
// The spreadsheet application: workbooks over .xlsx files, reached by member name through a
// Variant (late-bound automation), and printed through the printer that the host installs.
//
// Automation members (names compare without regard to case; anything else raises EOleError
// naming the member):
//   application  ActiveWorkBook, ActiveSheet, Workbooks, Sheets, Cells(r, c), Range(address), Quit
//   Workbooks    Count, Item(i), Open(file)            Open takes a plain name of the template folder
//   workbook     Sheets, ActiveSheet, Saved (get/set), Name, Close
//   Sheets       Count, Item(i | name)                  i from 1
//   sheet        Name, Index, Activate, Cells(r, c), Range(address), PrintOut
//   range        Value (get/set), ClearContents, Borders(i), Row, Column, Count
//   border       LineStyle (get/set), Weight (get/set)
//
// A workbook lives in memory: its file is read once when it is opened and never written; a text
// put into a cell stays a text (a leading "=" is no formula). Everything the template holds that
// the members do not touch (styles, merged cells, widths, heights, page set-up, print area) is
// kept as it was when a copy is saved or printed.
//
// Borders. Item 1 left, 2 right, 3 top, 4 bottom edge of every cell of the range; 5 and 6 the
// diagonals; 7 to 10 the outer left, top, bottom and right edges of the range; 11 and 12 the
// inner vertical and horizontal lines. LineStyle: 1 continuous, -4115 dashed, -4118 dotted,
// 4 dash-dot, 5 dash-dot-dot, 13 slanted dash-dot, -4119 and 9 double (the line under a ledger's
// carry and total lines), -4142 none. Weight: 1 hairline, 2 thin, -4138 medium, 4 thick; a
// continuous or dashed line takes its thickness from it, a double line is always thin.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rtl/Variant.h"

// ---- opening -------------------------------------------------------------------------------

// A new application without workbooks.
Variant CreateSpreadsheetApplication();
// A new application with the workbook at `path` open and active, `sheet` active in it (matched
// without regard to case; empty: the sheet the file marks active). Raises EOleError with the
// reason for a missing or damaged file or a sheet that does not exist.
Variant OpenSpreadsheet(const std::string& path, const AnsiString& sheet);
// Empty when the file at `path` opens as a workbook; otherwise why it does not.
AnsiString SpreadsheetProblem(const std::string& path);
// Closes every workbook of an application held in `app` and empties the variant. Does nothing to
// a variant that holds no application.
void CloseSpreadsheet(Variant& app);

// The folder where templates are found by name (Workbooks.Open, libOleExcelControl.so). Set by
// the host; shared by every thread.
void SetSpreadsheetTemplateFolder(const std::string& folder);
std::string SpreadsheetTemplateFolder();
// The full path of a template: a plain file name (no '/' or '\', not "." or "..") of a regular
// file in the template folder; empty otherwise.
std::string SpreadsheetTemplatePath(const AnsiString& name);

// ---- the filled workbook, for the host ------------------------------------------------------

// Writes the active workbook of `app` (an application, a workbook or a sheet) as an .xlsx file.
// Raises EOleError when there is none or the file cannot be written.
void SaveSpreadsheetCopy(const Variant& app, const std::string& path);

// A printed page, laid out in points from its top left corner.
struct TSheetFont {
  AnsiString Name;
  double Size = 11;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  unsigned Color = 0x000000;  // 0xRRGGBB
};
enum class TSheetHAlign { Left, Center, Right };
enum class TSheetVAlign { Top, Center, Bottom };
struct TSheetText {
  double X = 0, Y = 0, Width = 0, Height = 0;  // the box the text is placed in (a merge's whole box)
  AnsiString Text;
  TSheetFont Font;
  TSheetHAlign HAlign = TSheetHAlign::Left;
  TSheetVAlign VAlign = TSheetVAlign::Bottom;
  bool Wrap = false;
};
struct TSheetFill {
  double X = 0, Y = 0, Width = 0, Height = 0;
  unsigned Color = 0xFFFFFF;
};
enum class TSheetLineStyle { Hair, Thin, Medium, Thick, Dashed, MediumDashed, Dotted, DashDot, DashDotDot, Double };
struct TSheetLine {
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  TSheetLineStyle Style = TSheetLineStyle::Thin;
  unsigned Color = 0x000000;
};
struct TSheetPage {
  double Width = 595.3, Height = 841.9;  // the paper, in points (A4 portrait by default)
  double Scale = 1;                      // the sheet's scale on the paper (already applied below)
  std::vector<TSheetFill> Fills;
  std::vector<TSheetLine> Lines;
  std::vector<TSheetText> Texts;
};

// The pages of the active sheet of `app` as PrintOut prints them: the print area (or the cells in
// use), cut into pages that fit the paper after the sheet's scaling.
std::vector<TSheetPage> SpreadsheetPages(const Variant& app);

// ---- printing ------------------------------------------------------------------------------

// What one PrintOut hands to the printer.
struct TSheetPrintJob {
  AnsiString DocumentName;  // workbook file name and sheet name
  std::vector<TSheetPage> Pages;
  // Writes the workbook as it is at this PrintOut to an .xlsx file; valid during the call only.
  std::function<void(const std::string& path)> SaveCopy;
};

// Where PrintOut goes. The host installs one (a printer, PDF files, the tests' recorder); without
// one PrintOut raises EOleError. Called on the thread that calls PrintOut; an exception it raises
// passes to PrintOut's caller.
class TSheetPrinter {
 public:
  virtual ~TSheetPrinter() = default;
  virtual void PrintOut(const TSheetPrintJob& job) = 0;
};
// Installs the printer for the whole process (null: none); returns the one it replaces.
std::shared_ptr<TSheetPrinter> SetSheetPrinter(std::shared_ptr<TSheetPrinter> printer);
std::shared_ptr<TSheetPrinter> SheetPrinter();
