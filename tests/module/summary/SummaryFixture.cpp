/*
 * Drives the summary and opening-balance screens as a user would, and reads or writes the tables
 * behind them directly with SQL. A dialog's answer is queued on the host first, then the toolbar
 * command that opens the dialog runs and uses it up, so the Answer methods must come before the
 * command. Vouchers, balances and locks are prepared by direct statements, and results are read
 * back as maps, rows or text that compare with ==. Tests take State before and after an action to
 * prove that nothing was stored.
 */
#include "module/summary/SummaryFixture.h"

#include <memory>

#include "ado/ADODB.h"
#include "vcl/Application.h"
#include "vouchers/Balanceposts.h"

namespace vstest {

namespace {

// Blank database values become zero or empty text here, so a NULL and a stored 0 compare equal
// through Int and Cur. Str keeps them apart: a NULL gives empty text.
int Int(const Variant& v) { return v.IsBlank() ? 0 : v.AsInteger(); }
Currency Cur(const Variant& v) { return v.IsBlank() ? Currency() : v.AsCurrency(); }
std::string Str(const Variant& v) { return v.IsBlank() ? std::string() : std::string(v.AsString()); }

}  // namespace

// Lets a failed comparison print its sums and line count instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const SumRow& r) {
  return os << "DB " << r.DB.ToString() << " CR " << r.CR.ToString() << " lines " << r.Original;
}

std::ostream& operator<<(std::ostream& os, const Lock& l) { return os << l.Year << "/" << l.Month; }

void SummaryTest::SetUp() {
  VoucherScreenTest::SetUp();
  // A skip or a failed assertion in the base SetUp only returns from that function, so without
  // this check the insert would run against a host that may not be ready.
  if (IsSkipped() || HasFatalFailure()) return;
  host->Sql(
      "INSERT INTO QM_A_VOUCHER (Inc, Id, Name, ForShort, ItemRule, ItemList, LockYear, LockMonth) "
      "VALUES (1, '03', '转帐凭证', '转', 0, '', 0, 0)");
}

// ---- the account summary ----

TItemSumTable* SummaryTest::LaunchSummary() { return dynamic_cast<TItemSumTable*>(ItemSumTableForm(host->MainForm())); }

namespace {

// The year is chosen first and the month is looked up in the list afterwards. A missing year fails
// the test; a missing month is passed over without a failure and leaves the dialog's own choice
// standing.
void ChooseYearAndMonth(TItemSumDialog* dialog, int year, int month) {
  int y = dialog->YearList->Items()->IndexOf(IntToStr(year));
  EXPECT_GE(y, 0) << "year " << year << " offered";
  if (y >= 0 && dialog->YearList->ItemIndex() != y) dialog->YearList->UserChoose(y);
  int m = dialog->MonthList->Items()->IndexOf(IntToStr(month));
  if (m >= 0 && dialog->MonthList->ItemIndex() != m) dialog->MonthList->UserChoose(m);
}

// A disabled OK yields mrCancel, so a test that expects refusal still gets out of the dialog. When
// the click leaves ModalResult at mrNone, mrOk is returned in its place.
int Close(TItemSumDialog* dialog, bool expectOk) {
  EXPECT_EQ(dialog->BtnOk->Enabled(), expectOk) << "OK of the summary dialog";
  if (!dialog->BtnOk->Enabled()) return mrCancel;
  dialog->BtnOk->UserClick();
  return dialog->ModalResult == mrNone ? mrOk : dialog->ModalResult;
}

}  // namespace

void SummaryTest::AnswerNew(const char* kind, int year, int month, int first, int last, bool expectOk) {
  // The lambda runs later, when the dialog opens. It copies the pointer kind, not the text, so the
  // string must still exist then; a literal does.
  host->Script.ModalAnswers.push_back([=](TCustomForm* form) {
    auto* dialog = dynamic_cast<TItemSumDialog*>(form);
    EXPECT_TRUE(dialog) << "not the summary dialog";
    if (!dialog) return static_cast<int>(mrCancel);
    if (dialog->PageControl->ActivePage() != dialog->NewTable) dialog->PageControl->UserSelectTab(dialog->NewTable);
    // SubString counts from 1, so the first two characters of each entry are compared with kind,
    // which must therefore be a two-character code.
    TStrings* kinds = dialog->VoucherList->Items();
    for (int i = 0; i < kinds->Count(); ++i)
      if (kinds->Strings(i).SubString(1, 2) == kind && dialog->VoucherList->ItemIndex() != i)
        dialog->VoucherList->UserChoose(i);
    ChooseYearAndMonth(dialog, year, month);
    // The numbers are typed last, over whatever the choices above have left in the two fields.
    if (first > 0) dialog->BeginNumber->SetValue(Variant(first));
    if (last > 0) dialog->EndNumber->SetValue(Variant(last));
    return Close(dialog, expectOk);
  });
}

