// Reads sent ahead (Connection::Prefetch): they travel with the next statement and are answered
// from what came back then, or run at their own time when anything else came first. A second
// session's write between the two shows which of the two happened.
#include <gtest/gtest.h>

#include "ado/Driver.h"
#include "rtl/Exceptions.h"
#include "support/db/TestDatabase.h"

namespace {

// The table starts with one row, code 1. conn reads ahead while other writes through a session of
// its own, so the number of rows a read returns tells when it ran.
class Prefetch : public zeltest::BothServers {
 protected:
  void SetUp() override {
    BothServers::SetUp();
    // An ASSERT that fails in the base SetUp returns from that function alone, so both outcomes
    // are checked before db is used.
    if (IsSkipped() || HasFatalFailure()) return;
    conn = db.Connect();
    conn->Execute("CREATE TABLE Rates (Code INTEGER PRIMARY KEY, Rate INTEGER)", {});
    conn->Execute("INSERT INTO Rates (Code, Rate) VALUES (1, 10)", {});
    other = adodriver::Connect(db.ConnectionString() + ";Pooling=false");
  }

  bool Postgres() const { return GetParam() == zeltest::Server::PostgreSQL; }
  // Uses the same text and value as the tests' Prefetch of CountSql, so it can be answered by that
  // read.
  size_t Rates() { return conn->Execute(CountSql, {Variant(0)}).Rows.size(); }
  void AddRateElsewhere(int code) { other->Execute("INSERT INTO Rates (Code, Rate) VALUES (?, 20)", {Variant(code)}); }

  static constexpr const char* CountSql = "SELECT Code FROM Rates WHERE Code > ?";
  std::unique_ptr<adodriver::Connection> conn, other;
};

TEST_P(Prefetch, ReadsAheadComeWithTheNextStatementInOrderAndOnlyOnce) {
  conn->Prefetch(CountSql, {Variant(0)});
  conn->Prefetch("SELECT Rate FROM Rates WHERE Code = ?", {Variant(1)});
  conn->Execute("UPDATE Rates SET Rate = 11 WHERE Code = 1", {});
  AddRateElsewhere(2);
  // Read with the UPDATE (on a server reached in a round trip): the other session's row came later.
  EXPECT_EQ(Rates(), Postgres() ? 1u : 2u);
  // The UPDATE set 11 before the read ran behind it. A read sent in front of the statement would
  // have given 10.
  adodriver::ResultSet rate = conn->Execute("SELECT Rate FROM Rates WHERE Code = ?", {Variant(1)});
  ASSERT_EQ(rate.Rows.size(), 1u);
  EXPECT_EQ(rate.Rows[0][0].AsInteger(), 11) << "read after the statement it travelled with";
  EXPECT_EQ(Rates(), 2u) << "a read ahead answers once";
}

TEST_P(Prefetch, AnythingElseFirstOrOtherValuesOrTheTransactionsEndReadAtTheirOwnTime) {
  // The argument code is the new row's key and also the expected count, since codes 1 to code then
  // exist. For code 2 an answer kept from the read ahead would give 1 and not 2.
  auto check = [&](const std::function<void()>& between, int code) {
    conn->Prefetch(CountSql, {Variant(0)});
    conn->Execute("SELECT 1", {});
    AddRateElsewhere(code);
    between();
    EXPECT_EQ(Rates(), static_cast<size_t>(code)) << code;
  };
  check([&] { conn->Execute("SELECT 2", {}); }, 2);
  // Same text but another value: codes above 1 are 2 and 3, so two rows. The read made for value 0
  // must not answer this.
  check([&] { EXPECT_EQ(conn->Execute(CountSql, {Variant(1)}).Rows.size(), 2u); }, 3);
  conn->BeginTransaction();
  conn->Execute("SELECT 3", {});
  conn->Prefetch(CountSql, {Variant(0)});
  conn->Execute("SELECT 4", {});
  // A read made inside the transaction must not answer a question asked after its end.
  conn->Commit();
  AddRateElsewhere(4);
  EXPECT_EQ(Rates(), 4u);
}

TEST_P(Prefetch, AReadAheadThatFailsLeavesTheTransactionAsTheStatementLeftItAndFailsAtItsOwnTime) {
  const AnsiString missing = "SELECT Rate FROM NoSuchTable WHERE Code = ?";
  conn->BeginTransaction();
  conn->Prefetch(missing, {Variant(1)});
  // On PostgreSQL a failed read would block the transaction it runs in, so it has to be kept from
  // harming this UPDATE.
  conn->Execute("UPDATE Rates SET Rate = 12 WHERE Code = 1", {});
  EXPECT_THROW(conn->Execute(missing, {Variant(1)}), EDatabaseError);
  conn->Execute("INSERT INTO Rates (Code, Rate) VALUES (5, 50)", {});
  conn->Commit();
  EXPECT_EQ(other->Execute("SELECT Rate FROM Rates WHERE Code = 1", {}).Rows[0][0].AsInteger(), 12);
  EXPECT_EQ(other->Execute("SELECT COUNT(*) FROM Rates", {}).Rows[0][0].AsInt64(), 2);
}

TEST_P(Prefetch, AReadAheadThatFailsOutsideATransactionKeepsWhatTheStatementWrote) {
  if (!Postgres()) GTEST_SKIP() << "a SELECT that writes needs a server function";
  // Although called by a SELECT, the function writes. Running the statement a second time after
  // the failed read would insert code 8 again, and undoing it would lose the row.
  conn->Execute(
      "CREATE FUNCTION add_rate() RETURNS INTEGER LANGUAGE sql AS "
      "'INSERT INTO Rates (Code, Rate) VALUES (8, 80) RETURNING Code'",
      {});
  const AnsiString missing = "SELECT Rate FROM NoSuchTable WHERE Code = ?";
  conn->Prefetch(missing, {Variant(1)});
  EXPECT_EQ(conn->Execute("SELECT add_rate()", {}).Rows[0][0].AsInteger(), 8);
  EXPECT_THROW(conn->Execute(missing, {Variant(1)}), EDatabaseError);
  EXPECT_EQ(other->Execute("SELECT COUNT(*) FROM Rates WHERE Code = 8", {}).Rows[0][0].AsInt64(), 1);
}

TEST_P(Prefetch, NothingReadBehindAFailedStatementIsKept) {
  conn->BeginTransaction();
  conn->Prefetch(CountSql, {Variant(0)});
  EXPECT_THROW(conn->Execute("INSERT INTO Rates (Code, Rate) VALUES (1, 0)", {}), EDatabaseError);
  conn->Execute("INSERT INTO Rates (Code, Rate) VALUES (6, 60)", {});
  // Codes 1 and 6 give two rows. A result kept from before the failed insert would give one.
  EXPECT_EQ(Rates(), 2u) << "the read runs after the row the transaction went on to write";
  conn->Commit();
}

}  // namespace

ZEL_INSTANTIATE_BOTH_SERVERS(Prefetch);
