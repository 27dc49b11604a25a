/*
 * Answers automation calls made by member name on an application, its workbooks, sheets, ranges
 * and borders, and carries them out on xlsx::Book data. The application owns the workbooks and a
 * workbook its sheet objects; the links back up are weak, so a sheet reaches its data through
 * Book(), which throws once the workbook is closed. Range and Border objects are made anew at each
 * request and hold the sheet and a rectangle. The functions at the end open, find, copy, lay out
 * and close these objects for C++ callers, and keep the template folder and printer under one
 * lock.
 */
#include "ExcelObjects.h"

#include <libxml/parser.h>

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "rtl/Exceptions.h"

namespace excel {

namespace {

bool Is(const AnsiString& name, const char* member) { return SameText(name, member); }

// Being noreturn, it can end a function that returns a Variant without a return statement after
// it.
[[noreturn]] void Unknown(const char* object, const AnsiString& name) {
  throw EOleError(AnsiString(object) + " 没有成员 \"" + name + "\"");
}

void NoArguments(const AnsiString& name, const std::vector<Variant>& args) {
  if (!args.empty()) throw EOleError("成员 \"" + name + "\" 不带参数");
}

// Arguments count from 0. A missing argument and an EConvertError both come out as EOleError, so
// the caller meets one kind of exception.
int IntArg(const std::vector<Variant>& args, size_t i, const AnsiString& member) {
  if (args.size() <= i) throw EOleError("成员 \"" + member + "\" 缺少参数");
  try {
    return args[i].AsInteger();
  } catch (const EConvertError&) {
    throw EOleError("成员 \"" + member + "\" 的参数不是数字");
  }
}

Variant Dispatch(std::shared_ptr<TAutomationObject> object) { return Variant(Variant::Dispatch(std::move(object))); }

// ---- borders

// Border styles as styles.xml names them, and the LineStyle and Weight each stands for.
struct LineKind {
  const char* Style;
  int LineStyle;
  int Weight;
};
constexpr int xlContinuous = 1, xlDash = -4115, xlDot = -4118, xlDouble = -4119, xlDashDot = 4, xlDashDotDot = 5,
              xlSlantDashDot = 13, xlLineStyleNone = -4142;
// The double line of the ledgers' carry and total lines; the application's own value for it is
// xlDouble.
constexpr int LedgerDouble = 9;
constexpr int xlHairline = 1, xlThin = 2, xlMedium = -4138, xlThick = 4;
// Used for reading only: KindOfStyle searches this table, while StyleOf maps the other way with
// its own switch. A new style needs an entry in both.
const LineKind LineKinds[] = {
    {"hair", xlContinuous, xlHairline},
    {"thin", xlContinuous, xlThin},
    {"medium", xlContinuous, xlMedium},
    {"thick", xlContinuous, xlThick},
    {"dashed", xlDash, xlThin},
    {"mediumDashed", xlDash, xlMedium},
    {"dotted", xlDot, xlThin},
    {"dashDot", xlDashDot, xlThin},
    {"mediumDashDot", xlDashDot, xlMedium},
    {"dashDotDot", xlDashDotDot, xlThin},
    {"mediumDashDotDot", xlDashDotDot, xlMedium},
    {"slantDashDot", xlSlantDashDot, xlMedium},
    {"double", xlDouble, xlThick},
};

// Null for a name not in the table, the empty name included; Border takes null as no line.
const LineKind* KindOfStyle(const std::string& style) {
  for (const LineKind& k : LineKinds)
    if (style == k.Style) return &k;
  return nullptr;
}

bool IsWeight(int w) { return w == xlHairline || w == xlThin || w == xlMedium || w == xlThick; }

// The styles.xml name for a line style and weight; "" draws nothing.
std::string StyleOf(int lineStyle, int weight) {
  // Weights are compared one by one because their values are not in order of thickness (xlMedium
  // is negative). Not every pair survives a round trip: xlDash with xlThick gives "mediumDashed",
  // which reads back as xlMedium.
  bool heavy = weight == xlMedium || weight == xlThick;
  switch (lineStyle) {
    case xlContinuous:
      return weight == xlHairline ? "hair" : weight == xlMedium ? "medium" : weight == xlThick ? "thick" : "thin";
    case xlDash: return heavy ? "mediumDashed" : "dashed";
    case xlDot: return "dotted";
    case xlDashDot: return heavy ? "mediumDashDot" : "dashDot";
    case xlDashDotDot: return heavy ? "mediumDashDotDot" : "dashDotDot";
    case xlSlantDashDot: return "slantDashDot";
    case xlDouble:
    // LedgerDouble is accepted on writing only; the border then reads back as xlDouble.
    case LedgerDouble: return "double";
    case xlLineStyleNone: return "";
    default: throw EOleError("LineStyle 的值无效: " + IntToStr(lineStyle));
  }
}

// The cells and edge that border item `item` of a range stands for.
struct EdgeCells {
  // Empty marks a range with no inside lines of the wanted direction. Rect then ends before it
  // starts, so Border tests Empty before using it.
  xlsx::CellRect Rect;
  xlsx::Edge Edge;
  bool Empty = false;
};
EdgeCells CellsOfBorder(const xlsx::CellRect& r, int item) {
  using xlsx::Edge;
  // Items 1 to 6 touch every cell of the range, 7 to 10 only its outer column or row. For B2:D4,
  // item 4 is the bottom edge of all nine cells, item 9 that of B4:D4.
  switch (item) {
    case 1: return {r, Edge::Left};
    case 2: return {r, Edge::Right};
    case 3: return {r, Edge::Top};
    case 4: return {r, Edge::Bottom};
    case 5: return {r, Edge::DiagonalDown};
    case 6: return {r, Edge::DiagonalUp};
    case 7: return {{r.Top, r.Left, r.Bottom, r.Left}, Edge::Left};
    case 8: return {{r.Top, r.Left, r.Top, r.Right}, Edge::Top};
    case 9: return {{r.Bottom, r.Left, r.Bottom, r.Right}, Edge::Bottom};
    case 10: return {{r.Top, r.Right, r.Bottom, r.Right}, Edge::Right};
    // Inside verticals are the right edges of all columns but the last: for B2:D4 those of columns
    // 2 and 3. Item 12 does the same with bottom edges and rows.
    case 11: return {{r.Top, r.Left, r.Bottom, r.Right - 1}, Edge::Right, r.Right == r.Left};
    case 12: return {{r.Top, r.Left, r.Bottom - 1, r.Right}, Edge::Bottom, r.Bottom == r.Top};
    default: throw EOleError("Borders 没有第 " + IntToStr(item) + " 项");
  }
}

class Range;

class Border : public TAutomationObject {
 public:
  // The item number is resolved here, so one outside 1 to 12 throws when Borders is asked for,
  // before any property is read.
  Border(std::shared_ptr<Sheet> sheet, xlsx::CellRect rect, int item)
      : FSheet(std::move(sheet)), Cells(CellsOfBorder(rect, item)) {}

