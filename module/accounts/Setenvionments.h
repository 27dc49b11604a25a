#pragma once
// The module's settings dialog: for four ledger layouts, the spreadsheet template file and the
// sheet in it that the account books print into; each sheet box offers the sheets of the file
// chosen beside it, and takes a typed name too. The choice is kept in the host's settings store as
// the module value "ZELModule.LedgerFormat", a text of name=value lines; lines of other names stay
// as they are, in their places.
#include <memory>

#include "frame/Userforms.h"
#include "rtl/Strings.h"
#include "vcl/PageControl.h"
#include "vcl/StdCtrls.h"

// The key of the module value and the names of its lines.
namespace ledgerformat {
extern const char* const SettingKey;  // "ZELModule.LedgerFormat"
extern const char* const DetailedFileName;
extern const char* const DetailedSheet;
extern const char* const StockFileName;
extern const char* const StockSheet;
extern const char* const ColumnarFileName;
extern const char* const ColumnarSheet;
extern const char* const GeneralFileName;
extern const char* const GeneralSheet;
}  // namespace ledgerformat

class TSetEnvionment : public TUserForm {
 public:
  // Made through Create<TSetEnvionment>(Owner) (the launcher SetEnvionmentForm, which shows it
  // modally and deletes it).
  explicit TSetEnvionment(TComponent* Owner);

  // Form description, in tab order.
  TPageControl* PageControl = nullptr;
  TTabSheet* LedgerSheet = nullptr;
  TLabel* LabelKind = nullptr;
  TLabel* LabelFile = nullptr;
  TLabel* LabelSheet = nullptr;
  TLabel* LabelDetailed = nullptr;
  TComboBox* DetailedFileName = nullptr;
  TComboBox* DetailedSheet = nullptr;
  TLabel* LabelStock = nullptr;
  TComboBox* StockFileName = nullptr;
  TComboBox* StockSheet = nullptr;
  TLabel* LabelColumnar = nullptr;
  TComboBox* ColumnarFileName = nullptr;
  TComboBox* ColumnarSheet = nullptr;
  TLabel* LabelGeneral = nullptr;
  TComboBox* GeneralFileName = nullptr;
  TComboBox* GeneralSheet = nullptr;
  TButton* BtnOk = nullptr;
  TButton* BtnCancel = nullptr;

  // The lines of the module value as read when the dialog was made.
  std::unique_ptr<TStringList> FormatList;

  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void BtnOkClick(TObject* Sender);
  void ComboBoxChange(TObject* Sender);

  void BtnCancelClick(TObject* Sender);

 private:
  struct TLedgerRow {
    TComboBox* File;
    TComboBox* Sheet;
    const char* FileKey;
    const char* SheetKey;
  };
  // The four rows in the order of the dialog.
  std::vector<TLedgerRow> Rows() const;
  // Fills the row's sheet box with the sheets of its file; a file chosen by the user whose sheets
  // do not hold the sheet named in the box proposes its first sheet.
  void FillSheets(const TLedgerRow& row, bool proposeFirst);
};

extern TSetEnvionment* _SetEnvionment;

extern "C" {
// Shows the settings dialog modally, owned by Owner, and deletes it; returns null.
TForm* SetEnvionmentForm(TComponent* Owner);
}
