// The driver contract on both servers: exact money, parameters as values, transactions that survive
// a failed statement, constraints, byte order, catalogue look-ups and two connections at once.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ado/Driver.h"
#include "rtl/Exceptions.h"
#include "support/db/TestDatabase.h"

using adodriver::ColumnKind;
using adodriver::Connection;
using adodriver::ResultSet;

namespace {

class AdoDriver : public zeltest::BothServers {
 protected:
  void SetUp() override {
    BothServers::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // asked for here; otherwise Connect would run without a prepared database.
    if (IsSkipped() || HasFatalFailure()) return;
    conn = db.Connect();
  }

  // Lets one CREATE TABLE text serve both servers, for example MONEY on SQLite and NUMERIC(19,4)
  // on PostgreSQL for ftCurrency.
  AnsiString Type(const char* fieldType) const { return adodriver::TypeText(conn->Kind(), fieldType); }

  ResultSet Run(const AnsiString& sql, const std::vector<Variant>& params = {}) { return conn->Execute(sql, params); }

  // Expects exactly one row and returns its first column. With no rows the failure is recorded and
  // an empty Variant returned, so Rows[0] is not read out of range and the test can go on.
  Variant Scalar(const AnsiString& sql, const std::vector<Variant>& params = {}) {
    ResultSet r = Run(sql, params);
    EXPECT_EQ(r.Rows.size(), 1u) << sql;
    return r.Rows.empty() ? Variant() : r.Rows[0][0];
  }

  // The table name is joined into the SQL because a placeholder can stand for a value but not for
  // a name.
  long long Count(const AnsiString& table) { return Scalar("SELECT COUNT(*) FROM " + table).AsInt64(); }

