/*
 * Maintains a table of voucher kinds and shows the counters of one kind and year, with a tree to
 * switch between the two views. FormCreate fills the tree and the year lists and opens the kinds;
 * the counters are opened later, when a kind is selected. CurrentGrid tells which view is shown,
 * and ADODataSetAfterCancel derives the toolbar from it and from the state of the tables. Saving a
 * kind passes through ADODataSetBeforePost, which can refuse the row, and then
 * ADODataSetAfterPost, which brings the tree into line. Node captions begin with the kind code,
 * and the counter filter takes the code back from there.
 */
#include "accounts/Vouchercodes.h"

#include <memory>

#include "accounts/Codetexts.h"
#include "frame/Launchers.h"
#include "frame/Templatesheets.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "shared/Gridcolumns.h"

TVoucherCode* _VoucherCode = nullptr;

using accounts::CodeOfCaption;
using accounts::Editing;

namespace {

// A kind code is two wide; its rule 0 to 3; its lock month 0 (never locked) to 12.
const int KindCodeWidth = 2;

// An empty field passes. With limits 0 and 12, a null or 12 is accepted and 13 is refused.
bool InRange(TField* field, int low, int high) {
  return field->IsNull() || (field->AsInteger() >= low && field->AsInteger() <= high);
}

}  // namespace

