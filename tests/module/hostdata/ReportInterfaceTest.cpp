// The definition editor: a grid of the host's made the editor of DataDefinition lines, the lines
// read into its rows and written back, edited through the picker as a user does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/Codetexts.h"
#include "accounts/Itemdialogs.h"
#include "ado/ADODB.h"
#include "db/DataSource.h"
#include "dbctrls/DBGridEh.h"
#include "hostdata/Reportinterfaces.h"
#include "module/hostdata/BookFixture.h"
#include "rtl/Strings.h"

namespace hostdatatest {
namespace {

using Lines = std::vector<std::string>;

// An heir of the in-memory data set, which the editor refuses as it compares class names.
class TMyDataSet : public TADODataSet {
 public:
  using TADODataSet::TADODataSet;
};

class ReportInterfaceTest : public BookHostTest {
 protected:
  void SetUp() override {
    BookHostTest::SetUp();
    if (IsSkipped()) return;
    lines = Create<TADODataSet>(form);
    source = Create<TDataSource>(form);
    source->SetDataSet(lines);
    grid = Create<TDBGridEh>(form);
    grid->SetParent(form);
    grid->SetBounds(0, 0, 900, 300);
    grid->SetDataSource(source);
    form->Show();  // the user acts on a window that is shown
  }
  void TearDown() override {
    CloseReportInterface(nullptr);
    BookHostTest::TearDown();
  }

  void Load(const Lines& text) {
    TStringList list;
    for (const std::string& line : text) list.Add(line);
    SetReadDataList(lines, &list);
  }
  Lines Collect() {
    TStringList list;
    list.Add("left over");
    GetReadDataList(lines, &list);
    Lines out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list.Strings(i));
    return out;
  }
  AnsiString Text(const char* field) const { return lines->FieldByName(field)->AsString(); }
  int Number(const char* field) const { return lines->FieldByName(field)->AsInteger(); }
  int Col(const char* field) const { return grid->FieldColumns(field)->Index(); }
  int Pickers() const {
    int n = 0;
    for (int i = 0; i < form->ComponentCount(); ++i) n += dynamic_cast<TItemDialog*>(form->Components(i)) ? 1 : 0;
    return n;
  }
  TTreeNode* Node(const AnsiString& code) const {
    TTreeNodes* nodes = _ItemDialog->ItemTree->Items();
    for (int i = 0; i < nodes->Count(); ++i)
      if (accounts::CodeOfCaption(nodes->Item(i)->Text()) == code) return nodes->Item(i);
    return nullptr;
  }

