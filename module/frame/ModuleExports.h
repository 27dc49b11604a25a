#pragma once
// The module's exported functions of the frame, as the host finds them with dlsym. Everything here
// has C linkage under the names the host looks up. A method pointer of the class library (an
// object and a member function) crosses the boundary as TTextMethod: the host calls nothing on it,
// the module calls Code(Data, text).
//
// Exceptions: a C++ exception raised inside a host service or while a screen is created passes
// through these functions to the host unchanged (host and module share one C++ run time).

class TComponent;
class TForm;
class TUserForm;

extern "C" {

// A method that takes one zero-terminated text, valid only during the call.
struct TTextMethod {
  void* Data;
  void (*Code)(void* Data, const char* Text);
};

// The host's caption for a key: Context as handed to InvokeInterfaceV10, the key and the default
// caption. The returned text must stay valid until the next call with the same Context or until
// InvokeInterfaceV10 returns; the module copies it at once. Null counts as an empty text.
typedef const char* (*TGetTextFunc)(void* Context, const char* Key, const char* Default);

// Returns 1 for every reason and does nothing else.
int DllEntryPoint(void* Instance, unsigned long Reason, void* Reserved);

// Sends the module's twenty menu lines through AddEntry, asking GetText for each caption.
void InvokeInterfaceV10(TTextMethod AddEntry, TGetTextFunc GetText, void* Context);

// Creates the module's missing tables through the services of `host` (a filled TUserForm).
bool TableMaintenance(TUserForm* host);

// Sends the twelve table names through AddTable, in creation order.
void ModuleTableList(TTextMethod AddTable);

// Data upkeep hook: ignores its argument and returns true.
bool DataMaintenance(void* Argument);

// Days of a month (February 29 in every year divisible by 4; any other month outside 4, 6, 9, 11: 31).
int DaysInMonth(int Year, int Month);

// A plain TUserForm owned by Owner, made as every screen is (the host's hook fills its services
// during its creation): the object the host hands to TableMaintenance and to the functions of its
// data interface. The host frees it.
TUserForm* NewUserForm(TComponent* Owner);

// A screen launcher: creates the screen owned by Owner, shows it and returns it (null for the
// modal settings screen, which is gone when the launcher returns).
typedef TForm* (*TScreenLauncher)(TComponent* Owner);

typedef int (*TDllEntryPointFunc)(void*, unsigned long, void*);
typedef void (*TInvokeInterfaceV10Func)(TTextMethod, TGetTextFunc, void*);
typedef bool (*TTableMaintenanceFunc)(TUserForm*);
typedef void (*TModuleTableListFunc)(TTextMethod);
typedef bool (*TDataMaintenanceFunc)(void*);
typedef int (*TDaysInMonthFunc)(int, int);
typedef TUserForm* (*TNewUserFormFunc)(TComponent*);

}  // extern "C"
