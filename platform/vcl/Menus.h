#pragma once
// Menus: items in a tree under a menu's root item, and the popup menu.
#include <vector>

#include "vcl/Adapter.h"
#include "vcl/Component.h"
#include "vcl/Types.h"

class TMenu;

// A caption without its accelerator marks: "&&" stays as "&", "&x" becomes "x".
AnsiString StripHotkey(const AnsiString& Text);

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* AOwner);
  // Frees the sub-items and leaves the parent item.
  ~TMenuItem() override;

  const AnsiString& Caption() const { return FCaption; }
  void SetCaption(const AnsiString& caption);
  // A caption of "-" makes a separator line.
  bool IsLine() const { return FCaption == "-"; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool visible);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled);
  // Checking a radio item unchecks the radio items of its group (same GroupIndex, same parent).
  bool Checked() const { return FChecked; }
  void SetChecked(bool checked);
  bool RadioItem() const { return FRadioItem; }
  void SetRadioItem(bool radioItem);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int groupIndex);
  bool Default() const { return FDefault; }
  void SetDefault(bool isDefault);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int index);
  // A click checks / unchecks the item first.
  bool AutoCheck = false;
  int ShortCut = 0;
  AnsiString Hint;

  int Count() const { return static_cast<int>(FItems.size()); }
  TMenuItem* Items(int index) const { return FItems.at(static_cast<size_t>(index)); }
  TMenuItem* operator[](int index) const { return Items(index); }
  TMenuItem* Parent() const { return FParent; }
  int MenuIndex() const;
  int IndexOf(const TMenuItem* item) const;
  // The first sub-item of that caption (ignoring '&'), null when none.
  TMenuItem* Find(const AnsiString& caption) const;
  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  // Takes the item out of this one without freeing it.
  void Delete(int index);
  void Remove(TMenuItem* item);
  // Frees every sub-item.
  void Clear();
  // The menu the item belongs to; null when it is in none.
  TMenu* GetParentMenu() const;

  // AutoCheck, then OnClick, whatever the item's state.
  virtual void Click();
  // The user chooses the item: nothing when it or an item above it is hidden or disabled.
  void UserClick();
  TNotifyEvent OnClick;

 private:
  friend class TMenu;
  void Changed() const;

  AnsiString FCaption;
  bool FVisible = true;
  bool FEnabled = true;
  bool FChecked = false;
  bool FRadioItem = false;
  int FGroupIndex = 0;
  bool FDefault = false;
  int FImageIndex = -1;
  TMenuItem* FParent = nullptr;
  std::vector<TMenuItem*> FItems;
  TMenu* FMenu = nullptr;  // set on a menu's root item
};

class TMenu : public TComponent {
 public:
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;
  // The root item: its sub-items are the menu's entries.
  TMenuItem* Items() const { return FItems; }
  TComponentAdapter* Adapter() const { return FAdapter.Get(); }
  void HandleNeeded() { FAdapter.Create(this); }

 protected:
  void Notify(void (TComponentAdapter::*call)()) const { FAdapter.Notify(call); }

 private:
  friend class TMenuItem;
  TMenuItem* FItems = nullptr;
  TAdapterSlot FAdapter;
};

enum TPopupAlignment { paLeft, paRight, paCenter };

class TPopupMenu : public TMenu {
 public:
  explicit TPopupMenu(TComponent* AOwner);
  // Shows the menu at a screen point: OnPopup, the point recorded, then the front end shows it
  // (VisibleChanged); the user's choice arrives later as the item's UserClick.
  virtual void Popup(int X, int Y);
  TPoint PopupPoint;
  int PopupCount = 0;
  // The control whose right click showed the menu.
  TComponent* PopupComponent() const { return FPopupComponent; }
  void SetPopupComponent(TComponent* component);
  bool AutoPopup = true;
  TPopupAlignment Alignment = paLeft;
  TNotifyEvent OnPopup;

 protected:
  void Notification(TComponent* component, bool inserted) override;

 private:
  TComponent* FPopupComponent = nullptr;
};
