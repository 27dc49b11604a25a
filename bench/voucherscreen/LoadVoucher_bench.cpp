// Loading a stored four-line voucher onto the voucher screen (the kind, the month's counters, the
// neighbours' days, the lines and every state that follows), beside the bare driver reading the
// same book rows with one query. Each iteration does one of each, timed apart, so the ratio
// screen / bare comes from one run on one machine state.
//
//   bench_loadvoucher                        SQLite
//   eval "$(scripts/pg-test-server.sh start)"; bench_loadvoucher    both
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "ado/ADODB.h"
#include "bench/support/BenchDatabase.h"
#include "bench/support/BenchHost.h"
#include "bench/support/StatementCount.h"
#include "vouchers/Voucherviews.h"

namespace {

constexpr int Inc = 1;
constexpr int Year = 2008;
constexpr int Month = 4;
constexpr int Lines = 4;

const char* const Items[] = {"1001", "1002", "5501", "5502"};

// Four accounts, one kind open in the month, and voucher 1 with four posted lines.
void Fill(adodriver::Connection& c) {
  for (const char* item : Items) zelbench::AddAccount(c, Inc, item);
  zelbench::AddVoucherKind(c, Inc, "01", Year, Month - 1);
  c.Execute("INSERT INTO QM_A_NUMBER (Inc, Id, IsYear, IsMonth, EditCount, KeepCount) VALUES (?, '01', ?, ?, 1, 1)",
            {Variant(Inc), Variant(Year), Variant(Month)});
  for (int line = 1; line <= Lines; ++line) {
    bool debit = line <= Lines / 2;
    c.Execute(
        "INSERT INTO QM_A_BOOKS (Inc, IsYear, IsMonth, IsDay, Vou_Id, Vou_No, Vou_Sign, Rec_No, Handlers, "
        "Excerpta, Item, Sub_Id, Sec_Id, Curr_Id, Credit, Quantity, Amount, Original, Edit_Man, Keeped, "
        "Keep_Man) VALUES (?, ?, ?, 3, '01', 1, ?, ?, '', 'bench', ?, '', '', 'RMB', ?, 0, ?, 0, 'bench', 1, "
        "'bench')",
        {Variant(Inc), Variant(Year), Variant(Month), Variant(IntToStr(Month) + ".01.1"), Variant(line),
         Variant(Items[line - 1]), Variant(debit ? 0 : 1), Variant(Currency::Parse(debit ? "12.34" : "-12.34"))});
  }
}

void LoadVoucherVersusBareQuery(benchmark::State& state, zelbench::BenchDatabase* database) {
  zelbench::BenchHost host(database->ConnectionString(), Inc);
  std::unique_ptr<TVoucherView> view(Create<TVoucherView>(host.MainForm()));
  auto bare = adodriver::Connect(database->ConnectionString());

  using Clock = std::chrono::steady_clock;
  Clock::duration screen{}, driver{};
  long n = 0;
  // The statements the screen sends.
  zelbench::StatementCount statements;
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    statements.Start();
    view->LoadVoucher(Year, Month, "01", 1);
    statements.Stop();
    Clock::time_point t1 = Clock::now();
    adodriver::ResultSet rows = bare->Execute(
        "SELECT * FROM QM_A_BOOKS WHERE Inc = ? AND IsYear = ? AND IsMonth = ? AND Vou_Id = ? AND Vou_No = ? "
        "ORDER BY Rec_No",
        {Variant(Inc), Variant(Year), Variant(Month), Variant("01"), Variant(1)});
    Clock::time_point t2 = Clock::now();
    if (view->GridDataSet->RecordCount() != Lines || rows.Rows.size() != static_cast<size_t>(Lines)) {
      state.SkipWithError("the voucher did not load whole");
      break;
    }
    screen += t1 - t0;
    driver += t2 - t1;
    ++n;
  }
  auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  state.counters["screen_us"] = seconds(screen) * 1e6 / static_cast<double>(n ? n : 1);
  state.counters["bare_us"] = seconds(driver) * 1e6 / static_cast<double>(n ? n : 1);
  state.counters["ratio"] = seconds(screen) / seconds(driver);
  state.counters["statements_per_load"] = static_cast<double>(statements.Statements()) / static_cast<double>(n ? n : 1);
  state.SetItemsProcessed(n);
}

}  // namespace

int main(int argc, char** argv) {
  return zelbench::RunOnEveryServer(
      argc, argv, "LoadVoucherVersusBareQuery", Inc, Fill, LoadVoucherVersusBareQuery,
      [](benchmark::internal::Benchmark* b) { b->Iterations(2000)->Unit(benchmark::kMicrosecond); });
}
