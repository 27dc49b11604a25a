// The print of one sheet as the template lays it out: the print area cut into pages at the paper's
// size after the sheet's scaling, each cell's shown text with its font and alignment, fills, borders
// and merged cells.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "ExcelObjects.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"

namespace excel {

namespace {

using xlsx::Attr;
using xlsx::Child;
using xlsx::Children;
using xlsx::HasAttr;

// Gives def when the attribute is missing, holds no leading number, or parses to infinity or NaN.
// Trailing text is ignored, since the test asks only whether strtod consumed something: "12pt"
// reads as 12.
double Num(const xmlNode* n, const char* name, double def) {
  if (!HasAttr(n, name)) return def;
  char* end = nullptr;
  std::string s = Attr(n, name);
  double v = std::strtod(s.c_str(), &end);
  return end != s.c_str() && std::isfinite(v) ? v : def;
}

// ---- colours

// The application's 64 indexed colours.
const unsigned Palette[64] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x000000, 0xFFFFFF, 0xFF0000,
    0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080,
    0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080,
    0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99,
    0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99, 0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699,
    0x969696, 0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

// The style tables of a book in the form the layout needs. A cell's style number picks an Xf,
// whose Font, Fill and Border are positions in the other vectors. One entry must therefore be
// pushed for every element read, even one that draws nothing, or all later indices would shift.
struct Styles {
  struct Xf {
    int Font = 0, Fill = 0, Border = 0, NumFmt = 0;
    std::string HAlign, VAlign;
    bool Wrap = false;
  };
  struct BorderDef {
    std::string Style[6];  // left, right, top, bottom, diagonal down, diagonal up
    unsigned Color[6] = {};
  };
  std::vector<TSheetFont> Fonts;
  // Solid colours fit in 24 bits, so they stay non-negative in an int and cannot collide with the
  // -1 marker.
  std::vector<int> Fills;  // a solid fill's colour, or -1
  std::vector<BorderDef> Borders;
  std::vector<Xf> Xfs;
  std::map<int, std::string> NumFmts;
  std::vector<unsigned> Theme;

  // Resolves a colour element to 0xRRGGBB. The sources are tried in the order rgb, indexed, theme;
  // an index outside its table leaves def as the base. A tint is applied last, whatever the
  // source, including a base that fell back to def. Only a null element or auto="1" returns before
  // the tint.
  unsigned Colour(const xmlNode* c, unsigned def) const {
    if (!c || Attr(c, "auto") == "1") return def;
    unsigned base = def;
    if (HasAttr(c, "rgb")) {
      std::string rgb = Attr(c, "rgb");
      // The mask drops a leading alpha byte: "FFFF0000" becomes 0xFF0000.
      base = static_cast<unsigned>(std::strtoul(rgb.c_str(), nullptr, 16) & 0xFFFFFF);
    } else if (HasAttr(c, "indexed")) {
      int i = std::atoi(Attr(c, "indexed").c_str());
      base = i >= 0 && i < 64 ? Palette[i] : def;
    } else if (HasAttr(c, "theme")) {
      // The theme's first four colours are listed dark, light, dark, light but counted light first.
      static const int order[] = {1, 0, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11};
      int i = std::atoi(Attr(c, "theme").c_str());
      if (i >= 0 && i < 12 && static_cast<size_t>(order[i]) < Theme.size()) base = Theme[static_cast<size_t>(order[i])];
    }
    double tint = Num(c, "tint", 0);
    if (tint == 0) return base;
    auto shade = [tint](unsigned v) {
      // A negative tint scales the channel towards 0 and a positive one moves it towards 255. For
      // a channel of 128, tint -0.25 gives 96 and tint 0.5 gives 128 + 127 * 0.5 = 191.5, rounded
      // to 192.
      double d = tint < 0 ? v * (1 + tint) : v + (255 - v) * tint;
      return static_cast<unsigned>(std::clamp(std::lround(d), 0L, 255L));
    };
    return shade(base >> 16 & 0xFF) << 16 | shade(base >> 8 & 0xFF) << 8 | shade(base & 0xFF);
  }

