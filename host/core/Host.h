#pragma once
// The host behind the screens: the logged-on user and account set, the module, and the services
// that the main form's OnCreate hook puts into every new screen. Everything here runs without a
// display; what needs one goes through HostUi.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AccountSets.h"
#include "ColorScheme.h"
#include "HostDatabase.h"
#include "HostUi.h"
#include "Logon.h"
#include "MenuModel.h"
#include "ModuleLibrary.h"
#include "Settings.h"
#include "SpreadsheetServices.h"
#include "Toolbar.h"
#include "Users.h"
#include "frame/Userforms.h"
#include "vcl/Threads.h"

class TComponent;
class TForm;

namespace zelhost {

struct HostOptions {
  std::string TemplatesFolder;   // print templates (OnListFiles, OnCheckTemplate)
  std::string LibraryFolder;     // libraries and sibling modules; empty: the executable's folder
  std::string PrintToPdfFolder;  // set: PrintOut writes PDF files here, whatever the user's setting
};

// The right a launcher needs before the host opens its screen; empty when none. The entry screen
// needs "Edit" and the posting screen "Keep" (the screens check these again themselves).
AnsiString RequiredRight(const AnsiString& exportName);

// The picture names of the host's image list, in index order: "Folder", "OpenFolder" (the module
// takes the picture after a folder's for an opened one), "Item", "State", "Printer".
constexpr int ImageCount = 5;
extern const char* const ImageNames[ImageCount];

// The captions the host gives the module's menu lines: the module's own, but for the line of the
// module's settings dialog, which says that it opens settings.
AnsiString HostCaption(const AnsiString& key, const AnsiString& defaultCaption);

class Host {
 public:
  // Until SetUi names a front end, dialogs answer "cancelled", errors and prints go to the log.
  Host(HostDatabase& db, HostOptions options);
  // Waits for the worker threads the screens started.
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  HostDatabase& Database() { return Db; }
  HostUi& Ui() { return *FUi; }
  // Not owned; null goes back to the log.
  void SetUi(HostUi* ui);
  const HostOptions& Options() const { return FOptions; }

  // ---- logon
  // On success the user and account set become current and the colour scheme is read.
  LogonResult Logon(const AnsiString& user, const AnsiString& password, int inc);
  bool LoggedOn() const { return FInc.load() != 0; }
  const AnsiString& UserName() const { return FUser; }
  int Inc() const { return FInc.load(); }
  AnsiString IncName();
  // Another account set for the logged-on user; false when the user may not work in it.
  bool SwitchAccountSet(int inc);
  // Nobody is logged on afterwards; the caller has closed the screens.
  void LogOff();
  // The account sets this user may work in.
  std::vector<AccountSet> UsableAccountSets();

  // ---- the module
  // Not owned; the module outlives every screen.
  void SetModule(const Module* module) { FModule = module; }
  const Module* ModuleOf() const { return FModule; }
  // The menu from the module's lines (empty without a module); captions default to HostCaption.
  MenuModel BuildModuleMenu(const CaptionSource& captions = nullptr) const;

  // ---- screens
  // The hook: fills every service of a new screen and connects its ADO components. The main
  // form's OnCreate calls it with each new screen.
  void PrepareScreen(TUserForm* screen);
  // Opens the screen of a menu entry through its launcher with `owner`. Returns the screen (null
  // for a screen that is gone when its launcher returns, such as a modal one); on a refused right,
  // a missing launcher or a screen whose creation threw, returns null with the reason in `error`.
  TForm* OpenScreen(const MenuEntry& entry, TComponent* owner, AnsiString& error);
  // The host's record of a screen; null for one it does not know.
  TUserEntry* Entry(const TObject* screen);
  // The caption a screen had when the host prepared it: its description's, often an internal name.
  AnsiString DescriptionCaption(const TObject* screen) const;
  // Forgets a screen that is being destroyed (its record and its toolbar state).
  void ScreenGone(const TObject* screen);

  // ---- toolbar
  ToolbarState& Toolbar() { return FToolbar; }
  // The command of `button` on `screen`, only when the screen enabled that button.
  bool SendCommand(TUserForm* screen, TUserToolBar button);
  // A screen's own button, only when the screen enabled it.
  bool ClickUserButton(TUserForm* screen, TControl* button);

  // ---- maintenance
  // Runs the module's TableMaintenance through a plain screen with every service filled. False
  // with the reason when the module reports a failure or throws.
  bool MaintainModuleTables(AnsiString& error);

  // ---- the services, one function each (the screens reach them through their fields)
  TColor Color(TUserColor entry);
  bool CheckRight(const AnsiString& right);
  bool OpenDataSet(TCustomADODataSet* dataSet);
  AnsiString FieldTypeName(TFieldType type);
  AnsiString ReadSetting(const AnsiString& key, bool module);
  void WriteSetting(const AnsiString& key, const AnsiString& value, bool module);
  int SelectInc(TADOQuery* query, const AnsiString& caption);
  AnsiString IncList(bool all);
  void RunThread(void* pointer, TThreadProcedure procedure);
  void ListFiles(TStrings* list, const AnsiString& mask);
  void ListModules(TStrings* list, const AnsiString& functionName);
  bool CheckTemplate(const AnsiString& file);
  HMODULE LoadModuleLibrary(const AnsiString& file);
  SpreadsheetServices& Spreadsheets() { return FSpreadsheets; }
  // Where the spreadsheet output prints: the command line's PDF folder, else the user's setting
  // (read at logon; safe from any thread).
  PrinterChoice SheetPrinterChoice();
  // Stores the user's choice.
  void SetSheetPrinterChoice(const PrinterChoice& choice);
  TImageList* Images();
  int ImageIndex(const AnsiString& name);
  // Waits for every worker thread started so far.
  void JoinThreads();

 private:
  std::string LibraryFolder() const;
  void ConnectDataComponents(TUserForm* screen);
  void CloseByDestroying(TUserForm* screen);

  HostDatabase& Db;
  HostUi* FUi;
  HostOptions FOptions;
  Users FUsers;
  AccountSets FSets;
  SettingsStore FSettings;
  ColorScheme FColors;
  const Module* FModule = nullptr;

  AnsiString FUser;
  std::atomic<int> FInc{0};
  std::vector<TColor> FColorCache;

  ToolbarState FToolbar;
  std::map<const TObject*, std::unique_ptr<TUserEntry>> FEntries;
  std::map<const TObject*, AnsiString> FDescriptionCaptions;
  // The menu entry whose launcher runs now; its screen's hook takes it.
  const MenuEntry* FOpening = nullptr;
  std::unique_ptr<TImageList> FImages;
  SpreadsheetServices FSpreadsheets;

  class Worker;
  std::mutex FThreadsLock;
  std::vector<std::unique_ptr<Worker>> FThreads;
};

}  // namespace zelhost
