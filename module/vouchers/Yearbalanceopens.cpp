/*
 * Asks for a fiscal year and for which balances to open: the year's opening figures or the
 * previous year's closing figures. The answer is left in the controls, as the selected year, the
 * checked radio button and the zero-account check box. A year may be typed as well as chosen, so
 * the OK click checks it and turns it into a list item before the dialog may close.
 */
#include "vouchers/Yearbalanceopens.h"

#include "vcl/Application.h"
#include "vouchers/Lockperiods.h"
#include "vouchers/Zelopendialogs.h"

TYearBalanceOpen* _YearBalanceOpen = nullptr;

TYearBalanceOpen::TYearBalanceOpen(TComponent* Owner) : TForm(Owner) {
  SetName("YearBalanceOpen");
  SetCaption("YearBalanceOpen");
  SetBorderStyle(bsDialog);
  SetBorderIcons(TBorderIcons{biSystemMenu});
  Position = poMainFormCenter;
  SetBounds(0, 0, 300, 200);

  LabelYear = Create<TLabel>(this);
  LabelYear->SetName("LabelYear");
  LabelYear->SetParent(this);
  LabelYear->SetCaption("会计年度:");
  LabelYear->SetBounds(16, 18, 60, 13);
  YearList = Create<TComboBox>(this);
  YearList->SetName("YearList");
  YearList->SetParent(this);
  // This style accepts typed text, so the list may hold no item for the year when OK is clicked;
  // BtnOkClick deals with that.
  YearList->SetStyle(csDropDown);
  YearList->MaxLength = 4;
  YearList->SetBounds(80, 14, 72, 21);

  LabelData = Create<TLabel>(this);
  LabelData->SetName("LabelData");
  LabelData->SetParent(this);
  LabelData->SetCaption("打开数据:");
  LabelData->SetBounds(16, 46, 60, 13);
  PanelOption = Create<TPanel>(this);
  PanelOption->SetName("PanelOption");
  PanelOption->SetParent(this);
  PanelOption->SetBevelOuter(bvLowered);
  PanelOption->SetCaption("");
  PanelOption->SetBounds(80, 42, 200, 84);
  YearBegin = Create<TRadioButton>(this);
  YearBegin->SetName("YearBegin");
  YearBegin->SetParent(PanelOption);
  YearBegin->SetCaption("本年年初数 (查询编辑)");
  YearBegin->SetBounds(8, 6, 180, 17);
  YearBegin->SetChecked(true);
  PirorBalance = Create<TRadioButton>(this);
  PirorBalance->SetName("PirorBalance");
  PirorBalance->SetParent(PanelOption);
  PirorBalance->SetCaption("上年年末数 (上年结转)");
  PirorBalance->SetBounds(8, 32, 180, 17);
  SkipItemZero = Create<TCheckBox>(this);
  SkipItemZero->SetName("SkipItemZero");
  SkipItemZero->SetParent(PanelOption);
  SkipItemZero->SetCaption("禁取总帐为零的科目");
  SkipItemZero->SetBounds(24, 58, 160, 17);
  SkipItemZero->SetChecked(true);
  SkipItemZero->SetEnabled(false);
  // Connected only after SkipItemZero exists, because the handler uses it. The starting state is
  // therefore set by hand above: YearBegin checked and the box disabled.
  YearBegin->OnClick = [this](TObject* s) { YearBeginClick(s); };
  PirorBalance->OnClick = [this](TObject* s) { YearBeginClick(s); };

  BtnOk = Create<TButton>(this);
  BtnOk->SetName("BtnOk");
  BtnOk->SetParent(this);
  BtnOk->SetCaption("确定");
  BtnOk->ModalResult = mrOk;
  BtnOk->SetBounds(64, 140, 75, 25);
  BtnOk->OnClick = [this](TObject* s) { BtnOkClick(s); };
  BtnCancel = Create<TButton>(this);
  BtnCancel->SetName("BtnCancel");
  BtnCancel->SetParent(this);
  BtnCancel->SetCaption("取消");
  BtnCancel->ModalResult = mrCancel;
  BtnCancel->SetBounds(152, 140, 75, 25);
  SetActiveControl(YearList);
}

// Serves both radio buttons by reading the state instead of the sender. The box keeps its tick
// while disabled, so its checked state counts only together with PirorBalance.
void TYearBalanceOpen::YearBeginClick(TObject*) { SkipItemZero->SetEnabled(PirorBalance->Checked()); }

void TYearBalanceOpen::BtnOkClick(TObject*) {
  const AnsiString text = YearList->Text().Trim();
  int index = YearList->Items()->IndexOf(text);
  // A year already in the list is accepted without the range check; only other text is tested.
  if (index < 0) {
    // Text that is no number becomes 0 and so fails the lower limit of 1980.
    const int year = StrToIntDef(text, 0);
    const int thisYear = CurrentYear();
    if (year < 1980 || year > thisYear) {
      // The button's mrOk has already been set on the form when its click handler runs; resetting
      // it keeps the dialog open for another try.
      ModalResult = mrNone;
      Application->MessageBox("会计年度须是 1980 到 " + IntToStr(thisYear) + " 之间的年份", Caption(),
                              MB_OK | MB_ICONWARNING);
      if (YearList->CanFocus()) YearList->SetFocus();
      return;
    }
    OfferYear(YearList->Items(), year);
    // Looked up again because the first search found nothing, and by the number's own text, since
    // the typed spelling can differ from it.
    index = YearList->Items()->IndexOf(IntToStr(year));
  }
  YearList->SetItemIndex(index);
}
