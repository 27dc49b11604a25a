// One voucher document of 10,001 lines (10,000 debit lines over 20 accounts and the credit line
// that balances them) imported through VoucherInterface and stored as an entered voucher, beside
// the bare driver inserting the same rows in one transaction: the counter row and the book rows
// the import wrote, read back once and written again under another kind. Each iteration stores
// the voucher once each way, timed apart, so the ratio system / bare comes from one run.
//
// SQLite always runs, on a temporary file. PostgreSQL runs when ZEL_PG_HOST, ZEL_PG_PORT,
// ZEL_PG_USER, ZEL_PG_PASSWORD and ZEL_PG_DATABASE name a server (scripts/pg-test-server.sh start
// prints them); the benchmark works in a schema of its own and drops it at the end.
//
//   bench_importvoucher                        SQLite
//   eval "$(scripts/pg-test-server.sh start)"; bench_importvoucher    both
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ado/ADODB.h"
#include "bench/support/BenchDatabase.h"
#include "bench/support/BenchHost.h"
#include "bench/support/StatementCount.h"
#include "hostdata/Voucherinterfaces.h"
#include "xmldoc/XMLDoc.h"

namespace {

constexpr int Inc = 1;
constexpr int Year = 2008;
constexpr int Month = 4;
constexpr int DebitLines = 10000;
constexpr int Accounts = 20;

AnsiString Account(int a) { return IntToStr(1001 + a); }

// The debit accounts, the credit account and two kinds open in the benchmark's month: "01" for
// the import, "02" for the bare driver.
void Fill(adodriver::Connection& c) {
  for (int a = 0; a < Accounts; ++a) zelbench::AddAccount(c, Inc, Account(a));
  zelbench::AddAccount(c, Inc, "5501");
  for (const char* id : {"01", "02"}) zelbench::AddVoucherKind(c, Inc, id, Year, Month - 1);
}

std::string DocumentText() {
  std::string records;
  long total = 0;
  for (int k = 0; k < DebitLines; ++k) {
    int amount = k % 97 + 1;
    total += amount;
    records += "<Row><Item>" + std::string(Account(k % Accounts)) + "</Item><Symbol>0</Symbol><Amount>" +
               std::to_string(amount) + "</Amount></Row>";
  }
  records += "<Row><Item>5501</Item><Symbol>1</Symbol><Amount>" + std::to_string(total) + "</Amount></Row>";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Voucher><Year>" + std::to_string(Year) + "</Year><Month>" +
         std::to_string(Month) +
         "</Month><Day>20</Day><Code>01</Code><Excerpta>导入</Excerpta><Handlers>李四</Handlers>"
         "<Original>2</Original><Records>" +
         records + "</Records></Voucher>\n";
}

// The rows an import stored for voucher `number` of kind "01", to be written again by the bare driver.
struct StoredRows {
  AnsiString Insert;
  size_t VouId = 0, VouNo = 0, VouSign = 0;
  std::vector<std::vector<Variant>> Rows;
};

StoredRows ReadBack(adodriver::Connection& c, int number) {
  adodriver::ResultSet r = c.Execute(
      "SELECT * FROM QM_A_BOOKS WHERE Inc = ? AND IsYear = ? AND IsMonth = ? AND Vou_Id = '01' AND Vou_No = ? "
      "ORDER BY Rec_No",
      {Variant(Inc), Variant(Year), Variant(Month), Variant(number)});
  StoredRows stored;
  AnsiString columns, marks;
  for (size_t k = 0; k < r.Columns.size(); ++k) {
    AnsiString name = r.Columns[k].Name.UpperCase();
    if (name == "VOU_ID") stored.VouId = k;
    if (name == "VOU_NO") stored.VouNo = k;
    if (name == "VOU_SIGN") stored.VouSign = k;
    columns += (k ? ", " : "") + r.Columns[k].Name;
    marks += k ? ", ?" : "?";
  }
  stored.Insert = "INSERT INTO QM_A_BOOKS (" + columns + ") VALUES (" + marks + ")";
  stored.Rows = std::move(r.Rows);
  return stored;
}

// The counter row and the book rows of voucher `number` of kind "02", in one transaction.
void BareVoucher(adodriver::Connection& c, StoredRows& stored, int number) {
  zelbench::InOneTransaction(c, [&] {
    std::vector<Variant> key{Variant(Inc), Variant("02"), Variant(Year), Variant(Month)};
    adodriver::ResultSet r =
        c.Execute("UPDATE QM_A_NUMBER SET EditCount = ? WHERE Inc = ? AND Id = ? AND IsYear = ? AND IsMonth = ?",
                  {Variant(number), key[0], key[1], key[2], key[3]});
    if (r.RowsAffected == 0)
      c.Execute("INSERT INTO QM_A_NUMBER (Inc, Id, IsYear, IsMonth, EditCount, KeepCount) VALUES (?, ?, ?, ?, ?, 0)",
                {key[0], key[1], key[2], key[3], Variant(number)});
    Variant sign(IntToStr(Month) + ".02." + IntToStr(number));
    for (std::vector<Variant>& row : stored.Rows) {
      row[stored.VouId] = Variant("02");
      row[stored.VouNo] = Variant(number);
      row[stored.VouSign] = sign;
      c.Execute(stored.Insert, row);
    }
  });
}

void ImportVersusBareDriver(benchmark::State& state, zelbench::BenchDatabase* database) {
  zelbench::BenchHost host(database->ConnectionString(), Inc);
  host.Rights = true;
  std::unique_ptr<TXMLDocument> document(Create<TXMLDocument>(nullptr));
  document->SetXML(DocumentText());
  auto bare = adodriver::Connect(database->ConnectionString());
  StoredRows stored;
  // The statements the import sends.
  zelbench::StatementCount statements;

  using Clock = std::chrono::steady_clock;
  Clock::duration system{}, driver{};
  int runs = 0;
  // Repetitions of the benchmark go on numbering in the same database.
  adodriver::ResultSet entered =
      bare->Execute("SELECT EditCount FROM QM_A_NUMBER WHERE Inc = ? AND Id = '01' AND IsYear = ? AND IsMonth = ?",
                    {Variant(Inc), Variant(Year), Variant(Month)});
  const int before = entered.Rows.empty() ? 0 : static_cast<int>(entered.Rows[0][0].AsInt64());
  for (auto _ : state) {
    statements.Start();
    Clock::time_point t0 = Clock::now();
    int number = VoucherInterface(host.MainForm(), document.get(), true);
    Clock::time_point t1 = Clock::now();
    statements.Stop();
    if (number != before + runs + 1) {
      state.SkipWithError(("the document was not imported: " + host.LastError).c_str());
      break;
    }
    if (stored.Rows.empty()) {
      stored = ReadBack(*bare, number);
      if (stored.Rows.size() != DebitLines + 1) {
        state.SkipWithError("the import did not store every line");
        break;
      }
    }
    Clock::time_point t2 = Clock::now();
    BareVoucher(*bare, stored, number);
    Clock::time_point t3 = Clock::now();
    system += t1 - t0;
    driver += t3 - t2;
    ++runs;
  }
  auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  if (runs == 0) return;
  state.counters["system_s"] = seconds(system) / runs;
  state.counters["bare_s"] = seconds(driver) / runs;
  state.counters["ratio"] = seconds(system) / seconds(driver);
  state.counters["statements_per_import"] = static_cast<double>(statements.Statements()) / runs;
  state.SetItemsProcessed(static_cast<int64_t>(runs) * (DebitLines + 1));
}

}  // namespace

int main(int argc, char** argv) {
  return zelbench::RunOnEveryServer(
      argc, argv, "ImportVoucherVersusBareDriver", Inc, Fill, ImportVersusBareDriver,
      [](benchmark::internal::Benchmark* b) { b->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime(); });
}
