/*
 * Relays what happens in a data set to the controls that show it. An event enters at the source's
 * DataEvent, goes to the links first and then to the source's own handlers, and a link turns it
 * into calls of its virtual hooks. State changes take a separate path: source and link each
 * remember what they last saw and report only a difference. Both sides hold plain pointers to each
 * other, so attaching, detaching and destruction must keep the lists in step.
 */
#include "db/DataSource.h"

#include <algorithm>

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

// SetDataSource(nullptr) takes the link out of FLinks, which is what ends the loop.
TDataSource::~TDataSource() {
  while (!FLinks.empty()) FLinks.back()->SetDataSource(nullptr);
  SetDataSet(nullptr);
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
  if (dataSet == FDataSet) return;
  if (FDataSet) {
    auto& list = FDataSet->FDataSources;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // Cleared before the event so that the state works out as dsInactive. Links thus let go of the
    // old data set before they hear of the new one; a move between two open data sets gives them
    // ActiveChanged twice.
    FDataSet = nullptr;
    DataEvent(deUpdateState, 0);
  }
  if (dataSet) {
    dataSet->FDataSources.push_back(this);
    FDataSet = dataSet;
    DataEvent(deUpdateState, 0);
  }
}

void TDataSource::SetEnabled(bool value) {
  if (value == FEnabled) return;
  FEnabled = value;
  DataEvent(deUpdateState, 0);
}

TDataSetState TDataSource::State() const { return FState; }

void TDataSource::Edit() {
  if (AutoEdit && FDataSet && FState == dsBrowse) FDataSet->Edit();
}

void TDataSource::NotifyLinks(TDataEvent event, long long info) {
  // Walks a copy because a hook may attach or detach links. The search in the live list skips a
  // link that has gone meanwhile, whose pointer may dangle.
  for (TDataLink* link : std::vector<TDataLink*>(FLinks))
    if (std::find(FLinks.begin(), FLinks.end(), link) != FLinks.end()) link->DataEvent(event, info);
}

void TDataSource::DataEvent(TDataEvent event, long long info) {
  if (event == deUpdateState) {
    TDataSetState state = FEnabled && FDataSet ? FDataSet->State() : dsInactive;
    if (state == FState) return;
    FState = state;
    NotifyLinks(deUpdateState, 0);
    if (OnStateChange) {
      // Called through a copy, so a handler that replaces or clears OnStateChange does not destroy
      // the function it is running in.
      TNotifyEvent handler = OnStateChange;
      handler(this);
    }
    return;
  }
  if (FState == dsInactive) return;
  NotifyLinks(event, info);
  switch (event) {
    case deFieldChange:
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
      if (OnDataChange) {
        TField* field =
            event == deFieldChange && FDataSet ? FDataSet->Fields()->Fields(static_cast<int>(info)) : nullptr;
        TDataChangeEvent handler = OnDataChange;
        handler(this, field);
      }
      break;
    case deUpdateRecord:
      if (OnUpdateData) {
        TNotifyEvent handler = OnUpdateData;
        handler(this);
      }
      break;
    default: break;
  }
}

TDataLink::~TDataLink() {
  if (FDataSource) {
    auto& list = FDataSource->FLinks;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}

void TDataLink::SetDataSource(TDataSource* source) {
  if (source == FDataSource) return;
  if (FDataSource) {
    auto& list = FDataSource->FLinks;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    FDataSource = nullptr;
    UpdateState();
  }
  if (source) {
    source->FLinks.push_back(this);
    FDataSource = source;
    UpdateState();
  }
}

TDataSet* TDataLink::DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }

void TDataLink::UpdateState() {
  TDataSetState state = FDataSource ? FDataSource->State() : dsInactive;
  bool active = state != dsInactive;
  // FActive is settled first: going from dsEdit to dsInactive calls ActiveChanged while Editing()
  // is still true, then EditingChanged.
  if (active != FActive) {
    FActive = active;
    ActiveChanged();
  }
  bool editing = state == dsEdit || state == dsInsert;
  if (editing != FEditing) {
    FEditing = editing;
    EditingChanged();
  }
}

bool TDataLink::Edit() {
  if (!ReadOnly && FDataSource) FDataSource->Edit();
  return FEditing;
}

void TDataLink::UpdateRecord() {
  FUpdating = true;
  try {
    UpdateData();
  } catch (...) {
    // Reset on a throw too, or the link would ignore every later field and record change.
    FUpdating = false;
    throw;
  }
  FUpdating = false;
}

void TDataLink::DataEvent(TDataEvent event, long long info) {
  switch (event) {
    case deUpdateState: UpdateState(); break;
    case deFieldChange:
      if (!FUpdating) {
        TDataSet* ds = DataSet();
        RecordChanged(ds ? ds->Fields()->Fields(static_cast<int>(info)) : nullptr);
      }
      break;
    case deRecordChange:
      if (!FUpdating) RecordChanged(nullptr);
      break;
    case deDataSetChange: DataSetChanged(); break;
    case deDataSetScroll: DataSetScrolled(static_cast<int>(info)); break;
    case deLayoutChange: LayoutChanged(); break;
    case deUpdateRecord: UpdateRecord(); break;
    case deCheckBrowseMode: CheckBrowseMode(); break;
  }
}
