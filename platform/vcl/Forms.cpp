/*
 * Runs the life of a form: construction, showing, focus, modal runs, closing and destruction,
 * together with the screen's record of which form is active. Form methods change their own state
 * and then go through Screen to activate or replace a form; Screen in turn calls back into the
 * form's Activate, Deactivate and SetFocusedControl. FActiveControl is the control a form wants
 * focused, FFocusedControl the one whose enter events have been started, and the two are brought
 * together when the form is active. Event handlers may re-enter this code, so several methods test
 * their state again after a handler returns.
 */
#include "Forms.h"

#include <algorithm>

#include "rtl/Exceptions.h"
#include "vcl/Application.h"

namespace {

const char* const CannotFocus = "Cannot focus a disabled or invisible window";

TRect ScreenRect(const TControl* control) {
  TPoint origin = control->ClientOrigin();
  return Bounds(origin.X, origin.Y, control->Width(), control->Height());
}

TCustomForm* FrameOf(TCustomForm* form);

}  // namespace

// Climbs to the topmost parent and returns it if it is a form. A form without a parent yields
// itself; null, or a control whose topmost parent is no form, yields null.
TCustomForm* GetParentForm(const TControl* control) {
  if (!control) return nullptr;
  const TControl* top = control;
  while (top->Parent()) top = top->Parent();
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(top));
}

TCustomForm* ValidParentForm(const TControl* control) {
  TCustomForm* form = GetParentForm(control);
  if (!form)
    throw EInvalidOperation("Control '" + (control ? control->Name() : AnsiString()) + "' has no parent window");
  return form;
}

// ---------------------------------------------------------------------------------------------
// TCustomForm

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
  // Set directly because SetVisible, before construction is complete, would only record a wish in
  // FShowAfterCreate.
  FVisible = false;
  Screen->AddForm(this);
}

TCustomForm::~TCustomForm() {
  // The children go while the form's focus and lists still stand.
  DestroyControls();
  // Both directions of the MDI link are cut here, so neither the frame's list nor a surviving
  // child's FMDIParent points at a form that is gone.
  LeaveMDIParent();
  for (TCustomForm* child : FMDIChildren) child->FMDIParent = nullptr;
  FMDIChildren.clear();
  if (Application) Application->FormDestroying(this);
  if (Screen) Screen->RemoveForm(this);
}

void TCustomForm::AfterConstruction() {
  TWinControl::AfterConstruction();
  DoCreate();
  // Comes after DoCreate, so OnCreate has finished before OnShow can run. FShowAfterCreate holds
  // the last visibility asked for during construction.
  if (FFormStyle == fsMDIChild || FShowAfterCreate) Show();
}

void TCustomForm::BeforeDestruction() {
  TWinControl::BeforeDestruction();
  try {
    DoDestroy();
  } catch (...) {
    // An exception of OnDestroy is reported here and not passed on, so destruction continues.
    if (Application) Application->HandleException(this);
  }
}

void TCustomForm::DoCreate() {
  if (!OnCreate) return;
  try {
    OnCreate(this);
  } catch (...) {
    if (!HandleCreateException()) throw;
  }
}

bool TCustomForm::HandleCreateException() { return false; }

void TCustomForm::DoDestroy() {
  if (OnDestroy) OnDestroy(this);
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& action) {
  if (OnClose) OnClose(this, action);
}

