/*
 * Holds the rows of an opened result in memory and moves a cursor over a filtered, sorted view of
 * them. Edits go into a separate buffer, FBuffer, which becomes the record on Post, after
 * WriteBackPost where the data set writes back, and is dropped on Cancel. FState says which of the
 * two FieldValue reads. Methods that move the cursor or change the view first settle a pending
 * edit through CheckBrowseMode. Event handlers may post, cancel or close the data set themselves,
 * so the state is tested again after many of the events.
 */
#include "db/DataSet.h"

#include <algorithm>
#include <utility>

#include "db/DataSource.h"
#include "db/Filter.h"
#include "db/Values.h"

namespace {

// A static value, because FieldValue returns a reference that must outlive the call.
const Variant& NullValue() {
  static const Variant null = Variant::Null();
  return null;
}

// "A;B", "A, B DESC": names split at ';' or ','.
std::vector<AnsiString> SplitNames(const AnsiString& names) {
  std::vector<AnsiString> out;
  AnsiString part;
  for (char c : names) {
    if (c == ';' || c == ',') {
      // Blank parts are dropped, so "A;;B" and "A;B;" give the same names as "A;B" and "A;".
      if (!part.Trim().IsEmpty()) out.push_back(part.Trim());
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.Trim().IsEmpty()) out.push_back(part.Trim());
  return out;
}

bool IsTextField(const TField* f) {
  TFieldType t = f->DataType();
  return t == ftString || t == ftMemo || t == ftFmtMemo || t == ftFixedChar || t == ftWideString;
}

}  // namespace

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner) {}

TDataSet::~TDataSet() {
  // No events while destroyed: the handlers' owner may be half gone.
  for (TDataSource* s : std::vector<TDataSource*>(FDataSources)) s->SetDataSet(nullptr);
  // Set directly and not through SetState, which would send a deUpdateState event.
  FState = dsInactive;
  FRecords.Clear();
  FFields.SetFields({});
}

// ---- state ----

void TDataSet::CheckActive() const {
  if (!Active()) DatabaseError("Cannot perform this operation on a closed dataset");
}

void TDataSet::CheckInactive() const {
  if (Active()) DatabaseError("Cannot perform this operation on an open dataset");
}

void TDataSet::CheckCanModify() const {
  if (!CanModify()) DatabaseError("Cannot modify a read-only dataset");
}

// An exception from the handler passes on to the caller, so a Before event can stop an operation
// by throwing.
void TDataSet::Fire(const TDataSetNotifyEvent& event) {
  if (!event) return;
  // A copy, so a handler may reassign the event it runs in.
  TDataSetNotifyEvent handler = event;
  handler(this);
}

void TDataSet::SetState(TDataSetState state) {
  if (FState == state) return;
  FState = state;
  DataEvent(deUpdateState);
}

void TDataSet::DataEvent(TDataEvent event, long long info) {
  if (FDisableCount > 0) {
    // Events are dropped while controls are disabled, not queued. Closing counts as a layout
    // change, since the data set may be reopened with other fields before the controls are
    // enabled.
    if (event == deLayoutChange || (event == deUpdateState && FState == dsInactive)) FLayoutChangedWhileDisabled = true;
    return;
  }
  // The loop walks a copy and looks up each source in the live list, so a source detached by an
  // earlier handler is skipped and not called through a stale pointer.
  for (TDataSource* s : std::vector<TDataSource*>(FDataSources)) {
    if (std::find(FDataSources.begin(), FDataSources.end(), s) != FDataSources.end()) s->DataEvent(event, info);
  }
}

void TDataSet::DisableControls() {
  // Calls nest; the outermost one records the state that EnableControls compares with later.
  if (FDisableCount++ == 0) {
    FDisableState = FState;
    FLayoutChangedWhileDisabled = false;
  }
}

void TDataSet::EnableControls() {
  if (FDisableCount == 0) return;
  if (--FDisableCount > 0) return;
  // A single event stands for all state changes in between. After a close and reopen the state is
  // dsBrowse again and no state event is sent, but the remembered layout change still makes the
  // controls rebuild.
  if (FDisableState != FState) DataEvent(deUpdateState);
  if (Active()) DataEvent(FLayoutChangedWhileDisabled ? deLayoutChange : deDataSetChange);
}

