// Loading a voucher: which months may be changed, the kind's account list, the day range from the
// neighbours, a new number, stored rows as grid lines, posted vouchers, and an unknown kind.
#include "accounts/Itemdialogs.h"
#include "module/voucherscreen/ScreenFixture.h"
#include "vouchers/Voucheredits.h"
#include "vouchers/Voucherquerys.h"
#include "vouchers/Voucherviews.h"

namespace vstest {
namespace {

// The tests put rows into the database with StoreVoucher or plain SQL, let a query or entry screen
// load a voucher, and compare the screen's controls, flags and line data set with those rows.
// Locks, denied rights and failing statements are set through the shared host and must be in place
// before the load that should see them. Several tests load more than once on the same screen, so a
// value left over from the earlier load shows up as a failure.
class Loading : public VoucherScreenTest {};

TEST_P(Loading, TheLockDecidesWhichMonthsCanBeChanged) {
  struct Case {
    int lockYear, lockMonth, year, month;
    bool editable;
  };
  // Two months after the lock are open: 2008/3 opens April and May but not June, and 2008/11 opens
  // December and January 2009. Lock months 0 and 13 are valid too: 0 opens January and February of
  // its year, while 13 closes December and opens January of the next year.
  const Case cases[] = {
      {2008, 3, 2008, 4, true},    {2008, 3, 2008, 5, true},   {2008, 3, 2008, 3, false}, {2008, 3, 2008, 6, false},
      {2008, 0, 2008, 1, true},    {2008, 0, 2008, 2, true},   {2008, 0, 2008, 3, false}, {2008, 13, 2009, 1, true},
      {2008, 13, 2008, 12, false}, {2008, 11, 2008, 12, true}, {2008, 11, 2009, 1, true}, {0, 0, 2008, 2, true},
      {0, 0, 2008, 3, false},
  };
  auto* query = Launch<TVoucherQuery>(VoucherQueryForm);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "lock " << c.lockYear << "/" << c.lockMonth << ", voucher " << c.year << "/"
                                    << c.month);
    // Some months occur in more than one case and their vouchers stay stored between cases, so
    // voucher 1 is added only while the month's counter is still zero.
    if (CountersOf("01", c.year, c.month).Edit == 0)
      StoreVoucher("01", c.year, c.month, 1, {{"1001", "1", ""}, {"5501", "", "1"}});
    // The lock is read again on each load. One screen serves all the cases, so a load has to
    // switch the controls back on as well as off.
    host->Sql("UPDATE QM_A_VOUCHER SET LockYear = ?, LockMonth = ? WHERE Id = '01'",
              {Variant(c.lockYear), Variant(c.lockMonth)});
    query->LoadVoucher(c.year, c.month, "01", 1);
    EXPECT_EQ(!query->DataGrid->ReadOnly(), c.editable);
    EXPECT_EQ(!query->V_Excerpta->ReadOnly(), c.editable);
    EXPECT_EQ(query->V_Original->EditButton()->Visible(), c.editable);
    EXPECT_EQ(query->DataGrid->FindFieldColumn("Item")->ButtonStyle(), c.editable ? cbsDropDown : cbsAuto);
  }
}

TEST_P(Loading, TheKindsAccountListIsSplitAndTrimmed) {
  // Both separators, a space after a comma, an empty entry between two semicolons and a trailing
  // comma: only the three account codes may come out.
  host->Sql("UPDATE QM_A_VOUCHER SET ItemList = ? WHERE Id = '02'", {Variant("1001, 1002;;1003,")});
  auto* query = Launch<TVoucherQuery>(VoucherQueryForm);
  query->LoadVoucher(2008, 4, "02", 1);
  EXPECT_EQ(query->ItemRule, 2);
  EXPECT_EQ(query->ItemList->Text(), "1001\r\n1002\r\n1003\r\n");
  // Only the rule changes here. ItemList still holds its text in the database, so the empty list
  // shows that the rule decides and that the reload clears the earlier entries.
  host->Sql("UPDATE QM_A_VOUCHER SET ItemRule = 0 WHERE Id = '02'");
  query->LoadVoucher(2008, 4, "02", 1);
  EXPECT_EQ(query->ItemList->Count(), 0) << "no rule, no list";
  EXPECT_EQ(query->PanelTitle->Caption(), "付款凭证");
  EXPECT_EQ(query->ForShort->Caption(), "付");
}

