/*
 * Pins the string class and its free helpers to tables of inputs and expected results. Positions
 * count bytes from one, so a Chinese character takes up three of them, and positions outside the
 * text are clipped or ignored instead of raising. Integer parsing is asked in several ways, by
 * default value, by success flag and by exception, and the tests hold them to the same grammar.
 * The last two tests deal with text that goes into messages: how much of it is kept, and which
 * control characters are found in it.
 */
#include <gtest/gtest.h>

#include <climits>

#include "rtl/AnsiString.h"
#include "rtl/Exceptions.h"

namespace {

// An index below one moves to the first character and the count stays whole: (-3, 2) gives "ab",
// not an empty string.
TEST(AnsiString, SubStringIsOneBasedAndClipped) {
  struct Case {
    int index, count;
    const char* expected;
  } cases[] = {
      {1, 3, "abc"}, {2, 2, "bc"},  {5, 10, "ef"}, {6, 1, "f"}, {7, 1, ""},
      {0, 2, "ab"},  {-3, 2, "ab"}, {3, 0, ""},    {3, -1, ""},
  };
  AnsiString s = "abcdef";
  for (const Case& c : cases) EXPECT_EQ(s.SubString(c.index, c.count), c.expected) << c.index << "," << c.count;
}

// "方" is found at 4 because "借" fills bytes 1 to 3 in UTF-8. An empty search text counts as not
// found.
TEST(AnsiString, PosFindsOneBasedPositionOrZero) {
  struct Case {
    const char* sub;
    const char* text;
    int pos;
  } cases[] = {
      {"a", "abc", 1}, {"c", "abc", 3},    {"bc", "abc", 2},  {"x", "abc", 0},
      {"", "abc", 0},  {"abcd", "abc", 0}, {"方", "借方", 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Pos(c.sub, c.text), c.pos) << c.sub << " in " << c.text;
    EXPECT_EQ(AnsiString(c.text).Pos(c.sub), c.pos);
  }
}

// Delete does nothing for index 0, where SubString would start at the first character, while
// Insert clamps at both ends: 0 puts the text in front and 9 appends it.
TEST(AnsiString, DeleteAndInsertAreOneBased) {
  struct Case {
    int index, count;
    const char* expected;
  } deletes[] = {{1, 1, "bcdef"}, {3, 2, "abef"}, {5, 9, "abcd"}, {0, 2, "abcdef"}, {7, 1, "abcdef"}, {2, 0, "abcdef"}};
  for (const Case& c : deletes) {
    AnsiString s = "abcdef";
    EXPECT_EQ(s.Delete(c.index, c.count), c.expected) << c.index << "," << c.count;
  }
  struct Insert {
    int index;
    const char* expected;
  } inserts[] = {{1, "XYabc"}, {2, "aXYbc"}, {4, "abcXY"}, {9, "abcXY"}, {0, "XYabc"}};
  for (const Insert& c : inserts) {
    AnsiString s = "abc";
    EXPECT_EQ(s.Insert("XY", c.index), c.expected) << c.index;
  }
  AnsiString s = "abc";
  // The bracket operator counts from one and At0 from zero, so s[1] and At0(0) are the same byte.
  s[1] = 'X';
  EXPECT_EQ(s, "Xbc");
  EXPECT_EQ(s[3], 'c');
  EXPECT_EQ(s.At0(0), 'X');
}

TEST(AnsiString, TrimAndCaseTouchAsciiOnly) {
  EXPECT_EQ(AnsiString(" \t a b \r\n").Trim(), "a b");
  EXPECT_EQ(AnsiString("  ab ").TrimLeft(), "ab ");
  EXPECT_EQ(AnsiString("  ab ").TrimRight(), "  ab");
  EXPECT_EQ(Trim(" 借方 "), "借方");
  EXPECT_EQ(UpperCase("abc借z"), "ABC借Z");
  EXPECT_EQ(LowerCase("ABC借Z"), "abc借z");
  EXPECT_TRUE(SameText("Kemu借", "KEMU借"));
  EXPECT_FALSE(SameText("abc", "abcd"));
  // By plain byte values "abc" would come after "ABD", since lower-case letters have the higher
  // codes; the negative result shows that case is folded before comparing.
  EXPECT_LT(CompareText("abc", "ABD"), 0);
  EXPECT_GT(CompareText("b", "A"), 0);
  EXPECT_EQ(CompareText("ABC", "abc"), 0);
  EXPECT_LT(CompareText("ab", "abc"), 0);
}

TEST(AnsiString, StrToIntDefReadsOnlyDecimalIntegers) {
  struct Case {
    const char* text;
    int expected;
  } cases[] = {
      {"12", 12},
      {" 12 ", 12},
      {"-5", -5},
      {"+5", 5},
      {"007", 7},
      {"", -1},
      {"  ", -1},
      {"-", -1},
      {"1.5", -1},
      {"12a", -1},
      {"0x10", -1},
      {"$10", -1},
      {"1e3", -1},
      {"- 5", -1},
      {"1 2", -1},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"2147483648", -1},
      {"99999999999999999999", -1},
      {"１２", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StrToIntDef(c.text, -1), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(AnsiString(c.text).ToIntDef(-1), c.expected);
    int out = 0;
    // The -1 in the table doubles as the mark for failure, so the text "-1" cannot be a row here:
    // it parses, and this line would expect it not to.
    EXPECT_EQ(TryStrToInt(c.text, out), c.expected != -1) << '"' << c.text << '"';
  }
  EXPECT_EQ(StrToInt(" 42"), 42);
  EXPECT_THROW(StrToInt("4 2"), EConvertError);
  EXPECT_THROW(AnsiString("x").ToInt(), EConvertError);
}

TEST(AnsiString, ToDoubleUsesPointAndRejectsJunk) {
  EXPECT_DOUBLE_EQ(AnsiString(" 12.5 ").ToDouble(), 12.5);
  EXPECT_DOUBLE_EQ(AnsiString("-1e3").ToDouble(), -1000);
  EXPECT_DOUBLE_EQ(AnsiString("+.5").ToDouble(), 0.5);
  for (const char* bad : {"", "1,5", "abc", "1.5x"}) EXPECT_THROW(AnsiString(bad).ToDouble(), EConvertError) << bad;
}

TEST(AnsiString, HelpersBuildText) {
  // One above the smallest 64-bit value, which cannot be written as a minus sign and a literal
  // because 9223372036854775808 does not fit a long long.
  EXPECT_EQ(IntToStr(-9223372036854775807LL), "-9223372036854775807");
  EXPECT_EQ(AnsiString(12), "12");
  EXPECT_EQ(StringOfChar('-', 3), "---");
  EXPECT_EQ(StringOfChar('-', -1), "");
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(AnsiString("a") + 'b' + "c" + AnsiString("d"), "abcd");
}

TEST(AnsiString, OutsideTextIsCutForAMessageAtFortyCharacters) {
  const std::string forty(40, 'x');
  EXPECT_EQ(CutForMessage(AnsiString(forty)), forty);
  EXPECT_EQ(CutForMessage(AnsiString(forty + "y")), forty + "…");
  EXPECT_EQ(CutForMessage(AnsiString(std::string(5 << 20, 'x'))), forty + "…");
  // Characters, not bytes, and never half of one.
  std::string han;
  for (int i = 0; i < 41; ++i) han += "汉";
  // Forty of the 41 characters stay, at three bytes each, so the cut falls after byte 120.
  EXPECT_EQ(CutForMessage(AnsiString(han)), han.substr(0, 40 * 3) + "…");
  // Bytes that are no UTF-8 still count, so nothing can make the message grow.
  EXPECT_LE(CutForMessage(AnsiString(std::string(1000, '\x80'))).size(), 4u * 40 + 3);
}

TEST(AnsiString, ControlCharactersOtherThanTabAndLineEndsAreFound) {
  EXPECT_FALSE(HasControlCharacter("收款\t摘要\r\n第二行"));
  // The zero byte gets into the text because it is joined as a std::string, which carries its
  // length; a C string would end there.
  for (char c : {'\x01', '\x08', '\x0B', '\x0C', '\x1F', '\0'})
    EXPECT_TRUE(HasControlCharacter(AnsiString(std::string("a") + c + "b"))) << int(c);
  // 0x7F is not counted as a control character, and neither are the bytes above it that make up
  // "é".
  EXPECT_FALSE(HasControlCharacter("\x7F é"));
}

}  // namespace
