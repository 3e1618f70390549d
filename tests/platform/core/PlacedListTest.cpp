// The list that keeps each item's place (an owner's components, a parent's children, a menu's
// items) against a plain vector: after every step every element, index, place and walk agrees, and
// the list's own invariant holds, with sizes crossing the room kept at the front and the holes
// closed late both ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/core/PlacedList.h"

namespace {

struct TItem {
  int Id = 0;
  size_t Slot = 0;
};
struct TItemSlot {
  static size_t& Of(TItem* I) { return I->Slot; }
};
using TList = TPlacedList<TItem, TItemSlot>;

class TModel {
 public:
  TItem* Make() {
    Pool_.push_back(std::make_unique<TItem>());
    Pool_.back()->Id = static_cast<int>(Pool_.size());
    return Pool_.back().get();
  }
  // Every element and every question against the plain vector, and the invariant.
  void Check(const std::string& Step) const {
    SCOPED_TRACE(Step + " at size " + std::to_string(Ref.size()));
    List.CheckInvariants();
    ASSERT_EQ(List.Size(), Ref.size());
    EXPECT_EQ(List.Empty(), Ref.empty());
    if (!Ref.empty()) {
      EXPECT_EQ(List.Front(), Ref.front());
      EXPECT_EQ(List.Back(), Ref.back());
    }
    EXPECT_EQ(List.ToVector(), Ref);
    for (size_t I = 0; I < Ref.size(); ++I) {
      ASSERT_EQ(List[I], Ref[I]) << I;
      ASSERT_EQ(List.IndexOf(Ref[I]), I);
      ASSERT_TRUE(List.Contains(Ref[I]));
      ASSERT_EQ(List.Find(Ref[I]), static_cast<long>(I));
    }
    for (const auto& P : Pool_)
      if (std::find(Ref.begin(), Ref.end(), P.get()) == Ref.end()) {
        ASSERT_FALSE(List.Contains(P.get())) << P->Id;
        ASSERT_EQ(List.Find(P.get()), -1) << P->Id;
      }
    EXPECT_FALSE(List.Contains(nullptr));
  }
  void PushBack() {
    TItem* I = Make();
    List.PushBack(I);
    Ref.push_back(I);
  }
  void Insert(size_t At) {
    TItem* I = Make();
    List.Insert(At, I);
    Ref.insert(Ref.begin() + static_cast<std::ptrdiff_t>(std::min(At, Ref.size())), I);
  }
  void RemoveAt(size_t At) {
    TItem* I = Ref[At];
    EXPECT_TRUE(List.Remove(I));
    Ref.erase(Ref.begin() + static_cast<std::ptrdiff_t>(At));
    EXPECT_FALSE(List.Remove(I));
  }
  TList List;
  std::vector<TItem*> Ref;

 private:
  std::vector<std::unique_ptr<TItem>> Pool_;
};

TEST(PlacedList, AgreesWithAPlainVectorAtEveryElementAfterEveryStep) {
  // Sizes about the room at the front (given back past 16 places and past the list's size) and
  // about the holes, each crossed growing and shrinking.
  const size_t Sizes[] = {1, 2, 15, 16, 17, 18, 32, 33, 34, 65};
  struct TCase {
    const char* Name;
    // Grows the list from empty to the size, one step at a time.
    std::function<void(TModel&, size_t)> Grow;
    // Shrinks it to empty, one step at a time.
    std::function<void(TModel&)> Shrink;
  };
  const TCase Cases[] = {
      {"added at the back, taken from the back", [](TModel& M, size_t) { M.PushBack(); },
       [](TModel& M) { M.RemoveAt(M.Ref.size() - 1); }},
      {"added at the back, taken from the front", [](TModel& M, size_t) { M.PushBack(); },
       [](TModel& M) { M.RemoveAt(0); }},
      {"added at the front, taken from the front", [](TModel& M, size_t) { M.Insert(0); },
       [](TModel& M) { M.RemoveAt(0); }},
      {"added at the front, taken from the middle", [](TModel& M, size_t) { M.Insert(0); },
       [](TModel& M) { M.RemoveAt(M.Ref.size() / 2); }},
      {"added in the middle, taken every other one first",
       [](TModel& M, size_t) { M.Insert(M.Ref.size() / 2); },
       [](TModel& M) { M.RemoveAt(M.Ref.size() > 2 ? 1 + (M.Ref.size() - 2) % 2 : 0); }},
      {"added past the end, taken second from the back",
       [](TModel& M, size_t) { M.Insert(M.Ref.size() + 3); },
       [](TModel& M) { M.RemoveAt(M.Ref.size() >= 2 ? M.Ref.size() - 2 : 0); }},
  };
  for (const TCase& C : Cases)
    for (size_t N : Sizes) {
      SCOPED_TRACE(std::string(C.Name) + ", size " + std::to_string(N));
      TModel M;
      for (size_t I = 0; I < N; ++I) {
        C.Grow(M, I);
        M.Check("grown");
        if (HasFatalFailure()) return;
      }
      // Back up from the size and past it again, then empty.
      for (size_t I = 0; I < 3 && !M.Ref.empty(); ++I) {
        C.Shrink(M);
        M.Check("shrunk below");
      }
      for (size_t I = 0; I < 3; ++I) {
        C.Grow(M, I);
        M.Check("grown past");
      }
      while (!M.Ref.empty()) {
        C.Shrink(M);
        M.Check("shrunk");
        if (HasFatalFailure()) return;
      }
      M.PushBack();
      M.Check("used again when empty");
    }
}

TEST(PlacedList, RandomStepsAgreeWithAPlainVector) {
  for (unsigned Seed = 1; Seed <= 20; ++Seed) {
    SCOPED_TRACE("seed " + std::to_string(Seed));
    std::mt19937 R(Seed);
    TModel M;
    // The list's size wanders between empty and about 80 places.
    for (int Step = 0; Step < 400; ++Step) {
      const size_t N = M.Ref.size();
      const unsigned What = R() % 10;
      if (N == 0 || (What < 5 && N < 80)) {
        if (What % 3 == 0) M.Insert(0);
        else if (What % 3 == 1) M.PushBack();
        else M.Insert(N ? R() % (N + 1) : 0);
      } else if (What < 7) {
        M.RemoveAt(R() % N);
      } else if (What < 9) {
        M.RemoveAt(What == 7 ? 0 : N - 1);
      } else {
        // A read between removals closes the holes.
        (void)M.List[R() % N];
      }
      M.Check("step " + std::to_string(Step));
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
