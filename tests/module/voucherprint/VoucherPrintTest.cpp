// Printing a voucher through the shipped template: the cells of every page as an independent
// reader sees them in the workbook kept at each PrintOut, the text of each page's PDF, the sheet
// chosen for cash and bank vouchers, preview, failures, and the preview window.
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <cstdio>
#include <filesystem>

#include "host/qt/SheetPainter.h"
#include "host/qt/SheetPreview.h"
#include "module/voucherscreen/ScreenFixture.h"
#include "oleauto/Spreadsheet.h"
#include "support/readback/Workbooks.h"
#include "vouchers/Voucherquerys.h"

// Under the leak checker: what the system's font and window libraries keep for the whole process
// is theirs, not ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libQt6Core.so\nleak:libQt6Gui.so\nleak:libQt6Widgets.so\nleak:libglib-2.0.so\n";
}

namespace vstest {
namespace {

// Output of a command, or empty when it failed.
std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  return pclose(p) == 0 ? out : std::string();
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Debian's interpreter, which has python3-openpyxl.
std::string Python() { return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

QJsonObject ReadWorkbook(const std::string& path) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(zeltest::ReadWorkbookJson(path))).object();
}

std::string PdfText(const std::string& path) {
  std::string text = Shell("pdftotext -layout " + Quoted(path) + " -");
  EXPECT_FALSE(text.empty()) << "pdftotext could not read " << path;
  return text;
}

// Keeps the filled workbook and a PDF of the pages of every PrintOut.
class KeepingPrinter : public TSheetPrinter {
 public:
  explicit KeepingPrinter(std::string folder) : Folder(std::move(folder)) {}
  void PrintOut(const TSheetPrintJob& job) override {
    if (Fail || Count + 1 == FailAt) throw EOleError("打印机不可用");
    ++Count;
    Documents.push_back(job.DocumentName);
    job.SaveCopy(Xlsx(Count));
    zelqt::WriteSheetPdf(QString::fromStdString(Pdf(Count)), job.Pages, QString::fromStdString(job.DocumentName));
  }
  std::string Xlsx(int n) const { return Folder + "/" + std::to_string(n) + ".xlsx"; }
  std::string Pdf(int n) const { return Folder + "/" + std::to_string(n) + ".pdf"; }
  std::string Folder;
  int Count = 0;
  bool Fail = false;
  int FailAt = 0;  // the PrintOut that fails, from 1
  std::vector<AnsiString> Documents;
};

class VoucherPrint : public VoucherScreenTest {
 protected:
  static void SetUpTestSuite() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "test_voucherprint";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
  void SetUp() override {
    VoucherScreenTest::SetUp();
    if (IsSkipped()) return;
    Folder = std::filesystem::temp_directory_path() /
             ("zel-voucherprint-" + std::to_string(::getpid()) + "-" + std::to_string(static_cast<int>(GetParam())));
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder / "out");
    // The shipped templates, and one written by openpyxl with sheet names in Latin letters.
    Templates = (Folder / "templates").string();
    std::filesystem::copy(ZEL_TEMPLATE_DIR, Templates);
    ASSERT_FALSE(
        Shell(Python() + " -c " +
              Quoted("import openpyxl, sys\n"
                     "wb = openpyxl.Workbook(); wb.active.title = \"Voucher\"; wb.create_sheet(\"VOUCHER(收)\")\n"
                     "wb.save(sys.argv[1])") +
              " " + Quoted(Templates + "/latin.xlsx") + " && echo ok")
            .empty());
    SetSpreadsheetTemplateFolder(Templates);
    Printer = std::make_shared<KeepingPrinter>((Folder / "out").string());
    SetSheetPrinter(Printer);
    UseTemplate("01", "记帐凭证.xlsx", "记帐凭证");
    UseTemplate("02", "记帐凭证.xlsx", "记帐凭证");
    // Cash and bank keep a journal (ledger kind 2).
    host->Sql("UPDATE QM_A_ITEM SET Ledger = 2 WHERE Id IN ('1001', '1002')");
  }
  void TearDown() override {
    SetSheetPrinter(nullptr);
    if (host) CloseSpreadsheet(host->Script.ExcelObject);
    std::error_code ignored;
    std::filesystem::remove_all(Folder, ignored);
    VoucherScreenTest::TearDown();
  }
  void UseTemplate(const char* kind, const char* file, const char* sheet) {
    host->Sql("UPDATE QM_A_VOUCHER SET FormatFile = ?, FormatSheet = ? WHERE Id = ?",
              {Variant(file), Variant(sheet), Variant(kind)});
  }
  // The query screen on a stored voucher of kind 01, April 2008, with the template of its kind
  // opened for the host's OnOpenExcel.
  TVoucherQuery* ShowVoucher(const char* kind, int number) {
    auto* query = Launch<TVoucherQuery>(VoucherQueryForm);
    Open(query, kind, 2008, 4, number);
    CloseSpreadsheet(host->Script.ExcelObject);
    host->Script.ExcelObject = OpenSpreadsheet(Templates + "/" + std::string(query->FormatFile), query->FormatSheet);
    return query;
  }
  // Voucher 1 of kind 01, April 2008: `pairs` debits of 10 on expenses, then as many credits.
  void StorePairs(int pairs) {
    std::vector<Line> lines;
    for (int i = 0; i < pairs; ++i) lines.push_back({"5501", "10", ""});
    for (int i = 0; i < pairs; ++i) lines.push_back({"2121", "", "10"});
    StoreVoucher("01", 2008, 4, 1, lines);
  }
  // The sheet a print or preview filled.
  AnsiString FilledSheet() {
    return host->Script.ExcelObject.OlePropertyGet("ActiveWorkBook")
        .OlePropertyGet("ActiveSheet")
        .OlePropertyGet("Name")
        .AsString();
  }
  std::vector<std::string> ExcelActions() const {
    std::vector<std::string> out;
    for (const auto& c : host->ExcelCalls) out.push_back(c.Action);
    return out;
  }

