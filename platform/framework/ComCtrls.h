// Common controls: the tree view (TTreeView with TTreeNodes and TTreeNode) and the status bar
// (TStatusBar with TStatusPanels). Both are our own windows drawn in the classic look.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/framework/Controls.h"
#include "platform/graphics/ImgList.h"

class TTreeNode;
class TTreeNodes;
class TCustomTreeView;

enum TNodeAttachMode { naAdd, naAddFirst, naAddChild, naAddChildFirst, naInsert };
enum THitTest { htAbove, htBelow, htNowhere, htOnItem, htOnButton, htOnIcon, htOnIndent, htOnLabel, htOnRight, htOnStateIcon, htToLeft, htToRight };
using THitTests = TSet<THitTest>;

using TTVChangingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowChange)>;
using TTVChangedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;
using TTVExpandingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowExpansion)>;
using TTVCollapsingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowCollapse)>;
using TTVExpandedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;
using TTVCompareEvent = std::function<void(TObject* Sender, TTreeNode* Node1, TTreeNode* Node2, int Data, int& Compare)>;

class TTreeNode : public TPersistent {
 public:
  std::string ClassName() const override { return "TTreeNode"; }
  ~TTreeNode() override;
  TTreeNode(const TTreeNode&) = delete;
  TTreeNode& operator=(const TTreeNode&) = delete;

  const std::string& GetText() const { return Text_; }
  void SetText(const std::string& V);
  void* GetData() const { return Data_; }
  void SetData(void* V) { Data_ = V; }
  TTreeNode* GetParent() const { return Parent_; }
  TTreeNodes* GetOwner() const { return Owner_; }
  TCustomTreeView* GetTreeView() const;
  // Position among the siblings.
  int GetIndex() const;
  // Position in the whole tree (tree order).
  int GetAbsoluteIndex() const;
  int GetCount() const { return static_cast<int>(Children_.size() - ChildHead_); }
  TTreeNode* GetItem(int Index) const;
  TTreeNode* operator[](int Index) const { return GetItem(Index); }
  int GetLevel() const;
  // Children present, or the flag set by SetHasChildren for a node filled on demand.
  bool GetHasChildren() const { return !Children_.empty() || HasChildrenFlag_; }
  void SetHasChildren(bool V);
  bool HasAsParent(const TTreeNode* Value) const;

  TTreeNode* GetFirstChild() const { return Children_.empty() ? nullptr : Children_[ChildHead_]; }
  TTreeNode* GetLastChild() const { return Children_.empty() ? nullptr : Children_.back(); }
  TTreeNode* GetNextSibling() const;
  TTreeNode* GetPrevSibling() const;
  // Tree order: parent before children, collapsed nodes included.
  TTreeNode* GetNext() const;
  TTreeNode* GetPrev() const;
  // Only the nodes whose ancestors are all expanded.
  TTreeNode* GetNextVisible() const;
  TTreeNode* GetPrevVisible() const;
  TTreeNode* GetNextChild(TTreeNode* Value) const { return Value ? Value->GetNextSibling() : nullptr; }
  TTreeNode* GetPrevChild(TTreeNode* Value) const { return Value ? Value->GetPrevSibling() : nullptr; }
  TTreeNode* GetLastDescendant() const;

  bool GetExpanded() const { return Expanded_; }
  void SetExpanded(bool V);
  void Expand(bool Recurse);
  void Collapse(bool Recurse);
  // Every ancestor expanded.
  bool IsVisible() const;
  // Expands the ancestors and scrolls the node into view.
  void MakeVisible();
  bool GetSelected() const;
  void SetSelected(bool V);
  bool GetFocused() const;
  void SetFocused(bool V);
  // The row (TextOnly: the label) in the tree's client coordinates.
  TRect DisplayRect(bool TextOnly) const;

  int GetImageIndex() const { return ImageIndex_; }
  void SetImageIndex(int V);
  int GetSelectedIndex() const { return SelectedIndex_; }
  void SetSelectedIndex(int V);
  int GetStateIndex() const { return StateIndex_; }
  void SetStateIndex(int V);

  // Removes the node with its children from the tree and frees it.
  void Delete();
  void DeleteChildren();
  void MoveTo(TTreeNode* Destination, TNodeAttachMode Mode);
  bool AlphaSort(bool Recurse = false);
  bool CustomSort(const std::function<int(TTreeNode*, TTreeNode*)>& Compare, bool Recurse = false);
  void Assign(TPersistent* Source) override;

