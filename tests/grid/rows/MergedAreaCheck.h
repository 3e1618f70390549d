// The merged areas of a grid are whole: every covered cell resolves to a base whose spans cover
// it and stay inside the grid, and every cell of a base's block resolves to that base.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "grid/AdvGrid.h"

inline void ExpectMergedAreasSound(TAdvStringGrid* G, const std::string& Op) {
  const int Cols = G->GetColCount(), Rows = G->GetRowCount();
  for (int c = 0; c < Cols; ++c)
    for (int r = 0; r < Rows; ++r) {
      if (!G->IsMergedCell(c, r)) continue;
      const TPoint B = G->GetBaseCell(c, r);
      ASSERT_TRUE(B.X >= 0 && B.Y >= 0 && G->IsBaseCell(B.X, B.Y)) << Op << " cell " << c << "," << r;
      const TPoint S = G->GetCellSpan(B.X, B.Y);
      EXPECT_TRUE(c >= B.X && c <= B.X + S.X && r >= B.Y && r <= B.Y + S.Y)
          << Op << ": cell " << c << "," << r << " resolves to " << B.X << "," << B.Y << " not covering it";
      EXPECT_LT(B.X + S.X, Cols) << Op;
      EXPECT_LT(B.Y + S.Y, Rows) << Op;
      for (int x = B.X; x <= B.X + S.X; ++x)
        for (int y = B.Y; y <= B.Y + S.Y; ++y) {
          const TPoint Q = G->GetBaseCell(x, y);
          EXPECT_TRUE(Q.X == B.X && Q.Y == B.Y) << Op << ": " << x << "," << y << " inside the area of " << B.X << ","
                                                << B.Y << " resolves elsewhere";
        }
    }
}