  std::filesystem::path Folder;
  std::string Templates;
  std::shared_ptr<KeepingPrinter> Printer;
};

std::string Cell(const QJsonObject& book, const char* ref) {
  QJsonValue v = book["cells"].toObject()[ref];
  if (v.isDouble()) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v.toDouble());
    return buf;
  }
  return v.toString().toStdString();
}

TEST_P(VoucherPrint, FourteenLinesPrintOnThreePagesWithRunningTotals) {
  // Seven debit lines of 100.01 to 107.07 on expenses, seven credits on the bank: a payment.
  std::vector<Line> lines;
  std::vector<std::string> amounts;
  for (int i = 0; i < 7; ++i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d.%02d", 100 + i, i + 1);
    amounts.emplace_back(buf);
  }
  for (int i = 0; i < 7; ++i) lines.push_back({"5501", amounts[static_cast<size_t>(i)].c_str(), ""});
  for (int i = 0; i < 7; ++i) lines.push_back({"1002", "", amounts[static_cast<size_t>(i)].c_str()});
  Stored header;
  header.Day = 9;
  header.Summary = "付办公费";
  header.Handler = "张三";
  header.Original = 3;
  StoreVoucher("01", 2008, 4, 1, lines, header);

  TVoucherQuery* screen = ShowVoucher("01", 1);
  ASSERT_EQ(screen->GridDataSet->RecordCount(), 14);
  screen->GridDataSet->SetRecNo(4);
  ASSERT_TRUE(ToolOn(screen, tbPrinter));
  Command(screen, tbPrinter);

  ASSERT_EQ(Printer->Count, 3);
  EXPECT_EQ(ExcelActions(), (std::vector<std::string>{"Open", "Close"}));
  EXPECT_TRUE(host->Errors.empty());
  EXPECT_EQ(screen->GridDataSet->RecNo(), 4) << "the current line is restored";
  EXPECT_FALSE(screen->ScrollLocked);

  // Running totals: debits of lines 1-6, then of all seven (line 7, the last debit, opens page 2);
  // credits from page 2 on (lines 8-12, then 8-14).
  const char* debitTotals[] = {"615.21", "721.28", "721.28"};
  const char* creditTotals[] = {"0.00", "510.15", "721.28"};
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    QJsonObject book = ReadWorkbook(Printer->Xlsx(page));
    EXPECT_EQ(book["sheet"].toString(), "记帐凭证(付)");
    EXPECT_EQ(Cell(book, "I2"), "1 - [" + std::to_string(page) + "/3]");
    EXPECT_EQ(Cell(book, "E2"), "2008 年 4 月 9 日");
    EXPECT_EQ(Cell(book, "B3"), "张三");
    EXPECT_EQ(Cell(book, "D3"), "付办公费");
    EXPECT_EQ(Cell(book, "H11"), debitTotals[page - 1]);
    EXPECT_EQ(Cell(book, "I11"), creditTotals[page - 1]);
    EXPECT_EQ(Cell(book, "G11"), page < 3 ? "过次页" : "");
    EXPECT_EQ(Cell(book, "C11"), page == 3 ? "3.00" : "");
    std::string pdf = PdfText(Printer->Pdf(page));
    EXPECT_NE(pdf.find("[" + std::to_string(page) + "/3]"), std::string::npos) << pdf;
    EXPECT_NE(pdf.find(debitTotals[page - 1]), std::string::npos) << pdf;
    EXPECT_EQ(pdf.find("过次页") != std::string::npos, page < 3) << pdf;
    std::string packed = pdf;
    std::erase(packed, ' ');
    EXPECT_NE(packed.find("付款凭证"), std::string::npos) << pdf;
  }
  // Page 1: lines 1-6 (debits); page 3: lines 13 and 14, rows 7 to 10 empty.
  QJsonObject first = ReadWorkbook(Printer->Xlsx(1));
  EXPECT_EQ(Cell(first, "A5"), "管理费用");
  EXPECT_EQ(Cell(first, "H5"), "100.01");
  EXPECT_EQ(Cell(first, "I5"), "");
  EXPECT_EQ(Cell(first, "H10"), "105.06");
  QJsonObject last = ReadWorkbook(Printer->Xlsx(3));
  EXPECT_EQ(Cell(last, "A5"), "银行存款");
  EXPECT_EQ(Cell(last, "I6"), "106.07");
  EXPECT_EQ(Cell(last, "H6"), "");
  for (const char* empty : {"A7", "H7", "I7", "A10", "I10"}) EXPECT_EQ(Cell(last, empty), "") << empty;
  std::string lastPdf = PdfText(Printer->Pdf(3));
  EXPECT_NE(lastPdf.find("附单据"), std::string::npos);
}

