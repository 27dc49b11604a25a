/*
 * Trims, searches, cuts, folds and converts byte strings, turning each 1-based position into the
 * zero-based offset std::string expects. Integer conversions all end in TryStrToInt, whose callers
 * choose between an exception and a default. Delete and Insert change the string in place and
 * return it, while trimming, folding and SubString build a new one. Case folding works byte by
 * byte and never changes a length, which SameText relies on.
 */
#include "AnsiString.h"

#include <charconv>
#include <climits>
#include <system_error>

#include "Exceptions.h"

namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Surrounding blanks are allowed, so a number typed with a stray space still reads as a number.
std::string_view StripBlanks(std::string_view s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

}  // namespace

AnsiString AnsiString::SubString(int index, int count) const {
  if (index < 1) index = 1;
  if (count <= 0 || index > Length()) return AnsiString();
  // substr clips a count that runs past the end, so SubString(2, 10) of "abc" gives "bc".
  return AnsiString(substr(static_cast<size_t>(index - 1), static_cast<size_t>(count)));
}

int AnsiString::Pos(const AnsiString& sub) const {
  // find reports an empty text at offset 0, which would come out as position 1; here it counts as
  // absent.
  if (sub.empty()) return 0;
  size_t at = find(sub);
  return at == npos ? 0 : static_cast<int>(at) + 1;
}

AnsiString AnsiString::Trim() const { return TrimLeft().TrimRight(); }

AnsiString AnsiString::TrimLeft() const {
  size_t b = 0;
  while (b < size() && IsBlank(At0(b))) ++b;
  return AnsiString(substr(b));
}

AnsiString AnsiString::TrimRight() const {
  size_t e = size();
  while (e > 0 && IsBlank(At0(e - 1))) --e;
  return AnsiString(substr(0, e));
}

AnsiString AnsiString::UpperCase() const {
  AnsiString r(*this);
  for (char& c : static_cast<std::string&>(r)) c = FoldUpper(c);
  return r;
}

AnsiString AnsiString::LowerCase() const {
  AnsiString r(*this);
  for (char& c : static_cast<std::string&>(r)) c = FoldLower(c);
  return r;
}

int AnsiString::ToInt() const { return StrToInt(*this); }

int AnsiString::ToIntDef(int def) const { return StrToIntDef(*this, def); }

double AnsiString::ToDouble() const {
  std::string_view s = StripBlanks(*this);
  // from_chars accepts a leading minus but not a plus, so the plus is taken off first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be used up: "12x" parses as 12 but stops before the x, and is refused.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size())
    throw EConvertError("'" + *this + "' is not a valid floating point value");
  return v;
}

AnsiString& AnsiString::Delete(int index, int count) {
  if (index < 1 || index > Length() || count <= 0) return *this;
  erase(static_cast<size_t>(index - 1), static_cast<size_t>(count));
  return *this;
}

AnsiString& AnsiString::Insert(const AnsiString& s, int index) {
  if (index < 1) index = 1;
  // Length() + 1 is the position just past the last byte, so any larger index appends.
  if (index > Length() + 1) index = Length() + 1;
  insert(static_cast<size_t>(index - 1), s);
  return *this;
}

AnsiString IntToStr(long long v) { return AnsiString(std::to_string(v)); }

bool TryStrToInt(const AnsiString& s, int& out) {
  std::string_view t = StripBlanks(s);
  bool negative = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return false;
  long long v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    // Stopping here keeps v * 10 from overflowing on long input. The limit is one above INT_MAX
    // because the sign is applied later and INT_MIN has that magnitude: "-2147483648" passes,
    // while "2147483648" is refused after the loop.
    if (v > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (negative) v = -v;
  if (v > INT_MAX || v < INT_MIN) return false;
  // Written only on success; a refused text leaves out as it was.
  out = static_cast<int>(v);
  return true;
}

int StrToIntDef(const AnsiString& s, int def) {
  int v = 0;
  return TryStrToInt(s, v) ? v : def;
}

int StrToInt(const AnsiString& s) {
  int v = 0;
  if (!TryStrToInt(s, v)) throw EConvertError("'" + s + "' is not a valid integer value");
  return v;
}

AnsiString Trim(const AnsiString& s) { return s.Trim(); }
AnsiString UpperCase(const AnsiString& s) { return s.UpperCase(); }
AnsiString LowerCase(const AnsiString& s) { return s.LowerCase(); }

int CompareText(const AnsiString& a, const AnsiString& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Compared as unsigned so that UTF-8 bytes, negative where char is signed, sort after ASCII.
    auto x = static_cast<unsigned char>(FoldUpper(a.At0(i)));
    auto y = static_cast<unsigned char>(FoldUpper(b.At0(i)));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  // With an equal beginning the shorter text sorts first: "AB" before "abc".
  return a.size() < b.size() ? -1 : 1;
}

bool SameText(const AnsiString& a, const AnsiString& b) { return a.size() == b.size() && CompareText(a, b) == 0; }

int Pos(const AnsiString& sub, const AnsiString& s) { return s.Pos(sub); }

AnsiString CutForMessage(const AnsiString& s) {
  const size_t limit = 40;
  size_t characters = 0;
  int following = 0;  // continuation bytes since the character began
  for (size_t i = 0; i < s.size(); ++i) {
    // A UTF-8 sequence counts once; a continuation byte past a sequence's length is a character.
    bool continuation = (static_cast<unsigned char>(s.At0(i)) & 0xC0) == 0x80;
    if (continuation && characters > 0 && following < 3) {
      ++following;
      continue;
    }
    // Reached when a 41st character begins, so exactly 40 come back whole and a cut never falls
    // inside a valid sequence: 41 three-byte characters are cut at byte 120.
    if (characters == limit) return AnsiString(s.substr(0, i)) + "…";
    ++characters;
    following = 0;
  }
  return s;
}

bool HasControlCharacter(const AnsiString& s) {
  for (char c : s)
    if (IsControlCharacter(static_cast<unsigned char>(c))) return true;
  return false;
}

AnsiString StringOfChar(char c, int count) {
  // A negative count must not reach the cast, which would turn it into a huge size.
  return count > 0 ? AnsiString(static_cast<size_t>(count), c) : AnsiString();
}

AnsiString QuotedStr(const AnsiString& s) {
  AnsiString r("'");
  for (char c : s) {
    r += c;
    if (c == '\'') r += '\'';
  }
  r += '\'';
  return r;
}
