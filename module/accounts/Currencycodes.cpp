/*
 * Shows the currencies of one account set and the exchange rates of each, in a tree beside two
 * grids of which one is on view. Selecting a node sets CurrentGrid, and the save, append, insert,
 * cancel and delete commands reach their table through it. The commands do little themselves: the
 * tables' events check rows, fill in keys and bring the tree, the buttons and BaseCurrId up to
 * date. BaseCurrId is the code of the home currency, for which no rates are opened. FormCreate has
 * to run before the commands, as it chooses the first grid and opens CodeTable.
 */
#include "accounts/Currencycodes.h"

#include "accounts/Codetexts.h"
#include "frame/Launchers.h"
#include "rtl/CodePage.h"
#include "shared/Gridcolumns.h"
#include "vcl/Application.h"

TCurrencyCode* _CurrencyCode = nullptr;

namespace {
// The widest code that CodeTableBeforePost lets through; "USD" just fits.
const int CurrencyCodeWidth = 3;
}  // namespace

using accounts::AddFlagColumn;
using accounts::CodeOfCaption;
using accounts::Editing;

// Builds and connects the controls but opens no table. That waits for FormCreate, which needs the
// host's callbacks for rights, images and the account set.
TCurrencyCode::TCurrencyCode(TComponent* Owner) : TCodeScreen(Owner) {
  SetName("CurrencyCode");
  SetCaption("货币代码");
  SetFormStyle(fsMDIChild);
  SetBounds(0, 0, 560, 360);
  OnCreate = [this](TObject* Sender) { FormCreate(Sender); };

  // Wraps a member function as a data set event, so that one handler can serve several events and
  // both tables.
  auto notify = [this](void (TCurrencyCode::*handler)(TDataSet*)) {
    return [this, handler](TDataSet* ds) { (this->*handler)(ds); };
  };

  EditGrid = Create<TDBGridEh>(this);
  EditGrid->SetName("EditGrid");
  DataSource1 = Create<TDataSource>(this);
  DataSource1->SetName("DataSource1");
  ItemTree = Create<TTreeView>(this);
  ItemTree->SetName("ItemTree");
  Splitter = Create<TSplitter>(this);
  Splitter->SetName("Splitter");
  PanelRate = Create<TPanel>(this);
  PanelRate->SetName("PanelRate");
  PanelTop = Create<TPanel>(this);
  PanelTop->SetName("PanelTop");
  LabelCurrency = Create<TLabel>(this);
  LabelCurrency->SetName("LabelCurrency");
  RateGrid = Create<TDBGridEh>(this);
  RateGrid->SetName("RateGrid");
  CodeTable = Create<TADOTable>(this);
  CodeTable->SetName("CodeTable");
  RateTable = Create<TADOTable>(this);
  RateTable->SetName("RateTable");
  DataSource2 = Create<TDataSource>(this);
  DataSource2->SetName("DataSource2");

  ItemTree->SetParent(this);
  ItemTree->SetAlign(alLeft);
  ItemTree->SetWidth(160);
  ItemTree->SetReadOnly(true);
  ItemTree->OnChange = [this](TObject* Sender, TTreeNode* Node) { ItemTreeChange(Sender, Node); };
  ItemTree->OnCollapsed = [this](TObject* Sender, TTreeNode* Node) { ItemTreeCollapsed(Sender, Node); };
  ItemTree->OnExpanded = [this](TObject* Sender, TTreeNode* Node) { ItemTreeExpanded(Sender, Node); };
  Splitter->SetParent(this);
  Splitter->SetAlign(alLeft);
  // Controls aligned to the left are ordered by their left edge, so this puts the splitter to the
  // right of the tree.
  Splitter->SetLeft(ItemTree->Width());

  DataSource1->SetDataSet(CodeTable);
  EditGrid->SetParent(this);
  EditGrid->SetAlign(alClient);
  EditGrid->SetDataSource(DataSource1);
  AddColumn(EditGrid, "Id", "代码", {.Width = 60})->OnUpdateData =
      [this](TObject* Sender, AnsiString& Text, Variant& Value, bool& UseText, bool& Handled) {
        EditGridIdUpdateData(Sender, Text, Value, UseText, Handled);
      };
  AddColumn(EditGrid, "Name", "名称", {.Width = 140});
  AddFlagColumn(EditGrid, "IsBasic", "本位币", 50);
  AddColumn(EditGrid, "Notes", "说明", {.Width = 180});
  // The remark is a memo; its text shows in the cell, as in the sub-item grids.
  EditGrid->DrawMemoText = true;

  PanelRate->SetParent(this);
  PanelRate->SetAlign(alClient);
  // PanelRate and EditGrid both fill the client area, so one of them has to be hidden;
  // ItemTreeChange swaps them.
  PanelRate->SetVisible(false);
  PanelRate->SetCaption(AnsiString());
  PanelTop->SetParent(PanelRate);
  PanelTop->SetAlign(alTop);
  PanelTop->SetHeight(24);
  PanelTop->SetCaption(AnsiString());
  LabelCurrency->SetParent(PanelTop);
  LabelCurrency->SetBounds(8, 5, 200, 14);
  DataSource2->SetDataSet(RateTable);
  RateGrid->SetParent(PanelRate);
  RateGrid->SetAlign(alClient);
  RateGrid->SetDataSource(DataSource2);
  RateGrid->SetReadOnly(true);
  RateGrid->SetUseMultiTitle(true);
  RateGrid->SetFooterRowCount(1);
  // The text before the bar is a heading shared with the month column; the text after it is the
  // column's own title.
  AddColumn(RateGrid, "IsYear", "执行时间|年", {.Width = 60});
  TColumnEh* month = AddColumn(RateGrid, "IsMonth", "执行时间|月", {.Width = 50});
  month->Footer()->SetValueType(fvtStaticText);
  month->Footer()->SetValue("合计");
  AddColumn(RateGrid, "ExRate", "兑换率", {.Width = 90});

  CodeTable->SetTableName("QM_A_CURRENCY");
  CodeTable->SetFiltered(true);
  CodeTable->SetIndexFieldNames("Id");
  // Opening, cancelling and deleting share one handler because each calls for the same refresh of
  // buttons and code column.
  CodeTable->AfterOpen = notify(&TCurrencyCode::ADODataSetAfterCancel);
  CodeTable->AfterCancel = notify(&TCurrencyCode::ADODataSetAfterCancel);
  CodeTable->AfterDelete = notify(&TCurrencyCode::ADODataSetAfterCancel);
  CodeTable->AfterInsert = notify(&TCurrencyCode::ADODataSetAfterInsert);
  CodeTable->AfterEdit = notify(&TCurrencyCode::ADODataSetAfterEdit);
  CodeTable->AfterPost = notify(&TCurrencyCode::ADODataSetAfterPost);
  // Just the currency table follows the cursor: whether a currency may be deleted depends on the
  // row, for a rate it does not.
  CodeTable->AfterScroll = notify(&TCurrencyCode::ADODataSetAfterScroll);
  CodeTable->BeforePost = notify(&TCurrencyCode::CodeTableBeforePost);
  CodeTable->OnDeleteError = [this](TDataSet* ds, EDatabaseError& E, TDataAction& Action) {
    ADODataSetDeleteError(ds, E, Action);
  };
  CodeTable->OnPostError = [this](TDataSet* ds, EDatabaseError& E, TDataAction& Action) {
    ADODataSetPostError(ds, E, Action);
  };

  RateTable->SetTableName("QM_A_CURRRATE");
  RateTable->SetFiltered(true);
  // The latest period comes first.
  RateTable->SetIndexFieldNames("IsYear DESC, IsMonth DESC");
  RateTable->AfterOpen = notify(&TCurrencyCode::ADODataSetAfterCancel);
  RateTable->AfterCancel = notify(&TCurrencyCode::ADODataSetAfterCancel);
  RateTable->AfterDelete = notify(&TCurrencyCode::ADODataSetAfterCancel);
  RateTable->AfterInsert = notify(&TCurrencyCode::ADODataSetAfterInsert);
  RateTable->AfterEdit = notify(&TCurrencyCode::ADODataSetAfterEdit);
  // A stored rate changes neither the tree nor the home currency, so the plain refresh is enough.
  RateTable->AfterPost = notify(&TCurrencyCode::ADODataSetAfterCancel);
  RateTable->BeforePost = notify(&TCurrencyCode::RateTableBeforePost);
  // These copy the handlers assigned to CodeTable above, so they must come after them. The
  // handlers take the data set as an argument and therefore suit both tables.
  RateTable->OnDeleteError = CodeTable->OnDeleteError;
  RateTable->OnPostError = CodeTable->OnPostError;
}

