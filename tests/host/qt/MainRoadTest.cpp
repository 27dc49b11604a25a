// The desktop's main road as a new user walks it, only through the Qt widgets: first start, the
// chart of accounts, the home currency, a voucher kind, vouchers entered, a reviewer who logs on in
// the same run and posts them, and the balances in the database equal to the vouchers.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "accounts/Currencycodes.h"
#include "accounts/Itemedits.h"
#include "accounts/Vouchercodes.h"
#include "books/Detailledgers.h"
#include "books/Generalledgers.h"
#include "books/Trialtables.h"
#include "dbctrls/DBGridEh.h"
#include "host/qt/DeskWork.h"
#include "host/qt/DesktopSupport.h"
#include "qt/Adapters.h"
#include "qt/Dialogs.h"
#include "qt/GridPrint.h"
#include "qt/PrinterSetup.h"
#include "qt/WidgetAdapter.h"
#include "vcl/Application.h"
#include "vouchers/Itemsumtables.h"
#include "vouchers/Voucheredits.h"
#include "vouchers/Voucherkeeps.h"
#include "vouchers/Voucherquerys.h"
#include "vouchers/Yearbalances.h"

namespace desktoptest {
namespace {

using zelqt::WidgetAdapter;

// The text of a PDF file as pdftotext reads it; empty when it cannot.
std::string PdfText(const std::string& path) {
  std::string out = path + ".txt";
  std::string command = "pdftotext -layout '" + path + "' '" + out + "'";
  if (std::system(command.c_str()) != 0) return std::string();
  std::ifstream file(out);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class MainRoad : public DeskWork {
 protected:
  // A row of a code screen: appended with the toolbar, its code and name typed into the grid,
  // saved with the toolbar.
  void AppendCodeRow(TDBGridEh* grid, const QString& code, const QString& name) {
    Press(tbAppend);
    TypeIntoCell(grid, IdColumn(grid), grid->Row(), code, Qt::Key_Tab);
    TypeText(name);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    Settle();
    Press(tbSave);
  }
  // 科目 → 科目代码表: the accounts.
  void EnterAccounts(const std::vector<std::pair<QString, QString>>& accounts) {
    ChooseMenu("科目", "科目代码表");
    auto* screen = dynamic_cast<TItemEdit*>(Window()->ActiveScreen());
    ASSERT_NE(screen, nullptr);
    for (const auto& [code, name] : accounts) AppendCodeRow(screen->ItemGrid, code, name);
  }
  // 科目 → 货币代码: the home currency.
  void EnterCurrency(const QString& code, const QString& name) {
    ChooseMenu("科目", "货币代码");
    auto* screen = dynamic_cast<TCurrencyCode*>(Window()->ActiveScreen());
    ASSERT_NE(screen, nullptr);
    AppendCodeRow(screen->EditGrid, code, name);
  }
  // 科目 → 凭证类型: a kind locked at the last year its lock-year cell offers (today's), or at
  // `lockYear` typed into that cell, Tab by Tab from the name, so that its months are open.
  void EnterKind(const QString& code, const QString& name, int lockYear = 0) {
    ChooseMenu("科目", "凭证类型");
    auto* screen = dynamic_cast<TVoucherCode*>(Window()->ActiveScreen());
    ASSERT_NE(screen, nullptr);
    TDBGridEh* grid = screen->EditGrid;
    if (!lockYear) return AppendCodeRow(grid, code, name);
    Press(tbAppend);
    TypeIntoCell(grid, IdColumn(grid), grid->Row(), code, Qt::Key_Tab);
    TypeText(name);
    for (int i = 0; i < grid->Columns()->Count() && SelectedField(grid) != "LockYear"; ++i) Key(Qt::Key_Tab);
    ASSERT_EQ(SelectedField(grid), "LockYear") << "Tab does not reach the lock year";
    TypeText(QString::number(lockYear));
    Key(Qt::Key_Return);
    Press(tbSave);
  }
  // The selection dialog of a voucher screen: the kind chosen by its code with the arrow keys in
  // its list, the rest as offered; OK.
  void AnswerSelection(const QString& kind, std::function<void(QWidget*)> beforeOk = nullptr) {
    WhenModal([this, kind, beforeOk](QWidget* dialog) {
      dialog->grab().save(QString::fromStdString(ShotFolder() + "/selection-dialog.png"));
      QComboBox* kinds = nullptr;
      for (QComboBox* box : dialog->findChildren<QComboBox*>())
        for (int i = 0; i < box->count(); ++i)
          if (box->itemText(i).startsWith(kind + " ")) kinds = box;
      ASSERT_NE(kinds, nullptr) << "no kind " << kind.toStdString();
      kinds->setFocus();
      while (!kinds->currentText().startsWith(kind + " ")) QTest::keyClick(kinds, Qt::Key_Down);
      Settle();
      if (beforeOk) beforeOk(dialog);
      QTest::mouseClick(ButtonOf(dialog, "确定"), Qt::LeftButton);
    });
  }
  struct Line {
    QString Item, DB, CR;
  };
  // The summary typed into its box, then each line: appended with the toolbar when the grid has
  // no row for it, the account code typed into its cell, the amount into the debit or credit cell.
  void TypeVoucher(TVoucherFormat* screen, const QString& summary, const std::vector<Line>& lines) {
    QWidget* box = WidgetAdapter::Of(screen->V_Excerpta)->Widget();
    ClickAt(box, QPoint(20, box->height() / 2));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    TypeText(summary);
    TDBGridEh* grid = screen->DataGrid;
    int offset = IdColumn(grid);
    for (size_t i = 0; i < lines.size(); ++i) {
      int row = static_cast<int>(i);
      if (row >= screen->GridDataSet->RecordCount() + (screen->GridDataSet->State() == dsInsert ? 1 : 0))
        Press(tbAppend);
      int gridRow = row - grid->TopRow() + (grid->Options().Contains(dgTitles) ? 1 : 0);
      TypeIntoCell(grid, offset + 1, gridRow, lines[i].Item, Qt::Key_Return);
      bool debit = !lines[i].DB.isEmpty();
      TypeIntoCell(grid, offset + (debit ? 8 : 9), gridRow, debit ? lines[i].DB : lines[i].CR, Qt::Key_Return);
    }
  }
  // Any message box on the way is a refusal the road does not expect.
  static void FailOnMessages() {
    Application->MessageHook = [](const TMessageRecord& m) {
      ADD_FAILURE() << "message: " << m.Text;
      return IDOK;
    };
  }
  // A reviewer who may post, set up on the command line by the administrator, logs on in the
  // same run through 系统 → 重新登录, where the logon proposes the last user.
  void LogOnAsReviewer() {
    auto [code, text] = RunZelhost("admin password 1\\nreviewer password 1\\n", "user add reviewer");
    ASSERT_EQ(code, 0) << text;
    std::tie(code, text) = RunZelhost("admin password 1\\n", "grant reviewer Keep");
    ASSERT_EQ(code, 0) << text;
    WhenModal([](QWidget* w) {
      auto* dialog = dynamic_cast<zelqt::LogonDialog*>(w);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->UserEdit()->text(), "admin") << "the last user is proposed";
      dialog->UserEdit()->selectAll();
      QTest::keyClicks(dialog->UserEdit(), "reviewer");
      QTest::keyClicks(dialog->PasswordEdit(), "reviewer password 1");
      QTest::mouseClick(ButtonOf(dialog, "确定"), Qt::LeftButton);
    });
    ChooseMenu("系统(&S)", "重新登录(&L)...");
    ASSERT_EQ(desktop->HostOf()->UserName(), "reviewer");
  }
  // A key pressed where the cursor is.
  static void Key(int key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
    Settle();
  }
  static AnsiString SelectedField(TDBGridEh* grid) {
    return grid->Columns()->Items(grid->SelectedIndex())->FieldName();
  }
  // Lines typed with the keyboard alone, the cursor on the first line's code cell: per line the
  // account code and Enter (the cursor lands on the debit cell), the debit amount, or Tab over to
  // the credit cell and the credit amount, and Enter; Down opens the next line.
  void TypeLinesByKeys(TDBGridEh* grid, const std::vector<Line>& lines) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) Key(Qt::Key_Down);
      ASSERT_EQ(SelectedField(grid), "Item") << "line " << i + 1;
      TypeText(lines[i].Item);
      Key(Qt::Key_Return);
      ASSERT_EQ(SelectedField(grid), "DBAmount") << "after the code of line " << i + 1;
      if (lines[i].DB.isEmpty()) {
        Key(Qt::Key_Tab);
        ASSERT_EQ(SelectedField(grid), "CRAmount") << "line " << i + 1;
        TypeText(lines[i].CR);
      } else {
        TypeText(lines[i].DB);
      }
      Key(Qt::Key_Return);
    }
  }
  // A voucher typed with the keyboard alone from the summary box, where a new voucher puts the
  // cursor: the summary, Enter into the grid, the lines; then Enter from the attachments box, where
  // the balanced lines put the cursor, onto 保存, and Space.
  void TypeVoucherByKeys(TVoucherFormat* screen, const QString& summary, const std::vector<Line>& lines) {
    ASSERT_TRUE(screen->V_Excerpta->Focused()) << "the cursor does not wait in the summary";
    TypeText(summary);
    Key(Qt::Key_Return);
    ASSERT_TRUE(screen->DataGrid->Focused()) << "Enter did not lead into the lines";
    ASSERT_NO_FATAL_FAILURE(TypeLinesByKeys(screen->DataGrid, lines));
    ASSERT_TRUE(screen->V_Original->Focused()) << "balanced lines lead to the attachments";
    Key(Qt::Key_Return);
    ASSERT_TRUE(screen->BtnSave->Focused());
    ASSERT_TRUE(screen->BtnSave->Enabled());
    Key(Qt::Key_Return);
  }
  // Opens a screen from its menu line as a person does: the menu's title, then the line.
  TUserForm* OpenFromMenu(const AnsiString& exportName) {
    QAction* line = Window()->ScreenAction(exportName);
    if (!line) return nullptr;
    for (QObject* o : line->associatedObjects())
      if (auto* menu = qobject_cast<QMenu*>(o)) ChooseMenu(menu->title(), line->text());
    return Window()->ActiveScreen();
  }
  // A left click on the close button of a screen's window.
  void CloseByItsButton(TCustomForm* screen) {
    QMdiSubWindow* sub = zelqt::SubWindowOf(screen);
    ASSERT_NE(sub, nullptr);
    TComponentWatch watch(screen);
    ClickCloseButton(sub);
    EXPECT_FALSE(watch.Alive()) << "the close button left the screen open";
  }
  // Accounts, the home currency and a kind, then the entry screen opened on kind 01's first
  // month.
  TVoucherEdit* SetUpBooksAndOpenEntry() {
    EnterAccounts({{"1001", "现金"}, {"1002", "银行存款"}, {"6001", "主营业务收入"}, {"6602", "管理费用"}});
    EnterCurrency("RMB", "人民币");
    EnterKind("01", "记帐凭证");
    EXPECT_TRUE(Window()->CloseAllScreens());
    ChooseMenu("凭证", "凭证录入");
    auto* entry = dynamic_cast<TVoucherEdit*>(Window()->ActiveScreen());
    if (!entry) return nullptr;
    AnswerSelection("01");
    Press(tbOpen);
    return entry;
  }
  // A component's button clicked on its widget.
  void Click(TControl* control) {
    QWidget* w = WidgetAdapter::Of(control)->Widget();
    ClickAt(w, w->rect().center());
  }
  // The line grid's row number, account code and name, currency, quantity, debit and credit
  // columns each lie inside the grid's widget, or come into it as the user moves the horizontal
  // scroll bar. (The sub-item and section columns are hidden for accounts without them.)
  void ExpectEveryColumnReachable(TDBGridEh* grid) {
    QWidget* widget = WidgetAdapter::Of(grid)->Widget();
    QScrollBar* bar = widget->findChild<QScrollBar*>();
    int offset = IdColumn(grid);
    for (int c : {0, 1, 2, 6, 7, 8, 9}) {
      auto inView = [&] {
        TRect r = grid->CellRect(offset + c, 1);
        return r.Width() > 0 && r.Right <= widget->width();
      };
      if (!inView() && bar && bar->isVisible()) {
        while (!inView() && bar->value() < bar->maximum()) {
          QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 4, bar->height() / 2));
          Settle();
        }
      }
      EXPECT_TRUE(inView()) << "column " << grid->Columns()->Items(c)->Title()->Caption() << " cannot be reached";
    }
    if (bar) {
      while (bar->value() > bar->minimum()) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(4, bar->height() / 2));
        Settle();
      }
    }
  }
  // No label of the screen is narrower than its text as the screen's font draws it.
  static void ExpectNoLabelCut(QWidget* screen) {
    for (QLabel* label : screen->findChildren<QLabel*>()) {
      if (!label->isVisibleTo(screen) || label->text().isEmpty() || label->wordWrap()) continue;
      EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
          << "label \"" << label->text().toStdString() << "\" is cut";
    }
  }
  // Every label with a text lies whole inside each widget around it, so none is clipped by a
  // panel, a page or a frame.
  static void ExpectNoLabelClipped(QWidget* window) {
    for (QLabel* label : window->findChildren<QLabel*>()) {
      if (!label->isVisibleTo(window) || label->text().isEmpty()) continue;
      QRect r = label->rect();
      for (QWidget* w = label; w != window && w->parentWidget(); w = w->parentWidget()) {
        r.translate(w->pos());
        EXPECT_TRUE(w->parentWidget()->rect().contains(r))
            << "label \"" << label->text().toStdString() << "\" is clipped by its container";
      }
    }
  }
  // Each cell of the current row clicked: a drop-down or ellipsis button that shows beside it
  // leaves the cell's text readable.
  void ExpectNoButtonCoversItsCell(TDBGridEh* grid) {
    QWidget* widget = WidgetAdapter::Of(grid)->Widget();
    int recordRow = grid->Row() - grid->TitleOffset() + grid->TopRow();
    for (int c = 0; c < grid->Columns()->Count(); ++c) {
      TRect cell = grid->CellRect(c + IdColumn(grid), grid->Row());
      if (cell.Width() <= 0) continue;
      QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(cell.Left + 2, cell.Top + cell.Height() / 2));
      Settle();
      grid->PaintCell(c, recordRow);
      const TCanvasOperation* text = grid->Canvas()->Last(coTextRect);
      if (!text || text->Text.IsEmpty()) continue;
      for (QToolButton* button : widget->findChildren<QToolButton*>()) {
        if (!button->isVisible()) continue;
        EXPECT_LE(text->Point.X + grid->Canvas()->TextWidth(text->Text), button->x())
            << "the button covers \"" << text->Text << "\" in column " << grid->Columns()->Items(c)->FieldName();
      }
    }
  }
  static int IdColumn(TDBGridEh* grid) { return grid->Options().Contains(dgIndicator) ? 1 : 0; }
  // A tab of a screen's page control, clicked on its tab.
  void ClickTab(TPageControl* pages, int index) {
    auto* tabs = WidgetAdapter::Of(pages)->Widget()->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    Settle();
  }
  // 系统 → 打印机设置: PDF files into `folder`, the folder typed, OK.
  void ChoosePdfFolder(const std::string& folder) {
    WhenModal([folder](QWidget* w) {
      auto* dialog = dynamic_cast<zelqt::PrinterSetupDialog*>(w);
      ASSERT_NE(dialog, nullptr);
      QTest::mouseClick(dialog->PdfButton(), Qt::LeftButton, {}, QPoint(5, dialog->PdfButton()->height() / 2));
      QTest::keyClick(dialog->FolderEdit(), Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(dialog->FolderEdit(), QString::fromStdString(folder));
      QTest::mouseClick(ButtonOf(dialog, "确定"), Qt::LeftButton);
    });
    ChooseMenu("系统(&S)", "打印机设置(&P)...");
  }
  // The toolbar's print: the one PDF file it adds to `folder`.
  std::string PrintToPdf(const std::string& folder) {
    auto files = [&folder] {
      std::set<std::string> names;
      if (std::filesystem::exists(folder))
        for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().string());
      return names;
    };
    std::set<std::string> before = files();
    Press(tbPrinter);
    std::vector<std::string> added;
    for (const std::string& name : files())
      if (!before.count(name)) added.push_back(name);
    EXPECT_EQ(added.size(), 1u) << "the print wrote no PDF file, or more than one";
    return added.empty() ? std::string() : added.front();
  }
  // Each word of `words` is on the print's first page, at least 8 points high; the print's text,
  // as pdftotext lays it out, line by line.
  static std::vector<std::string> ExpectReadablePrint(const std::string& pdf, const std::vector<std::string>& words) {
    std::string text = PdfText(pdf);
    std::map<std::string, double> heights = PdfWordHeights(pdf);
    for (const std::string& word : words) {
      if (!heights.count(word)) {
        ADD_FAILURE() << word << " is not on the first page of " << pdf << ":\n" << text;
        continue;
      }
      EXPECT_GE(heights[word], zelqt::SmallestPrintPoints) << word << " in " << pdf;
    }
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
  }
  // The printed line that holds `word`, with its blanks squeezed to one.
  static std::string LineWith(const std::vector<std::string>& lines, const std::string& word) {
    for (const std::string& line : lines) {
      if (line.find(word) == std::string::npos) continue;
      std::string squeezed;
      for (char c : line)
        if (c != ' ' || (!squeezed.empty() && squeezed.back() != ' ')) squeezed += c;
      while (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
      return squeezed;
    }
    return std::string();
  }
};

