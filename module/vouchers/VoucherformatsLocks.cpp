// What the summary and the lock period forbid a voucher write, checked inside its transaction.
#include "vouchers/Lockperiods.h"
#include "vouchers/Voucherformats.h"

AnsiString TVoucherFormat::SummaryRefusal(int dbSum, bool checkLock) {
  TransQuery->Close();
  // A summarised voucher stands in QM_A_GENERAL; changing it would part the summary from its lines.
  if (Vou_No <= dbSum) return "第 " + IntToStr(Vou_No) + " 号凭证已经汇总, 不能修改";
  if (!checkLock) return AnsiString();
  // A summary on another connection may have locked the month since the voucher was loaded.
  int lock = 0;
  bool found = ReadKindLockPeriod(TransQuery, OnGetInc(), Vou_Id, lock);
  if (!found || !PeriodOpen(lock, Year, Month)) return IntToStr(Year) + " 年 " + IntToStr(Month) + " 月已经结帐";
  return AnsiString();
}
