// Vouchers built from single-voucher documents: what is stored, how lines are read, the preview,
// and the table of documents that must store nothing.
#include <gtest/gtest.h>

#include <functional>

#include "module/voucherxml/XmlFixture.h"
#include "vouchers/Voucherviews.h"

namespace vxtest {
namespace {

class XmlImport : public VoucherXmlTest {
 protected:
  // The next preview window is looked at by `look` and closed; `shown` tells that it came.
  void LookAtPreview(bool& shown, std::function<void(TVoucherView*)> look) {
    // The callback waits in the host until a window opens. It holds shown by reference, so that
    // variable must live until then, while look is copied in.
    host->Script.ModalAnswers.push_back([&shown, look](TCustomForm* form) {
      auto* view = dynamic_cast<TVoucherView*>(form);
      // EXPECT and not ASSERT, since ASSERT returns without a value and this callback must return
      // one. A window of another class is reported and still closed with mrCancel.
      EXPECT_TRUE(view);
      if (view) {
        shown = true;
        look(view);
      }
      return static_cast<int>(mrCancel);
    });
  }
};

TEST_P(XmlImport, StoresEachDocumentUnderTheNextNumberOfItsKindAndMonth) {
  auto doc = Document(VoucherText(std::string(GoodHeader) + "<Number>77</Number>", GoodLines));
  // The 77 in the document has no effect: the first import into an empty month gives 1.
  EXPECT_EQ(Import(1, doc.get()), 1);
  EXPECT_FALSE(doc->Active()) << "handed in inactive, given back inactive";
  EXPECT_EQ(Import(1, doc.get()), 2) << "the same document again is the next voucher; Number is ignored";
  EXPECT_TRUE(host->Errors.empty());

  auto rows = host->Sql(
                      "SELECT Vou_No, Rec_No, IsDay, Handlers, Excerpta, Item, Sub_Id, Sec_Id, Curr_Id, Credit, "
                      "Amount, Original, Edit_Man, Keeped FROM QM_A_BOOKS WHERE Inc = 1 ORDER BY Vou_No, Rec_No")
                  .Rows;
  ASSERT_EQ(rows.size(), 4u);
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& r = rows[i];
    // Four rows, two for each voucher: i = 0 and 1 belong to voucher 1, i = 2 and 3 to voucher 2.
    // The remainder tells the debit line from the credit line in the checks below.
    EXPECT_EQ(r[0].AsInteger(), static_cast<int>(i / 2) + 1);
    EXPECT_EQ(r[1].AsInteger(), static_cast<int>(i % 2) + 1);
    EXPECT_EQ(r[2].AsInteger(), 20);
    EXPECT_EQ(r[3].AsString(), "李四");
    EXPECT_EQ(r[4].AsString(), "导入");
    EXPECT_EQ(r[5].AsString(), i % 2 ? "5501" : "1001");
    EXPECT_EQ(r[6].AsString(), i % 2 ? "D01" : "");
    EXPECT_EQ(r[7].AsString(), i % 2 ? "A" : "");
    EXPECT_EQ(r[8].AsString(), "RMB") << "the home currency";
    EXPECT_EQ(r[9].AsInteger(), static_cast<int>(i % 2));
    // The document gives 100 on both lines; the credit is stored as -100, so the lines of a
    // voucher sum to zero.
    EXPECT_EQ(r[10].AsCurrency(), Money(i % 2 ? "-100" : "100"));
    EXPECT_EQ(r[11].AsInteger(), 2);
    EXPECT_EQ(r[12].AsString(), "tester");
    EXPECT_EQ(r[13].AsInteger(), 0) << "entered, not posted";
  }
  auto counter = host->Sql(
                         "SELECT EditCount, KeepCount FROM QM_A_NUMBER WHERE Inc = 1 AND Id = '01' AND IsYear = 2008 "
                         "AND IsMonth = 4")
                     .Rows;
  // Both imports share one counter row for the kind and month. EditCount rises to 2 with the
  // entered vouchers, while KeepCount stays 0 because nothing is posted.
  ASSERT_EQ(counter.size(), 1u);
  EXPECT_EQ(counter[0][0].AsInteger(), 2);
  EXPECT_EQ(counter[0][1].AsInteger(), 0);
  EXPECT_TRUE(host->Sql("SELECT * FROM QM_A_BALANCE").Rows.empty()) << "nothing posted";
}

// The lines' accounts, sub-items and sections are read together: a longer document costs the
// host no further statement, only its inserts.
TEST_P(XmlImport, ALongerDocumentAsksTheHostForNothingMore) {
  // Imports a document of the given number of debit and credit pairs and returns how many
  // statements the host recorded for it. Pair k has k + 1 on both sides, so any number of pairs
  // balances.
  auto statementsOf = [&](int pairs) {
    std::string lines;
    for (int k = 0; k < pairs; ++k)
      lines += "<R><Item>1001</Item><Symbol>0</Symbol><Amount>" + std::to_string(k + 1) + "</Amount></R><R><Item>" +
               (k % 2 ? "5501.D01.A" : "1122.CU01") + "</Item><Symbol>1</Symbol><Amount>" + std::to_string(k + 1) +
               "</Amount></R>";
    auto doc = Document(VoucherText(GoodHeader, lines));
    // Taken after the document is built, so that only the import is measured.
    size_t before = host->Statements.size();
    EXPECT_GT(Import(1, doc.get()), 0) << (host->Errors.empty() ? "" : host->Errors.back().Message);
    return host->Statements.size() - before;
  };
  // The short document goes first and becomes voucher 1; the long one is voucher 2, which the
  // queries below ask for.
  size_t few = statementsOf(2);
  EXPECT_EQ(statementsOf(40), few);
  // 40 pairs make 80 lines. The credit is 5501.D01.A for odd k only, hence 20 lines with that
  // sub-item and section. Without these counts an import that dropped lines would pass the
  // comparison above.
  EXPECT_EQ(host->Sql("SELECT COUNT(*) FROM QM_A_BOOKS WHERE Vou_No = 2").Rows[0][0].AsInteger(), 80);
  EXPECT_EQ(host->Sql("SELECT COUNT(*) FROM QM_A_BOOKS WHERE Vou_No = 2 AND Sub_Id = 'D01' AND Sec_Id = 'A'")
                .Rows[0][0]
                .AsInteger(),
            20);
}

TEST_P(XmlImport, ReadsLinesAsTheyWouldHaveBeenTyped) {
  // Odd symbols (1, -1, 3) make a credit; even ones, a text that is no number and a missing Symbol
  // make a debit. The debits 10, 20 and 50.0002 come to 80.0002, as do the credits 30 and 50.0002,
  // so the document balances once the two skipped lines are gone.
  const std::string lines =
      "<R><Item>1001</Item><Symbol>2</Symbol><Quantity>3</Quantity><Amount>10.00000</Amount></R>"  // debit, no qty
      "<R><Symbol>1</Symbol><Amount>5</Amount></R>"                                                // no Item: skipped
      "<R><Item>1001</Item><Symbol>1</Symbol><Amount>0</Amount></R>"                               // zero: skipped
      "<R><Item>1201.M01.S1</Item><Symbol>x</Symbol><Quantity>2.5</Quantity><Amount>20</Amount></R>"  // stock, debit
      "<R><Item>1002...USD</Item><Quantity>7</Quantity><Amount>50.0002</Amount></R>"          // foreign: qty kept
      "<R><Item>1002</Item><Symbol>-1</Symbol><Quantity>4</Quantity><Amount>30</Amount></R>"  // home: qty dropped
      "<R><Item>1122.CU02</Item><Symbol>3</Symbol><Amount>50.0002</Amount></R>";              // credit
  auto doc = Document(VoucherText(GoodHeader, lines));
  ASSERT_EQ(Import(1, doc.get()), 1) << (host->Errors.empty() ? "" : host->Errors.back().Message);
  auto rows = host->Sql(
                      "SELECT Item, Sub_Id, Sec_Id, Curr_Id, Credit, Quantity, Amount FROM QM_A_BOOKS WHERE Inc = 1 "
                      "ORDER BY Rec_No")
                  .Rows;
  struct Want {
    const char *Item, *Sub, *Sec, *Curr;
    int Credit;
    const char *Quantity, *Amount;
  };
  // Seven lines go in and five come out. Amounts here carry their stored sign, while quantities
  // are written as entered and turned for credits in the loop.
  const Want want[] = {
      {"1001", "", "", "RMB", 0, "0", "10"},         // trailing zeros change nothing
      {"1201", "M01", "S1", "RMB", 0, "2.5", "20"},  // a stock line keeps its quantity
      {"1002", "", "", "USD", 0, "7", "50.0002"},      {"1002", "", "", "RMB", 1, "0", "-30"},
      {"1122", "CU02", "", "RMB", 1, "0", "-50.0002"},
  };
  // Stops the test on a wrong count, because the loop below indexes want by the number of rows.
  ASSERT_EQ(rows.size(), std::size(want));
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i][0].AsString(), want[i].Item);
    // A blank column and an empty text are taken as the same here, so the test does not depend on
    // which of them a server gives back.
    EXPECT_EQ(rows[i][1].IsBlank() ? AnsiString() : rows[i][1].AsString(), want[i].Sub);
    EXPECT_EQ(rows[i][2].IsBlank() ? AnsiString() : rows[i][2].AsString(), want[i].Sec);
    EXPECT_EQ(rows[i][3].AsString(), want[i].Curr);
    EXPECT_EQ(rows[i][4].AsInteger(), want[i].Credit);
    EXPECT_EQ(rows[i][5].AsCurrency(), want[i].Credit ? -Money(want[i].Quantity) : Money(want[i].Quantity));
    EXPECT_EQ(rows[i][6].AsCurrency(), Money(want[i].Amount));
  }
}

