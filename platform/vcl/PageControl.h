#pragma once
// The page control and its pages. One page is active and shown (the others are hidden); each
// page has a tab unless its TabVisible is off.
//
// Firing rules: setting ActivePage (or ActivePageIndex) by code fires nothing, and makes the page
// active even while its tab is hidden. The user chooses a page by its tab (UserSelectTab,
// Ctrl+Tab, the arrow keys on the focused tab strip): only a page with a visible tab that is
// enabled, and then OnChanging (which may refuse) and OnChange run. Hiding the tab of the active
// page activates the page of the next visible tab (else the previous one), without events.
#include <functional>
#include <vector>

#include "vcl/Controls.h"
#include "vcl/ImgList.h"

class TPageControl;

enum TTabStyle { tsTabs, tsButtons, tsFlatButtons };
enum TTabPosition { tpTop, tpBottom, tpLeft, tpRight };

using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

class TTabSheet : public TWinControl {
 public:
  explicit TTabSheet(TComponent* AOwner);
  ~TTabSheet() override;

  // Setting it makes the page control the page's parent (and the other way round).
  TPageControl* PageControl() const { return FPageControl; }
  void SetPageControl(TPageControl* pageControl);
  void SetParent(TWinControl* parent) override;
  bool TabVisible() const { return FTabVisible; }
  void SetTabVisible(bool visible);
  // Position among the pages of its control.
  int PageIndex() const;
  void SetPageIndex(int index);
  // Position among the visible tabs; -1 while the tab is hidden.
  int TabIndex() const;
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int index);
  bool Highlighted = false;

  TNotifyEvent OnShow;
  TNotifyEvent OnHide;

 protected:
  void TextChanged() override;
  void BeforeDestruction() override;

 private:
  friend class TPageControl;
  TPageControl* FPageControl = nullptr;
  bool FTabVisible = true;
  int FImageIndex = -1;
};

class TPageControl : public TWinControl {
 public:
  explicit TPageControl(TComponent* AOwner);
  ~TPageControl() override;

  int PageCount() const { return static_cast<int>(FPages.size()); }
  // EInvalidOperation out of range.
  TTabSheet* Pages(int index) const;
  TTabSheet* ActivePage() const { return FActivePage; }
  // No events (see above). A page of another control is ignored.
  void SetActivePage(TTabSheet* page);
  int ActivePageIndex() const;
  void SetActivePageIndex(int index);
  // The active page's position among the visible tabs; -1 when its tab is hidden or none is active.
  int TabIndex() const { return FActivePage ? FActivePage->TabIndex() : -1; }
  int TabCount() const;

  TTabStyle Style() const { return FStyle; }
  void SetStyle(TTabStyle style);
  // 0: the default height.
  int TabHeight() const { return FTabHeight; }
  void SetTabHeight(int height);
  int TabWidth() const { return FTabWidth; }
  void SetTabWidth(int width);
  TTabPosition TabPosition() const { return FTabPosition; }
  void SetTabPosition(TTabPosition position);
  TImageList* Images() const { return FImages; }
  void SetImages(TImageList* images);
  bool MultiLine = false;
  bool HotTrack = false;

  // The page after (or before) `current` in page order, wrapping; with checkTabVisible only pages
  // whose tab is visible count. Null when there is none.
  TTabSheet* FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const;
  // As the user's Ctrl+Tab: the next page whose tab is visible and enabled, with OnChanging and
  // OnChange.
  void SelectNextPage(bool goForward, bool checkTabVisible = true);

  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;

  // The user clicks the tab of `page`.
  void UserSelectTab(TTabSheet* page);
  // The user clicks the tab at that position among the visible tabs.
  void UserSelectTabIndex(int tabIndex);

 protected:
  void AlignControls(TRect rect) override;
  void Notification(TComponent* component, bool inserted) override;
  bool DialogKey(WORD key, TShiftState shift) override;
  bool WantsKey(WORD key, TShiftState shift) const override;
  void DefaultKeyDown(WORD& key, TShiftState shift) override;
  bool FocusOnClick() const override { return true; }

 private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* page);
  void RemovePage(TTabSheet* page);
  // The user's change to `page`: OnChanging, the change, OnChange.
  void ChangeByUser(TTabSheet* page);
  void ShowActivePage(TTabSheet* page);
  void TabHidden(TTabSheet* page);
  void PlacePage(TTabSheet* page) const;
  TRect DisplayRect() const;
  void NotifyTabs();

  std::vector<TTabSheet*> FPages;
  TTabSheet* FActivePage = nullptr;
  TTabStyle FStyle = tsTabs;
  int FTabHeight = 0;
  int FTabWidth = 0;
  TTabPosition FTabPosition = tpTop;
  TImageList* FImages = nullptr;
};