TEST_P(MainRoad, AccountsKindVouchersAndASecondUserWhoPostsThem) {
  StartAsAdministrator();
  FailOnMessages();
  EnterAccounts({{"1001", "现金"},
                 {"1002", "银行存款"},
                 {"1122", "应收帐款"},
                 {"2202", "应付帐款"},
                 {"6001", "主营业务收入"},
                 {"6602", "管理费用"}});
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QM_A_ITEM WHERE Inc = 1").AsInteger(), 6);
  Shot("chart-of-accounts");
  ExpectNoLabelCut(WidgetAdapter::Of(Window()->ActiveScreen())->Widget());
  EnterCurrency("RMB", "人民币");
  EnterKind("01", "记帐凭证");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QM_A_VOUCHER WHERE Inc = 1").AsInteger(), 1);

  ChooseMenu("凭证", "凭证录入");
  auto* entry = dynamic_cast<TVoucherEdit*>(Window()->ActiveScreen());
  ASSERT_NE(entry, nullptr);
  AnswerSelection("01");
  Press(tbOpen);
  ASSERT_EQ(entry->Vou_No, 1);
  TypeVoucher(entry, "收现金", {{"1001", "100", ""}, {"6001", "", "100"}});
  Shot("voucher-1");
  EXPECT_TRUE(entry->Balanced);
  Press(tbSave);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QM_A_BOOKS WHERE Inc = 1").AsInteger(), 2);
  ASSERT_EQ(entry->Vou_No, 2) << "the entry screen moves on to the next new number";
  TypeVoucher(entry, "收货款", {{"1002", "250.50", ""}, {"1122", "", "200"}, {"6001", "", "50.50"}});
  Press(tbSave);
  TypeVoucher(entry, "付费用", {{"6602", "80", ""}, {"1001", "", "80"}});
  Press(tbSave);
  // A four-line voucher on the screen at the default size: every column through the credit
  // amount in view or reachable with the scroll bar, both footers shown, no caption cut.
  TypeVoucher(entry, "四行", {{"1001", "1", ""}, {"1002", "2", ""}, {"6001", "", "1"}, {"6001", "", "2"}});
  ExpectEveryColumnReachable(entry->DataGrid);
  ExpectNoLabelCut(WidgetAdapter::Of(entry)->Widget());
  EXPECT_EQ(entry->DataGrid->FooterRowCount() > 0, true);
  Shot("voucher-four-lines");
  EXPECT_EQ(zelqt::SubWindowOf(entry)->windowTitle(), "凭证录入");
  // Resized and maximised, the screen's contents follow the window: the grid takes the width,
  // the bottom bar stays at the bottom.
  {
    QMdiSubWindow* sub = zelqt::SubWindowOf(entry);
    QWidget* grid = WidgetAdapter::Of(entry->DataGrid)->Widget();
    QWidget* bottom = WidgetAdapter::Of(entry->PanelBottom)->Widget();
    QWidget* form = bottom->parentWidget();
    EXPECT_GT(grid->width(), 1100) << "the screen opens as large as the window's work area";
    sub->resize(700, 520);
    Settle();
    EXPECT_LT(grid->width(), 700);
    EXPECT_EQ(bottom->geometry().bottom(), form->height() - 1) << "the bottom bar left the bottom";
    sub->showMaximized();
    Settle();
    EXPECT_GT(grid->width(), 1100) << "the grid did not follow the window";
    EXPECT_EQ(bottom->geometry().bottom(), form->height() - 1) << "the bottom bar left the bottom";
    EXPECT_EQ(entry->Width(), form->width());
    Shot("voucher-maximised");
    sub->showNormal();
    Settle();
  }
  Press(tbSave);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QM_A_BOOKS WHERE Inc = 1").AsInteger(), 11);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QM_A_BALANCE WHERE Inc = 1").AsInteger(), 0) << "saving posts nothing";

  ASSERT_NO_FATAL_FAILURE(LogOnAsReviewer());
  EXPECT_TRUE(Window()->Screens().empty()) << "the screens closed first";

  ChooseMenu("凭证", "审核记帐");
  auto* keep = dynamic_cast<TVoucherKeep*>(Window()->ActiveScreen());
  ASSERT_NE(keep, nullptr);
  AnswerSelection("01");
  Press(tbOpen);
  ASSERT_EQ(keep->Vou_No, 1);
  for (int number = 1; number <= 4; ++number) {
    ASSERT_TRUE(UserButtonEnabled("记帐")) << "voucher " << number;
    PressUserButton("记帐");
  }
  Shot("posting");
  ExpectNoLabelCut(WidgetAdapter::Of(keep)->Widget());
  EXPECT_EQ(Scalar("SELECT KeepCount FROM QM_A_NUMBER WHERE Inc = 1 AND IsMonth > 0").AsInteger(), 4);

  // The balances are the vouchers' sums, account by account.
  auto balance = [this](const char* item) {
    return Scalar(AnsiString("SELECT SUM(Amt_1) FROM QM_A_BALANCE WHERE Inc = 1 AND Item = '") + item + "'")
        .AsCurrency();
  };
  EXPECT_EQ(balance("1001"), Currency(21));
  EXPECT_EQ(balance("1002"), Currency::Parse("252.50"));
  EXPECT_EQ(balance("1122"), Currency(-200));
  EXPECT_EQ(balance("6001"), Currency::Parse("-153.50"));
  EXPECT_EQ(balance("6602"), Currency(80));
  EXPECT_EQ(balance("2202"), Currency());
  Shot("voucher-entry");
}