void TDataSet::SetActive(bool value) {
  if (value == Active()) return;
  if (value) {
    Fire(BeforeOpen);
    try {
      OpenCursor();
    } catch (...) {
      // Clears whatever a failed opening left behind. The state is still inactive here, as
      // SetState comes after OpenCursor.
      CloseCursor();
      throw;
    }
    SetState(dsBrowse);
    Fire(AfterOpen);
    // The AfterOpen handler may have closed the data set again.
    if (Active() && !IsEmpty()) Fire(AfterScroll);
  } else {
    Fire(BeforeClose);
    // A pending edit is dropped on closing, not posted.
    DiscardBuffer();
    // The state changes before the records go, so controls told of it read NULL from FieldValue
    // and do not reach into a cleared list.
    SetState(dsInactive);
    CloseCursor();
    Fire(AfterClose);
  }
}

void TDataSet::OpenCursor() {
  std::vector<std::vector<Variant>> rows = InternalOpen();
  // Fields that CloseCursor stowed are taken back if they can be restored for the current
  // definitions; otherwise new ones are created in definition order.
  if (!FFields.Restore(FFieldDefs)) {
    std::vector<std::unique_ptr<TField>> fields;
    for (int i = 0; i < FFieldDefs.Count(); ++i) fields.push_back(CreateField(this, *FFieldDefs.Items(i), i));
    FFields.SetFields(std::move(fields));
  }
  FRecords.Clear();
  size_t n = static_cast<size_t>(FFields.Count());
  for (auto& row : rows) {
    // Each row gets exactly one value per field, because later code indexes Values by the field's
    // Index.
    row.resize(n, Variant::Null());
    for (Variant& v : row)
      if (v.IsEmpty()) v = Variant::Null();
    FRecords.Add(std::move(row));
  }
  // Index and filter refer to fields by name, so both are resolved after the fields exist and
  // before the view is built from them.
  FRecords.SetIndex(ParseIndex(FIndexFieldNames));
  FFilter.reset();
  if (FFiltered && !FFilterText.Trim().IsEmpty())
    FFilter = TFilterExpression::Parse(FFilterText, [this](const AnsiString& name) {
      TField* f = FindField(name);
      return f ? f->Index() : -1;
    });
  FRecords.Rebuild([this](const TRecord& r) { return Accepts(r); });
  FCursor = 0;
  FBof = true;
  FEof = FRecords.ViewCount() == 0;
  FModified = false;
}

void TDataSet::CloseCursor() {
  FReadRow = -1;
  // FInserted points to a record in FRecords, so it is reset before the list is cleared.
  FInserted = nullptr;
  FBuffer.clear();
  FAssigned.clear();
  FRecords.Clear();
  FFilter.reset();
  InternalClose();
  FFields.Stow();
  FCursor = 0;
  FBof = FEof = true;
}

void TDataSet::DiscardBuffer() {
  if (FInserted) {
    int pos = FCursor;
    FRecords.Remove(FInserted);
    FInserted = nullptr;
    // The record that the new one was inserted before moves back to this position. After an append
    // to 5 records the cursor was at 5 and is clamped to 4, the last record.
    FCursor = std::clamp(pos, 0, std::max(FRecords.ViewCount() - 1, 0));
    FBof = FEof = FRecords.ViewCount() == 0;
  }
  FBuffer.clear();
  FAssigned.clear();
  FModified = false;
}

// ---- fields ----

const Variant& TDataSet::FieldValue(const TField* field) const {
  size_t i = static_cast<size_t>(field->Index());
  // The record under test in Accepts comes first, even before the Active test, because OpenCursor
  // runs the filter while the state is still inactive.
  if (FFilterRecord) return FFilterRecord->Values.at(i);
  if (!Active()) return NullValue();
  // A row chosen with SetReadRow is read from its record, except the row being edited, which shows
  // the buffer.
  if (FReadRow >= 0 && FReadRow < FRecords.ViewCount() && !(Editing() && FReadRow == FCursor))
    return FRecords.ViewAt(FReadRow)->Values.at(i);
  if (Editing()) return FBuffer.at(i);
  if (FRecords.ViewCount() == 0) return NullValue();
  return Current()->Values.at(i);
}

