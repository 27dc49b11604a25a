// Voucher templates and automatic amounts on the entry screen: a voucher stored as a template and
// read into another month, where its "*" lines become the entries with a balance and its amounts
// clear exactly those balances; the template dialog's list, filter and erasing; the amount of each
// automatic kind with its result codes; the menu of kinds; damaged template texts.
#include <algorithm>
#include <functional>

#include "accounts/Itemdialogs.h"
#include "module/voucherscreen/ScreenFixture.h"
#include "rtl/Exceptions.h"
#include "vouchers/Lockperiods.h"
#include "vouchers/Macrodialogs.h"
#include "vouchers/Voucheredits.h"
#include "vouchers/Voucherkeeps.h"
#include "vouchers/Voucherquerys.h"

namespace vstest {
namespace {

// One line of the screen as the tests compare it.
struct Row {
  // Codes as the line holds them, so a "*" that was not expanded is compared as it stands, and a
  // code that does not apply is empty.
  std::string Item, Sub, Sec;
  // The line's Macro_Id: 0 for a typed amount, 1 to 6 for the balance kinds and 127 for the line
  // that takes the voucher's difference.
  int Kind = 0;
  Currency DB, CR;
  bool operator==(const Row&) const = default;
};
// Lets the test framework print a row readably when two lists of lines differ. Without it a failed
// comparison would show raw bytes.
std::ostream& operator<<(std::ostream& os, const Row& r) {
  return os << r.Item << "/" << r.Sub << "/" << r.Sec << " kind " << r.Kind << " DB " << r.DB.ToString() << " CR "
            << r.CR.ToString();
}
// Keeps the expected tables short. The order is item, sub-item, section, kind, debit, credit, and
// the amounts are given as text so that no floating point value gets into the comparison.
Row R(const char* item, const char* sub, const char* sec, int kind, const char* db, const char* cr) {
  return Row{item, sub, sec, kind, Money(db), Money(cr)};
}

// The clearing amount of a balance: its sign reversed, cut to two decimals (never rounded).
Currency Clearing(Currency balance) { return (-balance).TruncCents(); }

// Adds to the shared fixture what templates need: accounts with sub-items and sections, a foreign
// currency, and balances for April and May. The helpers write lines through the screen's dataset
// and answer the template dialog through the host's queue of modal answers.
class Templates : public VoucherScreenTest {
 protected:
  void SetUp() override {
    VoucherScreenTest::SetUp();
    // A skip inside the base SetUp only returns from that function. Without this check the inserts
    // below would run although the setup had been given up.
    if (IsSkipped()) return;
    auto account = [&](const char* id, const char* name, int sub, int sec, int ledger) {
      host->Sql("INSERT INTO QM_A_ITEM (Inc, Id, Name, IsSub, IsSec, Ledger) VALUES (1, ?, ?, ?, ?, ?)",
                {Variant(id), Variant(name), Variant(sub), Variant(sec), Variant(ledger)});
    };
    // The flags decide what a "*" line can expand along: 6602 has sub-items and sections, 2211 and
    // 2241 have sub-items alone, and 4103 has neither, which makes it a plain account for the
    // difference line.
    account("6602", "管理费用", 1, 1, 0);
    account("2211", "应付职工薪酬", 1, 0, 0);
    account("2241", "其他应付款", 1, 0, 0);
    account("4103", "本年利润", 0, 0, 0);
    account("1122", "应收外币", 1, 0, 1);
    // The table name is joined into the statement because a parameter cannot stand for a name. The
    // values themselves are bound.
    auto code = [&](const char* table, const char* item, const char* id, const char* name) {
      host->Sql(AnsiString("INSERT INTO ") + table + " (Inc, Item, Id, Name) VALUES (1, ?, ?, ?)",
                {Variant(item), Variant(id), Variant(name)});
    };
    for (auto [id, name] : {std::pair{"01", "办公费"}, {"02", "差旅费"}, {"03", "招待费"}, {"04", "折旧费"}})
      code("QM_A_SUBITEM", "6602", id, name);
    code("QM_A_SECTION", "6602", "S1", "行政部");
    code("QM_A_SECTION", "6602", "S2", "销售部");
    for (const char* id : {"A1", "A2", "A3"}) code("QM_A_SUBITEM", "2211", id, id);
    code("QM_A_SUBITEM", "2241", "B1", "B1");
    code("QM_A_SUBITEM", "1122", "C1", "C1");
    code("QM_A_SUBITEM", "1122", "C2", "C2");
    host->Sql("INSERT INTO QM_A_CURRENCY (Inc, Id, Name, IsBasic) VALUES (1, 'USD', '美元', 0)");

    // Balances at the end of April and May 2008.
    Balance("6602", "01", "S1", "RMB", "900", "1000.00");
    Balance("6602", "01", "S2", "RMB", "0", "250.50");
    // An April balance with nothing in May, as for sub-item 04 below. If the amounts were taken
    // from the wrong month, these two sub-items would turn up in the May vouchers.
    Balance("6602", "02", "S1", "RMB", "10", "0");
    Balance("6602", "03", "S1", "RMB", "0", "120.00");
    // Four decimals show that the amount is cut. Clearing -300.1234 gives 300.12 on the debit
    // side, and the 80.0099 of A3 below gives 80.00, where rounding would give 80.01.
    Balance("6602", "03", "S2", "RMB", "0", "-300.1234");
    Balance("6602", "04", "S1", "RMB", "77", "0");
    Balance("2211", "A1", "", "RMB", "0", "-500.00");
    Balance("2211", "A2", "", "RMB", "0", "0");
    Balance("2211", "A3", "", "RMB", "0", "80.0099");
    // The quantity is the foreign amount. At rate 1 this row differs by 700 - 100 = 600, while the
    // next one differs by 50 - 50 = 0 and so has nothing to clear.
    Balance("1122", "C1", "", "USD", "0", "700.00", "100");
    Balance("1122", "C2", "", "USD", "0", "50.00", "50");
    Balance("5501", "", "", "RMB", "0", "100.0099");
    Balance("1002", "", "", "RMB", "0", "-1000.00");
    Balance("2121", "", "", "RMB", "0", "0");
    // Done last, so that the statements of this setup do not show up in what a test later reads
    // from the host's records.
    host->ClearRecords();
  }

  // Writes one balance row directly and fills April, May and May's quantity only. The ItemList key
  // joins the three codes with dots that stay in place when a code is empty, as in "2211.A1." or
  // "5501..".
  void Balance(const char* item, const char* sub, const char* sec, const char* curr, const char* april, const char* may,
               const char* mayQuantity = "0") {
    host->Sql(
        "INSERT INTO QM_A_BALANCE (Inc, IsYear, ItemList, Item, Sub_Id, Sec_Id, Curr_Id, Amt_4, Amt_5, Qty_5) "
        "VALUES (1, 2008, ?, ?, ?, ?, ?, ?, ?, ?)",
        {Variant(AnsiString(item) + "." + sub + "." + sec), Variant(item), Variant(sub), Variant(sec), Variant(curr),
         Variant(Money(april)), Variant(Money(may)), Variant(Money(mayQuantity))});
  }
  Currency MayBalance(const char* item, const char* sub, const char* sec) {
    // Missing codes may be stored as null or as an empty text, so both are brought to the empty
    // text before the comparison. A missing row gives zero, which a caller cannot tell from a zero
    // balance.
    auto r = host->Sql(
        "SELECT Amt_5 FROM QM_A_BALANCE WHERE Inc = 1 AND IsYear = 2008 AND Item = ? "
        "AND COALESCE(Sub_Id, '') = ? AND COALESCE(Sec_Id, '') = ?",
        {Variant(item), Variant(sub), Variant(sec)});
    return r.Rows.empty() ? Currency() : r.Rows[0][0].AsCurrency();
  }

  // An entry screen on a new voucher of kind 01 in that month.
  TVoucherEdit* NewVoucher(int month) {
    // The launched screen belongs to the host's main form. Tests that open one screen per case
    // delete it themselves.
    auto* screen = Launch<TVoucherEdit>(VoucherEditForm);
    Open(screen, "01", 2008, month);
    return screen;
  }

