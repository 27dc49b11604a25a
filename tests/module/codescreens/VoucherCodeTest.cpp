// The voucher-kinds screen opened through its launcher in the test host: the years offered, the
// defaults of a new kind, the tree in code order, copying from another account set, deleting
// kinds in use, refused input, the counters view with its footers and printing.
#include <gtest/gtest.h>

#include "accounts/Vouchercodes.h"
#include "module/codescreens/ChartFixture.h"
#include "oleauto/Spreadsheet.h"
#include "rtl/DateTime.h"

namespace {

// Messages() compares the whole text, so this must match the screen's refusal character by
// character.
const char* const Referenced = "记录已被引用, 不能删除!!!";

// Fixture for the voucher-kinds screen with the clock held still. Tests store kinds and counters
// first, then call Launch, which sets `screen`; the helpers that read or drive the screen use that
// pointer and must not be called before it.
class KindScreen : public acc2::ChartTest {
 protected:
  void SetUp() override {
    ChartTest::SetUp();
    if (IsSkipped()) return;
    // The current year is fixed at 2008, which is where the "2008" in the year lists and lock
    // years comes from.
    TDateTime::SetClock([] { return EncodeDate(2008, 6, 15); });
  }
  void TearDown() override {
    // The clock is set through a static call and would outlive the test, so it is given back here,
    // after a skipped SetUp as well.
    TDateTime::SetClock(nullptr);
    ChartTest::TearDown();
  }
  // A form of another type, or none, leaves `screen` null; tests check the result before they go
  // on.
  TVoucherCode* Launch() {
    screen = dynamic_cast<TVoucherCode*>(VoucherCodeForm(host->MainForm()));
    return screen;
  }
  std::vector<AnsiString> Years() const {
    std::vector<AnsiString> out;
    for (int i = 0; i < screen->YearList->Items()->Count(); ++i) out.push_back(screen->YearList->Items()->Strings(i));
    return out;
  }
  std::vector<AnsiString> LockYears() const {
    std::vector<AnsiString> out;
    TStrings* list = screen->EditGrid->FieldColumns("LockYear")->PickList();
    for (int i = 0; i < list->Count(); ++i) out.push_back(list->Strings(i));
    return out;
  }
  // Leaves the new row unposted, so that the test itself decides between SaveClick, CancelClick
  // and DeleteClick.
  void NewKind(const char* id, const char* name) {
    screen->AppendClick();
    screen->CodeTable->FieldByName("Id")->SetAsString(id);
    screen->CodeTable->FieldByName("Name")->SetAsString(name);
  }
  // Looks only at the direct children of the root and compares the whole node text, code and name,
  // as in "01 记帐凭证". FAIL ends this helper but not the calling test.
  void SelectKind(const char* text) {
    for (TTreeNode* n = screen->RootNode->getFirstChild(); n; n = n->getNextSibling())
      if (n->Text() == text) {
        screen->ItemTree->UserSelect(n);
        return;
      }
    FAIL() << "no node " << text;
  }
  int Messages(const char* text) const {
    int n = 0;
    for (const TMessageRecord& m : host->Messages) n += m.Text == text;
    return n;
  }

