// Adapters of the views: tree views, list views, page controls with their tab sheets, and the
// data-aware grid.
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>
#include <map>

#include "Adapters.h"
#include "CanvasPainter.h"
#include "QtText.h"
#include "WidgetAdapter.h"
#include "dbctrls/DBGridEh.h"
#include "vcl/Application.h"
#include "vcl/ImgList.h"
#include "vcl/ListView.h"
#include "vcl/PageControl.h"
#include "vcl/TreeView.h"

namespace zelqt {

namespace {

// The host's pictures are named; the front end draws each name with a picture of its style.
QIcon IconFor(const TImageList* images, int index) {
  // No picture list, or an index outside it such as -1, gives an empty icon, and the item shows
  // its text alone.
  if (!images || index < 0 || index >= images->Count()) return QIcon();
  const AnsiString& name = images->Names(index);
  QStyle* style = QApplication::style();
  if (SameText(name, "Folder")) return style->standardIcon(QStyle::SP_DirClosedIcon);
  if (SameText(name, "OpenFolder")) return style->standardIcon(QStyle::SP_DirOpenIcon);
  if (SameText(name, "Item")) return style->standardIcon(QStyle::SP_FileIcon);
  if (SameText(name, "State")) return style->standardIcon(QStyle::SP_DialogApplyButton);
  if (SameText(name, "Printer")) return style->standardIcon(QStyle::SP_DriveFDIcon);
  // A name not listed above gets the plain file picture.
  return style->standardIcon(QStyle::SP_FileIcon);
}

// ---- tree view

class TreeViewAdapter : public WidgetAdapter {
 public:
  explicit TreeViewAdapter(TTreeView* c) : WidgetAdapter(c), FTree(c) {}

 protected:
  QWidget* CreateWidget(QWidget* parent) override {
    auto* tree = new QTreeWidget(parent);
    tree->setHeaderHidden(true);
    // A mouse click can raise both this signal and the next, while the arrow keys raise only the
    // next. Both lead to Choose, which selects a node only if it is not selected yet, so the
    // component hears of it once.
    QObject::connect(tree, &QTreeWidget::itemClicked, [this](QTreeWidgetItem* item, int) { Choose(item); });
    QObject::connect(tree, &QTreeWidget::currentItemChanged,
                     [this](QTreeWidgetItem* item, QTreeWidgetItem*) { Choose(item); });
    QObject::connect(tree, &QTreeWidget::itemExpanded, [this](QTreeWidgetItem* item) {
      // The component is told only when its own state differs. Resync then shows what it decided,
      // so a node it refused to expand closes again.
      if (TTreeNode* node = NodeOf(item); node && !Syncing() && !node->Expanded()) FTree->UserExpand(node);
      Resync();
    });
    QObject::connect(tree, &QTreeWidget::itemCollapsed, [this](QTreeWidgetItem* item) {
      if (TTreeNode* node = NodeOf(item); node && !Syncing() && node->Expanded()) FTree->UserCollapse(node);
      Resync();
    });
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, [this](QTreeWidgetItem* item, int) {
      if (TTreeNode* node = NodeOf(item); node && !Syncing()) FTree->UserDblClickNode(node);
    });
    return tree;
  }
  QTreeWidget* Tree() const { return static_cast<QTreeWidget*>(Widget()); }
  void UpdateItems() override {
    // clear() deletes the items, so the pointers in both maps are dead from here on and are
    // dropped before the tree is built again.
    Tree()->clear();
    FItems.clear();
    FNodes.clear();
    FIcons.clear();
    FIconsOf = FTree->Images();
    TTreeNodes* nodes = FTree->Items();
    for (TTreeNode* n = nodes->GetFirstNode(); n; n = n->getNextSibling()) Tree()->addTopLevelItem(Build(n));
    UpdateState();
  }
  void UpdateState() override {
    // Refreshes the nodes already known: text, picture, expansion and selection. Nodes added or
    // removed take UpdateItems, which builds the maps anew.
    for (auto& [item, node] : FNodes) {
      item->setText(0, Q(node->Text()));
      // The selected node has a picture of its own, so a change of selection alters the icons of
      // both the old and the new node.
      item->setIcon(0, Icon(node->Selected() ? node->SelectedIndex() : node->ImageIndex()));
      item->setExpanded(node->Expanded());
    }
    TTreeNode* selected = FTree->Selected();
    // With no node selected, or one that has no item yet, the lookup fails and the tree's current
    // item is cleared.
    auto it = FItems.find(selected);
    Tree()->setCurrentItem(it == FItems.end() ? nullptr : it->second);
  }