// A foreign line of a kind-1 account keeps its quantity (the foreign amount) and takes the rate of
// the voucher's month, not today's; the voucher comes up printable and unmodified.
TEST_P(XmlImport, AForeignLineOfAKindOneAccountKeepsItsQuantityAtTheRateOfItsPeriod) {
  // There is no rate for April, the month of the voucher. The right one is March's 6.5; taking the
  // newest of all would give 8, and looking forward would give 7.
  for (const char* rate : {"(1, 'USD', 2008, 3, 6.5)", "(1, 'USD', 2008, 5, 7)", "(1, 'USD', 2008, 6, 8)"})
    host->Sql(AnsiString("INSERT INTO QM_A_CURRRATE (Inc, Id, IsYear, IsMonth, ExRate) VALUES ") + rate);
  // The section is left empty between the last two dots. Quantity 10 at 6.5 makes the 65 of the
  // amount.
  auto doc = Document(VoucherText(GoodHeader,
                                  "<R><Item>1122.CU01..USD</Item><Symbol>0</Symbol><Quantity>10</Quantity>"
                                  "<Amount>65</Amount></R>"
                                  "<R><Item>5501.D01.A</Item><Symbol>1</Symbol><Amount>65</Amount></R>"));
  bool shown = false;
  LookAtPreview(shown, [&](TVoucherView* view) {
    EXPECT_FALSE(view->Modified);
    EXPECT_TRUE(view->BtnPrinter->Enabled());
    EXPECT_TRUE(view->BtnPreview->Enabled());
    EXPECT_EQ(host->ToolState(view, tbPrinter), std::optional<bool>(true));
    TDataSet* g = view->GridDataSet;
    // The cursor may stand on any line when the window opens, so it is moved to the USD line
    // before its fields are read.
    g->First();
    EXPECT_EQ(g->FieldByName("Curr_Id")->AsString(), "USD");
    EXPECT_EQ(g->FieldByName("Quantity")->AsCurrency(), Money("10"));
    EXPECT_EQ(g->FieldByName("ExRate")->AsCurrency(), Money("6.5")) << "the rate of March, the newest before April";
    EXPECT_EQ(g->FieldByName("DBAmount")->AsCurrency(), Money("65"));
  });
  // With false as the last argument the voucher is only shown. The result is the number it would
  // take, and the real import below gets the same 1 because nothing was stored.
  EXPECT_EQ(Import(1, doc.get(), false), 1);
  // The checks on the view run only inside the callback; without this line they would be skipped
  // silently if no window came.
  EXPECT_TRUE(shown);
  ASSERT_EQ(Import(1, doc.get()), 1);
  auto rows = host->Sql("SELECT Curr_Id, Quantity, Amount FROM QM_A_BOOKS WHERE Inc = 1 AND Item = '1122'").Rows;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0].AsString(), "USD");
  EXPECT_EQ(rows[0][1].AsCurrency(), Money("10"));
  EXPECT_EQ(rows[0][2].AsCurrency(), Money("65"));
}