  // A line with these codes, as the row fill leaves it.
  int PutLine(TVoucherFormat* screen, const char* item, const char* sub = "", const char* sec = "",
              const char* curr = "RMB") {
    TDataSet* lines = screen->GridDataSet;
    // The empty line a new voucher starts with takes the first codes.
    if (lines->State() != dsInsert || !lines->FieldByName("Item")->AsString().IsEmpty()) {
      // A line still being edited has to be posted before the next one is appended. The first call
      // on a new voucher skips both steps and fills the empty line that is already there.
      if (lines->State() != dsBrowse) lines->Post();
      lines->Append();
    }
    lines->FieldByName("Item")->SetAsString(item);
    lines->FieldByName("Sub_Id")->SetAsString(sub);
    lines->FieldByName("Sec_Id")->SetAsString(sec);
    lines->FieldByName("Curr_Id")->SetAsString(curr);
    // Resolves the codes just set, as typing them into the grid would. It has to run before the
    // post, while the record can still be written.
    screen->ItemDialog->FillData_Item(lines);
    lines->Post();
    // The result counts from 1, as record numbers do, while the grid helpers count rows from 0.
    // Callers that mix them subtract 1.
    return lines->RecNo();
  }

  // The user right-clicks the debit (or credit) cell of record row `row`: true when the menu opened.
  bool RightClickAmount(TVoucherFormat* screen, int row, int col = cDB) {
    TDBGridEh* grid = screen->DataGrid;
    int before = screen->SelectAutoData->PopupCount;
    // Makes the amount cell the current one first, because the menu opens for the current cell
    // alone. The rectangle is read afterwards, from the column and row the click has led to.
    grid->UserClickCell(col, row);
    TRect cell = grid->CellRect(grid->Col(), grid->Row());
    grid->UserMouseDown(mbRight, {}, cell.Left + 3, cell.Top + 3);
    grid->UserMouseUp(mbRight, {}, cell.Left + 3, cell.Top + 3);
    // Compares with the count taken before the click, so a menu opened earlier does not count, and
    // neither does one that opens twice.
    return screen->SelectAutoData->PopupCount == before + 1;
  }
  // Right click, then the entry of the menu.
  void Choose(TVoucherFormat* screen, int row, TMenuItem* entry) {
    // A failed ASSERT leaves this helper, not the calling test. The test then runs on with the
    // line unchanged and reports its own differences too.
    ASSERT_TRUE(RightClickAmount(screen, row)) << "the menu did not open on line " << row + 1;
    ASSERT_TRUE(entry->Visible() && entry->Enabled()) << entry->Name();
    entry->UserClick();
  }

  // Reads the lines from the dataset, not from the grid, and moves the cursor while doing so.
  // Afterwards the last line is the current one, so a caller that needs another line must set the
  // record number again.
  std::vector<Row> Lines(TVoucherFormat* screen) {
    std::vector<Row> rows;
    TDataSet* lines = screen->GridDataSet;
    for (int r = 1; r <= lines->RecordCount(); ++r) {
      lines->SetRecNo(r);
      rows.push_back(Row{lines->FieldByName("Item")->AsString().c_str(),
                         lines->FieldByName("Sub_Id")->AsString().c_str(),
                         lines->FieldByName("Sec_Id")->AsString().c_str(), lines->FieldByName("Macro_Id")->AsInteger(),
                         lines->FieldByName("DBAmount")->AsCurrency(), lines->FieldByName("CRAmount")->AsCurrency()});
    }
    return rows;
  }

  // Stores a template without the screen. The author 'someone' differs from the logged-in
  // 'tester', so a replacement by the screen shows in the ChangeMan column. A read month of 0
  // stands for a template that has not been read.
  void PutTemplate(const char* code, const char* name, const AnsiString& text, int readMonth = 0) {
    host->Sql(
        "INSERT INTO QM_A_MACRO (Inc, Vou_Id, Id, Excerpta, DataRows, ChangeMan, ReadMonth) "
        "VALUES (1, '01', ?, ?, ?, 'someone', ?)",
        {Variant(code), Variant(name), Variant(text), Variant(readMonth)});
  }
  // Gives each template as one text with a bar after every column and nulls as empty. The read
  // month comes last, and the test of damaged texts relies on that when it replaces the end of the
  // string.
  std::vector<std::string> MacroTable() {
    std::vector<std::string> rows;
    for (auto& r :
         host->Sql("SELECT Vou_Id, Id, Excerpta, DataRows, ChangeMan, ReadMonth FROM QM_A_MACRO ORDER BY Id").Rows) {
      std::string text;
      for (auto& v : r) text += (v.IsBlank() ? std::string() : std::string(v.AsString())) + "|";
      rows.push_back(text);
    }
    return rows;
  }

