#pragma once
// Loading the module and resolving its exports. The module is looked for beside the host's own
// executable, never on a search path, so that no other copy can be slipped in.
#include <functional>
#include <string>
#include <vector>

#include "frame/ModuleExports.h"
#include "rtl/AnsiString.h"
#include "rtl/Exceptions.h"

namespace zelhost {

// A module file that is missing, cannot be loaded or lacks an export.
class EModuleError : public Exception {
 public:
  using Exception::Exception;
};

// The folder of the running executable, without a trailing '/'.
std::string ExecutableFolder();

// One loaded shared library; unloaded on destruction.
class SharedLibrary {
 public:
  // Throws EModuleError naming the file (and the loader's reason).
  explicit SharedLibrary(const std::string& path);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  const std::string& Path() const { return FPath; }
  void* Find(const char* name) const;  // null when the library has no such export
  // Throws EModuleError naming the file and the export.
  void* Require(const char* name) const;
  template <class F>
  F Require(const char* name) const {
    return reinterpret_cast<F>(Require(name));
  }

 private:
  std::string FPath;
  void* FHandle = nullptr;
};

// The host's caption for a menu key; the default returns the module's default.
using CaptionSource = std::function<AnsiString(const AnsiString& key, const AnsiString& defaultCaption)>;

// The accounting module with the exports the host needs from the start.
class Module {
 public:
  static constexpr const char* FileName = "libZELModule.so";

  // Loads FileName from the executable's folder.
  Module();
  // Loads the module at `path`. Throws EModuleError for a missing file or a missing export of the
  // frame (InvokeInterfaceV10, TableMaintenance, ModuleTableList).
  explicit Module(const std::string& path);

  const std::string& Path() const { return FLibrary.Path(); }
  // The twenty menu lines, in the order the module sends them.
  std::vector<AnsiString> MenuLines(const CaptionSource& captions = nullptr) const;
  // The module's table names in creation order.
  std::vector<AnsiString> TableNames() const;
  bool MaintainTables(TUserForm* host) const { return TableMaintenanceExport(host); }
  // The launcher of that export name; throws EModuleError when the module lacks it.
  TScreenLauncher Launcher(const AnsiString& exportName) const;
  const SharedLibrary& Library() const { return FLibrary; }

 private:
  SharedLibrary FLibrary;
  TInvokeInterfaceV10Func InvokeInterface = nullptr;
  TTableMaintenanceFunc TableMaintenanceExport = nullptr;
  TModuleTableListFunc TableList = nullptr;
};

}  // namespace zelhost
