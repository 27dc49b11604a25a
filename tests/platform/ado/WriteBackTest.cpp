// Posts and deletes of one-table results written back to the table, on both servers.
#include <gtest/gtest.h>

#include "AdoFixture.h"

namespace adotest {
namespace {

class WriteBack : public AdoTest {
 protected:
  void SetUp() override {
    AdoTest::SetUp();
    if (IsSkipped()) return;
    // A unique constraint and no primary key: the write-back finds the row by the constraint.
    conn->Execute("CREATE TABLE QM_A_ITEM (Id VARCHAR(8) NOT NULL UNIQUE, Name VARCHAR(32), Amount " + Money() + ")");
    conn->Execute("INSERT INTO QM_A_ITEM (Id, Name, Amount) VALUES ('1001', 'Cash', 1), ('1002', 'Cash', 2)");
  }

  std::unique_ptr<TADOQuery> Item(const char* id) {
    auto q = Query("SELECT * FROM QM_A_ITEM WHERE Id = :Id");
    q->Parameters()->ParamByName("Id")->Value = id;
    q->Open();
    return q;
  }
};

TEST_P(WriteBack, EditedRowIsWrittenByItsUniqueKey) {
  auto q = Item("1002");
  EXPECT_TRUE(q->CanModify());
  q->Edit();
  q->FieldByName("name")->SetAsString("Bank");
  q->Post();
  EXPECT_EQ(Scalar("SELECT Name FROM QM_A_ITEM WHERE Id = '1002'").AsString(), "Bank");
  EXPECT_EQ(Scalar("SELECT Name FROM QM_A_ITEM WHERE Id = '1001'").AsString(), "Cash");
  // The stored values became the originals: a second edit finds the row again.
  q->Edit();
  q->FieldByName("Amount")->SetAsCurrency(q->FieldByName("Amount")->AsCurrency() + Currency::Parse("0.01"));
  q->Post();
  EXPECT_EQ(Scalar("SELECT Amount FROM QM_A_ITEM WHERE Id = '1002'").AsCurrency(), Currency::Parse("2.01"));
  q->Delete();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QM_A_ITEM").AsInteger(), 1);
}

TEST_P(WriteBack, RowChangedByAnotherConnectionMakesThePostFail) {
  auto q = Item("1001");
  auto other = OwnQuery("UPDATE QM_A_ITEM SET Amount = 5 WHERE Id = '1001'");
  EXPECT_EQ(other->ExecSQL(), 1);
  q->Edit();
  q->FieldByName("Amount")->SetAsCurrency(q->FieldByName("Amount")->AsCurrency() + 1);
  EXPECT_THROW(q->Post(), EDatabaseError);
  EXPECT_EQ(q->State(), dsEdit);
  EXPECT_EQ(Scalar("SELECT Amount FROM QM_A_ITEM WHERE Id = '1001'").AsCurrency(), Currency(5));
  q->Cancel();
  q->Close();
  q->Open();
  q->Edit();
  q->FieldByName("Amount")->SetAsCurrency(q->FieldByName("Amount")->AsCurrency() + 1);
  q->Post();
  EXPECT_EQ(Scalar("SELECT Amount FROM QM_A_ITEM WHERE Id = '1001'").AsCurrency(), Currency(6));
}

TEST_P(WriteBack, ChangesToOtherColumnsOfTheRowAreKept) {
  auto q = Item("1001");
  OwnQuery("UPDATE QM_A_ITEM SET Name = 'Petty cash' WHERE Id = '1001'")->ExecSQL();
  q->Edit();
  q->FieldByName("Amount")->SetAsInteger(3);
  q->Post();  // the row is found by its key and the original amount
  EXPECT_EQ(Scalar("SELECT Name FROM QM_A_ITEM WHERE Id = '1001'").AsString(), "Petty cash");
  EXPECT_EQ(q->FieldByName("Name")->AsString(), "Petty cash");  // the stored row came back
}

TEST_P(WriteBack, DeleteOfARowAnotherConnectionDeletedFails) {
  auto q = Item("1001");
  OwnQuery("DELETE FROM QM_A_ITEM WHERE Id = '1001'")->ExecSQL();
  int errors = 0;
  q->OnDeleteError = [&](TDataSet*, EDatabaseError&, TDataAction&) { ++errors; };
  EXPECT_THROW(q->Delete(), EDatabaseError);
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(q->RecordCount(), 1);
}

// Without a key two equal rows cannot be told apart: writing one of them must not change both.
TEST_P(WriteBack, EqualRowsOfATableWithoutKeyAreNotBothWritten) {
  conn->Execute("CREATE TABLE QM_A_PAGES (Item VARCHAR(8), Page_No INTEGER, Amount " + Money() + ")");
  conn->Execute("INSERT INTO QM_A_PAGES (Item, Page_No, Amount) VALUES ('1001', 1, 5), ('1001', 1, 5), ('1002', 2, 7)");
  auto q = Query("SELECT * FROM QM_A_PAGES ORDER BY Item");
  q->Open();
  EXPECT_THROW(q->Delete(), EDatabaseError);
  EXPECT_EQ(q->RecordCount(), 3);
  q->Edit();
  q->FieldByName("Amount")->SetAsCurrency(Currency(6));
  EXPECT_THROW(q->Post(), EDatabaseError);
  EXPECT_EQ(q->State(), dsEdit);
  q->Cancel();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QM_A_PAGES WHERE Amount = 5").AsInteger(), 2);
  // A row that is the only one of its values is written as before.
  q->Last();
  q->Edit();
  q->FieldByName("Amount")->SetAsCurrency(Currency(8));
  q->Post();
  q->Delete();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QM_A_PAGES").AsInteger(), 2);
}

// An amount that SQL arithmetic stored with more decimals than an amount has (a REAL on SQLite) reads
// as the amount; the row is found by it, by key and without one, and a change of it meanwhile still
// makes the post fail.
TEST_P(WriteBack, AnAmountStoredWithMoreDecimalsIsFoundAsItReads) {
  conn->Execute("CREATE TABLE QM_A_PAGES (Item VARCHAR(8), Amount " + Money() + ")");
  conn->Execute("INSERT INTO QM_A_PAGES (Item, Amount) VALUES ('1001', 0)");
  for (const char* table : {"QM_A_ITEM", "QM_A_PAGES"}) {
    SCOPED_TRACE(table);
    const AnsiString where = AnsiString(" WHERE ") + (AnsiString(table) == "QM_A_ITEM" ? "Id" : "Item") + " = '1001'";
    conn->Execute(AnsiString("UPDATE ") + table + " SET Amount = -23676.78999999999" + where);
    auto q = Query(AnsiString("SELECT * FROM ") + table + where);
    q->Open();
    EXPECT_EQ(q->FieldByName("Amount")->AsCurrency(), Currency::Parse("-23676.79"));
    q->Edit();
    q->FieldByName("Amount")->SetAsCurrency(q->FieldByName("Amount")->AsCurrency() + Currency::Parse("0.01"));
    q->Post();
    EXPECT_EQ(Scalar(AnsiString("SELECT Amount FROM ") + table + where).AsCurrency(), Currency::Parse("-23676.78"));
    conn->Execute(AnsiString("UPDATE ") + table + " SET Amount = 0.1 + 0.2" + where);
    q->Close();
    q->Open();
    OwnQuery(AnsiString("UPDATE ") + table + " SET Amount = 0.31" + where)->ExecSQL();
    q->Edit();
    q->FieldByName("Amount")->SetAsCurrency(Currency(1));
    EXPECT_THROW(q->Post(), EDatabaseError);
    q->Cancel();
    q->Close();
    q->Open();
    q->Delete();
    EXPECT_EQ(Scalar(AnsiString("SELECT COUNT(*) FROM ") + table + where).AsInteger(), 0);
  }
}

TEST_P(WriteBack, InsertNamesOnlyTheAssignedColumns) {
  conn->Execute("CREATE TABLE QM_A_VOUCHER (Id " + AutoKey() +
                ", Code VARCHAR(8) NOT NULL, Flag SMALLINT DEFAULT 7 NOT NULL, Notes VARCHAR(16) DEFAULT 'none')");
  auto q = Query("SELECT * FROM QM_A_VOUCHER");
  q->Open();
  q->Append();
  q->FieldByName("Code")->SetAsString("A");
  q->Post();
  EXPECT_EQ(Scalar("SELECT Flag FROM QM_A_VOUCHER WHERE Code = 'A'").AsInteger(), 7);
  // The record holds what the server stored, its key included, so it can be written again.
  EXPECT_EQ(q->FieldByName("Flag")->AsInteger(), 7);
  EXPECT_EQ(q->FieldByName("Notes")->AsString(), "none");
  EXPECT_GT(q->FieldByName("Id")->AsInteger(), 0);
  q->Edit();
  q->FieldByName("Code")->SetAsString("B");
  q->Post();
  EXPECT_EQ(Scalar("SELECT Code FROM QM_A_VOUCHER").AsString(), "B");
  // A column set to NULL is assigned, so it is named and its default does not apply.
  q->Append();
  q->FieldByName("Code")->SetAsString("C");
  q->FieldByName("Notes")->Clear();
  q->Post();
  EXPECT_TRUE(Scalar("SELECT Notes FROM QM_A_VOUCHER WHERE Code = 'C'").IsNull());
}

TEST_P(WriteBack, ResultsOfSeveralTablesAreReadOnly) {
  conn->Execute("CREATE TABLE QM_A_SUBITEM (Item VARCHAR(8), Id VARCHAR(8))");
  auto q = Query("SELECT i.Id, s.Id AS SubId FROM QM_A_ITEM i JOIN QM_A_SUBITEM s ON s.Item = i.Id");
  q->Open();
  EXPECT_FALSE(q->CanModify());
  EXPECT_THROW(q->Append(), EDatabaseError);
  auto sum = Query("SELECT Name, SUM(Amount) AS Total FROM QM_A_ITEM GROUP BY Name");
  sum->Open();
  EXPECT_THROW(sum->Edit(), EDatabaseError);
}

TEST_P(WriteBack, TableEditsTheWholeTable) {
  auto t = std::make_unique<TADOTable>(nullptr);
  t->SetConnection(conn.get());
  t->SetTableName("QM_A_ITEM");
  t->SetIndexFieldNames("Id");
  t->SetFilter("Name = 'Cash'");
  t->SetFiltered(true);
  t->Open();
  EXPECT_EQ(t->RecordCount(), 2);
  t->Append();
  t->FieldByName("Id")->SetAsString("1000");
  t->FieldByName("Name")->SetAsString("Cash");
  t->Post();
  EXPECT_EQ(t->RecNo(), 1);
  t->Last();
  t->Delete();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QM_A_ITEM").AsInteger(), 2);
  EXPECT_EQ(Scalar("SELECT MIN(Id) FROM QM_A_ITEM").AsString(), "1000");

  auto bad = std::make_unique<TADOTable>(nullptr);
  bad->SetConnection(conn.get());
  bad->SetTableName("QM_A_ITEM; DROP TABLE QM_A_ITEM");
  EXPECT_THROW(bad->Open(), EDatabaseError);
}

ZEL_INSTANTIATE_BOTH_SERVERS(WriteBack);

}  // namespace
}  // namespace adotest
