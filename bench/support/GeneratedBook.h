#pragma once
// A large book of the current year, as the screen benchmarks open it: 1,000 accounts (codes 1000 to
// 1999), three with 5,000 sub-items (1122 to 1124), forty with 50 sub-items in 5 sections (1200 to
// 1239), vouchers of four lines over the twelve months, months 1 to 11 summarised, and the balances
// those lines make. ZEL_BENCH_LINES sets the number of lines (100,000 when unset).
#include "ado/Driver.h"
#include "rtl/AnsiString.h"

namespace zelbench {

// The lines of the book: ZEL_BENCH_LINES, or 100,000.
long GeneratedBookLines();
// The year the screens open on: the clock's.
int GeneratedBookYear();
// The account (as its code) of the first of the three with 5,000 sub-items.
inline const char* const ManySubItemsAccount = "1122";

// Writes the book of account set `inc` in one transaction (the account set and its home currency RMB
// must exist), then lets the server take its statistics.
void FillGeneratedBook(adodriver::Connection& c, int inc, long lines);

}  // namespace zelbench
