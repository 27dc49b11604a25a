#pragma once
// The posting-code dialog "财务接口科目编码": other modules of the suite, through the host, pick a
// posting target of this ledger (an account and, where the account uses them, a sub-item, a
// section and a currency) and get it back as one posting code (see Codetexts.h).
//
// Lifetime: one call of the host's picker export: created, preset with SetCoding, shown modally,
// read with GetCoding and deleted. Deleting it runs OnDestroy (FormDestroy frees the account
// flags) during the form's destruction.
#include <memory>

#include "ado/ADODB.h"
#include "frame/Userforms.h"
#include "rtl/Strings.h"
#include "vcl/ComboBoxEx.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TItemInterface : public TForm {
 public:
  // The owner is a TUserForm whose host services are filled; FormCreate runs once the object is
  // complete. Made through Create<TItemInterface>(owner).
  explicit TItemInterface(TComponent* Owner);

  // Form description, in declared order.
  TComboBox* ItemList = nullptr;
  TComboBoxEx* Sub_Id = nullptr;
  TComboBoxEx* Sec_Id = nullptr;
  TComboBoxEx* Curr_Id = nullptr;
  TLabel* LabelCurrency = nullptr;
  TLabel* LabelSection = nullptr;
  TLabel* LabelSubItem = nullptr;
  TLabel* LabelItem = nullptr;
  TButton* BtnOk = nullptr;
  TButton* BtnCancel = nullptr;
  TADOQuery* ADOQuery = nullptr;

  int FolderImage = 0;
  int ItemImage = 0;
  // Three name=value lines per posting account: "<Id>.Ledger=<kind>", "<Id>.SubItem=1|0",
  // "<Id>.Section=1|0".
  std::unique_ptr<TStringList> AccountFlags;
  // Restricts the three code boxes to posting entries, without " [全部]". Set it after creation
  // and before SetCoding.
  bool PostingOnly = false;

  // Presets the lists from a posting code.
  void SetCoding(AnsiString code);
  // The posting code of the current choice.
  AnsiString GetCoding();

  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void ItemListChange(TObject* Sender);
  void SubItemChange(TObject* Sender);

 private:
  TUserForm* Host() const;
  void FillCodeList(TComboBoxEx* box, const AnsiString& account, const char* table);
  static AnsiString SelectedCaption(TComboBoxEx* box);
  static void SelectByCode(TComboBoxEx* box, const AnsiString& code);
};