// Null until FormCreate has chosen a grid; after that CodeTable or RateTable.
TDataSet* TCurrencyCode::CurrentDataSet() const {
  return CurrentGrid && CurrentGrid->DataSource() ? CurrentGrid->DataSource()->DataSet() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Creation and the tree

void TCurrencyCode::FormCreate(TObject*) {
  // Comes first because the nodes made below take their image indexes from it.
  LoadTreeImages(ItemTree);
  EditGrid->SetReadOnly(!OnCheckRight(this, "Edit", "编辑"));
  RateGrid->SetReadOnly(!OnCheckRight(this, "ExRate", "兑换率编辑"));
  // Must be set before CodeTable is opened: the AfterOpen handler sets the buttons just for the
  // data set on view.
  CurrentGrid = EditGrid;
  CurrentNode = nullptr;
  RootNode = ItemTree->Items()->AddChild(nullptr, Caption());
  accounts::SetNodeImage(RootNode, FolderImage);
  ConnectTables({CodeTable, RateTable});

  CodeTable->SetFilter("Inc = " + IntToStr(OnGetInc()));
  CodeTable->SetFiltered(true);
  CodeTable->Open();
  // The rows come in Id order, so the nodes start out in the order that PlaceCodeNode relies on.
  for (CodeTable->First(); !CodeTable->Eof(); CodeTable->Next()) {
    AnsiString id = CodeTable->FieldByName("Id")->AsString();
    TTreeNode* node = ItemTree->Items()->AddChild(RootNode, id + " " + CodeTable->FieldByName("Name")->AsString());
    accounts::SetNodeImage(node, ItemImage);
    if (OnFieldAsBool(CodeTable->FieldByName("IsBasic"))) BaseCurrId = id;
  }
  CodeTable->First();
  if (RootNode->HasChildren()) RootNode->Expand(false);
  OnApplyStyle(EditGrid);
  OnApplyStyle(RateGrid);
}

void TCurrencyCode::ItemTreeChange(TObject*, TTreeNode* Node) {
  if (!Node) return;
  // A rate still being typed belongs to the currency on view: it is stored (or, refused, given up
  // with a message) before another node is shown. A currency still being typed stays as it is,
  // editable and savable when the list comes back.
  if (Node != CurrentNode) StorePendingRow(RateTable);
  MarkCurrentNode(Node);
  if (Node == RootNode) {
    CurrentGrid = EditGrid;
    EditGrid->Show();
    PanelRate->Hide();
  } else {
    LabelCurrency->SetCaption(Node->Text());
    CurrentGrid = RateGrid;
    AnsiString code = CodeOfCaption(Node->Text());
    // The home currency has no rates to show, so the rate table is closed. Its filter is emptied
    // as well: otherwise, going back to the currency shown before would find an equal filter below
    // and leave the table closed.
    if (code == BaseCurrId) {
      RateTable->Close();
      RateTable->SetFilter(AnsiString());
    } else {
      // For account set 3 and USD this gives: Inc = 3 AND Id = 'USD'. QuotedStr also doubles a
      // quote inside the code, so the code stays one literal.
      AnsiString filter = "Inc = " + IntToStr(OnGetInc()) + " AND Id = " + QuotedStr(code);
      // Returning from the list to the same currency keeps the open table and its current row.
      if (filter != RateTable->Filter()) {
        RateTable->Close();
        RateTable->SetFilter(filter);
        RateTable->SetFiltered(true);
        RateTable->Open();
      }
    }
    PanelRate->Show();
    EditGrid->Hide();
  }
  // The data set on view may have changed without any table event, so the buttons are refreshed
  // here.
  ADODataSetAfterCancel(CurrentDataSet());
}

// ---------------------------------------------------------------------------------------------
// The tables

bool TCurrencyCode::CurrencyDeletable() {
  // An empty list has no row to delete.
  return !EditGrid->ReadOnly() && CodeTable->Active() && !CodeTable->IsEmpty() &&
         !OnFieldAsBool(CodeTable->FieldByName("IsBasic"));
}

// The common refresh after opening, cancelling, deleting, posting and changing the node. A data
// set that is not on view leaves the buttons alone.
void TCurrencyCode::ADODataSetAfterCancel(TDataSet* DataSet) {
  if (DataSet && DataSet == CurrentDataSet()) {
    bool readOnly = CurrentGrid->ReadOnly();
    if (DataSet->Active()) {
      bool records = !DataSet->IsEmpty();
      const bool pending = Editing(DataSet);
      // Copying from another account set is offered just for an empty currency list that the user
      // may edit.
      Tool(tbOpen, CurrentGrid == EditGrid && !readOnly && !records && !pending);
      Tool(tbSave, pending);
      Tool(tbAppend, !readOnly);
      Tool(tbInsert, records && !readOnly);
      Tool(tbCancel, pending);
      // A currency has the further condition that it is not the home currency.
      Tool(tbDelete, DataSet == CodeTable ? CurrencyDeletable() : records && !readOnly);
      Tool(tbPrinter, records);
      Tool(tbPreview, records);
    } else {
      for (TUserToolBar button : {tbOpen, tbSave, tbInsert, tbCancel, tbDelete, tbPrinter, tbPreview})
        Tool(button, false);
    }
  }
  // Locks the code column while rows exist and none is being inserted, because the tree node and
  // the rates are found by the stored code. ADODataSetAfterInsert unlocks it for a new row; the
  // refresh after the post or cancel locks it again.
  if (CurrentGrid == EditGrid && DataSet == CodeTable) {
    if (TColumnEh* id = EditGrid->FindFieldColumn("Id"))
      id->SetReadOnly(CodeTable->Active() && !CodeTable->IsEmpty() && CodeTable->State() != dsInsert);
  }
}

void TCurrencyCode::ADODataSetAfterScroll(TDataSet* DataSet) {
  // Delete is the one button that depends on which currency is current.
  if (DataSet == CurrentDataSet()) Tool(tbDelete, CurrencyDeletable());
}

void TCurrencyCode::ADODataSetAfterInsert(TDataSet* DataSet) {
  // Without the account set's number the new row would fall outside the table's filter. Copied
  // rows keep this value too, since OpenClick skips the source's Inc.
  DataSet->FieldByName("Inc")->SetAsInteger(OnGetInc());
  if (DataSet == CodeTable) {
    // The first currency of the account set is its home currency.
    DataSet->FieldByName("IsBasic")->SetAsInteger(CodeTable->RecordCount() == 0 ? 1 : 0);
    if (TColumnEh* id = EditGrid->FindFieldColumn("Id")) id->SetReadOnly(false);
  } else if (DataSet == RateTable) {
    TTreeNode* node = ItemTree->Selected();
    // The rate belongs to the currency selected in the tree, which is also the one the filter
    // names, so the new row stays in view.
    DataSet->FieldByName("Id")->SetAsString(node ? CodeOfCaption(node->Text()) : AnsiString());
  }
  // The full refresh is not used here; the three buttons that an insert changes are set directly.
  if (DataSet == CurrentDataSet()) {
    Tool(tbOpen, false);
    Tool(tbSave, true);
    Tool(tbCancel, true);
  }
}

void TCurrencyCode::ADODataSetAfterEdit(TDataSet* DataSet) {
  if (DataSet == CurrentDataSet()) {
    Tool(tbSave, true);
    Tool(tbCancel, true);
  }
}

void TCurrencyCode::ADODataSetAfterPost(TDataSet* DataSet) {
  AnsiString id = DataSet->FieldByName("Id")->AsString();
  // The home currency follows the flag of every stored row, so no rate is ever offered for it.
  if (OnFieldAsBool(DataSet->FieldByName("IsBasic")))
    BaseCurrId = id;
  else if (id == BaseCurrId)
    BaseCurrId = AnsiString();
  // A known code gets its node retitled, a new one gets a node in code order. This runs for copied
  // rows too, which is how OpenClick fills the tree.
  accounts::PlaceCodeNode(ItemTree, RootNode, id, id + " " + DataSet->FieldByName("Name")->AsString(), ItemImage);
  ADODataSetAfterCancel(DataSet);
}

void TCurrencyCode::ADODataSetPostError(TDataSet* DataSet, EDatabaseError& E, TDataAction& Action) {
  RowNotStored(DataSet, E);
  // The user has been told by now, so the post ends without a second message from the data layer.
  Action = daAbort;
}

// Shows nothing itself: the aborted delete reaches DeleteClick as an exception, and the message is
// given there.
void TCurrencyCode::ADODataSetDeleteError(TDataSet*, EDatabaseError&, TDataAction& Action) { Action = daAbort; }

// The same two rights decide in FormCreate whether the grids are read-only; here they are asked
// again at the moment of the change.
AnsiString TCurrencyCode::ChangeRefusal(TDataSet* dataSet) {
  if (dataSet == RateTable) return MissingRight("ExRate", "兑换率编辑");
  return MissingRight("Edit", "编辑");
}

// Runs for typed, pending and copied rows alike. The right comes first, so a user without it is
// not asked to correct the code.
void TCurrencyCode::CodeTableBeforePost(TDataSet* DataSet) {
  RefuseRowWithoutRight(DataSet);
  AnsiString fault = accounts::CodeFault(DataSet->FieldByName("Id")->AsString(), CurrencyCodeWidth);
  if (!fault.IsEmpty()) RefuseRow(DataSet, fault);
}

void TCurrencyCode::RateTableBeforePost(TDataSet* DataSet) {
  RefuseRowWithoutRight(DataSet);
  // A rate applies from a month of a year; the rate look-up knows no other period.
  int month = DataSet->FieldByName("IsMonth")->AsInteger();
  if (DataSet->FieldByName("IsYear")->AsInteger() <= 0) RefuseRow(DataSet, "年度必须大于 0");
  // Month 12 is stored, 0 and 13 are refused. RefuseRow does not return, so a wrong year is the
  // one fault told even when the month is wrong too.
  if (month < 1 || month > 12) RefuseRow(DataSet, "月份只能是 1 到 12");
}

void TCurrencyCode::EditGridIdUpdateData(TObject* Sender, AnsiString& Text, Variant&, bool&, bool& Handled) {
  TField* field = static_cast<TColumnEh*>(Sender)->Field();
  // A text exactly as wide as the field is left to the grid; a field without a size is not
  // checked.
  if (field && field->Size() > 0 && AnsiWidth(Text) > field->Size()) {
    // Not cut into another code: the cell stays empty and the user is told at once.
    field->SetAsString(AnsiString());
    // Tells the grid that the value is dealt with, so it does not write the typed text over the
    // emptied cell. Posting the row without a new code is then refused by CodeFault.
    Handled = true;
    Application->MessageBox(accounts::TooWideText(field->Size()), Caption(), MB_OK | MB_ICONWARNING);
  }
}

// ---------------------------------------------------------------------------------------------
// Toolbar commands

void TCurrencyCode::SaveClick() {
  TDataSet* ds = CurrentDataSet();
  try {
    // With nothing being edited the command does nothing.
    if (ds && Editing(ds)) ds->Post();
  } catch (...) {
    // The table's handlers told the user why; the row stays as typed.
  }
}

void TCurrencyCode::AppendClick() {
  TDataSet* ds = CurrentDataSet();
  // The rate table is closed while the home currency is on view, so no rate can be added to it.
  if (ds && ds->Active()) ds->Append();
}

void TCurrencyCode::InsertClick() {
  TDataSet* ds = CurrentDataSet();
  if (ds && ds->Active()) ds->Insert();
}

void TCurrencyCode::CancelClick() {
  TDataSet* ds = CurrentDataSet();
  if (ds && ds->Active()) ds->Cancel();
}

void TCurrencyCode::DeleteClick() {
  TDataSet* ds = CurrentDataSet();
  if (!ds || !ds->Active()) return;
  // A row that was not stored yet is dropped; there is nothing on the server to delete.
  if (ds->State() == dsInsert) {
    ds->Cancel();
    return;
  }
  // The home currency stays, whatever sends the command.
  if (ds == CodeTable && !CurrencyDeletable()) return;
  // The right is asked now, since the grid's read-only state dates from the creation of the form.
  if (!MayChange(ds)) return;
  try {
    // Read before the delete, after which another row is current. The node goes once the delete
    // has succeeded; a failure jumps to the handler and leaves the tree as it was. CodeTable is
    // current just while the root is on view, so the removed node is not CurrentNode.
    AnsiString id = ds == CodeTable ? ds->FieldByName("Id")->AsString() : AnsiString();
    ds->Delete();
    if (ds == CodeTable)
      if (TTreeNode* node = accounts::FindCodeNode(RootNode, id)) node->Delete();
  } catch (...) {
    accounts::ShowReferencedMessage(Caption());
  }
}

void TCurrencyCode::PrinterClick() { PrintGrid(false); }

void TCurrencyCode::PreviewClick() { PrintGrid(true); }

void TCurrencyCode::PrintGrid(bool preview) {
  // The rate list is printed with a second line naming the currency, taken from the label that
  // ItemTreeChange filled.
  if (CurrentGrid == EditGrid)
    OnPrintGrid(EditGrid, Caption(), AnsiString(), preview);
  else
    OnPrintGrid(RateGrid, "外币兑换率", Caption() + " : " + LabelCurrency->Caption(), preview);
}

void TCurrencyCode::OpenClick() {
  if (!MayChange(CodeTable)) return;
  // The form is named as owner, but the pointer frees the query when the command ends, also when
  // opening it throws.
  std::unique_ptr<TADOQuery> query(Create<TADOQuery>(this));
  int k = OnSelectInc(query.get(), "QM_A_CURRENCY", "Inc", Caption());
  // 0 means that no account set was chosen, and nothing is copied.
  if (k == 0) return;
  query->SQL()->Add("SELECT * FROM QM_A_CURRENCY");
  query->SQL()->Add("WHERE Inc = " + IntToStr(k));
  query->SQL()->Add("ORDER BY Id");
  query->Open();
  // Inc is left out so that the rows get this account set's number from ADODataSetAfterInsert. The
  // other fields overwrite the insert defaults, so the home currency flag comes from the source.
  // Each row passes CodeTableBeforePost, and refusals end up in one message.
  CopyRowsFrom(query.get(), CodeTable, {"INC"});
  CodeTable->First();
  query->Close();
}

// With C linkage the function keeps its plain name and can be looked up by it.
extern "C" TForm* CurrencyCodeForm(TComponent* Owner) { return LaunchScreen<TCurrencyCode>(Owner); }
