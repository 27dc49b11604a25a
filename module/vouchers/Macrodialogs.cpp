#include "vouchers/Macrodialogs.h"

#include "rtl/Strings.h"
#include "shared/Formpanels.h"

TMacroDialog* _MacroDialog = nullptr;

// ---------------------------------------------------------------------------------------------
// The dialog

namespace {

// The edit starts read-only, which is the reading mode; for storing, the creator has to make it
// writable.
TLabeledEdit* MakeEdit(TForm* form, const char* name, TWinControl* parent, const char* caption, int maxLength,
                       const TRect& bounds) {
  TLabeledEdit* edit = Create<TLabeledEdit>(form);
  edit->SetName(name);
  edit->SetParent(parent);
  edit->EditLabel()->SetCaption(caption);
  edit->SetLabelPosition(lpLeft);
  edit->SetMaxLength(maxLength);
  edit->SetReadOnly(true);
  edit->SetBoundsRect(bounds);
  return edit;
}

TButton* MakeButton(TForm* form, const char* name, TWinControl* parent, const char* caption, const TRect& bounds) {
  TButton* button = Create<TButton>(form);
  button->SetName(name);
  button->SetParent(parent);
  button->SetCaption(caption);
  button->SetBoundsRect(bounds);
  return button;
}

}  // namespace

// Builds the controls without touching the database. The erase button and the filter box both
// start hidden, so the creator has to show the one its mode needs.
TMacroDialog::TMacroDialog(TComponent* Owner) : TForm(Owner) {
  SetName("MacroDialog");
  SetCaption("凭证宏");
  SetBorderStyle(bsDialog);
  SetBorderIcons(TBorderIcons{biSystemMenu});
  Position = poMainFormCenter;
  SetBounds(0, 0, 420, 300);

  PanelTop = MakePanel(this, "PanelTop", this, alTop, 40);
  Excerpta = MakeEdit(this, "Excerpta", PanelTop, "摘要:", 36, Rect(48, 10, 268, 31));
  Macro_Id = MakeEdit(this, "Macro_Id", PanelTop, "编码:", 4, Rect(320, 10, 400, 31));
  // Both edits share one handler, because OK depends on the two texts together. It starts disabled
  // and is enabled nowhere else.
  Excerpta->OnChange = [this](TObject* s) { MacroDataChange(s); };
  Macro_Id->OnChange = [this](TObject* s) { MacroDataChange(s); };

  PanelBottom = MakePanel(this, "PanelBottom", this, alBottom, 40);
  NotReadOnly = Create<TCheckBox>(this);
  NotReadOnly->SetName("NotReadOnly");
  NotReadOnly->SetParent(PanelBottom);
  NotReadOnly->SetCaption("只列出本月尚未提取");
  NotReadOnly->SetBounds(8, 10, 150, 21);
  NotReadOnly->SetVisible(false);
  NotReadOnly->OnClick = [this](TObject* s) { NotReadOnlyClick(s); };
  BtnErase = MakeButton(this, "BtnErase", PanelBottom, "删除", Rect(8, 8, 83, 33));
  BtnErase->SetVisible(false);
  BtnErase->SetEnabled(false);
  BtnErase->OnClick = [this](TObject* s) { BtnEraseClick(s); };
  PanelRight = MakePanel(this, "PanelRight", PanelBottom, alRight, 170);
  BtnOk = MakeButton(this, "BtnOk", PanelRight, "确定", Rect(4, 8, 79, 33));
  BtnOk->SetEnabled(false);
  // A button with a modal result closes the modal dialog by itself, so neither OK nor Cancel needs
  // a click handler.
  BtnOk->ModalResult = mrOk;
  BtnOk->SetDefault(true);
  BtnCancel = MakeButton(this, "BtnCancel", PanelRight, "取消", Rect(88, 8, 163, 33));
  BtnCancel->ModalResult = mrCancel;
  BtnCancel->SetCancel(true);

  PanelClient = MakePanel(this, "PanelClient", this, alClient, 0);
  MacroList = Create<TListView>(this);
  MacroList->SetName("MacroList");
  MacroList->SetParent(PanelClient);
  MacroList->SetAlign(alClient);
  MacroList->SetViewStyle(vsReport);
  MacroList->RowSelect = true;
  MacroList->ReadOnly = true;
  // Keeps the chosen row marked while the focus is in an edit or on a button.
  MacroList->HideSelection = false;
  TListColumn* code = MacroList->Columns()->Add();
  code->SetCaption("编码");
  code->SetWidth(80);
  TListColumn* name = MacroList->Columns()->Add();
  name->SetCaption("摘要");
  name->SetAutoSize(true);
  name->SetWidth(300);
  MacroList->OnChange = [this](TObject* s, TListItem* item, TItemChange change) { MacroListChange(s, item, change); };
  MacroList->OnDblClick = [this](TObject* s) { MacroListDblClick(s); };

  MacroList->SetTabOrder(0);
  SetActiveControl(MacroList);
}

