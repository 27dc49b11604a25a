/*
 * Runs the control tree: parent links, bounds and alignment, inherited font and colour, focus
 * order, and the path from user input to the event handlers. InsertControl and RemoveControl keep
 * the parent's FControls and FTabList in step with the child's FParent. Setters such as SetVisible
 * stop on an unchanged value, otherwise store it and pass the change to the adapter through
 * Notify. User actions go through RunUserAction, which checks that input is allowed, reports
 * exceptions and then processes messages. A handler may free the control, so code that goes on
 * after one asks a TComponentWatch first.
 */
#include "Controls.h"

#include <algorithm>

#include "rtl/Exceptions.h"
#include "vcl/Application.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

namespace {

// A count rather than a flag, so with nested scopes MouseFocusing stays true until the outermost
// ends. Each thread has its own.
thread_local int mouseFocusing = 0;

// The destructor lowers the count even when a focus handler throws.
struct MouseFocusScope {
  MouseFocusScope() { ++mouseFocusing; }
  ~MouseFocusScope() { --mouseFocusing; }
};

// A paint starts on an empty canvas with the control's font and colour.
void StartPaint(TCanvas& canvas, TControl& control) {
  // Without this the drawing of the last paint would stay in the canvas under the new one.
  canvas.ClearOperations();
  canvas.Font()->Assign(*control.Font());
  canvas.Brush()->SetColor(control.Color());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {
  // Every change of the font arrives here, also one copied from the parent; FTakingParent tells
  // FontChanged which it was.
  FFont->OnChange = [this](TObject*) { FontChanged(); };
}

TControl::~TControl() {
  FAdapter.Destroy();
  // After a normal delete FParent is already null. This serves a control whose constructor threw
  // after it got a parent, because BeforeDestruction never ran for it.
  if (FParent) FParent->RemoveControl(this);
  FFont->OnChange = nullptr;
}

void TControl::BeforeDestruction() {
  TComponent::BeforeDestruction();
  // Leaves the parent while the object is still whole, so that RemoveControl can still cast it to
  // TWinControl and ParentChanged still reaches the overrides.
  if (FParent) FParent->RemoveControl(this);
}

void TControl::AfterConstruction() {
  TComponent::AfterConstruction();
  FConstructed = true;
  // A control that got its parent inside its constructor receives its adapter here, since
  // HandleNeeded does nothing before FConstructed is set.
  if (FParent && FParent->HandleAllocated()) HandleNeeded();
}

void TControl::Notification(TComponent* component, bool inserted) {
  TComponent::Notification(component, inserted);
  if (!inserted && component == FPopupMenu) FPopupMenu = nullptr;
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == FParent) return;
  if (parent) {
    // Walks from the new parent up to the root. A loop in the parent links would keep walks such
    // as Showing and ClientOrigin from ending.
    for (const TControl* p = parent; p; p = p->FParent)
      if (p == this) throw EInvalidOperation("A control cannot have itself or a child as its parent");
    parent->InsertControl(this);
  } else {
    // The parent asked for is null and differs from FParent, so FParent cannot be null here.
    FParent->RemoveControl(this);
  }
}

void TControl::SetAlign(TAlign align) {
  if (FAlign == align) return;
  FAlign = align;
  if (FParent) FParent->Realign();
}

void TControl::SetBounds(int left, int top, int width, int height) {
  // Clamped before the comparison, so a width of -5 on a control of width 0 counts as no change.
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
  bool resized = width != FWidth || height != FHeight;
  FLeft = left, FTop = top, FWidth = width, FHeight = height;
  BoundsChanged();
  // A control that its parent aligns keeps the new size along its own side: the parent lays out again.
  if (FParent && FAlign != alNone && !FParent->FAligning) FParent->Realign();
  // For a TWinControl, BoundsChanged has already laid out the children, so the handler sees them
  // in place. Nothing touches the control after the handler.
  if (resized && OnResize) OnResize(this);
}

// AlignControls places children with this. Unlike SetBounds it does not ask the parent for a new
// layout, which is already under way.
void TControl::SetAlignedBounds(const TRect& r) {
  int width = std::max(r.Width(), 0);
  int height = std::max(r.Height(), 0);
  if (r.Left == FLeft && r.Top == FTop && width == FWidth && height == FHeight) return;
  bool resized = width != FWidth || height != FHeight;
  FLeft = r.Left, FTop = r.Top, FWidth = width, FHeight = height;
  BoundsChanged();
  if (resized && OnResize) OnResize(this);
}

void TControl::BoundsChanged() { Notify(&TComponentAdapter::BoundsChanged); }

void TControl::ParentChanged() { Notify(&TComponentAdapter::ParentChanged); }

TPoint TControl::ClientOrigin() const {
  // The root's own position counts as its place on the screen. A button at (5, 5) on a panel at
  // (10, 20) in a form at (100, 50) gets (115, 75).
  if (!FParent) return {FLeft, FTop};
  TPoint origin = FParent->ClientOrigin();
  return {origin.X + FLeft, origin.Y + FTop};
}

TPoint TControl::ClientToScreen(const TPoint& point) const {
  TPoint origin = ClientOrigin();
  return {origin.X + point.X, origin.Y + point.Y};
}

TPoint TControl::ScreenToClient(const TPoint& point) const {
  TPoint origin = ClientOrigin();
  return {point.X - origin.X, point.Y - origin.Y};
}

void TControl::BringToFront() {
  if (!FParent) return;
  auto& list = FParent->FControls;
  // A set FParent means that the control is in this list, so the search finds it. The end of the
  // list is the front; FTabList is separate, so the tab order does not change.
  list.erase(std::find(list.begin(), list.end(), this));
  list.push_back(this);
  Notify(&TComponentAdapter::ParentChanged);
}

void TControl::SendToBack() {
  if (!FParent) return;
  auto& list = FParent->FControls;
  list.erase(std::find(list.begin(), list.end(), this));
  list.insert(list.begin(), this);
  Notify(&TComponentAdapter::ParentChanged);
}

void TControl::SetVisible(bool visible) {
  if (FVisible == visible) return;
  FVisible = visible;
  VisibleChanged();
  // AlignControls skips hidden controls, so showing or hiding an aligned one changes the room left
  // for its siblings.
  if (FParent && FAlign != alNone) FParent->Realign();
}

void TControl::VisibleChanged() { Notify(&TComponentAdapter::VisibleChanged); }

bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->FParent)
    if (!c->FVisible) return false;
  return true;
}

