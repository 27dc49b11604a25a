// The spreadsheet application through its automation members, as the voucher print and the ledgers
// drive it, and the workbook it saves.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "WorkbookFixture.h"
#include "oleauto/Spreadsheet.h"
#include "rtl/Exceptions.h"

namespace {

using namespace zeltest;

// A cell's text on the active sheet as openpyxl, an independent reader, reads it, with the format's
// _xHHHH_ escapes decoded as a spreadsheet program shows them.
std::string OpenpyxlValue(const std::string& path, const std::string& cell) {
  // The Python program stands in single quotes, so its own strings use double quotes; path is put
  // in single quotes and cell goes bare, so neither may hold a single quote. The empty end keeps
  // print from adding a newline, which would upset the exact comparison in the test.
  std::string command =
      "/usr/bin/python3 -c 'import openpyxl, sys; from openpyxl.utils.escape import unescape; "
      "print(unescape(openpyxl.load_workbook(sys.argv[1]).active[sys.argv[2]].value), end=\"\")' '" +
      path + "' " + cell;
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  // A shell that can't be started gives an empty text, so the mismatch shows up in the caller's
  // comparison.
  if (!p) return out;
  char buf[256];
  // The buffer isn't zero-terminated, so exactly the n bytes read are appended. A read of 0, at
  // the end or on an error, ends the loop.
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}

// Gives each test a folder of its own with a freshly written sample template in it. A test may
// therefore overwrite the template or leave copies behind without touching the next one.
class SpreadsheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = TempFolder("sheet");
    Template = Folder + "/凭证.xlsx";
    WriteZip(Template, SampleWorkbook());
    // Bare template names are looked up in this folder, so it has to be set before a test opens
    // one by name.
    SetSpreadsheetTemplateFolder(Folder);
  }
  void TearDown() override {
    // The installed printer outlives a test unless it is reset. PrintOut without a printer is
    // expected to raise, and that check needs this clean start.
    SetSheetPrinter(nullptr);
    std::filesystem::remove_all(Folder);
  }
  // Saves the workbook and returns its parts.
  std::map<std::string, std::string> Saved(const Variant& app) {
    // Each call writes the same out.xlsx, replacing the one before. Tests that reopen the copy
    // afterwards rely on this name.
    std::string out = Folder + "/out.xlsx";
    SaveSpreadsheetCopy(app, out);
    return ReadZip(out);
  }

  std::string Folder;
  // Full path of the sample workbook inside Folder, set in SetUp.
  std::string Template;
};

// Item counts sheets from 1 in workbook order, and the sample's first sheet is the active one on
// opening.
TEST_F(SpreadsheetTest, SheetsAreFoundByIndexAndActivated) {
  Variant app = OpenSpreadsheet(Template, "");
  Variant book = app.OlePropertyGet("ActiveWorkBook");
  Variant sheets = book.OlePropertyGet("Sheets");
  ASSERT_EQ(sheets.OlePropertyGet("Count").AsInteger(), 2);
  EXPECT_EQ(sheets.OlePropertyGet("Item", 1).OlePropertyGet("Name").AsString(), "凭证");
  EXPECT_EQ(book.OlePropertyGet("ActiveSheet").OlePropertyGet("Name").AsString(), "凭证");

  // A1 differs between the two sheets, 记账凭证 on the first and 付款 on the second, so reading it
  // through the application shows which sheet its Cells resolve to after Activate.
  sheets.OlePropertyGet("Item", 2).OleProcedure("Activate");
  EXPECT_EQ(book.OlePropertyGet("ActiveSheet").OlePropertyGet("Name").AsString(), "凭证(付)");
  // The application's Cells address the active sheet.
  EXPECT_EQ(app.OlePropertyGet("Cells", 1, 1).OlePropertyGet("Value").AsString(), "付款");

  // Opening at a sheet by name ignores case; an unknown sheet is refused with its name.
  EXPECT_EQ(OpenSpreadsheet(Template, "凭证(付)").OlePropertyGet("ActiveSheet").OlePropertyGet("Name").AsString(),
            "凭证(付)");
  // EXPECT_THROW can't look at the message, hence the try block. FAIL() leaves the test if the
  // open succeeds.
  try {
    OpenSpreadsheet(Template, "没有");
    FAIL();
  } catch (const EOleError& e) {
    EXPECT_NE(e.Message.find("没有"), std::string::npos);
  }
}

