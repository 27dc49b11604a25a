#pragma once
// A person at the desktop: the moves a user makes on the real Qt widgets (menu clicks, toolbar
// presses, keys typed into the focused widget, cells clicked in a grid, dialogs answered by their
// buttons), and the desktop started on a test database of either server.
#include <QApplication>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "host/qt/DesktopSupport.h"
#include "qt/Desktop.h"
#include "qt/MainWindow.h"
#include "support/db/TestDatabase.h"

class QAbstractButton;
class QDialog;
class QMdiSubWindow;
class TDBGridEh;

namespace desktoptest {

class DeskWork : public zeltest::BothServers {
 protected:
  void SetUp() override;
  void TearDown() override;

  zelqt::MainWindow* Window() const { return desktop->Window(); }

  // First start through its dialog (the administrator `admin`), then the logon as that user,
  // whom the logon proposes; the window at its default size.
  void StartAsAdministrator(const QString& admin = "admin");
  // The command line of the real executable on this database; `input` goes to its standard input.
  std::pair<int, std::string> RunZelhost(const std::string& input, const std::string& arguments);

  // Clicks a line of a top-level menu, as a person does: the menu's title, then the line.
  void ChooseMenu(const QString& menu, const QString& line);
  // Presses a command button of the toolbar (it must be enabled).
  void Press(int command);
  // Presses a screen's own button on the toolbar by its caption (it must be enabled).
  void PressUserButton(const QString& caption);
  bool UserButtonEnabled(const QString& caption) const;
  // Clicks a grid cell (column as the grid counts it, row of the visible rows) and types `text`
  // into the editor that opens: letters and figures as key presses, Chinese as an input method's
  // committed text; then presses `end` (Return, Tab, or 0 for nothing).
  void TypeIntoCell(TDBGridEh* grid, int col, int row, const QString& text, int end = Qt::Key_Return);
  // A left click on the close button of an MDI window's title bar, the pointer moved over it first.
  static void ClickCloseButton(QMdiSubWindow* sub);
  // A left click where a mouse would land: on the innermost child widget under the point.
  static void ClickAt(QWidget* widget, QPoint point);
  // Types into whatever widget has the focus.
  static void TypeText(const QString& text);
  // Saves the window's picture under the screenshot folder; returns the image.
  QImage Shot(const std::string& name);

  // A value read from the database (first column of the first row).
  Variant Scalar(const AnsiString& sql);

  std::unique_ptr<zelqt::Desktop> desktop;
};

}  // namespace desktoptest
