#include "frame/Userforms.h"

#include <exception>

#include "vcl/Application.h"

TUserForm* _UserForm = nullptr;

TUserForm::TUserForm(TComponent* AOwner) : TForm(AOwner) {
  SetCaption("UserForm");
  OldCreateOrder = false;
}

int TUserForm::Version() { return 6; }

AnsiString TUserForm::MissingRight(const AnsiString& Right, const AnsiString& Caption) {
  if (OnCheckRight(this, Right, Caption)) return AnsiString();
  return "没有" + Caption + "的权限 (" + Right + ")";
}

void TUserForm::DoCreate() {
  // The host's hook: its MDI main form's OnCreate fills the services and connects the screen's
  // database components, so the screen's own OnCreate may use both.
  std::exception_ptr hookError;
  try {
    TCustomForm* main = Application->MainForm();
    if (main && main->FormStyle() == fsMDIForm && main->OnCreate) main->OnCreate(this);
  } catch (...) {
    hookError = std::current_exception();
  }
  // The screen's own OnCreate runs whether or not the hook failed; its exception, when the form's
  // create-exception handling does not take it, replaces the hook's.
  if (OnCreate) {
    try {
      OnCreate(this);
    } catch (...) {
      if (!HandleCreateException()) throw;
    }
  }
  if (hookError) std::rethrow_exception(hookError);
}