TEST_P(XmlImport, PreviewShowsTheVoucherReadOnlyAndStoresNothing) {
  // February 2008 is closed for the kind; the view still shows it, numbered, with its last day.
  auto doc = Document(
      VoucherText("<Year>2008</Year><Month>2</Month><Code>01</Code><Excerpta>预览</Excerpta>", GoodLines), true);
  // Four vouchers entered and all four posted: the month is closed to new ones, and the next
  // number would be 5.
  host->Sql(
      "INSERT INTO QM_A_NUMBER (Inc, Id, IsYear, IsMonth, EditCount, KeepCount, SumCount) VALUES "
      "(1, '01', 2008, 2, 4, 4, 0)");
  // Taken after the counter row is inserted, so that a difference can come only from the preview.
  const auto before = Snapshot();
  bool shown = false;
  LookAtPreview(shown, [&](TVoucherView* view) {
    EXPECT_EQ(view->Caption(), "凭证游览");
    // The header has no Day, so the last day of the month is shown; 2008 is a leap year, hence 29.
    EXPECT_EQ(view->V_Day->Caption(), "29");
    EXPECT_EQ(view->V_VouNumber->Caption(), "5");
    EXPECT_EQ(view->GridDataSet->RecordCount(), 2);
    EXPECT_TRUE(view->DataGrid->ReadOnly());
    EXPECT_TRUE(view->V_Excerpta->ReadOnly());
    EXPECT_TRUE(view->V_Transactor->ReadOnly());
    EXPECT_FALSE(view->BtnSelDate->Visible());
  });
  // The result agrees with the number on the view, although the month takes no voucher and none is
  // stored.
  EXPECT_EQ(Import(1, doc.get(), false), 5);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(doc->Active()) << "handed in active, given back active";
  EXPECT_EQ(Snapshot(), before);
}

