// The chart-of-accounts screen opened through its launcher in the test host: rights, the pages of
// class and posting accounts, the toolbar, the switches of an account without balances, deleting
// entries in use, refused input, copying from another account set, drawing and printing.
#include <gtest/gtest.h>

#include "accounts/Itemedits.h"
#include "module/codescreens/ChartFixture.h"

namespace {

// Messages compares whole texts, so this has to match the screen's refusal to the character.
const char* const Referenced = "记录已被引用, 不能删除!!!";

// Seeds one class account, 1, and three posting accounts whose flags and titles the expectations
// below rely on, then works the screen as a user would. The member screen is null until the
// launcher has run, so the helpers that choose nodes need a launched screen. Data that should be
// there at opening has to be inserted before that.
class ItemScreen : public acc2::ChartTest {
 protected:
  void SetUp() override {
    ChartTest::SetUp();
    // The base creates no host for a skipped test, so the inserts below must not run.
    if (IsSkipped()) return;
    Currency();
    Kind("01", "记帐凭证");
    Account("1", "资产", true);
    Account("1001", "现金");
    // The ledger kinds matter: 4 makes the sub-item page show its book column, 3 is the stock kind
    // with its own heading for the notes.
    Account("1002", "银行存款", false, 4);
    Account("1201", "存货", false, 3);
    host->Sql(
        "UPDATE QM_A_ITEM SET IsSub = 1, Caption = '开户行', Kind = '部门', Notes = '银行的存款' WHERE Id = '1002'");
    // IsSub is written straight into the table, so 1002 and 1201 keep sub-items although no
    // sub-item row exists yet. 1001 is left as the plain account.
    host->Sql("UPDATE QM_A_ITEM SET IsSub = 1 WHERE Id = '1201'");
    host->Sql("UPDATE QM_A_ITEM SET Notes = '流动资产' WHERE Id = '1'");
  }

  // The cast gives null when the launcher returns anything but this form, which is why callers
  // assert on the result. A second call overwrites screen, so a test that reopens deletes the
  // former form first.
  TItemEdit* Launch() {
    screen = dynamic_cast<TItemEdit*>(ItemEditForm(host->MainForm()));
    return screen;
  }
  // Looks the code up from the root and opens the branch before choosing, since a user can only
  // pick a node that is shown. The assertion leaves just this helper: a missing code fails the
  // test, but the caller goes on.
  void Select(const char* id) {
    TTreeNode* node = screen->FindItemNode(screen->RootNode, id);
    ASSERT_NE(node, nullptr);
    node->MakeVisible();
    screen->ItemTree->UserSelect(node);
  }
  void SelectRoot() { screen->ItemTree->UserSelect(screen->RootNode); }
  // This button reports its state under its own control and not under the screen, so the Toolbar
  // string does not contain it.
  std::optional<bool> ChangeButton() const { return host->ToolState(screen->BtnChange, tbUserButton); }
  // Each exact match adds 1. A message that merely contains the text is not counted, which keeps
  // similar refusals apart.
  int Messages(const char* text) const {
    int n = 0;
    for (const TMessageRecord& m : host->Messages) n += m.Text == text;
    return n;
  }

  TItemEdit* screen = nullptr;
};

TEST_P(ItemScreen, TheLauncherOpensTheScreenThroughTheHost) {
  TForm* form = ItemEditForm(host->MainForm());
  screen = dynamic_cast<TItemEdit*>(form);
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->Visible());
  EXPECT_EQ(screen->FormStyle(), fsMDIChild);
  EXPECT_EQ(screen->Caption(), "科目代码表");
  EXPECT_EQ(screen->Owner(), host->MainForm());
  EXPECT_EQ(acc2::Shape(screen->RootNode), "1[1001 1002 1201]");
  // The root is chosen at opening, so the account grid is current, while the sub-item panel stays
  // hidden and its table closed until an account is picked.
  EXPECT_EQ(screen->CurrentGrid, screen->ItemGrid);
  EXPECT_TRUE(screen->ItemGrid->Visible());
  EXPECT_FALSE(screen->PanelSub->Visible());
  EXPECT_FALSE(screen->SubItemTable->Active());
  ASSERT_EQ(host->UserButtons.size(), 1u);
  EXPECT_EQ(host->UserButtons[0], screen->BtnChange);
  EXPECT_EQ(host->ModuleRequests, (std::vector<AnsiString>{"UpdateInterfaceCode"}));
  EXPECT_EQ(screen->ChangeKind, 255);
  // The ledger kinds are the column's pick list.
  TColumnEh* ledger = screen->ItemGrid->FieldColumns("Ledger");
  // Kinds 0 to 5 make six entries, and positions equal stored values: the text at 3 belongs to
  // ledger 3, the key at 5 is "5".
  ASSERT_EQ(ledger->PickList()->Count(), 6);
  EXPECT_EQ(ledger->PickList()->Strings(3), "存货分类帐");
  EXPECT_EQ(ledger->KeyList()->Strings(5), "5");
  EXPECT_EQ(screen->ItemGrid->TitleLevels(3), (std::vector<AnsiString>{"明细科目", "启用"}));
  // Accounts exist, so nothing is copied; the first row, the class 1, is not in use.
  EXPECT_EQ(Toolbar(screen), "00110111");
  EXPECT_EQ(ChangeButton(), false);  // the current row is a class
  EXPECT_TRUE(screen->ItemGrid->FieldColumns("Id")->ReadOnly());
}

