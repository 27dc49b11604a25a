/*
 * Generates a repeatable book from arithmetic on line and voucher numbers, with no random source,
 * so the same year and line count give the same rows. FillGeneratedBook writes the accounts and
 * their sub-items, then the vouchers, and adds up each line's amount in memory by account,
 * sub-item and section. The counters and balance rows come from those totals, so they agree with
 * the lines without reading them back. Rows go through BatchInsert, whose buffer must be flushed
 * before the commit.
 */
#include "bench/support/GeneratedBook.h"

#include <array>
#include <cstdlib>
#include <ctime>
#include <map>
#include <tuple>
#include <vector>

#include "bench/support/BenchDatabase.h"
#include "rtl/Currency.h"
#include "rtl/Variant.h"

namespace zelbench {

namespace {

constexpr int Accounts = 1000;
constexpr int BigSubItems = 5000;  // of each of the three accounts that keep many
constexpr int SmallSubItems = 50;  // of each of the forty accounts that keep sections too
constexpr int Sections = 5;

// Turns an account index into its code: 122 becomes "1122". The two range tests below take the
// index, not the code.
AnsiString Account(int a) { return IntToStr(1000 + a); }
bool BigAccount(int a) { return a >= 122 && a < 125; }
bool SectionAccount(int a) { return a >= 200 && a < 240; }
// Pads the number to four digits by cutting the leading 1 off 10000 + n: n = 7 gives 10007, then
// "0007". This holds for n up to 9999.
AnsiString Code(const char* prefix, int n) { return prefix + IntToStr(10000 + n).SubString(2, 4); }

struct TLine {
  int Account;
  AnsiString Sub, Sec;
};

// The k-th line's account and codes: one line in ten on a big account, one in ten on a section account.
TLine LineOf(long k) {
  TLine line;
  // The last digit of k picks the kind, and the higher digits spread the codes. k = 1230 gives
  // account 122 with S0041; k = 1231 gives account 203 with P0003 and D0.
  int kind = static_cast<int>(k % 10);
  if (kind == 0) {
    line.Account = 122 + static_cast<int>(k / 10 % 3);
    line.Sub = Code("S", static_cast<int>(k / 30 % BigSubItems));
  } else if (kind == 1) {
    line.Account = 200 + static_cast<int>(k / 10 % 40);
    line.Sub = Code("P", static_cast<int>(k / 400 % SmallSubItems));
    line.Sec = "D" + IntToStr(static_cast<int>(k / 7 % Sections));
  } else {
    // Ordinary lines must not land on an account that needs codes, so the loop steps on by 17
    // until it is clear: k = 22 starts at 218, moves to 235 and ends at 252.
    line.Account = static_cast<int>((k * 7919) % Accounts);
    while (BigAccount(line.Account) || SectionAccount(line.Account)) line.Account = (line.Account + 17) % Accounts;
  }
  return line;
}

// Movements of one balance key, indexed by month 1 to 12; slot 0 stays zero. Net is signed, while
// Debit takes the debit lines only.
struct TBalanceRow {
  std::array<Currency, 13> Net{};
  std::array<Currency, 13> Debit{};
};

}  // namespace

long GeneratedBookLines() {
  const char* lines = std::getenv("ZEL_BENCH_LINES");
  // Text that is not a number reads as 0, so it falls back to the default just as a negative count
  // does.
  long n = lines ? std::atol(lines) : 0;
  return n > 0 ? n : 100000;
}

int GeneratedBookYear() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

void FillGeneratedBook(adodriver::Connection& c, int inc, long lines) {
  const int year = GeneratedBookYear();
  c.BeginTransaction();
  // Locked up to December of the year before, which leaves all twelve months of the book's year
  // open.
  c.Execute(
      "INSERT INTO QM_A_VOUCHER (Inc, Id, Name, ForShort, LockYear, LockMonth) VALUES (?, '01', '记帐凭证', '记', ?, "
      "12)",
      {Variant(inc), Variant(year - 1)});
  {
    // The block matters: its end destroys the batch, which sends the remainder. The 1000 accounts
    // go as 400, 400 and a last 200.
    zelbench::BatchInsert items(c, "INSERT INTO QM_A_ITEM (Inc, Id, Name, IsSub, IsSec, Ledger)", 6);
    for (int a = 0; a < Accounts; ++a)
      items.Row({Variant(inc), Variant(Account(a)), Variant("科目" + Account(a)),
                 Variant(BigAccount(a) || SectionAccount(a) ? 1 : 0), Variant(SectionAccount(a) ? 1 : 0), Variant(0)});
  }
  {
    zelbench::BatchInsert subs(c, "INSERT INTO QM_A_SUBITEM (Inc, Item, Id, Name)", 4);
    zelbench::BatchInsert secs(c, "INSERT INTO QM_A_SECTION (Inc, Item, Id, Name)", 4);
    for (int a = 0; a < Accounts; ++a) {
      if (BigAccount(a))
        for (int s = 0; s < BigSubItems; ++s)
          subs.Row({Variant(inc), Variant(Account(a)), Variant(Code("S", s)), Variant("客户" + Code("S", s))});
      if (SectionAccount(a)) {
        for (int s = 0; s < SmallSubItems; ++s)
          subs.Row({Variant(inc), Variant(Account(a)), Variant(Code("P", s)), Variant("项目" + Code("P", s))});
        for (int s = 0; s < Sections; ++s)
          secs.Row({Variant(inc), Variant(Account(a)), Variant("D" + IntToStr(s)), Variant("部门" + IntToStr(s))});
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
    // Vouchers are written whole, so the line count is rounded up to a multiple of four: 10 lines
    // asked for give 3 vouchers and 12 lines.
    for (long v = 0; v * 4 < lines; ++v) {
      int month = 1 + static_cast<int>(v % 12);
      // Numbers run from 1 within each month: v = 0 is January's voucher 1 and v = 12 its voucher
      // 2.
      int number = ++numbers[static_cast<size_t>(month)];
      // The scale is 10000 to the unit, so the second term adds cents: v = 123 gives 1242300,
      // which is 124.23.
      Currency amount = Currency::FromScaled((1 + v % 9973) * 10000LL + (v % 100) * 100);
      for (int r = 1; r <= 4; ++r) {
        TLine line = LineOf(v * 4 + r);
        // Two debits and two credits of the same amount make each voucher sum to zero.
        bool credit = r > 2;
        Currency signedAmount = credit ? -amount : amount;
        books.Row({Variant(inc), Variant(year), Variant(month), Variant(1 + static_cast<int>(number % 28)),
                   Variant("01"), Variant(number), Variant(IntToStr(month) + ".01." + IntToStr(number)), Variant(r),
                   Variant(r == 1 ? "经手人" + IntToStr(static_cast<int>(v % 5)) : AnsiString()), Variant("摘要"),
                   Variant(Account(line.Account)), Variant(line.Sub), Variant(line.Sec), Variant("RMB"),
                   Variant(credit ? 1 : 0), Variant(signedAmount), Variant(1)});
        // The first line of a key creates its row with zero amounts.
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
      // The lines are all stored as posted, so both the edit and the keep counter equal the
      // month's last voucher number; only December has no summary count.
      int count = numbers[static_cast<size_t>(m)];
      counters.Row({Variant(inc), Variant("01"), Variant(year), Variant(m), Variant(count), Variant(count),
                    Variant(m <= 11 ? count : 0)});
    }
  }
  // The month columns alternate Amt_ and DBAmt_, and the values below must be added in that same
  // order, 8 + 24 to a row.
  AnsiString columns = "Inc, IsYear, ItemList, Item, Sub_Id, Sec_Id, Curr_Id, Amt_0";
  for (int m = 1; m <= 12; ++m) columns += ", Amt_" + IntToStr(m) + ", DBAmt_" + IntToStr(m);
  zelbench::BatchInsert rows(c, "INSERT INTO QM_A_BALANCE (" + columns + ")", 8 + 24);
  for (const auto& [key, row] : balances) {
    const auto& [a, sub, sec] = key;
    // Every row opens the year with an amount, so that the openings have a line for it.
    Currency balance = Currency(100);
    std::vector<Variant> values{Variant(inc),        Variant(year),   Variant(Account(a) + "." + sub + "." + sec),
                                Variant(Account(a)), Variant(sub),    Variant(sec),
                                Variant("RMB"),      Variant(balance)};
    // Amt_ is the running balance at the month's end, DBAmt_ the debits of that month alone. From
    // an opening of 100, a net 5 in January gives 105, which carries into February.
    for (int m = 1; m <= 12; ++m) {
      balance += row.Net[static_cast<size_t>(m)];
      values.emplace_back(balance);
      values.emplace_back(row.Debit[static_cast<size_t>(m)]);
    }
    rows.Row(std::move(values));
  }
  // This batch lives until the function ends, so without the explicit flush its last rows would be
  // sent after the commit. The destructor then finds nothing left to send.
  rows.Flush();
  c.Commit();
  // The statistics a server in use keeps (autovacuum), and SQLite's as the table maintenance takes
  // them at the host's start.
  c.Execute("ANALYZE", {});
}

}  // namespace zelbench
