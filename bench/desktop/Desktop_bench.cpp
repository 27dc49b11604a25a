// The desktop at the real window (run it under Xvfb, QT_QPA_PLATFORM=xcb) on the generated book
// of the screen benchmarks, kept in SQLite: how long the window takes to appear, what the chart
// of accounts adds to the process's memory, how long choosing an account with 5,000 sub-items takes
// in the detail dialogs (from the key press until the dialog has drawn the filled sub-item box), the
// memory with two, three and four screens open, and how long the chart of accounts takes to close. Every dialog
// is answered as a person answers it, by the widgets; the choice's time is a median of three.
//
//   bench_desktop                          100,000 lines (ZEL_BENCH_LINES=1000000 for a million)
//   ZEL_BENCH_BOOK=/tmp/book.db bench_desktop
//                                          keeps the book in that file, or uses it when it exists
//
// The time the real executable takes to its first window, process start included, is measured on
// such a kept book by window_appears.py beside this file.
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/support/GeneratedBook.h"
#include "books/Balancequerys.h"
#include "books/Detailquerys.h"
#include "books/Detailtotalopens.h"
#include "books/Detailtotals.h"
#include "books/Zeldetailopens.h"
#include "qt/Desktop.h"
#include "qt/Dialogs.h"
#include "qt/MainWindow.h"
#include "qt/WidgetAdapter.h"
#include "support/db/TestDatabase.h"
#include "vcl/Application.h"

namespace {

using namespace zelqt;

const char* const Password = "基准测试的管理员口令";

// The resident memory of this process, in MB.
double ResidentMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Both event loops, Qt's and the component model's, until nothing is left to do.
void Settle() {
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    Application->ProcessMessages();
  }
}

// Answers each modal window that comes up with `act`, once, on the next turn of the event loop.
class ModalAnswers : public QObject {
 public:
  std::function<void(QWidget*)> Act;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Show && Act) {
      auto* widget = qobject_cast<QWidget*>(object);
      if (widget && widget->isWindow() && widget->isModal()) {
        auto act = std::move(Act);
        Act = nullptr;
        QPointer<QWidget> modal(widget);
        QTimer::singleShot(0, widget, [act, modal] {
          if (modal) act(modal);
        });
      }
    }
    return false;
  }
};

template <class W>
W* WidgetOf(const TControl* control) {
  WidgetAdapter* adapter = WidgetAdapter::Of(control);
  return adapter ? qobject_cast<W*>(adapter->Widget()) : nullptr;
}

void Fail(const char* what) {
  std::fprintf(stderr, "bench_desktop: %s\n", what);
  std::exit(1);
}

void FirstStart(const AnsiString& connectionString, ModalAnswers& answers) {
  DesktopOptions options;
  options.ConnectionString = connectionString;
  Desktop desktop(options);
  answers.Act = [](QWidget* w) {
    auto* dialog = dynamic_cast<FirstStartDialog*>(w);
    if (!dialog) Fail("the first start asked no first-start dialog");
    dialog->PasswordEdit()->setText(Password);
    dialog->ConfirmEdit()->setText(Password);
    dialog->accept();
  };
  QString error;
  if (!desktop.Start(error)) Fail(("the desktop did not start: " + error.toStdString()).c_str());
}

struct TChoiceTimes {
  std::vector<double> Ms;
  int Entries = 0;
  double DropDownMs = 0;  // the filled sub-item box's list dropped down by a click
};

