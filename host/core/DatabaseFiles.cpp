/*
 * Checks a connection string and the tables behind it, and phrases what it finds as messages for
 * the user. The functions share no state and refuse nothing themselves: an empty string or list
 * means no objection, and the caller decides what to do with the rest.
 */
#include "DatabaseFiles.h"

#include <sys/stat.h>

#include <algorithm>

#include "CommandLine.h"
#include "ado/Driver.h"
#include "rtl/Strings.h"

namespace zelhost {

AnsiString MissingFolderProblem(const AnsiString& connectionString) {
  std::string file;
  try {
    file = SqliteFileOf(connectionString);
    if (file == ":memory:") return AnsiString();
  } catch (const std::exception&) {
    return AnsiString();  // the driver reports a malformed string itself
  }
  // Only a path with a real folder part is checked: `/data/zel/book.db` gives `/data/zel`, while
  // `book.db` and `/book.db` lie in the current and the root folder.
  size_t slash = file.rfind('/');
  if (file.empty() || slash == std::string::npos || slash == 0) return AnsiString();
  std::string folder = file.substr(0, slash);
  struct stat st {};
  // A plain file of that name counts as missing too.
  if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return AnsiString();
  return AnsiString("数据库文件的文件夹不存在: ") + folder.c_str();
}

AnsiString UnknownKeysWarning(const AnsiString& connectionString) {
  std::vector<AnsiString> keys = adodriver::UnknownConnectionKeys(connectionString);
  if (keys.empty()) return AnsiString();
  AnsiString list;
  for (const AnsiString& k : keys) list += (list.IsEmpty() ? "" : ", ") + ("\"" + CutForMessage(k) + "\"");
  return "连接串中有不认识的项, 没有用到: " + list;
}

std::vector<AnsiString> ForeignTables(HostDatabase& db, const std::vector<AnsiString>& moduleTables) {
  auto listed = [](const AnsiString& name, const auto& names) {
    return std::any_of(std::begin(names), std::end(names),
                       [&](const auto& n) { return SameText(name, AnsiString(n)); });
  };
  std::vector<AnsiString> foreign;
  for (const AnsiString& name : db.TableNames())
    if (!listed(name, HostTableNames) && !listed(name, moduleTables)) foreign.push_back(name);
  return foreign;
}

AnsiString ForeignTablesProblem(const std::vector<AnsiString>& tables) {
  AnsiString list;
  // With seven tables the message names the first five and ends in "…"; with exactly five it has
  // no ellipsis.
  for (size_t i = 0; i < tables.size() && i < 5; ++i) list += (i ? ", " : "") + tables[i];
  if (tables.size() > 5) list += ", …";
  return "这个数据库里已有别的程序的数据表 (" + list +
         "), 没有在里面建立本系统的数据表. 确实要用这个数据库时, 请用 zelhost init --other-tables";
}

}  // namespace zelhost
