// Saving and posting: what lands in the rows and counters, what may not be stored, two users at
// once, and a posted voucher changed afterwards.
#include <algorithm>

#include "module/voucherscreen/ScreenFixture.h"
#include "vouchers/Voucheredits.h"
#include "vouchers/Voucherkeeps.h"
#include "vouchers/Voucheropens.h"
#include "vouchers/Voucherquerys.h"
#include "vouchers/Voucherviews.h"

namespace vstest {
namespace {

// Cases reach a save in two ways: by driving the screens through Open, TypeVoucher and Command, or
// by calling SaveVoucher on a bare view from ViewWith, which goes past the toolbar. They then read
// the tables with SQL rather than trusting the screen.
class Saving : public VoucherScreenTest {
 protected:
  // A view without rights (the host has no record of it) loaded with a new number, its lines put
  // straight into the line table as a loader fills them, as the XML import and the benchmark do.
  TVoucherView* ViewWith(const char* kind, int year, int month, int number, const std::vector<Line>& lines,
                         const char* summary = "direct") {
    // The flag is up just while this one view is made, so screens launched later in the same test
    // get their normal entry.
    host->Script.NullEntry = true;
    auto* view = host->CreateScreen<TVoucherView>();
    host->Script.NullEntry = false;
    // The number is loaded before any line goes in, since the lines belong to the voucher the view
    // is on. The argument order here is year, month, kind, number, while the helper itself takes
    // the kind first.
    view->LoadVoucher(year, month, kind, number);
    for (const Line& l : lines) {
      view->GridDataSet->Append();
      view->GridDataSet->FieldByName("Item")->SetAsString(l.Item);
      view->GridDataSet->FieldByName("Curr_Id")->SetAsString("RMB");
      // An empty side is left unset rather than written as zero. The test reads the first
      // character, so a Line must hold "" for the unused side and not a null pointer.
      if (*l.DB) view->GridDataSet->FieldByName("DBAmount")->SetAsCurrency(Money(l.DB));
      if (*l.CR) view->GridDataSet->FieldByName("CRAmount")->SetAsCurrency(Money(l.CR));
      view->GridDataSet->FieldByName("RowDone")->SetAsInteger(0);
      view->GridDataSet->Post();
    }
    view->V_Excerpta->SetText(summary);
    // Set by hand, so that SaveVoucher sees a changed voucher whichever way the lines and the
    // summary got there.
    view->Modified = true;
    return view;
  }
};

// A debit of 150 against credits of 100 and 50 goes through the entry screen and comes back as
// 150, -100 and -50: the stored amounts carry the sign of their side and add up to zero.
TEST_P(Saving, WhatIsStored) {
  auto* entry = Launch<TVoucherEdit>(VoucherEditForm);
  Open(entry, "01", 2008, 4);
  entry->V_Transactor->UserType("张三");
  TypeVoucher(entry, "  收现金  ", {{"1001", "150", ""}, {"2121", "", "100"}, {"5501", "", "50"}});
  entry->V_Original->UserFocus();
  // Selecting the text first lets the typed 3 replace whatever the field shows instead of joining
  // it.
  entry->V_Original->SelectAll();
  entry->V_Original->UserType("3");
  Command(entry, tbSave);

  auto rows = host->Sql(
                      "SELECT Rec_No, IsDay, Vou_Sign, Handlers, Excerpta, Item, Credit, Amount, Original, Edit_Man, "
                      "Keeped, Keep_Man FROM QM_A_BOOKS WHERE Vou_Id = '01' AND Vou_No = 1 ORDER BY Rec_No")
                  .Rows;
  ASSERT_EQ(rows.size(), 3u);
  const char* items[] = {"1001", "2121", "5501"};
  const char* amounts[] = {"150", "-100", "-50"};
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i][0].AsInteger(), static_cast<int>(i) + 1);
    EXPECT_EQ(rows[i][1].AsInteger(), 1) << "the first voucher of the month starts on the 1st";
    // The sign is put together from month, kind and number, with no leading zero on the month or
    // the number.
    EXPECT_EQ(rows[i][2].AsString(), "4.01.1");
    EXPECT_EQ(rows[i][3].AsString(), "张三");
    EXPECT_EQ(rows[i][4].AsString(), "收现金") << "stored trimmed";
    EXPECT_EQ(rows[i][5].AsString(), items[i]);
    // The Credit flag repeats the side that the sign of the amount shows: 0 for the debit in the
    // first line, 1 for the two credits.
    EXPECT_EQ(rows[i][6].AsInteger(), i == 0 ? 0 : 1);
    EXPECT_EQ(rows[i][7].AsCurrency(), Money(amounts[i]));
    EXPECT_EQ(rows[i][8].AsInteger(), 3);
    EXPECT_EQ(rows[i][9].AsString(), "tester");
    EXPECT_EQ(rows[i][10].AsInteger(), 0);
    EXPECT_TRUE(rows[i][11].IsNull());
  }
  // The fields of Counters are, in order, whether the row exists, then the edit, keep and sum
  // counts. SetUp of the fixture inserts no counter row for April, so the save has to bring it
  // about.
  EXPECT_EQ(CountersOf("01", 2008, 4), (Counters{true, 1, 0, 0})) << "the month's counter row is made";
  // The next voucher offers the handler just used, first.
  ASSERT_EQ(entry->Vou_No, 2);
  ASSERT_GE(entry->V_Transactor->Items()->Count(), 1);
  EXPECT_EQ(entry->V_Transactor->Items()->Strings(0), "张三");
  ExpectBooksConsistent();
}