void SummaryTest::AnswerSaved(int year, int month, int number) {
  host->Script.ModalAnswers.push_back([=](TCustomForm* form) {
    auto* dialog = dynamic_cast<TItemSumDialog*>(form);
    EXPECT_TRUE(dialog) << "not the summary dialog";
    if (!dialog) return static_cast<int>(mrCancel);
    if (dialog->PageControl->ActivePage() != dialog->OpenTable) dialog->PageControl->UserSelectTab(dialog->OpenTable);
    ChooseYearAndMonth(dialog, year, month);
    // With number 0 the list is not touched, so the summary the dialog has selected itself is the
    // one opened.
    if (number > 0) {
      int i = dialog->SumNoList->Items()->IndexOf(IntToStr(number));
      EXPECT_GE(i, 0) << "summary " << number << " listed";
      if (i >= 0 && dialog->SumNoList->ItemIndex() != i) dialog->SumNoList->UserChoose(i);
    }
    return Close(dialog, true);
  });
}

// The answer has to be queued before the command, because the dialog is answered while Command is
// still running.
void SummaryTest::OpenNew(TItemSumTable* screen, const char* kind, int year, int month, int first, int last) {
  AnswerNew(kind, year, month, first, last);
  Command(screen, tbOpen);
}

void SummaryTest::OpenSaved(TItemSumTable* screen, int year, int month, int number) {
  AnswerSaved(year, month, number);
  Command(screen, tbOpen);
}

// Each voucher is stored first, then its debit and credit are added to the balances in one
// transaction on a separate connection, so the two sides are committed together. Accounts rotate
// with the number: voucher 2 debits 5501 and credits 2121, voucher 3 debits 1001 and credits 1002.
void SummaryTest::PostVouchers(const char* kind, int year, int month, int from, int count) {
  static const char* const debits[] = {"1001", "1002", "5501"};
  static const char* const credits[] = {"2121", "1002"};
  // Declared before the query that uses it, so it is destroyed after the query.
  std::unique_ptr<TADOConnection> connection(Create<TADOConnection>(nullptr));
  connection->SetConnectionString(host->ConnectionString());
  std::unique_ptr<TADOQuery> query(Create<TADOQuery>(nullptr));
  query->SetConnection(connection.get());
  std::unique_ptr<TADODataSet> line(Create<TADODataSet>(nullptr));
  for (const char* f : {"Item", "Sub_Id", "Sec_Id", "Curr_Id"}) line->FieldDefs()->Add(f, ftString, 8);
  for (const char* f : {"Quantity", "DBAmount", "CRAmount"}) line->FieldDefs()->Add(f, ftCurrency);
  line->CreateDataSet();
  for (int n = from; n < from + count; ++n) {
    const char* db = debits[n % 3];
    const char* cr = credits[n % 2];
    // Numbers 1, 7, 13 and so on pick 1002 for both sides; the credit then moves to 2121, which is
    // never a debit account here.
    if (AnsiString(db) == cr) cr = "2121";
    // The fraction is built from the number too, so amounts differ between vouchers: 1 gives 1.11,
    // 2 gives 2.21 and 12 gives 12.12.
    AnsiString amount = IntToStr(n) + "." + IntToStr(n % 100 < 10 ? n % 100 * 10 + 1 : n % 100);
    Stored header;
    // Three vouchers share a day: 1 to 3 fall on day 1, 4 to 6 on day 2. The cap at 28 keeps the
    // date valid in February.
    header.Day = std::min(28, 1 + (n - 1) / 3);
    header.Posted = true;
    StoreVoucher(kind, year, month, n, {{db, amount.c_str(), ""}, {cr, "", amount.c_str()}}, header);
    connection->Open();
    connection->BeginTrans();
    // The in-memory dataset holds one line at a time: it is filled, posted to the balances and
    // deleted before the other side is appended.
    for (int side = 0; side < 2; ++side) {
      line->Append();
      line->FieldByName("Item")->SetAsString(side == 0 ? db : cr);
      line->FieldByName("Curr_Id")->SetAsString("RMB");
      line->FieldByName(side == 0 ? "DBAmount" : "CRAmount")->SetAsCurrency(Money(amount.c_str()));
      line->Post();
      PostBalanceLine(1, year, month, line.get(), query.get(), false);
      line->Delete();
    }
    connection->CommitTrans();
  }
  connection->Close();
}

