#pragma once
// An .xlsx workbook in memory: every part of the package as read, the workbook, styles and sheet
// parts as XML trees that the cell and border operations change in place. Saving writes every part
// again, the changed trees serialised and all others byte for byte.
#include <libxml/tree.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rtl/Variant.h"

namespace xlsx {

struct XmlDocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using XmlDoc = std::unique_ptr<xmlDoc, XmlDocFree>;

constexpr int MaxRow = 1048576;
constexpr int MaxColumn = 16384;

// A cell block, 1-based and inclusive.
struct CellRect {
  int Top = 1, Left = 1, Bottom = 1, Right = 1;
  bool Contains(int r, int c) const { return r >= Top && r <= Bottom && c >= Left && c <= Right; }
};

// "A" → 1, "AB" → 28; 0 when not letters.
int ColumnNumber(const std::string& letters);
std::string ColumnLetters(int column);
// "B7", "$B$7" → (7, 2); false when it is no cell reference inside the sheet's bounds.
bool ParseCellRef(const std::string& text, int& row, int& column);
// "A7:P32", "A7", "$A$7:$P$32" (the corners in any order); false when it is no range.
bool ParseRange(const std::string& text, CellRect& rect);

// Border edges of one cell, as styles.xml names them.
enum class Edge { Left, Right, Top, Bottom, DiagonalDown, DiagonalUp };

struct Sheet {
  AnsiString Name;
  std::string Part;  // the sheet's part name in the package ("xl/worksheets/sheet1.xml")
  XmlDoc Doc;
  xmlNode* SheetData = nullptr;
  std::map<int, xmlNode*> Rows;
  std::map<std::pair<int, int>, xmlNode*> Cells;
  bool Changed = false;
};

class Book {
 public:
  // Raises EOleError with the reason (Chinese, for the log and the user) when the file is missing,
  // not a zip, has no workbook, or a part is damaged.
  static std::unique_ptr<Book> Open(const std::string& path);
  ~Book();

  void Save(const std::string& path) const;

  const std::string& Path() const { return FPath; }
  int SheetCount() const { return static_cast<int>(Sheets.size()); }
  Sheet& SheetAt(int index) { return *Sheets.at(static_cast<size_t>(index)); }
  // The sheet the file marks active (0-based).
  int FirstActiveSheet() const { return FActiveTab; }
  // Marks `index` as the active and selected sheet, so that a saved copy opens on it.
  void SetActiveSheet(int index);

  // Cells. Reading a cell that is not there gives an empty variant.
  Variant CellValue(Sheet& sheet, int row, int column) const;
  void SetCellValue(Sheet& sheet, int row, int column, const Variant& value);
  void ClearCell(Sheet& sheet, int row, int column);
  // The cell's style index (0 when it has none or is not there).
  int CellStyle(const Sheet& sheet, int row, int column) const;

  // Gives one edge of a cell the border style ("thin", "double", ... or "" for none), through a
  // style of its own that copies everything else of the cell's style.
  void SetCellEdge(Sheet& sheet, int row, int column, Edge edge, const std::string& style);
  // The edge's style name as the cell's style has it ("" for none).
  std::string CellEdge(const Sheet& sheet, int row, int column, Edge edge) const;

  // Print areas by sheet index, as the workbook's defined names give them.
  bool PrintArea(int sheetIndex, CellRect& rect) const;
  xmlDoc* StylesDoc() const { return FStyles.get(); }
  xmlDoc* ThemeDoc() const { return FTheme.get(); }

 private:
  Book() = default;
  xmlNode* CellNode(Sheet& sheet, int row, int column, bool create);
  xmlNode* RowNode(Sheet& sheet, int row, bool create);
  void IndexSheet(Sheet& sheet);
  void EnsureStyles();
  int StyleWithEdge(int xf, Edge edge, const std::string& style);

  std::string FPath;
  std::vector<std::pair<std::string, std::string>> Parts;  // name, bytes, in package order
  std::vector<std::unique_ptr<Sheet>> Sheets;
  std::vector<AnsiString> SharedStrings;
  XmlDoc FWorkbook;
  XmlDoc FStyles;
  XmlDoc FTheme;
  std::string FStylesPart = "xl/styles.xml";
  bool StylesChanged = false;
  bool WorkbookChanged = false;
  std::string FWorkbookPart = "xl/workbook.xml";
  int FActiveTab = 0;
  // (style, edge, border style) → the style made for it, so ruling the same rows again adds nothing.
  std::map<std::tuple<int, int, std::string>, int> EdgeStyles;
};

// Children of `node` in the spreadsheet namespace (or none) with a local name.
xmlNode* Child(const xmlNode* node, const char* name);
std::vector<xmlNode*> Children(const xmlNode* node, const char* name);
std::string Attr(const xmlNode* node, const char* name);
bool HasAttr(const xmlNode* node, const char* name);
std::string TextOf(const xmlNode* node);

}  // namespace xlsx
