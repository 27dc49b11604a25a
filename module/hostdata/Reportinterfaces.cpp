/*
 * Turns a grid into an editor of DataDefinition lines and moves rows to text and back.
 * OpenReportInterface must come first: SetReadDataList recreates the data set from the field
 * definitions it leaves, and GetReadDataList reads the rows back into lines. Both directions share
 * one packed data code. The open picker is the global _ItemDialog, which the grid's handlers
 * compare with their own picker before calling it; CloseReportInterface unhooks the grid, then
 * deletes that picker.
 */
#include "hostdata/Reportinterfaces.h"

#include "accounts/Itemdialogs.h"
#include "ado/ADODB.h"
#include "db/DataSource.h"
#include "dbctrls/DBGridEh.h"
#include "frame/Userforms.h"
#include "shared/Gridcolumns.h"
#include "shared/Scopeguards.h"

namespace hostdata {

// The position is the DataType number, used both as the pick key and in the data code, so
// reordering the texts would change what stored lines mean.
const char* const DataTypeTexts[10] = {"期未余额",   "累计发生额",     "累计借方发生额", "累计贷方发生额", "月初余额",
                                       "本月发生额", "本月借方发生额", "本月贷方发生额", "年初余额",       "流量统计"};

int ReadDataCode(const AnsiString& text) {
  AnsiString digits = text.Trim();
  if (digits.IsEmpty()) return 0;
  // Read digit by digit modulo 120, so that a number of any length gives its remainder.
  int code = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    // The remainder kept is at most 119, so a step reaches at most 1199 before reduction and
    // cannot overflow: "207" goes 2, 20, 87.
    code = (code * 10 + (c - '0')) % 120;
  }
  return code;
}

TDataDefinition ReadDataDefinition(const AnsiString& line) {
  TDataDefinition d;
  AnsiString rest = line;
  int code = 0;
  // Pos counts from 1 and gives 0 without a comma; only the first comma splits the line.
  if (int comma = rest.Pos(","); comma > 0) {
    code = ReadDataCode(rest.SubString(1, comma - 1));
    rest.Delete(1, comma);
  }
  // Each division drops the fields below and each remainder cuts off those above. Code 87 gives
  // Symbol 1, Limit 43 % 3 = 1, DataName 14 % 2 = 0 and DataType 7.
  d.Symbol = code % 2;
  d.Limit = (code / 2) % 3;
  d.DataName = (code / 6) % 2;
  d.DataType = (code / 12) % 10;
  d.Code = accounts::ReadPostingCode(rest);
  return d;
}

AnsiString DataDefinitionText(const TDataDefinition& d) {
  // The remainders keep a field from spilling into the next: Limit 3 unreduced would add 6 and
  // read back as DataName 1. The greatest code is 1 + 4 + 6 + 108 = 119.
  int code = d.Symbol % 2 + 2 * (d.Limit % 3) + 6 * (d.DataName % 2) + 12 * (d.DataType % 10);
  accounts::TPostingCode trimmed{d.Code.Item.Trim(), d.Code.Sub_Id.Trim(), d.Code.Sec_Id.Trim(), d.Code.Curr_Id.Trim()};
  return IntToStr(code) + "," + accounts::PostingCodeText(trimmed);
}

}  // namespace hostdata

