// Index order kept on post, RecNo in index order, filters, Locate and bookmarks.
#include <gtest/gtest.h>

#include "TestTable.h"

namespace dbtest {
namespace {

// RecNo here is a place in index order, counted from 1, so a record's RecNo shifts when its key or
// its neighbours change.
TEST(DataSetIndex, RecordsStaySortedOnEveryPost) {
  auto t = MakeLines();
  t->SetIndexFieldNames("Rec_No");
  t->Open();
  AddLine(t.get(), 3, "C");
  AddLine(t.get(), 1, "A");
  AddLine(t.get(), 2, "B");
  // RecNos reads through a row scope and does not move the cursor, so the checks below still see
  // B, the last record posted.
  EXPECT_EQ(RecNos(t.get()), (std::vector<int>{1, 2, 3}));
  // The posted record is current, at its place in index order.
  EXPECT_EQ(t->FieldByName("Item")->AsString(), "B");
  EXPECT_EQ(t->RecNo(), 2);

  // First lands on Rec_No 1, item A. Raising its key to 5 puts it behind 2 and 3 on Post, so RecNo
  // goes from 1 to 3 while the same record stays current.
  t->First();
  t->Edit();
  t->FieldByName("Rec_No")->SetAsInteger(5);
  t->Post();
  EXPECT_EQ(RecNos(t.get()), (std::vector<int>{2, 3, 5}));
  EXPECT_EQ(t->RecNo(), 3);
  EXPECT_EQ(t->FieldByName("Item")->AsString(), "A");

  // An insert in the middle goes where its key belongs once posted.
  t->First();
  // The new row opens at the place of record 2. Its key 4 has no effect on the order until Post,
  // which then puts it between 3 and 5.
  t->Insert();
  t->FieldByName("Rec_No")->SetAsInteger(4);
  EXPECT_EQ(t->RecNo(), 1);  // while inserting: the place it was inserted at
  t->Post();
  EXPECT_EQ(RecNos(t.get()), (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(t->RecNo(), 3);
}

TEST(DataSetIndex, SeveralKeysDescendingAndTextByBytes) {
  auto t = std::make_unique<TDataSet>(nullptr);
  t->FieldDefs()->Add("IsYear", ftInteger);
  t->FieldDefs()->Add("IsMonth", ftInteger);
  t->FieldDefs()->Add("Id", ftString, 8);
  // DESC belongs to the key it follows, so it is repeated for the month. Keys are split by a comma
  // here and by a semicolon in "Page_No;Rec_No" further down.
  t->SetIndexFieldNames("IsYear DESC, IsMonth DESC");
  t->Open();
  auto add = [&](int y, int m, const char* id) {
    t->Append();
    t->FieldByName("IsYear")->SetAsInteger(y);
    t->FieldByName("IsMonth")->SetAsInteger(m);
    t->FieldByName("Id")->SetAsString(id);
    t->Post();
  };
  add(2023, 5, "b");
  add(2024, 1, "B");
  add(2024, 3, "a");
  add(2023, 12, "\xC3\xA9");  // é
  // This walk leaves the cursor at the end, so a check that depends on the current record has to
  // position it again first.
  auto ids = [&] {
    std::string s;
    for (t->First(); !t->Eof(); t->Next()) s += t->FieldByName("Id")->AsString() + " ";
    return s;
  };
  // Year falls first, then month: 2024/3 a, 2024/1 B, 2023/12 é, 2023/5 b.
  EXPECT_EQ(ids(), "a B \xC3\xA9 b ");
  // Changing the index keeps the current record.
  t->Locate("Id", Variant("b"));
  // By bytes, B (42 hex) comes before a (61) and b (62), and é starts with C3, after all ASCII
  // letters. So b, still current, is third.
  t->SetIndexFieldNames("Id");
  EXPECT_EQ(t->FieldByName("Id")->AsString(), "b");
  EXPECT_EQ(t->RecNo(), 3);
  EXPECT_EQ(ids(), "B a b \xC3\xA9 ");
  EXPECT_THROW(t->SetIndexFieldNames("Nope"), EDatabaseError);
}

TEST(DataSetNavigation, BofEofAndMoveBy) {
  auto t = MakeLines();
  t->Open();
  // An empty set is at both ends at once, and RecNo 0 means no record, since real positions start
  // at 1.
  EXPECT_TRUE(t->IsEmpty());
  EXPECT_TRUE(t->Bof() && t->Eof());
  EXPECT_EQ(t->RecNo(), 0);
  for (int i = 1; i <= 5; ++i) AddLine(t.get(), i, "1001");
  t->First();
  EXPECT_TRUE(t->Bof());
  EXPECT_FALSE(t->Eof());
  // MoveBy returns the rows really moved. From 1 a move of 3 reaches 4; from there a move of 10
  // finds one more row, returns 1 and sets Eof with the cursor on record 5. Moving back clears
  // Eof.
  EXPECT_EQ(t->MoveBy(3), 3);
  EXPECT_EQ(t->RecNo(), 4);
  EXPECT_EQ(t->MoveBy(10), 1);
  EXPECT_TRUE(t->Eof());
  EXPECT_EQ(t->MoveBy(-2), -2);
  EXPECT_FALSE(t->Eof());
  int walked = 0;
  // Arriving on record 5 by Next does not set Eof; the Next after it does. Otherwise this loop
  // would stop after four records. Last, below, sets Eof at once.
  for (t->First(); !t->Eof(); t->Next()) ++walked;
  EXPECT_EQ(walked, 5);
  t->Last();
  EXPECT_TRUE(t->Eof());
  EXPECT_EQ(t->RecNo(), 5);
  // A number past the end raises nothing and leaves the cursor on the last record.
  t->SetRecNo(99);
  EXPECT_EQ(t->RecNo(), 5);
}

TEST(DataSetNavigation, RecordCountLeavesOutTheRecordBeingInserted) {
  auto t = MakeLines();
  t->Open();
  AddLine(t.get(), 1, "1001");
  // Starting at -1 tells a handler that did not run from one that counted 0 records.
  int countInAfterInsert = -1;
  // The handler runs inside Append, when the new row is already in the view but not yet posted.
  // RecordCount must still say 1 there.
  t->AfterInsert = [&](TDataSet* ds) { countInAfterInsert = ds->RecordCount(); };
  t->Append();
  EXPECT_EQ(countInAfterInsert, 1);
  EXPECT_EQ(t->ViewCount(), 2);  // controls show it
  EXPECT_EQ(t->RecNo(), 2);
  t->FieldByName("Rec_No")->SetAsInteger(2);
  t->Post();
  EXPECT_EQ(t->RecordCount(), 2);
}

struct FilterCase {
  const char* Expression;
  // Expected Rec_No values in the order the lines were added, as the table has no index.
  std::vector<int> RecNos;
};

class DataSetFilter : public ::testing::TestWithParam<FilterCase> {};

// The cases share five lines, and the filter text is set while filtering is off, so it takes hold
// at SetFiltered(true).
TEST_P(DataSetFilter, KeepsTheMatchingRecords) {
  auto t = MakeLines();
  t->Open();
  AddLine(t.get(), 1, "1001", "0.5", 1, 1);
  AddLine(t.get(), 2, "1002", "10", 2, 1);
  AddLine(t.get(), 3, "1001", "-3", 3, 2);
  AddLine(t.get(), 4, "O'B", "0", 3, 1);
  t->Append();
  // This line shows how NULL is treated: "Page_No <> 3" leaves it out, "Item IS NULL" finds it
  // alone, and the empty expression keeps it.
  t->FieldByName("Rec_No")->SetAsInteger(5);  // Item, Amount, Page_No, Inc stay NULL
  t->Post();
  t->SetFilter(GetParam().Expression);
  t->SetFiltered(true);
  EXPECT_EQ(RecNos(t.get()), GetParam().RecNos);
  // Filtering hides records without removing them, so all five are back.
  t->SetFiltered(false);
  EXPECT_EQ(t->RecordCount(), 5);
}

INSTANTIATE_TEST_SUITE_P(
    Expressions, DataSetFilter,
    ::testing::Values(FilterCase{"Page_No = 3", {3, 4}}, FilterCase{"Inc = 1 AND Item = '1001'", {1}},
                      FilterCase{"inc = 2 or ITEM = '1002'", {2, 3}}, FilterCase{"Page_No <> 3", {1, 2}},
                      FilterCase{"Page_No < 2", {1}}, FilterCase{"Page_No > 2", {3, 4}},
                      FilterCase{"Page_No <= 2", {1, 2}}, FilterCase{"Page_No >= 2", {2, 3, 4}},
                      FilterCase{"(Inc = 2 OR Page_No = 1) AND Item <> '1002'", {1, 3}},
                      FilterCase{"NOT (Inc = 1)", {3, 5}},  // a comparison with NULL is false
                      FilterCase{"Item = 'O''B'", {4}}, FilterCase{"Amount = 0.5", {1}}, FilterCase{"Amount < 0", {3}},
                      FilterCase{"[Page_No] = 2", {2}}, FilterCase{"Item IS NULL", {5}},
                      FilterCase{"Item IS NOT NULL AND Page_No = 3", {3, 4}}, FilterCase{"", {1, 2, 3, 4, 5}}));

TEST(DataSetFilterRules, BadExpressionsAndNewRecords) {
  auto t = MakeLines();
  t->Open();
  AddLine(t.get(), 1, "1001", "0", 1, 1);
  t->SetFilter("Inc = 1");
  t->SetFiltered(true);
  // A refused expression, whether incomplete or naming no known field, must leave the former text
  // and the filtered view as they were.
  EXPECT_THROW(t->SetFilter("Inc = "), EDatabaseError);
  EXPECT_THROW(t->SetFilter("Nope = 1"), EDatabaseError);
  EXPECT_EQ(t->Filter(), "Inc = 1");
  EXPECT_EQ(t->RecordCount(), 1);
  // A posted record that does not match stays in view until the filter is applied again.
  AddLine(t.get(), 2, "1002", "0", 1, 2);
  EXPECT_EQ(t->RecordCount(), 2);
  t->SetFilter("Inc = 1 ");
  EXPECT_EQ(t->RecordCount(), 1);
}

TEST(DataSetFilterRules, OnFilterRecordReadsTheRecordThroughItsFields) {
  auto t = MakeLines();
  t->Open();
  for (int i = 1; i <= 4; ++i) AddLine(t.get(), i, "1001");
  // During the call the fields read the record being judged, not the current one. The cursor is on
  // record 4, so reading that instead would accept all four.
  t->OnFilterRecord = [](TDataSet* ds, bool& accept) { accept = ds->FieldByName("Rec_No")->AsInteger() % 2 == 0; };
  t->SetFiltered(true);
  EXPECT_EQ(RecNos(t.get()), (std::vector<int>{2, 4}));
}

struct LocateCase {
  const char* Key;
  TLocateOptions Options;
  int Found;  // Rec_No of the record found, 0 when none
};

class DataSetLocate : public ::testing::TestWithParam<LocateCase> {};

TEST_P(DataSetLocate, FindsTheFirstMatchInIndexOrder) {
  auto t = MakeLines();
  t->SetIndexFieldNames("Rec_No");
  t->Open();
  AddLine(t.get(), 3, "abc");
  AddLine(t.get(), 1, "ABD");
  AddLine(t.get(), 2, "ab");
  // In index order the items are ABD, ab, abc. Starting on the second shows that the search begins
  // at the first record and that a miss leaves the cursor where it was.
  t->SetRecNo(2);
  bool found = t->Locate("Item", Variant(GetParam().Key), GetParam().Options);
  EXPECT_EQ(found, GetParam().Found != 0);
  // For the key "ab" a hit and a miss both end on Rec_No 2, which is why the returned flag is
  // checked as well.
  EXPECT_EQ(t->FieldByName("Rec_No")->AsInteger(), found ? GetParam().Found : 2);
}

// With loPartialKey the key must be the start of the stored text, so "abcd" does not find "abc".
// Case still counts without loCaseInsensitive: "AB" finds ABD. With both options ABD wins again,
// being first in index order.
INSTANTIATE_TEST_SUITE_P(Options, DataSetLocate,
                         ::testing::Values(LocateCase{"abc", {}, 3}, LocateCase{"ABC", {}, 0},
                                           LocateCase{"ABC", {loCaseInsensitive}, 3}, LocateCase{"ab", {}, 2},
                                           LocateCase{"ab", {loPartialKey}, 2}, LocateCase{"AB", {loPartialKey}, 1},
                                           LocateCase{"AB", {loPartialKey, loCaseInsensitive}, 1},
                                           LocateCase{"abcd", {loPartialKey}, 0}));

TEST(DataSetLocateFields, SeveralFieldsAndNumbers) {
  auto t = MakeLines();
  t->SetIndexFieldNames("Page_No;Rec_No");
  t->Open();
  AddLine(t.get(), 2, "1001", "1.5", 2);
  AddLine(t.get(), 1, "1002", "0", 2);
  AddLine(t.get(), 1, "1003", "0", 1);
  ASSERT_TRUE(t->Locate("Page_No;Rec_No", std::vector<Variant>{2, 1}));
  EXPECT_EQ(t->FieldByName("Item")->AsString(), "1002");
  EXPECT_EQ(t->RecNo(), 2);
  ASSERT_TRUE(t->Locate("Amount", Variant(Currency::Parse("1.5"))));
  EXPECT_EQ(t->FieldByName("Item")->AsString(), "1001");
  // A text key is matched against an integer field by value, so "1" finds page 1.
  ASSERT_TRUE(t->Locate("Page_No", Variant("1")));
  EXPECT_EQ(t->FieldByName("Item")->AsString(), "1003");
  EXPECT_EQ(t->Lookup("Item", Variant("1002"), "Page_No").AsInteger(), 2);
  EXPECT_TRUE(t->Lookup("Item", Variant("9"), "Page_No").IsNull());
  EXPECT_EQ(t->FieldByName("Item")->AsString(), "1003");  // Lookup does not move
  // Two field names with a single value are an error, not a search on the first field.
  EXPECT_THROW(t->Locate("Page_No;Rec_No", Variant(1)), EDatabaseError);
}

// Codes read NULL as '': a row written with a NULL code is found by the empty code, and the other way
// round, also as part of a key of several fields.
TEST(DataSetLocateFields, ANullTextAndTheEmptyTextFindEachOther) {
  auto t = MakeLines();
  t->SetIndexFieldNames("Rec_No");
  t->Open();
  AddLine(t.get(), 1, "1001");
  AddLine(t.get(), 2, "1002");
  t->Last();
  t->Edit();
  t->FieldByName("Item")->Clear();
  t->Post();
  AddLine(t.get(), 3, "");
  t->First();
  ASSERT_TRUE(t->Locate("Item", Variant("")));
  EXPECT_EQ(t->FieldByName("Rec_No")->AsInteger(), 2);
  ASSERT_TRUE(t->Locate("Rec_No;Item", std::vector<Variant>{3, Variant::Null()}));
  EXPECT_EQ(t->FieldByName("Rec_No")->AsInteger(), 3);
  ASSERT_TRUE(t->Locate("Item;Rec_No", std::vector<Variant>{Variant(""), 2}));
  EXPECT_EQ(t->Lookup("Item", Variant(""), "Rec_No").AsInteger(), 2);
  // A number field keeps NULL apart from 0.
  t->Edit();
  t->FieldByName("Page_No")->Clear();
  t->Post();
  EXPECT_FALSE(t->Locate("Page_No;Rec_No", std::vector<Variant>{0, 2}));
}

TEST(DataSetBookmarks, FollowTheRecordNotThePosition) {
  auto t = MakeLines();
  t->SetIndexFieldNames("Rec_No");
  t->Open();
  // Keys 10, 20 and 30 leave room for the later key 5 to go ahead of them and shift the positions.
  for (int i = 1; i <= 3; ++i) AddLine(t.get(), i * 10, ("100" + std::to_string(i)).c_str());
  t->SetRecNo(2);
  TBookmark b = t->GetBookmark();
  ASSERT_TRUE(t->BookmarkValid(b));
  AddLine(t.get(), 5, "1000");  // goes first: record 2 is now RecNo 3
  t->GotoBookmark(b);
  EXPECT_EQ(t->FieldByName("Item")->AsString(), "1002");
  EXPECT_EQ(t->RecNo(), 3);
  // This deletes the bookmarked record itself. Its bookmark turns invalid, and going to it throws
  // instead of landing on a neighbour.
  t->Delete();
  EXPECT_FALSE(t->BookmarkValid(b));
  EXPECT_THROW(t->GotoBookmark(b), EDatabaseError);
  // Freeing resets the caller's variable, and is allowed although the record is gone.
  t->FreeBookmark(b);
  EXPECT_FALSE(b);
}

}  // namespace
}  // namespace dbtest
