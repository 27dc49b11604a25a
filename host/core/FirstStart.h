#pragma once
// Setting up a new database: the host's tables, the first account set and the administrator whose
// password the person setting up chose. There is no built-in password.
#include "AccountSets.h"
#include "HostDatabase.h"

namespace zelhost {

extern const char* const DefaultAdminName;       // "admin"
extern const char* const DefaultAccountSetName;  // "默认帐套"

// True when the database has the host's tables and users.
bool DatabaseReady(HostDatabase& db);

// All in one transaction: nothing is written when any step fails. Throws Exception when the
// database already has users, or for a refused name or password.
AccountSet InitialiseDatabase(HostDatabase& db, const AnsiString& adminName, const AnsiString& adminPassword,
                              const AnsiString& accountSetName = DefaultAccountSetName);

}  // namespace zelhost
