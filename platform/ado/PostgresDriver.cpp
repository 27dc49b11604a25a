#include "ado/PostgresDriver.h"

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <string_view>
#include <unordered_map>

#include "ado/KeptStatements.h"
#include "ado/LostTransaction.h"
#include "ado/StatementText.h"
#include "rtl/Exceptions.h"

namespace adodriver {

namespace {

// Type oids of the catalogue (pg_type), fixed since the first releases.
enum : Oid {
  BoolOid = 16,
  NameOid = 19,
  Int8Oid = 20,
  Int2Oid = 21,
  Int4Oid = 23,
  TextOid = 25,
  OidOid = 26,
  Float4Oid = 700,
  Float8Oid = 701,
  BpcharOid = 1042,
  VarcharOid = 1043,
  DateOid = 1082,
  TimeOid = 1083,
  TimestampOid = 1114,
  TimestampTzOid = 1184,
  NumericOid = 1700,
};

bool IsIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// The statement with each '?' placeholder numbered $1, $2 … as the server takes them (when `number`
// is set); question marks inside quoted literals, quoted identifiers, dollar-quoted text and comments
// stay as they are. `several` tells whether a second statement follows a ';'.
std::string NumberPlaceholders(std::string_view sql, bool number, int& count, bool& several) {
  std::string out;
  out.reserve(sql.size() + 16);
  count = 0;
  several = false;
  bool afterSemicolon = false;
  size_t i = 0, n = sql.size();
  auto copyTo = [&](size_t end) {
    out.append(sql.substr(i, end - i));
    i = end;
  };
  while (i < n) {
    char c = sql[i];
    bool comment = (c == '-' && i + 1 < n && sql[i + 1] == '-') || (c == '/' && i + 1 < n && sql[i + 1] == '*');
    if (afterSemicolon && !comment && c != ';' && c != ' ' && c != '\t' && c != '\r' && c != '\n') several = true;
    if (c == ';') afterSemicolon = true;
    if (c == '\'' || c == '"') {
      // E'…' strings take backslash escapes; elsewhere a doubled quote is the only escape, which
      // this scan reads as a literal closed and opened again.
      bool backslashes =
          c == '\'' && i > 0 && (sql[i - 1] == 'E' || sql[i - 1] == 'e') && (i < 2 || !IsIdentifierChar(sql[i - 2]));
      size_t j = i + 1;
      while (j < n && sql[j] != c) j += (backslashes && sql[j] == '\\') ? 2 : 1;
      copyTo(std::min(n, j + 1));
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      size_t j = sql.find('\n', i);
      copyTo(j == std::string_view::npos ? n : j);
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      size_t j = i + 2;
      int depth = 1;  // block comments nest on this server
      while (j < n && depth > 0) {
        if (sql[j] == '/' && j + 1 < n && sql[j + 1] == '*') {
          ++depth;
          j += 2;
        } else if (sql[j] == '*' && j + 1 < n && sql[j + 1] == '/') {
          --depth;
          j += 2;
        } else {
          ++j;
        }
      }
      copyTo(j);
    } else if (c == '$' && (i == 0 || !IsIdentifierChar(sql[i - 1]))) {
      size_t j = i + 1;
      while (j < n && IsIdentifierChar(sql[j]) && !(j == i + 1 && sql[j] >= '0' && sql[j] <= '9')) ++j;
      if (j < n && sql[j] == '$') {
        std::string_view tag = sql.substr(i, j - i + 1);
        size_t close = sql.find(tag, j + 1);
        copyTo(close == std::string_view::npos ? n : close + tag.size());
      } else {
        copyTo(i + 1);
      }
    } else if (c == '?' && number) {
      out += '$';
      out += std::to_string(++count);
      ++i;
    } else if (IsIdentifierChar(c)) {
      // A whole word at once, so that '$' inside a name is not taken for a dollar quote.
      size_t j = i;
      while (j < n && (IsIdentifierChar(sql[j]) || sql[j] == '$')) ++j;
      copyTo(j);
    } else {
      copyTo(i + 1);
    }
  }
  return out;
}

AnsiString DoubleText(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  return AnsiString(std::string_view(buf, static_cast<size_t>(end - buf)));
}

bool ParseDouble(std::string_view s, double& out) {
  if (s == "NaN") {
    out = std::nan("");
    return true;
  }
  if (s == "Infinity" || s == "-Infinity") {
    out = s[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    return true;
  }
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

ColumnKind KindOfType(Oid type, int modifier, int& size) {
  size = 0;
  switch (type) {
    case BoolOid:
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
    case OidOid: return ColumnKind::Integer;
    case NumericOid: return ColumnKind::Money;
    case Float4Oid:
    case Float8Oid: return ColumnKind::Float;
    case VarcharOid:
    case BpcharOid:
      size = modifier >= 4 ? modifier - 4 : 0;  // the modifier counts the length word too
      return ColumnKind::Text;
    case TextOid: return ColumnKind::Memo;
    case DateOid:
    case TimeOid:
    case TimestampOid:
    case TimestampTzOid: return ColumnKind::DateTime;
    default: return ColumnKind::Text;
  }
}

Variant ReadValue(std::string_view text, Oid type, ColumnKind kind) {
  switch (kind) {
    case ColumnKind::Integer: {
      if (type == BoolOid) return Variant(static_cast<long long>(text == "t" ? 1 : 0));
      long long v = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
      if (ec == std::errc() && end == text.data() + text.size()) return Variant(v);
      break;
    }
    case ColumnKind::Money: {
      Currency c;
      if (Currency::TryParse(AnsiString(text), c)) return Variant(c);  // more decimals: half even
      double d = 0;
      if (ParseDouble(text, d)) return Variant(d);  // past the money range
      break;
    }
    case ColumnKind::Float: {
      double d = 0;
      if (ParseDouble(text, d)) return Variant(d);
      break;
    }
    case ColumnKind::DateTime: {
      if (type == TimeOid) {
        TDateTime t;
        if (TDateTime::TryParseIso("1899-12-30 " + AnsiString(text), t)) return Variant(t);
        break;
      }
      // "2024-03-01 12:30:00[.ffffff][+08]": the zone of a timestamptz is dropped.
      std::string_view local = text;
      size_t zone = local.find_first_of("+-", 10);
      if (zone != std::string_view::npos) local = local.substr(0, zone);
      TDateTime d;
      if (TDateTime::TryParseIso(AnsiString(local), d)) return Variant(d);
      break;
    }
    default:
      // CHAR(n) pads with blanks, which SQLite does not; both read alike without them.
      if (type == BpcharOid) {
        while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
      }
      break;
  }
  return Variant(AnsiString(text));
}

struct ResultCloser {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultCloser>;

bool Succeeded(const PGresult* r) {
  ExecStatusType s = PQresultStatus(r);
  return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || s == PGRES_EMPTY_QUERY;
}

class PostgresConnection final : public Connection {
 public:
  PostgresConnection(const std::map<AnsiString, AnsiString>& params) {
    auto get = [&](std::initializer_list<const char*> keys) {
      for (const char* k : keys) {
        auto it = params.find(k);
        if (it != params.end()) return it->second;
      }
      return AnsiString();
    };
    AnsiString host = get({"host", "server", "hostname", "address"});
    AnsiString port = get({"port"});
    AnsiString database = get({"database", "initial catalog", "dbname"});
    AnsiString user = get({"user id", "uid", "user", "username", "user name"});
    AnsiString password = get({"password", "pwd"});
    schema_ = get({"schema", "search path"});
    AnsiString timeout = get({"connect timeout", "connection timeout", "timeout"});
    if (timeout.IsEmpty()) timeout = "10";

    std::vector<const char*> keys, values;
    std::deque<AnsiString> held;  // keeps the texts alive while libpq reads them
    auto add = [&](const char* key, const AnsiString& value) {
      if (value.IsEmpty()) return;
      keys.push_back(key);
      values.push_back(held.emplace_back(value).c_str());
    };
    add("host", host);
    add("port", port);
    add("dbname", database);
    add("user", user);
    add("password", password);
    add("connect_timeout", timeout);
    add("client_encoding", "UTF8");
    add("application_name", "zel");
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // expand_dbname = 0: a database name is only a name, never read as further options.
    conn_ = PQconnectdbParams(keys.data(), values.data(), 0);
    if (!conn_) throw EDatabaseError("Cannot connect to the PostgreSQL server: out of memory");
    where_ = "the PostgreSQL server at " + (host.IsEmpty() ? AnsiString("the local socket") : host) +
             (port.IsEmpty() ? AnsiString() : ":" + port) +
             (database.IsEmpty() ? AnsiString() : ", database \"" + database + "\"");
    if (PQstatus(conn_) != CONNECTION_OK) {
      AnsiString message = Scrub(PQerrorMessage(conn_));
      PQfinish(conn_);
      conn_ = nullptr;
      throw EDatabaseError("Cannot connect to " + where_ + ": " + message);
    }
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    try {
      PrepareSession();
    } catch (...) {
      PQfinish(conn_);
      conn_ = nullptr;
      throw;
    }
  }

  ~PostgresConnection() override {
    if (conn_) PQfinish(conn_);
  }

  ResultSet Execute(const AnsiString& sql, const std::vector<Variant>& params) override {
    lostTransaction_.CheckUsable();
    CheckText(sql);
    EnsureConnected();
    Request request = MakeRequest(sql, params);
    NoteSessionEffects(sql);
    if (!ahead_.empty()) {
      if (SameRequest(ahead_.front().Query, request)) {
        Ahead entry = std::move(ahead_.front());
        ahead_.pop_front();
        // Read with the statement before: nothing of this connection's ran in between.
        if (entry.Read) return std::move(entry.Rows);
      } else if (ahead_.front().Sent) {
        ahead_.clear();  // something else ran first: what was read ahead may be out of date
      }
    }
    if (request.Several) {
      ahead_.clear();
      return ExecuteSeveral(request);
    }
    bool retried = false, replanned = false;
    for (;;) {
      // A transaction the server already holds dies with its session; one only begun here has
      // not started yet and begins again on the new session.
      bool serverTransaction = InServerTransaction(), begun = beginPending_;
      try {
        return ExecuteOne(request);
      } catch (const StalePlan&) {
        // A table changed its columns under a kept statement: prepared again, once.
        if (replanned) throw EDatabaseError("The server refused the statement's plan twice");
        replanned = true;
      } catch (const SessionLost& lost) {
        // An idle session that the server ended is found here, by the first statement after it.
        // One quiet retry on a new session, when nothing of the caller's can be lost by it: no
        // transaction of the caller's was open there, and the statement either only reads, or
        // came inside a transaction begun with it, or the server ended the session before it ran.
        bool harmless = !serverTransaction && (begun || lost.EndedByServer || adosql::LeadingWord(sql) == "SELECT");
        if (retried || !harmless || !Reconnect()) ConnectionLost(serverTransaction || begun, lost.Message);
        retried = true;
      }
    }
  }

  void Prefetch(const AnsiString& sql, const std::vector<Variant>& params) override {
    if (!FactsOf(sql).Select) return;  // only reads go ahead
    try {
      CheckText(sql);
      Request request = MakeRequest(sql, params);
      if (request.Several) return;
      Ahead entry;
      entry.Query = std::move(request);
      ahead_.push_back(std::move(entry));
    } catch (const EDatabaseError&) {
      // Refused when it runs at its own time.
    }
  }

  // BEGIN costs no round trip of its own: it travels with the transaction's first statement.
  void BeginTransaction() override {
    ahead_.clear();
    lostTransaction_.Clear();
    EnsureConnected();
    if (InTransaction()) throw EDatabaseError("A transaction is already active");
    beginPending_ = true;
  }

  void Commit() override {
    ahead_.clear();
    lostTransaction_.CheckCommit();
    if (!InTransaction()) throw EDatabaseError("No transaction is active");
    if (beginPending_) {
      beginPending_ = false;  // nothing ran in it
      return;
    }
    Result r(PQexec(conn_, "COMMIT"));
    if (!Succeeded(r.get())) {
      AnsiString message = ErrorText(r.get());
      if (PQstatus(conn_) != CONNECTION_OK)
        throw EDatabaseError("The connection to the database server was lost while committing: " + message);
      if (InTransaction()) PQclear(PQexec(conn_, "ROLLBACK"));
      throw EDatabaseError("The transaction was rolled back: " + message);
    }
    // A transaction that failed on the server ends in a rollback although COMMIT succeeds.
    if (std::string_view(PQcmdStatus(r.get())) == "ROLLBACK")
      throw EDatabaseError("The transaction was rolled back by the server");
  }

  void Rollback() override {
    ahead_.clear();
    lostTransaction_.Clear();
    beginPending_ = false;
    if (!InServerTransaction()) return;
    Result r(PQexec(conn_, "ROLLBACK"));
    if (!Succeeded(r.get()) && PQstatus(conn_) == CONNECTION_OK) throw EDatabaseError(ErrorText(r.get()));
  }

  bool InTransaction() const override { return beginPending_ || InServerTransaction(); }

  void Savepoint(const AnsiString& name) override {
    ahead_.clear();
    lostTransaction_.CheckUsable();
    if (!InTransaction()) throw EDatabaseError("No transaction is active");
    Run("SAVEPOINT " + SavepointName(name));
  }

  void RollbackToSavepoint(const AnsiString& name) override {
    ahead_.clear();
    lostTransaction_.CheckUsable();
    Run("ROLLBACK TO SAVEPOINT " + SavepointName(name) + "; RELEASE SAVEPOINT " + SavepointName(name));
  }

  void ReleaseSavepoint(const AnsiString& name) override {
    ahead_.clear();
    lostTransaction_.CheckUsable();
    Run("RELEASE SAVEPOINT " + SavepointName(name));
  }

  bool TableExists(const AnsiString& table) override { return !Execute(FindTableSql, {table, table}).Rows.empty(); }

  std::vector<AnsiString> TableNames() override {
    std::vector<AnsiString> names;
    for (const auto& row : Execute("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                                   "current_schema() AND table_type = 'BASE TABLE' ORDER BY table_name",
                                   {})
                               .Rows)
      names.push_back(row[0].AsString());
    return names;
  }

  std::vector<AnsiString> KeyColumns(const AnsiString& table) override {
    AnsiString name = LowerCase(table);
    if (keysCheckPending_ && keys_.count(name)) CheckKeys();
    auto known = keys_.find(name);
    if (known != keys_.end()) return known->second.Columns;
    // The primary key, else the unique index made first; partial and expression indexes identify
    // no row. indkey lists the key columns first, then INCLUDE columns. The table's oid and its
    // indexes come along, to tell later whether the keys still hold.
    ResultSet r = Execute(
        "WITH t AS (" + std::string(FindTableSql) +
            "), ix AS (SELECT i.indrelid, i.indkey, i.indnkeyatts FROM pg_index i, t "
            "WHERE i.indrelid = t.oid AND i.indisunique AND i.indpred IS NULL AND i.indexprs IS NULL "
            "ORDER BY i.indisprimary DESC, i.indexrelid LIMIT 1), "
            "kc AS (SELECT a.attname, k.ord FROM ix CROSS JOIN LATERAL unnest(ix.indkey::int2[]) WITH ORDINALITY "
            "AS k(attnum, ord) JOIN pg_attribute a ON a.attrelid = ix.indrelid AND a.attnum = k.attnum "
            "WHERE k.ord <= ix.indnkeyatts) "
            "SELECT t.oid::int8, (SELECT count(*) FROM pg_index i WHERE i.indrelid = t.oid), "
            "(SELECT coalesce(sum(i.indexrelid::int8), 0) FROM pg_index i WHERE i.indrelid = t.oid), kc.attname "
            "FROM t LEFT JOIN kc ON true ORDER BY kc.ord",
        {table, table});
    // A table that is not there has no keys to keep: it may be made later.
    if (r.Rows.empty()) return {};
    KnownKeys keys;
    keys.Table = r.Rows[0][0].AsInt64();
    keys.Indexes = r.Rows[0][1].AsInt64();
    keys.IndexSum = r.Rows[0][2].AsInt64();
    for (const auto& row : r.Rows)
      if (!row[3].IsNull()) keys.Columns.push_back(row[3].AsString());
    return (keys_[name] = std::move(keys)).Columns;
  }

  // A connection that its last user left as it found it is handed on without a round trip: it is
  // found dead, if it is, by its next statement (which then connects again), and the tables of
  // the search path are compared with the keys' along with that statement. Whatever the last user
  // changed (a transaction, temporary objects, settings, advisory locks) is undone in one round
  // trip.
  bool ResetForReuse() override {
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) return false;
    ahead_.clear();
    lostTransaction_.Clear();
    beginPending_ = false;
    if (PQtransactionStatus(conn_) == PQTRANS_IDLE && !sessionChanged_) {
      keysCheckPending_ = !keys_.empty();
      return true;
    }
    return ResetSession();
  }

  AnsiString Kind() const override { return "POSTGRESQL"; }
  AnsiString NullSafeEquals() const override { return "IS NOT DISTINCT FROM"; }

 private:
  // One round trip: it ends what a user left behind, applies the session settings again, and
  // tells whether the tables whose keys are known changed since the keys were read.
  bool ResetSession() {
    std::string text = PQtransactionStatus(conn_) == PQTRANS_IDLE ? "" : "ROLLBACK; ";
    text += "SELECT pg_advisory_unlock_all(); DISCARD TEMP; RESET ALL; " + SessionSettingsText() + "; " +
            KeysCheckSql("'" + KnownTables() + "'");
    if (usedTemporary_) text = "DEALLOCATE ALL; " + text;
    Result r(PQexec(conn_, text.c_str()));
    if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK || PQntuples(r.get()) != 1) return false;
    if (usedTemporary_) {
      // The kept statements went with the temporary tables they may name.
      prepared_.Clear();
      keysCheckPrepared_ = false;
      usedTemporary_ = false;
    }
    CompareKeys(r.get());
    sessionChanged_ = false;
    keysCheckPending_ = false;
    return PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_IDLE;
  }

  // The key columns of a table and what they were read from: the table's oid and its indexes. A
  // table made anew has another oid; a key or unique constraint added or dropped changes its indexes.
  struct KnownKeys {
    std::vector<AnsiString> Columns;
    long long Table = 0, Indexes = 0, IndexSum = 0;
  };

  // The oids of the tables whose keys are known, as an array text ("{1,2}").
  std::string KnownTables() const {
    std::string list = "{";
    for (const auto& [name, keys] : keys_) {
      if (list.size() > 1) list += ',';
      list += std::to_string(keys.Table);
    }
    return list + "}";
  }

  // Of the tables in the array `tables`: how many are still there, and the count and sum of their
  // indexes. Index look-ups only, however many tables the database has.
  static std::string KeysCheckSql(const std::string& tables) {
    return "SELECT (SELECT count(*) FROM pg_class c WHERE c.oid = ANY (" + tables +
           "::oid[])), count(*), coalesce(sum(i.indexrelid::int8), 0) FROM pg_index i WHERE i.indrelid = ANY (" +
           tables + "::oid[])";
  }

  // The result of KeysCheckSql for the known tables: when one of them changed, the keys go.
  void CompareKeys(const PGresult* r) {
    if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 1 || PQnfields(r) != 3) {
      keys_.clear();
      return;
    }
    long long tables = 0, indexes = 0, sum = 0;
    for (const auto& [name, keys] : keys_) {
      ++tables;
      indexes += keys.Indexes;
      sum += keys.IndexSum;
    }
    if (std::atoll(PQgetvalue(r, 0, 0)) != tables || std::atoll(PQgetvalue(r, 0, 1)) != indexes ||
        std::atoll(PQgetvalue(r, 0, 2)) != sum)
      keys_.clear();
  }

  // For a look-up of keys that no statement since the reuse has carried the comparison with.
  void CheckKeys() {
    keysCheckPending_ = false;
    Result r(PQexec(conn_, KeysCheckSql("'" + KnownTables() + "'").c_str()));
    CompareKeys(r.get());
  }

  bool InServerTransaction() const {
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) return false;
    PGTransactionStatusType s = PQtransactionStatus(conn_);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
  }
  // The table of that name, letters compared without regard to case (unquoted names fold to lower
  // case), in the first schema of the search path that has one.
  static constexpr const char* FindTableSql =
      "SELECT c.oid FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
      "WHERE lower(c.relname) = lower(?) AND c.relkind IN ('r', 'p', 'v', 'm', 'f') "
      "AND n.nspname = ANY (current_schemas(false)) "
      "ORDER BY array_position(current_schemas(false), n.nspname::text), c.relname = ? DESC LIMIT 1";