  // The next template dialog: `act` looks at it and answers.
  void AnswerMacro(std::function<int(TMacroDialog*)> act) {
    // Only queues the answer, so it has to be called before the button that opens the dialog. The
    // action is copied into the lambda because it runs after this function has returned.
    host->Script.ModalAnswers.push_back([act](TCustomForm* form) {
      auto* dialog = dynamic_cast<TMacroDialog*>(form);
      EXPECT_TRUE(dialog) << "not the template dialog";
      // With a dialog of another class the answer is Cancel, so the failure is reported without
      // calling the action on a null pointer.
      return dialog ? act(dialog) : static_cast<int>(mrCancel);
    });
  }
  static std::vector<std::string> Listed(TMacroDialog* dialog) {
    std::vector<std::string> codes;
    for (int i = 0; i < dialog->MacroList->Items()->Count(); ++i)
      codes.push_back(dialog->MacroList->Items()->Item(i)->Caption().c_str());
    return codes;
  }
  // Matches the whole code, with case. A code that is not listed gives null, which the caller has
  // to check before selecting.
  static TListItem* ListItem(TMacroDialog* dialog, const char* code) {
    for (int i = 0; i < dialog->MacroList->Items()->Count(); ++i)
      if (dialog->MacroList->Items()->Item(i)->Caption() == code) return dialog->MacroList->Items()->Item(i);
    return nullptr;
  }
  // The user picks `code` in the reading dialog and confirms.
  void ReadTemplate(TVoucherFormat* screen, const char* code) {
    // Queues the answer first; the button at the end then opens the dialog, and the answer runs
    // inside that click. When the function returns, the template has been read or the failure
    // noted.
    AnswerMacro([code](TMacroDialog* dialog) {
      TListItem* item = ListItem(dialog, code);
      EXPECT_TRUE(item) << code << " is not listed";
      if (!item) return static_cast<int>(mrCancel);
      dialog->MacroList->UserSelect(item);
      EXPECT_TRUE(dialog->BtnOk->Enabled());
      dialog->BtnOk->UserClick();
      return static_cast<int>(dialog->ModalResult);
    });
    UserButton(screen->ReadMacro);
  }
  // Template `code` read into a new May voucher gives `lines`; the screen is closed again.
  void ExpectReadIntoMay(const char* code, const std::vector<Row>& lines) {
    auto* screen = NewVoucher(5);
    ReadTemplate(screen, code);
    EXPECT_EQ(Lines(screen), lines);
    // The lines just read were never saved. Clearing the flag lets the screen be deleted as one
    // without pending changes.
    screen->Modified = false;
    delete screen;
  }
  // The user types the code (and, when given, the name) in the storing dialog and confirms.
  void StoreTemplate(TVoucherFormat* screen, const char* code, const char* name = nullptr) {
    // Types over what the dialog proposes. Without a name the proposal stays, which is the
    // voucher's summary.
    AnswerMacro([code, name](TMacroDialog* dialog) {
      dialog->Macro_Id->UserFocus();
      dialog->Macro_Id->SelectAll();
      dialog->Macro_Id->UserType(code);
      if (name) {
        dialog->Excerpta->UserFocus();
        dialog->Excerpta->SelectAll();
        dialog->Excerpta->UserType(name);
      }
      // A user cannot press a disabled OK, so the dialog is cancelled instead. The caller then
      // finds nothing stored.
      if (!dialog->BtnOk->Enabled()) return static_cast<int>(mrCancel);
      dialog->BtnOk->UserClick();
      return static_cast<int>(dialog->ModalResult);
    });
    UserButton(screen->SaveMacro);
  }
};

// ---------------------------------------------------------------------------------------------
// The round trip

TEST_P(Templates, StoredInAprilReadInMayClearsEveryBalanceWithTheCut) {
  // Sub-item 02's sections net to zero in May (10 and −10): each still holds a balance to clear.
  host->Sql("UPDATE QM_A_BALANCE SET Amt_5 = 10 WHERE Item = '6602' AND Sub_Id = '02'");
  Balance("6602", "02", "S2", "RMB", "0", "-10");
  // The May balances stand at every later month's end too, as postings leave them.
  AnsiString carry;
  // Builds "Amt_6 = Amt_5, Amt_7 = Amt_5" and so on up to month 12, with the comma put in front
  // from the second month on.
  for (int k = 6; k <= 12; ++k) carry += (k > 6 ? ", " : "") + AnsiString("Amt_") + IntToStr(k) + " = Amt_5";
  host->Sql("UPDATE QM_A_BALANCE SET " + carry);

  // April: the closing voucher, typed once.
  auto* april = NewVoucher(4);
  april->V_Excerpta->UserFocus();
  april->V_Excerpta->UserType("结转费用");
  PutLine(april, "6602", "*", "*");
  PutLine(april, "2211", "*");
  PutLine(april, "9999");  // no such account: not kept
  PutLine(april, "4103");
  Choose(april, 0, april->SubSecBalance);
  Choose(april, 1, april->SubItemBalance);
  Choose(april, 3, april->VoucherBalance);
  // No line has an amount yet: a "*" line has no balance of its own to clear, and the difference
  // of lines that are all zero is zero.
  EXPECT_EQ(Lines(april), (std::vector<Row>{R("6602", "*", "*", 4, "0", "0"), R("2211", "*", "", 2, "0", "0"),
                                            R("9999", "", "", 0, "0", "0"), R("4103", "", "", 127, "0", "0")}));
  StoreTemplate(april, " JZ ");
  EXPECT_EQ(ToolOn(april->SaveMacro, tbUserButton), false) << "storing disables the button";
  auto stored = host->Sql("SELECT Id, Excerpta, DataRows, ChangeMan, ReadMonth FROM QM_A_MACRO");
  ASSERT_EQ(stored.Rows.size(), 1u);
  EXPECT_EQ(stored.Rows[0][0].AsString(), "JZ") << "the code is stored without blanks";
  EXPECT_EQ(stored.Rows[0][1].AsString(), "结转费用");
  // The unknown account takes no number, so 4103, the fourth line on the screen, is stored as
  // number 3. Empty codes are left out altogether, which is why 2211 has no Section line.
  EXPECT_EQ(stored.Rows[0][2].AsString(),
            "Item.1=6602\r\nSubItem.1=*\r\nSection.1=*\r\nCurrency.1=RMB\r\nDataMark.1=4\r\n"
            "Item.2=2211\r\nSubItem.2=*\r\nCurrency.2=RMB\r\nDataMark.2=2\r\n"
            "Item.3=4103\r\nCurrency.3=RMB\r\nDataMark.3=127\r\nRowCount=3\r\n");
  EXPECT_EQ(stored.Rows[0][3].AsString(), "tester");
  EXPECT_EQ(stored.Rows[0][4].AsInteger(), 0);

  // May: a new voucher read from the template.
  auto* may = NewVoucher(5);
  ASSERT_TRUE(ToolOn(may->ReadMacro, tbUserButton));
  ReadTemplate(may, "JZ");
  EXPECT_EQ(may->V_Excerpta->Text(), "结转费用");
  // Reading stamps the template with the month of the voucher, not with the month of the clock,
  // which stands in June.
  EXPECT_EQ(host->Sql("SELECT ReadMonth FROM QM_A_MACRO").Rows[0][0].AsInteger(), PeriodIndex(2008, 5));
  EXPECT_FALSE(ToolOn(may->ReadMacro, tbUserButton));
  // Sub-items 01 and 03 and sections S1 and S2 have May balances (02 and 04 have none in May);
  // sub-items A1 and A3 of 2211 (A2 is zero); the difference line balances the rest.
  std::vector<Row> lines = Lines(may);
  // The credits are 1000.00 + 250.50 + 10.00 + 120.00 + 80.00 = 1460.50 and the debits 10.00 +
  // 300.12 + 500.00 = 810.12. The difference line therefore takes 650.38 on the debit side.
  EXPECT_EQ(lines, (std::vector<Row>{R("6602", "01", "S1", 4, "0", "1000.00"), R("6602", "01", "S2", 4, "0", "250.50"),
                                     R("6602", "02", "S1", 4, "0", "10.00"), R("6602", "02", "S2", 4, "10.00", "0"),
                                     R("6602", "03", "S1", 4, "0", "120.00"), R("6602", "03", "S2", 4, "300.12", "0"),
                                     R("2211", "A1", "", 2, "500.00", "0"), R("2211", "A3", "", 2, "0", "80.00"),
                                     R("4103", "", "", 127, "650.38", "0")}));
  // Each amount is the recomputed clearing amount of its own balance row.
  for (const Row& line : lines) {
    // The difference line follows the other lines and has no balance of its own to be compared
    // with.
    if (line.Kind == 127) continue;
    // Debit minus credit is the signed amount of the line. For A3 the balance 80.0099 turns into
    // -80.0099 and is cut to -80.00, which matches 80.00 on the credit side.
    EXPECT_EQ(line.DB - line.CR, Clearing(MayBalance(line.Item.c_str(), line.Sub.c_str(), line.Sec.c_str()))) << line;
  }
  // The number of the difference line counted from 1, here the last of nine.
  EXPECT_EQ(may->AutoRow, 9);
  ASSERT_TRUE(may->Balanced);

  Command(may, tbSave);
  auto* keep = Launch<TVoucherKeep>(VoucherKeepForm);
  Open(keep, "01", 2008, 5);
  ASSERT_EQ(keep->Vou_No, 1);
  UserButton(keep->KeepButton);
  // One voucher entered and posted, with the month not summed up yet.
  EXPECT_EQ(CountersOf("01", 2008, 5), (Counters{true, 1, 1, 0}));
  // Every cleared balance with two decimals is zero; four decimals leave what the cut left.
  EXPECT_EQ(MayBalance("6602", "01", "S1"), Currency());
  EXPECT_EQ(MayBalance("6602", "01", "S2"), Currency());
  EXPECT_EQ(MayBalance("6602", "02", "S1"), Currency());
  EXPECT_EQ(MayBalance("6602", "02", "S2"), Currency());
  EXPECT_EQ(MayBalance("6602", "03", "S1"), Currency());
  // Posting adds the cut amount to the full balance: -300.1234 + 300.12 leaves -0.0034, and for A3
  // 80.0099 - 80.00 leaves 0.0099. Both residues are below a cent, which the June part needs.
  EXPECT_EQ(MayBalance("6602", "03", "S2"), Money("-0.0034"));
  EXPECT_EQ(MayBalance("2211", "A1", ""), Currency());
  EXPECT_EQ(MayBalance("2211", "A3", ""), Money("0.0099"));
  EXPECT_EQ(MayBalance("4103", "", ""), Money("650.38"));

  // June, on May's residues and another voucher's turnovers (6602/04/S1 7.00, 2211/A2 −3.00): the
  // residues below a cent give no line, so the voucher read can be saved as it stands.
  host->Sql("UPDATE QM_A_VOUCHER SET LockYear = 2008, LockMonth = 4 WHERE Inc = 1 AND Id = '01'");
  // Adds the new turnovers to June and to each later month, since a balance stands at the end of
  // all months that follow it.
  for (int k = 6; k <= 12; ++k) {
    AnsiString amt = "Amt_" + IntToStr(k);
    host->Sql("UPDATE QM_A_BALANCE SET " + amt + " = " + amt + " + 7 WHERE Item = '6602' AND Sub_Id = '04'");
    host->Sql("UPDATE QM_A_BALANCE SET " + amt + " = " + amt + " - 3 WHERE Item = '2211' AND Sub_Id = 'A2'");
  }
  auto* june = NewVoucher(6);
  ReadTemplate(june, "JZ");
  // The residues of -0.0034 and 0.0099 are cut to zero and produce no line. What remains is 7.00
  // on the credit side and 3.00 on the debit side, so the difference line gets 4.00 on the debit
  // side.
  EXPECT_EQ(Lines(june), (std::vector<Row>{R("6602", "04", "S1", 4, "0", "7.00"), R("2211", "A2", "", 2, "3.00", "0"),
                                           R("4103", "", "", 127, "4.00", "0")}));
  ASSERT_TRUE(june->Balanced);
  Command(june, tbSave);
  EXPECT_TRUE(host->Errors.empty());
  EXPECT_EQ(CountersOf("01", 2008, 6), (Counters{true, 1, 0, 0}));
}

// ---------------------------------------------------------------------------------------------
// Storing

TEST_P(Templates, StoringKeepsOnlyResolvedLinesAndReplacesAStoredTemplate) {
  // Carries a read month, an old name and another author, so the comparison at the end can tell
  // which columns a replacement overwrites and which it keeps.
  PutTemplate("JZ", "旧名", "Item.1=1001\r\nDataMark.1=0\r\nRowCount=1\r\n", PeriodIndex(2008, 4));
  // A second template that must come through the replacement unchanged.
  PutTemplate("ZZ", "另一个", "RowCount=0\r\n");
  auto* screen = NewVoucher(4);
  screen->V_Excerpta->UserFocus();
  screen->V_Excerpta->UserType("新的名称");
  PutLine(screen, "5501");
  PutLine(screen, "8888");  // unresolved: skipped, takes no number
  PutLine(screen, "1001");
  // The dialog lists the kind's templates in code order; picking one copies only its code.
  AnswerMacro([](TMacroDialog* dialog) {
    EXPECT_EQ(dialog->Caption(), "凭证宏 - 存宏");
    EXPECT_EQ(Listed(dialog), (std::vector<std::string>{"JZ", "ZZ"}));
    EXPECT_TRUE(dialog->BtnErase->Visible());
    EXPECT_FALSE(dialog->NotReadOnly->Visible());
    EXPECT_EQ(dialog->Excerpta->Text(), "新的名称");
    dialog->MacroList->UserSelect(ListItem(dialog, "JZ"));
    EXPECT_EQ(dialog->Macro_Id->Text(), "JZ");
    EXPECT_EQ(dialog->Excerpta->Text(), "新的名称") << "the name being typed stays";
    EXPECT_TRUE(dialog->BtnErase->Enabled());
    // In the reading dialog a double click confirms at once. Here that would overwrite the
    // selected template without a further question.
    dialog->MacroList->UserDblClickItem(ListItem(dialog, "JZ"));
    EXPECT_EQ(dialog->ModalResult, mrNone) << "a double click only selects when storing";
    dialog->BtnOk->UserClick();
    return static_cast<int>(dialog->ModalResult);
  });
  UserButton(screen->SaveMacro);
  EXPECT_EQ(MacroTable(),
            (std::vector<std::string>{
                "01|JZ|新的名称|Item.1=5501\r\nCurrency.1=RMB\r\nDataMark.1=0\r\nItem.2=1001\r\nCurrency.2=RMB\r\n"
                "DataMark.2=0\r\nRowCount=2\r\n|tester|" +
                    std::to_string(PeriodIndex(2008, 4)) + "|",
                "01|ZZ|另一个|RowCount=0\r\n|someone|0|"}))
      << "replaced: lines, name and author; ReadMonth kept";
}

TEST_P(Templates, ACodeOrNameTooWideIsRefusedAndSaysWhy) {
  auto* screen = NewVoucher(4);
  screen->V_Excerpta->UserFocus();
  // Twenty characters that count as two each make 40, the most the summary takes. As a template
  // name the same text is too wide, since the refusal names a limit of 36.
  screen->V_Excerpta->UserType("一二三四五六七八九十一二三四五六七八九十");  // 40 wide: fits the summary
  PutLine(screen, "5501");
  PutLine(screen, "1001");
  StoreTemplate(screen, "AB");
  EXPECT_TRUE(MacroTable().empty());
  ASSERT_EQ(host->Errors.size(), 1u);
  EXPECT_NE(host->Errors[0].Message.Pos("36"), 0) << host->Errors[0].Message;
  // Typed in code, a code is cut at the box's width; a code put there otherwise is refused.
  AnswerMacro([](TMacroDialog* dialog) {
    dialog->Excerpta->SetText("短名");
    // Setting the text from code goes past the limit that applies to typing, so the five
    // characters reach the check behind OK. The name is short here, which leaves the code as the
    // reason for the refusal.
    dialog->Macro_Id->SetText("ABCDE");
    dialog->BtnOk->UserClick();
    return static_cast<int>(dialog->ModalResult);
  });
  UserButton(screen->SaveMacro);
  EXPECT_TRUE(MacroTable().empty());
  ASSERT_EQ(host->Errors.size(), 2u);
  EXPECT_NE(host->Errors[1].Message.Pos("ABCDE"), 0);
  // With fitting texts it is stored, and a voucher without a resolved line gives RowCount 0 only.
  screen->GridDataSet->First();
  while (!screen->GridDataSet->IsEmpty()) screen->GridDataSet->Delete();
  // Both accounts are unknown, so the stored text has no numbered lines at all and consists of the
  // count 0.
  PutLine(screen, "7777");
  PutLine(screen, "7778");
  StoreTemplate(screen, "AB", "名称");
  ASSERT_EQ(MacroTable().size(), 1u);
  EXPECT_EQ(MacroTable()[0], "01|AB|名称|RowCount=0\r\n|tester|0|");
}

TEST_P(Templates, ABlankCodeCannotBeConfirmedAndAFailedWriteLeavesTheTableAsItWas) {
  PutTemplate("JZ", "旧名", "RowCount=0\r\n");
  auto* screen = NewVoucher(4);
  screen->V_Excerpta->UserFocus();
  screen->V_Excerpta->UserType("新名");
  PutLine(screen, "5501");
  PutLine(screen, "1001");
  AnswerMacro([](TMacroDialog* dialog) {
    dialog->Macro_Id->UserFocus();
    // Blanks alone must not enable OK. The code would be trimmed to nothing, since the stored form
    // has no blanks around it.
    dialog->Macro_Id->UserType("  ");
    EXPECT_FALSE(dialog->BtnOk->Enabled()) << "blank code";
    dialog->Macro_Id->SelectAll();
    dialog->Macro_Id->UserType("JZ");
    dialog->Excerpta->UserFocus();
    dialog->Excerpta->SelectAll();
    dialog->Excerpta->UserType(" ");
    EXPECT_FALSE(dialog->BtnOk->Enabled()) << "blank name";
    dialog->Excerpta->SelectAll();
    dialog->Excerpta->UserType("新名");
    EXPECT_TRUE(dialog->BtnOk->Enabled());
    dialog->BtnOk->UserClick();
    return static_cast<int>(dialog->ModalResult);
  });
  // The server refuses the write.
  if (db.Server() == zeltest::Server::SQLite) {
    // The trigger fires on UPDATE because a template with this code exists already and storing
    // replaces it. SQLite raises the error inside the trigger body, while PostgreSQL needs a
    // function that the trigger calls.
    host->Sql("CREATE TRIGGER refuse_macro BEFORE UPDATE ON QM_A_MACRO BEGIN SELECT RAISE(ABORT, 'refused'); END");
  } else {
    host->Sql(
        "CREATE FUNCTION refuse_macro() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'refused'; "
        "END $$");
    host->Sql("CREATE TRIGGER refuse_macro BEFORE UPDATE ON QM_A_MACRO FOR EACH ROW EXECUTE FUNCTION refuse_macro()");
  }
  // Taken after the trigger is in place and just before the store, so that equality afterwards
  // means the refused write left no trace, not even a removed old row.
  auto before = MacroTable();
  UserButton(screen->SaveMacro);
  EXPECT_EQ(MacroTable(), before);
  ASSERT_EQ(host->Errors.size(), 1u);
  EXPECT_NE(host->Errors[0].Message.Pos("refused"), 0) << host->Errors[0].Message;
}

TEST_P(Templates, ErasingRemovesAtOnceAndATemplateErasedMeanwhileOnlyRefreshesTheList) {
  PutTemplate("A1", "一", "RowCount=0\r\n");
  PutTemplate("B2", "二", "RowCount=0\r\n");
  PutTemplate("C3", "三", "RowCount=0\r\n");
  auto* screen = NewVoucher(4);
  screen->V_Excerpta->UserFocus();
  screen->V_Excerpta->UserType("x");
  PutLine(screen, "5501");
  PutLine(screen, "1001");
  // Erasing takes effect inside the dialog and is not tied to its result: the dialog is cancelled
  // at the end, and A1 stays erased all the same.
  AnswerMacro([this](TMacroDialog* dialog) {
    dialog->MacroList->UserSelect(ListItem(dialog, "A1"));
    dialog->BtnErase->UserClick();
    EXPECT_EQ(Listed(dialog), (std::vector<std::string>{"B2", "C3"}));
    EXPECT_FALSE(dialog->BtnErase->Enabled());
    // Another user erases C3 while the list still shows it.
    host->Sql("DELETE FROM QM_A_MACRO WHERE Id = 'C3'");
    dialog->MacroList->UserSelect(ListItem(dialog, "C3"));
    // The row is gone already, so this erase finds nothing to delete. The list is read again and
    // drops C3, and no error reaches the host.
    dialog->BtnErase->UserClick();
    EXPECT_EQ(Listed(dialog), (std::vector<std::string>{"B2"}));
    dialog->BtnCancel->UserClick();
    return static_cast<int>(dialog->ModalResult);
  });
  UserButton(screen->SaveMacro);
  EXPECT_EQ(MacroTable(), (std::vector<std::string>{"01|B2|二|RowCount=0\r\n|someone|0|"}));
  EXPECT_TRUE(host->Errors.empty());
}

TEST_P(Templates, AStoreThatCannotReadTheTableStoresNothingAndDisablesTheButton) {
  auto* screen = NewVoucher(4);
  screen->V_Excerpta->UserFocus();
  screen->V_Excerpta->UserType("x");
  PutLine(screen, "5501");
  PutLine(screen, "1001");
  // Pos counts from 1 and gives 0 when the text is not found, so the test for more than 0 picks
  // out the statements that contain it. The table helper used below names its columns and does not
  // match.
  host->Script.FailStatement = [](const AnsiString& s) { return s.Pos("SELECT * FROM QM_A_MACRO") > 0; };
  StoreTemplate(screen, "AB");
  EXPECT_TRUE(MacroTable().empty());
  EXPECT_FALSE(ToolOn(screen->SaveMacro, tbUserButton));
}

// ---------------------------------------------------------------------------------------------
// Reading

TEST_P(Templates, TheFilterListsWhatWasNotReadInTheVouchersMonthAndIsKept) {
  // The two templates differ in the read month alone: A1 was read in April, the month of the first
  // voucher, and B2 never.
  PutTemplate("A1", "四月读过", "Item.1=5501\r\nDataMark.1=1\r\nRowCount=1\r\n", PeriodIndex(2008, 4));
  PutTemplate("B2", "没读过", "Item.1=5501\r\nDataMark.1=1\r\nRowCount=1\r\n");
  auto* screen = NewVoucher(4);
  AnswerMacro([](TMacroDialog* dialog) {
    EXPECT_TRUE(dialog->NotReadOnly->Visible());
    EXPECT_FALSE(dialog->BtnErase->Visible());
    EXPECT_FALSE(dialog->NotReadOnly->Checked());
    EXPECT_EQ(Listed(dialog), (std::vector<std::string>{"A1", "B2"}));
    dialog->NotReadOnly->UserClick();
    EXPECT_EQ(Listed(dialog), (std::vector<std::string>{"B2"})) << "A1 was read in April";
    dialog->BtnCancel->UserClick();
    return static_cast<int>(dialog->ModalResult);
  });
  UserButton(screen->ReadMacro);
  // The box keeps its state on the screen even though the dialog was cancelled, and the next
  // dialog starts with it.
  EXPECT_TRUE(screen->MacroFilter);
  EXPECT_EQ(host->Sql("SELECT ReadMonth FROM QM_A_MACRO WHERE Id = 'B2'").Rows[0][0].AsInteger(), 0)
      << "cancelling reads nothing";

  // May, on the same screen: the box starts ticked; A1 (read in April) is listed again.
  Open(screen, "01", 2008, 5);
  // The filter compares with the month of the voucher now on the screen. A1 carries April and the
  // voucher is in May, so A1 counts as not read and is listed although the box is ticked.
  AnswerMacro([](TMacroDialog* dialog) {
    EXPECT_TRUE(dialog->NotReadOnly->Checked());
    EXPECT_EQ(Listed(dialog), (std::vector<std::string>{"A1", "B2"}));
    dialog->MacroList->UserDblClickItem(ListItem(dialog, "A1"));
    EXPECT_EQ(dialog->Excerpta->Text(), "四月读过");
    return static_cast<int>(dialog->ModalResult);
  });
  UserButton(screen->ReadMacro);
  // The May balance of 5501 is 100.0099 on the debit side, so the line clears 100.00 on the credit
  // side.
  EXPECT_EQ(Lines(screen), (std::vector<Row>{R("5501", "", "", 1, "0", "100.00")}));
  EXPECT_EQ(host->Sql("SELECT ReadMonth FROM QM_A_MACRO WHERE Id = 'A1'").Rows[0][0].AsInteger(), PeriodIndex(2008, 5));
  Open(screen, "01", 2008, 5);
  AnswerMacro([](TMacroDialog* dialog) {
    EXPECT_EQ(Listed(dialog), (std::vector<std::string>{"B2"})) << "A1 is read in May now";
    // Takes the tick away and cancels, which shows that switching the filter off is remembered in
    // the same way as switching it on.
    dialog->NotReadOnly->UserClick();
    dialog->BtnCancel->UserClick();
    return static_cast<int>(dialog->ModalResult);
  });
  UserButton(screen->ReadMacro);
  EXPECT_FALSE(screen->MacroFilter);
}

// One template text read into a new May voucher.
struct ReadCase {
  const char* Name;
  // The stored DataRows text exactly as the table holds it, so a case can contain forms that the
  // screen itself would not write.
  AnsiString Text;
  std::vector<Row> Lines;
};

// The kind decides which "*" is expanded: kind 2 lists sub-items, kind 3 sections, kind 6
// sub-items on a foreign currency line, while kind 1 keeps the line whole. A "*" that the kind
// does not clear stays open on the lines.
TEST_P(Templates, StarLinesExpandAlongTheDimensionTheirKindClears) {
  // Sub-item 01 holds 1000.00 + 250.50 = 1250.50 and 03 holds 120.00 - 300.1234 = -180.1234, cut
  // to 180.12 on the debit side. Section S2 holds 250.50 - 300.1234 = -49.6234, cut to 49.62. The
  // whole account is 1070.3766, cut to 1070.37. A fixed section selects which sub-items are
  // listed, but kind 2 still clears the whole sub-item, so 01 shows 1250.50 in S2 as well.
  const std::vector<ReadCase> cases = {
      {"kind 2 on */* clears each sub-item once; the section stays open",
       "Item.1=6602\r\nSubItem.1=*\r\nSection.1=*\r\nDataMark.1=2\r\nRowCount=1\r\n",
       {R("6602", "01", "*", 2, "0", "1250.50"), R("6602", "03", "*", 2, "180.12", "0")}},
      {"kind 3 with a fixed sub-item lists the sections of that sub-item and clears each section",
       "Item.1=6602\r\nSubItem.1=01\r\nSection.1=*\r\nDataMark.1=3\r\nRowCount=1\r\n",
       {R("6602", "01", "S1", 3, "0", "1120.00"), R("6602", "01", "S2", 3, "49.62", "0")}},
      {"kind 2 with a fixed section lists the sub-items with a balance in it",
       "Item.1=6602\r\nSubItem.1=*\r\nSection.1=S2\r\nDataMark.1=2\r\nRowCount=1\r\n",
       {R("6602", "01", "S2", 2, "0", "1250.50"), R("6602", "03", "S2", 2, "180.12", "0")}},
      {"kind 1 does not expand: the whole account",
       "Item.1=6602\r\nSubItem.1=*\r\nSection.1=*\r\nDataMark.1=1\r\nRowCount=1\r\n",
       {R("6602", "*", "*", 1, "0", "1070.37")}},
      {"no sub-item with a balance: one open line without amounts",
       "Item.1=2241\r\nSubItem.1=*\r\nDataMark.1=2\r\nRowCount=1\r\n",
       {R("2241", "", "", 0, "0", "0")}},
      {"kind 6 on an exchange line: sub-items with an exchange difference, at rate 1 without a rate",
       "Item.1=1122\r\nSubItem.1=*\r\nCurrency.1=USD\r\nDataMark.1=6\r\nRowCount=1\r\n",
       {R("1122", "C1", "", 6, "0", "600.00")}},
      {"kind 6 elsewhere computes as kind 1, once",
       "Item.1=6602\r\nSubItem.1=*\r\nSection.1=*\r\nDataMark.1=6\r\nRowCount=1\r\n",
       {R("6602", "*", "*", 6, "0", "1070.37")}},
      {"only the last kind-127 line carries the difference",
       "Item.1=5501\r\nDataMark.1=127\r\nItem.2=1002\r\nDataMark.2=1\r\nItem.3=4103\r\nDataMark.3=127\r\nRowCount="
       "3\r\n",
       {R("5501", "", "", 0, "0", "0"), R("1002", "", "", 1, "1000.00", "0"), R("4103", "", "", 127, "0", "1000.00")}},
      {"a number without its Item line is skipped",
       "Item.1=5501\r\nDataMark.1=1\r\nSubItem.2=x\r\nDataMark.2=1\r\nItem.3=1002\r\nDataMark.3=1\r\nRowCount=3\r\n",
       {R("5501", "", "", 1, "0", "100.00"), R("1002", "", "", 1, "1000.00", "0")}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Leaves the case's template as the only one in the dialog and frees the code "T" for the next
    // insert.
    host->Sql("DELETE FROM QM_A_MACRO");
    PutTemplate("T", "模板", c.Text);
    ExpectReadIntoMay("T", c.Lines);
  }
}

// The rate is the latest one not later than the voucher's month. For May that is March's 6.8, and
// June's 9 is ignored. A later 0 in May replaces the 6.8 and counts as 1; the search does not go
// back to the last rate above zero.
TEST_P(Templates, KindSixTakesTheLatestRateAtOrBeforeTheMonth) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, const char*>> rates;  // (month of 2008, rate)
    std::vector<Row> lines;
  };
  const Case cases[] = {
      // C1: 700 − 100 × 6.8 = 20.00; C2: 50 − 50 × 6.8 = −290.00.
      {"March's rate, June's comes later",
       {{3, "6.8"}, {6, "9"}},
       {R("1122", "C1", "", 6, "0", "20.00"), R("1122", "C2", "", 6, "290.00", "0")}},
      // C1: 700 − 100 × 1 = 600.00; C2: 50 − 50 × 1 = 0, nothing to clear.
      {"a latest rate of 0 counts as 1", {{3, "6.8"}, {5, "0"}}, {R("1122", "C1", "", 6, "0", "600.00")}},
  };
  PutTemplate("T", "汇兑", "Item.1=1122\r\nSubItem.1=*\r\nCurrency.1=USD\r\nDataMark.1=6\r\nRowCount=1\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the rates of the case before, which could otherwise be the latest for May.
    host->Sql("DELETE FROM QM_A_CURRRATE");
    for (auto [month, rate] : c.rates)
      host->Sql("INSERT INTO QM_A_CURRRATE (Inc, Id, IsYear, IsMonth, ExRate) VALUES (1, 'USD', 2008, ?, " +
                    AnsiString(rate) + ")",
                {Variant(month)});
    ExpectReadIntoMay("T", c.lines);
  }
}

// Inserted out of order and in mixed case on purpose. Capitals come before small letters, so "a2"
// stands after "Z9", and the order must be the same on both servers even if they sort text
// differently.
TEST_P(Templates, TheListIsInCodeOrder) {
  for (const char* code : {"Z9", "a2", "M5", "A1"}) PutTemplate(code, code, "RowCount=0\r\n");
  auto* screen = NewVoucher(5);
  std::vector<std::string> listed;
  // Captures the list by reference, which works because the dialog runs within the button click
  // below, while the variable still exists. The codes are copied out, since the dialog is not kept
  // for later checks.
  AnswerMacro([&listed](TMacroDialog* dialog) {
    listed = Listed(dialog);
    return static_cast<int>(mrCancel);
  });
  UserButton(screen->ReadMacro);
  EXPECT_EQ(listed, (std::vector<std::string>{"A1", "M5", "Z9", "a2"}));
}

// Reads texts that are broken in various ways and expects three things of each: the lines that can
// be made out, the accounts that do not resolve left marked as such, and no change in the database
// except the template's read month.
TEST_P(Templates, DamagedTextsReadWithoutHarmAndStoreOnlyTheReadMonth) {
  // RowCount limits the numbers that count and does not say how many lines follow: with 2147483647
  // only numbers 1 and 7 have an Item, so two lines result. Without a usable positive count there
  // are none. A code that does not fit its column is dropped and the line is kept, so 55011 leaves
  // an empty account.
  const std::vector<ReadCase> cases = {
      {"a huge RowCount",
       "Item.1=5501\r\nDataMark.1=1\r\nItem.7=1002\r\nRowCount=2147483647\r\n",
       {R("5501", "", "", 1, "0", "100.00"), R("1002", "", "", 0, "0", "0")}},
      {"RowCount not a number", "Item.1=5501\r\nRowCount=drei\r\n", {}},
      {"negative RowCount", "Item.1=5501\r\nRowCount=-3\r\n", {}},
      {"no RowCount", "Item.1=5501\r\nDataMark.1=1\r\n", {}},
      {"a foreign kind reads as typed",
       "Item.1=5501\r\nDataMark.1=99\r\nItem.2=1002\r\nDataMark.2=x\r\nRowCount=2\r\n",
       {R("5501", "", "", 0, "0", "0"), R("1002", "", "", 0, "0", "0")}},
      {"names in any case, the first of a name wins",
       "item.1=5501\r\nITEM.1=1002\r\ndatamark.1=1\r\nrowcount=1\r\n",
       {R("5501", "", "", 1, "0", "100.00")}},
      {"numbers written otherwise are no lines", "Item.01=5501\r\nItem.0=5501\r\nItem.-1=5501\r\nRowCount=5\r\n", {}},
      {"an unknown account stays unresolved",
       "Item.1=9999\r\nDataMark.1=1\r\nRowCount=1\r\n",
       {R("9999", "", "", 0, "0", "0")}},
      {"a code too wide for its column is kept out",
       "Item.1=55011\r\nDataMark.1=1\r\nItem.2=6602\r\nSubItem.2=012345678\r\nDataMark.2=2\r\nRowCount=2\r\n",
       {R("", "", "", 0, "0", "0"), R("6602", "", "", 0, "0", "0")}},
      {"lines without a name, an empty text", "garbage\r\n=\r\n\r\n", {}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.Name);
    host->Sql("DELETE FROM QM_A_MACRO");
    PutTemplate("T", "坏的", c.Text);
    auto before = MacroTable();
    auto* screen = NewVoucher(5);
    ReadTemplate(screen, "T");
    EXPECT_EQ(Lines(screen), c.Lines);
    for (int r = 1; r <= screen->GridDataSet->RecordCount(); ++r) {
      screen->GridDataSet->SetRecNo(r);
      AnsiString item = screen->GridDataSet->FieldByName("Item")->AsString();
      // Leaves out the two accounts that exist and need no further codes. The lines of the other
      // accounts must still have the lowest bit of RowDone set, which marks them as not resolved.
      if (item != "5501" && item != "1002") {
        EXPECT_NE(screen->GridDataSet->FieldByName("RowDone")->AsInteger() & 1, 0) << "line " << r << " resolved";
      }
    }
    auto after = MacroTable();
    ASSERT_EQ(after.size(), 1u);
    // The text before ends in "0|", the read month of a template never read. Cutting two
    // characters and adding May's index gives the expected row, so a change in another column
    // would show.
    EXPECT_EQ(after[0], before[0].substr(0, before[0].size() - 2) + std::to_string(PeriodIndex(2008, 5)) + "|");
    // Reading fills the screen alone. Nothing may reach the books before the user saves.
    EXPECT_TRUE(host->Sql("SELECT * FROM QM_A_BOOKS").Rows.empty());
    screen->Modified = false;
    delete screen;
  }
}

TEST_P(Templates, ATemplateGoneMeanwhileLeavesTheVoucherWithoutLines) {
  PutTemplate("T", "模板", "Item.1=5501\r\nDataMark.1=1\r\nRowCount=1\r\n");
  auto* screen = NewVoucher(5);
  screen->V_Excerpta->UserFocus();
  screen->V_Excerpta->UserType("原摘要");
  // The template is deleted while the dialog still lists it, so the confirmation returns a code
  // that has no row any more. The summary typed before must stay, and the grid ends up without
  // lines.
  AnswerMacro([this](TMacroDialog* dialog) {
    host->Sql("DELETE FROM QM_A_MACRO");
    dialog->MacroList->UserDblClickItem(ListItem(dialog, "T"));
    return static_cast<int>(dialog->ModalResult);
  });
  UserButton(screen->ReadMacro);
  EXPECT_EQ(screen->V_Excerpta->Text(), "原摘要");
  EXPECT_EQ(screen->GridDataSet->RecordCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Automatic amounts

struct AutoCase {
  const char* Name;
  const char* Item;
  const char* Sub;
  const char* Sec;
  const char* Curr;
  const char* Rate;  // the line's rate; "" keeps the row fill's
  int Kind;
  // What CalcAutoData returns: 0 when the amount was written or the kind recorded, another number
  // for the reason of a refusal.
  int Code;
  const char* DB;
  const char* CR;
  int Macro;                   // the line's kind afterwards
  const char* Quantity = "0";  // the line's quantity afterwards
};

// Calls the calculation directly, one new line per case on the same screen. Lines of earlier cases
// stay in the voucher and do not disturb, as these amounts come from the stored balances and not
// from the other lines.
TEST_P(Templates, CalcAutoDataGivesEachKindsAmountOrRefusesWithItsCode) {
  // Kinds 1 to 5 differ in how much of the line's code selects the balance: for 6602/03/S1 the
  // sub-item gives -180.1234 and the section 1120.00. Kind 6 subtracts quantity times rate, so C1
  // at 6.8 gives 700 - 680 = 20.00. The refusals 16, 17, 18 and 19 name the column that did not
  // resolve, and they leave amounts and kind untouched.
  const std::vector<AutoCase> cases = {
      {"debit balance goes to credit", "6602", "01", "S1", "RMB", "", 1, 0, "0", "1070.37", 1},
      {"credit balance goes to debit", "1002", "", "", "RMB", "", 1, 0, "1000.00", "0", 1},
      {"cut, not rounded", "5501", "", "", "RMB", "", 1, 0, "0", "100.00", 1},
      {"zero balance", "2121", "", "", "RMB", "", 1, 0, "0", "0", 1},
      {"no balance row in the month", "1001", "", "", "RMB", "", 1, 0, "0", "0", 1},
      {"sub-item", "6602", "03", "S1", "RMB", "", 2, 0, "180.12", "0", 2},
      {"section", "6602", "03", "S1", "RMB", "", 3, 0, "0", "1120.00", 3},
      {"sub-item and section", "6602", "03", "S2", "RMB", "", 4, 0, "300.12", "0", 4},
      {"whole posting code", "6602", "01", "S2", "RMB", "", 5, 0, "0", "250.50", 5},
      {"\"*\" sub-item: kind recorded, no amount", "6602", "*", "S1", "RMB", "", 2, 0, "0", "0", 2},
      {"exchange difference at the line's rate", "1122", "C1", "", "USD", "6.8", 6, 0, "0", "20.00", 6},
      {"rate 0 counts as 1", "1122", "C1", "", "USD", "0", 6, 0, "0", "600.00", 6},
      // −11.35 − 1.0001 × 0.9999 = −12.34999999: cut from the exact value, not from a rounded one.
      {"the exchange difference is exact before the cut", "1122", "C3", "", "USD", "0.9999", 6, 0, "12.34", "0", 6},
      {"kind 6 on a home-currency line is kind 1", "5501", "", "", "RMB", "", 6, 0, "0", "100.00", 6},
      {"a foreign line's quantity stands on the amount's side", "1122", "C1", "", "USD", "", 2, 0, "0", "700.00", 2,
       "100"},
      {"a stock credit balance, cleared on the debit side with its quantity", "1201", "", "", "RMB", "", 1, 0, "300.00",
       "0", 1, "5"},
      {"a home-currency line keeps its quantity", "2241", "B1", "", "RMB", "", 2, 0, "0", "40.00", 2, "0"},
      {"account not resolved", "9999", "", "", "RMB", "", 1, 16, "0", "0", 0},
      {"sub-item not resolved", "6602", "99", "S1", "RMB", "", 2, 17, "0", "0", 0},
      {"section not resolved", "6602", "01", "S9", "RMB", "", 3, 18, "0", "0", 0},
      {"currency needed, a column not resolved", "1122", "C1", "", "EUR", "", 5, 19, "0", "0", 0},
  };
  host->Sql("INSERT INTO QM_A_SUBITEM (Inc, Item, Id, Name) VALUES (1, '1122', 'C3', 'C3')");
  // With the product rounded to four decimals first, 1.0001 × 0.9999 would be 1.0000 and the
  // result 12.35. The exact 0.99999999 keeps the sum just below that, so the cut gives 12.34.
  Balance("1122", "C3", "", "USD", "0", "-11.35", "1.0001");
  // Amount and quantity are both negative here. Clearing on the debit side turns both round, which
  // gives 300.00 with a quantity of 5.
  Balance("1201", "", "", "RMB", "0", "-300", "-5");
  // The balance has a quantity of 4, but the account is neither a stock account nor in a foreign
  // currency, so the line's own quantity of 0 has to stay.
  Balance("2241", "B1", "", "RMB", "0", "40", "4");
  auto* screen = NewVoucher(5);
  for (const AutoCase& c : cases) {
    SCOPED_TRACE(c.Name);
    int r = PutLine(screen, c.Item, c.Sub, c.Sec, c.Curr);
    screen->GridDataSet->SetRecNo(r);
    // The row fill has set a rate already, so a case that wants its own must write it afterwards.
    // An empty text leaves the filled rate alone.
    if (*c.Rate) {
      screen->GridDataSet->Edit();
      screen->GridDataSet->FieldByName("ExRate")->SetAsCurrency(Money(c.Rate));
      screen->GridDataSet->Post();
    }
    EXPECT_EQ(screen->CalcAutoData(c.Kind), c.Code);
    // Sets the line again before reading, so the checks do not depend on where the calculation
    // left the cursor.
    screen->GridDataSet->SetRecNo(r);
    EXPECT_EQ(screen->GridDataSet->FieldByName("DBAmount")->AsCurrency(), Money(c.DB));
    EXPECT_EQ(screen->GridDataSet->FieldByName("CRAmount")->AsCurrency(), Money(c.CR));
    EXPECT_EQ(screen->GridDataSet->FieldByName("Macro_Id")->AsInteger(), c.Macro);
    EXPECT_EQ(screen->GridDataSet->FieldByName("Quantity")->AsCurrency(), Money(c.Quantity));
    // The calculation must have posted its change. A line left in edit state would be altered by
    // whatever is written next.
    EXPECT_EQ(screen->GridDataSet->State(), dsBrowse);
  }
}

TEST_P(Templates, CalcAutoDataCodesOfTheTableTheQueryAndNothingToDo) {
  auto* screen = Launch<TVoucherEdit>(VoucherEditForm);
  EXPECT_EQ(screen->CalcAutoData(1), 1) << "no voucher loaded";
  Open(screen, "01", 2008, 5);
  int r = PutLine(screen, "2121");
  screen->GridDataSet->Last();
  // Last alone stands on the last record. The extra Next steps past it and sets Eof, the state for
  // which code 2 is expected.
  screen->GridDataSet->Next();
  ASSERT_TRUE(screen->GridDataSet->Eof());
  EXPECT_EQ(screen->CalcAutoData(1), 2);
  screen->GridDataSet->First();
  screen->GridDataSet->SetRecNo(r);
  EXPECT_EQ(screen->CalcAutoData(1), 0);
  // The balance of 2121 is zero, so a second run finds the kind recorded and the amount already
  // right, and says so with 8 instead of writing again.
  EXPECT_EQ(screen->CalcAutoData(1), 8) << "same kind, same amount";
  // A balance with more decimals is cut and written again: never "nothing to do".
  int cut = PutLine(screen, "5501");
  screen->GridDataSet->SetRecNo(cut);
  EXPECT_EQ(screen->CalcAutoData(1), 0);
  EXPECT_EQ(screen->CalcAutoData(1), 0);
  host->Script.FailStatement = [](const AnsiString& s) { return s.Pos("FROM QM_A_BALANCE") > 0; };
  screen->GridDataSet->SetRecNo(r);
  // Asks for kind 2 while the line has kind 1 from before. If the failed query still recorded the
  // kind, the check that follows would find 2.
  EXPECT_EQ(screen->CalcAutoData(2), 256);
  EXPECT_EQ(screen->GridDataSet->FieldByName("Macro_Id")->AsInteger(), 1) << "the line is left as it was";
}

TEST_P(Templates, TheDifferenceLineFollowsTheOthersAndMovesWhenAnotherTakesIt) {
  auto* screen = NewVoucher(5);
  TypeVoucher(screen, "差额", {{"5501", "500", ""}});
  PutLine(screen, "4103");
  Choose(screen, 1, screen->VoucherBalance);
  // The one typed line has 500 on the debit side, so the difference goes to the credit side of the
  // other.
  EXPECT_EQ(Lines(screen), (std::vector<Row>{R("5501", "", "", 0, "500", "0"), R("4103", "", "", 127, "0", "500.00")}));
  EXPECT_EQ(screen->AutoRow, 2);
  // The typed amount changes: the difference line follows.
  ASSERT_TRUE(screen->DataGrid->UserEnterCell(cDB, 0, "600"));
  EXPECT_EQ(Lines(screen)[1], R("4103", "", "", 127, "0", "600.00"));
  // A third line takes the difference: the second keeps its amount as a typed line.
  PutLine(screen, "1001");
  Choose(screen, 2, screen->VoucherBalance);
  // A voucher has one difference line at a time. The second line falls back to kind 0 and keeps
  // its 600.00, and since the voucher balances with it, the new difference line starts at zero.
  EXPECT_EQ(Lines(screen), (std::vector<Row>{R("5501", "", "", 0, "600", "0"), R("4103", "", "", 0, "0", "600.00"),
                                             R("1001", "", "", 127, "0", "0")}));
  EXPECT_EQ(screen->AutoRow, 3);
  // Another kind on the difference line ends it.
  Choose(screen, 2, screen->ItemBalance);
  // 0 means that no line takes the difference. From here on a changed amount is no longer balanced
  // by itself.
  EXPECT_EQ(screen->AutoRow, 0);
  EXPECT_EQ(Lines(screen)[2].Kind, 1);
}

// What the menu offers on a line.
struct MenuCase {
  const char* Name;
  const char* Item;
  const char* Sub;
  const char* Sec;
  const char* Curr;
  // The kind already on the line when the menu opens. It decides which entry is ticked.
  int Kind;
  // The first flag is about being enabled, since the entry for the account balance is shown in
  // each case. The other five are about being visible.
  bool ItemOn, SubShown, SecShown, SubSecShown, CurrShown, ExchShown;
  // The component name of the ticked entry, by which the form finds it.
  const char* Checked;
};

// An entry is shown when the line's codes let its balance be computed. A "*" counts as a known
// code, an unknown code hides the entries that need it. When the line's kind has no visible entry,
// as with kind 3 on an account without sections, the tick goes to the typed entry.
TEST_P(Templates, TheMenuShowsTheKindsThatFitTheLine) {
  const std::vector<MenuCase> cases = {
      {"account not resolved", "9999", "", "", "RMB", 0, false, false, false, false, false, false, "UserInput"},
      {"sub-items and sections", "6602", "01", "S1", "RMB", 3, true, true, true, true, false, false, "SectionBalance"},
      {"\"*\" sub-item counts as known", "6602", "*", "S1", "RMB", 0, true, true, true, true, false, false,
       "UserInput"},
      {"sub-item not resolved", "6602", "99", "S1", "RMB", 0, true, false, true, false, false, false, "UserInput"},
      {"sub-items only; a hidden kind checks the typed entry", "2211", "A1", "", "RMB", 3, true, true, false, false,
       false, false, "UserInput"},
      {"foreign currency", "1122", "C1", "", "USD", 6, true, true, false, false, true, true, "ExchangeBalance"},
      {"foreign currency, sub-item open", "1122", "C9", "", "USD", 127, true, false, false, false, false, true,
       "VoucherBalance"},
  };
  auto* screen = NewVoucher(5);
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.Name);
    int r = PutLine(screen, c.Item, c.Sub, c.Sec, c.Curr);
    screen->GridDataSet->SetRecNo(r);
    screen->GridDataSet->Edit();
    // Writes the kind straight into the line instead of choosing it, because some cases need a
    // kind that the menu would not offer there.
    screen->GridDataSet->FieldByName("Macro_Id")->SetAsInteger(c.Kind);
    screen->GridDataSet->Post();
    ASSERT_TRUE(RightClickAmount(screen, r - 1));
    EXPECT_TRUE(screen->ItemBalance->Visible());
    EXPECT_EQ(screen->ItemBalance->Enabled(), c.ItemOn);
    EXPECT_EQ(screen->SubItemBalance->Visible(), c.SubShown);
    EXPECT_EQ(screen->SectionBalance->Visible(), c.SecShown);
    EXPECT_EQ(screen->SubSecBalance->Visible(), c.SubSecShown);
    EXPECT_EQ(screen->CurrencyBalance->Visible(), c.CurrShown);
    EXPECT_EQ(screen->ExchangeBalance->Visible(), c.ExchShown);
    for (TMenuItem* entry : {screen->UserInput, screen->VoucherBalance})
      EXPECT_TRUE(entry->Visible() && entry->Enabled());
    TMenuItem* checked = dynamic_cast<TMenuItem*>(screen->FindComponent(c.Checked));
    ASSERT_TRUE(checked);
    EXPECT_TRUE(checked->Checked());
    // Counts the ticks over the whole menu. All cases use the same menu, so a tick left over from
    // the line before would make it two.
    int marks = 0;
    for (int i = 0; i < screen->SelectAutoData->Items()->Count(); ++i)
      marks += screen->SelectAutoData->Items()->Items(i)->Checked();
    EXPECT_EQ(marks, 1);
  }
}

TEST_P(Templates, OnlyARightClickOnTheCurrentAmountCellOpensTheMenu) {
  auto* screen = NewVoucher(5);
  PutLine(screen, "5501");
  PutLine(screen, "1002");
  TDBGridEh* grid = screen->DataGrid;
  // A reference and not a copy, so the later comparisons see the current count.
  const int& popups = screen->SelectAutoData->PopupCount;
  EXPECT_FALSE(RightClickAmount(screen, 0, cQuantity)) << "quantity cell";
  EXPECT_TRUE(RightClickAmount(screen, 0, cCR));
  int before = popups;
  grid->UserClickCell(cDB, 0);
  // The rectangle belongs to the cell that the click has just made current. The mouse events below
  // are sent without another click, so the current cell stays the same and only button and
  // position vary.
  TRect cell = grid->CellRect(grid->Col(), grid->Row());
  grid->UserMouseUp(mbLeft, {}, cell.Left + 3, cell.Top + 3);
  EXPECT_EQ(popups, before) << "a left click";
  // Two pixels beyond the right edge is outside. The last check uses the right and bottom edges
  // themselves, which still belong to the cell.
  grid->UserMouseUp(mbRight, {}, cell.Right + 2, cell.Top + 3);
  EXPECT_EQ(popups, before) << "outside the current cell";
  // The same column one row further down: an amount cell too, but not the current one.
  TRect other = grid->CellRect(grid->Col(), grid->Row() + 1);
  grid->UserMouseUp(mbRight, {}, other.Left + 3, other.Top + 3);
  EXPECT_EQ(popups, before) << "the amount cell of another line";
  grid->UserMouseUp(mbRight, {}, cell.Right, cell.Bottom);
  EXPECT_EQ(popups, before + 1) << "edges count";
}

// Two ways lead to automatic amounts and templates, the grid's mouse handler and the button on the
// host's toolbar. Without the right neither is set up, so there is nothing to disable later.
TEST_P(Templates, AUserWithoutEditRightGetsNoMenu) {
  host->Script.DeniedRights = {"Edit"};
  auto* screen = Launch<TVoucherFormat>(VoucherQueryForm);
  EXPECT_FALSE(screen->DataGrid->OnMouseUp);
  EXPECT_EQ(std::count(host->UserButtons.begin(), host->UserButtons.end(), screen->SaveMacro), 0);
}

// ---------------------------------------------------------------------------------------------
// The DataRows text as another unit reads and writes it

TEST(MacroDataRows, WritesTheFormatExactlyAndReadsItBack) {
  std::vector<TMacroRow> rows(2);
  rows[0].Item = "101";
  rows[0].Curr_Id = "A";
  rows[1].Item = "102";
  rows[1].Sub_Id = "*";
  rows[1].Curr_Id = "A";
  rows[1].Macro_Id = 2;
  AnsiString text = WriteMacroDataRows(rows);
  EXPECT_EQ(text,
            "Item.1=101\r\nCurrency.1=A\r\nDataMark.1=0\r\nItem.2=102\r\nSubItem.2=*\r\nCurrency.2=A\r\n"
            "DataMark.2=2\r\nRowCount=2\r\n");
  std::vector<TMacroRow> back = ReadMacroDataRows(text);
  ASSERT_EQ(back.size(), 2u);
  // The index is the number in the text, counted from 1, and not the position in the vector, so a
  // text with gaps keeps its numbering.
  EXPECT_EQ(back[1].Index, 2);
  EXPECT_EQ(back[1].Sub_Id, "*");
  EXPECT_EQ(back[1].Macro_Id, 2);
  // Writing what was read must give the same text, so reading and writing again changes nothing in
  // a stored template.
  EXPECT_EQ(WriteMacroDataRows(back), text);
  EXPECT_EQ(WriteMacroDataRows({}), "RowCount=0\r\n");
}

// Applies to the parameterised suite alone. The test of the text format above is a plain one and
// runs once, not once per server.
ZEL_INSTANTIATE_BOTH_SERVERS(Templates);

}  // namespace
}  // namespace vstest
