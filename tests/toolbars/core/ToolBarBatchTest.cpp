// Controls added, removed and moved while the toolbar's alignment is held off are arranged once,
// when it is enabled again, and leave the layout the same changes leave made one at a time.
#include "tests/toolbars/core/ToolBarFixture.h"

#include <functional>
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

}  // namespace
