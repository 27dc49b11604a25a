// The currencies screen opened through its launcher in the test host: the tree, the two grids,
// the toolbar after every change, rights, the home currency, deleting, printing and copying from
// another account set.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SmallChart.h"
#include "accounts/Codetexts.h"
#include "accounts/Currencycodes.h"

namespace {

using zeltest::TestHost;

// Every test starts with the small chart, where account set 1 has the home currency RMB and the
// currency USD with two rates, and with a set 3 that has no currencies yet. The helpers work on
// the screen that Launch opened last, so Launch comes first in each test.
class CurrencyScreen : public zeltest::BothServers {
 protected:
  void SetUp() override {
    BothServers::SetUp();
    // A skip in the base SetUp returns only from there; without this check the host would be built
    // for a server that is being skipped.
    if (IsSkipped()) return;
    host = std::make_unique<TestHost>(db);
    zeltest::LoadSmallChart(*host);
    host->Sql("INSERT INTO SYS_INC (Inc, Name) VALUES (3, '新帐套')");
  }
  // Also runs after a skipped SetUp, when host is still null and reset() does nothing.
  void TearDown() override { host.reset(); }

  // The account set is put into the host's script before the form is created, since the screen
  // reads its data while opening. The result is null when the launcher gives no form or one of
  // another type. A second Launch in a test makes the helpers follow the new screen.
  TCurrencyCode* Launch(int inc = 1) {
    host->Script.Inc = inc;
    TForm* form = CurrencyCodeForm(host->MainForm());
    screen = dynamic_cast<TCurrencyCode*>(form);
    return screen;
  }
  // The toolbar as the host shows it: Open, Save, Append, Insert, Cancel, Delete, Printer and
  // Preview, each 1 (on), 0 (off) or - (never sent).
  std::string Toolbar() const {
    // Read by position: "00110011" is Open and Save off, Append and Insert on, Cancel and Delete
    // off, Printer and Preview on. Tests that look at a part use substr, where index 5 is Delete.
    std::string out;
    for (TUserToolBar b : {tbOpen, tbSave, tbAppend, tbInsert, tbCancel, tbDelete, tbPrinter, tbPreview}) {
      std::optional<bool> state = host->ToolState(screen, b);
      out += state ? (*state ? '1' : '0') : '-';
    }
    return out;
  }
  // Leaves the row unposted, so the caller decides between SaveClick and CancelClick. AppendClick
  // works on the grid being shown, so the currency list has to be the current one.
  void NewCurrency(const char* id, const char* name) {
    screen->AppendClick();
    screen->CodeTable->FieldByName("Id")->SetAsString(id);
    screen->CodeTable->FieldByName("Name")->SetAsString(name);
  }
  // The counterpart for rates: a currency other than the home currency must be selected first, or
  // there is no open rate table to append to. The row stays unposted here too.
  void NewRate(int year, int month) {
    screen->AppendClick();
    screen->RateTable->FieldByName("IsYear")->SetAsInteger(year);
    screen->RateTable->FieldByName("IsMonth")->SetAsInteger(month);
  }
  // Takes the direct children of the root in display order, so a comparison checks the sorting as
  // well as the captions.
  std::vector<AnsiString> Nodes() const {
    std::vector<AnsiString> out;
    for (TTreeNode* n = screen->RootNode->getFirstChild(); n; n = n->getNextSibling()) out.push_back(n->Text());
    return out;
  }
  // Compares only the code part of the caption, so "USD" finds "USD 美元" and still finds it after a
  // rename. Null when there is no such node.
  TTreeNode* Node(const AnsiString& code) const {
    for (TTreeNode* n = screen->RootNode->getFirstChild(); n; n = n->getNextSibling())
      if (accounts::CodeOfCaption(n->Text()) == code) return n;
    return nullptr;
  }
  // The user opens the root when needed and selects the node.
  void Select(TTreeNode* node) {
    node->MakeVisible();
    screen->ItemTree->UserSelect(node);
    // This ASSERT ends only the helper; the calling test is marked as failed but goes on.
    ASSERT_EQ(screen->ItemTree->Selected(), node);
  }
  // at() throws on an empty result, so a query without rows fails the test instead of reading past
  // the end.
  int Count(const AnsiString& sql) { return host->Sql(sql).Rows.at(0).at(0).AsInteger(); }

