// A statement that the server refuses halfway through a save, a posting, a change of a posted
// voucher or an un-posting: lines, counters and balances stay exactly as they were, the screen
// keeps its state, and once the server accepts the statements again the same command succeeds.
#include "module/voucherscreen/ScreenFixture.h"
#include "vouchers/Voucheredits.h"
#include "vouchers/Voucherkeeps.h"
#include "vouchers/Voucherquerys.h"

namespace vstest {
namespace {

// Makes the database fail partway through a command and checks that neither the tables nor the
// screen changed. The fault is installed only after the voucher has been prepared, since the
// preparation uses the same kinds of statements. A snapshot and the screen's state are taken
// before the command and compared after it. Where the fault can be lifted, the command is repeated
// on the same screen, which proves that it was left usable.
class Failures : public VoucherScreenTest {};

// Save and ChangePosted are the same command on different screens: a new voucher on the entry
// screen, or a posted one edited on the posting screen.
enum class Step { Save, Post, ChangePosted, Unpost };

struct Case {
  const char* name;
  Step step;
  const char* table;
  const char* event;
};

TEST_P(Failures, AStatementRefusedHalfwayChangesNothing) {
  // Each refused statement concerns the second line (account 5501): the first has gone through.
  // The first case makes the balance rows.
  const Case cases[] = {
      {"a balance row made while posting", Step::Post, "QM_A_BALANCE", "INSERT"},
      {"a book row of a new voucher", Step::Save, "QM_A_BOOKS", "INSERT"},
      {"a book row marked posted", Step::Post, "QM_A_BOOKS", "UPDATE"},
      {"an old line taken out of a changed posted voucher", Step::ChangePosted, "QM_A_BALANCE", "UPDATE"},
      {"a balance row taken back by un-posting", Step::Unpost, "QM_A_BALANCE", "UPDATE"},
      {"the book rows marked unposted", Step::Unpost, "QM_A_BOOKS", "UPDATE"},
  };
  auto* entry = Launch<TVoucherEdit>(VoucherEditForm);
  auto* keep = Launch<TVoucherKeep>(VoucherKeepForm);
  auto* query = Launch<TVoucherQuery>(VoucherQueryForm);
  int number = 0;
  // The cases share one database and build on each other, so their order matters: the first
  // posting inserts the balance rows, and later ones find them and update. Un-posting voucher 5
  // also updates, because earlier vouchers still hold amounts on account 5501.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The voucher the step works on: a new one, an entered one, or a posted one.
    ++number;
    Open(entry, "01", 2008, 4);
    ASSERT_EQ(entry->Vou_No, number);
    TypeVoucher(entry, "收现金", {{"1001", "100", ""}, {"5501", "", "100"}});
    TVoucherFormat* screen = entry;
    // Each step goes only as far as it needs: Save leaves the voucher typed, Post saves it, and
    // the other two also post it. ChangePosted then types 120 over 100 without saving.
    if (c.step != Step::Save) {
      Command(entry, tbSave);
      Open(keep, "01", 2008, 4);
      ASSERT_EQ(keep->Vou_No, number);
      screen = keep;
      if (c.step != Step::Post) {
        UserButton(keep->KeepButton);
        if (c.step == Step::Unpost) {
          Open(query, "01", 2008, 4, number);
          screen = query;
        } else {
          keep->DataGrid->UserEnterCell(cDB, 0, "120");
          keep->DataGrid->UserEnterCell(cCR, 1, "120");
        }
      }
    }
    ExpectBooksConsistent();

    RefuseRows(c.table, c.event, "5501");
    // Another user name, so a failed command that had already written the maker or the poster on
    // the screen would be noticed.
    host->Script.LogonName = "refused";
    std::vector<std::string> before = Snapshot();
    AnsiString maker = screen->Edit_Man->Caption(), poster = screen->Keep_Man->Caption();
    const int lines = screen->GridDataSet->RecordCount(), edit = screen->EditCount, kept = screen->KeepCount;
    const bool posted = screen->Keeped, modified = screen->Modified;
    auto act = [&] {
      switch (c.step) {
        case Step::Save:
        case Step::ChangePosted: Command(screen, tbSave); break;
        case Step::Post: UserButton(keep->KeepButton); break;
        case Step::Unpost: Command(screen, tbErase); break;
      }
    };
    // Errors pile up over the cases, so only the increase is checked.
    const size_t errors = host->Errors.size();
    act();
    // The user is told that nothing was stored, with the server's reason.
    ASSERT_EQ(host->Errors.size(), errors + 1);
    EXPECT_EQ(host->Errors.back().Sender, screen);
    const AnsiString& message = host->Errors.back().Message;
    const char* command = c.step == Step::Post     ? "凭证没有记帐"
                          : c.step == Step::Unpost ? "凭证没有取消记帐"
                                                   : "凭证没有保存";
    EXPECT_EQ(message.Pos(command), 1) << message;
    EXPECT_GT(message.Pos("refused by the test"), 0) << message;
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(screen->Vou_No, number);
    EXPECT_EQ(screen->GridDataSet->RecordCount(), lines);
    EXPECT_EQ(screen->EditCount, edit);
    EXPECT_EQ(screen->KeepCount, kept);
    EXPECT_EQ(screen->Keeped, posted);
    EXPECT_EQ(screen->Modified, modified);
    EXPECT_EQ(screen->Edit_Man->Caption(), maker);
    EXPECT_EQ(screen->Keep_Man->Caption(), poster);
    // A failure must not leave the screen locked, its grid frozen or its connection open.
    EXPECT_FALSE(screen->ScrollLocked);
    EXPECT_FALSE(screen->GridDataSet->ControlsDisabled());
    EXPECT_FALSE(screen->ADOConnection->Connected());

    // The server takes the statement again: the same command goes through.
    AllowRows(c.table, c.event);
    act();
    EXPECT_EQ(host->Errors.size(), errors + 1) << "a command that stores says nothing";
    EXPECT_NE(Snapshot(), before);
    ExpectBooksConsistent();
    host->Script.LogonName = "tester";
    // These two steps end with an unposted voucher; after the others it is already posted.
    if (c.step == Step::Save || c.step == Step::Unpost) {
      // Posted, so that the next case posts the next number.
      Open(keep, "01", 2008, 4);
      ASSERT_EQ(keep->Vou_No, number);
      UserButton(keep->KeepButton);
      ExpectBooksConsistent();
    }
  }
}

TEST_P(Failures, AConnectionLostHalfwayThroughAPostingChangesNothing) {
  if (GetParam() != zeltest::Server::PostgreSQL) GTEST_SKIP() << "a server process to lose";
  auto* entry = Launch<TVoucherEdit>(VoucherEditForm);
  Open(entry, "01", 2008, 4);
  TypeVoucher(entry, "收现金", {{"1001", "100", ""}, {"5501", "", "100"}});
  Command(entry, tbSave);
  auto* keep = Launch<TVoucherKeep>(VoucherKeepForm);
  Open(keep, "01", 2008, 4);
  // On this first posting the balance rows do not exist yet, so an insert is sure to come; the
  // connection drops at the second line's.
  LoseConnectionOn("QM_A_BALANCE", "INSERT", "5501");
  std::vector<std::string> before = Snapshot();
  UserButton(keep->KeepButton);
  ASSERT_EQ(host->Errors.size(), 1u);
  EXPECT_EQ(host->Errors[0].Message.Pos("凭证没有记帐: "), 1) << host->Errors[0].Message;
  EXPECT_EQ(host->Errors[0].Message.Pos("Password"), 0);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_FALSE(keep->Keeped);
  EXPECT_EQ(keep->KeepCount, 0);
  EXPECT_FALSE(keep->ADOConnection->Connected());
  AllowRows("QM_A_BALANCE", "INSERT");
  // The lost connection was closed, so the same screen has to connect anew.
  UserButton(keep->KeepButton);
  EXPECT_EQ(CountersOf("01", 2008, 4), (Counters{true, 1, 1, 0}));
  ExpectBooksConsistent();
}

TEST_P(Failures, AConnectionThatCannotBeOpenedReachesTheCommandsCaller) {
  auto* entry = Launch<TVoucherEdit>(VoucherEditForm);
  Open(entry, "01", 2008, 4);
  TypeVoucher(entry, "收现金", {{"1001", "100", ""}, {"5501", "", "100"}});
  std::vector<std::string> before = Snapshot();
  host->Script.LogonName = "other";
  entry->ADOConnection->SetConnectionString("Provider=NoSuchServer");
  // Unlike a refused statement, which the screen reports itself, a failure to connect leaves
  // SaveClick as an exception.
  EXPECT_THROW(entry->SaveClick(), Exception);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(entry->Edit_Man->Caption(), "tester");
  EXPECT_FALSE(entry->ScrollLocked);
  EXPECT_FALSE(entry->GridDataSet->ControlsDisabled());
  EXPECT_TRUE(entry->Modified);
}

TEST_P(Failures, AnAmountPastTheEmbeddedDatabasesExactRangeSaysWhy) {
  auto* entry = Launch<TVoucherEdit>(VoucherEditForm);
  Open(entry, "01", 2008, 4);
  // In ten-thousandths this is 9007199254750100, above 2^53 = 9007199254740992, beyond which a
  // double no longer holds every whole number.
  TypeVoucher(entry, "大额", {{"1001", "900719925475.01", ""}, {"5501", "", "900719925475.01"}});
  Command(entry, tbSave);
  if (GetParam() == zeltest::Server::PostgreSQL) {
    EXPECT_TRUE(host->Errors.empty());
    EXPECT_EQ(CountersOf("01", 2008, 4), (Counters{true, 1, 0, 0}));
    return;
  }
  ASSERT_EQ(host->Errors.size(), 1u);
  EXPECT_EQ(host->Errors[0].Message.Pos("凭证没有保存: "), 1);
  EXPECT_GT(host->Errors[0].Message.Pos("900719925475.01"), 0) << host->Errors[0].Message;
  // This was the month's first voucher, so the refused save must not leave a counter row behind
  // either.
  EXPECT_FALSE(CountersOf("01", 2008, 4).Exists);
  EXPECT_TRUE(entry->Modified);
}

ZEL_INSTANTIATE_BOTH_SERVERS(Failures);

}  // namespace
}  // namespace vstest
