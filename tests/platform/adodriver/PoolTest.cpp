// The pool of physical connections: what one user leaves on a connection never reaches the next,
// a dead connection is replaced in silence, two owners never share one, and a reused connection
// works as a new one would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <cstdio>
#include <thread>

#include "ado/ConnectionPool.h"
#include "ado/Driver.h"
#include "rtl/Exceptions.h"
#include "support/db/TestDatabase.h"

namespace {

// Runs every case on both servers. The pool belongs to the process and not to a test, so it is
// emptied before and after each case, and the idle counts start from zero.
class Pool : public zeltest::BothServers {
 protected:
  void SetUp() override {
    BothServers::SetUp();
    // A skip in the base SetUp returns from that function alone, so it has to be asked for here
    // before db is used.
    if (IsSkipped()) return;
    // This connection is a temporary that goes back to the pool at the end of the statement, which
    // is why ClearPool comes after it.
    db.Connect()->Execute("CREATE TABLE Postings (Id INTEGER PRIMARY KEY, Amount INTEGER)", {});
    adodriver::ClearPool();
  }
  void TearDown() override { adodriver::ClearPool(); }

  bool Postgres() const { return GetParam() == zeltest::Server::PostgreSQL; }

  // The server's own name for the physical connection (PostgreSQL).
  static long long Backend(adodriver::Connection& c) {
    // Two checkouts that give the same process id had the same physical connection.
    return c.Execute("SELECT pg_backend_pid()", {}).Rows[0][0].AsInt64();
  }