 private:
  // Makes the item for a node and, by calling itself, for everything below it, entering each pair
  // in both maps on the way. The caller attaches the returned item to the tree or to its parent
  // item.
  QTreeWidgetItem* Build(TTreeNode* node) {
    auto* item = new QTreeWidgetItem(QStringList(Q(node->Text())));
    FItems[node] = item;
    FNodes[item] = node;
    for (TTreeNode* c = node->getFirstChild(); c; c = c->getNextSibling()) item->addChild(Build(c));
    return item;
  }
  TTreeNode* NodeOf(QTreeWidgetItem* item) const {
    auto it = FNodes.find(item);
    return it == FNodes.end() ? nullptr : it->second;
  }
  void Choose(QTreeWidgetItem* item) {
    if (Syncing()) return;
    // Qt passes a null item when the current item is cleared; NodeOf finds nothing for it, and no
    // selection is reported.
    TTreeNode* node = NodeOf(item);
    if (node && FTree->Selected() != node) FTree->UserSelect(node);
    // This runs even when nothing was selected above, because the widget has already moved its
    // highlight and must return to the component's choice.
    Resync();
  }
  void Resync() {
    // Under Sync the signals raised by UpdateState are ignored; without it, setting the current
    // item would lead back into Choose.
    if (Widget() && !Syncing()) Sync([&] { UpdateState(); });
  }
  // One icon per picture, shared by every node that shows it (a chart of accounts has thousands).
  const QIcon& Icon(int index) {
    // An index means something only within one picture list, so a change of list empties the
    // cache.
    if (FIconsOf != FTree->Images()) {
      FIcons.clear();
      FIconsOf = FTree->Images();
    }
    auto it = FIcons.find(index);
    if (it == FIcons.end()) it = FIcons.emplace(index, IconFor(FIconsOf, index)).first;
    // The reference stays good while other icons are added, since a std::map does not move its
    // entries; only clearing the cache ends it.
    return it->second;
  }
  TTreeView* FTree;
  // FItems and FNodes hold the same pairs in both directions, the first to find the item of the
  // selected node, the second to find the node of an item in a signal. Both must be changed
  // together.
  std::map<TTreeNode*, QTreeWidgetItem*> FItems;
  std::map<QTreeWidgetItem*, TTreeNode*> FNodes;
  std::map<int, QIcon> FIcons;
  const TImageList* FIconsOf = nullptr;  // the pictures FIcons were made from
};

// ---- list view

class ListViewAdapter : public WidgetAdapter {
 public:
  explicit ListViewAdapter(TListView* c) : WidgetAdapter(c), FList(c) {}

 protected:
  QWidget* CreateWidget(QWidget* parent) override {
    auto* list = new QTreeWidget(parent);
    list->setRootIsDecorated(false);
    QObject::connect(list, &QTreeWidget::itemClicked, [this](QTreeWidgetItem* item, int) {
      // The component decides the selection; Resync then puts its answer over the highlight Qt has
      // already set.
      if (TListItem* li = ItemOf(item); li && !Syncing()) FList->UserSelect(li);
      Resync();
    });
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, [this](QTreeWidgetItem* item, int) {
      if (TListItem* li = ItemOf(item); li && !Syncing()) FList->UserDblClickItem(li);
      Resync();
    });
    return list;
  }
  QTreeWidget* List() const { return static_cast<QTreeWidget*>(Widget()); }
  void UpdateItems() override {
    List()->clear();
    FItems.clear();
    TListColumns* columns = FList->Columns();
    QStringList headers;
    for (int i = 0; i < columns->Count(); ++i) headers << Q(columns->Items(i)->Caption());
    // Headers show only in the report style, and only if there are columns.
    List()->setHeaderHidden(FList->ViewStyle() != vsReport || headers.isEmpty());
    // Without columns the widget still needs one, or the captions would have no place to show.
    List()->setColumnCount(std::max<int>(1, static_cast<int>(headers.size())));
    if (!headers.isEmpty()) List()->setHeaderLabels(headers);
    for (int i = 0; i < columns->Count(); ++i) List()->setColumnWidth(i, columns->Items(i)->Width());
    TListItems* items = FList->Items();
    for (int i = 0; i < items->Count(); ++i) {
      TListItem* li = items->Item(i);
      QStringList texts(Q(li->Caption()));
      // The caption fills column 0 and sub-item s fills column s + 1, so sub-item 0 stands under
      // the second header.
      for (int s = 0; s < li->SubItems()->Count(); ++s) texts << Q(li->SubItems()->Strings(s));
      auto* item = new QTreeWidgetItem(texts);
      FItems[item] = li;
      List()->addTopLevelItem(item);
    }
    UpdateState();
  }
  void UpdateState() override {
    for (auto& [item, li] : FItems) item->setSelected(li->Selected());
  }

