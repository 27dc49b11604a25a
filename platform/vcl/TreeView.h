#pragma once
// The tree view: nodes with a text, a data pointer and three picture indexes (normal, selected,
// state), nested to any depth, with one selected node.
//
// Firing rules, the same for code and for the user (the system control notifies both):
// - a change of the selection runs OnChanging (which may refuse it) and then OnChange; deleting the
//   selected node (or one above it) moves the selection to the next sibling, else the previous
//   sibling, else the parent, and runs OnChange; Clear and the destruction of the tree run none;
// - expanding and collapsing run OnExpanding / OnExpanded and OnCollapsing / OnCollapsed; a node
//   without children cannot be expanded; collapsing a node above the selection selects that node;
// - selecting a hidden node expands the nodes above it.
// A tree sorted by text (SortType stText or stBoth) keeps every node among its siblings in byte
// order of the texts: where nodes are added or moved to, and again when a text changes.
#include <functional>
#include <vector>

#include "rtl/AnsiString.h"
#include "vcl/Controls.h"
#include "vcl/ImgList.h"

class TTreeNode;
class TTreeNodes;
class TTreeView;

enum TNodeAttachMode { naAdd, naAddFirst, naAddChild, naAddChildFirst, naInsert };
enum TSortType { stNone, stData, stText, stBoth };

using TTVChangedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;
using TTVChangingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowChange)>;
using TTVExpandedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;
using TTVExpandingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowExpansion)>;
using TTVCollapsingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowCollapse)>;
using TTVCompareEvent =
    std::function<void(TObject* Sender, TTreeNode* Node1, TTreeNode* Node2, int Data, int& Compare)>;

class TTreeNode : public TObject {
 public:
  // Deleting a node takes it and its children out of the tree (Delete() does the same).
  ~TTreeNode() override;

  TTreeNodes* Owner() const { return FOwner; }
  TTreeView* TreeView() const;

  const AnsiString& Text() const { return FText; }
  void SetText(const AnsiString& text);
  Pointer Data = nullptr;
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int index);
  int SelectedIndex() const { return FSelectedIndex; }
  void SetSelectedIndex(int index);
  // -1: no state picture.
  int StateIndex() const { return FStateIndex; }
  void SetStateIndex(int index);
  int OverlayIndex() const { return FOverlayIndex; }
  void SetOverlayIndex(int index);

  bool Expanded() const { return FExpanded; }
  void SetExpanded(bool expanded);
  void Expand(bool recurse);
  void Collapse(bool recurse);
  bool Selected() const;
  void SetSelected(bool selected);
  bool Focused() const { return Selected(); }
  // Every node above it is expanded.
  bool IsVisible() const;
  // Expands the nodes above it.
  void MakeVisible();

  // Null for a node at the top level.
  TTreeNode* Parent() const;
  int Count() const { return static_cast<int>(FChildren.size()); }
  TTreeNode* Item(int index) const;
  TTreeNode* operator[](int index) const { return Item(index); }
  bool HasChildren() const { return !FChildren.empty(); }
  // 0 at the top level.
  int Level() const;
  // Position among its siblings.
  int Index() const;
  // Position in the whole tree, counted in the order of GetNext from the first node.
  int AbsoluteIndex() const;
  int IndexOf(const TTreeNode* child) const;
  // `node` stands somewhere above this one.
  bool HasAsParent(const TTreeNode* node) const;

  TTreeNode* getFirstChild() const;
  TTreeNode* GetFirstChild() const { return getFirstChild(); }
  TTreeNode* GetLastChild() const;
  TTreeNode* getNextSibling() const;
  TTreeNode* GetNextSibling() const { return getNextSibling(); }
  TTreeNode* getPrevSibling() const;
  TTreeNode* GetPrevSibling() const { return getPrevSibling(); }
  TTreeNode* GetNextChild(const TTreeNode* child) const;
  TTreeNode* GetPrevChild(const TTreeNode* child) const;
  // The next and previous node in tree order (children before the next sibling).
  TTreeNode* GetNext() const;
  TTreeNode* GetPrev() const;
  TTreeNode* GetNextVisible() const;
  TTreeNode* GetPrevVisible() const;

  // See TNodeAttachMode: naAdd / naAddFirst make it the last / first sibling of `destination`,
  // naAddChild / naAddChildFirst its last / first child, naInsert puts it just before
  // `destination`; a null destination means the top level. Keeps the node's children, data and
  // selection; fires nothing. EInvalidOperation when `destination` lies inside the node.
  void MoveTo(TTreeNode* destination, TNodeAttachMode mode);
  void Delete() { delete this; }
  void DeleteChildren();
  // Sorts the children by text in byte order (OnCompare for stData), recursively on request.
  bool AlphaSort(bool recurse = false);
  bool CustomSort(int data, bool recurse = false);

 private:
  friend class TTreeNodes;
  friend class TTreeView;
  explicit TTreeNode(TTreeNodes* owner) : FOwner(owner) {}

  // Inserts a detached node into `parent` at `index` (the sorted place in a sorted tree).
  void Attach(TTreeNode* parent, int index);
  // Takes the node out of its parent's children.
  void Detach();
  void ChildrenRemoved();
  void SortChildren(int data, bool recurse);
  void PlaceSorted();

  TTreeNodes* FOwner = nullptr;
  TTreeNode* FParent = nullptr;  // the hidden top node for nodes at the top level
  std::vector<TTreeNode*> FChildren;
  AnsiString FText;
  int FImageIndex = -1;
  int FSelectedIndex = -1;
  int FStateIndex = -1;
  int FOverlayIndex = -1;
  bool FExpanded = false;
};

