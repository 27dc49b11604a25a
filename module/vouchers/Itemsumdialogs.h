#pragma once
// The account summary dialog: what the summary screen shows next. Page NewTable chooses a new
// summary, a run of voucher numbers of one kind and month, and tells beforehand whether the run can
// be posted as a summary (the number it will get, or "不能记帐"); page OpenTable chooses a saved
// summary of the month by its number and shows its kind, numbers and days. It writes nothing.
//
// Made once per summary screen with Create<TItemSumDialog>(screen); shown on every Open. Before
// each showing it reads the counters and summaries of its choice again, so what it offers is what
// the database holds now. The screen reads its controls and the fields below after OK and calls
// ComboBoxChange after a save or an erase.
#include "dbctrls/DBCtrlsEh.h"
#include "vcl/ExtCtrls.h"
#include "vcl/PageControl.h"
#include "vouchers/Zelopendialogs.h"

class TItemSumDialog : public TZELOpenDialog {
 public:
  explicit TItemSumDialog(TComponent* Owner);

  // Form description added to the period dialog's, in declared order.
  TPageControl* PageControl = nullptr;
  TTabSheet* NewTable = nullptr;
  TLabel* VoucherType = nullptr;
  TComboBox* VoucherList = nullptr;  // each item: the kind's Id, one blank, its Name
  TLabel* VoucherNumber = nullptr;
  TDBNumberEditEh* BeginNumber = nullptr;
  TLabel* Label1 = nullptr;
  TDBNumberEditEh* EndNumber = nullptr;
  TPanel* Panel1 = nullptr;
  TLabel* EditNumber = nullptr;
  TLabel* KeepNumber = nullptr;
  TLabel* SumNumber = nullptr;
  TLabel* LabelEdit = nullptr;
  TLabel* LabelKeep = nullptr;
  TLabel* LabelSum = nullptr;
  TTabSheet* OpenTable = nullptr;
  TLabel* Label6 = nullptr;
  TComboBox* SumNoList = nullptr;  // Tag: the item index SumNoListChange handled last; -2 none
  TPanel* Panel2 = nullptr;
  TLabel* LabelVoucher = nullptr;
  TLabel* VoucherCode = nullptr;
  TLabel* VoucherName = nullptr;
  TLabel* LabelVouNo = nullptr;
  TLabel* NumberBetween = nullptr;
  TLabel* LabelDay = nullptr;
  TLabel* DayBetween = nullptr;
  TGroupBox* KeepNote = nullptr;
  TLabel* LabelSumNo = nullptr;

  // The chosen kind's counters of the month (0 without a row).
  int EditCount = 0;
  int KeepCount = 0;
  int SumCount = 0;
  // The kind whose lock the next fields hold.
  AnsiString Vou_Id;
  // Its lock period by the one lock rule (Lockperiods.h): a kind never locked counts as locked at
  // December of last year. The screen decides with this.
  int LockPeriod = 0;
  // The lock period as a year and a month 0 to 11, December being month 0 of the next year.
  int LockYear() const;
  int LockMonth() const;

  // Reads the lock of `code` unless it is the kind read last; true when it read.
  bool ReadVoucherLock(const AnsiString& code);

  void FormCreate(TObject* Sender);
  // Reads the lock, the counters and the summaries again.
  void FormShow(TObject* Sender);
  void PageControlChange(TObject* Sender);
  void VoucherListChange(TObject* Sender);
  void ComboBoxChange(TObject* Sender);
  void NumberChange(TObject* Sender);
  void SumNoListChange(TObject* Sender);

 private:
  // The kind code of VoucherList's text: up to its first blank.
  AnsiString KindCode() const;
  bool NewTableActive() const { return PageControl->ActivePage() == NewTable; }
  // Fills SumNoList with the month's saved summary numbers, none chosen.
  void ReadSumNumbers();
  static int NumberOf(TDBNumberEditEh* editor);
};

extern TItemSumDialog* _ItemSumDialog;
