// The account summary: a month summarised in runs and erased again, what may be saved or erased,
// two screens at once, and a failed statement at each step.
#include <chrono>
#include <set>
#include <thread>

#include "module/summary/SummaryFixture.h"
#include "vouchers/Lockperiods.h"

namespace vstest {
namespace {

class Summary : public SummaryTest {};

TEST_P(Summary, MonthSummarisedInRunsAndErasedBack) {
  // Kind 01: nine posted vouchers of April; kind 02: four of April, the last one not posted.
  PostVouchers("01", 2008, 4, 1, 9);
  PostVouchers("02", 2008, 4, 1, 3);
  StoreVoucher("02", 2008, 4, 4, {{"5501", "7", ""}, {"1001", "", "7"}});
  const auto before = State();
  auto* screen = LaunchSummary();

  // First run of kind 01: vouchers 1 to 4; the month is not complete, the lock stays.
  OpenNew(screen, "01", 2008, 4, 1, 4);
  EXPECT_EQ(screen->Sum_No, 1) << "the number the preview shows";
  EXPECT_EQ(AnsiString(screen->Caption()), "ZEL  -  2008 年 4 月份 [01] 收款凭证  第 1 至 4 号");
  Command(screen, tbSave);
  EXPECT_TRUE(host->Errors.empty());
  EXPECT_EQ(StoredSummary(2008, 4, 1), Recomputed("01", 2008, 4, 1, 4));
  EXPECT_EQ(SummaryHeader(2008, 4, 1), "01 1-4 days 1-2 by tester");
  EXPECT_EQ(CountersOf("01", 2008, 4), (Counters{true, 9, 9, 4}));
  EXPECT_EQ(LockOf("01"), (Lock{2008, 3}));

  // Kind 02's posted vouchers (the dialog proposes 1 to 3) get the month's next number.
  OpenNew(screen, "02", 2008, 4);
  EXPECT_EQ(screen->Begin_No, 1);
  EXPECT_EQ(screen->End_No, 3);
  Command(screen, tbSave);
  EXPECT_EQ(StoredSummary(2008, 4, 2), Recomputed("02", 2008, 4, 1, 3));
  EXPECT_EQ(CountersOf("02", 2008, 4), (Counters{true, 4, 3, 3}));
  EXPECT_EQ(LockOf("02"), (Lock{2008, 3})) << "voucher 4 is not posted: the month is not complete";

  // The rest of kind 01 completes its month: the lock moves to April.
  OpenNew(screen, "01", 2008, 4);
  EXPECT_EQ(screen->Begin_No, 5);
  EXPECT_EQ(screen->End_No, 9);
  Command(screen, tbSave);
  EXPECT_EQ(StoredSummary(2008, 4, 3), Recomputed("01", 2008, 4, 5, 9));
  EXPECT_EQ(CountersOf("01", 2008, 4), (Counters{true, 9, 9, 9}));
  EXPECT_EQ(LockOf("01"), (Lock{2008, 4}));
  EXPECT_TRUE(On(screen, tbErase)) << "a summary just saved may be erased at once";

  // Erasing from the last: each one takes its counter and lock back, until all is as before.
  Command(screen, tbErase);
  EXPECT_EQ(LockOf("01"), (Lock{2008, 3}));
  EXPECT_EQ(CountersOf("01", 2008, 4), (Counters{true, 9, 9, 4}));
  EXPECT_TRUE(On(screen, tbSave)) << "the erased summary may be saved again";
  for (int number : {2, 1}) {
    OpenSaved(screen, 2008, 4);
    EXPECT_EQ(screen->Sum_No, number);
    ASSERT_TRUE(On(screen, tbErase));
    Command(screen, tbErase);
  }
  EXPECT_TRUE(host->Errors.empty());
  EXPECT_EQ(State(), before);
}

TEST_P(Summary, NeverLockedKindAndJanuaryLock) {
  // Kind 03 was never locked: it counts as locked at December 2007, so January 2008 is open.
  PostVouchers("03", 2008, 1, 1, 2);
  auto* screen = LaunchSummary();
  OpenNew(screen, "03", 2008, 1);
  ASSERT_TRUE(On(screen, tbSave));
  Command(screen, tbSave);
  EXPECT_EQ(LockOf("03"), (Lock{2008, 1}));
  EXPECT_EQ(CountersOf("03", 2008, 1), (Counters{true, 2, 2, 2}));
  // Erasing the January summary that completed the month: the lock is December of the year before,
  // the same lock period as never locked.
  Command(screen, tbErase);
  EXPECT_EQ(LockOf("03"), (Lock{2007, 12}));
  EXPECT_EQ(KindLockPeriod(2007, 12), KindLockPeriod(0, 0));
  EXPECT_EQ(CountersOf("03", 2008, 1), (Counters{true, 2, 2, 0}));
  EXPECT_TRUE(StoredSummary(2008, 1, 1).empty());
}

// May summarised before April: the lock waits for April, whose vouchers still reach the general
// ledger, and then moves on to May; erasing takes it back a month at a time.
TEST_P(Summary, ALaterMonthSummarisedFirstStrandsNoMonth) {
  PostVouchers("01", 2008, 4, 1, 2);
  PostVouchers("01", 2008, 5, 1, 3);
  auto* screen = LaunchSummary();
  OpenNew(screen, "01", 2008, 5);
  ASSERT_TRUE(On(screen, tbSave));
  Command(screen, tbSave);
  EXPECT_EQ(CountersOf("01", 2008, 5), (Counters{true, 3, 3, 3}));
  EXPECT_EQ(LockOf("01"), (Lock{2008, 3})) << "April's vouchers are not summarised yet";

  OpenNew(screen, "01", 2008, 4);
  ASSERT_TRUE(On(screen, tbSave)) << "April can still be summarised";
  Command(screen, tbSave);
  EXPECT_TRUE(host->Errors.empty());
  EXPECT_EQ(StoredSummary(2008, 4, 1), Recomputed("01", 2008, 4, 1, 2));
  EXPECT_EQ(StoredSummary(2008, 5, 1), Recomputed("01", 2008, 5, 1, 3));
  EXPECT_EQ(LockOf("01"), (Lock{2008, 5})) << "both months are done";

  OpenSaved(screen, 2008, 4);
  EXPECT_FALSE(On(screen, tbErase)) << "April lies before the lock";
  OpenSaved(screen, 2008, 5);
  ASSERT_TRUE(On(screen, tbErase));
  Command(screen, tbErase);
  EXPECT_EQ(LockOf("01"), (Lock{2008, 4}));
  OpenSaved(screen, 2008, 4);
  ASSERT_TRUE(On(screen, tbErase));
  Command(screen, tbErase);
  EXPECT_EQ(LockOf("01"), (Lock{2008, 3}));
  EXPECT_TRUE(host->Errors.empty());
  ExpectBooksConsistent();
}

TEST_P(Summary, WhatCannotBeSaved) {
  PostVouchers("01", 2008, 4, 1, 6);
  StoreVoucher("01", 2008, 4, 7, {{"5501", "7", ""}, {"1001", "", "7"}});
  SetCounters("01", 2008, 4, 7, 6, 2);
  PostVouchers("01", 2008, 6, 1, 2);
  PostVouchers("02", 2008, 3, 1, 2);
  struct Case {
    const char* name;
    const char* kind;
    int month, first, last;
    std::set<AnsiString> denied;
  };
  const Case cases[] = {
      {"a range not starting after the last summarised", "01", 4, 4, 6, {}},
      {"a range ending after the last posted voucher", "01", 4, 3, 7, {}},
      {"a month already locked (P <= L)", "02", 3, 1, 2, {}},
      {"more than two months after the lock", "01", 6, 1, 2, {}},
      {"a user without the Keep right", "01", 4, 3, 6, {"Keep"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host->Script.DeniedRights = c.denied;
    auto* screen = LaunchSummary();
    OpenNew(screen, c.kind, 2008, c.month, c.first, c.last);
    EXPECT_TRUE(screen->GridDataSet->RecordCount() > 0) << "the sums are shown";
    EXPECT_FALSE(On(screen, tbSave));
    EXPECT_EQ(screen->Sum_No, 0);
    EXPECT_TRUE(On(screen, tbPrinter));
    delete screen;
  }
  host->Script.DeniedRights.clear();
  auto* screen = LaunchSummary();
  OpenNew(screen, "01", 2008, 4, 3, 6);
  EXPECT_TRUE(On(screen, tbSave)) << "the range from SumCount + 1 to KeepCount may be saved";
}

// Saving needs "Keep" and erasing "Delete" when the command runs, whatever the toolbar showed.
TEST_P(Summary, SaveAndEraseAskForTheirRightsWhenTheyRun) {
  PostVouchers("01", 2008, 4, 1, 3);
  const auto before = State();
  auto* screen = LaunchSummary();
  OpenNew(screen, "01", 2008, 4, 1, 3);
  host->Script.DeniedRights = {"Keep"};
  screen->SaveClick();
  EXPECT_EQ(State(), before);
  ASSERT_FALSE(host->Errors.empty());
  EXPECT_NE(host->Errors.back().Message.Pos("没有记帐的权限 (Keep)"), 0) << host->Errors.back().Message;

  host->Script.DeniedRights.clear();
  Command(screen, tbSave);
  ASSERT_EQ(CountersOf("01", 2008, 4).Sum, 3);
  const auto saved = State();
  host->Script.DeniedRights = {"Delete"};
  screen->EraseClick();
  EXPECT_EQ(State(), saved);
  EXPECT_NE(host->Errors.back().Message.Pos("没有删除的权限 (Delete)"), 0) << host->Errors.back().Message;
}

TEST_P(Summary, WhatCannotBeErased) {
  auto* screen = TwoSummariesOfApril();
  // Summary 1 is not the month's last (summary 2 of another kind follows).
  OpenSaved(screen, 2008, 4, 1);
  EXPECT_FALSE(On(screen, tbErase));
  // The last one, but its kind's lock lies after its month (P < L).
  OpenSaved(screen, 2008, 4, 2);
  EXPECT_TRUE(On(screen, tbErase));
  SetLock("02", 2008, 5);
  OpenSaved(screen, 2008, 4, 2);
  EXPECT_FALSE(On(screen, tbErase));
  // Without the Delete right.
  SetLock("02", 2008, 4);
  host->Script.DeniedRights = {"Delete"};
  auto* other = LaunchSummary();
  OpenSaved(other, 2008, 4, 2);
  EXPECT_FALSE(On(other, tbErase));
}

TEST_P(Summary, GridPrintingAndZeroSums) {
  PostVouchers("01", 2008, 4, 1, 3);
  auto* screen = LaunchSummary();
  OpenNew(screen, "01", 2008, 4);
  TDBGridEh* grid = screen->DataGrid;
  EXPECT_TRUE(grid->ReadOnly());
  EXPECT_EQ(AnsiString(grid->Columns()->Items(2)->Title()->Caption()), "发生金额|借方");
  EXPECT_EQ(grid->Columns()->Items(2)->Footer()->Font()->Color(), clBlue);
  // Account 2121 has only credits: its debit sum is drawn in the cell's own colour.
  TDataSet* data = screen->GridDataSet;
  ASSERT_TRUE(data->Locate("Item", Variant("2121"), {}));
  Currency credits = data->FieldByName("CRAmount")->AsCurrency();
  int row = data->RecNo() - 1;
  auto cell = grid->PaintCell(2, row);
  EXPECT_EQ(cell.FontColor, cell.BrushColor) << "a zero debit sum is not seen";
  auto credit = grid->PaintCell(3, row);
  EXPECT_NE(credit.FontColor, credit.BrushColor);
  EXPECT_FALSE(credits.IsZero());

  const AnsiString footer = grid->PaintFooterCell(2).Text;
  EXPECT_FALSE(footer.IsEmpty());
  Command(screen, tbPreview);
  Command(screen, tbSave);
  EXPECT_EQ(grid->PaintFooterCell(2).Text, footer) << "the footer sums stay after the save";
  Command(screen, tbPrinter);
  ASSERT_EQ(host->Prints.size(), 2u);
  EXPECT_EQ(host->Prints[0].Title, "ZEL\r\n2008 年 4 月份");
  EXPECT_EQ(host->Prints[0].Subtitle, "汇总凭证: [01] 收款凭证   1 - 3   汇总表编号: 1");
  EXPECT_TRUE(host->Prints[0].Preview);
  EXPECT_FALSE(host->Prints[1].Preview);
  EXPECT_EQ(host->Prints[1].Control, grid);
}

// Two screens offered the same month: the second save of one kind is refused, of another kind it
// takes the next number.
TEST_P(Summary, TwoScreensAtOnce) {
  PostVouchers("01", 2008, 4, 1, 3);
  PostVouchers("02", 2008, 4, 1, 3);
  auto* a = LaunchSummary();
  auto* b = LaunchSummary();
  auto* c = LaunchSummary();
  OpenNew(a, "01", 2008, 4);
  OpenNew(b, "01", 2008, 4);
  OpenNew(c, "02", 2008, 4);
  for (auto* s : {a, b, c}) {
    EXPECT_TRUE(On(s, tbSave));
    EXPECT_EQ(s->Sum_No, 1) << "each offers the month's first number";
  }
  Command(a, tbSave);
  Command(b, tbSave);
  ASSERT_EQ(host->Errors.size(), 1u);
  EXPECT_EQ(host->Errors[0].Sender, b);
  EXPECT_NE(host->Errors[0].Message.Pos("没有保存"), 0);
  EXPECT_TRUE(On(b, tbSave)) << "the refused screen keeps its state";
  Command(c, tbSave);
  EXPECT_EQ(host->Errors.size(), 1u);
  EXPECT_EQ(a->Sum_No, 1);
  EXPECT_EQ(c->Sum_No, 2);
  EXPECT_EQ(StoredSummary(2008, 4, 1), Recomputed("01", 2008, 4, 1, 3));
  EXPECT_EQ(StoredSummary(2008, 4, 2), Recomputed("02", 2008, 4, 1, 3));
  EXPECT_EQ(CountersOf("01", 2008, 4), (Counters{true, 3, 3, 3}));
  EXPECT_EQ(CountersOf("02", 2008, 4), (Counters{true, 3, 3, 3}));

  // Screen a's erase: summary 1 is no longer the month's last.
  a->EraseClick();
  ASSERT_EQ(host->Errors.size(), 2u);
  EXPECT_NE(host->Errors[1].Message.Pos("没有删除"), 0);
  EXPECT_EQ(CountersOf("01", 2008, 4).Sum, 3);
}

// Each summary screen keeps its own dialog: closing one leaves the other working.
TEST_P(Summary, TwoScreensEachWithItsDialog) {
  PostVouchers("01", 2008, 4, 1, 3);
  auto* first = LaunchSummary();
  auto* second = LaunchSummary();
  EXPECT_NE(first->SumDialog, second->SumDialog);
  delete second;
  OpenNew(first, "01", 2008, 4);
  EXPECT_EQ(first->GridDataSet->RecordCount(), static_cast<int>(Recomputed("01", 2008, 4, 1, 3).size()));
  Command(first, tbSave);
  EXPECT_EQ(CountersOf("01", 2008, 4).Sum, 3);
  auto* openings = LaunchOpenings();
  delete LaunchOpenings();
  OpenOpenings(openings, 2008);
  EXPECT_TRUE(openings->GridDataSet->Active());
}

// Another user's summary of the month still uncommitted when the screen saves: the screen waits for
// it, then takes the next number (another kind) or is refused (the same kind).
TEST_P(Summary, ASaveWaitsForAnotherUsersSummaryOfTheMonth) {
  PostVouchers("01", 2008, 4, 1, 3);
  PostVouchers("02", 2008, 4, 1, 3);
  for (const char* kind : {"02", "01"}) {
    SCOPED_TRACE(kind);
    host->Sql("DELETE FROM QM_A_GENERAL");
    SetCounters("01", 2008, 4, 3, 3, 0);
    SetCounters("02", 2008, 4, 3, 3, 0);
    auto* screen = LaunchSummary();
    OpenNew(screen, kind, 2008, 4);
    ASSERT_TRUE(On(screen, tbSave));
    // The other user: kind 01's summary 1, written and held open for a moment.
    auto other = db.Connect();
    other->BeginTransaction();
    other->Execute("UPDATE QM_A_NUMBER SET SumCount = SumCount WHERE Inc = 1 AND IsYear = 2008 AND IsMonth = 4", {});
    other->Execute(
        "INSERT INTO QM_A_GENERAL (Inc, IsYear, IsMonth, Sum_No, IsDay, Begin_Day, Vou_Id, Begin_No, End_No, "
        "Item, DBAmount, CRAmount, Original, Keep_Man) VALUES (1, 2008, 4, 1, 1, 1, '01', 1, 3, '1001', 0, 0, "
        "1, 'other')",
        {});
    other->Execute("UPDATE QM_A_NUMBER SET SumCount = 3 WHERE Inc = 1 AND Id = '01' AND IsYear = 2008 AND IsMonth = 4",
                   {});
    std::thread commit([&other] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      other->Commit();
    });
    host->Errors.clear();
    Command(screen, tbSave);
    commit.join();
    if (AnsiString(kind) == "02") {
      EXPECT_TRUE(host->Errors.empty());
      EXPECT_EQ(screen->Sum_No, 2);
      EXPECT_EQ(StoredSummary(2008, 4, 2), Recomputed("02", 2008, 4, 1, 3));
    } else {
      EXPECT_EQ(host->Errors.size(), 1u) << "kind 01 is summarised already";
      EXPECT_EQ(StoredSummary(2008, 4, 2).size(), 0u);
    }
    EXPECT_EQ(CountersOf("01", 2008, 4).Sum, 3);
    delete screen;
  }
}

// What the screen shows is checked again when it saves: a voucher of the range changed since, a
// month locked since, a counter row gone.
TEST_P(Summary, SaveCheckedAgainInsideItsTransaction) {
  struct Case {
    const char* name;
    std::function<void()> meanwhile;
  };
  const Case cases[] = {
      {"a posted line changed",
       [this] { host->Sql("UPDATE QM_A_BOOKS SET Amount = Amount + 1 WHERE Vou_No = 2 AND Credit = 0"); }},
      {"a line added to the range",
       [this] {
         host->Sql(
             "INSERT INTO QM_A_BOOKS (Inc, IsYear, IsMonth, IsDay, Vou_Id, Vou_No, Vou_Sign, Rec_No, Handlers, "
             "Excerpta, Item, Sub_Id, Sec_Id, Curr_Id, Credit, Quantity, Amount, Original, Edit_Man, Keeped) "
             "VALUES (1, 2008, 4, 1, '01', 1, '4.01.1', 3, '', 'x', '5501', '', '', 'RMB', 0, 0, 0, 0, 'x', 1)");
       }},
      {"a posted voucher re-dated", [this] { host->Sql("UPDATE QM_A_BOOKS SET IsDay = 5 WHERE Vou_No = 3"); }},
      {"the month locked", [this] { SetLock("01", 2008, 4); }},
      {"the voucher un-posted", [this] { SetCounters("01", 2008, 4, 3, 2, 0); }},
      {"summarised by another", [this] { SetCounters("01", 2008, 4, 3, 3, 3); }},
      {"no counter row", [this] { host->Sql("DELETE FROM QM_A_NUMBER"); }},
  };
  PostVouchers("01", 2008, 4, 1, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* screen = LaunchSummary();
    OpenNew(screen, "01", 2008, 4);
    ASSERT_TRUE(On(screen, tbSave));
    c.meanwhile();
    const auto before = State();
    host->Errors.clear();
    Command(screen, tbSave);
    EXPECT_EQ(State(), before) << "nothing stored";
    ASSERT_EQ(host->Errors.size(), 1u);
    EXPECT_NE(host->Errors[0].Message.Pos("科目汇总表没有保存"), 0);
    delete screen;
    // Back to the fixture's state.
    host->Sql("DELETE FROM QM_A_BOOKS WHERE Rec_No = 3");
    host->Sql("UPDATE QM_A_BOOKS SET Amount = 2.21 WHERE Vou_No = 2 AND Credit = 0");
    host->Sql("UPDATE QM_A_BOOKS SET IsDay = 1");
    SetCounters("01", 2008, 4, 3, 3, 0);
    SetLock("01", 2008, 3);
  }
}

// A statement failing at any step of a save or an erase leaves every table as it was.
TEST_P(Summary, FailedStatementAtEachStep) {
  PostVouchers("01", 2008, 4, 1, 3);
  struct Step {
    const char* name;
    const char* table;
    const char* event;
    const char* condition;
  };
  // The save: the month lock, the summary rows (the second account's), the counter, the kind's lock.
  const Step saveSteps[] = {
      {"locking the month", "QM_A_NUMBER", "UPDATE", "NEW.SumCount = OLD.SumCount"},
      {"a summary row", "QM_A_GENERAL", "INSERT", "NEW.Item = '1002'"},
      {"the counter", "QM_A_NUMBER", "UPDATE", "NEW.SumCount <> OLD.SumCount"},
      {"the kind's lock", "QM_A_VOUCHER", "UPDATE", "NEW.LockMonth <> OLD.LockMonth"},
  };
  for (const Step& s : saveSteps) {
    SCOPED_TRACE(std::string("save: ") + s.name);
    auto* screen = LaunchSummary();
    OpenNew(screen, "01", 2008, 4);
    RefuseWhen(s.table, s.event, s.condition);
    const auto before = State();
    host->Errors.clear();
    Command(screen, tbSave);
    EXPECT_EQ(State(), before);
    EXPECT_EQ(host->Errors.size(), 1u);
    EXPECT_TRUE(On(screen, tbSave)) << "the user may try again";
    DropRefusal(s.table, s.event);
    delete screen;
  }
  // The erase: the summary rows, the counter, the kind's lock.
  auto* screen = LaunchSummary();
  OpenNew(screen, "01", 2008, 4);
  Command(screen, tbSave);
  ASSERT_EQ(LockOf("01"), (Lock{2008, 4}));
  const Step eraseSteps[] = {
      {"a summary row", "QM_A_GENERAL", "DELETE", "OLD.Item = '2121'"},
      {"the counter", "QM_A_NUMBER", "UPDATE", "NEW.SumCount <> OLD.SumCount"},
      {"the kind's lock", "QM_A_VOUCHER", "UPDATE", "NEW.LockMonth <> OLD.LockMonth"},
  };
  for (const Step& s : eraseSteps) {
    SCOPED_TRACE(std::string("erase: ") + s.name);
    RefuseWhen(s.table, s.event, s.condition);
    const auto before = State();
    host->Errors.clear();
    Command(screen, tbErase);
    EXPECT_EQ(State(), before);
    EXPECT_EQ(host->Errors.size(), 1u);
    EXPECT_TRUE(On(screen, tbErase));
    DropRefusal(s.table, s.event);
  }
  Command(screen, tbErase);
  EXPECT_EQ(LockOf("01"), (Lock{2008, 3}));
}

TEST_P(Summary, AConnectionLostHalfwayChangesNothing) {
  if (GetParam() != zeltest::Server::PostgreSQL) GTEST_SKIP() << "a server process to lose";
  PostVouchers("01", 2008, 4, 1, 3);
  auto* screen = LaunchSummary();
  OpenNew(screen, "01", 2008, 4);
  LoseConnectionOn("QM_A_GENERAL", "INSERT", "2121");
  const auto before = State();
  Command(screen, tbSave);
  EXPECT_EQ(State(), before);
  EXPECT_EQ(host->Errors.size(), 1u);
  EXPECT_FALSE(screen->ADOConnection->Connected());
  AllowRows("QM_A_GENERAL", "INSERT");
  Command(screen, tbSave);
  EXPECT_EQ(StoredSummary(2008, 4, 1), Recomputed("01", 2008, 4, 1, 3)) << "the next try stores it";
  LoseConnectionOn("QM_A_GENERAL", "DELETE", "2121");
  const auto saved = State();
  Command(screen, tbErase);
  EXPECT_EQ(State(), saved);
}

ZEL_INSTANTIATE_BOTH_SERVERS(Summary);

}  // namespace
}  // namespace vstest
