#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/framework/comctrls/ComCtrlsTestSupport.h"
#include "platform/core/SysUtils.h"
#include "platform/framework/ComCtrls.h"

namespace {

std::string Captions(TTreeView* T) {
  std::string S;
  for (int I = 0; I < T->GetItems()->GetCount(); ++I) {
    if (I) S += ",";
    S += T->GetItems()->GetItem(I)->GetText();
  }
  return S;
}

// root{a{a1,a2},b,c}, d
struct TSampleTree {
  TTreeView* Tree;
  TTreeNode *Root, *A, *A1, *A2, *B, *C, *D;
  explicit TSampleTree(TComponent* Owner) {
    Tree = new TTreeView(Owner);
    TTreeNodes* N = Tree->GetItems();
    Root = N->AddObject(nullptr, "root", reinterpret_cast<void*>(1));
    B = N->AddChild(Root, "b");
    C = N->AddChild(Root, "c");
    A = N->AddChildFirst(Root, "a");
    A2 = N->AddChildObject(A, "a2", reinterpret_cast<void*>(2));
    A1 = N->Insert(A2, "a1");
    D = N->Add(Root, "d");
  }
  // The tree on the form, the form shown.
  void ShowOn(TForm* F) {
    Tree->SetParent(F);
    Tree->SetBounds(0, 0, 200, 180);
    F->Show();
  }
};

TEST_F(ComCtrlsTest, TreeBuildsInTreeOrderWithParentsIndexesAndLevels) {
  TForm* F = MakeForm();
  TSampleTree S(F);
  EXPECT_EQ(Captions(S.Tree), "root,a,a1,a2,b,c,d");
  EXPECT_EQ(S.Tree->GetItems()->GetCount(), 7);
  EXPECT_EQ(S.Tree->GetItems()->GetFirstNode(), S.Root);
  EXPECT_EQ(S.A2->GetParent(), S.A);
  EXPECT_EQ(S.A2->GetLevel(), 2);
  EXPECT_EQ(S.A2->GetIndex(), 1);
  EXPECT_EQ(S.A2->GetAbsoluteIndex(), 3);
  EXPECT_EQ(S.A2->GetData(), reinterpret_cast<void*>(2));
  EXPECT_EQ(S.Root->GetCount(), 3);
  EXPECT_EQ(S.Root->GetItem(2), S.C);
  EXPECT_EQ(S.A->GetNextSibling(), S.B);
  EXPECT_EQ(S.B->GetPrevSibling(), S.A);
  EXPECT_EQ(S.A2->GetNext(), S.B);
  EXPECT_EQ(S.B->GetPrev(), S.A2);
  EXPECT_EQ(S.D->GetPrev(), S.C);
  EXPECT_TRUE(S.Root->GetHasChildren());
  EXPECT_FALSE(S.B->GetHasChildren());
  EXPECT_THROW(S.Tree->GetItems()->GetItem(7), EListError);
  // Collapsed nodes are not visible; MakeVisible expands the ancestors.
  EXPECT_FALSE(S.A1->IsVisible());
  S.A1->MakeVisible();
  EXPECT_TRUE(S.A1->IsVisible());
  EXPECT_TRUE(S.Root->GetExpanded());
  // Text changes keep the order; deleting a subtree removes its nodes.
  S.B->SetText("b2");
  S.A->Delete();
  EXPECT_EQ(Captions(S.Tree), "root,b2,c,d");
  S.Tree->GetItems()->Clear();
  EXPECT_EQ(S.Tree->GetItems()->GetCount(), 0);
  EXPECT_EQ(S.Tree->GetSelected(), nullptr);
}

TEST_F(ComCtrlsTest, DeletingTheSelectionSelectsNextSiblingElsePreviousElseParent) {
  struct TCase {
    const char* Delete;
    const char* Selected;  // before the delete
    const char* Expected;  // after ("" for none)
  };
  const TCase Cases[] = {
      {"a", "a", "b"},      // next sibling
      {"c", "c", "b"},      // no next sibling: the previous one
      {"a2", "a2", "a1"},   // last child: previous
      {"a", "a1", "b"},     // the selection inside the deleted subtree
      {"d", "b", "b"},      // another node's delete leaves the selection alone
  };
  for (const TCase& K : Cases) {
    SCOPED_TRACE(std::string("delete ") + K.Delete + " with " + K.Selected + " selected");
    TForm* F = MakeForm();
    TSampleTree S(F);
    auto Find = [&](const std::string& Name) -> TTreeNode* {
      for (int I = 0; I < S.Tree->GetItems()->GetCount(); ++I)
        if (S.Tree->GetItems()->GetItem(I)->GetText() == Name) return S.Tree->GetItems()->GetItem(I);
      return nullptr;
    };
    Find(K.Selected)->SetSelected(true);
    std::vector<std::string> Changes;
    int CountDuringChange = -1;
    S.Tree->OnChange = [&](TObject*, TTreeNode* N) {
      Changes.push_back(N ? N->GetText() : "");
      CountDuringChange = S.Tree->GetItems()->GetCount();
    };
    int Before = S.Tree->GetItems()->GetCount();
    Find(K.Delete)->Delete();
    ASSERT_NE(S.Tree->GetSelected(), nullptr);
    EXPECT_EQ(S.Tree->GetSelected()->GetText(), K.Expected);
    if (std::string(K.Selected) != K.Expected) {
      ASSERT_EQ(Changes.size(), 1u);
      EXPECT_EQ(Changes[0], K.Expected);
      // The change handlers already see the tree without the deleted nodes.
      EXPECT_EQ(CountDuringChange, S.Tree->GetItems()->GetCount());
      EXPECT_LT(CountDuringChange, Before);
    } else {
      EXPECT_TRUE(Changes.empty());
    }
    delete F;
  }
  // An only child gives the selection to its parent; the last node leaves none.
  TForm* F = MakeForm();
  auto* T = new TTreeView(F);
  TTreeNode* P = T->GetItems()->Add(nullptr, "p");
  TTreeNode* Only = T->GetItems()->AddChild(P, "only");
  Only->SetSelected(true);
  Only->Delete();
  EXPECT_EQ(T->GetSelected(), P);
  P->Delete();
  EXPECT_EQ(T->GetSelected(), nullptr);
}

TEST_F(ComCtrlsTest, OnChangingRefusalKeepsSelectionAndSameNodeFiresNothing) {
  TForm* F = MakeForm();
  TSampleTree S(F);
  std::vector<std::string> Log;
  bool Allow = true;
  S.Tree->OnChanging = [&](TObject*, TTreeNode* N, bool& AllowChange) {
    Log.push_back("changing " + N->GetText());
    AllowChange = Allow;
  };
  S.Tree->OnChange = [&](TObject*, TTreeNode* N) { Log.push_back("change " + N->GetText()); };
  S.B->SetSelected(true);
  EXPECT_EQ(Log, (std::vector<std::string>{"changing b", "change b"}));
  Log.clear();
  S.Tree->SetSelected(S.B);  // the same node: no events
  EXPECT_TRUE(Log.empty());
  Allow = false;
  S.C->SetSelected(true);
  EXPECT_EQ(S.Tree->GetSelected(), S.B);
  EXPECT_EQ(Log, (std::vector<std::string>{"changing c"}));
  EXPECT_TRUE(S.B->GetSelected());
  EXPECT_FALSE(S.C->GetSelected());
}

TEST_F(ComCtrlsTest, ExpandAndCollapseEventsRefusalAndHiddenSelection) {
  TForm* F = MakeForm();
  TSampleTree S(F);
  std::vector<std::string> Log;
  bool AllowExpand = true;
  S.Tree->OnExpanding = [&](TObject*, TTreeNode* N, bool& A) {
    Log.push_back("expanding " + N->GetText());
    A = AllowExpand;
  };
  S.Tree->OnExpanded = [&](TObject*, TTreeNode* N) { Log.push_back("expanded " + N->GetText()); };
  S.Tree->OnCollapsing = [&](TObject*, TTreeNode* N, bool&) { Log.push_back("collapsing " + N->GetText()); };
  S.Tree->OnCollapsed = [&](TObject*, TTreeNode* N) { Log.push_back("collapsed " + N->GetText()); };
  S.Tree->OnChange = [&](TObject*, TTreeNode* N) { Log.push_back("change " + N->GetText()); };
  S.Root->Expand(false);
  S.B->Expand(false);  // no children: nothing happens
  S.Root->Expand(false);  // already expanded: nothing either
  EXPECT_EQ(Log, (std::vector<std::string>{"expanding root", "expanded root"}));
  Log.clear();
  AllowExpand = false;
  S.A->SetExpanded(true);
  EXPECT_FALSE(S.A->GetExpanded());
  EXPECT_EQ(Log, (std::vector<std::string>{"expanding a"}));
  AllowExpand = true;
  S.A1->SetSelected(true);  // expands a on the way
  EXPECT_TRUE(S.A->GetExpanded());
  Log.clear();
  // Collapsing hides the selection: it moves to the collapsed node.
  S.Root->Collapse(false);
  EXPECT_EQ(S.Tree->GetSelected(), S.Root);
  EXPECT_EQ(Log, (std::vector<std::string>{"collapsing root", "change root", "collapsed root"}));
  EXPECT_TRUE(S.A->GetExpanded());  // a non-recursive collapse keeps inner states
}

// Opening or closing a whole subtree tells the handlers so, with the node it was asked for; the
// rows shown afterwards are those of the opened tree, and a handler that throws ends the walk.
TEST_F(ComCtrlsTest, SubtreeWalksTellTheirHandlersAndLeaveTheRowsRight) {
  TForm* F = MakeForm();
  TSampleTree S(F);
  S.ShowOn(F);
  Pump();
  std::vector<std::string> Log;
  auto Note = [&](const char* What, TTreeNode* N) {
    TTreeNode* O = S.Tree->GetSubtreeWalkOrigin();
    Log.push_back(std::string(What) + " " + N->GetText() + " " +
                  (S.Tree->InSubtreeWalk() ? "walk from " + (O ? O->GetText() : std::string("all")) : "alone"));
  };
  S.Tree->OnExpanding = [&](TObject*, TTreeNode* N, bool&) { Note("expanding", N); };
  S.Tree->OnCollapsing = [&](TObject*, TTreeNode* N, bool&) { Note("collapsing", N); };
  struct TRoad {
    const char* Name;
    std::function<void()> Run;
    std::vector<std::string> Expect;
  };
  const std::vector<TRoad> Roads = {
      {"Expand(true)", [&] { S.Root->Expand(true); }, {"expanding root walk from root", "expanding a walk from root"}},
      {"FullExpand", [&] { S.Tree->FullExpand(); }, {"expanding root walk from all", "expanding a walk from all"}},
      {"numpad *",
       [&] {
         S.Tree->SetSelected(S.Root);
         S.Tree->SetFocus();
         Key(VK_MULTIPLY);
       },
       {"expanding root walk from root", "expanding a walk from root"}},
      {"Expand(false)", [&] { S.Root->Expand(false); }, {"expanding root alone"}},
  };
  for (const TRoad& R : Roads) {
    SCOPED_TRACE(R.Name);
    S.Tree->OnCollapsing = nullptr;
    S.Tree->FullCollapse();
    S.Tree->OnCollapsing = [&](TObject*, TTreeNode* N, bool&) { Note("collapsing", N); };
    Log.clear();
    R.Run();
    EXPECT_EQ(Log, R.Expect);
    EXPECT_FALSE(S.Tree->InSubtreeWalk());
    EXPECT_EQ(S.Tree->GetSubtreeWalkOrigin(), nullptr);
  }
  // The rows after an expand-all: every node, in tree order (rows hit anywhere along them).
  S.Tree->SetRowSelect(true);
  S.Tree->FullExpand();
  std::string Rows;
  for (TTreeNode* N = S.Tree->GetTopItem(); N; N = N->GetNextVisible()) Rows += N->GetText() + ",";
  EXPECT_EQ(Rows, "root,a,a1,a2,b,c,d,");
  EXPECT_EQ(S.Tree->GetNodeAt(150, S.Tree->GetItemHeight() * 3 + 2), S.A2);
  Log.clear();
  S.Tree->FullCollapse();
  EXPECT_EQ(Log, (std::vector<std::string>{"collapsing a walk from all", "collapsing root walk from all"}));
  EXPECT_EQ(S.Tree->GetNodeAt(150, S.Tree->GetItemHeight() + 2), S.D);

  // A handler that throws part way: the walk is over and the tree lays its rows out again.
  S.Tree->OnExpanding = [&](TObject*, TTreeNode* N, bool&) {
    if (N == S.A) throw Exception("refused");
  };
  EXPECT_THROW(S.Tree->FullExpand(), Exception);
  EXPECT_FALSE(S.Tree->InSubtreeWalk());
  EXPECT_FALSE(S.Tree->GetItems()->Updating());
  EXPECT_TRUE(S.Root->GetExpanded());
  EXPECT_EQ(S.Tree->GetNodeAt(150, S.Tree->GetItemHeight() * 2 + 2), S.B);
}

// A node freed by delete leaves its tree as one removed by Delete(): out of its parent's list,
// the selection handed on, nothing of it walked afterwards.
TEST_F(ComCtrlsTest, DeletingANodeByItsDestructorTakesItOutOfItsTree) {
  struct TRoad {
    const char* Name;
    std::function<void(TTreeNode*)> Free;
  };
  const std::vector<TRoad> Roads = {
      {"Delete()", [](TTreeNode* N) { N->Delete(); }},
      {"delete", [](TTreeNode* N) { delete N; }},
  };
  for (const TRoad& R : Roads) {
    SCOPED_TRACE(R.Name);
    TForm* F = MakeForm();
    TSampleTree S(F);
    S.ShowOn(F);
    S.Tree->FullExpand();
    S.Tree->SetSelected(S.A1);
    Pump();
    // A child with children of its own, the selection inside it.
    R.Free(S.A);
    EXPECT_EQ(Captions(S.Tree), "root,b,c,d");
    EXPECT_EQ(S.Root->GetCount(), 2);
    EXPECT_EQ(S.Root->GetFirstChild(), S.B);
    EXPECT_EQ(S.Tree->GetSelected(), S.B);
    // A root node.
    R.Free(S.D);
    EXPECT_EQ(Captions(S.Tree), "root,b,c");
    EXPECT_EQ(S.Root->GetNextSibling(), nullptr);
    // The last child: its parent has none left.
    R.Free(S.C);
    R.Free(S.B);
    EXPECT_EQ(Captions(S.Tree), "root");
    EXPECT_FALSE(S.Root->GetHasChildren());
    S.Tree->FullExpand();
    S.Tree->FullCollapse();
    UpdateAllWindows();
    delete F;
  }
}

// An OnExpanding that loads the node's children afresh, or clears the tree and builds it again
// (lazy loading), while Expand All or an expand button walks on: the walk goes on from what the
// handler left and reads no node it freed.
TEST_F(ComCtrlsTest, ExpandRoadsGoOnWhenOnExpandingReloadsTheNodes) {
  struct THandler {
    const char* Name;
    // Loads anew at the node being expanded; Once says whether it did so already.
    std::function<void(TSampleTree&, TTreeNode*, bool& Once)> Load;
    std::string After;  // every node, once everything is expanded
  };
  const std::vector<THandler> Handlers = {
      {"children loaded afresh",
       [](TSampleTree& S, TTreeNode* N, bool&) {
         if (N->GetLevel() != 0 || N->GetText() != "root") return;
         N->DeleteChildren();
         TTreeNodes* Items = S.Tree->GetItems();
         for (const char* C : {"n1", "n2"}) Items->AddChild(Items->AddChild(N, C), "leaf");
       },
       "root,n1,leaf,n2,leaf,d"},
      {"tree cleared and built again",
       [](TSampleTree& S, TTreeNode*, bool& Once) {
         if (Once) return;
         Once = true;
         TTreeNodes* Items = S.Tree->GetItems();
         Items->Clear();
         TTreeNode* Root = Items->Add(nullptr, "root");
         Items->AddChild(Items->AddChild(Root, "m1"), "leaf");
         Items->Add(nullptr, "e");
       },
       "root,m1,leaf,e"},
  };
  struct TRoad {
    const char* Name;
    std::function<void(TSampleTree&)> Run;
  };
  const std::vector<TRoad> Roads = {
      {"FullExpand", [](TSampleTree& S) { S.Tree->FullExpand(); }},
      {"numpad *",
       [](TSampleTree& S) {
         S.Tree->SetSelected(S.Root);
         S.Tree->SetFocus();
         Pump();
         Key(VK_MULTIPLY);
       }},
      {"expand button",
       [](TSampleTree& S) {
         const TRect L = S.Root->DisplayRect(true);
         const int Y = (L.Top + L.Bottom) / 2;
         int X = L.Left - 1;
         while (X > 0 && !S.Tree->GetHitTestInfoAt(X, Y).Contains(htOnButton)) --X;
         const TPoint P = S.Tree->ClientToScreen({X, Y});
         InputMouseMove(P);
         InputMouseDown(mbLeft, P);
         InputMouseUp(mbLeft, P);
         Pump();
       }},
  };
  for (const THandler& H : Handlers)
    for (const TRoad& R : Roads) {
      SCOPED_TRACE(std::string(H.Name) + " / " + R.Name);
      TForm* F = MakeForm();
      TSampleTree S(F);
      S.ShowOn(F);
      Pump();
      bool Once = false;
      int Fired = 0;
      S.Tree->OnExpanding = [&](TObject*, TTreeNode* N, bool&) {
        ++Fired;
        H.Load(S, N, Once);
      };
      R.Run(S);
      EXPECT_GT(Fired, 0);
      EXPECT_FALSE(S.Tree->InSubtreeWalk());
      S.Tree->OnExpanding = nullptr;
      S.Tree->FullExpand();
      EXPECT_EQ(Captions(S.Tree), H.After);
      std::string Rows;
      for (TTreeNode* N = S.Tree->GetTopItem(); N; N = N->GetNextVisible()) Rows += N->GetText() + ",";
      EXPECT_EQ(Rows, H.After + ",");
      UpdateAllWindows();
      delete F;
    }
}

// Sorting by text orders each sibling list as AnsiCompareText does, letter case and accents
// included, equal texts in the order they had; a handler's OnCompare decides when there is one.
// Indexes, sibling steps and the shown rows follow the new order.
TEST_F(ComCtrlsTest, AlphaSortOrdersByTextIgnoringCaseAndKeepsEqualTextsInOrder) {
  TForm* F = MakeForm();
  auto* T = new TTreeView(F);
  T->SetParent(F);
  T->SetBounds(0, 0, 200, 400);
  T->SetRowSelect(true);
  F->Show();
  Pump();
  std::vector<std::string> Texts = {"pear", "\xC3\xA4pfel", "Apple", "apple", "", "\xC3\x84pfel", "b", "APPLE",
                                    "Zebra", "a", "B", "item 10", "item 9"};
  // Enough texts for a long list, sharing beginnings longer than 16 bytes, equal or differing in
  // letter case only.
  for (int I = 0; I < 120; ++I)
    Texts.push_back((I % 4 ? "a shared beginning, " : "A SHARED BEGINNING, ") + std::string(1, "xyz"[I % 3]));
  TTreeNodes* Items = T->GetItems();
  TTreeNode* Root = Items->Add(nullptr, "root");
  std::vector<TTreeNode*> Made;
  for (const auto& X : Texts) {
    Made.push_back(Items->AddChild(Root, X));
    Items->AddChild(Made.back(), "z");
    Items->AddChild(Made.back(), "Y");
  }
  std::vector<TTreeNode*> Expected = Made;
  std::stable_sort(Expected.begin(), Expected.end(),
                   [](TTreeNode* A, TTreeNode* B) { return AnsiCompareText(A->GetText(), B->GetText()) < 0; });
  auto Children = [](TTreeNode* P) {
    std::vector<TTreeNode*> V;
    for (TTreeNode* C = P->GetFirstChild(); C; C = C->GetNextSibling()) V.push_back(C);
    return V;
  };
  struct TRoad {
    const char* Name;
    std::function<void()> Sort;
    bool Deep;  // the grandchildren are sorted too
  };
  const std::vector<TRoad> Roads = {
      {"tree, recursive", [&] { T->AlphaSort(true); }, true},
      {"node, recursive", [&] { Root->AlphaSort(true); }, true},
      {"node, children only", [&] { Root->AlphaSort(false); }, false},
  };
  for (const TRoad& R : Roads) {
    SCOPED_TRACE(R.Name);
    Root->CustomSort([&](TTreeNode* A, TTreeNode* B) {  // back to the order they were made in
      return static_cast<int>(std::find(Made.begin(), Made.end(), A) - std::find(Made.begin(), Made.end(), B));
    });
    for (TTreeNode* M : Made) M->CustomSort([](TTreeNode* A, TTreeNode* B) { return AnsiCompareStr(B->GetText(), A->GetText()); });
    T->FullExpand();
    R.Sort();
    const std::vector<TTreeNode*> Got = Children(Root);
    EXPECT_EQ(Got, Expected);
    for (size_t I = 0; I < Got.size(); ++I) {
      EXPECT_EQ(Got[I]->GetIndex(), static_cast<int>(I));
      EXPECT_EQ(Children(Got[I])[0]->GetText(), R.Deep ? "Y" : "z");
    }
    // The rows: the root, then each child followed by its own two.
    std::vector<TTreeNode*> Rows;
    for (TTreeNode* N = T->GetTopItem(); N; N = N->GetNextVisible()) Rows.push_back(N);
    ASSERT_EQ(Rows.size(), 1 + 3 * Texts.size());
    for (size_t I = 0; I < Got.size(); ++I) EXPECT_EQ(Rows[1 + 3 * I], Got[I]);
    EXPECT_EQ(T->GetNodeAt(150, T->GetItemHeight() * 4 + 2), Got[1]);
  }
  // A handler's order: longest text first.
  T->OnCompare = [](TObject*, TTreeNode* A, TTreeNode* B, int, int& C) {
    C = static_cast<int>(B->GetText().size()) - static_cast<int>(A->GetText().size());
  };
  T->AlphaSort(true);
  const std::vector<TTreeNode*> Got = Children(Root);
  for (size_t I = 1; I < Got.size(); ++I) EXPECT_GE(Got[I - 1]->GetText().size(), Got[I]->GetText().size());
}

// A tree view whose row list can be read directly.
struct TRowsTree : TTreeView {
  using TTreeView::TTreeView;
  using TCustomTreeView::Rows;
  using TCustomTreeView::RowOf;
  // One on the form F, which is shown.
  static TRowsTree* ShownOn(TForm* F) {
    auto* T = new TRowsTree(F);
    T->SetParent(F);
    T->SetBounds(0, 0, 200, 300);
    F->Show();
    return T;
  }
};

// Sorting the whole tree lists the shown rows as it goes: they are the rows a walk from node to
// node finds, open and closed subtrees mixed (an open subtree under a closed node is not shown),
// and they follow later changes.
TEST_F(ComCtrlsTest, TheRowsOfASortedTreeAreThoseOfAWalk) {
  TRowsTree* T = TRowsTree::ShownOn(MakeForm());
  T->SetRowSelect(true);
  Pump();
  TTreeNodes* Items = T->GetItems();
  std::mt19937 R(11);
  std::vector<TTreeNode*> All;
  const std::function<void(TTreeNode*, int)> Grow = [&](TTreeNode* Parent, int Depth) {
    const int Count = Depth == 0 ? 6 : static_cast<int>(R() % 5);
    for (int I = 0; I < Count; ++I) {
      const std::string Text = std::string(1, "aBcDe"[R() % 5]) + std::to_string(R() % 7);
      TTreeNode* N = Parent ? Items->AddChild(Parent, Text) : Items->Add(nullptr, Text);
      All.push_back(N);
      if (Depth < 3) Grow(N, Depth + 1);
    }
  };
  Items->BeginUpdate();
  Grow(nullptr, 0);
  Items->EndUpdate();
  auto Walk = [&] {
    std::vector<TTreeNode*> V;
    for (TTreeNode* N = Items->GetFirstNode(); N; N = N->GetNextVisible()) V.push_back(N);
    return V;
  };
  for (int Round = 0; Round < 4; ++Round) {
    SCOPED_TRACE(Round);
    for (TTreeNode* N : All) N->SetExpanded(Round == 3 || R() % 3 != 0);
    T->Rows();  // listed before the sort, so a stale list would show
    // Every sibling list, at every level, must come out in the stable order by text.
    std::vector<std::pair<TTreeNode*, std::vector<TTreeNode*>>> Lists{{nullptr, {}}};
    for (TTreeNode* N = Items->GetFirstNode(); N; N = N->GetNextSibling()) Lists[0].second.push_back(N);
    for (TTreeNode* P : All) {
      Lists.emplace_back(P, std::vector<TTreeNode*>{});
      for (TTreeNode* N = P->GetFirstChild(); N; N = N->GetNextSibling()) Lists.back().second.push_back(N);
    }
    T->AlphaSort(true);
    for (auto& [Parent, Before] : Lists) {
      std::stable_sort(Before.begin(), Before.end(), [](TTreeNode* A, TTreeNode* B) {
        return AnsiCompareText(A->GetText(), B->GetText()) < 0;
      });
      std::vector<TTreeNode*> After;
      for (TTreeNode* N = Parent ? Parent->GetFirstChild() : Items->GetFirstNode(); N; N = N->GetNextSibling())
        After.push_back(N);
      EXPECT_EQ(After, Before);
      for (size_t I = 0; I < After.size(); ++I) EXPECT_EQ(After[I]->GetIndex(), static_cast<int>(I));
    }
    const std::vector<TTreeNode*> Walked = Walk();
    EXPECT_EQ(T->Rows(), Walked);
    EXPECT_EQ(T->GetTopItem(), Walked.front());
    EXPECT_EQ(T->GetNodeAt(150, T->GetItemHeight() + 2), Walked[1]);
    Walked.front()->Collapse(false);
    EXPECT_EQ(T->Rows(), Walk());
  }
}

// Nodes added, deleted, moved, opened and closed one at a time, outside BeginUpdate: after each
// change the scroll range spans the rows a walk finds, and each node is found at its row.
TEST_F(ComCtrlsTest, ChangesNodeByNodeKeepTheScrollRangeAndRowsOfAWalk) {
  TRowsTree* T = TRowsTree::ShownOn(MakeForm());
  Pump();
  TTreeNodes* Items = T->GetItems();
  std::mt19937 R(5);
  std::vector<TTreeNode*> All;
  auto Any = [&]() -> TTreeNode* { return All.empty() ? nullptr : All[R() % All.size()]; };
  auto Forget = [&](TTreeNode* Gone) {
    All.erase(std::remove_if(All.begin(), All.end(), [&](TTreeNode* N) { return N == Gone || N->HasAsParent(Gone); }),
              All.end());
  };
  struct TChange {
    const char* Name;
    std::function<void()> Run;
  };
  const std::vector<TChange> Changes = {
      {"add a root", [&] { All.push_back(Items->Add(nullptr, "r" + std::to_string(All.size()))); }},
      {"add a first child", [&] { All.push_back(Items->AddChildFirst(Any(), "c" + std::to_string(All.size()))); }},
      {"insert before a node", [&] { All.push_back(Items->Insert(Any(), "i" + std::to_string(All.size()))); }},
      {"delete the first root",
       [&] {
         if (TTreeNode* N = Items->GetFirstNode()) {
           Forget(N);
           N->Delete();
         }
       }},
      {"delete a node",
       [&] {
         if (TTreeNode* N = Any()) {
           Forget(N);
           N->Delete();
         }
       }},
      {"move a node under another",
       [&] {
         TTreeNode *N = Any(), *To = Any();
         if (N && To) N->MoveTo(To, R() % 2 ? naAddChild : naInsert);
       }},
      {"expand a node", [&] { if (TTreeNode* N = Any()) N->Expand(false); }},
      {"collapse a node", [&] { if (TTreeNode* N = Any()) N->Collapse(R() % 2 == 0); }},
      {"select a node, opening its parents", [&] { if (TTreeNode* N = Any()) T->SetSelected(N); }},
      {"rename a node", [&] { if (TTreeNode* N = Any()) N->SetText(N->GetText() + "'"); }},
      {"mark a node as having children", [&] { if (TTreeNode* N = Any()) N->SetHasChildren(true); }},
  };
  for (int Step = 0; Step < 600; ++Step) {
    const TChange& C = Changes[Step < 40 ? Step % 3 : R() % Changes.size()];
    SCOPED_TRACE(std::to_string(Step) + ": " + C.Name);
    C.Run();
    std::vector<TTreeNode*> Walked;
    for (TTreeNode* N = Items->GetFirstNode(); N; N = N->GetNextVisible()) Walked.push_back(N);
    SCROLLINFO SI{};
    SI.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(T->GetHandle(), SB_VERT, &SI));
    ASSERT_EQ(SI.nMax, std::max(0, static_cast<int>(Walked.size()) - 1));
    for (TTreeNode* N : All) {
      const auto At = std::find(Walked.begin(), Walked.end(), N);
      ASSERT_EQ(T->RowOf(N), At == Walked.end() ? -1 : static_cast<int>(At - Walked.begin())) << N->GetText();
    }
    if (Step % 50 == 0) {
      ASSERT_EQ(T->Rows(), Walked);
    }
  }
}

