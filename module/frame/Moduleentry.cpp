// The library entry and the menu of screens the host puts into its own menu.
#include "frame/ModuleExports.h"
#include "rtl/AnsiString.h"

namespace {

struct TMenuGroup {
  const char* Key;  // null: the host's own settings menu
  const char* Default;
};

const TMenuGroup VoucherGroup{"Voucher", "凭证"};
const TMenuGroup AccountBookGroup{"AccountBook", "帐簿"};
const TMenuGroup ItemGroup{"Item", "科目"};
const TMenuGroup SystemSetupGroup{nullptr, nullptr};

// Group is compared by address in InvokeInterfaceV10, so it has to point at one of the four
// constants above. Export is plain text that the compiler cannot check against the exported
// launchers.
struct TMenuLine {
  const TMenuGroup* Group;
  const char* ScreenKey;  // null: a separator
  const char* ScreenDefault;
  const char* Export;
};

// The host receives the lines in this order. Lines of one group must stay together: a group that
// came back further down would have its caption asked a second time.
const TMenuLine MenuLines[] = {
    {&VoucherGroup, "VoucherQuery", "查询", "VoucherQueryForm"},
    {&VoucherGroup, "VoucherEdit", "凭证录入", "VoucherEditForm"},
    {&VoucherGroup, "VoucherKeep", "审核记帐", "VoucherKeepForm"},
    {&VoucherGroup, nullptr, nullptr, nullptr},
    {&VoucherGroup, "ItemSumTable", "科目汇总表", "ItemSumTableForm"},
    {&VoucherGroup, nullptr, nullptr, nullptr},
    {&VoucherGroup, "YearBalance", "年初余额表", "YearBalanceForm"},
    {&AccountBookGroup, "DetailQuery", "明细发生额", "DetailQueryForm"},
    {&AccountBookGroup, "BalanceQuery", "明细余额", "BalanceQueryForm"},
    {&AccountBookGroup, "DetailLedger", "明细帐", "DetailLedgerForm"},
    {&AccountBookGroup, "DetailTotal", "明细汇总表", "DetailTotalForm"},
    {&AccountBookGroup, nullptr, nullptr, nullptr},
    {&AccountBookGroup, "GeneralLedger", "总帐", "GeneralLedgerForm"},
    {&AccountBookGroup, "TrialTable", "试算平衡表", "TrialTableForm"},
    {&ItemGroup, "ItemCode", "科目代码表", "ItemEditForm"},
    {&ItemGroup, nullptr, nullptr, nullptr},
    {&ItemGroup, "CurrencyCode", "货币代码", "CurrencyCodeForm"},
    {&ItemGroup, nullptr, nullptr, nullptr},
    {&ItemGroup, "VoucherCode", "凭证类型", "VoucherCodeForm"},
    {&SystemSetupGroup, "ZELEnvionment", "ZEL 财务模块", "SetEnvionmentForm"},
};

// Sent as it stands in place of a caption; GetText is not asked for it.
const char* const SystemSetupMenu = "%SystemSetup%";

AnsiString AskText(TGetTextFunc GetText, void* Context, const char* Key, const char* Default) {
  return AnsiString(GetText(Context, Key, Default));  // a null answer reads as empty
}

}  // namespace

extern "C" int DllEntryPoint(void*, unsigned long, void*) { return 1; }

extern "C" void InvokeInterfaceV10(TTextMethod AddEntry, TGetTextFunc GetText, void* Context) {
  AnsiString group;
  const TMenuGroup* current = nullptr;
  for (const TMenuLine& line : MenuLines) {
    // Each group's caption is asked once, just before its first line.
    if (line.Group != current) {
      current = line.Group;
      // Kept as a copy, because the GetText calls for the screens below may overwrite the host's
      // buffer while the group caption is still needed.
      group = current->Key ? AskText(GetText, Context, current->Key, current->Default) : AnsiString(SystemSetupMenu);
    }
    // With the default captions the first line becomes 凭证|查询=VoucherQueryForm, the fourth 凭证|- and
    // the last %SystemSetup%|ZEL 财务模块=SetEnvionmentForm.
    AnsiString text =
        line.ScreenKey ? group + "|" + AskText(GetText, Context, line.ScreenKey, line.ScreenDefault) + "=" + line.Export
                       : group + "|-";
    // The text lives only until the end of this pass, so a receiver that keeps the line has to
    // copy it.
    AddEntry.Code(AddEntry.Data, text.c_str());
  }
}
