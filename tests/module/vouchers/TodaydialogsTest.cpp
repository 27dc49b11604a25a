// The day picker: where the days of a month land, which can be clicked, the height for the rows in
// use, and how a click or losing activation hides it.
#include <gtest/gtest.h>

#include <optional>

#include "vcl/Application.h"
#include "vouchers/Todaydialogs.h"

namespace {

class DayPicker : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = Create<TForm>(nullptr);
    screen->Show();
    picker = Create<TTodayDialog>(screen);
    picker->YearText = "年";
    picker->MonthText = "月";
    picker->OnSelectDay = [this](int day) { chosen = day; };
  }
  void TearDown() override { delete screen; }

  // The day shown on button k, 0 when the button is hidden.
  int DayOn(int k) const {
    TSpeedButton* b = picker->SpeedButton[k];
    return b->Visible() ? StrToIntDef(b->Caption(), -1) : 0;
  }

  TForm* screen = nullptr;
  TTodayDialog* picker = nullptr;
  std::optional<int> chosen;
};

TEST_F(DayPicker, DaysLandUnderTheirWeekdays) {
  struct Case {
    int year, month;
    int firstButton, lastButton;  // buttons of day 1 and of the last day
    int height;
  };
  const Case cases[] = {
      {2009, 2, 1, 28, 158},  // begins on a Sunday: four rows
      {2008, 3, 7, 37, 206},  // 31 days beginning on a Saturday: six rows
      {2008, 2, 6, 34, 182},  // divisible by 4: 29 days, from a Friday
      {2009, 6, 2, 31, 182},  // 30 days from a Monday
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month);
    picker->ShowMonth(c.year, c.month, TPoint{100, 50}, 0, 1, 31);
    EXPECT_TRUE(picker->Visible());
    EXPECT_EQ(picker->Height(), c.height);
    for (int k = 1; k <= TTodayDialog::DayButtonCount; ++k) {
      int expected = k >= c.firstButton && k <= c.lastButton ? k - c.firstButton + 1 : 0;
      EXPECT_EQ(DayOn(k), expected) << "button " << k;
      if (!expected) {
        EXPECT_EQ(picker->SpeedButton[k]->Caption(), "");
      }
    }
    picker->Hide();
  }
  EXPECT_EQ(WeekdayOf(2009, 2, 1), 1);
  EXPECT_EQ(WeekdayOf(2008, 3, 1), 7);
}

TEST_F(DayPicker, CaptionPositionAndTheChosenDay) {
  picker->ShowMonth(2009, 2, TPoint{320, 240}, 14, 10, 20);
  EXPECT_EQ(picker->Caption(), "2009 年 2 月");
  EXPECT_EQ(picker->Left(), 320);
  EXPECT_EQ(picker->Top(), 240);
  for (int k = 1; k <= 28; ++k) {
    EXPECT_EQ(picker->SpeedButton[k]->Enabled(), k >= 10 && k <= 20) << "day " << k;
    EXPECT_EQ(picker->SpeedButton[k]->Down(), k == 14) << "day " << k;
  }
}

TEST_F(DayPicker, OneAllowedDayAndNoChosenDay) {
  picker->ShowMonth(2008, 3, TPoint{}, 0, 12, 12);
  int enabled = 0, down = 0;
  for (int k = 1; k <= TTodayDialog::DayButtonCount; ++k) {
    TSpeedButton* b = picker->SpeedButton[k];
    if (b->Visible() && b->Enabled()) ++enabled;
    if (b->Down()) ++down;
  }
  EXPECT_EQ(enabled, 1);
  EXPECT_EQ(down, 0);
  EXPECT_TRUE(picker->SpeedButton[12 + 6]->Enabled());  // March 2008 starts on button 7
}

TEST_F(DayPicker, ShowingAnotherMonthLaysItOutAfresh) {
  picker->ShowMonth(2008, 3, TPoint{}, 31, 1, 31);
  ASSERT_TRUE(picker->SpeedButton[37]->Down());
  picker->Hide();
  picker->ShowMonth(2009, 2, TPoint{}, 0, 1, 28);
  for (int k = 1; k <= TTodayDialog::DayButtonCount; ++k) EXPECT_FALSE(picker->SpeedButton[k]->Down()) << k;
  EXPECT_FALSE(picker->SpeedButton[37]->Visible());
  EXPECT_EQ(picker->Height(), 158);
}

TEST_F(DayPicker, ClickingADayReportsItAndHides) {
  picker->ShowMonth(2009, 2, TPoint{}, 3, 1, 28);
  picker->SpeedButton[17]->UserClick();
  EXPECT_EQ(chosen, 17);
  EXPECT_FALSE(picker->Visible());
}

TEST_F(DayPicker, DisabledDaysCannotBeClicked) {
  picker->ShowMonth(2009, 2, TPoint{}, 3, 5, 9);
  picker->SpeedButton[20]->UserClick();
  EXPECT_FALSE(chosen);
  EXPECT_TRUE(picker->Visible());
}

TEST_F(DayPicker, ClickingElsewhereHidesWithoutAChoice) {
  picker->ShowMonth(2009, 2, TPoint{}, 3, 1, 28);
  ASSERT_TRUE(picker->Active());
  screen->SetFocus();
  EXPECT_FALSE(picker->Visible());
  EXPECT_FALSE(chosen);
}

TEST_F(DayPicker, WithoutACallbackAClickOnlyHides) {
  picker->OnSelectDay = nullptr;
  picker->ShowMonth(2009, 2, TPoint{}, 3, 1, 28);
  picker->SpeedButton[5]->UserClick();
  EXPECT_FALSE(picker->Visible());
}

}  // namespace
