/*
 * Checks a date type that holds a double: whole days counted from 1899-12-30, with the time of day
 * as the fraction. Encoding, decoding and ISO text are tested against each other, and the clock
 * behind Now and Date can be replaced for a test.
 */
#include <gtest/gtest.h>

#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"

namespace {

TEST(TDateTime, CountsDaysFrom1899December30) {
  struct Case {
    unsigned short y, m, d;
    double days;
  } cases[] = {{1899, 12, 30, 0}, {1900, 1, 1, 2}, {2000, 1, 1, 36526}, {2024, 2, 29, 45351}, {1899, 12, 29, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d).Val, c.days);
    unsigned short y = 0, m = 0, d = 0;
    TDateTime(c.days).DecodeDate(&y, &m, &d);
    // Packs year, month and day into one number, so 2024-02-29 compares as 20240229.
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
  }
  TDateTime out;
  EXPECT_FALSE(TryEncodeDate(2023, 2, 29, out));
  EXPECT_FALSE(TryEncodeDate(2024, 13, 1, out));
  EXPECT_THROW(EncodeDate(2024, 4, 31), EConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
}

TEST(TDateTime, TimeOfDayRoundsToMillisecondsAcrossMidnight) {
  TDateTime t(EncodeDate(2024, 12, 31).Val + EncodeTime(23, 59, 59, 999).Val);
  unsigned short h = 0, n = 0, s = 0, ms = 0;
  t.DecodeTime(&h, &n, &s, &ms);
  EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + ms, 235959999);
  // The fraction is under ten microseconds short of midnight. Rounding to milliseconds reaches
  // 24:00, so the carry has to move the date on as well.
  TDateTime almostMidnight(EncodeDate(2024, 12, 31).Val + 0.9999999999);
  EXPECT_EQ(almostMidnight.IsoText(), "2025-01-01 00:00:00");
}

TEST(TDateTime, IsoTextRoundTrips) {
  TDateTime t;
  ASSERT_TRUE(TDateTime::TryParseIso("2024-03-05 07:08:09", t));
  EXPECT_EQ(t.IsoText(), "2024-03-05 07:08:09");
  ASSERT_TRUE(TDateTime::TryParseIso("2024-03-05", t));
  EXPECT_EQ(t.Val, EncodeDate(2024, 3, 5).Val);
  ASSERT_TRUE(TDateTime::TryParseIso("2024-03-05T07:08:09.5", t));
  unsigned short h = 0, n = 0, s = 0, ms = 0;
  t.DecodeTime(&h, &n, &s, &ms);
  EXPECT_EQ(ms, 500);
  ASSERT_TRUE(TDateTime::TryParseIso("2024-03-05 07:08", t));
  for (const char* bad : {"", "2024-3-5", "2024-02-30", "2024-03-05 25:00:00", "2024-03-05x", "yesterday"})
    EXPECT_FALSE(TDateTime::TryParseIso(bad, t)) << bad;
}

TEST(TDateTime, TheClockCanBeFixed) {
  TDateTime::SetClock([] { return TDateTime(45351.5); });
  EXPECT_EQ(Now().Val, 45351.5);
  EXPECT_EQ(Date().Val, 45351);
  // The clock is shared by the whole process, so a null function puts the real one back before
  // other tests run.
  TDateTime::SetClock(nullptr);
  EXPECT_GT(Now().Val, 45000);
}

}  // namespace
