/*
 * Builds a small two-sheet xlsx package from text constants and moves such packages between memory
 * and disk. A test takes the sample's list of part names and bytes, may replace or drop a part,
 * and writes the list as a zip for the spreadsheet code to open; a saved copy is unpacked again
 * into a map by part name. Plain byte reads and writes serve for files that are compared whole or
 * are no archive. The constants refer to one another by relationship id, style index and string
 * index, so a change in one often needs a matching change in another.
 */
#include "WorkbookFixture.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zeltest {

namespace {

// Names the workbook, both sheets, the styles and the shared strings by their path from the
// package root. A part that is moved needs its entry here changed as well.
const char* ContentTypes = R"X(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>)X";

// The way into the package: it leads from the root to xl/workbook.xml.
const char* RootRels = R"X(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)X";

// The r:id values are looked up in WorkbookRels. localSheetId counts sheets from 0, unlike
// sheetId, so the print area A1:D8 belongs to the first sheet.
const char* Workbook = R"X(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><bookViews><workbookView activeTab="0"/></bookViews><sheets><sheet name="凭证" sheetId="1" r:id="rId1"/><sheet name="凭证(付)" sheetId="2" r:id="rId2"/></sheets><definedNames><definedName name="_xlnm.Print_Area" localSheetId="0">'凭证'!$A$1:$D$8</definedName></definedNames></workbook>)X";

// The two sheet targets are written differently, the first relative to the xl folder and the
// second from the package root, so a reader has to resolve both forms.
const char* WorkbookRels = R"X(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet2.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/><Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)X";

// Style 0 plain, 1 a bordered money cell (#,##0.00, right), 2 a bold centred title (font 1).
const char* Styles = R"X(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="1"><numFmt numFmtId="164" formatCode="#,##0.00"/></numFmts><fonts count="2"><font><sz val="10"/><name val="宋体"/></font><font><b/><sz val="16"/><color rgb="FFFF0000"/><name val="宋体"/></font></fonts><fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills><borders count="2"><border><left/><right/><top/><bottom/><diagonal/></border><border><left style="thin"><color auto="1"/></left><right style="thin"><color auto="1"/></right><top style="thin"><color auto="1"/></top><bottom style="thin"><color auto="1"/></bottom><diagonal/></border></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="164" fontId="0" fillId="0" borderId="1" xfId="0" applyNumberFormat="1" applyBorder="1" applyAlignment="1"><alignment horizontal="right"/></xf><xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1" applyAlignment="1"><alignment horizontal="center"/></xf></cellXfs></styleSheet>)X";

// Cells refer to these entries by position from 0. Entry 1 is split into two runs, 摘 and 要, which
// have to be joined to give the cell's text.
const char* SharedStrings = R"X(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="3" uniqueCount="3"><si><t>记账凭证</t></si><si><r><t>摘</t></r><r><t>要</t></r></si><si><t>付款</t></si></sst>)X";

// Rows 3, 4 and 6 to 8 are left out, B1 and C1 are styled blanks under the merged title, and C2
// has a formula with its stored result, 2 * 12.5 = 25. The tests name these cells and style
// numbers directly, so changing them here changes what is expected there.
const char* Sheet1 = R"X(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheetPr><pageSetUpPr fitToPage="1"/></sheetPr><sheetFormatPr defaultRowHeight="15"/><cols><col min="1" max="1" width="20" customWidth="1"/><col min="2" max="4" width="12" customWidth="1"/></cols><sheetData><row r="1" ht="30" customHeight="1"><c r="A1" s="2" t="s"><v>0</v></c><c r="B1" s="2"/><c r="C1" s="2"/></row><row r="2"><c r="A2" t="s"><v>1</v></c><c r="B2"><v>12.5</v></c><c r="C2"><f>B2*2</f><v>25</v></c></row><row r="5"><c r="A5" s="1"/><c r="B5" s="1"><v>1234.5</v></c></row></sheetData><mergeCells count="1"><mergeCell ref="A1:C1"/></mergeCells><printOptions horizontalCentered="1"/><pageMargins left="0.5" right="0.5" top="0.5" bottom="0.5" header="0.3" footer="0.3"/><pageSetup paperSize="11" orientation="landscape" fitToWidth="1" fitToHeight="1"/></worksheet>)X";

// Holds a single cell and no page set-up, which makes it the sheet that tests replace with content
// of their own.
const char* Sheet2 = R"X(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" t="s"><v>2</v></c></row></sheetData></worksheet>)X";

}  // namespace

