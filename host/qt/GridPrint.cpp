/*
 * Turns a control's content into a QTextDocument and sends that document to a PDF file, a preview
 * window or a printer. PrintControl builds the document on its stack through BuildPrintDocument,
 * which writes the two title lines and then picks one way to add the content: grid, item view,
 * plain text editor, picture or bare text. One QTextCursor is handed along, so the parts land in
 * call order.
 */
#include "GridPrint.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QBuffer>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTableView>
#include <QTextCursor>
#include <QTextTable>

#include "QtText.h"
#include "WidgetAdapter.h"
#include "dbctrls/DBGridEh.h"

namespace zelqt {

namespace {

void AddModel(QTextCursor& cursor, QAbstractItemView* view) {
  QAbstractItemModel* model = view->model();
  if (!model) return;
  auto* table = dynamic_cast<QTableView*>(view);
  // Table column i shows model column columns[i]: with column 1 of 0 to 2 hidden the list is {0,
  // 2}, so table column 1 reads model column 2.
  std::vector<int> columns;
  for (int c = 0; c < model->columnCount(); ++c)
    if (!table || !table->isColumnHidden(c)) columns.push_back(c);
  int rows = model->rowCount();
  // insertTable returns null for zero columns, and the cell writes below need a table.
  if (columns.empty()) return;
  QTextTableFormat format;
  format.setCellPadding(2);
  format.setCellSpacing(0);
  format.setBorder(0.5);
  // Qt repeats this row at the top of the next page when the table breaks across pages.
  format.setHeaderRowCount(1);
  QTextTable* t = cursor.insertTable(rows + 1, static_cast<int>(columns.size()), format);
  for (size_t i = 0; i < columns.size(); ++i) {
    QString header = model->headerData(columns[i], Qt::Horizontal, Qt::DisplayRole).toString();
    t->cellAt(0, static_cast<int>(i)).firstCursorPosition().insertText(header.replace('|', ' '));
  }
  for (int r = 0; r < rows; ++r)
    for (size_t i = 0; i < columns.size(); ++i) {
      QModelIndex index = model->index(r, columns[i]);
      t->cellAt(r + 1, static_cast<int>(i)).firstCursorPosition().insertText(model->data(index).toString());
    }
  // insertTable left the cursor in the first cell; moving it to the end puts later text after the
  // table.
  cursor.movePosition(QTextCursor::End);
}

// The grid's rows as the grid shows them: titles, cell texts and footers, from the grid itself.
void AddGrid(QTextCursor& cursor, TDBGridEh* grid) {
  std::vector<int> columns;
  for (int c = 0; c < grid->Columns()->Count(); ++c)
    if (grid->Columns()->Items(c)->Visible()) columns.push_back(c);
  if (columns.empty()) return;
  int rows = grid->DataRowCount();
  int footers = grid->FooterRowCount();
  QTextTableFormat format;
  format.setCellPadding(2);
  format.setCellSpacing(0);
  format.setBorder(0.5);
  format.setHeaderRowCount(1);
  // Titles take row 0, data starts at row 1 and footers follow: 10 data rows and 2 footers make 13
  // rows, the footers in rows 11 and 12.
  QTextTable* t = cursor.insertTable(1 + rows + footers, static_cast<int>(columns.size()), format);
  for (size_t i = 0; i < columns.size(); ++i) {
    QStringList levels;
    for (const AnsiString& level : grid->TitleLevels(columns[i])) levels << Q(level);
    t->cellAt(0, static_cast<int>(i)).firstCursorPosition().insertText(levels.join(' '));
    for (int r = 0; r < rows; ++r)
      t->cellAt(1 + r, static_cast<int>(i)).firstCursorPosition().insertText(Q(grid->CellText(columns[i], r)));
    for (int f = 0; f < footers; ++f)
      t->cellAt(1 + rows + f, static_cast<int>(i)).firstCursorPosition().insertText(Q(grid->FooterText(columns[i], f)));
  }
  cursor.movePosition(QTextCursor::End);
}

}  // namespace

void BuildPrintDocument(QTextDocument& document, TWinControl* control, const QString& title,
                        const QString& subtitle) {
  document.clear();
  QTextCursor cursor(&document);
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  QTextCharFormat titleFormat;
  titleFormat.setFontPointSize(16);
  titleFormat.setFontWeight(QFont::Bold);
  cursor.setBlockFormat(centred);
  cursor.insertText(title, titleFormat);
  // The empty character format stops the title's bold 16 point from carrying over to the subtitle.
  cursor.insertBlock(centred, QTextCharFormat());
  cursor.insertText(subtitle);
  cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());

  WidgetAdapter* adapter = WidgetAdapter::Of(control);
  QWidget* widget = adapter ? adapter->Widget() : nullptr;
  // Tested before the widget kinds, so a grid prints from its own data even when it has no widget.
  if (auto* grid = dynamic_cast<TDBGridEh*>(control)) {
    AddGrid(cursor, grid);
  } else if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
    AddModel(cursor, view);
  } else if (auto* editor = qobject_cast<QPlainTextEdit*>(widget)) {
    cursor.insertText(editor->toPlainText());
  } else if (widget) {
    QImage picture = widget->grab().toImage();
    // The name must match the one given to insertImage, since the document looks the picture up by
    // it.
    document.addResource(QTextDocument::ImageResource, QUrl("control.png"), picture);
    cursor.insertImage("control.png");
  } else if (control) {
    cursor.insertText(Q(control->Text()));
  }
}

void PrintControl(QWidget* parent, TWinControl* control, const QString& title, const QString& subtitle,
                  bool preview, const QString& pdfFile) {
  QTextDocument document;
  BuildPrintDocument(document, control, title, subtitle);
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(title);
  if (!pdfFile.isEmpty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfFile);
    document.print(&printer);
    return;
  }
  if (preview) {
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle("打印预览 - " + title);
    // Painting is requested from within exec, possibly several times, while the captured document
    // is still alive on this stack.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&](QPrinter* p) { document.print(p); });
    dialog.exec();
    return;
  }
  QPrintDialog dialog(&printer, parent);
  dialog.setWindowTitle("打印 - " + title);
  if (dialog.exec() == QDialog::Accepted) document.print(&printer);
}

}  // namespace zelqt
