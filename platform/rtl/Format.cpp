/*
 * Writes numbers and dates as text under a format string. A number is first turned into a Decimal,
 * digit texts that can be rounded without binary error, and then passes through SplitSections,
 * Scan, RoundTo and Apply, with FormatDecimal choosing the section. FormatFloat and FormatCurr
 * differ mainly in how that Decimal is made and in what an empty format falls back to; FloatToStr
 * uses no format. FormatDateTime is separate and walks its format once, left to right. Each walk
 * over a format tracks quotes for itself, and an unclosed quote runs to the end.
 */
#include "Format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A decimal number as digit texts: the whole part without leading zeros, the fraction exactly.
struct Decimal {
  bool Negative = false;
  std::string Whole;
  std::string Fraction;

  // An empty text counts as zero, so 0.5 may have an empty Whole.
  bool IsZero() const {
    return Whole.find_first_not_of('0') == std::string::npos && Fraction.find_first_not_of('0') == std::string::npos;
  }
};

// From a double at 15 significant digits.
Decimal FromDouble(double v) {
  Decimal d;
  if (v == 0 || !std::isfinite(v)) return d;
  char buf[64];
  // Printing 15 digits before any rounding hides binary noise: 1.005 becomes 1.00500000000000, and
  // two decimals then give 1.01.
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
  std::string text(buf);
  size_t e = text.find('e');
  int exponent = std::atoi(text.c_str() + e + 1);
  std::string digits;
  for (size_t i = 0; i < e; ++i)
    if (text[i] != '.') digits.push_back(text[i]);
  d.Negative = v < 0;
  if (exponent >= 0) {
    auto whole = static_cast<size_t>(exponent) + 1;
    if (digits.size() < whole) digits.append(whole - digits.size(), '0');
    d.Whole = digits.substr(0, whole);
    d.Fraction = digits.substr(whole);
  } else {
    d.Fraction = std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  }
  return d;
}

Decimal FromCurrency(Currency c) {
  Currency::Wide v = c.Val;
  Decimal d;
  d.Negative = v < 0;
  if (d.Negative) v = -v;
  auto whole = static_cast<unsigned long long>(v / Currency::Scale);
  auto frac = static_cast<int>(v % Currency::Scale);
  if (whole != 0) d.Whole = std::to_string(whole);
  // Adding Scale and cutting off the first digit keeps the fraction's leading zeros; this relies
  // on Scale being a power of ten.
  d.Fraction = std::to_string(frac + Currency::Scale).substr(1);
  return d;
}

// Exactly `places` decimals, halves away from zero.
Decimal RoundTo(Decimal d, int places) {
  auto n = static_cast<size_t>(places);
  if (d.Fraction.size() <= n) {
    d.Fraction.append(n - d.Fraction.size(), '0');
    return d;
  }
  // The first dropped digit decides alone; the digits hold the magnitude, so going up moves away
  // from zero.
  bool up = d.Fraction[n] >= '5';
  d.Fraction.resize(n);
  if (!up) return d;
  std::string all = d.Whole + d.Fraction;
  size_t i = all.size();
  while (i > 0 && all[i - 1] == '9') all[--i] = '0';
  if (i == 0) {
    // Every digit was a 9, or there were none: 9.995 at two places turns 999 into 000 and then
    // 1000, read as 10.00, and 0.5 at no places gives 1.
    all.insert(all.begin(), '1');
  } else {
    ++all[i - 1];
  }
  d.Whole = all.substr(0, all.size() - n);
  d.Fraction = all.substr(all.size() - n);
  return d;
}

// The sections of a format, split at semicolons outside quoted text.
std::vector<std::string> SplitSections(const std::string& fmt) {
  // Quotes stay in the section, since Scan and Apply have to recognise quoted text again.
  std::vector<std::string> sections(1);
  char quote = 0;
  for (char c : fmt) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';') {
      // A third semicolon ends the reading, and what follows it is ignored.
      if (sections.size() == 3) break;
      sections.emplace_back();
      continue;
    }
    sections.back().push_back(c);
  }
  return sections;
}

// Where the digit placeholders of a section put the number.
struct Layout {
  int WholePlaces = 0;  // placeholders before the decimal point
  int Decimals = 0;     // placeholders after it
  int MinWhole = 0;     // whole digits shown even when zero
  int MinDecimals = 0;  // decimals shown even when zero
  bool Thousands = false;
};