TVoucherCode::TVoucherCode(TComponent* Owner) : TCodeScreen(Owner) {
  SetName("VoucherCode");
  SetCaption("凭证类型");
  SetFormStyle(fsMDIChild);
  SetBounds(0, 0, 720, 400);
  OnCreate = [this](TObject* Sender) { FormCreate(Sender); };

  // Wraps a member function in a callable bound to this object, so that the events of both tables
  // can be set from plain method names.
  auto notify = [this](void (TVoucherCode::*handler)(TDataSet*)) {
    return [this, handler](TDataSet* ds) { (this->*handler)(ds); };
  };

  ItemTree = Create<TTreeView>(this);
  ItemTree->SetName("ItemTree");
  ItemTree->SetParent(this);
  ItemTree->SetAlign(alLeft);
  ItemTree->SetWidth(160);
  ItemTree->SetReadOnly(true);
  ItemTree->OnChange = [this](TObject* Sender, TTreeNode* Node) { ItemTreeChange(Sender, Node); };
  ItemTree->OnCollapsed = [this](TObject* Sender, TTreeNode* Node) { ItemTreeCollapsed(Sender, Node); };
  ItemTree->OnExpanded = [this](TObject* Sender, TTreeNode* Node) { ItemTreeExpanded(Sender, Node); };
  Splitter = Create<TSplitter>(this);
  Splitter->SetName("Splitter");
  Splitter->SetParent(this);
  Splitter->SetAlign(alLeft);
  // Controls aligned left are ordered by their Left value. Starting at the width of the tree keeps
  // the splitter on the tree's right side.
  Splitter->SetLeft(ItemTree->Width());

  CodeTable = Create<TADOTable>(this);
  CodeTable->SetName("CodeTable");
  DataSource1 = Create<TDataSource>(this);
  DataSource1->SetName("DataSource1");
  DataSource1->SetDataSet(CodeTable);
  EditGrid = Create<TDBGridEh>(this);
  EditGrid->SetName("EditGrid");
  EditGrid->SetParent(this);
  EditGrid->SetAlign(alClient);
  EditGrid->SetDataSource(DataSource1);
  EditGrid->SetUseMultiTitle(true);
  AddColumn(EditGrid, "Id", "代码", {.Width = 40});
  AddColumn(EditGrid, "Name", "名称", {.Width = 120});
  AddColumn(EditGrid, "ForShort", "简称", {.Width = 50});
  TColumnEh* rule = AddColumn(EditGrid, "ItemRule", "科目规则|规则", {.Width = 140});
  // The position in this array is the stored value: KeyList holds "0" to "3" and PickList the text
  // at the same index, so a row with rule 2 shows "贷方必须存在指定科目". Reordering the texts would change
  // the meaning of stored rows.
  const char* const rules[] = {"无规则", "借方必须存在指定科目", "贷方必须存在指定科目", "必须存在指定科目"};
  for (int k = 0; k < 4; ++k) {
    rule->KeyList()->Add(IntToStr(k));
    rule->PickList()->Add(rules[k]);
  }
  AddColumn(EditGrid, "ItemList", "科目规则|科目列表", {.Width = 120});
  AddColumn(EditGrid, "LockYear", "锁定于|年", {.Width = 50});
  TColumnEh* month = AddColumn(EditGrid, "LockMonth", "锁定于|月", {.Width = 40});
  // Offers the same 0 to 12 that CheckKindRow accepts; the two ranges have to change together.
  for (int m = 0; m <= 12; ++m) month->PickList()->Add(IntToStr(m));
  AddColumn(EditGrid, "FormatFile", "格式文件|文件名", {.Width = 120});
  AddColumn(EditGrid, "FormatSheet", "格式文件|表格名", {.Width = 80});
  // The sheet's pick list holds the sheets of the row's file, read as the column is entered.
  EditGrid->OnColEnter = [this](TObject*) {
    TField* field = EditGrid->SelectedField();
    // The list is rebuilt on each entry because it depends on the file named in the current row;
    // other columns are left alone.
    if (!field || !SameText(field->FieldName(), "FormatSheet")) return;
    TStrings* pick = EditGrid->FieldColumns("FormatSheet")->PickList();
    pick->Clear();
    for (const AnsiString& name : TemplateSheetNames(this, field->DataSet()->FieldByName("FormatFile")->AsString()))
      pick->Add(name);
  };
  FTypedCodes.Watch(EditGrid->FieldColumns("Id"), KindCodeWidth);

  PanelVoucher = Create<TPanel>(this);
  PanelVoucher->SetName("PanelVoucher");
  PanelVoucher->SetParent(this);
  PanelVoucher->SetAlign(alClient);
  PanelVoucher->SetCaption(AnsiString());
  // The panel fills the same client area as EditGrid, so one of them has to be hidden.
  // ItemTreeChange swaps them.
  PanelVoucher->SetVisible(false);
  PanelTop = Create<TPanel>(this);
  PanelTop->SetName("PanelTop");
  PanelTop->SetParent(PanelVoucher);
  PanelTop->SetAlign(alTop);
  PanelTop->SetHeight(28);
  PanelTop->SetCaption(AnsiString());
  YearList = Create<TComboBox>(this);
  YearList->SetName("YearList");
  YearList->SetParent(PanelTop);
  YearList->SetStyle(csDropDownList);
  YearList->SetBounds(8, 4, 70, 21);
  YearList->OnChange = [this](TObject* Sender) { YearListChange(Sender); };
  LabelYear = Create<TLabel>(this);
  LabelYear->SetName("LabelYear");
  LabelYear->SetParent(PanelTop);
  LabelYear->SetBounds(82, 8, 30, 14);
  LabelYear->SetCaption("年度");
  LabelVoucher = Create<TLabel>(this);
  LabelVoucher->SetName("LabelVoucher");
  LabelVoucher->SetParent(PanelTop);
  LabelVoucher->SetBounds(130, 8, 240, 14);
  LabelVoucher->SetCaption(AnsiString());

  NumberTable = Create<TADOTable>(this);
  NumberTable->SetName("NumberTable");
  DataSource2 = Create<TDataSource>(this);
  DataSource2->SetName("DataSource2");
  DataSource2->SetDataSet(NumberTable);
  NumberGrid = Create<TDBGridEh>(this);
  NumberGrid->SetName("NumberGrid");
  NumberGrid->SetParent(PanelVoucher);
  NumberGrid->SetAlign(alClient);
  NumberGrid->SetDataSource(DataSource2);
  NumberGrid->SetReadOnly(true);
  NumberGrid->SetUseMultiTitle(true);
  NumberGrid->SetFooterRowCount(1);
  // The sum footers of the count columns below get their totals from this list, so it has to be
  // active.
  NumberGrid->SumList()->SetActive(true);
  TColumnEh* isMonth = AddColumn(NumberGrid, "IsMonth", "月份", {.Width = 50});
  isMonth->Footer()->SetValueType(fvtStaticText);
  isMonth->Footer()->SetValue("合计");
  // The title is picked by the first letter of the field name: "KeepCount" gets "凭证号|记帐", and a
  // name starting with neither E nor K gets the last title. The part before the bar is the heading
  // the three columns share.
  for (const char* field : {"EditCount", "KeepCount", "SumCount"}) {
    const char* title = field[0] == 'E' ? "凭证号|录入" : field[0] == 'K' ? "凭证号|记帐" : "凭证号|汇总";
    AddColumn(NumberGrid, field, title, {.Width = 70})->Footer()->SetValueType(fvtSum);
  }

  CodeTable->SetTableName("QM_A_VOUCHER");
  CodeTable->SetIndexFieldNames("Id");
  CodeTable->SetFiltered(true);
  // Opening, cancelling and deleting share one handler, because it works out the buttons from the
  // present state and not from what has just happened.
  CodeTable->AfterOpen = notify(&TVoucherCode::ADODataSetAfterCancel);
  CodeTable->AfterCancel = notify(&TVoucherCode::ADODataSetAfterCancel);
  CodeTable->AfterDelete = notify(&TVoucherCode::ADODataSetAfterCancel);
  CodeTable->AfterInsert = notify(&TVoucherCode::ADODataSetAfterInsert);
  CodeTable->AfterEdit = notify(&TVoucherCode::ADODataSetAfterEdit);
  CodeTable->AfterPost = notify(&TVoucherCode::ADODataSetAfterPost);
  CodeTable->BeforePost = notify(&TVoucherCode::ADODataSetBeforePost);
  CodeTable->OnPostError = [this](TDataSet* ds, EDatabaseError& E, TDataAction& Action) {
    ADODataSetPostError(ds, E, Action);
  };
  CodeTable->OnDeleteError = [this](TDataSet* ds, EDatabaseError& E, TDataAction& Action) {
    ADODataSetDeleteError(ds, E, Action);
  };
  NumberTable->SetTableName("QM_A_NUMBER");
  NumberTable->SetIndexFieldNames("IsMonth");
  NumberTable->SetFiltered(true);
  // The counters use the same handler, which ignores the table that is not on view.
  NumberTable->AfterOpen = notify(&TVoucherCode::ADODataSetAfterCancel);
  NumberTable->AfterCancel = notify(&TVoucherCode::ADODataSetAfterCancel);
}