// A new user's first month, from an empty database to printed books, by key and mouse only: the
// set-up with the books starting last year, that year's openings entered first, vouchers typed
// from the keyboard, posting by a second user made with the real commands, the month's summary,
// the trial balance and both ledgers printed to PDF and read back, and every screen closed by its
// window's close button.
TEST_P(MainRoad, AMonthFromAnEmptyDatabaseToPrintedBooks) {
  StartAsAdministrator();
  FailOnMessages();
  const int year = QDate::currentDate().year() - 1;
  EnterAccounts(
      {{"1001", "现金"}, {"1002", "银行存款"}, {"4001", "实收资本"}, {"6001", "主营业务收入"}, {"6602", "管理费用"}});
  EnterCurrency("RMB", "人民币");
  EnterKind("01", "记帐凭证", year);
  EXPECT_EQ(Scalar("SELECT LockYear FROM QM_A_VOUCHER WHERE Inc = 1 AND Id = '01'").AsInteger(), year);
  EXPECT_EQ(Scalar("SELECT LockMonth FROM QM_A_VOUCHER WHERE Inc = 1 AND Id = '01'").AsInteger(), 0);
  auto* kinds = dynamic_cast<TVoucherCode*>(Window()->ActiveScreen());
  ASSERT_NE(kinds, nullptr);
  ExpectNoButtonCoversItsCell(kinds->EditGrid);
  Shot("month-voucher-kinds");
  for (TUserForm* screen : Window()->Screens()) CloseByItsButton(screen);
  ASSERT_TRUE(Window()->Screens().empty());

  // The openings first, for last year, typed into the dialog's year box.
  auto* openings = dynamic_cast<TYearBalance*>(OpenFromMenu("YearBalanceForm"));
  ASSERT_NE(openings, nullptr);
  QString yearTitle;
  WhenModal([&](QWidget* dialog) {
    yearTitle = dialog->windowTitle();
    auto* years = dialog->findChild<QComboBox*>();
    ASSERT_NE(years, nullptr);
    ASSERT_TRUE(years->isEditable()) << "the year box takes no typing";
    QTest::mouseClick(years->lineEdit(), Qt::LeftButton);
    QTest::keyClick(years->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(years->lineEdit(), QString::number(year));
    Settle();
    QTest::mouseClick(ButtonOf(dialog, "确定"), Qt::LeftButton);
  });
  Press(tbOpen);
  EXPECT_EQ(yearTitle.toStdString(), "年初余额表 - " + std::string(desktop->HostOf()->IncName()));
  ASSERT_EQ(openings->Year, year);
  EXPECT_EQ(zelqt::SubWindowOf(openings)->windowTitle(), "年初余额表 - " + QString::number(year) + " 年度")
      << "the window names the year it shows";
  Press(tbAppend);
  TDBGridEh* grid = openings->DataGrid;
  TypeIntoCell(grid, IdColumn(grid) + 1, 1, "", 0);
  TypeLinesByKeys(grid, {{"1001", "1000", ""}, {"1002", "5000", ""}, {"4001", "", "6000"}});
  EXPECT_TRUE(openings->Balanced);
  Shot("month-openings");
  Press(tbSave);
  auto opening = [&](const char* item) {
    return Scalar(AnsiString("SELECT Amt_0 FROM QM_A_BALANCE WHERE Inc = 1 AND IsYear = ") + IntToStr(year) +
                  " AND Item = '" + item + "'")
        .AsCurrency();
  };
  EXPECT_EQ(opening("1001"), Currency(1000));
  EXPECT_EQ(opening("1002"), Currency(5000));
  EXPECT_EQ(opening("4001"), Currency(-6000));
  CloseByItsButton(openings);

  // Three vouchers typed from the keyboard, in the first month of the kind's lock year.
  auto* entry = dynamic_cast<TVoucherEdit*>(OpenFromMenu("VoucherEditForm"));
  ASSERT_NE(entry, nullptr);
  AnswerSelection("01");
  Press(tbOpen);
  const int month = entry->Month;
  ASSERT_EQ(entry->Year, year) << "the kind's first open month lies in the openings' year";
  ASSERT_EQ(month, 1);
  TypeVoucherByKeys(entry, "收现金", {{"1001", "500", ""}, {"6001", "", "500"}});
  EXPECT_EQ(Window()->findChild<QLabel*>("statusHint")->text(), "第 1 号凭证已保存");
  ASSERT_EQ(entry->Vou_No, 2);
  TypeVoucherByKeys(entry, "存现", {{"1002", "300", ""}, {"1001", "", "300"}});
  TypeVoucherByKeys(entry, "付办公费", {{"6602", "120.50", ""}, {"1002", "", "120.50"}});
  Shot("month-entry");
  // The kind's counter of the month.
  auto counter = [&](const char* field) {
    return Scalar(AnsiString("SELECT ") + field + " FROM QM_A_NUMBER WHERE Inc = 1 AND Id = '01' AND IsYear = " +
                  IntToStr(year) + " AND IsMonth = " + IntToStr(month))
        .AsInteger();
  };
  EXPECT_EQ(counter("EditCount"), 3);
  ASSERT_EQ(Scalar("SELECT COUNT(*) FROM QM_A_BOOKS WHERE Inc = 1").AsInteger(), 6);
  CloseByItsButton(entry);

  // The reviewer posts them.
  ASSERT_NO_FATAL_FAILURE(LogOnAsReviewer());
  auto* keep = dynamic_cast<TVoucherKeep*>(OpenFromMenu("VoucherKeepForm"));
  ASSERT_NE(keep, nullptr);
  AnswerSelection("01");
  Press(tbOpen);
  for (int number = 1; number <= 3; ++number) PressUserButton("记帐");
  EXPECT_EQ(Window()->findChild<QLabel*>("statusHint")->text(), "第 3 号凭证已记帐");
  EXPECT_EQ(counter("KeepCount"), 3);

  // A voucher looked up: the number editor of the selection dialog steps with its − and +.
  // The posting screen stays open; the new one, which reads the stored vouchers' handlers while
  // it opens, becomes the active one.
  OpenFromMenu("VoucherQueryForm");
  auto* query = dynamic_cast<TVoucherQuery*>(Window()->Screens().back());
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(Window()->ActiveScreen(), query) << "the toolbar is not the new screen's";
  AnswerSelection("01", [](QWidget* dialog) {
    QToolButton* minus = nullptr;
    QToolButton* plus = nullptr;
    for (QToolButton* b : dialog->findChildren<QToolButton*>()) {
      if (b->text() == "−" && b->isVisible()) minus = b;
      if (b->text() == "+" && b->isVisible()) plus = b;
    }
    ASSERT_NE(minus, nullptr) << "no − button";
    ASSERT_NE(plus, nullptr) << "no + button";
    QLineEdit* number = nullptr;
    for (QLineEdit* e : dialog->findChildren<QLineEdit*>())
      if (e->parentWidget() == plus->parentWidget()) number = e;
    ASSERT_NE(number, nullptr);
    EXPECT_GE(plus->x(), number->geometry().right()) << "the buttons cover the number";
    dialog->grab().save(QString::fromStdString(ShotFolder() + "/month-selection-dialog.png"));
    ASSERT_EQ(number->text(), "1");
    QTest::mouseClick(plus, Qt::LeftButton);
    Settle();
    EXPECT_EQ(number->text(), "2");
    QTest::mouseClick(minus, Qt::LeftButton);
    Settle();
    EXPECT_EQ(number->text(), "1");
  });
  Press(tbOpen);
  EXPECT_EQ(query->Vou_No, 1);
  CloseByItsButton(query);
  CloseByItsButton(keep);

  // The month's summary.
  auto* summary = dynamic_cast<TItemSumTable*>(OpenFromMenu("ItemSumTableForm"));
  ASSERT_NE(summary, nullptr);
  WhenModal([](QWidget* dialog) {
    dialog->grab().save(QString::fromStdString(ShotFolder() + "/month-summary-dialog.png"));
    ExpectNoLabelClipped(dialog);
    QStringList counts;
    for (QLabel* label : dialog->findChildren<QLabel*>())
      if (label->isVisibleTo(dialog) && label->text() == "3") counts << label->text();
    EXPECT_EQ(counts.size(), 2) << "the entered and the posted count show";
    QTest::mouseClick(ButtonOf(dialog, "确定"), Qt::LeftButton);
  });
  Press(tbOpen);
  ASSERT_EQ(summary->GridDataSet->RecordCount(), 4) << "the four accounts the vouchers use";
  Press(tbSave);
  EXPECT_EQ(counter("SumCount"), 3);
  CloseByItsButton(summary);

  // The prints go to PDF files, as chosen under 系统 → 打印机设置.
  const std::string folder =
      ShotFolder() + "/month-pdf-" + (GetParam() == zeltest::Server::SQLite ? "sqlite" : "postgresql");
  std::filesystem::remove_all(folder);
  ASSERT_NO_FATAL_FAILURE(ChoosePdfFolder(folder));

  // The trial balance of the month, printed and read back.
  auto* trial = dynamic_cast<TTrialTable*>(OpenFromMenu("TrialTableForm"));
  ASSERT_NE(trial, nullptr);
  // The dialog offers the month after the closed one; the user goes back to the month with Up.
  WhenModal([year, month](QWidget* dialog) {
    QComboBox* years = nullptr;
    QComboBox* months = nullptr;
    for (QComboBox* box : dialog->findChildren<QComboBox*>())
      if (box->findText(QString::number(year)) >= 0)
        years = box;
      else if (box->count() <= 12 && box->findText(QString::number(month)) >= 0)
        months = box;
    ASSERT_NE(years, nullptr) << "the year list does not offer " << year;
    ASSERT_NE(months, nullptr);
    EXPECT_EQ(years->currentText(), QString::number(year)) << "the period dialog opens on the books' year";
    months->setFocus();
    for (int i = 0; i < 12 && months->currentText() != QString::number(month); ++i) QTest::keyClick(months, Qt::Key_Up);
    Settle();
    QTest::mouseClick(ButtonOf(dialog, "确定"), Qt::LeftButton);
  });
  Press(tbOpen);
  EXPECT_EQ(zelqt::SubWindowOf(trial)->windowTitle(),
            "试算平衡表  -  " + QString::number(year) + " 年 " + QString::number(month) + " 月份")
      << "the window names the month it shows";
  Shot("month-trial-balance");
  std::vector<std::string> lines = ExpectReadablePrint(
      PrintToPdf(folder),
      {"1001", "现金", "1000.00", "5000.00", "6000.00", "500.00", "300.00", "120.50", "5179.50", "920.50"});
  EXPECT_EQ(LineWith(lines, "银行存款"), "1002 银行存款 5000.00 0.00 300.00 120.50 5179.50 0.00");
  EXPECT_EQ(LineWith(lines, "合"), "5 合 计 6000.00 6000.00 920.50 920.50 6500.00 6500.00");
  CloseByItsButton(trial);

  // The general ledger: its catalogue of the year's accounts, the first account's book printed.
  auto* general = dynamic_cast<TGeneralLedger*>(OpenFromMenu("GeneralLedgerForm"));
  ASSERT_NE(general, nullptr);
  EXPECT_EQ(general->ItemDataSet->RecordCount(), 5);
  EXPECT_EQ(zelqt::SubWindowOf(general)->windowTitle(), "总帐     " + QString::number(year) + " 年度");
  Shot("month-general-ledger");
  ASSERT_NO_FATAL_FAILURE(ClickTab(general->PageControl, 1));
  EXPECT_EQ(general->LabelItems->Caption(), "1001 现金");
  Shot("month-general-ledger-book");
  // The ledgers write their amounts as plain decimals into the template.
  lines =
      ExpectReadablePrint(PrintToPdf(folder), {"1001", "现金", "上", "1000", "记帐凭证", "500", "300", "1200", "本"});
  EXPECT_EQ(LineWith(lines, "上 年"), "1 1 上 年 结 转 借 1000");
  EXPECT_EQ(LineWith(lines, "记帐凭证"), "1 1 1 记帐凭证 1 - 3 号 2 500 300 借 1200");
  EXPECT_EQ(LineWith(lines, "本月合计"), "1 31 本月合计 500 300");
  CloseByItsButton(general);

  // The detail ledger of the first account, as the dialog offers it: its catalogue row and its
  // book tab name it; the book printed.
  auto* detail = dynamic_cast<TDetailLedger*>(OpenFromMenu("DetailLedgerForm"));
  ASSERT_NE(detail, nullptr);
  WhenModal([](QWidget* dialog) { QTest::mouseClick(ButtonOf(dialog, "确定"), Qt::LeftButton); });
  Press(tbOpen);
  ASSERT_EQ(detail->ItemText, "1001 现金");
  EXPECT_EQ(detail->BookListGrid->PaintCell(detail->BookListGrid->FindFieldColumn("Sub_Id")->Index(), 0).Text,
            "1001 现金");
  Shot("month-detail-ledger");
  ASSERT_NO_FATAL_FAILURE(ClickTab(detail->PageControl, 1));
  EXPECT_EQ(detail->LabelItems->Caption(), "1001 现金");
  EXPECT_EQ(detail->LedgerTable->RecordCount(), 4) << "brought forward, the two vouchers, the month's total";
  Shot("month-detail-ledger-book");
  lines = ExpectReadablePrint(PrintToPdf(folder),
                              {"1001", "现金", "上", "1000", "收现金", "500", "存现", "300", "1200", "本"});
  EXPECT_EQ(LineWith(lines, "收现金"), "1 1 记帐 1 收现金 500");
  EXPECT_EQ(LineWith(lines, "存现"), "1 1 记帐 2 存现 300 借 1200");
  EXPECT_EQ(LineWith(lines, "本月合计"), "1 31 本月合计 500 300");
  CloseByItsButton(detail);
  EXPECT_TRUE(Window()->Screens().empty());
}

// A zero typed on the first and only line is no balanced voucher: the cursor stays in the grid,
// and the keys that follow do not land in the attachments box.
TEST_P(MainRoad, AZeroOnTheOnlyLineKeepsTheCursorInTheGrid) {
  StartAsAdministrator();
  TVoucherEdit* entry = SetUpBooksAndOpenEntry();
  ASSERT_NE(entry, nullptr);
  TDBGridEh* grid = entry->DataGrid;
  int offset = IdColumn(grid), first = grid->Options().Contains(dgTitles) ? 1 : 0;
  TypeIntoCell(grid, offset + 1, first, "1001", Qt::Key_Return);
  TypeIntoCell(grid, offset + 8, first, "0", Qt::Key_Return);
  EXPECT_FALSE(entry->V_Original->Focused()) << "the focus jumped to the attachments box";
  TypeText("1122");
  EXPECT_NE(entry->V_Original->Text(), "1122");
}

TEST_P(MainRoad, ErasingTheLastVoucherAndUnpostingTheLastPostingFromTheToolbar) {
  StartAsAdministrator();
  std::vector<std::string> messages;
  Application->MessageHook = [&](const TMessageRecord& m) {
    messages.push_back(m.Text);
    return IDYES;
  };
  TVoucherEdit* entry = SetUpBooksAndOpenEntry();
  ASSERT_NE(entry, nullptr);
  TypeVoucher(entry, "收现金", {{"1001", "100", ""}, {"6001", "", "100"}});
  Press(tbSave);
  TypeVoucher(entry, "付费用", {{"6602", "30", ""}, {"1001", "", "30"}});
  Press(tbSave);
  ASSERT_EQ(Scalar("SELECT EditCount FROM QM_A_NUMBER WHERE Inc = 1 AND IsMonth > 0").AsInteger(), 2);

  // The administrator posts the first voucher and takes the posting back with 清除.
  ChooseMenu("凭证", "审核记帐");
  auto* keep = dynamic_cast<TVoucherKeep*>(Window()->ActiveScreen());
  ASSERT_NE(keep, nullptr);
  AnswerSelection("01");
  Press(tbOpen);
  PressUserButton("记帐");
  EXPECT_EQ(Scalar("SELECT KeepCount FROM QM_A_NUMBER WHERE Inc = 1 AND IsMonth > 0").AsInteger(), 1);
  EXPECT_EQ(Scalar("SELECT SUM(Amt_1) FROM QM_A_BALANCE WHERE Inc = 1 AND Item = '1001'").AsCurrency(), Currency(100));
  // The screen moved on to voucher 2; back to voucher 1, the last posted one.
  Click(keep->PriorButton);
  ASSERT_EQ(keep->Vou_No, 1);
  Press(tbErase);
  EXPECT_EQ(Scalar("SELECT KeepCount FROM QM_A_NUMBER WHERE Inc = 1 AND IsMonth > 0").AsInteger(), 0);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QM_A_BALANCE WHERE Inc = 1 AND Amt_1 <> 0").AsInteger(), 0)
      << "nothing is posted any more";

  // In the entry screen, the last voucher erased with 清除.
  QMdiSubWindow* entryWindow = zelqt::SubWindowOf(entry);
  ASSERT_NE(entryWindow, nullptr);
  Window()->MdiArea()->setActiveSubWindow(entryWindow);
  Settle();
  ASSERT_EQ(Window()->ActiveScreen(), entry);
  Click(entry->PriorButton);
  ASSERT_EQ(entry->Vou_No, 2);
  Press(tbErase);
  EXPECT_EQ(Scalar("SELECT EditCount FROM QM_A_NUMBER WHERE Inc = 1 AND IsMonth > 0").AsInteger(), 1);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QM_A_BOOKS WHERE Inc = 1 AND Vou_No = 2").AsInteger(), 0);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QM_A_BOOKS WHERE Inc = 1 AND Vou_No = 1").AsInteger(), 2);
}

