// The tree view: nodes, their collection and the control that shows, selects, expands and
// scrolls them.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/ComponentWatch.h"
#include "platform/core/KeyedSort.h"
#include "platform/core/SysUtils.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Forms.h"

namespace {

// Tells about the nodes of a subtree going away, children first (the destructor frees them).
void FreeSubtree(TTreeNode* N, TCustomTreeView* Tree, bool Notify, const std::function<void(TTreeNode*)>& OnDel) {
  for (int I = N->GetCount() - 1; I >= 0; --I) FreeSubtree(N->GetItem(I), Tree, Notify, OnDel);
  if (Notify && OnDel) OnDel(N);
}

// Dotted line pixels as the classic tree draws them (every other pixel).
void DottedH(TCanvas* C, int X1, int X2, int Y, TColor Color) {
  for (int X = X1; X < X2; ++X)
    if (((X + Y) & 1) == 0) C->SetPixels(X, Y, Color);
}
void DottedV(TCanvas* C, int X, int Y1, int Y2, TColor Color) {
  for (int Y = Y1; Y < Y2; ++Y)
    if (((X + Y) & 1) == 0) C->SetPixels(X, Y, Color);
}

}  // namespace

// Tells whether a node handed to a handler is still there: the handler may delete it, clear the
// nodes or free the tree. A node freed meanwhile is crossed off in its tree's list.
class TTreeNodeWatch {
 public:
  explicit TTreeNodeWatch(TTreeNode* Node) : Node_(Node), Nodes_(Node->GetOwner()) {
    Nodes_->NodeWatches_.push_back(this);
  }
  ~TTreeNodeWatch() {
    if (!Nodes_) return;
    // Walks nest their watches, a chain's as deep as the chain: the latest is at the end.
    auto& W = Nodes_->NodeWatches_;
    W.erase(std::next(std::find(W.rbegin(), W.rend(), this)).base());
  }
  TTreeNodeWatch(const TTreeNodeWatch&) = delete;
  TTreeNodeWatch& operator=(const TTreeNodeWatch&) = delete;
  bool Gone() const { return Node_ == nullptr; }

 private:
  friend class TTreeNode;
  friend class TTreeNodes;
  TTreeNode* Node_;
  TTreeNodes* Nodes_;
};

// ---------------------------------------------------------------------------------------------
// TTreeNode

TTreeNode::~TTreeNode() {
  // Freed with delete while still in its tree: it leaves the tree as Delete() makes it.
  if (!FreedByTree_) Owner_->Remove(this);
  for (size_t I = ChildHead_; I < Children_.size(); ++I) {
    Children_[I]->FreedByTree_ = true;
    delete Children_[I];
  }
  for (TTreeNodeWatch* W : Owner_->NodeWatches_)
    if (W->Node_ == this) W->Node_ = nullptr;
}

// A long sibling list sorted again and again takes its working memory from here: fresh pages
// from the system cost more than the sort's own work on some machines. Each level of the tree
// has its own, as a list's subtrees are sorted while the list's keys are being made.
struct TTreeNodes::TTextSortSpace {
  TSortKeys Keys;
  TKeyedSortSpace Sort;
  std::vector<size_t> Order;
  // The rows of the subtrees, one after another in the list's old order.
  std::vector<TTreeNode*> SubRows;
  // For each node in the list's old order, the node and where its subtree's rows begin, with one
  // more place at the end: one line read per node to put it in its new place.
  struct TPlace {
    TTreeNode* Node;
    size_t SubRowsBegin;
  };
  std::vector<TPlace> Places;
  // A long list is read in the order its nodes lie in memory: its places sorted by the page each
  // node starts on, places on one page in the list's order. Same marks equal keys in the sorted
  // order.
  struct TVisit {
    uint64_t Key;  // the page
    size_t Place;
  };
  std::vector<TVisit> Visit, VisitScratch;
  std::vector<char> Same;
};

TTreeNodes::TTextSortSpace& TTreeNodes::TextSortSpace(size_t Depth) {
  if (TextSortSpaces_.size() <= Depth) TextSortSpaces_.resize(Depth + 1);
  if (!TextSortSpaces_[Depth]) TextSortSpaces_[Depth] = std::make_unique<TTextSortSpace>();
  return *TextSortSpaces_[Depth];
}

TCustomTreeView* TTreeNode::GetTreeView() const { return Owner_ ? Owner_->GetOwner() : nullptr; }

std::vector<TTreeNode*>& TTreeNode::Siblings() const { return Parent_ ? Parent_->Children_ : Owner_->Roots_; }
uint32_t& TTreeNode::SiblingsHead() const { return Parent_ ? Parent_->ChildHead_ : Owner_->RootsHead_; }

void TTreeNode::SetText(const std::string& V) {
  if (Text_ == V) return;
  Text_ = V;
  if (TCustomTreeView* T = GetTreeView()) T->NodesChangedCounted(true);
}

int TTreeNode::GetIndex() const {
  // A node taken out of its list (its deletion under way) is in none.
  const auto& S = Siblings();
  const uint32_t Head = SiblingsHead();
  return Slot_ >= Head && Slot_ < S.size() && S[Slot_] == this ? static_cast<int>(Slot_ - Head) : -1;
}

int TTreeNode::GetAbsoluteIndex() const {
  Owner_->EnsureFlat();
  const auto& F = Owner_->Flat_;
  const size_t At = FlatIndex_;
  return At >= Owner_->FlatHead_ && At < F.size() && F[At] == this ? static_cast<int>(At - Owner_->FlatHead_) : -1;
}

TTreeNode* TTreeNode::GetItem(int Index) const {
  if (Index < 0 || Index >= GetCount()) throw EListError("Tree view index out of range");
  return Children_[ChildHead_ + static_cast<size_t>(Index)];
}

int TTreeNode::GetLevel() const {
  int L = 0;
  for (TTreeNode* P = Parent_; P; P = P->Parent_) ++L;
  return L;
}

void TTreeNode::SetHasChildren(bool V) {
  HasChildrenFlag_ = V;
  // Rows follow children and expansion only: the flag changes a button.
  if (TCustomTreeView* T = GetTreeView()) T->NodesChangedCounted(true);
}

bool TTreeNode::HasAsParent(const TTreeNode* Value) const {
  if (!Value) return false;
  for (TTreeNode* P = Parent_; P; P = P->Parent_)
    if (P == Value) return true;
  return false;
}

