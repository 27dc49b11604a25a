// Every screen the module exports opened through its launcher, as the host's menu opens it, on a
// generated book of the current year: 1,000 accounts, three with 5,000 sub-items, forty with 50
// sub-items in 5 sections, vouchers of four lines over the twelve months, months 1 to 11
// summarised, and the balances those lines make. Each screen's open (until the launcher returns
// with its first content, every dialog it asks answered OK) is timed and its statements counted.
//
//   bench_openscreens                                   100,000 lines, SQLite (and PostgreSQL
//                                                       when ZEL_PG_* names a server)
//   ZEL_BENCH_LINES=1000000 bench_openscreens           1,000,000 lines
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>

#include "bench/support/BenchDatabase.h"
#include "bench/support/BenchHost.h"
#include "frame/ModuleExports.h"
#include "vcl/Application.h"
#include "vcl/Forms.h"

namespace {

constexpr int Inc = 1;
constexpr int Accounts = 1000;
constexpr int BigSubItems = 5000;  // of each of the three accounts that keep many
constexpr int SmallSubItems = 50;  // of each of the forty accounts that keep sections too
constexpr int Sections = 5;

const char* const Launchers[] = {
    "VoucherEditForm",  "VoucherKeepForm",  "VoucherQueryForm", "ItemSumTableForm",  "YearBalanceForm",
    "ItemEditForm",     "CurrencyCodeForm", "VoucherCodeForm",  "TrialTableForm",    "DetailQueryForm",
    "DetailLedgerForm", "BalanceQueryForm", "DetailTotalForm",  "GeneralLedgerForm", "SetEnvionmentForm",
};

long Lines() {
  const char* lines = std::getenv("ZEL_BENCH_LINES");
  long n = lines ? std::atol(lines) : 0;
  return n > 0 ? n : 100000;
}

// The screens open on the clock's year, so the book is of that year.
int ThisYear() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

AnsiString Account(int a) { return IntToStr(1000 + a); }
bool BigAccount(int a) { return a >= 122 && a < 125; }
bool SectionAccount(int a) { return a >= 200 && a < 240; }
AnsiString Code(const char* prefix, int n) { return prefix + IntToStr(10000 + n).SubString(2, 4); }

struct TLine {
  int Account;
  AnsiString Sub, Sec;
};

// The k-th line's account and codes: one line in ten on a big account, one in ten on a section account.
TLine LineOf(long k) {
  TLine line;
  int kind = static_cast<int>(k % 10);
  if (kind == 0) {
    line.Account = 122 + static_cast<int>(k / 10 % 3);
    line.Sub = Code("S", static_cast<int>(k / 30 % BigSubItems));
  } else if (kind == 1) {
    line.Account = 200 + static_cast<int>(k / 10 % 40);
    line.Sub = Code("P", static_cast<int>(k / 400 % SmallSubItems));
    line.Sec = "D" + IntToStr(static_cast<int>(k / 7 % Sections));
  } else {
    line.Account = static_cast<int>((k * 7919) % Accounts);
    while (BigAccount(line.Account) || SectionAccount(line.Account)) line.Account = (line.Account + 17) % Accounts;
  }
  return line;
}

struct TBalanceRow {
  std::array<Currency, 13> Net{};
  std::array<Currency, 13> Debit{};
};

void Fill(adodriver::Connection& c) {
  const int year = ThisYear();
  const long lines = Lines();
  c.BeginTransaction();
  c.Execute(
      "INSERT INTO QM_A_VOUCHER (Inc, Id, Name, ForShort, LockYear, LockMonth) VALUES (?, '01', '记帐凭证', '记', ?, "
      "12)",
      {Variant(Inc), Variant(year - 1)});
  {
    zelbench::BatchInsert items(c, "INSERT INTO QM_A_ITEM (Inc, Id, Name, IsSub, IsSec, Ledger)", 6);
    for (int a = 0; a < Accounts; ++a)
      items.Row({Variant(Inc), Variant(Account(a)), Variant("科目" + Account(a)),
                 Variant(BigAccount(a) || SectionAccount(a) ? 1 : 0), Variant(SectionAccount(a) ? 1 : 0), Variant(0)});
  }
  {
    zelbench::BatchInsert subs(c, "INSERT INTO QM_A_SUBITEM (Inc, Item, Id, Name)", 4);
    zelbench::BatchInsert secs(c, "INSERT INTO QM_A_SECTION (Inc, Item, Id, Name)", 4);
    for (int a = 0; a < Accounts; ++a) {
      if (BigAccount(a))
        for (int s = 0; s < BigSubItems; ++s)
          subs.Row({Variant(Inc), Variant(Account(a)), Variant(Code("S", s)), Variant("客户" + Code("S", s))});
      if (SectionAccount(a)) {
        for (int s = 0; s < SmallSubItems; ++s)
          subs.Row({Variant(Inc), Variant(Account(a)), Variant(Code("P", s)), Variant("项目" + Code("P", s))});
        for (int s = 0; s < Sections; ++s)
          secs.Row({Variant(Inc), Variant(Account(a)), Variant("D" + IntToStr(s)), Variant("部门" + IntToStr(s))});
      }
    }
  }
  std::map<std::tuple<int, AnsiString, AnsiString>, TBalanceRow> balances;
  std::array<int, 13> numbers{};
  {
    zelbench::BatchInsert books(
        c,
        "INSERT INTO QM_A_BOOKS (Inc, IsYear, IsMonth, IsDay, Vou_Id, Vou_No, Vou_Sign, Rec_No, "
        "Handlers, Excerpta, Item, Sub_Id, Sec_Id, Curr_Id, Credit, Amount, Keeped)",
        17);
    for (long v = 0; v * 4 < lines; ++v) {
      int month = 1 + static_cast<int>(v % 12);
      int number = ++numbers[static_cast<size_t>(month)];
      Currency amount = Currency::FromScaled((1 + v % 9973) * 10000LL + (v % 100) * 100);
      for (int r = 1; r <= 4; ++r) {
        TLine line = LineOf(v * 4 + r);
        bool credit = r > 2;
        Currency signedAmount = credit ? -amount : amount;
        books.Row({Variant(Inc), Variant(year), Variant(month), Variant(1 + static_cast<int>(number % 28)),
                   Variant("01"), Variant(number), Variant(IntToStr(month) + ".01." + IntToStr(number)), Variant(r),
                   Variant(r == 1 ? "经手人" + IntToStr(static_cast<int>(v % 5)) : AnsiString()), Variant("摘要"),
                   Variant(Account(line.Account)), Variant(line.Sub), Variant(line.Sec), Variant("RMB"),
                   Variant(credit ? 1 : 0), Variant(signedAmount), Variant(1)});
        TBalanceRow& row = balances[{line.Account, line.Sub, line.Sec}];
        row.Net[static_cast<size_t>(month)] += signedAmount;
        if (!credit) row.Debit[static_cast<size_t>(month)] += signedAmount;
      }
    }
  }
  {
    zelbench::BatchInsert counters(
        c, "INSERT INTO QM_A_NUMBER (Inc, Id, IsYear, IsMonth, EditCount, KeepCount, SumCount)", 7);
    for (int m = 1; m <= 12; ++m) {
      int count = numbers[static_cast<size_t>(m)];
      counters.Row({Variant(Inc), Variant("01"), Variant(year), Variant(m), Variant(count), Variant(count),
                    Variant(m <= 11 ? count : 0)});
    }
  }
  AnsiString columns = "Inc, IsYear, ItemList, Item, Sub_Id, Sec_Id, Curr_Id, Amt_0";
  for (int m = 1; m <= 12; ++m) columns += ", Amt_" + IntToStr(m) + ", DBAmt_" + IntToStr(m);
  zelbench::BatchInsert rows(c, "INSERT INTO QM_A_BALANCE (" + columns + ")", 8 + 24);
  for (const auto& [key, row] : balances) {
    const auto& [a, sub, sec] = key;
    // Every row opens the year with an amount, so that the openings have a line for it.
    Currency balance = Currency(100);
    std::vector<Variant> values{Variant(Inc),        Variant(year),   Variant(Account(a) + "." + sub + "." + sec),
                                Variant(Account(a)), Variant(sub),    Variant(sec),
                                Variant("RMB"),      Variant(balance)};
    for (int m = 1; m <= 12; ++m) {
      balance += row.Net[static_cast<size_t>(m)];
      values.emplace_back(balance);
      values.emplace_back(row.Debit[static_cast<size_t>(m)]);
    }
    rows.Row(std::move(values));
  }
  rows.Flush();
  c.Commit();
  // The statistics a server in use keeps (autovacuum), and SQLite's as the table maintenance takes
  // them at the host's start.
  c.Execute("ANALYZE", {});
}

void OpenEveryScreen(benchmark::State& state, zelbench::BenchDatabase* database) {
  zelbench::BenchHost host(database->ConnectionString(), Inc);
  host.Rights = true;
  // Opened from the menu, as the host opens them, so that each reads what it reads for a user.
  TUserEntry entry{"screen", "screen", "screen"};
  host.Entry = &entry;
  TModalRunner previous = Application->ModalRunner;
  Application->ModalRunner = [](TCustomForm*) { return static_cast<int>(mrOk); };
  long statements = 0;
  bool trace = std::getenv("ZEL_BENCH_TRACE") != nullptr;
  auto last = std::chrono::steady_clock::now();
  adodriver::SetStatementProbe([&](const AnsiString& sql, bool) {
    ++statements;
    if (!trace) return;
    auto now = std::chrono::steady_clock::now();
    std::fprintf(stderr, "%8.3f ms before: %s\n", std::chrono::duration<double>(now - last).count() * 1e3,
                 sql.SubString(1, 160).c_str());
    last = now;
  });

  using Clock = std::chrono::steady_clock;
  std::map<std::string, std::pair<Clock::duration, long>> opens;
  std::set<std::string> unserved;
  int n = 0;
  for (auto _ : state) {
    for (const char* name : Launchers) {
      auto launch = reinterpret_cast<TScreenLauncher>(dlsym(RTLD_DEFAULT, name));
      if (!launch) {
        state.SkipWithError((std::string("no launcher ") + name).c_str());
        break;
      }
      long before = statements;
      Clock::time_point t0 = Clock::now();
      TForm* screen = nullptr;
      try {
        screen = launch(host.MainForm());
      } catch (const std::exception&) {
        // A service the bench host does not offer: the screen is left out, and says so.
        unserved.insert(name);
        continue;
      }
      Clock::time_point t1 = Clock::now();
      opens[name].first += t1 - t0;
      opens[name].second += statements - before;
      delete screen;
    }
    ++n;
  }
  adodriver::SetStatementProbe(nullptr);
  Application->ModalRunner = previous;
  for (const auto& [name, open] : opens) {
    state.counters[name + "_ms"] = std::chrono::duration<double>(open.first).count() * 1e3 / n;
    state.counters[name + "_statements"] = static_cast<double>(open.second) / n;
  }
  for (const std::string& name : unserved) state.counters[name + "_unserved"] = 1;
  state.counters["lines"] = static_cast<double>(Lines());
}

}  // namespace

int main(int argc, char** argv) {
  return zelbench::RunOnEveryServer(
      argc, argv, "OpenEveryScreen", Inc, Fill, OpenEveryScreen,
      [](benchmark::internal::Benchmark* b) { b->Iterations(3)->Unit(benchmark::kMillisecond); });
}
