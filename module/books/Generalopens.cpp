#include "books/Generalopens.h"

#include "frame/Userforms.h"
#include "rtl/Exceptions.h"
#include "vouchers/Lockperiods.h"

TGeneralOpen* _GeneralOpen = nullptr;

TGeneralOpen::TGeneralOpen(TComponent* Owner) : TForm(Owner) {
  SetName("GeneralOpen");
  SetBorderStyle(bsDialog);
  SetBorderIcons(TBorderIcons{biSystemMenu});
  Position = poMainFormCenter;
  SetBounds(0, 0, 240, 120);
  OnCreate = [this](TObject* s) { FormCreate(s); };

  AccountMonth = Create<TLabel>(this);
  AccountMonth->SetName("AccountMonth");
  AccountMonth->SetParent(this);
  AccountMonth->SetCaption("财务年度:");
  AccountMonth->SetBounds(16, 20, 60, 13);

  LabelYear = Create<TLabel>(this);
  LabelYear->SetName("LabelYear");
  LabelYear->SetParent(this);
  LabelYear->SetCaption("年");
  LabelYear->SetBounds(158, 20, 12, 13);

  BtnOk = Create<TBitBtn>(this);
  BtnOk->SetName("BtnOk");
  BtnOk->SetParent(this);
  BtnOk->SetCaption("确定");
  BtnOk->ModalResult = mrOk;
  BtnOk->SetBounds(40, 56, 75, 25);

  BtnCancel = Create<TBitBtn>(this);
  BtnCancel->SetName("BtnCancel");
  BtnCancel->SetParent(this);
  BtnCancel->SetCaption("取消");
  BtnCancel->ModalResult = mrCancel;
  BtnCancel->SetBounds(128, 56, 75, 25);

  YearList = Create<TComboBox>(this);
  YearList->SetName("YearList");
  YearList->SetParent(this);
  YearList->SetStyle(csDropDownList);
  YearList->Font()->SetStyle(TFontStyles{fsBold});
  YearList->Tag = -2;
  YearList->SetBounds(84, 16, 70, 21);

  ADOQuery = Create<TADOQuery>(this);
  ADOQuery->SetName("ADOQuery");

  YearList->SetTabOrder(0);
  BtnOk->SetTabOrder(1);
  BtnCancel->SetTabOrder(2);
}

void TGeneralOpen::FormCreate(TObject*) {
  auto* host = dynamic_cast<TUserForm*>(Owner());
  if (!host) throw EInvalidOperation("TGeneralOpen needs a screen (TUserForm) as its owner");
  ADOQuery->SetConnectionString(host->OnGetConnection());
  AnsiString inc = IntToStr(host->OnGetInc());

  // 2. to 5. The year after the newest lock period's month.
  int currentYear = CurrentYear();
  int year = currentYear, month = 1;
  ADOQuery->SQL()->SetText("SELECT LockYear, LockMonth FROM QM_A_VOUCHER\nWHERE Inc = " + inc +
                           "\nORDER BY LockYear DESC, LockMonth DESC");
  if (host->OnOpenDataSet(ADOQuery) && !ADOQuery->IsEmpty()) {
    year = ADOQuery->FieldByName("LockYear")->AsInteger();
    month = ADOQuery->FieldByName("LockMonth")->AsInteger() + 1;
  }
  ADOQuery->Close();
  if (year < 2000) year = currentYear;
  if (month > 12) ++year;

  // 6. The years with summaries, ascending, and this year.
  YearList->Items()->Clear();
  ADOQuery->SQL()->SetText("SELECT DISTINCT IsYear FROM QM_A_GENERAL\nWHERE Inc = " + inc + "\nORDER BY IsYear");
  if (host->OnOpenDataSet(ADOQuery))
    for (ADOQuery->First(); !ADOQuery->Eof(); ADOQuery->Next())
      YearList->Items()->Add(IntToStr(ADOQuery->FieldByName("IsYear")->AsInteger()));
  ADOQuery->Close();
  if (YearList->Items()->IndexOf(IntToStr(currentYear)) < 0) YearList->Items()->Add(IntToStr(currentYear));

  // 7. and 8.
  int index = YearList->Items()->IndexOf(IntToStr(year));
  YearList->SetItemIndex(index >= 0 ? index : YearList->Items()->Count() - 1);
  YearList->SetTabStop(YearList->Items()->Count() > 1);
  host->OnApplyStyle(this);
}
