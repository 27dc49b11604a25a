#pragma once
// The account picker: bound to one grid whose rows carry an account (Item), sub-item (Sub_Id),
// section (Sec_Id) and currency (Curr_Id). It drops a stay-on-top tree of codes under the current
// cell, writes the chosen code into the row and fills the row's names, flags, ledger kind, unit or
// currency name and exchange rate from the codes (the row fill, also called without the tree by
// the voucher loaders, the XML import, the templates, the opening balances and the report grid).
//
// Entry mode (data-entry grids): class entries cannot be chosen, codes that do not exist show
// "???", an account with exactly one posting sub-item or section gets it by default, and the
// currency tree has no "*" entry. Report mode (the report designer's definition grid): class
// sub-items, sections and currencies may be chosen, "*" stands for all entries, codes that do not
// exist leave the name empty.
//
// Every code and typed text reaches the server as a bound value.
//
// Lifetime: the creator deletes the picker. Should the picker be closed while hidden it frees
// itself (caFree); it leaves its owner's components then, so an owner that keeps a pointer to it
// clears that pointer in its Notification(picker, false), and _ItemDialog is cleared here.
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "accounts/Codetexts.h"
#include "ado/ADODB.h"
#include "db/DataSource.h"
#include "dbctrls/DBGridEh.h"
#include "frame/Userforms.h"
#include "vcl/Forms.h"
#include "vcl/TreeView.h"

// The statement of a currency's exchange rates (`:Id`) in force in a period, newest first: the
// months of `year` up to `month` and the years before, or with month 0 only the years before.
std::vector<AnsiString> LatestRateLines(int inc, int year, int month);

// The marks of a line's RowDone: the bit of a code is set while the row fill could not resolve it,
// so a line whose codes all resolved holds 0.
enum TRowDoneBit { rdItem = 0, rdSubItem = 1, rdSection = 2, rdCurrency = 3 };
constexpr int RowDoneMask(TRowDoneBit bit) { return 1 << bit; }

class TItemDialog : public TForm {
 public:
  // Creates the form with that owner (a TUserForm whose host services are filled) and binds the
  // grid; FormCreate runs once the object is complete. Made through Create<TItemDialog>(owner, grid).
  TItemDialog(TComponent* Owner, TDBGridEh* grid);
  ~TItemDialog() override;

  // Form description.
  TTreeView* ItemTree = nullptr;
  TADOQuery* ADOQuery = nullptr;
  TDataSource* DataSource1 = nullptr;

  // State, in declared order.
  int Inc = 0;
  int ItemImage = 0;
  int FolderImage = 0;
  bool ItemChosen = false;
  AnsiString OpenField;
  TDataSet* TargetDataSet = nullptr;
  TDBGridEh* Grid = nullptr;
  int RateYear = 0;
  int RateMonth = 0;
  bool EntryMode = false;
  bool MultiCurrency = false;
  AnsiString BaseCurrId;
  AnsiString BaseCurrName;
  std::function<bool(TCustomADODataSet* DataSet)> OnOpenDataSet;
  std::function<TColor(TUserColor Color)> OnGetColor;
  std::function<bool(TField* Field)> OnFieldAsBool;

  // Fills and shows the tree of `field` ("Item", "Sub_Id", "Sec_Id", "Curr_Id") under the grid's
  // current cell; `account` restricts sub-items and sections, `text` filters and selects.
  void ShowTree(TDBGridEh* grid, AnsiString field, AnsiString account, AnsiString text);

  // Column events of the bound grid.
  void EditButtonClick_Item(TObject* Sender, bool& Handled);
  void EditButtonClick_SubItem(TObject* Sender, bool& Handled);
  void EditButtonClick_Section(TObject* Sender, bool& Handled);
  void EditButtonClick_Curr(TObject* Sender, bool& Handled);
  void UpdateData_Item(TObject* Sender, AnsiString& Text, Variant& Value, bool& UseText, bool& Handled);
  void UpdateData_SubItem(TObject* Sender, AnsiString& Text, Variant& Value, bool& UseText, bool& Handled);
  // Draws the code cells that do not apply to the row's account in the read-only colours (report grid).
  void DataGridDrawColumnCell(TObject* Sender, const TRect& Rect, int DataCol, TColumnEh* Column, TGridDrawState State);

