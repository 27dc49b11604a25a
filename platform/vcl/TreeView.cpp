#include "vcl/TreeView.h"

#include <algorithm>

#include "rtl/Exceptions.h"

// ---------------------------------------------------------------------------------------------
// TTreeNode

TTreeNode::~TTreeNode() {
  // Order matters: the replacement selection is chosen while the node still has siblings, the node
  // is unlinked before OnDeletion runs, and the view hears of the change only after the whole
  // branch is gone.
  TTreeView* tree = TreeView();
  bool linked = FParent != nullptr;
  bool notify = false;
  TTreeNode* next = nullptr;
  if (linked) {
    TTreeNode* selected = tree ? tree->FSelected : nullptr;
    // Also true when the selection lies deeper in the branch. In A, B, C deleting B selects C,
    // deleting C selects B, and an only child gives way to its parent, or to nothing at the top
    // level.
    if (selected && (selected == this || selected->HasAsParent(this))) {
      next = getNextSibling();
      if (!next) next = getPrevSibling();
      if (!next) next = Parent();
      notify = true;
      tree->FSelected = nullptr;
    }
    TTreeNode* parent = FParent;
    Detach();
    parent->ChildrenRemoved();
  }
  if (tree && tree->OnDeletion && this != FOwner->FRoot) {
    TTVExpandedEvent handler = tree->OnDeletion;
    handler(tree, this);
  }
  std::vector<TTreeNode*> children;
  // With the list taken over and FParent cleared, each child counts as unlinked: it fires
  // OnDeletion and deletes its own children, but leaves the selection and the change notice to the
  // node where the deletion began.
  children.swap(FChildren);
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    (*it)->FParent = nullptr;
    delete *it;
  }
  if (linked && tree) {
    FOwner->Changed();
    if (notify) tree->SelectionRemoved(next, !FOwner->FClearing);
  }
}

TTreeView* TTreeNode::TreeView() const { return FOwner ? FOwner->Owner() : nullptr; }

void TTreeNode::SetText(const AnsiString& text) {
  if (FText == text) return;
  FText = text;
  TTreeView* tree = TreeView();
  if (FParent && tree && tree->SortsByText()) PlaceSorted();
  FOwner->Changed();
}

void TTreeNode::SetImageIndex(int index) {
  if (FImageIndex == index) return;
  FImageIndex = index;
  FOwner->Changed();
}

void TTreeNode::SetSelectedIndex(int index) {
  if (FSelectedIndex == index) return;
  FSelectedIndex = index;
  FOwner->Changed();
}

void TTreeNode::SetStateIndex(int index) {
  if (FStateIndex == index) return;
  FStateIndex = index;
  FOwner->Changed();
}

void TTreeNode::SetOverlayIndex(int index) {
  if (FOverlayIndex == index) return;
  FOverlayIndex = index;
  FOwner->Changed();
}

void TTreeNode::SetExpanded(bool expanded) {
  if (expanded)
    Expand(false);
  else
    Collapse(false);
}

void TTreeNode::Expand(bool recurse) {
  TTreeView* tree = TreeView();
  TComponentWatch watch(tree);
  tree->ExpandNode(this);
  // A handler may have freed the tree and this node with it. The children are read only after
  // OnExpanding, so nodes it added are opened too; a refusal there does not stop the recursion.
  if (!recurse || !watch.Alive()) return;
  std::vector<TTreeNode*> children = FChildren;
  for (TTreeNode* child : children) child->Expand(true);
}

void TTreeNode::Collapse(bool recurse) {
  TTreeView* tree = TreeView();
  TComponentWatch watch(tree);
  // Children close first, so the branch below is closed even if OnCollapsing refuses this node.
  if (recurse) {
    std::vector<TTreeNode*> children = FChildren;
    for (TTreeNode* child : children) {
      child->Collapse(true);
      if (!watch.Alive()) return;
    }
  }
  tree->CollapseNode(this);
}

bool TTreeNode::Selected() const {
  TTreeView* tree = TreeView();
  return tree && tree->FSelected == this;
}