TEST_P(Loading, TheNeighboursBoundTheDay) {
  StoreVoucher("01", 2008, 4, 1, {{"1001", "1", ""}, {"5501", "", "1"}}, {3, "一", "", 0, false});
  StoreVoucher("01", 2008, 4, 2, {{"1001", "1", ""}, {"5501", "", "1"}}, {10, "二", "", 0, false});
  StoreVoucher("01", 2008, 4, 3, {{"1001", "1", ""}, {"5501", "", "1"}}, {15, "三", "", 0, false});
  StoreVoucher("01", 2008, 4, 4, {{"1001", "1", ""}, {"5501", "", "1"}}, {20, "四", "", 0, false});
  auto* query = Launch<TVoucherQuery>(VoucherQueryForm);
  // Voucher 3, dated the 15th, may move between the day of voucher 2 and the day of voucher 4,
  // which gives 10 to 20. Voucher 1's day 3 plays no part.
  query->LoadVoucher(2008, 4, "01", 3);
  EXPECT_EQ(query->MinDay, 10);
  EXPECT_EQ(query->MaxDay, 20);
  EXPECT_EQ(query->V_Day->Caption(), "15");
  EXPECT_TRUE(query->BtnSelDate->Visible());
  query->LoadVoucher(2008, 4, "01", 4);
  EXPECT_EQ(query->MinDay, 15);
  EXPECT_EQ(query->MaxDay, 30) << "the last voucher may go to the month's end";
  // Locking April closes the month that the voucher is in, so both bounds shrink to its own day,
  // 15, instead of the neighbours' 10 and 20.
  host->Sql("UPDATE QM_A_VOUCHER SET LockYear = 2008, LockMonth = 4 WHERE Id = '01'");
  query->LoadVoucher(2008, 4, "01", 3);
  EXPECT_EQ(query->MinDay, 15) << "a voucher that cannot change keeps its day";
  EXPECT_EQ(query->MaxDay, 15);
  EXPECT_FALSE(query->BtnSelDate->Visible());
}

TEST_P(Loading, ANewNumber) {
  StoreVoucher("01", 2008, 4, 1, {{"1001", "1", ""}, {"5501", "", "1"}}, {12, "前一张", "", 0, false});
  auto* entry = Launch<TVoucherEdit>(VoucherEditForm);
  entry->LoadVoucher(2008, 4, "01", 1);
  EXPECT_EQ(entry->V_Excerpta->Text(), "前一张");
  host->ClearRecords();
  entry->NextButton->UserClick();
  ASSERT_EQ(entry->Vou_No, 2);
  // A line still being inserted is added to the record count by hand, so the check holds whether
  // or not the empty line has been posted to the data set.
  EXPECT_EQ(entry->GridDataSet->RecordCount() + (entry->GridDataSet->State() == dsInsert ? 1 : 0), 1)
      << "one empty line";
  EXPECT_EQ(entry->ActiveControl(), entry->V_Excerpta);
  EXPECT_EQ(entry->V_Excerpta->Text(), "前一张") << "the summary of the voucher shown before stays";
  EXPECT_EQ(entry->V_Day->Caption(), "12");
  EXPECT_TRUE(ToolOn(entry->ReadMacro, tbUserButton));
  // Nothing lies beyond a new number, so only the way back to voucher 1 is open.
  EXPECT_FALSE(entry->NextButton->Enabled());
  EXPECT_FALSE(entry->LastButton->Enabled());
  EXPECT_TRUE(entry->PriorButton->Enabled());
  EXPECT_FALSE(ToolOn(entry, tbErase));
  EXPECT_FALSE(ToolOn(entry, tbSave));
  EXPECT_FALSE(entry->Keeped);
  // Both sides of an empty voucher add up to zero, yet it does not count as balanced.
  EXPECT_FALSE(entry->Balanced);
  EXPECT_EQ(entry->Edit_Man->Caption(), "tester");
  EXPECT_EQ(entry->Keep_Man->Caption(), "");
}

