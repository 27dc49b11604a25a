/*
 * Plays a user's moves by sending mouse and key events to the live widgets, on a desktop built
 * anew for each test. SetUp creates the desktop, StartAsAdministrator brings its window up, and
 * the remaining moves act on that window. Moves that change the screen end in Settle, so the next
 * one finds the events of the last already handled. A failed ASSERT leaves only the helper it
 * stands in; the test itself goes on unless it checks.
 */
#include "host/qt/DeskWork.h"

#include <sys/wait.h>

#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QToolBar>
#include <cstdlib>
#include <fstream>

#include "core/ModuleLibrary.h"
#include "dbctrls/DBGridEh.h"
#include "host/qt/DesktopSupport.h"
#include "qt/Dialogs.h"
#include "vcl/Application.h"

namespace desktoptest {

// The base runs first because the connection string comes from its database. When it skips the
// test, desktop stays null, which the reset in TearDown accepts.
void DeskWork::SetUp() {
  BothServers::SetUp();
  if (IsSkipped()) return;
  zelqt::DesktopOptions options;
  options.ConnectionString = db.ConnectionString();
  options.TemplatesFolder = ShotFolder();
  desktop = std::make_unique<zelqt::Desktop>(options);
}

void DeskWork::TearDown() {
  // Whatever the test left open goes without questions.
  TMessageHook shown = Application ? Application->MessageHook : nullptr;
  // Destroying the desktop may raise questions; a hook that answers Yes keeps them from waiting
  // for a person.
  if (Application) Application->MessageHook = [](const TMessageRecord&) { return IDYES; };
  // Destroyed here rather than with the fixture's members, so that it goes while the hook is in
  // place. After a test that has already reset it this does nothing.
  desktop.reset();
  if (Application) Application->MessageHook = shown;
}

// Each WhenModal is armed before the call that shows its dialog, because Start and Logon return
// only once the dialog has been answered.
void DeskWork::StartAsAdministrator(const QString& admin) {
  WhenModal([admin](QWidget* w) {
    auto* dialog = dynamic_cast<zelqt::FirstStartDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    // A name already proposed is left alone; otherwise selecting it first makes the typed one
    // replace it instead of joining it.
    if (dialog->AdminEdit()->text() != admin) {
      dialog->AdminEdit()->selectAll();
      QTest::keyClicks(dialog->AdminEdit(), admin);
    }
    dialog->PasswordEdit()->setFocus();
    QTest::keyClicks(dialog->PasswordEdit(), "admin password 1");
    QTest::keyClicks(dialog->ConfirmEdit(), "admin password 1");
    QTest::mouseClick(ButtonOf(dialog, "确定"), Qt::LeftButton);
  });
  QString error;
  ASSERT_TRUE(desktop->Start(error)) << error.toStdString();
  WhenModal([admin](QWidget* w) {
    auto* dialog = dynamic_cast<zelqt::LogonDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    // The first logon proposes the administrator just made, the cursor in the password.
    EXPECT_EQ(dialog->UserEdit()->text(), admin);
    EXPECT_EQ(dialog->focusWidget(), dialog->PasswordEdit());
    dialog->PasswordEdit()->setFocus();
    QTest::keyClicks(dialog->PasswordEdit(), "admin password 1");
    QTest::mouseClick(ButtonOf(dialog, "确定"), Qt::LeftButton);
  });
  ASSERT_TRUE(desktop->Logon());
  desktop->Show();
  Window()->resize(1200, 800);
  Settle();
}

// Runs through the shell. The input is printf's format string, so a backslash and n in it become a
// line break, and the arguments stand unquoted so that the shell splits them into words. Returns
// the exit code with standard output and error mixed in one text.
std::pair<int, std::string> DeskWork::RunZelhost(const std::string& input, const std::string& arguments) {
  std::string exe = zelhost::ExecutableFolder() + "/zelhost";
  std::string out = ShotFolder() + "/deskwork-cli.txt";
  // The connection string through the environment, so no server password shows in a command line.
  setenv("ZELHOST_DATABASE", std::string(db.ConnectionString()).c_str(), 1);
  std::string command = "printf '" + input + "' | '" + exe + "' " + arguments + " > '" + out + "' 2>&1";
  // The status of a pipeline is that of its last command, here zelhost and not printf. WEXITSTATUS
  // takes the exit code out of it: a status of 512 means code 2.
  int status = std::system(command.c_str());
  unsetenv("ZELHOST_DATABASE");
  std::ifstream file(out);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return {WEXITSTATUS(status), text};
}

// Both texts must match exactly, the & of the shortcut letter included, as in 窗口(&W). If several
// lines share a text, the last one is clicked.
void DeskWork::ChooseMenu(const QString& title, const QString& line) {
  QMenu* menu = Window()->MenuByTitle(title);
  ASSERT_NE(menu, nullptr) << title.toStdString();
  QAction* chosen = nullptr;
  for (QAction* a : menu->actions())
    if (a->text() == line) chosen = a;
  ASSERT_NE(chosen, nullptr) << line.toStdString();
  QMenuBar* bar = Window()->menuBar();
  // A menu title is an action and not a widget, so the click goes to the bar, at the middle of the
  // title's rectangle.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
  Settle();
  ASSERT_TRUE(menu->isVisible()) << title.toStdString() << " did not open";
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
  Settle();
}

namespace {

// The toolbar stays disabled while a reading loop runs and comes back when Qt's loop turns again;
// a person waits for it.
void WaitUntilEnabled(QWidget* tool) {
  // Waits at most 100 times 10 ms, about a second, and returns either way, so the caller has to
  // check the state afterwards. The tool must not be null.
  for (int i = 0; i < 100 && !tool->isEnabled(); ++i) QTest::qWait(10);
}

}  // namespace

// Clicks the toolbar's own widget instead of triggering the action, so a button that is absent or
// stays disabled fails the test.
void DeskWork::Press(int command) {
  QWidget* tool = Window()->CommandBar()->widgetForAction(Window()->CommandAction(command));
  ASSERT_NE(tool, nullptr);
  WaitUntilEnabled(tool);
  ASSERT_TRUE(tool->isEnabled()) << "toolbar button " << command << " is disabled";
  QTest::mouseClick(tool, Qt::LeftButton);
  Settle();
}

namespace {

// The object name is compared as well as the caption, so another toolbar action with the same
// caption is not taken for a screen's button. Null when there is none.
QAction* UserButtonAction(zelqt::MainWindow* window, const QString& caption) {
  for (QAction* a : window->CommandBar()->actions())
    if (a->objectName() == "userButton" && a->text() == caption) return a;
  return nullptr;
}

}  // namespace

void DeskWork::PressUserButton(const QString& caption) {
  QAction* action = UserButtonAction(Window(), caption);
  ASSERT_NE(action, nullptr) << caption.toStdString();
  QWidget* tool = Window()->CommandBar()->widgetForAction(action);
  ASSERT_NE(tool, nullptr);
  WaitUntilEnabled(tool);
  ASSERT_TRUE(tool->isEnabled()) << caption.toStdString() << " is disabled";
  QTest::mouseClick(tool, Qt::LeftButton);
  Settle();
}

// A missing button counts as disabled and fails nothing, unlike in PressUserButton. A button that
// stays disabled costs the full wait before the answer is false.
bool DeskWork::UserButtonEnabled(const QString& caption) const {
  QAction* action = UserButtonAction(Window(), caption);
  if (action) WaitUntilEnabled(Window()->CommandBar()->widgetForAction(action));
  return action && action->isEnabled();
}

void DeskWork::ClickCloseButton(QMdiSubWindow* sub) {
  // Where the button is drawn, as the window lays out its title bar.
  QStyleOptionTitleBar options;
  options.initFrom(sub);
  options.subControls = QStyle::SC_All;
  // The style places the buttons according to the window's flags and state, so both must be the
  // window's own for the close button's position to come out right.
  options.titleBarFlags = sub->windowFlags();
  options.titleBarState = sub->windowState();
  options.state |= QStyle::State_Active;
  options.titleBarState |= QStyle::State_Active;
  QStyle* style = sub->style();
  int border = style->styleHint(QStyle::SH_TitleBar_NoBorder, &options, sub) ? 0 : 4;
  int height = style->pixelMetric(QStyle::PM_TitleBarHeight, &options, sub) + (border ? 4 : 0) - border;
  // The height comes out as the style's metric with or without a border; only the offset changes.
  // With a border of 4, a metric of 24 and a window 400 wide, the rectangle is 392 by 24 at (4,
  // 4).
  options.rect = QRect(border, border, sub->width() - 2 * border, height);
  QPoint button = style->subControlRect(QStyle::CC_TitleBar, &options, QStyle::SC_TitleBarCloseButton, sub).center();
  // The window marks the control under the pointer as the pointer comes over it.
  QMouseEvent move(QEvent::MouseMove, button, sub->mapToGlobal(button), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(sub, &move);
  QTest::mouseClick(sub, Qt::LeftButton, {}, button);
  // The click may delete the window, so sub is not touched from here on.
  Settle();
}

void DeskWork::ClickAt(QWidget* widget, QPoint point) {
  QWidget* target = widget;
  // The point stays in the outer widget's coordinates and is mapped afresh for each child: (50,
  // 30) is (40, 10) in a child placed at (10, 20). Where no child lies under it, the widget itself
  // is clicked.
  while (QWidget* child = target->childAt(target->mapFrom(widget, point))) {
    if (child == target) break;
    target = child;
  }
  QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(widget, point));
  Settle();
}

void DeskWork::TypeText(const QString& text) {
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr) << "no widget has the focus";
  bool plain = true;
  // One character outside ASCII sends the whole text as a single commit, so "A库" is not split into
  // a key press and a commit.
  for (QChar c : text) plain = plain && c.unicode() < 128;
  if (plain) {
    QTest::keyClicks(focus, text);
  } else {
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(focus, &commit);
  }
  Settle();
}

