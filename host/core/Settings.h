#pragma once
// The settings store behind the module's values (OnReadSetting / OnWriteSetting). A value is kept
// per account set; a shared value is the same for every user of the account set, any other is the
// user's own.
#include "HostDatabase.h"

namespace zelhost {

class SettingsStore {
 public:
  explicit SettingsStore(HostDatabase& db) : Db(db) {}

  // Empty when never written.
  AnsiString Read(int inc, const AnsiString& user, const AnsiString& key, bool shared);
  // An empty value removes the entry.
  void Write(int inc, const AnsiString& user, const AnsiString& key, const AnsiString& value, bool shared);

 private:
  HostDatabase& Db;
};

}  // namespace zelhost
