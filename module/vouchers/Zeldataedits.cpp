#include "vouchers/Zeldataedits.h"

#include <algorithm>

#include "accounts/Itemdialogs.h"
#include "rtl/Exceptions.h"
#include "shared/Gridcolumns.h"
#include "shared/Keypresses.h"
#include "shared/Ledgerkinds.h"
#include "vcl/Application.h"
#include "vouchers/Balanceposts.h"
#include "winapi/Keyboard.h"

TZELDataEdit* _ZELDataEdit = nullptr;

namespace {

Currency SumOf(const TDBSum* sum) { return sum ? sum->SumValue() : Currency(); }

// Whether a footer sum stays within the money range when a line's amount on its side goes from
// `before` to `after`.
bool SumTakes(const TDBSum* sum, Currency before, Currency after) {
  try {
    (void)(SumOf(sum) - before + after);
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}

// quantity × rate rounded once to two decimals, ties to even, so that a computed amount can
// balance against typed ones. The product is exact in 128 bits (eight decimals) before rounding.
Currency AmountOf(Currency quantity, Currency rate) {
  constexpr Currency::Wide Unit = 1000000;  // from 1/10^8 to 1/10^2
  Currency::Wide product = static_cast<Currency::Wide>(quantity.Val) * rate.Val;
  Currency::Wide cents = product / Unit, rest = product % Unit;
  if (rest < 0) rest = -rest;
  if (rest * 2 > Unit || (rest * 2 == Unit && cents % 2 != 0)) cents += product < 0 ? -1 : 1;
  Currency::Wide scaled = cents * 100;
  if (scaled > INT64_MAX || scaled < INT64_MIN) throw EOverflow("Amount of the quantity is out of the money range");
  return Currency::FromScaled(static_cast<int64_t>(scaled));
}

}  // namespace

TZELDataEdit::TZELDataEdit(TComponent* Owner) : TUserForm(Owner) {
  SetCaption("ZELDataEdit");
  KeyPreview = true;
  SetBounds(0, 0, 760, 420);
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  OnCloseQuery = [this](TObject* s, bool& canClose) { FormCloseQuery(s, canClose); };

  // 1. The line grid.
  DataGrid = Create<TDBGridEh>(this);
  DataGrid->SetName("DataGrid");
  DataGrid->SetParent(this);
  DataGrid->SetAlign(alClient);
  DataGrid->SetEnabled(false);
  DataGrid->AllowedOperations = TDBGridEhAllowedOperations{alopInsertEh, alopUpdateEh, alopAppendEh};
  DataGrid->AllowedSelections = TDBGridEhAllowedSelections{};
  DataGrid->SetFooterRowCount(1);
  DataGrid->SumList()->SetActive(true);
  DataGrid->SetFrozenCols(3);
  DataGrid->SetUseMultiTitle(true);
  DataGrid->OnColEnter = [this](TObject* s) { DataGridColEnter(s); };
  DataGrid->OnDrawColumnCell = [this](TObject* s, const TRect& r, int c, TColumnEh* col, TGridDrawState st) {
    DataGridDrawColumnCell(s, r, c, col, st);
  };
  DataGrid->OnDrawFooterCell = [this](TObject* s, int c, int row, TColumnEh* col, const TRect& r, TGridDrawState st) {
    DataGridDrawFooterCell(s, c, row, col, r, st);
  };
  DataGrid->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { DataGridKeyDown(s, k, sh); };
  DataGrid->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    DataGridMouseDown(s, b, sh, x, y);
  };