// A list long enough to be read in the order its nodes lie in memory, inserted in random places
// so that order is not the list's, with few texts in two letter cases: equal texts keep their order.
TEST_F(ComCtrlsTest, ALongListSortsStablyWhereverItsNodesLie) {
  TRowsTree* T = TRowsTree::ShownOn(MakeForm());
  Pump();
  TTreeNodes* Items = T->GetItems();
  std::mt19937 R(5);
  Items->BeginUpdate();
  TTreeNode* Root = Items->Add(nullptr, "root");
  std::vector<TTreeNode*> Before;
  for (int I = 0; I < 6000; ++I) {
    const std::string Text = std::string(1, "aAbB"[R() % 4]) + std::to_string(R() % 5);
    const size_t At = R() % (Before.size() + 1);
    TTreeNode* N = At == Before.size() ? Items->AddChild(Root, Text) : Items->Insert(Before[At], Text);
    Before.insert(Before.begin() + static_cast<ptrdiff_t>(At), N);
    if (R() % 2) Items->AddChild(N, "child " + std::to_string(R() % 3));
    if (R() % 2) Items->AddChild(N, "Child " + std::to_string(R() % 3));
    N->SetExpanded(R() % 3 != 0);
  }
  Root->SetExpanded(true);
  Items->EndUpdate();
  // A second time in another order, with the working memory the first sort left.
  for (int Round = 0; Round < 2; ++Round) {
    SCOPED_TRACE(Round);
    if (Round == 1) {
      std::shuffle(Before.begin(), Before.end(), R);
      std::unordered_map<TTreeNode*, size_t> Rank;
      for (size_t I = 0; I < Before.size(); ++I) Rank[Before[I]] = I;
      Root->CustomSort([&](TTreeNode* A, TTreeNode* B) { return Rank[A] < Rank[B] ? -1 : Rank[A] > Rank[B]; }, false);
    }
    T->AlphaSort(true);
    std::stable_sort(Before.begin(), Before.end(),
                     [](TTreeNode* A, TTreeNode* B) { return AnsiCompareText(A->GetText(), B->GetText()) < 0; });
    std::vector<TTreeNode*> After, Walked;
    for (TTreeNode* N = Root->GetFirstChild(); N; N = N->GetNextSibling()) After.push_back(N);
    ASSERT_EQ(After, Before);
    for (size_t I = 0; I < After.size(); ++I) ASSERT_EQ(After[I]->GetIndex(), static_cast<int>(I));
    for (TTreeNode* N = Items->GetFirstNode(); N; N = N->GetNextVisible()) Walked.push_back(N);
    EXPECT_EQ(T->Rows(), Walked);
  }
}

