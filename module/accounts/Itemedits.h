#pragma once
// The chart of accounts of the current account set: the accounts (QM_A_ITEM) in a tree nested by
// code prefix, and for a posting account its sub-items (QM_A_SUBITEM, "明细科目"), its sections
// (QM_A_SECTION, "分类") and its explanation text. Selecting the root shows every account in one
// grid; selecting an account shows its code and name above a page for each of the three.
//
// The tree is built once, in code order, and then follows the account table: a posted account is
// refreshed or inserted in code order (a new class adopts the accounts that follow it with its
// code as prefix), a deleted one leaves its children one level higher. Each account node carries
// a record (_ZELItemStruct) with the flags of its account, so that pages, titles, switches and code
// checks are decided from the tree.
//
// Entries in use cannot be deleted: UsedItems (accounts with balances, sub-items or sections),
// UsedSubItems and UsedSections (codes of the selected account that occur in its balances). The
// server's keys refuse whatever else still refers to an account.
#include <functional>
#include <memory>
#include <vector>

#include "accounts/Codescreens.h"
#include "ado/ADODB.h"
#include "db/DataSource.h"
#include "dbctrls/DBCtrls.h"
#include "dbctrls/DBGridEh.h"
#include "frame/Userforms.h"
#include "rtl/Strings.h"
#include "vcl/Buttons.h"
#include "vcl/ExtCtrls.h"
#include "vcl/PageControl.h"
#include "vcl/StdCtrls.h"
#include "vcl/TreeView.h"

class TChangeItemDialog;
class TUpgradeDialog;
class TItemEdit;

// The callback handed to the sibling modules: a code text of this ledger in, the same text after
// the change in progress out.
using TTranslateCodeEvent = std::function<AnsiString(const AnsiString& Text)>;
// The export "UpdateInterfaceCode" of a sibling module: the screen, the change's query (closed, on
// the connection whose transaction is open) and the callback. Its statements run in the change's
// transaction; what it raises undoes its own writes only.
using TUpdateInterfaceCode = void (*)(TItemEdit* Screen, TADOQuery* Query, const TTranslateCodeEvent& Translate);

// The record of an account node: the account's flags as stored (texts untrimmed).
struct _ZELItemStruct {
  AnsiString Id;
  bool IsSub = false;
  bool IsSec = false;
  bool IsClass = false;
  // The account had balance rows when the screen was opened; false for accounts added later.
  bool Used = false;
  unsigned char Ledger = 0;
  AnsiString Caption;
  AnsiString Kind;
};

class TItemEdit : public accounts::TCodeScreen {
 public:
  // Made through Create<TItemEdit>(Owner) (the launcher ItemEditForm).
  explicit TItemEdit(TComponent* Owner);

  // Form description, in declared order.
  TTreeView* ItemTree = nullptr;
  TSplitter* Splitter = nullptr;
  TDBGridEh* ItemGrid = nullptr;
  TDataSource* DataSource1 = nullptr;
  TPanel* PanelSub = nullptr;
  TPanel* PanelItem = nullptr;
  TLabel* LabelItemCode = nullptr;
  TLabel* LabelItemName = nullptr;
  TPageControl* PageControl = nullptr;
  TTabSheet* SubItem = nullptr;
  TPanel* PanelSubItem = nullptr;
  TCheckBox* UseSubItem = nullptr;
  TLabel* LabelUseSub = nullptr;
  TDBGridEh* SubItemGrid = nullptr;
  TDataSource* DataSource2 = nullptr;
  TTabSheet* Section = nullptr;
  TPanel* PanelSection = nullptr;
  TCheckBox* UseSection = nullptr;
  TLabel* LabelUseSec = nullptr;
  TDBGridEh* SectionGrid = nullptr;
  TDataSource* DataSource3 = nullptr;
  TTabSheet* ItemExplain = nullptr;
  TDBMemo* ItemNotes = nullptr;
  TSpeedButton* BtnChange = nullptr;
  TADOTable* ItemTable = nullptr;
  TADOTable* SubItemTable = nullptr;
  TADOTable* SectionTable = nullptr;
  TADOConnection* ADOTrans = nullptr;
  TADOQuery* ADOQuery = nullptr;

