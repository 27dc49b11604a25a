// The list view of the template dialog and the print queue: report columns, items with sub-items,
// pictures and data, and which changes fire OnChange.
#include <string>
#include <vector>

#include "VclTestSupport.h"
#include "vcl/ComCtrls.h"

namespace vcltest {
namespace {

using Log = std::vector<std::string>;

// The default stands for ctState, the selection changes in these tests.
const char* ChangeName(TItemChange change) {
  switch (change) {
    case ctText: return "text";
    case ctImage: return "image";
    default: return "state";
  }
}

class ListForm : public TForm {
 public:
  explicit ListForm(TComponent* owner) : TForm(owner) {
    List = Add<TListView>(this);
    List->SetViewStyle(vsReport);
    List->RowSelect = true;
    List->Columns()->Add()->SetCaption("编码");
    List->Columns()->Add()->SetCaption("摘要");
    // The caption is read when the event fires, so a change of caption is logged under its new
    // text, as "text 03" in the last test.
    List->OnChange = [this](TObject*, TListItem* item, TItemChange change) {
      Events.push_back(std::string(ChangeName(change)) + " " + std::string(item->Caption()));
    };
    List->OnSelectItem = [this](TObject*, TListItem* item, bool selected) {
      Events.push_back((selected ? "select " : "leave ") + std::string(item->Caption()));
    };
    List->OnDblClick = [this](TObject*) { Events.push_back("dblclick"); };
  }
  // Fires two text changes, one for the caption and one for the sub-item. The caption goes first
  // so that both entries carry it; tests that look at later events clear the log after adding.
  TListItem* AddItem(const char* caption, const char* summary) {
    TListItem* item = List->Items()->Add();
    item->SetCaption(caption);
    item->SubItems()->Add(summary);
    return item;
  }
  TListView* List;
  Log Events;
};

using ListView = VclTest;

TEST_F(ListView, ChangesOfTextPictureAndSelectionFireOnChange) {
  auto form = Make<ListForm>();
  TListItem* first = form->AddItem("01", "提现");
  TListItem* second = form->AddItem("02", "报销");
  EXPECT_EQ(form->Events, (Log{"text 01", "text 01", "text 02", "text 02"}));
  EXPECT_EQ(form->List->Columns()->Count(), 2);
  EXPECT_EQ(second->SubItems()->Strings(0), "报销");

  form->Events.clear();
  int record = 7;
  // Setting Data adds no entry to the log. It is a bare pointer to the local record, read back
  // through it below.
  first->Data = &record;
  first->SetImageIndex(3);
  form->List->SetSelected(first);
  second->SetSelected(true);  // single selection: the first is left first
  EXPECT_EQ(form->Events, (Log{"image 01", "state 01", "select 01", "state 01", "leave 01", "state 02", "select 02"}));
  EXPECT_EQ(form->List->Selected(), second);
  EXPECT_EQ(form->List->ItemIndex(), 1);
  EXPECT_EQ(*static_cast<int*>(first->Data), 7);

  // Deleting and clearing are no changes.
  form->Events.clear();
  // Item 1 is the selected one: the selection becomes null, with neither a "state" nor a "leave"
  // entry.
  form->List->Items()->Delete(1);
  EXPECT_EQ(form->List->Selected(), nullptr);
  form->List->Items()->Clear();
  EXPECT_TRUE(form->Events.empty());
  EXPECT_EQ(form->List->Items()->Count(), 0);
}

TEST_F(ListView, TheUserSelectsAndDoubleClicksItems) {
  auto form = Make<ListForm>();
  form->Show();
  form->AddItem("01", "a");
  TListItem* second = form->AddItem("02", "b");
  form->Events.clear();
  form->List->UserDblClickItem(second);
  EXPECT_EQ(form->Events, (Log{"state 02", "select 02", "dblclick"}));
  form->Events.clear();
  // Up moves the selection from 02 to 01 in the same order as a selection by code: first the old
  // item's state and leave, then the new one's state and select.
  form->List->PressKey(VK_UP);
  EXPECT_EQ(form->Events, (Log{"state 02", "leave 02", "state 01", "select 01"}));
}

TEST_F(ListView, OnChangingMayRefuseAChange) {
  auto form = Make<ListForm>();
  TListItem* item = form->AddItem("01", "a");
  // Set after AddItem, whose text changes are then cleared. Refusing ctState keeps the item
  // unselected and stops both OnChange and OnSelectItem, while the caption change is ctText and
  // passes.
  form->List->OnChanging = [](TObject*, TListItem*, TItemChange change, bool& allow) { allow = change != ctState; };
  form->Events.clear();
  item->SetSelected(true);
  item->SetCaption("03");
  EXPECT_FALSE(item->Selected());
  EXPECT_EQ(form->Events, (Log{"text 03"}));
}

}  // namespace
}  // namespace vcltest
