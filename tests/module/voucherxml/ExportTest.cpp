// The voucher list: its fixed format, the months and posting codes it takes, texts that GB2312
// cannot hold, and what a failure leaves.
#include <gtest/gtest.h>

#include "accounts/Itemdialogs.h"
#include "module/voucherxml/XmlFixture.h"
#include "vouchers/Voucherviews.h"

namespace vxtest {
namespace {

// Elements, attributes and texts in document order, on one line.
std::string Render(TXMLNode* node) {
  // An element's own text is printed only when it has no child nodes, so an element with neither
  // children nor text comes out as its name and a bare "=". Only the attributes Id and RecNo are
  // looked at, in that order whatever their order in the document; any other attribute passes
  // unseen.
  std::string s = node->NodeName();
  for (const char* attribute : {"Id", "RecNo"})
    if (node->HasAttribute(attribute))
      s += std::string("[") + attribute + "=" + std::string(node->Attributes(attribute)) + "]";
  TXMLNodeList* children = node->ChildNodes();
  if (children->Count() == 0) return s + "=" + std::string(node->Text());
  s += "{";
  // Recursion keeps document order, so a changed order of elements fails a comparison just as a
  // changed value does.
  for (int i = 0; i < children->Count(); ++i) s += std::string(i ? "," : "") + Render(children->Nodes(i));
  return s + "}";
}

// The document owns the nodes that Render walks, so it is held in a local until the text is
// finished; the string returned needs no document any more.
std::string Rendered(const std::string& bytes) {
  auto doc = Document(bytes, true);
  return Render(doc->DocumentElement());
}

class XmlExport : public VoucherXmlTest {
 protected:
  // Rows are item, sub-item, section, currency, quantity, debit, credit, with a missing credit
  // left off. The two April vouchers of kind 01 take numbers 1 and 2; the May voucher of kind 02
  // starts at 1 again. Other tests count on these numbers and on the six lines.
  void PostThree() {
    PostVoucher(1, "01", 2008, 4, "报销",
                {{"1001", "", "", "RMB", "0", "100.5"}, {"5501", "D01", "A", "RMB", "0", "", "100.5"}});
    // Both lines are given USD and quantity 20, but the expected export shows them for 1002 only;
    // 1122 comes out with its sub-item alone.
    PostVoucher(1, "01", 2008, 4, "外币",
                {{"1002", "", "", "USD", "20", "136.4"}, {"1122", "CU01", "", "USD", "20", "", "136.4"}});
    PostVoucher(1, "02", 2008, 5, "购料",
                {{"1201", "M01", "S1", "RMB", "5", "50"}, {"1001", "", "", "RMB", "0", "", "50"}});
  }
};

TEST_P(XmlExport, WritesTheFixedFormat) {
  PostThree();
  std::string bytes = Export(1, 2008, 4, 5);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test: no
  // byte may stand before the declaration.
  EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"GB2312\"?>", 0), 0u) << bytes;
  // Item joins account, sub-item, section and currency with dots and drops empty parts at the end:
  // 1002 in USD has two empty parts between and gives "1002...USD", while RMB is not written at
  // all. Amount is positive on both sides and Symbol tells debit (0) from credit (1). Id runs
  // through the whole list, 1 to 3, while Number starts again for the May voucher.
  EXPECT_EQ(Rendered(bytes),
            "RootElement{"
            "Voucher[Id=1]{Year=2008,Month=4,Day=1,Code=01,Number=1,Excerpta=报销,Records{"
            "Rows[RecNo=1]{Item=1001,Symbol=0,Amount=100.5},"
            "Rows[RecNo=2]{Item=5501.D01.A,Symbol=1,Amount=100.5}}},"
            "Voucher[Id=2]{Year=2008,Month=4,Day=1,Code=01,Number=2,Excerpta=外币,Records{"
            "Rows[RecNo=1]{Item=1002...USD,Symbol=0,Quantity=20,Amount=136.4},"
            "Rows[RecNo=2]{Item=1122.CU01,Symbol=1,Amount=136.4}}},"
            "Voucher[Id=3]{Year=2008,Month=5,Day=1,Code=02,Number=1,Excerpta=购料,Records{"
            "Rows[RecNo=1]{Item=1201.M01.S1,Symbol=0,Amount=50},"
            "Rows[RecNo=2]{Item=1001,Symbol=1,Amount=50}}}}");
}