void TTreeNode::SetSelected(bool selected) {
  TTreeView* tree = TreeView();
  if (selected)
    tree->SetSelected(this);
  else if (tree->FSelected == this)
    tree->SetSelected(nullptr);
}

bool TTreeNode::IsVisible() const {
  for (const TTreeNode* p = Parent(); p; p = p->Parent())
    if (!p->FExpanded) return false;
  return FParent != nullptr;
}

void TTreeNode::MakeVisible() {
  std::vector<TTreeNode*> above;
  for (TTreeNode* p = Parent(); p; p = p->Parent()) above.push_back(p);
  // From the top level down. OnExpanding may refuse one of them, and the node then stays hidden.
  for (auto it = above.rbegin(); it != above.rend(); ++it) (*it)->Expand(false);
}

TTreeNode* TTreeNode::Parent() const { return FParent == FOwner->FRoot ? nullptr : FParent; }

TTreeNode* TTreeNode::Item(int index) const {
  if (index < 0 || index >= Count()) throw EInvalidOperation("Tree node index out of range");
  return FChildren[static_cast<size_t>(index)];
}

int TTreeNode::Level() const {
  int level = 0;
  for (const TTreeNode* p = Parent(); p; p = p->Parent()) ++level;
  return level;
}

int TTreeNode::Index() const { return FParent ? FParent->IndexOf(this) : -1; }

int TTreeNode::AbsoluteIndex() const {
  int index = 0;
  for (const TTreeNode* n = FOwner->GetFirstNode(); n; n = n->GetNext(), ++index)
    if (n == this) return index;
  return -1;
}

int TTreeNode::IndexOf(const TTreeNode* child) const {
  auto it = std::find(FChildren.begin(), FChildren.end(), child);
  return it == FChildren.end() ? -1 : static_cast<int>(it - FChildren.begin());
}

bool TTreeNode::HasAsParent(const TTreeNode* node) const {
  if (!node) return false;
  for (const TTreeNode* p = Parent(); p; p = p->Parent())
    if (p == node) return true;
  return false;
}

TTreeNode* TTreeNode::getFirstChild() const { return FChildren.empty() ? nullptr : FChildren.front(); }

TTreeNode* TTreeNode::GetLastChild() const { return FChildren.empty() ? nullptr : FChildren.back(); }

TTreeNode* TTreeNode::getNextSibling() const { return FParent ? FParent->GetNextChild(this) : nullptr; }

TTreeNode* TTreeNode::getPrevSibling() const { return FParent ? FParent->GetPrevChild(this) : nullptr; }

TTreeNode* TTreeNode::GetNextChild(const TTreeNode* child) const {
  int i = IndexOf(child);
  return i < 0 || i + 1 >= Count() ? nullptr : FChildren[static_cast<size_t>(i + 1)];
}

TTreeNode* TTreeNode::GetPrevChild(const TTreeNode* child) const {
  int i = IndexOf(child);
  return i <= 0 ? nullptr : FChildren[static_cast<size_t>(i - 1)];
}

// Depth-first: the first child, else the next sibling of the node or of its nearest ancestor that
// has one. If A holds B and C and D follows A, the order is A, B, C, D; from C the loop climbs to
// A to find D.
TTreeNode* TTreeNode::GetNext() const {
  if (!FChildren.empty()) return FChildren.front();
  for (const TTreeNode* n = this; n && n->FParent; n = n->FParent)
    if (TTreeNode* sibling = n->getNextSibling()) return sibling;
  return nullptr;
}

// The reverse of GetNext: the deepest last node under the previous sibling, else the parent. In
// GetNext's example D leads back to C.
TTreeNode* TTreeNode::GetPrev() const {
  TTreeNode* prev = getPrevSibling();
  if (!prev) return Parent();
  while (prev->HasChildren()) prev = prev->GetLastChild();
  return prev;
}

TTreeNode* TTreeNode::GetNextVisible() const {
  for (TTreeNode* n = GetNext(); n; n = n->GetNext())
    if (n->IsVisible()) return n;
  return nullptr;
}

TTreeNode* TTreeNode::GetPrevVisible() const {
  for (TTreeNode* n = GetPrev(); n; n = n->GetPrev())
    if (n->IsVisible()) return n;
  return nullptr;
}