TTreeNode* TTreeNode::GetNextSibling() const {
  const auto& S = Siblings();
  return GetIndex() >= 0 && Slot_ + 1 < S.size() ? S[Slot_ + 1] : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const { return GetIndex() > 0 ? Siblings()[Slot_ - 1] : nullptr; }

TTreeNode* TTreeNode::GetLastDescendant() const {
  const TTreeNode* N = this;
  while (!N->Children_.empty()) N = N->Children_.back();
  return const_cast<TTreeNode*>(N);
}

TTreeNode* TTreeNode::GetNext() const {
  if (!Children_.empty()) return GetFirstChild();
  for (const TTreeNode* N = this; N; N = N->Parent_)
    if (TTreeNode* S = N->GetNextSibling()) return S;
  return nullptr;
}

TTreeNode* TTreeNode::GetPrev() const {
  TTreeNode* S = GetPrevSibling();
  if (S) return S->GetLastDescendant();
  return Parent_;
}

TTreeNode* TTreeNode::GetNextVisible() const {
  if (!Children_.empty() && Expanded_) return GetFirstChild();
  for (const TTreeNode* N = this; N; N = N->Parent_)
    if (TTreeNode* S = N->GetNextSibling()) return S;
  return nullptr;
}

TTreeNode* TTreeNode::GetPrevVisible() const {
  TTreeNode* S = GetPrevSibling();
  if (!S) return Parent_;
  while (S->Expanded_ && !S->Children_.empty()) S = S->Children_.back();
  return S;
}

void TTreeNode::SetExpanded(bool V) {
  if (V) Expand(false);
  else Collapse(false);
}

void TTreeNode::Expand(bool Recurse) {
  if (TCustomTreeView* T = GetTreeView()) T->ExpandNode(this, Recurse);
}

void TTreeNode::Collapse(bool Recurse) {
  if (TCustomTreeView* T = GetTreeView()) T->CollapseNode(this, Recurse);
}

bool TTreeNode::IsVisible() const {
  for (TTreeNode* P = Parent_; P; P = P->Parent_)
    if (!P->Expanded_) return false;
  return true;
}

void TTreeNode::MakeVisible() {
  if (TCustomTreeView* T = GetTreeView()) T->MakeNodeVisible(this);
}

bool TTreeNode::GetSelected() const {
  TCustomTreeView* T = GetTreeView();
  return T && T->GetSelected() == this;
}

void TTreeNode::SetSelected(bool V) {
  TCustomTreeView* T = GetTreeView();
  if (!T) return;
  if (V) T->SetSelected(this);
  else if (T->GetSelected() == this) T->SetSelected(nullptr);
}

bool TTreeNode::GetFocused() const { return GetSelected(); }
void TTreeNode::SetFocused(bool V) { SetSelected(V); }

TRect TTreeNode::DisplayRect(bool TextOnly) const {
  TCustomTreeView* T = GetTreeView();
  if (!T) return {};
  int Row = T->RowOf(this);
  if (Row < 0) return {};
  if (TextOnly) return T->LabelRect(this, Row);
  int H = T->GetItemHeight();
  int Y = (Row - T->TopRow_) * H;
  return Rect(0, Y, T->GetClientWidth(), Y + H);
}

void TTreeNode::SetImageIndex(int V) {
  ImageIndex_ = V;
  if (TCustomTreeView* T = GetTreeView()) T->Invalidate();
}
void TTreeNode::SetSelectedIndex(int V) {
  SelectedIndex_ = V;
  if (TCustomTreeView* T = GetTreeView()) T->Invalidate();
}
void TTreeNode::SetStateIndex(int V) {
  StateIndex_ = V;
  if (TCustomTreeView* T = GetTreeView()) T->Invalidate();
}

void TTreeNode::Delete() { Owner_->Delete(this); }

void TTreeNode::DeleteChildren() {
  while (!Children_.empty()) Owner_->Delete(Children_.back());
}

void TTreeNode::MoveTo(TTreeNode* Destination, TNodeAttachMode Mode) {
  if (Destination == this || (Destination && Destination->HasAsParent(this))) return;
  if ((Mode == naAdd || Mode == naAddFirst || Mode == naInsert) && Destination == nullptr && Mode != naInsert) {
    // a top-level position
  }
  Owner_->Detach(this);
  Owner_->Attach(this, Destination, Mode);
}

void TTreeNode::SortChildren(const std::function<bool(TTreeNode*, TTreeNode*)>& Less, bool Recurse) {
  TTreeNodes::SortSiblings(Children_, ChildHead_, Less);
  if (Recurse)
    for (TTreeNode* C : Children_) C->SortChildren(Less, true);
}

void TTreeNode::SortByText(std::vector<TTreeNode*>& Nodes, uint32_t& Head, bool Recurse, std::vector<TTreeNode*>* Rows,
                           size_t Depth) {
  // The order is AnsiCompareText's.
  if (Head) TTreeNodes::Reseat(Nodes, Head, 0);
  const size_t N = Nodes.size();
  if (N <= 2) {
    if (N == 2 && AnsiUpperCase(Nodes[1]->Text_) < AnsiUpperCase(Nodes[0]->Text_)) std::swap(Nodes[0], Nodes[1]);
    for (size_t I = 0; I < N; ++I) {
      TTreeNode* Node = Nodes[I];
      Node->Slot_ = static_cast<uint32_t>(I);
      if (Rows) Rows->push_back(Node);
      if (Recurse && !Node->Children_.empty())
        SortByText(Node->Children_, Node->ChildHead_, true, Rows && Node->Expanded_ ? Rows : nullptr, Depth + 1);
    }
    return;
  }
  // The nodes lie in memory in no relation to their order, and a large tree does not fit in the
  // caches. So each node is read once, for its key and its subtree (sorted and listed aside then),
  // and written once in its new place; the nodes, texts and child lists still to come are asked
  // for early. A long list is read page by page as its nodes lie in memory, not in its order: a
  // read from a page far from the last costs much more than the next line of the same page.
  constexpr size_t Ahead = 16;
  // The fields read lie on two cache lines: the first's and the last's.
  const auto AskFor = [](const TTreeNode* Node) {
    __builtin_prefetch(&Node->Children_);
    __builtin_prefetch(&Node->Expanded_);
  };
  TTreeNodes::TTextSortSpace& Space = Nodes[0]->Owner_->TextSortSpace(Depth);
  const bool ByMemory = N >= 4096 && N <= UINT32_MAX;
  if (ByMemory) {
    Space.Visit.resize(N);
    for (size_t I = 0; I < N; ++I) Space.Visit[I] = {reinterpret_cast<uintptr_t>(Nodes[I]) >> 12, I};
    RadixSortByKey(Space.Visit, false, &Space.VisitScratch);
  }
  const auto At = [&](size_t K) { return ByMemory ? Space.Visit[K].Place : K; };
  Space.Keys.Clear();
  Space.Keys.Reserve(N);
  Space.SubRows.clear();
  Space.Places.clear();
  for (size_t K = 0; K < N; ++K) {
    // Read in the order of memory, the list itself is read out of order.
    if (ByMemory && K + 2 * Ahead < N) __builtin_prefetch(&Nodes[At(K + 2 * Ahead)]);
    if (K + Ahead < N) AskFor(Nodes[At(K + Ahead)]);
    if (K + Ahead / 2 < N) {
      const TTreeNode* Next = Nodes[At(K + Ahead / 2)];
      __builtin_prefetch(Next->Text_.data());
      if (Recurse && !Next->Children_.empty()) __builtin_prefetch(Next->Children_.data());
    }
    if (Recurse && K + Ahead / 4 < N) {
      const TTreeNode* Next = Nodes[At(K + Ahead / 4)];
      const size_t First = Next->ChildHead_, End = std::min(Next->Children_.size(), First + 4);
      for (size_t C = First; C < End; ++C) AskFor(Next->Children_[C]);
    }
    TTreeNode* Node = Nodes[At(K)];
    Space.Keys.Add(AnsiUpperCase(Node->Text_));
    Space.Places.push_back({Node, Space.SubRows.size()});
    if (Recurse && !Node->Children_.empty())
      SortByText(Node->Children_, Node->ChildHead_, true, Rows && Node->Expanded_ ? &Space.SubRows : nullptr,
                 Depth + 1);
  }
  Space.Places.push_back({nullptr, Space.SubRows.size()});
  StableOrder(Space.Keys, Space.Order, Space.Sort, ByMemory ? &Space.Same : nullptr);
  if (ByMemory) {
    // Equal keys came in the order of memory: put them back in the list's.
    for (size_t B = 0, E; B < N; B = E) {
      E = B + 1;
      while (E < N && Space.Same[E]) ++E;
      if (E - B > 1)
        std::sort(Space.Order.begin() + static_cast<ptrdiff_t>(B), Space.Order.begin() + static_cast<ptrdiff_t>(E),
                  [&](size_t X, size_t Y) { return At(X) < At(Y); });
    }
  }
  // Each node's place is asked for two steps before its node and its subtree's rows.
  const auto Place = [&](size_t I) -> const TTreeNodes::TTextSortSpace::TPlace& {
    return Space.Places[Space.Order[I]];
  };
  for (size_t I = 0; I < N; ++I) {
    if (I + 2 * Ahead < N) __builtin_prefetch(&Place(I + 2 * Ahead));
    if (I + Ahead < N) {
      __builtin_prefetch(&Place(I + Ahead).Node->Slot_, 1);
      if (Rows) __builtin_prefetch(Space.SubRows.data() + Place(I + Ahead).SubRowsBegin);
    }
    const size_t From = Space.Order[I];
    TTreeNode* Node = Nodes[I] = Space.Places[From].Node;
    Node->Slot_ = static_cast<uint32_t>(I);
    if (Rows) {
      Rows->push_back(Node);
      const auto Sub = Space.SubRows.begin();
      Rows->insert(Rows->end(), Sub + static_cast<ptrdiff_t>(Space.Places[From].SubRowsBegin),
                   Sub + static_cast<ptrdiff_t>(Space.Places[From + 1].SubRowsBegin));
    }
  }
}

bool TTreeNode::CustomSort(const std::function<int(TTreeNode*, TTreeNode*)>& Compare, bool Recurse) {
  // The rows are laid out again once for the whole subtree, not once per node sorted.
  SortChildren([&](TTreeNode* A, TTreeNode* B) { return Compare(A, B) < 0; }, Recurse);
  Owner_->Changed();
  return true;
}

bool TTreeNode::AlphaSort(bool Recurse) {
  SortByText(Children_, ChildHead_, Recurse);
  Owner_->Changed();
  return true;
}

void TTreeNode::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TTreeNode*>(Source)) {
    SetText(S->Text_);
    Data_ = S->Data_;
    ImageIndex_ = S->ImageIndex_;
    SelectedIndex_ = S->SelectedIndex_;
    StateIndex_ = S->StateIndex_;
    HasChildrenFlag_ = S->HasChildrenFlag_;
    return;
  }
  TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------------------------
