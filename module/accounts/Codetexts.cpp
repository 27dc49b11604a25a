/*
 * Cuts code texts apart and joins them, without any state. Positions count from 1, and Pos gives 0
 * when nothing is found.
 */
#include "accounts/Codetexts.h"

namespace accounts {

AnsiString CodeOfCaption(const AnsiString& caption) {
  int blank = caption.Pos(" ");
  // For "100 Cash" the blank is at 4, so three characters are taken.
  return blank == 0 ? caption : caption.SubString(1, blank - 1);
}

TPostingCode ReadPostingCode(const AnsiString& text) {
  // "100..2" becomes "100..2....", which reads as "100", "", "2", "".
  AnsiString rest = text + "....";
  auto take = [&rest]() {
    int dot = rest.Pos(".");
    AnsiString part = rest.SubString(1, dot - 1);
    rest.Delete(1, dot);
    return part;
  };
  TPostingCode code;
  code.Item = take();
  code.Sub_Id = take();
  code.Sec_Id = take();
  code.Curr_Id = take();
  return code;
}

AnsiString PostingCodeText(const TPostingCode& code) {
  // An Item 100 alone gives "100...", cut to "100"; with Curr_Id USD it stays "100...USD".
  AnsiString r = code.Item + "." + code.Sub_Id + "." + code.Sec_Id + "." + code.Curr_Id;
  while (!r.IsEmpty() && r[r.Length()] == '.') r.Delete(r.Length(), 1);
  return r;
}

std::vector<AnsiString> ItemListCodes(const AnsiString& list) {
  std::vector<AnsiString> codes;
  // The added ";" ends the last code too: "1, 2;;3" gives 1, 2 and 3.
  AnsiString text = list + ";";
  for (char& c : text)
    if (c == ',') c = ';';
  for (int p = text.Pos(";"); p > 0; p = text.Pos(";")) {
    AnsiString code = text.SubString(1, p - 1).Trim();
    if (!code.IsEmpty()) codes.push_back(code);
    text.Delete(1, p);
  }
  return codes;
}

}  // namespace accounts
