// The host's menu built from the lines the module sends.
#include <gtest/gtest.h>

#include "core/MenuModel.h"

namespace {

using namespace zelhost;

// The twenty lines as the module sends them with the default captions.
const std::vector<AnsiString> TwentyLines = {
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

// Flattens a group into strings, with "-" for a separator, so that one comparison covers the
// order, captions, exports and separators together.
std::vector<AnsiString> Shape(const MenuGroup& g) {
  std::vector<AnsiString> out;
  for (const MenuEntry& e : g.Entries) out.push_back(e.IsSeparator() ? AnsiString("-") : e.Caption + "=" + e.Export);
  return out;
}

TEST(MenuModel, TwentyLinesMakeThreeGroupsAndOneSettingsEntry) {
  MenuModel m = BuildMenu(TwentyLines);
  EXPECT_TRUE(m.Rejected.empty());
  ASSERT_EQ(m.Groups.size(), 3u);
  EXPECT_EQ(m.Groups[0].Caption, "凭证");
  EXPECT_EQ(Shape(m.Groups[0]),
            (std::vector<AnsiString>{"查询=VoucherQueryForm", "凭证录入=VoucherEditForm", "审核记帐=VoucherKeepForm",
                                     "-", "科目汇总表=ItemSumTableForm", "-", "年初余额表=YearBalanceForm"}));
  EXPECT_EQ(m.Groups[1].Caption, "帐簿");
  // Six screens and one separator, which takes a place of its own at index 4.
  EXPECT_EQ(m.Groups[1].Entries.size(), 7u);
  EXPECT_TRUE(m.Groups[1].Entries[4].IsSeparator());
  EXPECT_EQ(m.Groups[2].Caption, "科目");
  EXPECT_EQ(Shape(m.Groups[2]), (std::vector<AnsiString>{"科目代码表=ItemEditForm", "-", "货币代码=CurrencyCodeForm",
                                                         "-", "凭证类型=VoucherCodeForm"}));
  // Lines under %SystemSetup% go to this list and make no group. All twenty lines are thus
  // accounted for: 7 + 7 + 5 in the groups and 1 here.
  ASSERT_EQ(m.SystemSetup.size(), 1u);
  EXPECT_EQ(m.SystemSetup[0].Caption, "ZEL 财务模块");
  EXPECT_EQ(m.SystemSetup[0].Export, "SetEnvionmentForm");
  // Stops the test here on null, since the next line dereferences the result.
  ASSERT_NE(m.FindByExport("TrialTableForm"), nullptr);
  EXPECT_EQ(m.FindByExport("TrialTableForm")->Caption, "试算平衡表");
  EXPECT_EQ(m.FindByExport("NoSuchForm"), nullptr);
}

// A line is cut at its first '|' and its last '='. "G|a=b=Launch" gives group "G", caption "a=b"
// and export "Launch". Group and caption may be empty, but both marks must be there and the export
// must read as an identifier: "Bad Name" fails for its blank and "1Form" for its leading digit.
TEST(MenuModel, OddLines) {
  struct Case {
    const char* Line;
    bool Accepted;
    const char* Group;
    const char* Caption;
    const char* Export;
  } cases[] = {
      {"G|a=b=Launch", true, "G", "a=b", "Launch"},  // '=' in a caption
      {"G|a|b=Launch", true, "G", "a|b", "Launch"},  // '|' after the first belongs to the caption
      {"|无组=Launch", true, "", "无组", "Launch"},  // an empty group caption chosen by the host
      {"G|=Launch", true, "G", "", "Launch"},
      {"no bar=Launch", false, "", "", ""},
      {"G|caption", false, "", "", ""},
      {"G|caption=", false, "", "", ""},
      {"G|caption=Bad Name", false, "", "", ""},
      {"G|caption=1Form", false, "", "", ""},
      {"", false, "", "", ""},
  };
  for (const Case& c : cases) {
    // Each line is built alone, so an accepted one gives exactly one group, and its entry can be
    // read at index 0.
    MenuModel m = BuildMenu({c.Line});
    if (!c.Accepted) {
      // A refused line is reported in Rejected and must not leave an empty group in the menu.
      EXPECT_EQ(m.Rejected.size(), 1u) << c.Line;
      EXPECT_TRUE(m.Groups.empty()) << c.Line;
      continue;
    }
    ASSERT_EQ(m.Groups.size(), 1u) << c.Line;
    EXPECT_EQ(m.Groups[0].Caption, c.Group) << c.Line;
    EXPECT_EQ(m.Groups[0].Entries[0].Caption, c.Caption) << c.Line;
    EXPECT_EQ(m.Groups[0].Entries[0].Export, c.Export) << c.Line;
  }
}

TEST(MenuModel, LinesOfOneGroupThatArriveApartShareTheGroup) {
  // Groups stand in the order of their first line, so A comes before B, and the late "z" is added
  // to the end of A instead of opening a third group.
  MenuModel m = BuildMenu({"A|x=X", "B|y=Y", "A|z=Z"});
  ASSERT_EQ(m.Groups.size(), 2u);
  EXPECT_EQ(m.Groups[0].Entries.size(), 2u);
  EXPECT_EQ(m.Groups[0].Entries[1].Export, "Z");
}

}  // namespace
