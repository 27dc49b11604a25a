// The account tree of the chart of accounts: built once in code order by prefix nesting, then kept
// in step with the account table (a new class adopting its followers, a class turning into a
// posting account, deletes, code changes), with its node records, images and state mark.
#include <gtest/gtest.h>

#include "accounts/Itemedits.h"
#include "module/codescreens/ChartFixture.h"

namespace {

class AccountTree : public acc2::ChartTest {
 protected:
  TItemEdit* Launch() {
    screen = dynamic_cast<TItemEdit*>(ItemEditForm(host->MainForm()));
    return screen;
  }
  // Posts an account through the screen's toolbar, as a user on the account grid would.
  void PostAccount(const char* id, const char* name, bool isClass = false) {
    screen->AppendClick();
    screen->ItemTable->FieldByName("Id")->SetAsString(id);
    screen->ItemTable->FieldByName("Name")->SetAsString(name);
    screen->ItemTable->FieldByName("IsClass")->SetAsInteger(isClass ? 1 : 0);
    screen->SaveClick();
  }
  void SetClass(const char* id, bool isClass) {
    ASSERT_TRUE(screen->ItemTable->Locate("Id", id));
    screen->ItemTable->Edit();
    screen->ItemTable->FieldByName("IsClass")->SetAsInteger(isClass ? 1 : 0);
    screen->SaveClick();
  }
  std::string Tree() const { return acc2::Shape(screen->RootNode); }

  TItemEdit* screen = nullptr;
};

struct NestingCase {
  const char* name;
  std::vector<std::pair<const char*, bool>> accounts;  // code, class
  const char* shape;
};

TEST_P(AccountTree, BuildsTheTreeByPrefixNesting) {
  const NestingCase cases[] = {
      {"classes nest their prefixed followers",
       {{"1", true}, {"10", true}, {"1001", false}, {"11", false}},
       "1[10[1001] 11]"},
      {"a posting account takes no children",
       {{"1", false}, {"10", true}, {"1001", false}, {"11", false}},
       "1 10[1001] 11"},
      {"under the nearest earlier class with the prefix",
       {{"1", true}, {"101", false}, {"1011", false}},
       "1[101 1011]"},
      {"no class prefix: at the root",
       {{"101", false}, {"1011", false}, {"2", true}, {"3001", false}},
       "101 1011 2 3001"},
      {"deeper classes close again",
       {{"1", true}, {"10", true}, {"1001", false}, {"11", true}, {"1101", false}, {"2", false}},
       "1[10[1001] 11[1101]] 2"},
  };
  for (const NestingCase& c : cases) {
    SCOPED_TRACE(c.name);
    host->Sql("DELETE FROM QM_A_ITEM");
    for (const auto& [id, isClass] : c.accounts) Account(id, id, isClass);
    ASSERT_NE(Launch(), nullptr);
    EXPECT_EQ(Tree(), c.shape);
    delete screen;
  }
}

TEST_P(AccountTree, NodesCarryTheRecordTextAndImagesOfTheirAccount) {
  Currency();
  Account("1", "资产", true);
  Account("1001", "现金", false, 3);
  host->Sql("UPDATE QM_A_ITEM SET IsSub = 1, Caption = ' 单位 ', Kind = '部门' WHERE Id = '1001'");
  Balance("1001");
  ASSERT_NE(Launch(), nullptr);
  TTreeNode* cls = screen->RootNode->getFirstChild();
  TTreeNode* cash = cls->getFirstChild();
  EXPECT_EQ(screen->RootNode->Text(), "会计科目");
  EXPECT_EQ(TItemEdit::ItemRecord(screen->RootNode), nullptr);
  EXPECT_EQ(cash->Text(), "1001 现金");
  _ZELItemStruct* r = TItemEdit::ItemRecord(cash);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Id, "1001");
  EXPECT_TRUE(r->IsSub);
  EXPECT_FALSE(r->IsSec);
  EXPECT_FALSE(r->IsClass);
  EXPECT_TRUE(r->Used);  // it had balance rows when the screen was opened
  EXPECT_EQ(r->Ledger, 3);
  EXPECT_EQ(r->Caption, " 单位 ");  // as stored
  EXPECT_EQ(r->Kind, "部门");
  EXPECT_FALSE(TItemEdit::ItemRecord(cls)->Used);

