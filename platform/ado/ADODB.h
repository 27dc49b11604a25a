#pragma once
// The ADO classes: a connection with its transaction, queries with bound parameters, tables and
// in-memory data sets. Results are fetched whole when opened. A SELECT on one table is
// updatable: posts and deletes are written back by the table's key with an optimistic check.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "ado/Driver.h"
#include "db/DataSet.h"
#include "rtl/Strings.h"
#include "vcl/Component.h"

class TCustomADODataSet;

// ---- connection ----

class TADOConnection : public TComponent {
 public:
  explicit TADOConnection(TComponent* AOwner);
  ~TADOConnection() override;

  // "Provider=SQLite;Data Source=FILE" or "Provider=PostgreSQL;Host=…;Port=…;Database=…;User ID=…;
  // Password=…". Changing it closes the connection.
  const AnsiString& ConnectionString() const { return FConnectionString; }
  void SetConnectionString(const AnsiString& value);
  // No dialog is ever shown here; kept for the screens that switch it off.
  bool LoginPrompt = true;

  bool Connected() const { return FDriver != nullptr; }
  void SetConnected(bool value);
  void Open() { SetConnected(true); }
  // Closes the data sets on this connection first; an open transaction is rolled back.
  void Close() { SetConnected(false); }

  // Returns the nesting level (1).
  int BeginTrans();
  void CommitTrans();
  void RollbackTrans();
  bool InTransaction() const;
  // A named savepoint inside the open transaction: work after it can be undone alone.
  void Savepoint(const AnsiString& name);
  void RollbackToSavepoint(const AnsiString& name);
  void ReleaseSavepoint(const AnsiString& name);

  // Runs a statement that returns no rows; values bound to its '?' in order. Returns the rows affected.
  int Execute(const AnsiString& sql, const std::vector<Variant>& params = {});

  // The open driver connection (opening it when needed), for the data sets and the host.
  adodriver::Connection& Driver();
  int DataSetCount() const { return static_cast<int>(FDataSets.size()); }

 private:
  friend class TCustomADODataSet;
  AnsiString FConnectionString;
  std::unique_ptr<adodriver::Connection> FDriver;
  std::vector<TCustomADODataSet*> FDataSets;
};

// ---- parameters ----

class TParameter {
 public:
  explicit TParameter(AnsiString name = AnsiString()) : Name(std::move(name)) {}
  AnsiString Name;
  // Bound as a value, never spliced into the text; empty and null bind NULL.
  Variant Value;
};

class TParameters {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TParameter* Items(int index) const { return FItems.at(static_cast<size_t>(index)).get(); }
  TParameter* operator[](int index) const { return Items(index); }
  // Letters compared without regard to case; null when absent.
  TParameter* FindParam(const AnsiString& name) const;
  // Throws EDatabaseError "Parameter 'X' not found".
  TParameter* ParamByName(const AnsiString& name) const;
  void Clear() { FItems.clear(); }
  // Whether a parameter was given a value (also an explicit NULL).
  bool HoldsValues() const;
  // The parameters that the text names (`:Name`), in order of first appearance; with doCreate the
  // list is made anew from them, a name already there keeping its value. Returns the text with each
  // parameter replaced by '?'.
  AnsiString ParseSQL(const AnsiString& sql, bool doCreate);

 private:
  std::vector<std::unique_ptr<TParameter>> FItems;
};

// ---- data sets ----

class TCustomADODataSet : public TDataSet {
 public:
  explicit TCustomADODataSet(TComponent* AOwner);
  ~TCustomADODataSet() override;

  // A shared connection (and its transaction); setting it clears ConnectionString.
  TADOConnection* Connection() const { return FConnection; }
  void SetConnection(TADOConnection* connection);
  // A connection of this data set's own; setting it clears Connection.
  const AnsiString& ConnectionString() const { return FConnectionString; }
  void SetConnectionString(const AnsiString& value);

  TParameters* Parameters();
  // Whether `:Name` in the command text makes parameters (and is replaced by a bound value).
  // Without it the text goes as written and the parameters the code creates bind to its '?' in order.
  bool ParamCheck = true;
  // Rows the last statement changed (ExecSQL), or the rows the last Open fetched.
  int RowsAffected() const { return static_cast<int>(FRowsAffected); }

