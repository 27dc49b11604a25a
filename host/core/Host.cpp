/*
 * Carries out what the screens ask of their host. PrepareScreen fills a new screen's service
 * fields with lambdas that lead back into this object, so a Host must outlive its screens.
 * OpenScreen checks rights, then runs the module's launcher, while FOpening tells the hook which
 * menu entry the new screen belongs to. Logon sets the user, colours and account set that the
 * services read, and account set 0 stands for nobody logged on. Worker threads run a screen's
 * procedures and are joined before the Host goes.
 */
#include "Host.h"

#include <iostream>

#include "HostFiles.h"
#include "ado/ADODB.h"
#include "db/Fields.h"
#include "oleauto/Spreadsheet.h"
#include "rtl/Exceptions.h"
#include "rtl/Strings.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"

namespace zelhost {

// The module draws an opened folder with the picture after "Folder".
const char* const ImageNames[ImageCount] = {"Folder", "OpenFolder", "Item", "State", "Printer"};

void HostUi::Log(const AnsiString& message) { std::cerr << "zelhost: " << message << std::endl; }

// No window takes the sheet over here, so the spreadsheet is closed at once.
void HostUi::PreviewSheet(Variant app) {
  Log("没有显示器, 不能预览");
  CloseSpreadsheet(app);
}

AnsiString RequiredRight(const AnsiString& exportName) {
  if (exportName == "VoucherEditForm") return "Edit";
  if (exportName == "VoucherKeepForm") return "Keep";
  return AnsiString();
}

namespace {

// The front end of a host without a display (the command line): nothing to choose, errors and
// prints to the log.
class LogUi : public HostUi {
 public:
  // 0 reads as cancelled: SelectInc accepts only a number it offered.
  int ChooseAccountSet(const std::vector<AccountSet>&, const AnsiString&) override { return 0; }
  void ShowError(const AnsiString& message) override { Log(message); }
  void ProgressStart(int) override {}
  void ProgressStep(int) override {}
  void ProgressEnd() override {}
  bool KeepGoing(int) override { return true; }
  void PrintGrid(TWinControl*, const AnsiString& title, const AnsiString&, bool) override {
    Log("没有显示器, 不能打印: " + title);
  }
};

// Built on first use and kept until the program ends, so FUi always has something to point to and
// is used without a null test.
LogUi& TheLogUi() {
  static LogUi ui;
  return ui;
}

}  // namespace

// FSpreadsheets is built from FOptions because `options` has been moved from by then; this relies
// on FOptions being declared earlier in the class. Its lambda looks FUi up at each call, so a
// front end set later through SetUi is used as well.
Host::Host(HostDatabase& db, HostOptions options)
    : Db(db),
      FUi(&TheLogUi()),
      FOptions(std::move(options)),
      FUsers(db),
      FSets(db),
      FSettings(db),
      FColors(db),
      FSpreadsheets(FOptions.TemplatesFolder, [this]() -> HostUi& { return *FUi; }) {
  SetSpreadsheetTemplateFolder(FOptions.TemplatesFolder);
}

void Host::SetUi(HostUi* ui) { FUi = ui ? ui : &TheLogUi(); }

// A worker thread of a screen: runs the screen's procedure once.
class Host::Worker : public TThread {
 public:
  Worker(void* pointer, TThreadProcedure procedure) : Pointer(pointer), Procedure(std::move(procedure)) {}
  ~Worker() override {
    // The wait belongs in this destructor, since the running thread uses Procedure and Pointer,
    // which are gone once it returns. A worker that never started has nothing to wait for.
    if (Started()) WaitFor();
  }

 protected:
  void Execute() override { Procedure(this, Pointer); }

