// Closing a month and opening a year at the real window: a run of posted vouchers summarised from
// the 科目汇总表 screen, and opening balances typed into the 年初余额表 grid and saved, each only
// through the Qt widgets (menu, toolbar, dialog buttons, grid cells by mouse and keys).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <filesystem>

#include "core/ModuleLibrary.h"
#include "dbctrls/DBGridEh.h"
#include "host/qt/DesktopSupport.h"
#include "qt/Desktop.h"
#include "qt/Dialogs.h"
#include "qt/MainWindow.h"
#include "qt/WidgetAdapter.h"
#include "support/db/TestDatabase.h"
#include "vcl/Application.h"
#include "vouchers/Itemsumtables.h"
#include "vouchers/Yearbalances.h"

namespace summaryroad {
namespace {

using namespace zelqt;

using desktoptest::ButtonOf;
using desktoptest::Settle;
using desktoptest::StartAsAdmin;
using desktoptest::WhenModal;

class SummaryRoad : public ::testing::Test {
 protected:
  SummaryRoad() : db(zeltest::Server::SQLite) {}

  void SetUp() override {
    DesktopOptions options;
    options.ConnectionString = db.ConnectionString();
    options.TemplatesFolder = zelhost::ExecutableFolder();
    desktop = std::make_unique<Desktop>(options);
    ASSERT_NO_FATAL_FAILURE(StartAsAdmin(*desktop));
    desktop->Window()->resize(1200, 800);
    Settle();
  }
  void TearDown() override {
    TMessageHook shown = Application->MessageHook;
    Application->MessageHook = [](const TMessageRecord&) { return IDYES; };
    desktop.reset();
    Application->MessageHook = shown;
  }

  MainWindow* Window() const { return desktop->Window(); }
  void Sql(const AnsiString& statement, const std::vector<Variant>& params = {}) {
    desktop->Database()->Execute(statement, params);
  }
  Variant Scalar(const AnsiString& statement, const std::vector<Variant>& params = {}) {
    auto rows = desktop->Database()->Execute(statement, params).Rows;
    return rows.empty() ? Variant() : rows[0][0];
  }
  // A line of a menu of the window, clicked.
  void ChooseMenu(const QString& menu, const QString& line) {
    QMenu* m = Window()->MenuByTitle(menu);
    ASSERT_NE(m, nullptr) << menu.toStdString();
    for (QAction* a : m->actions())
      if (a->text() == line) {
        a->trigger();
        Settle();
        return;
      }
    FAIL() << "no menu line " << line.toStdString();
  }
  // A toolbar button pressed with the mouse; it must be enabled.
  void Press(int command) {
    ASSERT_NO_FATAL_FAILURE(desktoptest::PressCommand(Window(), command));
    Settle();
  }
  // The dialog that Open brings up, accepted with its OK button as offered.
  void AcceptDialogAsOffered() {
    WhenModal([](QWidget* dialog) {
      QAbstractButton* ok = ButtonOf(dialog, "确定");
      ASSERT_NE(ok, nullptr);
      ASSERT_TRUE(ok->isEnabled()) << "OK of " << dialog->windowTitle().toStdString();
      QTest::mouseClick(ok, Qt::LeftButton);
    });
  }
  // A grid cell clicked (data column and record row) and `text` typed into it, then Return.
  void TypeIntoCell(TDBGridEh* grid, int dataCol, int row, const QString& text) {
    QWidget* widget = WidgetAdapter::Of(grid)->Widget();
    ASSERT_NE(widget, nullptr);
    int col = dataCol + (grid->Options().Contains(dgIndicator) ? 1 : 0);
    int gridRow = row - grid->TopRow() + (grid->Options().Contains(dgTitles) ? 1 : 0);
    TRect cell = grid->CellRect(col, gridRow);
    ASSERT_GT(cell.Width(), 0) << "cell " << col << "," << gridRow << " is not shown";
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(cell.Left + 4, cell.Top + cell.Height() / 2));
    Settle();
    ASSERT_EQ(grid->Col(), col) << "the click did not reach the cell";
    QTest::keyClicks(QApplication::focusWidget(), text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    Settle();
  }
  // Two opening lines typed into a new grid: 1001 on the debit side, 2121 on the credit side.
  void TypeOpenings(TYearBalance* openings, const QString& amount) {
    Press(tbAppend);
    TDBGridEh* grid = openings->DataGrid;
    TypeIntoCell(grid, 1, 0, "1001");
    TypeIntoCell(grid, 8, 0, amount);
    // The Down key on the last line opens the next one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    Settle();
    ASSERT_EQ(openings->GridDataSet->State(), dsInsert);
    TypeIntoCell(grid, 1, 1, "2121");
    TypeIntoCell(grid, 9, 1, amount);
  }
  // The screen's window dragged larger, so that every column of its grid shows.
  void Enlarge(TUserForm* screen) {
    QWidget* form = WidgetAdapter::Of(screen)->Widget();
    ASSERT_NE(form, nullptr);
    QWidget* up = form;
    while (up && !qobject_cast<QMdiSubWindow*>(up)) up = up->parentWidget();
    auto* frame = qobject_cast<QMdiSubWindow*>(up);
    ASSERT_NE(frame, nullptr);
    frame->resize(1150, 600);
    Settle();
  }
  void Shot(const char* name) {
    std::string folder = zelhost::ExecutableFolder() + "/../screenshots";
    std::filesystem::create_directories(folder);
    Window()->grab().save(QString::fromStdString(folder + "/" + name + ".png"));
  }