// TTreeNodes

TTreeNodes::TTreeNodes(TCustomTreeView* Owner) : Owner_(Owner) {}

TTreeNodes::~TTreeNodes() {
  Clearing_ = true;
  for (size_t I = RootsHead_; I < Roots_.size(); ++I) {
    Roots_[I]->FreedByTree_ = true;
    delete Roots_[I];
  }
  Roots_.clear();
  for (TTreeNodeWatch* W : NodeWatches_) W->Nodes_ = nullptr;
}

void TTreeNodes::EnsureFlat() const {
  FlatRead_ = true;
  if (FlatValid_) return;
  Flat_.clear();
  FlatHead_ = 0;
  Flat_.reserve(static_cast<size_t>(Count_));  // a tree may hold millions of nodes
  for (TTreeNode* N = GetFirstNode(); N; N = N->GetNext()) {
    N->FlatIndex_ = static_cast<uint32_t>(Flat_.size());
    Flat_.push_back(N);
  }
  FlatValid_ = true;
}

// Before Node's subtree leaves its sibling list.
void TTreeNodes::FlatRemove(TTreeNode* Node) {
  if (!FlatValid_) return;
  const size_t At = Node->FlatIndex_;
  if (At < FlatHead_ || At >= Flat_.size() || Flat_[At] != Node) {
    FlatValid_ = false;
    return;
  }
  const size_t N = static_cast<size_t>(SubtreeSize(Node));
  const auto From = Flat_.begin() + static_cast<std::ptrdiff_t>(At);
  if (At + N == Flat_.size()) {
    Flat_.resize(At);
  } else if (At == FlatHead_) {
    std::fill(From, From + static_cast<std::ptrdiff_t>(N), nullptr);
    FlatHead_ += N;
  } else if (FlatRead_) {
    // Read by index between changes: moving the rest costs less than listing every node again.
    Flat_.erase(From, From + static_cast<std::ptrdiff_t>(N));
    for (size_t I = At; I < Flat_.size(); ++I) Flat_[I]->FlatIndex_ = static_cast<uint32_t>(I);
  } else {
    FlatValid_ = false;
  }
  // Room left at the front is given back once it outgrows the list.
  if (FlatValid_ && FlatHead_ > 16 && FlatHead_ > Flat_.size() - FlatHead_) {
    Flat_.erase(Flat_.begin(), Flat_.begin() + static_cast<std::ptrdiff_t>(FlatHead_));
    FlatHead_ = 0;
    for (size_t I = 0; I < Flat_.size(); ++I) Flat_[I]->FlatIndex_ = static_cast<uint32_t>(I);
  }
  FlatRead_ = false;
}

// After Node's subtree took its place in a sibling list.
void TTreeNodes::FlatInsert(TTreeNode* Node) {
  if (!FlatValid_) return;
  // It follows its previous sibling's last descendant, else its parent, else it comes first.
  size_t At = FlatHead_;
  if (TTreeNode* Prev = Node->GetPrevSibling()) {
    while (Prev->GetCount() > 0) Prev = Prev->GetLastChild();
    At = Prev->FlatIndex_ + size_t{1};
  } else if (Node->Parent_) {
    At = Node->Parent_->FlatIndex_ + size_t{1};
  }
  // The subtree in tree order (no recursion: a chain may be deeper than the stack).
  std::vector<TTreeNode*> Sub, Open{Node};
  while (!Open.empty()) {
    TTreeNode* X = Open.back();
    Open.pop_back();
    Sub.push_back(X);
    for (size_t I = X->Children_.size(); I-- > X->ChildHead_;) Open.push_back(X->Children_[I]);
  }
  const size_t N = Sub.size();
  if (At == Flat_.size()) {
    Flat_.insert(Flat_.end(), Sub.begin(), Sub.end());
  } else if (At == FlatHead_ && FlatHead_ >= N) {
    FlatHead_ -= N;
    At = FlatHead_;
    std::copy(Sub.begin(), Sub.end(), Flat_.begin() + static_cast<std::ptrdiff_t>(At));
  } else if (FlatRead_) {
    if (At == FlatHead_) {
      // Room at the front for as many again, so that adds at the front move the list only now
      // and then.
      const size_t Room = (Flat_.size() - FlatHead_) / 2 + N;
      Flat_.insert(Flat_.begin(), Room, nullptr);
      FlatHead_ += Room - N;
      At = FlatHead_;
      std::copy(Sub.begin(), Sub.end(), Flat_.begin() + static_cast<std::ptrdiff_t>(At));
      for (size_t I = At; I < Flat_.size(); ++I) Flat_[I]->FlatIndex_ = static_cast<uint32_t>(I);
      FlatRead_ = false;
      return;
    }
    Flat_.insert(Flat_.begin() + static_cast<std::ptrdiff_t>(At), Sub.begin(), Sub.end());
    for (size_t I = At + N; I < Flat_.size(); ++I) Flat_[I]->FlatIndex_ = static_cast<uint32_t>(I);
  } else {
    FlatValid_ = false;
    return;
  }
  for (size_t I = 0; I < N; ++I) Sub[I]->FlatIndex_ = static_cast<uint32_t>(At + I);
  FlatRead_ = false;
}

int TTreeNodes::GetCount() const { return Count_; }

int TTreeNodes::SubtreeSize(const TTreeNode* Node) {
  int N = 0;
  std::vector<const TTreeNode*> Open{Node};  // no recursion: a chain may be deeper than the stack
  while (!Open.empty()) {
    const TTreeNode* At = Open.back();
    Open.pop_back();
    ++N;
    for (size_t I = At->ChildHead_; I < At->Children_.size(); ++I) Open.push_back(At->Children_[I]);
  }
  return N;
}

void TTreeNodes::Reseat(std::vector<TTreeNode*>& List, uint32_t& Head, size_t NewHead) {
  if (NewHead < Head) List.erase(List.begin(), List.begin() + (Head - NewHead));
  else List.insert(List.begin(), NewHead - Head, nullptr);
  Head = static_cast<uint32_t>(NewHead);
  for (size_t I = NewHead; I < List.size(); ++I) List[I]->Slot_ = static_cast<uint32_t>(I);
}

