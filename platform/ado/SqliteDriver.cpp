#include "ado/SqliteDriver.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "ado/KeptStatements.h"
#include "ado/LostTransaction.h"
#include "ado/StatementText.h"
#include "rtl/Exceptions.h"

// Money on SQLite: the host declares money columns MONEY (numeric affinity), so amounts are stored as
// REAL, or INTEGER when whole. Every amount of four decimals within ±900,719,925,474 is then the
// double nearest to it, which reads back exactly by rounding to 1/10,000. Sums would drift in
// floating point, so `sum` and `total` are replaced on every connection by aggregates that add the
// amounts as whole counts of 1/10,000 in 128 bits.

namespace adodriver {

namespace {

using Wide = Currency::Wide;

constexpr long long MoneyScale = 10000;
constexpr double ExactLimit = 9007199254740992.0;  // 2^53: beyond it a double holds no 1/10,000s

// The whole count of 1/10,000 that a REAL stands for, when it is the double nearest to an amount of
// at most four decimals (or a whole number).
bool ScaledFromDouble(double v, Wide& out) {
  if (!std::isfinite(v)) return false;
  if (std::fabs(v) * MoneyScale < ExactLimit) {
    long long guess = std::llrint(v * MoneyScale);
    for (long long s : {guess, guess - 1, guess + 1}) {
      if (static_cast<double>(s) / MoneyScale == v) {
        out = s;
        return true;
      }
    }
    return false;
  }
  if (v == std::trunc(v) && std::fabs(v) < 9.2e18) {
    out = static_cast<Wide>(static_cast<long long>(v)) * MoneyScale;
    return true;
  }
  return false;
}

// An exact decimal text ("-12.5", " 7 ") as a whole count of 1/10,000; false when it is not one or
// when a digit beyond the fourth decimal is not zero.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool ParseDouble(std::string_view s, double& out) {
  s = TrimBlanks(s);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

bool ScaledFromText(std::string_view s, Wide& out) {
  s = TrimBlanks(s);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  Wide v = 0;
  int digits = 0, decimals = 0;
  bool point = false;
  for (char c : s) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      if (point && decimals >= 4) {
        if (c != '0') return false;
        continue;
      }
      if (++digits > 34) return false;
      v = v * 10 + (c - '0');
      if (point) ++decimals;
    } else {
      return false;
    }
  }
  if (digits == 0) return false;
  for (; decimals < 4; ++decimals) v *= 10;
  out = negative ? -v : v;
  return true;
}

AnsiString ScaledToText(Wide v) {
  bool negative = v < 0;
  if (negative) v = -v;
  Wide whole = v / MoneyScale;
  int frac = static_cast<int>(v % MoneyScale);
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(whole % 10)));
    whole /= 10;
  } while (whole != 0);
  AnsiString text(negative ? "-" : "");
  text += AnsiString(digits);
  if (frac != 0) {
    std::string f = std::to_string(frac + MoneyScale).substr(1);
    while (f.back() == '0') f.pop_back();
    text += '.';
    text += AnsiString(f);
  }
  return text;
}

// The state of one exact sum. SQLite hands it out zero-filled and aligned to 8 bytes only, so the
// 128-bit total is kept as bytes.
struct SumState {
  unsigned char ScaledBytes[sizeof(Wide)];  // the money-like values
  double Other;                             // values with more than four decimals that matter
  long long Count;                          // non-NULL values
  long long Others;                         // how many of them are in Other

  Wide Scaled() const {
    Wide v;
    std::memcpy(&v, ScaledBytes, sizeof v);
    return v;
  }
  void SetScaled(Wide v) { std::memcpy(ScaledBytes, &v, sizeof v); }
};

void AddValue(SumState& st, sqlite3_value* value, int sign) {
  Wide scaled = 0;
  double other = 0;
  bool money = true;
  switch (sqlite3_value_type(value)) {
    case SQLITE_NULL: return;
    case SQLITE_INTEGER: scaled = static_cast<Wide>(sqlite3_value_int64(value)) * MoneyScale; break;
    case SQLITE_FLOAT: {
      double d = sqlite3_value_double(value);
      money = ScaledFromDouble(d, scaled);
      other = d;
      break;
    }
    default: {
      // Numeric text (an exact sum that outgrew a double) adds exactly; other text counts as 0, as
      // with the built-in sum.
      const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
      std::string_view s(text ? text : "", static_cast<size_t>(sqlite3_value_bytes(value)));
      if (!ScaledFromText(s, scaled)) {
        money = !ParseDouble(s, other);
        scaled = 0;
      }
      break;
    }
  }
  st.Count += sign;
  if (money) {
    st.SetScaled(st.Scaled() + sign * scaled);
  } else {
    st.Other += sign * other;
    st.Others += sign;
  }
}

void SumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* st = static_cast<SumState*>(sqlite3_aggregate_context(ctx, sizeof(SumState)));
  if (!st) return sqlite3_result_error_nomem(ctx);
  AddValue(*st, argv[0], 1);
}

void SumInverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* st = static_cast<SumState*>(sqlite3_aggregate_context(ctx, sizeof(SumState)));
  if (!st) return sqlite3_result_error_nomem(ctx);
  AddValue(*st, argv[0], -1);
}

// Whole → INTEGER, exactly representable → REAL, otherwise the exact decimal as TEXT.
void SumResult(sqlite3_context* ctx, bool final) {
  bool isTotal = sqlite3_user_data(ctx) != nullptr;
  auto* st = static_cast<SumState*>(sqlite3_aggregate_context(ctx, final ? 0 : sizeof(SumState)));
  if (!st || st->Count == 0) {
    if (isTotal)
      sqlite3_result_int64(ctx, 0);
    else
      sqlite3_result_null(ctx);
    return;
  }
  if (st->Others != 0) {
    sqlite3_result_double(ctx, static_cast<double>(st->Scaled()) / MoneyScale + st->Other);
    return;
  }
  Wide v = st->Scaled();
  if (v % MoneyScale == 0 && v / MoneyScale <= std::numeric_limits<long long>::max() &&
      v / MoneyScale >= std::numeric_limits<long long>::min()) {
    sqlite3_result_int64(ctx, static_cast<long long>(v / MoneyScale));
  } else if (static_cast<double>(v < 0 ? -v : v) < ExactLimit) {
    sqlite3_result_double(ctx, static_cast<double>(static_cast<long long>(v)) / MoneyScale);
  } else {
    AnsiString text = ScaledToText(v);
    sqlite3_result_text(ctx, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
}

void SumFinal(sqlite3_context* ctx) { SumResult(ctx, true); }
void SumValue(sqlite3_context* ctx) { SumResult(ctx, false); }

// One value as the engine returned it, kept until the column's kind is known.
struct RawValue {
  int Type = SQLITE_NULL;
  long long Int = 0;
  double Real = 0;
  std::string Text;
};

bool ContainsWord(const AnsiString& upper, const char* word) { return upper.find(word) != AnsiString::npos; }

// The number in "(n)" or the second number in "(p,s)" of a declared type; -1 when absent.
int DeclaredNumber(const AnsiString& decl, bool second) {
  size_t open = decl.find('(');
  if (open == AnsiString::npos) return -1;
  size_t at = open + 1;
  if (second) {
    at = decl.find(',', open);
    if (at == AnsiString::npos) return -1;
    ++at;
  }
  while (at < decl.size() && decl.At0(at) == ' ') ++at;
  int n = -1;
  const char* begin = decl.c_str() + at;
  auto [end, ec] = std::from_chars(begin, decl.c_str() + decl.size(), n);
  return ec == std::errc() ? n : -1;
}

// The column kind that a declared type names; Unknown when there is none to go by.
ColumnKind ReadDeclaredType(const AnsiString& declared, int& size) {
  size = 0;
  AnsiString decl = UpperCase(declared);
  if (ContainsWord(decl, "MONEY") || ContainsWord(decl, "CURRENCY")) return ColumnKind::Money;
  if (ContainsWord(decl, "DATE") || ContainsWord(decl, "TIME")) return ColumnKind::DateTime;
  if (ContainsWord(decl, "INT") || ContainsWord(decl, "BOOL")) return ColumnKind::Integer;
  if (ContainsWord(decl, "CHAR")) {
    size = std::max(0, DeclaredNumber(decl, false));
    return ColumnKind::Text;
  }
  if (ContainsWord(decl, "TEXT") || ContainsWord(decl, "CLOB")) return ColumnKind::Memo;
  if (ContainsWord(decl, "REAL") || ContainsWord(decl, "FLOA") || ContainsWord(decl, "DOUB")) return ColumnKind::Float;
  if (ContainsWord(decl, "NUMERIC") || ContainsWord(decl, "DECIMAL"))
    return DeclaredNumber(decl, true) > 4 ? ColumnKind::Float : ColumnKind::Money;
  return ColumnKind::Unknown;
}

// ReadDeclaredType, from memory: a database declares its columns with a handful of type texts.
ColumnKind KindOfDeclaredType(const char* declared, int& size) {
  size = 0;
  if (!declared || !*declared) return ColumnKind::Unknown;
  const std::pair<ColumnKind, int>& known =
      adosql::Remembered<std::pair<ColumnKind, int>>(AnsiString(declared), [](const AnsiString& text) {
        std::pair<ColumnKind, int> read;
        read.first = ReadDeclaredType(text, read.second);
        return read;
      });
  size = known.second;
  return known.first;
}

bool ParsesAsNumber(const std::string& text) {
  Wide scaled;
  double d;
  return ScaledFromText(text, scaled) || ParseDouble(text, d);
}

// The kind of an expression column, from the values it holds over all rows: whole numbers only →
// Integer; numbers that are all amounts of at most four decimals → Money; other numbers → Float;
// numeric text counts as a number when other rows hold numbers (an exact sum past the range of a
// double); anything else → Text without a size. No values at all → Unknown.
ColumnKind InferKind(const std::vector<RawValue>& values) {
  bool anyInt = false, anyReal = false, anyText = false, textNumeric = true, allMoney = true;
  for (const RawValue& v : values) {
    switch (v.Type) {
      case SQLITE_NULL: break;
      case SQLITE_INTEGER: anyInt = true; break;
      case SQLITE_FLOAT: {
        anyReal = true;
        Wide scaled;
        if (!ScaledFromDouble(v.Real, scaled)) allMoney = false;
        break;
      }
      default: {
        anyText = true;
        Wide scaled;
        if (!ScaledFromText(v.Text, scaled)) {
          allMoney = false;
          if (!ParsesAsNumber(v.Text)) textNumeric = false;
        }
        break;
      }
    }
  }
  if (anyText && (!textNumeric || (!anyInt && !anyReal))) return ColumnKind::Text;
  if (!anyInt && !anyReal) return ColumnKind::Unknown;
  if (!anyReal && !anyText) return ColumnKind::Integer;
  return allMoney ? ColumnKind::Money : ColumnKind::Float;
}

AnsiString RealText(double d) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  return AnsiString(std::string_view(buf, static_cast<size_t>(end - buf)));
}

Variant ToVariant(const RawValue& v, ColumnKind kind) {
  if (v.Type == SQLITE_NULL) return Variant::Null();
  switch (kind) {
    case ColumnKind::Integer:
      if (v.Type == SQLITE_INTEGER) return Variant(v.Int);
      if (v.Type == SQLITE_FLOAT) {
        if (v.Real == std::trunc(v.Real) && std::fabs(v.Real) < 9.2e18) return Variant(static_cast<long long>(v.Real));
        return Variant(v.Real);
      }
      {
        long long i = 0;
        auto [end, ec] = std::from_chars(v.Text.data(), v.Text.data() + v.Text.size(), i);
        if (ec == std::errc() && end == v.Text.data() + v.Text.size()) return Variant(i);
      }
      return Variant(AnsiString(v.Text));
    case ColumnKind::Money: {
      Wide scaled = 0;
      bool ok = v.Type == SQLITE_INTEGER ? (scaled = static_cast<Wide>(v.Int) * MoneyScale, true)
                : v.Type == SQLITE_FLOAT ? ScaledFromDouble(v.Real, scaled)
                                         : ScaledFromText(v.Text, scaled);
      if (ok && scaled <= std::numeric_limits<int64_t>::max() && scaled >= std::numeric_limits<int64_t>::min())
        return Variant(Currency::FromScaled(static_cast<int64_t>(scaled)));
      if (v.Type == SQLITE_FLOAT) {
        try {
          return Variant(Currency(v.Real));  // more than four decimals: rounded half even
        } catch (const EConvertError&) {
          return Variant(v.Real);
        }
      }
      if (v.Type == SQLITE_INTEGER) return Variant(v.Int);
      Currency c;
      if (Currency::TryParse(v.Text, c)) return Variant(c);
      return Variant(AnsiString(v.Text));
    }
    case ColumnKind::Float:
      if (v.Type == SQLITE_INTEGER) return Variant(static_cast<double>(v.Int));
      if (v.Type == SQLITE_FLOAT) return Variant(v.Real);
      {
        double d = 0;
        if (ParseDouble(v.Text, d)) return Variant(d);
      }
      return Variant(AnsiString(v.Text));
    case ColumnKind::DateTime:
      if (v.Type == SQLITE_INTEGER) return Variant(TDateTime(static_cast<double>(v.Int)));
      if (v.Type == SQLITE_FLOAT) return Variant(TDateTime(v.Real));
      {
        TDateTime d;
        if (TDateTime::TryParseIso(v.Text, d)) return Variant(d);
      }
      return Variant(AnsiString(v.Text));
    default:
      if (v.Type == SQLITE_INTEGER) return Variant(AnsiString(v.Int));
      if (v.Type == SQLITE_FLOAT) return Variant(RealText(v.Real));
      return Variant(AnsiString(v.Text));
  }
}

struct StatementCloser {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

class SqliteConnection final : public Connection {
 public:
  explicit SqliteConnection(const AnsiString& path) : path_(path) {
    // A connection is used by one thread at a time (the pool hands it to one user, and this
    // object's own state is unguarded anyway), so the engine's per-connection lock, taken at every
    // column read, buys nothing.
    int rc =
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) FailOpen(path);
    sqlite3_extended_result_codes(db_, 1);
    // Before the first statement: opening while another connection writes waits for it.
    sqlite3_busy_timeout(db_, 10000);
    // The first read of the file: a file that is not a database fails here and not at a later
    // statement. A commit of the books is durable: WAL with a full sync at every commit.
    if (sqlite3_exec(db_, "PRAGMA schema_version", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK || !ApplySessionSettings())
      FailOpen(path);
    file_ = IdentifyFile(path);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    static int totalTag = 1;
    if (sqlite3_create_window_function(db_, "sum", 1, flags, nullptr, SumStep, SumFinal, SumValue, SumInverse,
                                       nullptr) != SQLITE_OK ||
        sqlite3_create_window_function(db_, "total", 1, flags, &totalTag, SumStep, SumFinal, SumValue, SumInverse,
                                       nullptr) != SQLITE_OK)
      FailOpen(path);
  }

  ~SqliteConnection() override {
    statements_.Clear();
    savepoint_.reset();
    release_.reset();
    rollbackTo_.reset();
    sqlite3_close_v2(db_);
  }

  ResultSet Execute(const AnsiString& sql, const std::vector<Variant>& params) override {
    CheckTransactionUsable();
    CheckText(sql);
    // A copy: the statement may run others (CheckReferencedTables) that read their own texts.
    const TextFacts facts = FactsOf(sql);
    const AnsiString& createdTable = facts.CreatedTable;
    if (facts.ChangesSchema) schemaTouched_ = true;
    if (facts.ChangesSession) sessionChanged_ = true;
    // A single statement is prepared once per connection and kept; a text of several statements
    // is prepared anew each time.
    sqlite3_stmt* single = createdTable.IsEmpty() ? CachedStatement(sql) : nullptr;
    const char* tail = sql.c_str();
    const char* end = sql.c_str() + sql.size();
    Statement first;
    bool several = false;
    if (!single) {
      first = Prepare(tail, end);
      several = std::string_view(tail, static_cast<size_t>(end - tail)).find_first_not_of(" \t\r\n;") !=
                std::string_view::npos;
      if (first && !several && createdTable.IsEmpty()) single = KeepStatement(sql, std::move(first));
    }
    // A statement inside a transaction, and a text of several statements, runs under a savepoint:
    // when it fails, it leaves nothing behind and the transaction stays as it was.
    bool wasInTransaction = InTransaction();
    bool savepoint = wasInTransaction || several || !createdTable.IsEmpty();
    if (savepoint) RunKept(savepoint_, "SAVEPOINT zel_statement");
    try {
      ResultSet result;
      size_t nextParam = 0;
      if (single) {
        StatementReset reset{single};
        Step(single, params, nextParam, result);
      } else {
        for (Statement stmt = std::move(first); stmt; stmt = Prepare(tail, end))
          Step(stmt.get(), params, nextParam, result);
      }
      if (nextParam != params.size())
        throw EDatabaseError("The statement takes " + IntToStr(static_cast<long long>(nextParam)) + " parameters but " +
                             IntToStr(static_cast<long long>(params.size())) + " values were given");
      if (!createdTable.IsEmpty()) CheckReferencedTables(createdTable);
      if (savepoint) RunKept(release_, "RELEASE zel_statement");
      return result;
    } catch (EDatabaseError& e) {
      if (savepoint) UndoStatement();
      // Some faults (a full disk, an I/O error) make SQLite roll the whole transaction back; later
      // statements must not then commit one by one.
      if (wasInTransaction && !InTransaction()) {
        lostTransaction_.Set("The transaction was rolled back: " + e.Message);
        e.Message = lostTransaction_.Message();
      }
      throw;
    } catch (...) {
      if (savepoint) UndoStatement();
      throw;
    }
  }

  // SQLite accepts a foreign key to a table that does not exist and refuses rows only later; a
  // server refuses the CREATE itself. Both servers refuse it here, so a database without the
  // referenced table is left as it was.
  static AnsiString CreatedTableName(const AnsiString& sql) {
    // "CREATE TABLE [IF NOT EXISTS] name", the name optionally quoted; a hand scan, as std::regex
    // trips the sanitizer build's warnings.
    std::string_view s = sql;
    auto blanks = [&] {
      size_t n = 0;
      while (n < s.size() && std::isspace(static_cast<unsigned char>(s[n]))) ++n;
      s.remove_prefix(n);
      return n > 0;
    };
    auto word = [&](std::string_view w) {
      if (s.size() < w.size()) return false;
      for (size_t i = 0; i < w.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(s[i])) != w[i]) return false;
      if (s.size() > w.size() && (std::isalnum(static_cast<unsigned char>(s[w.size()])) || s[w.size()] == '_'))
        return false;
      s.remove_prefix(w.size());
      return true;
    };
    blanks();
    if (!word("CREATE") || !blanks() || !word("TABLE") || !blanks()) return AnsiString();
    std::string_view rest = s;
    if (!(word("IF") && blanks() && word("NOT") && blanks() && word("EXISTS") && blanks())) s = rest;
    if (!s.empty() && (s[0] == '"' || s[0] == '`' || s[0] == '[')) s.remove_prefix(1);
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return AnsiString();
    size_t n = 0;
    while (n < s.size() && (std::isalnum(static_cast<unsigned char>(s[n])) || s[n] == '_')) ++n;
    return AnsiString(std::string(s.substr(0, n)));
  }

  void CheckReferencedTables(const AnsiString& table) {
    ResultSet refs = Execute("SELECT DISTINCT \"table\" FROM pragma_foreign_key_list(?)", {Variant(table)});
    for (const auto& row : refs.Rows) {
      AnsiString parent = row[0].AsString();
      if (!TableExists(parent))
        throw EDatabaseError("Table " + table + " refers to the table " + parent + ", which does not exist");
    }
  }

  void BeginTransaction() override {
    lostTransaction_.Clear();
    if (InTransaction()) throw EDatabaseError("A transaction is already active");
    // IMMEDIATE takes the write lock at once, so two writers queue at BEGIN (within the busy timeout)
    // instead of one failing later on a snapshot that the other changed.
    Run("BEGIN IMMEDIATE");
    ++transactions_;
  }

  void Commit() override {
    lostTransaction_.CheckCommit();
    if (!InTransaction()) throw EDatabaseError("No transaction is active");
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      AnsiString message = sqlite3_errmsg(db_);
      if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw EDatabaseError("The transaction was rolled back: " + message);
    }
  }

  void Rollback() override {
    lostTransaction_.Clear();
    if (InTransaction()) Run("ROLLBACK");
  }

  bool InTransaction() const override { return sqlite3_get_autocommit(db_) == 0; }

  void Savepoint(const AnsiString& name) override {
    CheckTransactionUsable();
    if (!InTransaction()) throw EDatabaseError("No transaction is active");
    Run("SAVEPOINT " + SavepointName(name));
  }

  void RollbackToSavepoint(const AnsiString& name) override {
    CheckTransactionUsable();
    Run("ROLLBACK TO " + SavepointName(name) + "; RELEASE " + SavepointName(name));
  }

  void ReleaseSavepoint(const AnsiString& name) override {
    CheckTransactionUsable();
    Run("RELEASE " + SavepointName(name));
  }

  bool TableExists(const AnsiString& table) override {
    ResultSet r = Execute(
        "SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND lower(name) = lower(?) "
        "UNION ALL SELECT 1 FROM sqlite_temp_master WHERE type IN ('table', 'view') AND lower(name) = lower(?)",
        {table, table});
    return !r.Rows.empty();
  }

  std::vector<AnsiString> TableNames() override {
    std::vector<AnsiString> names;
    for (const auto& row :
         Execute("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name", {})
             .Rows)
      names.push_back(row[0].AsString());
    return names;
  }

  std::vector<AnsiString> KeyColumns(const AnsiString& table) override {
    // Kept per table until the schema changes, on this connection or another. Inside a
    // transaction this connection holds the write lock, so only its own statements can change it.
    if (!InTransaction() || keysCheckedIn_ != transactions_ || schemaTouched_) {
      long long version = SchemaVersion();
      if (version != keysVersion_) {
        keys_.clear();
        keysVersion_ = version;
      }
      keysCheckedIn_ = transactions_;
      schemaTouched_ = false;
    }
    AnsiString name = LowerCase(table);
    auto known = keys_.find(name);
    if (known != keys_.end()) return known->second;
    return keys_[name] = ReadKeyColumns(table);
  }

  bool ResetForReuse() override {
    try {
      // The file may have been replaced or removed since: a connection to the old one is no use.
      if (file_.Device == 0 || !(IdentifyFile(path_) == file_)) return false;
      lostTransaction_.Clear();
      if (InTransaction()) Run("ROLLBACK");
      sqlite3_busy_timeout(db_, 10000);
      // A connection whose last user made no temporary object and set no pragma needs nothing more.
      if (!sessionChanged_) return true;
      sessionChanged_ = false;
      ResultSet temps = Execute("SELECT type, name FROM sqlite_temp_master WHERE type IN ('table', 'view')", {});
      if (!temps.Rows.empty()) {
        // Kept statements may name what goes now.
        statements_.Clear();
        for (const auto& row : temps.Rows)
          Run("DROP " + UpperCase(row[0].AsString()) + " IF EXISTS temp.\"" + row[1].AsString() + "\"");
      }
      return ApplySessionSettings();
    } catch (const Exception&) {
      return false;
    }
  }

  AnsiString Kind() const override { return "SQLITE"; }
  AnsiString NullSafeEquals() const override { return "IS"; }

 private:
  // What a statement's text tells the driver, read once per thread and text: the screens run the
  // same few texts again and again.
  struct TextFacts {
    AnsiString CreatedTable;  // of a CREATE TABLE
    bool ChangesSchema = false;
    bool ChangesSession = false;  // temporary objects and pragmas set outlive the statement
  };

  static const TextFacts& FactsOf(const AnsiString& sql) { return adosql::Remembered<TextFacts>(sql, ReadFacts); }

  static TextFacts ReadFacts(const AnsiString& sql) {
    TextFacts f;
    f.CreatedTable = CreatedTableName(sql);
    f.ChangesSchema = adosql::ChangesSchema(sql);
    AnsiString word = adosql::LeadingWord(sql);
    f.ChangesSession = (word == "PRAGMA" && sql.find('=') != AnsiString::npos) || word == "ATTACH" ||
                       word == "DETACH" || UpperCase(sql).find("TEMP") != AnsiString::npos;
    return f;
  }

  // The file a path names: a file made anew at the same path may get the inode of the removed
  // one, but not its birth time.
  struct FileIdentity {
    unsigned long long Device = 0, Inode = 0;
    long long Born = 0, BornNs = 0;
    bool operator==(const FileIdentity& o) const {
      return Device == o.Device && Inode == o.Inode && Born == o.Born && BornNs == o.BornNs;
    }
  };

  static FileIdentity IdentifyFile(const AnsiString& path) {
    struct statx st {};
    if (path.IsEmpty() || path == ":memory:" || path.Pos("mode=memory") > 0 ||
        ::statx(AT_FDCWD, path.c_str(), 0, STATX_INO | STATX_BTIME, &st) != 0)
      return FileIdentity();
    FileIdentity id;
    id.Device = (static_cast<unsigned long long>(st.stx_dev_major) << 32) | st.stx_dev_minor;
    id.Inode = st.stx_ino;
    if (st.stx_mask & STATX_BTIME) {
      id.Born = st.stx_btime.tv_sec;
      id.BornNs = st.stx_btime.tv_nsec;
    }
    return id;
  }

  // Setting a pragma expires every prepared statement of the connection, so a reused connection
  // sets only what its last user changed.
  bool ApplySessionSettings() {
    sqlite3_busy_timeout(db_, 10000);
    static const std::pair<const char*, int> settings[] = {{"foreign_keys", 1}, {"synchronous", 2}};  // ON, FULL
    for (const auto& [setting, wanted] : settings) {
      sqlite3_stmt* raw = nullptr;
      if (sqlite3_prepare_v2(db_, ("PRAGMA " + AnsiString(setting)).c_str(), -1, &raw, nullptr) != SQLITE_OK)
        return false;
      Statement read(raw);
      if (sqlite3_step(read.get()) == SQLITE_ROW && sqlite3_column_int(read.get(), 0) == wanted) continue;
      read.reset();
      AnsiString set = "PRAGMA " + AnsiString(setting) + "=" + IntToStr(wanted);
      if (sqlite3_exec(db_, set.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    }
    return true;
  }

  std::vector<AnsiString> ReadKeyColumns(const AnsiString& table) {
    std::vector<AnsiString> keys;
    for (const auto& row : Execute("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk", {table}).Rows)
      keys.push_back(row[0].AsString());
    if (!keys.empty()) return keys;
    // The first unique index in order of creation, as a UNIQUE constraint makes one
    // (sqlite_autoindex_*); partial and expression indexes identify no row.
    ResultSet indexes = Execute(
        "SELECT il.name FROM pragma_index_list(?) AS il "
        "WHERE il.\"unique\" = 1 AND il.partial = 0 AND il.origin <> 'pk' "
        "ORDER BY (SELECT m.rowid FROM sqlite_master AS m WHERE m.name = il.name), il.seq",
        {table});
    for (const auto& index : indexes.Rows) {
      ResultSet cols = Execute("SELECT name FROM pragma_index_info(?) ORDER BY seqno", {index[0]});
      bool plain = !cols.Rows.empty();
      for (const auto& c : cols.Rows) plain = plain && !c[0].IsNull();
      if (!plain) continue;
      for (const auto& c : cols.Rows) keys.push_back(c[0].AsString());
      return keys;
    }
    return keys;
  }

  long long SchemaVersion() {
    ResultSet r = Execute("PRAGMA schema_version", {});
    return r.Rows.empty() ? -1 : r.Rows[0][0].AsInt64();
  }

  // A kept statement goes back to its start and lets go of its values when its run ends, however
  // it ends, so that it holds no read of the database meanwhile.
  struct StatementReset {
    sqlite3_stmt* Stmt;
    ~StatementReset() {
      sqlite3_reset(Stmt);
      sqlite3_clear_bindings(Stmt);
    }
  };

  sqlite3_stmt* CachedStatement(const AnsiString& sql) {
    Statement* kept = statements_.Find(sql);
    return kept ? kept->get() : nullptr;
  }

  sqlite3_stmt* KeepStatement(const AnsiString& sql, Statement stmt) {
    // A statement let go of is finalised when it is dropped.
    return statements_.Keep(sql, std::move(stmt), [](Statement&) {}).get();
  }

  // The savepoint statements, prepared once.
  void RunKept(Statement& kept, const char* sql) {
    if (!kept) {
      sqlite3_stmt* raw = nullptr;
      if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK) Fail();
      kept.reset(raw);
    }
    StatementReset reset{kept.get()};
    if (sqlite3_step(kept.get()) != SQLITE_DONE) Fail();
  }

  [[noreturn]] void FailOpen(const AnsiString& path) {
    AnsiString message = db_ ? AnsiString(sqlite3_errmsg(db_)) : AnsiString("out of memory");
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw EDatabaseError("Cannot open the database \"" + path + "\": " + message);
  }

  [[noreturn]] void Fail() const { throw EDatabaseError(AnsiString(sqlite3_errmsg(db_)), ErrorState()); }

  // The engine's constraint codes as the SQLSTATEs the other server gives.
  AnsiString ErrorState() const {
    switch (sqlite3_extended_errcode(db_)) {
      case SQLITE_CONSTRAINT_FOREIGNKEY: return "23503";
      case SQLITE_CONSTRAINT_PRIMARYKEY:
      case SQLITE_CONSTRAINT_UNIQUE: return "23505";
      default: return AnsiString();
    }
  }

  void CheckTransactionUsable() const { lostTransaction_.CheckUsable(); }

  void UndoStatement() {
    if (!InTransaction()) return;
    try {
      RunKept(rollbackTo_, "ROLLBACK TO zel_statement");
      RunKept(release_, "RELEASE zel_statement");
    } catch (const EDatabaseError&) {
      // The statement's own error is the one to report.
    }
  }

  void Run(const AnsiString& sql) {
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail();
  }

  // The next statement of the text, advancing `tail`; null when only blanks or comments remain.
  Statement Prepare(const char*& tail, const char* end) {
    while (tail < end) {
      sqlite3_stmt* raw = nullptr;
      const char* next = nullptr;
      if (sqlite3_prepare_v3(db_, tail, static_cast<int>(end - tail), SQLITE_PREPARE_PERSISTENT, &raw, &next) !=
          SQLITE_OK)
        Fail();
      tail = next;
      if (raw) return Statement(raw);
    }
    return Statement();
  }

  static int BindText(sqlite3_stmt* stmt, int index, const AnsiString& text) {
    return sqlite3_bind_text(stmt, index, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }

  void Bind(sqlite3_stmt* stmt, int index, const Variant& value) {
    const auto& v = value.Value;
    int rc = SQLITE_OK;
    if (value.IsBlank()) {
      rc = sqlite3_bind_null(stmt, index);
    } else if (auto* i = std::get_if<long long>(&v)) {
      rc = sqlite3_bind_int64(stmt, index, *i);
    } else if (auto* d = std::get_if<double>(&v)) {
      rc = sqlite3_bind_double(stmt, index, *d);
    } else if (auto* c = std::get_if<Currency>(&v)) {
      if (c->Val % MoneyScale == 0)
        rc = sqlite3_bind_int64(stmt, index, c->Val / MoneyScale);
      else if (std::fabs(static_cast<double>(c->Val)) < ExactLimit)
        rc = sqlite3_bind_double(stmt, index, static_cast<double>(c->Val) / MoneyScale);
      else
        // A money column would turn the text back into a double and drop the cents without a word;
        // refusing the amount keeps the books exact.
        throw EDatabaseError("The amount " + c->ToString() +
                             " has more digits than the embedded database keeps exactly");
    } else if (auto* b = std::get_if<bool>(&v)) {
      rc = sqlite3_bind_int(stmt, index, *b ? 1 : 0);
    } else if (auto* t = std::get_if<TDateTime>(&v)) {
      rc = BindText(stmt, index, t->IsoText());
    } else if (auto* s = std::get_if<AnsiString>(&v)) {
      CheckText(*s);
      rc = BindText(stmt, index, *s);
    } else {
      throw EDatabaseError("An automation object cannot be a statement parameter");
    }
    if (rc != SQLITE_OK) Fail();
  }

  // Binds the statement's share of the parameters, runs it and, when it returns columns, makes its
  // rows the result.
  void Step(sqlite3_stmt* stmt, const std::vector<Variant>& params, size_t& nextParam, ResultSet& result) {
    int count = sqlite3_bind_parameter_count(stmt);
    if (nextParam + static_cast<size_t>(count) > params.size())
      throw EDatabaseError("The statement takes more parameters than the " +
                           IntToStr(static_cast<long long>(params.size())) + " values given");
    for (int i = 1; i <= count; ++i) Bind(stmt, i, params[nextParam++]);

    int columns = 0;
    long long changesBefore = sqlite3_total_changes64(db_);
    std::vector<Column> described;
    std::vector<std::vector<Variant>> rows;
    // A column without a declared type takes its kind from all its values, so those wait as read;
    // every other value becomes a Variant as it is read.
    std::vector<std::vector<RawValue>> undeclared;
    RawValue v;
    for (bool first = true;; first = false) {
      int rc = sqlite3_step(stmt);
      // A kept statement is prepared again by its first step when the schema changed meanwhile,
      // so its columns are known only then.
      if (first) {
        columns = sqlite3_column_count(stmt);
        described.assign(static_cast<size_t>(columns), Column());
        for (int c = 0; c < columns; ++c) {
          Column& col = described[static_cast<size_t>(c)];
          col.Name = sqlite3_column_name(stmt, c);
          col.Kind = KindOfDeclaredType(sqlite3_column_decltype(stmt, c), col.Size);
        }
        undeclared.resize(static_cast<size_t>(columns));
      }
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) Fail();
      std::vector<Variant>& row = rows.emplace_back(static_cast<size_t>(columns));
      for (int c = 0; c < columns; ++c) {
        v.Type = sqlite3_column_type(stmt, c);
        if (v.Type == SQLITE_INTEGER) {
          v.Int = sqlite3_column_int64(stmt, c);
        } else if (v.Type == SQLITE_FLOAT) {
          v.Real = sqlite3_column_double(stmt, c);
        } else if (v.Type != SQLITE_NULL) {
          const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
          v.Text.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, c)));
        }
        ColumnKind kind = described[static_cast<size_t>(c)].Kind;
        if (kind == ColumnKind::Unknown)
          undeclared[static_cast<size_t>(c)].push_back(v);
        else
          row[static_cast<size_t>(c)] = ToVariant(v, kind);
      }
    }
    // Only an INSERT, UPDATE or DELETE moves the counter; its own rows are what sqlite3_changes
    // reports (rows changed by triggers are not counted).
    if (sqlite3_total_changes64(db_) != changesBefore) result.RowsAffected += sqlite3_changes64(db_);
    if (columns == 0) return;

    for (size_t c = 0; c < described.size(); ++c) {
      if (described[c].Kind != ColumnKind::Unknown) continue;
      described[c].Kind = InferKind(undeclared[c]);
      for (size_t r = 0; r < rows.size(); ++r) rows[r][c] = ToVariant(undeclared[c][r], described[c].Kind);
    }
    result.Columns = std::move(described);
    result.Rows = std::move(rows);
  }

  static constexpr size_t MaxKeptStatements = 200;

  sqlite3* db_ = nullptr;
  AnsiString path_;
  FileIdentity file_;                                        // the file as opened, to tell a replaced file at reuse
  KeptStatements<Statement> statements_{MaxKeptStatements};  // by statement text
  Statement savepoint_, release_, rollbackTo_;
  std::map<AnsiString, std::vector<AnsiString>> keys_;       // by table, lower case
  long long keysVersion_ = -2;                               // the schema version the keys were read at
  unsigned long long transactions_ = 0, keysCheckedIn_ = 0;  // transactions begun; the one that last checked
  bool schemaTouched_ = false;                               // this connection ran DDL since that check
  bool sessionChanged_ = false;      // temporary objects or pragmas that the next user must not meet
  LostTransaction lostTransaction_;  // set when the engine rolled back a transaction the caller still holds
};

}  // namespace

std::unique_ptr<Connection> ConnectSqlite(const std::map<AnsiString, AnsiString>& params) {
  auto it = params.find("data source");
  if (it == params.end() || it->second.Trim().IsEmpty())
    throw EDatabaseError("The SQLite connection string names no Data Source");
  return std::make_unique<SqliteConnection>(it->second);
}

}  // namespace adodriver
