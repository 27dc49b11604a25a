#pragma once
// The in-memory record storage behind every data set: records in the order they were added, and
// the view a cursor walks: the records the filter accepts, sorted by the index fields.
#include <functional>
#include <memory>
#include <vector>

#include "rtl/AnsiString.h"
#include "rtl/Variant.h"

// Outside edit and insert a record's values are exactly those last read from or written to the
// store behind the data set, so they serve as the originals of an optimistic write-back.
struct TRecord {
  long long Id = 0;  // stays with the record for its life: bookmarks hold it
  std::vector<Variant> Values;
};

struct TIndexKey {
  int Field = 0;
  bool Descending = false;
};

class TRecordStore {
 public:
  void Clear();
  // Appends in natural order; the view is not touched (call Rebuild).
  TRecord* Add(std::vector<Variant> values);
  // A new record placed in natural order before `before` (at the end when null) and in the view at
  // `viewPos` (the end when beyond it). It holds no values until its insert is posted: meanwhile
  // the data set's edit buffer stands for it.
  TRecord* AddAt(TRecord* before, int viewPos);
  void Remove(TRecord* record);

  // Keys of the index; an empty list keeps natural order.
  void SetIndex(std::vector<TIndexKey> keys) { FKeys = std::move(keys); }
  bool HasIndex() const { return !FKeys.empty(); }
  // The view again: every accepted record in natural order, stably sorted by the index.
  void Rebuild(const std::function<bool(const TRecord&)>& accept);
  // After a record's values changed: its new place in the view by the index (after the records
  // with an equal key), unchanged when there is no index. Returns the new position.
  int Reposition(TRecord* record);

  int ViewCount() const { return static_cast<int>(FView.size()); }
  TRecord* ViewAt(int pos) const { return FView.at(static_cast<size_t>(pos)); }
  int ViewPosOf(long long id) const;
  int NaturalCount() const { return static_cast<int>(FRecords.size()); }

 private:
  bool Less(const TRecord& a, const TRecord& b) const;

  std::vector<std::unique_ptr<TRecord>> FRecords;
  std::vector<TRecord*> FView;
  std::vector<TIndexKey> FKeys;
  long long FNextId = 1;
};
