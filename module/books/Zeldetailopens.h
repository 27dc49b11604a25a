#pragma once
// The selection dialog of the detail screens: the base dialog's year and account, a month range,
// and the account's sub-item, section and currency, each a single code, a class (every code that
// begins with the class code) or " [全部]". Besides the choice it gives the screens the condition
// lines of that choice (codes bound as parameters), a one-line description for captions and print
// titles, and whether quantity or foreign-amount columns are worth showing.
//
// The three code boxes are named after the columns they stand for (Sub_Id, Sec_Id, Curr_Id): the
// filter lines and the grid lists find their column by the box's name.
#include "books/Zelledgeropens.h"
#include "vcl/ComboBoxEx.h"
#include "vcl/ExtCtrls.h"

class TDBGridEh;

class TZELDetailOpen : public TZELLedgerOpen {
 public:
  explicit TZELDetailOpen(TComponent* Owner);

  TLabel* LabelSubItem = nullptr;
  TLabel* LabelSection = nullptr;
  TLabel* LabelCurrency = nullptr;
  TLabel* LabelTo = nullptr;
  TComboBox* MonthBegin = nullptr;
  TComboBox* MonthEnd = nullptr;
  TLabel* LabelMonth = nullptr;
  TComboBoxEx* Sub_Id = nullptr;
  TComboBoxEx* Sec_Id = nullptr;
  TComboBoxEx* Curr_Id = nullptr;
  int FolderImage = -1;
  int ItemImage = -1;

  void FormCreate(TObject* Sender);
  void ItemListChange(TObject* Sender);
  void FillCodeBox(TComboBoxEx* Box, const AnsiString& Account, const AnsiString& Table);
  // The condition lines of the sub-item, section and currency choices, in this order; their codes
  // are bound to the parameters named after the boxes.
  void AddFilters(TADOQuery* Query);
  void AddFilter(TADOQuery* Query, TComboBoxEx* Box);
  AnsiString GetDescription();
  bool IsQuantityOrCurrency();

  // The account's property (".Ledger", ".SubItem", ".Section") as a number, 0 when missing.
  int AccountProperty(const AnsiString& Account, const char* Property) const;
  // 1 for a class entry and the leading " [全部]", 0 for a single code.
  static int ClassMark(TComboBoxEx* Box, int Index);
  // The code of an entry: its caption up to the first blank.
  static AnsiString EntryCode(TComboBoxEx* Box, int Index);
  // The year and months as numbers, whatever the boxes hold.
  int Year() const;
  int FirstMonth() const;
  int LastMonth() const;

 protected:
  // The bottom of the currency line, where heirs add their own lines.
  int CodeLinesBottom() const { return 176; }
  void PlaceButtons(int top);

 private:
  TComboBoxEx* AddCodeBox(const char* name, int top);
};

// The dialog of the detail amount and balance screens.
class TDetailDataOpen : public TZELDetailOpen {
 public:
  explicit TDetailDataOpen(TComponent* Owner);

  TBevel* Bevel1 = nullptr;

  // The code columns of a grid show names: the lists of Sub_Id, Sec_Id and Curr_Id, in this order.
  void FillColumnLists(TDBGridEh* Grid);
  void FillColumnList(TDBGridEh* Grid, TComboBoxEx* Box);
};

extern TZELDetailOpen* _ZELDetailOpen;
extern TDetailDataOpen* _DetailDataOpen;

// Fills a grid column's key and pick lists from a code box: the single codes and their names.
void FillCodeColumnLists(TColumnEh* Column, TComboBoxEx* Box);
