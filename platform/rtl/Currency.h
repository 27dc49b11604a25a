#pragma once
// Money: a signed 64-bit integer scaled by 10,000. Sums and differences are exact; products and
// quotients go through a 128-bit intermediate.
#include <compare>
#include <cstdint>

#include "AnsiString.h"

class Currency {
 public:
  static constexpr int64_t Scale = 10000;
  // The 128-bit intermediate of products, quotients and range checks.
  __extension__ typedef __int128 Wide;

  constexpr Currency() = default;
  constexpr Currency(int v) : Val(static_cast<int64_t>(v) * Scale) {}
  constexpr Currency(long v) : Val(static_cast<int64_t>(v) * Scale) {}
  constexpr Currency(long long v) : Val(static_cast<int64_t>(v) * Scale) {}
  // Rounds to the nearest 1/10,000, ties to even; throws EConvertError when out of range.
  Currency(double v);
  static constexpr Currency FromScaled(int64_t scaled) {
    Currency c;
    c.Val = scaled;
    return c;
  }
  // Exact parse of a decimal text ("-12.3456", " 7 "); more than four decimals round half even.
  static bool TryParse(const AnsiString& text, Currency& out);
  static Currency Parse(const AnsiString& text);  // throws EConvertError

  double ToDouble() const { return static_cast<double>(Val) / Scale; }
  explicit operator double() const { return ToDouble(); }
  // Whole units, truncated toward zero.
  int64_t ToInt64() const { return Val / Scale; }
  // Shortest exact decimal text: "12.5", "-0.01", "3".
  AnsiString ToString() const;
  // Rounded to two decimals, ties to even (computed amounts of this system).
  Currency RoundCents() const;
  // Truncated toward zero to two decimals.
  Currency TruncCents() const;
  bool IsZero() const { return Val == 0; }

  Currency operator-() const { return FromScaled(Checked(-static_cast<Wide>(Val))); }
  Currency operator+(Currency o) const { return FromScaled(Checked(static_cast<Wide>(Val) + o.Val)); }
  Currency operator-(Currency o) const { return FromScaled(Checked(static_cast<Wide>(Val) - o.Val)); }
  // Product rounded half even to four decimals.
  Currency operator*(Currency o) const;
  // Quotient truncated toward zero; division by zero throws EZeroDivide as EConvertError.
  Currency operator/(Currency o) const;
  Currency& operator+=(Currency o) { return *this = *this + o; }
  Currency& operator-=(Currency o) { return *this = *this - o; }
  Currency& operator*=(Currency o) { return *this = *this * o; }
  Currency& operator/=(Currency o) { return *this = *this / o; }
  friend constexpr bool operator==(Currency a, Currency b) { return a.Val == b.Val; }
  friend constexpr auto operator<=>(Currency a, Currency b) { return a.Val <=> b.Val; }

  int64_t Val = 0;

 private:
  static int64_t Checked(Wide v);
};

inline AnsiString CurrToStr(Currency c) { return c.ToString(); }