  // The theme has to be read first, because Colour looks into Theme while the fonts, fills and
  // borders are being built.
  Styles(const xlsx::Book& book) {
    if (xmlDoc* theme = book.ThemeDoc()) {
      xmlNode* scheme = Child(Child(xmlDocGetRootElement(theme), "themeElements"), "clrScheme");
      for (xmlNode* n = scheme ? scheme->children : nullptr; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        xmlNode* s = Child(n, "srgbClr");
        xmlNode* sys = Child(n, "sysClr");
        // A scheme entry with neither kind of colour still takes a slot as black, so that the
        // positions Colour computes for the later entries stay right.
        std::string hex = s ? Attr(s, "val") : sys ? Attr(sys, "lastClr") : "000000";
        Theme.push_back(static_cast<unsigned>(std::strtoul(hex.c_str(), nullptr, 16)));
      }
    }
    xmlDoc* doc = book.StylesDoc();
    xmlNode* root = doc ? xmlDocGetRootElement(doc) : nullptr;
    for (xmlNode* f : Children(Child(root, "numFmts"), "numFmt"))
      NumFmts[std::atoi(Attr(f, "numFmtId").c_str())] = Attr(f, "formatCode");
    for (xmlNode* f : Children(Child(root, "fonts"), "font")) {
      TSheetFont font;
      font.Name = Attr(Child(f, "name"), "val");
      font.Size = Num(Child(f, "sz"), "val", 11);
      auto flag = [&](const char* name) {
        xmlNode* n = Child(f, name);
        // The element counts as set by being present, unless its val says 0, false or none; the
        // last is how an underline is switched off.
        return n && Attr(n, "val") != "0" && Attr(n, "val") != "false" && Attr(n, "val") != "none";
      };
      font.Bold = flag("b");
      font.Italic = flag("i");
      font.Underline = flag("u");
      font.Color = Colour(Child(f, "color"), 0x000000);
      Fonts.push_back(font);
    }
    for (xmlNode* f : Children(Child(root, "fills"), "fill")) {
      xmlNode* p = Child(f, "patternFill");
      // Patterns other than solid are stored as -1 and are not painted.
      Fills.push_back(p && Attr(p, "patternType") == "solid" ? static_cast<int>(Colour(Child(p, "fgColor"), 0xFFFFFF))
                                                             : -1);
    }
    for (xmlNode* b : Children(Child(root, "borders"), "border")) {
      BorderDef d;
      const char* names[] = {"left", "right", "top", "bottom"};
      for (int i = 0; i < 4; ++i) {
        xmlNode* e = Child(b, names[i]);
        // The sides may be named start and end in place of left and right. For top and bottom this
        // repeats the same look-up and changes nothing.
        if (!e) e = Child(b, i == 0 ? "start" : i == 1 ? "end" : names[i]);
        d.Style[i] = Attr(e, "style");
        d.Color[i] = Colour(Child(e, "color"), 0x000000);
      }
      xmlNode* diag = Child(b, "diagonal");
      // Both diagonals share the style and colour of one element; the two flags on the border
      // itself decide which of them are drawn. A direction that is not flagged keeps an empty
      // style, which LayoutSheet takes as no line.
      for (int i = 4; i < 6; ++i)
        if (Attr(b, i == 4 ? "diagonalDown" : "diagonalUp") == "1") {
          d.Style[i] = Attr(diag, "style");
          d.Color[i] = Colour(Child(diag, "color"), 0x000000);
        }
      Borders.push_back(d);
    }
    for (xmlNode* x : Children(Child(root, "cellXfs"), "xf")) {
      Xf xf;
      xf.Font = std::atoi(Attr(x, "fontId").c_str());
      xf.Fill = std::atoi(Attr(x, "fillId").c_str());
      xf.Border = std::atoi(Attr(x, "borderId").c_str());
      xf.NumFmt = std::atoi(Attr(x, "numFmtId").c_str());
      if (xmlNode* a = Child(x, "alignment")) {
        xf.HAlign = Attr(a, "horizontal");
        xf.VAlign = Attr(a, "vertical");
        xf.Wrap = Attr(a, "wrapText") == "1" || Attr(a, "wrapText") == "true";
      }
      Xfs.push_back(xf);
    }
    // XfAt and FontAt fall back to entry 0, so these two tables must never be empty. Fills and
    // Borders may be, and LayoutSheet checks their bounds itself.
    if (Fonts.empty()) Fonts.push_back(TSheetFont{});
    if (Xfs.empty()) Xfs.push_back(Xf{});
  }

