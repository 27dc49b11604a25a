/*
 * Reads a control's content into a PrintTable, lays it out as A4 pages and passes them to the
 * preview or the printer. PrintControl drives the chain: PrintTableOf picks a reader by the kind
 * of control, PrintTablePages measures, cuts and places the texts, and the finished pages are
 * moved on. Lengths are in points, with y growing down the page. The layout takes its number of
 * columns from RightAligned, so a reader must add one entry to it for each column, even when it
 * leaves Titles empty.
 */
#include "GridPrint.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPlainTextEdit>
#include <QTableView>
#include <algorithm>

#include "QtText.h"
#include "SheetPainter.h"
#include "SheetPreview.h"
#include "WidgetAdapter.h"
#include "dbctrls/DBGridEh.h"

namespace zelqt {

namespace {

// A4 in points, and the margin kept on every side.
constexpr double PaperShort = 595.3;
constexpr double PaperLong = 841.9;
constexpr double Margin = 36;
constexpr double TitlePoints = 14;
constexpr double SubtitlePoints = 10;
constexpr double PageNumberPoints = 8;
// The space the page painter keeps on each side of a text in its box, and a little slack so that a
// measured text never touches its rules.
constexpr double CellPadding = 2;
constexpr double CellSlack = 3;

// Measuring and drawing both take their fonts from here, so a width measured for a size and weight
// holds for the text placed later.
TSheetFont PrintFont(double points, bool bold = false) {
  TSheetFont font;
  font.Name = A(QApplication::font().family());
  font.Size = points;
  font.Bold = bold;
  return font;
}

// The width of a text in points, as the page painter draws it.
double TextWidth(const QString& text, const TSheetFont& f) {
  // The one-pixel image only lends its resolution: 2835 dots a metre times 0.0254 is about 72 dots
  // an inch, so the advance comes out in points whatever the screen's own resolution is.
  static const QImage device = [] {
    QImage image(1, 1, QImage::Format_RGB32);
    image.setDotsPerMeterX(2835);  // 72 dots an inch: one dot a point
    image.setDotsPerMeterY(2835);
    return image;
  }();
  QFont font;
  // The later families stand in for characters that the first one lacks, which matters for the
  // width of Chinese texts.
  font.setFamilies({Q(f.Name), "WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans SC"});
  font.setPointSizeF(f.Size);
  font.setBold(f.Bold);
  return QFontMetricsF(font, &device).horizontalAdvance(text);
}

// A column gets the width of its widest text. Titles are measured bold because they are printed
// bold. A column without any text keeps 2 * 2 + 3 = 7 points, and cells beyond the column count
// are ignored.
std::vector<double> ColumnWidths(const PrintTable& table, double points) {
  size_t columns = table.RightAligned.size();
  std::vector<double> widths(columns, 2 * CellPadding + CellSlack);
  auto widen = [&](size_t c, const QString& text, bool bold) {
    widths[c] = std::max(widths[c], TextWidth(text, PrintFont(points, bold)) + 2 * CellPadding + CellSlack);
  };
  for (size_t c = 0; c < table.Titles.size() && c < columns; ++c) widen(c, table.Titles[c], true);
  for (const auto& row : table.Rows)
    for (size_t c = 0; c < row.size() && c < columns; ++c) widen(c, row[c], false);
  return widths;
}

// Adds the half-open range from..to, so Sum(w, 1, 3) is w[1] + w[2]; an empty range gives 0.
double Sum(const std::vector<double>& widths, size_t from, size_t to) {
  double sum = 0;
  for (size_t c = from; c < to; ++c) sum += widths[c];
  return sum;
}

// Splits at any kind of line end and drops blank lines. Trimming can empty a line that held only
// spaces, hence the second removal: "A\r\n  \r\nB" gives A and B.
QStringList Lines(const QString& text) {
  QString plain = text;
  plain.replace("\r\n", "\n").replace('\r', '\n');
  QStringList lines = plain.split('\n', Qt::SkipEmptyParts);
  for (QString& line : lines) line = line.trimmed();
  lines.removeAll(QString());
  return lines;
}

void AddText(TSheetPage& page, double x, double y, double width, double height, const QString& text,
             const TSheetFont& font, TSheetHAlign align) {
  TSheetText t;
  t.X = x;
  t.Y = y;
  t.Width = width;
  t.Height = height;
  t.Text = A(text);
  t.Font = font;
  t.HAlign = align;
  t.VAlign = TSheetVAlign::Center;
  page.Texts.push_back(std::move(t));
}

void AddLine(TSheetPage& page, double x1, double y1, double x2, double y2) {
  TSheetLine line;
  line.X1 = x1;
  line.Y1 = y1;
  line.X2 = x2;
  line.Y2 = y2;
  page.Lines.push_back(line);
}

// Works on grid column numbers, so hidden columns are left out without shifting the rest. Footer
// rows follow the data as ordinary rows: with 10 data rows and 2 footers, r = 10 reads footer 0.
PrintTable TableOfGrid(TDBGridEh* grid) {
  PrintTable table;
  std::vector<int> columns;
  for (int c = 0; c < grid->Columns()->Count(); ++c)
    if (grid->Columns()->Items(c)->Visible()) columns.push_back(c);
  int rows = grid->DataRowCount();
  int footers = grid->FooterRowCount();
  for (int c : columns) {
    QStringList levels;
    for (const AnsiString& level : grid->TitleLevels(c)) levels << Q(level);
    table.Titles.push_back(levels.join(' '));
    table.RightAligned.push_back(grid->Columns()->Items(c)->Alignment() == taRightJustify);
  }
  for (int r = 0; r < rows + footers; ++r) {
    std::vector<QString> row;
    for (int c : columns) row.push_back(Q(r < rows ? grid->CellText(c, r) : grid->FooterText(c, r - rows)));
    table.Rows.push_back(std::move(row));
  }
  return table;
}

// Covers views that have a Qt model but no grid of their own behind them. Hidden columns can be
// asked only of a table view; other views give all their columns. A view without a model yields an
// empty table.
PrintTable TableOfModel(QAbstractItemView* view) {
  PrintTable table;
  QAbstractItemModel* model = view->model();
  if (!model) return table;
  auto* tableView = qobject_cast<QTableView*>(view);
  std::vector<int> columns;
  for (int c = 0; c < model->columnCount(); ++c)
    if (!tableView || !tableView->isColumnHidden(c)) columns.push_back(c);
  for (int c : columns) {
    table.Titles.push_back(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().replace('|', ' '));
    table.RightAligned.push_back(false);
  }
  for (int r = 0; r < model->rowCount(); ++r) {
    std::vector<QString> row;
    for (int c : columns) row.push_back(model->data(model->index(r, c)).toString());
    table.Rows.push_back(std::move(row));
  }
  return table;
}

// One left-aligned column without titles, which PrintTablePages prints without rules. Blank lines
// are kept here, unlike in Lines, and an empty text still gives one empty row.
PrintTable TableOfText(const QString& text) {
  PrintTable table;
  table.RightAligned.push_back(false);
  QString plain = text;
  plain.replace("\r\n", "\n");
  for (const QString& line : plain.split('\n')) table.Rows.push_back({line});
  return table;
}

}  // namespace

// The grid is tried first, since it knows its footers and alignments, which a model read does not
// deliver. A control without a widget passes both casts as null and ends at its plain text.
PrintTable PrintTableOf(TWinControl* control) {
  if (auto* grid = dynamic_cast<TDBGridEh*>(control)) return TableOfGrid(grid);
  WidgetAdapter* adapter = WidgetAdapter::Of(control);
  QWidget* widget = adapter ? adapter->Widget() : nullptr;
  if (auto* view = qobject_cast<QAbstractItemView*>(widget)) return TableOfModel(view);
  if (auto* editor = qobject_cast<QPlainTextEdit*>(widget)) return TableOfText(editor->toPlainText());
  return TableOfText(control ? Q(control->Text()) : QString());
}

// Control characters become spaces instead of vanishing, so words stay apart; simplified() then
// folds runs of spaces. "Ledger\r\n2024\tMay" gives "Ledger 2024 May".
QString PrintDocumentName(const QString& title) {
  QString name = Lines(title).join(' ');
  for (QChar& ch : name)
    if (ch.category() == QChar::Other_Control) ch = ' ';
  return name.simplified();
}

// Pages come band by band: with two bands and rows for three pages, pages 1 to 3 show the first
// columns and 4 to 6 the others. Titles must be empty or have an entry for each column, as they
// are read by column number.
std::vector<TSheetPage> PrintTablePages(const PrintTable& table, const QString& title, const QString& subtitle) {
  const size_t columns = table.RightAligned.size();
  const bool ruled = !table.Titles.empty();

  // The text size and the paper: the table's natural width decides.
  double points = PrintPoints;
  std::vector<double> widths = ColumnWidths(table, points);
  double natural = Sum(widths, 0, columns);
  // Portrait leaves 595.3 - 72 = 523.3 points and landscape 769.9. A table of 600 points is turned
  // and keeps its 9 point text.
  bool landscape = natural > PaperShort - 2 * Margin;
  const double paperWidth = landscape ? PaperLong : PaperShort;
  const double paperHeight = landscape ? PaperShort : PaperLong;
  const double usable = paperWidth - 2 * Margin;
  // A natural width of 800 gives 9 * 769.9 / 800, about 8.7 points; 1000 would give 6.9 and is
  // held at 8. The widths are measured anew because the padding does not shrink with the text.
  if (natural > usable) {
    points = std::max(SmallestPrintPoints, PrintPoints * usable / natural);
    widths = ColumnWidths(table, points);
  }

  // Bands of columns, each as wide as the page allows; a column wider than the page is cut.
  std::vector<std::pair<size_t, size_t>> bands;
  // A band takes its first column unasked, so the loop moves on even when that column alone is too
  // wide. Three columns of 300 on 769.9 points give the bands 0..2 and 2..3.
  for (size_t from = 0; from < columns;) {
    size_t to = from + 1;
    while (to < columns && Sum(widths, from, to + 1) <= usable) ++to;
    bands.emplace_back(from, to);
    from = to;
  }
  // A table without columns still gets one page with its title lines.
  if (bands.empty()) bands.emplace_back(0, 0);

  const double rowHeight = points * 1.7;
  const double titleHeight = TitlePoints * 1.6;
  const double subtitleHeight = SubtitlePoints * 1.6;
  const QStringList titleLines = Lines(title);
  const QStringList subtitleLines = Lines(subtitle);

  std::vector<TSheetPage> pages;
  for (auto [from, to] : bands) {
    double bandWidth = Sum(widths, from, to);
    double stretch = bandWidth > 0 ? usable / bandWidth : 1;
    // x holds the column edges, one more than the band has columns. Two columns of 300 are
    // stretched to about 385 each, giving the edges 36, 421 and 805.9.
    std::vector<double> x{Margin};
    for (size_t c = from; c < to; ++c) x.push_back(x.back() + std::min(widths[c] * stretch, usable));

    size_t row = 0;
    // The body runs at least once, so a table without rows prints its titles; row carries on from
    // page to page.
    do {
      TSheetPage page;
      page.Width = paperWidth;
      page.Height = paperHeight;
      double y = Margin;
      for (const QString& line : titleLines) {
        AddText(page, Margin, y, usable, titleHeight, line, PrintFont(TitlePoints, true), TSheetHAlign::Center);
        y += titleHeight;
      }
      for (const QString& line : subtitleLines) {
        AddText(page, Margin, y, usable, subtitleHeight, line, PrintFont(SubtitlePoints), TSheetHAlign::Center);
        y += subtitleHeight;
      }
      y += rowHeight / 2;
      double tableTop = y;
      auto cellText = [&](size_t c, const QString& text, const TSheetFont& font, TSheetHAlign align) {
        AddText(page, x[c - from], y, x[c - from + 1] - x[c - from], rowHeight, text, font, align);
      };
      if (ruled) {
        for (size_t c = from; c < to; ++c) cellText(c, table.Titles[c], PrintFont(points, true), TSheetHAlign::Center);
        y += rowHeight;
        AddLine(page, x.front(), y, x.back(), y);
      }
      // At least one row a page, however little room the titles leave.
      const double bottom = paperHeight - Margin;
      // Without the first flag, titles that fill the page would leave row unmoved and the outer
      // loop would never end.
      for (bool first = true; row < table.Rows.size() && (first || y + rowHeight <= bottom); first = false) {
        const auto& cells = table.Rows[row++];
        for (size_t c = from; c < to && c < cells.size(); ++c)
          if (!cells[c].isEmpty())
            cellText(c, cells[c], PrintFont(points), table.RightAligned[c] ? TSheetHAlign::Right : TSheetHAlign::Left);
        y += rowHeight;
        if (ruled) AddLine(page, x.front(), y, x.back(), y);
      }
      // The vertical rules come last, as y is the table's lower edge only now.
      if (ruled) {
        AddLine(page, x.front(), tableTop, x.back(), tableTop);
        for (double edge : x) AddLine(page, edge, tableTop, edge, y);
      }
      pages.push_back(std::move(page));
    } while (row < table.Rows.size());
  }
  // Numbered after the layout, when the total is known. The number sits in the bottom margin, 6
  // points below the table's limit.
  for (size_t i = 0; i < pages.size(); ++i) {
    QString number = QString("第 %1 页, 共 %2 页").arg(i + 1).arg(pages.size());
    AddText(pages[i], Margin, pages[i].Height - Margin + 6, pages[i].Width - 2 * Margin, PageNumberPoints * 1.6, number,
            PrintFont(PageNumberPoints), TSheetHAlign::Center);
  }
  return pages;
}

void PrintControl(QWidget* parent, TWinControl* control, const QString& title, const QString& subtitle, bool preview) {
  std::vector<TSheetPage> pages = PrintTablePages(PrintTableOf(control), title, subtitle);
  QString name = PrintDocumentName(title);
  if (preview) {
    ShowPagesPreview(parent, std::move(pages), name);
    return;
  }
  TSheetPrintJob job;
  job.DocumentName = A(name);
  job.Pages = std::move(pages);
  PrintJobOrSayWhy(std::move(job));
}

}  // namespace zelqt
