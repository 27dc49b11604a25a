/*
 * Matches file names against masks and turns bare names into paths of regular files inside a given
 * folder. ListMatchingFiles, TemplatePath and FindLibrary pass a name through IsPlainFileName
 * before joining it to the folder, while ModulesExporting takes its names from the folder listing
 * itself. A refused name or a missing file gives an empty result, not an exception.
 */
#include "HostFiles.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace zelhost {

namespace {

// Folds ASCII letters only; the bytes of multi-byte characters pass through unchanged.
char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool Match(const char* s, const char* m) {
  for (; *m; ++m) {
    if (*m == '*') {
      while (m[1] == '*') ++m;
      if (!m[1]) return true;
      // Tries the rest of the mask at each remaining position: for "a.b.c" and "*.c", the tail
      // ".c" fails at "a.b.c", ".b.c" and "b.c", then matches at the last dot.
      for (const char* t = s; *t; ++t)
        if (Match(t, m + 1)) return true;
      return false;
    }
    if (!*s) return false;
    if (*m != '?' && Fold(*m) != Fold(*s)) return false;
    ++s;
  }
  // The mask is used up, so the name must be too; "ab" does not match "a".
  return *s == 0;
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool SameFile(const std::string& a, const char* b) {
  char resolvedA[PATH_MAX];
  char resolvedB[PATH_MAX];
  // A path that cannot be resolved counts as a different file.
  return realpath(a.c_str(), resolvedA) && realpath(b, resolvedB) && std::strcmp(resolvedA, resolvedB) == 0;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return names;
  while (dirent* e = readdir(dir)) names.emplace_back(e->d_name);
  closedir(dir);
  // readdir promises no order, so sorting keeps the results the same from run to run.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

bool MatchesMask(const AnsiString& name, const AnsiString& mask) {
  if (Match(name.c_str(), mask.c_str())) return true;
  // "*.XLS" also finds "凭证.xlsx": the name's own extension (after its last dot) begins with the
  // mask's three letters, and the rest of the name matches the rest of the mask.
  size_t maskDot = mask.rfind('.');
  size_t nameDot = name.rfind('.');
  if (maskDot == AnsiString::npos || nameDot == AnsiString::npos) return false;
  AnsiString maskExtension = mask.substr(maskDot + 1);
  AnsiString nameExtension = name.substr(nameDot + 1);
  if (maskExtension.size() != 3 || maskExtension.find_first_of("*?") != AnsiString::npos) return false;
  // Extensions of exactly three letters were already decided by the full match above. For "a.xlsx"
  // and "*.XLS", "xls" equals the mask's extension, and then "a" is matched against "*".
  if (nameExtension.size() <= 3 || !SameText(nameExtension.substr(0, 3), maskExtension)) return false;
  return Match(name.substr(0, nameDot).c_str(), mask.substr(0, maskDot).c_str());
}

bool IsPlainFileName(const AnsiString& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The unsigned type matters: as negative chars, UTF-8 bytes from 0x80 up would fall below 0x20
  // and be refused.
  for (unsigned char c : name)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
  return true;
}

std::vector<AnsiString> ListMatchingFiles(const std::string& folder, const AnsiString& mask) {
  std::vector<AnsiString> files;
  for (const std::string& name : FolderEntries(folder))
    if (IsPlainFileName(name) && MatchesMask(name, mask) && IsRegularFile(folder + "/" + name))
      files.emplace_back(name);
  return files;
}

std::string TemplatePath(const std::string& folder, const AnsiString& file) {
  if (!IsPlainFileName(file)) return std::string();
  std::string path = folder + "/" + static_cast<const std::string&>(file);
  return IsRegularFile(path) ? path : std::string();
}

AnsiString SharedLibraryName(const AnsiString& name) {
  AnsiString lower = LowerCase(name);
  // The lower-case copy serves only the suffix tests, so the result keeps the caller's spelling:
  // "Grid.DLL" becomes "libGrid.so".
  if (lower.size() > 3 && lower.compare(lower.size() - 3, 3, ".so") == 0) return name;
  AnsiString stem = name;
  if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".dll") == 0) stem = name.substr(0, name.size() - 4);
  return "lib" + stem + ".so";
}

std::string FindLibrary(const std::string& folder, const AnsiString& name) {
  if (!IsPlainFileName(name)) return std::string();
  std::string file = SharedLibraryName(name);
  // The folder itself comes first, so a file there hides one of the same name in Invokes.
  for (const std::string& place : {folder, folder + "/Invokes"})
    if (IsRegularFile(place + "/" + file)) return place + "/" + file;
  return std::string();
}

std::vector<std::pair<AnsiString, AnsiString>> ModulesExporting(const std::string& folder, const AnsiString& function) {
  std::vector<std::pair<AnsiString, AnsiString>> modules;
  for (const std::string& name : FolderEntries(folder)) {
    // More than six characters leaves a stem between "lib" and ".so"; "libA.so" has seven and
    // yields "A".
    if (name.size() <= 6 || name.compare(0, 3, "lib") != 0 || name.compare(name.size() - 3, 3, ".so") != 0) continue;
    std::string path = folder + "/" + name;
    if (!IsRegularFile(path)) continue;
    // Lazy binding and local symbols: looking does not disturb what the host has loaded.
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle) continue;
    // dlsym also searches the library's dependencies; only the library's own export counts. The
    // loader names a library by the path it was first loaded from, so both sides are resolved.
    void* symbol = dlsym(handle, function.c_str());
    Dl_info info{};
    // dli_fname points to memory the loader owns, so the comparison must come before dlclose.
    bool exports = symbol && dladdr(symbol, &info) != 0 && info.dli_fname && SameFile(path, info.dli_fname);
    dlclose(handle);
    if (exports) modules.emplace_back(name.substr(3, name.size() - 6), name);
  }
  return modules;
}

}  // namespace zelhost
