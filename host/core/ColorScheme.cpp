#include "ColorScheme.h"

#include "rtl/Exceptions.h"

namespace zelhost {

namespace {

// In the order of the screens' colour entries.
constexpr std::array<int, ColorEntryCount> Defaults = {
    0x000000,  // enabled text: black
    0xFFFFFF,  // enabled background: white
    0x000000,  // read-only text
    0xF0F0F0,  // read-only background: light grey
    0x808080,  // disabled text: grey
    0xF0F0F0,  // disabled background
    0xFFFFFF,  // error text: white
    0x0000C0,  // error background: red
    0x800000,  // total text: navy
    0xE1FFFF,  // total background: pale yellow
    0xFFFFFF,  // grid background
};

void CheckEntry(int entry) {
  if (entry < 0 || entry >= ColorEntryCount) throw Exception("No colour entry " + IntToStr(entry));
}

}  // namespace

int ColorScheme::DefaultColor(int entry) {
  CheckEntry(entry);
  return Defaults[static_cast<size_t>(entry)];
}

int ColorScheme::Color(const AnsiString& user, int entry) {
  CheckEntry(entry);
  auto rows = Db.Execute("SELECT Color FROM SYS_COLOR WHERE UserName = ? AND Entry = ?", {user, entry}).Rows;
  return rows.empty() ? DefaultColor(entry) : rows[0][0].AsInteger();
}

void ColorScheme::SetColor(const AnsiString& user, int entry, int color) {
  CheckEntry(entry);
  Db.InTransaction([&] {
    Db.Execute("DELETE FROM SYS_COLOR WHERE UserName = ? AND Entry = ?", {user, entry});
    Db.Execute("INSERT INTO SYS_COLOR (UserName, Entry, Color) VALUES (?, ?, ?)", {user, entry, color & 0xFFFFFF});
  });
}

void ColorScheme::Reset(const AnsiString& user) { Db.Execute("DELETE FROM SYS_COLOR WHERE UserName = ?", {user}); }

}  // namespace zelhost
