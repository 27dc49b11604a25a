/*
 * Runs the application's frame: the MDI area with the screens, the command toolbar, the menus, the
 * status bar with its progress display, and the questions and messages the host puts to the user.
 * FActive holds the current sub-window; ScreenActivated and OpenEntry set it, and RefreshToolbar
 * rebuilds the toolbar from the screen found there. The constructor publishes the window through
 * Places() and hooks into Application and the host's toolbar, and the destructor takes that back.
 * The progress bar and the reading loop share the Cancel button and the disabled state, so each
 * checks that the other has finished before it releases them.
 */
#include "MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <set>

#include "Adapters.h"
#include "DesktopSettings.h"
#include "Dialogs.h"
#include "GridPrint.h"
#include "PrinterSetup.h"
#include "QtText.h"
#include "ReportCellWindow.h"
#include "SheetPreview.h"
#include "VoucherXmlActions.h"
#include "WidgetAdapter.h"
#include "core/Toolbar.h"
#include "vcl/Application.h"
#include "vcl/Forms.h"

namespace zelqt {

namespace {

// Standard pictures of the command buttons, in command order.
const QStyle::StandardPixmap CommandIcons[zelhost::CommandCount] = {
    QStyle::SP_DialogOpenButton,
    QStyle::SP_DialogSaveButton,
    QStyle::SP_DialogDiscardButton,
    QStyle::SP_BrowserReload,
    QStyle::SP_FileDialogNewFolder,
    QStyle::SP_ArrowRight,
    QStyle::SP_DialogCancelButton,
    QStyle::SP_TrashIcon,
    QStyle::SP_DriveFDIcon,
    QStyle::SP_FileDialogContentsView,
    QStyle::SP_FileDialogDetailedView,
};

}  // namespace

MainWindow::MainWindow(zelhost::Host& host, TComponent* screenOwner) : FHost(host), FScreenOwner(screenOwner) {
  setObjectName("MainWindow");
  setWindowTitle("ZEL 财务");
  FMdi = new QMdiArea(this);
  FMdi->setObjectName("mdi");
  FMdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  FMdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(FMdi);
  // Must be set before RegisterFormAdapters runs and before a form gets its widget. Both look the
  // area up here, and without it an MDI child would become a separate dialog window.
  Places().MainWindow = this;
  Places().MdiArea = FMdi;
  connect(FMdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) { ScreenActivated(w); });

  FToolBar = addToolBar("命令");
  FToolBar->setObjectName("commands");
  FToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  // The position b is the command's number everywhere: in the icons, the captions, FCommands and
  // the value that SendCommand casts to TUserToolBar. These orders must stay the same.
  for (int b = 0; b < zelhost::CommandCount; ++b) {
    QAction* a =
        FToolBar->addAction(style()->standardIcon(CommandIcons[b]), QString::fromUtf8(zelhost::CommandCaptions[b]));
    a->setEnabled(false);
    connect(a, &QAction::triggered, this, [this, b] { SendCommand(b); });
    FCommands.push_back(a);
  }
  FUserButtonsStart = FToolBar->addSeparator();

  FSystemMenu = menuBar()->addMenu("系统(&S)");
  FWindowMenu = menuBar()->addMenu("窗口(&W)");
  FWindowMenu->addAction("层叠", FMdi, &QMdiArea::cascadeSubWindows);
  FWindowMenu->addAction("平铺", FMdi, &QMdiArea::tileSubWindows);
  FWindowMenu->addAction("关闭全部", this, [this] { CloseAllScreens(); })->setObjectName("closeAll");
  Places().WindowTitle = [this](const TCustomForm* form) { return ScreenTitle(form); };

  FUserLabel = new QLabel(this);
  FIncLabel = new QLabel(this);
  FStepLabel = new QLabel(this);
  FProgress = new QProgressBar(this);
  FProgress->setMaximumWidth(240);
  FCancel = new QPushButton("取消", this);
  FCancel->setObjectName("cancelProgress");
  // Only sets a flag. The work stops when its next call of KeepGoing returns false.
  connect(FCancel, &QPushButton::clicked, this, [this] { FCancelled = true; });
  FHintLabel = new QLabel(this);
  FHintLabel->setObjectName("statusHint");
  statusBar()->addWidget(FUserLabel);
  statusBar()->addWidget(FIncLabel);
  statusBar()->addWidget(FHintLabel, 1);
  Application->OnHint = [this](TObject*) { FHintLabel->setText(Q(Application->Hint())); };
  statusBar()->addPermanentWidget(FStepLabel);
  statusBar()->addPermanentWidget(FProgress);
  statusBar()->addPermanentWidget(FCancel);
  FStepLabel->hide();
  FProgress->hide();
  FCancel->hide();