TEST_P(ItemScreen, RightsAreAskedWithThePageCaptionsAndMakeGridsReadOnly) {
  host->Script.DeniedRights = {"Item"};
  ASSERT_NE(Launch(), nullptr);
  std::vector<std::pair<AnsiString, AnsiString>> asked;
  // Gathered as pairs so that one comparison covers the number, the order and the captions of the
  // questions.
  for (const zeltest::RightCall& call : host->RightChecks) asked.push_back({call.Right, call.Caption});
  EXPECT_EQ(asked, (std::vector<std::pair<AnsiString, AnsiString>>{
                       {"Item", "会计科目"}, {"SubItem", "明细科目"}, {"Section", "分类编码"}}));
  EXPECT_TRUE(screen->ItemGrid->ReadOnly());
  EXPECT_TRUE(screen->ItemNotes->ReadOnly());
  EXPECT_FALSE(screen->SubItemGrid->ReadOnly());
  // Only Printer and Preview are left: without the right the grid can still be read and printed.
  EXPECT_EQ(Toolbar(screen), "00000011");
  EXPECT_EQ(ChangeButton(), false);
  Select("1002");
  // Without "Item" the switches stay off, the sub-items stay editable.
  EXPECT_FALSE(screen->UseSubItem->Enabled());
  EXPECT_FALSE(screen->UseSection->Enabled());
  // 1002 opens on its sub-item page, whose right was granted, so Append comes back after being off
  // on the account grid.
  EXPECT_EQ(host->ToolState(screen, tbAppend), true);
}

TEST_P(ItemScreen, WithoutTheSubItemRightOnlyTheSubItemGridIsReadOnly) {
  host->Script.DeniedRights = {"SubItem"};
  // The page needs a row here. On an empty one the two printing buttons are off as well, and
  // 00000011 would not come out.
  SubItem("1002", "01", "工行");
  ASSERT_NE(Launch(), nullptr);
  EXPECT_FALSE(screen->ItemGrid->ReadOnly());
  EXPECT_TRUE(screen->SubItemGrid->ReadOnly());
  EXPECT_FALSE(screen->SectionGrid->ReadOnly());
  Select("1002");
  ASSERT_EQ(screen->CurrentGrid, screen->SubItemGrid);
  EXPECT_EQ(Toolbar(screen), "00000011");
  // A single row does not lock this switch, so it is the missing right that turns it off.
  EXPECT_FALSE(screen->UseSubItem->Enabled());
}

// Each change asks for the right of its table when it is made, not only when the screen opened:
// a right withdrawn meanwhile stores, deletes and re-codes nothing and names itself.
TEST_P(ItemScreen, ChangesAskForTheirRightsWhenTheyAreMade) {
  SubItem("1002", "01", "工行");
  ASSERT_NE(Launch(), nullptr);
  auto count = [&](const char* sql) { return host->Sql(sql).Rows[0][0].AsInteger(); };
  const int accounts = count("SELECT COUNT(*) FROM QM_A_ITEM");
  // Denied only after the launch, so grids and buttons were set up with the right granted and the
  // refusals must come from the actions themselves.
  host->Script.DeniedRights = {"Item"};
  screen->AppendClick();
  screen->ItemTable->FieldByName("Id")->SetAsString("1009");
  screen->ItemTable->FieldByName("Name")->SetAsString("备用金");
  screen->SaveClick();
  // The refused row is still pending and has to be given up before the table moves to another
  // account.
  screen->CancelClick();
  ASSERT_TRUE(screen->ItemTable->Locate("Id", Variant("1001")));
  screen->DeleteClick();
  bool asked = false;
  // Waits for the dialog that would ask for a new code. If it opened, the flag would record it and
  // the dialog would be cancelled.
  host->Script.ModalAnswers.push_back([&](TCustomForm*) {
    asked = true;
    return static_cast<int>(mrCancel);
  });
  screen->BtnChangeClick(screen->BtnChange);
  EXPECT_FALSE(asked) << "no new code is asked for";
  // The unused answer is dropped so that no later dialog picks it up.
  host->Script.ModalAnswers.clear();
  EXPECT_EQ(count("SELECT COUNT(*) FROM QM_A_ITEM"), accounts);
  EXPECT_EQ(Messages("记录 1009 没有保存: 没有会计科目的权限 (Item)"), 1);
  // One from the delete and one from the code change. The refused save puts the row's code in
  // front of its text and is therefore counted apart.
  EXPECT_EQ(Messages("没有会计科目的权限 (Item)"), 2);

  host->Script.DeniedRights = {"SubItem"};
  Select("1002");
  ASSERT_EQ(screen->CurrentGrid, screen->SubItemGrid);
  screen->AppendClick();
  screen->SubItemTable->FieldByName("Id")->SetAsString("02");
  screen->SubItemTable->FieldByName("Name")->SetAsString("建行");
  screen->SaveClick();
  // The 1 is the row 01 seeded before the launch; 02 has not been added.
  EXPECT_EQ(count("SELECT COUNT(*) FROM QM_A_SUBITEM WHERE Item = '1002'"), 1);
  EXPECT_EQ(Messages("记录 02 没有保存: 没有明细科目的权限 (SubItem)"), 1);
}