// For "#,##0.0#" the placeholders number 0 to 5 and the point falls at 4, so WholePlaces is 4,
// Decimals 2, MinWhole 4 - 3 = 1 and MinDecimals 4 - 4 + 1 = 1. Only the first point counts, and a
// comma anywhere outside quotes turns grouping on.
Layout Scan(const std::string& section) {
  Layout l;
  int count = 0;
  int point = -1;
  int firstZero = -1;
  int lastZero = -1;
  char quote = 0;
  for (char c : section) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '0' || c == '#') {
      if (c == '0') {
        if (firstZero < 0) firstZero = count;
        lastZero = count;
      }
      ++count;
    } else if (c == '.') {
      if (point < 0) point = count;
    } else if (c == ',') {
      l.Thousands = true;
    }
  }
  l.WholePlaces = point < 0 ? count : point;
  l.Decimals = count - l.WholePlaces;
  l.MinWhole = firstZero >= 0 && firstZero < l.WholePlaces ? l.WholePlaces - firstZero : 0;
  l.MinDecimals = lastZero >= l.WholePlaces ? lastZero - l.WholePlaces + 1 : 0;
  return l;
}

// Writes the rounded magnitude d into the section's text.
std::string Apply(const std::string& section, const Layout& l, const Decimal& d, bool sign) {
  std::string whole = d.Whole;
  // Zeros are stripped and then added back up to MinWhole, so 0.5 shows as ".5" under "#.0" and as
  // "0.5" under "0.0".
  size_t lead = whole.find_first_not_of('0');
  whole.erase(0, lead == std::string::npos ? whole.size() : lead);
  if (whole.size() < static_cast<size_t>(l.MinWhole))
    whole.insert(0, static_cast<size_t>(l.MinWhole) - whole.size(), '0');
  std::string fraction = d.Fraction;
  while (fraction.size() > static_cast<size_t>(l.MinDecimals) && fraction.back() == '0') fraction.pop_back();

  std::string out = sign ? "-" : "";
  const int n = static_cast<int>(whole.size());
  auto putWhole = [&](int from, int to) {  // positions counted from the right, from >= to
    for (int pos = from; pos >= to; --pos) {
      out.push_back(whole[static_cast<size_t>(n - 1 - pos)]);
      if (l.Thousands && pos > 0 && pos % 3 == 0) out.push_back(',');
    }
  };
  int placeholder = 0;
  char quote = 0;
  for (char c : section) {
    if (quote) {
      if (c == quote) {
        quote = 0;
      } else {
        out.push_back(c);
      }
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '0' || c == '#') {
      if (placeholder < l.WholePlaces) {
        int pos = l.WholePlaces - 1 - placeholder;
        // The first placeholder takes every digit that has no placeholder of its own.
        if (placeholder == 0) {
          // With "#,##0" and 1234567 this writes "1,234,", and the last three placeholders write
          // one digit each.
          putWhole(n - 1, pos);
        } else if (pos < n) {
          putWhole(pos, pos);
        }
      } else {
        // A format such as ".00" has no whole placeholder, so the whole digits go out before the
        // first decimal: 12.5 gives 12.50.
        if (placeholder == 0) putWhole(n - 1, 0);
        auto j = static_cast<size_t>(placeholder - l.WholePlaces);
        if (j < fraction.size()) {
          // The point appears only together with a decimal, so 3 under "0.##" is "3".
          if (j == 0) out.push_back('.');
          out.push_back(fraction[j]);
        }
      }
      ++placeholder;
    } else if (c != '.' && c != ',') {
      out.push_back(c);
    }
  }
  return out;
}

AnsiString FormatDecimal(const std::string& fmt, const Decimal& value) {
  std::vector<std::string> sections = SplitSections(fmt);
  // A missing or empty section is replaced by sections[0], which always exists; the address of the
  // result then tells which one was taken.
  auto sectionOr0 = [&](size_t i) -> const std::string& {
    return i < sections.size() && !sections[i].empty() ? sections[i] : sections[0];
  };
  const std::string* section = &sections[0];
  bool sign = false;
  if (value.IsZero()) {
    section = &sectionOr0(2);
  } else if (value.Negative) {
    section = &sectionOr0(1);
    sign = section == &sections[0];
  }
  Layout layout = Scan(*section);
  Decimal rounded = RoundTo(value, layout.Decimals);
  // Only now is it known that the value rounds to zero: -0.004 under "0.00;(0.00)" moves from the
  // second section to the first and gives 0.00. Rounding starts again from value, because the new
  // section may have a different number of decimals.
  if (rounded.IsZero() && section != &sectionOr0(2)) {
    section = &sectionOr0(2);
    layout = Scan(*section);
    rounded = RoundTo(value, layout.Decimals);
    sign = false;
  } else if (rounded.IsZero()) {
    sign = false;
  }
  return AnsiString(Apply(*section, layout, rounded, sign));
}

}  // namespace

