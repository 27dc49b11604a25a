/*
 * Turns a button kind into a modal result with a default or cancel role, and runs the down state
 * of grouped speed buttons. A user's click on a speed button enters at DoUserClick, which toggles
 * the state through SetDown and then calls Click. SetDown raises the siblings through RaiseGroup,
 * which finds them by scanning the parent's controls for an equal FGroupIndex.
 */
#include "Buttons.h"

#include "vcl/Forms.h"

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner) {}

void TBitBtn::SetKind(TBitBtnKind kind) {
  if (FKind == kind) return;
  FKind = kind;
  // bkCustom, bkHelp and bkClose leave the modal result as it was; bkClose does its work in Click.
  switch (kind) {
    case bkOK:
      ModalResult = mrOk;
      SetDefault(true);
      break;
    case bkCancel:
      ModalResult = mrCancel;
      SetCancel(true);
      break;
    case bkYes:
      ModalResult = mrYes;
      SetDefault(true);
      break;
    case bkNo:
      ModalResult = mrNo;
      SetCancel(true);
      break;
    case bkAbort: ModalResult = mrAbort; break;
    case bkRetry: ModalResult = mrRetry; break;
    case bkIgnore: ModalResult = mrIgnore; break;
    case bkAll: ModalResult = mrAll; break;
    default: break;
  }
  Notify(&TComponentAdapter::StateChanged);
}

void TBitBtn::Click() {
  TCustomForm* form = FKind == bkClose ? GetParentForm(this) : nullptr;
  if (form)
    form->Close();
  else
    TButton::Click();
}

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 23, 22); }

void TSpeedButton::SetDown(bool down) {
  if (FGroupIndex == 0) down = false;
  if (down == FDown) return;
  // Without AllowAllUp a down button stays down until another of its group is pressed. RaiseGroup
  // writes FDown directly and so gets past this check.
  if (FDown && !FAllowAllUp) return;
  FDown = down;
  if (down) RaiseGroup();
  Notify(&TComponentAdapter::StateChanged);
}

void TSpeedButton::SetGroupIndex(int groupIndex) {
  if (FGroupIndex == groupIndex) return;
  FGroupIndex = groupIndex;
  if (groupIndex == 0) FDown = false;
  Notify(&TComponentAdapter::StateChanged);
}

void TSpeedButton::SetAllowAllUp(bool allowAllUp) {
  FAllowAllUp = allowAllUp;
  // The whole group shares the rule.
  if (TWinControl* parent = Parent(); parent && FGroupIndex != 0) {
    for (int i = 0; i < parent->ControlCount(); ++i)
      if (auto other = dynamic_cast<TSpeedButton*>(parent->Controls(i)); other && other->FGroupIndex == FGroupIndex)
        other->FAllowAllUp = allowAllUp;
  }
}

void TSpeedButton::RaiseGroup() {
  TWinControl* parent = Parent();
  if (!parent) return;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    auto other = dynamic_cast<TSpeedButton*>(parent->Controls(i));
    if (other && other != this && other->FGroupIndex == FGroupIndex && other->FDown) {
      other->FDown = false;
      other->Notify(&TComponentAdapter::StateChanged);
    }
  }
}

void TSpeedButton::DoUserClick() {
  // Click follows even when SetDown refused the change, and the handler then sees the settled
  // state in Down().
  if (FGroupIndex != 0) SetDown(!FDown);
  Click();
}

void TSpeedButton::Paint() {
  TCanvas* canvas = Canvas();
  canvas->FillRect(ClientRect());
  if (!Flat || FDown) canvas->FrameRect(ClientRect());
  if (!Caption().IsEmpty())
    canvas->TextRect(ClientRect(), (Width() - canvas->TextWidth(Caption())) / 2,
                     (Height() - canvas->TextHeight(Caption())) / 2, Caption());
}
