#pragma once
// The year dialog of the general ledger: the years that have account summaries. A plain form
// reaching the host through its owner (a TUserForm with filled services); the screen sets its
// caption and reads the YearList text after OK.
#include "ado/ADODB.h"
#include "vcl/Buttons.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TGeneralOpen : public TForm {
 public:
  explicit TGeneralOpen(TComponent* Owner);

  // Form description, in declared order.
  TLabel* AccountMonth = nullptr;
  TLabel* LabelYear = nullptr;
  TBitBtn* BtnOk = nullptr;
  TBitBtn* BtnCancel = nullptr;
  TComboBox* YearList = nullptr;
  TADOQuery* ADOQuery = nullptr;

  void FormCreate(TObject* Sender);
};

extern TGeneralOpen* _GeneralOpen;