// Two entry screens on one kind and month, as two users at two desktops: the one that saves second
// is told in a message box under which number its voucher went in, and moves on after it.
TEST_P(MainRoad, AVoucherWhoseNumberWasTakenMeanwhileSaysWhereItWentIn) {
  StartAsAdministrator();
  TVoucherEdit* first = SetUpBooksAndOpenEntry();
  ASSERT_NE(first, nullptr);
  TypeVoucher(first, "先开的", {{"1001", "100", ""}, {"6001", "", "100"}});
  ChooseMenu("凭证", "凭证录入");
  auto* second = dynamic_cast<TVoucherEdit*>(Window()->ActiveScreen());
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, first);
  AnswerSelection("01");
  Press(tbOpen);
  ASSERT_EQ(second->Vou_No, 1);
  TypeVoucher(second, "先存的", {{"1002", "70", ""}, {"6001", "", "70"}});
  Press(tbSave);

  Window()->MdiArea()->setActiveSubWindow(zelqt::SubWindowOf(first));
  Settle();
  ASSERT_EQ(Window()->ActiveScreen(), first);
  QString notice;
  WhenModal([&notice](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    notice = box->text();
    box->accept();
  });
  Press(tbSave);
  EXPECT_EQ(notice.toStdString(), "第 1 号凭证已被其他用户录入, 本凭证已存为第 2 号");
  EXPECT_EQ(first->Vou_No, 3) << "the screen moves on to the next new number";
  EXPECT_EQ(Scalar("SELECT Vou_No FROM QM_A_BOOKS WHERE Inc = 1 AND Excerpta = '先开的' AND Rec_No = 1").AsInteger(),
            2);
  EXPECT_EQ(Scalar("SELECT Vou_No FROM QM_A_BOOKS WHERE Inc = 1 AND Excerpta = '先存的' AND Rec_No = 1").AsInteger(),
            1);
}