// Writes each kind of value, reads it from the open workbook, then from the saved XML, and last
// from the reopened copy. A value kept right in memory but written wrongly is caught by the later
// two.
TEST_F(SpreadsheetTest, CellValuesReadAndWrite) {
  Variant app = OpenSpreadsheet(Template, "");
  Variant sheet = app.OlePropertyGet("ActiveWorkBook").OlePropertyGet("ActiveSheet");
  // Fetches the cell anew on each call, so the same lambda serves before and after the writes.
  auto value = [&](int r, int c) { return sheet.OlePropertyGet("Cells", r, c).OlePropertyGet("Value"); };
  EXPECT_EQ(value(1, 1).AsString(), "记账凭证");
  EXPECT_EQ(value(2, 1).AsString(), "摘要");  // a shared string of two runs
  EXPECT_EQ(value(2, 2).AsDouble(), 12.5);
  // The sample has no element for row 9, column 9; a cell that isn't there reads as empty and
  // raises nothing.
  EXPECT_TRUE(value(9, 9).IsEmpty());

  sheet.OlePropertyGet("Cells", 3, 1).OlePropertySet("Value", AnsiString("=SUM(B2:B5)"));
  // Uses all four decimals, so a value rounded to cents on the way to the file would be noticed.
  sheet.OlePropertyGet("Cells", 3, 2).OlePropertySet("Value", Currency::Parse("1234.5678"));
  sheet.OlePropertyGet("Cells", 3, 3).OlePropertySet("Value", 42);
  // Row 2, column 3 is C2, the sample's formula cell (B2*2 with the stored result 25).
  sheet.OlePropertyGet("Cells", 2, 3).OlePropertySet("Value", AnsiString("替换公式"));
  // The character U+0001 can't stand in XML 1.0 at all, so it must reach the file as an escape. In
  // the literal, z is no hex digit and so ends \x01.
  sheet.OlePropertyGet("Cells", 3, 4).OlePropertySet("Value", AnsiString("a\x01z"));
  // A literal text of the escape's own form is written with its underscore escaped.
  sheet.OlePropertyGet("Cells", 3, 5).OlePropertySet("Value", AnsiString("_x0041_ und _x12_ _X0041_"));
  EXPECT_EQ(value(3, 1).AsString(), "=SUM(B2:B5)");
  EXPECT_EQ(value(3, 2).AsCurrency(), Currency::Parse("1234.5678"));
  EXPECT_EQ(value(3, 3).AsInteger(), 42);

  auto parts = Saved(app);
  const std::string& xml = parts["xl/worksheets/sheet1.xml"];
  // Text stays text: no formula comes of a leading "=", and a formula the text replaces is gone.
  EXPECT_NE(xml.find(R"(<c r="A3" t="inlineStr"><is><t>=SUM(B2:B5)</t></is></c>)"), std::string::npos) << xml;
  // C2 holds the one formula of this sheet, so a search for any formula element is enough to show
  // that it was dropped.
  EXPECT_EQ(xml.find("<f>"), std::string::npos);
  EXPECT_NE(xml.find(R"(<c r="B3"><v>1234.5678</v></c>)"), std::string::npos);
  // The control character becomes _x, four hex digits and an underscore: 1 is written as _x0001_.
  EXPECT_NE(xml.find("a_x0001_z"), std::string::npos);
  // Only _x0041_ has the full escape form and would be read back as "A", so its first underscore
  // is written as _x005F_ (0x5F is the underscore). _x12_ has two digits and _X0041_ a capital X,
  // so both stay as they are.
  EXPECT_NE(xml.find("<t>_x005F_x0041_ und _x12_ _X0041_</t>"), std::string::npos) << xml;
  // Reading the copy back gives what was written, here and in an independent reader.
  Variant copy = OpenSpreadsheet(Folder + "/out.xlsx", "");
  EXPECT_EQ(copy.OlePropertyGet("Cells", 3, 4).OlePropertyGet("Value").AsString(), "a\x01z");
  EXPECT_EQ(copy.OlePropertyGet("Cells", 3, 5).OlePropertyGet("Value").AsString(), "_x0041_ und _x12_ _X0041_");
  // E3 is row 3, column 5. A writer and reader sharing the same mistake would agree with each
  // other, which is why a second reader is asked.
  EXPECT_EQ(OpenpyxlValue(Folder + "/out.xlsx", "E3"), "_x0041_ und _x12_ _X0041_");
  EXPECT_EQ(copy.OlePropertyGet("Cells", 3, 1).OlePropertyGet("Value").AsString(), "=SUM(B2:B5)");
  EXPECT_EQ(copy.OlePropertyGet("Cells", 2, 3).OlePropertyGet("Value").AsString(), "替换公式");
}

