#pragma once
// The voucher screen in view mode (凭证游览): an ordinary form, hidden until shown, without a
// selection dialog or day picker. Its creator (a book screen, ShowVoucher, VoucherInterface) fills it
// with LoadVoucher or LoadXmlVoucher and shows it with ShowModal, as often as it likes; a book screen
// keeps one for all its clicks.
#include "vouchers/Voucherformats.h"

class TVoucherView : public TVoucherFormat {
 public:
  explicit TVoucherView(TComponent* Owner);
};

extern TVoucherView* _VoucherView;
