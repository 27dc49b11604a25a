/*
 * Reads an .xlsx package wholly into memory, gives access to its cells, borders, active sheet and
 * print area through libxml2 trees, and writes the package out again. Open loads the zip entries
 * into Parts, follows relationships from the package root to the workbook and on to styles,
 * strings, theme and sheets, then indexes rows and cells by position. Those indexes point into the
 * trees, so a new node goes into both the tree and its map. Edits change a tree and raise its
 * changed flag; Save serialises the flagged parts and passes the others on as the bytes that were
 * read.
 */
#include "XlsxBook.h"

#include <libxml/parser.h>
#include <zip.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <tuple>

#include "rtl/AnsiString.h"
#include "rtl/Exceptions.h"

namespace xlsx {

namespace {

// Open finds a sheet's relationship id by this namespace, because the attribute's prefix is the
// file's own choice and its local name is only "id".
constexpr const char* RelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// A template is a few hundred kilobytes; this bound keeps a crafted archive from filling memory.
constexpr zip_uint64_t MaxPackageBytes = 256u << 20;

[[noreturn]] void Fail(const AnsiString& reason) { throw EOleError(reason); }

// libxml2 keeps the name apart from a declared prefix, so comparing this name works whether or not
// the file writes its elements with one.
const char* Local(const xmlNode* n) { return reinterpret_cast<const char*>(n->name); }
const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

// The result is null for bytes that are not well-formed, and the parser's messages are silenced,
// so the caller has to test it. NONET keeps the parser from fetching anything over the network.
// The cast to int cannot overflow, since MaxPackageBytes bounds what Open hands over.
XmlDoc ParseXml(const std::string& bytes) {
  return XmlDoc(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR));
}

// libxml2 allocates the buffer, so it is copied by its reported size and released with xmlFree.
std::string Serialise(xmlDoc* doc) {
  xmlChar* buffer = nullptr;
  int size = 0;
  xmlDocDumpMemoryEnc(doc, &buffer, &size, "UTF-8");
  std::string out(reinterpret_cast<char*>(buffer), static_cast<size_t>(size));
  xmlFree(buffer);
  return out;
}

// The folder part of a part name, with its slash ("xl/workbook.xml" → "xl/").
std::string FolderOf(const std::string& part) {
  size_t slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// A relationship target relative to `folder`, resolved to a part name ("../x" and "/x" allowed).
std::string ResolveTarget(const std::string& folder, const std::string& target) {
  // Zip entries carry no leading slash, so "/xl/styles.xml" becomes "xl/styles.xml", while
  // "../media/a.png" seen from "xl/worksheets/" becomes "xl/media/a.png". A ".." with nothing left
  // to drop is ignored, so no result climbs above the package root.
  std::string path = !target.empty() && target[0] == '/' ? target.substr(1) : folder + target;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string piece = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (piece == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!piece.empty() && piece != ".") {
      parts.push_back(piece);
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". An empty name gives "_rels/.rels", the
// relationships of the package itself, which is where Open starts.
std::string RelsPartOf(const std::string& part) {
  size_t slash = part.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
  std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
  return folder + "_rels/" + file + ".rels";
}

// Callers pass a tail that begins with a slash, so the whole last segment of a relationship type
// has to match: "/styles" does not accept a type ending in "tableStyles".
bool EndsWith(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The format's escape of a character, "_x" four hexadecimal digits "_", starting at `at`: its code,
// or -1 when the text there is no escape.
long EscapeAt(const std::string& text, size_t at) {
  // The length test stands before the read of the seventh character, so a text that ends in the
  // middle of an escape is plain text. "_x000D_" yields 13.
  if (text.compare(at, 2, "_x") != 0 || at + 7 > text.size() || text[at + 6] != '_') return -1;
  for (size_t i = at + 2; i < at + 6; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return -1;
  return std::strtol(text.substr(at + 2, 4).c_str(), nullptr, 16);
}

// Four hexadecimal digits cannot exceed 0xFFFF, so three bytes are the longest form needed. 0xE9
// becomes the bytes C3 A9.
void AppendUtf8(std::string& out, long code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// A stored text as the cell shows it: every _xHHHH_ escape read as its character.
std::string UnescapedText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    long code = EscapeAt(text, i);
    if (code < 0) {
      out += text[i++];
      continue;
    }
    AppendUtf8(out, code);
    // The whole escape is skipped and its result is not scanned again. That is how "_x005F_x000D_"
    // comes out as the literal text "_x000D_" and not as a carriage return.
    i += 7;
  }
  return out;
}

// Text of a shared or inline string item: its <t>, or the <t> of every run.
std::string StringItemText(const xmlNode* item) {
  // Only <t> and the <t> inside <r> count; other children, such as the phonetic hints in <rPh>,
  // would otherwise be mixed into the cell's text.
  std::string text;
  for (xmlNode* n = item->children; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    if (std::strcmp(Local(n), "t") == 0) {
      text += TextOf(n);
    } else if (std::strcmp(Local(n), "r") == 0) {
      if (xmlNode* t = Child(n, "t")) text += TextOf(t);
    }
  }
  return UnescapedText(text);
}

// A text as a cell holds it: characters XML cannot carry are written in the _xHHHH_ form that
// spreadsheet programs read back, and a literal text of that form has its underscore escaped
// (_x005F_), so that it reads back as written.
std::string CellText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    auto ch = static_cast<unsigned char>(text[i]);
    char buf[10];
    // UnescapedText undoes this. The literal text "_x0041_" is stored as "_x005F_x0041_"; without
    // that it would be read back as "A". An underscore that starts no escape stays as it is.
    if (IsControlCharacter(ch) || (ch == '_' && EscapeAt(text, i) >= 0)) {
      std::snprintf(buf, sizeof buf, "_x%04X_", ch);
      out += buf;
    } else {
      out += static_cast<char>(ch);
    }
  }
  return out;
}

// to_chars gives the shortest digits that read back as the same double, and always a decimal point
// whatever the locale, as the file format needs.
std::string NumberText(double v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

void RemoveChildren(xmlNode* node, std::initializer_list<const char*> names) {
  for (xmlNode* n = node->children; n;) {
    // The next sibling is fetched first because the node may be freed below. The break matters for
    // the same reason: comparing a further name would read the freed node.
    xmlNode* next = n->next;
    if (n->type == XML_ELEMENT_NODE)
      for (const char* name : names)
        if (std::strcmp(Local(n), name) == 0) {
          xmlUnlinkNode(n);
          xmlFreeNode(n);
          break;
        }
    n = next;
  }
}

// The rank of a border element; children of <border> stand in this order.
int EdgeRank(const char* name) {
  // An unknown name ranks 9, behind all of these, so StyleWithEdge puts a new edge in front of it.
  static constexpr std::string_view order[] = {"start",  "left",     "end",      "right",     "top",
                                               "bottom", "diagonal", "vertical", "horizontal"};
  for (int i = 0; i < 9; ++i)
    if (order[i] == name) return i;
  return 9;
}

const char* EdgeElement(Edge e) {
  switch (e) {
    case Edge::Left: return "left";
    case Edge::Right: return "right";
    case Edge::Top: return "top";
    case Edge::Bottom: return "bottom";
    // Both diagonals share one element and therefore one line style; the diagonalDown and
    // diagonalUp attributes of <border> tell which of them is drawn.
    default: return "diagonal";
  }
}

}  // namespace

// ---- helpers over the XML trees

xmlNode* Child(const xmlNode* node, const char* name) {
  // A null node gives null, which lets callers chain lookups such as Child(Child(root,
  // "bookViews"), "workbookView") and test only the last result.
  if (!node) return nullptr;
  for (xmlNode* n = node->children; n; n = n->next)
    if (n->type == XML_ELEMENT_NODE && std::strcmp(Local(n), name) == 0) return n;
  return nullptr;
}

std::vector<xmlNode*> Children(const xmlNode* node, const char* name) {
  std::vector<xmlNode*> out;
  if (!node) return out;
  for (xmlNode* n = node->children; n; n = n->next)
    if (n->type == XML_ELEMENT_NODE && std::strcmp(Local(n), name) == 0) out.push_back(n);
  return out;
}

// A missing attribute and an empty one both give an empty string; HasAttr tells them apart. The
// name is compared without its namespace. The value is a copy made by libxml2 and has to be freed
// here.
std::string Attr(const xmlNode* node, const char* name) {
  if (!node) return std::string();
  for (xmlAttr* a = node->properties; a; a = a->next)
    if (std::strcmp(reinterpret_cast<const char*>(a->name), name) == 0) {
      xmlChar* v = xmlNodeListGetString(node->doc, a->children, 1);
      std::string s = v ? reinterpret_cast<char*>(v) : "";
      xmlFree(v);
      return s;
    }
  return std::string();
}

bool HasAttr(const xmlNode* node, const char* name) {
  if (!node) return false;
  for (xmlAttr* a = node->properties; a; a = a->next)
    if (std::strcmp(reinterpret_cast<const char*>(a->name), name) == 0) return true;
  return false;
}

// The content of all nested nodes is joined, with entities resolved, in a buffer that the caller
// of libxml2 must free.
std::string TextOf(const xmlNode* node) {
  if (!node) return std::string();
  xmlChar* v = xmlNodeGetContent(node);
  std::string s = v ? reinterpret_cast<char*>(v) : "";
  xmlFree(v);
  return s;
}

// ---- addresses

int ColumnNumber(const std::string& letters) {
  // Letters count in base 26 without a zero: "AB" is 1 * 26 + 2 = 28. Zero means no valid column.
  // The limit of three letters rules out overflow; the sheet's own limit is checked in
  // ParseCellRef.
  if (letters.empty() || letters.size() > 3) return 0;
  int n = 0;
  for (char ch : letters) {
    char up = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
    if (up < 'A' || up > 'Z') return 0;
    n = n * 26 + (up - 'A' + 1);
  }
  return n;
}

std::string ColumnLetters(int column) {
  std::string s;
  while (column > 0) {
    // The subtraction of 1 makes up for the missing zero digit: 28 gives remainder 1, "B", then 27
    // / 26 = 1, "A", so "AB". A column below 1 gives an empty string.
    int rem = (column - 1) % 26;
    s.insert(s.begin(), static_cast<char>('A' + rem));
    column = (column - 1) / 26;
  }
  return s;
}

// Takes "B12" as well as "$B$12", and the whole text has to be used up. Seven digits at most keep
// std::stoi from overflowing. The outputs may already be written when the range check returns
// false, so they mean something only after true.
bool ParseCellRef(const std::string& text, int& row, int& column) {
  size_t i = 0;
  if (i < text.size() && text[i] == '$') ++i;
  size_t letters = i;
  while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
  std::string col = text.substr(letters, i - letters);
  if (i < text.size() && text[i] == '$') ++i;
  size_t digits = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  if (i != text.size() || digits == i || i - digits > 7) return false;
  column = ColumnNumber(col);
  row = std::stoi(text.substr(digits));
  return column >= 1 && column <= MaxColumn && row >= 1 && row <= MaxRow;
}

// A single cell becomes a rectangle of one cell, and corners may come in either order: "C5:A2"
// gives rows 2 to 5 and columns 1 to 3. Whole columns such as "A:C" are refused because each
// corner needs a row. The rectangle is left untouched on failure.
bool ParseRange(const std::string& text, CellRect& rect) {
  size_t colon = text.find(':');
  int r1, c1, r2, c2;
  if (!ParseCellRef(text.substr(0, colon), r1, c1)) return false;
  if (colon == std::string::npos) {
    r2 = r1;
    c2 = c1;
  } else if (!ParseCellRef(text.substr(colon + 1), r2, c2)) {
    return false;
  }
  rect = {std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
  return true;
}

// ---- opening

Book::~Book() = default;

std::unique_ptr<Book> Book::Open(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) Fail("找不到工作簿文件");
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!zip) Fail("文件不是工作簿 (不是 zip 压缩包)");
  std::unique_ptr<Book> book(new Book());
  book->FPath = path;
  zip_uint64_t total = 0;
  zip_int64_t count = zip_get_num_entries(zip, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) continue;
    std::string name = st.name;
    // Folder entries hold no data and are not kept, so a saved copy does not contain them.
    if (!name.empty() && name.back() == '/') continue;
    // The declared sizes are added up and checked before the buffer is allocated, so the bound
    // covers the package as a whole and not just one entry.
    total += st.size;
    if (total > MaxPackageBytes) {
      zip_discard(zip);
      Fail("工作簿文件过大");
    }
    std::string bytes(static_cast<size_t>(st.size), '\0');
    zip_file_t* f = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
    zip_int64_t got = f ? zip_fread(f, bytes.data(), st.size) : -1;
    if (f) zip_fclose(f);
    // An entry has to yield exactly its declared size. The archive is a plain handle that no
    // destructor closes, so it is discarded before each Fail in this loop.
    if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) {
      zip_discard(zip);
      Fail("工作簿压缩包已损坏: " + AnsiString(name));
    }
    book->Parts.emplace_back(name, std::move(bytes));
  }
  zip_discard(zip);

