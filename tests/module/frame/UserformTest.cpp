// Creating a screen: the host's hook fills the services before the screen's own OnCreate runs.
#include <gtest/gtest.h>

#include <memory>

#include "ado/ADODB.h"
#include "frame/Launchers.h"
#include "frame/Userforms.h"
#include "support/db/TestDatabase.h"
#include "support/host/TestHost.h"

namespace {

// A screen whose OnCreate uses the services, as the module's screens do.
class TProbeScreen : public TUserForm {
 public:
  // The components are made in the constructor because the hook runs after it and before OnCreate,
  // and connects what it finds on the screen.
  explicit TProbeScreen(TComponent* AOwner) : TUserForm(AOwner) {
    Connection = Create<TADOConnection>(this);
    BoundQuery = Create<TADOQuery>(this);
    BoundQuery->SetConnection(Connection);
    FreeQuery = Create<TADOQuery>(this);
    // OnCreate is set here so that it is in place when the creation of the form calls it, after
    // the constructor has ended.
    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
  }

  TADOConnection* Connection;
  TADOQuery* BoundQuery;  // bound to the screen's own connection
  TADOQuery* FreeQuery;   // no connection component of its own

  // These fields keep what FormCreate saw, for the test to read afterwards. Their starting values
  // stand for a step that was not reached.
  bool CreateRan = false;
  bool ServicesFilled = false;
  int Inc = 0;
  bool CanEdit = false;
  bool Opened = false;
  int ReadInc = 0;
  int ConnectedCount = 0;