// Clearing drops values and formulas but leaves the cell elements with their style numbers, so a
// form can be emptied and filled again without losing its look.
TEST_F(SpreadsheetTest, ClearContentsKeepsTheCellsStyle) {
  Variant app = OpenSpreadsheet(Template, "");
  Variant sheet = app.OlePropertyGet("ActiveSheet");
  // The block takes in cells with a shared string, a number and a style alone, as well as places
  // in rows 3 and 4 that have no cell. C2 lies outside it and is cleared singly, to cover a
  // formula cell.
  sheet.OlePropertyGet("Range", "A1:B5").OleProcedure("ClearContents");
  sheet.OlePropertyGet("Cells", 2, 3).OleProcedure("ClearContents");
  for (auto [r, c] : {std::pair{1, 1}, {2, 1}, {2, 2}, {5, 2}, {2, 3}})
    EXPECT_TRUE(sheet.OlePropertyGet("Cells", r, c).OlePropertyGet("Value").IsEmpty()) << r << "," << c;
  const std::string xml = Saved(app)["xl/worksheets/sheet1.xml"];
  // B5 held 1234.5 in style 1 and A1 a shared string in style 2. Both must remain as bare
  // elements; for A1 the string type has to go along with the value.
  EXPECT_NE(xml.find(R"(<c r="B5" s="1"/>)"), std::string::npos) << xml;
  EXPECT_NE(xml.find(R"(<c r="A1" s="2"/>)"), std::string::npos);
}

TEST_F(SpreadsheetTest, TheTemplateIsNeverWrittenAndUntouchedPartsStayAsTheyWere) {
  // Taken before the first open, so that opening, editing, saving a copy and closing are all
  // covered by the comparison below.
  std::string before = ReadFile(Template);
  Variant app = OpenSpreadsheet(Template, "");
  app.OlePropertyGet("Cells", 2, 2).OlePropertySet("Value", 7);
  // Marking the workbook as saved must not write it back to the template either.
  app.OlePropertyGet("ActiveWorkBook").OlePropertySet("Saved", true);
  // Adds a border so that the styles part changes too; that part and the first sheet are therefore
  // left out of the byte comparison.
  app.OlePropertyGet("Range", "A5:B5").OlePropertyGet("Borders", 4).OlePropertySet("LineStyle", 1);
  auto parts = Saved(app);
  CloseSpreadsheet(app);
  EXPECT_EQ(ReadFile(Template), before);

  for (const auto& [name, bytes] : SampleWorkbook())
    if (name != "xl/worksheets/sheet1.xml" && name != "xl/styles.xml") {
      // Indexing the map with a lost part's name yields an empty string, so a missing part fails
      // here just as a changed one does.
      EXPECT_EQ(parts[name], bytes) << name;
    }
  // Merges, widths, heights, page set-up and print area are kept.
  const std::string& xml = parts["xl/worksheets/sheet1.xml"];
  for (const char* kept : {R"(<mergeCell ref="A1:C1"/>)", R"(<col min="2" max="4" width="12" customWidth="1"/>)",
                           R"(ht="30" customHeight="1")", R"(<pageSetup paperSize="11" orientation="landscape")",
                           R"(<printOptions horizontalCentered="1"/>)"})
    EXPECT_NE(xml.find(kept), std::string::npos) << kept;
}