  // The pointers returned here lead into Parts and stay valid because Parts does not grow after
  // the loop above.
  auto part = [&](const std::string& name) -> const std::string* {
    for (auto& p : book->Parts)
      if (p.first == name) return &p.second;
    return nullptr;
  };
  // Relationships of a part: (type, target part).
  auto relations = [&](const std::string& of) {
    std::vector<std::tuple<std::string, std::string, std::string>> out;  // id, type, part
    const std::string* bytes = part(RelsPartOf(of));
    // A part without relationships is normal and gives an empty list; a relationship part that is
    // there but cannot be parsed stops the opening.
    if (!bytes) return out;
    XmlDoc doc = ParseXml(*bytes);
    if (!doc) Fail("工作簿的关系部分已损坏: " + AnsiString(RelsPartOf(of)));
    for (xmlNode* r : Children(xmlDocGetRootElement(doc.get()), "Relationship"))
      out.emplace_back(Attr(r, "Id"), Attr(r, "Type"), ResolveTarget(FolderOf(of), Attr(r, "Target")));
    return out;
  };

  std::string workbookPart;
  for (auto& [id, type, target] : relations(""))
    if (EndsWith(type, "/officeDocument")) workbookPart = target;
  // The customary name is tried when the package root names no main document.
  if (workbookPart.empty()) workbookPart = "xl/workbook.xml";
  const std::string* workbookBytes = part(workbookPart);
  if (!workbookBytes) Fail("压缩包中没有工作簿部分");
  book->FWorkbookPart = workbookPart;
  book->FWorkbook = ParseXml(*workbookBytes);
  if (!book->FWorkbook) Fail("工作簿部分已损坏");
  xmlNode* root = xmlDocGetRootElement(book->FWorkbook.get());
  if (!root || std::strcmp(Local(root), "workbook") != 0) Fail("工作簿部分已损坏");

