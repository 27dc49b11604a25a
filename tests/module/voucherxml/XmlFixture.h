#pragma once
// Two account sets with the same chart on a fresh database (both servers), and the moves of the
// programs that hand the ledger vouchers as XML. The clock stands on 2008-06-15; both kinds are
// locked at 2008/3, so April and May 2008 are open.
//
//   accounts (in both sets)            ledger kind   keeps
//   1001 现金                           0             -
//   1002 银行存款                       2 (日记帐)     currency
//   1122 应收帐款                       1 (外币)       sub-items CU01, CU02; currency
//   1201 原材料                         3 (存货)       sub-item M01 with section S1; quantity
//   5501 管理费用                       0             sub-item D01 with section A
//   currencies RMB 人民币 (home), USD 美元
//   kinds 01 收款凭证 (no rule), 02 付款凭证 (rule 2: 1001 or 1002 on a credit line)
#include <memory>
#include <string>
#include <vector>

#include "rtl/Currency.h"
#include "support/db/TestDatabase.h"
#include "support/host/ModuleHostTest.h"
#include "xmldoc/XMLDoc.h"

namespace vxtest {

Currency Money(const char* text);

// One line of a voucher stored through the voucher screen.
struct Line {
  const char* Item;
  const char* Sub = "";
  const char* Sec = "";
  const char* Curr = "RMB";
  const char* Quantity = "0";
  const char* DB = "";  // "" on a credit line
  const char* CR = "";
};

class VoucherXmlTest : public zeltest::ModuleHostTest {
 protected:
  void SetUp() override;
  // Whatever a test imported, exported or posted, every balance row still agrees with the journal.
  void TearDown() override;

  // Enters and posts a voucher in account set `inc` through a view screen, as the next number of
  // its kind and month; returns that number.
  int PostVoucher(int inc, const char* kind, int year, int month, const char* summary, const std::vector<Line>& lines);
  // Posts the stored, unposted voucher through a view screen.
  void PostStored(int inc, const char* kind, int year, int month, int number);

  // GetVoucherDataList on account set `inc`; the document's bytes.
  std::string Export(int inc, int year, int first, int last, const std::vector<AnsiString>& accounts = {});
  // VoucherInterface on account set `inc` with a host form as owner.
  int Import(int inc, TXMLDocument* document, bool save = true);

  // QM_A_BOOKS and QM_A_NUMBER of the whole database as text, to tell whether anything changed.
  std::vector<std::string> Snapshot();
};

// A document that the test owns, holding the text (inactive unless `active`).
std::unique_ptr<TXMLDocument> Document(const std::string& text, bool active = false);
std::unique_ptr<TXMLDocument> NewDocument();

// A single-voucher document: the header elements and the lines given as raw XML.
std::string VoucherText(const std::string& header, const std::string& records, const char* encoding = "UTF-8");
// The usual header: 2008-04-20, kind 01, summary "导入", handler "李四".
extern const char* const GoodHeader;
// Two balanced lines: 1001 debit 100, 5501.D01.A credit 100.
extern const char* const GoodLines;

}  // namespace vxtest
