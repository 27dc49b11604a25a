// Commands reach a screen only through buttons that screen enabled.
#include <gtest/gtest.h>

#include "core/Toolbar.h"

namespace {

using namespace zelhost;

TEST(Toolbar, DispatchOnlyToEnabledButtonsOfThatScreen) {
  TObject a, b;
  ToolbarState bar;
  int changes = 0;
  bar.OnChange = [&](const TObject*) { ++changes; };
  int ran = 0;
  auto command = [&] { ++ran; };

  EXPECT_FALSE(bar.Dispatch(&a, 1, command));  // never switched: disabled
  bar.SetEnabled(&a, 1, true);
  EXPECT_TRUE(bar.Dispatch(&a, 1, command));
  EXPECT_FALSE(bar.Dispatch(&b, 1, command));  // another screen's state is its own
  EXPECT_FALSE(bar.Dispatch(&a, 2, command));
  bar.SetEnabled(&a, 1, false);
  EXPECT_FALSE(bar.Dispatch(&a, 1, command));
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(changes, 2);
  bar.SetEnabled(&a, 1, false);  // no change, no notice
  EXPECT_EQ(changes, 2);

  // Numbers outside the eleven commands are never dispatched.
  bar.SetEnabled(&a, UserButtonNumber, true);
  bar.SetEnabled(&a, -1, true);
  EXPECT_FALSE(bar.Dispatch(&a, UserButtonNumber, command));
  EXPECT_FALSE(bar.Dispatch(&a, -1, command));

  bar.SetEnabled(&a, 0, true);
  bar.Forget(&a);
  EXPECT_FALSE(bar.Dispatch(&a, 0, command));
  EXPECT_EQ(ran, 1);
}

TEST(Toolbar, UserButtonsStartDisabledAndSwitchOneByOne) {
  TObject screen, post, macro, stranger;
  ToolbarState bar;
  bar.AddUserButton(&screen, &post);
  bar.AddUserButton(&screen, &macro);
  bar.AddUserButton(&screen, &post);  // handed over twice, kept once
  EXPECT_EQ(bar.UserButtons(&screen), (std::vector<TObject*>{&post, &macro}));

  int clicks = 0;
  auto click = [&] { ++clicks; };
  EXPECT_FALSE(bar.DispatchUserButton(&screen, &post, click));
  bar.SetUserButtonEnabled(&screen, &post, true);
  bar.SetUserButtonEnabled(&screen, &stranger, true);  // not handed over: no button yet
  EXPECT_TRUE(bar.DispatchUserButton(&screen, &post, click));
  EXPECT_FALSE(bar.DispatchUserButton(&screen, &macro, click));
  EXPECT_FALSE(bar.DispatchUserButton(&screen, &stranger, click));
  EXPECT_EQ(clicks, 1);
}

// A screen may switch its button before it hands the button over: the last state sent holds
// when the button arrives.
TEST(Toolbar, AStateSentBeforeTheButtonArrivesHoldsWhenItArrives) {
  TObject screen, change, other;
  ToolbarState bar;
  bar.SetUserButtonEnabled(&screen, &change, false);
  bar.SetUserButtonEnabled(&screen, &change, true);
  bar.SetUserButtonEnabled(&screen, &other, true);
  bar.SetUserButtonEnabled(&screen, &other, false);
  bar.AddUserButton(&screen, &change);
  bar.AddUserButton(&screen, &other);
  EXPECT_TRUE(bar.UserButtonEnabled(&screen, &change));
  EXPECT_FALSE(bar.UserButtonEnabled(&screen, &other));
  int clicks = 0;
  EXPECT_TRUE(bar.DispatchUserButton(&screen, &change, [&] { ++clicks; }));
  EXPECT_EQ(clicks, 1);
  bar.Forget(&screen);
  bar.AddUserButton(&screen, &change);
  EXPECT_FALSE(bar.UserButtonEnabled(&screen, &change)) << "a screen that went took its states along";
}

}  // namespace
