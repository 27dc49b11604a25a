#pragma once
// The small dialog of the opening-balances screen: which year, and whether its stored openings
// (本年年初数) or last year's closing balances as a proposal (上年年末数, carried forward) are
// shown. The screen fills the year list; a year not listed may be typed (from 1980 to this year),
// so that a set whose books start before any stored year can enter its openings first. SkipItemZero
// leaves out, when carrying forward, the accounts whose closing balances come to nothing over all
// their rows.
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TYearBalanceOpen : public TForm {
 public:
  explicit TYearBalanceOpen(TComponent* Owner);

  // Form description, in declared order.
  TLabel* LabelYear = nullptr;
  TComboBox* YearList = nullptr;
  TLabel* LabelData = nullptr;
  TPanel* PanelOption = nullptr;
  TRadioButton* YearBegin = nullptr;
  TRadioButton* PirorBalance = nullptr;
  TCheckBox* SkipItemZero = nullptr;
  TButton* BtnOk = nullptr;
  TButton* BtnCancel = nullptr;

  // SkipItemZero counts only while carrying forward.
  void YearBeginClick(TObject* Sender);
  // A typed year joins the list when it is one; otherwise the dialog stays open and says why.
  void BtnOkClick(TObject* Sender);
};

extern TYearBalanceOpen* _YearBalanceOpen;
