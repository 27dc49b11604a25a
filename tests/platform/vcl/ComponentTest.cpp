/*
 * Pins down who frees a component and what is cleared when it goes. An owner frees what it still
 * owns, and a parent control frees its children even when another component owns them. Component
 * lists, focus, menu and label links must let go of the freed object. Deaths are seen through a
 * counter, the lists or a watch.
 */
#include <string>

#include "VclTestSupport.h"

namespace vcltest {
namespace {

// Adds one to a shared counter on destruction; the counter must outlive the object.
struct Counted : TComponent {
  Counted(TComponent* owner, int* deaths) : TComponent(owner), Deaths(deaths) {}
  ~Counted() override { ++*Deaths; }
  int* Deaths;
};

using Ownership = VclTest;

TEST_F(Ownership, ExplicitDeleteThenOwnerFreesEachOnce) {
  int deaths = 0;
  auto owner = Make<Counted>(nullptr, &deaths);
  auto* a = Create<Counted>(owner.get(), &deaths);
  auto* b = Create<Counted>(owner.get(), &deaths);
  auto* c = Create<Counted>(a, &deaths);  // grandchild
  b->SetName("Second");
  EXPECT_EQ(owner->FindComponent("SECOND"), b);
  delete b;
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(owner->ComponentCount(), 1);
  EXPECT_EQ(owner->FindComponent("Second"), nullptr);
  delete c;
  // Deleting the grandchild takes it off a's list, so a does not free it again later.
  EXPECT_EQ(a->ComponentCount(), 0);
  owner.reset();
  EXPECT_EQ(deaths, 4);  // b, c, then a and the owner
}

TEST_F(Ownership, ParentFreesChildControlsOwnedByTheForm) {
  auto form = Make<TForm>();
  auto* panel = Add<TPanel>(form.get());
  // Parented to the panel but owned by the form, so deleting the panel must also shorten the
  // form's list, from 3 to 0.
  auto* edit = Add<TEdit>(panel, form.get());
  edit->SetName("Edit1");
  auto* label = Add<TLabel>(panel, form.get());
  ASSERT_EQ(form->ComponentCount(), 3);
  delete panel;
  EXPECT_EQ(form->ComponentCount(), 0);
  EXPECT_EQ(form->FindComponent("Edit1"), nullptr);
  EXPECT_EQ(form->ControlCount(), 0);
  (void)label;
}

TEST_F(Ownership, DeletedChildLeavesParentAndFocus) {
  auto form = Make<TForm>();
  auto* first = Add<TEdit>(form.get());
  auto* second = Add<TEdit>(form.get());
  form->Show();
  second->SetFocus();
  ASSERT_TRUE(second->Focused());
  delete second;
  EXPECT_EQ(form->ControlCount(), 1);
  // The focus is not handed on to the remaining edit.
  EXPECT_EQ(form->ActiveControl(), nullptr);
  EXPECT_EQ(first->TabOrder(), 0);
  // The next Tab starts again from the first control.
  form->PressKey(VK_TAB);
  EXPECT_TRUE(first->Focused());
}

TEST_F(Ownership, ControlOwnedElsewhereGoesWithItsParent) {
  auto holder = Make<TComponent>();
  auto form = Make<TForm>();
  // Here the form is just the parent. The holder must forget the edit, or it would free it a
  // second time.
  auto* edit = Add<TEdit>(form.get(), holder.get());
  TComponentWatch watch(edit);
  form.reset();
  EXPECT_FALSE(watch.Alive());
  EXPECT_EQ(holder->ComponentCount(), 0);
}

// Reads its own members from OnDestroy. Derived members are gone before a base destructor's body
// runs, so the event has to fire earlier than that.
class RecordingForm : public TForm {
 public:
  explicit RecordingForm(TComponent* owner) : TForm(owner) {
    Edit = Add<TEdit>(this);
    Edit->SetText("kept");
    OnDestroy = [this](TObject*) {
      // The whole form and its controls still stand, and they know they are going.
      Seen = Notes + "/" + std::string(Edit->Text()) + (Edit->Destroying() ? "/destroying" : "/alive");
      *Report = Seen;
    };
  }
  std::string Notes = std::string(64, 'n');  // on the heap: a use after destruction shows
  std::string Seen;
  // Must be set before the form is deleted, as OnDestroy writes through it without a null check.
  std::string* Report = nullptr;
  TEdit* Edit;
};

TEST_F(Ownership, OnDestroyRunsWhileTheWholeFormStands) {
  std::string report;
  auto* form = Create<RecordingForm>(nullptr);
  form->Report = &report;
  delete form;
  EXPECT_EQ(report, std::string(64, 'n') + "/kept/destroying");
}

TEST_F(Ownership, OwnedFormsGoWithTheOwnerAndRunOnDestroy) {
  int destroyed = 0;
  auto owner = Make<TForm>();
  auto* dialog = Create<TForm>(owner.get());
  dialog->OnDestroy = [&](TObject*) { ++destroyed; };
  owner.reset();
  EXPECT_EQ(destroyed, 1);
}

TEST_F(Ownership, FreedComponentsDropOutOfReferences) {
  auto form = Make<TForm>();
  auto* menu = Create<TPopupMenu>(form.get());
  auto* edit = Add<TEdit>(form.get());
  edit->SetPopupMenu(menu);
  auto* label = Add<TLabel>(form.get());
  label->SetFocusControl(edit);
  delete menu;
  EXPECT_EQ(edit->PopupMenu(), nullptr);
  delete edit;
  EXPECT_EQ(label->FocusControl(), nullptr);
}

TEST_F(Ownership, ParentingRejectsCycles) {
  auto form = Make<TForm>();
  auto* outer = Add<TPanel>(form.get());
  auto* inner = Add<TPanel>(outer, form.get());
  // The outer panel would become its own ancestor; the call throws and leaves the old parent in
  // place.
  EXPECT_THROW(outer->SetParent(inner), EInvalidOperation);
  EXPECT_EQ(outer->Parent(), form.get());
}

}  // namespace
}  // namespace vcltest