  Variant GetProperty(const AnsiString& name, const std::vector<Variant>& args) override {
    NoArguments(name, args);
    const LineKind* k = Current();
    if (Is(name, "LineStyle")) return Variant(k ? k->LineStyle : xlLineStyleNone);
    // An undrawn border reports thin, the same weight that setting LineStyle on it would use.
    if (Is(name, "Weight")) return Variant(k ? k->Weight : xlThin);
    Unknown("Border", name);
  }
  void SetProperty(const AnsiString& name, const std::vector<Variant>& args, const Variant& value) override {
    NoArguments(name, args);
    // Wrapping the value as a one-item list gives it the same conversion and error text as an
    // argument.
    int v = IntArg({value}, 0, name);
    const LineKind* k = Current();
    if (Is(name, "LineStyle")) {
      // The present weight is kept where the new style allows it: "medium" set to xlDash becomes
      // "mediumDashed". A double line counts as thick, so setting it to xlContinuous gives
      // "thick".
      Apply(StyleOf(v, k ? k->Weight : xlThin));
    } else if (Is(name, "Weight")) {
      if (!IsWeight(v)) throw EOleError("Weight 的值无效: " + IntToStr(v));
      // StyleOf ignores the weight of a double line, so a double line turns into a continuous one
      // here, as does a missing line. The order of calls matters: LineStyle double followed by
      // Weight thin leaves a single thin line.
      Apply(StyleOf(k && k->LineStyle != xlDouble ? k->LineStyle : xlContinuous, v));
    } else {
      Unknown("Border", name);
    }
  }
  Variant Invoke(const AnsiString& name, const std::vector<Variant>&) override { Unknown("Border", name); }