  std::unique_ptr<Connection> conn;
};

// Amounts start as text so that no double rounds them before they reach the driver.
Currency Money(const char* text) { return Currency::Parse(text); }

// Odd Ids are credits and even ones debits, 5,000 rows of 0.01 each. Both sides must therefore
// come to exactly 50 and their difference to exactly 0.
TEST_P(AdoDriver, TenThousandCentsSumToExactlyOneHundred) {
  Run("CREATE TABLE Lines (Id INTEGER PRIMARY KEY, Credit " + Type("ftSmallint") + ", Amount " + Type("ftCurrency") +
      ")");
  // One transaction around all the inserts spares a commit for each of the 10,000 rows.
  conn->BeginTransaction();
  for (int i = 1; i <= 10000; ++i)
    Run("INSERT INTO Lines (Id, Credit, Amount) VALUES (?, ?, ?)", {i, i % 2, Money("0.01")});
  conn->Commit();

  // Compared inside SQL as well: a sum in floating point is off by a few units in the last place.
  ResultSet r =
      Run("SELECT SUM(Amount), CASE WHEN SUM(Amount) = 100 THEN 1 ELSE 0 END, "
          "SUM((1 - Credit) * Amount), SUM(Credit * Amount), "
          "CASE WHEN SUM((1 - Credit) * Amount) - SUM(Credit * Amount) = 0 THEN 1 ELSE 0 END FROM Lines");
  ASSERT_EQ(r.Rows.size(), 1u);
  EXPECT_EQ(r.Rows[0][0].AsCurrency(), Currency(100));
  EXPECT_EQ(r.Rows[0][1].AsInteger(), 1);
  EXPECT_EQ(r.Rows[0][2].AsCurrency(), Currency(50));
  EXPECT_EQ(r.Rows[0][3].AsCurrency(), Currency(50));
  EXPECT_EQ(r.Rows[0][4].AsInteger(), 1);
}

// 900,000,000,000 is 9.0e15 units of 1/10,000, just below 2^53 (about 9.007e15). Single amounts
// near it still fit a double, but sums of two or three go past the limit, where a total kept in
// floating point may lose the last decimal.
TEST_P(AdoDriver, LargeAndNegativeAmountsAreStoredReadAndSummedExactly) {
  Run("CREATE TABLE Entries (Id INTEGER PRIMARY KEY, Credit " + Type("ftSmallint") + ", Amount " + Type("ftCurrency") +
      ")");
  const char* amounts[] = {
      "900000000000.0000", "899999999999.9999", "-0.0001", "-123456789.1234", "0.0001", "900000000000.0001", "-0.5",
      "12345.6789"};
  Currency total;
  // Holds the total after each row, computed in Currency, to compare with the window sum that the
  // server builds in the same order.
  std::vector<Currency> running;
  for (int i = 0; i < 8; ++i) {
    Run("INSERT INTO Entries (Id, Credit, Amount) VALUES (?, ?, ?)", {i + 1, i % 2, Money(amounts[i])});
    total += Money(amounts[i]);
    running.push_back(total);
  }

  ResultSet rows =
      Run("SELECT Amount, (1 - Credit) * Amount, SUM(Amount) OVER (ORDER BY Id), "
          "SUM(Amount) OVER (ORDER BY Id ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) "
          "FROM Entries ORDER BY Id");
  ASSERT_EQ(rows.Rows.size(), 8u);
  EXPECT_EQ(rows.Columns[0].Kind, ColumnKind::Money);
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(rows.Rows[i][0].AsCurrency(), Money(amounts[i])) << amounts[i];
    // Credit is 1 for odd i, so the factor 1 - Credit turns those rows into zero and leaves the
    // others unchanged.
    EXPECT_EQ(rows.Rows[i][1].AsCurrency(), i % 2 ? Currency() : Money(amounts[i])) << amounts[i];
    EXPECT_EQ(rows.Rows[i][2].AsCurrency(), running[i]) << i;
    // The frame holds the current row and the one before it, so the first row stands alone. For i
    // = 2 the sum is 899999999999.9999 - 0.0001 = 899999999999.9998; a row that has left the frame
    // must leave no remainder behind.
    Currency pair = Money(amounts[i]) + (i > 0 ? Money(amounts[i - 1]) : Currency());
    EXPECT_EQ(rows.Rows[i][3].AsCurrency(), pair) << i;
  }
  EXPECT_EQ(Scalar("SELECT SUM(Amount) FROM Entries").AsCurrency(), total);
  // Past 2^53 units of 1/10,000 a double no longer holds every amount.
  EXPECT_EQ(Scalar("SELECT SUM(Amount) FROM Entries WHERE Id IN (1, 2, 6)").AsCurrency(), Money("2700000000000.0000"));
  EXPECT_EQ(Scalar("SELECT SUM(Amount) FROM Entries WHERE Id IN (2, 6)").AsCurrency(), Money("1800000000000"));
  // The smallest unit has to survive next to a large amount: 0.0001 + 900000000000.0001 =
  // 900000000000.0002.
  EXPECT_EQ(Scalar("SELECT SUM(Amount) FROM Entries WHERE Id IN (5, 6)").AsCurrency(), Money("900000000000.0002"));
  // UNION ALL keeps both equal rows, where UNION would fold them into one. The sum also runs over
  // a subquery here, not directly over the table's column.
  EXPECT_EQ(Scalar("SELECT SUM(Amount) FROM (SELECT Amount FROM Entries WHERE Id = 6 UNION ALL "
                   "SELECT Amount FROM Entries WHERE Id = 6) AS t")
                .AsCurrency(),
            Money("1800000000000.0002"));
  // 1 - 2 * Credit is 1 for a debit and -1 for a credit, so Ids 1, 3, 5 and 7 are added and 2, 4,
  // 6 and 8 subtracted.
  EXPECT_EQ(
      Scalar("SELECT SUM((1 - 2 * Credit) * Amount) FROM Entries").AsCurrency(),
      Money("900000000000") + Money("-0.0001") + Money("0.0001") + Money("-0.5") -
          (Money("899999999999.9999") + Money("-123456789.1234") + Money("900000000000.0001") + Money("12345.6789")));
  // SUM over no rows is NULL in SQL, not zero, and the driver has to pass that on.
  EXPECT_TRUE(Scalar("SELECT SUM(Amount) FROM Entries WHERE Id > 100").IsNull());
}

TEST_P(AdoDriver, SumsOfFloatingPointValuesStaySensible) {
  Run("CREATE TABLE Ratios (Id INTEGER, Ratio " + Type("ftFloat") + ")");
  for (int i = 0; i < 3; ++i) Run("INSERT INTO Ratios (Id, Ratio) VALUES (?, ?)", {i, 1.0 / 3.0});
  // A third has no exact binary form, hence the tolerance. It is still tight enough to show a sum
  // rounded to the four decimals of money: 3 * 0.3333 = 0.9999 would fail.
  EXPECT_NEAR(Scalar("SELECT SUM(Ratio) FROM Ratios").AsDouble(), 1.0, 1e-12);
}

