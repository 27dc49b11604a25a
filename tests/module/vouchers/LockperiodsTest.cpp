// The one lock rule: a kind's lock period and the two open months after it.
#include <gtest/gtest.h>

#include "rtl/DateTime.h"
#include "vouchers/Lockperiods.h"

namespace {

// Checks how a stored lock year and month become a period number and which months that number
// leaves open. The clock is held at 15 June 2008 because a kind without a lock counts as locked up
// to December of the previous year. It is reset after each test, being shared by the whole
// program.
class LockRule : public ::testing::Test {
 protected:
  void SetUp() override {
    TDateTime today = EncodeDate(2008, 6, 15);
    TDateTime::SetClock([today] { return today; });
  }
  void TearDown() override { TDateTime::SetClock(nullptr); }
};

TEST_F(LockRule, LockPeriodOfAKind) {
  struct Case {
    const char* name;
    int lockYear, lockMonth;
    int year, month;  // the locked month
  };
  const Case cases[] = {
      {"a month of the year", 2008, 5, 2008, 5},
      {"December", 2008, 12, 2008, 12},
      {"month 0 is December of the year before", 2008, 0, 2007, 12},
      {"a month past 12 counts as 12", 2008, 14, 2008, 12},
      {"never locked: December of last year", 0, 0, 2007, 12},
      {"a lock year before 1990 is no lock", 1989, 7, 2007, 12},
      {"1990 is a lock", 1990, 7, 1990, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KindLockPeriod(c.lockYear, c.lockMonth), PeriodIndex(c.year, c.month));
  }
}

TEST_F(LockRule, OnlyTheTwoMonthsAfterTheLockAreOpen) {
  int lock = KindLockPeriod(2008, 11);
  struct Case {
    int year, month;
    bool open;
  };
  const Case cases[] = {{2008, 11, false}, {2008, 12, true}, {2009, 1, true}, {2009, 2, false}, {2008, 1, false}};
  for (const Case& c : cases) EXPECT_EQ(PeriodOpen(lock, c.year, c.month), c.open) << c.year << "-" << c.month;
  // No lock gives December 2007, so only January and February 2008 are open.
  int never = KindLockPeriod(0, 0);
  EXPECT_TRUE(PeriodOpen(never, 2008, 1));
  EXPECT_TRUE(PeriodOpen(never, 2008, 2));
  EXPECT_FALSE(PeriodOpen(never, 2008, 3));
}

TEST_F(LockRule, PeriodIndexRoundTrips) {
  // The negative indexes matter because % in C++ keeps the sign: -1 must still yield a month from
  // 1 to 12.
  for (int period : {PeriodIndex(2008, 1), PeriodIndex(2008, 12), PeriodIndex(0, 1), -1, -13, 0}) {
    int year = 0, month = 0;
    PeriodOfIndex(period, year, month);
    EXPECT_GE(month, 1);
    EXPECT_LE(month, 12);
    EXPECT_EQ(PeriodIndex(year, month), period);
  }
  EXPECT_EQ(CurrentYear(), 2008);
}

}  // namespace
