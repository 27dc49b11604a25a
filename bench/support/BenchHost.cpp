/*
 * Plays the application around a benchmarked screen. The constructor installs an MDI main form
 * whose OnCreate handler passes a new screen to Fill, and Fill sets the screen's callbacks and
 * connects its ADO components. Several callbacks capture the host and read its public fields when
 * called, so a benchmark can change an answer after the screen exists, but the host must outlive
 * the screens it filled.
 */
#include "bench/support/BenchHost.h"

#include "ado/ADODB.h"
#include "vcl/Application.h"

namespace zelbench {

BenchHost::BenchHost(const AnsiString& connectionString, int inc) : connectionString_(connectionString), inc_(inc) {
  mainForm_ = Create<TForm>(nullptr);
  mainForm_->SetFormStyle(fsMDIForm);
  mainForm_->OnCreate = nullptr;
  previous_ = Application->MainForm();
  Application->SetMainForm(mainForm_);
  // The cast lets through only TUserForm senders; for another kind of sender the handler does
  // nothing.
  mainForm_->OnCreate = [this](TObject* sender) {
    if (auto* form = dynamic_cast<TUserForm*>(sender)) Fill(form);
  };
}

// Screens must be gone by now: the benchmarks declare their view after the host, so it is
// destroyed first.
BenchHost::~BenchHost() {
  delete mainForm_;
  Application->SetMainForm(previous_);
}

void BenchHost::Fill(TUserForm* form) {
  form->OnGetColor = [](TUserColor) { return clWindow; };
  form->OnGetImages = [] { return static_cast<TImageList*>(nullptr); };
  form->OnGetImageIndex = [](const AnsiString&) { return 0; };
  form->OnGetEntry = [this](TObject*) { return Entry; };
  form->OnGetTitle = [](int) { return AnsiString("bench"); };
  form->OnAddUserButton = [](TControl*) {};
  form->OnToolButton = [](TObject*, TUserToolBar, bool) {};
  form->OnApplyStyle = [](TControl*) {};
  form->OnGetInc = [this] { return inc_; };
  form->OnGetLogonName = [] { return AnsiString("bench"); };
  form->OnCheckRight = [this](TObject*, const AnsiString&, const AnsiString&) { return Rights; };
  form->OnShowError = [this](TObject*, const AnsiString& message) { LastError = message; };
  form->OnProgress = [](TObject*, int) {};
  form->OnGetConnection = [this] { return connectionString_; };
  // A data set that already has a connection or a connection string keeps it. A failed open is
  // reported as false, and the exception text is dropped rather than stored in LastError.
  form->OnOpenDataSet = [this](TCustomADODataSet* dataSet) {
    if (!dataSet->Connection() && dataSet->ConnectionString().IsEmpty())
      dataSet->SetConnectionString(connectionString_);
    try {
      dataSet->Close();
      dataSet->Open();
      dataSet->First();
      return true;
    } catch (const std::exception&) {
      return false;
    }
  };
  form->OnFieldAsBool = [](TField* field) { return field->AsInteger() != 0; };
  form->OnLoopStep = [](int) { return true; };
  form->OnReadSetting = [this](const AnsiString& key, bool) {
    return key == "ZELModule.LedgerFormat" ? LedgerFormat : AnsiString();
  };
  form->OnCheckTemplate = [this](const AnsiString&) { return TemplatesAllowed; };
  form->OnWriteSetting = [](const AnsiString&, const AnsiString&, bool) {};
  form->OnListFiles = [](TStrings*, const AnsiString&) {};
  form->OnListModules = [](TStrings*, const AnsiString&) {};
  form->OnLoadLibrary = [](const AnsiString&) { return static_cast<HMODULE>(nullptr); };
  form->OnOpenExcel = [this](const AnsiString&, const AnsiString&) { return Excel; };
  form->OnExcelPreview = [] {};
  // Data sets attached to a connection component are left alone, since they reach the database
  // through it.
  for (int i = 0; i < form->ComponentCount(); ++i) {
    TComponent* component = form->Components(i);
    if (auto* connection = dynamic_cast<TADOConnection*>(component)) {
      connection->LoginPrompt = false;
      connection->SetConnectionString(connectionString_);
    } else if (auto* dataSet = dynamic_cast<TCustomADODataSet*>(component)) {
      if (!dataSet->Connection()) dataSet->SetConnectionString(connectionString_);
    }
  }
}

}  // namespace zelbench
