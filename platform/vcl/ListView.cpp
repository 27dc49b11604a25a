#include "vcl/ListView.h"

#include <algorithm>

#include "rtl/Exceptions.h"

// ---------------------------------------------------------------------------------------------
// Columns

void TListColumn::SetCaption(const AnsiString& caption) {
  if (FCaption == caption) return;
  FCaption = caption;
  FView->NotifyItems();
}

void TListColumn::SetWidth(int width) {
  if (FWidth == width) return;
  FWidth = width;
  FView->NotifyItems();
}

void TListColumn::SetAlignment(TAlignment alignment) {
  if (FAlignment == alignment) return;
  FAlignment = alignment;
  FView->NotifyItems();
}

void TListColumn::SetAutoSize(bool autoSize) {
  if (FAutoSize == autoSize) return;
  FAutoSize = autoSize;
  FView->NotifyItems();
}

int TListColumn::Index() const {
  const auto& list = FView->Columns()->FItems;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return -1;
}

TListColumn* TListColumns::Add() {
  // The column's constructor is private, so std::make_unique could not call it; this friend class
  // uses new directly.
  FItems.push_back(std::unique_ptr<TListColumn>(new TListColumn(FView)));
  FView->NotifyItems();
  return FItems.back().get();
}

TListColumn* TListColumns::Items(int index) const {
  if (index < 0 || index >= Count()) throw EInvalidOperation("List column index out of range");
  return FItems[static_cast<size_t>(index)].get();
}

void TListColumns::Delete(int index) {
  // Called for its range check: it throws before erase can be given a bad iterator.
  Items(index);
  FItems.erase(FItems.begin() + index);
  FView->NotifyItems();
}

void TListColumns::Clear() {
  if (FItems.empty()) return;
  FItems.clear();
  FView->NotifyItems();
}

// ---------------------------------------------------------------------------------------------
// TListItem

class TListItem::TSubItems : public TStringList {
 public:
  // Runs from the item's own initialiser list, before the item is complete, so it just stores the
  // pointer.
  explicit TSubItems(TListItem* item) : FItem(item) {}

 protected:
  void Changing() override {
    TStringList::Changing();
    FItem->Changing(ctText);
  }
  // An edit of the strings notifies the view and runs OnChange, as a caption change does.
  void Changed() override {
    TStringList::Changed();
    FItem->Changed(ctText);
  }

 private:
  TListItem* FItem;
};

TListItem::TListItem(TListItems* owner) : FOwner(owner), FSubItems(std::make_unique<TSubItems>(this)) {}

// The item takes itself out of the owner's list, so deleting it directly and TListItems::Delete
// come to the same thing. By the time OnDeletion runs, Index() gives -1 and the view's focus no
// longer points here, but the caption, sub-items and Data can still be read.
TListItem::~TListItem() {
  TListView* view = ListView();
  auto& list = FOwner->FItems;
  auto it = std::find(list.begin(), list.end(), this);
  if (it != list.end()) {
    list.erase(it);
    if (view->FFocused == this) view->FFocused = nullptr;
    // Tests Destroying rather than EventsAllowed, because EventsAllowed is false during Clear and
    // OnDeletion still has to report the items cleared.
    if (view->OnDeletion && !view->Destroying()) {
      TLVDeletedEvent handler = view->OnDeletion;
      handler(view, this);
    }
    FOwner->Changed();
  }
  FSubItems.reset();
}

TListView* TListItem::ListView() const { return FOwner->Owner(); }

// A change is allowed unless a handler clears the flag. An item outside the list raises no event,
// and its change goes through.
bool TListItem::Changing(TItemChange change) {
  TListView* view = ListView();
  bool allow = true;
  if (view->OnChanging && view->EventsAllowed() && FOwner->IndexOf(this) >= 0) {
    // The handler is copied because it may reassign the event or destroy the view, which would
    // otherwise destroy the function while it runs.
    TLVChangingEvent handler = view->OnChanging;
    handler(view, this, change, allow);
  }
  return allow;
}

void TListItem::Changed(TItemChange change) {
  TListView* view = ListView();
  if (FOwner->IndexOf(this) < 0) return;
  // State changes reach the adapter at once, even inside BeginUpdate; text and image changes go
  // through the owner and can be merged there.
  if (change == ctState)
    view->NotifyState();
  else
    FOwner->Changed();
  if (view->OnChange && view->EventsAllowed()) {
    TLVChangeEvent handler = view->OnChange;
    handler(view, this, change);
  }
}

void TListItem::SetCaption(const AnsiString& caption) {
  if (FCaption == caption || !Changing(ctText)) return;
  FCaption = caption;
  Changed(ctText);
}

