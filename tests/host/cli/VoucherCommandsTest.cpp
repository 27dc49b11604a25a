// The voucher commands of the real executable, as an operator runs them: a voucher imported,
// the period exported, the list imported into another account set and exported again.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/HostDatabase.h"
#include "core/ModuleLibrary.h"
#include "support/db/TestDatabase.h"

namespace {

// Drives the built zelhost program through the shell and judges it by exit status, printed text
// and the rows it leaves behind. SetUp prepares one database with two account sets holding the
// same items, currencies and voucher kind, so a list exported from set 1 can be imported into set
// 2. Each test writes voucher XML into a private folder, passes its path to a command through Run,
// and compares what comes back. The setup commands must run in their order: init first, then the
// second account set, then users and their rights.
class VoucherCommands : public zeltest::BothServers {
 protected:
  void SetUp() override {
    BothServers::SetUp();
    // A skip in the base SetUp returns only from that function, so the flag has to be checked
    // again here. The folder name is still empty at this point, which TearDown relies on.
    if (IsSkipped()) return;
    exe = zelhost::ExecutableFolder() + "/zelhost";
    ASSERT_TRUE(std::filesystem::exists(exe));
    folder = testing::TempDir() + "zel-voucher-commands-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    // The doubled backslash passes the two characters \n to the shell, where printf turns them
    // into the line end that finishes the password.
    ASSERT_EQ(Run("admin password 1\\n", "init").first, 0);
    const std::string admin = "admin password 1\\n";
    ASSERT_EQ(Run(admin, "incs add 分公司").first, 0);
    // Two lines of input: the administrator's logon password first, then the password of the new
    // user.
    ASSERT_EQ(Run(admin + "clerk password 1\\n", "user add clerk").first, 0);
    ASSERT_EQ(Run(admin, "grant clerk Edit --inc 1").first, 0);
    ASSERT_EQ(Run(admin, "grant clerk Edit --inc 2").first, 0);
    ASSERT_EQ(Run(admin + "viewer password\\n", "user add viewer").first, 0);
    // The viewer gets Keep but not Edit, and in set 1 only. The refusal test needs a user who can
    // log on and still may not import.
    ASSERT_EQ(Run(admin, "grant viewer Keep --inc 1").first, 0);
    zelhost::HostDatabase host(db.ConnectionString());
    // The loop takes for granted that the set added above received number 2.
    for (int inc : {1, 2}) {
      Variant i(inc);
      host.Execute("INSERT INTO QM_A_ITEM (Inc, Id, Name, Ledger, IsSub, IsSec) VALUES (?, '1001', '现金', 0, 0, 0)",
                   {i});
      host.Execute(
          "INSERT INTO QM_A_ITEM (Inc, Id, Name, Ledger, IsSub, IsSec) VALUES (?, '1002', '银行存款', 2, 0, 0)", {i});
      host.Execute(
          "INSERT INTO QM_A_ITEM (Inc, Id, Name, Ledger, IsSub, IsSec) VALUES (?, '5501', '管理费用', 0, 1, 0)", {i});
      host.Execute("INSERT INTO QM_A_SUBITEM (Inc, Item, Id, Name) VALUES (?, '5501', 'D01', '办公费')", {i});
      host.Execute("INSERT INTO QM_A_CURRENCY (Inc, Id, Name, IsBasic) VALUES (?, 'RMB', '人民币', 1)", {i});
      host.Execute("INSERT INTO QM_A_CURRENCY (Inc, Id, Name, IsBasic) VALUES (?, 'USD', '美元', 0)", {i});
      // Locked at last December (the kind's default), so January and February of this year are open.
      host.Execute(
          "INSERT INTO QM_A_VOUCHER (Inc, Id, Name, ForShort, ItemRule, LockYear, LockMonth) "
          "VALUES (?, '01', '收款凭证', '收', 0, 0, 0)",
          {i});
    }
    // tm_year counts from 1900, so 125 gives "2025".
    year = std::to_string(1900 + []() {
      time_t t = time(nullptr);
      tm local{};
      localtime_r(&t, &local);
      return local.tm_year;
    }());
  }
  void TearDown() override {
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }

  // Runs zelhost with `arguments`, `input` on its standard input; the exit status and the output
  // (standard output, then standard error when `both`).
  std::pair<int, std::string> Run(const std::string& input, const std::string& arguments, bool both = true) {
    // Every call overwrites the same file, so the output is read back before the next command
    // runs.
    std::string out = folder + "/out.txt";
    // The input serves as printf's format inside single quotes, so it must hold neither an
    // apostrophe nor a percent sign. The pipeline's status is that of its last command, zelhost.
    // The order "> file 2>&1" matters: reversed, the error stream would not reach the file.
    std::string command = "printf '" + input + "' | '" + exe + "' --database '" + std::string(db.ConnectionString()) +
                          "' " + arguments + " > '" + out + "'" + (both ? " 2>&1" : " 2>/dev/null");
    int status = std::system(command.c_str());
    return {WEXITSTATUS(status), Read(out)};
  }
  // Binary mode keeps the bytes as written, which the comparison of two exports depends on. A file
  // that cannot be opened reads as an empty string.
  static std::string Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // The unnamed stream is destroyed at the end of its statement, so the text is flushed and closed
  // before another process gets the path.
  std::string Write(const char* name, const std::string& text) {
    std::string file = folder + "/" + name;
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
  // Both records carry the same amount, the second with Symbol 1 for the credit side, so the
  // voucher balances. Summary and amount go in unescaped and must already be valid XML text.
  std::string Voucher(int month, const char* summary, const char* amount) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Voucher><Year>" + year + "</Year><Month>" +
           std::to_string(month) + "</Month><Day>3</Day><Code>01</Code><Excerpta>" + summary +
           "</Excerpta><Records>"
           "<R><Item>1002...USD</Item><Quantity>2</Quantity><Amount>" +
           amount +
           "</Amount></R>"
           "<R><Item>5501.D01</Item><Symbol>1</Symbol><Amount>" +
           amount + "</Amount></R></Records></Voucher>";
  }

