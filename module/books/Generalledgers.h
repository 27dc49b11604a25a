#pragma once
// The general ledger (总帐): the catalogue lists the accounts with balances in the year chosen in
// the year dialog; the book tab shows the book of the current account, built from its account
// summaries (QM_A_GENERAL) in pages of 41 lines; the print queue prints ticked accounts' books
// through the general-ledger template, every page, and records no pages.
//
// The screen side uses LedgerTable, BookDataSet, ADOQuery and Book; the print worker OutputTable,
// OutputSource, OutputQuery and the task records. Both read VoucherNames, which is set once in
// FormCreate and never changes afterwards, and the template from the settings at each print.
#include "books/Zelledgers.h"
#include "dbctrls/DBGridEh.h"

class TGeneralOpen;

// Lines of a general-ledger page; line 41 is the carry-out line of a full page.
constexpr int GeneralPageLines = 41;

class TGeneralLedger : public TZELLedger {
 public:
  explicit TGeneralLedger(TComponent* Owner);
  ~TGeneralLedger() override;

  TDBGridEh* BookListGrid = nullptr;
  TDBGridEh* LedgerGrid = nullptr;

  TGeneralOpen* GeneralOpen = nullptr;
  _LedgerStruct* Book = nullptr;
  TStringList* VoucherNames = nullptr;
  int Year = 0;

  void OpenClick() override;
  void RefreshClick() override;

  void AddTask(TDataSet* Catalogue) override;
  void DeleteTask(TListItem* Task) override;
  void PrintCurrent(bool Preview) override;
  int BuildLedger(TADODataSet* Target, TADOQuery* Source, TADOQuery* Query, _LedgerStruct* Book,
                  bool RecordPages) override;
  int OutputToExcel(TDataSet* Table, _LedgerStruct* Book, int Page, bool Preview) override;

  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void PageControlChange(TObject* Sender);
  void DBGridEhDrawColumnCell(TObject* Sender, const TRect& Rect, int DataCol, TColumnEh* Column, TGridDrawState State);
};

extern TGeneralLedger* _GeneralLedger;

// The launcher the host's menu names.
extern "C" TForm* GeneralLedgerForm(TComponent* Owner);
