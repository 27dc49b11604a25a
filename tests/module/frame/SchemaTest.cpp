// The statement texts of the module's tables, with stand-in type texts so that every line can be
// read exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/Moduletables.h"

namespace {

// The marks differ from one another, so a column built with the wrong type text shows up in the
// comparison. Lengths are added by the module, as in S(4).
TFieldTypeTexts MarkedTypes() {
  TFieldTypeTexts t;
  t.String = "S";
  t.Integer = "I";
  t.Smallint = "SI";
  t.Word = "W";
  t.Boolean = "B";
  t.Currency = "C";
  t.DateTime = "D";
  t.Memo = "M";
  return t;
}

// An unknown name records a failure and returns an empty list, after which the calling test goes
// on; tests that index into the result check its size first.
std::vector<AnsiString> Lines(const std::vector<TModuleTable>& tables, const char* name) {
  for (const TModuleTable& t : tables)
    if (t.Name == name) return t.Lines;
  ADD_FAILURE() << "no table " << name;
  return {};
}

// Column lines: everything between the CREATE line and the constraint lines.
std::vector<std::string> ColumnNames(const std::vector<AnsiString>& lines) {
  std::vector<std::string> names;
  for (size_t i = 1; i < lines.size(); ++i) {
    // rfind with position 0 can match only at the start, so this is a prefix test. The first
    // constraint ends the columns.
    if (lines[i].rfind(",CONSTRAINT ", 0) == 0) break;
    // Drops the leading "(" of the first column or the "," of the others: ",Id S(4) NOT NULL"
    // becomes "Id S(4) NOT NULL", and the cut at the blank leaves "Id".
    std::string line = lines[i].substr(1);
    names.push_back(line.substr(0, line.find(' ')));
  }
  return names;
}

// The order matters because a foreign key needs its target to exist: QM_A_ITEM precedes
// QM_A_SUBITEM, and QM_A_VOUCHER precedes QM_A_NUMBER and QM_A_BOOKS.
TEST(ModuleSchema, TablesComeInCreationOrder) {
  std::vector<TModuleTable> tables = ModuleTables(MarkedTypes(), "");
  std::vector<std::string> names;
  for (const TModuleTable& t : tables) names.push_back(t.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"QM_A_ITEM", "QM_A_SUBITEM", "QM_A_SECTION", "QM_A_CURRENCY",
                                             "QM_A_CURRRATE", "QM_A_VOUCHER", "QM_A_NUMBER", "QM_A_BOOKS",
                                             "QM_A_BALANCE", "QM_A_GENERAL", "QM_A_MACRO", "QM_A_PAGES"}));
  for (int i = 0; i < ModuleTableCount; ++i) EXPECT_EQ(tables[static_cast<size_t>(i)].Name, ModuleTableNames[i]);
}

TEST(ModuleSchema, AccountTableLinesWithAndWithoutTheNullMark) {
  const std::vector<AnsiString> plain = {
      "CREATE TABLE QM_A_ITEM",
      "(Inc I NOT NULL",
      ",Id S(4) NOT NULL",
      ",Name S(64) NOT NULL",
      ",IsClass B DEFAULT 0",
      ",IsSub B DEFAULT 0",
      ",IsSec B DEFAULT 0",
      ",Ledger W DEFAULT 0",
      ",Kind S(20)",
      ",Caption S(20)",
      ",EnableUser M",
      ",Notes M",
      ",CONSTRAINT FK_QM_A_ITEM FOREIGN KEY (Inc) REFERENCES SYS_INC (Inc)",
      ",CONSTRAINT PK_QM_A_ITEM PRIMARY KEY (Inc, Id))",
  };
  EXPECT_EQ(Lines(ModuleTables(MarkedTypes(), ""), "QM_A_ITEM"), plain);

  std::vector<AnsiString> sybase = plain;
  for (int i : {8, 9, 10, 11}) sybase[static_cast<size_t>(i)] += " NULL";
  EXPECT_EQ(Lines(ModuleTables(MarkedTypes(), " NULL"), "QM_A_ITEM"), sybase);
}

TEST(ModuleSchema, OnlyOptionalColumnsCarryTheNullMarkAndPrintTimeNoClause) {
  for (const TModuleTable& t : ModuleTables(MarkedTypes(), " NULL")) {
    for (size_t i = 1; i < t.Lines.size(); ++i) {
      const AnsiString& line = t.Lines[i];
      if (line.rfind(",CONSTRAINT ", 0) == 0) continue;
      // With the mark " NULL", a column line must end in one of these clauses; PrintTime is the
      // one exception and is allowed only in QM_A_PAGES.
      bool clause = line.ends_with(" NOT NULL") || line.ends_with(" DEFAULT 0") || line.ends_with(" DEFAULT 1") ||
                    line.ends_with(" NULL");
      if (line == ",PrintTime D")
        EXPECT_EQ(t.Name, "QM_A_PAGES");
      else
        EXPECT_TRUE(clause) << t.Name << ": " << line;
    }
  }
  // With an empty mark no line may end in a bare NULL. " NOT NULL" also ends in " NULL", so it has
  // to be excluded explicitly.
  for (const TModuleTable& t : ModuleTables(MarkedTypes(), ""))
    for (const AnsiString& line : t.Lines)
      EXPECT_FALSE(line.ends_with(" NULL") && !line.ends_with(" NOT NULL")) << t.Name << ": " << line;
  std::vector<AnsiString> pages = Lines(ModuleTables(MarkedTypes(), " NULL"), "QM_A_PAGES");
  ASSERT_GE(pages.size(), 3u);
  // Two foreign key lines close this table, so PrintTime is third from the end and LogonName
  // fourth.
  EXPECT_EQ(pages[pages.size() - 3], ",PrintTime D");
  EXPECT_EQ(pages[pages.size() - 4], ",LogonName S(16) NULL");
}

