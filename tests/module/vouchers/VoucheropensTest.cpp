// The voucher selection dialog: the months it offers after a kind's lock, the counters and the
// number of each mode, the OK rule, the keys, and the counters read again before each showing.
#include <functional>

#include "module/vouchers/VoucherFixture.h"
#include "vouchers/Voucheropens.h"
#include "winapi/Keyboard.h"

namespace {

using Texts = std::vector<AnsiString>;

Texts ItemsOf(const TComboBox* box) {
  Texts texts;
  for (int i = 0; i < box->Items()->Count(); ++i) texts.push_back(box->Items()->Strings(i));
  return texts;
}

class VoucherSelection : public voutest::VoucherHostTest {
 protected:
  TVoucherOpen* Make(int mode) {
    // Prepare fills the lists and the number, so a test can check the dialog's state without
    // showing it.
    TVoucherOpen* d = Create<TVoucherOpen>(host->NewHostForm());
    d->Prepare(mode);
    return d;
  }
  // Runs the user's actions while the dialog is shown, then cancels it.
  void WhileShown(TVoucherOpen* d, std::function<void()> actions) {
    // The answer is queued before ShowModal, which runs it while the dialog is open; its return
    // value becomes the modal result and ends the showing.
    host->Script.ModalAnswers.push_back([actions](TCustomForm*) {
      actions();
      return mrCancel;
    });
    d->ShowModal();
  }
  // A null value reads as 0, a number no test here expects, so an empty box cannot pass for a
  // valid one.
  static int Number(TVoucherOpen* d) { return d->VouNumber->Value().IsNull() ? 0 : d->VouNumber->Value().AsInteger(); }
};

TEST_P(VoucherSelection, EntryAndPostingOfferTheTwoMonthsAfterTheLock) {
  struct Case {
    const char* name;
    int lockYear, lockMonth;
    Texts years;
    Texts firstYearMonths, secondYearMonths;
  };
  // The two months may straddle a year: a lock at 2008-11 gives 12 under 2008 and 1 under 2009.
  // Lock month 0 of 2008 counts as December 2007, so January and February 2008 follow.
  const Case cases[] = {
      {"never locked", 0, 0, {"2008"}, {"1", "2"}, {}},
      {"lock 2008-05", 2008, 5, {"2008"}, {"6", "7"}, {}},
      {"lock 2008-11", 2008, 11, {"2008", "2009"}, {"12"}, {"1"}},
      {"lock 2008-12", 2008, 12, {"2009"}, {"1", "2"}, {}},
      {"lock month 0: December before", 2008, 0, {"2008"}, {"1", "2"}, {}},
  };
  for (int mode : {1, 2}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << ", " << c.name);
      // The kind is written anew each round with another lock, and the list must hold exactly one
      // entry.
      host->Sql("DELETE FROM QM_A_VOUCHER");
      AddKind("01", "记帐凭证", c.lockYear, c.lockMonth);
      TVoucherOpen* d = Make(mode);
      EXPECT_EQ(ItemsOf(d->VoucherList), Texts{"01 记帐凭证"});
      EXPECT_EQ(ItemsOf(d->YearList), c.years);
      EXPECT_EQ(d->YearList->ItemIndex(), 0);
      EXPECT_EQ(ItemsOf(d->MonthList), c.firstYearMonths);
      EXPECT_EQ(d->MonthList->ItemIndex(), 0);
      // A list is a tab stop only when it offers a choice; with a single entry Tab passes it by.
      EXPECT_EQ(d->YearList->TabStop(), c.years.size() == 2);
      EXPECT_EQ(d->MonthList->TabStop(), c.firstYearMonths.size() == 2);
      // Only the November case gets here: choosing the second year must refill the months with
      // January alone.
      if (c.years.size() == 2) {
        WhileShown(d, [&] { d->YearList->UserChoose(1); });
        EXPECT_EQ(ItemsOf(d->MonthList), c.secondYearMonths);
      }
      delete d;
    }
  }
}

