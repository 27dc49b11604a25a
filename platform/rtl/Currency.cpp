#include "Currency.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "Exceptions.h"

namespace {

using Int128 = Currency::Wide;

// Divides by a positive divisor, rounding the quotient half to even.
Int128 DivRoundHalfEven(Int128 num, Int128 den) {
  bool negative = num < 0;
  if (negative) num = -num;
  Int128 q = num / den;
  Int128 r = num % den;
  if (r * 2 > den || (r * 2 == den && (q & 1) != 0)) ++q;
  return negative ? -q : q;
}

// Rounds a decimal (digits × 10^exponent, no sign) to a whole count of 1/10,000, ties to even.
// Returns false when it cannot fit in 64 bits.
bool ScaleDigits(std::string_view digits, int exponent, bool negative, int64_t& out) {
  constexpr Int128 Limit = static_cast<Int128>(std::numeric_limits<int64_t>::max()) + 1;
  int shift = exponent + 4;  // power of ten that takes the digits to scaled units
  Int128 scaled = 0;
  if (shift >= 0) {
    for (char c : digits) {
      scaled = scaled * 10 + (c - '0');
      if (scaled > Limit) return false;
    }
    for (int i = 0; i < shift; ++i) {
      scaled *= 10;
      if (scaled > Limit) return false;
    }
  } else {
    int drop = -shift;
    if (drop > static_cast<int>(digits.size())) {
      scaled = 0;  // below half a unit
    } else {
      std::string_view kept = digits.substr(0, digits.size() - static_cast<size_t>(drop));
      std::string_view rest = digits.substr(kept.size());
      for (char c : kept) {
        scaled = scaled * 10 + (c - '0');
        if (scaled > Limit) return false;
      }
      // Compare the dropped digits with one half.
      int cmp = 0;
      if (!rest.empty()) {
        if (rest[0] > '5') {
          cmp = 1;
        } else if (rest[0] < '5') {
          cmp = -1;
        } else {
          cmp = rest.find_first_not_of('0', 1) == std::string_view::npos ? 0 : 1;
        }
      } else {
        cmp = -1;
      }
      if (cmp > 0 || (cmp == 0 && (scaled & 1) != 0)) ++scaled;
    }
  }
  if (negative) scaled = -scaled;
  if (scaled > std::numeric_limits<int64_t>::max() || scaled < std::numeric_limits<int64_t>::min()) return false;
  out = static_cast<int64_t>(scaled);
  return true;
}

}  // namespace

// A double is taken at its shortest decimal text (what the user typed or saw), and that decimal is
// rounded half even; so 0.00125 gives 0.0012 although the binary value lies just above the tie.
Currency::Currency(double v) {
  if (!std::isfinite(v)) throw EOverflow("Floating point value is not a valid currency value");
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
  std::string_view text(buf, static_cast<size_t>(end - buf));
  size_t e = text.find('e');
  std::string digits;
  for (char c : text.substr(0, e))
    if (c != '.') digits.push_back(c);
  int exponent = 0;
  std::string_view exp = text.substr(e + 1);
  if (!exp.empty() && exp.front() == '+') exp.remove_prefix(1);
  std::from_chars(exp.data(), exp.data() + exp.size(), exponent);
  exponent -= static_cast<int>(digits.size()) - 1;
  if (!ScaleDigits(digits, exponent, v < 0, Val)) throw EOverflow("Floating point value is out of the currency range");
}

bool Currency::TryParse(const AnsiString& text, Currency& out) {
  std::string_view s = text;
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  std::string digits;
  int decimals = 0;
  bool point = false;
  for (char c : s) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      digits.push_back(c);
      if (point) ++decimals;
    } else {
      return false;
    }
  }
  if (digits.empty()) return false;
  // Leading zeros carry no value and would only cost range in the scaling.
  size_t first = digits.find_first_not_of('0');
  digits.erase(0, first == std::string::npos ? digits.size() : first);
  int64_t scaled = 0;
  if (!ScaleDigits(digits, -decimals, negative, scaled)) return false;
  out = FromScaled(scaled);
  return true;
}

Currency Currency::Parse(const AnsiString& text) {
  Currency c;
  if (!TryParse(text, c)) throw EConvertError("'" + text + "' is not a valid currency value");
  return c;
}

AnsiString Currency::ToString() const {
  Int128 v = Val;
  bool negative = v < 0;
  if (negative) v = -v;
  auto whole = static_cast<unsigned long long>(v / Scale);
  auto frac = static_cast<int>(v % Scale);
  AnsiString r(negative ? "-" : "");
  r += AnsiString(std::to_string(whole));
  if (frac != 0) {
    std::string f = std::to_string(frac + Scale).substr(1);
    while (f.back() == '0') f.pop_back();
    r += '.';
    r += AnsiString(f);
  }
  return r;
}

Currency Currency::RoundCents() const { return FromScaled(Checked(DivRoundHalfEven(Val, 100) * 100)); }

Currency Currency::TruncCents() const { return FromScaled(Val - Val % 100); }

Currency Currency::operator*(Currency o) const {
  return FromScaled(Checked(DivRoundHalfEven(static_cast<Int128>(Val) * o.Val, Scale)));
}

Currency Currency::operator/(Currency o) const {
  if (o.Val == 0) throw EZeroDivide("Division by zero");
  return FromScaled(Checked(static_cast<Int128>(Val) * Scale / o.Val));
}

int64_t Currency::Checked(Wide v) {
  if (v > std::numeric_limits<int64_t>::max() || v < std::numeric_limits<int64_t>::min())
    throw EOverflow("Currency value out of range");
  return static_cast<int64_t>(v);
}