void TTreeNodes::InsertSibling(std::vector<TTreeNode*>& List, uint32_t& Head, size_t Index, TTreeNode* Node) {
  const size_t Live = List.size() - Head;
  Index = std::min(Index, Live);
  if (Index == Live) {
    Node->Slot_ = static_cast<uint32_t>(List.size());
    List.push_back(Node);
  } else if (Index <= Live / 2) {
    // The nodes before move a place towards the front, into room made there when there is none:
    // as much as half the list, so that adds at the front cost a move of the list only now and then.
    if (Head == 0) Reseat(List, Head, Live / 2 + 1);
    const size_t At = --Head + Index;
    for (size_t I = Head; I < At; ++I) {
      List[I] = List[I + 1];
      List[I]->Slot_ = static_cast<uint32_t>(I);
    }
    List[At] = Node;
    Node->Slot_ = static_cast<uint32_t>(At);
  } else {
    const size_t At = Head + Index;
    List.insert(List.begin() + static_cast<std::ptrdiff_t>(At), Node);
    for (size_t I = At; I < List.size(); ++I) List[I]->Slot_ = static_cast<uint32_t>(I);
  }
}

void TTreeNodes::EraseSibling(std::vector<TTreeNode*>& List, uint32_t& Head, size_t Index) {
  const size_t Live = List.size() - Head, At = Head + Index;
  if (Live == 1) {
    List.clear();
    Head = 0;
  } else if (Index < Live / 2) {
    for (size_t I = At; I > Head; --I) {
      List[I] = List[I - 1];
      List[I]->Slot_ = static_cast<uint32_t>(I);
    }
    List[Head++] = nullptr;
    // Room left at the front by deletes is given back once it outgrows the list (a list added
    // to at the end and deleted from the front would grow without end).
    if (Head > 16 && Head > Live - 1) Reseat(List, Head, 0);
  } else {
    List.erase(List.begin() + static_cast<std::ptrdiff_t>(At));
    for (size_t I = At; I < List.size(); ++I) List[I]->Slot_ = static_cast<uint32_t>(I);
  }
}

void TTreeNodes::SortSiblings(std::vector<TTreeNode*>& List, uint32_t& Head,
                              const std::function<bool(TTreeNode*, TTreeNode*)>& Less) {
  if (Head) Reseat(List, Head, 0);
  std::stable_sort(List.begin(), List.end(), Less);
  for (size_t I = 0; I < List.size(); ++I) List[I]->Slot_ = static_cast<uint32_t>(I);
}

TTreeNode* TTreeNodes::GetItem(int Index) const {
  EnsureFlat();
  if (Index < 0 || static_cast<size_t>(Index) >= Flat_.size() - FlatHead_) throw EListError("Tree view index out of range");
  return Flat_[FlatHead_ + static_cast<size_t>(Index)];
}

void TTreeNodes::Changed(bool RowsListed) {
  FlatValid_ = false;
  if (Owner_) Owner_->NodesChanged(RowsListed);
}

// After a node came or went: the list in tree order was kept up to date by the change.
void TTreeNodes::ChangedCounted() {
  if (Owner_) Owner_->NodesChangedCounted();
}

TTreeNode* TTreeNodes::Attach(TTreeNode* Node, TTreeNode* Relative, TNodeAttachMode Mode) {
  constexpr size_t AtTheEnd = SIZE_MAX;
  TTreeNode* Parent = nullptr;
  size_t Pos = AtTheEnd;
  switch (Mode) {
    case naAdd:
    case naAddFirst:
      Parent = Relative ? Relative->Parent_ : nullptr;
      Pos = Mode == naAdd ? AtTheEnd : 0;
      break;
    case naAddChild:
    case naAddChildFirst:
      Parent = Relative;
      Pos = Mode == naAddChild ? AtTheEnd : 0;
      break;
    case naInsert:
      if (Relative) {
        Parent = Relative->Parent_;
        Pos = static_cast<size_t>(std::max(0, Relative->GetIndex()));
      }
      break;
  }
  Node->Parent_ = Parent;
  InsertSibling(Parent ? Parent->Children_ : Roots_, Parent ? Parent->ChildHead_ : RootsHead_, Pos, Node);
  FlatInsert(Node);
  if (Owner_) Owner_->CountShown(Node, 1);
  ChangedCounted();
  return Node;
}

void TTreeNodes::Detach(TTreeNode* Node) {
  if (Owner_) {
    Owner_->CountShown(Node, -1);
    Owner_->ShownAbove_ = nullptr;
  }
  const int I = Node->GetIndex();
  if (I >= 0) {
    FlatRemove(Node);
    EraseSibling(Node->Siblings(), Node->SiblingsHead(), static_cast<size_t>(I));
  } else {
    FlatValid_ = false;
  }
  Node->Parent_ = nullptr;
}

TTreeNode* TTreeNodes::AddNew(TTreeNode* Relative, TNodeAttachMode Mode, const std::string& S, void* Ptr) {
  auto* N = new TTreeNode(this);
  N->Text_ = S;
  N->Data_ = Ptr;
  ++Count_;
  return Attach(N, Relative, Mode);
}

TTreeNode* TTreeNodes::AddObject(TTreeNode* Sibling, const std::string& S, void* Ptr) {
  return AddNew(Sibling, naAdd, S, Ptr);
}
TTreeNode* TTreeNodes::AddObjectFirst(TTreeNode* Sibling, const std::string& S, void* Ptr) {
  return AddNew(Sibling, naAddFirst, S, Ptr);
}
TTreeNode* TTreeNodes::AddChildObject(TTreeNode* Parent, const std::string& S, void* Ptr) {
  return AddNew(Parent, naAddChild, S, Ptr);
}
TTreeNode* TTreeNodes::AddChildObjectFirst(TTreeNode* Parent, const std::string& S, void* Ptr) {
  return AddNew(Parent, naAddChildFirst, S, Ptr);
}
TTreeNode* TTreeNodes::InsertObject(TTreeNode* Sibling, const std::string& S, void* Ptr) {
  return AddNew(Sibling, naInsert, S, Ptr);
}

void TTreeNodes::Delete(TTreeNode* Node) {
  if (!Node || Node->Owner_ != this) return;
  Remove(Node);
  Node->FreedByTree_ = true;
  delete Node;
}

void TTreeNodes::Remove(TTreeNode* Node) {
  TCustomTreeView* T = Owner_;
  // The neighbour that takes over a selection inside the deleted subtree.
  TTreeNode* Sel = T ? T->Selected_ : nullptr;
  bool SelGone = Sel && (Sel == Node || (!Node->Children_.empty() && Sel->HasAsParent(Node)));
  TTreeNode* Next = nullptr;
  if (SelGone) {
    Next = Node->GetNextSibling();
    if (!Next) Next = Node->GetPrevSibling();
    if (!Next) Next = Node->Parent_;
  }
  // The node leaves the tree first, so handlers of the change events see the tree without it;
  // it is freed only afterwards, so they may still look at it.
  TTreeNode* OldParent = Node->Parent_;
  Count_ -= SubtreeSize(Node);
  Detach(Node);
  if (OldParent && OldParent->Children_.empty()) OldParent->Expanded_ = false;
  ChangedCounted();
  bool Quiet = !T || T->Destroying_ || Clearing_;
  if (SelGone && T) {
    if (Quiet) T->Selected_ = nullptr;
    else T->ChangeSelection(Next, true);
  }
  if (T) T->NodeRemoving(Node);
  FreeSubtree(Node, T, !Quiet && T, [T](TTreeNode* N) { T->Delete(N); });
}

