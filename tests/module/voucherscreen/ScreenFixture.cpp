/*
 * Gives the voucher screen tests a small set of accounts and voucher kinds, a way to work the
 * screens as a user does, and direct SQL access to the tables behind them. On the screen side,
 * Open queues an answer for the modal dialog and then runs Command, which insists that the toolbar
 * button is enabled. On the database side, StoreVoucher and SetCounters lay down a starting state,
 * while Snapshot, StoredLines and ExpectBooksConsistent read the result without the screens. All
 * of it goes through the shared host, whose script holds the queued dialog answers.
 */
#include "module/voucherscreen/ScreenFixture.h"

#include <algorithm>
#include <array>
#include <set>

#include "frame/ModuleExports.h"
#include "rtl/DateTime.h"
#include "vcl/Application.h"
#include "vouchers/Voucheropens.h"

namespace vstest {

// Lets a test write amounts such as 99.99 as text instead of as floating-point literals.
Currency Money(const char* text) { return Currency::Parse(text); }

void VoucherScreenTest::SetUp() {
  ModuleHostTest::SetUp();
  // A skip or a fatal failure in the base SetUp returns from that function alone, so it has to be
  // asked for here before the host is used.
  if (IsSkipped() || HasFatalFailure()) return;
  const char* accounts[][2] = {{"1001", "现金"}, {"1002", "银行存款"}, {"2121", "应付帐款"}, {"5501", "管理费用"}};
  for (auto& a : accounts)
    host->Sql("INSERT INTO QM_A_ITEM (Inc, Id, Name) VALUES (1, ?, ?)", {Variant(a[0]), Variant(a[1])});
  host->Sql("INSERT INTO QM_A_ITEM (Inc, Id, Name, Ledger) VALUES (1, '1201', '原材料', 3)");
  host->Sql("INSERT INTO QM_A_CURRENCY (Inc, Id, Name, IsBasic) VALUES (1, 'RMB', '人民币', 1)");
  // Both kinds are locked at March 2008, so the tests do their work in April and May of that year.
  host->Sql(
      "INSERT INTO QM_A_VOUCHER (Inc, Id, Name, ForShort, ItemRule, ItemList, LockYear, LockMonth) "
      "VALUES (1, '01', '收款凭证', '收', 0, '', 2008, 3)");
  // Kind 02 differs from 01 by its item rule and its list of accounts, which gives the tests a
  // kind that turns down some otherwise balanced vouchers.
  host->Sql(
      "INSERT INTO QM_A_VOUCHER (Inc, Id, Name, ForShort, ItemRule, ItemList, LockYear, LockMonth) "
      "VALUES (1, '02', '付款凭证', '付', 2, '1001, 1002', 2008, 3)");
  host->ClearRecords();
}

// A button for which the host reports no state counts as disabled.
bool VoucherScreenTest::ToolOn(TObject* sender, TUserToolBar button) const {
  return host->ToolState(sender, button).value_or(false);
}

// Runs a toolbar command the way a user could. A failed ASSERT leaves this function but not the
// calling test, which goes on with the command not carried out.
void VoucherScreenTest::Command(TUserForm* screen, TUserToolBar button) {
  ASSERT_TRUE(ToolOn(screen, button)) << "toolbar button " << button << " is disabled";
  switch (button) {
    case tbOpen: screen->OpenClick(); break;
    case tbSave: screen->SaveClick(); break;
    case tbErase: screen->EraseClick(); break;
    case tbAppend: screen->AppendClick(); break;
    case tbInsert: screen->InsertClick(); break;
    case tbCancel: screen->CancelClick(); break;
    case tbDelete: screen->DeleteClick(); break;
    case tbPrinter: screen->PrinterClick(); break;
    case tbPreview: screen->PreviewClick(); break;
    // A button without a case fails loudly, so a new command cannot be used in a test before it is
    // mapped here.
    default: FAIL() << "no command for button " << button;
  }
  // Messages posted during the click are handled before the caller looks at the screen.
  Application->ProcessMessages();
}

void VoucherScreenTest::UserButton(TSpeedButton* button) {
  // The button itself is the sender here, not the screen, so each speed button is asked for its
  // own state.
  ASSERT_TRUE(ToolOn(button, tbUserButton)) << button->Name() << " is disabled";
  button->Click();
  Application->ProcessMessages();
}

// Opens nothing itself: it queues the answer that the next modal form will get. The arguments are
// copied because the answer runs after this function has returned. The kind is copied as a
// pointer, so its text must live until then, as a string literal does.
void VoucherScreenTest::AnswerOpen(const char* kind, int year, int month, int number, bool expectOk) {
  host->Script.ModalAnswers.push_back([=](TCustomForm* form) {
    auto* dialog = dynamic_cast<TVoucherOpen*>(form);
    EXPECT_TRUE(dialog) << "not the selection dialog";
    // The answer has to return a modal result, and ASSERT works in void functions only. So the
    // check is an EXPECT followed by an explicit cancel.
    if (!dialog) return static_cast<int>(mrCancel);
    // An entry of the list is matched by its first two characters, the kind's id. A choice already
    // in place is not made again, here or in the two lists below.
    TStrings* kinds = dialog->VoucherList->Items();
    for (int i = 0; i < kinds->Count(); ++i)
      if (kinds->Strings(i).SubString(1, 2) == kind && dialog->VoucherList->ItemIndex() != i)
        dialog->VoucherList->UserChoose(i);
    // Kind, year and month are chosen in this order, and each list is searched after the choice
    // before it, so a list that was refilled is read in its new state. A year or month that is not
    // offered leaves the selection alone, and the check of the OK button decides.
    int y = dialog->YearList->Items()->IndexOf(IntToStr(year));
    if (y >= 0 && dialog->YearList->ItemIndex() != y) dialog->YearList->UserChoose(y);
    int m = dialog->MonthList->Items()->IndexOf(IntToStr(month));
    if (m >= 0 && dialog->MonthList->ItemIndex() != m) dialog->MonthList->UserChoose(m);
    // Without a positive number the dialog keeps the one it offers.
    if (number > 0) dialog->VouNumber->SetValue(Variant(number));
    // A test may expect that the selection is refused. The dialog is then cancelled, because a
    // disabled OK cannot be clicked.
    EXPECT_EQ(dialog->BtnOk->Enabled(), expectOk) << "OK for " << kind << " " << year << "/" << month << " #" << number;
    if (!dialog->BtnOk->Enabled()) return static_cast<int>(mrCancel);
    dialog->BtnOk->UserClick();
    // If the click left no result on the form, it counts as OK. Any other result is passed on as
    // the dialog set it.
    return static_cast<int>(dialog->ModalResult == mrNone ? mrOk : dialog->ModalResult);
  });
}

void VoucherScreenTest::Open(TVoucherFormat* screen, const char* kind, int year, int month, int number) {
  // The answer must be queued first, because the dialog is shown and closed inside the open
  // command.
  AnswerOpen(kind, year, month, number);
  Command(screen, tbOpen);
}

void VoucherScreenTest::TypeLine(TVoucherFormat* screen, int row, const Line& line) {
  TDBGridEh* grid = screen->DataGrid;
  ASSERT_TRUE(grid->UserEnterCell(cItem, row, line.Item)) << "account " << line.Item;
  // A non-empty debit text picks the debit column, anything else the credit column. So {"5501",
  // "", "50"} types 50 into the credit cell.
  bool debit = *line.DB != 0;
  ASSERT_TRUE(grid->UserEnterCell(debit ? cDB : cCR, row, debit ? line.DB : line.CR)) << "amount of " << line.Item;
}

void VoucherScreenTest::TypeVoucher(TVoucherFormat* screen, const char* summary, const std::vector<Line>& lines) {
  // The summary of the voucher shown before is typed over.
  screen->V_Excerpta->UserFocus();
  screen->V_Excerpta->SelectAll();
  screen->V_Excerpta->UserType(summary);
  // Lines that are already there are typed over, and an empty list changes the summary alone,
  // which some tests use as the smallest possible change.
  for (size_t i = 0; i < lines.size(); ++i) {
    // RecordCount leaves out a line that is still being inserted, so it is added here. With two
    // finished lines and one begun, row 2 is typed into as it is and row 3 needs an append.
    if (static_cast<int>(i) >= screen->GridDataSet->RecordCount() + (screen->GridDataSet->State() == dsInsert ? 1 : 0))
      Command(screen, tbAppend);
    TypeLine(screen, static_cast<int>(i), lines[i]);
  }
}

// ---- the database ----

namespace {

// These three read NULL and blank as zero or empty text, so the comparisons below do not tell them
// apart. A test that cares about NULL has to look at the Variant itself.
int Int(const Variant& v) { return v.IsBlank() ? 0 : v.AsInteger(); }
Currency Cur(const Variant& v) { return v.IsBlank() ? Currency() : v.AsCurrency(); }
std::string Str(const Variant& v) { return v.IsBlank() ? std::string() : std::string(v.AsString()); }

// Slot k of Amt and Qty is the running total up to month k, while DBAmt and DBQty hold the debits
// of month k alone. Slot 0 gets nothing from posted lines, so a value found there counts as a
// difference.
struct BalanceRow {
  std::array<Currency, 13> Amt{}, Qty{}, DBAmt{}, DBQty{};
  int RecCount = 0;
  bool operator==(const BalanceRow&) const = default;
};

// Lets a failed comparison print the figures of all months instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const BalanceRow& r) {
  os << "RecCount=" << r.RecCount;
  for (int k = 0; k <= 12; ++k)
    os << " [" << k << "] " << r.Amt[k].ToString() << "/" << r.DBAmt[k].ToString() << " q " << r.Qty[k].ToString()
       << "/" << r.DBQty[k].ToString();
  return os;
}

using BalanceKey = std::tuple<int, std::string, std::string, std::string, std::string>;

}  // namespace

