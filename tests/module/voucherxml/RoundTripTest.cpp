// Two months of vouchers of accounts of ledger kinds 0 to 3 exported from one account set, each
// voucher of the list imported into a second set with the same chart, and exported again.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "module/voucherxml/XmlFixture.h"

namespace vxtest {
namespace {

// The test posts five vouchers into set 1, exports April and May, and feeds the voucher elements
// of that list one at a time to the import of set 2. A second export must then equal the first as
// text. After that the journal lines are compared row by row, with the expected row altered where
// the format is known to lose something. The copies are posted only then, and the balance tables
// of both sets are compared last.
class XmlRoundTrip : public VoucherXmlTest {};

std::string Text(const Variant& v) { return v.IsBlank() ? std::string() : std::string(v.AsString()); }

TEST_P(XmlRoundTrip, BooksAndBalancesAgreeExceptWhereTheFormatLoses) {
  PostVoucher(1, "01", 2008, 4, "报销",
              {{"1001", "", "", "RMB", "0", "100.5"}, {"5501", "D01", "A", "RMB", "0", "", "100.5"}});
  // Quantity holds the 20 dollars, while both amounts are in the home currency. Only the 1122 line
  // loses its USD on the way; the 1002 line must keep it.
  PostVoucher(1, "01", 2008, 4, "外币收款",
              {{"1002", "", "", "USD", "20", "136.4"}, {"1122", "CU01", "", "USD", "20", "", "136.4"}});
  // 0.01 and 99.99 make up the credit of 100. The 1122 line is in RMB with quantity 0 already, so
  // the loss leaves it unchanged, yet it is counted below.
  PostVoucher(1, "02", 2008, 4, "付款",
              {{"5501", "D01", "A", "RMB", "0", "0.01"},
               {"1122", "CU02", "", "RMB", "0", "99.99"},
               {"1002", "", "", "RMB", "0", "", "100"}});
  PostVoucher(1, "02", 2008, 5, "购料",
              {{"1201", "M01", "S1", "RMB", "5", "50"}, {"1001", "", "", "RMB", "0", "", "50"}});
  PostVoucher(1, "01", 2008, 5, "存现",
              {{"1002", "", "", "RMB", "0", "1234567.89"}, {"1001", "", "", "RMB", "0", "", "1234567.89"}});

  const std::string first = Export(1, 2008, 4, 5);
  auto list = Document(first, true);
  TXMLNodeList* vouchers = list->DocumentElement()->ChildNodes();
  ASSERT_EQ(vouchers->Count(), 5);
  for (int i = 0; i < vouchers->Count(); ++i) {
    // The XML of a child element has no declaration, so one is put in front to make it a document
    // of its own.
    auto single = Document("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + vouchers->Nodes(i)->XML());
    int number = Import(2, single.get());
    EXPECT_EQ(std::to_string(number), std::string(vouchers->Nodes(i)->ChildNodes()->FindNode("Number")->Text()))
        << (host->Errors.empty() ? "" : host->Errors.back().Message);
  }
  EXPECT_EQ(Export(2, 2008, 4, 5), first) << "exported again, the list is the same";

  // The lines. What the format loses: a line of a kind-1 account carries no currency and no
  // quantity (it comes back in the home currency), a stock line (kind 3) no quantity.
  const char* lines =
      "SELECT IsMonth, Vou_Id, Vou_No, Rec_No, Item, Sub_Id, Sec_Id, Curr_Id, Credit, Quantity, Amount "
      "FROM QM_A_BOOKS WHERE Inc = ? ORDER BY IsMonth, Vou_Id, Vou_No, Rec_No";
  auto source = host->Sql(lines, {Variant(1)}).Rows;
  auto copy = host->Sql(lines, {Variant(2)}).Rows;
  // Rows are paired by index below, so a difference in length has to stop the test here.
  ASSERT_EQ(source.size(), copy.size());
  int losses = 0;
  for (size_t i = 0; i < source.size(); ++i) {
    std::vector<std::string> want, got;
    for (size_t c = 0; c < source[i].size(); ++c) {
      // Columns 9 and 10 are Quantity and Amount. They are compared as Currency text, so that the
      // way a number is stored makes no difference.
      want.push_back(c >= 9 ? source[i][c].AsCurrency().ToString() : Text(source[i][c]));
      got.push_back(c >= 9 ? copy[i][c].AsCurrency().ToString() : Text(copy[i][c]));
    }
    if (want[4] == "1122") {
      want[7] = "RMB", want[9] = "0", ++losses;
    } else if (want[4] == "1201") {
      want[9] = "0", ++losses;
    }
    EXPECT_EQ(got, want) << "line " << i;
  }
  // Two lines of 1122 and one of 1201 make three; the count shows that the loop really met them.
  EXPECT_EQ(losses, 3) << "the fixture has lines with each loss";

  // Posted, the balances agree wherever no loss applies.
  for (int i = 0; i < vouchers->Count(); ++i) {
    TXMLNodeList* h = vouchers->Nodes(i)->ChildNodes();
    PostStored(2, h->FindNode("Code")->Text().c_str(), 2008, StrToInt(h->FindNode("Month")->Text()),
               StrToInt(h->FindNode("Number")->Text()));
  }
  const char* balances =
      "SELECT * FROM QM_A_BALANCE WHERE Inc = ? AND Item NOT IN ('1122', '1201') "
      "ORDER BY IsYear, Item, Sub_Id, Sec_Id, Curr_Id";
  auto sourceBalances = host->Sql(balances, {Variant(1)});
  auto copyBalances = host->Sql(balances, {Variant(2)});
  ASSERT_EQ(sourceBalances.Rows.size(), copyBalances.Rows.size());
  // 1001, 1002 in USD, 1002 in RMB and 5501.D01.A give the four rows expected at least, so that
  // two empty results cannot pass as equal.
  ASSERT_GE(sourceBalances.Rows.size(), 4u);
  for (size_t r = 0; r < sourceBalances.Rows.size(); ++r) {
    for (size_t c = 0; c < sourceBalances.Columns.size(); ++c) {
      // Inc is the set itself, 1 against 2, and has to differ.
      if (SameText(sourceBalances.Columns[c].Name, "Inc")) continue;
      const Variant& a = sourceBalances.Rows[r][c];
      const Variant& b = copyBalances.Rows[r][c];
      EXPECT_EQ(a.IsBlank() ? std::string() : std::string(a.AsString()),
                b.IsBlank() ? std::string() : std::string(b.AsString()))
          << "row " << r << " column " << sourceBalances.Columns[c].Name;
    }
  }
}

ZEL_INSTANTIATE_BOTH_SERVERS(XmlRoundTrip);

}  // namespace
}  // namespace vxtest
