/*
 * Checks how visual components are mirrored by adapters, the objects that hear of changes to a
 * control. Factories are registered by class, and a component gets its adapter from the nearest
 * registered class in its ancestry. The recorder used here writes each notification to one shared
 * log, so the tests can compare both content and order. Controls get their adapters once their
 * form is shown, and a popup menu gets its own when it pops up.
 */
#include <string>
#include <vector>

#include "VclTestSupport.h"

namespace vcltest {
namespace {

using Log = std::vector<std::string>;

class Recorder : public TComponentAdapter {
 public:
  // The name is copied once, at creation, so the component must be named before its adapter is
  // made or the log lines carry no name.
  Recorder(Log* log, std::string kind, TComponent* component)
      : Events(log), Label(kind + ":" + std::string(component->Name())) {
    Events->push_back(Label + " created");
  }
  void TextChanged() override { Events->push_back(Label + " text"); }
  void BoundsChanged() override { Events->push_back(Label + " bounds"); }
  void VisibleChanged() override { Events->push_back(Label + " visible"); }
  void EnabledChanged() override { Events->push_back(Label + " enabled"); }
  void ColorChanged() override { Events->push_back(Label + " color"); }
  void ItemsChanged() override { Events->push_back(Label + " items"); }
  void FocusChanged() override { Events->push_back(Label + " focus"); }
  void Destroyed() override { Events->push_back(Label + " destroyed"); }

 private:
  Log* Events;
  std::string Label;
};

// Owns the log and registers three factories. The log is a member of the fixture, so it outlives
// the forms that are local to each test and can still take their destruction events.
class Adapters : public VclTest {
 protected:
  void SetUp() override {
    VclTest::SetUp();
    auto factory = [this](const char* kind) {
      // The factory keeps the raw pointer to the kind, which is fine for the string literals
      // passed below. It also refers to this fixture through its log.
      return [this, kind](TComponent* c) { return std::make_unique<Recorder>(&Events, kind, c); };
    };
    RegisterAdapterFactory(typeid(TWinControl), factory("win"));
    RegisterAdapterFactory(typeid(TEdit), factory("edit"));
    RegisterAdapterFactory(typeid(TPopupMenu), factory("menu"));
  }
  void TearDown() override {
    // The registered factories point into this fixture, so they are removed before it goes away.
    ClearAdapterFactories();
    VclTest::TearDown();
  }
  // Sets the name before the parent. In a form that is already shown the adapter is made within
  // this helper, and the recorder reads the name just once.
  template <class T>
  T* Named(TWinControl* parent, TComponent* owner, const char* name) {
    T* c = Create<T>(owner);
    c->SetName(name);
    c->SetParent(parent);
    return c;
  }
  Log Events;
};

TEST_F(Adapters, TheNearestRegisteredClassMirrorsAControl) {
  auto form = Make<TForm>();
  form->SetName("Form");
  auto* edit = Named<TEdit>(form.get(), form.get(), "Edit");
  auto* memo = Named<TMemo>(form.get(), form.get(), "Memo");
  auto* label = Named<TLabel>(form.get(), form.get(), "Label");
  EXPECT_TRUE(Events.empty());  // nothing until the form is shown
  form->Show();
  EXPECT_NE(edit->Adapter(), nullptr);
  EXPECT_NE(memo->Adapter(), nullptr);
  EXPECT_EQ(label->Adapter(), nullptr);  // no factory for graphic controls
  // The form is the first to be mirrored, ahead of its children.
  EXPECT_EQ(Events[0], "win:Form created");
  EXPECT_NE(std::find(Events.begin(), Events.end(), "edit:Edit created"), Events.end());
  // TMemo has no factory of its own and gets the one for TWinControl, hence the "win" label.
  EXPECT_NE(std::find(Events.begin(), Events.end(), "win:Memo created"), Events.end());
  UnregisterAdapterFactory(typeid(TEdit));
  EXPECT_FALSE(FindAdapterFactory(edit) == nullptr);  // falls back to TWinControl's
}

TEST_F(Adapters, ControlsTellTheirAdapterOfEachChange) {
  auto form = Make<TForm>();
  form->SetName("Form");
  form->Show();
  auto* edit = Named<TEdit>(form.get(), form.get(), "Edit");  // put into a mirrored form
  auto* combo = Named<TComboBox>(form.get(), form.get(), "Combo");
  // Drops the creation entries so that the comparison covers only the changes made below.
  Events.clear();
  edit->SetText("x");
  edit->SetBounds(1, 2, 3, 4);
  edit->SetEnabled(false);
  // The font belongs to the edit, and a new font color reaches the adapter as a color change of
  // the control.
  edit->Font()->SetColor(clRed);
  edit->Hide();
  combo->Items()->Add("a");
  combo->SetFocus();
  EXPECT_EQ(Events, (Log{"edit:Edit text", "edit:Edit bounds", "edit:Edit enabled", "edit:Edit color",
                         "edit:Edit visible", "win:Combo items", "win:Combo focus"}));
}

TEST_F(Adapters, ChildrenAreDestroyedBeforeTheirParents) {
  auto form = Make<TForm>();
  form->SetName("Form");
  auto* panel = Named<TPanel>(form.get(), form.get(), "Panel");
  Named<TEdit>(panel, form.get(), "Edit");
  form->Show();
  Events.clear();
  // Destroying the form takes down its whole tree, and the log must run from the innermost control
  // outward. An adapter may depend on its parent's, so the parent has to go last.
  form.reset();
  EXPECT_EQ(Events, (Log{"edit:Edit destroyed", "win:Panel destroyed", "win:Form destroyed"}));
}

TEST_F(Adapters, PopupIsAVisibilityChangeOfTheMenu) {
  auto form = Make<TForm>();
  auto* menu = Create<TPopupMenu>(form.get());
  menu->SetName("Menu");
  // The form is never shown here, so the call to Popup itself has to create the adapter before it
  // reports the menu as visible. Items added later are then reported too.
  menu->Popup(3, 4);
  menu->Items()->Add(Create<TMenuItem>(form.get()));
  EXPECT_EQ(Events, (Log{"menu:Menu created", "menu:Menu visible", "menu:Menu items"}));
}

}  // namespace
}  // namespace vcltest
