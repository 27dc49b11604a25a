#pragma once
// What every balance row must be after anything that writes vouchers or moves codes: its opening
// (Amt_0, Qty_0) plus the posted journal lines of its codes, recomputed here by plain arithmetic. A
// row is found by its codes with NULL read as '', and a posted line without its row is a fault too.
#include <functional>

#include "ado/Driver.h"

namespace zeltest {

using SqlRunner = std::function<adodriver::ResultSet(const AnsiString& statement)>;

void ExpectBalancesAgreeWithJournal(const SqlRunner& sql);

}  // namespace zeltest
