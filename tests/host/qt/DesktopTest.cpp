// The desktop host under Qt's offscreen platform: first start, logon, the module's menu, screens
// shown through the adapters, commands, dialogs, printing, progress, and a screenshot of the window.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "accounts/Changeitems.h"
#include "accounts/Currencycodes.h"
#include "accounts/Itemedits.h"
#include "accounts/Setenvionments.h"
#include "ado/ADODB.h"
#include "books/Detailledgeropens.h"
#include "books/Detailledgers.h"
#include "books/Generalledgers.h"
#include "core/Host.h"
#include "core/ModuleLibrary.h"
#include "core/Users.h"
#include "db/DataSource.h"
#include "dbctrls/DBGridEh.h"
#include "frame/Userforms.h"
#include "host/qt/DesktopSupport.h"
#include "qt/Adapters.h"
#include "qt/Desktop.h"
#include "qt/Dialogs.h"
#include "qt/GridPrint.h"
#include "qt/MainWindow.h"
#include "qt/QtText.h"
#include "qt/SheetPreview.h"
#include "qt/WidgetAdapter.h"
#include "support/db/TestDatabase.h"
#include "vcl/Application.h"
#include "vcl/ExtCtrls.h"
#include "vcl/ImgList.h"
#include "vcl/StdCtrls.h"
#include "vcl/TreeView.h"
#include "vouchers/Voucherformats.h"
#include "vouchers/Voucheropens.h"
#include "vouchers/Voucherquerys.h"

namespace {

using namespace zelqt;
using namespace desktoptest;

// A screen built on the base form with the standard controls, as the module's screens are.
class TProbeScreen : public TUserForm {
 public:
  explicit TProbeScreen(TComponent* owner) : TUserForm(owner) {
    SetFormStyle(fsMDIChild);
    SetCaption("测试画面");
    SetBounds(0, 0, 520, 300);
    Title = Create<TLabel>(this);
    Title->SetParent(this);
    Title->SetCaption("科目代码: 现金 银行存款 应收帐款");
    Title->SetBounds(12, 12, 400, 20);
    Code = Create<TEdit>(this);
    Code->SetParent(this);
    Code->SetBounds(12, 40, 200, 24);
    Code->OnChange = [this](TObject*) { ++Changes; };
    Kind = Create<TComboBox>(this);
    Kind->SetParent(this);
    Kind->SetStyle(csDropDownList);
    Kind->Items()->Add("三栏式明细帐");
    Kind->Items()->Add("日记帐");
    Kind->SetBounds(230, 40, 200, 24);
    Kind->OnChange = [this](TObject*) { Chosen = Kind->Text(); };
    Flag = Create<TCheckBox>(this);
    Flag->SetParent(this);
    Flag->SetCaption("外币核算");
    Flag->SetBounds(12, 76, 200, 24);
    Post = Create<TButton>(this);
    Post->SetParent(this);
    Post->SetCaption("记帐");
    Post->SetBounds(12, 110, 100, 28);
    Post->OnClick = [this](TObject*) { ++Clicks; };
    Bottom = Create<TPanel>(this);
    Bottom->SetParent(this);
    Bottom->SetAlign(alBottom);
    Bottom->SetHeight(40);
    Bottom->SetCaption("合计");
    OnCreate = [this](TObject*) {
      Inc = OnGetInc();
      OnToolButton(this, tbSave, true);
      OnToolButton(this, tbOpen, false);
    };
    OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
  }
  void SaveClick() override { ++Saves; }
  void OpenClick() override { ++Opens; }

  TLabel* Title;
  TEdit* Code;
  TComboBox* Kind;
  TCheckBox* Flag;
  TButton* Post;
  TPanel* Bottom;
  int Inc = 0, Changes = 0, Clicks = 0, Saves = 0, Opens = 0;
  AnsiString Chosen;
};

// A code screen as the module builds them: a grid over one of the module's tables and a tree.
class TGridScreen : public TUserForm {
 public:
  explicit TGridScreen(TComponent* owner) : TUserForm(owner) {
    SetFormStyle(fsMDIChild);
    SetCaption("货币代码");
    SetBounds(0, 0, 600, 360);
    Tree = Create<TTreeView>(this);
    Tree->SetParent(this);
    Tree->SetAlign(alLeft);
    Tree->SetWidth(160);
    Query = Create<TADOQuery>(this);
    Query->SQL()->Add("SELECT Inc, Id, Name FROM QM_A_CURRENCY WHERE Inc = 1");
    Query->OnNewRecord = [this](TDataSet* d) { d->FieldByName("Inc")->SetAsInteger(OnGetInc()); };
    Source = Create<TDataSource>(this);
    Source->SetDataSet(Query);
    Grid = Create<TDBGridEh>(this);
    Grid->SetParent(this);
    Grid->SetAlign(alClient);
    Grid->SetDataSource(Source);
    TColumnEh* id = Grid->Columns()->Add();
    id->SetFieldName("Id");
    id->Title()->SetCaption("代码");
    id->SetWidth(80);
    TColumnEh* name = Grid->Columns()->Add();
    name->SetFieldName("Name");
    name->Title()->SetCaption("名称");
    name->SetWidth(200);
    OnCreate = [this](TObject*) {
      TTreeNode* root = Tree->Items()->Add(nullptr, "货币");
      Tree->Items()->AddChild(root, "RMB 人民币");
      root->SetExpanded(true);
      OnOpenDataSet(Query);
      OnToolButton(this, tbSave, true);
    };
    OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
  }
  void SaveClick() override {
    if (Query->State() == dsEdit || Query->State() == dsInsert) Query->Post();
  }
  TTreeView* Tree;
  TADOQuery* Query;
  TDataSource* Source;
  TDBGridEh* Grid;
};

TEST_F(DesktopTest, LogsOnBuildsTheMenuAndShowsAScreenThroughTheAdapters) {
  StartAndLogOn();
  MainWindow* window = desktop->Window();
  window->resize(1100, 700);
  QApplication::processEvents();

  // The module's groups, and its settings line under the host's own menu.
  for (const char* group : {"凭证", "帐簿", "科目"}) ASSERT_NE(window->MenuByTitle(group), nullptr) << group;
  EXPECT_EQ(window->MenuByTitle("凭证")->actions().size(), 7);
  ASSERT_NE(window->ScreenAction("SetEnvionmentForm"), nullptr);
  EXPECT_EQ(window->ScreenAction("SetEnvionmentForm")->text(), "ZEL 财务模块设置...");
  EXPECT_TRUE(window->MenuByTitle("系统(&S)")->actions().contains(window->ScreenAction("SetEnvionmentForm")));
  for (const char* tables : {"QM_A_ITEM", "QM_A_BOOKS", "SYS_INC"})
    EXPECT_TRUE(desktop->Database()->TableExists(tables));

  auto* screen = Create<TProbeScreen>(desktop->MainForm());
  screen->Show();
  Application->ProcessMessages();
  QApplication::processEvents();
  EXPECT_EQ(screen->Inc, 1);
  ASSERT_NE(window->ActiveScreen(), nullptr);
  EXPECT_EQ(window->ActiveScreen(), screen);

  // The widgets mirror the components.
  auto* label = WidgetOf<QLabel>(screen->Title);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "科目代码: 现金 银行存款 应收帐款");
  EXPECT_EQ(label->geometry(), QRect(12, 12, 400, 20));
  QWidget* bottom = WidgetAdapter::Of(screen->Bottom)->Widget();
  EXPECT_EQ(bottom->geometry(), QRect(0, 260, 520, 40));  // aligned by the form