  auto workbookRels = relations(workbookPart);
  auto target = [&](const std::string& id) -> std::pair<std::string, std::string> {
    for (auto& [rid, type, t] : workbookRels)
      if (rid == id) return {type, t};
    return {};
  };
  for (auto& [rid, type, t] : workbookRels) {
    if (EndsWith(type, "/styles")) book->FStylesPart = t;
    if (EndsWith(type, "/sharedStrings")) {
      const std::string* bytes = part(t);
      XmlDoc sst = bytes ? ParseXml(*bytes) : nullptr;
      if (!sst) Fail("共享字符串部分已损坏");
      // The position in this list is the number by which cells refer to a string, so an empty item
      // has to be kept too. Later edits store their text in the cell, which leaves these numbers
      // valid.
      for (xmlNode* si : Children(xmlDocGetRootElement(sst.get()), "si"))
        book->SharedStrings.push_back(StringItemText(si));
    }
    // The theme is optional: if it is absent or unreadable FTheme stays null and the workbook
    // still opens.
    if (EndsWith(type, "/theme")) {
      if (const std::string* bytes = part(t)) book->FTheme = ParseXml(*bytes);
    }
  }
  // Without a styles part FStyles stays null. Cells can still be read and written then, while
  // setting a border fails in EnsureStyles.
  if (const std::string* bytes = part(book->FStylesPart)) {
    book->FStyles = ParseXml(*bytes);
    if (!book->FStyles) Fail("样式部分已损坏");
  }

