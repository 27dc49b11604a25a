#pragma once
// Loading shared libraries by file name and resolving their exports (dlopen underneath).
#include "rtl/AnsiString.h"
#include "winapi/Types.h"

struct TLibraryModule;
using HMODULE = TLibraryModule*;
using HINSTANCE = HMODULE;
// void(*)() rather than the original's INT_PTR(*)(): the compiler lets this type be cast to any
// export's own function type without a warning.
using FARPROC = void (*)();

// Null when the library cannot be loaded (LastLibraryError tells why).
HMODULE LoadLibrary(const char* lpLibFileName);
inline HMODULE LoadLibrary(const AnsiString& fileName) { return LoadLibrary(fileName.c_str()); }
// Null when the library has no export of that name. Cast the result to the export's own type.
FARPROC GetProcAddress(HMODULE hModule, const char* lpProcName);
BOOL FreeLibrary(HMODULE hLibModule);
// The loader's text for the last failure of LoadLibrary or GetProcAddress on this thread.
AnsiString LastLibraryError();
