// Controls added, removed and moved while the toolbar's alignment is held off are arranged once,
// when it is enabled again, and leave the layout the same changes leave made one at a time.
#include "tests/toolbars/core/ToolBarFixture.h"

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace tbcore;

namespace {

// A button that counts how often it is placed.
class TCountingButton : public TAdvToolBarButton {
 public:
  using TAdvToolBarButton::TAdvToolBarButton;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override {
    ++Placed;
    TAdvToolBarButton::SetBounds(ALeft, ATop, AWidth, AHeight);
  }
  int Placed = 0;
};

class ToolBarBatchTest : public ToolBarFixture {
 protected:
  // A button of W x 24 at Left, optionally invisible.
  TControl* Button(Integer Left, Integer W = 24, bool Visible = true) {
    auto* B = new TCountingButton(Form);
    B->SetAutoSize(false);
    B->SetBounds(Left, 0, W, 24);
    B->SetVisible(Visible);
    B->SetParent(TB);
    Made.push_back(B);
    return B;
  }
  TControl* Separator(Integer Left) {
    auto* S = new TAdvToolBarSeparator(Form);
    S->SetBounds(Left, 0, 10, 22);
    S->SetParent(TB);
    Made.push_back(S);
    return S;
  }
  // Every control's parent, place, size and visibility, the lists' orders and the toolbar's
  // bounds, as one text to compare.
  std::string Layout() const {
    std::string S = "toolbar " + std::to_string(TB->GetLeft()) + "," + std::to_string(TB->GetTop()) + " " +
                    std::to_string(TB->GetWidth()) + "x" + std::to_string(TB->GetHeight()) + "\n";
    const auto Index = [&](TControl* C) {
      for (size_t I = 0; I < Made.size(); ++I)
        if (Made[I] == C) return std::to_string(I);
      return std::string("?");
    };
    // A control taken off or made invisible keeps the place it had then: not part of the
    // toolbar's layout.
    for (TControl* C : Made)
      if (C->GetParent() != TB) S += Index(C) + " off\n";
      else if (!C->GetVisible()) S += Index(C) + " invisible\n";
      else S += Index(C) + " on " + std::to_string(C->GetLeft()) + "," +
           std::to_string(C->GetTop()) + " " + std::to_string(C->GetWidth()) + "x" + std::to_string(C->GetHeight()) + "\n";
    S += "arranged";
    for (TControl* C : Arranged()) S += " " + Index(C);
    S += "\nhidden";
    for (TControl* C : Hidden()) S += " " + Index(C);
    return S;
  }
  std::vector<TControl*> Made;
};

// Steps of one case: Setup before the batch, Batch inside it.
struct TBatchCase {
  const char* Name;
  std::function<void()> Setup;
  std::function<void()> Batch;
};

TEST_F(ToolBarBatchTest, BatchLeavesTheLayoutOfSingleSteps) {
  const auto Many = [&](int N, Integer From, Integer Step) {
    for (int I = 0; I < N; ++I) {
      if (I % 7 == 6) Separator(From + Step * I);
      else Button(From + Step * I, 20 + I % 5, I % 11 != 10);
    }
  };
  const std::vector<TBatchCase> Cases = {
      {"appended beyond every control", nullptr, [&] { Many(10, 1000, 1); }},
      {"all at the start, each before the others", nullptr, [&] { Many(20, 0, 0); }},
      {"added to a toolbar holding some", [&] { Many(10, 1000, 1); },
       [&] { Many(10, 1000, 1); }},
      {"removed",
       [&] { Many(30, 1000, 1); },
       [&] {
         for (size_t I = 0; I < Made.size(); I += 3) Made[I]->SetParent(nullptr);
       }},
      {"removed from a short row: hidden ones come back",
       [&] {
         Many(30, 1000, 1);
         RowGives(300);
       },
       [&] {
         for (size_t I = 0; I < 20; ++I) Made[I]->SetParent(nullptr);
       }},
      {"moved in the line: the order reversed",
       [&] { Many(20, 1000, 1); },
       [&] {
         const Integer N = TB->GetArrangedCount();
         for (Integer I = 0; I < N; ++I) TB->MoveArrangedControl(N - 1, I);
       }},
      {"placed by hand",
       [&] { Many(12, 1000, 1); },
       [&] {
         Made[0]->SetLeft(10000);
         Made[5]->SetLeft(0);
       }},
      {"shown and hidden",
       [&] { Many(20, 1000, 1); },
       [&] {
         for (size_t I = 0; I < Made.size(); I += 4) Made[I]->SetVisible(!Made[I]->GetVisible());
       }},
  };
  for (const TBatchCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    std::string Layouts[2];
    int FirstPlaced[2] = {0, 0};
    for (int Batched = 0; Batched < 2; ++Batched) {
      SetUp();
      Made.clear();
      Button(900);
      if (Case.Setup) Case.Setup();
      auto* First = static_cast<TCountingButton*>(Made[0]);
      First->Placed = 0;
      if (Batched) TB->DisableAlign();
      Case.Batch();
      if (Batched) TB->EnableAlign();
      Layouts[Batched] = Layout();
      FirstPlaced[Batched] = First->Placed;
    }
    EXPECT_EQ(Layouts[1], Layouts[0]);
    // The first button, which none of the changes moves, is placed a few times for the whole
    // batch, not once for each change in it.
    EXPECT_LE(FirstPlaced[1], 6) << "one at a time: " << FirstPlaced[0];
  }
}


// What a toolbar shows of the given controls: its size, greatest width and full length, and for
// each control whether it stands on the line (where), is hidden (and out of sight) or invisible;
// then the arranged, hiding and hidden orders. A control is named by its index in Controls.
std::string Described(TAdvToolBar* T, const std::vector<TControl*>& Controls) {
  std::map<TControl*, size_t> Index;
  for (size_t I = 0; I < Controls.size(); ++I) Index[Controls[I]] = I;
  const auto Name = [&](TControl* C) {
    const auto At = Index.find(C);
    return At == Index.end() ? std::string("?") : std::to_string(At->second);
  };
  auto* Cn = T->GetConstraints();
  // (The least width is left out: it is set when the toolbar sizes itself, not when it hides
  // controls, so it tells whether the last sizing came before or after the last hiding.)
  std::string S = "toolbar " + std::to_string(T->GetWidth()) + "x" + std::to_string(T->GetHeight()) + " up to " +
                  std::to_string(Cn->GetMaxWidth()) + " full " + std::to_string(T->GetFullLengthField()) + "\n";
  for (TControl* C : Controls) {
    if (C->GetParent() != T) continue;
    S += Name(C);
    if (!C->GetVisible()) S += " invisible\n";
    else if (T->IsHidden(C)) S += C->GetTop() == T->GetHeight() + 2 ? " hidden\n" : " hidden in sight\n";
    else
      S += " at " + std::to_string(C->GetLeft()) + "," + std::to_string(C->GetTop()) + " " +
           std::to_string(C->GetWidth()) + "x" + std::to_string(C->GetHeight()) + "\n";
  }
  const auto List = [&](const char* Title, const TDbgList<TControl*>& L) {
    S += Title;
    for (Integer I = 0; I < L.GetCount(); ++I) S += " " + Name(L[I]);
    S += "\n";
  };
  List("arranged", T->GetArrangedControls());
  List("hiding order", T->GetHidingOrder());
  List("hidden", T->GetHiddenControls());
  return S;
}

// The oracle: a new toolbar on a form of its own is given copies of the toolbar's controls
// (same kind, size and visibility, added in its hiding order and moved into its arranged
// order, all at once), then the width the row gives the toolbar. Whatever way the toolbar came
// to its controls, it must show them as this fresh one does.
std::string ArrangedFromScratch(TAdvToolBar* Live, const std::vector<TControl*>& Made) {
  TForm* F = nullptr;
  TAdvDockPanel* P = nullptr;
  TAdvToolBar* T = ToolBarOnNewForm(F, P);
  std::map<TControl*, TControl*> Copy;
  std::vector<TControl*> Copies;
  for (TControl* C : Made) {
    TControl* K;
    if (dynamic_cast<TAdvToolBarSeparator*>(C)) {
      K = new TAdvToolBarSeparator(F);
    } else {
      auto* B = new TAdvToolBarButton(F);
      B->SetAutoSize(false);
      K = B;
    }
    K->SetBounds(100000, 0, C->GetWidth(), C->GetHeight());
    K->SetVisible(C->GetVisible());
    Copy[C] = K;
    Copies.push_back(K);
  }
  T->DisableAlign();
  const TDbgList<TControl*>& Order = Live->GetHidingOrder();
  for (Integer I = 0; I < Order.GetCount(); ++I) Copy[Order[I]]->SetParent(T);
  const TDbgList<TControl*>& Arranged = Live->GetArrangedControls();
  for (Integer I = 0; I < Arranged.GetCount(); ++I)
    T->MoveArrangedControl(T->IndexOfArrangedControl(Copy[Arranged[I]]), I);
  T->EnableAlign();
  T->SetSizeLock(true);
  T->SetWidth(Live->GetWidth());
  T->SetSizeLock(false);
  const std::string S = Described(T, Copies);
  delete F;
  return S;
}

// A new layout put on the line at once (the customizer's OK and Reset) leaves what moving each
// of its controls to its index in turn leaves: orders whole or partial, longer than the line,
// with controls that are not on it or named twice, on a toolbar too short for all of them.
TEST_F(ToolBarBatchTest, NewOrderAtOnceLeavesWhatMovesOneByOneLeave) {
  struct TOrderCase {
    const char* Name;
    std::function<std::vector<TControl*>(const std::vector<TControl*>& Line, TControl* Off)> Order;
  };
  const std::vector<TOrderCase> Cases = {
      {"reversed", [](const std::vector<TControl*>& L, TControl*) { return std::vector<TControl*>(L.rbegin(), L.rend()); }},
      {"the last three first",
       [](const std::vector<TControl*>& L, TControl*) { return std::vector<TControl*>(L.end() - 3, L.end()); }},
      {"every other one",
       [](const std::vector<TControl*>& L, TControl*) {
         std::vector<TControl*> V;
         for (size_t I = 1; I < L.size(); I += 2) V.push_back(L[I]);
         return V;
       }},
      {"unchanged", [](const std::vector<TControl*>& L, TControl*) { return L; }},
      {"empty", [](const std::vector<TControl*>&, TControl*) { return std::vector<TControl*>(); }},
      {"longer than the line",
       [](const std::vector<TControl*>& L, TControl*) {
         std::vector<TControl*> V(L.rbegin(), L.rend());
         V.insert(V.end(), L.begin(), L.end());
         return V;
       }},
      {"one not on the line",
       [](const std::vector<TControl*>& L, TControl* Off) {
         std::vector<TControl*> V(L.rbegin(), L.rend());
         V.insert(V.begin() + 2, Off);
         return V;
       }},
      {"one named twice",
       [](const std::vector<TControl*>& L, TControl*) {
         std::vector<TControl*> V(L.rbegin(), L.rend());
         V.insert(V.begin() + 1, V[4]);
         return V;
       }},
  };
  for (const TOrderCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    std::string Layouts[2];
    for (int AtOnce = 0; AtOnce < 2; ++AtOnce) {
      SetUp();
      Made.clear();
      for (int I = 0; I < 16; ++I) {
        if (I % 5 == 4) Separator(1000 + I);
        else Button(1000 + I, 20 + I % 4 * 9, I != 7);
      }
      RowGives(250);
      TControl* Off = Button(2000);
      Off->SetParent(nullptr);
      const std::vector<TControl*> Order = Case.Order(Arranged(), Off);
      TB->DisableAlign();
      if (AtOnce) {
        TB->MoveArrangedControls(Order);
      } else {
        const size_t Count = std::min(Order.size(), static_cast<size_t>(TB->GetArrangedCount()));
        for (size_t I = 0; I < Count; ++I) {
          const Integer At = TB->IndexOfArrangedControl(Order[I]);
          if (At >= 0 && At != static_cast<Integer>(I)) TB->MoveArrangedControl(At, static_cast<Integer>(I));
        }
      }
      TB->EnableAlign();
      Layouts[AtOnce] = Described(TB, Made);
    }
    EXPECT_EQ(Layouts[1], Layouts[0]);
  }
}

// Random runs of adds (at the end, the start or between), removals, moves in the line, shows and
// hides and widths given by the row, some of them gathered in batches, across widths where the
// controls overflow: after every step outside a batch the toolbar shows what a fresh toolbar
// arranged from scratch with the same controls shows.
TEST_F(ToolBarBatchTest, EveryStepShowsWhatAFreshToolBarShows) {
  for (unsigned Seed = 1; Seed <= 24; ++Seed) {
    SetUp();
    Made.clear();
    std::mt19937 Random(Seed);
    const auto Pick = [&](int N) { return static_cast<int>(Random() % static_cast<unsigned>(N)); };
    bool InBatch = false;
    std::string Steps;
    const auto OnToolBar = [&] {
      std::vector<TControl*> V;
      for (TControl* C : Made)
        if (C->GetParent() == TB) V.push_back(C);
      return V;
    };
    for (int Step = 0; Step < 60; ++Step) {
      const int Op = Pick(12);
      const std::vector<TControl*> On = OnToolBar();
      if (Op <= 2) {
        // Past every control, before every one, or anywhere in the line.
        const Integer Left = Op == 0 ? 100000 + Step : Op == 1 ? 0 : Pick(700);
        Button(Left, 10 + Pick(60), Pick(8) != 0);
        Steps += "add " + std::to_string(Left) + "; ";
      } else if (Op == 3) {
        Separator(Pick(2) ? 100000 + Step : Pick(700));
        Steps += "separator; ";
      } else if (Op == 4 && !On.empty()) {
        On[static_cast<size_t>(Pick(static_cast<int>(On.size())))]->SetParent(nullptr);
        Steps += "remove; ";
      } else if (Op == 5 && TB->GetArrangedCount() > 1) {
        const Integer N = TB->GetArrangedCount();
        TB->MoveArrangedControl(Pick(N), Pick(N));
        Steps += "move; ";
      } else if (Op == 6 && !On.empty()) {
        TControl* C = On[static_cast<size_t>(Pick(static_cast<int>(On.size())))];
        C->SetVisible(!C->GetVisible());
        Steps += "show/hide; ";
      } else if (Op == 7 || Op == 8) {
        RowGives(40 + Pick(660));
        Steps += "width " + std::to_string(TB->GetWidth()) + "; ";
      } else if (Op == 9 || Op == 10) {
        if (InBatch) TB->EnableAlign();
        else TB->DisableAlign();
        InBatch = !InBatch;
        Steps += InBatch ? "begin; " : "end; ";
      }
      if (InBatch) continue;
      const std::string Live = Described(TB, Made), Fresh = ArrangedFromScratch(TB, Made);
      EXPECT_EQ(Live, Fresh) << "seed " << Seed << ", after: " << Steps;
      if (Live != Fresh) break;  // the next run, not the same difference again
    }
    if (InBatch) {
      TB->EnableAlign();
      EXPECT_EQ(Described(TB, Made), ArrangedFromScratch(TB, Made)) << "seed " << Seed << ", after: " << Steps;
    }
  }
}

}  // namespace
