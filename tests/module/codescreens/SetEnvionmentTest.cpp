// The settings dialog through its launcher and the test host: the module value
// "ZELModule.LedgerFormat" read into the four rows and written back by OK, its other lines kept in
// their places.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "accounts/Setenvionments.h"
#include "module/codescreens/ChartFixture.h"
#include "oleauto/Spreadsheet.h"

namespace {

const char* const Key = "ZELModule.LedgerFormat";

// Fixture that gives every test a fresh folder of template files and a way to drive the modal
// dialog. A test seeds host->Settings first, calls Run with the user's actions, then checks
// host->SettingReads and SettingWrites once the dialog has closed.
class SettingsDialog : public acc2::ChartTest {
 protected:
  void SetUp() override {
    ChartTest::SetUp();
    // A skip raised in the base SetUp ends only that function, so this one has to stop by itself.
    if (IsSkipped()) return;
    // mkdtemp replaces the X's in place, so the pattern must be a writable array and not a pointer
    // to a literal.
    char pattern[] = "/tmp/zel-formats.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    // Three names end in .xls in mixed case and one does not; the boxes must therefore hold
    // exactly 3 entries, with notes.txt left out.
    for (const char* name : {"明细.xls", "GENERAL.XLS", "stock.xls", "notes.txt"}) {
      FILE* f = std::fopen((folder + "/" + name).c_str(), "w");
      ASSERT_NE(f, nullptr);
      std::fclose(f);
    }
    host->Script.FilesFolder = folder;
  }
  void TearDown() override {
    ChartTest::TearDown();
    // TearDown also runs after a skipped SetUp; folder is still empty then and there is nothing to
    // remove.
    if (!folder.empty()) std::system(("rm -rf '" + folder + "'").c_str());
  }

  // Opens the dialog through its launcher; `act` works on it while it is shown modally and gives
  // the answer of the modal run.
  void Run(std::function<int(TSetEnvionment*)> act) {
    // The answer has to be queued before the launch, because the dialog is shown and closed inside
    // the launcher call below. A form of another type is answered with mrCancel, so `act` never
    // gets a null pointer.
    host->Script.ModalAnswers.push_back([act](TCustomForm* form) {
      auto* dialog = dynamic_cast<TSetEnvionment*>(form);
      EXPECT_NE(dialog, nullptr);
      return dialog ? act(dialog) : mrCancel;
    });
    EXPECT_EQ(SetEnvionmentForm(host->MainForm()), nullptr);
    // An empty queue proves that the dialog really ran modally and used the answer; otherwise the
    // expectations inside `act` could be passed over unnoticed.
    EXPECT_TRUE(host->Script.ModalAnswers.empty());
  }
  // A missing entry gives index -1 and the fatal assertion leaves this helper before UserChoose;
  // the calling test still goes on.
  static void Choose(TComboBox* box, const char* text) {
    int i = box->Items()->IndexOf(text);
    ASSERT_GE(i, 0) << text;
    box->UserChoose(i);
  }

