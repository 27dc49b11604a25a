#include "StdCtrls.h"

#include <algorithm>
#include <cstdlib>

#include "rtl/CodePage.h"
#include "vcl/Application.h"
#include "vcl/Clipboard.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx. In the pair C3 A9, C3 starts the character and
// A9 continues it.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Caret steps over whole characters; a CR LF pair counts as one.
int PreviousPosition(const AnsiString& s, int pos) {
  if (pos <= 0) return 0;
  --pos;
  // pos has already moved back one byte here. In "a\r\nb", going back from 3 finds the line feed
  // at 2 and the carriage return at 1, and gives 1.
  if (pos > 0 && s.At0(static_cast<size_t>(pos)) == '\n' && s.At0(static_cast<size_t>(pos - 1)) == '\r') return pos - 1;
  while (pos > 0 && IsContinuation(s.At0(static_cast<size_t>(pos)))) --pos;
  return pos;
}

int NextPosition(const AnsiString& s, int pos) {
  int n = s.Length();
  if (pos >= n) return n;
  // The mirror of PreviousPosition: in "a\r\nb", position 1 goes on to 3, so the caret never steps
  // between the two bytes.
  if (s.At0(static_cast<size_t>(pos)) == '\r' && pos + 1 < n && s.At0(static_cast<size_t>(pos + 1)) == '\n')
    return pos + 2;
  ++pos;
  while (pos < n && IsContinuation(s.At0(static_cast<size_t>(pos)))) ++pos;
  return pos;
}

// The nearest position at or before pos that starts a character.
int Boundary(const AnsiString& s, int pos) {
  // The length itself is a valid position, after the last character, and At0 is not read there.
  pos = std::clamp(pos, 0, s.Length());
  while (pos > 0 && pos < s.Length() && IsContinuation(s.At0(static_cast<size_t>(pos)))) --pos;
  return pos;
}

// Goes back until the byte before pos is a line break or the text begins, so a position already at
// a line start stays put.
int LineStart(const AnsiString& s, int pos) {
  while (pos > 0 && s.At0(static_cast<size_t>(pos - 1)) != '\n' && s.At0(static_cast<size_t>(pos - 1)) != '\r') --pos;
  return pos;
}

int LineEnd(const AnsiString& s, int pos) {
  int n = s.Length();
  while (pos < n && s.At0(static_cast<size_t>(pos)) != '\r' && s.At0(static_cast<size_t>(pos)) != '\n') ++pos;
  return pos;
}

AnsiString ApplyCase(const AnsiString& s, TEditCharCase charCase) {
  switch (charCase) {
    case ecUpperCase: return UpperCase(s);
    case ecLowerCase: return LowerCase(s);
    default: return s;
  }
}

// What a single-line edit takes of pasted text: the first line.
AnsiString FirstLine(const AnsiString& s) {
  // Text that begins with a line break gives an empty string.
  size_t end = s.find_first_of("\r\n");
  return end == std::string::npos ? s : AnsiString(s.substr(0, end));
}

}  // namespace

// Tells the owning control after the list has done its own work, so the callback reads the new
// contents.
void TControlStrings::Changed() {
  TStringList::Changed();
  if (FChanged) FChanged();
}

// ---------------------------------------------------------------------------------------------
// TCustomLabel

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(0, 0, 65, 13);
  SetParentColor(true);
  AdjustSize();
}

void TCustomLabel::SetAutoSize(bool autoSize) {
  if (FAutoSize == autoSize) return;
  FAutoSize = autoSize;
  AdjustSize();
}

void TCustomLabel::SetAlignment(TAlignment alignment) {
  if (FAlignment == alignment) return;
  FAlignment = alignment;
  Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout layout) {
  if (FLayout == layout) return;
  FLayout = layout;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool wordWrap) {
  if (FWordWrap == wordWrap) return;
  FWordWrap = wordWrap;
  AdjustSize();
  // AdjustSize does nothing once wrapping is on, so the repaint has to be asked for separately.
  Invalidate();
}

