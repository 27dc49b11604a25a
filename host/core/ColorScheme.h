#pragma once
// The user's colour scheme: one colour per entry of the screens' colour list (enabled, read-only,
// disabled, error and total text and background, grid background), as 0x00BBGGRR values like the
// class library's colours. Users who never changed an entry get its default.
#include <array>

#include "HostDatabase.h"

namespace zelhost {

constexpr int ColorEntryCount = 11;

class ColorScheme {
 public:
  explicit ColorScheme(HostDatabase& db) : Db(db) {}

  static int DefaultColor(int entry);
  // Throws Exception for an entry outside 0 to 10.
  int Color(const AnsiString& user, int entry);
  void SetColor(const AnsiString& user, int entry, int color);
  // Back to the defaults.
  void Reset(const AnsiString& user);

 private:
  HostDatabase& Db;
};

}  // namespace zelhost