  EXPECT_EQ(cash->ImageIndex(), screen->ItemImage);
  EXPECT_EQ(cash->SelectedIndex(), screen->ItemImage);
  EXPECT_TRUE(screen->RootNode->Expanded());
  EXPECT_EQ(screen->RootNode->ImageIndex(), screen->FolderImage + 1);
  EXPECT_EQ(cls->ImageIndex(), screen->FolderImage);
  screen->ItemTree->UserExpand(cls);
  EXPECT_EQ(cls->ImageIndex(), screen->FolderImage + 1);
  EXPECT_EQ(cls->SelectedIndex(), screen->FolderImage + 1);
  screen->ItemTree->UserCollapse(cls);
  EXPECT_EQ(cls->ImageIndex(), screen->FolderImage);

  // The state mark follows the selection.
  screen->ItemTree->UserExpand(cls);
  screen->ItemTree->UserSelect(cash);
  EXPECT_EQ(cash->StateIndex(), screen->StateImage);
  screen->ItemTree->UserSelect(cls);
  EXPECT_EQ(cash->StateIndex(), -1);
  EXPECT_EQ(cls->StateIndex(), screen->StateImage);
}

TEST_P(AccountTree, AnAccountSetWithoutAccountsShowsOnlyTheCollapsedRoot) {
  ASSERT_NE(Launch(), nullptr);
  EXPECT_FALSE(screen->RootNode->HasChildren());
  EXPECT_FALSE(screen->RootNode->Expanded());
  EXPECT_EQ(host->ToolState(screen, tbOpen), true);
  EXPECT_EQ(host->ToolState(screen, tbAppend), true);
}

TEST_P(AccountTree, APostedAccountGoesInCodeOrderUnderItsClass) {
  Account("1", "资产", true);
  Account("1002", "银行");
  Account("2", "负债", true);
  ASSERT_NE(Launch(), nullptr);
  PostAccount("1001", "现金");
  PostAccount("3", "权益");
  PostAccount("1003", "其他");
  EXPECT_EQ(Tree(), "1[1001 1002 1003] 2 3");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_ITEM WHERE Inc = 1"), 6);
  // A node posted later never counts as used.
  EXPECT_FALSE(TItemEdit::ItemRecord(screen->FindItemNode(screen->RootNode, "1001"))->Used);

  // Renaming keeps the node and changes its text.
  ASSERT_TRUE(screen->ItemTable->Locate("Id", "1002"));
  screen->ItemTable->Edit();
  screen->ItemTable->FieldByName("Name")->SetAsString("银行存款");
  screen->SaveClick();
  EXPECT_EQ(Tree(), "1[1001 1002 1003] 2 3");
  EXPECT_EQ(screen->FindItemNode(screen->RootNode, "1002")->Text(), "1002 银行存款");
}

TEST_P(AccountTree, ANewClassAdoptsTheAccountsEnteredBeforeIt) {
  Account("1001", "现金");
  Account("2001", "短期借款");
  Account("2002", "应付票据");
  Account("3001", "实收资本");
  ASSERT_NE(Launch(), nullptr);
  PostAccount("20", "流动负债", true);
  EXPECT_EQ(Tree(), "1001 20[2001 2002] 3001");
  TTreeNode* cls = screen->FindItemNode(screen->RootNode, "20");
  EXPECT_EQ(cls->ImageIndex(), screen->FolderImage);
  // Found through their class from now on.
  EXPECT_EQ(screen->FindItemNode(screen->RootNode, "2002")->Parent(), cls);
}