  // The cast turns a negative index into a huge one, so a single comparison catches both ends of
  // the range.
  const Xf& XfAt(int i) const { return Xfs[static_cast<size_t>(i) < Xfs.size() ? static_cast<size_t>(i) : 0]; }
  const TSheetFont& FontAt(int i) const {
    return Fonts[static_cast<size_t>(i) < Fonts.size() ? static_cast<size_t>(i) : 0];
  }
  // Formats defined in the book take precedence over the built-in numbers. An id found in neither
  // place is shown as General.
  std::string Format(int id) const {
    if (auto it = NumFmts.find(id); it != NumFmts.end()) return it->second;
    switch (id) {
      case 1: return "0";
      case 2: return "0.00";
      case 3: return "#,##0";
      case 4: return "#,##0.00";
      case 9: return "0%";
      case 10: return "0.00%";
      case 49: return "@";
      default: return "General";
    }
  }
};

// ---- shown text of numbers

// The decimal digits of |v| rounded half away from zero to `decimals` places ("1234.50"), taken
// from its decimal text at 15 significant digits, so that 0.125 shows as 0.13.
std::string Fixed(double v, int decimals) {
  return FormatFloat(decimals > 0 ? "0." + AnsiString(std::string(static_cast<size_t>(decimals), '0')) : "0",
                     std::fabs(v));
}

// Whole numbers below 1e11 are printed in full, because ten significant digits would push an
// 11-digit one into exponent form: 12345678901 stays as it is. Everything else gets ten
// significant digits, so 123456789012 shows as 1.23456789E+11.
std::string General(double v) {
  if (v == std::floor(v) && std::fabs(v) < 1e11) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10G", v);
  std::string s = buf;
  // Text with an exponent is left alone, as trimming zeros from its end would alter the exponent:
  // 1.5E+20 would turn into 1.5E+2.
  if (s.find('E') == std::string::npos && s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s;
}

// Splits a format at its semicolons, except those inside quotes or after a backslash. Quotes and
// backslashes are kept in the output because ApplySection interprets them again. The result has at
// least one element, even for an empty format, so callers may read the first without a check.
std::vector<std::string> Sections(const std::string& format) {
  std::vector<std::string> out(1);
  bool quoted = false;
  for (size_t i = 0; i < format.size(); ++i) {
    char ch = format[i];
    if (ch == '"') quoted = !quoted;
    if (ch == '\\' && i + 1 < format.size()) {
      // The escaped character is copied together with its backslash, so an escaped quote or
      // semicolon neither toggles quoting nor splits.
      out.back() += format.substr(i, 2);
      ++i;
      continue;
    }
    if (ch == ';' && !quoted)
      out.emplace_back();
    else
      out.back() += ch;
  }
  return out;
}

// One section of a number format applied to a value that is already positive where the section
// carries its own sign.
std::string ApplySection(const std::string& section, double v, bool minus) {
  // The section is sorted into literals before the first digit place (prefix), the digit places
  // themselves (pattern) and literals after them (suffix). The number is then built from the
  // pattern alone and put between the two.
  std::string prefix, suffix, pattern;
  bool seenDigit = false;
  bool percent = false;
  for (size_t i = 0; i < section.size(); ++i) {
    char ch = section[i];
    std::string lit;
    if (ch == '"') {
      size_t end = section.find('"', i + 1);
      lit = section.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
      i = end == std::string::npos ? section.size() : end;
    } else if (ch == '\\' && i + 1 < section.size()) {
      lit = section.substr(++i, 1);
    } else if (ch == '[') {
      // Parts in square brackets, such as [Red], add nothing to the shown text. An unclosed
      // bracket swallows the rest of the section.
      size_t end = section.find(']', i);
      i = end == std::string::npos ? section.size() : end;
      continue;
    } else if (ch == '_' || ch == '*') {
      // Both characters take the one after them as their operand, which is skipped. An underscore
      // leaves one space in its place, an asterisk leaves nothing.
      if (ch == '_') lit = " ";
      ++i;
    } else if (ch == '0' || ch == '#' || ch == '?' || ch == '.' || (ch == ',' && seenDigit)) {
      if (!suffix.empty() && seenDigit) {
        pattern += suffix;  // a literal between digits stays in its place
        suffix.clear();
      }
      pattern += ch;
      seenDigit = true;
      continue;
    } else if (ch == '%') {
      percent = true;
      lit = "%";
    } else if (ch == '@') {
      continue;
    } else {
      lit = std::string(1, ch);
    }
    (seenDigit ? suffix : prefix) += lit;
  }
  // Scaling must come before the rounding in Fixed: 0.125 under "0%" becomes 12.5 and shows as
  // 13%.
  if (percent) v *= 100;
  // A section without digit places shows just its literals, whatever the value; a third section
  // holding a quoted dash prints zero as a dash.
  if (pattern.empty()) return prefix + suffix;
  size_t dot = pattern.find('.');
  std::string intPat = pattern.substr(0, dot);
  std::string fracPat = dot == std::string::npos ? "" : pattern.substr(dot + 1);
  // Decimals is the number of places to round to, and optional is how many of them may be dropped
  // again when they end in zeros. With "0.0##" the value 1.5 is rounded to "1.500", loses at most
  // two zeros and shows as 1.5.
  int decimals = 0, optional = 0;
  for (char ch : fracPat) {
    if (ch == '0')
      ++decimals;
    else if (ch == '#' || ch == '?')
      ++decimals, ++optional;
  }
  bool group = intPat.find(',') != std::string::npos;
  int minInt = static_cast<int>(std::count(intPat.begin(), intPat.end(), '0'));
  std::string text = Fixed(v, decimals);
  size_t tdot = text.find('.');
  std::string whole = text.substr(0, tdot);
  std::string frac = tdot == std::string::npos ? "" : text.substr(tdot + 1);
  while (optional-- > 0 && !frac.empty() && frac.back() == '0') frac.pop_back();
  // Without a 0 before the point the lone zero is not shown, so 0.5 under "#.##" reads ".5". With
  // more zeros than digits the loop below pads: 7 under "000" reads "007".
  if (whole == "0" && minInt == 0) whole.clear();
  while (static_cast<int>(whole.size()) < minInt) whole.insert(whole.begin(), '0');
  // Commas go in from the right, so the positions still to be visited are not moved by earlier
  // insertions. For "1234" the one insertion is at 1, giving "1,234".
  if (group)
    for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) whole.insert(static_cast<size_t>(i), ",");
  std::string number = whole + (dot != std::string::npos && !frac.empty() ? "." + frac : "");
  if (dot != std::string::npos && frac.empty() && fracPat.empty()) number += ".";
  // The sign is decided on the rounded digits, so -0.4 under "0" shows as 0 and not as -0. When it
  // is shown, it stands before the prefix.
  bool zero = number.find_first_of("123456789") == std::string::npos;
  return (minus && !zero ? "-" : "") + prefix + number + suffix;
}

// Picks the section by the sign of the value. A second section handles negatives and must bring
// its own sign: -5 under "0;(0)" is passed on as 5 and shows as (5). With one section, or for zero
// with fewer than three, the first is used and ApplySection adds the minus where needed.
std::string FormatNumber(const std::string& format, double v) {
  if (format.empty() || SameText(format, "General")) return General(v);
  std::vector<std::string> s = Sections(format);
  if (v < 0 && s.size() >= 2) return ApplySection(s[1], -v, false);
  if (v == 0 && s.size() >= 3) return ApplySection(s[2], 0, false);
  if (SameText(s[0], "General")) return General(v);
  return ApplySection(s[0], std::fabs(v), v < 0);
}

// ---- the sheet's geometry

struct Geometry {
  // A width or height of 0 stands for a hidden column or row: it keeps its number but takes no
  // space on the page.
  std::map<int, double> ColWidth;  // points, only where not the default
  double DefaultColWidth = 48;
  std::map<int, double> RowHeight;
  double DefaultRowHeight = 15;