void TCustomLabel::SetTransparent(bool transparent) {
  if (FTransparent == transparent) return;
  FTransparent = transparent;
  Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* control) {
  if (FFocusControl == control) return;
  // Only the current focus control is watched for destruction; Notification then clears the
  // pointer.
  if (FFocusControl) RemoveFreeNotification(FFocusControl);
  FFocusControl = control;
  if (control) FreeNotification(control);
}

void TCustomLabel::Notification(TComponent* component, bool inserted) {
  TGraphicControl::Notification(component, inserted);
  if (!inserted && component == FFocusControl) FFocusControl = nullptr;
}

void TCustomLabel::TextChanged() {
  TGraphicControl::TextChanged();
  AdjustSize();
}

void TCustomLabel::FontChanged() {
  TGraphicControl::FontChanged();
  AdjustSize();
}

// A wrapped label keeps the size it was given. The text is measured as Paint draws it, without
// accelerator marks, so "&File" gets the width of "File".
void TCustomLabel::AdjustSize() {
  if (!FAutoSize || FWordWrap) return;
  AnsiString shown = ShowAccelChar ? StripHotkey(Caption()) : Caption();
  SetBounds(Left(), Top(), TextWidthOf(*Font(), shown), TextHeightOf(*Font()));
}

void TCustomLabel::Paint() {
  TCanvas* canvas = Canvas();
  if (!FTransparent) canvas->FillRect(ClientRect());
  AnsiString shown = ShowAccelChar ? StripHotkey(Caption()) : Caption();
  int width = canvas->TextWidth(shown);
  // The offset shares out the free width: a text 40 wide in a label 100 wide starts at 60 when
  // right-justified and at 30 when centred. The vertical offset works the same way.
  int x = FAlignment == taRightJustify ? Width() - width : FAlignment == taCenter ? (Width() - width) / 2 : 0;
  int height = canvas->TextHeight(shown);
  int y = FLayout == tlBottom ? Height() - height : FLayout == tlCenter ? (Height() - height) / 2 : 0;
  canvas->TextRect(ClientRect(), x, y, shown);
}

// ---------------------------------------------------------------------------------------------
// TCustomEdit

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 121, 21);
  SetColor(clWindow);
  SetTabStop(true);
}

void TCustomEdit::SetMaxLength(int maxLength) {
  if (FMaxLength == maxLength) return;
  // A negative limit is stored as 0, which Fit takes as no limit. Text already present is not
  // shortened.
  FMaxLength = std::max(maxLength, 0);
  Notify(&TComponentAdapter::StateChanged);
}

void TCustomEdit::SetReadOnly(bool readOnly) {
  if (FReadOnly == readOnly) return;
  FReadOnly = readOnly;
  Notify(&TComponentAdapter::StateChanged);
}

void TCustomEdit::SetCharCase(TEditCharCase charCase) {
  if (FCharCase == charCase) return;
  FCharCase = charCase;
  // Going back to ecNormal leaves the text as it was converted.
  if (charCase != ecNormal) SetText(ApplyCase(Text(), charCase));
  Notify(&TComponentAdapter::StateChanged);
}

void TCustomEdit::SetPasswordChar(char passwordChar) {
  if (FPasswordChar == passwordChar) return;
  FPasswordChar = passwordChar;
  Notify(&TComponentAdapter::StateChanged);
}

// The anchor is the fixed end of a selection and the caret the moving one, in either order. Anchor
// 5 with caret 2 gives start 2 and length 3.
int TCustomEdit::SelStart() const { return std::min(FAnchor, FCaret); }

int TCustomEdit::SelLength() const { return std::abs(FCaret - FAnchor); }