// The index is only a wish: it is clamped to 0..Count, and PlaceSorted overrides it in a tree
// sorted by text. Callers report the change themselves.
void TTreeNode::Attach(TTreeNode* parent, int index) {
  index = std::clamp(index, 0, parent->Count());
  parent->FChildren.insert(parent->FChildren.begin() + index, this);
  FParent = parent;
  TTreeView* tree = TreeView();
  if (tree && tree->SortsByText()) PlaceSorted();
}

// Leaves the old parent's FExpanded alone, so MoveTo can reattach the node before ChildrenRemoved
// looks at the list.
void TTreeNode::Detach() {
  if (!FParent) return;
  TTreeNode* parent = FParent;
  auto& list = parent->FChildren;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  FParent = nullptr;
}

void TTreeNode::ChildrenRemoved() {
  // A node that lost its last child shows no open state any more.
  if (FChildren.empty()) FExpanded = false;
}

// The node must already be in its parent's list. Only FText is compared here, not OnCompare; the
// siblings must be in text order for upper_bound to find the place.
void TTreeNode::PlaceSorted() {
  auto& list = FParent->FChildren;
  list.erase(std::find(list.begin(), list.end(), this));
  // After the siblings with an equal text, so equal texts keep the order they came in.
  auto at = std::upper_bound(list.begin(), list.end(), this,
                             [](const TTreeNode* a, const TTreeNode* b) { return a->FText < b->FText; });
  list.insert(at, this);
}

void TTreeNode::MoveTo(TTreeNode* destination, TNodeAttachMode mode) {
  bool asChild = mode == naAddChild || mode == naAddChildFirst;
  if (destination) {
    if (destination->FOwner != FOwner) throw EInvalidOperation("The destination is in another tree");
    if (destination->HasAsParent(this) || (asChild && destination == this))
      throw EInvalidOperation("A tree node cannot be moved into itself");
  }
  if (destination == this && mode == naInsert) return;
  TTreeNode* parent = asChild ? FOwner->Level0(destination) : destination ? destination->FParent : FOwner->FRoot;
  TTreeNode* oldParent = FParent;
  Detach();
  int index = 0;
  switch (mode) {
    case naAdd:
    case naAddChild: index = parent->Count(); break;
    case naAddFirst:
    case naAddChildFirst: index = 0; break;
    case naInsert: index = destination ? parent->IndexOf(destination) : parent->Count(); break;
  }
  Attach(parent, index);
  if (oldParent) oldParent->ChildrenRemoved();
  FOwner->Changed();
}

void TTreeNode::DeleteChildren() {
  while (!FChildren.empty()) delete FChildren.back();
}

bool TTreeNode::AlphaSort(bool recurse) { return CustomSort(0, recurse); }

bool TTreeNode::CustomSort(int data, bool recurse) {
  SortChildren(data, recurse);
  FOwner->Changed();
  return true;
}

// The stable sort keeps nodes that compare equal in their order. It gives no notice; the
// CustomSort methods send one after the whole recursion.
void TTreeNode::SortChildren(int data, bool recurse) {
  TTreeView* tree = TreeView();
  std::stable_sort(FChildren.begin(), FChildren.end(),
                   [tree, data](TTreeNode* a, TTreeNode* b) { return tree->CompareNodes(a, b, data) < 0; });
  if (!recurse) return;
  for (TTreeNode* child : FChildren) child->SortChildren(data, true);
}

// ---------------------------------------------------------------------------------------------
// TTreeNodes

TTreeNodes::TTreeNodes(TTreeView* owner) : FOwner(owner), FRoot(new TTreeNode(this)) {}

TTreeNodes::~TTreeNodes() {
  Clear();
  delete FRoot;
}

// Walks the nodes of all levels, as Item does, so a loop over Item(i) costs quadratic time.
int TTreeNodes::Count() const {
  int count = 0;
  for (const TTreeNode* n = GetFirstNode(); n; n = n->GetNext()) ++count;
  return count;
}

