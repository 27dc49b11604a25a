#pragma once
// In-memory tables for the data-set tests, and a recorder of the events a data set fires.
#include <memory>
#include <string>
#include <vector>

#include "db/DataSet.h"

namespace dbtest {

// A table whose write-back a test can refuse, and which records what it was asked to write.
class TTestTable : public TDataSet {
 public:
  using TDataSet::TDataSet;
  bool RefusePost = false;
  bool RefuseDelete = false;
  std::vector<std::vector<Variant>> PostedOriginals;
  std::vector<std::vector<bool>> PostedAssigned;

 protected:
  void WriteBackPost(const std::vector<Variant>& original, std::vector<Variant>&,
                     const std::vector<bool>& assigned) override {
    if (RefusePost) throw EDatabaseError("refused");
    PostedOriginals.push_back(original);
    PostedAssigned.push_back(assigned);
  }
  void WriteBackDelete(const std::vector<Variant>&) override {
    if (RefuseDelete) throw EDatabaseError("refused");
  }
};

// Lines as the voucher grid keeps them: Rec_No, Item (4 units), Amount, Page_No, Inc.
inline std::unique_ptr<TTestTable> MakeLines() {
  auto t = std::make_unique<TTestTable>(nullptr);
  t->FieldDefs()->Add("Rec_No", ftInteger);
  t->FieldDefs()->Add("Item", ftString, 4);
  t->FieldDefs()->Add("Amount", ftCurrency);
  t->FieldDefs()->Add("Page_No", ftInteger);
  t->FieldDefs()->Add("Inc", ftInteger);
  return t;
}

inline void AddLine(TDataSet* t, int recNo, const char* item, const char* amount = "0", int page = 1, int inc = 1) {
  t->Append();
  t->FieldByName("Rec_No")->SetAsInteger(recNo);
  t->FieldByName("Item")->SetAsString(item);
  t->FieldByName("Amount")->SetAsString(amount);
  t->FieldByName("Page_No")->SetAsInteger(page);
  t->FieldByName("Inc")->SetAsInteger(inc);
  t->Post();
}

// The Rec_No of every record in cursor order, walked without events.
inline std::vector<int> RecNos(TDataSet* t) {
  std::vector<int> out;
  for (int row = 0; row < t->ViewCount(); ++row) {
    TDataSet::TReadRowScope scope(t, row);
    out.push_back(t->FieldByName("Rec_No")->AsInteger());
  }
  return out;
}

struct EventLog {
  std::vector<std::string> Names;
  void Attach(TDataSet* ds) {
    auto rec = [this](const char* name) { return [this, name](TDataSet*) { Names.push_back(name); }; };
    ds->BeforeOpen = rec("BeforeOpen");
    ds->AfterOpen = rec("AfterOpen");
    ds->BeforeClose = rec("BeforeClose");
    ds->AfterClose = rec("AfterClose");
    ds->BeforeInsert = rec("BeforeInsert");
    ds->AfterInsert = rec("AfterInsert");
    ds->BeforeEdit = rec("BeforeEdit");
    ds->AfterEdit = rec("AfterEdit");
    ds->BeforePost = rec("BeforePost");
    ds->AfterPost = rec("AfterPost");
    ds->BeforeCancel = rec("BeforeCancel");
    ds->AfterCancel = rec("AfterCancel");
    ds->BeforeDelete = rec("BeforeDelete");
    ds->AfterDelete = rec("AfterDelete");
    ds->BeforeScroll = rec("BeforeScroll");
    ds->AfterScroll = rec("AfterScroll");
    ds->OnNewRecord = rec("OnNewRecord");
  }
  std::string Text() const {
    std::string s;
    for (const auto& n : Names) s += (s.empty() ? "" : " ") + n;
    return s;
  }
};

}  // namespace dbtest