// Both ends are clamped to the text and moved back to a character start, so a selection never
// splits a character. The front end is told only when an end really moved.
void TCustomEdit::Select(int anchor, int caret) {
  anchor = Boundary(Text(), anchor);
  caret = Boundary(Text(), caret);
  if (anchor == FAnchor && caret == FCaret) return;
  FAnchor = anchor;
  FCaret = caret;
  Notify(&TComponentAdapter::StateChanged);
}

void TCustomEdit::SetSelStart(int start) { Select(start, start); }

void TCustomEdit::SetSelLength(int length) {
  int start = SelStart();
  // The selection is rebuilt forwards, with the anchor at its lower end, even if it was made
  // backwards.
  Select(start, start + std::max(length, 0));
}

AnsiString TCustomEdit::SelText() const {
  return Text().substr(static_cast<size_t>(SelStart()), static_cast<size_t>(SelLength()));
}

// The replacement made by code: it ignores ReadOnly, MaxLength and CharCase and leaves Modified
// alone, unlike ReplaceSelection. Replacing "el" in "hello" with "X" gives "hXlo" with the caret
// at 2.
void TCustomEdit::SetSelText(const AnsiString& text) {
  int start = SelStart();
  AnsiString next = Text();
  next.replace(static_cast<size_t>(start), static_cast<size_t>(SelLength()), text);
  StoreText(next);
  int caret = start + text.Length();
  FAnchor = FCaret = Boundary(next, caret);
  Notify(&TComponentAdapter::StateChanged);
  Change();
}

void TCustomEdit::SelectAll() { Select(0, Text().Length()); }

void TCustomEdit::ClearSelection() {
  if (SelLength() > 0) SetSelText(AnsiString());
}

void TCustomEdit::CopyToClipboard() {
  // A control with a password character never puts its text on the clipboard.
  if (SelLength() > 0 && !FPasswordChar) Clipboard()->SetAsText(SelText());
}

void TCustomEdit::CutToClipboard() {
  if (FReadOnly || SelLength() == 0) return;
  CopyToClipboard();
  ReplaceSelection(AnsiString());
}

void TCustomEdit::PasteFromClipboard() {
  if (FReadOnly || !Clipboard()->HasFormat(CF_TEXT)) return;
  AnsiString text = Clipboard()->AsText();
  if (!MultiLine()) text = FirstLine(text);
  AnsiString fitted = Fit(text);
  // Nothing to insert and nothing selected means no edit and no OnChange; with a selection, an
  // empty paste still deletes it.
  if (fitted.IsEmpty() && SelLength() == 0) return;
  ReplaceSelection(fitted);
}

// Case comes first, so the limit applies to the text as it will be stored.
AnsiString TCustomEdit::Fit(const AnsiString& typed) const {
  AnsiString text = ApplyCase(typed, FCharCase);
  if (FMaxLength <= 0) return text;
  // The selection is about to be replaced, so its width counts as free. With a limit of 10, a text
  // of width 10 and 3 of it selected, there is room for 3.
  int room = FMaxLength - (AnsiWidth(Text()) - AnsiWidth(SelText()));
  if (room <= 0) return AnsiString();
  return AnsiCut(text, room);
}

// The common end of typing, pasting, cutting and deleting. It only builds the new text; UserEdited
// stores it, which lets a memo refresh its lines as well.
void TCustomEdit::ReplaceSelection(const AnsiString& text) {
  if (text.IsEmpty() && SelLength() == 0) return;
  int start = SelStart();
  AnsiString next = Text();
  next.replace(static_cast<size_t>(start), static_cast<size_t>(SelLength()), text);
  UserEdited(next, start + text.Length());
}

