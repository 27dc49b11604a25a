#pragma once
// Printing a screen's grid (or memo) under its title lines: laid out into pages of the spreadsheet
// page model, so that it goes where the spreadsheet prints go (the host's printer setting, or PDF
// files) and previews in the same window.
#include <QString>
#include <vector>

#include "oleauto/Spreadsheet.h"

class QWidget;
class TWinControl;

namespace zelqt {

// What a control prints: column titles and rows of texts (a memo is one untitled column of lines).
struct PrintTable {
  std::vector<QString> Titles;  // empty: no title row and no rules
  std::vector<std::vector<QString>> Rows;
  std::vector<bool> RightAligned;  // per column
};

PrintTable PrintTableOf(TWinControl* control);

// The smallest size the table's text is printed in: a table wider than the page at this size goes
// on more pages, never in smaller text.
constexpr double SmallestPrintPoints = 8;
constexpr double PrintPoints = 9;

// The pages of a table under its title lines (each may hold several lines): A4, turned to landscape
// when the columns need it, the columns widened to the page's width, shrunk to no less than
// SmallestPrintPoints, else cut into bands of columns that each go on their own pages. The column
// titles head every page; each page is numbered.
std::vector<TSheetPage> PrintTablePages(const PrintTable& table, const QString& title, const QString& subtitle);

// The document name of a print: the title's lines joined, without control characters.
QString PrintDocumentName(const QString& title);

// Prints the control's table through the installed sheet printer, or shows it in the print preview.
// A failed print says why in a message.
void PrintControl(QWidget* parent, TWinControl* control, const QString& title, const QString& subtitle, bool preview);

}  // namespace zelqt
