/*
 * Walks UTF-8 text character by character, so that measuring, cutting and padding agree on where a
 * character ends and how wide it is.
 */
#include "CodePage.h"

namespace {

// Bytes of the character that starts at i; a malformed byte is a character of its own.
size_t CharLength(const AnsiString& s, size_t i) {
  auto lead = static_cast<unsigned char>(s.At0(i));
  size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  // The lead byte sets an upper limit; counting stops at the first byte that is not a continuation
  // or at the end of the text.
  size_t len = 1;
  while (len < n && i + len < s.size() && (static_cast<unsigned char>(s.At0(i + len)) & 0xC0) == 0x80) ++len;
  return len;
}

int CharWidth(const AnsiString& s, size_t i) { return static_cast<unsigned char>(s.At0(i)) < 0x80 ? 1 : 2; }

}  // namespace

int AnsiWidth(const AnsiString& s) {
  int width = 0;
  for (size_t i = 0; i < s.size(); i += CharLength(s, i)) width += CharWidth(s, i);
  return width;
}

AnsiString AnsiCut(const AnsiString& s, int width) {
  int used = 0;
  size_t i = 0;
  // A wide character that would overshoot ends the cut: two wide characters cut at width 3 give
  // the first one, width 2.
  while (i < s.size() && used + CharWidth(s, i) <= width) {
    used += CharWidth(s, i);
    i += CharLength(s, i);
  }
  return AnsiString(s.substr(0, i));
}

AnsiString AnsiPadRight(const AnsiString& s, int width, char fill) {
  int missing = width - AnsiWidth(s);
  return missing > 0 ? s + StringOfChar(fill, missing) : s;
}

AnsiString AnsiPadLeft(const AnsiString& s, int width, char fill) {
  int missing = width - AnsiWidth(s);
  return missing > 0 ? StringOfChar(fill, missing) + s : s;
}