  std::string folder;
};

TEST_P(SettingsDialog, AnEmptyValueShowsEmptyRowsAndOkStoresOnlyWhatWasChosen) {
  bool seen = false;
  Run([&](TSetEnvionment* d) {
    seen = true;
    EXPECT_TRUE(d->Visible());
    EXPECT_EQ(d->LedgerSheet->Caption(), "帐薄格式文件");
    // The host's template files, the same in every row.
    for (TComboBox* box : {d->DetailedFileName, d->StockFileName, d->ColumnarFileName, d->GeneralFileName}) {
      EXPECT_EQ(box->Items()->Count(), 3);
      EXPECT_EQ(box->Items()->Strings(0), "GENERAL.XLS");
      EXPECT_EQ(box->ItemIndex(), -1);
    }
    for (TComboBox* sheet : {d->DetailedSheet, d->StockSheet, d->ColumnarSheet, d->GeneralSheet})
      EXPECT_EQ(sheet->Text(), "");
    // OK stays disabled until something differs from what was loaded; the first choice below
    // enables it.
    EXPECT_FALSE(d->BtnOk->Enabled());
    Choose(d->GeneralFileName, "GENERAL.XLS");
    EXPECT_TRUE(d->BtnOk->Enabled());
    d->GeneralSheet->UserType("总帐");
    d->BtnOk->UserClick();
    return mrOk;
  });
  EXPECT_TRUE(seen);
  // One entry means the file list is asked for once and shared by the four rows.
  EXPECT_EQ(host->FileMasks, (std::vector<AnsiString>{"*.XLS"}));
  ASSERT_EQ(host->SettingReads.size(), 1u);
  EXPECT_EQ(host->SettingReads[0].Key, Key);
  EXPECT_TRUE(host->SettingReads[0].Flag);
  ASSERT_EQ(host->SettingWrites.size(), 1u);
  EXPECT_EQ(host->SettingWrites[0].Key, Key);
  EXPECT_TRUE(host->SettingWrites[0].Flag);
  // Rows left empty write no line at all, and the last line ends in CR LF like the others.
  EXPECT_EQ(host->SettingWrites[0].Value, "GeneralLedger.FileName=GENERAL.XLS\r\nGeneralLedger.Sheet=总帐\r\n");
}

// Each sheet box offers the sheets of the file beside it: read when the dialog opens, and again
// when another file is chosen, which proposes its first sheet unless the box names one of them.
TEST_P(SettingsDialog, TheSheetBoxesOfferTheSheetsOfTheChosenFile) {
  // The stored sheet is the third of the workbook, so the test would notice if opening the dialog
  // replaced it with the first.
  host->Settings[Key] = "GeneralLedger.FileName=GENERAL.XLS\r\nGeneralLedger.Sheet=记帐凭证(付)\r\n";
  // This one workbook answers for whichever file is chosen; the files in the folder are empty,
  // which is why both rows show the same three sheets.
  host->Script.ExcelObject = OpenSpreadsheet(std::string(ZEL_TEMPLATE_DIR) + "/记帐凭证.xlsx", "");
  const std::vector<AnsiString> sheets{"记帐凭证", "记帐凭证(收)", "记帐凭证(付)"};
  auto items = [](TComboBox* box) {
    std::vector<AnsiString> out;
    for (int i = 0; i < box->Items()->Count(); ++i) out.push_back(box->Items()->Strings(i));
    return out;
  };
  Run([&](TSetEnvionment* d) {
    EXPECT_EQ(items(d->GeneralSheet), sheets);
    EXPECT_EQ(d->GeneralSheet->Text(), "记帐凭证(付)");
    EXPECT_EQ(d->StockSheet->Items()->Count(), 0) << "no file chosen";
    Choose(d->StockFileName, "stock.xls");
    EXPECT_EQ(items(d->StockSheet), sheets);
    EXPECT_EQ(d->StockSheet->Text(), "记帐凭证");
    // Index 1 is 记帐凭证(收), so the value written below is the user's choice and not the proposed
    // first sheet.
    d->StockSheet->UserChoose(1);
    d->BtnOk->UserClick();
    return mrOk;
  });
  ASSERT_EQ(host->SettingWrites.size(), 1u);
  // Names that were not stored before go after the existing lines, although the stock row comes
  // before the general one in the dialog.
  EXPECT_EQ(host->SettingWrites[0].Value,
            "GeneralLedger.FileName=GENERAL.XLS\r\nGeneralLedger.Sheet=记帐凭证(付)\r\n"
            "StockLedger.FileName=stock.xls\r\nStockLedger.Sheet=记帐凭证(收)\r\n");
  CloseSpreadsheet(host->Script.ExcelObject);
}

TEST_P(SettingsDialog, ForeignLinesStayInTheirPlacesAndKnownNamesAreRewrittenWhereTheyStand) {
  // Seven lines with CR LF, LF and lone CR as line ends, and none after the last; all come back
  // with CR LF.
  host->Settings[Key] =
      "; templates\r\ndetailedledger.filename=明细.xls\nOther.Key=1\rStockLedger.Sheet=存货\r\nno separator\n"
      "DetailedLedger.FileName=second.xls\r\nTail=x";
  Run([&](TSetEnvionment* d) {
    // Names are read without regard to case; the first line of a name counts.
    EXPECT_EQ(d->DetailedFileName->Text(), "明细.xls");
    EXPECT_EQ(d->StockSheet->Text(), "存货");
    EXPECT_FALSE(d->BtnOk->Enabled());
    d->DetailedSheet->UserType("明细帐");
    d->StockSheet->SetText(AnsiString());  // a cleared sheet removes its line
    d->BtnOk->Click();
    return mrOk;
  });
  ASSERT_EQ(host->SettingWrites.size(), 1u);
  EXPECT_EQ(host->SettingWrites[0].Value,
            "; templates\r\nDetailedLedger.FileName=明细.xls\r\nOther.Key=1\r\nno separator\r\n"
            "DetailedLedger.FileName=second.xls\r\nTail=x\r\nDetailedLedger.Sheet=明细帐\r\n");
}

TEST_P(SettingsDialog, AStoredFileTheHostNoLongerListsIsNotChosenAndOkRemovesIt) {
  host->Settings[Key] =
      "GeneralLedger.FileName=gone.xls\r\nGeneralLedger.Sheet=s1\r\nStockLedger.FileName=STOCK.XLS\r\n";
  Run([&](TSetEnvionment* d) {
    EXPECT_EQ(d->GeneralFileName->ItemIndex(), -1);
    EXPECT_EQ(d->GeneralSheet->Text(), "s1");
    // File names are matched without regard to case.
    EXPECT_EQ(d->StockFileName->Text(), "stock.xls");
    d->GeneralSheet->SetText(AnsiString());
    d->GeneralSheet->UserType("s2");
    d->BtnOk->UserClick();
    return mrOk;
  });
  ASSERT_EQ(host->SettingWrites.size(), 1u);
  // The untouched stock row is written too, in the spelling of the listed file: STOCK.XLS becomes
  // stock.xls.
  EXPECT_EQ(host->SettingWrites[0].Value, "GeneralLedger.Sheet=s2\r\nStockLedger.FileName=stock.xls\r\n");
}

TEST_P(SettingsDialog, CancelOrClosingWithoutAChangeWritesNothing) {
  host->Settings[Key] = "GeneralLedger.Sheet=s\r\n";
  Run([](TSetEnvionment* d) {
    Choose(d->DetailedFileName, "stock.xls");
    d->BtnCancel->UserClick();
    return mrCancel;
  });
  Run([](TSetEnvionment* d) {
    EXPECT_FALSE(d->BtnOk->Enabled());
    return mrCancel;
  });
  EXPECT_TRUE(host->SettingWrites.empty());
  EXPECT_EQ(host->Settings[Key], "GeneralLedger.Sheet=s\r\n");
  // Two recorded dialogs show that both runs took place, so the missing writes are not due to a
  // dialog that never opened.
  EXPECT_EQ(host->ModalDialogs.size(), 2u);
}

TEST_P(SettingsDialog, TheRowsRunInTabOrderFileBeforeSheet) {
  Run([](TSetEnvionment* d) {
    std::vector<TWinControl*> order;
    d->GetTabOrderList(order);
    std::vector<TWinControl*> rows;
    // The tab order also holds other controls, such as the buttons; only the boxes of the rows are
    // compared.
    for (TWinControl* c : order)
      if (dynamic_cast<TComboBox*>(c) || dynamic_cast<TEdit*>(c)) rows.push_back(c);
    EXPECT_EQ(rows,
              (std::vector<TWinControl*>{d->DetailedFileName, d->DetailedSheet, d->StockFileName, d->StockSheet,
                                         d->ColumnarFileName, d->ColumnarSheet, d->GeneralFileName, d->GeneralSheet}));
    // A file can only be picked from the list, while the sheet boxes also take typed text.
    EXPECT_EQ(d->DetailedFileName->Style(), csDropDownList);
    return mrCancel;
  });
}

ZEL_INSTANTIATE_BOTH_SERVERS(SettingsDialog);

}  // namespace
