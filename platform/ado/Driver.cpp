#include "ado/Driver.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "ado/ConnectionPool.h"
#include "ado/ForwardingConnection.h"
#include "ado/PostgresDriver.h"
#include "ado/SqliteDriver.h"
#include "rtl/Exceptions.h"

namespace adodriver {

namespace {

// The offsets let MaskSecrets cut the original text, while Value is already unquoted. For
// Password="a;b" the value is a;b, ValueBegin is 9 (the opening quote) and ValueEnd is 14, just
// past the closing one.
struct Pair {
  AnsiString Key;  // lower case, trimmed
  AnsiString Value;
  size_t KeyBegin = 0;
  size_t ValueBegin = 0;  // the value's span in the text, quotes included
  size_t ValueEnd = 0;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimView(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Splits the text into pairs. Returns false on an unterminated quote; the pair that holds it is kept
// with its value running to the end of the text, so that masking still covers it.
bool Scan(std::string_view s, std::vector<Pair>& pairs) {
  size_t at = 0;
  while (at < s.size()) {
    while (at < s.size() && (IsBlank(s[at]) || s[at] == ';')) ++at;
    if (at >= s.size()) break;
    size_t keyBegin = at;
    while (at < s.size() && s[at] != '=' && s[at] != ';') ++at;
    if (at >= s.size() || s[at] == ';') continue;  // a word without '=' carries nothing
    Pair p;
    p.KeyBegin = keyBegin;
    p.Key = LowerCase(AnsiString(TrimView(s.substr(keyBegin, at - keyBegin))));
    ++at;  // '='
    while (at < s.size() && IsBlank(s[at])) ++at;
    p.ValueBegin = at;
    if (at < s.size() && (s[at] == '"' || s[at] == '\'')) {
      char quote = s[at++];
      bool closed = false;
      while (at < s.size()) {
        if (s[at] == quote) {
          // A doubled quote adds one quote and the value goes on: 'it''s' reads as it's. A single
          // one closes the value, and until then a ';' is plain text.
          if (at + 1 < s.size() && s[at + 1] == quote) {
            p.Value += quote;
            at += 2;
            continue;
          }
          ++at;
          closed = true;
          break;
        }
        p.Value += s[at++];
      }
      if (!closed) {
        // The span runs to the end of the text because nothing tells where the value was meant to
        // stop.
        p.ValueEnd = s.size();
        pairs.push_back(std::move(p));
        return false;
      }
      // Anything between the closing quote and the next ';' belongs to the value.
      size_t restBegin = at;
      while (at < s.size() && s[at] != ';') ++at;
      p.Value += AnsiString(TrimView(s.substr(restBegin, at - restBegin)));
    } else {
      while (at < s.size() && s[at] != ';') ++at;
      p.Value = AnsiString(TrimView(s.substr(p.ValueBegin, at - p.ValueBegin)));
    }
    p.ValueEnd = at;
    pairs.push_back(std::move(p));
  }
  return true;
}

// Expects a key already lower-cased by Scan. Pos counts from 1 and gives 0 for no match, so a
// longer key such as "database password" is secret too.
bool IsSecretKey(const AnsiString& key) { return key == "pwd" || key.Pos("password") > 0; }

// The keys the drivers read (lower case).
const char* const KnownKeys[] = {"provider",
                                 "data source",
                                 "host",
                                 "server",
                                 "hostname",
                                 "address",
                                 "port",
                                 "database",
                                 "initial catalog",
                                 "dbname",
                                 "user id",
                                 "uid",
                                 "user",
                                 "username",
                                 "user name",
                                 "password",
                                 "pwd",
                                 "schema",
                                 "search path",
                                 "connect timeout",
                                 "connection timeout",
                                 "timeout",
                                 "pooling"};

bool IsKnownKey(const AnsiString& key) {
  for (const char* known : KnownKeys)
    if (key == known) return true;
  return false;
}

// Which pairs belong to a password: a password's own pair, and the pairs after it whose keys no
// driver reads (an unquoted password that holds ';' reads as such pairs, "key" and all).
std::vector<bool> SecretPairs(const std::vector<Pair>& pairs) {
  std::vector<bool> secret(pairs.size());
  for (size_t i = 0; i < pairs.size(); ++i)
    secret[i] = IsSecretKey(pairs[i].Key) || (i > 0 && secret[i - 1] && !IsKnownKey(pairs[i].Key));
  return secret;
}

}  // namespace

std::map<AnsiString, AnsiString> ParseConnectionString(const AnsiString& connectionString) {
  std::vector<Pair> pairs;
  // The message quotes no part of the string, since that part could be a password.
  if (!Scan(connectionString, pairs))
    throw EDatabaseError("The connection string has a value with an unterminated quote");
  std::map<AnsiString, AnsiString> values;
  for (Pair& p : pairs) values[p.Key] = std::move(p.Value);
  return values;
}

AnsiString MaskSecrets(const AnsiString& connectionString) {
  std::vector<Pair> pairs;
  bool complete = Scan(connectionString, pairs);
  std::vector<bool> secret = SecretPairs(pairs);
  AnsiString out;
  size_t copied = 0;
  for (size_t i = 0; i < pairs.size(); ++i) {
    const Pair& p = pairs[i];
    bool last = i + 1 == pairs.size();
    // An unterminated quote may have swallowed later pairs, a password among them.
    if (IsSecretKey(p.Key) || (last && !complete)) {
      out.append(connectionString, copied, p.ValueBegin - copied);
      out += "***";
      copied = p.ValueEnd;
      // An unquoted password that holds ';' reads as further pairs with keys no driver knows:
      // they are part of the secret.
      while (i + 1 < pairs.size() && secret[i + 1] && !IsSecretKey(pairs[i + 1].Key)) ++i;
      // So do words without '=' up to the next pair, or to the end.
      if (i + 1 >= pairs.size()) {
        copied = connectionString.size();
      } else {
        copied = std::max(copied, pairs[i].ValueEnd);
        size_t cut = connectionString.rfind(';', pairs[i + 1].KeyBegin - 1);
        if (cut != AnsiString::npos && cut > copied) copied = cut;
      }
    }
  }
  out.append(connectionString, copied, AnsiString::npos);
  return out;
}

std::vector<AnsiString> UnknownConnectionKeys(const AnsiString& connectionString) {
  std::vector<Pair> pairs;
  Scan(connectionString, pairs);
  std::vector<bool> secret = SecretPairs(pairs);
  std::vector<AnsiString> unknown;
  for (size_t i = 0; i < pairs.size(); ++i)
    if (!secret[i] && !IsKnownKey(pairs[i].Key)) unknown.push_back(pairs[i].Key);
  return unknown;
}

namespace {

// Made on the first call, so it is ready even for a caller that runs during static initialization.
StatementProbe& CurrentProbe() {
  static StatementProbe probe;
  return probe;
}

// Hands every statement to the probe first; everything else goes straight to the server's driver.
class ProbedConnection final : public ForwardingConnection {
 public:
  using ForwardingConnection::ForwardingConnection;
  ResultSet Execute(const AnsiString& sql, const std::vector<Variant>& params) override {
    // The probe is looked up at each statement, so setting it also reaches connections already
    // waiting in the pool. If it throws, the statement never gets to the driver.
    if (const StatementProbe& probe = CurrentProbe()) probe(sql, inner_->InTransaction());
    return inner_->Execute(sql, params);
  }
};

// Its signature must match the function pointer that TakePooled takes. Provider names are compared
// without regard to case.
std::unique_ptr<Connection> ConnectNew(const AnsiString& connectionString) {
  std::map<AnsiString, AnsiString> params = ParseConnectionString(connectionString);
  AnsiString provider = params.count("provider") ? params["provider"] : AnsiString();
  if (SameText(provider, "SQLite") || SameText(provider, "SQLite3"))
    return std::make_unique<ProbedConnection>(ConnectSqlite(params));
  if (SameText(provider, "PostgreSQL") || SameText(provider, "Postgres") || SameText(provider, "PgSQL"))
    return std::make_unique<ProbedConnection>(ConnectPostgres(params));
  if (provider.IsEmpty()) throw EDatabaseError("The connection string names no Provider");
  throw EDatabaseError("Unknown database provider \"" + provider + "\"");
}

// Only these four values turn pooling off; a missing key or any other text leaves it on.
bool PoolingOff(const std::map<AnsiString, AnsiString>& params) {
  auto it = params.find("pooling");
  if (it == params.end()) return false;
  AnsiString v = LowerCase(it->second.Trim());
  return v == "false" || v == "no" || v == "0" || v == "off";
}

}  // namespace

// The accepted characters include no quote, so the name can be quoted without escaping. The quotes
// also allow a name that starts with a digit, such as 1a.
AnsiString SavepointName(const AnsiString& name) {
  bool plain = !name.IsEmpty();
  for (char c : name)
    plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
  if (!plain) throw EDatabaseError("\"" + name + "\" is no savepoint name");
  return "\"" + name + "\"";
}

void SetStatementProbe(StatementProbe probe) { CurrentProbe() = std::move(probe); }

std::unique_ptr<Connection> Connect(const AnsiString& connectionString) {
  // Parsing comes first, so a malformed string throws before the pool is asked. The pool's key is
  // the string as written: the same pairs in another order do not share idle connections.
  if (PoolingOff(ParseConnectionString(connectionString))) return ConnectNew(connectionString);
  return TakePooled(connectionString, ConnectNew);
}

AnsiString TypeText(const AnsiString& kind, const char* fieldTypeName) {
  struct Entry {
    const char* Name;
    const char* Sqlite;
    const char* Postgres;
  };
  // Flags are SMALLINT on both servers: the statements of the system compare them with 0 and 1.
  static const Entry entries[] = {
      {"ftString", "VARCHAR", "VARCHAR"},
      {"ftInteger", "INTEGER", "INTEGER"},
      {"ftSmallint", "SMALLINT", "SMALLINT"},
      {"ftWord", "INTEGER", "INTEGER"},
      {"ftBoolean", "SMALLINT", "SMALLINT"},
      {"ftCurrency", "MONEY", "NUMERIC(19,4)"},
      {"ftFloat", "REAL", "DOUBLE PRECISION"},
      {"ftDateTime", "TIMESTAMP", "TIMESTAMP"},
      {"ftMemo", "TEXT", "TEXT"},
  };
  if (!fieldTypeName) return AnsiString();
  bool postgres = SameText(kind, "POSTGRESQL");
  for (const Entry& e : entries)
    if (std::strcmp(e.Name, fieldTypeName) == 0) return postgres ? e.Postgres : e.Sqlite;
  return AnsiString();
}

namespace {

// The length of the well-formed UTF-8 sequence at `at`, 0 when there is none: no overlong forms,
// no surrogates, nothing above U+10FFFF.
size_t Utf8SequenceLength(std::string_view s, size_t at) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  // The bounds test comes first, so a sequence cut off by the end of the text counts as malformed
  // and is never read past.
  auto follows = [&](size_t i, unsigned char low = 0x80, unsigned char high = 0xBF) {
    return i < s.size() && byte(i) >= low && byte(i) <= high;
  };
  unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return follows(at + 1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    // After E0 a second byte below A0 would be an overlong form of a code point under U+0800;
    // after ED one above 9F would start a surrogate. E2 82 AC passes both limits and gives 3.
    unsigned char low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    return follows(at + 1, low, high) && follows(at + 2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    // F0 90 starts at U+10000, the first code point that needs four bytes, and F4 8F ends at
    // U+10FFFF.
    unsigned char low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    return follows(at + 1, low, high) && follows(at + 2) && follows(at + 3) ? 4 : 0;
  }
  // Left over are stray continuation bytes and the leads C0, C1 and F5 to FF, which no well-formed
  // text contains.
  return 0;
}

}  // namespace

void CheckText(const AnsiString& text) {
  std::string_view s(text);
  // Steps by whole sequences, so each test begins at a lead byte. NUL needs its own test because
  // it is valid UTF-8 of length 1. Positions in the messages count from 1: a bad third byte after
  // ab is reported as byte 3.
  for (size_t at = 0; at < s.size();) {
    if (s[at] == '\0')
      throw EDatabaseError("A text holds a NUL character at byte " + IntToStr(static_cast<long long>(at + 1)) +
                           "; the database stores no such text");
    size_t length = Utf8SequenceLength(s, at);
    if (length == 0)
      throw EDatabaseError("A text is not valid UTF-8 at byte " + IntToStr(static_cast<long long>(at + 1)) +
                           "; the database stores no such text");
    at += length;
  }
}

}  // namespace adodriver