  TColumnEh* recNo = AddColumn(DataGrid, "Rec_No", "行号", {.ReadOnly = true});
  recNo->SetAlignment(taCenter);
  recNo->Footer()->SetValueType(fvtCount);
  AddColumn(DataGrid, "Item", "科目|编码", {.ReadOnly = true})->SetButtonStyle(cbsDropDown);
  AddColumn(DataGrid, "ItemName", "科目|名称", {.ReadOnly = true})->Footer()->SetValueType(fvtStaticText);
  DataGrid->Columns()->Items(2)->Footer()->SetValue("合  计");
  AddColumn(DataGrid, "Sub_Id", "明细科目|编码", {.ReadOnly = true});
  AddColumn(DataGrid, "SubName", "明细科目|名称", {.ReadOnly = true});
  AddColumn(DataGrid, "SecName", "部门", {.ReadOnly = true});
  AddColumn(DataGrid, "CurrName", "币种", {.ReadOnly = true})->SetAlignment(taCenter);
  TColumnEh* quantity = AddColumn(DataGrid, "Quantity", "数量", {.ReadOnly = true});
  quantity->SetDisplayFormat("#0.000");
  quantity->OnUpdateData = [this](TObject* s, AnsiString& t, Variant& v, bool& u, bool& h) {
    DataGridQuantityUpdateData(s, t, v, u, h);
  };
  for (const char* field : {"DBAmount", "CRAmount"}) {
    const char* title = SameText(field, "DBAmount") ? "借方金额" : "贷方金额";
    TColumnEh* amount = AddColumn(DataGrid, field, title, {.ReadOnly = true});
    amount->SetDisplayFormat("#0.00");
    amount->Footer()->SetValueType(fvtSum);
    amount->Footer()->SetDisplayFormat("#0.00");
    amount->OnUpdateData = [this](TObject* s, AnsiString& t, Variant& v, bool& u, bool& h) {
      DataGridAMountUpdateData(s, t, v, u, h);
    };
  }

  // 2. to 5. The data source, the statement and the connection.
  DataSource1 = Create<TDataSource>(this);
  DataSource1->SetName("DataSource1");
  ADOQuery = Create<TADOQuery>(this);
  ADOQuery->SetName("ADOQuery");
  ADOConnection = Create<TADOConnection>(this);
  ADOConnection->SetName("ADOConnection");
  ADOConnection->LoginPrompt = false;
  TransQuery = Create<TADOQuery>(this);
  TransQuery->SetName("TransQuery");
  TransQuery->SetConnection(ADOConnection);

  // 6. The in-memory line table; amounts are positive figures on their side.
  GridDataSet = Create<TADODataSet>(this);
  GridDataSet->SetName("GridDataSet");
  TFieldDefs* defs = GridDataSet->FieldDefs();
  defs->Add("Rec_No", ftInteger);
  defs->Add("Item", ftString, 4);
  defs->Add("ItemName", ftString, 32);
  defs->Add("Sub_Id", ftString, 8);
  defs->Add("SubName", ftString, 32);
  defs->Add("Sec_Id", ftString, 4);
  defs->Add("SecName", ftString, 32);
  defs->Add("Curr_Id", ftString, 3);
  defs->Add("CurrName", ftString, 16);
  defs->Add("Quantity", ftCurrency);
  defs->Add("ExRate", ftCurrency);
  defs->Add("CRAmount", ftCurrency);
  defs->Add("DBAmount", ftCurrency);
  defs->Add("Original", ftSmallint);
  defs->Add("IsSubSec", ftWord);
  defs->Add("Ledger", ftWord);
  defs->Add("Macro_Id", ftWord);
  defs->Add("RowDone", ftWord);
  GridDataSet->SetIndexFieldNames("Rec_No");
  GridDataSet->AfterOpen = [this](TDataSet* d) { GridDataSetAfterOpen(d); };
  GridDataSet->AfterInsert = [this](TDataSet* d) { GridDataSetAfterInsert(d); };
  GridDataSet->AfterEdit = [this](TDataSet* d) { GridDataSetAfterEdit(d); };
  GridDataSet->AfterPost = [this](TDataSet* d) { GridDataSetAfterPost(d); };
  GridDataSet->AfterCancel = [this](TDataSet* d) {
    // An insertion dropped by the grid itself (Escape, leaving the untouched line) closes the gap
    // that InsertClick made, as CancelClick does, so no later line takes a number already in use.
    if (!Loading && !PostLocked && !ScrollLocked) RenumberLines(1);
    GridDataSetAfterCancel(d);
  };
  GridDataSet->AfterDelete = [this](TDataSet* d) { GridDataSetAfterDelete(d); };
  GridDataSet->AfterScroll = [this](TDataSet* d) { GridDataSetAfterScroll(d); };

