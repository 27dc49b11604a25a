#pragma once
// The host's list of pictures. Screens only hand the list to their tree views, list views and
// picture combo boxes and refer to pictures by index; the pictures themselves belong to the front
// end, which draws them by name.
#include <vector>

#include "rtl/AnsiString.h"
#include "vcl/Component.h"

class TImageList : public TComponent {
 public:
  explicit TImageList(TComponent* AOwner) : TComponent(AOwner) {}

  int Width = 16;
  int Height = 16;
  int Count() const { return static_cast<int>(FNames.size()); }
  // Adds a picture by its name; returns its index.
  int Add(const AnsiString& name) {
    FNames.push_back(name);
    return Count() - 1;
  }
  const AnsiString& Names(int index) const { return FNames.at(static_cast<size_t>(index)); }
  // -1 when no picture has that name (letters compared without regard to case).
  int IndexOf(const AnsiString& name) const {
    for (int i = 0; i < Count(); ++i)
      if (SameText(FNames[static_cast<size_t>(i)], name)) return i;
    return -1;
  }
  void Clear() { FNames.clear(); }

 private:
  std::vector<AnsiString> FNames;
};
