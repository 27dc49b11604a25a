#pragma once
// The small interface behind TADOConnection: one implementation per database server. Statements
// take positional parameters written as '?' and bound as values, never spliced into the text.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "rtl/AnsiString.h"
#include "rtl/Variant.h"

namespace adodriver {

// What a result column holds, as far as the data-set layer needs it to choose a field type.
enum class ColumnKind { Integer, Float, Money, Text, Memo, DateTime, Unknown };

struct Column {
  AnsiString Name;  // as the server reports it (PostgreSQL folds unquoted names to lower case)
  ColumnKind Kind = ColumnKind::Unknown;
  int Size = 0;  // declared length of a text column, 0 when none
};

struct ResultSet {
  std::vector<Column> Columns;
  // Values as read: Integer → long long, Float → double, Money → Currency (exact), Text/Memo →
  // AnsiString, DateTime → TDateTime, NULL → Variant::Null().
  std::vector<std::vector<Variant>> Rows;
  long long RowsAffected = 0;  // for statements that change rows
};

class Connection {
 public:
  virtual ~Connection() = default;
  // Runs one statement. Errors throw EDatabaseError with the server's message and never the
  // connection's password. Inside a transaction a failed statement leaves the transaction usable.
  virtual ResultSet Execute(const AnsiString& sql, const std::vector<Variant>& params) = 0;
  virtual void BeginTransaction() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  virtual bool InTransaction() const = 0;
  // A named savepoint inside the open transaction, rolled back to (and released) or released; the
  // name is a plain identifier of the caller's own.
  virtual void Savepoint(const AnsiString& name) = 0;
  virtual void RollbackToSavepoint(const AnsiString& name) = 0;
  virtual void ReleaseSavepoint(const AnsiString& name) = 0;
  virtual bool TableExists(const AnsiString& table) = 0;
  // The names of the database's tables (on PostgreSQL those of the current schema), in order;
  // neither views nor the server's own tables.
  virtual std::vector<AnsiString> TableNames() = 0;
  // The columns that identify a row: the primary key, else the first unique constraint, else none.
  virtual std::vector<AnsiString> KeyColumns(const AnsiString& table) = 0;
  // "SQLITE" or "POSTGRESQL".
  virtual AnsiString Kind() const = 0;
  // Type text for a null-safe equality in a WHERE clause: "IS" or "IS NOT DISTINCT FROM".
  virtual AnsiString NullSafeEquals() const = 0;
  // A read that the caller will run next, sent ahead: it travels to the server right after the
  // next statement this connection runs, in the same round trip, and an Execute of exactly this
  // text and these values that follows then takes the rows read then. Running anything else first,
  // and the end of the transaction, forget it; it fails or is refused there as it would have at its
  // own time. Several wait in order. A server reached without a round trip ignores it.
  virtual void Prefetch(const AnsiString& sql, const std::vector<Variant>& params) {
    (void)sql;
    (void)params;
  }
  // Makes an idle connection ready for its next user: no transaction, no temporary objects, the
  // driver's session settings applied again, its caches consistent with what the reset dropped.
  // False when the connection is dead or could not be reset; it is then closed.
  virtual bool ResetForReuse() = 0;
};

// A savepoint's name quoted for a statement; a name that is not a plain identifier is refused.
AnsiString SavepointName(const AnsiString& name);

// Parses an ADO-style connection string ("Provider=SQLite;Data Source=FILE",
// "Provider=PostgreSQL;Host=…;Port=…;Database=…;User ID=…;Password=…") and connects: to an idle
// connection of the process's pool for that string when one answers (ConnectionPool.h), else anew.
// "Pooling=false" in the string always connects anew and closes the connection at the end. Throws
// EDatabaseError for an unknown provider or a failed connection; the message never holds the password.
std::unique_ptr<Connection> Connect(const AnsiString& connectionString);

// A test seam: when set, every connection calls it before each statement it runs (Execute), with the
// statement's text and whether the connection is inside a transaction; it may throw EDatabaseError to
// refuse the statement, as a server would. Set it on one thread while no other connection is in use;
// an empty function clears it.
using StatementProbe = std::function<void(const AnsiString& sql, bool inTransaction)>;
void SetStatementProbe(StatementProbe probe);

// The connection string with every password value replaced, for messages and logs. Pairs right
// after a password whose keys no driver reads count as part of it (an unquoted password with ';').
AnsiString MaskSecrets(const AnsiString& connectionString);

// The keys of the connection string that no driver reads, lower case, in order (for a warning).
std::vector<AnsiString> UnknownConnectionKeys(const AnsiString& connectionString);

// The Key=Value pairs of an ADO-style connection string: keys lower-cased with inner blanks kept
// ("data source", "user id"), values unquoted ("..." or '...', a doubled quote stands for itself); a
// later key wins. Throws EDatabaseError on an unterminated quote.
std::map<AnsiString, AnsiString> ParseConnectionString(const AnsiString& connectionString);

// The column type text for a field type of the class library ("ftString", "ftInteger", "ftSmallint",
// "ftWord", "ftBoolean", "ftCurrency", "ftFloat", "ftDateTime", "ftMemo") on the server of `kind`
// (Connection::Kind()); ftString comes without its length, the caller appends "(n)". Empty for a name
// it does not know.
AnsiString TypeText(const AnsiString& kind, const char* fieldTypeName);

// A statement's text or a text bound as its parameter: every driver refuses, with EDatabaseError, a
// text that holds a NUL character or is not valid UTF-8, before it reaches the server, so that no
// server cuts or mangles it on its own (libpq takes C strings; SQLite would store any bytes).
void CheckText(const AnsiString& text);

}  // namespace adodriver
