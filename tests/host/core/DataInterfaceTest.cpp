// The host's use of the module's data interface: the commands report-value, voucher-kinds and
// captions on a database set up as `zelhost init` does, and the report-cell window without a
// display, on both servers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "accounts/Iteminterfaces.h"
#include "core/Admin.h"
#include "core/FirstStart.h"
#include "core/Headless.h"
#include "core/Host.h"
#include "core/MainForm.h"
#include "core/ReportCellForm.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "support/db/TestDatabase.h"
#include "vcl/Application.h"

namespace {

using namespace zelhost;

// The commands tested here read data and have no reason to ask for a password. One that did would
// run into the exception instead of waiting for input.
class NoPasswords : public PasswordSource {
 public:
  AnsiString Read(const AnsiString&, bool) override { throw Exception("不该问口令"); }
};

const char* const AdminPassword = "管理员的口令很长很长";

// Set 1 with cash 1001 and receivables 1122 (sub-items 01, 02), set 2 with cash only; balances of
// 2008 and one voucher in March.
class DataInterfaceTest : public zeltest::BothServers {
 protected:
  void SetUp() override {
    BothServers::SetUp();
    if (IsSkipped()) return;
    hostDb = std::make_unique<HostDatabase>(db.ConnectionString());
    InitialiseDatabase(*hostDb, "admin", AdminPassword, "总公司");
    MaintainTablesHeadless(*hostDb);
    AccountSets(*hostDb).Add("分公司");
    for (int inc : {1, 2}) {
      Sql("INSERT INTO QM_A_CURRENCY (Inc, Id, Name, IsBasic) VALUES (?, 'RMB', '人民币', 1)", {Variant(inc)});
      Sql("INSERT INTO QM_A_ITEM (Inc, Id, Name) VALUES (?, '1001', '现金')", {Variant(inc)});
      Sql("INSERT INTO QM_A_VOUCHER (Inc, Id, Name, ForShort) VALUES (?, '01', '收款凭证单', '')", {Variant(inc)});
    }
    Sql("INSERT INTO QM_A_VOUCHER (Inc, Id, Name, ForShort) VALUES (1, '02', '付款凭证', '付')");
    Sql("INSERT INTO QM_A_ITEM (Inc, Id, Name, IsSub) VALUES (1, '1122', '应收帐款', 1)");
    Sql("INSERT INTO QM_A_SUBITEM (Inc, Item, Id, Name) VALUES (1, '1122', '01', '华东公司')");
    Sql("INSERT INTO QM_A_SUBITEM (Inc, Item, Id, Name) VALUES (1, '1122', '02', '华北公司')");
    Balance(1, "1001", "", "100", "120.5", "20.5");
    Balance(1, "1122", "01", "300", "250", "0");
    Balance(1, "1122", "02", "-80", "-50", "30");
    Balance(2, "1001", "", "7", "7", "0");
    for (auto [rec, item, sub, credit, amount] :
         {std::tuple{1, "1001", "", 0, "20.5"}, std::tuple{2, "1122", "01", 1, "-50"},
          std::tuple{3, "1122", "02", 0, "30"}})
      Sql("INSERT INTO QM_A_BOOKS (Inc, IsYear, IsMonth, Vou_Id, Vou_No, Vou_Sign, Rec_No, Excerpta, Item, Sub_Id, "
          "Curr_Id, "
          "Credit, Amount, Keeped) VALUES (1, 2008, 3, '01', 1, '3.01.1', ?, '收款', ?, ?, 'RMB', ?, ?, 1)",
          {Variant(rec), Variant(item), Variant(sub), Variant(credit), Variant(Currency::Parse(amount))});
  }
  void TearDown() override { hostDb.reset(); }

