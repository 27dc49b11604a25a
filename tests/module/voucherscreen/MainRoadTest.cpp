// The main road through the screens as users walk it: vouchers of two kinds over two months are
// entered, saved, posted, un-posted and erased with the host's toolbar commands and the screens'
// buttons, and after every step the counters and the balances agree with the stored lines.
#include "module/voucherscreen/ScreenFixture.h"
#include "vouchers/Voucheredits.h"
#include "vouchers/Voucherkeeps.h"
#include "vouchers/Voucherquerys.h"

namespace vstest {
namespace {

class MainRoad : public VoucherScreenTest {};

TEST_P(MainRoad, EnterSavePostUnpostAndEraseOverTwoKindsAndTwoMonths) {
  auto* entry = Launch<TVoucherEdit>(VoucherEditForm);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->Mode, 1);

  // April, kind 01: two vouchers.
  Open(entry, "01", 2008, 4);
  ASSERT_EQ(entry->Vou_No, 1);
  TypeVoucher(entry, "收现金", {{"1001", "100", ""}, {"5501", "", "100"}});
  ASSERT_TRUE(entry->Balanced);
  Command(entry, tbSave);
  EXPECT_EQ(CountersOf("01", 2008, 4), (Counters{true, 1, 0, 0}));
  EXPECT_EQ(entry->Vou_No, 2) << "entry moves on to the next new number";
  ExpectBooksConsistent();

  TypeVoucher(entry, "收银行款", {{"1002", "250.50", ""}, {"2121", "", "200"}, {"5501", "", "50.50"}});
  Command(entry, tbSave);
  EXPECT_EQ(CountersOf("01", 2008, 4), (Counters{true, 2, 0, 0}));
  ExpectBooksConsistent();

  // May, kind 02 (cash or bank on a credit line): one voucher, then one in April.
  Open(entry, "02", 2008, 5);
  TypeVoucher(entry, "付费用", {{"5501", "80", ""}, {"1001", "", "80"}});
  Command(entry, tbSave);
  Open(entry, "02", 2008, 4);
  TypeVoucher(entry, "付货款", {{"2121", "300", ""}, {"1002", "", "300"}});
  Command(entry, tbSave);
  EXPECT_EQ(Application->Hint(), "第 1 号凭证已保存") << "the status line says what was stored";
  EXPECT_EQ(CountersOf("02", 2008, 5), (Counters{true, 1, 0, 0}));
  EXPECT_EQ(CountersOf("02", 2008, 4), (Counters{true, 1, 0, 0}));
  ExpectBooksConsistent();
  EXPECT_FALSE(BalanceOf("1001", 2008, 4)) << "saving alone posts nothing";

  // The reviewer posts April's kind 01 in number order, then the other two.
  auto* keep = Launch<TVoucherKeep>(VoucherKeepForm);
  ASSERT_TRUE(keep);
  Open(keep, "01", 2008, 4);
  ASSERT_EQ(keep->Vou_No, 1);
  UserButton(keep->KeepButton);
  EXPECT_EQ(Application->Hint(), "第 1 号凭证已记帐");
  EXPECT_EQ(CountersOf("01", 2008, 4), (Counters{true, 2, 1, 0}));
  EXPECT_EQ(keep->Vou_No, 2) << "posting moves on while entered vouchers wait";
  ExpectBooksConsistent();
  UserButton(keep->KeepButton);
  EXPECT_EQ(CountersOf("01", 2008, 4), (Counters{true, 2, 2, 0}));
  EXPECT_EQ(keep->Vou_No, 2) << "the last one stays";
  ExpectBooksConsistent();
  Open(keep, "02", 2008, 5);
  UserButton(keep->KeepButton);
  Open(keep, "02", 2008, 4);
  UserButton(keep->KeepButton);
  ExpectBooksConsistent();
  ASSERT_TRUE(BalanceOf("1001", 2008, 4));
  EXPECT_EQ(BalanceOf("1001", 2008, 4)->Amt, Currency(100));
  EXPECT_EQ(BalanceOf("1001", 2008, 5)->Amt, Currency(20)) << "May carries April's balance";

