// Saving and posting two-line vouchers through the voucher screen's SaveVoucher, beside the bare
// driver making the same writes in one transaction per voucher: the counter row, the two book
// rows and the two balance rows (one UPDATE with the sums done by the server, an INSERT the first
// time a key is seen). Each iteration stores one voucher each way, timed apart, so the ratio
// screen / bare comes from one run on one machine state. Loading the next number onto the screen
// and typing its lines are not timed.
//
// SQLite always runs, on a temporary file. PostgreSQL runs when ZEL_PG_HOST, ZEL_PG_PORT,
// ZEL_PG_USER, ZEL_PG_PASSWORD and ZEL_PG_DATABASE name a server (scripts/pg-test-server.sh start
// prints them); the benchmark works in a schema of its own and drops it at the end.
//
//   bench_savevoucher                        SQLite
//   eval "$(scripts/pg-test-server.sh start)"; bench_savevoucher    both
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "ado/ADODB.h"
#include "bench/support/BenchDatabase.h"
#include "bench/support/BenchHost.h"
#include "bench/support/StatementCount.h"
#include "vcl/Application.h"
#include "vouchers/Voucherviews.h"

namespace {

constexpr int Inc = 1;
constexpr int Vouchers = 10000;
constexpr int Year = 2008;
constexpr int Month = 4;

// Two accounts and two voucher kinds open in the benchmark's month: "01" for the screen, "02" for
// the bare driver.
void Fill(adodriver::Connection& c) {
  for (const char* item : {"1001", "5501"}) zelbench::AddAccount(c, Inc, item);
  for (const char* id : {"01", "02"}) zelbench::AddVoucherKind(c, Inc, id, Year, Month - 1);
}

void AddLine(TDataSet* lines, const char* item, Currency debit, Currency credit) {
  lines->Append();
  lines->FieldByName("Item")->SetAsString(item);
  lines->FieldByName("ItemName")->SetAsString(AnsiString("account ") + item);
  lines->FieldByName("Curr_Id")->SetAsString("RMB");
  lines->FieldByName("DBAmount")->SetAsCurrency(debit);
  lines->FieldByName("CRAmount")->SetAsCurrency(credit);
  lines->FieldByName("RowDone")->SetAsInteger(0);
  lines->Post();
}

// The balance row of one line: an UPDATE of the sums, or the row's INSERT the first time.
void BareBalance(adodriver::Connection& c, const AnsiString& item, Currency debit, Currency credit) {
  AnsiString m = IntToStr(Month);
  Currency net = debit - credit;
  AnsiString set = "DBAmt_" + m + " = DBAmt_" + m + " + ?";
  std::vector<Variant> params{Variant(debit)};
  for (int k = Month; k <= 12; ++k) {
    set += ", Amt_" + IntToStr(k) + " = Amt_" + IntToStr(k) + " + ?";
    params.emplace_back(net);
  }
  set += ", RecCount = RecCount + 1";
  params.emplace_back(Inc);
  params.emplace_back(Year + 1);
  params.emplace_back(item + "..");
  params.emplace_back("RMB");
  adodriver::ResultSet r = c.Execute(
      "UPDATE QM_A_BALANCE SET " + set + " WHERE Inc = ? AND IsYear = ? AND ItemList = ? AND Curr_Id = ?", params);
  if (r.RowsAffected > 0) return;
  AnsiString columns = "Inc, IsYear, ItemList, Item, Sub_Id, Sec_Id, Curr_Id, RecCount, DBAmt_" + m;
  AnsiString marks = "?, ?, ?, ?, '', '', 'RMB', 1, ?";
  std::vector<Variant> values{Variant(Inc), Variant(Year + 1), Variant(item + ".."), Variant(item), Variant(debit)};
  for (int k = Month; k <= 12; ++k) {
    columns += ", Amt_" + IntToStr(k);
    marks += ", ?";
    values.emplace_back(net);
  }
  c.Execute("INSERT INTO QM_A_BALANCE (" + columns + ") VALUES (" + marks + ")", values);
}

// The same rows as the screen writes for voucher `number`, for kind "02" in the year after, in
// one transaction.
void BareVoucher(adodriver::Connection& c, int number, Currency amount) {
  zelbench::InOneTransaction(c, [&] {
    std::vector<Variant> key{Variant(Inc), Variant("02"), Variant(Year + 1), Variant(Month)};
    adodriver::ResultSet r = c.Execute(
        "UPDATE QM_A_NUMBER SET EditCount = ?, KeepCount = ? WHERE Inc = ? AND Id = ? AND IsYear = ? "
        "AND IsMonth = ?",
        {Variant(number), Variant(number), key[0], key[1], key[2], key[3]});
    if (r.RowsAffected == 0)
      c.Execute("INSERT INTO QM_A_NUMBER (Inc, Id, IsYear, IsMonth, EditCount, KeepCount) VALUES (?, ?, ?, ?, ?, ?)",
                {key[0], key[1], key[2], key[3], Variant(number), Variant(number)});
    AnsiString sign = IntToStr(Month) + ".02." + IntToStr(number);
    for (int line = 1; line <= 2; ++line) {
      bool debit = line == 1;
      c.Execute(
          "INSERT INTO QM_A_BOOKS (Inc, IsYear, IsMonth, IsDay, Vou_Id, Vou_No, Vou_Sign, Rec_No, Handlers, "
          "Excerpta, Item, Sub_Id, Sec_Id, Curr_Id, Credit, Quantity, Amount, Original, Edit_Man, Keeped, "
          "Keep_Man) VALUES (?, ?, ?, 1, '02', ?, ?, ?, '', 'bench', ?, '', '', 'RMB', ?, 0, ?, 0, 'bench', 1, "
          "'bench')",
          {Variant(Inc), Variant(Year + 1), Variant(Month), Variant(number), Variant(sign), Variant(line),
           Variant(debit ? "1001" : "5501"), Variant(debit ? 0 : 1), Variant(debit ? amount : -amount)});
    }
    BareBalance(c, "1001", amount, Currency());
    BareBalance(c, "5501", Currency(), amount);
  });
}

void SaveVoucherVersusBareDriver(benchmark::State& state, zelbench::BenchDatabase* database) {
  zelbench::BenchHost host(database->ConnectionString(), Inc);
  host.Rights = true;  // a save asks for the rights to edit and to post when it runs
  std::unique_ptr<TVoucherView> view(Create<TVoucherView>(host.MainForm()));
  auto bare = adodriver::Connect(database->ConnectionString());

  const Currency amount = Currency::Parse("12.34");
  using Clock = std::chrono::steady_clock;
  Clock::duration screen{}, driver{};
  // A repetition goes on after the vouchers the runs before it stored, on both sides.
  const int first = static_cast<int>(
      bare->Execute("SELECT COALESCE(MAX(EditCount), 0) FROM QM_A_NUMBER WHERE Inc = ? AND Id = '01'", {Variant(Inc)})
          .Rows[0][0]
          .AsInt64());
  int n = 0;
  // The statements the screen sends while it saves.
  zelbench::StatementCount statements;
  for (auto _ : state) {
    ++n;
    view->LoadVoucher(Year, Month, "01", first + n);
    AddLine(view->GridDataSet, "1001", amount, Currency());
    AddLine(view->GridDataSet, "5501", Currency(), amount);
    view->V_Excerpta->SetText("bench");
    view->Modified = true;

    Clock::time_point t0 = Clock::now();
    statements.Start();
    bool saved = view->SaveVoucher(true);
    statements.Stop();
    Clock::time_point t1 = Clock::now();
    BareVoucher(*bare, first + n, amount);
    Clock::time_point t2 = Clock::now();
    if (!saved) {
      state.SkipWithError(("SaveVoucher refused a voucher: " + view->WriteRefusal).c_str());
      break;
    }
    screen += t1 - t0;
    driver += t2 - t1;
  }
  auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  state.counters["screen_vouchers_per_s"] = n / seconds(screen);
  state.counters["bare_vouchers_per_s"] = n / seconds(driver);
  state.counters["ratio"] = seconds(screen) / seconds(driver);
  state.counters["statements_per_save"] = static_cast<double>(statements.Statements()) / n;
  state.SetItemsProcessed(n);
}

}  // namespace

int main(int argc, char** argv) {
  return zelbench::RunOnEveryServer(
      argc, argv, "SaveVoucherVersusBareDriver", Inc, Fill, SaveVoucherVersusBareDriver,
      [](benchmark::internal::Benchmark* b) { b->Iterations(Vouchers)->Unit(benchmark::kMicrosecond); });
}
