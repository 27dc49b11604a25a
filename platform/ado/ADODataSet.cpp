/*
 * Opens and runs SQL for the ADO data sets: a query built from lines, a whole table, or a command
 * text. Each setter reports a new command through CommandChanged, which closes the data set and
 * refreshes the parameters at once or on the next call of Parameters. Opening goes from
 * InternalOpen through RunCommand and BoundCommand to DriverConnection, and the columns that come
 * back become field definitions. A data set works either through a shared TADOConnection or
 * through a connection of its own made from a string, so setting one drops the other.
 */
#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>

#include "ado/ADODB.h"
#include "ado/StatementText.h"
#include "rtl/Exceptions.h"

namespace {

// Text and Unknown columns both end up as ftString, so a column of unknown kind can still be
// opened.
TFieldType FieldTypeOf(const adodriver::Column& column) {
  switch (column.Kind) {
    case adodriver::ColumnKind::Integer: return ftInteger;
    case adodriver::ColumnKind::Float: return ftFloat;
    case adodriver::ColumnKind::Money: return ftCurrency;
    case adodriver::ColumnKind::Memo: return ftMemo;
    case adodriver::ColumnKind::DateTime: return ftDateTime;
    default: return ftString;
  }
}

}  // namespace

// ---- TCustomADODataSet ----

TCustomADODataSet::TCustomADODataSet(TComponent* AOwner) : TDataSet(AOwner) {}