  std::unique_ptr<TestHost> host;
  TCurrencyCode* screen = nullptr;
};

TEST(CurrencyCodeForm, IsExportedUnderItsName) {
  // The plain name is found only if the function is exported with C linkage. Comparing addresses
  // also proves that the symbol is this function and not another of the same name.
  EXPECT_EQ(dlsym(RTLD_DEFAULT, "CurrencyCodeForm"), reinterpret_cast<void*>(&CurrencyCodeForm));
}

TEST_P(CurrencyScreen, OpensWithTheCurrencyListOfTheAccountSet) {
  ASSERT_NE(Launch(), nullptr);
  EXPECT_TRUE(screen->Visible());
  EXPECT_EQ(screen->FormStyle(), fsMDIChild);
  EXPECT_EQ(screen->RootNode->Text(), "货币代码");
  EXPECT_TRUE(screen->RootNode->Expanded());
  EXPECT_EQ(Nodes(), (std::vector<AnsiString>{"RMB 人民币", "USD 美元"}));
  EXPECT_EQ(screen->BaseCurrId, "RMB");
  EXPECT_EQ(screen->CurrentGrid, screen->EditGrid);
  EXPECT_EQ(screen->CodeTable->RecordCount(), 2);
  EXPECT_EQ(Toolbar(), "00110011");  // the home currency is not deletable
  EXPECT_TRUE(screen->EditGrid->FindFieldColumn("Id")->ReadOnly());
  EXPECT_EQ(screen->EditGrid->TitleLevels(2), (std::vector<AnsiString>{"本位币"}));
  // Row 0 is RMB and row 1 is USD, so the home currency column is checked for the first alone.
  EXPECT_EQ(screen->EditGrid->CellCheckState(2, 0), cbChecked);
  EXPECT_EQ(screen->EditGrid->CellCheckState(2, 1), cbUnchecked);
}

// The remark column is a memo: the grid shows its text, not a memo marker.
TEST_P(CurrencyScreen, TheRemarkShowsItsText) {
  // Written before Launch, so that the screen already reads the remark when it opens.
  host->Sql("UPDATE QM_A_CURRENCY SET Notes = '美国的货币' WHERE Inc = 1 AND Id = 'USD'");
  ASSERT_NE(Launch(), nullptr);
  int notes = -1;
  // The column is found by its field name because its position may change; -1 survives the loop
  // when there is none, and the ASSERT below stops the test.
  for (int c = 0; c < screen->EditGrid->Columns()->Count(); ++c)
    if (SameText(screen->EditGrid->Columns()->Items(c)->FieldName(), "Notes")) notes = c;
  ASSERT_GE(notes, 0);
  EXPECT_EQ(screen->EditGrid->CellText(notes, 1), "美国的货币");
  EXPECT_EQ(screen->EditGrid->CellText(notes, 0), "");
}

TEST_P(CurrencyScreen, ToolbarFollowsInsertPostCancelAndDelete) {
  Launch(3);
  // An empty account set offers Open, to copy currencies from another set, and Append. There is
  // nothing to insert before, delete or print.
  EXPECT_EQ(Toolbar(), "10100000");

  NewCurrency("CNY", "人民币");
  // While the very first row is being entered, Save and Cancel come on and Open goes off. Insert,
  // Delete and the two print buttons wait for a stored row.
  EXPECT_EQ(Toolbar(), "01101000");
  EXPECT_FALSE(screen->EditGrid->FindFieldColumn("Id")->ReadOnly());
  // The screen fills in the account set on append and, as the set has no currency yet, marks this
  // one as the home currency (IsBasic 1). The next currency below gets 0.
  EXPECT_EQ(screen->CodeTable->FieldByName("Inc")->AsInteger(), 3);
  EXPECT_EQ(screen->CodeTable->FieldByName("IsBasic")->AsInteger(), 1);
  screen->SaveClick();
  EXPECT_EQ(Toolbar(), "00110011");
  EXPECT_TRUE(screen->EditGrid->FindFieldColumn("Id")->ReadOnly());

  NewCurrency("USD", "美元");
  EXPECT_EQ(screen->CodeTable->FieldByName("IsBasic")->AsInteger(), 0);
  // With one stored currency, everything but Open is on while a second one is being entered.
  EXPECT_EQ(Toolbar(), "01111111");
  screen->CancelClick();
  EXPECT_EQ(Toolbar(), "00110011");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_CURRENCY WHERE Inc = 3"), 1);

  NewCurrency("EUR", "欧元");
  screen->SaveClick();
  // The cursor stands on EUR, which is not the home currency, so Delete is on. After the deletion
  // below it is back on CNY and Delete goes off again.
  EXPECT_EQ(Toolbar(), "00110111");
  EXPECT_EQ(Nodes(), (std::vector<AnsiString>{"CNY 人民币", "EUR 欧元"}));

  screen->DeleteClick();
  EXPECT_EQ(Toolbar(), "00110011");
  EXPECT_EQ(Nodes(), (std::vector<AnsiString>{"CNY 人民币"}));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_CURRENCY WHERE Inc = 3"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_CURRENCY WHERE Inc = 3 AND Id = 'CNY' AND IsBasic = 1"), 1);
  // None of the steps above may have raised a message, the deletion included.
  EXPECT_TRUE(host->Messages.empty());
}

