// Typing into the grid: which cells take input, OnUpdateData before the field write, posting when
// the grid moves off a row, appending with Down and Tab as AllowedOperations allow, the column
// events and the edit button.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "GridTestSupport.h"

namespace dbctrlstest {
namespace {

using GridEditing = GridTest;

TEST_F(GridEditing, TypedTextIsWrittenAndPostedWhenTheGridMovesOffTheRow) {
  auto form = MakeShown();
  form->AddLine(1, "1001");
  form->AddLine(2, "1002");
  Log posts;
  form->Lines->AfterPost = [&](TDataSet* ds) { posts.push_back(std::string(ds->FieldByName("Item")->AsString())); };
  TDBGridEh* grid = form->Grid;

  ASSERT_TRUE(grid->UserEnterCell(form->Col("Item"), 0, "2001"));
  EXPECT_EQ(form->Lines->State(), dsEdit);  // the record stays in edit
  EXPECT_TRUE(posts.empty());
  EXPECT_EQ(grid->CellText(form->Col("Item"), 0), "2001");
  grid->UserClickCell(form->Col("Item"), 1);
  EXPECT_EQ(posts, Log{"2001"});
  EXPECT_EQ(form->Lines->State(), dsBrowse);
  EXPECT_EQ(form->Lines->RecNo(), 2);

  // Keys typed into the cell go through the in-place editor; Enter writes them, Esc drops a
  // record's changes.
  grid->UserType("3002");
  EXPECT_TRUE(grid->EditorMode());
  EXPECT_EQ(grid->EditorText(), "3002");
  grid->PressKey(VK_RETURN);
  EXPECT_FALSE(grid->EditorMode());
  EXPECT_EQ(form->Field("Item")->AsString(), "3002");
  grid->PressKey(VK_ESCAPE);
  EXPECT_EQ(form->Lines->State(), dsBrowse);
  EXPECT_EQ(form->Field("Item")->AsString(), "1002");

  // Up posts a pending editor text on the way.
  grid->UserType("9");
  grid->PressKey(VK_UP);
  EXPECT_EQ(posts, (Log{"2001", "9"}));
  EXPECT_EQ(form->Lines->RecNo(), 1);
}

struct RefusalCase {
  const char* Name;
  std::function<void(GridForm*)> Setup;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.Name; }

class GridRefusals : public GridTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(GridRefusals, ACellThatTakesNoInputKeepsItsValue) {
  auto form = MakeShown();
  form->AddLine(1, "1001");
  GetParam().Setup(form.get());
  bool updateData = false;
  form->Column("Item")->OnUpdateData = [&](TObject*, AnsiString&, Variant&, bool&, bool&) { updateData = true; };
  form->Grid->SetSelectedIndex(form->Col("Item"));
  EXPECT_FALSE(form->Grid->CanEditCell(form->Col("Item")));
  EXPECT_FALSE(form->Grid->UserEnterText("2001"));
  form->Grid->UserType("2");
  EXPECT_FALSE(form->Grid->EditorMode());
  EXPECT_FALSE(updateData);
  EXPECT_EQ(form->Lines->State(), dsBrowse);
  EXPECT_EQ(form->Field("Item")->AsString(), "1001");
}

INSTANTIATE_TEST_SUITE_P(
    Grid, GridRefusals,
    ::testing::Values(RefusalCase{"ReadOnlyColumn", [](GridForm* f) { f->Column("Item")->SetReadOnly(true); }},
                      RefusalCase{"ReadOnlyGrid", [](GridForm* f) { f->Grid->SetReadOnly(true); }},
                      RefusalCase{"ReadOnlyField", [](GridForm* f) { f->Field("Item")->ReadOnly = true; }},
                      RefusalCase{
                          "NoEditingOption",
                          [](GridForm* f) { f->Grid->SetOptions(f->Grid->Options() - TDBGridOptions{dgEditing}); }},
                      RefusalCase{"UpdateNotAllowed",
                                  [](GridForm* f) {
                                    f->Grid->AllowedOperations = {alopInsertEh, alopAppendEh};
                                  }},
                      RefusalCase{"NoAutoEdit", [](GridForm* f) { f->Source->AutoEdit = false; }}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.Name; });

TEST_F(GridEditing, ANewRecordTakesInputWithoutTheUpdateRightAndAnEmptySetAppends) {
  auto form = MakeShown();
  TDBGridEh* grid = form->Grid;
  grid->AllowedOperations = {alopAppendEh};
  grid->SetSelectedIndex(form->Col("Item"));
  ASSERT_TRUE(grid->UserEnterText("1001"));  // the empty set gets a new record
  EXPECT_EQ(form->Lines->State(), dsInsert);
  grid->PressKey(VK_DOWN);  // posts it and appends the next
  EXPECT_EQ(form->Lines->RecordCount(), 1);
  EXPECT_EQ(form->Lines->State(), dsInsert);
  EXPECT_TRUE(grid->UserEnterText("1002"));
  grid->PressKey(VK_UP);
  EXPECT_FALSE(grid->UserEnterText("9999"));  // a stored record needs alopUpdateEh
  EXPECT_EQ(form->Field("Item")->AsString(), "1001");

  grid->AllowedOperations = {};
  form->Lines->Close();
  form->Lines->Open();
  EXPECT_FALSE(grid->UserEnterText("1001"));
  EXPECT_EQ(form->Lines->State(), dsBrowse);
}

TEST_F(GridEditing, DownOnTheLastRowAppendsOnlyWhenAppendIsAllowed) {
  auto form = MakeShown();
  form->AddLine(1, "1001");
  form->AddLine(2, "1002");
  TDBGridEh* grid = form->Grid;
  grid->UserClickCell(form->Col("Item"), 1);
  grid->AllowedOperations = {alopInsertEh, alopUpdateEh, alopDeleteEh};
  grid->PressKey(VK_DOWN);
  EXPECT_EQ(form->Lines->State(), dsBrowse);
  EXPECT_EQ(grid->DataRowCount(), 2);

  grid->AllowedOperations << alopAppendEh;
  grid->PressKey(VK_DOWN);
  EXPECT_EQ(form->Lines->State(), dsInsert);
  EXPECT_EQ(grid->DataRowCount(), 3);
  EXPECT_EQ(grid->CurrentRow(), 2);
  grid->PressKey(VK_DOWN);  // an untouched new row stays as it is
  EXPECT_EQ(grid->DataRowCount(), 3);
  grid->PressKey(VK_UP);  // and goes when the user leaves it upwards
  EXPECT_EQ(form->Lines->State(), dsBrowse);
  EXPECT_EQ(grid->DataRowCount(), 2);
  EXPECT_EQ(grid->CurrentRow(), 1);

  // Tab from the last column of the last row goes on to a new row, too.
  grid->SetSelectedIndex(form->Col("Notes"));
  grid->PressKey(VK_TAB);
  EXPECT_EQ(form->Lines->State(), dsInsert);
  EXPECT_EQ(grid->SelectedIndex(), 0);

  // Insert and Ctrl+Delete follow their own permissions; a delete is confirmed first.
  grid->PressKey(VK_ESCAPE);
  grid->AllowedOperations = {alopInsertEh};
  grid->PressKey(VK_DELETE, {ssCtrl});
  EXPECT_EQ(grid->DataRowCount(), 2);
  grid->PressKey(VK_INSERT);
  EXPECT_EQ(form->Lines->State(), dsInsert);
  grid->PressKey(VK_ESCAPE);
  grid->AllowedOperations = {alopDeleteEh};
  Application->MessageHook = [](const TMessageRecord& m) {
    EXPECT_EQ(m.Text, "Delete record?");
    return mrOk;
  };
  grid->PressKey(VK_DELETE, {ssCtrl});
  EXPECT_EQ(grid->DataRowCount(), 1);
}

TEST_F(GridEditing, OnUpdateDataRunsBeforeTheWriteAndMayTakeItOver) {
  auto form = MakeShown();
  form->AddLine(1, "1001");
  TDBGridEh* grid = form->Grid;
  TColumnEh* item = form->Column("Item");
  Log seen;
  item->OnUpdateData = [&](TObject* sender, AnsiString& text, Variant& value, bool& useText, bool& handled) {
    seen.push_back(std::string(text) + "/" + std::string(value.AsString()) + (useText ? "/text" : "/value"));
    EXPECT_EQ(sender, item);
    EXPECT_NE(form->Field("Item")->AsString(), text);  // not yet written
    if (text == "up") text = "UP";
    if (text == "mine") {
      form->Field("Item")->SetAsString("2002");
      form->Lines->Post();  // the handler posts and the grid writes nothing more
      handled = true;
    }
  };
  grid->UserClickCell(item->Index(), 0);
  grid->UserEnterText("up");
  EXPECT_EQ(form->Field("Item")->AsString(), "UP");
  grid->UserEnterText("mine");
  EXPECT_EQ(form->Field("Item")->AsString(), "2002");
  EXPECT_EQ(form->Lines->State(), dsBrowse);
  EXPECT_EQ(seen, (Log{"up/up/text", "mine/mine/text"}));

  // A handler that posts without taking over: the value is written into the record again.
  item->OnUpdateData = [&](TObject*, AnsiString&, Variant&, bool&, bool&) { form->Lines->Post(); };
  grid->UserEnterText("3003");
  EXPECT_EQ(form->Field("Item")->AsString(), "3003");
  EXPECT_EQ(form->Lines->State(), dsEdit);

  // A key-list column hands the key as Value, not the text.
  TColumnEh* ledger = form->Column("Ledger");
  ledger->KeyList()->SetText("0\r\n1\r\n2");
  ledger->PickList()->SetText("普通\r\n外币\r\n日记");
  ledger->OnUpdateData = [&](TObject*, AnsiString& text, Variant& value, bool& useText, bool&) {
    seen.push_back(std::string(text) + "/" + std::string(value.AsString()) + (useText ? "/text" : "/value"));
  };
  grid->SetSelectedIndex(ledger->Index());
  seen.clear();
  grid->UserEnterText("外币");
  EXPECT_EQ(form->Field("Ledger")->AsInteger(), 1);
  EXPECT_TRUE(grid->UserChooseFromList(2));
  EXPECT_EQ(form->Field("Ledger")->AsInteger(), 2);
  EXPECT_EQ(seen, (Log{"外币/1/value", "日记/2/value"}));
}

TEST_F(GridEditing, ABadValueIsRefusedWithAMessageAndTheGridStaysUsable) {
  auto form = MakeShown();
  form->AddLine(1, "1001", "5");
  Application->OnException = nullptr;
  Application->MessageHook = [](const TMessageRecord&) { return IDOK; };
  TDBGridEh* grid = form->Grid;
  grid->UserClickCell(form->Col("DBAmount"), 0);
  grid->UserEnterText("abc");
  ASSERT_EQ(Application->MessageLog.size(), 1u);
  EXPECT_EQ(form->Field("DBAmount")->AsCurrency(), Currency(5));
  EXPECT_TRUE(grid->UserEnterText("7.5"));
  EXPECT_EQ(form->Field("DBAmount")->AsCurrency(), Currency::Parse("7.5"));
}

TEST_F(GridEditing, ColumnEventsComeInTheClassLibrarysOrder) {
  auto form = MakeShown();
  form->AddLine(1, "1001");
  form->AddLine(2, "1002");
  TDBGridEh* grid = form->Grid;
  Log events;
  grid->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { events.push_back("mousedown"); };
  grid->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { events.push_back("mouseup"); };
  grid->OnColExit = [&](TObject*) { events.push_back("exit " + std::to_string(grid->SelectedIndex())); };
  grid->OnColEnter = [&](TObject*) { events.push_back("enter " + std::to_string(grid->SelectedIndex())); };
  grid->OnCellClick = [&](TColumnEh* column) { events.push_back("cellclick " + std::to_string(column->Index())); };
  form->Lines->AfterScroll = [&](TDataSet* ds) { events.push_back("scroll " + std::to_string(ds->RecNo())); };

  grid->UserClickCell(2, 0);
  EXPECT_EQ(events, (Log{"mousedown", "scroll 1", "exit 0", "enter 2", "cellclick 2", "mouseup"}));

  // Selecting by code runs the events too; a handler may move on from inside OnColEnter (the
  // entry grids skip read-only columns so).
  events.clear();
  grid->OnColEnter = [&](TObject*) {
    events.push_back("enter " + std::to_string(grid->SelectedIndex()));
    if (grid->SelectedIndex() == 3) grid->SetSelectedIndex(4);
  };
  grid->SetSelectedIndex(3);
  EXPECT_EQ(events, (Log{"exit 2", "enter 3", "exit 3", "enter 4"}));
  EXPECT_EQ(grid->SelectedField(), form->Field("CRAmount"));

  // Tab walks the visible columns and wraps to the next row.
  events.clear();
  form->Column("Ledger")->SetVisible(false);
  grid->PressKey(VK_TAB);
  EXPECT_EQ(grid->SelectedIndex(), form->Col("IsClass"));
  grid->SetSelectedField(form->Field("Notes"));
  grid->PressKey(VK_TAB, {ssShift});
  EXPECT_EQ(grid->SelectedIndex(), form->Col("IsClass"));
}

TEST_F(GridEditing, TheEditButtonRunsTheColumnsHandlerThenDropsThePickList) {
  auto form = MakeShown();
  form->AddLine(1, "1001");
  TDBGridEh* grid = form->Grid;
  TColumnEh* item = form->Column("Item");
  int clicks = 0;
  item->OnEditButtonClick = [&](TObject* sender, bool&) {
    EXPECT_EQ(sender, item);
    ++clicks;
  };
  grid->SetSelectedIndex(item->Index());
  grid->UserPressEditButton();  // cbsAuto without lists: no button
  EXPECT_EQ(clicks, 0);
  item->SetButtonStyle(cbsDropDown);
  item->SetReadOnly(true);  // the button of a read-only column still works
  grid->UserPressEditButton();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(grid->ListDroppedDown());

  item->PickList()->Add("1001");
  item->PickList()->Add("1002");
  grid->UserPressEditButton();
  EXPECT_EQ(clicks, 2);
  EXPECT_TRUE(grid->ListDroppedDown());
  EXPECT_FALSE(grid->UserChooseFromList(1));  // read-only: the choice is not written
  EXPECT_FALSE(grid->ListDroppedDown());

  item->SetReadOnly(false);
  item->OnEditButtonClick = [](TObject*, bool& handled) { handled = true; };
  grid->UserPressEditButton();
  EXPECT_FALSE(grid->ListDroppedDown());
  EXPECT_TRUE(grid->UserChooseFromList(1));
  EXPECT_EQ(form->Field("Item")->AsString(), "1002");

  grid->SetReadOnly(true);
  item->OnEditButtonClick = [&](TObject*, bool&) { ++clicks; };
  grid->UserPressEditButton();
  EXPECT_EQ(clicks, 2);
}

TEST_F(GridEditing, CheckBoxColumnsToggleThroughTheirKeyList) {
  auto form = MakeShown();
  form->AddLine(1, "1001");
  TDBGridEh* grid = form->Grid;
  TColumnEh* flag = form->Column("IsClass");
  flag->SetCheckboxes(true);
  flag->KeyList()->SetText("1\r\n0");
  EXPECT_EQ(grid->CellCheckState(flag->Index(), 0), cbUnchecked);
  EXPECT_EQ(grid->CellText(flag->Index(), 0), "");
  grid->UserClickCell(flag->Index(), 0);  // a click on the box toggles it
  EXPECT_EQ(form->Field("IsClass")->AsInteger(), 1);
  EXPECT_EQ(grid->CellCheckState(flag->Index(), 0), cbChecked);
  grid->PressKey(VK_SPACE);
  EXPECT_EQ(form->Field("IsClass")->AsInteger(), 0);
  EXPECT_FALSE(grid->UserEnterText("1"));  // check boxes take no text

  flag->SetReadOnly(true);
  EXPECT_FALSE(grid->UserToggleCheck());
  EXPECT_EQ(form->Field("IsClass")->AsInteger(), 0);
}

TEST_F(GridEditing, ACheckedBoxIsDrawnVisiblyAndNotPaintedOver) {
  auto form = MakeShown();
  form->AddLine(1, "1001");
  TDBGridEh* grid = form->Grid;
  TColumnEh* flag = form->Column("IsClass");
  flag->SetCheckboxes(true);
  flag->KeyList()->SetText("1\r\n0");
  form->Lines->Edit();
  form->Field("IsClass")->SetAsInteger(1);
  form->Lines->Post();
  grid->Canvas()->ClearOperations();
  grid->PaintCell(flag->Index(), 0);
  const auto& ops = grid->Canvas()->Operations;
  auto frame = std::find_if(ops.begin(), ops.end(), [](const TCanvasOperation& op) { return op.Kind == coFrameRect; });
  ASSERT_NE(frame, ops.end());
  // The frame takes the brush colour: it must differ from the cell's background.
  auto fill = std::find_if(ops.begin(), ops.end(), [](const TCanvasOperation& op) { return op.Kind == coFillRect; });
  ASSERT_NE(fill, ops.end());
  EXPECT_NE(frame->BrushColor, fill->BrushColor);
  // Nothing that fills the cell comes after the box.
  for (auto op = frame; op != ops.end(); ++op)
    EXPECT_TRUE(op->Kind != coFillRect && op->Kind != coTextRect) << "operation " << (op - ops.begin());
  EXPECT_EQ(std::count_if(frame, ops.end(), [](const TCanvasOperation& op) { return op.Kind == coLineTo; }), 2);
}

TEST_F(GridEditing, ACancelOnExitDropsAnUntouchedNewRow) {
  auto form = MakeShown();
  auto* other = vcltest::Add<TEdit>(form.get());
  form->AddLine(1, "1001");
  form->Grid->PressKey(VK_DOWN);
  ASSERT_EQ(form->Lines->State(), dsInsert);
  other->UserFocus();
  EXPECT_EQ(form->Lines->State(), dsBrowse);
  EXPECT_EQ(form->Lines->RecordCount(), 1);
}

}  // namespace
}  // namespace dbctrlstest