 private:
  void* Pointer;
  TThreadProcedure Procedure;
};

// Joins while all members are still alive, since a running procedure may call the services that
// use them.
Host::~Host() { JoinThreads(); }

// ---- logon

LogonResult Host::Logon(const AnsiString& user, const AnsiString& password, int inc) {
  LogonResult result = CheckLogon(FUsers, FSets, user, password, inc);
  if (result != LogonResult::Ok) return result;
  FUser = user;
  FColorCache.clear();
  for (int entry = 0; entry < ColorEntryCount; ++entry) FColorCache.push_back(FColors.Color(user, entry));
  // Stored after the user and colours, because LoggedOn looks at FInc alone; the printer setting
  // is read after it because ReadSetting uses both FInc and FUser.
  FInc.store(inc);
  FSpreadsheets.SetPrinterChoice(ParsePrinterChoice(ReadSetting(PrinterSettingKey, false)));
  return result;
}

bool Host::SwitchAccountSet(int inc) {
  if (!LoggedOn() || !FSets.Find(inc) || !FUsers.MayUse(FUser, inc)) return false;
  FInc.store(inc);
  return true;
}

void Host::LogOff() {
  // Zero first, so that LoggedOn and CheckRight already answer false when the user name is
  // cleared.
  FInc.store(0);
  FUser.clear();
  FColorCache.clear();
}

AnsiString Host::IncName() {
  auto set = FSets.Find(Inc());
  return set ? set->Name : AnsiString();
}

std::vector<AccountSet> Host::UsableAccountSets() {
  std::vector<AccountSet> usable;
  for (const AccountSet& s : FSets.List())
    if (FUsers.MayUse(FUser, s.Inc)) usable.push_back(s);
  return usable;
}

// ---- the module

AnsiString HostCaption(const AnsiString& key, const AnsiString& defaultCaption) {
  // The module's line under the host's own menu opens its settings dialog: the line says so.
  if (key == "ZELEnvionment") return defaultCaption + "设置...";
  return defaultCaption;
}

MenuModel Host::BuildModuleMenu(const CaptionSource& captions) const {
  if (!FModule) return MenuModel();
  MenuModel menu = BuildMenu(FModule->MenuLines(captions ? captions : CaptionSource(HostCaption)));
  // An unreadable line is only logged; the rest of the menu is still returned.
  for (const AnsiString& line : menu.Rejected) FUi->Log("菜单行无法识别: " + line);
  return menu;
}

// ---- screens

void Host::PrepareScreen(TUserForm* screen) {
  auto entry = std::make_unique<TUserEntry>();
  // FOpening is set only while OpenScreen runs a launcher. A screen made in another way, such as
  // the one for table maintenance, has no menu entry and goes by its own caption.
  if (FOpening) {
    entry->Title = FOpening->Caption;
    entry->Export = FOpening->Export;
  } else {
    entry->Title = screen->Caption();
  }
  FEntries[screen] = std::move(entry);
  FDescriptionCaptions[screen] = screen->Caption();
  CloseByDestroying(screen);

  screen->OnGetColor = [this](TUserColor c) { return Color(c); };
  screen->OnGetImages = [this] { return Images(); };
  screen->OnGetImageIndex = [this](const AnsiString& name) { return ImageIndex(name); };
  screen->OnGetEntry = [this, screen](TObject*) { return Entry(screen); };
  screen->OnAddUserButton = [this, screen](TControl* control) { FToolbar.AddUserButton(screen, control); };
  screen->OnToolButton = [this, screen](TObject* sender, TUserToolBar button, bool enabled) {
    // The screens' own buttons all share one enum value, so the sender tells them apart; the
    // built-in ones are told by number.
    if (button == tbUserButton)
      FToolbar.SetUserButtonEnabled(screen, sender, enabled);
    else
      FToolbar.SetEnabled(screen, static_cast<int>(button), enabled);
  };
  // The sign of `step` carries the meaning: -200 starts a run of 200, 5 advances it by 5, and 0
  // ends it.
  screen->OnProgress = [this](TObject*, int step) {
    if (step < 0)
      FUi->ProgressStart(-step);
    else if (step > 0)
      FUi->ProgressStep(step);
    else
      FUi->ProgressEnd();
  };
  screen->OnApplyStyle = [this](TControl* control) { FUi->ApplyStyle(control); };
  screen->OnGetInc = [this] { return Inc(); };
  screen->OnGetSubtitle = [this] { return IncName(); };
  screen->OnGetIncList = [this](bool all) { return IncList(all); };
  screen->OnGetLogonName = [this] { return FUser; };
  screen->OnCheckRight = [this](TObject*, const AnsiString& right, const AnsiString&) { return CheckRight(right); };
  screen->OnShowError = [this](TObject*, const AnsiString& message) { FUi->ShowError(message); };
  screen->OnGetTitle = [this](int index) { return index == 0 ? IncName() : AnsiString(); };
  screen->OnGetConnection = [this] { return Db.ConnectionString(); };
  screen->OnGetDatabaseKind = [this] { return Db.Kind(); };
  screen->OnTableExists = [this](const AnsiString& table) { return Db.TableExists(table); };
  screen->OnOpenDataSet = [this](TCustomADODataSet* dataSet) { return OpenDataSet(dataSet); };
  screen->OnGetFieldTypeName = [this](TFieldType type) { return FieldTypeName(type); };
  // Null counts as false and any non-zero number as true, so -1 is true.
  screen->OnFieldAsBool = [](TField* field) { return !field->IsNull() && field->AsInteger() != 0; };
  screen->OnReadSetting = [this](const AnsiString& key, bool module) { return ReadSetting(key, module); };
  screen->OnWriteSetting = [this](const AnsiString& key, const AnsiString& value, bool module) {
    WriteSetting(key, value, module);
  };
  screen->OnSelectInc = [this](TADOQuery* query, const AnsiString&, const AnsiString&, const AnsiString& caption) {
    return SelectInc(query, caption);
  };
  screen->OnRunThread = [this](TObject*, void* pointer, TThreadProcedure procedure) {
    RunThread(pointer, std::move(procedure));
  };
  screen->OnLoopStep = [this](int count) { return FUi->KeepGoing(count); };
  screen->OnCheckTemplate = [this](const AnsiString& file) { return CheckTemplate(file); };
  screen->OnLoadLibrary = [this](const AnsiString& file) { return LoadModuleLibrary(file); };
  screen->OnListFiles = [this](TStrings* list, const AnsiString& mask) { ListFiles(list, mask); };
  screen->OnListModules = [this](TStrings* list, const AnsiString& name) { ListModules(list, name); };
  screen->OnPrintGrid = [this](TWinControl* control, const AnsiString& title, const AnsiString& subtitle,
                               bool preview) { FUi->PrintGrid(control, title, subtitle, preview); };
  screen->OnOpenExcel = [this](const AnsiString& file, const AnsiString& sheet) {
    return FSpreadsheets.OpenExcel(file, sheet);
  };
  screen->OnExcelPreview = [this] { FSpreadsheets.Preview(); };
  screen->OnExcelClose = [this] { FSpreadsheets.Close(); };

  // Reaches only the components that exist by now; OpenDataSet gives a connection string to data
  // sets created later.
  ConnectDataComponents(screen);
}

void Host::CloseByDestroying(TUserForm* screen) {
  // The host owns its screens: closing one destroys it rather than minimising it. The screen's
  // own OnClose still decides last (it may keep itself open).
  TCloseEvent own = screen->OnClose;
  // `own` is a copy taken before the field is overwritten; calling through the field would call
  // this lambda again. An incoming caMinimize becomes caFree, and if the screen's handler then
  // sets caNone, the screen stays open. caHide passes through unchanged.
  screen->OnClose = [own](TObject* sender, TCloseAction& action) {
    if (action == caMinimize || action == caNone) action = caFree;
    if (own) own(sender, action);
  };
}

void Host::ConnectDataComponents(TUserForm* screen) {
  const AnsiString& connection = Db.ConnectionString();
  for (int i = 0; i < screen->ComponentCount(); ++i) {
    TComponent* c = screen->Components(i);
    if (auto* link = dynamic_cast<TADOConnection*>(c)) {
      link->LoginPrompt = false;
      if (link->ConnectionString().IsEmpty()) link->SetConnectionString(connection);
    } else if (auto* dataSet = dynamic_cast<TCustomADODataSet*>(c)) {
      // A data set bound to one of the screen's connections keeps that binding.
      if (!dataSet->Connection() && dataSet->ConnectionString().IsEmpty()) dataSet->SetConnectionString(connection);
    }
  }
}

TForm* Host::OpenScreen(const MenuEntry& entry, TComponent* owner, AnsiString& error) {
  error.clear();
  if (!FModule) {
    error = "没有载入模块";
    return nullptr;
  }
  AnsiString right = RequiredRight(entry.Export);
  if (!right.IsEmpty() && !CheckRight(right)) {
    error = "没有使用“" + entry.Caption + "”的权限 (" + right + ")";
    return nullptr;
  }
  // Asked first so that a missing export gets its own message instead of a launch failure.
  if (!FModule->Library().Find(entry.Export.c_str())) {
    error = "“" + entry.Caption + "”: 功能尚未提供";
    return nullptr;
  }
  try {
    TScreenLauncher launcher = FModule->Launcher(entry.Export);
    FOpening = &entry;
    // Clears FOpening on return and on a throw alike; otherwise a screen created later would take
    // over this entry's caption.
    struct Reset {
      const MenuEntry*& Slot;
      ~Reset() { Slot = nullptr; }
    } reset{FOpening};
    return launcher(owner);
  } catch (const EAbort&) {
    // EAbort is the silent exception: null with `error` still empty tells the caller that there is
    // nothing to report. Its handler must come before the one for Exception, its base class.
    return nullptr;
  } catch (const Exception& e) {
    error = "“" + entry.Caption + "”无法打开: " + e.Message;
  } catch (const std::exception& e) {
    error = "“" + entry.Caption + "”无法打开: " + e.what();
  }
  return nullptr;
}

TUserEntry* Host::Entry(const TObject* screen) {
  auto it = FEntries.find(screen);
  return it == FEntries.end() ? nullptr : it->second.get();
}

AnsiString Host::DescriptionCaption(const TObject* screen) const {
  auto it = FDescriptionCaptions.find(screen);
  return it == FDescriptionCaptions.end() ? AnsiString() : it->second;
}

// The records are keyed by address, and a later screen may be given the same address, so nothing
// of the old one may stay behind.
void Host::ScreenGone(const TObject* screen) {
  FEntries.erase(screen);
  FDescriptionCaptions.erase(screen);
  FToolbar.Forget(screen);
}

// ---- toolbar

bool Host::SendCommand(TUserForm* screen, TUserToolBar button) {
  // Dispatch decides whether the lambda runs at all. tbUserButton does nothing here because such
  // clicks go through ClickUserButton, which knows the control.
  return FToolbar.Dispatch(screen, static_cast<int>(button), [&] {
    switch (button) {
      case tbOpen: screen->OpenClick(); break;
      case tbSave: screen->SaveClick(); break;
      case tbErase: screen->EraseClick(); break;
      case tbRefresh: screen->RefreshClick(); break;
      case tbAppend: screen->AppendClick(); break;
      case tbInsert: screen->InsertClick(); break;
      case tbCancel: screen->CancelClick(); break;
      case tbDelete: screen->DeleteClick(); break;
      case tbPrinter: screen->PrinterClick(); break;
      case tbPreview: screen->PreviewClick(); break;
      case tbFont: screen->FontClick(); break;
      case tbUserButton: break;
    }
  });
}

bool Host::ClickUserButton(TUserForm* screen, TControl* button) {
  return FToolbar.DispatchUserButton(screen, button, [&] { button->UserClickThroughCopy(); });
}

// ---- maintenance

bool Host::MaintainModuleTables(AnsiString& error) {
  error.clear();
  if (!FModule) {
    error = "没有载入模块";
    return false;
  }
  try {
    TNewUserFormFunc make = FModule->Library().Require<TNewUserFormFunc>("NewUserForm");
    std::unique_ptr<TUserForm> form(make(nullptr));
    bool done = FModule->MaintainTables(form.get());
    ScreenGone(form.get());
    if (!done) error = "模块的数据表没有全部建立";
    return done;
  } catch (const Exception& e) {
    error = "模块的数据表无法建立: " + e.Message;
  } catch (const std::exception& e) {
    error = AnsiString("模块的数据表无法建立: ") + e.what();
  }
  return false;
}

// ---- services

TColor Host::Color(TUserColor entry) {
  // The cache is empty until logon, so the default scheme answers then; a number outside the
  // scheme gives clWindow.
  int i = static_cast<int>(entry);
  if (i >= 0 && i < static_cast<int>(FColorCache.size())) return FColorCache[static_cast<size_t>(i)];
  return (i >= 0 && i < ColorEntryCount) ? ColorScheme::DefaultColor(i) : clWindow;
}

bool Host::CheckRight(const AnsiString& right) { return LoggedOn() && FUsers.HasRight(FUser, Inc(), right); }

namespace {

// Statements that return rows are opened; anything else is run.
bool ReturnsRows(const AnsiString& sql) {
  // Takes the first word after leading blanks and opening parentheses: `(select 1)` gives
  // `select`, and `VALUES(1)` stops at the parenthesis with `VALUES`. An INSERT matches none of
  // the three and is executed.
  AnsiString word;
  for (char c : sql) {
    if ((c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '(') && word.empty()) continue;
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) break;
    word += c;
  }
  return SameText(word, "SELECT") || SameText(word, "WITH") || SameText(word, "VALUES");
}

}  // namespace