void TCustomEdit::UserEdited(const AnsiString& text, int caret) {
  StoreText(text);
  FAnchor = FCaret = Boundary(text, caret);
  // Text, caret and Modified are all up to date before Change, so an OnChange handler sees the
  // finished edit.
  Modified = true;
  Notify(&TComponentAdapter::StateChanged);
  Change();
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

void TCustomEdit::TextChanged() {
  TWinControl::TextChanged();
  // Old offsets could lie past the end of the new text, so the caret returns to the start before
  // OnChange runs.
  FAnchor = FCaret = 0;
  Modified = false;
  Change();
}

bool TCustomEdit::WantsKey(WORD key, TShiftState) const {
  return key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN;
}

void TCustomEdit::DefaultKeyDown(WORD& key, TShiftState shift) {
  const AnsiString& text = Text();
  bool extend = shift.Contains(ssShift);
  auto moveTo = [&](int caret) { Select(extend ? FAnchor : caret, caret); };
  switch (key) {
    case VK_LEFT:
      if (!extend && SelLength() > 0)
        moveTo(SelStart());
      else
        moveTo(PreviousPosition(text, FCaret));
      break;
    case VK_RIGHT:
      if (!extend && SelLength() > 0)
        moveTo(SelStart() + SelLength());
      else
        moveTo(NextPosition(text, FCaret));
      break;
    case VK_HOME: moveTo(MultiLine() && !shift.Contains(ssCtrl) ? LineStart(text, FCaret) : 0); break;
    case VK_END: moveTo(MultiLine() && !shift.Contains(ssCtrl) ? LineEnd(text, FCaret) : text.Length()); break;
    case VK_DELETE:
      if (extend) {
        CutToClipboard();
      } else if (!FReadOnly) {
        if (SelLength() == 0) Select(FCaret, NextPosition(text, FCaret));
        ReplaceSelection(AnsiString());
      }
      break;
    case VK_INSERT:
      if (extend)
        PasteFromClipboard();
      else if (shift.Contains(ssCtrl))
        CopyToClipboard();
      break;
    default: break;
  }
}

void TCustomEdit::DefaultKeyPress(char& key) {
  switch (key) {
    case 1:  // Ctrl+A
      SelectAll();
      return;
    case 3:  // Ctrl+C
      CopyToClipboard();
      return;
    case 22:  // Ctrl+V
      PasteFromClipboard();
      return;
    case 24:  // Ctrl+X
      CutToClipboard();
      return;
    case 8:  // Backspace
      if (FReadOnly) return;
      if (SelLength() == 0) Select(PreviousPosition(Text(), FCaret), FCaret);
      ReplaceSelection(AnsiString());
      return;
    default: break;
  }
  if (static_cast<unsigned char>(key) < 32 || FReadOnly) return;
  AnsiString fitted = Fit(AnsiString(key));
  if (!fitted.IsEmpty()) ReplaceSelection(fitted);
}

void TCustomEdit::TextInput(const AnsiString& text) {
  if (FReadOnly) return;
  AnsiString fitted = Fit(text);
  // When the limit leaves no room, the selected text is left as it is.
  if (!fitted.IsEmpty()) ReplaceSelection(fitted);
}

void TCustomEdit::DoEnter() {
  // Focus by mouse puts the caret at the end without selecting; otherwise AutoSelect selects the
  // whole text of a single-line edit. This happens before the base call, so whatever that triggers
  // sees the new selection.
  if (MouseFocusing())
    Select(Text().Length(), Text().Length());
  else if (AutoSelect && !MultiLine())
    SelectAll();
  TWinControl::DoEnter();
}

// ---------------------------------------------------------------------------------------------
// TMemo

TMemo::TMemo(TComponent* AOwner)
    : TCustomEdit(AOwner), FLines(std::make_unique<TControlStrings>([this] { LinesChanged(); })) {
  SetBounds(0, 0, 185, 89);
}

// Carries an edit of the list made by code into the text. FSyncing is set while the memo itself
// fills the list from the text, which stops the two from updating each other in a loop.
void TMemo::LinesChanged() {
  if (FSyncing) return;
  StoreText(FLines->Text());
  Select(std::min(Anchor(), Text().Length()), std::min(Caret(), Text().Length()));
  Notify(&TComponentAdapter::ItemsChanged);
  Change();
}

void TMemo::TakeLinesFromText() {
  FSyncing = true;
  try {
    FLines->SetText(Text());
  } catch (...) {
    // The flag must be dropped on failure too, or later edits of the list would no longer reach
    // the text.
    FSyncing = false;
    throw;
  }
  FSyncing = false;
  Notify(&TComponentAdapter::ItemsChanged);
}

void TMemo::TextChanged() {
  // The lines are refilled before the base class fires OnChange, so a handler finds Lines and Text
  // in agreement.
  TakeLinesFromText();
  TCustomEdit::TextChanged();
}

// Brings the lines up to date first, then lets the base class store the text and report the edit.
void TMemo::UserEdited(const AnsiString& text, int caret) {
  FSyncing = true;
  try {
    FLines->SetText(text);
  } catch (...) {
    FSyncing = false;
    throw;
  }
  FSyncing = false;
  Notify(&TComponentAdapter::ItemsChanged);
  TCustomEdit::UserEdited(text, caret);
}

bool TMemo::WantsKey(WORD key, TShiftState shift) const {
  if (key == VK_RETURN) return WantReturns;
  // Ctrl+Tab is not claimed even with WantTabs.
  if (key == VK_TAB) return WantTabs && !shift.Contains(ssCtrl);
  return TCustomEdit::WantsKey(key, shift);
}

// Moves by lines and keeps the column as a byte count from the line start, cut to the length of
// the target line. In "abcd\r\nxy", Down from 4 has column 4 and next start 6, and stops at the
// line end, 8. Select then corrects an offset that falls inside a character.
void TMemo::DefaultKeyDown(WORD& key, TShiftState shift) {
  if (key != VK_UP && key != VK_DOWN) return TCustomEdit::DefaultKeyDown(key, shift);
  const AnsiString& text = Text();
  int start = LineStart(text, Caret());
  int column = Caret() - start;
  int target = Caret();
  if (key == VK_UP) {
    if (start == 0) return;
    // PreviousPosition steps back over the line break to the end of the line above, from where
    // LineStart finds its beginning.
    int previousStart = LineStart(text, PreviousPosition(text, start));
    target = std::min(previousStart + column, LineEnd(text, previousStart));
  } else {
    int end = LineEnd(text, start);
    if (end == text.Length()) return;
    int nextStart = NextPosition(text, end);
    target = std::min(nextStart + column, LineEnd(text, nextStart));
  }
  Select(shift.Contains(ssShift) ? Anchor() : target, target);
}

void TMemo::DefaultKeyPress(char& key) {
  if (key == '\r') {
    if (WantReturns && !ReadOnly()) {
      // Enter inserts the CR LF pair that the caret steps treat as one break, subject to the
      // length limit like any typing.
      AnsiString fitted = Fit("\r\n");
      if (!fitted.IsEmpty()) SetSelTextByUser(fitted);
    }
    return;
  }
  if (key == '\t') {
    if (WantTabs && !ReadOnly()) {
      AnsiString fitted = Fit("\t");
      if (!fitted.IsEmpty()) SetSelTextByUser(fitted);
    }
    return;
  }
  TCustomEdit::DefaultKeyPress(key);
}

// ---------------------------------------------------------------------------------------------
// Buttons

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) { SetTabStop(true); }