  TVoucherCode* screen = nullptr;
};

TEST_P(KindScreen, OpensWithTheKindsInCodeOrderAndOnlyTheCurrentYear) {
  // Stored with the higher code first, so that the order in the tree cannot come from the order of
  // insertion.
  Kind("02", "收款凭证");
  Kind("01", "记帐凭证");
  ASSERT_NE(Launch(), nullptr);
  EXPECT_TRUE(screen->Visible());
  EXPECT_EQ(screen->FormStyle(), fsMDIChild);
  EXPECT_EQ(screen->Caption(), "凭证类型");
  EXPECT_EQ(screen->RootNode->Text(), "凭证类型");
  EXPECT_TRUE(screen->RootNode->Expanded());
  EXPECT_EQ(acc2::ChildTexts(screen->RootNode), (std::vector<AnsiString>{"01 记帐凭证", "02 收款凭证"}));
  // No counters are stored, so the current year is the only one to offer.
  EXPECT_EQ(Years(), (std::vector<AnsiString>{"2008"}));
  EXPECT_EQ(LockYears(), (std::vector<AnsiString>{"2008"}));
  EXPECT_EQ(screen->YearList->Text(), "2008");
  EXPECT_EQ(Toolbar(screen), "00110111");
  EXPECT_TRUE(screen->EditGrid->FieldColumns("Id")->ReadOnly());
  EXPECT_EQ(host->FileMasks, (std::vector<AnsiString>{"*.XLS"}));
  EXPECT_EQ(screen->EditGrid->TitleLevels(3), (std::vector<AnsiString>{"科目规则", "规则"}));
}

// The sheet column offers the sheets of the kind's template file, read as the user enters it.
TEST_P(KindScreen, TheSheetColumnOffersTheSheetsOfTheKindsFile) {
  Kind("01", "记帐凭证");
  // The template file has to be in the table before the launch, since the sheets offered depend on
  // the file of the kind's row.
  host->Sql("UPDATE QM_A_VOUCHER SET FormatFile = '记帐凭证.xlsx' WHERE Inc = 1 AND Id = '01'");
  host->Script.ExcelObject = OpenSpreadsheet(std::string(ZEL_TEMPLATE_DIR) + "/记帐凭证.xlsx", "");
  ASSERT_NE(Launch(), nullptr);
  TStrings* pick = screen->EditGrid->FieldColumns("FormatSheet")->PickList();
  // Opening the screen does not fill the list; entering the cell below does.
  EXPECT_EQ(pick->Count(), 0);
  screen->EditGrid->UserClickCell(screen->EditGrid->FieldColumns("FormatSheet")->Index(), 0);
  std::vector<AnsiString> offered;
  for (int i = 0; i < pick->Count(); ++i) offered.push_back(pick->Strings(i));
  EXPECT_EQ(offered, (std::vector<AnsiString>{"记帐凭证", "记帐凭证(收)", "记帐凭证(付)"}));
  ASSERT_TRUE(screen->EditGrid->UserChooseFromList(2));
  EXPECT_EQ(screen->CodeTable->FieldByName("FormatSheet")->AsString(), "记帐凭证(付)");
  CloseSpreadsheet(host->Script.ExcelObject);
}

TEST_P(KindScreen, TheYearsOfferedAndTheLockYearOfANewKind) {
  struct YearCase {
    std::vector<int> years;
    std::vector<AnsiString> list;
    const char* chosen;
  };
  // The years with counters come in ascending order, and the current year is added at the end if
  // it is not among them: 2009 and 2007 give 2007, 2009, 2008. The last entry is the one chosen,
  // so the third case ends on 2009 although the clock says 2008.
  const YearCase cases[] = {
      {{}, {"2008"}, "2008"},
      {{2009, 2007}, {"2007", "2009", "2008"}, "2008"},
      {{2007, 2008, 2009}, {"2007", "2008", "2009"}, "2009"},
  };
  Kind("01", "记帐凭证");
  for (const YearCase& c : cases) {
    SCOPED_TRACE(c.chosen);
    // Counters of the previous case would otherwise add their years to this one.
    host->Sql("DELETE FROM QM_A_NUMBER");
    for (int year : c.years) Counter("01", year, 1, 1, 1, 0);
    ASSERT_NE(Launch(), nullptr);
    EXPECT_EQ(Years(), c.list);
    EXPECT_EQ(LockYears(), c.list);
    EXPECT_EQ(screen->YearList->Text(), c.chosen);
    NewKind("09", "转帐凭证");
    // The lock year follows the year chosen in the list and not the clock; the third case expects
    // 2009 here.
    EXPECT_EQ(screen->CodeTable->FieldByName("LockYear")->AsString(), c.chosen);
    EXPECT_EQ(screen->CodeTable->FieldByName("LockMonth")->AsInteger(), 0);
    EXPECT_EQ(screen->CodeTable->FieldByName("ItemRule")->AsInteger(), 0);
    EXPECT_EQ(screen->CodeTable->FieldByName("Inc")->AsInteger(), 1);
    // A code can be typed only while its row is new; on stored rows the column is read-only.
    EXPECT_FALSE(screen->EditGrid->FieldColumns("Id")->ReadOnly());
    // The first two digits are 00 while browsing and turn to 01 while a row is being entered or
    // edited.
    EXPECT_EQ(Toolbar(screen).substr(0, 2), "01");
    // The pending row is dropped before the screen is destroyed, and the next case launches a new
    // screen that reads its own counters.
    screen->CancelClick();
    delete screen;
  }
}

TEST_P(KindScreen, PostedKindsKeepTheTreeInCodeOrder) {
  Kind("02", "收款凭证");
  ASSERT_NE(Launch(), nullptr);
  NewKind("03", "付款凭证");
  screen->SaveClick();
  // The lowest code is saved last, so a node simply appended to the tree would end up in the wrong
  // place.
  NewKind("01", "记帐凭证");
  screen->SaveClick();
  EXPECT_EQ(acc2::ChildTexts(screen->RootNode), (std::vector<AnsiString>{"01 记帐凭证", "02 收款凭证", "03 付款凭证"}));
  // The new kinds are locked in the year offered last (the kind stored before keeps its own).
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_VOUCHER WHERE Inc = 1 AND LockYear = 2008 AND LockMonth = 0"), 2);
  EXPECT_EQ(Toolbar(screen), "00110111");

  ASSERT_TRUE(screen->CodeTable->Locate("Id", "02"));
  screen->CodeTable->Edit();
  EXPECT_EQ(Toolbar(screen).substr(0, 2), "01");
  // Renaming must change the text of the existing node, without a second node or a new position.
  screen->CodeTable->FieldByName("Name")->SetAsString("收款");
  screen->SaveClick();
  EXPECT_EQ(acc2::ChildTexts(screen->RootNode), (std::vector<AnsiString>{"01 记帐凭证", "02 收款", "03 付款凭证"}));

  // A new row cancelled through Delete leaves the tree as it was.
  NewKind("04", "其他");
  screen->DeleteClick();
  EXPECT_EQ(acc2::ChildTexts(screen->RootNode).size(), 3u);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_VOUCHER"), 3);
}

TEST_P(KindScreen, OpenCopiesTheKindsOfAnotherSetWithThisSetsLockDefaults) {
  // Stored out of order and in set 2, so the sorted tree below shows that the copies were ordered
  // by code.
  const char* kinds[][2] = {{"05", "五"}, {"01", "一"}, {"03", "三"}, {"02", "二"}, {"04", "四"}};
  for (const auto& k : kinds) Kind(k[0], k[1], 2);
  // Every column gets a value that differs from the defaults. After the copy the lock must read
  // 2008 and 0 instead of 2006 and 7, while rule, item list, file and sheet must arrive unchanged.
  host->Sql(
      "UPDATE QM_A_VOUCHER SET LockYear = 2006, LockMonth = 7, ItemRule = 2, ItemList = '1001;1002', "
      "FormatFile = 'v.xls', FormatSheet = 's' WHERE Inc = 2");
  // The answer to the account set dialog has to be waiting before OpenClick asks for it.
  host->Script.SelectIncAnswers = {2};
  ASSERT_NE(Launch(), nullptr);
  EXPECT_EQ(host->ToolState(screen, tbOpen), true);
  screen->OpenClick();
  ASSERT_EQ(host->SelectIncCalls.size(), 1u);
  EXPECT_EQ(host->SelectIncCalls[0].TableName, "QM_A_VOUCHER");
  EXPECT_EQ(host->SelectIncCalls[0].Caption, "凭证类型");
  EXPECT_EQ(acc2::ChildTexts(screen->RootNode), (std::vector<AnsiString>{"01 一", "02 二", "03 三", "04 四", "05 五"}));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_VOUCHER WHERE Inc = 1 AND LockYear = 2008 AND LockMonth = 0 AND "
                  "ItemRule = 2 AND ItemList = '1001;1002' AND FormatFile = 'v.xls' AND FormatSheet = 's'"),
            5);
  EXPECT_EQ(screen->CodeTable->FieldByName("Id")->AsString(), "01");
  // Open was enabled while this set had no kinds and is disabled now that it holds five.
  EXPECT_EQ(host->ToolState(screen, tbOpen), false);
}

