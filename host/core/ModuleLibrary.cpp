/*
 * Loads a shared library and turns its exports into typed calls. Module owns a SharedLibrary and
 * resolves three exports while it is being built, so a finished Module has all three; launchers
 * are looked up by name on demand. Text lists arrive through callbacks: the module gets a function
 * and a data pointer, and LineCollector gathers what it sends. Function pointers from a library
 * are good only while its SharedLibrary lives.
 */
#include "ModuleLibrary.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace zelhost {

std::string ExecutableFolder() {
  char buffer[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return ".";
  std::string path(buffer, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  // "/opt/zel/host" gives "/opt/zel", while "/host" gives "/" instead of an empty text.
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

SharedLibrary::SharedLibrary(const std::string& path) : FPath(path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) throw EModuleError("模块文件不存在: " + path);
  // Resolve everything now, so a library with unresolved symbols fails here with a message rather
  // than later in the middle of a screen.
  FHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!FHandle) {
    const char* reason = dlerror();
    throw EModuleError("无法载入模块 " + path + ": " + (reason ? reason : "unknown error"));
  }
}

SharedLibrary::~SharedLibrary() {
  if (FHandle) dlclose(FHandle);
}

void* SharedLibrary::Find(const char* name) const {
  // Clears any earlier error, so that a dlerror after a failed lookup speaks of this one.
  dlerror();
  return dlsym(FHandle, name);
}

void* SharedLibrary::Require(const char* name) const {
  void* symbol = Find(name);
  if (!symbol) throw EModuleError("模块 " + FPath + " 缺少导出函数 " + name);
  return symbol;
}

namespace {

struct LineCollector {
  std::vector<AnsiString> Lines;
  static void Add(void* data, const char* text) { static_cast<LineCollector*>(data)->Lines.emplace_back(text); }
};

struct CaptionContext {
  const CaptionSource* Source;
  std::string Answer;  // stays valid until the next call, as the module expects
};

const char* AnswerCaption(void* context, const char* key, const char* defaultCaption) {
  auto* c = static_cast<CaptionContext*>(context);
  AnsiString k(key), d(defaultCaption);
  // A null Source and an empty function both fall back to the module's default caption.
  c->Answer = (c->Source && *c->Source) ? (*c->Source)(k, d) : d;
  return c->Answer.c_str();
}

}  // namespace

Module::Module() : Module(ExecutableFolder() + "/" + FileName) {}

// FLibrary must stay declared ahead of the function pointers, since members are built in
// declaration order and the pointers are read from it. If an export is missing, the exception
// unloads the library again.
Module::Module(const std::string& path)
    : FLibrary(path),
      InvokeInterface(FLibrary.Require<TInvokeInterfaceV10Func>("InvokeInterfaceV10")),
      TableMaintenanceExport(FLibrary.Require<TTableMaintenanceFunc>("TableMaintenance")),
      TableList(FLibrary.Require<TModuleTableListFunc>("ModuleTableList")) {}

std::vector<AnsiString> Module::MenuLines(const CaptionSource& captions) const {
  LineCollector collector;
  CaptionContext context{&captions, {}};
  InvokeInterface(TTextMethod{&collector, &LineCollector::Add}, &AnswerCaption, &context);
  return collector.Lines;
}

std::vector<AnsiString> Module::TableNames() const {
  LineCollector collector;
  TableList(TTextMethod{&collector, &LineCollector::Add});
  return collector.Lines;
}

TScreenLauncher Module::Launcher(const AnsiString& exportName) const {
  return FLibrary.Require<TScreenLauncher>(exportName.c_str());
}

}  // namespace zelhost