  // Neither libpq nor the server puts the password into a message; searching for it there would
  // only mangle the message wherever the password's letters happen to appear.
  static AnsiString Scrub(AnsiString message) {
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    return message;
  }

  AnsiString ErrorText(const PGresult* r) const {
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (primary && *primary) return Scrub(primary);
    AnsiString text = PQerrorMessage(conn_);
    if (text.IsEmpty() && r) text = PQresStatus(PQresultStatus(r));
    return Scrub(text);
  }

  // The user hears of a lost connection once, in the system's words, after the connection was
  // made again so that the next use works; the server's own text follows.
  [[noreturn]] void ConnectionLost(bool inTransaction, const AnsiString& message) {
    beginPending_ = false;
    AnsiString text = "The connection to the database server was lost: " + message;
    if (inTransaction) text += " (the transaction was rolled back)";
    // A session lost again while it is being made is reported by the attempt that made it.
    if (reconnecting_) throw EDatabaseError(text);
    AnsiString notice = Reconnect() ? "与数据库服务器的连接已断开, 已重新连接: 请重做刚才的操作"
                                    : "与数据库服务器的连接已断开, 暂时无法重新连接: 请稍后重做刚才的操作";
    text = notice + " (" + text + ")";
    // The server rolled the transaction back. Until the caller ends it, statements fail rather than
    // run one by one outside it.
    if (inTransaction) lostTransaction_.Set(text);
    throw EDatabaseError(text);
  }