TEST_P(XmlImport, PreviewCorrectsTheMonthAndImportRefusesIt) {
  auto doc =
      Document(VoucherText("<Year>2008</Year><Month>13</Month><Code>01</Code><Excerpta>x</Excerpta>", GoodLines));
  // The callback answers for the preview only; the import after it is refused without a window to
  // close.
  host->Script.ModalAnswers.push_back([&](TCustomForm* form) {
    auto* view = dynamic_cast<TVoucherView*>(form);
    EXPECT_EQ(view->V_Month->Caption(), "1");
    // The view shows month 1 in place of 13 but keeps the reason, and that names the element at
    // fault.
    EXPECT_NE(view->XmlRefusal.find("Month"), std::string::npos) << view->XmlRefusal;
    return static_cast<int>(mrCancel);
  });
  EXPECT_EQ(Import(1, doc.get(), false), 1);
  // The same document, this time to be stored: the corrected month is good enough to look at but
  // not to book under.
  EXPECT_EQ(Import(1, doc.get(), true), 0);
  EXPECT_TRUE(host->Sql("SELECT * FROM QM_A_BOOKS").Rows.empty());
}

struct BadDocument {
  const char* Name;
  // A string and not a literal, as several texts are put together at run time and some run to
  // megabytes.
  std::string Text;
  const char* Reason;  // part of the message the host is shown
};

