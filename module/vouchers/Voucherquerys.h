#pragma once
// The voucher screen in query mode (查询): any entered voucher of a kind and month can be looked up.
#include "vouchers/Voucherformats.h"

class TVoucherQuery : public TVoucherFormat {
 public:
  explicit TVoucherQuery(TComponent* Owner);
};

extern TVoucherQuery* _VoucherQuery;

extern "C" {
// Creates the query screen owned by Owner, shows it as an MDI child and returns it.
TForm* VoucherQueryForm(TComponent* Owner);
}
