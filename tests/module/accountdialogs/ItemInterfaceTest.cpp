// The posting-code dialog: its lists, presetting from a posting code, reading the choice back, and
// the OK button; and the posting code text itself.
#include <gtest/gtest.h>

#include <memory>

#include "SmallChart.h"
#include "accounts/Codetexts.h"
#include "accounts/Iteminterfaces.h"

namespace {

using accounts::PostingCodeText;
using accounts::ReadPostingCode;
using zeltest::TestHost;

TEST(PostingCode, ReadsFourPartsAndWritesWithoutTrailingDots) {
  struct Case {
    const char* Text;
    const char* Item;
    const char* Sub;
    const char* Sec;
    const char* Curr;
    const char* Written;
  } cases[] = {
      {"1001", "1001", "", "", "", "1001"},
      {"1001.01", "1001", "01", "", "", "1001.01"},
      {"1002...USD", "1002", "", "", "USD", "1002...USD"},
      {"1002.01.", "1002", "01", "", "", "1002.01"},
      {"1.2.3.4.5.6", "1", "2", "3", "4", "1.2.3.4"},
      {"", "", "", "", "", ""},
      {"...", "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    accounts::TPostingCode code = ReadPostingCode(c.Text);
    EXPECT_EQ(code.Item, c.Item);
    EXPECT_EQ(code.Sub_Id, c.Sub);
    EXPECT_EQ(code.Sec_Id, c.Sec);
    EXPECT_EQ(code.Curr_Id, c.Curr);
    EXPECT_EQ(PostingCodeText(code), c.Written);
  }
  EXPECT_EQ(accounts::CodeOfCaption("1001 现金"), "1001");
  EXPECT_EQ(accounts::CodeOfCaption("*"), "*");
  // The code is the caption up to its first space. This caption starts with a space, so it gives
  // an empty code, and choosing the entry leaves that part out of the posting code.
  EXPECT_EQ(accounts::CodeOfCaption(" [全部]"), "");
}

class ItemInterface : public zeltest::BothServers {
 protected:
  void SetUp() override {
    BothServers::SetUp();
    // A skip raised in the base SetUp only leaves that function, so this one has to stop by itself
    // before it uses db.
    if (IsSkipped()) return;
    host = std::make_unique<TestHost>(db);
    zeltest::LoadSmallChart(*host);
    // A foreign-currency account without sub-items or sections.
    host->Sql(
        "INSERT INTO QM_A_ITEM (Inc, Id, Name, IsClass, IsSub, IsSec, Ledger) VALUES (1, '1009', '外汇', 0, 0, 0, 1)");
    owner = host->NewHostForm();
  }
  void TearDown() override { host.reset(); }

  // Made as the host's picker export makes it.
  std::unique_ptr<TItemInterface> Open(const AnsiString& code, bool postingOnly) {
    std::unique_ptr<TItemInterface> dialog(Create<TItemInterface>(owner));
    // Set before the preset, because PostingOnly decides which entries the lists get when
    // SetCoding fills them.
    dialog->PostingOnly = postingOnly;
    dialog->SetCoding(code);
    return dialog;
  }
  static std::vector<AnsiString> Entries(TCustomComboBox* box) {
    std::vector<AnsiString> out;
    for (int i = 0; i < box->Items()->Count(); ++i) out.push_back(box->Items()->Strings(i));
    return out;
  }
  static AnsiString Chosen(TCustomComboBox* box) {
    return box->ItemIndex() < 0 ? AnsiString() : box->Items()->Strings(box->ItemIndex());
  }

  std::unique_ptr<TestHost> host;
  TUserForm* owner = nullptr;
};

// The classes 10, 11 and 12 must be absent, and so must account 1001 of set 2. AccountFlags
// answers to keys made of code and flag, such as 1003.Ledger.
TEST_P(ItemInterface, ListsThePostingAccounts) {
  auto dialog = Open("", false);
  EXPECT_EQ(dialog->Caption(), "财务接口科目编码");
  EXPECT_EQ(Entries(dialog->ItemList), (std::vector<AnsiString>{"1001 现金", "1002 银行存款", "1003 外币存款",
                                                                "1009 外汇", "1101 应收票据", "1201 原材料"}));
  EXPECT_EQ(dialog->ItemList->ItemIndex(), -1);
  EXPECT_EQ(dialog->AccountFlags->Values("1003.Ledger"), "2");
  EXPECT_EQ(dialog->AccountFlags->Values("1002.Section"), "1");
  EXPECT_EQ(dialog->AccountFlags->Values("1001.Section"), "0");
  EXPECT_FALSE(dialog->BtnOk->Enabled());
  EXPECT_EQ(dialog->GetCoding(), "");
}

TEST_P(ItemInterface, PresetSelectsAccountAndSubItem) {
  auto dialog = Open("1001.01", false);
  EXPECT_EQ(Chosen(dialog->ItemList), "1001 现金");
  EXPECT_EQ(Entries(dialog->Sub_Id), (std::vector<AnsiString>{" [全部]", "01 人民币户", "02 备用金"}));
  EXPECT_EQ(Chosen(dialog->Sub_Id), "01 人民币户");
  EXPECT_TRUE(dialog->Sub_Id->Enabled());
  EXPECT_EQ(dialog->Sec_Id->Items()->Count(), 0);
  EXPECT_FALSE(dialog->Sec_Id->Enabled());
  EXPECT_FALSE(dialog->Curr_Id->Enabled());
  EXPECT_EQ(dialog->GetCoding(), "1001.01");
  // Index 0 is the [全部] entry with the folder picture; index 1 is the posting sub-item 01.
  EXPECT_EQ(dialog->Sub_Id->ItemsEx()->Items(0)->ImageIndex(), dialog->FolderImage);
  EXPECT_EQ(dialog->Sub_Id->ItemsEx()->Items(1)->ImageIndex(), dialog->ItemImage);
}

TEST_P(ItemInterface, AllEntriesLeaveThePartEmpty) {
  auto dialog = Open("1001", false);
  EXPECT_EQ(Chosen(dialog->Sub_Id), " [全部]");
  EXPECT_EQ(dialog->GetCoding(), "1001");

  auto sections = Open("1003.01.02", false);
  EXPECT_EQ(sections->GetCoding(), "1003.01.02");
  // Index 0 is [全部], so the section becomes empty and the dot before it goes too: 1003.01.02 turns
  // into 1003.01.
  sections->Sec_Id->SetItemIndex(0);
  EXPECT_EQ(sections->GetCoding(), "1003.01");
}

// With PostingOnly the parts that the preset leaves empty are filled from the first entry of their
// list, so 1002 reads back as 1002.0101.01.RMB. Sub-item 01 is a class and drops out.
TEST_P(ItemInterface, PostingOnlyDropsClassesAndAllEntries) {
  auto dialog = Open("1002", true);
  EXPECT_EQ(Entries(dialog->Sub_Id), (std::vector<AnsiString>{"0101 东城支行"}));
  EXPECT_EQ(Entries(dialog->Sec_Id), (std::vector<AnsiString>{"01 北京"}));
  EXPECT_EQ(Entries(dialog->Curr_Id), (std::vector<AnsiString>{"RMB 人民币", "USD 美元"}));
  EXPECT_EQ(dialog->GetCoding(), "1002.0101.01.RMB");

  auto all = Open("1002", false);
  EXPECT_EQ(Entries(all->Sub_Id), (std::vector<AnsiString>{" [全部]", "01 工商银行", "0101 东城支行"}));
  // 1002 has a single section, and its list goes without [全部] even when classes are allowed.
  EXPECT_EQ(Entries(all->Sec_Id), (std::vector<AnsiString>{"01 北京"}));
}

TEST_P(ItemInterface, CurrenciesOnlyForForeignCurrencyKinds) {
  auto dialog = Open("1009...USD", false);
  EXPECT_EQ(Entries(dialog->Curr_Id), (std::vector<AnsiString>{" [全部]", "RMB 人民币", "USD 美元"}));
  EXPECT_EQ(dialog->GetCoding(), "1009...USD");
  // The currency survives a change to another account kept by currency, and goes with one that is not.
  host->Script.ModalAnswers.push_back([&](TCustomForm*) {
    // Index 2 is 1003 and index 4, used below, is 1101, whose Ledger is 0. Sub-item and section of
    // 1003 stand at [全部], so only the currency follows the account in 1003...USD.
    dialog->ItemList->UserChoose(2);
    EXPECT_EQ(dialog->GetCoding(), "1003...USD");
    EXPECT_EQ(Chosen(dialog->Curr_Id), "USD 美元");
    dialog->ItemList->UserChoose(4);
    EXPECT_EQ(dialog->Curr_Id->Items()->Count(), 0);
    EXPECT_FALSE(dialog->Curr_Id->Enabled());
    EXPECT_EQ(dialog->GetCoding(), "1101");
    return mrOk;
  });
  dialog->ShowModal();
  // The checks in the answer run only when the dialog is shown, so the test also has to prove that
  // it was.
  EXPECT_EQ(host->ModalDialogs.size(), 1u);
}

// 10 exists but is a class, 9999 does not exist, and the others carry a quote. Without an account
// the remaining parts are ignored, so 9999.01 reads back as empty.
TEST_P(ItemInterface, UnknownPresetSelectsNothing) {
  for (const char* code : {"10", "9999.01", "10'1.01", "'"}) {
    SCOPED_TRACE(code);
    auto dialog = Open(code, false);
    EXPECT_EQ(dialog->ItemList->ItemIndex(), -1);
    EXPECT_FALSE(dialog->Sub_Id->Enabled());
    EXPECT_EQ(dialog->GetCoding(), "");
  }
  // A known account with an unknown sub-item keeps the account and falls back to [全部].
  auto dialog = Open("1001.77", false);
  EXPECT_EQ(Chosen(dialog->Sub_Id), " [全部]");
  for (const auto& call : host->Statements) EXPECT_EQ(call.Statement.find("10'1"), AnsiString::npos);
}

TEST_P(ItemInterface, OkWaitsForAChangeByTheUser) {
  auto dialog = Open("1001.01", false);
  // Starts as true so that the later check fails if the answer never runs.
  bool okAtStart = true;
  host->Script.ModalAnswers.push_back([&](TCustomForm*) {
    okAtStart = dialog->BtnOk->Enabled();
    dialog->Sub_Id->UserChoose(2);
    EXPECT_TRUE(dialog->BtnOk->Enabled());
    dialog->BtnOk->UserClick();
    return dialog->ModalResult;
  });
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_FALSE(okAtStart);
  EXPECT_EQ(dialog->GetCoding(), "1001.02");

  // Choosing an account enables OK only while one is chosen.
  auto other = Open("", false);
  host->Script.ModalAnswers.push_back([&](TCustomForm*) {
    other->ItemList->UserChoose(0);
    EXPECT_TRUE(other->BtnOk->Enabled());
    other->BtnCancel->UserClick();
    return other->ModalResult;
  });
  EXPECT_EQ(other->ShowModal(), mrCancel);
}

// TEST_P bodies run only for an instantiated suite; this line supplies the server parameter.
ZEL_INSTANTIATE_BOTH_SERVERS(ItemInterface);

}  // namespace
