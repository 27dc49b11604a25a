/*
 * Checks a logon in a fixed order, name, password, account set, access, and reports the first
 * failure. LogonMessage turns that result into text, empty for Ok.
 */
#include "Logon.h"

namespace zelhost {

LogonResult CheckLogon(Users& users, AccountSets& sets, const AnsiString& name, const AnsiString& password, int inc) {
  bool known = users.Exists(name);
  // CheckPassword spends the same time on an unknown name.
  bool matches = users.CheckPassword(name, password);
  if (!known) return LogonResult::UnknownUser;
  if (!matches) return LogonResult::WrongPassword;
  // Reached only with a matching password, so failed logons reveal nothing about account sets.
  if (!sets.Find(inc)) return LogonResult::UnknownAccountSet;
  if (!users.MayUse(name, inc)) return LogonResult::NoAccess;
  return LogonResult::Ok;
}

AnsiString LogonMessage(LogonResult result) {
  switch (result) {
    case LogonResult::Ok: return AnsiString();
    case LogonResult::UnknownUser:
    case LogonResult::WrongPassword: return "用户名或口令错误";
    case LogonResult::UnknownAccountSet: return "没有这个帐套";
    case LogonResult::NoAccess: return "该用户没有使用这个帐套的权限";
  }
  return AnsiString();
}

}  // namespace zelhost