 private:
  TListItem* ItemOf(QTreeWidgetItem* item) const {
    auto it = FItems.find(item);
    return it == FItems.end() ? nullptr : it->second;
  }
  void Resync() {
    if (Widget() && !Syncing()) Sync([&] { UpdateState(); });
  }
  TListView* FList;
  std::map<QTreeWidgetItem*, TListItem*> FItems;
};

// ---- page control: a tab bar over the pages; the pages are containers of their own.

class PageControlWidget : public QWidget {
 public:
  explicit PageControlWidget(QWidget* parent) : QWidget(parent), Tabs(new QTabBar(this)) {
    Tabs->setDrawBase(true);
    Tabs->setExpanding(false);
  }
  QTabBar* Tabs;

 protected:
  // The bar takes the full width but only the height it needs, leaving the rest to the pages.
  void resizeEvent(QResizeEvent*) override { Tabs->setGeometry(0, 0, width(), Tabs->sizeHint().height()); }
};

class PageControlAdapter : public WidgetAdapter {
 public:
  explicit PageControlAdapter(TPageControl* c) : WidgetAdapter(c), FPages(c) {}

 protected:
  QWidget* CreateWidget(QWidget* parent) override {
    auto* w = new PageControlWidget(parent);
    QObject::connect(w->Tabs, &QTabBar::tabBarClicked, [this](int tab) {
      // Qt reports a click beside the tabs as -1.
      if (Syncing() || tab < 0) return;
      // This index counts the visible tabs, as UpdateItems adds no others. With the second of
      // three pages hidden, the third page is tab 1. The bar is filled again afterwards, so it
      // shows the page the component chose, even if it kept the old one.
      FPages->UserSelectTabIndex(tab);
      Sync([&] { UpdateItems(); });
    });
    return w;
  }
  void UpdateItems() override {
    auto* w = static_cast<PageControlWidget*>(Widget());
    while (w->Tabs->count() > 0) w->Tabs->removeTab(0);
    for (int i = 0; i < FPages->PageCount(); ++i) {
      TTabSheet* page = FPages->Pages(i);
      if (page->TabVisible()) w->Tabs->addTab(PlainCaption(page->Caption()));
    }
    w->Tabs->setCurrentIndex(FPages->TabIndex());
    // New tabs can change the height the bar needs without the widget being resized, so
    // resizeEvent alone would not catch it.
    w->Tabs->setGeometry(0, 0, w->width(), w->Tabs->sizeHint().height());
  }
  void UpdateState() override { UpdateItems(); }
  void UpdateText() override { UpdateItems(); }

 private:
  TPageControl* FPages;
};

// A tab sheet sits below the tab bar; the component gives its bounds within the page control.
class TabSheetAdapter : public WidgetAdapter {
 public:
  explicit TabSheetAdapter(TTabSheet* c) : WidgetAdapter(c) {}

 protected:
  QWidget* CreateWidget(QWidget* parent) override { return new QWidget(parent); }
  void UpdateText() override {
    // The caption is drawn on the parent's tab bar and not on the sheet, so the page control has
    // to fill its tabs again.
    if (auto* pages = WidgetAdapter::Of(Control()->Parent())) pages->ItemsChanged();
  }
  void UpdateBounds() override {
    auto* owner = dynamic_cast<PageControlWidget*>(Widget()->parentWidget());
    int tabs = owner ? owner->Tabs->sizeHint().height() : 0;
    // If the component's top lies under the tab bar, the sheet starts below the bar and loses the
    // difference in height, so that its bottom edge stays. With Top 4, Height 200 and a bar of 24,
    // the sheet starts at 24 and is 180 high.
    int top = std::max(Control()->Top(), tabs);
    Widget()->setGeometry(Control()->Left(), top, Control()->Width(),
                          std::max(0, Control()->Height() - (top - Control()->Top())));
  }
};

// ---- the data-aware grid: the grid paints itself (cells, titles, footers, the colours its
// handlers chose); the widget adds the in-place editor, the pick list and the edit button.

class GridAdapter;

