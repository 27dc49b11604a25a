/*
 * Extends the account-and-year dialog with a panel that ItemListChange updates whenever another
 * account is picked.
 */
#include "books/Detailledgeropens.h"

#include "shared/Ledgerkinds.h"

TDetailLedgerOpen* _DetailLedgerOpen = nullptr;

TDetailLedgerOpen::TDetailLedgerOpen(TComponent* Owner) : TZELLedgerOpen(Owner) {
  SetName("DetailLedgerOpen");
  Position = poMainFormCenter;
  SetHeight(180);
  LabelBook = Create<TLabel>(this);
  LabelBook->SetName("LabelBook");
  LabelBook->SetParent(this);
  LabelBook->SetCaption("帐薄格式:");
  LabelBook->SetBounds(16, 88, 60, 13);
  PanelBookName = Create<TPanel>(this);
  PanelBookName->SetName("PanelBookName");
  PanelBookName->SetParent(this);
  PanelBookName->SetCaption(AnsiString());
  PanelBookName->SetBounds(84, 82, 220, 24);
  // Both buttons move below the added panel, which ends at 82 + 24 = 106.
  BtnOk->SetTop(118);
  BtnCancel->SetTop(118);
  ItemList->OnChange = [this](TObject* s) { ItemListChange(s); };
}

void TDetailLedgerOpen::ItemListChange(TObject*) {
  // Keys join account code and suffix, as in 1002.Ledger; a missing or non-numeric value becomes
  // -1, which the cast turns into 255.
  AnsiString kind = AccountPropertyList->Values(ChosenItemCode() + ".Ledger");
  PanelBookName->SetCaption(LedgerKindName(static_cast<unsigned char>(StrToIntDef(kind, -1))));
}
