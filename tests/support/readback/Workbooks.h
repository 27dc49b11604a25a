#pragma once
// Workbooks read back by an independent reader: openpyxl, through the system's Python (Debian's has
// python3-openpyxl). A workbook it cannot read fails the test that asked.
#include <map>
#include <string>

namespace zeltest {

// The active sheet as JSON: its name ("sheet"), the sheet names ("sheets"), every cell's value
// ("cells", a number or a text), each cell's font, number format, alignment and borders ("looks"),
// the merged ranges, widths, heights, print area and page set-up. Empty when it cannot be read.
std::string ReadWorkbookJson(const std::string& path);

// The cells of the active sheet that hold a value: "A8" -> "1" for a number, "'100'" for a text,
// "formula '=1'" for a formula.
std::map<std::string, std::string> ReadCells(const std::string& path);

}  // namespace zeltest
