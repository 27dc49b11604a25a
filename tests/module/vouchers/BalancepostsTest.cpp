// The balance poster on both servers: the worked cases, a long random run of posts and reversals
// checked against a recomputation from the lines, the caller's transaction, and two users posting
// to one balance row at once.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <thread>
#include <tuple>

#include "ado/ADODB.h"
#include "module/vouchers/MoneyPrint.h"
#include "module/vouchers/VoucherSchema.h"
#include "rtl/Exceptions.h"
#include "support/db/TestDatabase.h"
#include "vouchers/Balanceposts.h"

namespace {

// Posts single lines and whole vouchers to QM_A_BALANCE and compares the stored rows with figures
// worked out by hand or recomputed from the lines. A test fills a Line, Put appends it to an
// in-memory table, and the poster turns it into changes on the month columns of one row. The
// caller owns the transaction: Post in the fixture commits, or rolls back and rethrows. Results
// are read through a second connection, so a check sees what was committed and not what the poster
// still holds open.
constexpr int Inc = 1;

Currency Money(const char* text) { return Currency::Parse(text); }

// The defaults name one key (1001, no sub or section code, RMB) with zero amounts, so a test sets
// only what it is about, and an untouched Line can serve to look that row up.
struct Line {
  AnsiString Item = "1001", Sub, Sec, Curr = "RMB";
  Currency DB, CR, Qty;
};

// One balance row as stored: Amt_0..12, Qty_0..12, DBAmt_1..12, DBQty_1..12, RecCount.
struct BalanceRow {
  AnsiString ItemList;
  // Indexed by month, with 0 for the opening balance. Amt and Qty are balances at the month's end,
  // DBAmt and DBQty the debit turnover within it; element 0 of the turnovers has no column and
  // stays zero, so it never disturbs a comparison.
  std::array<Currency, 13> Amt{}, Qty{}, DBAmt{}, DBQty{};
  int RecCount = 0;
  bool operator==(const BalanceRow&) const = default;
};

std::ostream& operator<<(std::ostream& os, const BalanceRow& r) {
  os << r.ItemList << " RecCount=" << r.RecCount;
  for (int k = 0; k <= 12; ++k)
    os << " [" << k << "] Amt=" << r.Amt[k].ToString() << " Qty=" << r.Qty[k].ToString()
       << " DBAmt=" << r.DBAmt[k].ToString() << " DBQty=" << r.DBQty[k].ToString();
  return os;
}

using BalanceKey = std::tuple<int, AnsiString, AnsiString, AnsiString, AnsiString>;  // year, codes

// Each test gets a fresh schema, a poster side (connection, query, line table) and a separate
// reader.
class BalancePost : public zeltest::BothServers {
 protected:
  void SetUp() override {
    BothServers::SetUp();
    // A skip in the base SetUp returns only from that function, so it has to be tested here before
    // the database is used.
    if (IsSkipped()) return;
    voutest::CreateVoucherSchema(*db.Connect(), Inc);
    connection = std::make_unique<TADOConnection>(nullptr);
    connection->SetConnectionString(db.ConnectionString());
    connection->LoginPrompt = false;
    query = std::make_unique<TADOQuery>(nullptr);
    query->SetConnection(connection.get());
    lines = MakeLineTable();
    reader = db.Connect();
  }

  // Static, because the tests with several users build a table for each of them. The codes in the
  // tests must fit these widths: 4 for Item, 8 for Sub_Id, 4 for Sec_Id, 3 for Curr_Id.
  static std::unique_ptr<TADODataSet> MakeLineTable() {
    auto table = std::make_unique<TADODataSet>(nullptr);
    table->FieldDefs()->Add("Item", ftString, 4);
    table->FieldDefs()->Add("Sub_Id", ftString, 8);
    table->FieldDefs()->Add("Sec_Id", ftString, 4);
    table->FieldDefs()->Add("Curr_Id", ftString, 3);
    table->FieldDefs()->Add("Quantity", ftCurrency);
    table->FieldDefs()->Add("DBAmount", ftCurrency);
    table->FieldDefs()->Add("CRAmount", ftCurrency);
    table->CreateDataSet();
    return table;
  }

