#pragma once
// How every screen launcher works: the screen is created with the host's component as owner (the
// host's hook fills its services, then its own OnCreate runs), shown as an MDI child and handed
// to the host, which owns it from then on. An exception while the screen is created reaches the
// host, and no screen is shown.
#include <memory>

#include "vcl/Forms.h"

template <class TScreenForm>
TScreenForm* LaunchScreen(TComponent* Owner) {
  TScreenForm* screen = Create<TScreenForm>(Owner);
  screen->Show();
  return screen;
}

// The settings screen's way: shown modally, then destroyed before the launcher returns null.
template <class TDialogForm>
TForm* LaunchModalScreen(TComponent* Owner) {
  std::unique_ptr<TDialogForm> dialog(Create<TDialogForm>(Owner));
  dialog->ShowModal();
  return nullptr;
}