TEST_P(CurrencyScreen, PostedCurrenciesStandInCodeOrderAndRenamesFollow) {
  Launch();
  NewCurrency("HKD", "港币");
  screen->SaveClick();
  NewCurrency("ZAR", "兰特");
  screen->SaveClick();
  // The cursor was left on ZAR by the last save, so the row to rename has to be found first.
  ASSERT_TRUE(screen->CodeTable->Locate("Id", Variant("USD")));
  screen->CodeTable->Edit();
  EXPECT_EQ(Toolbar().substr(0, 2), "01");
  screen->CodeTable->FieldByName("Name")->SetAsString("美国美元");
  screen->SaveClick();
  // HKD was entered after RMB and USD but stands before them: new nodes go to their place by code,
  // and the renamed node keeps its place.
  EXPECT_EQ(Nodes(), (std::vector<AnsiString>{"HKD 港币", "RMB 人民币", "USD 美国美元", "ZAR 兰特"}));
}

TEST_P(CurrencyScreen, ARefusedRowSaysWhyAndStaysForCorrection) {
  Launch();
  NewCurrency("USD", "又一个美元");
  screen->SaveClick();
  ASSERT_EQ(host->Messages.size(), 1u);
  // Pos counts from 1 and gives 0 when the text is not found, so "greater than 0" means
  // "contained".
  EXPECT_GT(host->Messages[0].Text.Pos("USD 没有保存: 代码已经存在"), 0) << host->Messages[0].Text;
  EXPECT_EQ(screen->CodeTable->State(), dsInsert);
  EXPECT_EQ(Toolbar().substr(0, 2), "01");  // Save stays on
  // Only the code is corrected; the name typed before is still in the row. The message count below
  // stays at 1 because the second save is accepted.
  screen->CodeTable->FieldByName("Id")->SetAsString("AUD");
  screen->SaveClick();
  EXPECT_EQ(host->Messages.size(), 1u);
  EXPECT_EQ(Nodes(), (std::vector<AnsiString>{"AUD 又一个美元", "RMB 人民币", "USD 美元"}));
}

