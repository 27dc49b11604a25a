#pragma once
// The voucher screen (记帐凭证): one voucher at a time, its date, number, handler, summary,
// attachment count, makers and its debit and credit lines. One class serves four uses, told apart
// by the form name of its heirs: entering vouchers (VoucherEdit), reviewing and posting them
// (VoucherKeep), looking them up (VoucherQuery) and showing one voucher for another screen or the
// host (VoucherView, any other name).
//
// The line grid, the line table, the account picker, the footer sums and the flags Balanced,
// Modified, CanEdit and Loading come from the data-entry grid base.
//
// Writes. Saving, posting, erasing and un-posting each run in one transaction on the screen's own
// connection (ADOConnection, opened for the operation and closed after) and are rolled back on any
// error; the user commands then say why (WriteRefusal). Inside the transaction the kind's counter
// row of the month is locked and read again, and the voucher's stored rows are compared with the
// rows the screen loaded: a new voucher takes the next free number, and a voucher that another user
// changed, posted or erased meanwhile is refused, so two screens never store two vouchers under one
// number and a save never deletes rows it did not load.
//
// Lifetime: modes 1 to 3 are MDI children made by the launchers (owned by the host); the view is
// an ordinary form that its creator shows modally, loads any number of times and deletes.
#include <memory>
#include <vector>

#include "ado/ADODB.h"
#include "dbctrls/DBCtrlsEh.h"
#include "rtl/Strings.h"
#include "vcl/Buttons.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vouchers/Zeldataedits.h"

class TVoucherOpen;
class TTodayDialog;
class TXMLDocument;
class TMacroDialog;
struct TMacroRow;

class TVoucherFormat : public TZELDataEdit {
 public:
  // Made through Create<...>(Owner) of an heir; the host's hook and then FormCreate run once the
  // object is complete.
  explicit TVoucherFormat(TComponent* Owner);
  ~TVoucherFormat() override;

  // ---- form description, by area, in declared order ----
  // Title bar: the kind's name; print buttons (view mode only), the line under the title and the
  // navigation buttons.
  TPanel* PanelTitle = nullptr;
  TSpeedButton* BtnPrinter = nullptr;
  TSpeedButton* BtnPreview = nullptr;
  TBevel* BevelLine = nullptr;
  TPanel* PanelButton = nullptr;
  TSpeedButton* FirstButton = nullptr;
  TSpeedButton* PriorButton = nullptr;
  TSpeedButton* NextButton = nullptr;
  TSpeedButton* LastButton = nullptr;
  // Date and number bar.
  TPanel* PanelHandle = nullptr;
  TPanel* PanelDate = nullptr;
  TLabel* LabelDate = nullptr;
  TLabel* V_Year = nullptr;
  TLabel* LabelYear = nullptr;
  TLabel* V_Month = nullptr;
  TLabel* LabelMonth = nullptr;
  TLabel* V_Day = nullptr;
  TLabel* LabelDay = nullptr;
  TSpeedButton* BtnSelDate = nullptr;
  TPanel* PanelNumber = nullptr;
  TLabel* VouNumber = nullptr;
  TLabel* ForShort = nullptr;
  TLabel* V_VouNumber = nullptr;
  // Header bar: the business handler and the summary.
  TPanel* PanelExcerpta = nullptr;
  TLabel* Transactor = nullptr;
  TDBComboBoxEh* V_Transactor = nullptr;
  TLabel* Excerpta = nullptr;
  TDBComboBoxEh* V_Excerpta = nullptr;
  // The line grid's panel, with the buttons handed to the host's toolbar.
  TPanel* GridPanel = nullptr;
  TSpeedButton* KeepButton = nullptr;
  TSpeedButton* SaveMacro = nullptr;
  TSpeedButton* ReadMacro = nullptr;
  // Bottom bar: attached documents, the save button and the makers.
  TPanel* PanelBottom = nullptr;
  TLabel* Label2 = nullptr;
  TDBNumberEditEh* V_Original = nullptr;
  TLabel* Label5 = nullptr;
  TButton* BtnSave = nullptr;
  TPanel* PanelMans = nullptr;
  TLabel* EditMan = nullptr;
  TLabel* Edit_Man = nullptr;
  TLabel* KeepMan = nullptr;
  TLabel* Keep_Man = nullptr;
  TPanel* PanelLeft = nullptr;
  TPanel* PanelRight = nullptr;
  // The menu of automatic amounts of a line.
  TPopupMenu* SelectAutoData = nullptr;
  TMenuItem* UserInput = nullptr;
  TMenuItem* mLine1 = nullptr;
  TMenuItem* VoucherBalance = nullptr;
  TMenuItem* mLine2 = nullptr;
  TMenuItem* ItemBalance = nullptr;
  TMenuItem* SubItemBalance = nullptr;
  TMenuItem* SectionBalance = nullptr;
  TMenuItem* SubSecBalance = nullptr;
  TMenuItem* mLine3 = nullptr;
  TMenuItem* CurrencyBalance = nullptr;
  TMenuItem* ExchangeBalance = nullptr;

