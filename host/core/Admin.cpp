/*
 * Runs one administration command and turns its outcome into an exit code. RunAdminCommand works
 * from the cheap checks to the costly ones: parse errors, argument shape, connection string,
 * folder and file, and only then the open database, which it hands to the function for the
 * command. Changes to users, rights and account sets pass through LogOnAsAdministrator first.
 * Failures travel as exceptions to RunCommandReporting, so Init, User, GrantOrRevoke and Incs
 * return nothing but 0.
 */
#include "Admin.h"

#include <iostream>
#include <memory>

#include "AccountSets.h"
#include "CommandSteps.h"
#include "DataCommands.h"
#include "DatabaseFiles.h"
#include "FirstStart.h"
#include "Logon.h"
#include "ModuleLibrary.h"
#include "Passwords.h"
#include "Users.h"
#include "rtl/Exceptions.h"

namespace zelhost {

namespace {

using UsageError = CommandUsageError;

// Wipes a password when its scope ends, whether by a return or by an exception. It holds a
// reference, so the string must be declared before the guard and outlive it.
class SecretGuard {
 public:
  explicit SecretGuard(AnsiString& s) : Secret(s) {}
  ~SecretGuard() { WipeSecret(Secret); }
  SecretGuard(const SecretGuard&) = delete;
  SecretGuard& operator=(const SecretGuard&) = delete;

