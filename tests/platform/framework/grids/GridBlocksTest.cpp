// The block sequence under the grid's rows and row heights, against a plain vector doing the
// same operations, and the string grid's row handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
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
    if (Step % 25 == 0) Check(Step);
  }
  Check(-1);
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