  // A new session in place of a lost one; false when the server does not answer. A BEGIN that
  // waited for its first statement still waits.
  bool Reconnect() {
    ahead_.clear();
    if (reconnecting_) return false;
    reconnecting_ = true;
    PQreset(conn_);
    bool ok = PQstatus(conn_) == CONNECTION_OK;
    if (ok) {
      try {
        PrepareSession();
      } catch (const Exception&) {
        ok = false;
      }
    }
    reconnecting_ = false;
    if (!ok) beginPending_ = false;
    return ok;
  }

  // After a lost connection that could not be made again at once, one attempt to connect again.
  void EnsureConnected() {
    if (PQstatus(conn_) == CONNECTION_OK) return;
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK)
      throw EDatabaseError("与数据库服务器的连接已断开, 暂时无法重新连接: 请稍后重做刚才的操作 (The connection to " +
                           where_ + " was lost: " + Scrub(PQerrorMessage(conn_)) + ")");
    PrepareSession();
  }

  // The driver's own session settings, as one text of statements.
  std::string SessionSettingsText() const {
    std::string text = "SET standard_conforming_strings = on; SET DateStyle = 'ISO, YMD'; SET extra_float_digits = 3";
    if (!schema_.IsEmpty()) {
      char* quoted = PQescapeIdentifier(conn_, schema_.c_str(), schema_.size());
      if (quoted) {
        text += "; SET search_path = ";
        text += quoted;
        PQfreemem(quoted);
      }
    }
    return text;
  }