class GridWidget : public QWidget {
 public:
  GridWidget(QWidget* parent, GridAdapter* adapter) : QWidget(parent), FAdapter(adapter) {
    setFocusPolicy(Qt::StrongFocus);
    // Lets composed text, such as Chinese typed through an input method, arrive while the grid
    // itself has the focus.
    setAttribute(Qt::WA_InputMethodEnabled, true);
  }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  GridAdapter* FAdapter;
};

class GridAdapter : public WidgetAdapter {
 public:
  explicit GridAdapter(TDBGridEh* c) : WidgetAdapter(c), FGrid(c) {}
  TDBGridEh* Grid() const { return FGrid; }

  void Paint(QPainter& painter) {
    painter.fillRect(Widget()->rect(), ToQColor(FGrid->Color()));
    int bar = ScrollBarShown() ? FScroll->height() : 0;
    if (bar == 0) {
      PaintGrid(painter);
      return;
    }
    // The horizontal scroll bar takes the bottom of the grid: the footers are drawn above it,
    // the rows above them. The grid is drawn whole into a picture first, as its canvas clips
    // for itself.
    QPixmap whole(Widget()->size());
    whole.fill(ToQColor(FGrid->Color()));
    {
      // The inner block ends this painter before the picture is used as a source below.
      QPainter into(&whole);
      PaintGrid(into);
    }
    // Each footer row takes one more pixel for its line. At height 300, with one footer row of 19
    // and a bar of 16, the footers take 20 and the rows 264. The rows are copied from the top, and
    // the footers move from 280 up to 264, just above the bar.
    int footers = FGrid->FooterRowCount() * (FGrid->FooterRowHeight() + 1);
    int h = Widget()->height(), w = Widget()->width();
    int rows = std::max(0, h - footers - bar);
    painter.drawPixmap(QRect(0, 0, w, rows), whole, QRect(0, 0, w, rows));
    painter.drawPixmap(QRect(0, rows, w, footers), whole, QRect(0, h - footers, w, footers));
  }
  // The column the user scrolled to becomes the grid's first scrolled column.
  void UserScrolled(int leftCol) {
    // PlaceScrollBar sets the bar's value itself, and the signal from that must not count as
    // scrolling by the user.
    if (Syncing() || leftCol == FGrid->LeftCol()) return;
    FGrid->SetLeftCol(leftCol);
    Widget()->update();
  }
  void Invalidate() override {
    WidgetAdapter::Invalidate();
    // A repaint may mean that the selected cell, its text or its place has changed, so the editor
    // is placed again with it.
    if (Widget()) Sync([&] { PlaceEditor(); });
  }
  // The editor takes no keys of its own: what the grid made of a key or a committed text shows
  // in it at once.
  bool ForwardKey(QKeyEvent* event) override {
    // A key can run a handler that destroys the grid, so the editor is placed only if the watch
    // still finds it alive.
    TComponentWatch watch(FGrid);
    bool taken = WidgetAdapter::ForwardKey(event);
    if (watch.Alive() && Widget()) Sync([&] { PlaceEditor(); });
    return taken;
  }
  bool ForwardText(const QString& text) override {
    TComponentWatch watch(FGrid);
    bool taken = WidgetAdapter::ForwardText(text);
    if (watch.Alive() && Widget()) Sync([&] { PlaceEditor(); });
    return taken;
  }

 protected:
  QWidget* CreateWidget(QWidget* parent) override {
    auto* w = new GridWidget(parent, this);
    FEditor = new QLineEdit(w);
    FEditor->setFrame(false);
    FEditor->hide();
    Watch(FEditor);
    FScroll = new QScrollBar(Qt::Horizontal, w);
    // Dragging the bar leaves the focus with the grid or its editor.
    FScroll->setFocusPolicy(Qt::NoFocus);
    FScroll->hide();
    QObject::connect(FScroll, &QScrollBar::valueChanged, [this](int v) { UserScrolled(v); });
    FButton = new QToolButton(w);
    FButton->setText("…");
    FButton->hide();
    QObject::connect(FButton, &QToolButton::clicked, [this] {
      if (Syncing()) return;
      // The grid handles the press first and decides whether its list drops down; ShowPickList
      // returns at once if it did not.
      FGrid->UserPressEditButton();
      AfterInput();
      ShowPickList();
    });
    return w;
  }
  void UpdateState() override { PlaceEditor(); }
  void UpdateItems() override { PlaceEditor(); }
  void UpdateBounds() override {
    WidgetAdapter::UpdateBounds();
    PlaceEditor();
  }

