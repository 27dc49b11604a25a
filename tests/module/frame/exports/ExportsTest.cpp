// Loads the built module as the host does, with dlopen, and calls the frame's exports through the
// addresses dlsym finds under their names.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/ModuleExports.h"

namespace {

class ModuleLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    // RTLD_NOW resolves the module's symbols at once, so a missing one fails here with its message
    // and not at a later call. RTLD_LOCAL keeps the names out of the global search, so they are
    // looked up through the handle.
    handle = dlopen(ZEL_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
  }
  void TearDown() override {
    // Addresses obtained through Export must not be used after this.
    if (handle) dlclose(handle);
  }
  template <class F>
  F Export(const char* name) {
    void* address = dlsym(handle, name);
    EXPECT_NE(address, nullptr) << name;
    return reinterpret_cast<F>(address);
  }
  void* handle = nullptr;
};

// Matches the callback of TTextMethod: data is the vector passed beside it, and the text is copied
// into it.
void Collect(void* data, const char* text) { static_cast<std::vector<std::string>*>(data)->push_back(text); }
// Answers each question with the caller's own default, so the captions checked below are the
// built-in ones.
const char* Default(void*, const char*, const char* def) { return def; }

TEST_F(ModuleLibrary, ExportsTheFrameFunctionsUnderTheirNames) {
  auto entry = Export<TDllEntryPointFunc>("DllEntryPoint");
  auto invoke = Export<TInvokeInterfaceV10Func>("InvokeInterfaceV10");
  auto tableList = Export<TModuleTableListFunc>("ModuleTableList");
  auto dataMaintenance = Export<TDataMaintenanceFunc>("DataMaintenance");
  auto days = Export<TDaysInMonthFunc>("DaysInMonth");
  // Looked up but not called, because the call needs a host's form.
  EXPECT_NE(dlsym(handle, "TableMaintenance"), nullptr);
  // Stops the test before a null address could be called.
  ASSERT_TRUE(entry && invoke && tableList && dataMaintenance && days);

  for (unsigned long reason : {0ul, 1ul, 2ul, 3ul, 99ul}) EXPECT_EQ(entry(nullptr, reason, nullptr), 1);

  std::vector<std::string> lines;
  invoke(TTextMethod{&lines, &Collect}, &Default, nullptr);
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines.front(), "凭证|查询=VoucherQueryForm");
  EXPECT_EQ(lines.back(), "%SystemSetup%|ZEL 财务模块=SetEnvionmentForm");

  std::vector<std::string> tables;
  tableList(TTextMethod{&tables, &Collect});
  EXPECT_EQ(tables, (std::vector<std::string>{"QM_A_ITEM", "QM_A_SUBITEM", "QM_A_SECTION", "QM_A_CURRENCY",
                                              "QM_A_CURRRATE", "QM_A_VOUCHER", "QM_A_NUMBER", "QM_A_BOOKS",
                                              "QM_A_BALANCE", "QM_A_GENERAL", "QM_A_MACRO", "QM_A_PAGES"}));

  int anything = 0;
  EXPECT_TRUE(dataMaintenance(&anything));
  EXPECT_TRUE(dataMaintenance(nullptr));
  // 2008 is a leap year and 2007 is not, so February has 29 and 28 days.
  EXPECT_EQ(days(2008, 2), 29);
  EXPECT_EQ(days(2007, 2), 28);
}

}  // namespace
