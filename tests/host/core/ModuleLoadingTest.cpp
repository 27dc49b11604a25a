// Loading the module from the executable's folder, and the errors for a missing file or export.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/ModuleLibrary.h"

namespace {

using namespace zelhost;

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EModuleError& e) {
    return e.Message;
  }
  return "no error";
}

TEST(ModuleLoading, MissingFileNamesTheFile) {
  std::string path = ExecutableFolder() + "/libNoSuchModule.so";
  std::string message = ErrorOf([&] { Module m(path); });
  EXPECT_NE(message.find("libNoSuchModule.so"), std::string::npos) << message;
  EXPECT_NE(message.find("不存在"), std::string::npos) << message;
}

TEST(ModuleLoading, FileThatIsNoLibraryIsRefused) {
  std::string path = ExecutableFolder();  // a folder
  EXPECT_NE(ErrorOf([&] { SharedLibrary l(path); }), "no error");
  std::string self = ExecutableFolder() + "/test_host_core";  // an executable, not a library
  if (Exists(self)) {
    EXPECT_NE(ErrorOf([&] { SharedLibrary l(self); }), "no error");
  }
}

TEST(ModuleLoading, LibraryWithoutTheExportsNamesTheMissingExport) {
  // The run-time library sits beside the test and exports nothing of the module.
  std::string path = ExecutableFolder() + "/libzel_rtl.so";
  ASSERT_TRUE(Exists(path));
  std::string message = ErrorOf([&] { Module m(path); });
  EXPECT_NE(message.find("InvokeInterfaceV10"), std::string::npos) << message;
  EXPECT_NE(message.find("libzel_rtl.so"), std::string::npos) << message;
}

TEST(ModuleLoading, RealModuleSendsItsMenuAndTablesAndLaunchersResolve) {
  Module module;  // beside the executable
  std::vector<AnsiString> lines = module.MenuLines();
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines.front(), "凭证|查询=VoucherQueryForm");
  EXPECT_EQ(lines.back(), "%SystemSetup%|ZEL 财务模块=SetEnvionmentForm");

  // The host's captions replace the defaults; the structure stays.
  std::vector<AnsiString> keys;
  lines = module.MenuLines([&](const AnsiString& key, const AnsiString&) {
    keys.push_back(key);
    return "<" + key + ">";
  });
  EXPECT_EQ(keys.size(), 18u);
  EXPECT_EQ(lines.front(), "<Voucher>|<VoucherQuery>=VoucherQueryForm");
  EXPECT_EQ(lines[3], "<Voucher>|-");
  EXPECT_EQ(lines.back(), "%SystemSetup%|<ZELEnvionment>=SetEnvionmentForm");

  EXPECT_EQ(module.TableNames().size(), 12u);
  EXPECT_EQ(module.TableNames().front(), "QM_A_ITEM");
  std::string message = ErrorOf([&] { module.Launcher("NoSuchForm"); });
  EXPECT_NE(message.find("NoSuchForm"), std::string::npos) << message;
}

}  // namespace
