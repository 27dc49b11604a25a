/*
 * Keeps picture indexes and a data pointer beside the lines of a combo box. The box's Items list
 * alone decides order and captions; the object slot of a line points to its TComboExItem, and
 * FEntries owns those objects. An entry stores no position, so its caption and index are looked up
 * in Items by its address. A line added through Items gets its entry on first access through
 * ComboItems.
 */
#include "vcl/ComboBoxEx.h"

#include <algorithm>

#include "rtl/Exceptions.h"

// ---------------------------------------------------------------------------------------------
// TComboExItem

const AnsiString& TComboExItem::Caption() const {
  // The result is a reference, so a removed entry needs a string that outlives the call.
  static const AnsiString none;
  int index = Index();
  return index < 0 ? none : FBox->Items()->Strings(index);
}

void TComboExItem::SetCaption(const AnsiString& caption) {
  int index = Index();
  if (index >= 0) FBox->Items()->SetString(index, caption);
}

int TComboExItem::Index() const { return FBox->Items()->IndexOfObject(this); }

void TComboExItem::Changed() const { FBox->Invalidate(); }

void TComboExItem::SetImageIndex(int index) {
  if (FImageIndex == index) return;
  FImageIndex = index;
  Changed();
}

void TComboExItem::SetSelectedImageIndex(int index) {
  if (FSelectedImageIndex == index) return;
  FSelectedImageIndex = index;
  Changed();
}

void TComboExItem::SetOverlayImageIndex(int index) {
  if (FOverlayImageIndex == index) return;
  FOverlayImageIndex = index;
  Changed();
}

void TComboExItem::SetIndent(int indent) {
  if (FIndent == indent) return;
  FIndent = indent;
  Changed();
}

// ---------------------------------------------------------------------------------------------
// TComboExItems

int TComboExItems::Count() const { return FBox->Items()->Count(); }

TComboExItem* TComboExItems::NewEntry() const {
  // Entries whose lines are gone are freed here, so the pool stays as large as the list. Only a
  // pool larger than the list can hold such entries: filling a box stays linear.
  const TStrings* lines = FBox->Items();
  // A removed entry answers Index() with -1 until this sweep frees it, so a pointer to it must not
  // be kept across the next addition. With 3 entries and 2 lines the sweep runs; with 3 and 3 it
  // does not.
  if (static_cast<int>(FEntries.size()) > lines->Count())
    FEntries.erase(
        std::remove_if(FEntries.begin(), FEntries.end(),
                       [lines](const std::unique_ptr<TComboExItem>& e) { return lines->IndexOfObject(e.get()) < 0; }),
        FEntries.end());
  // make_unique could not reach the private constructor, which is open to this class as a friend.
  FEntries.push_back(std::unique_ptr<TComboExItem>(new TComboExItem(FBox)));
  return FEntries.back().get();
}

TComboExItem* TComboExItems::EntryOf(int index) const {
  TObject* object = FBox->Items()->Objects(index);
  // The slot counts only if its object is in the pool. A null or foreign object is replaced by a
  // new entry with default values.
  for (const auto& e : FEntries)
    if (e.get() == object) return e.get();
  TComboExItem* entry = NewEntry();
  FBox->Items()->SetObject(index, entry);
  return entry;
}

TComboExItem* TComboExItems::ComboItems(int index) const {
  if (index < 0 || index >= Count()) throw EInvalidOperation("Combo box entry index out of range");
  return EntryOf(index);
}

TComboExItem* TComboExItems::AddItem(const AnsiString& caption, int imageIndex, int selectedImageIndex,
                                     int overlayImageIndex, int indent, Pointer data) {
  TComboExItem* entry = NewEntry();
  // The fields are written directly, since the setters would invalidate the box for each value
  // before the line exists.
  entry->FImageIndex = imageIndex;
  entry->FSelectedImageIndex = selectedImageIndex;
  entry->FOverlayImageIndex = overlayImageIndex;
  entry->FIndent = indent;
  entry->Data = data;
  FBox->Items()->AddObject(caption, entry);
  return entry;
}

TComboExItem* TComboExItems::Insert(int index) {
  // Insert accepts an index out of range, unlike ComboItems: -5 inserts at the front and a value
  // past the end appends.
  index = std::clamp(index, 0, Count());
  TComboExItem* entry = NewEntry();
  FBox->Items()->InsertObject(index, AnsiString(), entry);
  return entry;
}

void TComboExItems::Delete(int index) {
  // Called for its range check, so that a bad index throws before the list is touched.
  ComboItems(index);
  FBox->Items()->Delete(index);
}

void TComboExItems::Clear() { FBox->Items()->Clear(); }

void TComboExItems::BeginUpdate() { FBox->Items()->BeginUpdate(); }

void TComboExItems::EndUpdate() { FBox->Items()->EndUpdate(); }

// ---------------------------------------------------------------------------------------------
// TComboBoxEx

TComboBoxEx::TComboBoxEx(TComponent* AOwner)
    : TCustomComboBox(AOwner), FItemsEx(std::make_unique<TComboExItems>(this)) {}

TComboBoxEx::~TComboBoxEx() = default;

TComboBoxExStyle TComboBoxEx::Style() const {
  switch (TCustomComboBox::Style()) {
    case csSimple: return csExSimple;
    case csDropDownList: return csExDropDownList;
    default: return csExDropDown;
  }
}

void TComboBoxEx::SetStyle(TComboBoxExStyle style) {
  switch (style) {
    case csExSimple: TCustomComboBox::SetStyle(csSimple); break;
    case csExDropDownList: TCustomComboBox::SetStyle(csDropDownList); break;
    case csExDropDown: TCustomComboBox::SetStyle(csDropDown); break;
  }
}

void TComboBoxEx::SetImages(TImageList* images) {
  if (FImages == images) return;
  if (FImages) RemoveFreeNotification(FImages);
  FImages = images;
  // The box does not own the image list; this registration lets Notification clear FImages when
  // the list is freed elsewhere.
  if (images) FreeNotification(images);
  Invalidate();
}

void TComboBoxEx::Notification(TComponent* component, bool inserted) {
  TCustomComboBox::Notification(component, inserted);
  if (!inserted && component == FImages) FImages = nullptr;
}
