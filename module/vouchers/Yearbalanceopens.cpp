/*
 * Builds a small modal dialog whose answer is read straight from its controls once ShowModal
 * returns mrOk. It leaves YearList empty for its creator to fill. Both radio buttons share one
 * click handler, which keeps the check box in step with the choice.
 */
#include "vouchers/Yearbalanceopens.h"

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
  YearList->SetStyle(csDropDownList);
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
  // Checked before OnClick is attached, because YearBeginClick uses SkipItemZero, which does not
  // exist yet.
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
  // Ticked but disabled, since YearBegin is the starting choice. The tick alone therefore does not
  // mean that the filter applies: a reader must test PirorBalance as well.
  SkipItemZero->SetChecked(true);
  SkipItemZero->SetEnabled(false);
  YearBegin->OnClick = [this](TObject* s) { YearBeginClick(s); };
  PirorBalance->OnClick = [this](TObject* s) { YearBeginClick(s); };

  BtnOk = Create<TButton>(this);
  BtnOk->SetName("BtnOk");
  BtnOk->SetParent(this);
  BtnOk->SetCaption("确定");
  // A button with a ModalResult closes the modal dialog with that value, so neither button needs a
  // click handler.
  BtnOk->ModalResult = mrOk;
  BtnOk->SetBounds(64, 140, 75, 25);
  BtnCancel = Create<TButton>(this);
  BtnCancel->SetName("BtnCancel");
  BtnCancel->SetParent(this);
  BtnCancel->SetCaption("取消");
  BtnCancel->ModalResult = mrCancel;
  BtnCancel->SetBounds(152, 140, 75, 25);
  SetActiveControl(YearList);
}

// Only the enabled state changes; the tick survives switching between the options.
void TYearBalanceOpen::YearBeginClick(TObject*) { SkipItemZero->SetEnabled(PirorBalance->Checked()); }
