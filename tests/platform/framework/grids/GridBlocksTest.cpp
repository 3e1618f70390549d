// The block sequence under the grid's rows and row heights, against a plain vector doing the
// same operations, and the string grid's row handles.
#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <vector>

#include "platform/framework/GridBlocks.h"
#include "platform/framework/Grids.h"

namespace {

TEST(GridBlocks, RandomEditsMatchAPlainVector) {
  TBlockList<int, true> L;
  std::vector<int> V;
  std::mt19937 Rng(7);
  auto Check = [&](int Step) {
    ASSERT_EQ(L.Size(), V.size()) << Step;
    for (size_t i = 0; i < V.size(); i += 1 + V.size() / 97) ASSERT_EQ(L.Get(i), V[i]) << Step << " " << i;
    for (size_t i : {size_t(0), V.size() / 3, V.size() / 2, V.size()}) {
      const int64_t Want = std::accumulate(V.begin(), V.begin() + static_cast<ptrdiff_t>(i), int64_t(0));
      ASSERT_EQ(L.Prefix(i), Want) << Step << " prefix " << i;
    }
  };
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
    if (Step % 50 == 0 || Step > 2950) Check(Step);
  }
  EXPECT_EQ(L.Flatten(), V);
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

}  // namespace
