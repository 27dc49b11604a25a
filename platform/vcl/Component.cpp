/*
 * Keeps the owner tree and the free-notification links between components, and takes both apart in
 * a fixed order when a component ends. A delete first marks the whole owned tree as destroying;
 * the destructor then tells the linked components, frees the owned ones and leaves the owner's
 * list. Links are stored on both sides, so either end can go first without leaving its pointer in
 * the other's list.
 */
#include "Component.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  FDestroying = true;
  // Those that asked to hear of this component's end drop their references now.
  while (!FFreeNotifies.empty()) {
    TComponent* other = FFreeNotifies.back();
    // Both sides of the link are cut before the call, so the loop ends even if the listener
    // changes its own links in Notification.
    FFreeNotifies.pop_back();
    auto& theirs = other->FFreeNotifies;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
    other->Notification(this, false);
  }
  // The derived parts are already gone here, so the removals of owned components reach only the
  // empty base Notification.
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::operator delete(TComponent* component, std::destroying_delete_t) {
  // The start of the whole allocation has to be found now; after the destructor there is no
  // dynamic type left to ask.
  void* whole = dynamic_cast<void*>(component);
  component->BeforeDestruction();
  component->~TComponent();
  ::operator delete(whole);
}

void* TComponent::operator new(std::size_t size) { return ::operator new(size); }

void TComponent::operator delete(void* memory) { ::operator delete(memory); }

void TComponent::BeforeDestruction() { MarkTreeDestroying(); }

void TComponent::MarkTreeDestroying() {
  FDestroying = true;
  for (TComponent* c : FComponents) c->MarkTreeDestroying();
}

void TComponent::DestroyComponents() {
  // Owned components go last-created first; each removes itself from this list as it goes.
  while (!FComponents.empty()) {
    TComponent* c = FComponents.back();
    delete c;
  }
}

void TComponent::SetName(const AnsiString& name) { FName = name; }

TComponent* TComponent::FindComponent(const AnsiString& name) const {
  if (name.IsEmpty()) return nullptr;
  // Looks at directly owned components only; of two with the same name, the one inserted first
  // wins.
  for (TComponent* c : FComponents)
    if (SameText(c->FName, name)) return c;
  return nullptr;
}

void TComponent::ChangeOwner(TComponent* newOwner) {
  if (FOwner == newOwner) return;
  if (FOwner) FOwner->RemoveComponent(this);
  if (newOwner) newOwner->InsertComponent(this);
}

void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this) return;
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end())
    FFreeNotifies.push_back(component);
  // The link works both ways: the other component's Notification also hears of this one's end.
  auto& theirs = component->FFreeNotifies;
  if (std::find(theirs.begin(), theirs.end(), this) == theirs.end()) theirs.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (!component) return;
  FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), component), FFreeNotifies.end());
  auto& theirs = component->FFreeNotifies;
  theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
}

void TComponent::Notification(TComponent*, bool) {}

void TComponent::InsertComponent(TComponent* c) {
  FComponents.push_back(c);
  c->FOwner = this;
  Notification(c, true);
}

void TComponent::RemoveComponent(TComponent* c) {
  auto it = std::find(FComponents.begin(), FComponents.end(), c);
  // Removing a component that is not in the list does nothing and notifies nobody.
  if (it == FComponents.end()) return;
  FComponents.erase(it);
  c->FOwner = nullptr;
  Notification(c, false);
}

// Made without an owner because watches live on the stack, where an owner's delete must not reach
// them.
TComponentWatch::TComponentWatch(TComponent* target) : TComponent(nullptr), FTarget(target) {
  if (FTarget) FTarget->FreeNotification(this);
}

TComponentWatch::~TComponentWatch() {
  // Unlinking first keeps the base destructor from calling the target's Notification for every
  // watch that ends.
  if (FTarget) RemoveFreeNotification(FTarget);
}

void TComponentWatch::Notification(TComponent* component, bool inserted) {
  if (!inserted && component == FTarget) FTarget = nullptr;
}
