#pragma once
// Adapters: what a front end (the Qt desktop) attaches to components to show them. Each component
// class has at most one adapter factory, registered in a table by class; a component is mirrored by
// the factory of its most derived registered class. A component tells its adapter about changes
// through the narrow set of calls below and never asks anything of it, so with no factory
// registered (the tests) nothing is drawn and nothing behaves differently.
//
// Input goes the other way: the adapter calls the component's user-action methods (UserClick,
// UserType, UserChoose, PressKey ...), which run the same handlers as in the tests.
#include <functional>
#include <memory>
#include <typeinfo>

class TComponent;

class TComponentAdapter {
 public:
  virtual ~TComponentAdapter() = default;
  virtual void TextChanged() {}     // Caption / Text
  virtual void BoundsChanged() {}   // Left, Top, Width, Height (also after alignment)
  virtual void VisibleChanged() {}  // Visible; for a popup menu: Popup was called
  virtual void EnabledChanged() {}
  virtual void ColorChanged() {}  // Color or Font
  virtual void ItemsChanged() {}  // lines, items, menu entries
  virtual void StateChanged() {}  // checked, down, item index, read-only, selection, style, hint ...
  virtual void Invalidate() {}    // paint again (the component's canvas)
  virtual void FocusChanged() {}  // the component got or lost the keyboard focus
  virtual void ParentChanged() {}
  // The component is being destroyed: drop the widget and do not read the component any more.
  // The adapter itself is deleted right after.
  virtual void Destroyed() {}
};

using TAdapterFactory = std::function<std::unique_ptr<TComponentAdapter>(TComponent* component)>;

// An empty factory removes the registration.
void RegisterAdapterFactory(const std::type_info& componentClass, TAdapterFactory factory);
void UnregisterAdapterFactory(const std::type_info& componentClass);
void ClearAdapterFactories();
// The factory of the nearest registered class of the component's own class or its bases; empty
// when none is registered.
TAdapterFactory FindAdapterFactory(const TComponent* component);

// The slot in which a component keeps its adapter.
class TAdapterSlot {
 public:
  TComponentAdapter* Get() const { return FAdapter.get(); }
  // Creates the adapter once, when a factory is registered for the component's class.
  bool Create(TComponent* component);
  // Destroyed() and delete.
  void Destroy();
  void Notify(void (TComponentAdapter::*call)()) const {
    if (FAdapter) (FAdapter.get()->*call)();
  }

 private:
  std::unique_ptr<TComponentAdapter> FAdapter;
};