AnsiString FloatToStr(double v) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  // Catches -0.0 as well, which would otherwise print a minus sign.
  if (v == 0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", v);  // 15 significant digits
  std::string text(buf);
  size_t e = text.find('e');
  int exponent = std::atoi(text.c_str() + e + 1);
  std::string digits;
  bool negative = text[0] == '-';
  for (size_t i = negative ? 1 : 0; i < e; ++i)
    if (text[i] != '.') digits.push_back(text[i]);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  AnsiString r(negative ? "-" : "");
  if (exponent >= 15 || exponent < -5) {
    r += digits[0];
    if (digits.size() > 1) r += "." + AnsiString(digits.substr(1));
    r += "E" + IntToStr(exponent);
  } else if (exponent < 0) {
    r += "0." + AnsiString(std::string(static_cast<size_t>(-exponent - 1), '0')) + AnsiString(digits);
  } else {
    auto whole = static_cast<size_t>(exponent) + 1;
    // 1200 leaves the digits 12 with four whole places, so two zeros are put back.
    if (digits.size() <= whole) {
      r += AnsiString(digits + std::string(whole - digits.size(), '0'));
    } else {
      r += AnsiString(digits.substr(0, whole)) + "." + AnsiString(digits.substr(whole));
    }
  }
  return r;
}

AnsiString FormatFloat(const AnsiString& fmt, double v) {
  // FromDouble would turn NaN and infinity into zero, so they must not reach it.
  if (fmt.empty() || !std::isfinite(v)) return FloatToStr(v);
  return FormatDecimal(fmt, FromDouble(v));
}

AnsiString FormatCurr(const AnsiString& fmt, Currency v) {
  if (fmt.empty()) return CurrToStr(v);
  return FormatDecimal(fmt, FromCurrency(v));
}

AnsiString FormatDateTime(const AnsiString& fmt, TDateTime v) {
  unsigned short year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  v.DecodeDate(&year, &month, &day);
  v.DecodeTime(&hour, &minute, &second, &msec);
  auto two = [](unsigned x) {
    char b[8];
    std::snprintf(b, sizeof b, "%02u", x % 100);
    return std::string(b);
  };
  const std::string& f = fmt;
  std::string out;
  bool afterHour = false;
  size_t i = 0;
  // Counts the same letter from i onwards in either case; each caller stands on that letter, so
  // the count is at least 1 and the loop moves on.
  auto run = [&](char letter) {
    size_t n = 0;
    while (i + n < f.size() && (f[i + n] | 0x20) == letter) ++n;
    return n;
  };
  while (i < f.size()) {
    char c = f[i];
    char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (c == '\'' || c == '"') {
      size_t end = f.find(c, i + 1);
      if (end == std::string::npos) end = f.size();
      out.append(f, i + 1, end - i - 1);
      i = end + 1;
      continue;
    }
    size_t n = 0;
    switch (lower) {
      case 'y':
        n = run('y');
        out += n <= 2 ? two(year) : std::to_string(year);
        break;
      case 'm':
        n = run('m');
        // In "hh:mm" the m's are minutes; in "hh:mm mm" the second group is the month again, as
        // afterHour was cleared in between.
        if (afterHour) {
          out += n >= 2 ? two(minute) : std::to_string(minute);
        } else {
          out += n >= 2 ? two(month) : std::to_string(month);
        }
        break;
      case 'd':
        n = run('d');
        out += n >= 2 ? two(day) : std::to_string(day);
        break;
      case 'h':
        n = run('h');
        out += n >= 2 ? two(hour) : std::to_string(hour);
        break;
      case 'n':
        n = run('n');
        out += n >= 2 ? two(minute) : std::to_string(minute);
        break;
      case 's':
        n = run('s');
        out += n >= 2 ? two(second) : std::to_string(second);
        break;
      case 'z': {
        n = run('z');
        char b[8];
        std::snprintf(b, sizeof b, n >= 3 ? "%03u" : "%u", static_cast<unsigned>(msec));
        out += b;
        break;
      }
      default:
        out.push_back(c);
        ++i;
        // Blanks and colons may stand between the hour and its minutes; a plain '.' ends the link,
        // so "hh.mm" shows the month.
        if (c != ' ' && c != ':') afterHour = false;
        continue;
    }
    afterHour = lower == 'h';
    i += n;
  }
  return AnsiString(out);
}
