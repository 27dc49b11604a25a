/*
 * Holds one driver connection, where a null FDriver means closed. Statements, savepoints and
 * BeginTrans go through Driver(), which connects on first use, while commit and rollback need a
 * connection already open. Closing or destroying the component rolls back an open transaction.
 */
#include <algorithm>

#include "ado/ADODB.h"
#include "rtl/Exceptions.h"

TADOConnection::TADOConnection(TComponent* AOwner) : TComponent(AOwner) {}

TADOConnection::~TADOConnection() {
  // The data sets keep their rows; they only forget this connection.
  for (TCustomADODataSet* ds : std::vector<TCustomADODataSet*>(FDataSets)) ds->FConnection = nullptr;
  FDataSets.clear();
  if (FDriver) {
    // Nothing may escape a destructor, so a failed rollback is swallowed.
    try {
      if (FDriver->InTransaction()) FDriver->Rollback();
    } catch (...) {}
  }
}

void TADOConnection::SetConnectionString(const AnsiString& value) {
  if (value == FConnectionString) return;
  // Close does nothing when already closed; the new string takes effect at the next open.
  Close();
  FConnectionString = value;
}

void TADOConnection::SetConnected(bool value) {
  if (value == Connected()) return;
  if (value) {
    if (FConnectionString.Trim().IsEmpty()) throw EDatabaseError("Missing ConnectionString");
    FDriver = adodriver::Connect(FConnectionString);
  } else {
    // Data sets close while the driver still exists; the loop walks a copy, so FDataSets may
    // change meanwhile.
    for (TCustomADODataSet* ds : std::vector<TCustomADODataSet*>(FDataSets)) ds->Close();
    // From here Connected() is false, even while the rollback runs.
    std::unique_ptr<adodriver::Connection> driver = std::move(FDriver);
    try {
      if (driver->InTransaction()) driver->Rollback();
    } catch (const EDatabaseError&) {
      // The connection goes anyway; the server ends the transaction with it.
    }
    driver.reset();
  }
}

adodriver::Connection& TADOConnection::Driver() {
  if (!FDriver) Open();
  return *FDriver;
}

int TADOConnection::BeginTrans() {
  Driver().BeginTransaction();
  return 1;
}

void TADOConnection::CommitTrans() {
  // Opening here would be pointless: a new connection has no transaction to commit.
  if (!FDriver) throw EDatabaseError("No transaction is active");
  FDriver->Commit();
}

void TADOConnection::RollbackTrans() {
  if (!FDriver) throw EDatabaseError("No transaction is active");
  FDriver->Rollback();
}

bool TADOConnection::InTransaction() const { return FDriver && FDriver->InTransaction(); }

void TADOConnection::Savepoint(const AnsiString& name) { Driver().Savepoint(name); }

void TADOConnection::RollbackToSavepoint(const AnsiString& name) { Driver().RollbackToSavepoint(name); }

void TADOConnection::ReleaseSavepoint(const AnsiString& name) { Driver().ReleaseSavepoint(name); }

int TADOConnection::Execute(const AnsiString& sql, const std::vector<Variant>& params) {
  return static_cast<int>(Driver().Execute(sql, params).RowsAffected);
}
