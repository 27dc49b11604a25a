#pragma once
// Printing a screen's grid (or memo) with its two title lines: to a printer chosen in the print
// dialog, to a PDF file, or shown in the print preview.
#include <QString>
#include <QTextDocument>

class QWidget;
class TWinControl;

namespace zelqt {

// The document printed for a control: the title, the subtitle and the control's content (the rows
// and columns of a table view, the text of an editor, else a picture of the control).
void BuildPrintDocument(QTextDocument& document, TWinControl* control, const QString& title,
                        const QString& subtitle);

// With pdfFile set, prints straight into that file (no dialog); otherwise a preview window or the
// print dialog, as `preview` asks.
void PrintControl(QWidget* parent, TWinControl* control, const QString& title, const QString& subtitle,
                  bool preview, const QString& pdfFile);

}  // namespace zelqt