void TDataSet::SetFieldValue(TField* field, const Variant& value) {
  if (!Editing()) DatabaseError("Dataset not in edit or insert mode");
  if (field->ReadOnly) DatabaseError("Field '" + field->DisplayName() + "' cannot be modified");
  size_t i = static_cast<size_t>(field->Index());
  // Conversion comes before any change, so a value that cannot be converted leaves the buffer as
  // it was.
  Variant v = field->Convert(value);
  if (field->OnValidate) {
    // The handler sees the new value; refusing it (by throwing) puts the old one back.
    Variant old = FBuffer.at(i);
    FBuffer.at(i) = v;
    try {
      TFieldNotifyEvent validate = field->OnValidate;
      validate(field);
    } catch (...) {
      // The handler may have ended the edit before throwing, and the buffer may then be empty.
      if (Editing() && i < FBuffer.size()) FBuffer[i] = old;
      throw;
    }
    if (!Editing()) return;
  } else {
    FBuffer.at(i) = std::move(v);
  }
  // WriteBackPost receives these marks and names just the assigned columns, which keeps the
  // table's defaults for the others on INSERT.
  FAssigned.at(i) = true;
  FModified = true;
  DataEvent(deFieldChange, field->Index());
  if (field->OnChange) {
    TFieldNotifyEvent change = field->OnChange;
    change(field);
  }
}

// ---- navigation ----

TRecord* TDataSet::Current() const { return FRecords.ViewCount() == 0 ? nullptr : FRecords.ViewAt(FCursor); }

// An empty view gives position 0. The caller sets FBof and FEof.
void TDataSet::MoveTo(int pos) { FCursor = std::clamp(pos, 0, std::max(FRecords.ViewCount() - 1, 0)); }

void TDataSet::First() {
  CheckBrowseMode();
  Fire(BeforeScroll);
  MoveTo(0);
  FBof = true;
  FEof = FRecords.ViewCount() == 0;
  DataEvent(deDataSetChange);
  Fire(AfterScroll);
}

void TDataSet::Last() {
  CheckBrowseMode();
  Fire(BeforeScroll);
  MoveTo(FRecords.ViewCount() - 1);
  FEof = true;
  FBof = FRecords.ViewCount() == 0;
  DataEvent(deDataSetChange);
  Fire(AfterScroll);
}

int TDataSet::MoveBy(int distance) {
  CheckBrowseMode();
  Fire(BeforeScroll);
  int moved = 0;
  // The flags are set when a move runs past an end, not on reaching the end record. With 5 records
  // and the cursor at 3, MoveBy(1) goes to 4 with FEof false; the next MoveBy(1) stays at 4, sets
  // FEof and returns 0. A loop until Eof thus handles the last record too.
  if ((distance > 0 && !FEof) || (distance < 0 && !FBof)) {
    FBof = FEof = false;
    int n = FRecords.ViewCount();
    if (n == 0) {
      FBof = FEof = true;
    } else {
      // Computed in 64 bits, so a very large distance cannot overflow before it is limited to the
      // view.
      long long target = static_cast<long long>(FCursor) + distance;
      if (target >= n) {
        target = n - 1;
        FEof = true;
      }
      if (target < 0) {
        target = 0;
        FBof = true;
      }
      moved = static_cast<int>(target) - FCursor;
      FCursor = static_cast<int>(target);
    }
    DataEvent(deDataSetScroll, moved);
    Fire(AfterScroll);
  }
  return moved;
}

int TDataSet::RecNo() const {
  if (!Active() || FRecords.ViewCount() == 0) return 0;
  return FCursor + 1;
}

void TDataSet::SetRecNo(int value) {
  CheckBrowseMode();
  int n = FRecords.ViewCount();
  if (n == 0) return;
  value = std::clamp(value, 1, n);
  if (value == RecNo()) return;
  Fire(BeforeScroll);
  MoveTo(value - 1);
  // Even on the first or last record both flags are cleared here; First, Last and MoveBy are the
  // calls that report an end.
  FBof = FEof = false;
  DataEvent(deDataSetChange);
  Fire(AfterScroll);
}

int TDataSet::RecordCount() const {
  if (!Active()) return 0;
  // A new record that is not posted yet is in the view but is not counted.
  return FRecords.ViewCount() - (FInserted ? 1 : 0);
}