 private:
  // The top left cell of Rect speaks for the whole border, even when other cells differ.
  const LineKind* Current() const {
    if (Cells.Empty) return nullptr;
    auto book = FSheet->Book();
    return KindOfStyle(book->Data->CellEdge(FSheet->Data(), Cells.Rect.Top, Cells.Rect.Left, Cells.Edge));
  }
  void Apply(const std::string& style) {
    if (Cells.Empty) return;
    auto book = FSheet->Book();
    for (int r = Cells.Rect.Top; r <= Cells.Rect.Bottom; ++r)
      for (int c = Cells.Rect.Left; c <= Cells.Rect.Right; ++c)
        book->Data->SetCellEdge(FSheet->Data(), r, c, Cells.Edge, style);
    book->Saved = false;
  }

  std::shared_ptr<Sheet> FSheet;
  EdgeCells Cells;
};

class Range : public TAutomationObject, public std::enable_shared_from_this<Range> {
 public:
  Range(std::shared_ptr<Sheet> sheet, xlsx::CellRect rect) : FSheet(std::move(sheet)), Rect(rect) {}

  Variant GetProperty(const AnsiString& name, const std::vector<Variant>& args) override {
    // Handled before NoArguments because Borders takes an index, and throws without one.
    if (Is(name, "Borders")) return Dispatch(std::make_shared<Border>(FSheet, Rect, IntArg(args, 0, name)));
    NoArguments(name, args);
    if (Is(name, "Value")) {
      auto book = FSheet->Book();
      // Reading gives the top left cell only, whereas setting Value writes the same value into
      // every cell of the range.
      return book->Data->CellValue(FSheet->Data(), Rect.Top, Rect.Left);
    }
    if (Is(name, "Row")) return Variant(Rect.Top);
    if (Is(name, "Column")) return Variant(Rect.Left);
    // Widened before multiplying: 100,000 rows by 30,000 columns make 3,000,000,000 cells, too
    // many for a 32-bit int.
    if (Is(name, "Count"))
      return Variant(static_cast<long long>(Rect.Bottom - Rect.Top + 1) * (Rect.Right - Rect.Left + 1));
    Unknown("Range", name);
  }
  void SetProperty(const AnsiString& name, const std::vector<Variant>& args, const Variant& value) override {
    NoArguments(name, args);
    if (!Is(name, "Value")) Unknown("Range", name);
    auto book = FSheet->Book();
    for (int r = Rect.Top; r <= Rect.Bottom; ++r)
      for (int c = Rect.Left; c <= Rect.Right; ++c) book->Data->SetCellValue(FSheet->Data(), r, c, value);
    book->Saved = false;
  }
  Variant Invoke(const AnsiString& name, const std::vector<Variant>& args) override {
    if (Is(name, "ClearContents")) {
      NoArguments(name, args);
      ClearContents();
      return Variant();
    }
    // A property asked for in the form of a call, such as Borders(9), is answered like a read.
    return GetProperty(name, args);
  }