  for (xmlNode* s : Children(Child(root, "sheets"), "sheet")) {
    std::string rid;
    for (xmlAttr* a = s->properties; a; a = a->next)
      if (std::strcmp(reinterpret_cast<const char*>(a->name), "id") == 0 && a->ns &&
          std::strcmp(reinterpret_cast<const char*>(a->ns->href), RelNs) == 0)
        rid = Attr(s, "id");
    auto [type, sheetPart] = target(rid);
    if (!EndsWith(type, "/worksheet")) continue;  // chart sheets hold no cells
    auto sheet = std::make_unique<Sheet>();
    sheet->Name = Attr(s, "name");
    sheet->Part = sheetPart;
    const std::string* bytes = part(sheetPart);
    if (!bytes) Fail("工作表 " + sheet->Name + " 不在压缩包中");
    sheet->Doc = ParseXml(*bytes);
    if (!sheet->Doc) Fail("工作表 " + sheet->Name + " 已损坏");
    sheet->SheetData = Child(xmlDocGetRootElement(sheet->Doc.get()), "sheetData");
    if (!sheet->SheetData) Fail("工作表 " + sheet->Name + " 没有单元格部分");
    book->IndexSheet(*sheet);
    // Every shared string number is checked now, after IndexSheet has filled Cells, so that a
    // damaged file fails on opening and CellValue can later look the string up directly.
    for (auto& [pos, c] : sheet->Cells)
      if (Attr(c, "t") == "s") {
        std::string v = TextOf(Child(c, "v"));
        char* end = nullptr;
        long idx = std::strtol(v.c_str(), &end, 10);
        if (v.empty() || *end || idx < 0 || static_cast<size_t>(idx) >= book->SharedStrings.size())
          Fail("共享字符串部分已损坏 (工作表 " + sheet->Name + " 的单元格 " + AnsiString(ColumnLetters(pos.second)) +
               IntToStr(pos.first) + " 引用的字符串不存在)");
      }
    book->Sheets.push_back(std::move(sheet));
  }
  if (book->Sheets.empty()) Fail("工作簿中没有工作表");
  // A missing attribute reads as 0, and a number outside the sheets kept here also falls back to
  // the first one.
  int active = std::atoi(Attr(Child(Child(root, "bookViews"), "workbookView"), "activeTab").c_str());
  book->FActiveTab = active >= 0 && active < book->SheetCount() ? active : 0;
  return book;
}

