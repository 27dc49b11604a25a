#pragma once
// Voucher templates (凭证宏): the template dialog, which lists, chooses and erases the templates of
// one voucher kind. The text of a template's lines is shared/Macrotexts.h.
//
// The dialog has two modes, set by the voucher screen that creates it: storing (both edits
// writable, the erase button shown, the filter box hidden) and reading (both edits read-only, the
// erase button hidden, the filter box shown; a double click confirms). It reaches the database only
// through the Query and OnOpenDataSet its creator hands it; every code goes to the server as a bound
// value.
//
// Lifetime: the voucher screen creates a dialog for every store or read, with itself as Owner,
// keeps it in _MacroDialog while the handler runs and deletes it at the end of the handler.
#include <functional>
#include <vector>

#include "ado/ADODB.h"
#include "rtl/AnsiString.h"
#include "shared/Macrotexts.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/ListView.h"
#include "vcl/StdCtrls.h"

class TMacroDialog : public TForm {
 public:
  explicit TMacroDialog(TComponent* Owner);
  ~TMacroDialog() override;

  // Form description "MacroDialog", by panel, in declared order.
  TPanel* PanelTop = nullptr;
  TLabeledEdit* Excerpta = nullptr;  // "摘要:" the template's name, at most 36 wide
  TLabeledEdit* Macro_Id = nullptr;  // "编码:" the template's code, at most 4 wide
  TPanel* PanelClient = nullptr;
  TListView* MacroList = nullptr;  // "编码", "摘要"
  TPanel* PanelBottom = nullptr;
  TCheckBox* NotReadOnly = nullptr;  // "只列出本月尚未提取"
  TButton* BtnErase = nullptr;       // "删除"
  TPanel* PanelRight = nullptr;
  TButton* BtnOk = nullptr;      // "确定"
  TButton* BtnCancel = nullptr;  // "取消"

  // Set by the creator before the dialog is shown.
  int Inc = 0;                 // account set whose templates are listed and erased
  int PeriodIndex = 0;         // the voucher's year × 12 + month − 1, for the not-yet-read filter
  AnsiString Vou_Id;           // the voucher kind whose templates are listed
  TADOQuery* Query = nullptr;  // borrowed: the voucher screen's query
  std::function<bool(TCustomADODataSet* DataSet)> OnOpenDataSet;

  // Lists the kind's templates in code order (with the box checked, only those not read in the
  // voucher's period). Sender is not used.
  void NotReadOnlyClick(TObject* Sender);
  // OK is enabled exactly when code and name, trimmed, are both non-empty.
  void MacroDataChange(TObject* Sender);
  // Works on the list's selection, not on Item.
  void MacroListChange(TObject* Sender, TListItem* Item, TItemChange Change);
  void MacroListDblClick(TObject* Sender);
  // Erases the selected template without asking; one that another user erased meanwhile only
  // makes the list be read again.
  void BtnEraseClick(TObject* Sender);

 private:
  void SetKindCondition();
};

extern TMacroDialog* _MacroDialog;