void TControl::SetEnabled(bool enabled) {
  if (FEnabled == enabled) return;
  FEnabled = enabled;
  EnabledChanged();
}

void TControl::EnabledChanged() { Notify(&TComponentAdapter::EnabledChanged); }

void TControl::SetText(const AnsiString& text) {
  if (FText == text) return;
  StoreText(text);
  TextChanged();
}

// Tells the adapter but does not call TextChanged, so a caller can store text without setting off
// what an override does there.
void TControl::StoreText(const AnsiString& text) {
  FText = text;
  Notify(&TComponentAdapter::TextChanged);
}

void TControl::TextChanged() {}

void TControl::SetColor(TColor color) {
  if (FColor == color) return;
  // A colour set from outside ends the link to the parent's colour, while one copied by
  // TakeParentColor keeps it.
  if (!FTakingParent) FParentColor = false;
  FColor = color;
  ColorChanged();
}

void TControl::SetParentColor(bool parentColor) {
  FParentColor = parentColor;
  if (parentColor) TakeParentColor();
}

void TControl::TakeParentColor() {
  if (!FParent) return;
  FTakingParent = true;
  SetColor(FParent->Color());
  FTakingParent = false;
}

void TControl::ColorChanged() { Notify(&TComponentAdapter::ColorChanged); }

void TControl::SetParentFont(bool parentFont) {
  FParentFont = parentFont;
  if (parentFont) TakeParentFont();
}

void TControl::TakeParentFont() {
  if (!FParent) return;
  FTakingParent = true;
  FFont->Assign(*FParent->Font());
  FTakingParent = false;
}

void TControl::FontChanged() {
  // Same rule as for the colour: a direct edit of the font ends ParentFont, a copy from the parent
  // does not.
  if (!FTakingParent) FParentFont = false;
  Notify(&TComponentAdapter::ColorChanged);
}

void TControl::SetHint(const AnsiString& hint) {
  if (FHint == hint) return;
  FHint = hint;
  Notify(&TComponentAdapter::StateChanged);
}

void TControl::SetShowHint(bool showHint) {
  if (FShowHint == showHint) return;
  FShowHint = showHint;
  Notify(&TComponentAdapter::StateChanged);
}