 private:
  AnsiString& Secret;
};

std::unique_ptr<HostDatabase> OpenDatabase(const AnsiString& connectionString) {
  try {
    return std::make_unique<HostDatabase>(connectionString);
  } catch (const Exception& e) {
    // The connection string can carry a server password, so it is masked before it becomes part of
    // the message.
    throw Exception("无法打开数据库 " + adodriver::MaskSecrets(connectionString) + ": " + e.Message);
  }
}

void RequireReady(HostDatabase& db) {
  if (!DatabaseReady(db)) throw Exception("数据库还没有初始化: 请先运行 zelhost init");
}

// Users, rights and account sets are an administrator's to change: the command logs on as --user
// (default the first administrator's name) with the password from the terminal or standard input
// before it reads or writes anything else, so that access to the database alone changes nothing.
void LogOnAsAdministrator(const CommandLine& line, AdminContext& c, HostDatabase& db) {
  AnsiString name = line.User.IsEmpty() ? AnsiString(DefaultAdminName) : line.User;
  AnsiString password = c.Passwords.Read("管理员 " + name + " 的口令: ", false);
  SecretGuard guard(password);
  Users users(db);
  // The password is checked before the role, so the message that a user is no administrator is
  // reached only with that user's correct password.
  if (!users.CheckPassword(name, password)) throw Exception(LogonMessage(LogonResult::WrongPassword));
  if (!users.IsAdmin(name)) throw Exception("用户 " + name + " 不是管理员: 用户、权限和帐套只能由管理员管理");
}

// The shape of each command's arguments, checked before any database is touched, so that a line
// with missing arguments gets its usage first.
void CheckArguments(const CommandLine& line) {
  // Reading w[0] relies on RunAdminCommand having turned away a line without words. The later
  // functions index w[1] and w[2] without checks of their own, relying on the sizes tested here:
  // "grant", a user and one right make the minimum of 3. A new command must be added here as well
  // as to the dispatch, whose last return takes whatever is left to be "incs".
  const std::vector<std::string>& w = line.Words;
  const std::string& command = w[0];
  if (command == "init") {
    if (w.size() > 2) throw UsageError{"init 最多接受一个管理员名称"};
  } else if (command == "user") {
    bool list = w.size() == 2 && w[1] == "list";
    bool named = w.size() == 3 && (w[1] == "add" || w[1] == "passwd");
    if (!list && !named) throw UsageError{"user add 用户名 | user passwd 用户名 | user list"};
  } else if (command == "grant" || command == "revoke") {
    if (w.size() < 3) throw UsageError{AnsiString(command) + " 用户名 权限... [--inc 帐套号]"};
  } else if (command == "incs") {
    if (!(w.size() == 1 || (w.size() == 3 && w[1] == "add"))) throw UsageError{"incs | incs add 名称"};
  } else if (!IsDataCommand(command)) {
    throw UsageError{"未知的命令 " + command};
  }
}

int Init(const CommandLine& line, AdminContext& c, HostDatabase& db) {
  AnsiString admin = line.Words.size() == 2 ? AnsiString(line.Words[1]) : AnsiString(DefaultAdminName);
  // A database already set up, tables of other programs and an unusable name are all refused
  // before the password prompt, so nobody types a password for a set-up that cannot start.
  if (DatabaseReady(db)) throw Exception("数据库已经初始化过了");
  if (std::vector<AnsiString> foreign = ForeignTables(db, Module().TableNames()); !foreign.empty() && !line.OtherTables)
    throw Exception(ForeignTablesProblem(foreign));
  if (AnsiString problem = UserNameProblem(admin); !problem.IsEmpty()) throw Exception(problem);
  AnsiString password = c.Passwords.Read("管理员 " + admin + " 的口令: ", true);
  SecretGuard guard(password);
  AnsiString setName = line.AccountSetName.IsEmpty() ? AnsiString(DefaultAccountSetName) : line.AccountSetName;
  AccountSet first = InitialiseDatabase(db, admin, password, setName);
  c.Out << "已建立帐套 " << first.Inc << " " << first.Name << ", 管理员 " << admin << "\n";
  if (c.MaintainModuleTables) {
    // An exception from here fails the whole init, even though the account set exists by now;
    // RunAdminCommand then removes a database file that this run created.
    c.MaintainModuleTables(db);
    c.Out << "模块的数据表已建立\n";
  }
  return 0;
}

int User(const CommandLine& line, AdminContext& c, HostDatabase& db) {
  RequireReady(db);
  LogOnAsAdministrator(line, c, db);
  const std::vector<std::string>& w = line.Words;
  Users users(db);
  if (w.size() == 2 && w[1] == "list") {
    for (const UserInfo& u : users.List()) c.Out << u.Name << (u.IsAdmin ? "\t管理员" : "") << "\n";
    return 0;
  }
  AnsiString name(w[2]);
  // "add" needs a name that is still free and "passwd" one that exists. Both are settled before
  // the new password is asked for.
  if (w[1] == "add") {
    if (AnsiString problem = UserNameProblem(name); !problem.IsEmpty()) throw Exception(problem);
    if (users.Exists(name)) throw Exception("用户 \"" + name + "\" 已经存在");
  } else if (!users.Exists(name)) {
    throw Exception("没有用户 \"" + name + "\"");
  }
  AnsiString password = c.Passwords.Read("用户 " + name + " 的口令: ", true);
  SecretGuard guard(password);
  if (w[1] == "add") {
    users.Add(name, password, line.Admin);
    c.Out << "已增加用户 " << name << (line.Admin ? " (管理员)" : "") << "\n";
  } else {
    users.SetPassword(name, password);
    c.Out << "已修改用户 " << name << " 的口令\n";
  }
  return 0;
}

int GrantOrRevoke(const CommandLine& line, AdminContext& c, HostDatabase& db) {
  RequireReady(db);
  const std::vector<std::string>& w = line.Words;
  bool grant = w[0] == "grant";
  int inc = CommandAccountSet(line, db);  // a grant or revoke applies to one set
  LogOnAsAdministrator(line, c, db);
  Users users(db);
  // All rights of one line are changed in a single transaction. For "grant li Edit Keep --inc 2"
  // the loop handles words 2 and 3, Edit and Keep; the parser has already moved --inc and its
  // value out of Words.
  db.InTransaction([&] {
    for (size_t i = 2; i < w.size(); ++i) {
      if (grant)
        users.Grant(w[1], inc, w[i]);
      else
        users.Revoke(w[1], inc, w[i]);
    }
  });
  c.Out << (grant ? "已授予 " : "已收回 ") << w[1] << " 在帐套 " << inc << " 的权限:";
  for (size_t i = 2; i < w.size(); ++i) c.Out << " " << CanonicalRight(w[i]);
  c.Out << "\n";
  return 0;
}

int Incs(const CommandLine& line, AdminContext& c, HostDatabase& db) {
  RequireReady(db);
  const std::vector<std::string>& w = line.Words;
  AccountSets sets(db);
  // Listing the account sets needs no logon; only adding one does.
  if (w.size() == 1) {
    for (const AccountSet& s : sets.List()) c.Out << s.Inc << "\t" << s.Name << "\n";
    return 0;
  }
  LogOnAsAdministrator(line, c, db);
  AccountSet added = sets.Add(w[2]);
  c.Out << "已增加帐套 " << added.Inc << " " << added.Name << "\n";
  return 0;
}

}  // namespace

bool IsAdminCommand(const CommandLine& line) { return !line.Words.empty(); }

int RunAdminCommand(const CommandLine& line, AdminContext& c) {
  if (!line.Error.empty()) {
    c.Err << line.Error << "\n" << UsageText;
    return 2;
  }
  if (line.Words.empty() || line.Help) {
    c.Out << UsageText;
    return line.Help ? 0 : 2;
  }
  const std::string& command = line.Words[0];
  return RunCommandReporting(c.Err, UsageText, [&] {
    CheckArguments(line);
    AnsiString connectionString = ResolveConnectionString(line);
    if (AnsiString warning = UnknownKeysWarning(connectionString); !warning.IsEmpty()) c.Err << warning << "\n";
    if (AnsiString missing = MissingFolderProblem(connectionString); !missing.IsEmpty()) throw Exception(missing);
    // This must be asked before the database is opened: once SQLite has created the file, it would
    // no longer count as new. The answer also decides whether a failed init may delete the file.
    bool created = NewSqliteFile(connectionString);
    if (created && command != "init") throw Exception("数据库还没有建立: 请先运行 zelhost init");
    std::unique_ptr<HostDatabase> db = OpenDatabase(connectionString);
    // Access is narrowed here before Init stores the administrator's password in the new file.
    if (created) ProtectSqliteFile(connectionString);
    if (command == "init") {
      // A failed set-up of a new file leaves no half-made database behind; a database file set
      // up here is its owner's only, whatever its mode was (it holds password hashes).
      try {
        int done = Init(line, c, *db);
        ProtectSqliteFile(connectionString);
        return done;
      } catch (...) {
        if (created) {
          // The connection is closed before the files are unlinked, so that SQLite is not still
          // using them. A file that existed before this run is kept when init fails.
          db.reset();
          RemoveSqliteFile(connectionString);
        }
        throw;
      }
    }
    if (IsDataCommand(command)) return RunDataCommand(line, c, *db);
    if (command == "user") return User(line, c, *db);
    if (command == "grant" || command == "revoke") return GrantOrRevoke(line, c, *db);
    return Incs(line, c, *db);
  });
}

}  // namespace zelhost