// Deleting first makes this work whether or not the row exists, and leaves one row for the kind
// and month.
void VoucherScreenTest::SetCounters(const char* kind, int year, int month, int edit, int keep, int sum) {
  host->Sql("DELETE FROM QM_A_NUMBER WHERE Inc = 1 AND Id = ? AND IsYear = ? AND IsMonth = ?",
            {Variant(kind), Variant(year), Variant(month)});
  host->Sql(
      "INSERT INTO QM_A_NUMBER (Inc, Id, IsYear, IsMonth, EditCount, KeepCount, SumCount) VALUES (1, ?, ?, ?, ?, ?, ?)",
      {Variant(kind), Variant(year), Variant(month), Variant(edit), Variant(keep), Variant(sum)});
}

// Writes a voucher past the screens, with the counters brought into line. It adds nothing to the
// balance table, even for a posted header, so a test that compares balances has to provide for
// that itself.
void VoucherScreenTest::StoreVoucher(const char* kind, int year, int month, int number, const std::vector<Line>& lines,
                                     const Stored& header) {
  int rec = 0;
  for (const Line& line : lines) {
    bool debit = *line.DB != 0;
    // The same sign rule as in the screens: a debit is stored as it is, a credit negated, so a
    // credit of 50 becomes -50.
    Currency amount = debit ? Money(line.DB) : -Money(line.CR);
    host->Sql(
        "INSERT INTO QM_A_BOOKS (Inc, IsYear, IsMonth, IsDay, Vou_Id, Vou_No, Vou_Sign, Rec_No, Handlers, Excerpta, "
        "Item, Sub_Id, Sec_Id, Curr_Id, Credit, Quantity, Amount, Original, Edit_Man, Keeped, Keep_Man) "
        "VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', '', 'RMB', ?, 0, ?, ?, 'maker', ?, ?)",
        {Variant(year), Variant(month), Variant(header.Day), Variant(kind), Variant(number),
         Variant(IntToStr(month) + "." + kind + "." + IntToStr(number)), Variant(++rec), Variant(header.Handler),
         Variant(header.Summary), Variant(line.Item), Variant(debit ? 0 : 1), Variant(amount), Variant(header.Original),
         Variant(header.Posted ? 1 : 0), header.Posted ? Variant("poster") : Variant::Null()});
  }
  Counters c = CountersOf(kind, year, month);
  // The counts are only ever raised. Storing voucher 1 with the count at 11 leaves 11, and storing
  // 12 makes it 12. The keep count moves for a posted header alone.
  SetCounters(kind, year, month, std::max(c.Edit, number), header.Posted ? std::max(c.Keep, number) : c.Keep, c.Sum);
}