  void PrepareSession() {
    if (!schema_.IsEmpty()) {
      Result exists(Exec("SELECT 1 FROM pg_namespace WHERE nspname = $1", {schema_}));
      if (!Succeeded(exists.get())) throw EDatabaseError(ErrorText(exists.get()));
      if (PQntuples(exists.get()) == 0) throw EDatabaseError("The schema \"" + schema_ + "\" does not exist");
    }
    bool begin = beginPending_;
    beginPending_ = false;
    Run(SessionSettingsText());
    beginPending_ = begin;
    // A new session: the server knows none of the statements kept before.
    prepared_.Clear();
    keysCheckPrepared_ = false;
    keys_.clear();
    sessionChanged_ = false;
    keysCheckPending_ = false;
    usedTemporary_ = false;
  }

  // A statement that changes tables makes the keys read so far unreliable; one that names
  // temporary objects makes the kept statements unreliable once a reset drops them. What may
  // outlive the statement in the session (temporary objects, settings, advisory locks, listeners,
  // prepared statements or cursors of the caller's) makes the next reuse reset the session.
  void NoteSessionEffects(const AnsiString& sql) {
    const TextFacts& facts = FactsOf(sql);
    if (facts.ChangesSchema) keys_.clear();
    if (facts.Temporary) usedTemporary_ = true;
    // The caller's own DEALLOCATE or DISCARD may take the kept statements with it.
    if (facts.DropsPrepared) {
      prepared_.Clear();
      keysCheckPrepared_ = false;
    }
    if (usedTemporary_ || facts.ChangesSession) sessionChanged_ = true;
  }