TEST_P(XmlExport, TakesTheMonthsOfTheRangeAndEveryLinePostedOrNot) {
  PostThree();
  auto doc = Document(VoucherText(GoodHeader, GoodLines));  // April, entered only
  // The import takes number 3 because PostThree left two vouchers of kind 01 in April. April now
  // holds three vouchers and the year four.
  ASSERT_EQ(Import(1, doc.get()), 3);
  struct Range {
    int First, Last;
    size_t Vouchers;
  };
  // The reversed pair 5-4 expects 3, the count of April alone. Swapping the ends would give 4, and
  // an empty range 0.
  for (Range r : {Range{4, 4, 3}, Range{5, 5, 1}, Range{5, 4, 3}, Range{1, 12, 4}, Range{6, 12, 0}}) {
    SCOPED_TRACE(std::to_string(r.First) + "-" + std::to_string(r.Last));
    auto list = Document(Export(1, 2008, r.First, r.Last), true);
    EXPECT_EQ(static_cast<size_t>(list->DocumentElement()->ChildNodes()->Count()), r.Vouchers);
  }
  EXPECT_EQ(Rendered(Export(1, 2007, 1, 12)), "RootElement=") << "an empty period: the root element alone";
}

TEST_P(XmlExport, NarrowsToThePostingCodesGiven) {
  PostThree();
  struct Case {
    std::vector<AnsiString> Accounts;
    std::string Items;  // Item texts of the exported rows, in order
  };
  const Case cases[] = {
      {{"1122"}, "1122.CU01"},
      {{"5501.D01"}, "5501.D01.A"},
      {{"5501.D02"}, ""},
      {{"1002...USD", "1201.M01.S1"}, "1002...USD 1201.M01.S1"},
      {{"", ".D01", "..."}, "1001 5501.D01.A 1002...USD 1122.CU01 1201.M01.S1 1001"},
      {{"1001' OR '1'='1"}, ""},
      {{"10%"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Accounts.empty() ? "" : c.Accounts[0]);
    auto list = Document(Export(1, 2008, 1, 12, c.Accounts), true);
    std::string items;
    TXMLNodeList* vouchers = list->DocumentElement()->ChildNodes();
    for (int v = 0; v < vouchers->Count(); ++v) {
      // Rows lie one level down, under Records, next to the header elements of the voucher.
      TXMLNodeList* rows = vouchers->Nodes(v)->ChildNodes()->FindNode("Records")->ChildNodes();
      for (int r = 0; r < rows->Count(); ++r)
        items +=
            std::string(items.empty() ? "" : " ") + std::string(rows->Nodes(r)->ChildNodes()->FindNode("Item")->Text());
    }
    // The texts are joined in document order, so this checks the order of vouchers and lines as
    // well as the choice. In the export below, the voucher has Id 1 although it was 2 in the full
    // list: Id counts what is exported, while Number and RecNo come from the stored rows.
    EXPECT_EQ(items, c.Items);
  }
  // A voucher with one matching line keeps that line's stored number.
  EXPECT_EQ(Rendered(Export(1, 2008, 4, 4, {"1122"})),
            "RootElement{Voucher[Id=1]{Year=2008,Month=4,Day=1,Code=01,Number=2,Excerpta=外币,Records{"
            "Rows[RecNo=2]{Item=1122.CU01,Symbol=1,Amount=136.4}}}}");
}

TEST_P(XmlExport, SignsAndNumbersOfStoredLines) {
  // Rows as another program may have left them: a credit stored positive, a debit stored negative.
  host->Sql(
      "INSERT INTO QM_A_BOOKS (Inc, IsYear, IsMonth, IsDay, Vou_Id, Vou_No, Vou_Sign, Rec_No, Excerpta, Item, "
      "Curr_Id, Credit, Quantity, Amount) VALUES (1, 2008, 4, 9, '01', 1, '4.01.1', 1, 'x', '1002', 'USD', 1, "
      "-12.5, 0.0001)");
  // This debit also carries a quantity of 3 on 1001 in RMB, which the expected text leaves out.
  host->Sql(
      "INSERT INTO QM_A_BOOKS (Inc, IsYear, IsMonth, IsDay, Vou_Id, Vou_No, Vou_Sign, Rec_No, Excerpta, Item, "
      "Curr_Id, Credit, Quantity, Amount) VALUES (1, 2008, 4, 9, '01', 1, '4.01.1', 2, 'x', '1001', 'RMB', 0, 3, "
      "-1234567.89)");
  // A credit has its sign turned for both figures: quantity -12.5 becomes 12.5 and amount 0.0001
  // becomes -0.0001. A debit keeps its sign, so -1234567.89 stays negative. The side comes from
  // the Credit column and not from the sign of the amount.
  EXPECT_EQ(Rendered(Export(1, 2008, 4, 4)),
            "RootElement{Voucher[Id=1]{Year=2008,Month=4,Day=9,Code=01,Number=1,Excerpta=x,Records{"
            "Rows[RecNo=1]{Item=1002...USD,Symbol=1,Quantity=12.5,Amount=-0.0001},"
            "Rows[RecNo=2]{Item=1001,Symbol=0,Amount=-1234567.89}}}}");
}

TEST_P(XmlExport, TextsGB2312CannotHoldTravelAsCharacterReferences) {
  // The euro sign is U+20AC, decimal 8364; the last character is U+20000, decimal 131072, which
  // lies beyond the 16-bit range.
  const AnsiString summary = "欧元€ 𠀀";
  PostVoucher(1, "01", 2008, 4, summary.c_str(),
              {{"1001", "", "", "RMB", "0", "1"}, {"5501", "D01", "A", "RMB", "0", "", "1"}});
  std::string bytes = Export(1, 2008, 4, 4);
  EXPECT_NE(bytes.find("&#8364;"), std::string::npos);
  // One reference for the whole character: two references to its surrogate halves, 55360 and
  // 56320, would not be well-formed XML.
  EXPECT_NE(bytes.find("&#131072;"), std::string::npos);
  auto list = Document(bytes, true);
  TXMLNode* voucher = list->DocumentElement()->ChildNodes()->Nodes(0);
  EXPECT_EQ(voucher->ChildNodes()->FindNode("Excerpta")->Text(), summary);

  // And into the other account set, as the peer hands it back.
  auto single = Document("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + voucher->XML());
  // Account set 2 has no vouchers yet and numbers on its own, hence 1 although set 1 already has a
  // voucher 1.
  ASSERT_EQ(Import(2, single.get()), 1) << (host->Errors.empty() ? "" : host->Errors.back().Message);
  auto rows = host->Sql("SELECT Excerpta FROM QM_A_BOOKS WHERE Inc = 2").Rows;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0].AsString(), summary);
}

