/*
 * Sets up the MDI child screen named VoucherKeep; what it does with vouchers comes from
 * TVoucherFormat.
 */
#include "vouchers/Voucherkeeps.h"

#include "frame/Launchers.h"

TVoucherKeep* _VoucherKeep = nullptr;

TVoucherKeep::TVoucherKeep(TComponent* Owner) : TVoucherFormat(Owner) {
  SetName("VoucherKeep");
  SetCaption("VoucherKeep");
  SetFormStyle(fsMDIChild);
}

extern "C" TForm* VoucherKeepForm(TComponent* Owner) { return LaunchScreen<TVoucherKeep>(Owner); }
