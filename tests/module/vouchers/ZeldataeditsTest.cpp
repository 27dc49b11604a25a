// The data-entry grid base through a small heir as the voucher screen uses it: when lines balance,
// how typed amounts and quantities are taken, the removal of an empty line, line numbers after
// insertions and deletions, the column walk, the toolbar states and the cell drawing.
#include <memory>
#include <vector>

#include "accounts/Itemdialogs.h"
#include "module/vouchers/MoneyPrint.h"
#include "module/vouchers/VoucherSchema.h"
#include "rtl/DateTime.h"
#include "support/db/TestDatabase.h"
#include "support/host/TestHost.h"
#include "vouchers/Zeldataedits.h"
#include "winapi/Keyboard.h"

namespace {

// Columns of the grid.
enum { cRecNo, cItem, cItemName, cSubId, cSubName, cSecName, cCurrName, cQuantity, cDB, cCR };

Currency Money(const char* text) { return Currency::Parse(text); }

// An heir as the voucher screen is one: it may edit, opens the line table and the typed columns.
class TTestLines : public TZELDataEdit {
 public:
  explicit TTestLines(TComponent* owner) : TZELDataEdit(owner) { CanEdit = true; }
  void UpdateToolButtons() override { ++ToolUpdates; }
  void AfterBalanced() override { ++BalancedCalls; }
  void UpdateAutoRows() override { ++AutoRowUpdates; }
  void OpenLines() {
    DataGrid->SetEnabled(true);
    for (const char* name : {"Item", "Sub_Id", "SecName", "CurrName", "Quantity", "DBAmount", "CRAmount"})
      DataGrid->FindFieldColumn(name)->SetReadOnly(false);
    GridDataSet->CreateDataSet();
  }
  int ToolUpdates = 0, BalancedCalls = 0, AutoRowUpdates = 0;
};

struct LineSpec {
  const char* Item = "1001";
  const char* DB = "0";
  const char* CR = "0";
  int RowDone = 0;
  int Ledger = 0;
  const char* Curr = "RMB";
  const char* Rate = "1";
};

class EntryGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    db.Create(zeltest::Server::SQLite);
    TDateTime today = EncodeDate(2008, 6, 15);
    TDateTime::SetClock([today] { return today; });
    host = std::make_unique<zeltest::TestHost>(db);
    voutest::CreateVoucherSchema(host->Database(), 1, false);
    screen = host->CreateScreen<TTestLines>();
    screen->Show();
    screen->OpenLines();
    grid = screen->DataGrid;
    lines = screen->GridDataSet;
  }
  void TearDown() override {
    host.reset();
    TDateTime::SetClock(nullptr);
  }

  // Appends a line as a loader fills it: codes resolved as RowDone says, amounts on their side.
  void Add(const LineSpec& l) {
    lines->Append();
    lines->FieldByName("Item")->SetAsString(l.Item);
    lines->FieldByName("ItemName")->SetAsString(AnsiString("account ") + l.Item);
    lines->FieldByName("Curr_Id")->SetAsString(l.Curr);
    lines->FieldByName("Ledger")->SetAsInteger(l.Ledger);
    lines->FieldByName("ExRate")->SetAsCurrency(Money(l.Rate));
    lines->FieldByName("DBAmount")->SetAsCurrency(Money(l.DB));
    lines->FieldByName("CRAmount")->SetAsCurrency(Money(l.CR));
    lines->FieldByName("RowDone")->SetAsInteger(l.RowDone);
    lines->Post();
  }
  // Rec_No and Item of every line in table order, read without moving the cursor.
  std::vector<std::pair<AnsiString, AnsiString>> Numbers() const {
    std::vector<std::pair<AnsiString, AnsiString>> rows;
    for (int r = 0; r < grid->DataRowCount(); ++r)
      rows.emplace_back(grid->CellText(cRecNo, r), grid->CellText(cItem, r));
    return rows;
  }
  Currency Field(const char* name) const { return lines->FieldByName(name)->AsCurrency(); }
  std::optional<bool> Tool(TUserToolBar button) const { return host->ToolState(screen, button); }

  zeltest::TestDatabase db;
  std::unique_ptr<zeltest::TestHost> host;
  TTestLines* screen = nullptr;
  TDBGridEh* grid = nullptr;
  TADODataSet* lines = nullptr;
};

