#pragma once
// The account-and-year dialog of the book screens: the years that have balances, the accounts with
// balances in the chosen year, and for each listed account its ledger kind and whether it keeps
// sub-items and sections (AccountPropertyList: "<code>.Ledger=", "<code>.SubItem=", "<code>.Section=").
// A plain form reaching the host through its owner, which must be a TUserForm whose services are
// filled. The screens derive their own dialogs from it and read, after OK, the ItemList text (code,
// blank, name), the YearList text and AccountPropertyList.
#include "ado/ADODB.h"
#include "rtl/Strings.h"
#include "vcl/Buttons.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TColumnEh;
class TUserForm;

class TZELLedgerOpen : public TForm {
 public:
  explicit TZELLedgerOpen(TComponent* Owner);
  ~TZELLedgerOpen() override;

  // Form description, in declared order.
  TBitBtn* BtnOk = nullptr;
  TBitBtn* BtnCancel = nullptr;
  TComboBox* ItemList = nullptr;
  TLabel* LabelItem = nullptr;
  TLabel* AccountYear = nullptr;
  TComboBox* YearList = nullptr;
  TLabel* LabelYear = nullptr;
  TADOQuery* ADOQuery = nullptr;
  TStringList* AccountPropertyList = nullptr;

  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  // Lists the accounts with balances in the chosen year and their properties.
  void YearListChange(TObject* Sender);
  // Fills a grid column bound to Vou_Id with the voucher kinds: codes as keys, short names (or the
  // first two characters of the name) as the texts shown.
  void FillVoucherPickList(TColumnEh* Column);

  // The account code of the chosen entry (its text up to the first blank).
  AnsiString ChosenItemCode() const;

 protected:
  TUserForm* Host() const;
};

extern TZELLedgerOpen* _ZELLedgerOpen;

// The text of an account entry up to its first blank ("1001 现金" gives "1001").
AnsiString AccountCodeOf(const AnsiString& entry);

// The parts the year dialogs of the books share: a label, an OK or Cancel button, the bold year
// box, and the years of a query's IsYear column offered with this year, `preferred` chosen (else
// the last entry), a tab stop only with more than one year.
TLabel* AddDialogLabel(TForm* dialog, const char* name, const char* caption, int left, int top);
TBitBtn* AddDialogButton(TForm* dialog, const char* name, const char* caption, int result, int left, int top);
TComboBox* AddYearBox(TForm* dialog, int left, int top);
void OfferYears(TComboBox* years, TADOQuery* query, bool opened, int preferred);
