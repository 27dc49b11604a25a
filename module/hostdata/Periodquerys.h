#pragma once
// The period range of the books of the current account set, for the host: the first year that has
// balances and the first period still open for vouchers. Neither ever fails towards the host: a
// statement that cannot be read leaves the default (the current calendar year, its January).
#include "rtl/AnsiString.h"

class TUserForm;

extern "C" {

// The smallest balance year of the set; the current calendar year when there is none or it lies
// before 1980 or after the current year.
int GetStartYear(TUserForm* Host);
// The period index (year × 12 + month − 1) of the month after the newest lock of the set's voucher
// kinds, or of the kind Kind when it is not empty.
int GetCurrentMonth(TUserForm* Host, AnsiString Kind);

typedef int (*TGetStartYearFunc)(TUserForm*);
typedef int (*TGetCurrentMonthFunc)(TUserForm*, AnsiString);

}  // extern "C"
