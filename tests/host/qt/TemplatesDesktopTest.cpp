// Voucher templates in the desktop window, as an accountant works with them: an April voucher whose
// amounts come from the right-click menu of its amount cells is stored with the toolbar's 存宏 and
// read into a new May voucher with 取宏, where the amounts follow May's balances.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include "dbctrls/DBGridEh.h"
#include "host/qt/DesktopSupport.h"
#include "rtl/DateTime.h"
#include "vcl/Application.h"
#include "vouchers/Lockperiods.h"
#include "vouchers/Macrodialogs.h"
#include "vouchers/Voucheredits.h"
#include "vouchers/Voucheropens.h"

namespace {

using namespace zelqt;
using namespace desktoptest;

// Runs `act` on the next popup menu that comes up.
void WhenPopup(std::function<void(QMenu*)> act) {
  // Made on the heap because this function returns before the menu appears; the handler holds
  // copies of the timer and the action for the same reason.
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    // Stopped before `act` runs, because the click can process events and another tick would start
    // it again. The timer is deleted later since this is its own handler.
    timer->stop();
    timer->deleteLater();
    act(menu);
    // A menu that comes up again fails the test instead of waiting for a click.
    QTimer::singleShot(3000, [] {
      // Looks three seconds after `act` has returned and counts any popup still open, not only the
      // one that was clicked.
      if (QWidget* again = QApplication::activePopupWidget()) {
        ADD_FAILURE() << "a popup menu stayed open";
        again->close();
      }
    });
  });
  timer->start();
}

// The user clicks the entry of a popup menu whose text begins with `caption`.
void ClickEntry(QMenu* menu, const QString& caption) {
  for (QAction* action : menu->actions()) {
    // Matching by the beginning takes the first such entry in menu order, so the caption must be
    // long enough to tell entries apart.
    if (!action->text().startsWith(caption)) continue;
    EXPECT_TRUE(action->isEnabled()) << caption.toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    return;
  }
  ADD_FAILURE() << "no menu entry " << caption.toStdString();
  // Without closing it, the menu would stay open and hold up the test after the failure is
  // recorded.
  menu->close();
}

// Some controls are a line edit themselves and others only contain one, so both are tried. Null
// comes back when there is neither.
QLineEdit* LineOf(const TControl* control) {
  QWidget* widget = WidgetAdapter::Of(control)->Widget();
  if (auto* line = qobject_cast<QLineEdit*>(widget)) return line;
  return widget->findChild<QLineEdit*>();
}

// Runs the desktop with the clock held at 15 June 2008, so the periods used do not depend on the
// day of the run. The helpers build on each other: TypeAccount leaves the cursor on the debit
// cell, which ChooseKind requires.
class TemplatesDesktopTest : public DesktopTest {
 protected:
  void SetUp() override {
    TDateTime today = EncodeDate(2008, 6, 15);
    // Set before the base set-up and the logon, so that whatever asks for the date there already
    // gets the fixed one.
    TDateTime::SetClock([today] { return today; });
    DesktopTest::SetUp();
    StartAndLogOn();
    window = desktop->Window();
    window->resize(1200, 760);
    QApplication::processEvents();
  }
  void TearDown() override {
    // The desktop goes first, while the clock is still fixed; the clock is global and would
    // otherwise carry over into later tests.
    desktop.reset();
    TDateTime::SetClock(nullptr);
  }

  void Sql(const AnsiString& statement, const std::vector<Variant>& values = {}) {
    desktop->Database()->Execute(statement, values);
  }

  // A press on the toolbar's copy of one of the screen's own buttons.
  void Press(QAction* action) {
    ASSERT_NE(action, nullptr);
    // Null when the action is not on this toolbar, which the next assertion reports.
    QWidget* tool = window->CommandBar()->widgetForAction(action);
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(tool->isEnabled()) << action->text().toStdString();
    QTest::mouseClick(tool, Qt::LeftButton);
    QApplication::processEvents();
  }
  QAction* UserButton(const QString& caption) {
    for (QAction* a : window->CommandBar()->actions())
      if (a->objectName() == "userButton" && a->text() == caption) return a;
    // Null for an unknown caption; Press turns that into a failed assertion.
    return nullptr;
  }

  // The selection dialog: the month chosen in its list, then OK.
  void OpenMonth(TVoucherEdit* screen, int month) {
    // Armed before the open command below, which brings up the modal dialog.
    WhenModal([screen, month](QWidget* w) {
      TVoucherOpen* dialog = screen->OpenDialog;
      ASSERT_EQ(WidgetAdapter::Of(dialog)->Widget(), w);
      auto* months = WidgetOf<QComboBox>(dialog->MonthList);
      ASSERT_NE(months, nullptr);
      int index = months->findText(QString::number(month));
      // findText gives -1 when the month is not offered.
      ASSERT_GE(index, 0);
      months->setCurrentIndex(index);
      // Setting the index by code does not emit `activated`, which Qt keeps for a user's choice,
      // so it is sent by hand for the handlers that listen to it.
      emit months->activated(index);
      QTest::mouseClick(WidgetOf<QPushButton>(dialog->BtnOk), Qt::LeftButton);
    });
    PressCommand(window, tbOpen);
  }