 private:
  void PaintGrid(QPainter& painter) {
    CanvasPainter canvasPainter(painter);
    // The canvas may hold this painter only while the grid draws, as canvasPainter ends with the
    // method.
    FGrid->Canvas()->Painter = &canvasPainter;
    FGrid->PaintControl();
    FGrid->Canvas()->Painter = nullptr;
  }
  // Asks for the bar's own hidden flag. isVisible would also be false while the window around it
  // is not shown.
  bool ScrollBarShown() const { return FScroll && !FScroll->isHidden(); }
  // The last first scrolled column that still leaves columns to show: the scroll bar's range.
  // The bar shows while the columns do not fit the grid's width.
  void PlaceScrollBar() {
    auto* columns = FGrid->Columns();
    int line = FGrid->Options().Contains(dgColLines) ? 1 : 0;
    // Width that does not scroll: the indicator column, then the visible frozen columns, each with
    // its line if lines are drawn.
    int fixed = FGrid->Options().Contains(dgIndicator) ? 11 + line : 0;
    int frozen = FGrid->FrozenCols();
    for (int i = 0; i < frozen && i < columns->Count(); ++i)
      if (columns->Items(i)->Visible()) fixed += columns->Items(i)->Width() + line;
    int room = FGrid->Width() - fixed;
    int last = frozen, tail = 0;
    // Adds up widths from the last column back until they no longer fit. With room for 200, lines
    // on, nothing frozen and widths 100, 80, 60 and 90, the sums are 91, 152 and 233; the third is
    // too much, so last is 2 and the range is 0 to 2.
    for (int i = columns->Count() - 1; i >= frozen; --i) {
      if (!columns->Items(i)->Visible()) continue;
      tail += columns->Items(i)->Width() + line;
      if (tail > room) break;
      last = i;
    }
    // A grid already scrolled keeps its bar even when the remaining columns fit, so the user can
    // get back to the first ones.
    bool overflow = tail > room || FGrid->LeftCol() > frozen;
    int height = FScroll->sizeHint().height();
    FScroll->setGeometry(0, std::max(0, FGrid->Height() - height), FGrid->Width(), height);
    // The range always takes in LeftCol, as setValue would otherwise clip it and show a place the
    // grid is not at.
    FScroll->setRange(frozen, std::max(frozen, std::max(last, FGrid->LeftCol())));
    FScroll->setPageStep(1);
    FScroll->setValue(FGrid->LeftCol());
    FScroll->setVisible(overflow);
  }
  // The editor over the selected cell while the grid edits it, the button beside it when the
  // column has one.
  void PlaceEditor() {
    // Null before CreateWidget has made the editor, and again once Qt has deleted it.
    if (!FEditor) return;
    PlaceScrollBar();
    TColumnEh* column = nullptr;
    // The indicator is the grid's column 0, so with it grid column 3 is data column 2, and on the
    // indicator itself the result is -1, which leaves no column.
    int dataCol = FGrid->Col() - (FGrid->Options().Contains(dgIndicator) ? 1 : 0);
    if (dataCol >= 0 && dataCol < FGrid->Columns()->Count()) column = FGrid->Columns()->Items(dataCol);
    TRect r = FGrid->CellRect(FGrid->Col(), FGrid->Row());
    QRect cell(r.Left, r.Top, r.Width(), r.Height());
    bool selected = column && !cell.isEmpty() && FGrid->Focused();
    bool hasButton = selected && FGrid->ShowsEditButton(dataCol);
    int buttonWidth = hasButton ? TDBGridEh::EditButtonWidth(cell.width()) : 0;
    // A cell too narrow for its text beside the button (a four-character code) gets an editor
    // that reaches over the next cell while it edits.
    int editorWidth = cell.width() - 2 - buttonWidth;
    if (FGrid->EditorMode() && selected) {
      QString text = Q(FGrid->EditorText());
      // An empty text is measured as four digits so that the editor keeps a usable width. In a
      // cell of 40 with a button of 16, 22 is left; a text 28 wide needs 34, so the editor grows
      // to 34, but not past the widget's edge.
      int need = FEditor->fontMetrics().horizontalAdvance(text.isEmpty() ? QString("0000") : text) + 6;
      editorWidth =
          std::min(std::max(editorWidth, need), std::max(0, Widget()->width() - cell.left() - 1 - buttonWidth));
      FEditor->setGeometry(cell.left() + 1, cell.top() + 1, editorWidth, cell.height() - 2);
      // Setting the same text again would send the caret to the end.
      if (FEditor->text() != text) FEditor->setText(text);
      FEditor->show();
      // The focus is handed on only if the grid itself has it, so an update does not pull it away
      // from another control.
      if (!FEditor->hasFocus() && Widget()->hasFocus()) FEditor->setFocus();
    } else {
      // Hiding the focused editor would let Qt move the focus on to the next widget.
      if (FEditor->hasFocus()) Widget()->setFocus(Qt::OtherFocusReason);
      FEditor->hide();
    }
    if (hasButton) {
      // The button follows the editor's final width, so it moves over the next cell together with
      // a widened editor.
      FButton->setGeometry(cell.left() + 1 + std::max(editorWidth, 0), cell.top(), buttonWidth, cell.height());
      FButton->show();
    } else {
      FButton->hide();
    }
    // The list runs an event loop of its own and must not start inside a layout or a Sync, so it
    // is opened from the event loop.
    if (FGrid->ListDroppedDown() && !FListShown)
      QMetaObject::invokeMethod(
          Widget(), [this] { ShowPickList(); }, Qt::QueuedConnection);
  }
  void ShowPickList() {
    // Checked again because the call may have waited in the queue: the list may have closed
    // meanwhile, or an earlier call may already be showing it.
    if (!FGrid->ListDroppedDown() || FListShown) return;
    int dataCol = FGrid->Col() - (FGrid->Options().Contains(dgIndicator) ? 1 : 0);
    if (dataCol < 0 || dataCol >= FGrid->Columns()->Count()) return;
    TStrings* list = FGrid->Columns()->Items(dataCol)->PickList();
    QMenu menu(Widget());
    for (int i = 0; i < list->Count(); ++i) menu.addAction(Q(list->Strings(i)))->setData(i);
    TRect r = FGrid->CellRect(FGrid->Col(), FGrid->Row());
    // The grid can be updated while the menu is open. This flag keeps PlaceEditor from queueing a
    // second menu for the same list.
    FListShown = true;
    QAction* chosen = menu.exec(Widget()->mapToGlobal(QPoint(r.Left, r.Bottom)));
    FListShown = false;
    if (chosen) FGrid->UserChooseFromList(chosen->data().toInt());
    AfterInput();
  }