  // What a statement's text tells the driver, read once per thread and text: the screens run the
  // same few texts again and again.
  struct TextFacts {
    bool ChangesSchema = false, Temporary = false, DropsPrepared = false, ChangesSession = false;
    bool Select = false;  // the statement is a SELECT
    bool Keepable = false;
    std::string Numbered[2];  // the text as sent: with '?' kept, and numbered $1, $2 …
    int Count = 0;            // its placeholders
    bool Several = false;
  };

  static const TextFacts& FactsOf(const AnsiString& sql) { return adosql::Remembered<TextFacts>(sql, ReadFacts); }

  static TextFacts ReadFacts(const AnsiString& sql) {
    TextFacts f;
    f.ChangesSchema = adosql::ChangesSchema(sql);
    AnsiString upper = UpperCase(sql);
    f.Temporary = upper.find("TEMP") != AnsiString::npos;
    AnsiString word = adosql::LeadingWord(sql);
    f.Select = word == "SELECT";
    f.Keepable = f.Select || word == "INSERT" || word == "UPDATE" || word == "DELETE" || word == "WITH";
    f.DropsPrepared = word == "DEALLOCATE" || word == "DISCARD";
    static const char* const sessionWords[] = {"SET", "RESET", "LISTEN", "PREPARE", "DECLARE", "LOAD", "DO"};
    for (const char* w : sessionWords)
      if (word == w) f.ChangesSession = true;
    if (upper.find("SET_CONFIG") != AnsiString::npos || upper.find("ADVISORY") != AnsiString::npos ||
        upper.find("LO_") != AnsiString::npos)
      f.ChangesSession = true;
    f.Numbered[0] = NumberPlaceholders(sql, false, f.Count, f.Several);
    f.Numbered[1] = NumberPlaceholders(sql, true, f.Count, f.Several);
    return f;
  }

  // A short statement of the driver's own; a BEGIN still waiting for its first statement goes first.
  void Run(const AnsiString& statement) {
    bool inTransaction = InTransaction();
    AnsiString sql = beginPending_ ? "BEGIN; " + statement : statement;
    beginPending_ = false;
    Result r(PQexec(conn_, sql.c_str()));
    if (!Succeeded(r.get())) {
      AnsiString message = ErrorText(r.get());
      if (PQstatus(conn_) != CONNECTION_OK) ConnectionLost(inTransaction, message);
      throw EDatabaseError(message);
    }
  }