namespace {

TDataSet* DataSetOf(TDBGridEh* grid) {
  TDataSource* source = grid ? grid->DataSource() : nullptr;
  return source ? source->DataSet() : nullptr;
}

// Sec_Id, Curr_Id, IsSubSec, Ledger and RowDone get no column in OpenReportInterface; the row
// carries them beside the fields it shows.
void AddFieldDefs(TFieldDefs* defs) {
  defs->Add("Item", ftString, 4);
  defs->Add("ItemName", ftString, 64);
  defs->Add("Sub_Id", ftString, 8);
  defs->Add("SubName", ftString, 64);
  defs->Add("Sec_Id", ftString, 4);
  defs->Add("SecName", ftString, 32);
  defs->Add("Curr_Id", ftString, 3);
  defs->Add("CurrName", ftString, 16);
  for (const char* word : {"DataType", "DataName", "Limit", "Symbol", "IsSubSec", "Ledger", "RowDone"})
    defs->Add(word, ftWord);
  defs->Add("ExRate", ftFloat);
}

// Keys "0", "1", ... for the pick texts in order.
void SetChoices(TColumnEh* column, const char* const* picks, int count) {
  // Keys and picks are matched by position, so both lists grow together; the data set holds the
  // number while the cell shows the text.
  for (int key = 0; key < count; ++key) {
    column->KeyList()->Add(IntToStr(key));
    column->PickList()->Add(picks[key]);
  }
  column->UnlistedShowsFirstPick = true;
}

const char* const DataNameTexts[] = {"本位币", "原币/数量"};
const char* const LimitTexts[] = {"全部", "借方", "贷方"};
const char* const SymbolTexts[] = {"借", "贷"};

void SetWidths(TDBGridEh* grid) {
  static const std::pair<const char*, int> widths[] = {
      {"Item", 48},     {"ItemName", 100}, {"Sub_Id", 64},   {"SubName", 100}, {"SecName", 64},
      {"CurrName", 64}, {"DataType", 108}, {"DataName", 72}, {"Limit", 60},    {"Symbol", 36}};
  for (const auto& [field, width] : widths)
    if (TColumnEh* column = grid->FindFieldColumn(field)) column->SetWidth(width);
}

// The picker's column events, wired so that they reach the picker only while it is the open one:
// a picker that was closed or replaced is never called through a grid it no longer edits.
TButtonClickEventEh ButtonOf(TItemDialog* picker, void (TItemDialog::*handler)(TObject*, bool&)) {
  return [picker, handler](TObject* Sender, bool& Handled) {
    if (_ItemDialog == picker) (picker->*handler)(Sender, Handled);
  };
}

TColCellUpdateDataEventEh UpdateOf(TItemDialog* picker,
                                   void (TItemDialog::*handler)(TObject*, AnsiString&, Variant&, bool&, bool&)) {
  return [picker, handler](TObject* Sender, AnsiString& Text, Variant& Value, bool& UseText, bool& Handled) {
    if (_ItemDialog == picker) (picker->*handler)(Sender, Text, Value, UseText, Handled);
  };
}

}  // namespace

extern "C" bool OpenReportInterface(TUserForm* Host, TDBGridEh* Grid) {
  TDataSet* ds = DataSetOf(Grid);
  // The exact class name is what makes the static_cast to TADODataSet below valid; the test stands
  // before the first change so that a refusal leaves nothing half built.
  if (!ds || ds->ClassName() != "TADODataSet") return false;

  // One picker per grid: an editor opened again on its grid replaces its own picker.
  if (_ItemDialog && _ItemDialog->Grid == Grid) delete _ItemDialog;
  TItemDialog* picker = Create<TItemDialog>(Host, Grid);
  picker->EntryMode = false;
  _ItemDialog = picker;

  // The data set is closed and its old definitions are dropped first, since CreateDataSet below
  // builds the fields from FieldDefs.
  ds->Close();
  ds->FieldDefs()->Clear();
  Grid->Columns()->Clear();
  AddFieldDefs(ds->FieldDefs());

  TColumnEh* item = AddColumn(Grid, "Item", "会计科目|编码");
  item->SetButtonStyle(cbsDropDown);
  item->OnEditButtonClick = ButtonOf(picker, &TItemDialog::EditButtonClick_Item);
  item->OnUpdateData = UpdateOf(picker, &TItemDialog::UpdateData_Item);
  AddColumn(Grid, "ItemName", "会计科目|名称")->SetReadOnly(true);
  TColumnEh* sub = AddColumn(Grid, "Sub_Id", "明细科目|编码");
  sub->OnEditButtonClick = ButtonOf(picker, &TItemDialog::EditButtonClick_SubItem);
  sub->OnUpdateData = UpdateOf(picker, &TItemDialog::UpdateData_SubItem);
  AddColumn(Grid, "SubName", "明细科目|名称")->SetReadOnly(true);
  AddColumn(Grid, "SecName", "分类")->OnEditButtonClick = ButtonOf(picker, &TItemDialog::EditButtonClick_Section);
  AddColumn(Grid, "CurrName", "币种")->OnEditButtonClick = ButtonOf(picker, &TItemDialog::EditButtonClick_Curr);
  SetChoices(AddColumn(Grid, "DataType", "数据定义|类型"), hostdata::DataTypeTexts, 10);
  SetChoices(AddColumn(Grid, "DataName", "数据定义|名称"), DataNameTexts, 2);
  SetChoices(AddColumn(Grid, "Limit", "数据定义|范围"), LimitTexts, 3);
  SetChoices(AddColumn(Grid, "Symbol", "数据定义|符号"), SymbolTexts, 2);

  Grid->OnDrawColumnCell = [picker](TObject* Sender, const TRect& Rect, int DataCol, TColumnEh* Column,
                                    TGridDrawState State) {
    if (_ItemDialog == picker) picker->DataGridDrawColumnCell(Sender, Rect, DataCol, Column, State);
  };
  static_cast<TADODataSet*>(ds)->CreateDataSet();
  Host->OnApplyStyle(Grid);
  // Widths come after the host's style, so these values stand whatever the style set.
  SetWidths(Grid);
  return true;
}

