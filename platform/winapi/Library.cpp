/*
 * Loads libraries, looks up exports and unloads through the dl functions, keeping the text of each
 * dl failure per thread. A later success does not clear that text.
 */
#include "Library.h"

#include <dlfcn.h>

namespace {
thread_local AnsiString lastError;

void RememberError() {
  const char* text = dlerror();
  lastError = text ? text : "";
}
}  // namespace

HMODULE LoadLibrary(const char* lpLibFileName) {
  if (!lpLibFileName || !*lpLibFileName) {
    lastError = "no library name";
    return nullptr;
  }
  void* handle = dlopen(lpLibFileName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) RememberError();
  return static_cast<HMODULE>(handle);
}

FARPROC GetProcAddress(HMODULE hModule, const char* lpProcName) {
  if (!hModule || !lpProcName) return nullptr;
  // Clears any older error, so that the text remembered after a null symbol belongs to this
  // lookup.
  dlerror();
  void* symbol = dlsym(hModule, lpProcName);
  if (!symbol) {
    RememberError();
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE hLibModule) {
  if (!hLibModule) return FALSE;
  if (dlclose(hLibModule) != 0) {
    RememberError();
    return FALSE;
  }
  return TRUE;
}

AnsiString LastLibraryError() { return lastError; }
