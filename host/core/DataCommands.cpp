/*
 * Runs the three data commands of the command line. RunDataCommand checks that the database is set
 * up, hands the line to ReportValue, VoucherKinds or Captions, and turns usage errors into exit
 * code 2. Each of these validates its words, resolves the account set and then builds a
 * CommandSession, which brings up the module, a Host and one screen without anyone logging on. The
 * answer goes to Out and the reasons for a failure go to Err.
 */
#include "DataCommands.h"

#include <iostream>
#include <memory>

#include "AccountSets.h"
#include "CommandSteps.h"
#include "CommandUi.h"
#include "DataInterface.h"
#include "FirstStart.h"
#include "Host.h"
#include "MainForm.h"
#include "ReportCellForm.h"
#include "rtl/Exceptions.h"
#include "rtl/Strings.h"
#include "vcl/Application.h"

namespace zelhost {

namespace {

using DataUsageError = CommandUsageError;

// The host without a display around one plain screen of the module, for the account set `inc`.
class CommandSession {
 public:
  CommandSession(HostDatabase& db, std::ostream& err, int inc)
      : FHost(db, HostOptions{}), FUi(&err), FData(FModule.Library()) {
    FHost.SetUi(&FUi);
    FHost.SetModule(&FModule);
    FMainForm = InstallMainForm(FHost);
    Screen = FModule.Library().Require<TNewUserFormFunc>("NewUserForm")(FMainForm);
    AnsiString all;
    for (const AccountSet& s : AccountSets(db).List()) all += (all.IsEmpty() ? "" : ",") + IntToStr(s.Inc);
    // Nobody logs on here, so the services PrepareScreen filled would answer account set 0. These
    // replacements answer `inc`, and for the full list every set in the database: with sets 1, 2
    // and 3 and `inc` 2, the answers are "2" and "1,2,3".
    Screen->OnGetInc = [inc] { return inc; };
    Screen->OnGetIncList = [inc, all](bool everything) { return everything ? all : IntToStr(inc); };
  }
  ~CommandSession() {
    // The application lets go of the form before it is deleted. Deleting it in the body means the
    // form and the screen it owns are gone while FHost and FModule still exist.
    Application->SetMainForm(nullptr);
    delete FMainForm;
  }
  CommandSession(const CommandSession&) = delete;
  CommandSession& operator=(const CommandSession&) = delete;

  const DataInterface& Data() const { return FData; }
  const std::vector<AnsiString>& Errors() const { return FUi.Errors; }
  TUserForm* Screen = nullptr;

 private:
  // Declared first because FData looks up its exports while the members are initialised, and
  // because the library then outlives the other members on destruction.
  Module FModule;
  Host FHost;
  CommandUi FUi;
  DataInterface FData;
  HostMainForm* FMainForm = nullptr;
};

int ChosenSet(const CommandLine& line, HostDatabase& db) {
  if (line.Inc && !AccountSets(db).Find(*line.Inc)) throw Exception("没有帐套 " + IntToStr(*line.Inc));
  return CommandAccountSet(line, db);
}

// An absent option and one with empty text look the same to callers, so a switch such as --short
// counts as given only when its stored text is not empty.
std::string Option(const CommandLine& line, const char* name) {
  auto it = line.DataOptions.find(name);
  return it == line.DataOptions.end() ? std::string() : it->second;
}

int Number(const std::string& text, const char* what) {
  int value = 0;
  if (!TryStrToInt(AnsiString(text).Trim(), value))
    throw DataUsageError{AnsiString(what) + " 需要一个整数: " + AnsiString(text)};
  return value;
}

// The definition lines: the words after the command, or the file of --file.
AnsiString DefinitionText(const CommandLine& line) {
  std::string file = Option(line, "--file");
  AnsiString text;
  if (!file.empty()) {
    if (line.Words.size() > 1) throw DataUsageError{"定义行和 --file 只能给一种"};
    TStringList lines;
    LoadCellFile(file, lines);
    return lines.Text();
  }
  // Words[0] is the command itself, so the definition starts at 1; the words A and B become
  // "A\nB\n".
  for (size_t i = 1; i < line.Words.size(); ++i) text += line.Words[i] + "\n";
  if (text.IsEmpty()) throw DataUsageError{"report-value 需要定义行或 --file 文件"};
  return text;
}

int ReportValue(const CommandLine& line, AdminContext& c, HostDatabase& db) {
  std::string year = Option(line, "--year");
  std::string months = Option(line, "--months");
  if (year.empty() || months.empty()) throw DataUsageError{"report-value 需要 --year 年度 和 --months 起-止"};
  size_t dash = months.find('-');
  // `3-7` gives 3 and 7; a single `3` has no dash and serves as both ends, since npos as the
  // length takes the whole text.
  int first = Number(months.substr(0, dash), "--months");
  int last = dash == std::string::npos ? first : Number(months.substr(dash + 1), "--months");
  AnsiString definitions = DefinitionText(line);
  int inc = ChosenSet(line, db);
  CommandSession session(db, c.Err, inc);
  Currency value =
      session.Data().ReadModuleValue(session.Screen, Number(year, "--year"), first, last, definitions,
                                     Option(line, "--counter"), Option(line, "--all-incs").empty() ? 0 : 2);
  // Failures arrive as messages through the screen's error service, so any message means the value
  // is withheld and only the reasons are printed.
  if (!session.Errors().empty()) {
    for (const AnsiString& e : session.Errors()) c.Err << e << "\n";
    return 1;
  }
  c.Out << CellValueText(value) << "\n";
  return 0;
}

int VoucherKinds(const CommandLine& line, AdminContext& c, HostDatabase& db) {
  if (line.Words.size() != 1) throw DataUsageError{"voucher-kinds [--short] [--inc 帐套号]"};
  CommandSession session(db, c.Err, ChosenSet(line, db));
  for (const AnsiString& kind : session.Data().VoucherCodes(session.Screen, !Option(line, "--short").empty()))
    c.Out << kind << "\n";
  return 0;
}

int Captions(const CommandLine& line, AdminContext& c, HostDatabase& db) {
  if (line.Words.size() != 2) throw DataUsageError{"captions 科目编码 [--inc 帐套号]"};
  CommandSession session(db, c.Err, ChosenSet(line, db));
  AnsiString names = session.Data().ItemCaptions(session.Screen, line.Words[1]);
  if (names.IsEmpty()) {
    c.Err << "没有科目 \"" << line.Words[1] << "\"\n";
    return 1;
  }
  c.Out << names << "\n";
  return 0;
}

}  // namespace

bool IsDataCommand(const std::string& command) {
  return command == "report-value" || command == "voucher-kinds" || command == "captions";
}

int RunDataCommand(const CommandLine& line, AdminContext& c, HostDatabase& db) {
  try {
    if (!DatabaseReady(db)) throw Exception("数据库还没有初始化: 请先运行 zelhost init");
    const std::string& command = line.Words[0];
    if (command == "report-value") return ReportValue(line, c, db);
    if (command == "voucher-kinds") return VoucherKinds(line, c, db);
    // Whatever is neither of the first two runs as captions, so the caller must ask IsDataCommand
    // first.
    return Captions(line, c, db);
  } catch (const DataUsageError& e) {
    c.Err << e.Message << "\n" << UsageText;
    return 2;
  }
}

}  // namespace zelhost