void TControl::SetCursor(TCursor cursor) {
  if (FCursor == cursor) return;
  FCursor = cursor;
  Notify(&TComponentAdapter::StateChanged);
}

void TControl::SetPopupMenu(TPopupMenu* menu) {
  if (FPopupMenu == menu) return;
  // The old menu is unregistered first, so only the current one is watched; Notification clears
  // the pointer when that menu is freed.
  if (FPopupMenu) RemoveFreeNotification(FPopupMenu);
  FPopupMenu = menu;
  if (menu) FreeNotification(menu);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::DoUserClick() { Click(); }

void TControl::DoUserDblClick() { DblClick(); }

bool TControl::DialogKey(WORD, TShiftState) { return false; }

bool TControl::CanUserAct() const {
  const TControl* top = this;
  for (const TControl* c = this; c; c = c->FParent) {
    // One hidden or disabled ancestor is enough to block input. When the topmost control is a
    // form, its AcceptsInput decides the rest.
    if (!c->FVisible || !c->FEnabled) return false;
    top = c;
  }
  if (auto form = dynamic_cast<const TCustomForm*>(top)) return form->AcceptsInput();
  return true;
}

void TControl::RunUserAction(const std::function<void()>& action) {
  if (!CanUserAct()) return;
  RunAsUserAction(action);
}

void TControl::RunAsUserAction(const std::function<void()>& action) {
  TComponentWatch watch(this);
  try {
    action();
  } catch (...) {
    // If the action freed this control before throwing, the sender is null instead of a dangling
    // pointer.
    Application->HandleException(watch.Alive() ? this : nullptr);
  }
  // Reached after a handled exception too. It uses nothing of this control, which may be gone by
  // now.
  Application->ProcessMessages();
}

void TControl::FocusByUser() {
  TCustomForm* form = GetParentForm(this);
  if (!form) return;
  auto control = dynamic_cast<TWinControl*>(this);
  if (control && control != form && FocusOnClick() && control->CanFocus()) {
    // While the scope lasts MouseFocusing is true, so code run by the focus change can tell it
    // from a plain SetFocus.
    MouseFocusScope scope;
    if (!control->Focused()) control->SetFocus();
  } else if (!form->Active()) {
    form->SetFocus();
  }
}

void TControl::UserClick() {
  RunUserAction([this] {
    TComponentWatch watch(this);
    FocusByUser();
    // The focus change may run OnExit and OnEnter handlers, and one of them may have freed this
    // control.
    if (watch.Alive()) DoUserClick();
  });
}

void TControl::UserClickThroughCopy() {
  const TCustomForm* form = GetParentForm(this);
  // Only the form is asked here: the control itself may be hidden or disabled, and the click moves
  // no focus.
  if (form && !form->AcceptsInput()) return;
  RunAsUserAction([this] { DoUserClick(); });
}

void TControl::UserDblClick() {
  RunUserAction([this] {
    TComponentWatch watch(this);
    FocusByUser();
    if (watch.Alive()) DoUserDblClick();
  });
}

void TControl::UserMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  RunUserAction([=, this] {
    TComponentWatch watch(this);
    // Other buttons reach MouseDown without moving the focus.
    if (button == mbLeft) FocusByUser();
    if (watch.Alive()) MouseDown(button, shift, x, y);
  });
}

void TControl::UserMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  RunUserAction([=, this] { MouseUp(button, shift, x, y); });
}

void TControl::UserMouseMove(TShiftState shift, int x, int y) {
  RunUserAction([=, this] { MouseMove(shift, x, y); });
}

void TControl::UserContextPopup(int x, int y) {
  RunUserAction([=, this] {
    TComponentWatch watch(this);
    MouseDown(mbRight, {}, x, y);
    if (!watch.Alive()) return;
    MouseUp(mbRight, {}, x, y);
    if (!watch.Alive()) return;
    // The nearest control up the parent chain that has a popup menu shows it.
    for (TControl* c = this; c; c = c->FParent) {
      TPopupMenu* menu = c->FPopupMenu;
      if (!menu) continue;
      // The nearest menu ends the search even with AutoPopup off, so a control can keep an
      // ancestor's menu from showing by having such a menu itself.
      if (menu->AutoPopup) {
        menu->SetPopupComponent(c);
        // x and y are relative to this control, so it converts them even when the menu belongs to
        // an ancestor.
        TPoint at = ClientToScreen({x, y});
        menu->Popup(at.X, at.Y);
      }
      break;
    }
  });
}

