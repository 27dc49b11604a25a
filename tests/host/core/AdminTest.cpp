// The command-line administration: setting up, users, rights and account sets, with passwords
// read from a password source and never from the command line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <sstream>

#include "ado/Driver.h"
#include "core/AccountSets.h"
#include "core/Admin.h"
#include "core/Users.h"
#include "rtl/Exceptions.h"
#include "support/db/TestDatabase.h"

namespace {

using namespace zelhost;

// Runs the administration commands inside the test process against a SQLite database, with
// passwords supplied from a queue instead of a terminal. The fixture's Run parses the words, hands
// RunAdminCommand the output streams and the queue, and returns the exit code: 0 for success, 1
// for a refusal, 2 for wrong usage. Tests fill the queue before a command, in the order it will
// ask, then check code, messages and stored state. What is left in the queue tells whether the
// command asked for a password at all.
class ScriptedPasswords : public PasswordSource {
 public:
  // The prompt is recorded before the queue is checked, so a question that finds no answer still
  // shows in Prompts. An empty queue throws, standing for the end of input.
  AnsiString Read(const AnsiString& prompt, bool) override {
    Prompts.push_back(prompt);
    if (Answers.empty()) throw Exception("没有读到口令");
    AnsiString a = Answers.front();
    Answers.pop_front();
    return a;
  }
  // Tests assign the whole queue, which also discards answers a refused command left behind.
  // Prompts only grows, so back() is the latest question.
  std::deque<AnsiString> Answers;
  std::vector<AnsiString> Prompts;
};

class Admin : public ::testing::Test {
 protected:
  Admin() : db(zeltest::Server::SQLite) {}

  // Puts the test database in front of the given words and empties both streams, so out and err
  // hold the text of the last command only.
  int Run(std::vector<std::string> words) {
    words.insert(words.begin(), {"--database", db.ConnectionString()});
    out.str("");
    err.str("");
    AdminContext context{out, err, passwords, maintain};
    return RunAdminCommand(ParseCommandLine(words), context);
  }
  // Opens a connection of its own and so sees what the command really stored.
  bool HasRight(const char* user, int inc, const char* right) {
    HostDatabase host(db.ConnectionString());
    return Users(host).HasRight(user, inc, right);
  }

