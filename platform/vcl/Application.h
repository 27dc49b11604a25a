#pragma once
// The application: its main form, modal forms, message boxes, the key queue and the user-interface
// thread's queue of calls from other threads. One instance, `Application`, shared by the host and
// the module.
//
// The queue: keybd_event (from any thread) queues key presses; ProcessMessages runs, on the
// user-interface thread, everything pending: calls from TThread::Synchronize and Queue, then the
// queued keys one by one (each to whatever has the focus when it is delivered), released forms
// and modal forms whose ModalResult asks them to close. Every user-action method ends with it.
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "rtl/Exceptions.h"
#include "vcl/Controls.h"
#include "vcl/Dialogs.h"

enum TMessageKind { mkMessageBox, mkShowMessage, mkMessageDlg, mkException };

// One message box as asked, and (in the log) as answered.
struct TMessageRecord {
  TMessageKind Kind = mkMessageBox;
  AnsiString Text;
  AnsiString Caption;
  UINT Flags = MB_OK;              // MessageBox, and the box of an exception
  TMsgDlgType DlgType = mtCustom;  // MessageDlg
  TMsgDlgButtons Buttons;          // MessageDlg
  int Answer = 0;                  // IDOK ... for MessageBox, mrOk ... for MessageDlg
};

using TMessageHook = std::function<int(const TMessageRecord& Message)>;
using TModalRunner = std::function<int(TCustomForm* Form)>;
using TExceptionEvent = std::function<void(TObject* Sender, Exception& E)>;

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  TCustomForm* MainForm() const { return FMainForm; }
  void SetMainForm(TCustomForm* form);
  // Makes a form owned by the application; the first one becomes the main form.
  template <class T, class... Args>
  T* CreateForm(Args&&... args) {
    T* form = Create<T>(this, std::forward<Args>(args)...);
    if (!FMainForm) SetMainForm(form);
    return form;
  }
  AnsiString Title;
  AnsiString ExeName() const;
  bool Terminated() const { return FTerminated; }
  // Asks the application to end (closing the main form does this); the front end ends its loop.
  void Terminate();
  std::function<void()> OnTerminate;

  // The status line's text: the hint of the control under the mouse, or a short note of a screen
  // (why a typed value was not taken). Setting it runs OnHint, with which the front end's main
  // window shows it in its status bar.
  const AnsiString& Hint() const { return FHint; }
  void SetHint(const AnsiString& hint);
  TNotifyEvent OnHint;

  // Runs modal forms: gets the form while it is shown and returns the answer (see ShowModal).
  // Tests script the dialog in it; the desktop runs a nested event loop. Unset: mrCancel.
  TModalRunner ModalRunner;
  // The modal form in front (the innermost ShowModal); null when none runs.
  TCustomForm* ModalForm() const { return FModalForms.empty() ? nullptr : FModalForms.back(); }
  int ModalLevel() const { return static_cast<int>(FModalForms.size()); }

  // Every message box of the system (MessageBox, ShowMessage, MessageDlg, exceptions shown) is
  // recorded in MessageLog and answered by MessageHook; unset, the box's default button answers.
  // From another thread the box is shown on the user-interface thread (Synchronize).
  int MessageBox(const AnsiString& Text, const AnsiString& Caption = AnsiString(), UINT Flags = MB_OK);
  int ShowBox(TMessageRecord message);
  TMessageHook MessageHook;
  std::vector<TMessageRecord> MessageLog;

  // What keybd_event does: queues a key press or release (any thread).
  void PostKeyEvent(WORD key, bool keyUp);
  // Queues the presses of `key` with the modifier keys of `shift` (down, key down and up, up).
  void QueueKeyPress(WORD key, TShiftState shift = {});
  // The user presses a key for whatever has the focus.
  void PressKey(WORD key, TShiftState shift = {});
  bool KeysPending() const;
  // Shift, Ctrl and Alt as held by the keys delivered so far.
  TShiftState KeyboardState() const;
  // The key whose press is being delivered now (0 when none), so that a handler can tell whether
  // the key in hand moves the focus already.
  WORD KeyInDelivery() const { return FKeyInDelivery; }
  // Runs everything pending (see above); does nothing on another thread.
  void ProcessMessages();
  // Delivers a character to a control as WM_CHAR would: the form's preview, OnKeyPress, the
  // control's typing.
  void DeliverChar(TWinControl* target, char ch);

  // The thread that made the application (the process's main thread).
  bool IsUIThread() const { return std::this_thread::get_id() == FUIThread; }
  void Synchronize(std::function<void()> method);
  void Queue(std::function<void()> method);
  // Called (from any thread) when something was queued for the user-interface thread, so the
  // front end can wake its loop and call ProcessMessages. Set it before starting threads.
  std::function<void()> OnWakeMainThread;

  // Inside a catch: EAbort is silent; anything else goes to OnException or, unset, ShowException.
  void HandleException(TObject* Sender);
  // A message box with the exception's text (MB_OK | MB_ICONSTOP, captioned with the title).
  void ShowException(const Exception& E);
  TExceptionEvent OnException;

 private:
  friend class TCustomForm;
  friend class TWinControl;
  friend class TControl;

  struct TKeyMessage {
    WORD Key;
    bool Up;
  };
  bool TakeKey(TKeyMessage& message);
  void DeliverKey(const TKeyMessage& message);
  bool ReleaseForms();
  bool CloseModalForms();
  int RunModal(TCustomForm* form);
  void BeginModal(TCustomForm* form);
  void EndModal(TCustomForm* form);
  void ReleaseForm(TCustomForm* form);
  void FormDestroying(TCustomForm* form);
  unsigned long NextShowSerial() { return ++FShowSerial; }

  TCustomForm* FMainForm = nullptr;
  bool FTerminated = false;
  AnsiString FHint;
  std::vector<TCustomForm*> FModalForms;
  std::vector<TCustomForm*> FReleased;
  mutable std::mutex FKeyLock;
  std::deque<TKeyMessage> FKeys;
  WORD FKeyInDelivery = 0;
  bool FShiftDown = false;
  bool FControlDown = false;
  bool FAltDown = false;
  std::thread::id FUIThread;
  unsigned long FShowSerial = 0;
};

extern TApplication* Application;

// The character a key gives with the modifier keys held, 0 for none (as TranslateMessage).
char KeyToChar(WORD key, TShiftState shift);