// The explicit range leaves vouchers 3 and 4 of kind 01 posted but not summarised, while kind 02
// takes the range the dialog proposes.
TItemSumTable* SummaryTest::TwoSummariesOfApril() {
  PostVouchers("01", 2008, 4, 1, 4);
  PostVouchers("02", 2008, 4, 1, 2);
  auto* screen = LaunchSummary();
  OpenNew(screen, "01", 2008, 4, 1, 2);
  Command(screen, tbSave);
  OpenNew(screen, "02", 2008, 4);
  Command(screen, tbSave);
  return screen;
}

// The map sorts by account, so the query needs no ORDER BY. A summary that does not exist gives an
// empty map.
SumRows SummaryTest::StoredSummary(int year, int month, int number) {
  SumRows rows;
  for (auto& r : host->Sql("SELECT Item, DBAmount, CRAmount, Original FROM QM_A_GENERAL WHERE Inc = 1 AND IsYear = ? "
                           "AND IsMonth = ? AND Sum_No = ?",
                           {Variant(year), Variant(month), Variant(number)})
                     .Rows)
    rows[Str(r[0])] = {Cur(r[1]), Cur(r[2]), Int(r[3])};
  return rows;
}

SumRows SummaryTest::Recomputed(const char* kind, int year, int month, int first, int last) {
  SumRows rows;
  for (auto& r :
       host->Sql("SELECT Item, Credit, Amount FROM QM_A_BOOKS WHERE Inc = 1 AND Vou_Id = ? AND IsYear = ? AND "
                 "IsMonth = ? AND Vou_No >= ? AND Vou_No <= ?",
                 {Variant(kind), Variant(year), Variant(month), Variant(first), Variant(last)})
           .Rows) {
    SumRow& row = rows[Str(r[0])];
    // Credit amounts are subtracted, so a line holding -1.11 adds 1.11 to CR.
    if (Int(r[1]) != 0)
      row.CR -= Cur(r[2]);
    else
      row.DB += Cur(r[2]);
    ++row.Original;
  }
  return rows;
}

// The header columns are repeated on each account row, and DISTINCT folds equal ones into one. A
// consistent summary gives a single entry such as "01 1-2 days 1-1 by" and the Keep_Man; rows that
// disagree show up as further entries after a semicolon.
std::string SummaryTest::SummaryHeader(int year, int month, int number) {
  auto r = host->Sql(
      "SELECT DISTINCT Vou_Id, Begin_No, End_No, Begin_Day, IsDay, Keep_Man FROM QM_A_GENERAL WHERE Inc = 1 "
      "AND IsYear = ? AND IsMonth = ? AND Sum_No = ?",
      {Variant(year), Variant(month), Variant(number)});
  std::string text;
  for (auto& row : r.Rows) {
    if (!text.empty()) text += "; ";
    text += Str(row[0]) + " " + std::to_string(Int(row[1])) + "-" + std::to_string(Int(row[2])) + " days " +
            std::to_string(Int(row[3])) + "-" + std::to_string(Int(row[4])) + " by " + Str(row[5]);
  }
  return text;
}

// An unknown kind reads as 0/0, the same as a kind that was never locked.
Lock SummaryTest::LockOf(const char* kind) {
  auto r = host->Sql("SELECT LockYear, LockMonth FROM QM_A_VOUCHER WHERE Inc = 1 AND Id = ?", {Variant(kind)});
  return r.Rows.empty() ? Lock{} : Lock{Int(r.Rows[0][0]), Int(r.Rows[0][1])};
}

