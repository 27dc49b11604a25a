// Code changes on the chart of accounts against a books database: each change is all or nothing
// (a statement refused at any point leaves every table as it was), and after each step the books
// still agree with the journal and the openings.
#include <gtest/gtest.h>

#include <functional>

#include "accounts/Changeitems.h"
#include "ado/Driver.h"
#include "module/codechange/CodeChangeFixture.h"
#include "rtl/Exceptions.h"
#include "vouchers/Macrodialogs.h"

namespace {

using codechange::BooksTest;

class CodeChange : public BooksTest {
 protected:
  // Runs `change` with the n-th statement inside a transaction refused, for n = 1, 2, ... until the
  // change runs through; every refused run must leave the database as it was. Returns the runs.
  int FailEachStatement(const std::function<void()>& change) {
    for (int n = 1; n < 1000; ++n) {
      std::string before = Dump();
      int seen = 0;
      bool fired = false;
      adodriver::SetStatementProbe([&](const AnsiString& sql, bool inTransaction) {
        if (!inTransaction || ++seen != n) return;
        fired = true;
        throw EDatabaseError("refused by the test: " + sql);
      });
      change();
      adodriver::SetStatementProbe(nullptr);
      host->Script.ModalAnswers.clear();
      host->Script.MessageAnswers.clear();
      if (!fired) return n;
      EXPECT_EQ(Dump(), before) << "statement " << n << " refused";
      if (::testing::Test::HasFailure()) return n;
    }
    ADD_FAILURE() << "the change never ran through";
    return 0;
  }

  void SwitchSubItemsOn(const char* account, const char* code) {
    Select(account);
    ShowPage(screen->SubItem);
    host->Script.ModalAnswers.push_back([code](TCustomForm* form) {
      auto* dialog = dynamic_cast<TUpgradeDialog*>(form);
      EXPECT_NE(dialog, nullptr);
      if (!dialog) return static_cast<int>(mrCancel);
      EXPECT_FALSE(dialog->BtnOk->Enabled());
      dialog->ItemId->SetText(code);
      EXPECT_FALSE(dialog->BtnOk->Enabled());
      dialog->ItemName->SetText("项目");
      dialog->ItemNotes->SetText("自动");
      EXPECT_TRUE(dialog->BtnOk->Enabled());
      return static_cast<int>(mrOk);
    });
    screen->UseSubItem->SetChecked(true);
  }

  void SwitchSubItemsOff(const char* account) {
    Select(account);
    ShowPage(screen->SubItem);
    host->Script.MessageAnswers.push_back(IDYES);
    screen->UseSubItem->SetChecked(false);
  }

  // The lines of a template as the voucher screen reads them: "account.sub-item.section" each.
  std::vector<AnsiString> Template(const char* id) {
    std::vector<AnsiString> lines;
    for (const TMacroRow& row :
         ReadMacroDataRows(Column("SELECT DataRows FROM QM_A_MACRO WHERE Id = ?", {Variant(id)}).at(0)))
      lines.push_back(row.Item + "." + row.Sub_Id + "." + row.Sec_Id);
    return lines;
  }

