// The report-cell window in the desktop, as a person uses it: opened from the "系统" menu, a
// definition typed into the grid by key, year and months typed, the value read with the button,
// the definition saved to a file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <filesystem>
#include <fstream>

#include "accounts/Itemdialogs.h"
#include "accounts/Iteminterfaces.h"
#include "core/FirstStart.h"
#include "core/ReportCellForm.h"
#include "host/qt/DesktopSupport.h"
#include "qt/Desktop.h"
#include "qt/Dialogs.h"
#include "qt/MainWindow.h"
#include "qt/WidgetAdapter.h"
#include "support/db/TestDatabase.h"
#include "vcl/Application.h"

namespace {

using namespace zelqt;
using desktoptest::WhenModal;

// One test walks a single definition line through three states over a fresh SQLite database whose
// accounts and balances are inserted by SQL. Sub-item 01 is typed, 02 is taken from the picker,
// and 01 is chosen again in the coding dialog, so the value read goes 250.25, -50.00, 250.25. Each
// step starts from the line the step before left, so their order matters. Modal dialogs hold up
// the call that opens them, so the code answering them is armed first. The password serves both to
// prepare the database and to log on.
const char* const Password = "管理员的口令很长很长";

// Gives null for a control without an adapter, so a caller can assert on the result before using
// it.
QWidget* WidgetFor(TControl* control) {
  WidgetAdapter* adapter = WidgetAdapter::Of(control);
  return adapter ? adapter->Widget() : nullptr;
}

// Replaces what an edit holds by typing, as a person does: to the end, rub out, type.
void TypeInto(TControl* edit, const char* text) {
  QWidget* w = WidgetFor(edit);
  // A failed assertion leaves only this helper; the test itself goes on with the edit unchanged.
  ASSERT_NE(w, nullptr);
  QTest::mouseClick(w, Qt::LeftButton);
  QTest::keyClick(w, Qt::Key_End);
  // Backspace on an empty edit does nothing, so a fixed 80 presses clear any text up to that
  // length. Longer text would keep its beginning in front of what is typed.
  for (int i = 0; i < 80; ++i) QTest::keyClick(w, Qt::Key_Backspace);
  QTest::keyClicks(w, text);
}

TEST(ReportCellWindow, DefinedByKeyReadAndSavedFromTheDesktop) {
  zeltest::TestDatabase db(zeltest::Server::SQLite);
  {
    // The block destroys this object before the desktop starts on the same connection string.
    zelhost::HostDatabase prepared(db.ConnectionString());
    zelhost::InitialiseDatabase(prepared, "admin", Password, "总公司");
  }
  DesktopOptions options;
  options.ConnectionString = db.ConnectionString();
  Desktop desktop(options);
  QString error;
  ASSERT_TRUE(desktop.Start(error)) << error.toStdString();
  zelhost::HostDatabase& books = *desktop.Database();
  books.Execute("INSERT INTO QM_A_CURRENCY (Inc, Id, Name, IsBasic) VALUES (1, 'RMB', '人民币', 1)");
  books.Execute("INSERT INTO QM_A_ITEM (Inc, Id, Name, IsSub) VALUES (1, '1122', '应收帐款', 1)");
  books.Execute("INSERT INTO QM_A_SUBITEM (Inc, Item, Id, Name) VALUES (1, '1122', '01', '华东公司')");
  books.Execute("INSERT INTO QM_A_SUBITEM (Inc, Item, Id, Name) VALUES (1, '1122', '02', '华北公司')");
  // The two amounts differ in sign and size, so reading the wrong sub-item, or the sum 200.25,
  // cannot pass for the right value. For "01" the ItemList key becomes "1122.01.", with the
  // closing dot.
  for (auto [sub, amount] : {std::pair{"01", "250.25"}, std::pair{"02", "-50"}})
    books.Execute(
        "INSERT INTO QM_A_BALANCE (Inc, IsYear, ItemList, Item, Sub_Id, Sec_Id, Curr_Id, Amt_3) "
        "VALUES (1, 2008, ?, '1122', ?, '', 'RMB', ?)",
        {Variant(AnsiString("1122.") + sub + "."), Variant(sub), Variant(Currency::Parse(amount))});

  // Logon() returns only when its dialog is done, so the timer must already run; its ticks arrive
  // while the dialog waits.
  QTimer logon;
  logon.setInterval(20);
  QObject::connect(&logon, &QTimer::timeout, [&logon] {
    // The cast gives null both when no modal window is up and when it is another kind, and the
    // next tick then tries again.
    auto* dialog = dynamic_cast<LogonDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    // Stopped before accept, so that no later tick fills in the dialog a second time.
    logon.stop();
    dialog->UserEdit()->setText("admin");
    dialog->PasswordEdit()->setText(Password);
    dialog->accept();
  });
  logon.start();
  ASSERT_TRUE(desktop.Logon());
  desktop.Show();
  MainWindow* window = desktop.Window();
  window->resize(1100, 700);

  QMenu* system = window->MenuByTitle("系统(&S)");
  ASSERT_NE(system, nullptr);
  QAction* entry = nullptr;
  // Found by object name and not by caption, so a changed caption fails the text check below
  // instead of looking like a missing entry.
  for (QAction* a : system->actions())
    if (a->objectName() == "ReportCellWindow") entry = a;
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->text(), "报表单元取数(&R)");
  entry->trigger();
  QApplication::processEvents();
  zelhost::TReportCellForm* cell = nullptr;
  for (int i = 0; i < desktop.MainForm()->ComponentCount(); ++i)
    if (auto* f = dynamic_cast<zelhost::TReportCellForm*>(desktop.MainForm()->Components(i))) cell = f;
  ASSERT_NE(cell, nullptr);
  ASSERT_NE(WidgetFor(cell->DefinitionGrid), nullptr);

