/*
 * Works out footer totals on demand. A TDBSum stores no result: each SumValue call takes field,
 * operation and rows afresh from its footer, grid and data set. The collection likewise gathers
 * its items from the footers at each call, and the list itself holds just the active flag.
 */
#include "dbctrls/SumListEh.h"

#include "db/DataSet.h"
#include "dbctrls/DBGridEh.h"
#include "rtl/Exceptions.h"

AnsiString TDBSum::FieldName() const {
  return FFooter->FieldName().IsEmpty() ? FFooter->Column()->FieldName() : FFooter->FieldName();
}

TGroupOperation TDBSum::GroupOperation() const {
  switch (FFooter->ValueType()) {
    case fvtAvg: return goAvg;
    case fvtCount: return goCount;
    default: return goSum;
  }
}

Currency TDBSum::SumValue() const {
  TDBGridEh* grid = FFooter->Column()->Grid();
  if (!grid->SumList()->Active() || !grid->Active()) return Currency();
  TDataSet* ds = grid->DataSet();
  int rows = ds->ViewCount();
  TGroupOperation operation = GroupOperation();
  // Counted before the field lookup, so a count footer needs no existing field.
  if (operation == goCount) return Currency(rows);
  TField* field = ds->FindField(FieldName());
  if (!field) return Currency();
  Currency sum;
  int counted = 0;
  TDataSet::TReadRowScope scope(ds, 0);
  for (int row = 0; row < rows; ++row) {
    ds->SetReadRow(row);
    // Nulls stay out of both sum and counted: 10, null, 20 averages 30 / 2 = 15, not 10.
    if (field->IsNull()) continue;
    sum += field->AsCurrency();
    ++counted;
  }
  // Without a non-null value counted is 0, and zero is returned instead of dividing by it.
  if (operation == goAvg) return counted == 0 ? Currency() : sum / Currency(counted);
  return sum;
}

std::vector<TDBSum*> TDBSumCollection::Items() const {
  std::vector<TDBSum*> items;
  TDBGridColumnsEh* columns = FGrid->Columns();
  for (int i = 0; i < columns->Count(); ++i) {
    TColumnEh* column = columns->Items(i);
    if (TDBSum* sum = column->Footer()->SumItem()) items.push_back(sum);
    for (int f = 0; f < column->Footers()->Count(); ++f)
      if (TDBSum* sum = column->Footers()->Items(f)->SumItem()) items.push_back(sum);
  }
  return items;
}

TDBSum* TDBSumCollection::Items(int index) const {
  std::vector<TDBSum*> items = Items();
  if (index < 0 || index >= static_cast<int>(items.size())) throw EInvalidOperation("Sum item index out of range");
  return items[static_cast<size_t>(index)];
}

void TDBGridEhSumList::SetActive(bool active) {
  if (FActive == active) return;
  FActive = active;
  FGrid->ColumnChanged();
}

void TDBGridEhSumList::RecalcAll() { FGrid->ColumnChanged(); }