TEST_P(Loading, StoredRowsBecomeGridLines) {
  // The last braces give the day, summary, handler, V_Original value and posted flag, in that
  // order; the checks below find each of them on the screen.
  StoreVoucher("01", 2008, 4, 1, {{"5501", "150", ""}, {"1201", "", "150"}}, {7, "领料", "王五", 4, true});
  // Credit rows are stored with negative figures. The grid line must show this quantity as 3, just
  // as the credit amount appears as a positive 150.
  host->Sql("UPDATE QM_A_BOOKS SET Quantity = -3 WHERE Item = '1201'");
  auto* query = Launch<TVoucherQuery>(VoucherQueryForm);
  Open(query, "01", 2008, 4, 1);
  TADODataSet* lines = query->GridDataSet;
  ASSERT_EQ(lines->RecordCount(), 2);
  EXPECT_EQ(lines->RecNo(), 1);
  lines->Last();
  EXPECT_EQ(lines->FieldByName("Rec_No")->AsInteger(), 2);
  EXPECT_EQ(lines->FieldByName("CRAmount")->AsCurrency(), Currency(150));
  EXPECT_EQ(lines->FieldByName("DBAmount")->AsCurrency(), Currency(0));
  EXPECT_EQ(lines->FieldByName("Quantity")->AsCurrency(), Currency(3));
  EXPECT_EQ(lines->FieldByName("ItemName")->AsString(), "原材料") << "filled from the account";
  EXPECT_EQ(lines->FieldByName("RowDone")->AsInteger(), 0);
  EXPECT_TRUE(query->Balanced);
  // Filling the grid from stored rows must not count as a change made by the user.
  EXPECT_FALSE(query->Modified);
  EXPECT_TRUE(query->Keeped);
  EXPECT_EQ(query->V_Day->Caption(), "7");
  EXPECT_EQ(query->V_Transactor->Text(), "王五");
  EXPECT_EQ(query->V_Excerpta->Text(), "领料");
  EXPECT_EQ(query->V_Original->Text(), "4");
  EXPECT_EQ(query->Edit_Man->Caption(), "maker");
  EXPECT_EQ(query->Keep_Man->Caption(), "poster");
  EXPECT_EQ(query->V_Transactor->Items()->Strings(0), "王五") << "offered first";
  EXPECT_EQ(query->V_VouNumber->Caption(), "1");
  EXPECT_EQ(query->V_Year->Caption(), "2008");
  EXPECT_EQ(query->V_Month->Caption(), "4");
  EXPECT_EQ(query->ItemDialog->RateYear, 2008);
  EXPECT_EQ(query->ItemDialog->RateMonth, 4);
  EXPECT_TRUE(query->BtnPrinter->Enabled()) << "a balanced voucher with a summary and a template the host accepts";
}

TEST_P(Loading, TheLinesAccountsAreReadInOneStatement) {
  // Five lines use only three accounts, with 5501 and 1001 repeated. Debits and credits both come
  // to 151.
  StoreVoucher("01", 2008, 4, 1,
               {{"5501", "150", ""}, {"1201", "", "100"}, {"1001", "", "50"}, {"5501", "1", ""}, {"1001", "", "1"}},
               {7, "领料", "王五", 0, true});
  auto* query = Launch<TVoucherQuery>(VoucherQueryForm);
  // Taken after the launch, so account reads made while the screen starts are not counted.
  size_t before = host->Statements.size();
  Open(query, "01", 2008, 4, 1);
  int accountReads = 0;
  for (size_t i = before; i < host->Statements.size(); ++i)
    if (host->Statements[i].Statement.find("FROM QM_A_ITEM") != AnsiString::npos) ++accountReads;
  EXPECT_EQ(accountReads, 1);
  TADODataSet* lines = query->GridDataSet;
  ASSERT_EQ(lines->RecordCount(), 5);
  std::vector<std::string> names;
  for (lines->First(); !lines->Eof(); lines->Next())
    names.push_back(std::string(lines->FieldByName("ItemName")->AsString()));
  // A repeated account gets its name on each of its lines, and the names follow line order, not
  // account order.
  EXPECT_EQ(names, (std::vector<std::string>{"管理费用", "原材料", "现金", "管理费用", "现金"}));
}

TEST_P(Loading, APostedVoucherChangesOnlyForAUserWhoMayPost) {
  StoreVoucher("01", 2008, 4, 1, {{"1001", "1", ""}, {"5501", "", "1"}}, {1, "x", "", 0, true});
  auto* query = Launch<TVoucherQuery>(VoucherQueryForm);
  Open(query, "01", 2008, 4, 1);
  EXPECT_FALSE(query->DataGrid->ReadOnly());
  // The right is withdrawn before the second screen is launched, so that screen both starts and
  // loads without it.
  host->Script.DeniedRights = {"Keep"};
  auto* other = Launch<TVoucherQuery>(VoucherQueryForm);
  Open(other, "01", 2008, 4, 1);
  EXPECT_TRUE(other->DataGrid->ReadOnly());
  EXPECT_TRUE(other->V_Excerpta->ReadOnly());
}

