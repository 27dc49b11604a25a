/*
 * Manages the host's users, their passwords and their rights per account set, all stored in the
 * database behind Db. Passwords are kept as hashes from HashPassword and compared through
 * VerifyPassword. Rights are rows of SYS_RIGHT, written in the spelling of KnownRights.
 * Administrators need no such rows: HasRight, Rights and MayUse ask IsAdmin first. Invalid input
 * and unknown names make the changing methods throw, while the queries answer false or an empty
 * list.
 */
#include "Users.h"

#include <iterator>

#include "Passwords.h"
#include "rtl/CodePage.h"
#include "rtl/Exceptions.h"

namespace zelhost {

const char* const KnownRights[7] = {"Edit", "ExRate", "Keep", "Delete", "Item", "SubItem", "Section"};

// Matches without regard to letter case and returns the listed spelling, so "exrate" becomes
// "ExRate"; an unknown right gives an empty string.
AnsiString CanonicalRight(const AnsiString& right) {
  for (const char* known : KnownRights)
    if (SameText(right, known)) return known;
  return AnsiString();
}

AnsiString UserNameProblem(const AnsiString& name) {
  if (name.IsEmpty()) return "用户名不能为空";
  if (name != Trim(name)) return "用户名不能以空格开始或结束";
  if (AnsiWidth(name) > UserNameWidth) return "用户名太长 (最多 " + IntToStr(UserNameWidth) + " 个字节)";
  // The bytes are read as unsigned, because with a signed char those of 0x80 and above, as in
  // Chinese names, would be negative and count as control characters.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return "用户名不能包含控制字符";
  return AnsiString();
}

namespace {

// A hash made once per process for names that do not exist, so that checking an unknown name
// costs as much as checking a wrong password and the two cannot be told apart by time.
const AnsiString& DummyHash() {
  static const AnsiString hash = HashPassword("unused password of no user");
  return hash;
}

// The exception lists the valid names, so whoever mistyped a right sees what can be entered.
AnsiString KnownRightOrThrow(const AnsiString& right) {
  AnsiString canonical = CanonicalRight(right);
  if (canonical.IsEmpty()) {
    AnsiString list;
    for (const char* known : KnownRights) list += (list.IsEmpty() ? "" : ", ") + AnsiString(known);
    throw Exception("未知的权限 \"" + right + "\" (可用: " + list + ")");
  }
  return canonical;
}

}  // namespace

// Hashing is slow by design and is done before the transaction, which then holds only the
// existence test and the insert. Both belong in it, so that a duplicate name is reported with a
// clear message.
void Users::Add(const AnsiString& name, const AnsiString& password, bool isAdmin) {
  if (AnsiString problem = UserNameProblem(name); !problem.IsEmpty()) throw Exception(problem);
  if (AnsiString problem = PasswordProblem(password); !problem.IsEmpty()) throw Exception(problem);
  AnsiString hash = HashPassword(password);
  Db.InTransaction([&] {
    if (Exists(name)) throw Exception("用户 \"" + name + "\" 已经存在");
    Db.Execute("INSERT INTO SYS_USER (Name, Password, IsAdmin) VALUES (?, ?, ?)", {name, hash, isAdmin ? 1 : 0});
  });
}

void Users::SetPassword(const AnsiString& name, const AnsiString& password) {
  if (AnsiString problem = PasswordProblem(password); !problem.IsEmpty()) throw Exception(problem);
  AnsiString hash = HashPassword(password);
  // The update itself tells whether the user exists: no affected row means no such name, so no
  // separate query is needed.
  if (Db.Execute("UPDATE SYS_USER SET Password = ? WHERE Name = ?", {hash, name}).RowsAffected == 0)
    throw Exception("没有用户 \"" + name + "\"");
}

bool Users::Exists(const AnsiString& name) {
  return !Db.Execute("SELECT Name FROM SYS_USER WHERE Name = ?", {name}).Rows.empty();
}

// An unknown name counts as no administrator, not as an error.
bool Users::IsAdmin(const AnsiString& name) {
  auto rows = Db.Execute("SELECT IsAdmin FROM SYS_USER WHERE Name = ?", {name}).Rows;
  return !rows.empty() && rows[0][0].AsInteger() != 0;
}

std::vector<UserInfo> Users::List() {
  std::vector<UserInfo> users;
  for (const auto& row : Db.Execute("SELECT Name, IsAdmin FROM SYS_USER ORDER BY Name").Rows)
    users.push_back({row[0].AsString(), row[1].AsInteger() != 0});
  return users;
}

bool Users::CheckPassword(const AnsiString& name, const AnsiString& password) {
  auto rows = Db.Execute("SELECT Password FROM SYS_USER WHERE Name = ?", {name}).Rows;
  if (rows.empty()) {
    // The result is ignored on purpose; the call is made only for the time it takes.
    VerifyPassword(DummyHash(), password);
    return false;
  }
  AnsiString hash = rows[0][0].AsString();
  if (!VerifyPassword(hash, password)) return false;
  // A successful login is the moment when the plain password is at hand and known to be right, so
  // an outdated hash is renewed here.
  if (PasswordNeedsRehash(hash))
    Db.Execute("UPDATE SYS_USER SET Password = ? WHERE Name = ?", {HashPassword(password), name});
  return true;
}

bool Users::HasUsers() { return !Db.Execute("SELECT Name FROM SYS_USER").Rows.empty(); }

// User and account set must both exist. Granting a right twice changes nothing: the return leaves
// only the lambda, before the insert.
void Users::Grant(const AnsiString& name, int inc, const AnsiString& right) {
  AnsiString canonical = KnownRightOrThrow(right);
  Db.InTransaction([&] {
    if (!Exists(name)) throw Exception("没有用户 \"" + name + "\"");
    if (Db.Execute("SELECT Inc FROM SYS_INC WHERE Inc = ?", {inc}).Rows.empty())
      throw Exception("没有帐套 " + IntToStr(inc));
    if (!Db.Execute("SELECT RightName FROM SYS_RIGHT WHERE UserName = ? AND Inc = ? AND RightName = ?",
                    {name, inc, canonical})
             .Rows.empty())
      return;
    Db.Execute("INSERT INTO SYS_RIGHT (UserName, Inc, RightName) VALUES (?, ?, ?)", {name, inc, canonical});
  });
}

// Taking away a right the user does not hold deletes no row and is no error. The account set is
// not looked up, and an administrator keeps full access whatever is deleted here.
void Users::Revoke(const AnsiString& name, int inc, const AnsiString& right) {
  AnsiString canonical = KnownRightOrThrow(right);
  if (!Exists(name)) throw Exception("没有用户 \"" + name + "\"");
  Db.Execute("DELETE FROM SYS_RIGHT WHERE UserName = ? AND Inc = ? AND RightName = ?", {name, inc, canonical});
}

// For an administrator the answer is true for any account set and any right name, without a look
// at SYS_RIGHT.
bool Users::HasRight(const AnsiString& name, int inc, const AnsiString& right) {
  if (IsAdmin(name)) return true;
  return !Db.Execute("SELECT RightName FROM SYS_RIGHT WHERE UserName = ? AND Inc = ? AND RightName = ?",
                     {name, inc, right})
              .Rows.empty();
}

// Administrators get the full list in the order of KnownRights, other users their granted rights
// sorted by name, so callers should not rely on one common order.
std::vector<AnsiString> Users::Rights(const AnsiString& name, int inc) {
  if (IsAdmin(name)) return std::vector<AnsiString>(std::begin(KnownRights), std::end(KnownRights));
  std::vector<AnsiString> rights;
  for (const auto& row :
       Db.Execute("SELECT RightName FROM SYS_RIGHT WHERE UserName = ? AND Inc = ? ORDER BY RightName", {name, inc})
           .Rows)
    rights.push_back(row[0].AsString());
  return rights;
}

// A single right of any kind in the account set is enough to use it; a user with none is kept out.
bool Users::MayUse(const AnsiString& name, int inc) {
  if (IsAdmin(name)) return true;
  return !Db.Execute("SELECT RightName FROM SYS_RIGHT WHERE UserName = ? AND Inc = ?", {name, inc}).Rows.empty();
}

}  // namespace zelhost
