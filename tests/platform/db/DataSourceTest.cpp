// What data-aware controls hear through a data source, and drawing rows other than the current one.
#include <gtest/gtest.h>

#include "TestTable.h"
#include "db/DataSource.h"

namespace dbtest {
namespace {

// Notifications are kept as text in the order they arrive, so a test can compare a whole sequence
// with one string.
class RecordingLink : public TDataLink {
 public:
  std::vector<std::string> Heard;
  // Pending input a control would write on UpdateData.
  AnsiString PendingItem;

 protected:
  void ActiveChanged() override { Heard.push_back(Active() ? "active" : "inactive"); }
  void DataSetChanged() override { Heard.push_back("changed"); }
  void DataSetScrolled(int distance) override { Heard.push_back("scrolled " + std::to_string(distance)); }
  void RecordChanged(TField* field) override {
    // A null field means the change is not tied to one field, and is written as "*".
    Heard.push_back("record " + (field ? field->FieldName() : AnsiString("*")));
  }
  void EditingChanged() override { Heard.push_back(Editing() ? "editing" : "browsing"); }
  void UpdateData() override {
    Heard.push_back("update");
    // Empty input means there is nothing to write, so the field is left alone.
    if (!PendingItem.IsEmpty()) DataSet()->FieldByName("Item")->SetAsString(PendingItem);
  }

 public:
  // Reading also clears the list, so the next check sees just what came after this call.
  std::string Text() {
    std::string s;
    for (const auto& h : Heard) s += (s.empty() ? "" : ", ") + h;
    Heard.clear();
    return s;
  }
};

TEST(DataLink, HearsEveryChange) {
  auto t = MakeLines();
  TDataSource source(nullptr);
  source.SetDataSet(t.get());
  RecordingLink link;
  link.SetDataSource(&source);
  EXPECT_FALSE(link.Active());
  t->Open();
  EXPECT_EQ(link.Text(), "active");
  t->Append();
  EXPECT_EQ(link.Text(), "editing, changed");
  t->FieldByName("Rec_No")->SetAsInteger(1);
  EXPECT_EQ(link.Text(), "record Rec_No");
  link.PendingItem = "1001";
  t->Post();
  // Post asks for pending input first, while the record can still be written, so 1001 becomes part
  // of what is posted.
  EXPECT_EQ(link.Text(), "update, browsing, changed");  // its own write is not echoed
  EXPECT_EQ(t->FieldByName("Item")->AsString(), "1001");
  // Left in place, the pending text would overwrite 1002 with 1001 when the next line is posted.
  link.PendingItem.clear();
  AddLine(t.get(), 2, "1002");
  link.Text();
  t->Prior();
  EXPECT_EQ(link.Text(), "scrolled -1");
  // Last is reported as a full change even though it moves one row, whereas Prior gave a distance.
  t->Last();
  EXPECT_EQ(link.Text(), "changed");
  t->Close();
  EXPECT_EQ(link.Text(), "inactive");
}

TEST(DataLink, DisableControlsIsCountedAndEventsStillFire) {
  auto t = MakeLines();
  TDataSource source(nullptr);
  source.SetDataSet(t.get());
  int dataChanges = 0;
  source.OnDataChange = [&](TObject*, TField*) { ++dataChanges; };
  RecordingLink link;
  link.SetDataSource(&source);
  t->Open();
  AddLine(t.get(), 1, "1001");
  AddLine(t.get(), 2, "1002");
  link.Text();
  dataChanges = 0;
  int scrolls = 0;
  t->AfterScroll = [&](TDataSet*) { ++scrolls; };
  // Two calls need two EnableControls before controls hear anything again.
  t->DisableControls();
  t->DisableControls();
  EXPECT_TRUE(t->ControlsDisabled());
  t->First();
  t->Edit();
  t->FieldByName("Item")->SetAsString("1003");
  t->Post();
  t->Next();
  // First and Next account for the two scrolls; Edit and Post add none. The data set's own events
  // fire even while controls are disabled.
  EXPECT_EQ(scrolls, 2);
  t->EnableControls();
  EXPECT_EQ(link.Text(), "");
  EXPECT_EQ(dataChanges, 0);
  // The second call brings the count to zero, and all the silent work is reported as one change.
  t->EnableControls();
  EXPECT_FALSE(t->ControlsDisabled());
  EXPECT_EQ(link.Text(), "changed");
  EXPECT_EQ(dataChanges, 1);
}

TEST(DataLink, LinkEditFollowsTheSourcesAutoEdit) {
  auto t = MakeLines();
  TDataSource source(nullptr);
  source.SetDataSet(t.get());
  RecordingLink link;
  link.SetDataSource(&source);
  t->Open();
  AddLine(t.get(), 1, "1001");
  source.AutoEdit = false;
  EXPECT_FALSE(link.Edit());
  EXPECT_EQ(t->State(), dsBrowse);
  source.AutoEdit = true;
  EXPECT_TRUE(link.Edit());
  EXPECT_EQ(t->State(), dsEdit);
  int stateChanges = 0;
  // Attached after the edit began, so Cancel is the one change counted.
  source.OnStateChange = [&](TObject*) { ++stateChanges; };
  t->Cancel();
  EXPECT_EQ(stateChanges, 1);
  EXPECT_EQ(source.State(), dsBrowse);
  // The data set stays open; disabling the source alone makes the link inactive.
  source.SetEnabled(false);
  EXPECT_FALSE(link.Active());
}

TEST(DataLink, DestroyingEitherEndDetaches) {
  TDataSource source(nullptr);
  RecordingLink link;
  link.SetDataSource(&source);
  {
    // The data set is destroyed at the end of this block while the source lives on, so the source
    // must drop its pointer.
    auto t = MakeLines();
    source.SetDataSet(t.get());
    t->Open();
    EXPECT_TRUE(link.Active());
  }
  EXPECT_EQ(source.DataSet(), nullptr);
  EXPECT_FALSE(link.Active());
  {
    TDataSource other(nullptr);
    // Here the link outlives its source and must end up with none.
    link.SetDataSource(&other);
  }
  EXPECT_EQ(link.DataSource(), nullptr);
}

TEST(DataLink, ReadRowLetsAControlDrawAnyRow) {
  auto t = MakeLines();
  t->Open();
  AddLine(t.get(), 1, "1001");
  AddLine(t.get(), 2, "1002");
  AddLine(t.get(), 3, "1003");
  t->SetRecNo(2);
  t->Edit();
  t->FieldByName("Item")->SetAsString("2002");
  {
    TDataSet::TReadRowScope scope(t.get(), 0);
    EXPECT_EQ(t->FieldByName("Item")->AsString(), "1001");
    t->SetReadRow(1);  // the record being edited shows its edit
    EXPECT_EQ(t->FieldByName("Item")->AsString(), "2002");
  }
  // Leaving the scope puts back -1, which makes fields read the current record again.
  EXPECT_EQ(t->ReadRow(), -1);
  EXPECT_EQ(t->FieldByName("Item")->AsString(), "2002");
  EXPECT_EQ(t->ViewIndex(), 1);
  t->Cancel();
  t->Append();
  EXPECT_EQ(t->ViewCount(), 4);
  EXPECT_EQ(t->ViewIndex(), 3);
  // Row 3 is the appended record; nothing has been assigned to it, so its Item is NULL.
  TDataSet::TReadRowScope scope(t.get(), 3);
  EXPECT_TRUE(t->FieldByName("Item")->IsNull());
}

}  // namespace
}  // namespace dbtest