  // Sends the statement that Open would run, with the parameters as they stand, ahead on the data
  // set's connection (adodriver::Connection::Prefetch): it travels with the next statement run
  // there, and an Open that follows with the same text and values takes the rows read then.
  void Prefetch();

  // An empty in-memory table from FieldDefs, open; any rows it had are gone.
  void CreateDataSet();
  bool CanModify() const override;

 protected:
  // The statement Open runs.
  virtual AnsiString CommandForOpen() const = 0;
  // Whether an empty command opens an in-memory table (TADODataSet) instead of failing.
  virtual bool MemoryWhenNoCommand() const { return false; }
  // The command changed: closes the data set and refreshes the parameters from the text.
  void CommandChanged(const AnsiString& text);
  // The same, the new text being what CommandForOpen() now gives (joined only when needed).
  void CommandChanged(const AnsiString* text);
  // The statement as it goes to the driver ('?' for each parameter) and the values bound to it.
  std::pair<AnsiString, std::vector<Variant>> BoundCommand(const AnsiString& text);
  // Runs a statement of this data set with its parameters bound.
  adodriver::ResultSet RunCommand(const AnsiString& text);
  adodriver::Connection& DriverConnection();

  std::vector<std::vector<Variant>> InternalOpen() override;
  void InternalClose() override;
  void WriteBackPost(const std::vector<Variant>& original, std::vector<Variant>& values,
                     const std::vector<bool>& assigned) override;
  void WriteBackDelete(const std::vector<Variant>& original) override;
  bool WritesBack() const override { return !FMemoryTable; }

  long long FRowsAffected = 0;

 private:
  friend class TADOConnection;
  bool HasCommandSource() const { return FConnection || !FConnectionString.IsEmpty(); }
  // The WHERE clause that finds the row by its original values; `columns` are the fields it uses.
  AnsiString RowCondition(const std::vector<int>& columns, const std::vector<Variant>& original,
                          std::vector<Variant>& params) const;
  const std::vector<int>& KeyFields();
  void RefreshFrom(const adodriver::ResultSet& result, std::vector<Variant>& values) const;

  TADOConnection* FConnection = nullptr;
  AnsiString FConnectionString;
  std::unique_ptr<adodriver::Connection> FOwnConnection;
  TParameters FParameters;
  bool FInMemory = false;     // CreateDataSet made it a table of its own
  bool FMemoryTable = false;  // the open rows live here only
  AnsiString FUpdateTable;
  std::vector<int> FKeyFields;  // fields of the key columns of FUpdateTable
  bool FKeysKnown = false;
  bool FNamesChecked = false;  // every field of this open is known to be a plain column name
  // The command text whose parameters are still to be read (CommandChanged).
  AnsiString FPendingCommand;
  bool FPendingFromCommand = false;  // the pending text is CommandForOpen()'s, not FPendingCommand
  bool FParametersPending = false;
};

class TADOQuery : public TCustomADODataSet {
 public:
  explicit TADOQuery(TComponent* AOwner);
  ~TADOQuery() override;

  // The statement's lines; every change closes the query and refreshes Parameters.
  TStringList* SQL() const;
  // Runs the statement (no rows expected) and returns the rows it changed.
  int ExecSQL();

 protected:
  AnsiString CommandForOpen() const override;

 private:
  class TSQLLines;
  friend class TSQLLines;
  std::unique_ptr<TSQLLines> FSQL;
};

class TADOTable : public TCustomADODataSet {
 public:
  explicit TADOTable(TComponent* AOwner);

  // Letters, digits and '_' (an optional "schema."); changing it closes the table.
  const AnsiString& TableName() const { return FTableName; }
  void SetTableName(const AnsiString& name);
  bool ReadOnly = false;
  bool CanModify() const override { return !ReadOnly && TCustomADODataSet::CanModify(); }

 protected:
  AnsiString CommandForOpen() const override;

 private:
  AnsiString FTableName;
};

class TADODataSet : public TCustomADODataSet {
 public:
  explicit TADODataSet(TComponent* AOwner);

  // The statement; without it and without a connection the data set is an in-memory table.
  const AnsiString& CommandText() const { return FCommandText; }
  void SetCommandText(const AnsiString& text);

 protected:
  AnsiString CommandForOpen() const override { return FCommandText; }
  bool MemoryWhenNoCommand() const override { return true; }

 private:
  AnsiString FCommandText;
};