void TCustomForm::Activate() {
  if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate() {
  if (OnDeactivate) OnDeactivate(this);
}

void TCustomForm::SetFormStyle(TFormStyle style) {
  if (FFormStyle == style) return;
  if (style == fsMDIChild) {
    TCustomForm* main = Application->MainForm();
    if (!main || main == this || main->FFormStyle != fsMDIForm)
      throw EInvalidOperation("Cannot create form. No MDI forms are currently active");
    FMDIParent = main;
    // The front of the list is the active child, so a new child counts as active in the frame even
    // before the screen activates it.
    main->FMDIChildren.insert(main->FMDIChildren.begin(), this);
  } else if (FFormStyle == fsMDIChild) {
    LeaveMDIParent();
  }
  FFormStyle = style;
  Notify(&TComponentAdapter::StateChanged);
}

void TCustomForm::LeaveMDIParent() {
  if (!FMDIParent) return;
  auto& siblings = FMDIParent->FMDIChildren;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  FMDIParent = nullptr;
}

void TCustomForm::SetBorderStyle(TFormBorderStyle style) {
  if (FBorderStyle == style) return;
  FBorderStyle = style;
  Notify(&TComponentAdapter::StateChanged);
}

void TCustomForm::SetBorderIcons(TBorderIcons icons) {
  if (FBorderIcons == icons) return;
  FBorderIcons = icons;
  Notify(&TComponentAdapter::StateChanged);
}

void TCustomForm::SetWindowState(TWindowState state) {
  if (FWindowState == state) return;
  FWindowState = state;
  Notify(&TComponentAdapter::StateChanged);
}

bool TCustomForm::Active() const { return Screen && Screen->ActiveForm() == this; }

bool TCustomForm::AcceptsInput() const {
  if (!Visible() || !Enabled()) return false;
  const TCustomForm* modal = Application->ModalForm();
  // Show serials decide who is above the modal form. If the modal form has serial 7, a form with
  // serial 5 is blocked, while the modal form itself (7) and one with serial 8 are reachable.
  return !modal || FShowSerial >= modal->FShowSerial;
}

TCustomForm* TCustomForm::ActiveMDIChild() const { return FMDIChildren.empty() ? nullptr : FMDIChildren.front(); }

TPoint TCustomForm::ClientOrigin() const {
  // An MDI child's position is relative to its frame: a child at (10, 20) in a frame whose origin
  // is (100, 50) gives (110, 70).
  if (!FMDIParent) return {Left(), Top()};
  TPoint frame = FMDIParent->ClientOrigin();
  return {frame.X + Left(), frame.Y + Top()};
}

void TCustomForm::ApplyPosition() {
  if (FFormStyle == fsMDIChild) return;
  auto centreOn = [this](const TRect& r) {
    // Keeps the size and splits the spare room evenly. A form 400 wide on a screen 1920 wide gets
    // Left = (1920 - 400) / 2 = 760; one 2000 wide gets -40 and overhangs both sides.
    SetBounds(r.Left + (r.Width() - Width()) / 2, r.Top + (r.Height() - Height()) / 2, Width(), Height());
  };
  TRect screen = Rect(0, 0, Screen->Width, Screen->Height);
  TCustomForm* main = Application->MainForm();
  switch (Position) {
    case poScreenCenter:
    case poDesktopCenter: centreOn(screen); break;
    case poMainFormCenter: centreOn(main && main != this ? ScreenRect(main) : screen); break;
    case poOwnerFormCenter: {
      auto owner = dynamic_cast<TCustomForm*>(Owner());
      if (owner && owner != this)
        centreOn(ScreenRect(owner));
      else
        centreOn(main && main != this ? ScreenRect(main) : screen);
      break;
    }
    default: break;
  }
}

void TCustomForm::SetVisible(bool visible) {
  if (!Constructed()) {
    // The form description asks for it; the form shows once it is made.
    FShowAfterCreate = visible;
    return;
  }
  if (visible) {
    if (Visible()) {
      // Showing a form that is already visible only brings it forward; position, show serial and
      // OnShow are left alone.
      if (Enabled() && !Destroying()) Screen->SetActiveForm(this);
      return;
    }
    ApplyPosition();
    HandleNeeded();
    FShowSerial = Application->NextShowSerial();
    TWinControl::SetVisible(true);
    DoShow();
    // OnShow may have hidden the form again, in which case it must not be activated.
    if (!Visible()) return;
    // Chosen after OnShow so that a control picked by the handler wins.
    if (!FActiveControl) FActiveControl = FindNextControl(nullptr, true, true, false);
    if (Enabled()) Screen->SetActiveForm(this);
  } else {
    if (!Visible()) return;
    if (FFormStyle == fsMDIChild && !Destroying()) throw EInvalidOperation("Cannot hide an MDI Child Form");
    TWinControl::SetVisible(false);
    DoHide();
    if (Screen->ActiveForm() == this) Screen->ActivateNext(this, false);
  }
}

void TCustomForm::SetFocus() {
  if (Active()) return;
  if (!Visible() || !Enabled()) throw EInvalidOperation(CannotFocus);
  Screen->SetActiveForm(this);
}

void TCustomForm::FocusControl(TWinControl* control) {
  bool wasActive = Active();
  // Set before activation, so that activating the form enters this control directly instead of the
  // previous active control first.
  SetActiveControl(control);
  if (!wasActive) SetFocus();
}

void TCustomForm::SetActiveControl(TWinControl* control) {
  if (FActiveControl == control) {
    // The active control is unchanged but the focus is elsewhere, for instance on a container
    // after an interrupted change, so only the focus is moved.
    if (control && Active() && FFocusedControl != control) SetFocusedControl(control);
    return;
  }
  // During construction the check is skipped, since the control may not yet have its final parent
  // or visibility. Afterwards the control must belong to this form and be able to take the focus.
  if (control && Constructed() && (control == this || GetParentForm(control) != this || !control->CanFocus()))
    throw EInvalidOperation(CannotFocus);
  FActiveControl = control;
  if (Active()) SetFocusedControl(control);
}

void TCustomForm::SetFocusedControl(TWinControl* control) {
  if (FFocusedControl == control) {
    if (control) control->Notify(&TComponentAdapter::FocusChanged);
    return;
  }
  // Each change takes a new number. If a handler moves the focus, the number no longer matches and
  // this older change stops, leaving the newer result in place.
  unsigned change = ++FFocusChanges;
  TWinControl* old = FFocusedControl;
  if (old) old->Notify(&TComponentAdapter::FocusChanged);
  // Out of the old control and each container that does not hold the new one, innermost first.
  TWinControl* common = old;
  // Going from an edit in panel A to one in panel B leaves the edit, then panel A, and stops at
  // the form. If both edits share a panel, the loop stops there and the panel gets neither exit
  // nor enter.
  while (common && common != this && !(control && common->ContainsControl(control))) {
    TWinControl* leaving = common;
    common = leaving->Parent();
    // Updated before DoExit, so a handler that moves the focus starts from the container that is
    // still entered. The form itself is stored as null.
    FFocusedControl = common == this ? nullptr : common;
    leaving->DoExit();
    if (change != FFocusChanges) return;  // a handler moved the focus itself
  }
  // Into each container down to the new control, outermost first.
  std::vector<TWinControl*> entering;
  for (TWinControl* c = control; c && c != this && c != common; c = c->Parent()) entering.insert(entering.begin(), c);
  FFocusedControl = control;
  for (TWinControl* c : entering) {
    c->DoEnter();
    if (change != FFocusChanges) return;
  }
  if (control) control->Notify(&TComponentAdapter::FocusChanged);
  if (Screen->OnActiveControlChange) Screen->OnActiveControlChange(Screen);
}

void TCustomForm::DefocusControl(TWinControl* control, bool removing) {
  // A control being removed gets no exit events; the focus record just falls back to its parent,
  // or to null when that is the form.
  if (removing && FFocusedControl && control->ContainsControl(FFocusedControl)) {
    TWinControl* parent = control->Parent();
    FFocusedControl = parent == this ? nullptr : parent;
  }
  if (FActiveControl && control->ContainsControl(FActiveControl)) {
    FActiveControl = nullptr;
    // A control that stays on the form leaves in the normal way, with its exit events.
    if (!removing && Active() && !Destroying()) SetFocusedControl(nullptr);
  }
}

bool TCustomForm::DialogKey(WORD key, TShiftState shift) {
  if (!shift.Contains(ssAlt)) {
    if (key == VK_TAB && !shift.Contains(ssCtrl)) {
      SelectNext(FActiveControl, !shift.Contains(ssShift), true);
      return true;
    }
    if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) {
      if (!FActiveControl) return false;
      if (TWinControl* parent = FActiveControl->Parent())
        parent->SelectNext(FActiveControl, key == VK_RIGHT || key == VK_DOWN, false);
      return true;
    }
  }
  return TWinControl::DialogKey(key, shift);
}