  // Row fill on the current record of `ds` (in insert or edit state). Each returns true when its
  // code resolved (FillData_Item: the account exists as a posting account).
  bool FillData_Item(TDataSet* ds);
  // The codes of many lines (the fields Item, Sub_Id and Sec_Id of every row of `lines`: a
  // voucher's lines as it loads, the openings as they open) read in one statement per table, and
  // `lines` back on its first row. Until ForgetCodes the fills take the posting accounts, sub-items
  // and sections found there instead of reading each alone; a code not found there, or of a table
  // whose read failed, is read alone.
  void ReadCodesOf(TDataSet* lines);
  // The same for the codes of lines that are not rows yet (a document's lines), in line order.
  void ReadCodes(const std::vector<AnsiString>& items, const std::vector<AnsiString>& subs,
                 const std::vector<AnsiString>& secs);
  void ForgetCodes();
  bool FillData_SubItem(TDataSet* ds);
  bool FillData_Section(TDataSet* ds);
  bool FillData_Curr(TDataSet* ds);
  // Clears (done) or sets one bit of RowDone (a TRowDoneBit).
  void SetRowDone(TDataSet* ds, int bit, bool done);
  // Buttons and read-only state of the code columns for the grid's current record.
  void SetColumnsState(TDBGridEh* grid);

  // Form and tree events.
  void FormCreate(TObject* Sender);
  void FormDeactivate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormKeyPress(TObject* Sender, char& Key);
  void ItemTreeCollapsed(TObject* Sender, TTreeNode* Node);
  void ItemTreeExpanded(TObject* Sender, TTreeNode* Node);
  void SelectItemDblClick(TObject* Sender);

 private:
  // What FillData_Item takes of a posting account.
  struct TAccountRow {
    AnsiString Name;
    bool IsSub = false;
    bool IsSec = false;
    int Ledger = 0;
  };
  // What FillSubCode takes of a sub-item or a section.
  struct TSubCodeRow {
    bool IsClass = false;
    AnsiString Name;
    AnsiString Notes;
  };
  using TSubCodes = std::map<std::pair<AnsiString, AnsiString>, TSubCodeRow>;  // by account and code
  // While ReadCodesOf holds.
  std::optional<std::map<AnsiString, TAccountRow>> FAccounts;
  std::optional<TSubCodes> FSubItems, FSections;
  // The posting account of `code`, from ReadCodesOf's rows or read alone; false when none.
  bool ReadAccount(const AnsiString& code, TAccountRow& row);
  bool ReadSubCode(const char* table, const AnsiString& account, const AnsiString& code, TSubCodeRow& row);
  TAccountRow AccountOfLookup();
  TSubCodeRow SubCodeOfLookup();
  // The sub-codes of `table` for the accounts and codes named, in one statement; none when it fails.
  std::optional<TSubCodes> ReadSubCodes(const char* table, const std::vector<AnsiString>& accounts,
                                        const std::vector<AnsiString>& codes);
  // Runs `lines` on ADOQuery through the host with the named values bound; true when a row came
  // back (a query that did not open reads as one without rows).
  bool OpenLookup(const std::vector<AnsiString>& lines, const std::vector<std::pair<AnsiString, Variant>>& values);
  void CloseLookup();
  // The lookup of one sub-item or section column (FillData_SubItem, FillData_Section).
  bool FillSubCode(TDataSet* ds, const char* table, const char* codeField, const char* nameField, int bit,
                   bool withUnit);
  // The one posting entry of `table` for the account, or empty when it has none or several.
  AnsiString SingleEntry(const char* table, const AnsiString& account);
  // A typed code that its column cannot hold is no code: it never resolves.
  static bool FitsField(TField* field, const AnsiString& text);
  // A code typed into a code column goes into `field`, or, when it does not fit, nothing (Handled).
  void SetTypedCode(TField* field, const Variant& Value, bool& Handled);
  // After a typed code: a `resolved` row closes the dialog and the focus moves on, the row back in
  // edit; otherwise the row is posted, `showTree` offers the choice and the row is edited again.
  void FinishTypedCode(TDataSet* ds, bool resolved, const std::function<void()>& showTree);
  void PlaceUnderCell(TDBGridEh* grid);
  void CallAfterScroll(TDataSet* ds);
};

// The codes of a screen's lines read at once (TItemDialog::ReadCodesOf) while the lines are filled.
class TCodesRead {
 public:
  TCodesRead(TItemDialog* dialog, TDataSet* lines) : FDialog(dialog) { FDialog->ReadCodesOf(lines); }
  TCodesRead(TItemDialog* dialog, const std::vector<AnsiString>& items, const std::vector<AnsiString>& subs,
             const std::vector<AnsiString>& secs)
      : FDialog(dialog) {
    FDialog->ReadCodes(items, subs, secs);
  }
  ~TCodesRead() { FDialog->ForgetCodes(); }
  TCodesRead(const TCodesRead&) = delete;
  TCodesRead& operator=(const TCodesRead&) = delete;

 private:
  TItemDialog* FDialog;
};

// The report designer's picker (report mode), kept by the host data interface; cleared when that
// picker is freed.
extern TItemDialog* _ItemDialog;