 private:
  void ClearContents() {
    auto book = FSheet->Book();
    xlsx::Sheet& data = FSheet->Data();
    // The keys are gathered first, so the walk over Cells is over before ClearCell may change the
    // map.
    std::vector<std::pair<int, int>> inside;
    // Keys sort by row, then column, so the walk starts at the first stored cell of row Top and
    // stops after row Bottom. Cells of those rows outside the range's columns come by too, which
    // is why Contains is asked. Cells that were never stored cost nothing.
    for (auto it = data.Cells.lower_bound({Rect.Top, 0}); it != data.Cells.end() && it->first.first <= Rect.Bottom;
         ++it)
      if (Rect.Contains(it->first.first, it->first.second)) inside.push_back(it->first);
    for (auto [r, c] : inside) book->Data->ClearCell(data, r, c);
    book->Saved = false;
  }

  std::shared_ptr<Sheet> FSheet;
  xlsx::CellRect Rect;
};

class Sheets : public TAutomationObject {
 public:
  explicit Sheets(std::shared_ptr<Workbook> book) : Book(std::move(book)) {}
  Variant GetProperty(const AnsiString& name, const std::vector<Variant>& args) override {
    // This object keeps the workbook alive but not open, so a caller may still hold it after
    // Close.
    if (!Book->Data) throw EOleError("工作簿已关闭");
    if (Is(name, "Count")) {
      NoArguments(name, args);
      return Variant(Book->Data->SheetCount());
    }
    if (Is(name, "Item")) {
      if (args.size() != 1) throw EOleError("成员 \"Item\" 要一个参数");
      // A string is taken as a sheet name even when it looks like a number: "2" finds the sheet
      // called 2, while the number 2 finds the second sheet.
      if (args[0].Type() == varString) {
        auto sheet = Book->SheetNamed(args[0].AsString());
        if (!sheet) throw EOleError("没有工作表 \"" + args[0].AsString() + "\"");
        return Dispatch(sheet);
      }
      int i = IntArg(args, 0, name);
      if (i < 1 || i > Book->Data->SheetCount()) throw EOleError("没有第 " + IntToStr(i) + " 个工作表");
      // Callers count sheets from 1, SheetAt from 0.
      return Dispatch(Book->SheetAt(i - 1));
    }
    Unknown("Sheets", name);
  }
  void SetProperty(const AnsiString& name, const std::vector<Variant>&, const Variant&) override {
    Unknown("Sheets", name);
  }
  Variant Invoke(const AnsiString& name, const std::vector<Variant>& args) override { return GetProperty(name, args); }

 private:
  std::shared_ptr<Workbook> Book;
};

class Workbooks : public TAutomationObject {
 public:
  explicit Workbooks(std::shared_ptr<Application> app) : App(std::move(app)) {}
  Variant GetProperty(const AnsiString& name, const std::vector<Variant>& args) override {
    if (Is(name, "Count")) {
      NoArguments(name, args);
      return Variant(static_cast<int>(App->Books.size()));
    }
    if (Is(name, "Item")) {
      // Numbers follow the order of opening, and closing a workbook moves the later ones down by
      // one.
      int i = IntArg(args, 0, name);
      if (i < 1 || i > static_cast<int>(App->Books.size())) throw EOleError("没有第 " + IntToStr(i) + " 个工作簿");
      return Dispatch(App->Books[static_cast<size_t>(i - 1)]);
    }
    Unknown("Workbooks", name);
  }
  void SetProperty(const AnsiString& name, const std::vector<Variant>&, const Variant&) override {
    Unknown("Workbooks", name);
  }
  Variant Invoke(const AnsiString& name, const std::vector<Variant>& args) override {
    if (Is(name, "Open")) {
      if (args.empty()) throw EOleError("成员 \"Open\" 缺少文件名");
      // The argument is a bare file name in the template folder, not a path. A refused name, an
      // unset folder and a missing file all give an empty path and so the same error.
      std::string path = SpreadsheetTemplatePath(args[0].AsString());
      if (path.empty()) throw EOleError("找不到格式文件 " + args[0].AsString());
      return Dispatch(App->Open(path));
    }
    return GetProperty(name, args);
  }

