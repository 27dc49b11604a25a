// The account picker bound to a grid: the trees it shows, their filter and fallback, choosing and
// typing codes, the column states and cell colours, and its lifetime.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "SmallChart.h"
#include "accounts/Itemdialogs.h"
#include "vcl/Application.h"

namespace {

using zeltest::TestHost;

// The values are the positions of the grid columns, in the order in which SetUp adds the fields.
// Both lists have to change together.
enum LineColumn { colItem, colItemName, colSubId, colSubName, colSecName, colCurrName };

// A screen with a line grid bound to the picker as the entry grids bind it.
class Picker : public zeltest::BothServers {
 protected:
  void SetUp() override {
    BothServers::SetUp();
    if (IsSkipped()) return;
    host = std::make_unique<TestHost>(db);
    zeltest::LoadSmallChart(*host);
    screen = host->NewHostForm();
    screen->SetBounds(0, 0, 800, 500);
    lines = zeltest::NewLineTable(screen);
    source = Create<TDataSource>(screen);
    source->SetDataSet(lines);
    grid = Create<TDBGridEh>(screen);
    grid->SetParent(screen);
    grid->SetAlign(alClient);
    grid->SetDataSource(source);
    // The order of the fields gives the column indexes named in LineColumn.
    for (const char* field : {"Item", "ItemName", "Sub_Id", "SubName", "SecName", "CurrName"})
      grid->Columns()->Add()->SetFieldName(field);
    picker = Create<TItemDialog>(screen, grid);
    // Entry mode is the default of these tests. Those about report screens switch it off, which
    // adds "*" to the currency tree and accepts folders as sub-items.
    picker->EntryMode = true;
    Bind(grid);
    screen->Show();
    grid->UserFocus();
    // Every test begins with one unposted line whose RowDone is 1. In that field bit 1 stands for
    // an account that is not resolved and bit 2 for such a sub-item.
    lines->Append();
    lines->FieldByName("RowDone")->SetAsInteger(1);
    // Forgets what the set-up sent to the host, so that a test looking at the recorded statements
    // sees only its own.
    host->ClearRecords();
  }
  void TearDown() override { host.reset(); }

  // Hands the column events to the picker. The text, value and flags are taken by reference, so
  // what the picker writes into them gets back to the grid. Account and sub-item also handle typed
  // codes; section and currency have only their button.
  void Bind(TDBGridEh* g) {
    TColumnEh* item = g->FindFieldColumn("Item");
    item->OnEditButtonClick = [this](TObject* s, bool& h) { picker->EditButtonClick_Item(s, h); };
    item->OnUpdateData = [this](TObject* s, AnsiString& t, Variant& v, bool& u, bool& h) {
      picker->UpdateData_Item(s, t, v, u, h);
    };
    TColumnEh* sub = g->FindFieldColumn("Sub_Id");
    sub->OnEditButtonClick = [this](TObject* s, bool& h) { picker->EditButtonClick_SubItem(s, h); };
    sub->OnUpdateData = [this](TObject* s, AnsiString& t, Variant& v, bool& u, bool& h) {
      picker->UpdateData_SubItem(s, t, v, u, h);
    };
    g->FindFieldColumn("SecName")->OnEditButtonClick = [this](TObject* s, bool& h) {
      picker->EditButtonClick_Section(s, h);
    };
    g->FindFieldColumn("CurrName")->OnEditButtonClick = [this](TObject* s, bool& h) {
      picker->EditButtonClick_Curr(s, h);
    };
    for (const char* field : {"Item", "Sub_Id", "SecName", "CurrName"})
      g->FindFieldColumn(field)->SetButtonStyle(cbsDropDown);
  }

  AnsiString Text(const char* field) const { return lines->FieldByName(field)->AsString(); }
  int RowDone() const { return lines->FieldByName("RowDone")->AsInteger(); }
  // Puts the line into edit state when it is not there yet and leaves it unposted; callers post
  // where the test needs a stored line.
  void Set(const char* field, const AnsiString& value) {
    if (lines->State() != dsEdit && lines->State() != dsInsert) lines->Edit();
    lines->FieldByName(field)->SetAsString(value);
  }
  // The row as a loader leaves it: filled from its codes and posted.
  void LoadRow(const char* item) {
    Set("Item", item);
    picker->FillData_Item(lines);
    lines->Post();
  }
  // The column has to be selected first, because the button press goes to the cell that has the
  // focus.
  void PressButton(LineColumn column) {
    grid->SetSelectedIndex(column);
    grid->UserPressEditButton();
  }