// The first line is a debit and the second a credit. Amounts are passed as text, so that values
// which are no numbers can be written too.
std::string Lines(const char* item1, const char* amount1, const char* item2, const char* amount2) {
  return std::string("<R><Item>") + item1 + "</Item><Symbol>0</Symbol><Amount>" + amount1 + "</Amount></R><R><Item>" +
         item2 + "</Item><Symbol>1</Symbol><Amount>" + amount2 + "</Amount></R>";
}

// An empty year, month or day leaves its element out, which is how a missing one is tested. Code
// and Excerpta are written even when empty, so the case without a summary has an empty element,
// not a missing one.
std::string Header(const char* year, const char* month, const char* day, const char* code, const char* summary) {
  std::string h;
  if (*year) h += std::string("<Year>") + year + "</Year>";
  if (*month) h += std::string("<Month>") + month + "</Month>";
  if (*day) h += std::string("<Day>") + day + "</Day>";
  h += std::string("<Code>") + code + "</Code><Excerpta>" + summary + "</Excerpta>";
  return h;
}

std::vector<BadDocument> BadDocuments() {
  // 5000 elements one inside the other, each closed properly, so it is the depth and not a broken
  // tag that has to be refused.
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "<a>";
  for (int i = 0; i < 5000; ++i) deep += "</a>";
  const std::string good = Header("2008", "4", "20", "01", "导入");
  // Each case should fail for its own reason only, so the rest of the document is kept good. The
  // amounts balance except where balance is the point: in the quantity cases debits of 5 and 5
  // meet a credit of 10. The negative debit against a debit sums to zero as well, so the balance
  // check alone would let it through. March and June frame the months that accept vouchers, and
  // the long summary has 21 characters.
  return {
      {"no document element", "", "根元素"},
      {"malformed", "<Voucher><Year>2008</Year>", "无法读取"},
      {"bytes invalid in GB2312", VoucherText(good, GoodLines, "GB2312").insert(60, "\xff\xfe"), "无法读取"},
      {"unknown encoding", VoucherText(good, GoodLines, "X-UNKNOWN"), "无法读取"},
      {"50 MB", VoucherText(good, GoodLines + std::string(50u << 20, ' ')), "太大"},
      {"deep nesting", VoucherText(good, GoodLines + deep), "无法读取"},
      {"external entity",
       "<?xml version=\"1.0\"?><!DOCTYPE V [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><V>" + good +
           "<Records><R><Item>1001</Item><Amount>&x;</Amount></R></Records></V>",
       "DOCTYPE"},
      {"amount no number", VoucherText(good, Lines("1001", "12,50", "5501.D01.A", "12,50")), "金额"},
      {"amount past the money range",
       VoucherText(good, Lines("1001", "99999999999999999999", "5501.D01.A", "99999999999999999999")), "金额"},
      {"quantity no number",
       VoucherText(good, "<R><Item>1201.M01.S1</Item><Quantity>two</Quantity><Amount>5</Amount></R>" +
                             Lines("1001", "5", "5501.D01.A", "10")),
       "数量"},
      {"account with a quote", VoucherText(good, Lines("10'1", "5", "5501.D01.A", "5")), "不是有效的记帐科目"},
      {"account with a wildcard", VoucherText(good, Lines("10%", "5", "5501.D01.A", "5")), "不是有效的记帐科目"},
      {"sub-item unknown", VoucherText(good, Lines("1001", "5", "5501.D09.A", "5")), "不是有效的记帐科目"},
      {"account too long", VoucherText(good, Lines("10011", "5", "5501.D01.A", "5")), "太长"},
      {"kind with a quote", VoucherText(Header("2008", "4", "20", "'", "导入"), GoodLines), "不存在"},
      {"kind that does not exist", VoucherText(Header("2008", "4", "20", "09", "导入"), GoodLines), "不存在"},
      {"kind too long", VoucherText(Header("2008", "4", "20", "01%", "导入"), GoodLines), "太长"},
      {"closed period", VoucherText(Header("2008", "3", "20", "01", "导入"), GoodLines), "月份"},
      {"period not yet open", VoucherText(Header("2008", "6", "20", "01", "导入"), GoodLines), "月份"},
      {"no year", VoucherText(Header("", "4", "20", "01", "导入"), GoodLines), "Year"},
      {"year no number", VoucherText(Header("二〇〇八", "4", "20", "01", "导入"), GoodLines), "Year"},
      {"year past every period", VoucherText(Header("200810011", "4", "20", "01", "导入"), GoodLines), "Year"},
      {"no month", VoucherText(Header("2008", "", "20", "01", "导入"), GoodLines), "Month"},
      {"month 0", VoucherText(Header("2008", "0", "20", "01", "导入"), GoodLines), "Month"},
      {"day outside the month", VoucherText(Header("2008", "4", "31", "01", "导入"), GoodLines), "Day"},
      {"summary too long",
       VoucherText(Header("2008", "4", "20", "01", "一二三四五六七八九十一二三四五六七八九十一"), GoodLines), "摘要"},
      {"no summary", VoucherText(Header("2008", "4", "20", "01", ""), GoodLines), "摘要"},
      {"unbalanced", VoucherText(good, Lines("1001", "100", "5501.D01.A", "99.99")), "借贷不平衡"},
      {"one line", VoucherText(good, "<R><Item>1001</Item><Amount>100</Amount></R>"), "借贷不平衡"},
      {"account rule", VoucherText(Header("2008", "4", "20", "02", "付款"), GoodLines), "科目规则"},
      // Amounts stand positive on their side, as typed in the grid.
      {"negative on both sides", VoucherText(good, Lines("1001", "-100", "5501.D01.A", "-100")), "负数"},
      {"a negative debit against a debit",
       VoucherText(good,
                   "<R><Item>1001</Item><Symbol>0</Symbol><Amount>-100</Amount></R>"
                   "<R><Item>5501.D01.A</Item><Symbol>0</Symbol><Amount>100</Amount></R>"),
       "负数"},
      {"amount of six decimals", VoucherText(good, Lines("1001", "100.123456", "5501.D01.A", "100.123456")),
       "四位小数"},
      {"quantity of five decimals",
       VoucherText(good, "<R><Item>1201.M01.S1</Item><Quantity>1.00001</Quantity><Amount>5</Amount></R>" +
                             Lines("1001", "5", "5501.D01.A", "10")),
       "四位小数"},
      // Codes the account does not keep are not dropped.
      {"codes on a plain account", VoucherText(good, Lines("1001.ZZ.QQ.USD", "5", "5501.D01.A", "5")), "没有明细科目"},
      {"a section on an account without sections", VoucherText(good, Lines("1122.CU01.S1", "5", "5501.D01.A", "5")),
       "没有分类"},
      {"a currency on an account without currencies", VoucherText(good, Lines("1001...USD", "5", "5501.D01.A", "5")),
       "不核算外币"},
      {"5 MB summary", VoucherText(Header("2008", "4", "20", "01", std::string(5u << 20, 'x').c_str()), GoodLines),
       "摘要 \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx…\""},
      {"a tag name of 45,000 characters", "<" + std::string(45000, 'V') + ">" + good, "无法读取"},
      {"5 MB amount", VoucherText(good, Lines("1001", std::string(5u << 20, '9').c_str(), "5501.D01.A", "5")), "…"},
  };
}