TEST_P(Saving, SignedRowsQuantitiesAndTheVoucherSign) {
  // With the count at 11 beforehand, StoreVoucher leaves it there while it stores 1 to 11, because
  // it takes the larger of the count and the number. Number 12 is then the next one, and its sign
  // has two digits.
  SetCounters("01", 2008, 5, 11, 0, 0);
  for (int n = 1; n <= 11; ++n) StoreVoucher("01", 2008, 5, n, {{"1001", "1", ""}, {"5501", "", "1"}});
  TVoucherView* view = ViewWith("01", 2008, 5, 12, {{"1001", "150", ""}, {"1002", "", "150"}});
  // The lines were appended in order, so the last one is the credit to 1002. The quantity is
  // entered as 3 and is expected as -3 in the row: like the amount, it takes the sign of its side.
  view->GridDataSet->Last();
  view->GridDataSet->Edit();
  view->GridDataSet->FieldByName("Quantity")->SetAsCurrency(Currency(3));
  view->GridDataSet->Post();
  ASSERT_TRUE(view->SaveVoucher(false));
  auto rows =
      host->Sql("SELECT Vou_Sign, Credit, Amount, Quantity FROM QM_A_BOOKS WHERE Vou_No = 12 ORDER BY Rec_No").Rows;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0].AsString(), "5.01.12");
  EXPECT_EQ(rows[1][1].AsInteger(), 1);
  EXPECT_EQ(rows[1][2].AsCurrency(), Money("-150"));
  EXPECT_EQ(rows[1][3].AsCurrency(), Money("-3"));
  EXPECT_EQ(CountersOf("01", 2008, 5).Edit, 12);
}

