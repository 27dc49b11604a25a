#pragma once
// Small .xlsx packages written part by part, so a test can show exactly what a template holds or
// how it is damaged.
#include <map>
#include <string>
#include <vector>

namespace zeltest {

using Parts = std::vector<std::pair<std::string, std::string>>;

// A workbook of two sheets, "凭证" and "凭证(付)", with shared strings, styles (a bordered money
// style), merged cells, column widths, row heights, page set-up and a print area on the first.
Parts SampleWorkbook();
// The same with one part replaced (or removed when `bytes` is null).
Parts WithPart(Parts parts, const std::string& name, const char* bytes);

void WriteZip(const std::string& path, const Parts& parts);
// Every part of a zip (empty when it cannot be read).
std::map<std::string, std::string> ReadZip(const std::string& path);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// A fresh empty folder under the test's temporary folder.
std::string TempFolder(const std::string& name);

}  // namespace zeltest
