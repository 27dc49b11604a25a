#pragma once
// Widths of text as the system's two-byte code page counted them, which is also their width in a
// fixed font: 1 for an ASCII character, 2 for any other (a UTF-8 sequence is one character). Field
// sizes, cuts and padded lines of the whole system count with these functions.
#include "AnsiString.h"

int AnsiWidth(const AnsiString& s);
// The longest beginning of s that is at most `width` wide; a character is never split.
AnsiString AnsiCut(const AnsiString& s, int width);
// s filled up to `width` with an ASCII fill character; text already wider stays as it is.
AnsiString AnsiPadRight(const AnsiString& s, int width, char fill = ' ');
AnsiString AnsiPadLeft(const AnsiString& s, int width, char fill = ' ');
