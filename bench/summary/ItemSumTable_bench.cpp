// Summarising a month of 10,000 posted two-line vouchers through the account summary screen (the
// dialog answered as a user does, the grouping read onto the screen, the save with its checks
// inside the transaction), beside the same work on the bare driver: the SELECT ... GROUP BY of the
// lines, then one transaction that locks the month, reads the counters and the kind's lock, groups
// the lines again to see that they still give what was shown, inserts the summary rows, raises the
// summary counter and moves the lock. Each iteration does both, timed apart, so the ratio
// screen / bare comes from one run on one machine state; erasing each summary again is not timed.
//
//   bench_itemsum                                              SQLite
//   eval "$(scripts/pg-test-server.sh start)"; bench_itemsum   both
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "bench/support/BenchDatabase.h"
#include "bench/support/BenchHost.h"
#include "vcl/Application.h"
#include "vouchers/Itemsumdialogs.h"
#include "vouchers/Itemsumtables.h"

namespace {

constexpr int Inc = 1;
constexpr int Vouchers = 10000;
constexpr int Accounts = 40;
constexpr int Year = 2008;
constexpr int Month = 4;

AnsiString Account(int k) { return IntToStr(1001 + k); }

// Forty accounts, kind "01" open in the month, and the month's vouchers posted: voucher n debits
// one account and credits another by an amount of its own.
void Fill(adodriver::Connection& c) {
  for (int k = 0; k < Accounts; ++k) zelbench::AddAccount(c, Inc, Account(k));
  zelbench::AddVoucherKind(c, Inc, "01", Year, Month - 1);
  c.Execute(
      "INSERT INTO QM_A_NUMBER (Inc, Id, IsYear, IsMonth, EditCount, KeepCount, SumCount) VALUES (?, '01', ?, ?, ?, ?, "
      "0)",
      {Variant(Inc), Variant(Year), Variant(Month), Variant(Vouchers), Variant(Vouchers)});
  c.BeginTransaction();
  for (int n = 1; n <= Vouchers; ++n) {
    Currency amount = Currency::FromScaled(static_cast<int64_t>(n % 997 + 1) * 1234);
    for (int line = 1; line <= 2; ++line) {
      bool debit = line == 1;
      c.Execute(
          "INSERT INTO QM_A_BOOKS (Inc, IsYear, IsMonth, IsDay, Vou_Id, Vou_No, Vou_Sign, Rec_No, Handlers, "
          "Excerpta, Item, Sub_Id, Sec_Id, Curr_Id, Credit, Quantity, Amount, Original, Edit_Man, Keeped, "
          "Keep_Man) VALUES (?, ?, ?, ?, '01', ?, ?, ?, '', 'bench', ?, '', '', 'RMB', ?, 0, ?, 0, 'bench', 1, "
          "'bench')",
          {Variant(Inc), Variant(Year), Variant(Month), Variant(1 + (n - 1) * 28 / Vouchers), Variant(n),
           Variant(IntToStr(Month) + ".01." + IntToStr(n)), Variant(line),
           Variant(Account(debit ? n % Accounts : (n * 7 + 3) % Accounts)), Variant(debit ? 0 : 1),
           Variant(debit ? amount : -amount)});
    }
  }
  c.Commit();
  // The statistics a server in use keeps (autovacuum on PostgreSQL); without them a fresh schema's
  // planner may walk the lines by the wrong index, on both sides alike.
  c.Execute("ANALYZE", {});
}

const char* const BareGrouping =
    "SELECT A.Item, B.Name, MIN(A.IsDay) AS Begin_Day, MAX(A.IsDay) AS IsDay, SUM((1-A.Credit) * A.Amount) AS "
    "DBAmount, "
    "SUM((0-A.Credit) * A.Amount) AS CRAmount, COUNT(*) AS Original FROM QM_A_BOOKS A, QM_A_ITEM B "
    "WHERE B.Inc = A.Inc AND B.Id = A.Item AND A.Inc = ? AND A.IsYear = ? AND A.IsMonth = ? AND A.Vou_Id = ? "
    "AND A.Vou_No BETWEEN ? AND ? GROUP BY Item, Name";

std::vector<Variant> MonthKey() { return {Variant(Inc), Variant(Year), Variant(Month)}; }
std::vector<Variant> KindKey() { return {Variant(Inc), Variant(Year), Variant(Month), Variant("01")}; }

// The screen's save done by hand on the bare driver, returning false when the lines changed.
bool BareSave(adodriver::Connection& c, const adodriver::ResultSet& shown) {
  c.BeginTransaction();
  c.Execute("UPDATE QM_A_NUMBER SET SumCount = SumCount WHERE Inc = ? AND IsYear = ? AND IsMonth = ?", MonthKey());
  c.Execute("SELECT KeepCount, SumCount FROM QM_A_NUMBER WHERE Inc = ? AND IsYear = ? AND IsMonth = ? AND Id = ?",
            KindKey());
  c.Execute("SELECT LockYear, LockMonth FROM QM_A_VOUCHER WHERE Inc = ? AND Id = ?", {Variant(Inc), Variant("01")});
  adodriver::ResultSet now = c.Execute(
      BareGrouping, {Variant(Inc), Variant(Year), Variant(Month), Variant("01"), Variant(1), Variant(Vouchers)});
  if (now.Rows != shown.Rows) {
    c.Rollback();
    return false;
  }
  adodriver::ResultSet last = c.Execute(
      "SELECT MAX(Sum_No) AS Sum_No FROM QM_A_GENERAL WHERE Inc = ? AND IsYear = ? AND IsMonth = ?", MonthKey());
  int number = (last.Rows.empty() || last.Rows[0][0].IsBlank() ? 0 : static_cast<int>(last.Rows[0][0].AsInt64())) + 1;
  int firstDay = 32, lastDay = 0;
  for (const std::vector<Variant>& row : shown.Rows) {
    firstDay = std::min(firstDay, static_cast<int>(row[2].AsInt64()));
    lastDay = std::max(lastDay, static_cast<int>(row[3].AsInt64()));
  }
  for (const std::vector<Variant>& row : shown.Rows)
    c.Execute(
        "INSERT INTO QM_A_GENERAL (Inc, IsYear, IsMonth, Sum_No, IsDay, Begin_Day, Vou_Id, Begin_No, End_No, Item, "
        "DBAmount, CRAmount, Original, Keep_Man) VALUES (?, ?, ?, ?, ?, ?, '01', 1, ?, ?, ?, ?, ?, 'bench')",
        {Variant(Inc), Variant(Year), Variant(Month), Variant(number), Variant(lastDay), Variant(firstDay),
         Variant(Vouchers), row[0], row[4], row[5], row[6]});
  c.Execute("UPDATE QM_A_NUMBER SET SumCount = ? WHERE Inc = ? AND IsYear = ? AND IsMonth = ? AND Id = ?",
            {Variant(Vouchers), Variant(Inc), Variant(Year), Variant(Month), Variant("01")});
  // The lock moves over the summarised month; the month after it has no vouchers.
  for (int month = Month; month <= Month + 1; ++month)
    c.Execute(
        "SELECT EditCount, KeepCount, SumCount FROM QM_A_NUMBER WHERE Inc = ? AND Id = ? AND IsYear = ? AND "
        "IsMonth = ?",
        {Variant(Inc), Variant("01"), Variant(Year), Variant(month)});
  c.Execute("UPDATE QM_A_VOUCHER SET LockYear = ?, LockMonth = ? WHERE Inc = ? AND Id = ?",
            {Variant(Year), Variant(Month), Variant(Inc), Variant("01")});
  c.Commit();
  return true;
}

// The bare save taken back, as the screen's erase takes back its own.
void BareErase(adodriver::Connection& c) {
  c.BeginTransaction();
  c.Execute("DELETE FROM QM_A_GENERAL WHERE Inc = ? AND IsYear = ? AND IsMonth = ?", MonthKey());
  c.Execute("UPDATE QM_A_NUMBER SET SumCount = 0 WHERE Inc = ? AND IsYear = ? AND IsMonth = ? AND Id = ?", KindKey());
  c.Execute("UPDATE QM_A_VOUCHER SET LockYear = ?, LockMonth = ? WHERE Inc = ? AND Id = ?",
            {Variant(Year), Variant(Month - 1), Variant(Inc), Variant("01")});
  c.Commit();
}

void SummaryVersusBareGrouping(benchmark::State& state, zelbench::BenchDatabase* database) {
  zelbench::BenchHost host(database->ConnectionString(), Inc);
  host.Rights = true;
  // The dialog as a user answers it: the proposal (the month's unsummarised posted vouchers), OK.
  TModalRunner previous = Application->ModalRunner;
  Application->ModalRunner = [](TCustomForm* form) {
    auto* dialog = dynamic_cast<TItemSumDialog*>(form);
    return dialog && dialog->BtnOk->Enabled() ? static_cast<int>(mrOk) : static_cast<int>(mrCancel);
  };
  std::unique_ptr<TItemSumTable> screen(Create<TItemSumTable>(host.MainForm()));
  auto bare = adodriver::Connect(database->ConnectionString());

  using Clock = std::chrono::steady_clock;
  Clock::duration onScreen{}, driver{}, grouping{};
  int runs = 0;
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    screen->OpenClick();
    screen->SaveClick();
    Clock::time_point t1 = Clock::now();
    bool screenSaved = screen->Sum_No == 1 && screen->End_No == Vouchers && host.LastError.IsEmpty();
    int screenRows = screen->GridDataSet->RecordCount();
    screen->EraseClick();
    Clock::time_point t2 = Clock::now();
    adodriver::ResultSet rows = bare->Execute(
        BareGrouping, {Variant(Inc), Variant(Year), Variant(Month), Variant("01"), Variant(1), Variant(Vouchers)});
    Clock::time_point grouped = Clock::now();
    bool bareSaved = BareSave(*bare, rows);
    Clock::time_point t3 = Clock::now();
    BareErase(*bare);
    if (!screenSaved || !bareSaved || static_cast<int>(rows.Rows.size()) != screenRows) {
      state.SkipWithError(("the summary was not saved: " + host.LastError).c_str());
      break;
    }
    onScreen += t1 - t0;
    driver += t3 - t2;
    grouping += grouped - t2;
    ++runs;
  }
  screen.reset();
  Application->ModalRunner = previous;
  auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  if (runs == 0) return;
  state.counters["screen_ms"] = seconds(onScreen) * 1000 / runs;
  state.counters["bare_ms"] = seconds(driver) * 1000 / runs;
  state.counters["ratio"] = seconds(onScreen) / seconds(driver);
  // The screen groups twice (to show the lines, and again in the save to see they still hold), so
  // against the grouping alone it cannot come below 2.
  state.counters["bare_group_by_ms"] = seconds(grouping) * 1000 / runs;
  state.SetItemsProcessed(static_cast<int64_t>(runs) * Vouchers);
}

}  // namespace

int main(int argc, char** argv) {
  return zelbench::RunOnEveryServer(
      argc, argv, "SummaryVersusBareGrouping", Inc, Fill, SummaryVersusBareGrouping,
      [](benchmark::internal::Benchmark* b) { b->Iterations(5)->Unit(benchmark::kMillisecond); });
}
