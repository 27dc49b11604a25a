// A balance sheet of 200 cells, each of three definition lines, read through ReadModuleValue on a
// books database of 100,000 posted vouchers (two lines each) with their monthly balances, beside the
// bare driver running the same statements with the same arithmetic on one connection. Reports cells
// per second for both and the ratio system / bare.
//
//   bench_readmodulevalue                                         SQLite
//   eval "$(scripts/pg-test-server.sh start)"; bench_readmodulevalue   SQLite and PostgreSQL
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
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
// Two digits, padded with a zero: s = 0 gives "01" and s = 9 gives "10".
AnsiString SubItem(int s) { return (s < 9 ? "0" : "") + IntToStr(s + 1); }

// Amt[m] is the closing balance after month m, with Amt[0] as the opening balance, which Fill
// leaves at zero. DBAmt[m] is the debit turnover of month m alone; its slot 0 is not written to
// the table.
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
    // The last argument is the number of columns, so a column added here needs the count and the
    // values in Row changed with it. The enclosing block ends this batch before the balance rows
    // are inserted.
    zelbench::BatchInsert books(
        c,
        "INSERT INTO QM_A_BOOKS (Inc, IsYear, IsMonth, Vou_Id, Vou_No, Vou_Sign, Rec_No, Excerpta, Item, "
        "Sub_Id, Sec_Id, Curr_Id, Credit, Amount, Keeped)",
        15);
    // The last voucher number used in each month; a month seen for the first time starts from
    // zero, so its first voucher is number 1.
    std::map<int, int> numbers;
    for (int v = 0; v < Vouchers; ++v) {
      int month = v % 12 + 1;
      int no = ++numbers[month];
      // The added 0.37 keeps amounts above zero even where v % 997 is 0; v = 1000 gives 3.37.
      Currency amount = Currency(v % 997) + Currency::FromScaled(3700);
      // Month and number together make the sign unique within the single year, which the flow
      // statistics need because they group lines by it. Voucher v = 13 is the second of month 2
      // and gets "2.01.2".
      AnsiString sign = IntToStr(month) + ".01." + IntToStr(no);
      // Debit side first, then credit. The accounts cannot coincide: their indexes differ by 6v +
      // 3, an odd number, and so not by a multiple of 50. Voucher 12 debits 1013 under "03" and
      // credits 1038 under "02". The debit sub-item follows from the account, so 1013 is debited
      // under "03" only.
      std::pair<int, int> sides[2] = {{v % Accounts, v % SubItems}, {(v * 7 + 3) % Accounts, (v / 10) % SubItems}};
      for (int side = 0; side < 2; ++side) {
        auto [a, s] = sides[side];
        Currency signedAmount = side == 0 ? amount : -amount;
        books.Row({Variant(Inc), Variant(Year), Variant(month), Variant("01"), Variant(no), Variant(sign),
                   Variant(side + 1), Variant("摘要"), Variant(Account(a)), Variant(SubItem(s)), Variant(""),
                   Variant("RMB"), Variant(side), Variant(signedAmount), Variant(1)});
        TBalanceRow& row = balances[{a, s}];
        if (side == 0) row.DBAmt[month] += amount;
        // A posting changes the closing balance of its own month and of all later ones: 100 in
        // month 10 goes into Amt[10], Amt[11] and Amt[12].
        for (int m = month; m <= 12; ++m) row.Amt[m] += signedAmount;
      }
    }
  }
  AnsiString columns = "Inc, IsYear, ItemList, Item, Sub_Id, Sec_Id, Curr_Id, RecCount";
  for (int m = 0; m <= 12; ++m) columns += ", Amt_" + IntToStr(m);
  for (int m = 1; m <= 12; ++m) columns += ", DBAmt_" + IntToStr(m);
  // 8 fixed columns, 13 closing balances from month 0 and 12 debit turnovers from month 1. The two
  // loops that append the values must keep this order.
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
  // This batch is still alive at the commit, so its remaining rows have to be sent first.
  rows.Flush();
  c.Commit();
}

// One definition line: its data code (DataType * 12 + Limit * 2 + Symbol, amounts only) and posting code.
struct TLine {
  int Code;
  AnsiString Item, Sub;
};