void TButtonControl::DefaultKeyUp(WORD& key, TShiftState shift) {
  // The click comes on release of the space bar, and only with no modifier held.
  if (key == VK_SPACE && shift.Empty()) DoUserClick();
}

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) { SetBounds(0, 0, 75, 25); }

void TButton::SetDefault(bool isDefault) {
  if (FDefault == isDefault) return;
  FDefault = isDefault;
  Notify(&TComponentAdapter::StateChanged);
}

void TButton::SetCancel(bool cancel) {
  if (FCancel == cancel) return;
  FCancel = cancel;
  Notify(&TComponentAdapter::StateChanged);
}

void TButton::Click() {
  // Set before the base Click, so code run by the click can still change the form's result.
  if (TCustomForm* form = GetParentForm(this)) form->ModalResult = ModalResult;
  TButtonControl::Click();
}

bool TButton::DialogKey(WORD key, TShiftState shift) {
  if (!shift.Empty()) return false;
  bool mine = false;
  if (key == VK_RETURN) {
    TCustomForm* form = GetParentForm(this);
    TWinControl* focused = form ? form->ActiveControl() : nullptr;
    // A focused button takes Enter ahead of the default one. The default button acts when the
    // focus is on something other than a TButton, such as an edit, or nowhere.
    mine = focused == this || (FDefault && !dynamic_cast<TButton*>(focused));
  } else if (key == VK_ESCAPE) {
    mine = FCancel;
  }
  // A button that cannot take the focus leaves the key to others.
  if (!mine || !CanFocus()) return false;
  Click();
  return true;
}

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) { SetBounds(0, 0, 97, 17); }