TEST_P(AdoDriver, ColumnsReportTheirKindsSizesAndValues) {
  Run("CREATE TABLE Kinds (Code " + Type("ftString") + "(12), Num " + Type("ftInteger") + ", Small " +
      Type("ftSmallint") + ", Flag " + Type("ftBoolean") + ", Amount " + Type("ftCurrency") + ", Ratio " +
      Type("ftFloat") + ", Posted " + Type("ftDateTime") + ", Note " + Type("ftMemo") + ")");
  // A date is a count of whole days and a time a fraction of a day, so adding the two values gives
  // the full moment.
  TDateTime posted = EncodeDate(2024, 2, 29).Val + EncodeTime(13, 45, 10, 0).Val;
  Run("INSERT INTO Kinds VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      {"A1", 2000000000LL, 7, true, Money("-1234.5678"), 0.25, posted, "长的备注"});
  // An unassigned Variant() is stored as NULL just like Variant::Null(). Flag is the one column
  // given a value, which also puts this row second under ORDER BY Flag DESC.
  Run("INSERT INTO Kinds VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      {Variant::Null(), Variant(), Variant::Null(), false, Variant::Null(), Variant::Null(), Variant::Null(),
       Variant::Null()});

  ResultSet r =
      Run("SELECT Code, NUM, small, Flag, Amount, Ratio, Posted, Note, Code AS VoucherCode FROM kinds "
          "ORDER BY Flag DESC");
  const char* names[] = {"Code", "Num", "Small", "Flag", "Amount", "Ratio", "Posted", "Note", "VoucherCode"};
  // The kind follows the declared column type, not the value in a row. Flag is an Integer because
  // ftBoolean is declared SMALLINT, and an alias such as VoucherCode keeps the kind of its column.
  const ColumnKind kinds[] = {ColumnKind::Text,     ColumnKind::Integer, ColumnKind::Integer,
                              ColumnKind::Integer,  ColumnKind::Money,   ColumnKind::Float,
                              ColumnKind::DateTime, ColumnKind::Memo,    ColumnKind::Text};
  ASSERT_EQ(r.Columns.size(), 9u);
  for (size_t c = 0; c < 9; ++c) {
    // Compared without case, since PostgreSQL folds unquoted names to lower case.
    EXPECT_TRUE(SameText(r.Columns[c].Name, names[c])) << r.Columns[c].Name;
    EXPECT_EQ(r.Columns[c].Kind, kinds[c]) << names[c];
  }
  EXPECT_EQ(r.Columns[0].Size, 12);
  ASSERT_EQ(r.Rows.size(), 2u);
  const auto& row = r.Rows[0];
  EXPECT_EQ(row[0].AsString(), "A1");
  EXPECT_EQ(row[1].AsInt64(), 2000000000LL);
  EXPECT_EQ(row[2].AsInteger(), 7);
  EXPECT_EQ(row[3].AsInteger(), 1);
  EXPECT_EQ(row[4].AsCurrency(), Money("-1234.5678"));
  // 0.25 has an exact binary form, so plain equality is enough here.
  EXPECT_EQ(row[5].AsDouble(), 0.25);
  EXPECT_EQ(row[6].AsDateTime().IsoText(), "2024-02-29 13:45:10");
  EXPECT_EQ(row[7].AsString(), "长的备注");
  EXPECT_EQ(r.Rows[1][3].AsInteger(), 0);
  // Index 3 is left out because Flag was stored as false, which reads as 0 and not as NULL.
  for (size_t c : {0, 1, 2, 4, 5, 6, 7}) EXPECT_TRUE(r.Rows[1][c].IsNull()) << names[c];
  // A date compares with a date parameter.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Kinds WHERE Posted = ?", {posted}).AsInteger(), 1);
  // The parameter is midnight of the same day and the row is stamped 13:45:10, so it matches only
  // if the time of day was kept and is compared.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Kinds WHERE Posted > ?", {TDateTime(EncodeDate(2024, 2, 29))}).AsInteger(), 1);
}

