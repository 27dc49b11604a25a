#pragma once
// Forms and the screen. A form is made with Create<T>(owner): its constructor builds the form
// description, then AfterConstruction runs DoCreate (OnCreate) once the most derived class is
// complete; an MDI child then shows itself.
//
// Creation errors: the class library reports an exception of OnCreate through the application and
// keeps the half-made form. Here HandleCreateException returns false, so the exception reaches the
// caller of Create<T>, which frees the form: a screen that could not be made is never shown. A form
// that wants the reporting overrides HandleCreateException (Application->HandleException(this);
// return true).
#include <vector>

#include "vcl/Controls.h"

enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;
enum TPosition {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class TCustomForm : public TWinControl {
 public:
  // A form starts hidden.
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;
  void AfterConstruction() override;

  // An MDI child joins the main form's MDI children, which must be an MDI form
  // (EInvalidOperation otherwise).
  TFormStyle FormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle style);
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle style);
  TBorderIcons BorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons icons);
  TWindowState WindowState() const { return FWindowState; }
  void SetWindowState(TWindowState state);
  // Where the form goes each time it is shown; MDI children stay where they are.
  TPosition Position = poDesigned;
  // The form sees every key of its controls first (OnKeyDown, OnKeyPress, OnKeyUp).
  bool KeyPreview = false;
  // OnCreate always runs after construction; kept for form descriptions that set it.
  bool OldCreateOrder = false;
  // Set by a button with a ModalResult; a modal form closes when it becomes non-zero.
  TModalResult ModalResult = mrNone;

  // The control that has the focus while the form is active (null: the form itself). Setting it
  // on an active form moves the focus (OnExit, OnEnter).
  TWinControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* control);
  // The form has the keyboard focus (Screen->ActiveForm()).
  bool Active() const;
  // ShowModal is running for the form.
  bool Modal() const { return FModalRunning; }
  // Whether the user can reach the form: no modal form shown after it is still open.
  bool AcceptsInput() const;

  // Shows the form, hands it to Application->ModalRunner and returns its ModalResult. The form
  // is visible while the runner runs, and input reaches only it (and forms shown after it). A
  // runner that returns while the form is still open ends it with the runner's answer (mrCancel
  // for mrNone), after OnCloseQuery and OnClose have run. Throws EInvalidOperation for a form
  // that is visible, disabled, an MDI child or already modal.
  virtual int ShowModal();
  // A modal form: ModalResult = mrCancel. Otherwise OnCloseQuery, then OnClose with caHide
  // (caMinimize for an MDI child that can be minimised, else caNone), then as the action says;
  // closing the main form terminates the application.
  void Close();
  // Frees the form once the current handler and the user action around it have finished.
  void Release();
  // OnCloseQuery; an MDI form asks its MDI children first.
  virtual bool CloseQuery();
  // Activates the form; EInvalidOperation when it is hidden or disabled.
  void SetFocus() override;
  // Makes `control` the active control and activates the form.
  void FocusControl(TWinControl* control);

  int MDIChildCount() const { return static_cast<int>(FMDIChildren.size()); }
  // In activation order: MDIChildren(0) is the active one.
  TCustomForm* MDIChildren(int index) const { return FMDIChildren.at(static_cast<size_t>(index)); }
  TCustomForm* ActiveMDIChild() const;

  TPoint ClientOrigin() const override;
  // Showing activates the form (OnShow, OnActivate, OnEnter of its active control; with no
  // active control the first in tab order gets the focus); hiding activates the form that was
  // active before it. An MDI child cannot be hidden (EInvalidOperation).
  void SetVisible(bool visible) override;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

 protected:
  // Runs OnCreate; on an exception asks HandleCreateException and raises again unless handled.
  virtual void DoCreate();
  virtual bool HandleCreateException();
  virtual void DoDestroy();
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& action);
  virtual void Activate();
  virtual void Deactivate();
  // Tab and Shift+Tab move the focus in tab order over the whole form, arrow keys among the
  // focused control's siblings; other keys are offered to the controls (buttons take Enter / Esc).
  bool DialogKey(WORD key, TShiftState shift) override;
  // OnDestroy runs here, while the whole form still stands.
  void BeforeDestruction() override;
  bool FocusOnClick() const override { return false; }

 private:
  friend class TScreen;
  friend class TApplication;
  friend class TWinControl;

  // OnExit from the old focused control outwards, OnEnter inwards to the new one.
  void SetFocusedControl(TWinControl* control);
  void DefocusControl(TWinControl* control, bool removing);
  // Ends a modal run when ModalResult asks for it; false when OnCloseQuery or OnClose refused.
  bool CloseModal();
  void HideAfterModal();
  void ApplyPosition();
  void LeaveMDIParent();

  TFormStyle FFormStyle = fsNormal;
  TFormBorderStyle FBorderStyle = bsSizeable;
  TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
  TWindowState FWindowState = wsNormal;
  TWinControl* FActiveControl = nullptr;
  TWinControl* FFocusedControl = nullptr;
  unsigned FFocusChanges = 0;
  bool FModalRunning = false;
  bool FModalClosed = false;
  bool FShowAfterCreate = false;
  unsigned long FShowSerial = 0;
  TCustomForm* FMDIParent = nullptr;
  std::vector<TCustomForm*> FMDIChildren;
};

class TForm : public TCustomForm {
 public:
  explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
};

// The screen: its size, the forms, which one is active, the application-wide cursor.
class TScreen : public TObject {
 public:
  // The desktop front end sets the real size.
  int Width = 1920;
  int Height = 1080;
  TCustomForm* ActiveForm() const { return FActiveForm; }
  TWinControl* ActiveControl() const;
  int FormCount() const { return static_cast<int>(FForms.size()); }
  // Most recently activated last.
  TCustomForm* Forms(int index) const { return FForms.at(static_cast<size_t>(index)); }
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor cursor);

  TNotifyEvent OnActiveFormChange;
  TNotifyEvent OnActiveControlChange;
  TNotifyEvent OnCursorChange;

 private:
  friend class TCustomForm;
  void AddForm(TCustomForm* form);
  void RemoveForm(TCustomForm* form);
  void SetActiveForm(TCustomForm* form);
  // Activates the form that was active before `leaving`; `silent` skips the events (destruction).
  void ActivateNext(TCustomForm* leaving, bool silent);

  std::vector<TCustomForm*> FForms;
  TCustomForm* FActiveForm = nullptr;
  TCursor FCursor = crDefault;
};

extern TScreen* Screen;