// A control character (other than tab and line ends) that no XML document can carry: the screen and
// the import refuse it with a message; one stored by other means makes the export name the voucher
// and field that hold it and write no document its reader would refuse.
TEST_P(XmlExport, AControlCharacterIsRefusedWhereItEntersAndNamedWhereItLies) {
  {
    std::unique_ptr<TVoucherView> view(host->CreateScreen<TVoucherView>());
    view->LoadVoucher(2008, 4, "01", 1);
    // The number comes from EditCount as the first load left it, so the two loads cannot change
    // places.
    view->LoadVoucher(2008, 4, "01", view->EditCount + 1);
    for (const char* item : {"1001", "5501"}) {
      TDataSet* g = view->GridDataSet;
      // A row already being inserted is used as it is; Append is called only when there is none.
      if (g->State() != dsInsert) g->Append();
      g->FieldByName("Item")->SetAsString(item);
      if (AnsiString(item) == "5501") {
        g->FieldByName("Sub_Id")->SetAsString("D01");
        g->FieldByName("Sec_Id")->SetAsString("A");
      }
      view->ItemDialog->FillData_Item(g);
      // Debit 5 against credit 5 balances, so the refusals below are down to the texts alone.
      g->FieldByName(AnsiString(item) == "1001" ? "DBAmount" : "CRAmount")->SetAsCurrency(Money("5"));
      g->Post();
    }
    // A hex escape runs on over any hex digits after it; here it ends because the next character
    // is not one.
    view->V_Excerpta->SetText("报\x01销");
    view->Modified = true;
    EXPECT_FALSE(view->SaveVoucher(false));
    EXPECT_NE(view->WriteRefusal.find("控制字符"), std::string::npos) << view->WriteRefusal;
    // The summary is mended first, so the second refusal has to come from the other field and name
    // it.
    view->V_Excerpta->SetText("报销");
    view->V_Transactor->SetText("李\x1F四");
    EXPECT_FALSE(view->SaveVoucher(false));
    EXPECT_NE(view->WriteRefusal.find("经手人"), std::string::npos) << view->WriteRefusal;
  }
  EXPECT_TRUE(host->Sql("SELECT * FROM QM_A_BOOKS").Rows.empty());

  // A document built in memory by the peer holds what no document text could.
  auto doc = Document(VoucherText(GoodHeader, GoodLines), true);
  // Set in the tree after parsing, because a parser would refuse this character in document text
  // and the import would never see it.
  doc->DocumentElement()->ChildNodes()->FindNode("Excerpta")->SetText("导\x02入");
  EXPECT_EQ(Import(1, doc.get()), 0);
  ASSERT_EQ(host->Errors.size(), 1u);
  EXPECT_NE(host->Errors[0].Message.find("控制字符"), std::string::npos) << host->Errors[0].Message;
  EXPECT_TRUE(host->Sql("SELECT * FROM QM_A_BOOKS").Rows.empty());

  PostThree();
  // This changes both lines of the second April voucher; the voucher of kind 02 has number 1 and
  // is not touched.
  host->Sql("UPDATE QM_A_BOOKS SET Excerpta = ? WHERE Vou_Id = '01' AND Vou_No = 2", {Variant("外\x01币")});
  host->Errors.clear();
  std::string bytes = Export(1, 2008, 4, 5);
  // The vouchers before and after the bad one are held back too: a list is written whole or
  // without its root element.
  EXPECT_EQ(bytes.find("<RootElement"), std::string::npos) << bytes;
  ASSERT_EQ(host->Errors.size(), 1u);
  const AnsiString message = host->Errors[0].Message;
  EXPECT_NE(message.find("2008年4月 01 第 2 号"), std::string::npos) << message;
  EXPECT_NE(message.find("摘要"), std::string::npos) << message;
  // Without it the period exports again, and every reader takes it.
  host->Sql("UPDATE QM_A_BOOKS SET Excerpta = '外币' WHERE Vou_Id = '01' AND Vou_No = 2");
  EXPECT_NE(Rendered(Export(1, 2008, 4, 5)).find("Excerpta=外币"), std::string::npos);
}

TEST_P(XmlExport, AFailureLeavesNoDocumentElement) {
  PostThree();
  // Returning true makes the statement fail. The match includes the table's alias, so statements
  // that name the table without it still run.
  host->Script.FailStatement = [](const AnsiString& statement) {
    return statement.find("QM_A_BOOKS A") != std::string::npos;
  };
  std::string bytes = Export(1, 2008, 4, 5);
  EXPECT_EQ(bytes.find("<RootElement"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find("<Voucher"), std::string::npos) << bytes;
  // One failure gives one message; the check also stops the test before it reads an element that
  // is not there.
  ASSERT_EQ(host->Errors.size(), 1u);
  EXPECT_NE(host->Errors[0].Message.find("没有导出"), std::string::npos);
}

ZEL_INSTANTIATE_BOTH_SERVERS(XmlExport);

}  // namespace
}  // namespace vxtest
