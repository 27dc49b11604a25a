#pragma once
// The host's connection to the database of the suite, and the host's own tables in it: the account
// sets (SYS_INC, which the module's tables reference), users, rights per user and account set,
// settings and colour schemes.
//
// One connection serves the host's stores; the stores may be called from the module's worker
// thread too, so every use of the connection holds the database's lock.
#include <memory>
#include <mutex>
#include <vector>

#include "ado/Driver.h"
#include "rtl/AnsiString.h"
#include "rtl/Variant.h"

namespace zelhost {

class HostDatabase {
 public:
  // Connects; throws EDatabaseError with a message that holds no password.
  explicit HostDatabase(const AnsiString& connectionString);
  // For tests and tools that bring their own connection.
  HostDatabase(std::unique_ptr<adodriver::Connection> connection, const AnsiString& connectionString);

  const AnsiString& ConnectionString() const { return FConnectionString; }
  // "SQLITE" or "POSTGRESQL".
  AnsiString Kind() const { return FConnection->Kind(); }

  // True when the host's tables are there (a database that was initialised).
  bool Initialised();
  // Creates whichever of the host's tables is missing; existing tables are left as they are.
  void CreateHostTables();

  // One statement with '?' parameters, under the lock.
  adodriver::ResultSet Execute(const AnsiString& sql, const std::vector<Variant>& params = {});
  bool TableExists(const AnsiString& table);
  std::vector<AnsiString> TableNames();

  // Runs `work` in one transaction: committed when it returns, rolled back when it throws. Inside
  // another InTransaction it joins the outer transaction (only the lock holder can be in one).
  template <class Work>
  void InTransaction(Work&& work) {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    if (FConnection->InTransaction()) {
      work();
      return;
    }
    FConnection->BeginTransaction();
    try {
      work();
      FConnection->Commit();
    } catch (...) {
      FConnection->Rollback();
      throw;
    }
  }

 private:
  std::unique_ptr<adodriver::Connection> FConnection;
  AnsiString FConnectionString;
  std::recursive_mutex FLock;
};

// The host's tables in creation order (referenced tables first).
extern const char* const HostTableNames[5];

}  // namespace zelhost
