/*
 * Checks a value that can hold nothing, Null, a number, money, a date, text or an automation
 * object, and that converts when it is read. Reading a blank gives zero, empty text or false,
 * while text that does not parse raises. Equality is stricter than conversion: numbers compare by
 * value across their types, but text never equals a number here. The last test sends property and
 * method calls by name through a Variant to a recording object.
 */
#include <gtest/gtest.h>

#include <map>

#include "rtl/Exceptions.h"
#include "rtl/Variant.h"

namespace {

TEST(Variant, NullAndEmptyReadAsZeroBlankAndFalse) {
  // The empty and the Null value read alike; only the checks for their kind, and equality, tell
  // them apart.
  for (const Variant& v : {Variant(), Variant::Null()}) {
    EXPECT_TRUE(v.IsBlank());
    EXPECT_EQ(v.AsInteger(), 0);
    EXPECT_EQ(v.AsDouble(), 0);
    EXPECT_EQ(v.AsCurrency(), Currency());
    EXPECT_EQ(v.AsString(), "");
    EXPECT_FALSE(v.AsBool());
    EXPECT_EQ(v.AsDateTime().Val, 0);
    EXPECT_EQ(v.AsDispatch(), nullptr);
  }
  EXPECT_TRUE(VarIsNull(Variant::Null()));
  EXPECT_FALSE(VarIsNull(Variant()));
  EXPECT_TRUE(VarIsEmpty(Variant()));
}

// 1LL << 40 does not fit a 32-bit int and so has its own type. A literal such as "x" must be taken
// as text, although a C++ pointer would also convert to bool.
TEST(Variant, TypesFollowTheHeldValue) {
  struct Case {
    Variant value;
    unsigned short type;
  } cases[] = {
      {Variant(), varEmpty},          {Variant::Null(), varNull},         {Variant(5), varInteger},
      {Variant(1LL << 40), varInt64}, {Variant(1.5), varDouble},          {Variant(Currency(2)), varCurrency},
      {Variant(true), varBoolean},    {Variant(TDateTime(1.0)), varDate}, {Variant("x"), varString},
  };
  for (const Case& c : cases) EXPECT_EQ(VarType(c.value), c.type);
}

TEST(Variant, ConvertsBetweenNumbersTextAndMoney) {
  EXPECT_EQ(Variant("12").AsInteger(), 12);
  EXPECT_EQ(Variant(" 12.5 ").AsDouble(), 12.5);
  // 12.345678 is 123456.78 ten-thousandths and rounds to 123457.
  EXPECT_EQ(Variant("12.345678").AsCurrency().Val, 123457);
  EXPECT_EQ(Variant(0.01).AsCurrency(), Currency::Parse("0.01"));
  // Ties go to the even number, so 2.5 gives 2 and 3.5 gives 4; the money value below follows the
  // same rule.
  EXPECT_EQ(Variant(2.5).AsInteger(), 2);
  EXPECT_EQ(Variant(3.5).AsInteger(), 4);
  EXPECT_EQ(Variant(Currency::Parse("-2.5")).AsInteger(), -2);
  EXPECT_EQ(Variant(Currency::Parse("12.5")).AsString(), "12.5");
  EXPECT_EQ(Variant(Currency::Parse("12.5")).AsDouble(), 12.5);
  EXPECT_EQ(Variant(900000000000LL).AsCurrency().ToString(), "900000000000");
  // 1LL << 62 fits 64 bits, but not once it is scaled by 10000.
  EXPECT_THROW(Variant(1LL << 62).AsCurrency(), EOverflow);
  EXPECT_EQ(Variant(0.1).AsString(), "0.1");
  EXPECT_EQ(Variant(-7).AsString(), "-7");
  EXPECT_EQ(Variant(true).AsString(), "True");
  EXPECT_EQ(Variant(true).AsInteger(), 1);
  EXPECT_TRUE(Variant("TRUE").AsBool());
  EXPECT_FALSE(Variant("0").AsBool());
  EXPECT_TRUE(Variant(0.5).AsBool());
  // Empty text raises here, although an empty Variant reads as 0.
  for (const char* bad : {"abc", "", "1,5"}) {
    EXPECT_THROW(Variant(bad).AsInteger(), EConvertError) << bad;
    EXPECT_THROW(Variant(bad).AsCurrency(), EConvertError) << bad;
  }
}

TEST(Variant, DatesReadFromIsoText) {
  Variant v("2024-03-05 07:08:09");
  unsigned short y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
  v.AsDateTime().DecodeDate(&y, &m, &d);
  v.AsDateTime().DecodeTime(&h, &n, &s, &ms);
  // Packs the parts into one number for a single comparison: 2024 * 10000 + 3 * 100 + 5. The time
  // becomes 70809, without a leading zero.
  EXPECT_EQ(y * 10000 + m * 100 + d, 20240305);
  EXPECT_EQ(h * 10000 + n * 100 + s, 70809);
  // A date at midnight is written without a time; the next line shows the time when there is one.
  EXPECT_EQ(Variant(EncodeDate(2024, 3, 5)).AsString(), "2024-03-05");
  EXPECT_EQ(VarAsType(v, varDate).AsString(), "2024-03-05 07:08:09");
}

TEST(Variant, EqualityComparesNumbersByValue) {
  EXPECT_EQ(Variant(1), Variant(Currency(1)));
  EXPECT_EQ(Variant(1), Variant(1.0));
  EXPECT_EQ(Variant(Currency::Parse("0.5")), Variant(0.5));
  // A comparison made after rounding to integers would wrongly call these equal.
  EXPECT_NE(Variant(1), Variant(Currency::Parse("1.0001")));
  EXPECT_NE(Variant("1"), Variant(1));
  EXPECT_EQ(Variant("a"), Variant(AnsiString("a")));
  EXPECT_EQ(Variant::Null(), Variant::Null());
  EXPECT_NE(Variant::Null(), Variant());
  // An empty value reads as 0 but does not equal it.
  EXPECT_NE(Variant(), Variant(0));
}

TEST(Variant, VarAsTypeConverts) {
  EXPECT_EQ(VarType(VarAsType(Variant("12"), varInteger)), varInteger);
  EXPECT_EQ(VarAsType(Variant("12"), varInteger).AsInteger(), 12);
  EXPECT_EQ(VarAsType(Variant(12), varString).AsString(), "12");
  EXPECT_EQ(VarAsType(Variant(1.25), varCurrency), Variant(Currency::Parse("1.25")));
  EXPECT_TRUE(VarAsType(Variant(1), varNull).IsNull());
  // A number cannot become an object, so this conversion raises.
  EXPECT_THROW(VarAsType(Variant(1), varDispatch), EConvertError);
}

// Answers late-bound calls by name, recording what it was asked.
class TRecorder : public TAutomationObject {
 public:
  std::map<AnsiString, Variant> Properties;
  std::vector<AnsiString> Calls;
  // Without arguments it reads the stored property, and a name not yet set gives an empty Variant,
  // which the map adds. With arguments it ignores the store and answers with the name and the
  // first argument, as in "Range(A1)".
  Variant GetProperty(const AnsiString& name, const std::vector<Variant>& args) override {
    return args.empty() ? Properties[name] : Variant(name + "(" + args[0].AsString() + ")");
  }
  // The first argument becomes part of the key, as in "Cells[3]", so a test can see which index
  // was passed.
  void SetProperty(const AnsiString& name, const std::vector<Variant>& args, const Variant& value) override {
    Properties[name + (args.empty() ? AnsiString() : "[" + args[0].AsString() + "]")] = value;
  }
  // Returns the number of arguments, so the caller's result shows that all of them arrived.
  Variant Invoke(const AnsiString& name, const std::vector<Variant>& args) override {
    Calls.push_back(name + ":" + IntToStr(static_cast<long long>(args.size())));
    return Variant(static_cast<int>(args.size()));
  }
};

TEST(Variant, AutomationCallsReachTheObjectByName) {
  // The test keeps its own shared pointer so that it can look into the object the Variant calls.
  auto recorder = std::make_shared<TRecorder>();
  Variant app{Variant::Dispatch(recorder)};
  EXPECT_EQ(VarType(app), varDispatch);
  app.OlePropertySet("Visible", true);
  // The last argument is the value and the one before it the index.
  app.OlePropertySet("Cells", 3, "x");
  EXPECT_TRUE(recorder->Properties["Visible"].AsBool());
  EXPECT_EQ(recorder->Properties["Cells[3]"].AsString(), "x");
  EXPECT_TRUE(app.OlePropertyGet("Visible").AsBool());
  EXPECT_EQ(app.OlePropertyGet("Range", "A1").AsString(), "Range(A1)");
  EXPECT_EQ(app.OleFunction("Open", "a.xlsx", 1).AsInteger(), 2);
  app.OleProcedure("Quit");
  EXPECT_EQ(recorder->Calls, (std::vector<AnsiString>{"Open:2", "Quit:0"}));
  // Two Variants are equal when they hold the same object.
  EXPECT_EQ(app, Variant(Variant::Dispatch(recorder)));
  // A Variant without an object raises EOleError, whether it holds a number or nothing.
  EXPECT_THROW(Variant(5).OlePropertyGet("Visible"), EOleError);
  EXPECT_THROW(Variant().OleProcedure("Quit"), EOleError);
}

}  // namespace
