// The host's spreadsheet services: templates checked by opening them, workbooks held for the
// output of each thread and always closed again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "core/HostUi.h"
#include "core/ModuleLibrary.h"
#include "core/SpreadsheetServices.h"
#include "oleauto/Spreadsheet.h"
#include "rtl/Exceptions.h"

namespace {

using namespace zelhost;

// Checks SpreadsheetServices on real workbooks in a temporary folder. The services take that
// folder and a callback yielding the UI; the UI here records log texts and previewed workbooks and
// ignores the rest. OpenExcel holds a workbook for the calling thread until that thread opens
// another, closes it or hands it to the preview, or the services end. The Variants kept by the
// tests refer to the same application objects, so counting their open books shows what the
// services closed behind them.
class PreviewUi : public HostUi {
 public:
  int ChooseAccountSet(const std::vector<AccountSet>&, const AnsiString&) override { return 0; }
  void ShowError(const AnsiString&) override {}
  void ProgressStart(int) override {}
  void ProgressStep(int) override {}
  void ProgressEnd() override {}
  bool KeepGoing(int) override { return true; }
  void PrintGrid(TWinControl*, const AnsiString&, const AnsiString&, bool) override {}
  void Log(const AnsiString& message) override { Logged.push_back(message); }
  void PreviewSheet(Variant app) override { Previews.push_back(app); }
  std::vector<AnsiString> Logged;
  std::vector<Variant> Previews;
};

class SpreadsheetServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test runs going on at the same time out of each other's folder.
    folder = std::filesystem::temp_directory_path() / ("zel-sheets-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(ExecutableFolder() + "/templates/记帐凭证.xlsx", folder / "凭证.xlsx");
    // Starts with the signature of a zip file but has no archive behind it, so the damage shows
    // only when the file is opened.
    std::ofstream(folder / "坏.xlsx") << "PK\x03\x04 broken";
    services = std::make_unique<SpreadsheetServices>(folder.string(), [this]() -> HostUi& { return ui; });
  }
  void TearDown() override {
    // Ends the services first, which closes the workbooks they hold, before the folder under them
    // is removed.
    services.reset();
    std::filesystem::remove_all(folder);
  }
  // An application whose workbook was closed still answers, with a count of 0.
  static int OpenBooks(const Variant& app) {
    return app.OlePropertyGet("Workbooks").OlePropertyGet("Count").AsInteger();
  }

  std::filesystem::path folder;
  // Declared before the services, so it outlives them; their callback returns a reference to it.
  PreviewUi ui;
  std::unique_ptr<SpreadsheetServices> services;
};

TEST_F(SpreadsheetServicesTest, ADamagedTemplateIsRefusedWithItsReasonLoggedOnce) {
  EXPECT_TRUE(services->CheckTemplate("凭证.xlsx"));
  EXPECT_FALSE(services->CheckTemplate("坏.xlsx"));
  EXPECT_FALSE(services->CheckTemplate("坏.xlsx"));  // asked again on every toolbar update
  ASSERT_EQ(ui.Logged.size(), 1u);
  EXPECT_NE(ui.Logged[0].find("坏.xlsx"), std::string::npos);
  EXPECT_NE(ui.Logged[0].find("zip"), std::string::npos);
  EXPECT_FALSE(services->CheckTemplate("../凭证.xlsx"));
  EXPECT_FALSE(services->CheckTemplate(""));

  // Mended, the same file passes again.
  std::filesystem::remove(folder / "坏.xlsx");
  // The refusal is remembered so that it is logged once, but it must not stick to the name: a
  // changed file has to be checked again.
  std::filesystem::copy_file(folder / "凭证.xlsx", folder / "坏.xlsx");
  EXPECT_TRUE(services->CheckTemplate("坏.xlsx"));
}

