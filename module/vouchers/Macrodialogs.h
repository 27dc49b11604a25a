#pragma once
// Voucher templates (凭证宏): the template dialog, which lists, chooses and erases the templates of
// one voucher kind, and the text of a template's lines as QM_A_MACRO's DataRows keeps it.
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
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/ListView.h"
#include "vcl/StdCtrls.h"

// ---- the DataRows text ----
//
// Lines "name=value", each followed by CR LF. For the saved lines i = 1 .. n, in order, the keys
// "Item.i", "SubItem.i", "Section.i", "Currency.i" (each left out when its code is empty; Item
// always written) and "DataMark.i" (the automatic-amount kind, always written); then "RowCount=n"
// as the very last line. Numbers are plain decimals without sign or leading zeros.

// One saved voucher line of a template.
struct TMacroRow {
  int Index = 0;  // i of the text it was read from; the writer numbers the rows afresh
  AnsiString Item;
  AnsiString Sub_Id;  // may be "*": every sub-item with a balance
  AnsiString Sec_Id;  // may be "*": every section with a balance
  AnsiString Curr_Id;
  int Macro_Id = 0;
};

// The text of `Rows`, numbered 1, 2, … in their order.
AnsiString WriteMacroDataRows(const std::vector<TMacroRow>& Rows);

// The rows of a template text: i = 1 .. RowCount (not a number or missing: 0), taking only the
// numbers for which an "Item.i" line exists, in order. Names are found without regard to case and
// the first line of a name holds its value; a missing key reads as empty, a DataMark that is no
// number or not one of 0 to 6 and 127 reads as 0. Damaged or foreign texts never raise, and the
// cost follows the text's length, not its RowCount.
std::vector<TMacroRow> ReadMacroDataRows(const AnsiString& Text);

// The kinds a line's automatic amount can have (Macro_Id): 0 typed, 1 to 6 balances and the
// exchange difference, 127 the voucher difference.
bool IsMacroKind(int Kind);

// ---- the dialog ----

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