  // The appended record stays the current one, and that is the record PostBalanceLine posts.
  // Earlier lines remain in the table without being posted again.
  static void Put(TDataSet* table, const Line& l) {
    table->Append();
    table->FieldByName("Item")->SetAsString(l.Item);
    table->FieldByName("Sub_Id")->SetAsString(l.Sub);
    table->FieldByName("Sec_Id")->SetAsString(l.Sec);
    table->FieldByName("Curr_Id")->SetAsString(l.Curr);
    table->FieldByName("Quantity")->SetAsCurrency(l.Qty);
    table->FieldByName("DBAmount")->SetAsCurrency(l.DB);
    table->FieldByName("CRAmount")->SetAsCurrency(l.CR);
    table->Post();
  }

  // Posts (or reverses) one line in a transaction of its own, as a voucher posting does.
  void Post(const Line& l, int month, bool reverse = false, int year = 2008) {
    // The line table is in memory and outside the transaction, so a rollback does not remove the
    // line from it.
    Put(lines.get(), l);
    connection->BeginTrans();
    try {
      PostBalanceLine(Inc, year, month, lines.get(), query.get(), reverse);
      connection->CommitTrans();
    } catch (...) {
      connection->RollbackTrans();
      // Rethrown after the rollback so that a test can expect the failure and then find the table
      // as it was before.
      throw;
    }
  }

  std::map<BalanceKey, BalanceRow> ReadAll() {
    adodriver::ResultSet r = reader->Execute("SELECT * FROM QM_A_BALANCE ORDER BY IsYear, ItemList, Curr_Id", {});
    // Finds a column by name, ignoring case. A missing column throws instead of yielding a wrong
    // index.
    auto col = [&](const char* name) {
      for (size_t i = 0; i < r.Columns.size(); ++i)
        if (SameText(r.Columns[i].Name, name)) return i;
      throw EDatabaseError(AnsiString("no column ") + name);
    };
    std::map<BalanceKey, BalanceRow> rows;
    for (const auto& v : r.Rows) {
      EXPECT_EQ(v[col("Inc")].AsInteger(), Inc);
      BalanceKey key{v[col("IsYear")].AsInteger(), v[col("Item")].AsString(), v[col("Sub_Id")].AsString(),
                     v[col("Sec_Id")].AsString(), v[col("Curr_Id")].AsString()};
      BalanceRow row;
      row.ItemList = v[col("ItemList")].AsString();
      for (int k = 0; k <= 12; ++k) {
        row.Amt[k] = v[col(("Amt_" + IntToStr(k)).c_str())].AsCurrency();
        row.Qty[k] = v[col(("Qty_" + IntToStr(k)).c_str())].AsCurrency();
        if (k > 0) {
          row.DBAmt[k] = v[col(("DBAmt_" + IntToStr(k)).c_str())].AsCurrency();
          row.DBQty[k] = v[col(("DBQty_" + IntToStr(k)).c_str())].AsCurrency();
        }
      }
      row.RecCount = v[col("RecCount")].AsInteger();
      // emplace refuses a key it already holds, so a second row for the same year and codes fails
      // whichever test is reading.
      EXPECT_TRUE(rows.emplace(key, row).second) << "two rows for one key";
    }
    return rows;
  }

  // An empty result means that no row is stored, which is how the tests tell a deleted row from
  // one full of zeros.
  std::optional<BalanceRow> Row(const Line& l, int year = 2008) {
    auto rows = ReadAll();
    auto it = rows.find(BalanceKey{year, l.Item, l.Sub, l.Sec, l.Curr});
    if (it == rows.end()) return std::nullopt;
    return it->second;
  }

