#pragma once
// The link of a control that shows one field of its data source's current record (an edit, a
// memo, a check box): it finds the field by name, tells the control when the value changes and
// asks it for its input when the record is written.
#include <functional>

#include "db/DataSource.h"

class TFieldDataLink : public TDataLink {
 public:
  const AnsiString& FieldName() const { return FFieldName; }
  void SetFieldName(const AnsiString& name);
  // The field of that name in the open data set; null otherwise.
  TField* Field() const { return FField; }
  // The field can take input: the link is active and neither it nor the field is read-only, and
  // the data set can be modified.
  bool CanModify() const;
  // Puts the record into edit for the control's input (when AutoEdit allows); false when the
  // input must be refused.
  bool Edit();
  // The control changed its value: it is written at the next UpdateRecord.
  void Modified() { FModified = true; }
  bool IsModified() const { return FModified; }
  // Drops the control's change and shows the field's value again.
  void Reset();

  std::function<void()> OnDataChange;
  std::function<void()> OnEditingChange;
  std::function<void()> OnUpdateData;
  std::function<void()> OnActiveChange;

 protected:
  void ActiveChanged() override;
  void LayoutChanged() override;
  void DataSetChanged() override { RecordChanged(nullptr); }
  void RecordChanged(TField* field) override;
  void EditingChanged() override;
  void UpdateData() override;

 private:
  void FindField();
  AnsiString FFieldName;
  TField* FField = nullptr;
  bool FModified = false;
};
