#include "MainForm.h"

#include "Host.h"
#include "vcl/Application.h"

namespace zelhost {

HostMainForm::HostMainForm(TComponent* owner, Host& host) : TForm(owner), FHost(host) {
  SetFormStyle(fsMDIForm);
  SetCaption("ZEL 财务");
  SetBounds(0, 0, 1200, 800);
}

void HostMainForm::Notification(TComponent* component, bool inserted) {
  TForm::Notification(component, inserted);
  if (!inserted) FHost.ScreenGone(component);
}

HostMainForm* InstallMainForm(Host& host) {
  auto* form = Create<HostMainForm>(nullptr, host);
  Application->SetMainForm(form);
  // Only TUserForm's creation calls the main form's OnCreate with another form as Sender.
  form->OnCreate = [&host, form](TObject* sender) {
    if (sender != form) host.PrepareScreen(static_cast<TUserForm*>(sender));
  };
  return form;
}

}  // namespace zelhost