TTreeNode* TTreeNodes::Item(int index) const {
  int i = 0;
  for (TTreeNode* n = GetFirstNode(); n; n = n->GetNext(), ++i)
    if (i == index) return n;
  throw EInvalidOperation("Tree node index out of range");
}

TTreeNode* TTreeNodes::GetFirstNode() const { return FRoot->getFirstChild(); }

TTreeNode* TTreeNodes::AddNode(TTreeNode* parent, int index, const AnsiString& text, Pointer data) {
  auto* node = new TTreeNode(this);
  // Text first: Attach may sort the node by it.
  node->FText = text;
  node->Data = data;
  node->Attach(parent, index);
  Changed();
  return node;
}

TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, const AnsiString& text, Pointer data) {
  TTreeNode* parent = sibling ? sibling->FParent : FRoot;
  return AddNode(parent, parent->Count(), text, data);
}

TTreeNode* TTreeNodes::AddObjectFirst(TTreeNode* sibling, const AnsiString& text, Pointer data) {
  return AddNode(sibling ? sibling->FParent : FRoot, 0, text, data);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const AnsiString& text, Pointer data) {
  TTreeNode* p = Level0(parent);
  return AddNode(p, p->Count(), text, data);
}

TTreeNode* TTreeNodes::AddChildObjectFirst(TTreeNode* parent, const AnsiString& text, Pointer data) {
  return AddNode(Level0(parent), 0, text, data);
}

TTreeNode* TTreeNodes::InsertObject(TTreeNode* sibling, const AnsiString& text, Pointer data) {
  if (!sibling) return AddObject(nullptr, text, data);
  return AddNode(sibling->FParent, sibling->Index(), text, data);
}

void TTreeNodes::Clear() {
  if (!FRoot->HasChildren()) return;
  // The old value is put back, not false: ~TTreeView sets the flag before the nodes go, and
  // OnChange must stay silent there.
  bool clearing = FClearing;
  FClearing = true;
  BeginUpdate();
  try {
    // Each node deleted here may move the selection to a neighbour; FClearing keeps OnChange
    // quiet, and the update count merges the notices into one.
    FRoot->DeleteChildren();
  } catch (...) {
    FClearing = clearing;
    EndUpdate();
    throw;
  }
  FClearing = clearing;
  FOwner->FSelected = nullptr;
  EndUpdate();
}

void TTreeNodes::BeginUpdate() { ++FUpdateCount; }

void TTreeNodes::EndUpdate() {
  // A call without a matching BeginUpdate is ignored. Three nodes added between one pair give a
  // single notice here.
  if (FUpdateCount == 0 || --FUpdateCount > 0) return;
  if (FPendingChange) {
    FPendingChange = false;
    Changed();
  }
}

void TTreeNodes::Changed() {
  if (FUpdateCount > 0) {
    FPendingChange = true;
    return;
  }
  if (FOwner && !FOwner->Destroying()) FOwner->NotifyItems();
}

// ---------------------------------------------------------------------------------------------
// TTreeView

TTreeView::TTreeView(TComponent* AOwner) : TWinControl(AOwner), FItems(std::make_unique<TTreeNodes>(this)) {
  SetTabStop(true);
  SetColor(clWindow);
}

TTreeView::~TTreeView() {
  // The nodes go without OnChange: the tree is being destroyed.
  FItems->FClearing = true;
  // Done here and not left to the member destructors, because the nodes still use FSelected and
  // OnDeletion while they go.
  FItems.reset();
}

void TTreeView::NotifyItems() { Notify(&TComponentAdapter::ItemsChanged); }

bool TTreeView::SelectionEventsAllowed() const { return !Destroying() && FItems && !FItems->FClearing; }

bool TTreeView::CanChange(TTreeNode* node) {
  bool allow = true;
  if (OnChanging && SelectionEventsAllowed()) {
    // Called through a copy, so a handler that reassigns the event does not replace the function
    // that is running.
    TTVChangingEvent handler = OnChanging;
    handler(this, node, allow);
  }
  return allow;
}

void TTreeView::Change(TTreeNode* node) {
  if (OnChange && SelectionEventsAllowed()) {
    TTVChangedEvent handler = OnChange;
    handler(this, node);
  }
}

