// Writing posted and deleted records of a one-table SELECT back to the table.
//
// A row is found by its key (the primary key, else the first unique constraint) with the original
// values, and for an UPDATE also by the original values of the columns it changes, so that a
// read-modify-write loses nothing when someone else changed the same columns meanwhile: no row is
// touched and the post fails. Without a usable key every column of the result is matched. Money
// is matched at the four decimals it reads with, whatever the server stored. An
// INSERT names only the assigned columns, so the table's DEFAULTs apply; INSERT and UPDATE return
// the stored row, which becomes the record's values and its originals for the next write.
#include <algorithm>

#include "ado/ADODB.h"
#include "ado/StatementText.h"
#include "rtl/Exceptions.h"

namespace {

const char* const RowChanged =
    "Row cannot be located for updating. Some values may have been changed since it was last read.";

bool SameStored(const Variant& a, const Variant& b) {
  if (a.IsBlank() || b.IsBlank()) return a.IsBlank() == b.IsBlank();
  return a == b;
}

long long Touched(const adodriver::ResultSet& r) {
  return std::max(r.RowsAffected, static_cast<long long>(r.Rows.size()));
}

// Matched on all its values, a row of a table without key may have twins that the same statement
// would change too; then the record cannot be written on its own.
void CheckSingleRow(adodriver::Connection& connection, const AnsiString& table, const AnsiString& where,
                    const std::vector<Variant>& params) {
  adodriver::ResultSet count = connection.Execute("SELECT COUNT(*) FROM " + table + where, params);
  if (!count.Rows.empty() && !count.Rows[0].empty() && count.Rows[0][0].AsInt64() > 1)
    throw EDatabaseError("Insufficient key column information for updating or refreshing.");
}

bool IsTextType(TFieldType t) { return t == ftString || t == ftMemo || t == ftFixedChar || t == ftWideString; }

}  // namespace

const std::vector<int>& TCustomADODataSet::KeyFields() {
  if (FKeysKnown) return FKeyFields;
  FKeyFields.clear();
  for (const AnsiString& column : DriverConnection().KeyColumns(FUpdateTable)) {
    TField* f = FindField(column);
    if (!f) {
      // The result lacks part of the key: it cannot identify a row by it.
      FKeyFields.clear();
      break;
    }
    FKeyFields.push_back(f->Index());
  }
  FKeysKnown = true;
  return FKeyFields;
}

AnsiString TCustomADODataSet::RowCondition(const std::vector<int>& columns, const std::vector<Variant>& original,
                                           std::vector<Variant>& params) const {
  AnsiString where;
  for (int i : columns) {
    where += where.IsEmpty() ? " WHERE " : " AND ";
    const Variant& v = original.at(static_cast<size_t>(i));
    // "= ?" where there is a value keeps the server's indexes in use; NULL matches NULL.
    if (v.IsBlank()) {
      where += Fields()->Fields(i)->FieldName() + " IS NULL";
    } else if (Fields()->Fields(i)->DataType() == ftCurrency) {
      // A money column is matched as it reads: a REAL that SQL arithmetic left with more decimals
      // (-23676.78999999999) reads as the amount -23676.79, and the row must be found by it.
      where += "ROUND(" + Fields()->Fields(i)->FieldName() + ", 4) = ?";
      params.push_back(v);
    } else {
      where += Fields()->Fields(i)->FieldName() + " = ?";
      params.push_back(v);
    }
  }
  return where;
}

void TCustomADODataSet::RefreshFrom(const adodriver::ResultSet& result, std::vector<Variant>& values) const {
  if (result.Rows.size() != 1) return;
  const std::vector<Variant>& row = result.Rows[0];
  for (size_t c = 0; c < result.Columns.size() && c < row.size(); ++c) {
    // RETURNING * gives the columns the data set was opened with, mostly in the same places.
    const AnsiString& name = result.Columns[c].Name;
    TField* f = static_cast<int>(c) < FieldCount() && Fields()->Fields(static_cast<int>(c))->FieldName() == name
                    ? Fields()->Fields(static_cast<int>(c))
                    : FindField(name);
    if (!f) continue;
    Variant v = row[c];
    if (v.IsBlank()) {
      v = Variant::Null();
    } else if (IsTextType(f->DataType())) {
      v = v.AsString();
    } else {
      try {
        v = f->Convert(v);
      } catch (const Exception&) {
        // Kept as the server gave it.
      }
    }
    values.at(static_cast<size_t>(f->Index())) = v;
  }
}

