// One-row steps among merged areas, at random over grids of hundreds of records: rows hidden and
// shown again, inserted, removed, moved and exchanged, cells and blocks cleared, the row count
// lowered and raised. After every step the grid is compared with a plain model of its records and
// of the areas joining them (whole while their records stand shown one below the other, cut while
// some are out of view, split for good once apart, cleared in part or dropped).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"
#include "tests/grid/RecordModel.h"

namespace {

// The areas of the model holding the field F of the record Id are split for good.
void BreakAreasOf(TRecordModel& M, const std::string& Id, const std::string& F) {
  for (TRecordModel::TArea& A : M.Areas) {
    const bool Field = A.Field == F || std::find(A.Across.begin(), A.Across.end(), F) != A.Across.end();
    if (Field && std::find(A.Ids.begin(), A.Ids.end(), Id) != A.Ids.end()) A.Broken = true;
  }
}
void BreakAreasOf(TRecordModel& M, const std::string& Id) {
  for (const std::string& F : M.Fields) BreakAreasOf(M, Id, F);
}

TEST(MergeStepsTest, EveryStepKeepsTheAreasItDoesNotCut) {
  // Sizes past the row store's blocks of 512 (and its last block's 1,024 before it splits).
  const struct {
    const char* Name;
    int Records, Steps;
    unsigned Seed;
  } Cases[] = {
      {"past one block", 600, 160, 1},
      {"past two blocks", 1100, 160, 2},
      {"across a block's end", 515, 200, 3},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto G = std::make_unique<TAdvStringGrid>(nullptr);
    TRecordModel M;
    M.Fields = {"id", "a", "b", "c"};
    G->SetColCount(5);
    G->SetRowCount(C.Records + 1);
    int Made = 0;
    auto NewRecord = [&](int Row) {
      const std::string N = std::to_string(++Made), Id = "id" + N;
      for (const std::string& F : M.Fields) {
        M.Records[Id][F] = F == "id" ? Id : F + N;
        G->SetCells(M.ColOf(F), Row, M.Records[Id][F]);
      }
      return Id;
    };
    for (int r = 1; r <= C.Records; ++r) M.Order.push_back(NewRecord(r));
    // A merge in every record (its b and c side by side), and one over the a of three records
    // in every five.
    for (int i = 0; i < C.Records; ++i) {
      G->MergeCells(M.ColOf("b"), i + 1, 2, 1);
      M.Areas.push_back({"b", {M.Order[static_cast<size_t>(i)]}, false, {"c"}});
      if (i % 5 == 0 && i + 2 < C.Records) {
        G->MergeCells(M.ColOf("a"), i + 1, 1, 3);
        M.Areas.push_back({"a", {M.Order[static_cast<size_t>(i)], M.Order[static_cast<size_t>(i + 1)],
                                 M.Order[static_cast<size_t>(i + 2)]}});
      }
    }
    ExpectRecordModel(G.get(), M, "made");
    std::mt19937 Rng(C.Seed);
    auto Pick = [&](int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(Rng); };
    std::vector<std::string> Dropped;  // records past the row count, the last dropped first
    for (int Step = 0; Step < C.Steps && !HasFatalFailure(); ++Step) {
      const std::vector<std::string> Shown = M.Shown();
      const int Rows = G->GetRowCount();
      const bool Plain = M.Hidden.empty() && Dropped.empty();
      std::string Name;
      switch (Pick(0, 9)) {
        case 0: {
          if (Shown.size() < 3) break;
          const std::string Id = Shown[static_cast<size_t>(Pick(0, static_cast<int>(Shown.size()) - 1))];
          Name = "hide " + Id;
          G->HideRow(RealRowOfRecord(G.get(), Id));
          M.Hidden.insert(Id);
          break;
        }
        case 1: {
          if (M.Hidden.empty()) break;
          auto It = M.Hidden.begin();
          std::advance(It, Pick(0, static_cast<int>(M.Hidden.size()) - 1));
          const std::string Id = *It;
          Name = "show " + Id;
          const int Real = RealRowOfRecord(G.get(), Id);
          G->UnHideRows(Real, Real);
          M.Hidden.erase(Id);
          break;
        }
        case 2: {
          if (!Plain) break;
          const int At = Pick(1, Rows);
          Name = "insert at " + std::to_string(At);
          G->InsertRows(At, 1);
          M.Order.insert(M.Order.begin() + (At - 1), NewRecord(At));
          break;
        }
        case 3: {
          if (!Plain || Rows < 4) break;
          const int At = Pick(1, Rows - 1);
          const std::string Id = M.Order[static_cast<size_t>(At - 1)];
          Name = "remove " + Id;
          G->RemoveRows(At, 1);
          BreakAreasOf(M, Id);
          M.Order.erase(M.Order.begin() + (At - 1));
          M.Records.erase(Id);
          break;
        }
        case 4:
        case 5: {
          if (Shown.size() < 2) break;
          const int From = Pick(1, Rows - 1), To = Pick(1, Rows - 1);
          if (From == To) break;
          const std::string Moved = Shown[static_cast<size_t>(From - 1)], Target = Shown[static_cast<size_t>(To - 1)];
          Name = "move " + std::to_string(From) + " to " + std::to_string(To);
          G->MoveRow(From, To);
          // The row lands beside the record shown at To, records out of view keeping their places.
          M.Order.erase(std::find(M.Order.begin(), M.Order.end(), Moved));
          auto T = std::find(M.Order.begin(), M.Order.end(), Target);
          M.Order.insert(From < To ? T + 1 : T, Moved);
          break;
        }
        case 6: {
          if (Shown.size() < 2) break;
          const int A = Pick(1, Rows - 1), B = Pick(1, Rows - 1);
          if (A == B) break;
          Name = "swap " + std::to_string(A) + " and " + std::to_string(B);
          G->SwapRows(A, B);
          std::iter_swap(std::find(M.Order.begin(), M.Order.end(), Shown[static_cast<size_t>(A - 1)]),
                         std::find(M.Order.begin(), M.Order.end(), Shown[static_cast<size_t>(B - 1)]));
          break;
        }
        case 7: {
          // One cell, or a block of up to three records' a and b.
          if (Shown.empty()) break;
          const int Top = Pick(1, Rows - 1), Bottom = std::min(Rows - 1, Top + Pick(0, 2));
          const int Left = Pick(2, 4), Right = Top == Bottom ? Left : std::min(4, Left + 1);
          Name = "clear " + std::to_string(Left) + "," + std::to_string(Top) + " to " + std::to_string(Right) + "," +
                 std::to_string(Bottom);
          G->ClearCellRange(Left, Top, Right, Bottom);
          for (int r = Top; r <= Bottom; ++r)
            for (int c = Left; c <= Right; ++c) {
              const std::string& Id = Shown[static_cast<size_t>(r - 1)], &F = M.Fields[static_cast<size_t>(c - 1)];
              M.Records[Id][F].clear();
              BreakAreasOf(M, Id, F);
            }
          break;
        }
        case 8: {
          if (!M.Hidden.empty() || Rows < 5) break;
          const int By = Pick(1, 3);
          Name = "row count down by " + std::to_string(By);
          G->SetRowCount(Rows - By);
          for (int k = 0; k < By; ++k) {
            const std::string Id = M.Order.back();
            BreakAreasOf(M, Id);
            Dropped.push_back(Id);
            M.Order.pop_back();
          }
          break;
        }
        case 9: {
          // The dropped rows come back with their cells, their areas split.
          if (!M.Hidden.empty() || Dropped.empty()) break;
          const int By = Pick(1, static_cast<int>(Dropped.size()));
          Name = "row count up by " + std::to_string(By);
          G->SetRowCount(Rows + By);
          for (int k = 0; k < By; ++k) {
            M.Order.push_back(Dropped.back());
            Dropped.pop_back();
          }
          break;
        }
      }
      if (Name.empty()) continue;
      // Records past the row count are not the grid's to show: the model holds them apart.
      std::map<std::string, std::map<std::string, std::string>> Past;
      for (const std::string& Id : Dropped) Past[Id] = M.Records[Id], M.Records.erase(Id);
      ExpectRecordModel(G.get(), M, std::to_string(Step) + ": " + Name);
      for (auto& [Id, Fields] : Past) M.Records[Id] = Fields;
    }
  }
}

// Rows out of view coming back among merged areas: an area in view that a row lands inside is
// split, one beside the place stays, and an area a row takes along comes back with it, whole
// once all its rows are back.
TEST(MergeStepsTest, RowsComingBackCutOnlyTheAreasTheyLandIn) {
  struct TArea {
    Integer Col, Row, SX, SY;  // base in displayed rows, once every row is back
  };
  const struct {
    const char* Name;
    std::function<void(TAdvStringGrid*)> Steps;
    std::vector<TArea> Areas;
  } Cases[] = {
      {"a row back inside an area merged while it was out",
       [](TAdvStringGrid* G) { G->HideRow(3), G->MergeCells(2, 2, 1, 2), G->UnHideRow(3); }, {}},
      {"a row back inside a wide area merged while it was out",
       [](TAdvStringGrid* G) { G->HideRow(4), G->MergeCells(1, 2, 3, 3), G->UnHideRow(4); }, {}},
      {"two rows back inside an area, from a range",
       [](TAdvStringGrid* G) { G->HideRows(3, 4), G->MergeCells(2, 2, 1, 2), G->UnHideRows(3, 7); }, {}},
      {"a row back right above an area", [](TAdvStringGrid* G) { G->HideRow(3), G->MergeCells(2, 3, 1, 2), G->UnHideRow(3); },
       {{2, 4, 0, 1}}},
      {"a row back right below an area", [](TAdvStringGrid* G) { G->HideRow(4), G->MergeCells(2, 2, 1, 2), G->UnHideRow(4); },
       {{2, 2, 0, 1}}},
      {"a row back with an area across its cells",
       [](TAdvStringGrid* G) { G->MergeCells(2, 3, 2, 1), G->HideRow(3), G->UnHideRow(3); }, {{2, 3, 1, 0}}},
      {"two rows back together with the area they hold",
       [](TAdvStringGrid* G) { G->MergeCells(2, 3, 1, 2), G->HideRows(3, 4), G->UnHideRows(3, 4); }, {{2, 3, 0, 1}}},
      {"two rows holding an area back one at a time",
       [](TAdvStringGrid* G) { G->MergeCells(2, 3, 1, 2), G->HideRows(3, 4), G->UnHideRow(3), G->UnHideRow(4); },
       {{2, 3, 0, 1}}},
      {"rows back at the end below an area",
       [](TAdvStringGrid* G) { G->HideRows(6, 7), G->MergeCells(2, 4, 1, 2), G->UnHideRows(6, 7); }, {{2, 4, 0, 1}}},
      {"a row back between two areas",
       [](TAdvStringGrid* G) {
         G->HideRow(4), G->MergeCells(1, 2, 2, 2), G->MergeCells(1, 4, 2, 2), G->UnHideRow(4);
       },
       {{1, 2, 1, 1}, {1, 5, 1, 1}}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto G = std::make_unique<TAdvStringGrid>(nullptr);
    G->SetColCount(5);
    G->SetRowCount(8);
    for (Integer r = 0; r < 8; ++r)
      for (Integer c = 0; c < 5; ++c) G->SetCells(c, r, std::to_string(c) + "," + std::to_string(r));
    C.Steps(G.get());
    ASSERT_EQ(G->NumHiddenRows(), 0);
    ASSERT_EQ(G->GetRowCount(), 8);
    for (Integer r = 0; r < 8; ++r)
      for (Integer c = 0; c < 5; ++c) {
        const std::string At = std::to_string(c) + "," + std::to_string(r);
        EXPECT_EQ(G->GetRawCell(c, r), At) << "text";
        const TArea* In = nullptr;
        for (const TArea& A : C.Areas)
          if (c >= A.Col && c <= A.Col + A.SX && r >= A.Row && r <= A.Row + A.SY) In = &A;
        EXPECT_EQ(G->IsMergedCell(c, r), In != nullptr) << At << " merged";
        if (!In) continue;
        EXPECT_EQ(G->GetBaseCell(c, r), (TPoint{In->Col, In->Row})) << At;
        EXPECT_EQ(G->GetCellSpan(c, r), (TPoint{In->SX, In->SY})) << At;
      }
  }
}

}  // namespace
