/*
 * Locates the database and templates under the user's data folder, creates folders and builds the
 * SQLite connection string. The path functions only read the environment; MakeFolder and
 * MakePrivateFolder touch the disk.
 */
#include "Paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "rtl/Exceptions.h"

namespace zelhost {

std::string DataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // The base directory rules ignore a relative XDG_DATA_HOME.
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/zel";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/share/zel";
  throw Exception("Neither XDG_DATA_HOME nor HOME names a folder for the database");
}

std::string DefaultDatabaseFile() { return DataFolder() + "/zel.db"; }

std::string DefaultTemplatesFolder() { return DataFolder() + "/templates"; }

void MakeFolder(const std::string& path) {
  // Creates each parent in turn: "/a/b" gives "/a" at 2 and "/a/b" at 4. Starting at 1 skips the
  // empty prefix before a leading slash.
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    std::string part = path.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
      throw Exception("Cannot create the folder " + part + ": " + std::strerror(errno));
  }
  // EEXIST is also reported for a plain file, so the final path is checked here.
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) throw Exception("Not a folder: " + path);
}

void MakePrivateFolder(const std::string& path) {
  MakeFolder(path);
  // mkdir's mode does not affect a folder that already existed.
  if (chmod(path.c_str(), 0700) != 0)
    throw Exception("无法把文件夹 " + path + " 设为只有本人可以读写: " + std::strerror(errno));
}

AnsiString SqliteConnectionString(const std::string& file) {
  AnsiString quoted = "\"";
  for (char c : file) {
    // A quote inside the path is doubled so it does not end the value.
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return "Provider=SQLite;Data Source=" + quoted;
}

}  // namespace zelhost