  zeltest::TestDatabase db;
  std::unique_ptr<Desktop> desktop;
};

TEST_F(SummaryRoad, SummarisesAMonthAndEntersTheYearsOpenings) {
  // The books as they stand at the end of this month: three accounts, a kind open this month and
  // three posted vouchers.
  const int year = QDate::currentDate().year(), month = QDate::currentDate().month();
  Sql("INSERT INTO QM_A_ITEM (Inc, Id, Name) VALUES (1, '1001', '现金')");
  Sql("INSERT INTO QM_A_ITEM (Inc, Id, Name) VALUES (1, '2121', '应付帐款')");
  Sql("INSERT INTO QM_A_ITEM (Inc, Id, Name) VALUES (1, '5501', '管理费用')");
  Sql("INSERT INTO QM_A_CURRENCY (Inc, Id, Name, IsBasic) VALUES (1, 'RMB', '人民币', 1)");
  Sql("INSERT INTO QM_A_VOUCHER (Inc, Id, Name, ForShort, LockYear, LockMonth) VALUES (1, '01', '记帐凭证', '记', ?, "
      "?)",
      {Variant(month == 1 ? year - 1 : year), Variant(month == 1 ? 12 : month - 1)});
  Sql("INSERT INTO QM_A_NUMBER (Inc, Id, IsYear, IsMonth, EditCount, KeepCount, SumCount) VALUES (1, '01', ?, ?, 3, 3, "
      "0)",
      {Variant(year), Variant(month)});
  const char* lines[][3] = {{"5501", "120.50", "1001"}, {"5501", "80", "2121"}, {"1001", "300", "2121"}};
  for (int n = 1; n <= 3; ++n)
    for (int side = 0; side < 2; ++side) {
      Currency amount = Currency::Parse(lines[n - 1][1]);
      Sql("INSERT INTO QM_A_BOOKS (Inc, IsYear, IsMonth, IsDay, Vou_Id, Vou_No, Vou_Sign, Rec_No, Handlers, Excerpta, "
          "Item, Sub_Id, Sec_Id, Curr_Id, Credit, Quantity, Amount, Original, Edit_Man, Keeped, Keep_Man) VALUES (1, "
          "?, "
          "?, ?, '01', ?, '', ?, '', '费用', ?, '', '', 'RMB', ?, 0, ?, 0, 'admin', 1, 'admin')",
          {Variant(year), Variant(month), Variant(n), Variant(n), Variant(side + 1),
           Variant(lines[n - 1][side == 0 ? 0 : 2]), Variant(side), Variant(side == 0 ? amount : -amount)});
    }
  // A refusal on the way would show a message box.
  Application->MessageHook = [](const TMessageRecord& m) {
    ADD_FAILURE() << "message: " << m.Text;
    return IDOK;
  };

  // 凭证 → 科目汇总表, Open: the dialog proposes the three posted vouchers; OK, then Save.
  ChooseMenu("凭证", "科目汇总表");
  auto* summary = dynamic_cast<TItemSumTable*>(Window()->ActiveScreen());
  ASSERT_NE(summary, nullptr);
  EXPECT_FALSE(Window()->CommandAction(tbSave)->isEnabled());
  AcceptDialogAsOffered();
  Press(tbOpen);
  ASSERT_EQ(summary->GridDataSet->RecordCount(), 3);
  EXPECT_EQ(summary->End_No, 3);
  Shot("summary-new");
  Press(tbSave);
  EXPECT_FALSE(Window()->CommandAction(tbSave)->isEnabled());
  EXPECT_TRUE(Window()->CommandAction(tbErase)->isEnabled());
  auto sums =
      desktop->Database()->Execute("SELECT Item, DBAmount, CRAmount, Original FROM QM_A_GENERAL ORDER BY Item").Rows;
  ASSERT_EQ(sums.size(), 3u);
  EXPECT_EQ(sums[0][1].AsCurrency(), Currency(300));
  EXPECT_EQ(sums[0][2].AsCurrency(), Currency::Parse("120.50"));
  EXPECT_EQ(sums[1][2].AsCurrency(), Currency(380));
  EXPECT_EQ(sums[2][1].AsCurrency(), Currency::Parse("200.50"));
  EXPECT_EQ(sums[2][3].AsInteger(), 2);
  EXPECT_EQ(Scalar("SELECT SumCount FROM QM_A_NUMBER WHERE Inc = 1").AsInteger(), 3);
  EXPECT_EQ(Scalar("SELECT LockMonth FROM QM_A_VOUCHER WHERE Inc = 1").AsInteger(), month) << "the month is closed";

  // 凭证 → 年初余额表, Open this year's openings (none yet); two lines typed, saved.
  ChooseMenu("凭证", "年初余额表");
  auto* openings = dynamic_cast<TYearBalance*>(Window()->ActiveScreen());
  ASSERT_NE(openings, nullptr);
  Enlarge(openings);
  ASSERT_EQ(Window()->ActiveScreen(), openings);
  AcceptDialogAsOffered();
  Press(tbOpen);
  EXPECT_EQ(openings->Year, year);
  ASSERT_NO_FATAL_FAILURE(TypeOpenings(openings, "500"));
  EXPECT_TRUE(openings->Balanced);
  Shot("openings");
  Press(tbSave);
  EXPECT_FALSE(Window()->CommandAction(tbSave)->isEnabled());
  auto amount = [&](const char* item, int k) {
    return Scalar("SELECT Amt_" + IntToStr(k) + " FROM QM_A_BALANCE WHERE Inc = 1 AND IsYear = ? AND Item = ?",
                  {Variant(year), Variant(item)})
        .AsCurrency();
  };
  for (int k : {0, 6, 12}) {
    EXPECT_EQ(amount("1001", k), Currency(500)) << "Amt_" << k;
    EXPECT_EQ(amount("2121", k), Currency(-500)) << "Amt_" << k;
  }
  Application->MessageHook = nullptr;
}

// A set whose books start last year: its year is typed into the 年初余额表 dialog's year box (a year
// no list offers yet, or one out of range, which is refused with the reason) and its openings are
// entered first.
TEST_F(SummaryRoad, OpeningsOfAnEarlierYearTypedIntoTheYearBox) {
  const int lastYear = QDate::currentDate().year() - 1;
  Sql("INSERT INTO QM_A_ITEM (Inc, Id, Name) VALUES (1, '1001', '现金')");
  Sql("INSERT INTO QM_A_ITEM (Inc, Id, Name) VALUES (1, '2121', '应付帐款')");
  Sql("INSERT INTO QM_A_CURRENCY (Inc, Id, Name, IsBasic) VALUES (1, 'RMB', '人民币', 1)");
  Sql("INSERT INTO QM_A_VOUCHER (Inc, Id, Name, ForShort) VALUES (1, '01', '记帐凭证', '记')");
  ChooseMenu("凭证", "年初余额表");
  auto* openings = dynamic_cast<TYearBalance*>(Window()->ActiveScreen());
  ASSERT_NE(openings, nullptr);
  Enlarge(openings);
  std::vector<AnsiString> boxes;
  Application->MessageHook = [&boxes](const TMessageRecord& m) {
    boxes.push_back(m.Text);
    return IDOK;
  };
  auto typeYear = [](const QString& year) {
    WhenModal([year](QWidget* dialog) {
      auto* box = dialog->findChild<QComboBox*>();
      ASSERT_NE(box, nullptr);
      ASSERT_TRUE(box->isEditable()) << "the year box takes typing";
      QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
      QTest::keyClick(box->lineEdit(), Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(box->lineEdit(), year);
      Settle();
      const std::string shot = desktoptest::ShotFolder() + "/openings-year-" + year.toStdString() + ".png";
      dialog->grab().save(QString::fromStdString(shot));
      QAbstractButton* ok = ButtonOf(dialog, "确定");
      ASSERT_NE(ok, nullptr);
      QTest::mouseClick(ok, Qt::LeftButton);
      Settle();
      if (dialog->isVisible()) QTest::mouseClick(ButtonOf(dialog, "取消"), Qt::LeftButton);
    });
  };
  typeYear("1979");
  Press(tbOpen);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Pos("会计年度须是 1980 到"), 1) << boxes[0];
  EXPECT_FALSE(openings->GridDataSet->Active());

  typeYear(QString::number(lastYear));
  Press(tbOpen);
  EXPECT_EQ(boxes.size(), 1u);
  ASSERT_EQ(openings->Year, lastYear);
  EXPECT_FALSE(openings->DataGrid->ReadOnly());
  ASSERT_NO_FATAL_FAILURE(TypeOpenings(openings, "700"));
  Press(tbSave);
  EXPECT_EQ(
      Scalar("SELECT Amt_12 FROM QM_A_BALANCE WHERE Inc = 1 AND IsYear = ? AND Item = '1001'", {Variant(lastYear)})
          .AsCurrency(),
      Currency(700));
  Application->MessageHook = nullptr;
}

}  // namespace
}  // namespace summaryroad
