// The general ledger: its book built from the account summaries (against a book worked out by
// hand, and at page breaks), the screen's catalogue, book tab and queue, and its printing into the
// general-ledger template, from the screen and by the print worker.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "books/Generalledgers.h"
#include "books/Generalopens.h"
#include "module/books/BooksFixture.h"
#include "vcl/Threads.h"
#include "winapi/Time.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace bookstest {
namespace {

using Lines_t = std::vector<std::string>;

class GeneralLedgerTest : public BooksTest {
 protected:
  void SetUp() override {
    BooksTest::SetUp();
    if (IsSkipped()) return;
    host->Sql(
        "INSERT INTO QM_A_VOUCHER (Inc, Id, Name, ForShort, LockYear, LockMonth) VALUES (1, '02', '收款凭证', '收', "
        "2007, 12)");
    host->Settings["ZELModule.LedgerFormat"] = "GeneralLedger.FileName=总帐.xlsx\nGeneralLedger.Sheet=总帐";
    AddAccount("1001", "现金", 0);
    AddAccount("2202", "应付帐款", 0);
  }

  TGeneralLedger* Screen() { return host->CreateScreen<TGeneralLedger>(); }
  _LedgerStruct GeneralBook(const AnsiString& item) {
    _LedgerStruct book = BookOf(item, 6);
    book.ItemText = item == "1001" ? "现金" : "应付帐款";
    return book;
  }
  Lines_t Build(TGeneralLedger* screen, _LedgerStruct& book) {
    int result = screen->BuildLedger(screen->LedgerTable, screen->BookDataSet, screen->ADOQuery, &book, false);
    EXPECT_EQ(result, screen->LedgerTable->IsEmpty() ? 0 : 1);
    return Lines(screen->LedgerTable);
  }

  // Openings, January and two later months, two voucher kinds, two summaries a month; every posted
  // voucher is in a summary.
  void PostFixture() {
    Opening("1001", "1000");
    Opening("2202", "-500");
    const Entry entries[] = {
        {1, 5, 1, 1, "1001", "", "", "RMB", Currency::Parse("300")},
        {1, 9, 2, 1, "1001", "", "", "RMB", Currency::Parse("-120.5")},
        {1, 20, 1, 1, "1001", "", "", "RMB", Currency::Parse("50"), {}, "摘要", "张三", "02"},
        {3, 2, 1, 1, "1001", "", "", "RMB", Currency::Parse("0.01")},
        {3, 15, 2, 1, "1001", "", "", "RMB", Currency::Parse("-2000")},
        {3, 15, 2, 2, "2202", "", "", "RMB", Currency::Parse("-100")},
        {3, 28, 1, 1, "1001", "", "", "RMB", Currency::Parse("-0.02"), {}, "摘要", "张三", "02"},
        {5, 10, 1, 1, "1001", "", "", "RMB", Currency::Parse("1234.56")},
        {5, 11, 1, 1, "1001", "", "", "RMB", Currency::Parse("0.03"), {}, "摘要", "张三", "02"},
    };
    for (const Entry& e : entries) {
      Post(e);
      Posted[e.Item.c_str()] += e.Amount;
    }
    AddSummary({1, 9, 1, "01", 1, 2, "1001", "300", "120.5", 2});
    AddSummary({1, 20, 2, "02", 1, 1, "1001", "50", "0", 1});
    AddSummary({3, 15, 1, "01", 1, 2, "1001", "0.01", "2000", 2});
    AddSummary({3, 15, 1, "01", 1, 2, "2202", "0", "100", 1});
    AddSummary({3, 28, 2, "02", 1, 1, "1001", "0", "0.02", 1});
    AddSummary({5, 10, 1, "01", 1, 1, "1001", "1234.56", "0", 1});
    AddSummary({5, 11, 2, "02", 1, 1, "1001", "0.03", "0", 1});
  }
  std::map<std::string, Currency> Posted;