TEST(ModuleSchema, BalanceColumnsFollowTheMonthLoop) {
  std::vector<std::string> columns = ColumnNames(Lines(ModuleTables(MarkedTypes(), ""), "QM_A_BALANCE"));
  // 9 fixed columns, 12 times 4 monthly ones and RecCount make 58.
  ASSERT_EQ(columns.size(), 58u);
  std::vector<std::string> expected = {"Inc",    "IsYear",  "ItemList", "Item", "Sub_Id",
                                       "Sec_Id", "Curr_Id", "Amt_0",    "Qty_0"};
  for (int m = 1; m <= 12; ++m)
    for (const char* prefix : {"DBAmt_", "DBQty_", "Amt_", "Qty_"}) expected.push_back(prefix + std::to_string(m));
  expected.push_back("RecCount");
  EXPECT_EQ(columns, expected);
}

TEST(ModuleSchema, PageColumnsPairMonthAndTotal) {
  std::vector<std::string> columns = ColumnNames(Lines(ModuleTables(MarkedTypes(), ""), "QM_A_PAGES"));
  // 13 fixed columns, 20 from the pairs and 2 at the end make 35. Month i stands at 13 + 2i and
  // Total i one later, so Total9 is at 32.
  ASSERT_EQ(columns.size(), 35u);
  EXPECT_EQ(columns[12], "IsTotal");
  EXPECT_EQ(columns[13], "Month0");
  EXPECT_EQ(columns[14], "Total0");
  EXPECT_EQ(columns[15], "Month1");
  EXPECT_EQ(columns[32], "Total9");
  EXPECT_EQ(columns[33], "LogonName");
  EXPECT_EQ(columns[34], "PrintTime");
}

TEST(ModuleSchema, ColumnCountsAndIndexes) {
  struct Expect {
    const char* Table;
    size_t Columns;
    std::vector<AnsiString> Indexes;
  };
  const Expect expected[] = {
      {"QM_A_ITEM", 11, {}},
      {"QM_A_SUBITEM", 7, {}},
      {"QM_A_SECTION", 6, {}},
      {"QM_A_CURRENCY", 6, {}},
      {"QM_A_CURRRATE", 5, {}},
      {"QM_A_VOUCHER", 11, {}},
      {"QM_A_NUMBER", 7, {}},
      {"QM_A_BOOKS",
       21,
       {"CREATE INDEX IX_QM_A_BOOKS_YEAR ON QM_A_BOOKS (Inc, IsYear)",
        "CREATE INDEX IX_QM_A_BOOKS_ITEM ON QM_A_BOOKS (Inc, Item)"}},
      {"QM_A_BALANCE",
       58,
       {"CREATE INDEX IX_QM_A_BALAN_YEAR ON QM_A_BALANCE (Inc, IsYear)",
        "CREATE INDEX IX_QM_A_BALAN_ITEM ON QM_A_BALANCE (Inc, Item)"}},
      {"QM_A_GENERAL", 14, {"CREATE INDEX IX_QM_A_GENERAL_ITEM ON QM_A_GENERAL (Inc, Item)"}},
      {"QM_A_MACRO", 7, {}},
      {"QM_A_PAGES", 35, {}},
  };
  std::vector<TModuleTable> tables = ModuleTables(MarkedTypes(), "");
  // The loop pairs both lists by position, so unequal lengths must stop the test before expected
  // is indexed.
  ASSERT_EQ(tables.size(), std::size(expected));
  for (size_t i = 0; i < tables.size(); ++i) {
    EXPECT_EQ(ColumnNames(tables[i].Lines).size(), expected[i].Columns) << expected[i].Table;
    EXPECT_EQ(tables[i].Indexes, expected[i].Indexes) << expected[i].Table;
    EXPECT_TRUE(tables[i].Lines.back().ends_with(")")) << expected[i].Table;
  }
}

TEST(ModuleSchema, BookLinesAreUniqueWithoutPrimaryKey) {
  std::vector<AnsiString> books = Lines(ModuleTables(MarkedTypes(), ""), "QM_A_BOOKS");
  // Takes the last four lines, three foreign keys and the UNIQUE constraint. An added primary key
  // would shift them and fail the comparison. The final "))" closes the column list of the
  // constraint and then the table.
  const std::vector<AnsiString> constraints(books.end() - 4, books.end());
  EXPECT_EQ(constraints,
            (std::vector<AnsiString>{
                ",CONSTRAINT FK_QM_A_BOOKS_VOU FOREIGN KEY (Inc, Vou_Id) REFERENCES QM_A_VOUCHER (Inc, Id)",
                ",CONSTRAINT FK_QM_A_BOOKS_ITEM FOREIGN KEY (Inc, Item) REFERENCES QM_A_ITEM (Inc, Id)",
                ",CONSTRAINT FK_QM_A_BOOKS_CURR FOREIGN KEY (Inc, Curr_Id) REFERENCES QM_A_CURRENCY (Inc, Id)",
                ",CONSTRAINT IX_QM_A_BOOKS UNIQUE (Inc, IsYear, IsMonth, Vou_Id, Vou_No, Rec_No))",
            }));
}

}  // namespace
