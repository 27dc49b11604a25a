#pragma once
// The voucher screen in posting mode (审核记帐): the reviewer posts the entered vouchers of a kind
// and month in number order; the user may post without asking the "Keep" right.
#include "vouchers/Voucherformats.h"

class TVoucherKeep : public TVoucherFormat {
 public:
  explicit TVoucherKeep(TComponent* Owner);
};

extern TVoucherKeep* _VoucherKeep;

extern "C" {
// Creates the posting screen owned by Owner, shows it as an MDI child and returns it.
TForm* VoucherKeepForm(TComponent* Owner);
}
