// TableMaintenance against real databases, through the test host's services.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/ModuleExports.h"
#include "frame/Userforms.h"
#include "rtl/Exceptions.h"
#include "support/db/TestDatabase.h"
#include "support/host/TestHost.h"

namespace {

// The order is part of what is tested: the host must be asked about the tables in this sequence,
// and a test cuts the list by position, where entry 3 (counted from zero) is QM_A_CURRENCY. A
// table added elsewhere in the schema run has to be added at the same place here.
const std::vector<std::string> TableNames = {
    "QM_A_ITEM",   "QM_A_SUBITEM", "QM_A_SECTION", "QM_A_CURRENCY", "QM_A_CURRRATE", "QM_A_VOUCHER",
    "QM_A_NUMBER", "QM_A_BOOKS",   "QM_A_BALANCE", "QM_A_GENERAL",  "QM_A_MACRO",    "QM_A_PAGES",
};
// Sorted by owning table in the order of TableNames, and within a table in the order the indexes
// are created, because the first test builds its expected statement list by walking this one.
const std::vector<std::string> IndexNames = {
    "IX_QM_A_BOOKS_YEAR", "IX_QM_A_BOOKS_ITEM", "IX_QM_A_BALAN_YEAR", "IX_QM_A_BALAN_ITEM", "IX_QM_A_GENERAL_ITEM",
};
// The opening value is the table count negated, then comes one step for each table, then a closing
// 0. The same sequence is expected after a full creation, after a run with nothing to do and after
// a failure.
const std::vector<int> FullProgress = {-12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0};

class TableMaintenanceTest : public zeltest::BothServers {
 protected:
  void SetUp() override {
    BothServers::SetUp();
    // A skip raised in the base class leaves just the base's function, so the test is asked here
    // whether it was skipped before a host is built on the database.
    if (IsSkipped()) return;
    host = std::make_unique<zeltest::TestHost>(db);
    form = host->NewHostForm();
  }

  // The export as the host finds it.
  bool Run() {
    // RTLD_DEFAULT searches the symbols of the running program, so the lookup succeeds only while
    // the function is exported under this plain, unmangled name.
    auto maintain = reinterpret_cast<TTableMaintenanceFunc>(dlsym(RTLD_DEFAULT, "TableMaintenance"));
    EXPECT_NE(maintain, nullptr);
    return maintain(form);
  }

  bool TableExists(const std::string& name) { return host->Database().TableExists(name); }

  bool IndexExists(const std::string& name) {
    if (db.Server() == zeltest::Server::SQLite)
      return !host->Sql("SELECT name FROM sqlite_master WHERE type = 'index' AND name = ?", {Variant(name)})
                  .Rows.empty();
    // PostgreSQL folds unquoted identifiers to lower case, so the name is lowered before the
    // comparison. The schema condition keeps an index of the same name in another schema from
    // counting.
    return !host->Sql("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema() AND indexname = ?",
                      {Variant(AnsiString(name).LowerCase())})
                .Rows.empty();
  }

  // The condition 1 = 0 returns no rows but still describes the columns. Upper-casing the names
  // lets one expectation serve both servers, whatever case each reports.
  std::vector<std::string> Columns(const std::string& table) {
    std::vector<std::string> names;
    for (const adodriver::Column& c : host->Sql("SELECT * FROM " + AnsiString(table) + " WHERE 1 = 0").Columns)
      names.push_back(AnsiString(c.Name).UpperCase());
    return names;
  }

  // Statements run on the server, in order.
  std::vector<std::string> Statements() {
    // Failed statements are included, but not those a test sends through host->Sql itself.
    std::vector<std::string> result;
    for (const zeltest::StatementCall& s : host->Statements) result.push_back(s.Statement);
    return result;
  }