 private:
  friend class TTreeNodes;
  friend class TCustomTreeView;
  explicit TTreeNode(TTreeNodes* Owner) : Owner_(Owner) {}
  std::vector<TTreeNode*>& Siblings() const;
  uint32_t& SiblingsHead() const;
  // Orders the children (and with Recurse the whole subtree) without telling the tree view.
  void SortChildren(const std::function<bool(TTreeNode*, TTreeNode*)>& Less, bool Recurse);
  // Orders Nodes (and with Recurse their subtrees) by text, letter case ignored, likewise. With
  // Recurse, Rows (when given) receives the nodes and their open subtrees in their new order.
  // Depth: how many sibling lists up this one is nested in the sort (each has its own memory).
  static void SortByText(std::vector<TTreeNode*>& Nodes, uint32_t& Head, bool Recurse,
                         std::vector<TTreeNode*>* Rows = nullptr, size_t Depth = 0);
  // What a walk or a sort of a large tree reads of each node comes first, from Children_ to
  // Expanded_: 65 bytes, so always two cache lines, wherever the node starts.
  // A sibling list: the first ChildHead_ places of Children_ are left empty (null) by deletes and
  // taken by adds at the front, so neither shifts the list. Each child's Slot_ is its place in
  // Children_: its index is Slot_ - ChildHead_ (the roots likewise in TTreeNodes::Roots_).
  std::vector<TTreeNode*> Children_;
  std::string Text_;
  uint32_t Slot_ = 0;
  uint32_t ChildHead_ = 0;
  bool Expanded_ = false;
  bool HasChildrenFlag_ = false;
  bool FreedByTree_ = false;  // freed by the tree, which has taken it out of its lists already
  int ImageIndex_ = -1;
  int SelectedIndex_ = -1;
  int StateIndex_ = -1;
  TTreeNodes* Owner_;
  TTreeNode* Parent_ = nullptr;
  void* Data_ = nullptr;
  mutable uint32_t Row_ = 0;        // where the node was listed among the tree view's rows
  mutable uint32_t FlatIndex_ = 0;  // where the node was listed in tree order (TTreeNodes::Flat)
};

class TTreeNodes : public TPersistent {
 public:
  explicit TTreeNodes(TCustomTreeView* Owner);
  ~TTreeNodes() override;
  TTreeNodes(const TTreeNodes&) = delete;
  TTreeNodes& operator=(const TTreeNodes&) = delete;
  std::string ClassName() const override { return "TTreeNodes"; }

  TCustomTreeView* GetOwner() const { return Owner_; }
  // All nodes of the tree.
  int GetCount() const;
  // The node at a position in tree order; EListError "Tree view index out of range" else.
  TTreeNode* GetItem(int Index) const;
  TTreeNode* operator[](int Index) const { return GetItem(Index); }
  TTreeNode* GetNodeFromIndex(int Index) const { return GetItem(Index); }
  TTreeNode* GetFirstNode() const { return Roots_.empty() ? nullptr : Roots_[RootsHead_]; }

  // A new last sibling of Sibling (a top-level node when Sibling is null).
  TTreeNode* Add(TTreeNode* Sibling, const std::string& S) { return AddObject(Sibling, S, nullptr); }
  TTreeNode* AddObject(TTreeNode* Sibling, const std::string& S, void* Ptr);
  TTreeNode* AddFirst(TTreeNode* Sibling, const std::string& S) { return AddObjectFirst(Sibling, S, nullptr); }
  TTreeNode* AddObjectFirst(TTreeNode* Sibling, const std::string& S, void* Ptr);
  // A new last (first) child of Parent (a top-level node when Parent is null).
  TTreeNode* AddChild(TTreeNode* Parent, const std::string& S) { return AddChildObject(Parent, S, nullptr); }
  TTreeNode* AddChildObject(TTreeNode* Parent, const std::string& S, void* Ptr);
  TTreeNode* AddChildFirst(TTreeNode* Parent, const std::string& S) { return AddChildObjectFirst(Parent, S, nullptr); }
  TTreeNode* AddChildObjectFirst(TTreeNode* Parent, const std::string& S, void* Ptr);
  // A new node just before Sibling (at the end of the top level when Sibling is null).
  TTreeNode* Insert(TTreeNode* Sibling, const std::string& S) { return InsertObject(Sibling, S, nullptr); }
  TTreeNode* InsertObject(TTreeNode* Sibling, const std::string& S, void* Ptr);
  void Delete(TTreeNode* Node);
  void Clear();
  void BeginUpdate();
  void EndUpdate();
  bool Updating() const { return UpdateCount_ > 0; }
  void Assign(TPersistent* Source) override;

