// The services the host fills into every new screen, served for real against the host's database,
// the logon and the launching of screens, and commands only through buttons a screen enabled.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "ado/ADODB.h"
#include "core/FirstStart.h"
#include "core/Host.h"
#include "core/MainForm.h"
#include "core/ModuleLibrary.h"
#include "core/SpreadsheetServices.h"
#include "frame/Userforms.h"
#include "rtl/Strings.h"
#include "support/db/TestDatabase.h"
#include "vcl/Application.h"
#include "vcl/ImgList.h"
#include "winapi/Library.h"

namespace {

using namespace zelhost;

// Stands in for the user. Tests set Answer and StopAt before calling a service, because the
// methods return at once, and afterwards read the recorded calls. The host holds only a pointer to
// it.
class ScriptedUi : public HostUi {
 public:
  int ChooseAccountSet(const std::vector<AccountSet>& choices, const AnsiString& caption) override {
    Offered = choices;
    Caption = caption;
    return Answer;
  }
  void ShowError(const AnsiString& message) override { Errors.push_back(message); }
  // The start is stored negated so that one vector can hold a whole run: a start of 3, steps 1 and
  // 3 and the end read as -3, 1, 3, 0.
  void ProgressStart(int steps) override { Progress.push_back(-steps); }
  void ProgressStep(int step) override { Progress.push_back(step); }
  void ProgressEnd() override { Progress.push_back(0); }
  bool KeepGoing(int count) override {
    Steps.push_back(count);
    // StopAt 0 means never stop. With StopAt 2, count 1 goes on and count 2 stops.
    return StopAt == 0 || count < StopAt;
  }
  void PrintGrid(TWinControl* control, const AnsiString& title, const AnsiString& subtitle, bool preview) override {
    Prints.push_back({control, title, subtitle, preview});
  }
  void Log(const AnsiString& message) override { Logged.push_back(message); }

