// What a shown tree holds and shows after each kind of change made to it: the order of its nodes,
// their indexes among their siblings and in the whole tree, Count, the shown rows with the scroll
// range, and the row of the selected node.
#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/framework/comctrls/ComCtrlsTestSupport.h"
#include "platform/core/SysUtils.h"
#include "platform/framework/ComCtrls.h"

namespace {

struct TRowsView : TTreeView {
  using TTreeView::TTreeView;
  using TCustomTreeView::RowOf;
};

// The nodes under Parent (the roots for none) as "a{a0,a1},b", read by first child and next sibling.
std::string Shape(TTreeNodes* Items, TTreeNode* Parent) {
  std::string S;
  for (TTreeNode* N = Parent ? Parent->GetFirstChild() : Items->GetFirstNode(); N; N = N->GetNextSibling()) {
    if (!S.empty()) S += ",";
    S += N->GetText();
    if (N->GetFirstChild()) S += "{" + Shape(Items, N) + "}";
  }
  return S;
}

// Every node is where each way of asking finds it: its index among its siblings (read forwards
// and backwards), its place in tree order (Item, AbsoluteIndex), its parent's Item; Count is the
// number of nodes.
void ExpectIndexesAgree(TTreeNodes* Items) {
  int Absolute = 0;
  for (TTreeNode* N = Items->GetFirstNode(); N; N = N->GetNext(), ++Absolute) {
    SCOPED_TRACE(N->GetText());
    ASSERT_LT(Absolute, Items->GetCount());
    EXPECT_EQ(Items->GetItem(Absolute), N);
    EXPECT_EQ(N->GetAbsoluteIndex(), Absolute);
    TTreeNode* Prev = N->GetPrevSibling();
    const int Index = Prev ? Prev->GetIndex() + 1 : 0;
    EXPECT_EQ(N->GetIndex(), Index);
    if (Prev) {
      EXPECT_EQ(Prev->GetNextSibling(), N);
    }
    if (TTreeNode* Parent = N->GetParent()) {
      EXPECT_EQ(Parent->GetItem(Index), N);
    }
    EXPECT_EQ(N->GetCount() > 0, N->GetFirstChild() != nullptr);
    if (N->GetCount() > 0) {
      EXPECT_EQ(N->GetItem(N->GetCount() - 1), N->GetLastChild());
    }
  }
  EXPECT_EQ(Items->GetCount(), Absolute);
  EXPECT_THROW(Items->GetItem(Absolute), EListError);
}

// a{a0..a5} open, b{b0{b00}} closed, c; a3 selected.
struct TChangedTree {
  TRowsView* Tree;
  TTreeNodes* Items;
  TTreeNode *A, *B, *B0, *B00, *C;
  std::vector<TTreeNode*> As;
  explicit TChangedTree(TForm* F) {
    Tree = new TRowsView(F);
    Tree->SetParent(F);
    Tree->SetBounds(0, 0, 200, 400);
    F->Show();
    Items = Tree->GetItems();
    A = Items->Add(nullptr, "a");
    for (int I = 0; I < 6; ++I) As.push_back(Items->AddChild(A, "a" + std::to_string(I)));
    B = Items->Add(nullptr, "b");
    B0 = Items->AddChild(B, "b0");
    B00 = Items->AddChild(B0, "b00");
    C = Items->Add(nullptr, "c");
    A->Expand(false);
    Tree->SetSelected(As[3]);
  }
  void DeleteFirstChildren(TTreeNode* Parent, int N) {
    for (int I = 0; I < N; ++I) Parent->GetFirstChild()->Delete();
  }
};

TEST_F(ComCtrlsTest, EachKindOfChangeLeavesTheOrderIndexesRowsAndSelectionRight) {
  struct TCase {
    const char* Name;
    std::function<void(TChangedTree&)> Change;
    std::string Shape;  // the nodes afterwards
    std::string Rows;   // the shown rows
    std::string Selected;
    int SelectedRow;
  };
  const std::string Bs = "b{b0{b00}}";
  const std::string As = "a0,a1,a2,a3,a4,a5";
  const std::string ARows = "a,a0,a1,a2,a3,a4,a5";
  const std::vector<TCase> Cases = {
      {"nothing", [](TChangedTree&) {}, "a{" + As + "}," + Bs + ",c", ARows + ",b,c", "a3", 4},
      {"a root added", [](TChangedTree& T) { T.Items->Add(nullptr, "d"); }, "a{" + As + "}," + Bs + ",c,d",
       ARows + ",b,c,d", "a3", 4},
      {"a root added first", [](TChangedTree& T) { T.Items->AddFirst(nullptr, "z"); }, "z,a{" + As + "}," + Bs + ",c",
       "z," + ARows + ",b,c", "a3", 5},
      {"roots added first, many", [](TChangedTree& T) { for (int I = 0; I < 5; ++I) T.Items->AddFirst(T.B, "z" + std::to_string(I)); },
       "z4,z3,z2,z1,z0,a{" + As + "}," + Bs + ",c", "z4,z3,z2,z1,z0," + ARows + ",b,c", "a3", 9},
      {"a first child added", [](TChangedTree& T) { T.Items->AddChildFirst(T.A, "x"); },
       "a{x," + As + "}," + Bs + ",c", "a,x,a0,a1,a2,a3,a4,a5,b,c", "a3", 5},
      {"a child added under a closed node", [](TChangedTree& T) { T.Items->AddChild(T.B, "b1"); },
       "a{" + As + "},b{b0{b00},b1},c", ARows + ",b,c", "a3", 4},
      {"inserted in the front half", [](TChangedTree& T) { T.Items->Insert(T.As[1], "x"); },
       "a{a0,x,a1,a2,a3,a4,a5}," + Bs + ",c", "a,a0,x,a1,a2,a3,a4,a5,b,c", "a3", 5},
      {"inserted in the back half", [](TChangedTree& T) { T.Items->Insert(T.As[4], "x"); },
       "a{a0,a1,a2,a3,x,a4,a5}," + Bs + ",c", "a,a0,a1,a2,a3,x,a4,a5,b,c", "a3", 4},
      {"the first root deleted, the selection in it", [](TChangedTree& T) { T.A->Delete(); }, Bs + ",c", "b,c", "b", 0},
      {"the first child deleted", [](TChangedTree& T) { T.As[0]->Delete(); }, "a{a1,a2,a3,a4,a5}," + Bs + ",c",
       "a,a1,a2,a3,a4,a5,b,c", "a3", 3},
      {"a child in the back half deleted", [](TChangedTree& T) { T.As[4]->Delete(); },
       "a{a0,a1,a2,a3,a5}," + Bs + ",c", "a,a0,a1,a2,a3,a5,b,c", "a3", 4},
      {"the selected node deleted", [](TChangedTree& T) { T.As[3]->Delete(); }, "a{a0,a1,a2,a4,a5}," + Bs + ",c",
       "a,a0,a1,a2,a4,a5,b,c", "a4", 4},
      {"the selected last child deleted",
       [](TChangedTree& T) {
         T.Tree->SetSelected(T.As[5]);
         T.As[5]->Delete();
       },
       "a{a0,a1,a2,a3,a4}," + Bs + ",c", "a,a0,a1,a2,a3,a4,b,c", "a4", 5},
      {"children deleted from the front in one update",
       [](TChangedTree& T) {
         T.Items->BeginUpdate();
         T.DeleteFirstChildren(T.A, 3);
         T.Items->EndUpdate();
       },
       "a{a3,a4,a5}," + Bs + ",c", "a,a3,a4,a5,b,c", "a3", 1},
      {"every child deleted from the front", [](TChangedTree& T) { T.DeleteFirstChildren(T.A, 6); }, "a," + Bs + ",c",
       "a,b,c", "a", 0},
      {"children deleted from the front, then added at both ends",
       [](TChangedTree& T) {
         T.DeleteFirstChildren(T.A, 4);
         T.Items->AddChildFirst(T.A, "x");
         T.Items->AddChild(T.A, "y");
         T.Items->AddChildFirst(T.A, "w");
       },
       "a{w,x,a4,a5,y}," + Bs + ",c", "a,w,x,a4,a5,y,b,c", "a4", 3},
      {"first children added, then deleted in each half",
       [](TChangedTree& T) {
         for (int I = 0; I < 4; ++I) T.Items->AddChildFirst(T.A, "x" + std::to_string(I));
         T.As[0]->Delete();
         T.As[4]->Delete();
       },
       "a{x3,x2,x1,x0,a1,a2,a3,a5}," + Bs + ",c", "a,x3,x2,x1,x0,a1,a2,a3,a5,b,c", "a3", 7},
      {"roots added at the end and deleted from the front, as a queue",
       [](TChangedTree& T) {
         for (int I = 0; I < 3; ++I) {
           T.Items->Add(nullptr, "n" + std::to_string(I));
           T.Items->GetFirstNode()->Delete();
         }
       },
       "n0,n1,n2", "n0,n1,n2", "n0", 0},
      {"the first child moved to the end", [](TChangedTree& T) { T.As[0]->MoveTo(T.A, naAddChild); },
       "a{a1,a2,a3,a4,a5,a0}," + Bs + ",c", "a,a1,a2,a3,a4,a5,a0,b,c", "a3", 3},
      {"the first children moved under a closed node",
       [](TChangedTree& T) {
         T.Items->GetFirstNode()->GetFirstChild()->MoveTo(T.B, naAddChild);
         T.A->GetFirstChild()->MoveTo(T.B, naAddChild);
       },
       "a{a2,a3,a4,a5},b{b0{b00},a0,a1},c", "a,a2,a3,a4,a5,b,c", "a3", 2},
      {"the last child moved before the first", [](TChangedTree& T) { T.As[5]->MoveTo(T.As[0], naInsert); },
       "a{a5,a0,a1,a2,a3,a4}," + Bs + ",c", "a,a5,a0,a1,a2,a3,a4,b,c", "a3", 5},
      {"a root moved first", [](TChangedTree& T) { T.C->MoveTo(T.A, naAddFirst); }, "c,a{" + As + "}," + Bs,
       "c," + ARows + ",b", "a3", 5},
      {"a closed node opened", [](TChangedTree& T) { T.B->Expand(false); }, "a{" + As + "}," + Bs + ",c",
       ARows + ",b,b0,c", "a3", 4},
      {"the selection's parent closed", [](TChangedTree& T) { T.A->Collapse(false); }, "a{" + As + "}," + Bs + ",c",
       "a,b,c", "a", 0},
      {"the deepest node of a chain selected", [](TChangedTree& T) { T.Tree->SetSelected(T.B00); },
       "a{" + As + "}," + Bs + ",c", ARows + ",b,b0,b00,c", "b00", 9},
      {"everything opened", [](TChangedTree& T) { T.Tree->FullExpand(); }, "a{" + As + "}," + Bs + ",c",
       ARows + ",b,b0,b00,c", "a3", 4},
      {"everything closed", [](TChangedTree& T) { T.Tree->FullCollapse(); }, "a{" + As + "}," + Bs + ",c", "a,b,c",
       "a", 0},
      {"sorted by text",
       [](TChangedTree& T) {
         T.As[0]->SetText("z");
         T.Tree->AlphaSort(true);
       },
       "a{a1,a2,a3,a4,a5,z}," + Bs + ",c", "a,a1,a2,a3,a4,a5,z,b,c", "a3", 3},
      {"sorted after deletes from the front",
       [](TChangedTree& T) {
         T.DeleteFirstChildren(T.A, 2);
         T.As[5]->SetText("a");
         T.Tree->AlphaSort(true);
       },
       "a{a,a2,a3,a4}," + Bs + ",c", "a,a,a2,a3,a4,b,c", "a3", 3},
      {"the children of a node deleted", [](TChangedTree& T) { T.A->DeleteChildren(); }, "a," + Bs + ",c", "a,b,c",
       "a", 0},
      {"cleared", [](TChangedTree& T) { T.Items->Clear(); }, "", "", "", -1},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TForm* F = MakeForm(300, 500);
    TChangedTree T(F);
    Pump();
    C.Change(T);
    EXPECT_EQ(Shape(T.Items, nullptr), C.Shape);
    ExpectIndexesAgree(T.Items);
    std::string Rows;
    for (TTreeNode* N = T.Items->GetFirstNode(); N; N = N->GetNextVisible())
      Rows += (Rows.empty() ? "" : ",") + N->GetText();
    EXPECT_EQ(Rows, C.Rows);
    const int RowCount = C.Rows.empty() ? 0 : static_cast<int>(std::count(C.Rows.begin(), C.Rows.end(), ',')) + 1;
    SCROLLINFO SI{};
    SI.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(T.Tree->GetHandle(), SB_VERT, &SI));
    EXPECT_EQ(SI.nMax, std::max(0, RowCount - 1));
    TTreeNode* Sel = T.Tree->GetSelected();
    EXPECT_EQ(Sel ? Sel->GetText() : "", C.Selected);
    EXPECT_EQ(T.Tree->RowOf(Sel), C.SelectedRow);
    if (Sel) {
      EXPECT_EQ(Sel->DisplayRect(false).Top, (C.SelectedRow - SI.nPos) * T.Tree->GetItemHeight());
    }
    delete F;
  }
}

