/*
 * Moves a bounded integer by clicks, keys or code, in two controls that differ in where the range
 * is enforced. TUpDown stores whatever SetPosition receives and applies the limits only in Step,
 * where button clicks and arrow keys meet, then writes the number into the associated control.
 * TTrackBar sends code, drags, keys and range changes through its own SetPosition, which clamps
 * first and runs OnChange only when the value moved.
 */
#include "vcl/UpDown.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// TUpDown

TUpDown::TUpDown(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 17, 25); }

void TUpDown::SetMin(int min) {
  if (FMin == min) return;
  FMin = min;
  Notify(&TComponentAdapter::StateChanged);
}

void TUpDown::SetMax(int max) {
  if (FMax == max) return;
  FMax = max;
  Notify(&TComponentAdapter::StateChanged);
}

void TUpDown::SetPosition(int position) {
  if (FPosition == position) return;
  FPosition = position;
  Notify(&TComponentAdapter::StateChanged);
  ShowPosition();
}

void TUpDown::ShowPosition() {
  if (!FAssociate) return;
  AnsiString text(FPosition);
  if (Thousands && (FPosition >= 1000 || FPosition <= -1000)) {
    // Groups of three digits, as the system control writes them.
    AnsiString digits = text.substr(text[1] == '-' ? 1 : 0);
    AnsiString grouped;
    int n = digits.Length();
    // A comma goes before a digit when the number of digits left, n - i, is a multiple of three:
    // for 1234567 that is at i = 1 and i = 4, giving 1,234,567. The minus sign is set aside
    // beforehand so that it is not counted.
    for (int i = 0; i < n; ++i) {
      if (i > 0 && (n - i) % 3 == 0) grouped += ',';
      grouped += digits.At0(static_cast<size_t>(i));
    }
    text = (FPosition < 0 ? AnsiString("-") : AnsiString()) + grouped;
  }
  FAssociate->SetText(text);
}

void TUpDown::SetAssociate(TWinControl* associate) {
  if (FAssociate == associate) return;
  if (FAssociate) RemoveFreeNotification(FAssociate);
  FAssociate = associate;
  if (associate) {
    FreeNotification(associate);
    ShowPosition();
  }
}

void TUpDown::Notification(TComponent* component, bool inserted) {
  TWinControl::Notification(component, inserted);
  // Without this, ShowPosition would write through a dangling pointer once the associated control
  // is gone.
  if (!inserted && component == FAssociate) FAssociate = nullptr;
}

void TUpDown::Step(TUDBtnType button) {
  // A handler may destroy the control, so the watch is asked before members are touched again.
  // Running a copy of the handler keeps the callable alive even if the event is reassigned
  // meanwhile.
  TComponentWatch watch(this);
  bool allow = true;
  if (OnChanging) {
    TUDChangingEvent handler = OnChanging;
    handler(this, allow);
  }
  if (!allow || !watch.Alive()) return;
  // Widened so that a position near the int limits does not overflow. From 90 with Increment 30
  // and range 0..100, 120 becomes 0 with Wrap and 100 without; the excess is not carried over.
  long long next = static_cast<long long>(FPosition) + (button == btNext ? Increment : -Increment);
  if (next > FMax) next = Wrap ? FMin : FMax;
  if (next < FMin) next = Wrap ? FMax : FMin;
  SetPosition(static_cast<int>(next));
  if (!watch.Alive()) return;
  if (OnClick) {
    TUDClickEvent handler = OnClick;
    handler(this, button);
  }
}

void TUpDown::UserClickButton(TUDBtnType button) {
  RunUserAction([this, button] { Step(button); });
}

bool TUpDown::WantsKey(WORD key, TShiftState) const { return ArrowKeys && (key == VK_UP || key == VK_DOWN); }

void TUpDown::DefaultKeyDown(WORD& key, TShiftState) {
  if (!ArrowKeys) return;
  if (key == VK_UP) Step(btNext);
  if (key == VK_DOWN) Step(btPrev);
}

// ---------------------------------------------------------------------------------------------
// TTrackBar

TTrackBar::TTrackBar(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 150, 45);
  SetTabStop(true);
}

void TTrackBar::SetMin(int min) {
  if (FMin == min) return;
  FMin = min;
  // std::clamp in SetPosition requires FMin <= FMax, so the other limit is dragged along.
  if (FMax < FMin) FMax = FMin;
  Notify(&TComponentAdapter::StateChanged);
  // Clamps the old position to the new range: at 3, a new minimum of 5 moves it to 5 and runs
  // OnChange.
  SetPosition(FPosition);
}

void TTrackBar::SetMax(int max) {
  if (FMax == max) return;
  FMax = max;
  if (FMin > FMax) FMin = FMax;
  Notify(&TComponentAdapter::StateChanged);
  SetPosition(FPosition);
}

void TTrackBar::SetPosition(int position) {
  position = std::clamp(position, FMin, FMax);
  if (FPosition == position) return;
  FPosition = position;
  Notify(&TComponentAdapter::StateChanged);
  Changed();
}

void TTrackBar::SetFrequency(int frequency) {
  if (FFrequency == frequency) return;
  FFrequency = frequency;
  Invalidate();
}

void TTrackBar::Changed() {
  if (OnChange) {
    TNotifyEvent handler = OnChange;
    handler(this);
  }
}

void TTrackBar::UserSetPosition(int position) {
  RunUserAction([this, position] {
    TComponentWatch watch(this);
    FocusByUser();
    if (watch.Alive()) SetPosition(position);
  });
}

bool TTrackBar::WantsKey(WORD key, TShiftState) const {
  switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END: return true;
    default: return false;
  }
}

void TTrackBar::DefaultKeyDown(WORD& key, TShiftState) {
  // As the system control: Right and Down go towards the maximum.
  switch (key) {
    case VK_LEFT:
    case VK_UP: SetPosition(FPosition - LineSize); break;
    case VK_RIGHT:
    case VK_DOWN: SetPosition(FPosition + LineSize); break;
    case VK_PRIOR: SetPosition(FPosition - PageSize); break;
    case VK_NEXT: SetPosition(FPosition + PageSize); break;
    case VK_HOME: SetPosition(FMin); break;
    case VK_END: SetPosition(FMax); break;
    default: break;
  }
}
