// The row fill of the account picker on the small chart: names, flags, defaults, currencies,
// rates and the RowDone marks, on both servers.
#include <gtest/gtest.h>

#include <memory>

#include "SmallChart.h"
#include "accounts/Itemdialogs.h"

namespace {

using zeltest::TestHost;

// RowDone is a bit mask of what is still unresolved in a line: 1 the account, 2 the sub-item, 4
// the section, 8 the currency. A line with 0 is complete. The tests work on one appended line and
// call the fill methods on it directly.
class RowFill : public zeltest::BothServers {
 protected:
  void SetUp() override {
    BothServers::SetUp();
    if (IsSkipped()) return;
    host = std::make_unique<TestHost>(db);
    zeltest::LoadSmallChart(*host);
    screen = host->NewHostForm();
    // Created after the chart is loaded, because the picker has its account set and home currency
    // from its creation on.
    picker = Create<TItemDialog>(screen, nullptr);
    picker->EntryMode = true;
    lines = zeltest::NewLineTable(screen);
    lines->Append();
    // Starts with the account marked as unresolved, so a fill has to clear the bit and cannot pass
    // by leaving the line alone.
    lines->FieldByName("RowDone")->SetAsInteger(1);
    // Forgets the statements of the setup, some of which hold quoted literals;
    // NoStatementHoldsAQuote looks at everything recorded since.
    host->ClearRecords();
  }
  void TearDown() override { host.reset(); }

  AnsiString Text(const char* field) const { return lines->FieldByName(field)->AsString(); }
  int Int(const char* field) const { return lines->FieldByName(field)->AsInteger(); }
  void Set(const char* field, const AnsiString& value) { lines->FieldByName(field)->SetAsString(value); }
  // The account as a loader sets it: no default sub-item or section.
  bool FillItem(const AnsiString& item) {
    Set("Item", item);
    return picker->FillData_Item(lines);
  }
  // The account as the user chooses it.
  bool ChooseItem(const AnsiString& item) {
    picker->ItemChosen = true;
    return FillItem(item);
  }
  Currency Rate() const { return lines->FieldByName("ExRate")->AsCurrency(); }
  bool NoStatementHoldsAQuote() const {
    for (const auto& call : host->Statements)
      if (call.Statement.find('\'') != AnsiString::npos) return false;
    return true;
  }

