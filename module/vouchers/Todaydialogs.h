#pragma once
// The day picker: a small pop-up month calendar with which the voucher screen sets the day of the
// voucher date. It shows one month with its days under their weekdays (Sunday first), lets the
// user click only the days the voucher may take, marks the chosen day, reports the clicked day to
// its creator and hides; a click anywhere else (losing activation) hides it without a choice.
// It needs no host service.
#include <functional>

#include "vcl/Buttons.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TTodayDialog : public TForm {
 public:
  explicit TTodayDialog(TComponent* Owner);

  static constexpr int DayButtonCount = 37;

  // Form description: the weekday heads "日" to "六", a line under them, and 37 flat day buttons
  // in rows of seven, one group in which at most one is down.
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label4 = nullptr;
  TLabel* Label5 = nullptr;
  TLabel* Label6 = nullptr;
  TLabel* Label7 = nullptr;
  TBevel* Bevel1 = nullptr;
  TSpeedButton* SpeedButton[DayButtonCount + 1] = {};  // SpeedButton[1] to SpeedButton[37]

  // Shown after the year and the month in the caption ("年", "月").
  AnsiString YearText;
  AnsiString MonthText;
  // The creator's callback for a clicked day; none until set.
  std::function<void(int day)> OnSelectDay;

  // Lays out the month and shows the pop-up (not modally) with its top-left corner at `position`
  // (screen coordinates). `day` is shown as chosen (0: none); days outside minDay..maxDay are
  // shown but cannot be clicked.
  void ShowMonth(int year, int month, TPoint position, int day, int minDay, int maxDay);

  void DayButtonClick(TObject* Sender);
  void FormDeactivate(TObject* Sender);
};

extern TTodayDialog* _TodayDialog;

// 1 for Sunday to 7 for Saturday.
int WeekdayOf(int year, int month, int day);
