/*
 * Looks up the server's text for eight column types, has ModuleTables build the table definitions
 * from them, and runs these one table at a time on the caller's connection.
 */
#include "support/schema/ModuleSchema.h"

#include "frame/Moduletables.h"

namespace zeltest {

void CreateModuleTables(adodriver::Connection& connection) {
  AnsiString kind = connection.Kind();
  TFieldTypeTexts types;
  types.String = adodriver::TypeText(kind, "ftString");
  types.Integer = adodriver::TypeText(kind, "ftInteger");
  types.Smallint = adodriver::TypeText(kind, "ftSmallint");
  types.Word = adodriver::TypeText(kind, "ftWord");
  types.Boolean = adodriver::TypeText(kind, "ftBoolean");
  types.Currency = adodriver::TypeText(kind, "ftCurrency");
  types.DateTime = adodriver::TypeText(kind, "ftDateTime");
  types.Memo = adodriver::TypeText(kind, "ftMemo");
  for (const TModuleTable& table : ModuleTables(types, "")) {
    AnsiString text;
    // The line break keeps the last word of one line apart from the first of the next.
    for (const AnsiString& line : table.Lines) text += line + "\n";
    connection.Execute(text, {});
    // Run after the table's own statement, since an index needs an existing table.
    for (const AnsiString& index : table.Indexes) connection.Execute(index, {});
  }
}

}  // namespace zeltest
