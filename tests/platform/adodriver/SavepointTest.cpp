// Named savepoints inside a transaction, and the statement probe that tests use to refuse the n-th
// statement, on both servers.
#include <gtest/gtest.h>

#include "ado/Driver.h"
#include "rtl/Exceptions.h"
#include "support/db/TestDatabase.h"

namespace {

// Checks on both servers how a transaction behaves around savepoints, and how an installed probe
// sees and refuses statements. The fixture opens one connection and creates a one-column table,
// and the tests judge the outcome by the number of rows left. The probe is set through a free
// function and not on the connection, so it has to be removed again after use.
class Savepoints : public zeltest::BothServers {
 protected:
  void SetUp() override {
    BothServers::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    conn = db.Connect();
    conn->Execute("CREATE TABLE T (V INTEGER NOT NULL)", {});
  }
  // Covers a test that ends early, as at a failed ASSERT: its probe refers to local variables that
  // are gone by now.
  void TearDown() override { adodriver::SetStatementProbe(nullptr); }
  long long Values() { return conn->Execute("SELECT COUNT(*) FROM T", {}).Rows.at(0).at(0).AsInt64(); }
  std::unique_ptr<adodriver::Connection> conn;
};

TEST_P(Savepoints, ARollbackToASavepointUndoesOnlyWhatCameAfterIt) {
  EXPECT_THROW(conn->Savepoint("outside"), EDatabaseError);
  EXPECT_THROW(conn->Savepoint("a; DROP TABLE T"), EDatabaseError);
  conn->BeginTransaction();
  conn->Execute("INSERT INTO T (V) VALUES (1)", {});
  conn->Savepoint("inner");
  conn->Execute("INSERT INTO T (V) VALUES (2)", {});
  EXPECT_THROW(conn->Execute("INSERT INTO T (V) VALUES (NULL)", {}), EDatabaseError);
  // PostgreSQL normally refuses further statements after an error in a transaction; here the
  // failed NULL insert must not stop this one.
  conn->Execute("INSERT INTO T (V) VALUES (3)", {});
  conn->RollbackToSavepoint("inner");
  EXPECT_TRUE(conn->InTransaction());
  conn->Savepoint("kept");
  conn->Execute("INSERT INTO T (V) VALUES (4)", {});
  conn->ReleaseSavepoint("kept");
  conn->Commit();
  // Rows 1 and 4 remain: 2 and 3 came after "inner" and were undone, and releasing "kept" leaves 4
  // in place.
  EXPECT_EQ(conn->Execute("SELECT V FROM T ORDER BY V", {}).Rows.size(), 2u);
  EXPECT_EQ(Values(), 2);
}

TEST_P(Savepoints, TheProbeSeesEveryStatementAndCanRefuseIt) {
  std::vector<std::pair<AnsiString, bool>> seen;
  adodriver::SetStatementProbe([&](const AnsiString& sql, bool inTransaction) {
    seen.emplace_back(sql, inTransaction);
    if (sql.Pos("VALUES (2)") > 0) throw EDatabaseError("refused by the probe");
  });
  conn->Execute("INSERT INTO T (V) VALUES (1)", {});
  conn->BeginTransaction();
  EXPECT_THROW(conn->Execute("INSERT INTO T (V) VALUES (2)", {}), EDatabaseError);
  conn->Execute("INSERT INTO T (V) VALUES (3)", {});
  conn->Commit();
  adodriver::SetStatementProbe(nullptr);
  // The refused insert counts, as it is recorded before the throw. Begin and commit do not appear.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_FALSE(seen[0].second);
  EXPECT_TRUE(seen[1].second);
  EXPECT_EQ(Values(), 2);
}

ZEL_INSTANTIATE_BOTH_SERVERS(Savepoints);

}  // namespace
