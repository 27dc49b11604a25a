#pragma once
// The clipboard, shared by the whole process. The desktop front end mirrors it with the system's
// clipboard (OnChange, and SetAsText when the system's changes).
#include <functional>
#include <mutex>

#include "rtl/AnsiString.h"
#include "winapi/Types.h"

class TClipboard {
 public:
  // Open and Close nest; a change made while open is announced once, at the last Close.
  void Open();
  void Close();
  void Clear();
  AnsiString AsText() const;
  void SetAsText(const AnsiString& text);
  // CF_TEXT (and CF_UNICODETEXT) while the clipboard holds text, even an empty one.
  bool HasFormat(UINT format) const;
  std::function<void()> OnChange;

 private:
  void Changed();
  mutable std::recursive_mutex FLock;
  int FOpenCount = 0;
  bool FPending = false;
  bool FHasText = false;
  AnsiString FText;
};

TClipboard* Clipboard();