class TTreeNodes : public TObject {
 public:
  explicit TTreeNodes(TTreeView* owner);
  ~TTreeNodes() override;

  TTreeView* Owner() const { return FOwner; }
  // Every node of the tree.
  int Count() const;
  // The node at that absolute index (tree order); EInvalidOperation out of range.
  TTreeNode* Item(int index) const;
  TTreeNode* operator[](int index) const { return Item(index); }
  TTreeNode* GetFirstNode() const;

  // A new last sibling of `sibling` (the top level when null).
  TTreeNode* Add(TTreeNode* sibling, const AnsiString& text) { return AddObject(sibling, text, nullptr); }
  TTreeNode* AddObject(TTreeNode* sibling, const AnsiString& text, Pointer data);
  TTreeNode* AddFirst(TTreeNode* sibling, const AnsiString& text) { return AddObjectFirst(sibling, text, nullptr); }
  TTreeNode* AddObjectFirst(TTreeNode* sibling, const AnsiString& text, Pointer data);
  // A new last (first) child of `parent` (the top level when null).
  TTreeNode* AddChild(TTreeNode* parent, const AnsiString& text) { return AddChildObject(parent, text, nullptr); }
  TTreeNode* AddChildObject(TTreeNode* parent, const AnsiString& text, Pointer data);
  TTreeNode* AddChildFirst(TTreeNode* parent, const AnsiString& text) {
    return AddChildObjectFirst(parent, text, nullptr);
  }
  TTreeNode* AddChildObjectFirst(TTreeNode* parent, const AnsiString& text, Pointer data);
  // A new node just before `sibling` (at the end of the top level when null).
  TTreeNode* Insert(TTreeNode* sibling, const AnsiString& text) { return InsertObject(sibling, text, nullptr); }
  TTreeNode* InsertObject(TTreeNode* sibling, const AnsiString& text, Pointer data);
  void Delete(TTreeNode* node) { delete node; }
  // Deletes every node; the selection becomes empty without OnChange.
  void Clear();
  // Changes in between reach the front end once, at the last EndUpdate.
  void BeginUpdate();
  void EndUpdate();