  std::unique_ptr<zeltest::TestHost> host;
  TUserForm* form = nullptr;
};

TEST_P(TableMaintenanceTest, CreatesTheTwelveTablesAndFiveIndexesOnAnEmptyDatabase) {
  EXPECT_TRUE(Run());
  for (const std::string& name : TableNames) EXPECT_TRUE(TableExists(name)) << name;
  for (const std::string& name : IndexNames) EXPECT_TRUE(IndexExists(name)) << name;
  EXPECT_EQ(host->Progress, FullProgress);
  // Progress must name the form passed in as its sender, not the query or another component.
  for (TObject* sender : host->ProgressSenders) EXPECT_EQ(sender, form);
  EXPECT_EQ(host->TableExistsRequests.size(), 12u);
  // Exact equality means that each of the eight field types is asked for once and in this order,
  // however many columns use it.
  EXPECT_EQ(host->FieldTypeRequests, (std::vector<TFieldType>{ftString, ftInteger, ftSmallint, ftWord, ftBoolean,
                                                              ftCurrency, ftDateTime, ftMemo}));

  // Each table's CREATE, followed at once by its own indexes.
  std::vector<std::string> kinds;
  // Cuts a statement at the first line break or parenthesis. "CREATE INDEX IX_QM_A_BOOKS_YEAR ON
  // QM_A_BOOKS (Inc, IsYear)" keeps the blank before the parenthesis, which is why the expected
  // index texts below end in one.
  for (const std::string& s : Statements()) kinds.push_back(s.substr(0, s.find_first_of("\r\n(")));
  std::vector<std::string> expected;
  for (const std::string& table : TableNames) {
    expected.push_back("CREATE TABLE " + table);
    // QM_A_BOOKS, for instance, gives three entries: its table, then the YEAR and ITEM indexes.
    // The index names shorten QM_A_BALANCE to BALAN, so the prefixes are spelled out instead of
    // being built from the table name. In total 12 + 5 = 17 entries are expected.
    for (const std::string& index : IndexNames)
      if ((table == "QM_A_BOOKS" && index.rfind("IX_QM_A_BOOKS_", 0) == 0) ||
          (table == "QM_A_BALANCE" && index.rfind("IX_QM_A_BALAN_", 0) == 0) ||
          (table == "QM_A_GENERAL" && index.rfind("IX_QM_A_GENERAL_", 0) == 0))
        expected.push_back("CREATE INDEX " + index + " ON " + table + " ");
  }
  EXPECT_EQ(kinds, expected);
  for (const zeltest::StatementCall& s : host->Statements) EXPECT_TRUE(s.Ok) << s.Statement << ": " << s.Error;

  std::vector<std::string> balance = Columns("QM_A_BALANCE");
  // Seven key and code columns, Amt_0 and Qty_0, four a month, RecCount.
  ASSERT_EQ(balance.size(), 58u);
  // Counted from zero, 0 to 6 are the key and code columns, 7 and 8 the _0 pair, 9 to 56 the
  // twelve months of four, and 57 the last: 7 + 2 + 48 + 1 = 58. The ASSERT on the size keeps
  // these subscripts in range.
  EXPECT_EQ(balance[7], "AMT_0");
  EXPECT_EQ(balance[9], "DBAMT_1");
  EXPECT_EQ(balance[57], "RECCOUNT");
  std::vector<std::string> pages = Columns("QM_A_PAGES");
  ASSERT_EQ(pages.size(), 35u);
  EXPECT_EQ(pages.back(), "PRINTTIME");
  EXPECT_EQ(Columns("QM_A_BOOKS").size(), 21u);
  // The query lived for the call only.
  EXPECT_EQ(form->ComponentCount(), 0);
}

TEST_P(TableMaintenanceTest, ASecondRunCreatesNothing) {
  ASSERT_TRUE(Run());
  // Drops what the first run recorded, so that the expectations below speak of the second run
  // alone.
  host->ClearRecords();
  EXPECT_TRUE(Run());
  EXPECT_EQ(host->Progress, FullProgress);
  EXPECT_TRUE(host->Statements.empty());
  // Existing tables are still asked about one by one; a second run takes no short cut after the
  // first yes.
  EXPECT_EQ(host->TableExistsRequests, std::vector<AnsiString>(TableNames.begin(), TableNames.end()));
}

TEST_P(TableMaintenanceTest, OnlyMissingTablesAreCreated) {
  // Deliberately different from the module's own QM_A_MACRO, so that a replaced or altered table
  // would show in the column list.
  host->Sql("CREATE TABLE QM_A_MACRO (Inc INTEGER NOT NULL, Something INTEGER)");
  ASSERT_TRUE(Run());
  // Twelve tables and five indexes less the one table already present: 16. The CREATE above went
  // through host->Sql and is not counted.
  EXPECT_EQ(Statements().size(), 12u + 5u - 1u);
  // An existing table is never compared with the schema.
  EXPECT_EQ(Columns("QM_A_MACRO"), (std::vector<std::string>{"INC", "SOMETHING"}));
}

TEST_P(TableMaintenanceTest, AFailedCreateAsksAboutNoLaterTableButProgressRunsOn) {
  // rfind with position 0 is a starts-with test. The prefix hits the fourth table but not
  // QM_A_CURRRATE, whose name differs from the ninth letter on.
  host->Script.FailStatement = [](const AnsiString& s) { return s.rfind("CREATE TABLE QM_A_CURRENCY", 0) == 0; };
  EXPECT_FALSE(Run());
  EXPECT_EQ(host->Progress, FullProgress);
  // Four requests: the three tables created before and the refused one itself. The eight after it
  // are not asked about, although their progress steps still come.
  EXPECT_EQ(host->TableExistsRequests, std::vector<AnsiString>(TableNames.begin(), TableNames.begin() + 4));
  // The three tables made before the failure stay; the run does not undo them.
  for (size_t i = 0; i < TableNames.size(); ++i) EXPECT_EQ(TableExists(TableNames[i]), i < 3) << TableNames[i];
  // The failure is told by the return value alone, with neither a message box nor an error report.
  EXPECT_TRUE(host->Messages.empty());
  EXPECT_TRUE(host->Errors.empty());
}

TEST_P(TableMaintenanceTest, AFailedIndexIsIgnored) {
  // The server refuses the first index of the book table: its name is taken already.
  host->Sql("CREATE INDEX IX_QM_A_BOOKS_YEAR ON SYS_INC (Name)");
  // Unlike a refused table, a refused index does not turn the result to false, and the later
  // indexes and tables are still created.
  EXPECT_TRUE(Run());
  for (const std::string& name : TableNames) EXPECT_TRUE(TableExists(name)) << name;
  EXPECT_TRUE(IndexExists("IX_QM_A_BOOKS_ITEM"));
  EXPECT_TRUE(IndexExists("IX_QM_A_BALAN_YEAR"));
  int failed = 0;
  for (const zeltest::StatementCall& s : host->Statements)
    if (!s.Ok) {
      ++failed;
      EXPECT_EQ(s.Statement, "CREATE INDEX IX_QM_A_BOOKS_YEAR ON QM_A_BOOKS (Inc, IsYear)");
    }
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(host->Progress, FullProgress);
}

TEST_P(TableMaintenanceTest, TheNullMarkFollowsTheExactServerKind) {
  struct Case {
    const char* Kind;
    bool Marked;
  };
  // The kind is compared with its exact spelling: "SYBASE" gets the mark, while "Sybase" and an
  // empty kind do not.
  for (const Case c : {Case{"SYBASE", true}, Case{"Sybase", false}, Case{"", false}}) {
    // Each kind needs a database of its own. On one already filled by the round before, no CREATE
    // would be sent and there would be no text to look at.
    zeltest::TestDatabase fresh(db.Server());
    zeltest::TestHost other(fresh);
    other.Script.DatabaseKind = c.Kind;
    TUserForm* screen = other.NewHostForm();
    ASSERT_TRUE(TableMaintenance(screen)) << c.Kind;
    ASSERT_FALSE(other.Statements.empty());
    const AnsiString& item = other.Statements.front().Statement;
    // Looks at the end of the column line before Caption, where the mark would stand. Pos counts
    // from 1 and gives 0 when the text is not found, so > 0 means present.
    EXPECT_EQ(item.Pos(" NULL\r\n,Caption") > 0, c.Marked) << c.Kind << "\n" << item;
    AnsiString pages;
    for (const zeltest::StatementCall& s : other.Statements)
      if (s.Statement.rfind("CREATE TABLE QM_A_PAGES", 0) == 0) pages = s.Statement;
    // Expected for each of the three kinds: the last column before the foreign key carries no
    // mark, not even under "SYBASE".
    EXPECT_GT(pages.Pos("TIMESTAMP\r\n,CONSTRAINT FK_QM_A_PAGES_VOU"), 0) << c.Kind << "\n" << pages;
    // Nullable as stated: an account row with no optional columns is accepted.
    other.Sql("INSERT INTO QM_A_ITEM (Inc, Id, Name) VALUES (1, '1001', 'Cash')");
  }
}

TEST_P(TableMaintenanceTest, AMissingAccountSetTableEndsInFalseAndLeavesTheDatabaseAlone) {
  zeltest::TestDatabase bare(db.Server());
  zeltest::TestHost other(bare, /*withIncTable=*/false);
  TUserForm* screen = other.NewHostForm();
  bool ok = TableMaintenance(screen);
  // Progress runs to its end here too, so a closing 0 does not mean success; the return value has
  // to be read.
  EXPECT_EQ(other.Progress, FullProgress);
  EXPECT_FALSE(ok);
  for (const std::string& name : TableNames) EXPECT_FALSE(other.Database().TableExists(name)) << name;
  // One request and one statement: the work stops at QM_A_ITEM, the first table, so nothing is
  // left behind.
  EXPECT_EQ(other.TableExistsRequests.size(), 1u);
  ASSERT_EQ(other.Statements.size(), 1u);
  // The refusal has an error text of its own. A failure scripted through FailStatement would leave
  // this field empty.
  EXPECT_FALSE(other.Statements[0].Error.IsEmpty());
}

TEST_P(TableMaintenanceTest, AnExceptionOfAServicePassesOnAndLeavesTheQueryWithItsOwner) {
  // Replaces the host's answer on this form only. The lambda needs its return type written out
  // because its body just throws.
  form->OnTableExists = [](const AnsiString&) -> bool { throw EDatabaseError("server gone"); };
  // The exception reaches the caller and is not turned into a false result.
  EXPECT_THROW(Run(), EDatabaseError);
  // After a normal run the count is 0. Here the query is still among the form's components and
  // lives on with the form.
  EXPECT_EQ(form->ComponentCount(), 1);
}

TEST_P(TableMaintenanceTest, TheTablesKeepTheirKeysAndDefaults) {
  ASSERT_TRUE(Run());
  // The book line below names these three codes, '1001', 'RMB' and '01', so they are entered
  // first.
  host->Sql("INSERT INTO QM_A_ITEM (Inc, Id, Name) VALUES (1, '1001', '现金')");
  host->Sql("INSERT INTO QM_A_CURRENCY (Inc, Id, Name) VALUES (1, 'RMB', '人民币')");
  host->Sql("INSERT INTO QM_A_VOUCHER (Inc, Id, Name) VALUES (1, '01', '记帐凭证')");
  // Rec_No is the one value left open. Two lines that differ in nothing else are accepted, and the
  // second use of 1 is refused, which shows that Rec_No is part of the key.
  const AnsiString line =
      "INSERT INTO QM_A_BOOKS (Inc, IsYear, IsMonth, Vou_Id, Vou_No, Vou_Sign, Rec_No, Excerpta, Item, Curr_Id, "
      "Amount) VALUES (1, 2008, 1, '01', 1, '1.01.1', ?, '摘要', '1001', 'RMB', 100)";
  host->Sql(line, {Variant(1)});
  host->Sql(line, {Variant(2)});
  EXPECT_THROW(host->Sql(line, {Variant(1)}), EDatabaseError);

  // None of these columns is named in the INSERT, so what comes back are the defaults: 1 for the
  // day, 0 for the figures and flags, and null for Keep_Man.
  adodriver::ResultSet defaults =
      host->Sql("SELECT IsDay, Credit, Quantity, Original, Keeped, Keep_Man FROM QM_A_BOOKS WHERE Rec_No = 1");
  ASSERT_EQ(defaults.Rows.size(), 1u);
  EXPECT_EQ(defaults.Rows[0][0].AsInteger(), 1);
  EXPECT_EQ(defaults.Rows[0][1].AsInteger(), 0);
  EXPECT_EQ(defaults.Rows[0][2].AsCurrency(), Currency(0));
  EXPECT_EQ(defaults.Rows[0][3].AsInteger(), 0);
  EXPECT_EQ(defaults.Rows[0][4].AsInteger(), 0);
  EXPECT_TRUE(defaults.Rows[0][5].IsNull());

  // The same month of two years takes two rates; the same month twice is refused.
  host->Sql("INSERT INTO QM_A_CURRRATE (Inc, Id, IsYear, IsMonth, ExRate) VALUES (1, 'RMB', 2007, 3, 6.5)");
  // ExRate is left out on purpose; the query below reads its default of 1 from this row.
  host->Sql("INSERT INTO QM_A_CURRRATE (Inc, Id, IsYear, IsMonth) VALUES (1, 'RMB', 2008, 3)");
  EXPECT_THROW(host->Sql("INSERT INTO QM_A_CURRRATE (Inc, Id, IsYear, IsMonth) VALUES (1, 'RMB', 2008, 3)"),
               EDatabaseError);
  adodriver::ResultSet rate = host->Sql("SELECT ExRate FROM QM_A_CURRRATE WHERE IsYear = 2008");
  ASSERT_EQ(rate.Rows.size(), 1u);
  EXPECT_EQ(rate.Rows[0][0].AsCurrency(), Currency(1));

  // Keys reach the host's account sets and the code tables.
  EXPECT_THROW(host->Sql("INSERT INTO QM_A_ITEM (Inc, Id, Name) VALUES (3, '1001', 'x')"), EDatabaseError);
  EXPECT_THROW(host->Sql("INSERT INTO QM_A_ITEM (Inc, Id, Name) VALUES (1, '1001', 'x')"), EDatabaseError);
  EXPECT_THROW(host->Sql("INSERT INTO QM_A_SUBITEM (Inc, Item, Id, Name) VALUES (1, '9999', '01', 'x')"),
               EDatabaseError);
  // The first insert must pass without an exception, so that the refusal of the identical second
  // one can only come from the key.
  host->Sql(
      "INSERT INTO QM_A_BALANCE (Inc, IsYear, ItemList, Item, Curr_Id) VALUES (1, 2008, '1001..', '1001', 'RMB')");
  EXPECT_THROW(
      host->Sql(
          "INSERT INTO QM_A_BALANCE (Inc, IsYear, ItemList, Item, Curr_Id) VALUES (1, 2008, '1001..', '1001', 'RMB')"),
      EDatabaseError);
}

// TEST_P only defines test patterns; they run once the suite is instantiated with its parameters,
// here the servers.
ZEL_INSTANTIATE_BOTH_SERVERS(TableMaintenanceTest);

}  // namespace
