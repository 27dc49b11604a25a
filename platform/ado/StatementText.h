#pragma once
// Reading SQL texts as the ADO classes need it: the `:Name` parameters (outside quoted literals and
// comments) and whether a SELECT reads exactly one table, so that its rows can be written back.
#include <string>
#include <unordered_map>
#include <vector>

#include "rtl/AnsiString.h"

namespace adosql {

// What `read` makes of a statement's text, from memory for a text this thread read before: the
// screens and data sets run the same few texts again and again. Each call site keeps its own
// memory of at most 512 texts (forgotten all at once when full); the reference holds until the
// next call of the same site.
template <class Value, class Read>
const Value& Remembered(const AnsiString& sql, Read&& read) {
  thread_local std::unordered_map<std::string, Value> known;
  auto it = known.find(sql);
  if (it != known.end()) return it->second;
  if (known.size() >= 512) known.clear();
  return known.emplace(sql, read(sql)).first->second;
}

struct ParameterText {
  AnsiString Sql;                 // each :Name replaced by '?'
  std::vector<AnsiString> Names;  // the name of each '?', in order (a name used twice appears twice)
};

// `:Name` is a parameter outside '…' and "…" literals, -- and /* */ comments and $$ quotes; "::"
// (a cast) is not one.
ParameterText ReplaceParameters(const AnsiString& sql);
// ReplaceParameters, from memory for a text this thread read before: data sets run the same few
// texts again and again, and a query's text is read again at each line added to it. The reference
// holds until the next call.
const ParameterText& ParametersOf(const AnsiString& sql);
// The distinct names in order of first appearance, letters compared without regard to case.
std::vector<AnsiString> ParameterNames(const AnsiString& sql);

// The table of a SELECT that reads one table and nothing else (no JOIN, no second table, no
// GROUP BY, HAVING, DISTINCT, UNION, INTERSECT or EXCEPT, no subquery in FROM); '' otherwise.
AnsiString UpdatableTable(const AnsiString& sql);
// UpdatableTable, from memory for a text this thread read before (as ParametersOf).
const AnsiString& UpdatableTableOf(const AnsiString& sql);

// The statement's first word in upper case ("SELECT", "CREATE" …), past blanks and opening
// parentheses; '' when there is none.
AnsiString LeadingWord(const AnsiString& sql);
// Whether the statement makes, alters or drops a schema object (CREATE, ALTER, DROP).
bool ChangesSchema(const AnsiString& sql);

// Letters, digits and '_', not starting with a digit; an optional "schema." before it.
bool IsPlainIdentifier(const AnsiString& name);

}  // namespace adosql
