/*
 * Builds the data and the recording objects that the ledger tests run on. SetUp fixes the clock in
 * June 2008, creates the tables and opens a separate connection for the balance poster; TearDown
 * releases all this in reverse order. Post writes a voucher line to QM_A_BOOKS and then to the
 * balances, while Opening touches the balances alone. On the spreadsheet side, RecordingSheet
 * hands out cell and range objects that write back into its own containers, and a print call
 * copies the current cells as one page.
 */
#include "module/books/BooksFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "books/Detailledgeropens.h"
#include "rtl/DateTime.h"
#include "support/schema/ModuleSchema.h"
#include "vouchers/Balanceposts.h"
#include "winapi/Time.h"

namespace bookstest {

namespace {

// One cell of the sheet, addressed by row and column. It holds no text itself: reads and writes go
// to the sheet's map through a plain pointer, so the sheet must outlive it. A member other than
// Value raises, so an unexpected automation call shows up.
class CellObject : public TAutomationObject {
 public:
  CellObject(RecordingSheet* sheet, int row, int column) : Sheet(sheet), Row(row), Column(column) {}
  Variant GetProperty(const AnsiString& name, const std::vector<Variant>&) override {
    if (name == "Value") return CellOf(Sheet->Cells, Row, Column);
    throw Exception("cell: " + name);
  }
  void SetProperty(const AnsiString& name, const std::vector<Variant>&, const Variant& value) override {
    if (name != "Value") throw Exception("cell: " + name);
    // Numbers are marked so that a test sees a number went in.
    AnsiString text = value.AsString();
    // Integer 12 is kept as "#12" and the text "12" as "12"; numbers of other variant types are
    // kept without the mark.
    if (VarType(value) == varInteger || VarType(value) == varInt64) text = "#" + text;
    Sheet->Cells[{Row, Column}] = text;
  }
  Variant Invoke(const AnsiString& name, const std::vector<Variant>&) override { throw Exception("cell: " + name); }
  RecordingSheet* Sheet;
  int Row, Column;
};

// A range and a border of that range share this class: Border 0 is the range itself, and
// Borders(n) gives a second object with the same address and index n. Like a cell, it borrows the
// sheet.
class RangeObject : public TAutomationObject {
 public:
  RangeObject(RecordingSheet* sheet, AnsiString address, int border = 0)
      : Sheet(sheet), Address(std::move(address)), Border(border) {}
  Variant GetProperty(const AnsiString& name, const std::vector<Variant>& args) override {
    if (name == "Borders")
      return Variant::Dispatch(std::make_shared<RangeObject>(Sheet, Address, args.at(0).AsInteger()));
    throw Exception("range: " + name);
  }
  void SetProperty(const AnsiString& name, const std::vector<Variant>&, const Variant& value) override {
    // Setting Weight to 2 on border 9 of A11:O11 is recorded as "A11:O11 9 Weight=2"; a property
    // set on the range itself carries the index 0.
    Sheet->Borders.push_back(Address + " " + IntToStr(Border) + " " + name + "=" + value.AsString());
  }
  Variant Invoke(const AnsiString& name, const std::vector<Variant>&) override {
    // The page areas of the detail and the general ledger.
    int lastRow = Address == "A7:P32" ? 32 : Address == "A7:I47" ? 47 : 0;
    // lastRow is 0 for an address other than the two above, so clearing a different area raises.
    if (name != "ClearContents" || lastRow == 0) throw Exception("range: " + name + " " + Address);
    // Only the row is compared, so "A7:I47" empties rows 7 to 47 in full and keeps rows 1 to 6.
    // erase returns the next position, which keeps the loop valid while it removes.
    for (auto it = Sheet->Cells.begin(); it != Sheet->Cells.end();)
      it = it->first.first >= 7 && it->first.first <= lastRow ? Sheet->Cells.erase(it) : std::next(it);
    return Variant();
  }
  RecordingSheet* Sheet;
  AnsiString Address;
  int Border;
};

}  // namespace

// Shared can be set only once a shared_ptr owns the sheet, so sheets have to come from here;
// otherwise Self() returns null. The link is weak because a strong one would make the sheet keep
// itself alive.
std::shared_ptr<RecordingSheet> NewRecordingSheet() {
  auto sheet = std::make_shared<RecordingSheet>();
  sheet->Shared = sheet;
  return sheet;
}

AnsiString CellOf(const std::map<std::pair<int, int>, AnsiString>& cells, int row, int column) {
  auto it = cells.find({row, column});
  return it == cells.end() ? AnsiString() : it->second;
}

// Serves the path a caller walks: application, workbook, sheet, then a cell or range. The first
// steps return this same object through Self().
Variant RecordingSheet::GetProperty(const AnsiString& name, const std::vector<Variant>& args) {
  // The application, its workbook and its sheet are one object here.
  if (name == "ActiveWorkBook" || name == "ActiveSheet") return Variant::Dispatch(Self());
  if (name == "Cells")
    return Variant::Dispatch(std::make_shared<CellObject>(this, args.at(0).AsInteger(), args.at(1).AsInteger()));
  if (name == "Range") return Variant::Dispatch(std::make_shared<RangeObject>(this, args.at(0).AsString()));
  throw Exception("sheet: " + name);
}

void RecordingSheet::SetProperty(const AnsiString& name, const std::vector<Variant>&, const Variant&) {
  if (name != "Saved") throw Exception("sheet: " + name);
}

Variant RecordingSheet::Invoke(const AnsiString& name, const std::vector<Variant>&) {
  if (name != "PrintOut") throw Exception("sheet: " + name);
  // The count goes up before the comparison, so calls are numbered from 1 and FailPrintAt 0 never
  // matches. A refused call is counted but adds no page.
  if (++PrintCalls == FailPrintAt) throw Exception("打印机拒绝了打印");
  // This is a copy, because the same Cells are overwritten for the next page.
  Printed.push_back(Cells);
  return Variant();
}

void BooksTest::SetUp() {
  BothServers::SetUp();
  // On a skipped test the pointers below stay null, which the resets in TearDown accept.
  if (IsSkipped()) return;
  TDateTime today = EncodeDate(2008, 6, 15);
  // Code that asks for today's date gets 15 June 2008, in the year that all helpers here post to.
  TDateTime::SetClock([today] { return today; });
  host = std::make_unique<zeltest::TestHost>(db);
  zeltest::CreateModuleTables(host->Database());
  // RMB is the one basic currency, and also the default currency of Entry and Opening.
  host->Sql("INSERT INTO QM_A_CURRENCY (Inc, Id, Name, IsBasic) VALUES (1, 'RMB', '人民币', 1)");
  host->Sql("INSERT INTO QM_A_CURRENCY (Inc, Id, Name, IsBasic) VALUES (1, 'USD', '美元', 0)");
  host->Sql(
      "INSERT INTO QM_A_VOUCHER (Inc, Id, Name, ForShort, LockYear, LockMonth) VALUES (1, '01', '记帐凭证', '记', "
      "2007, 12)");
  connection = std::make_unique<TADOConnection>(nullptr);
  connection->LoginPrompt = false;
  connection->SetConnectionString(db.ConnectionString());
  poster = std::make_unique<TADOQuery>(nullptr);
  // The poster must use this connection, since PostIntoBalances opens its transaction there.
  poster->SetConnection(connection.get());
  posting = std::make_unique<TADODataSet>(nullptr);
  // The fields have to be defined before CreateDataSet, which builds the in-memory table from
  // them. It holds one voucher line at a time.
  for (const char* f : {"Item", "Sub_Id", "Sec_Id", "Curr_Id"}) posting->FieldDefs()->Add(f, ftString, 8);
  for (const char* f : {"Quantity", "DBAmount", "CRAmount"}) posting->FieldDefs()->Add(f, ftCurrency);
  posting->CreateDataSet();
}

void BooksTest::TearDown() {
  // The dataset and query go before the connection that the query points to.
  posting.reset();
  poster.reset();
  connection.reset();
  host.reset();
  TDateTime::SetClock(nullptr);
}

// The values are bound in column order, so ledger, though it comes before the two flags in the
// arguments, is bound last.
void BooksTest::AddAccount(const char* id, const char* name, int ledger, bool sub, bool sec) {
  host->Sql("INSERT INTO QM_A_ITEM (Inc, Id, Name, IsSub, IsSec, Ledger) VALUES (1, ?, ?, ?, ?, ?)",
            {Variant(id), Variant(name), Variant(sub ? 1 : 0), Variant(sec ? 1 : 0), Variant(ledger)});
}

// bookCol picks the column of a multi-column ledger: 2 means column 2, -3 means column 3 with the
// sign turned, and 0 keeps the amounts out of the book.
void BooksTest::AddSubItem(const char* item, const char* id, const char* name, int bookCol, const char* notes) {
  host->Sql("INSERT INTO QM_A_SUBITEM (Inc, Item, Id, Name, BookCol, Notes) VALUES (1, ?, ?, ?, ?, ?)",
            {Variant(item), Variant(id), Variant(name), Variant(bookCol), Variant(notes)});
}

void BooksTest::AddSection(const char* item, const char* id, const char* name) {
  host->Sql("INSERT INTO QM_A_SECTION (Inc, Item, Id, Name) VALUES (1, ?, ?, ?)",
            {Variant(item), Variant(id), Variant(name)});
}

namespace {

// The sign of the amount decides, and the quantity counts only when the amount is zero: amount 0
// with quantity -2 is a credit. A line with both at zero is a debit.
bool IsCredit(const Entry& e) { return e.Amount < Currency(0) || (e.Amount.IsZero() && e.Quantity < Currency(0)); }

// Turns a signed entry into the unsigned line that the balance poster reads. Amount -210 with
// quantity -30 becomes CRAmount 210 and Quantity 30, and DBAmount is left unset.
void PostIntoBalances(TADOConnection* connection, TADOQuery* query, TADODataSet* line, int month, const Entry& e) {
  line->Append();
  line->FieldByName("Item")->SetAsString(e.Item);
  line->FieldByName("Sub_Id")->SetAsString(e.Sub);
  line->FieldByName("Sec_Id")->SetAsString(e.Sec);
  line->FieldByName("Curr_Id")->SetAsString(e.Curr);
  bool credit = IsCredit(e);
  line->FieldByName("Quantity")->SetAsCurrency(credit ? -e.Quantity : e.Quantity);
  line->FieldByName(credit ? "CRAmount" : "DBAmount")->SetAsCurrency(credit ? -e.Amount : e.Amount);
  line->Post();
  connection->Open();
  // The poster's writes for one line are committed together.
  connection->BeginTrans();
  PostBalanceLine(1, 2008, month, line, query, false);
  connection->CommitTrans();
  // Empties the dataset again, so that the next call starts without an old line.
  line->Delete();
}

}  // namespace

// No row goes into QM_A_BOOKS. The entry's own Month keeps its default of 1 and is not used; the 0
// passed below marks the opening.
void BooksTest::Opening(const AnsiString& item, const char* amount, const char* quantity, const AnsiString& sub,
                        const AnsiString& sec, const AnsiString& curr) {
  Entry e;
  e.Item = item;
  e.Sub = sub;
  e.Sec = sec;
  e.Curr = curr;
  e.Amount = Currency::Parse(amount);
  e.Quantity = Currency::Parse(quantity);
  PostIntoBalances(connection.get(), poster.get(), posting.get(), 0, e);
}

// The book row keeps the signs of amount and quantity and adds the Credit flag from IsCredit,
// which also picks the side in the balances, so the two agree. Vou_Sign joins month, kind and
// number: voucher 5 of kind 01 in January gives "1.01.5".
void BooksTest::Post(const Entry& e) {
  host->Sql(
      "INSERT INTO QM_A_BOOKS (Inc, IsYear, IsMonth, IsDay, Vou_Id, Vou_No, Vou_Sign, Rec_No, Handlers, Excerpta, "
      "Item, Sub_Id, Sec_Id, Curr_Id, Credit, Quantity, Amount, Keeped) "
      "VALUES (1, 2008, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)",
      {Variant(e.Month), Variant(e.Day), Variant(e.Kind), Variant(e.VouNo),
       Variant(IntToStr(e.Month) + "." + e.Kind + "." + IntToStr(e.VouNo)), Variant(e.RecNo), Variant(e.Handlers),
       Variant(e.Excerpta), Variant(e.Item), Variant(e.Sub), Variant(e.Sec), Variant(e.Curr),
       Variant(IsCredit(e) ? 1 : 0), Variant(e.Quantity), Variant(e.Amount)});
  PostIntoBalances(connection.get(), poster.get(), posting.get(), e.Month, e);
}

void BooksTest::AddSummary(const Summary& s) {
  host->Sql(
      "INSERT INTO QM_A_GENERAL (Inc, IsYear, IsMonth, IsDay, Sum_No, Vou_Id, Begin_No, End_No, Item, DBAmount, "
      "CRAmount, Original) VALUES (1, 2008, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {Variant(s.Month), Variant(s.Day), Variant(s.SumNo), Variant(s.Kind), Variant(s.BeginNo), Variant(s.EndNo),
       Variant(s.Item), Variant(Currency::Parse(s.Debit)), Variant(Currency::Parse(s.Credit)), Variant(s.Original)});
}

