#include "vcl/PageControl.h"

#include <algorithm>

#include "rtl/Exceptions.h"
#include "vcl/Forms.h"

namespace {

// The height of a tab row when TabHeight is 0.
constexpr int DefaultTabHeight = 20;

}  // namespace

// ---------------------------------------------------------------------------------------------
// TTabSheet

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {}

TTabSheet::~TTabSheet() {
  if (FPageControl) FPageControl->RemovePage(this);
}

// Leaves the page control before the base class begins its own teardown. RemovePage clears
// FPageControl, so the same test in the destructor then finds null and does nothing.
void TTabSheet::BeforeDestruction() {
  if (FPageControl) FPageControl->RemovePage(this);
  TWinControl::BeforeDestruction();
}

void TTabSheet::SetPageControl(TPageControl* pageControl) { SetParent(pageControl); }

// The old control is left before the base call and the new one joined after it, so InsertPage
// works on a sheet that is already a child. Setting the same page control again neither removes
// nor inserts, which keeps the sheet from being listed twice.
void TTabSheet::SetParent(TWinControl* parent) {
  if (FPageControl && FPageControl != parent) FPageControl->RemovePage(this);
  TWinControl::SetParent(parent);
  if (auto pageControl = dynamic_cast<TPageControl*>(parent); pageControl && FPageControl != pageControl)
    pageControl->InsertPage(this);
}

void TTabSheet::SetTabVisible(bool visible) {
  if (FTabVisible == visible) return;
  FTabVisible = visible;
  if (!FPageControl) return;
  // With no active page, the first tab to become visible also brings its page up.
  if (visible && !FPageControl->FActivePage) FPageControl->ShowActivePage(this);
  if (!visible) FPageControl->TabHidden(this);
  FPageControl->NotifyTabs();
}

int TTabSheet::PageIndex() const {
  if (!FPageControl) return -1;
  const auto& pages = FPageControl->FPages;
  return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int index) {
  if (!FPageControl) return;
  auto& pages = FPageControl->FPages;
  pages.erase(std::find(pages.begin(), pages.end(), this));
  // Clamped after the erase, so index is the final position. With pages A, B, C, moving A to 2
  // leaves B, C, clamps to 2 and gives B, C, A.
  index = std::clamp(index, 0, static_cast<int>(pages.size()));
  pages.insert(pages.begin() + index, this);
  FPageControl->NotifyTabs();
}

// Counts the visible tabs in front of this one. With A, B, C and the tab of B hidden, C has
// PageIndex 2 but TabIndex 1.
int TTabSheet::TabIndex() const {
  if (!FPageControl || !FTabVisible) return -1;
  int index = 0;
  for (TTabSheet* page : FPageControl->FPages) {
    if (page == this) return index;
    if (page->FTabVisible) ++index;
  }
  return -1;
}

void TTabSheet::SetImageIndex(int index) {
  if (FImageIndex == index) return;
  FImageIndex = index;
  if (FPageControl) FPageControl->NotifyTabs();
}

void TTabSheet::TextChanged() {
  TWinControl::TextChanged();
  if (FPageControl) FPageControl->NotifyTabs();
}

// ---------------------------------------------------------------------------------------------
// TPageControl

TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 289, 193);
  SetTabStop(true);
}

TPageControl::~TPageControl() {
  // The pages (children) are freed after this: they no longer belong to a page control then.
  for (TTabSheet* page : FPages) page->FPageControl = nullptr;
  FPages.clear();
  FActivePage = nullptr;
}

TTabSheet* TPageControl::Pages(int index) const {
  if (index < 0 || index >= PageCount()) throw EInvalidOperation("Page index out of range");
  return FPages[static_cast<size_t>(index)];
}

int TPageControl::ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int index) {
  // An index out of range, -1 included, leaves no page active.
  SetActivePage(index >= 0 && index < PageCount() ? FPages[static_cast<size_t>(index)] : nullptr);
}

void TPageControl::SetActivePage(TTabSheet* page) {
  if (page && page->FPageControl != this) return;
  if (page == FActivePage) return;
  ShowActivePage(page);
}

