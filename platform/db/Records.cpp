/*
 * Keeps records in two lists: FRecords owns them in natural order, and FView points at those
 * shown, in cursor order. Each record is allocated on its own, so its address stays valid while
 * the lists grow or are reordered. Whatever frees a record must also drop its pointer from FView.
 */
#include "db/Records.h"

#include <algorithm>
#include <iterator>

#include "db/Values.h"

// FNextId goes on counting, so an Id kept from before finds no later record.
void TRecordStore::Clear() {
  FView.clear();
  FRecords.clear();
}

TRecord* TRecordStore::Add(std::vector<Variant> values) {
  auto r = std::make_unique<TRecord>();
  r->Id = FNextId++;
  r->Values = std::move(values);
  FRecords.push_back(std::move(r));
  return FRecords.back().get();
}

TRecord* TRecordStore::AddAt(TRecord* before, int viewPos) {
  auto r = std::make_unique<TRecord>();
  r->Id = FNextId++;
  TRecord* raw = r.get();
  if (before) {
    // A `before` that is not in the store gives end(), which appends.
    auto it = std::find_if(FRecords.begin(), FRecords.end(), [&](const auto& p) { return p.get() == before; });
    FRecords.insert(it, std::move(r));
  } else {
    FRecords.push_back(std::move(r));
  }
  // Clamps the position: with 3 records shown, -1 becomes 0 and 9 becomes 3.
  size_t pos = std::min(static_cast<size_t>(std::max(viewPos, 0)), FView.size());
  FView.insert(FView.begin() + static_cast<std::ptrdiff_t>(pos), raw);
  return raw;
}

// The record is freed here, so the caller's pointer is dead afterwards. One the filter hides is
// simply not found in the view.
void TRecordStore::Remove(TRecord* record) {
  auto v = std::find(FView.begin(), FView.end(), record);
  if (v != FView.end()) FView.erase(v);
  auto r = std::find_if(FRecords.begin(), FRecords.end(), [&](const auto& p) { return p.get() == record; });
  if (r != FRecords.end()) FRecords.erase(r);
}

// The first key that differs decides. Equal keys give false, as the sort algorithms require. Both
// records must hold values for the key fields, or at() throws.
bool TRecordStore::Less(const TRecord& a, const TRecord& b) const {
  for (const TIndexKey& k : FKeys) {
    int c = CompareValues(a.Values.at(static_cast<size_t>(k.Field)), b.Values.at(static_cast<size_t>(k.Field)));
    if (c != 0) return k.Descending ? c > 0 : c < 0;
  }
  return false;
}

void TRecordStore::Rebuild(const std::function<bool(const TRecord&)>& accept) {
  FView.clear();
  for (const auto& r : FRecords)
    if (!accept || accept(*r)) FView.push_back(r.get());
  if (HasIndex())
    std::stable_sort(FView.begin(), FView.end(), [this](const TRecord* a, const TRecord* b) { return Less(*a, *b); });
}

int TRecordStore::Reposition(TRecord* record) {
  // From the back: an appended record is the last one.
  auto rit = std::find(FView.rbegin(), FView.rend(), record);
  if (rit == FView.rend()) return -1;
  // base() points one past the element found, hence the step back.
  auto it = std::prev(rit.base());
  if (!HasIndex()) return static_cast<int>(it - FView.begin());
  // A record whose key still sits between its neighbours stays where it is.
  bool afterPrev = it == FView.begin() || !Less(*record, **(it - 1));
  bool beforeNext = it + 1 == FView.end() || !Less(**(it + 1), *record);
  if (afterPrev && beforeNext) return static_cast<int>(it - FView.begin());
  // Taken out first, because upper_bound needs the rest to be sorted. With keys 1, 2, 3, changing
  // the 1 to 5 leaves 2, 3 and returns position 2.
  FView.erase(it);
  auto at = std::upper_bound(FView.begin(), FView.end(), record,
                             [this](const TRecord* a, const TRecord* b) { return Less(*a, *b); });
  at = FView.insert(at, record);
  return static_cast<int>(at - FView.begin());
}

int TRecordStore::ViewPosOf(long long id) const {
  for (size_t i = 0; i < FView.size(); ++i)
    if (FView[i]->Id == id) return static_cast<int>(i);
  return -1;
}
