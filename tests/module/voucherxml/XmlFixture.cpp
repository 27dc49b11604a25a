/*
 * The fixture fills two account sets with one chart and drives the voucher screen, the export and
 * the import on them. The helpers that work on one set put its number into host->Script.Inc before
 * they create or call anything, because that shared value selects the set. PostVoucher and
 * PostStored each use a screen of their own, released on return, so a test sees only what reached
 * the database. Snapshot and the check in TearDown read the tables directly through host->Sql.
 */
#include "module/voucherxml/XmlFixture.h"

#include "accounts/Itemdialogs.h"
#include "frame/ModuleExports.h"
#include "hostdata/Voucherdatalists.h"
#include "hostdata/Voucherinterfaces.h"
#include "rtl/DateTime.h"
#include "support/db/BalanceCheck.h"
#include "vouchers/Voucherviews.h"

namespace vxtest {

Currency Money(const char* text) { return Currency::Parse(text); }

const char* const GoodHeader =
    "<Year>2008</Year><Month>4</Month><Day>20</Day><Code>01</Code><Excerpta>导入</Excerpta>"
    "<Handlers>李四</Handlers><Original>2</Original>";
// Symbol 0 marks the debit and 1 the credit. Sub-item and section follow the account after dots,
// as in 5501.D01.A.
const char* const GoodLines =
    "<Row><Item>1001</Item><Symbol>0</Symbol><Amount>100</Amount></Row>"
    "<Row><Item>5501.D01.A</Item><Symbol>1</Symbol><Amount>100</Amount></Row>";

// The strings go in as they are, without escaping. The encoding is only named in the declaration
// and nothing is converted, so the caller must pass bytes that match it.
std::string VoucherText(const std::string& header, const std::string& records, const char* encoding) {
  return std::string("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>\n<Voucher>" + header + "<Records>" +
         records + "</Records></Voucher>\n";
}

void VoucherXmlTest::SetUp() {
  ModuleHostTest::SetUp();
  // A skip or a fatal failure in the base SetUp returns only from that function, so it has to be
  // asked for here before host is used.
  if (IsSkipped() || HasFatalFailure()) return;
  for (int inc : {1, 2}) {
    const Variant i(inc);
    host->Sql("INSERT INTO QM_A_ITEM (Inc, Id, Name, Ledger, IsSub, IsSec) VALUES (?, '1001', '现金', 0, 0, 0)", {i});
    host->Sql("INSERT INTO QM_A_ITEM (Inc, Id, Name, Ledger, IsSub, IsSec) VALUES (?, '1002', '银行存款', 2, 0, 0)",
              {i});
    host->Sql("INSERT INTO QM_A_ITEM (Inc, Id, Name, Ledger, IsSub, IsSec) VALUES (?, '1122', '应收帐款', 1, 1, 0)",
              {i});
    host->Sql("INSERT INTO QM_A_ITEM (Inc, Id, Name, Ledger, IsSub, IsSec) VALUES (?, '1201', '原材料', 3, 1, 1)", {i});
    host->Sql("INSERT INTO QM_A_ITEM (Inc, Id, Name, Ledger, IsSub, IsSec) VALUES (?, '5501', '管理费用', 0, 1, 1)",
              {i});
    host->Sql("INSERT INTO QM_A_SUBITEM (Inc, Item, Id, Name) VALUES (?, '1122', 'CU01', '甲公司')", {i});
    host->Sql("INSERT INTO QM_A_SUBITEM (Inc, Item, Id, Name) VALUES (?, '1122', 'CU02', '乙公司')", {i});
    host->Sql("INSERT INTO QM_A_SUBITEM (Inc, Item, Id, Name, Notes) VALUES (?, '1201', 'M01', '钢材', '吨')", {i});
    host->Sql("INSERT INTO QM_A_SECTION (Inc, Item, Id, Name) VALUES (?, '1201', 'S1', '一号库')", {i});
    host->Sql("INSERT INTO QM_A_SUBITEM (Inc, Item, Id, Name) VALUES (?, '5501', 'D01', '办公费')", {i});
    host->Sql("INSERT INTO QM_A_SECTION (Inc, Item, Id, Name) VALUES (?, '5501', 'A', '行政部')", {i});
    host->Sql("INSERT INTO QM_A_CURRENCY (Inc, Id, Name, IsBasic) VALUES (?, 'RMB', '人民币', 1)", {i});
    host->Sql("INSERT INTO QM_A_CURRENCY (Inc, Id, Name, IsBasic) VALUES (?, 'USD', '美元', 0)", {i});
    host->Sql(
        "INSERT INTO QM_A_VOUCHER (Inc, Id, Name, ForShort, ItemRule, ItemList, LockYear, LockMonth) "
        "VALUES (?, '01', '收款凭证', '收', 0, '', 2008, 3)",
        {i});
    host->Sql(
        "INSERT INTO QM_A_VOUCHER (Inc, Id, Name, ForShort, ItemRule, ItemList, LockYear, LockMonth) "
        "VALUES (?, '02', '付款凭证', '付', 2, '1001, 1002', 2008, 3)",
        {i});
  }
  // Comes after the inserts, so that a test starts without what the host recorded while the chart
  // was built.
  host->ClearRecords();
}

void VoucherXmlTest::TearDown() {
  // TearDown runs after a skipped or failed SetUp too, when host may be null. The check needs the
  // database, so it comes before the base class takes it down.
  if (host && !IsSkipped())
    zeltest::ExpectBalancesAgreeWithJournal([this](const AnsiString& sql) { return host->Sql(sql); });
  ModuleHostTest::TearDown();
}

int VoucherXmlTest::PostVoucher(int inc, const char* kind, int year, int month, const char* summary,
                                const std::vector<Line>& lines) {
  host->Script.Inc = inc;
  std::unique_ptr<TVoucherView> view(host->CreateScreen<TVoucherView>());
  // Number 1 is loaded only to read EditCount for this kind and month. With two vouchers there,
  // EditCount is 2, and the second load opens number 3 for entry.
  view->LoadVoucher(year, month, kind, 1);
  int number = view->EditCount + 1;
  view->LoadVoucher(year, month, kind, number);
  for (const Line& l : lines) {
    TDataSet* g = view->GridDataSet;
    // A row that is already being inserted is filled as it stands; another Append would leave it
    // and begin a new one.
    if (g->State() != dsInsert) g->Append();
    g->FieldByName("Item")->SetAsString(l.Item);
    g->FieldByName("Sub_Id")->SetAsString(l.Sub);
    g->FieldByName("Sec_Id")->SetAsString(l.Sec);
    g->FieldByName("Curr_Id")->SetAsString(l.Curr);
    // Called when the four codes are in the row but no quantity or amount is, so that what it
    // takes from the codes is settled before the figures go in.
    view->ItemDialog->FillData_Item(g);
    g->FieldByName("Quantity")->SetAsCurrency(Money(l.Quantity));
    // An empty text leaves its field untouched, so a debit line writes nothing to CRAmount and a
    // credit line nothing to DBAmount.
    if (*l.DB) g->FieldByName("DBAmount")->SetAsCurrency(Money(l.DB));
    if (*l.CR) g->FieldByName("CRAmount")->SetAsCurrency(Money(l.CR));
    EXPECT_EQ(g->FieldByName("RowDone")->AsInteger(), 0) << l.Item << "." << l.Sub << "." << l.Sec;
    g->Post();
  }
  view->V_Excerpta->SetText(summary);
  // Set here so that the save does not depend on the assignments above having marked the view as
  // changed.
  view->Modified = true;
  // ASSERT_TRUE cannot be used in a function that returns a value, so the number is returned even
  // when the save fails; the failure is still reported.
  EXPECT_TRUE(view->SaveVoucher(true)) << summary;
  return number;
}

void VoucherXmlTest::PostStored(int inc, const char* kind, int year, int month, int number) {
  host->Script.Inc = inc;
  std::unique_ptr<TVoucherView> view(host->CreateScreen<TVoucherView>());
  view->LoadVoucher(year, month, kind, number);
  EXPECT_TRUE(view->SaveVoucher(true)) << kind << " " << month << " #" << number;
}

std::unique_ptr<TXMLDocument> NewDocument() { return std::unique_ptr<TXMLDocument>(Create<TXMLDocument>(nullptr)); }

std::unique_ptr<TXMLDocument> Document(const std::string& text, bool active) {
  auto doc = NewDocument();
  doc->SetXML(text);
  if (active) doc->SetActive(true);
  return doc;
}

std::string VoucherXmlTest::Export(int inc, int year, int first, int last, const std::vector<AnsiString>& accounts) {
  host->Script.Inc = inc;
  std::unique_ptr<TUserForm> form(host->NewHostForm());
  // Without accounts the export gets an empty list, not a null pointer. The list is local and is
  // needed only during the call.
  TStringList list;
  for (const AnsiString& a : accounts) list.Add(a);
  auto doc = NewDocument();
  GetVoucherDataList(form.get(), doc.get(), year, first, last, &list);
  EXPECT_TRUE(doc->Active());
  return doc->XML();
}

int VoucherXmlTest::Import(int inc, TXMLDocument* document, bool save) {
  host->Script.Inc = inc;
  return VoucherInterface(host->MainForm(), document, save);
}

// Both queries have a fixed order, so two snapshots can be compared directly. A row becomes text
// such as "1|2008|4|01|", in which NULL and empty text look the same, and only the columns named
// here take part.
std::vector<std::string> VoucherXmlTest::Snapshot() {
  std::vector<std::string> rows;
  for (const char* sql : {"SELECT Inc, IsYear, IsMonth, Vou_Id, Vou_No, Rec_No, Item, Amount FROM QM_A_BOOKS "
                          "ORDER BY Inc, IsYear, IsMonth, Vou_Id, Vou_No, Rec_No",
                          "SELECT Inc, Id, IsYear, IsMonth, EditCount, KeepCount FROM QM_A_NUMBER "
                          "ORDER BY Inc, Id, IsYear, IsMonth"}) {
    for (const auto& row : host->Sql(sql).Rows) {
      std::string text;
      for (const Variant& v : row) text += std::string(v.IsBlank() ? AnsiString() : v.AsString()) + "|";
      rows.push_back(text);
    }
  }
  return rows;
}

}  // namespace vxtest