  // ---- state, in declared order ----
  TVoucherOpen* OpenDialog = nullptr;   // owned; modes 1 to 3
  TTodayDialog* TodayDialog = nullptr;  // owned; modes 1 to 3
  AnsiString FormatFile;                // print template of the loaded kind
  AnsiString FormatSheet;
  bool Keeped = false;       // the loaded voucher is posted
  bool CanKeep = false;      // the user may post
  bool CanDelete = false;    // the user may erase and un-post
  bool MacroFilter = false;  // last state of the template dialog's filter box
  int EditCount = 0;         // the kind's counters of the month, as loaded
  int KeepCount = 0;
  int SumCount = 0;
  int ItemRule = 0;  // 0 none, 1 debit, 2 credit, 3 anywhere
  int MinDay = 1;    // the days the voucher date may take
  int MaxDay = 31;
  int AutoRow = 0;                        // record number of the voucher-difference line; 0: none
  AnsiString Vou_Id;                      // the loaded kind
  std::unique_ptr<TStringList> ItemList;  // the accounts of the kind's rule
  AnsiString HandlerList;                 // the handler names offered, one a line
  int Vou_No = 0;                         // the number on the screen
  int Mode = 0;                           // 1 entry, 2 posting, 3 query, 0 view

  // ---- commands ----
  void OpenClick() override;
  void SaveClick() override;
  void EraseClick() override;
  void PrinterClick() override;
  void PreviewClick() override;
  void UpdateToolButtons() override;
  void AfterBalanced() override;
  void UpdateAutoRows() override;

  // ---- operations other screens use ----
  // Brings one voucher onto the screen and sets every state that follows from it. Writes nothing.
  void LoadVoucher(int Year, int Month, AnsiString VouId, int Number);
  // The screen's own print buttons and the host's, together.
  void SetPrintEnabled(bool Enabled);
  // Stores the voucher shown (Keep: and posts it) in one transaction; false when nothing was
  // written, with the reason in WriteRefusal. Raises only when the connection cannot be opened or
  // the transaction begun. A new voucher takes the number after the last one entered, read in the
  // transaction: when another user took the number shown meanwhile, Vou_No changes.
  bool SaveVoucher(bool Keep);
  // Why the last save, posting, erasure or un-posting stored nothing; empty after a success.
  AnsiString WriteRefusal;
  // Builds a new voucher from a single-voucher document, read-only, under the next free number of
  // its kind and month. True when it may be stored; otherwise XmlRefusal says why. The document is
  // left active or inactive as it was.
  bool LoadXmlVoucher(TXMLDocument* Document);
  // Why the voucher that LoadXmlVoucher built may not be stored; empty when it may.
  AnsiString XmlRefusal;

  // ---- handlers ----
  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void DataGridKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void WinControlKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void WinControlKeyUp(TObject* Sender, WORD& Key, TShiftState Shift);
  void WinControlChange(TObject* Sender);
  void WinControlEnter(TObject* Sender);
  void BtnSelDateClick(TObject* Sender);
  void FirstButtonClick(TObject* Sender);
  void PriorButtonClick(TObject* Sender);
  void NextButtonClick(TObject* Sender);
  void LastButtonClick(TObject* Sender);
  void BtnSaveClick(TObject* Sender);
  void KeepButtonClick(TObject* Sender);
  // Templates, automatic amounts and printing come with their own features.
  void BtnPrinterClick(TObject* Sender);
  void SaveMacroClick(TObject* Sender);
  void ReadMacroClick(TObject* Sender);
  void SelectDataMenu(TObject* Sender);
  void DataGridMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  // Computes the amount of automatic kind `kind` (0 typed, 1 to 6 balances and the exchange
  // difference, 127 the voucher difference) on the current line and records the kind. 0 when
  // applied; otherwise the line is left as it was: 1 table not open, 2 no current line, 8 nothing
  // to do, 16 account, 17 sub-item, 18 section, 19 currency not resolved, 256 query not opened.
  int CalcAutoData(int kind);

