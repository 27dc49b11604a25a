/*
 * Plays the host application for the module's screens: it answers their service callbacks from
 * Script, the test database and its own tables, and records calls for the test to examine. The
 * constructor puts its handlers on Application and on the main form's OnCreate, which leads to
 * Hook; Hook fills a screen's callbacks and gives its data sets a connection. Worker threads may
 * use the same callbacks, so the records are written under the recursive lock_. The destructor
 * waits for those threads before it takes anything down, then restores the earlier Application
 * handlers.
 */
#include "support/host/TestHost.h"

#include <dirent.h>
#include <fnmatch.h>

#include <algorithm>
#include <cctype>

#include "rtl/Strings.h"
#include "vcl/Threads.h"
#include "winapi/Library.h"

namespace zeltest {

namespace {

// A type outside this list gives an empty string, which OnGetFieldTypeName passes on to TypeText.
const char* FieldTypeText(TFieldType type) {
  switch (type) {
    case ftString: return "ftString";
    case ftInteger: return "ftInteger";
    case ftSmallint: return "ftSmallint";
    case ftWord: return "ftWord";
    case ftBoolean: return "ftBoolean";
    case ftCurrency: return "ftCurrency";
    case ftFloat: return "ftFloat";
    case ftDateTime: return "ftDateTime";
    case ftMemo: return "ftMemo";
    default: return "";
  }
}

// The statement a data set runs, as the host sees it.
AnsiString StatementOf(TCustomADODataSet* dataSet) {
  // A string list's Text ends with a line break; trimming it lets a test compare the recorded
  // statement with plain text.
  if (auto* query = dynamic_cast<TADOQuery*>(dataSet)) return query->SQL()->Text().TrimRight();
  if (auto* ds = dynamic_cast<TADODataSet*>(dataSet)) return ds->CommandText();
  if (auto* table = dynamic_cast<TADOTable*>(dataSet)) return "SELECT * FROM " + table->TableName();
  return AnsiString();
}

// Whether a statement gives rows (so it is opened) rather than only running (CREATE, INSERT ...).
bool ReturnsRows(const std::string& statement) {
  // Leading blanks and opening parentheses are passed over, so "(select 1)" yields SELECT and
  // counts as giving rows. An empty statement yields an empty word and false.
  size_t i = 0;
  while (i < statement.size() && (std::isspace(static_cast<unsigned char>(statement[i])) || statement[i] == '(')) ++i;
  size_t end = i;
  while (end < statement.size() && std::isalpha(static_cast<unsigned char>(statement[end]))) ++end;
  AnsiString word = AnsiString(statement.substr(i, end - i)).UpperCase();
  return word == "SELECT" || word == "WITH" || word == "VALUES";
}

}  // namespace

const char* const TestHost::ImageNames[4] = {"Folder", "Item", "State", "Printer"};

// Runs a worker procedure of a screen, as the host's thread runner does.
class TestHost::WorkerThread : public TThread {
 public:
  WorkerThread(TThreadProcedure procedure, void* pointer) : Procedure(std::move(procedure)), Pointer(pointer) {}
  ~WorkerThread() override {
    // The wait has to happen in this destructor: Execute uses Procedure, a member that is already
    // destroyed when the base class destructor runs.
    if (Started()) WaitFor();
  }

 protected:
  void Execute() override { Procedure(this, Pointer); }

