// Vouchers as XML in the desktop, driven through the Qt widgets: the voucher list of a period with a
// stored voucher opened in the modal view, and a document file previewed from the system menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/HostDatabase.h"
#include "core/ModuleLibrary.h"
#include "db/DataSet.h"
#include "host/qt/DesktopSupport.h"
#include "qt/Desktop.h"
#include "qt/Dialogs.h"
#include "qt/MainWindow.h"
#include "qt/VoucherXmlActions.h"
#include "support/db/TestDatabase.h"
#include "vcl/Application.h"
#include "vcl/StdCtrls.h"

namespace {

using namespace zelqt;

using desktoptest::StartAsAdmin;
using desktoptest::WhenModal;

// What the modal voucher view shows.
AnsiString ViewText(const char* name) {
  // Looks in the form that is modal at this moment, for an edit of that name first and a label
  // second. Without a modal form or such a component it gives "(none)", so a failed look-up shows
  // up as a failed comparison in the test and not as a null access.
  TCustomForm* form = Application->ModalForm();
  auto* edit = form ? dynamic_cast<TCustomEdit*>(form->FindComponent(name)) : nullptr;
  if (edit) return edit->Text();
  auto* label = form ? dynamic_cast<TLabel*>(form->FindComponent(name)) : nullptr;
  return label ? label->Caption() : AnsiString("(none)");
}

// Counts the records behind the grid of the modal view. -1 stands for no modal form, no such data
// set or a closed one, which keeps those cases apart from an open but empty set (0).
int ViewLines() {
  TCustomForm* form = Application->ModalForm();
  auto* lines = form ? dynamic_cast<TDataSet*>(form->FindComponent("GridDataSet")) : nullptr;
  return lines && lines->Active() ? lines->RecordCount() : -1;
}

// Each test gets its own SQLite database and a desktop started as administrator, with one February
// voucher of two lines stored for the current year.
class VoucherXmlDesktop : public ::testing::Test {
 protected:
  VoucherXmlDesktop() : db(zeltest::Server::SQLite) {}
  void SetUp() override {
    // The list test types months but no year into the dialog, so the voucher is stored under the
    // current year.
    year = QDate::currentDate().year();
    DesktopOptions options;
    options.ConnectionString = db.ConnectionString();
    desktop = std::make_unique<Desktop>(options);
    // A fatal failure inside a helper returns from that helper only; the wrapper makes SetUp stop
    // too, before the desktop's database is used.
    ASSERT_NO_FATAL_FAILURE(StartAsAdmin(*desktop));

    zelhost::HostDatabase& h = *desktop->Database();
    h.Execute("INSERT INTO QM_A_ITEM (Inc, Id, Name) VALUES (1, '1001', '现金')");
    h.Execute("INSERT INTO QM_A_ITEM (Inc, Id, Name) VALUES (1, '6001', '主营业务收入')");
    h.Execute("INSERT INTO QM_A_CURRENCY (Inc, Id, Name, IsBasic) VALUES (1, 'RMB', '人民币', 1)");
    h.Execute("INSERT INTO QM_A_VOUCHER (Inc, Id, Name, ForShort) VALUES (1, '01', '收款凭证', '收')");
    for (int rec : {1, 2})
      h.Execute(
          "INSERT INTO QM_A_BOOKS (Inc, IsYear, IsMonth, IsDay, Vou_Id, Vou_No, Vou_Sign, Rec_No, Excerpta, Item, "
          "Curr_Id, Credit, Amount) VALUES (1, ?, 2, 5, '01', 1, '2.01.1', ?, '销售收现', ?, 'RMB', ?, ?)",
          {Variant(year), Variant(rec), Variant(rec == 1 ? "1001" : "6001"), Variant(rec - 1),
           Variant(Currency(rec == 1 ? 300 : -300))});
    // The counter of voucher type 01 stands at 1 for February, the same as the number of the
    // stored voucher. The preview test expects 2 as the next number.
    h.Execute("INSERT INTO QM_A_NUMBER (Inc, Id, IsYear, IsMonth, EditCount) VALUES (1, '01', ?, 2, 1)",
              {Variant(year)});
  }

  QMenu* SystemMenu() { return desktop->Window()->MenuByTitle("系统(&S)"); }
  // Finds a menu entry by its object name, not by its caption; null when the menu has no such
  // entry.
  QAction* Action(const char* name) {
    for (QAction* a : SystemMenu()->actions())
      if (a->objectName() == name) return a;
    return nullptr;
  }