  // Members are destroyed in reverse order, so the query goes before the connection it uses.
  std::unique_ptr<TADOConnection> connection;
  std::unique_ptr<TADOQuery> query;
  std::unique_ptr<TADODataSet> lines;
  std::unique_ptr<adodriver::Connection> reader;
};

TEST_P(BalancePost, DebitLineCreatesTheRowFromItsMonthOn) {
  Line l;
  l.DB = 100;
  Post(l, 3);
  auto row = Row(l);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->ItemList, "1001..");
  EXPECT_EQ(row->RecCount, 1);
  EXPECT_EQ(row->DBAmt[3], Currency(100));
  // A debit of 100 in month 3 leaves Amt_0 to Amt_2 at 0 and raises Amt_3 to Amt_12 to 100, since
  // every later month end carries it.
  for (int k = 0; k <= 12; ++k) EXPECT_EQ(row->Amt[k], Currency(k >= 3 ? 100 : 0)) << "Amt_" << k;
  for (int k = 1; k <= 12; ++k) EXPECT_EQ(row->DBAmt[k], Currency(k == 3 ? 100 : 0)) << "DBAmt_" << k;
}

TEST_P(BalancePost, CreditLineLowersTheBalanceAndLeavesTheDebitTurnover) {
  Line debit, credit;
  debit.DB = 100;
  credit.CR = 40;
  Post(debit, 3);
  Post(credit, 5);
  auto row = Row(debit);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->DBAmt[5], Currency(0));
  for (int k = 5; k <= 12; ++k) EXPECT_EQ(row->Amt[k], Currency(60)) << "Amt_" << k;
  EXPECT_EQ(row->Amt[4], Currency(100));
  // No credit column is read here; the credit of a month follows from its neighbours: 100 at the
  // end of month 4, plus 0 debit in month 5, minus 60 at its end, gives 40.
  EXPECT_EQ(row->Amt[4] + row->DBAmt[5] - row->Amt[5], Currency(40));  // the credit turnover
  EXPECT_EQ(row->RecCount, 2);
}

TEST_P(BalancePost, ReversingRestoresEveryColumnAndDropsAnEmptyRow) {
  Line debit, credit;
  debit.DB = Money("100.25");
  debit.Qty = Money("3.5");
  credit.CR = 40;
  Post(debit, 3);
  auto before = Row(debit);
  Post(credit, 5);
  Post(credit, 5, true);
  // Compares the whole row, RecCount and quantities included, so a reversal that left a trace in
  // any column read would show.
  EXPECT_EQ(Row(debit), before);
  Post(debit, 3, true);
  EXPECT_FALSE(Row(debit));
}

TEST_P(BalancePost, OpeningBalanceFillsEveryMonthEndButNoTurnover) {
  Line l;
  l.DB = 500;
  Post(l, 0);
  auto row = Row(l);
  ASSERT_TRUE(row);
  // Month 0 is not counted in RecCount, so a count of 0 alone must not get a row deleted: this one
  // still holds 500 in every balance.
  EXPECT_EQ(row->RecCount, 0);
  for (int k = 0; k <= 12; ++k) EXPECT_EQ(row->Amt[k], Currency(500)) << "Amt_" << k;
  for (int k = 1; k <= 12; ++k) EXPECT_EQ(row->DBAmt[k], Currency(0)) << "DBAmt_" << k;
  Post(l, 0, true);
  EXPECT_FALSE(Row(l));
}

TEST_P(BalancePost, QuantityGoesWithTheSideOfTheAmount) {
  struct Case {
    const char* name;
    bool credit;
    Currency dbQty6, qty6;
  };
  // The line's quantity is 7 in both cases. On a debit it adds to DBQty and Qty; on a credit it
  // leaves DBQty alone and lowers Qty to -7.
  const Case cases[] = {
      {"debit line", false, 7, 7},
      {"credit line", true, 0, -7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Line l;
    // The cases share one database, so each takes its own account to keep the first case's
    // quantity out of the second's row.
    l.Item = c.credit ? "1002" : "1001";
    (c.credit ? l.CR : l.DB) = 70;
    l.Qty = 7;
    Post(l, 6);
    auto row = Row(l);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->DBQty[6], c.dbQty6);
    EXPECT_EQ(row->Qty[5], Currency(0));
    for (int k = 6; k <= 12; ++k) EXPECT_EQ(row->Qty[k], c.qty6) << "Qty_" << k;
  }
}

