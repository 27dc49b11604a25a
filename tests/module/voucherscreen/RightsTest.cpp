// Every command of the voucher screen that writes asks the host for its right when it runs: a
// command called without its button, or after the right was withdrawn, stores nothing and names
// the right that is missing.
#include "module/voucherscreen/ScreenFixture.h"
#include "vouchers/Voucheredits.h"
#include "vouchers/Voucherkeeps.h"
#include "vouchers/Voucherquerys.h"

namespace vstest {
namespace {

class WriteRights : public VoucherScreenTest {
 protected:
  // The last message the screen showed, which must name the right.
  void ExpectRefused(TUserForm* screen, const char* right) {
    ASSERT_FALSE(host->Errors.empty());
    EXPECT_EQ(host->Errors.back().Sender, screen);
    EXPECT_NE(host->Errors.back().Message.Pos(right), 0) << host->Errors.back().Message;
    host->Errors.clear();
  }
  int Rows(const char* where) {
    return host->Sql(AnsiString("SELECT COUNT(*) FROM QM_A_BOOKS WHERE ") + where).Rows[0][0].AsInteger();
  }
};

TEST_P(WriteRights, TheEntryScreenSavesPostsAndErasesOnlyWithTheRights) {
  // The entry screen of a user without "Keep": the post button was never handed over.
  host->Script.DeniedRights = {"Keep"};
  auto* entry = Launch<TVoucherEdit>(VoucherEditForm);
  Open(entry, "01", 2008, 4);
  TypeVoucher(entry, "收现金", {{"1001", "100", ""}, {"5501", "", "100"}});
  entry->KeepButtonClick(entry->KeepButton);
  ExpectRefused(entry, "没有记帐的权限 (Keep)");
  EXPECT_EQ(Rows("1 = 1"), 0);
  EXPECT_FALSE(CountersOf("01", 2008, 4).Exists);

  // "Edit" withdrawn while the screen is open.
  host->Script.DeniedRights = {"Edit"};
  entry->SaveClick();
  ExpectRefused(entry, "没有编辑的权限 (Edit)");
  EXPECT_EQ(Rows("1 = 1"), 0);
  EXPECT_TRUE(entry->Modified) << "the lines stay for another try";

  host->Script.DeniedRights.clear();
  Command(entry, tbSave);
  ASSERT_EQ(Rows("Vou_No = 1"), 2);

  // Erasing it again without "Delete".
  auto* query = Launch<TVoucherQuery>(VoucherQueryForm);
  Open(query, "01", 2008, 4, 1);
  ASSERT_TRUE(ToolOn(query, tbErase));
  host->Script.DeniedRights = {"Delete"};
  query->EraseClick();
  ExpectRefused(query, "没有删除的权限 (Delete)");
  EXPECT_EQ(Rows("Vou_No = 1"), 2);
  EXPECT_EQ(CountersOf("01", 2008, 4).Edit, 1);
}

TEST_P(WriteRights, ThePostingScreenPostsAndUnpostsOnlyWithTheRights) {
  StoreVoucher("01", 2008, 4, 1, {{"1001", "100", ""}, {"5501", "", "100"}});
  auto* keep = Launch<TVoucherKeep>(VoucherKeepForm);
  Open(keep, "01", 2008, 4, 1);
  host->Script.DeniedRights = {"Keep"};
  keep->KeepButtonClick(keep->KeepButton);
  ExpectRefused(keep, "没有记帐的权限 (Keep)");
  EXPECT_EQ(Rows("Keeped <> 0"), 0);
  EXPECT_FALSE(BalanceOf("1001", 2008, 4));

  host->Script.DeniedRights.clear();
  UserButton(keep->KeepButton);
  ASSERT_EQ(Rows("Keeped <> 0"), 2);
  auto* query = Launch<TVoucherQuery>(VoucherQueryForm);
  Open(query, "01", 2008, 4, 1);
  host->Script.DeniedRights = {"Delete"};
  query->EraseClick();
  ExpectRefused(query, "没有删除的权限 (Delete)");
  EXPECT_EQ(Rows("Keeped <> 0"), 2);
  ASSERT_TRUE(BalanceOf("1001", 2008, 4));
  EXPECT_EQ(BalanceOf("1001", 2008, 4)->Amt, Currency(100));
  ExpectBooksConsistent();
}

TEST_P(WriteRights, TemplatesAreStoredAndReadOnlyWithTheRightToEdit) {
  auto* entry = Launch<TVoucherEdit>(VoucherEditForm);
  Open(entry, "01", 2008, 4);
  TypeVoucher(entry, "收现金", {{"1001", "100", ""}, {"5501", "", "100"}});
  host->Script.DeniedRights = {"Edit"};
  bool asked = false;
  for (int i = 0; i < 2; ++i)
    host->Script.ModalAnswers.push_back([&](TCustomForm*) {
      asked = true;
      return static_cast<int>(mrCancel);
    });
  entry->SaveMacroClick(entry->SaveMacro);
  ExpectRefused(entry, "没有编辑的权限 (Edit)");
  entry->ReadMacroClick(entry->ReadMacro);
  ExpectRefused(entry, "没有编辑的权限 (Edit)");
  EXPECT_FALSE(asked) << "no template dialog for a user who may not use it";
  host->Script.ModalAnswers.clear();
}

ZEL_INSTANTIATE_BOTH_SERVERS(WriteRights);

}  // namespace
}  // namespace vstest