// What a save wrote is what the next save of the same screen finds: changed again and saved, it
// is never taken for another user's change.
TEST_P(Saving, TheNextSaveFindsTheRowsASaveWrote) {
  // The first pass of the loop changes rows written by plain SQL, the second changes rows the
  // screen itself wrote. A value that comes back from the table in another form than the screen
  // remembers would show up in the second pass as a foreign change.
  StoreVoucher("01", 2008, 4, 1, {{"1001", "100", ""}, {"5501", "", "100"}});
  auto* entry = Launch<TVoucherEdit>(VoucherEditForm);
  Open(entry, "01", 2008, 4);
  entry->FirstButton->UserClick();
  ASSERT_EQ(entry->Vou_No, 1);
  for (const char* amount : {"12.34", "20.5"}) {
    SCOPED_TRACE(amount);
    // Between these two entries the debit and the credit differ, so the balance is checked after
    // the second one.
    entry->DataGrid->UserEnterCell(cDB, 0, amount);
    entry->DataGrid->UserEnterCell(cCR, 1, amount);
    ASSERT_TRUE(entry->Balanced);
    Command(entry, tbSave);
    EXPECT_TRUE(host->Errors.empty()) << host->Errors.back().Message;
    // Saving an older voucher leaves the screen on it, so the second pass changes voucher 1 again
    // and not a new one.
    ASSERT_EQ(entry->Vou_No, 1);
    auto rows = host->Sql("SELECT Amount, Keeped, Sub_Id FROM QM_A_BOOKS WHERE Vou_No = 1 ORDER BY Rec_No").Rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][0].AsCurrency(), -Money(amount));
    EXPECT_EQ(rows[1][1].AsInteger(), 0);
    EXPECT_FALSE(rows[0][2].IsNull()) << "an empty code is stored empty, not missing";
  }
  ExpectBooksConsistent();
}

// A voucher that could be stored has 100 on both sides, the summary "x", month 4 and kind 01. The
// cases depart from that, the first by a single cent: 100 against 99.99.
TEST_P(Saving, WhatIsNotStored) {
  struct Case {
    const char* name;
    std::vector<Line> lines;
    const char* summary;
    int month;
    // The last case alone sets this. Kind 02 is set up in the fixture with the accounts 1001 and
    // 1002 in its list, and the case debits 1001.
    const char* kind = "01";
  };
  const Case cases[] = {
      {"debit and credit differ", {{"1001", "100", ""}, {"5501", "", "99.99"}}, "x", 4},
      {"a single line", {{"1001", "100", ""}}, "x", 4},
      {"no summary", {{"1001", "100", ""}, {"5501", "", "100"}}, "", 4},
      {"the locked month", {{"1001", "100", ""}, {"5501", "", "100"}}, "x", 3},
      {"three months after the lock", {{"1001", "100", ""}, {"5501", "", "100"}}, "x", 6},
      {"cash on the debit side of a payment", {{"1001", "100", ""}, {"5501", "", "100"}}, "x", 4, "02"},
  };
  // Taken once, before the loop, so that a row left behind by one case also fails the cases after
  // it.
  std::vector<std::string> before = Snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVoucherView* view = ViewWith(c.kind, 2008, c.month, 1, c.lines, c.summary);
    // The summary and the line count are read back from the view before the attempts, so the later
    // checks compare the screen with itself.
    AnsiString summary = view->V_Excerpta->Text();
    int lines = view->GridDataSet->RecordCount();
    EXPECT_FALSE(view->SaveVoucher(false));
    // The flag asks for posting as well. Trying both on the same view also shows that a first
    // refusal does not make the second attempt succeed.
    EXPECT_FALSE(view->SaveVoucher(true));
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(view->GridDataSet->RecordCount(), lines) << "the screen keeps what was typed";
    EXPECT_EQ(view->V_Excerpta->Text(), summary);
    EXPECT_TRUE(view->Modified);
    // The view goes before the next case creates its own, so the loop does not pile up views with
    // unsaved changes.
    delete view;
  }
}

// Three spaces count as a summary, while "" is refused in WhatIsNotStored. Trimming comes into
// play for the stored text, so the row ends up with an empty summary.
TEST_P(Saving, BlankSummaryIsStoredEmpty) {
  TVoucherView* view = ViewWith("01", 2008, 4, 1, {{"1001", "10", ""}, {"5501", "", "10"}}, "   ");
  ASSERT_TRUE(view->SaveVoucher(false));
  auto rows = host->Sql("SELECT Excerpta FROM QM_A_BOOKS").Rows;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0].AsString(), "");
}

