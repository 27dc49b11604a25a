#pragma once
// Number and date formatting of the class library, always with '.' as the decimal separator.
//
// Number formats: '0' (digit, shown even when zero), '#' (digit, shown when significant), the
// first '.' (where the decimals start), ',' (thousands separators), text in '...' or "..." and any
// other character as it stands. Up to three sections "positive;negative;zero": a value in the
// negative section is shown without its minus sign; an empty negative or zero section falls back to
// the positive one (a negative value then shows its minus sign first); a value that rounds to zero
// takes the zero section. Digits are rounded half away from zero.
#include "AnsiString.h"
#include "Currency.h"
#include "DateTime.h"

// General format with 15 significant digits: "12.5", "0.00001", "1E15", "-1.5E-7".
AnsiString FloatToStr(double v);
// The value is taken at 15 significant digits, as the class library does for a double; an empty
// format gives FloatToStr.
AnsiString FormatFloat(const AnsiString& fmt, double v);
// Formatted from the exact decimal value; an empty format gives CurrToStr.
AnsiString FormatCurr(const AnsiString& fmt, Currency v);
// yyyy, yy, mm, m, dd, d, hh, h, nn, n, ss, s, zzz (letters in any case; "m" right after an hour
// means minutes), text in '...' or "..."; every other character stands as it is.
AnsiString FormatDateTime(const AnsiString& fmt, TDateTime v);