// Null clears the selection. OnChanging is asked about the new node first; a refusal changes
// nothing. Then its ancestors open, FSelected is set and OnChange runs last, when the new
// selection can already be read.
void TTreeView::SetSelected(TTreeNode* node) {
  if (node == FSelected) return;
  if (node && node->FOwner != FItems.get()) throw EInvalidOperation("The node belongs to another tree");
  TComponentWatch watch(this);
  if (!CanChange(node) || !watch.Alive()) return;
  if (node) {
    node->MakeVisible();
    if (!watch.Alive()) return;
  }
  FSelected = node;
  Notify(&TComponentAdapter::StateChanged);
  Change(node);
}

// Cannot be refused, as the old node is already unlinked, so OnChanging is not asked. Deletions
// during TTreeNodes::Clear lead here with notify false.
void TTreeView::SelectionRemoved(TTreeNode* next, bool notify) {
  FSelected = next;
  if (Destroying()) return;
  Notify(&TComponentAdapter::StateChanged);
  if (notify) Change(next);
}

TTreeNode* TTreeView::TopItem() const { return FItems->GetFirstNode(); }

void TTreeView::SetImages(TImageList* images) {
  if (FImages == images) return;
  // One image list may serve both properties; the free notification is kept while the other still
  // uses it.
  if (FImages && FImages != FStateImages) RemoveFreeNotification(FImages);
  FImages = images;
  if (images) FreeNotification(images);
  Invalidate();
}

void TTreeView::SetStateImages(TImageList* images) {
  if (FStateImages == images) return;
  if (FStateImages && FStateImages != FImages) RemoveFreeNotification(FStateImages);
  FStateImages = images;
  if (images) FreeNotification(images);
  Invalidate();
}

void TTreeView::Notification(TComponent* component, bool inserted) {
  TWinControl::Notification(component, inserted);
  if (inserted) return;
  if (component == FImages) FImages = nullptr;
  if (component == FStateImages) FStateImages = nullptr;
}

void TTreeView::SetReadOnly(bool readOnly) {
  if (FReadOnly == readOnly) return;
  FReadOnly = readOnly;
  Notify(&TComponentAdapter::StateChanged);
}

void TTreeView::SetSortType(TSortType sortType) {
  if (FSortType == sortType) return;
  FSortType = sortType;
  if (SortsByText()) AlphaSort(true);
}

bool TTreeView::AlphaSort(bool recurse) { return CustomSort(0, recurse); }

bool TTreeView::CustomSort(int data, bool recurse) {
  FItems->FRoot->SortChildren(data, recurse);
  FItems->Changed();
  return true;
}

// Negative puts a first. If OnCompare answers 0, stData accepts a tie and the nodes keep their
// order, while stBoth goes on to the texts. Without a handler the texts decide for every sort
// type.
int TTreeView::CompareNodes(TTreeNode* a, TTreeNode* b, int data) {
  if ((FSortType == stData || FSortType == stBoth) && OnCompare) {
    int compare = 0;
    OnCompare(this, a, b, data, compare);
    if (compare != 0 || FSortType == stData) return compare;
  }
  return a->FText.compare(b->FText);
}

void TTreeView::ExpandNode(TTreeNode* node) {
  if (node->FExpanded || !node->HasChildren()) return;
  bool allow = true;
  TComponentWatch watch(this);
  if (OnExpanding) {
    TTVExpandingEvent handler = OnExpanding;
    handler(this, node, allow);
  }
  // Tested again because the handler may have removed the children or opened the node itself.
  // Alive comes before the node is read: a freed tree takes its nodes along.
  if (!allow || !watch.Alive() || node->FExpanded || !node->HasChildren()) return;
  node->FExpanded = true;
  Notify(&TComponentAdapter::StateChanged);
  if (OnExpanded) {
    TTVExpandedEvent handler = OnExpanded;
    handler(this, node);
  }
}