void TTreeNodes::Clear() {
  if (Roots_.empty()) return;
  Clearing_ = true;
  BeginUpdate();
  if (Owner_) {
    Owner_->Selected_ = nullptr;
    Owner_->RowCount_ = 0;
    Owner_->ShownAbove_ = nullptr;
  }
  std::vector<TTreeNode*> R;
  R.swap(Roots_);
  R.erase(R.begin(), R.begin() + RootsHead_);
  RootsHead_ = 0;
  Count_ = 0;
  FlatValid_ = false;
  TextSortSpaces_.clear();
  for (TTreeNode* N : R) {
    if (Owner_ && !Owner_->Destroying_) FreeSubtree(N, Owner_, true, [this](TTreeNode* X) { Owner_->Delete(X); });
    N->FreedByTree_ = true;
    delete N;
  }
  if (Owner_) Owner_->TopRow_ = 0;
  Clearing_ = false;
  EndUpdate();
}

void TTreeNodes::BeginUpdate() { ++UpdateCount_; }

void TTreeNodes::EndUpdate() {
  if (UpdateCount_ > 0 && --UpdateCount_ == 0) Changed();
}

void TTreeNodes::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TTreeNodes*>(Source)) {
    BeginUpdate();
    Clear();
    std::function<void(TTreeNode*, TTreeNode*)> Copy = [&](TTreeNode* From, TTreeNode* ToParent) {
      TTreeNode* N = AddChildObject(ToParent, From->GetText(), From->GetData());
      N->Assign(From);
      for (TTreeNode* C = From->GetFirstChild(); C; C = C->GetNextSibling()) Copy(C, N);
    };
    for (TTreeNode* R = S->GetFirstNode(); R; R = R->GetNextSibling()) Copy(R, nullptr);
    EndUpdate();
    return;
  }
  TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------------------------
// TCustomTreeView

TCustomTreeView::TCustomTreeView(TComponent* AOwner) : TCustomControl(AOwner) {
  Items_ = std::make_unique<TTreeNodes>(this);
  ImageLink_ = std::make_unique<TChangeLink>();
  ImageLink_->OnChange = [this](TObject*) {
    ItemHeight_ = 0;
    Invalidate();
  };
  SetBounds(Left_, Top_, 121, 97);
  SetTabStop(true);
  Color_ = clWindow;
  ParentColor_ = false;
  ControlStyle.Include(csDoubleClicks);
}

TCustomTreeView::~TCustomTreeView() {
  Destroying_ = true;
  if (Images_) Images_->UnRegisterChanges(ImageLink_.get());
  if (StateImages_) StateImages_->UnRegisterChanges(ImageLink_.get());
  Items_.reset();
}

