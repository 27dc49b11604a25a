// The printer dialog of the system menu, driven by mouse and keys.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "qt/PrinterSetup.h"

namespace {

using namespace zelqt;

// Drives the printer dialog through both of its choices and checks that OK follows them: enabled
// for a printer, disabled for PDF files until a folder is typed. A second dialog, built from a
// stored choice, must hand the same printer name back through Choice() even though its box shows
// that name with a mark.
TEST(PrinterSetup, PdfFilesNeedAFolderAndThePrinterChoiceComesBack) {
  PrinterSetupDialog dialog(nullptr, zelhost::PrinterChoice{}, false);
  dialog.show();
  QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
  EXPECT_TRUE(dialog.PrinterButton()->isChecked());
  EXPECT_TRUE(ok->isEnabled());
  EXPECT_FALSE(dialog.FolderEdit()->isEnabled());

  // The click lands near the left edge because a radio button reacts only over its indicator and
  // label, which the centre of a wide one can miss.
  QTest::mouseClick(dialog.PdfButton(), Qt::LeftButton, {}, QPoint(5, dialog.PdfButton()->height() / 2));
  EXPECT_TRUE(dialog.PdfButton()->isChecked());
  EXPECT_FALSE(ok->isEnabled()) << "no folder yet";
  EXPECT_FALSE(dialog.PrinterBox()->isEnabled());
  QTest::keyClicks(dialog.FolderEdit(), "/srv/vouchers");
  EXPECT_TRUE(ok->isEnabled());
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Choice().PdfFolder, "/srv/vouchers");
  EXPECT_TRUE(dialog.Choice().Printer.empty());

  // A stored printer that is not there any more stays chosen, marked as unavailable.
  PrinterSetupDialog again(nullptr, zelhost::PrinterChoice{"Gone Printer", ""}, true);
  EXPECT_TRUE(again.PrinterButton()->isChecked());
  EXPECT_EQ(again.Choice().Printer, "Gone Printer");
  EXPECT_TRUE(again.PrinterBox()->currentText().contains("不可用"));
}

}  // namespace