Counters VoucherScreenTest::CountersOf(const char* kind, int year, int month) {
  auto r = host->Sql(
      "SELECT EditCount, KeepCount, SumCount FROM QM_A_NUMBER WHERE Inc = 1 AND Id = ? AND IsYear = ? "
      "AND IsMonth = ?",
      {Variant(kind), Variant(year), Variant(month)});
  Counters c;
  // A missing row comes back with Exists unset, which a test can tell from a row that holds zeros.
  if (r.Rows.empty()) return c;
  c.Exists = true;
  c.Edit = Int(r.Rows[0][0]);
  c.Keep = Int(r.Rows[0][1]);
  c.Sum = Int(r.Rows[0][2]);
  return c;
}

// Compares the three tables with each other rather than with fixed figures, so it can end any
// test. Nearly all checks go on after a failure, so one run shows every difference.
void VoucherScreenTest::ExpectBooksConsistent() {
  // Counters against the entered and posted rows.
  using Month = std::tuple<std::string, int, int>;
  std::map<Month, Counters> counters;
  for (auto& row :
       host->Sql("SELECT Id, IsYear, IsMonth, EditCount, KeepCount, SumCount FROM QM_A_NUMBER WHERE Inc = 1").Rows)
    counters[{Str(row[0]), Int(row[1]), Int(row[2])}] = {true, Int(row[3]), Int(row[4]), Int(row[5])};
  // The flags are kept as a set, so a voucher of which only some lines are posted yields both 0
  // and 1 and matches neither state.
  std::map<Month, std::map<int, std::set<int>>> posted;  // number -> the posted flags of its rows
  for (auto& row : host->Sql("SELECT Vou_Id, IsYear, IsMonth, Vou_No, Keeped FROM QM_A_BOOKS WHERE Inc = 1").Rows)
    posted[{Str(row[0]), Int(row[1]), Int(row[2])}][Int(row[3])].insert(Int(row[4]) != 0);
  for (auto& [month, c] : counters) {
    SCOPED_TRACE(std::get<0>(month) + " " + std::to_string(std::get<1>(month)) + "/" +
                 std::to_string(std::get<2>(month)));
    EXPECT_GE(c.Edit, c.Keep);
    EXPECT_GE(c.Keep, c.Sum);
    EXPECT_GE(c.Sum, 0);
    // Indexing adds an empty entry for a month without rows. Such a month passes if its entered
    // count is 0.
    const auto& numbers = posted[month];
    // Together with the two limits below this demands the numbers 1 up to the count without a gap:
    // 1, 2 and 4 make a count of 3, but 4 exceeds it.
    EXPECT_EQ(static_cast<int>(numbers.size()), c.Edit) << "entered vouchers with rows";
    for (auto& [number, flags] : numbers) {
      EXPECT_LE(number, c.Edit);
      EXPECT_GE(number, 1);
      // Posting runs in number order. With a keep count of 2, vouchers 1 and 2 must be posted in
      // all lines and voucher 3 in none.
      EXPECT_EQ(flags, std::set<int>{number <= c.Keep}) << "posted flags of voucher " << number;
    }
  }
  for (auto& [month, numbers] : posted) EXPECT_TRUE(counters.count(month)) << "rows without a counter row";

  // The balances are the posted lines, added up.
  std::map<BalanceKey, BalanceRow> expected;
  for (auto& row : host->Sql("SELECT IsYear, IsMonth, Item, Sub_Id, Sec_Id, Curr_Id, Credit, Quantity, Amount "
                             "FROM QM_A_BOOKS WHERE Inc = 1 AND Keeped <> 0")
                       .Rows) {
    BalanceRow& b = expected[{Int(row[0]), Str(row[2]), Str(row[3]), Str(row[4]), Str(row[5])}];
    int m = Int(row[1]);
    bool credit = Int(row[6]) != 0;
    Currency quantity = Cur(row[7]), amount = Cur(row[8]);
    if (!credit) {
      b.DBAmt[m] += amount;
      b.DBQty[m] += quantity;
    }
    // An amount posted in April counts in the totals of months 4 to 12 of that year. The debits
    // above stay in their own month, and nothing is carried into the next year.
    for (int k = m; k <= 12; ++k) {
      b.Amt[k] += amount;
      b.Qty[k] += quantity;
    }
    ++b.RecCount;
  }
  AnsiString columns = "IsYear, Item, Sub_Id, Sec_Id, Curr_Id, RecCount";
  for (int k = 0; k <= 12; ++k) {
    // The order of the columns must stay in step with the loop that reads them back. There is no
    // debit column for slot 0, so both loops leave it out.
    columns += ", Amt_" + IntToStr(k) + ", Qty_" + IntToStr(k);
    if (k > 0) columns += ", DBAmt_" + IntToStr(k) + ", DBQty_" + IntToStr(k);
  }
  std::map<BalanceKey, BalanceRow> actual;
  for (auto& row : host->Sql("SELECT " + columns + " FROM QM_A_BALANCE WHERE Inc = 1").Rows) {
    BalanceRow& b = actual[{Int(row[0]), Str(row[1]), Str(row[2]), Str(row[3]), Str(row[4])}];
    b.RecCount = Int(row[5]);
    // The first six columns are the key and the count. Slot 0 then takes columns 6 and 7, and
    // month 1 takes 8 to 11.
    size_t i = 6;
    for (int k = 0; k <= 12; ++k) {
      b.Amt[k] = Cur(row[i++]);
      b.Qty[k] = Cur(row[i++]);
      if (k > 0) {
        b.DBAmt[k] = Cur(row[i++]);
        b.DBQty[k] = Cur(row[i++]);
      }
    }
  }
  // The loop below looks up the expected keys alone, so this is the check that notices a balance
  // row with no posted line behind it, even one that is all zeros.
  EXPECT_EQ(actual.size(), expected.size()) << "balance rows";
  for (auto& [key, row] : expected) {
    auto it = actual.find(key);
    if (it == actual.end()) {
      ADD_FAILURE() << "no balance row for " << std::get<1>(key);
      continue;
    }
    EXPECT_EQ(it->second, row) << "balance of " << std::get<1>(key);
  }
}

