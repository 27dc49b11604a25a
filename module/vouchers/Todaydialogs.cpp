#include "vouchers/Todaydialogs.h"

#include <cmath>

#include "rtl/DateTime.h"
#include "shared/Calendar.h"
#include "vouchers/Zeldataedits.h"

TTodayDialog* _TodayDialog = nullptr;

namespace {

constexpr int Columns = 7;
constexpr int CellSize = 24;
constexpr int HeadHeight = 20;
constexpr int ButtonsTop = 26;

// The window's height for the rows in use.
int HeightForLastButton(int last) {
  // Each row adds CellSize (24) to the height. Four rows suffice just for a 28-day February that
  // starts on a Sunday.
  if (last < 29) return 158;  // four rows
  if (last < 36) return 182;  // five rows
  return 206;                 // six rows
}

}  // namespace

int WeekdayOf(int year, int month, int day) {
  // Day 0 of TDateTime, 1899-12-30, was a Saturday.
  long long days = static_cast<long long>(std::floor(static_cast<double>(EncodeDate(
      static_cast<unsigned short>(year), static_cast<unsigned short>(month), static_cast<unsigned short>(day)))));
  int sinceSaturday = static_cast<int>(((days % 7) + 7) % 7);
  return (sinceSaturday + 6) % 7 + 1;
}

TTodayDialog::TTodayDialog(TComponent* Owner) : TForm(Owner) {
  SetName("TodayDialog");
  SetFormStyle(fsStayOnTop);
  SetBorderStyle(bsDialog);
  SetBorderIcons(TBorderIcons{});
  SetBounds(0, 0, Columns * CellSize + 8, 206);

  static const char* const heads[Columns] = {"日", "一", "二", "三", "四", "五", "六"};
  TLabel** labels[Columns] = {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6, &Label7};
  for (int c = 0; c < Columns; ++c) {
    TLabel* label = Create<TLabel>(this);
    label->SetName("Label" + IntToStr(c + 1));
    label->SetParent(this);
    label->SetCaption(heads[c]);
    label->SetBounds(4 + c * CellSize + 6, 4, 12, 13);
    if (c == 0) label->Font()->SetColor(clRed);
    if (c == Columns - 1) label->Font()->SetColor(clGreen);
    *labels[c] = label;
  }

  Bevel1 = Create<TBevel>(this);
  Bevel1->SetName("Bevel1");
  Bevel1->SetParent(this);
  Bevel1->SetShape(bsTopLine);
  Bevel1->SetBounds(4, HeadHeight + 2, Columns * CellSize, 2);

  for (int k = 1; k <= DayButtonCount; ++k) {
    TSpeedButton* button = Create<TSpeedButton>(this);
    // ShowMonth finds the buttons by this name, so both places must change together.
    button->SetName("SpeedButton" + IntToStr(k));
    button->SetParent(this);
    int column = (k - 1) % Columns, row = (k - 1) / Columns;
    button->SetBounds(4 + column * CellSize, ButtonsTop + row * CellSize, CellSize - 1, CellSize - 2);
    button->Flat = true;
    button->SetGroupIndex(1);
    // A button of a group can be raised without another going down only with this set; ShowMonth
    // needs that when no day is chosen.
    button->SetAllowAllUp(true);
    button->Font()->SetColor(column == 0 ? clRed : column == Columns - 1 ? clGreen : clBlue);
    button->OnClick = [this](TObject* s) { DayButtonClick(s); };
    SpeedButton[k] = button;
  }
  OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
}

void TTodayDialog::ShowMonth(int year, int month, TPoint position, int day, int minDay, int maxDay) {
  // 1. The caption names the month.
  SetCaption(IntToStr(year) + " " + YearText + " " + IntToStr(month) + " " + MonthText);
  // 2. and 3. The weekday of the first and the length of the month.
  int w = WeekdayOf(year, month, 1);
  int length = DaysInMonth(year, month);
  // 4. One button per day of the month, only days within the allowed range enabled.
  int last = 0;
  for (int k = 1; k <= DayButtonCount; ++k) {
    TComponent* component = FindComponent("SpeedButton" + IntToStr(k));
    if (!component || !component->ClassNameIs("TSpeedButton")) continue;
    auto* button = static_cast<TSpeedButton*>(component);
    // With day 1 on a Wednesday w is 4, so button 4 gets day 1, and a 30-day month ends on button
    // 33. At worst, 31 days from a Saturday end on button 37.
    int d = k - w + 1;
    if (k < w || d > length) {
      button->SetCaption("");
      button->SetDown(false);  // a day of the month shown before must not stay chosen
      button->Hide();
    } else {
      button->SetCaption(IntToStr(d));
      button->Show();
      button->SetEnabled(minDay <= d && d <= maxDay);
      button->SetDown(d == day);
      last = k;
    }
  }
  // 5. and 6. The dialog sized to its last day row and shown at the given place.
  SetBounds(position.X, position.Y, Width(), HeightForLastButton(last));
  Show();
}

void TTodayDialog::DayButtonClick(TObject* Sender) {
  auto* button = static_cast<TSpeedButton*>(Sender);
  // The callback runs before Hide, so it must not delete this form.
  if (OnSelectDay) OnSelectDay(StrToIntDef(button->Caption(), 1));
  Hide();
}

void TTodayDialog::FormDeactivate(TObject*) { Hide(); }
