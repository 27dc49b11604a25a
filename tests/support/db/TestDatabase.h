#pragma once
// A fresh, empty database for one test, on SQLite or on the PostgreSQL test server that
// scripts/pg-test-server.sh starts (found through ZEL_PG_HOST, ZEL_PG_PORT, ZEL_PG_USER,
// ZEL_PG_PASSWORD and ZEL_PG_DATABASE).
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "ado/Driver.h"
#include "rtl/AnsiString.h"

namespace zeltest {

enum class Server { SQLite, PostgreSQL };

// "SQLite" or "PostgreSQL".
const char* ServerName(Server server);
// So that test listings name the server instead of dumping its bytes.
inline void PrintTo(Server server, std::ostream* os) { *os << ServerName(server); }

// Whether the environment names a PostgreSQL test server (ZEL_PG_HOST is set).
bool PostgresConfigured();

// For a suite of PostgreSQL alone, in SetUp: `if (zeltest::PostgresMissing()) GTEST_SKIP() << …;`.
// True when no test server is configured, and then a failure too when ZEL_REQUIRE_PG=1.
bool PostgresMissing();

// The test server's connection string from the environment, with the given schema (none when
// empty); a non-null password replaces the one of the environment (for tests of a refused login).
AnsiString PostgresConnectionString(const AnsiString& schema = AnsiString(), const char* password = nullptr);

class TestDatabase {
 public:
  TestDatabase() = default;
  explicit TestDatabase(zeltest::Server server) { Create(server); }
  // Removes the file (SQLite) or drops the schema with everything in it (PostgreSQL).
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  // SQLite: a new file in a new temporary folder. PostgreSQL: a new schema t_<random> on the test
  // server, which the connection string selects. Throws when the server cannot be reached.
  void Create(zeltest::Server server);
  // Uses a database that another process of the test made (a writer process): nothing is removed
  // at the end.
  void Attach(zeltest::Server server, const AnsiString& connectionString);
  AnsiString ConnectionString() const { return connectionString_; }
  zeltest::Server Server() const { return server_; }
  // A new connection of its own to this database.
  std::unique_ptr<adodriver::Connection> Connect() const;
  // The database file (SQLite) or the schema's name (PostgreSQL).
  AnsiString Location() const { return location_; }

 private:
  zeltest::Server server_ = zeltest::Server::SQLite;
  AnsiString connectionString_;
  AnsiString location_;
  std::string folder_;                            // SQLite: the temporary folder
  std::unique_ptr<adodriver::Connection> admin_;  // PostgreSQL: creates and drops the schema
};

// A suite that runs on both servers: TEST_P(Suite, Case) with `class Suite : public
// zeltest::BothServers {}` and ZEL_INSTANTIATE_BOTH_SERVERS(Suite). SetUp skips the PostgreSQL case
// when no test server is configured, and fails it instead when ZEL_REQUIRE_PG=1. A fixture that
// overrides SetUp calls BothServers::SetUp() first and returns when IsSkipped().
class BothServers : public ::testing::TestWithParam<Server> {
 protected:
  void SetUp() override;
  TestDatabase db;
};

std::string ServerParamName(const ::testing::TestParamInfo<Server>& info);

}  // namespace zeltest

#define ZEL_INSTANTIATE_BOTH_SERVERS(Suite)                                                                        \
  INSTANTIATE_TEST_SUITE_P(On, Suite, ::testing::Values(::zeltest::Server::SQLite, ::zeltest::Server::PostgreSQL), \
                           ::zeltest::ServerParamName)
