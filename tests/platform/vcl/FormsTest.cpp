/*
 * Checks how forms are created, shown, run modally, closed and freed, and how Application and
 * Screen keep track of them. A form's constructor binds OnCreate, and the event runs once the
 * whole object is built; HookedForm puts the MDI main form's handler ahead of it. Modal tests set
 * a ModalRunner, which presses keys and buttons while ShowModal runs and may return the answer
 * itself. A form closed with caFree stays alive until ProcessMessages is called.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include "VclTestSupport.h"

namespace vcltest {
namespace {

using Log = std::vector<std::string>;

// Mimics the module's base form: the host's hook (the OnCreate of an MDI main form) runs first,
// then the screen's own OnCreate even when the hook raised; the hook's error passes on afterwards.
class HookedForm : public TForm {
 public:
  using TForm::TForm;
  // Empty unless a hook fills it, so test it before calling.
  std::function<int()> OnGetInc;

 protected:
  void DoCreate() override {
    std::exception_ptr hookError;
    try {
      TCustomForm* main = Application->MainForm();
      // Without a main form, or with one of another style or without a handler, the hook is
      // skipped and the form's own OnCreate still runs. The new screen is passed as the sender.
      if (main && main->FormStyle() == fsMDIForm && main->OnCreate) main->OnCreate(this);
    } catch (...) {
      hookError = std::current_exception();
    }
    if (OnCreate) {
      try {
        OnCreate(this);
      } catch (...) {
        // An error that is not handled here leaves at once, so it takes the place of a stored hook
        // error.
        if (!HandleCreateException()) throw;
      }
    }
    if (hookError) std::rethrow_exception(hookError);
  }
};

class LedgerScreen : public HookedForm {
 public:
  LedgerScreen(TComponent* owner, Log* log) : HookedForm(owner), Events(log) {
    SetFormStyle(fsMDIChild);
    Grid = Add<TPanel>(this);
    OnCreate = [this](TObject*) {
      // Logs -1 when no hook has filled OnGetInc.
      Events->push_back("OnCreate inc=" + std::to_string(OnGetInc ? OnGetInc() : -1) + " " + Built);
    };
    Built = "built";  // set after the handler was bound: OnCreate must still see it
  }
  Log* Events;
  TPanel* Grid;
  std::string Built;
};

class Forms : public VclTest {
 protected:
  // The host's MDI main form, whose OnCreate fills each new screen.
  Owned<TForm> MakeMainForm(TFormStyle style, Log& log) {
    auto main = Make<TForm>();
    main->SetFormStyle(style);
    // Captures the raw pointer because the local owner goes back to the caller, and a reference to
    // it could dangle. The log is held by reference and must outlive the form.
    main->OnCreate = [&log, form = main.get()](TObject* sender) {
      // A call for the main form itself is not a hook call and stays out of the log.
      if (sender == form) return;
      log.push_back("hook");
      if (auto screen = dynamic_cast<HookedForm*>(sender)) screen->OnGetInc = [] { return 7; };
    };
    Application->SetMainForm(main.get());
    main->Show();
    return main;
  }
};

TEST_F(Forms, HookOfTheMdiMainFormRunsBeforeTheScreensOnCreate) {
  Log log;
  auto main = MakeMainForm(fsMDIForm, log);
  auto screen = Make<LedgerScreen>(Application, &log);
  EXPECT_EQ(log, (Log{"hook", "OnCreate inc=7 built"}));
  // An MDI child shows itself once made and becomes the active child.
  EXPECT_TRUE(screen->Visible());
  ASSERT_EQ(main->MDIChildCount(), 1);
  EXPECT_EQ(main->ActiveMDIChild(), screen.get());
  EXPECT_EQ(Screen->ActiveForm(), screen.get());
  screen.reset();
  EXPECT_EQ(main->MDIChildCount(), 0);
  EXPECT_EQ(Screen->ActiveForm(), main.get());
}

TEST_F(Forms, WithoutAnMdiMainFormNoHookRuns) {
  Log log;
  // The main form has an OnCreate, but its style is fsNormal, so DoCreate passes the hook by.
  auto main = MakeMainForm(fsNormal, log);
  class Plain : public HookedForm {
   public:
    Plain(TComponent* owner, Log* log) : HookedForm(owner) {
      OnCreate = [log, this](TObject*) { log->push_back(OnGetInc ? "filled" : "OnCreate unfilled"); };
    }
  };
  auto plain = Make<Plain>(nullptr, &log);
  EXPECT_EQ(log, (Log{"OnCreate unfilled"}));
  // An MDI child needs an MDI main form.
  EXPECT_THROW(Make<LedgerScreen>(nullptr, &log), EInvalidOperation);
}

TEST_F(Forms, HookErrorStillRunsOnCreateThenReachesTheCaller) {
  Log log;
  auto main = MakeMainForm(fsMDIForm, log);
  // Replaces the logging hook, so the log gets no "hook" entry and OnGetInc stays empty, which
  // gives inc=-1.
  main->OnCreate = [&](TObject* sender) {
    if (sender != main.get()) throw EDatabaseError("no connection");
  };
  EXPECT_THROW(Make<LedgerScreen>(nullptr, &log), EDatabaseError);
  EXPECT_EQ(log, (Log{"OnCreate inc=-1 built"}));
  EXPECT_EQ(main->MDIChildCount(), 0);
  // The failed screen must leave nothing behind: the main form is the one form still counted.
  EXPECT_EQ(Screen->FormCount(), 1);
}

TEST_F(Forms, OnCreateErrorOfAPlainFormReachesTheCallerAndFreesTheForm) {
  class Failing : public TForm {
   public:
    Failing(TComponent* owner, bool* destroyed) : TForm(owner) {
      OnCreate = [](TObject*) { throw EConvertError("bad"); };
      OnDestroy = [destroyed](TObject*) { *destroyed = true; };
    }
  };
  bool destroyed = false;
  // The constructor has finished by the time OnCreate throws, so the form is destroyed in the
  // ordinary way and OnDestroy still runs. The flag lives outside the form because it is read
  // afterwards.
  EXPECT_THROW(Make<Failing>(nullptr, &destroyed), EConvertError);
  EXPECT_TRUE(destroyed);
  EXPECT_TRUE(Application->MessageLog.empty());
}

TEST_F(Forms, ShowActivatesAndHideGivesTheFocusBack) {
  Log log;
  auto a = Make<TForm>();
  auto b = Make<TForm>();
  auto* edit = Add<TEdit>(a.get());
  edit->OnEnter = [&](TObject*) { log.push_back("enter"); };
  a->OnShow = [&](TObject*) { log.push_back("show a"); };
  a->OnActivate = [&](TObject*) { log.push_back("activate a"); };
  a->OnDeactivate = [&](TObject*) { log.push_back("deactivate a"); };
  b->OnActivate = [&](TObject*) { log.push_back("activate b"); };
  b->OnHide = [&](TObject*) { log.push_back("hide b"); };
  a->Show();
  EXPECT_EQ(a->ActiveControl(), edit);  // the first control in tab order
  b->Show();
  b->Hide();
  // Showing b deactivates a first, and hiding b activates a again. The edit has the focus at the
  // end, yet no second "enter" is logged.
  EXPECT_EQ(log, (Log{"show a", "activate a", "enter", "deactivate a", "activate b", "hide b", "activate a"}));
  EXPECT_TRUE(edit->Focused());
}

TEST_F(Forms, SetFocusNeedsAShownFormActiveControlDoesNot) {
  auto form = Make<TForm>();
  auto* edit = Add<TEdit>(form.get());
  auto* hidden = Add<TEdit>(form.get());
  hidden->Hide();
  EXPECT_THROW(edit->SetFocus(), EInvalidOperation);
  // The active control may be chosen before the form is shown and gets the focus on Show. A hidden
  // control is refused even at this stage.
  form->SetActiveControl(edit);
  EXPECT_THROW(form->SetActiveControl(hidden), EInvalidOperation);
  form->Show();
  EXPECT_TRUE(edit->Focused());
}

TEST_F(Forms, PositionCentresWhenShown) {
  auto main = Make<TForm>();
  main->SetBounds(100, 100, 800, 600);
  Application->SetMainForm(main.get());
  auto dialog = Make<TForm>();
  dialog->SetBounds(0, 0, 200, 100);
  dialog->Position = poMainFormCenter;
  dialog->Show();
  // Centred on the main form's bounds, though that form is not shown: 100 + (800 - 200) / 2 = 400
  // and 100 + (600 - 100) / 2 = 350.
  EXPECT_EQ(dialog->BoundsRect(), Bounds(400, 350, 200, 100));
  dialog->Hide();
  dialog->Position = poScreenCenter;
  dialog->Show();
  EXPECT_EQ(dialog->Left(), (Screen->Width - 200) / 2);
  EXPECT_EQ(dialog->Top(), (Screen->Height - 100) / 2);
}

// ---- modal forms

class Dialog : public TForm {
 public:
  explicit Dialog(TComponent* owner) : TForm(owner) {
    // Added first, so it comes first in the tab order.
    Edit = Add<TEdit>(this);
    BtnOk = Add<TButton>(this);
    BtnOk->ModalResult = mrOk;
    BtnOk->SetDefault(true);
    BtnCancel = Add<TButton>(this);
    BtnCancel->ModalResult = mrCancel;
    BtnCancel->SetCancel(true);
  }
  TEdit* Edit;
  TButton* BtnOk;
  TButton* BtnCancel;
};

TEST_F(Forms, ModalFormIsAnsweredByTheScriptedRunner) {
  auto dialog = Make<Dialog>();
  bool sawItOpen = false;
  Application->ModalRunner = [&](TCustomForm* form) {
    sawItOpen = form == dialog.get() && form->Visible() && form->Modal() && Screen->ActiveForm() == form &&
                Application->ModalForm() == form;
    dialog->Edit->UserType("1001");
    dialog->BtnOk->UserClick();
    EXPECT_FALSE(form->Visible());  // the button closed it
    // Returning mrNone leaves the answer to the clicked button, so ShowModal gives mrOk.
    return mrNone;
  };
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_TRUE(sawItOpen);
  EXPECT_EQ(dialog->Edit->Text(), "1001");
  EXPECT_FALSE(dialog->Visible());
  EXPECT_EQ(Application->ModalForm(), nullptr);
}

TEST_F(Forms, CloseQueryCanKeepAModalFormOpen) {
  auto dialog = Make<Dialog>();
  bool mayClose = false;
  Log log;
  dialog->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = mayClose; };
  dialog->OnClose = [&](TObject*, TCloseAction& action) { log.push_back(action == caHide ? "close hide" : "close"); };
  Application->ModalRunner = [&](TCustomForm* form) {
    // The query refuses this click, so OnClose does not run and ModalResult falls back to mrNone.
    // After mayClose is set, Enter closes the form, and OnClose starts with caHide as its action.
    dialog->BtnOk->UserClick();
    log.push_back(form->Visible() && form->ModalResult == mrNone ? "still open" : "closed");
    mayClose = true;
    dialog->PressKey(VK_RETURN);  // Enter on the focused default button
    log.push_back(form->Visible() ? "still open" : "closed");
    return mrNone;
  };
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_EQ(log, (Log{"still open", "close hide", "closed"}));
}

TEST_F(Forms, RunnerAnswerEndsTheDialog) {
  auto dialog = Make<Dialog>();
  Log log;
  dialog->OnClose = [&](TObject*, TCloseAction&) { log.push_back("close"); };
  // An answer returned by the runner closes the dialog as a button would, OnClose included.
  Application->ModalRunner = [](TCustomForm*) { return mrYes; };
  EXPECT_EQ(dialog->ShowModal(), mrYes);
  // With no runner the dialog still closes, with mrCancel as the answer.
  Application->ModalRunner = nullptr;
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  EXPECT_EQ(log, (Log{"close", "close"}));
  dialog->Show();
  // A form that is already visible cannot be run modally.
  EXPECT_THROW(dialog->ShowModal(), EInvalidOperation);
}

TEST_F(Forms, EscapeClicksTheCancelButton) {
  auto dialog = Make<Dialog>();
  Application->ModalRunner = [&](TCustomForm*) {
    // The key goes to the edit, but the dialog turns it into a click on the button marked with
    // SetCancel.
    dialog->Edit->PressKey(VK_ESCAPE);
    return mrNone;
  };
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  EXPECT_FALSE(Application->KeysPending());
}

TEST_F(Forms, OtherFormsTakeNoInputWhileAModalFormRuns) {
  auto main = Make<TForm>();
  auto* mainButton = Add<TButton>(main.get());
  int clicks = 0;
  mainButton->OnClick = [&](TObject*) { ++clicks; };
  main->Show();
  auto dialog = Make<Dialog>();
  Application->ModalRunner = [&](TCustomForm*) {
    // Dropped, since this form is behind the dialog; the one click counted after ShowModal comes
    // from the next call.
    mainButton->UserClick();
    mainButton->Click();  // code still runs it
    return mrOk;
  };
  dialog->ShowModal();
  EXPECT_EQ(clicks, 1);
  mainButton->UserClick();
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(Screen->ActiveForm(), main.get());
}

TEST_F(Forms, ModalFormFreedOnCloseGoesAfterShowModalReturns) {
  // Held by a raw pointer because caFree makes the form free itself; an owning pointer would free
  // it again.
  auto* dialog = Create<Dialog>(nullptr);
  dialog->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
  TComponentWatch watch(dialog);
  Application->ModalRunner = [&](TCustomForm*) {
    dialog->BtnOk->UserClick();
    EXPECT_TRUE(watch.Alive());
    return mrNone;
  };
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  // caFree puts the freeing off, so the form is still alive after ShowModal has returned and goes
  // in ProcessMessages.
  EXPECT_TRUE(watch.Alive());
  Application->ProcessMessages();
  EXPECT_FALSE(watch.Alive());
}

TEST_F(Forms, NestedModalForms) {
  auto outer = Make<Dialog>();
  auto inner = Make<Dialog>();
  // One runner serves both levels: the inner ShowModal calls it again from inside the outer call,
  // and the form argument tells them apart.
  Application->ModalRunner = [&](TCustomForm* form) {
    if (form == outer.get()) {
      EXPECT_EQ(inner->ShowModal(), mrCancel);
      EXPECT_EQ(Screen->ActiveForm(), outer.get());
      outer->BtnOk->UserClick();
    } else {
      EXPECT_EQ(Application->ModalLevel(), 2);
      outer->BtnOk->UserClick();  // behind the inner dialog: no effect
      inner->BtnCancel->UserClick();
    }
    return mrNone;
  };
  EXPECT_EQ(outer->ShowModal(), mrOk);
}

TEST_F(Forms, ButtonOfAModelessFormOnlySetsModalResult) {
  auto form = Make<Dialog>();
  form->Show();
  // No ShowModal is waiting for the result, so the form stays open.
  form->BtnOk->UserClick();
  EXPECT_EQ(form->ModalResult, mrOk);
  EXPECT_TRUE(form->Visible());
}

// ---- closing

TEST_F(Forms, CloseRunsCloseQueryAndTheChosenAction) {
  // Visible is checked straight after Close and Freed after ProcessMessages, so the caFree form
  // still counts as visible at first.
  struct Case {
    TCloseAction Action;
    bool Visible;
    bool Freed;
  } cases[] = {{caHide, false, false}, {caNone, true, false}, {caFree, true, true}};
  for (const Case& c : cases) {
    auto* form = Create<TForm>(nullptr);
    TComponentWatch watch(form);
    form->OnClose = [&](TObject*, TCloseAction& action) { action = c.Action; };
    form->Show();
    form->Close();
    EXPECT_EQ(form->Visible(), c.Visible);
    Application->ProcessMessages();
    EXPECT_EQ(!watch.Alive(), c.Freed);
    // The caFree form has gone by now; the other two are still for the test to free.
    if (watch.Alive()) delete form;
  }
  auto refusing = Make<TForm>();
  refusing->OnCloseQuery = [](TObject*, bool& canClose) { canClose = false; };
  refusing->Show();
  refusing->Close();
  EXPECT_TRUE(refusing->Visible());
}

TEST_F(Forms, MdiChildrenMinimiseOnCloseAndAreAskedByTheFrame) {
  Log log;
  auto main = MakeMainForm(fsMDIForm, log);
  auto first = Make<LedgerScreen>(nullptr, &log);
  auto second = Make<LedgerScreen>(nullptr, &log);
  // The child list runs from the most recently activated: second comes first here, then drops to
  // index 1 when first gets the focus.
  EXPECT_EQ(main->MDIChildren(0), second.get());
  first->SetFocus();
  EXPECT_EQ(main->ActiveMDIChild(), first.get());
  EXPECT_EQ(main->MDIChildren(1), second.get());
  EXPECT_THROW(first->Hide(), EInvalidOperation);
  // With no OnClose handler an MDI child is minimised, not hidden or freed; hiding one throws, as
  // the line above shows.
  first->Close();
  EXPECT_EQ(first->WindowState(), wsMinimized);
  second->OnCloseQuery = [](TObject*, bool& canClose) { canClose = false; };
  // The frame's own query asks its children, and one refusal is enough to make it fail.
  EXPECT_FALSE(main->CloseQuery());
}

}  // namespace
}  // namespace vcltest