  // Input goes through the components' user actions.
  auto* edit = WidgetOf<QLineEdit>(screen->Code);
  ASSERT_NE(edit, nullptr);
  QTest::keyClicks(edit, "1001");
  EXPECT_EQ(screen->Code->Text(), "1001");
  EXPECT_EQ(edit->text(), "1001");
  EXPECT_EQ(screen->Changes, 4);
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(screen->Code->Text(), "100");
  QTest::mouseClick(WidgetOf<QPushButton>(screen->Post), Qt::LeftButton);
  EXPECT_EQ(screen->Clicks, 1);
  QTest::mouseClick(WidgetOf<QCheckBox>(screen->Flag), Qt::LeftButton, {}, QPoint(8, 12));  // on the box
  EXPECT_TRUE(screen->Flag->Checked());
  EXPECT_TRUE(WidgetOf<QCheckBox>(screen->Flag)->isChecked());
  auto* combo = WidgetOf<QComboBox>(screen->Kind);
  ASSERT_EQ(combo->count(), 2);
  emit combo->activated(1);
  EXPECT_EQ(screen->Chosen, "日记帐");
  // A change by code shows in the widget.
  screen->Code->SetText("102");
  EXPECT_EQ(edit->text(), "102");

  // The toolbar follows the active screen and sends only enabled commands.
  EXPECT_TRUE(window->CommandAction(tbSave)->isEnabled());
  EXPECT_FALSE(window->CommandAction(tbOpen)->isEnabled());
  window->CommandAction(tbSave)->trigger();
  window->CommandAction(tbOpen)->trigger();
  EXPECT_EQ(screen->Saves, 1);
  EXPECT_EQ(screen->Opens, 0);

  QApplication::processEvents();
  QImage shot = window->grab().toImage();
  std::string file = ShotFolder() + "/zelhost-main.png";
  ASSERT_TRUE(shot.save(QString::fromStdString(file)));
  EXPECT_GT(shot.width(), 800);

  // Closing the window frees the screen (its OnClose asks for it); the host forgets it.
  WidgetAdapter::Of(screen)->Widget()->close();
  QApplication::processEvents();
  EXPECT_EQ(desktop->MainForm()->ComponentCount(), 0);
  EXPECT_EQ(window->ActiveScreen(), nullptr);
}

// A choice box filled entry by entry (the sub-items of an account run to thousands) reaches its
// widget as one list, and a tree's nodes share the icon of their picture.
TEST_F(DesktopTest, AComboFilledEntryByEntryTakesTheWholeListOnceAndTreeNodesShareIcons) {
  StartAndLogOn();
  auto* screen = Create<TProbeScreen>(desktop->MainForm());
  screen->Show();
  Application->ProcessMessages();
  QApplication::processEvents();
  auto* combo = WidgetOf<QComboBox>(screen->Kind);
  ASSERT_NE(combo, nullptr);
  int insertions = 0;
  QObject::connect(combo->model(), &QAbstractItemModel::rowsInserted, [&] { ++insertions; });
  screen->Kind->Items()->Clear();
  for (int i = 0; i < 3000; ++i) screen->Kind->Items()->Add(AnsiString("S") + IntToStr(i) + " 客户");
  QApplication::processEvents();
  EXPECT_EQ(insertions, 1);
  ASSERT_EQ(combo->count(), 3000);
  EXPECT_EQ(combo->itemText(2999), "S2999 客户");
  // A choice made by code right after a filling shows at once, on the new list.
  screen->Kind->Items()->Add("S3000 客户");
  screen->Kind->SetItemIndex(3000);
  EXPECT_EQ(combo->count(), 3001);
  EXPECT_EQ(combo->currentIndex(), 3000);
  emit combo->activated(2);
  EXPECT_EQ(screen->Chosen, "S2 客户");

  auto* tree = Create<TGridScreen>(desktop->MainForm());
  auto* images = Create<TImageList>(tree);
  images->Add("Folder");
  images->Add("Item");
  tree->Tree->SetImages(images);
  tree->Show();
  Application->ProcessMessages();
  QApplication::processEvents();
  TTreeNode* root = tree->Tree->Items()->GetFirstNode();
  ASSERT_NE(root, nullptr);
  for (int i = 0; i < 3; ++i) tree->Tree->Items()->AddChild(root, "科目 " + IntToStr(i))->SetImageIndex(1);
  QApplication::processEvents();
  auto* widget = WidgetOf<QTreeWidget>(tree->Tree);
  ASSERT_NE(widget, nullptr);
  QTreeWidgetItem* top = widget->topLevelItem(0);
  ASSERT_GE(top->childCount(), 4);
  EXPECT_FALSE(top->child(1)->icon(0).isNull());
  EXPECT_EQ(top->child(1)->icon(0).cacheKey(), top->child(2)->icon(0).cacheKey());
  EXPECT_EQ(top->child(2)->icon(0).cacheKey(), top->child(3)->icon(0).cacheKey());
  WidgetAdapter::Of(tree)->Widget()->close();
  WidgetAdapter::Of(screen)->Widget()->close();
  QApplication::processEvents();
}

