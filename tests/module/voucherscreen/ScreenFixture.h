#pragma once
// A test host on a fresh database (both servers) with the module's tables made through the host,
// four accounts, the home currency and two voucher kinds locked at 2008/3 (so April and May 2008
// are open), and the moves of a user: the host's toolbar commands, the screen's buttons on the
// toolbar, the selection dialog answered, lines typed into the grid. The clock stands on
// 2008-06-15.
//
//   01 收款凭证  no account rule
//   02 付款凭证  rule 2: 1001 or 1002 on a credit line
//
// Accounts 1001 现金, 1002 银行存款, 2121 应付帐款, 5501 管理费用 and the stock account 1201 原材料
// (ledger 3, lines carry a quantity); currency RMB 人民币.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "rtl/Currency.h"
#include "support/db/TestDatabase.h"
#include "support/host/ModuleHostTest.h"
#include "vouchers/Voucherformats.h"

namespace vstest {

// Columns of the line grid.
enum { cRecNo, cItem, cItemName, cSubId, cSubName, cSecName, cCurrName, cQuantity, cDB, cCR };

Currency Money(const char* text);

struct Line {
  const char* Item;
  const char* DB;  // "" when the line is a credit
  const char* CR;
};

struct Counters {
  bool Exists = false;
  int Edit = 0, Keep = 0, Sum = 0;
  bool operator==(const Counters&) const = default;
};

class VoucherScreenTest : public zeltest::ModuleHostTest {
 protected:
  void SetUp() override;

  // A screen as the host's menu opens it: the launcher with the host's main form as owner.
  template <class T>
  T* Launch(TForm* (*launcher)(TComponent*)) {
    return dynamic_cast<T*>(launcher(host->MainForm()));
  }

  // The host's toolbar: the command runs only when the screen enabled its button.
  void Command(TUserForm* screen, TUserToolBar button);
  bool ToolOn(TObject* sender, TUserToolBar button) const;
  // A button the screen handed to the host's toolbar: clicked when enabled.
  void UserButton(TSpeedButton* button);

  // Answers the next selection dialog: the kind, year and month chosen as a user does, the number
  // typed when not 0; OK when it is enabled (expectOk says whether it must be).
  void AnswerOpen(const char* kind, int year, int month, int number = 0, bool expectOk = true);
  // Open command with that answer.
  void Open(TVoucherFormat* screen, const char* kind, int year, int month, int number = 0);

  // Types the summary and the lines of a new voucher into the screen as a user does.
  void TypeVoucher(TVoucherFormat* screen, const char* summary, const std::vector<Line>& lines);
  // Types one line's account and amount into grid row `row`.
  void TypeLine(TVoucherFormat* screen, int row, const Line& line);

  // ---- the database ----
  // Stores a voucher's rows directly (lines as typed: debit or credit) and raises the month's
  // counters to it, as a save would; posted rows only mark the rows, the balances stay.
  struct Stored {
    int Day = 1;
    const char* Summary = "stored";
    const char* Handler = "";
    int Original = 0;
    bool Posted = false;
  };
  void StoreVoucher(const char* kind, int year, int month, int number, const std::vector<Line>& lines,
                    const Stored& header);
  void StoreVoucher(const char* kind, int year, int month, int number, const std::vector<Line>& lines) {
    StoreVoucher(kind, year, month, number, lines, Stored{});
  }
  void SetCounters(const char* kind, int year, int month, int edit, int keep, int sum);
  Counters CountersOf(const char* kind, int year, int month);
  // Every QM_A_NUMBER row keeps EditCount >= KeepCount >= SumCount >= 0, each entered voucher
  // number has rows and no rows lie beyond EditCount, rows up to KeepCount are posted and no
  // others, and QM_A_BALANCE equals a recomputation from the posted lines.
  void ExpectBooksConsistent();
  // Counters, book rows and balance rows as text, to tell whether anything changed.
  std::vector<std::string> Snapshot();
  // The stored lines of one voucher: item, signed amount, credit flag, posted flag.
  std::vector<std::tuple<std::string, Currency, int, int>> StoredLines(const char* kind, int year, int month,
                                                                       int number);
  // The balance of one account: Amt_month, DBAmt_month and RecCount of that year; none when the
  // row is missing.
  struct Balance {
    Currency Amt, DBAmt;
    int RecCount = 0;
  };
  std::optional<Balance> BalanceOf(const char* item, int year, int month);
  // Makes the server refuse statements: a trigger that raises on `event` ("INSERT", "UPDATE" or
  // "DELETE") of `table` for rows of `item` (the table's Item column).
  void RefuseRows(const char* table, const char* event, const char* item);
  void AllowRows(const char* table, const char* event);
  // PostgreSQL: the same trigger ends the server process of the connection that writes the row,
  // as a lost connection does.
  void LoseConnectionOn(const char* table, const char* event, const char* item);
};

}  // namespace vstest
