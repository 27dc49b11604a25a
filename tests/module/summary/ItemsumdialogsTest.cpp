// The summary dialog: counters, the proposed run, the number announced, the saved summaries and
// the lock as held.
#include "module/summary/SummaryFixture.h"
#include "vouchers/Lockperiods.h"

namespace vstest {
namespace {

class SumDialog : public SummaryTest {
 protected:
  // Shows the dialog as the screen's Open does and looks at it.
  void Inspect(TItemSumTable* screen, const std::function<void(TItemSumDialog*)>& look) {
    host->Script.ModalAnswers.push_back([look](TCustomForm* form) {
      look(dynamic_cast<TItemSumDialog*>(form));
      return static_cast<int>(mrCancel);
    });
    Command(screen, tbOpen);
  }
  void Choose(TItemSumDialog* d, const char* kind, int month) {
    for (int i = 0; i < d->VoucherList->Items()->Count(); ++i)
      if (d->VoucherList->Items()->Strings(i).SubString(1, 2) == kind && d->VoucherList->ItemIndex() != i)
        d->VoucherList->UserChoose(i);
    int y = d->YearList->Items()->IndexOf("2008");
    if (d->YearList->ItemIndex() != y) d->YearList->UserChoose(y);
    int m = d->MonthList->Items()->IndexOf(IntToStr(month));
    if (d->MonthList->ItemIndex() != m) d->MonthList->UserChoose(m);
  }
};

TEST_P(SumDialog, CountersProposalAndNumber) {
  SetCounters("01", 2008, 4, 7, 5, 2);
  SetCounters("01", 2008, 5, 4, 4, 4);
  auto* screen = LaunchSummary();
  Inspect(screen, [&](TItemSumDialog* d) {
    ASSERT_TRUE(d);
    // A month without a counter row.
    Choose(d, "01", 6);
    EXPECT_EQ(AnsiString(d->LabelEdit->Caption()), "");
    EXPECT_FALSE(d->BeginNumber->Enabled());
    EXPECT_FALSE(d->BtnOk->Enabled());
    // The posted vouchers not yet summarised are proposed, with the month's next number.
    Choose(d, "01", 4);
    EXPECT_EQ(AnsiString(d->LabelEdit->Caption()) + "/" + d->LabelKeep->Caption() + "/" + d->LabelSum->Caption(),
              "7/5/2");
    EXPECT_EQ(d->BeginNumber->Value().AsInteger(), 3);
    EXPECT_EQ(d->EndNumber->Value().AsInteger(), 5);
    EXPECT_EQ(AnsiString(d->LabelSumNo->Caption()), "1");
    EXPECT_TRUE(d->BtnOk->Enabled());
    // Beyond the last posted voucher: may be shown, cannot be posted.
    d->EndNumber->SetValue(Variant(7));
    EXPECT_TRUE(d->BtnOk->Enabled());
    EXPECT_EQ(AnsiString(d->LabelSumNo->Caption()), "不能记帐");
    d->BeginNumber->SetValue(Variant(8));
    EXPECT_FALSE(d->BtnOk->Enabled());
    // Everything summarised: 1 to KeepCount proposed, nothing to post.
    Choose(d, "01", 5);
    EXPECT_EQ(d->BeginNumber->Value().AsInteger(), 1);
    EXPECT_EQ(d->EndNumber->Value().AsInteger(), 4);
    EXPECT_EQ(AnsiString(d->LabelSumNo->Caption()), "不能记帐");
  });
}

TEST_P(SumDialog, SavedSummariesAndTheNextNumber) {
  auto* screen = TwoSummariesOfApril();
  Inspect(screen, [&](TItemSumDialog* d) {
    // The number announced counts every kind's summaries of the month, without visiting OpenTable.
    Choose(d, "01", 4);
    EXPECT_EQ(AnsiString(d->LabelSumNo->Caption()), "3");
    d->PageControl->UserSelectTab(d->OpenTable);
    EXPECT_FALSE(d->KeepNote->Visible());
    EXPECT_EQ(d->SumNoList->Items()->Text(), "1\r\n2\r\n");
    EXPECT_EQ(d->SumNoList->ItemIndex(), 1) << "the latest chosen";
    EXPECT_EQ(
        AnsiString(d->VoucherCode->Caption()) + " " + d->VoucherName->Caption() + " " + d->NumberBetween->Caption(),
        "02 付款凭证 1 - 2");
    EXPECT_EQ(AnsiString(d->DayBetween->Caption()), "1 - 1");
    EXPECT_TRUE(d->BtnOk->Enabled());
    // A month without summaries.
    d->MonthList->UserChoose(d->MonthList->Items()->IndexOf("5"));
    EXPECT_EQ(d->SumNoList->Items()->Count(), 0);
    EXPECT_EQ(AnsiString(d->VoucherCode->Caption()), "");
    EXPECT_FALSE(d->BtnOk->Enabled());
  });
}

TEST_P(SumDialog, LockAsHeld) {
  struct Case {
    int year, month;
    int heldYear, heldMonth;
  };
  const Case cases[] = {{2008, 12, 2009, 0}, {2008, 13, 2009, 0}, {2008, -1, 2008, 0}, {2008, 5, 2008, 5}};
  LaunchSummary();
  TItemSumDialog* d = _ItemSumDialog;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "/" + std::to_string(c.month));
    SetLock("02", c.year, c.month);
    d->Vou_Id = AnsiString();
    EXPECT_TRUE(d->ReadVoucherLock("02"));
    EXPECT_EQ(d->LockYear(), c.heldYear);
    EXPECT_EQ(d->LockMonth(), c.heldMonth);
    EXPECT_EQ(d->LockPeriod, KindLockPeriod(c.year, c.month));
    EXPECT_FALSE(d->ReadVoucherLock("02")) << "the same kind reads nothing";
  }
}

ZEL_INSTANTIATE_BOTH_SERVERS(SumDialog);

}  // namespace
}  // namespace vstest