TEST_P(KindScreen, AKindInUseIsNotDeleted) {
  Kind("01", "记帐凭证");
  Kind("02", "收款凭证");
  // A single counter row is enough to make kind 01 count as used; kind 02 has none and can go.
  Counter("01", 2008, 1, 3, 2, 1);
  ASSERT_NE(Launch(), nullptr);
  ASSERT_TRUE(screen->CodeTable->Locate("Id", "01"));
  screen->DeleteClick();
  EXPECT_EQ(Messages(Referenced), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_VOUCHER WHERE Id = '01'"), 1);
  EXPECT_EQ(acc2::ChildTexts(screen->RootNode).size(), 2u);

  ASSERT_TRUE(screen->CodeTable->Locate("Id", "02"));
  screen->DeleteClick();
  // Still one message: the second deletion went through without a refusal.
  EXPECT_EQ(Messages(Referenced), 1);
  EXPECT_EQ(acc2::ChildTexts(screen->RootNode), (std::vector<AnsiString>{"01 记帐凭证"}));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_VOUCHER"), 1);
}

TEST_P(KindScreen, ABadKindSaysWhyAndStaysForCorrection) {
  Kind("01", "记帐凭证");
  ASSERT_NE(Launch(), nullptr);
  struct BadKind {
    const char* name;
    const char* id;
    int lockMonth;
    const char* reason;
    // The default lets the rows that test other rules leave this out and keep the valid rule 0.
    int itemRule = 0;
  };
  // Each row breaks one rule only, so the message can be tied to it. The limits are tried just
  // outside, with -1 and 13 for the month and -1 and 4 for the rule; the accepted ends 12 and 3
  // are saved further down.
  const BadKind rows[] = {
      {"a duplicate code", "01", 0, "代码已经存在"},
      {"a lock month of 13", "02", 13, "结帐月份只能是 0 到 12"},
      {"a lock month of -1", "02", -1, "结帐月份只能是 0 到 12"},
      {"a code with a blank", "0 ", 0, "代码中不能有空格"},
      {"a code with a control character", "0\x01", 0, "控制字符"},
      {"an account rule of 4", "02", 0, "科目规则只能是 0 到 3", 4},
      {"an account rule of -1", "02", 0, "科目规则只能是 0 到 3", -1},
  };
  for (const BadKind& row : rows) {
    SCOPED_TRACE(row.name);
    // Cleared for each row, so that the single message expected below belongs to this one.
    host->Messages.clear();
    NewKind(row.id, "名称");
    screen->CodeTable->FieldByName("LockMonth")->SetAsInteger(row.lockMonth);
    screen->CodeTable->FieldByName("ItemRule")->SetAsInteger(row.itemRule);
    screen->SaveClick();
    ASSERT_EQ(host->Messages.size(), 1u);
    // Pos counts from 1 and gives 0 when the text is not found, so above 0 means the reason is
    // part of the message.
    EXPECT_GT(host->Messages[0].Text.Pos(row.reason), 0) << host->Messages[0].Text;
    EXPECT_EQ(screen->CodeTable->State(), dsInsert);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_VOUCHER"), 1);
    // The refused row is still open for input and must be given up before the next one is
    // appended.
    screen->CancelClick();
  }
  EXPECT_EQ(acc2::ChildTexts(screen->RootNode), (std::vector<AnsiString>{"01 记帐凭证"}));

  // Typed wider than the column: not cut into a two-wide code.
  host->Messages.clear();
  screen->AppendClick();
  int row = screen->EditGrid->CurrentRow();
  // Entered through the grid as a user types it. Cut to "02" it would be a valid free code and
  // would be saved, giving a count of 2.
  screen->EditGrid->UserEnterCell(0, row, "021");
  screen->EditGrid->UserEnterCell(1, row, "三位");
  screen->SaveClick();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_VOUCHER"), 1);
  ASSERT_EQ(host->Messages.size(), 1u);
  EXPECT_GT(host->Messages[0].Text.Pos("代码太长, 最多 2 位"), 0) << host->Messages[0].Text;
  screen->CancelClick();

  // A code of one character and an empty name are what the table holds.
  NewKind("2", "");
  screen->SaveClick();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_VOUCHER WHERE Id = '2' AND Name = ''"), 1);
  NewKind("02", "收款凭证");
  screen->CodeTable->FieldByName("LockMonth")->SetAsInteger(12);
  screen->CodeTable->FieldByName("ItemRule")->SetAsInteger(3);
  screen->SaveClick();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_VOUCHER WHERE Id = '02' AND LockMonth = 12 AND ItemRule = 3"), 1);
  // The one message is that of the code typed too long, so both saves since then passed without
  // complaint.
  EXPECT_EQ(host->Messages.size(), 1u);
}

TEST_P(KindScreen, AKindBeingTypedSurvivesALookAtTheCounters) {
  Kind("01", "记帐凭证");
  ASSERT_NE(Launch(), nullptr);
  NewKind("02", "收款凭证");
  // Choosing a kind switches to the counters while the new row is still unposted.
  SelectKind("01 记帐凭证");
  ASSERT_EQ(screen->CurrentGrid, screen->NumberGrid);
  screen->ItemTree->UserSelect(screen->RootNode);
  EXPECT_EQ(screen->CodeTable->State(), dsInsert);
  EXPECT_FALSE(screen->EditGrid->FieldColumns("Id")->ReadOnly());
  EXPECT_EQ(host->ToolState(screen, tbSave), true);
  EXPECT_EQ(host->ToolState(screen, tbCancel), true);
  screen->SaveClick();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_VOUCHER WHERE Id = '02' AND Name = '收款凭证'"), 1);
  EXPECT_EQ(host->ToolState(screen, tbSave), false);
  EXPECT_EQ(acc2::ChildTexts(screen->RootNode), (std::vector<AnsiString>{"01 记帐凭证", "02 收款凭证"}));

  // An edited kind too.
  ASSERT_TRUE(screen->CodeTable->Locate("Id", "01"));
  screen->CodeTable->Edit();
  screen->CodeTable->FieldByName("Name")->SetAsString("转帐凭证");
  SelectKind("02 收款凭证");
  screen->ItemTree->UserSelect(screen->RootNode);
  EXPECT_EQ(screen->CodeTable->State(), dsEdit);
  // Unlike the new row above, an edited kind keeps its code locked after the return to the root.
  EXPECT_TRUE(screen->EditGrid->FieldColumns("Id")->ReadOnly());
  EXPECT_EQ(host->ToolState(screen, tbSave), true);
  screen->CancelClick();
  // The stored name is still the old one: looking at the counters did not post the edit, and
  // Cancel dropped it.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_VOUCHER WHERE Name = '记帐凭证'"), 1);
}

TEST_P(KindScreen, TheCountersOfAKindShowMonthByMonthWithTheirSums) {
  Kind("01", "记帐凭证");
  Kind("02", "收款凭证");
  // February is stored before January, and the rows for 2007 and for kind 02 must stay out. The
  // sums are 10+5=15, 9+4=13 and 8+3=11; with the 2007 row let in, the first would be 22.
  Counter("01", 2008, 2, 5, 4, 3);
  Counter("01", 2008, 1, 10, 9, 8);
  Counter("01", 2007, 12, 7, 7, 7);
  Counter("02", 2008, 1, 100, 100, 100);
  ASSERT_NE(Launch(), nullptr);
  SelectKind("01 记帐凭证");
  EXPECT_EQ(screen->CurrentGrid, screen->NumberGrid);
  EXPECT_TRUE(screen->PanelVoucher->Visible());
  EXPECT_FALSE(screen->EditGrid->Visible());
  EXPECT_EQ(screen->LabelVoucher->Caption(), "01 记帐凭证");
  ASSERT_EQ(screen->YearList->Text(), "2008");
  TDBGridEh* grid = screen->NumberGrid;
  ASSERT_EQ(grid->DataRowCount(), 2);
  EXPECT_EQ(grid->CellText(0, 0), "1");
  EXPECT_EQ(grid->CellText(1, 0), "10");
  EXPECT_EQ(grid->CellText(0, 1), "2");
  EXPECT_EQ(grid->FooterText(0), "合计");
  EXPECT_EQ(grid->FooterText(1), "15");
  EXPECT_EQ(grid->FooterText(2), "13");
  EXPECT_EQ(grid->FooterText(3), "11");
  // Only printing: the kinds grid behind is hidden.
  EXPECT_EQ(Toolbar(screen), "00000011");
  // With the counters in front, both calls must do nothing, or they would change the hidden kinds
  // grid.
  screen->AppendClick();
  screen->DeleteClick();
  EXPECT_EQ(screen->CodeTable->State(), dsBrowse);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_VOUCHER"), 2);

  screen->PreviewClick();
  ASSERT_EQ(host->Prints.size(), 1u);
  EXPECT_EQ(host->Prints[0].Control, grid);
  EXPECT_EQ(host->Prints[0].Title, "2008 年度凭证份数");
  EXPECT_EQ(host->Prints[0].Subtitle, "凭证类型 : 01 记帐凭证");

  // Another year of the list; a year without counters prints nothing.
  screen->YearList->UserChooseText("2007");
  EXPECT_EQ(grid->DataRowCount(), 1);
  EXPECT_EQ(grid->FooterText(1), "7");
  SelectKind("02 收款凭证");
  // Kind 02 has counters in 2008 only, so this view is empty and even printing is switched off.
  screen->YearList->UserChooseText("2007");
  EXPECT_EQ(grid->DataRowCount(), 0);
  EXPECT_EQ(Toolbar(screen), "00000000");

  // Back at the root, the kinds grid is editable again.
  screen->ItemTree->UserSelect(screen->RootNode);
  EXPECT_EQ(Toolbar(screen), "00110111");
  screen->PrinterClick();
  ASSERT_EQ(host->Prints.size(), 2u);
  EXPECT_EQ(host->Prints[1].Control, screen->EditGrid);
  EXPECT_EQ(host->Prints[1].Title, "凭证类型");
  EXPECT_EQ(host->Prints[1].Subtitle, "");
}

TEST_P(KindScreen, WithoutTheEditRightTheKindsAreReadOnly) {
  host->Script.DeniedRights = {"Edit"};
  ASSERT_NE(Launch(), nullptr);
  EXPECT_TRUE(screen->EditGrid->ReadOnly());
  EXPECT_EQ(Toolbar(screen), "00000000");
}

TEST_P(KindScreen, ChangesAskForTheRightWhenTheyAreMade) {
  Kind("01", "收款凭证");
  ASSERT_NE(Launch(), nullptr);
  const auto count = [&] { return host->Sql("SELECT COUNT(*) FROM QM_A_VOUCHER").Rows[0][0].AsInteger(); };
  const int kinds = count();
  ASSERT_GT(kinds, 0);
  // Denied only after the launch, so the screen opened as editable and the right must be asked for
  // again at each change.
  host->Script.DeniedRights = {"Edit"};
  screen->DeleteClick();
  screen->AppendClick();
  screen->CodeTable->FieldByName("Id")->SetAsString("09");
  screen->CodeTable->FieldByName("Name")->SetAsString("转帐凭证");
  screen->SaveClick();
  EXPECT_EQ(count(), kinds);
  // The refused deletion and the refused save give one message each; appending the row gives none.
  ASSERT_EQ(host->Messages.size(), 2u);
  EXPECT_EQ(host->Messages[0].Text, "没有编辑的权限 (Edit)");
  EXPECT_EQ(host->Messages[1].Text, "记录 09 没有保存: 没有编辑的权限 (Edit)");
}

ZEL_INSTANTIATE_BOTH_SERVERS(KindScreen);

}  // namespace
