#pragma once
// The book value reader of the report designer: the signed sum of the book values that a cell's
// DataDefinition lines name, for one year and a range of months, over the current account set or
// a list of sets. Balances and turnovers (DataType 0 to 8) come from the monthly balances; the flow
// statistics (DataType 9) from the posted lines of the vouchers that also have a line on one of the
// counter accounts.
//
// Every code reaches the server as a bound value; account-set numbers and counter accounts from the
// host are taken apart and checked one by one. Amounts are added as exact money in the module, row
// by row, so a balance value is exact on every server and a Limit applies to each balance row.
//
// A cell whose value cannot be read whole is worth nothing: months outside 0 to 12, an account-set
// list that is not one, or any line whose statement fails give 0, and the reason goes to the host
// through OnShowError. A partial sum never stands as the cell's value.
#include "rtl/AnsiString.h"
#include "rtl/Currency.h"

class TUserForm;

namespace hostdata {

// The cell's value (see above). Host supplies OnGetInc, OnGetIncList, OnGetConnection,
// OnOpenDataSet, OnFieldAsBool and OnShowError and owns the query made for the call.
Currency ReadCellValue(TUserForm* Host, int Year, int FirstMonth, int LastMonth, const AnsiString& Definitions,
                       const AnsiString& Counters, int IncMode);

}  // namespace hostdata

extern "C" {

// ReadCellValue as the host reads a money function result: the value times 10,000 as a double.
// Definitions holds one line per definition; Counters account codes separated by ";" or ",";
// IncMode 0 reads the current set, 1 the list OnGetIncList(false), any other OnGetIncList(true).
double ReadModuleValue(TUserForm* Host, int Year, int FirstMonth, int LastMonth, AnsiString Definitions,
                       AnsiString Counters, int IncMode);

typedef double (*TReadModuleValueFunc)(TUserForm*, int, int, int, AnsiString, AnsiString, int);

}  // extern "C"
