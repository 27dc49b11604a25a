#pragma once
// The account summary table (科目汇总表): how a month is closed. A run of posted vouchers of one
// kind and month is summed by account into QM_A_GENERAL under the month's next summary number
// (counted over all kinds), the kind's SumCount follows to the run's last number, and once every
// voucher entered in the kind's month, and in every open month before it, is posted and summarised
// the kind's lock period moves to that month. A later month may be summarised first; the lock then
// waits for the earlier one, so no month's vouchers are left outside the general ledger. The last
// summary of a month can be erased again, counters and lock taken back.
//
// One summary at a time in a read-only grid: a new one built from QM_A_BOOKS (it may be saved), or
// a saved one read from QM_A_GENERAL (it may be erased). The subject is chosen in TItemSumDialog.
//
// Writes. Saving and erasing each run in one transaction on the screen's connection. Inside it the
// counter rows of the account set's month are locked first (every kind's: summary numbers count
// over all kinds), and what the screen offered is checked again against the database: the counter
// row, SumCount + 1 = Begin_No, KeepCount >= End_No, the month open under the kind's lock and the
// sums as shown (a save); the summary being the month's last and its kind's SumCount = End_No (an
// erase). A refusal or a failed statement rolls everything back and tells the user why.
#include "ado/ADODB.h"
#include "db/DataSource.h"
#include "dbctrls/DBGridEh.h"
#include "frame/Userforms.h"

class TItemSumDialog;

class TItemSumTable : public TUserForm {
 public:
  explicit TItemSumTable(TComponent* Owner);
  ~TItemSumTable() override;

  // Form description, in declared order.
  TDBGridEh* DataGrid = nullptr;
  TDataSource* DataSource1 = nullptr;
  TADOQuery* GridDataSet = nullptr;
  TADOConnection* ADOConnection = nullptr;
  TADOQuery* TransQuery = nullptr;  // on ADOConnection

  // The summary on the screen, in declared order.
  bool CanKeep = false;    // "Keep": needed to save
  bool CanDelete = false;  // "Delete": needed to erase
  int Begin_No = 0;
  int End_No = 0;
  int Year = 0;
  int Month = 0;
  int IsDay = 0;      // last voucher day of the summarised lines
  int Begin_Day = 0;  // first voucher day
  int Sum_No = 0;     // 0: the summary shown has none
  AnsiString Vou_Id;
  AnsiString VoucherName;
  // This screen's own dialog (owned); _ItemSumDialog names the one made last, so that two summary
  // screens never show or free each other's.
  TItemSumDialog* SumDialog = nullptr;

  void OpenClick() override;
  void SaveClick() override;
  void EraseClick() override;
  void PrinterClick() override;
  void PreviewClick() override;

  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void DataGridDrawColumnCell(TObject* Sender, const TRect& Rect, int DataCol, TColumnEh* Column, TGridDrawState State);

 private:
  void ToolButton(TUserToolBar button, bool enabled) { OnToolButton(this, button, enabled); }
  // The summary's lines grouped by account, for the grid and for the check inside the save.
  void SetSumLines(TADOQuery* query) const;
  // Inside the transactions: the account set's month locked (every kind's counter row), the
  // kind's counter row open on TransQuery; false without one.
  void LockMonth();
  bool OpenCounters();
  // Inside the save: refuses (with the reason) what the database no longer allows.
  void CheckSaveAllowed();
  void CheckSumsUnchanged();
  // Inside the erase: likewise.
  void CheckEraseAllowed();
  // The kind's lock period, read on TransQuery by the one lock rule.
  int ReadKindLock();
  void WriteSummary();
  // Inside the save: how far every month from the kind's lock on is done.
  enum TMonthState { msEmpty, msOpen, msSummarised };  // open: entered, posted and summarised differ
  TMonthState ReadMonthState(int period);
  void MoveLockForward();
  void EraseSummary();
  // The condition of the kind's counter row, and of the summary's rows.
  void AddCounterCondition(TADOQuery* query) const;
  void AddMonthCondition(TADOQuery* query) const;
  // The shown summary as the caption and the print titles name it.
  AnsiString EntryTitle();
  void PrintGrid(bool preview);
};

extern TItemSumTable* _ItemSumTable;

extern "C" {
// Creates the summary screen owned by Owner, shows it as an MDI child and returns it.
TForm* ItemSumTableForm(TComponent* Owner);
}
