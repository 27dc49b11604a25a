// New voucher numbers while other users enter, post and erase vouchers of the same kind and month:
// every road to a new voucher, the number decided in the save, the notice, the day and the
// counters that follow; and the refusals of the save path in the system's words.
#include <chrono>
#include <thread>

#include "module/voucherscreen/ScreenFixture.h"
#include "vouchers/Voucheredits.h"
#include "vouchers/Voucherviews.h"

namespace vstest {
namespace {

class Numbering : public VoucherScreenTest {
 protected:
  // Another user's voucher `number` of kind 01 in April, stored the moment this process next reads
  // the lines of a voucher: between the screen's reading of the counters and of the lines.
  void OtherUserSavesWhileTheScreenLoads(int number) {
    host->Script.FailStatement = [this, number, done = false](const AnsiString& statement) mutable {
      if (!done && statement.Pos("SELECT * FROM QM_A_BOOKS") > 0) {
        done = true;
        StoreVoucher("01", 2008, 4, number, {{"1002", "7", ""}, {"2121", "", "7"}}, {1, "别人的"});
      }
      return false;
    };
  }
  // The screen holds a new voucher: its number is the next free one and no stored line is on it.
  void ExpectNewVoucher(TVoucherFormat* screen, int number) {
    EXPECT_EQ(screen->Vou_No, number);
    EXPECT_EQ(screen->EditCount, number - 1);
    EXPECT_EQ(screen->V_VouNumber->Caption(), IntToStr(number));
    TDataSet* lines = screen->GridDataSet;
    for (lines->First(); !lines->Eof(); lines->Next())
      EXPECT_EQ(lines->FieldByName("Item")->AsString(), "") << "a stored line on a new voucher";
  }
  AnsiString LastMessage() const { return host->Messages.empty() ? AnsiString() : host->Messages.back().Text; }
  AnsiString LastError() const { return host->Errors.empty() ? AnsiString() : host->Errors.back().Message; }
};

// Each road to a new voucher meets a number that another user saved at that very moment: the screen
// says so and offers the next free number, empty, and the other user's voucher stays as it was.
TEST_P(Numbering, EveryRoadToANewVoucherMovesOnWhenAnotherUserTookItsNumber) {
  enum Road { SelectionDialog, NextFromTheLastVoucher, AfterASave };
  for (Road road : {SelectionDialog, NextFromTheLastVoucher, AfterASave}) {
    SCOPED_TRACE(road);
    host->Sql("DELETE FROM QM_A_BOOKS");
    host->Sql("DELETE FROM QM_A_NUMBER");
    auto* entry = Launch<TVoucherEdit>(VoucherEditForm);
    int taken = 1;
    if (road == SelectionDialog) {
      OtherUserSavesWhileTheScreenLoads(taken);
      Open(entry, "01", 2008, 4);
    } else if (road == NextFromTheLastVoucher) {
      StoreVoucher("01", 2008, 4, 1, {{"1001", "5", ""}, {"5501", "", "5"}});
      Open(entry, "01", 2008, 4);
      entry->LastButton->Click();
      ASSERT_EQ(entry->Vou_No, 1);
      taken = 2;
      OtherUserSavesWhileTheScreenLoads(taken);
      ASSERT_TRUE(entry->NextButton->Enabled());
      entry->NextButton->Click();
    } else {
      Open(entry, "01", 2008, 4);
      TypeVoucher(entry, "我的", {{"1001", "100", ""}, {"5501", "", "100"}});
      taken = 2;
      OtherUserSavesWhileTheScreenLoads(taken);
      Command(entry, tbSave);
    }
    host->Script.FailStatement = nullptr;
    ExpectNewVoucher(entry, taken + 1);
    EXPECT_GT(LastMessage().Pos("第 " + IntToStr(taken) + " 号凭证已被其他用户录入"), 0) << LastMessage();
    EXPECT_GT(LastMessage().Pos("新凭证改为第 " + IntToStr(taken + 1) + " 号"), 0) << LastMessage();
    TypeVoucher(entry, "新的", {{"1001", "3", ""}, {"5501", "", "3"}});
    Command(entry, tbSave);
    EXPECT_TRUE(host->Errors.empty()) << LastError();
    EXPECT_EQ(host->Sql("SELECT DISTINCT Excerpta FROM QM_A_BOOKS WHERE Vou_No = ?", {Variant(taken)}).Rows,
              (std::vector<std::vector<Variant>>{{Variant("别人的")}}));
    EXPECT_EQ(host->Sql("SELECT DISTINCT Excerpta FROM QM_A_BOOKS WHERE Vou_No = ?", {Variant(taken + 1)}).Rows,
              (std::vector<std::vector<Variant>>{{Variant("新的")}}));
    ExpectBooksConsistent();
    delete entry;
  }
}

// Two users save the first voucher of a month at once: the second waits for the first one's counter
// row instead of failing on its key, and goes in under number 2.
TEST_P(Numbering, TheMonthsFirstVoucherSavedByTwoUsersAtOnceGoesInUnderTheNextNumber) {
  auto* entry = Launch<TVoucherEdit>(VoucherEditForm);
  Open(entry, "01", 2008, 4);
  TypeVoucher(entry, "我的", {{"1001", "100", ""}, {"5501", "", "100"}});
  // The other user's save has made the counter row and its rows, and has not committed yet.
  auto other = db.Connect();
  other->BeginTransaction();
  other->Execute("INSERT INTO QM_A_NUMBER (Inc, Id, IsYear, IsMonth, EditCount) VALUES (1, '01', 2008, 4, 1)", {});
  for (int rec : {1, 2})
    other->Execute(
        "INSERT INTO QM_A_BOOKS (Inc, IsYear, IsMonth, IsDay, Vou_Id, Vou_No, Vou_Sign, Rec_No, Handlers, "
        "Excerpta, Item, Sub_Id, Sec_Id, Curr_Id, Credit, Quantity, Amount, Original, Edit_Man) VALUES (1, "
        "2008, 4, 1, '01', 1, '4.01.1', ?, '', '别人的', ?, '', '', 'RMB', ?, 0, ?, 0, 'other')",
        {Variant(rec), Variant(rec == 1 ? "1002" : "2121"), Variant(rec == 1 ? 0 : 1),
         Variant(Currency(rec == 1 ? 7 : -7))});
  std::thread commit([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other->Commit();
  });
  Command(entry, tbSave);
  commit.join();
  EXPECT_TRUE(host->Errors.empty()) << LastError();
  EXPECT_EQ(CountersOf("01", 2008, 4), (Counters{true, 2, 0, 0}));
  EXPECT_EQ(host->Sql("SELECT DISTINCT Vou_No, Excerpta FROM QM_A_BOOKS ORDER BY Vou_No").Rows,
            (std::vector<std::vector<Variant>>{{Variant(1), Variant("别人的")}, {Variant(2), Variant("我的")}}));
  ExpectBooksConsistent();
}

// A new voucher moved to a lower number because vouchers before it were erased meanwhile: the
// notice says they were erased; nobody entered them.
TEST_P(Numbering, ANewVoucherClosingAGapSaysTheVouchersBeforeItWereErased) {
  for (int n = 1; n <= 3; ++n) StoreVoucher("01", 2008, 4, n, {{"1001", "5", ""}, {"5501", "", "5"}});
  auto* entry = Launch<TVoucherEdit>(VoucherEditForm);
  Open(entry, "01", 2008, 4);
  ASSERT_EQ(entry->Vou_No, 4);
  TypeVoucher(entry, "第四", {{"1002", "70", ""}, {"2121", "", "70"}});
  host->Sql("DELETE FROM QM_A_BOOKS WHERE Vou_No > 1");
  SetCounters("01", 2008, 4, 1, 0, 0);
  Command(entry, tbSave);
  EXPECT_EQ(StoredLines("01", 2008, 4, 2).size(), 2u);
  EXPECT_EQ(LastMessage(), "第 2 至 3 号凭证已被其他用户删除, 本凭证已存为第 2 号");
  ExpectBooksConsistent();
}

// The voucher goes in under a later number than it was opened for: its day is checked against the
// vouchers around that number, and the day picker offers what they allow.
TEST_P(Numbering, AVoucherStoredUnderAMovedNumberKeepsTheDaysInNumberOrder) {
  StoreVoucher("01", 2008, 4, 1, {{"1001", "5", ""}, {"5501", "", "5"}}, {10});
  auto* entry = Launch<TVoucherEdit>(VoucherEditForm);
  Open(entry, "01", 2008, 4);
  ASSERT_EQ(entry->V_Day->Caption(), "10");
  TypeVoucher(entry, "我的", {{"1001", "100", ""}, {"5501", "", "100"}});
  StoreVoucher("01", 2008, 4, 2, {{"1002", "7", ""}, {"2121", "", "7"}}, {25, "别人的"});
  const auto before = Snapshot();
  Command(entry, tbSave);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_GT(LastError().Pos("第 3 号凭证的日期须在 25 日至 30 日之间"), 0) << LastError();
  EXPECT_EQ(entry->MinDay, 25);
  EXPECT_EQ(entry->MaxDay, 30);
  entry->DayChanged(25);
  Command(entry, tbSave);
  EXPECT_EQ(host->Sql("SELECT DISTINCT IsDay FROM QM_A_BOOKS WHERE Vou_No = 3").Rows,
            (std::vector<std::vector<Variant>>{{Variant(25)}}));
  ExpectBooksConsistent();
}

// Posted at once under a moved number: the screen's counters follow what was stored, so the entry
// screen moves on as after any posting. Posted at once while a voucher before it is unposted: refused.
TEST_P(Numbering, ANewVoucherPostedAtOnceUnderAMovedNumber) {
  auto* mine = Launch<TVoucherEdit>(VoucherEditForm);
  auto* other = Launch<TVoucherEdit>(VoucherEditForm);
  Open(mine, "01", 2008, 4);
  Open(other, "01", 2008, 4);
  TypeVoucher(mine, "我的", {{"1001", "100", ""}, {"5501", "", "100"}});
  TypeVoucher(other, "别人的", {{"1002", "7", ""}, {"2121", "", "7"}});
  UserButton(other->KeepButton);
  UserButton(mine->KeepButton);
  EXPECT_TRUE(host->Errors.empty()) << LastError();
  EXPECT_EQ(CountersOf("01", 2008, 4), (Counters{true, 2, 2, 0}));
  ExpectNewVoucher(mine, 3);
  EXPECT_EQ(mine->KeepCount, 2);
  ExpectBooksConsistent();

  // Voucher 3 is entered and not posted by the other user; posting this one at once as 4 would
  // post out of number order.
  TypeVoucher(mine, "再一张", {{"1001", "9", ""}, {"5501", "", "9"}});
  ASSERT_TRUE(ToolOn(mine->KeepButton, tbUserButton));
  TypeVoucher(other, "未记帐", {{"1002", "8", ""}, {"2121", "", "8"}});
  Command(other, tbSave);
  const auto before = Snapshot();
  UserButton(mine->KeepButton);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_GT(LastError().Pos("凭证须按号记帐"), 0) << LastError();
  ExpectBooksConsistent();
}

// The save judges the lines themselves, not what the footer or the Balanced flag say.
TEST_P(Numbering, ASaveChecksTheBalanceOfTheLinesThemselves) {
  host->Script.NullEntry = true;
  auto* view = host->CreateScreen<TVoucherView>();
  host->Script.NullEntry = false;
  view->LoadVoucher(2008, 4, "01", 1);
  for (auto [item, db, cr] : {std::tuple{"1001", 100, 0}, std::tuple{"5501", 0, 90}}) {
    view->GridDataSet->Append();
    view->GridDataSet->FieldByName("Item")->SetAsString(item);
    view->GridDataSet->FieldByName("Curr_Id")->SetAsString("RMB");
    view->GridDataSet->FieldByName("DBAmount")->SetAsCurrency(Currency(db));
    view->GridDataSet->FieldByName("CRAmount")->SetAsCurrency(Currency(cr));
    view->GridDataSet->FieldByName("RowDone")->SetAsInteger(0);
    view->GridDataSet->Post();
  }
  view->V_Excerpta->SetText("不平");
  view->Modified = true;
  view->Balanced = true;  // as a footer that failed to add up would leave it
  EXPECT_FALSE(view->SaveVoucher(false));
  EXPECT_GT(view->WriteRefusal.Pos("借贷不平衡"), 0) << view->WriteRefusal;
  EXPECT_TRUE(host->Sql("SELECT * FROM QM_A_BOOKS").Rows.empty());
}

// An account whose code another user changed between typing and saving: the refusal says so in the
// system's words and names the code; the server's text may follow, never stand alone.
TEST_P(Numbering, AnAccountChangedMeanwhileIsNamedInTheRefusal) {
  auto* entry = Launch<TVoucherEdit>(VoucherEditForm);
  Open(entry, "01", 2008, 4);
  TypeVoucher(entry, "我的", {{"1002", "100", ""}, {"5501", "", "100"}});
  host->Sql("INSERT INTO QM_A_ITEM (Inc, Id, Name) VALUES (1, '1003', '银行存款')");
  host->Sql("DELETE FROM QM_A_ITEM WHERE Inc = 1 AND Id = '1002'");
  Command(entry, tbSave);
  EXPECT_EQ(LastError().Pos("凭证没有保存: 科目 1002 的编码刚被其他用户更改或删除, 请重新输入该科目"), 1)
      << LastError();
  EXPECT_TRUE(host->Sql("SELECT * FROM QM_A_BOOKS").Rows.empty());
  EXPECT_EQ(entry->Vou_No, 1);
}

// The server ends one of two writers that wait for each other: a save that showed nothing yet runs
// once more; a second deadlock is reported in the system's words.
TEST_P(Numbering, ADeadlockVictimIsSavedOnceMoreAndThenReported) {
  if (db.Server() == zeltest::Server::SQLite) GTEST_SKIP() << "SQLite writers queue at BEGIN: no deadlock victims";
  host->Sql("CREATE SEQUENCE deadlocks");
  host->Sql("CREATE TABLE deadlock_limit (n INTEGER)");
  host->Sql("INSERT INTO deadlock_limit VALUES (1)");
  host->Sql(
      "CREATE FUNCTION deadlock() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF nextval('deadlocks') <= "
      "(SELECT n FROM deadlock_limit) THEN RAISE EXCEPTION 'deadlock detected' USING ERRCODE = '40P01'; END IF; "
      "RETURN NEW; END $$");
  host->Sql("CREATE TRIGGER deadlock BEFORE INSERT ON QM_A_BOOKS FOR EACH ROW EXECUTE FUNCTION deadlock()");
  auto* entry = Launch<TVoucherEdit>(VoucherEditForm);
  Open(entry, "01", 2008, 4);
  TypeVoucher(entry, "一次", {{"1001", "100", ""}, {"5501", "", "100"}});
  Command(entry, tbSave);
  EXPECT_TRUE(host->Errors.empty()) << LastError();
  EXPECT_EQ(StoredLines("01", 2008, 4, 1).size(), 2u);

  host->Sql("UPDATE deadlock_limit SET n = 1000");
  TypeVoucher(entry, "两次", {{"1001", "50", ""}, {"5501", "", "50"}});
  const auto before = Snapshot();
  Command(entry, tbSave);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(LastError().Pos("凭证没有保存: 与其他用户的操作互相等待, 数据库服务器取消了本次操作, 请再试一次"), 1)
      << LastError();
  ExpectBooksConsistent();
}

ZEL_INSTANTIATE_BOTH_SERVERS(Numbering);

}  // namespace
}  // namespace vstest