  // A change may come from a screen in the background. Its buttons are taken out of it at once,
  // but the toolbar is rebuilt only for the active screen.
  FHost.Toolbar().OnChange = [this](const TObject* screen) {
    DetachUserButtons(screen);
    if (screen == ActiveScreen()) RefreshToolbar();
  };
  resize(1200, 800);
}

// The hooks hold this, and the form adapters read Places(), so neither may outlast the window.
MainWindow::~MainWindow() {
  Application->OnHint = nullptr;
  FHost.Toolbar().OnChange = nullptr;
  Places().MainWindow = nullptr;
  Places().MdiArea = nullptr;
  Places().WindowTitle = nullptr;
}

QString MainWindow::ScreenTitle(const TCustomForm* form) {
  // A screen opened from the menu bears its menu line's caption until it gives itself one (with
  // the period it shows); the caption of its description is often an internal name.
  TUserEntry* entry = FHost.Entry(form);
  // A caption equal to the description's means that the screen has not set its own yet. Once it
  // does, the comparison fails and its own caption wins.
  if (entry && !entry->Export.IsEmpty() && !entry->Title.IsEmpty() && form->Caption() == FHost.DescriptionCaption(form))
    return PlainCaption(entry->Title);
  return PlainCaption(form->Caption());
}

// Searches the system and window menus only, not the module menus. Menu entries there carry their
// export name as object name, so they can be found as well; null when nothing matches.
QAction* MainWindow::HostAction(const QString& name) const {
  for (QMenu* menu : {FSystemMenu, FWindowMenu})
    for (QAction* a : menu->actions())
      if (a->objectName() == name) return a;
  return nullptr;
}

// Forms in the area without a host record, such as the host's own windows, are left out; the
// record is what makes the cast to TUserForm valid.
std::vector<TUserForm*> MainWindow::Screens() const {
  std::vector<TUserForm*> screens;
  for (QMdiSubWindow* sub : FMdi->subWindowList()) {
    TCustomForm* form = FormOf(sub);
    if (form && FHost.Entry(form)) screens.push_back(static_cast<TUserForm*>(form));
  }
  return screens;
}

// Returns true only when no form is left in the area. The asked set lets each form be asked once,
// so the loop ends even when some of them stay open.
bool MainWindow::CloseAllScreens() {
  // The host's own windows in the area (the report-cell window) go too. The list is read again
  // after each close, as a closing screen may take others with it.
  std::set<const TCustomForm*> asked;
  for (;;) {
    TCustomForm* screen = nullptr;
    for (QMdiSubWindow* sub : FMdi->subWindowList())
      if (TCustomForm* form = FormOf(sub); form && !asked.count(form)) {
        screen = form;
        break;
      }
    if (!screen) break;
    asked.insert(screen);
    // Close may destroy the form, so the pointer may be used afterwards only while the watch says
    // it is alive.
    TComponentWatch watch(screen);
    try {
      screen->Close();
    } catch (...) {
      Application->HandleException(watch.Alive() ? screen : nullptr);
    }
    // A released screen goes here; one that refused stops the round.
    Application->ProcessMessages();
    // Still alive, visible and not minimized counts as a refusal. A form that is merely minimized
    // or hidden lets the round go on, but if it keeps its window the result is false.
    if (watch.Alive() && screen->Visible() && screen->WindowState() != wsMinimized) break;
  }
  QApplication::processEvents();
  for (QMdiSubWindow* sub : FMdi->subWindowList())
    if (FormOf(sub)) return false;
  return true;
}

QAction* MainWindow::ScreenAction(const AnsiString& exportName) const {
  auto it = FScreenActions.find(exportName);
  return it == FScreenActions.end() ? nullptr : it->second;
}