void TCustomTreeView::CreateParams(TCreateParams& P) {
  TCustomControl::CreateParams(P);
  if (BorderStyle_ == bsSingle) P.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomTreeView::SetSelected(TTreeNode* Node) {
  if (Node && Node->GetTreeView() != this) return;
  ChangeSelection(Node, false);
}

bool TCustomTreeView::ChangeSelection(TTreeNode* Node, bool Forced) {
  if (Node == Selected_) return true;
  // The handlers may free the tree: false then, as nothing more is to be done.
  TComponentWatch Watch(this);
  bool Allow = CanChange(Node);
  if (Watch.Gone() || (!Allow && !Forced)) return false;
  Selected_ = Node;
  if (Node) MakeNodeVisible(Node);
  if (Watch.Gone()) return false;
  Invalidate();
  Change(Node);
  return !Watch.Gone();
}

bool TCustomTreeView::CanChange(TTreeNode* Node) {
  bool Allow = true;
  if (OnChanging) OnChanging(this, Node, Allow);
  return Allow;
}
void TCustomTreeView::Change(TTreeNode* Node) {
  if (OnChange) OnChange(this, Node);
}
bool TCustomTreeView::CanExpand(TTreeNode* Node) {
  bool Allow = true;
  if (OnExpanding) OnExpanding(this, Node, Allow);
  return Allow;
}
void TCustomTreeView::Expand(TTreeNode* Node) {
  if (OnExpanded) OnExpanded(this, Node);
}
bool TCustomTreeView::CanCollapse(TTreeNode* Node) {
  bool Allow = true;
  if (OnCollapsing) OnCollapsing(this, Node, Allow);
  return Allow;
}
void TCustomTreeView::Collapse(TTreeNode* Node) {
  if (OnCollapsed) OnCollapsed(this, Node);
}
void TCustomTreeView::Delete(TTreeNode* Node) {
  if (OnDeletion) OnDeletion(this, Node);
}

void TCustomTreeView::NodeRemoving(TTreeNode* Node) {
  (void)Node;
  RowsValid_ = false;
}

void TCustomTreeView::NodesChanged(bool RowsListed) {
  ShownAbove_ = nullptr;
  RowsValid_ = RowsListed;
  RowIndexed_ = false;
  RowCount_ = RowsListed ? static_cast<int64_t>(Rows_.size()) : -1;
  if (Items_ && Items_->Updating()) return;
  if (Destroying_) return;
  UpdateScrollBar();
  Invalidate();
}

// Adding, removing, moving, opening and closing a node count the rows they show or hide, so that
// a change made node by node costs the nodes it changes, not a listing of every row; the rows
// are listed again only when they are needed (painting, finding a node's row).
void TCustomTreeView::NodesChangedCounted(bool RowsKept) {
  if (!RowsKept) {
    RowsValid_ = false;
    RowIndexed_ = false;
  }
  if (Items_ && Items_->Updating()) return;
  if (Destroying_) return;
  UpdateScrollBar();
  Invalidate();
}

bool TCustomTreeView::Shown(const TTreeNode* Node) const {
  for (const TTreeNode* P = Node->Parent_; P; P = P->Parent_) {
    if (!P->Expanded_) return false;
    if (P == ShownAbove_) return true;
  }
  return true;
}

void TCustomTreeView::CountShown(const TTreeNode* Node, int Sign, bool WithNode) {
  if (RowCount_ < 0) return;
  if (Items_ && Items_->Updating()) {
    RowCount_ = -1;  // counted once when the update ends
    return;
  }
  if (!Shown(Node)) return;
  CountRows(Sign * ((WithNode ? 1 : 0) + RowsBelow(Node)));
  if (Node->Parent_) ShownAbove_ = Node->Parent_;
}

int64_t TCustomTreeView::RowsBelow(const TTreeNode* Node) {
  if (!Node->Expanded_) return 0;
  int64_t N = 0;
  std::vector<const TTreeNode*> Open{Node};  // no recursion: a chain may be deeper than the stack
  while (!Open.empty()) {
    const TTreeNode* At = Open.back();
    Open.pop_back();
    N += At->GetCount();
    for (size_t I = At->ChildHead_; I < At->Children_.size(); ++I)
      if (At->Children_[I]->Expanded_ && !At->Children_[I]->Children_.empty()) Open.push_back(At->Children_[I]);
  }
  return N;
}

int TCustomTreeView::RowCount() {
  if (RowCount_ < 0) RowCount_ = static_cast<int64_t>(Rows().size());
  return static_cast<int>(std::min<int64_t>(RowCount_, INT_MAX));
}

// A whole subtree opening or closing: the visible rows are laid out again once at the end, not
// for every node, and the tree tells its handlers that the walk is under way.
class TSubtreeWalk {
 public:
  TSubtreeWalk(TCustomTreeView* Tree, TTreeNode* Origin) : Tree_(Tree), Watch_(Tree) {
    if (Tree_->SubtreeWalk_++ == 0) Tree_->SubtreeOrigin_ = Origin;
    Tree_->Items_->BeginUpdate();
  }
  ~TSubtreeWalk() {
    if (Watch_.Gone()) return;  // a handler freed the tree
    if (--Tree_->SubtreeWalk_ == 0) Tree_->SubtreeOrigin_ = nullptr;
    Tree_->Items_->EndUpdate();
  }
  TSubtreeWalk(const TSubtreeWalk&) = delete;
  TSubtreeWalk& operator=(const TSubtreeWalk&) = delete;

 private:
  TCustomTreeView* Tree_;
  TComponentWatch Watch_;
};

// The handlers may load a node's children afresh, delete the node, clear the nodes or free the
// tree: the walk goes on from what is there after each one, and a node gone ends it.
bool TCustomTreeView::ExpandNode(TTreeNode* Node, bool Recurse) {
  if (!Node) return false;
  if (Recurse) {
    TSubtreeWalk Walk(this, Node);
    return ExpandSubtree(Node);
  }
  if (!Node->Expanded_ && Node->GetHasChildren()) {
    TTreeNodeWatch Watch(Node);
    if (!CanExpand(Node)) return !Watch.Gone();
    if (Watch.Gone()) return false;
    Node->Expanded_ = !Node->Children_.empty() || Node->HasChildrenFlag_;
    CountShown(Node, 1, false);
    NodesChangedCounted();
    Expand(Node);
    return !Watch.Gone();
  }
  return true;
}

bool TCustomTreeView::ExpandSubtree(TTreeNode* Node) {
  TTreeNodeWatch Watch(Node);
  if (!ExpandNode(Node, false)) return false;
  for (int I = 0; I < Node->GetCount(); ++I)
    if (!ExpandSubtree(Node->GetItem(I)) || Watch.Gone()) return false;
  return true;
}

bool TCustomTreeView::CollapseNode(TTreeNode* Node, bool Recurse) {
  if (!Node) return false;
  TTreeNodeWatch Watch(Node);
  if (Recurse) {
    TSubtreeWalk Walk(this, Node);
    for (int I = 0; I < Node->GetCount(); ++I)
      if (!CollapseNode(Node->GetItem(I), true) || Watch.Gone()) return false;
  }
  if (!Node->Expanded_) return true;
  if (!CanCollapse(Node)) return !Watch.Gone();
  if (Watch.Gone()) return false;
  CountShown(Node, -1, false);
  ShownAbove_ = nullptr;
  Node->Expanded_ = false;
  NodesChangedCounted();
  // A selection hidden by the collapse moves to the collapsed node.
  if (Selected_ && Selected_->HasAsParent(Node)) ChangeSelection(Node, true);
  if (Watch.Gone()) return false;
  Collapse(Node);
  return !Watch.Gone();
}

void TCustomTreeView::MakeNodeVisible(TTreeNode* Node) {
  std::vector<TTreeNode*> Chain;
  for (TTreeNode* P = Node->Parent_; P; P = P->Parent_) Chain.push_back(P);
  // Expanding an ancestor may load its children afresh: the node goes with them.
  TTreeNodeWatch Watch(Node);
  for (auto It = Chain.rbegin(); It != Chain.rend(); ++It)
    if (!(*It)->Expanded_ && (!ExpandNode(*It, false) || Watch.Gone())) return;
  int Row = RowOf(Node);
  if (Row < 0) return;
  int V = std::max(1, VisibleRowCount());
  if (Row < TopRow_) ScrollTo(Row);
  else if (Row >= TopRow_ + V) ScrollTo(Row - V + 1);
}

const std::vector<TTreeNode*>& TCustomTreeView::Rows() {
  if (!RowsValid_) {
    Rows_.clear();
    // Depth first through the sibling lists themselves: each node is read once, where stepping
    // from node to node reads its parent and siblings again for every row.
    std::vector<std::pair<const std::vector<TTreeNode*>*, size_t>> Open;
    if (Items_ && !Items_->Roots_.empty()) Open.emplace_back(&Items_->Roots_, Items_->RootsHead_);
    while (!Open.empty()) {
      auto& [List, Next] = Open.back();
      if (Next == List->size()) {
        Open.pop_back();
        continue;
      }
      if (Next + 8 < List->size()) __builtin_prefetch((*List)[Next + 8]);
      TTreeNode* N = (*List)[Next++];
      N->Row_ = static_cast<uint32_t>(Rows_.size());
      Rows_.push_back(N);
      if (N->Expanded_ && !N->Children_.empty()) Open.emplace_back(&N->Children_, N->ChildHead_);
    }
    RowsValid_ = true;
    RowIndexed_ = true;
    RowCount_ = static_cast<int64_t>(Rows_.size());
  }
  return Rows_;
}

int TCustomTreeView::RowOf(const TTreeNode* Node) {
  const auto& R = Rows();
  if (!RowIndexed_) {
    for (size_t I = 0; I < R.size(); ++I) R[I]->Row_ = static_cast<uint32_t>(I);
    RowIndexed_ = true;
  }
  // A node not listed may still hold the place it had: it is its row only if listed there.
  return Node && Node->Row_ < R.size() && R[Node->Row_] == Node ? static_cast<int>(Node->Row_) : -1;
}

int TCustomTreeView::GetItemHeight() {
  if (ItemHeight_ <= 0) {
    TBitmap B(1, 1);
    TCanvas* C = B.GetCanvas();
    C->GetFont()->Assign(GetFont());
    int H = C->TextHeight("Wg") + 3;
    if (Images_) H = std::max(H, Images_->GetHeight() + 1);
    if (StateImages_) H = std::max(H, StateImages_->GetHeight() + 1);
    ItemHeight_ = std::max(H, 16);
  }
  return ItemHeight_;
}

int TCustomTreeView::VisibleRowCount() {
  int H = GetItemHeight();
  return H > 0 ? GetClientHeight() / H : 0;
}

int TCustomTreeView::NodeLeft(const TTreeNode* Node) const {
  int Level = Node->GetLevel() + ((ShowRoot_ && (ShowLines_ || ShowButtons_)) ? 1 : 0);
  return Level * Indent_ + 3;
}

TRect TCustomTreeView::LabelRect(const TTreeNode* Node, int Row) {
  int H = GetItemHeight();
  int Y = (Row - TopRow_) * H;
  int X = NodeLeft(Node);
  if (StateImages_ && Node->StateIndex_ >= 0) X += StateImages_->GetWidth();
  if (Images_) X += Images_->GetWidth() + 2;
  TBitmap B(1, 1);
  TCanvas* C = B.GetCanvas();
  C->GetFont()->Assign(const_cast<TCustomTreeView*>(this)->GetFont());
  int W = C->TextWidth(Node->Text_) + 4;
  return Rect(X - 1, Y, X - 1 + W, Y + H);
}

THitTests TCustomTreeView::GetHitTestInfoAt(int X, int Y) const {
  auto* Self = const_cast<TCustomTreeView*>(this);
  THitTests R;
  if (Y < 0) return THitTests{htAbove};
  if (Y >= GetClientHeight()) return THitTests{htBelow};
  if (X < 0) return THitTests{htToLeft};
  if (X >= GetClientWidth()) return THitTests{htToRight};
  int H = Self->GetItemHeight();
  int Row = TopRow_ + Y / H;
  const auto& Rs = Self->Rows();
  if (Row < 0 || Row >= static_cast<int>(Rs.size())) return THitTests{htNowhere};
  TTreeNode* N = Rs[static_cast<size_t>(Row)];
  int L = NodeLeft(N);
  TRect Lab = Self->LabelRect(N, Row);
  int ButtonCenter = L - 3 - Indent_ / 2;
  if (X < L - 3) {
    if (ShowButtons_ && N->GetHasChildren() && X >= ButtonCenter - 6 && X <= ButtonCenter + 6 &&
        (N->Parent_ || ShowRoot_))
      R.Include(htOnButton);
    else
      R.Include(htOnIndent);
    return R;
  }
  int X0 = L;
  if (StateImages_ && N->StateIndex_ >= 0) {
    if (X < X0 + StateImages_->GetWidth()) {
      R.Include(htOnStateIcon);
      return R;
    }
    X0 += StateImages_->GetWidth();
  }
  if (Images_ && X < X0 + Images_->GetWidth() + 2) {
    R.Include(htOnIcon);
    R.Include(htOnItem);
    return R;
  }
  if (X < Lab.Right) {
    R.Include(htOnLabel);
    R.Include(htOnItem);
    return R;
  }
  R.Include(htOnRight);
  return R;
}

TTreeNode* TCustomTreeView::GetNodeAt(int X, int Y) const {
  auto* Self = const_cast<TCustomTreeView*>(this);
  THitTests H = GetHitTestInfoAt(X, Y);
  bool OnRow = H.Contains(htOnItem) || (RowSelect_ && (H.Contains(htOnRight) || H.Contains(htOnIndent)));
  if (!OnRow && !H.Contains(htOnButton) && !H.Contains(htOnStateIcon)) return nullptr;
  if (!OnRow && !H.Contains(htOnStateIcon)) return nullptr;
  int Row = TopRow_ + Y / Self->GetItemHeight();
  const auto& Rs = Self->Rows();
  return Row >= 0 && Row < static_cast<int>(Rs.size()) ? Rs[static_cast<size_t>(Row)] : nullptr;
}

TTreeNode* TCustomTreeView::GetTopItem() const {
  auto* Self = const_cast<TCustomTreeView*>(this);
  const auto& Rs = Self->Rows();
  return TopRow_ < static_cast<int>(Rs.size()) ? Rs[static_cast<size_t>(TopRow_)] : nullptr;
}

void TCustomTreeView::SetTopItem(TTreeNode* Node) {
  int Row = RowOf(Node);
  if (Row >= 0) ScrollTo(Row);
}

void TCustomTreeView::FullExpand() {
  TSubtreeWalk Walk(this, nullptr);
  for (size_t I = 0; I < Items_->RootCount(); ++I)
    if (!ExpandNode(Items_->Root(I), true)) return;
}

void TCustomTreeView::FullCollapse() {
  TSubtreeWalk Walk(this, nullptr);
  for (size_t I = 0; I < Items_->RootCount(); ++I)
    if (!CollapseNode(Items_->Root(I), true)) return;
}

bool TCustomTreeView::CustomSort(const std::function<int(TTreeNode*, TTreeNode*)>& Compare, bool Recurse) {
  auto Less = [&](TTreeNode* A, TTreeNode* B) { return Compare(A, B) < 0; };
  TTreeNodes::SortSiblings(Items_->Roots_, Items_->RootsHead_, Less);
  if (Recurse)
    for (TTreeNode* R : Items_->Roots_) R->SortChildren(Less, true);
  Items_->Changed();
  return true;
}

bool TCustomTreeView::AlphaSort(bool Recurse) {
  if (!OnCompare) {
    // Sorting the whole tree lists its rows on the way (another walk would read every node
    // again), into the rows' own memory.
    RowsValid_ = false;
    if (Recurse) Rows_.clear();
    TTreeNode::SortByText(Items_->Roots_, Items_->RootsHead_, Recurse, Recurse ? &Rows_ : nullptr);
    Items_->Changed(Recurse);
    return true;
  }
  return CustomSort(
      [this](TTreeNode* A, TTreeNode* B) {
        int C = 0;
        if (OnCompare) OnCompare(this, A, B, 0, C);
        else C = AnsiCompareText(A->GetText(), B->GetText());
        return C;
      },
      Recurse);
}

void TCustomTreeView::SetHideSelection(bool V) {
  HideSelection_ = V;
  Invalidate();
}
void TCustomTreeView::SetRowSelect(bool V) {
  RowSelect_ = V;
  Invalidate();
}
void TCustomTreeView::SetShowLines(bool V) {
  ShowLines_ = V;
  Invalidate();
}
void TCustomTreeView::SetShowButtons(bool V) {
  ShowButtons_ = V;
  Invalidate();
}
void TCustomTreeView::SetShowRoot(bool V) {
  ShowRoot_ = V;
  Invalidate();
}
void TCustomTreeView::SetIndent(int V) {
  Indent_ = std::max(0, V);
  Invalidate();
}
void TCustomTreeView::SetBorderStyle(TBorderStyle V) {
  if (BorderStyle_ == V) return;
  BorderStyle_ = V;
  if (HandleAllocated()) RecreateWnd();
}
void TCustomTreeView::SetImages(TCustomImageList* V) {
  if (Images_) {
    Images_->UnRegisterChanges(ImageLink_.get());
    if (Images_ != StateImages_) Images_->RemoveFreeNotification(this);
  }
  Images_ = V;
  if (Images_) {
    Images_->RegisterChanges(ImageLink_.get());
    Images_->FreeNotification(this);
  }
  ItemHeight_ = 0;
  NodesChanged();
}
void TCustomTreeView::SetStateImages(TCustomImageList* V) {
  if (StateImages_) {
    StateImages_->UnRegisterChanges(ImageLink_.get());
    if (StateImages_ != Images_) StateImages_->RemoveFreeNotification(this);
  }
  StateImages_ = V;
  if (StateImages_) {
    StateImages_->RegisterChanges(ImageLink_.get());
    StateImages_->FreeNotification(this);
  }
  ItemHeight_ = 0;
  NodesChanged();
}

void TCustomTreeView::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation != opRemove || !AComponent || (AComponent != Images_ && AComponent != StateImages_)) return;
  // The list is half gone already: it is forgotten, not told.
  if (AComponent == Images_) Images_ = nullptr;
  if (AComponent == StateImages_) StateImages_ = nullptr;
  ItemHeight_ = 0;
  if (!Destroying_) NodesChanged();
}

