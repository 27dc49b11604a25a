#pragma once
// The printer dialog of the system menu: where the vouchers, books and grids print, a printer or PDF
// files into a folder. The choice is the user's setting (zelhost.Printer); --print-to-pdf overrides
// it.
#include <QDialog>

#include "core/Host.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace zelqt {

class PrinterSetupDialog : public QDialog {
 public:
  PrinterSetupDialog(QWidget* parent, const zelhost::PrinterChoice& choice, bool overridden);

  zelhost::PrinterChoice Choice() const;
  QRadioButton* PrinterButton() const { return FToPrinter; }
  QRadioButton* PdfButton() const { return FToPdf; }
  QComboBox* PrinterBox() const { return FPrinters; }
  QLineEdit* FolderEdit() const { return FFolder; }

 private:
  void Refresh();
  QRadioButton* FToPrinter;
  QRadioButton* FToPdf;
  QComboBox* FPrinters;
  QLineEdit* FFolder;
};

// Shows the dialog and stores the choice when the user confirms it.
void ChooseSheetPrinter(QWidget* parent, zelhost::Host& host);

}  // namespace zelqt