  int Named(const char* item) {
    int n = 0;
    for (const char* table :
         {"QM_A_ITEM", "QM_A_SUBITEM", "QM_A_SECTION", "QM_A_BOOKS", "QM_A_BALANCE", "QM_A_GENERAL", "QM_A_PAGES"}) {
      const char* column = AnsiString(table) == "QM_A_ITEM" ? "Id" : "Item";
      n += Rows(AnsiString("SELECT COUNT(*) FROM ") + table + " WHERE " + column + " = ?", {Variant(item)});
    }
    return n;
  }
  int SubNamed(const char* field, const char* item, const char* code) {
    int n = 0;
    for (const char* table : {"QM_A_BOOKS", "QM_A_BALANCE", "QM_A_PAGES"})
      n += Rows(AnsiString("SELECT COUNT(*) FROM ") + table + " WHERE Item = ? AND " + field + " = ?",
                {Variant(item), Variant(code)});
    return n;
  }
};

TEST_P(CodeChange, AnAccountChangeIsAllOrNothing) {
  Launch();
  int runs = FailEachStatement([&] { ChangeAccount("1002", "1003"); });
  EXPECT_GT(runs, 8);
  EXPECT_EQ(Named("1002"), 0);
  EXPECT_GT(Named("1003"), 10);
  openingTotals["1003"] = openingTotals["1002"];
  openingTotals.erase("1002");
  ExpectBooksAgree();
}

TEST_P(CodeChange, ASubItemRenameIsAllOrNothing) {
  Launch();
  int runs = FailEachStatement([&] { ChangeEntry("1002", screen->SubItem, "01", "03", false); });
  EXPECT_GT(runs, 4);
  EXPECT_EQ(SubNamed("Sub_Id", "1002", "01"), 0);
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM QM_A_SUBITEM WHERE Item = '1002' AND Id = '03'"), 1);
  ExpectBooksAgree();
}

TEST_P(CodeChange, AMergeIsAllOrNothing) {
  Launch();
  int runs = FailEachStatement([&] { ChangeEntry("1002", screen->SubItem, "01", "02", true); });
  EXPECT_GT(runs, 4);
  EXPECT_EQ(SubNamed("Sub_Id", "1002", "01"), 0);
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM QM_A_SUBITEM WHERE Item = '1002' AND Id = '01'"), 0);
  // The other account's sub-item 01 is its own.
  EXPECT_EQ(SubNamed("Sub_Id", "1001", "01"), 3);
  ExpectBooksAgree();
}

TEST_P(CodeChange, ASwitchIsAllOrNothing) {
  Launch();
  int runs = FailEachStatement([&] { SwitchSubItemsOn("5101", "P1"); });
  EXPECT_GT(runs, 4);
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM QM_A_ITEM WHERE Id = '5101' AND IsSub = 1"), 1);
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM QM_A_SUBITEM WHERE Item = '5101' AND Id = 'P1' AND BookCol = 0"), 1);
  runs = FailEachStatement([&] { SwitchSubItemsOff("5101"); });
  EXPECT_GT(runs, 4);
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM QM_A_ITEM WHERE Id = '5101' AND IsSub = 0"), 1);
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM QM_A_SUBITEM WHERE Item = '5101'"), 0);
  ExpectBooksAgree();
}

// The road of a chart that is reorganised: after each step the books agree with the journal.
TEST_P(CodeChange, EveryStepKeepsTheBooksAgreeing) {
  Launch();
  ExpectBooksAgree();

  ChangeAccount("5101", "5102");
  openingTotals["5102"] = openingTotals["5101"];
  openingTotals.erase("5101");
  EXPECT_EQ(Named("5101"), 0);
  EXPECT_NE(screen->FindItemNode(screen->RootNode, "5102"), nullptr);
  EXPECT_EQ(screen->FindItemNode(screen->RootNode, "5101"), nullptr);
  EXPECT_EQ(Column("SELECT ItemList FROM QM_A_VOUCHER ORDER BY Id"),
            (std::vector<AnsiString>{"1001;1002;5102", "5102;1001"}));
  EXPECT_EQ(Template("0001"), (std::vector<AnsiString>{"1002.01.S1", "5102..", "1002.02."}));
  ExpectBooksAgree();

  ChangeEntry("1002", screen->SubItem, "01", "03", false);
  EXPECT_EQ(SubNamed("Sub_Id", "1002", "01"), 0);
  EXPECT_TRUE(screen->SubItemTable->Locate("Id", Variant("03")));
  // The other account's sub-item 01 keeps its code in the templates too.
  EXPECT_EQ(Template("0001"), (std::vector<AnsiString>{"1002.03.S1", "5102..", "1002.02."}));
  EXPECT_EQ(Template("0002"), (std::vector<AnsiString>{"1001.01.", "1002.03.S2"}));
  ExpectBooksAgree();

  ChangeEntry("1002", screen->SubItem, "03", "02", true);
  EXPECT_EQ(Template("0001"), (std::vector<AnsiString>{"1002.02.S1", "5102..", "1002.02."}));
  EXPECT_EQ(SubNamed("Sub_Id", "1002", "03"), 0);
  EXPECT_EQ(Column("SELECT Id FROM QM_A_SUBITEM WHERE Item = '1002'"), (std::vector<AnsiString>{"02"}));
  // 1000.10 + 2000.20 opening of S1 in one row.
  EXPECT_EQ(Column("SELECT Amt_0 FROM QM_A_BALANCE WHERE Item = '1002' AND Sec_Id = 'S1'").size(), 1u);
  ExpectBooksAgree();

  ChangeEntry("1002", screen->Section, "S1", "S2", true);
  EXPECT_EQ(SubNamed("Sec_Id", "1002", "S1"), 0);
  EXPECT_EQ(Column("SELECT ItemList FROM QM_A_BALANCE WHERE Item = '1002'"), (std::vector<AnsiString>{"1002.02.S2"}));
  EXPECT_EQ(Rows("SELECT RecCount FROM QM_A_BALANCE WHERE Item = '1002'"), 4);
  EXPECT_EQ(Template("0001"), (std::vector<AnsiString>{"1002.02.S2", "5102..", "1002.02."}));
  ExpectBooksAgree();

  SwitchSubItemsOn("5102", "P1");
  EXPECT_EQ(SubNamed("Sub_Id", "5102", ""), 0);
  EXPECT_EQ(Template("0001"), (std::vector<AnsiString>{"1002.02.S2", "5102.P1.", "1002.02."}));
  EXPECT_TRUE(screen->UseSubItem->Checked());
  ExpectBooksAgree();
  SwitchSubItemsOff("5102");
  EXPECT_EQ(SubNamed("Sub_Id", "5102", "P1"), 0);
  EXPECT_FALSE(screen->UseSubItem->Checked());
  EXPECT_EQ(Template("0001"), (std::vector<AnsiString>{"1002.02.S2", "5102..", "1002.02."}));
  ExpectBooksAgree();
  // Every page record of a moved code is gone; the other account's stays.
  EXPECT_EQ(Column("SELECT Item FROM QM_A_PAGES"), (std::vector<AnsiString>{"1001"}));
}

TEST_P(CodeChange, SiblingModulesRewriteTheirCodesAndABrokenOneUndoesOnlyItself) {
  host->Script.ModuleLines = {AnsiString(SIBLING_BROKEN) + "=UpdateInterfaceCode",
                              AnsiString(SIBLING_GOOD) + "=UpdateInterfaceCode",
                              "/nowhere/libmissing.so=UpdateInterfaceCode"};
  Launch();
  ChangeAccount("1002", "1003");
  EXPECT_EQ(Named("1002"), 0);
  EXPECT_EQ(Column("SELECT Code FROM SIB_CODES WHERE Module = 'good' ORDER BY Code"),
            (std::vector<AnsiString>{"1001.01", "1003.02", "7,1003.01.S1.RMB", "9,5101..."}));
  EXPECT_EQ(Column("SELECT Code FROM SIB_CODES WHERE Module = 'broken' ORDER BY Code"),
            (std::vector<AnsiString>{"1001.01", "1002.02", "7,1002.01.S1.RMB", "9,5101..."}));
  EXPECT_EQ(host->LoadedLibraries.size(), 3u);
  EXPECT_EQ(screen->InterfaceCodeProc, nullptr);

  // A sub-item change rewrites the sub-item part of the account's own codes only.
  ChangeEntry("1001", screen->SubItem, "01", "05", false);
  EXPECT_EQ(Column("SELECT Code FROM SIB_CODES WHERE Module = 'good' ORDER BY Code"),
            (std::vector<AnsiString>{"1001.05", "1003.02", "7,1003.01.S1.RMB", "9,5101..."}));
}

TEST_P(CodeChange, RefusedAndDeclinedChangesLeaveEverything) {
  Launch();
  std::string before = Dump();
  // Into a class sub-item: refused.
  host->Sql("UPDATE QM_A_SUBITEM SET IsClass = 1 WHERE Item = '1002' AND Id = '02'");
  before = Dump();
  ChangeEntry("1002", screen->SubItem, "01", "02", false);
  ASSERT_FALSE(host->Messages.empty());
  EXPECT_EQ(host->Messages.back().Caption, "编码不能合并");
  EXPECT_EQ(Dump(), before);
  host->Sql("UPDATE QM_A_SUBITEM SET IsClass = 0 WHERE Item = '1002' AND Id = '02'");
  before = Dump();
  // No to the merge question.
  Select("1002");
  ShowPage(screen->SubItem);
  screen->SubItemTable->Locate("Id", Variant("01"));
  AnswerNewCode("02");
  host->Script.MessageAnswers.push_back(IDNO);
  screen->BtnChange->Click();
  EXPECT_EQ(host->Messages.back().Caption, "编码合并");
  EXPECT_EQ(Dump(), before);
  // A look-up that fails ends the change: it does not mean the code is free.
  host->Script.FailStatement = [](const AnsiString& s) { return s.Pos("IsClass") > 0; };
  ChangeEntry("1002", screen->SubItem, "01", "03", false);
  EXPECT_EQ(Dump(), before);
  host->Script.FailStatement = nullptr;
  // A failed account change says so.
  adodriver::SetStatementProbe([](const AnsiString& sql, bool inTransaction) {
    if (inTransaction && sql.Pos("QM_A_PAGES") > 0) throw EDatabaseError("refused");
  });
  ChangeAccount("1001", "1009");
  EXPECT_EQ(host->Messages.back().Text, "代码更新不成功，已经回滚!");
  EXPECT_EQ(Dump(), before);
  // And so does a failed sub-item change.
  host->Messages.clear();
  ChangeEntry("1002", screen->SubItem, "01", "03", false);
  adodriver::SetStatementProbe(nullptr);
  ASSERT_FALSE(host->Messages.empty());
  EXPECT_EQ(host->Messages.back().Text, "代码更新不成功，已经回滚!");
  EXPECT_EQ(Dump(), before);
  EXPECT_NE(screen->FindItemNode(screen->RootNode, "1001"), nullptr);
  // Codes with quotes, "%" and "_" are plain values.
  ChangeAccount("1001", "1'%_");
  EXPECT_EQ(host->Messages.back().Text, "代码更新已经成功!");
  EXPECT_EQ(Named("1001"), 0);
  EXPECT_GT(Named("1'%_"), 5);
}

// A voucher line naming the old code arrives while the account's code changes (another user saved
// it after the journal was re-pointed): the change rolls back and says which table holds the code.
TEST_P(CodeChange, AnAccountChangeRefusedByRowsThatCameMeanwhileNamesTheirTable) {
  Launch();
  const char* copy =
      "INSERT INTO QM_A_BOOKS (Inc, IsYear, IsMonth, IsDay, Vou_Id, Vou_No, Vou_Sign, Rec_No, Excerpta, Item, Sub_Id, "
      "Sec_Id, Curr_Id, Credit, Quantity, Amount) VALUES (OLD.Inc, OLD.IsYear, OLD.IsMonth, OLD.IsDay, OLD.Vou_Id, "
      "OLD.Vou_No + 900, OLD.Vou_Sign, OLD.Rec_No, OLD.Excerpta, '1002', OLD.Sub_Id, OLD.Sec_Id, OLD.Curr_Id, "
      "OLD.Credit, OLD.Quantity, OLD.Amount);";
  if (GetParam() == zeltest::Server::SQLite) {
    host->Sql(AnsiString("CREATE TRIGGER late_voucher AFTER UPDATE ON QM_A_BOOKS FOR EACH ROW WHEN OLD.Item = '1002' "
                         "AND NEW.Item <> '1002' BEGIN ") +
              copy + " END");
  } else {
    host->Sql(AnsiString("CREATE FUNCTION late_voucher() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN ") + copy +
              " RETURN NULL; END $$");
    host->Sql(
        "CREATE TRIGGER late_voucher AFTER UPDATE ON QM_A_BOOKS FOR EACH ROW WHEN (OLD.Item = '1002' AND "
        "NEW.Item <> '1002') EXECUTE FUNCTION late_voucher()");
  }
  std::string before = Dump();
  ChangeAccount("1002", "1003");
  ASSERT_FALSE(host->Messages.empty());
  EXPECT_EQ(host->Messages.back().Text.Pos("代码更新不成功，已经回滚!\r\n表 QM_A_BOOKS 中仍有使用原编码 1002 的记录"),
            1)
      << host->Messages.back().Text;
  EXPECT_EQ(Dump(), before);
}

// The server ends the change as the victim of a deadlock (with a voucher being posted or un-posted):
// the change runs once more; a second deadlock is told in the system's words.
TEST_P(CodeChange, AnAccountChangeEndedByADeadlockRunsOnceMore) {
  Launch();
  int deadlocks = 1;
  adodriver::SetStatementProbe([&](const AnsiString& sql, bool inTransaction) {
    if (inTransaction && sql.Pos("UPDATE QM_A_PAGES") > 0 && deadlocks-- > 0)
      throw EDatabaseError("deadlock detected", "40P01");
  });
  ChangeAccount("1002", "1003");
  EXPECT_EQ(host->Messages.back().Text, "代码更新已经成功!");
  EXPECT_EQ(Named("1002"), 0);

  deadlocks = 2;
  std::string before = Dump();
  ChangeAccount("1003", "1004");
  adodriver::SetStatementProbe(nullptr);
  EXPECT_EQ(host->Messages.back().Text,
            "代码更新不成功，已经回滚!\r\n与其他用户的操作互相等待, 数据库服务器取消了本次操作, 请再试一次 (deadlock "
            "detected)");
  EXPECT_EQ(Dump(), before);
}

TEST_P(CodeChange, TheNewCodeIsCheckedAsItIsTyped) {
  Launch();
  struct Case {
    const char* code;
    bool account;  // checked for an account (else for a sub-item)
    bool ok;
  } cases[] = {
      {"", true, false},    {"0", true, false},    {"0000", true, false}, {"00", false, false},
      {"1 2", true, false}, {"12 ", false, false}, {"1001", true, false}, {"1", true, false},
      {"100", true, true},  {"2001", true, true},  {"01", false, true},   {"0010", true, true},
  };
  for (const Case& c : cases) {
    if (c.account)
      Select(nullptr);
    else
      Select("1002");
    EXPECT_EQ(screen->CheckNewCode(c.code), c.ok) << "'" << c.code << "'";
  }
  // The dialog follows every change of the text.
  Select(nullptr);
  screen->ItemTable->Locate("Id", Variant("1001"));
  host->Script.ModalAnswers.push_back([](TCustomForm* form) {
    auto* dialog = dynamic_cast<TChangeItemDialog*>(form);
    EXPECT_EQ(dialog->Caption(), "更改编码");
    EXPECT_EQ(dialog->OldItem->Text(), "1001");
    EXPECT_EQ(dialog->ItemName->Text(), "现金");
    EXPECT_EQ(dialog->NewItem->MaxLength(), 4);
    EXPECT_FALSE(dialog->BtnOk->Enabled());
    dialog->NewItem->SetText("1002");
    EXPECT_FALSE(dialog->BtnOk->Enabled());
    dialog->NewItem->SetText("1009");
    EXPECT_TRUE(dialog->BtnOk->Enabled());
    return static_cast<int>(mrCancel);
  });
  std::string before = Dump();
  screen->BtnChange->Click();
  EXPECT_EQ(Dump(), before);
}

TEST_P(CodeChange, TheCallbackRewritesCodeTexts) {
  Launch();
  struct Case {
    unsigned char kind;
    const char* item;
    const char* oldCode;
    const char* newCode;
    const char* in;
    const char* out;
  } cases[] = {
      {0, "", "1002", "1003", "12,1002.01..", "12,1003.01"},
      {0, "", "1002", "1003", "1002.01\r\n1001", "1003.01\r\n1001\r\n"},
      {0, "", "1002", "1003", "1001\r\n5101.x", "1001\r\n5101.x"},
      {0, "", "1002", "1003", "", ""},
      {1, "1002", "01", "05", "1002.01.S1.RMB.extra", "1002.05.S1.RMB"},
      {1, "1002", "01", "05", "1001.01", "1001.01"},
      {1, "1002", "", "P1", "1002", "1002.P1"},
      {2, "1002", "S1", "S9", "3,1002.01.S1", "3,1002.01.S9"},
  };
  for (const Case& c : cases) {
    screen->ChangeKind = c.kind;
    screen->ChangeItem = c.item;
    screen->OldCode = c.oldCode;
    screen->NewCode = c.newCode;
    EXPECT_EQ(screen->TranslateCode(c.in), c.out) << c.in;
  }
}

// Rows written by another program with NULL where the system writes '': they move and merge as
// rows of the empty code do.
TEST_P(CodeChange, NullCodesMoveAndMergeAsTheEmptyCode) {
  host->Sql("UPDATE QM_A_BOOKS SET Sub_Id = NULL, Sec_Id = NULL WHERE Item = '5101'");
  host->Sql("UPDATE QM_A_BALANCE SET Sub_Id = NULL, Sec_Id = NULL WHERE Item = '5101'");
  // 1001 keeps no sections: its sub-item 02 has a balance row whose Sec_Id is NULL, 01 one with ''.
  SubItem("1001", "02", "借款");
  Line(4, "1001", "02", "", "5.00", false);
  Line(4, "5101", "", "", "5.00", true);
  host->Sql(
      "UPDATE QM_A_BALANCE SET RecCount = RecCount + 1, Amt_1 = Amt_1 - 5, Amt_12 = Amt_12 - 5 WHERE Item = '5101'");
  host->Sql(
      "INSERT INTO QM_A_BALANCE (Inc, IsYear, ItemList, Item, Sub_Id, Sec_Id, Curr_Id, RecCount, Amt_1, Amt_12, "
      "DBAmt_1) VALUES (1, 2008, '1001.02.', '1001', '02', NULL, 'RMB', 1, 5, 5, 5)");
  host->Sql("UPDATE QM_A_GENERAL SET DBAmount = DBAmount + 5 WHERE Item = '1001'");
  host->Sql("UPDATE QM_A_GENERAL SET CRAmount = CRAmount + 5 WHERE Item = '5101'");
  Launch();
  ExpectBooksAgree();

  SwitchSubItemsOn("5101", "P1");
  EXPECT_TRUE(screen->UseSubItem->Checked());
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM QM_A_BALANCE WHERE Item = '5101' AND COALESCE(Sub_Id, '') = ''"), 0);
  EXPECT_EQ(Column("SELECT ItemList FROM QM_A_BALANCE WHERE Item = '5101'"), (std::vector<AnsiString>{"5101.P1."}));
  ExpectBooksAgree();

  ChangeEntry("1001", screen->SubItem, "01", "02", true);
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM QM_A_SUBITEM WHERE Item = '1001' AND Id = '01'"), 0);
  EXPECT_EQ(Column("SELECT ItemList FROM QM_A_BALANCE WHERE Item = '1001'"), (std::vector<AnsiString>{"1001.02."}));
  EXPECT_EQ(Column("SELECT RecCount FROM QM_A_BALANCE WHERE Item = '1001'"), (std::vector<AnsiString>{"2"}));
  ExpectBooksAgree();
}

// An entry row left from an earlier switch off (of an account that had no records then) receives
// the records when sub-items are switched on again under its code; a class refuses them, with the reason.
TEST_P(CodeChange, SwitchingOnTakesAnEntryLeftFromEarlier) {
  host->Sql("INSERT INTO QM_A_SUBITEM (Inc, Item, Id, Name, IsClass) VALUES (1, '5101', 'K1', '类', 1)");
  SubItem("5101", "P1", "旧名");
  Launch();
  std::string before = Dump();
  SwitchSubItemsOn("5101", "K1");
  EXPECT_FALSE(screen->UseSubItem->Checked());
  EXPECT_EQ(Dump(), before);
  ASSERT_FALSE(host->Messages.empty());
  EXPECT_NE(host->Messages.back().Text.Pos("数据不能合并到一个类中"), 0) << host->Messages.back().Text;

  host->Messages.clear();
  SwitchSubItemsOn("5101", "P1");
  EXPECT_TRUE(screen->UseSubItem->Checked());
  EXPECT_TRUE(host->Messages.empty());
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM QM_A_ITEM WHERE Id = '5101' AND IsSub = 1"), 1);
  EXPECT_EQ(Column("SELECT Name FROM QM_A_SUBITEM WHERE Item = '5101' AND Id = 'P1'"),
            (std::vector<AnsiString>{"项目"}));
  EXPECT_EQ(SubNamed("Sub_Id", "5101", ""), 0);
  EXPECT_GT(SubNamed("Sub_Id", "5101", "P1"), 0);
  ExpectBooksAgree();
}

// A merge adds every money column: openings, monthly balances and debit turnovers, of amounts and of
// quantities, for each year and currency the two entries have rows in; a year or currency only the
// old entry has is re-coded.
TEST_P(CodeChange, AMergeAddsEveryAmountAndQuantityPerYearAndCurrency) {
  host->Sql("INSERT INTO QM_A_CURRENCY (Inc, Id, Name) VALUES (1, 'USD', '美元')");
  host->Sql("DELETE FROM QM_A_BALANCE WHERE Item = '1002'");
  std::vector<AnsiString> money = {"Amt_0", "Qty_0"};
  for (int m = 1; m <= 12; ++m)
    for (const char* name : {"Amt_", "Qty_", "DBAmt_", "DBQty_"}) money.push_back(name + IntToStr(m));
  // Each column of each row holds its own value: the column's number, scaled by the row.
  auto insert = [&](int year, const char* sub, const char* curr, int scale) {
    AnsiString columns, values;
    for (size_t c = 0; c < money.size(); ++c) {
      columns += ", " + money[c];
      values += ", " + IntToStr(static_cast<int>(c + 1) * scale) + ".0" + IntToStr(scale % 10);
    }
    host->Sql("INSERT INTO QM_A_BALANCE (Inc, IsYear, ItemList, Item, Sub_Id, Sec_Id, Curr_Id, RecCount" + columns +
                  ") VALUES (1, ?, ?, '1002', ?, 'S1', ?, ?" + values + ")",
              {Variant(year), Variant(AnsiString("1002.") + sub + ".S1"), Variant(sub), Variant(curr), Variant(scale)});
  };
  insert(2008, "01", "RMB", 1);
  insert(2008, "02", "RMB", 3);
  insert(2008, "01", "USD", 5);
  insert(2008, "02", "USD", 7);
  insert(2009, "01", "USD", 11);
  insert(2009, "02", "RMB", 13);
  auto row = [&](int year, const char* curr) {
    std::vector<AnsiString> out;
    AnsiString columns = "RecCount";
    for (const AnsiString& name : money) columns += ", " + name;
    adodriver::ResultSet r = host->Sql(
        "SELECT ItemList, " + columns + " FROM QM_A_BALANCE WHERE Item = '1002' AND IsYear = ? AND Curr_Id = ?",
        {Variant(year), Variant(curr)});
    EXPECT_EQ(r.Rows.size(), 1u) << year << curr;
    if (r.Rows.size() == 1)
      for (size_t c = 0; c < r.Rows[0].size(); ++c)
        out.push_back(c == 0 ? r.Rows[0][c].AsString() : r.Rows[0][c].AsCurrency().ToString());
    return out;
  };
  auto expected = [&](std::initializer_list<int> scales) {
    std::vector<AnsiString> out = {"1002.02.S1"};
    int count = 0;
    for (int scale : scales) count += scale;
    out.push_back(IntToStr(count));
    for (size_t c = 0; c < money.size(); ++c) {
      ::Currency sum;
      for (int scale : scales)
        sum += ::Currency::Parse(IntToStr(static_cast<int>(c + 1) * scale) + ".0" + IntToStr(scale % 10));
      out.push_back(sum.ToString());
    }
    return out;
  };
  Launch();
  ChangeEntry("1002", screen->SubItem, "01", "02", true);
  EXPECT_EQ(SubNamed("Sub_Id", "1002", "01"), 0);
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM QM_A_BALANCE WHERE Item = '1002'"), 4);
  EXPECT_EQ(row(2008, "RMB"), expected({1, 3}));
  EXPECT_EQ(row(2008, "USD"), expected({5, 7}));
  EXPECT_EQ(row(2009, "USD"), expected({11}));
  EXPECT_EQ(row(2009, "RMB"), expected({13}));
}

TEST_P(CodeChange, AMoveToTheSameCodeDoesNothing) {
  Launch();
  std::string before = Dump();
  EXPECT_FALSE(screen->MoveSubCode("Sub_Id", "1002", "01", "01"));
  EXPECT_EQ(Dump(), before);
  // Back to the empty code: ItemList keeps its empty part.
  EXPECT_TRUE(screen->MoveSubCode("Sec_Id", "1001", "", "K1"));
  EXPECT_TRUE(screen->MoveSubCode("Sec_Id", "1001", "K1", ""));
  EXPECT_EQ(Column("SELECT ItemList FROM QM_A_BALANCE WHERE Item = '1001'"), (std::vector<AnsiString>{"1001.01."}));
  ExpectBooksAgree();
}

ZEL_INSTANTIATE_BOTH_SERVERS(CodeChange);

}  // namespace