TEST_F(ComCtrlsTest, KeyboardNavigatesExpandsAndCollapses) {
  TForm* F = MakeForm();
  TSampleTree S(F);
  S.ShowOn(F);
  S.Tree->SetFocus();
  Pump();
  Key(VK_HOME);
  EXPECT_EQ(S.Tree->GetSelected(), S.Root);
  Key(VK_DOWN);  // collapsed root: it is the only row apart from d
  EXPECT_EQ(S.Tree->GetSelected(), S.D);
  Key(VK_UP);
  Key(VK_RIGHT);  // expands
  EXPECT_TRUE(S.Root->GetExpanded());
  EXPECT_EQ(S.Tree->GetSelected(), S.Root);
  Key(VK_RIGHT);  // to the first child
  EXPECT_EQ(S.Tree->GetSelected(), S.A);
  Key(VK_ADD);
  EXPECT_TRUE(S.A->GetExpanded());
  Key(VK_DOWN);
  Key(VK_DOWN);
  EXPECT_EQ(S.Tree->GetSelected(), S.A2);
  Key(VK_LEFT);  // to the parent
  EXPECT_EQ(S.Tree->GetSelected(), S.A);
  Key(VK_LEFT);  // collapses
  EXPECT_FALSE(S.A->GetExpanded());
  Key(VK_END);
  EXPECT_EQ(S.Tree->GetSelected(), S.D);
  Key(VK_UP);
  EXPECT_EQ(S.Tree->GetSelected(), S.C);
  Key(VK_SUBTRACT);  // a leaf stays as it is
  EXPECT_EQ(S.Tree->GetSelected(), S.C);
}

