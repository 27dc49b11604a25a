#include "vouchers/Yearbalances.h"

#include <algorithm>
#include <memory>

#include "accounts/Itemdialogs.h"
#include "frame/Launchers.h"
#include "frame/Transactions.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "shared/Querylines.h"
#include "shared/Scopeguards.h"
#include "vouchers/Lockperiods.h"
#include "vouchers/Yearbalanceopens.h"
#include "vouchers/Zelopendialogs.h"

TYearBalance* _YearBalance = nullptr;

namespace {

// Stored openings in the shape of grid lines for the poster: the amount as it stands on the debit
// side, so that taking a line out subtracts exactly what is stored, quantity included.
std::unique_ptr<TADODataSet> StoredOpenings() {
  // Created without an owner, so the returned unique_ptr alone frees it.
  std::unique_ptr<TADODataSet> lines(Create<TADODataSet>(nullptr));
  TFieldDefs* defs = lines->FieldDefs();
  // The field names match those of the grid lines, because PostBalance is given either dataset.
  defs->Add("Item", ftString, 4);
  defs->Add("Sub_Id", ftString, 8);
  defs->Add("Sec_Id", ftString, 4);
  defs->Add("Curr_Id", ftString, 3);
  defs->Add("Quantity", ftCurrency);
  defs->Add("DBAmount", ftCurrency);
  defs->Add("CRAmount", ftCurrency);
  lines->CreateDataSet();
  return lines;
}

}  // namespace

TYearBalance::TYearBalance(TComponent* Owner) : TZELDataEdit(Owner) {
  SetName("YearBalance");
  SetCaption("YearBalance");
  SetFormStyle(fsMDIChild);
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
}

void TYearBalance::FormCreate(TObject* Sender) {
  // 1., 2. The edit right, then the grid base.
  CanEdit = OnCheckRight(this, "Edit", "编辑");
  TZELDataEdit::FormCreate(Sender);
  // 3. The open dialog, kept for the screen's life.
  OpenDialog = Create<TYearBalanceOpen>(this);
  _YearBalanceOpen = OpenDialog;
  TYearBalanceOpen* dialog = OpenDialog;
  // 4. The years that hold balances, 5. and this year.
  SetLines(ADOQuery,
           {"SELECT DISTINCT IsYear FROM QM_A_BALANCE", "WHERE Inc = " + IntToStr(OnGetInc()), "ORDER BY IsYear"});
  if (OnOpenDataSet(ADOQuery))
    for (ADOQuery->First(); !ADOQuery->Eof(); ADOQuery->Next())
      dialog->YearList->Items()->Add(IntToStr(ADOQuery->FieldByName("IsYear")->AsInteger()));
  ADOQuery->Close();
  AnsiString thisYear = FormatDateTime("yyyy", Date());
  if (dialog->YearList->Items()->IndexOf(thisYear) < 0) dialog->YearList->Items()->Add(thisYear);
  // The year of the first open month too, so that a set whose books start before this year can
  // enter its openings first; any other year since 1980 may be typed.
  int lock = 0, year = 0, month = 0;
  ReadNewestLockPeriod(ADOQuery, OnOpenDataSet, OnGetInc(), AnsiString(), lock);
  FirstOpenMonth(lock, year, month);
  OfferYear(dialog->YearList->Items(), year);
  dialog->YearList->SetItemIndex(dialog->YearList->Items()->Count() - 1);
  // 6. Under the screen's title, as the screen's own caption will read: the description's
  // caption is an internal name.
  TUserEntry* entry = OnGetEntry(this);
  dialog->SetCaption((entry ? entry->Title : Caption()) + " - " + OnGetTitle(0));
  OnApplyStyle(dialog);
  ToolButton(tbOpen, true);
}

void TYearBalance::FormDestroy(TObject* Sender) {
  // The global may already point to the dialog of another screen, so it is cleared only when it is
  // this one's.
  if (_YearBalanceOpen == OpenDialog) _YearBalanceOpen = nullptr;
  delete OpenDialog;
  OpenDialog = nullptr;
  TZELDataEdit::FormDestroy(Sender);
}

