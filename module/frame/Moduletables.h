#pragma once
// The module's twelve tables and five indexes: their CREATE statements, line by line, and the
// maintenance that creates whichever of them are missing.
#include <vector>

#include "rtl/AnsiString.h"

class TUserForm;

// The server's type text for each field type the tables use, as the host names them.
struct TFieldTypeTexts {
  AnsiString String;  // without a length; columns append "(n)"
  AnsiString Integer;
  AnsiString Smallint;
  AnsiString Word;
  AnsiString Boolean;
  AnsiString Currency;
  AnsiString DateTime;
  AnsiString Memo;
};

struct TModuleTable {
  AnsiString Name;
  std::vector<AnsiString> Lines;    // the CREATE TABLE statement, one line each
  std::vector<AnsiString> Indexes;  // CREATE INDEX statements, run only right after the table is made
};

constexpr int ModuleTableCount = 12;
// The table names in creation order.
extern const char* const ModuleTableNames[ModuleTableCount];

// The statements of the twelve tables in creation order. NullMark is the clause of optional
// columns: " NULL" on a server that makes a column without a clause NOT NULL, else empty.
std::vector<TModuleTable> ModuleTables(const TFieldTypeTexts& Types, const AnsiString& NullMark);

// Creates each missing table (with its indexes) through the host's services of `host`; true when
// every missing table was created. Once a CREATE TABLE fails no later table is asked about.
bool MaintainModuleTables(TUserForm* host);
