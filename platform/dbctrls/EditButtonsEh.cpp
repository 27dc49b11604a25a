/*
 * Changes to the list, or to a button's style, visibility or enabled state, run one callback: Add
 * passes the list's own on to each button it makes, and a setter that finds its value unchanged
 * runs nothing.
 */
#include "dbctrls/EditButtonsEh.h"

#include "rtl/Exceptions.h"

void TEditButtonEh::SetStyle(TEditButtonStyleEh style) {
  if (FStyle == style) return;
  FStyle = style;
  if (FChanged) FChanged();
}

void TEditButtonEh::SetVisible(bool visible) {
  if (FVisible == visible) return;
  FVisible = visible;
  if (FChanged) FChanged();
}

void TEditButtonEh::SetEnabled(bool enabled) {
  if (FEnabled == enabled) return;
  FEnabled = enabled;
  if (FChanged) FChanged();
}

TEditButtonEh* TEditButtonsEh::Add() {
  FItems.push_back(std::make_unique<TEditButtonEh>(FChanged));
  if (FChanged) FChanged();
  return FItems.back().get();
}

TEditButtonEh* TEditButtonsEh::Items(int index) const {
  if (index < 0 || index >= Count()) throw EInvalidOperation("Edit button index out of range");
  return FItems[static_cast<size_t>(index)].get();
}

void TEditButtonsEh::Delete(int index) {
  // Called for its range check alone: it throws before erase could get a bad position.
  Items(index);
  FItems.erase(FItems.begin() + index);
  if (FChanged) FChanged();
}

void TEditButtonsEh::Clear() {
  if (FItems.empty()) return;
  FItems.clear();
  if (FChanged) FChanged();
}