// A code the column cannot hold is not cut into another code; codes the screens could not use,
// and rate periods the look-up knows nothing of, are refused with their reason.
TEST_P(CurrencyScreen, UnusableRowsSayWhy) {
  Launch();
  screen->AppendClick();
  EXPECT_TRUE(screen->EditGrid->UserEnterCell(0, screen->EditGrid->CurrentRow(), "EURO"));
  // "EURO" has four characters and the column holds three. The cell stays empty instead of taking
  // "EUR", which would be a different code.
  EXPECT_EQ(screen->CodeTable->FieldByName("Id")->AsString(), "");
  ASSERT_EQ(host->Messages.size(), 1u);
  EXPECT_EQ(host->Messages[0].Text, "代码太长, 最多 3 位");
  screen->CancelClick();
  for (auto [id, reason] : {std::pair{"E R", "代码中不能有空格"}, std::pair{"", "代码不能为空"}}) {
    host->Messages.clear();
    NewCurrency(id, "欧元");
    screen->SaveClick();
    ASSERT_EQ(host->Messages.size(), 1u) << id;
    EXPECT_GT(host->Messages[0].Text.Pos(reason), 0) << host->Messages[0].Text;
    EXPECT_EQ(screen->CodeTable->State(), dsInsert);
    // The refused row stays in insert state, so it is dropped before the next case appends its
    // own.
    screen->CancelClick();
  }
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_CURRENCY WHERE Inc = 1"), 2);
  // A name of blanks is a name the table holds.
  NewCurrency("EUR", "  ");
  screen->SaveClick();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_CURRENCY WHERE Inc = 1 AND Id = 'EUR'"), 1);

  host->Messages.clear();
  Select(Node("USD"));
  NewRate(2009, 13);
  screen->SaveClick();
  // Month 13 was refused, so the two rates of the chart are still alone. Changing the same row to
  // month 12 is enough to store it as the third.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_CURRRATE WHERE Inc = 1"), 2);
  ASSERT_EQ(host->Messages.size(), 1u);
  EXPECT_GT(host->Messages[0].Text.Pos("月份只能是 1 到 12"), 0) << host->Messages[0].Text;
  screen->RateTable->FieldByName("IsMonth")->SetAsInteger(12);
  screen->SaveClick();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_CURRRATE WHERE Inc = 1"), 3);
}

// A refused currency survives a look at another currency's rates: back on the list it is still
// editable (its code open) and Save and Cancel are on. A refused rate belongs to its currency: when
// another one is selected it is given up, and the message says so.
TEST_P(CurrencyScreen, ARefusedRowStaysEditableOrIsGivenUpWithAMessage) {
  Launch();
  NewCurrency("E R", "欧元");
  screen->SaveClick();
  ASSERT_EQ(host->Messages.size(), 1u);
  // Moves away from the list while the refused currency is still in insert state. The checks after
  // the return to the root show that neither the row nor its state was lost.
  Select(Node("USD"));
  ASSERT_EQ(screen->CurrentGrid, screen->RateGrid);
  Select(screen->RootNode);
  EXPECT_EQ(screen->CodeTable->State(), dsInsert);
  EXPECT_FALSE(screen->EditGrid->FieldColumns("Id")->ReadOnly());
  // Open is off, while Save, Append, Insert and Cancel are on, as for a row that was just begun.
  EXPECT_EQ(Toolbar().substr(0, 5), "01111");
  screen->CodeTable->FieldByName("Id")->SetAsString("EUR");
  screen->SaveClick();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_CURRENCY WHERE Inc = 1 AND Id = 'EUR'"), 1);
  EXPECT_EQ(Toolbar().substr(0, 2), "00");
  EXPECT_TRUE(screen->EditGrid->FieldColumns("Id")->ReadOnly());

  host->Messages.clear();
  Select(Node("USD"));
  NewRate(2009, 13);
  screen->SaveClick();
  ASSERT_EQ(host->Messages.size(), 1u);
  Select(Node("EUR"));
  // The first message came from the save, the second from leaving the currency. The second repeats
  // the reason and adds that the row was cancelled.
  ASSERT_EQ(host->Messages.size(), 2u);
  EXPECT_GT(host->Messages[1].Text.Pos("月份只能是 1 到 12"), 0) << host->Messages[1].Text;
  EXPECT_GT(host->Messages[1].Text.Pos("已经取消"), 0) << host->Messages[1].Text;
  EXPECT_EQ(screen->RateTable->State(), dsBrowse);
  EXPECT_EQ(Toolbar().substr(0, 2), "00");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_CURRRATE WHERE Inc = 1"), 2);
}

