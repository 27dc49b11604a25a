// What a summary means for the voucher screen: a summarised voucher is read-only for every user
// and every write refuses it inside its transaction; a month locked by a summary takes no voucher,
// also from a screen that loaded it before.
#include "module/summary/SummaryFixture.h"
#include "vouchers/Voucheredits.h"
#include "vouchers/Voucherquerys.h"

namespace vstest {
namespace {

class SummarisedVoucher : public SummaryTest {
 protected:
  void Summarise(const char* kind, int year, int month, int first = 0, int last = 0) {
    auto* screen = LaunchSummary();
    OpenNew(screen, kind, year, month, first, last);
    Command(screen, tbSave);
    ASSERT_TRUE(host->Errors.empty());
    delete screen;
  }
};

TEST_P(SummarisedVoucher, ReadOnlyForEveryUser) {
  PostVouchers("01", 2008, 4, 1, 3);
  Summarise("01", 2008, 4, 1, 2);
  auto* query = Launch<TVoucherQuery>(VoucherQueryForm);
  // Voucher 3 is posted and not summarised: a user with every right may change it.
  Open(query, "01", 2008, 4, 3);
  EXPECT_FALSE(query->DataGrid->ReadOnly());
  Open(query, "01", 2008, 4, 2);
  EXPECT_TRUE(query->DataGrid->ReadOnly());
  EXPECT_TRUE(query->V_Excerpta->ReadOnly());
  EXPECT_FALSE(ToolOn(query, tbSave));
  EXPECT_FALSE(ToolOn(query, tbErase));
  EXPECT_TRUE(ToolOn(query, tbPrinter)) << "a summarised voucher still prints";
}

// Loaded before the summary was saved, so nothing on the screen stops the write: the transaction
// does.
TEST_P(SummarisedVoucher, EveryWriteRefusedInsideItsTransaction) {
  PostVouchers("01", 2008, 4, 1, 3);
  auto* query = Launch<TVoucherQuery>(VoucherQueryForm);
  Open(query, "01", 2008, 4, 3);
  ASSERT_FALSE(query->DataGrid->ReadOnly());
  ASSERT_TRUE(ToolOn(query, tbErase)) << "the last posted voucher may be un-posted";
  ASSERT_TRUE(query->DataGrid->UserEnterCell(cDB, 0, "9.99"));
  ASSERT_TRUE(query->DataGrid->UserEnterCell(cCR, 1, "9.99"));
  Summarise("01", 2008, 4, 1, 3);
  const auto state = State();

  EXPECT_FALSE(query->SaveVoucher(false));
  EXPECT_FALSE(query->SaveVoucher(true));
  host->Errors.clear();
  query->SaveClick();
  query->EraseClick();  // un-posting
  EXPECT_EQ(State(), state);
  ASSERT_EQ(host->Errors.size(), 2u) << "the user is told why";
  EXPECT_EQ(host->Errors[0].Message, "凭证没有保存: 第 3 号凭证已经汇总, 不能修改");
  EXPECT_EQ(host->Errors[1].Message, "凭证没有取消记帐: 第 3 号凭证已经汇总, 不能修改");
  EXPECT_EQ(StoredSummary(2008, 4, 1), Recomputed("01", 2008, 4, 1, 3)) << "the summary still matches the lines";
}

// A new voucher loaded while its month was open; a summary on another connection then completes
// and locks the month.
TEST_P(SummarisedVoucher, MonthLockedMeanwhileTakesNoVoucher) {
  PostVouchers("01", 2008, 4, 1, 2);
  auto* entry = Launch<TVoucherEdit>(VoucherEditForm);
  Open(entry, "01", 2008, 4);
  ASSERT_EQ(entry->Vou_No, 3);
  TypeVoucher(entry, "付现金", {{"5501", "30", ""}, {"1001", "", "30"}});
  ASSERT_TRUE(ToolOn(entry, tbSave));
  Summarise("01", 2008, 4);
  ASSERT_EQ(LockOf("01"), (Lock{2008, 4}));
  const auto state = State();
  host->Errors.clear();
  entry->SaveClick();
  EXPECT_FALSE(entry->SaveVoucher(true));
  EXPECT_EQ(State(), state) << "nothing stored in a locked month";
  ASSERT_EQ(host->Errors.size(), 1u);
  EXPECT_EQ(host->Errors[0].Message, "凭证没有保存: 2008 年 4 月已经结帐");
  EXPECT_EQ(CountersOf("01", 2008, 4), (Counters{true, 2, 2, 2}));
}

TEST_P(SummarisedVoucher, NoPostButtonInALockedMonth) {
  PostVouchers("01", 2008, 4, 1, 2);
  StoreVoucher("01", 2008, 4, 3, {{"5501", "7", ""}, {"1001", "", "7"}});
  auto* query = Launch<TVoucherQuery>(VoucherQueryForm);
  Open(query, "01", 2008, 4, 3);
  EXPECT_TRUE(ToolOn(query->KeepButton, tbUserButton)) << "the next voucher to post, in an open month";
  SetLock("01", 2008, 4);
  Open(query, "01", 2008, 4, 3);
  EXPECT_FALSE(ToolOn(query->KeepButton, tbUserButton));
  EXPECT_TRUE(ToolOn(query, tbPrinter));
}

ZEL_INSTANTIATE_BOTH_SERVERS(SummarisedVoucher);

}  // namespace
}  // namespace vstest