// Both screens are offered number 1 before either saves. The first save takes it, and the second
// must neither overwrite that voucher nor fail, but move to number 2.
TEST_P(Saving, TwoEntryScreensSavingTheNextNumberAtOnce) {
  auto* first = Launch<TVoucherEdit>(VoucherEditForm);
  auto* second = Launch<TVoucherEdit>(VoucherEditForm);
  Open(first, "01", 2008, 4);
  Open(second, "01", 2008, 4);
  ASSERT_EQ(first->Vou_No, 1);
  ASSERT_EQ(second->Vou_No, 1);
  TypeVoucher(first, "第一", {{"1001", "100", ""}, {"5501", "", "100"}});
  TypeVoucher(second, "第二", {{"1002", "70", ""}, {"2121", "", "70"}});
  // One host serves both screens, so the logon name is switched before each action to say who is
  // acting. It ends up in Edit_Man, which is checked below.
  host->Script.LogonName = "second";
  ASSERT_TRUE(ToolOn(second, tbSave));

  host->Script.LogonName = "first";
  Command(first, tbSave);
  host->Script.LogonName = "second";
  // The message list keeps growing through a test, so its length just before the save is what lets
  // the check below count this save's box alone.
  const size_t boxes = host->Messages.size();
  Command(second, tbSave);

  // The second voucher goes in under the next free number, and the user is told so; the first is
  // intact.
  EXPECT_EQ(CountersOf("01", 2008, 4), (Counters{true, 2, 0, 0}));
  auto stored = StoredLines("01", 2008, 4, 1);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(std::get<0>(stored[0]), "1001");
  EXPECT_EQ(std::get<1>(stored[0]), Currency(100));
  auto moved = StoredLines("01", 2008, 4, 2);
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_EQ(std::get<0>(moved[0]), "1002");
  // DISTINCT folds the lines of the voucher into one row if they agree. The sign 4.01.2 shows that
  // it was built again for the new number and not kept from number 1.
  EXPECT_EQ(host->Sql("SELECT DISTINCT Vou_Sign, Edit_Man FROM QM_A_BOOKS WHERE Vou_No = 2").Rows,
            (std::vector<std::vector<Variant>>{{Variant("4.01.2"), Variant("second")}}));
  ASSERT_EQ(host->Messages.size(), boxes + 1);
  // The message has to name both the number that was taken and the new one. Pos counts from 1, so
  // 0 means that the text was not found.
  EXPECT_GT(host->Messages.back().Text.Pos("第 1 号"), 0) << host->Messages.back().Text;
  EXPECT_GT(host->Messages.back().Text.Pos("第 2 号"), 0) << host->Messages.back().Text;
  EXPECT_TRUE(host->Errors.empty());
  // The screen moves on to the new number after the one it stored.
  EXPECT_EQ(second->Vou_No, 3);
  EXPECT_EQ(second->EditCount, 2);
  ExpectBooksConsistent();
}

// The entry screen holds unsaved lines for number 3 when voucher 2 is erased and the count falls
// from 2 to 1. Saving must then use 2, since ExpectBooksConsistent demands numbers from 1 up to
// the count without a gap.
TEST_P(Saving, ANewNumberClosesTheGapWhenTheVoucherBeforeWasErasedMeanwhile) {
  StoreVoucher("01", 2008, 4, 1, {{"1001", "100", ""}, {"5501", "", "100"}});
  StoreVoucher("01", 2008, 4, 2, {{"1001", "5", ""}, {"5501", "", "5"}});
  auto* entry = Launch<TVoucherEdit>(VoucherEditForm);
  Open(entry, "01", 2008, 4);
  ASSERT_EQ(entry->Vou_No, 3);
  TypeVoucher(entry, "第三", {{"1002", "70", ""}, {"2121", "", "70"}});
  auto* query = Launch<TVoucherQuery>(VoucherQueryForm);
  Open(query, "01", 2008, 4, 2);
  Command(query, tbErase);
  // Checked before the save, so that a failed erase is not mistaken for a wrong choice of number.
  ASSERT_EQ(CountersOf("01", 2008, 4), (Counters{true, 1, 0, 0}));
  Command(entry, tbSave);
  EXPECT_TRUE(StoredLines("01", 2008, 4, 3).empty()) << "no voucher 3 without a voucher 2";
  EXPECT_EQ(StoredLines("01", 2008, 4, 2).size(), 2u);
  EXPECT_EQ(CountersOf("01", 2008, 4), (Counters{true, 2, 0, 0}));
  ASSERT_FALSE(host->Messages.empty());
  EXPECT_GT(host->Messages.back().Text.Pos("第 2 号"), 0) << host->Messages.back().Text;
  ExpectBooksConsistent();
}

