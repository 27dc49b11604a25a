/*
 * Finds the module's exports by name once, on construction, and wraps those whose results the host
 * needs in another form: scaled money, text held by the module and a list the module fills. The
 * remaining exports are public members to be called directly. The library has to stay loaded for
 * as long as the object is used.
 */
#include "DataInterface.h"

#include <cmath>

#include "rtl/Strings.h"

namespace zelhost {

DataInterface::DataInterface(const SharedLibrary& module)
    : OpenReportInterface(module.Require<TOpenReportInterfaceFunc>("OpenReportInterface")),
      SetReadDataList(module.Require<TSetReadDataListFunc>("SetReadDataList")),
      GetReadDataList(module.Require<TGetReadDataListFunc>("GetReadDataList")),
      SetColumnsState(module.Require<TSetColumnsStateFunc>("SetColumnsState")),
      CloseReportInterface(module.Require<TCloseReportInterfaceFunc>("CloseReportInterface")),
      GetStartYear(module.Require<TGetStartYearFunc>("GetStartYear")),
      GetCurrentMonth(module.Require<TGetCurrentMonthFunc>("GetCurrentMonth")),
      GetItemCoding(module.Require<TGetItemCodingFunc>("GetItemCoding")),
      ReadValue(module.Require<TReadModuleValueFunc>("ReadModuleValue")),
      Captions(module.Require<TGetItemCaptionsFunc>("GetItemCaptions")),
      Kinds(module.Require<TGetVoucherCodesFunc>("GetVoucherCodes")) {}

Currency DataInterface::ReadModuleValue(TUserForm* host, int year, int firstMonth, int lastMonth,
                                        const AnsiString& definitions, const AnsiString& counters, int incMode) const {
  double scaled = ReadValue(host, year, firstMonth, lastMonth, definitions, counters, incMode);
  // An amount of 12.34 arrives as 123400. Rounding to the nearest whole number matters because a
  // double may hold 123399.99999999, which a plain cast would cut to 123399.
  return Currency::FromScaled(static_cast<int64_t>(std::llround(scaled)));
}

AnsiString DataInterface::ItemCaptions(TUserForm* host, const AnsiString& code) const {
  return AnsiString(Captions(host, code));
}

std::vector<AnsiString> DataInterface::VoucherCodes(TUserForm* host, bool shortNames) const {
  TStringList list;
  // The module fills the host's own list, and the lines are copied out before that list is
  // destroyed on return.
  Kinds(host, &list, shortNames);
  std::vector<AnsiString> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Strings(i));
  return lines;
}

AnsiString CellValueText(Currency value) {
  AnsiString text = value.ToString();
  // Positions count from 1, and 0 means no decimal point. "12" becomes "12.00"; "12.5" has its
  // point at 3 and length 4, so one zero is added; "12.3456" stays as it is.
  int dot = text.Pos(".");
  if (dot == 0) return text + ".00";
  while (text.Length() - dot < 2) text += "0";
  return text;
}

}  // namespace zelhost
