#pragma once
// The detail balances (明细余额): one account's balance rows of a year (one per sub-item, section
// and currency), narrowed by the dialog, for the chosen month and for the year up to it; a third
// tab lists the posted lines behind the row chosen on either, kept until another row is chosen.
#include "books/Detailscreens.h"
#include "frame/Userforms.h"

class TDetailDataOpen;
class TVoucherView;

class TBalanceQuery : public TUserForm {
 public:
  explicit TBalanceQuery(TComponent* Owner);

  TDBGridEh* DetailGrid = nullptr;
  TADOQuery* ADOQuery1 = nullptr;
  TDataSource* DataSource2 = nullptr;
  TPageControl* PageControl = nullptr;
  TTabSheet* DetailSheet = nullptr;
  TTabSheet* BalanceSheet = nullptr;
  TDataSource* DataSource1 = nullptr;
  TDBGridEh* BalanceGrid = nullptr;
  TTabSheet* MonthSheet = nullptr;
  TADOQuery* ADOQuery2 = nullptr;
  TADOQuery* ADOQuery3 = nullptr;
  TDataSource* DataSource3 = nullptr;
  TDBGridEh* MonthGrid = nullptr;
  TSpeedButton* BtnVoucher = nullptr;
  TDBGridEh* CurrentGrid = nullptr;
  TVoucherView* VoucherView = nullptr;
  AnsiString DetailKey;
  TDetailDataOpen* DetailDataOpen = nullptr;

  void OpenClick() override;
  void RefreshClick() override;
  void PrinterClick() override { PrintGrid(false); }
  void PreviewClick() override { PrintGrid(true); }

  void PrintGrid(bool Preview);
  void LoadDetails(TDBGridEh* Source);
  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void PageControlChange(TObject* Sender);
  void DBGridEhDrawColumnCell(TObject* Sender, const TRect& Rect, int DataCol, TColumnEh* Column, TGridDrawState State);
  void BtnVoucherClick(TObject* Sender);

 private:
  TDBGridEh* AddBalanceGrid(TTabSheet* Sheet, const char* Name, TDataSource* Source, const char* Period,
                            const char* Opening);
  void AddBalanceQuery(TADOQuery* Query, int Opening, const AnsiString& DebitQty, const AnsiString& DebitAmt,
                       int Month);
};

extern TBalanceQuery* _BalanceQuery;

extern "C" TForm* BalanceQueryForm(TComponent* Owner);
