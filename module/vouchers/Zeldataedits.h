#pragma once
// The data-entry grid base: the screen of debit and credit lines that the voucher screen and the
// opening balances derive from. It owns the line grid over an in-memory line table, the account
// picker bound to it, the footer sums of the two amount columns and the rules that keep a line
// consistent while it is typed (which cells take input, how a typed amount or quantity is taken,
// when the lines balance, how line numbers follow insertions and deletions). It also carries the
// balance poster the heirs post with. It has no launcher of its own.
//
// The heirs set CanEdit, Year, Month and LockPeriod, open GridDataSet (CreateDataSet), hold
// Loading around bulk fills and PostLocked / ScrollLocked (with TFlagHold) while they walk the
// lines, and make the columns they allow editable. "Editable" below means CanEdit and a grid that
// is not read-only.
#include "ado/ADODB.h"
#include "db/DataSource.h"
#include "dbctrls/DBGridEh.h"
#include "frame/Userforms.h"
#include "rtl/AnsiString.h"
#include "shared/Scopeguards.h"

class TItemDialog;

class TZELDataEdit : public TUserForm {
 public:
  explicit TZELDataEdit(TComponent* Owner);
  ~TZELDataEdit() override;

  // How the cursor last moved in the grid.
  enum TLastMove { lmForward, lmBackward, lmMouse };

  // Form description, in declared order.
  TDBGridEh* DataGrid = nullptr;
  TDataSource* DataSource1 = nullptr;
  TADOQuery* ADOQuery = nullptr;
  TADOConnection* ADOConnection = nullptr;
  TADOQuery* TransQuery = nullptr;  // on ADOConnection: the heirs' query inside a transaction
  TADODataSet* GridDataSet = nullptr;

  // State, in declared order.
  TColor ReadonlyFore = clNone;
  TColor ReadonlyBack = clNone;
  TColumnEh* SubIdColumn = nullptr;
  TColumnEh* SecNameColumn = nullptr;
  TColumnEh* CurrNameColumn = nullptr;
  TColumnEh* QuantityColumn = nullptr;
  TColumnEh* DBAmountColumn = nullptr;
  TColumnEh* CRAmountColumn = nullptr;
  int Year = 0;
  int Month = 0;
  // Period index (year × 12 + month − 1) of the last closed month of the loaded voucher kind.
  int LockPeriod = 0;
  // Record number of a line left empty, removed once the cursor leaves it; 0: none.
  int EmptyRecNo = 0;
  TItemDialog* ItemDialog = nullptr;
  bool MultiCurrency = false;
  // The two footer sums agree, there are at least two lines, every line's codes are resolved and
  // carry an amount, and no empty line is pending.
  bool Balanced = false;
  // The lines changed since the last load or save (the heirs reset it).
  bool Modified = false;
  bool CanEdit = false;
  // The heirs are filling the table: new lines get no defaults.
  bool Loading = false;
  // While set, GridDataSetAfterPost does nothing.
  bool PostLocked = false;
  // While set, GridDataSetAfterScroll does nothing.
  bool ScrollLocked = false;
  TDBSum* DBSumItem = nullptr;
  TDBSum* CRSumItem = nullptr;
  AnsiString BaseCurrId;
  AnsiString BaseCurrName;
  TLastMove LastMove = lmForward;

  // For the heirs; empty here. Refresh the host's buttons from the screen's state.
  virtual void UpdateToolButtons() {}
  // The debit and credit sums just became equal on the last line.
  virtual void AfterBalanced() {}
  // A line was deleted or an amount or quantity changed: recompute the automatic lines.
  virtual void UpdateAutoRows() {}

  void AppendClick() override;
  void InsertClick() override;
  void CancelClick() override;
  void DeleteClick() override;

  // Adds the line `line` stands on into the monthly balances (reverse: takes it out again), inside
  // the caller's transaction on `query`'s connection; month 0 is an opening balance. Raises on any
  // failure; the caller rolls back.
  void PostBalance(int year, int month, TDataSet* line, TADOQuery* query, bool reverse);
  // The same for every line of `lines`, their balance rows read in one statement.
  void PostBalances(int year, int month, TDataSet* lines, TADOQuery* query, bool reverse);

  // Handlers bound in the form description; the heirs call the data-set ones directly too.
  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  // Asks before changed lines are lost with the screen.
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void GridDataSetAfterOpen(TDataSet* DataSet);
  void GridDataSetAfterInsert(TDataSet* DataSet);
  void GridDataSetAfterEdit(TDataSet* DataSet);
  void GridDataSetAfterPost(TDataSet* DataSet);
  void GridDataSetAfterCancel(TDataSet* DataSet);
  void GridDataSetAfterDelete(TDataSet* DataSet);
  void GridDataSetAfterScroll(TDataSet* DataSet);
  void DataGridQuantityUpdateData(TObject* Sender, AnsiString& Text, Variant& Value, bool& UseText, bool& Handled);
  void DataGridAMountUpdateData(TObject* Sender, AnsiString& Text, Variant& Value, bool& UseText, bool& Handled);
  void DataGridColEnter(TObject* Sender);
  void DataGridKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void DataGridMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void DataGridDrawColumnCell(TObject* Sender, const TRect& Rect, int DataCol, TColumnEh* Column, TGridDrawState State);
  void DataGridDrawFooterCell(TObject* Sender, int DataCol, int Row, TColumnEh* Column, const TRect& Rect,
                              TGridDrawState State);

 protected:
  void Notification(TComponent* component, bool inserted) override;
  // CanEdit and a grid that is not read-only.
  bool Editable() const;
  // The current line has no account and no amount.
  bool LineIsEmpty() const;
  // The two footer sums agree (exactly).
  bool SumsAgree() const;
  int LineCount() const { return GridDataSet->RecordCount(); }
  void ToolButton(TUserToolBar button, bool enabled) { OnToolButton(this, button, enabled); }
  // Sets Rec_No of every line from `from` on to its record number, with the controls and both
  // guards held.
  void RenumberLines(int from);
  // The footer sums agree, are not zero, there is more than one line and the cursor stands on the
  // last: a typed amount that leaves the lines so hands over to AfterBalanced.
  bool BalancedOnLastLine() const;

 private:
  // A typed quantity or amount into the current line; the reason when the text is not taken
  // (nothing is then stored), empty when it is.
  AnsiString TakeTypedQuantity(const AnsiString& typed);
  AnsiString TakeTypedAmount(TColumnEh* column, AnsiString& Text, Variant& Value, bool& UseText, bool& moved);
  // The status line: why a typed text was not taken, or nothing once one is.
  void ShowTypedRefusal(const AnsiString& reason);
};

extern TZELDataEdit* _ZELDataEdit;