// A long sibling list changed at random places, at both ends most often, against a plain list of
// the same nodes: after each change it holds them in the same order, each node at its index.
TEST_F(ComCtrlsTest, ALongSiblingListChangedAnywhereKeepsItsOrderAndIndexes) {
  TForm* F = MakeForm();
  TChangedTree T(F);
  std::mt19937 R(7);
  std::vector<TTreeNode*> Model = T.As;
  int Made = 0;
  auto Place = [&]() -> size_t {
    const size_t N = Model.size() + 1;
    switch (R() % 4) {
      case 0: return 0;
      case 1: return N - 1;
      default: return R() % N;
    }
  };
  auto NewText = [&] { return "n" + std::to_string(Made++); };
  // Each puts a node at a place in the list or takes one out, and tells the model.
  const std::vector<std::function<void()>> Changes = {
      [&] {  // a node added at a place
        const size_t At = Place();
        TTreeNode* N = At == 0 ? T.Items->AddChildFirst(T.A, NewText())
                       : At == Model.size() ? T.Items->AddChild(T.A, NewText())
                                            : T.Items->Insert(Model[At], NewText());
        Model.insert(Model.begin() + static_cast<ptrdiff_t>(At), N);
      },
      [&] {  // a node deleted from a place
        if (Model.empty()) return;
        const size_t At = std::min(Place(), Model.size() - 1);
        Model[At]->Delete();
        Model.erase(Model.begin() + static_cast<ptrdiff_t>(At));
      },
      [&] {  // a node moved from a place to a place
        if (Model.size() < 2) return;
        const size_t From = std::min(Place(), Model.size() - 1);
        TTreeNode* N = Model[From];
        Model.erase(Model.begin() + static_cast<ptrdiff_t>(From));
        const size_t To = std::min(Place(), Model.size());
        if (To == Model.size()) N->MoveTo(T.A, naAddChild);
        else N->MoveTo(Model[To], naInsert);
        Model.insert(Model.begin() + static_cast<ptrdiff_t>(To), N);
      },
      [&] {  // a node moved out to the roots and one back from the front of the roots
        if (Model.empty()) return;
        const size_t From = std::min(Place(), Model.size() - 1);
        Model[From]->MoveTo(nullptr, naAddChildFirst);
        Model.erase(Model.begin() + static_cast<ptrdiff_t>(From));
        TTreeNode* Back = T.Items->GetFirstNode();
        Back->MoveTo(T.A, naAddChild);
        Model.push_back(Back);
      },
  };
  for (int Step = 0; Step < 3000; ++Step) {
    // The list grows to some hundreds of nodes, is emptied nearly and grows again.
    const bool Growing = (Step / 500) % 2 == 0;
    const size_t Kind = R() % 3 == 0 ? 2 + R() % 2 : (R() % 4 != 0) == Growing ? 0 : 1;
    Changes[Kind]();
    if (Step % 25 == 0) {
      SCOPED_TRACE(Step);
      std::vector<TTreeNode*> Got;
      for (TTreeNode* N = T.A->GetFirstChild(); N; N = N->GetNextSibling()) Got.push_back(N);
      ASSERT_EQ(Got, Model);
      ASSERT_EQ(T.A->GetCount(), static_cast<int>(Model.size()));
      ExpectIndexesAgree(T.Items);
      if (::testing::Test::HasFailure()) return;
    }
  }
  // Sorted with room left at the front by deletes: the order is the text's, every node at its index.
  while (Model.size() > 40) {
    Model.front()->Delete();
    Model.erase(Model.begin());
  }
  T.A->AlphaSort(false);
  std::stable_sort(Model.begin(), Model.end(),
                   [](TTreeNode* X, TTreeNode* Y) { return AnsiCompareText(X->GetText(), Y->GetText()) < 0; });
  std::vector<TTreeNode*> Got;
  for (TTreeNode* N = T.A->GetFirstChild(); N; N = N->GetNextSibling()) Got.push_back(N);
  EXPECT_EQ(Got, Model);
  ExpectIndexesAgree(T.Items);
}