void SummaryTest::SetLock(const char* kind, int year, int month) {
  host->Sql("UPDATE QM_A_VOUCHER SET LockYear = ?, LockMonth = ? WHERE Inc = 1 AND Id = ?",
            {Variant(year), Variant(month), Variant(kind)});
}

// Each row is prefixed with a letter for its table, and the queries are ordered so that unchanged
// data gives an equal vector.
std::vector<std::string> SummaryTest::State() {
  std::vector<std::string> rows = Snapshot();
  auto add = [&](const char* table, const AnsiString& statement) {
    for (auto& row : host->Sql(statement).Rows) {
      std::string text = table;
      for (auto& v : row) text += "|" + Str(v);
      rows.push_back(text);
    }
  };
  add("G",
      "SELECT IsYear, IsMonth, Sum_No, Item, IsDay, Begin_Day, Vou_Id, Begin_No, End_No, DBAmount, CRAmount, "
      "Original, Keep_Man FROM QM_A_GENERAL ORDER BY IsYear, IsMonth, Sum_No, Item");
  add("V", "SELECT Id, LockYear, LockMonth FROM QM_A_VOUCHER ORDER BY Id");
  AnsiString columns = "IsYear, ItemList, Curr_Id";
  for (int k = 0; k <= 12; ++k) columns += ", Qty_" + IntToStr(k);
  add("Q", "SELECT " + columns + " FROM QM_A_BALANCE ORDER BY IsYear, ItemList, Curr_Id");
  return rows;
}