  // The account typed into the first cell, the sub-item into its own cell.
  TDBGridEh* grid = cell->DefinitionGrid;
  QWidget* gridWidget = WidgetFor(grid);
  TRect first = grid->CellRect(grid->Col(), grid->Row());
  // CellRect is used in the grid widget's own coordinates; five pixels in from the corner lands
  // inside the cell and off its border.
  QTest::mouseClick(gridWidget, Qt::LeftButton, {}, QPoint(first.Left + 5, first.Top + 5));
  // Keys go to whatever has the focus after the click, be it the grid or an editor inside it.
  QTest::keyClicks(QApplication::focusWidget(), "1122");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(cell->Definitions->FieldByName("ItemName")->AsString(), "应收帐款");
  // The field's index counts data columns only, while CellRect also counts the indicator column:
  // with an offset of 1, index 2 is grid column 3. The rectangle is used again for the picker, so
  // the grid must not scroll in between.
  TRect sub = grid->CellRect(grid->FieldColumns("Sub_Id")->Index() + grid->IndicatorOffset(), grid->Row());
  QTest::mouseClick(gridWidget, Qt::LeftButton, {}, QPoint(sub.Left + 5, sub.Top + 5));
  QTest::keyClicks(QApplication::focusWidget(), "01");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(cell->Definitions->FieldByName("SubName")->AsString(), "华东公司");

