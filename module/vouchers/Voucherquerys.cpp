/*
 * Sets up the MDI child screen named VoucherQuery; how vouchers are looked up comes from
 * TVoucherFormat.
 */
#include "vouchers/Voucherquerys.h"

#include "frame/Launchers.h"

TVoucherQuery* _VoucherQuery = nullptr;

TVoucherQuery::TVoucherQuery(TComponent* Owner) : TVoucherFormat(Owner) {
  SetName("VoucherQuery");
  SetCaption("VoucherQuery");
  SetFormStyle(fsMDIChild);
}

extern "C" TForm* VoucherQueryForm(TComponent* Owner) { return LaunchScreen<TVoucherQuery>(Owner); }
