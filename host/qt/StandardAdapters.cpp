// Adapters of the standard controls: the generic painted and windowed controls, labels, edits,
// memos, buttons, check and radio boxes, group boxes and combo boxes.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <vector>

#include "Adapters.h"
#include "CanvasPainter.h"
#include "QtText.h"
#include "WidgetAdapter.h"
#include "dbctrls/DBCtrlsEh.h"
#include "vcl/StdCtrls.h"
#include "vcl/UpDown.h"

namespace zelqt {

namespace {

// A button other than right or middle, such as a side button, counts as left.
TMouseButton ButtonOf(Qt::MouseButton b) {
  if (b == Qt::RightButton) return mbRight;
  if (b == Qt::MiddleButton) return mbMiddle;
  return mbLeft;
}

// A widget that paints its control's canvas and hands mouse input to the control.
class PaintedWidget : public QWidget {
 public:
  PaintedWidget(QWidget* parent, TControl* control) : QWidget(parent), FControl(control) { setMouseTracking(false); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    CanvasPainter canvasPainter(painter);
    // The painter lives only for this event, so the canvas holds it just during PaintControl. The
    // pointer must be cleared afterwards, or the canvas would keep the address of a dead object.
    if (auto* graphic = dynamic_cast<TGraphicControl*>(FControl)) {
      graphic->Canvas()->Painter = &canvasPainter;
      graphic->PaintControl();
      graphic->Canvas()->Painter = nullptr;
    } else if (auto* custom = dynamic_cast<TCustomControl*>(FControl)) {
      custom->Canvas()->Painter = &canvasPainter;
      custom->PaintControl();
      custom->Canvas()->Painter = nullptr;
    }
  }
  // A right click is one context popup, which brings its own mouse down and up.
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::RightButton) return;
    QPoint p = e->position().toPoint();
    FControl->UserMouseDown(ButtonOf(e->button()), ShiftOf(e->modifiers()), p.x(), p.y());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    QPoint p = e->position().toPoint();
    if (e->button() == Qt::RightButton) {
      FControl->UserContextPopup(p.x(), p.y());
      return;
    }
    // The mouse-up handler may destroy the control, so the watch is asked before FControl is
    // touched again. A click follows only when the left button is released inside the widget;
    // dragging off it before the release cancels the click.
    TComponentWatch watch(FControl);
    FControl->UserMouseUp(ButtonOf(e->button()), ShiftOf(e->modifiers()), p.x(), p.y());
    if (watch.Alive() && e->button() == Qt::LeftButton && rect().contains(p)) FControl->UserClick();
  }
  // Qt delivers the second press of a double click here and not to mousePressEvent, so the control
  // gets UserDblClick in place of a second UserMouseDown.
  void mouseDoubleClickEvent(QMouseEvent*) override { FControl->UserDblClick(); }

 private:
  TControl* FControl;
};

class GraphicControlAdapter : public WidgetAdapter {
 public:
  explicit GraphicControlAdapter(TControl* c) : WidgetAdapter(c) {}

 protected:
  QWidget* CreateWidget(QWidget* parent) override { return new PaintedWidget(parent, Control()); }
};

// Any windowed control without an adapter of its own: a container that paints its canvas.
class WinControlAdapter : public WidgetAdapter {
 public:
  explicit WinControlAdapter(TWinControl* c) : WidgetAdapter(c) {}

 protected:
  QWidget* CreateWidget(QWidget* parent) override {
    auto* w = new PaintedWidget(parent, Control());
    // The container takes the focus by a click but is no stop for the Tab key.
    w->setFocusPolicy(Qt::ClickFocus);
    return w;
  }
  void UpdateColors() override {
    // The base class sets its colours first and the window colour goes on top of that palette.
    // With the automatic fill, Qt paints this colour before paintEvent, so the canvas draws over
    // it.
    WidgetAdapter::UpdateColors();
    QPalette p = Widget()->palette();
    p.setColor(QPalette::Window, ToQColor(Control()->Color()));
    Widget()->setPalette(p);
    Widget()->setAutoFillBackground(true);
  }
};

class LabelAdapter : public WidgetAdapter {
 public:
  explicit LabelAdapter(TCustomLabel* c) : WidgetAdapter(c), FLabel(c) {}

 protected:
  QWidget* CreateWidget(QWidget* parent) override { return new QLabel(parent); }
  QLabel* Label() const { return static_cast<QLabel*>(Widget()); }
  void UpdateText() override {
    // A new caption changes the label's size hint, which is why the bounds are worked out again
    // right after the text is set.
    Label()->setText(FLabel->ShowAccelChar ? PlainCaption(FLabel->Caption()) : Q(FLabel->Caption()));
    UpdateBounds();
  }
  // A label that sizes itself to its caption is never narrower than the caption as the screen's
  // font draws it (the components measure a fixed-width font).
  void UpdateBounds() override {
    // The component's own bounds are applied first on each call, so growth from an earlier, longer
    // caption does not stay. A label that wraps or has a fixed size keeps exactly those bounds.
    WidgetAdapter::UpdateBounds();
    if (!FLabel->AutoSize() || FLabel->WordWrap()) return;
    QSize need = Label()->sizeHint();
    QRect r = Label()->geometry();
    if (need.width() <= r.width() && need.height() <= r.height()) return;
    int width = std::max(r.width(), need.width());
    // A right-justified label grows to the left, so that its right edge stays put. With left 100,
    // width 40 and a needed width of 60, r.right() is 139, so left becomes 80 and the label still
    // ends at 139. The other alignments grow to the right.
    int left = FLabel->Alignment() == taRightJustify ? r.right() + 1 - width : r.left();
    Label()->setGeometry(left, r.top(), width, std::max(r.height(), need.height()));
  }
  void UpdateState() override {
    Qt::Alignment h = FLabel->Alignment() == taRightJustify ? Qt::AlignRight
                      : FLabel->Alignment() == taCenter     ? Qt::AlignHCenter
                                                            : Qt::AlignLeft;
    Qt::Alignment v = FLabel->Layout() == tlCenter   ? Qt::AlignVCenter
                      : FLabel->Layout() == tlBottom ? Qt::AlignBottom
                                                     : Qt::AlignTop;
    Label()->setAlignment(h | v);
    Label()->setWordWrap(FLabel->WordWrap());
  }
  void UpdateColors() override {
    WidgetAdapter::UpdateColors();
    QPalette p = Widget()->palette();
    p.setColor(QPalette::Window, ToQColor(Control()->Color()));
    Widget()->setPalette(p);
    // A transparent label, or one that takes its parent's colour, is not filled, so what lies
    // behind it shows through.
    Widget()->setAutoFillBackground(!FLabel->Transparent() && !FLabel->ParentColor());
  }

 private:
  TCustomLabel* FLabel;
};

// Keeps a line edit and its component in step both ways: UpdateText and UpdateState push text and
// selection to the widget, and TakeSelection brings back what the user did. The component counts
// positions in bytes and QLineEdit in UTF-16 units, so a position must be converted whenever it
// crosses. Subclasses put the line inside a box, so the code here works on FLine and not on
// Widget().
class EditAdapter : public WidgetAdapter {
 public:
  explicit EditAdapter(TCustomEdit* c) : WidgetAdapter(c), FEdit(c) {}

 protected:
  QWidget* CreateWidget(QWidget* parent) override { return NewLine(parent); }
  QLineEdit* NewLine(QWidget* parent) {
    FLine = new QLineEdit(parent);
    // The border style is read only here, when the line is made.
    FLine->setFrame(FEdit->BorderStyle != bsNone);
    // A caret put by the mouse, or a selection dragged, goes to the component.
    QObject::connect(FLine, &QLineEdit::selectionChanged, [this] { TakeSelection(); });
    QObject::connect(FLine, &QLineEdit::cursorPositionChanged, [this](int, int) { TakeSelection(); });
    return FLine;
  }
  // For the subclasses with buttons Widget() is the surrounding box, while typing belongs in the
  // line.
  QWidget* InputWidget() const override { return FLine; }
  QLineEdit* Edit() const { return FLine; }
  void UpdateText() override {
    QString text = Q(FEdit->Text());
    // setText moves the caret to the end and drops the undo history, so an unchanged text is left
    // alone. UpdateState then puts the caret back where the component has it.
    if (Edit()->text() != text) Edit()->setText(text);
    UpdateState();
  }
  void UpdateState() override {
    Edit()->setReadOnly(FEdit->ReadOnly());
    Edit()->setEchoMode(FEdit->PasswordChar() ? QLineEdit::Password : QLineEdit::Normal);
    // Start and end are converted separately, as a length in bytes says nothing about the number
    // of Qt positions. If the first character takes two bytes, SelStart 2 becomes position 1.
    int start = ByteToQtPosition(FEdit->Text(), FEdit->SelStart());
    int end = ByteToQtPosition(FEdit->Text(), FEdit->SelStart() + FEdit->SelLength());
    if (end > start)
      Edit()->setSelection(start, end - start);
    else
      Edit()->setCursorPosition(start);
  }
  void UpdateColors() override {
    WidgetAdapter::UpdateColors();
    QPalette p = Edit()->palette();
    p.setColor(QPalette::Base, ToQColor(Control()->Color()));
    Edit()->setPalette(p);
  }

 private:
  void TakeSelection() {
    // The adapter's own setText and setSelection raise the same signals. Taking them here would
    // write a half-updated selection back into the component.
    if (Syncing()) return;
    QLineEdit* e = Edit();
    // The caret can be at either end of a selection, depending on which way it was dragged, so the
    // start is read from the selection itself when there is one.
    int start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
    int length = e->hasSelectedText() ? static_cast<int>(e->selectedText().size()) : 0;
    int byteStart = QtToBytePosition(e->text(), start);
    int byteEnd = QtToBytePosition(e->text(), start + length);
    // Writing only a real difference keeps the component from being told again what it already
    // knows.
    if (byteStart != FEdit->SelStart() || byteEnd - byteStart != FEdit->SelLength()) {
      FEdit->SetSelStart(byteStart);
      FEdit->SetSelLength(byteEnd - byteStart);
    }
  }
  TCustomEdit* FEdit;
  // The line belongs to its parent widget; this pointer turns null when Qt deletes it.
  QPointer<QLineEdit> FLine;
};

// An edit with buttons at its right end: the line and the buttons share a box, and the buttons
// are laid out again whenever the edit's state changes.
class ButtonedEditAdapter : public EditAdapter {
 public:
  using EditAdapter::EditAdapter;

 protected:
  QWidget* CreateWidget(QWidget* parent) override {
    auto* box = new QWidget(parent);
    // The line is made before the buttons: children made later lie above earlier ones, so a button
    // is not covered by the line.
    NewLine(box);
    AddButtons(box);
    return box;
  }
  // Makes buttons that last as long as the box. NumberEditAdapter leaves this empty and makes its
  // buttons in UpdateBounds, because their number can change.
  virtual void AddButtons(QWidget*) {}
  void UpdateState() override {
    EditAdapter::UpdateState();
    UpdateBounds();
  }
};

// The data-aware combo box: an edit with its drop-down button and a list of items.
class EditComboAdapter : public ButtonedEditAdapter {
 public:
  explicit EditComboAdapter(TDBComboBoxEh* c) : ButtonedEditAdapter(c), FCombo(c) {}

 protected:
  void AddButtons(QWidget* box) override {
    FButton = new QToolButton(box);
    FButton->setArrowType(Qt::DownArrow);
    FButton->setFocusPolicy(Qt::NoFocus);
    QObject::connect(FButton, &QToolButton::clicked, [this] {
      if (Syncing()) return;
      // The component decides whether the list is down. The menu opens only if it says so after
      // the click.
      FCombo->UserClickEditButton();
      AfterInput();
      if (FCombo->DroppedDown()) ShowList();
    });
  }
  // The button is as wide as the edit is high, but takes at most half the width. An edit of 100 by
  // 20 gives 80 to the line and 20 to the button; one of 30 by 20 gives 15 to each. With the
  // button hidden, the line takes the full width.
  void UpdateBounds() override {
    WidgetAdapter::UpdateBounds();
    int h = std::max(0, Control()->Height());
    int w = std::max(0, Control()->Width());
    bool button = FCombo->EditButton()->Visible();
    int bw = button ? std::min(h, w / 2) : 0;
    Edit()->setGeometry(0, 0, w - bw, h);
    FButton->setGeometry(w - bw, 0, bw, h);
    FButton->setVisible(button);
    FButton->setEnabled(FCombo->EditButton()->Enabled());
  }

 private:
  void ShowList() {
    QMenu menu(Widget());
    TStrings* items = FCombo->Items();
    // Each action carries its index, so entries with equal texts stay distinct.
    for (int i = 0; i < items->Count(); ++i) menu.addAction(Q(items->Strings(i)))->setData(i);
    // exec waits in an event loop of its own until the menu closes. If it was dismissed without a
    // choice while the component still has its list down, a further button click tells the
    // component to close it.
    QAction* chosen = menu.exec(Widget()->mapToGlobal(QPoint(0, Widget()->height())));
    if (chosen)
      FCombo->UserChoose(chosen->data().toInt());
    else if (FCombo->DroppedDown())
      FCombo->UserClickEditButton();
    AfterInput();
  }
  TDBComboBoxEh* FCombo;
  QPointer<QToolButton> FButton;
};

// The data-aware number edit: the edit with its buttons (minus, plus, up-down) at its right end.
class NumberEditAdapter : public ButtonedEditAdapter {
 public:
  explicit NumberEditAdapter(TDBNumberEditEh* c) : ButtonedEditAdapter(c), FNumber(c) {}

 protected:
  void UpdateBounds() override {
    WidgetAdapter::UpdateBounds();
    // The loop below indexes FButtons by the component's buttons, so the two lists must be brought
    // to the same length first.
    MakeButtons();
    int h = std::max(0, Control()->Height()), w = std::max(0, Control()->Width());
    int right = w;
    // Buttons are placed from the right end inwards, and hidden ones take no room. In an edit of
    // 120 by 20 with two buttons of width 0, each gets the height as its width: the last goes to
    // 100, the first to 80, and the line keeps 80.
    for (int i = static_cast<int>(FButtons.size()) - 1; i >= 0; --i) {
      TEditButtonEh* button = FNumber->EditButtons()->Items(i);
      QToolButton* tool = FButtons[static_cast<size_t>(i)];
      tool->setVisible(button->Visible());
      tool->setEnabled(button->Enabled() && FNumber->Enabled());
      if (!button->Visible()) continue;
      int bw = std::min(button->Width > 0 ? button->Width : h, std::max(0, right / 2));
      right -= bw;
      tool->setGeometry(right, 0, bw, h);
    }
    Edit()->setGeometry(0, 0, right, h);
  }

 private:
  void MakeButtons() {
    TEditButtonsEh* buttons = FNumber->EditButtons();
    // Surplus buttons go from the end, so the index that each remaining button captured for its
    // click still fits.
    while (static_cast<int>(FButtons.size()) > buttons->Count()) {
      delete FButtons.back().data();
      FButtons.pop_back();
    }
    for (int i = static_cast<int>(FButtons.size()); i < buttons->Count(); ++i) {
      // Qt keeps a child hidden when it is added to a parent already on screen; the setVisible
      // call in UpdateBounds brings it up.
      auto* tool = new QToolButton(Widget());
      tool->setFocusPolicy(Qt::NoFocus);
      QObject::connect(tool, &QToolButton::clicked, [this, i] {
        if (Syncing()) return;
        FNumber->UserClickEditButtons(i);
        AfterInput();
      });
      FButtons.emplace_back(tool);
    }
    // Glyph and hint are written again on each layout, so a button that changes its style or hint
    // is followed without being remade.
    for (int i = 0; i < buttons->Count(); ++i) {
      TEditButtonEh* button = buttons->Items(i);
      QString glyph = button->Style() == ebsMinusEh ? "−" : button->Style() == ebsPlusEh ? "+" : "…";
      FButtons[static_cast<size_t>(i)]->setText(glyph);
      FButtons[static_cast<size_t>(i)]->setToolTip(Q(button->Hint));
    }
  }
  TDBNumberEditEh* FNumber;
  std::vector<QPointer<QToolButton>> FButtons;
};

// The up-down buttons beside an edit.
class UpDownAdapter : public WidgetAdapter {
 public:
  explicit UpDownAdapter(TUpDown* c) : WidgetAdapter(c), FUpDown(c) {}

 protected:
  QWidget* CreateWidget(QWidget* parent) override {
    auto* box = new QWidget(parent);
    FUp = new QToolButton(box);
    FUp->setArrowType(Qt::UpArrow);
    FDown = new QToolButton(box);
    FDown->setArrowType(Qt::DownArrow);
    QObject::connect(FUp, &QToolButton::clicked, [this] {
      if (!Syncing()) FUpDown->UserClickButton(btNext);
    });
    QObject::connect(FDown, &QToolButton::clicked, [this] {
      if (!Syncing()) FUpDown->UserClickButton(btPrev);
    });
    return box;
  }
  void UpdateBounds() override {
    WidgetAdapter::UpdateBounds();
    int w = std::max(0, Control()->Width()), h = std::max(0, Control()->Height());
    // The second button takes the remainder, so an odd size leaves no gap: height 21 gives 10 to
    // the up button and 11 to the down button. Side by side, down is on the left and up on the
    // right.
    if (FUpDown->Orientation == udVertical) {
      FUp->setGeometry(0, 0, w, h / 2);
      FDown->setGeometry(0, h / 2, w, h - h / 2);
    } else {
      FDown->setGeometry(0, 0, w / 2, h);
      FUp->setGeometry(w / 2, 0, w - w / 2, h);
    }
  }

 private:
  TUpDown* FUpDown;
  QPointer<QToolButton> FUp, FDown;
};

class TrackBarAdapter : public WidgetAdapter {
 public:
  explicit TrackBarAdapter(TTrackBar* c) : WidgetAdapter(c), FBar(c) {}

 protected:
  QWidget* CreateWidget(QWidget* parent) override {
    // The orientation is read only when the slider is made.
    auto* slider = new QSlider(FBar->Orientation == trHorizontal ? Qt::Horizontal : Qt::Vertical, parent);
    QObject::connect(slider, &QSlider::valueChanged, [this](int value) {
      // The component may settle on another value than the one dragged to, so the slider is set
      // from it afterwards. That write happens under Sync, and the check here ignores the signal
      // it raises.
      if (Syncing() || value == FBar->Position()) return;
      FBar->UserSetPosition(value);
      Sync([&] { UpdateState(); });
    });
    return slider;
  }
  void UpdateState() override {
    auto* slider = static_cast<QSlider*>(Widget());
    // The range must come before the value, as the slider clips a value to its current range. A
    // new slider goes to 99, so a position of 500 set first would end up as 99.
    slider->setRange(FBar->Min(), FBar->Max());
    slider->setValue(FBar->Position());
  }

 private:
  TTrackBar* FBar;
};

class MemoAdapter : public WidgetAdapter {
 public:
  explicit MemoAdapter(TMemo* c) : WidgetAdapter(c), FMemo(c) {}

 protected:
  QWidget* CreateWidget(QWidget* parent) override {
    auto* memo = new QPlainTextEdit(parent);
    return memo;
  }
  QPlainTextEdit* Memo() const { return static_cast<QPlainTextEdit*>(Widget()); }
  void UpdateText() override {
    QString text = Q(FMemo->Text());
    text.replace("\r\n", "\n");
    // setPlainText throws away the caret and the undo history, so it runs only when the text
    // differs once line ends are made equal.
    if (Memo()->toPlainText() != text) Memo()->setPlainText(text);
    UpdateState();
  }
  void UpdateState() override {
    Memo()->setReadOnly(FMemo->ReadOnly());
    Memo()->setLineWrapMode(FMemo->WordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    // The caret: the components count bytes of CR LF text, the widget characters of LF text.
    AnsiString before = FMemo->Text().substr(0, static_cast<size_t>(std::max(0, FMemo->SelStart())));
    // The text before the caret is converted and then measured. In "ab\r\ncd" with SelStart 4, the
    // part before is "ab\r\n", which becomes "ab\n", so the widget's position is 3. A negative
    // start counts as 0.
    QString beforeText = Q(before);
    beforeText.replace("\r\n", "\n");
    QTextCursor cursor = Memo()->textCursor();
    cursor.setPosition(static_cast<int>(beforeText.size()));
    Memo()->setTextCursor(cursor);
  }
  void UpdateColors() override {
    WidgetAdapter::UpdateColors();
    QPalette p = Widget()->palette();
    p.setColor(QPalette::Base, ToQColor(Control()->Color()));
    Widget()->setPalette(p);
  }

 private:
  TMemo* FMemo;
};

class ButtonAdapter : public WidgetAdapter {
 public:
  explicit ButtonAdapter(TButton* c) : WidgetAdapter(c), FButton(c) {}

 protected:
  QWidget* CreateWidget(QWidget* parent) override {
    auto* b = new QPushButton(parent);
    // In a dialog, Qt would otherwise make a focused button the default one; here only the
    // component's Default decides.
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, [this] {
      if (!Syncing()) FButton->UserClick();
    });
    return b;
  }
  void UpdateText() override { static_cast<QPushButton*>(Widget())->setText(MenuCaption(FButton->Caption())); }
  void UpdateState() override { static_cast<QPushButton*>(Widget())->setDefault(FButton->Default()); }

 private:
  TButton* FButton;
};

class CheckBoxAdapter : public WidgetAdapter {
 public:
  explicit CheckBoxAdapter(TCustomCheckBox* c) : WidgetAdapter(c), FBox(c) {}

 protected:
  QWidget* CreateWidget(QWidget* parent) override {
    auto* box = new QCheckBox(parent);
    // Qt raises clicked for the user's action but not for setCheckState, so the refreshes below do
    // not come back here as clicks.
    QObject::connect(box, &QCheckBox::clicked, [this](bool) {
      if (Syncing()) return;
      // The component decides the new state; the widget shows it.
      Sync([&] { UpdateState(); });
      // Qt has already toggled the box, and the refresh above put the component's state back.
      // UserClick may then change that state, refuse to, or run a handler that destroys the
      // control, so the second refresh asks the watch first.
      TComponentWatch watch(FBox);
      FBox->UserClick();
      if (watch.Alive()) Sync([&] { UpdateState(); });
    });
    return box;
  }
  QCheckBox* Box() const { return static_cast<QCheckBox*>(Widget()); }
  void UpdateText() override { Box()->setText(MenuCaption(FBox->Caption())); }
  void UpdateState() override {
    Box()->setTristate(FBox->AllowGrayed);
    Box()->setCheckState(FBox->State() == cbChecked  ? Qt::Checked
                         : FBox->State() == cbGrayed ? Qt::PartiallyChecked
                                                     : Qt::Unchecked);
  }

 private:
  TCustomCheckBox* FBox;
};

class RadioButtonAdapter : public WidgetAdapter {
 public:
  explicit RadioButtonAdapter(TRadioButton* c) : WidgetAdapter(c), FRadio(c) {}

 protected:
  QWidget* CreateWidget(QWidget* parent) override {
    auto* radio = new QRadioButton(parent);
    // The component keeps the group; Qt's own grouping would uncheck by its own rules.
    radio->setAutoExclusive(false);
    QObject::connect(radio, &QRadioButton::clicked, [this](bool) {
      if (Syncing()) return;
      // Qt checks the button before this signal. Restoring the component's state first means its
      // click handlers run with the widget still showing the old choice.
      Sync([&] { UpdateState(); });
      TComponentWatch watch(FRadio);
      FRadio->UserClick();
      if (watch.Alive()) Sync([&] { UpdateState(); });
    });
    return radio;
  }
  void UpdateText() override { static_cast<QRadioButton*>(Widget())->setText(MenuCaption(FRadio->Caption())); }
  // This can also uncheck the button. Qt refuses to uncheck the checked button of an exclusive
  // group, another reason why the automatic grouping must stay off.
  void UpdateState() override { static_cast<QRadioButton*>(Widget())->setChecked(FRadio->Checked()); }

 private:
  TRadioButton* FRadio;
};

class GroupBoxAdapter : public WidgetAdapter {
 public:
  explicit GroupBoxAdapter(TCustomGroupBox* c) : WidgetAdapter(c) {}

 protected:
  QWidget* CreateWidget(QWidget* parent) override { return new QGroupBox(parent); }
  void UpdateText() override { static_cast<QGroupBox*>(Widget())->setTitle(PlainCaption(Control()->Caption())); }
};

class ComboBoxAdapter : public WidgetAdapter {
 public:
  explicit ComboBoxAdapter(TCustomComboBox* c) : WidgetAdapter(c), FCombo(c) {}

 protected:
  QWidget* CreateWidget(QWidget* parent) override {
    auto* combo = new QComboBox(parent);
    // activated comes only from the user's choice, even when the same entry is picked again, and
    // not from setCurrentIndex.
    QObject::connect(combo, &QComboBox::activated, [this](int index) {
      if (Syncing()) return;
      TComponentWatch watch(FCombo);
      FCombo->UserChoose(index);
      if (watch.Alive()) Sync([&] { UpdateState(); });
    });
    return combo;
  }
  QComboBox* Combo() const { return static_cast<QComboBox*>(Widget()); }
  // A list is filled entry by entry, and every entry announces itself: the widget takes the whole
  // list once, when the filling is done (back in the event loop), or sooner when the choice changes.
  void UpdateItems() override {
    // Filling 100 entries gives 100 calls here but queues just one refresh.
    if (FItemsPending) return;
    FItemsPending = true;
    // The combo is the context of the queued call, so Qt drops the call if the widget is gone by
    // then.
    QMetaObject::invokeMethod(
        Combo(), [this] { Sync([&] { UpdateState(); }); }, Qt::QueuedConnection);
  }
  void TakeItems() {
    // Clearing and refilling moves the widget's current index by Qt's own rules. UpdateState, the
    // one caller, sets the component's index right after.
    FItemsPending = false;
    QStringList texts;
    TStrings* items = FCombo->Items();
    texts.reserve(items->Count());
    for (int i = 0; i < items->Count(); ++i) texts << Q(items->Strings(i));
    Combo()->clear();
    Combo()->addItems(texts);
  }
  void UpdateText() override { UpdateState(); }
  void UpdateState() override {
    // The entries must be current before an index is chosen among them.
    if (FItemsPending) TakeItems();
    bool editable = FCombo->Style() != csDropDownList;
    if (Combo()->isEditable() != editable) {
      Combo()->setEditable(editable);
      // Turning a combo editable gives it a new line edit, which has to be watched anew each time.
      if (editable && Combo()->lineEdit()) Watch(Combo()->lineEdit());
    }
    // Choosing an index also puts that entry's text in the line edit, so the component's text,
    // which may match no entry, has to be written afterwards.
    Combo()->setCurrentIndex(FCombo->ItemIndex());
    if (editable && Combo()->lineEdit()) Combo()->lineEdit()->setText(Q(FCombo->Text()));
    Combo()->setMaxVisibleItems(std::max(1, FCombo->DropDownCount));
  }

 private:
  TCustomComboBox* FCombo;
  bool FItemsPending = false;  // the widget's entries are behind the component's
};

}  // namespace

// Several entries can fit one control: a TDBComboBoxEh is also a TCustomEdit and a TControl. The
// general pairs stand ahead of the special ones; keep that order when adding a pair, unless the
// lookup is known not to depend on it.
void RegisterStandardAdapters() {
  RegisterAdapter<GraphicControlAdapter, TControl>();
  RegisterAdapter<WinControlAdapter, TWinControl>();
  RegisterAdapter<LabelAdapter, TCustomLabel>();
  RegisterAdapter<EditAdapter, TCustomEdit>();
  RegisterAdapter<MemoAdapter, TMemo>();
  RegisterAdapter<ButtonAdapter, TButton>();
  RegisterAdapter<CheckBoxAdapter, TCustomCheckBox>();
  RegisterAdapter<RadioButtonAdapter, TRadioButton>();
  RegisterAdapter<GroupBoxAdapter, TCustomGroupBox>();
  RegisterAdapter<ComboBoxAdapter, TCustomComboBox>();
  RegisterAdapter<EditComboAdapter, TDBComboBoxEh>();
  RegisterAdapter<NumberEditAdapter, TDBNumberEditEh>();
  RegisterAdapter<UpDownAdapter, TUpDown>();
  RegisterAdapter<TrackBarAdapter, TTrackBar>();
}

}  // namespace zelqt