void TCustomTreeView::UpdateScrollBar() {
  if (!HandleAllocated()) return;
  int N = RowCount();
  int V = std::max(1, VisibleRowCount());
  TopRow_ = std::clamp(TopRow_, 0, std::max(0, N - V));
  SCROLLINFO SI;
  SI.fMask = SIF_ALL;
  SI.nMin = 0;
  SI.nMax = std::max(0, N - 1);
  SI.nPage = static_cast<UINT>(V);
  SI.nPos = TopRow_;
  SetScrollInfo(GetHandle(), SB_VERT, &SI, true);
}

void TCustomTreeView::ScrollTo(int TopRow) {
  int N = RowCount();
  int V = std::max(1, VisibleRowCount());
  int T = std::clamp(TopRow, 0, std::max(0, N - V));
  if (T == TopRow_) return;
  TopRow_ = T;
  UpdateScrollBar();
  Invalidate();
}

void TCustomTreeView::SelectByUser(TTreeNode* Node) {
  if (!Node) return;
  TTreeNodeWatch Watch(Node);
  if (ChangeSelection(Node, false) && !Watch.Gone() && AutoExpand_) ExpandNode(Node, false);
}

void TCustomTreeView::KeyDown(Word& Key, TShiftState Shift) {
  {
    // OnKeyDown may free the tree: the key is then spent.
    TComponentWatch Watch(this);
    TCustomControl::KeyDown(Key, Shift);
    if (Watch.Gone()) Key = 0;
  }
  if (Key == 0) return;
  const auto& Rs = Rows();
  if (Rs.empty()) return;
  TTreeNode* S = Selected_;
  int Row = S ? RowOf(S) : -1;
  int Page = std::max(1, VisibleRowCount() - 1);
  auto At = [&](int R) { return Rs[static_cast<size_t>(std::clamp(R, 0, static_cast<int>(Rs.size()) - 1))]; };
  switch (Key) {
    case VK_UP: SelectByUser(Row < 0 ? At(0) : At(Row - 1)); break;
    case VK_DOWN: SelectByUser(Row < 0 ? At(0) : At(Row + 1)); break;
    case VK_HOME: SelectByUser(At(0)); break;
    case VK_END: SelectByUser(At(static_cast<int>(Rs.size()) - 1)); break;
    case VK_PRIOR: SelectByUser(At(Row - Page)); break;
    case VK_NEXT: SelectByUser(At(Row + Page)); break;
    case VK_LEFT:
      if (!S) SelectByUser(At(0));
      else if (S->Expanded_) CollapseNode(S, false);
      else if (S->Parent_) SelectByUser(S->Parent_);
      break;
    case VK_RIGHT:
      if (!S) SelectByUser(At(0));
      else if (S->GetHasChildren() && !S->Expanded_) ExpandNode(S, false);
      else if (S->GetFirstChild()) SelectByUser(S->GetFirstChild());
      break;
    case VK_ADD:
      if (S) ExpandNode(S, false);
      break;
    case VK_SUBTRACT:
      if (S) CollapseNode(S, false);
      break;
    case VK_MULTIPLY:
      if (S) ExpandNode(S, true);
      break;
    default: return;
  }
  Key = 0;
}

