// Printing the detail ledger: the cells of a printed page, the page ranges of the print modes,
// page records written only for pages that were printed (and lowered when a printed month
// changed), and the print worker working off a queue of books while the screen stays usable.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "books/Detailledgeropens.h"
#include "books/Generalledgers.h"
#include "books/Generalopens.h"
#include "module/books/BooksFixture.h"
#include "vcl/Threads.h"
#include "winapi/Time.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {
// The spreadsheet the stand-in library hands out; null: nothing opens.
std::shared_ptr<bookstest::RecordingSheet> OpenedSheet;
std::atomic<int> OpenCalls{0}, CloseCalls{0};
}  // namespace

// The stand-in for libOleExcelControl.so, found in the test program itself.
extern "C" __attribute__((visibility("default"))) void OpenOleExcel(Variant* excel, bool*, const char*, const char*) {
  ++OpenCalls;
  *excel = OpenedSheet ? Variant(Variant::Dispatch(OpenedSheet)) : Variant();
}
extern "C" __attribute__((visibility("default"))) void CloseOleExcel(Variant* excel, bool*) {
  ++CloseCalls;
  *excel = Variant();
}

namespace bookstest {
namespace {

// What a user does on a ledger screen while its queue prints, round after round until the queue
// is done: `open` (another account or year), tick and clear the catalogue, look at a book.
// Returns the rounds done.
int WorkOnTheScreenUntilTheQueueIsDone(TZELLedger* screen, const std::function<void(int round)>& open) {
  auto show = [screen](TTabSheet* sheet) {
    screen->PageControl->SetActivePage(sheet);
    screen->PageControl->OnChange(screen->PageControl);
  };
  int rounds = 0;
  while ((screen->TaskList->Items()->Count() > 0 || screen->Running) && rounds < 2000) {
    open(rounds);
    screen->BtnSelected->Click();
    screen->ItemDataSet->Last();
    screen->BtnNoSelect->Click();
    show(screen->BookSheet);
    show(screen->ItemSheet);
    CheckSynchronize(1);
    ++rounds;
  }
  return rounds;
}

// The screens print into the recording spreadsheet that the stand-in library hands out.
class StandInLibraryTest : public BooksTest {
 protected:
  void SetUp() override {
    BooksTest::SetUp();
    if (IsSkipped()) return;
    OpenedSheet = NewRecordingSheet();
    OpenCalls = CloseCalls = 0;
  }
  void TearDown() override {
    OpenedSheet.reset();
    BooksTest::TearDown();
  }
};

class DetailPrint : public StandInLibraryTest {
 protected:
  void SetUp() override {
    StandInLibraryTest::SetUp();
    if (IsSkipped()) return;
    host->Settings["ZELModule.LedgerFormat"] = "DetailedLedger.FileName=明细帐.xlsx\nDetailedLedger.Sheet=Sheet1";
    AddAccount("1001", "现金", 0);
  }

  TDetailLedger* Screen() {
    TDetailLedger* screen = NewScreen();
    screen->OnReadSetting = [this](const AnsiString& key, bool) { return host->Settings[key]; };
    screen->OnLoadLibrary = [](const AnsiString&) { return reinterpret_cast<HMODULE>(dlopen(nullptr, RTLD_NOW)); };
    return screen;
  }

  // 100 entries in March, four a day: five pages, the last one not full.
  void PostFivePages() {
    for (int i = 0; i < 100; ++i) Post({3, 1 + i / 4, i + 1, 1, "1001", "", "", "RMB", Currency(10)});
  }

  // The five pages posted, and the four full ones printed and recorded by the worker's steps.
  _LedgerStruct PrintFourFullPages(TDetailLedger* screen) {
    PostFivePages();
    _LedgerStruct book = BookOf("1001", 0);
    book.PrintMode = pmFullPages;
    EXPECT_EQ(PrintAsWorker(screen, book), 1);
    return book;
  }

  // What the print worker does for one task, on this thread.
  int PrintAsWorker(TDetailLedger* screen, _LedgerStruct& book) {
    screen->KeepVoucherKinds(&book);
    screen->BuildLedger(screen->OutputTable, screen->OutputSource, screen->OutputQuery, &book, true);
    int result = screen->OutputToExcel(screen->OutputTable, &book, 0, false);
    screen->RecordPrintedPages(&book);
    return result;
  }