TEST_F(EntryGrid, CreationBindsThePickerInEntryMode) {
  ASSERT_TRUE(screen->ItemDialog);
  EXPECT_TRUE(screen->ItemDialog->EntryMode);
  EXPECT_TRUE(screen->MultiCurrency);
  EXPECT_EQ(screen->BaseCurrId, "RMB");
  EXPECT_EQ(screen->BaseCurrName, "人民币");
  ASSERT_TRUE(screen->DBSumItem && screen->CRSumItem);
  EXPECT_EQ(screen->DBSumItem->FieldName(), "DBAmount");
  EXPECT_EQ(screen->ReadonlyFore, host->Script.Colors[ucReadonlyFore]);
  EXPECT_EQ(screen->ReadonlyBack, host->Script.Colors[ucReadonlyBack]);
  EXPECT_TRUE(grid->FindFieldColumn("Item")->OnEditButtonClick);
  EXPECT_TRUE(grid->FindFieldColumn("Sub_Id")->OnUpdateData);
  EXPECT_TRUE(grid->FindFieldColumn("CurrName")->OnEditButtonClick);
  EXPECT_EQ(grid->TitleLevels(cItem), (std::vector<AnsiString>{"科目", "编码"}));
  EXPECT_EQ(grid->FooterText(cItemName), "合  计");
  EXPECT_TRUE(screen->CanEdit);  // left as the heir set it
  EXPECT_EQ(Tool(tbAppend), true);
}