 private:
  friend class TTreeNode;
  friend class TTreeView;
  TTreeNode* AddNode(TTreeNode* parent, int index, const AnsiString& text, Pointer data);
  // Top of the tree: null stands for the hidden top node.
  TTreeNode* Level0(TTreeNode* parent) const { return parent ? parent : FRoot; }
  void Changed();

  TTreeView* FOwner;
  TTreeNode* FRoot;
  int FUpdateCount = 0;
  bool FPendingChange = false;
  bool FClearing = false;
};

class TTreeView : public TWinControl {
 public:
  explicit TTreeView(TComponent* AOwner);
  ~TTreeView() override;

  TTreeNodes* Items() const { return FItems.get(); }
  TTreeNode* Selected() const { return FSelected; }
  // Runs OnChanging and OnChange (see above); nothing when the node is already selected.
  void SetSelected(TTreeNode* node);
  TTreeNode* TopItem() const;

  TImageList* Images() const { return FImages; }
  void SetImages(TImageList* images);
  TImageList* StateImages() const { return FStateImages; }
  void SetStateImages(TImageList* images);
  // No editing of node texts by the user.
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool readOnly);
  TSortType SortType() const { return FSortType; }
  // Sorting by text sorts the whole tree at once.
  void SetSortType(TSortType sortType);
  bool AlphaSort(bool recurse = true);
  bool CustomSort(int data, bool recurse = true);

  // Appearance, read by the front end when it builds the tree.
  bool ShowLines = true;
  bool ShowRoot = true;
  bool ShowButtons = true;
  bool HideSelection = true;
  bool RowSelect = false;
  bool AutoExpand = false;
  int Indent = 19;
  // Pixel height of a line, for GetNodeAt.
  int ItemHeight = 16;

  // The node on the line at y (lines of the visible nodes from the top); null below the last.
  TTreeNode* GetNodeAt(int x, int y) const;
  // The visible nodes (every node whose parents are expanded), in tree order.
  std::vector<TTreeNode*> VisibleNodes() const;

  TTVChangedEvent OnChange;
  TTVChangingEvent OnChanging;
  TTVExpandingEvent OnExpanding;
  TTVExpandedEvent OnExpanded;
  TTVCollapsingEvent OnCollapsing;
  TTVExpandedEvent OnCollapsed;
  TTVExpandedEvent OnDeletion;
  TTVCompareEvent OnCompare;

  // User actions. A node the user cannot see (a parent collapsed) cannot be clicked.
  void UserSelect(TTreeNode* node);
  void UserExpand(TTreeNode* node);
  void UserCollapse(TTreeNode* node);
  // A double click on a node: selects it, runs OnDblClick, then opens or closes a node with children.
  void UserDblClickNode(TTreeNode* node);

 protected:
  void Notification(TComponent* component, bool inserted) override;
  bool WantsKey(WORD key, TShiftState shift) const override;
  // Up / Down walk the visible nodes, Left closes (or goes to the parent), Right opens (or goes to
  // the first child), Home / End, + and - on the number pad.
  void DefaultKeyDown(WORD& key, TShiftState shift) override;

 private:
  friend class TTreeNode;
  friend class TTreeNodes;
  bool CanChange(TTreeNode* node);
  void Change(TTreeNode* node);
  bool SelectionEventsAllowed() const;
  void ExpandNode(TTreeNode* node);
  void CollapseNode(TTreeNode* node);
  // A node (or one above the selection) was taken out: the selection moves to `next`.
  void SelectionRemoved(TTreeNode* next, bool notify);
  int CompareNodes(TTreeNode* a, TTreeNode* b, int data);
  bool SortsByText() const { return FSortType == stText || FSortType == stBoth; }
  void NotifyItems();

  std::unique_ptr<TTreeNodes> FItems;
  TTreeNode* FSelected = nullptr;
  TImageList* FImages = nullptr;
  TImageList* FStateImages = nullptr;
  bool FReadOnly = false;
  TSortType FSortType = stNone;
};