  // The reviewer takes back the voucher just posted, which the screen still shows.
  ASSERT_EQ(keep->Vou_Id, "02");
  Command(keep, tbErase);
  EXPECT_EQ(CountersOf("02", 2008, 4), (Counters{true, 1, 0, 0}));
  EXPECT_FALSE(keep->Keeped);
  EXPECT_TRUE(ToolOn(keep->KeepButton, tbUserButton)) << "voucher 1 can be posted again";
  ExpectBooksConsistent();

  // Un-posting goes from the last posted voucher backwards, here through the query screen.
  auto* query = Launch<TVoucherQuery>(VoucherQueryForm);
  ASSERT_TRUE(query);
  Open(query, "01", 2008, 4, 1);
  EXPECT_FALSE(ToolOn(query, tbErase)) << "voucher 1 is not the last posted";
  Open(query, "01", 2008, 4, 2);
  EXPECT_TRUE(query->Keeped);
  Command(query, tbErase);
  EXPECT_EQ(CountersOf("01", 2008, 4), (Counters{true, 2, 1, 0}));
  EXPECT_EQ(query->Vou_No, 1) << "the previous voucher is shown";
  ExpectBooksConsistent();
  Command(query, tbErase);
  EXPECT_EQ(CountersOf("01", 2008, 4), (Counters{true, 2, 0, 0}));
  EXPECT_FALSE(ToolOn(query, tbErase));
  ExpectBooksConsistent();
  Open(query, "02", 2008, 5, 1);
  Command(query, tbErase);
  EXPECT_EQ(CountersOf("02", 2008, 5), (Counters{true, 1, 0, 0}));
  ExpectBooksConsistent();
  EXPECT_FALSE(BalanceOf("1001", 2008, 4)) << "nothing is posted any more";

  // Erasing goes from the last entered voucher backwards: back from the new number to 2, then 1.
  Open(entry, "01", 2008, 4);
  ASSERT_EQ(entry->Vou_No, 3);
  entry->PriorButton->UserClick();
  ASSERT_EQ(entry->Vou_No, 2);
  Command(entry, tbErase);
  EXPECT_EQ(CountersOf("01", 2008, 4), (Counters{true, 1, 0, 0}));
  EXPECT_EQ(entry->Vou_No, 1);
  ExpectBooksConsistent();
  Command(entry, tbErase);
  EXPECT_EQ(CountersOf("01", 2008, 4), (Counters{true, 0, 0, 0}));
  ExpectBooksConsistent();
  // Its lines stay on the screen as a new voucher 1 and can be stored again.
  EXPECT_EQ(entry->GridDataSet->RecordCount(), 2);
  Command(entry, tbSave);
  EXPECT_EQ(CountersOf("01", 2008, 4), (Counters{true, 1, 0, 0}));
  EXPECT_EQ(StoredLines("01", 2008, 4, 1).size(), 2u);
  ExpectBooksConsistent();

  // Posted again after all, with kind 02 of May: the books end as they should.
  Open(keep, "01", 2008, 4);
  UserButton(keep->KeepButton);
  Open(keep, "02", 2008, 5);
  UserButton(keep->KeepButton);
  EXPECT_EQ(CountersOf("01", 2008, 4), (Counters{true, 1, 1, 0}));
  EXPECT_EQ(CountersOf("02", 2008, 5), (Counters{true, 1, 1, 0}));
  ExpectBooksConsistent();
  EXPECT_EQ(BalanceOf("1001", 2008, 5)->Amt, Currency(20));
  EXPECT_EQ(BalanceOf("5501", 2008, 5)->Amt, Currency(-20));
}

ZEL_INSTANTIATE_BOTH_SERVERS(MainRoad);

}  // namespace
}  // namespace vstest
