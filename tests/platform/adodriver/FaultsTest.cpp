// Bad input and faults: files that are no database, refused logins, unknown hosts and a server
// connection that goes away in the middle of a transaction.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "ado/Driver.h"
#include "rtl/Exceptions.h"
#include "support/db/TestDatabase.h"

namespace {

// Returns the driver's error text so a test can check both what it says and what it leaves out. If
// the connect succeeds, the recorded failure does not stop the caller, which goes on with an empty
// text.
AnsiString ConnectError(const AnsiString& connectionString) {
  try {
    adodriver::Connect(connectionString);
  } catch (const EDatabaseError& e) {
    return e.Message;
  }
  ADD_FAILURE() << "connected: " << adodriver::MaskSecrets(connectionString);
  return AnsiString();
}

TEST(SqliteFaults, AFileThatIsNotADatabaseFailsAtOpen) {
  zeltest::TestDatabase db(zeltest::Server::SQLite);
  {
    // The block closes the stream before the connect. Text still in the buffer could leave an
    // empty file, which SQLite accepts as a new database.
    std::ofstream out(db.Location().c_str());
    out << "Account,Name\n1001,Cash\n" << std::string(4096, 'x');
  }
  AnsiString message = ConnectError(db.ConnectionString());
  // Pos counts from 1 and gives 0 for no match, so "> 0" means found and "== 0" means absent.
  EXPECT_GT(message.Pos("not a database"), 0) << message;
  EXPECT_GT(message.Pos(db.Location()), 0) << message;
}

TEST(SqliteFaults, AFolderThatDoesNotExistFailsAtOpen) {
  AnsiString message = ConnectError("Provider=SQLite;Data Source=/nonexistent-folder/x/ledger.db");
  EXPECT_GT(message.Pos("Cannot open the database"), 0) << message;
}

TEST(SqliteFaults, EveryConnectionHasWalAndForeignKeys) {
  zeltest::TestDatabase db(zeltest::Server::SQLite);
  auto conn = db.Connect();
  // SQLite stores WAL mode in the file, but foreign_keys and busy_timeout belong to one connection
  // and have to be set on each.
  EXPECT_EQ(conn->Execute("PRAGMA journal_mode", {}).Rows[0][0].AsString(), "wal");
  EXPECT_EQ(conn->Execute("PRAGMA foreign_keys", {}).Rows[0][0].AsInteger(), 1);
  EXPECT_GE(conn->Execute("PRAGMA busy_timeout", {}).Rows[0][0].AsInteger(), 5000);
}

class PostgresFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    if (zeltest::PostgresMissing()) GTEST_SKIP() << "no PostgreSQL test server (ZEL_PG_HOST is not set)";
  }
  static AnsiString Password() { return std::getenv("ZEL_PG_PASSWORD"); }
};

TEST_F(PostgresFaults, ARefusedLoginSaysSoWithoutThePassword) {
  const char* wrong = "Wr0ng-Secret-7731";
  AnsiString message = ConnectError(zeltest::PostgresConnectionString("", wrong));
  EXPECT_GT(message.Pos("password authentication failed"), 0) << message;
  EXPECT_EQ(message.Pos(wrong), 0) << message;
  // This check does not print the message, because a message that fails it holds the real
  // password.
  EXPECT_EQ(message.Pos(Password()), 0);
}

TEST_F(PostgresFaults, AnUnknownHostOrClosedPortIsAClearError) {
  // The top-level name "invalid" is reserved, so the look-up of this host fails on any properly
  // set up network.
  AnsiString message = ConnectError(
      "Provider=PostgreSQL;Host=nohost.invalid;Port=5432;Database=ledger;User ID=clerk;Password=Secret-Xy9");
  EXPECT_GT(message.Pos("nohost.invalid"), 0) << message;
  EXPECT_EQ(message.Pos("Secret-Xy9"), 0) << message;

  // A port that nothing listens on: the test server's port + 1 is as good as any.
  AnsiString port = IntToStr(std::atoi(std::getenv("ZEL_PG_PORT")) + 1);
  message = ConnectError("Provider=PostgreSQL;Host=127.0.0.1;Port=" + port +
                         ";Database=ledger;User ID=clerk;Password=Secret-Xy9");
  EXPECT_GT(message.Pos("127.0.0.1"), 0) << message;
  EXPECT_EQ(message.Pos("Secret-Xy9"), 0) << message;
}