// ---------------------------------------------------------------------------------------------
// Creation and the tree

void TVoucherCode::FormCreate(TObject*) {
  AnsiString n = IntToStr(OnGetInc());
  // 1. The tree's pictures.
  LoadTreeImages(ItemTree);
  // 2. Editing only with the edit right.
  EditGrid->SetReadOnly(!OnCheckRight(this, "Edit", "编辑"));
  // 3. The tree starts with its root alone.
  CurrentGrid = EditGrid;
  CurrentNode = nullptr;
  RootNode = ItemTree->Items()->AddChild(nullptr, Caption());
  accounts::SetNodeImage(RootNode, FolderImage);

  // 4. The years that have counters, in order.
  TStrings* lockYears = EditGrid->FieldColumns("LockYear")->PickList();
  {
    // The form owns the query, but the smart pointer deletes it at the end of this block; a
    // component being destroyed removes itself from its owner.
    std::unique_ptr<TADOQuery> query(Create<TADOQuery>(this));
    query->SetConnectionString(OnGetConnection());
    query->SQL()->Add("SELECT DISTINCT IsYear FROM QM_A_NUMBER");
    query->SQL()->Add("WHERE Inc = " + n);
    query->SQL()->Add("ORDER BY IsYear");
    if (OnOpenDataSet(query.get())) {
      for (query->First(); !query->Eof(); query->Next()) {
        // Each year goes into both lists: the box that selects counters and the pick list of the
        // lock year column.
        AnsiString year = IntToStr(query->FieldByName("IsYear")->AsInteger());
        YearList->Items()->Add(year);
        lockYears->Add(year);
      }
    }
    query->Close();
  }
  // 5. The templates offered for the format column.
  OnListFiles(EditGrid->FieldColumns("FormatFile")->PickList(), "*.XLS");
  // 6. The current year is always offered; new kinds are locked in the last year offered.
  AnsiString thisYear = FormatDateTime("yyyy", Now());
  if (lockYears->IndexOf(thisYear) < 0) lockYears->Add(thisYear);
  if (YearList->Items()->IndexOf(thisYear) < 0) YearList->Items()->Add(thisYear);
  // 7. The last year offered is chosen.
  YearList->SetItemIndex(YearList->Items()->Count() - 1);

  // 8. The kinds.
  ConnectTables({CodeTable, NumberTable});
  // The filter is limited to the current Inc. NumberTable gets no filter here and stays closed
  // until YearListChange knows a kind and a year.
  CodeTable->SetFilter("Inc = " + n);
  CodeTable->SetFiltered(true);
  // Opening fires ADODataSetAfterCancel, which sets the buttons for the current grid. This is why
  // CurrentGrid is set before this step.
  CodeTable->Open();
  for (CodeTable->First(); !CodeTable->Eof(); CodeTable->Next()) {
    // The caption is the code, a space and the name. YearListChange reads the code back from it,
    // so ADODataSetAfterPost has to build captions in the same form.
    TTreeNode* node = ItemTree->Items()->AddChild(
        RootNode, CodeTable->FieldByName("Id")->AsString() + " " + CodeTable->FieldByName("Name")->AsString());
    accounts::SetNodeImage(node, ItemImage);
  }
  // The loop leaves the table past its last row; this returns it to the first.
  CodeTable->First();
  if (RootNode->HasChildren()) RootNode->Expand(false);

  // 9. The grid's style; appending only where editable.
  OnApplyStyle(EditGrid);
  Tool(tbAppend, !EditGrid->ReadOnly());
}

