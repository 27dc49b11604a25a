// File masks and plain names, as the template and library services use them.
#include <gtest/gtest.h>

#include "core/HostFiles.h"

namespace {

using namespace zelhost;

// The table pins one asymmetry: a mask ending in a three-letter extension also accepts one extra
// character, so "*.XLS" matches "a.xlsx", while "*.XLSX" rejects "a.xlsxx".
TEST(HostFiles, MasksMatchWithoutCaseAndLongerExtensions) {
  struct Case {
    const char* Name;
    const char* Mask;
    bool Matches;
  } cases[] = {
      {"总帐.xls", "*.XLS", true},   {"总帐.XLSX", "*.xls", true}, {"a.xlsx", "*.XLS", true},
      {"a.xls.bak", "*.XLS", false}, {"a.xl", "*.XLS", false},     {"axls", "*.XLS", false},
      {"a.xlsx", "*.XLSX", true},    {"a.xlsxx", "*.XLSX", false}, {"v1.xls", "v?.xls", true},
      {"v12.xls", "v?.xls", false},  {"v12.xlsx", "v*.xls", true}, {"readme", "*", true},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesMask(c.Name, c.Mask), c.Matches) << c.Name << " " << c.Mask;
}

// A plain name has no separator of either kind and no control character such as a newline; spaces
// and Chinese characters are allowed.
TEST(HostFiles, OnlyPlainNamesAndLibraryNames) {
  for (const char* bad : {"", ".", "..", "a/b.xls", "..\\b.xls", "/etc/passwd", "a\nb"})
    EXPECT_FALSE(IsPlainFileName(bad)) << bad;
  EXPECT_TRUE(IsPlainFileName("凭证 1.xlsx"));
  // The ".dll" ending goes in either case, then "lib" and ".so" are added.
  EXPECT_EQ(SharedLibraryName("OleExcelControl.dll"), "libOleExcelControl.so");
  EXPECT_EQ(SharedLibraryName("STKModule.DLL"), "libSTKModule.so");
  // A name already in the target form must not be wrapped a second time.
  EXPECT_EQ(SharedLibraryName("libX.so"), "libX.so");
  EXPECT_EQ(SharedLibraryName("Plain"), "libPlain.so");
}

}  // namespace