  TypeInto(cell->YearEdit, "2008");
  TypeInto(cell->FirstMonthEdit, "1");
  // Month 3 is the last month read, and the balances were inserted in Amt_3.
  TypeInto(cell->LastMonthEdit, "3");
  QTest::mouseClick(qobject_cast<QPushButton*>(WidgetFor(cell->ReadButton)), Qt::LeftButton);
  QApplication::processEvents();
  auto* result = qobject_cast<QLabel*>(WidgetFor(cell->ResultLabel));
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->text(), "单元值: 250.25");

  // The sub-item changed through the picker: Alt+Down on its cell drops the tree, a double click
  // on an entry takes it.
  QTest::mouseClick(gridWidget, Qt::LeftButton, {}, QPoint(sub.Left + 5, sub.Top + 5));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
  QApplication::processEvents();
  auto* picker = _ItemDialog;
  ASSERT_NE(picker, nullptr);
  // Checked apart from the pointer, since a dialog object can exist while hidden.
  ASSERT_TRUE(picker->Visible());
  auto* tree = qobject_cast<QTreeWidget*>(WidgetFor(picker->ItemTree));
  ASSERT_NE(tree, nullptr);
  QTreeWidgetItem* north = nullptr;
  // The iterator also visits nested entries, so the depth of the sub-item in the tree does not
  // matter.
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if ((*it)->text(0) == "02 华北公司") north = *it;
  ASSERT_NE(north, nullptr);
  tree->window()->grab().save(
      QString::fromStdString(zelhost::ExecutableFolder() + "/../screenshots/zelhost-report-picker.png"));
  // Item rectangles are relative to the viewport, so the clicks go there and not to the tree
  // widget.
  QRect place = tree->visualItemRect(north);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, place.center());
  QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, place.center());
  QApplication::processEvents();
  EXPECT_EQ(cell->Definitions->FieldByName("Sub_Id")->AsString(), "02");
  EXPECT_EQ(cell->Definitions->FieldByName("SubName")->AsString(), "华北公司");
  QTest::mouseClick(qobject_cast<QPushButton*>(WidgetFor(cell->ReadButton)), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(result->text(), "单元值: -50.00");

  std::string file = zelhost::ExecutableFolder() + "/../screenshots/report-cell.txt";
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  TypeInto(cell->FileEdit, file.c_str());
  QTest::mouseClick(qobject_cast<QPushButton*>(WidgetFor(cell->SaveButton)), Qt::LeftButton);
  QApplication::processEvents();
  std::ifstream saved(file);
  std::string content((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  // The line joins account and sub-item with a dot, and the closing CR LF is part of the
  // comparison.
  EXPECT_EQ(content, "0,1122.02\r\n");
  window->grab().save(QString::fromStdString(zelhost::ExecutableFolder() + "/../screenshots/zelhost-report-cell.png"));

  // 选择科目 opens the posting-code dialog on the line's code; the sub-item chosen there by key and
  // OK clicked replace the line's code.
  bool shown = false;
  WhenModal([&](QWidget* w) {
    auto* dialog = dynamic_cast<TItemInterface*>(Application->ModalForm());
    ASSERT_NE(dialog, nullptr);
    shown = true;
    EXPECT_EQ(dialog->GetCoding(), "1122.02");
    auto* subs = qobject_cast<QComboBox*>(WidgetFor(dialog->Sub_Id));
    ASSERT_NE(subs, nullptr);
    subs->setFocus();
    QTest::keyClick(subs, Qt::Key_Home);
    // Pos gives 0 while the name is not in the text. The limit of eight steps ends the loop if the
    // list lacks the entry, and the check on the code then fails.
    for (int i = 0; i < 8 && dialog->Sub_Id->Text().Pos("华东公司") == 0; ++i) QTest::keyClick(subs, Qt::Key_Down);
    EXPECT_EQ(dialog->GetCoding(), "1122.01");
    w->grab().save(QString::fromStdString(zelhost::ExecutableFolder() + "/../screenshots/zelhost-report-coding.png"));
    QTest::mouseClick(qobject_cast<QPushButton*>(WidgetFor(dialog->BtnOk)), Qt::LeftButton);
  });
  QTest::mouseClick(qobject_cast<QPushButton*>(WidgetFor(cell->CodeButton)), Qt::LeftButton);
  QApplication::processEvents();
  // The checks in the handler run only if the dialog came up, so this one catches a button that
  // opens nothing.
  EXPECT_TRUE(shown);
  // Same form as the saved line, but without the line end.
  EXPECT_EQ(cell->Lines(), std::vector<AnsiString>{"0,1122.01"});
  EXPECT_EQ(cell->Definitions->FieldByName("SubName")->AsString(), "华东公司");
  QTest::mouseClick(qobject_cast<QPushButton*>(WidgetFor(cell->ReadButton)), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(result->text(), "单元值: 250.25");

  WidgetFor(cell)->close();
  QApplication::processEvents();
}

}  // namespace
