/*
 * Gives the whole test process one QApplication and offers the helpers that tests drive the
 * desktop with. The environment is registered during static initialisation, so Google Test sets it
 * up before the first test and takes it down after the last. Modal dialogs block their caller, so
 * WhenModal is called beforehand and answers from a timer inside the dialog's own event loop;
 * Settle handles what is queued between two moves.
 */
#include "host/qt/DesktopSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <regex>

#include "core/ModuleLibrary.h"
#include "qt/Desktop.h"
#include "vcl/Application.h"

// Under the leak checker: what the system's font and window libraries keep for the whole process
// is theirs, not ours.
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer finds this function by its name, hence the C linkage. Each line is one pattern
  // to ignore.
  return "leak:libfontconfig.so\nleak:libQt6Core.so\nleak:libQt6Gui.so\nleak:libQt6Widgets.so\n"
         "leak:libglib-2.0.so\n";
}

namespace desktoptest {

namespace {

// Google Test owns and deletes the registered object. The application is created in SetUp, not in
// a constructor, so the environment variables are in place before it.
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // A platform chosen by the caller is kept; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // What the desktop remembers between runs goes into a folder of the tests, never the user's.
    config = ShotFolder() + "/config-" + std::to_string(getpid());
    std::filesystem::remove_all(config);
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config));
    // QApplication keeps references to argc and argv for as long as it lives, so they must outlast
    // this method.
    static int argc = 1;
    static char name[] = "test_host_qt";
    static char* argv[] = {name, nullptr};
    app = new QApplication(argc, argv);
    zelqt::UseChineseFont();
    zelqt::UseChineseTranslations();
  }
  void TearDown() override {
    // The application goes before the folder, so that settings written as it closes are removed
    // too.
    delete app;
    app = nullptr;
    std::filesystem::remove_all(config);
  }
  QApplication* app = nullptr;
  std::string config;
};
::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

// Looks every 20 ms for a modal window other than `other` and acts once on the first it finds.
// With none in sight it stays armed and takes the next one to appear.
void WhenModal(std::function<void(QWidget*)> act, QWidget* other) {
  auto* timer = new QTimer;
  timer->setInterval(20);
  QPointer<QWidget> skip(other);
  QObject::connect(timer, &QTimer::timeout, [timer, act, skip] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == skip.data()) return;
    // Stopped before acting, because the action may open another dialog whose event loop would
    // fire this timer again.
    timer->stop();
    timer->deleteLater();
    QPointer<QWidget> left(modal);
    act(modal);
    // Five seconds after the action, a window still open is reported and closed, so the call
    // blocked on it returns and the run does not hang.
    QTimer::singleShot(5000, [left] {
      if (!left || !left->isVisible()) return;
      ADD_FAILURE() << "a modal window stayed open: " << left->windowTitle().toStdString();
      if (auto* dialog = qobject_cast<QDialog*>(left.data()))
        dialog->reject();
      else
        left->close();
    });
  });
  timer->start();
}

void StartAsAdmin(Desktop& desktop) {
  WhenModal([](QWidget* w) {
    auto* dialog = dynamic_cast<FirstStartDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    dialog->PasswordEdit()->setText(AdminPassword);
    dialog->ConfirmEdit()->setText(AdminPassword);
    dialog->accept();
  });
  QString error;
  ASSERT_TRUE(desktop.Start(error)) << error.toStdString();
  // Armed only after Start has returned; earlier, this handler could have caught the first dialog.
  WhenModal([](QWidget* w) {
    auto* dialog = dynamic_cast<LogonDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    dialog->UserEdit()->setText("admin");
    dialog->PasswordEdit()->setText(AdminPassword);
    dialog->accept();
  });
  ASSERT_TRUE(desktop.Logon());
  desktop.Show();
}

void Settle() {
  // Handling one event can queue others, in Qt or in Application, so both are emptied in turn
  // three times.
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    Application->ProcessMessages();
  }
  // Without an active window no widget has the keyboard focus, so a visible main window is
  // activated unless a dialog is open.
  if (!QApplication::activeModalWidget() && !QApplication::activeWindow())
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QMainWindow*>(w) && w->isVisible()) {
        w->activateWindow();
        QApplication::processEvents();
      }
}

QAbstractButton* ButtonOf(QWidget* dialog, const QString& text) {
  for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
    if (b->text() == text && b->isVisible()) return b;
  // Records a failure but does not stop the test; the caller gets null.
  ADD_FAILURE() << "no button " << text.toStdString() << " in " << dialog->windowTitle().toStdString();
  return nullptr;
}

std::string ShotFolder() {
  std::string folder = zelhost::ExecutableFolder() + "/../screenshots";
  std::filesystem::create_directories(folder);
  return folder;
}

std::map<std::string, double> PdfWordHeights(const std::string& pdf) {
  std::map<std::string, double> heights;
  FILE* p = popen(("pdftotext -f 1 -l 1 -bbox '" + pdf + "' -").c_str(), "r");
  if (!p) return heights;
  std::string out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  static const std::regex word(
      R"re(<word xMin="[0-9.]+" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)">([^<]*)</word>)re");
  // Height is yMax minus yMin: 72.5 to 84.5 gives 12. A word that occurs again keeps its first
  // height, as emplace does not overwrite.
  for (auto it = std::sregex_iterator(out.begin(), out.end(), word); it != std::sregex_iterator(); ++it)
    heights.emplace((*it)[3].str(), std::stod((*it)[2].str()) - std::stod((*it)[1].str()));
  return heights;
}

}  // namespace desktoptest
