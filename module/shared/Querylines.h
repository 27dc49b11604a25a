#pragma once
// A query's statement set line by line, as the screens write their statements (setting the text
// closes the query).
#include <initializer_list>

#include "ado/ADODB.h"

inline void SetLines(TADOQuery* query, std::initializer_list<AnsiString> lines) {
  query->SQL()->Clear();
  for (const AnsiString& line : lines) query->SQL()->Add(line);
}
