// The picture combo boxes of the detail dialogs: entries with a caption, pictures and data; a
// user's choice fires OnChange, ItemIndex set by code does not.
#include <string>
#include <vector>

#include "VclTestSupport.h"
#include "vcl/ComCtrls.h"

namespace vcltest {
namespace {

using ComboBoxEx = VclTest;

TEST_F(ComboBoxEx, EntriesCarryPicturesAndDataBesideTheirCaptions) {
  auto form = Make<TForm>();
  form->Show();
  auto* box = Add<TComboBoxEx>(form.get());
  box->SetStyle(csExDropDownList);
  int classMark = 1;
  int leafMark = 0;
  box->ItemsEx()->AddItem(" [全部]", 4, 4, -1, -1, &classMark);
  box->ItemsEx()->AddItem("01 北京", 5, 5, -1, -1, &leafMark);
  box->Items()->Add("02 上海");  // through Items: no pictures, no data
  ASSERT_EQ(box->ItemsEx()->Count(), 3);
  EXPECT_EQ(box->ItemsEx()->Items(0)->ImageIndex(), 4);
  EXPECT_EQ(box->ItemsEx()->Items(1)->Caption(), "01 北京");
  EXPECT_EQ(box->ItemsEx()->Items(1)->Data, &leafMark);
  EXPECT_EQ(box->ItemsEx()->Items(2)->ImageIndex(), -1);
  EXPECT_EQ(box->ItemsEx()->Items(2)->Data, nullptr);
  EXPECT_EQ(box->Style(), csExDropDownList);

  std::vector<int> changes;
  box->OnChange = [&](TObject*) { changes.push_back(box->ItemIndex()); };
  box->SetItemIndex(1);
  EXPECT_EQ(box->Text(), "01 北京");
  box->UserChoose(0);
  EXPECT_EQ(changes, std::vector<int>{0});
  EXPECT_EQ(*static_cast<int*>(box->ItemsEx()->Items(box->ItemIndex())->Data), 1);

  box->ItemsEx()->Delete(0);
  EXPECT_EQ(box->ItemsEx()->Items(0)->Caption(), "01 北京");
  box->ItemsEx()->Clear();
  EXPECT_EQ(box->Items()->Count(), 0);
  EXPECT_EQ(box->ItemIndex(), -1);
}

}  // namespace
}  // namespace vcltest