  // n summaries of 1.00 debit each in `month`, numbered from 1.
  void SummaryRun(const AnsiString& item, int month, int n) {
    for (int i = 1; i <= n; ++i) AddSummary({month, 1 + i % 28, i, "01", i, i, item, "1", "0", 1});
  }
};

TEST_P(GeneralLedgerTest, BookOfTheFixtureEqualsTheBookWorkedOutByHand) {
  PostFixture();
  TGeneralLedger* screen = Screen();
  _LedgerStruct cash = GeneralBook("1001");
  EXPECT_EQ(Build(screen, cash), (Lines_t{
                                     "1.1 1/1     上  年  结  转 | c3=1 c4=1000",
                                     "1.2 1/9 01/1 记帐凭证 1 - 2 号 | c0=2 c1=300 c2=120.5",
                                     "1.3 1/20 02/2 收款凭证 1 - 1 号 | c0=1 c1=50 c2=0 c3=1 c4=1229.5",
                                     "1.4 1/31   本 月 合 计 | c1=350 c2=120.5",
                                     "1.5 3/15 01/1 记帐凭证 1 - 2 号 | c0=2 c1=0.01 c2=2000",
                                     "1.6 3/28 02/2 收款凭证 1 - 1 号 | c0=1 c1=0 c2=0.02 c3=2 c4=770.51",
                                     "1.7 3/31   本 月 合 计 | c1=0.01 c2=2000.02",
                                     "1.8 3/31   本 月 累 计 | c1=350.01 c2=2120.52",
                                     "1.9 5/10 01/1 记帐凭证 1 - 1 号 | c0=1 c1=1234.56 c2=0",
                                     "1.10 5/11 02/2 收款凭证 1 - 1 号 | c0=1 c1=0.03 c2=0 c3=1 c4=464.08",
                                     "1.11 5/31   本 月 合 计 | c1=1234.59",
                                     "1.12 5/31   本 月 累 计 | c1=1584.6 c2=2120.52",
                                 }));
  EXPECT_EQ(cash.PageCount, 1);

  // A credit account whose year begins in March shows both total lines for its first month.
  _LedgerStruct payable = GeneralBook("2202");
  EXPECT_EQ(Build(screen, payable), (Lines_t{
                                        "1.1 1/1     上  年  结  转 | c3=2 c4=500",
                                        "1.2 3/15 01/1 记帐凭证 1 - 2 号 | c0=1 c1=0 c2=100 c3=2 c4=600",
                                        "1.3 3/31   本 月 合 计 | c2=100",
                                        "1.4 3/31   本 月 累 计 | c2=100",
                                    }));

  // The year-end balance of each book is the account's Amt_12, and the openings plus the postings.
  for (auto [item, expected] : {std::pair{"1001", Currency::Parse("464.08")}, std::pair{"2202", Currency(-600)}}) {
    auto rows =
        host->Sql("SELECT SUM(Amt_0), SUM(Amt_12) FROM QM_A_BALANCE WHERE Inc = 1 AND IsYear = 2008 AND Item = ?",
                  {Variant(item)})
            .Rows;
    Currency amt12 = Currency::Parse(rows[0][1].AsString());
    EXPECT_EQ(amt12, expected) << item;
    EXPECT_EQ(Currency::Parse(rows[0][0].AsString()) + Posted[item], expected) << item;
  }
}

TEST_P(GeneralLedgerTest, PageBreaksCarryTheTotalsAndTheLastMonthEndsWithItsTotals) {
  TGeneralLedger* screen = Screen();
  struct Case {
    const char* Name;
    int Opening;                                        // 0: none
    int March, April;                                   // summaries in the months
    std::vector<std::pair<int, std::string>> Expected;  // line index (from 0) and the line
    int Pages;
  };
  const Case cases[] = {
      // No opening: 40 body lines, then the carry within March.
      {"mid-month",
       0,
       45,
       0,
       {{0, "1.1 3/2 01/1 记帐凭证 1 - 1 号 | c0=1 c1=1 c2=0"},
        {40, "1.41 3/13                 过  次  页 | c1=40"},
        {41, "2.1 3/13                 承  前  页 | c1=40 c3=1 c4=40"},
        {46, "2.6 3/18 01/45 记帐凭证 45 - 45 号 | c0=1 c1=1 c2=0 c3=1 c4=45"},
        {47, "2.7 3/31   本 月 合 计 | c1=45"},
        {48, "2.8 3/31   本 月 累 计 | c1=45"}},
       2},
      // The month's last summary on line 40, more months follow.
      {"month end",
       0,
       40,
       2,
       {{40, "1.41 3/31   本 月 合 计   过  次  页 | c1=40"},
        {41, "2.1 3/13   本 月 累 计   承  前  页 | c1=40 c3=1 c4=40"},
        {42, "2.2 4/2 01/1 记帐凭证 1 - 1 号 | c0=1 c1=1 c2=0"},
        {45, "2.5 4/30   本 月 累 计 | c1=42"}},
       2},
      // The book's last summary on line 40 (after the opening line): its month's totals go over.
      {"book end",
       5,
       39,
       0,
       {{40, "1.41 3/31   本 月 合 计   过  次  页 | c1=39"},
        {41, "2.1 3/12   本 月 累 计   承  前  页 | c1=39 c3=1 c4=44"}},
       2},
  };
  for (const Case& c : cases) {
    host->Sql("DELETE FROM QM_A_GENERAL");
    host->Sql("DELETE FROM QM_A_BALANCE");
    if (c.Opening) Opening("1001", IntToStr(c.Opening).c_str());
    SummaryRun("1001", 3, c.March);
    SummaryRun("1001", 4, c.April);
    _LedgerStruct book = GeneralBook("1001");
    Lines_t lines = Build(screen, book);
    EXPECT_EQ(book.PageCount, c.Pages) << c.Name;
    for (const auto& [index, line] : c.Expected) {
      ASSERT_LT(static_cast<size_t>(index), lines.size()) << c.Name;
      EXPECT_EQ(lines[index], line) << c.Name << " line " << index;
    }
    if (std::string(c.Name) == "book end") {
      EXPECT_EQ(lines.size(), 42u);
    }
  }
}

// A January whose last summary is line 40: the foot line closes the month and the next page
// opens with the January carry-in text, carrying the year's (January's) totals.
TEST_P(GeneralLedgerTest, JanuaryEndingOnAPageBreakCarriesItsMonthTotal) {
  TGeneralLedger* screen = Screen();
  SummaryRun("1001", 1, 40);
  SummaryRun("1001", 2, 1);
  _LedgerStruct book = GeneralBook("1001");
  Lines_t lines = Build(screen, book);
  ASSERT_GE(lines.size(), 43u);
  EXPECT_EQ(lines[40], "1.41 1/31   本 月 合 计   过  次  页 | c1=40");
  EXPECT_EQ(lines[41], "2.1 1/13   本 月 合 计   承  前  页 | c1=40 c3=1 c4=40");
  EXPECT_EQ(lines[42], "2.2 2/2 01/1 记帐凭证 1 - 1 号 | c0=1 c1=1 c2=0 c3=1 c4=41");
}

TEST_P(GeneralLedgerTest, EmptyBooksAndAnUnknownVoucherKind) {
  TGeneralLedger* screen = Screen();
  _LedgerStruct book = GeneralBook("1001");
  EXPECT_TRUE(Build(screen, book).empty());
  EXPECT_EQ(book.PageCount, 0);

  Opening("1001", "0.01");
  EXPECT_EQ(Build(screen, book), (Lines_t{"1.1 1/1     上  年  结  转 | c3=1 c4=0.01"}));

  // A kind the screen did not list when it was created: the text begins with a blank. A zero
  // balance is 平.
  host->Sql(
      "INSERT INTO QM_A_VOUCHER (Inc, Id, Name, ForShort, LockYear, LockMonth) VALUES (1, '09', '转帐', '转', 2007, "
      "12)");
  AddSummary({2, 3, 1, "09", 4, 7, "1001", "0", "0.01", 4});
  TGeneralLedger* fresh = Screen();
  EXPECT_EQ(Build(screen, book)[1], "1.2 2/3 09/1  4 - 7 号 | c0=4 c1=0 c2=0.01 c3=3 c4=0");
  EXPECT_EQ(Build(fresh, book)[1], "1.2 2/3 09/1 转帐 4 - 7 号 | c0=4 c1=0 c2=0.01 c3=3 c4=0");
}

TEST_P(GeneralLedgerTest, ScreenListsTheYearsAccountsShowsABookAndQueuesItsYear) {
  PostFixture();
  AddAccount("1002", "银行存款", 0);
  // Balance rows in 2008, but neither an opening balance nor a summary.
  Post({3, 4, 7, 1, "1002", "", "", "RMB", Currency(5)});
  Post({3, 4, 7, 2, "1002", "", "", "RMB", Currency(-5)});
  // A later year with summaries, offered by the year dialog.
  host->Sql(
      "INSERT INTO QM_A_GENERAL (Inc, IsYear, IsMonth, Sum_No, Vou_Id, Begin_No, End_No, Item) "
      "VALUES (1, 2009, 1, 1, '01', 1, 1, '1001')");
  TGeneralLedger* screen = Screen();
  EXPECT_EQ(screen->Year, 2008);
  EXPECT_EQ(screen->Caption(), "ZEL     2008 年度");
  EXPECT_EQ(screen->GeneralOpen->Caption(), "总帐 - 2008年度");
  EXPECT_EQ(screen->ItemDataSet->RecordCount(), 3);
  EXPECT_EQ(screen->ItemDataSet->FieldByName("Item")->AsString(), "1001");
  EXPECT_EQ(host->ToolState(screen, tbPrinter), true);

  // The book tab builds the current account's book.
  screen->PageControl->SetActivePage(screen->BookSheet);
  screen->PageControlChange(screen->PageControl);
  EXPECT_EQ(screen->LedgerTable->RecordCount(), 12);
  EXPECT_EQ(screen->PageList->Items()->Strings(0), "共 1 页");
  EXPECT_EQ(screen->LabelItems->Caption(), "1001 现金");
  EXPECT_EQ(host->ToolState(screen, tbPrinter), true);

  // An account with no page: only "全部页面", nothing to print.
  screen->PageControl->SetActivePage(screen->ItemSheet);
  screen->PageControlChange(screen->PageControl);
  screen->ItemDataSet->Locate("Item", Variant("1002"));
  screen->PageControl->SetActivePage(screen->BookSheet);
  screen->PageControlChange(screen->PageControl);
  EXPECT_TRUE(screen->LedgerTable->IsEmpty());
  EXPECT_EQ(screen->PageList->Items()->Count(), 1);
  EXPECT_EQ(screen->PageList->Items()->Strings(0), "全部页面");
  EXPECT_EQ(host->ToolState(screen, tbPrinter), false);

  // A task queued for 2008 keeps its year after the screen moved to 2009.
  screen->PageControl->SetActivePage(screen->ItemSheet);
  screen->PageControlChange(screen->PageControl);
  screen->ItemDataSet->First();
  screen->ItemDataSet->Edit();
  screen->ItemDataSet->FieldByName("IsSelected")->SetAsBoolean(true);
  screen->ItemDataSet->Post();
  screen->BtnAddTask->Click();
  ASSERT_EQ(screen->TaskList->Items()->Count(), 1);
  TListItem* task = screen->TaskList->Items()->Item(0);
  EXPECT_EQ(task->Caption(), "2008 年度  1001 现金");
  EXPECT_EQ(task->SubItems()->Strings(1), "标准格式打印");
  host->Script.ModalAnswers.push_back([](TCustomForm* form) {
    auto* dialog = static_cast<TGeneralOpen*>(form);
    dialog->YearList->SetItemIndex(dialog->YearList->Items()->IndexOf("2009"));
    return mrOk;
  });
  screen->OpenClick();
  EXPECT_EQ(screen->Year, 2009);
  EXPECT_TRUE(screen->ItemDataSet->IsEmpty());
  EXPECT_EQ(static_cast<_LedgerStruct*>(task->Data)->Year, 2008);

  // The catalogue prints as a grid with the year.
  screen->PrintCurrent(true);
  ASSERT_FALSE(host->Prints.empty());
  EXPECT_EQ(host->Prints.back().Title, "ZEL目录");
  EXPECT_EQ(host->Prints.back().Subtitle, "年度: 2009 年度");
  EXPECT_TRUE(host->Prints.back().Preview);
  delete screen;
}

// Printing: the recording spreadsheet from the screen, the shipped template by the worker.
class GeneralPrint : public GeneralLedgerTest {
 protected:
  void SetUp() override {
    GeneralLedgerTest::SetUp();
    if (IsSkipped()) return;
    folder = std::filesystem::temp_directory_path() /
             ("zel-general-" + std::to_string(::getpid()) + "-" + zeltest::ServerName(GetParam()));
    std::filesystem::create_directories(folder);
    SetSpreadsheetTemplateFolder(ZEL_TEMPLATE_DIR);
    printer = std::make_shared<KeepingPrinter>(folder.string());
    previous = SetSheetPrinter(printer);
    MakeWaitsInstant();
  }
  void TearDown() override {
    RestoreWaits();
    if (printer) SetSheetPrinter(previous);
    std::filesystem::remove_all(folder);
    GeneralLedgerTest::TearDown();
  }
  TGeneralLedger* WorkerScreen() {
    TGeneralLedger* screen = Screen();
    screen->OnLoadLibrary = [](const AnsiString& name) {
      EXPECT_EQ(name, "OleExcelControl.dll");
      return reinterpret_cast<HMODULE>(dlopen(OLEEXCEL_LIBRARY, RTLD_NOW | RTLD_LOCAL));
    };
    return screen;
  }
  template <class F>
  void PumpUntil(F done) {
    for (int i = 0; i < 6000 && !done(); ++i) CheckSynchronize(10);
    ASSERT_TRUE(done());
  }
  void QueueAll(TGeneralLedger* screen) {
    screen->BtnSelected->Click();
    screen->BtnAddTask->Click();
  }
  size_t PageRecords() { return host->Sql("SELECT Page_No FROM QM_A_PAGES").Rows.size(); }

