/*
 * Implements panels, bevels, radio groups, labelled edits, paint boxes, splitters and timers
 * without drawing real windows. Setters store a value and pass the change on: a panel repaints
 * and, when its inset may differ, realigns its children; radio groups and timers notify their
 * adapter; a labelled edit moves its label. UserChoose and UserDrag go through RunUserAction,
 * which checks reachability, catches handler exceptions and processes the queue. A timer is no
 * control, so Tick does the catching and the queue processing itself.
 */
#include "ExtCtrls.h"

#include <algorithm>

#include "vcl/Application.h"

// ---------------------------------------------------------------------------------------------
// TCustomPanel

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) { SetBounds(0, 0, 185, 41); }

void TCustomPanel::SetBevelOuter(TPanelBevel bevel) {
  if (FBevelOuter == bevel) return;
  FBevelOuter = bevel;
  // The bevel counts towards the inset in AdjustClientRect, so aligned children have to be placed
  // again before the repaint.
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelInner(TPanelBevel bevel) {
  if (FBevelInner == bevel) return;
  FBevelInner = bevel;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelWidth(int width) {
  if (FBevelWidth == width) return;
  // At least 1, so a bevel that is switched on always takes up room; the border width may go down
  // to 0.
  FBevelWidth = std::max(width, 1);
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderWidth(int width) {
  if (FBorderWidth == width) return;
  FBorderWidth = std::max(width, 0);
  Realign();
  Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment alignment) {
  if (FAlignment == alignment) return;
  FAlignment = alignment;
  Invalidate();
}

// Each bevel that is on adds the bevel width once, on top of the border. With border 2, bevel
// width 1 and both bevels on, the inset is 4 on every side, so a 185 by 41 panel leaves 177 by 33
// to its aligned children.
void TCustomPanel::AdjustClientRect(TRect& rect) const {
  int inset = FBorderWidth;
  if (FBevelOuter != bvNone) inset += FBevelWidth;
  if (FBevelInner != bvNone) inset += FBevelWidth;
  rect.Left += inset;
  rect.Top += inset;
  rect.Right -= inset;
  rect.Bottom -= inset;
}

void TCustomPanel::TextChanged() {
  TCustomControl::TextChanged();
  Invalidate();
}

void TCustomPanel::Paint() {
  TCanvas* canvas = Canvas();
  canvas->FillRect(ClientRect());
  if (FBevelOuter != bvNone) canvas->FrameRect(ClientRect());
  if (Caption().IsEmpty()) return;
  int width = canvas->TextWidth(Caption());
  // Left and right alignment keep 2 pixels from the edge. For a caption 45 wide in a panel of 185,
  // x is 2, 138 or, centred, 70.
  int x = FAlignment == taLeftJustify ? 2 : FAlignment == taRightJustify ? Width() - width - 2 : (Width() - width) / 2;
  canvas->TextRect(ClientRect(), x, (Height() - canvas->TextHeight(Caption())) / 2, Caption());
}

// ---------------------------------------------------------------------------------------------
// TBevel

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 50, 50); }

void TBevel::SetShape(TBevelShape shape) {
  if (FShape == shape) return;
  FShape = shape;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle style) {
  if (FStyle == style) return;
  FStyle = style;
  Invalidate();
}

void TBevel::Paint() {
  TCanvas* canvas = Canvas();
  canvas->Pen()->SetColor(FStyle == bsLowered ? clBtnShadow : clBtnHighlight);
  // The last column and row inside the control; a line at Width() or Height() would fall outside
  // it.
  int right = Width() - 1;
  int bottom = Height() - 1;
  switch (FShape) {
    case bsBox:
    case bsFrame: canvas->FrameRect(ClientRect()); break;
    case bsTopLine:
      canvas->MoveTo(0, 0);
      canvas->LineTo(right, 0);
      break;
    case bsBottomLine:
      canvas->MoveTo(0, bottom);
      canvas->LineTo(right, bottom);
      break;
    case bsLeftLine:
      canvas->MoveTo(0, 0);
      canvas->LineTo(0, bottom);
      break;
    case bsRightLine:
      canvas->MoveTo(right, 0);
      canvas->LineTo(right, bottom);
      break;
    // Any other shape draws nothing and just takes up space.
    default: break;
  }
}

// ---------------------------------------------------------------------------------------------
// TCustomRadioGroup

TCustomRadioGroup::TCustomRadioGroup(TComponent* AOwner)
    : TCustomGroupBox(AOwner), FItems(std::make_unique<TControlStrings>([this] { ItemsChanged(); })) {
  SetTabStop(true);
}

void TCustomRadioGroup::ItemsChanged() {
  // When the list shrinks below the chosen item the choice is dropped without Click(), so OnClick
  // does not run for it. An index that is still in range stays, even if another item now stands
  // there.
  if (FItemIndex >= FItems->Count()) FItemIndex = -1;
  Notify(&TComponentAdapter::ItemsChanged);
}

// Any index out of range means no choice (-1). A real change runs Click() even when set from code,
// so OnClick handlers see programmatic changes too, and their exceptions reach the caller. Setting
// the current index again does nothing.
void TCustomRadioGroup::SetItemIndex(int index) {
  if (index < -1 || index >= FItems->Count()) index = -1;
  if (FItemIndex == index) return;
  FItemIndex = index;
  Notify(&TComponentAdapter::StateChanged);
  Click();
}

void TCustomRadioGroup::SetColumns(int columns) {
  // Clamped before the comparison, so asking for 0 columns when there is 1 counts as no change.
  columns = std::clamp(columns, 1, 16);
  if (FColumns == columns) return;
  FColumns = columns;
  Notify(&TComponentAdapter::StateChanged);
}

void TCustomRadioGroup::UserChoose(int index) {
  RunUserAction([index, this] {
    // Moving the focus can run handlers that free this group or change its items, hence the watch
    // and the range check after FocusByUser. An index out of range is ignored here, whereas
    // SetItemIndex would clear the choice.
    TComponentWatch watch(this);
    FocusByUser();
    if (watch.Alive() && index >= 0 && index < FItems->Count()) SetItemIndex(index);
  });
}

// Claims the arrows before the form uses them as dialog keys, so that they reach DefaultKeyDown
// and move the choice.
bool TCustomRadioGroup::WantsKey(WORD key, TShiftState) const {
  return key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT;
}

// The choice stops at both ends and does not wrap. With nothing chosen (-1), any arrow picks item
// 0: up gives max(-2, 0), down gives min(0, count - 1). The empty list returns first because count
// - 1 would be -1.
void TCustomRadioGroup::DefaultKeyDown(WORD& key, TShiftState) {
  if (FItems->Count() == 0) return;
  if (key == VK_UP || key == VK_LEFT)
    SetItemIndex(std::max(FItemIndex - 1, 0));
  else if (key == VK_DOWN || key == VK_RIGHT)
    SetItemIndex(std::min(FItemIndex + 1, FItems->Count() - 1));
}

void TCustomRadioGroup::Paint() {
  TCustomGroupBox::Paint();
  TCanvas* canvas = Canvas();
  // Rows are text height plus 4 apart and start one row down. With a text height of 13 the items
  // stand at 17, 34, 51.
  int line = canvas->TextHeight("0") + 4;
  for (int i = 0; i < FItems->Count(); ++i)
    canvas->TextOut(24, line * (i + 1), (i == FItemIndex ? "(*) " : "( ) ") + FItems->Strings(i));
}

// ---------------------------------------------------------------------------------------------
// TLabeledEdit

TLabeledEdit::TLabeledEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
  FEditLabel = Create<TBoundLabel>(this);
  FEditLabel->SetFocusControl(this);
}