// Rows and cells may leave out their address and then follow the one before: a cell at column 1,
// one without address and one at column 5 get 1, 2 and 5. Positions must strictly rise, which
// rules out duplicates and gives the document the same order as the maps; RowNode and CellNode
// rely on that when they insert.
void Book::IndexSheet(Sheet& sheet) {
  int lastRow = 0;
  for (xmlNode* row : Children(sheet.SheetData, "row")) {
    int r = HasAttr(row, "r") ? std::atoi(Attr(row, "r").c_str()) : lastRow + 1;
    if (r < 1 || r > MaxRow || r <= lastRow) Fail("工作表 " + sheet.Name + " 的行号无效");
    lastRow = r;
    sheet.Rows[r] = row;
    int lastCol = 0;
    for (xmlNode* c : Children(row, "c")) {
      int cr = r, cc = lastCol + 1;
      if (HasAttr(c, "r") && (!ParseCellRef(Attr(c, "r"), cr, cc) || cr != r))
        Fail("工作表 " + sheet.Name + " 的单元格地址无效: " + AnsiString(Attr(c, "r")));
      if (cc <= lastCol || cc > MaxColumn) Fail("工作表 " + sheet.Name + " 的单元格次序无效");
      lastCol = cc;
      sheet.Cells[{r, cc}] = c;
    }
  }
}

// ---- cells

xmlNode* Book::RowNode(Sheet& sheet, int row, bool create) {
  auto it = sheet.Rows.find(row);
  if (it != sheet.Rows.end()) return it->second;
  if (!create) return nullptr;
  xmlNode* node = xmlNewDocNode(sheet.Doc.get(), sheet.SheetData->ns, X("row"), nullptr);
  xmlNewProp(node, X("r"), X(std::to_string(row).c_str()));
  // The first row with a greater number marks the place: with rows 2 and 7 present, row 5 goes in
  // front of 7. This keeps the ascending order that IndexSheet demands when the file is opened
  // again.
  auto next = sheet.Rows.upper_bound(row);
  if (next != sheet.Rows.end())
    xmlAddPrevSibling(next->second, node);
  else
    xmlAddChild(sheet.SheetData, node);
  sheet.Rows[row] = node;
  return node;
}

xmlNode* Book::CellNode(Sheet& sheet, int row, int column, bool create) {
  // The address is checked even when nothing is to be created, so a null result means an empty
  // cell and not a bad address.
  if (row < 1 || row > MaxRow || column < 1 || column > MaxColumn)
    Fail("单元格地址超出范围: " + IntToStr(row) + ", " + IntToStr(column));
  auto it = sheet.Cells.find({row, column});
  if (it != sheet.Cells.end()) return it->second;
  if (!create) return nullptr;
  xmlNode* rowNode = RowNode(sheet, row, true);
  xmlNode* node = xmlNewDocNode(sheet.Doc.get(), rowNode->ns, X("c"), nullptr);
  xmlNewProp(node, X("r"), X((ColumnLetters(column) + std::to_string(row)).c_str()));
  // A new cell takes the style the row or the column gives the cells it has not got yet.
  std::string style;
  // A row's own style goes before the column's. Style 0 is the default and is left off the new
  // cell.
  if (Attr(rowNode, "customFormat") == "1") style = Attr(rowNode, "s");
  if (style.empty())
    for (xmlNode* col : Children(Child(xmlDocGetRootElement(sheet.Doc.get()), "cols"), "col"))
      if (std::atoi(Attr(col, "min").c_str()) <= column && column <= std::atoi(Attr(col, "max").c_str()))
        style = Attr(col, "style");
  if (!style.empty() && style != "0") xmlNewProp(node, X("s"), X(style.c_str()));
  // The next cell in the map may belong to a later row; the new cell then goes to the end of its
  // own row.
  auto next = sheet.Cells.upper_bound({row, column});
  if (next != sheet.Cells.end() && next->first.first == row)
    xmlAddPrevSibling(next->second, node);
  else
    xmlAddChild(rowNode, node);
  sheet.Cells[{row, column}] = node;
  return node;
}

