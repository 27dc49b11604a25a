/*
 * Switches between display and edit text, and fits the length limit to the field before the base
 * class refreshes the control.
 */
#include "dbctrls/DBCtrls.h"

AnsiString TDBEdit::FieldText(TField* field) const {
  return DataLink()->Editing() ? field->Text() : field->DisplayText();
}

void TDBEdit::DataChange() {
  TField* field = Field();
  // FAutoMaxLength marks a limit set here, which a later field's size may replace.
  if (field && field->DataType() == ftString && field->Size() > 0 && (MaxLength() == 0 || FAutoMaxLength)) {
    SetMaxLength(field->Size());
    FAutoMaxLength = true;
  }
  TDataAwareEdit<TCustomEdit>::DataChange();
}
