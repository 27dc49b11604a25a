// Four users entering vouchers of one kind and month at the same time, each at a desktop of its own:
// four processes of this test program, each with its own test host, entry screen and connections on
// one database. Every save a writer was told succeeded must be stored under the number it was told,
// with its own lines.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "module/voucherscreen/ScreenFixture.h"
#include "rtl/DateTime.h"
#include "vcl/Application.h"
#include "vouchers/Voucheredits.h"
#include "vouchers/Voucheropens.h"

extern char** environ;

namespace vstest {
namespace {

constexpr int Writers = 4, Rounds = 100;
const char* const WriterVariable = "ZEL_TEST_VOUCHER_WRITER";

// The amount of a writer's voucher of one round, so that each voucher's lines are its own.
Currency AmountOf(int writer, int round) { return Currency(writer * 1000 + round + 1); }
std::string SummaryOf(int writer, int round) { return "w" + std::to_string(writer) + "-r" + std::to_string(round); }

// A new voucher on the screen: nothing stored under its number was loaded, so at most the empty
// line the screen starts with.
bool ShowsANewVoucher(TVoucherEdit* screen) {
  TDataSet* lines = screen->GridDataSet;
  if (screen->Vou_No <= screen->EditCount) return false;
  for (lines->First(); !lines->Eof(); lines->Next())
    if (!lines->FieldByName("Item")->AsString().IsEmpty()) return false;
  return true;
}

// One writer process: `Rounds` vouchers, each reached by one of the roads to a new voucher (the
// selection dialog, the screen moving on after a save, the last voucher and then Next), typed and
// saved. Writes one line per outcome: "saved ROUND NUMBER", "refused ROUND TEXT", and at the end
// "foreign COUNT", the new-voucher screens that showed lines stored by someone else.
int RunWriter(int writer, zeltest::Server server, const AnsiString& connection, const std::string& file) {
  alarm(280);  // a writer that hangs ends, and the test fails on it
  std::ofstream out(file);
  TDateTime today = EncodeDate(2008, 6, 15);
  TDateTime::SetClock([today] { return today; });
  zeltest::TestDatabase db;
  // A pool of its own: this process shares no connection with the one that started it.
  db.Attach(server, connection + ";Pooling=true");
  zeltest::TestHost host(db, false);
  host.Script.LogonName = "writer" + IntToStr(writer);
  auto* screen = dynamic_cast<TVoucherEdit*>(VoucherEditForm(host.MainForm()));
  auto on = [&](TObject* sender, TUserToolBar button) { return host.ToolState(sender, button).value_or(false); };
  auto open = [&] {
    host.Script.ModalAnswers.push_back([](TCustomForm* form) {
      auto* dialog = dynamic_cast<TVoucherOpen*>(form);
      if (!dialog || !dialog->BtnOk->Enabled()) return static_cast<int>(mrCancel);
      dialog->BtnOk->UserClick();
      return static_cast<int>(mrOk);
    });
    screen->OpenClick();
    Application->ProcessMessages();
  };
  const std::regex storedAs("已存为第 ([0-9]+) 号");
  int foreign = 0;
  for (int round = 0; round < Rounds; ++round) {
    int road = round % 3;
    if (round == 0 || road == 0 || !ShowsANewVoucher(screen)) {
      open();
    } else if (road == 2 && screen->LastButton->Enabled()) {
      screen->LastButton->Click();
      if (screen->NextButton->Enabled()) screen->NextButton->Click();
    }
    if (screen->Vou_No <= screen->EditCount) open();
    if (screen->Vou_No <= screen->EditCount) {
      out << "refused " << round << " no new voucher offered\n";
      continue;
    }
    // A screen that says it holds a new voucher is trusted, as a user does: typed over and saved.
    if (!ShowsANewVoucher(screen)) ++foreign;
    screen->V_Excerpta->UserFocus();
    screen->V_Excerpta->SelectAll();
    screen->V_Excerpta->UserType(SummaryOf(writer, round).c_str());
    AnsiString amount = AmountOf(writer, round).ToString();
    bool typed = screen->DataGrid->UserEnterCell(cItem, 0, "1001") && screen->DataGrid->UserEnterCell(cDB, 0, amount);
    if (screen->GridDataSet->RecordCount() < 2 && screen->GridDataSet->State() != dsInsert) screen->AppendClick();
    typed =
        typed && screen->DataGrid->UserEnterCell(cItem, 1, "5501") && screen->DataGrid->UserEnterCell(cCR, 1, amount);
    Application->ProcessMessages();
    if (!typed || !on(screen, tbSave)) {
      out << "refused " << round << " save not offered\n";
      continue;
    }
    const int shown = screen->Vou_No;
    const size_t messages = host.Messages.size(), errors = host.Errors.size();
    screen->SaveClick();
    Application->ProcessMessages();
    if (host.Errors.size() > errors) {
      out << "refused " << round << " " << host.Errors.back().Message << "\n";
      // The lines stay; the next round starts from a new voucher again.
      open();
      continue;
    }
    int number = shown;
    for (size_t i = messages; i < host.Messages.size(); ++i) {
      std::smatch m;
      std::string text = host.Messages[i].Text;
      if (std::regex_search(text, m, storedAs)) number = std::stoi(m[1]);
    }
    out << "saved " << round << " " << number << "\n";
  }
  out << "foreign " << foreign << "\n";
  out.flush();
  return out ? 0 : 1;
}

// The writer processes run this program again with WriterVariable set to
// "WRITER;SERVER;FILE;CONNECTION"; before any test runs they write and end.
class WriterProcess : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* spec = std::getenv(WriterVariable);
    if (!spec) return;
    std::string s = spec;
    size_t a = s.find(';'), b = s.find(';', a + 1), c = s.find(';', b + 1);
    int code = 1;
    try {
      code = RunWriter(std::stoi(s.substr(0, a)),
                       s.substr(a + 1, b - a - 1) == "SQLite" ? zeltest::Server::SQLite : zeltest::Server::PostgreSQL,
                       s.substr(c + 1), s.substr(b + 1, c - b - 1));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "writer %s: %s\n", spec, e.what());
    }
    std::fflush(nullptr);
    _exit(code);
  }
};
[[maybe_unused]] ::testing::Environment* const writerProcess = ::testing::AddGlobalTestEnvironment(new WriterProcess);

