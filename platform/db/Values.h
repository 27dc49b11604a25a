#pragma once
// One order for the values of records, used by indexes, filters and Locate: NULL (and empty)
// before everything else, numbers by value (money exactly), text by bytes, dates by time.
#include "rtl/Variant.h"

// <0, 0 or >0. A text compared with a number is taken as a number when it is one.
int CompareValues(const Variant& a, const Variant& b);
inline bool SameValues(const Variant& a, const Variant& b) { return CompareValues(a, b) == 0; }