// Turns the three tables into sorted text lines, so that "nothing changed" is one comparison of
// two vectors. The leading letter tells which table a line came from.
std::vector<std::string> VoucherScreenTest::Snapshot() {
  std::vector<std::string> rows;
  auto add = [&](const char* table, const AnsiString& statement) {
    for (auto& row : host->Sql(statement).Rows) {
      std::string text = table;
      for (auto& v : row) {
        text += "|";
        text += Str(v);
      }
      rows.push_back(text);
    }
  };
  add("N", "SELECT Id, IsYear, IsMonth, EditCount, KeepCount, SumCount FROM QM_A_NUMBER ORDER BY Id, IsYear, IsMonth");
  // Vou_Sign, Sub_Id and Sec_Id are not in the list, so a change to one of those alone does not
  // show in a snapshot.
  add("B",
      "SELECT IsYear, IsMonth, Vou_Id, Vou_No, Rec_No, IsDay, Handlers, Excerpta, Item, Curr_Id, Credit, Quantity, "
      "Amount, Original, Edit_Man, Keeped, Keep_Man FROM QM_A_BOOKS ORDER BY IsYear, IsMonth, Vou_Id, Vou_No, Rec_No");
  AnsiString columns = "IsYear, ItemList, Curr_Id, RecCount";
  // Amounts are taken but not quantities. A test about quantities needs ExpectBooksConsistent or
  // its own query.
  for (int k = 0; k <= 12; ++k) columns += ", Amt_" + IntToStr(k) + (k > 0 ? ", DBAmt_" + IntToStr(k) : AnsiString());
  add("L", "SELECT " + columns + " FROM QM_A_BALANCE ORDER BY IsYear, ItemList, Curr_Id");
  return rows;
}

