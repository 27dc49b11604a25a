/*
 * Builds two fixed-frame dialogs whose OK button follows what is typed. Each constructor makes its
 * controls through the shared helpers, with the form as owner and parent, and ties the change
 * event of the deciding edits to a handler that switches BtnOk. The first dialog leaves the
 * decision to OnCheckCode, which its creator supplies; the second decides by itself.
 */
#include "accounts/Changeitems.h"

namespace {

// The label keeps the width given here (a caption longer than it would run into the edit).
TLabeledEdit* AddEdit(TForm* form, const char* name, TLabelPosition position, int left, int top, int width) {
  TLabeledEdit* edit = Create<TLabeledEdit>(form);
  edit->SetName(name);
  edit->SetParent(form);
  // A label on the left gets the room before the edit less 16: an edit at 110 has a label 94 wide.
  // Above the edit, the label is as wide as the edit.
  edit->EditLabel()->SetWidth(position == lpLeft ? left - 16 : width);
  edit->SetLabelPosition(position);
  edit->SetBounds(left, top, width, 21);
  edit->SetTabStop(true);
  return edit;
}

TBitBtn* AddButton(TForm* form, const char* name, const char* caption, TBitBtnKind kind, int left, int top) {
  TBitBtn* button = Create<TBitBtn>(form);
  button->SetName(name);
  button->SetParent(form);
  button->SetKind(kind);
  // Set after the kind, so that a caption the kind brings along does not replace this one.
  button->SetCaption(caption);
  button->SetBounds(left, top, 75, 25);
  return button;
}

void SetDialogFrame(TForm* form, const char* name, int width, int height) {
  form->SetName(name);
  form->SetBorderStyle(bsDialog);
  form->SetBorderIcons({biSystemMenu});
  form->Position = poMainFormCenter;
  form->SetClientWidth(width);
  form->SetClientHeight(height);
}

}  // namespace

TChangeItemDialog::TChangeItemDialog(TComponent* Owner) : TForm(Owner) {
  SetDialogFrame(this, "ChangeItemDialog", 330, 150);
  OnShow = [this](TObject* Sender) { FormShow(Sender); };
  BtnOk = AddButton(this, "BtnOk", "确定", bkOK, 150, 112);
  BtnCancel = AddButton(this, "BtnCancel", "取消", bkCancel, 240, 112);
  NewItem = AddEdit(this, "NewItem", lpLeft, 110, 76, 80);
  NewItem->EditLabel()->SetCaption("更改为新编码:");
  NewItem->SetMaxLength(4);
  NewItem->OnChange = [this](TObject* Sender) { NewItemChange(Sender); };
  OldItem = AddEdit(this, "OldItem", lpLeft, 110, 48, 80);
  OldItem->EditLabel()->SetCaption("原编码:");
  OldItem->SetReadOnly(true);
  ItemName = AddEdit(this, "ItemName", lpAbove, 12, 20, 305);
  ItemName->EditLabel()->SetCaption("科目名称:");
  ItemName->SetReadOnly(true);
}

// OnCheckCode must be set before the text changes: calling an empty std::function throws.
void TChangeItemDialog::NewItemChange(TObject*) { BtnOk->SetEnabled(OnCheckCode(NewItem->Text())); }

// NewItem is the one edit here that takes typing; the other two are read-only.
void TChangeItemDialog::FormShow(TObject*) { NewItem->SetFocus(); }

TUpgradeDialog::TUpgradeDialog(TComponent* Owner) : TForm(Owner) {
  SetDialogFrame(this, "UpgradeDialog", 360, 200);
  ItemId = AddEdit(this, "ItemId", lpLeft, 100, 36, 100);
  ItemName = AddEdit(this, "ItemName", lpLeft, 100, 64, 245);
  ItemName->SetMaxLength(64);
  ItemNotes = AddEdit(this, "ItemNotes", lpLeft, 100, 92, 245);
  // ItemNotes has no handler because the notes do not decide whether OK is available.
  for (TLabeledEdit* edit : {ItemId, ItemName}) edit->OnChange = [this](TObject* Sender) { DataChange(Sender); };
  BtnOk = AddButton(this, "BtnOk", "确定", bkOK, 180, 160);
  // Both deciding edits start empty and no change event has run yet, so the button is disabled by
  // hand.
  BtnOk->SetEnabled(false);
  BtnCancel = AddButton(this, "BtnCancel", "取消", bkCancel, 270, 160);
  LabelNote = Create<TLabel>(this);
  LabelNote->SetName("LabelNote");
  LabelNote->SetParent(this);
  LabelNote->SetBounds(12, 12, 330, 14);
  LabelNote->SetCaption(AnsiString());
}

// Blanks count as text here, since nothing is trimmed.
void TUpgradeDialog::DataChange(TObject*) {
  BtnOk->SetEnabled(!ItemId->Text().IsEmpty() && !ItemName->Text().IsEmpty());
}
