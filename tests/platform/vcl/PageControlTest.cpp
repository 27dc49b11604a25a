// The page control as the chart-of-accounts and ledger screens use it: ActivePage by code fires
// nothing, the user's choice fires OnChanging / OnChange, hidden and disabled tabs cannot be chosen.
#include <string>
#include <vector>

#include "VclTestSupport.h"
#include "vcl/ComCtrls.h"

namespace vcltest {
namespace {

using Log = std::vector<std::string>;

class PagesForm : public TForm {
 public:
  explicit PagesForm(TComponent* owner) : TForm(owner) {
    Pages = Add<TPageControl>(this);
    Pages->SetStyle(tsFlatButtons);
    for (const char* caption : {"明细科目", "分类编码", "科目解释"}) {
      TTabSheet* sheet = Create<TTabSheet>(this);
      sheet->SetCaption(caption);
      sheet->SetPageControl(Pages);
      Sheets.push_back(sheet);
    }
    Pages->OnChanging = [this](TObject*, bool& allow) {
      Events.push_back("changing from " + Active());
      allow = !Refuse;
    };
    Pages->OnChange = [this](TObject*) { Events.push_back("change to " + Active()); };
  }
  std::string Active() const { return Pages->ActivePage() ? std::string(Pages->ActivePage()->Caption()) : "none"; }
  TPageControl* Pages;
  std::vector<TTabSheet*> Sheets;
  Log Events;
  bool Refuse = false;
};

using PageControl = VclTest;

TEST_F(PageControl, ActivePageByCodeFiresNothingAndShowsOnlyThatPage) {
  auto form = Make<PagesForm>();
  TPageControl* pages = form->Pages;
  EXPECT_EQ(pages->ActivePage(), form->Sheets[0]);  // the first page added
  pages->SetActivePage(form->Sheets[2]);
  pages->SetActivePageIndex(1);
  EXPECT_TRUE(form->Events.empty());
  EXPECT_EQ(pages->ActivePage(), form->Sheets[1]);
  EXPECT_EQ(pages->Style(), tsFlatButtons);
  EXPECT_FALSE(form->Sheets[0]->Visible());
  EXPECT_TRUE(form->Sheets[1]->Visible());
  EXPECT_FALSE(form->Sheets[2]->Visible());

  // A page whose tab is hidden may still be made active by code; it then has no tab index.
  form->Sheets[0]->SetTabVisible(false);
  pages->SetActivePage(form->Sheets[0]);
  EXPECT_EQ(pages->ActivePage(), form->Sheets[0]);
  EXPECT_EQ(pages->TabIndex(), -1);
  form->Sheets[0]->SetTabVisible(true);
  EXPECT_EQ(pages->TabIndex(), 0);
  EXPECT_TRUE(form->Events.empty());
}

TEST_F(PageControl, HidingTheActiveTabActivatesTheNextVisibleTab) {
  auto form = Make<PagesForm>();
  TPageControl* pages = form->Pages;
  // As for a class account: the explanation page first, then the other two tabs go.
  pages->SetActivePage(form->Sheets[2]);
  form->Sheets[0]->SetTabVisible(false);
  form->Sheets[1]->SetTabVisible(false);
  EXPECT_EQ(pages->ActivePage(), form->Sheets[2]);
  EXPECT_EQ(form->Sheets[2]->TabIndex(), 0);
  EXPECT_EQ(pages->TabCount(), 1);

  form->Sheets[0]->SetTabVisible(true);
  pages->SetActivePage(form->Sheets[0]);
  form->Sheets[0]->SetTabVisible(false);  // the next visible tab after it
  EXPECT_EQ(pages->ActivePage(), form->Sheets[2]);
  form->Sheets[2]->SetTabVisible(false);  // none left
  EXPECT_EQ(pages->ActivePage(), nullptr);
  EXPECT_TRUE(form->Events.empty());
}

TEST_F(PageControl, TheUserChoosesOnlyVisibleEnabledTabsWithChangingAndChange) {
  auto form = Make<PagesForm>();
  form->Show();
  TPageControl* pages = form->Pages;
  pages->UserSelectTab(form->Sheets[2]);
  EXPECT_EQ(form->Events, (Log{"changing from 明细科目", "change to 科目解释"}));

  form->Events.clear();
  form->Sheets[1]->SetEnabled(false);
  pages->UserSelectTab(form->Sheets[1]);
  form->Sheets[0]->SetTabVisible(false);
  pages->UserSelectTab(form->Sheets[0]);
  pages->UserSelectTab(form->Sheets[2]);  // already active
  EXPECT_TRUE(form->Events.empty());
  EXPECT_EQ(pages->ActivePage(), form->Sheets[2]);

  form->Refuse = true;
  form->Sheets[0]->SetTabVisible(true);
  pages->UserSelectTabIndex(0);
  EXPECT_EQ(form->Events, (Log{"changing from 科目解释"}));
  EXPECT_EQ(pages->ActivePage(), form->Sheets[2]);

  // Ctrl+Tab from inside the control goes round the tabs, skipping the disabled one.
  form->Refuse = false;
  form->Events.clear();
  pages->PressKey(VK_TAB, {ssCtrl});
  EXPECT_EQ(form->Events, (Log{"changing from 科目解释", "change to 明细科目"}));
}

TEST_F(PageControl, DeletedPagesLeaveTheControl) {
  auto form = Make<PagesForm>();
  TPageControl* pages = form->Pages;
  delete form->Sheets[0];
  EXPECT_EQ(pages->PageCount(), 2);
  EXPECT_EQ(pages->ActivePage(), form->Sheets[1]);
  EXPECT_EQ(form->Sheets[2]->PageIndex(), 1);
  form->Sheets[2]->SetPageIndex(0);
  EXPECT_EQ(pages->Pages(0), form->Sheets[2]);
  EXPECT_THROW(pages->Pages(2), EInvalidOperation);
}

}  // namespace
}  // namespace vcltest