void TControl::HandleNeeded() {
  if (!FConstructed || HandleAllocated()) return;
  // A parent's adapter comes before its children's: the request climbs to the nearest ancestor
  // that has one, and creation then works its way down.
  if (FParent && !FParent->HandleAllocated()) {
    FParent->HandleNeeded();
    if (HandleAllocated()) return;  // the parent made its children's adapters, this one's too
  }
  CreateAdapters();
}

void TControl::CreateAdapters() { FAdapter.Create(this); }

// ---------------------------------------------------------------------------------------------
// TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  DestroyControls();
  // Repeated from ~TControl, where the object is no longer a TWinControl: the cast in
  // RemoveControl would fail there and FTabList would keep a dangling pointer.
  if (Parent()) Parent()->RemoveControl(this);
}

void TWinControl::DestroyControls() {
  while (!FControls.empty()) {
    // Deleting a child normally takes it out of FControls, so the loop reads the last element
    // afresh instead of iterating. Children are freed whoever their owner is.
    TControl* child = FControls.back();
    delete child;
    // A child made outside the usual path (no destroying delete) leaves here.
    if (!FControls.empty() && FControls.back() == child) FControls.pop_back();
  }
  FTabList.clear();
}

void TWinControl::InsertControl(TControl* control) {
  if (!control || control->FParent == this) return;
  if (control->FParent) control->FParent->RemoveControl(control);
  FControls.push_back(control);
  // Set before the steps below, since SetTabOrder and the TakeParent methods work through the
  // parent link.
  control->FParent = this;
  if (auto windowed = dynamic_cast<TWinControl*>(control)) {
    FTabList.push_back(windowed);
    // A tab order set before there was a parent is applied now. A pending 2 beside a single
    // sibling is clamped to 1, the last place.
    if (windowed->FPendingTabOrder >= 0) {
      int order = windowed->FPendingTabOrder;
      windowed->FPendingTabOrder = -1;
      windowed->SetTabOrder(order);
    }
  }
  if (control->FParentFont) control->TakeParentFont();
  if (control->FParentColor) control->TakeParentColor();
  if (control->FAlign != alNone) Realign();
  if (HandleAllocated() && control->FConstructed) control->HandleNeeded();
  control->ParentChanged();
}

void TWinControl::RemoveControl(TControl* control) {
  if (!control || control->FParent != this) return;
  if (auto windowed = dynamic_cast<TWinControl*>(control)) {
    // Must come before FParent is cleared, because the form is found by way of the parent.
    windowed->RemoveFocus(true);
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), windowed), FTabList.end());
  }
  FControls.erase(std::remove(FControls.begin(), FControls.end(), control), FControls.end());
  control->FParent = nullptr;
  // A parent that is being destroyed is not laid out again for each child that leaves.
  if (control->FAlign != alNone && !Destroying()) Realign();
  control->ParentChanged();
}

bool TWinControl::ContainsControl(const TControl* control) const {
  for (const TControl* c = control; c; c = c->FParent)
    if (c == this) return true;
  return false;
}