TEST_P(ItemScreen, AClassAccountShowsOnlyItsExplanation) {
  ASSERT_NE(Launch(), nullptr);
  Select("1");
  EXPECT_TRUE(screen->PanelSub->Visible());
  EXPECT_FALSE(screen->ItemGrid->Visible());
  EXPECT_EQ(screen->PageControl->ActivePage(), screen->ItemExplain);
  EXPECT_FALSE(screen->SubItem->TabVisible());
  EXPECT_FALSE(screen->Section->TabVisible());
  EXPECT_FALSE(screen->UseSubItem->Enabled());
  // The account grid stays current although it is hidden, because the notes shown here are a field
  // of the account row.
  EXPECT_EQ(screen->CurrentGrid, screen->ItemGrid);
  EXPECT_EQ(screen->LabelItemCode->Caption(), "1");
  EXPECT_EQ(screen->LabelItemName->Caption(), "资产");
  EXPECT_EQ(screen->ItemNotes->Text(), "流动资产");
  // Nothing to append on the explanation page; its notes can be printed.
  EXPECT_EQ(host->ToolState(screen, tbAppend), false);
  EXPECT_EQ(host->ToolState(screen, tbPrinter), true);
  EXPECT_EQ(ChangeButton(), false);
  // Here the notes control is printed instead of a grid, with the code and name of the account as
  // the title.
  screen->PreviewClick();
  ASSERT_EQ(host->Prints.size(), 1u);
  EXPECT_EQ(host->Prints[0].Control, screen->ItemNotes);
  EXPECT_EQ(host->Prints[0].Title, "1 资产");
  EXPECT_EQ(host->Prints[0].Subtitle, "科目说明:");
  EXPECT_TRUE(host->Prints[0].Preview);

  // Blank notes print nothing.
  host->Sql("UPDATE QM_A_ITEM SET Notes = '  ' WHERE Id = '1'");
  // The notes were changed in the database behind the open screen, so it is closed and launched
  // again to read them. Two blanks count as no text.
  delete screen;
  ASSERT_NE(Launch(), nullptr);
  Select("1");
  EXPECT_EQ(host->ToolState(screen, tbPrinter), false);
}

TEST_P(ItemScreen, APostingAccountShowsItsSubItemAndSectionPages) {
  SubItem("1002", "01", "工行");
  // A second account with a sub-item of the same code: the record count of 1 below shows that the
  // page holds only the rows of the chosen account.
  SubItem("1201", "01", "钢材");
  ASSERT_NE(Launch(), nullptr);
  Select("1002");
  EXPECT_EQ(screen->PageControl->ActivePage(), screen->SubItem);
  EXPECT_TRUE(screen->SubItem->TabVisible());
  EXPECT_TRUE(screen->Section->TabVisible());
  EXPECT_EQ(screen->CurrentGrid, screen->SubItemGrid);
  EXPECT_TRUE(screen->SubItemTable->Active());
  EXPECT_EQ(screen->SubItemTable->RecordCount(), 1);
  // The section page can be seen, but its table stays closed because IsSec is off for 1002.
  EXPECT_FALSE(screen->SectionTable->Active());
  EXPECT_TRUE(screen->UseSubItem->Checked());
  EXPECT_FALSE(screen->UseSection->Checked());
  EXPECT_EQ(screen->LabelItemName->Caption(), "银行存款");
  // The account's titles: its Caption names the notes column, its Kind the section page; its
  // multi-column ledger shows the book column.
  EXPECT_EQ(screen->SubItemGrid->FieldColumns("Notes")->Title()->Caption(), "开户行");
  EXPECT_EQ(screen->Section->Caption(), "部门");
  EXPECT_TRUE(screen->SubItemGrid->FieldColumns("BookCol")->Visible());
  EXPECT_EQ(screen->SubItemGrid->CellText(4, 0), "【不打印】");
  EXPECT_EQ(Toolbar(screen), "00110111");
  EXPECT_EQ(ChangeButton(), true);

  // What the pages have to show for one account. Neither account below has a Caption or Kind of
  // its own, so these are the default titles: ledger 3 gives 计量单位, ledger 0 gives 备注, and both
  // give 分类编码 for the section page.
  struct TitleCase {
    const char* id;
    const char* notes;
    bool bookCol;
    const char* section;
  };
  // The stock kind's sub-items keep their unit of measure in the notes.
  for (const TitleCase& c :
       {TitleCase{"1201", "计量单位", false, "分类编码"}, TitleCase{"1001", "备注", false, "分类编码"}}) {
    SCOPED_TRACE(c.id);
    Select(c.id);
    EXPECT_EQ(screen->SubItemGrid->FieldColumns("Notes")->Title()->Caption(), c.notes);
    EXPECT_EQ(screen->SubItemGrid->FieldColumns("BookCol")->Visible(), c.bookCol);
    EXPECT_EQ(screen->Section->Caption(), c.section);
  }
  // The account without sub-items keeps its tables closed.
  EXPECT_FALSE(screen->SubItemTable->Active());
  // The loop ended on 1001, whose closed sub-item table leaves every button off, the printing ones
  // included.
  EXPECT_EQ(Toolbar(screen), "00000000");

  // The page chosen stays while moving between posting accounts.
  Select("1002");
  screen->PageControl->UserSelectTab(screen->ItemExplain);
  EXPECT_EQ(screen->CurrentGrid, screen->ItemGrid);
  EXPECT_EQ(screen->ItemNotes->Text(), "银行的存款");
  // A posting account opened on its sub-item page above, so finding the explanation page here
  // shows that the user's choice was kept.
  Select("1201");
  EXPECT_EQ(screen->PageControl->ActivePage(), screen->ItemExplain);
}

TEST_P(ItemScreen, TheIdColumnTakesTypingOnlyOnANewRowOrAnEmptyTable) {
  SubItem("1002", "01", "工行");
  ASSERT_NE(Launch(), nullptr);
  TColumnEh* id = screen->ItemGrid->FieldColumns("Id");
  EXPECT_TRUE(id->ReadOnly());
  screen->AppendClick();
  EXPECT_FALSE(id->ReadOnly());
  // Only Open and Save are compared. Save comes on with the new row, Open stays off because
  // accounts exist.
  EXPECT_EQ(Toolbar(screen).substr(0, 2), "01");
  screen->CancelClick();
  EXPECT_TRUE(id->ReadOnly());
  EXPECT_EQ(Toolbar(screen).substr(0, 2), "00");

  Select("1001");  // no sub-items
  screen->UseSubItem->UserClick();
  ASSERT_TRUE(screen->SubItemTable->Active());
  EXPECT_TRUE(screen->SubItemTable->IsEmpty());
  // No row has been appended here; the empty table alone opens the column for typing.
  EXPECT_FALSE(screen->SubItemGrid->FieldColumns("Id")->ReadOnly());
  EXPECT_EQ(Toolbar(screen), "10100000");  // an empty page may be copied from another account set
}

