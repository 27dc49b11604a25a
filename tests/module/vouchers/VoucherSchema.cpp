/*
 * Builds the voucher tables on an open connection, then seeds them row by row for one account set,
 * with `inc` bound as a parameter in each insert.
 */
#include "module/vouchers/VoucherSchema.h"

#include "support/schema/ModuleSchema.h"

namespace voutest {

void CreateVoucherSchema(adodriver::Connection& connection, int inc, bool makeIncTable) {
  if (makeIncTable) connection.Execute("CREATE TABLE SYS_INC (Inc INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(64))", {});
  zeltest::CreateModuleTables(connection);
  if (makeIncTable)
    connection.Execute("INSERT INTO SYS_INC (Inc, Name) VALUES (?, ?)", {Variant(inc), Variant("test")});
  // The quote in a'b reaches the table intact because the code is bound, not spliced into the SQL
  // text.
  for (const char* item : {"1001", "1002", "2121", "5501", "a'b"})
    connection.Execute("INSERT INTO QM_A_ITEM (Inc, Id, Name) VALUES (?, ?, ?)",
                       {Variant(inc), Variant(item), Variant(AnsiString("account ") + item)});
  connection.Execute("INSERT INTO QM_A_CURRENCY (Inc, Id, Name, IsBasic) VALUES (?, 'RMB', '人民币', 1)",
                     {Variant(inc)});
  connection.Execute("INSERT INTO QM_A_CURRENCY (Inc, Id, Name, IsBasic) VALUES (?, 'USD', '美元', 0)", {Variant(inc)});
}

}  // namespace voutest
