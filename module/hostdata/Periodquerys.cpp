#include "hostdata/Periodquerys.h"

#include <memory>

#include "ado/ADODB.h"
#include "frame/Userforms.h"
#include "rtl/DateTime.h"
#include "vouchers/Lockperiods.h"

namespace {

// A query of the host form's, on the host's connection, freed when the call ends.
std::unique_ptr<TADOQuery> HostQuery(TUserForm* host) {
  std::unique_ptr<TADOQuery> query(Create<TADOQuery>(host));
  query->SetConnectionString(host->OnGetConnection());
  return query;
}

}  // namespace

extern "C" int GetStartYear(TUserForm* Host) {
  try {
    std::unique_ptr<TADOQuery> query = HostQuery(Host);
    return ReadStartYear(query.get(), Host->OnOpenDataSet, Host->OnGetInc());
  } catch (...) {
    return CurrentYear();
  }
}

extern "C" int GetCurrentMonth(TUserForm* Host, AnsiString Kind) {
  int year = CurrentYear();
  int month = 1;
  try {
    std::unique_ptr<TADOQuery> query = HostQuery(Host);
    int lock = 0;
    ReadNewestLockPeriod(query.get(), Host->OnOpenDataSet, Host->OnGetInc(), Kind, lock);
    FirstOpenMonth(lock, year, month);
  } catch (...) {
    // The year and month as they stand.
  }
  return year * 12 + month - 1;
}