  double Col(int c) const {
    auto it = ColWidth.find(c);
    return it == ColWidth.end() ? DefaultColWidth : it->second;
  }
  double Row(int r) const {
    auto it = RowHeight.find(r);
    return it == RowHeight.end() ? DefaultRowHeight : it->second;
  }
};

// A width in characters of the default font as points (seven pixels a character at 96 dpi).
double WidthPoints(double chars) { return std::floor(chars * 7 + 0.5) * 0.75; }

// The paper of a paperSize code, portrait, in points.
std::pair<double, double> Paper(int code) {
  // Points per millimetre: 25.4 mm are one inch of 72 points, so 210 mm come to about 595.3.
  const double mm = 72 / 25.4;
  switch (code) {
    case 1: return {612, 792};             // Letter
    case 5: return {612, 1008};            // Legal
    case 8: return {297 * mm, 420 * mm};   // A3
    case 11: return {148 * mm, 210 * mm};  // A5
    case 12: return {257 * mm, 364 * mm};  // B4 (JIS)
    case 13: return {182 * mm, 257 * mm};  // B5 (JIS)
    default: return {210 * mm, 297 * mm};  // A4
  }
}

// A name not listed gives a thin line. The empty name and "none" would too, so the caller has to
// filter them out beforehand.
TSheetLineStyle LineStyle(const std::string& s) {
  if (s == "hair") return TSheetLineStyle::Hair;
  if (s == "medium") return TSheetLineStyle::Medium;
  if (s == "thick") return TSheetLineStyle::Thick;
  if (s == "dashed") return TSheetLineStyle::Dashed;
  if (s == "mediumDashed" || s == "mediumDashDot" || s == "mediumDashDotDot" || s == "slantDashDot")
    return TSheetLineStyle::MediumDashed;
  if (s == "dotted") return TSheetLineStyle::Dotted;
  if (s == "dashDot") return TSheetLineStyle::DashDot;
  if (s == "dashDotDot") return TSheetLineStyle::DashDotDot;
  if (s == "double") return TSheetLineStyle::Double;
  return TSheetLineStyle::Thin;
}

}  // namespace

// Works in two units. Column widths, row heights and the page breaks are in unscaled points, while
// everything put on a page is in paper points with the scale already applied, measured from the
// paper's top left corner. The steps build on each other: geometry, merges, area, scale, bands,
// then the contents of each page.
std::vector<TSheetPage> LayoutSheet(const xlsx::Book& constBook, int sheetIndex) {
  xlsx::Book& book = const_cast<xlsx::Book&>(constBook);  // reads only; cell look-ups are not const
  xlsx::Sheet& sheet = book.SheetAt(sheetIndex);
  Styles styles(book);
  xmlNode* root = xmlDocGetRootElement(sheet.Doc.get());

  Geometry g;
  xmlNode* format = Child(root, "sheetFormatPr");
  // An explicit default width wins over one derived from baseColWidth. WidthPoints rounds to whole
  // pixels: 10.71 characters are 74.97, so 75 pixels or 56.25 points.
  g.DefaultColWidth = WidthPoints(Num(format, "defaultColWidth", Num(format, "baseColWidth", 8) + 0.43));
  g.DefaultRowHeight = Num(format, "defaultRowHeight", 15);
  for (xmlNode* col : Children(Child(root, "cols"), "col")) {
    int lo = std::max(1, std::atoi(Attr(col, "min").c_str()));
    int hi = std::min(xlsx::MaxColumn, std::atoi(Attr(col, "max").c_str()));
    double w = Attr(col, "hidden") == "1" ? 0 : WidthPoints(Num(col, "width", 8.43));
    for (int c = lo; c <= hi && c <= lo + 1024; ++c) g.ColWidth[c] = w;
  }
  for (auto& [r, row] : sheet.Rows) {
    if (Attr(row, "hidden") == "1")
      g.RowHeight[r] = 0;
    else if (HasAttr(row, "ht"))
      g.RowHeight[r] = Num(row, "ht", g.DefaultRowHeight);
  }

  std::vector<xlsx::CellRect> merges;
  for (xmlNode* m : Children(Child(root, "mergeCells"), "mergeCell")) {
    xlsx::CellRect r;
    if (xlsx::ParseRange(Attr(m, "ref"), r)) merges.push_back(r);
  }
  // The pointer returned refers into merges, so that vector must not change from here on.
  auto mergeAt = [&](int r, int c) -> const xlsx::CellRect* {
    for (const auto& m : merges)
      if (m.Contains(r, c)) return &m;
    return nullptr;
  };

  // The print area, or the cells in use.
  xlsx::CellRect area;
  if (!book.PrintArea(sheetIndex, area)) {
    area = {1, 1, 1, 1};
    for (auto& [pos, c] : sheet.Cells) {
      // A cell with no value and style 0 shows nothing and must not stretch the area. An empty
      // cell with another style does count, as it may carry a fill or border: one at row 9, column
      // 4 extends the area to at least 9 rows and 4 columns.
      if (!Child(c, "v") && !Child(c, "is") && std::atoi(Attr(c, "s").c_str()) == 0) continue;
      area.Bottom = std::max(area.Bottom, pos.first);
      area.Right = std::max(area.Right, pos.second);
    }
    for (const auto& m : merges) {
      area.Bottom = std::max(area.Bottom, m.Bottom);
      area.Right = std::max(area.Right, m.Right);
    }
  }

  // Paper, margins and scale.
  xmlNode* setup = Child(root, "pageSetup");
  auto [paperW, paperH] = Paper(std::atoi(Attr(setup, "paperSize").c_str()));
  if (Attr(setup, "orientation") == "landscape") std::swap(paperW, paperH);
  xmlNode* margins = Child(root, "pageMargins");
  // The margins are given in inches; the default of 0.7 makes 50.4 points.
  double left = Num(margins, "left", 0.7) * 72, right = Num(margins, "right", 0.7) * 72;
  double top = Num(margins, "top", 0.75) * 72, bottom = Num(margins, "bottom", 0.75) * 72;
  // The floor of half an inch keeps the printable size positive when the margins take up the whole
  // sheet of paper, since the scale and the bands are computed from it.
  double availW = std::max(36.0, paperW - left - right), availH = std::max(36.0, paperH - top - bottom);
  double areaW = 0, areaH = 0;
  for (int c = area.Left; c <= area.Right; ++c) areaW += g.Col(c);
  for (int r = area.Top; r <= area.Bottom; ++r) areaH += g.Row(r);
  double scale = std::clamp(Num(setup, "scale", 100) / 100, 0.1, 4.0);
  // Fitting replaces the percentage scale and only ever shrinks. With 500 points available, one
  // page across and columns totalling 1000, the scale is 0.5; the tighter of the two directions
  // wins. A fitToWidth or fitToHeight of 0 leaves that direction unrestricted, and the tests on
  // the area avoid dividing by zero.
  if (Attr(Child(Child(root, "sheetPr"), "pageSetUpPr"), "fitToPage") == "1") {
    scale = 1;
    double fitW = Num(setup, "fitToWidth", 1), fitH = Num(setup, "fitToHeight", 1);
    if (fitW > 0 && areaW > 0) scale = std::min(scale, availW * fitW / areaW);
    if (fitH > 0 && areaH > 0) scale = std::min(scale, availH * fitH / areaH);
  }
  xmlNode* options = Child(root, "printOptions");
  bool centreH = Attr(options, "horizontalCentered") == "1";
  bool centreV = Attr(options, "verticalCentered") == "1";
  bool gridLines = Attr(options, "gridLines") == "1";

  // Bands of columns and rows that fit the paper (with a small tolerance for rounding).
  auto bands = [](int from, int to, double avail, auto size) {
    std::vector<std::pair<int, int>> out;
    int start = from;
    double used = 0;
    for (int i = from; i <= to; ++i) {
      double s = size(i);
      // The second condition gives each band at least one entry, so a column wider than the paper
      // gets a band to itself instead of an empty one before it. With 100 points available and
      // three columns of 40, the third would reach 120 and starts a new band. The tolerance also
      // stops a scale fitted exactly to the paper from spilling its last column onto another page.
      if (used + s > avail + 0.5 && i > start) {
        out.emplace_back(start, i - 1);
        start = i;
        used = 0;
      }
      used += s;
    }
    out.emplace_back(start, to);
    return out;
  };
  // Dividing by the scale expresses the paper in unscaled sheet points, the unit g.Col returns: at
  // scale 0.5 twice as much fits.
  auto colBands = bands(area.Left, area.Right, availW / scale, [&](int c) { return g.Col(c); });
  auto rowBands = bands(area.Top, area.Bottom, availH / scale, [&](int r) { return g.Row(r); });

  std::vector<TSheetPage> pages;
  // Pages run down all the rows of one column band before moving on to the next columns.
  for (auto [c0, c1] : colBands)
    for (auto [r0, r1] : rowBands) {
      TSheetPage page;
      page.Width = paperW;
      page.Height = paperH;
      page.Scale = scale;
      std::map<int, double> x, y;  // left and top of each column and row on the page
      double pos = 0;
      // The loop goes one past the last column to record the band's right edge, which X0(c + 1)
      // needs for the last column; the rows do the same for the bottom edge.
      for (int c = c0; c <= c1 + 1; ++c) {
        x[c] = pos;
        pos += c <= c1 ? g.Col(c) * scale : 0;
      }
      double bandW = pos;
      pos = 0;
      for (int r = r0; r <= r1 + 1; ++r) {
        y[r] = pos;
        pos += r <= r1 ? g.Row(r) * scale : 0;
      }
      double bandH = pos;
      // A band can be wider than the space available, as with a single oversized column. The
      // offset then stays 0 so that it does not move left into the margin.
      double ox = left + (centreH ? std::max(0.0, (availW - bandW) / 2) : 0);
      double oy = top + (centreV ? std::max(0.0, (availH - bandH) / 2) : 0);
      // Clamping cuts a merged range at the edges of the page's band: for columns 4 to 8, a merge
      // over 6 to 10 ends at the right edge of column 8. It also keeps the look-up to entries the
      // map already has.
      auto X0 = [&](int c) { return ox + x[std::clamp(c, c0, c1 + 1)]; };
      auto Y0 = [&](int r) { return oy + y[std::clamp(r, r0, r1 + 1)]; };
      xlsx::CellRect band{r0, c0, r1, c1};

      if (gridLines) {
        for (int c = c0; c <= c1 + 1; ++c)
          page.Lines.push_back({X0(c), Y0(r0), X0(c), Y0(r1 + 1), TSheetLineStyle::Hair, 0xC0C0C0});
        for (int r = r0; r <= r1 + 1; ++r)
          page.Lines.push_back({X0(c0), Y0(r), X0(c1 + 1), Y0(r), TSheetLineStyle::Hair, 0xC0C0C0});
      }

      // The cells of the band that the sheet holds, row by row.
      std::vector<std::pair<int, int>> cells;
      // Relies on the cells being ordered by row and then column: it starts at the first cell of
      // row r0 and stops after row r1. The columns outside the band still have to be filtered out
      // one by one.
      for (auto it = sheet.Cells.lower_bound({r0, 0}); it != sheet.Cells.end() && it->first.first <= r1; ++it)
        if (band.Contains(it->first.first, it->first.second)) cells.push_back(it->first);
      auto hasValue = [&](int r, int c) {
        auto it = sheet.Cells.find({r, c});
        return it != sheet.Cells.end() && (Child(it->second, "v") || Child(it->second, "is"));
      };

      for (auto [r, c] : cells) {
        const Styles::Xf& xf = styles.XfAt(book.CellStyle(sheet, r, c));
        const xlsx::CellRect* m = mergeAt(r, c);
        // The top left cell of a merge stands for the whole range: it alone supplies the fill, the
        // diagonals and the text, so none of them is drawn once per covered cell.
        bool origin = !m || (m->Top == r && m->Left == c);
        xlsx::CellRect box = m ? *m : xlsx::CellRect{r, c, r, c};
        double bx = X0(box.Left), by = Y0(box.Top), bw = X0(box.Right + 1) - bx, bh = Y0(box.Bottom + 1) - by;

        if (origin && static_cast<size_t>(xf.Fill) < styles.Fills.size() &&
            styles.Fills[static_cast<size_t>(xf.Fill)] >= 0)
          page.Fills.push_back({bx, by, bw, bh, static_cast<unsigned>(styles.Fills[static_cast<size_t>(xf.Fill)])});

        // A border index out of range draws nothing, unlike a font index, which falls back to
        // entry 0.
        if (static_cast<size_t>(xf.Border) < styles.Borders.size()) {
          const Styles::BorderDef& b = styles.Borders[static_cast<size_t>(xf.Border)];
          // Edges use the cell's own rectangle, not the merged box, because each cell along a
          // merge's outline contributes its own piece.
          double cx = X0(c), cy = Y0(r), cx2 = X0(c + 1), cy2 = Y0(r + 1);
          auto line = [&](int i, double x1, double y1, double x2, double y2) {
            if (!b.Style[i].empty() && b.Style[i] != "none")
              page.Lines.push_back({x1, y1, x2, y2, LineStyle(b.Style[i]), b.Color[i]});
          };
          // Inside a merge only the edges on its outline show.
          if (!m || c == m->Left) line(0, cx, cy, cx, cy2);
          if (!m || c == m->Right) line(1, cx2, cy, cx2, cy2);
          if (!m || r == m->Top) line(2, cx, cy, cx2, cy);
          if (!m || r == m->Bottom) line(3, cx, cy2, cx2, cy2);
          if (origin) {
            line(4, bx, by, bx + bw, by + bh);
            line(5, bx, by + bh, bx + bw, by);
          }
        }

        // This must come after the borders, as the other cells of a merge still draw their share
        // of the outline.
        if (!origin) continue;
        Variant value = book.CellValue(sheet, r, c);
        if (value.IsBlank()) continue;
        TSheetText text;
        text.Font = styles.FontAt(xf.Font);
        // The positions already include the scale, so the font has to be scaled as well to keep
        // its proportion to the cells.
        text.Font.Size *= scale;
        bool number = value.Type() == varDouble;
        if (number)
          text.Text = FormatNumber(styles.Format(xf.NumFmt), value.AsDouble());
        else if (value.Type() == varBoolean)
          text.Text = value.AsBool() ? "TRUE" : "FALSE";
        else
          text.Text = value.AsString();
        if (text.Text.IsEmpty()) continue;
        const std::string& h = xf.HAlign;
        // With no alignment set, or general, the value's type decides: numbers go right, booleans
        // to the centre, other text left. Any remaining named alignment is treated as left.
        text.HAlign = h == "center" || h == "centerContinuous" || h == "distributed" ? TSheetHAlign::Center
                      : h == "right"                                                 ? TSheetHAlign::Right
                      : h.empty() || h == "general"                                  ? (number                       ? TSheetHAlign::Right
                                                                                        : value.Type() == varBoolean ? TSheetHAlign::Center
                                                                                                                     : TSheetHAlign::Left)
                                                                                     : TSheetHAlign::Left;
        text.VAlign = xf.VAlign == "top"      ? TSheetVAlign::Top
                      : xf.VAlign == "center" ? TSheetVAlign::Center
                                              : TSheetVAlign::Bottom;
        text.Wrap = xf.Wrap;
        // A text that is neither merged nor wrapped runs on over empty neighbours, as on screen.
        if (!m && !text.Wrap && !number) {
          // The text's box grows column by column on the side away from its alignment, until a
          // cell with a value, a merge or the edge of the page's band stops it. Left-aligned text
          // in column 2 with a value in column 5 gets columns 2 to 4.
          int from = c, to = c;
          if (text.HAlign != TSheetHAlign::Right)
            while (to < c1 && !hasValue(r, to + 1) && !mergeAt(r, to + 1)) ++to;
          if (text.HAlign != TSheetHAlign::Left)
            while (from > c0 && !hasValue(r, from - 1) && !mergeAt(r, from - 1)) --from;
          if (text.HAlign == TSheetHAlign::Center) {
            // Centred text spreads evenly to both sides.
            int reach = std::min(c - from, to - c);
            from = c - reach;
            to = c + reach;
          }
          bx = X0(from);
          bw = X0(to + 1) - bx;
        }
        text.X = bx;
        text.Y = by;
        text.Width = bw;
        text.Height = bh;
        page.Texts.push_back(text);
      }
      pages.push_back(std::move(page));
    }
  return pages;
}

}  // namespace excel
