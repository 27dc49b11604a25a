/*
 * Runs InvokeInterfaceV10 against a recording host and compares the menu lines it sends with lists
 * written out here. A test makes a MenuHost, may set Caption, and calls Run; the module then asks
 * GetText for captions and hands finished lines to AddEntry, and both append to the same object. A
 * line reads "group|caption=form", or "group|-" for a separator.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/ModuleExports.h"

namespace {

// Collects the lines and caption requests of one InvokeInterfaceV10 call.
struct MenuHost {
  std::vector<std::string> Lines;
  std::vector<std::string> Keys;
  // Null means that GetText answers with the module's own default caption.
  std::string (*Caption)(const std::string& key, const std::string& def) = nullptr;
  std::string Answer;  // kept alive until the next request

  static void AddEntry(void* data, const char* text) { static_cast<MenuHost*>(data)->Lines.push_back(text); }
  static const char* GetText(void* context, const char* key, const char* def) {
    auto* host = static_cast<MenuHost*>(context);
    host->Keys.push_back(key);
    // The returned pointer refers to this string, so a local here would dangle as soon as GetText
    // returned.
    host->Answer = host->Caption ? host->Caption(key, def) : std::string(def);
    return host->Answer.c_str();
  }
  // The same object goes in twice, as data for AddEntry and as context for GetText.
  void Run() { InvokeInterfaceV10(TTextMethod{this, &MenuHost::AddEntry}, &MenuHost::GetText, this); }
};

const std::vector<std::string> DefaultLines = {
    "凭证|查询=VoucherQueryForm",       "凭证|凭证录入=VoucherEditForm",
    "凭证|审核记帐=VoucherKeepForm",    "凭证|-",
    "凭证|科目汇总表=ItemSumTableForm", "凭证|-",
    "凭证|年初余额表=YearBalanceForm",  "帐簿|明细发生额=DetailQueryForm",
    "帐簿|明细余额=BalanceQueryForm",   "帐簿|明细帐=DetailLedgerForm",
    "帐簿|明细汇总表=DetailTotalForm",  "帐簿|-",
    "帐簿|总帐=GeneralLedgerForm",      "帐簿|试算平衡表=TrialTableForm",
    "科目|科目代码表=ItemEditForm",     "科目|-",
    "科目|货币代码=CurrencyCodeForm",   "科目|-",
    "科目|凭证类型=VoucherCodeForm",    "%SystemSetup%|ZEL 财务模块=SetEnvionmentForm",
};

// Each group caption is asked just before its first line, each screen caption before its own.
const std::vector<std::string> CaptionKeys = {
    "Voucher",     "VoucherQuery", "VoucherEdit",  "VoucherKeep",  "ItemSumTable", "YearBalance",
    "AccountBook", "DetailQuery",  "BalanceQuery", "DetailLedger", "DetailTotal",  "GeneralLedger",
    "TrialTable",  "Item",         "ItemCode",     "CurrencyCode", "VoucherCode",  "ZELEnvionment",
};

TEST(ScreenRegistry, SendsTheTwentyLinesWithDefaultCaptions) {
  MenuHost host;
  host.Run();
  EXPECT_EQ(host.Lines, DefaultLines);
  // 18 keys for 20 lines: three groups and 15 screens are asked for, the five separators and
  // %SystemSetup% are not.
  EXPECT_EQ(host.Keys, CaptionKeys);
}

TEST(ScreenRegistry, HostCaptionsReplaceOnlyTheCaptionParts) {
  MenuHost host;
  host.Caption = [](const std::string& key, const std::string&) { return "<" + key + ">"; };
  host.Run();
  ASSERT_EQ(host.Lines.size(), 20u);
  EXPECT_EQ(host.Lines[0], "<Voucher>|<VoucherQuery>=VoucherQueryForm");
  EXPECT_EQ(host.Lines[3], "<Voucher>|-");
  EXPECT_EQ(host.Lines[7], "<AccountBook>|<DetailQuery>=DetailQueryForm");
  EXPECT_EQ(host.Lines[14], "<Item>|<ItemCode>=ItemEditForm");
  EXPECT_EQ(host.Lines[17], "<Item>|-");
  EXPECT_EQ(host.Lines[19], "%SystemSetup%|<ZELEnvionment>=SetEnvionmentForm");
}

TEST(ScreenRegistry, EmptyCaptionsAreUsedAsGiven) {
  MenuHost host;
  // An empty answer must not fall back to the default, so only the separators and form names
  // remain.
  host.Caption = [](const std::string&, const std::string&) { return std::string(); };
  host.Run();
  ASSERT_EQ(host.Lines.size(), 20u);
  EXPECT_EQ(host.Lines[0], "|=VoucherQueryForm");
  EXPECT_EQ(host.Lines[5], "|-");
  EXPECT_EQ(host.Lines[19], "%SystemSetup%|=SetEnvionmentForm");
}

TEST(ScreenRegistry, CanBeCalledAgain) {
  MenuHost first, second;
  first.Run();
  second.Run();
  EXPECT_EQ(first.Lines, second.Lines);
}

}  // namespace