// A rate applies from a month of a year: months 1 and 12 and the year 1 are taken, month 0 or 13
// and the year 0 are refused.
TEST_P(CurrencyScreen, TheRatePeriodIsCheckedAtBothBounds) {
  Launch();
  Select(Node("USD"));
  struct Period {
    int year, month;
    bool taken;
  };
  // A running total: it rises by one for each period taken, so the count after every step shows
  // whether that one row was stored. From the two rates of the chart it ends at five.
  int stored = Count("SELECT COUNT(*) FROM QM_A_CURRRATE WHERE Inc = 1");
  for (const Period& p : {Period{2010, 0, false}, Period{2010, 13, false}, Period{0, 6, false}, Period{-1, 6, false},
                          Period{2010, 1, true}, Period{2010, 12, true}, Period{1, 6, true}}) {
    SCOPED_TRACE(std::to_string(p.year) + "/" + std::to_string(p.month));
    host->Messages.clear();
    NewRate(p.year, p.month);
    screen->SaveClick();
    EXPECT_EQ(host->Messages.empty(), p.taken);
    // Without this the refused row would still be in insert state when the next period is
    // appended.
    if (!p.taken) screen->CancelClick();
    stored += p.taken ? 1 : 0;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_CURRRATE WHERE Inc = 1"), stored);
  }
}

TEST_P(CurrencyScreen, ReferencedCurrencyIsNotDeleted) {
  Launch();
  ASSERT_TRUE(screen->CodeTable->Locate("Id", Variant("USD")));
  // Delete is offered although USD is in use: references are looked up when the button is pressed,
  // not when the row is selected.
  EXPECT_EQ(Toolbar(), "00110111");
  screen->DeleteClick();
  ASSERT_EQ(host->Messages.size(), 1u);
  EXPECT_EQ(host->Messages[0].Text, "记录已被引用, 不能删除!!!");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_CURRENCY WHERE Inc = 1 AND Id = 'USD'"), 1);
  EXPECT_NE(Node("USD"), nullptr);
}

TEST_P(CurrencyScreen, HomeCurrencyRowCannotBeDeleted) {
  Launch();
  ASSERT_TRUE(screen->CodeTable->Locate("Id", Variant("RMB")));
  EXPECT_EQ(Toolbar().substr(5, 1), "0");
  // The command is called although its button is off, which shows that the method itself guards
  // the home currency and does not rely on the toolbar.
  screen->DeleteClick();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_CURRENCY WHERE Inc = 1"), 2);
}

TEST_P(CurrencyScreen, RatesOfACurrencyNewestFirstAndNoneForTheHomeCurrency) {
  Launch();
  Select(Node("USD"));
  EXPECT_EQ(screen->CurrentGrid, screen->RateGrid);
  EXPECT_TRUE(screen->PanelRate->Visible());
  EXPECT_FALSE(screen->EditGrid->Visible());
  EXPECT_EQ(screen->LabelCurrency->Caption(), "USD 美元");
  // The state image marks the currency whose rates are shown. It has to move with the selection,
  // which the -1 after choosing RMB checks.
  EXPECT_EQ(Node("USD")->StateIndex(), screen->StateImage);
  ASSERT_EQ(screen->RateTable->RecordCount(), 2);
  // The newest rate comes first, so the first record is March 2009.
  screen->RateTable->First();
  EXPECT_EQ(screen->RateTable->FieldByName("IsYear")->AsInteger(), 2009);
  EXPECT_EQ(screen->RateTable->FieldByName("IsMonth")->AsInteger(), 3);
  EXPECT_EQ(screen->RateGrid->TitleLevels(0).front(), "执行时间");
  EXPECT_EQ(screen->RateGrid->FooterText(1), "合计");
  EXPECT_EQ(Toolbar(), "00110111");

  // Printing takes the grid that is current. Here that is the rate grid with the currency as
  // subtitle; back at the root it is the currency list with an empty subtitle.
  screen->PrinterClick();
  ASSERT_EQ(host->Prints.size(), 1u);
  EXPECT_EQ(host->Prints[0].Control, screen->RateGrid);
  EXPECT_EQ(host->Prints[0].Title, "外币兑换率");
  EXPECT_EQ(host->Prints[0].Subtitle, "货币代码 : USD 美元");
  EXPECT_FALSE(host->Prints[0].Preview);

  Select(Node("RMB"));
  EXPECT_EQ(Node("USD")->StateIndex(), -1);
  // The home currency switches to the rate grid as well, but its table stays closed, and
  // AppendClick below leaves it closed even though Append is on.
  EXPECT_FALSE(screen->RateTable->Active());
  EXPECT_EQ(Toolbar(), "00100000");
  screen->AppendClick();
  EXPECT_FALSE(screen->RateTable->Active());

  Select(screen->RootNode);
  EXPECT_EQ(screen->CurrentGrid, screen->EditGrid);
  EXPECT_EQ(Toolbar(), "00110011");
  screen->PreviewClick();
  EXPECT_EQ(host->Prints.back().Control, screen->EditGrid);
  EXPECT_EQ(host->Prints.back().Title, "货币代码");
  EXPECT_EQ(host->Prints.back().Subtitle, "");
  EXPECT_TRUE(host->Prints.back().Preview);
}

