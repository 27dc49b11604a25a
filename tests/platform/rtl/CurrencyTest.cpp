/*
 * Checks money held as a 64-bit count of ten-thousandths in Val, so 12.5 is 125000. Amounts come
 * in from doubles, text or scaled integers, go through arithmetic, and are compared as Val or as
 * text. Conversions and products round half to even, while quotients are cut toward zero. Results
 * outside the 64-bit range raise instead of wrapping.
 */
#include <gtest/gtest.h>

#include <limits>

#include "rtl/Currency.h"
#include "rtl/Exceptions.h"

namespace {

// Amounts taken from text never pass through a double, so the expected values carry no binary
// error.
Currency C(const char* text) { return Currency::Parse(text); }

// Ties go to the even unit: 0.00015 is 1.5 units and 0.00025 is 2.5, and both become 2.
// 2.000050001 lies just past a tie and goes up to 20001.
TEST(Currency, FromDoubleRoundsHalfToEven) {
  struct Case {
    double value;
    int64_t scaled;
  } cases[] = {
      {0.00005, 0},     {0.00015, 2},  {0.00025, 2},      {-0.00015, -2}, {-0.00025, -2},       {1.23456, 12346},
      {1.23454, 12345}, {0.000049, 0}, {0.1 + 0.2, 3000}, {12.5, 125000}, {2.000050001, 20001}, {-7.0, -70000},
  };
  for (const Case& c : cases) EXPECT_EQ(Currency(c.value).Val, c.scaled) << c.value;
}

// 0.01 has no exact double, but each one becomes exactly 100 units before it is added, so no error
// builds up.
TEST(Currency, TenThousandCentsSumExactly) {
  Currency sum;
  for (int i = 0; i < 10000; ++i) sum += Currency(0.01);
  EXPECT_EQ(sum, Currency(100));
  EXPECT_EQ(sum.ToString(), "100");
}

TEST(Currency, LargeAmountsRoundTripAndSum) {
  Currency big = C("900000000000.0000");
  EXPECT_EQ(big.Val, 9000000000000000LL);
  EXPECT_EQ(big.ToString(), "900000000000");
  EXPECT_EQ(Currency(900000000000.0), big);
  EXPECT_EQ((big + C("0.01")).ToString(), "900000000000.01");
  Currency sum;
  // The sum reaches 9,000,000,000,000,000,000 units, close to the 64-bit limit of about 9.22e18.
  for (int i = 0; i < 1000; ++i) sum += big;
  EXPECT_EQ(sum.ToString(), "900000000000000");
  EXPECT_EQ((sum - big * Currency(999)).ToString(), "900000000000");
}

TEST(Currency, ProductsAndQuotientsGoThrough128Bits) {
  Currency big = C("900000000000");
  // The raw product is 9e15 times 15000, or 1.35e20, which no 64-bit integer holds; only after
  // division by 10000 does it fit again.
  EXPECT_EQ((big * C("1.5")).ToString(), "1350000000000");
  EXPECT_EQ((big / Currency(3)).ToString(), "300000000000");
  EXPECT_EQ((big / C("0.5")).ToString(), "1800000000000");
  // Products round half even to four decimals.
  EXPECT_EQ((C("0.0001") * C("0.5")).Val, 0);
  // The exact product is 1.5 units, which goes to the even 2.
  EXPECT_EQ((C("0.0003") * C("0.5")).Val, 2);
  EXPECT_EQ((C("-0.0003") * C("0.5")).Val, -2);
  // Quotients truncate toward zero.
  EXPECT_EQ((Currency(1) / Currency(3)).ToString(), "0.3333");
  EXPECT_EQ((Currency(-2) / Currency(3)).ToString(), "-0.6666");
  EXPECT_EQ((Currency(2) / Currency(-3)).ToString(), "-0.6666");
}

TEST(Currency, OverflowAndDivisionByZeroRaise) {
  Currency max = Currency::FromScaled(std::numeric_limits<int64_t>::max());
  Currency min = Currency::FromScaled(std::numeric_limits<int64_t>::min());
  EXPECT_THROW(max + C("0.0001"), EOverflow);
  EXPECT_THROW(min - C("0.0001"), EOverflow);
  // The smallest value has no positive counterpart: its magnitude is one unit more than the
  // maximum.
  EXPECT_THROW(-min, EOverflow);
  EXPECT_THROW(C("900000000000") * Currency(2000), EOverflow);
  EXPECT_THROW(max / C("0.5"), EOverflow);
  // A double out of range or not a number fails as a conversion, not as an EOverflow.
  EXPECT_THROW(Currency(1e15), EConvertError);
  EXPECT_THROW(Currency(std::numeric_limits<double>::quiet_NaN()), EConvertError);
  EXPECT_THROW(Currency(1) / Currency(), EZeroDivide);
  // The same division is checked against a second type because EZeroDivide must also be caught by
  // handlers for EConvertError.
  EXPECT_THROW(Currency(1) / Currency(), EConvertError);
  EXPECT_EQ((max - max).Val, 0);
}

// Digits past the fourth are rounded, not refused. 1.00005 is a tie and stays at 10000, while
// 1.000051 is past it and gives 10001.
TEST(Currency, ParsesDecimalTextExactly) {
  struct Case {
    const char* text;
    int64_t scaled;
  } cases[] = {
      {"12.5", 125000},
      {" -0.01 ", -100},
      {"+3", 30000},
      {".5", 5000},
      {"1.", 10000},
      {"0012.3400", 123400},
      {"1.00005", 10000},
      {"1.00015", 10002},
      {"-1.00015", -10002},
      {"1.000051", 10001},
      {"922337203685477.5807", std::numeric_limits<int64_t>::max()},
      {"-922337203685477.5808", std::numeric_limits<int64_t>::min()},
  };
  for (const Case& c : cases) {
    Currency v;
    ASSERT_TRUE(Currency::TryParse(c.text, v)) << c.text;
    EXPECT_EQ(v.Val, c.scaled) << c.text;
  }
  // The last text is one unit above the maximum; with a minus sign the same digits are valid.
  for (const char* bad : {"", " ", "-", ".", "1,5", "1e3", "abc", "1.2.3", "1 2", "922337203685477.5808"}) {
    Currency v;
    EXPECT_FALSE(Currency::TryParse(bad, v)) << bad;
    EXPECT_THROW(Currency::Parse(bad), EConvertError) << bad;
  }
}

TEST(Currency, ToStringIsShortestExactText) {
  struct Case {
    int64_t scaled;
    const char* text;
  } cases[] = {
      {125000, "12.5"},
      {-100, "-0.01"},
      {30000, "3"},
      {0, "0"},
      {1, "0.0001"},
      {-12345678, "-1234.5678"},
      {std::numeric_limits<int64_t>::min(), "-922337203685477.5808"},
  };
  for (const Case& c : cases) EXPECT_EQ(Currency::FromScaled(c.scaled).ToString(), c.text);
}

// 1.005 is 100.5 cents and goes to the even 100, 1.015 is 101.5 and goes to 102, and 1.0051 is
// past the tie and gives 101. TruncCents cuts toward zero for both signs.
TEST(Currency, CentsRoundHalfEvenOrTruncate) {
  EXPECT_EQ(C("1.005").RoundCents(), C("1.00"));
  EXPECT_EQ(C("1.015").RoundCents(), C("1.02"));
  EXPECT_EQ(C("-1.015").RoundCents(), C("-1.02"));
  EXPECT_EQ(C("1.0051").RoundCents(), C("1.01"));
  EXPECT_EQ(C("1.0199").TruncCents(), C("1.01"));
  EXPECT_EQ(C("-1.0199").TruncCents(), C("-1.01"));
  EXPECT_EQ(C("-1.0199").ToInt64(), -1);
}

}  // namespace
