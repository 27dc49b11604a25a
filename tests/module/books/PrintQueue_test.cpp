// Printing the detail ledger: the cells of a printed page, the page ranges of the print modes,
// page records written only for pages that were printed (and lowered when a printed month
// changed), and the print worker working off a queue of books while the screen stays usable.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>

#include "books/Detailledgeropens.h"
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

class DetailPrint : public BooksTest {
 protected:
  void SetUp() override {
    BooksTest::SetUp();
    if (IsSkipped()) return;
    OpenedSheet = NewRecordingSheet();
    OpenCalls = CloseCalls = 0;
    host->Settings["ZELModule.LedgerFormat"] = "DetailedLedger.FileName=明细帐.xlsx\nDetailedLedger.Sheet=Sheet1";
    AddAccount("1001", "现金", 0);
  }
  void TearDown() override {
    OpenedSheet.reset();
    BooksTest::TearDown();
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

  // What the print worker does for one task, on this thread.
  int PrintAsWorker(TDetailLedger* screen, _LedgerStruct& book) {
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
  for (const Case& c : {Case{0, 3, 5, 0, 4, 4}, Case{0, 4, 5, 0, 5, 4}, Case{1, 3, 5, 0, 4, 5}, Case{2, 3, 5, 0, 1, 5},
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

// The queue on the print worker's thread, its waits made instant.
class DetailQueue : public DetailPrint {
 protected:
  void SetUp() override {
    DetailPrint::SetUp();
    if (IsSkipped()) return;
    SetTickCountSource([this] { return static_cast<DWORD>(Ticks.load()); });
    SetSleepHandler([this](DWORD ms) {
      Ticks += ms;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    host->Sql("UPDATE QM_A_ITEM SET IsSub = 1 WHERE Id = '1001'");
    int vouNo = 0;
    for (const char* sub : {"01", "02", "03"}) {
      AddSubItem("1001", sub, (AnsiString("明细") + sub).c_str());
      for (int i = 0; i < 30; ++i) Post({3, 1 + i / 2, ++vouNo, 1, "1001", sub, "", "RMB", Currency(5)});
    }
  }
  void TearDown() override {
    SetTickCountSource(nullptr);
    SetSleepHandler(nullptr);
    DetailPrint::TearDown();
  }

  // Opens account 1001 of 2008 and queues its three books.
  TDetailLedger* QueueThreeBooks() {
    TDetailLedger* screen = Screen();
    host->Script.ModalAnswers.push_back([](TCustomForm* form) {
      auto* dialog = static_cast<TDetailLedgerOpen*>(form);
      dialog->YearList->SetItemIndex(dialog->YearList->Items()->IndexOf("2008"));
      dialog->YearListChange(dialog->YearList);
      return mrOk;
    });
    screen->OpenClick();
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
  std::atomic<long long> Ticks{100000};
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
  PumpUntil([&] { return !screen->Running; });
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
  host->WaitForThreads();
  // Only whole books that were printed have records; the rest were never started.
  std::vector<int> pages = StoredPages();
  EXPECT_LE(pages.size(), 3u);
  for (int page : pages) EXPECT_EQ(page, 1);
}

TEST_P(DetailQueue, ClosingRightAfterStartStopsAWorkerThatHasNotBegun) {
  TDetailLedger* screen = QueueThreeBooks();
  screen->BtnStart->Click();
  delete screen;
  host->WaitForThreads();
  EXPECT_LE(OpenedSheet->PrintCalls, 2);
}

ZEL_INSTANTIATE_BOTH_SERVERS(DetailPrint);
ZEL_INSTANTIATE_BOTH_SERVERS(DetailQueue);

}  // namespace
}  // namespace bookstest