// Files are numbered by what was kept, not by calls: with FailAt 2, the third call writes
// printed-2.xlsx. The path is listed only after SaveCopy has returned.
void KeepingPrinter::PrintOut(const TSheetPrintJob& job) {
  if (++Calls == FailAt) throw Exception("打印机拒绝了打印");
  std::string path = Folder + "/printed-" + std::to_string(Kept.size() + 1) + ".xlsx";
  job.SaveCopy(path);
  Kept.push_back(path);
}

// The day is i + 1, so count must not exceed the days of the month. A run of 18 from voucher 4
// uses numbers 4 to 21, and the next run can start at 22.
void BooksTest::PostRun(const AnsiString& item, int month, int count, const char* amount, int firstVouNo) {
  for (int i = 0; i < count; ++i) {
    Entry e;
    e.Item = item;
    e.Month = month;
    e.Day = i + 1;
    e.VouNo = firstVouNo + i;
    e.Amount = Currency::Parse(amount);
    Post(e);
  }
}

TDetailLedger* BooksTest::NewScreen() { return host->CreateScreen<TDetailLedger>(); }

void BooksTest::OpenAccount(TDetailLedger* screen, const char* account) {
  AnsiString code = account ? account : "";
  // The answer is queued before OpenClick, because the dialog is answered while that call runs.
  host->Script.ModalAnswers.push_back([code](TCustomForm* form) {
    auto* dialog = static_cast<TDetailLedgerOpen*>(form);
    dialog->YearList->SetItemIndex(dialog->YearList->Items()->IndexOf("2008"));
    // Setting the index in code raises no change event, so the handler is called by hand before
    // the accounts are searched.
    dialog->YearListChange(dialog->YearList);
    // With no account, or one that is not listed, the dialog's own selection stands.
    for (int i = 0; !code.IsEmpty() && i < dialog->ItemList->Items()->Count(); ++i)
      if (AccountCodeOf(dialog->ItemList->Items()->Strings(i)) == code) dialog->ItemList->SetItemIndex(i);
    return mrOk;
  });
  screen->OpenClick();
}

