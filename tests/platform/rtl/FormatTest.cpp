/*
 * Checks how numbers and dates are written through format masks. A numeric mask may have up to
 * three sections, split by semicolons, for positive, negative and zero values, and the money and
 * double formatters read it alike. Both round ties away from zero, unlike the arithmetic of
 * Currency. The date formatter has its own letters, and its last test replaces the clock behind
 * Now and Date.
 */
#include <gtest/gtest.h>

#include "rtl/Format.h"

namespace {

struct Case {
  const char* format;
  const char* value;
  const char* expected;
};

// The value is rounded before its section is chosen, so 0.004 at two decimals uses the zero
// section, and -0.004 loses its minus sign. An empty negative section falls back to the first with
// a minus sign, an empty zero section to the first as it is. A zero section of a lone point prints
// nothing.
const Case CurrCases[] = {
    {"#0.00", "1234.5", "1234.50"},
    {"#0.00", "0.005", "0.01"},
    {"#0.00", "-0.005", "-0.01"},
    {"#0.00", "0.0049", "0.00"},
    {"#0.00", "-0.004", "0.00"},
    {"#0.00", "0", "0.00"},
    {"#0.000", "2.0005", "2.001"},
    {"#0.000", "-2.0005", "-2.001"},
    {"#0.000", "1", "1.000"},
    {"0", "2.5", "3"},
    {"0", "-2.5", "-3"},
    {"0", "3.5", "4"},
    {"0", "0.4999", "0"},
    {"#,##0.00", "1234567.891", "1,234,567.89"},
    {"#,##0.00", "-1234567.891", "-1,234,567.89"},
    {"#,##0.00", "999.999", "1,000.00"},
    {"#,##0.00", "900000000000", "900,000,000,000.00"},
    {"#,##0.00", "922337203685477.5807", "922,337,203,685,477.58"},
    {"0.##", "2.5", "2.5"},
    {"0.##", "2", "2"},
    {"#.##", "0.5", ".5"},
    {"#", "0", ""},
    {"000", "7", "007"},
    {"0.000000", "1.2345", "1.234500"},
    {".00", "12.5", "12.50"},
    {"\"¥\"#0.00", "3", "¥3.00"},
    {"#0.00'元'", "3", "3.00元"},
    {"'借' #0.00;'贷' #0.00;.", "12.3", "借 12.30"},
    {"'借' #0.00;'贷' #0.00;.", "-12.3", "贷 12.30"},
    {"'借' #0.00;'贷' #0.00;.", "0", ""},
    {"'借' #0.00;'贷' #0.00;.", "0.004", ""},
    {"'借' #0.00;'贷' #0.00;.", "-0.004", ""},
    {"'a;b' 0", "5", "a;b 5"},
    {"#0.00;(#0.00)", "-5", "(5.00)"},
    {"#0.00;(#0.00)", "0", "0.00"},
    {"#0.00;;'零'", "-5", "-5.00"},
    {"#0.00;;'零'", "0", "零"},
    {"#0.00;-#0.00;", "0", "0.00"},
    {"", "-12.50", "-12.5"},
};

// With the mask "0", 2.5 gives 3 and -2.5 gives -3, where half to even would give 2 and -2.
TEST(FormatCurr, FormatsExactDecimalsHalfAwayFromZero) {
  for (const Case& c : CurrCases)
    EXPECT_EQ(FormatCurr(c.format, Currency::Parse(c.value)), c.expected) << c.format << " / " << c.value;
}

// The double nearest to 1.005 lies slightly below it. Taken at fifteen digits it reads
// 1.00500000000000 again, so it rounds up to 1.01 as a reader expects.
TEST(FormatFloat, FormatsAtFifteenDigitsHalfAwayFromZero) {
  struct FloatCase {
    const char* format;
    double value;
    const char* expected;
  } cases[] = {
      {"#0.00", 1.005, "1.01"},
      {"#0.00", 2.675, "2.68"},
      {"#0.00", 0.285 * 100 / 100, "0.29"},
      {"#0.00", 1e-10, "0.00"},
      {"#0.000", -0.0005, "-0.001"},
      {"#,##0.00", 1234567.125, "1,234,567.13"},
      {"#0.00", 1e20, "100000000000000000000.00"},
      {"'借' #0.00;'贷' #0.00;.", -0.1 - 0.2, "贷 0.30"},
      {"'借' #0.00;'贷' #0.00;.", 0.0, ""},
      {"", 12.5, "12.5"},
  };
  for (const FloatCase& c : cases)
    EXPECT_EQ(FormatFloat(c.format, c.value), c.expected) << c.format << " / " << c.value;
}

TEST(FloatToStr, UsesGeneralFormatWithFifteenDigits) {
  struct FloatCase {
    double value;
    const char* expected;
  } cases[] = {
      {12.5, "12.5"},       {0.1 + 0.2, "0.3"},
      {100, "100"},         {-0.5, "-0.5"},
      {1e15, "1E15"},       {123456789012345.0, "123456789012345"},
      {0.00001, "0.00001"}, {0.000001, "1E-6"},
      {-1.5e-7, "-1.5E-7"}, {0, "0"},
  };
  for (const FloatCase& c : cases) EXPECT_EQ(FloatToStr(c.value), c.expected) << c.value;
}

TEST(FormatDateTime, WritesDatePartsAndQuotedText) {
  // A date is a whole number of days and a time a fraction of one, so adding the two gives the
  // moment.
  TDateTime t(EncodeDate(2024, 3, 5).Val + EncodeTime(7, 8, 9, 10).Val);
  struct DateCase {
    const char* format;
    const char* expected;
  } cases[] = {
      {"yyyy-mm-dd hh:nn:ss", "2024-03-05 07:08:09"},
      {"yy/m/d", "24/3/5"},
      {"yyyy'年'mm'月'dd'日'", "2024年03月05日"},
      {"YYYY\"年\"M\"月\"", "2024年3月"},
      {"hh:mm", "07:08"},
      {"h:n:s.zzz", "7:8:9.010"},
      {"yyyymmdd", "20240305"},
  };
  // In "hh:mm" the mm follows an hour and means minutes, 08; in the date masks it means the month,
  // 03.
  for (const DateCase& c : cases) EXPECT_EQ(FormatDateTime(c.format, t), c.expected) << c.format;
}

TEST(FormatDateTime, ReadsTheInstalledClock) {
  // 0.75 of a day is 18:00. Date() drops that fraction and so prints 00:00.
  TDateTime::SetClock([] { return TDateTime(EncodeDate(2031, 12, 31).Val + 0.75); });
  EXPECT_EQ(FormatDateTime("yyyy", Now()), "2031");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", Now()), "2031-12-31 18:00");
  EXPECT_EQ(FormatDateTime("hh:nn", Date()), "00:00");
  // The clock is set for the whole process, so leaving it in place would have later tests read
  // 2031 too.
  TDateTime::SetClock(nullptr);
  unsigned short year = 0;
  // Null is passed for the parts that are not wanted.
  Now().DecodeDate(&year, nullptr, nullptr);
  EXPECT_GE(year, 2024);
}

}  // namespace