  std::filesystem::path folder;
  std::shared_ptr<KeepingPrinter> printer;
  std::shared_ptr<TSheetPrinter> previous;
};

TEST_P(GeneralPrint, BookTabPrintsAndPreviewsThePageOfTheCurrentLine) {
  Opening("1001", "-3");
  SummaryRun("1001", 3, 45);
  TGeneralLedger* screen = Screen();
  auto sheet = NewRecordingSheet();
  host->Script.ExcelObject = Variant::Dispatch(sheet);
  screen->PageControl->SetActivePage(screen->BookSheet);
  screen->PageControlChange(screen->PageControl);
  screen->LedgerTable->Locate("Page_No;Rec_No", std::vector<Variant>{Variant(2), Variant(3)});
  screen->PrintCurrent(false);
  ASSERT_EQ(sheet->Printed.size(), 1u);
  const auto& page = sheet->Printed[0];
  EXPECT_EQ(CellOf(page, 2, 3), "1001  现金");
  EXPECT_EQ(CellOf(page, 5, 1), "2008年");
  EXPECT_EQ(CellOf(page, 2, 8), "1001 - 2");
  EXPECT_EQ(CellOf(page, 7, 4), "                承  前  页");
  EXPECT_EQ(CellOf(page, 7, 6), "39");
  EXPECT_EQ(CellOf(page, 7, 8), "借");
  EXPECT_EQ(CellOf(page, 7, 9), "36");
  EXPECT_EQ(CellOf(page, 8, 1), "#3");
  EXPECT_EQ(CellOf(page, 8, 3), "#40");
  EXPECT_EQ(CellOf(page, 8, 4), "记帐凭证 40 - 40 号");
  EXPECT_EQ(CellOf(page, 8, 5), "1");
  EXPECT_EQ(CellOf(page, 8, 7), "");  // a zero credit stays empty
  EXPECT_EQ(CellOf(page, 14, 4), "  本 月 合 计");
  EXPECT_EQ(CellOf(page, 15, 4), "  本 月 累 计");
  EXPECT_EQ(CellOf(page, 16, 4), "");
  auto has = [&](const char* rule) {
    return std::count(sheet->Borders.begin(), sheet->Borders.end(), AnsiString(rule)) > 0;
  };
  EXPECT_TRUE(has("A46:I46 4 Weight=2"));
  EXPECT_TRUE(has("A7:I7 4 LineStyle=9"));     // the carry line, a summary follows
  EXPECT_FALSE(has("A14:I14 4 LineStyle=9"));  // month total followed by the year-to-date line
  EXPECT_TRUE(has("A15:I15 4 LineStyle=9"));   // the end of the book
  EXPECT_FALSE(has("A47:I47 4 Weight=1"));
  EXPECT_EQ(screen->LedgerTable->FieldByName("Rec_No")->AsInteger(), 3);  // back on its line

  // Preview shows the page of the current line and prints nothing.
  screen->LedgerTable->First();
  screen->PrintCurrent(true);
  EXPECT_EQ(sheet->Printed.size(), 1u);
  EXPECT_EQ(CellOf(sheet->Cells, 2, 8), "1001 - 1");
  EXPECT_EQ(host->ExcelCalls.back().Action, "Preview");
  EXPECT_EQ(host->TemplateChecks.back(), "总帐.xlsx");
  EXPECT_EQ(PageRecords(), 0u);
}

TEST_P(GeneralPrint, WorkerPrintsTenQueuedBooksEveryPageAndClosesTheSpreadsheet) {
  for (int i = 0; i < 10; ++i) {
    AnsiString item = IntToStr(3001 + i);
    AddAccount(item.c_str(), "科目", 0);
    Opening(item, "1");
    SummaryRun(item, 2, i == 4 ? 45 : 1);  // the fifth book has two pages
  }
  TGeneralLedger* screen = WorkerScreen();
  ASSERT_EQ(screen->ItemDataSet->RecordCount(), 10);
  QueueAll(screen);
  ASSERT_EQ(screen->TaskList->Items()->Count(), 10);
  screen->BtnStart->Click();
  PumpUntil([&] { return screen->TaskList->Items()->Count() == 0 && !screen->Running; });
  EXPECT_EQ(printer->Kept.size(), 11u);
  EXPECT_EQ(ReadCells(printer->Kept[5])["H2"], "'3005 - 2'");
  EXPECT_EQ(VarType(screen->ExcelApp), varEmpty);  // closed through CloseOleExcel
  EXPECT_EQ(PageRecords(), 0u);
  delete screen;
}

TEST_P(GeneralPrint, PrinterFailingOnPageThreeOfFiveFailsTheTask) {
  Opening("1001", "1");
  for (int m = 2; m <= 6; ++m) SummaryRun("1001", m, 30);
  TGeneralLedger* screen = WorkerScreen();
  _LedgerStruct book = GeneralBook("1001");
  screen->BuildLedger(screen->OutputTable, screen->OutputSource, screen->OutputQuery, &book, true);
  ASSERT_EQ(book.PageCount, 5);
  printer->FailAt = 3;
  EXPECT_EQ(screen->OutputToExcel(screen->OutputTable, &book, 0, false), 0);
  EXPECT_EQ(printer->Kept.size(), 2u);
  CloseSpreadsheet(screen->ExcelApp);  // opened on this thread; the worker opens its own

  // Through the queue: the task stays, failed, with the printer's reason.
  printer->Calls = 0;
  screen->ItemDataSet->Locate("Item", Variant("1001"));
  screen->AddTask(screen->ItemDataSet);
  screen->BtnStart->Click();
  PumpUntil([&] { return !screen->Running && printer->Calls >= 3; });
  host->WaitForThreads();
  ASSERT_EQ(screen->TaskList->Items()->Count(), 1);
  TListItem* task = screen->TaskList->Items()->Item(0);
  EXPECT_EQ(screen->TaskState(task), ptsFailed);
  EXPECT_EQ(task->SubItems()->Strings(0), "打印失败: 打印机拒绝了打印");
  EXPECT_EQ(VarType(screen->ExcelApp), varEmpty);
  EXPECT_EQ(PageRecords(), 0u);
  delete screen;
}

TEST_P(GeneralPrint, AnUnusableTemplateNamesItselfAndWhereToChooseAnotherAndTheNextPrintReadsTheSettings) {
  PostFixture();
  host->Settings["ZELModule.LedgerFormat"] = "GeneralLedger.FileName=没有.xlsx\nGeneralLedger.Sheet=总帐";
  TGeneralLedger* screen = WorkerScreen();
  _LedgerStruct book = GeneralBook("1001");
  screen->BuildLedger(screen->OutputTable, screen->OutputSource, screen->OutputQuery, &book, true);
  EXPECT_EQ(screen->OutputToExcel(screen->OutputTable, &book, 0, false), 0);
  EXPECT_EQ(VarType(screen->ExcelApp), varEmpty);
  EXPECT_TRUE(printer->Kept.empty());

  host->Script.RejectedTemplates = {"没有.xlsx"};
  screen->PageControl->SetActivePage(screen->BookSheet);
  screen->PageControlChange(screen->PageControl);
  screen->LedgerTable->SetRecNo(5);
  screen->PrintCurrent(false);
  EXPECT_EQ(screen->LedgerTable->RecNo(), 5);
  EXPECT_FALSE(screen->LedgerTable->ControlsDisabled());
  ASSERT_FALSE(host->Messages.empty());
  EXPECT_NE(
      host->Messages.back().Text.Pos("模板 没有.xlsx 不能使用: 请在 系统 → ZEL 财务模块设置 中选择总帐的格式文件"), 0)
      << host->Messages.back().Text;
  EXPECT_TRUE(host->ExcelCalls.empty());

  // No template chosen: the message says so, and where to choose one.
  host->Settings.erase("ZELModule.LedgerFormat");
  screen->PrintCurrent(false);
  EXPECT_NE(host->Messages.back().Text.Pos("没有设置总帐的格式文件: 请在 系统 → ZEL 财务模块设置 中选择"), 0)
      << host->Messages.back().Text;

  // The screen prints through the settings in force at the print, not those of its opening.
  host->Settings["ZELModule.LedgerFormat"] = "GeneralLedger.FileName=总帐.xlsx\nGeneralLedger.Sheet=总帐";
  host->Script.RejectedTemplates.clear();
  auto sheet = NewRecordingSheet();
  host->Script.ExcelObject = Variant::Dispatch(sheet);
  size_t messages = host->Messages.size();
  screen->PrintCurrent(false);
  EXPECT_EQ(host->Messages.size(), messages);
  EXPECT_EQ(sheet->Printed.size(), 1u);
  ASSERT_FALSE(host->ExcelCalls.empty());
  EXPECT_EQ(host->ExcelCalls.front().Action, "Open");
  EXPECT_EQ(host->ExcelCalls.front().FileName, "总帐.xlsx");
  EXPECT_EQ(host->ExcelCalls.front().Sheet, "总帐");
  delete screen;
}

ZEL_INSTANTIATE_BOTH_SERVERS(GeneralLedgerTest);
ZEL_INSTANTIATE_BOTH_SERVERS(GeneralPrint);

}  // namespace
}  // namespace bookstest
