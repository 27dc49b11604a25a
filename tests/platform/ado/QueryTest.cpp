// Queries, parameters, transactions, money and field types on both servers.
#include <gtest/gtest.h>

#include <cstdlib>

#include "AdoFixture.h"

namespace adotest {
namespace {

// The tests of this class run on each server and use two views of one database: Query works on the
// shared connection, while Scalar opens a connection of its own and so sees only what is
// committed. Comparing the two shows what a transaction hides and when it becomes visible. Tests
// that need tables create them first, as nothing is shared between tests. The InMemoryDataSet
// tests at the end need no server: their rows live in a TADODataSet built from field definitions.
class Queries : public AdoTest {};

TEST_P(Queries, AnUncommittedWriteIsSeenOnlyOnItsOwnConnection) {
  conn->Execute("CREATE TABLE T (Id INTEGER)");
  auto insert = Query("INSERT INTO T (Id) VALUES (:Id)");
  auto count = Query("SELECT COUNT(*) AS N FROM T");
  // BeginTrans returns the nesting level, so 1 means an outermost transaction.
  EXPECT_EQ(conn->BeginTrans(), 1);
  EXPECT_TRUE(conn->InTransaction());
  insert->Parameters()->ParamByName("Id")->Value = 1;
  EXPECT_EQ(insert->ExecSQL(), 1);
  EXPECT_EQ(insert->RowsAffected(), 1);
  count->Open();
  // The column is named N in the query; field names are found whatever their case.
  EXPECT_EQ(count->FieldByName("n")->AsInteger(), 1);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM T").AsInteger(), 0);
  conn->RollbackTrans();
  EXPECT_FALSE(conn->InTransaction());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM T").AsInteger(), 0);

  conn->BeginTrans();
  // The parameter still holds 1 from before the rollback, so this stores Id 1 again. With the Id 2
  // posted below, the commit makes two rows visible.
  insert->ExecSQL();
  // A write-back of a data set on the connection is part of its transaction too.
  auto rows = Query("SELECT * FROM T");
  rows->Open();
  rows->Append();
  rows->FieldByName("Id")->SetAsInteger(2);
  rows->Post();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM T").AsInteger(), 0);
  conn->CommitTrans();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM T").AsInteger(), 2);
}

TEST_P(Queries, ParametersAreBoundAsValues) {
  conn->Execute("CREATE TABLE T (Id INTEGER, Name VARCHAR(60))");
  // Pasted into the statement, this text would end the literal at its first quote and bring in a
  // parameter mark, a comment and a second statement. Bound as a value it must come back character
  // for character.
  const AnsiString tricky = "O'Brien :x -- '); DROP TABLE T; --";
  auto insert = Query("INSERT INTO T (Id, Name) VALUES (:Id, :Name)");
  ASSERT_EQ(insert->Parameters()->Count(), 2);
  insert->Parameters()->ParamByName("Id")->Value = 1;
  insert->Parameters()->ParamByName("name")->Value = tricky;
  EXPECT_EQ(insert->ExecSQL(), 1);
  // The :x stands inside quotes, so only Name and Name2 count as parameters. Name2 is set to NULL,
  // and Id = NULL is never true, so the row can be found by its name alone.
  auto find = Query("SELECT ':x' AS Literal, Name FROM T WHERE Name = :Name OR Id = :Name2");
  ASSERT_EQ(find->Parameters()->Count(), 2);
  find->Parameters()->ParamByName("Name")->Value = tricky;
  find->Parameters()->ParamByName("Name2")->Value = Variant::Null();
  find->Open();
  ASSERT_EQ(find->RecordCount(), 1);
  EXPECT_EQ(find->FieldByName("Name")->AsString(), tricky);
  EXPECT_EQ(find->FieldByName("Literal")->AsString(), ":x");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM T").AsInteger(), 1);
}

TEST_P(Queries, ChangingTheSqlClosesTheQueryAndRenewsItsParameters) {
  auto q = Query("SELECT 1 AS One");
  q->Open();
  EXPECT_TRUE(q->Active());
  q->SQL()->Clear();
  EXPECT_FALSE(q->Active());
  q->SQL()->Add("SELECT :A AS A, :B AS B");
  // Parameters are made as soon as the text changes, before the query is opened. B never gets a
  // value and is sent as NULL.
  EXPECT_EQ(q->Parameters()->Count(), 2);
  q->Parameters()->ParamByName("A")->Value = 5;
  q->SQL()->Add("WHERE 1 = 1");  // a line added after the values were set keeps them
  q->Open();
  EXPECT_EQ(q->FieldByName("A")->AsInteger(), 5);
  EXPECT_TRUE(q->FieldByName("B")->IsNull());
  // Replacing the whole text drops A and B, unlike the line added above, which kept them.
  q->SQL()->SetText("SELECT :C AS C");
  ASSERT_EQ(q->Parameters()->Count(), 1);
  EXPECT_EQ(q->Parameters()->Items(0)->Name, "C");
  // Has to be switched off before the text is set, because that is when the parameters are made.
  q->ParamCheck = false;
  q->SQL()->SetText("SELECT ':D' AS D");
  q->Open();
  EXPECT_EQ(q->FieldByName("D")->AsString(), ":D");
}

TEST_P(Queries, ResultsKeepEmptyTextApartFromNullAndTypeEveryColumn) {
  conn->Execute("CREATE TABLE T (Id INTEGER, Name VARCHAR(8), Amount " + Money() + ")");
  conn->Execute("INSERT INTO T (Id, Name, Amount) VALUES (1, '', NULL), (2, NULL, 1.25), (3, 'abc', 0)");
  // Declared columns, and columns of expressions whose kind comes from their values.
  adodriver::ResultSet r = conn->Driver().Execute(
      "SELECT Id, Name, Amount, Amount + 0 AS Plus, MIN(Name) OVER () AS Least FROM T ORDER BY Id", {});
  ASSERT_EQ(r.Rows.size(), 3u);
  EXPECT_FALSE(r.Rows[0][1].IsNull());
  EXPECT_EQ(r.Rows[0][1].AsString(), "");
  EXPECT_TRUE(r.Rows[1][1].IsNull());
  EXPECT_EQ(r.Rows[2][1].AsString(), "abc");
  EXPECT_TRUE(r.Rows[0][2].IsNull());
  EXPECT_EQ(r.Rows[1][2].AsCurrency(), Currency::Parse("1.25"));
  // NULL + 0 is NULL, so the first value of this column says nothing about its kind; that has to
  // come from a later row.
  EXPECT_TRUE(r.Rows[0][3].IsNull());
  EXPECT_EQ(r.Rows[1][3].AsCurrency(), Currency::Parse("1.25"));
  EXPECT_EQ(r.Rows[2][3].AsCurrency(), Currency());
  // MIN leaves out the NULL of row 2, and of '' and 'abc' the empty text is the smaller. Each row
  // therefore shows empty text, which must not turn into NULL.
  for (const auto& row : r.Rows) {
    EXPECT_FALSE(row[4].IsNull());
    EXPECT_EQ(row[4].AsString(), "");
  }
}

TEST_P(Queries, MoneySumsAreExactToTheLastDigit) {
  conn->Execute("CREATE TABLE QM_A_BOOKS (Amount " + Money() + ")");
  auto insert = Query("INSERT INTO QM_A_BOOKS (Amount) VALUES (:Amount)");
  insert->Parameters()->ParamByName("Amount")->Value = Currency::Parse("0.01");
  conn->BeginTrans();
  // 10000 times 0.01 is exactly 100, but 0.01 has no exact binary form, so a sum kept in doubles
  // could drift. The single transaction spares a commit for each insert.
  for (int i = 0; i < 10000; ++i) insert->ExecSQL();
  conn->CommitTrans();
  auto sum = Query("SELECT SUM(Amount) AS Total, COUNT(*) AS N FROM QM_A_BOOKS");
  sum->Open();
  EXPECT_EQ(sum->FieldByName("N")->AsInteger(), 10000);
  EXPECT_EQ(sum->FieldByName("Total")->AsCurrency(), Currency(100));

  conn->Execute("DELETE FROM QM_A_BOOKS");
  // The sum is 1000123456789.6232. Near that size neighbouring doubles lie about 0.00012 apart,
  // more than the last decimal of 0.0001, so a value that passed through a double could come back
  // changed.
  const char* amounts[] = {"900000000000.0000", "123456789.1234", "-0.0001", "0.5", "99999999999.9999"};
  Currency expected;
  for (const char* a : amounts) {
    insert->Parameters()->ParamByName("Amount")->Value = Currency::Parse(a);
    insert->ExecSQL();
    expected += Currency::Parse(a);
  }
  auto rows = Query("SELECT Amount FROM QM_A_BOOKS");
  rows->Open();
  int i = 0;
  for (rows->First(); !rows->Eof(); rows->Next(), ++i)
    EXPECT_EQ(rows->FieldByName("Amount")->AsCurrency(), Currency::Parse(amounts[i])) << amounts[i];
  // An open query keeps the rows it has read, so it is closed and opened to sum the new amounts.
  sum->Close();
  sum->Open();
  EXPECT_EQ(sum->FieldByName("Total")->AsCurrency(), expected) << expected.ToString();
}

// A sum of whole amounts comes back from SQLite as a 64-bit whole number: the field must keep it.
TEST_P(Queries, WholeSumsPastTheIntegerRangeStayExact) {
  conn->Execute("CREATE TABLE QM_A_BOOKS (Id INTEGER, Amount " + Money() + ")");
  conn->Execute("INSERT INTO QM_A_BOOKS (Id, Amount) VALUES (1, 1500000000), (2, 1500000000), (3, 900000000000)");
  // Total is 1500000000 twice plus 900000000000, which makes 903000000000; Big is (1 + 2 + 3)
  // times 1000000000. Both lie beyond 2147483647, the largest 32-bit integer.
  auto sum = Query("SELECT SUM(Amount) AS Total, SUM(Id) * 1000000000 AS Big FROM QM_A_BOOKS");
  sum->Open();
  TField* total = sum->FieldByName("Total");
  EXPECT_EQ(total->AsCurrency(), Currency(903000000000LL));
  EXPECT_EQ(total->AsFloat(), 903000000000.0);
  EXPECT_EQ(total->AsLargeInt(), 903000000000LL);
  // The format shapes DisplayText only; the values read above have no part in it.
  total->DisplayFormat = "#0.00";
  EXPECT_EQ(total->DisplayText(), "903000000000.00");
  TField* big = sum->FieldByName("Big");
  EXPECT_EQ(big->AsLargeInt(), 6000000000LL);
  EXPECT_EQ(big->AsCurrency(), Currency(6000000000LL));
  EXPECT_EQ(big->AsString(), "6000000000");
}

TEST_P(Queries, FieldTypesComeFromTheColumns) {
  conn->Execute("CREATE TABLE T (Code VARCHAR(4), Notes TEXT, Qty INTEGER, Rate " +
                AnsiString(Postgres() ? "DOUBLE PRECISION" : "REAL") + ", Amount " + Money() + ", Day TIMESTAMP)");
  conn->Execute("INSERT INTO T VALUES ('1001', 'n', 3, 0.5, 1.25, '2024-03-01 10:30:00')");
  auto q = Query("SELECT * FROM T");
  q->Open();
  // CODE and notes differ in case from the column names on purpose, so the look-up by name is
  // tested along with the types.
  struct Expect {
    const char* Name;
    TFieldType Type;
  } expected[] = {{"CODE", ftString}, {"notes", ftMemo},      {"Qty", ftInteger},
                  {"Rate", ftFloat},  {"Amount", ftCurrency}, {"Day", ftDateTime}};
  for (const Expect& e : expected) EXPECT_EQ(q->FieldByName(e.Name)->DataType(), e.Type) << e.Name;
  EXPECT_EQ(q->FieldByName("Code")->Size(), 4);
  EXPECT_EQ(q->FieldByName("Amount")->AsCurrency(), Currency::Parse("1.25"));
  EXPECT_EQ(q->FieldByName("Day")->AsString(), "2024-03-01 10:30:00");
  q->Edit();
  // The field takes its size of 4 from the column and cuts the text to 1234. PostgreSQL would
  // refuse five characters in a VARCHAR(4), so the cut has to come before the write.
  q->FieldByName("Code")->SetAsString("12345");
  q->Post();
  EXPECT_EQ(Scalar("SELECT Code FROM T").AsString(), "1234");
}

TEST_P(Queries, ErrorsCarryTheServersMessageAndNoPassword) {
  auto q = Query("SELECT * FROM NoSuchTable");
  try {
    q->Open();
    FAIL();
  } catch (const EDatabaseError& e) {
    // Pos counts from 1 and gives 0 when nothing is found. The message is lowered first because
    // PostgreSQL folds unquoted names to lower case.
    EXPECT_NE(e.Message.LowerCase().Pos("nosuchtable"), 0) << e.Message;
    EXPECT_EQ(e.Message.Pos(db.ConnectionString()), 0);
    const char* password = std::getenv("ZEL_PG_PASSWORD");
    // The password is looked for only where the environment supplies one.
    if (Postgres() && password && *password) {
      EXPECT_EQ(e.Message.Pos(password), 0);
    }
  }
  EXPECT_FALSE(q->Active());
  // This query has neither a connection nor a connection string, so opening it must fail with the
  // database error that callers catch.
  auto none = std::make_unique<TADOQuery>(nullptr);
  none->SQL()->SetText("SELECT 1");
  EXPECT_THROW(none->Open(), EDatabaseError);
}

TEST_P(Queries, ClosingTheConnectionClosesItsDataSets) {
  auto q = Query("SELECT 1 AS One");
  q->Open();
  EXPECT_EQ(conn->DataSetCount(), 1);
  conn->Close();
  EXPECT_FALSE(q->Active());
  q->Open();  // connects again
  EXPECT_TRUE(conn->Connected());
  EXPECT_EQ(q->FieldByName("One")->AsInteger(), 1);
}

// TEST_P cases run only when they are instantiated; without this line none of the tests above
// would run.
ZEL_INSTANTIATE_BOTH_SERVERS(Queries);

TEST(InMemoryDataSet, CreateDataSetStartsEmptyFromTheFieldDefinitions) {
  TADODataSet lines(nullptr);
  EXPECT_EQ(lines.ClassName(), "TADODataSet");
  lines.FieldDefs()->Add("Rec_No", ftInteger);
  lines.FieldDefs()->Add("Item", ftString, 4);
  // The rows are posted as 2, then 1, so finding 1 first shows that the index orders them and not
  // the order of entry.
  lines.SetIndexFieldNames("Rec_No");
  lines.CreateDataSet();
  EXPECT_TRUE(lines.CanModify());
  for (int i = 2; i >= 1; --i) {
    lines.Append();
    lines.FieldByName("Rec_No")->SetAsInteger(i);
    lines.Post();
  }
  lines.First();
  EXPECT_EQ(lines.FieldByName("Rec_No")->AsInteger(), 1);
  // Called again on an open data set, it drops the rows but keeps both field definitions.
  lines.CreateDataSet();
  EXPECT_TRUE(lines.Active());
  EXPECT_EQ(lines.RecordCount(), 0);
  EXPECT_EQ(lines.FieldCount(), 2);
}

TEST(InMemoryDataSet, ARowShowsItsEditWhileInsertedAndKeepsItOncePosted) {
  TADODataSet lines(nullptr);
  lines.FieldDefs()->Add("Rec_No", ftInteger);
  lines.FieldDefs()->Add("Item", ftString, 4);
  lines.CreateDataSet();
  for (const char* item : {"1001", "1002"}) {
    lines.Append();
    // The row being inserted is not in RecordCount yet, so the two passes number their rows 1 and
    // 2.
    lines.FieldByName("Rec_No")->SetAsInteger(lines.RecordCount() + 1);
    lines.FieldByName("Item")->SetAsString(item);
    {
      // As a grid draws the rows while one is inserted.
      TDataSet::TReadRowScope scope(&lines, lines.ViewCount() - 1);
      EXPECT_EQ(lines.FieldByName("Item")->AsString(), item);
      lines.SetReadRow(0);
      EXPECT_EQ(lines.FieldByName("Item")->AsString(), "1001");
    }
    lines.Post();
  }
  lines.Append();
  lines.FieldByName("Item")->SetAsString("9999");
  // Cancel must remove the whole inserted row, so the count stays 2 and 9999 is found nowhere.
  lines.Cancel();
  ASSERT_EQ(lines.RecordCount(), 2);
  lines.Last();
  EXPECT_EQ(lines.FieldByName("Rec_No")->AsInteger(), 2);
  EXPECT_EQ(lines.FieldByName("Item")->AsString(), "1002");
  // Locate makes the 1001 row current, and Edit then changes that row. Lookup finds it by Rec_No 1
  // and returns the new text.
  EXPECT_TRUE(lines.Locate("Item", Variant("1001")));
  lines.Edit();
  lines.FieldByName("Item")->SetAsString("1003");
  lines.Post();
  EXPECT_EQ(lines.Lookup("Rec_No", Variant(1), "Item").AsString(), "1003");
}

}  // namespace
}  // namespace adotest