void TTreeView::CollapseNode(TTreeNode* node) {
  if (!node->FExpanded) return;
  bool allow = true;
  TComponentWatch watch(this);
  if (OnCollapsing) {
    TTVCollapsingEvent handler = OnCollapsing;
    handler(this, node, allow);
  }
  if (!allow || !watch.Alive() || !node->FExpanded) return;
  node->FExpanded = false;
  Notify(&TComponentAdapter::StateChanged);
  if (OnCollapsed) {
    TTVExpandedEvent handler = OnCollapsed;
    handler(this, node);
  }
  // A selection hidden by the closing moves up to the closed node. It goes through SetSelected, so
  // OnChanging can refuse and leave it inside.
  if (watch.Alive() && FSelected && FSelected->HasAsParent(node)) SetSelected(node);
}

std::vector<TTreeNode*> TTreeView::VisibleNodes() const {
  std::vector<TTreeNode*> nodes;
  for (TTreeNode* n = FItems->GetFirstNode(); n; n = n->GetNextVisible()) nodes.push_back(n);
  return nodes;
}

TTreeNode* TTreeView::GetNodeAt(int, int y) const {
  if (y < 0 || ItemHeight <= 0) return nullptr;
  std::vector<TTreeNode*> nodes = VisibleNodes();
  size_t line = static_cast<size_t>(y / ItemHeight);
  return line < nodes.size() ? nodes[line] : nullptr;
}

void TTreeView::UserSelect(TTreeNode* node) {
  RunUserAction([this, node] {
    if (!node || node->FOwner != FItems.get() || !node->IsVisible()) return;
    TComponentWatch watch(this);
    FocusByUser();
    if (watch.Alive()) SetSelected(node);
  });
}

void TTreeView::UserExpand(TTreeNode* node) {
  RunUserAction([this, node] {
    if (node && node->FOwner == FItems.get() && node->IsVisible()) node->Expand(false);
  });
}

void TTreeView::UserCollapse(TTreeNode* node) {
  RunUserAction([this, node] {
    if (node && node->FOwner == FItems.get() && node->IsVisible()) node->Collapse(false);
  });
}

void TTreeView::UserDblClickNode(TTreeNode* node) {
  RunUserAction([this, node] {
    if (!node || node->FOwner != FItems.get() || !node->IsVisible()) return;
    TComponentWatch watch(this);
    FocusByUser();
    if (!watch.Alive()) return;
    SetSelected(node);
    // OnChanging may have refused the selection, or a handler moved it on; then no double click is
    // reported.
    if (!watch.Alive() || FSelected != node) return;
    DblClick();
    // The handler may have deleted the node; only a node still selected is opened or closed.
    if (!watch.Alive() || FSelected != node || !node->HasChildren()) return;
    if (node->Expanded())
      node->Collapse(false);
    else
      node->Expand(false);
  });
}

bool TTreeView::WantsKey(WORD key, TShiftState) const {
  switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT: return true;
    default: return false;
  }
}

void TTreeView::DefaultKeyDown(WORD& key, TShiftState) {
  std::vector<TTreeNode*> nodes = VisibleNodes();
  if (nodes.empty()) return;
  TTreeNode* current = FSelected;
  auto at = std::find(nodes.begin(), nodes.end(), current);
  switch (key) {
    case VK_UP:
      if (at == nodes.end())
        SetSelected(nodes.front());
      else if (at != nodes.begin())
        SetSelected(*(at - 1));
      break;
    case VK_DOWN:
      if (at == nodes.end())
        SetSelected(nodes.front());
      else if (at + 1 != nodes.end())
        SetSelected(*(at + 1));
      break;
    case VK_HOME: SetSelected(nodes.front()); break;
    case VK_END: SetSelected(nodes.back()); break;
    case VK_LEFT:
      if (!current) break;
      if (current->Expanded())
        current->Collapse(false);
      else if (current->Parent())
        SetSelected(current->Parent());
      break;
    case VK_RIGHT:
      if (!current || !current->HasChildren()) break;
      if (!current->Expanded())
        current->Expand(false);
      else
        SetSelected(current->getFirstChild());
      break;
    case VK_ADD:
      if (current) current->Expand(false);
      break;
    case VK_SUBTRACT:
      if (current) current->Collapse(false);
      break;
    default: return;
  }
}