  zeltest::TestDatabase db;
  ScriptedPasswords passwords;
  // Empty unless a test assigns it; init calls it to bring the tables up to date.
  std::function<void(HostDatabase&)> maintain;
  std::ostringstream out, err;
};

TEST_F(Admin, InitThenUsersRightsAndAccountSets) {
  bool maintained = false;
  maintain = [&](HostDatabase&) { maintained = true; };
  passwords.Answers = {"admin password"};
  ASSERT_EQ(Run({"init", "--name", "总公司"}), 0) << err.str();
  EXPECT_TRUE(maintained);
  EXPECT_NE(out.str().find("总公司"), std::string::npos);
  EXPECT_EQ(out.str().find("admin password"), std::string::npos);

  passwords.Answers = {"admin password"};
  ASSERT_EQ(Run({"incs", "add", "分公司"}), 0) << err.str();
  // The queue is empty here, and asking would fail: listing the account sets needs no logon.
  ASSERT_EQ(Run({"incs"}), 0);
  EXPECT_EQ(out.str(), "1\t总公司\n2\t分公司\n");

  // The administrator's password is asked for first, then the new user's.
  passwords.Answers = {"admin password", "clerk password"};
  ASSERT_EQ(Run({"user", "add", "clerk"}), 0) << err.str();
  EXPECT_EQ(passwords.Prompts.back(), "用户 clerk 的口令: ");
  // Two account sets: the set must be named.
  EXPECT_EQ(Run({"grant", "clerk", "Edit"}), 2);
  passwords.Answers = {"admin password"};
  // Right names are accepted in any case of "edit" tried here: the lower-case word grants the
  // right stored as Edit.
  ASSERT_EQ(Run({"grant", "clerk", "edit", "Keep", "--inc", "2"}), 0) << err.str();
  EXPECT_TRUE(HasRight("clerk", 2, "Edit"));
  EXPECT_TRUE(HasRight("clerk", 2, "Keep"));
  EXPECT_FALSE(HasRight("clerk", 1, "Edit"));

  // One unknown right: none of the list is granted.
  passwords.Answers = {"admin password"};
  // Delete is a valid right, listed first on purpose of the check: the whole list has to be
  // verified before the first one is written.
  EXPECT_EQ(Run({"grant", "clerk", "Delete", "Everything", "--inc", "2"}), 1);
  EXPECT_NE(err.str().find("Everything"), std::string::npos);
  EXPECT_FALSE(HasRight("clerk", 2, "Delete"));

  passwords.Answers = {"admin password"};
  // The option is understood with an equals sign as well as with a separate word.
  ASSERT_EQ(Run({"revoke", "clerk", "Keep", "--inc=2"}), 0) << err.str();
  EXPECT_FALSE(HasRight("clerk", 2, "Keep"));

  passwords.Answers = {"admin password"};
  ASSERT_EQ(Run({"user", "list"}), 0);
  // Administrators carry a second, tab-separated column; other users have the name alone.
  EXPECT_EQ(out.str(), "admin\t管理员\nclerk\n");

  passwords.Answers = {"admin password", "a better password"};
  ASSERT_EQ(Run({"user", "passwd", "clerk"}), 0) << err.str();
  HostDatabase host(db.ConnectionString());
  EXPECT_TRUE(Users(host).CheckPassword("clerk", "a better password"));
}

TEST_F(Admin, FailuresAreClearAndWriteNothing) {
  struct Case {
    std::vector<std::string> Words;
    int Code;
    const char* Message;
  } beforeInit[] = {
      {{"user", "add", "x"}, 1, "zelhost init"},
      {{"grant", "x", "Edit"}, 1, "zelhost init"},
      {{"frobnicate"}, 2, "未知的命令"},
      {{"user", "add", "x", "--password", "secret"}, 2, "口令不从命令行读取"},
      {{"user", "add", "x", "--password=secret"}, 2, "口令不从命令行读取"},
      {{"init", "--inc"}, 2, "--inc"},
  };
  // The queue stays empty throughout, so each of these must be turned down without a question. A
  // password given as an argument must not be echoed in the message either.
  for (const Case& c : beforeInit) {
    EXPECT_EQ(Run(c.Words), c.Code) << c.Words[0];
    EXPECT_NE(err.str().find(c.Message), std::string::npos) << err.str();
    EXPECT_EQ(err.str().find("secret"), std::string::npos);
  }
  // A password too short leaves no database file behind.
  passwords.Answers = {"short"};
  EXPECT_EQ(Run({"init"}), 1);
  EXPECT_TRUE(NewSqliteFile(db.ConnectionString())) << "the failed init left a file";

  passwords.Answers = {"admin password"};
  ASSERT_EQ(Run({"init"}), 0) << err.str();
  passwords.Answers = {"again password"};
  EXPECT_EQ(Run({"init"}), 1);
  EXPECT_NE(err.str().find("已经初始化"), std::string::npos);
  // The unused answer proves the order: the check for an existing setup comes before the prompt.
  EXPECT_EQ(passwords.Answers.size(), 1u);  // refused before asking

  passwords.Answers = {"admin password"};
  EXPECT_EQ(Run({"user", "add", "admin"}), 1);  // taken
  passwords.Answers = {"admin password"};
  EXPECT_EQ(Run({"user", "passwd", "ghost"}), 1);
  passwords.Answers = {"admin password"};
  EXPECT_EQ(Run({"grant", "ghost", "Edit"}), 1);
  passwords.Answers = {"admin password"};
  // The user exists, but account set 5 does not.
  EXPECT_EQ(Run({"grant", "admin", "Edit", "--inc", "5"}), 1);
  passwords.Answers = {"admin password"};
  // The logon uses up the only answer, so the question for the new password throws; the command
  // turns that into status 1 and must not store the user, as the list below shows.
  EXPECT_EQ(Run({"user", "add", "nopass"}), 1);  // end of input
  passwords.Answers = {"admin password"};
  ASSERT_EQ(Run({"user", "list"}), 0);
  EXPECT_EQ(out.str(), "admin\t管理员\n");
}

// Access to the database alone (its connection string) changes no password, adds no user and grants
// no right: each command asks for an administrator's logon first, and only a database without users
// is set up without one.
TEST_F(Admin, AdministrationNeedsAnAdministratorsLogon) {
  passwords.Answers = {"admin password"};
  ASSERT_EQ(Run({"init"}), 0) << err.str();
  passwords.Answers = {"admin password", "clerk password"};
  ASSERT_EQ(Run({"user", "add", "clerk"}), 0) << err.str();
  passwords.Answers = {"admin password"};
  // With a single account set, --inc can be left out.
  ASSERT_EQ(Run({"grant", "clerk", "Edit"}), 0) << err.str();

  struct Case {
    const char* What;
    std::vector<std::string> Words;
    std::deque<AnsiString> Answers;
    const char* Message;
  } cases[] = {
      {"a new password for the administrator",
       {"user", "passwd", "admin"},
       {"guessed", "taken over"},
       "用户名或口令错误"},
      {"an administrator added", {"user", "add", "intruder", "--admin"}, {"", "intruder password"}, "用户名或口令错误"},
      {"a right granted", {"grant", "clerk", "Keep", "Delete"}, {"wrong password"}, "用户名或口令错误"},
      {"a right revoked", {"revoke", "clerk", "Edit"}, {"wrong password"}, "用户名或口令错误"},
      {"an account set added", {"incs", "add", "别的"}, {"wrong password"}, "用户名或口令错误"},
      {"the users listed", {"user", "list"}, {}, "没有读到口令"},
      {"a user who is no administrator",
       {"grant", "clerk", "Keep", "--user", "clerk"},
       {"clerk password"},
       "不是管理员"},
      {"an unknown logon name",
       {"user", "passwd", "admin", "--user", "ghost"},
       {"admin password", "x password"},
       "用户名或口令错误"},
      {"a second administrator through init", {"init", "intruder"}, {"intruder password"}, "已经初始化"},
  };
  // The cases share one database and run in order. None may change anything, since the state is
  // checked only once, after the loop.
  for (const Case& c : cases) {
    passwords.Answers = c.Answers;
    EXPECT_EQ(Run(c.Words), 1) << c.What;
    EXPECT_NE(err.str().find(c.Message), std::string::npos) << c.What << ": " << err.str();
    // Even the command that lists users prints nothing before the logon succeeds.
    EXPECT_EQ(out.str(), "") << c.What;
  }
  HostDatabase host(db.ConnectionString());
  Users users(host);
  EXPECT_TRUE(users.CheckPassword("admin", "admin password"));
  EXPECT_FALSE(users.Exists("intruder"));
  EXPECT_FALSE(users.HasRight("clerk", 1, "Keep"));
  EXPECT_TRUE(users.HasRight("clerk", 1, "Edit"));
  EXPECT_EQ(AccountSets(host).List().size(), 1u);

  // Users but no administrator left: init still adds none.
  host.Execute("UPDATE SYS_USER SET IsAdmin = 0 WHERE Name = 'admin'");
  passwords.Answers = {"intruder password"};
  EXPECT_EQ(Run({"init", "intruder"}), 1);
  EXPECT_FALSE(users.Exists("intruder"));
  // Restores the administrator, whose logon the next commands need.
  host.Execute("UPDATE SYS_USER SET IsAdmin = 1 WHERE Name = 'admin'");

  // An administrator of another name administers as well.
  passwords.Answers = {"admin password", "second admin pw"};
  ASSERT_EQ(Run({"user", "add", "boss", "--admin"}), 0) << err.str();
  passwords.Answers = {"second admin pw"};
  // --user chooses who logs on, so the password in the queue is that user's.
  ASSERT_EQ(Run({"grant", "clerk", "Keep", "--user", "boss"}), 0) << err.str();
  EXPECT_TRUE(HasRight("clerk", 1, "Keep"));
}

// Gives the nine permission bits alone, without the file type. A failed stat gives -1, which
// equals no mode a test expects.
int ModeOf(const AnsiString& file) {
  struct stat st {};
  return stat(file.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

// The embedded database's folder holds the file and its journals: its owner's only, also when it
// was made before with a wider mode.
TEST(DataFolder, IsItsOwnersOnly) {
  std::string home = std::filesystem::temp_directory_path() / ("zel-data-" + std::to_string(getpid()));
  std::filesystem::create_directories(home + "/zel");
  // Set explicitly because the mode of a newly created folder depends on the umask.
  ASSERT_EQ(chmod((home + "/zel").c_str(), 0755), 0);
  const char* saved = std::getenv("XDG_DATA_HOME");
  // A copy is needed, since setenv may invalidate the pointer getenv returned. The pointer itself
  // later tells only whether the variable was set, so an unset one is removed rather than left
  // empty.
  std::string previous = saved ? saved : "";
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  // An empty command line selects the default database under XDG_DATA_HOME. Resolving it also
  // narrows the folder's mode, so the mode is read afterwards.
  AnsiString connection = ResolveConnectionString(CommandLine{});
  if (saved)
    setenv("XDG_DATA_HOME", previous.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(SqliteFileOf(connection), home + "/zel/zel.db");
  EXPECT_EQ(ModeOf(home + "/zel"), 0700);
  std::filesystem::remove_all(home);
}

// init on a file that exists already: it refuses one that holds another program's tables unless
// told to, and leaves the file its owner's only whatever its mode was.
TEST_F(Admin, InitProtectsAnExistingFileAndRefusesAForeignDatabase) {
  {
    // The inner block ends the use of this connection before init opens the same file.
    auto other = adodriver::Connect(db.ConnectionString());
    other->Execute("CREATE TABLE invoices (id INTEGER)", {});
  }
  ASSERT_EQ(chmod(db.Location().c_str(), 0644), 0);
  // Two answers, so that the count below can show the refusal took none; the second init then
  // finds its password still waiting.
  passwords.Answers = {"admin password", "admin password"};
  EXPECT_EQ(Run({"init"}), 1);
  EXPECT_NE(err.str().find("invoices"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("--other-tables"), std::string::npos) << err.str();
  EXPECT_EQ(passwords.Answers.size(), 2u) << "refused before asking";
  {
    HostDatabase host(db.ConnectionString());
    EXPECT_FALSE(host.TableExists("SYS_USER")) << "nothing written";
  }
  ASSERT_EQ(Run({"init", "--other-tables"}), 0) << err.str();
  // 0644 from above has become 0600: the mode is narrowed on a file that init did not create.
  EXPECT_EQ(ModeOf(db.Location()), 0600);
}

TEST_F(Admin, ArgumentsFoldersAndKeysAreCheckedBeforeTheDatabase) {
  // Before any database exists: the usage of the command comes first.
  struct Case {
    std::vector<std::string> Words;
    const char* Usage;
  } cases[] = {
      {{"user"}, "user add 用户名"}, {{"user", "add"}, "user add 用户名"}, {{"grant", "clerk"}, "grant 用户名"},
      {{"revoke"}, "revoke 用户名"}, {{"incs", "add"}, "incs | incs add"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.Words), 2) << c.Words[0];
    // Position 0 means that the usage text opens the message, with nothing before it.
    EXPECT_EQ(err.str().find(c.Usage), 0u) << err.str();
  }
  EXPECT_TRUE(NewSqliteFile(db.ConnectionString())) << "no database was made";

  // Run would put the test database in front, so these calls clear the streams and build the
  // context themselves.
  out.str("");
  err.str("");
  AdminContext context{out, err, passwords, nullptr};
  EXPECT_EQ(
      RunAdminCommand(ParseCommandLine({"--database", "Provider=SQLite;Data Source=/no/such/folder/zel.db", "incs"}),
                      context),
      1);
  EXPECT_NE(err.str().find("文件夹不存在: /no/such/folder"), std::string::npos) << err.str();

  passwords.Answers = {"admin password"};
  ASSERT_EQ(Run({"init"}), 0) << err.str();
  std::vector<std::string> words = {"--database", std::string(db.ConnectionString()) + ";Tiemout=5", "incs"};
  err.str("");
  // A misspelt key does not stop the command; it is only reported, in lower case.
  EXPECT_EQ(RunAdminCommand(ParseCommandLine(words), context), 0);
  EXPECT_NE(err.str().find("\"tiemout\""), std::string::npos) << "an unknown key is named: " << err.str();
}

TEST_F(Admin, DatabaseThatCannotBeOpenedShowsNoSecret) {
  out.str("");
  err.str("");
  AdminContext context{out, err, passwords, nullptr};
  // The test counts on nothing accepting connections on port 1 of the local machine, so opening
  // fails.
  CommandLine line = ParseCommandLine(
      {"--database", "Provider=PostgreSQL;Host=127.0.0.1;Port=1;Database=x;User ID=u;Password=TopSecret99", "incs"});
  EXPECT_EQ(RunAdminCommand(line, context), 1);
  // Checked along with the password's absence, because an empty message would pass that check too.
  EXPECT_NE(err.str().find("无法打开数据库"), std::string::npos) << err.str();
  EXPECT_EQ(err.str().find("TopSecret99"), std::string::npos) << err.str();
  // A password with an unquoted ';': the rest of it is masked too.
  err.str("");
  // The semicolon splits the password, leaving its second half as a separate piece without an
  // equals sign. Unknown keys are otherwise named in messages, so this piece must be kept out of
  // them.
  line = ParseCommandLine(
      {"--database", "Provider=PostgreSQL;Host=127.0.0.1;Port=1;Password=Top;Secret99;User ID=u", "incs"});
  EXPECT_EQ(RunAdminCommand(line, context), 1);
  EXPECT_EQ(err.str().find("Secret99"), std::string::npos) << err.str();
}

}  // namespace