  static long long Count(adodriver::Connection& c) {
    return c.Execute("SELECT COUNT(*) FROM Postings", {}).Rows[0][0].AsInt64();
  }
};

TEST_P(Pool, AClosedConnectionIsTakenAgainWithNothingOfItsUserLeft) {
  long long firstBackend = 0;
  {
    auto c = db.Connect();
    if (Postgres()) firstBackend = Backend(*c);
    // Made before BeginTransaction, so rolling back the open transaction does not remove the
    // table. It has to be cleared away separately before the next user comes.
    c->Execute(Postgres() ? "CREATE TEMPORARY TABLE Scratch (Id INTEGER)" : "CREATE TEMP TABLE Scratch (Id INTEGER)",
               {});
    c->BeginTransaction();
    c->Execute("INSERT INTO Postings VALUES (1, 100)", {});
    // Closed with the transaction open, as a screen that failed halfway would leave it.
  }
  // The pool was empty at the start, so one idle connection means that this one was kept and not
  // closed.
  EXPECT_EQ(adodriver::IdleConnections(), 1u);

  auto next = db.Connect();
  if (Postgres()) {
    EXPECT_EQ(Backend(*next), firstBackend) << "the pool made a new connection";
  }
  EXPECT_FALSE(next->InTransaction());
  EXPECT_EQ(Count(*next), 0) << "the unfinished transaction reached the next user";
  EXPECT_FALSE(next->TableExists("Scratch")) << "a temporary table outlived its user";
  // The write lock went with the rollback: another connection writes at once.
  auto other = db.Connect();
  // On SQLite a write transaction left open on the first connection would hold the file's write
  // lock, and this insert would fail.
  other->Execute("INSERT INTO Postings VALUES (2, 200)", {});
  EXPECT_EQ(Count(*next), 1);
}

TEST_P(Pool, AReusedConnectionHasTheDriversSessionAndItsKeptStatementsWork) {
  const AnsiString select = "SELECT Amount FROM Postings WHERE Id = ?";
  {
    auto c = db.Connect();
    c->Execute("INSERT INTO Postings VALUES (1, 100)", {});
    // The same text is run several times here and once more by the next user, so a statement the
    // driver kept from the first user is met again after the reset.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c->Execute(select, {Variant(1)}).Rows[0][0].AsInteger(), 100);
    // Each setting would disturb a check below: DateStyle changes what SHOW returns, search_path
    // hides the Postings table of the test's schema, and extra_float_digits changes how doubles
    // are written as text.
    if (Postgres()) c->Execute("SET DateStyle = 'German'; SET search_path = public; SET extra_float_digits = 0", {});
  }
  auto c = db.Connect();
  EXPECT_EQ(c->Execute(select, {Variant(1)}).Rows[0][0].AsInteger(), 100);
  EXPECT_EQ(c->Execute("SELECT COUNT(*) FROM Postings", {}).Rows[0][0].AsInteger(), 1);
  if (!Postgres()) {
    EXPECT_EQ(c->Execute("PRAGMA foreign_keys", {}).Rows[0][0].AsInteger(), 1);
    // 2 is SQLite's FULL level.
    EXPECT_EQ(c->Execute("PRAGMA synchronous", {}).Rows[0][0].AsInteger(), 2) << "commits are not fully synced";
    return;
  }
  EXPECT_EQ(c->Execute("SHOW DateStyle", {}).Rows[0][0].AsString(), "ISO, YMD");
  // On PostgreSQL the Location of a test database is the name of its schema.
  EXPECT_EQ(c->Execute("SELECT current_schema()", {}).Rows[0][0].AsString(), db.Location());
  EXPECT_EQ(c->Execute("SELECT CAST(? AS DOUBLE PRECISION)", {Variant(0.1)}).Rows[0][0].AsDouble(), 0.1);
  // Statements the user threw away are prepared again.
  c->Execute("DEALLOCATE ALL", {});
  // The server has forgotten its prepared statements by now, so running one by its old name would
  // be an error. The driver has to notice and prepare the text again.
  EXPECT_EQ(c->Execute(select, {Variant(1)}).Rows[0][0].AsInteger(), 100);
}

TEST_P(Pool, AKeptStatementFollowsATableThatChangedItsColumns) {
  auto c = db.Connect();
  c->Execute("INSERT INTO Postings VALUES (1, 100)", {});
  // With "*" the shape of the result depends on the table, so a statement prepared for two columns
  // goes stale when a column is added.
  const AnsiString select = "SELECT * FROM Postings WHERE Id = ?";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(c->Execute(select, {Variant(1)}).Columns.size(), 2u);
  // The change is made on another connection while c is checked out, so c has not seen the ALTER
  // itself. PostgreSQL refuses to run a prepared statement whose result columns have changed.
  db.Connect()->Execute("ALTER TABLE Postings ADD COLUMN Memo VARCHAR(20)", {});
  EXPECT_EQ(c->Execute(select, {Variant(1)}).Columns.size(), 3u);
  // Inside a transaction too, and the transaction stays usable.
  db.Connect()->Execute("ALTER TABLE Postings ADD COLUMN Side INTEGER", {});
  // On PostgreSQL an error inside a transaction blocks all later statements until a rollback. The
  // insert and the commit below therefore show that the stale statement did not leave the
  // transaction in that state.
  c->BeginTransaction();
  EXPECT_EQ(c->Execute(select, {Variant(1)}).Columns.size(), 4u);
  c->Execute("INSERT INTO Postings (Id, Amount) VALUES (2, 5)", {});
  c->Commit();
  EXPECT_EQ(Count(*c), 2);
}

TEST_P(Pool, KeyColumnsFollowATableMadeAnewWithAnotherKey) {
  {
    auto c = db.Connect();
    // PostgreSQL folds unquoted names to lower case, while SQLite keeps them as written.
    EXPECT_EQ(c->KeyColumns("Postings"), std::vector<AnsiString>{Postgres() ? "id" : "Id"});
  }
  {
    // With pooling off the table is made anew on a different physical connection. A pooled connect
    // could take the idle one, which would then have seen its own DROP.
    auto other = adodriver::Connect(db.ConnectionString() + ";Pooling=false");
    other->Execute("DROP TABLE Postings", {});
    other->Execute("CREATE TABLE Postings (Id INTEGER, Line INTEGER, Amount INTEGER, PRIMARY KEY (Line))", {});
  }
  auto c = db.Connect();
  EXPECT_EQ(c->KeyColumns("Postings"), std::vector<AnsiString>{Postgres() ? "line" : "Line"});
}

TEST_P(Pool, PoolingOffInTheConnectionStringClosesTheConnection) {
  { auto c = adodriver::Connect(db.ConnectionString() + ";Pooling=false"); }
  EXPECT_EQ(adodriver::IdleConnections(), 0u);
  { auto c = db.Connect(); }
  EXPECT_EQ(adodriver::IdleConnections(), 1u);
}

TEST_P(Pool, TwoThreadsNeverShareOnePhysicalConnection) {
  constexpr int Rounds = 40;
  // Holds the two threads in step, so that both have a connection checked out at the moment they
  // compare.
  std::barrier both(2);
  std::atomic<int> shared{0}, failures{0};
  std::atomic<long long> held[2] = {0, 0};
  auto work = [&](int me) {
    for (int round = 0; round < Rounds; ++round) {
      try {
        auto c = db.Connect();
        // Each thread writes a row of its own in a transaction and reads it back: with a shared
        // connection one thread would see or commit the other's row.
        long long id = 1000 + me * Rounds + round;
        // With 40 rounds, thread 0 uses ids 1000 to 1039 and thread 1 uses 1040 to 1079, so the
        // inserts do not collide on the key or wait for each other.
        c->BeginTransaction();
        c->Execute("INSERT INTO Postings VALUES (?, ?)", {Variant(id), Variant(me)});
        held[me] = Postgres() ? Backend(*c) : static_cast<long long>(reinterpret_cast<intptr_t>(c.get()));
        // After this wait both threads have written their entry in held for this round, so the
        // comparison does not read a value from the round before.
        both.arrive_and_wait();
        if (Postgres() && held[0] == held[1]) ++shared;
        long long mine =
            c->Execute("SELECT COUNT(*) FROM Postings WHERE Amount = ? AND Id = ?", {Variant(me), Variant(id)})
                .Rows[0][0]
                .AsInt64();
        // Zero means that the row went to another transaction. Both kinds of evidence add to one
        // counter, since the test asks for zero in the end and not for an exact number.
        if (mine != 1) ++shared;
        // Neither thread gives its connection back until both have finished checking. Without this
        // wait one could roll back and overwrite held for the next round while the other still
        // compares.
        both.arrive_and_wait();
        c->Rollback();
      } catch (const Exception& e) {
        ++failures;
        ADD_FAILURE() << e.Message;
        // Takes this thread out of the barrier for good. A plain return would leave the other
        // thread waiting for a partner that does not come.
        both.arrive_and_drop();
        return;
      }
    }
  };
  if (!Postgres()) {
    // One writer at a time on the embedded database: the threads take turns, each on its own
    // connection, and the pool hands each the one the other just gave back.
    std::thread a([&] {
      for (int i = 0; i < Rounds; ++i) {
        auto c = db.Connect();
        // The other thread rolls back each of its inserts, so a count other than 0 would mean that
        // this reader saw a row that was not committed.
        EXPECT_EQ(Count(*c), 0);
      }
    });
    std::thread b([&] {
      for (int i = 0; i < Rounds; ++i) {
        auto c = db.Connect();
        c->BeginTransaction();
        c->Execute("INSERT INTO Postings VALUES (?, 1)", {Variant(i + 1)});
        c->Rollback();
      }
    });
    a.join();
    b.join();
    // At most two connections are out at a time, so no more than two can be left idle. There may
    // be just one, if the threads happened to take turns on it.
    EXPECT_LE(adodriver::IdleConnections(), 2u);
    return;
  }
  std::thread a(work, 0), b(work, 1);
  a.join();
  b.join();
  EXPECT_EQ(shared.load(), 0);
  EXPECT_EQ(failures.load(), 0);
}

TEST(PostgresPool, AConnectionKilledWhileIdleIsReplacedWithoutAnError) {
  if (zeltest::PostgresMissing()) GTEST_SKIP() << "no PostgreSQL test server";
  adodriver::ClearPool();
  zeltest::TestDatabase db(zeltest::Server::PostgreSQL);
  Variant pid;
  {
    auto c = db.Connect();
    // The id is kept outside the block. The connection itself goes idle when the block ends, and
    // only then is it killed.
    pid = c->Execute("SELECT pg_backend_pid()", {}).Rows[0][0];
  }
  // An unpooled session of its own, so admin cannot be the idle connection that it is about to
  // end.
  auto admin = adodriver::Connect(zeltest::PostgresConnectionString() + ";Pooling=false");
  admin->Execute("SELECT pg_terminate_backend(?)", {pid});
  // The server ends the backend a moment after it answers.
  for (int i = 0; i < 100; ++i) {
    // Waits at most 100 times 20 ms, about two seconds. Connecting before the backend has gone
    // could find the old session still answering.
    if (admin->Execute("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?", {pid}).Rows[0][0].AsInt64() == 0) break;
    usleep(20000);
  }
  auto c = db.Connect();
  EXPECT_NE(c->Execute("SELECT pg_backend_pid()", {}).Rows[0][0].AsInt64(), pid.AsInt64());
  adodriver::ClearPool();
}

// The PostgreSQL pool's cases that need a second session: one that watches or ends the first.
class PostgresSessions : public ::testing::Test {
 protected:
  void SetUp() override {
    if (zeltest::PostgresMissing()) GTEST_SKIP() << "no PostgreSQL test server";
    adodriver::ClearPool();
    db = std::make_unique<zeltest::TestDatabase>(zeltest::Server::PostgreSQL);
    admin = adodriver::Connect(zeltest::PostgresConnectionString() + ";Pooling=false");
  }
  void TearDown() override { adodriver::ClearPool(); }