// ---- editing ----

void TDataSet::Edit() {
  CheckActive();
  if (Editing()) return;
  // With nothing to edit, Edit starts a new record instead.
  if (RecordCount() == 0) {
    Insert();
    return;
  }
  CheckCanModify();
  Fire(BeforeEdit);
  // The BeforeEdit handler may have started an edit or removed the last record.
  if (Editing() || RecordCount() == 0) return;
  CheckOperation(
      [this] {
        // Editing works on a copy, so Cancel has nothing to undo in the record itself.
        FBuffer = Current()->Values;
        FAssigned.assign(FBuffer.size(), false);
      },
      OnEditError);
  FModified = false;
  SetState(dsEdit);
  DataEvent(deRecordChange);
  Fire(AfterEdit);
}

void TDataSet::Append() { BeginInsertAppend(true); }
void TDataSet::Insert() { BeginInsertAppend(false); }

void TDataSet::BeginInsertAppend(bool append) {
  CheckActive();
  CheckBrowseMode();
  CheckCanModify();
  Fire(BeforeInsert);
  Fire(BeforeScroll);
  if (Editing()) return;
  // Read after the events, because their handlers may have changed the view.
  int n = FRecords.ViewCount();
  bool atEnd = append || n == 0;
  int pos = atEnd ? n : FCursor;
  // The new record takes the cursor's place and pushes the current one down: inserting at 2 moves
  // the old record 2 to 3. A null neighbour means the end.
  TRecord* before = atEnd ? nullptr : FRecords.ViewAt(FCursor);
  FInserted = FRecords.AddAt(before, pos);
  FCursor = pos;
  FBof = FEof = false;
  FBuffer.assign(static_cast<size_t>(FFields.Count()), Variant::Null());
  FAssigned.assign(FBuffer.size(), false);
  SetState(dsInsert);
  try {
    // Runs in dsInsert with an empty buffer, so the handler can fill in default values through the
    // fields.
    Fire(OnNewRecord);
  } catch (...) {
    // If the handler failed while still inserting, the new record is taken out again; it may
    // already have cancelled by itself.
    if (FState == dsInsert) {
      DiscardBuffer();
      SetState(dsBrowse);
      DataEvent(deDataSetChange);
    }
    throw;
  }
  // Defaults set by OnNewRecord do not count as a change, so leaving an untouched new record
  // cancels it. They stay marked in FAssigned and are written if the record is posted.
  FModified = false;
  DataEvent(deDataSetChange);
  Fire(AfterInsert);
  Fire(AfterScroll);
}

void TDataSet::UpdateRecord() {
  if (!Editing()) DatabaseError("Dataset not in edit or insert mode");
  DataEvent(deUpdateRecord);
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  if (!Editing()) return;
  // Must come before the FModified test: input that a control hands over now can turn an
  // unmodified record into one to be posted. A failing Post throws, which also stops the caller's
  // move.
  UpdateRecord();
  if (!Editing()) return;
  if (FModified)
    Post();
  else
    Cancel();
}

bool TDataSet::CheckOperation(const std::function<void()>& operation, const TDataSetErrorEvent& errorEvent) {
  for (;;) {
    try {
      operation();
      return true;
    } catch (EDatabaseError& e) {
      // Without a handler, or with one that leaves the action alone, the error is passed on. An
      // action other than daFail and daAbort runs the operation again, so an operation must leave
      // the record and buffer usable when it throws.
      TDataAction action = daFail;
      if (errorEvent) {
        TDataSetErrorEvent handler = errorEvent;
        handler(this, e, action);
      }
      if (action == daFail) throw;
      if (action == daAbort) Abort();
      // The handler closed the data set; false tells the caller to stop without further events.
      if (!Active()) return false;
    }
  }
}

