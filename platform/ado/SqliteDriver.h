#pragma once
// The embedded server: one SQLite file per connection string.
#include <map>
#include <memory>

#include "ado/Driver.h"

namespace adodriver {

// Opens "data source" of the parsed connection string (ParseConnectionString), creating the file
// when it does not exist.
std::unique_ptr<Connection> ConnectSqlite(const std::map<AnsiString, AnsiString>& params);

}  // namespace adodriver