void TCustomTreeView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The handlers fired here (focus, selection, expanding) may free the tree or the node.
  TComponentWatch Watch(this);
  if (CanFocus() && !Focused()) SetFocus();
  if (Watch.Gone()) return;
  THitTests H = GetHitTestInfoAt(X, Y);
  int Row = TopRow_ + Y / GetItemHeight();
  const auto& Rs = Rows();
  TTreeNode* N = Row >= 0 && Row < static_cast<int>(Rs.size()) && Y >= 0 ? Rs[static_cast<size_t>(Row)] : nullptr;
  if (N && Button == mbLeft && H.Contains(htOnButton)) {
    if (N->Expanded_) CollapseNode(N, false);
    else ExpandNode(N, false);
  } else if (TTreeNode* At = GetNodeAt(X, Y)) {
    if (Button == mbLeft || (Button == mbRight && RightClickSelect_)) {
      TTreeNodeWatch AtWatch(At);
      SelectByUser(At);
      if (Button == mbLeft && Shift.Contains(ssDouble) && !AtWatch.Gone() && Selected_ == At) {
        if (At->Expanded_) CollapseNode(At, false);
        else ExpandNode(At, false);
      }
    }
  }
  if (Watch.Gone()) return;
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomTreeView::DblClick() { TCustomControl::DblClick(); }

void TCustomTreeView::DoEnter() {
  Invalidate();
  TCustomControl::DoEnter();
}
void TCustomTreeView::DoExit() {
  Invalidate();
  TCustomControl::DoExit();
}

void TCustomTreeView::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_GETDLGCODE: M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case WM_SIZE:
      TCustomControl::WndProc(M);
      UpdateScrollBar();
      return;
    case WM_VSCROLL: {
      int V = std::max(1, VisibleRowCount());
      switch (LoWord(M.WParam)) {
        case SB_LINEUP: ScrollTo(TopRow_ - 1); break;
        case SB_LINEDOWN: ScrollTo(TopRow_ + 1); break;
        case SB_PAGEUP: ScrollTo(TopRow_ - V); break;
        case SB_PAGEDOWN: ScrollTo(TopRow_ + V); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: ScrollTo(HiWord(M.WParam)); break;
        case SB_TOP: ScrollTo(0); break;
        case SB_BOTTOM: ScrollTo(RowCount()); break;
        default: break;
      }
      M.Result = 0;
      return;
    }
    case WM_MOUSEWHEEL: {
      TCustomControl::WndProc(M);
      if (M.Result == 0) {
        int Delta = GetWheelDeltaWParam(M.WParam);
        ScrollTo(TopRow_ - Delta / WHEEL_DELTA * Mouse->GetWheelScrollLines());
        M.Result = 1;
      }
      return;
    }
    case CM_FONTCHANGED:
      ItemHeight_ = 0;
      NodesChanged();
      break;
    case WM_ERASEBKGND: M.Result = 1; return;
    default: break;
  }
  TCustomControl::WndProc(M);
}

void TCustomTreeView::Paint() {
  TCanvas* C = GetCanvas();
  C->GetFont()->Assign(GetFont());
  TRect CR = GetClientRect();
  C->GetBrush()->SetStyle(bsSolid);
  C->GetBrush()->SetColor(Color_);
  C->FillRect(CR);
  const auto& Rs = Rows();
  int H = GetItemHeight();
  for (int Row = TopRow_; Row < static_cast<int>(Rs.size()); ++Row) {
    if ((Row - TopRow_) * H >= CR.Bottom) break;
    DrawNode(C, Rs[static_cast<size_t>(Row)], Row, Rs);
  }
}

void TCustomTreeView::DrawNode(TCanvas* C, TTreeNode* N, int Row, const std::vector<TTreeNode*>& Rs) {
  (void)Rs;
  int H = GetItemHeight();
  int Y = (Row - TopRow_) * H;
  int Mid = Y + H / 2;
  int L = NodeLeft(N);
  TColor LineColor = clGray;
  bool ShowTop = N->Parent_ || ShowRoot_;
  // Lines: the node's own elbow and the verticals of ancestors that go on below.
  if (ShowLines_ && ShowTop) {
    int X = L - 3 - Indent_ / 2;
    DottedH(C, X, L - 3, Mid, LineColor);
    bool Above = N->Parent_ || N->GetPrevSibling();
    DottedV(C, X, Above ? Y : Mid, N->GetNextSibling() ? Y + H : Mid + 1, LineColor);
    int AX = X - Indent_;
    for (TTreeNode* A = N->Parent_; A; A = A->Parent_, AX -= Indent_) {
      if (!A->Parent_ && !ShowRoot_) break;
      if (A->GetNextSibling()) DottedV(C, AX, Y, Y + H, LineColor);
    }
  }
  if (ShowButtons_ && ShowTop && N->GetHasChildren()) {
    int X = L - 3 - Indent_ / 2;
    TRect B = Rect(X - 4, Mid - 4, X + 5, Mid + 5);
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(clWindow);
    C->FillRect(B);
    C->GetBrush()->SetColor(clGray);
    C->FrameRect(B);
    C->GetPen()->SetColor(clBlack);
    C->GetPen()->SetStyle(psSolid);
    C->GetPen()->SetWidth(1);
    C->MoveTo(X - 2, Mid);
    C->LineTo(X + 3, Mid);
    if (!N->Expanded_) {
      C->MoveTo(X, Mid - 2);
      C->LineTo(X, Mid + 3);
    }
  }
  int X = L;
  if (StateImages_ && N->StateIndex_ >= 0) {
    StateImages_->Draw(C, X, Y + (H - StateImages_->GetHeight()) / 2, N->StateIndex_, GetEnabled());
    X += StateImages_->GetWidth();
  }
  bool Sel = N == Selected_;
  if (Images_) {
    int Idx = Sel && N->SelectedIndex_ >= 0 ? N->SelectedIndex_ : N->ImageIndex_;
    if (Idx >= 0 && Idx < Images_->GetCount())
      Images_->Draw(C, X, Y + (H - Images_->GetHeight()) / 2, Idx, GetEnabled());
    X += Images_->GetWidth() + 2;
  }
  TRect Lab = LabelRect(N, Row);
  if (RowSelect_) Lab.Right = GetClientWidth();
  bool Focus = Focused();
  TColor TextColor = GetEnabled() ? GetFont()->GetColor() : clGrayText;
  if (Sel && (Focus || !HideSelection_)) {
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(Focus ? clHighlight : clBtnFace);
    C->FillRect(Lab);
    if (Focus) TextColor = clHighlightText;
  }
  C->GetBrush()->SetStyle(bsClear);
  C->GetFont()->SetColor(TextColor);
  int TH = C->TextHeight("Wg");
  C->TextOut(Lab.Left + 2, Y + (H - TH) / 2, N->Text_);
  if (Sel && Focus) {
    C->GetBrush()->SetStyle(bsSolid);
    C->DrawFocusRect(Lab);
  }
}