 private:
  void FormCreate(TObject*) {
    CreateRan = true;
    ServicesFilled = static_cast<bool>(OnGetInc);
    // Without the hook the service places are empty, and calling an empty std::function throws, so
    // the screen stops here.
    if (!ServicesFilled) return;
    Inc = OnGetInc();
    CanEdit = OnCheckRight(this, "Edit", "编辑");
    FreeQuery->SQL()->Add("SELECT Inc, Name FROM SYS_INC WHERE Inc = " + IntToStr(Inc));
    // FreeQuery has no connection, so the service has to supply one before it can open the query.
    Opened = OnOpenDataSet(FreeQuery);
    if (Opened) ReadInc = FreeQuery->FieldByName("Inc")->AsInteger();
    BoundQuery->SQL()->Add("SELECT COUNT(*) AS N FROM SYS_INC");
    BoundQuery->Open();
    ConnectedCount = BoundQuery->FieldByName("N")->AsInteger();
  }
};

// A screen whose hook fails: its own OnCreate still runs.
struct TCreatedScreen : TUserForm {
  explicit TCreatedScreen(TComponent* AOwner) : TUserForm(AOwner) {
    OnCreate = [](TObject*) { Created = true; };
  }
  // Static because the screen is destroyed when its creation fails, and the test must still read
  // the flag. A test that uses it has to reset it first.
  static inline bool Created = false;
};

// A screen whose OnCreate fails, with the form's create-exception handling answering Handles.
struct TFailing : TUserForm {
  explicit TFailing(TComponent* AOwner, bool handles) : TUserForm(AOwner), Handles(handles) {
    OnCreate = [](TObject*) { throw Exception("screen failed"); };
  }
  // True keeps the error of OnCreate inside the form; false lets it go on to the caller. Asked
  // shows that the form was consulted.
  bool HandleCreateException() override {
    Asked = true;
    return Handles;
  }
  bool Handles;
  bool Asked = false;
};

// A screen class as the launchers make them: an MDI child of the host's main form.
class TChildScreen : public TUserForm {
 public:
  explicit TChildScreen(TComponent* AOwner) : TUserForm(AOwner) { SetFormStyle(fsMDIChild); }
};

class UserFormCreation : public zeltest::BothServers {};

TEST_P(UserFormCreation, ScreenOnCreateFindsTheServicesAndItsComponentsConnected) {
  zeltest::TestHost host(db);
  // The script is set before the screen is created, since the hook and OnCreate both run inside
  // CreateScreen.
  host.Script.Inc = 2;
  host.Script.DeniedRights = {"Edit"};
  auto* screen = host.CreateScreen<TProbeScreen>();

  EXPECT_EQ(host.HookRuns, 1);
  EXPECT_TRUE(screen->CreateRan);
  EXPECT_TRUE(screen->ServicesFilled);
  EXPECT_EQ(screen->Inc, 2);
  EXPECT_FALSE(screen->CanEdit);
  // CanEdit is false from the start, so its value alone would prove nothing; the recorded check
  // shows that the right was really asked for.
  ASSERT_EQ(host.RightChecks.size(), 1u);
  EXPECT_EQ(host.RightChecks[0].Sender, screen);
  EXPECT_EQ(host.RightChecks[0].Right, "Edit");
  EXPECT_EQ(host.RightChecks[0].Caption, "编辑");
  EXPECT_TRUE(screen->Opened);
  EXPECT_EQ(screen->ReadInc, 2);
  EXPECT_TRUE(screen->FreeQuery->Active());
  // The data set bound to the screen's connection keeps that binding; the connection is the host's.
  EXPECT_EQ(screen->BoundQuery->Connection(), screen->Connection);
  // The constructor set no connection string, so this one can only have been filled in by the
  // hook.
  EXPECT_EQ(screen->Connection->ConnectionString(), host.ConnectionString());
  EXPECT_EQ(screen->ConnectedCount, 2);
}

TEST_P(UserFormCreation, OpenDataSetReportsFailureWithoutAMessage) {
  zeltest::TestHost host(db);
  TUserForm* form = host.NewHostForm();
  auto* query = Create<TADOQuery>(form);
  query->SQL()->Add("SELECT Nothing FROM NO_SUCH_TABLE");
  EXPECT_FALSE(form->OnOpenDataSet(query));
  EXPECT_FALSE(query->Active());
  // The failure is kept in the host's record with the server's text, while the screen itself gets
  // nothing but false.
  ASSERT_EQ(host.Statements.size(), 1u);
  EXPECT_FALSE(host.Statements[0].Ok);
  EXPECT_FALSE(host.Statements[0].Error.IsEmpty());
  EXPECT_TRUE(host.Messages.empty());
}

ZEL_INSTANTIATE_BOTH_SERVERS(UserFormCreation);

// The cases that need no database use a SQLite file only for the host's SYS_INC.
class UserFormHook : public ::testing::Test {
 protected:
  zeltest::TestDatabase db{zeltest::Server::SQLite};
  zeltest::TestHost host{db};
};

TEST_F(UserFormHook, NoHookUnlessTheMainFormIsAnMdiFormWithAnOnCreate) {
  struct Case {
    const char* Name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*Arrange)(zeltest::TestHost&);
  };
  const Case cases[] = {
      {"plain main form", [](zeltest::TestHost& h) { h.MainForm()->SetFormStyle(fsNormal); }},
      {"no OnCreate", [](zeltest::TestHost& h) { h.MainForm()->OnCreate = nullptr; }},
      {"no main form", [](zeltest::TestHost&) { Application->SetMainForm(nullptr); }},
  };
  for (const Case& c : cases) {
    // Each case changes the main form or removes it, so it gets a host of its own and leaves the
    // others alone.
    zeltest::TestDatabase other(zeltest::Server::SQLite);
    zeltest::TestHost fresh(other);
    c.Arrange(fresh);
    // Created without an owner, so the unique_ptr alone deletes the screen.
    std::unique_ptr<TProbeScreen> screen(Create<TProbeScreen>(nullptr));
    // A missing hook does not stop the screen: its OnCreate runs and finds the services empty.
    EXPECT_TRUE(screen->CreateRan) << c.Name;
    EXPECT_FALSE(screen->ServicesFilled) << c.Name;
    EXPECT_EQ(fresh.HookRuns, 0) << c.Name;
  }
}

TEST_F(UserFormHook, AFailedHookStillRunsTheScreensOnCreateThenPassesOn) {
  host.MainForm()->OnCreate = [](TObject*) { throw Exception("hook failed"); };
  TCreatedScreen::Created = false;
  try {
    Create<TCreatedScreen>(host.MainForm());
    // Reached only if Create returns normally, which would mean that the hook's error was
    // swallowed.
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "hook failed");
  }
  EXPECT_TRUE(TCreatedScreen::Created);
  EXPECT_EQ(host.MainForm()->ComponentCount(), 1);  // only the host's image list: the screen is gone
}

