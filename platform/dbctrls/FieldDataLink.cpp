/*
 * Keeps a field looked up by name and a flag for input not yet written, which decides whether the
 * control is asked for its text. A new name, activation or layout looks the field up again, clears
 * the flag and fires OnDataChange, so pending input is dropped.
 */
#include "dbctrls/FieldDataLink.h"

void TFieldDataLink::SetFieldName(const AnsiString& name) {
  if (FFieldName == name) return;
  FFieldName = name;
  FindField();
  RecordChanged(nullptr);
}

void TFieldDataLink::FindField() {
  TDataSet* ds = Active() ? DataSet() : nullptr;
  FField = ds && !FFieldName.IsEmpty() ? ds->FindField(FFieldName) : nullptr;
}

bool TFieldDataLink::CanModify() const {
  return Active() && !ReadOnly && FField && !FField->ReadOnly && DataSet()->CanModify();
}

bool TFieldDataLink::Edit() {
  if (!CanModify()) return false;
  return TDataLink::Edit();
}

void TFieldDataLink::Reset() {
  FModified = false;
  if (OnDataChange) OnDataChange();
}

void TFieldDataLink::ActiveChanged() {
  FindField();
  FModified = false;
  if (OnActiveChange) OnActiveChange();
  if (OnDataChange) OnDataChange();
}

void TFieldDataLink::LayoutChanged() {
  FindField();
  RecordChanged(nullptr);
}

void TFieldDataLink::RecordChanged(TField* field) {
  // Null stands for the whole record; a change of another field leaves the pending input alone.
  if (field && field != FField) return;
  FModified = false;
  if (OnDataChange) OnDataChange();
}

void TFieldDataLink::EditingChanged() {
  if (OnEditingChange) OnEditingChange();
}

void TFieldDataLink::UpdateData() {
  if (!FModified) return;
  if (FField && OnUpdateData) OnUpdateData();
  FModified = false;
}