void TCustomCheckBox::SetState(TCheckBoxState state) {
  if (FState == state) return;
  FState = state;
  Notify(&TComponentAdapter::StateChanged);
  // A change made by code counts as a click too. Toggle therefore only sets the state, and a
  // user's click is reported once.
  Click();
}

void TCustomCheckBox::Toggle() {
  switch (FState) {
    case cbUnchecked: SetState(cbChecked); break;
    case cbChecked: SetState(AllowGrayed ? cbGrayed : cbUnchecked); break;
    default: SetState(cbUnchecked); break;
  }
}

void TCustomCheckBox::DoUserClick() { Toggle(); }

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
  SetBounds(0, 0, 113, 17);
  SetTabStop(false);
}

// The radio buttons with the same parent form a group. The siblings' nested calls stop at the
// early return, so only the newly checked button clicks. The tab stop moves with the check mark.
void TRadioButton::SetChecked(bool checked) {
  if (FChecked == checked) return;
  FChecked = checked;
  SetTabStop(checked);
  Notify(&TComponentAdapter::StateChanged);
  if (!checked) return;
  if (TWinControl* parent = Parent()) {
    for (int i = 0; i < parent->ControlCount(); ++i)
      if (auto sibling = dynamic_cast<TRadioButton*>(parent->Controls(i)); sibling && sibling != this)
        sibling->SetChecked(false);
  }
  Click();
}

void TRadioButton::DoUserClick() { SetChecked(true); }

// ---------------------------------------------------------------------------------------------
// TCustomGroupBox

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) { SetBounds(0, 0, 185, 105); }

void TCustomGroupBox::AdjustClientRect(TRect& rect) const {
  rect.Left += 2;
  rect.Right -= 2;
  rect.Bottom -= 2;
  // Room for the caption line above the children: a font 13 high moves the top down by 15.
  rect.Top += TextHeightOf(*Font()) + 2;
}

void TCustomGroupBox::Paint() {
  TCanvas* canvas = Canvas();
  canvas->FillRect(ClientRect());
  // The frame's top edge runs through the middle of the caption's height, and the caption is drawn
  // over it afterwards.
  canvas->FrameRect(Rect(0, canvas->TextHeight("0") / 2, Width(), Height()));
  if (!Caption().IsEmpty()) canvas->TextOut(8, 0, Caption());
}

// ---------------------------------------------------------------------------------------------
// TCustomComboBox

TCustomComboBox::TCustomComboBox(TComponent* AOwner)
    : TWinControl(AOwner), FItems(std::make_unique<TControlStrings>([this] { ItemsChanged(); })) {
  SetBounds(0, 0, 145, 21);
  SetColor(clWindow);
  SetTabStop(true);
}

