// The tree view as the chart-of-accounts, currency and picker screens use it: node order, moves,
// byte-order sorting, the selection and expansion events and their absence during destruction.
#include <string>
#include <vector>

#include "VclTestSupport.h"
#include "vcl/ComCtrls.h"

namespace vcltest {
namespace {

using Log = std::vector<std::string>;

// The texts of the nodes in tree order, children indented by their level.
std::string Outline(TTreeView* tree) {
  std::string out;
  for (TTreeNode* n = tree->Items()->GetFirstNode(); n; n = n->GetNext())
    out += std::string(static_cast<size_t>(n->Level()) * 2, ' ') + std::string(n->Text()) + "\n";
  return out;
}

class TreeForm : public TForm {
 public:
  explicit TreeForm(TComponent* owner) : TForm(owner) {
    Tree = Add<TTreeView>(this);
    Tree->OnChanging = [this](TObject*, TTreeNode* node, bool& allow) {
      Events.push_back("changing " + Name(node));
      allow = !Refuse;
    };
    Tree->OnChange = [this](TObject*, TTreeNode* node) { Events.push_back("change " + Name(node)); };
    Tree->OnExpanded = [this](TObject*, TTreeNode* node) { Events.push_back("expanded " + Name(node)); };
    Tree->OnCollapsed = [this](TObject*, TTreeNode* node) { Events.push_back("collapsed " + Name(node)); };
    Tree->OnDblClick = [this](TObject*) { Events.push_back("dblclick"); };
  }
  static std::string Name(TTreeNode* node) { return node ? std::string(node->Text()) : "null"; }
  TTreeView* Tree;
  Log Events;
  bool Refuse = false;
};

using TreeView = VclTest;

TEST_F(TreeView, NodesStandInTheOrderTheyWereAddedInsertedAndMoved) {
  auto form = Make<TreeForm>();
  TTreeNodes* items = form->Tree->Items();
  TTreeNode* root = items->AddChild(nullptr, "root");
  TTreeNode* a = items->AddChild(root, "a");
  TTreeNode* c = items->AddChild(root, "c");
  items->Insert(c, "b");
  items->AddChildFirst(root, "first");
  items->AddChild(a, "a1");
  items->Add(root, "second root");
  EXPECT_EQ(Outline(form->Tree), "root\n  first\n  a\n    a1\n  b\n  c\nsecond root\n");
  EXPECT_EQ(items->Count(), 7);
  EXPECT_EQ(items->Item(3)->Text(), "a1");
  EXPECT_EQ(items->Item(3)->AbsoluteIndex(), 3);
  EXPECT_EQ(c->Index(), 3);
  EXPECT_EQ(c->Parent(), root);
  EXPECT_EQ(root->Parent(), nullptr);
  EXPECT_EQ(root->Count(), 4);
  EXPECT_EQ(root->Item(1), a);
  EXPECT_EQ(a->getNextSibling()->Text(), "b");
  EXPECT_EQ(root->getFirstChild()->Text(), "first");
  EXPECT_EQ(items->Item(3)->Level(), 2);
  EXPECT_THROW(items->Item(7), EInvalidOperation);

  // Every attach mode, relative to b.
  TTreeNode* b = a->getNextSibling();
  struct Move {
    TNodeAttachMode Mode;
    const char* Expected;
  };
  for (Move m : {Move{naAddChild, "root\n  first\n  a\n    a1\n  b\n    c\nsecond root\n"},
                 Move{naAddChildFirst, "root\n  first\n  a\n    a1\n  b\n    c\nsecond root\n"},
                 Move{naInsert, "root\n  first\n  a\n    a1\n  c\n  b\nsecond root\n"},
                 Move{naAddFirst, "root\n  c\n  first\n  a\n    a1\n  b\nsecond root\n"},
                 Move{naAdd, "root\n  first\n  a\n    a1\n  b\n  c\nsecond root\n"}}) {
    c->MoveTo(b, m.Mode);
    EXPECT_EQ(Outline(form->Tree), m.Expected) << m.Mode;
  }
  // A node keeps its children when it moves; the top level is the null destination.
  a->MoveTo(nullptr, naAdd);
  EXPECT_EQ(Outline(form->Tree), "root\n  first\n  b\n  c\nsecond root\na\n  a1\n");
  EXPECT_THROW(a->MoveTo(a->getFirstChild(), naAddChild), EInvalidOperation);
  EXPECT_THROW(a->MoveTo(a, naAddChild), EInvalidOperation);
}

TEST_F(TreeView, ANodeThatLosesItsLastChildIsNoLongerExpanded) {
  auto form = Make<TreeForm>();
  TTreeNodes* items = form->Tree->Items();
  TTreeNode* folder = items->AddChild(nullptr, "folder");
  TTreeNode* leaf = items->AddChild(folder, "leaf");
  folder->Expand(false);
  ASSERT_TRUE(folder->Expanded());
  leaf->MoveTo(nullptr, naAdd);
  EXPECT_FALSE(folder->Expanded());
  // A childless node cannot be opened, and nothing fires.
  form->Events.clear();
  folder->SetExpanded(true);
  EXPECT_FALSE(folder->Expanded());
  EXPECT_TRUE(form->Events.empty());
}

TEST_F(TreeView, ASortedTreeKeepsSiblingsInByteOrderOfTheirTexts) {
  auto form = Make<TreeForm>();
  form->Tree->SetSortType(stText);
  TTreeNodes* items = form->Tree->Items();
  TTreeNode* root = items->AddChild(nullptr, "会计科目");
  // Code, blank, name: a code that is a prefix of another sorts first, because the blank is below
  // every digit; lower case after upper case; the Chinese texts after ASCII.
  for (const char* text : {"2001 应付", "1001 现金", "10 流动资产", "101 短期", "1 资产", "B", "a", "中"})
    items->AddChild(root, text);
  EXPECT_EQ(Outline(form->Tree),
            "会计科目\n  1 资产\n  10 流动资产\n  1001 现金\n  101 短期\n  2001 应付\n  B\n  a\n  中\n");
  // Insert "before" and a changed text still land in sorted place.
  items->Insert(root->getFirstChild(), "3 三");
  root->Item(0)->SetText("9 九");
  EXPECT_EQ(Outline(form->Tree),
            "会计科目\n  10 流动资产\n  1001 现金\n  101 短期\n  2001 应付\n  3 三\n  9 九\n  B\n  a\n  中\n");

  // Turning sorting on sorts what is there; AlphaSort sorts an unsorted tree on request.
  auto other = Make<TreeForm>();
  TTreeNode* top = other->Tree->Items()->AddChild(nullptr, "top");
  for (const char* text : {"b", "A", "a", "B"}) other->Tree->Items()->AddChild(top, text);
  EXPECT_EQ(Outline(other->Tree), "top\n  b\n  A\n  a\n  B\n");
  top->AlphaSort();
  EXPECT_EQ(Outline(other->Tree), "top\n  A\n  B\n  a\n  b\n");
}

TEST_F(TreeView, SelectionByCodeRunsOnChangingAndOnChange) {
  auto form = Make<TreeForm>();
  TTreeNodes* items = form->Tree->Items();
  TTreeNode* root = items->AddChild(nullptr, "root");
  TTreeNode* child = items->AddChild(root, "child");
  form->Tree->SetSelected(child);
  EXPECT_EQ(form->Events, (Log{"changing child", "expanded root", "change child"}));
  EXPECT_TRUE(child->Selected());
  EXPECT_TRUE(root->Expanded());  // a selected node is made visible
  form->Events.clear();
  form->Tree->SetSelected(child);
  EXPECT_TRUE(form->Events.empty());

  form->Refuse = true;
  root->SetSelected(true);
  EXPECT_EQ(form->Events, (Log{"changing root"}));
  EXPECT_EQ(form->Tree->Selected(), child);
}

TEST_F(TreeView, DeletingTheSelectionSelectsANeighbourWithOnChange) {
  auto form = Make<TreeForm>();
  TTreeNodes* items = form->Tree->Items();
  TTreeNode* root = items->AddChild(nullptr, "root");
  TTreeNode* a = items->AddChild(root, "a");
  TTreeNode* b = items->AddChild(root, "b");
  TTreeNode* b1 = items->AddChild(b, "b1");
  form->Tree->SetSelected(b1);
  form->Events.clear();

  delete b;  // the selection lies inside: the previous sibling takes it
  EXPECT_EQ(form->Events, (Log{"change a"}));
  EXPECT_EQ(form->Tree->Selected(), a);
  form->Events.clear();
  items->Delete(a);  // no sibling left: the parent
  EXPECT_EQ(form->Events, (Log{"change root"}));
  EXPECT_FALSE(root->Expanded());

  form->Events.clear();
  items->AddChild(root, "again");
  items->Clear();
  EXPECT_TRUE(form->Events.empty());
  EXPECT_EQ(form->Tree->Selected(), nullptr);
  EXPECT_EQ(items->Count(), 0);
}

TEST_F(TreeView, NoOnChangeWhileTheTreeIsDestroyed) {
  Log events;
  {
    auto form = Make<TreeForm>();
    TTreeNode* root = form->Tree->Items()->AddChild(nullptr, "root");
    form->Tree->Items()->AddChild(root, "a");
    form->Tree->SetSelected(root);
    form->Tree->OnChange = [&events](TObject*, TTreeNode* node) { events.push_back(node ? "change" : "change null"); };
    form->Tree->OnDeletion = [&events](TObject*, TTreeNode* node) {
      events.push_back("deletion " + std::string(node->Text()));
    };
  }
  // Records still get freed through OnDeletion, but the selection moves silently.
  EXPECT_EQ(events, (Log{"deletion root", "deletion a"}));
}

TEST_F(TreeView, CollapsingAboveTheSelectionSelectsTheCollapsedNode) {
  auto form = Make<TreeForm>();
  TTreeNodes* items = form->Tree->Items();
  TTreeNode* root = items->AddChild(nullptr, "root");
  TTreeNode* child = items->AddChild(root, "child");
  form->Tree->SetSelected(child);
  form->Events.clear();
  root->Collapse(false);
  EXPECT_EQ(form->Events, (Log{"collapsed root", "changing root", "change root"}));
  form->Events.clear();
  root->Expand(true);
  root->Expand(false);
  EXPECT_EQ(form->Events, (Log{"expanded root"}));
}

TEST_F(TreeView, TheUserSelectsOpensAndDoubleClicksVisibleNodes) {
  auto form = Make<TreeForm>();
  form->Show();
  TTreeNodes* items = form->Tree->Items();
  TTreeNode* root = items->AddChild(nullptr, "root");
  TTreeNode* folder = items->AddChild(root, "folder");
  TTreeNode* leaf = items->AddChild(folder, "leaf");

  form->Tree->UserSelect(leaf);  // hidden under collapsed nodes: cannot be clicked
  EXPECT_EQ(form->Tree->Selected(), nullptr);
  form->Tree->UserExpand(root);
  form->Tree->UserDblClickNode(folder);  // selects, double-click, then opens
  EXPECT_EQ(form->Events, (Log{"expanded root", "changing folder", "change folder", "dblclick", "expanded folder"}));
  EXPECT_TRUE(form->Tree->Focused());
  form->Events.clear();
  form->Tree->UserDblClickNode(leaf);
  EXPECT_EQ(form->Events, (Log{"changing leaf", "change leaf", "dblclick"}));

  // Keys: Left goes to the parent (then closes it), Down walks the visible nodes.
  form->Events.clear();
  form->Tree->PressKey(VK_LEFT);
  form->Tree->PressKey(VK_LEFT);
  form->Tree->PressKey(VK_DOWN);
  EXPECT_EQ(form->Events, (Log{"changing folder", "change folder", "collapsed folder"}));
  EXPECT_EQ(form->Tree->Selected(), folder);  // the last visible node: Down stays
  form->Tree->PressKey(VK_UP);
  EXPECT_EQ(form->Tree->Selected(), root);
}

}  // namespace
}  // namespace vcltest