// CurrentGrid is switched before any table is opened, because the AfterOpen handler compares its
// table with the one of the current grid.
void TVoucherCode::ItemTreeChange(TObject*, TTreeNode* Node) {
  if (!Node) return;
  MarkCurrentNode(Node);
  if (Node == RootNode) {
    CurrentGrid = EditGrid;
    EditGrid->Show();
    PanelVoucher->Hide();
  } else {
    CurrentGrid = NumberGrid;
    LabelVoucher->SetCaption(Node->Text());
    // Loads the counters of the newly selected kind for the year already chosen in the box.
    YearListChange(YearList);
    PanelVoucher->Show();
    EditGrid->Hide();
  }
  // Needed even after YearListChange: when the filter is unchanged, no table is opened and no
  // event refreshes the buttons.
  ADODataSetAfterCancel(CurrentDataSet());
}

// Runs both when the year changes and when a kind is selected. With Inc 1, kind 01 and year 2024
// the filter becomes "Inc = 1 AND Id = '01' AND IsYear = 2024". With the root selected there is no
// kind to filter by, so it returns at once.
void TVoucherCode::YearListChange(TObject*) {
  TTreeNode* node = ItemTree->Selected();
  if (!node || node == RootNode) return;
  // The kind code goes in as a quoted value; the year is a number of the list.
  AnsiString filter = "Inc = " + IntToStr(OnGetInc()) + " AND Id = " + QuotedStr(CodeOfCaption(node->Text())) +
                      " AND IsYear = " + IntToStr(StrToIntDef(YearList->Text(), 0));
  // The same kind and year on an open table need no new reading, and the current row is kept.
  if (NumberTable->Filter() == filter && NumberTable->Active()) return;
  NumberTable->Close();
  NumberTable->SetFilter(filter);
  NumberTable->SetFiltered(true);
  NumberTable->Open();
}

// ---------------------------------------------------------------------------------------------
// The tables