 private:
  TThreadProcedure Procedure;
  // Handed to the procedure as it came and not freed here.
  void* Pointer;
};

TTestMainForm::TTestMainForm(TComponent* AOwner, TestHost* host) : TForm(AOwner), Host(host) {
  SetName("HostMainForm");
  SetCaption("ZEL 测试主窗口");
  SetFormStyle(fsMDIForm);
  Images = Create<TImageList>(this);
  for (const char* name : TestHost::ImageNames) Images->Add(name);
}

TestHost::TestHost(const TestDatabase& db, bool withIncTable) : connectionString_(db.ConnectionString()) {
  // The host's own connection, used by Sql and the table and type services. Screens are given the
  // connection string instead and open their own.
  database_ = db.Connect();
  if (withIncTable) {
    // The host's table of account sets, which the module's keys reference.
    Sql("CREATE TABLE SYS_INC (Inc INTEGER NOT NULL, Name VARCHAR(64), CONSTRAINT PK_SYS_INC PRIMARY KEY (Inc))");
    Sql("INSERT INTO SYS_INC (Inc, Name) VALUES (1, '测试帐套一')");
    Sql("INSERT INTO SYS_INC (Inc, Name) VALUES (2, '测试帐套二')");
  }

  mainForm_ = Create<TTestMainForm>(nullptr, this);
  // Assigned after the main form's own creation, so that the hook only ever sees screens.
  mainForm_->OnCreate = [this](TObject* sender) { Hook(sender); };

  // Application is shared by the whole process, so its present state is kept here for the
  // destructor to put back.
  previousMainForm_ = Application->MainForm();
  previousRunner_ = Application->ModalRunner;
  previousHook_ = Application->MessageHook;
  previousOnHint_ = Application->OnHint;
  Application->SetMainForm(mainForm_);
  Application->OnHint = [this](TObject*) { Hints.push_back(Application->Hint()); };

  Application->ModalRunner = [this](TCustomForm* form) {
    int answer = mrCancel;
    std::function<int(TCustomForm*)> next;
    // The answer leaves the queue before it runs, so a dialog opened from within it takes the next
    // one. With no answer queued, or an empty function, the dialog ends as mrCancel without being
    // run.
    if (!Script.ModalAnswers.empty()) {
      next = std::move(Script.ModalAnswers.front());
      Script.ModalAnswers.pop_front();
    }
    // Copied before the answer runs, because the answer may change the caption or close the form.
    AnsiString className = form->ClassName();
    AnsiString caption = form->Caption();
    if (next) answer = next(form);
    // Recorded once the answer is known, so a nested dialog is listed before the one that opened
    // it.
    ModalDialogs.push_back({className, caption, answer});
    return answer;
  };
  Application->MessageHook = [this](const TMessageRecord& message) {
    int answer;
    // Scripted answers are used up in order, whatever the kind of message. When none is left, the
    // default follows from the dialog's buttons or the message box's flags.
    if (!Script.MessageAnswers.empty()) {
      answer = Script.MessageAnswers.front();
      Script.MessageAnswers.pop_front();
    } else if (message.Kind == mkMessageDlg) {
      answer = MessageDlgDefaultAnswer(message.Buttons);
    } else {
      answer = MessageBoxDefaultAnswer(message.Flags);
    }
    std::lock_guard<std::recursive_mutex> guard(lock_);
    Messages.push_back(message);
    Messages.back().Answer = answer;
    return answer;
  };
}

// The order matters. Worker procedures may still call the screens' callbacks, which use this
// object and its main form, so they must end first. The handlers stay in place while the main form
// is deleted and are restored last.
TestHost::~TestHost() {
  WaitForThreads();
  threads_.clear();
  delete mainForm_;
  Application->SetMainForm(previousMainForm_);
  Application->ModalRunner = previousRunner_;
  Application->MessageHook = previousHook_;
  Application->OnHint = previousOnHint_;
}

adodriver::Connection& TestHost::Database() { return *database_; }

adodriver::ResultSet TestHost::Sql(const AnsiString& statement, const std::vector<Variant>& params) {
  // The services that use database_ take the same lock, so a test's statement and a worker's call
  // do not run on this connection at once.
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return database_->Execute(statement, params);
}

void TestHost::Hook(TObject* sender) {
  // Other senders are ignored and do not count in HookRuns.
  auto* form = dynamic_cast<TUserForm*>(sender);
  if (!form) return;
  ++HookRuns;
  FillServices(form);
  ConnectComponents(form);
}

void TestHost::ConnectComponents(TUserForm* form) {
  // A data set bound to one of the screen's connection components keeps that binding.
  for (int i = 0; i < form->ComponentCount(); ++i) {
    TComponent* component = form->Components(i);
    if (auto* connection = dynamic_cast<TADOConnection*>(component)) {
      // No login dialog may wait for input in a test. A connection that already has a connection
      // string keeps it.
      connection->LoginPrompt = false;
      if (connection->ConnectionString().IsEmpty()) connection->SetConnectionString(connectionString_);
    } else if (auto* dataSet = dynamic_cast<TCustomADODataSet*>(component)) {
      if (!dataSet->Connection() && dataSet->ConnectionString().IsEmpty())
        dataSet->SetConnectionString(connectionString_);
    }
  }
}

// No value means that no OnToolButton call came for this pair since the last ClearRecords, which
// differs from a button that was disabled.
std::optional<bool> TestHost::ToolState(TObject* sender, TUserToolBar button) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  auto it = toolStates_.find({sender, button});
  if (it == toolStates_.end()) return std::nullopt;
  return it->second;
}

