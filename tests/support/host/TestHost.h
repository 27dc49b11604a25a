#pragma once
// The test host: an MDI main form, installed as the application's main form, whose OnCreate fills
// the 43 services of every new screen and connects the screen's ADO components to a test
// database. Every service call is recorded; rights, account-set choices, modal dialogs and message
// boxes are answered from the per-test Script.
//
//   zeltest::TestDatabase db(zeltest::Server::SQLite);
//   zeltest::TestHost host(db);            // SYS_INC with account sets 1 and 2
//   host.Script.DeniedRights = {"Keep"};
//   auto* screen = host.CreateScreen<TVoucherEdit>();
//   EXPECT_EQ(host.ToolState(screen, tbSave), false);
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ado/ADODB.h"
#include "frame/Userforms.h"
#include "support/db/TestDatabase.h"
#include "vcl/Application.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"

namespace zeltest {

// What the host answers. Set it before the call that asks.
struct HostScript {
  int Inc = 1;
  AnsiString LogonName = "tester";
  AnsiString Subtitle = "测试单位";
  AnsiString Title = "2008年度";      // OnGetTitle
  AnsiString IncList = "1";           // OnGetIncList
  AnsiString EntryTitle = "ZEL";      // Title of every screen's TUserEntry
  bool NullEntry = false;             // OnGetEntry answers null
  AnsiString DatabaseKind;            // OnGetDatabaseKind; empty: the server's own kind
  std::set<AnsiString> DeniedRights;  // OnCheckRight answers false for these
  std::deque<int> SelectIncAnswers;   // OnSelectInc, one per call; none left: 0 (cancelled)
  // OnOpenDataSet refuses (false, nothing run) a statement for which this returns true.
  std::function<bool(const AnsiString& Statement)> FailStatement;
  int StopLoopAt = 0;                      // OnLoopStep answers false from this count on; 0: never
  std::set<AnsiString> RejectedTemplates;  // OnCheckTemplate answers false for these files
  Variant ExcelObject;                     // OnOpenExcel's answer
  std::string FilesFolder;                 // where OnListFiles looks
  std::vector<AnsiString> ModuleLines;     // OnListModules' name=value lines
  std::map<TUserColor, TColor> Colors = {
      {ucEnableFore, clBlack},     {ucEnableBack, clWindow},   {ucReadonlyFore, clNavy}, {ucReadonlyBack, clInfoBk},
      {ucDisableFore, clGrayText}, {ucDisableBack, clBtnFace}, {ucErrorFore, clWhite},   {ucErrorBack, clRed},
      {ucTotalFore, clMaroon},     {ucTotalBack, clYellow},    {ucGridBack, clWindow},
  };
  // Modal dialogs: each ShowModal takes the next answer, which may inspect and fill the form
  // first; none left: mrCancel.
  std::deque<std::function<int(TCustomForm* Form)>> ModalAnswers;
  // Message boxes: each takes the next answer; none left: the box's default button.
  std::deque<int> MessageAnswers;
};

struct ToolButtonCall {
  TObject* Sender;
  TUserToolBar Button;
  bool Enabled;
};
struct RightCall {
  TObject* Sender;
  AnsiString Right;
  AnsiString Caption;
};
struct StatementCall {
  AnsiString Statement;  // the data set's statement text as the host got it
  bool Ok;
  AnsiString Error;  // the server's message of a failure; empty when refused by the script
};
struct ErrorCall {
  TObject* Sender;
  AnsiString Message;
};
struct PrintCall {
  TWinControl* Control;
  AnsiString Title;
  AnsiString Subtitle;
  bool Preview;
};
struct SettingCall {
  AnsiString Key;
  AnsiString Value;  // written value; for reads the value answered
  bool Flag;
};
struct SelectIncCall {
  AnsiString TableName;
  AnsiString KeyField;
  AnsiString Caption;
  int Answer;
};
struct ExcelCall {
  AnsiString Action;  // "Open", "Preview", "Close"
  AnsiString FileName;
  AnsiString Sheet;
};
struct ModalCall {
  AnsiString ClassName;
  AnsiString Caption;
  int Answer;
};

class TestHost;

// The host's MDI main form. Its OnCreate is the hook of every new screen.
class TTestMainForm : public TForm {
 public:
  TTestMainForm(TComponent* AOwner, TestHost* host);
  TestHost* Host;
  TImageList* Images = nullptr;
};

class TestHost {
 public:
  // With withIncTable, creates SYS_INC (Inc primary key) holding account sets 1 and 2.
  explicit TestHost(const TestDatabase& db, bool withIncTable = true);
  // Waits for the worker threads, frees the main form with every screen it owns, and puts back
  // the application's main form, modal runner and message hook as they were.
  ~TestHost();
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  HostScript Script;

