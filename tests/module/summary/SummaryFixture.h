#pragma once
// The voucher screen's test host and database (ScreenFixture.h: accounts, kinds 01 and 02 locked at
// 2008/3, the clock on 2008-06-15), with a third kind never locked (so January and February 2008
// are its open months), and the moves of a user on the account summary and the opening balances.
//
//   03 转帐凭证  never locked (LockYear 0)
#include <map>
#include <string>
#include <vector>

#include "module/voucherscreen/ScreenFixture.h"
#include "vouchers/Itemsumdialogs.h"
#include "vouchers/Itemsumtables.h"
#include "vouchers/Yearbalanceopens.h"
#include "vouchers/Yearbalances.h"

namespace vstest {

// One summary row per account, as stored or as recomputed from the vouchers' lines.
struct SumRow {
  Currency DB, CR;
  int Original = 0;
  bool operator==(const SumRow&) const = default;
};
std::ostream& operator<<(std::ostream& os, const SumRow& r);
using SumRows = std::map<std::string, SumRow>;

struct Lock {
  int Year = 0, Month = 0;
  bool operator==(const Lock&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Lock& l);

class SummaryTest : public VoucherScreenTest {
 protected:
  void SetUp() override;

  bool On(TUserForm* screen, TUserToolBar button) const { return ToolOn(screen, button); }

  // ---- the account summary ----
  TItemSumTable* LaunchSummary();
  // Answers the next summary dialog on its NewTable page: the kind, year and month chosen as a user
  // does, the numbers typed (0: the proposal kept); OK when enabled (expectOk says whether it must
  // be).
  void AnswerNew(const char* kind, int year, int month, int first = 0, int last = 0, bool expectOk = true);
  // On its OpenTable page: the month's summary `number` chosen (0: the latest).
  void AnswerSaved(int year, int month, int number = 0);
  void OpenNew(TItemSumTable* screen, const char* kind, int year, int month, int first = 0, int last = 0);
  void OpenSaved(TItemSumTable* screen, int year, int month, int number = 0);

  // `count` posted vouchers of a kind and month from number `from` on, each one debit line and
  // one credit line of their own amounts (so that sums per account differ), days from 1; their
  // balances posted as the voucher screen would.
  void PostVouchers(const char* kind, int year, int month, int from, int count);
  // April 2008 with two summaries saved on the screen returned: 1 of kind 01's vouchers 1 and 2 (of
  // four posted), 2 of kind 02's two posted vouchers.
  TItemSumTable* TwoSummariesOfApril();
  // The summary `number` of a month as stored.
  SumRows StoredSummary(int year, int month, int number);
  // The same sums recomputed from the lines of vouchers first..last, by plain arithmetic.
  SumRows Recomputed(const char* kind, int year, int month, int first, int last);
  // QM_A_GENERAL's header columns of a summary: kind, first and last number, first and last day.
  std::string SummaryHeader(int year, int month, int number);
  Lock LockOf(const char* kind);
  void SetLock(const char* kind, int year, int month);
  // The whole state of the tables a summary or an openings save writes, as text.
  std::vector<std::string> State();

  // A trigger that raises on `event` of `table` when `condition` (over NEW / OLD) holds.
  void RefuseWhen(const char* table, const char* event, const char* condition);
  void DropRefusal(const char* table, const char* event);

  // ---- the opening balances ----
  TYearBalance* LaunchOpenings();
  // Answers the next openings dialog: the year, carrying forward or not, the zero-account filter.
  void AnswerOpenings(int year, bool carry = false, bool skipZero = true);
  void OpenOpenings(TYearBalance* screen, int year, bool carry = false, bool skipZero = true);
  // Types an account and an amount (debit when db is not empty) into line `row` of the grid.
  void TypeOpening(TYearBalance* screen, int row, const char* item, const char* db, const char* cr);
  // A balance row straight into QM_A_BALANCE: its opening and month-end balances all equal `amount`
  // and `quantity` (Amt_0 .. Amt_12), or only the year-end (Amt_12) when yearEndOnly.
  void StoreBalance(int year, const char* item, const char* amount, const char* quantity = "0",
                    bool yearEndOnly = false, const char* sub = "");
  // Amt_k and Qty_k (k = 0 .. 12) of a row; empty when it is missing.
  struct Row13 {
    std::vector<Currency> Amt, Qty;
  };
  std::optional<Row13> BalanceRow(int year, const char* item, const char* sub = "");
  // The lines of the openings grid as (item.sub, DB, CR, quantity).
  std::vector<std::string> GridLines(TYearBalance* screen);
};

}  // namespace vstest
