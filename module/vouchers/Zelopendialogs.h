#pragma once
// The period dialog: a small modal dialog in which a screen asks for an accounting year and month.
// A plain form, not a screen: it reaches the host's services through its owner, which must be a
// TUserForm whose services are filled. A screen creates it once (Create<TZELOpenDialog>(screen))
// and shows it on every Open; the boxes keep the last choice between showings.
//
// After ShowModal returns mrOk the period is the text of YearList and MonthList's ItemIndex + 1.
// The voucher selection and account summary dialogs derive from it and reuse FormCreate, Inc,
// OnOpenDataSet and ADOQuery.
#include <functional>

#include "ado/ADODB.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TZELOpenDialog : public TForm {
 public:
  explicit TZELOpenDialog(TComponent* Owner);

  // Form description, in declared order.
  TLabel* AccountMonth = nullptr;
  TButton* BtnOk = nullptr;
  TButton* BtnCancel = nullptr;
  TADOQuery* ADOQuery = nullptr;
  TComboBox* YearList = nullptr;
  TComboBox* MonthList = nullptr;
  TLabel* LabelYear = nullptr;
  TLabel* LabelMonth = nullptr;

  // The owner's account set and its dataset service.
  int Inc = 0;
  std::function<bool(TCustomADODataSet* DataSet)> OnOpenDataSet;

  // Caption, account set, the proposed period (the month after the newest lock of any voucher
  // kind) and the years that hold vouchers, this year, the year of the first open month and the
  // books' first year (so a set whose books start before this year can be read before its first
  // voucher).
  void FormCreate(TObject* Sender);
  // Enter moves on to the next control, as Tab does.
  void WinControlKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
};

extern TZELOpenDialog* _ZELOpenDialog;

// A label of a dialog's form description, owned by the dialog, on `parent`.
TLabel* AddDialogLabel(TForm* dialog, TWinControl* parent, const char* name, const char* caption, int left, int top,
                       int width = 40);

// Adds `year` to a year list that lacks it, before the first listed year after it.
void OfferYear(TStrings* years, int year);

// The screen a dialog of the vouchers serves: its owner, which must be a TUserForm.
class TUserForm;
TUserForm* DialogHost(TComponent* dialog);
