#pragma once
// The list view: items with a caption, sub-items (the further columns of the report style), a
// picture and a data pointer, and a selection.
//
// Firing rules, the same for code and for the user (the system control notifies both): a change
// of an item's caption or sub-items (ctText), picture (ctImage) or selection (ctState) runs
// OnChanging, which may refuse it, then OnChange; a change of the selection also runs OnSelectItem
// for the item left and the item chosen. Adding items runs OnInsert, deleting them OnDeletion;
// neither changes nor deletions run OnChange, nor does anything while the list is destroyed.
#include <functional>
#include <memory>
#include <vector>

#include "rtl/Strings.h"
#include "vcl/Controls.h"
#include "vcl/ImgList.h"

class TListItem;
class TListItems;
class TListView;

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
enum TItemChange { ctText, ctImage, ctState };

using TLVChangeEvent = std::function<void(TObject* Sender, TListItem* Item, TItemChange Change)>;
using TLVChangingEvent = std::function<void(TObject* Sender, TListItem* Item, TItemChange Change, bool& AllowChange)>;
using TLVSelectItemEvent = std::function<void(TObject* Sender, TListItem* Item, bool Selected)>;
using TLVDeletedEvent = std::function<void(TObject* Sender, TListItem* Item)>;

class TListColumn : public TObject {
 public:
  const AnsiString& Caption() const { return FCaption; }
  void SetCaption(const AnsiString& caption);
  int Width() const { return FWidth; }
  void SetWidth(int width);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment alignment);
  // The column takes the width left over by the others.
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool autoSize);
  int Index() const;

 private:
  friend class TListColumns;
  explicit TListColumn(TListView* view) : FView(view) {}
  TListView* FView;
  AnsiString FCaption;
  int FWidth = 50;
  TAlignment FAlignment = taLeftJustify;
  bool FAutoSize = false;
};

class TListColumns : public TObject {
 public:
  explicit TListColumns(TListView* view) : FView(view) {}
  TListColumn* Add();
  int Count() const { return static_cast<int>(FItems.size()); }
  TListColumn* Items(int index) const;
  TListColumn* operator[](int index) const { return Items(index); }
  void Delete(int index);
  void Clear();

 private:
  friend class TListColumn;
  TListView* FView;
  std::vector<std::unique_ptr<TListColumn>> FItems;
};

class TListItem : public TObject {
 public:
  ~TListItem() override;

  TListItems* Owner() const { return FOwner; }
  TListView* ListView() const;
  const AnsiString& Caption() const { return FCaption; }
  void SetCaption(const AnsiString& caption);
  // The texts of the columns after the first; every change is a ctText change of the item.
  TStrings* SubItems() const { return FSubItems.get(); }
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int index);
  int StateIndex() const { return FStateIndex; }
  void SetStateIndex(int index);
  Pointer Data = nullptr;
  bool Selected() const { return FSelected; }
  void SetSelected(bool selected);
  bool Focused() const;
  bool Checked() const { return FChecked; }
  void SetChecked(bool checked);
  int Index() const;
  void Delete() { delete this; }

 private:
  friend class TListItems;
  friend class TListView;
  class TSubItems;
  explicit TListItem(TListItems* owner);
  // Runs OnChanging; false when the change was refused.
  bool Changing(TItemChange change);
  void Changed(TItemChange change);

  TListItems* FOwner;
  AnsiString FCaption;
  std::unique_ptr<TStringList> FSubItems;
  int FImageIndex = -1;
  int FStateIndex = -1;
  bool FSelected = false;
  bool FChecked = false;
};

class TListItems : public TObject {
 public:
  explicit TListItems(TListView* owner) : FOwner(owner) {}
  ~TListItems() override;

  TListView* Owner() const { return FOwner; }
  int Count() const { return static_cast<int>(FItems.size()); }
  // EInvalidOperation out of range.
  TListItem* Item(int index) const;
  TListItem* operator[](int index) const { return Item(index); }
  TListItem* Add();
  TListItem* Insert(int index);
  void Delete(int index) { delete Item(index); }
  void Clear();
  int IndexOf(const TListItem* item) const;
  void BeginUpdate();
  void EndUpdate();

 private:
  friend class TListItem;
  friend class TListView;
  void Changed();

  TListView* FOwner;
  std::vector<TListItem*> FItems;
  int FUpdateCount = 0;
  bool FPendingChange = false;
  bool FClearing = false;
};

class TListView : public TWinControl {
 public:
  explicit TListView(TComponent* AOwner);
  ~TListView() override;

  TViewStyle ViewStyle() const { return FViewStyle; }
  void SetViewStyle(TViewStyle style);
  TListColumns* Columns() const { return FColumns.get(); }
  TListItems* Items() const { return FItems.get(); }

  // The first selected item; null when none.
  TListItem* Selected() const;
  // Selects only `item` (null: clears the selection).
  void SetSelected(TListItem* item);
  int ItemIndex() const;
  void SetItemIndex(int index);
  int SelCount() const;
  TListItem* ItemFocused() const { return FFocused; }
  // Several items may be selected at once.
  bool MultiSelect = false;
  bool RowSelect = false;
  bool ReadOnly = false;
  bool HideSelection = true;
  bool GridLines = false;
  bool ShowColumnHeaders = true;
  bool Checkboxes = false;

  TImageList* SmallImages() const { return FSmallImages; }
  void SetSmallImages(TImageList* images);
  TImageList* LargeImages() const { return FLargeImages; }
  void SetLargeImages(TImageList* images);
  TImageList* StateImages() const { return FStateImages; }
  void SetStateImages(TImageList* images);

  TLVChangeEvent OnChange;
  TLVChangingEvent OnChanging;
  TLVSelectItemEvent OnSelectItem;
  TLVDeletedEvent OnDeletion;
  TLVDeletedEvent OnInsert;

  // User actions: a click on an item (selects only it), a double click (selects it, then
  // OnDblClick).
  void UserSelect(TListItem* item);
  void UserDblClickItem(TListItem* item);

 protected:
  void Notification(TComponent* component, bool inserted) override;
  bool WantsKey(WORD key, TShiftState shift) const override;
  // Up, Down, Home and End move the selection.
  void DefaultKeyDown(WORD& key, TShiftState shift) override;
  bool FocusOnClick() const override { return true; }

 private:
  friend class TListItem;
  friend class TListItems;
  friend class TListColumn;
  friend class TListColumns;
  bool EventsAllowed() const;
  // Changes an item's selected state with its events; false when refused.
  bool ChangeSelected(TListItem* item, bool selected);
  void SetImageList(TImageList*& slot, TImageList* images);
  void NotifyItems();
  void NotifyState();

  TViewStyle FViewStyle = vsIcon;
  std::unique_ptr<TListColumns> FColumns;
  std::unique_ptr<TListItems> FItems;
  TListItem* FFocused = nullptr;
  TImageList* FSmallImages = nullptr;
  TImageList* FLargeImages = nullptr;
  TImageList* FStateImages = nullptr;
};