  // Clicks a cell of the line grid: the data column of `field`, record row `row`.
  QPoint CellPoint(TVoucherEdit* screen, const char* field, int row) {
    // Only works out the point; the callers do the clicking. Rows count from 0 at the first
    // record, whatever part of the grid is scrolled into view.
    TDBGridEh* grid = screen->DataGrid;
    int col = grid->FindFieldColumn(field)->Index() + grid->IndicatorOffset();
    // With one title row and TopRow 0, record row 1 is grid row 2.
    TRect cell = grid->CellRect(col, grid->TitleOffset() + row - grid->TopRow());
    return QPoint(cell.Left + 4, cell.Top + 4);
  }
  void TypeAccount(TVoucherEdit* screen, int row, const char* code, const char* name) {
    QWidget* grid = WidgetAdapter::Of(screen->DataGrid)->Widget();
    Settle();
    QTest::mouseClick(grid, Qt::LeftButton, {}, CellPoint(screen, "Item", row));
    QTest::keyClicks(QApplication::focusWidget(), code);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(screen->GridDataSet->FieldByName("ItemName")->AsString(), name);
  }
  // A right click on the debit cell of `row` (where typing the account left the cursor), and the
  // menu's entry.
  void ChooseKind(TVoucherEdit* screen, int row, const QString& entry) {
    QWidget* grid = WidgetAdapter::Of(screen->DataGrid)->Widget();
    // The right click relies on the cursor already being in the debit column, so a change in where
    // Return moves it shows up here.
    ASSERT_EQ(screen->DataGrid->SelectedField()->FieldName(), "DBAmount");
    QPoint at = CellPoint(screen, "DBAmount", row);
    // Taken before the click, so that exactly one more popup is accepted and a menu opening twice
    // fails.
    int popups = screen->SelectAutoData->PopupCount;
    WhenPopup([entry](QMenu* menu) { ClickEntry(menu, entry); });
    QTest::mouseClick(grid, Qt::RightButton, {}, at);
    QApplication::processEvents();
    EXPECT_EQ(screen->SelectAutoData->PopupCount, popups + 1) << "the menu opens once";
  }

  Currency Amount(TVoucherEdit* screen, int row, const char* field) {
    // Record numbers start at 1, so row 0 is record 1. The call moves the dataset, which stays on
    // that record afterwards.
    screen->GridDataSet->SetRecNo(row + 1);
    return screen->GridDataSet->FieldByName(field)->AsCurrency();
  }

  // Belongs to the desktop and must not be used once TearDown has reset it.
  MainWindow* window = nullptr;
};

