// The balance poster inside one transaction per line, as voucher posting runs it, beside a minimal
// transaction that makes the same row writes through the bare driver: one UPDATE with the sums done
// by the server (an INSERT the first time a key is seen). Each iteration runs one of each, timed
// apart, so the ratio poster / bare comes from one run on one machine state.
//
// SQLite always runs, on a temporary file. PostgreSQL runs when ZEL_PG_HOST, ZEL_PG_PORT,
// ZEL_PG_USER, ZEL_PG_PASSWORD and ZEL_PG_DATABASE name a server (scripts/pg-test-server.sh start
// prints them); the benchmark works in a schema of its own and drops it at the end.
//
//   bench_postbalance                       SQLite
//   eval "$(scripts/pg-test-server.sh start)"; bench_postbalance    both
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "ado/ADODB.h"
#include "bench/support/BenchDatabase.h"
#include "vouchers/Balanceposts.h"

namespace {

constexpr int Inc = 1;
constexpr int Keys = 40;  // balance rows each variant writes in turn

AnsiString KeyItem(int key) { return IntToStr(1000 + key); }

// The accounts whose balance rows the benchmark writes.
void Fill(adodriver::Connection& c) {
  for (int k = 0; k < Keys; ++k) zelbench::AddAccount(c, Inc, KeyItem(k));
}

// The same writes as the poster makes for a debit line with a quantity in `month`, in one
// statement (the first line of a key inserts the row).
void BareWrite(adodriver::Connection& c, int year, int month, const AnsiString& item, Currency amount, Currency qty) {
  AnsiString set = "DBAmt_" + IntToStr(month) + " = DBAmt_" + IntToStr(month) + " + ?, DBQty_" + IntToStr(month) +
                   " = DBQty_" + IntToStr(month) + " + ?";
  std::vector<Variant> params{Variant(amount), Variant(qty)};
  for (int k = month; k <= 12; ++k) {
    set += ", Amt_" + IntToStr(k) + " = Amt_" + IntToStr(k) + " + ?, Qty_" + IntToStr(k) + " = Qty_" + IntToStr(k) +
           " + ?";
    params.emplace_back(amount);
    params.emplace_back(qty);
  }
  set += ", RecCount = RecCount + 1";
  AnsiString itemList = item + "..";
  params.emplace_back(Inc);
  params.emplace_back(year);
  params.emplace_back(itemList);
  params.emplace_back("RMB");
  zelbench::InOneTransaction(c, [&] {
    adodriver::ResultSet r = c.Execute(
        "UPDATE QM_A_BALANCE SET " + set + " WHERE Inc = ? AND IsYear = ? AND ItemList = ? AND Curr_Id = ?", params);
    if (r.RowsAffected == 0) {
      AnsiString columns = "Inc, IsYear, ItemList, Item, Sub_Id, Sec_Id, Curr_Id, RecCount, DBAmt_" + IntToStr(month) +
                           ", DBQty_" + IntToStr(month);
      AnsiString marks = "?, ?, ?, ?, '', '', 'RMB', 1, ?, ?";
      std::vector<Variant> values{Variant(Inc),  Variant(year),   Variant(itemList),
                                  Variant(item), Variant(amount), Variant(qty)};
      for (int k = month; k <= 12; ++k) {
        columns += ", Amt_" + IntToStr(k) + ", Qty_" + IntToStr(k);
        marks += ", ?, ?";
        values.emplace_back(amount);
        values.emplace_back(qty);
      }
      c.Execute("INSERT INTO QM_A_BALANCE (" + columns + ") VALUES (" + marks + ")", values);
    }
  });
}

void PostBalanceVersusBareDriver(benchmark::State& state, zelbench::BenchDatabase* database) {
  TADOConnection connection(nullptr);
  connection.SetConnectionString(database->ConnectionString());
  connection.LoginPrompt = false;
  TADOQuery query(nullptr);
  query.SetConnection(&connection);
  TADODataSet line(nullptr);
  line.FieldDefs()->Add("Item", ftString, 4);
  line.FieldDefs()->Add("Sub_Id", ftString, 8);
  line.FieldDefs()->Add("Sec_Id", ftString, 4);
  line.FieldDefs()->Add("Curr_Id", ftString, 3);
  line.FieldDefs()->Add("Quantity", ftCurrency);
  line.FieldDefs()->Add("DBAmount", ftCurrency);
  line.FieldDefs()->Add("CRAmount", ftCurrency);
  line.CreateDataSet();
  auto bare = adodriver::Connect(database->ConnectionString());

  const Currency amount = Currency::Parse("12.34");
  const Currency qty = Currency::Parse("1.5");
  using Clock = std::chrono::steady_clock;
  Clock::duration poster{}, driver{};
  long n = 0;
  for (auto _ : state) {
    int key = static_cast<int>(n % Keys);
    int month = 1 + static_cast<int>(n / Keys % 12);
    AnsiString item = KeyItem(key);

    line.Append();
    line.FieldByName("Item")->SetAsString(item);
    line.FieldByName("Curr_Id")->SetAsString("RMB");
    line.FieldByName("Quantity")->SetAsCurrency(qty);
    line.FieldByName("DBAmount")->SetAsCurrency(amount);
    line.Post();

    Clock::time_point t0 = Clock::now();
    connection.BeginTrans();
    try {
      PostBalanceLine(Inc, 2008, month, &line, &query, false);
      connection.CommitTrans();
    } catch (...) {
      connection.RollbackTrans();
      throw;
    }
    Clock::time_point t1 = Clock::now();
    BareWrite(*bare, 2009, month, item, amount, qty);
    Clock::time_point t2 = Clock::now();
    line.Delete();

    poster += t1 - t0;
    driver += t2 - t1;
    ++n;
  }
  auto us = [&](Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count() / static_cast<double>(n);
  };
  state.counters["poster_us"] = us(poster);
  state.counters["bare_us"] = us(driver);
  state.counters["ratio"] = us(poster) / us(driver);
  state.SetItemsProcessed(n);
}

}  // namespace

int main(int argc, char** argv) {
  return zelbench::RunOnEveryServer(argc, argv, "PostBalanceVersusBareDriver", Inc, Fill, PostBalanceVersusBareDriver,
                                    [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMicrosecond); });
}
