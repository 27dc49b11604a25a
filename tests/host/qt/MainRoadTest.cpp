// The desktop's main road as a new user walks it, only through the Qt widgets: first start, the
// chart of accounts, the home currency, a voucher kind, vouchers entered, a reviewer who logs on in
// the same run and posts them, and the balances in the database equal to the vouchers.
#include <QApplication>
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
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
#include "qt/Dialogs.h"
#include "qt/WidgetAdapter.h"
#include "vcl/Application.h"

namespace desktoptest {
namespace {

using zelqt::WidgetAdapter;

class MainRoad : public DeskWork {
 protected:
  // 科目 → 科目代码表: each account appended with the toolbar, its code and name typed into the
  // grid, saved with the toolbar.
  void EnterAccounts(const std::vector<std::pair<QString, QString>>& accounts) {
    ChooseMenu("科目", "科目代码表");
    auto* screen = dynamic_cast<TItemEdit*>(Window()->ActiveScreen());
    ASSERT_NE(screen, nullptr);
    for (const auto& [code, name] : accounts) {
      Press(tbAppend);
      int row = screen->ItemGrid->Row();
      TypeIntoCell(screen->ItemGrid, IdColumn(screen->ItemGrid), row, code, Qt::Key_Tab);
      TypeText(name);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      Settle();
      Press(tbSave);
    }
  }
  // 科目 → 货币代码: the home currency.
  void EnterCurrency(const QString& code, const QString& name) {
    ChooseMenu("科目", "货币代码");
    auto* screen = dynamic_cast<TCurrencyCode*>(Window()->ActiveScreen());
    ASSERT_NE(screen, nullptr);
    Press(tbAppend);
    TypeIntoCell(screen->EditGrid, IdColumn(screen->EditGrid), screen->EditGrid->Row(), code, Qt::Key_Tab);
    TypeText(name);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    Settle();
    Press(tbSave);
  }
  // 科目 → 凭证类型: a kind whose lock year is the one offered, so that its months are open.
  void EnterKind(const QString& code, const QString& name) {
    ChooseMenu("科目", "凭证类型");
    auto* screen = dynamic_cast<TVoucherCode*>(Window()->ActiveScreen());
    ASSERT_NE(screen, nullptr);
    Press(tbAppend);
    TypeIntoCell(screen->EditGrid, IdColumn(screen->EditGrid), screen->EditGrid->Row(), code, Qt::Key_Tab);
    TypeText(name);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    Settle();
    Press(tbSave);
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
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QM_A_BOOKS WHERE Inc = 1").AsInteger(), 7);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QM_A_BALANCE WHERE Inc = 1").AsInteger(), 0) << "saving posts nothing";

  // A reviewer, set up on the command line by the administrator, logs on in the same run.
  auto [code, text] = RunZelhost("reviewer password 1\\n", "user add reviewer");
  ASSERT_EQ(code, 0) << text;
  std::tie(code, text) = RunZelhost("", "grant reviewer Keep");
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
  for (int number = 1; number <= 3; ++number) {
    ASSERT_TRUE(UserButtonEnabled("记帐")) << "voucher " << number;
    PressUserButton("记帐");
  }
  Shot("posting");
  EXPECT_EQ(Scalar("SELECT KeepCount FROM QM_A_NUMBER WHERE Inc = 1 AND IsMonth > 0").AsInteger(), 3);

  // The balances are the vouchers' sums, account by account.
  auto balance = [this](const char* item) {
    return Scalar(AnsiString("SELECT SUM(Amt_1) FROM QM_A_BALANCE WHERE Inc = 1 AND Item = '") + item + "'").AsCurrency();
  };
  EXPECT_EQ(balance("1001"), Currency(20));
  EXPECT_EQ(balance("1002"), Currency::Parse("250.50"));
  EXPECT_EQ(balance("1122"), Currency(-200));
  EXPECT_EQ(balance("6001"), Currency::Parse("-150.50"));
  EXPECT_EQ(balance("6602"), Currency(80));
  EXPECT_EQ(balance("2202"), Currency());
  Shot("voucher-entry");
}

ZEL_INSTANTIATE_BOTH_SERVERS(MainRoad);

}  // namespace
}  // namespace desktoptest