// The selection dialog offers number N; while it is open another user saves voucher N. The new
// voucher must not open (and later overwrite) the other user's voucher.
TEST_P(Saving, ANumberTakenWhileTheSelectionDialogIsOpenIsNotOpenedAsTheNewVoucher) {
  // The other screen has voucher 1 typed but not saved. Its save is run from inside this screen's
  // open command, at the moment when the dialog already shows 1.
  auto* mine = Launch<TVoucherEdit>(VoucherEditForm);
  auto* other = Launch<TVoucherEdit>(VoucherEditForm);
  Open(other, "01", 2008, 4);
  TypeVoucher(other, "别人的", {{"1002", "70", ""}, {"2121", "", "70"}});
  // The answer runs while Command(mine, tbOpen) is still on the stack, so capturing the local
  // screens by reference is enough. The dialog is confirmed after the other save, with the number
  // that has just been taken.
  host->Script.ModalAnswers.push_back([&](TCustomForm* form) {
    auto* dialog = dynamic_cast<TVoucherOpen*>(form);
    EXPECT_EQ(dialog->VouNumber->Text(), "1");
    Command(other, tbSave);
    dialog->BtnOk->UserClick();
    return static_cast<int>(mrOk);
  });
  Command(mine, tbOpen);
  EXPECT_EQ(mine->Vou_No, 2);
  // The count on the screen includes the other user's voucher, so it was read after that save and
  // not when the dialog opened.
  EXPECT_EQ(mine->EditCount, 1);
  ASSERT_FALSE(host->Messages.empty());
  EXPECT_GT(host->Messages.back().Text.Pos("第 2 号"), 0) << host->Messages.back().Text;
  TypeVoucher(mine, "我的", {{"1001", "100", ""}, {"5501", "", "100"}});
  Command(mine, tbSave);
  EXPECT_EQ(host->Sql("SELECT DISTINCT Vou_No, Excerpta FROM QM_A_BOOKS ORDER BY Vou_No").Rows,
            (std::vector<std::vector<Variant>>{{Variant(1), Variant("别人的")}, {Variant(2), Variant("我的")}}));
  ExpectBooksConsistent();
}