class FourWriters : public VoucherScreenTest {};

TEST_P(FourWriters, EveryReportedSaveIsStoredUnderItsNumberWithItsOwnLines) {
  std::string folder = (std::filesystem::temp_directory_path() / "zel-writers-XXXXXX").string();
  ASSERT_TRUE(mkdtemp(folder.data()));
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  std::vector<pid_t> writers;
  for (int w = 1; w <= Writers; ++w) {
    std::string spec = std::string(WriterVariable) + "=" + std::to_string(w) + ";" + zeltest::ServerName(GetParam()) +
                       ";" + folder + "/" + std::to_string(w) + ";" + std::string(db.ConnectionString());
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back(spec.data());
    env.push_back(nullptr);
    char exe[] = "/proc/self/exe";
    std::vector<char*> argv = {exe, filter.data(), nullptr};
    // The writers' own test report is not this test's.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, exe, &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);
    writers.push_back(pid);
  }
  for (pid_t pid : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer process " << pid << " status " << status;
  }

  int reported = 0, stored = 0, refused = 0, foreign = 0;
  std::map<std::string, int> refusals;  // text -> how often
  std::map<int, std::string> numbers;   // number -> who reported it
  for (int w = 1; w <= Writers; ++w) {
    std::ifstream in(folder + "/" + std::to_string(w));
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string what;
      int round = 0, number = 0;
      words >> what;
      if (what == "foreign") {
        words >> round;
        foreign += round;
        continue;
      }
      words >> round;
      if (what == "refused") {
        ++refused;
        ++refusals[line.substr(line.find(' ', 8) + 1)];
        continue;
      }
      words >> number;
      ++reported;
      std::string who = SummaryOf(w, round);
      EXPECT_TRUE(numbers.emplace(number, who).second)
          << "voucher " << number << " reported to " << numbers[number] << " and to " << who;
      auto lines = StoredLines("01", 2008, 4, number);
      auto summary =
          host->Sql("SELECT DISTINCT Excerpta FROM QM_A_BOOKS WHERE Vou_Id = '01' AND Vou_No = ?", {Variant(number)});
      decltype(lines) own = {{"1001", AmountOf(w, round), 0, 0}, {"5501", -AmountOf(w, round), 1, 0}};
      bool ok = lines == own && summary.Rows.size() == 1 && std::string(summary.Rows[0][0].AsString()) == who;
      EXPECT_TRUE(ok) << who << " reported as voucher " << number;
      if (ok) ++stored;
    }
  }
  std::filesystem::remove_all(folder);
  for (auto& [text, count] : refusals) std::printf("%d refused: %s\n", count, text.c_str());
  std::printf(
      "%s: %d of %d reported saves stored as reported; %d refused; %d new-voucher screens showed "
      "another user's lines\n",
      zeltest::ServerName(GetParam()), stored, reported, refused, foreign);
  RecordProperty("reported", reported);
  RecordProperty("stored", stored);
  EXPECT_EQ(stored, reported);
  EXPECT_EQ(foreign, 0);
  EXPECT_EQ(reported + refused, Writers * Rounds);
  EXPECT_GT(reported, Writers * Rounds / 2);
  ExpectBooksConsistent();
}

ZEL_INSTANTIATE_BOTH_SERVERS(FourWriters);

}  // namespace
}  // namespace vstest