TEST_F(DesktopTest, TypesIntoAGridThroughTheWidgetAndSaves) {
  StartAndLogOn();
  MainWindow* window = desktop->Window();
  auto* screen = Create<TGridScreen>(desktop->MainForm());
  screen->Show();
  Application->ProcessMessages();
  QApplication::processEvents();

  auto* tree = WidgetOf<QTreeWidget>(screen->Tree);
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), "RMB 人民币");

  QWidget* grid = WidgetAdapter::Of(screen->Grid)->Widget();
  ASSERT_NE(grid, nullptr);
  TRect cell = screen->Grid->CellRect(screen->Grid->Col(), screen->Grid->Row());
  QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(cell.Left + 5, cell.Top + 5));
  QTest::keyClicks(QApplication::focusWidget(), "USD");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(screen->Grid->Col(), 2);  // the grid took the Tab: next column
  // Chinese arrives as an input method's committed text.
  QInputMethodEvent commit;
  commit.setCommitString("美元");
  QApplication::sendEvent(QApplication::focusWidget(), &commit);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QApplication::processEvents();
  window->grab().save(QString::fromStdString(ShotFolder() + "/zelhost-grid.png"));
  // Saving shows no message (an error would come as one).
  TMessageHook shown = Application->MessageHook;
  Application->MessageHook = [](const TMessageRecord& m) {
    ADD_FAILURE() << "message: " << m.Text;
    return IDOK;
  };
  window->CommandAction(tbSave)->trigger();
  Application->MessageHook = shown;

  auto rows = desktop->Database()->Execute("SELECT Id, Name FROM QM_A_CURRENCY WHERE Inc = 1").Rows;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0].AsString(), "USD");
  EXPECT_EQ(rows[0][1].AsString(), "美元");

  // The grid prints with its titles and rows.
  QString text;
  for (const TSheetPage& page : PrintTablePages(PrintTableOf(screen->Grid), "货币代码", "默认帐套"))
    for (const TSheetText& t : page.Texts) text += Q(t.Text) + "\n";
  for (const char* part : {"货币代码", "默认帐套", "代码", "名称", "USD", "美元"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << " in " << text.toStdString();
  WidgetAdapter::Of(screen)->Widget()->close();
  QApplication::processEvents();
}

TEST_F(DesktopTest, ModalFormsMessageBoxesAndAccountSetChoice) {
  StartAndLogOn();
  zelhost::AccountSets(*desktop->Database()).Add("分公司");

  // A modal form runs a nested loop until its button closes it.
  auto* dialog = Create<TForm>(desktop->MainForm());
  dialog->SetCaption("选择期间");
  dialog->SetBounds(100, 100, 300, 160);
  auto* ok = Create<TButton>(dialog);
  ok->SetParent(dialog);
  ok->SetCaption("确定");
  ok->ModalResult = mrOk;
  ok->SetBounds(100, 100, 80, 28);
  WhenModal([&](QWidget*) { QTest::mouseClick(WidgetOf<QPushButton>(ok), Qt::LeftButton); });
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_FALSE(dialog->Visible());
  // The window's close button cancels it.
  WhenModal([](QWidget* w) { w->close(); });
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  delete dialog;

  WhenModal([](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "记录已被引用, 不能删除!!!");
    for (QAbstractButton* b : box->buttons())
      if (b->text() == "否") b->click();
  });
  EXPECT_EQ(Application->MessageBox("记录已被引用, 不能删除!!!", "提示", MB_YESNO), IDNO);

  // OnSelectInc shows the account sets to copy from.
  TUserForm* screen = desktop->ModuleOf()->Library().Require<TNewUserFormFunc>("NewUserForm")(desktop->MainForm());
  auto* query = Create<TADOQuery>(screen);
  WhenModal([](QWidget* w) {
    auto* choose = dynamic_cast<AccountSetDialog*>(w);
    ASSERT_NE(choose, nullptr);
    ASSERT_EQ(choose->List()->count(), 1);
    choose->accept();
  });
  EXPECT_EQ(screen->OnSelectInc(query, "QM_A_CURRENCY", "Inc", "货币代码"), 2);
  delete screen;
}

TEST_F(DesktopTest, PrintsToPdfAndShowsCancellableProgress) {
  StartAndLogOn();
  MainWindow* window = desktop->Window();
  std::string folder = ShotFolder() + "/grid-pdf";
  std::filesystem::remove_all(folder);
  desktop->HostOf()->SetSheetPrinterChoice({std::string(), folder});
  auto* screen = Create<TProbeScreen>(desktop->MainForm());
  screen->Show();
  Application->ProcessMessages();
  // A title of two lines names the file on one line.
  screen->OnPrintGrid(screen->Code, "科目代码表\r\n2008 年", "默认帐套", false);
  std::vector<std::filesystem::path> pdfs;
  for (const auto& e : std::filesystem::directory_iterator(folder)) pdfs.push_back(e.path());
  ASSERT_EQ(pdfs.size(), 1u);
  std::string name = pdfs[0].filename().string();
  EXPECT_EQ(name.rfind("科目代码表 2008 年 ", 0), 0u) << name;
  EXPECT_TRUE(std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < ' '; }))
      << name;
  EXPECT_GT(std::filesystem::file_size(pdfs[0]), 500u);

  screen->OnProgress(screen, -3);
  EXPECT_TRUE(window->ProgressShown());
  screen->OnProgress(screen, 2);
  screen->OnProgress(screen, 0);
  EXPECT_FALSE(window->ProgressShown());

  // A reading loop goes on until the user presses Cancel; the press arrives while the loop runs
  // (a loop never returns to the event loop between its rows).
  QTimer::singleShot(50, [window] { QTest::mouseClick(window->CancelButton(), Qt::LeftButton); });
  int rows = 0;
  while (screen->OnLoopStep(++rows) && rows < 5000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_LT(rows, 5000);
  // Once the event loop has run again, the next loop starts afresh.
  QTest::qWait(50);
  EXPECT_FALSE(window->ProgressShown());
  EXPECT_TRUE(screen->OnLoopStep(1));
  delete screen;
}

TEST_F(DesktopTest, EachScreenOfTheModuleOpensFromItsMenu) {
  StartAndLogOn();
  MainWindow* window = desktop->Window();
  // A screen that asks for its period when it opens gets its dialog cancelled.
  QTimer dismiss;
  dismiss.setInterval(50);
  QObject::connect(&dismiss, &QTimer::timeout, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
      dialog->reject();
    else if (QWidget* modal = QApplication::activeModalWidget())
      modal->close();
  });
  dismiss.start();
  int opened = 0;
  for (const zelhost::MenuGroup& group : desktop->HostOf()->BuildModuleMenu().Groups)
    for (const zelhost::MenuEntry& entry : group.Entries) {
      if (entry.IsSeparator() || !desktop->ModuleOf()->Library().Find(entry.Export.c_str())) continue;
      QAction* action = window->ScreenAction(entry.Export);
      ASSERT_NE(action, nullptr) << entry.Export;
      action->trigger();
      QApplication::processEvents();
      TUserForm* screen = window->ActiveScreen();
      ASSERT_NE(screen, nullptr) << entry.Export;
      EXPECT_EQ(desktop->HostOf()->Entry(screen)->Title, entry.Caption);
      window->grab().save(QString::fromStdString(ShotFolder() + "/screen-" + std::string(entry.Export) + ".png"));
      WidgetAdapter::Of(screen)->Widget()->close();
      QApplication::processEvents();
      ++opened;
    }
  std::cout << "screens opened through the menu: " << opened << std::endl;
}