  std::unique_ptr<TestHost> host;
  TUserForm* screen = nullptr;
  TItemDialog* picker = nullptr;
  TADODataSet* lines = nullptr;
};

TEST_P(RowFill, PickerKnowsTheHomeCurrencyAndThatSeveralExist) {
  EXPECT_TRUE(picker->MultiCurrency);
  EXPECT_EQ(picker->BaseCurrId, "RMB");
  EXPECT_EQ(picker->BaseCurrName, "人民币");
  EXPECT_EQ(picker->Inc, 1);
}

// IsSubSec tells how many code levels the account uses: 1001 has sub-items only and gives 1, 1002
// has sections as well and gives 2, 1101 has neither and gives 0. Columns beyond that level are
// emptied together with their RowDone bits.
TEST_P(RowFill, AccountFlagsDecideWhichCodeColumnsStay) {
  struct Case {
    const char* Item;
    const char* Name;
    int IsSubSec;
    int Ledger;
  } cases[] = {{"1001", "现金", 1, 0}, {"1002", "银行存款", 2, 1}, {"1101", "应收票据", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Item);
    Set("Sub_Id", "01");
    Set("SubName", "old");
    Set("Sec_Id", "01");
    Set("SecName", "old");
    EXPECT_TRUE(FillItem(c.Item));
    EXPECT_EQ(Text("ItemName"), c.Name);
    EXPECT_EQ(Int("IsSubSec"), c.IsSubSec);
    EXPECT_EQ(Int("Ledger"), c.Ledger);
    EXPECT_EQ(Int("RowDone") & 1, 0);
    if (c.IsSubSec < 1) {
      EXPECT_EQ(Text("Sub_Id"), "");
      EXPECT_EQ(Text("SubName"), "");
      EXPECT_EQ(Int("RowDone") & 2, 0);
    }
    if (c.IsSubSec < 2) {
      EXPECT_EQ(Text("Sec_Id"), "");
      EXPECT_EQ(Text("SecName"), "");
      EXPECT_EQ(Int("RowDone") & 4, 0);
    }
  }
}

// Whatever the code holds, it reaches the server as a value: the line stays unresolved and no
// statement text ever carries it.
TEST_P(RowFill, CodesThatAreNoPostingAccountLeaveTheLineUnresolved) {
  FillItem("1101");
  ASSERT_EQ(Int("RowDone"), 0);
  // 10 is a class, 9999 is unknown, and the rest hold quotes, a wildcard or nothing. Each fits the
  // four characters of the Item column.
  for (const char* code : {"10", "9999", "10'1", "'--", "", "1%"}) {
    SCOPED_TRACE(code);
    EXPECT_FALSE(FillItem(code));
    EXPECT_EQ(Text("ItemName"), "???");
    EXPECT_EQ(Int("IsSubSec"), 0);
    EXPECT_NE(Int("RowDone") & 1, 0);
  }
  EXPECT_TRUE(NoStatementHoldsAQuote());
  EXPECT_EQ(host->Sql("SELECT COUNT(*) FROM QM_A_ITEM").Rows.at(0).at(0).AsInteger(), 9);
}

// 1002 has two sub-items, but 01 is a class, so 0101 is the only one that can be posted to and is
// filled in. Its single section is taken the same way.
TEST_P(RowFill, ChosenAccountTakesItsOnlyPostingSubItemAndSection) {
  EXPECT_TRUE(ChooseItem("1002"));
  EXPECT_EQ(Text("Sub_Id"), "0101");
  EXPECT_EQ(Text("SubName"), "东城支行");
  EXPECT_EQ(Text("Sec_Id"), "01");
  EXPECT_EQ(Text("SecName"), "北京");
  EXPECT_FALSE(picker->ItemChosen);

  // Two posting sub-items: the old code stays and is resolved against the new account.
  Set("Sub_Id", "0101");
  EXPECT_TRUE(ChooseItem("1001"));
  EXPECT_EQ(Text("Sub_Id"), "0101");
  EXPECT_EQ(Text("SubName"), "???");
  EXPECT_NE(Int("RowDone") & 2, 0);
}

TEST_P(RowFill, LoadedLineTakesNoDefault) {
  Set("Sub_Id", "");
  Set("Sec_Id", "");
  EXPECT_TRUE(FillItem("1002"));
  EXPECT_EQ(Text("Sub_Id"), "");
  EXPECT_EQ(Text("SubName"), "???");
  EXPECT_EQ(Text("SecName"), "???");
  EXPECT_EQ(Int("RowDone") & 6, 6);
}

TEST_P(RowFill, SubItemsAndSectionsResolveByTheirAccount) {
  FillItem("1003");
  Set("Sub_Id", "02");
  EXPECT_TRUE(picker->FillData_SubItem(lines));
  EXPECT_EQ(Text("SubName"), "建设银行");
  Set("Sec_Id", "02");
  EXPECT_TRUE(picker->FillData_Section(lines));
  EXPECT_EQ(Text("SecName"), "上海");
  EXPECT_EQ(Int("RowDone") & 6, 0);

  // 1002 has sections too, but no section 02.
  Set("Item", "1002");
  Set("Sec_Id", "02");
  EXPECT_FALSE(picker->FillData_Section(lines));
  EXPECT_EQ(Text("SecName"), "???");
  EXPECT_NE(Int("RowDone") & 4, 0);
}

TEST_P(RowFill, ClassSubItemIsRefusedInEntryModeAndBracketedInReportMode) {
  FillItem("1002");
  Set("Sub_Id", "01");
  EXPECT_FALSE(picker->FillData_SubItem(lines));
  EXPECT_EQ(Text("SubName"), "???");

  picker->EntryMode = false;
  EXPECT_TRUE(picker->FillData_SubItem(lines));
  EXPECT_EQ(Text("SubName"), "[工商银行]");
  // The call returned true, yet the bit stays set: a class can be shown but does not complete the
  // line.
  EXPECT_NE(Int("RowDone") & 2, 0);

  struct Case {
    const char* Code;
    const char* Name;
  } cases[] = {{"*", "*"}, {"77", ""}};
  for (const Case& c : cases) {
    Set("Sub_Id", c.Code);
    EXPECT_FALSE(picker->FillData_SubItem(lines));
    EXPECT_EQ(Text("SubName"), c.Name);
    EXPECT_NE(Int("RowDone") & 2, 0);
  }
}

// The chart has USD rates for 2008/12 and 2009/3, so 2009/2 takes the first and 2009/12 still the
// second. Month 0 lies before January, so 2009/0 also takes the 2008 rate. When no rate is early
// enough, as in 2008/11, the rate is 1 and the currency still counts as resolved.
TEST_P(RowFill, RateInForceIsTheLatestNotAfterThePeriod) {
  struct Case {
    int Year;
    int Month;
    const char* Rate;
  } cases[] = {{2009, 2, "6.8346"}, {2009, 3, "6.8359"},  {2009, 12, "6.8359"}, {2009, 0, "6.8346"},
               {2008, 11, "1"},     {2008, 12, "6.8346"}, {2008, 0, "1"}};
  FillItem("1002");
  Set("Curr_Id", "USD");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Year << "/" << c.Month);
    picker->RateYear = c.Year;
    picker->RateMonth = c.Month;
    lines->FieldByName("ExRate")->SetAsCurrency(Currency(99));
    EXPECT_TRUE(picker->FillData_Curr(lines));
    EXPECT_EQ(Rate(), Currency::Parse(c.Rate));
    EXPECT_EQ(Text("CurrName"), "美元");
    EXPECT_EQ(Int("RowDone") & 8, 0);
  }
}

