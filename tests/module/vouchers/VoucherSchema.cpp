#include "module/vouchers/VoucherSchema.h"

#include "frame/Moduletables.h"

namespace voutest {

void CreateVoucherSchema(adodriver::Connection& connection, int inc, bool makeIncTable) {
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
  if (makeIncTable) connection.Execute("CREATE TABLE SYS_INC (Inc INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(64))", {});
  for (const TModuleTable& table : ModuleTables(types, "")) {
    AnsiString text;
    for (const AnsiString& line : table.Lines) text += line + "\n";
    connection.Execute(text, {});
    for (const AnsiString& index : table.Indexes) connection.Execute(index, {});
  }
  if (makeIncTable) connection.Execute("INSERT INTO SYS_INC (Inc, Name) VALUES (?, ?)", {Variant(inc), Variant("test")});
  for (const char* item : {"1001", "1002", "2121", "5501", "a'b"})
    connection.Execute("INSERT INTO QM_A_ITEM (Inc, Id, Name) VALUES (?, ?, ?)",
                       {Variant(inc), Variant(item), Variant(AnsiString("account ") + item)});
  connection.Execute("INSERT INTO QM_A_CURRENCY (Inc, Id, Name, IsBasic) VALUES (?, 'RMB', '人民币', 1)", {Variant(inc)});
  connection.Execute("INSERT INTO QM_A_CURRENCY (Inc, Id, Name, IsBasic) VALUES (?, 'USD', '美元', 0)", {Variant(inc)});
}

}  // namespace voutest