// The flag starts true, falls with the first write to a cell, and can be set back by the caller
// with no save in between.
TEST_F(SpreadsheetTest, SavedFollowsChanges) {
  Variant app = OpenSpreadsheet(Template, "");
  Variant book = app.OlePropertyGet("ActiveWorkBook");
  EXPECT_TRUE(book.OlePropertyGet("Saved").AsBool());
  app.OlePropertyGet("Cells", 1, 1).OlePropertySet("Value", AnsiString("x"));
  EXPECT_FALSE(book.OlePropertyGet("Saved").AsBool());
  book.OlePropertySet("Saved", true);
  EXPECT_TRUE(book.OlePropertyGet("Saved").AsBool());
}

// What each LineStyle and Weight the ledgers set draws, as the saved style names it.
TEST_F(SpreadsheetTest, BordersDrawTheRecordedLines) {
  // One border setting to apply and the edge it should produce in the styles part.
  struct Case {
    // Index passed to Borders; in the table 1 goes with the left edge, 3 with the top and 4 with
    // the bottom.
    int Item;
    // Applied in the order given, because a later setting acts on what the earlier ones left. The
    // third case first makes a hair line, and LineStyle 9 then turns it into a double one.
    std::vector<std::pair<const char*, int>> Sets;
    const char* Edge;  // the edge element expected in every cell of the range
    const char* Style;
  };
  const Case cases[] = {
      {4, {{"LineStyle", 1}, {"Weight", 2}}, "bottom", "thin"},
      {4, {{"LineStyle", 1}, {"Weight", 1}}, "bottom", "hair"},
      {4, {{"LineStyle", 1}, {"Weight", 1}, {"LineStyle", 9}}, "bottom", "double"},
      {4, {{"LineStyle", -4119}}, "bottom", "double"},
      {4, {{"Weight", -4138}}, "bottom", "medium"},
      {4, {{"LineStyle", -4115}, {"Weight", 4}}, "bottom", "mediumDashed"},
      {3, {{"LineStyle", -4118}}, "top", "dotted"},
      {1, {{"LineStyle", 1}, {"Weight", 4}}, "left", "thick"},
  };
  for (const Case& c : cases) {
    // Opened afresh for each case, so that no line from the case before is left on the range.
    Variant app = OpenSpreadsheet(Template, "");
    // The sample has no row 7, so the lines go onto cells that don't exist in the file yet.
    Variant border = app.OlePropertyGet("Range", "A7:C7").OlePropertyGet("Borders", c.Item);
    for (auto [name, v] : c.Sets) border.OlePropertySet(name, v);
    std::string path = Folder + "/b.xlsx";
    SaveSpreadsheetCopy(app, path);
    Variant copy = OpenSpreadsheet(path, "");
    for (int col = 1; col <= 3; ++col) {
      Variant b = copy.OlePropertyGet("Cells", 7, col).OlePropertyGet("Borders", c.Item);
      Variant again = app.OlePropertyGet("Cells", 7, col).OlePropertyGet("Borders", c.Item);
      // Compares the reopened copy with the workbook still open, cell by cell. The range's setting
      // must have reached each of its three cells and come through the save unchanged.
      EXPECT_EQ(b.OlePropertyGet("LineStyle").AsInteger(), again.OlePropertyGet("LineStyle").AsInteger());
    }
    auto parts = ReadZip(path);
    // For the third case this looks for <bottom style="double" in the styles part.
    std::string expected = std::string("<") + c.Edge + " style=\"" + c.Style + "\"";
    EXPECT_NE(parts["xl/styles.xml"].find(expected), std::string::npos) << c.Style;
  }
  Variant app = OpenSpreadsheet(Template, "");
  // Unknown values raise an error. Weight 3 is refused although 2 and 4 are accepted above, so a
  // plain range check on the number would not do.
  EXPECT_THROW(app.OlePropertyGet("Range", "A1").OlePropertyGet("Borders", 4).OlePropertySet("LineStyle", 77),
               EOleError);
  EXPECT_THROW(app.OlePropertyGet("Range", "A1").OlePropertyGet("Borders", 4).OlePropertySet("Weight", 3), EOleError);
  EXPECT_THROW(app.OlePropertyGet("Range", "A1").OlePropertyGet("Borders", 13), EOleError);
}