int TCustomForm::ShowModal() {
  if (Visible() || !Enabled() || FModalRunning || FFormStyle == fsMDIChild)
    throw EInvalidOperation("Cannot make a visible window modal");
  ModalResult = mrNone;
  FModalRunning = true;
  FModalClosed = false;
  Application->BeginModal(this);
  // The form can be freed while the runner is working. The watch tells, and no member may be
  // touched once it reports the form gone.
  TComponentWatch watch(this);
  int answer = mrNone;
  try {
    Show();
    answer = Application->RunModal(this);
    if (watch.Alive() && !FModalClosed) {
      if (ModalResult == mrNone) ModalResult = answer != mrNone ? answer : mrCancel;
      // Saved because CloseModal resets ModalResult to mrNone when closing is refused.
      int wanted = ModalResult;
      if (!CloseModal()) {
        // The runner has ended the dialog: it closes with the runner's answer all the same.
        ModalResult = wanted;
        FModalClosed = true;
        HideAfterModal();
      }
    }
  } catch (...) {
    if (watch.Alive()) {
      FModalRunning = false;
      Application->EndModal(this);
      // After an exception the form is hidden without OnHide and the next form becomes active
      // without events, then the exception goes on to the caller.
      if (Visible()) {
        TWinControl::SetVisible(false);
        if (Screen->ActiveForm() == this) Screen->ActivateNext(this, true);
      }
    }
    throw;
  }
  if (!watch.Alive()) return answer != mrNone ? answer : mrCancel;
  FModalRunning = false;
  Application->EndModal(this);
  return ModalResult;
}

