/*
 * Checks two shared lookup functions against fixed tables, including arguments outside their
 * normal range.
 */
#include <gtest/gtest.h>

#include "shared/Calendar.h"
#include "shared/Ledgerkinds.h"

namespace {

struct MonthCase {
  int Year, Month, Days;
};

TEST(DaysInMonth, FollowsTheFourYearRuleAndCountsOtherMonthsAsLong) {
  // Years such as 1900 and 2100 get 29 days because only division by four counts; months 13, 0 and
  // -1 fall to 31.
  const MonthCase cases[] = {
      {2008, 2, 29}, {2007, 2, 28},  {1900, 2, 29},  {2100, 2, 29},  {2000, 2, 29}, {2008, 1, 31},
      {2008, 4, 30}, {2008, 6, 30},  {2008, 9, 30},  {2008, 11, 30}, {2008, 3, 31}, {2008, 7, 31},
      {2008, 8, 31}, {2008, 10, 31}, {2008, 12, 31}, {2008, 13, 31}, {2008, 0, 31}, {2008, -1, 31},
  };
  for (const MonthCase& c : cases) EXPECT_EQ(DaysInMonth(c.Year, c.Month), c.Days) << c.Year << "-" << c.Month;
}

TEST(LedgerKindName, NamesTheSixKindsAndNothingElse) {
  const char* const names[] = {
      "三栏式明细帐", "三栏式明细帐(外币)", "日记帐", "存货分类帐", "多栏式明细帐(借)", "多栏式明细帐(贷)",
  };
  for (unsigned char kind = 0; kind < 6; ++kind) EXPECT_EQ(LedgerKindName(kind), names[kind]) << int(kind);
  // First number past the six, then the largest an unsigned char holds.
  EXPECT_EQ(LedgerKindName(6), "");
  EXPECT_EQ(LedgerKindName(255), "");
}

}  // namespace