  PGresult* Exec(const char* sql, const std::vector<AnsiString>& texts) {
    std::vector<const char*> values;
    for (const AnsiString& t : texts) values.push_back(t.c_str());
    return PQexecParams(conn_, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
  }

  // A statement as it goes to the server. Parameters go as text in the server's own formats; money
  // and floating point are typed so that the server need not guess, everything else takes the type
  // its place in the statement gives it. NULL has no text.
  struct Request {
    std::string Text;
    bool Several = false;   // more than one statement: only the simple protocol takes them
    bool Keepable = false;  // a statement that runs again and again: SELECT, INSERT, UPDATE, DELETE, WITH
    std::vector<bool> Null;
    std::vector<AnsiString> Values;
    std::vector<Oid> Types;
  };

  static Request MakeRequest(const AnsiString& sql, const std::vector<Variant>& params) {
    Request q;
    const TextFacts& facts = FactsOf(sql);
    const int count = facts.Count;
    q.Text = facts.Numbered[params.empty() ? 0 : 1];
    q.Several = facts.Several;
    q.Keepable = facts.Keepable;
    if (params.empty()) return q;
    if (static_cast<size_t>(count) != params.size())
      throw EDatabaseError("The statement takes " + IntToStr(count) + " parameters but " +
                           IntToStr(static_cast<long long>(params.size())) + " values were given");
    if (q.Several) throw EDatabaseError("A text of several statements cannot take parameters");
    q.Null.assign(params.size(), false);
    q.Values.resize(params.size());
    q.Types.assign(params.size(), 0);
    for (size_t i = 0; i < params.size(); ++i) {
      const auto& v = params[i].Value;
      if (params[i].IsBlank()) {
        q.Null[i] = true;
        continue;
      }
      if (auto* n = std::get_if<long long>(&v)) {
        q.Values[i] = IntToStr(*n);
      } else if (auto* d = std::get_if<double>(&v)) {
        q.Values[i] = DoubleText(*d);
        q.Types[i] = Float8Oid;
      } else if (auto* c = std::get_if<Currency>(&v)) {
        q.Values[i] = c->ToString();
        q.Types[i] = NumericOid;
      } else if (auto* b = std::get_if<bool>(&v)) {
        q.Values[i] = *b ? "1" : "0";  // flags are SMALLINT
      } else if (auto* t = std::get_if<TDateTime>(&v)) {
        q.Values[i] = t->IsoText();
      } else if (auto* s = std::get_if<AnsiString>(&v)) {
        CheckText(*s);
        q.Values[i] = *s;
      } else {
        throw EDatabaseError("An automation object cannot be a statement parameter");
      }
    }
    return q;
  }

  // Several statements go through the simple protocol, the whole text under the one savepoint when
  // a transaction is open.
  ResultSet ExecuteSeveral(const Request& q) {
    bool savepoint = InTransaction();
    if (savepoint) Run("SAVEPOINT zel_statement");
    Result r(PQexec(conn_, q.Text.c_str()));
    if (!Succeeded(r.get())) Failed(r.get(), savepoint);
    if (savepoint) Run("RELEASE SAVEPOINT zel_statement");
    return ToResultSet(r.get());
  }

  [[noreturn]] void Failed(const PGresult* r, bool savepoint) {
    AnsiString message = ErrorText(r);
    if (savepoint && PQstatus(conn_) == CONNECTION_OK)
      PQclear(PQexec(conn_, "ROLLBACK TO SAVEPOINT zel_statement; RELEASE SAVEPOINT zel_statement"));
    if (PQstatus(conn_) != CONNECTION_OK) ConnectionLost(savepoint, message);
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    throw EDatabaseError(message, state ? AnsiString(state) : AnsiString());
  }

  struct StalePlan {};
  // The session ended under a statement; `EndedByServer` when the statement cannot have taken effect.
  struct SessionLost {
    AnsiString Message;
    bool EndedByServer = false;
  };

  // What the server holds of a kept statement.
  struct Prepared {
    std::string Name;
    bool Made = false;  // the server has it
  };
  static constexpr size_t MaxPrepared = 200;

  static std::string PreparedKey(const Request& q) {
    std::string key = q.Text;
    key += '\0';
    for (Oid t : q.Types) key += std::to_string(t) + ",";
    return key;
  }

  // The kept statement for a text that comes a second time; a text seen once goes unnamed, since
  // texts with numbers written into them may never come again. Only statements that run again and
  // again (Request::Keepable) are kept at all.
  Prepared* KeptStatement(const Request& q) {
    if (!q.Keepable) return nullptr;
    std::string key = PreparedKey(q);
    Prepared* kept = prepared_.Find(key);
    if (!kept) {
      prepared_.Keep(key, Prepared{}, [this](const Prepared& p) { Deallocate(p); });
      return nullptr;
    }
    if (kept->Name.empty()) kept->Name = "zel_s" + std::to_string(++preparedNames_);
    return kept;
  }

  void Deallocate(const Prepared& p) {
    if (p.Made) PQclear(PQexec(conn_, ("DEALLOCATE " + p.Name).c_str()));
  }

  void Forget(const Request& q) {
    prepared_.Forget(PreparedKey(q), [this](const Prepared& p) { Deallocate(p); });
  }

  // Leaves pipeline mode however the exchange ends.
  struct Pipeline {
    PGconn* Conn;
    ~Pipeline() {
      if (PQpipelineStatus(Conn) == PQ_PIPELINE_OFF) return;
      if (PQstatus(Conn) == CONNECTION_OK)
        while (PGresult* r = PQgetResult(Conn)) PQclear(r);
      PQexitPipelineMode(Conn);
    }
  };

  // Sends one command of a pipeline, counting it; false when libpq could not queue it.
  struct Sender {
    PGconn* Conn;
    size_t Commands = 0;
    bool Ok = true;
    size_t Plain(const char* sql) {
      Ok = Ok && PQsendQueryParams(Conn, sql, 0, nullptr, nullptr, nullptr, nullptr, 0);
      return Commands++;
    }
  };

  // One statement through the extended protocol, sent with its savepoint, its preparation and its
  // release in one pipeline: one round trip to the server, inside a transaction or not.
  // A statement's commands in a pipeline: its preparation when it is kept but not yet made, then
  // its execution. Gives the index of the execution's result.
  size_t SendStatement(Sender& send, const Request& q, Prepared* kept, bool prepare, size_t& prepareAt) {
    std::vector<const char*> values(q.Values.size(), nullptr);
    std::vector<int> lengths(q.Values.size(), 0);
    for (size_t i = 0; i < values.size(); ++i) {
      if (q.Null[i]) continue;
      values[i] = q.Values[i].c_str();
      lengths[i] = static_cast<int>(q.Values[i].size());
    }
    int n = static_cast<int>(values.size());
    if (prepare) {
      prepareAt = send.Commands++;
      send.Ok = send.Ok && PQsendPrepare(conn_, kept->Name.c_str(), q.Text.c_str(), n, q.Types.data());
    }
    size_t execAt = send.Commands++;
    if (kept)
      send.Ok = send.Ok && PQsendQueryPrepared(conn_, kept->Name.c_str(), n, values.data(), lengths.data(), nullptr, 0);
    else
      send.Ok = send.Ok &&
                PQsendQueryParams(conn_, q.Text.c_str(), n, q.Types.data(), values.data(), lengths.data(), nullptr, 0);
    return execAt;
  }

  // A read sent ahead (Prefetch) and, once it travelled, what came back.
  struct Ahead {
    Request Query;
    bool Sent = false;
    bool Read = false;  // the server answered it with rows
    ResultSet Rows;
  };

  static bool SameRequest(const Request& a, const Request& b) {
    return a.Text == b.Text && a.Values == b.Values && a.Null == b.Null && a.Types == b.Types;
  }

  // The commands of one read sent ahead, after the statement's: their results are
  // [Offset, Offset + Count) of those that came back for the reads.
  struct AheadSend {
    Ahead* Entry;
    Prepared* Kept;
    bool Prepare;
    size_t PrepareAt = 0, ExecAt = 0;
    size_t Offset = 0, Count = 0;
  };

  // One statement through the extended protocol, sent with its savepoint, its preparation and its
  // release in one pipeline: one round trip to the server, inside a transaction or not. Reads sent
  // ahead follow it in the same round trip: inside a transaction each under its own savepoint, so
  // that one that fails there touches neither the statement nor the transaction; outside one each
  // after a sync of its own (its own implicit transaction, which cannot take the statement's
  // writes, a function's among them, with it when it fails).
  ResultSet ExecuteOne(const Request& q) {
    if (keys_.empty()) keysCheckPending_ = false;  // nothing known, nothing to check
    bool begin = beginPending_, checkKeys = keysCheckPending_;
    bool savepoint = InTransaction();
    Prepared* kept = KeptStatement(q);
    bool prepare = kept && !kept->Made;

    std::vector<Result> results;
    std::vector<AheadSend> aheads;
    size_t prepareAt = 0, execAt = 0, checkAt = 0, syncs = 1;
    const std::string knownTables = checkKeys ? KnownTables() : std::string();
    // Every sync is a write to the socket and a wake-up of the server: inside a transaction the
    // savepoints keep the reads apart without one.
    const bool syncEach = !savepoint;
    {
      if (!PQenterPipelineMode(conn_)) throw EDatabaseError(ErrorText(nullptr));
      Pipeline pipeline{conn_};
      Sender send{conn_};
      if (checkKeys) {
        // Kept prepared: the check rides every first statement after a reuse.
        if (!keysCheckPrepared_) {
          ++send.Commands;
          send.Ok = send.Ok && PQsendPrepare(conn_, KeysCheckName, KeysCheckSql("$1").c_str(), 1, nullptr);
        }
        const char* tables = knownTables.c_str();
        checkAt = send.Commands++;
        send.Ok = send.Ok && PQsendQueryPrepared(conn_, KeysCheckName, 1, &tables, nullptr, nullptr, 0);
      }
      if (begin) send.Plain("BEGIN");
      if (savepoint) send.Plain("SAVEPOINT zel_statement");
      execAt = SendStatement(send, q, kept, prepare, prepareAt);
      if (savepoint) send.Plain("RELEASE SAVEPOINT zel_statement");
      const size_t mainCommands = send.Commands;
      for (Ahead& entry : ahead_) {
        if (entry.Sent) continue;
        entry.Sent = true;
        if (syncEach) {
          send.Ok = send.Ok && PQpipelineSync(conn_);
          ++syncs;
        }
        AheadSend a{&entry, KeptStatement(entry.Query), false};
        a.Prepare = a.Kept && !a.Kept->Made;
        a.Offset = send.Commands - mainCommands;
        Sender segment{conn_};
        if (savepoint) segment.Plain("SAVEPOINT zel_statement");
        a.ExecAt = SendStatement(segment, entry.Query, a.Kept, a.Prepare, a.PrepareAt);
        if (savepoint) segment.Plain("RELEASE SAVEPOINT zel_statement");
        a.Count = segment.Commands;
        send.Ok = send.Ok && segment.Ok;
        send.Commands += segment.Commands;
        aheads.push_back(a);
      }
      send.Ok = send.Ok && PQpipelineSync(conn_);
      if (!send.Ok) {
        ahead_.clear();
        AnsiString message = ErrorText(nullptr);
        if (PQstatus(conn_) != CONNECTION_OK) throw SessionLost{message, true};
        throw EDatabaseError(message);
      }
      // Each command gives one result and then a null; the pipeline ends with its last sync. The
      // reads' results are kept apart.
      aheadResults_.clear();
      for (size_t seen = 0; seen < syncs;) {
        PGresult* r = PQgetResult(conn_);
        if (!r) {
          if (PQstatus(conn_) != CONNECTION_OK) break;
          continue;
        }
        if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) {
          PQclear(r);
          ++seen;
          continue;
        }
        if (results.size() < mainCommands)
          results.emplace_back(r);
        else
          aheadResults_.emplace_back(r);
      }
    }
    bool statementOk = results.size() > execAt &&
                       std::all_of(results.begin(), results.end(), [](const Result& r) { return Succeeded(r.get()); });
    TakeAheadRows(aheads, savepoint, statementOk);

    const PGresult* failed = nullptr;
    for (const Result& r : results) {
      if (PQresultStatus(r.get()) != PGRES_PIPELINE_ABORTED && !Succeeded(r.get())) {
        failed = r.get();
        break;
      }
    }
    bool answered = !failed && results.size() > execAt;
    if (!answered && PQstatus(conn_) != CONNECTION_OK) {
      // The server ended the session before this statement could commit anything when its error
      // says so (an administrator's or a restart's termination: the session's work is rolled back).
      // A connection that simply broke may have carried the statement through.
      const char* state = failed ? PQresultErrorField(failed, PG_DIAG_SQLSTATE) : nullptr;
      bool ended = state && std::string_view(state).rfind("57P", 0) == 0;
      throw SessionLost{failed ? ErrorText(failed) : ErrorText(nullptr), ended};
    }
    if (checkKeys && results.size() > checkAt) {
      keysCheckPending_ = false;
      keysCheckPrepared_ = PQresultStatus(results[checkAt].get()) == PGRES_TUPLES_OK;
      CompareKeys(results[checkAt].get());
    }
    if (begin) beginPending_ = false;
    bool complete = results.size() > execAt;
    if (prepare) kept->Made = results.size() > prepareAt && Succeeded(results[prepareAt].get());
    if (!failed && complete) return ToResultSet(results[execAt].get());
    if (failed && kept && complete && results[execAt].get() == failed && IsStalePlan(failed) &&
        PQstatus(conn_) == CONNECTION_OK) {
      if (savepoint) PQclear(PQexec(conn_, "ROLLBACK TO SAVEPOINT zel_statement; RELEASE SAVEPOINT zel_statement"));
      Forget(q);
      throw StalePlan();
    }
    Failed(failed, savepoint);
  }