  TADODataSet* lines = nullptr;
  TDataSource* source = nullptr;
  TDBGridEh* grid = nullptr;
};

// Lines read into rows (editor closed: codes and data fields only) and written back.
TEST_P(ReportInterfaceTest, LinesBecomeRowsAndRowsBecomeLines) {
  ASSERT_TRUE(OpenReportInterface(form, grid));
  CloseReportInterface(nullptr);  // the field definitions stay; the picker is gone
  struct {
    const char* Line;
    int Symbol, Limit, DataName, DataType;
    const char* Item;
    const char* Sub;
    const char* Sec;
    const char* Curr;
    const char* Back;  // "" when the row is not written back
  } cases[] = {
      {"121,1001", 1, 0, 0, 0, "1001", "", "", "", "1,1001"},
      {"1001", 0, 0, 0, 0, "1001", "", "", "", "0,1001"},
      {"5,1001..02", 1, 2, 0, 0, "1001", "", "02", "", "5,1001..02"},
      {"61,1002.01", 1, 0, 0, 5, "1002", "01", "", "", "61,1002.01"},
      {"119,1122.01.03.USD.x", 1, 2, 1, 9, "1122", "01", "03", "USD", "119,1122.01.03.USD"},
      {"-13,1001", 0, 0, 0, 0, "1001", "", "", "", "0,1001"},
      {"1x,1001", 0, 0, 0, 0, "1001", "", "", "", "0,1001"},
      {"240,6001", 0, 0, 0, 0, "6001", "", "", "", "0,6001"},
      {"", 0, 0, 0, 0, "", "", "", "", ""},
      {"7,...USD", 1, 0, 1, 0, "", "", "", "USD", ""},
      {"7, ", 1, 0, 1, 0, " ", "", "", "", ""},
  };
  Lines text, back;
  for (const auto& c : cases) {
    text.push_back(c.Line);
    if (*c.Back) back.push_back(c.Back);
  }
  Load(text);
  ASSERT_EQ(lines->RecordCount(), static_cast<int>(std::size(cases)));
  EXPECT_EQ(lines->RecNo(), 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    EXPECT_EQ(Number("Symbol"), c.Symbol);
    EXPECT_EQ(Number("Limit"), c.Limit);
    EXPECT_EQ(Number("DataName"), c.DataName);
    EXPECT_EQ(Number("DataType"), c.DataType);
    EXPECT_EQ(Text("Item"), c.Item);
    EXPECT_EQ(Text("Sub_Id"), c.Sub);
    EXPECT_EQ(Text("Sec_Id"), c.Sec);
    EXPECT_EQ(Text("Curr_Id"), c.Curr);
    EXPECT_EQ(Text("ItemName"), "");
    lines->Next();
  }
  // Writing back keeps the current row current.
  lines->SetRecNo(3);
  EXPECT_EQ(Collect(), back);
  EXPECT_EQ(lines->RecNo(), 3);
  // A row being typed is posted first; a blank account is no line.
  lines->Append();
  lines->FieldByName("Item")->SetAsString(" 60 ");
  lines->FieldByName("DataType")->SetAsInteger(5);
  lines->FieldByName("Symbol")->SetAsInteger(1);
  back.push_back("61,60");
  EXPECT_EQ(Collect(), back);

  lines->Close();
  EXPECT_EQ(Collect(), Lines{});  // cleared, also when nothing can be read
  lines->CreateDataSet();
  EXPECT_EQ(Collect(), Lines{});
}

TEST_P(ReportInterfaceTest, OpensOnlyOnAnInMemoryDataSetAndThenMakesOnePicker) {
  auto* bare = Create<TDBGridEh>(form);
  EXPECT_FALSE(OpenReportInterface(form, bare));  // no data source
  auto* emptySource = Create<TDataSource>(form);
  bare->SetDataSource(emptySource);
  EXPECT_FALSE(OpenReportInterface(form, bare));  // no data set
  for (TCustomADODataSet* other :
       std::initializer_list<TCustomADODataSet*>{Create<TADOQuery>(form), Create<TMyDataSet>(form)}) {
    emptySource->SetDataSet(other);
    bare->Columns()->Add()->SetFieldName("Kept");
    EXPECT_FALSE(OpenReportInterface(form, bare)) << other->ClassName();
    EXPECT_EQ(bare->Columns()->Count(), 1);  // left as it was
    bare->Columns()->Clear();
  }
  EXPECT_EQ(_ItemDialog, nullptr);
  EXPECT_EQ(Pickers(), 0);

  ASSERT_TRUE(OpenReportInterface(form, grid));
  ASSERT_TRUE(OpenReportInterface(form, grid));  // opened again on its grid: still one picker
  EXPECT_EQ(Pickers(), 1);
  ASSERT_NE(_ItemDialog, nullptr);
  EXPECT_FALSE(_ItemDialog->EntryMode);
  EXPECT_TRUE(lines->Active());
  EXPECT_EQ(lines->FieldDefs()->Count(), 16);

  struct {
    const char* Field;
    const char* Caption;
    int Width;
    Lines Picks;
  } columns[] = {
      {"Item", "会计科目|编码", 48, {}},
      {"ItemName", "会计科目|名称", 100, {}},
      {"Sub_Id", "明细科目|编码", 64, {}},
      {"SubName", "明细科目|名称", 100, {}},
      {"SecName", "分类", 64, {}},
      {"CurrName", "币种", 64, {}},
      {"DataType",
       "数据定义|类型",
       108,
       {"期未余额", "累计发生额", "累计借方发生额", "累计贷方发生额", "月初余额", "本月发生额", "本月借方发生额",
        "本月贷方发生额", "年初余额", "流量统计"}},
      {"DataName", "数据定义|名称", 72, {"本位币", "原币/数量"}},
      {"Limit", "数据定义|范围", 60, {"全部", "借方", "贷方"}},
      {"Symbol", "数据定义|符号", 36, {"借", "贷"}},
  };
  ASSERT_EQ(grid->Columns()->Count(), 10);
  for (int i = 0; i < 10; ++i) {
    TColumnEh* column = grid->Columns()->Items(i);
    SCOPED_TRACE(columns[i].Field);
    EXPECT_EQ(column->FieldName(), columns[i].Field);
    EXPECT_EQ(column->Title()->Caption(), columns[i].Caption);
    EXPECT_EQ(column->Width(), columns[i].Width);
    Lines picks;
    for (int k = 0; k < column->PickList()->Count(); ++k) {
      picks.push_back(column->PickList()->Strings(k));
      EXPECT_EQ(column->KeyList()->Strings(k), std::to_string(k));
    }
    EXPECT_EQ(picks, columns[i].Picks);
  }
  EXPECT_TRUE(grid->FieldColumns("ItemName")->ReadOnly());
  EXPECT_EQ(grid->FieldColumns("Item")->ButtonStyle(), cbsDropDown);
  // The host styled the grid.
  EXPECT_NE(std::find(host->AppliedStyles.begin(), host->AppliedStyles.end(), grid), host->AppliedStyles.end());

  // A new row shows the first pick text of each data field, which is what it is written as.
  lines->Append();
  lines->FieldByName("Item")->SetAsString("1001");
  lines->Post();
  EXPECT_EQ(grid->CellText(Col("DataType"), 0), "期未余额");
  EXPECT_EQ(grid->CellText(Col("Symbol"), 0), "借");
  EXPECT_EQ(Collect(), Lines{"0,1001"});

  CloseReportInterface(grid);
  EXPECT_EQ(_ItemDialog, nullptr);
  EXPECT_EQ(Pickers(), 0);
  EXPECT_EQ(grid->Columns()->Count(), 0);
  EXPECT_FALSE(lines->Active());
  EXPECT_EQ(lines->FieldDefs()->Count(), 0);
  CloseReportInterface(grid);  // twice: nothing left to free
  SetColumnsState(grid);       // closed: does nothing
}

// The round trip as the report designer's user makes it: the cell's lines loaded with their
// names, a line added and one changed through the picker and the pick lists, written back.
TEST_P(ReportInterfaceTest, EditedThroughThePickerLikeAUserAndWrittenBack) {
  ASSERT_TRUE(OpenReportInterface(form, grid));
  Load({"0,1001", "61,1122.0101.0301", "7,1405.9"});
  lines->First();
  EXPECT_EQ(Text("ItemName"), "现金");
  lines->Next();
  EXPECT_EQ(Text("SubName"), "明细0101");
  EXPECT_EQ(Text("SecName"), "分类0301");
  EXPECT_EQ(Number("IsSubSec"), 2);
  lines->Next();
  EXPECT_EQ(Text("SubName"), "");  // a code the picker does not find keeps its code, no name
  EXPECT_EQ(Text("Sub_Id"), "9");

  // Row 2: the sub-item typed as its class 01, the section chosen from the tree as "*", the type
  // changed to the year's opening from the pick list.
  grid->UserClickCell(Col("Sub_Id"), 1);
  SetColumnsState(grid);
  EXPECT_FALSE(grid->FieldColumns("Sub_Id")->ReadOnly());
  EXPECT_FALSE(grid->FieldColumns("SecName")->ReadOnly());
  ASSERT_TRUE(grid->UserEnterText("01"));
  EXPECT_EQ(Text("SubName"), "[明细01]");
  grid->UserClickCell(Col("SecName"), 1);
  grid->UserPressEditButton();
  ASSERT_TRUE(_ItemDialog->Visible());
  ASSERT_NE(Node("*"), nullptr);
  _ItemDialog->ItemTree->UserDblClickNode(Node("*"));
  EXPECT_EQ(Text("Sec_Id"), "*");
  grid->UserClickCell(Col("DataType"), 1);
  ASSERT_TRUE(grid->UserChooseFromList(8));
  EXPECT_EQ(grid->CellText(Col("DataType"), 1), "年初余额");

  // A new last row: account typed, then chosen "贷" and "借方" from the lists.
  grid->UserClickCell(Col("Item"), 2);
  lines->Append();
  grid->UserClickCell(Col("Item"), 3);
  ASSERT_TRUE(grid->UserEnterText("2202"));
  EXPECT_EQ(Text("ItemName"), "应付帐款");
  grid->UserClickCell(Col("Symbol"), 3);
  ASSERT_TRUE(grid->UserChooseFromList(1));
  grid->UserClickCell(Col("Limit"), 3);
  ASSERT_TRUE(grid->UserChooseFromList(1));
  grid->UserClickCell(Col("DataName"), 3);
  ASSERT_TRUE(grid->UserChooseFromList(1));

  EXPECT_EQ(Collect(), (Lines{"0,1001", "97,1122.01.*", "7,1405.9", "9,2202"}));
  EXPECT_EQ(lines->RecNo(), 4);
  CloseReportInterface(grid);
}

ZEL_INSTANTIATE_BOTH_SERVERS(ReportInterfaceTest);

}  // namespace
}  // namespace hostdatatest