// The real currencies screen, as a user works in it: opened from its menu line, a row appended with
// the toolbar's button, code and name typed into the grid's editor, the row saved with the toolbar.
TEST_F(DesktopTest, AppendsACurrencyOnTheCurrenciesScreenAndSavesIt) {
  StartAndLogOn();
  MainWindow* window = desktop->Window();
  window->resize(1100, 700);
  QApplication::processEvents();
  // Any message box would mean the row was refused.
  TMessageHook shown = Application->MessageHook;
  Application->MessageHook = [](const TMessageRecord& m) {
    ADD_FAILURE() << "message: " << m.Text;
    return IDOK;
  };

  QMenu* codes = window->MenuByTitle("科目");
  ASSERT_NE(codes, nullptr);
  QAction* entry = nullptr;
  for (QAction* a : codes->actions())
    if (a->text() == "货币代码") entry = a;
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry, window->ScreenAction("CurrencyCodeForm"));
  entry->trigger();
  QApplication::processEvents();
  auto* screen = dynamic_cast<TCurrencyCode*>(window->ActiveScreen());
  ASSERT_NE(screen, nullptr);

  auto press = [window](int button) { PressCommand(window, button); };
  EXPECT_FALSE(window->CommandAction(tbSave)->isEnabled());
  press(tbAppend);
  ASSERT_EQ(screen->CodeTable->State(), dsInsert);
  EXPECT_TRUE(window->CommandAction(tbSave)->isEnabled());

  QWidget* grid = WidgetAdapter::Of(screen->EditGrid)->Widget();
  ASSERT_NE(grid, nullptr);
  int idCol = screen->EditGrid->Options().Contains(dgIndicator) ? 1 : 0;
  TRect cell = screen->EditGrid->CellRect(idCol, screen->EditGrid->Row());
  QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(cell.Left + 5, cell.Top + 5));
  QTest::keyClicks(QApplication::focusWidget(), "USD");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(screen->EditGrid->Col(), idCol + 1);
  QInputMethodEvent commit;
  commit.setCommitString("美元");
  QApplication::sendEvent(QApplication::focusWidget(), &commit);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(screen->CodeTable->FieldByName("Id")->AsString(), "USD");
  EXPECT_EQ(screen->CodeTable->FieldByName("Name")->AsString(), "美元");

  press(tbSave);
  Application->MessageHook = shown;
  EXPECT_EQ(screen->CodeTable->State(), dsBrowse);
  EXPECT_FALSE(window->CommandAction(tbSave)->isEnabled());

  auto rows = desktop->Database()->Execute("SELECT Inc, Id, Name, IsBasic FROM QM_A_CURRENCY").Rows;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0].AsInteger(), 1);
  EXPECT_EQ(rows[0][1].AsString(), "USD");
  EXPECT_EQ(rows[0][2].AsString(), "美元");
  EXPECT_EQ(rows[0][3].AsInteger(), 1);  // the first currency is the home currency
  // The tree shows the new currency under the list's node.
  auto* tree = WidgetOf<QTreeWidget>(screen->ItemTree);
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
  EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), "USD 美元");

  QImage shot = window->grab().toImage();
  ASSERT_TRUE(shot.save(QString::fromStdString(ShotFolder() + "/zelhost-currencies.png")));
  WidgetAdapter::Of(screen)->Widget()->close();
  QApplication::processEvents();
}

// A currency the screen refuses, as a user meets it: typed with a blank and saved, refused with the
// reason; a look at another currency's rates by a click in the tree, back to the list by a click,
// and the same row is still there to be corrected in its code cell and saved with the toolbar.
TEST_F(DesktopTest, ARefusedCurrencyWaitsForItsCorrectionWhileTheUserLooksAtRates) {
  StartAndLogOn();
  MainWindow* window = desktop->Window();
  window->resize(1100, 700);
  auto sql = [this](const char* statement) { desktop->Database()->Execute(statement, {}); };
  sql("INSERT INTO QM_A_CURRENCY (Inc, Id, Name, IsBasic) SELECT MIN(Inc), 'RMB', '人民币', 1 FROM SYS_INC");
  sql("INSERT INTO QM_A_CURRENCY (Inc, Id, Name, IsBasic) SELECT MIN(Inc), 'USD', '美元', 0 FROM SYS_INC");
  std::vector<AnsiString> messages;
  TMessageHook shown = Application->MessageHook;
  Application->MessageHook = [&messages](const TMessageRecord& m) {
    messages.push_back(m.Text);
    return IDOK;
  };
  window->ScreenAction("CurrencyCodeForm")->trigger();
  QApplication::processEvents();
  auto* screen = dynamic_cast<TCurrencyCode*>(window->ActiveScreen());
  ASSERT_NE(screen, nullptr);
  auto press = [window](int button) { PressCommand(window, button); };
  QWidget* grid = WidgetAdapter::Of(screen->EditGrid)->Widget();
  ASSERT_NE(grid, nullptr);
  const int idCol = screen->EditGrid->Options().Contains(dgIndicator) ? 1 : 0;
  auto typeCode = [&](const char* code) {
    TRect cell = screen->EditGrid->CellRect(idCol, screen->EditGrid->Row());
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(cell.Left + 5, cell.Top + 5));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), code);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  };

  press(tbAppend);
  typeCode("E R");
  QInputMethodEvent commit;
  commit.setCommitString("欧元");
  QApplication::sendEvent(QApplication::focusWidget(), &commit);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QApplication::processEvents();
  press(tbSave);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_GT(messages[0].Pos("代码中不能有空格"), 0) << messages[0];

  auto* tree = WidgetOf<QTreeWidget>(screen->ItemTree);
  ASSERT_NE(tree, nullptr);
  // The adapter may build its items anew after a change: each is looked up when it is clicked.
  ASSERT_EQ(tree->topLevelItem(0)->childCount(), 2);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                    tree->visualItemRect(tree->topLevelItem(0)->child(1)).center());
  QApplication::processEvents();
  ASSERT_EQ(screen->CurrentGrid, screen->RateGrid);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(0)).center());
  QApplication::processEvents();
  ASSERT_EQ(screen->CurrentGrid, screen->EditGrid);
  EXPECT_TRUE(window->CommandAction(tbSave)->isEnabled());
  EXPECT_TRUE(window->CommandAction(tbCancel)->isEnabled());

  typeCode("EUR");
  QApplication::processEvents();
  EXPECT_EQ(screen->CodeTable->FieldByName("Id")->AsString(), "EUR");
  press(tbSave);
  Application->MessageHook = shown;
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(screen->CodeTable->State(), dsBrowse);
  auto rows = desktop->Database()->Execute("SELECT Name FROM QM_A_CURRENCY WHERE Id = 'EUR'", {}).Rows;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0].AsString(), "欧元");
  EXPECT_EQ(tree->topLevelItem(0)->childCount(), 3);
  WidgetAdapter::Of(screen)->Widget()->close();
  QApplication::processEvents();
}

