/*
 * Builds a small set of books that agree with one another, drives the account screen through a
 * change of code, and checks that the books still agree. SetUp writes the journal lines first,
 * then derives balances and summaries from them and adds pages, templates and the sibling modules'
 * codes. FromJournal does the arithmetic both when balances are posted and when they are checked;
 * openingTotals keeps the opening sums in between. Launch has to come before the helpers that
 * select or change something, since they work on the screen it stores. Answers to dialogs are
 * queued before the click that opens them.
 */
#include "module/codechange/CodeChangeFixture.h"

#include "accounts/Changeitems.h"
#include "ado/Driver.h"
#include "frame/Moduletables.h"

namespace codechange {

void BooksTest::SetUp() {
  ChartTest::SetUp();
  if (IsSkipped()) return;
  Currency();
  // The two account lists use different separators: comma and semicolon in this one, comma and
  // blank in the next. Account 1001 stands in both, 1002 in the first alone.
  host->Sql("INSERT INTO QM_A_VOUCHER (Inc, Id, Name, ItemList) VALUES (1, '01', '记帐凭证', '1001,1002;5101')");
  host->Sql("INSERT INTO QM_A_VOUCHER (Inc, Id, Name, ItemList) VALUES (1, '02', '现金凭证', '5101, 1001')");
  Account("1", "资产", true);
  Account("1001", "现金");
  Account("1002", "银行存款", false, 4);
  Account("5101", "收入");
  host->Sql("UPDATE QM_A_ITEM SET IsSub = 1, IsSec = 1 WHERE Id = '1002'");
  SubItem("1002", "01", "工行");
  SubItem("1002", "02", "建行");
  Section("1002", "S1", "一部");
  Section("1002", "S2", "二部");
  // The same sub-item code under another account, which no change of 1002 may touch.
  host->Sql("UPDATE QM_A_ITEM SET IsSub = 1 WHERE Id = '1001'");
  SubItem("1001", "01", "备用金");

  // Each voucher balances, as ExpectBooksAgree demands: in voucher 3, 0.01 + 0.02 = 0.03.
  Line(1, "1002", "01", "S1", "100.00", false);
  Line(1, "5101", "", "", "100.00", true);
  Line(2, "1002", "02", "S1", "50.25", false);
  Line(2, "1001", "01", "", "50.25", true);
  Line(3, "1002", "01", "S2", "0.01", false);
  Line(3, "1002", "02", "S2", "0.02", false);
  Line(3, "5101", "", "", "0.03", true);
  // Must follow the lines, since balances are worked out from the journal. Six rows result: these
  // four, and 1002.01.S2 and 5101, which have lines but no opening.
  PostBalances({{{"1002", "01", "S1"}, ::Currency::Parse("1000.10")},
                {{"1002", "02", "S1"}, ::Currency::Parse("2000.20")},
                {{"1002", "02", "S2"}, ::Currency::Parse("3.33")},
                {{"1001", "01", ""}, ::Currency::Parse("7.00")}});

  // Printed pages of both sub-items and of the other account's.
  for (const char* sub : {"01", "02"})
    host->Sql(
        "INSERT INTO QM_A_PAGES (Inc, Item, Sub_Id, Sec_Id, Curr_Id, Vou_Id) VALUES (1, '1002', ?, 'S1', 'RMB', '01')",
        {Variant(sub)});
  host->Sql(
      "INSERT INTO QM_A_PAGES (Inc, Item, Sub_Id, Sec_Id, Curr_Id, Vou_Id) VALUES (1, '1001', '01', '', 'RMB', '01')");
  // Templates: lines 1, 2 and 4 (4 is past a gap, as the reader skips it), and one of the other kind.
  host->Sql(
      "INSERT INTO QM_A_MACRO (Inc, Vou_Id, Id, Excerpta, DataRows) VALUES (1, '01', '0001', '收款', "
      "'Item.1=1002\r\nSubItem.1=01\r\nSection.1=S1\r\nDataMark.1=0\r\nItem.2=5101\r\nDataMark.2=0\r\n"
      "Item.4=1002\r\nSubItem.4=02\r\nDataMark.4=0\r\nRowCount=4\r\n')");
  host->Sql(
      "INSERT INTO QM_A_MACRO (Inc, Vou_Id, Id, Excerpta, DataRows) VALUES (1, '02', '0002', '备用', "
      "'Item.1=1001\r\nSubItem.1=01\r\nDataMark.1=0\r\nItem.2=1002\r\nSubItem.2=01\r\nSection.2=S2\r\nDataMark.2=0\r\n"
      "RowCount=2\r\n')");
  // Two sibling modules' posting codes.
  host->Sql("CREATE TABLE SIB_CODES (Module VARCHAR(20) NOT NULL, Code VARCHAR(40) NOT NULL)");
  // Eight rows, the same four codes for both modules: full and shortened, with and without a
  // number and comma in front, and one whose parts after the account are empty.
  for (const char* module : {"good", "broken"})
    for (const char* code : {"7,1002.01.S1.RMB", "1002.02", "1001.01", "9,5101..."})
      host->Sql("INSERT INTO SIB_CODES (Module, Code) VALUES (?, ?)", {Variant(module), Variant(code)});
  host->ClearRecords();
}

void BooksTest::TearDown() {
  // The probe is set in the driver, not in the fixture, so one left by a test would still be there
  // for the next.
  adodriver::SetStatementProbe(nullptr);
  ChartTest::TearDown();
}

// Adds a January 2008 line of voucher kind 01. The line number is the count of the voucher's lines
// so far plus one, so the order of calls numbers them. The amount is stored as given and the side
// goes into Credit; voucher 3 gets the sign "1.01.3".
void BooksTest::Line(int vouNo, const char* item, const char* sub, const char* sec, const char* amount, bool credit) {
  int rec = Rows("SELECT COUNT(*) FROM QM_A_BOOKS WHERE Vou_No = ?", {Variant(vouNo)}) + 1;
  host->Sql(
      "INSERT INTO QM_A_BOOKS (Inc, IsYear, IsMonth, Vou_Id, Vou_No, Vou_Sign, Rec_No, Excerpta, Item, Sub_Id, Sec_Id, "
      "Curr_Id, Credit, Amount, Keeped) VALUES (1, 2008, 1, '01', ?, ?, ?, 'x', ?, ?, ?, 'RMB', ?, ?, 1)",
      {Variant(vouNo), Variant("1.01." + IntToStr(vouNo)), Variant(rec), Variant(item), Variant(sub), Variant(sec),
       Variant(credit ? 1 : 0), Variant(::Currency::Parse(amount))});
}

namespace {

// amt[0] is the opening and amt[m] the balance at the end of month m, debits less credits.
// dbAmt[m] holds the debits of month m alone, so dbAmt[0] stays zero.
struct BalanceRow {
  ::Currency amt[13];
  ::Currency dbAmt[13];
  int recCount = 0;
};

using Key = std::vector<AnsiString>;  // Item, Sub_Id, Sec_Id

// An opening counts in all 13 balances, a line from its own month to the 12th. For 1002.02.S1 the
// opening 2000.20 and the January debit 50.25 give amt[0] = 2000.20 and amt[1] to amt[12] =
// 2050.45. A key with an opening but no lines still gets a row, with recCount 0.
std::map<Key, BalanceRow> FromJournal(adodriver::ResultSet lines, const std::map<Key, ::Currency>& openings) {
  std::map<Key, BalanceRow> rows;
  for (const auto& [key, amount] : openings)
    for (int m = 0; m <= 12; ++m) rows[key].amt[m] += amount;
  for (const auto& line : lines.Rows) {
    Key key = {line[0].AsString(), line[1].AsString(), line[2].AsString()};
    // Used as an array index, so it has to lie between 1 and 12.
    int month = line[3].AsInteger();
    ::Currency amount = line[4].AsCurrency();
    bool credit = line[5].AsInteger() != 0;
    BalanceRow& row = rows[key];
    if (!credit) row.dbAmt[month] += amount;
    for (int m = month; m <= 12; ++m) row.amt[m] += credit ? -amount : amount;
    row.recCount += 1;
  }
  return rows;
}

// The column order is what FromJournal reads by position. COALESCE turns null codes into empty
// ones, so a line without sub-item or section falls under the same key either way.
const char* const JournalSql =
    "SELECT Item, COALESCE(Sub_Id, ''), COALESCE(Sec_Id, ''), IsMonth, Amount, Credit FROM QM_A_BOOKS";

}  // namespace

// Column names and values grow in step in two strings, so a column added to one needs its value at
// the same place in the other.
void BooksTest::PostBalances(const std::map<Key, ::Currency>& openings) {
  for (const auto& [key, row] : FromJournal(host->Sql(JournalSql), openings)) {
    AnsiString sql = "INSERT INTO QM_A_BALANCE (Inc, IsYear, ItemList, Item, Sub_Id, Sec_Id, Curr_Id, RecCount";
    AnsiString values = "VALUES (1, 2008, ?, ?, ?, ?, 'RMB', " + IntToStr(row.recCount);
    std::vector<Variant> params;
    // Empty codes keep their dots: account 5101 alone gives "5101..".
    params.push_back(Variant(key[0] + "." + key[1] + "." + key[2]));
    for (const AnsiString& code : key) params.push_back(Variant(code));
    // Amounts as decimal text in the statement.
    for (int m = 0; m <= 12; ++m) {
      sql += ", Amt_" + IntToStr(m);
      values += ", " + row.amt[m].ToString();
      // The debit columns start at month 1; the opening has none.
      if (m > 0) {
        sql += ", DBAmt_" + IntToStr(m);
        values += ", " + row.dbAmt[m].ToString();
      }
    }
    host->Sql(sql + ") " + values + ")", params);
    // Sums the openings per account, for 1002: 1000.10 + 2000.20 + 3.33 = 3003.63. Account 5101
    // gets an entry of zero, which matters because ExpectBooksAgree also compares the number of
    // accounts.
    openingTotals[key[0]] += row.amt[0];
  }
  // The summary of the month: every voucher of kind 01, per account.
  host->Sql(
      "INSERT INTO QM_A_GENERAL (Inc, IsYear, IsMonth, Sum_No, Vou_Id, Begin_No, End_No, Item, DBAmount, CRAmount) "
      "SELECT 1, 2008, 1, 1, '01', 1, 3, Item, SUM(CASE WHEN Credit = 0 THEN Amount ELSE 0 END), "
      "SUM(CASE WHEN Credit = 0 THEN 0 ELSE Amount END) FROM QM_A_BOOKS GROUP BY Item");
}

TItemEdit* BooksTest::Launch() {
  // The cast gives null if the launcher returns some other form.
  screen = dynamic_cast<TItemEdit*>(ItemEditForm(host->MainForm()));
  return screen;
}

// A null account selects the root. A failed ASSERT leaves this helper only; the caller goes on.
void BooksTest::Select(const char* account) {
  TTreeNode* node = account ? screen->FindItemNode(screen->RootNode, account) : screen->RootNode;
  ASSERT_NE(node, nullptr) << account;
  node->MakeVisible();
  screen->ItemTree->UserSelect(node);
}

void BooksTest::ShowPage(TTabSheet* page) {
  screen->PageControl->SetActivePage(page);
  screen->PageControlChange(screen->PageControl);
}

// Queues one answer for the next modal dialog, so it has to be called before the click. The lambda
// keeps the pointer, not a copy of the text, so code must stay alive until the dialog has run.
void BooksTest::AnswerNewCode(const char* code) {
  host->Script.ModalAnswers.push_back([code](TCustomForm* form) {
    auto* dialog = dynamic_cast<TChangeItemDialog*>(form);
    EXPECT_NE(dialog, nullptr);
    // A wrong dialog is cancelled after the failure is recorded, so no change is confirmed through
    // it.
    if (!dialog) return static_cast<int>(mrCancel);
    dialog->NewItem->SetText(code);
    EXPECT_TRUE(dialog->BtnOk->Enabled()) << code;
    return static_cast<int>(mrOk);
  });
}

void BooksTest::ChangeAccount(const char* oldCode, const char* newCode) {
  // The root is selected first, so that the account is looked up and changed from there; the
  // button works on the record that Locate finds.
  Select(nullptr);
  ASSERT_TRUE(screen->ItemTable->Locate("Id", Variant(oldCode)));
  AnswerNewCode(newCode);
  screen->BtnChange->Click();
}

void BooksTest::ChangeEntry(const char* account, TTabSheet* page, const char* oldCode, const char* newCode,
                            bool merge) {
  Select(account);
  ShowPage(page);
  // Any page other than SubItem means the section table. The cast gives both arms of the
  // conditional a common type.
  TDataSet* table = page == screen->SubItem ? static_cast<TDataSet*>(screen->SubItemTable) : screen->SectionTable;
  ASSERT_TRUE(table->Locate("Id", Variant(oldCode))) << oldCode;
  AnswerNewCode(newCode);
  // For a new code that is already taken: the question about merging is answered with yes, queued
  // before the click like the code itself.
  if (merge) host->Script.MessageAnswers.push_back(IDYES);
  screen->BtnChange->Click();
}

std::vector<AnsiString> BooksTest::Column(const AnsiString& sql, const std::vector<Variant>& params) {
  std::vector<AnsiString> out;
  for (const auto& row : host->Sql(sql, params).Rows) out.push_back(row.at(0).AsString());
  return out;
}

// Writes the module's tables and SIB_CODES as text, so two dumps can be compared to show that
// nothing changed.
std::string BooksTest::Dump() {
  std::string out;
  std::vector<AnsiString> tables(ModuleTableNames, ModuleTableNames + ModuleTableCount);
  tables.push_back("SIB_CODES");
  for (const AnsiString& table : tables) {
    // The condition matches no row; the query just tells how many columns there are.
    size_t columns = host->Sql("SELECT * FROM " + table + " WHERE 1 = 0").Columns.size();
    AnsiString order;
    // Sorts by all columns by position, "1, 2, 3", so equal contents give equal text in whatever
    // order the server returns the rows.
    for (size_t c = 1; c <= columns; ++c) order += (c > 1 ? ", " : "") + IntToStr(static_cast<int>(c));
    out += "[" + table + "]\n";
    for (const auto& row : host->Sql("SELECT * FROM " + table + " ORDER BY " + order).Rows) {
      // Null gets a text of its own, so it differs from an empty string.
      for (const Variant& v : row) out += (v.IsNull() ? std::string("<null>") : std::string(v.AsString())) + "|";
      out += "\n";
    }
  }
  return out;
}

// Recomputes the books from the journal as it stands now. No openings are passed in, so the
// expected amounts are movements only and each row's own Amt_0 is added to them.
void BooksTest::ExpectBooksAgree() {
  // Balance rows: what the journal and the openings give, and ItemList from the row's own codes.
  std::map<Key, BalanceRow> expected = FromJournal(host->Sql(JournalSql), {});
  std::map<AnsiString, ::Currency> openings;
  adodriver::ResultSet rows = host->Sql(
      "SELECT Item, COALESCE(Sub_Id, ''), COALESCE(Sec_Id, ''), ItemList, RecCount, Amt_0, Amt_1, Amt_12, DBAmt_1, "
      "DBAmt_12 FROM QM_A_BALANCE");
  std::set<Key> seen;
  for (const auto& row : rows.Rows) {
    Key key = {row[0].AsString(), row[1].AsString(), row[2].AsString()};
    SCOPED_TRACE(key[0] + "." + key[1] + "." + key[2]);
    EXPECT_TRUE(seen.insert(key).second) << "two balance rows of one key";
    EXPECT_EQ(row[3].AsString(), key[0] + "." + key[1] + "." + key[2]);
    // A balance row without journal lines gets a zero entry here, so it must show its opening
    // unchanged and RecCount 0.
    const BalanceRow& journal = expected[key];
    ::Currency opening = row[5].AsCurrency();
    openings[key[0]] += opening;
    EXPECT_EQ(row[4].AsInteger(), journal.recCount);
    EXPECT_EQ(row[6].AsCurrency(), opening + journal.amt[1]);
    EXPECT_EQ(row[7].AsCurrency(), opening + journal.amt[12]);
    EXPECT_EQ(row[8].AsCurrency(), journal.dbAmt[1]);
    EXPECT_EQ(row[9].AsCurrency(), journal.dbAmt[12]);
  }
  // The other direction: a key with journal lines but no balance row would go unnoticed in the
  // loop above.
  for (const auto& [key, row] : expected)
    EXPECT_TRUE(seen.count(key)) << "no balance row for " << key[0] << "." << key[1];
  // Compares the account codes as well as the sums, so after an account's own code changes,
  // openingTotals must carry the new code.
  EXPECT_EQ(openings, openingTotals);
  // Summaries: per account what its lines add up to.
  adodriver::ResultSet general = host->Sql(
      "SELECT g.Item, g.DBAmount, g.CRAmount, (SELECT SUM(CASE WHEN b.Credit = 0 THEN b.Amount ELSE 0 END) FROM "
      "QM_A_BOOKS b WHERE b.Item = g.Item), (SELECT SUM(CASE WHEN b.Credit = 0 THEN 0 ELSE b.Amount END) FROM "
      "QM_A_BOOKS b WHERE b.Item = g.Item) FROM QM_A_GENERAL g");
  EXPECT_EQ(general.Rows.size(), openingTotals.size());
  for (const auto& row : general.Rows) {
    // The untouched books have 100.00 + 50.25 + 0.01 + 0.02 = 150.28 in debits for 1002.
    EXPECT_EQ(row[1].AsCurrency(), row[3].AsCurrency()) << row[0].AsString();
    EXPECT_EQ(row[2].AsCurrency(), row[4].AsCurrency()) << row[0].AsString();
  }
  // Every voucher balances.
  for (const auto& row : host->Sql("SELECT Vou_No, SUM(CASE WHEN Credit = 0 THEN Amount ELSE -Amount END) FROM "
                                   "QM_A_BOOKS GROUP BY Vou_No")
                             .Rows)
    EXPECT_EQ(row[1].AsCurrency(), ::Currency()) << "voucher " << row[0].AsString();
}

}  // namespace codechange