// Two users enter vouchers of one kind and month, each opening the selection dialog while the
// other saves: every save that was not reported as failed is stored, under a number of its own.
TEST_P(Saving, TwoWritersOfOneKindAndMonthLoseNoReportedVoucher) {
  // The reported list collects the summary of a save that added no error. The typed counter makes
  // the summaries unique, so a lost or doubled voucher can be told by its text.
  TVoucherEdit* screens[2] = {Launch<TVoucherEdit>(VoucherEditForm), Launch<TVoucherEdit>(VoucherEditForm)};
  std::vector<std::string> reported;
  int typed = 0;
  auto typeNext = [&](TVoucherEdit* screen) {
    std::string summary = "凭证" + std::to_string(++typed);
    TypeVoucher(screen, summary.c_str(), {{"1001", "10", ""}, {"5501", "", "10"}});
    return summary;
  };
  auto save = [&](TVoucherEdit* screen, const std::string& summary) {
    // Errors also accumulate, so success is judged by the list not having grown during this one
    // command.
    size_t errors = host->Errors.size();
    Command(screen, tbSave);
    if (host->Errors.size() == errors) reported.push_back(summary);
  };
  // The loop expects that the screen playing the other user has a voucher typed and unsaved. In
  // round 0 that is screens[1], so it is prepared here.
  Open(screens[1], "01", 2008, 4);
  std::string pending = typeNext(screens[1]);
  const int rounds = 12;
  for (int round = 0; round < rounds; ++round) {
    // The roles swap each round: 0 opens while 1 saves, then 1 opens while 0 saves. The voucher
    // typed by this round's self is therefore the one that the next round's other saves.
    TVoucherEdit* self = screens[round % 2];
    TVoucherEdit* other = screens[1 - round % 2];
    // The other user saves while this one's selection dialog is open.
    host->Script.ModalAnswers.push_back([&](TCustomForm* form) {
      save(other, pending);
      dynamic_cast<TVoucherOpen*>(form)->BtnOk->UserClick();
      return static_cast<int>(mrOk);
    });
    Command(self, tbOpen);
    pending = typeNext(self);
    // Every other round the second user has typed too and saves first.
    if (round % 3 == 1) {
      // Reached in rounds 1, 4, 7 and 10. The other screen saves an extra voucher after self has
      // opened and typed, so the number self holds can be gone by the time its own save comes.
      std::string also = typeNext(other);
      save(other, also);
    }
  }
  // The last voucher typed is still unsaved. With 12 rounds the last self was screens[1]. In all 1
  // + 12 + 4 = 17 vouchers are typed and put to a save.
  save(screens[rounds % 2 == 0 ? 1 : 0], pending);

  auto rows =
      host->Sql("SELECT Vou_No, Excerpta, COUNT(*) FROM QM_A_BOOKS GROUP BY Vou_No, Excerpta ORDER BY Vou_No").Rows;
  std::vector<std::string> stored;
  for (auto& row : rows) {
    // The rows come ordered by number, so the first group must be 1, the second 2 and so on. Two
    // vouchers under one number would form two groups with the same number and fail here.
    EXPECT_EQ(row[0].AsInteger(), static_cast<int>(stored.size()) + 1) << "numbers without gaps";
    // Each voucher typed here has two lines, so any other count means that lines were lost or
    // stored twice.
    EXPECT_EQ(row[2].AsInteger(), 2) << row[1].AsString();
    stored.push_back(row[1].AsString());
  }
  // One list is in the order of the numbers, the other in the order of the saves. Sorting makes
  // the comparison about which vouchers there are, not about their order.
  std::sort(stored.begin(), stored.end());
  std::sort(reported.begin(), reported.end());
  EXPECT_EQ(stored, reported);
  // Without this lower bound the test would also pass if nearly every save failed and was reported
  // as failed.
  EXPECT_GE(reported.size(), static_cast<size_t>(rounds));
  EXPECT_EQ(CountersOf("01", 2008, 4).Edit, static_cast<int>(stored.size()));
  ExpectBooksConsistent();
}

// Both screens load the same voucher, so the second one's picture of it is out of date once the
// first has saved, and later once the reviewer has posted.
TEST_P(Saving, AVoucherChangedOrPostedMeanwhileIsNotOverwritten) {
  StoreVoucher("01", 2008, 4, 1, {{"1001", "100", ""}, {"5501", "", "100"}});
  auto* first = Launch<TVoucherQuery>(VoucherQueryForm);
  auto* second = Launch<TVoucherQuery>(VoucherQueryForm);
  Open(first, "01", 2008, 4, 1);
  Open(second, "01", 2008, 4, 1);

  // The first user changes the summary and saves; the second, who loaded the old voucher, is refused.
  TypeVoucher(first, "改一", {});
  Command(first, tbSave);
  TypeVoucher(second, "改二", {});
  Command(second, tbSave);
  auto rows = host->Sql("SELECT DISTINCT Excerpta FROM QM_A_BOOKS").Rows;
  // One distinct summary over both lines shows that the refused save did not change even a part of
  // the voucher.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0].AsString(), "改一");
  EXPECT_TRUE(second->Modified);

  // Posted by a reviewer meanwhile: the entry screen's change is refused too, and the balances
  // hold the posted lines once.
  auto* keep = Launch<TVoucherKeep>(VoucherKeepForm);
  // Loading again gives this screen the current rows, so the refusal below comes from the posting
  // and not from an older change.
  Open(first, "01", 2008, 4, 1);
  TypeVoucher(first, "改三", {});
  Open(keep, "01", 2008, 4);
  UserButton(keep->KeepButton);
  // The save button is still enabled after the posting, so the refusal has to come from the save
  // itself.
  ASSERT_TRUE(ToolOn(first, tbSave));
  Command(first, tbSave);
  EXPECT_EQ(host->Sql("SELECT DISTINCT Excerpta FROM QM_A_BOOKS").Rows[0][0].AsString(), "改一");
  EXPECT_EQ(CountersOf("01", 2008, 4), (Counters{true, 1, 1, 0}));
  ExpectBooksConsistent();
}