// A screen whose voucher was typed and not saved asks before it closes: "否" keeps it open with
// its lines, "是" closes and destroys it, and nothing is stored.
TEST_P(MainRoad, ClosingAScreenWithAnUnsavedVoucherAsksFirst) {
  StartAsAdministrator();
  TVoucherEdit* entry = SetUpBooksAndOpenEntry();
  ASSERT_NE(entry, nullptr);
  TypeVoucher(entry, "收现金", {{"1001", "100", ""}, {"6001", "", "100"}});
  ASSERT_TRUE(entry->Modified);
  QMdiSubWindow* window = zelqt::SubWindowOf(entry);
  ASSERT_NE(window, nullptr);

  QString question;
  auto answer = [&question](const QString& button) {
    WhenModal([&question, button](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      question = box->text();
      QTest::mouseClick(ButtonOf(box, button), Qt::LeftButton);
    });
  };
  answer("否");
  window->close();
  Settle();
  EXPECT_TRUE(question.contains("没有保存")) << question.toStdString();
  ASSERT_EQ(Window()->Screens().size(), 1u) << "the screen stays open";
  EXPECT_EQ(entry->GridDataSet->RecordCount(), 2);

  // 窗口 → 关闭全部 asks the same; this time the screen goes.
  question.clear();
  answer("是");
  ChooseMenu("窗口(&W)", "关闭全部");
  EXPECT_FALSE(question.isEmpty());
  EXPECT_TRUE(Window()->Screens().empty());
  EXPECT_TRUE(Window()->MdiArea()->subWindowList().isEmpty()) << "destroyed, not minimised";
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QM_A_BOOKS").AsInteger(), 0);
}

