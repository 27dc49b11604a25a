#pragma once
// The voucher kinds of the current account set (QM_A_VOUCHER, "凭证类型") with their account rule,
// lock period and print template, and the monthly counters of each kind (QM_A_NUMBER). A tree
// holds the root (the kinds grid) and one node per kind (its counters of the chosen year, read-only
// with their sums). While the counters are shown, only printing works on them: Append, Insert and
// Delete stay off, as they would act on the kinds grid, which is hidden.
#include "accounts/Codescreens.h"
#include "ado/ADODB.h"
#include "db/DataSource.h"
#include "dbctrls/DBGridEh.h"
#include "frame/Userforms.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/TreeView.h"

class TVoucherCode : public accounts::TCodeScreen {
 public:
  // Made through Create<TVoucherCode>(Owner) (the launcher VoucherCodeForm).
  explicit TVoucherCode(TComponent* Owner);

  // Form description, in declared order.
  TTreeView* ItemTree = nullptr;
  TSplitter* Splitter = nullptr;
  TDBGridEh* EditGrid = nullptr;
  TDataSource* DataSource1 = nullptr;
  TPanel* PanelVoucher = nullptr;
  TPanel* PanelTop = nullptr;
  TComboBox* YearList = nullptr;
  TLabel* LabelYear = nullptr;
  TLabel* LabelVoucher = nullptr;
  TDBGridEh* NumberGrid = nullptr;
  TDataSource* DataSource2 = nullptr;
  TADOTable* CodeTable = nullptr;
  TADOTable* NumberTable = nullptr;

  // CurrentGrid is EditGrid (the kinds) or NumberGrid (the counters of one kind), whichever is shown.

  void OpenClick() override;
  void SaveClick() override;
  void AppendClick() override;
  void InsertClick() override;
  void CancelClick() override;
  void DeleteClick() override;
  void PrinterClick() override;
  void PreviewClick() override;

  void FormCreate(TObject* Sender);
  void ItemTreeChange(TObject* Sender, TTreeNode* Node);
  void YearListChange(TObject* Sender);
  void ADODataSetAfterInsert(TDataSet* DataSet);
  void ADODataSetAfterCancel(TDataSet* DataSet);
  void ADODataSetAfterEdit(TDataSet* DataSet);
  void ADODataSetAfterPost(TDataSet* DataSet);
  // Refuses a kind whose code is not two wide, whose name is blank, or whose rule or lock month is
  // outside its range: its edits are cancelled and the post aborted, as for a row the server refuses.
  void ADODataSetBeforePost(TDataSet* DataSet);
  // The kinds need "Edit".
  AnsiString ChangeRefusal(TDataSet* dataSet) override;
  void ADODataSetPostError(TDataSet* DataSet, EDatabaseError& E, TDataAction& Action);
  void ADODataSetDeleteError(TDataSet* DataSet, EDatabaseError& E, TDataAction& Action);

 private:
  void PrintNumbers(bool preview);
  TDataSet* CurrentDataSet() const { return CurrentGrid ? CurrentGrid->DataSet() : nullptr; }
  bool KindsShown() const { return CurrentGrid == EditGrid; }
  // The reason a kind cannot be stored; empty for a good one.
  AnsiString CheckKindRow(TDataSet* dataSet) const;

  accounts::TTypedCodeWatch FTypedCodes;
};

extern TVoucherCode* _VoucherCode;

extern "C" {
// Creates the voucher-kinds screen owned by Owner, shows it and returns it.
TForm* VoucherCodeForm(TComponent* Owner);
}
