// Erasing the last entered voucher and un-posting the last posted one: when each is offered, what
// it changes, voucher 1, and two screens acting on one voucher.
#include "module/voucherscreen/ScreenFixture.h"
#include "vouchers/Voucheredits.h"
#include "vouchers/Voucherkeeps.h"
#include "vouchers/Voucherquerys.h"

namespace vstest {
namespace {

// Drives the erase command of the voucher screens, which does two different things: on the last
// posted voucher it takes the amounts out of the balances and keeps the lines as unposted, and on
// the last entered, unposted voucher it deletes the lines. Vouchers are made through the entry and
// posting screens, or stored directly where only the counters matter. Results are then read from
// the tables rather than from the screen alone. Several tests load a voucher first and change the
// database afterwards, so that the command works from an outdated screen.
class Erasing : public VoucherScreenTest {
 protected:
  // Enters and posts `count` vouchers of kind 01 in April through the screens.
  void EnterAndPost(int count, int posted) {
    auto* entry = Launch<TVoucherEdit>(VoucherEditForm);
    Open(entry, "01", 2008, 4);
    for (int n = 1; n <= count; ++n) {
      AnsiString amount = IntToStr(10 * n);
      // Voucher n carries 10 * n, so taking out the wrong voucher would show in the balances. The
      // screen is opened once before the loop, as it moves on to the next new voucher after each
      // save.
      TypeVoucher(entry, "收现金", {{"1001", amount.c_str(), ""}, {"5501", "", amount.c_str()}});
      Command(entry, tbSave);
    }
    auto* keep = Launch<TVoucherKeep>(VoucherKeepForm);
    Open(keep, "01", 2008, 4);
    // Posting also moves the screen on, so the button pressed again posts the next number.
    for (int n = 1; n <= posted; ++n) UserButton(keep->KeepButton);
    ExpectBooksConsistent();
  }
};

TEST_P(Erasing, WhatIsOffered) {
  struct Case {
    const char* name;
    int month;  // April is open, March locked
    int edit, keep, sum, number;
    const char* denied;
    bool offered;
  };
  // A voucher is offered either as the last posted, if it is not yet summarised and its month is
  // open, or as the last entered, if it is not posted. With edit 4, keep 4, sum 2, number 4
  // qualifies and 3 does not; with sum 4 neither does. In locked March number 1 may not be
  // un-posted, but number 2, never posted, may still be erased.
  const Case cases[] = {
      {"the last posted voucher", 4, 4, 4, 2, 4, "", true},
      {"a posted voucher before the last", 4, 4, 4, 2, 3, "", false},
      {"the last posted voucher, summarised", 4, 4, 4, 4, 4, "", false},
      {"the last entered voucher, not posted", 4, 4, 2, 0, 4, "", true},
      {"an entered voucher before the last", 4, 4, 2, 0, 3, "", false},
      {"the last posted of a locked month", 3, 2, 1, 0, 1, "", false},
      {"the last entered of a locked month", 3, 2, 1, 0, 2, "", true},
      {"without the right to delete", 4, 4, 2, 0, 4, "Delete", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host->Sql("DELETE FROM QM_A_BOOKS");
    for (int n = 1; n <= c.edit; ++n) {
      Stored header;
      // The first `keep` vouchers are marked posted, so the stored lines agree with the counter
      // set below.
      header.Posted = n <= c.keep;
      StoreVoucher("01", 2008, c.month, n, {{"1001", "1", ""}, {"5501", "", "1"}}, header);
    }
    SetCounters("01", 2008, c.month, c.edit, c.keep, c.sum);
    host->Script.DeniedRights.clear();
    // An empty string denies nothing; the rights were cleared above, so no case inherits a denial.
    if (*c.denied) host->Script.DeniedRights.insert(c.denied);
    auto* query = Launch<TVoucherQuery>(VoucherQueryForm);
    Open(query, "01", 2008, c.month, c.number);
    EXPECT_EQ(ToolOn(query, tbErase), c.offered);
    delete query;
  }
}

TEST_P(Erasing, UnpostingTakesTheLinesOutExactly) {
  EnterAndPost(3, 3);
  // Voucher 4 credits the stock account with 150.00 and 3 units.
  auto* entry = Launch<TVoucherEdit>(VoucherEditForm);
  Open(entry, "01", 2008, 4);
  ASSERT_EQ(entry->Vou_No, 4);
  TypeVoucher(entry, "领料", {{"5501", "150", ""}, {"1201", "", "150"}});
  entry->DataGrid->UserEnterCell(cQuantity, 1, "3");
  Command(entry, tbSave);
  auto* keep = Launch<TVoucherKeep>(VoucherKeepForm);
  Open(keep, "01", 2008, 4);
  UserButton(keep->KeepButton);
  // Marks vouchers 1 and 2 as summarised without running a summary, which leaves 4 and then 3 to
  // un-post and stops the erasing at 2.
  host->Sql("UPDATE QM_A_NUMBER SET SumCount = 2");
  auto stock = host->Sql("SELECT Amt_4, Qty_4 FROM QM_A_BALANCE WHERE Item = '1201'").Rows;
  ASSERT_EQ(stock.size(), 1u);
  // Voucher 4 is the only one on account 1201, so the row holds just its credit, as a negative
  // amount and quantity.
  EXPECT_EQ(stock[0][0].AsCurrency(), Currency(-150));
  EXPECT_EQ(stock[0][1].AsCurrency(), Currency(-3));
  ExpectBooksConsistent();

  auto* query = Launch<TVoucherQuery>(VoucherQueryForm);
  Open(query, "01", 2008, 4, 4);
  Command(query, tbErase);
  EXPECT_TRUE(host->Sql("SELECT * FROM QM_A_BALANCE WHERE Item = '1201'").Rows.empty()) << "both taken back";
  // Un-posting keeps both lines and clears only the posted mark and the poster's name.
  auto rows = host->Sql("SELECT Keeped, Keep_Man FROM QM_A_BOOKS WHERE Vou_No = 4").Rows;
  ASSERT_EQ(rows.size(), 2u);
  for (auto& row : rows) {
    EXPECT_EQ(row[0].AsInteger(), 0);
    EXPECT_TRUE(row[1].IsNull());
  }
  // The fields are: row exists, entered, posted, summarised. Only the posted count drops, from 4
  // to 3.
  EXPECT_EQ(CountersOf("01", 2008, 4), (Counters{true, 4, 3, 2}));
  EXPECT_EQ(query->Vou_No, 3);
  EXPECT_TRUE(ToolOn(query, tbErase)) << "voucher 3 is the last posted now";
  ExpectBooksConsistent();
  Command(query, tbErase);
  EXPECT_EQ(query->Vou_No, 2);
  EXPECT_FALSE(ToolOn(query, tbErase)) << "voucher 2 is summarised";
  ExpectBooksConsistent();
}

TEST_P(Erasing, ErasingTheLastEnteredVoucher) {
  EnterAndPost(3, 1);
  std::vector<std::string> balances;
  // Voucher 3 was never posted, so erasing it must leave each balance row alone. The fixed order
  // lets the two lists be compared directly.
  for (auto& row : host->Sql("SELECT ItemList, Amt_4, RecCount FROM QM_A_BALANCE ORDER BY ItemList").Rows)
    balances.push_back(std::string(row[0].AsString() + "|" + row[1].AsString() + "|" + row[2].AsString()));
  auto* query = Launch<TVoucherQuery>(VoucherQueryForm);
  Open(query, "01", 2008, 4, 3);
  Command(query, tbErase);
  EXPECT_TRUE(StoredLines("01", 2008, 4, 3).empty());
  EXPECT_EQ(CountersOf("01", 2008, 4), (Counters{true, 2, 1, 0}));
  EXPECT_EQ(query->Vou_No, 2);
  std::vector<std::string> after;
  for (auto& row : host->Sql("SELECT ItemList, Amt_4, RecCount FROM QM_A_BALANCE ORDER BY ItemList").Rows)
    after.push_back(std::string(row[0].AsString() + "|" + row[1].AsString() + "|" + row[2].AsString()));
  EXPECT_EQ(after, balances);
  ExpectBooksConsistent();
}

TEST_P(Erasing, AfterErasingVoucherOneSaveFollowsTheRules) {
  struct Case {
    const char* name;
    bool entryScreen;
    const char* denied;
    bool saveOffered;
  };
  const Case cases[] = {
      {"the entry screen", true, "", true},
      {"a query screen of a user who may edit", false, "", true},
      {"a query screen of a user who may not edit", false, "Edit", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host->Sql("DELETE FROM QM_A_BOOKS");
    host->Sql("DELETE FROM QM_A_NUMBER");
    StoreVoucher("01", 2008, 4, 1, {{"1001", "100", ""}, {"5501", "", "100"}});
    host->Script.DeniedRights.clear();
    if (*c.denied) host->Script.DeniedRights.insert(c.denied);
    TVoucherFormat* screen = nullptr;
    if (c.entryScreen) {
      screen = Launch<TVoucherEdit>(VoucherEditForm);
      Open(screen, "01", 2008, 4);
      // The entry screen opens on the new voucher 2, so one step back reaches voucher 1.
      screen->PriorButton->UserClick();
    } else {
      screen = Launch<TVoucherQuery>(VoucherQueryForm);
      Open(screen, "01", 2008, 4, 1);
    }
    ASSERT_EQ(screen->Vou_No, 1);
    Command(screen, tbErase);
    // The counter row stays with zeros instead of being deleted.
    EXPECT_EQ(CountersOf("01", 2008, 4), (Counters{true, 0, 0, 0}));
    EXPECT_EQ(screen->GridDataSet->RecordCount(), 2) << "the lines stay on the screen";
    EXPECT_FALSE(ToolOn(screen, tbErase));
    EXPECT_EQ(ToolOn(screen, tbSave), c.saveOffered);
    EXPECT_EQ(screen->BtnSave->Enabled(), c.saveOffered);
    if (c.saveOffered) {
      // Saved again, the lines and the counter come back together.
      Command(screen, tbSave);
      EXPECT_EQ(CountersOf("01", 2008, 4), (Counters{true, 1, 0, 0}));
      EXPECT_EQ(StoredLines("01", 2008, 4, 1).size(), 2u);
    }
    ExpectBooksConsistent();
    delete screen;
  }
}

TEST_P(Erasing, TwoScreensActingOnOneVoucherActOnce) {
  EnterAndPost(2, 2);
  auto* first = Launch<TVoucherQuery>(VoucherQueryForm);
  auto* second = Launch<TVoucherQuery>(VoucherQueryForm);
  Open(first, "01", 2008, 4, 2);
  Open(second, "01", 2008, 4, 2);
  ASSERT_TRUE(ToolOn(second, tbErase));
  Command(first, tbErase);
  // The second screen still shows voucher 2 as posted. Acting on that would take its amounts out
  // of the balances twice.
  Command(second, tbErase);
  EXPECT_EQ(CountersOf("01", 2008, 4), (Counters{true, 2, 1, 0})) << "un-posted once";
  EXPECT_EQ(second->Vou_No, 2) << "the refused screen stays";
  ExpectBooksConsistent();

  // Voucher 2, now unposted, is erased from the first screen; the second, which still shows it
  // posted, cannot take it away a second time, nor voucher 1 with it.
  Open(first, "01", 2008, 4, 2);
  // The first screen had moved on to voucher 1 and was opened again on 2. The voucher is unposted
  // now, so the same command deletes it and the entered count falls from 2 to 1.
  Command(first, tbErase);
  Command(second, tbErase);
  EXPECT_EQ(CountersOf("01", 2008, 4), (Counters{true, 1, 1, 0}));
  EXPECT_EQ(StoredLines("01", 2008, 4, 1).size(), 2u);
  ExpectBooksConsistent();
}

// A summary on another connection locked the month after the voucher was loaded: un-posting reads
// the kind's lock again inside its transaction, as posting does, and takes nothing out.
TEST_P(Erasing, UnpostingRefusedInAMonthLockedMeanwhile) {
  EnterAndPost(2, 2);
  auto* query = Launch<TVoucherQuery>(VoucherQueryForm);
  Open(query, "01", 2008, 4, 2);
  // Checked before the lock is written, so the refusal has to come from the command and not from a
  // disabled button.
  ASSERT_TRUE(ToolOn(query, tbErase));
  host->Sql("UPDATE QM_A_VOUCHER SET LockYear = 2008, LockMonth = 4 WHERE Inc = 1 AND Id = '01'");
  // Taken after the lock is written, so that the lock itself does not count as a difference.
  const auto before = Snapshot();
  host->Errors.clear();
  Command(query, tbErase);
  EXPECT_EQ(Snapshot(), before) << "nothing un-posted";
  ASSERT_EQ(host->Errors.size(), 1u);
  EXPECT_EQ(host->Errors[0].Message, "凭证没有取消记帐: 2008 年 4 月已经结帐");
  EXPECT_EQ(query->Vou_No, 2);
}

// Another screen changed the voucher's lines while it was shown: the counters still allow the erasure
// or the un-posting, but the rows are not those the screen shows, so nothing is done.
TEST_P(Erasing, AVoucherWhoseLinesAnotherScreenChangedIsNeitherErasedNorUnposted) {
  for (bool posted : {false, true}) {
    SCOPED_TRACE(posted ? "un-post" : "erase");
    // Each pass starts from empty tables, because the second would otherwise number its vouchers
    // after those of the first and voucher 2 would not be the last.
    host->Sql("DELETE FROM QM_A_BALANCE");
    host->Sql("DELETE FROM QM_A_BOOKS");
    host->Sql("DELETE FROM QM_A_NUMBER");
    EnterAndPost(2, posted ? 2 : 0);
    auto* shown = Launch<TVoucherQuery>(VoucherQueryForm);
    auto* other = Launch<TVoucherQuery>(VoucherQueryForm);
    Open(shown, "01", 2008, 4, 2);
    Open(other, "01", 2008, 4, 2);
    ASSERT_TRUE(ToolOn(shown, tbErase));
    // Both sides go from 20 to 25, so the voucher still balances and the other screen can save it.
    ASSERT_TRUE(other->DataGrid->UserEnterCell(cDB, 0, "25"));
    ASSERT_TRUE(other->DataGrid->UserEnterCell(cCR, 1, "25"));
    Command(other, tbSave);
    ASSERT_TRUE(host->Errors.empty());
    const auto before = Snapshot();
    Command(shown, tbErase);
    EXPECT_EQ(Snapshot(), before);
    ASSERT_EQ(host->Errors.size(), 1u);
    EXPECT_GT(host->Errors.back().Message.Pos("其他用户修改"), 0) << host->Errors.back().Message;
    EXPECT_EQ(shown->Vou_No, 2);
    ExpectBooksConsistent();
    // The next pass expects no errors before its own command.
    host->Errors.clear();
  }
}

ZEL_INSTANTIATE_BOTH_SERVERS(Erasing);

}  // namespace
}  // namespace vstest