TEST_P(AdoDriver, ParametersAreBoundAsValuesNeverSpliced) {
  Run("CREATE TABLE Notes (Id INTEGER PRIMARY KEY, Body " + Type("ftString") + "(200))");
  // Spliced into the SQL, the third text would close its literal and empty the table; the count of
  // 7 at the end shows that it stayed a value.
  const char* bodies[] = {"O'Brien", "say \"hi\"", "x'); DELETE FROM Notes; --", "?", "a\\b", "中文", ""};
  int id = 0;
  for (const char* body : bodies) Run("INSERT INTO Notes (Id, Body) VALUES (?, ?)", {++id, body});
  ResultSet r = Run("SELECT Body FROM Notes ORDER BY Id");
  ASSERT_EQ(r.Rows.size(), 7u);
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(r.Rows[i][0].AsString(), bodies[i]);
  EXPECT_EQ(Scalar("SELECT Id FROM Notes WHERE Body = ?", {"O'Brien"}).AsInteger(), 1);

  // Question marks inside literals, comments and doubled quotes are text, not placeholders.
  ResultSet q =
      Run("SELECT 'it''s ?' AS q, ? AS p /* ? */ FROM Notes WHERE Body = '?' -- ?\n AND Id = ?", {"value", 4});
  // Only two of the question marks are placeholders: "? AS p" takes "value" and "Id = ?" takes 4.
  // The line comment ends at the newline, so the Id condition after it still counts. Row 4 is the
  // one whose Body is "?".
  ASSERT_EQ(q.Rows.size(), 1u);
  EXPECT_EQ(q.Rows[0][0].AsString(), "it's ?");
  EXPECT_EQ(q.Rows[0][1].AsString(), "value");

  // Too few and too many values are both errors. Neither is filled up with NULL or cut off
  // silently.
  EXPECT_THROW(Run("SELECT Body FROM Notes WHERE Id = ?", {}), EDatabaseError);
  EXPECT_THROW(Run("SELECT Body FROM Notes WHERE Id = ?", {1, 2}), EDatabaseError);
  EXPECT_EQ(Count("Notes"), 7);
}

TEST_P(AdoDriver, TextsWithNulOrInvalidUtf8AreRefusedWholeOnBothServers) {
  Run("CREATE TABLE Notes (Id INTEGER PRIMARY KEY, Body " + Type("ftString") + "(200))");
  using namespace std::string_literals;
  // The s suffix builds each string with its full length; from a plain char pointer, "ab\0cd"
  // would end at the NUL.
  const std::string refused[] = {
      "ab\0cd"s,           // a NUL inside: PostgreSQL took the text as a C string and stored "ab"
      "\0"s,               // a NUL alone
      "caf\xE9",           // a Latin-1 byte
      "\xC0\xAF",          // an overlong form of '/'
      "\xED\xA0\x80",      // a surrogate
      "\xF4\x90\x80\x80",  // past U+10FFFF
      "\xE4\xB8",          // a character cut short
  };
  conn->BeginTransaction();
  for (const std::string& text : refused) {
    try {
      // Id 1 can be used for each text because no insert may succeed. Had one been stored, the
      // next would fail on the primary key, and the check of the message would tell that apart
      // from a refused text.
      Run("INSERT INTO Notes (Id, Body) VALUES (?, ?)", {1, AnsiString(text)});
      // ADD_FAILURE does not end the test, so the remaining texts are still tried.
      ADD_FAILURE() << "stored a text of " << text.size() << " bytes";
    } catch (const EDatabaseError& e) {
      EXPECT_TRUE(e.Message.Pos("NUL") > 0 || e.Message.Pos("UTF-8") > 0) << e.Message;
    }
  }
  // The rule holds for the statement as well as for its parameters: read as a C string this text
  // would shrink to "SELECT 1 AS a" and run without an error.
  EXPECT_THROW(Run(AnsiString("SELECT 1 AS a\0; DELETE FROM Notes"s)), EDatabaseError);
  // Nothing was stored and the transaction goes on.
  Run("INSERT INTO Notes (Id, Body) VALUES (?, ?)", {2, "中文 \xF0\x9F\x98\x80 end"});
  conn->Commit();
  EXPECT_EQ(Count("Notes"), 1);
  EXPECT_EQ(Scalar("SELECT Body FROM Notes WHERE Id = 2").AsString(), "中文 \xF0\x9F\x98\x80 end");
}