// The name is built from table and event, so one refusal per pair can exist at a time, and
// DropRefusal finds it by the same two arguments.
void SummaryTest::RefuseWhen(const char* table, const char* event, const char* condition) {
  AnsiString name = AnsiString("refuse_when_") + table + "_" + event;
  if (db.Server() == zeltest::Server::SQLite) {
    host->Sql("CREATE TRIGGER " + name + " BEFORE " + event + " ON " + table + " FOR EACH ROW WHEN " + condition +
              " BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
  } else {
    // A PostgreSQL row trigger must return a row, or the operation is silently skipped. NEW is
    // null on a delete, so OLD is returned there; event has to be written as DELETE in capitals
    // for this to match.
    AnsiString row = AnsiString(event) == "DELETE" ? "OLD" : "NEW";
    host->Sql("CREATE OR REPLACE FUNCTION " + name + "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF " + condition +
              " THEN RAISE EXCEPTION 'refused by the test'; END IF; RETURN " + row + "; END $$");
    host->Sql("CREATE TRIGGER " + name + " BEFORE " + event + " ON " + table + " FOR EACH ROW EXECUTE FUNCTION " +
              name + "()");
  }
}

// PostgreSQL trigger names belong to a table, hence the ON clause. Its function stays behind, and
// CREATE OR REPLACE in RefuseWhen overwrites it next time.
void SummaryTest::DropRefusal(const char* table, const char* event) {
  AnsiString name = AnsiString("refuse_when_") + table + "_" + event;
  if (db.Server() == zeltest::Server::SQLite)
    host->Sql("DROP TRIGGER " + name);
  else
    host->Sql("DROP TRIGGER " + name + " ON " + table);
}

// ---- the opening balances ----

TYearBalance* SummaryTest::LaunchOpenings() { return dynamic_cast<TYearBalance*>(YearBalanceForm(host->MainForm())); }

void SummaryTest::AnswerOpenings(int year, bool carry, bool skipZero) {
  host->Script.ModalAnswers.push_back([=](TCustomForm* form) {
    auto* dialog = dynamic_cast<TYearBalanceOpen*>(form);
    EXPECT_TRUE(dialog) << "not the openings dialog";
    if (!dialog) return static_cast<int>(mrCancel);
    int y = dialog->YearList->Items()->IndexOf(IntToStr(year));
    EXPECT_GE(y, 0) << "year " << year << " offered";
    if (y >= 0 && dialog->YearList->ItemIndex() != y) dialog->YearList->UserChoose(y);
    (carry ? dialog->PirorBalance : dialog->YearBegin)->UserClick();
    // The zero filter applies only to carrying forward, so skipZero has no effect when carry is
    // false.
    EXPECT_EQ(dialog->SkipItemZero->Enabled(), carry);
    // A click toggles the box, so it is clicked only when its state differs from the one wanted.
    if (carry && dialog->SkipItemZero->Checked() != skipZero) dialog->SkipItemZero->UserClick();
    dialog->BtnOk->UserClick();
    return static_cast<int>(dialog->ModalResult == mrNone ? mrOk : dialog->ModalResult);
  });
}

void SummaryTest::OpenOpenings(TYearBalance* screen, int year, bool carry, bool skipZero) {
  AnswerOpenings(year, carry, skipZero);
  Command(screen, tbOpen);
}

// An empty db selects the credit column; when db has text, cr is ignored. A refused account stops
// here, before an amount is typed into its line.
void SummaryTest::TypeOpening(TYearBalance* screen, int row, const char* item, const char* db, const char* cr) {
  TDBGridEh* grid = screen->DataGrid;
  ASSERT_TRUE(grid->UserEnterCell(cItem, row, item)) << "account " << item;
  bool debit = *db != 0;
  ASSERT_TRUE(grid->UserEnterCell(debit ? cDB : cCR, row, debit ? db : cr)) << "amount of " << item;
}

// amount and quantity are spliced into the statement as text, so they must be valid SQL numbers.
// ItemList joins account and sub-account with dots: 1001 and 01 give "1001.01.".
void SummaryTest::StoreBalance(int year, const char* item, const char* amount, const char* quantity, bool yearEndOnly,
                               const char* sub) {
  AnsiString columns = "Inc, IsYear, ItemList, Item, Sub_Id, Sec_Id, Curr_Id";
  AnsiString values = "1, ?, ?, ?, ?, '', 'RMB'";
  // Starting at 12 names only the year-end pair, leaving the other months to their column
  // defaults.
  for (int k = yearEndOnly ? 12 : 0; k <= 12; ++k) {
    columns += ", Amt_" + IntToStr(k) + ", Qty_" + IntToStr(k);
    values += ", " + AnsiString(amount) + ", " + AnsiString(quantity);
  }
  host->Sql("INSERT INTO QM_A_BALANCE (" + columns + ") VALUES (" + values + ")",
            {Variant(year), Variant(AnsiString(item) + "." + sub + "."), Variant(item), Variant(sub)});
}

std::optional<SummaryTest::Row13> SummaryTest::BalanceRow(int year, const char* item, const char* sub) {
  AnsiString columns;
  // Amt and Qty alternate, so month k is read back from positions 2k and 2k + 1: month 3 from 6
  // and 7.
  for (int k = 0; k <= 12; ++k) columns += (k ? ", " : "") + AnsiString("Amt_") + IntToStr(k) + ", Qty_" + IntToStr(k);
  auto r =
      host->Sql("SELECT " + columns + " FROM QM_A_BALANCE WHERE Inc = 1 AND IsYear = ? AND Item = ? AND Sub_Id = ?",
                {Variant(year), Variant(item), Variant(sub)});
  if (r.Rows.empty()) return std::nullopt;
  Row13 row;
  for (int k = 0; k <= 12; ++k) {
    row.Amt.push_back(Cur(r.Rows[0][2 * k]));
    row.Qty.push_back(Cur(r.Rows[0][2 * k + 1]));
  }
  return row;
}

// Walks the screen's own dataset, so the grid's cursor is left at the end. A closed dataset gives
// no lines.
std::vector<std::string> SummaryTest::GridLines(TYearBalance* screen) {
  std::vector<std::string> lines;
  TDataSet* data = screen->GridDataSet;
  if (!data->Active()) return lines;
  for (data->First(); !data->Eof(); data->Next())
    lines.push_back(std::string(data->FieldByName("Item")->AsString()) + "." +
                    std::string(data->FieldByName("Sub_Id")->AsString()) + " " +
                    std::string(data->FieldByName("DBAmount")->AsCurrency().ToString()) + " " +
                    std::string(data->FieldByName("CRAmount")->AsCurrency().ToString()) + " q " +
                    std::string(data->FieldByName("Quantity")->AsCurrency().ToString()));
  return lines;
}

}  // namespace vstest
