#pragma once
// The desktop host from start to end: the module, the database (set up on first start), the
// module's tables, the logon, the main window with the module's menu, and the orderly teardown.
#include <QString>
#include <memory>
#include <string>

#include "core/CommandLine.h"
#include "core/Host.h"
#include "core/HostDatabase.h"
#include "core/MainForm.h"
#include "core/ModuleLibrary.h"

namespace zelqt {

class MainWindow;

struct DesktopOptions {
  AnsiString ConnectionString;
  std::string TemplatesFolder;   // empty: the data folder's templates
  std::string ModulePath;        // empty: beside the executable
  std::string PrintToPdfFolder;  // set: spreadsheet prints become PDF files there
};

class Desktop {
 public:
  explicit Desktop(DesktopOptions options);
  // Closes every screen, then lets go of the window, the host, the database and the module.
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  // Loads the module, opens the database (a new one through the first-start dialog), creates the
  // module's tables and the main window. False, with the reason in `error`, when the host cannot
  // start; nothing is written then. A cancelled first start is false with an empty error.
  bool Start(QString& error);
  // The logon dialog; false when the user cancelled it.
  bool Logon();
  // Builds the module's menu and shows the window.
  void Show();
  // 系统 → 重新登录: closes the screens (each may ask), logs the user off and shows the logon
  // dialog; a cancelled logon ends the session. False when nothing changed or the session ended.
  bool SwitchUser();
  // 系统 → 切换帐套: the account-set dialog, then the screens close and the chosen set is current.
  bool SwitchAccountSet();

  MainWindow* Window() const { return FWindow.get(); }
  zelhost::Host* HostOf() const { return FHost.get(); }
  zelhost::HostDatabase* Database() const { return FDb.get(); }
  zelhost::HostMainForm* MainForm() const { return FMainForm; }
  const zelhost::Module* ModuleOf() const { return FModule.get(); }

 private:
  DesktopOptions FOptions;
  std::unique_ptr<zelhost::Module> FModule;
  std::unique_ptr<zelhost::HostDatabase> FDb;
  std::unique_ptr<zelhost::Host> FHost;
  zelhost::HostMainForm* FMainForm = nullptr;
  std::unique_ptr<MainWindow> FWindow;
  QString FNewAdministrator;  // made by the first start, proposed by the first logon
  bool FCreatedFile = false;
  bool FReady = false;
};

// zelhost without an administration command: the whole desktop session. Returns the exit code.
int RunDesktop(int argc, char** argv, const zelhost::CommandLine& line);

// The application font: a font with Chinese characters, so no caption shows as empty boxes.
void UseChineseFont();
// Loads Debian's Chinese translation of Qt's own texts, where it is installed.
void UseChineseTranslations();

}  // namespace zelqt