int TPageControl::TabCount() const {
  return static_cast<int>(
      std::count_if(FPages.begin(), FPages.end(), [](const TTabSheet* p) { return p->FTabVisible; }));
}

// FActivePage is set first, so handlers already see the new page, and the new page is shown before
// the old one is hidden. OnHide runs before OnShow.
void TPageControl::ShowActivePage(TTabSheet* page) {
  TTabSheet* old = FActivePage;
  FActivePage = page;
  TComponentWatch watch(this);
  if (page) {
    PlacePage(page);
    page->SetVisible(true);
    page->BringToFront();
  }
  if (old && old != page && old->FPageControl == this) {
    old->SetVisible(false);
    if (old->OnHide && !Destroying()) old->OnHide(old);
  }
  if (!watch.Alive()) return;
  // The OnHide handler may have activated another page or freed this one. Comparing with
  // FActivePage before reading page->OnShow skips the event in both cases.
  if (page && page == FActivePage && page->OnShow && !Destroying()) page->OnShow(page);
  if (watch.Alive()) NotifyTabs();
}

void TPageControl::InsertPage(TTabSheet* page) {
  FPages.push_back(page);
  page->FPageControl = this;
  PlacePage(page);
  // The first page with a visible tab becomes active; a later one joins hidden and leaves the
  // active page alone.
  if (!FActivePage && page->FTabVisible) {
    ShowActivePage(page);
  } else {
    page->SetVisible(false);
    NotifyTabs();
  }
}

void TPageControl::RemovePage(TTabSheet* page) {
  auto it = std::find(FPages.begin(), FPages.end(), page);
  if (it == FPages.end()) return;
  // The successor is chosen while the page is still listed, since TabHidden searches outward from
  // its position.
  if (page == FActivePage) TabHidden(page);
  if (page == FActivePage) FActivePage = nullptr;
  // Searched again because OnHide and OnShow handlers may have changed FPages, which would
  // invalidate the earlier iterator.
  FPages.erase(std::find(FPages.begin(), FPages.end(), page));
  page->FPageControl = nullptr;
  NotifyTabs();
}