// An opening quantity without an amount is carried by the opening balances, so its row stays. It
// counts as it stands (a negative one stays negative), and the same line takes it out again.
TEST_P(BalancePost, RowWithOnlyAQuantityIsKept) {
  for (int qty : {12, -12}) {
    SCOPED_TRACE(qty);
    Line l;
    l.Qty = qty;
    // With neither a debit nor a credit there is no side to give the quantity a sign, so 12 is
    // stored as 12 and -12 as -12.
    Post(l, 0);
    auto row = Row(l);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Qty[0], Currency(qty));
    EXPECT_EQ(row->Qty[12], Currency(qty));
    Post(l, 0, true);
    EXPECT_FALSE(Row(l));
  }
}

TEST_P(BalancePost, EachCodeCombinationHasItsOwnRow) {
  Line a, b, c, d, e;
  b.Sub = "01";
  c.Sub = "01";
  c.Sec = "A";
  d.Curr = "USD";
  e.Item = "a'b";  // a quote in a code is a value, never SQL
  e.Sub = "x'--";
  for (Line* l : {&a, &b, &c, &d, &e}) {
    l->DB = 10;
    Post(*l, 1);
  }
  Post(a, 1, false, 2009);
  auto rows = ReadAll();
  // Five code combinations in 2008 plus the first one again in 2009.
  EXPECT_EQ(rows.size(), 6u);
  // ItemList keeps both dots even when a code is empty, as in "1001.." for an account alone.
  EXPECT_EQ(Row(c)->ItemList, "1001.01.A");
  EXPECT_EQ(Row(e)->ItemList, "a'b.x'--.");
  EXPECT_EQ(Row(a)->Amt[1], Currency(10));
  EXPECT_EQ(Row(a, 2009)->Amt[1], Currency(10));
}

TEST_P(BalancePost, RowWithNullCodesIsFoundAsEmptyCodes) {
  reader->Execute(
      "INSERT INTO QM_A_BALANCE (Inc, IsYear, ItemList, Item, Sub_Id, Sec_Id, Curr_Id, Amt_0, Amt_12) "
      "VALUES (1, 2008, '1001..', '1001', NULL, NULL, 'RMB', 5, 5)",
      {});
  Line l;
  l.DB = 1;
  Post(l, 12);
  adodriver::ResultSet r = reader->Execute("SELECT Amt_12 FROM QM_A_BALANCE", {});
  // A single row shows that the post went into the NULL-coded row, 5 + 1 = 6, and did not insert
  // another with empty codes.
  ASSERT_EQ(r.Rows.size(), 1u);
  EXPECT_EQ(r.Rows[0][0].AsCurrency(), Currency(6));
}

// A balance that a report tool or an older version wrote by SQL arithmetic, stored on SQLite as a
// REAL with more decimals than an amount has: it reads as the amount, and the next post finds it.
TEST_P(BalancePost, RowWrittenBySqlArithmeticTakesTheNextPost) {
  Line l;
  l.DB = Money("10");
  Post(l, 3);
  // The two columns are changed independently, so the checks below also show that a post adds its
  // amount to each stored month instead of deriving one month from another: Amt_12 goes from 10 to
  // 10.30 and then to 10.31.
  reader->Execute("UPDATE QM_A_BALANCE SET Amt_3 = -23676.78999999999, Amt_12 = Amt_12 + 0.1 + 0.2", {});
  ASSERT_EQ(Row(l)->Amt[3], Money("-23676.79"));
  l.DB = Money("0.01");
  EXPECT_NO_THROW(Post(l, 3));
  EXPECT_EQ(Row(l)->Amt[3], Money("-23676.78"));
  EXPECT_EQ(Row(l)->Amt[12], Money("10.31"));
  EXPECT_EQ(Row(l)->DBAmt[3], Money("10.01"));
}

TEST_P(BalancePost, SumsAreExact) {
  Line cent, large;
  cent.DB = Money("0.01");
  large.Item = "1002";
  large.DB = Money("123456789012.34");
  // 300 cents over 12 months make 25 posts a month: 0.25 at the end of month 1 and 3.00 at the end
  // of month 12. Binary fractions could drift over so many additions.
  for (int i = 0; i < 300; ++i) Post(cent, 1 + i % 12);
  Post(large, 1);
  Post(large, 2);
  EXPECT_EQ(Row(cent)->Amt[12], Money("3.00"));
  EXPECT_EQ(Row(cent)->Amt[1], Money("0.25"));
  EXPECT_EQ(Row(large)->Amt[12], Money("246913578024.68"));
}