// Compares the whole text including the mnemonic: "系统(&S)" finds the menu, "系统" does not.
QMenu* MainWindow::MenuByTitle(const QString& title) const {
  for (QAction* a : menuBar()->actions())
    if (a->menu() && a->text() == title) return a->menu();
  return nullptr;
}

// Null when no window is active, when the window has already lost its form, or when the form is
// one of the host's own.
TUserForm* MainWindow::ActiveScreen() const {
  TCustomForm* form = FActive ? FormOf(FActive) : nullptr;
  // Only the host's screens have a record; every one of them is a TUserForm.
  return form && FHost.Entry(form) ? static_cast<TUserForm*>(form) : nullptr;
}

// Can be called again, for instance with another menu model: what an earlier call built is removed
// first. FScreenActions points to actions owned by the deleted and cleared menus, so it has to be
// emptied along with them.
void MainWindow::BuildMenus(const zelhost::MenuModel& menu) {
  FMenu = menu;
  for (QMenu* m : FModuleMenus) {
    menuBar()->removeAction(m->menuAction());
    delete m;
  }
  FModuleMenus.clear();
  FScreenActions.clear();
  FSystemMenu->clear();

  auto addEntry = [this](QMenu* into, const zelhost::MenuEntry& entry) {
    if (entry.IsSeparator()) {
      into->addSeparator();
      return;
    }
    QAction* a = into->addAction(Q(entry.Caption));
    a->setObjectName(Q(entry.Export));
    // The entry is captured by value, so the action does not depend on the model passed in. If an
    // export occurs twice, both lines work, but ScreenAction finds the later one.
    connect(a, &QAction::triggered, this, [this, entry] { OpenEntry(entry); });
    FScreenActions[entry.Export] = a;
  };

  FSystemMenu
      ->addAction("重新登录(&L)...", this,
                  [this] {
                    // Tested at the click, not while building, so the handler may be assigned
                    // after the menus exist.
                    if (OnSwitchUser) OnSwitchUser();
                  })
      ->setObjectName("switchUser");
  FSystemMenu
      ->addAction("切换帐套(&I)...", this,
                  [this] {
                    if (OnSwitchAccountSet) OnSwitchAccountSet();
                  })
      ->setObjectName("switchAccountSet");
  FSystemMenu->addSeparator();
  for (const zelhost::MenuEntry& entry : FMenu.SystemSetup) addEntry(FSystemMenu, entry);
  if (!FMenu.SystemSetup.empty()) FSystemMenu->addSeparator();
  FSystemMenu->addAction("打印机设置(&P)...", this, [this] { ChooseSheetPrinter(this, FHost); });
  if (FHost.ModuleOf()) {
    AddVoucherXmlActions(FSystemMenu, FHost, FScreenOwner, this);
    AddReportCellEntry(FSystemMenu, FHost, FScreenOwner, FMdi, this);
    FSystemMenu->addSeparator();
  }
  FSystemMenu->addAction("退出(&X)", this, &QWidget::close)->setObjectName("quit");

  for (const zelhost::MenuGroup& group : FMenu.Groups) {
    auto* m = new QMenu(Q(group.Caption), this);
    for (const zelhost::MenuEntry& entry : group.Entries) addEntry(m, entry);
    // Inserting before the window menu keeps the groups in their order, between the system and
    // window menus.
    menuBar()->insertMenu(FWindowMenu->menuAction(), m);
    FModuleMenus.push_back(m);
  }
}

// Takes a snapshot of the host's user and account set, so it has to be called again after either
// changes.
void MainWindow::ShowLogon() {
  FUserLabel->setText("用户: " + Q(FHost.UserName()));
  FIncLabel->setText("帐套: " + QString::number(FHost.Inc()) + " " + Q(FHost.IncName()));
  setWindowTitle("ZEL 财务 - " + Q(FHost.IncName()));
}

// Returns the opened screen or null. The error text is judged separately from the screen, so a
// message can appear in either case.
TForm* MainWindow::OpenEntry(const zelhost::MenuEntry& entry) {
  AnsiString error;
  TForm* screen = FHost.OpenScreen(entry, FScreenOwner, error);
  Application->ProcessMessages();
  if (!error.IsEmpty()) QMessageBox::warning(this, "无法打开", Q(error));
  if (screen) {
    // The new screen is the active one, so the toolbar is its own, also while the main window
    // itself is not active (a dialog just closed).
    if (QMdiSubWindow* sub = SubWindowOf(screen)) {
      FitIntoArea(sub);
      FMdi->setActiveSubWindow(sub);
      FActive = sub;
    }
    RefreshToolbar();
  }
  return screen;
}

