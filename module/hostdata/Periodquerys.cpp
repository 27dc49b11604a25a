/*
 * Derives the first year with balances and the first open period for the host's current account
 * set. Both exports begin with defaults from CurrentYear, overwrite them with what a HostQuery
 * returns, swallow exceptions, and then bring the result into range.
 */
#include "hostdata/Periodquerys.h"

#include <memory>

#include "ado/ADODB.h"
#include "frame/Userforms.h"
#include "rtl/DateTime.h"

namespace {

int CurrentYear() {
  unsigned short year = 0, month = 0, day = 0;
  Date().DecodeDate(&year, &month, &day);
  return year;
}

// A query of the host form's, on the host's connection, freed when the call ends.
std::unique_ptr<TADOQuery> HostQuery(TUserForm* host) {
  std::unique_ptr<TADOQuery> query(Create<TADOQuery>(host));
  query->SetConnectionString(host->OnGetConnection());
  return query;
}

}  // namespace

extern "C" int GetStartYear(TUserForm* Host) {
  int thisYear = CurrentYear();
  int result = thisYear;
  try {
    std::unique_ptr<TADOQuery> query = HostQuery(Host);
    query->SQL()->Add("SELECT MIN(IsYear) AS StartYear FROM QM_A_BALANCE");
    query->SQL()->Add("WHERE Inc = " + IntToStr(Host->OnGetInc()));
    // MIN without GROUP BY yields a row even when no balance matches, so IsEmpty does not catch
    // that case; the null year is left to the range check.
    if (Host->OnOpenDataSet(query.get()) && !query->IsEmpty()) result = query->FieldByName("StartYear")->AsInteger();
    query->Close();
  } catch (...) {
    // What was read stands; the range check below still applies.
  }
  if (result < 1980 || result > thisYear) result = thisYear;
  return result;
}

extern "C" int GetCurrentMonth(TUserForm* Host, AnsiString Kind) {
  int year = CurrentYear();
  int month = 1;
  try {
    std::unique_ptr<TADOQuery> query = HostQuery(Host);
    query->SQL()->Add("SELECT LockYear, LockMonth FROM QM_A_VOUCHER");
    query->SQL()->Add("WHERE Inc = " + IntToStr(Host->OnGetInc()));
    if (!Kind.IsEmpty()) {
      query->SQL()->Add("AND Id = :Id");
      query->Parameters()->ParamByName("Id")->Value = Kind;
    }
    // Only the first row is read, so this order makes it the newest lock.
    query->SQL()->Add("ORDER BY LockYear DESC, LockMonth DESC");
    if (Host->OnOpenDataSet(query.get()) && !query->IsEmpty()) {
      query->First();
      year = query->FieldByName("LockYear")->AsInteger();
      month = query->FieldByName("LockMonth")->AsInteger() + 1;
    }
    query->Close();
    if (year < 2000) year = CurrentYear();
    if (month < 1) month = 1;
    // A lock in December 2023 gives month 13, which becomes January 2024.
    if (month > 12) {
      month = 1;
      ++year;
    }
  } catch (...) {
    // The year and month as they stand.
  }
  // January 2024 gives 2024 * 12 + 0 = 24288; dividing by 12 returns the year, and the remainder
  // is the month less one.
  return year * 12 + month - 1;
}
