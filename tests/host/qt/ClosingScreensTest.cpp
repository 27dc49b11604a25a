// Every screen the menus offer, opened from its menu line and closed as a person closes it: a mouse
// click on its window's close button, 窗口 → 关闭全部, the keyboard, and the end of the program. A
// screen goes whole (the form, its window, its toolbar) and the desktop stays usable.
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "core/ModuleLibrary.h"
#include "host/qt/DeskWork.h"
#include "host/qt/DesktopSupport.h"
#include "qt/Adapters.h"
#include "vcl/Application.h"

namespace desktoptest {
namespace {

class ClosingScreens : public DeskWork {
 protected:
  // The module's screens and the host's own MDI window, by their menu lines.
  std::vector<std::pair<QString, QAction*>> ScreenLines() {
    std::vector<std::pair<QString, QAction*>> lines;
    for (const zelhost::MenuGroup& group : desktop->HostOf()->BuildModuleMenu().Groups)
      for (const zelhost::MenuEntry& entry : group.Entries) {
        if (entry.IsSeparator()) continue;
        if (QAction* a = Window()->ScreenAction(entry.Export)) lines.emplace_back(Q(entry.Caption), a);
      }
    if (QAction* cells = Window()->HostAction("ReportCellWindow")) lines.emplace_back("报表单元取数", cells);
    return lines;
  }
  static QString Q(const AnsiString& text) { return QString::fromUtf8(text.c_str()); }

  // Opens a screen from its menu as a person does (the menu, then the line); a dialog the screen
  // asks with on opening is answered with OK.
  TCustomForm* Open(QAction* line) {
    QPointer<QTimer> answer = new QTimer;
    answer->setInterval(30);
    QObject::connect(answer, &QTimer::timeout, [] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) return;
      for (QAbstractButton* b : modal->findChildren<QAbstractButton*>())
        if ((b->text() == "确定" || b->text() == "是") && b->isVisible() && b->isEnabled()) {
          QTest::mouseClick(b, Qt::LeftButton);
          return;
        }
      if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
      else
        modal->close();
    });
    answer->start();
    QList<QMdiSubWindow*> before = Window()->MdiArea()->subWindowList();
    QMenu* menu = nullptr;
    for (QObject* o : line->associatedObjects())
      if (auto* m = qobject_cast<QMenu*>(o)) menu = m;
    EXPECT_NE(menu, nullptr);
    if (menu) ChooseMenu(menu->title(), line->text());
    Settle();
    delete answer.data();
    for (QMdiSubWindow* sub : Window()->MdiArea()->subWindowList())
      if (!before.contains(sub)) {
        EXPECT_EQ(Window()->MdiArea()->activeSubWindow(), sub) << "a new screen is the active one";
        return zelqt::FormOf(sub);
      }
    return nullptr;
  }
};

TEST_P(ClosingScreens, EachScreenClosesByItsWindowsCloseButton) {
  StartAsAdministrator();
  Application->MessageHook = [](const TMessageRecord&) { return IDOK; };
  int closed = 0;
  for (const auto& [caption, line] : ScreenLines()) {
    SCOPED_TRACE(caption.toStdString());
    TCustomForm* screen = Open(line);
    ASSERT_NE(screen, nullptr) << "did not open";
    QPointer<QMdiSubWindow> sub = zelqt::SubWindowOf(screen);
    ASSERT_NE(sub, nullptr);
    if (desktop->HostOf()->Entry(screen)) {
      EXPECT_EQ(Window()->ActiveScreen(), screen) << "the toolbar is not its own";
    }
    TComponentWatch watch(screen);
    ClickCloseButton(sub);
    EXPECT_FALSE(watch.Alive()) << "the screen stays";
    EXPECT_TRUE(sub.isNull()) << "its window stays";
    EXPECT_TRUE(Window()->Screens().empty());
    EXPECT_FALSE(Window()->CommandAction(tbOpen)->isEnabled()) << "the toolbar still serves it";
    ++closed;
  }
  EXPECT_GE(closed, 15);
}

// All screens open at once: the active one closed with Ctrl+F4 where the cursor is, the others by
// 窗口 → 关闭全部; then all of them open again when the program ends through 系统 → 退出.
TEST_P(ClosingScreens, AllScreensCloseByTheKeyboardTheWindowMenuAndTheProgramsEnd) {
  StartAsAdministrator();
  Application->MessageHook = [](const TMessageRecord&) { return IDOK; };
  auto lines = ScreenLines();
  for (const auto& [caption, line] : lines) ASSERT_NE(Open(line), nullptr) << caption.toStdString();
  size_t open = Window()->MdiArea()->subWindowList().size();
  ASSERT_EQ(open, lines.size());

  QMdiSubWindow* active = Window()->MdiArea()->activeSubWindow();
  ASSERT_NE(active, nullptr);
  QPointer<QMdiSubWindow> closing(active);
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus && active->isAncestorOf(focus) ? focus : active, Qt::Key_F4, Qt::ControlModifier);
  Settle();
  EXPECT_TRUE(closing.isNull()) << "Ctrl+F4 did not close " << active->windowTitle().toStdString();
  EXPECT_EQ(Window()->MdiArea()->subWindowList().size(), open - 1);

  ChooseMenu("窗口(&W)", "关闭全部");
  EXPECT_TRUE(Window()->Screens().empty());
  EXPECT_TRUE(Window()->MdiArea()->subWindowList().isEmpty());
  EXPECT_FALSE(Window()->CommandAction(tbOpen)->isEnabled());

  for (const auto& [caption, line] : lines) ASSERT_NE(Open(line), nullptr) << caption.toStdString();
  ChooseMenu("系统(&S)", "退出(&X)");
  EXPECT_FALSE(Window()->isVisible());
  desktop.reset();
}

}  // namespace

ZEL_INSTANTIATE_BOTH_SERVERS(ClosingScreens);

}  // namespace desktoptest