TEST_P(VoucherSelection, NumberAndOkFollowTheMode) {
  AddKind("01", "记帐凭证", 2008, 5);
  struct Case {
    const char* name;
    int mode;
    int edit, keep, sum;  // edit < 0: no counter row
    int number;
    bool ok, numberEnabled;
  };
  // Entry shows edit + 1 (5 gives 6) and posting keep + 1 (3 gives 4). Posting allows OK only
  // while keep is below edit, so at 5 of 5 it shows 6 with OK off. Query starts at 1 and needs at
  // least one entered voucher.
  const Case cases[] = {
      {"entry: the next new number", 1, 5, 3, 1, 6, true, false},
      {"entry: a month without a counter row", 1, -1, 0, 0, 1, true, false},
      {"posting: the next voucher to post", 2, 5, 3, 1, 4, true, false},
      {"posting: everything posted", 2, 5, 5, 2, 6, false, false},
      {"posting: a month without a counter row", 2, -1, 0, 0, 1, false, false},
      {"query: an entered voucher", 3, 5, 3, 1, 1, true, true},
      {"query: a month without vouchers", 3, -1, 0, 0, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the counters makes the cases with a negative edit really run without a row.
    host->Sql("DELETE FROM QM_A_NUMBER");
    if (c.edit >= 0) AddCounters("01", 2008, 6, c.edit, c.keep, c.sum);
    TVoucherOpen* d = Make(c.mode);
    EXPECT_EQ(d->MonthList->Text(), "6");  // the month after the lock in every mode
    EXPECT_EQ(Number(d), c.number);
    EXPECT_EQ(d->BtnOk->Enabled(), c.ok);
    EXPECT_EQ(d->VouNumber->Enabled(), c.numberEnabled);
    // Without a row the captions stay empty instead of showing 0, which keeps a missing row apart
    // from a zero counter.
    EXPECT_EQ(d->LabelEdit->Caption(), c.edit >= 0 ? IntToStr(c.edit) : AnsiString());
    EXPECT_EQ(d->LabelKeep->Caption(), c.edit >= 0 ? IntToStr(c.keep) : AnsiString());
    EXPECT_EQ(d->LabelSum->Caption(), c.edit >= 0 ? IntToStr(c.sum) : AnsiString());
    delete d;
  }
}

TEST_P(VoucherSelection, QueryNumberStaysWithinTheEnteredVouchers) {
  AddKind("01", "记帐凭证", 2008, 5);
  AddCounters("01", 2008, 3, 9, 9, 0);
  AddCounters("01", 2008, 4, 4, 2, 0);
  TVoucherOpen* d = Make(3);
  WhileShown(d, [&] {
    d->MonthList->UserChoose(2);  // March
    // 8 is valid in March, which has 9 vouchers; the switch to April must pull it down to 4, not
    // reset it to 1.
    d->VouNumber->SetValue(8);
    EXPECT_TRUE(d->BtnOk->Enabled());
    d->MonthList->UserChoose(3);  // April: only four vouchers
    EXPECT_EQ(Number(d), 4);
    EXPECT_TRUE(d->BtnOk->Enabled());

    // The buttons step within 1 and the month's counter.
    d->VouNumber->UserClickEditButtons(1);
    EXPECT_EQ(Number(d), 4);
    // Five steps down from 4 would end at -1 if the number did not stop at 1.
    for (int i = 0; i < 5; ++i) d->VouNumber->UserClickEditButtons(0);
    EXPECT_EQ(Number(d), 1);
    d->VouNumber->UserClickEditButtons(1);
    EXPECT_EQ(Number(d), 2);

    // The OK rule follows every change of the number.
    d->VouNumber->SetValue(5);
    // A value set directly is not pulled back to 4 as on a month change; it stays and OK goes off.
    EXPECT_FALSE(d->BtnOk->Enabled());
    d->VouNumber->SetText("");
    EXPECT_FALSE(d->BtnOk->Enabled());
    d->VouNumber->SetValue(3);
    EXPECT_TRUE(d->BtnOk->Enabled());
  });
}

TEST_P(VoucherSelection, KindsAreListedInCodeOrderAndEachHasItsOwnLock) {
  // Kind 02 is added before 01, so the expected order cannot come from the order of insertion.
  AddKind("02", "付款凭证", 2008, 11);
  AddKind("01", "收款凭证", 2008, 3);
  AddKind("x'", "引号", 2008, 3);  // a code is a value, never SQL
  TVoucherOpen* d = Make(1);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(ItemsOf(d->VoucherList), (Texts{"01 收款凭证", "02 付款凭证", "x' 引号"}));
  EXPECT_TRUE(d->VoucherList->TabStop());
  EXPECT_EQ(ItemsOf(d->MonthList), (Texts{"4", "5"}));
  // Added after Prepare has run, so the caption 2 and number 3 below prove that choosing a kind
  // reads its counters then.
  AddCounters("x'", 2008, 4, 2, 0, 0);
  WhileShown(d, [&] {
    d->VoucherList->UserChoose(1);
    EXPECT_EQ(ItemsOf(d->YearList), (Texts{"2008", "2009"}));
    EXPECT_EQ(ItemsOf(d->MonthList), Texts{"12"});
    d->VoucherList->UserChoose(2);
    EXPECT_EQ(d->LabelEdit->Caption(), "2");
    EXPECT_EQ(Number(d), 3);
  });
}

TEST_P(VoucherSelection, OnlyOneKindIsSkippedByTab) {
  AddKind("01", "记帐凭证", 2008, 5);
  TVoucherOpen* d = Make(1);
  EXPECT_FALSE(d->VoucherList->TabStop());
}

TEST_P(VoucherSelection, FailedQueriesLeaveNothingToChoose) {
  AddKind("01", "记帐凭证", 2008, 5);
  // Set after AddKind, so the row exists and only the dialog's own reading of the kinds fails. Pos
  // counts from 1, and 0 means not found.
  host->Script.FailStatement = [](const AnsiString& s) { return s.Pos("QM_A_VOUCHER") > 0; };
  TVoucherOpen* d = Make(1);
  EXPECT_TRUE(d->VoucherList->Items()->Count() == 0);
  EXPECT_FALSE(d->BtnOk->Enabled());
  EXPECT_EQ(d->LabelEdit->Caption(), "");
}

TEST_P(VoucherSelection, CountersAreReadAgainBeforeEachShowing) {
  AddKind("01", "记帐凭证", 2008, 5);
  AddCounters("01", 2008, 6, 2, 1, 0);
  TVoucherOpen* d = Make(1);
  ASSERT_EQ(Number(d), 3);
  // Another user saves voucher 3 meanwhile; the screen writes its own, older counters.
  host->Sql("UPDATE QM_A_NUMBER SET EditCount = 3");
  // Puts back the stale state, 2 entered and number 3, which the showing must replace with 3 and
  // 4.
  d->LabelEdit->SetCaption("2");
  d->VouNumber->SetValue(3);
  int shown = 0;
  bool ok = false;
  // The values are captured inside the answer because they must be right while the user sees the
  // dialog, not just after it closes.
  host->Script.ModalAnswers.push_back([&](TCustomForm*) {
    shown = Number(d);
    ok = d->BtnOk->Enabled();
    return mrOk;
  });
  EXPECT_EQ(d->ShowModal(), mrOk);
  EXPECT_EQ(shown, 4);
  EXPECT_TRUE(ok);
  EXPECT_EQ(d->LabelEdit->Caption(), "3");
}

TEST_P(VoucherSelection, EnterMovesOnAsTab) {
  AddKind("01", "收款凭证", 2008, 5);
  AddKind("02", "付款凭证", 2008, 5);
  AddCounters("01", 2008, 3, 4, 0, 0);
  TVoucherOpen* d = Make(3);
  TWinControl *afterKind = nullptr, *afterNumber = nullptr;
  host->Script.ModalAnswers.push_back([&](TCustomForm*) {
    EXPECT_EQ(d->ActiveControl(), d->MonthList);
    // June, selected at first, has no counters, so the number is disabled; March has 4 vouchers
    // and enables it, and Enter can then land there.
    d->MonthList->UserChoose(2);
    EXPECT_TRUE(d->VouNumber->Enabled());
    d->VoucherList->PressKey(VK_RETURN);
    afterKind = d->ActiveControl();
    d->VouNumber->PressKey(VK_RETURN);
    afterNumber = d->ActiveControl();
    return mrCancel;
  });
  d->ShowModal();
  EXPECT_EQ(afterKind, d->VouNumber);
  EXPECT_EQ(afterNumber, d->BtnOk);
}

// Parameterized tests run only once instantiated; this runs each one above against both servers.
ZEL_INSTANTIATE_BOTH_SERVERS(VoucherSelection);

}  // namespace
