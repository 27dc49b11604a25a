/*
 * Lets the user pick between a printer and a PDF folder, and turns a stored choice into widgets
 * and back. The constructor fills the controls from the given choice, wires them to Refresh, which
 * enables what belongs to the picked radio button, and Choice reads the result from the same
 * controls. ChooseSheetPrinter runs the dialog modally and hands the new choice to the host on OK.
 */
#include "PrinterSetup.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>

#include "QtText.h"

namespace zelqt {

PrinterSetupDialog::PrinterSetupDialog(QWidget* parent, const zelhost::PrinterChoice& choice, bool overridden)
    : QDialog(parent) {
  setWindowTitle("打印机设置");
  FToPrinter = new QRadioButton("打印机(&P):", this);
  FToPdf = new QRadioButton("PDF 文件, 放在文件夹(&F):", this);
  FPrinters = new QComboBox(this);
  FPrinters->addItem("(默认打印机)", QString());
  // The visible text may be decorated, so the plain printer name goes in as item data, which
  // Choice reads back; the default printer's data is an empty string.
  for (const QString& name : QPrinterInfo::availablePrinterNames()) FPrinters->addItem(name, name);
  FFolder = new QLineEdit(this);
  auto* browse = new QPushButton("浏览...", this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText("确定");
  buttons->button(QDialogButtonBox::Cancel)->setText("取消");

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("凭证、帐簿和表格的打印输出到:", this), 0, 0, 1, 3);
  grid->addWidget(FToPrinter, 1, 0);
  grid->addWidget(FPrinters, 1, 1, 1, 2);
  grid->addWidget(FToPdf, 2, 0);
  grid->addWidget(FFolder, 2, 1);
  grid->addWidget(browse, 2, 2);
  if (overridden) grid->addWidget(new QLabel("本次启动用了 --print-to-pdf, 它优先于这里的设置。", this), 3, 0, 1, 3);
  grid->addWidget(buttons, 4, 0, 1, 3);

  // A non-empty folder decides for PDF, even if a printer name came with it.
  if (!choice.PdfFolder.empty()) {
    FToPdf->setChecked(true);
    FFolder->setText(Q(choice.PdfFolder));
  } else {
    FToPrinter->setChecked(true);
    int i = FPrinters->findData(Q(choice.Printer));
    // A stored printer the system no longer lists gets an entry of its own, so that pressing OK
    // without touching anything keeps the name instead of switching to the default.
    if (i < 0 && !choice.Printer.empty()) {
      FPrinters->addItem(Q(choice.Printer) + " (不可用)", Q(choice.Printer));
      i = FPrinters->count() - 1;
    }
    FPrinters->setCurrentIndex(std::max(0, i));
  }
  // The two radio buttons share a parent and exclude each other, so watching one of them catches a
  // change of either.
  connect(FToPrinter, &QRadioButton::toggled, this, [this] { Refresh(); });
  connect(FFolder, &QLineEdit::textChanged, this, [this] { Refresh(); });
  connect(browse, &QPushButton::clicked, this, [this] {
    QString folder = QFileDialog::getExistingDirectory(this, "PDF 文件放在", FFolder->text());
    // Cancelling the folder dialog gives an empty string, which leaves the folder and the radio
    // buttons as they were.
    if (!folder.isEmpty()) {
      FFolder->setText(folder);
      FToPdf->setChecked(true);
    }
  });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  Refresh();
}

void PrinterSetupDialog::Refresh() {
  FPrinters->setEnabled(FToPrinter->isChecked());
  FFolder->setEnabled(FToPdf->isChecked());
  // PDF files need a folder.
  if (auto* buttons = findChild<QDialogButtonBox*>())
    buttons->button(QDialogButtonBox::Ok)->setEnabled(FToPrinter->isChecked() || !FFolder->text().trimmed().isEmpty());
}

// Fills one of the two fields and leaves the other empty: an empty PdfFolder is what tells
// QtSheetPrinter::PrintOut to use a printer.
zelhost::PrinterChoice PrinterSetupDialog::Choice() const {
  zelhost::PrinterChoice choice;
  if (FToPdf->isChecked())
    choice.PdfFolder = A(FFolder->text().trimmed());
  else
    choice.Printer = A(FPrinters->currentData().toString());
  return choice;
}

void ChooseSheetPrinter(QWidget* parent, zelhost::Host& host) {
  PrinterSetupDialog dialog(parent, host.Spreadsheets().CurrentPrinterChoice(),
                            !host.Options().PrintToPdfFolder.empty());
  if (dialog.exec() == QDialog::Accepted) host.SetSheetPrinterChoice(dialog.Choice());
}

}  // namespace zelqt