TEST_P(ItemScreen, SwitchesOfAnAccountWithoutBalancesOnlyChangeItsFlags) {
  ASSERT_NE(Launch(), nullptr);
  Select("1001");
  ASSERT_TRUE(screen->UseSubItem->Enabled());
  EXPECT_FALSE(screen->UseSection->Enabled());  // sections only under sub-items
  screen->UseSubItem->UserClick();
  EXPECT_EQ(Count("SELECT IsSub FROM QM_A_ITEM WHERE Id = '1001'"), 1);
  // The tree node carries its own record of the account. A flag changed only in the table would
  // leave the two apart.
  EXPECT_TRUE(TItemEdit::ItemRecord(screen->FindItemNode(screen->RootNode, "1001"))->IsSub);
  EXPECT_TRUE(screen->SubItemTable->Active());
  EXPECT_TRUE(screen->UseSection->Enabled());
  // 1001 has no balances, so the switch takes effect without asking anything.
  EXPECT_TRUE(host->ModalDialogs.empty());

  screen->PageControl->UserSelectTab(screen->Section);
  EXPECT_EQ(screen->CurrentGrid, screen->SectionGrid);
  screen->UseSection->UserClick();
  EXPECT_EQ(Count("SELECT IsSec FROM QM_A_ITEM WHERE Id = '1001'"), 1);
  EXPECT_TRUE(screen->SectionTable->Active());
  EXPECT_FALSE(screen->UseSubItem->Enabled());  // not off while sections are on

  // A sub-item posted through the page belongs to the account and marks it used.
  screen->PageControl->UserSelectTab(screen->SubItem);
  screen->AppendClick();
  screen->SubItemTable->FieldByName("Id")->SetAsString("01");
  screen->SubItemTable->FieldByName("Name")->SetAsString("零用");
  screen->SaveClick();
  // The test typed only the code and the name. Account set 1, the account 1001 and BookCol 0 have
  // to be filled in by the screen.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_SUBITEM WHERE Inc = 1 AND Item = '1001' AND Id = '01' AND BookCol = 0"),
            1);
  // IndexOf gives -1 for a missing code, so 0 or more means that the account is now on the list of
  // those in use.
  EXPECT_GE(screen->UsedItems->IndexOf("1001"), 0);

  // Sections off, then sub-items off with one stored row: only the flags change.
  screen->PageControl->UserSelectTab(screen->Section);
  // The order is forced: while sections are on, the switch for sub-items is disabled and could not
  // be clicked next.
  screen->UseSection->UserClick();
  EXPECT_EQ(Count("SELECT IsSec FROM QM_A_ITEM WHERE Id = '1001'"), 0);
  ASSERT_TRUE(screen->UseSubItem->Enabled());
  screen->PageControl->UserSelectTab(screen->SubItem);
  screen->UseSubItem->UserClick();
  EXPECT_EQ(Count("SELECT IsSub FROM QM_A_ITEM WHERE Id = '1001'"), 0);
  // Switching off closes the page but keeps the stored sub-item; nothing is deleted.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_SUBITEM WHERE Item = '1001'"), 1);
  EXPECT_FALSE(screen->SubItemTable->Active());
}

TEST_P(ItemScreen, SwitchesAreOffWhileThePageHoldsTwoRows) {
  SubItem("1002", "01", "工行");
  SubItem("1002", "02", "农行");
  ASSERT_NE(Launch(), nullptr);
  Select("1002");
  // Two rows lock this switch together with its label, where a single row would leave it on. The
  // section page is empty, so its own switch is not affected.
  EXPECT_FALSE(screen->UseSubItem->Enabled());
  EXPECT_FALSE(screen->LabelUseSub->Enabled());
  EXPECT_TRUE(screen->UseSection->Enabled());
}

TEST_P(ItemScreen, AnAccountWithBalancesKeepsItsSwitchesUntilItsRecordsCanMove) {
  Balance("1001");
  ASSERT_NE(Launch(), nullptr);
  Select("1001");
  screen->UseSubItem->UserClick();
  // The click is undone because 1001 has a balance row: the box goes back to unchecked and the
  // stored flag stays 0.
  EXPECT_FALSE(screen->UseSubItem->Checked());
  EXPECT_EQ(Count("SELECT IsSub FROM QM_A_ITEM WHERE Id = '1001'"), 0);
}

