// The trial balance of a books database of 100,000 posted vouchers over 1,000 accounts: its
// refresh (the grouped query over the balances and both tables filled), timed beside `ledger bal`
// (Debian's ledger) on the same vouchers written as a ledger journal, as a ratio from one run; and
// the detail balances of one account with 5,000 sub-items (its dialog's sub-item box refilled and
// both balance tabs read).
//
//   bench_trialtable                       SQLite
//   eval "$(scripts/pg-test-server.sh start)"; bench_trialtable    both
//
// Without the ledger program the comparison is left out.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "bench/support/BenchDatabase.h"
#include "bench/support/BenchHost.h"
#include "books/Balancequerys.h"
#include "books/Trialtables.h"
#include "books/Zeldetailopens.h"
#include "dbctrls/GridColumnsEh.h"
#include "vouchers/Zelopendialogs.h"

namespace {

constexpr int Inc = 1;
constexpr int Vouchers = 100000;
constexpr int Accounts = 1000;
constexpr int SubItems = 5000;
constexpr int Year = 2008;
// AccountOf(122) gives this code, which is why VoucherOf debits index 122 to reach it.
const char* const SubAccount = "1122";

struct TVoucher {
  int Month, Day;
  AnsiString Debit, Credit, DebitSub, CreditSub;
  Currency Amount;
};

AnsiString AccountOf(int i) { return IntToStr(1000 + i % Accounts); }
// Sub-item codes exist only on the one account that has them; other accounts get an empty string.
// Adding 10000 and cutting characters 2 to 5 pads with zeros: n = 7 makes 10007, then "0007", then
// "S0007".
AnsiString SubOf(const AnsiString& account, int n) {
  return account == SubAccount ? "S" + IntToStr(10000 + n % SubItems).SubString(2, 4) : AnsiString();
}

// The n-th voucher: one debit and one credit line on two accounts, an amount with cents.
TVoucher VoucherOf(int n) {
  // The result depends on n alone, so Fill and WriteJournal can both call this and describe
  // identical vouchers.
  TVoucher v;
  v.Month = 1 + n % 12;
  // Stops at day 28, so the date is valid in every month, February included.
  v.Day = 1 + n % 28;
  // Every 20th voucher debits the sub-item account, each of its sub-items once.
  int a = n % 20 == 0 ? 122 : (n * 7919) % Accounts, b = (n * 104729 + 1) % Accounts;
  // Moves the credit on by one so that a voucher's two lines fall on different accounts.
  if (a == b) b = (b + 1) % Accounts;
  v.Debit = AccountOf(a);
  v.Credit = AccountOf(b);
  // For n = 0, 20, 40 and so on, n / 20 runs from 0 to 4999, which gives all 5,000 sub-items a
  // line. The row count checked after each refresh relies on this.
  v.DebitSub = SubOf(v.Debit, n / 20);
  v.CreditSub = SubOf(v.Credit, n / 3);
  // The scaled value counts ten-thousandths: n = 250 gives 251 * 10000 + 50 * 100 = 2515000, which
  // is 251.50.
  v.Amount = Currency::FromScaled((1 + n % 9973) * 10000LL + (n % 100) * 100);
  return v;
}

// Movements of one account and sub-item, indexed directly by month 1 to 12. Net adds debits and
// subtracts credits; Debit holds the debit side alone.
struct TBalanceRow {
  std::array<Currency, 13> Net{};
  std::array<Currency, 13> Debit{};
};

void Fill(adodriver::Connection& c) {
  c.Execute(
      "INSERT INTO QM_A_VOUCHER (Inc, Id, Name, ForShort, LockYear, LockMonth) VALUES (?, '01', '记帐凭证', '记', "
      "2007, 12)",
      {Variant(Inc)});
  // One transaction around all the inserts, since committing 200,000 book lines one at a time
  // would dominate the setup.
  c.BeginTransaction();
  for (int i = 0; i < Accounts; ++i) {
    AnsiString id = AccountOf(i);
    c.Execute("INSERT INTO QM_A_ITEM (Inc, Id, Name, IsSub, Ledger) VALUES (?, ?, ?, ?, 0)",
              {Variant(Inc), Variant(id), Variant("科目" + id), Variant(id == SubAccount ? 1 : 0)});
  }
  for (int s = 0; s < SubItems; ++s) {
    AnsiString id = SubOf(SubAccount, s);
    c.Execute("INSERT INTO QM_A_SUBITEM (Inc, Item, Id, Name) VALUES (?, ?, ?, ?)",
              {Variant(Inc), Variant(SubAccount), Variant(id), Variant("客户" + id)});
  }
  // Gathered while the lines are inserted, so the balance table agrees with the book lines by
  // construction.
  std::map<std::pair<AnsiString, AnsiString>, TBalanceRow> balances;
  const char* insertLine =
      "INSERT INTO QM_A_BOOKS (Inc, IsYear, IsMonth, IsDay, Vou_Id, Vou_No, Vou_Sign, Rec_No, Handlers, Excerpta, "
      "Item, Sub_Id, Sec_Id, Curr_Id, Credit, Amount, Keeped) "
      "VALUES (?, ?, ?, ?, '01', ?, ?, ?, 'bench', 'bench', ?, ?, '', 'RMB', ?, ?, 1)";
  for (int n = 0; n < Vouchers; ++n) {
    TVoucher v = VoucherOf(n);
    for (int line = 1; line <= 2; ++line) {
      bool credit = line == 2;
      const AnsiString& item = credit ? v.Credit : v.Debit;
      const AnsiString& sub = credit ? v.CreditSub : v.DebitSub;
      // Credit amounts are stored negative as well as flagged by Credit = 1, so the two lines of a
      // voucher add up to zero.
      Currency amount = credit ? -v.Amount : v.Amount;
      // Twelve consecutive vouchers share a number but fall in twelve different months: n = 24 to
      // 35 all get number 3. The number is therefore unique within its month.
      c.Execute(insertLine, {Variant(Inc), Variant(Year), Variant(v.Month), Variant(v.Day), Variant(n / 12 + 1),
                             Variant(IntToStr(n)), Variant(line), Variant(item), Variant(sub), Variant(credit ? 1 : 0),
                             Variant(amount)});
      TBalanceRow& row = balances[{item, sub}];
      row.Net[v.Month] += amount;
      if (!credit) row.Debit[v.Month] += amount;
    }
  }
  AnsiString insertBalance = "INSERT INTO QM_A_BALANCE (Inc, IsYear, ItemList, Item, Sub_Id, Sec_Id, Curr_Id";
  AnsiString values = ") VALUES (?, ?, ?, ?, ?, '', 'RMB'";
  // Column names and placeholders grow in step, and the parameters below must follow the same
  // order, Amt before DBAmt for each month.
  for (int m = 1; m <= 12; ++m) {
    insertBalance += ", Amt_" + IntToStr(m) + ", DBAmt_" + IntToStr(m);
    values += ", ?, ?";
  }
  for (const auto& [key, row] : balances) {
    std::vector<Variant> params;
    params.emplace_back(Inc);
    params.emplace_back(Year);
    params.emplace_back(key.first + "." + key.second + ".");
    params.emplace_back(key.first);
    params.emplace_back(key.second);
    Currency balance;
    for (int m = 1; m <= 12; ++m) {
      // Amt_m is a closing balance carried forward, while DBAmt_m is the turnover of that month
      // alone. Net movements of 100 in January and -30 in February give Amt_1 = 100 and 70 from
      // Amt_2 on.
      balance += row.Net[m];
      params.emplace_back(balance);
      params.emplace_back(row.Debit[m]);
    }
    c.Execute(insertBalance + values + ")", params);
  }
  c.Commit();
  // The statistics a server in use keeps (autovacuum on PostgreSQL); without them a fresh schema's
  // planner joins the account table by scanning it for every balance row.
  c.Execute("ANALYZE", {});
}

// The same vouchers as a ledger journal, one account per book account.
std::string WriteJournal() {
  std::string path = (std::filesystem::temp_directory_path() / "zel-bench-trial.ledger").string();
  std::ofstream out(path);
  for (int n = 0; n < Vouchers; ++n) {
    TVoucher v = VoucherOf(n);
    char date[16];
    std::snprintf(date, sizeof date, "%04d/%02d/%02d", Year, v.Month, v.Day);
    // The credit posting carries no amount; ledger fills in the one that balances the transaction.
    // Sub-items are left out of the journal.
    out << date << " Voucher " << n << "\n    Books:A" << v.Debit.c_str() << "    " << v.Amount.ToString().c_str()
        << " CNY\n    Books:A" << v.Credit.c_str() << "\n\n";
  }
  // The stream closes as the function returns, so the file is complete before ledger reads it.
  return path;
}

// Adds the text when the list lacks it, so the selection does not depend on what the box was
// filled with.
void Choose(TComboBox* box, const AnsiString& text) {
  if (box->Items()->IndexOf(text) < 0) box->Items()->Add(text);
  box->SetItemIndex(box->Items()->IndexOf(text));
}

void TrialTableVersusLedgerBal(benchmark::State& state, zelbench::BenchDatabase* database) {
  zelbench::BenchHost host(database->ConnectionString(), Inc);
  // Both screens are declared after the host and so are destroyed before it.
  std::unique_ptr<TTrialTable> trial(Create<TTrialTable>(host.MainForm()));
  Choose(trial->OpenDialog->YearList, IntToStr(Year));
  trial->OpenDialog->MonthList->SetItemIndex(11);
  std::unique_ptr<TBalanceQuery> balances(Create<TBalanceQuery>(host.MainForm()));
  TDetailDataOpen* dialog = balances->DetailDataOpen;
  Choose(dialog->YearList, IntToStr(Year));
  dialog->YearListChange(dialog->YearList);
  for (int i = 0; i < dialog->ItemList->Items()->Count(); ++i)
    if (AccountCodeOf(dialog->ItemList->Items()->Strings(i)) == SubAccount) dialog->ItemList->SetItemIndex(i);
  dialog->MonthEnd->SetItemIndex(11);

  // Exit status 0 means the program can be run. Otherwise the journal is not written and its path
  // stays empty, which also skips the removal at the end.
  bool haveLedger = std::system("ledger --version > /dev/null 2>&1") == 0;
  std::string journal = haveLedger ? WriteJournal() : std::string();
  std::string command = "ledger -f '" + journal + "' bal > /dev/null";

  using Clock = std::chrono::steady_clock;
  Clock::duration refresh{}, bal{}, subItems{}, detail{};
  int n = 0;
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    trial->RefreshClick();
    Clock::time_point t1 = Clock::now();
    // The time includes starting the shell and parsing the journal, as each run is a new process.
    if (haveLedger && std::system(command.c_str()) != 0) {
      state.SkipWithError("ledger bal failed");
      break;
    }
    Clock::time_point t2 = Clock::now();
    dialog->ItemListChange(dialog->ItemList);
    Clock::time_point t3 = Clock::now();
    balances->RefreshClick();
    Clock::time_point t4 = Clock::now();
    TDBGridEh* grid = trial->TotalGrid;
    auto footer = [grid](const char* field) { return grid->FooterText(grid->FindFieldColumn(field)->Index()); };
    // Each voucher debits and credits the same amount, so both pairs of footer totals must show
    // the same text. The checks come after t4 and stay out of the four counters.
    if (trial->MonthDataSet->RecordCount() != Accounts || footer("DBAmount") != footer("CRAmount") ||
        footer("DBBalance") != footer("CRBalance")) {
      state.SkipWithError("the trial balance does not balance");
      break;
    }
    // The box must hold one entry more than there are sub-items, the query exactly one row for
    // each.
    if (dialog->Sub_Id->Items()->Count() != SubItems + 1 || balances->ADOQuery1->RecordCount() != SubItems) {
      state.SkipWithError("the detail balances miss sub-items");
      break;
    }
    // Times are added only once the checks have passed, so a failed iteration does not enter the
    // averages.
    refresh += t1 - t0;
    bal += t2 - t1;
    subItems += t3 - t2;
    detail += t4 - t3;
    ++n;
  }
  auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  state.counters["trial_refresh_s"] = seconds(refresh) / n;
  if (haveLedger) {
    state.counters["ledger_bal_s"] = seconds(bal) / n;
    state.counters["ratio"] = seconds(refresh) / seconds(bal);
  }
  state.counters["sub_item_box_s"] = seconds(subItems) / n;
  state.counters["detail_balances_s"] = seconds(detail) / n;
  // Failures leave the loop by break rather than return, so the journal is removed after them too.
  if (!journal.empty()) std::filesystem::remove(journal);
}

}  // namespace

int main(int argc, char** argv) {
  // Three fixed iterations, in place of the library choosing a number by elapsed time.
  return zelbench::RunOnEveryServer(
      argc, argv, "TrialTableVersusLedgerBal", Inc, Fill, TrialTableVersusLedgerBal,
      [](benchmark::internal::Benchmark* b) { b->Iterations(3)->Unit(benchmark::kMillisecond); });
}
