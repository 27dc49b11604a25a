/*
 * Sets the voucher form up as a centred ordinary window with both print buttons visible.
 */
#include "vouchers/Voucherviews.h"

TVoucherView* _VoucherView = nullptr;

TVoucherView::TVoucherView(TComponent* Owner) : TVoucherFormat(Owner) {
  SetName("VoucherView");
  SetCaption("凭证游览");
  SetFormStyle(fsNormal);
  Position = poMainFormCenter;
  BtnPrinter->SetVisible(true);
  BtnPreview->SetVisible(true);
}