  std::vector<int> StoredPages() {
    std::vector<int> pages;
    for (const auto& row : host->Sql("SELECT Page_No FROM QM_A_PAGES ORDER BY Page_No").Rows)
      pages.push_back(row[0].AsInteger());
    return pages;
  }
  AnsiString StoredLogon(int page) {
    auto rows = host->Sql("SELECT LogonName FROM QM_A_PAGES WHERE Page_No = ?", {Variant(page)}).Rows;
    return rows.empty() ? AnsiString() : rows[0][0].AsString();
  }
};

TEST_P(DetailPrint, PrintedPageHoldsTheBookCellsAndRules) {
  Opening("1001", "1000");
  Post({1, 5, 1, 1, "1001", "", "", "RMB", Currency::Parse("1234.5")});
  Post({1, 9, 2, 1, "1001", "", "", "RMB", Currency(-34)});
  TDetailLedger* screen = Screen();
  _LedgerStruct book = BookOf("1001", 0);
  book.ItemText = "1001 现金";
  book.PrintMode = pmAllPages;
  EXPECT_EQ(PrintAsWorker(screen, book), 1);
  ASSERT_EQ(OpenedSheet->Printed.size(), 1u);
  const auto& page = OpenedSheet->Printed[0];
  EXPECT_EQ(CellOf(page, 1, 1), "明    细    分    类    帐");
  EXPECT_EQ(CellOf(page, 2, 4), "1001 现金");
  EXPECT_EQ(CellOf(page, 2, 13), "1001 - 000 - 00 - 00 - 1");
  EXPECT_EQ(CellOf(page, 3, 13), "");
  EXPECT_EQ(CellOf(page, 5, 1), "2008年");
  // Opening line: month and day as numbers, the balance with its direction.
  EXPECT_EQ(CellOf(page, 7, 1), "#1");
  EXPECT_EQ(CellOf(page, 7, 5), "    上  年  结  转");
  EXPECT_EQ(CellOf(page, 7, 14), "借");
  EXPECT_EQ(CellOf(page, 7, 15), "1000");
  // Entry line: kind by short name, number, summary, handler, amount as plain text.
  EXPECT_EQ(CellOf(page, 8, 3), "记");
  EXPECT_EQ(CellOf(page, 8, 4), "#1");
  EXPECT_EQ(CellOf(page, 8, 6), "张三");
  EXPECT_EQ(CellOf(page, 8, 12), "1234.5");
  EXPECT_EQ(CellOf(page, 8, 15), "");  // no balance before the month's last line
  EXPECT_EQ(CellOf(page, 9, 13), "34");
  EXPECT_EQ(CellOf(page, 9, 15), "2200.5");
  EXPECT_EQ(CellOf(page, 10, 5), "  本 月 合 计");
  EXPECT_EQ(CellOf(page, 11, 1), "");
  // Rows 11, 16, 21, 26, 31 ruled thin, the others hairline; a double line closes each run of
  // opening, carry and total lines that an entry or the end of the book follows.
  auto has = [&](const std::string& rule) {
    return std::count(OpenedSheet->Borders.begin(), OpenedSheet->Borders.end(), AnsiString(rule)) > 0;
  };
  EXPECT_TRUE(has("A11:O11 4 Weight=2"));
  EXPECT_TRUE(has("A12:O12 4 Weight=1"));
  EXPECT_TRUE(has("A7:O7 4 LineStyle=9"));
  EXPECT_TRUE(has("A10:O10 4 LineStyle=9"));
  EXPECT_FALSE(has("A8:O8 4 LineStyle=9"));
  EXPECT_FALSE(has("A32:O32 4 Weight=1"));
}

TEST_P(DetailPrint, FullPagesModePrintsAndRecordsOnlyFullPagesAndALaterPostingPrintsItsPageAgain) {
  PostFivePages();
  TDetailLedger* screen = Screen();
  _LedgerStruct book = BookOf("1001", 0);
  book.PrintMode = pmFullPages;
  EXPECT_EQ(PrintAsWorker(screen, book), 1);
  EXPECT_EQ(book.PageCount, 5);
  EXPECT_EQ(OpenedSheet->Printed.size(), 4u);
  EXPECT_EQ(StoredPages(), (std::vector<int>{1, 2, 3, 4}));

  // Nothing new: nothing printed, the records untouched.
  host->Sql("UPDATE QM_A_PAGES SET LogonName = 'earlier'");
  EXPECT_EQ(PrintAsWorker(screen, book), 0);
  EXPECT_EQ(book.LastPrinted, 4);
  EXPECT_EQ(OpenedSheet->Printed.size(), 4u);
  EXPECT_EQ(StoredLogon(2), "earlier");

  // A posting on 14 March sorts into page 3: pages 3 and 4 are printed and recorded again.
  Post({3, 14, 500, 1, "1001", "", "", "RMB", Currency(1)});
  EXPECT_EQ(PrintAsWorker(screen, book), 1);
  EXPECT_EQ(OpenedSheet->Printed.size(), 6u);
  EXPECT_EQ(CellOf(OpenedSheet->Printed[4], 2, 13), "1001 - 000 - 00 - 00 - 3");
  EXPECT_EQ(StoredLogon(2), "earlier");
  EXPECT_EQ(StoredLogon(3), "tester");
  EXPECT_EQ(StoredLogon(4), "tester");
}

TEST_P(DetailPrint, PrinterRefusingPageThreeRecordsPagesOneAndTwo) {
  PostFivePages();
  TDetailLedger* screen = Screen();
  _LedgerStruct book = BookOf("1001", 0);
  book.PrintMode = pmAllPages;
  OpenedSheet->FailPrintAt = 3;
  EXPECT_EQ(PrintAsWorker(screen, book), 0);
  EXPECT_EQ(StoredPages(), (std::vector<int>{1, 2}));
}

TEST_P(DetailPrint, PageRangesOfThePrintModes) {
  struct Case {
    int Mode, LastPrinted, PageCount, Page, First, Last;
  };
  for (const Case& c :
       {Case{0, 3, 5, 0, 4, 4}, Case{0, 4, 5, 0, 5, 4}, Case{1, 3, 5, 0, 4, 5}, Case{2, 3, 5, 0, 1, 5},
        Case{1, 0, 0, 0, 1, 0}, Case{-1, 3, 5, 0, 4, 5}, Case{7, 3, 5, 0, 1, 5}, Case{0, 3, 5, 2, 2, 2}}) {
    _LedgerStruct book;
    book.PrintMode = c.Mode;
    book.LastPrinted = c.LastPrinted;
    book.PageCount = c.PageCount;
    TPageRange range = LedgerPageRange(book, c.Page);
    EXPECT_EQ(range.First, c.First) << c.Mode << " " << c.LastPrinted;
    EXPECT_EQ(range.Last, c.Last) << c.Mode << " " << c.LastPrinted;
  }
}

TEST_P(DetailPrint, MissingSpreadsheetOrRefusedTemplateFailsWithAReasonAndKeepsTheTablePosition) {
  PostFivePages();
  TDetailLedger* screen = Screen();
  _LedgerStruct book = BookOf("1001", 0);
  book.PrintMode = pmAllPages;
  OpenedSheet.reset();
  EXPECT_EQ(PrintAsWorker(screen, book), 0);
  EXPECT_TRUE(StoredPages().empty());

  // The screen path through the host: a refused template is told to the user.
  screen->BuildLedger(screen->LedgerTable, screen->BookDataSet, screen->ADOQuery, &book, false);
  screen->LedgerTable->SetRecNo(30);
  host->Script.RejectedTemplates = {"明细帐.xlsx"};
  EXPECT_EQ(screen->OutputToExcel(screen->LedgerTable, &book, 2, false), 0);
  EXPECT_EQ(screen->LedgerTable->RecNo(), 30);
  EXPECT_FALSE(screen->LedgerTable->ControlsDisabled());
  ASSERT_FALSE(host->Messages.empty());
  EXPECT_NE(host->Messages.back().Text.Pos("明细帐.xlsx"), 0);
}

// An account that keeps sub-items, with lines on the empty sub-item and on 01: each book reads its
// own lines and keeps its own page records, also in the catalogue.
TEST_P(DetailPrint, TheBookOfTheEmptySubItemReadsOnlyItsOwnLinesAndPageRecords) {
  host->Sql("UPDATE QM_A_ITEM SET IsSub = 1 WHERE Id = '1001'");
  AddSubItem("1001", "01", "明细01");
  Opening("1001", "100");
  Opening("1001", "7", "0", "01");
  for (int i = 0; i < 30; ++i) Post({3, 1 + i, i + 1, 1, "1001", "", "", "RMB", Currency(1)});
  for (int i = 0; i < 55; ++i) Post({3, 1 + i / 2, 100 + i, 1, "1001", "01", "", "RMB", Currency(2)});
  TDetailLedger* screen = Screen();
  auto bookOf = [&](const char* sub) {
    _LedgerStruct book = BookOf("1001", 0, sub);
    book.BySubItem = true;
    book.PrintMode = pmFullPages;
    return book;
  };
  _LedgerStruct empty = bookOf(""), sub01 = bookOf("01");
  screen->BuildLedger(screen->OutputTable, screen->OutputSource, screen->OutputQuery, &empty, false);
  EXPECT_EQ(Lines(screen->OutputTable)[0], "1.1 1/1     上  年  结  转 | c8=1 c9=100");
  EXPECT_EQ(empty.PageCount, 2);

  // Each book records its own full pages; printing one leaves the other's records as they are.
  EXPECT_EQ(PrintAsWorker(screen, empty), 1);
  EXPECT_EQ(PrintAsWorker(screen, sub01), 1);
  host->Sql("UPDATE QM_A_PAGES SET LogonName = 'earlier'");
  EXPECT_EQ(PrintAsWorker(screen, empty), 0);
  EXPECT_EQ(PrintAsWorker(screen, sub01), 0);
  auto rows = host->Sql("SELECT Sub_Id, Page_No, LogonName FROM QM_A_PAGES ORDER BY Sub_Id, Page_No").Rows;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][0].AsString() + "/" + rows[0][1].AsString() + "/" + rows[0][2].AsString(), "/1/earlier");
  EXPECT_EQ(rows[2][0].AsString() + "/" + rows[2][1].AsString(), "01/2");

