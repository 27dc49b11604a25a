#pragma once
// A test host on a fresh database (both servers) with the module's tables, one voucher kind, and
// helpers that post openings (month 0) and voucher lines the way the system does: the line into
// QM_A_BOOKS as posted, and into the balances through the balance poster. Also a recording
// spreadsheet that stands for the automation object of a template.
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ado/ADODB.h"
#include "books/Detailledgers.h"
#include "oleauto/Spreadsheet.h"
#include "support/db/TestDatabase.h"
#include "support/host/TestHost.h"
#include "support/readback/Workbooks.h"

namespace bookstest {

struct Entry {
  int Month = 1, Day = 1, VouNo = 1, RecNo = 1;
  AnsiString Item, Sub, Sec, Curr = "RMB";
  Currency Amount;    // signed: debit positive, credit negative
  Currency Quantity;  // signed like the amount
  AnsiString Excerpta = "摘要", Handlers = "张三";
  AnsiString Kind = "01";
};

// One account summary row (QM_A_GENERAL) as the summary table posts it.
struct Summary {
  int Month = 1, Day = 1, SumNo = 1;
  AnsiString Kind = "01";
  int BeginNo = 1, EndNo = 1;
  AnsiString Item;
  const char* Debit = "0";
  const char* Credit = "0";
  int Original = 1;
};

// The cells a spreadsheet was given and what was printed.
class RecordingSheet : public TAutomationObject {
 public:
  Variant GetProperty(const AnsiString& name, const std::vector<Variant>& args) override;
  void SetProperty(const AnsiString& name, const std::vector<Variant>& args, const Variant& value) override;
  Variant Invoke(const AnsiString& name, const std::vector<Variant>& args) override;

  // Cell texts by "row,column" as they stood when each page was printed (or previewed last).
  std::map<std::pair<int, int>, AnsiString> Cells;
  std::vector<std::map<std::pair<int, int>, AnsiString>> Printed;
  std::vector<AnsiString> Borders;  // "A11:O11 Weight=2", "A9:O9 LineStyle=9"
  int FailPrintAt = 0;              // the PrintOut call (from 1) that raises; 0: none
  std::atomic<int> PrintCalls{0};   // read by the test while the worker prints
  std::shared_ptr<RecordingSheet> Self() { return std::static_pointer_cast<RecordingSheet>(Shared.lock()); }
  std::weak_ptr<TAutomationObject> Shared;
};
std::shared_ptr<RecordingSheet> NewRecordingSheet();
// The cell text at (row, column); empty when never written.
AnsiString CellOf(const std::map<std::pair<int, int>, AnsiString>& cells, int row, int column);

// Keeps every printed workbook as a file; the printing call numbered FailAt (from 1) raises.
class KeepingPrinter : public TSheetPrinter {
 public:
  explicit KeepingPrinter(std::string folder) : Folder(std::move(folder)) {}
  void PrintOut(const TSheetPrintJob& job) override;
  std::string Folder;
  std::vector<std::string> Kept;
  int FailAt = 0;
  std::atomic<int> Calls{0};
};

using zeltest::ReadCells;

class BooksTest : public zeltest::BothServers {
 protected:
  void SetUp() override;
  void TearDown() override;

  void AddAccount(const char* id, const char* name, int ledger, bool sub = false, bool sec = false);
  void AddSubItem(const char* item, const char* id, const char* name, int bookCol = 0, const char* notes = "");
  void AddSection(const char* item, const char* id, const char* name);
  void Opening(const AnsiString& item, const char* amount, const char* quantity = "0", const AnsiString& sub = "",
               const AnsiString& sec = "", const AnsiString& curr = "RMB");
  void Post(const Entry& entry);
  // n entries of the same amount on days 1, 2, ... of one month, numbered from `firstVouNo`.
  void AddSummary(const Summary& summary);
  void PostRun(const AnsiString& item, int month, int count, const char* amount, int firstVouNo);

  // The screen with no dialog shown; its book built for `book` into its own table.
  TDetailLedger* NewScreen();
  // Opens `account` of 2008 on the screen through its dialog, as the user answers it (no account:
  // the one the dialog offers first).
  void OpenAccount(TDetailLedger* screen, const char* account = nullptr);
  // The print worker's waits made instant: its clock moves by what it sleeps.
  void MakeWaitsInstant();
  void RestoreWaits();
  _LedgerStruct BookOf(const AnsiString& item, int ledger, const AnsiString& sub = "", const AnsiString& sec = "",
                       const AnsiString& curr = "");
  // Every line of a built table: "P.R m/d kind/no text | Col_n=v ... | note" (empty cells left out).
  static std::vector<std::string> Lines(TDataSet* table);

  std::unique_ptr<zeltest::TestHost> host;
  std::unique_ptr<TADOConnection> connection;
  std::unique_ptr<TADOQuery> poster;
  std::unique_ptr<TADODataSet> posting;
  std::atomic<long long> Ticks{100000};
};

}  // namespace bookstest