bool Host::OpenDataSet(TCustomADODataSet* dataSet) {
  try {
    // Its own connection, unless the screen bound it to one: the worker thread opens data sets
    // too, and a connection serves one thread.
    if (!dataSet->Connection() && dataSet->ConnectionString().IsEmpty())
      dataSet->SetConnectionString(Db.ConnectionString());
    auto* query = dynamic_cast<TADOQuery*>(dataSet);
    if (query && !ReturnsRows(query->SQL()->Text())) {
      query->ExecSQL();
      return true;
    }
    if (dataSet->Active()) dataSet->Close();
    dataSet->Open();
    dataSet->First();
    return true;
  } catch (const std::exception& e) {
    // Database failures end here: the screen gets false and the reason goes to the log, so no
    // std::exception crosses into the module.
    FUi->Log(AnsiString("语句执行失败: ") + e.what());
    return false;
  }
}

AnsiString Host::FieldTypeName(TFieldType type) {
  // The leading :: is required, as the bare name would find this member function instead of the
  // library's.
  return adodriver::TypeText(Db.Kind(), ("ft" + ::FieldTypeName(type)).c_str());
}

AnsiString Host::ReadSetting(const AnsiString& key, bool module) { return FSettings.Read(Inc(), FUser, key, module); }

void Host::WriteSetting(const AnsiString& key, const AnsiString& value, bool module) {
  FSettings.Write(Inc(), FUser, key, value, module);
}