// PostgreSQL by itself refuses further statements in a transaction once one has failed, until a
// rollback to a savepoint or of the whole. SQLite usually carries on. Callers may rely on the
// second behaviour on both: a failed statement undoes itself alone.
TEST_P(AdoDriver, AFailedStatementLeavesTheTransactionUsable) {
  Run("CREATE TABLE Codes (Code " + Type("ftString") + "(10) PRIMARY KEY, Name " + Type("ftString") + "(20))");
  conn->BeginTransaction();
  Run("INSERT INTO Codes VALUES (?, ?)", {"1001", "Cash"});
  EXPECT_THROW(Run("INSERT INTO Codes VALUES (?, ?)", {"1001", "Again"}), EDatabaseError);
  EXPECT_THROW(Run("INSERT INTO Nowhere VALUES (1)"), EDatabaseError);
  EXPECT_THROW(Run("SELEC 1"), EDatabaseError);
  // After a duplicate key, a missing table and a syntax error the transaction must still be open,
  // with row 1001 in it.
  EXPECT_TRUE(conn->InTransaction());
  Run("INSERT INTO Codes VALUES (?, ?)", {"1002", "Bank"});
  // A text of several statements that fails part way leaves none of them behind.
  EXPECT_THROW(Run("INSERT INTO Codes VALUES ('1003', 'x'); INSERT INTO Codes VALUES ('1001', 'y')"), EDatabaseError);
  conn->Commit();
  EXPECT_FALSE(conn->InTransaction());
  ResultSet r = Run("SELECT Code, Name FROM Codes ORDER BY Code");
  // Rows 1001 and 1002 remain. The insert of 1003 was valid in itself but is undone together with
  // the statement that failed after it.
  ASSERT_EQ(r.Rows.size(), 2u);
  EXPECT_EQ(r.Rows[0][1].AsString(), "Cash");
  EXPECT_EQ(r.Rows[1][1].AsString(), "Bank");

  conn->BeginTransaction();
  Run("INSERT INTO Codes VALUES (?, ?)", {"1004", "Gone"});
  conn->Rollback();
  EXPECT_EQ(Count("Codes"), 2);
  // Commit without an open transaction throws, since the caller believes that something was saved.
  // Rollback does nothing then, so cleanup code may call it without asking first.
  EXPECT_THROW(conn->Commit(), EDatabaseError);
  EXPECT_NO_THROW(conn->Rollback());
}

// SQLite checks foreign keys only on connections where this has been switched on, so the test also
// shows that the driver's connections have it.
TEST_P(AdoDriver, UniqueAndForeignKeyViolationsAreDatabaseErrors) {
  Run("CREATE TABLE Accounts (Code " + Type("ftString") + "(10) PRIMARY KEY, Name " + Type("ftString") +
      "(20) UNIQUE)");
  Run("CREATE TABLE Postings (Id INTEGER PRIMARY KEY, Account " + Type("ftString") +
      "(10) NOT NULL REFERENCES Accounts (Code))");
  Run("INSERT INTO Accounts VALUES ('1001', 'Cash')");
  Run("INSERT INTO Postings VALUES (1, '1001')");
  EXPECT_THROW(Run("INSERT INTO Accounts VALUES ('1002', 'Cash')"), EDatabaseError);
  EXPECT_THROW(Run("INSERT INTO Postings VALUES (2, '9999')"), EDatabaseError);
  // A reference can break from either side: by deleting an account in use, or by pointing a
  // posting at an account that does not exist.
  EXPECT_THROW(Run("DELETE FROM Accounts WHERE Code = '1001'"), EDatabaseError);
  EXPECT_THROW(Run("UPDATE Postings SET Account = '9999'"), EDatabaseError);
  EXPECT_EQ(Count("Accounts"), 1);
  EXPECT_EQ(Scalar("SELECT Account FROM Postings").AsString(), "1001");
}

TEST_P(AdoDriver, TextOrdersByBytes) {
  Run("CREATE TABLE Words (W " + Type("ftString") + "(10))");
  for (const char* w : {"a", "中", "B", "", "b", "Z", "AB"}) Run("INSERT INTO Words VALUES (?)", {w});
  ResultSet r = Run("SELECT W FROM Words ORDER BY W");
  std::vector<AnsiString> got;
  for (const auto& row : r.Rows) got.push_back(row[0].AsString());
  // In UTF-8 capitals (from 0x41) come before small letters (from 0x61), and both before "中",
  // which starts with 0xE4. A language collation would place "a" beside "B" instead.
  EXPECT_EQ(got, (std::vector<AnsiString>{"", "AB", "B", "Z", "a", "b", "中"}));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Words WHERE W > 'Z'").AsInteger(), 3);
  EXPECT_EQ(Scalar("SELECT MAX(W) FROM Words").AsString(), "中");
}

