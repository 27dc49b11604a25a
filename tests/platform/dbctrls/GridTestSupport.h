#pragma once
// A shown form with an in-memory line table, its data source and a grid over it, as the entry
// grids have them.
#include <string>
#include <vector>

#include "db/DB.h"
#include "dbctrls/DBGridEh.h"
#include "platform/vcl/VclTestSupport.h"

namespace dbctrlstest {

using vcltest::Make;
using vcltest::Owned;
using Log = std::vector<std::string>;

class GridForm : public TForm {
 public:
  explicit GridForm(TComponent* owner) : TForm(owner) {
    Lines = Create<TDataSet>(this);
    TFieldDefs* defs = Lines->FieldDefs();
    defs->Add("Rec_No", ftInteger);
    defs->Add("Item", ftString, 4);
    defs->Add("ItemName", ftString, 32);
    defs->Add("DBAmount", ftCurrency);
    defs->Add("CRAmount", ftCurrency);
    defs->Add("Ledger", ftWord);
    defs->Add("IsClass", ftSmallint);
    defs->Add("Notes", ftMemo);
    Lines->SetIndexFieldNames("Rec_No");
    Source = Create<TDataSource>(this);
    Source->SetDataSet(Lines);
    Grid = Create<TDBGridEh>(this);
    Grid->SetParent(this);
    Grid->SetBounds(0, 0, 600, 300);
    Grid->SetDataSource(Source);
    for (const char* name : {"Rec_No", "Item", "ItemName", "DBAmount", "CRAmount", "Ledger", "IsClass", "Notes"})
      Grid->Columns()->Add()->SetFieldName(name);
  }

  TColumnEh* Column(const char* field) const { return Grid->FieldColumns(field); }
  int Col(const char* field) const { return Column(field)->Index(); }
  TField* Field(const char* name) const { return Lines->FieldByName(name); }

  // Appends a posted line (through the data set, not the grid).
  void AddLine(int recNo, const char* item, const char* debit = "0", const char* credit = "0") {
    Lines->Append();
    Field("Rec_No")->SetAsInteger(recNo);
    Field("Item")->SetAsString(item);
    Field("DBAmount")->SetAsString(debit);
    Field("CRAmount")->SetAsString(credit);
    Field("Ledger")->SetAsInteger(0);
    Field("IsClass")->SetAsInteger(0);
    Lines->Post();
  }

  TDataSet* Lines;
  TDataSource* Source;
  TDBGridEh* Grid;
};

class GridTest : public vcltest::VclTest {
 protected:
  // The form is shown and the grid has the focus, as when the user works in it.
  Owned<GridForm> MakeShown() {
    auto form = Make<GridForm>();
    form->Lines->Open();
    form->Show();
    form->Grid->SetFocus();
    return form;
  }
};

}  // namespace dbctrlstest