// The three definition lines of cell i: a closing balance of an account, a turnover of a
// sub-item limited to one side, and on every fourth cell the flow statistics of an account.
std::vector<TLine> CellLines(int i) {
  return {{0, Account(i % Accounts), ""},
          {12 * (1 + i % 7) + 2 * (1 + i % 2) + i % 2, Account((i * 3) % Accounts), SubItem(i % SubItems)},
          {i % 4 == 0 ? 108 : 96, Account((i * 11) % Accounts), ""}};
}

// Writes one "code,account.subitem" line for each entry, without the dot when there is no
// sub-item. The second line of cell 3 becomes "53,1010.04".
AnsiString CellDefinition(const std::vector<TLine>& cell) {
  AnsiString text;
  for (const TLine& l : cell) text += IntToStr(l.Code) + "," + l.Item + (l.Sub.IsEmpty() ? "" : "." + l.Sub) + "\n";
  return text;
}

// First months run from 1 to 6 and last months from 6 to 12, so a period is never reversed. Cell
// 35 has 6 for both, a single-month period.
int FirstMonth(int i) { return 1 + i % 6; }
int LastMonth(int i) { return 6 + i % 7; }
// Must name the same accounts as CounterAccounts below: ReadModuleValue is given this text, the
// bare reader the vector, and their totals are compared.
const char* const CounterText = "1001;1002";
const std::vector<AnsiString> CounterAccounts{"1001", "1002"};

// The bare side of a cell: the statements the value reader runs for its lines, on one connection
// of the bare driver, with the same row arithmetic.
class BareCellReader {
 public:
  explicit BareCellReader(adodriver::Connection& c) : C(c) {}

  Currency Cell(const std::vector<TLine>& cell, int first, int last) {
    Currency total;
    for (const TLine& l : cell) {
      // Undoes the packing of the code: 53 gives symbol 53 % 2 = 1, limit 26 % 3 = 2 and type 53 /
      // 12 = 4.
      int symbol = l.Code % 2, limit = l.Code / 2 % 3, dataType = l.Code / 12 % 10;
      AnsiString subCondition;
      std::vector<Variant> subValue;
      if (!l.Sub.IsEmpty()) {
        adodriver::ResultSet r = C.Execute("SELECT IsClass FROM QM_A_SUBITEM WHERE Inc = ? AND Item = ? AND Id = ?",
                                           {Variant(Inc), Variant(l.Item), Variant(l.Sub)});
        // A sub-item that is flagged as a class, or has no row at all, matches by prefix, so "04"
        // also takes in "0401". A null or false flag asks for the exact code.
        bool prefix = r.Rows.empty() || (!r.Rows[0][0].IsNull() && r.Rows[0][0].AsBool());
        subCondition = prefix ? " AND SUBSTR(COALESCE(Sub_Id, ''), 1, " + IntToStr(l.Sub.Length()) + ") = ?"
                              : AnsiString(" AND COALESCE(Sub_Id, '') = ?");
        subValue.emplace_back(l.Sub);
      }
      Currency value = dataType == 9 ? Flow(l, subCondition, subValue, limit, first, last)
                                     : Balance(l, subCondition, subValue, dataType, limit, first, last);
      // The symbol is applied to the finished value, after the limit has picked rows by their
      // stored sign.
      total += symbol == 0 ? value : -value;
    }
    return total;
  }

 private:
  // Null columns and null sums count as zero.
  static Currency Money(const Variant& v) { return v.IsNull() ? Currency() : v.AsCurrency(); }

