// An account's code changed through the chart of accounts on a books database of 100,000 voucher
// lines, beside the bare statements of the same change (the new account row, one UPDATE per table
// that names the account, the voucher kinds' lists, the old row deleted) in one transaction through
// the driver. Each iteration runs one of each, timed apart, so the ratio screen / bare comes from one
// run; the screen changes the code one way, the bare statements change it back.
//
//   bench_changeitem                        SQLite
//   eval "$(scripts/pg-test-server.sh start)"; bench_changeitem    both
#include <benchmark/benchmark.h>

#include <chrono>

#include "accounts/Changeitems.h"
#include "accounts/Itemedits.h"
#include "bench/support/BenchDatabase.h"
#include "bench/support/BenchHost.h"
#include "vcl/Application.h"

namespace {

constexpr int Inc = 1;
constexpr int Lines = 100000;

void Fill(adodriver::Connection& c) {
  c.Execute("INSERT INTO QM_A_VOUCHER (Inc, Id, Name, ItemList) VALUES (1, '01', 'kind', '1001;5101')", {});
  for (const char* id : {"1001", "5101"})
    c.Execute("INSERT INTO QM_A_ITEM (Inc, Id, Name, IsSub) VALUES (1, ?, ?, 1)", {Variant(id), Variant(id)});
  // Every line on 1001 under one of 50 sub-items; the counter lines on 5101 are not needed for the
  // change's cost and are left out.
  c.Execute(
      "WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n < " + IntToStr(Lines - 1) +
          ") INSERT INTO QM_A_BOOKS (Inc, IsYear, IsMonth, Vou_Id, Vou_No, Vou_Sign, Rec_No, Excerpta, Item, Sub_Id, "
          "Sec_Id, Curr_Id, Amount) SELECT 1, 2008, 1 + n / 20000, '01', (n % 20000) / 10 + 1, 'x', n % 10 + 1, 'x', "
          "'1001', CAST(n % 50 AS VARCHAR(8)), '', 'RMB', 1 FROM s",
      {});
  c.Execute(
      "INSERT INTO QM_A_BALANCE (Inc, IsYear, ItemList, Item, Sub_Id, Sec_Id, Curr_Id, RecCount) SELECT DISTINCT 1, "
      "2008, '1001.' || Sub_Id || '.', '1001', Sub_Id, '', 'RMB', 1 FROM QM_A_BOOKS",
      {});
  c.Execute(
      "INSERT INTO QM_A_GENERAL (Inc, IsYear, IsMonth, Sum_No, Vou_Id, Begin_No, End_No, Item) VALUES "
      "(1, 2008, 1, 1, '01', 1, 2000, '1001')",
      {});
  c.Execute("INSERT INTO QM_A_SUBITEM (Inc, Item, Id, Name) SELECT DISTINCT 1, '1001', Sub_Id, Sub_Id FROM QM_A_BOOKS",
            {});
}

// The change's statements by hand: from `from` to `to`, all in one transaction.
void BareChange(adodriver::Connection& c, const AnsiString& from, const AnsiString& to) {
  zelbench::InOneTransaction(c, [&] {
    c.Execute(
        "INSERT INTO QM_A_ITEM (Inc, Id, Name, IsSub) SELECT Inc, ?, Name, IsSub FROM QM_A_ITEM WHERE Inc = 1 "
        "AND Id = ?",
        {Variant(to), Variant(from)});
    for (const char* table : {"QM_A_SUBITEM", "QM_A_SECTION", "QM_A_BOOKS", "QM_A_GENERAL", "QM_A_PAGES"})
      c.Execute(AnsiString("UPDATE ") + table + " SET Item = ? WHERE Inc = 1 AND Item = ?",
                {Variant(to), Variant(from)});
    c.Execute(
        "UPDATE QM_A_BALANCE SET Item = ?, ItemList = ? || '.' || Sub_Id || '.' || Sec_Id WHERE Inc = 1 AND "
        "Item = ?",
        {Variant(to), Variant(to), Variant(from)});
    c.Execute("UPDATE QM_A_VOUCHER SET ItemList = ? WHERE Inc = 1", {Variant(to + ";5101")});
    c.Execute("DELETE FROM QM_A_ITEM WHERE Inc = 1 AND Id = ?", {Variant(from)});
  });
}

void ChangeItemVersusBareStatements(benchmark::State& state, zelbench::BenchDatabase* database) {
  zelbench::BenchHost host(database->ConnectionString(), Inc);
  host.Rights = true;  // the code change asks for the right to the chart of accounts
  auto bare = adodriver::Connect(database->ConnectionString());
  TModalRunner modal = Application->ModalRunner;
  TMessageHook messages = Application->MessageHook;
  AnsiString answer;
  bool succeeded = false;
  Application->ModalRunner = [&answer](TCustomForm* form) {
    auto* dialog = dynamic_cast<TChangeItemDialog*>(form);
    if (!dialog) return static_cast<int>(mrCancel);
    dialog->NewItem->SetText(answer);
    return static_cast<int>(mrOk);
  };
  Application->MessageHook = [&succeeded](const TMessageRecord& m) {
    succeeded = m.Text == "代码更新已经成功!";
    return IDOK;
  };
  using Clock = std::chrono::steady_clock;
  Clock::duration screenTime{}, bareTime{};
  long n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto* screen = dynamic_cast<TItemEdit*>(ItemEditForm(host.MainForm()));
    screen->ItemTree->UserSelect(screen->RootNode);
    screen->ItemTable->Locate("Id", Variant("1001"));
    answer = "2001";
    succeeded = false;
    state.ResumeTiming();

    Clock::time_point t0 = Clock::now();
    screen->BtnChange->Click();
    Clock::time_point t1 = Clock::now();
    BareChange(*bare, "2001", "1001");
    Clock::time_point t2 = Clock::now();

    state.PauseTiming();
    delete screen;
    if (!succeeded) {
      state.SkipWithError("the code change did not succeed");
      break;
    }
    state.ResumeTiming();
    screenTime += t1 - t0;
    bareTime += t2 - t1;
    ++n;
  }
  Application->ModalRunner = modal;
  Application->MessageHook = messages;
  if (n == 0) return;
  auto ms = [&](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count() / static_cast<double>(n);
  };
  state.counters["screen_ms"] = ms(screenTime);
  state.counters["bare_ms"] = ms(bareTime);
  state.counters["ratio"] = ms(screenTime) / ms(bareTime);
}

}  // namespace

int main(int argc, char** argv) {
  return zelbench::RunOnEveryServer(
      argc, argv, "ChangeItemVersusBareStatements", Inc, Fill, ChangeItemVersusBareStatements,
      [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(5); });
}
