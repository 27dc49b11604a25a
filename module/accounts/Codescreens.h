#pragma once
// What the code screens (accounts, currencies, voucher kinds) share: grid columns, the "code name"
// nodes of their trees, copying the rows of another account set, the checks of a new or changed
// entry, and the message of an entry that is still referred to.
#include <initializer_list>
#include <vector>

#include "ado/ADODB.h"
#include "db/DataSet.h"
#include "dbctrls/DBGridEh.h"
#include "frame/Userforms.h"
#include "rtl/AnsiString.h"
#include "vcl/TreeView.h"

namespace accounts {

// What every code screen keeps of its tree: a root node that shows the screen's main grid, one
// node per entry, the state mark on the node on view, and the grid the toolbar commands act on.
// Each screen declares its own tree, grids and tables.
class TCodeScreen : public TUserForm {
 public:
  explicit TCodeScreen(TComponent* Owner) : TUserForm(Owner) {}

  int FolderImage = 0;
  int ItemImage = 0;
  int StateImage = 0;
  TTreeNode* RootNode = nullptr;
  TTreeNode* CurrentNode = nullptr;
  // The grid on view; the toolbar commands act on its data set.
  TDBGridEh* CurrentGrid = nullptr;

  void ItemTreeCollapsed(TObject* Sender, TTreeNode* Node);
  void ItemTreeExpanded(TObject* Sender, TTreeNode* Node);

 protected:
  // The host's images for `tree` and the indexes of its folder, item and state images.
  void LoadTreeImages(TTreeView* tree);
  // Moves the state mark to `node`, which becomes CurrentNode.
  void MarkCurrentNode(TTreeNode* node);
  void Tool(TUserToolBar button, bool enabled);
  // A table that the host's creation hook left without a connection gets the host's database.
  void ConnectTables(std::initializer_list<TCustomADODataSet*> tables);

  // A row that is not stored tells the user why and stays as typed, for a correction. From
  // BeforePost: RefuseRow(reason) shows it and ends the post silently. From OnPostError (the
  // server refused the row): RowNotStored with the data layer's error, then abort the post. While
  // rows are copied from another account set the reasons are gathered into one message instead.
  [[noreturn]] void RefuseRow(TDataSet* dataSet, const AnsiString& reason);
  void RowNotStored(TDataSet* dataSet, const EDatabaseError& error);
  // A row still being typed is stored before the screen shows something else; when it is refused,
  // the one message says why and that it is given up, and it is cancelled. False then.
  bool StorePendingRow(TDataSet* dataSet);
  // CopyRows into `target`, then one message for the rows that were not stored.
  void CopyRowsFrom(TDataSet* source, TDataSet* target, const std::vector<AnsiString>& skipped);
  // Why the user may not change `dataSet` now, for want of the right that guards it (asked when the
  // change is made, not only when the screen opened); empty when they may. Each screen names the
  // right of each of its tables.
  virtual AnsiString ChangeRefusal(TDataSet* dataSet) = 0;
  // False, with the reason shown, when the user may not change `dataSet`.
  bool MayChange(TDataSet* dataSet);
  // In BeforePost: the row is refused (RefuseRow) when the user may not change `dataSet`.
  void RefuseRowWithoutRight(TDataSet* dataSet);

 private:
  void TellRowNotStored(TDataSet* dataSet, const AnsiString& reason);
  std::vector<AnsiString>* FCopyRefusals = nullptr;
  bool FGivingUp = false;  // a refused row is about to be cancelled (StorePendingRow)
};

// The message of a delete that the server refused (the entry is still referred to).
extern const char* const ReferencedMessage;  // "记录已被引用, 不能删除!!!"
void ShowReferencedMessage(const AnsiString& caption);

// A read-only check-box column of a flag.
TColumnEh* AddFlagColumn(TDBGridEh* grid, const char* field, const char* title, int width);

bool Editing(const TDataSet* dataSet);

// Image and selected image together, as every node of the code trees shows them.
void SetNodeImage(TTreeNode* node, int image);
// The child of `root` whose code (its text up to the first blank) is `code`; null when none.
TTreeNode* FindCodeNode(TTreeNode* root, const AnsiString& code);
// The node of a posted "code name" row among the root's children, kept in code order: the child
// with that code gets the text; otherwise a new node goes before the first child whose code is
// greater (byte order), or last.
TTreeNode* PlaceCodeNode(TTreeView* tree, TTreeNode* root, const AnsiString& code, const AnsiString& text, int image);

// Copies every row of `source`, in its order, into `target`: a new row (its AfterInsert defaults
// apply) takes the value of every source field that the target also has, except the `skipped`
// names (compared in upper case); it is posted when a value was copied, else cancelled. A row that
// cannot be stored is skipped. Returns the rows stored.
int CopyRows(TDataSet* source, TDataSet* target, const std::vector<AnsiString>& skipped);

// Why a typed code cannot be stored, as the user is told: empty (it would be the prefix of every
// code), with a blank (trees and posting codes end a code at its first blank), or wider than
// `width` (the column would cut it into another code); empty text for a good code.
AnsiString CodeFault(const AnsiString& code, int width);
// The text a code screen shows for a typed code too wide for its column.
AnsiString TooWideText(int width);

// The codes typed into a grid's code column that the column's field would have cut: the field
// stores what fits, so the typed text is checked here, before the write, and the row refused when
// it is posted.
class TTypedCodeWatch {
 public:
  // Watches the column's typing (its OnUpdateData) against `width`.
  void Watch(TColumnEh* column, int width);
  // The last code typed into the data set's row was too wide.
  bool TooWide(const TDataSet* dataSet) const;
  // A new, cancelled or stored row starts clean.
  void Forget(const TDataSet* dataSet);

 private:
  std::vector<const TDataSet*> FTooWide;
};

}  // namespace accounts