int TWinControl::TabOrder() const {
  // Without a parent this gives the order waiting for InsertControl, or a negative value when none
  // is set.
  if (!Parent()) return FPendingTabOrder;
  const auto& list = Parent()->FTabList;
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TWinControl::SetTabOrder(int order) {
  if (!Parent()) {
    FPendingTabOrder = order;
    return;
  }
  auto& list = Parent()->FTabList;
  // Taken out before the clamp, so the limit counts only the others. Moving A to 2 in A, B, C
  // leaves B, C and then gives B, C, A.
  list.erase(std::find(list.begin(), list.end(), this));
  order = std::clamp(order, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + order, this);
}

void TWinControl::SetTabStop(bool tabStop) {
  if (FTabStop == tabStop) return;
  FTabStop = tabStop;
  Notify(&TComponentAdapter::StateChanged);
}

bool TWinControl::MouseFocusing() { return mouseFocusing > 0; }

bool TWinControl::CanFocus() const {
  const TCustomForm* form = GetParentForm(this);
  if (!form) return false;
  // The walk stops below the form, so the form's own Visible and Enabled do not matter here.
  for (const TControl* c = this; c && c != form; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

bool TWinControl::Focused() const {
  const TCustomForm* form = GetParentForm(this);
  return form && form->Active() && form->ActiveControl() == this;
}

void TWinControl::SetFocus() {
  TCustomForm* form = ValidParentForm(this);
  form->FocusControl(this);
}

void TWinControl::RemoveFocus(bool removing) {
  if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(this, removing);
}

// Lists a control directly before its descendants, so tabbing enters a container before it goes on
// to the container's next sibling.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
  for (TWinControl* child : FTabList) {
    list.push_back(child);
    child->GetTabOrderList(list);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                          bool checkParent) const {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  int count = static_cast<int>(list.size());
  int start = static_cast<int>(std::find(list.begin(), list.end(), current) - list.begin());
  // An unknown or null current starts where the first step wraps: with 4 controls, forward starts
  // at 3 and first tries 0, backward starts at 0 and first tries 3.
  if (start == count) start = goForward ? count - 1 : 0;
  int i = start;
  do {
    if (goForward) {
      i = (i + 1) % count;
    } else {
      i = (i == 0 ? count : i) - 1;
    }
    TWinControl* candidate = list[static_cast<size_t>(i)];
    // The loop ends after one full round with the start itself, which is a valid candidate only if
    // it is not current.
    if (candidate != current && candidate->CanFocus() && (!checkTabStop || candidate->TabStop()) &&
        (!checkParent || candidate->Parent() == this))
      return candidate;
  } while (i != start);
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
  // With the tab stop check the search covers nested controls too; without it only direct children
  // count.
  if (TWinControl* next = FindNextControl(current, goForward, checkTabStop, !checkTabStop)) next->SetFocus();
}

void TWinControl::DisableAlign() { ++FAlignDisabled; }

void TWinControl::EnableAlign() {
  // Calls nest, and only the one that brings the count back to 0 lays out. An extra call does
  // nothing.
  if (FAlignDisabled > 0 && --FAlignDisabled == 0) Realign();
}

void TWinControl::Realign() {
  if (FAlignDisabled > 0 || FAligning || Destroying()) return;
  TRect rect = ClientRect();
  AdjustClientRect(rect);
  // Resize handlers run during the layout and may change bounds; the flag keeps that from starting
  // another one inside it. It is cleared on an exception as well, or this control would never lay
  // out again.
  FAligning = true;
  try {
    AlignControls(rect);
  } catch (...) {
    FAligning = false;
    throw;
  }
  FAligning = false;
}

void TWinControl::AdjustClientRect(TRect&) const {}

void TWinControl::AlignControls(TRect rect) {
  // Top edges first, then bottom, left, right, and the rest goes to alClient; within one side the
  // controls keep their current order along it.
  for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
    std::vector<TControl*> side;
    for (TControl* c : FControls)
      if (c->Visible() && c->Align() == align) side.push_back(c);
    // Bottom and right controls are sorted by their outer edge, the farthest first, since they are
    // stacked inwards from that edge. Equal positions keep the order of FControls.
    std::stable_sort(side.begin(), side.end(), [align](const TControl* a, const TControl* b) {
      switch (align) {
        case alTop: return a->Top() < b->Top();
        case alBottom: return a->Top() + a->Height() > b->Top() + b->Height();
        case alLeft: return a->Left() < b->Left();
        case alRight: return a->Left() + a->Width() > b->Left() + b->Width();
        default: return false;
      }
    });
    for (TControl* c : side) {
      // A control keeps its full size, but takes no more than the room left. With 30 left, an
      // alTop control 50 high is placed at 50 and rect.Top moves by 30, so the rest gets height 0.
      int width = std::min(c->Width(), std::max(rect.Width(), 0));
      int height = std::min(c->Height(), std::max(rect.Height(), 0));
      switch (align) {
        case alTop:
          c->SetAlignedBounds(Bounds(rect.Left, rect.Top, rect.Width(), c->Height()));
          rect.Top += height;
          break;
        case alBottom:
          c->SetAlignedBounds(Bounds(rect.Left, rect.Bottom - c->Height(), rect.Width(), c->Height()));
          rect.Bottom -= height;
          break;
        case alLeft:
          c->SetAlignedBounds(Bounds(rect.Left, rect.Top, c->Width(), rect.Height()));
          rect.Left += width;
          break;
        case alRight:
          c->SetAlignedBounds(Bounds(rect.Right - c->Width(), rect.Top, c->Width(), rect.Height()));
          rect.Right -= width;
          break;
        // The rectangle is not reduced, so several alClient controls all cover the same area.
        default: c->SetAlignedBounds(rect); break;
      }
    }
  }
}

void TWinControl::BoundsChanged() {
  TControl::BoundsChanged();
  Realign();
}

void TWinControl::VisibleChanged() {
  TControl::VisibleChanged();
  // Passes false where RemoveControl passes true, because the control stays in the tree. A control
  // without a parent, such as a top form, is left out.
  if (!Visible() && Parent()) RemoveFocus(false);
}

void TWinControl::EnabledChanged() {
  TControl::EnabledChanged();
  if (!Enabled() && Parent()) RemoveFocus(false);
}

void TWinControl::FontChanged() {
  TControl::FontChanged();
  // Taking the font fires the child's own FontChanged, so the change runs down the tree until it
  // meets controls with ParentFont off.
  for (TControl* c : FControls)
    if (c->FParentFont) c->TakeParentFont();
}

void TWinControl::ColorChanged() {
  TControl::ColorChanged();
  for (TControl* c : FControls)
    if (c->FParentColor) c->TakeParentColor();
}

void TWinControl::CreateAdapters() {
  TControl::CreateAdapters();
  if (!HandleAllocated()) return;
  // A child still under construction is passed over; its AfterConstruction asks for the adapter.
  for (TControl* c : FControls)
    if (c->FConstructed && !c->HandleAllocated()) c->CreateAdapters();
}

void TWinControl::KeyDown(WORD& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(WORD& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(char& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

bool TWinControl::WantsKey(WORD, TShiftState) const { return false; }

void TWinControl::DefaultKeyDown(WORD&, TShiftState) {}

void TWinControl::DefaultKeyUp(WORD&, TShiftState) {}

void TWinControl::DefaultKeyPress(char&) {}

void TWinControl::TextInput(const AnsiString&) {}

bool TWinControl::DialogKey(WORD key, TShiftState shift) {
  // Offered to every control, as the class library broadcasts dialog keys.
  std::vector<TControl*> children = FControls;
  // Goes depth first in the order of FControls. The first control that returns true takes the key
  // and ends the search.
  for (TControl* c : children)
    if (c->DialogKey(key, shift)) return true;
  return false;
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

void TWinControl::PressKey(WORD key, TShiftState shift) {
  RunUserAction([=, this] {
    if (!Focused()) {
      if (!GetParentForm(this) || !CanFocus()) return;
      SetFocus();
    }
    // The key is queued with the application, not sent to this control, so the focus has to be
    // here first.
    Application->QueueKeyPress(key, shift);
  });
}

void TWinControl::UserType(const AnsiString& text) {
  // Capturing text by reference is enough because the action has finished when RunUserAction
  // returns.
  RunUserAction([&text, this] {
    TComponentWatch watch(this);
    if (GetParentForm(this) && !Focused()) {
      if (!CanFocus()) return;
      MouseFocusScope scope;
      SetFocus();
    }
    size_t i = 0;
    while (i < text.size() && watch.Alive()) {
      // Reads the text as UTF-8: ASCII goes through DeliverChar as single characters, a longer
      // sequence goes whole to TextInput. For the bytes 61 C3 A9 the first is delivered alone,
      // then C3 gives length 2 and i moves from 1 to 3. A stray continuation byte counts as length
      // 1, so the loop always advances.
      unsigned char lead = static_cast<unsigned char>(text.At0(i));
      if (lead < 0x80) {
        Application->DeliverChar(this, static_cast<char>(lead));
        ++i;
        continue;
      }
      size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      TextInput(text.substr(i, length));
      i += length;
    }
  });
}

void TWinControl::UserFocus() {
  RunUserAction([this] {
    if (CanFocus() && !Focused()) SetFocus();
  });
}

// ---------------------------------------------------------------------------------------------
// TGraphicControl, TCustomControl

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}

void TGraphicControl::PaintControl() {
  StartPaint(FCanvas, *this);
  Paint();
}

void TGraphicControl::Repaint() {
  // The canvas holds the new drawing before Invalidate is called.
  PaintControl();
  Invalidate();
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}

// Draws this control only; its children are not painted from here.
void TCustomControl::PaintControl() {
  StartPaint(FCanvas, *this);
  Paint();
}

void TCustomControl::Repaint() {
  PaintControl();
  Invalidate();
}