Variant Book::CellValue(Sheet& sheet, int row, int column) const {
  // With create false CellNode changes nothing, which is what makes the const_cast acceptable in a
  // const method.
  xmlNode* c = const_cast<Book*>(this)->CellNode(sheet, row, column, false);
  if (!c) return Variant();
  std::string t = Attr(c, "t");
  if (t == "inlineStr") return Variant(AnsiString(StringItemText(Child(c, "is"))));
  xmlNode* v = Child(c, "v");
  // A cell that carries only a style has no <v> and reads as an empty Variant, just like a cell
  // that is not there.
  if (!v) return Variant();
  std::string text = TextOf(v);
  if (t == "s") return Variant(SharedStrings.at(static_cast<size_t>(std::atol(text.c_str()))));
  // The stored result of a formula that gives text, and an error such as "#DIV/0!", come back as
  // text.
  if (t == "str" || t == "e") return Variant(AnsiString(text));
  if (t == "b") return Variant(text == "1" || text == "true");
  char* end = nullptr;
  double d = std::strtod(text.c_str(), &end);
  // Only text that is a number to its last character becomes a double. Dates are stored as plain
  // numbers, so they come back as doubles too; the cell's style is not consulted.
  if (text.empty() || *end) return Variant(AnsiString(text));
  return Variant(d);
}

void Book::ClearCell(Sheet& sheet, int row, int column) {
  xmlNode* c = CellNode(sheet, row, column, false);
  if (!c) return;
  // The cell itself and its style attribute stay, so borders and number format outlive the
  // clearing. A cell that does not exist needs no change and leaves the sheet unflagged.
  RemoveChildren(c, {"f", "v", "is"});
  xmlUnsetProp(c, X("t"));
  sheet.Changed = true;
}

void Book::SetCellValue(Sheet& sheet, int row, int column, const Variant& value) {
  if (value.IsBlank()) {
    CellNode(sheet, row, column, false);  // checks the address
    ClearCell(sheet, row, column);
    return;
  }
  xmlNode* c = CellNode(sheet, row, column, true);
  // The old formula has to go, or a spreadsheet program could recalculate it over the new value,
  // and an old type attribute would make a new number read as something else.
  RemoveChildren(c, {"f", "v", "is"});
  xmlUnsetProp(c, X("t"));
  switch (value.Type()) {
    case varString: {
      AnsiString text = value.AsString();
      xmlSetProp(c, X("t"), X("inlineStr"));
      xmlNode* is = xmlNewChild(c, c->ns, X("is"), nullptr);
      // xmlNewTextChild escapes "&" and "<" in the text, whereas xmlNewChild would take "&" as the
      // start of an entity. Storing the text inline leaves the shared strings part unchanged.
      xmlNode* t = xmlNewTextChild(is, c->ns, X("t"), X(CellText(text).c_str()));
      // Without xml:space="preserve" a reading program may drop blanks at either end.
      if (!text.empty() && (std::isspace(static_cast<unsigned char>(text.front())) ||
                            std::isspace(static_cast<unsigned char>(text.back()))))
        xmlNodeSetSpacePreserve(t, 1);
      break;
    }
    case varBoolean:
      xmlSetProp(c, X("t"), X("b"));
      xmlNewChild(c, c->ns, X("v"), X(value.AsBool() ? "1" : "0"));
      break;
    case varCurrency: xmlNewChild(c, c->ns, X("v"), X(value.AsCurrency().ToString().c_str())); break;
    case varInteger:
    case varInt64: xmlNewChild(c, c->ns, X("v"), X(std::to_string(value.AsInt64()).c_str())); break;
    case varDouble:
    case varDate: xmlNewChild(c, c->ns, X("v"), X(NumberText(value.AsDouble()).c_str())); break;
    default: Fail("单元格不能保存这种值");
  }
  sheet.Changed = true;
}

int Book::CellStyle(const Sheet& sheet, int row, int column) const {
  auto it = sheet.Cells.find({row, column});
  // A missing cell and a cell without a style attribute both count as style 0, the default.
  return it == sheet.Cells.end() ? 0 : std::atoi(Attr(it->second, "s").c_str());
}

// ---- borders

void Book::EnsureStyles() {
  // StyleWithEdge appends to both tables, so both have to exist.
  if (!FStyles || !Child(xmlDocGetRootElement(FStyles.get()), "cellXfs") ||
      !Child(xmlDocGetRootElement(FStyles.get()), "borders"))
    Fail("工作簿没有样式部分, 不能设定边框");
}

