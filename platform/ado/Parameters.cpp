/*
 * Finds parameters by name, ignoring letter case, and rebuilds the list from a SQL text; the list
 * owns its parameters, so a rebuild decides which pointers handed out earlier stay valid.
 */
#include <algorithm>

#include "ado/ADODB.h"
#include "ado/StatementText.h"
#include "rtl/Exceptions.h"

TParameter* TParameters::FindParam(const AnsiString& name) const {
  for (const auto& p : FItems)
    if (SameText(p->Name, name)) return p.get();
  return nullptr;
}

bool TParameters::HoldsValues() const {
  return std::any_of(FItems.begin(), FItems.end(), [](const auto& p) { return !p->Value.IsEmpty(); });
}

TParameter* TParameters::ParamByName(const AnsiString& name) const {
  TParameter* p = FindParam(name);
  if (!p) throw EDatabaseError("Parameter '" + name + "' not found");
  return p;
}

AnsiString TParameters::ParseSQL(const AnsiString& sql, bool doCreate) {
  AnsiString replaced = adosql::ParametersOf(sql).Sql;
  if (doCreate) {
    // A parameter the new text still names keeps its value: lines are often added to a query's
    // SQL after its values were set.
    std::vector<std::unique_ptr<TParameter>> items;
    for (const AnsiString& name : adosql::ParameterNames(sql)) {
      // A reused entry leaves a null behind in FItems, hence the test of `p` before its name.
      auto old =
          std::find_if(FItems.begin(), FItems.end(), [&](const auto& p) { return p && SameText(p->Name, name); });
      if (old != FItems.end()) {
        items.push_back(std::move(*old));
        items.back()->Name = name;
      } else {
        items.push_back(std::make_unique<TParameter>(name));
      }
    }
    // Destroys what the new text no longer names: going from A, B to B, C keeps B's object, makes
    // C and invalidates pointers to A.
    FItems = std::move(items);
  }
  return replaced;
}
