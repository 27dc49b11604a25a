#pragma once
// TDataSet: a cursor over records held in memory, with the class library's states, events and
// their order. Subclasses fill it on open and write posted and deleted records back (ADO).
//
// Event order:
//   Open    BeforeOpen, AfterOpen, AfterScroll (when not empty)
//   Close   BeforeClose, AfterClose
//   Insert  BeforeInsert, BeforeScroll, OnNewRecord, AfterInsert, AfterScroll (Append alike)
//   Edit    BeforeEdit, AfterEdit
//   Post    BeforePost, AfterPost (OnPostError when the write fails)
//   Cancel  BeforeCancel, [BeforeScroll], AfterCancel, [AfterScroll]   (scroll events for an insert)
//   Delete  BeforeDelete, BeforeScroll, AfterDelete, AfterScroll (OnDeleteError when it fails)
//   moves   BeforeScroll, AfterScroll; a record in edit or insert is posted first when modified,
//           else cancelled.
// Every After* handler may move, post, edit and delete again.
#include <functional>
#include <memory>
#include <vector>

#include "db/FieldDefs.h"
#include "db/Fields.h"
#include "db/Records.h"
#include "rtl/Exceptions.h"
#include "rtl/Variant.h"
#include "vcl/Component.h"
#include "vcl/Sets.h"

class TDataSet;
class TDataSource;
class TFilterExpression;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields };
enum TDataAction { daFail, daAbort, daRetry };

// What a data set tells its data sources (and they their links).
enum TDataEvent {
  deFieldChange,      // info: the field
  deRecordChange,     // the current record's values changed
  deDataSetChange,    // contents, order, count or position changed
  deDataSetScroll,    // the cursor moved; info: the distance
  deLayoutChange,     // fields were made or dropped
  deUpdateRecord,     // controls are to write their pending input into the fields
  deUpdateState,      // State changed
  deCheckBrowseMode,  // the record is about to leave edit or insert
};

enum TLocateOption { loCaseInsensitive, loPartialKey };

using TLocateOptions = TSet<TLocateOption>;

// A record's identity, valid while the record exists (its position may change).
struct TBookmark {
  long long Id = 0;
  explicit operator bool() const { return Id != 0; }
  bool operator==(const TBookmark&) const = default;
};

using TDataSetNotifyEvent = std::function<void(TDataSet* DataSet)>;
using TDataSetErrorEvent = std::function<void(TDataSet* DataSet, EDatabaseError& E, TDataAction& Action)>;
using TFilterRecordEvent = std::function<void(TDataSet* DataSet, bool& Accept)>;

class TDataSet : public TComponent {
 public:
  explicit TDataSet(TComponent* AOwner);
  ~TDataSet() override;