extern "C" void SetReadDataList(TADODataSet* DataSet, TStrings* Lines) {
  DataSet->Close();
  DataSet->CreateDataSet();
  if (!DataSet->Active()) DataSet->Open();
  for (int i = 0; i < Lines->Count(); ++i) {
    hostdata::TDataDefinition d = hostdata::ReadDataDefinition(Lines->Strings(i));
    DataSet->Append();
    DataSet->FieldByName("Symbol")->SetAsInteger(d.Symbol);
    DataSet->FieldByName("Limit")->SetAsInteger(d.Limit);
    DataSet->FieldByName("DataName")->SetAsInteger(d.DataName);
    DataSet->FieldByName("DataType")->SetAsInteger(d.DataType);
    DataSet->FieldByName("Item")->SetAsString(d.Code.Item);
    DataSet->FieldByName("Sub_Id")->SetAsString(d.Code.Sub_Id);
    DataSet->FieldByName("Sec_Id")->SetAsString(d.Code.Sec_Id);
    DataSet->FieldByName("Curr_Id")->SetAsString(d.Code.Curr_Id);
    // The picker is called after the codes are in the row and before Post, while the row can still
    // take the names.
    if (_ItemDialog) {
      try {
        _ItemDialog->FillData_Item(DataSet);
      } catch (...) {
        // Names that cannot be read leave the row with its codes and data fields.
      }
    }
    DataSet->Post();
  }
  DataSet->First();
}

extern "C" void GetReadDataList(TDataSet* DataSet, TStrings* List) {
  // Cleared before the Active test, so a closed data set gives an empty list, not the previous
  // one.
  List->Clear();
  if (!DataSet->Active()) return;
  // A row still being edited is posted first so that its changes reach the list.
  if (DataSet->State() == dsEdit || DataSet->State() == dsInsert) DataSet->Post();
  int current = DataSet->RecNo();
  TControlsHold silenced(DataSet);
  for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
    hostdata::TDataDefinition d;
    d.Code.Item = DataSet->FieldByName("Item")->AsString().Trim();
    if (d.Code.Item.IsEmpty()) continue;
    d.Code.Sub_Id = DataSet->FieldByName("Sub_Id")->AsString();
    d.Code.Sec_Id = DataSet->FieldByName("Sec_Id")->AsString();
    d.Code.Curr_Id = DataSet->FieldByName("Curr_Id")->AsString();
    d.Symbol = DataSet->FieldByName("Symbol")->AsInteger();
    d.Limit = DataSet->FieldByName("Limit")->AsInteger();
    d.DataName = DataSet->FieldByName("DataName")->AsInteger();
    d.DataType = DataSet->FieldByName("DataType")->AsInteger();
    List->Add(hostdata::DataDefinitionText(d));
  }
  // The scan ends past the last row, so the cursor is put back; an empty set or a row number below
  // 1 is left alone.
  if (DataSet->RecordCount() > 0 && DataSet->RecordCount() >= current && current > 0) DataSet->SetRecNo(current);
}

extern "C" void SetColumnsState(TDBGridEh* Grid) {
  if (_ItemDialog) _ItemDialog->SetColumnsState(Grid);
}

extern "C" void CloseReportInterface(TDBGridEh* Grid) {
  if (Grid) {
    TDataSet* ds = DataSetOf(Grid);
    // The handlers capture the picker, so the draw handler and the columns go before it is
    // deleted.
    Grid->OnDrawColumnCell = nullptr;
    for (int i = Grid->Columns()->Count() - 1; i >= 0; --i) Grid->Columns()->Delete(i);
    if (ds) {
      ds->Close();
      ds->FieldDefs()->Clear();
    }
  }
  if (_ItemDialog) {
    delete _ItemDialog;
    _ItemDialog = nullptr;
  }
}