TEST_P(Loading, AKindWithoutARowOpensNoMonth) {
  auto* query = Launch<TVoucherQuery>(VoucherQueryForm);
  query->LoadVoucher(2008, 4, "01", 1);
  // Kind 01 is loaded first so that the captions hold text; otherwise the empty captions expected
  // for kind 99 would prove nothing.
  ASSERT_EQ(query->PanelTitle->Caption(), "收款凭证");
  query->LoadVoucher(2008, 4, "99", 1);
  EXPECT_EQ(query->PanelTitle->Caption(), "");
  EXPECT_EQ(query->ForShort->Caption(), "");
  EXPECT_TRUE(query->DataGrid->ReadOnly());
  EXPECT_FALSE(query->SaveVoucher(false));
}

TEST_P(Loading, AFailedQueryReadsAsNoRow) {
  StoreVoucher("01", 2008, 4, 1, {{"1001", "1", ""}, {"5501", "", "1"}}, {9, "x", "", 0, false});
  // Returning true makes a statement fail. Pos counts from 1, so a result above 0 means the text
  // was found. Only the counters fail here: EditCount reads 0 while both lines still load.
  host->Script.FailStatement = [](const AnsiString& statement) { return statement.Pos("FROM QM_A_NUMBER") > 0; };
  auto* query = Launch<TVoucherQuery>(VoucherQueryForm);
  query->LoadVoucher(2008, 4, "01", 1);
  EXPECT_EQ(query->EditCount, 0);
  EXPECT_EQ(query->GridDataSet->RecordCount(), 2);
  // This replaces the first condition, so the counters can be read again and only the line query
  // fails.
  host->Script.FailStatement = [](const AnsiString& statement) {
    return statement.Pos("SELECT * FROM QM_A_BOOKS") > 0;
  };
  query->LoadVoucher(2008, 4, "01", 1);
  EXPECT_EQ(query->GridDataSet->RecordCount(), 0) << "a failed line query leaves the grid empty";
  EXPECT_EQ(query->GridDataSet->State(), dsBrowse) << "without the empty line";
  EXPECT_FALSE(query->ADOConnection->Connected());
}

TEST_P(Loading, TheHandlersOfferedAreThoseOfFirstLines) {
  StoreVoucher("01", 2008, 4, 1, {{"1001", "1", ""}, {"5501", "", "1"}}, {1, "x", "张三", 0, false});
  StoreVoucher("01", 2008, 4, 2, {{"1001", "1", ""}, {"5501", "", "1"}}, {1, "x", " 李四 ", 0, false});
  StoreVoucher("01", 2008, 4, 3, {{"1001", "1", ""}, {"5501", "", "1"}}, {1, "x", "张三", 0, false});
  StoreVoucher("01", 2008, 4, 4, {{"1001", "1", ""}, {"5501", "", "1"}}, {1, "x", "", 0, false});
  // Second lines get a handler that no first line has; 王五 in the offered list would mean that
  // other lines were read too.
  host->Sql("UPDATE QM_A_BOOKS SET Handlers = '王五' WHERE Rec_No = 2");
  auto* entry = Launch<TVoucherEdit>(VoucherEditForm);
  TStringList offered;
  offered.SetText(entry->HandlerList);
  // Sorting makes the comparison independent of the order in which the handlers were read.
  offered.SetSorted(true);
  EXPECT_EQ(offered.Text(), "张三\r\n李四\r\n") << "distinct, trimmed, from first lines only, no blank";
  EXPECT_FALSE(host->LoopSteps.empty());
  // Without a number the entry screen opens the next new voucher, here 5, which has no handler of
  // its own to add to the two offered.
  Open(entry, "01", 2008, 4);
  EXPECT_EQ(entry->V_Transactor->Items()->Count(), 2);
  EXPECT_TRUE(entry->V_Transactor->EditButton()->Visible());
}

// Runs the tests above once for each database server; a TEST_P body without an instantiation never
// runs.
ZEL_INSTANTIATE_BOTH_SERVERS(Loading);

}  // namespace
}  // namespace vstest