void TDataSet::InternalPost() {
  for (const auto& f : FFields)
    if (f->Required && f->DataType() != ftAutoInc && FBuffer.at(static_cast<size_t>(f->Index())).IsBlank())
      DatabaseError("Field '" + f->DisplayName() + "' must have a value");
  TRecord* record = FInserted ? FInserted : Current();
  if (!WritesBack()) {
    // Nothing can refuse the post: the buffer becomes the record as it is.
    record->Values = std::move(FBuffer);
    FBuffer.clear();
  } else {
    // The buffer stays as it was when the write-back refuses the post.
    std::vector<Variant> values = FBuffer;
    // An empty original tells WriteBackPost to INSERT; otherwise the old values locate the row to
    // UPDATE. It may replace values with the row as the server stored it.
    WriteBackPost(FInserted ? std::vector<Variant>() : record->Values, values, FAssigned);
    values.resize(FBuffer.size(), Variant::Null());
    record->Values = std::move(values);
  }
  // Reset after the write-back succeeded, so a refused new record can still be retried or
  // cancelled. From here on DiscardBuffer no longer removes it.
  FInserted = nullptr;
  // New values may sort to another place, and the cursor follows the record there.
  FCursor = FRecords.Reposition(record);
}

void TDataSet::Post() {
  CheckActive();
  UpdateRecord();
  if (!Editing()) return;
  DataEvent(deCheckBrowseMode);
  Fire(BeforePost);
  if (!Editing()) return;
  bool done = CheckOperation(
      [this] {
        // An OnPostError handler may cancel the edit and still ask for a retry; then there is
        // nothing left to post.
        if (Editing()) InternalPost();
      },
      OnPostError);
  if (!done || !Editing()) return;
  FBuffer.clear();
  FAssigned.clear();
  FModified = false;
  FBof = FEof = false;
  SetState(dsBrowse);
  DataEvent(deDataSetChange);
  Fire(AfterPost);
}

void TDataSet::Cancel() {
  if (!Editing()) return;
  DataEvent(deCheckBrowseMode);
  Fire(BeforeCancel);
  if (!Editing()) return;
  // Remembered now, because the state is gone by the time AfterScroll is due. Cancelling a new
  // record moves the cursor, cancelling an edit does not.
  bool wasInsert = FState == dsInsert;
  if (wasInsert) Fire(BeforeScroll);
  if (!Editing()) return;
  DiscardBuffer();
  SetState(dsBrowse);
  DataEvent(deDataSetChange);
  Fire(AfterCancel);
  if (wasInsert && Active()) Fire(AfterScroll);
}

void TDataSet::InternalDelete() {
  TRecord* record = Current();
  // The table comes first: if this throws, the record stays in memory and the cursor does not
  // move.
  WriteBackDelete(record->Values);
  int pos = FCursor;
  FRecords.Remove(record);
  FBuffer.clear();
  FAssigned.clear();
  FModified = false;
  // The same position now holds the following record. Deleting the last of 3, at position 2,
  // leaves the cursor at 1.
  MoveTo(pos);
  FBof = FEof = FRecords.ViewCount() == 0;
}

void TDataSet::Delete() {
  CheckActive();
  // A new record is not in the table yet, so deleting it means cancelling the insert.
  if (FState == dsInsert) {
    Cancel();
    return;
  }
  if (RecordCount() == 0) DatabaseError("Cannot perform this operation on an empty dataset");
  CheckCanModify();
  DataEvent(deCheckBrowseMode);
  Fire(BeforeDelete);
  Fire(BeforeScroll);
  if (RecordCount() == 0 || FState == dsInsert) return;
  bool done = CheckOperation(
      [this] {
        if (RecordCount() > 0) InternalDelete();
      },
      OnDeleteError);
  if (!done) return;
  SetState(dsBrowse);
  DataEvent(deDataSetChange);
  Fire(AfterDelete);
  if (Active()) Fire(AfterScroll);
}

// ---- searching ----