bool TYearBalance::ReadAccountList(int year, std::vector<AnsiString>& accounts) {
  // An account that holds a quantity at the year's end is carried too.
  SetLines(ADOQuery, {"SELECT Item, SUM(Amt_12) AS Amount, SUM(Qty_12) AS Quantity FROM QM_A_BALANCE",
                      "WHERE Inc = " + IntToStr(OnGetInc()), "AND IsYear = " + IntToStr(year),
                      "AND (Amt_12 <> 0 OR Qty_12 <> 0)", "GROUP BY Item"});
  TCloseOnExit close(ADOQuery);
  if (!OnOpenDataSet(ADOQuery)) return false;
  for (ADOQuery->First(); !ADOQuery->Eof(); ADOQuery->Next())
    if (!ADOQuery->FieldByName("Amount")->AsCurrency().IsZero() ||
        !ADOQuery->FieldByName("Quantity")->AsCurrency().IsZero())
      accounts.push_back(ADOQuery->FieldByName("Item")->AsString());
  return true;
}

void TYearBalance::OpenClick() {
  TYearBalanceOpen* dialog = OpenDialog;
  // 1. Nothing happens unless the dialog is confirmed.
  if (!dialog || dialog->ShowModal() != mrOk) return;
  // 2. The year, and whether the last year's balances are carried.
  const int year = StrToIntDef(dialog->YearList->Text(), 0);
  const bool carry = dialog->PirorBalance->Checked();
  const bool filtered = carry && dialog->SkipItemZero->Checked();
  std::vector<AnsiString> accounts;
  if (filtered && !ReadAccountList(year - 1, accounts)) {
    OnShowError(this, "上年结转没有完成: 读不出上年各科目的余额");
    return;
  }
  Year = year;
  ItemDialog->RateYear = Year;
  ItemDialog->RateMonth = 0;
  // 3. The caption names the year and the carry.
  TUserEntry* entry = OnGetEntry(this);
  SetCaption((entry ? entry->Title : AnsiString()) + " - " + IntToStr(Year) + " 年度" + (carry ? " (上年结转)" : ""));
  // 4. A year whose December the newest lock of any voucher kind has passed is closed.
  int lock = 0;
  const bool locked = ReadNewestLockPeriod(ADOQuery, OnOpenDataSet, OnGetInc(), AnsiString(), lock);
  const bool closed = YearClosed(locked, lock, Year);
  GridDataSet->Close();
  // 5. Rows with an amount or a quantity.
  if (carry)
    SetLines(TransQuery,
             {"SELECT Item, Sub_Id, Sec_Id, Curr_Id, Qty_12 AS Quantity, Amt_12 AS Amount", "FROM QM_A_BALANCE",
              "WHERE IsYear = " + IntToStr(Year - 1), "AND (Amt_12 <> 0 OR Qty_12 <> 0)"});
  else
    SetLines(TransQuery, {"SELECT Item, Sub_Id, Sec_Id, Curr_Id, Qty_0 AS Quantity, Amt_0 AS Amount",
                          "FROM QM_A_BALANCE", "WHERE IsYear = " + IntToStr(Year), "AND (Amt_0 <> 0 OR Qty_0 <> 0)"});
  TransQuery->SQL()->Add("AND Inc = " + IntToStr(OnGetInc()));
  TransQuery->SQL()->Add("ORDER BY Item, Sub_Id, Sec_Id, Curr_Id");

  // 6. to 8. The grid filled from the rows read, its controls held.
  GridDataSet->CreateDataSet();
  {
    TControlsHold controls(GridDataSet);
    TFlagHold loading(Loading, true);
    TFlagHold post(PostLocked, true);
    TFlagHold scroll(ScrollLocked, true);
    {
      TCloseOnExit close(TransQuery, ADOConnection);
      ADOConnection->Open();
      if (OnOpenDataSet(TransQuery)) {
        OnProgress(this, -TransQuery->RecordCount());
        TCodesRead codes(ItemDialog, TransQuery);
        for (TransQuery->First(); !TransQuery->Eof(); TransQuery->Next()) {
          OnProgress(this, TransQuery->RecNo());
          AnsiString item = TransQuery->FieldByName("Item")->AsString();
          // With the filter, an empty list takes nothing.
          if (filtered && std::find(accounts.begin(), accounts.end(), item) == accounts.end()) continue;
          GridDataSet->Append();
          for (const char* field : {"Item", "Sub_Id", "Sec_Id", "Curr_Id"})
            GridDataSet->FieldByName(field)->SetAsString(TransQuery->FieldByName(field)->AsString());
          Currency amount = TransQuery->FieldByName("Amount")->AsCurrency();
          Currency quantity = TransQuery->FieldByName("Quantity")->AsCurrency();
          if (amount < Currency()) {
            GridDataSet->FieldByName("Quantity")->SetAsCurrency(-quantity);
            GridDataSet->FieldByName("CRAmount")->SetAsCurrency(-amount);
          } else {
            GridDataSet->FieldByName("Quantity")->SetAsCurrency(quantity);
            GridDataSet->FieldByName("DBAmount")->SetAsCurrency(amount);
          }
          ItemDialog->FillData_Item(GridDataSet);
          GridDataSet->Post();
        }
        OnProgress(this, 0);
      }
    }
    GridDataSet->First();
    Loading = false;
    {
      TFlagHold postNow(PostLocked, false);
      GridDataSetAfterPost(GridDataSet);
    }
  }
  // 9. A carried proposal is not what is stored: it may be saved as it stands.
  Modified = carry;
  DataGrid->SetEnabled(GridDataSet->Active());
  // 10. The line buttons follow.
  DataGrid->SetReadOnly(closed || !CanEdit);
  GridDataSetAfterCancel(GridDataSet);
  // 11. The cells' buttons and which columns may be typed in.
  for (const char* field : {"Sub_Id", "SecName", "CurrName"}) DataGrid->FieldColumns(field)->SetButtonStyle(cbsAuto);
  if (DataGrid->ReadOnly()) {
    DataGrid->FieldColumns("Item")->SetButtonStyle(cbsAuto);
  } else {
    DataGrid->FieldColumns("Item")->SetButtonStyle(cbsDropDown);
    for (const char* field : {"Item", "Sub_Id", "SecName", "CurrName", "Quantity", "DBAmount", "CRAmount"})
      DataGrid->FieldColumns(field)->SetReadOnly(false);
  }
  // 12. The style, then the line's state shown.
  OnApplyStyle(DataGrid);
  {
    TFlagHold scroll(ScrollLocked, false);
    GridDataSetAfterScroll(GridDataSet);
  }
  if (!DataGrid->ReadOnly()) DataGrid->SetOptionsEh(DataGrid->OptionsEh() >> dghRowHighlight);
  // 13. The buttons follow; the cursor on the account column.
  UpdateToolButtons();
  DataGrid->SetSelectedIndex(1);
  if (DataGrid->CanFocus() && Showing()) DataGrid->SetFocus();
}