TEST_F(EntryGrid, WhenTheLinesBalance) {
  struct Case {
    const char* name;
    std::vector<LineSpec> lines;
    bool balanced;
  };
  const Case cases[] = {
      {"one line with equal sums", {{"1001", "0", "0"}}, false},
      {"one debit and one credit of 100", {{"1001", "100", "0"}, {"1002", "0", "100"}}, true},
      {"a code not resolved", {{"1001", "100", "0", 1}, {"1002", "0", "100"}}, false},
      {"a line without an amount", {{"1001", "100", "0"}, {"1002", "0", "100"}, {"2121", "0", "0"}}, false},
      {"one debit against two credits", {{"1001", "100", "0"}, {"1002", "0", "60"}, {"2121", "0", "40"}}, true},
      {"sums a cent apart", {{"1001", "100", "0"}, {"1002", "0", "99.99"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lines->CreateDataSet();
    for (const LineSpec& l : c.lines) Add(l);
    EXPECT_EQ(screen->Balanced, c.balanced);
    EXPECT_TRUE(screen->Modified);
    EXPECT_EQ(Tool(tbAppend), !c.balanced);
    EXPECT_EQ(Tool(tbInsert), !c.balanced);
  }
}

TEST_F(EntryGrid, AgreeingSumsTakeNoNewLineFromTheGridsKeys) {
  Add({"1001", "100", "0"});
  Add({"1002", "0", "60"});
  lines->SetRecNo(1);
  EXPECT_TRUE(grid->AllowedOperations.Contains(alopAppendEh));
  Add({"2121", "0", "40"});
  lines->SetRecNo(1);
  EXPECT_FALSE(grid->AllowedOperations.Contains(alopAppendEh));
  EXPECT_FALSE(grid->AllowedOperations.Contains(alopInsertEh));
  EXPECT_FALSE(grid->AllowedOperations.Contains(alopDeleteEh));  // lines go through the Delete command only
}

TEST_F(EntryGrid, EmptyLineGoesWhenTheCursorLeavesIt) {
  Add({"1001", "100", "0"});
  Add({"1002", "0", "60"});
  Add({"2121", "0", "40"});
  ASSERT_TRUE(screen->Balanced);
  screen->AppendClick();
  lines->Post();  // an empty line
  EXPECT_FALSE(screen->Balanced);
  EXPECT_EQ(screen->EmptyRecNo, 4);
  EXPECT_EQ(lines->RecordCount(), 4);

  grid->UserClickCell(cItem, 1);
  EXPECT_EQ(lines->RecordCount(), 3);
  EXPECT_EQ(lines->RecNo(), 2);
  EXPECT_EQ(lines->FieldByName("Item")->AsString(), "1002");
  EXPECT_TRUE(screen->Balanced);
}

TEST_F(EntryGrid, EmptyLineInTheMiddleGoesAndTheCursorStaysWhereItWent) {
  Add({"1001", "100", "0"});
  Add({"1002", "0", "60"});
  Add({"2121", "0", "40"});
  lines->SetRecNo(2);
  screen->InsertClick();
  lines->Post();  // an empty line 2
  ASSERT_EQ(screen->EmptyRecNo, 2);
  grid->UserClickCell(cItem, 3);  // the last line, "2121"
  EXPECT_EQ(lines->RecordCount(), 3);
  EXPECT_EQ(lines->FieldByName("Item")->AsString(), "2121");
  EXPECT_EQ(Numbers(), (std::vector<std::pair<AnsiString, AnsiString>>{{"1", "1001"}, {"2", "1002"}, {"3", "2121"}}));
}

// A 0 typed on a new line leaves it empty; it stays under the cursor until the cursor leaves it,
// so the next figure typed goes into that line and not into the one above.
TEST_F(EntryGrid, ZeroOnAnEmptyNewLineKeepsTheCursorOnIt) {
  Add({"1001", "100", "0"});
  Add({"1002", "0", "60"});
  Add({"2121", "0", "30"});
  screen->AppendClick();
  grid->UserEnterCell(cDB, 3, "0");
  EXPECT_EQ(lines->RecordCount(), 4);
  EXPECT_EQ(lines->RecNo(), 4);
  EXPECT_EQ(screen->EmptyRecNo, 4);
  grid->UserEnterCell(cCR, 3, "40");
  EXPECT_EQ(lines->Lookup("Rec_No", 3, "CRAmount").AsCurrency(), Currency(30));
  EXPECT_EQ(lines->Lookup("Rec_No", 4, "CRAmount").AsCurrency(), Currency(40));

  // Left empty, it goes once the cursor moves away.
  grid->UserEnterCell(cCR, 3, "");
  grid->UserClickCell(cItem, 0);
  EXPECT_EQ(lines->RecordCount(), 3);
  EXPECT_EQ(lines->FieldByName("Item")->AsString(), "1001");
}

TEST_F(EntryGrid, TypedAmounts) {
  struct Case {
    const char* text;
    const char* stored;
    const char* refusal;  // what the status line says; null when the text is taken
  };
  const Case cases[] = {
      {"12.345", "12.34", nullptr},  // more than two decimals are cut, not rounded
      {"12.3", "12.3", nullptr},
      {" 7 ", "7", nullptr},
      {"", "0", nullptr},  // empty is 0
      {"abc", "0", "“abc”不是有效的金额"},
      {"-5", "0", "金额不能是负数"},  // amounts are positive figures on their side
      {"1e3", "0", "“1e3”不是有效的金额"},
      {"99999999999999999999", "0", "不是有效的金额"},  // past the money range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << '"');
    lines->CreateDataSet();
    Add({"1001", "100", "0"});
    Add({"2121", "0", "0"});
    screen->Modified = false;
    host->Hints.clear();
    const int balancedCalls = screen->BalancedCalls;
    grid->UserEnterCell(cCR, 1, c.text);
    EXPECT_EQ(lines->Lookup("Rec_No", 2, "CRAmount").AsCurrency(), Money(c.stored));
    EXPECT_TRUE(screen->Modified);
    if (c.refusal) {
      // Nothing stored, the status line says why, and the cursor moves on as after any figure:
      // from the last cell to a new line.
      ASSERT_EQ(host->Hints.size(), 1u) << ::testing::PrintToString(host->Hints);
      EXPECT_GT(host->Hints[0].Pos(c.refusal), 0) << host->Hints[0];
      EXPECT_TRUE(lines->State() == dsInsert || grid->SelectedIndex() != cCR)
          << "row " << grid->CurrentRow() << " column " << grid->SelectedIndex();
      EXPECT_EQ(screen->BalancedCalls, balancedCalls);
      // The correction goes in and clears the status line; the untouched new line goes away.
      grid->UserEnterCell(cCR, 1, "100");
      EXPECT_EQ(lines->Lookup("Rec_No", 2, "CRAmount").AsCurrency(), Currency(100));
      EXPECT_TRUE(screen->Balanced);
      EXPECT_EQ(lines->RecordCount(), 2);
      EXPECT_EQ(host->Hints.back(), "");
    } else {
      EXPECT_TRUE(host->Hints.empty());
    }
  }
}

TEST_F(EntryGrid, ARefusedAmountOnAVoucherBalancedOnItsLastLineEndsTheLinesAsATakenOneDoes) {
  Add({"1001", "100", "0"});
  Add({"2121", "0", "100"});
  grid->UserEnterCell(cCR, 1, "-100");
  EXPECT_EQ(lines->Lookup("Rec_No", 2, "CRAmount").AsCurrency(), Currency(100));
  EXPECT_EQ(screen->BalancedCalls, 1);
  EXPECT_EQ(lines->RecordCount(), 2);
  ASSERT_FALSE(host->Hints.empty());
  EXPECT_GT(host->Hints.back().Pos("负数"), 0);
}

TEST_F(EntryGrid, AgreeingSumsOfZeroOrOnASingleLineAreNotTheEndOfTheLines) {
  // A zero typed on the only line: both sums are 0.
  Add({"1001", "0", "0", 1});
  grid->UserEnterCell(cDB, 0, "0");
  EXPECT_EQ(screen->BalancedCalls, 0);
  // Two lines without amounts: the sums agree at 0.
  Add({"2121", "0", "0", 1});
  grid->UserEnterCell(cDB, 1, "0");
  EXPECT_EQ(screen->BalancedCalls, 0);
}

TEST_F(EntryGrid, AnAmountThatWouldCarryTheFooterSumPastTheMoneyRangeIsRefused) {
  Add({"1001", "0", "1"});
  Add({"2121", "0", "0"});
  grid->UserEnterCell(cCR, 1, "922337203685477.50");
  EXPECT_EQ(lines->Lookup("Rec_No", 2, "CRAmount").AsCurrency(), Currency(0));
  EXPECT_EQ(grid->FooterText(cCR), "1.00");
  grid->UserEnterCell(cCR, 1, "922337203685476.50");
  EXPECT_EQ(lines->Lookup("Rec_No", 2, "CRAmount").AsCurrency(), Money("922337203685476.50"));
}

// Every change of a footer sum is checked before it is taken, not only a typed amount: a 0 that
// moves an amount to the other side, and quantity x rate. The lines stay as they were, balanced.
TEST_F(EntryGrid, NoChangeOfALineCarriesAFooterSumPastTheMoneyRange) {
  const char* big = "922337203685000";
  Add({"1001", big, "0"});
  Add({"5501", "0", big});
  ASSERT_TRUE(screen->Balanced);
  grid->UserEnterCell(cDB, 0, "0");
  EXPECT_EQ(lines->Lookup("Rec_No", 1, "DBAmount").AsCurrency(), Money(big));
  EXPECT_EQ(lines->Lookup("Rec_No", 1, "CRAmount").AsCurrency(), Currency(0));
  EXPECT_TRUE(screen->Balanced);
  ASSERT_FALSE(host->Hints.empty());
  EXPECT_GT(host->Hints.back().Pos("超出金额的范围"), 0) << host->Hints.back();

  // A foreign line's quantity whose amount would carry the debit footer past the range.
  Add({"1002", "0", "0", 0, 1, "USD", "10"});
  grid->UserEnterCell(cQuantity, 2, "10000000000000");
  EXPECT_EQ(lines->Lookup("Rec_No", 3, "DBAmount").AsCurrency(), Currency(0));
  EXPECT_EQ(lines->Lookup("Rec_No", 3, "Quantity").AsCurrency(), Currency(0));
  EXPECT_GT(host->Hints.back().Pos("超出金额的范围"), 0) << host->Hints.back();
  EXPECT_EQ(grid->FooterText(cDB), "922337203685000.00");
}

TEST_F(EntryGrid, AnAmountMovesOnToTheNextLine) {
  Add({"1001", "100", "0"});
  Add({"2121", "0", "0"});
  grid->UserEnterCell(cCR, 1, "40");
  // Tab from the last cell starts a new line, on its account.
  EXPECT_EQ(lines->State(), dsInsert);
  EXPECT_EQ(lines->FieldByName("Rec_No")->AsInteger(), 3);
  EXPECT_EQ(grid->SelectedIndex(), cItem);
  EXPECT_EQ(lines->Lookup("Rec_No", 2, "CRAmount").AsCurrency(), Currency(40));
}

TEST_F(EntryGrid, ZeroMovesTheAmountOfACompleteLineToTheOtherSide) {
  Add({"1001", "50", "0"});
  Add({"1002", "0", "20"});
  grid->UserEnterCell(cDB, 0, "0");
  lines->SetRecNo(1);
  EXPECT_EQ(Field("DBAmount"), Currency(0));
  EXPECT_EQ(Field("CRAmount"), Currency(50));
  EXPECT_EQ(grid->SelectedIndex(), cCR);
  EXPECT_FALSE(screen->CRAmountColumn->ReadOnly());
  EXPECT_TRUE(screen->DBAmountColumn->ReadOnly());

  // A line whose codes are not resolved keeps nothing.
  Add({"2121", "30", "0", 1});
  grid->UserEnterCell(cDB, 2, "0");
  EXPECT_EQ(Field("DBAmount"), Currency(0));
  EXPECT_EQ(Field("CRAmount"), Currency(0));
}

TEST_F(EntryGrid, AnAmountThatBalancesOnTheLastLineEndsTheLines) {
  Add({"1001", "100", "0"});
  Add({"2121", "0", "0"});
  grid->UserEnterCell(cCR, 1, "100");
  EXPECT_EQ(screen->BalancedCalls, 1);
  EXPECT_EQ(grid->SelectedIndex(), cCR);  // no Tab
  EXPECT_EQ(lines->RecordCount(), 2);
  EXPECT_GE(screen->AutoRowUpdates, 1);
  // Balancing sums on another line than the last move on.
  grid->UserEnterCell(cDB, 0, "100");
  EXPECT_EQ(screen->BalancedCalls, 1);
}

TEST_F(EntryGrid, AnAutomaticLineBecomesTypedWhenItsAmountIsTyped) {
  Add({"1001", "100", "0"});
  Add({"2121", "0", "10"});
  lines->Edit();
  lines->FieldByName("Macro_Id")->SetAsInteger(127);
  lines->Post();
  grid->UserEnterCell(cCR, 1, "100");
  EXPECT_EQ(lines->FieldByName("Macro_Id")->AsInteger(), 0);
}

TEST_F(EntryGrid, QuantityOnAForeignCurrencyLineGivesTheAmount) {
  struct Case {
    const char* quantity;
    const char* rate;
    const char* amount;  // rounded to two decimals, ties to even
  };
  const Case cases[] = {
      {"10", "6.8", "68"},       {"0.125", "1", "0.12"},    {"0.135", "1", "0.14"},
      {"1.0001", "6.8", "6.80"}, {"2.5", "0.0202", "0.05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.quantity << " x " << c.rate);
    lines->CreateDataSet();
    Add({"1001", "0", "0", 0, 1, "USD", c.rate});
    Add({"2121", "0", "5"});
    grid->UserEnterCell(cQuantity, 0, c.quantity);
    lines->SetRecNo(1);
    EXPECT_EQ(Field("Quantity"), Money(c.quantity));
    EXPECT_EQ(Field("DBAmount"), Money(c.amount));
    EXPECT_EQ(Field("CRAmount"), Currency(0));
  }
}

TEST_F(EntryGrid, QuantityGoesToTheCreditSideWhenTheDebitCellIsClosed) {
  Add({"1001", "0", "0", 0, 1, "USD", "6.8"});
  Add({"2121", "5", "0"});
  lines->SetRecNo(1);
  screen->DBAmountColumn->SetReadOnly(true);
  grid->UserEnterCell(cQuantity, 0, "3");
  EXPECT_EQ(Field("CRAmount"), Money("20.4"));
  EXPECT_EQ(Field("DBAmount"), Currency(0));
}

TEST_F(EntryGrid, QuantityOnOtherLines) {
  Add({"1001", "20", "0", 0, 3});  // a stock line: the quantity only is stored
  Add({"2121", "0", "20"});        // a home-currency line keeps no quantity
  EXPECT_TRUE(grid->UserEnterCell(cQuantity, 0, "5"));
  lines->SetRecNo(1);
  EXPECT_EQ(Field("Quantity"), Currency(5));
  EXPECT_EQ(Field("DBAmount"), Currency(20));
  EXPECT_NE(grid->SelectedIndex(), cQuantity);  // Tab moved on

  EXPECT_FALSE(grid->UserEnterCell(cQuantity, 1, "5"));
  EXPECT_EQ(Field("Quantity"), Currency(0));

  // Bad quantities are not taken: the status line says why, and the cursor moves on all the same.
  for (auto [text, refusal] : {std::pair{"-2", "数量不能是负数"}, std::pair{"many", "“many”不是有效的数量"}}) {
    SCOPED_TRACE(text);
    screen->Modified = false;
    grid->UserEnterCell(cQuantity, 0, text);
    EXPECT_EQ(Field("Quantity"), Currency(5));
    EXPECT_NE(grid->SelectedIndex(), cQuantity);
    EXPECT_TRUE(screen->Modified);
    ASSERT_FALSE(host->Hints.empty());
    EXPECT_EQ(host->Hints.back(), refusal);
  }
}

TEST_F(EntryGrid, InsertAndDeleteRenumberTheLines) {
  using Rows = std::vector<std::pair<AnsiString, AnsiString>>;
  for (const char* item : {"1001", "1002", "2121", "5501"}) Add({item, "10", "0"});
  lines->SetRecNo(2);
  screen->InsertClick();
  EXPECT_EQ(lines->State(), dsInsert);
  EXPECT_EQ(lines->FieldByName("Rec_No")->AsInteger(), 2);
  lines->FieldByName("Item")->SetAsString("a'b");
  lines->Post();
  EXPECT_EQ(Numbers(), (Rows{{"1", "1001"}, {"2", "a'b"}, {"3", "1002"}, {"4", "2121"}, {"5", "5501"}}));

  lines->SetRecNo(2);
  screen->DeleteClick();
  EXPECT_EQ(Numbers(), (Rows{{"1", "1001"}, {"2", "1002"}, {"3", "2121"}, {"4", "5501"}}));
  EXPECT_EQ(lines->FieldByName("Item")->AsString(), "1002");
  EXPECT_TRUE(screen->Modified);
  EXPECT_GE(screen->AutoRowUpdates, 1);

  // A cancelled insertion closes the gap it made.
  lines->SetRecNo(3);
  screen->InsertClick();
  screen->CancelClick();
  EXPECT_EQ(Numbers(), (Rows{{"1", "1001"}, {"2", "1002"}, {"3", "2121"}, {"4", "5501"}}));
}

// An insertion the grid itself drops (Escape, or moving off the untouched line) closes its gap too,
// so that the next new line does not take a number another line already has.
TEST_F(EntryGrid, InsertionCancelledInTheGridClosesItsGap) {
  using Rows = std::vector<std::pair<AnsiString, AnsiString>>;
  for (const char* item : {"1001", "1002", "2121", "5501"}) Add({item, "10", "0"});
  lines->SetRecNo(2);
  screen->InsertClick();
  grid->PressKey(VK_ESCAPE);
  EXPECT_EQ(lines->State(), dsBrowse);
  EXPECT_EQ(Numbers(), (Rows{{"1", "1001"}, {"2", "1002"}, {"3", "2121"}, {"4", "5501"}}));
  screen->AppendClick();
  EXPECT_EQ(lines->FieldByName("Rec_No")->AsInteger(), 5);
}

TEST_F(EntryGrid, CancelUndoesAnEditedLine) {
  Add({"1001", "10", "0"});
  lines->Edit();
  EXPECT_EQ(Tool(tbCancel), true);
  lines->FieldByName("Item")->SetAsString("1002");
  screen->CancelClick();
  EXPECT_EQ(lines->State(), dsBrowse);
  EXPECT_EQ(lines->FieldByName("Item")->AsString(), "1001");
}

TEST_F(EntryGrid, ToolbarFollowsTheLines) {
  struct Case {
    int lines;
    bool inserting;
    bool deleteEnabled;
  };
  // Delete keeps at least two lines: it is offered with more than two lines, or with more than one
  // while a new line is being inserted.
  const Case cases[] = {{1, false, false}, {2, false, false}, {3, false, true}, {1, true, false}, {2, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lines << (c.inserting ? " + inserting" : ""));
    lines->CreateDataSet();
    for (int i = 0; i < c.lines; ++i) Add({"1001", "10", "0"});
    if (c.inserting) {
      screen->AppendClick();
      EXPECT_EQ(Tool(tbAppend), false);
      EXPECT_EQ(Tool(tbInsert), false);
      EXPECT_EQ(Tool(tbCancel), true);
      EXPECT_EQ(lines->FieldByName("ItemName")->AsString(), "???");
      EXPECT_EQ(lines->FieldByName("Curr_Id")->AsString(), "RMB");
      EXPECT_EQ(lines->FieldByName("RowDone")->AsInteger(), 1);
      EXPECT_EQ(grid->SelectedIndex(), cItem);
    } else {
      EXPECT_EQ(Tool(tbAppend), true);
      EXPECT_EQ(Tool(tbInsert), true);
      EXPECT_EQ(Tool(tbCancel), false);
    }
    EXPECT_EQ(Tool(tbDelete), c.deleteEnabled);
    if (c.inserting) lines->Cancel();
  }
}

TEST_F(EntryGrid, NothingIsOfferedWhenTheUserMayNotEdit) {
  screen->CanEdit = false;
  lines->CreateDataSet();
  EXPECT_EQ(Tool(tbAppend), false);
  Add({"1001", "10", "0"});
  Add({"1002", "10", "0"});
  Add({"2121", "10", "0"});
  EXPECT_EQ(Tool(tbDelete), false);
  EXPECT_EQ(Tool(tbInsert), false);
}

// A line typed with the keys alone: a code and then Tab or Enter lands on the debit cell (the
// user's Tab and the screen's own Tab never both move); an amount and then Tab or Enter brings the
// cursor back to the line's code; Down on the last line appends the next one.
TEST_F(EntryGrid, KeysMoveOnceThroughALine) {
  for (WORD end : {VK_TAB, VK_RETURN}) {
    SCOPED_TRACE(end == VK_TAB ? "Tab" : "Enter");
    lines->CreateDataSet();
    screen->AppendClick();
    grid->SetFocus();
    ASSERT_EQ(grid->SelectedIndex(), cItem);
    grid->UserType("1001");
    grid->PressKey(end);
    EXPECT_EQ(lines->FieldByName("ItemName")->AsString(), "account 1001");
    EXPECT_EQ(grid->SelectedIndex(), cDB);
    grid->UserType("100");
    grid->PressKey(end);
    EXPECT_EQ(Field("DBAmount"), Currency(100));
    EXPECT_EQ(lines->RecNo(), 1);
    EXPECT_EQ(grid->SelectedIndex(), cItem);
    grid->PressKey(VK_DOWN);
    EXPECT_EQ(lines->RecordCount() + (lines->State() == dsInsert ? 1 : 0), 2) << "Down appends a line";
    EXPECT_EQ(grid->SelectedIndex(), cItem);
    lines->Cancel();
  }
}

TEST_F(EntryGrid, ColumnWalkSkipsCellsThatTakeNoInput) {
  Add({"1001", "10", "0"});
  struct Case {
    const char* name;
    WORD key;
    TShiftState shift;
    int entered;
    int expected;
  };
  const Case cases[] = {
      {"forward", VK_RIGHT, {}, cItemName, cDB},          {"tab", VK_TAB, {}, cSubName, cDB},
      {"back with Left", VK_LEFT, {}, cQuantity, cItem},  {"back with Shift+Tab", VK_TAB, {ssShift}, cSubId, cItem},
      {"forward past the end", VK_RIGHT, {}, cCR, cItem}, {"an open column stays", VK_RIGHT, {}, cDB, cDB},
  };
  auto openOnly = [&](std::initializer_list<int> open) {
    for (int i = 0; i < grid->Columns()->Count(); ++i) grid->Columns()->Items(i)->SetReadOnly(true);
    for (int i : open) grid->Columns()->Items(i)->SetReadOnly(false);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openOnly({cItem, cDB});
    grid->SetSelectedIndex(cItem);
    WORD key = c.key;
    screen->DataGridKeyDown(grid, key, c.shift);
    grid->SetSelectedIndex(c.entered);
    EXPECT_EQ(grid->SelectedIndex(), c.expected);
  }

  SCOPED_TRACE("a hidden column is skipped");
  openOnly({cItem, cDB});
  grid->Columns()->Items(cDB)->SetVisible(false);
  grid->SetSelectedIndex(cItem);
  screen->LastMove = TZELDataEdit::lmForward;
  grid->SetSelectedIndex(cItemName);
  EXPECT_EQ(grid->SelectedIndex(), cItem);
  grid->Columns()->Items(cDB)->SetVisible(true);

  SCOPED_TRACE("no column takes input");
  openOnly({});
  grid->SetSelectedIndex(cItemName);
  EXPECT_EQ(grid->SelectedIndex(), cItemName);

  SCOPED_TRACE("a mouse click selects what it hit");
  openOnly({cItem, cDB});
  screen->DataGridMouseDown(grid, mbLeft, {}, 0, 0);
  grid->SetSelectedIndex(cSubName);
  EXPECT_EQ(grid->SelectedIndex(), cSubName);
}

TEST_F(EntryGrid, CellsTheLineCannotUseAreDrawnReadOnly) {
  const TColor fore = host->Script.Colors[ucReadonlyFore], back = host->Script.Colors[ucReadonlyBack];
  Add({"1001", "100", "0"});  // home currency, no sub-items or sections
  struct Case {
    int column;
    bool readOnlyColours;
    bool textHidden;
  };
  const Case cases[] = {
      {cQuantity, true, true}, {cDB, false, false},      {cCR, true, true},         {cSubId, true, false},
      {cSecName, true, false}, {cCurrName, true, false}, {cItemName, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    TGridCellPaint p = grid->PaintCell(c.column, 0);
    EXPECT_EQ(p.BrushColor == back, c.readOnlyColours);
    if (c.textHidden) {
      EXPECT_EQ(p.FontColor, p.BrushColor);
    } else if (c.readOnlyColours) {
      EXPECT_EQ(p.FontColor, fore);
    }
  }

  // In a read-only grid only the zeros are hidden.
  grid->SetReadOnly(true);
  TGridCellPaint quantity = grid->PaintCell(cQuantity, 0);
  EXPECT_NE(quantity.BrushColor, back);
  EXPECT_EQ(quantity.FontColor, quantity.BrushColor);
  EXPECT_NE(grid->PaintCell(cSubId, 0).BrushColor, back);
  EXPECT_NE(grid->PaintCell(cDB, 0).FontColor, grid->PaintCell(cDB, 0).BrushColor);
}

TEST_F(EntryGrid, ForeignCurrencyLineUsesItsQuantityAndCurrency) {
  Add({"1001", "68", "0", 0, 1, "USD", "6.8"});
  lines->Edit();
  lines->FieldByName("Quantity")->SetAsCurrency(10);
  lines->Post();
  screen->GridDataSetAfterScroll(lines);
  const TColor back = host->Script.Colors[ucReadonlyBack];
  EXPECT_NE(grid->PaintCell(cCurrName, 0).BrushColor, back);
  EXPECT_NE(grid->PaintCell(cQuantity, 0).BrushColor, back);
  EXPECT_FALSE(screen->QuantityColumn->ReadOnly());
}

TEST_F(EntryGrid, FooterCellsGetColumnLines) {
  Add({"1001", "100", "0"});
  const TColor grey = RGB(128, 128, 128), lightGrey = RGB(192, 192, 192);
  auto pens = [&](int column) {
    grid->PaintFooterCell(column);
    std::vector<TColor> colours;
    for (const TCanvasOperation& op : grid->Canvas()->Operations)
      if (op.Kind == coLineTo) colours.push_back(op.PenColor);
    return colours;
  };
  EXPECT_EQ(pens(cRecNo), (std::vector<TColor>{grey, lightGrey}));
  EXPECT_EQ(pens(cItem), (std::vector<TColor>{lightGrey}));
  EXPECT_EQ(pens(cCR), (std::vector<TColor>{grey}));
}

TEST_F(EntryGrid, PostBalanceUsesTheHostsAccountSet) {
  host->Sql("INSERT INTO QM_A_ITEM (Inc, Id, Name) VALUES (2, '1001', 'x')");
  host->Sql("INSERT INTO QM_A_CURRENCY (Inc, Id, Name, IsBasic) VALUES (2, 'RMB', 'RMB', 1)");
  host->Script.Inc = 2;
  Add({"1001", "100", "0"});
  screen->ADOConnection->BeginTrans();
  screen->PostBalance(2008, 6, lines, screen->TransQuery, false);
  screen->ADOConnection->CommitTrans();
  adodriver::ResultSet r = host->Sql("SELECT Inc, Amt_6, RecCount FROM QM_A_BALANCE");
  ASSERT_EQ(r.Rows.size(), 1u);
  EXPECT_EQ(r.Rows[0][0].AsInteger(), 2);
  EXPECT_EQ(r.Rows[0][1].AsCurrency(), Currency(100));
  EXPECT_FALSE(screen->TransQuery->Active());
}

}  // namespace