void TCustomADODataSet::WriteBackPost(const std::vector<Variant>& original, std::vector<Variant>& values,
                                      const std::vector<bool>& assigned) {
  if (FMemoryTable) return;
  if (FUpdateTable.IsEmpty()) DatabaseError("Cannot modify a read-only dataset");
  if (!FNamesChecked) {
    for (const auto& f : *Fields())
      if (!adosql::IsPlainIdentifier(f->FieldName()))
        DatabaseError("The field '" + f->FieldName() + "' is no column of " + FUpdateTable + " and cannot be written");
    FNamesChecked = true;
  }
  adodriver::Connection& connection = DriverConnection();
  std::vector<Variant> params;
  AnsiString sql;
  if (original.empty()) {
    AnsiString columns, marks;
    for (size_t i = 0; i < values.size(); ++i) {
      if (!assigned.at(i)) continue;
      columns += (columns.IsEmpty() ? "" : ", ") + Fields()->Fields(static_cast<int>(i))->FieldName();
      marks += marks.IsEmpty() ? "?" : ", ?";
      params.push_back(values[i].IsBlank() ? Variant::Null() : values[i]);
    }
    sql = columns.IsEmpty() ? "INSERT INTO " + FUpdateTable + " DEFAULT VALUES"
                            : "INSERT INTO " + FUpdateTable + " (" + columns + ") VALUES (" + marks + ")";
  } else {
    std::vector<int> changed;
    for (size_t i = 0; i < values.size(); ++i)
      if (assigned.at(i) && !SameStored(values[i], original.at(i))) changed.push_back(static_cast<int>(i));
    if (changed.empty()) return;
    AnsiString set;
    for (int i : changed) {
      set += (set.IsEmpty() ? "" : ", ") + Fields()->Fields(i)->FieldName() + " = ?";
      const Variant& v = values[static_cast<size_t>(i)];
      params.push_back(v.IsBlank() ? Variant::Null() : v);
    }
    std::vector<int> match = KeyFields();
    bool keyless = match.empty();
    if (keyless) {
      for (int i = 0; i < FieldCount(); ++i) match.push_back(i);
    } else {
      for (int i : changed)
        if (std::find(match.begin(), match.end(), i) == match.end()) match.push_back(i);
    }
    std::vector<Variant> whereParams;
    AnsiString where = RowCondition(match, original, whereParams);
    if (keyless) CheckSingleRow(connection, FUpdateTable, where, whereParams);
    params.insert(params.end(), whereParams.begin(), whereParams.end());
    sql = "UPDATE " + FUpdateTable + " SET " + set + where;
  }
  adodriver::ResultSet result = connection.Execute(sql + " RETURNING *", params);
  if (Touched(result) == 0) DatabaseError(RowChanged);
  RefreshFrom(result, values);
}

void TCustomADODataSet::WriteBackDelete(const std::vector<Variant>& original) {
  if (FMemoryTable) return;
  if (FUpdateTable.IsEmpty()) DatabaseError("Cannot modify a read-only dataset");
  std::vector<int> match = KeyFields();
  bool keyless = match.empty();
  if (keyless)
    for (int i = 0; i < FieldCount(); ++i) match.push_back(i);
  std::vector<Variant> params;
  AnsiString where = RowCondition(match, original, params);
  if (keyless) CheckSingleRow(DriverConnection(), FUpdateTable, where, params);
  AnsiString sql = "DELETE FROM " + FUpdateTable + where;
  if (Touched(DriverConnection().Execute(sql, params)) == 0) DatabaseError(RowChanged);
}