void TCustomComboBox::SetStyle(TComboBoxStyle style) {
  if (FStyle == style) return;
  FStyle = style;
  // In this style the text can only be that of the chosen item, so typed text that matches none is
  // dropped.
  if (style == csDropDownList) StoreText(FItemIndex >= 0 ? FItems->Strings(FItemIndex) : AnsiString());
  Notify(&TComponentAdapter::StateChanged);
}

void TCustomComboBox::SetItemIndex(int index) {
  if (index < -1 || index >= FItems->Count()) index = -1;
  AnsiString text = index >= 0 ? FItems->Strings(index) : AnsiString();
  // The text is compared as well, so choosing the same index again restores an item's text that
  // has been changed.
  if (index == FItemIndex && text == Text()) return;
  FItemIndex = index;
  StoreText(text);
  Notify(&TComponentAdapter::StateChanged);
}

// A drop-down list accepts only the text of an existing item and ignores the rest. The other
// styles take any text, and the index follows it.
void TCustomComboBox::SetText(const AnsiString& text) {
  if (FStyle == csDropDownList) {
    int index = FItems->IndexOf(text);
    if (index >= 0) SetItemIndex(index);
    return;
  }
  if (text != Text()) StoreText(text);
  MatchText();
}

// Sets the index to the item that equals the text, or to -1 when none does.
void TCustomComboBox::MatchText() {
  int index = FItems->IndexOf(Text());
  if (index == FItemIndex) return;
  FItemIndex = index;
  Notify(&TComponentAdapter::StateChanged);
}

void TCustomComboBox::Clear() {
  FItems->Clear();
  FItemIndex = -1;
  StoreText(AnsiString());
  Notify(&TComponentAdapter::StateChanged);
}

// The index is kept by position, not by text. With index 2 in a drop-down list, inserting an entry
// at the top changes the text to that of the former item 1. An index past the end becomes -1.
void TCustomComboBox::ItemsChanged() {
  Notify(&TComponentAdapter::ItemsChanged);
  if (FItemIndex >= FItems->Count()) {
    FItemIndex = -1;
    if (FStyle == csDropDownList) StoreText(AnsiString());
    Notify(&TComponentAdapter::StateChanged);
  } else if (FItemIndex >= 0 && FStyle == csDropDownList && Text() != FItems->Strings(FItemIndex)) {
    StoreText(FItems->Strings(FItemIndex));
  }
}

void TCustomComboBox::Change() {
  if (OnChange) OnChange(this);
}

void TCustomComboBox::Select() {
  // OnSelect takes the place of OnChange for a chosen item; OnChange runs only when no OnSelect is
  // set.
  if (OnSelect)
    OnSelect(this);
  else
    Change();
}

void TCustomComboBox::DropDown() {
  FDroppedDown = true;
  Notify(&TComponentAdapter::StateChanged);
  if (OnDropDown) OnDropDown(this);
}

void TCustomComboBox::CloseUp() {
  // Makes OnCloseUp run once for each opening, even if a handler has already closed the list.
  if (!FDroppedDown) return;
  FDroppedDown = false;
  Notify(&TComponentAdapter::StateChanged);
  if (OnCloseUp) OnCloseUp(this);
}

// The index must be valid. Index and text are stored before Click and Select run, and the text
// counts as selected, so the next typed character replaces it.
void TCustomComboBox::ChooseByUser(int index) {
  FItemIndex = index;
  StoreText(FItems->Strings(index));
  FTextSelected = true;
  Notify(&TComponentAdapter::StateChanged);
  TComponentWatch watch(this);
  Click();
  if (watch.Alive()) Select();
}

// Plays a whole choice: focus, open, choose, close. Each step may run handlers that destroy the
// control, hence the repeated tests. An index out of range opens and closes the list without
// choosing.
void TCustomComboBox::UserChoose(int index) {
  RunUserAction([index, this] {
    TComponentWatch watch(this);
    FocusByUser();
    if (!watch.Alive()) return;
    DropDown();
    if (!watch.Alive()) return;
    if (index >= 0 && index < FItems->Count()) ChooseByUser(index);
    if (watch.Alive()) CloseUp();
  });
}

