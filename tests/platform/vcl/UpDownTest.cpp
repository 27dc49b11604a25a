// Up-down buttons keep what code sets; the user's steps stay within the range. The track bar keeps
// its position within the range and fires OnChange on every change.
#include <string>
#include <vector>

#include "VclTestSupport.h"
#include "vcl/ComCtrls.h"

namespace vcltest {
namespace {

using UpDown = VclTest;

// Walks one button through positions set by code, user steps, wrapping and a refusal, with the
// events of the edit and the button in one list so that their order is checked too.
TEST_F(UpDown, CodeSetsAnyPositionTheUserStepsWithinTheRange) {
  auto form = Make<TForm>();
  form->Show();
  auto* edit = Add<TEdit>(form.get());
  auto* updown = Add<TUpDown>(form.get());
  updown->SetMin(0);
  updown->SetMax(9999);
  updown->SetAssociate(edit);
  std::vector<std::string> events;
  edit->OnChange = [&](TObject*) { events.push_back("edit " + std::string(edit->Text())); };
  updown->OnClick = [&](TObject*, TUDBtnType button) { events.push_back(button == btNext ? "next" : "prev"); };

  updown->SetPosition(12000);  // no clamping by code
  EXPECT_EQ(updown->Position(), 12000);
  EXPECT_EQ(edit->Text(), "12,000");
  // The position stands above Max, so the step up lands on Max: 12000 becomes 9999. The edit
  // changes first, then OnClick reports the button.
  updown->UserClickButton(btNext);
  EXPECT_EQ(updown->Position(), 9999);
  updown->SetPosition(0);
  // At Min the position stays 0 and the edit reports nothing more, yet OnClick still fires.
  updown->UserClickButton(btPrev);
  EXPECT_EQ(updown->Position(), 0);
  EXPECT_EQ(events, (std::vector<std::string>{"edit 12,000", "edit 9,999", "next", "edit 0", "prev"}));

  // With Wrap, the step down from 0 goes round to 9999.
  updown->Wrap = true;
  updown->UserClickButton(btPrev);
  EXPECT_EQ(updown->Position(), 9999);
  // Wrap is still on, so it is the refusal that keeps 9999, not the upper bound.
  updown->OnChanging = [](TObject*, bool& allow) { allow = false; };
  updown->UserClickButton(btNext);
  EXPECT_EQ(updown->Position(), 9999);
}

TEST_F(UpDown, TheTrackBarClampsAndReportsEveryChange) {
  auto form = Make<TForm>();
  form->Show();
  auto* bar = Add<TTrackBar>(form.get());
  std::vector<int> changes;
  bar->OnChange = [&](TObject*) { changes.push_back(bar->Position()); };
  // Raising Min to 1 already moves the position, which gives the first entry in changes.
  bar->SetMin(1);
  bar->SetMax(30);
  bar->SetPosition(2);
  // 99 is cut to 30, and the user's -5 below is raised to 1.
  bar->SetPosition(99);
  bar->UserSetPosition(-5);
  // Right adds one (1 to 2), page down adds two (2 to 4) and End goes to Max.
  bar->PressKey(VK_RIGHT);
  bar->PressKey(VK_NEXT);
  bar->PressKey(VK_END);
  EXPECT_EQ(changes, (std::vector<int>{1, 2, 30, 1, 2, 4, 30}));
}

}  // namespace
}  // namespace vcltest
