/*
 * Sorts each value into a kind, then picks the comparison that suits the pair: blanks first, then
 * text with text, then numbers, with a text converted when it faces a number. Results are brought
 * to -1, 0 or 1.
 */
#include "db/Values.h"

#include <variant>

namespace {

// The order counts: CompareValues ranks unlike kinds by it when one is Other, which therefore
// comes last.
enum class Kind { Blank, Int, Money, Real, Text, Other };

Kind KindOf(const Variant& v) {
  if (v.IsBlank()) return Kind::Blank;
  return std::visit(
      [](const auto& x) -> Kind {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, long long> || std::is_same_v<T, bool>)
          return Kind::Int;
        else if constexpr (std::is_same_v<T, Currency>)
          return Kind::Money;
        else if constexpr (std::is_same_v<T, double> || std::is_same_v<T, TDateTime>)
          return Kind::Real;
        else if constexpr (std::is_same_v<T, AnsiString>)
          return Kind::Text;
        else
          return Kind::Other;
      },
      v.Value);
}

template <class T>
int Order(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// The less exact kind decides how both are compared: with a Real both become doubles, else with
// Money both are counted in money's smallest unit. Integer 3 against money 3.5 compares 30000 with
// 35000 and gives -1.
int CompareNumbers(const Variant& a, Kind ka, const Variant& b, Kind kb) {
  if (ka == Kind::Real || kb == Kind::Real) return Order(a.AsDouble(), b.AsDouble());
  if (ka == Kind::Money || kb == Kind::Money) {
    auto scaled = [](const Variant& v, Kind k) -> Currency::Wide {
      if (k == Kind::Money) return std::get<Currency>(v.Value).Val;
      // Widened before multiplying, so the product is computed in Wide and not in long long.
      return static_cast<Currency::Wide>(v.AsInt64()) * Currency::Scale;
    };
    return Order(scaled(a, ka), scaled(b, kb));
  }
  return Order(a.AsInt64(), b.AsInt64());
}

// A text that reads as a number, as money when it is exact to four decimals.
bool TextAsNumber(const AnsiString& s, Variant& out) {
  Currency c;
  if (Currency::TryParse(s, c)) {
    out = c;
    return true;
  }
  // A failed conversion means the text is no number; `out` then keeps what it had.
  try {
    double d = Variant(s).AsDouble();
    out = d;
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

int CompareValues(const Variant& a, const Variant& b) {
  Kind ka = KindOf(a);
  Kind kb = KindOf(b);
  // False sorts before true, so a blank against 5 gives -1 and two blanks give 0.
  if (ka == Kind::Blank || kb == Kind::Blank) return Order(ka != Kind::Blank, kb != Kind::Blank);
  if (ka == Kind::Text && kb == Kind::Text) {
    // Two texts compare by bytes even when both look like numbers: "10" comes before "9".
    int c = std::get<AnsiString>(a.Value).compare(std::get<AnsiString>(b.Value));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  if (ka == Kind::Other || kb == Kind::Other) return a == b ? 0 : Order(ka, kb);
  if (ka == Kind::Text || kb == Kind::Text) {
    const Variant& text = ka == Kind::Text ? a : b;
    Variant number;
    if (!TextAsNumber(std::get<AnsiString>(text.Value), number)) {
      // A text that is no number is compared with the other value's text: "abc" against 5 compares
      // "abc" with "5" and gives 1.
      int c = a.AsString().compare(b.AsString());
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // The operands keep their sides, since swapping them would turn the sign round.
    return ka == Kind::Text ? CompareNumbers(number, KindOf(number), b, kb)
                            : CompareNumbers(a, ka, number, KindOf(number));
  }
  return CompareNumbers(a, ka, b, kb);
}
