#pragma once
// The host's MDI main form without a display: the application's main form, whose OnCreate is the
// hook that prepares every new screen, and the owner of the screens, so the host hears of each
// screen that goes. The desktop front end shows it as its main window.
#include "vcl/Forms.h"

namespace zelhost {

class Host;

class HostMainForm : public TForm {
 public:
  HostMainForm(TComponent* owner, Host& host);
  Host& HostOf() { return FHost; }

 protected:
  void Notification(TComponent* component, bool inserted) override;

 private:
  Host& FHost;
};

// Makes the main form, sets it as Application's main form and installs the hook. The hook is
// attached after construction, so the form's own creation does not run it: every call it gets comes
// from a new screen.
HostMainForm* InstallMainForm(Host& host);

}  // namespace zelhost