// In the detail dialog of `dialog`: the account listed before `first` chosen (not timed), then
// Down pressed `count` times, each press timed until the sub-item box is filled and drawn.
void TimeChoices(TZELDetailOpen* dialog, const QString& first, int count, TChoiceTimes& times) {
  auto* accounts = WidgetOf<QComboBox>(dialog->ItemList);
  auto* subItems = WidgetOf<QComboBox>(dialog->Sub_Id);
  QWidget* window = WidgetAdapter::Of(dialog)->Widget();
  if (!accounts || !subItems) Fail("the detail dialog has no account or sub-item box");
  int at = accounts->findText(first + " ", Qt::MatchStartsWith);
  if (at < 1) Fail("the detail dialog does not list the account with many sub-items");
  dialog->ItemList->SetItemIndex(at - 1);
  dialog->ItemListChange(dialog->ItemList);
  Settle();
  accounts->setFocus();
  for (int i = 0; i < count; ++i) {
    QElapsedTimer t;
    t.start();
    QTest::keyClick(accounts, Qt::Key_Down);
    Settle();
    window->repaint();
    times.Ms.push_back(Ms(t));
    times.Entries = subItems->count();
  }
  QElapsedTimer t;
  t.start();
  QTest::mouseClick(subItems, Qt::LeftButton);
  QWidget* list = subItems->view()->window();
  while (!list->windowHandle() || !list->windowHandle()->isExposed()) QApplication::processEvents();
  list->repaint();
  times.DropDownMs = Ms(t);
  subItems->hidePopup();
  Settle();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string config = std::filesystem::temp_directory_path() / ("bench-desktop-" + std::to_string(getpid()));
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config));
  QApplication app(argc, argv);
  UseChineseFont();
  ModalAnswers answers;
  app.installEventFilter(&answers);

  zeltest::TestDatabase db;
  const char* kept = std::getenv("ZEL_BENCH_BOOK");
  const long lines = zelbench::GeneratedBookLines();
  bool fresh = true;
  if (kept) {
    fresh = !std::filesystem::exists(kept);
    db.Attach(zeltest::Server::SQLite, AnsiString("Provider=SQLite;Data Source=") + kept);
  } else {
    db.Create(zeltest::Server::SQLite);
  }
  if (fresh) {
    FirstStart(db.ConnectionString(), answers);
    auto c = db.Connect();
    c->Execute("INSERT INTO QM_A_CURRENCY (Inc, Id, Name, IsBasic) VALUES (1, 'RMB', '人民币', 1)", {});
    zelbench::FillGeneratedBook(*c, 1, lines);
  }

  const double startMb = ResidentMb();
  QElapsedTimer clock;
  clock.start();
  DesktopOptions options;
  options.ConnectionString = db.ConnectionString();
  auto desktop = std::make_unique<Desktop>(options);
  QString error;
  if (!desktop->Start(error)) Fail(("the desktop did not start: " + error.toStdString()).c_str());
  double logonShown = 0, logonAnswered = 0;
  answers.Act = [&](QWidget* w) {
    auto* dialog = dynamic_cast<LogonDialog*>(w);
    if (!dialog) Fail("no logon dialog");
    logonShown = Ms(clock);
    dialog->UserEdit()->setText("admin");
    dialog->PasswordEdit()->setText(Password);
    QTest::keyClick(dialog->PasswordEdit(), Qt::Key_Return);
    logonAnswered = Ms(clock);
  };
  if (!desktop->Logon()) Fail("the logon failed");
  MainWindow* window = desktop->Window();
  desktop->Show();
  window->resize(1200, 760);
  while (!window->windowHandle() || !window->windowHandle()->isExposed()) QApplication::processEvents();
  window->repaint();
  const double windowShown = Ms(clock);
  Settle();
  const double shownMb = ResidentMb();

  auto open = [&](const char* exportName) {
    QAction* entry = window->ScreenAction(exportName);
    if (!entry) Fail(exportName);
    QElapsedTimer t;
    t.start();
    entry->trigger();
    Settle();
    window->repaint();
    std::printf("  %-18s opened in %7.1f ms\n", exportName, Ms(t));
    return window->ActiveScreen();
  };

  std::printf("desktop on %ld lines (SQLite), platform %s\n", lines, QGuiApplication::platformName().toUtf8().data());
  std::printf("  logon dialog shown %7.1f ms after start (start: module, database, table maintenance)\n", logonShown);
  std::printf("  main window shown  %7.1f ms after the logon was answered\n", windowShown - logonAnswered);
  std::printf("  memory: %.1f MB before the start, %.1f MB with the window shown\n", startMb, shownMb);

  double beforeChart = ResidentMb();
  TUserForm* chart = open("ItemEditForm");
  double chartMb = ResidentMb() - beforeChart;
  std::printf("  chart of accounts adds %.1f MB\n", chartMb);

  // Each detail dialog: the account before 1122 typed, then Down to 1122, 1123 and 1124 (5,000 each).
  struct TDetailScreen {
    const char* Export;
    std::function<TZELDetailOpen*(TUserForm*)> DialogOf;
  };
  const TDetailScreen screens[] = {
      {"DetailQueryForm",
       [](TUserForm* s) {
         auto* screen = dynamic_cast<TDetailQuery*>(s);
         return screen ? static_cast<TZELDetailOpen*>(screen->DetailDataOpen) : nullptr;
       }},
      {"BalanceQueryForm",
       [](TUserForm* s) {
         auto* screen = dynamic_cast<TBalanceQuery*>(s);
         return screen ? static_cast<TZELDetailOpen*>(screen->DetailDataOpen) : nullptr;
       }},
      {"DetailTotalForm",
       [](TUserForm* s) {
         auto* screen = dynamic_cast<TDetailTotal*>(s);
         return screen ? static_cast<TZELDetailOpen*>(screen->OpenDialog) : nullptr;
       }},
  };
  for (const TDetailScreen& detail : screens) {
    TUserForm* screen = open(detail.Export);
    TZELDetailOpen* dialog = detail.DialogOf(screen);
    if (!dialog) Fail(detail.Export);
    TChoiceTimes times;
    answers.Act = [&](QWidget*) {
      TimeChoices(dialog, zelbench::ManySubItemsAccount, 3, times);
      QTest::mouseClick(WidgetOf<QPushButton>(dialog->BtnOk), Qt::LeftButton);
    };
    window->CommandAction(tbOpen)->trigger();
    Settle();
    std::printf(
        "  %-18s account with %d entries chosen in %.1f ms (median of %zu: %.1f to %.1f), their list dropped "
        "down in %.1f ms\n",
        detail.Export, times.Entries, Median(times.Ms), times.Ms.size(),
        *std::min_element(times.Ms.begin(), times.Ms.end()), *std::max_element(times.Ms.begin(), times.Ms.end()),
        times.DropDownMs);
    double mb = ResidentMb();
    std::printf(
        "  memory with %zu screens open (each on its account's lines): %.1f MB, %.1f MB more than the window "
        "alone\n",
        window->Screens().size(), mb, mb - shownMb);
  }

  QElapsedTimer closing;
  closing.start();
  WidgetAdapter::Of(chart)->Widget()->close();
  Settle();
  std::printf("  chart of accounts closed in %.1f ms\n", Ms(closing));

  desktop.reset();
  std::filesystem::remove_all(config);
  return 0;
}