int Host::SelectInc(TADOQuery* query, const AnsiString& caption) {
  std::vector<AccountSet> choices;
  for (const AccountSet& s : UsableAccountSets())
    if (s.Inc != Inc()) choices.push_back(s);
  if (choices.empty()) {
    FUi->ShowError("没有其他可以使用的帐套");
    return 0;
  }
  int chosen = FUi->ChooseAccountSet(choices, caption);
  bool offered = false;
  // A cancelled dialog or any number not offered ends in 0, and the query is left untouched. With
  // sets 2 and 3 offered, 3 is accepted and 1 is not.
  for (const AccountSet& s : choices) offered = offered || s.Inc == chosen;
  if (!offered) return 0;
  query->SetConnectionString(Db.ConnectionString());
  return chosen;
}

AnsiString Host::IncList(bool all) {
  if (!all) return IntToStr(Inc());
  AnsiString list;
  // Usable sets 1 and 3 give "1,3"; without any the text is empty.
  for (const AccountSet& s : UsableAccountSets()) list += (list.IsEmpty() ? "" : ",") + IntToStr(s.Inc);
  return list;
}

void Host::ListFiles(TStrings* list, const AnsiString& mask) {
  for (const AnsiString& name : ListMatchingFiles(FOptions.TemplatesFolder, mask)) list->Add(name);
}