TEST_F(SpreadsheetServicesTest, OpenExcelOpensAtTheSheetAndTheNextOpenClosesIt) {
  Variant first = services->OpenExcel("凭证.xlsx", "记帐凭证(付)");
  ASSERT_EQ(VarType(first), varDispatch);
  EXPECT_EQ(first.OlePropertyGet("ActiveWorkBook").OlePropertyGet("ActiveSheet").OlePropertyGet("Name").AsString(),
            "记帐凭证(付)");
  EXPECT_EQ(services->HeldCount(), 1);

  Variant second = services->OpenExcel("凭证.xlsx", "记帐凭证");
  // The second OpenExcel closed the first workbook without a call to Close.
  EXPECT_EQ(OpenBooks(first), 0);
  EXPECT_EQ(OpenBooks(second), 1);
  services->Close();
  EXPECT_EQ(OpenBooks(second), 0);
  EXPECT_EQ(services->HeldCount(), 0);

  for (const char* bad : {"坏.xlsx", "没有.xlsx", "../凭证.xlsx"})
    EXPECT_TRUE(services->OpenExcel(bad, "").IsEmpty()) << bad;
  // The workbook itself is good and only the sheet is missing, so this failure must not leave the
  // opened file held, as the count below confirms.
  EXPECT_TRUE(services->OpenExcel("凭证.xlsx", "没有这页").IsEmpty());
  EXPECT_EQ(services->HeldCount(), 0);
}

TEST_F(SpreadsheetServicesTest, PreviewHandsTheWorkbookToThePreviewWindow) {
  Variant app = services->OpenExcel("凭证.xlsx", "记帐凭证");
  // Passes the held workbook to the UI and gives up holding it, so whoever receives it must close
  // it.
  services->Preview();
  ASSERT_EQ(ui.Previews.size(), 1u);
  EXPECT_EQ(OpenBooks(ui.Previews[0]), 1);
  // The window holds it now: the next output of the screen does not close it.
  services->OpenExcel("凭证.xlsx", "记帐凭证");
  services->Close();
  EXPECT_EQ(OpenBooks(ui.Previews[0]), 1);
  // The services no longer own this workbook, so the test closes it in the window's place.
  CloseSpreadsheet(ui.Previews[0]);

  // Without a display the preview is logged and the workbook closed.
  SpreadsheetServices headless(folder.string(), [this]() -> HostUi& { return ui; });
  Variant other = headless.OpenExcel("凭证.xlsx", "");
  // The qualified name calls the base class's version and bypasses the override in PreviewUi,
  // which would merely record the workbook.
  static_cast<HostUi&>(ui).HostUi::PreviewSheet(other);
  EXPECT_EQ(OpenBooks(other), 0);
}

TEST_F(SpreadsheetServicesTest, EachThreadKeepsItsOwnWorkbook) {
  Variant mine = services->OpenExcel("凭证.xlsx", "");
  Variant theirs;
  std::thread worker([&] { theirs = services->OpenExcel("凭证.xlsx", ""); });
  // After the join it is safe to read theirs, and the thread's end does not release its workbook:
  // two are still held.
  worker.join();
  EXPECT_EQ(services->HeldCount(), 2);
  // Closes the calling thread's workbook and leaves the worker's open.
  services->Close();
  EXPECT_EQ(OpenBooks(mine), 0);
  EXPECT_EQ(OpenBooks(theirs), 1);
  services.reset();  // the host's end closes what is left
  EXPECT_EQ(OpenBooks(theirs), 0);
}

TEST_F(SpreadsheetServicesTest, ShippedTemplatesAreCopiedWithoutOverwritingTheUsers) {
  std::filesystem::path to = folder / "mine";
  std::filesystem::create_directories(to);
  std::ofstream(to / "总帐.xlsx") << "the user's own";
  std::vector<std::string> copied = CopyShippedTemplates(ExecutableFolder() + "/templates", to.string());
  // The names are compared in order, so the result has to be sorted. 总帐.xlsx is absent because the
  // user's file of that name was kept.
  EXPECT_EQ(copied,
            (std::vector<std::string>{"多栏式明细帐.xlsx", "数量金额明细帐.xlsx", "明细帐.xlsx", "记帐凭证.xlsx"}));
  std::ifstream in(to / "总帐.xlsx");
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "the user's own");
  EXPECT_TRUE(CopyShippedTemplates(ExecutableFolder() + "/templates", to.string()).empty());
}

TEST(PrinterChoice, SettingTextRoundTrips) {
  EXPECT_EQ(ParsePrinterChoice("PDF:/tmp/out").PdfFolder, "/tmp/out");
  // The prefix is matched without regard to case; a text without it, as below, is taken as a
  // printer's name.
  EXPECT_EQ(ParsePrinterChoice("pdf:/tmp/out").PdfFolder, "/tmp/out");
  EXPECT_EQ(ParsePrinterChoice("HP LaserJet").Printer, "HP LaserJet");
  EXPECT_EQ(ParsePrinterChoice("").Printer, "");
  EXPECT_EQ(PrinterChoiceText(ParsePrinterChoice("PDF:/a b")), "PDF:/a b");
}

}  // namespace
