// A shown tree view changed node by node, outside BeginUpdate, as a program fills or empties it:
// roots added one by one (at the end and at the front), deleted from the front, moved, the deepest
// node of a chain selected (which opens every node above it) and a whole chain opened.
#include "ScalingTable.h"
#include "ShownForm.h"

#include <string>
#include <vector>

#include "platform/framework/ComCtrls.h"
#include "platform/framework/Forms.h"

namespace {

struct TTreeForm {
  TTreeForm() : Form(ShownForm()), Tree(ShownTree(Form)) {}
  ~TTreeForm() { ResetApplication(); }
  void AddRoots(int64_t N, bool First = false) {
    TTreeNodes* Items = Tree->GetItems();
    for (int64_t I = 0; I < N; ++I) {
      if (First) Items->AddFirst(nullptr, "node " + std::to_string(I));
      else Items->Add(nullptr, "node " + std::to_string(I));
    }
  }
  TForm* Form;
  TTreeView* Tree;
};

// Roots added one by one to an emptied tree, at the end or each before the others.
void AddRootsOneByOne(benchmark::State& State, int64_t N, bool First) {
  TTreeForm F;
  for (auto _ : State) {
    State.PauseTiming();
    F.Tree->GetItems()->Clear();
    State.ResumeTiming();
    F.AddRoots(N, First);
  }
}
void TreeAddRootsOneByOne(benchmark::State& State, int64_t N) { AddRootsOneByOne(State, N, false); }
QUENLOW_SCALING(TreeAddRootsOneByOne, 2000);
void TreeAddRootsFirstOneByOne(benchmark::State& State, int64_t N) { AddRootsOneByOne(State, N, true); }
QUENLOW_SCALING(TreeAddRootsFirstOneByOne, 2000);

void TreeDeleteFromTheFront(benchmark::State& State, int64_t N) {
  TTreeForm F;
  for (auto _ : State) {
    State.PauseTiming();
    F.Tree->GetItems()->BeginUpdate();
    F.AddRoots(N);
    F.Tree->GetItems()->EndUpdate();
    State.ResumeTiming();
    while (TTreeNode* First = F.Tree->GetItems()->GetFirstNode()) First->Delete();
  }
}
QUENLOW_SCALING(TreeDeleteFromTheFront, 2000);

// The same between BeginUpdate and EndUpdate.
void TreeDeleteFromTheFrontInOneUpdate(benchmark::State& State, int64_t N) {
  TTreeForm F;
  TTreeNodes* Items = F.Tree->GetItems();
  for (auto _ : State) {
    State.PauseTiming();
    Items->BeginUpdate();
    F.AddRoots(N);
    Items->EndUpdate();
    State.ResumeTiming();
    Items->BeginUpdate();
    while (TTreeNode* First = Items->GetFirstNode()) First->Delete();
    Items->EndUpdate();
  }
}
QUENLOW_SCALING(TreeDeleteFromTheFrontInOneUpdate, 2000);

// Each root in turn moved under an open parent at the end of the tree.
void TreeMoveUnderAnOpenNode(benchmark::State& State, int64_t N) {
  TTreeForm F;
  for (auto _ : State) {
    State.PauseTiming();
    TTreeNodes* Items = F.Tree->GetItems();
    Items->Clear();
    Items->BeginUpdate();
    F.AddRoots(N);
    TTreeNode* Target = Items->Add(nullptr, "target");
    Items->AddChild(Target, "first");
    Items->EndUpdate();
    Target->Expand(false);
    std::vector<TTreeNode*> Roots;
    for (TTreeNode* R = Items->GetFirstNode(); R != Target; R = R->GetNextSibling()) Roots.push_back(R);
    State.ResumeTiming();
    for (TTreeNode* R : Roots) R->MoveTo(Target, naAddChild);
  }
}
QUENLOW_SCALING(TreeMoveUnderAnOpenNode, 2000);

// A chain of N nodes, all closed: selecting the last opens every one above it.
void TreeSelectTheDeepestOfAChain(benchmark::State& State, int64_t N) {
  TTreeForm F;
  for (auto _ : State) {
    State.PauseTiming();
    TTreeNodes* Items = F.Tree->GetItems();
    F.Tree->SetSelected(nullptr);
    Items->Clear();
    Items->BeginUpdate();
    TTreeNode* Last = nullptr;
    for (int64_t I = 0; I < N; ++I) Last = Items->AddChild(Last, "level " + std::to_string(I));
    Items->EndUpdate();
    State.ResumeTiming();
    F.Tree->SetSelected(Last);
  }
}
QUENLOW_SCALING(TreeSelectTheDeepestOfAChain, 2000);

// A chain of N nodes, all closed, opened at once.
void TreeFullExpandOfAChain(benchmark::State& State, int64_t N) {
  TTreeForm F;
  TTreeNodes* Items = F.Tree->GetItems();
  Items->BeginUpdate();
  TTreeNode* Last = nullptr;
  for (int64_t I = 0; I < N; ++I) Last = Items->AddChild(Last, "level " + std::to_string(I));
  Items->EndUpdate();
  for (auto _ : State) {
    State.PauseTiming();
    F.Tree->FullCollapse();
    State.ResumeTiming();
    F.Tree->FullExpand();
  }
}
QUENLOW_SCALING(TreeFullExpandOfAChain, 2000);

}  // namespace
