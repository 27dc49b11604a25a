/*
 * Builds the small chart of accounts that the dialog tests read, and an empty line table with the
 * columns the row fill works on. LoadSmallChart first creates the module's tables and then writes
 * accounts, sub-items, sections, currencies and rates through the host. Set 1 holds the data under
 * test; set 2 holds one account and one currency, so a lookup that ignores Inc can meet a wrong
 * row. The tests compare exact codes, names and counts, so a changed row here can change their
 * expected values.
 */
#include "SmallChart.h"

#include "ado/ADODB.h"
#include "frame/ModuleExports.h"

namespace zeltest {

namespace {

void Account(TestHost& host, int inc, const char* id, const char* name, int isClass, int isSub, int isSec, int ledger) {
  host.Sql("INSERT INTO QM_A_ITEM (Inc, Id, Name, IsClass, IsSub, IsSec, Ledger) VALUES (?, ?, ?, ?, ?, ?, ?)",
           {inc, id, name, isClass, isSub, isSec, ledger});
}

// For the stock account 1201, notes holds the unit that the row fill shows in CurrName.
void SubItem(TestHost& host, const char* item, const char* id, const char* name, int isClass, const char* notes = "") {
  host.Sql("INSERT INTO QM_A_SUBITEM (Inc, Item, Id, Name, IsClass, Notes) VALUES (1, ?, ?, ?, ?, ?)",
           {item, id, name, isClass, notes});
}

void Section(TestHost& host, const char* item, const char* id, const char* name, int isClass) {
  host.Sql("INSERT INTO QM_A_SECTION (Inc, Item, Id, Name, IsClass) VALUES (1, ?, ?, ?, ?)", {item, id, name, isClass});
}

}  // namespace

void LoadSmallChart(TestHost& host) {
  TUserForm* form = host.NewHostForm();
  // The inserts below need the tables, so a failed creation ends the load here.
  if (!TableMaintenance(form)) throw Exception("the module's tables could not be created");
  delete form;

  Account(host, 1, "10", "货币资金", 1, 0, 0, 0);
  Account(host, 1, "1001", "现金", 0, 1, 0, 0);
  Account(host, 1, "1002", "银行存款", 0, 1, 1, 1);
  Account(host, 1, "1003", "外币存款", 0, 1, 1, 2);
  Account(host, 1, "11", "应收款项", 1, 0, 0, 0);
  Account(host, 1, "1101", "应收票据", 0, 0, 0, 0);
  Account(host, 1, "12", "存货", 1, 0, 0, 0);
  Account(host, 1, "1201", "原材料", 0, 1, 0, 3);
  Account(host, 2, "1001", "其他现金", 0, 0, 0, 0);

  SubItem(host, "1001", "01", "人民币户", 0);
  SubItem(host, "1001", "02", "备用金", 0);
  SubItem(host, "1002", "01", "工商银行", 1);
  // The only posting sub-item of 1002, as 01 is a class; a second one would take away the default
  // that the row fill tests expect.
  SubItem(host, "1002", "0101", "东城支行", 0);
  SubItem(host, "1003", "01", "中国银行", 0);
  SubItem(host, "1003", "02", "建设银行", 0);
  SubItem(host, "1201", "01", "钢材", 0, "吨");
  SubItem(host, "1201", "02", "木材", 0, "立方");
  Section(host, "1002", "01", "北京", 0);
  Section(host, "1003", "01", "北京", 0);
  Section(host, "1003", "02", "上海", 0);

  host.Sql("INSERT INTO QM_A_CURRENCY (Inc, Id, Name, IsClass, IsBasic) VALUES (1, 'RMB', '人民币', 0, 1)");
  host.Sql("INSERT INTO QM_A_CURRENCY (Inc, Id, Name, IsClass, IsBasic) VALUES (1, 'USD', '美元', 0, 0)");
  host.Sql("INSERT INTO QM_A_CURRENCY (Inc, Id, Name, IsClass, IsBasic) VALUES (2, 'HKD', '港币', 0, 1)");
  host.Sql("INSERT INTO QM_A_CURRRATE (Inc, Id, IsYear, IsMonth, ExRate) VALUES (1, 'USD', 2008, 12, ?)",
           {Currency::Parse("6.8346")});
  // Leaves 2009/1 and 2009/2 without a rate of their own, where the one of 2008/12 goes on.
  host.Sql("INSERT INTO QM_A_CURRRATE (Inc, Id, IsYear, IsMonth, ExRate) VALUES (1, 'USD', 2009, 3, ?)",
           {Currency::Parse("6.8359")});
}

TADODataSet* NewLineTable(TComponent* owner) {
  auto* lines = Create<TADODataSet>(owner);
  TFieldDefs* defs = lines->FieldDefs();
  defs->Add("Item", ftString, 4);
  defs->Add("ItemName", ftString, 64);
  defs->Add("IsSubSec", ftWord);
  defs->Add("Ledger", ftWord);
  defs->Add("Sub_Id", ftString, 8);
  defs->Add("SubName", ftString, 66);
  defs->Add("Sec_Id", ftString, 4);
  defs->Add("SecName", ftString, 66);
  defs->Add("Curr_Id", ftString, 3);
  defs->Add("CurrName", ftString, 64);
  defs->Add("ExRate", ftCurrency);
  defs->Add("Quantity", ftCurrency);
  defs->Add("RowDone", ftWord);
  // Builds the table from the definitions above, so the columns have to be added before it. There
  // is no row yet; the caller appends one.
  lines->CreateDataSet();
  return lines;
}

}  // namespace zeltest