int TDataSet::FindRecord(const AnsiString& keyFields, const std::vector<Variant>& keyValues,
                         TLocateOptions options) const {
  std::vector<TField*> fields;
  for (const AnsiString& name : SplitNames(keyFields)) fields.push_back(FieldByName(name));
  if (fields.empty() || fields.size() != keyValues.size())
    DatabaseError("Locate needs one value for each of the fields \"" + keyFields + "\"");
  bool caseless = options.Contains(loCaseInsensitive);
  bool partial = options.Contains(loPartialKey);
  auto matches = [&](const TRecord& r) {
    for (size_t k = 0; k < fields.size(); ++k) {
      const Variant& have = r.Values.at(static_cast<size_t>(fields[k]->Index()));
      const Variant& want = keyValues[k];
      const bool text = IsTextField(fields[k]);
      // A text field reads NULL as '', and is found so: rows written by other programs may hold NULL
      // where the system writes ''.
      if (!text && (want.IsBlank() || have.IsBlank())) {
        // Blank matches blank and nothing else; a blank never reaches SameValues.
        if (want.IsBlank() != have.IsBlank()) return false;
        continue;
      }
      if (text) {
        AnsiString a = have.IsBlank() ? AnsiString() : have.AsString();
        AnsiString b = want.IsBlank() ? AnsiString() : want.AsString();
        if (caseless) {
          a = a.UpperCase();
          b = b.UpperCase();
        }
        // With loPartialKey the wanted text need only be a prefix: "Sm" finds "Smith", and an
        // empty text finds the first record. The option has no effect on fields that are not text.
        if (partial ? a.compare(0, b.size(), b) != 0 : a != b) return false;
      } else if (!SameValues(have, want)) {
        return false;
      }
    }
    return true;
  };
  // The search covers the view, so records hidden by the filter are not found, and the first match
  // in index order wins.
  for (int i = 0; i < FRecords.ViewCount(); ++i) {
    const TRecord* r = FRecords.ViewAt(i);
    if (r != FInserted && matches(*r)) return i;
  }
  return -1;
}

bool TDataSet::Locate(const AnsiString& keyFields, const Variant& keyValue, TLocateOptions options) {
  return Locate(keyFields, std::vector<Variant>{keyValue}, options);
}

bool TDataSet::Locate(const AnsiString& keyFields, const std::vector<Variant>& keyValues, TLocateOptions options) {
  CheckBrowseMode();
  Fire(BeforeScroll);
  int pos = FindRecord(keyFields, keyValues, options);
  // Nothing found leaves the cursor where it was, though a pending edit has been settled and
  // BeforeScroll has fired.
  if (pos < 0) return false;
  MoveTo(pos);
  FBof = FEof = false;
  DataEvent(deDataSetChange);
  Fire(AfterScroll);
  return true;
}

Variant TDataSet::Lookup(const AnsiString& keyFields, const Variant& keyValue, const AnsiString& resultField) {
  return Lookup(keyFields, std::vector<Variant>{keyValue}, resultField);
}

Variant TDataSet::Lookup(const AnsiString& keyFields, const std::vector<Variant>& keyValues,
                         const AnsiString& resultField) {
  // The cursor stays put, but a pending edit is posted or cancelled first, so the search sees the
  // current values.
  CheckBrowseMode();
  TField* result = FieldByName(resultField);
  int pos = FindRecord(keyFields, keyValues, {});
  if (pos < 0) return Variant::Null();
  const Variant& v = FRecords.ViewAt(pos)->Values.at(static_cast<size_t>(result->Index()));
  return v.IsBlank() ? Variant::Null() : v;
}

// ---- filter and index ----

bool TDataSet::Accepts(const TRecord& record) const {
  if (!FFiltered) return true;
  // Both filters must accept; OnFilterRecord is asked just about records that pass the filter
  // text.
  if (FFilter && !FFilter->Matches(record.Values)) return false;
  if (OnFilterRecord) {
    bool accept = true;
    TFilterRecordEvent handler = OnFilterRecord;
    auto* self = const_cast<TDataSet*>(this);
    // Makes FieldValue read this record, so the handler can use the fields as if it were the
    // current one. It is reset on an exception too, or later reads would stay on this record.
    self->FFilterRecord = &record;
    try {
      handler(self, accept);
    } catch (...) {
      self->FFilterRecord = nullptr;
      throw;
    }
    self->FFilterRecord = nullptr;
    return accept;
  }
  return true;
}

void TDataSet::ApplyView(bool keepPosition) {
  TRecord* current = Current();
  // The record is remembered by its Id, as positions change when the view is rebuilt. If the
  // filter now hides it, the cursor goes to the first record.
  long long id = current ? current->Id : 0;
  FRecords.Rebuild([this](const TRecord& r) { return Accepts(r); });
  int pos = keepPosition ? FRecords.ViewPosOf(id) : 0;
  MoveTo(pos < 0 ? 0 : pos);
  FBof = FEof = FRecords.ViewCount() == 0;
}

