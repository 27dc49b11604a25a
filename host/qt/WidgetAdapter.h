#pragma once
// The base of the adapters that mirror components into Qt widgets. An adapter owns its widget,
// writes the component's state into it when the component reports a change, and turns the
// widget's input into the component's user actions. It holds no rule of its own: what a click or a
// key does is the component's business.
#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <typeinfo>

#include "vcl/Adapter.h"
#include "vcl/Controls.h"

class QMdiArea;
class QKeyEvent;

namespace zelqt {

// Where top-level forms go: the main window (parent of dialogs) and its MDI area (MDI children).
struct FrontEndPlaces {
  QWidget* MainWindow = nullptr;
  QMdiArea* MdiArea = nullptr;
  // The title of a form's window; unset: the form's caption.
  std::function<QString(const TCustomForm*)> WindowTitle;
};
FrontEndPlaces& Places();

class WidgetAdapter;

// Watches a widget's input: keys and committed input-method text go to the component, a focus
// change by the user (a click, the window system) moves the component's focus.
class InputFilter : public QObject {
 public:
  explicit InputFilter(WidgetAdapter* adapter);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  WidgetAdapter* FAdapter;
};

class WidgetAdapter : public TComponentAdapter {
 public:
  explicit WidgetAdapter(TControl* control);
  ~WidgetAdapter() override;

  TControl* Control() const { return FControl; }
  QWidget* Widget() const { return FWidget; }
  // The widget the control's children are put into.
  virtual QWidget* ClientWidget() const { return FWidget; }
  // Creates the widget and writes the whole state into it; the factories call it once.
  void Attach();

  void TextChanged() override;
  void BoundsChanged() override;
  void VisibleChanged() override;
  void EnabledChanged() override;
  void ColorChanged() override;
  void ItemsChanged() override;
  void StateChanged() override;
  void Invalidate() override;
  void FocusChanged() override;
  void ParentChanged() override;
  void Destroyed() override;

  // A key the user pressed in the widget: true when it went to the component.
  virtual bool ForwardKey(QKeyEvent* event);
  // Committed text of an input method (Chinese characters) typed into the widget.
  virtual bool ForwardText(const QString& text);
  // The user put the focus into the widget.
  virtual void UserFocused();
  // Hides the widget without touching the component (a screen's button shown in the toolbar).
  void SetDetached(bool detached);

  // The adapter of a component, when it is mirrored by one of ours.
  static WidgetAdapter* Of(const TControl* control);

 protected:
  virtual QWidget* CreateWidget(QWidget* parent) = 0;
  virtual void UpdateText() {}
  virtual void UpdateState() {}
  virtual void UpdateItems() {}
  virtual void UpdateColors();
  virtual void UpdateBounds();
  virtual void UpdateVisible();
  virtual void UpdateEnabled();
  // The widget that takes the keys (an editor inside a composite widget).
  virtual QWidget* InputWidget() const { return FWidget; }
  // Sends the input of another widget (an editor inside a composite one) to this adapter too.
  void Watch(QWidget* widget);
  // The parent's client widget; null when the control has no mirrored parent.
  QWidget* ParentWidget() const;
  // Runs a write into the widget without echoing it back to the component.
  void Sync(const std::function<void()>& write);
  bool Syncing() const { return FSyncing > 0; }
  // After a call into the component from Qt that is not a user action: lets the application run
  // what the call queued (released forms, closing dialogs, queued keys).
  static void AfterInput();
  // The end of Destroyed for a widget that is inside one of its own events: hidden now, deleted
  // once Qt has finished the event.
  void DeleteWidgetLater();

 private:
  TControl* FControl;
  QPointer<QWidget> FWidget;
  std::unique_ptr<InputFilter> FFilter;
  int FSyncing = 0;
  bool FDetached = false;
};

// Registers the factory of an adapter class for a component class.
template <class Adapter, class Component>
void RegisterAdapter() {
  RegisterAdapterFactory(typeid(Component), [](TComponent* c) -> std::unique_ptr<TComponentAdapter> {
    auto adapter = std::make_unique<Adapter>(static_cast<Component*>(c));
    adapter->Attach();
    return adapter;
  });
}

// The MDI window's own key that closes it (Ctrl+F4): the screens never take it.
QKeySequence CloseScreenKeys();

// The virtual key and modifier keys of a Qt key event; 0 when the key has no virtual key.
WORD VirtualKeyOf(const QKeyEvent* event);
TShiftState ShiftOf(Qt::KeyboardModifiers modifiers);

}  // namespace zelqt
