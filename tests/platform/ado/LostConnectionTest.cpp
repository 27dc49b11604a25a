// A screen's held connection whose server session ended (a restart, an administrator): the next
// use works, the user hears of the loss once and in the system's words, and nothing is stored twice.
#include <gtest/gtest.h>
#include <unistd.h>

#include "ado/ADODB.h"
#include "ado/ConnectionPool.h"
#include "rtl/Exceptions.h"
#include "support/db/TestDatabase.h"

namespace {

const char* const Notice = "与数据库服务器的连接已断开, 已重新连接: 请重做刚才的操作";

class LostConnection : public ::testing::Test {
 protected:
  void SetUp() override {
    if (zeltest::PostgresMissing()) GTEST_SKIP() << "no PostgreSQL test server";
    db.Create(zeltest::Server::PostgreSQL);
    admin = adodriver::Connect(zeltest::PostgresConnectionString() + ";Pooling=false");
    db.Connect()->Execute("CREATE TABLE Accounts (Code VARCHAR(10) PRIMARY KEY, Name VARCHAR(20))", {});
    db.Connect()->Execute("INSERT INTO Accounts VALUES ('1001', '现金')", {});
    conn = std::make_unique<TADOConnection>(nullptr);
    conn->LoginPrompt = false;
    conn->SetConnectionString(db.ConnectionString());
    conn->Open();
  }
  void TearDown() override { adodriver::ClearPool(); }

  // Ends the server session behind a query's connection, as a server restart does; the query
  // keeps its text, its parameters are made anew.
  void EndSessionOf(TADOQuery& q) {
    AnsiString text = q.SQL()->Text();
    q.SQL()->SetText("SELECT pg_backend_pid() AS pid");
    q.Open();
    Variant backend = q.FieldByName("pid")->Value();
    q.Close();
    q.SQL()->SetText(text);
    admin->Execute("SELECT pg_terminate_backend(?)", {backend});
    for (int i = 0; i < 100; ++i) {
      if (admin->Execute("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?", {backend}).Rows[0][0].AsInt64() == 0)
        return;
      usleep(20000);
    }
  }

  long long Accounts() {
    return admin->Execute("SELECT COUNT(*) FROM " + db.Location() + ".Accounts", {}).Rows[0][0].AsInt64();
  }

  zeltest::TestDatabase db;
  std::unique_ptr<adodriver::Connection> admin;
  std::unique_ptr<TADOConnection> conn;
};

TEST_F(LostConnection, ALookUpOnAHeldConnectionAnswersAfterTheSessionEnded) {
  // The account picker's query, held with a connection of its own between look-ups.
  TADOQuery lookUp(nullptr);
  lookUp.SetConnectionString(db.ConnectionString());
  lookUp.SQL()->SetText("SELECT Name FROM Accounts WHERE Code = :Code");
  lookUp.Parameters()->ParamByName("Code")->Value = Variant("1001");
  lookUp.Open();
  lookUp.Close();
  EndSessionOf(lookUp);
  lookUp.Parameters()->ParamByName("Code")->Value = Variant("1001");
  ASSERT_NO_THROW(lookUp.Open());
  ASSERT_FALSE(lookUp.IsEmpty());
  EXPECT_EQ(lookUp.FieldByName("Name")->AsString(), "现金");
}

TEST_F(LostConnection, AnEditPostedAfterTheSessionEndedIsStoredOnce) {
  TADOQuery accounts(nullptr);
  accounts.SetConnection(conn.get());
  accounts.SQL()->SetText("SELECT * FROM Accounts");
  accounts.Open();
  TADOQuery sameConnection(nullptr);
  sameConnection.SetConnection(conn.get());
  EndSessionOf(sameConnection);
  // What the user typed is still in the record and reaches the server.
  accounts.Append();
  accounts.FieldByName("Code")->SetAsString("1002");
  accounts.FieldByName("Name")->SetAsString("银行存款");
  ASSERT_NO_THROW(accounts.Post());
  EXPECT_EQ(Accounts(), 2);
}

TEST_F(LostConnection, ALostTransactionIsReportedOnceInTheSystemsWordsAndTheNextOneWorks) {
  TADOQuery insert(nullptr);
  insert.SetConnection(conn.get());
  insert.SQL()->SetText("INSERT INTO Accounts VALUES (:Code, :Name)");
  conn->BeginTrans();
  insert.Parameters()->ParamByName("Code")->Value = Variant("1002");
  insert.Parameters()->ParamByName("Name")->Value = Variant("银行存款");
  insert.ExecSQL();
  EndSessionOf(insert);
  insert.Parameters()->ParamByName("Code")->Value = Variant("1003");
  insert.Parameters()->ParamByName("Name")->Value = Variant("其他货币资金");
  try {
    insert.ExecSQL();
    FAIL() << "a statement of the lost transaction ran";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(AnsiString(e.Message).Pos(Notice), 1) << e.Message;
  }
  conn->RollbackTrans();
  EXPECT_EQ(Accounts(), 1);

  // Redone, as the notice asks: it works on the connection the screen holds.
  conn->BeginTrans();
  insert.Parameters()->ParamByName("Code")->Value = Variant("1002");
  insert.Parameters()->ParamByName("Name")->Value = Variant("银行存款");
  ASSERT_NO_THROW(insert.ExecSQL());
  conn->CommitTrans();
  EXPECT_EQ(Accounts(), 2);
}

}  // namespace
