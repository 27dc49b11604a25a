// The opening balances: entered, saved and saved again against a recomputation of every month's
// balance; last year's closing balances carried forward with and without the zero-account filter;
// quantities alone; the read-only rule; a failed statement at each step of a save.
#include <set>

#include "books/Generalopens.h"
#include "books/Zelledgeropens.h"
#include "hostdata/Periodquerys.h"
#include "module/summary/SummaryFixture.h"
#include "vouchers/Lockperiods.h"
#include "vouchers/Zelopendialogs.h"

namespace vstest {
namespace {

class Openings : public SummaryTest {
 protected:
  // Types the lines into the grid, appending as a user does.
  void Type(TYearBalance* screen, const std::vector<Line>& lines) {
    for (size_t i = 0; i < lines.size(); ++i) {
      TDataSet* data = screen->GridDataSet;
      if (static_cast<int>(i) >= data->RecordCount() + (data->State() == dsInsert ? 1 : 0)) Command(screen, tbAppend);
      TypeOpening(screen, static_cast<int>(i), lines[i].Item, lines[i].DB, lines[i].CR);
    }
  }
  // Every month-end balance of `year` equals the opening plus the posted turnover up to that month.
  void ExpectBalancesFollowOpenings(int year, const std::map<std::string, Currency>& openings) {
    std::map<std::string, std::array<Currency, 13>> expected;
    for (auto& [item, amount] : openings)
      for (int k = 0; k <= 12; ++k) expected[item][k] += amount;
    for (auto& r :
         host->Sql("SELECT Item, IsMonth, Amount FROM QM_A_BOOKS WHERE Inc = 1 AND Keeped <> 0 AND IsYear = ?",
                   {Variant(year)})
             .Rows)
      for (int k = r[1].AsInteger(); k <= 12; ++k) expected[std::string(r[0].AsString())][k] += r[2].AsCurrency();
    for (auto& [item, months] : expected) {
      auto row = BalanceRow(year, item.c_str());
      bool empty = std::all_of(months.begin(), months.end(), [](const Currency& c) { return c.IsZero(); });
      if (empty) continue;
      ASSERT_TRUE(row) << "no balance row of " << item;
      for (int k = 0; k <= 12; ++k) EXPECT_EQ(row->Amt[k], months[k]) << item << " Amt_" << k;
    }
  }
};

TEST_P(Openings, EnteredSavedEditedAndSavedAgain) {
  PostVouchers("01", 2008, 4, 1, 6);
  auto* screen = LaunchOpenings();
  EXPECT_TRUE(On(screen, tbOpen));
  EXPECT_EQ(screen->OpenDialog->Caption(), "ZEL - 2008年度") << "the year dialog bears the screen's title";
  OpenOpenings(screen, 2008);
  EXPECT_EQ(screen->GridDataSet->RecordCount(), 0) << "a year without openings";
  EXPECT_FALSE(On(screen, tbSave));
  EXPECT_EQ(AnsiString(screen->Caption()), "ZEL - 2008 年度");

  Type(screen, {{"1001", "1000", ""}, {"2121", "", "600"}});
  EXPECT_FALSE(On(screen, tbSave)) << "not balanced";
  Type(screen, {{"1001", "1000", ""}, {"2121", "", "600"}, {"1002", "", "400"}});
  ASSERT_TRUE(On(screen, tbSave));
  Command(screen, tbSave);
  EXPECT_TRUE(host->Errors.empty());
  EXPECT_FALSE(On(screen, tbSave));
  ExpectBalancesFollowOpenings(2008, {{"1001", Money("1000")}, {"2121", Money("-600")}, {"1002", Money("-400")}});
  EXPECT_EQ(host->Progress.back(), 0) << "the progress display ends";

  // Reopened, edited and saved again: the stored openings are replaced, not added to.
  OpenOpenings(screen, 2008);
  EXPECT_EQ(GridLines(screen), (std::vector<std::string>{"1001. 1000 0 q 0", "1002. 0 400 q 0", "2121. 0 600 q 0"}));
  ASSERT_TRUE(screen->DataGrid->UserEnterCell(cDB, 0, "1500"));
  ASSERT_TRUE(screen->DataGrid->UserEnterCell(cCR, 2, "1100"));
  Command(screen, tbSave);
  ExpectBalancesFollowOpenings(2008, {{"1001", Money("1500")}, {"2121", Money("-1100")}, {"1002", Money("-400")}});
  // Saving the same lines again changes nothing.
  const auto state = State();
  screen->SaveClick();
  EXPECT_EQ(State(), state);
  EXPECT_TRUE(host->Errors.empty());
}

TEST_P(Openings, CarriedForwardFromLastYear) {
  host->Sql("UPDATE QM_A_ITEM SET IsSub = 1 WHERE Inc = 1 AND Id = '2121'");
  host->Sql("INSERT INTO QM_A_SUBITEM (Inc, Item, Id, Name) VALUES (1, '2121', '01', '甲')");
  host->Sql("INSERT INTO QM_A_SUBITEM (Inc, Item, Id, Name) VALUES (1, '2121', '02', '乙')");
  StoreBalance(2007, "1001", "500", "0", true);
  StoreBalance(2007, "5501", "-380", "0", true);
  StoreBalance(2007, "1201", "0", "5", true);      // a quantity alone
  StoreBalance(2007, "1002", "-120", "-3", true);  // a credit with its quantity
  StoreBalance(2007, "2121", "300", "0", true, "01");
  StoreBalance(2007, "2121", "-300", "0", true, "02");  // the account nets to zero
  StoreBalance(2007, "1001", "0", "0", false, "09");    // nothing at all: never taken
  struct Case {
    bool skipZero;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {true, {"1001. 500 0 q 0", "1002. 0 120 q 3", "1201. 0 0 q 5", "5501. 0 380 q 0"}},
      {false,
       {"1001. 500 0 q 0", "1002. 0 120 q 3", "1201. 0 0 q 5", "2121.01 300 0 q 0", "2121.02 0 300 q 0",
        "5501. 0 380 q 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skipZero ? "zero accounts skipped" : "every row");
    auto* screen = LaunchOpenings();
    OpenOpenings(screen, 2008, true, c.skipZero);
    EXPECT_EQ(GridLines(screen), c.lines);
    EXPECT_EQ(AnsiString(screen->Caption()), "ZEL - 2008 年度 (上年结转)");
    delete screen;
  }
  // The proposal saved as it stands: this year's openings are last year's closing rows.
  auto* screen = LaunchOpenings();
  OpenOpenings(screen, 2008, true, true);
  ASSERT_TRUE(On(screen, tbSave)) << "a carried proposal may be saved without a change";
  Command(screen, tbSave);
  for (const char* item : {"1001", "5501", "1201", "1002"}) {
    SCOPED_TRACE(item);
    auto last = BalanceRow(2007, item), now = BalanceRow(2008, item);
    ASSERT_TRUE(last && now);
    for (int k = 0; k <= 12; ++k) {
      EXPECT_EQ(now->Amt[k], last->Amt[12]);
      EXPECT_EQ(now->Qty[k], last->Qty[12]);
    }
  }
  EXPECT_FALSE(BalanceRow(2008, "2121", "01"));
}

TEST_P(Openings, FilterWithNothingToTakeAndAFailedListQuery) {
  StoreBalance(2007, "2121", "300", "0", true, "01");
  StoreBalance(2007, "2121", "-300", "0", true, "02");
  auto* screen = LaunchOpenings();
  OpenOpenings(screen, 2008, true, true);
  EXPECT_EQ(screen->GridDataSet->RecordCount(), 0) << "every account nets to zero: nothing is taken";

  OpenOpenings(screen, 2008, true, false);
  ASSERT_EQ(screen->GridDataSet->RecordCount(), 2);
  host->Script.FailStatement = [](const AnsiString& s) { return s.Pos("SUM(Amt_12)") > 0; };
  OpenOpenings(screen, 2008, true, true);
  ASSERT_EQ(host->Errors.size(), 1u);
  EXPECT_EQ(screen->GridDataSet->RecordCount(), 2) << "a failed list query changes nothing";
}

TEST_P(Openings, QuantityAloneSavedTwiceStaysAsItWas) {
  StoreBalance(2008, "1001", "100");
  StoreBalance(2008, "2121", "-100");
  StoreBalance(2008, "1201", "0", "5");
  const auto before = State();
  auto* screen = LaunchOpenings();
  OpenOpenings(screen, 2008);
  EXPECT_EQ(GridLines(screen), (std::vector<std::string>{"1001. 100 0 q 0", "1201. 0 0 q 5", "2121. 0 100 q 0"}));
  EXPECT_TRUE(screen->Balanced) << "a quantity alone counts as balanced";
  EXPECT_TRUE(On(screen, tbPrinter));
  for (int i = 0; i < 2; ++i) {
    screen->SaveClick();
    EXPECT_TRUE(host->Errors.empty());
    EXPECT_EQ(State(), before) << "save " << i + 1;
  }
}

TEST_P(Openings, ReadOnlyRule) {
  StoreBalance(2008, "1001", "100");
  StoreBalance(2008, "2121", "-100");
  struct Case {
    const char* name;
    int lockYear;
    std::set<AnsiString> denied;
    bool readOnly;
  };
  const Case cases[] = {
      {"an open year", 2008, {}, false},
      {"a year before the latest lock", 2009, {}, true},
      {"a user without Edit", 2008, {"Edit"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLock("02", c.lockYear, 1);
    host->Script.DeniedRights = c.denied;
    auto* screen = LaunchOpenings();
    OpenOpenings(screen, 2008);
    EXPECT_EQ(screen->DataGrid->ReadOnly(), c.readOnly);
    EXPECT_EQ(screen->DataGrid->UserEnterCell(cDB, 0, "100"), !c.readOnly);
    EXPECT_EQ(On(screen, tbSave), !c.readOnly);
    delete screen;
  }
}

// December 2008 stored as (2009, 0) or as (2008, 12), which a December summary writes: one period
// for the openings' rule, the host's first open month, the general ledger's year, the books' and
// the period dialog's proposals.
TEST_P(Openings, TheNewestLockIsOnePeriodEverywhere) {
  StoreBalance(2008, "1001", "100");
  StoreBalance(2008, "2121", "-100");
  StoreBalance(2009, "1001", "100");
  host->Sql(
      "INSERT INTO QM_A_GENERAL (Inc, IsYear, IsMonth, Sum_No, Vou_Id, Begin_No, End_No, Item) "
      "VALUES (1, 2009, 1, 1, '01', 1, 1, '1001')");
  struct Case {
    int lockYear, lockMonth;
    bool closed;              // the openings of 2008
    int firstOpen;            // GetCurrentMonth
    const char* generalYear;  // TGeneralOpen
    const char* ledgerYear;   // TZELLedgerOpen
    const char* periodYear;   // TZELOpenDialog, with its month
    int periodMonth;
  };
  const Case cases[] = {
      {2009, 0, true, PeriodIndex(2009, 1), "2009", "2009", "2009", 1},
      {2008, 12, true, PeriodIndex(2009, 1), "2009", "2009", "2009", 1},
      {2008, 11, false, PeriodIndex(2008, 12), "2008", "2008", "2008", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lockYear) + "/" + std::to_string(c.lockMonth));
    SetLock("02", c.lockYear, c.lockMonth);
    auto* screen = LaunchOpenings();
    OpenOpenings(screen, 2008);
    EXPECT_EQ(screen->DataGrid->ReadOnly(), c.closed);
    EXPECT_EQ(GetCurrentMonth(host->NewHostForm(), ""), c.firstOpen);
    EXPECT_EQ(Create<TGeneralOpen>(host->NewHostForm())->YearList->Text(), c.generalYear);
    EXPECT_EQ(Create<TZELLedgerOpen>(host->NewHostForm())->YearList->Text(), c.ledgerYear);
    auto* period = Create<TZELOpenDialog>(host->NewHostForm());
    EXPECT_EQ(period->YearList->Text(), c.periodYear);
    EXPECT_EQ(period->MonthList->ItemIndex() + 1, c.periodMonth);
    delete screen;
  }
}

// The years offered: those with balances, this year and the year of the first open month; a set
// whose books start in an earlier year types it and enters its openings first.
TEST_P(Openings, TheYearListOffersTheFirstOpenYearAndTakesATypedYear) {
  StoreBalance(2005, "1001", "100");
  SetLock("01", 2005, 12);
  SetLock("02", 2005, 12);
  auto* locked = LaunchOpenings();
  EXPECT_EQ(locked->OpenDialog->YearList->Items()->Text(), "2005\r\n2006\r\n2008\r\n")
      << "2006 holds the first open month";
  delete locked;

  // No kind ever locked: a year before any listed one is typed.
  SetLock("01", 0, 0);
  SetLock("02", 0, 0);
  auto* screen = LaunchOpenings();
  TComboBox* years = screen->OpenDialog->YearList;
  EXPECT_EQ(years->Items()->Text(), "2005\r\n2008\r\n");

  struct Case {
    const char* typed;
    bool taken;
  };
  const Case cases[] = {{"1979", false}, {"2009", false}, {"20a6", false}, {"", false}, {"2006", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const size_t boxes = host->Messages.size();
    host->Script.ModalAnswers.push_back([&](TCustomForm* form) {
      auto* dialog = dynamic_cast<TYearBalanceOpen*>(form);
      EXPECT_TRUE(dialog);
      if (!dialog) return static_cast<int>(mrCancel);
      // Focusing the box selects its text, so typing replaces it.
      dialog->YearList->UserType(*c.typed ? c.typed : "\b");
      dialog->BtnOk->UserClick();
      return static_cast<int>(dialog->ModalResult == mrNone ? mrCancel : dialog->ModalResult);
    });
    Command(screen, tbOpen);
    if (c.taken) {
      EXPECT_EQ(host->Messages.size(), boxes);
      EXPECT_EQ(AnsiString(screen->Caption()), "ZEL - 2006 年度");
      EXPECT_EQ(years->Items()->Text(), "2005\r\n2006\r\n2008\r\n");
    } else {
      ASSERT_EQ(host->Messages.size(), boxes + 1) << "a refused year says why";
      EXPECT_EQ(host->Messages.back().Text, "会计年度须是 1980 到 2008 之间的年份");
      EXPECT_FALSE(screen->GridDataSet->Active()) << "nothing opened";
    }
  }
  // The openings of 2006, the year the books start in, are entered and saved.
  EXPECT_FALSE(screen->DataGrid->ReadOnly());
  Type(screen, {{"1001", "300", ""}, {"2121", "", "300"}});
  ASSERT_TRUE(On(screen, tbSave));
  Command(screen, tbSave);
  EXPECT_TRUE(host->Errors.empty());
  ExpectBalancesFollowOpenings(2006, {{"1001", Money("300")}, {"2121", Money("-300")}});
}

TEST_P(Openings, OneLineCannotBeSavedAndPrinting) {
  auto* screen = LaunchOpenings();
  OpenOpenings(screen, 2008);
  Type(screen, {{"1001", "0", ""}});
  EXPECT_FALSE(On(screen, tbSave));
  OpenOpenings(screen, 2008);
  Type(screen, {{"1001", "10", ""}, {"2121", "", "10"}});
  Command(screen, tbPreview);
  ASSERT_EQ(host->Prints.size(), 1u);
  EXPECT_EQ(host->Prints[0].Title, "2008 年年初余额表");
  EXPECT_EQ(host->Prints[0].Subtitle, "");
  EXPECT_TRUE(host->Prints[0].Preview);
}

// Save asks for "Edit" when it runs: a right withdrawn after the year was opened stores nothing.
TEST_P(Openings, SaveAsksForTheRightWhenItRuns) {
  auto* screen = LaunchOpenings();
  OpenOpenings(screen, 2008);
  Type(screen, {{"1001", "100", ""}, {"2121", "", "100"}});
  const auto state = State();
  host->Script.DeniedRights = {"Edit"};
  screen->SaveClick();
  EXPECT_EQ(State(), state);
  ASSERT_EQ(host->Errors.size(), 1u);
  EXPECT_NE(host->Errors[0].Message.Pos("没有编辑的权限 (Edit)"), 0) << host->Errors[0].Message;
  host->Script.DeniedRights.clear();
  Command(screen, tbSave);
  ExpectBalancesFollowOpenings(2008, {{"1001", Money("100")}, {"2121", Money("-100")}});
}

// A statement failing at any step of a save leaves QM_A_BALANCE as it was and tells the user.
TEST_P(Openings, FailedStatementAtEachStep) {
  StoreBalance(2008, "1001", "100");
  StoreBalance(2008, "2121", "-100");
  struct Step {
    const char* name;
    const char* event;
    const char* item;
  };
  const Step steps[] = {
      {"taking a stored opening out", "UPDATE", "2121"},
      {"a row left empty", "DELETE", "2121"},
      {"a new line's row", "INSERT", "5501"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    auto* screen = LaunchOpenings();
    OpenOpenings(screen, 2008);
    // 2121 moves to 5501: its row is taken out (and emptied), 5501's made.
    ASSERT_TRUE(screen->DataGrid->UserEnterCell(cItem, 1, "5501"));
    ASSERT_TRUE(On(screen, tbSave));
    RefuseRows("QM_A_BALANCE", s.event, s.item);
    const auto before = State();
    host->Errors.clear();
    Command(screen, tbSave);
    EXPECT_EQ(State(), before);
    ASSERT_EQ(host->Errors.size(), 1u);
    EXPECT_NE(host->Errors[0].Message.Pos("年初余额没有保存"), 0);
    EXPECT_TRUE(On(screen, tbSave)) << "the user may try again";
    AllowRows("QM_A_BALANCE", s.event);
    delete screen;
  }
}

TEST_P(Openings, AConnectionLostHalfwayChangesNothing) {
  if (GetParam() != zeltest::Server::PostgreSQL) GTEST_SKIP() << "a server process to lose";
  StoreBalance(2008, "1001", "100");
  StoreBalance(2008, "2121", "-100");
  auto* screen = LaunchOpenings();
  OpenOpenings(screen, 2008);
  ASSERT_TRUE(screen->DataGrid->UserEnterCell(cItem, 1, "5501"));
  LoseConnectionOn("QM_A_BALANCE", "INSERT", "5501");
  const auto before = State();
  Command(screen, tbSave);
  EXPECT_EQ(State(), before);
  EXPECT_EQ(host->Errors.size(), 1u);
  AllowRows("QM_A_BALANCE", "INSERT");
  Command(screen, tbSave);
  EXPECT_TRUE(BalanceRow(2008, "5501"));
  EXPECT_FALSE(BalanceRow(2008, "2121"));
}

ZEL_INSTANTIATE_BOTH_SERVERS(Openings);

}  // namespace
}  // namespace vstest