// The connection's list holds plain pointers, so an entry left behind would dangle.
TCustomADODataSet::~TCustomADODataSet() {
  if (FConnection) {
    auto& list = FConnection->FDataSets;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}

void TCustomADODataSet::SetConnection(TADOConnection* connection) {
  // A null connection passed while a connection string is set gets past this test and clears the
  // string.
  if (connection == FConnection && FConnectionString.IsEmpty()) return;
  Close();
  if (FConnection) {
    auto& list = FConnection->FDataSets;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  FConnection = connection;
  if (connection) connection->FDataSets.push_back(this);
  FConnectionString.clear();
  FOwnConnection.reset();
  FInMemory = false;
}

// The new string is only stored here; connecting waits for DriverConnection, so a bad string fails
// at first use.
void TCustomADODataSet::SetConnectionString(const AnsiString& value) {
  if (value == FConnectionString && !FConnection) return;
  Close();
  if (FConnection) {
    auto& list = FConnection->FDataSets;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    FConnection = nullptr;
  }
  FConnectionString = value;
  FOwnConnection.reset();
  FInMemory = false;
}

// The shared connection wins. The data set's own one is made on first need and kept until a setter
// resets it.
adodriver::Connection& TCustomADODataSet::DriverConnection() {
  if (FConnection) return FConnection->Driver();
  if (FConnectionString.Trim().IsEmpty()) DatabaseError("Missing Connection or ConnectionString");
  if (!FOwnConnection) FOwnConnection = adodriver::Connect(FConnectionString);
  return *FOwnConnection;
}

void TCustomADODataSet::CommandChanged(const AnsiString& text) { CommandChanged(&text); }

// A null text means the command is to be read from CommandForOpen. Setters that store their value
// only after this call pass the text itself, because CommandForOpen could still give the old one.
void TCustomADODataSet::CommandChanged(const AnsiString* text) {
  Close();
  FInMemory = false;
  FParametersPending = false;
  // Without ParamCheck the old parameters belonged to another statement; the code makes its own.
  if (!ParamCheck) {
    FParameters.Clear();
  } else if (!FParameters.HoldsValues()) {
    // A text is mostly built a line at a time: while no parameter holds a value, nothing is lost
    // by reading the parameters (and joining the lines) only when they are next asked for.
    FPendingFromCommand = text == nullptr;
    if (text) FPendingCommand = *text;
    FParametersPending = true;
  } else {
    FParameters.ParseSQL(text ? *text : CommandForOpen(), true);
  }
}

TParameters* TCustomADODataSet::Parameters() {
  if (FParametersPending) {
    FParametersPending = false;
    FParameters.ParseSQL(FPendingFromCommand ? CommandForOpen() : FPendingCommand, true);
  }
  return &FParameters;
}

// Pairs the statement with its values by position. With ParamCheck the values follow the order of
// the parsed names; without it the text goes out unchanged, and the parameters must already stand
// in the order of its '?' marks.
std::pair<AnsiString, std::vector<Variant>> TCustomADODataSet::BoundCommand(const AnsiString& text) {
  std::pair<AnsiString, std::vector<Variant>> bound{text, {}};
  std::vector<Variant>& values = bound.second;
  TParameters& parameters = *Parameters();
  if (ParamCheck) {
    const adosql::ParameterText& parsed = adosql::ParametersOf(text);
    bound.first = parsed.Sql;
    values.reserve(parsed.Names.size());
    for (const AnsiString& name : parsed.Names) values.push_back(parameters.ParamByName(name)->Value);
  } else {
    for (int i = 0; i < parameters.Count(); ++i) values.push_back(parameters[i]->Value);
  }
  // A parameter that was never assigned is sent as NULL.
  for (Variant& v : values)
    if (v.IsEmpty()) v = Variant::Null();
  return bound;
}

adodriver::ResultSet TCustomADODataSet::RunCommand(const AnsiString& text) {
  auto [sql, values] = BoundCommand(text);
  return DriverConnection().Execute(sql, values);
}

void TCustomADODataSet::Prefetch() {
  if (!HasCommandSource() || FInMemory) return;
  AnsiString command = CommandForOpen();
  if (command.Trim().IsEmpty()) return;
  try {
    // Bound just as RunCommand does it, since the driver hands over the early rows only to an
    // Execute with the same text and values.
    auto [sql, values] = BoundCommand(command);
    DriverConnection().Prefetch(sql, values);
  } catch (const EDatabaseError&) {
    // A statement that cannot be sent now fails, if it does, when it is opened.
  }
}

void TCustomADODataSet::CreateDataSet() {
  Close();
  // Set after Close and kept across later opens, until the command or the connection changes.
  FInMemory = true;
  Open();
}

bool TCustomADODataSet::CanModify() const { return Active() && (FMemoryTable || !FUpdateTable.IsEmpty()); }

// State of the previous opening is cleared first, so an open that throws leaves no update table
// behind and CanModify stays false.
std::vector<std::vector<Variant>> TCustomADODataSet::InternalOpen() {
  FUpdateTable.clear();
  FNamesChecked = false;
  FKeyFields.clear();
  FKeysKnown = false;
  FMemoryTable = false;
  AnsiString command = CommandForOpen();
  // No statement runs and the field definitions are left as they are; the table starts without
  // rows.
  if (FInMemory || (command.Trim().IsEmpty() && MemoryWhenNoCommand())) {
    FMemoryTable = true;
    FRowsAffected = 0;
    return {};
  }
  if (command.Trim().IsEmpty()) DatabaseError("No SQL statement available");
  adodriver::ResultSet result = RunCommand(command);
  if (result.Columns.empty()) DatabaseError("CommandText does not return a result set");
  // The field definitions of the columns; a statement opened again mostly has those it had. Known
  // definitions hold distinct names, so columns that match them one by one need no renaming.
  TFieldDefs* known = FieldDefs();
  bool same = known->Count() == static_cast<int>(result.Columns.size());
  for (int i = 0; same && i < known->Count(); ++i) {
    const TFieldDef& d = *known->Items(i);
    const adodriver::Column& column = result.Columns[static_cast<size_t>(i)];
    TFieldType type = FieldTypeOf(column);
    // Mirrors how definitions are built below: a size for strings only, never required. A nameless
    // column never matches, as it is given a made-up name.
    same = !column.Name.IsEmpty() && d.Name == column.Name && d.DataType == type &&
           d.Size == (type == ftString ? column.Size : 0) && !d.Required;
  }
  if (!same) {
    std::vector<TFieldDef> defs;
    defs.reserve(result.Columns.size());
    std::unordered_set<std::string> names;  // upper case
    for (const adodriver::Column& column : result.Columns) {
      // Two columns of one name (a join) keep both, the second as NAME_1 as ADO names them.
      AnsiString name = column.Name.IsEmpty() ? AnsiString("Column") : column.Name;
      // Names are compared without regard to case: ID, id, ID become ID, id_1, ID_2, the last one
      // trying ID_1 first and finding it taken.
      for (int n = 1; !names.insert(UpperCase(name)).second; ++n) name = column.Name + "_" + IntToStr(n);
      TFieldType type = FieldTypeOf(column);
      defs.emplace_back(name, type, type == ftString ? column.Size : 0, false);
    }
    known->Assign(std::move(defs));
  }
  FRowsAffected = static_cast<long long>(result.Rows.size());
  FUpdateTable = adosql::UpdatableTableOf(command);
  // Rows is a member of a local, so without the move it would be copied.
  return std::move(result.Rows);
}

void TCustomADODataSet::InternalClose() {
  FUpdateTable.clear();
  FNamesChecked = false;
  FKeyFields.clear();
  FKeysKnown = false;
  FMemoryTable = false;
}

// ---- TADOQuery ----

class TADOQuery::TSQLLines : public TStringList {
 public:
  explicit TSQLLines(TADOQuery* query) : FQuery(query) {}

 protected:
  void Changed() override {
    TStringList::Changed();
    // Passes null so that adding a line doesn't join the whole text each time.
    FQuery->CommandChanged(nullptr);
  }

 private:
  TADOQuery* FQuery;
};

TADOQuery::TADOQuery(TComponent* AOwner) : TCustomADODataSet(AOwner), FSQL(std::make_unique<TSQLLines>(this)) {}

TADOQuery::~TADOQuery() = default;

TStringList* TADOQuery::SQL() const { return FSQL.get(); }

AnsiString TADOQuery::CommandForOpen() const { return FSQL->Text(); }

// Runs the text without opening the data set; any rows returned are dropped, and a statement
// without a result set is fine here.
int TADOQuery::ExecSQL() {
  AnsiString text = FSQL->Text();
  if (text.Trim().IsEmpty()) DatabaseError("No SQL statement available");
  adodriver::ResultSet result = RunCommand(text);
  FRowsAffected = result.RowsAffected;
  return static_cast<int>(FRowsAffected);
}

// ---- TADOTable ----

TADOTable::TADOTable(TComponent* AOwner) : TCustomADODataSet(AOwner) {}

void TADOTable::SetTableName(const AnsiString& name) {
  if (name == FTableName) return;
  // The empty text leaves no parameters to find. The name itself is checked only in
  // CommandForOpen.
  CommandChanged(AnsiString());
  FTableName = name;
}

AnsiString TADOTable::CommandForOpen() const {
  // The name becomes part of the statement, so it must be a name and nothing more.
  if (!adosql::IsPlainIdentifier(FTableName)) DatabaseError("Invalid table name \"" + FTableName + "\"");
  return "SELECT * FROM " + FTableName;
}

// ---- TADODataSet ----

TADODataSet::TADODataSet(TComponent* AOwner) : TCustomADODataSet(AOwner) {}

void TADODataSet::SetCommandText(const AnsiString& text) {
  // Setting an equal text leaves an open data set open.
  if (text == FCommandText) return;
  CommandChanged(text);
  FCommandText = text;
}
