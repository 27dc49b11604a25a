#include <gtest/gtest.h>

#include "shared/Ledgerkinds.h"

namespace {

// What each kind carries, as the entry grid, the picker and the books decide by it; numbers
// outside the six kinds carry nothing and are no account's kind.
TEST(LedgerKinds, EachKindCarriesWhatItsBookShows) {
  struct Case {
    int Kind;
    bool Currency, Quantity, Columnar, SubItemBooks, AccountKind;
  } const cases[] = {
      {-1, false, false, false, false, false},
      {lkThreeColumn, false, false, false, true, true},
      {lkForeignCurrency, true, true, false, true, true},
      {lkJournal, true, true, false, true, true},
      {lkStock, false, true, false, true, true},
      {lkColumnarDebit, false, false, true, false, true},
      {lkColumnarCredit, false, false, true, false, true},
      {lkGeneralLedger, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeepsCurrency(c.Kind), c.Currency) << c.Kind;
    EXPECT_EQ(KeepsQuantity(c.Kind), c.Quantity) << c.Kind;
    EXPECT_EQ(IsColumnar(c.Kind), c.Columnar) << c.Kind;
    EXPECT_EQ(KeepsSubItemBooks(c.Kind), c.SubItemBooks) << c.Kind;
    EXPECT_EQ(IsLedgerKind(c.Kind), c.AccountKind) << c.Kind;
  }
}

}  // namespace