TEST_F(UserFormHook, TheScreensOwnErrorGoesThroughTheFormsCreateExceptionHandling) {
  // Handles is true, so Create returns the finished form in spite of the error in its OnCreate.
  std::unique_ptr<TFailing> handled(Create<TFailing>(nullptr, true));
  EXPECT_TRUE(handled->Asked);

  try {
    Create<TFailing>(nullptr, false);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "screen failed");
  }

  // When both fail, the screen's error is the one that reaches the caller.
  host.MainForm()->OnCreate = [](TObject*) { throw Exception("hook failed"); };
  // The form is asked to handle its own error, declines, and that error hides the one from the
  // hook.
  try {
    Create<TFailing>(nullptr, false);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "screen failed");
  }
}

TEST_F(UserFormHook, BaseFormAnswersVersionSixAndFillsAllPlaces) {
  TUserForm* form = host.NewHostForm();
  // Read from a plain TUserForm, so these are the answers of the base class, which the module's
  // own screens start from.
  EXPECT_EQ(form->Version(), 6);
  EXPECT_EQ(form->Caption(), "UserForm");
  // Every service place is filled, the ones the module never calls too.
  EXPECT_TRUE(
      form->OnGetColor && form->OnGetImages && form->OnGetImageIndex && form->OnGetEntry && form->OnAddUserButton &&
      form->OnToolButton && form->OnReserved7 && form->OnProgress && form->OnApplyStyle && form->OnGetInc &&
      form->OnGetSubtitle && form->OnGetIncList && form->OnGetLogonName && form->OnCheckRight && form->OnShowError &&
      form->OnReserved16 && form->OnGetTitle && form->OnReserved18 && form->OnReserved19 && form->OnGetConnection &&
      form->OnGetDatabaseKind && form->OnTableExists && form->OnOpenDataSet && form->OnReserved24 &&
      form->OnGetFieldTypeName && form->OnFieldAsBool && form->OnReserved27 && form->OnReserved28 &&
      form->OnReadSetting && form->OnWriteSetting && form->OnSelectInc && form->OnReserved32 && form->OnRunThread &&
      form->OnLoopStep && form->OnReserved35 && form->OnCheckTemplate && form->OnLoadLibrary && form->OnListFiles &&
      form->OnListModules && form->OnPrintGrid && form->OnOpenExcel && form->OnExcelPreview && form->OnExcelClose);
}

TEST_F(UserFormHook, LauncherShowsEachNewScreenAsAnMdiChild) {
  // The launcher builds a new screen on each call, also for a class that is already open, and the
  // hook runs for both.
  TChildScreen* first = LaunchScreen<TChildScreen>(host.MainForm());
  TChildScreen* second = LaunchScreen<TChildScreen>(host.MainForm());
  EXPECT_NE(first, second);
  EXPECT_TRUE(first->Visible());
  EXPECT_TRUE(second->Visible());
  EXPECT_EQ(first->Owner(), host.MainForm());
  EXPECT_EQ(host.MainForm()->MDIChildCount(), 2);
  EXPECT_EQ(host.HookRuns, 2);
}

TEST_F(UserFormHook, ModalLauncherReturnsNullOnceTheDialogIsClosedAndGone) {
  // The main form already owns components of the host, so the count is compared with its earlier
  // value and not with zero.
  int before = host.MainForm()->ComponentCount();
  bool wasVisible = false;
  // The callback runs while the dialog is open, the one moment when its visibility can be seen.
  // Its return value closes the dialog as the modal result.
  host.Script.ModalAnswers.push_back([&](TCustomForm* form) {
    wasVisible = form->Visible();
    return mrOk;
  });
  // The dialog is gone when the call returns, so there is no screen to hand back. A caller must
  // not use the result as a form.
  EXPECT_EQ(LaunchModalScreen<TUserForm>(host.MainForm()), nullptr);
  EXPECT_TRUE(wasVisible);
  ASSERT_EQ(host.ModalDialogs.size(), 1u);
  // The class name is kept in the record as text, so it can be read although the form no longer
  // exists.
  EXPECT_EQ(host.ModalDialogs[0].ClassName, "TUserForm");
  EXPECT_EQ(host.MainForm()->ComponentCount(), before);
}

}  // namespace