TEST_P(RowFill, WithoutAPeriodTheRateStays) {
  FillItem("1002");
  Set("Curr_Id", "USD");
  lines->FieldByName("ExRate")->SetAsCurrency(Currency(7));
  EXPECT_TRUE(picker->FillData_Curr(lines));
  EXPECT_EQ(Rate(), Currency(7));
}

// The false result does not mean failure here: the cleared bit 8 shows that the currency is
// resolved. Callers have to read RowDone to tell the two apart.
TEST_P(RowFill, HomeCurrencyResolvesWithRateOneAndNoQuantity) {
  FillItem("1002");
  Set("Curr_Id", "RMB");
  lines->FieldByName("Quantity")->SetAsCurrency(Currency(5));
  lines->FieldByName("ExRate")->SetAsCurrency(Currency(7));
  picker->RateYear = 2009;
  EXPECT_FALSE(picker->FillData_Curr(lines));  // so a choice in the tree sends no Tab
  EXPECT_EQ(Rate(), Currency(1));
  EXPECT_EQ(lines->FieldByName("Quantity")->AsCurrency(), Currency(0));
  EXPECT_EQ(Text("CurrName"), "人民币");
  EXPECT_EQ(Int("RowDone") & 8, 0);
}

TEST_P(RowFill, WithoutAHomeCurrencyAnEmptyCodeIsTheHomeCurrency) {
  host->Sql("UPDATE QM_A_CURRENCY SET IsBasic = 0");
  // A second dialog is needed because picker took over RMB when it was created, before the update.
  TItemDialog* bare = Create<TItemDialog>(screen, nullptr);
  bare->EntryMode = true;
  ASSERT_EQ(bare->BaseCurrId, "");
  Set("Item", "1002");  // kept by currency
  bare->FillData_Item(lines);
  Set("Curr_Id", "");
  Set("CurrName", "old");
  lines->FieldByName("ExRate")->SetAsCurrency(Currency(7));
  lines->FieldByName("Quantity")->SetAsCurrency(Currency(5));
  bare->SetRowDone(lines, 3, false);  // as an earlier fill left it
  EXPECT_FALSE(bare->FillData_Curr(lines));
  EXPECT_EQ(Text("CurrName"), "");
  EXPECT_EQ(Rate(), Currency(1));
  EXPECT_EQ(lines->FieldByName("Quantity")->AsCurrency(), Currency(0));
  EXPECT_EQ(Int("RowDone") & 8, 0);
}

TEST_P(RowFill, UnknownCurrencyShowsQuestionMarksInEntryModeOnly) {
  FillItem("1002");
  Set("Curr_Id", "X'Y");
  Set("CurrName", "old");
  EXPECT_FALSE(picker->FillData_Curr(lines));
  EXPECT_EQ(Text("CurrName"), "???");
  EXPECT_NE(Int("RowDone") & 8, 0);

  // In report mode an unknown code leaves the name as it was, while * is copied into the name.
  picker->EntryMode = false;
  Set("CurrName", "old");
  EXPECT_FALSE(picker->FillData_Curr(lines));
  EXPECT_EQ(Text("CurrName"), "old");
  Set("Curr_Id", "*");
  EXPECT_FALSE(picker->FillData_Curr(lines));
  EXPECT_EQ(Text("CurrName"), "*");
  EXPECT_EQ(Rate(), Currency(1));
  EXPECT_TRUE(NoStatementHoldsAQuote());
}

