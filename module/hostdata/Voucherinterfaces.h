#pragma once
// One voucher for the host, outside its menu and MDI frame: a stored voucher shown in a modal view,
// and a voucher built from a single-voucher XML document, previewed or stored as a new entered
// voucher. Each call makes its own view screen and deletes it before it returns.
#include "rtl/AnsiString.h"

class TComponent;
class TXMLDocument;

extern "C" {

// Shows the voucher (posted or not; an empty one for a number without lines) in a modal view.
void ShowVoucher(TComponent* owner, int year, int month, AnsiString kind, int number);

// save false: shows the voucher the document would make and returns the number it would get (0
// when the document cannot be read). save true: stores it as a new entered voucher and returns the
// number it was stored under, or 0 when nothing was stored; the reason then goes to the host's
// OnShowError. The document is only read and left active or inactive as it was.
int VoucherInterface(TComponent* owner, TXMLDocument* document, bool save);

typedef void (*TShowVoucherFunc)(TComponent*, int, int, AnsiString, int);
typedef int (*TVoucherInterfaceFunc)(TComponent*, TXMLDocument*, bool);
}
