#pragma once
// The detail ledger's account-and-year dialog: the base dialog with a panel naming the ledger kind
// of the chosen account.
#include "books/Zelledgeropens.h"
#include "vcl/ExtCtrls.h"

class TDetailLedgerOpen : public TZELLedgerOpen {
 public:
  explicit TDetailLedgerOpen(TComponent* Owner);

  TLabel* LabelBook = nullptr;
  TPanel* PanelBookName = nullptr;

  void ItemListChange(TObject* Sender);
};

extern TDetailLedgerOpen* _DetailLedgerOpen;