// Ruling lines that are already there must reuse the existing styles. Otherwise the styles part
// would grow with each page that is printed from the same workbook.
TEST_F(SpreadsheetTest, RulingTheSameRowsOnEveryPageAddsNoStyles) {
  Variant app = OpenSpreadsheet(Template, "");
  auto rule = [&] {
    for (int r = 7; r <= 31; ++r) {
      Variant b = app.OlePropertyGet("Range", "A" + IntToStr(r) + ":O" + IntToStr(r)).OlePropertyGet("Borders", 4);
      b.OlePropertySet("LineStyle", 1);
      // Rows 11, 16, 21, 26 and 31 leave remainder 1 and get weight 2; the other 20 rows get
      // weight 1. Each row also passes through the state after LineStyle alone, which must not
      // pile up styles either.
      b.OlePropertySet("Weight", r % 5 == 1 ? 2 : 1);
    }
  };
  rule();
  // The first pass may add styles, so the size is measured after it; five more passes have to
  // leave it the same.
  size_t once = Saved(app)["xl/styles.xml"].size();
  for (int page = 0; page < 5; ++page) rule();
  EXPECT_EQ(Saved(app)["xl/styles.xml"].size(), once);
}

TEST_F(SpreadsheetTest, UnknownMembersAndBadAddressesRaiseNamingThem) {
  Variant app = OpenSpreadsheet(Template, "");
  Variant book = app.OlePropertyGet("ActiveWorkBook");
  Variant sheet = book.OlePropertyGet("ActiveSheet");
  Variant cell = sheet.OlePropertyGet("Cells", 1, 1);
  // Covers the application, workbook, sheet, cell and sheet list, each of which has to refuse a
  // property and a method it doesn't know.
  for (const Variant& object : {app, book, sheet, cell, book.OlePropertyGet("Sheets")}) {
    try {
      object.OlePropertyGet("Bogus");
      // Doesn't leave the test as FAIL() would, so the remaining objects are still tried.
      ADD_FAILURE();
    } catch (const EOleError& e) {
      EXPECT_NE(e.Message.find("Bogus"), std::string::npos);
    }
    EXPECT_THROW(object.OleProcedure("Frobnicate"), EOleError);
  }
  EXPECT_THROW(sheet.OlePropertyGet("Cells", 0, 1), EOleError);
  // A sheet has 16384 columns, so this is the first column past the end; rows and columns start at
  // 1.
  EXPECT_THROW(sheet.OlePropertyGet("Cells", 1, 16385), EOleError);
  EXPECT_THROW(sheet.OlePropertyGet("Range", "A1:"), EOleError);
  EXPECT_THROW(sheet.OlePropertyGet("Range", "1A"), EOleError);
  // The sample has two sheets, which makes 3 the first index past the end.
  EXPECT_THROW(book.OlePropertyGet("Sheets").OlePropertyGet("Item", 3), EOleError);
  // A sheet of a closed workbook is gone.
  CloseSpreadsheet(app);
  // Closing empties the variable passed to it. The sheet and cell fetched earlier are still held
  // here, and using them has to raise an error.
  EXPECT_TRUE(app.IsEmpty());
  EXPECT_THROW(sheet.OlePropertyGet("Name"), EOleError);
  EXPECT_THROW(cell.OlePropertySet("Value", 1), EOleError);
}

