#include "shared/Formpanels.h"

TPanel* MakePanel(TComponent* owner, const char* name, TWinControl* parent, TAlign align, int size) {
  TPanel* panel = Create<TPanel>(owner);
  panel->SetName(name);
  panel->SetParent(parent);
  panel->SetCaption(AnsiString());
  panel->SetBevelOuter(bvNone);
  panel->SetAlign(align);
  if (align == alTop || align == alBottom)
    panel->SetHeight(size);
  else if (align != alClient)
    panel->SetWidth(size);
  return panel;
}