  // Fills HandlerList with the distinct handlers of first lines; `step` goes to the host's loop
  // service before each row.
  void ReadHandlerList(int step);
  // The day picker's callback.
  void DayChanged(int day);

 protected:
  // The period of the loaded voucher is one of the two months after the kind's lock.
  bool PeriodIsOpen() const;
  // Moves the focus to `control`, or makes it the one that gets it when the screen is shown.
  void FocusEditor(TWinControl* control);
  // The lines meet the kind's account rule: with rule 1 (2) a listed account stands on a debit
  // (credit) line, with rule 3 anywhere; a rule without accounts counts as none.
  bool MeetsItemRule();
  // The voucher shown is summarised (its number at or below SumCount): read-only for every user.
  bool Summarised() const { return Vou_No <= SumCount; }
  // Reads the row of the kind Vou_Id into the title, short name, rule, template and lock period
  // (a kind without a row: none of them, and the period of Year and Month counts as locked); found
  // tells whether there was a row, summary gets its offered summary. False when the query failed.
  bool ReadVoucherKind(bool& found, AnsiString& summary);
  // tbErase as the loaded state allows: un-post the last posted voucher of an open month that is
  // not summarised, or erase the last entered one.
  void UpdateEraseButton();

 private:
  // The voucher condition (account set, period, kind, number), the same without the number, and
  // the counter condition (account set, kind, period), added to a query's lines with every value
  // bound.
  void AddVoucherCondition(TADOQuery* query) const;
  void AddMonthCondition(TADOQuery* query) const;
  // Binds :IsYear and :IsMonth of `Query` to the voucher's month.
  void BindPeriod(TADOQuery* Query);
  void AddCounterCondition(TADOQuery* query) const;
  // Both conditions but the number: the kind is `kindColumn` of the table.
  void AddKindMonthCondition(TADOQuery* query, const char* kindColumn) const;
  // Runs one statement on TransQuery under the voucher (counter) condition.
  void ExecForVoucher(const AnsiString& statement);
  void ExecForCounter(const AnsiString& statement);
  // Runs `write` in one transaction on the screen's own connection, keeping the current grid line
  // and closing the connection whatever happens; false, rolled back, when it raises (`undo` then
  // puts back what `write` changed on the screen). A deadlock victim runs once more.
  bool RunWriteTransaction(const std::function<void()>& write, const std::function<void()>& undo = {});
  // The refusal of lines that name a code another user changed or deleted meanwhile (the server
  // refused them by a foreign key), with the server's text after it.
  AnsiString CodeChangedMeanwhile(const AnsiString& serverText);
  // Inside the open transaction: locks the kind's counter row of the month (made first when
  // `create` and it is missing), adding `addEdit` and `addKeep` to its counts, and reads the counts
  // as they were before; false when there is none (the counters then count as 0).
  bool OpenCountersInTransaction(int& editCount, int& keepCount, int& sumCount, bool create, int addEdit = 0,
                                 int addKeep = 0);
  // The balance of the lines themselves, not of the footer: why they may not be stored, or empty.
  AnsiString LinesBalanceRefusal();
  // Inside the open transaction: the voucher's day lies between `first` and `last`, the days of the
  // vouchers stored before and after the number it goes in under; refuses the write otherwise.
  void CheckDayAgainstNeighbours(int first, int last);
  // Inside the open transaction, with the counter row locked: why the voucher may no longer be
  // written, or empty. A summarised voucher (dbSum: SumCount as it stands now) is never written;
  // saving and posting (checkLock) also need the month still open under the kind's lock as it
  // stands now. Closes TransQuery.
  AnsiString SummaryRefusal(int dbSum, bool checkLock);
  // Inside the open transaction: the voucher's stored rows are still those the screen loaded (or
  // last wrote), and with `neighbourDays` its day fits between its neighbours' (checked first);
  // refuses the write otherwise. Leaves the rows read open on TransQuery.
  void CheckStoredRows(bool neighbourDays);
  // The statement of that reading on TransQuery, not yet opened.
  void SetStoredRowsRead(bool neighbourDays);
  // Inside the open transaction: takes the voucher's stored lines back out of the balances (a
  // posted voucher that changes or is un-posted). Closes TransQuery.
  void ReverseStoredBalances();
  // Steps of a save inside the transaction; `written` gets the stored rows as they now are.
  // Raises to refuse.
  void WriteVoucher(bool Keep, std::vector<AnsiString>& written);
  // The right a save needs and the user lacks, asked when the command runs: "Edit" for changed
  // lines or any save, "Keep" for posting or for changing a posted voucher; empty when none.
  AnsiString SaveRightRefusal(bool Keep);
  // Why SaveVoucher would refuse the lines as they stand, before any transaction; empty when none.
  AnsiString SaveRefusal();
  // The user commands: a message that nothing was stored (`what`: the command's text) and why.
  void ShowNotStored(const AnsiString& what);
  // The user command's notice that a new voucher went in under another number than it showed.
  void ShowNumberTaken(int shown);
  // What moved a new voucher from number `shown` to `now`: others entered the numbers between, or
  // erased them.
  static AnsiString NumberMovedText(int shown, int now);
  // Every road to a new voucher (the selection dialog, Next from the last voucher, moving on after
  // a save): loads `number` as a new voucher; when it is no longer the next free number (taken or
  // erased by another user meanwhile), loads the next free one instead and says so.
  void LoadNewVoucher(int number);
  // One reading of LoadVoucher.
  void LoadVoucherOnce(int Year, int Month, const AnsiString& VouId, int Number);
  // The statements on ADOQuery that read the month's counters and the neighbours' days.
  void SetCounterRead();
  void SetNeighbourRead();
  // The text of one stored row as the screen compares it: Rec_No and every column a save writes.
  static AnsiString StoredRowText(TDataSet* rows);
  // The same from the row's fields of those columns (StoredRowFields), found once for many rows.
  static std::vector<TField*> StoredRowFields(TDataSet* rows);
  static AnsiString StoredRowText(const std::vector<TField*>& fields);
  // The committed rows of the voucher, read on the host's connection.
  void ReadStoredRows();
  static int IntOfText(const AnsiString& text, int def);
  // The attachment count shown (0 for an empty editor).
  int OriginalCount() const;