// The amount goes from 100 to 120 on a voucher already in the balances. The balance must become
// 120. Adding the new lines without taking the old ones out would give 220.
TEST_P(Saving, APostedVoucherChangedMovesOnlyTheDifference) {
  auto* entry = Launch<TVoucherEdit>(VoucherEditForm);
  Open(entry, "01", 2008, 4);
  TypeVoucher(entry, "收现金", {{"1001", "100", ""}, {"5501", "", "100"}});
  Command(entry, tbSave);
  auto* keep = Launch<TVoucherKeep>(VoucherKeepForm);
  // The name changes between posting and correcting, so that Keep_Man and Edit_Man can be told
  // apart in the rows.
  host->Script.LogonName = "审核员";
  Open(keep, "01", 2008, 4);
  UserButton(keep->KeepButton);
  ASSERT_EQ(keep->Vou_No, 1);
  ASSERT_TRUE(keep->Keeped);
  ASSERT_FALSE(keep->DataGrid->ReadOnly()) << "a user who may post may change a posted voucher";

  host->Script.LogonName = "改正者";
  keep->DataGrid->UserEnterCell(cDB, 0, "120");
  keep->DataGrid->UserEnterCell(cCR, 1, "120");
  Command(keep, tbSave);
  // BalanceOf gives back an empty optional when there is no row, so this is asserted before the
  // value is used.
  ASSERT_TRUE(BalanceOf("1001", 2008, 4));
  EXPECT_EQ(BalanceOf("1001", 2008, 4)->Amt, Currency(120));
  EXPECT_EQ(BalanceOf("1001", 2008, 4)->DBAmt, Currency(120));
  // The count is of posted lines, so a line posted again in place of its old self must leave it at
  // 1.
  EXPECT_EQ(BalanceOf("1001", 2008, 4)->RecCount, 1);
  EXPECT_EQ(BalanceOf("5501", 2008, 4)->Amt, Currency(-120));
  auto makers = host->Sql("SELECT DISTINCT Edit_Man, Keep_Man, Keeped FROM QM_A_BOOKS").Rows;
  ASSERT_EQ(makers.size(), 1u);
  EXPECT_EQ(makers[0][0].AsString(), "改正者");
  EXPECT_EQ(makers[0][1].AsString(), "审核员") << "the poster stays";
  EXPECT_EQ(makers[0][2].AsInteger(), 1);
  EXPECT_EQ(CountersOf("01", 2008, 4), (Counters{true, 1, 1, 0}));
  ExpectBooksConsistent();

  // Stored again unchanged, with or without posting, it is not posted a second time.
  std::vector<std::string> before = Snapshot();
  // With the flag cleared there is nothing to store. Both calls still return true, and the
  // snapshot shows that neither touched rows, counters or balances.
  keep->Modified = false;
  EXPECT_TRUE(keep->SaveVoucher(false));
  EXPECT_TRUE(keep->SaveVoucher(true));
  EXPECT_EQ(Snapshot(), before);
}

