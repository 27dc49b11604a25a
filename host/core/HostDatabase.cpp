/*
 * Creates the host's five tables and passes statements on to the one connection its stores share.
 * After construction, the methods here take FLock before they touch the connection,
 * CreateHostTables by way of InTransaction. The lock is recursive, so work running inside a
 * transaction can call Execute or TableExists on the same thread.
 */
#include "HostDatabase.h"

namespace zelhost {

// CreateHostTables pairs this array with HostTableStatements by position, so both must keep the
// same order. SYS_INC and SYS_USER precede SYS_RIGHT because its foreign keys reference them.
const char* const HostTableNames[5] = {"SYS_INC", "SYS_USER", "SYS_RIGHT", "SYS_SETTING", "SYS_COLOR"};

namespace {

// Types that both servers understand; flags are SMALLINT as in the module's tables. Names are as
// wide as the module's columns that store them (a logon name goes into 16-wide columns).
const char* const HostTableStatements[5] = {
    "CREATE TABLE SYS_INC ("
    "Inc INTEGER NOT NULL,"
    "Name VARCHAR(64) NOT NULL,"
    "CONSTRAINT PK_SYS_INC PRIMARY KEY (Inc))",

    "CREATE TABLE SYS_USER ("
    "Name VARCHAR(16) NOT NULL,"
    "Password VARCHAR(128) NOT NULL,"
    "IsAdmin SMALLINT DEFAULT 0 NOT NULL,"
    "CONSTRAINT PK_SYS_USER PRIMARY KEY (Name))",

    "CREATE TABLE SYS_RIGHT ("
    "UserName VARCHAR(16) NOT NULL,"
    "Inc INTEGER NOT NULL,"
    "RightName VARCHAR(32) NOT NULL,"
    "CONSTRAINT PK_SYS_RIGHT PRIMARY KEY (UserName, Inc, RightName),"
    "CONSTRAINT FK_SYS_RIGHT_USER FOREIGN KEY (UserName) REFERENCES SYS_USER (Name) ON DELETE CASCADE,"
    "CONSTRAINT FK_SYS_RIGHT_INC FOREIGN KEY (Inc) REFERENCES SYS_INC (Inc) ON DELETE CASCADE)",

    // UserName '' holds the values shared by every user of an account set.
    "CREATE TABLE SYS_SETTING ("
    "Inc INTEGER NOT NULL,"
    "UserName VARCHAR(16) NOT NULL,"
    "Name VARCHAR(128) NOT NULL,"
    "Value TEXT NOT NULL,"
    "CONSTRAINT PK_SYS_SETTING PRIMARY KEY (Inc, UserName, Name))",

    "CREATE TABLE SYS_COLOR ("
    "UserName VARCHAR(16) NOT NULL,"
    "Entry SMALLINT NOT NULL,"
    "Color INTEGER NOT NULL,"
    "CONSTRAINT PK_SYS_COLOR PRIMARY KEY (UserName, Entry))",
};

}  // namespace

HostDatabase::HostDatabase(const AnsiString& connectionString)
    : FConnection(adodriver::Connect(connectionString)), FConnectionString(connectionString) {}

// Takes ownership of the connection; the string is only stored for ConnectionString() and opens
// nothing.
HostDatabase::HostDatabase(std::unique_ptr<adodriver::Connection> connection, const AnsiString& connectionString)
    : FConnection(std::move(connection)), FConnectionString(connectionString) {}

bool HostDatabase::Initialised() {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  // One missing table is enough for false, so a database with four of the five still counts as not
  // initialised.
  for (const char* table : HostTableNames)
    if (!FConnection->TableExists(table)) return false;
  return true;
}

void HostDatabase::CreateHostTables() {
  // A statement that throws undoes the tables made before it; inside an outer transaction, the
  // rollback is left to that outer call.
  InTransaction([&] {
    for (size_t i = 0; i < std::size(HostTableNames); ++i)
      if (!FConnection->TableExists(HostTableNames[i])) FConnection->Execute(HostTableStatements[i], {});
  });
}

adodriver::ResultSet HostDatabase::Execute(const AnsiString& sql, const std::vector<Variant>& params) {
  // Another thread waits here until a running InTransaction has ended, so its statement cannot
  // slip into that transaction.
  std::lock_guard<std::recursive_mutex> lock(FLock);
  return FConnection->Execute(sql, params);
}

bool HostDatabase::TableExists(const AnsiString& table) {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  return FConnection->TableExists(table);
}

std::vector<AnsiString> HostDatabase::TableNames() {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  return FConnection->TableNames();
}

}  // namespace zelhost