TEST_P(VoucherPrint, TheFilledWorkbookKeepsTheTemplatesLayout) {
  StoreVoucher("01", 2008, 4, 1, {{"5501", "12.5", ""}, {"1201", "", "12.5"}});
  Command(ShowVoucher("01", 1), tbPrinter);
  ASSERT_EQ(Printer->Count, 1);

  // The template as a spreadsheet program opens it, at the same sheet.
  std::string templateCopy = (Folder / "template.xlsx").string();
  SaveSpreadsheetCopy(OpenSpreadsheet(Templates + "/记帐凭证.xlsx", "记帐凭证"), templateCopy);
  QJsonObject before = ReadWorkbook(templateCopy);
  QJsonObject after = ReadWorkbook(Printer->Xlsx(1));
  for (const char* key :
       {"sheet", "sheets", "merged", "widths", "heights", "print_area", "orientation", "paper", "fit", "looks"})
    EXPECT_EQ(before[key], after[key]) << key;
  EXPECT_EQ(after["print_area"].toString(), "['$A$1:$I$12']");
  EXPECT_EQ(Cell(after, "I2"), "1.00") << "one page: the plain number";
  EXPECT_EQ(Cell(after, "G11"), "");
  EXPECT_EQ(Cell(after, "H11"), "12.50");
  EXPECT_EQ(Cell(after, "C11"), "") << "no attachments";
}

TEST_P(VoucherPrint, CashAndBankVouchersChooseTheirSheet) {
  struct Case {
    const char* What;
    std::vector<Line> Lines;
    const char* File;
    const char* Sheet;
    const char* Printed;
  };
  const Case cases[] = {
      {"cash on the debit side only",
       {{"1001", "10", ""}, {"5501", "", "10"}},
       "记帐凭证.xlsx",
       "记帐凭证",
       "记帐凭证(收)"},
      {"bank on the credit side",
       {{"5501", "10", ""}, {"1002", "", "10"}},
       "记帐凭证.xlsx",
       "记帐凭证",
       "记帐凭证(付)"},
      {"cash on both sides", {{"1001", "10", ""}, {"1002", "", "10"}}, "记帐凭证.xlsx", "记帐凭证", "记帐凭证(付)"},
      {"no cash or bank line", {{"5501", "10", ""}, {"2121", "", "10"}}, "记帐凭证.xlsx", "记帐凭证", "记帐凭证"},
      {"sheet names ignore case", {{"1001", "10", ""}, {"5501", "", "10"}}, "latin.xlsx", "voucher", "VOUCHER(收)"},
      {"a workbook without the sheet", {{"1001", "10", ""}, {"5501", "", "10"}}, "明细帐.xlsx", "明细帐", "明细帐"},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    UseTemplate("01", c.File, c.Sheet);
    StoreVoucher("01", 2008, 4, ++number, c.Lines);
    Command(ShowVoucher("01", number), tbPrinter);
    EXPECT_EQ(FilledSheet(), c.Printed);
    ASSERT_FALSE(Printer->Documents.empty());
    EXPECT_EQ(Printer->Documents.back(), AnsiString(c.File) + " - " + c.Printed);
  }
}