TEST_P(AdoDriver, KeyColumnsArePrimaryElseFirstUnique) {
  // The key is declared as (B, A), against the order of the columns, and must be returned in the
  // key's own order.
  Run("CREATE TABLE TwoPart (A INTEGER, B VARCHAR(5), C INTEGER, PRIMARY KEY (B, A))");
  Run("CREATE TABLE OnlyUnique (Id INTEGER, Code VARCHAR(5) NOT NULL, Name VARCHAR(5), UNIQUE (Code, Name))");
  Run("CREATE TABLE KeyAndUnique (Code VARCHAR(5) UNIQUE, Id INTEGER PRIMARY KEY)");
  Run("CREATE TABLE Plain (X INTEGER)");
  // An index that is not unique identifies no row, so Plain still counts as a table without a key.
  Run("CREATE INDEX PlainX ON Plain (X)");
  // Names are compared in lower case because the servers may return them in different spellings.
  auto keys = [&](const char* table) {
    std::vector<AnsiString> lower;
    for (const AnsiString& k : conn->KeyColumns(table)) lower.push_back(LowerCase(k));
    return lower;
  };
  EXPECT_EQ(keys("TwoPart"), (std::vector<AnsiString>{"b", "a"}));
  EXPECT_EQ(keys("twopart"), (std::vector<AnsiString>{"b", "a"}));
  EXPECT_EQ(keys("ONLYUNIQUE"), (std::vector<AnsiString>{"code", "name"}));
  // The primary key wins although the unique column is declared before it.
  EXPECT_EQ(keys("KeyAndUnique"), (std::vector<AnsiString>{"id"}));
  EXPECT_TRUE(keys("Plain").empty());
  // A missing table gives an empty list like a table without a key; callers that need the
  // difference can ask TableExists.
  EXPECT_TRUE(keys("Missing").empty());
}

TEST_P(AdoDriver, TableExistsIgnoresCaseAndTakesNamesAsValues) {
  Run("CREATE TABLE VoucherLines (Id INTEGER)");
  EXPECT_TRUE(conn->TableExists("VoucherLines"));
  EXPECT_TRUE(conn->TableExists("voucherlines"));
  EXPECT_TRUE(conn->TableExists("VOUCHERLINES"));
  EXPECT_FALSE(conn->TableExists("Voucher"));
  // The quote in this name must reach the server as part of a value. The check after it shows that
  // the table is still there.
  EXPECT_FALSE(conn->TableExists("x'; DROP TABLE VoucherLines; --"));
  EXPECT_TRUE(conn->TableExists("VoucherLines"));
}

TEST_P(AdoDriver, TableNamesListTheTablesInOrderWithoutViews) {
  // Created in reverse order, so a list in order of creation would fail. The index and the view
  // must not appear in it.
  Run("CREATE TABLE Zebra (Id INTEGER PRIMARY KEY)");
  Run("CREATE TABLE Alpha (Id INTEGER)");
  Run("CREATE INDEX IX_Alpha ON Alpha (Id)");
  Run("CREATE VIEW Middle AS SELECT Id FROM Alpha");
  std::vector<AnsiString> names = conn->TableNames();
  for (AnsiString& name : names) name = LowerCase(name);
  EXPECT_EQ(names, (std::vector<AnsiString>{"alpha", "zebra"}));
}

TEST_P(AdoDriver, UncommittedWritesAreInvisibleToAnotherConnection) {
  Run("CREATE TABLE Vouchers (No INTEGER PRIMARY KEY)");
  auto other = db.Connect();
  conn->BeginTransaction();
  Run("INSERT INTO Vouchers VALUES (1)");
  EXPECT_EQ(Count("Vouchers"), 1);
  // This read runs on the same thread as the open transaction, so it has to return at once: if it
  // waited for the commit, the commit below could not be reached.
  EXPECT_EQ(other->Execute("SELECT COUNT(*) FROM Vouchers", {}).Rows[0][0].AsInteger(), 0);
  conn->Commit();
  EXPECT_EQ(other->Execute("SELECT COUNT(*) FROM Vouchers", {}).Rows[0][0].AsInteger(), 1);
}

