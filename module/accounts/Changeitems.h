#pragma once
// The two small dialogs of the chart of accounts' code changes: the new code of an account, a
// sub-item or a section ("更改编码"), and the entry that receives an account's records when its
// sub-items or sections are switched on ("会计科目已经使用 ...").
#include <functional>

#include "rtl/AnsiString.h"
#include "vcl/Buttons.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TChangeItemDialog : public TForm {
 public:
  explicit TChangeItemDialog(TComponent* Owner);

  // Form description, in tab order.
  TBitBtn* BtnOk = nullptr;
  TBitBtn* BtnCancel = nullptr;
  TLabeledEdit* NewItem = nullptr;
  TLabeledEdit* OldItem = nullptr;
  TLabeledEdit* ItemName = nullptr;

  // Whether a typed text is acceptable as the new code; set by the creator before the first showing.
  std::function<bool(const AnsiString& Code)> OnCheckCode;

  void NewItemChange(TObject* Sender);
  void FormShow(TObject* Sender);
};

class TUpgradeDialog : public TForm {
 public:
  explicit TUpgradeDialog(TComponent* Owner);

  // Form description, in tab order.
  TLabeledEdit* ItemId = nullptr;
  TLabeledEdit* ItemName = nullptr;
  TLabeledEdit* ItemNotes = nullptr;
  TBitBtn* BtnOk = nullptr;
  TBitBtn* BtnCancel = nullptr;
  TLabel* LabelNote = nullptr;

  void DataChange(TObject* Sender);
};
