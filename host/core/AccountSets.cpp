/*
 * Keeps the account sets stored in SYS_INC: listing them, finding one by number and creating new
 * ones. Nothing is cached, so List and Find query the database at each call; Add is the one method
 * that writes.
 */
#include "AccountSets.h"

#include "Settings.h"
#include "SpreadsheetServices.h"
#include "rtl/CodePage.h"
#include "rtl/Exceptions.h"

namespace zelhost {

std::vector<AccountSet> AccountSets::List() {
  std::vector<AccountSet> sets;
  for (const auto& row : Db.Execute("SELECT Inc, Name FROM SYS_INC ORDER BY Inc").Rows)
    sets.push_back({row[0].AsInteger(), row[1].AsString()});
  return sets;
}

std::optional<AccountSet> AccountSets::Find(int inc) {
  auto rows = Db.Execute("SELECT Inc, Name FROM SYS_INC WHERE Inc = ?", {inc}).Rows;
  if (rows.empty()) return std::nullopt;
  return AccountSet{rows[0][0].AsInteger(), rows[0][1].AsString()};
}

AccountSet AccountSets::Add(const AnsiString& name) {
  AnsiString trimmed = Trim(name);
  if (trimmed.IsEmpty()) throw Exception("帐套名称不能为空");
  if (AnsiWidth(trimmed) > AccountSetNameWidth)
    throw Exception("帐套名称太长 (最多 " + IntToStr(AccountSetNameWidth) + " 个字节)");
  AccountSet set;
  // The number, the new row and the set's ledger format setting share one transaction, so that a
  // set is not stored without its format. With 3 as the highest number, the new set gets 4.
  Db.InTransaction([&] {
    auto rows = Db.Execute("SELECT MAX(Inc) FROM SYS_INC").Rows;
    set.Inc = (rows.empty() ? 0 : rows[0][0].AsInteger()) + 1;
    set.Name = trimmed;
    Db.Execute("INSERT INTO SYS_INC (Inc, Name) VALUES (?, ?)", {set.Inc, set.Name});
    SettingsStore(Db).Write(set.Inc, AnsiString(), LedgerFormatSettingKey, ShippedLedgerFormat(), true);
  });
  return set;
}

}  // namespace zelhost
