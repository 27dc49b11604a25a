#pragma once
// Codes, captions and voucher kinds for the host and the suite's other modules: the posting-code
// picker shown modally, the names behind a posting code, and the list of voucher kinds.
//
// GetItemCoding and GetItemCaptions hand their text back through one module-wide text: the pointer
// they return stays valid until the next call of either of them, or until the module is unloaded;
// it is never null. The two must not be called at the same time.
#include "rtl/AnsiString.h"

class TStrings;
class TUserForm;

extern "C" {

// The posting code the user chooses in the picker "财务接口科目编码", preset from Code; an empty text
// when the picker is cancelled. PostingOnly restricts the sub-item, section and currency lists to
// entries that are not classes. Exceptions of the picker reach the caller.
const char* GetItemCoding(TUserForm* Owner, AnsiString Code, bool PostingOnly);
// The account's name followed, for the sub-item, the section and the currency, by "/" and the
// entry's name, each only where the code gives it, the account uses it and it exists; an empty
// text for an account that does not exist. Code may be a DataDefinition line.
const char* GetItemCaptions(TUserForm* Host, AnsiString Code);
// Refills List with one "code=name" line per voucher kind, in code order; with ShortNames the
// kind's short name, else its name cut to 4 width units when it is wider.
void GetVoucherCodes(TUserForm* Host, TStrings* List, bool ShortNames);

typedef const char* (*TGetItemCodingFunc)(TUserForm*, AnsiString, bool);
typedef const char* (*TGetItemCaptionsFunc)(TUserForm*, AnsiString);
typedef void (*TGetVoucherCodesFunc)(TUserForm*, TStrings*, bool);

}  // extern "C"
