#pragma once
// Ownership and naming of components: an owner frees what it owns; deleting a component removes it
// from its owner first, so an explicit delete followed by the owner's destruction frees once.
#include <functional>
#include <new>
#include <vector>

#include "rtl/AnsiString.h"
#include "rtl/Object.h"

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  // `delete` runs BeforeDestruction while the whole object still stands (so a form's OnDestroy sees
  // all of it), then the destructors. TComponent must be the first base of a class for this.
  void operator delete(TComponent* component, std::destroying_delete_t);
  // The allocation that pairs with it; the plain delete frees what a failing constructor leaves.
  static void* operator new(std::size_t size);
  static void operator delete(void* memory);

  TComponent* Owner() const { return FOwner; }
  const AnsiString& Name() const { return FName; }
  virtual void SetName(const AnsiString& name);
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int index) const { return FComponents.at(static_cast<size_t>(index)); }
  // Owned component of that name, letters compared without regard to case; null when none.
  TComponent* FindComponent(const AnsiString& name) const;
  // Moves the component to another owner (null: no owner).
  void ChangeOwner(TComponent* newOwner);
  // True while the component (or its owner) is being destroyed (the class library's csDestroying).
  bool Destroying() const { return FDestroying; }
  // Frees every owned component now, last created first.
  void DestroyComponents();

  // Asks to hear (through Notification(component, false)) when `component` is freed, for
  // references to components that this one does not own. Mutual: either side's end unregisters.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  // Runs once after the most derived constructor has finished (see Create<T>).
  virtual void AfterConstruction() {}

  long long Tag = 0;

 protected:
  // Called on the owner when a component is inserted or removed, and on every component that
  // asked for a FreeNotification when that component is freed, so it can drop references.
  virtual void Notification(TComponent* component, bool inserted);
  // Called at the start of destruction, before any destructor runs. The base marks this component
  // and everything it owns as destroying; overrides call it first.
  virtual void BeforeDestruction();
  void MarkDestroying() { FDestroying = true; }

 private:
  void InsertComponent(TComponent* c);
  void RemoveComponent(TComponent* c);
  void MarkTreeDestroying();

  TComponent* FOwner = nullptr;
  AnsiString FName;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
  bool FDestroying = false;
};

// The one way to make a component: constructs, then runs AfterConstruction, so that handlers bound
// in a constructor (OnCreate of a form) run only once the most derived class is complete.
template <class T, class... Args>
T* Create(TComponent* owner, Args&&... args) {
  T* c = new T(owner, std::forward<Args>(args)...);
  try {
    c->AfterConstruction();
  } catch (...) {
    delete c;
    throw;
  }
  return c;
}

// Knows whether a component still exists: handlers may free what the caller still holds.
class TComponentWatch : public TComponent {
 public:
  explicit TComponentWatch(TComponent* target);
  ~TComponentWatch() override;
  TComponent* Target() const { return FTarget; }
  bool Alive() const { return FTarget != nullptr; }

 protected:
  void Notification(TComponent* component, bool inserted) override;

 private:
  TComponent* FTarget;
};
