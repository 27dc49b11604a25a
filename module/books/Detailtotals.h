#pragma once
// The detail totals (明细汇总表): one value of the monthly balances (net, debit or credit turnover
// of a month range, or the closing balance of a month) of one account and year, per sub-item,
// section and currency. Foreign-currency, journal and stock accounts get a row per balance row with
// the foreign amount or quantity, the rate or unit price and the amount; the other kinds one amount
// per row, or, when they keep sections, a cross table of sections (or sub-items) by sub-items (or
// sections) with a row total.
#include <map>

#include "books/Detailscreens.h"
#include "frame/Userforms.h"

class TDetailTotalOpen;
class TComboBoxEx;

class TDetailTotal : public TUserForm {
 public:
  explicit TDetailTotal(TComponent* Owner);

  TDBGridEh* SumGrid = nullptr;
  TDataSource* DataSource = nullptr;
  TADOQuery* ADOQuery = nullptr;
  TADODataSet* ADODataSet = nullptr;
  AnsiString ItemCode;
  // The field of each cross-table column by its code, compared byte for byte.
  std::map<AnsiString, AnsiString> ColumnMap;
  TDetailTotalOpen* OpenDialog = nullptr;

  void OpenClick() override;
  void PrinterClick() override { PrintGrid(false); }
  void PreviewClick() override { PrintGrid(true); }

  void FillColumnLists(TColumnEh* Column, TComboBoxEx* Box);
  void PrintGrid(bool Preview);
  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void SumGridDrawColumnCell(TObject* Sender, const TRect& Rect, int DataCol, TColumnEh* Column, TGridDrawState State);

 private:
  TColumnEh* AddTotalColumn(const char* Field, const AnsiString& Title, int Width);
  // A code field with its code and name columns under `Group`; returns the name column.
  TColumnEh* AddCodeColumns(const char* Field, int Size, const char* Group, int CodeWidth, int NameWidth,
                            TComboBoxEx* Box);
  void DefineForeignLayout(int Ledger, bool Sub, bool Sec, const AnsiString& DataTitle);
  void DefineAmountLayout(bool Sub, const AnsiString& DataTitle);
  void DefineCrossLayout(bool SectionRows, const AnsiString& DataTitle);
  void FillUnitColumn(TColumnEh* Column);
  void FillRows(int Ledger, bool Sub, bool Sec, bool SectionRows);
};

extern TDetailTotal* _DetailTotal;

// The quantity and amount expressions of a value kind (0 net, 1 debit, 2 credit turnover, 3 closing
// balance) over the months `first` to `last`, read on the debit side or, with `credit`, the credit
// side. A debit sum over no months is 0.
std::pair<AnsiString, AnsiString> DetailTotalExpressions(int Kind, bool Credit, int First, int Last);

extern "C" TForm* DetailTotalForm(TComponent* Owner);