  // What came back for the reads sent ahead. One that failed is run again at its own time; inside a
  // transaction its savepoint is undone, so that the transaction stays as the statement left it.
  // Behind a statement that did not succeed (it may run again) nothing read ahead is kept.
  void TakeAheadRows(const std::vector<AheadSend>& aheads, bool savepoint, bool statementOk) {
    bool undo = false;
    for (const AheadSend& a : aheads) {
      auto at = [&](size_t i) -> const PGresult* {
        return i < a.Count && a.Offset + i < aheadResults_.size() ? aheadResults_[a.Offset + i].get() : nullptr;
      };
      if (a.Prepare) a.Kept->Made = at(a.PrepareAt) && Succeeded(at(a.PrepareAt));
      bool ok = true;
      for (size_t i = 0; ok && i < a.Count; ++i) ok = at(i) && Succeeded(at(i));
      if (ok && statementOk) {
        a.Entry->Read = true;
        a.Entry->Rows = ToResultSet(at(a.ExecAt));
      } else if (savepoint && at(0) && Succeeded(at(0)) && !ok) {
        undo = true;  // its savepoint was made, the read failed under it
      }
    }
    aheadResults_.clear();
    if (undo && PQstatus(conn_) == CONNECTION_OK)
      PQclear(PQexec(conn_, "ROLLBACK TO SAVEPOINT zel_statement; RELEASE SAVEPOINT zel_statement"));
  }