// 系统 → 切换帐套: the other account set is chosen in the host's dialog, the open screens close
// first, and the screens opened afterwards work in the chosen set.
TEST_P(MainRoad, SwitchingTheAccountSetClosesTheScreensAndWorksInTheOtherSet) {
  StartAsAdministrator();
  auto [code, text] = RunZelhost("admin password 1\\n", "incs add 分公司");
  ASSERT_EQ(code, 0) << text;
  ChooseMenu("科目", "货币代码");
  ASSERT_EQ(Window()->Screens().size(), 1u);
  WhenModal([](QWidget* w) {
    auto* dialog = dynamic_cast<zelqt::AccountSetDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->List()->count(), 1);
    QListWidgetItem* item = dialog->List()->item(0);
    QTest::mouseClick(dialog->List()->viewport(), Qt::LeftButton, {}, dialog->List()->visualItemRect(item).center());
    QTest::mouseClick(ButtonOf(dialog, "确定"), Qt::LeftButton);
  });
  ChooseMenu("系统(&S)", "切换帐套(&I)...");
  EXPECT_EQ(desktop->HostOf()->Inc(), 2);
  EXPECT_TRUE(Window()->Screens().empty());
  EnterCurrency("USD", "美元");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QM_A_CURRENCY WHERE Inc = 2 AND Id = 'USD'").AsInteger(), 1);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QM_A_CURRENCY WHERE Inc = 1").AsInteger(), 0);
}