  // ---- templates (VoucherformatsMacros.cpp) ----
  // The dialog's caption (after `button`), account set, kind, period, query and data service.
  void PrepareMacroDialog(TMacroDialog* dialog, TSpeedButton* button);
  // ADOQuery's statement for the kind's template `code`.
  void OpenMacroRow(const AnsiString& code);
  // The lines whose account resolved, in line order, as a template keeps them.
  std::vector<TMacroRow> MacroRowsOfLines();
  // Stores the lines under `code` (inserted or replaced); a code or name too wide is refused.
  void StoreTemplate(const AnsiString& code, const AnsiString& name);
  // Replaces the lines by those of template `code` and records `period` as its ReadMonth.
  void ReadTemplate(const AnsiString& code, int period);
  // Appends the voucher lines of one template line ("*" expanded); the record number of a
  // difference line (kind 127), else 0.
  int AppendMacroRow(const TMacroRow& row);
  void AppendTemplateLine(const TMacroRow& row, bool compute);
  // The account is kept by currency (ledger 1 or 2) and `curr` is not the home currency.
  bool IsExchangeAccount(const AnsiString& item, const AnsiString& curr);
  // The latest rate of `curr` at or before the voucher's month; 1 when there is none or it is 0.
  Currency LatestRate(const AnsiString& curr);
  // The (sub-item, section) entries of the template line's account that hold a balance in the
  // voucher's month worth clearing: not zero after the cut to cents (for an exchange line: the
  // exchange difference at `rate`). Grouped by the dimensions that expand (bySub, bySec), each
  // pair on its own, so that entries netting to zero over the other dimension are not lost; a
  // fixed code of the other dimension restricts. In code order, sub-items outer.
  std::vector<std::pair<AnsiString, AnsiString>> EntriesWithBalance(const TMacroRow& row, bool bySub, bool bySec,
                                                                    bool exchange, Currency rate);

  // The rows the screen loaded or last wrote, as StoredRowText gives them.
  std::vector<AnsiString> StoredRows;
};

extern TVoucherFormat* _VoucherFormat;