void TestHost::WaitForThreads() {
  // lock_ must not be held here: a worker needs it for its service calls and could otherwise never
  // finish.
  for (auto& thread : threads_)
    if (thread->Started()) thread->WaitFor();
}

// Forgets what was recorded but keeps Script, Settings and the entries, so a setting written
// earlier is still read back afterwards.
void TestHost::ClearRecords() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  ToolCalls.clear();
  toolStates_.clear();
  Progress.clear();
  ProgressSenders.clear();
  AppliedStyles.clear();
  UserButtons.clear();
  ColorRequests.clear();
  ImageRequests.clear();
  EntryRequests.clear();
  RightChecks.clear();
  Errors.clear();
  TableExistsRequests.clear();
  Statements.clear();
  FieldTypeRequests.clear();
  FlagFields.clear();
  SettingReads.clear();
  SettingWrites.clear();
  SelectIncCalls.clear();
  LoopSteps.clear();
  TemplateChecks.clear();
  LoadedLibraries.clear();
  FileMasks.clear();
  ModuleRequests.clear();
  Prints.clear();
  ExcelCalls.clear();
  ModalDialogs.clear();
  Messages.clear();
  ThreadsStarted = 0;
  ReservedCalls = 0;
  HookRuns = 0;
}

TUserEntry* TestHost::Entry(TObject* sender) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // The request is recorded even when the script then answers with null.
  EntryRequests.push_back(sender);
  if (Script.NullEntry) return nullptr;
  // Each sender has one entry, owned by this map, so repeated requests return the same pointer.
  // The title is taken from Script anew each time; a null sender shares one entry whose Key is not
  // set here.
  std::unique_ptr<TUserEntry>& entry = entries_[sender];
  if (!entry) entry = std::make_unique<TUserEntry>();
  entry->Title = Script.EntryTitle;
  if (sender) entry->Key = sender->ClassName();
  return entry.get();
}

bool TestHost::OpenDataSet(TCustomADODataSet* dataSet) {
  AnsiString statement = StatementOf(dataSet);
  // A scripted failure is decided before anything reaches the database, and is recorded with an
  // empty error text, unlike a real failure, which carries the exception's message.
  if (Script.FailStatement && Script.FailStatement(statement)) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    Statements.push_back({statement, false, AnsiString()});
    return false;
  }
  // Covers data sets that were created after ConnectComponents had gone through the screen.
  if (!dataSet->Connection() && dataSet->ConnectionString().IsEmpty()) dataSet->SetConnectionString(connectionString_);
  StatementCall call{statement, true, AnsiString()};
  try {
    auto* query = dynamic_cast<TADOQuery*>(dataSet);
    // Only a TADOQuery can take this path: an INSERT gives no rows to open, so it is executed.
    // Other data sets are opened whatever their statement.
    if (query && !ReturnsRows(statement)) {
      query->ExecSQL();
    } else {
      // Opening an active data set does nothing, so it is closed first to make the statement run
      // again.
      dataSet->Close();
      dataSet->Open();
      dataSet->First();
    }
  } catch (const std::exception& e) {
    // The failure becomes a false result, and the exception does not reach the screen.
    call.Ok = false;
    call.Error = e.what();
  }
  std::lock_guard<std::recursive_mutex> guard(lock_);
  Statements.push_back(call);
  return call.Ok;
}

void TestHost::ListFiles(TStrings* list, const AnsiString& mask) {
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    FileMasks.push_back(mask);
  }
  std::vector<std::string> names;
  // With no folder set, or one that cannot be opened, the list is left as it was.
  if (DIR* dir = Script.FilesFolder.empty() ? nullptr : opendir(Script.FilesFolder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      // Letter case is ignored, as in Windows file masks: *.XLS also finds a.xls.
      if (fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) == 0) names.push_back(name);
    }
    closedir(dir);
  }
  // readdir promises no order, so the names are sorted to give a test the same list on each run.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) list->Add(name);
}