  // The last statement the server received on the session `pid`, as another session sees it.
  AnsiString LastStatement(const Variant& pid) {
    // The session must still be alive: an ended one has no row in pg_stat_activity, and Rows[0]
    // would not exist.
    return admin->Execute("SELECT query FROM pg_stat_activity WHERE pid = ?", {pid}).Rows[0][0].AsString();
  }

  // Returns as soon as the backend has left the server's list. After about two seconds it returns
  // in any case, without reporting a failure.
  void Terminate(const Variant& pid) {
    admin->Execute("SELECT pg_terminate_backend(?)", {pid});
    // The server ends the backend a moment after it answers.
    for (int i = 0; i < 100; ++i) {
      if (admin->Execute("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?", {pid}).Rows[0][0].AsInt64() == 0)
        return;
      usleep(20000);
    }
  }

  // Both are made in SetUp and stay null when the test is skipped. Members are destroyed in
  // reverse order, so admin closes before the database goes.
  std::unique_ptr<zeltest::TestDatabase> db;
  std::unique_ptr<adodriver::Connection> admin;
};

TEST_F(PostgresSessions, ACheckoutOfAnUntouchedSessionSendsNothingAndAChangedOneIsReset) {
  Variant pid;
  {
    auto c = db->Connect();
    // The alias makes this text unlike any other statement, so finding it again later shows that
    // nothing was sent in between.
    pid = c->Execute("SELECT pg_backend_pid() AS zel_marker", {}).Rows[0][0];
  }
  {
    auto c = db->Connect();
    // Has to come before the first Execute on c, which would itself become the session's last
    // statement.
    EXPECT_EQ(LastStatement(pid), "SELECT pg_backend_pid() AS zel_marker") << "the checkout spoke to the server";
    // If this were a different session, the checks on settings and locks would prove nothing, so
    // the test stops here.
    ASSERT_EQ(c->Execute("SELECT pg_backend_pid()", {}).Rows[0][0].AsInt64(), pid.AsInt64());
    c->Execute("SET work_mem = '7MB'", {});
    // This kind of advisory lock belongs to the session and not to a transaction, so a rollback
    // alone does not release it.
    c->Execute("SELECT pg_advisory_lock(4711)", {});
  }
  auto c = db->Connect();
  ASSERT_EQ(c->Execute("SELECT pg_backend_pid()", {}).Rows[0][0].AsInt64(), pid.AsInt64());
  EXPECT_NE(c->Execute("SHOW work_mem", {}).Rows[0][0].AsString(), "7MB") << "a setting reached the next user";
  EXPECT_EQ(
      c->Execute("SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND pid = ?", {pid}).Rows[0][0].AsInt64(),
      0)
      << "an advisory lock reached the next user";
}

TEST_F(PostgresSessions, KeysChangedByAnotherSessionWhileIdleAreReadAgain) {
  // The first round looks the key up right after the checkout, the second runs a statement before
  // it. The second round finds the Rates table of the first, hence the DROP with IF EXISTS.
  for (bool statementFirst : {false, true}) {
    {
      auto c = db->Connect();
      c->Execute("DROP TABLE IF EXISTS Rates", {});
      c->Execute("CREATE TABLE Rates (Code INTEGER PRIMARY KEY, Other INTEGER)", {});
      // Makes the connection learn the old key before it goes idle, so there is something out of
      // date to hand back later.
      ASSERT_EQ(c->KeyColumns("Rates"), std::vector<AnsiString>{"code"});
    }
    auto other = adodriver::Connect(db->ConnectionString() + ";Pooling=false");
    other->Execute("DROP TABLE Rates", {});
    other->Execute("CREATE TABLE Rates (Code INTEGER, Other INTEGER PRIMARY KEY)", {});
    auto c = db->Connect();
    // The comparison of the tables rides the first statement, or is made by the look-up itself.
    if (statementFirst) c->Execute("SELECT 1", {});
    EXPECT_EQ(c->KeyColumns("Rates"), std::vector<AnsiString>{"other"}) << statementFirst;
  }
}

TEST_F(PostgresSessions, WorkBegunOnASessionEndedWhileIdleRunsOnANewOneExactlyOnce) {
  db->Connect()->Execute("CREATE TABLE Postings (Id INTEGER PRIMARY KEY)", {});
  // Takes the idle session out to learn its process id, gives it back and then ends it. The next
  // checkout therefore starts from a pool whose idle connection is dead.
  auto killIdle = [&] {
    Variant pid;
    {
      auto c = db->Connect();
      pid = c->Execute("SELECT pg_backend_pid()", {}).Rows[0][0];
    }
    Terminate(pid);
  };
  killIdle();
  {
    auto c = db->Connect();
    // Nothing has been done on the session since the checkout, so the transaction can begin on a
    // new connection without losing work.
    c->BeginTransaction();
    c->Execute("INSERT INTO Postings VALUES (1)", {});
    c->Commit();
  }
  killIdle();
  db->Connect()->Execute("INSERT INTO Postings VALUES (2)", {});
  // admin does not work in the test's schema, so the table name is qualified. A lost insert would
  // leave the count below 2, and a repeated one would break the primary key.
  EXPECT_EQ(admin->Execute("SELECT COUNT(*) FROM " + db->Location() + ".Postings", {}).Rows[0][0].AsInt64(), 2);
}

TEST(SqlitePool, AFileMadeAnewAtTheSamePathIsNotServedByTheOldConnection) {
  adodriver::ClearPool();
  zeltest::TestDatabase db(zeltest::Server::SQLite);
  {
    auto c = db.Connect();
    c->Execute("CREATE TABLE Old (Id INTEGER)", {});
  }
  // Without an idle connection on the old file the rest of the test would pass for no reason.
  ASSERT_EQ(adodriver::IdleConnections(), 1u);
  // Removing an open file on a Unix system takes away only its name. The idle connection still
  // holds the old database, and its WAL files go too so that they are not applied to the new one.
  for (const char* suffix : {"", "-wal", "-shm"}) std::remove((db.Location() + suffix).c_str());
  {
    auto fresh = adodriver::Connect(db.ConnectionString() + ";Pooling=false");
    fresh->Execute("CREATE TABLE New (Id INTEGER)", {});
  }
  auto c = db.Connect();
  EXPECT_TRUE(c->TableExists("New"));
  EXPECT_FALSE(c->TableExists("Old"));
  adodriver::ClearPool();
}

ZEL_INSTANTIATE_BOTH_SERVERS(Pool);

}  // namespace
