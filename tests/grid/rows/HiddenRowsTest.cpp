// Rows out of view and row heights through random steps at sizes around the row store's blocks of
// 512 (and a last block's 1,024 before it splits): rows hidden one at a time, in ranges and in
// lists, shown again one at a time, in ranges and all at once, inserted, removed, moved,
// exchanged and resized. After every step the grid is compared, at every row, with a plain list of
// its rows in storage order: which are out of view, the text each holds, its height, where it is
// shown and where that puts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"

namespace {

struct TPlainRow {
  std::string Id;  // "" for a row that holds no cell
  bool Hidden = false;
  int Height = 0;
};

// The grid against the plain rows (the fixed row 0 first, never out of view).
void ExpectPlainRows(TAdvStringGrid* G, const std::vector<TPlainRow>& Rows, const std::string& Step) {
  SCOPED_TRACE(Step);
  int Hidden = 0;
  for (const TPlainRow& R : Rows) Hidden += R.Hidden;
  ASSERT_EQ(G->NumHiddenRows(), Hidden);
  ASSERT_EQ(G->GetRowCount(), static_cast<int>(Rows.size()) - Hidden);
  int Shown = 0;
  int64_t Top = 0;
  for (int Real = 0; Real < static_cast<int>(Rows.size()); ++Real) {
    const TPlainRow& R = Rows[static_cast<size_t>(Real)];
    const std::string At = "real row " + std::to_string(Real);
    ASSERT_EQ(G->IsHiddenRow(Real), R.Hidden) << At;
    ASSERT_EQ(G->GetCellByRealRow(1, Real), R.Id) << At;
    if (R.Hidden) continue;
    ASSERT_EQ(G->MapRealToDisplayRow(Real), Shown) << At;
    ASSERT_EQ(G->MapDisplayToRealRow(Shown), Real) << At;
    ASSERT_EQ(G->GetCells(1, Shown), R.Id) << At;
    ASSERT_EQ(G->GetRowHeights(Shown), R.Height) << At;
    ASSERT_EQ(G->RowOffset(Shown), Top) << At;
    Top += R.Height;
    ++Shown;
  }
  ASSERT_EQ(G->RowOffset(Shown), Top) << "past the last row";
}

TEST(HiddenRowsTest, EveryStepKeepsEachRowsPlaceTextAndHeight) {
  const struct {
    const char* Name;
    int Rows;      // records, below the fixed row
    int Stored;    // the first Stored records hold a text, the rest no cell at all
    bool Heights;  // some records given a height of their own at the start
    unsigned Seed;
  } Cases[] = {
      {"one short of a block", 510, 510, true, 1},
      {"a block", 511, 511, true, 2},
      {"one past a block", 512, 512, false, 3},
      {"one short of two blocks", 1022, 1022, true, 4},
      {"two blocks, half stored", 1023, 500, true, 5},
      {"one past two blocks", 1024, 1024, false, 6},
      {"three blocks and one", 1536, 1536, true, 7},
      {"nothing stored", 600, 0, false, 8},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto G = std::make_unique<TAdvStringGrid>(nullptr);
    const int Default = G->GetDefaultRowHeight();
    G->SetColCount(3);
    G->SetRowCount(C.Rows + 1);
    std::vector<TPlainRow> Rows(static_cast<size_t>(C.Rows) + 1, TPlainRow{"", false, Default});
    int Made = 0;
    auto Fill = [&](int Real) {
      const std::string Id = "id" + std::to_string(++Made);
      G->SetCells(1, G->MapRealToDisplayRow(Real), Id);
      Rows[static_cast<size_t>(Real)].Id = Id;
    };
    for (int r = 1; r <= C.Stored; ++r) Fill(r);
    if (C.Heights)
      for (int r = 1; r <= C.Rows; r += 7) {
        G->SetRowHeights(r, 10 + r % 13);
        Rows[static_cast<size_t>(r)].Height = 10 + r % 13;
      }
    ExpectPlainRows(G.get(), Rows, "made");
    std::mt19937 Rng(C.Seed);
    auto Pick = [&](int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(Rng); };
    auto ShownReal = [&](int Displayed) {
      for (int Real = 0, D = 0; Real < static_cast<int>(Rows.size()); ++Real)
        if (!Rows[static_cast<size_t>(Real)].Hidden && D++ == Displayed) return Real;
      return -1;
    };
    auto ShownRows = [&] { return G->GetRowCount(); };
    for (int Step = 0; Step < 140 && !HasFatalFailure(); ++Step) {
      const int Total = static_cast<int>(Rows.size());
      std::string Name;
      switch (Pick(0, 11)) {
        case 0: {  // one row out of view
          if (ShownRows() < 3) break;
          const int Real = ShownReal(Pick(1, ShownRows() - 1));
          Name = "hide " + std::to_string(Real);
          G->HideRow(Real);
          Rows[static_cast<size_t>(Real)].Hidden = true;
          break;
        }
        case 1: {  // a range of real rows out of view, some of them out already
          const int From = Pick(1, Total - 1), To = std::min(Total - 1, From + Pick(0, 40));
          int Left = 0;
          for (int r = 1; r < Total; ++r) Left += !Rows[static_cast<size_t>(r)].Hidden && (r < From || r > To);
          if (Left < 2) break;
          Name = "hide " + std::to_string(From) + " to " + std::to_string(To);
          G->HideRows(From, To);
          for (int r = From; r <= To; ++r) Rows[static_cast<size_t>(r)].Hidden = true;
          break;
        }
        case 2: {  // one row back
          std::vector<int> Out;
          for (int r = 1; r < Total; ++r)
            if (Rows[static_cast<size_t>(r)].Hidden) Out.push_back(r);
          if (Out.empty()) break;
          const int Real = Out[static_cast<size_t>(Pick(0, static_cast<int>(Out.size()) - 1))];
          Name = "show " + std::to_string(Real);
          G->UnHideRow(Real);
          Rows[static_cast<size_t>(Real)].Hidden = false;
          break;
        }
        case 3: {  // a range back, from a row out of view on
          std::vector<int> Out;
          for (int r = 1; r < Total; ++r)
            if (Rows[static_cast<size_t>(r)].Hidden) Out.push_back(r);
          if (Out.empty()) break;
          const int From = Out[static_cast<size_t>(Pick(0, static_cast<int>(Out.size()) - 1))];
          const int To = std::min(Total - 1, From + Pick(0, 60));
          Name = "show " + std::to_string(From) + " to " + std::to_string(To);
          G->UnHideRows(From, To);
          for (int r = From; r <= To; ++r) Rows[static_cast<size_t>(r)].Hidden = false;
          break;
        }
        case 4: {  // all rows back
          if (G->NumHiddenRows() == 0 || Pick(0, 2) > 0) break;
          Name = "show all";
          G->UnHideAllRows();
          for (TPlainRow& R : Rows) R.Hidden = false;
          break;
        }
        case 5: {  // a list of rows out of view
          std::vector<int> Out;
          for (int r = 1; r < Total; ++r)
            if (Pick(0, 9) == 0) Out.push_back(r);
          int Left = 0;
          for (int r = 1; r < Total; ++r)
            Left += !Rows[static_cast<size_t>(r)].Hidden && !std::binary_search(Out.begin(), Out.end(), r);
          if (Out.empty() || Left < 2) break;
          Name = "hide a list of " + std::to_string(Out.size());
          G->HideRowList(Out);
          for (int r : Out) Rows[static_cast<size_t>(r)].Hidden = true;
          break;
        }
        case 6: {  // rows inserted before a shown row (after the rows out of view above it)
          const int At = Pick(1, ShownRows()), Count = Pick(1, 3);
          const int Real = At < ShownRows() ? ShownReal(At) : Total;
          Name = "insert " + std::to_string(Count) + " at " + std::to_string(At);
          G->InsertRows(At, Count);
          Rows.insert(Rows.begin() + Real, static_cast<size_t>(Count), TPlainRow{"", false, Default});
          for (int k = 0; k < Count; ++k)
            if (Pick(0, 1)) Fill(Real + k);
          break;
        }
        case 7: {  // shown rows removed; the rows out of view among them stay
          if (ShownRows() < 6) break;
          const int At = Pick(1, ShownRows() - 4), Count = Pick(1, 3);
          Name = "remove " + std::to_string(Count) + " at " + std::to_string(At);
          std::vector<int> Gone;
          for (int d = At; d < At + Count; ++d) Gone.push_back(ShownReal(d));
          G->RemoveRows(At, Count);
          for (auto It = Gone.rbegin(); It != Gone.rend(); ++It) Rows.erase(Rows.begin() + *It);
          break;
        }
        case 8: {  // a shown row moved beside another; rows out of view keep their places
          if (ShownRows() < 3) break;
          const int From = Pick(1, ShownRows() - 1), To = Pick(1, ShownRows() - 1);
          if (From == To) break;
          Name = "move " + std::to_string(From) + " to " + std::to_string(To);
          const int RF = ShownReal(From), RT = ShownReal(To);
          const TPlainRow Moved = Rows[static_cast<size_t>(RF)];
          G->MoveRow(From, To);
          // It lands below the target moving down, above it moving up: at the target's index.
          Rows.erase(Rows.begin() + RF);
          Rows.insert(Rows.begin() + RT, Moved);
          break;
        }
        case 9: {  // two shown rows exchanged, heights along
          if (ShownRows() < 3) break;
          const int A = Pick(1, ShownRows() - 1), B = Pick(1, ShownRows() - 1);
          if (A == B) break;
          Name = "swap " + std::to_string(A) + " and " + std::to_string(B);
          G->SwapRows(A, B);
          std::swap(Rows[static_cast<size_t>(ShownReal(A))], Rows[static_cast<size_t>(ShownReal(B))]);
          break;
        }
        case 10:
        case 11: {  // a shown row given a height of its own
          const int D = Pick(0, ShownRows() - 1), H = Pick(0, 40);
          Name = "height " + std::to_string(H) + " at " + std::to_string(D);
          G->SetRowHeights(D, H);
          Rows[static_cast<size_t>(ShownReal(D))].Height = H;
          break;
        }
      }
      if (Name.empty()) continue;
      ExpectPlainRows(G.get(), Rows, std::to_string(Step) + ": " + Name);
    }
  }
}

}  // namespace