// Returns a new list on each call, in the order in which WriteZip adds the entries.
Parts SampleWorkbook() {
  return {{"[Content_Types].xml", ContentTypes},
          {"_rels/.rels", RootRels},
          {"xl/workbook.xml", Workbook},
          {"xl/_rels/workbook.xml.rels", WorkbookRels},
          {"xl/styles.xml", Styles},
          {"xl/sharedStrings.xml", SharedStrings},
          {"xl/worksheets/sheet1.xml", Sheet1},
          {"xl/worksheets/sheet2.xml", Sheet2}};
}

// Works on its own copy of the list, so the argument is left alone and calls can be nested to
// change several parts. With nullptr the named part is removed, or nothing happens if there is
// none; with bytes an unknown name is added at the end. The bytes end at the first zero character.
Parts WithPart(Parts parts, const std::string& name, const char* bytes) {
  for (auto it = parts.begin(); it != parts.end(); ++it)
    if (it->first == name) {
      if (bytes)
        it->second = bytes;
      else
        parts.erase(it);
      // Leaves at once, because erase has made the iterator invalid and the loop must not step it.
      return parts;
    }
  if (bytes) parts.emplace_back(name, bytes);
  return parts;
}

// The ASSERT macros return from the function they stand in, so this one has to return void. A
// failure marks the test as failed, but the caller carries on.
void WriteZip(const std::string& path, const Parts& parts) {
  int error = 0;
  // Truncating matters when a path is written again: without it the entries of the earlier archive
  // would still be there.
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(zip, nullptr);
  for (const auto& [name, bytes] : parts) {
    // The last argument, 0, leaves the buffer with the caller. libzip reads it only at zip_close,
    // so parts must live until then, which the reference parameter provides.
    zip_source_t* src = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    ASSERT_GE(zip_file_add(zip, name.c_str(), src, ZIP_FL_ENC_UTF_8), 0);
  }
  // The file is written here, so this result tells whether the archive really reached the disk.
  ASSERT_EQ(zip_close(zip), 0);
}

std::map<std::string, std::string> ReadZip(const std::string& path) {
  std::map<std::string, std::string> out;
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &error);
  // A file that is missing or is no archive gives an empty map instead of an error.
  if (!zip) return out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st);
    // st.size is the uncompressed size, so the buffer takes the whole entry in one read.
    std::string bytes(static_cast<size_t>(st.size), '\0');
    zip_file_t* f = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
    zip_fread(f, bytes.data(), st.size);
    zip_fclose(f);
    // The name belongs to the open archive; the map makes its own copy before the archive is
    // closed.
    out[st.name] = bytes;
  }
  // Closes the archive without writing anything back.
  zip_discard(zip);
  return out;
}

// Reads in binary mode, so the bytes compare exactly. A missing file and an empty one both give an
// empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces what the file held. The stream closes when the function returns, so the caller can open
// the file straight away.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Makes an empty folder whose name joins the caller's word, the process id and the test name, as
// in zel-sheet-1234-SavedFollowsChanges. The id keeps test programs running at once apart, and the
// test name separates tests within one program.
std::string TempFolder(const std::string& name) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // There is no current test when this is called outside a running one, so a fixed name stands in.
  std::string test = info ? info->name() : "x";
  // Names of parameterized tests contain slashes, which would otherwise split the folder name into
  // nested folders.
  for (char& ch : test)
    if (ch == '/') ch = '_';
  std::filesystem::path p =
      std::filesystem::temp_directory_path() / ("zel-" + name + "-" + std::to_string(::getpid()) + "-" + test);
  // Process ids are reused, so a folder left by an earlier run may have the same name; its files
  // must not show up in this test.
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p.string();
}

}  // namespace zeltest
