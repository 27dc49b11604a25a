#pragma once
// The databases a benchmark runs on: SQLite always, on a temporary file, and PostgreSQL when
// ZEL_PG_HOST, ZEL_PG_PORT, ZEL_PG_USER, ZEL_PG_PASSWORD and ZEL_PG_DATABASE name a server
// (scripts/pg-test-server.sh start prints them), in a schema of its own that is dropped at the end.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "ado/Driver.h"
#include "rtl/AnsiString.h"
#include "support/db/TestDatabase.h"

namespace zelbench {

// A fresh database holding the module's tables, SYS_INC with one account set and the home
// currency RMB of that set; a benchmark adds its own accounts and voucher kinds.
class BenchDatabase {
 public:
  // Throws when the database cannot be made.
  BenchDatabase(zeltest::Server server, int inc);

  zeltest::Server Server() const { return db_.Server(); }
  AnsiString ConnectionString() const { return db_.ConnectionString(); }
  // A new connection of its own to this database.
  std::unique_ptr<adodriver::Connection> Connect() const { return db_.Connect(); }

 private:
  zeltest::TestDatabase db_;
};

// A posting account of the set, named after its code.
inline void AddAccount(adodriver::Connection& c, int inc, const AnsiString& code) {
  c.Execute("INSERT INTO QM_A_ITEM (Inc, Id, Name) VALUES (?, ?, ?)",
            {Variant(inc), Variant(code), Variant(AnsiString("account ") + code)});
}

// Voucher kind `id`, named "kind <id>", locked up to month `lockMonth` of `lockYear`: the month after is open.
inline void AddVoucherKind(adodriver::Connection& c, int inc, const AnsiString& id, int lockYear, int lockMonth) {
  c.Execute("INSERT INTO QM_A_VOUCHER (Inc, Id, Name, LockYear, LockMonth) VALUES (?, ?, ?, ?, ?)",
            {Variant(inc), Variant(id), Variant(AnsiString("kind ") + id), Variant(lockYear), Variant(lockMonth)});
}

// `work` in one transaction on `c`: committed when it returns, rolled back when it throws.
inline void InOneTransaction(adodriver::Connection& c, const std::function<void()>& work) {
  c.BeginTransaction();
  try {
    work();
    c.Commit();
  } catch (...) {
    c.Rollback();
    throw;
  }
}

// Rows inserted many at a time (400 to a statement), with every value bound; the rest goes at the end.
class BatchInsert {
 public:
  BatchInsert(adodriver::Connection& c, AnsiString head, int columns) : C(c), Head(std::move(head)), Columns(columns) {}
  ~BatchInsert() { Flush(); }
  void Row(std::vector<Variant> values) {
    for (Variant& v : values) Values.push_back(std::move(v));
    if (++Rows == 400) Flush();
  }
  void Flush() {
    if (Rows == 0) return;
    AnsiString marks;
    for (int r = 0; r < Rows; ++r) {
      marks += r ? ",(" : "(";
      for (int k = 0; k < Columns; ++k) marks += k ? ",?" : "?";
      marks += ")";
    }
    C.Execute(Head + " VALUES " + marks, Values);
    Values.clear();
    Rows = 0;
  }

 private:
  adodriver::Connection& C;
  AnsiString Head;
  int Columns;
  int Rows = 0;
  std::vector<Variant> Values;
};

// The benchmark `run` on one database per server that the environment offers, each filled by `fill`
// once made and registered as "<name>/<server>", shaped by `shape` (units, iterations); then runs
// the benchmarks with the command line's options. The exit code of main: 1 when a database cannot be
// made or filled.
using BenchRun = void (*)(benchmark::State&, BenchDatabase*);
int RunOnEveryServer(int argc, char** argv, const char* name, int inc,
                     const std::function<void(adodriver::Connection&)>& fill, BenchRun run,
                     const std::function<void(benchmark::internal::Benchmark*)>& shape);

}  // namespace zelbench
