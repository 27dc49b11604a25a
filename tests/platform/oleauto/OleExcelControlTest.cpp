// libOleExcelControl.so as the ledgers' print worker reaches it: loaded by file, its two exports
// called, freed again.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "WorkbookFixture.h"
#include "oleauto/Spreadsheet.h"
#include "rtl/Exceptions.h"

namespace {

using OpenFn = void (*)(Variant*, bool*, const char*, const char*);
using CloseFn = void (*)(Variant*, bool*);

// Each test starts with one good workbook in a folder of its own, which is also made the template
// folder, so the library can be given the file's bare name.
class OleExcelControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = zeltest::TempFolder("oleexcel");
    zeltest::WriteZip(Folder + "/明细帐.xlsx", zeltest::SampleWorkbook());
    SetSpreadsheetTemplateFolder(Folder);
  }
  void TearDown() override { std::filesystem::remove_all(Folder); }

  // Loads the library, calls `use` with its exports, frees it.
  template <class F>
  void WithLibrary(F use) {
    // RTLD_NOW makes an unresolved symbol fail here, where dlerror can report it, and RTLD_LOCAL
    // keeps the library's symbols out of global lookup, so the exports are reached through dlsym.
    void* lib = dlopen(OLEEXCEL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto open = reinterpret_cast<OpenFn>(dlsym(lib, "OpenOleExcel"));
    auto close = reinterpret_cast<CloseFn>(dlsym(lib, "CloseOleExcel"));
    ASSERT_TRUE(open && close);
    use(open, close);
    // The two function pointers must not be called after this. What `open` left in the caller's
    // variant has to go on working, which the tests check once this has returned.
    dlclose(lib);
  }

  std::string Folder;
};

TEST_F(OleExcelControlTest, OpensATemplateAtItsSheetAndTheObjectOutlivesTheLibrary) {
  Variant excel;
  bool flag = false;
  WithLibrary([&](OpenFn open, CloseFn) { open(&excel, &flag, "明细帐.xlsx", "凭证(付)"); });
  ASSERT_EQ(VarType(excel), varDispatch);
  EXPECT_EQ(excel.OlePropertyGet("ActiveWorkBook").OlePropertyGet("ActiveSheet").OlePropertyGet("Name").AsString(),
            "凭证(付)");
  excel.OlePropertyGet("ActiveSheet").OlePropertyGet("Cells", 1, 1).OlePropertySet("Value", AnsiString("x"));

  // Opening again into the same variant closes what it held first.
  Variant before = excel;
  // Kept so the test can see the first book closed and not merely dropped from `excel`: its Sheets
  // must raise afterwards.
  Variant firstBook = excel.OlePropertyGet("ActiveWorkBook");
  WithLibrary([&](OpenFn open, CloseFn) { open(&excel, &flag, "明细帐.xlsx", nullptr); });
  EXPECT_EQ(before.OlePropertyGet("Workbooks").OlePropertyGet("Count").AsInteger(), 0);
  EXPECT_THROW(firstBook.OlePropertyGet("Sheets"), EOleError);
  EXPECT_EQ(excel.OlePropertyGet("ActiveSheet").OlePropertyGet("Name").AsString(), "凭证");

  WithLibrary([&](OpenFn, CloseFn close) { close(&excel, &flag); });
  EXPECT_TRUE(excel.IsEmpty());
}

TEST_F(OleExcelControlTest, RefusesPathsAndBadTemplatesByLeavingTheVariantEmpty) {
  zeltest::WriteFile(Folder + "/坏.xlsx", "not a workbook");
  std::filesystem::create_directories(Folder + "/sub");
  // This copy is a good workbook, so its refusal below comes from the folder in the name, not from
  // the contents.
  zeltest::WriteZip(Folder + "/sub/明细帐.xlsx", zeltest::SampleWorkbook());
  struct Case {
    const char* File;
    const char* Sheet;
  };
  const Case cases[] = {{"sub/明细帐.xlsx", nullptr}, {"../明细帐.xlsx", nullptr}, {nullptr, nullptr},
                        {"坏.xlsx", nullptr},         {"没有.xlsx", nullptr},      {"明细帐.xlsx", "没有这页"}};
  for (const Case& c : cases) {
    // The variant starts with a live application, so a refusal must also clear what was there.
    // Starting from an empty variant, the check would pass even if the call did nothing.
    Variant excel = CreateSpreadsheetApplication();
    bool flag = false;
    WithLibrary([&](OpenFn open, CloseFn) { open(&excel, &flag, c.File, c.Sheet); });
    EXPECT_NE(VarType(excel), varDispatch) << (c.File ? c.File : "(null)");
  }
  std::string full = Folder + "/明细帐.xlsx";
  Variant excel;
  bool flag = false;
  WithLibrary([&](OpenFn open, CloseFn) { open(&excel, &flag, full.c_str(), nullptr); });
  EXPECT_NE(VarType(excel), varDispatch);
}

}  // namespace
