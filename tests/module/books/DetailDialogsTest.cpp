// The detail screens' selection dialog: what each box offers, the condition lines and description
// of a choice, and whether quantity columns are worth showing.
#include <gtest/gtest.h>

#include "books/Balancequerys.h"
#include "books/Zeldetailopens.h"
#include "module/books/BalanceBooksFixture.h"

namespace bookstest {
namespace {

class DetailDialogs : public BalanceBooks {
 protected:
  void SetUp() override {
    BalanceBooks::SetUp();
    if (IsSkipped()) return;
    BuildBooks();
  }
  TDetailDataOpen* NewDialog(const char* item) {
    dialog = Create<TDetailDataOpen>(host->NewHostForm());
    ChooseAccount(item);
    return dialog;
  }
  void ChooseAccount(const char* item) {
    for (int i = 0; i < dialog->ItemList->Items()->Count(); ++i)
      if (AccountCodeOf(dialog->ItemList->Items()->Strings(i)) == item) dialog->ItemList->SetItemIndex(i);
    dialog->ItemListChange(dialog->ItemList);
  }
  AnsiString Filters() {
    TADOQuery query(nullptr);
    query.SQL()->Add("SELECT * FROM QM_A_BALANCE");
    dialog->AddFilters(&query);
    AnsiString text = query.SQL()->Text();
    for (const char* name : {"Sub_Id", "Sec_Id", "Curr_Id"})
      if (TParameter* p = query.Parameters()->FindParam(name))
        text += AnsiString(name) + "=" + p->Value.AsString() + ";";
    return text;
  }
  static AnsiString Entries(TComboBoxEx* box) {
    AnsiString text;
    for (int i = 0; i < box->Items()->Count(); ++i)
      text += box->Items()->Strings(i) + "(" + IntToStr(TZELDetailOpen::ClassMark(box, i)) + ");";
    return text;
  }
  TDetailDataOpen* dialog = nullptr;
};

TEST_P(DetailDialogs, CodeBoxesOfEachAccount) {
  NewDialog("1122");
  EXPECT_EQ(dialog->Year(), 2008);
  // The class is offered although it has no balance row.
  EXPECT_EQ(Entries(dialog->Sub_Id), " [全部](1);C0 老客户(1);C01 甲公司(0);C02 乙公司(0);C11 丙公司(0);");
  EXPECT_TRUE(dialog->Sub_Id->Enabled());
  EXPECT_FALSE(dialog->Sec_Id->Enabled());
  EXPECT_FALSE(dialog->Curr_Id->Visible());
  EXPECT_EQ(Entries(dialog->Curr_Id), " [全部](1);RMB 人民币(0);USD 美元(0);");
  // A refill keeps the choice while the entry is still offered; an account without sub-items
  // empties and disables the box.
  Choose(dialog->Sub_Id, "C02");
  ChooseAccount("1122");
  EXPECT_EQ(dialog->Sub_Id->Text(), "C02 乙公司");
  ChooseAccount("1001");
  EXPECT_EQ(dialog->Sub_Id->Items()->Count(), 0);
  EXPECT_FALSE(dialog->Sub_Id->Enabled());
}

TEST_P(DetailDialogs, ConditionsAndDescriptionOfAChoice) {
  NewDialog("1122");
  struct Case {
    const char* code;
    const char* filters;
    const char* description;
  } cases[] = {
      {"", "SELECT * FROM QM_A_BALANCE\r\n", ""},
      {"C0", "SELECT * FROM QM_A_BALANCE\r\nAND SUBSTR(Sub_Id, 1, LENGTH(:Sub_Id)) = :Sub_Id\r\nSub_Id=C0;",
       "   明细科目: [C0 老客户]"},
      {"C01", "SELECT * FROM QM_A_BALANCE\r\nAND Sub_Id = :Sub_Id\r\nSub_Id=C01;", "   明细科目: C01 甲公司"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    dialog->Sub_Id->SetItemIndex(0);
    Choose(dialog->Sub_Id, c.code);
    EXPECT_EQ(Filters(), c.filters);
    EXPECT_EQ(dialog->GetDescription(), AnsiString("2008 年 1 至 12 月份  会计科目: 1122 应收账款") + c.description);
  }
  dialog->MonthBegin->SetVisible(false);
  EXPECT_EQ(dialog->GetDescription(), "2008 年 12 月份  会计科目: 1122 应收账款   明细科目: C01 甲公司");
}

// A currency chosen for a foreign-currency account filters there and nowhere else.
TEST_P(DetailDialogs, CurrencyAndQuantityColumnsByLedgerKind) {
  NewDialog("1002");
  EXPECT_TRUE(dialog->Curr_Id->Visible());
  EXPECT_FALSE(dialog->Sub_Id->Enabled());
  Choose(dialog->Curr_Id, "USD");
  EXPECT_EQ(Filters(), "SELECT * FROM QM_A_BALANCE\r\nAND Curr_Id = :Curr_Id\r\nCurr_Id=USD;");
  EXPECT_EQ(dialog->GetDescription(), "2008 年 1 至 12 月份  会计科目: 1002 银行存款   币种: USD 美元");
  EXPECT_TRUE(dialog->IsQuantityOrCurrency());
  ChooseAccount("1001");
  EXPECT_FALSE(dialog->Curr_Id->Visible());
  EXPECT_EQ(Filters(), "SELECT * FROM QM_A_BALANCE\r\n");
  EXPECT_FALSE(dialog->IsQuantityOrCurrency());
  ChooseAccount("1405");
  EXPECT_TRUE(dialog->IsQuantityOrCurrency());
  // With one currency in the account set a foreign-currency account shows no quantities.
  host->Sql("DELETE FROM QM_A_BALANCE WHERE Curr_Id = 'USD'");
  host->Sql("DELETE FROM QM_A_BOOKS WHERE Curr_Id = 'USD'");
  host->Sql("DELETE FROM QM_A_CURRENCY WHERE Id = 'USD'");
  auto* single = Create<TDetailDataOpen>(host->NewHostForm());
  dialog = single;
  ChooseAccount("1002");
  EXPECT_EQ(Entries(single->Curr_Id), "RMB 人民币(0);");
  EXPECT_FALSE(single->IsQuantityOrCurrency());
}

// Codes with "_", "%" and a quote match only themselves, also as a class prefix, and a class takes
// its codes case and all, through a screen.
TEST_P(DetailDialogs, CodesWithPatternCharactersAndQuotes) {
  AddSubItem("1122", "A_1", "下划线");
  AddSubItem("1122", "AB1", "字母");
  AddSubItem("1122", "O'1", "引号");
  host->Sql("INSERT INTO QM_A_SUBITEM (Inc, Item, Id, Name, IsClass) VALUES (1, '1122', 'A_', '下划线类', 1)");
  Voucher(1, "1122", "1.00", "0", "A_1");
  Voucher(1, "1122", "2.00", "0", "AB1");
  Voucher(1, "1122", "4.00", "0", "O'1");
  // A code in small letters is no member of the class C0, on either server.
  AddSubItem("1122", "c05", "小写");
  Voucher(1, "1122", "8.00", "0", "c05");
  auto* screen = host->CreateScreen<TBalanceQuery>();
  for (auto [code, rows, amount] :
       {std::tuple{"A_", 1, "1"}, std::tuple{"O'1", 1, "4"}, std::tuple{"AB1", 1, "2"}, std::tuple{"C0", 2, "1500"}}) {
    SCOPED_TRACE(code);
    AnswerDialog("1122", 1, 1, code);
    screen->OpenClick();
    for (const auto& call : host->Statements) EXPECT_TRUE(call.Ok) << call.Statement << "\n" << call.Error;
    ASSERT_EQ(screen->ADOQuery1->RecordCount(), rows);
    EXPECT_EQ(screen->ADOQuery1->FieldByName("Amount")->AsCurrency(), Currency::Parse(amount));
  }
}

ZEL_INSTANTIATE_BOTH_SERVERS(DetailDialogs);

}  // namespace
}  // namespace bookstest
