#pragma once
// Controls: TControl (placement, appearance, mouse), TWinControl (children, tab order, focus,
// keys), and the two painted bases TGraphicControl and TCustomControl.
//
// Every observable state is a property a test reads; every user action is a method (UserClick,
// PressKey, UserType ...) that runs the handlers a real window would, and then lets the
// application process its queue (queued keys, synchronized calls, released forms, closing modal
// forms), as the message loop would after the input. Exceptions raised by handlers during a user
// action go to Application->HandleException, as in a window procedure; programmatic calls
// (Click(), SetChecked ...) let them pass to the caller.
#include <functional>
#include <memory>
#include <vector>

#include "rtl/AnsiString.h"
#include "vcl/Adapter.h"
#include "vcl/Component.h"
#include "vcl/Graphics.h"
#include "vcl/Sets.h"
#include "vcl/Types.h"
#include "winapi/Keyboard.h"
#include "winapi/MessageBox.h"
#include "winapi/Types.h"

class TWinControl;
class TCustomForm;
class TPopupMenu;
class TApplication;

enum TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateFlag>;

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;

using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

// Results of modal forms; the same numbers as the message-box answers IDOK ... IDNO.
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = IDOK;
constexpr TModalResult mrCancel = IDCANCEL;
constexpr TModalResult mrAbort = IDABORT;
constexpr TModalResult mrRetry = IDRETRY;
constexpr TModalResult mrIgnore = IDIGNORE;
constexpr TModalResult mrYes = IDYES;
constexpr TModalResult mrNo = IDNO;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;
constexpr TModalResult mrClose = 11;

