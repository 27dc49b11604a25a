#pragma once
// What the host checks about the database it is given before it sets one up or opens it: the
// folder of an SQLite file, the keys of the connection string, and tables of other programs.
#include <vector>

#include "HostDatabase.h"
#include "rtl/AnsiString.h"

namespace zelhost {

// For an SQLite file whose folder does not exist: the message that says so; empty otherwise.
AnsiString MissingFolderProblem(const AnsiString& connectionString);

// A warning that names the keys of the connection string no driver reads; empty when there are none.
AnsiString UnknownKeysWarning(const AnsiString& connectionString);

// The tables that belong to neither the host nor the module, whose tables are `moduleTables` (the
// module's ModuleTableList); names compare without regard to case, as servers fold them.
std::vector<AnsiString> ForeignTables(HostDatabase& db, const std::vector<AnsiString>& moduleTables);

// The message refusing to set the system up in a database that holds other programs' tables.
AnsiString ForeignTablesProblem(const std::vector<AnsiString>& tables);

}  // namespace zelhost