TEST_F(ComCtrlsTest, MouseSelectsLabelsTogglesButtonsAndRightClickSelectsBeforeMouseUp) {
  TForm* F = MakeForm();
  TSampleTree S(F);
  S.Tree->SetParent(F);
  S.Tree->SetBounds(0, 0, 200, 180);
  S.Tree->SetRightClickSelect(true);
  S.Root->Expand(false);
  F->Show();
  Pump();
  TRect LabB = S.B->DisplayRect(true);
  ASSERT_GT(LabB.Width(), 0);
  EXPECT_EQ(S.Tree->GetNodeAt(LabB.Left + 2, LabB.Top + 2), S.B);
  EXPECT_EQ(S.Tree->GetNodeAt(LabB.Right + 20, LabB.Top + 2), nullptr);  // right of the label
  auto Click = [&](TMouseButton B, int X, int Y) {
    TPoint P = S.Tree->ClientToScreen({X, Y});
    InputMouseDown(B, P);
    InputMouseUp(B, P);
    Pump();
  };
  Click(mbLeft, LabB.Left + 3, LabB.Top + 3);
  EXPECT_EQ(S.Tree->GetSelected(), S.B);
  EXPECT_TRUE(S.Tree->Focused());
  // The button of a: left of its label by half an indent.
  TRect LabA = S.A->DisplayRect(true);
  Click(mbLeft, LabA.Left - 3 - S.Tree->GetIndent() / 2 + 1, (LabA.Top + LabA.Bottom) / 2);
  EXPECT_TRUE(S.A->GetExpanded());
  EXPECT_EQ(S.Tree->GetSelected(), S.B);
  TTreeNode* AtUp = nullptr;
  S.Tree->OnMouseUp = [&](TObject*, TMouseButton B, TShiftState, int, int) {
    if (B == mbRight) AtUp = S.Tree->GetSelected();
  };
  TRect LabC = S.C->DisplayRect(true);
  Click(mbRight, LabC.Left + 3, LabC.Top + 3);
  EXPECT_EQ(AtUp, S.C);
}

