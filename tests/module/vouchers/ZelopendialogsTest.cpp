// The period dialog: its caption, the proposed period after the newest lock, the year list, and
// Enter moving on like Tab.
#include "module/vouchers/VoucherFixture.h"
#include "vouchers/Zelopendialogs.h"
#include "winapi/Keyboard.h"

namespace {

// Checks which year and month the dialog proposes, and which years it offers, for given locks,
// book lines and balances. A test first arranges the host script and the tables and then calls
// Make, because creating the dialog is what reads them: rows added later would not show. The lists
// can be read at once, without showing the dialog; only the Enter test runs it modally, with a
// scripted answer acting as the user.
class PeriodDialog : public voutest::VoucherHostTest {
 protected:
  TZELOpenDialog* Make() { return Create<TZELOpenDialog>(host->NewHostForm()); }
  static std::vector<AnsiString> Years(TZELOpenDialog* d) {
    std::vector<AnsiString> years;
    for (int i = 0; i < d->YearList->Items()->Count(); ++i) years.push_back(d->YearList->Items()->Strings(i));
    return years;
  }
  using Years_t = std::vector<AnsiString>;
};

TEST_P(PeriodDialog, CaptionIsTheScreenTitleAndTheHostTitle) {
  host->Script.EntryTitle = "试算平衡表";
  host->Script.Title = "2008年度";
  TZELOpenDialog* d = Make();
  EXPECT_EQ(d->Caption(), "试算平衡表 - 2008年度");
  EXPECT_EQ(d->Inc, 1);
  EXPECT_TRUE(d->OnOpenDataSet);
  EXPECT_EQ(d->ADOQuery->ConnectionString(), host->ConnectionString());
  EXPECT_EQ(host->AppliedStyles.back(), d);
}

TEST_P(PeriodDialog, HostWithoutARecordOfTheScreenGivesAnEmptyTitle) {
  host->Script.NullEntry = true;
  TZELOpenDialog* d = Make();
  // Only the first half goes empty; the separator and the host's title stay.
  EXPECT_EQ(d->Caption(), " - 2008年度");
}

TEST_P(PeriodDialog, ProposesTheMonthAfterTheNewestLock) {
  struct Case {
    const char* name;
    int lockYear, lockMonth;  // lockYear < 0: no voucher kind at all
    std::vector<int> bookYears;
    Years_t years;
    const char* year;
    int month;
  };
  // Stored years come first, then the current year, then the proposed one, none twice: a lock at
  // 2008-12 with lines in 2006 gives 2006, 2008, 2009 and proposes January 2009. A lock at 1995-03
  // still proposes April, but 1995 is not offered, so the year stays 2008.
  const Case cases[] = {
      {"no kinds, no lines", -1, 0, {}, {"2008"}, "2008", 1},
      {"lock 2008-12, 2009 stored", 2008, 12, {2007, 2009}, {"2007", "2009", "2008"}, "2009", 1},
      {"lock 2008-12, 2009 offered though it holds nothing yet", 2008, 12, {2006}, {"2006", "2008", "2009"}, "2009", 1},
      {"lock 2008-05", 2008, 5, {}, {"2008"}, "2008", 6},
      {"never locked", 0, 0, {}, {"2008"}, "2008", 1},
      {"lock before 2000", 1995, 3, {}, {"2008"}, "2008", 4},
      {"stored 2006 and 2007, used in 2008", 2006, 2, {2006, 2007}, {"2006", "2007", "2008"}, "2006", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host->Sql("DELETE FROM QM_A_BOOKS");
    host->Sql("DELETE FROM QM_A_VOUCHER");
    // A lockYear of 0 still adds a kind, one never locked; only a negative year leaves the books
    // without kinds.
    if (c.lockYear >= 0) AddKind("01", "记帐凭证", c.lockYear, c.lockMonth);
    int number = 0;
    for (int y : c.bookYears) AddBookLine("01", y, 1, ++number);
    TZELOpenDialog* d = Make();
    EXPECT_EQ(Years(d), c.years);
    EXPECT_EQ(d->YearList->Text(), c.year);
    EXPECT_EQ(d->MonthList->ItemIndex() + 1, c.month);
    // With a single year there is nothing to choose, so Tab passes the list by.
    EXPECT_EQ(d->YearList->TabStop(), c.years.size() > 1);
  }
}

TEST_P(PeriodDialog, NewestLockOfSeveralKinds) {
  AddKind("01", "收款凭证", 2008, 3);
  AddKind("02", "付款凭证", 2008, 4);
  AddKind("03", "转帐凭证", 0, 0);  // never locked: December 2007
  // April 2008 is the newest of the three locks, so May is proposed; the kind never locked does
  // not hold it back.
  TZELOpenDialog* d = Make();
  EXPECT_EQ(d->YearList->Text(), "2008");
  EXPECT_EQ(d->MonthList->Text(), "5");
}

// Openings entered for the year the books start in, before any voucher: that year is offered, so
// its trial balance can be read.
TEST_P(PeriodDialog, OffersTheYearTheBooksStartIn) {
  AddKind("01", "记帐凭证", 0, 0);
  host->Sql(
      "INSERT INTO QM_A_BALANCE (Inc, IsYear, ItemList, Item, Sub_Id, Sec_Id, Curr_Id) "
      "VALUES (1, 2006, '1001..', '1001', '', '', 'RMB')");
  TZELOpenDialog* d = Make();
  EXPECT_EQ(Years(d), (Years_t{"2006", "2008"}));
  EXPECT_EQ(d->YearList->Text(), "2008");
}

TEST_P(PeriodDialog, FailedQueriesLeaveTheCurrentYear) {
  AddKind("01", "记帐凭证", 2006, 7);
  AddBookLine("01", 2006, 1, 1);
  // Refuses every statement from here on, after the rows are in. Had the queries worked, the lock
  // at 2006-07 would propose August 2006, so 2008 and January show that nothing was read.
  host->Script.FailStatement = [](const AnsiString&) { return true; };
  TZELOpenDialog* d = Make();
  EXPECT_EQ(Years(d), Years_t{"2008"});
  EXPECT_EQ(d->YearList->Text(), "2008");
  EXPECT_EQ(d->MonthList->ItemIndex(), 0);
}

TEST_P(PeriodDialog, EnterInTheYearBoxMovesToTheMonthBox) {
  AddKind("01", "记帐凭证", 2007, 12);
  AddBookLine("01", 2007, 1, 1);
  TZELOpenDialog* d = Make();
  // Lines in 2007 and the current year 2008 make two years; with one, the box would be no tab
  // stop.
  ASSERT_TRUE(d->YearList->TabStop());
  TWinControl* afterYear = nullptr;
  TWinControl* afterMonth = nullptr;
  // Runs inside ShowModal, so the focus is noted while the dialog is open and compared after it
  // closes.
  host->Script.ModalAnswers.push_back([&](TCustomForm*) {
    d->YearList->PressKey(VK_RETURN);
    afterYear = d->ActiveControl();
    d->MonthList->PressKey(VK_RETURN);
    afterMonth = d->ActiveControl();
    return mrOk;
  });
  EXPECT_EQ(d->ShowModal(), mrOk);
  EXPECT_EQ(afterYear, d->MonthList);
  EXPECT_EQ(afterMonth, d->BtnOk);         // the tab order wraps to the first button
  EXPECT_EQ(d->YearList->Text(), "2008");  // Enter chose nothing
}

ZEL_INSTANTIATE_BOTH_SERVERS(PeriodDialog);

}  // namespace