TEST_P(AccountTree, ClassFlagChangesMoveTheChildren) {
  Account("1", "资产", true);
  Account("10", "流动资产", true);
  Account("1001", "现金");
  Account("1002", "银行");
  Account("11", "长期资产");
  ASSERT_NE(Launch(), nullptr);
  ASSERT_EQ(Tree(), "1[10[1001 1002] 11]");

  // A class becoming a posting account: its children move up, after it and before its next sibling.
  SetClass("10", false);
  EXPECT_EQ(Tree(), "1[10 1001 1002 11]");
  EXPECT_EQ(screen->FindItemNode(screen->RootNode, "10")->ImageIndex(), screen->ItemImage);
  EXPECT_FALSE(TItemEdit::ItemRecord(screen->FindItemNode(screen->RootNode, "10"))->IsClass);

  // And back: the followers with its code as prefix are adopted again.
  SetClass("10", true);
  EXPECT_EQ(Tree(), "1[10[1001 1002] 11]");
  EXPECT_EQ(screen->FindItemNode(screen->RootNode, "10")->ImageIndex(), screen->FolderImage);

  // The last child of its parent: the children go to the end of the parent's children.
  SetClass("1", false);
  EXPECT_EQ(Tree(), "1 10[1001 1002] 11");
}

TEST_P(AccountTree, DeletingAClassKeepsItsChildrenOneLevelHigher) {
  Account("1", "资产", true);
  Account("10", "流动资产", true);
  Account("1001", "现金");
  Account("11", "长期资产");
  Account("2", "负债");
  ASSERT_NE(Launch(), nullptr);
  ASSERT_TRUE(screen->ItemTable->Locate("Id", "1"));
  screen->DeleteClick();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_ITEM WHERE Id = '1'"), 0);
  EXPECT_EQ(Tree(), "10[1001] 11 2");
  EXPECT_EQ(screen->FindItemNode(screen->RootNode, "1"), nullptr);
}

TEST_P(AccountTree, DeletingTheSelectedClassMovesTheSelectionWithoutALostStateMark) {
  Account("1", "资产", true);
  Account("1001", "现金");
  ASSERT_NE(Launch(), nullptr);
  TTreeNode* cls = screen->FindItemNode(screen->RootNode, "1");
  screen->ItemTree->UserSelect(cls);  // the explanation page of a class deletes the class itself
  ASSERT_EQ(screen->CurrentGrid, screen->ItemGrid);
  screen->DeleteClick();
  EXPECT_EQ(Tree(), "1001");
  ASSERT_NE(screen->ItemTree->Selected(), nullptr);
  EXPECT_EQ(screen->CurrentNode, screen->ItemTree->Selected());
  EXPECT_EQ(screen->CurrentNode->StateIndex(), screen->StateImage);
}

TEST_P(AccountTree, ACodeChangeTakesTheNodeOutAndInsertsItAgainInCodeOrder) {
  Currency();
  Account("1", "资产", true);
  Account("1001", "现金");
  Account("1002", "银行");
  Account("2", "负债", true);
  Balance("1001");
  ASSERT_NE(Launch(), nullptr);
  // The account 1001 now stands as 2001, as the code change leaves the table.
  host->Sql("INSERT INTO QM_A_ITEM (Inc, Id, Name) VALUES (1, '2001', '现金')");
  host->Sql("UPDATE QM_A_BALANCE SET Item = '2001', ItemList = '2001..' WHERE Item = '1001'");
  host->Sql("DELETE FROM QM_A_ITEM WHERE Id = '1001'");
  screen->ItemTable->Close();
  screen->ItemTable->Open();
  ASSERT_TRUE(screen->ItemTable->Locate("Id", "2001"));
  screen->ReplaceItemNode(screen->RootNode, "1001", "2001");
  EXPECT_EQ(Tree(), "1[1002] 2[2001]");
  TTreeNode* node = screen->FindItemNode(screen->RootNode, "2001");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->Text(), "2001 现金");
  EXPECT_TRUE(TItemEdit::ItemRecord(node)->Used);
  EXPECT_EQ(screen->FindItemNode(screen->RootNode, "1001"), nullptr);
}

ZEL_INSTANTIATE_BOTH_SERVERS(AccountTree);

}  // namespace