TEST_P(BalancePost, FailureLeavesTheCallerToRollBack) {
  Line good, unknown, huge;
  good.DB = 10;
  unknown.Item = "9999";  // no such account: the server refuses the new row
  unknown.DB = 10;
  // Fits once, but twice this is 1,000,000,000,000,000, beyond the roughly 922 trillion that a
  // 64-bit count of ten-thousandths can hold.
  huge.DB = Currency(500000000000000LL);

  Put(lines.get(), good);
  connection->BeginTrans();
  // Succeeds inside the transaction that the next line breaks, so the empty table after the
  // rollback shows that the poster had committed nothing by itself.
  PostBalanceLine(Inc, 2008, 1, lines.get(), query.get(), false);
  Put(lines.get(), unknown);
  EXPECT_THROW(PostBalanceLine(Inc, 2008, 1, lines.get(), query.get(), false), EDatabaseError);
  // The query must be closed after a failure too, since the caller goes on using it for the next
  // posting.
  EXPECT_FALSE(query->Active());
  connection->RollbackTrans();
  EXPECT_TRUE(ReadAll().empty());

  Post(huge, 1);
  EXPECT_THROW(Post(huge, 1), EConvertError);  // past the money range: nothing half-written
  EXPECT_EQ(Row(huge)->Amt[1], huge.DB);
  EXPECT_THROW(Post(good, 13), EDatabaseError);
  EXPECT_THROW(Post(good, -1), EDatabaseError);
  // Only the row of the huge line remains; the refused months 13 and -1 have left none for the
  // good line.
  EXPECT_EQ(ReadAll().size(), 1u);
}

// Posts a run of random lines, takes a random part of them out again, and finds the table equal
// to a recomputation from the lines that stay posted.
TEST_P(BalancePost, RandomPostsAndReversalsMatchARecomputation) {
  // A new seed each run widens the coverage; the trace prints it on failure, so the same run can
  // be repeated by putting that number here.
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 random(seed);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char* items[] = {"1001", "1002", "2121", "a'b"};
  const char* subs[] = {"", "01", "0102"};
  const char* secs[] = {"", "A"};
  const char* currs[] = {"RMB", "USD"};

  struct Posted {
    Line L;
    int Year, Month;
  };
  std::vector<Posted> posted;
  // Takes out one random posted line with the year and month it was posted to, then forgets it so
  // that it cannot be reversed twice. The list must not be empty, as pick(0) would divide by zero.
  auto reverseOne = [&] {
    size_t i = static_cast<size_t>(pick(static_cast<int>(posted.size())));
    Post(posted[i].L, posted[i].Month, true, posted[i].Year);
    posted.erase(posted.begin() + static_cast<long>(i));
  };
  for (int n = 0; n < 160; ++n) {
    Posted p;
    p.L.Item = items[pick(4)];
    p.L.Sub = subs[pick(3)];
    p.L.Sec = secs[pick(2)];
    p.L.Curr = currs[pick(2)];
    // Scaled values count ten-thousandths, so this gives whole cents from 0.01 to 1,000,000.00. It
    // is never zero: the recomputation picks the side by whether DB is zero, and a line without an
    // amount would follow another quantity rule.
    Currency amount = Currency::FromScaled(static_cast<int64_t>(random() % 100000000) * 100 + 100);
    if (pick(2))
      p.L.DB = amount;
    else
      p.L.CR = amount;
    if (pick(3) == 0) p.L.Qty = Currency::FromScaled(static_cast<int64_t>(random() % 10000000));
    p.Year = 2008 + pick(2);
    // 0 to 12, so opening balances are mixed with ordinary months.
    p.Month = pick(13);
    Post(p.L, p.Month, false, p.Year);
    posted.push_back(p);
    if (pick(4) == 0) reverseOne();
  }
  while (posted.size() > 60) reverseOne();

  // Keys whose lines were all reversed get no entry here, so the final comparison also demands
  // that their rows were deleted.
  std::map<BalanceKey, BalanceRow> expected;
  for (const Posted& p : posted) {
    BalanceRow& r = expected[BalanceKey{p.Year, p.L.Item, p.L.Sub, p.L.Sec, p.L.Curr}];
    r.ItemList = p.L.Item + "." + p.L.Sub + "." + p.L.Sec;
    Currency qdb = p.L.DB.IsZero() ? Currency() : p.L.Qty;
    Currency qcr = p.L.DB.IsZero() ? p.L.Qty : Currency();
    if (p.Month > 0) {
      r.DBAmt[p.Month] += p.L.DB;
      r.DBQty[p.Month] += qdb;
      r.RecCount += 1;
    }
    // For month 0 the loop starts at the opening balance itself, while the turnover and RecCount
    // above are skipped.
    for (int k = p.Month; k <= 12; ++k) {
      r.Amt[k] += p.L.DB - p.L.CR;
      r.Qty[k] += qdb - qcr;
    }
  }
  EXPECT_EQ(ReadAll(), expected);
}

