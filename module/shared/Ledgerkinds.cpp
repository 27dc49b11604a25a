#include "shared/Ledgerkinds.h"

AnsiString LedgerKindName(unsigned char Kind) {
  static const char* const Names[] = {
      "三栏式明细帐", "三栏式明细帐(外币)", "日记帐", "存货分类帐", "多栏式明细帐(借)", "多栏式明细帐(贷)",
  };
  return Kind < sizeof(Names) / sizeof(Names[0]) ? AnsiString(Names[Kind]) : AnsiString();
}
