/*
 * Runs a Python script on a workbook through a pipe and returns what it prints, either whole or
 * split into a map of cells.
 */
#include "support/readback/Workbooks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace zeltest {
namespace {

// What the reader script prints for `arguments`; empty when it failed.
std::string RunReader(const std::string& arguments, const std::string& path) {
  const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const std::string command = python + " '" + READ_XLSX_SCRIPT + "' " + arguments + "'" + path + "'";
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  }
  // A non-zero exit status discards output already read; ADD_FAILURE doesn't end the test, so
  // ReadCells then returns an empty map.
  if (!p || pclose(p) != 0) {
    ADD_FAILURE() << "openpyxl could not read " << path;
    return std::string();
  }
  return out;
}

}  // namespace

std::string ReadWorkbookJson(const std::string& path) { return RunReader("", path); }

std::map<std::string, std::string> ReadCells(const std::string& path) {
  std::map<std::string, std::string> cells;
  // The trailing space matters: RunReader puts the quoted path straight after the arguments.
  const std::string lines = RunReader("--cells ", path);
  for (size_t start = 0; start < lines.size();) {
    size_t end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    std::string line = lines.substr(start, end - start);
    start = end + 1;
    // Only the first '=' splits, so "B2=formula '=1'" gives key "B2" and value "formula '=1'".
    size_t eq = line.find('=');
    if (eq != std::string::npos) cells[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return cells;
}

}  // namespace zeltest
