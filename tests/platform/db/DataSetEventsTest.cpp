// The order of data-set events that screens rely on, and handlers that move, post and delete from
// inside AfterPost, AfterScroll and AfterDelete.
#include <gtest/gtest.h>

#include <functional>

#include "TestTable.h"

namespace dbtest {
namespace {

// Expected holds the event names in the order they fire, separated by spaces. An empty text means
// that no event fires.
struct EventCase {
  const char* Name;
  int Rows;  // lines the table holds before the action, the cursor on the first
  std::function<void(TDataSet*)> Action;
  const char* Expected;
};

class EventOrder : public ::testing::TestWithParam<EventCase> {};

TEST_P(EventOrder, FiresInTheClassLibrarysOrder) {
  const EventCase& c = GetParam();
  auto t = MakeLines();
  t->Open();
  for (int i = 1; i <= c.Rows; ++i) AddLine(t.get(), i, "1001");
  if (c.Rows > 0) t->First();
  EventLog log;
  // Attached after the lines are added and the cursor is placed, so the log holds only the events
  // of the action itself.
  log.Attach(t.get());
  c.Action(t.get());
  EXPECT_EQ(log.Text(), c.Expected);
}

void SetItem(TDataSet* t) { t->FieldByName("Item")->SetAsString("2002"); }

INSTANTIATE_TEST_SUITE_P(
    DataSet, EventOrder,
    ::testing::Values(
        EventCase{"Insert", 2, [](TDataSet* t) { t->Insert(); },
                  "BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll"},
        EventCase{"Append", 2, [](TDataSet* t) { t->Append(); },
                  "BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll"},
        EventCase{"EditPost", 2,
                  [](TDataSet* t) {
                    // Editing and posting stay on the same record, so no scroll event appears.
                    t->Edit();
                    SetItem(t);
                    t->Post();
                  },
                  "BeforeEdit AfterEdit BeforePost AfterPost"},
        EventCase{"InsertPost", 1,
                  [](TDataSet* t) {
                    t->Insert();
                    SetItem(t);
                    // The scroll events belong to the insert. Posting the new line adds none.
                    t->Post();
                  },
                  "BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll BeforePost AfterPost"},
        EventCase{"CancelInsert", 1,
                  [](TDataSet* t) {
                    t->Append();
                    // Cancelling drops the new line and puts the cursor on another record, which
                    // brings a second pair of scroll events. Cancelling an edit stays in place and
                    // brings none.
                    t->Cancel();
                  },
                  "BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll "
                  "BeforeCancel BeforeScroll AfterCancel AfterScroll"},
        EventCase{"CancelEdit", 1,
                  [](TDataSet* t) {
                    t->Edit();
                    SetItem(t);
                    t->Cancel();
                  },
                  "BeforeEdit AfterEdit BeforeCancel AfterCancel"},
        EventCase{"Delete", 2, [](TDataSet* t) { t->Delete(); }, "BeforeDelete BeforeScroll AfterDelete AfterScroll"},
        EventCase{"DeleteWhileInserting", 1,
                  [](TDataSet* t) {
                    t->Append();
                    // Deleting a line that was not yet posted works as a cancel, so BeforeDelete
                    // and AfterDelete do not fire.
                    t->Delete();
                  },
                  "BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll "
                  "BeforeCancel BeforeScroll AfterCancel AfterScroll"},
        EventCase{"Next", 2, [](TDataSet* t) { t->Next(); }, "BeforeScroll AfterScroll"},
        EventCase{"NextPastTheEnd", 1,
                  [](TDataSet* t) {
                    t->Next();  // to Eof: a move was tried
                    t->Next();  // already at Eof: nothing moves
                  },
                  "BeforeScroll AfterScroll BeforeScroll"},
        EventCase{"First", 2, [](TDataSet* t) { t->First(); }, "BeforeScroll AfterScroll"},
        EventCase{"RecNoToSameRecord", 2, [](TDataSet* t) { t->SetRecNo(1); }, ""},
        EventCase{"MovingOffAnEditPostsIt", 2,
                  [](TDataSet* t) {
                    t->Edit();
                    SetItem(t);
                    // The changed record is posted before the move begins, so the post events come
                    // ahead of the scroll events.
                    t->Next();
                  },
                  "BeforeEdit AfterEdit BeforePost AfterPost BeforeScroll AfterScroll"},
        EventCase{"MovingOffAnUntouchedInsertCancelsIt", 2,
                  [](TDataSet* t) {
                    t->Insert();
                    // Nothing was typed, so the new line is cancelled and not posted. That cancel
                    // scrolls once, and the Next itself scrolls again.
                    t->Next();
                  },
                  "BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll "
                  "BeforeCancel BeforeScroll AfterCancel AfterScroll BeforeScroll AfterScroll"},
        EventCase{"EditOfAnEmptyTableInserts", 0, [](TDataSet* t) { t->Edit(); },
                  "BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll"},
        EventCase{"FilterGoesToTheFirstRecord", 2,
                  [](TDataSet* t) {
                    t->SetFilter("Inc = 1");
                    t->SetFiltered(true);
                  },
                  "BeforeScroll AfterScroll"},
        EventCase{"LocateNotFound", 2, [](TDataSet* t) { t->Locate("Item", Variant("9999")); }, "BeforeScroll"}),
    [](const ::testing::TestParamInfo<EventCase>& info) { return std::string(info.param.Name); });

TEST(DataSetEvents, OpenScrollsOnlyWhenThereAreRecords) {
  auto t = MakeLines();
  EventLog log;
  log.Attach(t.get());
  t->Open();
  EXPECT_EQ(log.Text(), "BeforeOpen AfterOpen");

  // A subclass that brings rows scrolls to the first one.
  class TWithRows : public TDataSet {
   public:
    using TDataSet::TDataSet;

   protected:
    // Returns one inner vector for each record, with its values in the order of FieldDefs. Here
    // that is a single record whose Rec_No is 1.
    std::vector<std::vector<Variant>> InternalOpen() override { return {{Variant(1)}}; }
  } withRows(nullptr);
  withRows.FieldDefs()->Add("Rec_No", ftInteger);
  EventLog log2;
  log2.Attach(&withRows);
  withRows.Open();
  EXPECT_EQ(log2.Text(), "BeforeOpen AfterOpen AfterScroll");
}

TEST(DataSetEvents, NewRecordDefaultsDoNotCountAsModified) {
  auto t = MakeLines();
  t->OnNewRecord = [](TDataSet* ds) { ds->FieldByName("Inc")->SetAsInteger(7); };
  t->Open();
  t->Append();
  // Modified decides what moving off a new line does: an untouched one is cancelled. If defaults
  // counted as changes, a line the user did not fill in would be posted.
  EXPECT_FALSE(t->Modified());
  EXPECT_EQ(t->FieldByName("Inc")->AsInteger(), 7);
  t->FieldByName("Item")->SetAsString("1001");
  EXPECT_TRUE(t->Modified());
}

// AfterPost renumbers every line, moving and posting inside the handler, guarded by a flag as the
// entry grid's PostLocked does.
TEST(DataSetReentrancy, AfterPostMayMoveAndPost) {
  auto t = MakeLines();
  t->Open();
  bool locked = false;
  int afterPostRuns = 0;
  t->AfterPost = [&](TDataSet* ds) {
    // Each Post inside the loop fires AfterPost again. Without this return the handler would start
    // a new walk from within the walk and would not come to an end.
    if (locked) return;
    ++afterPostRuns;
    locked = true;
    // The loop finishes at the end of the table, so the place of the posted line is remembered
    // here and restored afterwards.
    TBookmark here = ds->GetBookmark();
    ds->DisableControls();
    ds->First();
    while (!ds->Eof()) {
      ds->Edit();
      ds->FieldByName("Page_No")->SetAsInteger(ds->RecNo() * 10);
      ds->Post();
      ds->Next();
    }
    ds->GotoBookmark(here);
    ds->EnableControls();
    locked = false;
  };
  AddLine(t.get(), 1, "1001");
  AddLine(t.get(), 2, "1002");
  AddLine(t.get(), 3, "1003");
  // One full run for each added line. The posts made by the walks enter the handler as well, but
  // leave at the flag before they are counted.
  EXPECT_EQ(afterPostRuns, 3);
  EXPECT_EQ(t->State(), dsBrowse);
  EXPECT_EQ(t->RecNo(), 3);
  EXPECT_EQ(t->FieldByName("Item")->AsString(), "1003");
  t->First();
  for (int i = 1; i <= 3; ++i, t->Next()) EXPECT_EQ(t->FieldByName("Page_No")->AsInteger(), i * 10);
}

// The entry grid's empty-line rule: a line left empty is deleted from AfterScroll once the cursor
// has moved off it, and the cursor returns to where the user went.
TEST(DataSetReentrancy, AfterScrollMayDeleteTheLineItLeft) {
  auto t = MakeLines();
  t->SetIndexFieldNames("Rec_No");
  t->Open();
  AddLine(t.get(), 1, "1001");
  AddLine(t.get(), 2, "");
  AddLine(t.get(), 3, "1003");
  // 0 stands for "no line to check", which is free for this use because record numbers start at 1.
  int emptyRecNo = 0;
  bool scrollLocked = false;
  t->AfterScroll = [&](TDataSet* ds) {
    // The flag stops the handler's own moves and its delete from entering it again. The second
    // test ends ordinary scrolls that left no empty line behind.
    if (scrollLocked || emptyRecNo == 0) return;
    int c = ds->RecNo();
    int n = emptyRecNo;
    // Cleared before the first move, so one line left empty is handled once.
    emptyRecNo = 0;
    ds->DisableControls();
    scrollLocked = true;
    ds->SetRecNo(n);
    // The line is looked at again before it is deleted, so one that has an item by now is kept.
    if (ds->FieldByName("Item")->AsString().Trim().IsEmpty()) {
      ds->Delete();
      // Lines behind the deleted one move up by one. Here n is 2 and c is 3, so the user's line is
      // now number 2.
      if (n < c) --c;
    }
    // After the delete the wanted position may no longer exist, for instance when the table has
    // become empty.
    if (c > 0 && ds->RecordCount() >= c) ds->SetRecNo(c);
    scrollLocked = false;
    ds->EnableControls();
  };
  t->SetRecNo(2);
  emptyRecNo = 2;  // the user left line 2 empty
  t->SetRecNo(3);
  EXPECT_EQ(t->RecordCount(), 2);
  EXPECT_EQ(t->RecNo(), 2);
  EXPECT_EQ(t->FieldByName("Item")->AsString(), "1003");
  // The stored numbers keep their gap, since this handler deletes without renumbering. RecNo is
  // the position and Rec_No the stored value.
  EXPECT_EQ(RecNos(t.get()), (std::vector<int>{1, 3}));
}

// AfterDelete renumbers the lines that followed the deleted one, posting each.
TEST(DataSetReentrancy, AfterDeleteMayWalkAndPost) {
  auto t = MakeLines();
  // The table is ordered by the same field that the handler rewrites. Lowering the numbers from
  // front to back keeps the order, so the walk does not skip or repeat a line.
  t->SetIndexFieldNames("Rec_No");
  t->Open();
  for (int i = 1; i <= 4; ++i) AddLine(t.get(), i, "1001");
  std::vector<std::string> after;
  t->AfterDelete = [&](TDataSet* ds) {
    int here = ds->RecNo();
    ds->DisableControls();
    while (!ds->Eof()) {
      ds->Edit();
      ds->FieldByName("Rec_No")->SetAsInteger(ds->RecNo());
      ds->Post();
      ds->Next();
    }
    // The walk ended at the end of the table, so the cursor is put back on the line that took the
    // deleted one's place.
    ds->SetRecNo(here);
    ds->EnableControls();
  };
  t->AfterScroll = [&](TDataSet* ds) { after.push_back("scroll at " + std::to_string(ds->RecNo())); };
  t->SetRecNo(2);
  after.clear();
  t->Delete();
  EXPECT_EQ(RecNos(t.get()), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(t->RecNo(), 2);
  // The delete's own AfterScroll comes last, on the record the handler went back to.
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after.back(), "scroll at 2");
}

TEST(DataSetErrors, PostErrorAbortAfterCancelIsSilentAndDiscardsTheRow) {
  auto t = MakeLines();
  t->Open();
  AddLine(t.get(), 1, "1001");
  t->RefusePost = true;
  std::string seen;
  t->OnPostError = [&](TDataSet* ds, EDatabaseError& e, TDataAction& action) {
    seen = e.Message;
    // The handler itself throws the appended line away. The abort that follows only ends the Post,
    // with EAbort in place of the database error, which the class library treats as a silent
    // exception.
    ds->Cancel();
    action = daAbort;
  };
  t->Append();
  t->FieldByName("Item")->SetAsString("1002");
  EXPECT_THROW(t->Post(), EAbort);
  EXPECT_EQ(seen, "refused");
  EXPECT_EQ(t->State(), dsBrowse);
  EXPECT_EQ(t->RecordCount(), 1);
}

TEST(DataSetErrors, PostErrorFailRaisesAndKeepsTheEdit) {
  auto t = MakeLines();
  t->Open();
  AddLine(t.get(), 1, "1001");
  t->RefusePost = true;
  t->Edit();
  t->FieldByName("Item")->SetAsString("1002");
  // No OnPostError handler is set, so the database error itself reaches the caller. The record
  // stays in edit state with the typed value, and the user can correct it or cancel.
  EXPECT_THROW(t->Post(), EDatabaseError);
  EXPECT_EQ(t->State(), dsEdit);
  EXPECT_EQ(t->FieldByName("Item")->AsString(), "1002");
  t->Cancel();
  EXPECT_EQ(t->FieldByName("Item")->AsString(), "1001");
}

TEST(DataSetErrors, PostErrorRetryPostsAgain) {
  auto t = MakeLines();
  t->Open();
  t->RefusePost = true;
  int calls = 0;
  t->OnPostError = [&](TDataSet* ds, EDatabaseError&, TDataAction& action) {
    ++calls;
    // The cause has to be removed before a retry is asked for. Otherwise the post would be refused
    // again and the handler called again.
    static_cast<TTestTable*>(ds)->RefusePost = false;
    action = daRetry;
  };
  int afterPost = 0;
  t->AfterPost = [&](TDataSet*) { ++afterPost; };
  t->Append();
  t->FieldByName("Item")->SetAsString("1001");
  t->Post();
  EXPECT_EQ(calls, 1);
  // AfterPost fires for the try that succeeded and not for the refused one.
  EXPECT_EQ(afterPost, 1);
  EXPECT_EQ(t->RecordCount(), 1);
}

TEST(DataSetErrors, DeleteErrorAbortKeepsTheRecord) {
  auto t = MakeLines();
  t->Open();
  AddLine(t.get(), 1, "1001");
  t->RefuseDelete = true;
  t->OnDeleteError = [](TDataSet*, EDatabaseError&, TDataAction& action) { action = daAbort; };
  int afterDelete = 0;
  t->AfterDelete = [&](TDataSet*) { ++afterDelete; };
  EXPECT_THROW(t->Delete(), EAbort);
  // A refused delete must not fire AfterDelete, since handlers there renumber lines on the
  // assumption that one is gone.
  EXPECT_EQ(afterDelete, 0);
  EXPECT_EQ(t->RecordCount(), 1);
}

TEST(DataSetErrors, StateRulesRaiseDatabaseErrors) {
  auto t = MakeLines();
  // The order of these checks matters: First needs a closed table, and the others need an open one
  // that is empty and not in an edit state.
  EXPECT_THROW(t->First(), EDatabaseError);  // closed
  t->Open();
  EXPECT_THROW(t->FieldByName("Item")->SetAsString("1"), EDatabaseError);  // not editing
  EXPECT_THROW(t->Post(), EDatabaseError);
  EXPECT_THROW(t->Delete(), EDatabaseError);  // empty
}

}  // namespace
}  // namespace dbtest