bool TCustomForm::CloseModal() {
  // Starts as caNone so that a refusal by CloseQuery and one by OnClose end in the same branch
  // below.
  TCloseAction action = caNone;
  try {
    if (CloseQuery()) {
      action = caHide;
      DoClose(action);
    }
  } catch (...) {
    // An exception in either handler counts as a refusal: the result is cleared and the dialog
    // stays open.
    ModalResult = mrNone;
    Application->HandleException(this);
    return false;
  }
  if (action == caNone) {
    ModalResult = mrNone;
    return false;
  }
  if (action == caFree) Release();
  FModalClosed = true;
  HideAfterModal();
  return true;
}

void TCustomForm::HideAfterModal() {
  if (!Visible()) return;
  TWinControl::SetVisible(false);
  DoHide();
  if (Screen->ActiveForm() == this) Screen->ActivateNext(this, false);
}

bool TCustomForm::CloseQuery() {
  if (FFormStyle == fsMDIForm) {
    // Works on a copy, since a handler that activates a child reorders FMDIChildren during the
    // loop.
    std::vector<TCustomForm*> children = FMDIChildren;
    for (TCustomForm* child : children)
      if (!child->CloseQuery()) return false;
  }
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::Close() {
  if (FModalRunning) {
    // Only the result is set here; the close queries and OnClose run later, in CloseModal.
    ModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  if (FFormStyle == fsMDIChild) action = FBorderIcons.Contains(biMinimize) ? caMinimize : caNone;
  DoClose(action);
  if (action == caNone) return;
  // For the main form any action but caNone ends the application, so it is neither hidden nor
  // released here.
  if (Application->MainForm() == this) {
    Application->Terminate();
    return;
  }
  switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    case caFree: Release(); break;
    default: break;
  }
}

void TCustomForm::Release() { Application->ReleaseForm(this); }

// ---------------------------------------------------------------------------------------------
// TScreen

namespace {

// Maps an MDI child to the main form when that is an MDI frame, and any other form to itself.
TCustomForm* FrameOf(TCustomForm* form) {
  if (!form) return nullptr;
  return form->FormStyle() == fsMDIChild && Application->MainForm() && Application->MainForm()->FormStyle() == fsMDIForm
             ? Application->MainForm()
             : form;
}

}  // namespace

TWinControl* TScreen::ActiveControl() const { return FActiveForm ? FActiveForm->ActiveControl() : nullptr; }

void TScreen::SetCursor(TCursor cursor) {
  if (FCursor == cursor) return;
  FCursor = cursor;
  if (OnCursorChange) OnCursorChange(this);
}

// A new form goes to the front, the least recently activated end, so it does not outrank forms
// that have already been active.
void TScreen::AddForm(TCustomForm* form) { FForms.insert(FForms.begin(), form); }

void TScreen::RemoveForm(TCustomForm* form) {
  FForms.erase(std::remove(FForms.begin(), FForms.end(), form), FForms.end());
  if (FActiveForm == form) ActivateNext(form, true);
}

void TScreen::SetActiveForm(TCustomForm* form) {
  // Activating an MDI frame whose own controls have no focus activates its active child.
  if (form && form->FFormStyle == fsMDIForm && !form->FActiveControl) {
    TCustomForm* child = form->ActiveMDIChild();
    if (child && child->Visible()) form = child;
  }
  if (form == FActiveForm) return;
  TCustomForm* old = FActiveForm;
  FActiveForm = form;
  if (form) {
    // Moves the form to the back of FForms, where ActivateNext starts its search, and an MDI child
    // to the front of its frame's list.
    FForms.erase(std::remove(FForms.begin(), FForms.end(), form), FForms.end());
    FForms.push_back(form);
    if (TCustomForm* frame = form->FMDIParent) {
      auto& children = frame->FMDIChildren;
      children.erase(std::remove(children.begin(), children.end(), form), children.end());
      children.insert(children.begin(), form);
    }
  }
  // Between an MDI frame and its children the frame stays the active window: no events of its own.
  if (old && !old->Destroying()) {
    if (old->FFocusedControl) old->FFocusedControl->Notify(&TComponentAdapter::FocusChanged);
    // Frame to child skips the frame's Deactivate, and child to frame skips its Activate below.
    // Between two children both events run.
    if (!(form && old == FrameOf(form) && old != form)) old->Deactivate();
  }
  // A Deactivate or Activate handler may have activated another form; that nested call has done
  // the rest, so this one stops.
  if (FActiveForm != form) return;
  if (form) {
    if (!(old && form == FrameOf(old) && old != form)) form->Activate();
    if (FActiveForm != form) return;
    form->SetFocusedControl(form->FActiveControl);
  }
  if (OnActiveFormChange) OnActiveFormChange(this);
}

void TScreen::ActivateNext(TCustomForm* leaving, bool silent) {
  TCustomForm* next = nullptr;
  // Searches from the most recently activated form backwards. When none qualifies, next stays null
  // and no form is active.
  for (auto it = FForms.rbegin(); it != FForms.rend(); ++it) {
    TCustomForm* f = *it;
    if (f != leaving && f->Visible() && f->Enabled() && !f->Destroying()) {
      next = f;
      break;
    }
  }
  if (!silent) {
    SetActiveForm(next);
    return;
  }
  // The silent path bypasses SetActiveForm, so the step from a frame to its active child is
  // repeated here, excluding the form that is leaving.
  if (next && next->FFormStyle == fsMDIForm && !next->FActiveControl) {
    TCustomForm* child = next->ActiveMDIChild();
    if (child && child != leaving && child->Visible()) next = child;
  }
  FActiveForm = next;
}
