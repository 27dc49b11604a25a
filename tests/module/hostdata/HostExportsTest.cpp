// The period queries, codes, captions and voucher kinds as the host reaches them: the module
// opened with dlopen and each export found with dlsym under its name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/Iteminterfaces.h"
#include "hostdata/Itemcaptions.h"
#include "hostdata/Periodquerys.h"
#include "hostdata/Readmodulevalues.h"
#include "hostdata/Reportinterfaces.h"
#include "module/hostdata/BookFixture.h"
#include "rtl/DateTime.h"
#include "rtl/Strings.h"

namespace hostdatatest {
namespace {

// Adds the loaded module and a fixed date to the books, so that the tests call the exports through
// plain function pointers as a host does.
class HostExportsTest : public BookHostTest {
 protected:
  void SetUp() override {
    BookHostTest::SetUp();
    if (IsSkipped()) return;
    // Several results fall back on the current year, so the date is pinned to June 2008, the year
    // of the books. The lambda holds its own copy because it outlives SetUp.
    TDateTime today = EncodeDate(2008, 6, 15);
    TDateTime::SetClock([today] { return today; });
    library = dlopen(ZEL_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    // A fatal failure in SetUp keeps the test body from running with a null library.
    ASSERT_NE(library, nullptr) << dlerror();
  }
  void TearDown() override {
    // TearDown runs even after a skip or a failed load, hence the check. The clock is shared by
    // the whole process and has to be put back for the tests that follow.
    if (library) dlclose(library);
    TDateTime::SetClock(nullptr);
    BookHostTest::TearDown();
  }
  // F must be the exact pointer type of the export, as nothing checks the cast. A fatal assertion
  // cannot stand in a function that returns a value, so a missing name is recorded as a failure
  // and null comes back.
  template <class F>
  F Export(const char* name) {
    void* address = dlsym(library, name);
    EXPECT_NE(address, nullptr) << name;
    return reinterpret_cast<F>(address);
  }
  void* library = nullptr;
};

TEST_P(HostExportsTest, EveryExportOfTheDataInterfaceIsThereUnderItsName) {
  for (const char* name :
       {"OpenReportInterface", "SetReadDataList", "GetReadDataList", "SetColumnsState", "CloseReportInterface",
        "ReadModuleValue", "GetStartYear", "GetCurrentMonth", "GetItemCoding", "GetItemCaptions", "GetVoucherCodes"})
    EXPECT_NE(dlsym(library, name), nullptr) << name;
  // The value comes back as the host reads a money result: the value times 10,000.
  auto read = Export<TReadModuleValueFunc>("ReadModuleValue");
  // The lines of a definition are added up: 5300.25 for the balance and 5000.01 for the opening
  // make 10300.26, or 103002600 when scaled.
  EXPECT_EQ(read(form, Year, 1, 3, "0,1001\n96,1001", "", 0), 103002600.0);
}

TEST_P(HostExportsTest, StartYearIsTheFirstBalanceYearWithinReason) {
  auto startYear = Export<TGetStartYearFunc>("GetStartYear");
  EXPECT_EQ(startYear(form), 2007);
  host->Script.Inc = 2;
  struct {
    int Year;  // 0: no balance rows
    // Years from 1980 up to the current one are taken as they are. 1979, 2009 and a set without
    // balance rows all give the current year, 2008.
    int Start;
  } cases[] = {{0, 2008}, {1979, 2008}, {1980, 1980}, {2005, 2005}, {2008, 2008}, {2009, 2008}};
  for (const auto& c : cases) {
    host->Sql("DELETE FROM QM_A_BALANCE WHERE Inc = 2");
    if (c.Year)
      host->Sql(
          "INSERT INTO QM_A_BALANCE (Inc, IsYear, ItemList, Item, Sub_Id, Sec_Id, Curr_Id) "
          "VALUES (2, ?, '1001..', '1001', '', '', 'RMB')",
          {Variant(c.Year)});
    EXPECT_EQ(startYear(form), c.Start) << c.Year;
  }
  host->Script.FailStatement = [](const AnsiString&) { return true; };
  EXPECT_EQ(startYear(form), 2008);
}

TEST_P(HostExportsTest, CurrentMonthFollowsTheNewestLock) {
  auto currentMonth = Export<TGetCurrentMonthFunc>("GetCurrentMonth");
  struct {
    int Year01, Month01, Year02, Month02;
    const char* Kind;
    // A period is the year times 12 plus the month counted from 0. The month after lock month m
    // has the index m, so 2008 * 12 + 5 = 24101 is June, and lock month 12 rolls into the next
    // January by itself.
    int Period;
  } cases[] = {
      {2008, 12, 2008, 3, "", 24108},   // January 2009
      {2008, 5, 2008, 3, "", 24101},    // June 2008
      {2008, 5, 2008, 3, "02", 24099},  // April 2008, kind 02 only
      {2008, 0, 0, 0, "", 24096},       // lock month 0: January 2008
      {0, 0, 0, 0, "", 24096},          // never locked: January of this year
      {1999, 4, 0, 0, "", 24100},       // a year before 2000 is this year; the month still follows
      {2008, 5, 2008, 3, "99", 24096},  // a kind that does not exist
      {2008, 5, 2008, 3, "0'", 24096},  // nor does one with a quote
  };
  for (const auto& c : cases) {
    host->Sql("UPDATE QM_A_VOUCHER SET LockYear = ?, LockMonth = ? WHERE Inc = 1 AND Id = '01'",
              {Variant(c.Year01), Variant(c.Month01)});
    host->Sql("UPDATE QM_A_VOUCHER SET LockYear = ?, LockMonth = ? WHERE Inc = 1 AND Id = '02'",
              {Variant(c.Year02), Variant(c.Month02)});
    EXPECT_EQ(currentMonth(form, c.Kind), c.Period) << c.Year01 << "/" << c.Month01 << " " << c.Kind;
  }
  // With every statement failing, the answer is the same as for books never locked.
  host->Script.FailStatement = [](const AnsiString&) { return true; };
  EXPECT_EQ(currentMonth(form, ""), 24096);
}

TEST_P(HostExportsTest, CaptionsNameWhatTheCodeGivesAndTheAccountUses) {
  auto captions = Export<TGetItemCaptionsFunc>("GetItemCaptions");
  // The parts of a code go by position: account, sub-item, section, currency. An empty part keeps
  // its place, which is why USD stands after three dots.
  struct {
    const char* Code;
    const char* Names;
  } cases[] = {
      {"1001", "现金"},
      {"1001.0101", "现金"},  // keeps no sub-items
      {"1122.0101.0301", "应收帐款/明细0101/分类0301"},
      {"61,1122.0101.0301", "应收帐款/明细0101/分类0301"},   // a data definition
      {"1122..0301", "应收帐款/分类0301"},                   // the section without the sub-item
      {"1122.9999.0301", "应收帐款/分类0301"},               // a sub-item that is not there is skipped
      {"1122.0101.0301.USD", "应收帐款/明细0101/分类0301"},  // kind 0 keeps no currency
      {"1002...USD", "银行存款/美元"},
      {"1002...EUR", "银行存款"},
      {"9999", ""},
      {"10'1", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    const char* text = captions(form, c.Code);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, c.Names) << c.Code;
  }
  // The text stays until the next call, which replaces it.
  std::string first = captions(form, "1001");
  const char* kept = captions(form, "6001");
  EXPECT_EQ(first, "现金");
  EXPECT_STREQ(kept, "主营业务收入");
  host->Script.FailStatement = [](const AnsiString&) { return true; };
  EXPECT_STREQ(captions(form, "1001"), "");
}

TEST_P(HostExportsTest, CodingReturnsWhatTheUserConfirms) {
  auto coding = Export<TGetItemCodingFunc>("GetItemCoding");
  // Each queued function answers one modal dialog, so it has to be in the queue before the call
  // that opens the dialog.
  host->Script.ModalAnswers.push_back([](TCustomForm* f) {
    EXPECT_EQ(f->Caption(), "财务接口科目编码");
    return mrCancel;
  });
  EXPECT_STREQ(coding(form, "1122.0101", false), "");
  for (const char* code : {"1001", "1002...USD", "1122.0101.0301"}) {
    host->Script.ModalAnswers.push_back([](TCustomForm*) { return mrOk; });
    EXPECT_STREQ(coding(form, code, true), code);
  }
  // The user chooses another sub-item; with PostingOnly the class 01 is not offered.
  AnsiString shown;
  host->Script.ModalAnswers.push_back([&shown](TCustomForm* f) {
    auto* dialog = dynamic_cast<TItemInterface*>(f);
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return mrCancel;
    for (int i = 0; i < dialog->Sub_Id->Items()->Count(); ++i) {
      AnsiString entry = dialog->Sub_Id->Items()->Strings(i);
      // rfind with position 0 tests for a prefix. The entries begin with the code and a blank, so
      // "01 " does not match 0101.
      EXPECT_NE(entry.rfind("01 ", 0), 0u) << entry;
      if (entry.rfind("02 ", 0) == 0) dialog->Sub_Id->UserChoose(i);
    }
    // The coding is read from the open dialog before OK is clicked, to be compared with what the
    // export returns.
    shown = dialog->GetCoding();
    dialog->BtnOk->UserClick();
    return dialog->ModalResult;
  });
  EXPECT_EQ(AnsiString(coding(form, "1122.0101", true)), shown);
  EXPECT_EQ(shown.rfind("1122.02", 0), 0u) << shown;
  // One cancelled dialog, three confirmed unchanged and one with another choice make five.
  EXPECT_EQ(host->ModalDialogs.size(), 5u);
}

TEST_P(HostExportsTest, VoucherKindsWithNamesOrShortNames) {
  auto kinds = Export<TGetVoucherCodesFunc>("GetVoucherCodes");
  // A blank short name counts as none, and the name is then cut to four columns with a Chinese
  // character taking two: 收款凭证单 becomes 收款 and ABCDEF becomes ABCD. The short name of kind 02 is
  // used without its outer blanks.
  host->Sql("UPDATE QM_A_VOUCHER SET Name = '收款凭证单', ForShort = '  ' WHERE Inc = 1 AND Id = '01'");
  host->Sql("UPDATE QM_A_VOUCHER SET Name = '付款凭证', ForShort = ' 付 ' WHERE Inc = 1 AND Id = '02'");
  host->Sql("INSERT INTO QM_A_VOUCHER (Inc, Id, Name) VALUES (1, '00', '转帐')");
  host->Sql("INSERT INTO QM_A_VOUCHER (Inc, Id, Name) VALUES (1, 'AB', 'ABCDEF')");
  TStringList list;
  // This entry must be gone after the first call, which shows that the export replaces the list
  // and does not add to it.
  list.Add("left over");
  auto lines = [&list] {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list.Strings(i));
    return out;
  };
  kinds(form, &list, false);
  EXPECT_EQ(lines(), (std::vector<std::string>{"00=转帐", "01=收款凭证单", "02=付款凭证", "AB=ABCDEF"}));
  kinds(form, &list, true);
  EXPECT_EQ(lines(), (std::vector<std::string>{"00=转帐", "01=收款", "02=付", "AB=ABCD"}));
  // The list is still full from the call before, so a count of 0 shows that it is emptied even
  // when there is nothing to put in.
  host->Script.Inc = 3;  // a set without voucher kinds
  kinds(form, &list, true);
  EXPECT_EQ(list.Count(), 0);
}

ZEL_INSTANTIATE_BOTH_SERVERS(HostExportsTest);

}  // namespace
}  // namespace hostdatatest
