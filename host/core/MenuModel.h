#pragma once
// The host's menu of the module's screens, built from the lines the module sends at registration:
// "group|caption=Export" opens a screen through the named launcher, "group|-" is a separator, and
// the group "%SystemSetup%" stands for the host's own settings menu.
#include <vector>

#include "rtl/AnsiString.h"

namespace zelhost {

struct MenuEntry {
  AnsiString Caption;
  AnsiString Export;  // the launcher's export name; empty for a separator
  bool IsSeparator() const { return Export.IsEmpty(); }
};

struct MenuGroup {
  AnsiString Caption;
  std::vector<MenuEntry> Entries;
};

struct MenuModel {
  // The module's groups in the order their first lines came.
  std::vector<MenuGroup> Groups;
  // The entries that go under the host's settings menu.
  std::vector<MenuEntry> SystemSetup;
  // Lines that could not be read, kept for the log.
  std::vector<AnsiString> Rejected;

  // The entry that opens `exportName`, or null.
  const MenuEntry* FindByExport(const AnsiString& exportName) const;
};

extern const char* const SystemSetupGroup;  // "%SystemSetup%"

// Adds one line to the model. A line without "|", or whose screen part is
// neither "-" nor "caption=Export" with a valid export name is rejected. Lines of one group that
// arrive apart still land in one group. An empty group caption is a group like any other: the
// host's caption source chose it.
void AddMenuLine(MenuModel& model, const AnsiString& line);

MenuModel BuildMenu(const std::vector<AnsiString>& lines);

}  // namespace zelhost
