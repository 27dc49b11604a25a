#pragma once
// The detail amounts (明细发生额): for one account of a year, narrowed by the dialog's sub-item,
// section and currency, the posted lines of a month range on one tab and, on the other, the
// opening balance and each month's debit and credit turnover and closing balance with their
// directions (借, 贷, 平).
#include "books/Detailscreens.h"
#include "frame/Userforms.h"

class TDetailDataOpen;
class TVoucherView;

class TDetailQuery : public TUserForm {
 public:
  explicit TDetailQuery(TComponent* Owner);

  TDBGridEh* DetailGrid = nullptr;
  TADOQuery* DataQuery = nullptr;
  TDataSource* DetailSource = nullptr;
  TPageControl* PageControl = nullptr;
  TTabSheet* DetailSheet = nullptr;
  TTabSheet* BalanceSheet = nullptr;
  TDataSource* BalanceDataSource = nullptr;
  TDBGridEh* BalanceGrid = nullptr;
  TADOQuery* ADOQuery = nullptr;
  TSpeedButton* BtnVoucher = nullptr;
  TADODataSet* BalanceDataSet = nullptr;
  TVoucherView* VoucherView = nullptr;
  TDetailDataOpen* DetailDataOpen = nullptr;

  void OpenClick() override;
  void RefreshClick() override;
  void PrinterClick() override { PrintGrid(false); }
  void PreviewClick() override { PrintGrid(true); }

  void PrintGrid(bool Preview);
  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void PageControlChange(TObject* Sender);
  void DBGridEhDrawColumnCell(TObject* Sender, const TRect& Rect, int DataCol, TColumnEh* Column, TGridDrawState State);
  void BtnVoucherClick(TObject* Sender);

 private:
  void FillMonthRows(bool Opened);
};

extern TDetailQuery* _DetailQuery;

extern "C" TForm* DetailQueryForm(TComponent* Owner);
