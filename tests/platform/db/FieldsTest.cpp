// Field values: NULL reads, cuts by width, ranges, exact money, conversions and display texts.
#include <gtest/gtest.h>

#include "TestTable.h"

namespace dbtest {
namespace {

// The table comes back open with a new record being inserted, so fields can be assigned at once; a
// test must Post or Cancel before it closes or moves on. The order of the definitions matters too,
// as a later check expects Amount at index 7.
std::unique_ptr<TDataSet> MakeTypes() {
  auto t = std::make_unique<TDataSet>(nullptr);
  t->FieldDefs()->Add("Code", ftString, 4);
  t->FieldDefs()->Add("Notes", ftMemo);
  t->FieldDefs()->Add("Count", ftInteger);
  t->FieldDefs()->Add("Small", ftSmallint);
  t->FieldDefs()->Add("RowDone", ftWord);
  t->FieldDefs()->Add("Flag", ftBoolean);
  t->FieldDefs()->Add("Rate", ftFloat);
  t->FieldDefs()->Add("Amount", ftCurrency);
  t->FieldDefs()->Add("Day", ftDateTime);
  t->Open();
  t->Append();
  return t;
}

TEST(Fields, NullReadsAsZeroEmptyAndFalse) {
  auto t = MakeTypes();
  for (const auto& f : *t->Fields()) {
    // Names the field in a failure message, since the same checks run for nine types.
    SCOPED_TRACE(f->FieldName());
    EXPECT_TRUE(f->IsNull());
    EXPECT_TRUE(f->Value().IsNull());
    EXPECT_EQ(f->AsString(), "");
    EXPECT_EQ(f->AsInteger(), 0);
    EXPECT_EQ(f->AsFloat(), 0.0);
    EXPECT_EQ(f->AsCurrency(), Currency());
    EXPECT_FALSE(f->AsBoolean());
  }
  // An empty data set reads NULL too.
  t->Cancel();
  EXPECT_EQ(t->FieldByName("Code")->AsString(), "");
  EXPECT_EQ(t->FieldByName("Count")->AsInteger(), 0);
}

struct CutCase {
  const char* Input;
  const char* Stored;
};

class StringFieldCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(StringFieldCut, HoldsWhatFitsInItsWidthUnits) {
  auto t = MakeTypes();
  t->FieldByName("Code")->SetAsString(GetParam().Input);
  EXPECT_EQ(t->FieldByName("Code")->AsString(), GetParam().Stored);
}

// Width counts units, not bytes: an ASCII letter takes one, and each of these three-byte
// characters takes two. Three of them need 6 units, so two fit in 4. "A" and two more need 5; the
// cut falls before the last one, leaving 3 units, not half a character.
INSTANTIATE_TEST_SUITE_P(Widths, StringFieldCut,
                         ::testing::Values(CutCase{"1001", "1001"}, CutCase{"10011", "1001"},
                                           CutCase{"\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97", "\xE4\xB8\xAD\xE6\x96\x87"},
                                           CutCase{"A\xE4\xB8\xAD\xE6\x96\x87", "A\xE4\xB8\xAD"}, CutCase{"", ""}));

TEST(Fields, MemoIsNotCut) {
  auto t = MakeTypes();
  // Far above the width of Code, to show that a memo has no such limit.
  std::string longText(5000, 'x');
  t->FieldByName("Notes")->SetAsString(longText);
  EXPECT_EQ(t->FieldByName("Notes")->AsString().size(), 5000u);
}

TEST(Fields, IntegerRangesAreChecked) {
  auto t = MakeTypes();
  TField* word = t->FieldByName("RowDone");
  word->SetAsInteger(65535);
  EXPECT_EQ(word->AsInteger(), 65535);
  // A value out of range is refused, not wrapped or clamped, and the field keeps 65535.
  EXPECT_THROW(word->SetAsInteger(65536), EDatabaseError);
  EXPECT_THROW(word->SetAsInteger(-1), EDatabaseError);
  EXPECT_EQ(word->AsInteger(), 65535);
  // One more than the largest signed 16-bit number, 32767.
  EXPECT_THROW(t->FieldByName("Small")->SetAsInteger(32768), EDatabaseError);
  EXPECT_THROW(t->FieldByName("Count")->SetAsString("12a"), EDatabaseError);
  // Blanks around a number are accepted, but a letter after it, as in "12a", is an error.
  t->FieldByName("Count")->SetAsString(" -42 ");
  EXPECT_EQ(t->FieldByName("Count")->AsInteger(), -42);
  // Empty text sets a number field to NULL, not to 0.
  t->FieldByName("Count")->SetAsString("");
  EXPECT_TRUE(t->FieldByName("Count")->IsNull());
}

TEST(Fields, MoneyIsExact) {
  auto t = MakeTypes();
  TField* amount = t->FieldByName("Amount");
  // 0.1 has no exact binary form, so the float must be rounded to the money scale to equal the
  // parsed 0.1.
  amount->SetAsFloat(0.1);
  EXPECT_EQ(amount->AsCurrency(), Currency::Parse("0.1"));
  amount->SetAsString("900000000000.0001");
  // Val counts ten-thousandths, so 900000000000.0001 is 9000000000000001. Near that amount a
  // double moves in steps of about 0.00012 and could not keep the last digit.
  EXPECT_EQ(amount->AsCurrency().Val, 9000000000000001LL);
  EXPECT_EQ(amount->AsString(), "900000000000.0001");
  // The decimal sign is a point; a comma is refused instead of being read as 15 or 1.5.
  EXPECT_THROW(amount->SetAsString("1,5"), EDatabaseError);
  t->Post();
  // Three times 0.01 on top of .0001 gives .0301 exactly. The field pointer stays usable across
  // the edits and posts.
  for (int i = 0; i < 3; ++i) {
    t->Edit();
    amount->SetAsCurrency(amount->AsCurrency() + Currency::Parse("0.01"));
    t->Post();
  }
  EXPECT_EQ(amount->AsString(), "900000000000.0301");
}

TEST(Fields, BooleanAndDateConversions) {
  auto t = MakeTypes();
  TField* flag = t->FieldByName("Flag");
  flag->SetAsString("True");
  EXPECT_TRUE(flag->AsBoolean());
  flag->SetAsInteger(0);
  EXPECT_FALSE(flag->AsBoolean());
  EXPECT_EQ(flag->AsString(), "False");
  TField* day = t->FieldByName("Day");
  day->SetAsDateTime(EncodeDate(2024, 3, 1));
  // A date with no time of day is shown without a time part.
  EXPECT_EQ(day->AsString(), "2024-03-01");
  day->SetAsString("2024-03-02 10:30:00");
  unsigned short y, m, d;
  day->AsDateTime().DecodeDate(&y, &m, &d);
  EXPECT_EQ(d, 2);
}

TEST(Fields, FoundByNameWithoutRegardToCase) {
  auto t = MakeTypes();
  EXPECT_EQ(t->FieldByName("rowdone"), t->FieldByName("RowDone"));
  EXPECT_EQ(t->FindField("nope"), nullptr);
  // A try block is used because the message matters too: it quotes the name as the caller wrote
  // it.
  try {
    t->FieldByName("Nope");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message, "Field 'Nope' not found");
  }
  EXPECT_STREQ(t->FieldByName("Code")->ClassName().c_str(), "TStringField");
  EXPECT_EQ(t->FieldByName("Code")->Size(), 4);
  EXPECT_EQ(t->FieldByName("Count")->DataType(), ftInteger);
}

// Reopened with the columns it had, a data set's fields are as new: nothing the code set on them
// at the last open is left, and a changed column list makes fields of its own.
TEST(Fields, AReopenedDataSetHasFieldsAsNew) {
  auto t = MakeTypes();
  t->Cancel();
  // Each setting below is moved off its default, so one that survives the reopening shows up in
  // the checks.
  TField* amount = t->FieldByName("Amount");
  amount->DisplayFormat = "#0.00";
  amount->EditFormat = "0";
  amount->SetDisplayLabel("Money");
  amount->SetDisplayWidth(3);
  amount->Alignment = taCenter;
  amount->ReadOnly = true;
  amount->Visible = false;
  amount->Required = true;
  amount->Tag = 7;
  int changes = 0;
  amount->OnChange = [&](TField*) { ++changes; };
  // If this handler survived, the later SetAsString would throw; a surviving OnGetText would show
  // "x" as the text.
  amount->OnValidate = [](TField*) { throw EDatabaseError("refused"); };
  amount->OnGetText = [](TField*, AnsiString& text, bool) { text = "x"; };
  amount->OnSetText = [](TField*, const AnsiString&) {};
  t->Close();
  EXPECT_EQ(t->FieldCount(), 0);
  EXPECT_EQ(t->FindField("Amount"), nullptr);
  t->Open();
  // The field is fetched again by name, because closing emptied the field list that amount came
  // from.
  TField* again = t->FieldByName("amount");
  EXPECT_EQ(again->Index(), 7);
  EXPECT_STREQ(again->ClassName().c_str(), "TCurrencyField");
  EXPECT_EQ(again->DisplayFormat, "");
  EXPECT_EQ(again->EditFormat, "");
  EXPECT_EQ(again->DisplayLabel(), "Amount");
  EXPECT_EQ(again->DisplayWidth(), 10);
  EXPECT_EQ(again->Alignment, taRightJustify);
  EXPECT_FALSE(again->ReadOnly);
  EXPECT_TRUE(again->Visible);
  EXPECT_FALSE(again->Required);
  EXPECT_EQ(again->Tag, 0);
  t->Append();
  // Assigning with the old handlers gone leaves changes at 0 and both texts plain, without the
  // "#0.00" format.
  again->SetAsString("12.5");
  t->Post();
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(again->DisplayText(), "12.5");
  EXPECT_EQ(again->Text(), "12.5");

  t->Close();
  // The columns are replaced while the set is closed. The name Amount returns with another type,
  // so a kept currency field would be wrong here.
  t->FieldDefs()->Clear();
  t->FieldDefs()->Add("Amount", ftString, 8);
  t->Open();
  ASSERT_EQ(t->FieldCount(), 1);
  EXPECT_STREQ(t->FieldByName("Amount")->ClassName().c_str(), "TStringField");
  EXPECT_EQ(t->FieldByName("Amount")->Size(), 8);
  EXPECT_EQ(t->FieldByName("Amount")->Index(), 0);
}

TEST(FieldDefs, AssignedAtOnceRefusesANameTwiceAndKeepsWhatItHad) {
  TFieldDefs defs;
  defs.Add("Old", ftInteger);
  std::vector<TFieldDef> twice;
  twice.emplace_back("Code", ftString, 4, false);
  // Names that differ just by case count as the same. The whole list is refused, and Old stays in
  // place.
  twice.emplace_back("CODE", ftInteger, 0, false);
  EXPECT_THROW(defs.Assign(std::move(twice)), EDatabaseError);
  ASSERT_EQ(defs.Count(), 1);
  EXPECT_EQ(defs[0]->Name, "Old");
  std::vector<TFieldDef> fresh;
  fresh.emplace_back("Code", ftString, 4, false);
  fresh.emplace_back("Amount", ftCurrency, 0, false);
  // Assign replaces the list instead of adding to it: the count is 2, without Old.
  defs.Assign(std::move(fresh));
  ASSERT_EQ(defs.Count(), 2);
  EXPECT_EQ(defs.IndexOf("amount"), 1);
  EXPECT_EQ(defs[0]->Size, 4);
}

TEST(Fields, DisplayTextUsesFormatsAndHandlers) {
  auto t = MakeTypes();
  TField* amount = t->FieldByName("Amount");
  amount->DisplayFormat = "#0.00";
  amount->SetAsString("12.5");
  // DisplayText applies DisplayFormat, while Text gives the plain value for editing.
  EXPECT_EQ(amount->DisplayText(), "12.50");
  EXPECT_EQ(amount->Text(), "12.5");
  // NULL is shown as empty text, not as the format's "0.00".
  amount->Clear();
  EXPECT_EQ(amount->DisplayText(), "");
  TField* code = t->FieldByName("Code");
  // The flag is true for DisplayText and false for Text. It picks the opening sign alone, hence
  // "(1001]" with an unmatched bracket.
  code->OnGetText = [](TField* f, AnsiString& text, bool display) {
    text = (display ? "[" : "(") + f->AsString() + "]";
  };
  code->SetAsString("1001");
  EXPECT_EQ(code->DisplayText(), "[1001]");
  EXPECT_EQ(code->Text(), "(1001]");
  // SetText hands the input to this handler, which has to store it itself. SetAsString does not
  // come back through the handler, so there is no endless call.
  code->OnSetText = [](TField* f, const AnsiString& text) { f->SetAsString(text.UpperCase()); };
  code->SetText("ab");
  EXPECT_EQ(code->AsString(), "AB");
}

TEST(Fields, ValidateMayRefuseAndChangeFires) {
  auto t = MakeTypes();
  TField* count = t->FieldByName("Count");
  count->SetAsInteger(1);
  int changes = 0;
  count->OnChange = [&](TField*) { ++changes; };
  // The handler reads the new value through the field, so it runs with -5 already visible.
  // Throwing brings back 1, and OnChange does not fire.
  count->OnValidate = [](TField* f) {
    if (f->AsInteger() < 0) throw EDatabaseError("no negatives");
  };
  EXPECT_THROW(count->SetAsInteger(-5), EDatabaseError);
  EXPECT_EQ(count->AsInteger(), 1);
  EXPECT_EQ(changes, 0);
  count->SetAsInteger(5);
  EXPECT_EQ(changes, 1);
  // ReadOnly also stops assignments made by code, not just input from a control.
  count->ReadOnly = true;
  EXPECT_THROW(count->SetAsInteger(6), EDatabaseError);
}

TEST(Fields, RequiredFieldsMustHaveAValue) {
  auto t = std::make_unique<TDataSet>(nullptr);
  t->FieldDefs()->Add("Id", ftString, 8, true);
  t->Open();
  t->Append();
  // The refused Post leaves the record being inserted, so Id can be filled in and the same record
  // posted, giving a count of 1.
  EXPECT_THROW(t->Post(), EDatabaseError);
  t->FieldByName("Id")->SetAsString("1");
  t->Post();
  EXPECT_EQ(t->RecordCount(), 1);
}

}  // namespace
}  // namespace dbtest
