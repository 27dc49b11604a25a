#pragma once
// The voucher selection dialog: which voucher the voucher screen shows, by kind, year, month and
// number, with the kind's counters of that month (entered, posted, summarised). It allows only the
// numbers the screen's mode may open: in entry mode the next new number, in posting mode the next
// voucher to post, in query mode any entered voucher. In entry and posting mode it offers only the
// two months after the kind's lock period (the one lock rule of Lockperiods.h).
//
// The choices cascade: a kind refills the years, a year the months, a month re-reads the counters
// and sets the number, and the number decides whether OK is enabled. Before every showing the
// dialog reads the counters of its selection again, so a new voucher is always number EditCount + 1
// of the month it is saved under, even when another user saved one meanwhile.
//
// Made with Create<TVoucherOpen>(screen) and prepared once with Prepare(mode). After OK the screen
// reads the kind list's text up to its first blank, the year list's, month list's and number
// editor's texts; before showing it may write LabelEdit, LabelKeep and the number editor's text.
#include "dbctrls/DBCtrlsEh.h"
#include "vcl/ExtCtrls.h"
#include "vouchers/Zelopendialogs.h"

class TVoucherOpen : public TZELOpenDialog {
 public:
  explicit TVoucherOpen(TComponent* Owner);

  // Form description added to the period dialog's, in declared order.
  TLabel* VoucherType = nullptr;
  TComboBox* VoucherList = nullptr;  // each item: the kind's Id, one blank, its Name
  TLabel* VoucherNumber = nullptr;
  TDBNumberEditEh* VouNumber = nullptr;  // whole numbers from 1; a minus (0) and a plus (1) button
  TPanel* Panel1 = nullptr;
  TLabel* EditCount = nullptr;
  TLabel* LabelEdit = nullptr;
  TLabel* KeepCount = nullptr;
  TLabel* LabelKeep = nullptr;
  TLabel* SumCount = nullptr;
  TLabel* LabelSum = nullptr;

  // 1 entry, 2 posting, 3 query.
  int Mode = 0;
  // The first open month of the chosen kind: its year, and the month counted from 0.
  int OpenYear = 0;
  int OpenMonth = 0;

  // Fills the kind list and starts the cascade with the first kind.
  void Prepare(int mode);

  void VoucherListChange(TObject* Sender);
  void YearListChange(TObject* Sender);
  void MonthListChange(TObject* Sender);
  // The OK rule of the mode.
  void VouNumberChange(TObject* Sender);
  void VouNumberKeyPress(TObject* Sender, char& Key);
  // Minus: one lower while above 1. Plus: one higher while below the maximum.
  void VouNumberEditButtons0Click(TObject* Sender, bool& Handled);
  void VouNumberEditButtons1Click(TObject* Sender, bool& Handled);
  // Reads the counters of the selection again.
  void FormShow(TObject* Sender);

 private:
  // The kind code: the kind list's text up to its first blank.
  AnsiString KindCode() const;
  // The counters as the labels show them; empty counts as 0.
  int Counter(const TLabel* label) const;
  void ClearCounters();
};

extern TVoucherOpen* _VoucherOpen;