// The first currency entered on the screen becomes the home currency at once: its node shows no
// rates, so none can be entered for it, while another currency takes them.
TEST_P(CurrencyScreen, HomeCurrencyEnteredHereTakesNoRates) {
  Launch(3);
  NewCurrency("CNY", "人民币");
  screen->SaveClick();
  EXPECT_EQ(screen->BaseCurrId, "CNY");
  Select(Node("CNY"));
  EXPECT_EQ(screen->CurrentGrid, screen->RateGrid);
  EXPECT_FALSE(screen->RateTable->Active());
  // With the rate table closed, both commands have nothing to work on and must not store a row.
  screen->AppendClick();
  screen->SaveClick();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_CURRRATE WHERE Inc = 3"), 0);

  Select(screen->RootNode);
  NewCurrency("USD", "美元");
  screen->SaveClick();
  Select(Node("USD"));
  ASSERT_TRUE(screen->RateTable->Active());
  // The same toolbar as for the home currency, because USD has no rates yet. Only the open rate
  // table tells the two cases apart, so that is asserted first.
  EXPECT_EQ(Toolbar(), "00100000");
  screen->AppendClick();
  // Append ties the new rate to the selected currency and to the account set of the screen; the
  // user enters only the period and the rate.
  EXPECT_EQ(screen->RateTable->FieldByName("Id")->AsString(), "USD");
  EXPECT_EQ(screen->RateTable->FieldByName("Inc")->AsInteger(), 3);
  screen->RateTable->FieldByName("IsYear")->SetAsInteger(2009);
  screen->RateTable->FieldByName("IsMonth")->SetAsInteger(1);
  screen->RateTable->FieldByName("ExRate")->SetAsCurrency(Currency::Parse("6.83"));
  screen->SaveClick();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_CURRRATE WHERE Inc = 3 AND Id = 'USD'"), 1);
  EXPECT_EQ(Toolbar(), "00110111");
}

TEST_P(CurrencyScreen, RightsMakeTheGridsReadOnly) {
  host->Script.DeniedRights = {"ExRate"};
  Launch();
  EXPECT_FALSE(screen->EditGrid->ReadOnly());
  EXPECT_TRUE(screen->RateGrid->ReadOnly());
  Select(Node("USD"));
  // Only printing is left: without the rate right, the rates can be neither added to nor deleted.
  EXPECT_EQ(Toolbar(), "00000011");
  bool askedBoth = false;
  // Looks for the two rights asked one directly after the other, in this order and with these
  // captions. Writing i + 1 < size() avoids the wrap-around that size() - 1 would have on an empty
  // list.
  for (size_t i = 0; i + 1 < host->RightChecks.size(); ++i)
    askedBoth =
        askedBoth || (host->RightChecks[i].Right == "Edit" && host->RightChecks[i].Caption == "编辑" &&
                      host->RightChecks[i + 1].Right == "ExRate" && host->RightChecks[i + 1].Caption == "兑换率编辑");
  EXPECT_TRUE(askedBoth);

  host->Script.DeniedRights = {"Edit"};
  Launch(3);
  // Set 3 has no currencies, so without the right to edit there is not even anything to print.
  EXPECT_EQ(Toolbar(), "00000000");
  Launch();
  EXPECT_EQ(Toolbar(), "00000011");
  ASSERT_TRUE(screen->CodeTable->Locate("Id", Variant("USD")));
  EXPECT_EQ(Toolbar(), "00000011");
}

