// A balance sheet of 200 cells, each of three definition lines, read through ReadModuleValue on a
// books database of 100,000 posted vouchers (two lines each) with their monthly balances. Reports
// cells per second.
//
//   bench_readmodulevalue                                         SQLite
//   eval "$(scripts/pg-test-server.sh start)"; bench_readmodulevalue   SQLite and PostgreSQL
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "ado/ADODB.h"
#include "bench/support/BenchDatabase.h"
#include "bench/support/BenchHost.h"
#include "frame/Userforms.h"
#include "hostdata/Readmodulevalues.h"
#include "rtl/Exceptions.h"

namespace {

constexpr int Inc = 1;
constexpr int Year = 2008;
constexpr int Vouchers = 100000;
constexpr int Accounts = 50;
constexpr int SubItems = 10;
constexpr int Cells = 200;

AnsiString Account(int a) { return IntToStr(1001 + a); }
AnsiString SubItem(int s) { return (s < 9 ? "0" : "") + IntToStr(s + 1); }

struct TBalanceRow {
  Currency Amt[13];
  Currency DBAmt[13];
};

// The chart, one voucher kind, 100,000 posted vouchers and the balances they make.
void Fill(adodriver::Connection& c) {
  c.BeginTransaction();
  c.Execute("INSERT INTO QM_A_VOUCHER (Inc, Id, Name) VALUES (?, '01', '记帐凭证')", {Variant(Inc)});
  for (int a = 0; a < Accounts; ++a) {
    c.Execute("INSERT INTO QM_A_ITEM (Inc, Id, Name, IsSub) VALUES (?, ?, ?, 1)",
              {Variant(Inc), Variant(Account(a)), Variant("科目" + Account(a))});
    for (int s = 0; s < SubItems; ++s)
      c.Execute("INSERT INTO QM_A_SUBITEM (Inc, Item, Id, Name) VALUES (?, ?, ?, ?)",
                {Variant(Inc), Variant(Account(a)), Variant(SubItem(s)), Variant("明细" + SubItem(s))});
  }
  std::map<std::pair<int, int>, TBalanceRow> balances;
  {
    zelbench::BatchInsert books(
        c,
        "INSERT INTO QM_A_BOOKS (Inc, IsYear, IsMonth, Vou_Id, Vou_No, Vou_Sign, Rec_No, Excerpta, Item, "
        "Sub_Id, Sec_Id, Curr_Id, Credit, Amount, Keeped)",
        15);
    std::map<int, int> numbers;
    for (int v = 0; v < Vouchers; ++v) {
      int month = v % 12 + 1;
      int no = ++numbers[month];
      Currency amount = Currency(v % 997) + Currency::FromScaled(3700);
      AnsiString sign = IntToStr(month) + ".01." + IntToStr(no);
      std::pair<int, int> sides[2] = {{v % Accounts, v % SubItems}, {(v * 7 + 3) % Accounts, (v / 10) % SubItems}};
      for (int side = 0; side < 2; ++side) {
        auto [a, s] = sides[side];
        Currency signedAmount = side == 0 ? amount : -amount;
        books.Row({Variant(Inc), Variant(Year), Variant(month), Variant("01"), Variant(no), Variant(sign),
                   Variant(side + 1), Variant("摘要"), Variant(Account(a)), Variant(SubItem(s)), Variant(""),
                   Variant("RMB"), Variant(side), Variant(signedAmount), Variant(1)});
        TBalanceRow& row = balances[{a, s}];
        if (side == 0) row.DBAmt[month] += amount;
        for (int m = month; m <= 12; ++m) row.Amt[m] += signedAmount;
      }
    }
  }
  AnsiString columns = "Inc, IsYear, ItemList, Item, Sub_Id, Sec_Id, Curr_Id, RecCount";
  for (int m = 0; m <= 12; ++m) columns += ", Amt_" + IntToStr(m);
  for (int m = 1; m <= 12; ++m) columns += ", DBAmt_" + IntToStr(m);
  zelbench::BatchInsert rows(c, "INSERT INTO QM_A_BALANCE (" + columns + ")", 8 + 13 + 12);
  for (const auto& [key, row] : balances) {
    auto [a, s] = key;
    std::vector<Variant> values{Variant(Inc),        Variant(Year),       Variant(Account(a) + "." + SubItem(s) + "."),
                                Variant(Account(a)), Variant(SubItem(s)), Variant(""),
                                Variant("RMB"),      Variant(1)};
    for (int m = 0; m <= 12; ++m) values.emplace_back(row.Amt[m]);
    for (int m = 1; m <= 12; ++m) values.emplace_back(row.DBAmt[m]);
    rows.Row(std::move(values));
  }
  rows.Flush();
  c.Commit();
}

// The three definition lines of cell i: a closing balance of an account, a turnover of a
// sub-item limited to one side, and on every fourth cell the flow statistics of an account.
AnsiString CellDefinition(int i) {
  AnsiString lines = "0," + Account(i % Accounts) + "\n";
  lines += IntToStr(12 * (1 + i % 7) + 2 * (1 + i % 2) + i % 2) + "," + Account((i * 3) % Accounts) + "." +
           SubItem(i % SubItems) + "\n";
  if (i % 4 == 0)
    lines += "108," + Account((i * 11) % Accounts) + "\n";
  else
    lines += "96," + Account((i * 11) % Accounts) + "\n";
  return lines;
}

void BalanceSheet(benchmark::State& state, zelbench::BenchDatabase* database) {
  // The host's services for the plain screen the module is called with; a complaint about a
  // cell counts as an error.
  zelbench::BenchHost bench(database->ConnectionString(), Inc);
  std::unique_ptr<TUserForm> host(Create<TUserForm>(bench.MainForm()));
  int errors = 0;
  host->OnGetIncList = [](bool) { return IntToStr(Inc); };
  host->OnShowError = [&errors](TObject*, const AnsiString&) { ++errors; };
  std::vector<AnsiString> cells;
  for (int i = 0; i < Cells; ++i) cells.push_back(CellDefinition(i));
  double total = 0;
  for (auto _ : state) {
    for (int i = 0; i < Cells; ++i)
      total += ReadModuleValue(host.get(), Year, 1 + i % 6, 6 + i % 7, cells[static_cast<size_t>(i)], "1001;1002", 0);
  }
  benchmark::DoNotOptimize(total);
  if (errors) state.SkipWithError("a cell could not be read");
  state.counters["cells/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * Cells, benchmark::Counter::kIsRate);
}

}  // namespace

int main(int argc, char** argv) {
  return zelbench::RunOnEveryServer(
      argc, argv, "ReadModuleValue/BalanceSheet200Cells", Inc, Fill, BalanceSheet,
      [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime(); });
}
