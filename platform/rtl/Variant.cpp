/*
 * Converts a variant's stored value to the type a caller asks for, choosing the rule by the kind
 * held in Value. Empty and null read as zero, false or an empty string, and text is parsed on
 * demand. A conversion with no meaning raises EConvertError through CastError, whereas AsDispatch
 * answers null for other kinds. VarAsType builds on these conversions; operator== converts only
 * between numbers.
 */
#include "Variant.h"

#include <climits>
#include <cmath>

#include "Exceptions.h"
#include "Format.h"

namespace {

// Index of each alternative of Variant::Value.
enum Kind : size_t { kEmpty, kNull, kInt, kDouble, kCurrency, kBool, kDate, kString, kDispatch };

// Being noreturn, it can end a switch branch in functions that must return a value.
[[noreturn]] void CastError(const AnsiString& what) { throw EConvertError("Could not convert variant " + what); }

// Whole number from a double, ties to even, as the class library's variant casts round.
long long RoundToInt64(double v) {
  // The bounds are -2^63 and 2^63, both exact as doubles. The largest Int64 is not, so the upper
  // test excludes 2^63 itself while the lower bound is still accepted. NaN and infinities are
  // refused as well, since casting them would be undefined.
  if (!std::isfinite(v) || v >= 9223372036854775808.0 || v < -9223372036854775808.0)
    CastError("of type (Double) into type (Int64)");
  // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
  return static_cast<long long>(std::nearbyint(v));
}

double TextToDouble(const AnsiString& s) {
  try {
    return s.ToDouble();
  } catch (const EConvertError&) {
    // Raised anew so that the message names the variant types; other exceptions pass through.
    CastError("of type (String) into type (Double)");
  }
}

}  // namespace

unsigned short Variant::Type() const {
  switch (Value.index()) {
    case kEmpty: return varEmpty;
    case kNull: return varNull;
    case kInt: {
      long long v = std::get<long long>(Value);
      // Integers share one storage and report their type by size: 2147483647 is varInteger,
      // 2147483648 is varInt64.
      return v >= INT_MIN && v <= INT_MAX ? varInteger : varInt64;
    }
    case kDouble: return varDouble;
    case kCurrency: return varCurrency;
    case kBool: return varBoolean;
    case kDate: return varDate;
    case kString: return varString;
    default: return varDispatch;
  }
}

long long Variant::AsInt64() const {
  switch (Value.index()) {
    case kEmpty:
    case kNull: return 0;
    case kInt: return std::get<long long>(Value);
    case kDouble: return RoundToInt64(std::get<double>(Value));
    case kCurrency: {
      int64_t scaled = std::get<Currency>(Value).Val;
      int64_t q = scaled / Currency::Scale;
      int64_t r = scaled % Currency::Scale;
      int64_t twice = r < 0 ? -2 * r : 2 * r;
      // Rounds ties to even in whole-number arithmetic, without passing through a double. Division
      // truncates toward zero and the remainder keeps the sign: for -3.5, q is -3 and twice equals
      // Scale, and as q is odd it becomes -4; 2.5 stays at 2.
      if (twice > Currency::Scale || (twice == Currency::Scale && q % 2 != 0)) q += r < 0 ? -1 : 1;
      return q;
    }
    case kBool: return std::get<bool>(Value) ? 1 : 0;
    case kDate: return RoundToInt64(std::get<TDateTime>(Value).Val);
    case kString: {
      const AnsiString& s = std::get<AnsiString>(Value);
      int i = 0;
      // Text that TryStrToInt refuses is read as a double and rounded to even.
      if (TryStrToInt(s, i)) return i;
      return RoundToInt64(TextToDouble(s));
    }
    default: CastError("of type (Dispatch) into type (Int64)");
  }
}

double Variant::AsDouble() const {
  switch (Value.index()) {
    case kEmpty:
    case kNull: return 0;
    case kInt: return static_cast<double>(std::get<long long>(Value));
    case kDouble: return std::get<double>(Value);
    case kCurrency: return std::get<Currency>(Value).ToDouble();
    case kBool: return std::get<bool>(Value) ? 1 : 0;
    case kDate: return std::get<TDateTime>(Value).Val;
    case kString: return TextToDouble(std::get<AnsiString>(Value));
    default: CastError("of type (Dispatch) into type (Double)");
  }
}

Currency Variant::AsCurrency() const {
  switch (Value.index()) {
    case kEmpty:
    case kNull: return Currency();
    case kInt: {
      // Multiplied in the wide type, because the product can exceed 64 bits; the range is tested
      // before narrowing.
      Currency::Wide scaled = static_cast<Currency::Wide>(std::get<long long>(Value)) * Currency::Scale;
      if (scaled > INT64_MAX || scaled < INT64_MIN) throw EOverflow("Integer value is out of the currency range");
      return Currency::FromScaled(static_cast<int64_t>(scaled));
    }
    case kCurrency: return std::get<Currency>(Value);
    case kString: {
      Currency c;
      // Parsed directly as currency first, which spares decimal text the detour through a double;
      // only text refused there takes it.
      if (Currency::TryParse(std::get<AnsiString>(Value), c)) return c;
      return Currency(TextToDouble(std::get<AnsiString>(Value)));
    }
    // Handled here so that the message names Currency; through the default branch it would name
    // Double.
    case kDispatch: CastError("of type (Dispatch) into type (Currency)");
    default: return Currency(AsDouble());
  }
}