  struct Print {
    // A borrowed pointer: the control belongs to its screen, so it must not be followed once that
    // screen is deleted.
    TWinControl* Control;
    AnsiString Title, Subtitle;
    bool Preview;
  };
  int Answer = 0;
  int StopAt = 0;
  std::vector<AccountSet> Offered;
  AnsiString Caption;
  std::vector<AnsiString> Errors, Logged;
  std::vector<int> Progress, Steps;
  std::vector<Print> Prints;
};

// A screen that records which command reached it, and hands the host a button of its own.
class TCommandScreen : public TUserForm {
 public:
  // The handler calls OnAddUserButton, so the host has to fill that service before the screen's
  // OnCreate runs. The button is created first and owned by the screen, which frees it.
  explicit TCommandScreen(TComponent* owner) : TUserForm(owner) {
    OwnButton = Create<TControl>(this);
    OnCreate = [this](TObject*) {
      OnAddUserButton(OwnButton);
      OwnButton->OnClick = [this](TObject*) { Received.push_back("own button"); };
    };
  }
  void OpenClick() override { Received.push_back("Open"); }
  void SaveClick() override { Received.push_back("Save"); }
  void EraseClick() override { Received.push_back("Erase"); }
  void RefreshClick() override { Received.push_back("Refresh"); }
  void AppendClick() override { Received.push_back("Append"); }
  void InsertClick() override { Received.push_back("Insert"); }
  void CancelClick() override { Received.push_back("Cancel"); }
  void DeleteClick() override { Received.push_back("Delete"); }
  void PrinterClick() override { Received.push_back("Printer"); }
  void PreviewClick() override { Received.push_back("Preview"); }
  void FontClick() override { Received.push_back("Font"); }
  TControl* OwnButton;
  // Kept in order of arrival, so a test can check both the latest command and, by the size, that
  // refused ones left no trace.
  std::vector<AnsiString> Received;
};

// Gives each test a fresh database, folder, host and main form, on each server in turn. Tests rely
// on its data: account sets 1 to 3, and a clerk who holds "Edit" in sets 1 and 3 but nothing in
// set 2.
class HostServices : public zeltest::BothServers {
 protected:
  void SetUp() override {
    BothServers::SetUp();
    // The base may have skipped the test. The pointers then stay null, which is why TearDown
    // checks host and mainForm before using them.
    if (IsSkipped()) return;
    // The process id and the test name keep runs that happen at the same time out of each other's
    // folders.
    folder = std::filesystem::temp_directory_path() / ("zelhost-" + std::to_string(::getpid()) + "-" +
                                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "templates");
    std::filesystem::create_directories(folder / "libs" / "Invokes");
    database = std::make_unique<HostDatabase>(db.ConnectionString());
    // This must come before the additions below: it supplies the administrator's logon and account
    // set 1, so the two sets added next get the numbers 2 and 3.
    InitialiseDatabase(*database, "admin", "admin password");
    AccountSets(*database).Add("第二帐套");
    AccountSets(*database).Add("第三帐套");
    Users users(*database);
    users.Add("clerk", "clerk password", false);
    users.Grant("clerk", 1, "Edit");
    users.Grant("clerk", 3, "Edit");

    module = std::make_unique<Module>();
    HostOptions options;
    options.TemplatesFolder = (folder / "templates").string();
    options.LibraryFolder = (folder / "libs").string();
    // The host works with the database, ui and module but owns none of them, so all three have to
    // outlive it; TearDown keeps to that order.
    host = std::make_unique<Host>(*database, options);
    host->SetUi(&ui);
    host->SetModule(module.get());
    mainForm = InstallMainForm(*host);
  }
  // The order matters. Worker threads are joined while the screens and the host they may call
  // still exist, then the main form goes, then the host, and only after that the module and the
  // database it was given.
  void TearDown() override {
    if (host) host->JoinThreads();
    if (mainForm) {
      // Detached first so that Application is not left pointing at a deleted form. Deleting the
      // form also frees any screen it still owns, for instance after an assertion ended a test
      // early.
      Application->SetMainForm(nullptr);
      delete mainForm;
    }
    host.reset();
    module.reset();
    database.reset();
    std::error_code ignored;
    // The overload with an error code does not throw, so a failed clean-up cannot fail the test.
    std::filesystem::remove_all(folder, ignored);
  }
  // Creates a screen through the factory function the module exports. The main form becomes its
  // owner, and the host's hook has filled the services by the time it returns. Tests delete the
  // screen themselves, which also takes it off the owner's list.
  TUserForm* NewScreen() { return module->Library().Require<TNewUserFormFunc>("NewUserForm")(mainForm); }
  void LogOn(const char* user, const char* password, int inc = 1) {
    // ASSERT_EQ needs a void function and leaves only this helper, so after a failed logon the
    // calling test still runs on.
    ASSERT_EQ(host->Logon(user, password, inc), LogonResult::Ok);
  }

