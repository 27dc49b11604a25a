#pragma once
// The logon check that comes before any screen opens: the user, the password and the account set
// the user is going to work in.
#include "AccountSets.h"
#include "Users.h"

namespace zelhost {

enum class LogonResult { Ok, UnknownUser, WrongPassword, UnknownAccountSet, NoAccess };

LogonResult CheckLogon(Users& users, AccountSets& sets, const AnsiString& name, const AnsiString& password, int inc);

// The text shown to the user. An unknown name and a wrong password read the same, so the message
// does not tell which names exist.
AnsiString LogonMessage(LogonResult result);

}  // namespace zelhost