// A delete passes two checks. A code in the balances is known to the screen beforehand and turns
// the button off; a code only in the voucher lines is found when the delete is tried. The three
// sub-items cover the first check, the second one and a free entry.
TEST_P(ItemScreen, EntriesInUseCannotBeDeleted) {
  SubItem("1002", "01", "工行");  // in the balances
  SubItem("1002", "02", "农行");  // in the voucher lines only
  SubItem("1002", "03", "建行");  // nowhere
  Balance("1002", "01");
  BookLine("01", "1002", "02");
  ASSERT_NE(Launch(), nullptr);
  Select("1002");
  ASSERT_TRUE(screen->SubItemTable->Locate("Id", "01"));
  EXPECT_EQ(host->ToolState(screen, tbDelete), false);
  EXPECT_TRUE(screen->SubItemGrid->FieldColumns("IsClass")->ReadOnly());
  // Even when asked, it stays.
  screen->DeleteClick();
  EXPECT_EQ(Messages(Referenced), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_SUBITEM WHERE Id = '01'"), 1);

  ASSERT_TRUE(screen->SubItemTable->Locate("Id", "02"));
  EXPECT_EQ(host->ToolState(screen, tbDelete), true);
  // The class flag follows the same list as the button, so a sub-item found only in voucher lines
  // can still be changed here.
  EXPECT_FALSE(screen->SubItemGrid->FieldColumns("IsClass")->ReadOnly());
  screen->DeleteClick();
  // The messages add up over the test: this refusal makes 2, and the delete of 03 below has to
  // leave it at 2.
  EXPECT_EQ(Messages(Referenced), 2);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_SUBITEM WHERE Id = '02'"), 1);

  ASSERT_TRUE(screen->SubItemTable->Locate("Id", "03"));
  screen->DeleteClick();
  EXPECT_EQ(Messages(Referenced), 2);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_SUBITEM WHERE Id = '03'"), 0);
  EXPECT_EQ(screen->SubItemTable->RecordCount(), 2);
}

TEST_P(ItemScreen, ASectionInTheVoucherLinesIsRefused) {
  // Set before the launch, because with IsSec off the section table would stay closed and hold no
  // rows to locate.
  host->Sql("UPDATE QM_A_ITEM SET IsSec = 1 WHERE Id = '1002'");
  SubItem("1002", "01", "工行");
  Section("1002", "A", "一部");
  Section("1002", "B", "二部");
  BookLine("01", "1002", "01", "A");
  ASSERT_NE(Launch(), nullptr);
  Select("1002");
  screen->PageControl->UserSelectTab(screen->Section);
  ASSERT_EQ(screen->CurrentGrid, screen->SectionGrid);
  ASSERT_TRUE(screen->SectionTable->Locate("Id", "A"));
  screen->DeleteClick();
  EXPECT_EQ(Messages(Referenced), 1);
  ASSERT_TRUE(screen->SectionTable->Locate("Id", "B"));
  screen->DeleteClick();
  // Two sections were stored and one is left; the next count shows that it is the referenced A.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_SECTION"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_SECTION WHERE Id = 'A'"), 1);
}

TEST_P(ItemScreen, CodesWithQuotesStayValues) {
  Account("a'b", "引号");
  // Inside an SQL literal a quote is written twice, so 'a''b' means the code a'b. The insert
  // helpers pass codes as parameters and need no doubling.
  host->Sql("UPDATE QM_A_ITEM SET IsSub = 1 WHERE Id = 'a''b'");
  SubItem("a'b", "x'1", "甲");
  SubItem("a'b", "x2", "乙");
  Balance("a'b", "x'1");
  ASSERT_NE(Launch(), nullptr);
  Select("a'b");
  ASSERT_TRUE(screen->SubItemTable->Active());
  EXPECT_EQ(screen->SubItemTable->RecordCount(), 2);
  // Only x'1 has a balance, so it stands first in the list, with its quote unchanged.
  EXPECT_EQ(screen->UsedSubItems->IndexOf("x'1"), 0);
  ASSERT_TRUE(screen->SubItemTable->Locate("Id", "x'1"));
  EXPECT_EQ(host->ToolState(screen, tbDelete), false);
  ASSERT_TRUE(screen->SubItemTable->Locate("Id", "x2"));
  // Looking for references and deleting both involve the quoted account code, so a code pasted
  // into the SQL text would break the statement here.
  screen->DeleteClick();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_SUBITEM WHERE Item = 'a''b'"), 1);
}

TEST_P(ItemScreen, ASubItemWhoseReferencesCannotBeCountedStays) {
  SubItem("1002", "01", "工行");
  ASSERT_NE(Launch(), nullptr);
  Select("1002");
  // Set only after the account is open, so that opening is not disturbed. Pos counts from 1 and
  // gives 0 when the text is absent, so the statements containing COUNT(*) are the ones that fail.
  host->Script.FailStatement = [](const AnsiString& sql) { return sql.Pos("COUNT(*)") > 0; };
  // A count that fails must not be taken for zero references, so the row has to stay.
  screen->DeleteClick();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_SUBITEM WHERE Id = '01'"), 1);
  EXPECT_EQ(screen->SubItemTable->RecordCount(), 1);
}

TEST_P(ItemScreen, DeletingTheLastSubItemFreesTheAccount) {
  Account("1003", "其他");
  host->Sql("UPDATE QM_A_ITEM SET IsSub = 1 WHERE Id = '1003'");
  SubItem("1003", "01", "甲");
  ASSERT_NE(Launch(), nullptr);
  ASSERT_TRUE(screen->ItemTable->Locate("Id", "1003"));
  // Its one sub-item puts 1003 among the accounts in use, and the account grid offers no delete
  // for it.
  EXPECT_EQ(host->ToolState(screen, tbDelete), false);
  Select("1003");
  // The sub-item page is current now, so this click deletes sub-item 01 and not the account.
  screen->DeleteClick();
  EXPECT_EQ(screen->UsedItems->IndexOf("1003"), -1);
  // The toolbar speaks for the current grid, so the root is chosen again before Delete is read for
  // the account.
  SelectRoot();
  ASSERT_TRUE(screen->ItemTable->Locate("Id", "1003"));
  EXPECT_EQ(host->ToolState(screen, tbDelete), true);
}

TEST_P(ItemScreen, AnAccountTheServerStillUsesIsRefused) {
  BookLine("01", "1001");
  ASSERT_NE(Launch(), nullptr);
  ASSERT_TRUE(screen->ItemTable->Locate("Id", "1001"));
  EXPECT_EQ(host->ToolState(screen, tbDelete), true);  // not in the lists: the server decides
  screen->DeleteClick();
  EXPECT_EQ(Messages(Referenced), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_ITEM WHERE Id = '1001'"), 1);
  // The node has to survive as well, or the tree would lose an account that the table still holds.
  EXPECT_NE(screen->FindItemNode(screen->RootNode, "1001"), nullptr);
  EXPECT_EQ(screen->ItemTable->State(), dsBrowse);
}

TEST_P(ItemScreen, ABadAccountRowSaysWhyAndStaysForCorrection) {
  ASSERT_NE(Launch(), nullptr);
  // One refused input: name labels the trace, reason is the part of the message that has to
  // appear.
  struct BadRow {
    const char* name;
    const char* id;
    int ledger;
    const char* reason;
  };
  // Each row breaks a single rule and is valid otherwise, so the message can only name that one.
  // Ledger 6 is the first value past the range.
  const BadRow rows[] = {
      {"a duplicate code", "1001", 0, "代码已经存在"},
      {"a code with a blank", "10 3", 0, "代码中不能有空格"},
      {"an empty code", "", 0, "代码不能为空"},
      {"a ledger kind outside 0 to 5", "1003", 6, "帐页格式只能是 0 到 5"},
  };
  for (const BadRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Every round starts without messages and, through the cancel at its end, without a pending
    // row, so one case cannot pass on the result of another.
    host->Messages.clear();
    screen->AppendClick();
    screen->ItemTable->FieldByName("Id")->SetAsString(row.id);
    screen->ItemTable->FieldByName("Name")->SetAsString("名称");
    screen->ItemTable->FieldByName("Ledger")->SetAsInteger(row.ledger);
    screen->SaveClick();
    ASSERT_EQ(host->Messages.size(), 1u);
    // A position above 0 means that the text is contained. The whole message is printed if it is
    // not.
    EXPECT_GT(host->Messages[0].Text.Pos(row.reason), 0) << host->Messages[0].Text;
    EXPECT_GT(host->Messages[0].Text.Pos("没有保存"), 0) << host->Messages[0].Text;
    // The typed row stays for a correction.
    EXPECT_EQ(screen->ItemTable->State(), dsInsert);
    EXPECT_EQ(screen->ItemTable->FieldByName("Id")->AsString(), row.id);
    EXPECT_EQ(host->ToolState(screen, tbSave), true);
    // The four are the seeded accounts 1, 1001, 1002 and 1201.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_ITEM WHERE Inc = 1"), 4);
    screen->CancelClick();
    EXPECT_EQ(screen->ItemTable->State(), dsBrowse);
  }
  // The refused duplicate has not replaced the name of the stored 1001.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_ITEM WHERE Id = '1001' AND Name = '现金'"), 1);
  EXPECT_EQ(acc2::Shape(screen->RootNode), "1[1001 1002 1201]");

  // Corrected, the same row goes in.
  host->Messages.clear();
  screen->AppendClick();
  screen->ItemTable->FieldByName("Id")->SetAsString("1001");
  screen->ItemTable->FieldByName("Name")->SetAsString("零用现金");
  screen->SaveClick();
  ASSERT_EQ(host->Messages.size(), 1u);
  // The row is still being inserted after the refusal, so a new code is all it needs. The message
  // count stays at 1 because the second save succeeds.
  screen->ItemTable->FieldByName("Id")->SetAsString("1009");
  screen->SaveClick();
  EXPECT_EQ(host->Messages.size(), 1u);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_ITEM WHERE Id = '1009' AND Name = '零用现金'"), 1);

  // A name of blanks is a name the table holds.
  screen->AppendClick();
  screen->ItemTable->FieldByName("Id")->SetAsString("1003");
  screen->ItemTable->FieldByName("Name")->SetAsString("   ");
  screen->SaveClick();
  // Blanks are accepted in a name, unlike in a code, so no message is added.
  EXPECT_EQ(host->Messages.size(), 1u);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_ITEM WHERE Inc = 1 AND Id = '1003'"), 1);

  // A code typed wider than the column is not cut into another code.
  screen->AppendClick();
  // Typed through the grid cells and not set on the field, since the limit concerns what a user
  // types: 10041 has five characters and the column takes four.
  int row = screen->ItemGrid->CurrentRow();
  screen->ItemGrid->UserEnterCell(0, row, "10041");  // cut, it would be the new code 1004
  screen->ItemGrid->UserEnterCell(1, row, "太长");
  screen->SaveClick();
  // The list was last cleared before the duplicate 1001, so that refusal is entry 0 and this one
  // is entry 1.
  ASSERT_EQ(host->Messages.size(), 2u);
  EXPECT_GT(host->Messages[1].Text.Pos("代码太长, 最多 4 位"), 0) << host->Messages[1].Text;
  EXPECT_EQ(screen->ItemTable->State(), dsInsert);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_ITEM WHERE Id = '1004'"), 0);
  screen->CancelClick();

  // An edit of a stored row that is refused stays on the screen until it is corrected or cancelled.
  ASSERT_TRUE(screen->ItemTable->Locate("Id", "1001"));
  screen->ItemTable->Edit();
  // On a stored row the refusal leaves the table in dsEdit instead of dsInsert, and the cancel
  // below brings back the stored ledger 0.
  screen->ItemTable->FieldByName("Ledger")->SetAsInteger(9);
  screen->SaveClick();
  ASSERT_EQ(host->Messages.size(), 3u);
  EXPECT_EQ(screen->ItemTable->State(), dsEdit);
  screen->CancelClick();
  EXPECT_EQ(screen->ItemTable->FieldByName("Ledger")->AsInteger(), 0);
  EXPECT_EQ(screen->FindItemNode(screen->RootNode, "1001")->Text(), "1001 现金");
}

TEST_P(ItemScreen, ABadSubItemRowSaysWhy) {
  ASSERT_NE(Launch(), nullptr);
  Select("1201");
  screen->AppendClick();
  int row = screen->SubItemGrid->CurrentRow();
  // Nine characters, one more than allowed. The same pending row is corrected to exactly eight
  // further down and then used for the range checks.
  screen->SubItemGrid->UserEnterCell(0, row, "123456789");
  screen->SubItemGrid->UserEnterCell(1, row, "九位");
  screen->SaveClick();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_SUBITEM"), 0);
  ASSERT_EQ(host->Messages.size(), 1u);
  EXPECT_GT(host->Messages[0].Text.Pos("代码太长, 最多 8 位"), 0) << host->Messages[0].Text;
  screen->SubItemGrid->UserEnterCell(0, row, "12345678");
  // The ledger column at both ends of -9 to 9.
  for (int column : {10, -10}) {
    // Keeps just the first message, so that each refused value adds one and its text is found at
    // index 1.
    host->Messages.resize(1);
    screen->SubItemTable->FieldByName("BookCol")->SetAsInteger(column);
    screen->SaveClick();
    ASSERT_EQ(host->Messages.size(), 2u) << column;
    EXPECT_GT(host->Messages[1].Text.Pos("-9 到 9"), 0) << host->Messages[1].Text;
  }
  // The limits themselves are accepted: the pending row goes in with -9, and a second row follows
  // with 9.
  screen->SubItemTable->FieldByName("BookCol")->SetAsInteger(-9);
  screen->SaveClick();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_SUBITEM WHERE Item = '1201' AND Id = '12345678' AND BookCol = -9"), 1);
  screen->AppendClick();
  screen->SubItemTable->FieldByName("Id")->SetAsString("9");
  screen->SubItemTable->FieldByName("Name")->SetAsString("九");
  screen->SubItemTable->FieldByName("BookCol")->SetAsInteger(9);
  screen->SaveClick();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_SUBITEM WHERE Item = '1201' AND Id = '9' AND BookCol = 9"), 1);
  ASSERT_EQ(host->Messages.size(), 2u);

  // A refused row pending when another account is chosen goes, with its reason shown.
  screen->AppendClick();
  screen->SubItemTable->FieldByName("Id")->SetAsString("0 1");
  screen->SubItemTable->FieldByName("Name")->SetAsString("空格");
  Select("1001");
  ASSERT_EQ(host->Messages.size(), 3u);
  EXPECT_GT(host->Messages[2].Text.Pos("空格"), 0) << host->Messages[2].Text;
  EXPECT_GT(host->Messages[2].Text.Pos("已经取消"), 0) << host->Messages[2].Text;
  // The two are 12345678 and 9; the row with the blank in its code was never stored.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_SUBITEM"), 2);
}

// A refused account row pending when another account is chosen: the message says why and that it is
// given up, and the screen shows the chosen account whole.
TEST_P(ItemScreen, ARefusedAccountRowIsGivenUpWhenAnotherAccountIsChosen) {
  ASSERT_NE(Launch(), nullptr);
  SelectRoot();
  screen->AppendClick();
  screen->ItemTable->FieldByName("Id")->SetAsString("1009");
  screen->ItemTable->FieldByName("Name")->SetAsString("坏的");
  screen->ItemTable->FieldByName("Ledger")->SetAsInteger(9);
  screen->SaveClick();
  ASSERT_EQ(host->Messages.size(), 1u);
  EXPECT_EQ(screen->ItemTable->State(), dsInsert);
  // The first save left the row pending with one message. Choosing another account tries to store
  // it again, which gives the second message, this time with the cancellation.
  Select("1001");
  ASSERT_EQ(host->Messages.size(), 2u);
  EXPECT_GT(host->Messages[1].Text.Pos("已经取消"), 0) << host->Messages[1].Text;
  EXPECT_EQ(screen->ItemTable->State(), dsBrowse);
  // The account table has to stand on the chosen account after the cancel, as its row feeds the
  // notes of the panel.
  EXPECT_EQ(screen->ItemTable->FieldByName("Id")->AsString(), "1001");
  EXPECT_EQ(screen->LabelItemCode->Caption(), "1001");
  EXPECT_TRUE(screen->PanelSub->Visible());
  EXPECT_FALSE(screen->ItemGrid->Visible());
  EXPECT_TRUE(screen->SubItem->TabVisible());
  EXPECT_EQ(screen->CurrentGrid, screen->SubItemGrid);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_ITEM WHERE Id = '1009'"), 0);
}

TEST_P(ItemScreen, OpenCopiesTheAccountsOfAnotherAccountSet) {
  // Open is offered only on an empty page, so the seeded accounts of set 1 are removed before the
  // launch.
  host->Sql("DELETE FROM QM_A_ITEM WHERE Inc = 1");
  Account("1", "资产", true, 0, 2);
  Account("1001", "现金", false, 2, 2);
  Account("2", "负债", false, 0, 2);
  Account("9 9", "空格", false, 0, 2);  // the other set holds a code this screen does not store
  host->Sql("UPDATE QM_A_ITEM SET Notes = 'n', Caption = 'c' WHERE Inc = 2 AND Id = '1001'");
  host->Script.SelectIncAnswers = {2};
  ASSERT_NE(Launch(), nullptr);
  EXPECT_EQ(host->ToolState(screen, tbOpen), true);
  screen->OpenClick();
  ASSERT_EQ(host->SelectIncCalls.size(), 1u);
  EXPECT_EQ(host->SelectIncCalls[0].TableName, "QM_A_ITEM");
  EXPECT_EQ(host->SelectIncCalls[0].KeyField, "Inc");
  EXPECT_EQ(host->SelectIncCalls[0].Caption, "会计科目");
  // Three of the four rows arrive; the code 9 9 breaks the rule against blanks, which holds for
  // copied rows as for typed ones.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_ITEM WHERE Inc = 1"), 3);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_ITEM WHERE Inc = 1 AND Id = '1001' AND Ledger = 2 AND Notes = 'n' "
                  "AND Caption = 'c'"),
            1);
  // The tree follows the copied rows: 1001 hangs below the class 1, with whose code it begins, and
  // 2 stands beside it.
  EXPECT_EQ(acc2::Shape(screen->RootNode), "1[1001] 2");
  EXPECT_EQ(screen->ItemTable->RecNo(), 1);
  // The page is no longer empty, so a second copy is not offered.
  EXPECT_EQ(host->ToolState(screen, tbOpen), false);
  // The row not copied is named, once, with its reason.
  ASSERT_EQ(host->Messages.size(), 1u);
  EXPECT_EQ(host->Messages[0].Text, "1 条记录没有复制:\n记录 9 9 没有保存: 代码中不能有空格");
}