  // Declared before the desktop, so it is destroyed after it: the database outlives the desktop
  // that is connected to it.
  zeltest::TestDatabase db;
  std::unique_ptr<Desktop> desktop;
  int year = 0;
};

TEST_F(VoucherXmlDesktop, AStoredVoucherOpensInTheModalViewFromTheVoucherList) {
  ASSERT_NE(SystemMenu(), nullptr);
  QAction* list = Action("VoucherList");
  ASSERT_NE(list, nullptr);
  // A failed ASSERT inside a handler leaves only that handler, and a handler that never runs fails
  // nothing. These flags, checked after the menu action returns, prove that both windows were
  // reached.
  bool listed = false, viewed = false;
  // The handler has to be set up before the action is triggered, because trigger() does not return
  // until the modal dialog is closed.
  WhenModal([&](QWidget* w) {
    auto* dialog = dynamic_cast<VoucherListDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    // Only February: the user types the months and asks for the list.
    dialog->FirstMonthBox()->selectAll();
    QTest::keyClicks(dialog->FirstMonthBox(), "2");
    dialog->LastMonthBox()->selectAll();
    QTest::keyClicks(dialog->LastMonthBox(), "2");
    QTest::mouseClick(dialog->ListButton(), Qt::LeftButton);
    QTableWidget* table = dialog->Table();
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 1)->text(), "01");
    EXPECT_EQ(table->item(0, 4)->text(), "销售收现");
    EXPECT_EQ(table->item(0, 5)->text(), "2");
    listed = true;
    // Again set up ahead of the key press that opens the view, since that key press returns only
    // when the view has closed.
    WhenModal(
        [&](QWidget* view) {
          EXPECT_EQ(view->windowTitle(), "凭证游览");
          EXPECT_EQ(ViewText("V_Excerpta"), "销售收现");
          EXPECT_EQ(ViewText("V_VouNumber"), "1");
          EXPECT_EQ(ViewLines(), 2);
          viewed = true;
          view->close();
        },
        dialog);
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Return);
    // Runs after the view is closed and ends the list dialog; without it the trigger() below would
    // not return.
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  list->trigger();
  EXPECT_TRUE(listed);
  EXPECT_TRUE(viewed);
}

TEST_F(VoucherXmlDesktop, ADocumentIsPreviewedFromTheMenuAndNothingIsStored) {
  // The process id keeps test processes that run at the same time from sharing one file.
  std::string file = testing::TempDir() + "zel-preview-" + std::to_string(::getpid()) + ".xml";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the preview reads it. The document carries no voucher number; its year and month are
  // those of the stored counter.
  std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Voucher><Year>" << year
                      << "</Year><Month>2</Month><Code>01</Code><Excerpta>外来凭证</Excerpta><Records>"
                         "<R><Item>1001</Item><Amount>80</Amount></R><R><Item>6001</Item><Symbol>1</Symbol>"
                         "<Amount>80</Amount></R></Records></Voucher>";
  QAction* preview = Action("VoucherPreview");
  ASSERT_NE(preview, nullptr);
  bool viewed = false;
  WhenModal([&](QWidget* w) {
    auto* chooser = dynamic_cast<QFileDialog*>(w);
    ASSERT_NE(chooser, nullptr);
    // This and "buttonBox" below are object names inside Qt's own widget dialog. A native file
    // dialog has no such children, and the ASSERTs would stop the handler here.
    auto* name = chooser->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    WhenModal(
        [&](QWidget* view) {
          EXPECT_EQ(view->windowTitle(), "凭证游览");
          EXPECT_EQ(ViewText("V_Excerpta"), "外来凭证");
          EXPECT_EQ(ViewText("V_VouNumber"), "2") << "the next number of February";
          EXPECT_EQ(ViewLines(), 2);
          viewed = true;
          view->close();
        },
        chooser);
    const QString path = QString::fromStdString(file);
    auto* buttons = chooser->findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_NE(buttons, nullptr);
    QPushButton* open = buttons->button(QDialogButtonBox::Open);
    ASSERT_NE(open, nullptr);
    // The user enters the path and presses Open (the dialog's completer would take typed keys on
    // some platforms, so the text goes in whole, as a paste does).
    name->setText(path);
    QTest::mouseClick(open, Qt::LeftButton);
  });
  preview->trigger();
  EXPECT_TRUE(viewed);
  // The two lines stored by SetUp are still the only ones, although the previewed document had two
  // records of its own.
  EXPECT_EQ(desktop->Database()->Execute("SELECT COUNT(*) FROM QM_A_BOOKS").Rows[0][0].AsInteger(), 2);
  std::filesystem::remove(file);
}

}  // namespace