// Damaged templates: each is refused with a reason, nothing crashes, the file stays as it was.
TEST_F(SpreadsheetTest, DamagedWorkbooksAreRefusedWithTheirReason) {
  // Refers to shared string 9, while the sample's table holds entries 0 to 2.
  const char* badSheet =
      R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" t="s"><v>9</v></c></row></sheetData></worksheet>)";
  // A0 names row 0, but rows start at 1.
  const char* badRef =
      R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A0"><v>1</v></c></row></sheetData></worksheet>)";
  const char* noData = R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"></worksheet>)";
  struct Case {
    const char* What;
    std::string Bytes;  // the file as written
    // A fragment the message must contain; the rest of the wording is free.
    const char* Reason;
  };
  // Goes through a scratch file and hands back its bytes, so that archives and plain texts can
  // share one table and be written by the same loop. The scratch file is overwritten by each call
  // while the table is being built.
  auto zip = [&](const Parts& parts) {
    WriteZip(Folder + "/z.xlsx", parts);
    return ReadFile(Folder + "/z.xlsx");
  };
  // The second case begins with the bytes that open a zip entry, so looking at the signature alone
  // would let it pass. Passing nullptr for a part removes it, and a text puts damaged content in
  // its place.
  const Case cases[] = {
      {"empty file", "", "zip"},
      {"not a zip", "PK\x03\x04 this is no archive", "zip"},
      {"text file", "凭证,金额\n1,2\n", "zip"},
      {"zip without workbook", zip(WithPart(SampleWorkbook(), "xl/workbook.xml", nullptr)), "没有工作簿"},
      {"workbook not XML", zip(WithPart(SampleWorkbook(), "xl/workbook.xml", "<workbook")), "工作簿部分已损坏"},
      {"sheet missing", zip(WithPart(SampleWorkbook(), "xl/worksheets/sheet2.xml", nullptr)), "不在压缩包中"},
      {"sheet not XML", zip(WithPart(SampleWorkbook(), "xl/worksheets/sheet1.xml", "<<")), "已损坏"},
      {"sheet without cells", zip(WithPart(SampleWorkbook(), "xl/worksheets/sheet1.xml", noData)), "没有单元格"},
      {"shared strings not XML", zip(WithPart(SampleWorkbook(), "xl/sharedStrings.xml", "<sst><si>")), "共享字符串"},
      {"shared strings missing", zip(WithPart(SampleWorkbook(), "xl/sharedStrings.xml", nullptr)), "共享字符串"},
      {"string index past the table", zip(WithPart(SampleWorkbook(), "xl/worksheets/sheet1.xml", badSheet)),
       "共享字符串"},
      {"cell reference out of range", zip(WithPart(SampleWorkbook(), "xl/worksheets/sheet1.xml", badRef)),
       "单元格地址"},
      {"styles not XML", zip(WithPart(SampleWorkbook(), "xl/styles.xml", "<styleSheet")), "样式"},
  };
  for (const Case& c : cases) {
    std::string path = Folder + "/damaged.xlsx";
    WriteFile(path, c.Bytes);
    // The same file is tried both ways: SpreadsheetProblem returns the reason as text, while
    // OpenSpreadsheet raises an error.
    AnsiString problem = SpreadsheetProblem(path);
    EXPECT_NE(problem.find(c.Reason), std::string::npos) << c.What << ": " << problem;
    EXPECT_THROW(OpenSpreadsheet(path, ""), EOleError) << c.What;
    EXPECT_EQ(ReadFile(path), c.Bytes) << c.What;
  }
  EXPECT_NE(SpreadsheetProblem(Folder + "/missing.xlsx").find("找不到"), std::string::npos);
  EXPECT_EQ(SpreadsheetProblem(Template), "");
}

// A template is named by its bare file name. Names with a slash or backslash, the dot names, and a
// well-formed name with no file behind it all get no path.
TEST_F(SpreadsheetTest, TemplateNamesStayInTheTemplateFolder) {
  EXPECT_EQ(SpreadsheetTemplatePath("凭证.xlsx"), Template);
  for (const char* name : {"", ".", "..", "../凭证.xlsx", "sub/凭证.xlsx", "..\\凭证.xlsx", "/etc/passwd", "没有.xlsx"})
    EXPECT_EQ(SpreadsheetTemplatePath(name), "") << name;
  Variant app = CreateSpreadsheetApplication();
  Variant books = app.OlePropertyGet("Workbooks");
  books.OleFunction("Open", AnsiString("凭证.xlsx"));
  EXPECT_EQ(books.OlePropertyGet("Count").AsInteger(), 1);
  // The file does lie in the template folder, but Workbooks.Open refuses it by full path, whereas
  // OpenSpreadsheet is given full paths throughout these tests.
  EXPECT_THROW(books.OleFunction("Open", AnsiString(Template)), EOleError);
}