TEST_F(TemplatesDesktopTest, StoresATemplateWithItsToolbarButtonAndReadsItIntoAnotherMonth) {
  Sql("INSERT INTO QM_A_CURRENCY (Inc, Id, Name, IsBasic) VALUES (1, 'RMB', '人民币', 1)");
  Sql("INSERT INTO QM_A_ITEM (Inc, Id, Name) VALUES (1, '5501', '管理费用')");
  Sql("INSERT INTO QM_A_ITEM (Inc, Id, Name) VALUES (1, '4103', '本年利润')");
  // The voucher kind is locked up to March 2008, which leaves April and May open for the two
  // vouchers.
  Sql("INSERT INTO QM_A_VOUCHER (Inc, Id, Name, ForShort, ItemRule, ItemList, LockYear, LockMonth) "
      "VALUES (1, '01', '转帐凭证', '转', 0, '', 2008, 3)");
  // The April and May balances differ, so an amount carried over from April as a plain number
  // could not pass for May's.
  Sql("INSERT INTO QM_A_BALANCE (Inc, IsYear, ItemList, Item, Sub_Id, Sec_Id, Curr_Id, Amt_4, Amt_5) "
      "VALUES (1, 2008, '5501..', '5501', '', '', 'RMB', 300, 450.75)");
  TMessageHook shown = Application->MessageHook;
  // Any message box becomes a test failure and is answered with OK, so the test does not stop to
  // wait for a click.
  Application->MessageHook = [](const TMessageRecord& m) {
    ADD_FAILURE() << "message: " << m.Text;
    return IDOK;
  };

  window->ScreenAction("VoucherEditForm")->trigger();
  QApplication::processEvents();
  auto* screen = dynamic_cast<TVoucherEdit*>(window->ActiveScreen());
  ASSERT_NE(screen, nullptr);

  // April: the summary, the expense line cleared from its balance, the profit line takes the rest.
  OpenMonth(screen, 4);
  ASSERT_EQ(screen->Month, 4);
  QLineEdit* summary = LineOf(screen->V_Excerpta);
  QTest::mouseClick(summary, Qt::LeftButton);
  // Chinese text normally reaches an edit through an input method and not as single keys, so it is
  // sent as a commit event.
  QInputMethodEvent commit;
  commit.setCommitString("结转管理费用");
  QApplication::sendEvent(summary, &commit);
  TypeAccount(screen, 0, "5501", "管理费用");
  ChooseKind(screen, 0, "总帐科目余额");
  // The menu was opened on the debit cell, yet the amount lands on the credit side: a debit
  // balance of 300 is cleared by crediting 300.
  EXPECT_EQ(Amount(screen, 0, "CRAmount"), Currency(300));
  PressCommand(window, tbAppend);
  TypeAccount(screen, 1, "4103", "本年利润");
  // The first line credits 300, so the difference that balances the voucher is a debit of 300.
  ChooseKind(screen, 1, "凭证差额");
  EXPECT_EQ(Amount(screen, 1, "DBAmount"), Currency(300));
  ASSERT_TRUE(screen->Balanced);

  WhenModal([](QWidget* w) {
    TMacroDialog* dialog = _MacroDialog;
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(WidgetAdapter::Of(dialog)->Widget(), w);
    EXPECT_EQ(LineOf(dialog->Excerpta)->text(), "结转管理费用");
    QLineEdit* code = LineOf(dialog->Macro_Id);
    QTest::mouseClick(code, Qt::LeftButton);
    QTest::keyClicks(code, "JZ01");
    QTest::mouseClick(WidgetOf<QPushButton>(dialog->BtnOk), Qt::LeftButton);
  });
  Press(UserButton("存宏"));
  auto stored = desktop->Database()->Execute("SELECT Id, Excerpta, DataRows FROM QM_A_MACRO").Rows;
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0][0].AsString(), "JZ01");
  EXPECT_EQ(stored[0][1].AsString(), "结转管理费用");
  // Each line keeps its account, its currency and a mark for the kind of amount chosen, 1 for the
  // balance and 127 for the difference. No amount is stored, which lets the template give other
  // figures in May.
  EXPECT_EQ(stored[0][2].AsString(),
            "Item.1=5501\r\nCurrency.1=RMB\r\nDataMark.1=1\r\n"
            "Item.2=4103\r\nCurrency.2=RMB\r\nDataMark.2=127\r\nRowCount=2\r\n");
  EXPECT_FALSE(UserButton("存宏")->isEnabled());

  // May: a new voucher read from the template.
  OpenMonth(screen, 5);
  ASSERT_EQ(screen->Month, 5);
  WhenModal([](QWidget* w) {
    TMacroDialog* dialog = _MacroDialog;
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(WidgetAdapter::Of(dialog)->Widget(), w);
    auto* list = WidgetOf<QTreeWidget>(dialog->MacroList);
    ASSERT_NE(list, nullptr);
    // Exactly one template is expected, so the first item is the one just stored.
    ASSERT_EQ(list->topLevelItemCount(), 1);
    QTreeWidgetItem* item = list->topLevelItem(0);
    EXPECT_EQ(item->text(1), "结转管理费用");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    QTest::mouseClick(WidgetOf<QPushButton>(dialog->BtnOk), Qt::LeftButton);
  });
  Press(UserButton("取宏"));
  EXPECT_EQ(summary->text(), "结转管理费用");
  ASSERT_EQ(screen->GridDataSet->RecordCount(), 2);
  // The same marks now read Amt_5: 450.75 is credited to the expense, and the difference debits
  // the profit line with as much.
  EXPECT_EQ(Amount(screen, 0, "CRAmount"), Currency::Parse("450.75"));
  EXPECT_EQ(Amount(screen, 1, "DBAmount"), Currency::Parse("450.75"));
  // Reading a template also records the period it was read for.
  EXPECT_EQ(desktop->Database()->Execute("SELECT ReadMonth FROM QM_A_MACRO").Rows[0][0].AsInteger(),
            PeriodIndex(2008, 5));
  EXPECT_FALSE(UserButton("取宏")->isEnabled());
  window->grab().save(QString::fromStdString(ShotFolder() + "/zelhost-template.png"));

  PressCommand(window, tbSave);
  // Both lines must be stored under voucher number 1 of May; the April voucher was not saved with
  // the toolbar's save command.
  EXPECT_EQ(desktop->Database()
                ->Execute("SELECT COUNT(*) FROM QM_A_BOOKS WHERE IsYear = 2008 AND IsMonth = 5 AND Vou_No = 1")
                .Rows[0][0]
                .AsInteger(),
            2);
  Application->MessageHook = shown;
}

}  // namespace