void MainWindow::FitIntoArea(QMdiSubWindow* sub) {
  // A screen laid out for a smaller window opens as large as the window's work area, so its grid
  // shows all its columns; the form follows the window (its components are aligned).
  QSize area = FMdi->viewport()->size();
  if (sub->isMaximized() || area.isEmpty()) return;
  // The window grows to the area and shrinks to it, but not below its minimum hint. With an area
  // of 1000 x 600, a window of 800 x 700 becomes 1000 x 600; if its minimum height is 650, it
  // becomes 1000 x 650. The resize reaches the form through FormWidget's resize event.
  QSize size = sub->size().expandedTo(area).boundedTo(area.expandedTo(sub->minimumSizeHint()));
  if (size == sub->size()) return;
  sub->move(0, 0);
  sub->resize(size);
}

// Exceptions are handled here because they must not travel up through Qt's signal delivery into
// the event loop.
void MainWindow::SendCommand(int button) {
  TUserForm* screen = ActiveScreen();
  if (!screen) return;
  try {
    FHost.SendCommand(screen, static_cast<TUserToolBar>(button));
  } catch (...) {
    Application->HandleException(screen);
  }
  Application->ProcessMessages();
}

// A control without an adapter is passed over, which is why RefreshToolbar repeats the call.
void MainWindow::DetachUserButtons(const TObject* screen) {
  // A screen's own buttons show in the toolbar, not in the screen.
  for (TObject* control : FHost.Toolbar().UserButtons(screen))
    if (auto* adapter = WidgetAdapter::Of(dynamic_cast<TControl*>(control))) adapter->SetDetached(true);
}

// Without an active screen the commands are disabled and the user buttons removed. With one, the
// user buttons are made anew in the order the host lists them.
void MainWindow::RefreshToolbar() {
  TUserForm* screen = ActiveScreen();
  // The screen's widgets may have been made after it handed its buttons over.
  if (screen) DetachUserButtons(screen);
  for (int b = 0; b < zelhost::CommandCount; ++b)
    FCommands[static_cast<size_t>(b)]->setEnabled(screen && FHost.Toolbar().Enabled(screen, b));
  // These actions hold plain pointers to controls of the screen they were made for, so they go
  // before the new ones are added.
  for (QAction* a : FUserButtons) {
    FToolBar->removeAction(a);
    delete a;
  }
  FUserButtons.clear();
  if (!screen) return;
  for (TObject* object : FHost.Toolbar().UserButtons(screen)) {
    auto* control = dynamic_cast<TControl*>(object);
    if (!control) continue;
    auto* a = new QAction(PlainCaption(control->Caption()), this);
    a->setObjectName("userButton");
    a->setEnabled(FHost.Toolbar().UserButtonEnabled(screen, control));
    connect(a, &QAction::triggered, this, [this, control] {
      TUserForm* active = ActiveScreen();
      if (active) FHost.ClickUserButton(active, control);
      Application->ProcessMessages();
    });
    FToolBar->addAction(a);
    FUserButtons.push_back(a);
  }
}

// Qt also reports null when the main window loses the focus. As long as the area has windows the
// last one stays current, so the toolbar does not go blank behind a dialog.
void MainWindow::ScreenActivated(QMdiSubWindow* window) {
  if (window)
    FActive = window;
  else if (FMdi->subWindowList().isEmpty())
    FActive = nullptr;
  RefreshToolbar();
}

// An exception during the query counts as a refusal. The geometry is stored only when the window
// really closes; without a main form there is nobody to ask and it closes.
void MainWindow::closeEvent(QCloseEvent* event) {
  // The main form asks its screens (OnCloseQuery); one that refuses keeps the window open.
  auto* mainForm = dynamic_cast<TCustomForm*>(FScreenOwner);
  bool canClose = true;
  try {
    canClose = !mainForm || mainForm->CloseQuery();
  } catch (...) {
    Application->HandleException(mainForm);
    canClose = false;
  }
  if (canClose) {
    SetWindowGeometry(saveGeometry());
    event->accept();
  } else {
    event->ignore();
  }
}

