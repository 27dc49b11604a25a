/*
 * Keeps the ordered list of column definitions and refuses a column without a name or two names
 * that differ only in case. A single addition searches the list, while a whole set is checked
 * through a hash set before it replaces the old one.
 */
#include "db/FieldDefs.h"

#include <string>
#include <unordered_set>

#include "rtl/Exceptions.h"

TFieldDef* TFieldDefs::Add(const AnsiString& name, TFieldType type, int size, bool required) {
  if (name.IsEmpty()) throw EDatabaseError("Field name missing");
  if (IndexOf(name) >= 0) throw EDatabaseError("Duplicate field name '" + name + "'");
  // Held by pointer, so the address handed out stays good when the vector grows; Clear and Assign
  // end it.
  FItems.push_back(std::make_unique<TFieldDef>(name, type, size, required));
  return FItems.back().get();
}

void TFieldDefs::Assign(std::vector<TFieldDef> defs) {
  // A result of many columns is defined at each open: one pass, not a search per column.
  std::unordered_set<std::string> names;  // upper case
  // All names are checked before FItems is touched, so a throw leaves the earlier definitions in
  // place. Upper-casing makes "Id" and "ID" collide, as they do in IndexOf.
  for (const TFieldDef& d : defs) {
    if (d.Name.IsEmpty()) throw EDatabaseError("Field name missing");
    if (!names.insert(UpperCase(d.Name)).second) throw EDatabaseError("Duplicate field name '" + d.Name + "'");
  }
  FItems.clear();
  FItems.reserve(defs.size());
  for (TFieldDef& d : defs) FItems.push_back(std::make_unique<TFieldDef>(std::move(d)));
}

int TFieldDefs::IndexOf(const AnsiString& name) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (SameText(FItems[i]->Name, name)) return static_cast<int>(i);
  return -1;
}

TFieldDef* TFieldDefs::Find(const AnsiString& name) const {
  int i = IndexOf(name);
  return i < 0 ? nullptr : FItems[static_cast<size_t>(i)].get();
}

AnsiString FieldTypeName(TFieldType type) {
  switch (type) {
    case ftString: return "String";
    case ftSmallint: return "Smallint";
    case ftInteger: return "Integer";
    case ftWord: return "Word";
    case ftBoolean: return "Boolean";
    case ftFloat: return "Float";
    case ftCurrency: return "Currency";
    case ftBCD: return "BCD";
    case ftDate: return "Date";
    case ftTime: return "Time";
    case ftDateTime: return "DateTime";
    case ftAutoInc: return "AutoInc";
    case ftMemo: return "Memo";
    case ftFixedChar: return "FixedChar";
    case ftWideString: return "WideString";
    case ftLargeint: return "Largeint";
    // Also reached by listed types that have no name here, such as ftBlob and ftGraphic.
    default: return "Unknown";
  }
}
