/*
 * Tells whether a database is ready for use and sets up a new one in a single transaction,
 * creating the tables, then an account set, then the administrator. Because readiness needs users,
 * a database with tables but no users can still be set up.
 */
#include "FirstStart.h"

#include "Passwords.h"
#include "Users.h"
#include "rtl/Exceptions.h"

namespace zelhost {

const char* const DefaultAdminName = "admin";
const char* const DefaultAccountSetName = "默认帐套";

bool DatabaseReady(HostDatabase& db) { return db.Initialised() && Users(db).HasUsers(); }

AccountSet InitialiseDatabase(HostDatabase& db, const AnsiString& adminName, const AnsiString& adminPassword,
                              const AnsiString& accountSetName) {
  if (AnsiString problem = UserNameProblem(adminName); !problem.IsEmpty()) throw Exception(problem);
  if (AnsiString problem = PasswordProblem(adminPassword); !problem.IsEmpty()) throw Exception(problem);
  AccountSet first;
  db.InTransaction([&] {
    db.CreateHostTables();
    Users users(db);
    // Users there already: an administrator is added only by an administrator's logon.
    if (users.HasUsers()) throw Exception("数据库已经初始化过了");
    AccountSets sets(db);
    std::vector<AccountSet> existing = sets.List();
    // An account set already there is kept and returned, and `accountSetName` is then ignored.
    first = existing.empty() ? sets.Add(accountSetName) : existing.front();
    users.Add(adminName, adminPassword, true);
  });
  return first;
}

}  // namespace zelhost
