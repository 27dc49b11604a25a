#include "WidgetAdapter.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include "QtText.h"
#include "vcl/Application.h"

namespace zelqt {

// Built on the first call and shared by the whole process; the caller gets a reference and can
// change the places in it.
FrontEndPlaces& Places() {
  static FrontEndPlaces places;
  return places;
}

// ---- keys

QKeySequence CloseScreenKeys() { return QKeySequence(Qt::CTRL | Qt::Key_F4); }

TShiftState ShiftOf(Qt::KeyboardModifiers modifiers) {
  TShiftState shift;
  if (modifiers & Qt::ShiftModifier) shift << ssShift;
  if (modifiers & Qt::ControlModifier) shift << ssCtrl;
  if (modifiers & Qt::AltModifier) shift << ssAlt;
  return shift;
}

WORD VirtualKeyOf(const QKeyEvent* event) {
  int key = event->key();
  // Virtual keys for letters and digits equal their ASCII characters, so Key_C, two after Key_A,
  // becomes 'C'.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<WORD>('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<WORD>('0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return static_cast<WORD>(VK_F1 + (key - Qt::Key_F1));
  switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    // Qt reports Shift+Tab as Key_Backtab, which has no virtual key of its own; ForwardKey puts
    // the shift back.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return VK_OEM_MINUS;
    case Qt::Key_Period: return VK_OEM_PERIOD;
    case Qt::Key_Comma: return VK_OEM_COMMA;
    default: return 0;
  }
}

// ---- input filter

InputFilter::InputFilter(WidgetAdapter* adapter) : FAdapter(adapter) {}

bool InputFilter::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress: return FAdapter->ForwardKey(static_cast<QKeyEvent*>(event));
    case QEvent::ShortcutOverride: {
      // Keys the component takes must not become the window's shortcuts.
      auto* key = static_cast<QKeyEvent*>(event);
      if (QKeySequence(key->keyCombination()) == CloseScreenKeys()) return false;
      if (VirtualKeyOf(key) != 0 || !key->text().isEmpty()) event->accept();
      return false;
    }
    case QEvent::InputMethod: {
      auto* im = static_cast<QInputMethodEvent*>(event);
      if (!im->commitString().isEmpty()) FAdapter->ForwardText(im->commitString());
      return true;
    }
    case QEvent::FocusIn: {
      auto reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason == Qt::MouseFocusReason || reason == Qt::ActiveWindowFocusReason || reason == Qt::OtherFocusReason)
        FAdapter->UserFocused();
      return false;
    }
    default: return QObject::eventFilter(watched, event);
  }
}

// ---- adapter

WidgetAdapter::WidgetAdapter(TControl* control) : FControl(control) {}

WidgetAdapter::~WidgetAdapter() {
  // A Qt parent deletes its children, so the widget may be gone already; the QPointer is null then
  // and prevents a second delete.
  if (FWidget) delete FWidget.data();
}

WidgetAdapter* WidgetAdapter::Of(const TControl* control) {
  // The cast also gives null for a control without an adapter or with one of another class.
  return control ? dynamic_cast<WidgetAdapter*>(control->Adapter()) : nullptr;
}

QWidget* WidgetAdapter::ParentWidget() const {
  WidgetAdapter* parent = Of(FControl->Parent());
  return parent ? parent->ClientWidget() : nullptr;
}

void WidgetAdapter::Attach() {
  FWidget = CreateWidget(ParentWidget());
  if (!FWidget) return;
  // Only a windowed control can take keys, since ForwardKey and ForwardText refuse the others;
  // their widgets are not watched.
  if (dynamic_cast<TWinControl*>(FControl))
    if (QWidget* input = InputWidget()) Watch(input);
  // Visibility is written last, so the widget appears with its content, colors and bounds already
  // set.
  Sync([&] {
    UpdateText();
    UpdateItems();
    UpdateState();
    UpdateColors();
    UpdateBounds();
    UpdateEnabled();
    UpdateVisible();
  });
}

void WidgetAdapter::Watch(QWidget* widget) {
  // One filter serves all widgets of this adapter and is made on first use. Watching the same
  // widget again does not forward its keys twice.
  if (!FFilter) FFilter = std::make_unique<InputFilter>(this);
  widget->removeEventFilter(FFilter.get());
  widget->installEventFilter(FFilter.get());
  widget->setAttribute(Qt::WA_InputMethodEnabled, true);
}

void WidgetAdapter::Sync(const std::function<void()>& write) {
  // A counter, not a flag, because a write can set off another one: 0, 1, 2, 1, 0. The inner end
  // must not clear the outer mark, and the count must drop on an exception too, or user focus
  // would be ignored from then on.
  ++FSyncing;
  try {
    write();
  } catch (...) {
    --FSyncing;
    throw;
  }
  --FSyncing;
}

void WidgetAdapter::AfterInput() {
  if (Application) Application->ProcessMessages();
}

void WidgetAdapter::TextChanged() {
  if (FWidget) Sync([&] { UpdateText(); });
}
void WidgetAdapter::BoundsChanged() {
  if (FWidget) Sync([&] { UpdateBounds(); });
}
void WidgetAdapter::VisibleChanged() {
  if (FWidget) Sync([&] { UpdateVisible(); });
}
void WidgetAdapter::EnabledChanged() {
  if (FWidget) Sync([&] { UpdateEnabled(); });
}
void WidgetAdapter::ColorChanged() {
  if (FWidget) Sync([&] { UpdateColors(); });
}
void WidgetAdapter::ItemsChanged() {
  if (FWidget) Sync([&] { UpdateItems(); });
}
void WidgetAdapter::StateChanged() {
  if (FWidget) Sync([&] { UpdateState(); });
}
void WidgetAdapter::Invalidate() {
  if (FWidget) FWidget->update();
}

void WidgetAdapter::FocusChanged() {
  auto* windowed = dynamic_cast<TWinControl*>(FControl);
  QWidget* input = InputWidget();
  // Only the control that holds the component focus pulls the Qt focus to itself; one that lost it
  // does nothing.
  if (!windowed || !input || !windowed->Focused()) return;
  Sync([&] {
    // setFocus raises a FocusIn with a reason the filter lets through, so without Sync it would
    // come back as a user action.
    if (!input->hasFocus()) input->setFocus(Qt::OtherFocusReason);
  });
}

void WidgetAdapter::ParentChanged() {
  if (!FWidget) return;
  Sync([&] {
    QWidget* parent = ParentWidget();
    // setParent hides the widget and moves it to the new parent's origin, so bounds and visibility
    // must be written again afterwards.
    if (parent != FWidget->parentWidget()) FWidget->setParent(parent);
    UpdateBounds();
    UpdateVisible();
  });
}

void WidgetAdapter::Destroyed() {
  // The filter goes first: hiding and deleting can still raise focus events, which must not reach
  // a component that is being destroyed.
  FFilter.reset();
  if (FWidget) {
    FWidget->hide();
    delete FWidget.data();
  }
}

void WidgetAdapter::DeleteWidgetLater() {
  FFilter.reset();
  if (!FWidget) return;
  FWidget->hide();
  FWidget->deleteLater();
  FWidget = nullptr;
}

void WidgetAdapter::SetDetached(bool detached) {
  // Kept even without a widget, so a later Attach creates it hidden.
  FDetached = detached;
  if (FWidget) Sync([&] { UpdateVisible(); });
}

void WidgetAdapter::UpdateBounds() {
  // A negative size is written as 0, so a width of -5 gives an empty widget.
  FWidget->setGeometry(FControl->Left(), FControl->Top(), std::max(0, FControl->Width()),
                       std::max(0, FControl->Height()));
}

void WidgetAdapter::UpdateVisible() {
  // A widget without a parent would open as a window of its own, so it stays hidden until it has
  // one.
  bool show = FControl->Visible() && !FDetached && FWidget->parentWidget();
  FWidget->setVisible(show);
}

void WidgetAdapter::UpdateEnabled() { FWidget->setEnabled(FControl->Enabled()); }

void WidgetAdapter::UpdateColors() {
  TFont* font = FControl->Font();
  QFont qfont = QApplication::font();
  // A size of zero or less is no point size for Qt; the application font's size stays in place.
  // The family also comes from the application font.
  qfont.setPointSize(font->Size() > 0 ? font->Size() : qfont.pointSize());
  qfont.setBold(font->Style().Contains(fsBold));
  qfont.setItalic(font->Style().Contains(fsItalic));
  qfont.setUnderline(font->Style().Contains(fsUnderline));
  qfont.setStrikeOut(font->Style().Contains(fsStrikeOut));
  FWidget->setFont(qfont);
  QPalette palette = FWidget->palette();
  QColor text = ToQColor(font->Color());
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::ButtonText, text);
  FWidget->setPalette(palette);
}

bool WidgetAdapter::ForwardKey(QKeyEvent* event) {
  auto* windowed = dynamic_cast<TWinControl*>(FControl);
  if (!windowed) return false;
  Qt::KeyboardModifiers mods = event->modifiers();
  QString text = event->text();
  // Shift alone still counts as typing. Return's text is a control character, not printable, so it
  // goes on as VK_RETURN; with Ctrl or Alt a letter goes on as a key.
  bool typed = !text.isEmpty() && text.at(0).isPrint() && !(mods & (Qt::ControlModifier | Qt::AltModifier));
  if (typed) {
    windowed->UserType(A(text));
    return true;
  }
  WORD key = VirtualKeyOf(event);
  // False leaves the key to the widget's own Qt handling.
  if (key == 0) return false;
  TShiftState shift = ShiftOf(mods);
  if (event->key() == Qt::Key_Backtab) shift << ssShift;
  windowed->PressKey(key, shift);
  return true;
}

bool WidgetAdapter::ForwardText(const QString& text) {
  auto* windowed = dynamic_cast<TWinControl*>(FControl);
  if (!windowed) return false;
  windowed->UserType(A(text));
  return true;
}

void WidgetAdapter::UserFocused() {
  if (Syncing()) return;
  auto* windowed = dynamic_cast<TWinControl*>(FControl);
  // A component that already has the focus, or that the user cannot act on now, is left alone.
  if (windowed && !windowed->Focused() && windowed->CanUserAct()) windowed->UserFocus();
}

}  // namespace zelqt