// Each change asks for its right when it is made: a right withdrawn after the screen opened (or a
// command that no button offered) stores nothing and says which right is missing.
TEST_P(CurrencyScreen, ChangesAskForTheirRightsWhenTheyAreMade) {
  Launch();
  // Counted over all account sets, so a row stored under the wrong set would be noticed too.
  const int currencies = Count("SELECT COUNT(*) FROM QM_A_CURRENCY");
  const int rates = Count("SELECT COUNT(*) FROM QM_A_CURRRATE");
  host->Script.DeniedRights = {"Edit"};
  NewCurrency("EUR", "欧元");
  screen->SaveClick();
  // The refused row is still in insert state and has to go before the cursor can move to USD.
  screen->CancelClick();
  ASSERT_TRUE(screen->CodeTable->Locate("Id", Variant("USD")));
  screen->DeleteClick();
  // An answer is ready in case the screen asks for an account set. The right is checked before
  // that question, so the list of calls stays empty.
  host->Script.SelectIncAnswers = {3};
  screen->OpenClick();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_CURRENCY"), currencies);
  EXPECT_TRUE(host->SelectIncCalls.empty()) << "no account set is offered to copy from";
  std::vector<AnsiString> texts;
  for (const TMessageRecord& m : host->Messages) texts.push_back(m.Text);
  ASSERT_EQ(texts.size(), 3u);
  // Save, delete and open give one message each, in this order. The first is only searched for the
  // reason because the save puts more text around it.
  EXPECT_NE(texts[0].Pos("没有编辑的权限 (Edit)"), 0) << texts[0];
  EXPECT_EQ(texts[1], "没有编辑的权限 (Edit)");
  EXPECT_EQ(texts[2], "没有编辑的权限 (Edit)");

  // Replaces the list of denied rights: editing currencies is allowed again and only the rates are
  // refused.
  host->Script.DeniedRights = {"ExRate"};
  Select(Node("USD"));
  screen->AppendClick();
  screen->RateTable->FieldByName("IsYear")->SetAsInteger(2009);
  screen->RateTable->FieldByName("IsMonth")->SetAsInteger(1);
  screen->RateTable->FieldByName("ExRate")->SetAsCurrency(Currency::Parse("6.83"));
  screen->SaveClick();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_CURRRATE"), rates);
  EXPECT_NE(host->Messages.back().Text.Pos("没有兑换率编辑的权限 (ExRate)"), 0) << host->Messages.back().Text;
}

TEST_P(CurrencyScreen, OpenCopiesTheCurrenciesOfAnotherAccountSet) {
  Launch(3);
  screen->OpenClick();  // cancelled: nothing
  EXPECT_EQ(screen->CodeTable->RecordCount(), 0);

  host->Script.SelectIncAnswers = {1};
  screen->OpenClick();
  // The cancelled attempt above asked as well, so the call that was answered is the second one, at
  // index 1.
  ASSERT_EQ(host->SelectIncCalls.size(), 2u);
  EXPECT_EQ(host->SelectIncCalls[1].TableName, "QM_A_CURRENCY");
  EXPECT_EQ(host->SelectIncCalls[1].KeyField, "Inc");
  EXPECT_EQ(host->SelectIncCalls[1].Caption, "货币代码");
  EXPECT_EQ(Nodes(), (std::vector<AnsiString>{"RMB 人民币", "USD 美元"}));
  // The copies belong to set 3 and keep their home currency mark, while set 1 still has its two
  // rows.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_CURRENCY WHERE Inc = 3 AND Id = 'RMB' AND IsBasic = 1"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_CURRENCY WHERE Inc = 3 AND Id = 'USD' AND IsBasic = 0"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QM_A_CURRENCY WHERE Inc = 1"), 2);
  EXPECT_EQ(screen->BaseCurrId, "RMB");
  // Copying is offered only while the set is empty, so Open is off now.
  EXPECT_EQ(Toolbar().substr(0, 1), "0");
  Select(Node("RMB"));
  EXPECT_FALSE(screen->RateTable->Active());
}

// Value-parameterized tests run only for the instances created here.
ZEL_INSTANTIATE_BOTH_SERVERS(CurrencyScreen);

}  // namespace
