/*
 * Adds the choices of the totals below the code lines of the base dialog and shows just those that
 * apply. A new account decides whether the column box appears, a new value to total decides on the
 * first month and the side. Hidden boxes keep their selection, so a reader has to check whether it
 * applies.
 */
#include "books/Detailtotalopens.h"

#include "shared/Ledgerkinds.h"

TDetailTotalOpen* _DetailTotalOpen = nullptr;

TDetailTotalOpen::TDetailTotalOpen(TComponent* Owner) : TZELDetailOpen(Owner) {
  SetName("DetailTotalOpen");
  int top = CodeLinesBottom() + 4;
  LabelData = AddDialogLabel(this, "LabelData", "汇总数据:", 16, top + 4);
  DataList = Create<TComboBox>(this);
  DataList->SetName("DataList");
  DataList->SetParent(this);
  DataList->SetStyle(csDropDownList);
  // The position is passed to DetailTotalExpressions as its Kind, so the order of these texts is
  // fixed.
  for (const char* text : {"发生额", "借方发生额", "贷方发生额", "期未余额"}) DataList->Items()->Add(text);
  DataList->SetItemIndex(0);
  DataList->SetBounds(84, top, 120, 21);
  DataList->OnChange = [this](TObject* s) { DataListChange(s); };

  DataSymbol = Create<TRadioGroup>(this);
  DataSymbol->SetName("DataSymbol");
  DataSymbol->SetParent(this);
  DataSymbol->SetCaption("数据符号");
  DataSymbol->SetColumns(2);
  DataSymbol->Items()->Add("借");
  DataSymbol->Items()->Add("贷");
  DataSymbol->SetItemIndex(0);
  DataSymbol->SetBounds(220, top - 8, 174, 36);

  LabelColumn = AddDialogLabel(this, "LabelColumn", "表格列科目:", 16, top + 38);
  LabelColumn->SetVisible(false);
  ColumnItem = Create<TComboBox>(this);
  ColumnItem->SetName("ColumnItem");
  ColumnItem->SetParent(this);
  ColumnItem->SetStyle(csDropDownList);
  ColumnItem->Items()->Add("明细科目");
  ColumnItem->Items()->Add("分类");
  ColumnItem->SetItemIndex(0);
  ColumnItem->SetBounds(84, top + 34, 120, 21);
  ColumnItem->SetVisible(false);

  SkipZero = Create<TCheckBox>(this);
  SkipZero->SetName("SkipZero");
  SkipZero->SetParent(this);
  SkipZero->SetCaption("忽略零记录");
  SkipZero->SetChecked(true);
  SkipZero->SetBounds(220, top + 36, 120, 17);

  Bevel1 = Create<TBevel>(this);
  Bevel1->SetName("Bevel1");
  Bevel1->SetParent(this);
  Bevel1->SetShape(bsBottomLine);
  Bevel1->SetBounds(16, top + 60, 378, 8);
  PlaceButtons(top + 76);

  // Points the list at this class's handler, which calls the base handler itself before adding its
  // own step.
  ItemList->OnChange = [this](TObject* s) { ItemListChange(s); };
}

void TDetailTotalOpen::ItemListChange(TObject* Sender) {
  TZELDetailOpen::ItemListChange(Sender);
  AnsiString account = ChosenItemCode();
  int ledger = AccountProperty(account, ".Ledger");
  // The box is offered for an account with sections whose ledger is lkThreeColumn or numbered
  // above lkStock.
  bool cross = (ledger == lkThreeColumn || ledger > lkStock) && AccountProperty(account, ".Section") != 0;
  LabelColumn->SetVisible(cross);
  ColumnItem->SetVisible(cross);
}

void TDetailTotalOpen::DataListChange(TObject*) {
  int kind = DataList->ItemIndex();
  // A closing balance, kind 3, depends on the last month alone, so the first month is hidden.
  // Debit and credit turnover, kinds 1 and 2, already name their side.
  MonthBegin->SetVisible(kind < 3);
  LabelTo->SetVisible(kind < 3);
  DataSymbol->SetVisible(kind == 0 || kind == 3);
}