TEST_P(XmlImport, DocumentsThatMustStoreNothing) {
  // One snapshot for the whole table: a case that stored something shows at the end, while the
  // checks on result and message point to the case itself.
  const auto before = Snapshot();
  for (const BadDocument& c : BadDocuments()) {
    SCOPED_TRACE(c.Name);
    // Without this the messages of earlier cases would be counted with this one.
    host->Errors.clear();
    auto doc = Document(c.Text);
    EXPECT_EQ(Import(1, doc.get()), 0);
    ASSERT_EQ(host->Errors.size(), 1u) << "the reason is reported once";
    // Cut for the output too, since a message that wrongly quoted its input in full could be
    // megabytes long.
    EXPECT_NE(host->Errors[0].Message.find(c.Reason), std::string::npos) << CutForMessage(host->Errors[0].Message);
    // The size is in bytes, so a Chinese message reaches this limit with far fewer characters than
    // 400.
    EXPECT_LT(host->Errors[0].Message.size(), 400u) << "outside input is cut for the message";
    EXPECT_FALSE(doc->Active());
  }
  EXPECT_EQ(Snapshot(), before) << "nothing stored";
}

TEST_P(XmlImport, ANumberTakenMeanwhileIsNeverAnotherUsersVoucher) {
  // Another user stores voucher 1 of the month right after the import has read the counters.
  bool raced = false;
  // The failure hook serves only as a place to step in: it returns false, so no statement fails.
  host->Script.FailStatement = [&](const AnsiString& statement) {
    if (!raced && statement.find("QM_A_NUMBER") != std::string::npos) {
      // Set before the inserts, whose text names QM_A_NUMBER as well, so that they cannot start
      // the same step again.
      raced = true;
      host->Sql(
          "INSERT INTO QM_A_NUMBER (Inc, Id, IsYear, IsMonth, EditCount, KeepCount, SumCount) VALUES "
          "(1, '01', 2008, 4, 1, 0, 0)");
      // The counter and the line belong together: EditCount 1 alone would claim a number without a
      // voucher behind it.
      host->Sql(
          "INSERT INTO QM_A_BOOKS (Inc, IsYear, IsMonth, IsDay, Vou_Id, Vou_No, Vou_Sign, Rec_No, Excerpta, Item, "
          "Curr_Id, Credit, Amount) VALUES (1, 2008, 4, 2, '01', 1, '4.01.1', 1, 'other', '1001', 'RMB', 0, 7)");
    }
    return false;
  };
  auto doc = Document(VoucherText(GoodHeader, GoodLines));
  const int number = Import(1, doc.get());
  // If the import reads its counters by a statement without that table name, the other user never
  // appears and the checks below mean nothing.
  ASSERT_TRUE(raced);
  auto other = host->Sql("SELECT Excerpta, Amount FROM QM_A_BOOKS WHERE Inc = 1 AND Vou_No = 1").Rows;
  // A second row here would mean that the import had added its lines under the other user's
  // number.
  ASSERT_EQ(other.size(), 1u) << "the other user's voucher stays as it was";
  EXPECT_EQ(other[0][0].AsString(), "other");
  // Counts the imported lines under any number. With the count for number 2 below it shows that
  // both lines are there and that none went elsewhere.
  auto mine = host->Sql("SELECT COUNT(*) FROM QM_A_BOOKS WHERE Inc = 1 AND Excerpta = '导入'").Rows[0][0].AsInteger();
  EXPECT_EQ(number, 2) << "the next free number, and that is what the call returns";
  EXPECT_TRUE(host->Errors.empty());
  EXPECT_EQ(host->Sql("SELECT COUNT(*) FROM QM_A_BOOKS WHERE Inc = 1 AND Vou_No = 2 AND Excerpta = '导入'")
                .Rows[0][0]
                .AsInteger(),
            2);
  EXPECT_EQ(mine, 2);
}

TEST_P(XmlImport, NeedsTheRightToEnterVouchers) {
  // The document is the good one and the month is open, so the missing right is the only ground
  // for a refusal.
  host->Script.DeniedRights = {"Edit"};
  auto doc = Document(VoucherText(GoodHeader, GoodLines));
  EXPECT_EQ(Import(1, doc.get()), 0);
  ASSERT_EQ(host->Errors.size(), 1u);
  // The message has to name the right, so that the user knows what to ask for.
  EXPECT_NE(host->Errors[0].Message.find("Edit"), std::string::npos);
  EXPECT_TRUE(host->Sql("SELECT * FROM QM_A_BOOKS").Rows.empty());
}

TEST_P(XmlImport, ANullDocumentStoresNothing) {
  // A null document is treated like a bad one: result 0 and one message, with no exception for the
  // caller to handle.
  EXPECT_EQ(Import(1, nullptr), 0);
  EXPECT_EQ(host->Errors.size(), 1u);
}

ZEL_INSTANTIATE_BOTH_SERVERS(XmlImport);

}  // namespace
}  // namespace vxtest
