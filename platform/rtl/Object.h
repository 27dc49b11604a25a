#pragma once
// Root of the class hierarchy. ClassName comes from the run-time type, so no class has to repeat
// its own name.
#include "AnsiString.h"

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
  AnsiString ClassName() const;
  // Letters compared without regard to case.
  bool ClassNameIs(const AnsiString& name) const;
};

// Plain record pointers stored in Tag-like slots and node data.
using Pointer = void*;