bool Variant::AsBool() const {
  switch (Value.index()) {
    case kEmpty:
    case kNull: return false;
    case kBool: return std::get<bool>(Value);
    case kString: {
      const AnsiString& s = std::get<AnsiString>(Value);
      // The words true and false count in any case and with surrounding blanks. Other text must be
      // a number, where nonzero means true, or the conversion raises.
      if (SameText(s.Trim(), "true")) return true;
      if (SameText(s.Trim(), "false")) return false;
      return TextToDouble(s) != 0;
    }
    case kCurrency: return !std::get<Currency>(Value).IsZero();
    case kInt: return std::get<long long>(Value) != 0;
    default: return AsDouble() != 0;
  }
}

TDateTime Variant::AsDateTime() const {
  switch (Value.index()) {
    case kDate: return std::get<TDateTime>(Value);
    case kString: {
      TDateTime d;
      // Text that is not an ISO date is tried as a number holding the date value itself.
      if (TDateTime::TryParseIso(std::get<AnsiString>(Value), d)) return d;
      return TDateTime(TextToDouble(std::get<AnsiString>(Value)));
    }
    default: return TDateTime(AsDouble());
  }
}

AnsiString Variant::AsString() const {
  switch (Value.index()) {
    case kEmpty:
    case kNull: return AnsiString();
    case kInt: return IntToStr(std::get<long long>(Value));
    case kDouble: return FloatToStr(std::get<double>(Value));
    case kCurrency: return std::get<Currency>(Value).ToString();
    case kBool: return std::get<bool>(Value) ? "True" : "False";
    case kDate: {
      // A whole day shows without its time.
      TDateTime d = std::get<TDateTime>(Value);
      AnsiString text = d.IsoText();
      // Val counts days, so a value without a fraction is a whole day and only the first ten
      // characters, the date, are kept.
      return d.Val == std::floor(d.Val) ? text.SubString(1, 10) : text;
    }
    case kString: return std::get<AnsiString>(Value);
    default: CastError("of type (Dispatch) into type (String)");
  }
}

Variant::Dispatch Variant::AsDispatch() const {
  // Null comes back both for another kind and for a stored null reference, so callers cannot tell
  // the two apart.
  if (auto* d = std::get_if<Dispatch>(&Value)) return *d;
  return nullptr;
}

bool Variant::operator==(const Variant& o) const {
  auto numeric = [](size_t k) { return k == kInt || k == kDouble || k == kCurrency; };
  size_t a = Value.index();
  size_t b = o.Value.index();
  if (a == b) {
    switch (a) {
      case kEmpty:
      case kNull: return true;
      case kInt: return std::get<long long>(Value) == std::get<long long>(o.Value);
      case kDouble: return std::get<double>(Value) == std::get<double>(o.Value);
      case kCurrency: return std::get<Currency>(Value) == std::get<Currency>(o.Value);
      case kBool: return std::get<bool>(Value) == std::get<bool>(o.Value);
      case kDate: return std::get<TDateTime>(Value).Val == std::get<TDateTime>(o.Value).Val;
      case kString: return std::get<AnsiString>(Value) == std::get<AnsiString>(o.Value);
      default: return std::get<Dispatch>(Value) == std::get<Dispatch>(o.Value);
    }
  }
  // Different kinds are equal only if both are numeric: the text "1" differs from the integer 1,
  // True differs from 1, and empty differs from null.
  if (!numeric(a) || !numeric(b)) return false;
  if (a == kDouble || b == kDouble) return AsDouble() == o.AsDouble();
  // Integer against money: compare scaled values exactly.
  auto scaled = [](const Variant& v) -> Currency::Wide {
    // Scaling the integer up loses nothing, while dividing the money down would drop its decimals.
    // The wide type holds products beyond 64 bits.
    if (v.Value.index() == kInt) return static_cast<Currency::Wide>(std::get<long long>(v.Value)) * Currency::Scale;
    return std::get<Currency>(v.Value).Val;
  };
  return scaled(*this) == scaled(o);
}

TAutomationObject* Variant::Target() const {
  auto* d = std::get_if<Dispatch>(&Value);
  // Refuses a null reference as well as another kind, so the returned pointer is never null.
  if (!d || !*d) throw EOleError("Variant does not reference an automation object");
  return d->get();
}

Variant VarAsType(const Variant& v, unsigned short type) {
  switch (type) {
    case varEmpty: return Variant();
    case varNull: return Variant::Null();
    // The integer types share one conversion without narrowing, so the value's size decides what
    // Type() reports afterwards, not the type requested.
    case varSmallint:
    case varInteger:
    case varInt64: return Variant(v.AsInt64());
    case varDouble: return Variant(v.AsDouble());
    case varCurrency: return Variant(v.AsCurrency());
    case varDate: return Variant(v.AsDateTime());
    case varBoolean: return Variant(v.AsBool());
    case varOleStr:
    case varString: return Variant(v.AsString());
    case varDispatch:
      // A null reference fails here too, and nothing else converts into an object.
      if (v.AsDispatch()) return v;
      CastError("into type (Dispatch)");
    default: throw EConvertError("Invalid variant type " + IntToStr(type));
  }
}