void TLabeledEdit::Notification(TComponent* component, bool inserted) {
  TCustomEdit::Notification(component, inserted);
  // The label can be freed before the edit. Clearing the pointer here is what the null checks in
  // the other methods rely on.
  if (!inserted && component == FEditLabel) FEditLabel = nullptr;
}

void TLabeledEdit::ParentChanged() {
  TCustomEdit::ParentChanged();
  // The label sits beside the edit in the same parent, not inside it, so it has to follow each
  // change of parent. During destruction the edit also leaves its parent, and the label is then
  // left alone.
  if (FEditLabel && !Destroying()) {
    FEditLabel->SetParent(Parent());
    PlaceLabel();
  }
}

void TLabeledEdit::SetLabelPosition(TLabelPosition position) {
  FLabelPosition = position;
  PlaceLabel();
}

void TLabeledEdit::SetLabelSpacing(int spacing) {
  FLabelSpacing = spacing;
  PlaceLabel();
}

// Works in the parent's coordinates, which edit and label share, and keeps the label's own size.
// Above an edit at top 100, a label 13 high with spacing 3 goes to 84. At the left or right it is
// centred on the edit's height.
void TLabeledEdit::PlaceLabel() {
  if (!FEditLabel) return;
  TBoundLabel* l = FEditLabel;
  switch (FLabelPosition) {
    case lpAbove: l->SetBounds(Left(), Top() - l->Height() - FLabelSpacing, l->Width(), l->Height()); break;
    case lpBelow: l->SetBounds(Left(), Top() + Height() + FLabelSpacing, l->Width(), l->Height()); break;
    case lpLeft:
      l->SetBounds(Left() - l->Width() - FLabelSpacing, Top() + (Height() - l->Height()) / 2, l->Width(), l->Height());
      break;
    case lpRight:
      l->SetBounds(Left() + Width() + FLabelSpacing, Top() + (Height() - l->Height()) / 2, l->Width(), l->Height());
      break;
  }
}

