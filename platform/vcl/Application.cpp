/*
 * Runs the application object: keys and calls gathered from any thread are worked off by
 * ProcessMessages on the thread that built the object. A key goes from PostKeyEvent through the
 * locked queue to DeliverKey, which finds the focused control, runs its handlers and may pass a
 * character on to DeliverChar. The same loop deletes released forms and closes modal forms that
 * have a result, so handlers can ask for either without destroying what is still running. Message
 * boxes and reported exceptions meet in ShowBox, which answers and logs them.
 */
#include "Application.h"

#include <unistd.h>

#include <algorithm>
#include <climits>

#include "vcl/Forms.h"
#include "vcl/Threads.h"

TScreen* Screen = nullptr;
TApplication* Application = nullptr;

namespace {

// The one screen and application of the process, made when the library loads; at the end the
// forms still owned by the application go while both still stand.
struct TInstances {
  // Members are destroyed in reverse order, so the application goes before the screen.
  TScreen screen;
  TApplication application;
  TInstances() {
    ::Screen = &screen;
    ::Application = &application;
  }
  ~TInstances() {
    application.DestroyComponents();
    ::Application = nullptr;
    ::Screen = nullptr;
  }
};
TInstances instances;

// Key events can arrive when no application stands, hence the null test.
void ApplicationKeySink(BYTE vk, BYTE, DWORD flags, ULONG_PTR) {
  if (Application) Application->PostKeyEvent(vk, (flags & KEYEVENTF_KEYUP) != 0);
}

bool IsDialogKey(WORD key) {
  switch (key) {
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_CANCEL:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: return true;
    default: return false;
  }
}

// An exception box falls into the default case and is answered from its Flags, like a MessageBox.
int DefaultAnswer(const TMessageRecord& message) {
  switch (message.Kind) {
    case mkShowMessage: return mrOk;
    case mkMessageDlg: return MessageDlgDefaultAnswer(message.Buttons);
    default: return MessageBoxDefaultAnswer(message.Flags);
  }
}

}  // namespace

// Letters are tested before the general Ctrl check because Ctrl with a letter gives a control
// character: Ctrl+C is 'C' - 'A' + 1 = 3, with or without Shift. Ctrl with anything else, and Alt
// with any key, give 0.
char KeyToChar(WORD key, TShiftState shift) {
  if (shift.Contains(ssAlt)) return 0;
  bool upper = shift.Contains(ssShift);
  if (key >= 'A' && key <= 'Z') {
    if (shift.Contains(ssCtrl)) return static_cast<char>(key - 'A' + 1);
    return static_cast<char>(upper ? key : key - 'A' + 'a');
  }
  if (shift.Contains(ssCtrl)) return 0;
  // The string is indexed by the digit, so Shift+3 picks index 3, '#'.
  if (key >= '0' && key <= '9') return upper ? ")!@#$%^&*("[key - '0'] : static_cast<char>(key);
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return static_cast<char>('0' + key - VK_NUMPAD0);
  switch (key) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_ESCAPE: return 27;
    case VK_TAB: return '\t';
    case VK_BACK: return 8;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case VK_OEM_1: return upper ? ':' : ';';
    case VK_OEM_PLUS: return upper ? '+' : '=';
    case VK_OEM_COMMA: return upper ? '<' : ',';
    case VK_OEM_MINUS: return upper ? '_' : '-';
    case VK_OEM_PERIOD: return upper ? '>' : '.';
    case VK_OEM_2: return upper ? '?' : '/';
    default: return 0;
  }
}

TApplication::TApplication() : TComponent(nullptr), FUIThread(std::this_thread::get_id()) {
  SetKeyEventSink(&ApplicationKeySink);
}

TApplication::~TApplication() {
  // Swapping in null is how the current sink is learned; one that somebody else installed
  // meanwhile is put back.
  TKeyEventSink current = SetKeyEventSink(nullptr);
  if (current != &ApplicationKeySink) SetKeyEventSink(current);
  // Owned components go here, while the form lists and the key lock they may still reach exist;
  // the base destructor runs after those members are gone.
  DestroyComponents();
}

void TApplication::SetMainForm(TCustomForm* form) { FMainForm = form; }

