// The plans SQLite makes for the screens' reads of a big book once the table maintenance has run:
// the planner's statistics lead it to the index that fits, and no read sorts in a temporary tree.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "ado/Driver.h"
#include "frame/ModuleExports.h"
#include "frame/Userforms.h"
#include "support/db/TestDatabase.h"
#include "support/host/TestHost.h"

namespace {

class ReadPlans : public ::testing::Test {
 protected:
  void SetUp() override {
    db.Create(zeltest::Server::SQLite);
    host = std::make_unique<zeltest::TestHost>(db);
    ASSERT_TRUE(TableMaintenance(host->NewHostForm()));
    GenerateBook();
    // The host runs the maintenance at every start: on a grown book it brings the statistics up.
    ASSERT_TRUE(TableMaintenance(host->NewHostForm()));
  }

  // A year of 20,000 vouchers of four lines over 200 accounts, as a big book is shaped.
  void GenerateBook() {
    auto c = adodriver::Connect(db.ConnectionString() + ";Pooling=false");
    c->BeginTransaction();
    c->Execute("INSERT INTO QM_A_CURRENCY (Inc, Id, Name) VALUES (1, 'RMB', '人民币')", {});
    c->Execute("INSERT INTO QM_A_VOUCHER (Inc, Id, Name) VALUES (1, '01', '记帐凭证')", {});
    for (int a = 0; a < 200; ++a)
      c->Execute("INSERT INTO QM_A_ITEM (Inc, Id, Name) VALUES (1, ?, ?)", {Variant(1000 + a), Variant("科目")});
    for (int v = 0; v < 20000; ++v) {
      int month = 1 + v % 12, number = 1 + v / 12;
      for (int line = 1; line <= 4; ++line)
        c->Execute(
            "INSERT INTO QM_A_BOOKS (Inc, IsYear, IsMonth, IsDay, Vou_Id, Vou_No, Vou_Sign, Rec_No, Handlers, "
            "Excerpta, Item, Curr_Id, Amount) VALUES (1, 2024, ?, ?, '01', ?, '', ?, ?, '摘要', ?, 'RMB', 1)",
            {Variant(month), Variant(1 + number % 28), Variant(number), Variant(line),
             Variant(line == 1 ? AnsiString("经手人") + IntToStr(v % 7) : AnsiString()),
             Variant(1000 + (v * 4 + line) % 200)});
    }
    c->Commit();
  }

  // The plan's lines, one text.
  std::string Plan(const AnsiString& sql, const std::vector<Variant>& params = {}) {
    std::string plan;
    for (const auto& row : host->Sql("EXPLAIN QUERY PLAN " + sql, params).Rows) plan += row[3].AsString() + "\n";
    return plan;
  }

  zeltest::TestDatabase db;
  std::unique_ptr<zeltest::TestHost> host;
};

TEST_F(ReadPlans, TheScreensReadsOfABigBookFollowTheFittingIndexWithoutSorting) {
  ASSERT_FALSE(host->Sql("SELECT 1 FROM sqlite_stat1 WHERE tbl = 'QM_A_BOOKS'").Rows.empty())
      << "the maintenance left the planner without statistics";

  // A voucher's lines, in their order.
  std::string lines = Plan(
      "SELECT * FROM QM_A_BOOKS WHERE Inc = 1 AND IsYear = 2024 AND IsMonth = 3 AND Vou_Id = ? AND Vou_No = 7 "
      "ORDER BY Rec_No",
      {Variant("01")});
  EXPECT_NE(lines.find("USING INDEX sqlite_autoindex_QM_A_BOOKS"), std::string::npos) << lines;
  EXPECT_EQ(lines.find("TEMP B-TREE"), std::string::npos) << lines;

  // The days of the neighbours of a voucher.
  std::string days = Plan(
      "SELECT Vou_No, MAX(IsDay) AS IsDay FROM QM_A_BOOKS WHERE Inc = 1 AND IsYear = ? AND IsMonth = ? AND Vou_Id = ? "
      "AND Vou_No IN (?, ?) GROUP BY Vou_No",
      {Variant(2024), Variant(3), Variant("01"), Variant(6), Variant(8)});
  EXPECT_NE(days.find("USING INDEX sqlite_autoindex_QM_A_BOOKS"), std::string::npos) << days;
  EXPECT_EQ(days.find("TEMP B-TREE"), std::string::npos) << days;

  // The years of the books, for the open dialogs: a step along the year index per year.
  std::string years = Plan(
      "WITH RECURSIVE Y (IsYear) AS (SELECT MIN(IsYear) FROM QM_A_BOOKS WHERE Inc = 1 UNION ALL SELECT (SELECT "
      "MIN(B.IsYear) FROM QM_A_BOOKS B WHERE B.Inc = 1 AND B.IsYear > Y.IsYear) FROM Y WHERE Y.IsYear IS NOT NULL) "
      "SELECT IsYear FROM Y WHERE IsYear IS NOT NULL ORDER BY IsYear");
  EXPECT_NE(years.find("COVERING INDEX IX_QM_A_BOOKS_YEAR"), std::string::npos) << years;
  EXPECT_EQ(years.find("SCAN QM_A_BOOKS"), std::string::npos) << years;

  // The handlers of the first lines: one pass over the table, not a walk along the account index
  // that visits the table's pages out of order.
  std::string handlers =
      Plan("SELECT Handlers, COUNT(*) AS rCount FROM QM_A_BOOKS WHERE Inc = 1 AND Rec_No = 1 GROUP BY Handlers");
  EXPECT_EQ(handlers.find("IX_QM_A_BOOKS_ITEM"), std::string::npos) << handlers;
  EXPECT_EQ(handlers.find("IX_QM_A_BOOKS_YEAR"), std::string::npos) << handlers;
}

}  // namespace