void TLabeledEdit::BoundsChanged() {
  TCustomEdit::BoundsChanged();
  PlaceLabel();
}

void TLabeledEdit::VisibleChanged() {
  TCustomEdit::VisibleChanged();
  if (FEditLabel) FEditLabel->SetVisible(Visible());
}

void TLabeledEdit::EnabledChanged() {
  TCustomEdit::EnabledChanged();
  if (FEditLabel) FEditLabel->SetEnabled(Enabled());
}

// ---------------------------------------------------------------------------------------------
// TPaintBox, TSplitter

TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 105, 105); }

void TPaintBox::Paint() {
  if (OnPaint) OnPaint(this);
}

TSplitter::TSplitter(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(0, 0, 3, 100);
  SetAlign(alLeft);
  SetCursor(crHSplit);
}

// Finds the control the splitter resizes: the first visible sibling with the same alignment whose
// edge touches the splitter exactly. For alLeft, a panel at left 0 and 120 wide matches a splitter
// at left 120. Other alignments find nothing.
TControl* TSplitter::FindResized() const {
  TWinControl* parent = Parent();
  if (!parent) return nullptr;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (c == this || !c->Visible() || c->Align() != Align()) continue;
    bool adjacent = false;
    switch (Align()) {
      case alLeft: adjacent = c->Left() + c->Width() == Left(); break;
      case alRight: adjacent = c->Left() == Left() + Width(); break;
      case alTop: adjacent = c->Top() + c->Height() == Top(); break;
      case alBottom: adjacent = c->Top() == Top() + Height(); break;
      default: break;
    }
    if (adjacent) return c;
  }
  return nullptr;
}

void TSplitter::UserDrag(int delta) {
  RunUserAction([delta, this] {
    TControl* c = FindResized();
    if (!c) return;
    switch (Align()) {
      case alLeft: c->SetWidth(std::max(c->Width() + delta, MinSize)); break;
      // Right and bottom neighbours lie beyond the splitter, so a positive delta shrinks them: 100
      // wide dragged by 10 becomes 90. The size never goes below MinSize.
      case alRight: c->SetWidth(std::max(c->Width() - delta, MinSize)); break;
      case alTop: c->SetHeight(std::max(c->Height() + delta, MinSize)); break;
      case alBottom: c->SetHeight(std::max(c->Height() - delta, MinSize)); break;
      default: return;
    }
    if (OnMoved) OnMoved(this);
  });
}

// ---------------------------------------------------------------------------------------------
// TTimer

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {}

TTimer::~TTimer() { FAdapter.Destroy(); }

// The adapter is created once construction has finished, so it is handed a complete timer; the
// destructor destroys it.
void TTimer::AfterConstruction() {
  TComponent::AfterConstruction();
  FAdapter.Create(this);
}

void TTimer::SetEnabled(bool enabled) {
  if (FEnabled == enabled) return;
  FEnabled = enabled;
  FAdapter.Notify(&TComponentAdapter::StateChanged);
}

void TTimer::SetInterval(unsigned interval) {
  if (FInterval == interval) return;
  FInterval = interval;
  FAdapter.Notify(&TComponentAdapter::StateChanged);
}

void TTimer::Tick() {
  // A tick arriving while the timer is off, has interval 0 or has no handler is dropped, and the
  // queue is not processed either.
  if (!FEnabled || FInterval == 0 || !OnTimer) return;
  try {
    OnTimer(this);
  } catch (...) {
    // No caller is there to take the handler's exception, so it goes to the application, and the
    // queue is still processed afterwards.
    Application->HandleException(this);
  }
  Application->ProcessMessages();
}