// A second user posts to the same row between this poster's read and its write: the write finds
// the row changed and fails, so the caller's rollback loses nothing and a retry adds both.
TEST_P(BalancePost, ConcurrentPostBetweenReadAndWriteFailsInsteadOfOverwriting) {
  if (GetParam() == zeltest::Server::SQLite)
    GTEST_SKIP() << "SQLite queues writers at BEGIN, so no one can write between the read and the write";
  Line l;
  l.DB = 100;
  Post(l, 4);

  TADOConnection other(nullptr);
  other.SetConnectionString(db.ConnectionString());
  TADOQuery otherQuery(nullptr);
  otherQuery.SetConnection(&other);
  auto otherLines = MakeLineTable();
  Line second;
  second.DB = 7;
  Put(otherLines.get(), second);
  bool interfered = false;
  // Runs once the poster's query has opened its result, before the write. The flag lets the other
  // user post only once, however often the query opens again.
  query->AfterOpen = [&](TDataSet*) {
    if (interfered) return;
    interfered = true;
    other.BeginTrans();
    PostBalanceLine(Inc, 2008, 4, otherLines.get(), &otherQuery, false);
    other.CommitTrans();
  };
  EXPECT_THROW(Post(l, 4), EDatabaseError);
  EXPECT_TRUE(interfered);
  // 100 from the first post and 7 from the other user; the failed post has added nothing.
  EXPECT_EQ(Row(l)->Amt[4], Currency(107));
  EXPECT_EQ(Row(l)->RecCount, 2);
  // The hook holds references to locals of this test, and the query outlives them.
  query->AfterOpen = nullptr;
  // The retry reads the row afresh and so adds to 107, giving 207.
  Post(l, 4);
  EXPECT_EQ(Row(l)->Amt[12], Currency(207));
  EXPECT_EQ(Row(l)->RecCount, 3);
}

// Several users post to one balance row at the same time, each retrying a posting that failed
// and was rolled back: every line arrives exactly once.
TEST_P(BalancePost, ParallelPostersLoseNothing) {
  constexpr int Users = 4, LinesEach = 15;
  std::vector<std::thread> users;
  std::atomic<int> failures{0};
  for (int u = 0; u < Users; ++u) {
    // u is captured by value because the loop goes on changing it; the rest is by reference, which
    // holds because the threads are joined before this scope ends. Each thread has its own
    // connection, query and line table.
    users.emplace_back([&, u] {
      TADOConnection c(nullptr);
      c.SetConnectionString(db.ConnectionString());
      TADOQuery q(nullptr);
      q.SetConnection(&c);
      auto table = MakeLineTable();
      Line l;
      l.DB = Currency::FromScaled((u + 1) * 100);  // user u posts 0.0(u+1) a line
      Put(table.get(), l);
      for (int n = 0; n < LinesEach; ++n) {
        for (int attempt = 0;; ++attempt) {
          c.BeginTrans();
          try {
            // 15 lines fall on months 1 to 12 and then 1 to 3; all of them reach Amt_12, which the
            // final check relies on.
            PostBalanceLine(Inc, 2008, 1 + n % 12, table.get(), &q, false);
            c.CommitTrans();
            break;
          } catch (const Exception&) {
            c.RollbackTrans();
            ++failures;
            // Bounds the retries, so a posting that can never succeed does not loop forever.
            if (attempt > 200) throw;
          }
        }
      }
    });
  }
  for (auto& t : users) t.join();
  Line l;
  auto row = Row(l);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->RecCount, Users * LinesEach);
  // 15 lines from each user at 0.01, 0.02, 0.03 and 0.04 make 15 x 0.10 = 1.50.
  EXPECT_EQ(row->Amt[12], Currency::FromScaled(100 * LinesEach * (1 + 2 + 3 + 4)));
  // Recorded but not checked, since the number of collisions depends on timing.
  RecordProperty("retries", failures.load());
}

