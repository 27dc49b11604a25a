/*
 * Resolves the account, sub-item, section and currency codes of a grid row into names, flags and
 * rates, and offers a tree of codes to pick from. A typed code and a picked one meet in the
 * FillData_ methods: FillData_Item writes the account's flags and ledger kind first, and the
 * sub-item, section and currency fills then read those from the row. FormCreate has to run before
 * any of this, because it fetches the host callbacks and Inc that the queries use. Lookups share
 * the single ADOQuery, so a result is copied out and the query closed before the next one opens.
 * ReadCodes can load many codes ahead, and the fills then look there before asking the server.
 */
#include "accounts/Itemdialogs.h"

#include <algorithm>
#include <vector>

#include "rtl/CodePage.h"
#include "shared/Keypresses.h"
#include "shared/Ledgerkinds.h"

TItemDialog* _ItemDialog = nullptr;

using accounts::CodeOfCaption;

namespace {

// dynamic_cast yields null both for a missing owner and for one of another class, so either raises
// here, before FormCreate has read anything from the host.
TUserForm* HostOf(TComponent* owner) {
  auto* host = dynamic_cast<TUserForm*>(owner);
  if (!host) throw EInvalidOperation("The account picker needs a screen with host services as its owner");
  return host;
}

bool Editing(TDataSet* ds) { return ds->State() == dsInsert || ds->State() == dsEdit; }

// compare() clamps the length, so a text shorter than the prefix simply does not match: "10" does
// not start with "1001". An empty prefix matches any text.
bool StartsWith(const AnsiString& text, const AnsiString& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

TDataSet* DataSetOf(TDBGridEh* grid) { return grid->DataSource() ? grid->DataSource()->DataSet() : nullptr; }

}  // namespace

TItemDialog::TItemDialog(TComponent* Owner, TDBGridEh* grid) : TForm(Owner) {
  SetCaption("ItemDialog");
  SetFormStyle(fsStayOnTop);
  // The form must see keys ahead of the tree that holds the focus, or Esc and Enter would not
  // reach FormKeyPress.
  KeyPreview = true;
  SetBorderIcons({biSystemMenu});
  SetBounds(0, 0, 260, 320);
  OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
  OnDeactivate = [this](TObject* Sender) { FormDeactivate(Sender); };
  OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
  OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
  OnKeyPress = [this](TObject* Sender, char& Key) { FormKeyPress(Sender, Key); };

  ItemTree = Create<TTreeView>(this);
  ItemTree->SetName("ItemTree");
  ItemTree->SetParent(this);
  ItemTree->SetAlign(alClient);
  ItemTree->SetReadOnly(true);
  ItemTree->OnCollapsed = [this](TObject* Sender, TTreeNode* Node) { ItemTreeCollapsed(Sender, Node); };
  ItemTree->OnExpanded = [this](TObject* Sender, TTreeNode* Node) { ItemTreeExpanded(Sender, Node); };
  // FormKeyPress calls this same handler for Enter, so a change here alters the keyboard choice as
  // well.
  ItemTree->OnDblClick = [this](TObject* Sender) { SelectItemDblClick(Sender); };

  ADOQuery = Create<TADOQuery>(this);
  ADOQuery->SetName("ADOQuery");
  DataSource1 = Create<TDataSource>(this);
  DataSource1->SetName("DataSource1");
  DataSource1->SetDataSet(ADOQuery);

  Grid = grid;
}

TItemDialog::~TItemDialog() {
  // Several pickers can exist at once; the comparison keeps the end of another one from clearing
  // the pointer to the shared picker.
  if (_ItemDialog == this) _ItemDialog = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Creation and the tree

void TItemDialog::FormCreate(TObject*) {
  TUserForm* host = HostOf(Owner());
  // Creation puts the picker in report mode, so a data-entry screen has to set EntryMode after
  // this has run.
  EntryMode = false;
  Inc = host->OnGetInc();
  OnFieldAsBool = host->OnFieldAsBool;
  OnOpenDataSet = host->OnOpenDataSet;
  OnGetColor = host->OnGetColor;
  ADOQuery->SetConnectionString(host->OnGetConnection());
  // Year 0 means that no period is set: FillData_Curr then leaves ExRate alone for a foreign
  // currency.
  RateYear = 0;
  RateMonth = 0;
  ItemImage = host->OnGetImageIndex("Item");
  FolderImage = host->OnGetImageIndex("Folder");
  host->OnApplyStyle(this);
  ItemTree->SetImages(host->OnGetImages());
  ItemTree->SetStateImages(host->OnGetImages());

  ADOQuery->Close();
  ADOQuery->SQL()->Clear();
  ADOQuery->SQL()->Add("SELECT Id, Name, IsBasic FROM QM_A_CURRENCY");
  ADOQuery->SQL()->Add("WHERE Inc = " + IntToStr(Inc));
  ADOQuery->SQL()->Add("ORDER BY Id");
  // Without the currency list MultiCurrency stays false, which makes the currency column read-only
  // in SetColumnsState.
  if (!OnOpenDataSet(ADOQuery)) return;
  MultiCurrency = ADOQuery->RecordCount() > 1;
  for (ADOQuery->First(); !ADOQuery->Eof(); ADOQuery->Next()) {
    // The first row marked basic, in Id order, becomes the base currency.
    if (OnFieldAsBool(ADOQuery->FieldByName("IsBasic"))) {
      BaseCurrId = ADOQuery->FieldByName("Id")->AsString();
      BaseCurrName = ADOQuery->FieldByName("Name")->AsString();
      break;
    }
  }
  ADOQuery->Close();
}

void TItemDialog::ShowTree(TDBGridEh* grid, AnsiString field, AnsiString account, AnsiString text) {
  ItemTree->Items()->Clear();
  // SelectItemDblClick runs long after this call has returned, so the field and the dataset to
  // write to are kept in members. Text still pending for another column is replaced by the latest
  // call.
  OpenField = field;
  TargetDataSet = DataSetOf(grid);

  const char* table = "QM_A_ITEM";
  const char* caption = "选择科目";
  if (field == "Sub_Id") {
    table = "QM_A_SUBITEM";
    caption = "选择明细科目";
  } else if (field == "Sec_Id") {
    table = "QM_A_SECTION";
    caption = "选择分类科目";
  } else if (field == "Curr_Id") {
    table = "QM_A_CURRENCY";
    caption = "选择币种";
  }
  SetCaption(caption);
  bool byAccount = field == "Sub_Id" || field == "Sec_Id";

  // The rows of the table are read whole and the typed text filters them here: a prefix of the
  // code or a part of the name, compared by bytes on every server, and no text ever reaches SQL.
  struct TRow {
    AnsiString Id;
    AnsiString Name;
    bool IsClass;
  };
  std::vector<TRow> rows;
  ADOQuery->Close();
  ADOQuery->SQL()->Clear();
  // The table name is one of the four literals above; the caller's field name is compared with
  // them and does not enter the statement itself.
  ADOQuery->SQL()->Add(AnsiString("SELECT Id, Name, IsClass FROM ") + table);
  ADOQuery->SQL()->Add("WHERE Inc = " + IntToStr(Inc));
  if (byAccount) ADOQuery->SQL()->Add("AND Item = :Item");
  ADOQuery->SQL()->Add("ORDER BY Id");
  if (byAccount) ADOQuery->Parameters()->ParamByName("Item")->Value = account;
  ADOQuery->Open();
  for (ADOQuery->First(); !ADOQuery->Eof(); ADOQuery->Next())
    rows.push_back({ADOQuery->FieldByName("Id")->AsString(), ADOQuery->FieldByName("Name")->AsString(),
                    OnFieldAsBool(ADOQuery->FieldByName("IsClass"))});
  ADOQuery->Close();

  if (!text.IsEmpty()) {
    // With text "1001", rows 1001 and 100101 both match and the tree shows just those two. If 1001
    // is the sole match, the list stays whole and 1001 is selected, so its neighbours can be
    // picked.
    std::vector<TRow> matching;
    for (const TRow& row : rows)
      if (StartsWith(row.Id, text) || row.Name.find(text) != AnsiString::npos) matching.push_back(row);
    // Nothing matches, or only the code itself: the whole list, with that code selected.
    bool fallBack = matching.empty() || (matching.size() == 1 && matching.front().Id == text);
    if (!fallBack) rows = std::move(matching);
  }

  // Nesting comes from the codes: rows arrive sorted by Id, and `parent` is the latest class node,
  // climbed until its code is a prefix of the row's. For classes 1 and 11 followed by 1101 and 12,
  // 1101 goes under 11, then 12 climbs from 11 to 1 and goes there. A row whose class was filtered
  // out hangs from the nearest shown ancestor, or from the root. Without ORDER BY Id this would
  // break.
  TTreeNode* parent = nullptr;
  for (const TRow& row : rows) {
    while (parent && !StartsWith(row.Id, CodeOfCaption(parent->Text()))) parent = parent->Parent();
    TTreeNode* node = ItemTree->Items()->AddChild(parent, row.Id + " " + row.Name);
    node->SetImageIndex(row.IsClass ? FolderImage : ItemImage);
    node->SetSelectedIndex(node->ImageIndex());
    // A posting row does not become a parent, even when the next code happens to begin with its
    // code.
    if (row.IsClass) parent = node;
    if (row.Id == text) ItemTree->SetSelected(node);
  }
  // Sub-items and sections get the "*" entry in both modes, currencies just in report mode. It is
  // added at the root after the loop, so the prefix nesting does not touch it.
  if (byAccount || (field == "Curr_Id" && !EntryMode)) {
    TTreeNode* all = ItemTree->Items()->AddChild(nullptr, "*");
    all->SetImageIndex(ItemImage);
    all->SetSelectedIndex(ItemImage);
    if (text == "*") ItemTree->SetSelected(all);
  }

  // The window is moved before it is shown, so it does not appear at its old place first.
  PlaceUnderCell(grid);
  Show();
}

// Puts the top left corner at the cell's bottom right and pulls it back where it would run off the
// right or bottom edge. On a screen 1920 wide, a form 260 wide starts at 1660 at the furthest, so
// a cell ending at 1800 gives 1660.
void TItemDialog::PlaceUnderCell(TDBGridEh* grid) {
  if (!grid) return;
  TRect cell = grid->CellRect(grid->Col(), grid->Row());
  TPoint corner = grid->ClientToScreen(cell.BottomRight());
  int left = corner.X;
  int top = corner.Y;
  if (left > Screen->Width - Width()) left = Screen->Width - Width();
  if (top > Screen->Height - Height()) top = Screen->Height - Height();
  SetBounds(left, top, Width(), Height());
}

// ---------------------------------------------------------------------------------------------
// Column events

void TItemDialog::EditButtonClick_Item(TObject*, bool&) {
  if (!Grid) return;
  TDataSet* ds = DataSetOf(Grid);
  // The row's present code goes in as the filter text, so the tree opens on that code or, when
  // nothing else matches, on the whole list with it selected.
  ShowTree(Grid, "Item", AnsiString(), ds->FieldByName("Item")->AsString());
}

void TItemDialog::EditButtonClick_SubItem(TObject*, bool&) {
  if (!Grid) return;
  TDataSet* ds = DataSetOf(Grid);
  ShowTree(Grid, "Sub_Id", ds->FieldByName("Item")->AsString(), ds->FieldByName("Sub_Id")->AsString());
}

void TItemDialog::EditButtonClick_Section(TObject*, bool&) {
  if (!Grid) return;
  TDataSet* ds = DataSetOf(Grid);
  ShowTree(Grid, "Sec_Id", ds->FieldByName("Item")->AsString(), ds->FieldByName("Sec_Id")->AsString());
}

void TItemDialog::EditButtonClick_Curr(TObject*, bool&) {
  if (!Grid) return;
  TDataSet* ds = DataSetOf(Grid);
  ShowTree(Grid, "Curr_Id", AnsiString(), ds->FieldByName("Curr_Id")->AsString());
}

// A Size of 0 or less is taken as no limit. The width comes from AnsiWidth, not from a count of
// characters; a width of 12 does not fit a Size of 10.
bool TItemDialog::FitsField(TField* field, const AnsiString& text) {
  return field->Size() <= 0 || AnsiWidth(text) <= field->Size();
}

void TItemDialog::SetTypedCode(TField* field, const Variant& Value, bool& Handled) {
  AnsiString code = Value.AsString();
  // A code wider than the column would be cut into another code; it is kept out of the row
  // (which then stays unresolved) and only filters the tree.
  if (!FitsField(field, code)) {
    code = AnsiString();
    // Handled reports to the grid that the value was dealt with here, so the emptied code should
    // not be replaced by the typed one.
    Handled = true;
  }
  field->SetAsString(code);
}

// The fill has already run when this is called, since its result is the `resolved` argument;
// `showTree` runs later, after the row is posted.
void TItemDialog::FinishTypedCode(TDataSet* ds, bool resolved, const std::function<void()>& showTree) {
  if (resolved) {
    // The picker is hidden before Tab is pressed, so that the key is meant for the grid and not
    // for the tree.
    Hide();
    PressTabKey();
    ds->Post();
    ds->Edit();
    return;
  }
  ds->Post();
  showTree();
  // Showing the tree can run other handlers, so the state is tested again before the row is put
  // into edit.
  if (!Editing(ds)) ds->Edit();
}

void TItemDialog::UpdateData_Item(TObject* Sender, AnsiString& Text, Variant& Value, bool&, bool& Handled) {
  TDataSet* ds = static_cast<TColumnEh*>(Sender)->Field()->DataSet();
  // Has to be set before FillData_Item runs, which reads it to decide on default sub-codes and
  // then clears it.
  ItemChosen = true;
  SetTypedCode(ds->FieldByName("Item"), Value, Handled);
  FinishTypedCode(ds, FillData_Item(ds), [&] {
    // The tree is filtered by Text rather than by the field, because a code too wide for the
    // column was not stored there.
    if (Grid) ShowTree(Grid, "Item", AnsiString(), Text);
  });
}

void TItemDialog::UpdateData_SubItem(TObject* Sender, AnsiString& Text, Variant& Value, bool&, bool& Handled) {
  TDataSet* ds = static_cast<TColumnEh*>(Sender)->Field()->DataSet();
  SetTypedCode(ds->FieldByName("Sub_Id"), Value, Handled);
  FinishTypedCode(ds, FillData_SubItem(ds), [&] {
    // "*" does not resolve in FillSubCode, so without this test typing it would open the tree. In
    // report mode an unknown sub-item is accepted without offering a choice.
    if (EntryMode && Grid && Text != "*") ShowTree(Grid, "Sub_Id", ds->FieldByName("Item")->AsString(), Text);
  });
}

void TItemDialog::SelectItemDblClick(TObject*) {
  TTreeNode* node = ItemTree->Selected();
  if (!node) {
    Hide();
    return;
  }
  // What counts is whether the node has children in the tree, not whether its row is a class. A
  // childless class goes on to the fill below, and in entry mode the lookups there ask for IsClass
  // = 0 and do not resolve it.
  if (node->HasChildren()) return;
  if (!TargetDataSet) {
    Hide();
    return;
  }
  // The fills write fields, which needs the row in insert or edit state; a row already there keeps
  // its pending values.
  if (!Editing(TargetDataSet)) TargetDataSet->Edit();
  TargetDataSet->FieldByName(OpenField)->SetAsString(CodeOfCaption(node->Text()));
  bool ok = false;
  if (OpenField == "Item") {
    ItemChosen = true;
    ok = FillData_Item(TargetDataSet);
  } else if (OpenField == "Sub_Id") {
    ok = FillData_SubItem(TargetDataSet);
  } else if (OpenField == "Sec_Id") {
    ok = FillData_Section(TargetDataSet);
  } else if (OpenField == "Curr_Id") {
    ok = FillData_Curr(TargetDataSet);
  }
  // The row is posted whether or not the code resolved; the outcome stays visible in the names and
  // in RowDone. Tab follows just when the fill returned true.
  TargetDataSet->Post();
  Hide();
  if (ok) PressTabKey();
}

void TItemDialog::FormKeyPress(TObject*, char& Key) {
  // Esc (27) dismisses the picker without touching the row. Key is set to 0 so that the tree does
  // not handle the key too.
  if (Key == 27) {
    Key = 0;
    Hide();
  } else if (Key == 13) {
    Key = 0;
    TTreeNode* node = ItemTree->Selected();
    // Enter (13) opens or closes a node that has children. Otherwise it acts as a double click,
    // which with no selection merely hides the picker.
    if (node && node->HasChildren())
      node->SetExpanded(!node->Expanded());
    else if (ItemTree->OnDblClick)
      ItemTree->OnDblClick(ItemTree);
  }
}

void TItemDialog::FormDeactivate(TObject*) { Hide(); }

// Reached when FormCloseQuery lets the close through, that is, when the picker is already hidden;
// the form then destroys itself.
void TItemDialog::FormClose(TObject*, TCloseAction& Action) { Action = caFree; }

void TItemDialog::FormCloseQuery(TObject*, bool& CanClose) {
  // Closing a visible picker is turned into hiding it, so the object and its grid binding survive
  // for the next use.
  if (Visible()) {
    CanClose = false;
    Hide();
  }
}

void TItemDialog::ItemTreeCollapsed(TObject*, TTreeNode* Node) {
  Node->SetImageIndex(FolderImage);
  Node->SetSelectedIndex(Node->ImageIndex());
}

void TItemDialog::ItemTreeExpanded(TObject*, TTreeNode* Node) {
  // Relies on the image list holding the expanded picture directly after "Folder". The selected
  // index follows, or the picture would change when the node is selected.
  Node->SetImageIndex(FolderImage + 1);
  Node->SetSelectedIndex(Node->ImageIndex());
}

void TItemDialog::DataGridDrawColumnCell(TObject* Sender, const TRect& Rect, int DataCol, TColumnEh* Column,
                                         TGridDrawState State) {
  try {
    auto* grid = static_cast<TDBGridEh*>(Sender);
    TDataSet* ds = DataSetOf(grid);
    AnsiString name = Column->FieldName().UpperCase();
    // In a grid that is read-only as a whole, no cell is singled out.
    if (grid->ReadOnly()) return;
    int subSec = ds->FieldByName("IsSubSec")->AsInteger();
    int kind = ds->FieldByName("Ledger")->AsInteger();
    // IsSubSec is 0 for an account without sub-items, 1 with sub-items, 2 with sections too; at 1
    // the section cell is greyed and the sub-item cell is not. SetColumnsState applies the same
    // limits to editing, so the two must change together.
    bool readOnly = (name == "SUB_ID" && subSec < 1) || (name == "SECNAME" && subSec < 2) ||
                    (name == "CURRNAME" && !(MultiCurrency && KeepsCurrency(kind)));
    if (!readOnly) return;
    grid->Canvas()->Font()->SetColor(OnGetColor(ucReadonlyFore));
    grid->Canvas()->Brush()->SetColor(OnGetColor(ucReadonlyBack));
    // The colours affect what is drawn afterwards, so the cell is drawn again once they are set.
    grid->DefaultDrawColumnCell(Rect, DataCol, Column, State);
  } catch (...) {
    // A cell that cannot be decided is left as the grid draws it.
  }
}

// ---------------------------------------------------------------------------------------------
// Row fill

std::vector<AnsiString> LatestRateLines(int inc, int year, int month) {
  const AnsiString y = IntToStr(year);
  std::vector<AnsiString> lines{"SELECT IsYear, IsMonth, ExRate FROM QM_A_CURRRATE", "WHERE Inc = " + IntToStr(inc),
                                "AND Id = :Id"};
  // For 2024 and month 3, the rates of 2024/3, 2024/1 and 2023/12 qualify and 2024/4 does not;
  // with month 0 the newest possible is 2023/12. The descending order puts the rate in force on
  // the first row, which is the one FillData_Curr reads.
  if (month > 0)
    lines.push_back("AND (IsYear < " + y + " OR (IsYear = " + y + " AND IsMonth <= " + IntToStr(month) + "))");
  else
    lines.push_back("AND IsYear < " + y);
  lines.push_back("ORDER BY IsYear DESC, IsMonth DESC");
  return lines;
}

// Leaves the query open so that the caller can read the rows, and the caller must end with
// CloseLookup. False covers both a failed open and an empty result; a caller that needs to tell
// them apart checks ADOQuery->Active() afterwards.
bool TItemDialog::OpenLookup(const std::vector<AnsiString>& lines,
                             const std::vector<std::pair<AnsiString, Variant>>& values) {
  ADOQuery->Close();
  ADOQuery->SQL()->Clear();
  for (const AnsiString& line : lines) ADOQuery->SQL()->Add(line);
  // Values are bound by name after the SQL text is complete, since the parameters come from that
  // text.
  for (const auto& [name, value] : values) ADOQuery->Parameters()->ParamByName(name)->Value = value;
  OnOpenDataSet(ADOQuery);
  return ADOQuery->Active() && !ADOQuery->IsEmpty();
}

void TItemDialog::CloseLookup() { ADOQuery->Close(); }

// Runs the handler by hand: filling a row does not move the cursor, yet what follows the current
// row has to catch up with the new values.
void TItemDialog::CallAfterScroll(TDataSet* ds) {
  if (ds->AfterScroll) ds->AfterScroll(ds);
}

void TItemDialog::SetRowDone(TDataSet* ds, int bit, bool done) {
  TField* field = ds->FieldByName("RowDone");
  int stored = field->AsInteger();
  int v = stored;
  // Bit 2 gives b = 4: a stored 5 becomes 1 when done, and a stored 1 becomes 5 when not done.
  // Testing the bit before adding or subtracting keeps a repeated call from disturbing the other
  // bits.
  int b = 1 << bit;
  if (done) {
    if (v & b) v -= b;
  } else if (!(v & b)) {
    v += b;
  }
  // An unchanged mark is not written, which spares the row a needless change.
  if (v != stored) field->SetAsInteger(v);
}

// Two or more entries give an empty result just as none does, so a default is taken where there is
// no choice to make. The Id is copied before the query closes.
AnsiString TItemDialog::SingleEntry(const char* table, const AnsiString& account) {
  AnsiString id;
  if (OpenLookup(
          {AnsiString("SELECT * FROM ") + table, "WHERE Inc = " + IntToStr(Inc), "AND Item = :Item", "AND IsClass = 0"},
          {{"Item", account}}) &&
      ADOQuery->RecordCount() == 1)
    id = ADOQuery->FieldByName("Id")->AsString();
  CloseLookup();
  return id;
}

// Needs ADOQuery open on a row with the account columns. It returns a copy that stays usable after
// CloseLookup.
TItemDialog::TAccountRow TItemDialog::AccountOfLookup() {
  TAccountRow row;
  row.Name = ADOQuery->FieldByName("Name")->AsString();
  row.IsSub = OnFieldAsBool(ADOQuery->FieldByName("IsSub"));
  row.IsSec = OnFieldAsBool(ADOQuery->FieldByName("IsSec"));
  row.Ledger = ADOQuery->FieldByName("Ledger")->AsInteger();
  return row;
}

namespace {

// `values` without repeats, in order of first appearance.
std::vector<AnsiString> Distinct(const std::vector<AnsiString>& values) {
  std::vector<AnsiString> out;
  for (const AnsiString& v : values)
    if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
  return out;
}

// ":Name0, :Name1 …" for `values`, each bound under its name in `bound`.
AnsiString InList(const char* name, const std::vector<AnsiString>& values,
                  std::vector<std::pair<AnsiString, Variant>>& bound) {
  // For the name "Id" and two values this gives ":Id0, :Id1". `bound` is appended to, so one
  // statement can hold two lists as long as their names differ. `values` must not be empty,
  // because the result would then be an empty IN list.
  AnsiString list;
  for (size_t i = 0; i < values.size(); ++i) {
    AnsiString param = name + IntToStr(static_cast<long long>(i));
    list += (i ? ", :" : ":") + param;
    bound.emplace_back(param, Variant(values[i]));
  }
  return list;
}

// Past this many codes a whole table is read rather than a list of them.
constexpr size_t LongestCodeList = 500;

}  // namespace

TItemDialog::TSubCodeRow TItemDialog::SubCodeOfLookup() {
  TSubCodeRow row;
  row.IsClass = OnFieldAsBool(ADOQuery->FieldByName("IsClass"));
  row.Name = ADOQuery->FieldByName("Name")->AsString();
  // FindField gives null for an absent column where FieldByName would raise, so a table without
  // Notes can be read as well.
  if (TField* notes = ADOQuery->FindField("Notes")) row.Notes = notes->AsString();
  return row;
}

void TItemDialog::ReadCodesOf(TDataSet* lines) {
  std::vector<AnsiString> items, subs, secs;
  for (lines->First(); !lines->Eof(); lines->Next()) {
    items.push_back(lines->FieldByName("Item")->AsString());
    subs.push_back(lines->FieldByName("Sub_Id")->AsString());
    secs.push_back(lines->FieldByName("Sec_Id")->AsString());
  }
  // The loop leaves the dataset at its end, and callers go on to fill from the first row.
  lines->First();
  ReadCodes(items, subs, secs);
}

void TItemDialog::ReadCodes(const std::vector<AnsiString>& lineItems, const std::vector<AnsiString>& subs,
                            const std::vector<AnsiString>& secs) {
  // Dropping the old rows first means that a table whose read fails is left empty here, and its
  // codes are looked up singly instead of in stale data.
  ForgetCodes();
  std::vector<AnsiString> items = Distinct(lineItems);
  if (items.empty()) return;

  std::vector<std::pair<AnsiString, Variant>> values;
  std::vector<AnsiString> sql{"SELECT * FROM QM_A_ITEM", "WHERE Inc = " + IntToStr(Inc), "AND IsClass = 0"};
  // 500 distinct codes are listed as parameters; with 501 the condition is left out and all
  // posting accounts of Inc are read.
  if (items.size() <= LongestCodeList) sql.push_back("AND Id IN (" + InList("Id", items, values) + ")");
  // An opened query without rows also counts as read and yields an empty map; a failed one leaves
  // FAccounts unset.
  if (OpenLookup(sql, values) || ADOQuery->Active()) {
    std::map<AnsiString, TAccountRow> accounts;
    for (ADOQuery->First(); !ADOQuery->Eof(); ADOQuery->Next())
      accounts.emplace(ADOQuery->FieldByName("Id")->AsString(), AccountOfLookup());
    FAccounts = std::move(accounts);
  }
  CloseLookup();
  // The account flags decide which sub-codes to read, so without them the next two reads have no
  // basis.
  if (!FAccounts) return;

  std::vector<AnsiString> withSub, withSec;
  for (const auto& [code, account] : *FAccounts) {
    if (account.IsSub) withSub.push_back(code);
    // The same rule as IsSubSec = 2 in FillData_Item: a section counts just on an account that has
    // sub-items too.
    if (account.IsSub && account.IsSec) withSec.push_back(code);
  }
  if (!withSub.empty()) FSubItems = ReadSubCodes("QM_A_SUBITEM", withSub, Distinct(subs));
  if (!withSec.empty()) FSections = ReadSubCodes("QM_A_SECTION", withSec, Distinct(secs));
}

// The two lists are independent conditions, so accounts A and B with codes 1 and 2 can bring back
// up to four pairs, more than the lines use. The key is therefore account and code together, as
// one code may exist under several accounts.
std::optional<TItemDialog::TSubCodes> TItemDialog::ReadSubCodes(const char* table,
                                                                const std::vector<AnsiString>& accounts,
                                                                const std::vector<AnsiString>& codes) {
  std::vector<std::pair<AnsiString, Variant>> values;
  std::vector<AnsiString> sql{AnsiString("SELECT * FROM ") + table, "WHERE Inc = " + IntToStr(Inc)};
  if (accounts.size() <= LongestCodeList) sql.push_back("AND Item IN (" + InList("Item", accounts, values) + ")");
  if (codes.size() <= LongestCodeList) sql.push_back("AND Id IN (" + InList("Id", codes, values) + ")");
  // Rows are read under the mode in force now. EntryMode should not change until ForgetCodes, or
  // the fills would use rows chosen for the other mode.
  if (EntryMode) sql.push_back("AND IsClass = 0");
  std::optional<TSubCodes> found;
  if (OpenLookup(sql, values) || ADOQuery->Active()) {
    found.emplace();
    for (ADOQuery->First(); !ADOQuery->Eof(); ADOQuery->Next())
      found->emplace(std::make_pair(ADOQuery->FieldByName("Item")->AsString(), ADOQuery->FieldByName("Id")->AsString()),
                     SubCodeOfLookup());
  }
  CloseLookup();
  return found;
}

void TItemDialog::ForgetCodes() {
  FAccounts.reset();
  FSubItems.reset();
  FSections.reset();
}

bool TItemDialog::ReadSubCode(const char* table, const AnsiString& account, const AnsiString& code, TSubCodeRow& row) {
  // The table name picks the preloaded map; it is compared as text, not as a pointer. Any name
  // other than QM_A_SUBITEM uses the sections.
  const std::optional<TSubCodes>& read = AnsiString(table) == "QM_A_SUBITEM" ? FSubItems : FSections;
  // A code the rows read at once do not hold is read alone: it may have been put into the line since.
  if (read) {
    auto it = read->find(std::make_pair(account, code));
    if (it != read->end()) {
      row = it->second;
      return true;
    }
  }
  std::vector<AnsiString> lines{AnsiString("SELECT * FROM ") + table, "WHERE Inc = " + IntToStr(Inc),
                                "AND Item = :Item", "AND Id = :Id"};
  if (EntryMode) lines.push_back("AND IsClass = 0");
  bool found = OpenLookup(lines, {{"Item", account}, {"Id", code}});
  if (found) row = SubCodeOfLookup();
  CloseLookup();
  return found;
}

// Class accounts are excluded in both modes, here and in ReadCodes, so a class code comes back as
// not found. `row` is left unchanged in that case.
bool TItemDialog::ReadAccount(const AnsiString& code, TAccountRow& row) {
  if (FAccounts) {
    auto it = FAccounts->find(code);
    if (it != FAccounts->end()) {
      row = it->second;
      return true;
    }
  }
  bool found = OpenLookup(
      {"SELECT * FROM QM_A_ITEM", "WHERE Inc = " + IntToStr(Inc), "AND Id = :Id", "AND IsClass = 0"}, {{"Id", code}});
  if (found) row = AccountOfLookup();
  CloseLookup();
  return found;
}

bool TItemDialog::FillData_Item(TDataSet* ds) {
  bool result = false;
  AnsiString code = ds->FieldByName("Item")->AsString();
  TAccountRow account;
  if (ReadAccount(code, account)) {
    ds->FieldByName("ItemName")->SetAsString(account.Name);
    // IsSec without IsSub gives 0, so such an account takes neither a sub-item nor a section.
    ds->FieldByName("IsSubSec")->SetAsInteger(account.IsSub && account.IsSec ? 2 : account.IsSub ? 1 : 0);
    // Must be written before the fills below: FillSubCode reads it to recognise the stock kind and
    // FillData_Curr to decide on the currency.
    ds->FieldByName("Ledger")->SetAsInteger(account.Ledger);
    SetRowDone(ds, rdItem, true);
    result = true;
  } else {
    ds->FieldByName("ItemName")->SetAsString("???");
    // With 0 here an unknown account also loses its sub-item and section codes below, and their
    // marks are cleared. If the currency resolves, RowDone ends as 1, the account's mark alone.
    ds->FieldByName("IsSubSec")->SetAsInteger(0);
    SetRowDone(ds, rdItem, false);
  }

  int subSec = ds->FieldByName("IsSubSec")->AsInteger();
  if (subSec != 0) {
    // Defaults are for an account just typed or picked. Loading existing lines leaves ItemChosen
    // false, so their stored sub-codes are not replaced.
    if (ItemChosen && EntryMode) {
      AnsiString only = SingleEntry("QM_A_SUBITEM", code);
      if (!only.IsEmpty()) ds->FieldByName("Sub_Id")->SetAsString(only);
    }
    // With no single default the former Sub_Id stays in the row and is checked against the new
    // account here.
    FillData_SubItem(ds);
  } else {
    ds->FieldByName("Sub_Id")->SetAsString(AnsiString());
    ds->FieldByName("SubName")->SetAsString(AnsiString());
    SetRowDone(ds, rdSubItem, true);
  }
  if (subSec >= 2) {
    if (ItemChosen && EntryMode) {
      AnsiString only = SingleEntry("QM_A_SECTION", code);
      if (!only.IsEmpty()) ds->FieldByName("Sec_Id")->SetAsString(only);
    }
    FillData_Section(ds);
  } else {
    ds->FieldByName("Sec_Id")->SetAsString(AnsiString());
    ds->FieldByName("SecName")->SetAsString(AnsiString());
    SetRowDone(ds, rdSection, true);
  }
  FillData_Curr(ds);
  // FillData_Curr returns early for the stock kind without this call, so it is made here once the
  // whole row is filled.
  CallAfterScroll(ds);
  ItemChosen = false;
  return result;
}

bool TItemDialog::FillSubCode(TDataSet* ds, const char* table, const char* codeField, const char* nameField, int bit,
                              bool withUnit) {
  bool result = false;
  AnsiString account = ds->FieldByName("Item")->AsString();
  AnsiString code = ds->FieldByName(codeField)->AsString();
  bool stock = withUnit && ds->FieldByName("Ledger")->AsInteger() == lkStock;
  TSubCodeRow row;
  if (ReadSubCode(table, account, code, row)) {
    // A class entry shows as "[Name]". It returns true, yet its mark is set, so the line does not
    // count as done.
    ds->FieldByName(nameField)->SetAsString(row.IsClass ? "[" + row.Name + "]" : row.Name);
    // On stock accounts CurrName carries the unit, taken from the sub-item's Notes; the section
    // fill passes withUnit as false and leaves it alone.
    if (stock) ds->FieldByName("CurrName")->SetAsString(row.Notes);
    SetRowDone(ds, bit, !row.IsClass);
    result = true;
  } else {
    ds->FieldByName(nameField)->SetAsString(code == "*" ? AnsiString("*")
                                            : EntryMode ? AnsiString("???")
                                                        : AnsiString());
    if (stock) ds->FieldByName("CurrName")->SetAsString(AnsiString());
    SetRowDone(ds, bit, false);
  }
  return result;
}

bool TItemDialog::FillData_SubItem(TDataSet* ds) {
  return FillSubCode(ds, "QM_A_SUBITEM", "Sub_Id", "SubName", rdSubItem, true);
}

bool TItemDialog::FillData_Section(TDataSet* ds) {
  return FillSubCode(ds, "QM_A_SECTION", "Sec_Id", "SecName", rdSection, false);
}

bool TItemDialog::FillData_Curr(TDataSet* ds) {
  bool result = false;
  AnsiString code = ds->FieldByName("Curr_Id")->AsString();
  int kind = ds->FieldByName("Ledger")->AsInteger();
  if (kind == lkStock) {
    // The stock kind keeps no currency (CurrName holds the unit); a mark left by an account kept
    // by currency must not hold the line back.
    SetRowDone(ds, rdCurrency, true);
    return true;
  }
  if (!KeepsCurrency(kind)) {
    // In entry mode a currency left from an earlier account is replaced by the base currency; in
    // report mode the row keeps what it holds.
    if (EntryMode) {
      ds->FieldByName("Curr_Id")->SetAsString(BaseCurrId);
      ds->FieldByName("CurrName")->SetAsString(AnsiString());
    }
    SetRowDone(ds, rdCurrency, true);
  } else if (code == "*") {
    ds->FieldByName("CurrName")->SetAsString("*");
    ds->FieldByName("ExRate")->SetAsCurrency(Currency(1));
  } else if (code == BaseCurrId) {
    // Not all datasets filled here need to have a Quantity field, hence FindField. In the base
    // currency the quantity is reset to 0 and the rate is 1.
    if (TField* quantity = ds->FindField("Quantity")) quantity->SetAsCurrency(Currency(0));
    ds->FieldByName("ExRate")->SetAsCurrency(Currency(1));
    ds->FieldByName("CurrName")->SetAsString(BaseCurrName);
    SetRowDone(ds, rdCurrency, true);
  } else {
    std::vector<AnsiString> lines{"SELECT * FROM QM_A_CURRENCY", "WHERE Inc = " + IntToStr(Inc), "AND Id = :Id"};
    if (EntryMode) lines.push_back("AND IsClass = 0");
    if (OpenLookup(lines, {{"Id", code}})) {
      ds->FieldByName("CurrName")->SetAsString(ADOQuery->FieldByName("Name")->AsString());
      SetRowDone(ds, rdCurrency, true);
      result = true;
    } else {
      if (EntryMode) ds->FieldByName("CurrName")->SetAsString("???");
      SetRowDone(ds, rdCurrency, false);
    }
    // The rate lookup reuses ADOQuery, so the currency's name has to be in the row by now.
    CloseLookup();
    if (RateYear != 0) {
      if (OpenLookup(LatestRateLines(Inc, RateYear, RateMonth), {{"Id", code}})) {
        ADOQuery->First();
        ds->FieldByName("ExRate")->SetAsCurrency(ADOQuery->FieldByName("ExRate")->AsCurrency());
      } else {
        // With no rate up to the set period, 1 replaces whatever rate the row held before.
        ds->FieldByName("ExRate")->SetAsCurrency(Currency(1));
      }
      CloseLookup();
    }
  }
  CallAfterScroll(ds);
  return result;
}

void TItemDialog::SetColumnsState(TDBGridEh* grid) {
  TDataSet* ds = DataSetOf(grid);
  int kind = ds->FieldByName("Ledger")->AsInteger();
  int s = ds->FieldByName("IsSubSec")->AsInteger();
  auto set = [](TColumnEh* column, bool editable) {
    // A grid may lack some of these columns; FindFieldColumn then gives null and the column is
    // skipped.
    if (!column) return;
    column->SetReadOnly(!editable);
    column->SetButtonStyle(editable ? cbsDropDown : cbsAuto);
  };
  // The account column gets just its button set here, following the grid's own read-only state,
  // because it applies to rows of any account.
  if (TColumnEh* item = grid->FindFieldColumn("Item")) item->SetButtonStyle(grid->ReadOnly() ? cbsAuto : cbsDropDown);
  set(grid->FindFieldColumn("Sub_Id"), s != 0);
  set(grid->FindFieldColumn("SecName"), s >= 2);
  set(grid->FindFieldColumn("CurrName"), MultiCurrency && KeepsCurrency(kind));
}
