/*
 * Builds menus as a tree of items under a root item that the menu creates for itself. Just the
 * root knows its menu, so a changed item climbs its parents to find the menu and notify its
 * adapter; in a detached branch the change is silent. A parent deletes the children still attached
 * to it when it is destroyed.
 */
#include "Menus.h"

#include <algorithm>

#include "rtl/Exceptions.h"
#include "vcl/Application.h"

// Drops each marker and keeps the character after it, so "&File" gives "File" and "A && B" gives
// "A & B". An ampersand at the very end has nothing to mark and stays.
AnsiString StripHotkey(const AnsiString& Text) {
  AnsiString plain;
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text.At0(i) == '&' && i + 1 < Text.size()) ++i;
    plain += Text.At0(i);
  }
  return plain;
}

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() {
  while (!FItems.empty()) {
    TMenuItem* item = FItems.back();
    FItems.pop_back();
    // Cleared before the delete so that the child's destructor does not call back into this
    // half-destroyed parent.
    item->FParent = nullptr;
    delete item;
  }
  if (FParent) FParent->Remove(this);
}

TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* item = this;
  while (item->FParent) item = item->FParent;
  return item->FMenu;
}

void TMenuItem::Changed() const {
  if (TMenu* menu = GetParentMenu()) menu->Notify(&TComponentAdapter::ItemsChanged);
}

void TMenuItem::SetCaption(const AnsiString& caption) {
  if (FCaption == caption) return;
  FCaption = caption;
  Changed();
}

void TMenuItem::SetVisible(bool visible) {
  if (FVisible == visible) return;
  FVisible = visible;
  Changed();
}

void TMenuItem::SetEnabled(bool enabled) {
  if (FEnabled == enabled) return;
  FEnabled = enabled;
  Changed();
}

void TMenuItem::SetChecked(bool checked) {
  if (FChecked == checked) return;
  FChecked = checked;
  if (checked && FRadioItem && FParent) {
    // Siblings are written directly, not through SetChecked, so the whole switch sends one
    // notification. Checking an item of group 1 leaves a checked item of group 2 alone.
    for (TMenuItem* sibling : FParent->FItems)
      if (sibling != this && sibling->FRadioItem && sibling->FGroupIndex == FGroupIndex) sibling->FChecked = false;
  }
  Changed();
}

void TMenuItem::SetRadioItem(bool radioItem) {
  if (FRadioItem == radioItem) return;
  FRadioItem = radioItem;
  Changed();
}

void TMenuItem::SetGroupIndex(int groupIndex) {
  if (FGroupIndex == groupIndex) return;
  FGroupIndex = groupIndex;
  Changed();
}

void TMenuItem::SetDefault(bool isDefault) {
  if (FDefault == isDefault) return;
  FDefault = isDefault;
  Changed();
}

void TMenuItem::SetImageIndex(int index) {
  if (FImageIndex == index) return;
  FImageIndex = index;
  Changed();
}

int TMenuItem::MenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }

int TMenuItem::IndexOf(const TMenuItem* item) const {
  auto it = std::find(FItems.begin(), FItems.end(), item);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

// Searches direct children only, ignoring hotkey marks and letter case: "open" finds "&Open".
TMenuItem* TMenuItem::Find(const AnsiString& caption) const {
  AnsiString wanted = StripHotkey(caption);
  for (TMenuItem* item : FItems)
    if (SameText(StripHotkey(item->FCaption), wanted)) return item;
  return nullptr;
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
  if (!item) return;
  // An item has one parent at a time, since two would both delete it; detach it before moving it.
  if (item->FParent) throw EInvalidOperation("Menu inserted twice");
  index = std::clamp(index, 0, Count());
  FItems.insert(FItems.begin() + index, item);
  item->FParent = this;
  Changed();
}

// Detaches the item without freeing it, unlike Clear; the caller must keep a pointer to it or
// delete it.
void TMenuItem::Delete(int index) {
  if (index < 0 || index >= Count()) throw EInvalidOperation("Menu index out of range");
  TMenuItem* item = FItems[static_cast<size_t>(index)];
  FItems.erase(FItems.begin() + index);
  item->FParent = nullptr;
  Changed();
}

void TMenuItem::Remove(TMenuItem* item) {
  int index = IndexOf(item);
  if (index >= 0) Delete(index);
}

// Each item's destructor removes it from this list, which ends the loop.
void TMenuItem::Clear() {
  while (!FItems.empty()) delete FItems.back();
}

void TMenuItem::Click() {
  // The mark changes first, so OnClick sees the new state.
  if (AutoCheck) SetChecked(!FChecked);
  if (OnClick) OnClick(this);
}

// A hidden or disabled ancestor blocks the click as well. Exceptions from the handler go to the
// application instead of the caller, and messages are processed either way.
void TMenuItem::UserClick() {
  for (const TMenuItem* item = this; item; item = item->FParent)
    if (!item->FVisible || !item->FEnabled) return;
  try {
    Click();
  } catch (...) {
    Application->HandleException(nullptr);
  }
  Application->ProcessMessages();
}

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner) {
  // The root has no owner component, so the menu's destructor deletes it.
  FItems = new TMenuItem(nullptr);
  FItems->FMenu = this;
}

TMenu::~TMenu() {
  FAdapter.Destroy();
  delete FItems;
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

void TPopupMenu::SetPopupComponent(TComponent* component) {
  if (FPopupComponent == component) return;
  if (FPopupComponent) RemoveFreeNotification(FPopupComponent);
  FPopupComponent = component;
  // Asks to be told when the component is destroyed, so that Notification can clear the pointer.
  if (component) FreeNotification(component);
}

void TPopupMenu::Notification(TComponent* component, bool inserted) {
  TMenu::Notification(component, inserted);
  if (!inserted && component == FPopupComponent) FPopupComponent = nullptr;
}

void TPopupMenu::Popup(int X, int Y) {
  // Runs before the menu is shown, giving the handler a chance to adjust the items.
  if (OnPopup) OnPopup(this);
  PopupPoint = {X, Y};
  ++PopupCount;
  HandleNeeded();
  Notify(&TComponentAdapter::VisibleChanged);
}