  void Sql(const AnsiString& sql, const std::vector<Variant>& params = {}) { hostDb->Execute(sql, params); }
  // A 2008 balance row: the opening, the balance from March on and March's debit turnover.
  void Balance(int inc, const char* item, const char* sub, const char* opening, const char* march, const char* debit) {
    AnsiString set = "Amt_0 = ?, Amt_1 = ?, Amt_2 = ?";
    for (int m = 3; m <= 12; ++m) set += ", Amt_" + IntToStr(m) + " = ?";
    std::vector<Variant> v{Variant(inc), Variant(AnsiString(item) + "." + sub + "."), Variant(item), Variant(sub)};
    Sql("INSERT INTO QM_A_BALANCE (Inc, IsYear, ItemList, Item, Sub_Id, Sec_Id, Curr_Id) VALUES (?, 2008, ?, ?, ?, '', "
        "'RMB')",
        v);
    std::vector<Variant> amounts;
    for (int m = 0; m <= 12; ++m) amounts.emplace_back(Currency::Parse(m < 3 ? opening : march));
    amounts.emplace_back(Currency::Parse(debit));
    amounts.emplace_back(inc);
    amounts.emplace_back(AnsiString(item) + "." + sub + ".");
    Sql("UPDATE QM_A_BALANCE SET " + set + ", DBAmt_3 = ? WHERE Inc = ? AND ItemList = ?", amounts);
  }

  // The command gets the connection string and not hostDb, as it would from a shell. No
  // maintenance hook is passed, because SetUp has already created the tables.
  int Run(std::vector<std::string> words) {
    words.insert(words.begin(), {"--database", std::string(db.ConnectionString())});
    out.str("");
    err.str("");
    AdminContext context{out, err, passwords, nullptr};
    return RunAdminCommand(ParseCommandLine(words), context);
  }

  std::unique_ptr<HostDatabase> hostDb;
  NoPasswords passwords;
  std::ostringstream out, err;
};

TEST_P(DataInterfaceTest, ReportValueReadsTheCellFromLinesOrAFile) {
  ASSERT_EQ(Run({"report-value", "--inc", "1", "--year", "2008", "--months", "1-3", "0,1001", "0,1122"}), 0)
      << err.str();
  EXPECT_EQ(out.str(), "320.50\n");  // 120.5 + 250 - 50
  ASSERT_EQ(Run({"report-value", "--inc", "1", "--year", "2008", "--months", "3", "2,1122", "61,1001"}), 0)
      << err.str();
  EXPECT_EQ(out.str(), "229.50\n");  // the debit row 250, less March's turnover 20.5
  ASSERT_EQ(Run({"report-value", "--inc", "1", "--year", "2008", "--months", "3-3", "--counter", "1001", "108,1122"}),
            0)
      << err.str();
  EXPECT_EQ(out.str(), "-20.00\n");  // flow of the voucher that has a cash line: -50 + 30

  std::string file = std::string(zelhost::ExecutableFolder()) + "/cell-" + zeltest::ServerName(GetParam()) + ".txt";
  std::ofstream(file) << "\xEF\xBB\xBF"
                      << "0,1001\r\n96,1001\r\n";
  ASSERT_EQ(Run({"report-value", "--inc", "1", "--year", "2008", "--months", "1-3", "--file", file, "--all-incs"}), 0)
      << err.str();
  EXPECT_EQ(out.str(), "234.50\n");  // both sets: 120.5 + 7, and their openings 100 + 7
  std::filesystem::remove(file);
}

// A cell file is read as a stream up to its limit: a larger file, or a device without end, is
// refused with a short message, and a line of the file shows in a message only cut.
TEST_P(DataInterfaceTest, ACellFileBeyondItsLimitIsRefusedUnread) {
  std::string file =
      std::string(zelhost::ExecutableFolder()) + "/large-cell-" + zeltest::ServerName(GetParam()) + ".txt";
  std::filesystem::remove(file);
  std::ofstream(file) << "0,1001\n";
  std::filesystem::resize_file(file, zelhost::MaxCellFileBytes + 1);
  for (const std::string& name : {file, std::string("/dev/zero")}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Run({"report-value", "--inc", "1", "--year", "2008", "--months", "1-3", "--file", name}), 1);
    EXPECT_NE(err.str().find("超过 4 MB"), std::string::npos) << err.str();
    EXPECT_LT(err.str().size(), 200u);
    EXPECT_EQ(out.str(), "");
  }
  // A line whose statement fails is named in the message, cut.
  Sql("DROP TABLE QM_A_BALANCE");
  std::ofstream(file, std::ios::trunc) << "0," << std::string(100000, 'x') << "\n";
  EXPECT_EQ(Run({"report-value", "--inc", "1", "--year", "2008", "--months", "1-3", "--file", file}), 1);
  EXPECT_NE(err.str().find("0," + std::string(38, 'x') + "…"), std::string::npos) << err.str().substr(0, 300);
  EXPECT_LT(err.str().size(), 400u);
  std::filesystem::remove(file);
}

