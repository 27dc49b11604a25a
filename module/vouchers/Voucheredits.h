#pragma once
// The voucher screen in entry mode (凭证录入): new vouchers take the next number of their kind and
// month; the user may edit without asking the "Edit" right.
#include "vouchers/Voucherformats.h"

class TVoucherEdit : public TVoucherFormat {
 public:
  explicit TVoucherEdit(TComponent* Owner);
};

extern TVoucherEdit* _VoucherEdit;

extern "C" {
// Creates the entry screen owned by Owner, shows it as an MDI child and returns it.
TForm* VoucherEditForm(TComponent* Owner);
}
