/*
 * Answers an object's class name from its run-time type, and compares that name with a given one.
 */
#include "Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

AnsiString TObject::ClassName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  // __cxa_demangle allocates its result with malloc, so free has to release it.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  AnsiString name = status == 0 && demangled ? AnsiString(demangled.get()) : AnsiString(mangled);
  // Classes in a namespace answer with their own name only.
  auto colon = name.rfind("::");
  return colon == std::string::npos ? name : AnsiString(name.substr(colon + 2));
}

bool TObject::ClassNameIs(const AnsiString& name) const { return SameText(ClassName(), name); }