  DataSource1->SetDataSet(GridDataSet);
  DataGrid->SetDataSource(DataSource1);
}

TZELDataEdit::~TZELDataEdit() = default;

void TZELDataEdit::Notification(TComponent* component, bool inserted) {
  TUserForm::Notification(component, inserted);
  // The picker frees itself when it is closed while hidden.
  if (!inserted && component == ItemDialog) ItemDialog = nullptr;
}

bool TZELDataEdit::Editable() const { return CanEdit && !DataGrid->ReadOnly(); }

bool TZELDataEdit::LineIsEmpty() const {
  return GridDataSet->FieldByName("Item")->AsString().Trim().IsEmpty() &&
         GridDataSet->FieldByName("DBAmount")->AsCurrency().IsZero() &&
         GridDataSet->FieldByName("CRAmount")->AsCurrency().IsZero();
}

bool TZELDataEdit::SumsAgree() const {
  // A sum past the money range agrees with nothing.
  try {
    return SumOf(DBSumItem) == SumOf(CRSumItem);
  } catch (const EConvertError&) {
    return false;
  }
}

void TZELDataEdit::PostBalance(int year, int month, TDataSet* line, TADOQuery* query, bool reverse) {
  PostBalanceLine(OnGetInc(), year, month, line, query, reverse);
}

void TZELDataEdit::PostBalances(int year, int month, TDataSet* lines, TADOQuery* query, bool reverse) {
  PostBalanceLines(OnGetInc(), year, month, lines, query, reverse);
}

// ---------------------------------------------------------------------------------------------
// Creation

void TZELDataEdit::FormCreate(TObject*) {
  // 1. CanEdit is the heir's.
  EmptyRecNo = 0;
  MultiCurrency = Balanced = Modified = Loading = PostLocked = ScrollLocked = false;
  LastMove = lmForward;
  DBSumItem = CRSumItem = nullptr;

  // 2. The colours of read-only cells.
  ReadonlyFore = OnGetColor(ucReadonlyFore);
  ReadonlyBack = OnGetColor(ucReadonlyBack);

  // 3. The footer's sum items of the two sides.
  TDBSumCollection* sums = DataGrid->SumList()->SumCollection();
  for (int i = 0; i < sums->Count(); ++i) {
    AnsiString name = sums->Items(i)->FieldName().UpperCase();
    if (name == "DBAMOUNT") DBSumItem = sums->Items(i);
    if (name == "CRAMOUNT") CRSumItem = sums->Items(i);
  }

  // 4. The account dialog, and the currencies it read.
  ItemDialog = Create<TItemDialog>(this, DataGrid);
  ItemDialog->EntryMode = true;
  MultiCurrency = ItemDialog->MultiCurrency;
  BaseCurrId = ItemDialog->BaseCurrId;
  BaseCurrName = ItemDialog->BaseCurrName;

  // 5. The columns whose state follows the line's account.
  SubIdColumn = DataGrid->FindFieldColumn("Sub_Id");
  SecNameColumn = DataGrid->FindFieldColumn("SecName");
  CurrNameColumn = DataGrid->FindFieldColumn("CurrName");
  QuantityColumn = DataGrid->FindFieldColumn("Quantity");
  DBAmountColumn = DataGrid->FindFieldColumn("DBAmount");
  CRAmountColumn = DataGrid->FindFieldColumn("CRAmount");

  // 6. The picker's handlers on the code columns.
  TItemDialog* picker = ItemDialog;
  TColumnEh* item = DataGrid->FindFieldColumn("Item");
  item->OnEditButtonClick = [picker](TObject* s, bool& h) { picker->EditButtonClick_Item(s, h); };
  item->OnUpdateData = [picker](TObject* s, AnsiString& t, Variant& v, bool& u, bool& h) {
    picker->UpdateData_Item(s, t, v, u, h);
  };
  SubIdColumn->OnEditButtonClick = [picker](TObject* s, bool& h) { picker->EditButtonClick_SubItem(s, h); };
  SubIdColumn->OnUpdateData = [picker](TObject* s, AnsiString& t, Variant& v, bool& u, bool& h) {
    picker->UpdateData_SubItem(s, t, v, u, h);
  };
  SecNameColumn->OnEditButtonClick = [picker](TObject* s, bool& h) { picker->EditButtonClick_Section(s, h); };
  CurrNameColumn->OnEditButtonClick = [picker](TObject* s, bool& h) { picker->EditButtonClick_Curr(s, h); };
}