 private:
  friend class TTreeNode;
  friend class TCustomTreeView;
  friend class TTreeNodeWatch;
  TTreeNode* Attach(TTreeNode* Node, TTreeNode* Relative, TNodeAttachMode Mode);
  void Detach(TTreeNode* Node);
  // Takes the node with its subtree out of the tree, with the events, without freeing it.
  void Remove(TTreeNode* Node);
  void Changed(bool RowsListed = false);
  // A change whose rows the tree view has counted already (see TCustomTreeView::CountRows).
  void ChangedCounted();
  // A sibling list (see TTreeNode::Children_): Node put at Index, the node at Index taken out, the
  // list started again at its place Head (the places before left empty). A change moves the
  // nodes on its nearer side only, and none at either end.
  static void InsertSibling(std::vector<TTreeNode*>& List, uint32_t& Head, size_t Index, TTreeNode* Node);
  static void EraseSibling(std::vector<TTreeNode*>& List, uint32_t& Head, size_t Index);
  static void Reseat(std::vector<TTreeNode*>& List, uint32_t& Head, size_t NewHead);
  // Orders a sibling list (started again at its first place) without telling the tree view.
  static void SortSiblings(std::vector<TTreeNode*>& List, uint32_t& Head,
                           const std::function<bool(TTreeNode*, TTreeNode*)>& Less);
  static int SubtreeSize(const TTreeNode* Node);
  size_t RootCount() const { return Roots_.size() - RootsHead_; }
  TTreeNode* Root(size_t Index) const { return Roots_[RootsHead_ + Index]; }
  // A node made with its text and data, put in the tree as Attach puts it.
  TTreeNode* AddNew(TTreeNode* Relative, TNodeAttachMode Mode, const std::string& S, void* Ptr);
  // Every node in tree order (Items[i]): places FlatHead_ onwards of Flat_, each node's place in
  // its FlatIndex_. Made once when asked, then kept up to date by the changes at either end (or,
  // while it is being read by index, anywhere); another change leaves it to be made again.
  void EnsureFlat() const;
  void FlatRemove(TTreeNode* Node);
  void FlatInsert(TTreeNode* Node);
  TCustomTreeView* Owner_;
  std::vector<TTreeNode*> Roots_;
  uint32_t RootsHead_ = 0;
  int Count_ = 0;  // all nodes
  mutable std::vector<TTreeNode*> Flat_;
  mutable size_t FlatHead_ = 0;
  mutable bool FlatValid_ = false;
  mutable bool FlatRead_ = false;  // read by index since the last change
  int UpdateCount_ = 0;
  bool Clearing_ = false;
  // What sorting by text works in, kept between sorts (see TTreeNode::SortByText).
  struct TTextSortSpace;
  TTextSortSpace& TextSortSpace(size_t Depth);
  std::vector<std::unique_ptr<TTextSortSpace>> TextSortSpaces_;  // one for each level of the tree
  // The nodes that walks have handed to a handler and go on with (see TTreeNodeWatch).
  std::vector<class TTreeNodeWatch*> NodeWatches_;
};

class TCustomTreeView : public TCustomControl {
 public:
  explicit TCustomTreeView(TComponent* AOwner);
  ~TCustomTreeView() override;
  std::string ClassName() const override { return "TCustomTreeView"; }

  TTreeNodes* GetItems() { return Items_.get(); }
  void SetItems(TTreeNodes* V) { Items_->Assign(V); }
  TTreeNode* GetSelected() const { return Selected_; }
  // Selects Node when OnChanging allows it (a null node clears the selection).
  void SetSelected(TTreeNode* Node);
  TTreeNode* GetTopItem() const;
  void SetTopItem(TTreeNode* Node);
  TTreeNode* GetNodeAt(int X, int Y) const;
  THitTests GetHitTestInfoAt(int X, int Y) const;
  void FullExpand();
  void FullCollapse();
  bool AlphaSort(bool Recurse = true);
  bool CustomSort(const std::function<int(TTreeNode*, TTreeNode*)>& Compare, bool Recurse = true);
  // True while a whole subtree opens or closes at once (FullExpand, FullCollapse, a recursive
  // Expand or Collapse); the origin is the node it was asked for, none for the whole tree.
  bool InSubtreeWalk() const { return SubtreeWalk_ > 0; }
  TTreeNode* GetSubtreeWalkOrigin() const { return SubtreeOrigin_; }