TMacroDialog::~TMacroDialog() = default;

// Has to follow directly on the SELECT or DELETE line, as it opens the WHERE clause; callers
// append further conditions with AND. Listing and erasing share it, so a delete cannot reach
// beyond the account set and kind that are listed.
void TMacroDialog::SetKindCondition() {
  Query->SQL()->Add("WHERE Inc = " + IntToStr(Inc));
  Query->SQL()->Add("AND Vou_Id = :Vou_Id");
  Query->Parameters()->ParamByName("Vou_Id")->Value = Variant(Vou_Id);
}

// Rebuilds the list from the database. Besides answering the filter box, it serves BtnEraseClick
// as a plain reload.
void TMacroDialog::NotReadOnlyClick(TObject*) {
  // 1. The list is refilled from scratch.
  MacroList->Items()->Clear();
  // 2. The templates of this kind, only those not read in the period when the box is checked.
  Query->Close();
  Query->SQL()->Clear();
  Query->SQL()->Add("SELECT Id, Excerpta, ReadMonth FROM QM_A_MACRO");
  SetKindCondition();
  // For March 2024 PeriodIndex is 24290: a template with ReadMonth 24289 is listed, one with 24290
  // or more is not.
  if (NotReadOnly->Checked()) Query->SQL()->Add("AND ReadMonth < " + IntToStr(PeriodIndex));
  Query->SQL()->Add("ORDER BY Id");
  // 3., 4. One list row per template: its code and its summary.
  if (OnOpenDataSet(Query)) {
    MacroList->Items()->BeginUpdate();
    for (Query->First(); !Query->Eof(); Query->Next()) {
      TListItem* item = MacroList->Items()->Add();
      // The code is the row's caption and the name its first sub-item; MacroListChange and
      // BtnEraseClick rely on this layout.
      item->SetCaption(Query->FieldByName("Id")->AsString());
      item->SubItems()->Add(Query->FieldByName("Excerpta")->AsString());
    }
    MacroList->Items()->EndUpdate();
  }
  Query->Close();
  // Runs even when the query failed. The list has just been cleared and nothing is selected, so
  // this empties the read-only edits and disables the erase button.
  MacroListChange(MacroList, nullptr, ctState);
}

void TMacroDialog::MacroDataChange(TObject*) {
  BtnOk->SetEnabled(!Macro_Id->Text().Trim().IsEmpty() && !Excerpta->Text().Trim().IsEmpty());
}

// Asks the list for its selection each time, which is why other methods can call it with a null
// item after changing the rows.
void TMacroDialog::MacroListChange(TObject*, TListItem*, TItemChange) {
  TListItem* selected = MacroList->Selected();
  if (selected) {
    // 1. In storing mode the name being typed stays.
    Macro_Id->SetText(selected->Caption());
    if (Excerpta->ReadOnly())
      Excerpta->SetText(selected->SubItems()->Count() > 0 ? selected->SubItems()->Strings(0) : AnsiString());
  } else {
    // 2. Without a selection the read-only fields are cleared.
    if (Macro_Id->ReadOnly()) Macro_Id->SetText(AnsiString());
    if (Excerpta->ReadOnly()) Excerpta->SetText(AnsiString());
  }
  // 3. Only a selected template can be erased.
  BtnErase->SetEnabled(selected != nullptr);
}

void TMacroDialog::MacroListDblClick(TObject*) {
  // While the name is writable, a double click only selects, so an existing template is not
  // confirmed by accident. A double click with no row selected does nothing.
  if (MacroList->Selected() && Excerpta->ReadOnly()) ModalResult = mrOk;
}

void TMacroDialog::BtnEraseClick(TObject*) {
  TListItem* selected = MacroList->Selected();
  if (!selected) return;
  Query->Close();
  Query->SQL()->Clear();
  Query->SQL()->Add("DELETE FROM QM_A_MACRO");
  SetKindCondition();
  Query->SQL()->Add("AND Id = :Id");
  // The code comes from the selected row and not from the edit, whose text may have been changed
  // by typing.
  Query->Parameters()->ParamByName("Id")->Value = Variant(selected->Caption());
  // On failure the list and the selection stay as they were.
  if (!OnOpenDataSet(Query)) return;
  if (Query->RowsAffected() > 0) {
    // The item is gone after this call, so the pointer must not be used again; the refresh that
    // follows reads the selection anew.
    selected->Delete();
    MacroListChange(MacroList, nullptr, ctState);
  } else {
    // Another user erased it meanwhile: the list shows what is there now.
    NotReadOnlyClick(nullptr);
  }
}