void TDataSet::SetFilter(const AnsiString& text) {
  if (text == FFilterText) return;
  // Just stored for now; the text is compiled when the data set opens or filtering is switched on.
  if (!Active() || !FFiltered) {
    FFilterText = text;
    return;
  }
  // Compiled before anything changes, so a text that does not parse leaves the old filter and a
  // pending edit as they are.
  auto compiled = TFilterExpression::Parse(text, [this](const AnsiString& name) {
    TField* f = FindField(name);
    return f ? f->Index() : -1;
  });
  CheckBrowseMode();
  FFilterText = text;
  FFilter = text.Trim().IsEmpty() ? nullptr : std::move(compiled);
  ApplyView(false);
  First();
}

void TDataSet::SetFiltered(bool value) {
  if (value == FFiltered) return;
  if (!Active()) {
    FFiltered = value;
    return;
  }
  std::unique_ptr<TFilterExpression> compiled;
  if (value && !FFilterText.Trim().IsEmpty())
    compiled = TFilterExpression::Parse(FFilterText, [this](const AnsiString& name) {
      TField* f = FindField(name);
      return f ? f->Index() : -1;
    });
  CheckBrowseMode();
  FFiltered = value;
  // Switching the filter off leaves compiled null, which removes the old expression.
  FFilter = std::move(compiled);
  ApplyView(false);
  First();
}

std::vector<TIndexKey> TDataSet::ParseIndex(const AnsiString& names) const {
  std::vector<TIndexKey> keys;
  for (AnsiString item : SplitNames(names)) {
    TIndexKey key;
    AnsiString upper = item.UpperCase();
    auto endsWith = [&](const char* word) {
      size_t n = std::char_traits<char>::length(word);
      // The word needs a blank before it, so fields named Desc or OrderDesc are not mistaken for a
      // direction. "B DESC" gives field B, descending.
      return upper.size() > n && upper.compare(upper.size() - n, n, word) == 0 &&
             (upper.At0(upper.size() - n - 1) == ' ' || upper.At0(upper.size() - n - 1) == '\t');
    };
    if (endsWith("DESC")) {
      key.Descending = true;
      item = item.substr(0, item.size() - 4);
    } else if (endsWith("ASC")) {
      item = item.substr(0, item.size() - 3);
    }
    key.Field = FieldByName(item.Trim())->Index();
    keys.push_back(key);
  }
  return keys;
}

void TDataSet::SetIndexFieldNames(const AnsiString& names) {
  if (!Active()) {
    FIndexFieldNames = names;
    return;
  }
  // Names are resolved first, so a failure here leaves the old order in force.
  std::vector<TIndexKey> keys = ParseIndex(names);
  CheckBrowseMode();
  FIndexFieldNames = names;
  FRecords.SetIndex(std::move(keys));
  ApplyView(true);
  DataEvent(deDataSetChange);
}

// ---- bookmarks and rows of controls ----

TBookmark TDataSet::GetBookmark() const {
  TRecord* r = Active() ? Current() : nullptr;
  // The bookmark holds the record's Id and not its position, so it still finds the record after
  // sorting or filtering, as long as the view contains it.
  return r ? TBookmark{r->Id} : TBookmark{};
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const {
  return Active() && bookmark && FRecords.ViewPosOf(bookmark.Id) >= 0;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
  CheckBrowseMode();
  int pos = bookmark ? FRecords.ViewPosOf(bookmark.Id) : -1;
  if (pos < 0) DatabaseError("Record not found");
  Fire(BeforeScroll);
  MoveTo(pos);
  FBof = FEof = false;
  DataEvent(deDataSetChange);
  Fire(AfterScroll);
}

TBookmark TDataSet::ViewBookmark(int row) const {
  if (row < 0 || row >= FRecords.ViewCount()) return TBookmark{};
  return TBookmark{FRecords.ViewAt(row)->Id};
}

// A row outside the view becomes -1, which makes FieldValue read the current record again.
// FieldValue checks the range once more, since the view may shrink afterwards.
void TDataSet::SetReadRow(int row) { FReadRow = row < 0 || row >= FRecords.ViewCount() ? -1 : row; }