void TVoucherCode::ADODataSetAfterCancel(TDataSet* DataSet) {
  // A row given up takes its too wide code with it.
  if (DataSet) FTypedCodes.Forget(DataSet);
  // The other table can raise these events while it is off view; it must not change the buttons of
  // the shown one. The typed code is forgotten before this test, so that happens for either table.
  if (!DataSet || DataSet != CurrentDataSet()) return;
  bool records = DataSet->Active() && !DataSet->IsEmpty();
  // A kind still being typed when the view comes back from the counters stays as it was: a new
  // one keeps its code open, and it can be saved or given up.
  const bool pending = KindsShown() && Editing(CodeTable);
  // The code of a stored kind cannot be edited in the grid. The column is open while a new row is
  // being typed, and also when the table has no rows.
  if (KindsShown())
    if (TColumnEh* id = EditGrid->FindFieldColumn("Id")) id->SetReadOnly(records && CodeTable->State() != dsInsert);
  bool editable = !CurrentGrid->ReadOnly();
  // Copying from another set is offered only while the kinds are empty. With the counters shown it
  // stays off, since their grid is read-only.
  Tool(tbOpen, editable && DataSet->Active() && !records && !pending);
  Tool(tbSave, pending);
  Tool(tbCancel, pending);
  Tool(tbPrinter, records);
  Tool(tbPreview, records);
  if (KindsShown()) {
    Tool(tbAppend, editable);
    Tool(tbInsert, records && editable);
    Tool(tbDelete, records && editable);
  } else {
    // The counters are read-only; the kinds grid behind them is hidden.
    Tool(tbAppend, false);
    Tool(tbInsert, false);
    Tool(tbDelete, false);
  }
}

// Switches on just the two buttons that matter once a row is being edited; the others keep their
// state until the row is posted or cancelled.
void TVoucherCode::ADODataSetAfterEdit(TDataSet*) {
  Tool(tbSave, true);
  Tool(tbCancel, true);
}

// Fills in the defaults of a new kind. Inc has to equal the value in the table's filter, or the
// row would not belong to the rows shown.
void TVoucherCode::ADODataSetAfterInsert(TDataSet* DataSet) {
  FTypedCodes.Forget(DataSet);
  DataSet->FieldByName("Inc")->SetAsInteger(OnGetInc());
  DataSet->FieldByName("ItemRule")->SetAsInteger(0);
  TStrings* lockYears = EditGrid->FieldColumns("LockYear")->PickList();
  // Takes the last entry of the pick list: with 2022, 2023 and 2024 the new kind gets 2024. An
  // empty list leaves the field unset.
  if (lockYears->Count() > 0)
    DataSet->FieldByName("LockYear")->SetAsInteger(StrToIntDef(lockYears->Strings(lockYears->Count() - 1), 0));
  DataSet->FieldByName("LockMonth")->SetAsInteger(0);
  // The column may still be read-only from the stored row that was current before, so it is opened
  // here to let the new code be typed.
  EditGrid->FieldColumns("Id")->SetReadOnly(false);
  OnApplyStyle(EditGrid);
  Tool(tbOpen, false);
  Tool(tbSave, true);
  Tool(tbCancel, true);
}

// Reads the code and name from the row just stored and passes them on for its tree node.
void TVoucherCode::ADODataSetAfterPost(TDataSet* DataSet) {
  FTypedCodes.Forget(DataSet);
  AnsiString id = DataSet->FieldByName("Id")->AsString();
  accounts::PlaceCodeNode(ItemTree, RootNode, id, id + " " + DataSet->FieldByName("Name")->AsString(), ItemImage);
  // The row is no longer in insert state, so this call locks the code column again and turns Save
  // and Cancel off.
  ADODataSetAfterCancel(CodeTable);
}

// Returns the first fault found and skips the later tests. The width of the typed text is tested
// before the field itself is read. A row with a good code and rule 4 gets the message about the
// rule, whatever its lock month is.
AnsiString TVoucherCode::CheckKindRow(TDataSet* DataSet) const {
  if (FTypedCodes.TooWide(DataSet)) return accounts::TooWideText(KindCodeWidth);
  AnsiString fault = accounts::CodeFault(DataSet->FieldByName("Id")->AsString(), KindCodeWidth);
  if (!fault.IsEmpty()) return fault;
  // Values the voucher screens know: the four account rules and the months of the lock.
  if (!InRange(DataSet->FieldByName("ItemRule"), 0, 3)) return "科目规则只能是 0 到 3";
  if (!InRange(DataSet->FieldByName("LockMonth"), 0, 12)) return "结帐月份只能是 0 到 12";
  return AnsiString();
}

AnsiString TVoucherCode::ChangeRefusal(TDataSet*) { return MissingRight("Edit", "编辑"); }

// The right to edit is checked before the contents, so a user without it is not told about faults
// in the row.
void TVoucherCode::ADODataSetBeforePost(TDataSet* DataSet) {
  RefuseRowWithoutRight(DataSet);
  AnsiString fault = CheckKindRow(DataSet);
  if (!fault.IsEmpty()) RefuseRow(DataSet, fault);
}

