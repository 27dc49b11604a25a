#pragma once
// What the desktop tests share: one QApplication on Qt's offscreen platform (DesktopSupport.cpp),
// answering the next modal window, letting the event loops run, a dialog's button, the screenshot
// folder, the Qt widget of a control, a toolbar press, and a desktop on a fresh database, started
// and logged on as a person does.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "qt/Desktop.h"
#include "qt/Dialogs.h"
#include "qt/MainWindow.h"
#include "qt/WidgetAdapter.h"
#include "support/db/TestDatabase.h"

namespace desktoptest {

using namespace zelqt;

// Runs `act` on the next modal window other than `other` that comes up (a dialog's exec, a modal
// form, a message box). A window that `act` leaves open is closed after a few seconds, and the test
// fails instead of hanging.
void WhenModal(std::function<void(QWidget*)> act, QWidget* other = nullptr);

// The administrator's password of the desktops that StartAsAdmin starts.
inline const char* const AdminPassword = "管理员的口令很长很长";
// Starts `desktop` on its fresh database through the first-start dialog, logs on as admin with
// AdminPassword, and shows the window.
void StartAsAdmin(Desktop& desktop);

// Lets both event loops (Qt's and the component model's) run, and gives the main window back its
// activation when a dialog closed (the offscreen platform has no window system to do it).
void Settle();

// The visible push button of a dialog by its text; a failure of the test when there is none.
QAbstractButton* ButtonOf(QWidget* dialog, const QString& text);

// The folder of the screenshots and other artefacts of the front-end tests.
std::string ShotFolder();

// The height of each word of a PDF's first page, as pdftotext -bbox reads it (the first of a word
// that occurs more than once).
std::map<std::string, double> PdfWordHeights(const std::string& pdf);

template <class W>
W* WidgetOf(const TControl* control) {
  WidgetAdapter* adapter = WidgetAdapter::Of(control);
  return adapter ? qobject_cast<W*>(adapter->Widget()) : nullptr;
}

// A press on the toolbar's button of a command, as the user makes it.
inline void PressCommand(MainWindow* window, int button) {
  QWidget* tool = window->CommandBar()->widgetForAction(window->CommandAction(button));
  ASSERT_NE(tool, nullptr);
  ASSERT_TRUE(tool->isEnabled()) << button;
  QTest::mouseClick(tool, Qt::LeftButton);
  QApplication::processEvents();
}

class DesktopTest : public ::testing::Test {
 protected:
  DesktopTest() : db(zeltest::Server::SQLite) {}
  void SetUp() override {
    DesktopOptions options;
    options.ConnectionString = db.ConnectionString();
    options.TemplatesFolder = ShotFolder();
    desktop = std::make_unique<Desktop>(options);
  }
  // First start through its dialog, then the logon dialog: a wrong password first, then the right one.
  void StartAndLogOn() {
    QString firstStartMessage;
    WhenModal([&](QWidget* w) {
      auto* dialog = dynamic_cast<FirstStartDialog*>(w);
      ASSERT_NE(dialog, nullptr);
      dialog->PasswordEdit()->setText("管理员的口令很长很长");
      dialog->ConfirmEdit()->setText("不一样的口令");
      dialog->accept();
      firstStartMessage = dialog->MessageLabel()->text();
      dialog->PasswordEdit()->setText("管理员的口令很长很长");
      dialog->ConfirmEdit()->setText("管理员的口令很长很长");
      dialog->accept();
    });
    QString error;
    ASSERT_TRUE(desktop->Start(error)) << error.toStdString();
    EXPECT_EQ(firstStartMessage, "两次输入的口令不同");

    QString refusal;
    WhenModal([&](QWidget* w) {
      auto* dialog = dynamic_cast<LogonDialog*>(w);
      ASSERT_NE(dialog, nullptr);
      dialog->UserEdit()->setText("admin");
      QTest::keyClicks(dialog->PasswordEdit(), "wrong password");
      dialog->accept();
      refusal = dialog->MessageLabel()->text();
      EXPECT_TRUE(dialog->isVisible());
      EXPECT_TRUE(dialog->PasswordEdit()->text().isEmpty());
      dialog->PasswordEdit()->setText("管理员的口令很长很长");
      dialog->accept();
    });
    ASSERT_TRUE(desktop->Logon());
    EXPECT_EQ(refusal, "用户名或口令错误");
    desktop->Show();
  }

  zeltest::TestDatabase db;
  std::unique_ptr<Desktop> desktop;
};

}  // namespace desktoptest
