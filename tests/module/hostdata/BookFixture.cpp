/*
 * Builds the books that the value and export tests read, and opens a host form on them. The
 * constant tables serve twice: FillBooks writes them to the database, and the tests compute their
 * expected values from the same rows. FillBooks creates the tables, inserts the chart, and then
 * sends the openings and the posted lines through the module's balance poster by way of the local
 * Post. BookHostTest::SetUp does all this anew for each test that is not skipped. Changing a
 * figure here therefore also changes the results worked out by hand in the tests.
 */
#include "module/hostdata/BookFixture.h"

#include <map>

#include "ado/ADODB.h"
#include "support/schema/ModuleSchema.h"
#include "vouchers/Balanceposts.h"

namespace hostdatatest {

using C = Currency;

// Class entry 01 stands for the codes that begin with it, 0101 and 0102, while 02 is an entry of
// its own. The codes are kept per account, so 01 under 1405 is no class.
const std::vector<TCodeEntry> SubItems = {
    {"1122", "01", true},  {"1122", "0101", false}, {"1122", "0102", false}, {"1122", "02", false},
    {"1405", "01", false}, {"1405", "02", false},   {"2202", "01", false},   {"2202", "02", false},
};
const std::vector<TCodeEntry> Sections = {
    {"1122", "03", true},
    {"1122", "0301", false},
    {"1122", "0302", false},
    {"1122", "04", false},
};

// For the USD row the amount is in home currency and the quantity is the foreign amount, 68000 for
// 10000. A quantity is written without a sign and takes the side of its amount: -40 with 2 counts
// as -2. The 2007 row must stay out of every 2008 value, and it makes 2007 the first balance year
// of set 1.
const std::vector<TOpening> Openings = {
    {1, 2008, "1001", "", "", "RMB", C::Parse("5000.01"), C()},
    {1, 2008, "1002", "", "", "USD", C::Parse("68000"), C::Parse("10000")},
    {1, 2008, "1122", "0101", "0301", "RMB", C::Parse("1200"), C()},
    {1, 2008, "1122", "0102", "0302", "RMB", C::Parse("-300.5"), C()},
    {1, 2008, "1122", "02", "04", "RMB", C::Parse("800"), C()},
    {1, 2008, "1405", "01", "", "RMB", C::Parse("2000"), C::Parse("100")},
    {1, 2008, "1405", "02", "", "RMB", C::Parse("-40"), C::Parse("2")},
    {1, 2008, "2202", "01", "", "RMB", C::Parse("-1500"), C()},
    {1, 2008, "2202", "02", "", "RMB", C::Parse("-700"), C()},
    {2, 2008, "1001", "", "", "RMB", C::Parse("900"), C()},
    {2, 2008, "1122", "0101", "0301", "RMB", C::Parse("400"), C()},
    {1, 2007, "1001", "", "", "RMB", C::Parse("111"), C()},
};

// The lines of each voucher balance, as in month 3, kind 01, number 1: debit 900 against credits
// 600.01 + 299.99. Voucher 02 of month 3 is unposted, so its 77 must not show in a balance: 1001
// ends March at 5300.25, not 5377.25.
const std::vector<TBookLine> BookLines = {
    {1, 1, "01", 1, "1122", "0101", "0301", "RMB", false, C::Parse("1000"), C(), true},
    {1, 1, "01", 1, "6001", "", "", "RMB", true, C::Parse("1000"), C(), true},
    {1, 1, "01", 2, "1001", "", "", "RMB", false, C::Parse("500.25"), C(), true},
    {1, 1, "01", 2, "1122", "0102", "0302", "RMB", true, C::Parse("500.25"), C(), true},
    {1, 2, "01", 1, "1002", "", "", "USD", false, C::Parse("6850"), C::Parse("1000"), true},
    {1, 2, "01", 1, "6001", "", "", "RMB", true, C::Parse("6850"), C(), true},
    {1, 2, "01", 2, "1405", "01", "", "RMB", false, C::Parse("300"), C::Parse("15"), true},
    {1, 2, "01", 2, "2202", "01", "", "RMB", true, C::Parse("300"), C(), true},
    {1, 2, "01", 3, "1122", "02", "04", "RMB", false, C::Parse("250"), C(), true},
    {1, 2, "01", 3, "6001", "", "", "RMB", true, C::Parse("250"), C(), true},
    {1, 3, "01", 1, "2202", "01", "", "RMB", false, C::Parse("900"), C(), true},
    {1, 3, "01", 1, "1001", "", "", "RMB", true, C::Parse("600.01"), C(), true},
    {1, 3, "01", 1, "1002", "", "", "USD", true, C::Parse("299.99"), C::Parse("43.8"), true},
    {1, 3, "01", 2, "1122", "0101", "0301", "RMB", true, C::Parse("400"), C(), true},
    {1, 3, "01", 2, "1001", "", "", "RMB", false, C::Parse("400"), C(), true},
    {1, 3, "01", 3, "1405", "02", "", "RMB", true, C::Parse("60"), C::Parse("3"), true},
    {1, 3, "01", 3, "6001", "", "", "RMB", false, C::Parse("60"), C(), true},
    {1, 3, "02", 1, "1001", "", "", "RMB", false, C::Parse("77"), C(), false},
    {1, 3, "02", 1, "6001", "", "", "RMB", true, C::Parse("77"), C(), false},
    {2, 1, "01", 1, "1001", "", "", "RMB", false, C::Parse("50.5"), C(), true},
    {2, 1, "01", 1, "6001", "", "", "RMB", true, C::Parse("50.5"), C(), true},
    {2, 2, "01", 1, "1122", "0101", "0301", "RMB", false, C::Parse("20"), C(), true},
    {2, 2, "01", 1, "6001", "", "", "RMB", true, C::Parse("20"), C(), true},
};

namespace {

// Sub and Sec tell whether the account keeps sub-items and sections, and must agree with the codes
// used in the tables above. Ledger is 1 for the account held in USD, 3 for the one with quantities
// and 0 for the rest.
struct TAccount {
  const char* Id;
  const char* Name;
  int Ledger;
  bool Sub;
  bool Sec;
};
const TAccount Accounts[] = {
    {"1001", "现金", 0, false, false},    {"1002", "银行存款", 1, false, false},
    {"1122", "应收帐款", 0, true, true},  {"1405", "库存商品", 3, true, false},
    {"2202", "应付帐款", 0, true, false}, {"6001", "主营业务收入", 0, false, false},
};

// One line as the balance poster reads it: its two sides, quantity and codes.
void Post(TADODataSet& line, TADOQuery& query, int inc, int year, int month, const char* item, const char* sub,
          const char* sec, const char* curr, Currency debit, Currency credit, Currency quantity) {
  // Every call appends a record to the same data set and leaves it current, so the poster is
  // handed the line just written and the earlier ones stay behind it.
  line.Append();
  line.FieldByName("Item")->SetAsString(item);
  line.FieldByName("Sub_Id")->SetAsString(sub);
  line.FieldByName("Sec_Id")->SetAsString(sec);
  line.FieldByName("Curr_Id")->SetAsString(curr);
  line.FieldByName("DBAmount")->SetAsCurrency(debit);
  line.FieldByName("CRAmount")->SetAsCurrency(credit);
  line.FieldByName("Quantity")->SetAsCurrency(quantity);
  line.Post();
  PostBalanceLine(inc, year, month, &line, &query, false);
}

}  // namespace

void FillBooks(zeltest::TestHost& host) {
  zeltest::CreateModuleTables(host.Database());
  // Both sets get the same accounts, currencies and voucher kinds. What differs between them is
  // the sub-items, the sections and the figures.
  for (int inc : {1, 2}) {
    for (const TAccount& a : Accounts)
      host.Sql("INSERT INTO QM_A_ITEM (Inc, Id, Name, Ledger, IsSub, IsSec) VALUES (?, ?, ?, ?, ?, ?)",
               {Variant(inc), Variant(a.Id), Variant(a.Name), Variant(a.Ledger), Variant(a.Sub ? 1 : 0),
                Variant(a.Sec ? 1 : 0)});
    host.Sql("INSERT INTO QM_A_CURRENCY (Inc, Id, Name, IsBasic) VALUES (?, 'RMB', '人民币', 1)", {Variant(inc)});
    host.Sql("INSERT INTO QM_A_CURRENCY (Inc, Id, Name, IsBasic) VALUES (?, 'USD', '美元', 0)", {Variant(inc)});
    for (const char* kind : {"01", "02"})
      host.Sql("INSERT INTO QM_A_VOUCHER (Inc, Id, Name) VALUES (?, ?, ?)",
               {Variant(inc), Variant(kind), Variant(AnsiString("凭证") + kind)});
  }
  // Set 2 keeps other names for the same codes: the class look-up must read set 1.
  for (const TCodeEntry& s : SubItems)
    host.Sql("INSERT INTO QM_A_SUBITEM (Inc, Item, Id, Name, IsClass) VALUES (1, ?, ?, ?, ?)",
             {Variant(s.Item), Variant(s.Id), Variant(AnsiString("明细") + s.Id), Variant(s.IsClass ? 1 : 0)});
  for (const TCodeEntry& s : Sections)
    host.Sql("INSERT INTO QM_A_SECTION (Inc, Item, Id, Name, IsClass) VALUES (1, ?, ?, ?, ?)",
             {Variant(s.Item), Variant(s.Id), Variant(AnsiString("分类") + s.Id), Variant(s.IsClass ? 1 : 0)});
  host.Sql("INSERT INTO QM_A_SUBITEM (Inc, Item, Id, Name, IsClass) VALUES (2, '1122', '0101', '别名', 0)");

  // The poster works through ADO components, so it gets a connection of its own to the host's
  // database. The login prompt is off because no one is there to answer it.
  TADOConnection connection(nullptr);
  connection.LoginPrompt = false;
  connection.SetConnectionString(host.ConnectionString());
  TADOQuery query(nullptr);
  query.SetConnection(&connection);
  TADODataSet line(nullptr);
  // CreateDataSet builds an in-memory set from these definitions, so they have to be complete
  // before it is called. The names are the ones Post fills in.
  for (const char* field : {"Item", "Sub_Id", "Sec_Id", "Curr_Id"}) line.FieldDefs()->Add(field, ftString, 8);
  for (const char* field : {"DBAmount", "CRAmount", "Quantity"}) line.FieldDefs()->Add(field, ftCurrency);
  line.CreateDataSet();

  for (const TOpening& o : Openings) {
    // The signed opening is split into two unsigned sides: -300.5 goes in as debit 0 and credit
    // 300.5. Month 0 marks it as an opening.
    bool debit = o.Amount > Currency();
    Post(line, query, o.Inc, o.Year, 0, o.Item, o.Sub, o.Sec, o.Curr, debit ? o.Amount : C(), debit ? C() : -o.Amount,
         o.Quantity);
  }
  // Numbers the lines within each voucher from 1, since a new key starts at 0 and is raised before
  // use. The set is part of the key: without it, voucher 1.01.1 of set 2 would go on at 3 after
  // the two lines of set 1.
  std::map<AnsiString, int> recNo;
  for (const TBookLine& l : BookLines) {
    AnsiString sign = IntToStr(l.Month) + "." + l.Vou + "." + IntToStr(l.No);
    int rec = ++recNo[IntToStr(l.Inc) + ":" + sign];
    // The stored amount is signed, unlike the table's: a credit of 600.01 is written as -600.01
    // with Credit 1. The quantity keeps its plain value. Unposted lines are written as well, with
    // Keeped 0.
    host.Sql(
        "INSERT INTO QM_A_BOOKS (Inc, IsYear, IsMonth, Vou_Id, Vou_No, Vou_Sign, Rec_No, Excerpta, Item, Sub_Id, "
        "Sec_Id, Curr_Id, Credit, Quantity, Amount, Keeped) VALUES (?, ?, ?, ?, ?, ?, ?, '摘要', ?, ?, ?, ?, ?, ?, ?, "
        "?)",
        {Variant(l.Inc), Variant(Year), Variant(l.Month), Variant(l.Vou), Variant(l.No), Variant(sign), Variant(rec),
         Variant(l.Item), Variant(l.Sub), Variant(l.Sec), Variant(l.Curr), Variant(l.Credit ? 1 : 0),
         Variant(l.Quantity), Variant(l.Credit ? -l.Amount : l.Amount), Variant(l.Posted ? 1 : 0)});
    // Only posted lines reach the balances, with the amount on one side and zero on the other.
    if (l.Posted)
      Post(line, query, l.Inc, Year, l.Month, l.Item, l.Sub, l.Sec, l.Curr, l.Credit ? C() : l.Amount,
           l.Credit ? l.Amount : C(), l.Quantity);
  }
}

void BookHostTest::SetUp() {
  BothServers::SetUp();
  // A skipped base set-up returns here normally, and without this check the host would be built on
  // a database that was not prepared.
  if (IsSkipped()) return;
  host = std::make_unique<zeltest::TestHost>(db);
  FillBooks(*host);
  form = host->NewHostForm();
}

}  // namespace hostdatatest