// FillData_Item deals with the currency too: with Ledger 0 it replaces USD by the home code and
// empties the name.
TEST_P(RowFill, AccountsNotKeptByCurrencyShowTheHomeCodeWithoutName) {
  Set("Curr_Id", "USD");
  Set("CurrName", "美元");
  FillItem("1101");
  EXPECT_EQ(Text("Curr_Id"), "RMB");
  EXPECT_EQ(Text("CurrName"), "");
}

// A line whose currency did not resolve must not stay incomplete once its account changes to one
// that keeps no currency: the voucher could never be saved.
TEST_P(RowFill, CurrencyMarkIsClearedWhenTheAccountKeepsNoCurrency) {
  FillItem("1002");
  Set("Sub_Id", "0101");
  Set("Sec_Id", "01");
  Set("Curr_Id", "EUR");
  // The second fill resolves 0101 and 01, so only bit 8 remains, for the unknown EUR.
  FillItem("1002");
  ASSERT_EQ(Int("RowDone"), 8);
  FillItem("1101");
  EXPECT_EQ(Int("RowDone"), 0);

  // Needed again, since the fill of 1101 put RMB here. It also emptied sub-item and section, which
  // is why the next check masks bit 8.
  Set("Curr_Id", "EUR");
  FillItem("1002");
  ASSERT_EQ(Int("RowDone") & 8, 8);
  Set("Sub_Id", "01");
  FillItem("1201");
  EXPECT_EQ(Int("RowDone"), 0);
}

// Ledger 3 puts the unit from the sub-item's Notes into CurrName and leaves Curr_Id and ExRate
// alone. An unknown sub-item has no unit, so FillData_SubItem empties the name.
TEST_P(RowFill, StockAccountShowsTheUnitOfItsSubItem) {
  Set("Sub_Id", "02");
  Set("Curr_Id", "USD");
  lines->FieldByName("ExRate")->SetAsCurrency(Currency(3));
  EXPECT_TRUE(FillItem("1201"));
  EXPECT_EQ(Text("CurrName"), "立方");
  EXPECT_EQ(Text("Curr_Id"), "USD");
  EXPECT_EQ(Rate(), Currency(3));
  EXPECT_TRUE(picker->FillData_Curr(lines));
  EXPECT_EQ(Text("CurrName"), "立方");

  Set("Sub_Id", "99");
  EXPECT_FALSE(picker->FillData_SubItem(lines));
  EXPECT_EQ(Text("CurrName"), "");
}

// The second argument is a bit position, and true clears the bit. From 1, clearing position 2 and
// setting position 0 change nothing; setting position 3 adds 8 and gives 9, and clearing position
// 0 leaves 8.
TEST_P(RowFill, SetRowDoneWritesOnlyAChange) {
  lines->Post();
  lines->Edit();
  int before = Int("RowDone");
  ASSERT_EQ(before, 1);
  picker->SetRowDone(lines, 2, true);
  picker->SetRowDone(lines, 0, false);
  EXPECT_FALSE(lines->Modified());
  picker->SetRowDone(lines, 3, false);
  EXPECT_TRUE(lines->Modified());
  EXPECT_EQ(Int("RowDone"), 9);
  picker->SetRowDone(lines, 0, true);
  EXPECT_EQ(Int("RowDone"), 8);
}

TEST_P(RowFill, FillRunsTheAfterScrollHandler) {
  int scrolls = 0;
  lines->AfterScroll = [&scrolls](TDataSet*) { ++scrolls; };
  FillItem("1002");
  EXPECT_EQ(scrolls, 2);  // once from the currency, once at the end
}

TEST_P(RowFill, EveryLookupStaysInTheAccountSet) {
  host->ClearRecords();
  FillItem("1001");
  // Without a recorded statement the loop would pass and prove nothing.
  ASSERT_FALSE(host->Statements.empty());
  for (const auto& call : host->Statements)
    EXPECT_NE(call.Statement.find("Inc = 1"), AnsiString::npos) << call.Statement;
  // Set 2 has a 1001 as well, named 其他现金.
  EXPECT_EQ(Text("ItemName"), "现金");
}

ZEL_INSTANTIATE_BOTH_SERVERS(RowFill);

}  // namespace