  Currency Balance(const TLine& l, const AnsiString& subCondition, const std::vector<Variant>& subValue, int dataType,
                   int limit, int f, int m) {
    auto P = [](int k) { return "Amt_" + IntToStr(k); };
    auto DB = [](int k) { return "DBAmt_" + IntToStr(k); };
    std::vector<std::pair<AnsiString, int>> terms;
    // Each type is a signed sum of columns. For months 3 to 6, type 1 is Amt_6 - Amt_2, the net
    // change, and type 2 adds DBAmt_3 to DBAmt_6. Type 3 takes the debits off the net change and
    // leaves the credits with their negative sign: opening 100, debits 50 and closing 120 give
    // -30. Types 4 to 7 look at the last month alone, and the default reads the opening balance.
    switch (dataType) {
      case 0: terms = {{P(m), 1}}; break;
      case 1: terms = {{P(m), 1}, {P(f - 1), -1}}; break;
      case 2:
        for (int k = f; k <= m; ++k) terms.emplace_back(DB(k), 1);
        break;
      case 3:
        terms.emplace_back(P(m), 1);
        for (int k = f; k <= m; ++k) terms.emplace_back(DB(k), -1);
        terms.emplace_back(P(f - 1), -1);
        break;
      case 4: terms = {{P(m - 1), 1}}; break;
      case 5: terms = {{P(m), 1}, {P(m - 1), -1}}; break;
      case 6: terms = {{DB(m), 1}}; break;
      case 7: terms = {{P(m), 1}, {DB(m), -1}, {P(m - 1), -1}}; break;
      default: terms = {{P(0), 1}}; break;
    }
    std::vector<AnsiString> columns;
    // For each term, its column's position in the select list and its sign. A column named by two
    // terms would be selected once and used twice.
    std::vector<std::pair<size_t, int>> at;
    for (const auto& [column, sign] : terms) {
      size_t k = 0;
      while (k < columns.size() && columns[k] != column) ++k;
      if (k == columns.size()) columns.push_back(column);
      at.emplace_back(k, sign);
    }
    AnsiString select;
    for (const AnsiString& column : columns) select += (select.IsEmpty() ? "" : ", ") + column;
    std::vector<Variant> params{Variant(l.Item)};
    // The account comes first and the sub-item second, the order of their placeholders in the
    // statement.
    params.insert(params.end(), subValue.begin(), subValue.end());
    adodriver::ResultSet r = C.Execute("SELECT " + select + " FROM QM_A_BALANCE WHERE Inc IN (" + IntToStr(Inc) +
                                           ") AND Item = ?" + subCondition + " AND IsYear = " + IntToStr(Year),
                                       params);
    Currency sum;
    for (const std::vector<Variant>& rowValues : r.Rows) {
      Currency row;
      for (auto [k, sign] : at) row += sign > 0 ? Money(rowValues[k]) : -Money(rowValues[k]);
      // The limit works on each balance row, not on the total: rows of 80 and -30 give 80 under
      // limit 1, -30 under limit 2 and 50 without a limit.
      if ((limit == 1 && row <= Currency()) || (limit == 2 && row >= Currency())) continue;
      sum += row;
    }
    return sum;
  }

  Currency Flow(const TLine& l, const AnsiString& subCondition, const std::vector<Variant>& subValue, int limit, int f,
                int m) {
    // Adding 0 turns the columns into expressions, so a plain index on year or month cannot serve
    // these conditions.
    AnsiString period = "WHERE Inc = " + IntToStr(Inc) + " AND IsYear + 0 = " + IntToStr(Year) +
                        (m > f ? " AND IsMonth + 0 BETWEEN " + IntToStr(f) + " AND " + IntToStr(m)
                               : " AND IsMonth + 0 = " + IntToStr(m));
    std::vector<Variant> params{Variant(l.Item)};
    params.insert(params.end(), subValue.begin(), subValue.end());
    // First step of the flow: the account's posted lines summed by voucher, with the limit
    // choosing the debit or the credit lines.
    adodriver::ResultSet sums = C.Execute("SELECT Vou_Sign, SUM(Amount) AS SumValue FROM QM_A_BOOKS " + period +
                                              " AND Item = ? AND Keeped <> 0" + subCondition +
                                              (limit == 1   ? " AND Credit = 0"
                                               : limit == 2 ? " AND Credit <> 0"
                                                            : "") +
                                              " GROUP BY Vou_Sign",
                                          params);
    std::map<AnsiString, Currency> byVoucher;
    for (const std::vector<Variant>& row : sums.Rows) byVoucher[row[0].AsString()] = Money(row[1]);
    // With no voucher of the account in the period the result is zero, and the second query is not
    // run.
    if (byVoucher.empty()) return Currency();
    AnsiString marks;
    std::vector<Variant> counters;
    for (const AnsiString& a : CounterAccounts) {
      marks += marks.IsEmpty() ? "?" : ", ?";
      counters.emplace_back(a);
    }
    // Second step: the vouchers of the period that touch a counter account. DISTINCT matters,
    // because a voucher with lines on both counter accounts would otherwise be added twice below.
    adodriver::ResultSet vouchers =
        C.Execute("SELECT DISTINCT Vou_Sign FROM QM_A_BOOKS " + period + " AND Item IN (" + marks + ")", counters);
    Currency sum;
    // Only vouchers found by both queries count. If the account has 40 on voucher A and 25 on B,
    // and the counter accounts appear on B and C, the flow is 25.
    for (const std::vector<Variant>& row : vouchers.Rows)
      if (auto it = byVoucher.find(row[0].AsString()); it != byVoucher.end()) sum += it->second;
    return sum;
  }

