// Merged areas cut by rows out of view wait for their rows: one whose cells go meanwhile waits in
// vain and is forgotten, with nothing else; the others are merged again once their rows are back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"

namespace {

TEST(WaitingAreasTest, AnAreaWhoseCellsGoIsForgottenAndTheOthersComeBack) {
  // Real rows 2, 5, 8, 10 and 11 are out of view (displayed rows 1 .. 7 are real rows 1, 3, 4, 6,
  // 7, 9 and 12) while displayed rows From .. From + Count - 1 are removed, the rows out of view
  // between them staying. Back: the areas merged again once every row is back, by their base's
  // text.
  const struct {
    const char* Name;
    int From, Count;
    std::vector<std::string> Back;
  } Cases[] = {
      {"nothing removed", 1, 0, {"b1", "c1", "b4", "d7", "b10"}},
      {"the shown row of one area", 3, 1, {"b1", "c1", "d7", "b10"}},
      {"two areas with their rows out of view", 1, 2, {"b4", "d7", "b10"}},
      {"the shown row of a block", 5, 1, {"b1", "c1", "b4", "b10"}},
      // The block loses its shown row; the area out of view whole stays, out of view.
      {"a block and an area out of view whole", 5, 3, {"b1", "c1", "b4", "b10"}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto G = std::make_unique<TAdvStringGrid>(nullptr);
    G->SetColCount(6);
    G->SetRowCount(13);
    for (int c = 1; c < 6; ++c)
      for (int r = 1; r < 13; ++r) G->SetCells(c, r, std::string(1, static_cast<char>('a' + c - 1)) + std::to_string(r));
    // Two areas side by side over rows 1 and 2, one over rows 4 and 5, a block over rows 7 and 8,
    // all cut by the rows going out of view; one over rows 10 and 11 that goes out of view whole.
    G->MergeCells(2, 1, 1, 2);
    G->MergeCells(3, 1, 1, 2);
    G->MergeCells(2, 4, 1, 2);
    G->MergeCells(4, 7, 2, 2);
    G->MergeCells(2, 10, 1, 2);
    G->HideRowList({2, 5, 8, 10, 11});
    EXPECT_FALSE(G->IsMergedCell(2, 1));
    if (C.Count > 0) G->RemoveRows(C.From, C.Count);
    G->UnHideAllRows();
    std::vector<std::string> Merged;
    for (int r = 0; r < G->GetRowCount(); ++r)
      for (int c = 0; c < G->GetColCount(); ++c) {
        if (!G->IsMergedCell(c, r)) continue;
        const TPoint B = G->GetBaseCell(c, r);
        if (B.X == c && B.Y == r) Merged.push_back(G->GetRawCell(c, r));
        // Every cell of an area lies in its base's block.
        const TPoint S = G->GetCellSpan(B.X, B.Y);
        EXPECT_TRUE(c <= B.X + S.X && r <= B.Y + S.Y) << c << "," << r;
      }
    EXPECT_EQ(Merged, C.Back);
  }
}

}  // namespace