TEST_P(AdoDriver, ConcurrentReadModifyWriteLosesNoUpdate) {
  Run("CREATE TABLE Balances (Id INTEGER PRIMARY KEY, Balance " + Type("ftCurrency") + ")");
  Run("INSERT INTO Balances VALUES (1, ?)", {Money("100.10")});
  auto other = db.Connect();
  // Both read the same balance; each then posts its change conditionally on what it read.
  Currency mine = Scalar("SELECT Balance FROM Balances WHERE Id = 1").AsCurrency();
  Currency theirs = other->Execute("SELECT Balance FROM Balances WHERE Id = 1", {}).Rows[0][0].AsCurrency();
  ASSERT_EQ(mine, theirs);

  conn->BeginTransaction();
  // The WHERE clause repeats the balance that was read, so the update hits a row only while nobody
  // has changed it. RowsAffected tells the writer which of the two happened.
  EXPECT_EQ(
      Run("UPDATE Balances SET Balance = ? WHERE Id = 1 AND Balance = ?", {mine + Currency(10), mine}).RowsAffected, 1);
  // Starts at -1 so that an update which did not run cannot be mistaken for one that matched no
  // row.
  long long theirRows = -1;
  AnsiString theirError;
  // The second writer needs its own thread because its statements may block until conn commits,
  // which this thread does below. Exceptions are caught inside, as one leaving a thread function
  // ends the whole program.
  std::thread writer([&] {
    // Waits for the first writer's lock, then finds the balance changed.
    try {
      other->BeginTransaction();
      theirRows =
          other
              ->Execute("UPDATE Balances SET Balance = ? WHERE Id = 1 AND Balance = ?", {theirs + Currency(20), theirs})
              .RowsAffected;
      if (theirRows == 1)
        other->Commit();
      else
        other->Rollback();
    } catch (const std::exception& e) {
      theirError = e.what();
    }
  });
  // Gives the writer time to reach the lock. The result does not hang on it: a writer that starts
  // late finds the balance changed as well.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  conn->Commit();
  // The join must come before theirRows and theirError are read, because the other thread writes
  // them without a lock.
  writer.join();
  EXPECT_EQ(theirError, "");
  EXPECT_EQ(theirRows, 0);
  // 100.10 + 10 = 110.10. Had the second update been applied too, it would have written 120.10
  // from its old reading and lost the first change.
  EXPECT_EQ(Scalar("SELECT Balance FROM Balances WHERE Id = 1").AsCurrency(), Money("110.10"));
}

TEST_P(AdoDriver, RowsAffectedCountsChangedRows) {
  Run("CREATE TABLE Items (Id INTEGER PRIMARY KEY, Qty INTEGER)");
  EXPECT_EQ(Run("INSERT INTO Items VALUES (1, 5), (2, 5), (3, 6)").RowsAffected, 3);
  EXPECT_EQ(Run("UPDATE Items SET Qty = 0 WHERE Qty = ?", {5}).RowsAffected, 2);
  EXPECT_EQ(Run("DELETE FROM Items WHERE Id = ?", {42}).RowsAffected, 0);
  EXPECT_EQ(Run("CREATE TABLE Other (X INTEGER)").RowsAffected, 0);
  // Rows returned by a SELECT are not changed rows, so the count is 0 here although three rows
  // come back.
  EXPECT_EQ(Run("SELECT * FROM Items").RowsAffected, 0);
}

// With a plain "=" a comparison to NULL is unknown and finds no row. The driver supplies the
// operator as text because the servers may spell it differently.
TEST_P(AdoDriver, NullSafeEqualsMatchesNulls) {
  Run("CREATE TABLE Pairs (A INTEGER, B INTEGER)");
  Run("INSERT INTO Pairs VALUES (NULL, 1), (2, 2)");
  AnsiString eq = conn->NullSafeEquals();
  EXPECT_EQ(Scalar("SELECT B FROM Pairs WHERE A " + eq + " ?", {Variant::Null()}).AsInteger(), 1);
  // The same operator must still compare ordinary values, so one statement text serves for both a
  // NULL and a non-NULL parameter.
  EXPECT_EQ(Scalar("SELECT B FROM Pairs WHERE A " + eq + " ?", {2}).AsInteger(), 2);
}

ZEL_INSTANTIATE_BOTH_SERVERS(AdoDriver);

}  // namespace
