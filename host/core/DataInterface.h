#pragma once
// The module's data interface as the host calls it: the exports of the report-cell definitions,
// the book value reader, the period queries, captions and voucher kinds, found by name in the
// loaded module. Each call takes the TUserForm whose services the host filled.
#include <vector>

#include "ModuleLibrary.h"
#include "hostdata/Itemcaptions.h"
#include "hostdata/Periodquerys.h"
#include "hostdata/Readmodulevalues.h"
#include "hostdata/Reportinterfaces.h"
#include "rtl/Currency.h"

namespace zelhost {

class DataInterface {
 public:
  // Throws EModuleError naming the first export the module lacks.
  explicit DataInterface(const SharedLibrary& module);

  TOpenReportInterfaceFunc OpenReportInterface;
  TSetReadDataListFunc SetReadDataList;
  TGetReadDataListFunc GetReadDataList;
  TSetColumnsStateFunc SetColumnsState;
  TCloseReportInterfaceFunc CloseReportInterface;
  TGetStartYearFunc GetStartYear;
  TGetCurrentMonthFunc GetCurrentMonth;
  TGetItemCodingFunc GetItemCoding;

  // The cell's value as exact money (the export answers it times 10,000 as a double).
  Currency ReadModuleValue(TUserForm* host, int year, int firstMonth, int lastMonth, const AnsiString& definitions,
                           const AnsiString& counters, int incMode) const;
  // A copy of the names behind a posting code (the module's text lasts only until its next call).
  AnsiString ItemCaptions(TUserForm* host, const AnsiString& code) const;
  // The "code=name" lines of the voucher kinds.
  std::vector<AnsiString> VoucherCodes(TUserForm* host, bool shortNames) const;

 private:
  TReadModuleValueFunc ReadValue;
  TGetItemCaptionsFunc Captions;
  TGetVoucherCodesFunc Kinds;
};

// A cell's value as the host shows it: two decimals, more only where the value has them.
AnsiString CellValueText(Currency value);

}  // namespace zelhost
