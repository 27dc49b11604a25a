/*
 * Each override passes its arguments straight to the one owned connection and returns its answer;
 * no state is kept here, so transaction state and exceptions are the inner connection's own.
 */
#pragma once
// A connection that hands every call to another one; the wrappers of the drivers' connections (the
// pool's, the statement probe's) override only what they add.
#include <memory>
#include <utility>

#include "ado/Driver.h"

namespace adodriver {

// Calls the inner connection makes on itself do not come back through a wrapper:
// PostgresConnection's TableExists runs its own Execute, so a wrapper overriding only Execute does
// not see that statement.
class ForwardingConnection : public Connection {
 public:
  // Takes ownership; `inner` must not be null, since the methods use it unchecked.
  explicit ForwardingConnection(std::unique_ptr<Connection> inner) : inner_(std::move(inner)) {}

  ResultSet Execute(const AnsiString& sql, const std::vector<Variant>& params) override {
    return inner_->Execute(sql, params);
  }
  void Prefetch(const AnsiString& sql, const std::vector<Variant>& params) override { inner_->Prefetch(sql, params); }
  void BeginTransaction() override { inner_->BeginTransaction(); }
  void Commit() override { inner_->Commit(); }
  void Rollback() override { inner_->Rollback(); }
  bool InTransaction() const override { return inner_->InTransaction(); }
  void Savepoint(const AnsiString& name) override { inner_->Savepoint(name); }
  void RollbackToSavepoint(const AnsiString& name) override { inner_->RollbackToSavepoint(name); }
  void ReleaseSavepoint(const AnsiString& name) override { inner_->ReleaseSavepoint(name); }
  bool TableExists(const AnsiString& table) override { return inner_->TableExists(table); }
  std::vector<AnsiString> TableNames() override { return inner_->TableNames(); }
  std::vector<AnsiString> KeyColumns(const AnsiString& table) override { return inner_->KeyColumns(table); }
  AnsiString Kind() const override { return inner_->Kind(); }
  AnsiString NullSafeEquals() const override { return inner_->NullSafeEquals(); }
  bool ResetForReuse() override { return inner_->ResetForReuse(); }

 protected:
  // Protected so that a wrapper's override can still make the wrapped call.
  std::unique_ptr<Connection> inner_;
};

}  // namespace adodriver
