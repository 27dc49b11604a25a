#pragma once
// The desktop's main window: the MDI area with the screens, the module's menu groups (the module's
// settings line under the host's own "系统" menu), the toolbar of the eleven commands and of the
// active screen's own buttons, and the status bar with user, account set and progress. It is also
// the front end the host's services use for dialogs, printing and progress.
#include <QMainWindow>
#include <QPointer>
#include <map>
#include <vector>

#include "core/Host.h"
#include "core/HostUi.h"
#include "core/MenuModel.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolBar;

namespace zelqt {

class MainWindow : public QMainWindow, public zelhost::HostUi {
 public:
  MainWindow(zelhost::Host& host, TComponent* screenOwner);
  ~MainWindow() override;

  QMdiArea* MdiArea() const { return FMdi; }
  QToolBar* CommandBar() const { return FToolBar; }
  // The action of a command button (0 to 10).
  QAction* CommandAction(int button) const { return FCommands.at(static_cast<size_t>(button)); }
  // The menu action that opens a launcher's screen; null when the menu has none.
  QAction* ScreenAction(const AnsiString& exportName) const;
  // The top-level menus as the user sees them, by caption.
  QMenu* MenuByTitle(const QString& title) const;
  // The screen of the active MDI window; null when none.
  TUserForm* ActiveScreen() const;

  // The module's menu; rebuilt whenever it is called.
  void BuildMenus(const zelhost::MenuModel& menu);
  // User and account set in the status bar and the title.
  void ShowLogon();
  // Opens a menu entry's screen; a refusal or a failed creation shows its reason.
  TForm* OpenEntry(const zelhost::MenuEntry& entry);
  // Closes and destroys every screen, each asking first as it does on its own; false when one
  // stayed open.
  bool CloseAllScreens();
  // The screens open now, in the MDI area's order.
  std::vector<TUserForm*> Screens() const;

  // The host's own lines of the 系统 menu; the desktop fills them.
  std::function<void()> OnSwitchUser;
  std::function<void()> OnSwitchAccountSet;
  // The menu action of a host's own line by its object name ("switchUser", "switchAccountSet",
  // "closeAll", "quit").
  QAction* HostAction(const QString& name) const;

  // ---- zelhost::HostUi
  int ChooseAccountSet(const std::vector<zelhost::AccountSet>& choices, const AnsiString& caption) override;
  void ShowError(const AnsiString& message) override;
  void ProgressStart(int steps) override;
  void ProgressStep(int step) override;
  void ProgressEnd() override;
  bool KeepGoing(int count) override;
  void PrintGrid(TWinControl* control, const AnsiString& title, const AnsiString& subtitle, bool preview) override;
  void PreviewSheet(Variant app) override;

  // The answers of the account-set dialog come from here when set (tests).
  std::function<int(const std::vector<zelhost::AccountSet>&)> AccountSetAnswer;
  bool ProgressShown() const;
  QPushButton* CancelButton() const { return FCancel; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void SendCommand(int button);
  void FitIntoArea(QMdiSubWindow* sub);
  void RefreshToolbar();
  void DetachUserButtons(const TObject* screen);
  void ScreenActivated(QMdiSubWindow* window);
  void SetBusy(bool busy);
  QString ScreenTitle(const TCustomForm* form);
  void EndLoopLater();

  zelhost::Host& FHost;
  TComponent* FScreenOwner;
  QMdiArea* FMdi;
  QToolBar* FToolBar;
  std::vector<QAction*> FCommands;
  std::vector<QAction*> FUserButtons;
  QAction* FUserButtonsStart = nullptr;
  QMenu* FSystemMenu = nullptr;
  QMenu* FWindowMenu = nullptr;
  std::vector<QMenu*> FModuleMenus;
  std::vector<QAction*> FSystemEntries;
  std::map<AnsiString, QAction*> FScreenActions;
  zelhost::MenuModel FMenu;
  QPointer<QMdiSubWindow> FActive;

  QLabel* FUserLabel;
  QLabel* FIncLabel;
  QLabel* FStepLabel;
  QLabel* FHintLabel;  // the application's hint: why a typed value was not taken, and the like
  QProgressBar* FProgress;
  QPushButton* FCancel;
  bool FCancelled = false;
  bool FInLoop = false;
  bool FLoopBusy = false;
  int FProgressDepth = 0;
};

}  // namespace zelqt
