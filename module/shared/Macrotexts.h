#pragma once
// The text of a voucher template's lines as QM_A_MACRO's DataRows keeps it: written by the voucher
// screen when a template is stored, read when one is taken, and re-coded by the chart of accounts
// when a code changes.
#include <vector>

#include "rtl/AnsiString.h"

// Lines "name=value", each followed by CR LF. For the saved lines i = 1 .. n, in order, the keys
// "Item.i", "SubItem.i", "Section.i", "Currency.i" (each left out when its code is empty; Item
// always written) and "DataMark.i" (the automatic-amount kind, always written); then "RowCount=n"
// as the very last line. Numbers are plain decimals without sign or leading zeros.

// One saved voucher line of a template.
struct TMacroRow {
  int Index = 0;  // i of the text it was read from; the writer numbers the rows afresh
  AnsiString Item;
  AnsiString Sub_Id;  // may be "*": every sub-item with a balance
  AnsiString Sec_Id;  // may be "*": every section with a balance
  AnsiString Curr_Id;
  int Macro_Id = 0;
};

// The text of `Rows`, numbered 1, 2, … in their order.
AnsiString WriteMacroDataRows(const std::vector<TMacroRow>& Rows);

// The rows of a template text: i = 1 .. RowCount (not a number or missing: 0), taking only the
// numbers for which an "Item.i" line exists, in order. Names are found without regard to case and
// the first line of a name holds its value; a missing key reads as empty, a DataMark that is no
// number or not one of 0 to 6 and 127 reads as 0. Damaged or foreign texts never raise, and the
// cost follows the text's length, not its RowCount.
std::vector<TMacroRow> ReadMacroDataRows(const AnsiString& Text);

// The kinds a line's automatic amount can have (Macro_Id): 0 typed, 1 to 6 balances and the
// exchange difference, 127 the voucher difference.
bool IsMacroKind(int Kind);