// An account's code changed as a user does it: the chart of accounts opened from its menu, the
// toolbar's 改编码 pressed, the new code typed into the dialog and OK clicked; the account and its
// balance row carry the new code and the tree shows it.
TEST_F(DesktopTest, ChangesAnAccountCodeThroughTheToolbarAndTheDialog) {
  StartAndLogOn();
  MainWindow* window = desktop->Window();
  window->resize(1100, 700);
  auto sql = [this](const char* statement) { desktop->Database()->Execute(statement, {}); };
  sql("INSERT INTO QM_A_CURRENCY (Inc, Id, Name, IsBasic) SELECT MIN(Inc), 'RMB', '人民币', 1 FROM SYS_INC");
  sql("INSERT INTO QM_A_ITEM (Inc, Id, Name, IsClass, Ledger) SELECT MIN(Inc), '1001', '现金', 0, 0 FROM SYS_INC");
  sql("INSERT INTO QM_A_BALANCE (Inc, IsYear, ItemList, Item, Sub_Id, Sec_Id, Curr_Id, Amt_0) SELECT MIN(Inc), 2008, "
      "'1001..', '1001', '', '', 'RMB', 12.5 FROM SYS_INC");
  std::vector<AnsiString> messages;
  TMessageHook shown = Application->MessageHook;
  Application->MessageHook = [&messages](const TMessageRecord& m) {
    messages.push_back(m.Text);
    return IDOK;
  };

  QAction* entry = window->ScreenAction("ItemEditForm");
  ASSERT_NE(entry, nullptr);
  entry->trigger();
  QApplication::processEvents();
  auto* screen = dynamic_cast<TItemEdit*>(window->ActiveScreen());
  ASSERT_NE(screen, nullptr);
  QAction* change = nullptr;
  for (QAction* a : window->CommandBar()->actions())
    if (a->text() == "改编码") change = a;
  ASSERT_NE(change, nullptr);
  // The user picks the accounts' list in the tree, which shows the account's row.
  auto* tree = WidgetOf<QTreeWidget>(screen->ItemTree);
  ASSERT_NE(tree, nullptr);
  QTreeWidgetItem* root = tree->topLevelItem(0);
  ASSERT_NE(root, nullptr);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(root).center());
  QApplication::processEvents();
  ASSERT_EQ(screen->ItemTree->Selected(), screen->RootNode);
  // The toolbar was rebuilt: look the action up again.
  for (QAction* a : window->CommandBar()->actions())
    if (a->text() == "改编码") change = a;
  QWidget* button = window->CommandBar()->widgetForAction(change);
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isEnabled());

  bool okWasOff = false;
  WhenModal([&](QWidget* modal) {
    TChangeItemDialog* dialog = screen->ChangeDialog;
    ASSERT_NE(dialog, nullptr);
    auto* newItem = WidgetOf<QLineEdit>(dialog->NewItem);
    auto* ok = WidgetOf<QPushButton>(dialog->BtnOk);
    ASSERT_NE(newItem, nullptr);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(WidgetOf<QLineEdit>(dialog->OldItem)->text(), "1001");
    okWasOff = !ok->isEnabled();
    QTest::keyClicks(newItem, "1001");  // the code itself: OK stays off
    EXPECT_FALSE(ok->isEnabled());
    QTest::keyClick(newItem, Qt::Key_Backspace);
    QTest::keyClicks(newItem, "9");
    EXPECT_EQ(newItem->text(), "1009");
    EXPECT_TRUE(ok->isEnabled());
    modal->grab().save(QString::fromStdString(ShotFolder() + "/zelhost-codechange.png"));
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  QTest::mouseClick(button, Qt::LeftButton);
  QApplication::processEvents();
  Application->MessageHook = shown;
  EXPECT_TRUE(okWasOff);
  EXPECT_EQ(messages, (std::vector<AnsiString>{"代码更新已经成功!"}));
  auto ids = desktop->Database()->Execute("SELECT Id FROM QM_A_ITEM", {}).Rows;
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(ids[0][0].AsString(), "1009");
  auto balance = desktop->Database()->Execute("SELECT Item, ItemList FROM QM_A_BALANCE", {}).Rows;
  ASSERT_EQ(balance.size(), 1u);
  EXPECT_EQ(balance[0][1].AsString(), "1009..");
  ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
  EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), "1009 现金");
  WidgetAdapter::Of(screen)->Widget()->close();
  QApplication::processEvents();
}

// A voucher printed and previewed from the toolbar through the shipped template: the print becomes
// a PDF file in the --print-to-pdf folder; the preview is a window of its own, zoomed with the
// mouse and the keyboard, and closing it with Escape closes the workbook.
TEST_F(DesktopTest, PrintsAndPreviewsAVoucherThroughItsTemplate) {
  std::string pdfFolder = ShotFolder() + "/voucher-pdf";
  std::filesystem::remove_all(pdfFolder);
  std::filesystem::remove_all(ShotFolder() + "/templates");
  DesktopOptions options;
  options.ConnectionString = db.ConnectionString();
  options.TemplatesFolder = ShotFolder() + "/templates";
  options.PrintToPdfFolder = pdfFolder;
  desktop = std::make_unique<Desktop>(options);
  TDateTime today = EncodeDate(2008, 6, 15);
  TDateTime::SetClock([today] { return today; });
  StartAndLogOn();
  ASSERT_TRUE(std::filesystem::exists(ShotFolder() + "/templates/记帐凭证.xlsx"))
      << "shipped templates are put in place";

  zelhost::HostDatabase& data = *desktop->Database();
  data.Execute("INSERT INTO QM_A_ITEM (Inc, Id, Name) VALUES (1, '5501', '管理费用')");
  data.Execute("INSERT INTO QM_A_ITEM (Inc, Id, Name) VALUES (1, '2121', '应付帐款')");
  data.Execute("INSERT INTO QM_A_CURRENCY (Inc, Id, Name, IsBasic) VALUES (1, 'RMB', '人民币', 1)");
  data.Execute(
      "INSERT INTO QM_A_VOUCHER (Inc, Id, Name, ForShort, ItemRule, ItemList, LockYear, LockMonth, FormatFile, "
      "FormatSheet) VALUES (1, '01', '转帐凭证', '转', 0, '', 2008, 3, '记帐凭证.xlsx', '记帐凭证')");
  data.Execute(
      "INSERT INTO QM_A_NUMBER (Inc, Id, IsYear, IsMonth, EditCount, KeepCount, SumCount) VALUES (1, '01', 2008, 4, 1, "
      "0, 0)");
  for (int rec = 1; rec <= 2; ++rec)
    data.Execute(
        "INSERT INTO QM_A_BOOKS (Inc, IsYear, IsMonth, IsDay, Vou_Id, Vou_No, Vou_Sign, Rec_No, Handlers, Excerpta, "
        "Item, Sub_Id, Sec_Id, Curr_Id, Credit, Quantity, Amount, Original, Edit_Man, Keeped) VALUES "
        "(1, 2008, 4, 12, '01', 1, '4.01.1', ?, '李四', '购办公用品', ?, '', '', 'RMB', ?, 0, ?, 2, 'admin', 0)",
        {Variant(rec), Variant(rec == 1 ? "5501" : "2121"), Variant(rec - 1),
         Variant(rec == 1 ? Currency::Parse("3456.78") : -Currency::Parse("3456.78"))});

  MainWindow* window = desktop->Window();
  window->resize(1100, 700);
  ASSERT_NE(window->ScreenAction("VoucherQueryForm"), nullptr);
  window->ScreenAction("VoucherQueryForm")->trigger();
  QTest::qWait(100);  // the screen reads its handler list under the busy display first
  ASSERT_EQ(window->MdiArea()->subWindowList().size(), 1);
  if (!window->ActiveScreen()) {
    // Opened while the window was busy, the screen is not active yet: the user clicks into it.
    QTest::mouseClick(window->MdiArea()->subWindowList()[0], Qt::LeftButton, {}, QPoint(200, 10));
    QApplication::processEvents();
  }
  auto* screen = dynamic_cast<TVoucherQuery*>(window->ActiveScreen());
  ASSERT_NE(screen, nullptr);
  auto press = [window](int button) { PressCommand(window, button); };

  // The selection dialog: April 2008, voucher 1, confirmed with its OK button.
  WhenModal([screen](QWidget*) {
    TVoucherOpen* dialog = screen->OpenDialog;
    int m = dialog->MonthList->Items()->IndexOf("4");
    if (m >= 0 && dialog->MonthList->ItemIndex() != m) dialog->MonthList->UserChoose(m);
    dialog->VouNumber->SetValue(Variant(1));
    auto* ok = WidgetOf<QPushButton>(dialog->BtnOk);
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  press(tbOpen);
  ASSERT_EQ(screen->Vou_No, 1);
  ASSERT_EQ(screen->GridDataSet->RecordCount(), 2);

  press(tbPrinter);
  std::vector<std::filesystem::path> pdfs;
  for (const auto& e : std::filesystem::directory_iterator(pdfFolder)) pdfs.push_back(e.path());
  ASSERT_EQ(pdfs.size(), 1u);
  EXPECT_NE(pdfs[0].filename().string().find("记帐凭证.xlsx - 记帐凭证"), std::string::npos);
  EXPECT_EQ(desktop->HostOf()->Spreadsheets().HeldCount(), 0) << "closed after printing";

  press(tbPreview);
  SheetPreview* preview = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* p = dynamic_cast<SheetPreview*>(w); p && p->isVisible()) preview = p;
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->PageCount(), 1);
  bool number = false, total = false;
  for (const TSheetText& t : preview->Page(0).Texts) {
    number = number || t.Text == "1";
    total = total || t.Text == "3,456.78";
  }
  EXPECT_TRUE(number && total);

  // Zoom: chosen in the box with the mouse and the keyboard, and with Ctrl and +.
  QComboBox* zoom = preview->ZoomBox();
  QTest::mouseClick(zoom, Qt::LeftButton);
  QApplication::processEvents();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_DOUBLE_EQ(preview->Zoom(), 1.25);
  int wide = preview->Shown().width();
  QTest::keyClick(preview, Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(preview->Zoom(), 1.5);
  EXPECT_GT(preview->Shown().width(), wide);
  ASSERT_TRUE(preview->grab().save(QString::fromStdString(ShotFolder() + "/zelhost-voucher-preview.png")));

  // Printing from the preview goes where every print goes, with no dialog: a second PDF file.
  QTest::mouseClick(preview->PrintButton(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pdfFolder), std::filesystem::directory_iterator()), 2);

  QPointer<SheetPreview> alive(preview);
  QTest::keyClick(preview, Qt::Key_Escape);
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull()) << "the window goes when it closes";
  TDateTime::SetClock(nullptr);
  WidgetAdapter::Of(screen)->Widget()->close();
  QApplication::processEvents();
}

