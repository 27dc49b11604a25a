#pragma once
// The standard controls: labels, edits, memos, buttons, check and radio boxes, group boxes and
// combo boxes.
//
// Text positions (SelStart, SelLength) count bytes of the UTF-8 text and always fall between
// characters; MaxLength counts in code-page width units (rtl/CodePage.h), like the database
// fields the edits are bound to.
#include <functional>

#include "rtl/Strings.h"
#include "vcl/Controls.h"

// Lines or items of a control: a string list that tells its control of every change.
class TControlStrings : public TStringList {
 public:
  explicit TControlStrings(std::function<void()> changed) : FChanged(std::move(changed)) {}

 protected:
  void Changed() override;

 private:
  std::function<void()> FChanged;
};

enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TCustomLabel : public TGraphicControl {
 public:
  explicit TCustomLabel(TComponent* AOwner);
  // With AutoSize the label takes the size of its text (single line).
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool autoSize);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment alignment);
  TTextLayout Layout() const { return FLayout; }
  void SetLayout(TTextLayout layout);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool wordWrap);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool transparent);
  // The control that a click on the label (or its accelerator) focuses.
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* control);
  bool ShowAccelChar = true;

 protected:
  void TextChanged() override;
  void FontChanged() override;
  void Paint() override;
  void Notification(TComponent* component, bool inserted) override;

 private:
  void AdjustSize();
  bool FAutoSize = true;
  TAlignment FAlignment = taLeftJustify;
  TTextLayout FLayout = tlTop;
  bool FWordWrap = false;
  bool FTransparent = false;
  TWinControl* FFocusControl = nullptr;
};

class TLabel : public TCustomLabel {
 public:
  explicit TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}
};

// The single-line edit; TMemo extends it to lines.
class TCustomEdit : public TWinControl {
 public:
  explicit TCustomEdit(TComponent* AOwner);

  // 0: no limit. Limits what the user types or pastes, not what code sets.
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int maxLength);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool readOnly);
  TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase charCase);
  char PasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(char passwordChar);
  // Entering the edit with Tab (or SetFocus) selects all of it.
  bool AutoSelect = true;
  TBorderStyle BorderStyle = bsSingle;
  // Set by the user's changes, cleared when code sets Text.
  bool Modified = false;

  // The caret is at SelStart + SelLength when a selection was made forwards.
  int SelStart() const;
  void SetSelStart(int start);
  int SelLength() const;
  void SetSelLength(int length);
  AnsiString SelText() const;
  // Replaces the selection (as pasting would, but without MaxLength) and fires OnChange.
  void SetSelText(const AnsiString& text);
  void SelectAll();
  void ClearSelection();
  void Clear() { SetText(AnsiString()); }
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();

  // Setting Text by code fires OnChange (when it differs), moves the caret to the start and clears
  // Modified; so does every change the user makes.
  TNotifyEvent OnChange;

 protected:
  virtual void Change();
  void TextChanged() override;
  bool FocusOnClick() const override { return true; }
  bool WantsKey(WORD key, TShiftState shift) const override;
  void DefaultKeyDown(WORD& key, TShiftState shift) override;
  void DefaultKeyPress(char& key) override;
  void TextInput(const AnsiString& text) override;
  void DoEnter() override;
  virtual bool MultiLine() const { return false; }
  // A change the user made: the new text and caret; OnChange follows.
  virtual void UserEdited(const AnsiString& text, int caret);
  // Replaces the selection as the user's typing does (Modified, OnChange).
  void SetSelTextByUser(const AnsiString& text) { ReplaceSelection(text); }
  // Typed text as it goes in: CharCase applied, cut to MaxLength. Empty when nothing fits.
  AnsiString Fit(const AnsiString& typed) const;
  void Select(int anchor, int caret);
  int Anchor() const { return FAnchor; }
  int Caret() const { return FCaret; }

 private:
  void ReplaceSelection(const AnsiString& text);
  int FMaxLength = 0;
  bool FReadOnly = false;
  TEditCharCase FCharCase = ecNormal;
  char FPasswordChar = 0;
  int FAnchor = 0;
  int FCaret = 0;
};

class TEdit : public TCustomEdit {
 public:
  explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
};

class TMemo : public TCustomEdit {
 public:
  explicit TMemo(TComponent* AOwner);
  // The lines of Text. Every change of the lines is a change of Text (OnChange).
  TStrings* Lines() const { return FLines.get(); }
  // Enter starts a new line (otherwise it goes to the form: the default button).
  bool WantReturns = true;
  // Tab is typed into the memo (otherwise it moves the focus).
  bool WantTabs = false;
  bool WordWrap = true;
  TScrollStyle ScrollBars = ssNone;

 protected:
  void TextChanged() override;
  bool WantsKey(WORD key, TShiftState shift) const override;
  void DefaultKeyDown(WORD& key, TShiftState shift) override;
  void DefaultKeyPress(char& key) override;
  bool MultiLine() const override { return true; }
  void UserEdited(const AnsiString& text, int caret) override;

