/*
 * Prepares one filled database per configured server and runs a benchmark function against each.
 * RunOnEveryServer makes and fills the whole set before it registers anything, so a failure there
 * ends the program with no measurement taken. The registered benchmarks hold raw pointers into the
 * local vector of databases, which therefore has to live until RunSpecifiedBenchmarks has
 * returned.
 */
#include "bench/support/BenchDatabase.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/schema/ModuleSchema.h"

namespace zelbench {

BenchDatabase::BenchDatabase(zeltest::Server server, int inc) : db_(server) {
  auto c = db_.Connect();
  c->Execute("CREATE TABLE SYS_INC (Inc INTEGER NOT NULL PRIMARY KEY)", {});
  zeltest::CreateModuleTables(*c);
  c->Execute("INSERT INTO SYS_INC (Inc) VALUES (?)", {Variant(inc)});
  c->Execute("INSERT INTO QM_A_CURRENCY (Inc, Id, Name, IsBasic) VALUES (?, 'RMB', 'RMB', 1)", {Variant(inc)});
}

int RunOnEveryServer(int argc, char** argv, const char* name, int inc,
                     const std::function<void(adodriver::Connection&)>& fill, BenchRun run,
                     const std::function<void(benchmark::internal::Benchmark*)>& shape) {
  std::vector<zeltest::Server> servers{zeltest::Server::SQLite};
  if (zeltest::PostgresConfigured()) servers.push_back(zeltest::Server::PostgreSQL);
  std::vector<std::unique_ptr<BenchDatabase>> databases;
  try {
    for (zeltest::Server server : servers) {
      databases.push_back(std::make_unique<BenchDatabase>(server, inc));
      // The connection is a temporary that lives until fill returns; an exception from fill
      // reaches the same handler as a failed creation.
      fill(*databases.back()->Connect());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", std::filesystem::path(argv[0]).filename().c_str(), e.what());
    return 1;
  }
  for (const auto& database : databases) {
    std::string benchName = std::string(name) + "/" + zeltest::ServerName(database->Server());
    shape(benchmark::RegisterBenchmark(benchName.c_str(), run, database.get()));
  }
  // Initialize removes the options it recognises from argv, so the check further down sees only
  // what is left over.
  benchmark::Initialize(&argc, argv);
  // Both sides of every ratio run on the same driver, so with the same settings.
  benchmark::AddCustomContext("sqlite", "WAL journal, synchronous=FULL, connection pool on");
  benchmark::AddCustomContext(
      "postgresql", "the server's own fsync and synchronous_commit (the test server: off), connection pool on");
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace zelbench