void Host::ListModules(TStrings* list, const AnsiString& functionName) {
  for (const auto& [name, file] : ModulesExporting(LibraryFolder(), functionName)) list->Add(name + "=" + file);
}

bool Host::CheckTemplate(const AnsiString& file) { return FSpreadsheets.CheckTemplate(file); }

PrinterChoice Host::SheetPrinterChoice() {
  if (!FOptions.PrintToPdfFolder.empty()) return PrinterChoice{std::string(), FOptions.PrintToPdfFolder};
  return FSpreadsheets.CurrentPrinterChoice();
}

void Host::SetSheetPrinterChoice(const PrinterChoice& choice) {
  // Stored first: if writing throws, the choice in use stays the old one. Logon parses the same
  // text back.
  WriteSetting(PrinterSettingKey, PrinterChoiceText(choice), false);
  FSpreadsheets.SetPrinterChoice(choice);
}

HMODULE Host::LoadModuleLibrary(const AnsiString& file) {
  std::string path = FindLibrary(LibraryFolder(), file);
  if (path.empty()) {
    FUi->Log("找不到库文件 " + file);
    return nullptr;
  }
  HMODULE module = LoadLibrary(path.c_str());
  if (!module) FUi->Log("无法载入 " + file + ": " + LastLibraryError());
  return module;
}

