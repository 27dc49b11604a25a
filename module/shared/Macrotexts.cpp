#include "shared/Macrotexts.h"

#include <algorithm>
#include <climits>
#include <map>
#include <string>

#include "rtl/Strings.h"

bool IsMacroKind(int Kind) { return (Kind >= 0 && Kind <= 6) || Kind == 127; }

AnsiString WriteMacroDataRows(const std::vector<TMacroRow>& Rows) {
  AnsiString text;
  auto line = [&text](const char* key, int i, const AnsiString& value) {
    text += AnsiString(key) + IntToStr(i) + "=" + value + "\r\n";
  };
  int i = 0;
  for (const TMacroRow& row : Rows) {
    ++i;
    line("Item.", i, row.Item);
    if (!row.Sub_Id.IsEmpty()) line("SubItem.", i, row.Sub_Id);
    if (!row.Sec_Id.IsEmpty()) line("Section.", i, row.Sec_Id);
    if (!row.Curr_Id.IsEmpty()) line("Currency.", i, row.Curr_Id);
    line("DataMark.", i, IntToStr(row.Macro_Id));
  }
  text += "RowCount=" + IntToStr(i) + "\r\n";
  return text;
}

namespace {

// Names compare without regard to ASCII case.
std::string FoldedName(const AnsiString& name) {
  std::string folded(name.c_str());
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

// The i of "item.<i>" written as the writer writes numbers (no sign, no leading zero); 0 otherwise.
int ItemNumber(const std::string& folded) {
  static const std::string prefix = "item.";
  if (folded.size() <= prefix.size() || folded.compare(0, prefix.size(), prefix) != 0) return 0;
  std::string digits = folded.substr(prefix.size());
  if (digits.size() > 10 || digits[0] == '0') return 0;
  long long value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value > INT_MAX ? 0 : static_cast<int>(value);
}

}  // namespace

std::vector<TMacroRow> ReadMacroDataRows(const AnsiString& Text) {
  TStringList lines;
  lines.SetText(Text);
  // One pass over the lines: the first line of a name holds its value.
  std::map<std::string, AnsiString> values;
  std::vector<int> numbers;
  for (int k = 0; k < lines.Count(); ++k) {
    const AnsiString& line = lines.Strings(k);
    int equals = line.Pos("=");
    if (equals == 0) continue;
    std::string name = FoldedName(line.SubString(1, equals - 1));
    if (!values.emplace(name, line.SubString(equals + 1, line.Length() - equals)).second) continue;
    if (int i = ItemNumber(name)) numbers.push_back(i);
  }
  auto find = [&values](const AnsiString& name) {
    auto it = values.find(FoldedName(name));
    return it == values.end() ? AnsiString() : it->second;
  };
  auto value = [&find](const char* key, int i) { return find(AnsiString(key) + IntToStr(i)); };
  int count = StrToIntDef(find("RowCount"), 0);
  std::sort(numbers.begin(), numbers.end());
  std::vector<TMacroRow> rows;
  for (int i : numbers) {
    if (i > count) break;
    TMacroRow row;
    row.Index = i;
    row.Item = value("Item.", i);
    row.Sub_Id = value("SubItem.", i);
    row.Sec_Id = value("Section.", i);
    row.Curr_Id = value("Currency.", i);
    int mark = StrToIntDef(value("DataMark.", i), 0);
    row.Macro_Id = IsMacroKind(mark) ? mark : 0;
    rows.push_back(row);
  }
  return rows;
}
