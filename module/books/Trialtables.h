#pragma once
// The trial balance (试算平衡表): for one month of a year, every account with balance rows of that
// year, its opening balance, debit and credit turnover and closing balance, each balance on its
// debit or credit side by its sign; one tab for the month, one for the year up to it. The footers
// total every column; whether debits and credits agree is for the reader to see.
#include "books/Detailscreens.h"
#include "frame/Userforms.h"

class TZELOpenDialog;

class TTrialTable : public TUserForm {
 public:
  explicit TTrialTable(TComponent* Owner);

  TADOQuery* ADOQuery = nullptr;
  TDataSource* DataSource1 = nullptr;
  TDBGridEh* MonthGrid = nullptr;
  TPageControl* PageControl = nullptr;
  TTabSheet* MonthSheet = nullptr;
  TTabSheet* TotalSheet = nullptr;
  TTabSheet* LedgerSheet = nullptr;
  TDBGridEh* TotalGrid = nullptr;
  TDataSource* DataSource2 = nullptr;
  TADODataSet* MonthDataSet = nullptr;
  TADODataSet* TotalDataSet = nullptr;
  int Month = 0;
  TZELOpenDialog* OpenDialog = nullptr;

  void OpenClick() override;
  void RefreshClick() override;
  void PrinterClick() override { PrintPage(false); }
  void PreviewClick() override { PrintPage(true); }

  void PrintPage(bool Preview);
  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void DBGridEhDrawColumnCell(TObject* Sender, const TRect& Rect, int DataCol, TColumnEh* Column, TGridDrawState State);

 private:
  TADODataSet* AddTable(const char* Name);
  TDBGridEh* AddTrialGrid(TTabSheet* Sheet, const char* Name, TDataSource* Source, const char* Opening,
                          const char* Turnover);
};

extern TTrialTable* _TrialTable;

extern "C" TForm* TrialTableForm(TComponent* Owner);
