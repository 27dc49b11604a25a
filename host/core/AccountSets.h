#pragma once
// The account sets of the suite (SYS_INC). Every table of the module carries the number `Inc` of
// the account set a row belongs to and references this table.
#include <optional>
#include <vector>

#include "HostDatabase.h"

namespace zelhost {

struct AccountSet {
  int Inc = 0;
  AnsiString Name;
};

class AccountSets {
 public:
  explicit AccountSets(HostDatabase& db) : Db(db) {}

  // In order of their numbers.
  std::vector<AccountSet> List();
  std::optional<AccountSet> Find(int inc);
  // A new account set numbered one above the highest so far (1 for the first). Throws Exception
  // for an empty or too long name.
  AccountSet Add(const AnsiString& name);

 private:
  HostDatabase& Db;
};

// Width of SYS_INC.Name in the code page's units.
constexpr int AccountSetNameWidth = 64;

}  // namespace zelhost