// Returns account, signed amount, credit flag and posted flag for each line in stored order. A
// voucher that is not there gives an empty list.
std::vector<std::tuple<std::string, Currency, int, int>> VoucherScreenTest::StoredLines(const char* kind, int year,
                                                                                        int month, int number) {
  std::vector<std::tuple<std::string, Currency, int, int>> lines;
  for (auto& row : host->Sql("SELECT Item, Amount, Credit, Keeped FROM QM_A_BOOKS WHERE Inc = 1 AND Vou_Id = ? AND "
                             "IsYear = ? AND IsMonth = ? AND Vou_No = ? ORDER BY Rec_No",
                             {Variant(kind), Variant(year), Variant(month), Variant(number)})
                       .Rows)
    lines.emplace_back(Str(row[0]), Cur(row[1]), Int(row[2]), Int(row[3]) != 0 ? 1 : 0);
  return lines;
}

// The month becomes part of the column name and must lie between 1 and 12, since slot 0 has no
// debit column. The row is looked up by account and year alone, so this suits accounts that have
// one balance row.
std::optional<VoucherScreenTest::Balance> VoucherScreenTest::BalanceOf(const char* item, int year, int month) {
  auto r = host->Sql("SELECT Amt_" + IntToStr(month) + ", DBAmt_" + IntToStr(month) +
                         ", RecCount FROM QM_A_BALANCE WHERE Inc = 1 AND Item = ? AND IsYear = ?",
                     {Variant(item), Variant(year)});
  if (r.Rows.empty()) return std::nullopt;
  return Balance{Cur(r.Rows[0][0]), Cur(r.Rows[0][1]), Int(r.Rows[0][2])};
}

