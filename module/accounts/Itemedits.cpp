/*
 * Builds and drives the screen that edits the chart of accounts, with a tree on the left and, on
 * the right, either the account grid or the pages of one account. FormCreate fills the tree from
 * ItemTable and hangs a record on each account node. ItemTreeChange turns a selection into
 * filters, used-code lists and CurrentGrid, and the toolbar commands work on the current data set.
 * Table events carry changes back: a post updates the tree, a scroll or cancel updates the
 * buttons. Tree methods that read ItemTable expect it to stand on the account concerned. The tree
 * relies on siblings being in code order, with accounts placed under the nearest class whose code
 * begins theirs.
 */
#include "accounts/Itemedits.h"

#include "accounts/Codescreens.h"
#include "frame/Launchers.h"
#include "rtl/CodePage.h"
#include "shared/Gridcolumns.h"
#include "shared/Ledgerkinds.h"
#include "shared/Scopeguards.h"

TItemEdit* _ItemEdit = nullptr;

using accounts::AddFlagColumn;
using accounts::Editing;
using accounts::SetNodeImage;

namespace {

const char* const RootText = "会计科目";
const char* const NotesTitle = "备注";
// The sub-items of a stock account carry their unit of measure in their notes.
const char* const UnitTitle = "计量单位";
const char* const SectionTitle = "分类编码";

// An empty prefix matches nothing, so an account without a code never becomes the parent of the
// others. A code counts as its own prefix. "10" is a prefix of "1001", but "1001" is not one of
// "10", because the shorter text cannot compare equal.
bool IsPrefix(const AnsiString& prefix, const AnsiString& s) {
  return !prefix.empty() && s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Form description

TItemEdit::TItemEdit(TComponent* Owner) : TCodeScreen(Owner) {
  SetName("ItemEdit");
  SetCaption("科目代码表");
  SetFormStyle(fsMDIChild);
  SetBounds(0, 0, 720, 440);
  OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
  OnDestroy = [this](TObject* Sender) { FormDestroy(Sender); };

  // Turns a member handler into the closure type the table events take. The closure holds this
  // screen's pointer, so it must not outlive the screen; the tables it is given to are the
  // screen's own components.
  auto notify = [this](void (TItemEdit::*handler)(TDataSet*)) {
    return [this, handler](TDataSet* ds) { (this->*handler)(ds); };
  };
  auto draw = [this](TObject* Sender, const TRect& Rect, int DataCol, TColumnEh* Column, TGridDrawState State) {
    DBGridEhDrawColumnCell(Sender, Rect, DataCol, Column, State);
  };

  ItemTree = Create<TTreeView>(this);
  ItemTree->SetName("ItemTree");
  ItemTree->SetParent(this);
  ItemTree->SetAlign(alLeft);
  ItemTree->SetWidth(200);
  ItemTree->SetReadOnly(true);
  // Node texts begin with the code, so sorting by text sorts siblings by code, the order that
  // AdoptFollowers and InsertItemNode count on.
  ItemTree->SetSortType(stText);
  ItemTree->OnChange = [this](TObject* Sender, TTreeNode* Node) { ItemTreeChange(Sender, Node); };
  ItemTree->OnExpanded = [this](TObject* Sender, TTreeNode* Node) { ItemTreeExpanded(Sender, Node); };
  ItemTree->OnCollapsed = [this](TObject* Sender, TTreeNode* Node) { ItemTreeCollapsed(Sender, Node); };
  Splitter = Create<TSplitter>(this);
  Splitter->SetName("Splitter");
  Splitter->SetParent(this);
  Splitter->SetAlign(alLeft);
  Splitter->SetLeft(ItemTree->Width());

  ItemTable = Create<TADOTable>(this);
  ItemTable->SetName("ItemTable");
  DataSource1 = Create<TDataSource>(this);
  DataSource1->SetName("DataSource1");
  DataSource1->SetDataSet(ItemTable);
  ItemGrid = Create<TDBGridEh>(this);
  ItemGrid->SetName("ItemGrid");
  ItemGrid->SetParent(this);
  ItemGrid->SetAlign(alClient);
  ItemGrid->SetDataSource(DataSource1);
  // A bar in a title splits it into a shared heading and the column's own title, so IsSub and
  // Caption stand together under one heading, and IsSec and Kind under another.
  ItemGrid->SetUseMultiTitle(true);
  ItemGrid->OnDrawColumnCell = draw;
  AddColumn(ItemGrid, "Id", "编码", {.Width = 60, .ReadOnly = true});
  AddColumn(ItemGrid, "Name", "科目名称", {.Width = 160});
  AddFlagColumn(ItemGrid, "IsClass", "类别", 40);
  AddFlagColumn(ItemGrid, "IsSub", "明细科目|启用", 40);
  AddColumn(ItemGrid, "Caption", "明细科目|备注标题", {.Width = 80});
  AddFlagColumn(ItemGrid, "IsSec", "设置分类|启用", 40);
  AddColumn(ItemGrid, "Kind", "设置分类|标题", {.Width = 80});
  AddColumn(ItemGrid, "Ledger", "明细帐簿", {.Width = 130});

  PanelSub = Create<TPanel>(this);
  PanelSub->SetName("PanelSub");
  PanelSub->SetParent(this);
  PanelSub->SetAlign(alClient);
  PanelSub->SetCaption(AnsiString());
  // The panel and ItemGrid both fill the client area, so one must be hidden while the other shows.
  // ItemTreeChange swaps them.
  PanelSub->SetVisible(false);
  PanelItem = Create<TPanel>(this);
  PanelItem->SetName("PanelItem");
  PanelItem->SetParent(PanelSub);
  PanelItem->SetAlign(alTop);
  PanelItem->SetHeight(28);
  PanelItem->SetCaption(AnsiString());
  LabelItemCode = Create<TLabel>(this);
  LabelItemCode->SetName("LabelItemCode");
  LabelItemCode->SetParent(PanelItem);
  LabelItemCode->SetBounds(8, 7, 60, 14);
  LabelItemCode->SetCaption(AnsiString());
  LabelItemName = Create<TLabel>(this);
  LabelItemName->SetName("LabelItemName");
  LabelItemName->SetParent(PanelItem);
  LabelItemName->SetBounds(80, 7, 300, 14);
  LabelItemName->SetCaption(AnsiString());

  PageControl = Create<TPageControl>(this);
  PageControl->SetName("PageControl");
  PageControl->SetParent(PanelSub);
  PageControl->SetAlign(alClient);
  PageControl->SetStyle(tsFlatButtons);
  PageControl->OnChange = [this](TObject* Sender) { PageControlChange(Sender); };

  SubItem = Create<TTabSheet>(this);
  SubItem->SetName("SubItem");
  SubItem->SetPageControl(PageControl);
  SubItem->SetCaption("明细科目");
  PanelSubItem = Create<TPanel>(this);
  PanelSubItem->SetName("PanelSubItem");
  PanelSubItem->SetParent(SubItem);
  PanelSubItem->SetAlign(alTop);
  PanelSubItem->SetHeight(26);
  PanelSubItem->SetCaption(AnsiString());
  UseSubItem = Create<TCheckBox>(this);
  UseSubItem->SetName("UseSubItem");
  UseSubItem->SetParent(PanelSubItem);
  UseSubItem->SetBounds(8, 5, 16, 16);
  UseSubItem->SetCaption(AnsiString());
  UseSubItem->OnClick = [this](TObject* Sender) { UseSubItemClick(Sender); };
  LabelUseSub = Create<TLabel>(this);
  LabelUseSub->SetName("LabelUseSub");
  LabelUseSub->SetParent(PanelSubItem);
  LabelUseSub->SetBounds(28, 6, 40, 14);
  LabelUseSub->SetCaption("启用");
  LabelUseSub->SetFocusControl(UseSubItem);
  SubItemTable = Create<TADOTable>(this);
  SubItemTable->SetName("SubItemTable");
  DataSource2 = Create<TDataSource>(this);
  DataSource2->SetName("DataSource2");
  DataSource2->SetDataSet(SubItemTable);
  SubItemGrid = Create<TDBGridEh>(this);
  SubItemGrid->SetName("SubItemGrid");
  SubItemGrid->SetParent(SubItem);
  SubItemGrid->SetAlign(alClient);
  SubItemGrid->SetDataSource(DataSource2);
  // Without this a grid draws a memo field as a placeholder instead of its text.
  SubItemGrid->DrawMemoText = true;
  SubItemGrid->OnDrawColumnCell = draw;
  AddColumn(SubItemGrid, "Id", "编码", {.Width = 80, .ReadOnly = true});
  AddColumn(SubItemGrid, "Name", "科目名称", {.Width = 160});
  AddFlagColumn(SubItemGrid, "IsClass", "类别", 40);
  AddColumn(SubItemGrid, "Notes", NotesTitle, {.Width = 120});
  // The key list holds the stored number and the pick list the text shown for it: 3 is debit
  // column 3, -3 is credit column 3 and 0 is not printed. The two lists are matched by position,
  // so they must be filled in step. CheckEntryRow accepts the same range, -9 to 9.
  TColumnEh* bookCol = AddColumn(SubItemGrid, "BookCol", "多栏式帐簿列", {.Width = 110});
  // 9 debit columns, 1 unprinted and 9 credit columns make 19 entries, so the list opens without
  // scrolling.
  bookCol->DropDownRows = 19;
  // Debit columns 1 to 9, not printed, credit columns 1 to 9.
  for (int k = 1; k <= 9; ++k) {
    bookCol->KeyList()->Add(IntToStr(k));
    bookCol->PickList()->Add("【借】第 " + IntToStr(k) + " 列");
  }
  bookCol->KeyList()->Add("0");
  bookCol->PickList()->Add("【不打印】");
  for (int k = 1; k <= 9; ++k) {
    bookCol->KeyList()->Add(IntToStr(-k));
    bookCol->PickList()->Add("【贷】第 " + IntToStr(k) + " 列");
  }

  Section = Create<TTabSheet>(this);
  Section->SetName("Section");
  Section->SetPageControl(PageControl);
  Section->SetCaption(SectionTitle);
  PanelSection = Create<TPanel>(this);
  PanelSection->SetName("PanelSection");
  PanelSection->SetParent(Section);
  PanelSection->SetAlign(alTop);
  PanelSection->SetHeight(26);
  PanelSection->SetCaption(AnsiString());
  UseSection = Create<TCheckBox>(this);
  UseSection->SetName("UseSection");
  UseSection->SetParent(PanelSection);
  UseSection->SetBounds(8, 5, 16, 16);
  UseSection->SetCaption(AnsiString());
  UseSection->OnClick = [this](TObject* Sender) { UseSectionClick(Sender); };
  LabelUseSec = Create<TLabel>(this);
  LabelUseSec->SetName("LabelUseSec");
  LabelUseSec->SetParent(PanelSection);
  LabelUseSec->SetBounds(28, 6, 40, 14);
  LabelUseSec->SetCaption("启用");
  LabelUseSec->SetFocusControl(UseSection);
  SectionTable = Create<TADOTable>(this);
  SectionTable->SetName("SectionTable");
  DataSource3 = Create<TDataSource>(this);
  DataSource3->SetName("DataSource3");
  DataSource3->SetDataSet(SectionTable);
  SectionGrid = Create<TDBGridEh>(this);
  SectionGrid->SetName("SectionGrid");
  SectionGrid->SetParent(Section);
  SectionGrid->SetAlign(alClient);
  SectionGrid->SetDataSource(DataSource3);
  SectionGrid->DrawMemoText = true;
  SectionGrid->OnDrawColumnCell = draw;
  AddColumn(SectionGrid, "Id", "编码", {.Width = 60, .ReadOnly = true});
  AddColumn(SectionGrid, "Name", "科目名称", {.Width = 160});
  AddFlagColumn(SectionGrid, "IsClass", "类别", 40);
  AddColumn(SectionGrid, "Notes", NotesTitle, {.Width = 160});

  ItemExplain = Create<TTabSheet>(this);
  ItemExplain->SetName("ItemExplain");
  ItemExplain->SetPageControl(PageControl);
  ItemExplain->SetCaption("科目解释");
  ItemNotes = Create<TDBMemo>(this);
  ItemNotes->SetName("ItemNotes");
  ItemNotes->SetParent(ItemExplain);
  ItemNotes->SetAlign(alClient);
  ItemNotes->ScrollBars = ssVertical;
  // The memo is bound to the account table, not to a sub-table. Typing here edits the account row
  // itself, which is why the explanation page works with ItemGrid as CurrentGrid.
  ItemNotes->SetDataSource(DataSource1);
  ItemNotes->SetDataField("Notes");
  PageControl->SetActivePage(SubItem);

  BtnChange = Create<TSpeedButton>(this);
  BtnChange->SetName("BtnChange");
  BtnChange->SetParent(this);
  BtnChange->SetBounds(0, 0, 60, 22);
  BtnChange->SetCaption("改编码");
  BtnChange->SetEnabled(false);
  BtnChange->OnClick = [this](TObject* Sender) { BtnChangeClick(Sender); };

  // The three tables share one set of handlers, which tell the tables apart by the data set passed
  // in.
  for (TADOTable* table : {ItemTable, SubItemTable, SectionTable}) {
    table->SetIndexFieldNames("Id");
    table->SetFiltered(true);
    // Opening, cancelling and deleting can each leave the table empty or change its row count, so
    // the same handler then works out anew whether a code may be typed and which switches are
    // allowed.
    table->AfterOpen = notify(&TItemEdit::ADODataSetAfterCancel);
    table->AfterCancel = notify(&TItemEdit::ADODataSetAfterCancel);
    table->AfterDelete = notify(&TItemEdit::ADODataSetAfterCancel);
    table->AfterInsert = notify(&TItemEdit::ADODataSetAfterInsert);
    table->AfterEdit = notify(&TItemEdit::ADODataSetAfterEdit);
    table->AfterPost = notify(&TItemEdit::ADODataSetAfterPost);
    table->AfterScroll = notify(&TItemEdit::ADODataSetAfterScroll);
    table->BeforePost = notify(&TItemEdit::ADODataSetBeforePost);
    table->OnPostError = [this](TDataSet* ds, EDatabaseError& E, TDataAction& Action) {
      ADODataSetPostError(ds, E, Action);
    };
    table->OnDeleteError = [this](TDataSet* ds, EDatabaseError& E, TDataAction& Action) {
      ADODataSetDeleteError(ds, E, Action);
    };
  }
  ItemTable->SetTableName("QM_A_ITEM");
  SubItemTable->SetTableName("QM_A_SUBITEM");
  SectionTable->SetTableName("QM_A_SECTION");
  // The widths 4, 8 and 4 must agree with those CheckEntryRow uses for the same tables.
  FTypedCodes.Watch(ItemGrid->FieldColumns("Id"), 4);
  FTypedCodes.Watch(SubItemGrid->FieldColumns("Id"), 8);
  FTypedCodes.Watch(SectionGrid->FieldColumns("Id"), 4);

  ADOTrans = Create<TADOConnection>(this);
  ADOTrans->SetName("ADOTrans");
  ADOTrans->LoginPrompt = false;
  ADOQuery = Create<TADOQuery>(this);
  ADOQuery->SetName("ADOQuery");
  // The query runs on this connection, while the tables are connected separately by ConnectTables
  // in FormCreate.
  ADOQuery->SetConnection(ADOTrans);
}

// ---------------------------------------------------------------------------------------------
// Small helpers

TDataSet* TItemEdit::DataSetOf(const TDBGridEh* grid) const { return grid ? grid->DataSet() : nullptr; }

// A data set that is neither sub-table, null included, gives the account grid.
TDBGridEh* TItemEdit::GridOf(const TDataSet* dataSet) const {
  if (dataSet == SubItemTable) return SubItemGrid;
  if (dataSet == SectionTable) return SectionGrid;
  return ItemGrid;
}

// The lists exist from step 3 of FormCreate until FormDestroy, and the table handlers use the
// result without a test. No table may therefore open before that step. The screen keeps ownership
// of the list returned.
TStringList* TItemEdit::UsedListOf(const TDataSet* dataSet) const {
  if (dataSet == SubItemTable) return UsedSubItems.get();
  if (dataSet == SectionTable) return UsedSections.get();
  return UsedItems.get();
}

// False only when an account is selected and its explanation page is on view, as that page shows a
// memo instead of a grid.
bool TItemEdit::GridShown() const {
  TTreeNode* node = ItemTree->Selected();
  return !node || node == RootNode || PageControl->ActivePage() != ItemExplain;
}

// The button and its entry on the toolbar are switched together, so that they cannot disagree.
void TItemEdit::ToolChange(bool enabled) {
  BtnChange->SetEnabled(enabled);
  OnToolButton(BtnChange, tbUserButton, enabled);
}

// The root node never gets a record, so null stands for "no account selected" as well as for a
// null node. Callers test for null where the root can be the selection.
_ZELItemStruct* TItemEdit::ItemRecord(const TTreeNode* Node) {
  return Node ? static_cast<_ZELItemStruct*>(Node->Data) : nullptr;
}

// Runs the given lines as one query and appends its first column to the list. When an item is
// passed, the lines must already hold a WHERE clause, because an AND condition is added after
// them. With onlyMissing a code already listed is skipped: a list of 1001 and 1002 that reads 1002
// and 1005 gains only 1005.
void TItemEdit::ReadCodes(TStrings* list, const std::vector<AnsiString>& lines, const AnsiString* item,
                          bool onlyMissing) {
  ADOQuery->Close();
  ADOQuery->SQL()->Clear();
  for (const AnsiString& line : lines) ADOQuery->SQL()->Add(line);
  if (item) {
    ADOQuery->SQL()->Add("AND Item = :Item");
    // Passed as a parameter, so a quote in the code cannot break the statement.
    ADOQuery->Parameters()->ParamByName("Item")->Value = *item;
  }
  ADOQuery->Open();
  for (ADOQuery->First(); !ADOQuery->Eof(); ADOQuery->Next()) {
    AnsiString code = ADOQuery->Fields()->Fields(0)->AsString();
    if (!onlyMissing || list->IndexOf(code) < 0) list->Add(code);
  }
  // ADOQuery is shared with CountReferences, so it is not left open between uses.
  ADOQuery->Close();
}

// ---------------------------------------------------------------------------------------------
// Creation

void TItemEdit::FormCreate(TObject*) {
  int inc = OnGetInc();
  AnsiString n = IntToStr(inc);

  // 1. Images, the root.
  LoadTreeImages(ItemTree);
  ChangeKind = 255;
  ChangeDialog = nullptr;
  UpgradeDialog = nullptr;
  CurrentGrid = ItemGrid;
  CurrentNode = nullptr;
  // Made before any table opens, since the handlers and toolbar methods compare the selected node
  // with RootNode.
  RootNode = ItemTree->Items()->AddChild(nullptr, RootText);
  accounts::SetNodeImage(RootNode, FolderImage);

  // 2. Rights.
  if (!OnCheckRight(this, "Item", RootNode->Text())) {
    ItemGrid->SetReadOnly(true);
    // The memo edits the same table as ItemGrid, so it loses its editing right along with the
    // grid.
    ItemNotes->SetReadOnly(true);
    OnApplyStyle(ItemGrid);
  }
  SubItemGrid->SetReadOnly(!OnCheckRight(this, "SubItem", SubItem->Caption()));
  SectionGrid->SetReadOnly(!OnCheckRight(this, "Section", Section->Caption()));
  OnApplyStyle(PageControl);

  // 3. Lists.
  UsedItems = std::make_unique<TStringList>();
  UsedSubItems = std::make_unique<TStringList>();
  UsedSections = std::make_unique<TStringList>();
  WorkList = std::make_unique<TStringList>();
  InterfaceModules = std::make_unique<TStringList>();

  // 4. The ledger kinds.
  TColumnEh* ledger = ItemGrid->FieldColumns("Ledger");
  // The loop counts from the first kind to the last, so the kind constants must stay consecutive.
  for (unsigned char k = lkThreeColumn; k <= lkColumnarCredit; ++k) {
    ledger->KeyList()->Add(IntToStr(k));
    ledger->PickList()->Add(LedgerKindName(k));
  }

  // 5. The screen's own connection; the code change fails on it later when it cannot be opened.
  ConnectTables({ItemTable, SubItemTable, SectionTable});
  // A connection string that is already set is kept.
  if (ADOTrans->ConnectionString().IsEmpty()) ADOTrans->SetConnectionString(OnGetConnection());
  try {
    ADOTrans->Open();
  } catch (const std::exception&) {}

  // 6. Accounts with balances.
  ReadCodes(UsedItems.get(), {"SELECT DISTINCT Item FROM QM_A_BALANCE", "WHERE Inc = " + n}, nullptr, false);

  // 7. The tree, in code order: each account goes under the nearest earlier class account whose code
  // is a prefix of its own.
  {
    TAfterScrollHold scrollHold(ItemTable);
    ItemTable->SetFilter("Inc = " + n);
    ItemTable->SetFiltered(true);
    ItemTable->Open();
    // The parent is the last class account met. Given classes 10 and 11 and accounts 1001, 1002
    // and 1101, the first two go under 10. At 11 the prefix test fails, the climb ends at the
    // root, and 11 then becomes the parent that takes 1101. This works only because the table is
    // indexed by Id, which brings a class before the longer codes that begin with its own.
    TTreeNode* parent = RootNode;
    for (ItemTable->First(); !ItemTable->Eof(); ItemTable->Next()) {
      AnsiString id = ItemTable->FieldByName("Id")->AsString();
      while (parent != RootNode && !IsPrefix(ItemRecord(parent)->Id, id)) parent = parent->Parent();
      TTreeNode* node = ItemTree->Items()->AddChild(parent, id + " " + ItemTable->FieldByName("Name")->AsString());
      SetItemNodeData(node, id);
      _ZELItemStruct* record = ItemRecord(node);
      // Must follow SetItemNodeData, which resets Used. UsedItems holds only accounts with
      // balances at this point, so Used marks balances, while the list itself grows in step 8 by
      // accounts that merely have sub-items or sections.
      record->Used = UsedItems->IndexOf(id) >= 0;
      if (record->IsClass) parent = node;
    }

    // 8. Accounts with sub-items or sections are in use too.
    ReadCodes(UsedItems.get(), {"SELECT DISTINCT Item FROM QM_A_SUBITEM", "WHERE Inc = " + n}, nullptr, true);
    ReadCodes(UsedItems.get(), {"SELECT DISTINCT Item FROM QM_A_SECTION", "WHERE Inc = " + n}, nullptr, true);
  }

  // 9. The table on its first account; the tree opened one level.
  ItemTable->First();
  if (RootNode->HasChildren()) RootNode->Expand(false);

  // 10. The code change button, and the modules told of code changes.
  OnAddUserButton(BtnChange);
  OnListModules(InterfaceModules.get(), "UpdateInterfaceCode");

  // 11. Appending only where editable; opening only before the tree has accounts.
  Tool(tbAppend, Editable(ItemGrid));
  Tool(tbOpen, Editable(ItemGrid) && !RootNode->HasChildren());
}

void TItemEdit::FormDestroy(TObject*) {
  // Detached first, because the handler reads node records, which the next step frees.
  ItemTree->OnChange = nullptr;
  FreeItemRecords();
  UsedItems.reset();
  UsedSubItems.reset();
  UsedSections.reset();
  WorkList.reset();
  InterfaceModules.reset();
  // The dialogs are the screen's components; its destruction frees them.
  UpgradeDialog = nullptr;
  ChangeDialog = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The tree

_ZELItemStruct* TItemEdit::NewItemRecord() {
  // The vector owns the records and nodes carry bare pointers to them. Each record is allocated on
  // its own, so growing the vector does not move it and the pointers in the nodes stay valid.
  FItemRecords.push_back(std::make_unique<_ZELItemStruct>());
  return FItemRecords.back().get();
}

// The pointer in the node is cleared before the record goes, so the node never points to freed
// memory. A node without a record passes through unchanged. The search is linear in the number of
// accounts.
void TItemEdit::FreeItemRecord(TTreeNode* node) {
  _ZELItemStruct* record = ItemRecord(node);
  node->Data = nullptr;
  for (auto it = FItemRecords.begin(); it != FItemRecords.end(); ++it)
    if (it->get() == record) {
      FItemRecords.erase(it);
      return;
    }
}

void TItemEdit::FreeItemRecords() {
  // Walked node to node: counting and indexing the nodes walks the tree each time.
  for (TTreeNode* node = ItemTree->Items()->GetFirstNode(); node; node = node->GetNext()) node->Data = nullptr;
  FItemRecords.clear();
}

// Copies the fields of ItemTable's current row, so the table must stand on the account named by
// Id. An earlier record of the node is freed and replaced. Used starts as false, and a caller that
// knows better sets it afterwards.
void TItemEdit::SetItemNodeData(TTreeNode* Node, const AnsiString& Id) {
  if (ItemRecord(Node)) FreeItemRecord(Node);
  _ZELItemStruct* record = NewItemRecord();
  record->Id = Id;
  record->IsSub = OnFieldAsBool(ItemTable->FieldByName("IsSub"));
  record->IsSec = OnFieldAsBool(ItemTable->FieldByName("IsSec"));
  record->IsClass = OnFieldAsBool(ItemTable->FieldByName("IsClass"));
  record->Used = false;
  // A null Ledger, which CheckEntryRow lets through, is read as 0.
  record->Ledger = static_cast<unsigned char>(ItemTable->FieldByName("Ledger")->AsInteger());
  record->Caption = ItemTable->FieldByName("Caption")->AsString();
  record->Kind = ItemTable->FieldByName("Kind")->AsString();
  Node->Data = record;
  SetNodeImage(Node, record->IsClass ? FolderImage : ItemImage);
}

// Searches below Parent, not Parent itself. Once a class child's code begins Id, the answer comes
// from that branch alone and its siblings are not tried: looking for 1001 goes into class 10 and
// returns null if it is not there. An account left outside its class would therefore not be found.
TTreeNode* TItemEdit::FindItemNode(TTreeNode* Parent, const AnsiString& Id) const {
  for (TTreeNode* child = Parent->getFirstChild(); child; child = child->getNextSibling()) {
    const _ZELItemStruct* record = ItemRecord(child);
    if (!record) continue;
    // Tested before the prefix, since a class's code is also a prefix of itself and the search
    // would otherwise go below the node it wants.
    if (record->Id == Id) return child;
    if (record->IsClass && IsPrefix(record->Id, Id)) return FindItemNode(child, Id);
  }
  return nullptr;
}

// Moves the siblings after node whose codes begin with id below it. Among 10, 1001, 1002 and 11,
// class 10 takes 1001 and 1002 and the loop stops at 11, because code order keeps the matching
// codes together. The next sibling is read again from node each time, as the one just moved is no
// longer beside it.
void TItemEdit::AdoptFollowers(TTreeNode* node, const AnsiString& id) {
  for (TTreeNode* next = node->getNextSibling(); next && IsPrefix(id, ItemRecord(next)->Id);
       next = node->getNextSibling())
    next->MoveTo(node, naAddChild);
}

// Places the children directly after node, in their order. With 1001 and 1002 below 10 and 11 next
// to it, each is inserted before 11, giving 10, 1001, 1002, 11. Without a next sibling they are
// appended to the parent. The next sibling is taken before the loop, because the first child moved
// would otherwise become the next one.
void TItemEdit::MoveChildrenUp(TTreeNode* node) {
  TTreeNode* next = node->getNextSibling();
  while (TTreeNode* child = node->getFirstChild()) {
    if (next)
      child->MoveTo(next, naInsert);
    else
      child->MoveTo(node->Parent(), naAddChild);
  }
}

// Finds the place for a code that is not yet in the tree, so callers try UpdateItemNode first. It
// goes down into a class whose code begins Id, otherwise stops before the first larger code, and
// appends when there is none. Text and flags come from ItemTable's current row.
void TItemEdit::InsertItemNode(TTreeNode* Parent, const AnsiString& Id) {
  TTreeNode* before = nullptr;
  for (TTreeNode* child = Parent->getFirstChild(); child; child = child->getNextSibling()) {
    const _ZELItemStruct* record = ItemRecord(child);
    if (record->Id > Id) {
      before = child;
      break;
    }
    if (record->IsClass && IsPrefix(record->Id, Id)) {
      InsertItemNode(child, Id);
      return;
    }
  }
  AnsiString text = Id + " " + ItemTable->FieldByName("Name")->AsString();
  TTreeNode* node = before ? ItemTree->Items()->Insert(before, text) : ItemTree->Items()->AddChild(Parent, text);
  SetItemNodeData(node, Id);
  // A class entered after its accounts adopts them.
  if (before && ItemRecord(node)->IsClass) AdoptFollowers(node, Id);
}

// Refreshes the node and its record from ItemTable's current row and returns false if the code is
// not in the tree, which tells the caller to insert it. Used is left alone, because the row does
// not hold it.
bool TItemEdit::UpdateItemNode(TTreeNode* Parent, const AnsiString& Id) {
  TTreeNode* node = FindItemNode(Parent, Id);
  if (!node) return false;
  node->SetText(Id + " " + ItemTable->FieldByName("Name")->AsString());
  _ZELItemStruct* record = ItemRecord(node);
  record->IsSub = OnFieldAsBool(ItemTable->FieldByName("IsSub"));
  record->IsSec = OnFieldAsBool(ItemTable->FieldByName("IsSec"));
  record->Ledger = static_cast<unsigned char>(ItemTable->FieldByName("Ledger")->AsInteger());
  record->Caption = ItemTable->FieldByName("Caption")->AsString();
  record->Kind = ItemTable->FieldByName("Kind")->AsString();
  bool isClass = OnFieldAsBool(ItemTable->FieldByName("IsClass"));
  if (isClass != record->IsClass) {
    record->IsClass = isClass;
    if (isClass) {
      AdoptFollowers(node, Id);
      SetNodeImage(node, FolderImage);
    } else {
      // FindItemNode goes down only into classes, so accounts left below a node that is no longer
      // a class could not be found again.
      MoveChildrenUp(node);
      SetNodeImage(node, ItemImage);
    }
  }
  return true;
}

void TItemEdit::DeleteItemNode(TTreeNode* Parent, const AnsiString& Id) {
  TTreeNode* node = FindItemNode(Parent, Id);
  if (!node) return;
  // Deleting a node deletes everything below it, so its accounts are first moved up beside it.
  MoveChildrenUp(node);
  // Keeps CurrentNode from pointing at a deleted node.
  if (node == CurrentNode) CurrentNode = nullptr;
  FreeItemRecord(node);
  node->Delete();
}

// Moves an account to a new code. ItemTable must already stand on the row with NewId, from which
// the node is filled. The Used mark is read before the old record is freed and then carried over,
// since neither updating nor inserting can derive it; an old code missing from the tree gives
// false.
void TItemEdit::ReplaceItemNode(TTreeNode* Parent, const AnsiString& OldId, const AnsiString& NewId) {
  TTreeNode* old = FindItemNode(Parent, OldId);
  bool used = old && ItemRecord(old)->Used;
  DeleteItemNode(Parent, OldId);
  if (!UpdateItemNode(Parent, NewId)) InsertItemNode(Parent, NewId);
  if (TTreeNode* node = FindItemNode(Parent, NewId)) ItemRecord(node)->Used = used;
}

// ---------------------------------------------------------------------------------------------
// Selecting an entry

void TItemEdit::ItemTreeChange(TObject*, TTreeNode* Node) {
  if (!Node) return;
  // An account row still being typed is stored before another account is shown (finding that
  // account would store it anyway, and a refusal there would leave the screen half-switched).
  if (Node != RootNode) StorePendingRow(ItemTable);
  // 1. The state mark.
  MarkCurrentNode(Node);

  // 2. The root: every account.
  if (Node == RootNode) {
    ItemGrid->Show();
    PanelSub->Hide();
    CurrentGrid = ItemGrid;
    UpdateToolButtons(ItemGrid);
    return;
  }

  // 3. Pending sub-item and section rows are stored; a refused one, whose reason the user was
  // shown, goes with the account it was typed for.
  for (TADOTable* table : {SubItemTable, SectionTable}) {
    StorePendingRow(table);
    // Closed before the filter changes. UseSubItemClick and UseSectionClick open them again under
    // the new filter, and only if the account uses them.
    table->Close();
  }

  // 4. The account on view.
  _ZELItemStruct* record = ItemRecord(Node);
  LabelItemCode->SetCaption(record->Id);
  // Positions count from 1. In "1001 Cash" the code takes 4 characters and the space is the fifth,
  // so the name starts at 4 + 2 = 6.
  LabelItemName->SetCaption(AnsiCut(Node->Text().SubString(record->Id.Length() + 2, Node->Text().Length()), 64));
  // Brings the account table to the selected account. The explanation memo and the printing test
  // in UpdateToolButtons read that row.
  ItemTable->Locate("Id", record->Id);

  if (record->IsClass) {
    // 5. A class account has only its explanation.
    PageControl->SetActivePage(ItemExplain);
    // The explanation page is made active first, so that the page being shown is not one of those
    // hidden here.
    SubItem->SetTabVisible(false);
    Section->SetTabVisible(false);
    for (TControl* control : std::initializer_list<TControl*>{UseSubItem, LabelUseSub, UseSection, LabelUseSec})
      control->SetEnabled(false);
    CurrentGrid = ItemGrid;
    UpdateToolButtons(ItemGrid);
  } else {
    // 6. A posting account. Moving between posting accounts keeps the page the user chose.
    if (!SubItem->TabVisible()) {
      // A hidden sub-item tab means that a class account was on view before, which had left the
      // explanation page active.
      PageControl->SetActivePage(SubItem);
      SubItem->SetTabVisible(true);
    }
    Section->SetTabVisible(true);
    // Switching changes the account as well as its entries, so both rights are needed.
    // UpdateUseBoxes later narrows this by the number of rows.
    bool switches = Editable(ItemGrid);
    UseSubItem->SetEnabled(switches && Editable(SubItemGrid));
    LabelUseSub->SetEnabled(UseSubItem->Enabled());
    UseSection->SetEnabled(switches && Editable(SectionGrid));
    LabelUseSec->SetEnabled(UseSection->Enabled());
    // Both lists hold codes of the account on view only, so they are emptied and read again for
    // each account.
    UsedSubItems->Clear();
    UsedSections->Clear();
    AnsiString notes = record->Caption;
    // An account without a caption of its own gets the unit of measure as title if it keeps a
    // stock ledger, and the plain notes title otherwise.
    if (notes.Trim().IsEmpty()) notes = record->Ledger == lkStock ? UnitTitle : NotesTitle;
    SubItemGrid->FieldColumns("Notes")->Title()->SetCaption(notes);
    SubItemGrid->FieldColumns("BookCol")->SetVisible(IsColumnar(record->Ledger));
    Section->SetCaption(record->Kind.Trim().IsEmpty() ? AnsiString(SectionTitle) : record->Kind);
    AnsiString n = IntToStr(OnGetInc());
    ReadCodes(UsedSubItems.get(), {"SELECT DISTINCT Sub_Id FROM QM_A_BALANCE", "WHERE Inc = " + n}, &record->Id, false);
    ReadCodes(UsedSections.get(), {"SELECT DISTINCT Sec_Id FROM QM_A_BALANCE", "WHERE Inc = " + n}, &record->Id, false);
    // A filter takes no parameters, so the code is quoted into it, as in Inc = 2 AND Item =
    // '1001'.
    AnsiString filter = "Inc = " + n + " AND Item = " + QuotedStr(record->Id);
    for (TADOTable* table : {SubItemTable, SectionTable}) {
      table->SetFilter(filter);
      table->SetFiltered(true);
    }
    // Setting the active page in code raises no OnChange, so the handler is called here to set
    // CurrentGrid for the page now shown.
    PageControlChange(PageControl);
    // The switch opens the sub-item table when the account keeps sub-items, and brings the section
    // switch in line, which opens the section table.
    if (UseSubItem->Checked() == record->IsSub)
      UseSubItemClick(UseSubItem);
    else
      UseSubItem->SetChecked(record->IsSub);
  }

  // 7. The entries' panel in place of the account grid.
  PanelSub->Show();
  ItemGrid->Hide();
}

void TItemEdit::PageControlChange(TObject*) {
  // The explanation page maps to ItemGrid although that grid is hidden, so that saving and
  // cancelling act on the account row the memo edits.
  TTabSheet* page = PageControl->ActivePage();
  if (page == SubItem)
    CurrentGrid = SubItemGrid;
  else if (page == Section)
    CurrentGrid = SectionGrid;
  else
    CurrentGrid = ItemGrid;
  UpdateToolButtons(CurrentGrid);
}

// ---------------------------------------------------------------------------------------------
// The toolbar and the switches

void TItemEdit::UpdateToolButtons(TDBGridEh* grid) {
  TDataSet* d = DataSetOf(grid);
  // A closed table, such as the sub-items of an account that keeps none, has its commands switched
  // off here, before any field or state is read.
  if (!d || !d->Active()) {
    for (TUserToolBar button : {tbOpen, tbSave, tbAppend, tbInsert, tbCancel, tbDelete, tbPrinter, tbPreview})
      Tool(button, false);
    ToolChange(false);
    return;
  }
  bool editable = Editable(grid);
  bool shown = GridShown();
  bool empty = d->IsEmpty();
  bool inserting = d->State() == dsInsert;
  // A code can be typed only in a new row or an empty table. The code of a stored entry is changed
  // through BtnChange.
  if (TColumnEh* id = grid->FindFieldColumn("Id")) id->SetReadOnly(!(editable && (empty || inserting)));
  Tool(tbSave, Editing(d));
  Tool(tbCancel, Editing(d));
  Tool(tbAppend, shown && editable);
  // Inserting needs an existing row to stand before; appending does not.
  Tool(tbInsert, shown && editable && !empty);
  if (!editable || empty)
    Tool(tbDelete, false);
  else
    ADODataSetAfterScroll(d);
  // On the explanation page it is the text of the notes that decides, not the number of rows.
  bool printable = shown ? !empty : !ItemTable->FieldByName("Notes")->AsString().Trim().IsEmpty();
  Tool(tbPrinter, printable);
  Tool(tbPreview, printable);
  // Copying from another Inc is offered only while the table is empty.
  Tool(tbOpen, editable && !inserting && empty);
  // Must stay last: ADODataSetAfterScroll sets the same button without looking at GridShown. The
  // test for empty comes before IsClass is read, as there would be no row to read it from.
  ToolChange(editable && !empty && shown && !inserting && !OnFieldAsBool(d->FieldByName("IsClass")));
}

void TItemEdit::UpdateUseBoxes(TDataSet* dataSet) {
  if (dataSet == CurrentDataSet()) UpdateToolButtons(CurrentGrid);
  bool allow = Editable(ItemGrid);
  // A switch stays available with no entry or with one stored entry. A second row, or one still
  // being inserted, locks it. A closed table leaves the decision to the rights and the other box.
  if (allow && dataSet->Active())
    allow = dataSet->IsEmpty() || (dataSet->RecordCount() == 1 && dataSet->State() != dsInsert);
  // Switching also needs the right of the entries switched.
  if (dataSet == SubItemTable) {
    // Sections build on sub-items: sub-items cannot be switched while the section box is ticked,
    // and sections can be switched only while the sub-item box is.
    bool enabled = allow && Editable(SubItemGrid) && !UseSection->Checked();
    UseSubItem->SetEnabled(enabled);
    LabelUseSub->SetEnabled(enabled);
  } else if (dataSet == SectionTable) {
    bool enabled = allow && Editable(SectionGrid) && UseSubItem->Checked();
    UseSection->SetEnabled(enabled);
    LabelUseSec->SetEnabled(enabled);
  }
}

// Runs on the user's click and also when ItemTreeChange brings the box in line with the account.
// In the second case the box already equals record->IsSub, so nothing is switched and only the
// tables and the section box follow.
void TItemEdit::UseSubItemClick(TObject*) {
  _ZELItemStruct* record = ItemRecord(ItemTree->Selected());
  if (!record) return;
  bool on = UseSubItem->Checked();
  // 1. to 4.1. The flag follows the box; an account with balances moves its records with it.
  if (on != record->IsSub) {
    if (!SwitchUsedAccount(UseSubItem)) {
      // Setting the box back can raise this handler again. It then finds the box equal to the
      // record, so no second switch is attempted and the nesting ends there.
      UseSubItem->SetChecked(record->IsSub);
      return;
    }
    // Set only after the switch succeeded, so a refusal leaves the record as it was and the box
    // can be restored from it.
    record->IsSub = on;
  }
  if (on) {
    if (!SubItemTable->Active()) SubItemTable->Open();
    UseSection->SetEnabled(true);
    LabelUseSec->SetEnabled(true);
    // Changing the box runs its click handler, but setting it to the value it already has does
    // not. In that case the handler is called directly, so the section table is brought in line
    // either way.
    if (UseSection->Checked() == record->IsSec)
      UseSectionClick(UseSection);
    else
      UseSection->SetChecked(record->IsSec);
  } else {
    SubItemTable->Close();
    // Without sub-items there are no sections, so the section box is cleared too. A box already
    // clear still needs its handler run to close SectionTable.
    if (UseSection->Checked())
      UseSection->SetChecked(false);
    else
      UseSectionClick(UseSection);
    UseSection->SetEnabled(false);
    LabelUseSec->SetEnabled(false);
  }
  UpdateUseBoxes(SubItemTable);
}

// Works like UseSubItemClick: a box that differs from the record asks for a switch, and a refusal
// puts the box back. Otherwise only the section table is opened or closed to match.
void TItemEdit::UseSectionClick(TObject*) {
  _ZELItemStruct* record = ItemRecord(ItemTree->Selected());
  if (!record) return;
  bool on = UseSection->Checked();
  if (on != record->IsSec) {
    if (!SwitchUsedAccount(UseSection)) {
      UseSection->SetChecked(record->IsSec);
      return;
    }
    record->IsSec = on;
  }
  if (!on)
    SectionTable->Close();
  else if (!SectionTable->Active())
    SectionTable->Open();
  // Both are refreshed because the section box also decides whether the sub-item box may be
  // changed.
  UpdateUseBoxes(SubItemTable);
  UpdateUseBoxes(SectionTable);
}

// ---------------------------------------------------------------------------------------------
// Drawing

void TItemEdit::DBGridEhDrawColumnCell(TObject* Sender, const TRect& Rect, int DataCol, TColumnEh* Column,
                                       TGridDrawState State) {
  auto* grid = static_cast<TDBGridEh*>(Sender);
  // Returning early leaves the cell as the grid drew it. Only cells of the class column can be
  // drawn again in the marking colours.
  if (!Editable(grid) || Column->FieldName().UpperCase() != "ISCLASS") return;
  TDataSet* d = DataSetOf(grid);
  if (!d || !d->Active()) return;
  // The fields read the row being drawn.
  bool changeable = UsedListOf(d)->IndexOf(d->FieldByName("Id")->AsString()) < 0 &&
                    !(d == ItemTable && OnFieldAsBool(d->FieldByName("IsSub")));
  // This is the opposite of the read-only rule in ADODataSetAfterScroll. Change both together, or
  // the colours will mark cells that cannot be edited.
  if (!changeable) return;
  grid->Canvas()->Font()->SetColor(OnGetColor(ucEnableFore));
  grid->Canvas()->Brush()->SetColor(OnGetColor(ucEnableBack));
  grid->DefaultDrawColumnCell(Rect, DataCol, Column, State);
}

// ---------------------------------------------------------------------------------------------
// The tables

void TItemEdit::ADODataSetAfterCancel(TDataSet* DataSet) {
  // A row given up takes its too wide code with it.
  if (DataSet) FTypedCodes.Forget(DataSet);
  // Events from a table that is not on view must not disturb the toolbar.
  if (DataSet != CurrentDataSet()) return;
  // In an empty table the code column is opened, so that the first entry can be typed.
  if (TColumnEh* id = CurrentGrid->FindFieldColumn("Id")) id->SetReadOnly(!DataSet->IsEmpty());
  UpdateUseBoxes(DataSet);
}

void TItemEdit::ADODataSetAfterEdit(TDataSet* DataSet) {
  if (DataSet != CurrentDataSet()) return;
  Tool(tbSave, true);
  Tool(tbCancel, true);
}

void TItemEdit::ADODataSetAfterInsert(TDataSet* DataSet) {
  FTypedCodes.Forget(DataSet);
  // The tables are filtered by Inc, so a row stored with another value would drop out of view.
  DataSet->FieldByName("Inc")->SetAsInteger(OnGetInc());
  DataSet->FieldByName("IsClass")->SetAsInteger(0);
  if (DataSet == ItemTable) {
    DataSet->FieldByName("IsSub")->SetAsInteger(0);
    DataSet->FieldByName("IsSec")->SetAsInteger(0);
    DataSet->FieldByName("Ledger")->SetAsInteger(lkThreeColumn);
  } else {
    // Ties the new entry to the selected account, which the filter of the sub-tables also demands.
    if (_ZELItemStruct* record = ItemRecord(ItemTree->Selected()))
      DataSet->FieldByName("Item")->SetAsString(record->Id);
    if (DataSet == SubItemTable) DataSet->FieldByName("BookCol")->SetAsInteger(0);
  }
  UpdateUseBoxes(DataSet);
}

// Brings the tree and the used list in line with the stored row without reading the tables again.
// A posted account updates its node or, when its code is new, gets one.
void TItemEdit::ADODataSetAfterPost(TDataSet* DataSet) {
  FTypedCodes.Forget(DataSet);
  if (DataSet == ItemTable) {
    AnsiString id = DataSet->FieldByName("Id")->AsString();
    if (!UpdateItemNode(RootNode, id)) InsertItemNode(RootNode, id);
    RootNode->Expand(false);
  } else {
    // An account with an entry counts as in use from now on, so it can no longer be deleted or
    // turned into a class.
    AnsiString item = DataSet->FieldByName("Item")->AsString();
    if (UsedItems->IndexOf(item) < 0) UsedItems->Add(item);
  }
  UpdateUseBoxes(DataSet);
}

// Sets what the current row allows. An entry whose code is in the table's used list can neither be
// deleted nor have its class flag changed.
void TItemEdit::ADODataSetAfterScroll(TDataSet* DataSet) {
  TDBGridEh* grid = GridOf(DataSet);
  // The toolbar follows the table of the grid on view; the class column follows its own table.
  bool current = DataSet == CurrentDataSet();
  if (Editable(grid) && !DataSet->IsEmpty()) {
    bool used = UsedListOf(DataSet)->IndexOf(DataSet->FieldByName("Id")->AsString()) >= 0;
    if (current) Tool(tbDelete, !used);
    // An account with sub-items keeps its class flag as well, even if its code is not listed as
    // used.
    grid->FieldColumns("IsClass")->SetReadOnly(used ||
                                               (DataSet == ItemTable && OnFieldAsBool(DataSet->FieldByName("IsSub"))));
    if (current) ToolChange(DataSet->State() != dsInsert && !OnFieldAsBool(DataSet->FieldByName("IsClass")));
  } else if (current) {
    Tool(tbDelete, false);
  }
}

// Returns the reason a row cannot be stored, or an empty string when it can. The typed width is
// tested before the field's value, and the code before the other columns, so the user is told of
// one fault at a time.
AnsiString TItemEdit::CheckEntryRow(TDataSet* DataSet) const {
  const int width = DataSet == SubItemTable ? 8 : 4;
  if (FTypedCodes.TooWide(DataSet)) return accounts::TooWideText(width);
  AnsiString fault = accounts::CodeFault(DataSet->FieldByName("Id")->AsString(), width);
  if (!fault.IsEmpty()) return fault;
  // Kinds and columns that the ledgers know.
  if (DataSet == ItemTable) {
    TField* ledger = DataSet->FieldByName("Ledger");
    // A null kind is accepted, as is a null BookCol below.
    if (!ledger->IsNull() && !IsLedgerKind(ledger->AsInteger())) return "帐页格式只能是 0 到 5";
  }
  if (DataSet == SubItemTable) {
    TField* column = DataSet->FieldByName("BookCol");
    if (!column->IsNull() && (column->AsInteger() < -9 || column->AsInteger() > 9)) return "多栏帐的栏目只能是 -9 到 9";
  }
  return AnsiString();
}

AnsiString TItemEdit::ChangeRefusal(TDataSet* dataSet) {
  if (dataSet == SubItemTable) return MissingRight("SubItem", SubItem->Caption());
  if (dataSet == SectionTable) return MissingRight("Section", Section->Caption());
  return MissingRight("Item", RootNode->Text());
}

// A post on any of the three tables passes through here, whether it comes from the save command,
// from leaving the row or from selecting another account, so the rules need no repeating there.
void TItemEdit::ADODataSetBeforePost(TDataSet* DataSet) {
  RefuseRowWithoutRight(DataSet);
  AnsiString fault = CheckEntryRow(DataSet);
  if (!fault.IsEmpty()) RefuseRow(DataSet, fault);
}

void TItemEdit::ADODataSetPostError(TDataSet* DataSet, EDatabaseError& E, TDataAction& Action) {
  RowNotStored(DataSet, E);
  // Aborting ends the post without the library's own message, as RowNotStored has already dealt
  // with the error.
  Action = daAbort;
}

// The failed delete still raises an exception, but a silent one. DeleteClick catches it and shows
// its own message.
void TItemEdit::ADODataSetDeleteError(TDataSet*, EDatabaseError&, TDataAction& Action) { Action = daAbort; }

// ---------------------------------------------------------------------------------------------
// Toolbar commands

void TItemEdit::OpenClick() {
  TDataSet* d = CurrentDataSet();
  if (!d || !d->Active() || !MayChange(d)) return;
  TTreeNode* node = ItemTree->Selected();
  // No selection counts as the root, as it does in GridShown and PrintPage.
  bool root = !node || node == RootNode;
  AnsiString table;
  AnsiString caption;
  if (d == ItemTable) {
    // The explanation page of a class account copies nothing.
    if (!root) return;
    table = "QM_A_ITEM";
    caption = RootNode->Text();
  } else {
    table = d == SubItemTable ? "QM_A_SUBITEM" : "QM_A_SECTION";
    caption = PageControl->ActivePage()->Caption();
  }
  // The query has the screen as owner but is freed when this method ends; a component destroyed
  // early takes itself off its owner's list.
  std::unique_ptr<TADOQuery> query(Create<TADOQuery>(this));
  int m = OnSelectInc(query.get(), table, "Inc", caption);
  // 0 means that nothing was chosen to copy from.
  if (m == 0) return;
  try {
    query->SQL()->Add("SELECT * FROM " + table);
    query->SQL()->Add("WHERE Inc = " + IntToStr(m));
    if (d != ItemTable) {
      query->SQL()->Add("AND Item = :Item");
      query->Parameters()->ParamByName("Item")->Value = ItemRecord(node)->Id;
    }
    query->SQL()->Add("ORDER BY Id");
    query->Open();
    CopyRowsFrom(query.get(), d, {"INC"});
  } catch (const std::exception&) {
    // A source that cannot be read copies nothing.
  }
  d->First();
  query->Close();
  UpdateUseBoxes(d);
}

void TItemEdit::SaveClick() {
  TDataSet* d = CurrentDataSet();
  try {
    if (Editing(d)) d->Post();
  } catch (const std::exception&) {
    // The table's handlers told the user why; the row stays as typed.
  }
}

void TItemEdit::AppendClick() {
  TDataSet* d = CurrentDataSet();
  if (d && d->Active()) d->Append();
}

void TItemEdit::InsertClick() {
  TDataSet* d = CurrentDataSet();
  if (d && d->Active()) d->Insert();
}

void TItemEdit::CancelClick() {
  TDataSet* d = CurrentDataSet();
  if (d && d->Active()) d->Cancel();
}

// Adds up the voucher lines and balance rows that use the current entry of a sub-table: 3 lines
// and 1 balance row give 4. It returns -1 as soon as one query cannot be opened, so that a failure
// is not mistaken for "no references".
int TItemEdit::CountReferences(TDataSet* table) {
  const char* column = table == SubItemTable ? "Sub_Id" : "Sec_Id";
  AnsiString n = IntToStr(OnGetInc());
  int total = 0;
  // Voucher lines, and balance rows, which hold the code as a plain value.
  for (const char* from : {"QM_A_BOOKS", "QM_A_BALANCE"}) {
    ADOQuery->Close();
    ADOQuery->SQL()->Clear();
    ADOQuery->SQL()->Add(AnsiString("SELECT COUNT(*) AS rCount FROM ") + from);
    ADOQuery->SQL()->Add("WHERE Inc = " + n);
    ADOQuery->SQL()->Add("AND Item = :Item");
    // The same code can occur under several accounts, so the entry is identified by account and
    // code together.
    ADOQuery->SQL()->Add(AnsiString("AND ") + column + " = :Id");
    ADOQuery->Parameters()->ParamByName("Item")->Value = table->FieldByName("Item")->AsString();
    ADOQuery->Parameters()->ParamByName("Id")->Value = table->FieldByName("Id")->AsString();
    if (!OnOpenDataSet(ADOQuery)) return -1;
    if (!ADOQuery->IsEmpty()) total += ADOQuery->FieldByName("rCount")->AsInteger();
    ADOQuery->Close();
  }
  return total;
}

void TItemEdit::DeleteClick() {
  TDataSet* d = CurrentDataSet();
  if (!d || !d->Active()) {
    Tool(tbDelete, false);
    return;
  }
  try {
    // A row not yet stored is simply dropped; nothing can refer to it, so neither rights nor
    // references are checked.
    if (d->State() == dsInsert) {
      d->Cancel();
      return;
    }
    if (!MayChange(d)) return;
    // Account references are not counted here. If the delete fails, the exception skips
    // DeleteItemNode and the tree keeps the account.
    if (d == ItemTable) {
      // Read before deleting, because the table stands on another row afterwards.
      AnsiString id = d->FieldByName("Id")->AsString();
      d->Delete();
      DeleteItemNode(RootNode, id);
      return;
    }
    int references = CountReferences(d);
    // References that cannot be counted keep the entry.
    if (references < 0) return;
    if (references > 0) {
      accounts::ShowReferencedMessage(Caption());
      return;
    }
    AnsiString item = d->FieldByName("Item")->AsString();
    d->Delete();
    if ((!SubItemTable->Active() || SubItemTable->IsEmpty()) && (!SectionTable->Active() || SectionTable->IsEmpty())) {
      int i = UsedItems->IndexOf(item);
      if (i >= 0) UsedItems->Delete(i);
    }
  } catch (const std::exception&) {
    accounts::ShowReferencedMessage(Caption());
  }
}

void TItemEdit::PrinterClick() { PrintPage(false); }

void TItemEdit::PreviewClick() { PrintPage(true); }

void TItemEdit::PrintPage(bool preview) {
  TTreeNode* node = ItemTree->Selected();
  if (!node || node == RootNode) {
    OnPrintGrid(ItemGrid, Caption(), OnGetSubtitle(), preview);
    return;
  }
  // The labels were filled by ItemTreeChange and name the account selected in the tree.
  AnsiString account = LabelItemCode->Caption() + " " + LabelItemName->Caption();
  TTabSheet* page = PageControl->ActivePage();
  if (page == ItemExplain)
    OnPrintGrid(ItemNotes, account, "科目说明:", preview);
  else if (page == SubItem)
    OnPrintGrid(SubItemGrid, SubItem->Caption(), account, preview);
  else
    OnPrintGrid(SectionGrid, Section->Caption(), account, preview);
}

// C linkage keeps the exported name plain, without C++ decoration, so it can be looked up by that
// name.
extern "C" TForm* ItemEditForm(TComponent* Owner) { return LaunchScreen<TItemEdit>(Owner); }
