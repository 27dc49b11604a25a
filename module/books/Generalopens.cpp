/*
 * Builds a small dialog that offers ledger years and leaves the choice in a combo box. The
 * constructor only creates the controls and an unconnected query. FormCreate then borrows the
 * connection and data services of the owning screen, derives the year to offer from the newest
 * lock and fills the box.
 */
#include "books/Generalopens.h"

#include "books/Zelledgeropens.h"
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

  AccountMonth = AddDialogLabel(this, "AccountMonth", "财务年度:", 16, 20);
  LabelYear = AddDialogLabel(this, "LabelYear", "年", 158, 20);
  BtnOk = AddDialogButton(this, "BtnOk", "确定", mrOk, 40, 56);
  BtnCancel = AddDialogButton(this, "BtnCancel", "取消", mrCancel, 128, 56);
  YearList = AddYearBox(this, 84, 16);

  ADOQuery = Create<TADOQuery>(this);
  ADOQuery->SetName("ADOQuery");

  YearList->SetTabOrder(0);
  BtnOk->SetTabOrder(1);
  BtnCancel->SetTabOrder(2);
}

void TGeneralOpen::FormCreate(TObject*) {
  // The owner is checked first because the later steps go through its services; any other owner
  // raises here instead of failing on a null pointer.
  auto* host = dynamic_cast<TUserForm*>(Owner());
  if (!host) throw EInvalidOperation("TGeneralOpen needs a screen (TUserForm) as its owner");
  ADOQuery->SetConnectionString(host->OnGetConnection());
  AnsiString inc = IntToStr(host->OnGetInc());

  // 2. to 5. The year of the first open month after the newest lock.
  int year = CurrentYear(), month = 1;
  // Starts at 0, so FirstOpenMonth still gets a defined value when no lock is stored here.
  int lock = 0;
  ReadNewestLockPeriod(ADOQuery, host->OnOpenDataSet, host->OnGetInc(), AnsiString(), lock);
  FirstOpenMonth(lock, year, month);

  // 6. and 7. The years with summaries, ascending, and this year.
  ADOQuery->SQL()->SetText("SELECT DISTINCT IsYear FROM QM_A_GENERAL\nWHERE Inc = " + inc + "\nORDER BY IsYear");
  OfferYears(YearList, ADOQuery, host->OnOpenDataSet(ADOQuery), year);
  host->OnApplyStyle(this);
}
