#pragma once
// Texts made of codes: the "code name" captions of the code trees and lists, the posting code
// that joins account, sub-item, section and currency with dots, and a voucher kind's account list.
#include <vector>

#include "rtl/AnsiString.h"

namespace accounts {

// The code of a "code name" caption: the text up to the first blank (the whole text when it has
// none; empty when it begins with a blank).
AnsiString CodeOfCaption(const AnsiString& caption);

// A posting code taken apart. Reading appends "...." and takes the text before each of the first
// four dots, so missing parts read as empty and anything after a fourth part is ignored.
struct TPostingCode {
  AnsiString Item;
  AnsiString Sub_Id;
  AnsiString Sec_Id;
  AnsiString Curr_Id;
};
TPostingCode ReadPostingCode(const AnsiString& text);
// Item "." Sub_Id "." Sec_Id "." Curr_Id with every trailing dot cut; inner empty parts stay.
AnsiString PostingCodeText(const TPostingCode& code);

// A voucher kind's account list taken apart: codes separated by ";" or ",", blanks around them and
// empty entries dropped, in their order.
std::vector<AnsiString> ItemListCodes(const AnsiString& list);

}  // namespace accounts