TEST_P(DataInterfaceTest, ReportValueRefusesWhatItCannotReadWithTheReason) {
  // 0-13 consists of numbers and is refused as a range of months with code 1; a-3 below cannot be
  // read as numbers at all and counts as wrong usage, code 2.
  EXPECT_EQ(Run({"report-value", "--inc", "1", "--year", "2008", "--months", "0-13", "0,1001"}), 1);
  EXPECT_NE(err.str().find("月份"), std::string::npos) << err.str();
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(Run({"report-value", "--inc", "1", "--months", "1-3", "0,1001"}), 2);
  EXPECT_EQ(Run({"report-value", "--inc", "1", "--year", "2008", "--months", "a-3", "0,1001"}), 2);
  EXPECT_EQ(Run({"report-value", "--inc", "1", "--year", "2008", "--months", "1-3"}), 2);
  EXPECT_EQ(Run({"report-value", "--year", "2008", "--months", "1-3", "0,1001"}), 2);  // two sets: which one?
  EXPECT_EQ(Run({"report-value", "--inc", "9", "--year", "2008", "--months", "1-3", "0,1001"}), 1);
  EXPECT_NE(err.str().find("没有帐套 9"), std::string::npos) << err.str();
  EXPECT_EQ(Run({"report-value", "--inc", "1", "--year", "2008", "--months", "1-3", "--file", "/no/such/file"}), 1);

  // A line whose statement fails: no value, the line and the server's reason on the error stream.
  Sql("DROP TABLE QM_A_PAGES");
  // The tables go last in this test, since the voucher lines cannot be read any more afterwards.
  Sql("DROP TABLE QM_A_BOOKS");
  EXPECT_EQ(Run({"report-value", "--inc", "1", "--year", "2008", "--months", "1-3", "--counter", "1001", "0,1001",
                 "108,1122"}),
            1);
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(err.str().find("第 2 行"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("语句执行失败"), std::string::npos) << err.str();
}

TEST_P(DataInterfaceTest, VoucherKindsAndCaptions) {
  ASSERT_EQ(Run({"voucher-kinds", "--inc", "1"}), 0) << err.str();
  EXPECT_EQ(out.str(), "01=收款凭证单\n02=付款凭证\n");
  ASSERT_EQ(Run({"voucher-kinds", "--inc", "1", "--short"}), 0) << err.str();
  // Kind 01 has no stored short name, so its name is used without the ending 凭证单; kind 02 shows
  // its ForShort.
  EXPECT_EQ(out.str(), "01=收款\n02=付\n");
  ASSERT_EQ(Run({"captions", "1122.02", "--inc", "1"}), 0) << err.str();
  EXPECT_EQ(out.str(), "应收帐款/华北公司\n");
  // The number before the comma plays no part in the caption: a whole definition line is accepted
  // as well as a bare item.
  ASSERT_EQ(Run({"captions", "61,1122.01", "--inc", "1"}), 0) << err.str();
  EXPECT_EQ(out.str(), "应收帐款/华东公司\n");
  // Item 1122 exists in set 1 only, so the same item that was found above is unknown here.
  EXPECT_EQ(Run({"captions", "1122", "--inc", "2"}), 1);
  EXPECT_NE(err.str().find("没有科目"), std::string::npos);
  EXPECT_EQ(Run({"captions", "--inc", "1"}), 2);
}

// The host logged on as the administrator to set 1, with its main form, for the report-cell window.
struct WindowHost {
  explicit WindowHost(HostDatabase& db) : Host(db, HostOptions{}) {
    Host.SetModule(&TheModule);
    EXPECT_EQ(Host.Logon("admin", AdminPassword, 1), LogonResult::Ok);
    MainForm = InstallMainForm(Host);
  }
  ~WindowHost() {
    Application->SetMainForm(nullptr);
    delete MainForm;
  }
  Module TheModule;
  zelhost::Host Host;
  HostMainForm* MainForm = nullptr;
};

// The window without a display, driven through its components' user actions.
TEST_P(DataInterfaceTest, ReportCellWindowEditsSavesLoadsAndReads) {
  WindowHost w(*hostDb);
  auto* window = Create<TReportCellForm>(w.MainForm, w.Host, w.TheModule);
  window->Show();
  EXPECT_EQ(window->DefinitionGrid->Columns()->Count(), 10);
  // No kind is locked yet: the first open period is January of this year.
  unsigned short year = 0, month = 0, day = 0;
  TDateTime::CurrentDate().DecodeDate(&year, &month, &day);
  EXPECT_EQ(window->YearEdit->Text(), IntToStr(year));
  EXPECT_EQ(window->LastMonthEdit->Text(), "1");

  TDBGridEh* grid = window->DefinitionGrid;
  window->Definitions->Append();
  grid->UserClickCell(0, 0);
  ASSERT_TRUE(grid->UserEnterText("1122"));
  EXPECT_EQ(window->Definitions->FieldByName("ItemName")->AsString(), "应收帐款");
  grid->UserClickCell(2, 0);
  ASSERT_TRUE(grid->UserEnterText("01"));
  EXPECT_EQ(window->Definitions->FieldByName("SubName")->AsString(), "华东公司");
  window->Definitions->Append();
  grid->UserClickCell(0, 1);
  ASSERT_TRUE(grid->UserEnterText("1001"));
  grid->UserClickCell(9, 1);
  ASSERT_TRUE(grid->UserChooseFromList(1));  // 贷
  EXPECT_EQ(window->Lines(), (std::vector<AnsiString>{"0,1122.01", "1,1001"}));

  window->YearEdit->SetText("2008");
  window->FirstMonthEdit->SetText("1");
  window->LastMonthEdit->SetText("3");
  window->ReadButton->UserClick();
  EXPECT_EQ(window->ResultLabel->Caption(), "单元值: 129.50");  // 250 - 120.5

  std::string file = std::string(zelhost::ExecutableFolder()) + "/window-" + zeltest::ServerName(GetParam()) + ".txt";
  window->FileEdit->SetText(file);
  window->SaveButton->UserClick();
  EXPECT_EQ(window->ResultLabel->Caption(), "已保存 2 行到 " + file);
  std::ifstream saved(file);
  std::string content((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "0,1122.01\r\n1,1001\r\n");
  // What was saved is what the command line reads.
  ASSERT_EQ(Run({"report-value", "--inc", "1", "--year", "2008", "--months", "1-3", "--file", file}), 0) << err.str();
  EXPECT_EQ(out.str(), "129.50\n");

  std::ofstream(file) << "96,1001\n";
  window->LoadButton->UserClick();
  EXPECT_EQ(window->Lines(), std::vector<AnsiString>{"96,1001"});
  EXPECT_EQ(window->Definitions->FieldByName("ItemName")->AsString(), "现金");
  window->ReadButton->UserClick();
  EXPECT_EQ(window->ResultLabel->Caption(), "单元值: 100.00");
  std::filesystem::remove(file);
  // A device without end is refused at the limit; the lines stay.
  window->FileEdit->SetText("/dev/zero");
  window->LoadButton->UserClick();
  EXPECT_NE(window->ResultLabel->Caption().find("超过 4 MB"), AnsiString::npos) << window->ResultLabel->Caption();
  EXPECT_EQ(window->Lines(), std::vector<AnsiString>{"96,1001"});

  window->LastMonthEdit->SetText("13");
  window->ReadButton->UserClick();
  EXPECT_NE(window->ResultLabel->Caption().find("月份"), AnsiString::npos) << window->ResultLabel->Caption();
  window->LastMonthEdit->SetText("三");
  window->ReadButton->UserClick();
  EXPECT_EQ(window->ResultLabel->Caption(), "年度和月份必须是整数");

  delete window;
}

// The period the window proposes: the first open month of the voucher kinds, from January; a lock
// older than the books' first balances gives way to the year they start in. And the posting-code
// dialog chooses a line's code.
TEST_P(DataInterfaceTest, ReportCellWindowProposesTheOpenPeriodAndChoosesACodeInTheDialog) {
  WindowHost w(*hostDb);
  struct Case {
    int LockYear, LockMonth;
    const char* Year;
    const char* LastMonth;
  };
  for (const Case& c : {Case{2008, 4, "2008", "5"}, Case{2005, 6, "2008", "1"}, Case{2008, 0, "2008", "1"}}) {
    SCOPED_TRACE(c.LockYear * 100 + c.LockMonth);
    Sql("UPDATE QM_A_VOUCHER SET LockYear = ?, LockMonth = ? WHERE Inc = 1",
        {Variant(c.LockYear), Variant(c.LockMonth)});
    auto* window = Create<TReportCellForm>(w.MainForm, w.Host, w.TheModule);
    window->Show();
    EXPECT_EQ(window->YearEdit->Text(), c.Year);
    EXPECT_EQ(window->FirstMonthEdit->Text(), "1");
    EXPECT_EQ(window->LastMonthEdit->Text(), c.LastMonth);
    delete window;
  }

  auto* window = Create<TReportCellForm>(w.MainForm, w.Host, w.TheModule);
  window->Show();
  std::vector<AnsiString> offered;
  TModalRunner previous = Application->ModalRunner;
  Application->ModalRunner = [&](TCustomForm* form) {
    auto* dialog = dynamic_cast<TItemInterface*>(form);
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return static_cast<int>(mrCancel);
    offered.push_back(dialog->ItemList->Text());
    int account = dialog->ItemList->Items()->IndexOf("1122 应收帐款");
    if (account < 0) return static_cast<int>(mrCancel);
    dialog->ItemList->UserChoose(account);
    for (int i = 0; i < dialog->Sub_Id->Items()->Count(); ++i)
      if (dialog->Sub_Id->Items()->Strings(i).Pos("华北公司") > 0) dialog->Sub_Id->UserChoose(i);
    return static_cast<int>(mrOk);
  };
  window->CodeButton->UserClick();
  EXPECT_EQ(window->Lines(), std::vector<AnsiString>{"0,1122.02"});
  EXPECT_EQ(window->Definitions->FieldByName("SubName")->AsString(), "华北公司");
  EXPECT_EQ(window->ResultLabel->Caption(), "科目: 1122.02");
  // Cancelled, the line stays as it was.
  Application->ModalRunner = [](TCustomForm*) { return static_cast<int>(mrCancel); };
  window->CodeButton->UserClick();
  EXPECT_EQ(window->Lines(), std::vector<AnsiString>{"0,1122.02"});
  Application->ModalRunner = previous;
  ASSERT_EQ(offered.size(), 1u);

  delete window;
}

ZEL_INSTANTIATE_BOTH_SERVERS(DataInterfaceTest);

}  // namespace