 private:
  std::shared_ptr<Application> App;
};

struct Globals {
  std::mutex Lock;
  std::string TemplateFolder;
  std::shared_ptr<TSheetPrinter> Printer;
};
// Made at first use, so static initialisers in other source files can already call the functions
// that need it.
Globals& TheGlobals() {
  static Globals g;
  return g;
}

// libxml2 wants its parser set up once before threads use it.
const bool ParserReady = (xmlInitParser(), true);

}  // namespace

// ---- sheet

std::shared_ptr<Workbook> Sheet::Book() const {
  // Two cases end here: the workbook object is gone, or someone still holds it after Close emptied
  // Data. The returned pointer keeps the workbook alive while the caller works on it.
  auto book = FBook.lock();
  if (!book || !book->Data) throw EOleError("工作簿已关闭");
  return book;
}

// The pointer from Book() is released on return, so the reference lasts only while something else
// holds the workbook and it stays open.
xlsx::Sheet& Sheet::Data() const { return Book()->Data->SheetAt(Index); }

Variant Sheet::Cells(const std::vector<Variant>& args) {
  if (args.size() != 2) throw EOleError("成员 \"Cells\" 要行号和列号两个参数");
  int r = IntArg(args, 0, "Cells"), c = IntArg(args, 1, "Cells");
  if (r < 1 || r > xlsx::MaxRow || c < 1 || c > xlsx::MaxColumn)
    throw EOleError("单元格地址超出范围: Cells(" + IntToStr(r) + ", " + IntToStr(c) + ")");
  // Called for its check alone: a closed workbook throws here rather than at the first use of the
  // new range. Range and Index do the same.
  Data();
  // Qualified because inside Sheet the plain name Range means the method. Cells(3, 2) gives the
  // rectangle from row 3, column 2 to itself, that is B3.
  return Dispatch(std::make_shared<excel::Range>(shared_from_this(), xlsx::CellRect{r, c, r, c}));
}

Variant Sheet::Range(const std::vector<Variant>& args) {
  if (args.size() != 1) throw EOleError("成员 \"Range\" 要一个地址");
  xlsx::CellRect rect;
  if (!xlsx::ParseRange(args[0].AsString(), rect)) throw EOleError("单元格地址无效: " + args[0].AsString());
  Data();
  return Dispatch(std::make_shared<excel::Range>(shared_from_this(), rect));
}

void Sheet::PrintOut() {
  auto book = Book();
  // Holding a pointer of its own keeps the printer alive through the job even if SetSheetPrinter
  // replaces it meanwhile.
  std::shared_ptr<TSheetPrinter> printer = SheetPrinter();
  if (!printer) throw EOleError("没有设定打印机");
  TSheetPrintJob job;
  job.DocumentName = book->Name() + " - " + Data().Name;
  job.Pages = LayoutSheet(*book->Data, Index);
  const xlsx::Book* data = book->Data.get();
  // The lambda holds a bare pointer into the workbook, which book keeps alive only until this
  // method returns. A printer must therefore call SaveCopy during PrintOut, not later.
  job.SaveCopy = [data](const std::string& path) { data->Save(path); };
  printer->PrintOut(job);
}

Variant Sheet::GetProperty(const AnsiString& name, const std::vector<Variant>& args) {
  if (Is(name, "Cells")) return Cells(args);
  if (Is(name, "Range")) return Range(args);
  NoArguments(name, args);
  if (Is(name, "Name")) return Variant(Data().Name);
  if (Is(name, "Index")) {
    Data();
    return Variant(Index + 1);
  }
  Unknown("Worksheet", name);
}

void Sheet::SetProperty(const AnsiString& name, const std::vector<Variant>&, const Variant&) {
  Unknown("Worksheet", name);
}

Variant Sheet::Invoke(const AnsiString& name, const std::vector<Variant>& args) {
  if (Is(name, "Activate") || Is(name, "Select")) {
    NoArguments(name, args);
    auto book = Book();
    // Both places are set together: Active is what the lookups of the active sheet here read, and
    // SetActiveSheet passes the choice to the workbook data.
    book->Active = Index;
    book->Data->SetActiveSheet(Index);
    return Variant();
  }
  if (Is(name, "PrintOut")) {
    // PrintOut's optional arguments (pages, copies, preview) are not taken: the host's printer
    // decides where the print goes.
    NoArguments(name, args);
    PrintOut();
    return Variant();
  }
  return GetProperty(name, args);
}

// ---- workbook

std::shared_ptr<Sheet> Workbook::SheetAt(int index) {
  if (!Data) throw EOleError("工作簿已关闭");
  // Sheet objects are made at first use and kept, so an index gives the same object each time.
  // When the number of sheets differs, all are made again, since a Sheet knows only its position.
  if (Sheets.size() != static_cast<size_t>(Data->SheetCount())) {
    Sheets.clear();
    for (int i = 0; i < Data->SheetCount(); ++i) Sheets.push_back(std::make_shared<Sheet>(weak_from_this(), i));
  }
  // The index counts from 0. One out of range throws std::out_of_range instead of EOleError, so
  // Sheets.Item checks it beforehand.
  return Sheets.at(static_cast<size_t>(index));
}

// Letter case is ignored and the first match wins; null when there is none.
std::shared_ptr<Sheet> Workbook::SheetNamed(const AnsiString& name) {
  if (!Data) throw EOleError("工作簿已关闭");
  for (int i = 0; i < Data->SheetCount(); ++i)
    if (UpperCase(Data->SheetAt(i).Name) == UpperCase(name)) return SheetAt(i);
  return nullptr;
}

AnsiString Workbook::Name() const {
  return Data ? AnsiString(std::filesystem::path(Data->Path()).filename().string()) : AnsiString();
}

// Emptying Data is what marks the workbook closed for everyone still holding it. A second Close
// changes nothing.
void Workbook::Close() {
  Data.reset();
  Sheets.clear();
  // Taking the workbook out of Books may release the last reference to it, so this stays the last
  // step.
  if (auto app = App.lock())
    std::erase_if(app->Books, [this](const std::shared_ptr<Workbook>& b) { return b.get() == this; });
}

Variant Workbook::GetProperty(const AnsiString& name, const std::vector<Variant>& args) {
  if (!Data) throw EOleError("工作簿已关闭");
  if (Is(name, "Sheets") || Is(name, "Worksheets")) {
    // Sheets alone gives the collection; Sheets(2) or Sheets("name") goes straight to the item
    // through a temporary collection, with the same checks.
    if (args.empty()) return Dispatch(std::make_shared<excel::Sheets>(shared_from_this()));
    return excel::Sheets(shared_from_this()).GetProperty("Item", args);
  }
  NoArguments(name, args);
  if (Is(name, "ActiveSheet")) return Dispatch(SheetAt(Active));
  if (Is(name, "Saved")) return Variant(Saved);
  if (Is(name, "Name")) return Variant(Name());
  Unknown("Workbook", name);
}

void Workbook::SetProperty(const AnsiString& name, const std::vector<Variant>& args, const Variant& value) {
  if (!Data) throw EOleError("工作簿已关闭");
  NoArguments(name, args);
  if (!Is(name, "Saved")) Unknown("Workbook", name);
  // Only the flag changes; nothing is written to disk. The next change of a value or border sets
  // it to false again.
  Saved = value.AsBool();
}

Variant Workbook::Invoke(const AnsiString& name, const std::vector<Variant>& args) {
  // Handled before GetProperty, which throws on a closed workbook, so closing twice is accepted.
  if (Is(name, "Close")) {
    // Close(SaveChanges): a template is never written back, whatever the argument says.
    Close();
    return Variant();
  }
  return GetProperty(name, args);
}

// ---- application

std::shared_ptr<Workbook> Application::Open(const std::string& path) {
  // If opening throws, Books is still unchanged. A new workbook goes last and thereby becomes the
  // active one.
  auto book = std::make_shared<Workbook>(xlsx::Book::Open(path));
  book->App = weak_from_this();
  Books.push_back(book);
  return book;
}

// The workbook opened last among those still open. Activating a sheet of an earlier workbook does
// not change this.
std::shared_ptr<Workbook> Application::ActiveWorkbook() const { return Books.empty() ? nullptr : Books.back(); }

void Application::Quit() {
  // Close removes its workbook from Books, which would upset a loop over that same list. After the
  // swap Books is empty, and the local list keeps each workbook alive until it is closed.
  std::vector<std::shared_ptr<Workbook>> books;
  books.swap(Books);
  for (auto& b : books) b->Close();
}

Variant Application::GetProperty(const AnsiString& name, const std::vector<Variant>& args) {
  if (Is(name, "Cells") || Is(name, "Range")) {
    auto book = ActiveWorkbook();
    if (!book) throw EOleError("没有打开的工作簿");
    auto sheet = book->SheetAt(book->Active);
    // Cells and Range on the application mean the active sheet of the active workbook.
    return Is(name, "Cells") ? sheet->Cells(args) : sheet->Range(args);
  }
  if (Is(name, "Sheets") || Is(name, "Worksheets")) {
    auto book = ActiveWorkbook();
    if (!book) throw EOleError("没有打开的工作簿");
    return book->GetProperty(name, args);
  }
  NoArguments(name, args);
  if (Is(name, "ActiveWorkBook")) {
    auto book = ActiveWorkbook();
    // Without an open workbook, ActiveWorkBook and ActiveSheet give an empty Variant for the
    // caller to test, while Cells, Range and Sheets throw.
    return book ? Dispatch(book) : Variant();
  }
  if (Is(name, "ActiveSheet")) {
    auto book = ActiveWorkbook();
    return book ? Dispatch(book->SheetAt(book->Active)) : Variant();
  }
  if (Is(name, "Workbooks")) return Dispatch(std::make_shared<excel::Workbooks>(shared_from_this()));
  Unknown("Application", name);
}

void Application::SetProperty(const AnsiString& name, const std::vector<Variant>&, const Variant&) {
  Unknown("Application", name);
}

Variant Application::Invoke(const AnsiString& name, const std::vector<Variant>& args) {
  if (Is(name, "Quit")) {
    NoArguments(name, args);
    Quit();
    return Variant();
  }
  return GetProperty(name, args);
}

std::shared_ptr<Application> ApplicationOf(const Variant& v) {
  return std::dynamic_pointer_cast<Application>(v.AsDispatch());
}

// Accepts an application, a workbook or a sheet; other objects give null. A closed workbook gives
// null too, which is why the sheet's weak link is locked directly instead of through Book(), which
// throws.
std::shared_ptr<Workbook> WorkbookOf(const Variant& v) {
  Variant::Dispatch d = v.AsDispatch();
  if (auto app = std::dynamic_pointer_cast<Application>(d)) return app->ActiveWorkbook();
  if (auto book = std::dynamic_pointer_cast<Workbook>(d)) return book->Data ? book : nullptr;
  if (auto sheet = std::dynamic_pointer_cast<Sheet>(d)) {
    auto book = sheet->FBook.lock();
    return book && book->Data ? book : nullptr;
  }
  return nullptr;
}

std::shared_ptr<Sheet> ActiveSheetOf(const Variant& v) {
  // A sheet is returned as it is, even if its workbook is closed; the error then comes from Book()
  // when the sheet is used.
  if (auto sheet = std::dynamic_pointer_cast<Sheet>(v.AsDispatch())) return sheet;
  auto book = WorkbookOf(v);
  return book ? book->SheetAt(book->Active) : nullptr;
}

}  // namespace excel

