#pragma once
// The class library's data-aware edit and memo: the text of one field of the current record.
#include "dbctrls/DataAwareEdit.h"

class TDBEdit : public TDataAwareEdit<TCustomEdit> {
 public:
  explicit TDBEdit(TComponent* AOwner) : TDataAwareEdit<TCustomEdit>(AOwner) {}

 protected:
  // The field's display text, its edit text while the record is edited; a string field also
  // limits the input to its size (unless MaxLength was set).
  AnsiString FieldText(TField* field) const override;
  void DataChange() override;

 private:
  bool FAutoMaxLength = false;
};

class TDBMemo : public TDataAwareEdit<TMemo> {
 public:
  explicit TDBMemo(TComponent* AOwner) : TDataAwareEdit<TMemo>(AOwner) {}

 protected:
  AnsiString FieldText(TField* field) const override { return field->AsString(); }
  void WriteField(TField* field) override { field->SetAsString(Text()); }
  bool KeyEdits(char key) const override {
    return TDataAwareEdit<TMemo>::KeyEdits(key) || (key == '\r' && WantReturns) || (key == '\t' && WantTabs);
  }
};