void TCustomComboBox::UserChooseText(const AnsiString& text) { UserChoose(FItems->IndexOf(text)); }

bool TCustomComboBox::WantsKey(WORD key, TShiftState) const {
  if (key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT) return true;
  // Enter and Escape are claimed only while the list is open; when it is closed they remain free
  // for a form's default and cancel buttons.
  return FDroppedDown && (key == VK_RETURN || key == VK_ESCAPE);
}

void TCustomComboBox::DefaultKeyDown(WORD& key, TShiftState shift) {
  if (shift.Contains(ssAlt) || FItems->Count() == 0) return;
  int next = FItemIndex;
  switch (key) {
    case VK_UP: next = std::max(FItemIndex - 1, 0); break;
    case VK_DOWN: next = std::min(FItemIndex + 1, FItems->Count() - 1); break;
    case VK_HOME:
      if (FStyle == csDropDownList) next = 0;
      break;
    case VK_END:
      if (FStyle == csDropDownList) next = FItems->Count() - 1;
      break;
    case VK_RETURN:
    case VK_ESCAPE: CloseUp(); return;
    default: return;
  }
  if (next != FItemIndex) ChooseByUser(next);
}

void TCustomComboBox::DefaultKeyPress(char& key) {
  unsigned char c = static_cast<unsigned char>(key);
  if (FStyle == csDropDownList) {
    // A letter chooses the next entry that begins with it.
    if (c < 32) return;
    int count = FItems->Count();
    for (int step = 1; step <= count; ++step) {
      // The search starts after the current item, wraps round and tests the current item last.
      // With 3 items, index 2 goes to 0 first, and index -1 also starts at 0. Adding count keeps
      // the remainder from going negative.
      int i = (FItemIndex + step + count) % count;
      const AnsiString& item = FItems->Strings(i);
      if (!item.IsEmpty() && SameText(AnsiString(item.At0(0)), AnsiString(key))) {
        if (i != FItemIndex) ChooseByUser(i);
        return;
      }
    }
    return;
  }
  if (key == 8) {
    // Backspace on selected text clears all of it; otherwise it removes the last character.
    AnsiString text = FTextSelected ? AnsiString() : Text();
    if (!text.IsEmpty()) text.erase(static_cast<size_t>(PreviousPosition(text, text.Length())));
    FTextSelected = false;
    if (text == Text()) return;
    StoreText(text);
    MatchText();
    Change();
    return;
  }
  if (key == 22) {
    if (Clipboard()->HasFormat(CF_TEXT)) TypeText(FirstLine(Clipboard()->AsText()));
    return;
  }
  if (c >= 32) TypeText(AnsiString(key));
}

void TCustomComboBox::TextInput(const AnsiString& text) {
  if (FStyle != csDropDownList) TypeText(text);
}

// Typing adds to the end of the text, or replaces it while it counts as selected. With MaxLength 5
// and a text of width 3, typing "abcd" adds "ab".
void TCustomComboBox::TypeText(const AnsiString& typed) {
  AnsiString base = FTextSelected ? AnsiString() : Text();
  AnsiString text = ApplyCase(typed, CharCase);
  if (MaxLength > 0) text = AnsiCut(text, std::max(MaxLength - AnsiWidth(base), 0));
  if (text.IsEmpty()) return;
  FTextSelected = false;
  StoreText(base + text);
  // The index is matched to the new text before OnChange, so a handler reads an ItemIndex that
  // fits it.
  MatchText();
  Change();
}

void TCustomComboBox::DoEnter() {
  // On entry the whole text counts as selected, so the first character typed replaces it.
  FTextSelected = true;
  TWinControl::DoEnter();
}
