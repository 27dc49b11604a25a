// The desktop's main road as a new user walks it, only through the Qt widgets: first start, the
// chart of accounts, the home currency, a voucher kind, vouchers entered, a reviewer who logs on in
// the same run and posts them, and the balances in the database equal to the vouchers.
#include <QApplication>
#include <QFileInfo>
#include <QSettings>
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>

#include "accounts/Currencycodes.h"
#include "accounts/Itemedits.h"
#include "accounts/Vouchercodes.h"
#include "vouchers/Voucheredits.h"
#include "vouchers/Voucherkeeps.h"
#include "dbctrls/DBGridEh.h"
#include "host/qt/DeskWork.h"
#include "host/qt/DesktopSupport.h"
#include "qt/Adapters.h"
#include "qt/Dialogs.h"
#include "qt/WidgetAdapter.h"
#include "vcl/Application.h"

namespace desktoptest {
namespace {

using zelqt::WidgetAdapter;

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
  // 科目 → 凭证类型: a kind whose lock year is the one offered, so that its months are open.
  void EnterKind(const QString& code, const QString& name) {
    ChooseMenu("科目", "凭证类型");
    auto* screen = dynamic_cast<TVoucherCode*>(Window()->ActiveScreen());
    ASSERT_NE(screen, nullptr);
    AppendCodeRow(screen->EditGrid, code, name);
  }
  // The selection dialog of a voucher screen: the kind chosen by its code with the arrow keys in
  // its list, the rest as offered; OK.
  void AnswerSelection(const QString& kind) {
    WhenModal([this, kind](QWidget* dialog) {
      dialog->grab().save(QString::fromStdString(ShotFolder() + "/selection-dialog.png"));
      QComboBox* kinds = nullptr;
      for (QComboBox* box : dialog->findChildren<QComboBox*>())
        for (int i = 0; i < box->count(); ++i)
          if (box->itemText(i).startsWith(kind + " ")) kinds = box;
      ASSERT_NE(kinds, nullptr) << "no kind " << kind.toStdString();
      kinds->setFocus();
      while (!kinds->currentText().startsWith(kind + " ")) QTest::keyClick(kinds, Qt::Key_Down);
      Settle();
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
  static int IdColumn(TDBGridEh* grid) { return grid->Options().Contains(dgIndicator) ? 1 : 0; }
};

TEST_P(MainRoad, AccountsKindVouchersAndASecondUserWhoPostsThem) {
  StartAsAdministrator();
  // Any message box on the way is a refusal the road does not expect.
  Application->MessageHook = [](const TMessageRecord& m) {
    ADD_FAILURE() << "message: " << m.Text;
    return IDOK;
  };
  EnterAccounts({{"1001", "现金"}, {"1002", "银行存款"}, {"1122", "应收帐款"}, {"2202", "应付帐款"},
                 {"6001", "主营业务收入"}, {"6602", "管理费用"}});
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

  // A reviewer, set up on the command line by the administrator, logs on in the same run.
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
  EXPECT_EQ(desktop->HostOf()->UserName(), "reviewer");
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
    return Scalar(AnsiString("SELECT SUM(Amt_1) FROM QM_A_BALANCE WHERE Inc = 1 AND Item = '") + item + "'").AsCurrency();
  };
  EXPECT_EQ(balance("1001"), Currency(21));
  EXPECT_EQ(balance("1002"), Currency::Parse("252.50"));
  EXPECT_EQ(balance("1122"), Currency(-200));
  EXPECT_EQ(balance("6001"), Currency::Parse("-153.50"));
  EXPECT_EQ(balance("6602"), Currency(80));
  EXPECT_EQ(balance("2202"), Currency());
  Shot("voucher-entry");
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
  EXPECT_EQ(Scalar("SELECT Vou_No FROM QM_A_BOOKS WHERE Inc = 1 AND Excerpta = '先开的' AND Rec_No = 1").AsInteger(), 2);
  EXPECT_EQ(Scalar("SELECT Vou_No FROM QM_A_BOOKS WHERE Inc = 1 AND Excerpta = '先存的' AND Rec_No = 1").AsInteger(), 1);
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
    EXPECT_TRUE(dialog->PasswordEdit()->hasFocus()) << "the cursor waits in the password";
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
  EXPECT_EQ(settings.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                      QFileDevice::WriteOther),
            QFileDevice::Permissions());
}

ZEL_INSTANTIATE_BOTH_SERVERS(MainRoad);

}  // namespace
}  // namespace desktoptest