// ---- the public functions

Variant CreateSpreadsheetApplication() {
  (void)excel::ParserReady;
  return Variant(Variant::Dispatch(std::make_shared<excel::Application>()));
}

// The path is used as given, without the template folder. An empty sheet name leaves the
// workbook's active sheet alone.
Variant OpenSpreadsheet(const std::string& path, const AnsiString& sheet) {
  Variant v = CreateSpreadsheetApplication();
  auto app = excel::ApplicationOf(v);
  auto book = app->Open(path);
  if (!sheet.IsEmpty()) {
    auto s = book->SheetNamed(sheet);
    if (!s) {
      // The workbook just opened is closed before the error is raised.
      app->Quit();
      throw EOleError("工作簿中没有工作表 \"" + sheet + "\"");
    }
    book->Active = s->Index;
    book->Data->SetActiveSheet(s->Index);
  }
  return v;
}

// Opens the file only to see whether it can be read, then drops it. An empty result means it
// opened; exceptions other than EOleError pass through.
AnsiString SpreadsheetProblem(const std::string& path) {
  (void)excel::ParserReady;
  try {
    xlsx::Book::Open(path);
    return AnsiString();
  } catch (const EOleError& e) {
    return e.Message;
  }
}

// The Variant is emptied only when it held an application or a workbook; a sheet or range stays in
// it and nothing is closed.
void CloseSpreadsheet(Variant& app) {
  if (auto a = excel::ApplicationOf(app)) {
    a->Quit();
    app = Variant();
  } else if (auto book = std::dynamic_pointer_cast<excel::Workbook>(app.AsDispatch())) {
    book->Close();
    app = Variant();
  }
}

void SetSpreadsheetTemplateFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(excel::TheGlobals().Lock);
  excel::TheGlobals().TemplateFolder = folder;
}

std::string SpreadsheetTemplateFolder() {
  std::lock_guard<std::mutex> lock(excel::TheGlobals().Lock);
  return excel::TheGlobals().TemplateFolder;
}

std::string SpreadsheetTemplatePath(const AnsiString& name) {
  if (name.IsEmpty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\\') != std::string::npos)
    return std::string();
  // The bytes must be unsigned: as signed char, the bytes of a Chinese file name could be
  // negative, pass for control characters and get the name refused.
  for (unsigned char ch : name)
    if (ch < 0x20) return std::string();
  std::string folder = SpreadsheetTemplateFolder();
  // Without this test an unset folder would make the name relative to the current directory.
  if (folder.empty()) return std::string();
  std::filesystem::path path = std::filesystem::path(folder) / std::string(name);
  std::error_code ec;
  // With the error code, a file that cannot be examined gives an empty path instead of an
  // exception.
  return std::filesystem::is_regular_file(path, ec) ? path.string() : std::string();
}

void SaveSpreadsheetCopy(const Variant& app, const std::string& path) {
  auto book = excel::WorkbookOf(app);
  if (!book) throw EOleError("没有打开的工作簿");
  // Writes the present contents to path and leaves the Saved flag as it was.
  book->Data->Save(path);
}

std::vector<TSheetPage> SpreadsheetPages(const Variant& app) {
  auto sheet = excel::ActiveSheetOf(app);
  if (!sheet) throw EOleError("没有打开的工作簿");
  // The temporary pointer from Book() lives to the end of the statement, so the data outlasts the
  // layout.
  return excel::LayoutSheet(*sheet->Book()->Data, sheet->Index);
}

// Returns the printer set before, so a caller can put it back later. Null removes the printer,
// after which PrintOut throws.
std::shared_ptr<TSheetPrinter> SetSheetPrinter(std::shared_ptr<TSheetPrinter> printer) {
  std::lock_guard<std::mutex> lock(excel::TheGlobals().Lock);
  std::swap(excel::TheGlobals().Printer, printer);
  return printer;
}

std::shared_ptr<TSheetPrinter> SheetPrinter() {
  std::lock_guard<std::mutex> lock(excel::TheGlobals().Lock);
  return excel::TheGlobals().Printer;
}
