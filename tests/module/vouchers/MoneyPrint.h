#pragma once
// Money in test messages as its decimal text.
#include <ostream>

#include "rtl/Currency.h"

inline void PrintTo(const Currency& c, std::ostream* os) { *os << c.ToString(); }