TEST_P(ItemScreen, OpenCopiesOnlyTheSubItemsOfTheSameAccountAndSkipsExistingOnes) {
  Account("1201", "存货", false, 3, 2);
  Account("1002", "银行", false, 0, 2);
  SubItem("1201", "01", "钢材", 2);
  SubItem("1201", "02", "木材", 2);
  // Belongs to another account of set 2 and must not come over with the sub-items of 1201.
  SubItem("1002", "09", "别的", 2);
  // The answers are used up in order: 0 is a cancelled choice, 2 picks account set 2.
  host->Script.SelectIncAnswers = {0, 2};
  ASSERT_NE(Launch(), nullptr);
  Select("1201");
  screen->OpenClick();  // cancelled
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_SUBITEM WHERE Inc = 1"), 0);
  screen->OpenClick();
  ASSERT_EQ(host->SelectIncCalls.size(), 2u);
  EXPECT_EQ(host->SelectIncCalls[1].TableName, "QM_A_SUBITEM");
  EXPECT_EQ(host->SelectIncCalls[1].Caption, "明细科目");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_SUBITEM WHERE Inc = 1 AND Item = '1201'"), 2);
  // The same number without the account condition shows that sub-item 09 of 1002 was left out.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_SUBITEM WHERE Inc = 1"), 2);
  EXPECT_EQ(screen->SubItemTable->RecordCount(), 2);
  EXPECT_FALSE(screen->UseSubItem->Enabled());  // two rows now
}

