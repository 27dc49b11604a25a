// The detail ledger of one account with 10,000 posted lines: its pages built by BuildLedger (the
// query, the lines, the carry and total lines), timed beside `ledger reg` (Debian's ledger) on the
// same lines written as a ledger journal, as a ratio from one run; and the time per printed page
// of the template output, with a spreadsheet that takes the cells and prints nothing.
//
//   bench_detailledger                       SQLite
//   eval "$(scripts/pg-test-server.sh start)"; bench_detailledger    both
//
// Without the ledger program the comparison is left out and only the build is reported.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/support/BenchDatabase.h"
#include "bench/support/BenchHost.h"
#include "books/Detailledgers.h"

namespace {

constexpr int Inc = 1;
constexpr int Lines = 10000;
constexpr int Year = 2008;

struct TLine {
  int Month, Day, Number;
  Currency Amount;
};

// The n-th posted line: spread over the year in date order, debits and credits in turn.
TLine LineOf(int n) {
  int month = 1 + n * 12 / Lines;
  int inMonth = n - (month - 1) * Lines / 12;
  return {month, 1 + inMonth % 28, n + 1, Currency::FromScaled(((n % 2) ? -1 : 1) * (1000 + (n % 97) * 10000))};
}

void Fill(adodriver::Connection& c) {
  c.Execute("INSERT INTO QM_A_ITEM (Inc, Id, Name, Ledger) VALUES (?, '1001', '现金', 0)", {Variant(Inc)});
  c.Execute("INSERT INTO QM_A_VOUCHER (Inc, Id, Name, ForShort) VALUES (?, '01', '记帐凭证', '记')", {Variant(Inc)});
  c.Execute(
      "INSERT INTO QM_A_BALANCE (Inc, IsYear, ItemList, Item, Sub_Id, Sec_Id, Curr_Id, Amt_0) "
      "VALUES (?, ?, '1001..', '1001', '', '', 'RMB', 5000)",
      {Variant(Inc), Variant(Year)});
  c.BeginTransaction();
  for (int n = 0; n < Lines; ++n) {
    TLine l = LineOf(n);
    c.Execute(
        "INSERT INTO QM_A_BOOKS (Inc, IsYear, IsMonth, IsDay, Vou_Id, Vou_No, Vou_Sign, Rec_No, Handlers, "
        "Excerpta, Item, Sub_Id, Sec_Id, Curr_Id, Credit, Amount, Keeped) "
        "VALUES (?, ?, ?, ?, '01', ?, ?, 1, 'bench', 'bench', '1001', '', '', 'RMB', ?, ?, 1)",
        {Variant(Inc), Variant(Year), Variant(l.Month), Variant(l.Day), Variant(l.Number % 30000 + 1),
         Variant(IntToStr(l.Number)), Variant(l.Amount < Currency(0) ? 1 : 0), Variant(l.Amount)});
  }
  c.Commit();
  // The statistics a server in use keeps (autovacuum on PostgreSQL), as the trial balance's
  // benchmark has them.
  c.Execute("ANALYZE", {});
}

// The same lines as a ledger journal: each voucher line against an equity account.
std::string WriteJournal() {
  std::string path = (std::filesystem::temp_directory_path() / "zel-bench-detail.ledger").string();
  std::ofstream out(path);
  out << "2008/01/01 Opening\n    Assets:Cash    5000.00 CNY\n    Equity:Opening\n\n";
  for (int n = 0; n < Lines; ++n) {
    TLine l = LineOf(n);
    char date[16];
    std::snprintf(date, sizeof date, "%04d/%02d/%02d", Year, l.Month, l.Day);
    out << date << " Voucher " << l.Number << "\n    Assets:Cash    " << l.Amount.ToString().c_str()
        << " CNY\n    Equity:Other\n\n";
  }
  return path;
}

// A spreadsheet that takes every member call and keeps nothing.
class TNullSheet : public TAutomationObject {
 public:
  Variant GetProperty(const AnsiString&, const std::vector<Variant>&) override { return Variant(Self.lock()); }
  void SetProperty(const AnsiString&, const std::vector<Variant>&, const Variant&) override {}
  Variant Invoke(const AnsiString& name, const std::vector<Variant>&) override {
    if (name == "PrintOut") ++Pages;
    return Variant();
  }
  std::weak_ptr<TAutomationObject> Self;
  int Pages = 0;
};

void BuildVersusLedgerReg(benchmark::State& state, zelbench::BenchDatabase* database) {
  zelbench::BenchHost host(database->ConnectionString(), Inc);
  host.TemplatesAllowed = true;
  host.LedgerFormat = "DetailedLedger.FileName=bench.xlsx\nDetailedLedger.Sheet=Sheet1";
  auto sheet = std::make_shared<TNullSheet>();
  sheet->Self = sheet;
  host.Excel = Variant(Variant::Dispatch(sheet));
  std::unique_ptr<TDetailLedger> screen(Create<TDetailLedger>(host.MainForm()));
  bool haveLedger = std::system("ledger --version > /dev/null 2>&1") == 0;
  std::string journal = haveLedger ? WriteJournal() : std::string();
  std::string command = "ledger -f '" + journal + "' reg Assets:Cash > /dev/null";

  using Clock = std::chrono::steady_clock;
  Clock::duration build{}, reg{}, output{};
  int n = 0, pages = 0;
  for (auto _ : state) {
    _LedgerStruct book;
    book.Year = Year;
    book.Ledger = 0;
    book.Item = "1001";
    book.PrintMode = pmAllPages;
    Clock::time_point t0 = Clock::now();
    screen->BuildLedger(screen->LedgerTable, screen->BookDataSet, screen->ADOQuery, &book, false);
    Clock::time_point t1 = Clock::now();
    if (haveLedger && std::system(command.c_str()) != 0) {
      state.SkipWithError("ledger reg failed");
      break;
    }
    Clock::time_point t2 = Clock::now();
    int before = sheet->Pages;
    screen->OutputToExcel(screen->LedgerTable, &book, 0, false);
    Clock::time_point t3 = Clock::now();
    if (screen->LedgerTable->RecordCount() < Lines || sheet->Pages == before) {
      state.SkipWithError("the book was not built or not printed");
      break;
    }
    build += t1 - t0;
    reg += t2 - t1;
    output += t3 - t2;
    pages += sheet->Pages - before;
    ++n;
  }
  auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  state.counters["build_s"] = seconds(build) / n;
  if (haveLedger) {
    state.counters["ledger_reg_s"] = seconds(reg) / n;
    state.counters["ratio"] = seconds(build) / seconds(reg);
  }
  state.counters["pages"] = static_cast<double>(pages) / n;
  state.counters["ms_per_printed_page"] = 1000 * seconds(output) / pages;
  if (!journal.empty()) std::filesystem::remove(journal);
}

}  // namespace

int main(int argc, char** argv) {
  return zelbench::RunOnEveryServer(
      argc, argv, "DetailLedgerVersusLedgerReg", Inc, Fill, BuildVersusLedgerReg,
      [](benchmark::internal::Benchmark* b) { b->Iterations(5)->Unit(benchmark::kMillisecond); });
}
