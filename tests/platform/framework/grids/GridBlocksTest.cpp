// The block sequence under the grid's rows and row heights, against a plain vector doing the
// same operations, and the string grid's row handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "platform/framework/GridBlocks.h"
#include "platform/framework/Grids.h"

namespace {

constexpr size_t B = 512;  // the block list's block size

// Every prefix sum of a summed list against the reference's.
template <bool Summed>
testing::AssertionResult PrefixesAsVector(const TBlockList<int, Summed>& L, const std::vector<int>& V) {
  if constexpr (Summed) {
    int64_t Sum = 0;
    for (size_t i = 0; i <= V.size(); ++i) {
      if (L.Prefix(i) != Sum) return testing::AssertionFailure() << "prefix " << i << " of " << V.size();
      if (i < V.size()) Sum += std::max(V[i], 0);
    }
  }
  return testing::AssertionSuccess();
}

// The list against the reference at every index: size, each element (read the way the grid
// reads it, in order and back to front, so that the remembered block is both right and wrong),
// and for a summed list every prefix sum; a writable list also answers Ref and Direct.
template <bool Summed>
testing::AssertionResult SameAsVector(TBlockList<int, Summed>& L, const std::vector<int>& V, bool EveryRoad = true) {
  if (L.Size() != V.size()) return testing::AssertionFailure() << "size " << L.Size() << ", want " << V.size();
  for (size_t i = 0; i < V.size(); ++i)
    if (L.Get(i) != V[i]) return testing::AssertionFailure() << "element " << i << " of " << V.size();
  if (!EveryRoad) return PrefixesAsVector(L, V);
  for (size_t i = V.size(); i-- > 0;)
    if (L.Get(i) != V[i]) return testing::AssertionFailure() << "element " << i << " of " << V.size() << " read backwards";
  if constexpr (Summed) {
    if (auto R = PrefixesAsVector(L, V); !R) return R;
  } else {
    for (size_t i = 0; i < V.size(); ++i) {
      if (L.Ref(i) != V[i]) return testing::AssertionFailure() << "Ref " << i << " of " << V.size();
      if (const int* D = L.Direct(i); D && *D != V[i]) return testing::AssertionFailure() << "Direct " << i << " of " << V.size();
    }
  }
  if (L.Flatten() != V) return testing::AssertionFailure() << "flattened";
  return testing::AssertionSuccess();
}

// The marks against a plain vector of flags at every row and past the end: the count, each
// mark, the rank of every row and the row of every shown rank.
testing::AssertionResult SameAsFlags(const TRowMask& M, const std::vector<bool>& V) {
  size_t Hidden = 0;
  for (bool F : V) Hidden += F;
  if (M.Count() != Hidden) return testing::AssertionFailure() << "count " << M.Count() << ", want " << Hidden;
  if (M.Any() != (Hidden != 0)) return testing::AssertionFailure() << "any";
  size_t Before = 0, Shown = 0;
  for (size_t i = 0; i < V.size() + 130; ++i) {
    const bool F = i < V.size() && V[i];
    if (M.Test(i) != F) return testing::AssertionFailure() << "row " << i << " of " << V.size();
    if (M.Rank(i) != Before) return testing::AssertionFailure() << "rank " << i << " of " << V.size();
    if (!F) {
      if (M.Select(Shown) != i) return testing::AssertionFailure() << "select " << Shown << " of " << V.size();
      ++Shown;
    }
    Before += F;
  }
  return testing::AssertionSuccess();
}

TEST(GridBlocks, RandomEditsMatchAPlainVector) {
  TBlockList<int, true> L;
  std::vector<int> V;
  std::mt19937 Rng(7);
  // Every element and prefix sum after every step; the lists grow to tens of thousands here, so
  // the other roads of reading are left to the boundary tables below.
  auto Check = [&](int Step) { ASSERT_TRUE(SameAsVector(L, V, false)) << "step " << Step; };
  for (int Step = 0; Step < 3000; ++Step) {
    const size_t N = V.size();
    const size_t At = N ? Rng() % (N + 1) : 0;
    switch (Rng() % 6) {
      case 0: {  // insert, sometimes many (crossing block sizes)
        const size_t Count = Rng() % 4 == 0 ? 1 + Rng() % 2000 : 1 + Rng() % 5;
        const int Val = static_cast<int>(Rng() % 50);
        L.Insert(At, Count, Val);
        V.insert(V.begin() + static_cast<ptrdiff_t>(At), Count, Val);
        break;
      }
      case 1: {
        if (!N) break;
        const size_t Count = 1 + Rng() % (Rng() % 4 == 0 ? 1500 : 4);
        const size_t From = At == N ? N - 1 : At;
        L.Erase(From, Count);
        V.erase(V.begin() + static_cast<ptrdiff_t>(From),
                V.begin() + static_cast<ptrdiff_t>(std::min(N, From + Count)));
        break;
      }
      case 2:
        if (N) {
          const size_t I = Rng() % N;
          const int Val = static_cast<int>(Rng() % 100);
          L.Set(I, Val);
          V[I] = Val;
        }
        break;
      case 3:
        if (N) {
          const size_t A = Rng() % N, B = Rng() % N;
          L.Swap(A, B);
          std::swap(V[A], V[B]);
        }
        break;
      case 4:
        if (N) {
          const size_t F = Rng() % N, T = Rng() % N;
          L.Move(F, T);
          const int Val = V[F];
          V.erase(V.begin() + static_cast<ptrdiff_t>(F));
          V.insert(V.begin() + static_cast<ptrdiff_t>(T), Val);
        }
        break;
      case 5:
        if (Rng() % 20 == 0) {
          L.Assign(V);
        }
        break;
    }
    Check(Step);
  }
  EXPECT_EQ(L.Flatten(), V);
}

// Making room for many rows at the end (a grid's row count set high) builds the blocks at once;
// the list must read, sum and edit afterwards as if the elements came one by one.
TEST(GridBlocks, LargeAppendsMatchAPlainVector) {
  struct Case {
    size_t Before, Count;
  };
  const Case Cases[] = {{0, 513}, {0, 1024}, {0, 5000}, {1, 1500}, {511, 513}, {512, 513},
                        {700, 2048}, {1500, 100000}, {2000, 1}, {100, 600}};
  for (const Case& K : Cases) {
    TBlockList<int, true> L;
    std::vector<int> V;
    for (size_t i = 0; i < K.Before; ++i) {
      L.Insert(L.Size(), 1, static_cast<int>(i % 7));
      V.push_back(static_cast<int>(i % 7));
    }
    if (!V.empty()) {
      EXPECT_EQ(L.Get(V.size() - 1), V.back());  // counts current before the append
    }
    L.Resize(K.Before + K.Count, 3);
    V.resize(K.Before + K.Count, 3);
    // Then edits in the middle and at the end, which need the counts refreshed.
    const size_t Mid = V.size() / 2;
    L.Insert(Mid, 3, 9);
    V.insert(V.begin() + static_cast<ptrdiff_t>(Mid), 3, 9);
    L.Erase(1, 2);
    V.erase(V.begin() + 1, V.begin() + 3);
    L.Insert(L.Size(), 600, 5);
    V.insert(V.end(), 600, 5);
    ASSERT_EQ(L.Size(), V.size()) << K.Before << "+" << K.Count;
    for (size_t i = 0; i < V.size(); ++i) ASSERT_EQ(L.Get(i), V[i]) << K.Before << "+" << K.Count << " at " << i;
    for (size_t i : {size_t(0), size_t(1), V.size() / 3, V.size() - 1, V.size()})
      ASSERT_EQ(L.Prefix(i), std::accumulate(V.begin(), V.begin() + static_cast<ptrdiff_t>(i), int64_t(0)))
          << K.Before << "+" << K.Count << " prefix " << i;
    EXPECT_EQ(L.Flatten(), V);
  }
}

// Sizes across each block boundary, both ways, by every road that changes a length: the list
// is grown to a size at once, by one at a time or from a flat vector, then elements go in and
// out one at a time at the front, in the middle, just before the end and at the end until the
// size has crossed the boundaries around it up and back down; after every step every element,
// every prefix sum and the size are compared with a plain vector doing the same. Then one walk
// up from nothing past three blocks and back down, one element at a time.
template <bool Summed>
void CrossBoundaries() {
  enum TGrow { AtOnce, OneByOne, FromVector };
  const size_t Sizes[] = {B - 1, B, B + 1, 2 * B - 1, 2 * B, 2 * B + 1, 3 * B - 1, 3 * B, 3 * B + 1};
  for (TGrow Grow : {AtOnce, OneByOne, FromVector})
    for (size_t Size : Sizes)
      for (int Where = 0; Where < 4; ++Where) {
        SCOPED_TRACE(testing::Message() << "grown " << Grow << " to " << Size << ", edits at " << Where);
        TBlockList<int, Summed> L;
        std::vector<int> V(Size);
        for (size_t i = 0; i < Size; ++i) V[i] = static_cast<int>(i % 13) - 2;  // some below zero
        if (Grow == AtOnce) {
          L.Resize(Size, 0);
          for (size_t i = 0; i < Size; ++i) L.Set(i, V[i]);
        } else if (Grow == OneByOne) {
          for (size_t i = 0; i < Size; ++i) L.Insert(i, 1, V[i]);
        } else {
          L.Assign(V);
        }
        ASSERT_TRUE(SameAsVector(L, V));
        auto At = [&](size_t N) -> size_t {
          switch (Where) {
            case 0: return 0;
            case 1: return N / 2;
            case 2: return N ? N - 1 : 0;
            default: return N;
          }
        };
        // Up past the sizes above, then down past those below.
        for (size_t k = 0; k < 3; ++k) {
          const size_t P = At(V.size());
          const int X = 1000 + static_cast<int>(k);
          L.Insert(P, 1, X);
          V.insert(V.begin() + static_cast<ptrdiff_t>(P), X);
          ASSERT_TRUE(SameAsVector(L, V)) << "after inserting at " << P;
        }
        while (V.size() + 3 > Size && !V.empty()) {
          const size_t P = std::min(At(V.size()), V.size() - 1);
          L.Erase(P, 1);
          V.erase(V.begin() + static_cast<ptrdiff_t>(P));
          ASSERT_TRUE(SameAsVector(L, V)) << "after erasing at " << P;
        }
      }
  for (size_t Where : {size_t(0), size_t(1), size_t(2)}) {
    SCOPED_TRACE(testing::Message() << "walk with edits at " << Where);
    TBlockList<int, Summed> L;
    std::vector<int> V;
    auto At = [&](size_t N) { return Where == 0 ? N : Where == 1 ? N / 2 : N / 3; };
    for (size_t k = 0; k <= 3 * B + 1; ++k) {
      const size_t P = At(V.size());
      L.Insert(P, 1, static_cast<int>(k % 11) - 3);
      V.insert(V.begin() + static_cast<ptrdiff_t>(P), static_cast<int>(k % 11) - 3);
      ASSERT_TRUE(SameAsVector(L, V)) << "after inserting at " << P;
    }
    while (!V.empty()) {
      const size_t P = std::min(At(V.size()), V.size() - 1);
      L.Erase(P, 1);
      V.erase(V.begin() + static_cast<ptrdiff_t>(P));
      ASSERT_TRUE(SameAsVector(L, V)) << "after erasing at " << P;
    }
  }
}
TEST(GridBlocks, EveryElementMatchesAcrossEachBlockBoundary) {
  CrossBoundaries<true>();
  CrossBoundaries<false>();
}

// One change to a list of a boundary size, then every element read: the shapes a grid meets (a
// row count set at once, then a row inserted near the end, moved, exchanged or removed).
TEST(GridBlocks, OneChangeAtABoundarySizeThenEveryElementRead) {
  struct Case {
    const char* What;
    size_t Size;
    std::function<void(TBlockList<int, false>&, std::vector<int>&)> Change;
  };
  auto Insert = [](size_t P, size_t N) {
    return [P, N](TBlockList<int, false>& L, std::vector<int>& V) {
      L.Insert(P, N, -7);
      V.insert(V.begin() + static_cast<ptrdiff_t>(P), N, -7);
    };
  };
  auto Move = [](size_t F, size_t T) {
    return [F, T](TBlockList<int, false>& L, std::vector<int>& V) {
      L.Move(F, T);
      const int X = V[F];
      V.erase(V.begin() + static_cast<ptrdiff_t>(F));
      V.insert(V.begin() + static_cast<ptrdiff_t>(T), X);
    };
  };
  auto MoveMany = [](size_t F, size_t N, size_t T) {
    return [F, N, T](TBlockList<int, false>& L, std::vector<int>& V) {
      L.Move(F, N, T);
      std::vector<int> Run(V.begin() + static_cast<ptrdiff_t>(F), V.begin() + static_cast<ptrdiff_t>(F + N));
      V.erase(V.begin() + static_cast<ptrdiff_t>(F), V.begin() + static_cast<ptrdiff_t>(F + N));
      V.insert(V.begin() + static_cast<ptrdiff_t>(std::min(T, V.size())), Run.begin(), Run.end());
    };
  };
  auto Swap = [](size_t A, size_t C) {
    return [A, C](TBlockList<int, false>& L, std::vector<int>& V) {
      L.Swap(A, C);
      std::swap(V[A], V[C]);
    };
  };
  auto Erase = [](size_t P, size_t N) {
    return [P, N](TBlockList<int, false>& L, std::vector<int>& V) {
      L.Erase(P, N);
      V.erase(V.begin() + static_cast<ptrdiff_t>(P), V.begin() + static_cast<ptrdiff_t>(P + N));
    };
  };
  const Case Cases[] = {
      {"a row inserted at 1,000 of 1,024", 2 * B, Insert(1000, 1)},
      {"a row inserted at 1,023 of 1,024", 2 * B, Insert(2 * B - 1, 1)},
      {"a row inserted at 1,500 of 1,536", 3 * B, Insert(1500, 1)},
      {"a row inserted at 600 of 1,024", 2 * B, Insert(600, 1)},
      {"a row inserted at 10 of 512", B, Insert(10, 1)},
      {"512 rows inserted at 1,000 of 1,024", 2 * B, Insert(1000, B)},
      {"513 rows inserted at 1,000 of 1,024", 2 * B, Insert(1000, B + 1)},
      {"the first row moved last of 1,024", 2 * B, Move(0, 2 * B - 1)},
      {"the last row moved first of 1,024", 2 * B, Move(2 * B - 1, 0)},
      {"row 600 moved to 1,000 of 1,536", 3 * B, Move(600, 1000)},
      {"ten rows moved from 0 to 1,020 of 1,024", 2 * B, MoveMany(0, 10, 1014)},
      {"ten rows moved from 1,014 to 3 of 1,024", 2 * B, MoveMany(1014, 10, 3)},
      {"rows 0 and 1,023 exchanged", 2 * B, Swap(0, 2 * B - 1)},
      // Two whole blocks emptied by one removal, with no block after them to take in.
      {"every row of 1,024 removed", 2 * B, Erase(0, 2 * B)},
      {"the last 1,024 rows of 1,536 removed", 3 * B, Erase(B, 2 * B)},
  };
  for (const Case& K : Cases) {
    TBlockList<int, false> L;
    L.Resize(K.Size, 0);
    std::vector<int> V(K.Size, 0);
    for (size_t i = 0; i < K.Size; ++i) L.Ref(i) = V[i] = static_cast<int>(i);
    K.Change(L, V);
    // The first read after the change is the last row: a walk in order comes later.
    if (!V.empty()) ASSERT_EQ(L.Get(V.size() - 1), V.back()) << K.What;
    EXPECT_TRUE(SameAsVector(L, V)) << K.What;
  }
}

TEST(GridBlocks, ExtractAndMergeInOnePass) {
  TBlockList<int, true> L;
  std::vector<int> V(3000);
  std::iota(V.begin(), V.end(), 0);
  L.Assign(V);
  std::vector<int> Every, Out;
  for (int i = 1; i < 3000; i += 2) Every.push_back(i);
  Every.push_back(5000);  // beyond the end: skipped
  L.ExtractSorted(Every, &Out);
  ASSERT_EQ(L.Size(), 1500u);
  EXPECT_EQ(L.Get(700), 1400);
  EXPECT_EQ(Out.size(), 1500u);
  EXPECT_EQ(L.Prefix(3), 0 + 2 + 4);
  Every.pop_back();
  L.MergeSorted(Every, Out, -1);
  EXPECT_EQ(L.Flatten(), V);
  // Places beyond the old elements take the fill value.
  L.MergeSorted(std::vector<int>{3005}, std::vector<int>{7}, -1);
  EXPECT_EQ(L.Size(), 3006u);
  EXPECT_EQ(L.Get(3001), -1);
  EXPECT_EQ(L.Get(3005), 7);
}

TEST(GridBlocks, StringGridRowsMoveAsHandles) {
  TStringGrid G(nullptr);
  G.SetColCount(3);
  G.SetRowCount(6);
  for (int r = 0; r < 6; ++r) G.SetCells(1, r, "r" + std::to_string(r));
  G.SetRowHeights(2, 40);
  G.InsertStoredRows(1, 2);
  G.InsertRowExtents(1, 2);
  EXPECT_EQ(G.GetCells(1, 1), "");
  EXPECT_EQ(G.GetCells(1, 4), "r2");
  EXPECT_EQ(G.GetRowHeights(4), 40);
  EXPECT_EQ(G.RowOffset(5), 4 * G.GetDefaultRowHeight() + 40);
  G.SwapStoredRows(0, 4);
  EXPECT_EQ(G.GetCells(1, 0), "r2");
  TStringGrid::TRowRef R = G.TakeStoredRow(0);
  EXPECT_EQ(G.GetCells(1, 0), "");
  EXPECT_EQ(TStringGrid::RowText(R, 1), "r2");
  G.PutStoredRow(7, R);
  EXPECT_EQ(G.GetCells(1, 7), "r2");
  G.DeleteStoredRows(2, 3);
  EXPECT_EQ(G.GetCells(1, 2), "r3");
  G.InsertStoredCols(1, 1);
  EXPECT_EQ(G.GetCells(2, 2), "r3");
  G.DeleteStoredCols(0, 2);
  EXPECT_EQ(G.GetCells(0, 2), "r3");
  // A row's storage is as wide as the grid from its first write.
  G.SetCells(0, 9, "x");
  G.SetCells(2, 9, "y");
  EXPECT_EQ(G.GetCells(2, 9), "y");
  EXPECT_THROW(G.GetCells(-1, 0), EInvalidGridOperation);
}

// The marks of rows out of view, against a plain vector of flags: rank and select answer the
// same as counting, across word and group boundaries and through inserts, erases and moves.
TEST(GridBlocks, RowMaskMatchesAPlainVectorOfFlags) {
  TRowMask M;
  std::vector<bool> V;
  std::mt19937 Rng(11);
  auto Flag = [&](size_t I) { return I < V.size() && V[I]; };
  auto Check = [&](int Step) {
    size_t Hidden = 0;
    for (bool B : V) Hidden += B;
    ASSERT_EQ(M.Count(), Hidden) << Step;
    size_t Before = 0, Shown = 0;
    for (size_t i = 0; i <= V.size() + 70; ++i) {
      if (i % 7 == 0 || i + 2 > V.size()) { ASSERT_EQ(M.Rank(i), Before) << Step << " rank " << i; }
      ASSERT_EQ(M.Test(i), Flag(i)) << Step << " " << i;
      if (!Flag(i)) {
        if (Shown % 5 == 0 || i + 70 > V.size()) { ASSERT_EQ(M.Select(Shown), i) << Step << " select " << Shown; }
        ++Shown;
      }
      Before += Flag(i);
    }
  };
  for (int Step = 0; Step < 1500; ++Step) {
    const size_t N = V.size() + 100;
    const size_t At = Rng() % N;
    switch (Rng() % 6) {
      case 0:
      case 1: {
        const size_t Count = 1 + Rng() % (Rng() % 3 ? 3 : 700);
        for (size_t i = At; i < At + Count; ++i) {
          M.Set(i);
          if (V.size() <= i) V.resize(i + 1);
          V[i] = true;
        }
        break;
      }
      case 2:
        M.Reset(At);
        if (At < V.size()) V[At] = false;
        break;
      case 3: {
        const size_t Count = 1 + Rng() % (Rng() % 3 ? 3 : 600);
        M.Insert(At, Count);
        if (At < V.size()) V.insert(V.begin() + static_cast<ptrdiff_t>(At), Count, false);
        break;
      }
      case 4: {
        const size_t Count = 1 + Rng() % (Rng() % 3 ? 3 : 600);
        M.Erase(At, Count);
        if (At < V.size())
          V.erase(V.begin() + static_cast<ptrdiff_t>(At), V.begin() + static_cast<ptrdiff_t>(std::min(V.size(), At + Count)));
        break;
      }
      case 5: {
        if (V.empty()) break;
        const size_t F = Rng() % V.size(), T = Rng() % V.size();
        M.Move(F, T);
        const bool B = V[F];
        V.erase(V.begin() + static_cast<ptrdiff_t>(F));
        V.insert(V.begin() + static_cast<ptrdiff_t>(T), B);
        break;
      }
    }
    ASSERT_TRUE(SameAsFlags(M, V)) << "step " << Step;
  }
  Check(-1);
}

// The hidden-row marks against a plain vector of flags at every row, after every step: sizes
// across each word and group of words, both ways, with rows hidden at the front, in the middle,
// at the end and every third; each step inserts, erases, moves or exchanges one row.
TEST(GridBlocks, RowMaskMatchesAtEveryRowAcrossEachBoundary) {
  const size_t Sizes[] = {63, 64, 65, B - 1, B, B + 1, 2 * B - 1, 2 * B, 2 * B + 1, 3 * B - 1, 3 * B, 3 * B + 1};
  enum TPattern { First, Middle, Last, EveryThird };
  for (size_t Size : Sizes)
    for (TPattern Pattern : {First, Middle, Last, EveryThird})
      for (int Op = 0; Op < 4; ++Op) {
        SCOPED_TRACE(testing::Message() << Size << " rows, hidden " << Pattern << ", step " << Op);
        TRowMask M;
        std::vector<bool> V(Size);
        for (size_t i = 0; i < Size; ++i)
          V[i] = Pattern == First ? i == 0 : Pattern == Middle ? i == Size / 2 : Pattern == Last ? i + 1 == Size : i % 3 == 2;
        for (size_t i = 0; i < Size; ++i)
          if (V[i]) M.Set(i);
        ASSERT_TRUE(SameAsFlags(M, V));
        for (int k = 0; k < 8; ++k) {
          // Rows near the end, where a size crosses a word or a group of words.
          const size_t N = V.size(), P = N > 2 ? N - 2 : 0;
          if (Op == 0) {  // grows by rows inserted, then shrinks
            if (k < 3) {
              M.Insert(P, 1);
              V.insert(V.begin() + static_cast<ptrdiff_t>(P), false);
            } else if (N) {
              M.Erase(P, 1);
              V.erase(V.begin() + static_cast<ptrdiff_t>(P));
            }
          } else if (Op == 1) {  // grows by hidden rows added at the end, then shrinks from the front
            if (k < 3) {
              M.Set(N);
              V.push_back(true);
            } else if (N) {
              M.Erase(0, 1);
              V.erase(V.begin());
            }
          } else if (Op == 2 && N) {  // the first row moved last and back
            const size_t F = k % 2 ? N - 1 : 0, T = k % 2 ? 0 : N - 1;
            M.Move(F, T);
            const bool X = V[F];
            V.erase(V.begin() + static_cast<ptrdiff_t>(F));
            V.insert(V.begin() + static_cast<ptrdiff_t>(T), X);
          } else if (N) {  // rows across a boundary exchanged, then one shown
            const size_t A = k, C = N - 1 - k % N;
            M.Swap(A, C);
            const bool X = V[A];
            V[A] = V[C];
            V[C] = X;
            M.Reset(A);
            V[A] = false;
          }
          ASSERT_TRUE(SameAsFlags(M, V)) << "after step " << k;
        }
      }
}

// The string grid's row store against a table of texts, every row read after every step: rows
// stored and rows not yet stored (a grid of empty rows), at sizes across each block boundary.
TEST(GridBlocks, StringGridRowsReadRightAfterEveryStepAcrossEachBoundary) {
  using TModel = std::vector<std::string>;
  using TStep = std::function<void(TStringGrid&, TModel&)>;
  auto Write = [](int From, int To) -> TStep {  // one row at a time, the row count grown with it
    return [From, To](TStringGrid& G, TModel& M) {
      for (int r = From; r < To; ++r) {
        if (G.GetRowCount() <= r) G.SetRowCount(r + 1);
        G.SetCells(1, r, "r" + std::to_string(r));
        if (M.size() <= static_cast<size_t>(r)) M.resize(static_cast<size_t>(r) + 1);
        M[static_cast<size_t>(r)] = "r" + std::to_string(r);
      }
    };
  };
  auto Move = [](int F, int T) -> TStep {
    return [F, T](TStringGrid& G, TModel& M) {
      G.MoveRow(F, T);
      M.resize(std::max(M.size(), static_cast<size_t>(std::max(F, T)) + 1));
      const std::string X = M[static_cast<size_t>(F)];
      M.erase(M.begin() + F);
      M.insert(M.begin() + T, X);
    };
  };
  auto Swap = [](int A, int C) -> TStep {
    return [A, C](TStringGrid& G, TModel& M) {
      G.SwapStoredRows(A, C);
      M.resize(std::max(M.size(), static_cast<size_t>(std::max(A, C)) + 1));
      std::swap(M[static_cast<size_t>(A)], M[static_cast<size_t>(C)]);
    };
  };
  auto Insert = [](int At, int N) -> TStep {
    return [At, N](TStringGrid& G, TModel& M) {
      G.InsertStoredRows(At, N);
      G.SetRowCount(G.GetRowCount() + N);
      if (static_cast<size_t>(At) < M.size()) M.insert(M.begin() + At, static_cast<size_t>(N), std::string());
    };
  };
  auto Delete = [](int At, int N) -> TStep {
    return [At, N](TStringGrid& G, TModel& M) {
      G.DeleteStoredRows(At, N);
      G.SetRowCount(G.GetRowCount() - N);
      if (static_cast<size_t>(At) < M.size())
        M.erase(M.begin() + At, M.begin() + std::min<ptrdiff_t>(At + N, static_cast<ptrdiff_t>(M.size())));
    };
  };
  struct Case {
    const char* What;
    int Rows;
    std::vector<TStep> Steps;
  };
  const Case Cases[] = {
      {"600 rows written one by one as the grid grows", 1, {Write(0, 600)}},
      {"1,600 rows written one by one as the grid grows", 1, {Write(0, 1600)}},
      {"600 empty rows, a row moved, then the first and last exchanged", 600, {Move(0, 300), Swap(0, 599)}},
      {"600 empty rows, a row moved down, then two exchanged", 600, {Move(100, 400), Swap(2, 598), Move(599, 0)}},
      {"1,024 written rows, one inserted at 1,000", 1024, {Write(0, 1024), Insert(1000, 1)}},
      {"1,024 rows, row 0 written, one inserted at 1,000", 1024, {Write(0, 1), Insert(1000, 1), Write(1020, 1025)}},
      {"1,536 written rows, rows inserted at 1,500 and 10", 1536, {Write(0, 1536), Insert(1500, 2), Insert(10, 1)}},
      {"513 written rows, the last deleted, then one moved", 513, {Write(0, 513), Delete(512, 1), Move(0, 511)}},
      {"1,025 written rows, two deleted at 1,000", 1025, {Write(0, 1025), Delete(1000, 2), Swap(0, 1022)}},
      {"511 written rows grown past 1,024 one by one", 511, {Write(0, 511), Write(511, 1100), Move(1099, 0)}},
  };
  for (const Case& K : Cases) {
    TStringGrid G(nullptr);
    G.SetColCount(3);
    G.SetRowCount(K.Rows);
    TModel M;
    int Step = 0;
    for (const TStep& S : K.Steps) {
      S(G, M);
      ++Step;
      const int Rows = std::max(G.GetRowCount(), static_cast<int>(M.size()));
      // The last row first: the read that meets a block list's end before any walk.
      for (int r = Rows; r-- > 0;) {
        const std::string Want = static_cast<size_t>(r) < M.size() ? M[static_cast<size_t>(r)] : std::string();
        ASSERT_EQ(G.GetCells(1, r), Want) << K.What << ", step " << Step << ", row " << r;
      }
    }
  }
}

// Rows out of view stay in the storage: displayed rows skip them for cells, heights and
// positions, and they come back with their own height.
TEST(GridBlocks, StringGridRowsOutOfViewStayInPlace) {
  TStringGrid G(nullptr);
  G.SetColCount(2);
  G.SetRowCount(8);
  for (int r = 0; r < 8; ++r) G.SetCells(1, r, "r" + std::to_string(r));
  G.SetRowHeights(3, 40);
  G.SetRowHeights(5, 50);
  EXPECT_EQ(G.HideStoredRows({2, 3, 3, 6}), 3);
  G.SetRowCount(5);
  EXPECT_EQ(G.GetCells(1, 2), "r4");
  EXPECT_EQ(G.GetCells(1, 3), "r5");
  EXPECT_EQ(G.GetCells(1, 4), "r7");
  EXPECT_EQ(G.StoredRowOf(4), 7);
  EXPECT_EQ(G.DisplayedRowOf(7), 4);
  EXPECT_EQ(G.GetRowHeights(3), 50);
  const int D = G.GetDefaultRowHeight();
  EXPECT_EQ(G.RowOffset(4), 2 * D + D + 50);
  // A height set while rows are out of view lands on the displayed row.
  G.SetRowHeights(4, 30);
  EXPECT_EQ(G.RowOffset(5), 3 * D + 50 + 30);
  G.SetCells(1, 2, "x");
  EXPECT_EQ(TStringGrid::RowText(*G.StoredRow(4), 1), "x");
  std::vector<int> Back;
  EXPECT_EQ(G.ShowStoredRows(3, 6, &Back), 2);
  EXPECT_EQ(Back, (std::vector<int>{3, 6}));
  G.SetRowCount(7);
  EXPECT_EQ(G.GetRowHeights(2), 40);
  EXPECT_EQ(G.GetCells(1, 2), "r3");
  EXPECT_EQ(G.RowOffset(7), 4 * D + 40 + 50 + 30);
  EXPECT_EQ(G.ShowStoredRows(-1, -1), 1);
  G.SetRowCount(8);
  EXPECT_EQ(G.GetCells(1, 2), "r2");
  EXPECT_EQ(G.GetRowHeights(3), 40);
}

// Cell texts of every length around what a cell holds in place (15 bytes), with zero bytes and
// bytes that are not UTF-8, written over one another and carried through every change of the
// storage, against a plain table doing the same: every text comes back byte for byte, and an
// object stays with its cell.
TEST(GridBlocks, CellTextsOfEveryLengthComeBackThroughEveryStorageChange) {
  using namespace std::string_literals;
  const std::vector<std::string> Texts = {
      "", "a", "ab", "abc", "abcd", "abcdefg", "abcdefgh", "r123456c9", "0123456789abcde", "0123456789abcdef",
      "0123456789abcdefg", std::string(1000, 'x') + "end", "\0"s, "a\0b"s, std::string(15, '\0'),
      std::string(16, '\0'), "\xFF\xFE\x80"s + std::string(12, 'z'), "\xE2\x82\xAC \xC3\xA9"};
  // One cell written with every text after every other: the stored text is the one written last.
  {
    TStringGrid G(nullptr);
    for (const std::string& A : Texts)
      for (const std::string& B : Texts) {
        G.SetCells(1, 1, A);
        G.SetCells(1, 1, B);
        ASSERT_EQ(G.GetCells(1, 1), B) << "after " << A.size() << " bytes";
        G.SetCells(1, 1, G.GetCells(1, 1));  // a text written over itself
        ASSERT_EQ(G.GetCells(1, 1), B);
      }
  }
  constexpr int Cols = 5, Rows = 40;
  TStringGrid G(nullptr);
  G.SetColCount(Cols);
  G.SetRowCount(Rows);
  std::vector<std::vector<std::string>> Model(Rows, std::vector<std::string>(Cols));
  std::vector<std::vector<TObject*>> Objects(Rows, std::vector<TObject*>(Cols, nullptr));
  TObject Marks[4];
  std::mt19937 Rng(7);
  auto Pick = [&](size_t N) { return static_cast<int>(Rng() % N); };
  // What a move does to a list: the item From goes to To, those between shift by one.
  auto MoveItem = [](auto& List, int From, int To) {
    auto Item = List[static_cast<size_t>(From)];
    List.erase(List.begin() + From);
    List.insert(List.begin() + To, Item);
  };
  auto Check = [&](const char* After) {
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Cols; ++c) {
        ASSERT_EQ(G.GetCells(c, r), Model[r][c]) << "cell " << c << "," << r << " after " << After;
        ASSERT_EQ(G.GetObjects(c, r), Objects[r][c]) << "cell " << c << "," << r << " after " << After;
      }
  };
  for (int Step = 0; Step < 600; ++Step) {
    const int Op = Pick(10);
    if (Op < 4) {
      const int c = Pick(Cols), r = Pick(Rows);
      const std::string& T = Texts[static_cast<size_t>(Pick(Texts.size()))];
      G.SetCells(c, r, T);
      Model[r][c] = T;
      if (Op == 0) {
        TObject* O = Pick(3) ? &Marks[Pick(4)] : nullptr;
        G.SetObjects(c, r, O);
        Objects[r][c] = O;
      }
      Check("a write");
    } else if (Op == 4) {  // a column moved
      const int From = Pick(Cols), To = Pick(Cols);
      G.MoveColumn(From, To);
      for (auto& Row : Model) MoveItem(Row, From, To);
      for (auto& Row : Objects) MoveItem(Row, From, To);
      Check("a column move");
    } else if (Op == 5) {  // a row moved
      const int From = Pick(Rows), To = Pick(Rows);
      G.MoveRow(From, To);
      MoveItem(Model, From, To);
      MoveItem(Objects, From, To);
      Check("a row move");
    } else if (Op == 6) {  // two rows exchanged
      const int A = Pick(Rows), B = Pick(Rows);
      G.SwapStoredRows(A, B);
      std::swap(Model[static_cast<size_t>(A)], Model[static_cast<size_t>(B)]);
      std::swap(Objects[static_cast<size_t>(A)], Objects[static_cast<size_t>(B)]);
      Check("an exchange of rows");
    } else if (Op == 7) {  // columns inserted then others deleted, the width kept
      const int At = Pick(Cols), N = 1 + Pick(2), Del = Pick(Cols);
      G.InsertStoredCols(At, N);
      G.DeleteStoredCols(Del, N);
      for (int r = 0; r < Rows; ++r) {
        auto& M = Model[static_cast<size_t>(r)];
        auto& O = Objects[static_cast<size_t>(r)];
        // A row without storage stays without it: its cells read empty either way.
        M.insert(M.begin() + At, static_cast<size_t>(N), std::string());
        M.erase(M.begin() + Del, M.begin() + std::min<int>(Del + N, static_cast<int>(M.size())));
        M.resize(Cols);
        O.insert(O.begin() + At, static_cast<size_t>(N), nullptr);
        O.erase(O.begin() + Del, O.begin() + std::min<int>(Del + N, static_cast<int>(O.size())));
        O.resize(Cols, nullptr);
      }
      Check("columns inserted and deleted");
    } else if (Op == 8) {  // a row taken out and put back elsewhere, the row there freed
      const int From = Pick(Rows), To = Pick(Rows);
      TStringGrid::TRowRef R = G.TakeStoredRow(From);
      G.PutStoredRow(To, R);
      auto V = Model[static_cast<size_t>(From)];
      auto O = Objects[static_cast<size_t>(From)];
      Model[static_cast<size_t>(From)].assign(Cols, std::string());
      Objects[static_cast<size_t>(From)].assign(Cols, nullptr);
      Model[static_cast<size_t>(To)] = V;
      Objects[static_cast<size_t>(To)] = O;
      Check("a row taken and put back");
    } else {  // rows inserted then as many deleted elsewhere
      const int At = Pick(Rows), N = 1 + Pick(3), Del = Pick(Rows);
      G.InsertStoredRows(At, N);
      G.DeleteStoredRows(Del, N);
      Model.insert(Model.begin() + At, static_cast<size_t>(N), std::vector<std::string>(Cols));
      Objects.insert(Objects.begin() + At, static_cast<size_t>(N), std::vector<TObject*>(Cols, nullptr));
      Model.erase(Model.begin() + Del, Model.begin() + Del + N);
      Objects.erase(Objects.begin() + Del, Objects.begin() + Del + N);
      Check("rows inserted and deleted");
    }
  }
  // Every object a cell holds, found where its cell is.
  int Held = 0;
  G.ForEachStoredObject([&](int c, int r, TObject* O) {
    ++Held;
    if (r < Rows && c < Cols) {
      EXPECT_EQ(Objects[static_cast<size_t>(r)][static_cast<size_t>(c)], O);
    }
  });
  int Expected = 0;
  for (const auto& Row : Objects) Expected += static_cast<int>(std::count_if(Row.begin(), Row.end(), [](TObject* O) { return O; }));
  EXPECT_EQ(Held, Expected);
}

}  // namespace
