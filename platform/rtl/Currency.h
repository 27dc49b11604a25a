#pragma once
// Money.
//
// An amount is a signed 64-bit count of 1/10,000 (four decimals, ±922,337,203,685,477.5807), never a
// floating-point number: books must agree to the last cent however many lines are added. Sums and
// differences are exact and checked: a result outside the range throws EOverflow (an EConvertError)
// instead of wrapping, so an overflowing footer or balance is refused, never stored.
//
// Rounding, each in one place:
// - From a double (a value read from a spreadsheet, a rate typed as a float): the double's shortest
//   round-trip decimal text, rounded half even to four decimals, so 0.1 + 0.2 is 0.3.
// - From a decimal text (`TryParse`, `Parse`): exact; a fifth decimal rounds half even.
// - Products and quotients go through a 128-bit intermediate: a product rounds half even to four
//   decimals, a quotient truncates toward zero.
// - Computed amounts of the books are worked out exactly in 128 bits at eight decimals and then
//   brought to cents once: quantity × rate on a voucher line rounds half even, an automatic amount of
//   a template is cut toward zero (`RoundCents` and `TruncCents` do the same for an amount at hand).
//
// Storage: PostgreSQL keeps NUMERIC(19,4), the whole range. The embedded SQLite database stores an
// amount as INTEGER when it is whole and otherwise as the double nearest to it, which reads back
// exactly by rounding to 1/10,000 only while it lies within ±900,719,925,474 (2^53 units): a larger
// amount with decimals is refused by the driver with a message, and the driver's SUM adds exactly.
//
// Display goes through the format texts of the screens and prints (`FormatCurr` with "#0.00",
// "#0.000" and the three-section formats), from the exact decimal value, halves away from zero.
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
