#pragma once
// The detail totals' dialog: the detail dialog with the value to total (net, debit or credit
// turnover of the month range, or the closing balance of the last month), its side, the box that
// supplies the cross table's columns, and whether rows of a zero amount are left out.
#include "books/Zeldetailopens.h"

class TDetailTotalOpen : public TZELDetailOpen {
 public:
  explicit TDetailTotalOpen(TComponent* Owner);

  TLabel* LabelData = nullptr;
  TComboBox* DataList = nullptr;
  TRadioGroup* DataSymbol = nullptr;
  TLabel* LabelColumn = nullptr;
  TComboBox* ColumnItem = nullptr;
  TCheckBox* SkipZero = nullptr;
  TBevel* Bevel1 = nullptr;

  void ItemListChange(TObject* Sender);
  void DataListChange(TObject* Sender);
};

extern TDetailTotalOpen* _DetailTotalOpen;