// The callbacks capture this object, so a screen must not use them after the host is gone. Most
// hold lock_ for their whole body; those that open data sets, load libraries or start threads
// release it around that work, so that other threads are not held up.
void TestHost::FillServices(TUserForm* form) {
  using Guard = std::lock_guard<std::recursive_mutex>;
  // Reserved callbacks do nothing but count, which lets a test see whether a screen used one.
  auto reserved = [this] {
    Guard guard(lock_);
    ++ReservedCalls;
  };

  form->OnGetColor = [this](TUserColor color) {
    Guard guard(lock_);
    ColorRequests.push_back(color);
    auto it = Script.Colors.find(color);
    // A colour that the script does not name falls back to clWindow.
    return it == Script.Colors.end() ? clWindow : it->second;
  };
  form->OnGetImages = [this] { return mainForm_->Images; };
  form->OnGetImageIndex = [this](const AnsiString& name) {
    Guard guard(lock_);
    ImageRequests.push_back(name);
    return mainForm_->Images->IndexOf(name);
  };
  form->OnGetEntry = [this](TObject* sender) { return Entry(sender); };
  form->OnAddUserButton = [this](TControl* control) {
    Guard guard(lock_);
    UserButtons.push_back(control);
  };
  form->OnToolButton = [this](TObject* sender, TUserToolBar button, bool enabled) {
    Guard guard(lock_);
    ToolCalls.push_back({sender, button, enabled});
    // ToolCalls keeps the whole sequence, while this map holds the latest state for ToolState.
    toolStates_[{sender, button}] = enabled;
  };
  form->OnReserved7 = reserved;
  form->OnProgress = [this](TObject* sender, int step) {
    Guard guard(lock_);
    Progress.push_back(step);
    ProgressSenders.push_back(sender);
  };
  form->OnApplyStyle = [this](TControl* control) {
    Guard guard(lock_);
    AppliedStyles.push_back(control);
  };
  // This and the similar callbacks below read Script without the lock and leave no record, so a
  // test sets those values before a worker can ask for them.
  form->OnGetInc = [this] { return Script.Inc; };
  form->OnGetSubtitle = [this] { return Script.Subtitle; };
  form->OnGetIncList = [this](bool) { return Script.IncList; };
  form->OnGetLogonName = [this] { return Script.LogonName; };
  form->OnCheckRight = [this](TObject* sender, const AnsiString& right, const AnsiString& caption) {
    Guard guard(lock_);
    RightChecks.push_back({sender, right, caption});
    // Rights are granted unless the script denies them by name.
    return Script.DeniedRights.count(right) == 0;
  };
  form->OnShowError = [this](TObject* sender, const AnsiString& message) {
    Guard guard(lock_);
    Errors.push_back({sender, message});
  };
  form->OnReserved16 = reserved;
  form->OnGetTitle = [this](int) { return Script.Title; };
  form->OnReserved18 = reserved;
  form->OnReserved19 = reserved;
  form->OnGetConnection = [this] { return connectionString_; };
  form->OnGetDatabaseKind = [this] {
    Guard guard(lock_);
    // The script can change the reported kind only. OnGetFieldTypeName goes on using the real
    // database's kind, so its type names still suit the server that runs the statements.
    return Script.DatabaseKind.IsEmpty() ? database_->Kind() : Script.DatabaseKind;
  };
  form->OnTableExists = [this](const AnsiString& name) {
    Guard guard(lock_);
    TableExistsRequests.push_back(name);
    return database_->TableExists(name);
  };
  form->OnOpenDataSet = [this](TCustomADODataSet* dataSet) { return OpenDataSet(dataSet); };
  form->OnReserved24 = reserved;
  form->OnGetFieldTypeName = [this](TFieldType type) {
    Guard guard(lock_);
    FieldTypeRequests.push_back(type);
    return adodriver::TypeText(database_->Kind(), FieldTypeText(type));
  };
  form->OnFieldAsBool = [this](TField* field) {
    {
      Guard guard(lock_);
      FlagFields.push_back(field->FieldName());
    }
    // Any nonzero number counts as true, so 1 and -1 give the same result.
    return field->AsInteger() != 0;
  };
  form->OnReserved27 = reserved;
  form->OnReserved28 = reserved;
  form->OnReadSetting = [this](const AnsiString& key, bool flag) {
    Guard guard(lock_);
    auto it = Settings.find(key);
    // An unknown key reads as empty text, and that is what gets recorded. The flag is recorded too
    // but has no part in the lookup.
    AnsiString value = it == Settings.end() ? AnsiString() : it->second;
    SettingReads.push_back({key, value, flag});
    return value;
  };
  form->OnWriteSetting = [this](const AnsiString& key, const AnsiString& value, bool flag) {
    Guard guard(lock_);
    SettingWrites.push_back({key, value, flag});
    // Stored as well as recorded, so the next OnReadSetting for this key returns the new value.
    Settings[key] = value;
  };
  form->OnSelectInc = [this](TADOQuery* query, const AnsiString& table, const AnsiString& keyField,
                             const AnsiString& caption) {
    int answer = 0;
    if (!Script.SelectIncAnswers.empty()) {
      answer = Script.SelectIncAnswers.front();
      Script.SelectIncAnswers.pop_front();
    }
    // 0, which is also the answer when the queue is empty, leaves the query's connection
    // untouched; any other answer points it at the test database.
    if (answer != 0) query->SetConnectionString(connectionString_);
    Guard guard(lock_);
    SelectIncCalls.push_back({table, keyField, caption, answer});
    return answer;
  };
  form->OnReserved32 = reserved;
  form->OnRunThread = [this](TObject*, void* pointer, TThreadProcedure procedure) {
    auto thread = std::make_unique<WorkerThread>(std::move(procedure), pointer);
    // The plain pointer is taken first, because the move into threads_ empties the unique_ptr.
    WorkerThread* started = thread.get();
    {
      Guard guard(lock_);
      ++ThreadsStarted;
      // Listed before it starts, so that the host already owns the thread when its procedure runs.
      // Start comes after the lock is released.
      threads_.push_back(std::move(thread));
    }
    started->Start();
  };
  form->OnLoopStep = [this](int count) {
    Guard guard(lock_);
    LoopSteps.push_back(count);
    // StopLoopAt 0 lets the loop run on. With 3, counts 1 and 2 return true and 3 returns false.
    return Script.StopLoopAt == 0 || count < Script.StopLoopAt;
  };
  form->OnReserved35 = reserved;
  form->OnCheckTemplate = [this](const AnsiString& file) {
    Guard guard(lock_);
    TemplateChecks.push_back(file);
    return Script.RejectedTemplates.count(file) == 0;
  };
  form->OnLoadLibrary = [this](const AnsiString& file) {
    {
      Guard guard(lock_);
      LoadedLibraries.push_back(file);
    }
    // Loading runs the library's own start-up code, so it happens outside the lock.
    return LoadLibrary(file);
  };
  form->OnListFiles = [this](TStrings* list, const AnsiString& mask) { ListFiles(list, mask); };
  form->OnListModules = [this](TStrings* list, const AnsiString& function) {
    Guard guard(lock_);
    ModuleRequests.push_back(function);
    // The function name is only recorded; the scripted lines are added whatever was asked for.
    for (const AnsiString& line : Script.ModuleLines) list->Add(line);
  };
  form->OnPrintGrid = [this](TWinControl* control, const AnsiString& title, const AnsiString& subtitle, bool preview) {
    Guard guard(lock_);
    Prints.push_back({control, title, subtitle, preview});
  };
  form->OnOpenExcel = [this](const AnsiString& file, const AnsiString& sheet) {
    Guard guard(lock_);
    // Open, Preview and Close go into one list, so a test can check their order as well as their
    // arguments.
    ExcelCalls.push_back({"Open", file, sheet});
    return Script.ExcelObject;
  };
  form->OnExcelPreview = [this] {
    Guard guard(lock_);
    ExcelCalls.push_back({"Preview", AnsiString(), AnsiString()});
  };
  form->OnExcelClose = [this] {
    Guard guard(lock_);
    ExcelCalls.push_back({"Close", AnsiString(), AnsiString()});
  };
}

}  // namespace zeltest