// Tells whether the lines may be stored or printed: at least two of them, agreeing sums and no
// unfinished line.
bool TYearBalance::OpeningsBalanced() {
  // While a line is being edited the last verdict stands, because moving through the dataset would
  // post the unfinished line.
  if (!GridDataSet->Active() || GridDataSet->State() != dsBrowse) return Balanced;
  if (EmptyRecNo != 0 || LineCount() < 2 || !SumsAgree()) return false;
  TControlsHold controls(GridDataSet);
  TFlagHold scroll(ScrollLocked, true);
  const int position = GridDataSet->RecNo();
  // The walk stops at the first bad line. A line needs RowDone 0 and a debit, credit or quantity
  // other than zero, so one with only a quantity of 5 passes.
  bool balanced = true;
  for (GridDataSet->First(); balanced && !GridDataSet->Eof(); GridDataSet->Next())
    balanced = GridDataSet->FieldByName("RowDone")->AsInteger() == 0 &&
               !(GridDataSet->FieldByName("DBAmount")->AsCurrency().IsZero() &&
                 GridDataSet->FieldByName("CRAmount")->AsCurrency().IsZero() &&
                 GridDataSet->FieldByName("Quantity")->AsCurrency().IsZero());
  // Puts the cursor back on the user's line; without a current line there is no position to return
  // to.
  if (position > 0) GridDataSet->SetRecNo(position);
  return balanced;
}

// Balanced is renewed first because all three buttons depend on it. Printing needs nothing more;
// saving also needs the edit right, a change and an editable grid.
void TYearBalance::UpdateToolButtons() {
  Balanced = OpeningsBalanced();
  bool save = CanEdit && Balanced && GridDataSet->Active() && LineCount() > 1 && Modified && !DataGrid->ReadOnly();
  ToolButton(tbSave, save);
  ToolButton(tbPrinter, Balanced);
  ToolButton(tbPreview, Balanced);
}