TEST_P(VoucherPrint, PreviewFillsPageOneAndPrintsNothing) {
  StorePairs(4);
  TVoucherQuery* screen = ShowVoucher("01", 1);
  ASSERT_TRUE(ToolOn(screen, tbPreview));
  Command(screen, tbPreview);
  EXPECT_EQ(Printer->Count, 0);
  EXPECT_EQ(ExcelActions(), (std::vector<std::string>{"Open", "Preview"}));
  Variant sheet = host->Script.ExcelObject.OlePropertyGet("ActiveSheet");
  EXPECT_EQ(sheet.OlePropertyGet("Cells", 2, 9).OlePropertyGet("Value").AsString(), "1 - [1/2]");
  EXPECT_EQ(sheet.OlePropertyGet("Cells", 11, 7).OlePropertyGet("Value").AsString(), "过次页");
  EXPECT_EQ(sheet.OlePropertyGet("Cells", 11, 8).OlePropertyGet("Value").AsCurrency(), Currency(40));
  EXPECT_EQ(sheet.OlePropertyGet("Cells", 11, 9).OlePropertyGet("Value").AsCurrency(), Currency(20));
  EXPECT_TRUE(host->Script.ExcelObject.OlePropertyGet("ActiveWorkBook").OlePropertyGet("Saved").AsBool());
}

TEST_P(VoucherPrint, AFailedPrintReportsTheTemplateAndClosesTheWorkbook) {
  StoreVoucher("01", 2008, 4, 1, {{"5501", "10", ""}, {"2121", "", "10"}});
  TVoucherQuery* screen = ShowVoucher("01", 1);
  Printer->Fail = true;
  screen->GridDataSet->SetRecNo(2);
  Command(screen, tbPrinter);
  EXPECT_EQ(ExcelActions(), (std::vector<std::string>{"Open", "Close"}));
  ASSERT_EQ(host->Errors.size(), 1u);
  EXPECT_EQ(host->Errors[0].Message,
            screen->PanelTitle->Caption() + "凭证输出时出错!!!\r\n请检查格式文件: [记帐凭证.xlsx][记帐凭证]");
  EXPECT_EQ(screen->GridDataSet->RecNo(), 2);
  EXPECT_FALSE(screen->ScrollLocked);

  // A template the host refuses, or an answer that is no automation object, ends it silently.
  host->ExcelCalls.clear();
  host->Errors.clear();
  Printer->Fail = false;
  host->Script.ExcelObject = Variant();
  screen->BtnPrinterClick(screen->BtnPrinter);
  EXPECT_EQ(ExcelActions(), (std::vector<std::string>{"Open"}));
  host->Script.RejectedTemplates.insert("记帐凭证.xlsx");
  screen->BtnPrinterClick(screen->BtnPrinter);
  EXPECT_EQ(ExcelActions(), (std::vector<std::string>{"Open"}));
  EXPECT_TRUE(host->Errors.empty());
  EXPECT_EQ(Printer->Count, 0);
}

// The line cells of every column the template has, and the poster and maker under the lines: a
// stock line with its sub-item, unit and quantity, a line with sub-item and section, and the
// largest amount the books keep.
TEST_P(VoucherPrint, EveryLineCellAndThePosterAndMakerArePrinted) {
  host->Sql("UPDATE QM_A_ITEM SET IsSub = 1 WHERE Id = '1201'");
  host->Sql("UPDATE QM_A_ITEM SET IsSub = 1, IsSec = 1 WHERE Id = '5501'");
  // A stock account's sub-item keeps its unit in its notes.
  host->Sql("INSERT INTO QM_A_SUBITEM (Inc, Item, Id, Name, Notes) VALUES (1, '1201', 'M1', '钢材', '公斤')");
  host->Sql("INSERT INTO QM_A_SUBITEM (Inc, Item, Id, Name) VALUES (1, '5501', 'P1', '项目一')");
  host->Sql("INSERT INTO QM_A_SECTION (Inc, Item, Id, Name) VALUES (1, '5501', 'D1', '行政部')");
  Stored header;
  header.Posted = true;
  StoreVoucher("01", 2008, 4, 1, {{"1201", "922337203685477", ""}, {"5501", "", "922337203685477"}}, header);
  host->Sql("UPDATE QM_A_BOOKS SET Sub_Id = 'M1', Quantity = 20.5 WHERE Item = '1201'");
  host->Sql("UPDATE QM_A_BOOKS SET Sub_Id = 'P1', Sec_Id = 'D1' WHERE Item = '5501'");
  Command(ShowVoucher("01", 1), tbPrinter);
  ASSERT_EQ(Printer->Count, 1);
  QJsonObject book = ReadWorkbook(Printer->Xlsx(1));
  const std::pair<const char*, const char*> cells[] = {{"A5", "原材料"},
                                                       {"C5", "钢材"},
                                                       {"E5", ""},
                                                       {"F5", "公斤"},
                                                       {"G5", "20.50"},
                                                       {"H5", "922337203685477.00"},
                                                       {"I5", ""},
                                                       {"A6", "管理费用"},
                                                       {"C6", "项目一"},
                                                       {"E6", "行政部"},
                                                       {"F6", ""},
                                                       {"G6", ""},
                                                       {"H6", ""},
                                                       {"I6", "922337203685477.00"},
                                                       {"H11", "922337203685477.00"},
                                                       {"I11", "922337203685477.00"},
                                                       {"F12", "poster"},
                                                       {"I12", "maker"}};
  for (const auto& [ref, value] : cells) EXPECT_EQ(Cell(book, ref), value) << ref;
  // The amount columns show the largest amounts in full, not as ###.
  std::string pdf = PdfText(Printer->Pdf(1));
  EXPECT_NE(pdf.find("922,337,203,685,477.00"), std::string::npos) << pdf;
}

