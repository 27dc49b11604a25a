#pragma once
// The detail ledger (明细帐): Open asks for a year and an account and lists the account's books
// (one per sub-item, section and currency with balances, as far as its ledger kind splits by
// them); the book tab shows the current book laid out in pages (BuildLedger, in six layouts by
// ledger kind); the print queue prints ticked books through the spreadsheet templates
// (OutputToExcel), recording the full pages it printed in QM_A_PAGES.
//
// The screen side uses LedgerTable, BookDataSet, ADOQuery, ColumnList and Book; the print worker
// OutputTable, OutputSource, OutputQuery, TaskColumnList, TaskPages and the task records.
// BuildLedger and OutputToExcel tell the two apart by the table they are given.
#include <map>
#include <vector>

#include "books/Zelledgers.h"
#include "dbctrls/DBGridEh.h"

class TDetailLedgerOpen;
class TVoucherView;

// Where a full page of a book ended, and the running sums there: the content of one page record.
struct TLedgerPageEnd {
  int Page_No = 0;
  int IsMonth = 0;
  int IsDay = 0;
  AnsiString Vou_Id;
  int Vou_No = 0;
  int Rec_No = 0;
  bool IsTotal = false;
  Currency Month[10];
  Currency Total[10];
  bool Changed = false;  // differs from the stored record, or none is stored
};

class TDetailLedger : public TZELLedger {
 public:
  explicit TDetailLedger(TComponent* Owner);
  ~TDetailLedger() override;

  TDBGridEh* LedgerGrid = nullptr;
  TSpeedButton* BtnVoucher = nullptr;
  TDBGridEh* BookListGrid = nullptr;

  TStringList* ColumnList = nullptr;
  TStringList* TaskColumnList = nullptr;
  TVoucherView* VoucherView = nullptr;
  TDetailLedgerOpen* DetailLedgerOpen = nullptr;
  _LedgerStruct* Book = nullptr;
  int Year = 0;
  int Ledger = 0;
  AnsiString HomeCurrId;
  AnsiString HomeCurrName;
  AnsiString ItemCode;
  AnsiString ItemText;
  bool HasSubItems = false;
  bool HasSections = false;

  // The worker's record-mode build keeps its page ends here, and its output the last page whose
  // printing returned; RecordPrintedPages then stores the records of the pages printed.
  std::vector<TLedgerPageEnd> TaskPages;
  int TaskPrintedThrough = 0;

  void OpenClick() override;

  void AddTask(TDataSet* Catalogue) override;
  void DeleteTask(TListItem* Task) override;
  void PrintCurrent(bool Preview) override;
  int BuildLedger(TADODataSet* Target, TADOQuery* Source, TADOQuery* Query, _LedgerStruct* Book,
                  bool RecordPages) override;
  int OutputToExcel(TDataSet* Table, _LedgerStruct* Book, int Page, bool Preview) override;
  void RecordPrintedPages(_LedgerStruct* Book) override;
  // Inside the caller's transaction on `Connection`: the records of the printed pages that
  // changed, each replacing whatever records that page of the book had. A failure raises.
  void WritePageRecords(TADOConnection* Connection, _LedgerStruct* Book);

  // Appends the lines that pick one book's rows (year, account, and its code on each dimension
  // the account's books are split by, an empty code as well) with the codes bound as parameters.
  void AddBookFilter(TADOQuery* Query, _LedgerStruct* Book);
  // Copies what the book's output reads of the screen (the voucher kinds' short names) into the
  // book, so that a queued book prints without the screen.
  void KeepVoucherKinds(_LedgerStruct* Target);
  // The page records of the account's books of the year, newest first, and by sub-item.
  struct TPageRecord {
    AnsiString Sub_Id, Sec_Id, Curr_Id;
    int Page_No = 0;
    AnsiString LogonName;
    Variant PrintTime;
  };
  struct TPageRecords {
    std::vector<TPageRecord> All;
    std::map<AnsiString, std::vector<const TPageRecord*>> BySub;
  };
  TPageRecords ReadPageRecords(const AnsiString& inc);
  static const TPageRecord* LastPageOf(const TPageRecords& pages, const _LedgerStruct& book);
  void LoadColumnList(TADOQuery* Query, TStringList* List, const AnsiString& Account);
  void ClearAmountColumns();
  void BuildColumns();

  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void PageControlChange(TObject* Sender);
  void DBGridEhDrawColumnCell(TObject* Sender, const TRect& Rect, int DataCol, TColumnEh* Column, TGridDrawState State);
  void BtnVoucherClick(TObject* Sender);
  void LedgerTableAfterScroll(TDataSet* DataSet) override;

 private:
  // The record of the current catalogue row's book (codes and texts), as a task or the book tab
  // takes it.
  void FillBookFromCatalogue(_LedgerStruct* Target, TDataSet* Catalogue);
  // The dimensions the current account's books are split by, by its ledger kind.
  void MarkBookSplits(_LedgerStruct* Target) const;
  bool ShowsForeignCurrency(const _LedgerStruct* Target) const;
  // The printed pages whose records are new or changed, as a list of numbers ("1, 3"); empty
  // when there are none.
  AnsiString PagesToRecord() const;
  // A printed page whose record is new or changed.
  bool IsPageToRecord(const TLedgerPageEnd& end) const;
};

extern TDetailLedger* _DetailLedger;

// The launcher the host's menu names.
extern "C" TForm* DetailLedgerForm(TComponent* Owner);
