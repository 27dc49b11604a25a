#pragma once
// What every data-aware edit shares: the field link, the field's value shown in the text, the
// record put into edit by the user's first key (or the key refused), the text written back when
// the record is posted or the control is left, and Esc restoring the field's value.
//
// Text set from the field fires OnChange (as the class library's data-aware edits do) but is no
// input of the user.
#include <memory>

#include "dbctrls/FieldDataLink.h"
#include "vcl/StdCtrls.h"

template <class Base>
class TDataAwareEdit : public Base {
 public:
  explicit TDataAwareEdit(TComponent* AOwner) : Base(AOwner), FDataLink(std::make_unique<TFieldDataLink>()) {
    FDataLink->OnDataChange = [this] { DataChange(); };
    FDataLink->OnUpdateData = [this] { UpdateData(); };
    FDataLink->OnEditingChange = [this] { this->Invalidate(); };
  }
  ~TDataAwareEdit() override {
    FDataLink->OnDataChange = nullptr;
    FDataLink->OnUpdateData = nullptr;
    FDataLink->OnEditingChange = nullptr;
  }

  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* source) { FDataLink->SetDataSource(source); }
  const AnsiString& DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const AnsiString& name) { FDataLink->SetFieldName(name); }
  TField* Field() const { return FDataLink->Field(); }
  TFieldDataLink* DataLink() const { return FDataLink.get(); }
  bool Bound() const { return FDataLink->DataSource() != nullptr; }

 protected:
  // The text the control shows for the field's value.
  virtual AnsiString FieldText(TField* field) const { return field->Text(); }
  // Writes the control's input into the field.
  virtual void WriteField(TField* field) { field->SetText(this->Text()); }
  // Whether a typed character changes the text (and so needs the record in edit).
  virtual bool KeyEdits(char key) const {
    unsigned char c = static_cast<unsigned char>(key);
    return c >= 32 || c == 8 || c == 22 || c == 24;
  }
  // Shows the field's value (or, unbound, keeps the text).
  virtual void DataChange() {
    if (!Bound()) return;
    TField* field = Field();
    ShowFromData(field ? FieldText(field) : AnsiString());
  }
  void ShowFromData(const AnsiString& text) {
    FFromData = true;
    try {
      this->SetText(text);
    } catch (...) {
      FFromData = false;
      throw;
    }
    FFromData = false;
  }
  void UpdateData() {
    if (TField* field = Field()) WriteField(field);
  }
  // The user's input is about to change the value: unbound always, bound only when the record can
  // be put into edit.
  bool BeginInput() {
    if (this->ReadOnly()) return false;
    if (!Bound()) return true;
    return FDataLink->Edit();
  }

  void Change() override {
    if (!FFromData && Bound()) FDataLink->Modified();
    Base::Change();
  }
  void DefaultKeyPress(char& key) override {
    unsigned char c = static_cast<unsigned char>(key);
    if (c == 27) {
      if (Bound() && FDataLink->IsModified()) {
        FDataLink->Reset();
        this->SelectAll();
      }
      return;
    }
    if (KeyEdits(key) && Bound() && !BeginInput()) return;
    Base::DefaultKeyPress(key);
  }
  void TextInput(const AnsiString& text) override {
    if (Bound() && !BeginInput()) return;
    Base::TextInput(text);
  }
  void DefaultKeyDown(WORD& key, TShiftState shift) override {
    if (key == VK_DELETE && Bound() && !BeginInput()) return;
    Base::DefaultKeyDown(key, shift);
  }
  void DoExit() override {
    // The input goes into the field (not posted) when the user leaves.
    if (Bound() && FDataLink->Editing()) FDataLink->UpdateRecord();
    Base::DoExit();
  }

  std::unique_ptr<TFieldDataLink> FDataLink;
  bool FFromData = false;
};