// A printer that fails on page 2 of 3: the first page stays printed, the user is told which
// template failed, and the workbook is closed and the screen's line given back.
TEST_P(VoucherPrint, APrintFailingOnPageTwoOfThreeStopsThereAndSaysSo) {
  StorePairs(7);
  TVoucherQuery* screen = ShowVoucher("01", 1);
  screen->GridDataSet->SetRecNo(9);
  Printer->FailAt = 2;
  Command(screen, tbPrinter);
  EXPECT_EQ(Printer->Count, 1);
  EXPECT_EQ(Cell(ReadWorkbook(Printer->Xlsx(1)), "I2"), "1 - [1/3]");
  EXPECT_EQ(ExcelActions(), (std::vector<std::string>{"Open", "Close"}));
  ASSERT_EQ(host->Errors.size(), 1u);
  EXPECT_EQ(host->Errors[0].Message,
            screen->PanelTitle->Caption() + "凭证输出时出错!!!\r\n请检查格式文件: [记帐凭证.xlsx][记帐凭证]");
  EXPECT_EQ(screen->GridDataSet->RecNo(), 9);
  EXPECT_FALSE(screen->ScrollLocked);
}

// The preview window on a filled voucher page: the voucher number and the totals are drawn where
// the page lays them out, and the screenshot is kept beside the test's output.
TEST_P(VoucherPrint, PreviewWindowShowsTheFilledPage) {
  StoreVoucher("01", 2008, 4, 7, {{"5501", "1234.56", ""}, {"2121", "", "1234.56"}});
  TVoucherQuery* screen = ShowVoucher("01", 7);
  Command(screen, tbPreview);
  Variant app = host->Script.ExcelObject;
  host->Script.ExcelObject = Variant();  // the window holds it now

  auto* preview = zelqt::ShowSheetPreview(nullptr, app);
  QApplication::processEvents();
  EXPECT_EQ(preview->PageCount(), 1);
  EXPECT_FALSE(preview->NextButton()->isEnabled());
  preview->SetZoom(1.5);
  QImage shot = preview->grab().toImage();
  shot.save("voucher-preview.png");  // kept in the test's working folder, to be looked at
  EXPECT_GT(shot.width(), 600);

  // Each text box of the number and the totals holds dark pixels in the shown page.
  const TSheetPage& page = preview->Page(0);
  double scale = 96 * preview->Zoom() / 72;
  int found = 0;
  for (const TSheetText& t : page.Texts) {
    if (t.Text != "7" && t.Text != "1,234.56") continue;
    ++found;
    int dark = 0;
    for (int y = static_cast<int>(t.Y * scale); y < static_cast<int>((t.Y + t.Height) * scale); ++y)
      for (int x = static_cast<int>(t.X * scale); x < static_cast<int>((t.X + t.Width) * scale); ++x)
        if (qGray(preview->Shown().pixel(x, y)) < 128) ++dark;
    EXPECT_GT(dark, 10) << t.Text;
  }
  EXPECT_EQ(found, 5) << "the number, the two lines' amounts and the two totals";
  preview->close();
  QApplication::processEvents();
  EXPECT_EQ(app.OlePropertyGet("Workbooks").OlePropertyGet("Count").AsInteger(), 0) << "closed with its window";
}

ZEL_INSTANTIATE_BOTH_SERVERS(VoucherPrint);

}  // namespace
}  // namespace vstest