  std::string exe, folder, year;
};

TEST_P(VoucherCommands, ExportImportIntoAnotherAccountSetAndExportAgain) {
  const std::string clerk = "clerk password 1\\n";
  auto [code, text] =
      Run(clerk, "import-voucher '" + Write("v1.xml", Voucher(1, "一月收款", "12.5")) + "' --inc 1 --user clerk");
  ASSERT_EQ(code, 0) << text;
  EXPECT_NE(text.find("已导入, 凭证号 1"), std::string::npos) << text;
  EXPECT_EQ(text.find("clerk password"), std::string::npos);
  // The euro sign lies outside GB2312, the encoding of the exported list, so this voucher forces
  // the character reference checked below: U+20AC is 8364 in decimal.
  std::tie(code, text) =
      Run(clerk, "import-voucher '" + Write("v2.xml", Voucher(2, "二月收款 €", "1000")) + "' --inc 1 --user clerk");
  ASSERT_EQ(code, 0) << text;

  const std::string list = folder + "/list.xml";
  std::tie(code, text) = Run(clerk, "export-vouchers " + year + " 1 2 '" + list + "' --inc 1 --user clerk");
  ASSERT_EQ(code, 0) << text;
  EXPECT_NE(text.find("已导出 2 张凭证"), std::string::npos) << text;
  const std::string first = Read(list);
  EXPECT_NE(first.find("encoding=\"GB2312\""), std::string::npos);
  EXPECT_NE(first.find("&#8364;"), std::string::npos) << "€ travels as a character reference";

  std::tie(code, text) = Run(clerk, "import-voucher '" + list + "' --inc 2 --user clerk");
  ASSERT_EQ(code, 0) << text;
  EXPECT_NE(text.find("第 1 张凭证 (" + year + "年1月 类别 01): 已导入, 凭证号 1"), std::string::npos) << text;
  // Numbers run separately for each month, so the February voucher is number 1 again.
  EXPECT_NE(text.find("第 2 张凭证 (" + year + "年2月 类别 01): 已导入, 凭证号 1"), std::string::npos) << text;

  // Without a file name the list goes to standard output. The error stream is left out so that the
  // text can be compared byte for byte.
  std::tie(code, text) = Run(clerk, "export-vouchers " + year + " 1 2 --inc 2 --user clerk", false);
  ASSERT_EQ(code, 0);
  EXPECT_EQ(text, first) << "the second account set exports the same list";

  // The code filter works on records, not whole vouchers: the bank line of the same voucher
  // disappears too.
  std::tie(code, text) = Run(clerk, "export-vouchers " + year + " 1 2 --code 5501.D01 --inc 2 --user clerk", false);
  ASSERT_EQ(code, 0);
  EXPECT_EQ(text.find("1002...USD"), std::string::npos) << text;
  EXPECT_NE(text.find("5501.D01"), std::string::npos) << text;
}

TEST_P(VoucherCommands, RefusalsAreReportedAndStoreNothing) {
  const std::string clerk = "clerk password 1\\n";
  // A list of two: one good, one unbalanced.
  std::string good = Voucher(1, "好的", "5");
  std::string bad = Voucher(1, "不平", "5");
  // rfind hits the last amount, that of the credit record; the nine characters cover the tag and
  // its digit. Debit 5 now stands against credit 4.
  bad.replace(bad.rfind("<Amount>5"), 9, "<Amount>4");
  // An XML declaration may stand only at the start of a document, so it is cut off before the
  // vouchers are nested under one root.
  auto strip = [](std::string s) { return s.substr(s.find("<Voucher>")); };
  std::string file = Write("list.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><RootElement>" + strip(good) +
                                           strip(bad) + "</RootElement>");
  auto [code, text] = Run(clerk, "import-voucher '" + file + "' --inc 1 --user clerk");
  // Vouchers of a list are stored one by one: the first stays although the second fails, and a
  // single failure makes the status 1.
  EXPECT_EQ(code, 1) << text;
  EXPECT_NE(text.find("第 1 张凭证 (" + year + "年1月 类别 01): 已导入, 凭证号 1"), std::string::npos) << text;
  EXPECT_NE(text.find("第 2 张凭证 (" + year + "年1月 类别 01): 没有导入: XML 凭证没有导入: 借贷不平衡"),
            std::string::npos)
      << text;

  std::tie(code, text) =
      Run("viewer password\\n", "import-voucher '" + Write("v.xml", good) + "' --inc 1 --user viewer");
  EXPECT_EQ(code, 1);
  EXPECT_NE(text.find("Edit"), std::string::npos) << text;
  std::tie(code, text) = Run("wrong password\\n", "import-voucher '" + Write("v.xml", good) + "' --inc 1 --user clerk");
  EXPECT_EQ(code, 1);
  std::tie(code, text) = Run(clerk, "import-voucher '" + Write("broken.xml", "<Voucher>") + "' --inc 1 --user clerk");
  EXPECT_EQ(code, 1);
  EXPECT_NE(text.find("无法读取"), std::string::npos) << text;
  // Month 0 is rejected as a wrong argument with status 2, while refusals of the work itself give
  // 1.
  std::tie(code, text) = Run(clerk, "export-vouchers " + year + " 0 2 --inc 1 --user clerk");
  EXPECT_EQ(code, 2) << text;

  zelhost::HostDatabase host(db.ConnectionString());
  // The table holds one row per record, so two rows are the two records of one voucher.
  EXPECT_EQ(host.Execute("SELECT COUNT(*) FROM QM_A_BOOKS").Rows[0][0].AsInteger(), 2) << "the good voucher alone";
}

TEST_P(VoucherCommands, ShowPrintsTheVoucherAndStoresNothing) {
  auto [code, text] = Run("clerk password 1\\n",
                          "show-voucher '" + Write("v.xml", Voucher(2, "预览", "7.25")) + "' --inc 1 --user clerk");
  ASSERT_EQ(code, 0) << text;
  EXPECT_NE(text.find("收款凭证"), std::string::npos) << text;
  // The preview shows number 1 although no number is taken, as the empty table below confirms.
  EXPECT_NE(text.find("第 1 号"), std::string::npos) << text;
  EXPECT_NE(text.find("摘要: 预览"), std::string::npos) << text;
  EXPECT_NE(text.find("1002\t银行存款"), std::string::npos) << text;
  EXPECT_NE(text.find("数量 2\t借 7.25"), std::string::npos) << text;
  EXPECT_NE(text.find("5501.D01\t管理费用\t办公费"), std::string::npos) << text;
  zelhost::HostDatabase host(db.ConnectionString());
  EXPECT_EQ(host.Execute("SELECT COUNT(*) FROM QM_A_BOOKS").Rows[0][0].AsInteger(), 0);
}

// Parameterised tests run only when instantiated; this line runs each of them once per server.
ZEL_INSTANTIATE_BOTH_SERVERS(VoucherCommands);

}  // namespace
