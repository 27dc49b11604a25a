/*
 * Keeps one process-wide text clipboard whose change notice is held back while it is open.
 */
#include "Clipboard.h"

TClipboard* Clipboard() {
  static TClipboard clipboard;
  return &clipboard;
}

void TClipboard::Open() {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  ++FOpenCount;
}

void TClipboard::Close() {
  bool announce = false;
  {
    std::lock_guard<std::recursive_mutex> guard(FLock);
    if (FOpenCount == 0) return;
    // Only the outermost Close announces: after two Opens and two texts set, the first Close is
    // silent and the second calls OnChange once.
    if (--FOpenCount == 0 && FPending) {
      FPending = false;
      announce = true;
    }
  }
  // Called outside the lock, so a slow handler doesn't block other threads.
  if (announce && OnChange) OnChange();
}

void TClipboard::Changed() {
  {
    std::lock_guard<std::recursive_mutex> guard(FLock);
    if (FOpenCount > 0) {
      FPending = true;
      return;
    }
  }
  if (OnChange) OnChange();
}

void TClipboard::Clear() {
  {
    std::lock_guard<std::recursive_mutex> guard(FLock);
    FHasText = false;
    FText.clear();
  }
  Changed();
}

AnsiString TClipboard::AsText() const {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  return FText;
}

void TClipboard::SetAsText(const AnsiString& text) {
  {
    std::lock_guard<std::recursive_mutex> guard(FLock);
    FHasText = true;
    FText = text;
  }
  Changed();
}

bool TClipboard::HasFormat(UINT format) const {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  // Empty text that was set still counts; only Clear removes it.
  return FHasText && (format == CF_TEXT || format == CF_UNICODETEXT);
}
