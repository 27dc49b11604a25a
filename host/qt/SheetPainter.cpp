/*
 * Draws laid-out sheet pages, measured in points, onto images, PDF files and printers.
 * PaintSheetPage does the drawing for all three; its callers first scale the painter so that one
 * unit is one point. A print job goes through PrintJobOrSayWhy to the installed QtSheetPrinter,
 * whose PrintOut picks PDF or printer from the current choice. InstallSheetOutput must have run
 * before jobs can reach that printer.
 */
#include "SheetPainter.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <cmath>

#include "QtText.h"
#include "core/Host.h"
#include "core/ModuleLibrary.h"
#include "rtl/Exceptions.h"
#include "vcl/Dialogs.h"

namespace zelqt {

namespace {

// Red is in the high byte here, 0xRRGGBB, the reverse of the byte order ToQColor takes.
QColor Rgb(unsigned c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

// Line widths in points, as the application prints its border styles.
double Width(TSheetLineStyle s) {
  switch (s) {
    case TSheetLineStyle::Hair: return 0.25;
    case TSheetLineStyle::Medium:
    case TSheetLineStyle::MediumDashed: return 1.0;
    case TSheetLineStyle::Thick: return 1.5;
    default: return 0.5;
  }
}

// Double is solid too: PaintSheetPage makes it from two strokes.
Qt::PenStyle Dash(TSheetLineStyle s) {
  switch (s) {
    case TSheetLineStyle::Dashed:
    case TSheetLineStyle::MediumDashed: return Qt::DashLine;
    case TSheetLineStyle::Dotted: return Qt::DotLine;
    case TSheetLineStyle::DashDot: return Qt::DashDotLine;
    case TSheetLineStyle::DashDotDot: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
  }
}

// Qt turns point sizes into device pixels, and the painter's scale then enlarges them again. At
// 600 dpi a 10 point font is set to 10 * 72 / 600 = 1.2, which is 10 pixels and so 10 units. The
// lower bound of 1.0 keeps a zero size from reaching setPointSizeF, which needs a positive value.
QFont FontOf(const TSheetFont& f, const QPaintDevice* device) {
  QFont font;
  // The template's font first; where the system lacks it, a font with Chinese characters.
  font.setFamilies({Q(f.Name), "WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans SC"});
  // The painter's units are points: a font of n points must be n units high on any device.
  font.setPointSizeF(std::max(1.0, f.Size) * 72.0 / std::max(1, device->logicalDpiY()));
  font.setBold(f.Bold);
  font.setItalic(f.Italic);
  font.setUnderline(f.Underline);
  return font;
}

// Qt wants the paper size upright and the orientation apart: an 842 x 595 page becomes 595 x 842
// with Landscape. Margins are zero so that page coordinates start at the paper's corner.
QPageLayout LayoutOf(const TSheetPage& page) {
  bool landscape = page.Width > page.Height;
  QSizeF portrait(std::min(page.Width, page.Height), std::max(page.Width, page.Height));
  return QPageLayout(QPageSize(portrait, QPageSize::Point), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

// Paints each page onto a device whose full page is `pixelsPerPoint` device pixels a point.
template <class Device, class NewPage>
void PaintPages(Device& device, const std::vector<TSheetPage>& pages, NewPage newPage) {
  QPainter painter;
  for (size_t i = 0; i < pages.size(); ++i) {
    // The first page's layout is set by the caller before painting begins; later pages set theirs
    // in newPage, before the page break that it applies to.
    if (i > 0) newPage(pages[i]);
    if (i == 0 && !painter.begin(&device)) throw EOleError("不能开始打印");
    // Without save and restore the scale would multiply from page to page.
    painter.save();
    double scale = device.logicalDpiX() / 72.0;
    painter.scale(scale, scale);
    PaintSheetPage(painter, pages[i]);
    painter.restore();
  }
  if (painter.isActive()) painter.end();
}

}  // namespace

// Fills come first, then lines, then texts, so that a cell's background cannot cover borders or
// writing. The painter must already be scaled to points.
void PaintSheetPage(QPainter& painter, const TSheetPage& page) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  for (const TSheetFill& f : page.Fills) painter.fillRect(QRectF(f.X, f.Y, f.Width, f.Height), Rgb(f.Color));
  for (const TSheetLine& l : page.Lines) {
    // The width shrinks with the page's scale but no further than half, so a thick line stays at
    // least 0.75 points. Flat caps end the line exactly at its end points.
    QPen pen(Rgb(l.Color), Width(l.Style) * std::max(0.5, page.Scale), Dash(l.Style), Qt::FlatCap);
    painter.setPen(pen);
    if (l.Style == TSheetLineStyle::Double) {
      // Two thin lines, a point and a half apart, around the edge.
      QLineF line(l.X1, l.Y1, l.X2, l.Y2);
      QLineF normal = line.normalVector().unitVector();
      // The unit normal times 0.75 shifts one stroke to either side: a horizontal edge at y = 100
      // is drawn at 99.25 and 100.75.
      QPointF d = (normal.p2() - normal.p1()) * 0.75;
      painter.drawLine(line.translated(d));
      painter.drawLine(line.translated(-d));
    } else {
      painter.drawLine(QLineF(l.X1, l.Y1, l.X2, l.Y2));
    }
  }
  for (const TSheetText& t : page.Texts) {
    QFont font = FontOf(t.Font, painter.device());
    painter.setPen(Rgb(t.Font.Color));
    int flags = t.HAlign == TSheetHAlign::Center  ? Qt::AlignHCenter
                : t.HAlign == TSheetHAlign::Right ? Qt::AlignRight
                                                  : Qt::AlignLeft;
    flags |= t.VAlign == TSheetVAlign::Top      ? Qt::AlignTop
             : t.VAlign == TSheetVAlign::Center ? Qt::AlignVCenter
                                                : Qt::AlignBottom;
    if (t.Wrap) flags |= Qt::TextWordWrap;
    double pad = 2 * page.Scale;
    QRectF box(t.X + pad, t.Y, std::max(0.0, t.Width - 2 * pad), t.Height);
    if (!t.Wrap) {
      // A narrow column's heading (借贷) keeps its whole text: the padding goes first, then the
      // text is drawn smaller until it fits the cell.
      double need = QFontMetricsF(font, painter.device()).horizontalAdvance(Q(t.Text));
      if (need > box.width()) box = QRectF(t.X, t.Y, t.Width, t.Height);
      double room = t.Width - page.Scale;  // a hair's margin before the next cell
      // At scale 1 a cell 20 wide leaves 16 inside its padding. Text needing 18 gets the full 20
      // at its own size; text needing 25 has room for 19, so a font size of 10 becomes 7.6.
      if (need > t.Width && room > 0) font.setPointSizeF(font.pointSizeF() * room / need);
    }
    painter.setFont(font);
    painter.save();
    // Clips to the whole cell, so wrapped text that is too long does not run into its neighbours.
    // The surrounding save and restore lift the clip before the next text.
    painter.setClipRect(QRectF(t.X, t.Y, t.Width, t.Height));
    painter.drawText(box, flags, Q(t.Text));
    painter.restore();
  }
  painter.restore();
}

QImage RenderSheetPage(const TSheetPage& page, double dpi) {
  double scale = dpi / 72.0;
  // At 96 dpi a page of 595 x 842 points gives 793 x 1123 pixels. At least one pixel each way
  // keeps the image from being null.
  QImage image(std::max(1, static_cast<int>(std::lround(page.Width * scale))),
               std::max(1, static_cast<int>(std::lround(page.Height * scale))), QImage::Format_RGB32);
  // FontOf reads the device's resolution, so it has to be set before painting or the text would
  // come out in the wrong size.
  int dotsPerMetre = static_cast<int>(std::lround(dpi / 0.0254));
  image.setDotsPerMeterX(dotsPerMetre);
  image.setDotsPerMeterY(dotsPerMetre);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.scale(scale, scale);
  PaintSheetPage(painter, page);
  return image;
}

void WriteSheetPdf(const QString& file, const std::vector<TSheetPage>& pages, const QString& title) {
  if (pages.empty()) throw EOleError("没有要打印的页");
  // Writes under a temporary name, so the final name does not appear before the PDF is complete.
  // The inner block destroys the writer, which closes the file, before the rename.
  QString temporary = file + ".part";
  {
    QPdfWriter writer(temporary);
    writer.setTitle(title);
    writer.setCreator("ZEL 财务");
    writer.setResolution(600);
    writer.setPageLayout(LayoutOf(pages[0]));
    PaintPages(writer, pages, [&](const TSheetPage& p) {
      writer.setPageLayout(LayoutOf(p));
      writer.newPage();
    });
  }
  // QFile::rename does not overwrite, so an existing file has to go first.
  QFile::remove(file);
  if (!QFile::rename(temporary, file)) {
    QFile::remove(temporary);
    throw EOleError("不能写入文件 " + A(file));
  }
}

void PrintSheetPages(QPrinter& printer, const std::vector<TSheetPage>& pages) {
  // No pages means nothing to do here, whereas WriteSheetPdf throws for the same input.
  if (pages.empty()) return;
  printer.setFullPage(true);
  printer.setPageLayout(LayoutOf(pages[0]));
  PaintPages(printer, pages, [&](const TSheetPage& p) {
    printer.setPageLayout(LayoutOf(p));
    printer.newPage();
  });
}

// Takes the job by value because it may fill in SaveCopy. A missing printer or an Exception from
// PrintOut ends in a message; exceptions of other types pass on to the caller.
void PrintJobOrSayWhy(TSheetPrintJob job) {
  std::shared_ptr<TSheetPrinter> printer = SheetPrinter();
  if (!printer) {
    ShowMessage("打印没有完成: 没有设置打印机");
    return;
  }
  // A job without a workbook gets a SaveCopy that throws a readable reason, in case a printer
  // calls it.
  if (!job.SaveCopy) job.SaveCopy = [](const std::string&) { throw EOleError("这次打印没有工作簿"); };
  try {
    printer->PrintOut(job);
  } catch (const Exception& e) {
    ShowMessage("打印没有完成: " + e.Message);
  }
}

void InstallSheetOutput(zelhost::Host& host) {
  for (const std::string& name :
       zelhost::CopyShippedTemplates(zelhost::ExecutableFolder() + "/templates", host.Options().TemplatesFolder))
    host.Ui().Log("已放入格式文件 " + AnsiString(name));
  // The choice is asked for through the callback on each print, so a change in the printer dialog
  // applies to the next job. The callback refers to host, which must outlive the installed
  // printer.
  SetSheetPrinter(std::make_shared<QtSheetPrinter>([&host] { return host.SheetPrinterChoice(); }));
}

void RemoveSheetOutput() { SetSheetPrinter(nullptr); }

QString QtSheetPrinter::PdfFileName(const QString& folder, const AnsiString& documentName) {
  QString stem = Q(documentName);
  // Path separators, colons and control characters become '_', so the document name cannot point
  // into another folder: "A/B" starts the file name as "A_B".
  for (QChar& ch : stem)
    if (ch == '/' || ch == '\\' || ch == ':' || ch < ' ') ch = '_';
  stem += " " + QDateTime::currentDateTime().toString("yyyyMMdd-hhmmss");
  QDir dir(folder);
  QString name = dir.filePath(stem + ".pdf");
  // Two prints of one document within a second share the time stamp; the later one gets "-2", then
  // "-3", until a name is free.
  for (int n = 2; QFileInfo::exists(name); ++n) name = dir.filePath(stem + QString("-%1.pdf").arg(n));
  return name;
}

void QtSheetPrinter::PrintOut(const TSheetPrintJob& job) {
  // Held for the whole job, so jobs on this printer run one after another and a second one looks
  // for a free file name after the first has written its file.
  std::lock_guard<std::mutex> lock(FLock);
  zelhost::PrinterChoice choice = FChoice();
  if (!choice.PdfFolder.empty()) {
    QString folder = Q(choice.PdfFolder);
    if (!QDir().mkpath(folder)) throw EOleError("不能建立文件夹 " + A(folder));
    WriteSheetPdf(PdfFileName(folder, job.DocumentName), job.Pages, Q(job.DocumentName));
    return;
  }
  QPrinter printer(QPrinter::HighResolution);
  // An empty name leaves QPrinter on the system's default printer.
  if (!choice.Printer.empty()) printer.setPrinterName(Q(choice.Printer));
  if (!printer.isValid())
    throw EOleError("打印机不可用: " + AnsiString(choice.Printer.empty() ? "(默认打印机)" : choice.Printer));
  printer.setDocName(Q(job.DocumentName));
  PrintSheetPages(printer, job.Pages);
}

}  // namespace zelqt