int Book::StyleWithEdge(int xf, Edge edge, const std::string& style) {
  auto key = std::make_tuple(xf, static_cast<int>(edge), style);
  // Each combination is built once, so ruling a thousand cells of equal style adds one border and
  // one style, not a thousand.
  if (auto it = EdgeStyles.find(key); it != EdgeStyles.end()) return it->second;
  EnsureStyles();
  xmlNode* root = xmlDocGetRootElement(FStyles.get());
  xmlNode* cellXfs = Child(root, "cellXfs");
  xmlNode* borders = Child(root, "borders");
  std::vector<xmlNode*> xfs = Children(cellXfs, "xf");
  std::vector<xmlNode*> list = Children(borders, "border");
  if (xfs.empty() || list.empty()) Fail("工作簿的样式部分不完整, 不能设定边框");
  // Style records are shared between cells, so this one is copied and never altered in place. An
  // index outside the table falls back to the first record.
  xmlNode* oldXf = xfs[static_cast<size_t>(xf) < xfs.size() ? static_cast<size_t>(xf) : 0];
  size_t borderId = static_cast<size_t>(std::atoi(Attr(oldXf, "borderId").c_str()));
  xmlNode* border = xmlCopyNode(list[borderId < list.size() ? borderId : 0], 1);

  const char* name = EdgeElement(edge);
  xmlNode* element = Child(border, name);
  if (!element) {
    element = xmlNewDocNode(FStyles.get(), border->ns, X(name), nullptr);
    xmlNode* after = nullptr;
    // The format fixes the order of the edges within <border>, so the new element goes in front of
    // the first one of higher rank: a new "right" stands before an existing "top".
    for (xmlNode* n = border->children; n; n = n->next)
      if (n->type == XML_ELEMENT_NODE && EdgeRank(Local(n)) > EdgeRank(name)) {
        after = n;
        break;
      }
    if (after)
      xmlAddPrevSibling(after, element);
    else
      xmlAddChild(border, element);
  }
  if (style.empty()) {
    xmlUnsetProp(element, X("style"));
    RemoveChildren(element, {"color"});
  } else {
    xmlSetProp(element, X("style"), X(style.c_str()));
    // A colour the edge already has is kept; only an edge without one gets the automatic colour.
    if (!Child(element, "color")) xmlSetProp(xmlNewChild(element, border->ns, X("color"), nullptr), X("auto"), X("1"));
  }
  if (edge == Edge::DiagonalDown) xmlSetProp(border, X("diagonalDown"), X(style.empty() ? "0" : "1"));
  if (edge == Edge::DiagonalUp) xmlSetProp(border, X("diagonalUp"), X(style.empty() ? "0" : "1"));
  xmlAddChild(borders, border);
  xmlSetProp(borders, X("count"), X(std::to_string(list.size() + 1).c_str()));

  xmlNode* newXf = xmlCopyNode(oldXf, 1);
  // The list was taken before the append, so its size is the index of the new border. With 5
  // borders and 10 styles, the copy refers to border 5 and becomes style 10, which is returned.
  xmlSetProp(newXf, X("borderId"), X(std::to_string(list.size()).c_str()));
  xmlSetProp(newXf, X("applyBorder"), X("1"));
  xmlAddChild(cellXfs, newXf);
  xmlSetProp(cellXfs, X("count"), X(std::to_string(xfs.size() + 1).c_str()));
  StylesChanged = true;
  int made = static_cast<int>(xfs.size());
  EdgeStyles[key] = made;
  // Ruling the same style again with the made style's edge as it already is changes nothing.
  EdgeStyles[std::make_tuple(made, static_cast<int>(edge), style)] = made;
  return made;
}

void Book::SetCellEdge(Sheet& sheet, int row, int column, Edge edge, const std::string& style) {
  xmlNode* c = CellNode(sheet, row, column, true);
  // Each call starts from the style the previous one left on the cell, so ruling left and then top
  // keeps both. A cell that did not exist is created, since an empty cell needs a node to carry a
  // border.
  int xf = StyleWithEdge(std::atoi(Attr(c, "s").c_str()), edge, style);
  xmlSetProp(c, X("s"), X(std::to_string(xf).c_str()));
  sheet.Changed = true;
}

std::string Book::CellEdge(const Sheet& sheet, int row, int column, Edge edge) const {
  if (!FStyles) return std::string();
  xmlNode* root = xmlDocGetRootElement(FStyles.get());
  std::vector<xmlNode*> xfs = Children(Child(root, "cellXfs"), "xf");
  std::vector<xmlNode*> list = Children(Child(root, "borders"), "border");
  size_t xf = static_cast<size_t>(CellStyle(sheet, row, column));
  // Indexes outside the tables give an empty string, which also stands for no line; unlike
  // StyleWithEdge, nothing falls back to the first record.
  if (xf >= xfs.size()) return std::string();
  size_t borderId = static_cast<size_t>(std::atoi(Attr(xfs[xf], "borderId").c_str()));
  if (borderId >= list.size()) return std::string();
  return Attr(Child(list[borderId], EdgeElement(edge)), "style");
}