TEST_P(ItemScreen, ChangeableClassCellsAreDrawnInTheEnabledColours) {
  Balance("1001");
  // A striking colour for the enabled background, so that a cell painted with it can be told from
  // an ordinary one.
  host->Script.Colors[ucEnableBack] = clLime;
  ASSERT_NE(Launch(), nullptr);
  TDBGridEh* grid = screen->ItemGrid;
  int isClass = grid->FieldColumns("IsClass")->Index();
  // Row 1 is 1001 (in use), row 2 is 1002 (keeps sub-items), row 3 is 1201.
  EXPECT_NE(grid->PaintCell(isClass, 1).BrushColor, clLime);
  EXPECT_NE(grid->PaintCell(isClass, 2).BrushColor, clLime);
  // Keeping sub-items is what ties 1201 to being a posting account. With the flag cleared and no
  // balance its class cell may change, and the screen is opened again to read that.
  host->Sql("UPDATE QM_A_ITEM SET IsSub = 0 WHERE Id = '1201'");
  delete screen;
  ASSERT_NE(Launch(), nullptr);
  // The former grid went with the deleted form, so the pointer has to be taken again. The column
  // index is a plain number and stays usable.
  grid = screen->ItemGrid;
  EXPECT_EQ(grid->PaintCell(isClass, 3).BrushColor, clLime);
  // The neighbouring cell of the same row keeps its usual colour: the highlight belongs to the
  // class column alone.
  EXPECT_NE(grid->PaintCell(isClass - 1, 3).BrushColor, clLime);
}