  TTestMainForm* MainForm() const { return mainForm_; }
  AnsiString ConnectionString() const { return connectionString_; }
  // The host's own connection, for setting up and looking into the database.
  adodriver::Connection& Database();
  // Runs a statement on the host's own connection; values bound to '?' in order.
  adodriver::ResultSet Sql(const AnsiString& statement, const std::vector<Variant>& params = {});

  // A screen made as a launcher makes it: owned by the main form, the hook runs in its creation.
  template <class T>
  T* CreateScreen() {
    return Create<T>(mainForm_);
  }
  // A plain TUserForm with every service filled: the object the host hands to TableMaintenance.
  TUserForm* NewHostForm() { return CreateScreen<TUserForm>(); }

  // What the hook does with a new screen.
  void FillServices(TUserForm* form);
  void ConnectComponents(TUserForm* form);

  // Waits until every thread started through OnRunThread has ended.
  void WaitForThreads();
  // Forgets every record (the script stays).
  void ClearRecords();

  // The last state OnToolButton set for that sender and button; none when never sent.
  std::optional<bool> ToolState(TObject* sender, TUserToolBar button) const;

  // Records, in call order.
  std::vector<ToolButtonCall> ToolCalls;
  std::vector<int> Progress;
  std::vector<TObject*> ProgressSenders;
  std::vector<TControl*> AppliedStyles;
  std::vector<TControl*> UserButtons;
  std::vector<TUserColor> ColorRequests;
  std::vector<AnsiString> ImageRequests;
  std::vector<TObject*> EntryRequests;
  std::vector<RightCall> RightChecks;
  std::vector<ErrorCall> Errors;
  std::vector<AnsiString> TableExistsRequests;
  std::vector<StatementCall> Statements;
  std::vector<TFieldType> FieldTypeRequests;
  std::vector<AnsiString> FlagFields;
  std::vector<SettingCall> SettingReads;
  std::vector<SettingCall> SettingWrites;
  std::map<AnsiString, AnsiString> Settings;
  std::vector<SelectIncCall> SelectIncCalls;
  std::vector<int> LoopSteps;
  std::vector<AnsiString> TemplateChecks;
  std::vector<AnsiString> LoadedLibraries;
  std::vector<AnsiString> FileMasks;
  std::vector<AnsiString> ModuleRequests;
  std::vector<PrintCall> Prints;
  std::vector<ExcelCall> ExcelCalls;
  std::vector<ModalCall> ModalDialogs;
  std::vector<TMessageRecord> Messages;
  std::vector<AnsiString> Hints;  // the status line's texts, in order
  int ThreadsStarted = 0;
  int ReservedCalls = 0;  // calls of the places the module never uses
  int HookRuns = 0;

  // The names that OnGetImageIndex knows, in list order.
  static const char* const ImageNames[4];

 private:
  class WorkerThread;

  void Hook(TObject* sender);
  bool OpenDataSet(TCustomADODataSet* dataSet);
  void ListFiles(TStrings* list, const AnsiString& mask);
  TUserEntry* Entry(TObject* sender);

  AnsiString connectionString_;
  std::unique_ptr<adodriver::Connection> database_;
  mutable std::recursive_mutex lock_;  // services may be called from a worker thread
  std::map<std::pair<TObject*, TUserToolBar>, bool> toolStates_;
  std::map<TObject*, std::unique_ptr<TUserEntry>> entries_;
  std::vector<std::unique_ptr<WorkerThread>> threads_;
  TTestMainForm* mainForm_ = nullptr;
  TCustomForm* previousMainForm_ = nullptr;
  TModalRunner previousRunner_;
  TMessageHook previousHook_;
  TNotifyEvent previousOnHint_;
};

}  // namespace zeltest