  // State, in declared order (the tree's images, RootNode, CurrentNode and CurrentGrid, which is
  // ItemGrid, SubItemGrid or SectionGrid, are TCodeScreen's).
  std::unique_ptr<TStringList> UsedItems;
  std::unique_ptr<TStringList> UsedSubItems;
  std::unique_ptr<TStringList> UsedSections;
  std::unique_ptr<TStringList> WorkList;
  std::unique_ptr<TStringList> InterfaceModules;
  unsigned char ChangeKind = 255;
  AnsiString ChangeItem;
  AnsiString OldCode;
  AnsiString NewCode;
  TChangeItemDialog* ChangeDialog = nullptr;
  TUpgradeDialog* UpgradeDialog = nullptr;
  void* InterfaceCodeProc = nullptr;

  // Toolbar commands.
  void OpenClick() override;
  void SaveClick() override;
  void AppendClick() override;
  void InsertClick() override;
  void CancelClick() override;
  void DeleteClick() override;
  void PrinterClick() override;
  void PreviewClick() override;

  // Event handlers.
  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void ItemTreeChange(TObject* Sender, TTreeNode* Node);
  void PageControlChange(TObject* Sender);
  void UseSubItemClick(TObject* Sender);
  void UseSectionClick(TObject* Sender);
  void DBGridEhDrawColumnCell(TObject* Sender, const TRect& Rect, int DataCol, TColumnEh* Column, TGridDrawState State);
  void ADODataSetAfterCancel(TDataSet* DataSet);
  void ADODataSetAfterEdit(TDataSet* DataSet);
  void ADODataSetAfterInsert(TDataSet* DataSet);
  void ADODataSetAfterPost(TDataSet* DataSet);
  void ADODataSetAfterScroll(TDataSet* DataSet);
  // Refuses a row that no table of the chart may hold (see CheckEntryRow): its edits are
  // cancelled and the post aborted, as for a row the server refuses.
  void ADODataSetBeforePost(TDataSet* DataSet);
  // The accounts need "Item", their sub-items "SubItem" and sections "Section".
  AnsiString ChangeRefusal(TDataSet* dataSet) override;
  void ADODataSetPostError(TDataSet* DataSet, EDatabaseError& E, TDataAction& Action);
  void ADODataSetDeleteError(TDataSet* DataSet, EDatabaseError& E, TDataAction& Action);
  // The code change of the account, sub-item or section on view.
  void BtnChangeClick(TObject* Sender);

  // Code changes (Itemcodechanges.cpp). Every one is all or nothing on ADOTrans.
  // Whether `Code` may replace the code on view: no blank, not empty nor zeros only, and for an
  // account not a code that exists (which includes the old one).
  bool CheckNewCode(const AnsiString& Code);
  // Re-points one table from OldCode to NewCode (account change, inside its transaction).
  void RenameItemInTable(const AnsiString& TableName);
  // Moves everything `Account` keeps under `OldCode` in the column `Field` ("Sub_Id" or "Sec_Id") to
  // `NewCode`, merging balance rows that meet; false when nothing was committed (also for equal codes).
  bool MoveSubCode(const AnsiString& Field, const AnsiString& Account, const AnsiString& OldCode,
                   const AnsiString& NewCode);
  // Templates and sibling modules, inside the change's transaction.
  void UpdateLinkedCodes(TADOQuery* Query);
  // A code text (lines of "[prefix,]account.sub.section.currency") after the change in progress.
  AnsiString TranslateCode(const AnsiString& Text);

  // The tree. Callers pass RootNode as the parent; the account table's current row gives the
  // name and flags.
  void SetItemNodeData(TTreeNode* Node, const AnsiString& Id);
  void InsertItemNode(TTreeNode* Parent, const AnsiString& Id);
  bool UpdateItemNode(TTreeNode* Parent, const AnsiString& Id);
  void DeleteItemNode(TTreeNode* Parent, const AnsiString& Id);
  // After an account's code changed from oldId to the current row's code: the node is taken out
  // and inserted again in code order, keeping its Used mark, so no account has two nodes.
  void ReplaceItemNode(TTreeNode* Parent, const AnsiString& OldId, const AnsiString& NewId);
  // The node of an account code among the parent's children: a class child whose code is a prefix
  // of it is searched instead, and that search is final; null when none.
  TTreeNode* FindItemNode(TTreeNode* Parent, const AnsiString& Id) const;
  // The record of a node; null for the root.
  static _ZELItemStruct* ItemRecord(const TTreeNode* Node);