  // "cached plan must not change result type" (a table changed under a kept statement), or a kept
  // statement that the server no longer knows.
  static bool IsStalePlan(const PGresult* r) {
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    const char* message = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
    if (!state) return false;
    if (std::string_view(state) == "26000") return true;
    return std::string_view(state) == "0A000" && message &&
           std::string_view(message).find("cached plan") != std::string_view::npos;
  }

  static ResultSet ToResultSet(const PGresult* r) {
    ResultSet out;
    // The count of a SELECT is its rows, not rows changed.
    const char* affected = PQcmdTuples(const_cast<PGresult*>(r));
    if (affected && *affected && std::string_view(PQcmdStatus(const_cast<PGresult*>(r))).rfind("SELECT", 0) != 0)
      out.RowsAffected = std::atoll(affected);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) return out;
    int columns = PQnfields(r), rows = PQntuples(r);
    std::vector<Oid> types(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
      Column col;
      col.Name = PQfname(r, c);
      types[static_cast<size_t>(c)] = PQftype(r, c);
      col.Kind = KindOfType(PQftype(r, c), PQfmod(r, c), col.Size);
      out.Columns.push_back(std::move(col));
    }
    out.Rows.resize(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) {
      std::vector<Variant>& row = out.Rows[static_cast<size_t>(i)];
      row.reserve(static_cast<size_t>(columns));
      for (int c = 0; c < columns; ++c) {
        // A text result's value ends at its zero byte, and only an empty one may stand for NULL.
        const char* value = PQgetvalue(r, i, c);
        if (*value == '\0' && PQgetisnull(r, i, c))
          row.push_back(Variant::Null());
        else
          row.push_back(ReadValue(std::string_view(value), types[static_cast<size_t>(c)],
                                  out.Columns[static_cast<size_t>(c)].Kind));
      }
    }
    return out;
  }

  PGconn* conn_ = nullptr;
  AnsiString schema_;
  AnsiString where_;                 // the server, for messages
  LostTransaction lostTransaction_;  // set when the server ended a transaction that the caller still holds
  KeptStatements<Prepared> prepared_{MaxPrepared};  // by statement text and parameter types
  std::deque<Ahead> ahead_;                         // reads sent ahead, in the order they will run
  std::vector<Result> aheadResults_;                // what came back for them in the last round trip
  unsigned long long preparedNames_ = 0;
  std::map<AnsiString, KnownKeys> keys_;  // by table, lower case
  static constexpr const char* KeysCheckName = "zel_keys_check";
  bool keysCheckPrepared_ = false;  // the server holds KeysCheckName
  bool usedTemporary_ = false;
  bool sessionChanged_ = false;    // a statement may have left something in the session for the next user
  bool keysCheckPending_ = false;  // reused without a reset: the next statement compares the known tables
  bool beginPending_ = false;      // BEGIN waits for the transaction's first statement
  bool reconnecting_ = false;
};

}  // namespace

std::unique_ptr<Connection> ConnectPostgres(const std::map<AnsiString, AnsiString>& params) {
  return std::make_unique<PostgresConnection>(params);
}

}  // namespace adodriver