// A voucher's lines posted in one call, their rows read at once, leave the rows that posting them
// one by one leaves: two lines of one key, a row with NULL codes, a row emptied and made again
// within the call; taking them out in one call empties the table.
TEST_P(BalancePost, LinesOfOneCallMatchTheSameLinesPostedOneByOne) {
  // Year 2008 takes the lines in one call and 2009 takes them singly, so both start with the same
  // NULL-coded row.
  for (int year : {2008, 2009})
    reader->Execute(
        "INSERT INTO QM_A_BALANCE (Inc, IsYear, ItemList, Item, Sub_Id, Sec_Id, Curr_Id, Amt_0) "
        "VALUES (1, ?, '1002..', '1002', NULL, NULL, 'RMB', 0)",
        {Variant(year)});
  Line a, b, c, debit5, credit5, debit2;
  a.DB = Money("10.01");
  b.DB = Money("0.02");
  c.Item = "1002";
  c.CR = Money("10.03");
  c.Qty = Money("3");
  debit5.Item = credit5.Item = debit2.Item = "2121";
  debit5.Sub = credit5.Sub = debit2.Sub = "01";
  debit5.DB = 5;
  credit5.CR = 5;
  debit2.DB = 2;
  const std::vector<Line> voucher{a, b, c, debit5, credit5, debit2};

  // In month 0 the 5 and -5 on 2121.01 leave nothing in the row before the 2 arrives, while in
  // month 4 the debit turnover of 5 and the RecCount keep it alive.
  for (int month : {0, 4}) {
    SCOPED_TRACE(testing::Message() << "month " << month);
    auto all = MakeLineTable();
    for (const Line& l : voucher) Put(all.get(), l);
    connection->BeginTrans();
    PostBalanceLines(Inc, 2008, month, all.get(), query.get(), false);
    connection->CommitTrans();
    for (const Line& l : voucher) Post(l, month, false, 2009);

    std::map<BalanceKey, BalanceRow> inOneCall, oneByOne;
    for (const auto& [key, row] : ReadAll()) {
      BalanceKey codes = key;
      // The year is blanked so that the rows of both years have the same keys and can be compared.
      std::get<0>(codes) = 0;
      (std::get<0>(key) == 2008 ? inOneCall : oneByOne)[codes] = row;
    }
    EXPECT_EQ(inOneCall, oneByOne);
    // The comparison would also hold if both ways had lost this row, so its presence is checked
    // separately.
    EXPECT_EQ(inOneCall.count(BalanceKey{0, "2121", "01", "", "RMB"}), 1u);

    connection->BeginTrans();
    PostBalanceLines(Inc, 2008, month, all.get(), query.get(), true);
    connection->CommitTrans();
    for (const Line& l : voucher) Post(l, month, true, 2009);
    EXPECT_TRUE(ReadAll().empty());
    // The reversal has also removed the two NULL-coded rows, and the month 4 pass needs them
    // again.
    if (month == 0)
      for (int year : {2008, 2009})
        reader->Execute(
            "INSERT INTO QM_A_BALANCE (Inc, IsYear, ItemList, Item, Sub_Id, Sec_Id, Curr_Id, Amt_0) "
            "VALUES (1, ?, '1002..', '1002', NULL, NULL, 'RMB', 0)",
            {Variant(year)});
  }
}

// Runs every TEST_P above once for each server; GetParam() tells a test which one it is on.
ZEL_INSTANTIATE_BOTH_SERVERS(BalancePost);

}  // namespace
