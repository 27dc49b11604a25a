// Every screen the module exports opened through its launcher, as the host's menu opens it, on the
// generated book of the current year (bench/support/GeneratedBook.h). Each screen's open (until the
// launcher returns with its first content, every dialog it asks answered OK) is timed and its
// statements counted; the voucher screens' handler list read is timed on its own (_handlers_ms), and
// so is each screen's close (_close_ms).
//
//   bench_openscreens                                   100,000 lines, SQLite (and PostgreSQL
//                                                       when ZEL_PG_* names a server)
//   ZEL_BENCH_LINES=1000000 bench_openscreens           1,000,000 lines
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "bench/support/BenchDatabase.h"
#include "bench/support/BenchHost.h"
#include "bench/support/GeneratedBook.h"
#include "frame/ModuleExports.h"
#include "vcl/Application.h"
#include "vcl/Forms.h"

namespace {

constexpr int Inc = 1;

const char* const Launchers[] = {
    "VoucherEditForm",  "VoucherKeepForm",  "VoucherQueryForm", "ItemSumTableForm",  "YearBalanceForm",
    "ItemEditForm",     "CurrencyCodeForm", "VoucherCodeForm",  "TrialTableForm",    "DetailQueryForm",
    "DetailLedgerForm", "BalanceQueryForm", "DetailTotalForm",  "GeneralLedgerForm", "SetEnvionmentForm",
};

void OpenEveryScreen(benchmark::State& state, zelbench::BenchDatabase* database) {
  zelbench::BenchHost host(database->ConnectionString(), Inc);
  host.Rights = true;
  // Opened from the menu, as the host opens them, so that each reads what it reads for a user.
  TUserEntry entry{"screen", "screen", "screen"};
  host.Entry = &entry;
  TModalRunner previous = Application->ModalRunner;
  Application->ModalRunner = [](TCustomForm*) { return static_cast<int>(mrOk); };
  using Clock = std::chrono::steady_clock;
  long statements = 0;
  bool trace = std::getenv("ZEL_BENCH_TRACE") != nullptr;
  auto last = Clock::now();
  // The voucher screens' handler list read, timed from its statement to the next one (or to the end
  // of the open), so that its share of an open shows.
  Clock::duration handlers{};
  std::optional<Clock::time_point> handlersFrom;
  auto endHandlers = [&](Clock::time_point now) {
    if (handlersFrom) handlers += now - *handlersFrom;
    handlersFrom.reset();
  };
  adodriver::SetStatementProbe([&](const AnsiString& sql, bool) {
    ++statements;
    auto now = Clock::now();
    endHandlers(now);
    if (sql.Pos("SELECT Handlers,") == 1) handlersFrom = now;
    if (!trace) return;
    std::fprintf(stderr, "%8.3f ms before: %s\n", std::chrono::duration<double>(now - last).count() * 1e3,
                 sql.SubString(1, 160).c_str());
    last = now;
  });

  struct TOpens {
    Clock::duration Time{}, Handlers{}, Close{};
    long Statements = 0;
  };
  std::map<std::string, TOpens> opens;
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
      handlers = {};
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
      endHandlers(t1);
      opens[name].Time += t1 - t0;
      opens[name].Handlers += handlers;
      opens[name].Statements += statements - before;
      Clock::time_point t2 = Clock::now();
      delete screen;
      opens[name].Close += Clock::now() - t2;
    }
    ++n;
  }
  adodriver::SetStatementProbe(nullptr);
  Application->ModalRunner = previous;
  auto ms = [n](Clock::duration d) { return std::chrono::duration<double>(d).count() * 1e3 / n; };
  for (const auto& [name, open] : opens) {
    state.counters[name + "_ms"] = ms(open.Time);
    state.counters[name + "_statements"] = static_cast<double>(open.Statements) / n;
    state.counters[name + "_close_ms"] = ms(open.Close);
    if (open.Handlers != Clock::duration{}) state.counters[name + "_handlers_ms"] = ms(open.Handlers);
  }
  for (const std::string& name : unserved) state.counters[name + "_unserved"] = 1;
  state.counters["lines"] = static_cast<double>(zelbench::GeneratedBookLines());
}

}  // namespace

int main(int argc, char** argv) {
  return zelbench::RunOnEveryServer(
      argc, argv, "OpenEveryScreen", Inc,
      [](adodriver::Connection& c) { zelbench::FillGeneratedBook(c, Inc, zelbench::GeneratedBookLines()); },
      OpenEveryScreen, [](benchmark::internal::Benchmark* b) { b->Iterations(3)->Unit(benchmark::kMillisecond); });
}