void TZELDataEdit::FormDestroy(TObject*) {
  GridDataSet->Close();
  delete ItemDialog;
  ItemDialog = nullptr;
}

void TZELDataEdit::FormCloseQuery(TObject*, bool& CanClose) {
  // Lines changed and not saved are lost with the screen: the user decides, and keeping the
  // screen open is the default answer.
  if (!Modified) return;
  CanClose = Application->MessageBox("数据已修改但没有保存, 关闭后修改将丢失. 仍然关闭吗?", Caption(),
                                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

// ---------------------------------------------------------------------------------------------
// The line table

void TZELDataEdit::GridDataSetAfterOpen(TDataSet*) { ToolButton(tbAppend, Editable()); }

void TZELDataEdit::GridDataSetAfterEdit(TDataSet*) { ToolButton(tbCancel, Editable()); }

void TZELDataEdit::GridDataSetAfterInsert(TDataSet*) {
  // 1. The line being inserted is not counted yet.
  GridDataSet->FieldByName("Rec_No")->SetAsInteger(LineCount() + 1);
  if (Loading) return;
  // 2. The defaults of a typed line: no account resolved yet.
  GridDataSet->FieldByName("ItemName")->SetAsString("???");
  GridDataSet->FieldByName("Curr_Id")->SetAsString(BaseCurrId);
  for (const char* name : {"ExRate", "Quantity", "DBAmount", "CRAmount"})
    GridDataSet->FieldByName(name)->SetAsCurrency(Currency());
  for (const char* name : {"IsSubSec", "Ledger", "Macro_Id"}) GridDataSet->FieldByName(name)->SetAsInteger(0);
  GridDataSet->FieldByName("RowDone")->SetAsInteger(RowDoneMask(rdItem));
  ToolButton(tbAppend, false);
  ToolButton(tbInsert, false);
  ToolButton(tbCancel, Editable());
  ToolButton(tbDelete, Editable() && LineCount() > 1);
  DataGrid->AllowedOperations >> alopInsertEh >> alopAppendEh;
  if (TColumnEh* item = DataGrid->FindFieldColumn("Item")) DataGrid->SetSelectedIndex(item->Index());
}

void TZELDataEdit::GridDataSetAfterCancel(TDataSet*) {
  if (Loading) return;
  ToolButton(tbAppend, Editable() && !Balanced);
  ToolButton(tbInsert, Editable() && LineCount() >= 1 && !Balanced);
  ToolButton(tbCancel, false);
  ToolButton(tbDelete, Editable() && LineCount() > 2);
}

void TZELDataEdit::GridDataSetAfterPost(TDataSet*) {
  if (PostLocked) return;
  // 1. No empty line is pending.
  EmptyRecNo = 0;
  // Cleared first, so that nothing raised on the way leaves the lines counted as balanced.
  Balanced = false;
  Balanced = SumsAgree() && LineCount() > 1;
  if (!DataGrid->ReadOnly()) {
    // 3. An empty line is removed once the cursor leaves it.
    if (LineCount() > 2 && LineIsEmpty()) {
      EmptyRecNo = GridDataSet->RecNo();
      Balanced = false;
      return;
    }
    // 4. Every line must be resolved and carry an amount.
    if (Balanced) {
      int position = GridDataSet->RecNo();
      TControlsHold controls(GridDataSet);
      TFlagHold scroll(ScrollLocked, true);
      TDBGridEhAllowedOperations operations = DataGrid->AllowedOperations;
      DataGrid->AllowedOperations >> alopInsertEh >> alopAppendEh;
      for (GridDataSet->First(); !GridDataSet->Eof(); GridDataSet->Next()) {
        if (GridDataSet->FieldByName("RowDone")->AsInteger() != 0 ||
            (GridDataSet->FieldByName("DBAmount")->AsCurrency().IsZero() &&
             GridDataSet->FieldByName("CRAmount")->AsCurrency().IsZero())) {
          Balanced = false;
          break;
        }
      }
      DataGrid->AllowedOperations = operations;
      GridDataSet->SetRecNo(position);
    }
    // 5. The line's columns follow its state.
    GridDataSetAfterCancel(GridDataSet);
  }
  // 6. The voucher has changed.
  Modified = true;
  UpdateToolButtons();
}

void TZELDataEdit::GridDataSetAfterScroll(TDataSet*) {
  if (ScrollLocked || DataGrid->ReadOnly()) return;

  // 1. The empty line the cursor just left goes.
  if (EmptyRecNo != 0) {
    int c = GridDataSet->RecNo();
    int n = EmptyRecNo;
    EmptyRecNo = 0;
    bool stay = false;
    {
      TControlsHold controls(GridDataSet);
      TFlagHold scroll(ScrollLocked, true);
      if (n <= LineCount()) {
        GridDataSet->SetRecNo(n);
        if (LineIsEmpty()) {
          GridDataSet->Delete();
          // The line after it now stands in its place.
          if (n + 1 == c) stay = true;
          if (n < c) --c;
        }
      }
      {
        TFlagHold post(PostLocked, false);
        GridDataSetAfterPost(GridDataSet);
      }
      if (!stay && c > 0 && LineCount() >= c) GridDataSet->SetRecNo(c);
    }
  }

  // 2. The code columns of this line.
  if (ItemDialog) ItemDialog->SetColumnsState(DataGrid);

  // 3. A quantity belongs to stock lines and foreign-currency lines; a line takes one side.
  int ledger = GridDataSet->FieldByName("Ledger")->AsInteger();
  QuantityColumn->SetReadOnly(!(ledger == lkStock || GridDataSet->FieldByName("Curr_Id")->AsString() != BaseCurrId));
  DBAmountColumn->SetReadOnly(!GridDataSet->FieldByName("CRAmount")->AsCurrency().IsZero());
  CRAmountColumn->SetReadOnly(!GridDataSet->FieldByName("DBAmount")->AsCurrency().IsZero());

  // 4. Balanced lines take no new line from the grid's own keys.
  if (LineCount() > 1 && SumsAgree())
    DataGrid->AllowedOperations >> alopInsertEh >> alopAppendEh;
  else
    DataGrid->AllowedOperations << alopInsertEh << alopAppendEh;
}

void TZELDataEdit::RenumberLines(int from) {
  TControlsHold controls(GridDataSet);
  TFlagHold post(PostLocked, true);
  TFlagHold scroll(ScrollLocked, true);
  int position = GridDataSet->RecNo();
  for (int k = std::max(from, 1); k <= LineCount(); ++k) {
    GridDataSet->SetRecNo(k);
    if (GridDataSet->FieldByName("Rec_No")->AsInteger() == k) continue;
    GridDataSet->Edit();
    GridDataSet->FieldByName("Rec_No")->SetAsInteger(k);
    GridDataSet->Post();
  }
  if (position > 0 && position <= LineCount()) GridDataSet->SetRecNo(position);
}

void TZELDataEdit::GridDataSetAfterDelete(TDataSet*) {
  {
    TControlsHold controls(GridDataSet);
    TFlagHold scroll(ScrollLocked, true);
    // The cursor stands on the line that followed the deleted one (or on the new last line); the
    // lines from there on take their record numbers.
    RenumberLines(GridDataSet->RecNo());
    TFlagHold post(PostLocked, false);
    GridDataSetAfterPost(GridDataSet);
  }
  UpdateAutoRows();
}

// ---------------------------------------------------------------------------------------------
// Typed quantities and amounts

void TZELDataEdit::DataGridQuantityUpdateData(TObject*, AnsiString& Text, Variant&, bool&, bool& Handled) {
  // 1. The voucher has changed, whatever is taken.
  Modified = true;
  AnsiString refusal = TakeTypedQuantity(Text);
  // A text that is not taken leaves the cell as it was; the status line says why.
  if (!refusal.IsEmpty()) Handled = true;
  ShowTypedRefusal(refusal);
  // 3. In every case the cursor moves on.
  PressTabKey();
}

AnsiString TZELDataEdit::TakeTypedQuantity(const AnsiString& typed) {
  AnsiString text = typed.Trim();
  int ledger = GridDataSet->FieldByName("Ledger")->AsInteger();
  if (!(ledger == lkStock || GridDataSet->FieldByName("Curr_Id")->AsString() != BaseCurrId)) return "这一行没有数量";
  Currency quantity;
  if (!text.IsEmpty() && !Currency::TryParse(text, quantity)) return "“" + text + "”不是有效的数量";
  // Lines carry positive figures on their side.
  if (quantity < Currency()) return "数量不能是负数";
  // 2. A foreign-currency line without an amount gets quantity × rate.
  if (KeepsCurrency(ledger)) {
    Currency amount;
    try {
      amount = AmountOf(quantity, GridDataSet->FieldByName("ExRate")->AsCurrency());
    } catch (const EConvertError&) {
      return "数量乘汇率超出金额的范围";
    }
    if (GridDataSet->FieldByName("DBAmount")->AsCurrency().IsZero() &&
        GridDataSet->FieldByName("CRAmount")->AsCurrency().IsZero()) {
      const bool credit = DBAmountColumn->ReadOnly();
      if (!SumTakes(credit ? CRSumItem : DBSumItem, Currency(), amount))
        return "数量乘汇率的金额过大, 合计会超出金额的范围";
      GridDataSet->FieldByName(credit ? "CRAmount" : "DBAmount")->SetAsCurrency(amount);
    }
    if (GridDataSet->FieldByName("Macro_Id")->AsInteger() != 0) GridDataSet->FieldByName("Macro_Id")->SetAsInteger(0);
    GridDataSet->Post();
    UpdateAutoRows();
    GridDataSet->Edit();  // the grid then stores the typed quantity
  }
  return AnsiString();
}

void TZELDataEdit::DataGridAMountUpdateData(TObject* Sender, AnsiString& Text, Variant& Value, bool& UseText,
                                            bool& Handled) {
  // The field is written here, never again by the grid.
  Handled = true;
  // 1. The voucher has changed, whatever is taken.
  Modified = true;
  bool moved = false;
  AnsiString refusal;
  try {
    refusal = TakeTypedAmount(static_cast<TColumnEh*>(Sender), Text, Value, UseText, moved);
  } catch (const Exception& e) {
    // 7. The grid stays usable; the line keeps what was stored.
    refusal = e.Message;
  }
  ShowTypedRefusal(refusal);
  // 8. A line whose amount moved to the other side keeps the cursor there, for the amount.
  if (BalancedOnLastLine()) {
    AfterBalanced();
  } else if (!moved) {
    PressTabKey();
  }
}

AnsiString TZELDataEdit::TakeTypedAmount(TColumnEh* column, AnsiString& Text, Variant& Value, bool& UseText,
                                         bool& moved) {
  const bool debit = SameText(column->FieldName(), "DBAmount");
  TColumnEh* otherColumn = debit ? CRAmountColumn : DBAmountColumn;
  const char* side = debit ? "DBAmount" : "CRAmount";
  const char* otherSide = debit ? "CRAmount" : "DBAmount";

  // 2. and 3. Empty is 0; more than two decimals are cut, not rounded.
  AnsiString text = Text.Trim();
  if (text.IsEmpty()) text = "0";
  int dot = text.Pos(".");
  if (dot > 0 && text.Length() - dot > 2) text = text.SubString(1, dot + 2);
  Currency value;
  if (!Currency::TryParse(text, value)) return "“" + text + "”不是有效的金额";
  // Lines carry positive figures on their side: a credit is typed into the credit column.
  if (value < Currency()) return "金额不能是负数, 贷方金额请输入在贷方栏";
  TField* field = GridDataSet->FieldByName(side);
  const bool moves = value.IsZero() && GridDataSet->FieldByName("RowDone")->AsInteger() == 0;
  TField* other = GridDataSet->FieldByName(otherSide);
  // Both footers as they would be: the typed side, and the other side when a 0 moves the amount.
  if (!SumTakes(debit ? DBSumItem : CRSumItem, field->AsCurrency(), value) ||
      (moves && !SumTakes(debit ? CRSumItem : DBSumItem, other->AsCurrency(), field->AsCurrency())))
    return "金额过大, 合计会超出金额的范围";
  Text = text;
  Value = value;
  UseText = false;

  if (!value.IsZero()) {
    // 4. A figure stays on the side typed.
    field->SetAsCurrency(value);
  } else {
    // 5. A complete line's amount changes sides.
    if (moves) other->SetAsCurrency(field->AsCurrency());
    field->SetAsCurrency(Currency());
    otherColumn->SetReadOnly(false);
    DataGrid->SetSelectedIndex(otherColumn->Index());
    moved = true;
  }
  // 6. A typed amount makes the line a typed one; the automatic lines follow.
  if (GridDataSet->FieldByName("Macro_Id")->AsInteger() != 0) GridDataSet->FieldByName("Macro_Id")->SetAsInteger(0);
  GridDataSet->Post();
  UpdateAutoRows();
  {
    // Only the column states: a line this post left empty is still under the cursor, so it is
    // removed when the cursor leaves it, not now (the next figure would land on another line).
    int pending = EmptyRecNo;
    EmptyRecNo = 0;
    GridDataSetAfterScroll(GridDataSet);
    EmptyRecNo = pending;
  }
  GridDataSet->Edit();
  return AnsiString();
}

bool TZELDataEdit::BalancedOnLastLine() const {
  return SumsAgree() && !SumOf(DBSumItem).IsZero() && LineCount() > 1 && GridDataSet->RecNo() == LineCount();
}

void TZELDataEdit::ShowTypedRefusal(const AnsiString& reason) {
  if (reason.IsEmpty() && Application->Hint().IsEmpty()) return;
  Application->SetHint(reason);
}

// ---------------------------------------------------------------------------------------------
// Moving through the grid

void TZELDataEdit::DataGridColEnter(TObject*) {
  if (LastMove == lmMouse || DataGrid->ReadOnly()) return;
  TDBGridColumnsEh* columns = DataGrid->Columns();
  int count = columns->Count();
  int index = DataGrid->SelectedIndex();
  if (index < 0 || index >= count || !columns->Items(index)->ReadOnly()) return;
  const int step = LastMove == lmBackward ? -1 : 1;
  // One pass at most: with no column to take input the selection stays.
  for (int tried = 1; tried < count; ++tried) {
    index = (index + step + count) % count;
    TColumnEh* column = columns->Items(index);
    if (!column->ReadOnly() && column->Visible()) {
      DataGrid->SetSelectedIndex(index);
      return;
    }
  }
}

void TZELDataEdit::DataGridKeyDown(TObject*, WORD& Key, TShiftState Shift) {
  bool backward = Key == VK_LEFT || (Key == VK_TAB && Shift.Contains(ssShift));
  LastMove = backward ? lmBackward : lmForward;
}

void TZELDataEdit::DataGridMouseDown(TObject*, TMouseButton, TShiftState, int, int) { LastMove = lmMouse; }

// ---------------------------------------------------------------------------------------------
// Drawing

void TZELDataEdit::DataGridDrawColumnCell(TObject*, const TRect& Rect, int DataCol, TColumnEh* Column,
                                          TGridDrawState State) {
  try {
    TCanvas* canvas = DataGrid->Canvas();
    AnsiString name = Column->FieldName().UpperCase();
    bool changed = false;
    if (Editable()) {
      // A cell the line cannot use.
      int ledger = GridDataSet->FieldByName("Ledger")->AsInteger();
      int subSec = GridDataSet->FieldByName("IsSubSec")->AsInteger();
      bool unused = false;
      if (name == "QUANTITY")
        unused = ledger != lkStock && GridDataSet->FieldByName("Curr_Id")->AsString() == BaseCurrId;
      else if (name == "DBAMOUNT")
        unused = !GridDataSet->FieldByName("CRAmount")->AsCurrency().IsZero();
      else if (name == "CRAMOUNT")
        unused = !GridDataSet->FieldByName("DBAmount")->AsCurrency().IsZero();
      else if (name == "SUB_ID")
        unused = subSec < 1;
      else if (name == "SECNAME")
        unused = subSec < 2;
      else if (name == "CURRNAME")
        unused = !(MultiCurrency && KeepsCurrency(ledger));
      if (unused) {
        canvas->Font()->SetColor(ReadonlyFore);
        canvas->Brush()->SetColor(ReadonlyBack);
        changed = true;
      }
    }
    // A zero is not shown, also in a read-only grid.
    if ((name == "QUANTITY" || name == "DBAMOUNT" || name == "CRAMOUNT") &&
        GridDataSet->FieldByName(Column->FieldName())->AsCurrency().IsZero()) {
      canvas->Font()->SetColor(canvas->Brush()->Color());
      changed = true;
    }
    if (changed) DataGrid->DefaultDrawColumnCell(Rect, DataCol, Column, State);
  } catch (const std::exception&) {
    // Drawing never stops the grid.
  }
}

void TZELDataEdit::DataGridDrawFooterCell(TObject*, int DataCol, int, TColumnEh*, const TRect& Rect, TGridDrawState) {
  if (!DataGrid->Options().Contains(dgColLines)) return;
  TCanvas* canvas = DataGrid->Canvas();
  const TColor grey = RGB(128, 128, 128), lightGrey = RGB(192, 192, 192);
  if (DataCol == 0) {
    canvas->Pen()->SetColor(grey);
    canvas->MoveTo(Rect.Left, Rect.Top);
    canvas->LineTo(Rect.Left, Rect.Bottom);
  }
  bool last = DataCol == DataGrid->Columns()->Count() - 1;
  canvas->Pen()->SetColor(last ? grey : lightGrey);
  canvas->MoveTo(Rect.Right - 1, Rect.Top);
  canvas->LineTo(Rect.Right - 1, Rect.Bottom);
}

// ---------------------------------------------------------------------------------------------
// Toolbar commands

void TZELDataEdit::AppendClick() { GridDataSet->Append(); }

void TZELDataEdit::InsertClick() {
  int r = GridDataSet->RecNo();
  if (r >= 1) {
    // The lines from r on move down by one, last first, so that their order never changes.
    TControlsHold controls(GridDataSet);
    TFlagHold post(PostLocked, true);
    TFlagHold scroll(ScrollLocked, true);
    for (int k = LineCount(); k >= r; --k) {
      GridDataSet->SetRecNo(k);
      GridDataSet->Edit();
      GridDataSet->FieldByName("Rec_No")->SetAsInteger(k + 1);
      GridDataSet->Post();
    }
    GridDataSet->SetRecNo(r);
  }
  GridDataSet->Insert();
  if (r >= 1) GridDataSet->FieldByName("Rec_No")->SetAsInteger(r);
}

void TZELDataEdit::CancelClick() {
  if (GridDataSet->State() == dsInsert) {
    // The lines that made room for it close the gap again.
    GridDataSet->Delete();
    RenumberLines(1);
    GridDataSetAfterScroll(GridDataSet);
  } else if (GridDataSet->State() == dsEdit) {
    GridDataSet->Cancel();
  }
}

void TZELDataEdit::DeleteClick() {
  Modified = true;
  GridDataSet->Delete();
  UpdateAutoRows();
}