// The home currency, kind 01 open from January 2008, and the accounts 1001 现金 and 1002 银行存款
// with an opening of 500 each in 2008: what the ledger tests' books start from.
void AddCashAndBankWithOpenings(zelhost::HostDatabase* data) {
  data->Execute("INSERT INTO QM_A_CURRENCY (Inc, Id, Name, IsBasic) VALUES (1, 'RMB', '人民币', 1)");
  data->Execute(
      "INSERT INTO QM_A_VOUCHER (Inc, Id, Name, ForShort, LockYear, LockMonth) VALUES (1, '01', '记帐凭证', '记', "
      "2008, 0)");
  for (const char* item : {"1001", "1002"}) {
    data->Execute("INSERT INTO QM_A_ITEM (Inc, Id, Name, Ledger) VALUES (1, ?, ?, 0)",
                  {Variant(item), Variant(AnsiString(item) == "1001" ? "现金" : "银行存款")});
    data->Execute(
        "INSERT INTO QM_A_BALANCE (Inc, IsYear, ItemList, Item, Sub_Id, Sec_Id, Curr_Id, Amt_0) "
        "VALUES (1, 2008, ?, ?, '', '', 'RMB', 500)",
        {Variant(item), Variant(item)});
  }
}

// The detail ledger as a user opens it: from its menu line, the toolbar's Open, the account chosen
// in the dialog by key, OK clicked, then the book tab clicked; the book's lines show in the grid.
TEST_F(DesktopTest, OpensTheDetailLedgerOfAnAccountAndShowsItsBook) {
  StartAndLogOn();
  MainWindow* window = desktop->Window();
  window->resize(1200, 760);
  QApplication::processEvents();
  zelhost::HostDatabase* data = desktop->Database();
  AddCashAndBankWithOpenings(data);
  for (int i = 1; i <= 3; ++i)
    data->Execute(
        "INSERT INTO QM_A_BOOKS (Inc, IsYear, IsMonth, IsDay, Vou_Id, Vou_No, Vou_Sign, Rec_No, Excerpta, "
        "Item, Sub_Id, Sec_Id, Curr_Id, Credit, Amount, Keeped) "
        "VALUES (1, 2008, 1, ?, '01', ?, ?, 1, '存入现金', '1002', '', '', 'RMB', 0, 100, 1)",
        {Variant(i + 3), Variant(i), Variant("1.01." + IntToStr(i))});

  QAction* entry = window->ScreenAction("DetailLedgerForm");
  ASSERT_NE(entry, nullptr);
  entry->trigger();
  QApplication::processEvents();
  auto* screen = dynamic_cast<TDetailLedger*>(window->ActiveScreen());
  ASSERT_NE(screen, nullptr);

  // The dialog offers 2008 (the lock year) and its two accounts; Down chooses the second.
  WhenModal([&](QWidget*) {
    TDetailLedgerOpen* dialog = screen->DetailLedgerOpen;
    EXPECT_EQ(dialog->YearList->Text(), "2008");
    auto* accounts = qobject_cast<QComboBox*>(WidgetAdapter::Of(dialog->ItemList)->Widget());
    ASSERT_NE(accounts, nullptr);
    ASSERT_EQ(accounts->count(), 2);
    accounts->setFocus();
    QTest::keyClick(accounts, Qt::Key_Down);
    EXPECT_EQ(dialog->ItemList->Text(), "1002 银行存款");
    EXPECT_EQ(dialog->PanelBookName->Caption(), "三栏式明细帐");
    auto* ok = qobject_cast<QPushButton*>(WidgetAdapter::Of(dialog->BtnOk)->Widget());
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  QWidget* open = window->CommandBar()->widgetForAction(window->CommandAction(tbOpen));
  ASSERT_TRUE(open && open->isEnabled());
  QTest::mouseClick(open, Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(screen->ItemText, "1002 银行存款");
  EXPECT_EQ(screen->ItemDataSet->RecordCount(), 1);

  // The book tab, clicked on its tab.
  auto* tabs = WidgetAdapter::Of(screen->PageControl)->Widget()->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 3);
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  QApplication::processEvents();
  ASSERT_EQ(screen->PageControl->ActivePage(), screen->BookSheet);
  ASSERT_EQ(screen->LedgerTable->RecordCount(), 5);  // brought forward, three entries, the month total
  EXPECT_EQ(screen->PageList->Text(), "共 1 页");
  EXPECT_TRUE(window->CommandAction(tbPrinter)->isEnabled());
  // What the grid draws: the excerpts of the lines.
  int excerpta = -1;
  for (int c = 0; c < screen->LedgerGrid->Columns()->Count(); ++c)
    if (screen->LedgerGrid->Columns()->Items(c)->FieldName() == "Excerpta") excerpta = c;
  ASSERT_GE(excerpta, 0);
  QWidget* grid = WidgetAdapter::Of(screen->LedgerGrid)->Widget();
  ASSERT_NE(grid, nullptr);
  EXPECT_TRUE(grid->isVisible());
  screen->LedgerTable->First();
  EXPECT_EQ(screen->LedgerGrid->PaintCell(excerpta, 0).Text, "    上  年  结  转");
  EXPECT_EQ(screen->LedgerGrid->PaintCell(excerpta, 1).Text, "存入现金");

  QImage shot = window->grab().toImage();
  ASSERT_TRUE(shot.save(QString::fromStdString(ShotFolder() + "/zelhost-detail-ledger.png")));
  WidgetAdapter::Of(screen)->Widget()->close();
  QApplication::processEvents();
}

// The general ledger as a user opens it: from its menu line the catalogue of the year's accounts
// shows; the second account is clicked in the catalogue grid, then the book tab; the account's
// book, built from its summaries, shows in the grid.
TEST_F(DesktopTest, OpensTheGeneralLedgerAndShowsTheBookOfAnAccount) {
  StartAndLogOn();
  MainWindow* window = desktop->Window();
  window->resize(1200, 760);
  QApplication::processEvents();
  zelhost::HostDatabase* data = desktop->Database();
  AddCashAndBankWithOpenings(data);
  data->Execute(
      "INSERT INTO QM_A_GENERAL (Inc, IsYear, IsMonth, IsDay, Sum_No, Vou_Id, Begin_No, End_No, Item, "
      "DBAmount, CRAmount, Original) VALUES (1, 2008, 2, 10, 1, '01', 1, 3, '1002', 300, 20, 3)");

  QAction* entry = window->ScreenAction("GeneralLedgerForm");
  ASSERT_NE(entry, nullptr);
  entry->trigger();
  QApplication::processEvents();
  auto* screen = dynamic_cast<TGeneralLedger*>(window->ActiveScreen());
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(WidgetAdapter::Of(screen)->Widget()->isVisible());
  ASSERT_EQ(screen->Year, 2008);
  ASSERT_EQ(screen->ItemDataSet->RecordCount(), 2);

  // The second account, clicked in the catalogue.
  QWidget* catalogue = WidgetAdapter::Of(screen->BookListGrid)->Widget();
  ASSERT_NE(catalogue, nullptr);
  TRect second = screen->BookListGrid->CellRect(0, screen->BookListGrid->Row() + 1);
  QTest::mouseClick(catalogue, Qt::LeftButton, {}, QPoint(second.Left + 5, second.Top + 5));
  QApplication::processEvents();
  ASSERT_EQ(screen->ItemDataSet->FieldByName("Item")->AsString(), "1002");

  auto* tabs = WidgetAdapter::Of(screen->PageControl)->Widget()->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  QApplication::processEvents();
  ASSERT_EQ(screen->PageControl->ActivePage(), screen->BookSheet);
  ASSERT_EQ(screen->LedgerTable->RecordCount(), 4);  // brought forward, the summary, the two totals
  EXPECT_EQ(screen->LabelItems->Caption(), "1002 银行存款");
  EXPECT_EQ(screen->PageList->Text(), "共 1 页");
  EXPECT_TRUE(window->CommandAction(tbPrinter)->isEnabled());
  int excerpta = -1, balance = -1;
  for (int c = 0; c < screen->LedgerGrid->Columns()->Count(); ++c) {
    AnsiString field = screen->LedgerGrid->Columns()->Items(c)->FieldName();
    if (field == "Excerpta") excerpta = c;
    if (field == "Col_4") balance = c;
  }
  ASSERT_GE(excerpta, 0);
  ASSERT_GE(balance, 0);
  EXPECT_TRUE(WidgetAdapter::Of(screen->LedgerGrid)->Widget()->isVisible());
  EXPECT_EQ(screen->LedgerGrid->PaintCell(excerpta, 1).Text, "记帐凭证 1 - 3 号");
  EXPECT_EQ(screen->LedgerGrid->PaintCell(balance, 1).Text, "780.00");

  QImage shot = window->grab().toImage();
  ASSERT_TRUE(shot.save(QString::fromStdString(ShotFolder() + "/zelhost-general-ledger.png")));

  // Out of the box the book prints through the shipped template, here into the PDF folder.
  std::string folder = ShotFolder() + "/general-pdf";
  std::filesystem::remove_all(folder);
  desktop->HostOf()->SetSheetPrinterChoice({std::string(), folder});
  auto printed = [&folder] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  PressCommand(window, tbPrinter);
  ASSERT_EQ(printed().size(), 1u);
  EXPECT_EQ(printed()[0].rfind("总帐.xlsx - 总帐 ", 0), 0u) << printed()[0];

  // Another template chosen under 系统 → ZEL 财务模块设置 while the ledger stays open: the file by
  // key, its sheet offered beside it, OK by mouse; the next print uses it.
  WhenModal([&](QWidget* w) {
    auto* settings = dynamic_cast<TSetEnvionment*>(Application->ModalForm());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GeneralFileName->Text(), "总帐.xlsx");
    EXPECT_EQ(settings->GeneralSheet->Text(), "总帐");
    auto* files = WidgetOf<QComboBox>(settings->GeneralFileName);
    ASSERT_NE(files, nullptr);
    files->setFocus();
    QTest::keyClick(files, Qt::Key_Home);
    for (int i = 0; i < 10 && settings->GeneralFileName->Text() != "明细帐.xlsx"; ++i)
      QTest::keyClick(files, Qt::Key_Down);
    ASSERT_EQ(settings->GeneralFileName->Text(), "明细帐.xlsx");
    EXPECT_EQ(settings->GeneralSheet->Text(), "明细帐");
    EXPECT_EQ(WidgetOf<QComboBox>(settings->GeneralSheet)->count(), 1);
    w->grab().save(QString::fromStdString(ShotFolder() + "/zelhost-settings.png"));
    QTest::mouseClick(WidgetOf<QPushButton>(settings->BtnOk), Qt::LeftButton);
  });
  window->ScreenAction("SetEnvionmentForm")->trigger();
  QApplication::processEvents();
  PressCommand(window, tbPrinter);
  ASSERT_EQ(printed().size(), 2u);
  EXPECT_EQ(printed()[1].rfind("明细帐.xlsx - 明细帐 ", 0), 0u) << printed()[1];

  WidgetAdapter::Of(screen)->Widget()->close();
  QApplication::processEvents();
}

// The voucher entry screen as a user meets a refused figure: opened from its menu line, a voucher
// chosen in the selection dialog, a negative amount typed into the debit cell with the keyboard.
// Nothing is stored, and the status bar says why.
TEST_F(DesktopTest, ARefusedAmountInTheVoucherGridSaysWhyInTheStatusBar) {
  StartAndLogOn();
  auto data = desktop->Database();
  data->Execute("INSERT INTO QM_A_CURRENCY (Inc, Id, Name, IsClass, IsBasic) VALUES (1, 'RMB', '人民币', 0, 1)", {});
  data->Execute(
      "INSERT INTO QM_A_ITEM (Inc, Id, Name, IsClass, IsSub, IsSec, Ledger) VALUES (1, '1001', '现金', 0, 0, 0, 0)",
      {});
  data->Execute(
      "INSERT INTO QM_A_VOUCHER (Inc, Id, Name, ItemRule, LockYear, LockMonth) VALUES (1, '01', '记帐凭证', 0, 0, 0)",
      {});
  MainWindow* window = desktop->Window();
  window->resize(1100, 700);
  window->ScreenAction("VoucherEditForm")->trigger();
  QApplication::processEvents();
  auto* screen = dynamic_cast<TVoucherFormat*>(window->ActiveScreen());
  ASSERT_NE(screen, nullptr);

  WhenModal([](QWidget* w) {
    for (QPushButton* b : w->findChildren<QPushButton*>())
      if (b->text() == "确定" && b->isEnabled()) QTest::mouseClick(b, Qt::LeftButton);
  });
  QWidget* open = window->CommandBar()->widgetForAction(window->CommandAction(tbOpen));
  ASSERT_TRUE(open && open->isEnabled());
  QTest::mouseClick(open, Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(screen->Vou_No, 1);

  // Back in the window after the dialog.
  window->activateWindow();
  QApplication::processEvents();
  QWidget* grid = WidgetAdapter::Of(screen->DataGrid)->Widget();
  ASSERT_NE(grid, nullptr);
  ASSERT_TRUE(grid->isVisible());
  // The account first, into the cell the new line starts on; once it resolves the cursor walks
  // past the cells the line does not use to the debit amount.
  ASSERT_EQ(screen->DataGrid->SelectedIndex(), screen->DataGrid->FieldColumns("Item")->Index());
  int item = screen->DataGrid->Col();
  TRect cell = screen->DataGrid->CellRect(item, screen->DataGrid->Row());
  QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(cell.Left + 5, cell.Top + 5));
  QTest::keyClicks(QApplication::focusWidget(), "1001");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(screen->GridDataSet->FieldByName("ItemName")->AsString(), "现金")
      << "item " << screen->GridDataSet->FieldByName("Item")->AsString() << " inc " << screen->OnGetInc() << " focus "
      << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
  ASSERT_EQ(screen->DataGrid->SelectedIndex(), screen->DBAmountColumn->Index());
  QTest::keyClicks(QApplication::focusWidget(), "-5");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QApplication::processEvents();

  auto* hint = window->findChild<QLabel*>("statusHint");
  ASSERT_NE(hint, nullptr);
  EXPECT_TRUE(hint->text().contains(QString::fromUtf8("金额不能是负数"))) << hint->text().toStdString();
  EXPECT_TRUE(hint->isVisible());
  EXPECT_EQ(screen->GridDataSet->FieldByName("DBAmount")->AsCurrency(), Currency());
  window->grab().save(QString::fromStdString(ShotFolder() + "/zelhost-voucher-refused.png"));
  // Should the screen ask before it closes with lines typed, the question is turned down.
  QTimer dismiss;
  dismiss.setInterval(50);
  QObject::connect(&dismiss, &QTimer::timeout, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
  });
  dismiss.start();
  WidgetAdapter::Of(screen)->Widget()->close();
  QApplication::processEvents();
}