  bool GetReadOnly() const { return ReadOnly_; }
  void SetReadOnly(bool V) { ReadOnly_ = V; }
  bool GetHideSelection() const { return HideSelection_; }
  void SetHideSelection(bool V);
  bool GetRowSelect() const { return RowSelect_; }
  void SetRowSelect(bool V);
  bool GetShowLines() const { return ShowLines_; }
  void SetShowLines(bool V);
  bool GetShowButtons() const { return ShowButtons_; }
  void SetShowButtons(bool V);
  bool GetShowRoot() const { return ShowRoot_; }
  void SetShowRoot(bool V);
  bool GetRightClickSelect() const { return RightClickSelect_; }
  void SetRightClickSelect(bool V) { RightClickSelect_ = V; }
  bool GetAutoExpand() const { return AutoExpand_; }
  void SetAutoExpand(bool V) { AutoExpand_ = V; }
  int GetIndent() const { return Indent_; }
  void SetIndent(int V);
  TBorderStyle GetBorderStyle() const { return BorderStyle_; }
  void SetBorderStyle(TBorderStyle V);
  TCustomImageList* GetImages() const { return Images_; }
  void SetImages(TCustomImageList* V);
  TCustomImageList* GetStateImages() const { return StateImages_; }
  void SetStateImages(TCustomImageList* V);
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Height of one row in pixels (from the font and the images).
  int GetItemHeight();
  // Visible rows that fit the client area.
  int VisibleRowCount();

  TTVChangedEvent OnChange;
  TTVChangingEvent OnChanging;
  TTVExpandingEvent OnExpanding;
  TTVExpandedEvent OnExpanded;
  TTVCollapsingEvent OnCollapsing;
  TTVExpandedEvent OnCollapsed;
  TTVExpandedEvent OnDeletion;
  TTVCompareEvent OnCompare;

  void WndProc(TMessage& Message) override;

 protected:
  friend class TTreeNode;
  friend class TTreeNodes;
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DblClick() override;
  void DoEnter() override;
  void DoExit() override;
  virtual bool CanChange(TTreeNode* Node);
  virtual void Change(TTreeNode* Node);
  virtual bool CanExpand(TTreeNode* Node);
  virtual void Expand(TTreeNode* Node);
  virtual bool CanCollapse(TTreeNode* Node);
  virtual void Collapse(TTreeNode* Node);
  virtual void Delete(TTreeNode* Node);

  // Bookkeeping from the nodes.
  void NodeRemoving(TTreeNode* Node);
  // RowsListed: whoever changed the nodes has listed the shown rows in Rows_ already.
  void NodesChanged(bool RowsListed = false);
  // A change that kept the count of shown rows up to date (RowsKept: the rows stay as they are).
  void NodesChangedCounted(bool RowsKept = false);
  // The shown rows a change adds (Delta > 0) or takes away, while they are counted.
  void CountRows(int64_t Delta) {
    if (RowCount_ >= 0) RowCount_ += Delta;
  }
  // Whether every ancestor of Node is expanded, and the shown rows of its subtree below it.
  bool Shown(const TTreeNode* Node) const;
  static int64_t RowsBelow(const TTreeNode* Node);
  // Counts the rows that Node (WithNode) and its subtree below show (Sign 1) or hide (-1) when
  // the node is shown.
  void CountShown(const TTreeNode* Node, int Sign, bool WithNode = true);
  // The number of shown rows, without listing them while it is counted.
  int RowCount();
  // Each is true while Node is still there: a handler may free it, clear the nodes or free the tree.
  bool ExpandNode(TTreeNode* Node, bool Recurse);
  bool ExpandSubtree(TTreeNode* Node);
  bool CollapseNode(TTreeNode* Node, bool Recurse);
  void MakeNodeVisible(TTreeNode* Node);
  void SelectByUser(TTreeNode* Node);
  // Moves the selection with the change events; Forced goes ahead even when OnChanging refuses
  // (a deleted node cannot stay selected).
  bool ChangeSelection(TTreeNode* Node, bool Forced);

  // Layout of visible rows.
  const std::vector<TTreeNode*>& Rows();
  int RowOf(const TTreeNode* Node);
  int64_t RowCount_ = -1;  // shown rows while counted, else -1
  // An expanded node known to be shown: the ancestors above it need no look. Forgotten when any
  // node closes or leaves its place.
  const TTreeNode* ShownAbove_ = nullptr;
  bool RowIndexed_ = false;  // each listed node's Row_ is its place in Rows_
  int NodeLeft(const TTreeNode* Node) const;  // x where the node's image or label starts (unscrolled)
  TRect LabelRect(const TTreeNode* Node, int Row);
  void UpdateScrollBar();
  void ScrollTo(int TopRow);
  void DrawNode(TCanvas* C, TTreeNode* Node, int Row, const std::vector<TTreeNode*>& Rows);