TEST_F(ComCtrlsTest, StatusBarPanelsLastReachesRightEdge) {
  TForm* F = MakeForm(300, 120);
  auto* SB = new TStatusBar(F);
  SB->SetParent(F);
  TStatusPanel* P0 = SB->GetPanels()->Add();
  P0->SetWidth(50);
  P0->SetText("Ready");
  TStatusPanel* P1 = SB->GetPanels()->Add();
  P1->SetText("Second");
  F->Show();
  Pump();
  EXPECT_EQ(SB->GetAlign(), alBottom);
  EXPECT_EQ(SB->GetTop() + SB->GetHeight(), F->GetClientHeight());
  EXPECT_EQ(SB->PanelRect(0).Width(), 50);
  EXPECT_EQ(SB->PanelRect(1).Right, SB->GetClientWidth());
  EXPECT_EQ(SB->GetPanels()->GetItem(0)->GetText(), "Ready");
}

// The size grip sits in the bar's bottom-right corner whenever the form can be sized, and
// follows the corner when the form is resized; a fixed border or SizeGrip off shows none.
TEST_F(ComCtrlsTest, StatusBarDrawsItsSizeGripInTheCorner) {
  // Along the bottom row, counted from the corner: face, then three ridges of two shadow
  // pixels and a highlight (lit from the top left).
  const TColor Face = ColorToRGB(clBtnFace), Sh = ColorToRGB(clBtnShadow), Hi = ColorToRGB(clBtnHighlight);
  const std::vector<TColor> Grip = {Face, Face, Sh, Sh, Hi, Face, Sh, Sh, Hi, Face, Sh, Sh, Hi};
  auto BottomRow = [&](TForm* F, TStatusBar* SB) {
    UpdateAllWindows();
    cairo_surface_t* S = CaptureWindowSurface(F->GetHandle());
    cairo_surface_flush(S);
    TRect WR;
    GetWindowRect(F->GetHandle(), &WR);
    TPoint Corner = SB->ClientToScreen({SB->GetClientWidth() - 1, SB->GetClientHeight() - 1});
    auto* Line = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(S) +
                                             (Corner.Y - WR.Top) * cairo_image_surface_get_stride(S));
    std::vector<TColor> Row;
    for (int J = 0; J < static_cast<int>(Grip.size()); ++J) {
      uint32_t P = Line[Corner.X - WR.Left - J] & 0xFFFFFF;
      Row.push_back(RGB((P >> 16) & 0xFF, (P >> 8) & 0xFF, P & 0xFF));
    }
    cairo_surface_destroy(S);
    return Row;
  };
  auto Make = [&](TFormBorderStyle Border, bool SizeGrip, const std::string& LastText) {
    TForm* F = MakeForm(300, 120);
    F->SetBorderStyle(Border);
    auto* SB = new TStatusBar(F);
    SB->SetParent(F);
    SB->SetSizeGrip(SizeGrip);
    SB->GetPanels()->Add()->SetWidth(60);
    SB->GetPanels()->Add()->SetText(LastText);
    F->Show();
    Pump();
    return std::make_pair(F, SB);
  };
  auto [F, SB] = Make(bsSizeable, true, "Second panel text that runs into the corner of the bar");
  EXPECT_EQ(BottomRow(F, SB), Grip);
  // Narrower and wider: the grip moves with the corner, no text is left under it.
  F->SetWidth(240);
  Pump();
  EXPECT_EQ(BottomRow(F, SB), Grip) << "after shrinking";
  F->SetWidth(330);
  Pump();
  EXPECT_EQ(BottomRow(F, SB), Grip) << "after growing";
  struct TCase {
    const char* Name;
    TFormBorderStyle Border;
    bool SizeGrip;
    bool Shown;
  };
  const TCase Cases[] = {
      {"sizeable tool window", bsSizeToolWin, true, true},
      {"fixed border", bsSingle, true, false},
      {"dialog border", bsDialog, true, false},
      {"SizeGrip off", bsSizeable, false, false},
  };
  for (const TCase& C : Cases) {
    auto [F2, SB2] = Make(C.Border, C.SizeGrip, "");
    std::vector<TColor> Row = BottomRow(F2, SB2);
    if (C.Shown) EXPECT_EQ(Row, Grip) << C.Name;
    else EXPECT_EQ(std::count(Row.begin(), Row.end(), Sh), 0) << C.Name;  // the panel's bevel only
  }
}

}  // namespace
