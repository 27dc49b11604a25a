#pragma once
// The screen "货币代码": the currencies of the current account set (QM_A_CURRENCY) and, per
// currency, its exchange rates by month (QM_A_CURRRATE). A tree on the left holds a root node
// (the currency list) and one node per currency (its rates). The first currency entered is the
// home currency: it has no rates and cannot be deleted.
#include "accounts/Codescreens.h"
#include "ado/ADODB.h"
#include "db/DataSource.h"
#include "dbctrls/DBGridEh.h"
#include "frame/Userforms.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/TreeView.h"

class TCurrencyCode : public accounts::TCodeScreen {
 public:
  // Made through Create<TCurrencyCode>(Owner) (the launcher CurrencyCodeForm).
  explicit TCurrencyCode(TComponent* Owner);

  // Form description, in declared order.
  TDBGridEh* EditGrid = nullptr;
  TDataSource* DataSource1 = nullptr;
  TTreeView* ItemTree = nullptr;
  TSplitter* Splitter = nullptr;
  TPanel* PanelRate = nullptr;
  TPanel* PanelTop = nullptr;
  TLabel* LabelCurrency = nullptr;
  TDBGridEh* RateGrid = nullptr;
  TADOTable* CodeTable = nullptr;
  TADOTable* RateTable = nullptr;
  TDataSource* DataSource2 = nullptr;

  // CurrentGrid is EditGrid (the currencies) or RateGrid (the rates of one currency).
  // Id of the home currency, kept current after every change of the currency list.
  AnsiString BaseCurrId;

  void OpenClick() override;
  void SaveClick() override;
  void AppendClick() override;
  void InsertClick() override;
  void CancelClick() override;
  void DeleteClick() override;
  void PrinterClick() override;
  void PreviewClick() override;
  void PrintGrid(bool preview);

  void FormCreate(TObject* Sender);
  void ItemTreeChange(TObject* Sender, TTreeNode* Node);
  void ADODataSetAfterCancel(TDataSet* DataSet);
  void ADODataSetAfterInsert(TDataSet* DataSet);
  void ADODataSetAfterEdit(TDataSet* DataSet);
  void ADODataSetAfterPost(TDataSet* DataSet);
  void ADODataSetAfterScroll(TDataSet* DataSet);
  void ADODataSetDeleteError(TDataSet* DataSet, EDatabaseError& E, TDataAction& Action);
  void ADODataSetPostError(TDataSet* DataSet, EDatabaseError& E, TDataAction& Action);
  // Rows the server would store but the screens could not use (an empty code, a code with a blank,
  // a blank name, a month outside 1 to 12) are discarded like a row the server refuses.
  void CodeTableBeforePost(TDataSet* DataSet);
  void RateTableBeforePost(TDataSet* DataSet);
  // The currencies need "Edit", their rates "ExRate".
  AnsiString ChangeRefusal(TDataSet* dataSet) override;
  // A code wider than its column would be cut into another code: it is not written.
  void EditGridIdUpdateData(TObject* Sender, AnsiString& Text, Variant& Value, bool& UseText, bool& Handled);

 private:
  TDataSet* CurrentDataSet() const;
  // Whether the current currency row may be deleted: the list is editable and it is not the home
  // currency.
  bool CurrencyDeletable();
};

extern TCurrencyCode* _CurrencyCode;

extern "C" {
// Creates the currencies screen owned by Owner, shows it and returns it.
TForm* CurrencyCodeForm(TComponent* Owner);
}