  // The tree as text: one entry per node in tree order, indented by level, with "<" on the
  // selected one.
  std::vector<std::string> Tree() const {
    // An account 1001 that stands below its class and is selected becomes "  1001 <": two blanks
    // per level, the code without its name, then the mark.
    std::vector<std::string> out;
    TTreeNodes* nodes = picker->ItemTree->Items();
    for (int i = 0; i < nodes->Count(); ++i) {
      TTreeNode* node = nodes->Item(i);
      std::string line(static_cast<size_t>(node->Level()) * 2, ' ');
      line += accounts::CodeOfCaption(node->Text());
      if (node->Selected()) line += " <";
      out.push_back(line);
    }
    return out;
  }
  // Gives the first node with that code in tree order, or null when the filter has removed it.
  TTreeNode* Node(const AnsiString& code) const {
    TTreeNodes* nodes = picker->ItemTree->Items();
    for (int i = 0; i < nodes->Count(); ++i)
      if (accounts::CodeOfCaption(nodes->Item(i)->Text()) == code) return nodes->Item(i);
    return nullptr;
  }

  std::unique_ptr<TestHost> host;
  TUserForm* screen = nullptr;
  TADODataSet* lines = nullptr;
  TDataSource* source = nullptr;
  TDBGridEh* grid = nullptr;
  TItemDialog* picker = nullptr;
};

using Lines = std::vector<std::string>;
// The whole tree without a selection: three classes with their accounts below them. It is also
// what the picker shows when a filter finds nothing.
const Lines FullChart{"10", "  1001", "  1002", "  1003", "11", "  1101", "12", "  1201"};

TEST_P(Picker, AccountButtonFiltersByTheCodeUnlessOnlyThatCodeMatches) {
  // "10" begins several codes, so the tree is cut down to that class. "1001" matches itself alone,
  // which would leave a tree with one entry, so the full tree comes with that account selected. An
  // empty cell gives the full tree and no selection.
  Set("Item", "10");
  PressButton(colItem);
  EXPECT_TRUE(picker->Visible());
  EXPECT_EQ(picker->Caption(), "选择科目");
  EXPECT_EQ(Tree(), (Lines{"10 <", "  1001", "  1002", "  1003"}));

  Set("Item", "1001");
  PressButton(colItem);
  Lines full = FullChart;
  full[1] += " <";
  EXPECT_EQ(Tree(), full);

  Set("Item", "");
  PressButton(colItem);
  EXPECT_EQ(Tree(), FullChart);
}

TEST_P(Picker, TypedTextFiltersByNameAndDroppedClassesLeaveTheirChildrenAtTheRoot) {
  // The text is in the names of 1002 and 1003 but not in that of class 10. The class is left out,
  // so the two accounts stand at the root without indentation.
  picker->ShowTree(grid, "Item", "", "存款");
  EXPECT_EQ(Tree(), (Lines{"1002", "1003"}));
  picker->ShowTree(grid, "Item", "", "no such text");
  EXPECT_EQ(Tree(), FullChart);
  // A quote is looked for as an ordinary character; it matches nothing and gives the full tree
  // like any other text without a hit.
  picker->ShowTree(grid, "Item", "", "'");
  EXPECT_EQ(Tree(), FullChart);
  // "%" and "_" are plain characters of the filter.
  picker->ShowTree(grid, "Item", "", "1_0");
  EXPECT_EQ(Tree(), FullChart);
}

TEST_P(Picker, SubItemAndSectionTreesEndWithAllEntriesButTheEntryCurrencyTreeDoesNot) {
  // The sub-item tree depends on the account of the line, so the line is loaded with 1002 before
  // the buttons are pressed.
  LoadRow("1002");
  Set("Sub_Id", "0101");
  Set("Sec_Id", "01");
  lines->Post();
  PressButton(colSubId);
  EXPECT_EQ(picker->Caption(), "选择明细科目");
  EXPECT_EQ(Tree(), (Lines{"01", "  0101 <", "*"}));
  PressButton(colSecName);
  EXPECT_EQ(picker->Caption(), "选择分类科目");
  EXPECT_EQ(Tree(), (Lines{"01 <", "*"}));
  PressButton(colCurrName);
  EXPECT_EQ(picker->Caption(), "选择币种");
  EXPECT_EQ(Tree(), (Lines{"RMB", "USD"}));

  // Outside entry mode "*" is a valid currency as well: it is offered at the end of the tree and
  // selected when the line already holds it.
  picker->EntryMode = false;
  Set("Curr_Id", "*");
  PressButton(colCurrName);
  EXPECT_EQ(Tree(), (Lines{"RMB", "USD", "* <"}));
}

TEST_P(Picker, ChoosingALeafFillsPostsHidesAndMovesOn) {
  PressButton(colItem);
  Node("1003")->MakeVisible();
  picker->ItemTree->UserDblClickNode(Node("1003"));
  EXPECT_FALSE(picker->Visible());
  // The choice has been posted, not just written into the fields.
  EXPECT_EQ(lines->State(), dsBrowse);
  EXPECT_EQ(Text("Item"), "1003");
  EXPECT_EQ(Text("ItemName"), "外币存款");
  EXPECT_EQ(grid->SelectedIndex(), colItemName);  // the Tab key went to the grid

  PressButton(colSubId);
  picker->ItemTree->UserDblClickNode(Node("02"));
  EXPECT_EQ(Text("SubName"), "建设银行");
  PressButton(colCurrName);
  // This time the choice is made with Enter instead of a double click; both take the same effect.
  picker->ItemTree->SetSelected(Node("USD"));
  picker->ItemTree->PressKey(VK_RETURN);
  // The Tab from the last column went on to a new line.
  EXPECT_EQ(lines->RecNo(), 2);
  // The Tab moved the cursor to the new second line, so the test goes back to the first to read
  // what was chosen.
  lines->First();
  EXPECT_EQ(Text("CurrName"), "美元");
  EXPECT_FALSE(picker->Visible());
}

TEST_P(Picker, HomeCurrencyChosenResolvesButSendsNoTab) {
  LoadRow("1003");
  PressButton(colCurrName);
  picker->ItemTree->UserDblClickNode(Node("RMB"));
  EXPECT_EQ(Text("CurrName"), "人民币");
  // For the home currency the grid stays in the currency column, while USD in the test above moved
  // it on.
  EXPECT_EQ(grid->SelectedIndex(), colCurrName);
}

TEST_P(Picker, FoldersWithChildrenAreNoChoiceAndEmptyFoldersDoNotResolve) {
  LoadRow("1002");
  Set("Sub_Id", "0101");
  lines->Post();
  PressButton(colSubId);
  // Folder 01 has the child 0101 here, so the double click chooses nothing, the tree stays open
  // and the line keeps its code.
  picker->ItemTree->UserDblClickNode(Node("01"));
  EXPECT_TRUE(picker->Visible());
  EXPECT_EQ(Text("Sub_Id"), "0101");

  picker->ShowTree(grid, "Sub_Id", "1002", "工商");
  ASSERT_EQ(Tree(), (Lines{"01", "*"}));
  picker->ItemTree->UserDblClickNode(Node("01"));
  EXPECT_EQ(Text("Sub_Id"), "01");
  EXPECT_EQ(Text("SubName"), "???");
  EXPECT_NE(RowDone() & 2, 0);

  picker->ShowTree(grid, "Item", "", "货币");
  ASSERT_EQ(Tree(), (Lines{"10"}));
  picker->ItemTree->UserDblClickNode(Node("10"));
  EXPECT_EQ(Text("ItemName"), "???");
  EXPECT_NE(RowDone() & 1, 0);

  // On a report screen the same folder is a proper choice and is shown with its name in brackets.
  picker->EntryMode = false;
  Set("Item", "1002");
  lines->Post();
  picker->ShowTree(grid, "Sub_Id", "1002", "工商");
  picker->ItemTree->UserDblClickNode(Node("01"));
  EXPECT_EQ(Text("SubName"), "[工商银行]");
}

// A code typed into the account cell that is no posting account of the set: the line stays
// unresolved, the tree opens for a choice, and the code never becomes SQL text.
TEST_P(Picker, TypedCodesThatDoNotResolveOpenTheTree) {
  // Codes of up to four characters stay in the cell as typed, even with a quote in them. Longer
  // ones such as "10011" are not cut to fit but leave the cell empty.
  struct Case {
    const char* Typed;
    const char* Stored;
  } cases[] = {{"9999", "9999"}, {"10", "10"}, {"10'1", "10'1"}, {"10011", ""}, {"1'; DROP TABLE QM_A_ITEM", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    // The tree may still be open from the case before; hiding it makes the check for Visible count
    // for this case alone.
    picker->Hide();
    EXPECT_TRUE(grid->UserEnterCell(colItem, 0, c.Typed));
    EXPECT_EQ(Text("Item"), c.Stored);
    EXPECT_EQ(Text("ItemName"), "???");
    EXPECT_NE(RowDone() & 1, 0);
    EXPECT_TRUE(picker->Visible());
    EXPECT_EQ(picker->Caption(), "选择科目");
  }
  // The typed quotes must not appear in the text of any statement sent, which shows that the codes
  // do not become part of the SQL.
  for (const auto& call : host->Statements) EXPECT_EQ(call.Statement.find('\''), AnsiString::npos) << call.Statement;
  EXPECT_EQ(host->Sql("SELECT COUNT(*) FROM QM_A_ITEM").Rows.at(0).at(0).AsInteger(), 9);
}

TEST_P(Picker, TypedPostingCodeResolvesWithoutTheTree) {
  EXPECT_TRUE(grid->UserEnterCell(colItem, 0, "1101"));
  EXPECT_FALSE(picker->Visible());
  EXPECT_EQ(Text("ItemName"), "应收票据");
  // SetUp left the unresolved mark at 1; the accepted code has cleared it.
  EXPECT_EQ(RowDone(), 0);
  EXPECT_EQ(lines->RecordCount(), 1);

  LoadRow("1001");
  EXPECT_TRUE(grid->UserEnterCell(colSubId, 0, "02"));
  EXPECT_EQ(Text("SubName"), "备用金");
  EXPECT_FALSE(picker->Visible());
}

TEST_P(Picker, TypedSubItemThatDoesNotResolveOpensItsTreeExceptForAll) {
  LoadRow("1001");
  // "*" stands for all sub-items and is its own name, so there is nothing to choose and the tree
  // stays closed.
  EXPECT_TRUE(grid->UserEnterCell(colSubId, 0, "*"));
  EXPECT_EQ(Text("SubName"), "*");
  EXPECT_FALSE(picker->Visible());

  EXPECT_TRUE(grid->UserEnterCell(colSubId, 0, "0'9"));
  EXPECT_EQ(Text("SubName"), "???");
  EXPECT_TRUE(picker->Visible());
  // The text matches no sub-item, so the tree falls back to the full list of account 1001.
  EXPECT_EQ(Tree(), (Lines{"01", "02", "*"}));

  picker->Hide();
  picker->EntryMode = false;
  // A report screen accepts an unknown sub-item without opening the tree.
  EXPECT_TRUE(grid->UserEnterCell(colSubId, 0, "77"));
  EXPECT_FALSE(picker->Visible());
}

TEST_P(Picker, EscAndLosingTheFocusHideTheTree) {
  PressButton(colItem);
  picker->ItemTree->PressKey(VK_ESCAPE);
  EXPECT_FALSE(picker->Visible());

  PressButton(colItem);
  // Moving the focus to the form is enough to hide the picker, without any key or choice.
  screen->SetFocus();
  EXPECT_FALSE(picker->Visible());
}

TEST_P(Picker, EnterOnAFolderOpensAndClosesIt) {
  PressButton(colItem);
  TTreeNode* folder = Node("11");
  picker->ItemTree->SetSelected(folder);
  picker->ItemTree->PressKey(VK_RETURN);
  EXPECT_TRUE(folder->Expanded());
  // The image of an open folder follows directly after that of a closed one.
  EXPECT_EQ(folder->ImageIndex(), picker->FolderImage + 1);
  picker->ItemTree->PressKey(VK_RETURN);
  EXPECT_FALSE(folder->Expanded());
  EXPECT_EQ(folder->ImageIndex(), picker->FolderImage);
  EXPECT_TRUE(picker->Visible());
}

TEST_P(Picker, TreeStaysOnTheScreen) {
  // Screen is shared by all tests of the process, so its size is kept here and put back below. The
  // checks in between are EXPECTs, so a failure does not skip that.
  int width = Screen->Width;
  int height = Screen->Height;
  Screen->Width = 400;
  Screen->Height = 300;
  // The form starts at 300, 250 on a screen of 400 by 300, so a picker placed at the currency cell
  // would reach past the edge and has to be moved back.
  screen->SetBounds(300, 250, 800, 500);
  PressButton(colCurrName);
  EXPECT_LE(picker->Left() + picker->Width(), Screen->Width);
  EXPECT_LE(picker->Top() + picker->Height(), Screen->Height);
  Screen->Width = width;
  Screen->Height = height;

  screen->SetBounds(0, 0, 800, 500);
  PressButton(colItem);
  // With enough room, the top left corner of the picker lies exactly on the bottom right corner of
  // the cell.
  TRect cell = grid->CellRect(grid->Col(), grid->Row());
  EXPECT_EQ(Point(picker->Left(), picker->Top()), grid->ClientToScreen(cell.BottomRight()));
}

TEST_P(Picker, ColumnStatesFollowTheRowsAccount) {
  // Per account, whether sub-item, section and currency may be filled in: 1101 takes none of them,
  // 1002 all three, the other two only a sub-item. A column that does not apply becomes read-only
  // and loses its button.
  struct Case {
    const char* Item;
    bool Sub, Sec, Curr;
  } cases[] = {{"1101", false, false, false},
               {"1001", true, false, false},
               {"1002", true, true, true},
               {"1201", true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Item);
    LoadRow(c.Item);
    picker->SetColumnsState(grid);
    for (auto [field, editable] : {std::pair{"Sub_Id", c.Sub}, {"SecName", c.Sec}, {"CurrName", c.Curr}}) {
      TColumnEh* column = grid->FindFieldColumn(field);
      EXPECT_EQ(column->ReadOnly(), !editable) << field;
      EXPECT_EQ(column->ButtonStyle(), editable ? cbsDropDown : cbsAuto) << field;
    }
    EXPECT_EQ(grid->FindFieldColumn("Item")->ButtonStyle(), cbsDropDown);
  }
  // In a read-only grid the account column loses its button too, although the account itself
  // always applies to a line.
  grid->SetReadOnly(true);
  picker->SetColumnsState(grid);
  EXPECT_EQ(grid->FindFieldColumn("Item")->ButtonStyle(), cbsAuto);
}

TEST_P(Picker, ReportGridDrawsCellsThatDoNotApplyReadOnly) {
  picker->EntryMode = false;
  grid->OnDrawColumnCell = [this](TObject* s, const TRect& r, int c, TColumnEh* col, TGridDrawState st) {
    picker->DataGridDrawColumnCell(s, r, c, col, st);
  };
  // The two rows are opposites: 1101 uses none of the three columns and 1003 all of them. The same
  // column must therefore be painted differently in row 0 and row 1, and the account column never
  // in the read-only colour.
  LoadRow("1101");
  lines->Append();
  Set("Item", "1003");
  picker->FillData_Item(lines);
  lines->Post();
  const TColor fore = host->Script.Colors[ucReadonlyFore];
  const TColor back = host->Script.Colors[ucReadonlyBack];
  for (LineColumn column : {colSubId, colSecName, colCurrName}) {
    TGridCellPaint plain = grid->PaintCell(column, 0);
    EXPECT_EQ(plain.BrushColor, back) << column;
    EXPECT_EQ(plain.FontColor, fore) << column;
    TGridCellPaint open = grid->PaintCell(column, 1);
    EXPECT_NE(open.BrushColor, back) << column;
  }
  EXPECT_NE(grid->PaintCell(colItem, 0).BrushColor, back);
}

// A screen that keeps a pointer to its picker, as the entry grids do.
class TPickerOwner : public TUserForm {
 public:
  using TUserForm::TUserForm;
  TItemDialog* Dialog = nullptr;

 protected:
  // Called when a component is added or removed. Clearing the pointer on removal keeps the owner
  // from holding a picker that has already been freed.
  void Notification(TComponent* component, bool inserted) override {
    TUserForm::Notification(component, inserted);
    if (!inserted && component == Dialog) Dialog = nullptr;
  }
};

TEST_P(Picker, ClosingTheShownTreeOnlyHidesIt) {
  PressButton(colItem);
  picker->Close();
  EXPECT_FALSE(picker->Visible());
  // A release asked for by Close would run here. The tree can still be read afterwards, so closing
  // a visible picker only hides it.
  Application->ProcessMessages();
  EXPECT_EQ(picker->ItemTree->Items()->Count(), static_cast<int>(FullChart.size()));
}

TEST_P(Picker, PickerThatFreesItselfIsFreedOnce) {
  auto* owner = host->CreateScreen<TPickerOwner>();
  owner->Dialog = Create<TItemDialog>(owner, nullptr);
  // The global pointer is set by hand so that the test can see the picker clear it when it is
  // freed.
  _ItemDialog = owner->Dialog;
  owner->Dialog->Close();  // hidden: the close frees it
  // The close only asks for the release; the picker is freed when the messages are processed.
  // Until then owner->Dialog is still valid.
  Application->ProcessMessages();
  EXPECT_EQ(owner->Dialog, nullptr);
  EXPECT_EQ(_ItemDialog, nullptr);
  delete owner;

  // Closed, then deleted by its creator before the release ran.
  owner = host->CreateScreen<TPickerOwner>();
  owner->Dialog = Create<TItemDialog>(owner, nullptr);
  owner->Dialog->Close();
  // The picker goes while its release is still waiting. Processing the messages afterwards must
  // not free it again, nor may deleting the owner.
  delete owner->Dialog;
  EXPECT_EQ(owner->Dialog, nullptr);
  Application->ProcessMessages();
  delete owner;
}

ZEL_INSTANTIATE_BOTH_SERVERS(Picker);

}  // namespace