using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;
  void AfterConstruction() override;

  // Placement. Left and Top are relative to the parent's client area.
  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* parent);
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign align);
  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int left) { SetBounds(left, FTop, FWidth, FHeight); }
  void SetTop(int top) { SetBounds(FLeft, top, FWidth, FHeight); }
  void SetWidth(int width) { SetBounds(FLeft, FTop, width, FHeight); }
  void SetHeight(int height) { SetBounds(FLeft, FTop, FWidth, height); }
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
  void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
  // The headless controls draw no frames: the client area is the whole control.
  int ClientWidth() const { return FWidth; }
  int ClientHeight() const { return FHeight; }
  void SetClientWidth(int width) { SetWidth(width); }
  void SetClientHeight(int height) { SetHeight(height); }
  TRect ClientRect() const { return Rect(0, 0, FWidth, FHeight); }
  // Screen position of the client area's top-left corner.
  virtual TPoint ClientOrigin() const;
  TPoint ClientToScreen(const TPoint& point) const;
  TPoint ScreenToClient(const TPoint& point) const;
  void BringToFront();
  void SendToBack();

  // Appearance and state.
  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible along the whole parent chain (a form counts only when visible itself).
  bool Showing() const;
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool enabled);
  // Caption and Text are one value, as in the class library.
  const AnsiString& Caption() const { return FText; }
  void SetCaption(const AnsiString& caption) { SetText(caption); }
  const AnsiString& Text() const { return FText; }
  virtual void SetText(const AnsiString& text);
  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool parentColor);
  TFont* Font() const { return FFont.get(); }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool parentFont);
  const AnsiString& Hint() const { return FHint; }
  void SetHint(const AnsiString& hint);
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool showHint);
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor cursor);
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* menu);

  // Runs OnClick, whatever the control's state (a disabled control too).
  virtual void Click();
  virtual void DblClick();

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnResize;

  // User actions; each does nothing when the user cannot reach the control (CanUserAct).
  // A click focuses a control that takes the focus when clicked, then clicks it.
  void UserClick();
  void UserDblClick();
  void UserMouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void UserMouseUp(TMouseButton button, TShiftState shift, int x, int y);
  void UserMouseMove(TShiftState shift, int x, int y);
  // A right click: mouse down and up, then the control's popup menu at that point.
  void UserContextPopup(int x, int y);
  // The user clicked a copy of this control shown elsewhere (a host's toolbar button standing for
  // a screen's hidden button): the click runs as a user action whatever this control's own
  // visibility and enabled state, which the copy stands in for; its form must still take input.
  void UserClickThroughCopy();
  // Visible and enabled along the parent chain, in a form that is shown and takes input (no
  // modal form of its own is in front of it). A control outside any form counts as shown when
  // it and its parents are visible.
  bool CanUserAct() const;

  // The adapter mirroring this control; null without one (always in tests).
  TComponentAdapter* Adapter() const { return FAdapter.Get(); }
  // Creates the adapter (and for a windowed control those of its children) when a factory is
  // registered. Forms do this when shown; a control put into a mirrored parent gets its own.
  void HandleNeeded();
  bool HandleAllocated() const { return FAdapter.Get() != nullptr; }
  // Asks the front end to paint the control again.
  void Invalidate() const { Notify(&TComponentAdapter::Invalidate); }

 protected:
  void Notify(void (TComponentAdapter::*call)()) const { FAdapter.Notify(call); }
  // Sets the text and tells the adapter, without TextChanged (for a control's own typing).
  void StoreText(const AnsiString& text);
  // After Text or Caption changed through SetText.
  virtual void TextChanged();
  virtual void VisibleChanged();
  virtual void EnabledChanged();
  virtual void BoundsChanged();
  // After the control went into another parent (or none).
  virtual void ParentChanged();
  virtual void FontChanged();
  virtual void ColorChanged();
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  // What a user's click does once the control has the focus; the default runs Click().
  virtual void DoUserClick();
  virtual void DoUserDblClick();
  // Whether a click of the user moves the focus into this control.
  virtual bool FocusOnClick() const { return false; }
  // A key that the form offers to every control (Enter, Esc ...): true when this one took it.
  virtual bool DialogKey(WORD key, TShiftState shift);
  virtual void CreateAdapters();
  void Notification(TComponent* component, bool inserted) override;
  // Bounds set by the parent's alignment.
  void SetAlignedBounds(const TRect& r);
  // Runs a user action: nothing when the user cannot act, handler exceptions to the application,
  // the queue processed afterwards.
  void RunUserAction(const std::function<void()>& action);
  // The same without the reachability check.
  void RunAsUserAction(const std::function<void()>& action);
  // Whether construction has finished (AfterConstruction ran).
  bool Constructed() const { return FConstructed; }
  // A parent frees its children, and a control leaves its parent as soon as its deletion starts,
  // while it is still whole.
  void BeforeDestruction() override;
  // What a user's click focuses (when the control takes the focus on a click) or activates.
  void FocusByUser();

  friend class TWinControl;
  friend class TCustomForm;
  friend class TScreen;

 private:
  void TakeParentFont();
  void TakeParentColor();

  TWinControl* FParent = nullptr;
  TAlign FAlign = alNone;
  int FLeft = 0;
  int FTop = 0;
  int FWidth = 0;
  int FHeight = 0;
  bool FVisible = true;
  bool FEnabled = true;
  AnsiString FText;
  TColor FColor = clBtnFace;
  bool FParentColor = false;
  std::unique_ptr<TFont> FFont;
  bool FParentFont = true;
  bool FTakingParent = false;
  AnsiString FHint;
  bool FShowHint = false;
  TCursor FCursor = crDefault;
  TPopupMenu* FPopupMenu = nullptr;
  TAdapterSlot FAdapter;
  bool FConstructed = false;
};

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* AOwner);
  // Frees the child controls first (a parent frees its children, as in the class library).
  ~TWinControl() override;

  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* Controls(int index) const { return FControls.at(static_cast<size_t>(index)); }
  // Same as child->SetParent(this) / SetParent(nullptr).
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  // This control or one of its descendants.
  bool ContainsControl(const TControl* control) const;

  // Position among the parent's windowed children in tab order; setting moves the control there
  // (clamped), the others keep their order.
  int TabOrder() const;
  void SetTabOrder(int order);
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool tabStop);
  // True while a user's click is moving the focus (an edit then keeps its caret instead of
  // selecting everything, as it does when entered with Tab).
  static bool MouseFocusing();
  // Visible and enabled up to its form (the form itself may still be hidden).
  virtual bool CanFocus() const;
  // Holds the keyboard focus: the active control of the active form.
  bool Focused() const;
  // Throws EInvalidOperation when the control cannot take the focus or its form is hidden.
  virtual void SetFocus();
  void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);
  TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent) const;
  // Windowed descendants in tab order, each container followed by its own.
  void GetTabOrderList(std::vector<TWinControl*>& list) const;
  void DisableAlign();
  void EnableAlign();
  void Realign();

  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

  // The user focuses this control and presses (and releases) a key with the modifier keys of
  // `shift`; the presses go through the key queue to whatever has the focus then.
  void PressKey(WORD key, TShiftState shift = {});
  // The user types text into this control (focusing it first): every ASCII character as a key
  // press (OnKeyPress, then the control's typing); other characters are entered whole, as an
  // input method commits them.
  void UserType(const AnsiString& text);
  // The user moves the focus here (a click into it, or the Tab key).
  void UserFocus();

 protected:
  // Key handling, in the order the application runs it for the focused control: the form's
  // preview, KeyDown (OnKeyDown), the form's dialog keys (Tab, arrows, Enter, Esc) unless the
  // control WantsKey, DefaultKeyDown (the control's own keys), then for a character KeyPress
  // (OnKeyPress) and DefaultKeyPress. A handler that sets the key to 0 ends the chain.
  virtual void KeyDown(WORD& key, TShiftState shift);
  virtual void KeyUp(WORD& key, TShiftState shift);
  virtual void KeyPress(char& key);
  virtual bool WantsKey(WORD key, TShiftState shift) const;
  virtual void DefaultKeyDown(WORD& key, TShiftState shift);
  virtual void DefaultKeyUp(WORD& key, TShiftState shift);
  virtual void DefaultKeyPress(char& key);
  virtual void TextInput(const AnsiString& text);
  bool DialogKey(WORD key, TShiftState shift) override;
  virtual void DoEnter();
  virtual void DoExit();
  // The part of the client area that aligned children share.
  virtual void AdjustClientRect(TRect& rect) const;
  virtual void AlignControls(TRect rect);
  void BoundsChanged() override;
  void VisibleChanged() override;
  void EnabledChanged() override;
  void FontChanged() override;
  void ColorChanged() override;
  void CreateAdapters() override;
  bool FocusOnClick() const override { return FTabStop; }
  // Frees every child control now, last inserted first.
  void DestroyControls();

  friend class TControl;
  friend class TCustomForm;
  friend class TApplication;

 private:
  void RemoveFocus(bool removing);

  std::vector<TControl*> FControls;
  std::vector<TWinControl*> FTabList;
  bool FTabStop = false;
  int FPendingTabOrder = -1;
  int FAlignDisabled = 0;
  bool FAligning = false;
};

// A control without a window of its own that paints on its parent (labels, bevels, speed buttons).
class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* AOwner);
  TCanvas* Canvas() { return &FCanvas; }
  // Paints now: the canvas starts empty, with the control's font and colour.
  void PaintControl();
  void Repaint();

 protected:
  virtual void Paint() {}

 private:
  TCanvas FCanvas;
};

// A windowed control that paints itself (panels, grids, trees).
class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* AOwner);
  TCanvas* Canvas() { return &FCanvas; }
  void PaintControl();
  void Repaint();

 protected:
  virtual void Paint() {}

 private:
  TCanvas FCanvas;
};

// The form a control sits on (the outermost parent, when it is a form); null when none.
TCustomForm* GetParentForm(const TControl* control);
// As GetParentForm, but throws EInvalidOperation when the control has no form.
TCustomForm* ValidParentForm(const TControl* control);
