// The command-line administration: setting up, users, rights and account sets, with passwords
// read from a password source and never from the command line.
#include <gtest/gtest.h>

#include <deque>
#include <sstream>

#include "core/Admin.h"
#include "core/Users.h"
#include "rtl/Exceptions.h"
#include "support/db/TestDatabase.h"

namespace {

using namespace zelhost;

class ScriptedPasswords : public PasswordSource {
 public:
  AnsiString Read(const AnsiString& prompt, bool) override {
    Prompts.push_back(prompt);
    if (Answers.empty()) throw Exception("没有读到口令");
    AnsiString a = Answers.front();
    Answers.pop_front();
    return a;
  }
  std::deque<AnsiString> Answers;
  std::vector<AnsiString> Prompts;
};

class Admin : public ::testing::Test {
 protected:
  Admin() : db(zeltest::Server::SQLite) {}

  int Run(std::vector<std::string> words) {
    words.insert(words.begin(), {"--database", db.ConnectionString()});
    out.str("");
    err.str("");
    AdminContext context{out, err, passwords, maintain};
    return RunAdminCommand(ParseCommandLine(words), context);
  }
  bool HasRight(const char* user, int inc, const char* right) {
    HostDatabase host(db.ConnectionString());
    return Users(host).HasRight(user, inc, right);
  }

  zeltest::TestDatabase db;
  ScriptedPasswords passwords;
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

  ASSERT_EQ(Run({"incs", "add", "分公司"}), 0) << err.str();
  ASSERT_EQ(Run({"incs"}), 0);
  EXPECT_EQ(out.str(), "1\t总公司\n2\t分公司\n");

  passwords.Answers = {"clerk password"};
  ASSERT_EQ(Run({"user", "add", "clerk"}), 0) << err.str();
  // Two account sets: the set must be named.
  EXPECT_EQ(Run({"grant", "clerk", "Edit"}), 2);
  ASSERT_EQ(Run({"grant", "clerk", "edit", "Keep", "--inc", "2"}), 0) << err.str();
  EXPECT_TRUE(HasRight("clerk", 2, "Edit"));
  EXPECT_TRUE(HasRight("clerk", 2, "Keep"));
  EXPECT_FALSE(HasRight("clerk", 1, "Edit"));

  // One unknown right: none of the list is granted.
  EXPECT_EQ(Run({"grant", "clerk", "Delete", "Everything", "--inc", "2"}), 1);
  EXPECT_NE(err.str().find("Everything"), std::string::npos);
  EXPECT_FALSE(HasRight("clerk", 2, "Delete"));

  ASSERT_EQ(Run({"revoke", "clerk", "Keep", "--inc=2"}), 0) << err.str();
  EXPECT_FALSE(HasRight("clerk", 2, "Keep"));

  ASSERT_EQ(Run({"user", "list"}), 0);
  EXPECT_EQ(out.str(), "admin\t管理员\nclerk\n");

  passwords.Answers = {"a better password"};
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
  EXPECT_EQ(passwords.Answers.size(), 1u);  // refused before asking

  passwords.Answers = {"x password"};
  EXPECT_EQ(Run({"user", "add", "admin"}), 1);  // taken
  EXPECT_EQ(Run({"user", "passwd", "ghost"}), 1);
  EXPECT_EQ(Run({"grant", "ghost", "Edit"}), 1);
  EXPECT_EQ(Run({"grant", "admin", "Edit", "--inc", "5"}), 1);
  passwords.Answers.clear();
  EXPECT_EQ(Run({"user", "add", "nopass"}), 1);  // end of input
  ASSERT_EQ(Run({"user", "list"}), 0);
  EXPECT_EQ(out.str(), "admin\t管理员\n");
}

TEST_F(Admin, DatabaseThatCannotBeOpenedShowsNoSecret) {
  out.str("");
  err.str("");
  AdminContext context{out, err, passwords, nullptr};
  CommandLine line = ParseCommandLine(
      {"--database", "Provider=PostgreSQL;Host=127.0.0.1;Port=1;Database=x;User ID=u;Password=TopSecret99", "incs"});
  EXPECT_EQ(RunAdminCommand(line, context), 1);
  EXPECT_NE(err.str().find("无法打开数据库"), std::string::npos) << err.str();
  EXPECT_EQ(err.str().find("TopSecret99"), std::string::npos) << err.str();
}

}  // namespace
