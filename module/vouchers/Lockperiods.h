#pragma once
// Periods as one number, and the one rule for the lock period of a voucher kind.
//
// A period index is year × 12 + month − 1, so later months have larger indexes. A kind's lock
// period is the index of its last closed month (QM_A_VOUCHER LockYear, LockMonth); entry and
// posting are open only in the two months after it. Every screen that decides or offers the open
// months goes through KindLockPeriod, so the months the selection dialog offers are exactly the
// months in which a voucher can be saved, posted or summarised.

#include <functional>

#include "rtl/AnsiString.h"

class TADOQuery;
class TCustomADODataSet;

// year × 12 + month − 1.
int PeriodIndex(int Year, int Month);
// The year and month (1 to 12) of a period index.
void PeriodOfIndex(int Period, int& Year, int& Month);

// The year of today's date (the clock of the run-time library).
int CurrentYear();

// The lock period of a voucher kind.
// - LockMonth 1 to 12 locks that month of LockYear; 0 stands for December of the year before; a
//   month above 12 counts as 12.
// - A kind never locked (LockYear below 1990) counts as locked at December of the year before the
//   current one, so that January and February of this year are open.
int KindLockPeriod(int LockYear, int LockMonth);

// Whether vouchers may be entered, changed, posted or un-posted in Year/Month:
// LockPeriod < period < LockPeriod + 3.
bool PeriodOpen(int LockPeriod, int Year, int Month);

// Reads the lock period of kind Id of account set Inc through `query` (so inside the caller's
// transaction when the query runs on its connection). False when the kind has no row; LockPeriod
// is then that of a kind never locked.
bool ReadKindLockPeriod(TADOQuery* query, int Inc, const AnsiString& Id, int& LockPeriod);
// The statement of that reading on `query`, not yet opened.
void SetKindLockRead(TADOQuery* query, int Inc, const AnsiString& Id);

// Opens a query the way the host's OnOpenDataSet does: false when it could not be opened.
using TQueryOpener = std::function<bool(TCustomADODataSet* DataSet)>;

// The newest lock of account set Inc: the latest lock period of its voucher kinds (of kind Id alone
// when Id is not empty), each read by KindLockPeriod, so that (2009, 0) and (2008, 12) are one
// period wherever it is used. A kind never locked has closed nothing and counts only when no kind
// of the selection was ever locked. False when none was (or the query failed); LockPeriod is then
// that of a kind never locked. The query is opened through `open`.
bool ReadNewestLockPeriod(TADOQuery* query, const TQueryOpener& open, int Inc, const AnsiString& Id, int& LockPeriod);

// The month after LockPeriod, the first open one, as it is proposed: a lock in a year before 2000
// stands for the same month of this year.
void FirstOpenMonth(int LockPeriod, int& Year, int& Month);

// Whether the openings of Year are closed: its December lies at or before the newest lock.
bool YearClosed(bool Locked, int LockPeriod, int Year);

// The first year of account set Inc's books: the earliest year with balances, or this year when
// there is none, it lies before 1980 or after this year, or the query fails.
int ReadStartYear(TADOQuery* query, const TQueryOpener& open, int Inc);
