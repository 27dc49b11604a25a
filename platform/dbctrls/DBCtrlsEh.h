#pragma once
// The edits with buttons of the grid library: a combo box over an edit, a number editor and a
// check box, each either bound to a field (DataSource, DataField) or holding its own value.
#include <memory>

#include "dbctrls/DataAwareEdit.h"
#include "dbctrls/EditButtonsEh.h"
#include "rtl/Variant.h"

// An edit whose text may be chosen from Items. Setting Text by code fires OnChange (it is an
// edit); setting ItemIndex by code fires nothing; a choice of the user fires OnChange.
// Up and Down do not change the text (the screens use them to move the focus); Alt+Down and F4
// drop the list down.
class TDBComboBoxEh : public TDataAwareEdit<TCustomEdit> {
 public:
  explicit TDBComboBoxEh(TComponent* AOwner);
  ~TDBComboBoxEh() override;

  // The texts offered.
  TStrings* Items() const { return FItems.get(); }
  // The values stored for the items, line by line; empty: the texts themselves.
  TStrings* KeyItems() const { return FKeyItems.get(); }
  // The item equal to the text; -1 when none.
  int ItemIndex() const;
  void SetItemIndex(int index);
  // The key of the text (its item's key), else the text; Null for an empty text.
  Variant Value() const;
  // The drop-down button (visible by default) and further buttons.
  TEditButtonEh* EditButton() const { return FEditButton.get(); }
  TEditButtonsEh* EditButtons() const { return FEditButtons.get(); }
  bool DroppedDown() const { return FDroppedDown; }
  int DropDownCount = 8;
  // The user's text must be one of the items.
  bool LimitTextToListValues = false;

  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;

  // The user presses the drop-down button: its OnClick, then (unhandled, with items) the list
  // opens or closes.
  void UserClickEditButton();
  // The user presses button `index` of EditButtons.
  void UserClickEditButtons(int index);
  // The user chooses an item from the list: OnChange; nothing when the edit is read-only or the
  // record cannot be edited.
  void UserChoose(int index);

 protected:
  AnsiString FieldText(TField* field) const override;
  void WriteField(TField* field) override;
  void DefaultKeyDown(WORD& key, TShiftState shift) override;
  void DoExit() override;

 private:
  void Choose(int index);
  void DropDown(bool down);
  void ButtonsChanged();
  std::unique_ptr<TControlStrings> FItems;
  std::unique_ptr<TControlStrings> FKeyItems;
  std::unique_ptr<TEditButtonEh> FEditButton;
  std::unique_ptr<TEditButtonsEh> FEditButtons;
  bool FDroppedDown = false;
};

// An edit for a number. Value is Null for an empty text. Setting Value by code shows it with
// DecimalPlaces decimals and fires OnChange; it is not clamped to MinValue..MaxValue. The user's
// typing takes digits, a minus sign and (with decimals) one '.'; Up and Down, and the up-down
// button, step by Increment within MinValue..MaxValue (no bounds when both are equal); leaving
// the edit brings a typed value within them.
class TDBNumberEditEh : public TDataAwareEdit<TCustomEdit> {
 public:
  explicit TDBNumberEditEh(TComponent* AOwner);
  ~TDBNumberEditEh() override;

  Variant Value() const;
  void SetValue(const Variant& value);
  int DecimalPlaces = 2;
  double MinValue = 0;
  double MaxValue = 0;
  double Increment = 1;
  // The main button (up-down arrows, hidden by default) and further buttons (plus, minus ...).
  TEditButtonEh* EditButton() const { return FEditButton.get(); }
  TEditButtonsEh* EditButtons() const { return FEditButtons.get(); }

  // The user presses the up (true) or down arrow of the up-down button.
  void UserClickUpDown(bool up);
  // The user presses button `index` of EditButtons: its OnClick.
  void UserClickEditButtons(int index);

 protected:
  AnsiString FieldText(TField* field) const override;
  void WriteField(TField* field) override;
  void DefaultKeyDown(WORD& key, TShiftState shift) override;
  void DefaultKeyPress(char& key) override;
  void TextInput(const AnsiString& text) override;
  void DoExit() override;

 private:
  bool Bounded() const { return MinValue < MaxValue; }
  AnsiString FormatValue(double value) const;
  // Steps the value as the user does (Modified, OnChange).
  void Step(bool up);
  std::unique_ptr<TEditButtonEh> FEditButton;
  std::unique_ptr<TEditButtonsEh> FEditButtons;
};

// A check box on a flag field: ValueChecked / ValueUnchecked are the field texts of the two
// states. The field's value sets the state (OnClick fires, as for any change of Checked); the
// user's click puts the record into edit first and is refused when it cannot be edited.
class TDBCheckBoxEh : public TCustomCheckBox {
 public:
  explicit TDBCheckBoxEh(TComponent* AOwner);
  ~TDBCheckBoxEh() override;

  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* source) { FDataLink->SetDataSource(source); }
  const AnsiString& DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const AnsiString& name) { FDataLink->SetFieldName(name); }
  TField* Field() const { return FDataLink->Field(); }
  AnsiString ValueChecked = "True";
  AnsiString ValueUnchecked = "False";
  bool ReadOnly = false;

 protected:
  void Toggle() override;

 private:
  void DataChange();
  std::unique_ptr<TFieldDataLink> FDataLink;
};