void TListItem::SetImageIndex(int index) {
  if (FImageIndex == index || !Changing(ctImage)) return;
  FImageIndex = index;
  Changed(ctImage);
}

void TListItem::SetStateIndex(int index) {
  if (FStateIndex == index || !Changing(ctState)) return;
  FStateIndex = index;
  Changed(ctState);
}

// Choosing an item in a single-selection list goes through the view, which first leaves the item
// selected before. Deselecting, or any change with MultiSelect on, touches this item alone.
void TListItem::SetSelected(bool selected) {
  TListView* view = ListView();
  if (selected && !view->MultiSelect) {
    view->SetSelected(this);
    return;
  }
  view->ChangeSelected(this, selected);
}

bool TListItem::Focused() const { return ListView()->FFocused == this; }

// Check marks, state pictures and selection all report ctState, so a handler has to look at the
// item to tell them apart.
void TListItem::SetChecked(bool checked) {
  if (FChecked == checked || !Changing(ctState)) return;
  FChecked = checked;
  Changed(ctState);
}

int TListItem::Index() const { return FOwner->IndexOf(this); }

// ---------------------------------------------------------------------------------------------
// TListItems

TListItems::~TListItems() { Clear(); }

TListItem* TListItems::Item(int index) const {
  if (index < 0 || index >= Count()) throw EInvalidOperation("List item index out of range");
  return FItems[static_cast<size_t>(index)];
}

TListItem* TListItems::Add() { return Insert(Count()); }

TListItem* TListItems::Insert(int index) {
  // Out-of-range positions are pulled in rather than refused: with 3 items, 99 becomes 3 (append)
  // and -1 becomes 0.
  index = std::clamp(index, 0, Count());
  auto* item = new TListItem(this);
  FItems.insert(FItems.begin() + index, item);
  Changed();
  // The item is already in the list but still blank here, since the caller sets its caption after
  // Insert returns.
  if (FOwner->OnInsert && FOwner->EventsAllowed()) {
    TLVDeletedEvent handler = FOwner->OnInsert;
    handler(FOwner, item);
  }
  return item;
}

// Each deleted item erases itself from FItems, which is what ends the loop. The update count
// merges the notifications into one, and the old FClearing value is put back so that a nested call
// does not end the outer one's silence early.
void TListItems::Clear() {
  if (FItems.empty()) return;
  bool clearing = FClearing;
  FClearing = true;
  BeginUpdate();
  try {
    while (!FItems.empty()) delete FItems.back();
  } catch (...) {
    FClearing = clearing;
    EndUpdate();
    throw;
  }
  FClearing = clearing;
  EndUpdate();
}

