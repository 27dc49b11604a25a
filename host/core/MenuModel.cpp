/*
 * Turns text lines into a menu of groups and entries. BuildMenu passes each line to AddMenuLine,
 * which files an entry or puts the line in Rejected, so one bad line does not stop the rest.
 * FindByExport returns a pointer into the model's own vectors, so adding lines afterwards can
 * invalidate it.
 */
#include "MenuModel.h"

namespace zelhost {

const char* const SystemSetupGroup = "%SystemSetup%";

namespace {

// Export names are C identifiers: what dlsym can find.
bool IsExportName(const AnsiString& s) {
  // An empty name must fail here, because an entry with an empty Export counts as a separator.
  if (s.empty()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s.At0(i);
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    bool digit = c >= '0' && c <= '9';
    if (!letter && !(digit && i > 0)) return false;
  }
  return true;
}

}  // namespace

const MenuEntry* MenuModel::FindByExport(const AnsiString& exportName) const {
  for (const MenuGroup& g : Groups)
    for (const MenuEntry& e : g.Entries)
      if (!e.IsSeparator() && e.Export == exportName) return &e;
  for (const MenuEntry& e : SystemSetup)
    if (!e.IsSeparator() && e.Export == exportName) return &e;
  return nullptr;
}

void AddMenuLine(MenuModel& model, const AnsiString& line) {
  int bar = line.Pos("|");
  if (bar == 0) {
    model.Rejected.push_back(line);
    return;
  }
  // Pos and SubString count from 1. In "A|b=C" the bar is at 2, so the group is 1 character long
  // and the item is the 3 characters from position 3.
  AnsiString group = line.SubString(1, bar - 1);
  AnsiString item = line.SubString(bar + 1, line.Length() - bar);

  MenuEntry entry;
  if (item != "-") {
    // The caption is the host's text and may hold '='; the export name never does.
    size_t eq = item.rfind('=');
    if (eq == AnsiString::npos || !IsExportName(item.substr(eq + 1))) {
      model.Rejected.push_back(line);
      return;
    }
    entry.Caption = item.substr(0, eq);
    entry.Export = item.substr(eq + 1);
  }

  if (group == SystemSetupGroup) {
    model.SystemSetup.push_back(entry);
    return;
  }
  for (MenuGroup& g : model.Groups)
    if (g.Caption == group) {
      g.Entries.push_back(entry);
      return;
    }
  model.Groups.push_back({group, {entry}});
}

MenuModel BuildMenu(const std::vector<AnsiString>& lines) {
  MenuModel model;
  for (const AnsiString& line : lines) AddMenuLine(model, line);
  return model;
}

}  // namespace zelhost
