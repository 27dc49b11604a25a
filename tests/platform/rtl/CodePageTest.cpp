/*
 * Checks text measured in columns, where an ASCII character takes one and any other takes two,
 * whatever its length in UTF-8.
 */
#include <gtest/gtest.h>

#include "rtl/CodePage.h"

namespace {

TEST(CodePage, WidthCountsTwoForEveryNonAsciiCharacter) {
  struct Case {
    const char* text;
    int width;
  } cases[] = {
      {"", 0}, {"abc", 3}, {"借方", 4}, {"a借b", 4}, {"银行存款-工行", 13}, {"😀", 2}, {"é", 2}, {"\x80", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(AnsiWidth(c.text), c.width) << c.text;
}

// In five columns "借方" fills four; the next character would need a sixth, so one column stays
// unused.
TEST(CodePage, CutNeverSplitsACharacter) {
  struct Case {
    const char* text;
    int width;
    const char* expected;
  } cases[] = {
      {"借方金额", 5, "借方"}, {"借方金额", 4, "借方"}, {"借方金额", 1, ""}, {"a借", 2, "a"},   {"a借", 3, "a借"},
      {"abc", 10, "abc"},      {"abc", 0, ""},          {"ab😀c", 4, "ab😀"},  {"ab😀c", 3, "ab"},
  };
  for (const Case& c : cases) EXPECT_EQ(AnsiCut(c.text, c.width), c.expected) << c.text << " / " << c.width;
}

// Padding never shortens, so a fixed width needs the cut first: "借方金额" cut to 5 is four columns
// wide, and padding adds one space.
TEST(CodePage, PadFillsToTheWidth) {
  EXPECT_EQ(AnsiPadRight("借", 5), "借   ");
  EXPECT_EQ(AnsiWidth(AnsiPadRight("借a", 8)), 8);
  EXPECT_EQ(AnsiPadLeft("借", 4, '*'), "**借");
  EXPECT_EQ(AnsiPadLeft("12", 5, '0'), "00012");
  EXPECT_EQ(AnsiPadRight("借方金额", 3), "借方金额");
  EXPECT_EQ(AnsiPadRight(AnsiCut("借方金额", 5), 5), "借方 ");
}

}  // namespace
