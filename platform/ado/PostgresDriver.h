#pragma once
// A PostgreSQL server reached through libpq.
#include <map>
#include <memory>

#include "ado/Driver.h"

namespace adodriver {

// Connects with "host", "port", "database", "user id", "password" and an optional "schema" (the
// search path) of the parsed connection string (ParseConnectionString).
std::unique_ptr<Connection> ConnectPostgres(const std::map<AnsiString, AnsiString>& params);

}  // namespace adodriver
