/*
 * Makes and removes throwaway databases: a SQLite file in a temporary folder, or a randomly named
 * schema on the PostgreSQL server that the environment names. Create leaves a connection string
 * behind, from which Connect opens further connections. The destructor cleans up by what Create
 * recorded in admin_ or folder_; Attach sets neither, so an attached database outlives the object.
 */
#include "support/db/TestDatabase.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "rtl/Exceptions.h"

namespace zeltest {

namespace {

AnsiString Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? AnsiString(v) : AnsiString();
}

// A connection-string value, quoted when it holds a separator, a quote or outer blanks.
AnsiString Quoted(const AnsiString& value) {
  // An empty value passes through unquoted. Otherwise inner double quotes are doubled, so a;b"c
  // becomes "a;b""c".
  if (value.find_first_of(";\"'") == AnsiString::npos && value.Trim() == value) return value;
  AnsiString out = "\"";
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string RandomSuffix() {
  std::random_device device;
  std::mt19937_64 random(device());
  // Lower case only: PostgreSQL folds unquoted names to lower case, so CREATE SCHEMA and the
  // connection string agree on the name.
  const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string s;
  for (int i = 0; i < 12; ++i) s += digits[random() % 36];
  return s;
}

}  // namespace

const char* ServerName(Server server) { return server == Server::SQLite ? "SQLite" : "PostgreSQL"; }

bool PostgresConfigured() { return !Env("ZEL_PG_HOST").IsEmpty(); }

bool PostgresMissing() {
  if (PostgresConfigured()) return false;
  if (Env("ZEL_REQUIRE_PG") == "1") ADD_FAILURE() << "ZEL_REQUIRE_PG=1 but ZEL_PG_HOST is not set";
  return true;
}

AnsiString PostgresConnectionString(const AnsiString& schema, const char* password) {
  // The test is for null, not for empty: an empty password passed by the caller is used as it is.
  AnsiString s = "Provider=PostgreSQL;Host=" + Quoted(Env("ZEL_PG_HOST")) + ";Port=" + Quoted(Env("ZEL_PG_PORT")) +
                 ";Database=" + Quoted(Env("ZEL_PG_DATABASE")) + ";User ID=" + Quoted(Env("ZEL_PG_USER")) +
                 ";Password=" + Quoted(password ? AnsiString(password) : Env("ZEL_PG_PASSWORD"));
  if (!schema.IsEmpty()) s += ";Schema=" + Quoted(schema);
  return s;
}

void TestDatabase::Create(zeltest::Server server) {
  server_ = server;
  if (server == zeltest::Server::SQLite) {
    // mkdtemp writes the generated name over the X's in this buffer, so folder_ is taken from it
    // only after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "zel-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw EDatabaseError("Cannot make a temporary folder for a test database");
    folder_ = pattern;
    location_ = folder_ + "/test.db";
    connectionString_ = "Provider=SQLite;Data Source=" + Quoted(location_);
    return;
  }
  if (!PostgresConfigured()) throw EDatabaseError("No PostgreSQL test server: ZEL_PG_HOST is not set");
  admin_ = adodriver::Connect(PostgresConnectionString());
  // Set before the schema exists. If CREATE SCHEMA throws on an object that was
  // default-constructed, the destructor still runs, and IF EXISTS lets its drop pass.
  location_ = "t_" + RandomSuffix();
  admin_->Execute("CREATE SCHEMA " + location_, {});
  connectionString_ = PostgresConnectionString(location_);
}

void TestDatabase::Attach(zeltest::Server server, const AnsiString& connectionString) {
  server_ = server;
  connectionString_ = connectionString;
}

TestDatabase::~TestDatabase() {
  if (admin_) {
    // An exception that left the destructor would end the whole test process.
    try {
      admin_->Execute("DROP SCHEMA IF EXISTS " + location_ + " CASCADE", {});
    } catch (const std::exception&) {
      // The schema stays behind on the throwaway server; nothing else depends on it.
    }
  }
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

std::unique_ptr<adodriver::Connection> TestDatabase::Connect() const { return adodriver::Connect(connectionString_); }

void BothServers::SetUp() {
  // GTEST_SKIP returns from SetUp, so Create is not reached without a server.
  if (GetParam() == Server::PostgreSQL && PostgresMissing())
    GTEST_SKIP() << "no PostgreSQL test server (ZEL_PG_HOST is not set)";
  db.Create(GetParam());
}

std::string ServerParamName(const ::testing::TestParamInfo<Server>& info) { return ServerName(info.param); }

}  // namespace zeltest