// The user is informed by RowNotStored. daAbort then ends the post without a second error message,
// and SaveClick catches the exception that results.
void TVoucherCode::ADODataSetPostError(TDataSet* DataSet, EDatabaseError& E, TDataAction& Action) {
  RowNotStored(DataSet, E);
  Action = daAbort;
}

// Stays silent because DeleteClick catches the failed deletion and shows its own message.
void TVoucherCode::ADODataSetDeleteError(TDataSet*, EDatabaseError&, TDataAction& Action) { Action = daAbort; }

// ---------------------------------------------------------------------------------------------
// Toolbar commands: all on the kinds, and only while they are shown (except printing)

void TVoucherCode::OpenClick() {
  if (!KindsShown() || !MayChange(CodeTable)) return;
  std::unique_ptr<TADOQuery> query(Create<TADOQuery>(this));
  // A result of 0 means no source set was chosen, and nothing is copied.
  int m = OnSelectInc(query.get(), "QM_A_VOUCHER", "Inc", Caption());
  if (m == 0) return;
  try {
    query->SQL()->Add("SELECT * FROM QM_A_VOUCHER");
    query->SQL()->Add("WHERE Inc = " + IntToStr(m));
    query->SQL()->Add("ORDER BY Id");
    query->Open();
    // The copies keep this set's lock period defaults.
    CopyRowsFrom(query.get(), CodeTable, {"INC", "LOCKYEAR", "LOCKMONTH"});
  } catch (const std::exception&) {
    // A source that cannot be read copies nothing.
  }
  // Runs after a failed copy as well, so the table ends on its first row either way.
  CodeTable->First();
  query->Close();
}

void TVoucherCode::SaveClick() {
  try {
    if (Editing(CodeTable)) CodeTable->Post();
  } catch (const std::exception&) {
    // The table's handlers told the user why; the row stays as typed.
  }
}

// Append adds the row at the end and Insert at the current position. Both lead to
// ADODataSetAfterInsert, which sets the defaults.
void TVoucherCode::AppendClick() {
  if (KindsShown() && CodeTable->Active()) CodeTable->Append();
}

void TVoucherCode::InsertClick() {
  if (KindsShown() && CodeTable->Active()) CodeTable->Insert();
}

void TVoucherCode::CancelClick() {
  if (CodeTable->Active()) CodeTable->Cancel();
}

void TVoucherCode::DeleteClick() {
  if (!KindsShown() || !CodeTable->Active() || CodeTable->IsEmpty()) return;
  // A new row that was never stored has nothing to delete on the server and no node in the tree,
  // so cancelling it is enough.
  if (CodeTable->State() == dsInsert) {
    CodeTable->Cancel();
    return;
  }
  if (!MayChange(CodeTable)) return;
  // The server refuses a kind that counters, vouchers, summaries, templates or page records use.
  try {
    // The code is read before the deletion, because afterwards the table stands on another row or
    // is empty.
    AnsiString id = CodeTable->FieldByName("Id")->AsString();
    CodeTable->Delete();
    if (TTreeNode* node = accounts::FindCodeNode(RootNode, id)) {
      // CurrentNode is cleared before the node is freed, so that it does not keep pointing at a
      // deleted object.
      if (node == CurrentNode) CurrentNode = nullptr;
      node->Delete();
    }
  } catch (const std::exception&) {
    accounts::ShowReferencedMessage(Caption());
  }
}

void TVoucherCode::PrinterClick() { PrintNumbers(false); }

void TVoucherCode::PreviewClick() { PrintNumbers(true); }

// Prints the grid on view. For the counters the title carries the year, such as "2024 年度凭证份数", and
// the next text joins the form caption with the caption of the selected kind.
void TVoucherCode::PrintNumbers(bool preview) {
  if (KindsShown())
    OnPrintGrid(EditGrid, Caption(), AnsiString(), preview);
  else
    OnPrintGrid(NumberGrid, YearList->Text() + " 年度凭证份数", Caption() + " : " + LabelVoucher->Caption(), preview);
}

extern "C" TForm* VoucherCodeForm(TComponent* Owner) { return LaunchScreen<TVoucherCode>(Owner); }
