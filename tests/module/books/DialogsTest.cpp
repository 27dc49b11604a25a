// The books' selection dialogs: proposed years, the accounts of a year with their properties, the
// voucher-kind pick list, and the general ledger's year after a December lock.
#include <gtest/gtest.h>

#include "books/Generalopens.h"
#include "books/Zelledgeropens.h"
#include "dbctrls/DBGridEh.h"
#include "module/books/BooksFixture.h"

namespace bookstest {
namespace {

class BookDialogs : public BooksTest {
 protected:
  void Balance(int year, const char* item) {
    host->Sql("INSERT INTO QM_A_BALANCE (Inc, IsYear, ItemList, Item, Curr_Id, Amt_0) VALUES (1, ?, ?, ?, 'RMB', 1)",
              {Variant(year), Variant(item), Variant(item)});
  }
  void Lock(int year, int month) {
    host->Sql("UPDATE QM_A_VOUCHER SET LockYear = ?, LockMonth = ?", {Variant(year), Variant(month)});
  }
  template <class T>
  T* Dialog() {
    return Create<T>(host->NewHostForm());
  }
};

TEST_P(BookDialogs, AccountDialogListsTheAccountsOfTheChosenYearWithTheirProperties) {
  AddAccount("1001", "现金", 0);
  AddAccount("1403", "原材料", 3, true, true);
  AddAccount("9999", "其他帐", 7);
  Balance(2007, "1001");
  Balance(2007, "1403");
  Balance(2007, "9999");
  Balance(2006, "9999");
  Lock(2007, 5);
  TZELLedgerOpen* dialog = Dialog<TZELLedgerOpen>();
  EXPECT_EQ(dialog->YearList->Text(), "2007");
  EXPECT_NE(dialog->YearList->Items()->IndexOf("2008"), -1);  // this year is always offered
  ASSERT_EQ(dialog->ItemList->Items()->Count(), 2);
  EXPECT_EQ(dialog->ItemList->Text(), "1001 现金");
  EXPECT_EQ(
      dialog->AccountPropertyList->Text(),
      "1001.Ledger=0\r\n1001.SubItem=0\r\n1001.Section=0\r\n1403.Ledger=3\r\n1403.SubItem=1\r\n1403.Section=1\r\n");
  // The chosen account stays when the new year lists it; a year of other kinds only has none.
  dialog->ItemList->SetItemIndex(1);
  dialog->YearList->SetItemIndex(dialog->YearList->Items()->IndexOf("2006"));
  dialog->YearListChange(dialog->YearList);
  EXPECT_EQ(dialog->ItemList->Items()->Count(), 0);
  EXPECT_FALSE(dialog->BtnOk->Enabled());
  dialog->YearList->SetItemIndex(dialog->YearList->Items()->IndexOf("2007"));
  dialog->YearListChange(dialog->YearList);
  EXPECT_TRUE(dialog->BtnOk->Enabled());
  EXPECT_EQ(dialog->ItemList->Text(), "1001 现金");
}

TEST_P(BookDialogs, ProposedYearsAndTheVoucherPickList) {
  host->Sql("INSERT INTO QM_A_VOUCHER (Inc, Id, Name, ForShort) VALUES (1, '02', '银行付款凭证', ' ')");
  Lock(1999, 12);  // never really locked: this year
  TZELLedgerOpen* dialog = Dialog<TZELLedgerOpen>();
  EXPECT_EQ(dialog->YearList->Text(), "2008");
  EXPECT_EQ(dialog->YearList->Items()->Count(), 1);
  EXPECT_FALSE(dialog->YearList->TabStop());

  TDBGridEh grid(nullptr);
  TColumnEh* column = grid.Columns()->Add();
  dialog->FillVoucherPickList(column);
  EXPECT_EQ(column->KeyList()->Text(), "01\r\n02\r\n");
  EXPECT_EQ(column->PickList()->Text(), "记\r\n银行\r\n");
  dialog->FillVoucherPickList(nullptr);

  // The general ledger: the year after a December lock, also from a lock year before 2000.
  AddAccount("1001", "现金", 0);
  for (int year : {2005, 2009})
    host->Sql(
        "INSERT INTO QM_A_GENERAL (Inc, IsYear, IsMonth, Sum_No, Vou_Id, Begin_No, End_No, Item) "
        "VALUES (1, ?, 1, 1, '01', 1, 1, '1001')",
        {Variant(year)});
  TGeneralOpen* general = Dialog<TGeneralOpen>();
  EXPECT_EQ(general->YearList->Items()->Text(), "2005\r\n2009\r\n2008\r\n");
  EXPECT_EQ(general->YearList->Text(), "2009");
  Lock(2007, 12);
  EXPECT_EQ(Dialog<TGeneralOpen>()->YearList->Text(), "2008");
  Lock(2007, 11);
  EXPECT_EQ(Dialog<TGeneralOpen>()->YearList->Text(), "2008");  // 2007 is not offered: the last entry
}

ZEL_INSTANTIATE_BOTH_SERVERS(BookDialogs);

}  // namespace
}  // namespace bookstest