// ---- HostUi

int MainWindow::ChooseAccountSet(const std::vector<zelhost::AccountSet>& choices, const AnsiString& caption) {
  // When set, this function answers in place of the dialog.
  if (AccountSetAnswer) return AccountSetAnswer(choices);
  AccountSetDialog dialog(this, choices, Q(caption));
  // Cancelling and accepting without a choice both give 0, so the caller cannot tell them apart.
  return dialog.exec() == QDialog::Accepted ? dialog.ChosenInc() : 0;
}

void MainWindow::ShowError(const AnsiString& message) { QMessageBox::warning(this, "错误", Q(message)); }

// The Cancel button sits in the status bar, which is not disabled, and so stays usable. Calls are
// not counted: one false releases everything, so callers first check for other work still running.
void MainWindow::SetBusy(bool busy) {
  menuBar()->setEnabled(!busy);
  FToolBar->setEnabled(!busy);
  FMdi->setEnabled(!busy);
}

// Starts nest and each needs its ProgressEnd. An inner start sets the bar to its own range and
// clears an earlier cancel.
void MainWindow::ProgressStart(int steps) {
  ++FProgressDepth;
  FCancelled = false;
  // A range of 0 to 0 would turn the bar into Qt's endless busy display, hence at least 1.
  FProgress->setRange(0, std::max(1, steps));
  FProgress->setValue(0);
  FProgress->show();
  FCancel->show();
  SetBusy(true);
  // Lets the window repaint but holds back clicks and keys, which wait until events are processed
  // with input again.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void MainWindow::ProgressStep(int step) {
  // QProgressBar ignores a value beyond its maximum, so step 12 of 10 is shown as 10.
  FProgress->setValue(std::min(step, FProgress->maximum()));
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// After two starts the first end only lowers the depth to 1 and the second hides the bar. A
// reading loop that is still marked busy keeps the Cancel button and the disabled state until
// EndLoopLater clears them.
void MainWindow::ProgressEnd() {
  FProgressDepth = std::max(0, FProgressDepth - 1);
  if (FProgressDepth > 0) return;
  FProgress->hide();
  if (!FLoopBusy) {
    FCancel->hide();
    SetBusy(false);
  }
}

bool MainWindow::ProgressShown() const { return FProgress->isVisible() || FStepLabel->isVisible(); }

// Called by a reading loop with its row count; false means the user has cancelled. The first call
// enters the busy state and starts the one timer that ends it, and later calls just update the
// count. A cancel pressed during a running progress is kept, as the flag is cleared only at depth
// 0.
bool MainWindow::KeepGoing(int count) {
  if (!FLoopBusy) {
    FLoopBusy = true;
    if (FProgressDepth == 0) FCancelled = false;
    FStepLabel->show();
    FCancel->show();
    SetBusy(true);
    EndLoopLater();
  }
  FStepLabel->setText("已读 " + QString::number(count) + " 行");
  // Tells a timer that fires inside the following processEvents that the loop is still reading.
  FInLoop = true;
  // Input is let through, so the Cancel button works; everything else is disabled meanwhile.
  QApplication::processEvents();
  FInLoop = false;
  return !FCancelled;
}

void MainWindow::EndLoopLater() {
  // There is no call at the end of a reading loop: it has ended when the event loop runs again
  // outside KeepGoing.
  QTimer::singleShot(0, this, [this] {
    // Fired from within KeepGoing: the loop goes on, so look again in 10 ms. The first firing
    // outside it clears the busy state.
    if (FInLoop) {
      QTimer::singleShot(10, this, [this] { EndLoopLater(); });
      return;
    }
    FLoopBusy = false;
    FStepLabel->hide();
    if (FProgressDepth == 0) {
      FCancel->hide();
      SetBusy(false);
    }
  });
}

void MainWindow::PreviewSheet(Variant app) { ShowSheetPreview(this, std::move(app)); }

void MainWindow::PrintGrid(TWinControl* control, const AnsiString& title, const AnsiString& subtitle, bool preview) {
  PrintControl(this, control, Q(title), Q(subtitle), preview);
}

}  // namespace zelqt