// Items[i] read between changes is kept up to date by each change rather than listed again: a
// tree of several levels changed at random, nodes and whole subtrees added, deleted (reached by
// index or held) and moved at the ends and in between, each change followed by every node
// looked up by its place in tree order, and now and then a change made unread or a sort.
TEST_F(ComCtrlsTest, ItemsByIndexAgreeWithTreeOrderAfterEveryKindOfChange) {
  TForm* F = MakeForm();
  TChangedTree T(F);
  std::mt19937 R(11);
  int Made = 0;
  bool ByIndex = true;  // else a node is found by walking the tree, Items[i] left unread
  auto Any = [&]() -> TTreeNode* {
    const int N = T.Items->GetCount();
    if (N == 0) return nullptr;
    int At = static_cast<int>(R() % static_cast<unsigned>(N));
    if (R() % 2 == 0) At = R() % 2 ? 0 : N - 1;
    if (ByIndex) return T.Items->GetItem(At);
    TTreeNode* Node = T.Items->GetFirstNode();
    while (At-- > 0) Node = Node->GetNext();
    return Node;
  };
  const TNodeAttachMode Modes[] = {naAdd, naAddFirst, naAddChild, naAddChildFirst, naInsert};
  const std::vector<std::function<void()>> Changes = {
      [&] {  // a node added anywhere, or a root
        TTreeNode* At = R() % 5 == 0 ? nullptr : Any();
        const TNodeAttachMode M = Modes[R() % 5];
        const std::string Text = "n" + std::to_string(Made++);
        switch (M) {
          case naAdd: T.Items->Add(At, Text); break;
          case naAddFirst: T.Items->AddFirst(At, Text); break;
          case naAddChild: T.Items->AddChild(At, Text); break;
          case naAddChildFirst: T.Items->AddChildFirst(At, Text); break;
          case naInsert: T.Items->Insert(At, Text); break;
        }
      },
      [&] {  // a node (with what is under it) deleted
        if (TTreeNode* N = Any()) N->Delete();
      },
      [&] {  // a node (with what is under it) moved anywhere it may go
        TTreeNode* N = Any();
        TTreeNode* To = Any();
        if (N && To && To != N && !To->HasAsParent(N)) N->MoveTo(To, Modes[R() % 5]);
      },
  };
  for (int Step = 0; Step < 1500; ++Step) {
    const bool Growing = (Step / 300) % 2 == 0;
    const size_t Kind = R() % 3 == 0 ? 2 : (R() % 4 != 0) == Growing ? 0 : 1;
    Changes[Kind]();
    if (R() % 10 == 0) {  // a change made before anyone read the last one
      ByIndex = false;
      Changes[R() % 3]();
      ByIndex = true;
    }
    if (R() % 200 == 0) T.Tree->AlphaSort(true);
    SCOPED_TRACE(Step);
    ExpectIndexesAgree(T.Items);
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace
