// Forms: MDI children inside the main window's MDI area, other forms as top-level windows (modal
// ones in a nested event loop), and message boxes as Qt message boxes.
#include <QCloseEvent>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <map>

#include "Adapters.h"
#include "QtText.h"
#include "WidgetAdapter.h"
#include "vcl/Application.h"
#include "vcl/Forms.h"

namespace zelqt {

namespace {

class FormAdapter;

// A form's window knows whether it is inside one of its own events: a form destroyed from there
// (its close button's mouse release runs the form's close) must leave the window to Qt until the
// event is over. Once the form is gone the window forgets its adapter.
template <class Base>
class FormWindow : public Base {
 public:
  template <class... Args>
  explicit FormWindow(FormAdapter* adapter, Args... args) : Base(args...), FAdapter(adapter) {}
  FormAdapter* Adapter() const { return FAdapter; }
  void Forget() { FAdapter = nullptr; }
  bool InOwnEvent() const { return FEvents > 0; }

 protected:
  bool event(QEvent* e) override {
    // The window's own deletion ends it: nothing of it may be touched afterwards.
    if (e->type() == QEvent::DeferredDelete) return Base::event(e);
    ++FEvents;
    struct Leave {
      int& Events;
      ~Leave() { --Events; }
    } leave{FEvents};
    return Base::event(e);
  }
  void closeEvent(QCloseEvent* e) override;

  FormAdapter* FAdapter;
  int FEvents = 0;
};

// The client area of a form: children sit in it by their bounds; its size is the form's.
class FormWidget : public FormWindow<QWidget> {
 public:
  FormWidget(QWidget* parent, FormAdapter* adapter) : FormWindow<QWidget>(adapter, parent) {}
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* e) override;
};

class MdiChildWindow : public FormWindow<QMdiSubWindow> {
 public:
  explicit MdiChildWindow(FormAdapter* adapter) : FormWindow<QMdiSubWindow>(adapter) {}
};

// The nested loops of the modal forms that run now.
std::map<const TCustomForm*, QEventLoop*>& ModalLoops() {
  // An entry points to a loop on the stack of the modal runner and is valid only while that call
  // runs; the runner adds and erases it.
  static std::map<const TCustomForm*, QEventLoop*> loops;
  return loops;
}

// Does nothing for a form that is not running modally, so callers need not check. quit only makes
// exec return; the runner then cleans up.
void EndModalLoop(const TCustomForm* form) {
  auto it = ModalLoops().find(form);
  if (it != ModalLoops().end()) it->second->quit();
}

class FormAdapter : public WidgetAdapter {
 public:
  explicit FormAdapter(TCustomForm* form) : WidgetAdapter(form), FForm(form) {}

  QWidget* ClientWidget() const override { return FClient; }
  TCustomForm* Form() const { return FForm; }
  bool IsMdiChild() const { return FForm->FormStyle() == fsMDIChild; }

  // The user asks to close the window: the form decides.
  void UserClose() {
    if (Syncing()) return;
    FForm->Close();
    AfterInput();
  }
  // The user resized the window: the form takes the new client size and realigns.
  void UserResized(const QSize& size) {
    if (Syncing()) return;
    // Ends the round trip between the two sides. If the user drags a 400 by 300 form to 500 by
    // 300, SetBounds takes the new size, and an update or event that repeats 500 by 300 changes
    // nothing more.
    if (size.width() == FForm->Width() && size.height() == FForm->Height()) return;
    FForm->SetBounds(FForm->Left(), FForm->Top(), size.width(), size.height());
  }
  void UserActivated() {
    // Focusing only a visible form that is not yet active keeps the activation signal and
    // FocusChanged from calling each other in turn.
    if (Syncing() || FForm->Active() || !FForm->Visible()) return;
    try {
      FForm->SetFocus();
    } catch (const Exception&) {
      // A form that cannot be activated now (disabled, behind a modal one) stays as it is.
    }
    AfterInput();
  }

  void Destroyed() override {
    EndModalLoop(FForm);
    bool inEvent = (FSub && FSub->InOwnEvent()) || (FClient && FClient->InOwnEvent());
    if (FSub) FSub->Forget();
    if (FClient) FClient->Forget();
    FClient = nullptr;
    if (inEvent)
      DeleteWidgetLater();
    else
      WidgetAdapter::Destroyed();
  }
  void FocusChanged() override {
    if (IsMdiChild() && FForm->Active() && FSub && Places().MdiArea)
      Sync([&] { Places().MdiArea->setActiveSubWindow(FSub); });
    WidgetAdapter::FocusChanged();
  }

 protected:
  QWidget* CreateWidget(QWidget*) override {
    if (IsMdiChild() && Places().MdiArea) {
      FSub = new MdiChildWindow(this);
      FSub->setAttribute(Qt::WA_DeleteOnClose, false);
      FClient = new FormWidget(nullptr, this);
      FSub->setWidget(FClient);
      Places().MdiArea->addSubWindow(FSub);
      return FSub;
    }
    FClient = new FormWidget(Places().MainWindow, this);
    FClient->setWindowFlags(Qt::Dialog);
    return FClient;
  }
  void UpdateText() override {
    Widget()->setWindowTitle(Places().WindowTitle ? Places().WindowTitle(FForm) : PlainCaption(FForm->Caption()));
  }
  void UpdateBounds() override {
    QSize size(std::max(1, FForm->Width()), std::max(1, FForm->Height()));
    if (FClient->size() != size) {
      FClient->resize(size);
      if (FSub) FSub->adjustSize();
    }
    if (!FSub) FClient->move(FForm->Left(), FForm->Top());
  }
  void UpdateVisible() override {
    bool show = FForm->Visible();
    if (show && !FSub) FClient->setWindowModality(FForm->Modal() ? Qt::ApplicationModal : Qt::NonModal);
    if (FSub) {
      if (show && FForm->WindowState() == wsMaximized)
        FSub->showMaximized();
      else if (show && FForm->WindowState() == wsMinimized)
        FSub->showMinimized();
      else
        FSub->setVisible(show);
    } else {
      FClient->setVisible(show);
      if (show) {
        FClient->raise();
        FClient->activateWindow();
      }
    }
    if (!show) EndModalLoop(FForm);
  }
  void UpdateState() override {
    if (FSub && FForm->Visible()) UpdateVisible();
  }
  void UpdateColors() override {
    WidgetAdapter::UpdateColors();
    QPalette p = FClient->palette();
    p.setColor(QPalette::Window, ToQColor(FForm->Color()));
    FClient->setPalette(p);
    FClient->setAutoFillBackground(true);
  }
  QWidget* InputWidget() const override { return FClient; }

 private:
  TCustomForm* FForm;
  QPointer<MdiChildWindow> FSub;
  QPointer<FormWidget> FClient;
};

template <class Base>
void FormWindow<Base>::closeEvent(QCloseEvent* e) {
  // The form closes itself (or refuses); the window follows the form.
  e->ignore();
  if (FAdapter) FAdapter->UserClose();
}

QSize FormWidget::sizeHint() const {
  if (!FAdapter) return QWidget::sizeHint();
  return QSize(std::max(1, FAdapter->Form()->Width()), std::max(1, FAdapter->Form()->Height()));
}

void FormWidget::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (FAdapter) FAdapter->UserResized(e->size());
}

}  // namespace

TCustomForm* FormOf(QMdiSubWindow* window) {
  auto* child = dynamic_cast<MdiChildWindow*>(window);
  return child && child->Adapter() ? child->Adapter()->Form() : nullptr;
}

// Null for a null form, one without an adapter, and a top-level form, whose widget is not a
// QMdiSubWindow.
QMdiSubWindow* SubWindowOf(const TCustomForm* form) {
  auto* adapter = dynamic_cast<WidgetAdapter*>(form ? form->Adapter() : nullptr);
  return adapter ? dynamic_cast<QMdiSubWindow*>(adapter->Widget()) : nullptr;
}

void RegisterFormAdapters() {
  RegisterAdapter<FormAdapter, TCustomForm>();
  if (Places().MdiArea)
    QObject::connect(Places().MdiArea, &QMdiArea::subWindowActivated, [](QMdiSubWindow* sub) {
      if (auto* child = dynamic_cast<MdiChildWindow*>(sub); child && child->Adapter())
        child->Adapter()->UserActivated();
    });
}

