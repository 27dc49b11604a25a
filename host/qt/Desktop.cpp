/*
 * Builds the desktop session, runs it and takes it down. RunDesktop calls Start, Logon and Show in
 * that order and then enters Qt's event loop; the menu entries for switching user or account set
 * come back through callbacks set in Show. Start fills the members in order of dependence (module,
 * database, host, main form, window), and the destructor releases them so that nothing outlives
 * what it refers to. Start may stop halfway, so the destructor copes with members that were never
 * made.
 */
#include "Desktop.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QTranslator>

#include "Adapters.h"
#include "DesktopSettings.h"
#include "Dialogs.h"
#include "MainWindow.h"
#include "QtText.h"
#include "SheetPainter.h"
#include "core/DatabaseFiles.h"
#include "core/FirstStart.h"
#include "core/Logon.h"
#include "core/Passwords.h"
#include "core/Paths.h"
#include "rtl/Exceptions.h"
#include "vcl/Application.h"

namespace zelqt {

namespace {

// The host's own main form has no window of its own: the main window shows it.
class MainFormAdapter : public TComponentAdapter {};

void RegisterMainFormAdapter() {
  RegisterAdapterFactory(typeid(zelhost::HostMainForm), [](TComponent*) -> std::unique_ptr<TComponentAdapter> {
    return std::make_unique<MainFormAdapter>();
  });
}

}  // namespace

// The first installed family of the list wins. When none is installed, Qt's default font stays.
void UseChineseFont() {
  for (const char* family : {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans SC"}) {
    if (QFontDatabase::hasFamily(family)) {
      // The size the screens were laid out for: 9 points at 96 dots per inch, 12 pixels, the
      // height the components measure their texts with.
      QFont font(family);
      font.setPixelSize(12);
      QApplication::setFont(font);
      return;
    }
  }
}

void UseChineseTranslations() {
  // Qt's own dialogs and buttons (file choice, standard buttons, the print preview's tools).
  static QTranslator translator;
  // The translator is static because Qt keeps only a pointer to it. Once it is loaded, a second
  // call does nothing.
  if (translator.isEmpty() && translator.load("qtbase_zh_CN", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(&translator);
}

Desktop::Desktop(DesktopOptions options) : FOptions(std::move(options)) {}

Desktop::~Desktop() {
  // Worker threads end first, so none is still running while the objects below are taken apart.
  if (FHost) FHost->JoinThreads();
  // Screens go first, while the window, the host and the module's code are still there.
  if (FMainForm) {
    if (Application->MainForm() == FMainForm) Application->SetMainForm(nullptr);
    delete FMainForm;
    FMainForm = nullptr;
  }
  if (Application) {
    Application->ModalRunner = nullptr;
    Application->MessageHook = nullptr;
    Application->OnWakeMainThread = nullptr;
    Application->OnTerminate = nullptr;
  }
  UnregisterAdapters();
  if (FHost) RemoveSheetOutput();
  // The host holds a plain pointer to the window, so it is cleared before the window goes. The
  // host then goes before the database it was built on, and the database is closed before its file
  // may be removed.
  if (FHost) FHost->SetUi(nullptr);
  FWindow.reset();
  FHost.reset();
  FDb.reset();
  // A new database file whose first start was cancelled goes again.
  if (FCreatedFile && !FReady) zelhost::RemoveSqliteFile(FOptions.ConnectionString);
  // Last of all, since objects destroyed above may still need the module's code.
  FModule.reset();
}

bool Desktop::Start(QString& error) {
  error.clear();
  try {
    // The module is loaded before the database is touched, so a module that fails to load leaves
    // no new database file behind.
    FModule = FOptions.ModulePath.empty() ? std::make_unique<zelhost::Module>()
                                          : std::make_unique<zelhost::Module>(FOptions.ModulePath);
  } catch (const Exception& e) {
    error = Q(e.Message);
    return false;
  }

  if (AnsiString missing = zelhost::MissingFolderProblem(FOptions.ConnectionString); !missing.IsEmpty()) {
    error = Q(missing);
    return false;
  }
  if (AnsiString warning = zelhost::UnknownKeysWarning(FOptions.ConnectionString); !warning.IsEmpty())
    QMessageBox::warning(nullptr, "数据库", Q(warning));
  // Asked before the database is opened, since afterwards a new file could not be told from an old
  // one. The destructor relies on the answer.
  FCreatedFile = zelhost::NewSqliteFile(FOptions.ConnectionString);
  try {
    FDb = std::make_unique<zelhost::HostDatabase>(FOptions.ConnectionString);
    if (FCreatedFile) zelhost::ProtectSqliteFile(FOptions.ConnectionString);
  } catch (const Exception& e) {
    // A connection string can contain a password, so it is masked before it is shown.
    error = "无法打开数据库 " + Q(adodriver::MaskSecrets(FOptions.ConnectionString)) + ":\n" + Q(e.Message);
    FDb.reset();
    if (FCreatedFile) zelhost::RemoveSqliteFile(FOptions.ConnectionString);
    return false;
  }

  zelhost::HostOptions hostOptions;
  try {
    hostOptions.TemplatesFolder =
        FOptions.TemplatesFolder.empty() ? zelhost::DefaultTemplatesFolder() : FOptions.TemplatesFolder;
  } catch (const Exception&) {
    hostOptions.TemplatesFolder = zelhost::ExecutableFolder() + "/templates";
  }
  hostOptions.PrintToPdfFolder = FOptions.PrintToPdfFolder;
  FHost = std::make_unique<zelhost::Host>(*FDb, hostOptions);
  FHost->SetModule(FModule.get());
  InstallSheetOutput(*FHost);

  Application->Title = "ZEL 财务";
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    ::Screen->Width = screen->geometry().width();
    ::Screen->Height = screen->geometry().height();
  }
  // Calls queued by worker threads run on the user-interface thread at the next turn of Qt's loop.
  Application->OnWakeMainThread = [] {
    QMetaObject::invokeMethod(
        qApp, [] { Application->ProcessMessages(); }, Qt::QueuedConnection);
  };
  Application->OnTerminate = [] { QCoreApplication::quit(); };

  FMainForm = zelhost::InstallMainForm(*FHost);
  FWindow = std::make_unique<MainWindow>(*FHost, FMainForm);
  // The window is made from the host and the main form, so the host can learn of it only now.
  FHost->SetUi(FWindow.get());
  RegisterAdapters();
  RegisterMainFormAdapter();
  InstallModalRunner();
  InstallMessageHook();

  bool ready = false;
  try {
    ready = zelhost::DatabaseReady(*FDb);
  } catch (const Exception& e) {
    error = "数据库无法读取: " + Q(e.Message);
    return false;
  }
  if (!ready) {
    std::vector<AnsiString> foreign;
    try {
      // A database that is not set up but holds tables foreign to the module belongs to something
      // else. It is refused before the first-start dialog can write to it.
      foreign = zelhost::ForeignTables(*FDb, FModule->TableNames());
    } catch (const Exception& e) {
      error = "数据库无法读取: " + Q(e.Message);
      return false;
    }
    if (!foreign.empty()) {
      error = Q(zelhost::ForeignTablesProblem(foreign));
      return false;
    }
    // The callback's answer steers the dialog: an empty text closes it, while a reason is shown
    // and lets the user try again. The copied password is wiped on both paths.
    FirstStartDialog dialog(nullptr, [this](const QString& admin, const QString& password, const QString& setName) {
      AnsiString secret = A(password);
      try {
        zelhost::InitialiseDatabase(*FDb, A(admin), secret, A(setName));
      } catch (const Exception& e) {
        zelhost::WipeSecret(secret);
        return Q(e.Message);
      }
      zelhost::WipeSecret(secret);
      FNewAdministrator = admin;
      return QString();
    });
    // Leaves `error` empty, by which RunDesktop tells a cancelled start (exit code 0) from a
    // failed one (1).
    if (dialog.exec() != QDialog::Accepted) return false;
    // Also reaches a file that existed already but was not set up; the call after opening is for
    // new files only.
    zelhost::ProtectSqliteFile(FOptions.ConnectionString);
  }

  // From here on the destructor keeps a newly created file. Trouble with the module's tables is
  // only a warning, and the start still succeeds.
  FReady = true;
  AnsiString maintenanceError;
  if (!FHost->MaintainModuleTables(maintenanceError)) QMessageBox::warning(nullptr, "数据表", Q(maintenanceError));
  return true;
}

bool Desktop::Logon() {
  LogonDialog dialog(FWindow && FWindow->isVisible() ? FWindow.get() : nullptr, zelhost::AccountSets(*FDb).List(),
                     [this](const QString& user, const QString& password, int inc) {
                       AnsiString secret = A(password);
                       zelhost::LogonResult result = FHost->Logon(A(user), secret, inc);
                       zelhost::WipeSecret(secret);
                       return Q(zelhost::LogonMessage(result));
                     });
  // The first logon after the set-up is the administrator's just made.
  dialog.ProposeUser(FNewAdministrator.isEmpty() ? LastUser() : FNewAdministrator);
  // Proposed once only; later logons in this session propose the last user instead.
  FNewAdministrator.clear();
  if (dialog.exec() != QDialog::Accepted || !FHost->LoggedOn()) return false;
  SetLastUser(Q(FHost->UserName()));
  return true;
}

void Desktop::Show() {
  FWindow->BuildMenus(FHost->BuildModuleMenu());
  FWindow->ShowLogon();
  FWindow->OnSwitchUser = [this] { SwitchUser(); };
  FWindow->OnSwitchAccountSet = [this] { SwitchAccountSet(); };
  QByteArray geometry = WindowGeometry();
  if (!geometry.isEmpty()) FWindow->restoreGeometry(geometry);
  FWindow->show();
  FMainForm->Show();
}

// The screens close while the old user is still logged on, so one that refuses to close leaves
// everything as it was. After LogOff there is no way back to that user without a new logon.
bool Desktop::SwitchUser() {
  if (!FWindow->CloseAllScreens()) return false;
  FHost->LogOff();
  FWindow->ShowLogon();
  if (!Logon()) {
    // Nobody is logged on: the session ends.
    FWindow->close();
    return false;
  }
  // Built again because the menu comes from the host, where another user is now logged on.
  FWindow->BuildMenus(FHost->BuildModuleMenu());
  FWindow->ShowLogon();
  return true;
}

bool Desktop::SwitchAccountSet() {
  std::vector<zelhost::AccountSet> choices;
  // The current set is left out: with sets 1, 2 and 3 usable and 2 current, the choice is 1 or 3.
  for (const zelhost::AccountSet& s : FHost->UsableAccountSets())
    if (s.Inc != FHost->Inc()) choices.push_back(s);
  if (choices.empty()) {
    FWindow->ShowError("没有其他可以使用的帐套");
    return false;
  }
  int chosen = FWindow->ChooseAccountSet(choices, "切换帐套");
  // A result of 0 means no choice and is tested first, so cancelling closes no screens.
  if (chosen == 0 || !FWindow->CloseAllScreens()) return false;
  if (!FHost->SwitchAccountSet(chosen)) {
    FWindow->ShowError("不能使用这个帐套");
    return false;
  }
  FWindow->ShowLogon();
  return true;
}

int RunDesktop(int argc, char** argv, const zelhost::CommandLine& line) {
  // Must come before any font, message box or window. Being declared before `desktop`, it is also
  // destroyed after it, when the window is already gone.
  QApplication app(argc, argv);
  UseChineseFont();
  UseChineseTranslations();
  DesktopOptions options;
  QString error;
  try {
    options.ConnectionString = zelhost::ResolveConnectionString(line);
  } catch (const Exception& e) {
    QMessageBox::critical(nullptr, "ZEL 财务", Q(e.Message));
    return 1;
  }
  options.TemplatesFolder = line.TemplatesFolder;
  options.PrintToPdfFolder = line.PrintToPdfFolder;
  Desktop desktop(options);
  if (!desktop.Start(error)) {
    if (error.isEmpty()) return 0;
    QMessageBox::critical(nullptr, "ZEL 财务", error);
    return 1;
  }
  if (!desktop.Logon()) return 0;
  desktop.Show();
  return app.exec();
}

}  // namespace zelqt