int TListItems::IndexOf(const TListItem* item) const {
  auto it = std::find(FItems.begin(), FItems.end(), item);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TListItems::BeginUpdate() { ++FUpdateCount; }

// Pairs may nest, and the outermost one sends a single notification if anything changed. Two
// BeginUpdate calls and three Adds give nothing at the first EndUpdate and one ItemsChanged at the
// second. A call without a matching BeginUpdate is ignored.
void TListItems::EndUpdate() {
  if (FUpdateCount == 0 || --FUpdateCount > 0) return;
  if (FPendingChange) {
    FPendingChange = false;
    Changed();
  }
}

void TListItems::Changed() {
  if (FUpdateCount > 0) {
    FPendingChange = true;
    return;
  }
  FOwner->NotifyItems();
}

// ---------------------------------------------------------------------------------------------
// TListView

TListView::TListView(TComponent* AOwner)
    : TWinControl(AOwner), FColumns(std::make_unique<TListColumns>(this)), FItems(std::make_unique<TListItems>(this)) {
  SetTabStop(true);
  SetColor(clWindow);
}

TListView::~TListView() {
  // Item destructors read the view's FFocused and OnDeletion, so the items must go while those
  // members still exist.
  FItems.reset();
  FColumns.reset();
}

// FItems is tested too because the pointer is already null while the view's destructor is deleting
// the list.
bool TListView::EventsAllowed() const { return !Destroying() && FItems && !FItems->FClearing; }

void TListView::NotifyItems() {
  if (!Destroying()) Notify(&TComponentAdapter::ItemsChanged);
}

void TListView::NotifyState() {
  if (!Destroying()) Notify(&TComponentAdapter::StateChanged);
}

void TListView::SetViewStyle(TViewStyle style) {
  if (FViewStyle == style) return;
  FViewStyle = style;
  NotifyState();
}

TListItem* TListView::Selected() const {
  for (TListItem* item : FItems->FItems)
    if (item->FSelected) return item;
  return nullptr;
}

// Returns true without events when the state already matches. False means the change was refused,
// or that the item or view disappeared during a handler, so callers must not go on using them.
bool TListView::ChangeSelected(TListItem* item, bool selected) {
  if (item->FSelected == selected) return true;
  TComponentWatch watch(this);
  if (!item->Changing(ctState)) return false;
  if (!watch.Alive() || FItems->IndexOf(item) < 0) return false;
  item->FSelected = selected;
  // Focus follows a selection but stays put on a deselection, so the arrow keys can continue from
  // the item last chosen.
  if (selected) FFocused = item;
  item->Changed(ctState);
  if (!watch.Alive() || FItems->IndexOf(item) < 0) return false;
  if (OnSelectItem && EventsAllowed()) {
    TLVSelectItemEvent handler = OnSelectItem;
    handler(this, item, selected);
  }
  return true;
}

// A refusal ends the whole operation: if A is selected, B is requested and OnChanging refuses to
// leave A, then A stays selected and B is not chosen.
void TListView::SetSelected(TListItem* item) {
  TComponentWatch watch(this);
  // The others are left first, as the system control does.
  std::vector<TListItem*> items = FItems->FItems;
  for (TListItem* other : items) {
    if (other == item || !other->FSelected || FItems->IndexOf(other) < 0) continue;
    if (!ChangeSelected(other, false) || !watch.Alive()) return;
  }
  // With null, or an item from elsewhere, the selection just ends up cleared.
  if (item && FItems->IndexOf(item) >= 0) ChangeSelected(item, true);
}

int TListView::ItemIndex() const {
  TListItem* item = Selected();
  return item ? item->Index() : -1;
}

// An index out of range, such as -1, clears the selection instead of throwing as Item does.
void TListView::SetItemIndex(int index) {
  SetSelected(index >= 0 && index < FItems->Count() ? FItems->Item(index) : nullptr);
}

int TListView::SelCount() const {
  return static_cast<int>(std::count_if(FItems->FItems.begin(), FItems->FItems.end(),
                                        [](const TListItem* item) { return item->FSelected; }));
}

// One list may fill several slots. The slot is overwritten first, so the test below sees what is
// still in use: if X serves as both small and large images and the small slot is cleared, the
// large slot keeps X's free notification registered.
void TListView::SetImageList(TImageList*& slot, TImageList* images) {
  if (slot == images) return;
  TImageList* old = slot;
  slot = images;
  if (old && old != FSmallImages && old != FLargeImages && old != FStateImages) RemoveFreeNotification(old);
  if (images) FreeNotification(images);
  Invalidate();
}

void TListView::SetSmallImages(TImageList* images) { SetImageList(FSmallImages, images); }
void TListView::SetLargeImages(TImageList* images) { SetImageList(FLargeImages, images); }
void TListView::SetStateImages(TImageList* images) { SetImageList(FStateImages, images); }

void TListView::Notification(TComponent* component, bool inserted) {
  TWinControl::Notification(component, inserted);
  if (inserted) return;
  // Separate tests, not else-if, because the same list may sit in more than one slot.
  if (component == FSmallImages) FSmallImages = nullptr;
  if (component == FLargeImages) FLargeImages = nullptr;
  if (component == FStateImages) FStateImages = nullptr;
}

void TListView::UserSelect(TListItem* item) {
  RunUserAction([this, item] {
    if (!item || FItems->IndexOf(item) < 0) return;
    TComponentWatch watch(this);
    FocusByUser();
    if (watch.Alive()) SetSelected(item);
  });
}

// The double click is still delivered when a handler refused the selection, provided the view
// survives.
void TListView::UserDblClickItem(TListItem* item) {
  RunUserAction([this, item] {
    if (!item || FItems->IndexOf(item) < 0) return;
    TComponentWatch watch(this);
    FocusByUser();
    if (!watch.Alive()) return;
    SetSelected(item);
    if (watch.Alive()) DblClick();
  });
}

bool TListView::WantsKey(WORD key, TShiftState) const {
  return key == VK_UP || key == VK_DOWN || key == VK_HOME || key == VK_END || key == VK_LEFT || key == VK_RIGHT;
}

void TListView::DefaultKeyDown(WORD& key, TShiftState) {
  int count = FItems->Count();
  if (count == 0) return;
  int current = FFocused ? FFocused->Index() : -1;
  int next = current;
  switch (key) {
    case VK_UP: next = current <= 0 ? 0 : current - 1; break;
    case VK_DOWN: next = current < 0 ? 0 : std::min(current + 1, count - 1); break;
    case VK_HOME: next = 0; break;
    case VK_END: next = count - 1; break;
    default: return;
  }
  if (next != current || !Selected()) SetSelected(FItems->Item(next));
}