// A wait of 5000 ms moves the clock by 5000 but takes about one real millisecond, which lets other
// threads run. The handlers capture this fixture, so RestoreWaits must be called before it is
// destroyed.
void BooksTest::MakeWaitsInstant() {
  SetTickCountSource([this] { return static_cast<DWORD>(Ticks.load()); });
  SetSleepHandler([this](DWORD ms) {
    Ticks += ms;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
}

void BooksTest::RestoreWaits() {
  SetTickCountSource(nullptr);
  SetSleepHandler(nullptr);
}

// The currency defaults to empty here, not to RMB as in Opening, so a book kept by currency has to
// name it.
_LedgerStruct BooksTest::BookOf(const AnsiString& item, int ledger, const AnsiString& sub, const AnsiString& sec,
                                const AnsiString& curr) {
  _LedgerStruct book;
  book.Year = 2008;
  book.Ledger = ledger;
  book.Item = item;
  book.Sub_Id = sub;
  book.Sec_Id = sec;
  book.Curr_Id = curr;
  return book;
}

std::vector<std::string> BooksTest::Lines(TDataSet* table) {
  std::vector<std::string> lines;
  for (table->First(); !table->Eof(); table->Next()) {
    std::ostringstream s;
    s << table->FieldByName("Page_No")->AsInteger() << "." << table->FieldByName("Rec_No")->AsInteger() << " "
      << table->FieldByName("IsMonth")->AsInteger() << "/" << table->FieldByName("IsDay")->AsInteger();
    // Opening, total and carry lines have no voucher number, so the kind/number part is missing
    // from their text.
    if (!table->FieldByName("Vou_No")->IsNull())
      s << " " << table->FieldByName("Vou_Id")->AsString() << "/" << table->FieldByName("Vou_No")->AsInteger();
    s << " " << table->FieldByName("Excerpta")->AsString() << " |";
    for (int i = 0; i <= 9; ++i) {
      TField* f = table->FieldByName("Col_" + IntToStr(i));
      // Null and zero differ: a null column is left out, while a zero one is written, as in
      // "c9=0".
      if (!f->IsNull()) s << " c" << i << "=" << f->AsCurrency().ToString();
    }
    if (!table->FieldByName("Col_Note")->AsString().IsEmpty()) s << " | " << table->FieldByName("Col_Note")->AsString();
    lines.push_back(s.str());
  }
  return lines;
}

}  // namespace bookstest