// Stands in for a real printer: keeps each job for inspection and, when CopyTo is set, saves the
// workbook while PrintOut is still running.
class RecordingPrinter : public TSheetPrinter {
 public:
  void PrintOut(const TSheetPrintJob& job) override {
    Jobs.push_back(job);
    // The job is stored first, so the copies are numbered from 1: the first becomes 1.xlsx.
    if (!CopyTo.empty()) job.SaveCopy(CopyTo + "/" + std::to_string(Jobs.size()) + ".xlsx");
  }
  std::vector<TSheetPrintJob> Jobs;
  // Folder for the copies; while it is empty, jobs are recorded without saving.
  std::string CopyTo;
};

TEST_F(SpreadsheetTest, PrintOutHandsThePagesAndTheFilledWorkbookToThePrinter) {
  Variant app = OpenSpreadsheet(Template, "");
  Variant sheet = app.OlePropertyGet("ActiveSheet");
  EXPECT_THROW(sheet.OleProcedure("PrintOut"), EOleError);  // no printer installed

  // Shared ownership lets the test go on reading Jobs after the printer has been installed.
  auto printer = std::make_shared<RecordingPrinter>();
  printer->CopyTo = Folder;
  SetSheetPrinter(printer);
  sheet.OlePropertyGet("Cells", 5, 2).OlePropertySet("Value", Currency::Parse("98765.4"));
  sheet.OleProcedure("PrintOut");
  // Changed between the two printouts, so that copies saved too late would both hold 3.
  sheet.OlePropertyGet("Cells", 5, 2).OlePropertySet("Value", 3);
  sheet.OleProcedure("PrintOut");
  // Must stop the test on a mismatch, since the lines below index into Jobs.
  ASSERT_EQ(printer->Jobs.size(), 2u);
  EXPECT_EQ(printer->Jobs[0].DocumentName, "凭证.xlsx - 凭证");
  // Each copy holds the workbook as it was at its PrintOut.
  EXPECT_EQ(OpenSpreadsheet(Folder + "/1.xlsx", "").OlePropertyGet("Cells", 5, 2).OlePropertyGet("Value").AsDouble(),
            98765.4);
  EXPECT_EQ(OpenSpreadsheet(Folder + "/2.xlsx", "").OlePropertyGet("Cells", 5, 2).OlePropertyGet("Value").AsDouble(),
            3);

  // The page: A5 landscape, the print area A1:D8, the money cell in its number format, the
  // merged title centred over A1:C1 in its font.
  const TSheetPage& page = printer->Jobs[0].Pages.at(0);
  EXPECT_EQ(printer->Jobs[0].Pages.size(), 1u);
  // A5 on its side is 210 by 148 mm; at 72 points to 25.4 mm that is about 595.3 by 419.5 points.
  EXPECT_NEAR(page.Width, 595.3, 0.5);
  EXPECT_NEAR(page.Height, 419.5, 0.5);
  // Finds a text on the page by its exact content and returns nullptr if it isn't there, so
  // results are checked before use. The pointer stays good as long as the recorded jobs aren't
  // changed.
  auto text = [&](const char* t) -> const TSheetText* {
    for (const TSheetText& x : page.Texts)
      if (x.Text == t) return &x;
    return nullptr;
  };
  // This is the first job, so B5 shows 98765.4 through #,##0.00, with the thousands comma and two
  // decimals.
  ASSERT_NE(text("98,765.40"), nullptr);
  EXPECT_EQ(text("98,765.40")->HAlign, TSheetHAlign::Right);
  const TSheetText* title = text("记账凭证");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->HAlign, TSheetHAlign::Center);
  EXPECT_TRUE(title->Font.Bold);
  // The style gives the colour as FFFF0000; the leading alpha byte is dropped.
  EXPECT_EQ(title->Font.Color, 0xFF0000u);
  EXPECT_EQ(title->Font.Name, "宋体");
  // A1 is 20 characters wide (140 pixels), B and C 12 each (84): the merge's box is their sum.
  EXPECT_NEAR(title->Width, (140 + 84 + 84) * 0.75 * page.Scale, 0.01);
  // The bordered cells A5 and B5 draw their four edges each.
  EXPECT_EQ(page.Lines.size(), 8u);
}

