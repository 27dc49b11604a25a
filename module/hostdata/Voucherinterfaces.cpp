#include "hostdata/Voucherinterfaces.h"

#include <memory>

#include "vouchers/Voucherviews.h"
#include "xmldoc/XMLDoc.h"

void ShowVoucher(TComponent* owner, int year, int month, AnsiString kind, int number) {
  std::unique_ptr<TVoucherView> view(Create<TVoucherView>(owner));
  view->LoadVoucher(year, month, kind, number);
  view->ShowModal();
}

int VoucherInterface(TComponent* owner, TXMLDocument* document, bool save) {
  // 1., 2. The voucher screen, owned here, that reads the document.
  int result = 0;
  std::unique_ptr<TVoucherView> view(Create<TVoucherView>(owner));
  AnsiString reason;
  try {
    // 3., 4. The document read; the reason kept when it is refused.
    bool ok = false;
    if (document) {
      ok = view->LoadXmlVoucher(document);
      reason = view->XmlRefusal;
    } else {
      reason = "没有 XML 文档";
    }
    // Taken even after a refused load, so a preview returns whatever number the view holds.
    result = view->Vou_No;
    // 5. Shown, or stored under the number it gets.
    if (!save) {
      view->ShowModal();
    } else if (result != 0) {
      if (!ok) {
        result = 0;
      } else {
        // Set before SaveVoucher, since the voucher was filled from the document and not by the
        // user's edits.
        view->Modified = true;
        // The number the voucher was committed under: the next free one when another user took
        // the number it was loaded with.
        result = view->SaveVoucher(false) ? view->Vou_No : 0;
        if (result == 0) reason = view->WriteRefusal.IsEmpty() ? AnsiString("凭证没有保存") : view->WriteRefusal;
      }
    }
  } catch (const Exception& e) {
    // 6. Nothing is stored; the reason is kept.
    if (save) result = 0;
    reason = e.Message;
  } catch (...) {
    if (save) result = 0;
    reason = "XML 凭证无法读取";
  }
  // Reported while the view still exists, because the call goes through it.
  if (save && result == 0) view->OnShowError(view.get(), "XML 凭证没有导入: " + reason);
  // 7. The voucher's number, 0 when none was stored.
  return result;
}
