#include "vouchers/Lockperiods.h"

#include "ado/ADODB.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "shared/Querylines.h"

namespace {

// Kinds whose lock year lies before this were never closed (the table default is 0).
constexpr int FirstLockYear = 1990;

}  // namespace

int PeriodIndex(int Year, int Month) { return Year * 12 + Month - 1; }

void PeriodOfIndex(int Period, int& Year, int& Month) {
  // Floor division, so that the rule also holds for indexes below 0.
  Year = Period >= 0 ? Period / 12 : -((-Period + 11) / 12);
  // Index -1 gives year -1 and month -1 + 12 + 1 = 12.
  Month = Period - Year * 12 + 1;
}

int CurrentYear() { return StrToIntDef(FormatDateTime("yyyy", Date()), 0); }

int KindLockPeriod(int LockYear, int LockMonth) {
  if (LockYear < FirstLockYear) return PeriodIndex(CurrentYear() - 1, 12);
  // Starts at December of the year before, so that adding the month lands on it: 2024 and 3 give
  // 24287 + 3 = 24290, March 2024.
  int period = LockYear * 12 - 1;
  if (LockMonth > 0) period += LockMonth < 13 ? LockMonth : 12;
  return period;
}

bool PeriodOpen(int LockPeriod, int Year, int Month) {
  int period = PeriodIndex(Year, Month);
  return LockPeriod < period && period < LockPeriod + 3;
}

void SetKindLockRead(TADOQuery* query, int Inc, const AnsiString& Id) {
  SetLines(query, {"SELECT LockYear, LockMonth FROM QM_A_VOUCHER", "WHERE Inc = " + IntToStr(Inc), "AND Id = :Id"});
  query->Parameters()->ParamByName("Id")->Value = Variant(Id);
}

bool ReadKindLockPeriod(TADOQuery* query, int Inc, const AnsiString& Id, int& LockPeriod) {
  SetKindLockRead(query, Inc, Id);
  query->Open();
  bool found = !query->IsEmpty();
  LockPeriod =
      found ? KindLockPeriod(query->FieldByName("LockYear")->AsInteger(), query->FieldByName("LockMonth")->AsInteger())
            : KindLockPeriod(0, 0);
  query->Close();
  return found;
}

bool ReadNewestLockPeriod(TADOQuery* query, const TQueryOpener& open, int Inc, const AnsiString& Id, int& LockPeriod) {
  SetLines(query, {"SELECT LockYear, LockMonth FROM QM_A_VOUCHER", "WHERE Inc = " + IntToStr(Inc)});
  if (!Id.IsEmpty()) {
    query->SQL()->Add("AND Id = :Id");
    query->Parameters()->ParamByName("Id")->Value = Variant(Id);
  }
  bool locked = false;
  LockPeriod = KindLockPeriod(0, 0);
  if (open(query)) {
    for (query->First(); !query->Eof(); query->Next()) {
      int year = query->FieldByName("LockYear")->AsInteger();
      if (year < FirstLockYear) continue;
      int period = KindLockPeriod(year, query->FieldByName("LockMonth")->AsInteger());
      if (!locked || period > LockPeriod) LockPeriod = period;
      locked = true;
    }
  }
  query->Close();
  return locked;
}

void FirstOpenMonth(int LockPeriod, int& Year, int& Month) {
  PeriodOfIndex(LockPeriod, Year, Month);
  if (Year < 2000) Year = CurrentYear();
  PeriodOfIndex(PeriodIndex(Year, Month) + 1, Year, Month);
}

bool YearClosed(bool Locked, int LockPeriod, int Year) { return Locked && PeriodIndex(Year, 12) <= LockPeriod; }

int ReadStartYear(TADOQuery* query, const TQueryOpener& open, int Inc) {
  const int thisYear = CurrentYear();
  int year = thisYear;
  SetLines(query, {"SELECT MIN(IsYear) AS StartYear FROM QM_A_BALANCE", "WHERE Inc = " + IntToStr(Inc)});
  if (open(query) && !query->IsEmpty()) year = query->FieldByName("StartYear")->AsInteger();
  query->Close();
  return year < 1980 || year > thisYear ? thisYear : year;
}
