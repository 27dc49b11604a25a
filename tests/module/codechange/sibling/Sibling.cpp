// A sibling module of the tests' own: it keeps posting codes of the ledger in SIB_CODES (one row per
// code, under its own module name) and rewrites them through the ledger's callback when a code
// changes. Built twice: the broken one writes a row and then throws.
#include <functional>
#include <vector>

#include "ado/ADODB.h"
#include "rtl/Exceptions.h"

class TItemEdit;
using TTranslateCodeEvent = std::function<AnsiString(const AnsiString& Text)>;

extern "C" void UpdateInterfaceCode(TItemEdit*, TADOQuery* Query, const TTranslateCodeEvent& Translate) {
  Query->SQL()->Clear();
  Query->SQL()->Add("SELECT Code FROM SIB_CODES WHERE Module = :Module");
  Query->Parameters()->ParamByName("Module")->Value = AnsiString(SIBLING_NAME);
  Query->Open();
  std::vector<AnsiString> codes;
  for (Query->First(); !Query->Eof(); Query->Next()) codes.push_back(Query->FieldByName("Code")->AsString());
  Query->Close();
  for (const AnsiString& code : codes) {
    AnsiString changed = Translate(code);
    if (changed == code) continue;
    Query->SQL()->Clear();
    Query->SQL()->Add("UPDATE SIB_CODES SET Code = :NewCode WHERE Module = :Module AND Code = :OldCode");
    Query->Parameters()->ParamByName("NewCode")->Value = changed;
    Query->Parameters()->ParamByName("Module")->Value = AnsiString(SIBLING_NAME);
    Query->Parameters()->ParamByName("OldCode")->Value = code;
    Query->ExecSQL();
  }
#ifdef SIBLING_THROWS
  throw Exception("the broken sibling failed after its writes");
#endif
}