TEST_P(ItemScreen, EachPagePrintsItsOwnGridAndTitles) {
  SubItem("1002", "01", "工行");
  Section("1002", "A", "一部");
  host->Sql("UPDATE QM_A_ITEM SET IsSec = 1 WHERE Id = '1002'");
  ASSERT_NE(Launch(), nullptr);
  // No account has been chosen yet, so this prints the account grid.
  screen->PrinterClick();
  Select("1002");
  screen->PreviewClick();
  screen->PageControl->UserSelectTab(screen->Section);
  ASSERT_EQ(screen->CurrentGrid, screen->SectionGrid);
  screen->PrinterClick();
  // The jobs are listed in the order of the clicks: accounts, sub-items, sections.
  ASSERT_EQ(host->Prints.size(), 3u);
  EXPECT_EQ(host->Prints[0].Control, screen->ItemGrid);
  EXPECT_EQ(host->Prints[0].Title, "科目代码表");
  EXPECT_EQ(host->Prints[0].Subtitle, "测试单位");
  EXPECT_FALSE(host->Prints[0].Preview);
  EXPECT_EQ(host->Prints[1].Control, screen->SubItemGrid);
  EXPECT_EQ(host->Prints[1].Title, "明细科目");
  EXPECT_EQ(host->Prints[1].Subtitle, "1002 银行存款");
  EXPECT_TRUE(host->Prints[1].Preview);
  EXPECT_EQ(host->Prints[2].Control, screen->SectionGrid);
  // The section page prints under the Kind of 1002, while the sub-item page above uses its general
  // title.
  EXPECT_EQ(host->Prints[2].Title, "部门");
  EXPECT_EQ(host->Prints[2].Subtitle, "1002 银行存款");
}

// A TEST_P runs only once its suite is instantiated; this gives each test above one run per
// server.
ZEL_INSTANTIATE_BOTH_SERVERS(ItemScreen);

}  // namespace
