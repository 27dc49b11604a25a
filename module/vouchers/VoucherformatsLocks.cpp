// What the summary and the lock period forbid a voucher write, checked inside its transaction.
#include "vouchers/Lockperiods.h"
#include "vouchers/Voucherformats.h"

AnsiString TVoucherFormat::SummaryRefusal(int dbSum, bool checkLock) {
  TransQuery->Close();
  // A summarised voucher stands in QM_A_GENERAL; changing it would part the summary from its lines.
  if (Vou_No <= dbSum) return "第 " + IntToStr(Vou_No) + " 号凭证已经汇总, 不能修改";
  if (!checkLock) return AnsiString();
  // A summary on another connection may have locked the month since the voucher was loaded.
  TransQuery->SQL()->Clear();
  TransQuery->SQL()->Add("SELECT LockYear, LockMonth FROM QM_A_VOUCHER");
  TransQuery->SQL()->Add("WHERE Inc = " + IntToStr(OnGetInc()));
  TransQuery->SQL()->Add("AND Id = :Id");
  TransQuery->Parameters()->ParamByName("Id")->Value = Variant(Vou_Id);
  TransQuery->Open();
  bool found = !TransQuery->IsEmpty();
  int lock = found ? KindLockPeriod(TransQuery->FieldByName("LockYear")->AsInteger(),
                                    TransQuery->FieldByName("LockMonth")->AsInteger())
                   : 0;
  TransQuery->Close();
  if (!found || !PeriodOpen(lock, Year, Month)) return IntToStr(Year) + " 年 " + IntToStr(Month) + " 月已经结帐";
  return AnsiString();
}