  TDBGridEh* FGrid;
  // These three belong to the grid widget; the pointers turn null when it takes them down.
  QPointer<QLineEdit> FEditor;
  QPointer<QToolButton> FButton;
  QPointer<QScrollBar> FScroll;
  bool FListShown = false;
};

void GridWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  FAdapter->Paint(painter);
}

// A right click is one context popup, which brings its own mouse down and up: the grid's
// handlers see each event once.
void GridWidget::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::RightButton) return;
  QPoint p = e->position().toPoint();
  // The right button has returned above; the left and middle buttons both arrive at the grid as
  // left.
  FAdapter->Grid()->UserMouseDown(mbLeft, ShiftOf(e->modifiers()), p.x(), p.y());
}

void GridWidget::mouseReleaseEvent(QMouseEvent* e) {
  QPoint p = e->position().toPoint();
  if (e->button() == Qt::RightButton) {
    FAdapter->Grid()->UserContextPopup(p.x(), p.y());
    return;
  }
  FAdapter->Grid()->UserMouseUp(mbLeft, ShiftOf(e->modifiers()), p.x(), p.y());
}

void GridWidget::mouseDoubleClickEvent(QMouseEvent*) { FAdapter->Grid()->UserDblClick(); }

void GridWidget::wheelEvent(QWheelEvent* e) {
  // One notch of a usual wheel is 120, and each notch moves three rows: from top row 10, a notch
  // upwards gives 7. The division drops fractions, so a movement of 40 counts as no step.
  int steps = e->angleDelta().y() / 120;
  if (steps == 0) return;
  TDBGridEh* grid = FAdapter->Grid();
  // Near the start the result is held at row 0: from row 1, a notch upwards would otherwise give
  // -2.
  grid->SetTopRow(std::max(0, grid->TopRow() - steps * 3));
  update();
}

}  // namespace

// Each pair binds an adapter to the component class that its constructor takes.
void RegisterViewAdapters() {
  RegisterAdapter<TreeViewAdapter, TTreeView>();
  RegisterAdapter<ListViewAdapter, TListView>();
  RegisterAdapter<PageControlAdapter, TPageControl>();
  RegisterAdapter<TabSheetAdapter, TTabSheet>();
  RegisterAdapter<GridAdapter, TDBGridEh>();
}

}  // namespace zelqt