// Activates the nearest visible tab after the page, else the nearest before it, else none. With
// four pages where page 2 is active and the tab of 3 is hidden, page 1 follows.
void TPageControl::TabHidden(TTabSheet* page) {
  if (page != FActivePage) return;
  auto at = std::find(FPages.begin(), FPages.end(), page);
  TTabSheet* next = nullptr;
  for (auto it = at + 1; it != FPages.end() && !next; ++it)
    if ((*it)->FTabVisible) next = *it;
  for (auto it = at; it != FPages.begin() && !next;) {
    --it;
    if ((*it)->FTabVisible) next = *it;
  }
  ShowActivePage(next);
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const {
  int count = PageCount();
  if (count == 0) return nullptr;
  int start = current ? current->PageIndex() : -1;
  // Without a usable start, the first step must land on an end of the list: from count - 1 forward
  // to 0, or from 0 back to count - 1.
  if (start < 0 || start >= count) start = goForward ? count - 1 : 0;
  int i = start;
  // The last of the count steps comes back to the starting page, so a sole qualifying page is
  // returned as its own successor.
  for (int step = 0; step < count; ++step) {
    i = goForward ? (i + 1) % count : (i + count - 1) % count;
    TTabSheet* page = FPages[static_cast<size_t>(i)];
    if (!checkTabVisible || page->FTabVisible) return page;
  }
  return nullptr;
}

// Steps over disabled pages and gives up on coming round to the active one. The final Enabled test
// covers having no active page and only disabled ones, when the loop runs out.
void TPageControl::SelectNextPage(bool goForward, bool checkTabVisible) {
  TTabSheet* page = FActivePage;
  for (int step = 0; step < PageCount(); ++step) {
    page = FindNextPage(page, goForward, checkTabVisible);
    if (!page || page == FActivePage) return;
    if (page->Enabled()) break;
  }
  if (page && page != FActivePage && page->Enabled()) ChangeByUser(page);
}

void TPageControl::ChangeByUser(TTabSheet* page) {
  TComponentWatch watch(this);
  bool allow = true;
  if (OnChanging) {
    // The handler is called through a copy, so it survives being reassigned or destroyed with the
    // control while it runs.
    TTabChangingEvent handler = OnChanging;
    handler(this, allow);
  }
  if (!allow || !watch.Alive() || page->FPageControl != this) return;
  ShowActivePage(page);
  if (!watch.Alive()) return;
  if (OnChange) {
    TNotifyEvent handler = OnChange;
    handler(this);
  }
}

void TPageControl::UserSelectTab(TTabSheet* page) {
  RunUserAction([this, page] {
    if (!page || page->FPageControl != this || !page->FTabVisible || !page->Enabled()) return;
    TComponentWatch watch(this);
    FocusByUser();
    // Clicking the active tab moves the focus but fires no change events.
    if (watch.Alive() && page->FPageControl == this && page != FActivePage) ChangeByUser(page);
  });
}

void TPageControl::UserSelectTabIndex(int tabIndex) {
  for (TTabSheet* page : FPages)
    if (page->TabIndex() == tabIndex) {
      UserSelectTab(page);
      // Must leave the loop here, as handlers run by the selection may alter FPages. For -1 a
      // hidden tab can match, and UserSelectTab then ignores it.
      return;
    }
}

void TPageControl::SetStyle(TTabStyle style) {
  if (FStyle == style) return;
  FStyle = style;
  NotifyTabs();
}

void TPageControl::SetTabHeight(int height) {
  if (FTabHeight == height) return;
  FTabHeight = height;
  // The tab height takes space from the pages, so they are laid out again; the tab width does not,
  // and SetTabWidth only notifies.
  Realign();
  NotifyTabs();
}

void TPageControl::SetTabWidth(int width) {
  if (FTabWidth == width) return;
  FTabWidth = width;
  NotifyTabs();
}

void TPageControl::SetTabPosition(TTabPosition position) {
  if (FTabPosition == position) return;
  FTabPosition = position;
  Realign();
  NotifyTabs();
}

void TPageControl::SetImages(TImageList* images) {
  if (FImages == images) return;
  // Free notification follows the current image list, so that Notification can clear FImages when
  // the list is destroyed.
  if (FImages) RemoveFreeNotification(FImages);
  FImages = images;
  if (images) FreeNotification(images);
  NotifyTabs();
}

void TPageControl::Notification(TComponent* component, bool inserted) {
  TWinControl::Notification(component, inserted);
  if (!inserted && component == FImages) FImages = nullptr;
}

void TPageControl::NotifyTabs() {
  if (!Destroying()) Notify(&TComponentAdapter::StateChanged);
}

TRect TPageControl::DisplayRect() const {
  int tabs = FTabHeight > 0 ? FTabHeight : DefaultTabHeight;
  TRect r = ClientRect();
  switch (FTabPosition) {
    case tpTop: r.Top += tabs; break;
    case tpBottom: r.Bottom -= tabs; break;
    case tpLeft: r.Left += tabs; break;
    case tpRight: r.Right -= tabs; break;
  }
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  return r;
}

void TPageControl::PlacePage(TTabSheet* page) const { page->SetAlignedBounds(DisplayRect()); }

void TPageControl::AlignControls(TRect rect) {
  for (TTabSheet* page : FPages) PlacePage(page);
  TWinControl::AlignControls(rect);
}

bool TPageControl::DialogKey(WORD key, TShiftState shift) {
  if (key == VK_TAB && shift.Contains(ssCtrl) && CanUserAct()) {
    TCustomForm* form = GetParentForm(this);
    TWinControl* focused = form ? form->ActiveControl() : nullptr;
    // Ctrl+Tab is taken only while the focus is on this control or inside it, and then counts as
    // handled even if no other page can be chosen.
    if (focused && ContainsControl(focused)) {
      SelectNextPage(!shift.Contains(ssShift));
      return true;
    }
  }
  return TWinControl::DialogKey(key, shift);
}

bool TPageControl::WantsKey(WORD key, TShiftState) const { return key == VK_LEFT || key == VK_RIGHT; }

void TPageControl::DefaultKeyDown(WORD& key, TShiftState) {
  if (key == VK_LEFT) SelectNextPage(false);
  if (key == VK_RIGHT) SelectNextPage(true);
}