// The administration on the command line of the real executable: the password comes from the
// standard input, never from the arguments.
TEST(ZelhostCommandLine, InitAndUsersWithPasswordsFromStandardInput) {
  zeltest::TestDatabase db(zeltest::Server::SQLite);
  std::string exe = zelhost::ExecutableFolder() + "/zelhost";
  ASSERT_TRUE(std::filesystem::exists(exe));
  auto run = [&](const std::string& input, const std::string& arguments) {
    std::string out = ShotFolder() + "/cli-out.txt";
    std::string command = "printf '" + input + "' | '" + exe + "' --database '" + std::string(db.ConnectionString()) +
                          "' " + arguments + " > '" + out + "' 2>&1";
    int status = std::system(command.c_str());
    std::ifstream file(out);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return std::make_pair(WEXITSTATUS(status), text);
  };
  auto [code, text] = run("the admin password\\n", "init");
  ASSERT_EQ(code, 0) << text;
  EXPECT_NE(text.find("模块的数据表已建立"), std::string::npos) << text;
  EXPECT_EQ(text.find("the admin password"), std::string::npos);
  std::tie(code, text) = run("the admin password\\nclerk password 1\\n", "user add clerk");
  EXPECT_EQ(code, 0) << text;
  std::tie(code, text) = run("the admin password\\n", "grant clerk Edit Keep");
  EXPECT_EQ(code, 0) << text;
  std::tie(code, text) = run("", "incs");
  EXPECT_EQ(text, "1\t默认帐套\n");
  std::tie(code, text) = run("", "user add eve --password secret123");
  EXPECT_EQ(code, 2);
  EXPECT_EQ(text.find("secret123"), std::string::npos);

  zelhost::HostDatabase host(db.ConnectionString());
  EXPECT_TRUE(zelhost::Users(host).CheckPassword("clerk", "clerk password 1"));
  EXPECT_TRUE(zelhost::Users(host).HasRight("clerk", 1, "Keep"));
  EXPECT_TRUE(host.TableExists("QM_A_BOOKS"));
}

TEST(DesktopStart, MissingModuleAndUnopenableDatabaseAreClearErrors) {
  DesktopOptions options;
  options.ConnectionString = "Provider=PostgreSQL;Host=127.0.0.1;Port=1;Database=x;User ID=u;Password=Hidden42";
  {
    Desktop desktop(options);
    QString error;
    EXPECT_FALSE(desktop.Start(error));
    EXPECT_TRUE(error.contains("无法打开数据库")) << error.toStdString();
    EXPECT_FALSE(error.contains("Hidden42")) << error.toStdString();
  }
  {
    DesktopOptions missing;
    missing.ConnectionString = "Provider=SQLite;Data Source=/no/such/folder/zel.db";
    Desktop desktop(missing);
    QString error;
    EXPECT_FALSE(desktop.Start(error));
    EXPECT_TRUE(error.contains("文件夹不存在: /no/such/folder")) << error.toStdString();
  }
  options.ModulePath = zelhost::ExecutableFolder() + "/libNoSuchModule.so";
  Desktop desktop(options);
  QString error;
  EXPECT_FALSE(desktop.Start(error));
  EXPECT_TRUE(error.contains("libNoSuchModule.so")) << error.toStdString();
}

}  // namespace
