#pragma once
// A test host on a fresh database (both servers) holding the module's tables and a few accounts,
// for the tests of the voucher dialogs and screens. The clock stands on a fixed date.
#include <memory>

#include "module/vouchers/VoucherSchema.h"
#include "rtl/DateTime.h"
#include "support/db/TestDatabase.h"
#include "support/host/TestHost.h"

namespace voutest {

class VoucherHostTest : public zeltest::BothServers {
 protected:
  void SetUp() override {
    BothServers::SetUp();
    if (IsSkipped()) return;
    SetToday(2008, 6, 15);
    host = std::make_unique<zeltest::TestHost>(db);
    CreateVoucherSchema(host->Database(), 1, false);
  }
  void TearDown() override {
    host.reset();
    TDateTime::SetClock(nullptr);
  }

  static void SetToday(int year, int month, int day) {
    TDateTime today = EncodeDate(static_cast<unsigned short>(year), static_cast<unsigned short>(month),
                                 static_cast<unsigned short>(day));
    TDateTime::SetClock([today] { return today; });
  }

  // A voucher kind with its lock period.
  void AddKind(const char* id, const char* name, int lockYear, int lockMonth) {
    host->Sql("INSERT INTO QM_A_VOUCHER (Inc, Id, Name, LockYear, LockMonth) VALUES (1, ?, ?, ?, ?)",
              {Variant(id), Variant(name), Variant(lockYear), Variant(lockMonth)});
  }
  // The counters of a kind in one month.
  void AddCounters(const char* id, int year, int month, int edit, int keep, int sum) {
    host->Sql(
        "INSERT INTO QM_A_NUMBER (Inc, Id, IsYear, IsMonth, EditCount, KeepCount, SumCount) "
        "VALUES (1, ?, ?, ?, ?, ?, ?)",
        {Variant(id), Variant(year), Variant(month), Variant(edit), Variant(keep), Variant(sum)});
  }
  // One stored voucher line of kind `id` in that period.
  void AddBookLine(const char* id, int year, int month, int number) {
    host->Sql(
        "INSERT INTO QM_A_BOOKS (Inc, IsYear, IsMonth, Vou_Id, Vou_No, Vou_Sign, Rec_No, Excerpta, Item, "
        "Curr_Id, Amount) VALUES (1, ?, ?, ?, ?, ?, 1, 'x', '1001', 'RMB', 1)",
        {Variant(year), Variant(month), Variant(id), Variant(number),
         Variant(IntToStr(month) + "." + id + "." + IntToStr(number))});
  }

  std::unique_ptr<zeltest::TestHost> host;
};

}  // namespace voutest