// The main window keeps its size between runs, and the next logon proposes the last user.
TEST_P(MainRoad, TheWindowKeepsItsSizeAndTheLogonProposesTheLastUser) {
  StartAsAdministrator();
  Window()->resize(1000, 700);
  Settle();
  Window()->close();
  Settle();
  zelqt::DesktopOptions options;
  options.ConnectionString = db.ConnectionString();
  options.TemplatesFolder = ShotFolder();
  desktop = std::make_unique<zelqt::Desktop>(options);
  QString error;
  ASSERT_TRUE(desktop->Start(error)) << error.toStdString();
  WhenModal([](QWidget* w) {
    auto* dialog = dynamic_cast<zelqt::LogonDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->UserEdit()->text(), "admin");
    EXPECT_EQ(dialog->focusWidget(), dialog->PasswordEdit()) << "the cursor waits in the password";
    QTest::keyClicks(dialog->PasswordEdit(), "admin password 1");
    QTest::mouseClick(ButtonOf(dialog, "确定"), Qt::LeftButton);
  });
  ASSERT_TRUE(desktop->Logon());
  desktop->Show();
  Settle();
  EXPECT_EQ(Window()->size(), QSize(1000, 700));
  // The file names who works with the books here: its owner's only.
  QFileInfo settings(QSettings("zel", "zelhost").fileName());
  ASSERT_TRUE(settings.exists());
  EXPECT_EQ(settings.permissions() &
                (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
            QFileDevice::Permissions());
}

// After the first start the logon proposes the administrator just made, with the cursor in the
// password; and no two lines of a menu share a mnemonic.
TEST_P(MainRoad, TheFirstLogonProposesTheNewAdministratorAndMenuLinesHaveTheirOwnKeys) {
  StartAsAdministrator("chief");
  for (QAction* top : Window()->menuBar()->actions()) {
    if (!top->menu()) continue;
    std::map<QChar, QString> keys;
    for (QAction* line : top->menu()->actions()) {
      int amp = line->text().indexOf('&');
      if (amp < 0 || amp + 1 >= line->text().size()) continue;
      QChar key = line->text().at(amp + 1).toUpper();
      EXPECT_EQ(keys.count(key), 0u) << top->text().toStdString() << ": " << line->text().toStdString() << " and "
                                     << keys[key].toStdString() << " share " << QString(key).toStdString();
      keys[key] = line->text();
    }
  }
}

ZEL_INSTANTIATE_BOTH_SERVERS(MainRoad);

}  // namespace
}  // namespace desktoptest
