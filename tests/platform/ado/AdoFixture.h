#pragma once
// A connection on a fresh database of either server, and queries on it.
#include <memory>

#include "ado/ADODB.h"
#include "support/db/TestDatabase.h"

namespace adotest {

class AdoTest : public zeltest::BothServers {
 protected:
  void SetUp() override {
    BothServers::SetUp();
    if (IsSkipped()) return;
    conn = std::make_unique<TADOConnection>(nullptr);
    conn->LoginPrompt = false;
    conn->SetConnectionString(db.ConnectionString());
    conn->Open();
  }

  bool Postgres() const { return GetParam() == zeltest::Server::PostgreSQL; }
  // The host's type texts: money is MONEY on SQLite and NUMERIC(19,4) on PostgreSQL.
  AnsiString Money() const { return Postgres() ? "NUMERIC(19,4)" : "MONEY"; }
  AnsiString AutoKey() const { return Postgres() ? "SERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY"; }

  // A query on the shared connection.
  std::unique_ptr<TADOQuery> Query(const AnsiString& sql) {
    auto q = std::make_unique<TADOQuery>(nullptr);
    q->SetConnection(conn.get());
    q->SQL()->SetText(sql);
    return q;
  }

  // A query with a connection of its own, as another user would have.
  std::unique_ptr<TADOQuery> OwnQuery(const AnsiString& sql) {
    auto q = std::make_unique<TADOQuery>(nullptr);
    q->SetConnectionString(db.ConnectionString());
    q->SQL()->SetText(sql);
    return q;
  }

  // The first column of the first row, read on a connection of its own.
  Variant Scalar(const AnsiString& sql) {
    auto q = OwnQuery(sql);
    q->Open();
    return q->IsEmpty() ? Variant::Null() : q->Fields()->Fields(0)->Value();
  }

  std::unique_ptr<TADOConnection> conn;
};

}  // namespace adotest