 private:
  void PrintPage(bool preview);
  void UpdateUseBoxes(TDataSet* dataSet);
  void UpdateToolButtons(TDBGridEh* grid);

  TDataSet* DataSetOf(const TDBGridEh* grid) const;
  TDBGridEh* GridOf(const TDataSet* dataSet) const;
  TStringList* UsedListOf(const TDataSet* dataSet) const;
  TDataSet* CurrentDataSet() const { return DataSetOf(CurrentGrid); }
  bool Editable(const TDBGridEh* grid) const { return !grid->ReadOnly(); }
  // The selected node is the root (or none is selected yet), or the active page holds a grid.
  bool GridShown() const;
  // The code-change button, as the host's user button and as a control.
  void ToolChange(bool enabled);
  // Adds the rows of a one-column query on ADOQuery to `list` (only those it lacks when asked);
  // with an account, its code is bound to :Item of a last condition.
  void ReadCodes(TStrings* list, const std::vector<AnsiString>& lines, const AnsiString* item, bool onlyMissing);
  // Reads the selected account's row again after a change wrote it on ADOTrans.
  void ReloadAccountRow();
  // The voucher lines and balance rows that name the current sub-item or section of `table`; -1
  // when they could not be counted.
  int CountReferences(TDataSet* table);
  // The message of a row refused for its code, name or ledger kind; empty for a valid row.
  AnsiString CheckEntryRow(TDataSet* dataSet) const;
  void MoveChildrenUp(TTreeNode* node);
  void AdoptFollowers(TTreeNode* node, const AnsiString& id);
  _ZELItemStruct* NewItemRecord();
  void FreeItemRecord(TTreeNode* node);
  void FreeItemRecords();
  // The switch of an account with balance rows: the records move to a named entry or back, with the
  // entry row and the account's flag, in one transaction; false when nothing was written.
  bool SwitchUsedAccount(TCheckBox* box);
  // Whether the selected account has balance rows, read on ADOTrans.
  bool AccountHasBalances(const AnsiString& account);
  // MoveSubCode with further writes of the caller's inside its transaction.
  bool MoveSubCodeWith(const AnsiString& Field, const AnsiString& Account, const AnsiString& OldCode,
                       const AnsiString& NewCode, const std::function<void()>& inside);
  // Runs `work` in one transaction on ADOTrans; false (rolled back) when anything in it failed.
  bool InChangeTransaction(const std::function<void()>& work);
  // Why the last change transaction failed, in the system's words, when more can be said than that
  // it was rolled back (a code still in use, a deadlock); empty otherwise.
  AnsiString CodeChangeRefusal;
  // Inside the change transaction, after the server refused to delete the old account row: which
  // table still holds the old code (rows another user wrote meanwhile).
  AnsiString TableHoldingOldCode();
  void ChangeAccountCode(TChangeItemDialog* dialog);
  void ChangeEntryCode(TDataSet* table, const AnsiString& field);
  void RewriteVoucherLists();
  // Which of a line's codes the change renames: the account itself, or the changed account's
  // sub-item or section; none in a line of another account.
  AnsiString* ChangingCode(AnsiString& Item, AnsiString& Sub_Id, AnsiString& Sec_Id);
  void RewriteTemplates(TADOQuery* query);
  void CallSiblingModules(TADOQuery* query);
  // Sets ADOQuery's statement; values bound in order to :P1, :P2, ...
  void SetStatement(std::initializer_list<AnsiString> lines, std::initializer_list<Variant> values = {});

  // The node records, owned by the screen; each node's Data points at one of them.
  std::vector<std::unique_ptr<_ZELItemStruct>> FItemRecords;
  // Codes typed into the Id columns that their fields would have cut.
  accounts::TTypedCodeWatch FTypedCodes;
};

extern TItemEdit* _ItemEdit;

extern "C" {
// Creates the chart-of-accounts screen owned by Owner, shows it and returns it.
TForm* ItemEditForm(TComponent* Owner);
}
