/*
 * Implements a combo box that can map item texts to keys, a number edit with steps and bounds, and
 * a check box. FieldText or DataChange brings the field's value into the control; the two edits
 * send it back through WriteField, while the check box writes at each toggle. User actions run
 * inside RunUserAction, and where a button has a default action its OnClick goes first and can
 * suppress it. Handlers may destroy the control, so a TComponentWatch is asked before members are
 * used again.
 */
#include "dbctrls/DBCtrlsEh.h"

#include <algorithm>

#include "rtl/Exceptions.h"
#include "rtl/Format.h"

namespace {

// Runs a pressed button's OnClick through a copy, since the handler may replace it; whether it
// handled the press.
bool FireEditButton(TEditButtonEh* button) {
  bool handled = false;
  if (button->OnClick) {
    TButtonClickEventEh handler = button->OnClick;
    handler(button, handled);
  }
  return handled;
}

// The user presses button `index` of `buttons`: its OnClick, when the button is there, visible
// and enabled.
void ClickEditButtons(TEditButtonsEh* buttons, int index) {
  if (index < 0 || index >= buttons->Count()) return;
  TEditButtonEh* button = buttons->Items(index);
  if (!button->Visible() || !button->Enabled()) return;
  FireEditButton(button);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TDBComboBoxEh

TDBComboBoxEh::TDBComboBoxEh(TComponent* AOwner)
    : TDataAwareEdit<TCustomEdit>(AOwner),
      FItems(std::make_unique<TControlStrings>([this] { Notify(&TComponentAdapter::ItemsChanged); })),
      FKeyItems(std::make_unique<TControlStrings>([this] { DataChange(); })),
      FEditButton(std::make_unique<TEditButtonEh>([this] { ButtonsChanged(); })),
      FEditButtons(std::make_unique<TEditButtonsEh>([this] { ButtonsChanged(); })) {
  SetBounds(0, 0, 121, 21);
  SetColor(clWindow);
  SetTabStop(true);
}

TDBComboBoxEh::~TDBComboBoxEh() = default;

void TDBComboBoxEh::ButtonsChanged() { Notify(&TComponentAdapter::StateChanged); }

// No index is stored: it is looked up from the text, so typing an item's text selects that item
// too.
int TDBComboBoxEh::ItemIndex() const { return FItems->IndexOf(Text()); }

void TDBComboBoxEh::SetItemIndex(int index) {
  // An index outside the list empties the text.
  StoreText(index >= 0 && index < FItems->Count() ? FItems->Strings(index) : AnsiString());
  Notify(&TComponentAdapter::StateChanged);
}

// Pairs items and keys by position: with items Open, Closed and keys O, C, the text Closed gives
// C. A text without a key stands for itself, and an empty one is NULL.
Variant TDBComboBoxEh::Value() const {
  if (Text().IsEmpty()) return Variant::Null();
  int index = ItemIndex();
  if (FKeyItems->Count() > 0 && index >= 0 && index < FKeyItems->Count()) return Variant(FKeyItems->Strings(index));
  return Variant(Text());
}

// The reverse of Value: a stored C shows Closed. A key missing from the list, or one without an
// item at its position, falls back to the field's own text.
AnsiString TDBComboBoxEh::FieldText(TField* field) const {
  if (FKeyItems->Count() > 0 && !field->IsNull()) {
    int index = FKeyItems->IndexOf(field->AsString());
    if (index >= 0 && index < FItems->Count()) return FItems->Strings(index);
  }
  return field->Text();
}

void TDBComboBoxEh::WriteField(TField* field) {
  if (FKeyItems->Count() > 0) {
    // The field gets the key, not the text shown. Without keys, SetText below gives the field's
    // OnSetText its turn.
    field->SetValue(Value());
    return;
  }
  field->SetText(Text());
}

void TDBComboBoxEh::DropDown(bool down) {
  // Asking for the present state does nothing, so each event fires once per change.
  if (FDroppedDown == down) return;
  FDroppedDown = down;
  Notify(&TComponentAdapter::StateChanged);
  // FDroppedDown is already updated when the handler runs, and nothing is touched after it.
  TNotifyEvent handler = down ? OnDropDown : OnCloseUp;
  if (handler) handler(this);
}

void TDBComboBoxEh::Choose(int index) {
  // BeginInput comes last in the test, so a bad index does not start an edit.
  if (index < 0 || index >= FItems->Count() || !BeginInput()) return;
  TComponentWatch watch(this);
  SetText(FItems->Strings(index));
  if (watch.Alive()) Modified = true;
}

void TDBComboBoxEh::UserClickEditButton() {
  RunUserAction([this] {
    TComponentWatch watch(this);
    FocusByUser();
    if (!watch.Alive() || !FEditButton->Visible() || !FEditButton->Enabled()) return;
    bool handled = FireEditButton(FEditButton.get());
    // The default action: the list opens or closes only if OnClick left the press unhandled, there
    // are items and the control is not read-only.
    if (watch.Alive() && !handled && FItems->Count() > 0 && !ReadOnly()) DropDown(!FDroppedDown);
  });
}

void TDBComboBoxEh::UserClickEditButtons(int index) {
  RunUserAction([this, index] { ClickEditButtons(FEditButtons.get(), index); });
}

// Opens the list, picks and closes it as a user would, so OnDropDown and OnCloseUp run around the
// choice. The list closes even when Choose refuses.
void TDBComboBoxEh::UserChoose(int index) {
  RunUserAction([this, index] {
    TComponentWatch watch(this);
    FocusByUser();
    if (!watch.Alive()) return;
    DropDown(true);
    if (watch.Alive()) Choose(index);
    if (watch.Alive()) DropDown(false);
  });
}

void TDBComboBoxEh::DefaultKeyDown(WORD& key, TShiftState shift) {
  bool toggle = (key == VK_DOWN && shift.Contains(ssAlt)) || key == VK_F4;
  // Alt+Down and F4 end here even when the list cannot open; they do not reach the base class.
  if (toggle) {
    if (FEditButton->Visible() && FItems->Count() > 0 && !ReadOnly()) DropDown(!FDroppedDown);
    return;
  }
  if (key == VK_UP || key == VK_DOWN) return;
  TDataAwareEdit<TCustomEdit>::DefaultKeyDown(key, shift);
}

void TDBComboBoxEh::DoExit() {
  // The list closes before the base class handles the exit. OnCloseUp can run here if it was open.
  DropDown(false);
  TDataAwareEdit<TCustomEdit>::DoExit();
}

// ---------------------------------------------------------------------------------------------
// TDBNumberEditEh

TDBNumberEditEh::TDBNumberEditEh(TComponent* AOwner)
    : TDataAwareEdit<TCustomEdit>(AOwner),
      FEditButton(std::make_unique<TEditButtonEh>([this] { Notify(&TComponentAdapter::StateChanged); })),
      FEditButtons(std::make_unique<TEditButtonsEh>([this] { Notify(&TComponentAdapter::StateChanged); })) {
  SetBounds(0, 0, 121, 21);
  SetColor(clWindow);
  SetTabStop(true);
  FEditButton->SetStyle(ebsUpDownEh);
  // Hidden at first, and UserClickUpDown does nothing until the button is shown; the arrow keys
  // step regardless.
  FEditButton->SetVisible(false);
}

TDBNumberEditEh::~TDBNumberEditEh() = default;

AnsiString TDBNumberEditEh::FormatValue(double value) const {
  // 2 decimal places give the format 0.00, none give 0.
  AnsiString format = DecimalPlaces > 0 ? "0." + AnsiString(static_cast<size_t>(DecimalPlaces), '0') : "0";
  return FormatCurr(format, Currency(value));
}

Variant TDBNumberEditEh::Value() const {
  AnsiString text = Text().Trim();
  Currency value;
  // Text that is no number reads as NULL, just like an empty one.
  if (text.IsEmpty() || !Currency::TryParse(text, value)) return Variant::Null();
  // Without decimal places a whole amount becomes an integer: 5 is held as 50000, which the scale
  // of 10000 divides evenly. With DecimalPlaces 2 the same text stays Currency.
  if (DecimalPlaces <= 0 && value.Val % Currency::Scale == 0) return Variant(static_cast<long long>(value.ToInt64()));
  return Variant(value);
}

void TDBNumberEditEh::SetValue(const Variant& value) {
  if (value.IsBlank()) {
    SetText(AnsiString());
    return;
  }
  // The Currency goes straight to FormatCurr; FormatValue would take it through a double.
  AnsiString format = DecimalPlaces > 0 ? "0." + AnsiString(static_cast<size_t>(DecimalPlaces), '0') : "0";
  SetText(FormatCurr(format, value.AsCurrency()));
}

// DecimalPlaces alone sets the format here; the field's DisplayFormat and OnGetText play no part.
AnsiString TDBNumberEditEh::FieldText(TField* field) const {
  if (field->IsNull()) return AnsiString();
  AnsiString format = DecimalPlaces > 0 ? "0." + AnsiString(static_cast<size_t>(DecimalPlaces), '0') : "0";
  return FormatCurr(format, field->AsCurrency());
}

void TDBNumberEditEh::WriteField(TField* field) {
  Variant value = Value();
  if (value.IsBlank())
    field->Clear();
  else
    field->SetValue(value);
}

void TDBNumberEditEh::Step(bool up) {
  if (!BeginInput()) return;
  Variant current = Value();
  // An empty edit counts from MinValue when bounded, else from 0.
  double value = current.IsBlank() ? (Bounded() ? MinValue : 0) : current.AsDouble();
  double next = value + (up ? Increment : -Increment);
  if (Bounded()) next = std::clamp(next, MinValue, MaxValue);
  // At a MaxValue of 10, a step up is clamped back to 10 and leaves text and Modified alone. An
  // empty edit goes on even then: with MinValue 1, a step down writes 1.
  if (!current.IsBlank() && next == value) return;
  TComponentWatch watch(this);
  SetText(FormatValue(next));
  if (watch.Alive()) Modified = true;
}

void TDBNumberEditEh::UserClickUpDown(bool up) {
  RunUserAction([this, up] {
    TComponentWatch watch(this);
    FocusByUser();
    if (!watch.Alive() || !FEditButton->Visible() || !FEditButton->Enabled()) return;
    // The button's OnClick is not told the direction; it can only take over the press by setting
    // handled, which skips the step.
    bool handled = FireEditButton(FEditButton.get());
    if (watch.Alive() && !handled) Step(up);
  });
}

void TDBNumberEditEh::UserClickEditButtons(int index) {
  RunUserAction([this, index] { ClickEditButtons(FEditButtons.get(), index); });
}

void TDBNumberEditEh::DefaultKeyDown(WORD& key, TShiftState shift) {
  if (key == VK_UP || key == VK_DOWN) {
    // The arrows end here and do not reach the base class.
    Step(key == VK_UP);
    return;
  }
  TDataAwareEdit<TCustomEdit>::DefaultKeyDown(key, shift);
}

void TDBNumberEditEh::DefaultKeyPress(char& key) {
  unsigned char c = static_cast<unsigned char>(key);
  bool digit = c >= '0' && c <= '9';
  bool point = c == '.' && DecimalPlaces > 0 && Text().find('.') == AnsiString::npos;
  // Control characters such as backspace pass. A point needs decimal places and may occur once.
  // The position of a minus is not checked, since DoExit empties a text that is no number.
  if (c >= 32 && !digit && c != '-' && !point) return;
  TDataAwareEdit<TCustomEdit>::DefaultKeyPress(key);
}

// Text arriving this way is dropped, so it cannot bypass the character filter of DefaultKeyPress.
void TDBNumberEditEh::TextInput(const AnsiString&) {}

// Normalises the text before the base class handles the exit. With DecimalPlaces 2 and bounds 0 to
// 10, 3.5 becomes 3.50, 12 becomes 10.00 and a lone minus becomes empty.
void TDBNumberEditEh::DoExit() {
  Variant value = Value();
  if (!Text().IsEmpty()) {
    AnsiString text;
    if (!value.IsBlank()) {
      double number = value.AsDouble();
      if (Bounded()) number = std::clamp(number, MinValue, MaxValue);
      text = FormatValue(number);
    }
    // Only a real difference counts as a modification, so leaving an already formatted value
    // changes nothing.
    if (text != Text()) {
      TComponentWatch watch(this);
      SetText(text);
      if (!watch.Alive()) return;
      Modified = true;
    }
  }
  TDataAwareEdit<TCustomEdit>::DoExit();
}

// ---------------------------------------------------------------------------------------------
// TDBCheckBoxEh

TDBCheckBoxEh::TDBCheckBoxEh(TComponent* AOwner)
    : TCustomCheckBox(AOwner), FDataLink(std::make_unique<TFieldDataLink>()) {
  FDataLink->OnDataChange = [this] { DataChange(); };
}

// The callback captures this, so it is detached before the members are destroyed.
TDBCheckBoxEh::~TDBCheckBoxEh() { FDataLink->OnDataChange = nullptr; }

void TDBCheckBoxEh::DataChange() {
  // Without a data source the box keeps the state it was given.
  if (!FDataLink->DataSource()) return;
  TField* field = Field();
  TCheckBoxState state = cbUnchecked;
  if (field && !field->IsNull()) {
    AnsiString text = field->AsString();
    // The configured texts are tried first, ignoring case; AsBoolean decides just for values that
    // match neither. NULL shows unchecked unless AllowGrayed is set.
    if (SameText(text, ValueChecked))
      state = cbChecked;
    else if (SameText(text, ValueUnchecked))
      state = cbUnchecked;
    else
      state = field->AsBoolean() ? cbChecked : cbUnchecked;
  } else if (field && AllowGrayed) {
    state = cbGrayed;
  }
  SetState(state);
}

void TDBCheckBoxEh::Toggle() {
  if (ReadOnly) return;
  bool bound = FDataLink->DataSource() != nullptr;
  // A bound box needs the record in edit mode first; if that is refused, the tick stays as it was.
  if (bound && !FDataLink->Edit()) return;
  TComponentWatch watch(this);
  TCustomCheckBox::Toggle();
  if (!watch.Alive() || !bound) return;
  // The field is fetched after the toggle, whose handlers may have changed the binding, and gets
  // the configured text through SetText, so OnSetText applies.
  if (TField* field = Field()) field->SetText(Checked() ? ValueChecked : ValueUnchecked);
}
