/*
 * Checks that RunInTransaction commits a command that returns and rolls back one that throws, on
 * both servers. The tests pass it a connection, a command and TTransactionRules whose callbacks
 * note what they are told. On a failure Reason is asked first, while the transaction is still
 * open, and Undo runs once for each failed attempt; the caller gets false and the reason text.
 * Rows are counted over the same connection, so a count made inside Reason sees the insert that is
 * about to be rolled back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "frame/Transactions.h"
#include "rtl/Exceptions.h"
#include "support/db/TestDatabase.h"

namespace {

class Transactions : public zeltest::BothServers {
 protected:
  void SetUp() override {
    BothServers::SetUp();
    if (IsSkipped()) return;
    // With the prompt on, Open would ask for a user name and password, and the test would wait for
    // a dialog.
    connection.LoginPrompt = false;
    connection.SetConnectionString(db.ConnectionString());
    connection.Open();
    connection.Execute("CREATE TABLE T (Id INTEGER PRIMARY KEY)");
  }

  void Insert(int id) { connection.Execute("INSERT INTO T (Id) VALUES (" + IntToStr(id) + ")"); }
  int Rows() {
    TADOQuery query(nullptr);
    query.SetConnection(&connection);
    query.SQL()->SetText("SELECT COUNT(*) AS n FROM T");
    query.Open();
    return query.FieldByName("n")->AsInteger();
  }

  TADOConnection connection{nullptr};
};

TEST_P(Transactions, CommitsOrRollsBackAndTellsTheFailure) {
  struct Case {
    const char* name;
    std::function<void()> fail;
    bool refused;
    const char* text;
  };
  // Each text is the one its exception carries. Only TWriteRefused is told as refused; the other
  // two kinds are failures with a text.
  const Case cases[] = {
      {"nothing fails", nullptr, false, ""},
      {"the command refuses", [] { throw TWriteRefused{"月份已结帐"}; }, true, "月份已结帐"},
      {"the data layer fails", [] { throw EDatabaseError("磁盘已满"); }, false, "磁盘已满"},
      {"anything else fails", [] { throw std::runtime_error("out of range"); }, false, "out of range"},
  };
  // Counts on across the cases, so that no insert can fail on a key used before.
  int id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = Rows();
    TWriteFailure told;
    int undone = 0;
    TTransactionRules rules;
    rules.Reason = [&](const TWriteFailure& failure) {
      told = failure;
      return AnsiString("reason: ") + failure.Text;
    };
    rules.Undo = [&] { ++undone; };
    // Filled beforehand to show that a successful run clears the text instead of leaving it as it
    // was.
    AnsiString reason = "left over";
    bool committed = RunInTransaction(
        &connection,
        [&] {
          Insert(++id);
          // Thrown after the insert, so that there is a row for the rollback to remove.
          if (c.fail) c.fail();
        },
        rules, reason);
    EXPECT_EQ(committed, !c.fail);
    EXPECT_EQ(Rows(), before + (c.fail ? 0 : 1));
    EXPECT_EQ(reason, c.fail ? AnsiString("reason: ") + c.text : AnsiString());
    EXPECT_EQ(told.Refused, c.refused);
    EXPECT_EQ(undone, c.fail ? 1 : 0);
    // Checked in each round, because the next case starts its own transaction on this connection.
    EXPECT_FALSE(connection.InTransaction());
  }
}

TEST_P(Transactions, TheReasonIsAskedBeforeTheRollBack) {
  // So that a screen can still look up what the server refused.
  int seen = -1;
  TTransactionRules rules;
  rules.Reason = [&](const TWriteFailure&) {
    seen = Rows();
    return AnsiString("refused");
  };
  AnsiString reason;
  EXPECT_FALSE(RunInTransaction(
      &connection,
      [&] {
        Insert(1);
        throw TWriteRefused();
      },
      rules, reason));
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(Rows(), 0);
  // Without a sentence of its own the failure's text is the reason.
  EXPECT_FALSE(RunInTransaction(
      &connection, [] { throw TWriteRefused{"没有权限"}; }, TTransactionRules(), reason));
  EXPECT_EQ(reason, "没有权限");
}

TEST_P(Transactions, ADeadlockVictimRunsOnceMoreWhereTheCommandAsks) {
  struct Case {
    bool retry;
    int deadlocks;  // attempts the server ends
    bool committed;
    int attempts, undone;
    bool anotherWriter;
  };
  // With retry on, one deadlock means two attempts and one Undo. Two deadlocks use up the single
  // repeat: two attempts, two Undos and a failure. With retry off the first deadlock ends it.
  const Case cases[] = {
      {true, 1, true, 2, 1, false},
      {true, 2, false, 2, 2, true},
      {false, 1, false, 1, 1, true},
  };
  int id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.retry) + " " + std::to_string(c.deadlocks));
    const int before = Rows();
    int attempts = 0, undone = 0;
    TTransactionRules rules;
    rules.RetryOnDeadlock = c.retry;
    rules.Undo = [&] { ++undone; };
    rules.Reason = [](const TWriteFailure& failure) {
      return EndedForAnotherWriter(failure) ? AnotherWriterReason(failure) : failure.Text;
    };
    AnsiString reason;
    bool committed = RunInTransaction(
        &connection,
        [&] {
          Insert(++id);
          // The code given with the text is PostgreSQL's for a deadlock. The test throws it itself
          // on both servers, so no second connection is needed.
          if (++attempts <= c.deadlocks) throw EDatabaseError("deadlock detected", "40P01");
        },
        rules, reason);
    EXPECT_EQ(committed, c.committed);
    EXPECT_EQ(attempts, c.attempts);
    EXPECT_EQ(undone, c.undone);
    EXPECT_EQ(Rows(), before + (c.committed ? 1 : 0));
    // Pos counts from 1, so the sentence must open the reason and the server's own text follow in
    // parentheses. In the committed case the reason has neither.
    EXPECT_EQ(reason.Pos("与其他用户的操作互相等待") == 1 && reason.Pos("(deadlock detected)") > 0, c.anotherWriter)
        << reason;
  }
}

ZEL_INSTANTIATE_BOTH_SERVERS(Transactions);

}  // namespace