  adodriver::Connection& C;
};

// Each iteration reads the sheet once through ReadModuleValue and once through the bare driver,
// timed apart, so that the ratio comes from one run; the two sheets' totals must agree.
void BalanceSheet(benchmark::State& state, zelbench::BenchDatabase* database) {
  // The host's services for the plain screen the module is called with; a complaint about a
  // cell counts as an error.
  zelbench::BenchHost bench(database->ConnectionString(), Inc);
  std::unique_ptr<TUserForm> host(Create<TUserForm>(bench.MainForm()));
  int errors = 0;
  // The same single Inc that the bare reader puts into its IN list.
  host->OnGetIncList = [](bool) { return IntToStr(Inc); };
  host->OnShowError = [&errors](TObject*, const AnsiString&) { ++errors; };
  std::vector<std::vector<TLine>> cells;
  std::vector<AnsiString> texts;
  // Definitions are built ahead of the loop, so neither side is timed for composing them.
  for (int i = 0; i < Cells; ++i) {
    cells.push_back(CellLines(i));
    texts.push_back(CellDefinition(cells.back()));
  }
  auto connection = adodriver::Connect(database->ConnectionString());
  BareCellReader bare(*connection);

  using Clock = std::chrono::steady_clock;
  Clock::duration system{}, driver{};
  long sheets = 0;
  for (auto _ : state) {
    double systemTotal = 0;
    Currency bareTotal;
    Clock::time_point t0 = Clock::now();
    for (int i = 0; i < Cells; ++i)
      systemTotal +=
          ReadModuleValue(host.get(), Year, FirstMonth(i), LastMonth(i), texts[static_cast<size_t>(i)], CounterText, 0);
    Clock::time_point t1 = Clock::now();
    for (int i = 0; i < Cells; ++i) bareTotal += bare.Cell(cells[static_cast<size_t>(i)], FirstMonth(i), LastMonth(i));
    Clock::time_point t2 = Clock::now();
    // Looked at after both timings. Returning here leaves the run without counters.
    if (errors) {
      state.SkipWithError("a cell could not be read");
      return;
    }
    // Val is the scaled integer, so both totals are compared in ten-thousandths: 3.37 is 33700.
    // The comparison is exact, with no tolerance.
    if (systemTotal != static_cast<double>(bareTotal.Val)) {
      state.SkipWithError("the bare driver's sheet differs from ReadModuleValue's");
      return;
    }
    system += t1 - t0;
    driver += t2 - t1;
    ++sheets;
  }
  auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  // Avoids dividing by zero times when no sheet was completed.
  if (sheets == 0) return;
  state.counters["system_cells_per_s"] = static_cast<double>(sheets) * Cells / seconds(system);
  state.counters["bare_cells_per_s"] = static_cast<double>(sheets) * Cells / seconds(driver);
  // A ratio of times, not of the two rates above: a value over 1 means ReadModuleValue is slower
  // than the bare driver.
  state.counters["ratio"] = seconds(system) / seconds(driver);
  // The library divides this by the time of whole iterations, which contain both reads, so its
  // items per second match neither counter.
  state.SetItemsProcessed(static_cast<int64_t>(sheets) * Cells);
}

}  // namespace

int main(int argc, char** argv) {
  // Runs for at least two seconds by the wall clock; CPU time of this process would leave out work
  // done in a separate database server.
  return zelbench::RunOnEveryServer(
      argc, argv, "ReadModuleValue/BalanceSheet200Cells", Inc, Fill, BalanceSheet,
      [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime(); });
}
