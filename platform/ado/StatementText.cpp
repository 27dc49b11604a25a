/*
 * Scans SQL text character by character to find its parameters, the one table a SELECT reads and
 * the kind of statement. SkipQuoted decides where literals, quoted names and comments end; the
 * parameter scan and the tokenizer both rely on it, so a colon or keyword inside quotes is not
 * taken for SQL. UpdatableTable works on the tokens and answers '' when the statement does not fit
 * its narrow pattern. ParametersOf and UpdatableTableOf put a per-thread memory in front of these
 * scans.
 */
#include "ado/StatementText.h"

#include <cctype>
#include <string_view>
#include <unordered_map>

namespace adosql {

namespace {

// Bytes from 0x80 up count as letters, so a non-ASCII name stays in one piece. The casts matter
// because isalpha is undefined for negative values.
bool IsNameStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

bool IsNameChar(char c) { return IsNameStart(c) || std::isdigit(static_cast<unsigned char>(c)); }

// The end of a literal, comment or dollar quote starting at i, or i when none starts there.
size_t SkipQuoted(const std::string& s, size_t i) {
  size_t n = s.size();
  char c = s[i];
  if (c == '\'' || c == '"') {
    size_t j = i + 1;
    while (j < n) {
      if (s[j] == c) {
        // A doubled quote stands for one quote inside the literal: 'it''s' is skipped as a whole.
        if (j + 1 < n && s[j + 1] == c) {
          j += 2;
          continue;
        }
        return j + 1;
      }
      ++j;
    }
    return n;
  }
  if (c == '-' && i + 1 < n && s[i + 1] == '-') {
    size_t e = s.find('\n', i);
    return e == std::string::npos ? n : e + 1;
  }
  if (c == '/' && i + 1 < n && s[i + 1] == '*') {
    size_t e = s.find("*/", i + 2);
    return e == std::string::npos ? n : e + 2;
  }
  // A '$' right after a name character belongs to that name, as in a$b, and opens no quote.
  if (c == '$' && (i == 0 || !IsNameChar(s[i - 1]))) {
    size_t j = i + 1;
    while (j < n && IsNameChar(s[j]) && !std::isdigit(static_cast<unsigned char>(s[i + 1]))) ++j;
    // The closing tag must equal the opening one: $q$ a $$ b $q$ ends at the second $q$. A digit
    // cannot start a tag, so $1 is left as ordinary text.
    if (j < n && s[j] == '$') {
      std::string tag = s.substr(i, j - i + 1);
      size_t e = s.find(tag, j + 1);
      return e == std::string::npos ? n : e + tag.size();
    }
  }
  return i;
}

struct Token {
  AnsiString Text;  // words upper-cased; quoted names keep their text without the quotes
  AnsiString Raw;   // as written
  bool Word = false;
  bool Quoted = false;
  int Depth = 0;  // parentheses around it
};

std::vector<Token> Tokens(const AnsiString& sql) {
  std::vector<Token> out;
  const std::string& s = sql;
  size_t i = 0, n = s.size();
  int depth = 0;
  while (i < n) {
    char c = s[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    // Quoted names are caught before SkipQuoted, which would pass over them like a string literal.
    if (c == '"') {
      size_t e = SkipQuoted(s, i);
      Token t;
      t.Text = s.substr(i + 1, e - i >= 2 ? e - i - 2 : 0);
      t.Raw = t.Text;
      t.Word = t.Quoted = true;
      t.Depth = depth;
      out.push_back(t);
      i = e;
      continue;
    }
    size_t skipped = SkipQuoted(s, i);
    if (skipped != i) {
      // A literal leaves a placeholder token, so something still stands in its place; a comment
      // leaves none.
      if (c == '\'' || c == '$') out.push_back(Token{"'", "'", false, false, depth});
      i = skipped;
      continue;
    }
    if (IsNameStart(c)) {
      size_t j = i;
      while (j < n && (IsNameChar(s[j]) || s[j] == '$')) ++j;
      AnsiString raw = s.substr(i, j - i);
      out.push_back(Token{raw.UpperCase(), raw, true, false, depth});
      i = j;
      continue;
    }
    if (c == '(') ++depth;
    Token t{AnsiString(c), AnsiString(c), false, false, depth};
    if (c == ')') {
      if (depth > 0) --depth;
      t.Depth = depth;
    }
    out.push_back(t);
    ++i;
  }
  return out;
}

}  // namespace

ParameterText ReplaceParameters(const AnsiString& sql) {
  ParameterText out;
  const std::string& s = sql;
  size_t i = 0, n = s.size();
  while (i < n) {
    // Quoted parts are copied unchanged: a = :Id AND b = ':x' becomes a = ? AND b = ':x' with the
    // single name Id.
    size_t skipped = SkipQuoted(s, i);
    if (skipped != i) {
      out.Sql += s.substr(i, skipped - i);
      i = skipped;
      continue;
    }
    char c = s[i];
    // Both colons are copied at once; otherwise the second one in x::int would start a parameter
    // named int.
    if (c == ':' && i + 1 < n && s[i + 1] == ':') {
      out.Sql += "::";
      i += 2;
      continue;
    }
    // A colon straight after a name character starts no parameter, so 12:30 stays as written.
    if (c == ':' && i + 1 < n && IsNameChar(s[i + 1]) && (i == 0 || !IsNameChar(s[i - 1]))) {
      size_t j = i + 1;
      while (j < n && IsNameChar(s[j])) ++j;
      out.Names.push_back(s.substr(i + 1, j - i - 1));
      out.Sql += '?';
      i = j;
      continue;
    }
    out.Sql += c;
    ++i;
  }
  return out;
}

const ParameterText& ParametersOf(const AnsiString& sql) {
  return Remembered<ParameterText>(sql, [](const AnsiString& text) { return ReplaceParameters(text); });
}

const AnsiString& UpdatableTableOf(const AnsiString& sql) {
  return Remembered<AnsiString>(sql, [](const AnsiString& text) { return UpdatableTable(text); });
}

std::vector<AnsiString> ParameterNames(const AnsiString& sql) {
  std::vector<AnsiString> names;
  for (const AnsiString& name : ParametersOf(sql).Names) {
    bool seen = false;
    // The first spelling is kept: :Id and :ID together give just Id.
    for (const AnsiString& have : names) seen = seen || SameText(have, name);
    if (!seen) names.push_back(name);
  }
  return names;
}

bool IsPlainIdentifier(const AnsiString& name) {
  size_t dot = name.find('.');
  auto plain = [](const std::string& part) {
    if (part.empty() || std::isdigit(static_cast<unsigned char>(part[0]))) return false;
    for (char c : part)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
  };
  if (dot == std::string::npos) return plain(name);
  // The split is at the first dot, so a.b.c fails on the dot left in its second part.
  return plain(name.substr(0, dot)) && plain(name.substr(dot + 1));
}

AnsiString UpdatableTable(const AnsiString& sql) {
  std::vector<Token> t = Tokens(sql);
  while (!t.empty() && t.back().Text == ";" && !t.back().Word) t.pop_back();
  if (t.empty() || !t[0].Word || t[0].Quoted || t[0].Text != "SELECT") return AnsiString();
  size_t from = 0;
  for (size_t i = 1; i < t.size(); ++i) {
    const Token& k = t[i];
    // Words in parentheses do not count: a subquery in WHERE may use JOIN or GROUP and the outer
    // rows still belong to one table.
    if (k.Depth > 0 || !k.Word || k.Quoted) continue;
    if (k.Text == "DISTINCT" || k.Text == "UNION" || k.Text == "INTERSECT" || k.Text == "EXCEPT" || k.Text == "GROUP" ||
        k.Text == "HAVING" || k.Text == "JOIN" || k.Text == "INTO" || k.Text == "WINDOW")
      return AnsiString();
    // 0 can mean that no FROM was found yet, because token 0 is the SELECT itself.
    if (k.Text == "FROM" && from == 0) from = i;
  }
  if (from == 0 || from + 1 >= t.size()) return AnsiString();
  size_t i = from + 1;
  // A quoted name keeps its case on PostgreSQL, which the unquoted write-back would lose.
  if (!t[i].Word || t[i].Quoted) return AnsiString();
  AnsiString table = t[i].Raw;
  ++i;
  if (i + 1 < t.size() && t[i].Text == "." && !t[i].Word && t[i + 1].Word) {
    if (t[i + 1].Quoted) return AnsiString();
    table += "." + t[i + 1].Raw;
    i += 2;
  }
  // An alias may follow; then only the clauses that keep one table.
  auto isClause = [](const Token& k) {
    return k.Word && !k.Quoted &&
           (k.Text == "WHERE" || k.Text == "ORDER" || k.Text == "LIMIT" || k.Text == "OFFSET" || k.Text == "FOR");
  };
  if (i < t.size() && t[i].Word && !t[i].Quoted && t[i].Text == "AS") ++i;
  if (i < t.size() && t[i].Word && !isClause(t[i])) ++i;
  // FROM Orders o WHERE passes, with o taken as the alias. In FROM a, b the comma is neither alias
  // nor clause, so the answer is ''.
  if (i < t.size() && !isClause(t[i])) return AnsiString();
  return IsPlainIdentifier(table) ? table : AnsiString();
}

AnsiString LeadingWord(const AnsiString& sql) {
  std::string_view text = sql;
  size_t at = text.find_first_not_of(" \t\r\n(");
  if (at == std::string_view::npos) return AnsiString();
  size_t end = at;
  while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
  return UpperCase(AnsiString(text.substr(at, end - at)));
}

bool ChangesSchema(const AnsiString& sql) {
  AnsiString word = LeadingWord(sql);
  return word == "CREATE" || word == "ALTER" || word == "DROP";
}

}  // namespace adosql