  std::unique_ptr<TTreeNodes> Items_;
  TTreeNode* Selected_ = nullptr;
  bool ReadOnly_ = false;
  bool HideSelection_ = true;
  bool RowSelect_ = false;
  bool ShowLines_ = true;
  bool ShowButtons_ = true;
  bool ShowRoot_ = true;
  bool RightClickSelect_ = false;
  bool AutoExpand_ = false;
  int Indent_ = 19;
  TBorderStyle BorderStyle_ = bsSingle;
  TCustomImageList* Images_ = nullptr;
  TCustomImageList* StateImages_ = nullptr;
  std::unique_ptr<TChangeLink> ImageLink_;
  int TopRow_ = 0;
  int ItemHeight_ = 0;
  std::vector<TTreeNode*> Rows_;
  bool RowsValid_ = false;
  bool Destroying_ = false;
  bool ScrollShown_ = false;
  int SubtreeWalk_ = 0;
  TTreeNode* SubtreeOrigin_ = nullptr;
  friend class TSubtreeWalk;
};

class TTreeView : public TCustomTreeView {
 public:
  explicit TTreeView(TComponent* AOwner) : TCustomTreeView(AOwner) {}
  std::string ClassName() const override { return "TTreeView"; }
};

// ---------------------------------------------------------------------------------------------
// Status bar

enum TStatusPanelStyle { psText, psOwnerDraw };
enum TStatusPanelBevel { pbNone, pbLowered, pbRaised };
enum TStatusPanelAlignment { spaLeftJustify, spaRightJustify, spaCenter };

class TStatusBar;

class TStatusPanel : public TCollectionItem {
 public:
  explicit TStatusPanel(TCollection* Collection) : TCollectionItem(Collection) {}
  std::string ClassName() const override { return "TStatusPanel"; }
  const std::string& GetText() const { return Text_; }
  void SetText(const std::string& V);
  int GetWidth() const { return Width_; }
  void SetWidth(int V);
  TStatusPanelAlignment GetAlignment() const { return Alignment_; }
  void SetAlignment(TStatusPanelAlignment V);
  TStatusPanelBevel GetBevel() const { return Bevel_; }
  void SetBevel(TStatusPanelBevel V);
  TStatusPanelStyle GetStyle() const { return Style_; }
  void SetStyle(TStatusPanelStyle V);
  void Assign(TPersistent* Source) override;
  std::string GetDisplayName() const override { return Text_.empty() ? ClassName() : Text_; }

 private:
  std::string Text_;
  int Width_ = 50;
  TStatusPanelAlignment Alignment_ = spaLeftJustify;
  TStatusPanelBevel Bevel_ = pbLowered;
  TStatusPanelStyle Style_ = psText;
};

class TStatusPanels : public TCollection {
 public:
  explicit TStatusPanels(TStatusBar* Bar);
  std::string ClassName() const override { return "TStatusPanels"; }
  TStatusPanel* Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }
  TStatusPanel* GetItem(int Index) const { return static_cast<TStatusPanel*>(TCollection::GetItem(Index)); }
  TStatusPanel* operator[](int Index) const { return GetItem(Index); }

 protected:
  void Update(TCollectionItem* Item) override;

 private:
  TStatusBar* Bar_;
};

using TDrawPanelEvent = std::function<void(TStatusBar* StatusBar, TStatusPanel* Panel, const TRect& Rect)>;

class TStatusBar : public TCustomControl {
 public:
  explicit TStatusBar(TComponent* AOwner);
  ~TStatusBar() override;
  std::string ClassName() const override { return "TStatusBar"; }
  TStatusPanels* GetPanels() { return Panels_.get(); }
  bool GetSimplePanel() const { return SimplePanel_; }
  void SetSimplePanel(bool V);
  const std::string& GetSimpleText() const { return SimpleText_; }
  void SetSimpleText(const std::string& V);
  bool GetSizeGrip() const { return SizeGrip_; }
  void SetSizeGrip(bool V);
  // The rectangle of a panel in client coordinates (the last one reaches the right edge).
  TRect PanelRect(int Index);
  TDrawPanelEvent OnDrawPanel;
  void WndProc(TMessage& Message) override;

 protected:
  friend class TStatusPanels;
  void Paint() override;
  bool GripShown() const;
  std::unique_ptr<TStatusPanels> Panels_;
  bool SimplePanel_ = false;
  std::string SimpleText_;
  bool SizeGrip_ = true;
};