// Makes the database refuse one account's rows, so that a save can be stopped partway through its
// lines. The trigger's name comes from table and event, so AllowRows must remove it before another
// is set for the same pair.
void VoucherScreenTest::RefuseRows(const char* table, const char* event, const char* item) {
  AnsiString name = AnsiString("refuse_") + table + "_" + event;
  // A delete has no new row, so the account is read from the old one.
  AnsiString row = AnsiString(event) == "DELETE" ? "OLD" : "NEW";
  if (db.Server() == zeltest::Server::SQLite) {
    host->Sql("CREATE TRIGGER " + name + " BEFORE " + event + " ON " + table + " FOR EACH ROW WHEN " + row +
              ".Item = " + QuotedStr(item) + " BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
  } else {
    // In PostgreSQL a BEFORE trigger that returns null skips the row without an error. Returning
    // OLD for a delete and NEW otherwise lets the rows of other accounts through.
    host->Sql("CREATE OR REPLACE FUNCTION " + name + "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF " + row +
              ".item = " + QuotedStr(item) + " THEN RAISE EXCEPTION 'refused by the test'; END IF; RETURN " + row +
              "; END $$");
    host->Sql("CREATE TRIGGER " + name + " BEFORE " + event + " ON " + table + " FOR EACH ROW EXECUTE FUNCTION " +
              name + "()");
  }
}

// Works on PostgreSQL alone, as it relies on plpgsql and on the backend ending its own session.
// The connection then breaks in the middle of the statement, and the server rolls back the open
// transaction.
void VoucherScreenTest::LoseConnectionOn(const char* table, const char* event, const char* item) {
  AnsiString name = AnsiString("refuse_") + table + "_" + event;
  AnsiString row = AnsiString(event) == "DELETE" ? "OLD" : "NEW";
  host->Sql("CREATE OR REPLACE FUNCTION " + name + "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF " + row +
            ".item = " + QuotedStr(item) + " THEN PERFORM pg_terminate_backend(pg_backend_pid()); END IF; RETURN " +
            row + "; END $$");
  host->Sql("CREATE TRIGGER " + name + " BEFORE " + event + " ON " + table + " FOR EACH ROW EXECUTE FUNCTION " + name +
            "()");
}

// Removes the trigger set by either function above, as they share the naming. PostgreSQL wants the
// table named as well. The trigger's function stays behind there and is replaced the next time one
// is set.
void VoucherScreenTest::AllowRows(const char* table, const char* event) {
  AnsiString name = AnsiString("refuse_") + table + "_" + event;
  if (db.Server() == zeltest::Server::SQLite)
    host->Sql("DROP TRIGGER " + name);
  else
    host->Sql("DROP TRIGGER " + name + " ON " + table);
}

}  // namespace vstest