TImageList* Host::Images() {
  if (!FImages) {
    FImages = std::make_unique<TImageList>(nullptr);
    // Added in ImageNames order, so a picture's index equals its position there, and OpenFolder
    // follows Folder as the module expects.
    for (const char* name : ImageNames) FImages->Add(name);
  }
  return FImages.get();
}

int Host::ImageIndex(const AnsiString& name) { return Images()->IndexOf(name); }

void Host::RunThread(void* pointer, TThreadProcedure procedure) {
  std::lock_guard<std::mutex> lock(FThreadsLock);
  // Threads that have ended are let go here, so a long session does not pile them up.
  std::erase_if(FThreads, [](const std::unique_ptr<Worker>& w) { return w->Finished(); });
  // Listed before it starts, so JoinThreads cannot miss a running thread. An ended worker was
  // dropped above, its destructor's wait returning at once.
  FThreads.push_back(std::make_unique<Worker>(pointer, std::move(procedure)));
  FThreads.back()->Start();
}

void Host::JoinThreads() {
  std::vector<std::unique_ptr<Worker>> threads;
  {
    std::lock_guard<std::mutex> lock(FThreadsLock);
    // The list is emptied under the lock but waited for outside it: a worker that calls RunThread
    // needs the same lock, and holding it while waiting would block both. Threads started
    // meanwhile go into the fresh list and are not part of this wait.
    threads.swap(FThreads);
  }
  for (auto& t : threads) t->WaitFor();
}

std::string Host::LibraryFolder() const {
  return FOptions.LibraryFolder.empty() ? ExecutableFolder() : FOptions.LibraryFolder;
}

}  // namespace zelhost