AnsiString TApplication::ExeName() const {
  char path[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length; a failure
  // gives an empty name.
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? AnsiString(std::string(path, static_cast<size_t>(length))) : AnsiString();
}

void TApplication::SetHint(const AnsiString& hint) {
  FHint = hint;
  if (OnHint) OnHint(this);
}

void TApplication::Terminate() {
  FTerminated = true;
  if (OnTerminate) OnTerminate();
}

// ---- modal forms and released forms

int TApplication::RunModal(TCustomForm* form) {
  if (!ModalRunner) return mrCancel;
  // The copy keeps the running function alive if code inside the dialog replaces ModalRunner.
  TModalRunner runner = ModalRunner;
  return runner(form);
}

void TApplication::BeginModal(TCustomForm* form) { FModalForms.push_back(form); }

void TApplication::EndModal(TCustomForm* form) {
  // Removes the form wherever it stands and does nothing when it is absent, which FormDestroying
  // relies on.
  FModalForms.erase(std::remove(FModalForms.begin(), FModalForms.end(), form), FModalForms.end());
}

void TApplication::ReleaseForm(TCustomForm* form) {
  // Each form is listed once, however often its release is asked for, so it is not deleted twice.
  if (std::find(FReleased.begin(), FReleased.end(), form) == FReleased.end()) FReleased.push_back(form);
}

// Clears the pointers to a dying form from both lists. With FMainForm null again, the next
// CreateForm makes its form the main one.
void TApplication::FormDestroying(TCustomForm* form) {
  FReleased.erase(std::remove(FReleased.begin(), FReleased.end(), form), FReleased.end());
  EndModal(form);
  if (FMainForm == form) FMainForm = nullptr;
}

bool TApplication::ReleaseForms() {
  bool freed = false;
  size_t i = 0;
  while (i < FReleased.size()) {
    TCustomForm* form = FReleased[i];
    // A form still inside ShowModal goes once ShowModal has returned.
    if (form->Modal()) {
      ++i;
      continue;
    }
    // The entry leaves the list before the delete, since destruction can itself change FReleased.
    // The index stays put because the next form has moved into this place.
    FReleased.erase(FReleased.begin() + static_cast<long>(i));
    delete form;
    freed = true;
  }
  return freed;
}

bool TApplication::CloseModalForms() {
  bool closed = false;
  // Closing a form can change FModalForms, so the loop walks a copy and looks each form up in the
  // live list before touching it; a form destroyed meanwhile is skipped unread.
  std::vector<TCustomForm*> forms = FModalForms;
  for (TCustomForm* form : forms) {
    if (std::find(FModalForms.begin(), FModalForms.end(), form) == FModalForms.end()) continue;
    if (form->FModalClosed || form->ModalResult == mrNone) continue;
    if (form->CloseModal()) closed = true;
  }
  return closed;
}

// ---- message boxes

int TApplication::MessageBox(const AnsiString& Text, const AnsiString& Caption, UINT Flags) {
  TMessageRecord message;
  message.Kind = mkMessageBox;
  message.Text = Text;
  message.Caption = Caption;
  message.Flags = Flags;
  return ShowBox(message);
}

int TApplication::ShowBox(TMessageRecord message) {
  if (!IsUIThread()) {
    int answer = 0;
    // The nested call runs on the user-interface thread and does the logging there; this thread
    // waits for the answer, so capturing locals by reference holds.
    TThread::Synchronize(nullptr, [&] { answer = ShowBox(message); });
    return answer;
  }
  int answer;
  if (MessageHook) {
    TMessageHook hook = MessageHook;
    answer = hook(message);
  } else {
    answer = DefaultAnswer(message);
  }
  message.Answer = answer;
  // Logged after the answer, so a box opened from within the hook stands before the outer one in
  // the log.
  MessageLog.push_back(message);
  return answer;
}

// ---- exceptions

void TApplication::HandleException(TObject* Sender) {
  // Outside a catch there is no current exception and nothing is reported.
  std::exception_ptr error = std::current_exception();
  if (!error) return;
  auto report = [&](Exception& e) {
    if (OnException) {
      TExceptionEvent handler = OnException;
      handler(Sender, e);
    } else {
      ShowException(e);
    }
  };
  try {
    std::rethrow_exception(error);
  } catch (EAbort&) {
  } catch (Exception& e) {
    report(e);
  } catch (std::exception& e) {
    Exception wrapped(e.what());
    report(wrapped);
  } catch (...) {
    Exception wrapped("Unknown exception");
    report(wrapped);
  }
}

void TApplication::ShowException(const Exception& E) {
  TMessageRecord message;
  message.Kind = mkException;
  message.Text = E.Message;
  message.Caption = Title;
  message.Flags = MB_OK | MB_ICONSTOP;
  ShowBox(message);
}

// ---- threads

void TApplication::Synchronize(std::function<void()> method) { TThread::Synchronize(nullptr, std::move(method)); }

void TApplication::Queue(std::function<void()> method) { TThread::Queue(nullptr, std::move(method)); }

// ---- keys

void TApplication::PostKeyEvent(WORD key, bool keyUp) {
  {
    // The lock ends before the wake call, so a callback that reaches the queue does not block on
    // it.
    std::lock_guard<std::mutex> guard(FKeyLock);
    FKeys.push_back({key, keyUp});
  }
  if (!IsUIThread() && OnWakeMainThread) OnWakeMainThread();
}

void TApplication::QueueKeyPress(WORD key, TShiftState shift) {
  const WORD modifiers[] = {VK_SHIFT, VK_CONTROL, VK_MENU};
  const TShiftStateFlag flags[] = {ssShift, ssCtrl, ssAlt};
  for (int i = 0; i < 3; ++i)
    if (shift.Contains(flags[i])) PostKeyEvent(modifiers[i], false);
  PostKeyEvent(key, false);
  PostKeyEvent(key, true);
  // Modifiers are released in reverse: Shift+Ctrl+A queues Shift, Ctrl and A down, then A, Ctrl
  // and Shift up.
  for (int i = 2; i >= 0; --i)
    if (shift.Contains(flags[i])) PostKeyEvent(modifiers[i], true);
}

void TApplication::PressKey(WORD key, TShiftState shift) {
  QueueKeyPress(key, shift);
  ProcessMessages();
}

bool TApplication::KeysPending() const {
  std::lock_guard<std::mutex> guard(FKeyLock);
  return !FKeys.empty();
}

bool TApplication::TakeKey(TKeyMessage& message) {
  // The lock covers just the removal; handlers run without it and may queue further keys.
  std::lock_guard<std::mutex> guard(FKeyLock);
  if (FKeys.empty()) return false;
  message = FKeys.front();
  FKeys.pop_front();
  return true;
}

TShiftState TApplication::KeyboardState() const {
  TShiftState state;
  if (FShiftDown) state << ssShift;
  if (FControlDown) state << ssCtrl;
  if (FAltDown) state << ssAlt;
  return state;
}

void TApplication::ProcessMessages() {
  if (!IsUIThread()) return;
  // One key is taken per pass, so calls and form closings caused by a key are handled before the
  // next key. The loop ends after a pass that found nothing to do.
  for (;;) {
    bool worked = CheckSynchronize();
    TKeyMessage message;
    if (TakeKey(message)) {
      DeliverKey(message);
      worked = true;
    }
    if (ReleaseForms()) worked = true;
    if (CloseModalForms()) worked = true;
    if (!worked) break;
  }
}

void TApplication::DeliverKey(const TKeyMessage& message) {
  // Modifier state is updated before the form is looked up, so it stays current even when no form
  // is active.
  switch (message.Key) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT: FShiftDown = !message.Up; break;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL: FControlDown = !message.Up; break;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU: FAltDown = !message.Up; break;
    default: break;
  }
  TCustomForm* form = Screen->ActiveForm();
  if (!form) return;
  TWinControl* target = form->ActiveControl() ? form->ActiveControl() : form;
  // Any handler may destroy the target, so the watch is asked after each call before the target is
  // used again. A handler that sets key to 0 ends the delivery.
  TComponentWatch watch(target);
  TShiftState shift = KeyboardState();
  WORD key = message.Key;
  // When the form itself is the target there is no preview, or its handlers would run twice.
  bool preview = form->KeyPreview && target != form;
  // Restores the previous key on every way out, exceptions included. If a Tab handler pumps
  // messages and Enter is delivered inside it, the slot reads Tab, Enter, then Tab again.
  struct InDelivery {
    WORD& Slot;
    WORD Before;
    ~InDelivery() { Slot = Before; }
  } inDelivery{FKeyInDelivery, FKeyInDelivery};
  if (!message.Up) FKeyInDelivery = message.Key;
  try {
    if (message.Up) {
      if (preview) {
        form->KeyUp(key, shift);
        if (!key || !watch.Alive()) return;
      }
      target->KeyUp(key, shift);
      if (!key || !watch.Alive()) return;
      target->DefaultKeyUp(key, shift);
      return;
    }
    if (preview) {
      form->KeyDown(key, shift);
      if (!key || !watch.Alive()) return;
    }
    target->KeyDown(key, shift);
    if (!key || !watch.Alive()) return;
    // Navigation keys go to the form unless the target claims them; one the form does not use
    // continues as an ordinary key.
    if (IsDialogKey(key) && !target->WantsKey(key, shift)) {
      if (TCustomForm* owner = GetParentForm(target); owner && owner->DialogKey(key, shift)) return;
      if (!watch.Alive()) return;
    }
    target->DefaultKeyDown(key, shift);
    if (!key || !watch.Alive()) return;
    if (char ch = KeyToChar(key, shift)) DeliverChar(target, ch);
  } catch (...) {
    // A destroyed target is not passed on as Sender.
    HandleException(watch.Alive() ? target : nullptr);
  }
}

// Handlers work on this local ch: setting it to 0 swallows the character, and a replacement is
// what the next step receives.
void TApplication::DeliverChar(TWinControl* target, char ch) {
  TComponentWatch watch(target);
  TCustomForm* form = GetParentForm(target);
  if (form && form->KeyPreview && form != target) {
    form->KeyPress(ch);
    if (!ch || !watch.Alive()) return;
  }
  target->KeyPress(ch);
  if (!ch || !watch.Alive()) return;
  target->DefaultKeyPress(ch);
}