TEST_F(PostgresFaults, AMissingSchemaIsAnError) {
  AnsiString message = ConnectError(zeltest::PostgresConnectionString("no_such_schema"));
  // PostgreSQL accepts an unknown schema in search_path without complaint, so setting the path
  // alone would not give this error.
  EXPECT_GT(message.Pos("no_such_schema"), 0) << message;
}

TEST_F(PostgresFaults, AServerThatGoesAwayMidTransactionRollsItBack) {
  zeltest::TestDatabase db(zeltest::Server::PostgreSQL);
  auto conn = db.Connect();
  auto admin = adodriver::Connect(zeltest::PostgresConnectionString());
  // Created before the transaction, so the table is committed and still there for the counts at
  // the end.
  conn->Execute("CREATE TABLE Postings (Id INTEGER PRIMARY KEY)", {});
  conn->BeginTransaction();
  conn->Execute("INSERT INTO Postings VALUES (1)", {});
  Variant pid = conn->Execute("SELECT pg_backend_pid()", {}).Rows[0][0];
  admin->Execute("SELECT pg_terminate_backend(?)", {pid});

  try {
    // The first statement after the kill is where conn finds out that its session is gone.
    conn->Execute("INSERT INTO Postings VALUES (2)", {});
    FAIL() << "the statement ran on a closed connection";
  } catch (const EDatabaseError& e) {
    EXPECT_GT(AnsiString(e.Message).Pos("connection"), 0) << e.Message;
    EXPECT_EQ(AnsiString(e.Message).Pos(Password()), 0);
  }
  EXPECT_FALSE(conn->InTransaction());
  // Until the caller ends the lost transaction, nothing runs outside it.
  EXPECT_THROW(conn->Execute("INSERT INTO Postings VALUES (3)", {}), EDatabaseError);
  // A Commit that passed here would tell the caller that row 1 was saved. Rollback is the call
  // that ends the lost transaction and frees the connection for new work.
  EXPECT_THROW(conn->Commit(), EDatabaseError);
  EXPECT_NO_THROW(conn->Rollback());

  auto other = db.Connect();
  EXPECT_EQ(other->Execute("SELECT COUNT(*) FROM Postings", {}).Rows[0][0].AsInteger(), 0);
  // The connection comes back, in its schema.
  EXPECT_EQ(conn->Execute("SELECT COUNT(*) FROM Postings", {}).Rows[0][0].AsInteger(), 0);
}

TEST_F(PostgresFaults, PlaceholdersInsideServerQuotingStayText) {
  zeltest::TestDatabase db(zeltest::Server::PostgreSQL);
  auto conn = db.Connect();
  // Of the five question marks the last alone is a placeholder, matching the single value. The
  // lone quote inside $tag$ must not be read as the start of a string, or that last mark would
  // look quoted too.
  adodriver::ResultSet r =
      conn->Execute("SELECT E'it\\'s ?' AS a, $$ ? $$ AS b, $tag$ ?' $tag$ AS c, 1 AS \"odd?name\", ? AS d", {"value"});
  ASSERT_EQ(r.Rows.size(), 1u);
  EXPECT_EQ(r.Rows[0][0].AsString(), "it's ?");
  EXPECT_EQ(r.Rows[0][1].AsString(), " ? ");
  EXPECT_EQ(r.Rows[0][2].AsString(), " ?' ");
  EXPECT_EQ(r.Columns[3].Name, "odd?name");
  EXPECT_EQ(r.Rows[0][4].AsString(), "value");
}

}  // namespace
