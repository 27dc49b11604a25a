/*
 * Builds an empty account database behind a test host and gives the tests short ways to fill it
 * and to read a screen. SetUp creates the host on the fixture's database, has the tables made and
 * clears the host's records, so a test starts from its own steps. The insert helpers write rows by
 * SQL, past the screens and their checks, which lets a test store states a screen would refuse.
 * Toolbar, Shape and ChildTexts turn what a screen shows into values that compare in one line.
 */
#include "module/codescreens/ChartFixture.h"

#include "accounts/Codetexts.h"
#include "frame/ModuleExports.h"
#include "vcl/TreeView.h"

namespace acc2 {

void ChartTest::SetUp() {
  BothServers::SetUp();
  // A skip in the base SetUp only returns from that function; without this check the host would be
  // built for a test that does not run.
  if (IsSkipped()) return;
  host = std::make_unique<zeltest::TestHost>(db);
  ASSERT_TRUE(TableMaintenance(host->NewHostForm()));
  host->ClearRecords();
}

void ChartTest::Account(const char* id, const char* name, bool isClass, int ledger, int inc) {
  host->Sql("INSERT INTO QM_A_ITEM (Inc, Id, Name, IsClass, Ledger) VALUES (?, ?, ?, ?, ?)",
            {Variant(inc), Variant(id), Variant(name), Variant(isClass ? 1 : 0), Variant(ledger)});
}

void ChartTest::SubItem(const char* item, const char* id, const char* name, int inc) {
  host->Sql("INSERT INTO QM_A_SUBITEM (Inc, Item, Id, Name) VALUES (?, ?, ?, ?)",
            {Variant(inc), Variant(item), Variant(id), Variant(name)});
}

void ChartTest::Section(const char* item, const char* id, const char* name, int inc) {
  host->Sql("INSERT INTO QM_A_SECTION (Inc, Item, Id, Name) VALUES (?, ?, ?, ?)",
            {Variant(inc), Variant(item), Variant(id), Variant(name)});
}

void ChartTest::Currency(const char* id, int inc) {
  host->Sql("INSERT INTO QM_A_CURRENCY (Inc, Id, Name, IsBasic) VALUES (?, ?, ?, 1)",
            {Variant(inc), Variant(id), Variant(id)});
}

void ChartTest::Kind(const char* id, const char* name, int inc) {
  host->Sql("INSERT INTO QM_A_VOUCHER (Inc, Id, Name) VALUES (?, ?, ?)", {Variant(inc), Variant(id), Variant(name)});
}

void ChartTest::Counter(const char* kind, int year, int month, int edit, int keep, int sum, int inc) {
  host->Sql(
      "INSERT INTO QM_A_NUMBER (Inc, Id, IsYear, IsMonth, EditCount, KeepCount, SumCount) VALUES (?, ?, ?, ?, ?, ?, ?)",
      {Variant(inc), Variant(kind), Variant(year), Variant(month), Variant(edit), Variant(keep), Variant(sum)});
}

void ChartTest::BookLine(const char* kind, const char* item, const char* sub, const char* sec, int inc) {
  // Numbers run on within one test, so lines of the same kind stay apart: the first call with kind
  // 01 writes number 1 and sign 1.01.1, the second number 2 and 1.01.2.
  int no = ++bookLines_;
  host->Sql(
      "INSERT INTO QM_A_BOOKS (Inc, IsYear, IsMonth, Vou_Id, Vou_No, Vou_Sign, Rec_No, Excerpta, Item, Sub_Id, "
      "Sec_Id, Curr_Id, Amount) VALUES (?, 2008, 1, ?, ?, ?, 1, 'x', ?, ?, ?, 'RMB', 1)",
      {Variant(inc), Variant(kind), Variant(no), Variant("1." + AnsiString(kind) + "." + IntToStr(no)), Variant(item),
       Variant(sub), Variant(sec)});
}

void ChartTest::Balance(const char* item, const char* sub, const char* sec, int inc) {
  // ItemList joins the three codes and keeps the dots of blank parts: item 1002 with sub-item 01
  // and no section is stored as "1002.01.".
  host->Sql(
      "INSERT INTO QM_A_BALANCE (Inc, IsYear, ItemList, Item, Sub_Id, Sec_Id, Curr_Id) VALUES (?, 2008, ?, ?, ?, ?, "
      "'RMB')",
      {Variant(inc), Variant(AnsiString(item) + "." + sub + "." + sec), Variant(item), Variant(sub), Variant(sec)});
}

int ChartTest::Count(const AnsiString& sql, const std::vector<Variant>& params) {
  // Reads the first column of the first row, so the query has to return one; COUNT(*) does so even
  // on an empty table.
  return host->Sql(sql, params).Rows.at(0).at(0).AsInteger();
}

std::string ChartTest::Toolbar(TObject* screen) const {
  std::string out;
  // The order of this list fixes the places in the string, which the tests compare by position.
  for (TUserToolBar b : {tbOpen, tbSave, tbAppend, tbInsert, tbCancel, tbDelete, tbPrinter, tbPreview}) {
    std::optional<bool> state = host->ToolState(screen, b);
    out += state ? (*state ? '1' : '0') : '-';
  }
  return out;
}

// Recursive: a leaf adds its code alone, a node with children adds their list in brackets. A node
// without children gives an empty string.
std::string Shape(TTreeNode* parent) {
  std::string out;
  for (TTreeNode* node = parent->getFirstChild(); node; node = node->getNextSibling()) {
    if (!out.empty()) out += " ";
    out += accounts::CodeOfCaption(node->Text());
    if (node->HasChildren()) {
      out += "[";
      out += Shape(node);
      out += "]";
    }
  }
  return out;
}

std::vector<AnsiString> ChildTexts(TTreeNode* parent) {
  std::vector<AnsiString> out;
  for (TTreeNode* node = parent->getFirstChild(); node; node = node->getNextSibling()) out.push_back(node->Text());
  return out;
}

}  // namespace acc2