 private:
  void LinesChanged();
  void TakeLinesFromText();
  std::unique_ptr<TControlStrings> FLines;
  bool FSyncing = false;
};

// Buttons and check boxes: a click by the user focuses them; Space clicks the focused one.
class TButtonControl : public TWinControl {
 public:
  explicit TButtonControl(TComponent* AOwner);
  bool WordWrap = false;

 protected:
  bool FocusOnClick() const override { return true; }
  void DefaultKeyUp(WORD& key, TShiftState shift) override;
};

class TButton : public TButtonControl {
 public:
  explicit TButton(TComponent* AOwner);
  // Given to the form's ModalResult when clicked, before OnClick.
  TModalResult ModalResult = mrNone;
  // Enter clicks the default button (unless another button has the focus); Esc the cancel one.
  bool Default() const { return FDefault; }
  void SetDefault(bool isDefault);
  bool Cancel() const { return FCancel; }
  void SetCancel(bool cancel);

  void Click() override;

 protected:
  bool DialogKey(WORD key, TShiftState shift) override;

 private:
  bool FDefault = false;
  bool FCancel = false;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
enum TLeftRight { taLeftSide, taRightSide };

class TCustomCheckBox : public TButtonControl {
 public:
  explicit TCustomCheckBox(TComponent* AOwner);
  // Setting a different state by code fires OnClick (also from inside OnClick).
  bool Checked() const { return FState == cbChecked; }
  void SetChecked(bool checked) { SetState(checked ? cbChecked : cbUnchecked); }
  TCheckBoxState State() const { return FState; }
  void SetState(TCheckBoxState state);
  bool AllowGrayed = false;
  TLeftRight Alignment = taRightSide;

 protected:
  // The user's click: unchecked -> checked -> grayed (when allowed) -> unchecked.
  void DoUserClick() override;
  virtual void Toggle();

 private:
  TCheckBoxState FState = cbUnchecked;
};

class TCheckBox : public TCustomCheckBox {
 public:
  explicit TCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner) {}
};

class TRadioButton : public TButtonControl {
 public:
  explicit TRadioButton(TComponent* AOwner);
  // Checking unchecks the radio buttons of the same parent and fires OnClick; unchecking fires
  // nothing. Only the checked button of a group is a tab stop.
  bool Checked() const { return FChecked; }
  void SetChecked(bool checked);
  TLeftRight Alignment = taRightSide;

 protected:
  void DoUserClick() override;

 private:
  bool FChecked = false;
};

class TCustomGroupBox : public TCustomControl {
 public:
  explicit TCustomGroupBox(TComponent* AOwner);

 protected:
  // Aligned children keep clear of the frame and the caption.
  void AdjustClientRect(TRect& rect) const override;
  void Paint() override;
};

class TGroupBox : public TCustomGroupBox {
 public:
  explicit TGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner) {}
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TCustomComboBox : public TWinControl {
 public:
  explicit TCustomComboBox(TComponent* AOwner);

  // csDropDownList shows only its items; csDropDown (and csSimple) also take typed text.
  TComboBoxStyle Style() const { return FStyle; }
  void SetStyle(TComboBoxStyle style);
  TStrings* Items() const { return FItems.get(); }
  // Setting it by code shows that item's text and fires no event; -1 clears the choice.
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int index);
  // Keeps Items in byte order.
  bool Sorted() const { return FItems->Sorted(); }
  void SetSorted(bool sorted) { FItems->SetSorted(sorted); }
  int DropDownCount = 8;
  int MaxLength = 0;
  TEditCharCase CharCase = ecNormal;
  bool DroppedDown() const { return FDroppedDown; }
  // Text set by code fires nothing; in a drop-down list it chooses the item with that text (other
  // texts change nothing); in a drop-down box the item equal to it becomes ItemIndex (else -1).
  void SetText(const AnsiString& text) override;
  void Clear();

  // The user drops the list down, chooses the entry and the list closes: OnDropDown, then
  // ItemIndex and Text, OnClick, OnSelect when assigned (else OnChange), OnCloseUp.
  void UserChoose(int index);
  void UserChooseText(const AnsiString& text);

  TNotifyEvent OnChange;
  TNotifyEvent OnSelect;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;

 protected:
  virtual void Change();
  virtual void Select();
  virtual void DropDown();
  virtual void CloseUp();
  // A choice of the user in the list (keys or mouse): OnClick and OnSelect / OnChange.
  void ChooseByUser(int index);
  bool FocusOnClick() const override { return true; }
  bool WantsKey(WORD key, TShiftState shift) const override;
  void DefaultKeyDown(WORD& key, TShiftState shift) override;
  void DefaultKeyPress(char& key) override;
  void TextInput(const AnsiString& text) override;
  void DoEnter() override;

 private:
  void ItemsChanged();
  void TypeText(const AnsiString& text);
  void MatchText();
  TComboBoxStyle FStyle = csDropDown;
  std::unique_ptr<TControlStrings> FItems;
  int FItemIndex = -1;
  bool FDroppedDown = false;
  bool FTextSelected = false;  // the edit part is all selected (as after entering)
};

class TComboBox : public TCustomComboBox {
 public:
  explicit TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}
};