  std::filesystem::path folder;
  ScriptedUi ui;
  std::unique_ptr<HostDatabase> database;
  std::unique_ptr<Module> module;
  std::unique_ptr<Host> host;
  HostMainForm* mainForm = nullptr;
};

TEST_P(HostServices, HookFillsEveryServiceTheModuleCalls) {
  LogOn("clerk", "clerk password");
  TUserForm* s = NewScreen();
  // Every callback is tested for being set before any is called, so a service left out shows up as
  // one failed check and not as a call to an empty function.
  bool filled = s->OnGetColor && s->OnGetImages && s->OnGetImageIndex && s->OnGetEntry && s->OnAddUserButton &&
                s->OnToolButton && s->OnProgress && s->OnApplyStyle && s->OnGetInc && s->OnGetSubtitle &&
                s->OnGetIncList && s->OnGetLogonName && s->OnCheckRight && s->OnShowError && s->OnGetTitle &&
                s->OnGetConnection && s->OnGetDatabaseKind && s->OnTableExists && s->OnOpenDataSet &&
                s->OnGetFieldTypeName && s->OnFieldAsBool && s->OnReadSetting && s->OnWriteSetting && s->OnSelectInc &&
                s->OnRunThread && s->OnLoopStep && s->OnCheckTemplate && s->OnLoadLibrary && s->OnListFiles &&
                s->OnListModules && s->OnPrintGrid && s->OnOpenExcel && s->OnExcelPreview && s->OnExcelClose;
  EXPECT_TRUE(filled);
  EXPECT_EQ(s->OnGetInc(), 1);
  EXPECT_EQ(s->OnGetLogonName(), "clerk");
  EXPECT_EQ(s->OnGetSubtitle(), DefaultAccountSetName);
  EXPECT_EQ(s->OnGetTitle(0), DefaultAccountSetName);
  EXPECT_EQ(s->OnGetConnection(), db.ConnectionString());
  EXPECT_EQ(s->OnGetDatabaseKind(), database->Kind());
  // The clerk was granted only "Edit" in this set, so "Keep" and "Delete" have to be refused.
  EXPECT_TRUE(s->OnCheckRight(s, "Edit", "编辑"));
  EXPECT_FALSE(s->OnCheckRight(s, "Keep", "记帐"));
  EXPECT_FALSE(s->OnCheckRight(s, "Delete", "删除"));
  ASSERT_NE(s->OnGetEntry(s), nullptr);
  EXPECT_EQ(s->OnGetEntry(s)->Title, "UserForm");  // not opened from the menu: its own caption
  EXPECT_EQ(s->OnGetColor(ucReadonlyBack), ColorScheme::DefaultColor(ucReadonlyBack));
  // The pictures at the indexes the module asks for, by name: an opened folder is the picture
  // after the folder's.
  TImageList* images = s->OnGetImages();
  int folder = s->OnGetImageIndex("Folder");
  // These two assertions keep folder + 1 inside the list before it is used as an index.
  ASSERT_GE(folder, 0);
  ASSERT_LT(folder + 1, images->Count());
  EXPECT_EQ(images->Names(folder + 1), "OpenFolder");
  for (const char* name : {"Folder", "Item", "State", "Printer"}) {
    int index = s->OnGetImageIndex(name);
    ASSERT_GE(index, 0) << name;
    // Going from name to index and back proves that the index belongs to that very picture, not
    // merely that it is in range.
    EXPECT_EQ(images->Names(index), name);
  }
  // The lookup ignores case.
  EXPECT_EQ(s->OnGetImageIndex("folder"), folder);
  EXPECT_TRUE(s->OnTableExists("SYS_INC"));
  EXPECT_FALSE(s->OnTableExists("QM_A_NOTHING"));
  EXPECT_FALSE(s->OnGetFieldTypeName(ftInteger).IsEmpty());
  // False gives just the current set. True gives the sets joined by commas, and 2 is absent
  // because the clerk has no right there.
  EXPECT_EQ(s->OnGetIncList(false), "1");
  EXPECT_EQ(s->OnGetIncList(true), "1,3");                    // the sets this user may use
  EXPECT_TRUE(s->OnOpenExcel("a.xlsx", "Sheet1").IsEmpty());  // no such template
  delete s;
  // The old address is used only as a key. If the entry stayed, a later screen allocated at the
  // same address would inherit it.
  EXPECT_EQ(host->Entry(s), nullptr);  // forgotten with the screen
}

TEST_P(HostServices, OpenDataSetRunsStatementsOnTheHostsDatabase) {
  LogOn("admin", "admin password");
  TUserForm* s = NewScreen();
  // No connection is set on this query or the ones below; the service has to supply it.
  auto* query = Create<TADOQuery>(s);
  query->SQL()->Add("SELECT Inc, Name FROM SYS_INC WHERE Inc = 2");
  ASSERT_TRUE(s->OnOpenDataSet(query));
  EXPECT_TRUE(query->Active());
  EXPECT_EQ(query->FieldByName("Name")->AsString(), "第二帐套");

  auto* create = Create<TADOQuery>(s);
  create->SQL()->Add("CREATE TABLE QM_A_PROBE (Inc INTEGER NOT NULL, Flag SMALLINT)");
  // A statement that returns no rows also counts as success.
  ASSERT_TRUE(s->OnOpenDataSet(create));
  EXPECT_TRUE(s->OnTableExists("QM_A_PROBE"));

  auto* flags = Create<TADOQuery>(s);
  // Constant columns give one, zero and null without needing a flag column, and the condition on
  // Inc limits the result to a single row.
  flags->SQL()->Add("SELECT 1 AS Yes, 0 AS No, NULL AS Absent FROM SYS_INC WHERE Inc = 1");
  // On failure the last logged message is shown as the reason; the check for an empty log keeps
  // back() valid.
  ASSERT_TRUE(s->OnOpenDataSet(flags)) << (ui.Logged.empty() ? AnsiString() : ui.Logged.back());
  EXPECT_TRUE(s->OnFieldAsBool(flags->FieldByName("Yes")));
  EXPECT_FALSE(s->OnFieldAsBool(flags->FieldByName("No")));
  // Null reads as false.
  EXPECT_FALSE(s->OnFieldAsBool(flags->FieldByName("Absent")));

  // A failing statement is false, logged, and never thrown at the screen.
  auto* bad = Create<TADOQuery>(s);
  bad->SQL()->Add("SELECT Nothing FROM QM_A_MISSING");
  EXPECT_FALSE(s->OnOpenDataSet(bad));
  EXPECT_FALSE(bad->Active());
  ASSERT_FALSE(ui.Logged.empty());
  // The connection string can carry a password, so it must not end up in the log.
  EXPECT_EQ(ui.Logged.back().find(db.ConnectionString()), std::string::npos);
  delete s;
}

TEST_P(HostServices, HookConnectsTheScreensDataComponents) {
  LogOn("admin", "admin password");
  // Covers the three cases the hook meets: a connection, a query already bound to that connection,
  // and a table with none. All are made in the constructor, so they exist when the hook looks
  // through the screen.
  struct TDataScreen : TUserForm {
    explicit TDataScreen(TComponent* owner) : TUserForm(owner) {
      Connection = Create<TADOConnection>(this);
      Bound = Create<TADOQuery>(this);
      Bound->SetConnection(Connection);
      Free = Create<TADOTable>(this);
      Free->SetTableName("SYS_INC");
    }
    TADOConnection* Connection;
    TADOQuery* Bound;
    TADOTable* Free;
  };
  auto* s = Create<TDataScreen>(mainForm);
  EXPECT_EQ(s->Connection->ConnectionString(), db.ConnectionString());
  // With the prompt on, opening the connection could ask for a logon.
  EXPECT_FALSE(s->Connection->LoginPrompt);
  EXPECT_EQ(s->Bound->Connection(), s->Connection);  // keeps its binding
  s->Free->Open();
  // The table opens only if the hook connected it; the three rows are the fixture's three account
  // sets.
  EXPECT_EQ(s->Free->RecordCount(), 3);
  delete s;
}

TEST_P(HostServices, SettingsAreKeptPerAccountSet) {
  LogOn("admin", "admin password");
  TUserForm* s = NewScreen();
  s->OnWriteSetting("ZELModule.LedgerFormat", "总帐=总帐.xlsx\r\n", true);
  EXPECT_EQ(s->OnReadSetting("ZELModule.LedgerFormat", true), "总帐=总帐.xlsx\r\n");
  delete s;
  LogOn("clerk", "clerk password", 3);
  s = NewScreen();
  // Another account set keeps its own: the shipped templates it started with.
  EXPECT_EQ(s->OnReadSetting("ZELModule.LedgerFormat", true), ShippedLedgerFormat());
  // The screen was created under set 3 and is kept across this logon. It now reads the value of
  // set 1, so the service looks up the current set at each call and not when the screen is made.
  LogOn("clerk", "clerk password", 1);
  EXPECT_EQ(s->OnReadSetting("ZELModule.LedgerFormat", true), "总帐=总帐.xlsx\r\n");  // shared by its users
  delete s;
}

TEST_P(HostServices, SelectIncOffersTheOtherUsableSetsAndConnectsTheQuery) {
  LogOn("clerk", "clerk password");
  TUserForm* s = NewScreen();
  auto* query = Create<TADOQuery>(s);
  // Set before the call, because the scripted choice is returned immediately.
  ui.Answer = 3;
  EXPECT_EQ(s->OnSelectInc(query, "QM_A_CURRENCY", "Inc", "货币代码"), 3);
  ASSERT_EQ(ui.Offered.size(), 1u);  // not the current set, not set 2 without rights
  EXPECT_EQ(ui.Offered[0].Inc, 3);
  EXPECT_EQ(ui.Caption, "货币代码");
  EXPECT_EQ(query->ConnectionString(), db.ConnectionString());
  query->SQL()->Add("SELECT Name FROM SYS_INC WHERE Inc = 3");
  query->Open();
  EXPECT_EQ(query->FieldByName("Name")->AsString(), "第三帐套");

  struct Case {
    int Answer;
    int Expected;
  } cases[] = {{0, 0}, {2, 0}, {99, 0}};  // cancelled; not offered; unknown
  for (const Case& c : cases) {
    // A new query for each case, since the earlier one already has a connection string and would
    // hide a wrong assignment.
    auto* fresh = Create<TADOQuery>(s);
    ui.Answer = c.Answer;
    EXPECT_EQ(s->OnSelectInc(fresh, "QM_A_CURRENCY", "Inc", "货币代码"), c.Expected) << c.Answer;
    // Any refused choice returns 0 and leaves the query unconnected.
    EXPECT_TRUE(fresh->ConnectionString().IsEmpty());
  }
  delete s;
}

TEST_P(HostServices, TemplatesAndLibrariesStayInTheirFolders) {
  LogOn("admin", "admin password");
  // Only the first name fits "*.XLS". Its content is a single letter, so it can be listed and
  // still fail the template check.
  for (const char* name : {"总帐.XLS", "readme.txt", "b.xls.bak"}) std::ofstream(folder / "templates" / name) << "x";
  std::filesystem::copy_file(ExecutableFolder() + "/templates/记帐凭证.xlsx", folder / "templates" / "凭证.xlsx");
  // A folder whose name fits the mask must be neither listed nor accepted as a template.
  std::filesystem::create_directories(folder / "templates" / "dir.xls");
  // A link, not a copy: a second copy of a loaded library would be a second set of its globals.
  std::filesystem::create_symlink(ExecutableFolder() + "/libzel_rtl.so", folder / "libs" / "Invokes" / "libFake.so");

  TUserForm* s = NewScreen();
  TStringList files;
  s->OnListFiles(&files, "*.XLS");
  // The longer extension is included, as the mask rule allows, and the names come in a fixed
  // order.
  EXPECT_EQ(files.Text(), "凭证.xlsx\r\n总帐.XLS\r\n");

  EXPECT_TRUE(s->OnCheckTemplate("凭证.xlsx"));
  EXPECT_FALSE(s->OnCheckTemplate("总帐.XLS"));  // not a workbook
  EXPECT_FALSE(s->OnCheckTemplate("missing.xls"));
  // This path leads to the valid workbook accepted above, so it is refused for its form and not
  // because the file is absent.
  EXPECT_FALSE(s->OnCheckTemplate("../templates/凭证.xlsx"));
  EXPECT_FALSE(s->OnCheckTemplate("dir.xls"));
  EXPECT_FALSE(s->OnCheckTemplate(""));

  HMODULE fake = s->OnLoadLibrary("Fake.dll");  // looked for beside the host, then in Invokes
  ASSERT_NE(fake, nullptr);
  // Balances the load above, before TearDown removes the folder with the link.
  FreeLibrary(fake);
  EXPECT_EQ(s->OnLoadLibrary("OleExcelControl.dll"), nullptr);
  // The link exists at this path, and "Fake.dll" just loaded it, so only the rule against paths
  // can refuse it.
  EXPECT_EQ(s->OnLoadLibrary("../libs/Invokes/libFake.so"), nullptr);
  EXPECT_EQ(s->OnLoadLibrary("/usr/lib/x86_64-linux-gnu/libc.so.6"), nullptr);
  delete s;
}

TEST_P(HostServices, ThePrinterChoiceIsTheUsersSettingAndTheCommandLineWins) {
  LogOn("admin", "admin password");
  // The choice is stored for the user who is logged on. The clerk's logon below must not see it,
  // and it must be back when the administrator returns.
  host->SetSheetPrinterChoice(PrinterChoice{std::string(), "/srv/pdf"});
  EXPECT_EQ(host->SheetPrinterChoice().PdfFolder, "/srv/pdf");
  LogOn("clerk", "clerk password");
  EXPECT_EQ(host->SheetPrinterChoice().PdfFolder, "") << "another user's own setting";
  LogOn("admin", "admin password");
  EXPECT_EQ(host->SheetPrinterChoice().PdfFolder, "/srv/pdf");

  HostOptions options = host->Options();
  options.PrintToPdfFolder = "/tmp/cli";
  // A second host on the same database, where the administrator's stored folder still exists.
  // Getting the other folder therefore shows that the option overrides the stored choice.
  Host other(*database, options);
  ASSERT_EQ(other.Logon("admin", "admin password", 1), LogonResult::Ok);
  EXPECT_EQ(other.SheetPrinterChoice().PdfFolder, "/tmp/cli");
}

TEST_P(HostServices, ListModulesNamesTheLibrariesThatExportTheFunction) {
  LogOn("admin", "admin password");
  std::filesystem::create_symlink(module->Path(), folder / "libs" / "libZELModule.so");
  // A real library without the wanted function, so listing every file in the folder would fail the
  // test.
  std::filesystem::create_symlink(ExecutableFolder() + "/libzel_rtl.so", folder / "libs" / "libzel_rtl.so");
  TUserForm* s = NewScreen();
  TStringList list;
  s->OnListModules(&list, "InvokeInterfaceV10");
  // Each line is the name without "lib" and ".so", an equals sign and the file name.
  EXPECT_EQ(list.Text(), "ZELModule=libZELModule.so\r\n");
  list.Clear();
  s->OnListModules(&list, "UpdateInterfaceCode");
  EXPECT_EQ(list.Count(), 0);
  delete s;
}

TEST_P(HostServices, WorkerThreadProgressAndLoopSteps) {
  LogOn("admin", "admin password");
  TUserForm* s = NewScreen();
  int payload = 7;
  // Atomic because the worker writes these while the test's thread owns them.
  std::atomic<int> seen{0};
  std::atomic<bool> otherThread{false};
  std::atomic<int> incFromWorker{0};
  auto ui_thread = std::this_thread::get_id();
  s->OnRunThread(s, &payload, [&](TThread* thread, void* pointer) {
    otherThread = std::this_thread::get_id() != ui_thread && thread != nullptr;
    seen = *static_cast<int*>(pointer);
    incFromWorker = s->OnGetInc();
  });
  // The worker uses local variables by reference, so it must finish before they are read and
  // before the test returns.
  host->JoinThreads();
  EXPECT_TRUE(otherThread);
  EXPECT_EQ(seen, 7);
  EXPECT_EQ(incFromWorker, 1);

  // One callback carries the whole run: a negative number starts it with that many steps, a
  // positive one is a step, and zero ends it. The host turns -3 into ProgressStart(3), which the
  // scripted user records as -3 again.
  s->OnProgress(s, -3);
  s->OnProgress(s, 1);
  s->OnProgress(s, 3);
  s->OnProgress(s, 0);
  EXPECT_EQ(ui.Progress, (std::vector<int>{-3, 1, 3, 0}));
  ui.StopAt = 2;
  EXPECT_TRUE(s->OnLoopStep(1));
  EXPECT_FALSE(s->OnLoopStep(2));

  s->OnPrintGrid(s, "科目代码表", "默认帐套", true);
  // Asserted, because the next lines index the first element.
  ASSERT_EQ(ui.Prints.size(), 1u);
  EXPECT_EQ(ui.Prints[0].Title, "科目代码表");
  EXPECT_TRUE(ui.Prints[0].Preview);
  s->OnShowError(s, "凭证输出时出错!!!");
  EXPECT_EQ(ui.Errors, std::vector<AnsiString>{"凭证输出时出错!!!"});
  delete s;
}

TEST_P(HostServices, CommandsReachOnlyButtonsTheScreenEnabled) {
  LogOn("admin", "admin password");
  auto* s = Create<TCommandScreen>(mainForm);
  // Nothing is enabled on a new screen, so every command is refused. The loop relies on the values
  // from tbOpen to tbFont being consecutive.
  for (int b = tbOpen; b <= tbFont; ++b) EXPECT_FALSE(host->SendCommand(s, static_cast<TUserToolBar>(b)));
  EXPECT_TRUE(s->Received.empty());

  const TUserToolBar buttons[] = {tbOpen,   tbSave,   tbErase,   tbRefresh, tbAppend, tbInsert,
                                  tbCancel, tbDelete, tbPrinter, tbPreview, tbFont};
  // Paired with buttons by position; a change to one array needs the same change in the other.
  const char* commands[] = {"Open",   "Save",   "Erase",   "Refresh", "Append", "Insert",
                            "Cancel", "Delete", "Printer", "Preview", "Font"};
  for (size_t i = 0; i < std::size(buttons); ++i) {
    s->OnToolButton(s, buttons[i], true);
    EXPECT_TRUE(host->SendCommand(s, buttons[i]));
    ASSERT_FALSE(s->Received.empty());
    EXPECT_EQ(s->Received.back(), commands[i]);
    // Switching the button off again shows that the permission follows the current state and is
    // not kept after one use.
    s->OnToolButton(s, buttons[i], false);
    EXPECT_FALSE(host->SendCommand(s, buttons[i]));
  }
  // Eleven commands for eleven buttons: the refused calls before and after each switch delivered
  // nothing.
  EXPECT_EQ(s->Received.size(), std::size(buttons));

  // The screen's own button: handed over in OnCreate, switched with tbUserButton and itself as Sender.
  EXPECT_EQ(host->Toolbar().UserButtons(s), std::vector<TObject*>{s->OwnButton});
  EXPECT_FALSE(host->ClickUserButton(s, s->OwnButton));
  // The Sender is the button and not the screen, which is how the host tells a screen's own
  // buttons apart.
  s->OnToolButton(s->OwnButton, tbUserButton, true);
  EXPECT_TRUE(host->ClickUserButton(s, s->OwnButton));
  EXPECT_EQ(s->Received.back(), "own button");
  // Although the button is enabled, tbUserButton does not say which one is meant, so only
  // ClickUserButton can reach it.
  EXPECT_FALSE(host->SendCommand(s, tbUserButton));

  // Another screen's state is its own.
  auto* other = Create<TCommandScreen>(mainForm);
  s->OnToolButton(s, tbSave, true);
  EXPECT_FALSE(host->SendCommand(other, tbSave));
  delete other;
  delete s;
  EXPECT_TRUE(host->Toolbar().UserButtons(s).empty());
}

TEST_P(HostServices, LaunchersNeedTheirRightsAndFailuresAreReported) {
  LogOn("clerk", "clerk password");
  AnsiString error;
  MenuEntry keep{"审核记帐", "VoucherKeepForm"};
  // The clerk holds only "Edit", so no screen is created and the error names the missing right.
  EXPECT_EQ(host->OpenScreen(keep, mainForm, error), nullptr);
  EXPECT_NE(error.find("Keep"), std::string::npos) << error;

  MenuEntry missing{"没有", "NoSuchScreenForm"};
  EXPECT_EQ(host->OpenScreen(missing, mainForm, error), nullptr);
  // A screen the module does not have yet is named by its caption, not by library and export.
  EXPECT_EQ(error, "“没有”: 功能尚未提供");

  // A screen whose creation throws is not shown, and the host forgets it.
  mainForm->OnCreate = [this](TObject* sender) {
    // The host takes the screen in before the exception is thrown, so there is something to undo
    // when creation fails.
    host->PrepareScreen(static_cast<TUserForm*>(sender));
    throw Exception("hook failed");
  };
  EXPECT_THROW(NewScreen(), Exception);
  // Zero components means the half-created screen was freed and has left its owner's list.
  EXPECT_EQ(mainForm->ComponentCount(), 0);
}

// Runs the maintenance twice on one database, because it has to be repeatable on tables that
// already exist.
TEST_P(HostServices, TableMaintenanceCreatesTheModulesTables) {
  LogOn("admin", "admin password");
  AnsiString error;
  ASSERT_TRUE(host->MaintainModuleTables(error)) << error;
  for (const AnsiString& table : module->TableNames()) EXPECT_TRUE(database->TableExists(table)) << table;
  ASSERT_TRUE(host->MaintainModuleTables(error)) << error;  // a second run creates nothing
  EXPECT_EQ(mainForm->ComponentCount(), 0);                 // the plain screen is gone again
}

// Without this line the parameterised tests above would have no servers to run on.
ZEL_INSTANTIATE_BOTH_SERVERS(HostServices);

}  // namespace