  bool Active() const { return FState != dsInactive; }
  void SetActive(bool value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  TDataSetState State() const { return FState; }
  // A field was written since Edit, Insert or Append (OnNewRecord's defaults do not count).
  bool Modified() const { return FModified; }
  // False for a data set that cannot take changes (a result that cannot be written back).
  virtual bool CanModify() const { return true; }

  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  // Returns the distance moved.
  int MoveBy(int distance);
  bool Eof() const { return FEof; }
  bool Bof() const { return FBof; }
  // 1-based position in index order (for a record being inserted: the place it holds); 0 when empty.
  int RecNo() const;
  void SetRecNo(int value);
  // Records the cursor walks (filtered); a record being inserted counts once posted.
  int RecordCount() const;
  bool IsEmpty() const { return RecordCount() == 0 && FState != dsInsert; }

  void Append();
  void Insert();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  // Posts a modified record in edit or insert, cancels an unmodified one.
  void CheckBrowseMode();
  // Asks the controls to write their pending input into the fields.
  void UpdateRecord();

  // Fields "A;B" with one value per field. Moves to the first matching record in index order.
  bool Locate(const AnsiString& keyFields, const Variant& keyValue, TLocateOptions options = {});
  bool Locate(const AnsiString& keyFields, const std::vector<Variant>& keyValues, TLocateOptions options = {});
  // The value of resultField in the first matching record, without moving; Null when none matches.
  Variant Lookup(const AnsiString& keyFields, const Variant& keyValue, const AnsiString& resultField);
  Variant Lookup(const AnsiString& keyFields, const std::vector<Variant>& keyValues, const AnsiString& resultField);

  const AnsiString& Filter() const { return FFilterText; }
  void SetFilter(const AnsiString& text);
  bool Filtered() const { return FFiltered; }
  void SetFiltered(bool value);
  // "A;B" or "A DESC, B": the order of the records, kept on every post.
  const AnsiString& IndexFieldNames() const { return FIndexFieldNames; }
  void SetIndexFieldNames(const AnsiString& names);

  TBookmark GetBookmark() const;
  void GotoBookmark(const TBookmark& bookmark);
  void FreeBookmark(TBookmark& bookmark) { bookmark = TBookmark{}; }
  // The record exists and the cursor can reach it.
  bool BookmarkValid(const TBookmark& bookmark) const;

  // Counted: controls hear nothing until the last EnableControls, which tells them everything
  // changed. Events of the data set still fire.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return FDisableCount > 0; }

  TFields* Fields() { return &FFields; }
  const TFields* Fields() const { return &FFields; }
  TFieldDefs* FieldDefs() { return &FFieldDefs; }
  int FieldCount() const { return FFields.Count(); }
  TField* FieldByName(const AnsiString& name) const { return FFields.FieldByName(name); }
  TField* FindField(const AnsiString& name) const { return FFields.FindField(name); }

  // For data-aware controls: the rows in view order, a record being inserted included, and which
  // one the fields read while a control draws. ReadRow -1 reads the current record.
  int ViewCount() const { return FRecords.ViewCount(); }
  int ViewIndex() const { return FRecords.ViewCount() == 0 ? -1 : FCursor; }
  TBookmark ViewBookmark(int row) const;
  void SetReadRow(int row);
  int ReadRow() const { return FReadRow; }
  // Restores ReadRow when it ends.
  class TReadRowScope {
   public:
    TReadRowScope(TDataSet* ds, int row) : FDataSet(ds), FSaved(ds->ReadRow()) { ds->SetReadRow(row); }
    ~TReadRowScope() { FDataSet->SetReadRow(FSaved); }
    TReadRowScope(const TReadRowScope&) = delete;
    TReadRowScope& operator=(const TReadRowScope&) = delete;

   private:
    TDataSet* FDataSet;
    int FSaved;
  };

  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent OnNewRecord;
  // Runs for data sets with calculated fields; this layer makes none yet.
  TDataSetNotifyEvent OnCalcFields;
  TDataSetErrorEvent OnPostError, OnDeleteError, OnEditError;
  TFilterRecordEvent OnFilterRecord;

 protected:
  // Opening: fill FieldDefs when the subclass knows them and return the rows, values in FieldDefs
  // order. The base keeps its FieldDefs and starts empty (an in-memory table).
  virtual std::vector<std::vector<Variant>> InternalOpen() { return {}; }
  virtual void InternalClose() {}
  // Writing back a posted record to where the rows came from. `original` is empty for a new record;
  // `assigned` marks the fields written since Insert or Edit began. `values` may be updated (a
  // server's defaults). Throw EDatabaseError to refuse: the record then stays in edit or insert.
  virtual void WriteBackPost(const std::vector<Variant>& original, std::vector<Variant>& values,
                             const std::vector<bool>& assigned) {
    (void)original, (void)values, (void)assigned;
  }
  virtual void WriteBackDelete(const std::vector<Variant>& original) { (void)original; }
  // False when WriteBackPost has nowhere to write (the rows live here only), so that nothing can
  // refuse a post.
  virtual bool WritesBack() const { return true; }

  void DataEvent(TDataEvent event, long long info = 0);
  [[noreturn]] void DatabaseError(const AnsiString& message) const { throw EDatabaseError(message); }
  void CheckActive() const;
  void CheckInactive() const;

 private:
  friend class TField;
  friend class TDataSource;

  // Fields read and write through these.
  const Variant& FieldValue(const TField* field) const;
  void SetFieldValue(TField* field, const Variant& value);

  void OpenCursor();
  void CloseCursor();
  void SetState(TDataSetState state);
  void Fire(const TDataSetNotifyEvent& event);
  // Runs an operation, giving the error event its say on an EDatabaseError.
  // Returns false when a handler asked for a retry that no longer applies.
  bool CheckOperation(const std::function<void()>& operation, const TDataSetErrorEvent& errorEvent);
  void CheckCanModify() const;
  bool Editing() const { return FState == dsEdit || FState == dsInsert; }
  void BeginInsertAppend(bool append);
  void InternalPost();
  void InternalDelete();
  void ApplyView(bool keepPosition);
  std::vector<TIndexKey> ParseIndex(const AnsiString& names) const;
  bool Accepts(const TRecord& record) const;
  int FindRecord(const AnsiString& keyFields, const std::vector<Variant>& keyValues, TLocateOptions options) const;
  void MoveTo(int pos);
  TRecord* Current() const;
  void DiscardBuffer();

  TFieldDefs FFieldDefs;
  TFields FFields;
  TRecordStore FRecords;
  TDataSetState FState = dsInactive;
  int FCursor = 0;
  bool FBof = true;
  bool FEof = true;
  bool FModified = false;
  // The record in edit or insert: values being edited and which of them were written.
  std::vector<Variant> FBuffer;
  std::vector<bool> FAssigned;
  TRecord* FInserted = nullptr;
  int FReadRow = -1;
  // The record OnFilterRecord looks at while the view is built.
  const TRecord* FFilterRecord = nullptr;
  bool FLayoutChangedWhileDisabled = false;
  int FDisableCount = 0;
  TDataSetState FDisableState = dsInactive;
  AnsiString FFilterText;
  bool FFiltered = false;
  std::unique_ptr<TFilterExpression> FFilter;
  AnsiString FIndexFieldNames;
  std::vector<TDataSource*> FDataSources;
};
