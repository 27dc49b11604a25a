#pragma once
// What the desktop tests share: answering the next modal window, the screenshot folder, the Qt
// widget of a control, and a desktop on a fresh database, started and logged on as a person does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QToolBar>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/ModuleLibrary.h"
#include "qt/Desktop.h"
#include "qt/Dialogs.h"
#include "qt/MainWindow.h"
#include "qt/WidgetAdapter.h"
#include "support/db/TestDatabase.h"

namespace desktoptest {

using namespace zelqt;

// Runs `act` on the next modal window that comes up (a dialog's exec, a modal form, a message box).
// A window that `act` leaves open is closed after a few seconds, and the test fails instead of
// hanging.
inline void WhenModal(std::function<void(QWidget*)> act) {
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    timer->stop();
    timer->deleteLater();
    act(modal);
    QPointer<QWidget> left(modal);
    QTimer::singleShot(5000, [left] {
      if (!left || !left->isVisible()) return;
      ADD_FAILURE() << "a modal window stayed open: " << left->windowTitle().toStdString();
      if (auto* dialog = qobject_cast<QDialog*>(left.data())) dialog->reject();
      else left->close();
    });
  });
  timer->start();
}

inline std::string ShotFolder() {
  std::string folder = zelhost::ExecutableFolder() + "/../screenshots";
  std::filesystem::create_directories(folder);
  return folder;
}

template <class W>
inline W* WidgetOf(TControl* control) {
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
