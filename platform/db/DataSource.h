#pragma once
// TDataSource joins data-aware controls to a data set; each control holds a TDataLink on it and
// hears every change through the link's hooks.
#include <functional>
#include <vector>

#include "db/DataSet.h"
#include "vcl/Component.h"

class TDataLink;

using TDataChangeEvent = std::function<void(TObject* Sender, TField* Field)>;

class TDataSource : public TComponent {
 public:
  explicit TDataSource(TComponent* AOwner);
  ~TDataSource() override;

  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* dataSet);
  // A disabled source passes nothing on; its links see no active data set.
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value);
  // The data set's state, dsInactive without an (enabled) data set.
  TDataSetState State() const;
  // Puts the data set into edit when AutoEdit and it is browsing.
  void Edit();
  bool IsLinkedTo(const TDataSet* dataSet) const { return FDataSet == dataSet; }

  bool AutoEdit = true;
  TNotifyEvent OnStateChange;
  TDataChangeEvent OnDataChange;
  TNotifyEvent OnUpdateData;

 private:
  friend class TDataSet;
  friend class TDataLink;
  void DataEvent(TDataEvent event, long long info);
  void NotifyLinks(TDataEvent event, long long info);

  TDataSet* FDataSet = nullptr;
  bool FEnabled = true;
  TDataSetState FState = dsInactive;
  std::vector<TDataLink*> FLinks;
};

// What a data-aware control overrides to follow its data set. Not a component: a control holds
// its link by value or unique_ptr; the link detaches itself when destroyed.
class TDataLink {
 public:
  TDataLink() = default;
  virtual ~TDataLink();
  TDataLink(const TDataLink&) = delete;
  TDataLink& operator=(const TDataLink&) = delete;

  TDataSource* DataSource() const { return FDataSource; }
  void SetDataSource(TDataSource* source);
  // Null without a source or data set.
  TDataSet* DataSet() const;
  // The data set is open and the source enabled.
  bool Active() const { return FActive; }
  // The data set is in edit or insert.
  bool Editing() const { return FEditing; }
  // Starts editing the current record when the link and the source allow it; true when editing.
  bool Edit();
  // Has this link's control write its pending input (UpdateData), without echo to this link.
  void UpdateRecord();

  bool ReadOnly = false;

 protected:
  virtual void ActiveChanged() {}
  // Anything may have changed: contents, order, count, position.
  virtual void DataSetChanged() {}
  virtual void DataSetScrolled(int distance) {
    (void)distance;
    DataSetChanged();
  }
  // Values of the current record changed; field null when several may have.
  virtual void RecordChanged(TField* field) { (void)field; }
  virtual void EditingChanged() {}
  virtual void LayoutChanged() { DataSetChanged(); }
  // Write pending input into the fields (the record is about to be posted).
  virtual void UpdateData() {}
  // The record is about to leave edit or insert.
  virtual void CheckBrowseMode() {}

 private:
  friend class TDataSource;
  void DataEvent(TDataEvent event, long long info);
  void UpdateState();

  TDataSource* FDataSource = nullptr;
  bool FActive = false;
  bool FEditing = false;
  bool FUpdating = false;
};
