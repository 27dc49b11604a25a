#pragma once
// The module's tables on a test database, with one account set and a few accounts and currencies,
// for the tests that exercise the vouchers' SQL without a screen.
#include "ado/Driver.h"
#include "rtl/AnsiString.h"

namespace voutest {

// The twelve tables and their indexes, and for account set `inc` the accounts 1001, 1002, 2121,
// 5501 and "a'b" and the currencies RMB (home) and USD. With makeIncTable it first makes SYS_INC
// holding `inc` (the test host makes its own).
void CreateVoucherSchema(adodriver::Connection& connection, int inc = 1, bool makeIncTable = true);

}  // namespace voutest