void InstallModalRunner() {
  Application->ModalRunner = [](TCustomForm* form) -> int {
    QEventLoop loop;
    // Entered before the loop starts, so a close during exec finds it. Modal forms opened from
    // this one get loops and entries of their own.
    ModalLoops()[form] = &loop;
    TComponentWatch watch(form);
    // The form may already have closed while it was being shown (a handler of OnShow).
    if (form->Visible()) loop.exec();
    ModalLoops().erase(form);
    // Handlers may free the form during the loop. The watch tells whether ModalResult can still be
    // read; a destroyed form counts as cancelled. The erase above is harmless either way, as it
    // uses the pointer only as a key.
    return watch.Alive() ? form->ModalResult : mrCancel;
  };
}

namespace {

// Message dialogs name their icon by type, the other kinds by flag bits. An exception without icon
// bits gets the error icon, and a plain message without them gets none.
QMessageBox::Icon IconOf(const TMessageRecord& m) {
  if (m.Kind == mkMessageDlg) {
    switch (m.DlgType) {
      case mtWarning: return QMessageBox::Warning;
      case mtError: return QMessageBox::Critical;
      case mtInformation: return QMessageBox::Information;
      case mtConfirmation: return QMessageBox::Question;
      default: return QMessageBox::NoIcon;
    }
  }
  switch (m.Flags & MB_ICONMASK) {
    case MB_ICONSTOP: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return m.Kind == mkException ? QMessageBox::Critical : QMessageBox::NoIcon;
  }
}

const char* AnswerText(int answer) {
  switch (answer) {
    case IDOK: return "确定";
    case IDCANCEL: return "取消";
    case IDABORT: return "中止";
    case IDRETRY: return "重试";
    case IDIGNORE: return "忽略";
    case IDYES: return "是";
    case IDNO: return "否";
    case mrAll: return "全部";
    case mrNoToAll: return "全否";
    case mrYesToAll: return "全是";
    case mrClose: return "关闭";
    default: return "确定";
  }
}

}  // namespace

// Shows the message in a QMessageBox and returns the answer code. The offered answers come from
// the button set for a message dialog and from the flags for the other kinds; from there on both
// share one path.
void InstallMessageHook() {
  Application->MessageHook = [](const TMessageRecord& m) -> int {
    std::vector<int> answers;
    int defaultAnswer;
    if (m.Kind == mkMessageDlg) {
      // Walks the button type in its declared order, which sets the order of the answers. Help is
      // left out, since it would not answer the question.
      for (int b = mbYes; b <= mbClose; ++b)
        if (m.Buttons.Contains(static_cast<TMsgDlgBtn>(b)) && b != mbHelp)
          answers.push_back(MessageDlgButtonResult(static_cast<TMsgDlgBtn>(b)));
      if (answers.empty()) answers.push_back(mrOk);
      // OK is preferred, then Yes, then the first button: No and Cancel alone make No the default.
      defaultAnswer = m.Buttons.Contains(mbOK) ? mrOk : m.Buttons.Contains(mbYes) ? mrYes : answers.front();
    } else {
      int list[3] = {0, 0, 0};
      int n = MessageBoxButtons(m.Flags, list);
      answers.assign(list, list + n);
      defaultAnswer = MessageBoxDefaultAnswer(m.Flags);
    }
    QMessageBox box(IconOf(m), m.Caption.IsEmpty() ? Q(Application->Title) : Q(m.Caption), Q(m.Text),
                    QMessageBox::NoButton, Places().MainWindow);
    // exec gives no usable code for buttons added by text, so the clicked button is looked up
    // here.
    std::map<QAbstractButton*, int> buttons;
    for (int a : answers) {
      QPushButton* b = box.addButton(QString::fromUtf8(AnswerText(a)), QMessageBox::AcceptRole);
      buttons[b] = a;
      if (a == defaultAnswer) box.setDefaultButton(b);
      // A later call replaces an earlier one, so with Yes, No and Cancel in that order Escape
      // means Cancel, and with Yes and No it means No. A lone button takes Escape whatever it is.
      if (a == IDCANCEL || a == IDNO || answers.size() == 1) box.setEscapeButton(b);
    }
    box.exec();
    auto it = buttons.find(box.clickedButton());
    // Without a known clicked button, the only answer offered is returned, or cancel when there
    // were several.
    return it == buttons.end() ? (answers.size() == 1 ? answers.front() : IDCANCEL) : it->second;
  };
}

}  // namespace zelqt
