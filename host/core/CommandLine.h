#pragma once
// The command line of zelhost: options, the administration commands, and the choice of database.
//
//   zelhost [--database CONNECTION] [--templates FOLDER] [--print-to-pdf FOLDER]   the desktop window
//   zelhost [--database CONNECTION] init [ADMIN] [--name SETNAME] [--other-tables]  set up a new database
//   zelhost ... user add NAME [--admin] | user passwd NAME | user list
//   zelhost ... grant NAME RIGHT... [--inc N] | revoke NAME RIGHT... [--inc N]
//   zelhost ... incs | incs add NAME
//     (user, grant, revoke and incs add log on as an administrator first: --user, default "admin")
//   zelhost ... export-vouchers | import-voucher | show-voucher   vouchers as XML (VoucherCommands.h)
//   zelhost ... report-value --year Y --months F-L (LINE... | --file FILE) [--counter CODES] [--all-incs] [--inc N]
//   zelhost ... voucher-kinds [--short] [--inc N] | captions CODE [--inc N]
//
// Passwords are never taken from the command line.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "rtl/AnsiString.h"

namespace zelhost {

struct CommandLine {
  AnsiString Database;             // empty: ZELHOST_DATABASE, else the embedded database
  std::string TemplatesFolder;     // empty: the data folder's templates
  std::string PrintToPdfFolder;    // --print-to-pdf: spreadsheet prints become PDF files here
  std::vector<std::string> Words;  // the administration command and its arguments
  std::optional<int> Inc;          // --inc
  bool Admin = false;              // --admin
  bool OtherTables = false;        // --other-tables: init may share a database with other programs
  AnsiString AccountSetName;       // --name
  AnsiString User;                 // --user
  std::vector<AnsiString> Codes;   // --code CODE... (every following word up to the next option)
  bool Help = false;
  // The options of the data-interface commands (report-value, voucher-kinds, captions): the value
  // of --year, --months, --counter and --file, and "1" for the flags --all-incs and --short.
  std::map<std::string, std::string> DataOptions;
  std::string Error;  // a usage error, empty when the line was understood
  // Arguments for the windowing system (-platform, -style ...), handed on to the front end.
  std::vector<std::string> FrontEndArguments;
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

extern const char* const UsageText;

// The connection string to use: --database, else the environment's ZELHOST_DATABASE (which keeps
// a server password out of the process list), else the embedded database in the data folder,
// whose folder is created.
AnsiString ResolveConnectionString(const CommandLine& line);

// The SQLite file the connection string names (":memory:" as it stands); empty for a server.
std::string SqliteFileOf(const AnsiString& connectionString);
// True when the connection string names an SQLite file that does not exist yet.
bool NewSqliteFile(const AnsiString& connectionString);
// Makes an SQLite database file readable by its owner only (it holds password hashes).
void ProtectSqliteFile(const AnsiString& connectionString);
// Removes an SQLite database file with its journal files.
void RemoveSqliteFile(const AnsiString& connectionString);

}  // namespace zelhost
