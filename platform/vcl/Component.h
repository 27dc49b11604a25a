#pragma once
// Ownership and naming of components: an owner frees what it owns; deleting a component removes it
// from its owner first, so an explicit delete followed by the owner's destruction frees once.
#include <vector>

#include "rtl/AnsiString.h"
#include "rtl/Object.h"

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  TComponent* Owner() const { return FOwner; }
  const AnsiString& Name() const { return FName; }
  virtual void SetName(const AnsiString& name);
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int index) const { return FComponents.at(static_cast<size_t>(index)); }
  // Owned component of that name, letters compared without regard to case; null when none.
  TComponent* FindComponent(const AnsiString& name) const;
  // Moves the component to another owner (null: no owner).
  void ChangeOwner(TComponent* newOwner);
  // True while the destructor of this component runs (the class library's csDestroying).
  bool Destroying() const { return FDestroying; }

  // Runs once after the most derived constructor has finished (see Create<T>).
  virtual void AfterConstruction() {}

  long long Tag = 0;

 protected:
  // Called on the owner when a component is inserted or removed, so it can drop references.
  virtual void Notification(TComponent* component, bool inserted);
  // Called at the start of destruction, before any owned component is freed.
  virtual void BeforeDestruction() {}
  void MarkDestroying() { FDestroying = true; }

 private:
  void InsertComponent(TComponent* c);
  void RemoveComponent(TComponent* c);

  TComponent* FOwner = nullptr;
  AnsiString FName;
  std::vector<TComponent*> FComponents;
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
