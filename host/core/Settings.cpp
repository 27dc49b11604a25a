/*
 * Keeps settings as rows of SYS_SETTING found by account set, owner and name. A shared value has
 * an empty user name as its owner, so a reader must pass the same shared flag as the writer.
 */
#include "Settings.h"

#include "rtl/Exceptions.h"

namespace zelhost {

namespace {

constexpr size_t KeyLimit = 128;  // width of SYS_SETTING.Name

void CheckKey(const AnsiString& key) {
  if (key.empty() || key.size() > KeyLimit) throw Exception("Setting names are 1 to 128 bytes long");
}

}  // namespace

AnsiString SettingsStore::Read(int inc, const AnsiString& user, const AnsiString& key, bool shared) {
  CheckKey(key);
  auto rows = Db.Execute("SELECT Value FROM SYS_SETTING WHERE Inc = ? AND UserName = ? AND Name = ?",
                         {inc, shared ? AnsiString() : user, key})
                  .Rows;
  return rows.empty() ? AnsiString() : rows[0][0].AsString();
}

void SettingsStore::Write(int inc, const AnsiString& user, const AnsiString& key, const AnsiString& value,
                          bool shared) {
  CheckKey(key);
  AnsiString owner = shared ? AnsiString() : user;
  // Delete and insert replace the row whether or not it existed; the transaction keeps a failed
  // insert from losing the old value.
  Db.InTransaction([&] {
    Db.Execute("DELETE FROM SYS_SETTING WHERE Inc = ? AND UserName = ? AND Name = ?", {inc, owner, key});
    if (!value.empty())
      Db.Execute("INSERT INTO SYS_SETTING (Inc, UserName, Name, Value) VALUES (?, ?, ?, ?)", {inc, owner, key, value});
  });
}

}  // namespace zelhost