TEST_F(SpreadsheetTest, APrintAreaTallerThanThePaperIsCutIntoPages) {
  // Has cells in rows 1 and 100 alone. The sample defines a print area for the first sheet and
  // none for this one, so the extent comes from the cells.
  const char* tall =
      R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1"><v>1</v></c></row><row r="100"><c r="A100"><v>100</v></c></row></sheetData><pageSetup paperSize="9"/></worksheet>)";
  WriteZip(Template, WithPart(SampleWorkbook(), "xl/worksheets/sheet2.xml", tall));
  std::vector<TSheetPage> pages = SpreadsheetPages(OpenSpreadsheet(Template, "凭证(付)"));
  // 100 rows of 15 points on A4 with 0.75 inch margins (734 points): 48 rows a page.
  ASSERT_EQ(pages.size(), 3u);
  // 48 rows take 720 of the 734 points and a 49th would need 735. The pages therefore hold rows 1
  // to 48, 49 to 96 and 97 to 100, which puts row 100 on the third page.
  EXPECT_EQ(pages[0].Texts.at(0).Text, "1");
  EXPECT_EQ(pages[2].Texts.at(0).Text, "100");
}

// Uses no fixture, so it makes its own folder and removes it at the end.
TEST(NumberFormats, ShownAsTheApplicationShowsThem) {
  // Through a one-cell sheet per format, read back as the printed text.
  struct Case {
    const char* Format;
    // Kept as text and copied unchanged into the cell's value element, so the number reaches the
    // reader exactly as written here.
    const char* Value;
    const char* Shown;
  };
  // Halves round away from zero: 0.125 gives 0.13, where rounding to even would give 0.12. A
  // negative that rounds to zero loses its minus sign, [Red] adds nothing to the text, and the
  // percent format multiplies by 100 before rounding, so 0.256 becomes 26%.
  const Case cases[] = {
      {"#,##0.00", "1234567.125", "1,234,567.13"},
      {"#,##0.00", "-0.004", "0.00"},
      {"0.00", "0.125", "0.13"},
      {"#0.00;-#0.00;", "0", ""},
      {"#,##0.00;[Red]-#,##0.00", "-5", "-5.00"},
      {"0%", "0.256", "26%"},
      {"\"¥\"#,##0.00", "12", "¥12.00"},
      {"0.####", "2.5", "2.5"},
      {"General", "1234.5", "1234.5"},
      {"General", "0.1", "0.1"},
  };
  std::string folder = TempFolder("formats");
  SetSpreadsheetTemplateFolder(folder);
  for (const Case& c : cases) {
    // The format under test gets id 164, which the second entry of cellXfs uses; cell A1 below
    // picks that entry with s="1".
    std::string styles =
        std::string(
            R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="1"><numFmt numFmtId="164" formatCode=")") +
        c.Format +
        R"("/></numFmts><fonts count="1"><font><sz val="10"/><name val="宋体"/></font></fonts><fills count="1"><fill/></fills><borders count="1"><border/></borders><cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/><xf numFmtId="164" fontId="0" fillId="0" borderId="0"/></cellXfs></styleSheet>)";
    // The format lands inside an XML attribute, so its own quotes must be escaped. The sought text
    // is 4 bytes long in UTF-8, as ¥ takes two, and the replacement has no plain quote, so the
    // loop ends.
    for (size_t q; (q = styles.find("\"¥\"")) != std::string::npos;) styles.replace(q, 4, "&quot;¥&quot;");
    std::string sheet =
        std::string(
            R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" s="1"><v>)") +
        c.Value + "</v></c></row></sheetData></worksheet>";
    WriteZip(folder + "/f.xlsx", WithPart(WithPart(SampleWorkbook(), "xl/styles.xml", styles.c_str()),
                                          "xl/worksheets/sheet2.xml", sheet.c_str()));
    std::vector<TSheetPage> pages = SpreadsheetPages(OpenSpreadsheet(folder + "/f.xlsx", "凭证(付)"));
    // A page without texts counts as nothing shown, which is what a blank third section asks for
    // when the value is zero.
    std::string shown = pages.at(0).Texts.empty() ? "" : std::string(pages[0].Texts[0].Text);
    EXPECT_EQ(shown, c.Shown) << c.Format << " " << c.Value;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