  // The catalogue shows each book's own last recorded page, and its book tab its own balance.
  OpenAccount(screen);
  ASSERT_EQ(screen->ItemDataSet->RecordCount(), 2);
  EXPECT_EQ(screen->ItemDataSet->FieldByName("Sub_Id")->AsString(), "");
  EXPECT_EQ(screen->ItemDataSet->FieldByName("Page_No")->AsInteger(), 1);
  screen->ItemDataSet->Next();
  EXPECT_EQ(screen->ItemDataSet->FieldByName("Page_No")->AsInteger(), 2);
  screen->ItemDataSet->First();
  screen->PageControl->SetActivePage(screen->BookSheet);
  screen->PageControlChange(screen->PageControl);
  screen->LedgerTable->First();
  EXPECT_EQ(screen->LedgerTable->FieldByName("Col_9")->AsCurrency(), Currency(100));
}

// Two records of one page (left by an older version) are replaced by one, and the book records
// again; a write that fails says why.
TEST_P(DetailPrint, RecordsOfAPageAreReplacedAndAFailedWriteSaysWhy) {
  PostFivePages();
  for (int copy = 0; copy < 2; ++copy)
    host->Sql(
        "INSERT INTO QM_A_PAGES (Inc, IsYear, Item, Sub_Id, Sec_Id, Curr_Id, Vou_Id, Page_No, LogonName) "
        "VALUES (1, 2008, '1001', '', '', '', '01', 2, 'older')");
  TDetailLedger* screen = Screen();
  _LedgerStruct book = BookOf("1001", 0);
  book.PrintMode = pmFullPages;
  EXPECT_EQ(PrintAsWorker(screen, book), 1);
  EXPECT_EQ(StoredPages(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(StoredLogon(2), "tester");
  // The stored fields of a page end: page 1 closes on 7 March within the month.
  auto page = host->Sql(
                      "SELECT IsMonth, IsDay, Vou_Id, Vou_No, Rec_No, IsTotal, Month6, Total0, Month7, Total6 "
                      "FROM QM_A_PAGES WHERE Page_No = 1")
                  .Rows;
  ASSERT_EQ(page.size(), 1u);
  std::vector<AnsiString> fields;
  for (const Variant& v : page[0])
    fields.push_back(v.IsBlank() ? AnsiString("null") : Currency::Parse(v.AsString()).ToString());
  EXPECT_EQ(fields, (std::vector<AnsiString>{"3", "7", "1", "25", "1", "0", "250", "250", "0", "0"}));

  // The table gone between printing and recording: the task's reason is the system's own.
  Post({3, 14, 500, 1, "1001", "", "", "RMB", Currency(1)});
  screen->KeepVoucherKinds(&book);
  screen->BuildLedger(screen->OutputTable, screen->OutputSource, screen->OutputQuery, &book, true);
  screen->OutputToExcel(screen->OutputTable, &book, 0, false);
  host->Sql("DROP TABLE QM_A_PAGES");
  try {
    screen->RecordPrintedPages(&book);
    ADD_FAILURE() << "the write did not fail";
  } catch (const std::exception& e) {
    EXPECT_EQ(AnsiString(e.what()).Pos("已満页打印记录没有写入: "), 1) << e.what();
  }
}

// Two screens record the same book at once: the second waits for the first and replaces its
// records, so each page keeps one.
TEST_P(DetailPrint, TwoRecordingTransactionsLeaveOneRecordAPage) {
  PostFivePages();
  TDetailLedger* first = Screen();
  TDetailLedger* second = Screen();
  _LedgerStruct book1 = BookOf("1001", 0), book2 = BookOf("1001", 0);
  book1.PrintMode = book2.PrintMode = pmFullPages;
  for (auto [screen, book] : {std::pair{first, &book1}, std::pair{second, &book2}}) {
    screen->BuildLedger(screen->OutputTable, screen->OutputSource, screen->OutputQuery, book, true);
    ASSERT_EQ(screen->OutputToExcel(screen->OutputTable, book, 0, false), 1);
  }
  TADOConnection connection(nullptr);
  connection.LoginPrompt = false;
  connection.SetConnectionString(host->ConnectionString());
  connection.Open();
  connection.BeginTrans();
  first->WritePageRecords(&connection, &book1);
  std::atomic<bool> recorded{false};
  std::thread other([&] {
    second->RecordPrintedPages(&book2);
    recorded = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(recorded);  // waiting for the first transaction
  connection.CommitTrans();
  other.join();
  EXPECT_EQ(StoredPages(), (std::vector<int>{1, 2, 3, 4}));
}

// A page that closes a month records the month end: IsTotal, the month's last day, the month sums
// moved into the year sums.
TEST_P(DetailPrint, ThePageRecordOfAMonthEnd) {
  PostRun("1001", 1, 25, "10", 1);
  Post({2, 3, 26, 1, "1001", "", "", "RMB", Currency(-4)});
  TDetailLedger* screen = Screen();
  _LedgerStruct book = BookOf("1001", 0);
  book.PrintMode = pmFullPages;
  EXPECT_EQ(PrintAsWorker(screen, book), 1);
  auto rows = host->Sql(
                      "SELECT IsMonth, IsDay, Vou_No, IsTotal, Month0, Month6, Total0, Total6, Total7, Sub_Id, "
                      "Curr_Id FROM QM_A_PAGES")
                  .Rows;
  ASSERT_EQ(rows.size(), 1u);
  std::vector<AnsiString> fields;
  for (const Variant& v : rows[0]) fields.push_back(v.IsBlank() ? AnsiString("null") : v.AsString());
  for (size_t i = 0; i < 9; ++i) fields[i] = Currency::Parse(fields[i]).ToString();
  EXPECT_EQ(fields, (std::vector<AnsiString>{"1", "31", "25", "1", "0", "0", "250", "250", "0", "", ""}));
}

// A book that shrinks after its pages were recorded keeps the records of the pages it no longer
// has; its last printed page then lies beyond its page count and nothing new is printed.
TEST_P(DetailPrint, ABookThatShrinksKeepsTheRecordsOfItsLostPages) {
  TDetailLedger* screen = Screen();
  _LedgerStruct book = PrintFourFullPages(screen);
  host->Sql("DELETE FROM QM_A_BOOKS WHERE Vou_No > 40");
  book.PrintMode = pmNewPages;
  EXPECT_EQ(PrintAsWorker(screen, book), 0);
  EXPECT_EQ(book.PageCount, 2);
  EXPECT_EQ(book.LastPrinted, 4);
  EXPECT_EQ(StoredPages(), (std::vector<int>{1, 2, 3, 4}));
}

// Page records that cannot be read: the pages get no record and count as before, so nothing is
// printed again.
TEST_P(DetailPrint, UnreadablePageRecordsRecordNothingAndKeepTheLastPrintedPage) {
  TDetailLedger* screen = Screen();
  _LedgerStruct book = PrintFourFullPages(screen);
  host->Sql("UPDATE QM_A_PAGES SET LogonName = 'earlier'");
  Post({3, 14, 500, 1, "1001", "", "", "RMB", Currency(1)});
  host->Script.FailStatement = [](const AnsiString& s) { return s.Pos("SELECT * FROM QM_A_PAGES") == 1; };
  EXPECT_EQ(PrintAsWorker(screen, book), 0);
  EXPECT_EQ(book.LastPrinted, 4);
  EXPECT_EQ(OpenedSheet->Printed.size(), 4u);
  EXPECT_EQ(StoredLogon(3), "earlier");
}

// The queue on the print worker's thread, its waits made instant.
class DetailQueue : public DetailPrint {
 protected:
  void SetUp() override {
    DetailPrint::SetUp();
    if (IsSkipped()) return;
    MakeWaitsInstant();
    host->Sql("UPDATE QM_A_ITEM SET IsSub = 1 WHERE Id = '1001'");
    int vouNo = 0;
    for (const char* sub : {"01", "02", "03"}) {
      AddSubItem("1001", sub, (AnsiString("明细") + sub).c_str());
      for (int i = 0; i < 30; ++i) Post({3, 1 + i / 2, ++vouNo, 1, "1001", sub, "", "RMB", Currency(5)});
    }
  }
  void TearDown() override {
    RestoreWaits();
    DetailPrint::TearDown();
  }

  // Opens account 1001 of 2008 and queues its three books.
  TDetailLedger* QueueThreeBooks() {
    TDetailLedger* screen = Screen();
    OpenAccount(screen);
    EXPECT_EQ(screen->ItemDataSet->RecordCount(), 3);
    screen->OutputType->SetItemIndex(pmNewPages);
    screen->BtnSelected->Click();
    screen->BtnAddTask->Click();
    EXPECT_EQ(screen->TaskList->Items()->Count(), 3);
    return screen;
  }

  template <class F>
  void PumpUntil(F done) {
    for (int i = 0; i < 3000 && !done(); ++i) CheckSynchronize(10);
    ASSERT_TRUE(done());
  }
};

TEST_P(DetailQueue, WorkerPrintsThreeQueuedBooksAndEmptiesTheQueue) {
  TDetailLedger* screen = QueueThreeBooks();
  screen->BtnStart->Click();
  screen->BtnStart->Click();  // a second start while the first is pending does nothing
  PumpUntil([&] { return screen->TaskList->Items()->Count() == 0 && !screen->Running; });
  EXPECT_EQ(host->ThreadsStarted, 1);
  EXPECT_EQ(OpenedSheet->Printed.size(), 6u);  // two pages each
  EXPECT_EQ(StoredPages(), (std::vector<int>{1, 1, 1}));
  EXPECT_FALSE(screen->BtnStart->Enabled());
  EXPECT_FALSE(screen->BtnStop->Enabled());
  EXPECT_EQ(CloseCalls, 1);
  delete screen;
}

TEST_P(DetailQueue, StoppingMidQueueLeavesTheRestWaitingAndAFailedBookStaysWithItsError) {
  TDetailLedger* screen = QueueThreeBooks();
  OpenedSheet->FailPrintAt = 2;  // the first book's second page
  screen->BtnStart->Click();
  PumpUntil([&] { return OpenedSheet->PrintCalls >= 2; });
  screen->BtnStop->Click();
  // Start comes back at once; pressed while the worker finishes its book, it starts no other.
  EXPECT_TRUE(screen->Running);
  EXPECT_TRUE(screen->BtnStart->Enabled());
  screen->BtnStart->Click();
  PumpUntil([&] { return !screen->Running; });
  EXPECT_EQ(host->ThreadsStarted, 1);
  host->WaitForThreads();
  TListItem* failed = screen->TaskList->Items()->Item(0);
  EXPECT_EQ(screen->TaskState(failed), ptsFailed);
  EXPECT_EQ(failed->SubItems()->Strings(0), "打印失败: 打印机拒绝了打印");
  EXPECT_EQ(screen->TaskList->Items()->Count(), 3);
  EXPECT_EQ(screen->TaskState(screen->TaskList->Items()->Item(1)), ptsWaiting);
  EXPECT_TRUE(screen->BtnStart->Enabled());
  EXPECT_EQ(StoredPages(), (std::vector<int>{1}));
  // A failed task may be deleted.
  screen->TaskList->SetSelected(failed);
  EXPECT_EQ(host->ToolState(screen, tbDelete), true);
  screen->DeleteClick();
  EXPECT_EQ(screen->TaskList->Items()->Count(), 2);
  delete screen;
}

TEST_P(DetailQueue, ClosingTheScreenWhileTheWorkerPrintsWaitsForItAndLeavesNoThread) {
  TDetailLedger* screen = QueueThreeBooks();
  screen->BtnStart->Click();
  PumpUntil([&] { return OpenedSheet->PrintCalls >= 1; });
  delete screen;
  // The book in hand was finished, both its pages printed and its full page recorded, before the
  // screen went; no book was begun after the stop.
  EXPECT_EQ(OpenedSheet->PrintCalls, 2);
  EXPECT_EQ(StoredPages(), (std::vector<int>{1}));
  host->WaitForThreads();
  EXPECT_EQ(OpenedSheet->PrintCalls, 2);
}

TEST_P(DetailQueue, ClosingRightAfterStartStopsAWorkerThatHasNotBegun) {
  TDetailLedger* screen = QueueThreeBooks();
  screen->BtnStart->Click();
  delete screen;
  host->WaitForThreads();
  EXPECT_EQ(host->ThreadsStarted, 1);
  EXPECT_EQ(OpenCalls, 0);
  EXPECT_EQ(OpenedSheet->PrintCalls, 0);
}

// A host that cannot start the worker: the reason is shown, Start comes back, the screen closes.
TEST_P(DetailQueue, AWorkerTheHostCannotStartLeavesTheQueueStartable) {
  TDetailLedger* screen = QueueThreeBooks();
  screen->OnRunThread = [](TObject*, void*, TThreadProcedure) { throw Exception("没有空闲的线程"); };
  screen->BtnStart->Click();
  ASSERT_FALSE(host->Messages.empty());
  EXPECT_EQ(host->Messages.back().Text, "打印任务没有开始: 没有空闲的线程");
  EXPECT_TRUE(screen->BtnStart->Enabled());
  EXPECT_EQ(screen->TaskList->Items()->Count(), 3);
  delete screen;
}

// The user opens accounts, ticks and clears the catalogue and looks at books on the screen while
// the worker prints ten books: every book comes out whole, with the voucher kinds it was queued
// with (run under ThreadSanitizer, the screen and the worker share nothing unguarded).
TEST_P(DetailQueue, TheUserOpensAccountsAndChangesTheSelectionWhileTenBooksPrint) {
  int vouNo = 1000;
  for (int s = 4; s <= 10; ++s) {
    AnsiString sub = s < 10 ? "0" + IntToStr(s) : IntToStr(s);
    AddSubItem("1001", sub.c_str(), ("明细" + sub).c_str());
    for (int i = 0; i < 4; ++i) Post({3, 1 + i, ++vouNo, 1, "1001", sub, "", "RMB", Currency(5)});
  }
  AddAccount("6602", "管理费用", 4, true);
  for (const char* sub : {"01", "02"}) {
    AddSubItem("6602", sub, "费用", sub[1] - '0');
    Post({1, 5, ++vouNo, 1, "6602", sub, "", "RMB", Currency(8)});
  }
  TDetailLedger* screen = Screen();
  OpenAccount(screen, "1001");
  ASSERT_EQ(screen->ItemDataSet->RecordCount(), 10);
  screen->OutputType->SetItemIndex(pmAllPages);
  screen->BtnSelected->Click();
  screen->BtnAddTask->Click();
  ASSERT_EQ(screen->TaskList->Items()->Count(), 10);
  screen->BtnStart->Click();
  int rounds = WorkOnTheScreenUntilTheQueueIsDone(
      screen, [&](int round) { OpenAccount(screen, round % 2 == 0 ? "6602" : "1001"); });
  EXPECT_GE(rounds, 2);
  host->WaitForThreads();
  EXPECT_EQ(screen->TaskList->Items()->Count(), 0);
  // Books 01 to 03 have two pages, 04 to 10 one.
  ASSERT_EQ(OpenedSheet->Printed.size(), 13u);
  for (const auto& page : OpenedSheet->Printed) EXPECT_EQ(CellOf(page, 8, 3), "记");
  EXPECT_EQ(StoredPages(), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(CloseCalls, 1);
  delete screen;
}

// The general ledger's queue, printing into the recording spreadsheet of the stand-in library.
class GeneralQueue : public StandInLibraryTest {
 protected:
  void SetUp() override {
    StandInLibraryTest::SetUp();
    if (IsSkipped()) return;
    MakeWaitsInstant();
    host->Settings["ZELModule.LedgerFormat"] = "GeneralLedger.FileName=总帐.xlsx\nGeneralLedger.Sheet=总帐";
  }
  void TearDown() override {
    RestoreWaits();
    StandInLibraryTest::TearDown();
  }
};

// The user changes the year, ticks and clears the catalogue and looks at books while the worker
// prints ten general-ledger books: each comes out whole, with the year and texts it was queued with.
TEST_P(GeneralQueue, TheUserOpensAccountsAndChangesTheSelectionWhileTenBooksPrint) {
  for (int i = 0; i < 10; ++i) {
    AnsiString item = IntToStr(3001 + i);
    AddAccount(item.c_str(), "科目", 0);
    Opening(item, "1");
    for (int n = 1; n <= (i == 4 ? 45 : 3); ++n) AddSummary({2, 1 + n % 28, n, "01", n, n, item, "1", "0", 1});
  }
  host->Sql(
      "INSERT INTO QM_A_GENERAL (Inc, IsYear, IsMonth, Sum_No, Vou_Id, Begin_No, End_No, Item) "
      "VALUES (1, 2009, 1, 1, '01', 1, 1, '3001')");
  host->Sql(
      "INSERT INTO QM_A_BALANCE (Inc, IsYear, ItemList, Item, Sub_Id, Sec_Id, Curr_Id) "
      "VALUES (1, 2009, '3002', '3002', '', '', 'RMB')");
  auto* screen = host->CreateScreen<TGeneralLedger>();
  screen->OnLoadLibrary = [](const AnsiString&) { return reinterpret_cast<HMODULE>(dlopen(nullptr, RTLD_NOW)); };
  ASSERT_EQ(screen->ItemDataSet->RecordCount(), 10);
  screen->BtnSelected->Click();
  screen->BtnAddTask->Click();
  ASSERT_EQ(screen->TaskList->Items()->Count(), 10);
  screen->BtnStart->Click();
  int rounds = WorkOnTheScreenUntilTheQueueIsDone(screen, [&](int round) {
    const char* year = round % 2 == 0 ? "2009" : "2008";
    host->Script.ModalAnswers.push_back([year](TCustomForm* form) {
      auto* dialog = static_cast<TGeneralOpen*>(form);
      dialog->YearList->SetItemIndex(dialog->YearList->Items()->IndexOf(year));
      return mrOk;
    });
    screen->OpenClick();
  });
  EXPECT_GE(rounds, 2);
  host->WaitForThreads();
  EXPECT_EQ(screen->TaskList->Items()->Count(), 0);
  // The fifth book has two pages.
  ASSERT_EQ(OpenedSheet->Printed.size(), 11u);
  for (const auto& page : OpenedSheet->Printed) {
    EXPECT_EQ(CellOf(page, 5, 1), "2008年");
    EXPECT_EQ(CellOf(page, 8, 4).Pos("记帐凭证 "), 1);
  }
  EXPECT_EQ(CellOf(OpenedSheet->Printed[5], 2, 8), "3005 - 2");
  EXPECT_EQ(CloseCalls, 1);
  delete screen;
}

ZEL_INSTANTIATE_BOTH_SERVERS(DetailPrint);
ZEL_INSTANTIATE_BOTH_SERVERS(DetailQueue);
ZEL_INSTANTIATE_BOTH_SERVERS(GeneralQueue);

}  // namespace
}  // namespace bookstest