TEST_P(Saving, PostingAnUnchangedVoucherMarksOnlyItsRows) {
  // The header sets day, summary, handler, number of originals and posted flag in that order, so
  // the loop below can show that posting left them all alone. The rows carry "maker" as their
  // editor from StoreVoucher.
  StoreVoucher("01", 2008, 4, 1, {{"1001", "100", ""}, {"5501", "", "100"}}, {7, "原样", "李四", 2, false});
  auto* keep = Launch<TVoucherKeep>(VoucherKeepForm);
  host->Script.LogonName = "审核员";
  Open(keep, "01", 2008, 4);
  UserButton(keep->KeepButton);
  auto rows = host->Sql("SELECT IsDay, Excerpta, Handlers, Original, Edit_Man, Keeped, Keep_Man FROM QM_A_BOOKS").Rows;
  ASSERT_EQ(rows.size(), 2u);
  for (auto& row : rows) {
    EXPECT_EQ(row[0].AsInteger(), 7);
    EXPECT_EQ(row[1].AsString(), "原样");
    EXPECT_EQ(row[2].AsString(), "李四");
    EXPECT_EQ(row[3].AsInteger(), 2);
    EXPECT_EQ(row[4].AsString(), "maker");
    EXPECT_EQ(row[5].AsInteger(), 1);
    EXPECT_EQ(row[6].AsString(), "审核员");
  }
  EXPECT_EQ(CountersOf("01", 2008, 4), (Counters{true, 1, 1, 0}));
  ExpectBooksConsistent();
}

// The credits go from 100 to 70, then 20 and 10 are added to make 100 again. Deleting the 20
// leaves 80, and raising the 70 to 90 balances the voucher once more.
TEST_P(Saving, SavingAChangedOlderVoucherStaysOnIt) {
  StoreVoucher("01", 2008, 4, 1, {{"1001", "100", ""}, {"5501", "", "100"}});
  StoreVoucher("01", 2008, 4, 2, {{"1001", "5", ""}, {"5501", "", "5"}});
  auto* entry = Launch<TVoucherEdit>(VoucherEditForm);
  Open(entry, "01", 2008, 4);
  entry->FirstButton->UserClick();
  ASSERT_EQ(entry->Vou_No, 1);
  // Two lines more, one of them deleted again: the stored lines are numbered anew.
  entry->DataGrid->UserEnterCell(cCR, 1, "70");
  ASSERT_EQ(entry->GridDataSet->State(), dsInsert) << "an amount that leaves the lines open starts a new line";
  // The unfinished line is already row 2, so it is typed into directly, without the append button.
  // After its 20 the voucher is still 10 short, which opens row 3 in the same way.
  TypeLine(entry, 2, {"2121", "", "20"});
  TypeLine(entry, 3, {"1002", "", "10"});
  ASSERT_TRUE(entry->Balanced);
  // The delete command acts on the current line, so the click selects it. Rows count from 0, which
  // makes row 2 the third line, the one with 2121.
  entry->DataGrid->UserClickCell(cItem, 2);
  Command(entry, tbDelete);
  entry->DataGrid->UserEnterCell(cCR, 1, "90");
  ASSERT_TRUE(entry->Balanced);
  Command(entry, tbSave);
  EXPECT_EQ(entry->Vou_No, 1);
  auto rows = host->Sql("SELECT Rec_No, Item, Amount FROM QM_A_BOOKS WHERE Vou_No = 1 ORDER BY Rec_No").Rows;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1][2].AsCurrency(), Currency(-90));
  // Account 1002 was typed as the fourth line and is stored as number 3, so the deletion leaves no
  // hole in Rec_No.
  EXPECT_EQ(rows[2][0].AsInteger(), 3);
  EXPECT_EQ(rows[2][1].AsString(), "1002");
  // Changing voucher 1 must not raise the count of entered vouchers, which stays at the 2 stored
  // at the start.
  EXPECT_EQ(CountersOf("01", 2008, 4), (Counters{true, 2, 0, 0}));
}

// Cases written with TEST_P run once the suite is instantiated, so this line is what makes them
// run at all. The fixture has an SQLite and a PostgreSQL branch for them.
ZEL_INSTANTIATE_BOTH_SERVERS(Saving);

}  // namespace
}  // namespace vstest
