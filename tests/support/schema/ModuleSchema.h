#pragma once
// The module's tables, made straight on a database connection (without a host form), for tests and
// benchmarks that need the tables but not the table maintenance that a host runs.
#include "ado/Driver.h"

namespace zeltest {

// Every module table and its indexes, with the column types of the connection's server.
void CreateModuleTables(adodriver::Connection& connection);

}  // namespace zeltest