void DeskWork::TypeIntoCell(TDBGridEh* grid, int col, int row, const QString& text, int end) {
  QWidget* widget = zelqt::WidgetAdapter::Of(grid)->Widget();
  ASSERT_NE(widget, nullptr);
  TRect cell = grid->CellRect(col, row);
  ASSERT_FALSE(cell.Width() <= 0 || cell.Height() <= 0) << "cell " << col << "," << row << " is not shown";
  // Four pixels in from the left edge and halfway down: a cell at left 60, top 20 and 22 high is
  // clicked at (64, 31).
  QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(cell.Left + 4, cell.Top + cell.Height() / 2));
  Settle();
  ASSERT_EQ(grid->Col(), col) << "the click did not reach the cell";
  // With an empty text the cell is only selected and gets the end key.
  if (!text.isEmpty()) {
    TypeText(text);
    // What is typed shows in the cell's editor as it is typed, whole.
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : widget->findChildren<QLineEdit*>())
      if (e->isVisible()) editor = e;
    EXPECT_NE(editor, nullptr) << "no editor over the cell";
    if (editor) {
      // Compares the end only, since the editor may hold earlier text in front of what was typed.
      EXPECT_TRUE(editor->text().endsWith(text))
          << "editor shows \"" << editor->text().toStdString() << "\" after typing \"" << text.toStdString()
          << "\", the grid holds \"" << grid->EditorText() << "\"";
      EXPECT_GE(editor->width(), editor->fontMetrics().horizontalAdvance(editor->text()))
          << "the editor cuts " << editor->text().toStdString();
    }
  }
  // Goes to whatever has the focus now, which may be the cell's editor rather than the grid.
  if (end) QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(end));
  Settle();
}

QImage DeskWork::Shot(const std::string& name) {
  Settle();
  QImage image = Window()->grab().toImage();
  // The server is part of the file name, so the runs on the two servers do not overwrite each
  // other's pictures.
  std::string server = GetParam() == zeltest::Server::SQLite ? "sqlite" : "postgresql";
  image.save(QString::fromStdString(ShotFolder() + "/" + name + "-" + server + ".png"));
  return image;
}

Variant DeskWork::Scalar(const AnsiString& sql) {
  auto rows = desktop->Database()->Execute(sql).Rows;
  // A result without rows or columns gives an empty Variant instead of an index past the end.
  return rows.empty() || rows[0].empty() ? Variant() : rows[0][0];
}

}  // namespace desktoptest
