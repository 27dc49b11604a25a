/*
 * Makes the entry screen: the form name set here is what FormCreate reads to choose mode 1.
 */
#include "vouchers/Voucheredits.h"

#include "frame/Launchers.h"

TVoucherEdit* _VoucherEdit = nullptr;

TVoucherEdit::TVoucherEdit(TComponent* Owner) : TVoucherFormat(Owner) {
  SetName("VoucherEdit");
  SetCaption("VoucherEdit");
  SetFormStyle(fsMDIChild);
}

extern "C" TForm* VoucherEditForm(TComponent* Owner) { return LaunchScreen<TVoucherEdit>(Owner); }