// Must run inside the caller's transaction: between the two loops the old openings are out and the
// new ones not yet in. A stored 100 with 80 in the grid is posted as 100 out and 80 in, and a line
// deleted from the grid is only taken out. Exceptions pass through, so that SaveClick can roll
// back.
void TYearBalance::WriteOpenings() {
  // 3. The openings stored now, read inside the transaction.
  std::unique_ptr<TADODataSet> stored = StoredOpenings();
  SetLines(TransQuery, {"SELECT Item, Sub_Id, Sec_Id, Curr_Id, Qty_0, Amt_0 FROM QM_A_BALANCE",
                        "WHERE Inc = " + IntToStr(OnGetInc()), "AND IsYear = " + IntToStr(Year),
                        "AND (Amt_0 <> 0 OR Qty_0 <> 0)", "ORDER BY Item, Sub_Id, Sec_Id, Curr_Id"});
  TransQuery->Open();
  // The rows are copied first because PostBalance is handed TransQuery, so its result cannot be
  // walked while posting.
  for (TransQuery->First(); !TransQuery->Eof(); TransQuery->Next()) {
    stored->Append();
    for (const char* field : {"Item", "Sub_Id", "Sec_Id", "Curr_Id"})
      stored->FieldByName(field)->SetAsString(TransQuery->FieldByName(field)->AsString());
    stored->FieldByName("Quantity")->SetAsCurrency(TransQuery->FieldByName("Qty_0")->AsCurrency());
    // Goes in with its sign: a stored -500 becomes a debit of -500, not a credit of 500, so the
    // quantity needs no turning either.
    stored->FieldByName("DBAmount")->SetAsCurrency(TransQuery->FieldByName("Amt_0")->AsCurrency());
    stored->FieldByName("CRAmount")->SetAsCurrency(Currency());
    stored->Post();
  }
  TransQuery->Close();
  // 4. to 6. The stored openings taken back, the grid's lines posted, with progress.
  OnProgress(this, -(stored->RecordCount() + LineCount()));
  // Runs on through both loops, matching the total announced above: 3 stored rows and 4 grid lines
  // make 7 steps.
  int step = 0;
  for (stored->First(); !stored->Eof(); stored->Next()) {
    OnProgress(this, ++step);
    PostBalance(Year, 0, stored.get(), TransQuery, true);
  }
  for (GridDataSet->First(); !GridDataSet->Eof(); GridDataSet->Next()) {
    OnProgress(this, ++step);
    PostBalance(Year, 0, GridDataSet, TransQuery, false);
  }
}

void TYearBalance::SaveClick() {
  // A line still being typed goes in first, so that the lines are judged as they will be stored.
  GridDataSet->CheckBrowseMode();
  if (!(CanEdit && Balanced && !DataGrid->ReadOnly())) return;
  AnsiString reason;
  {
    // 1. and 9. The cursor, the grid and the statement restored on the way out.
    const int position = GridDataSet->RecNo();
    TFlagHold scroll(ScrollLocked, true);
    TControlsHold controls(GridDataSet);
    TCloseOnExit close(TransQuery, ADOConnection);
    // 2. to 8. One transaction for the whole save: all stored, or nothing and the reason kept.
    RunInTransaction(
        ADOConnection,
        [this] {
          if (AnsiString why = MissingRight("Edit", "编辑"); !why.IsEmpty()) throw TWriteRefused{why};
          WriteOpenings();
        },
        TTransactionRules(), reason);
    OnProgress(this, 0);
    if (position > 0 && position <= LineCount()) GridDataSet->SetRecNo(position);
  }
  if (!reason.IsEmpty()) {
    OnShowError(this, "年初余额没有保存: " + reason);
    return;
  }
  Modified = false;
  ToolButton(tbSave, false);
}

// Printing and preview pass the same grid and title and differ only in the last argument.
void TYearBalance::PrinterClick() { OnPrintGrid(DataGrid, IntToStr(Year) + " 年年初余额表", AnsiString(), false); }
void TYearBalance::PreviewClick() { OnPrintGrid(DataGrid, IntToStr(Year) + " 年年初余额表", AnsiString(), true); }

extern "C" TForm* YearBalanceForm(TComponent* Owner) { return LaunchScreen<TYearBalance>(Owner); }
