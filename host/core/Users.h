#pragma once
// Users of the suite, their password hashes and their rights per account set. An administrator
// holds every right in every account set; anyone else holds the rights granted to them there.
#include <vector>

#include "HostDatabase.h"

namespace zelhost {

// The rights the screens ask for. Grants are checked against this list, so a mistyped right never
// lands in the table.
extern const char* const KnownRights[7];
// The right's spelling in KnownRights, compared without regard to case; empty when unknown.
AnsiString CanonicalRight(const AnsiString& right);

// Width of a logon name: the module stores it in columns 16 wide.
constexpr int UserNameWidth = 16;
// Why a user name is refused, or empty when it is acceptable.
AnsiString UserNameProblem(const AnsiString& name);

struct UserInfo {
  AnsiString Name;
  bool IsAdmin = false;
};

class Users {
 public:
  explicit Users(HostDatabase& db) : Db(db) {}

  // Throws Exception for a refused name or password, or a name already taken.
  void Add(const AnsiString& name, const AnsiString& password, bool isAdmin);
  // Throws Exception for an unknown user or a refused password.
  void SetPassword(const AnsiString& name, const AnsiString& password);
  bool Exists(const AnsiString& name);
  bool IsAdmin(const AnsiString& name);
  std::vector<UserInfo> List();
  // True when the user exists and the password matches the stored hash. A hash of an older cost
  // is made again on success.
  bool CheckPassword(const AnsiString& name, const AnsiString& password);
  // True when any user exists (the database has been set up: from then on only an administrator's
  // logon adds users).
  bool HasUsers();

  // Throw Exception for an unknown user, account set or right.
  void Grant(const AnsiString& name, int inc, const AnsiString& right);
  void Revoke(const AnsiString& name, int inc, const AnsiString& right);
  bool HasRight(const AnsiString& name, int inc, const AnsiString& right);
  // The rights granted in that account set (an administrator's list is every known right).
  std::vector<AnsiString> Rights(const AnsiString& name, int inc);
  // True when the user may work in that account set: an administrator, or a user holding at
  // least one right there.
  bool MayUse(const AnsiString& name, int inc);

 private:
  HostDatabase& Db;
};

}  // namespace zelhost