void Book::SetActiveSheet(int index) {
  // Returning early leaves all changed flags alone, so activating the active sheet again does not
  // cause any part to be rewritten.
  if (index == FActiveTab || index < 0 || index >= SheetCount()) return;
  xmlNode* root = xmlDocGetRootElement(FWorkbook.get());
  xmlNode* views = Child(root, "bookViews");
  if (!views) {
    views = xmlNewDocNode(FWorkbook.get(), root->ns, X("bookViews"), nullptr);
    // bookViews stands before sheets.
    if (xmlNode* sheets = Child(root, "sheets"))
      xmlAddPrevSibling(sheets, views);
    else
      xmlAddChild(root, views);
  }
  xmlNode* view = Child(views, "workbookView");
  if (!view) view = xmlNewChild(views, root->ns, X("workbookView"), nullptr);
  xmlSetProp(view, X("activeTab"), X(std::to_string(index).c_str()));
  WorkbookChanged = true;
  for (int i = 0; i < SheetCount(); ++i) {
    Sheet& s = SheetAt(i);
    xmlNode* sheetView = Child(Child(xmlDocGetRootElement(s.Doc.get()), "sheetViews"), "sheetView");
    if (!sheetView) continue;
    // The mark has to leave the other sheets, because spreadsheet programs treat several selected
    // tabs as a group and edit them together. Sheets whose mark does not change are not flagged.
    if (i == index)
      xmlSetProp(sheetView, X("tabSelected"), X("1"));
    else if (HasAttr(sheetView, "tabSelected"))
      xmlUnsetProp(sheetView, X("tabSelected"));
    else
      continue;
    s.Changed = true;
  }
  FActiveTab = index;
}

// ---- print area

bool Book::PrintArea(int sheetIndex, CellRect& rect) const {
  xmlNode* root = xmlDocGetRootElement(FWorkbook.get());
  for (xmlNode* d : Children(Child(root, "definedNames"), "definedName")) {
    // The separate test for localSheetId is needed because a missing attribute also converts to 0
    // and would pass for the first sheet.
    if (Attr(d, "name") != "_xlnm.Print_Area" || std::atoi(Attr(d, "localSheetId").c_str()) != sheetIndex ||
        !HasAttr(d, "localSheetId"))
      continue;
    std::string text = TextOf(d);
    // Of several areas only the first is used, and its sheet name is cut off:
    // "Sheet1!$A$1:$F$40,Sheet1!$H$1:$J$9" leaves "$A$1:$F$40". An area that ParseRange cannot
    // read counts as no print area.
    text = text.substr(0, text.find(','));
    size_t bang = text.rfind('!');
    if (bang != std::string::npos) text = text.substr(bang + 1);
    return ParseRange(text, rect);
  }
  return false;
}

// ---- saving

void Book::Save(const std::string& path) const {
  // The archive is built beside the target and renamed at the end, so a failed save leaves an
  // existing file as it was.
  std::string temporary = path + ".part";
  int error = 0;
  zip_t* zip = zip_open(temporary.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) Fail("不能写入文件 " + AnsiString(path));
  std::vector<std::string> kept;  // libzip reads the buffers when the archive is closed
  // The space is reserved up front so that the strings do not move while libzip holds pointers
  // into them.
  kept.reserve(Parts.size());
  for (const auto& [name, bytes] : Parts) {
    const std::string* data = &bytes;
    if (name == FStylesPart && StylesChanged) data = &kept.emplace_back(Serialise(FStyles.get()));
    if (name == FWorkbookPart && WorkbookChanged) data = &kept.emplace_back(Serialise(FWorkbook.get()));
    for (const auto& s : Sheets)
      if (s->Part == name && s->Changed) data = &kept.emplace_back(Serialise(s->Doc.get()));
    // The last argument, 0, tells libzip not to free the buffer; it belongs to Parts or kept, both
    // of which outlive zip_close.
    zip_source_t* src = zip_source_buffer(zip, data->data(), data->size(), 0);
    if (!src || zip_file_add(zip, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
      // The archive owns the source once it has been added, so it is freed here only when adding
      // failed.
      if (src) zip_source_free(src);
      zip_discard(zip);
      std::remove(temporary.c_str());
      Fail("不能写入文件 " + AnsiString(path));
    }
  }
  // The data is read and written only at this point, so a full disk shows up here. A failed close
  // leaves the archive open, and it must then be discarded.
  if (zip_close(zip) != 0) {
    zip_discard(zip);
    std::remove(temporary.c_str());
    Fail("不能写入文件 " + AnsiString(path));
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::remove(temporary.c_str());
    Fail("不能写入文件 " + AnsiString(path));
  }
}

}  // namespace xlsx
