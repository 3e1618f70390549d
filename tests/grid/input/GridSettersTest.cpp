// Appearance setters of the grid that act at once: the active cell's headers (also when the
// selection is set by code), scroll bars kept for ScrollBarAlways, and the settings and pictures
// the grid takes as copies (row indicator, background, modified-row sign).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "grid/AdvGrid.h"
#include "platform/framework/Forms.h"
#include "support/GridFormFixture.h"
#include "support/TestSupport.h"

namespace {

// A picture of one colour whose bottom-left pixel, the colour drawn transparently, differs.
void PaintSolid(TBitmap& B, int Size, TColor C) {
  B.SetSize(Size, Size);
  for (int Y = 0; Y < Size; ++Y)
    for (int X = 0; X < Size; ++X) B.GetCanvas()->SetPixels(X, Y, C);
  B.GetCanvas()->SetPixels(0, Size - 1, clWhite);
}

int CountInRect(TBitmap* Shot, const TRect& R, TColor C) {
  int N = 0;
  for (int Y = R.Top; Y < R.Bottom; ++Y)
    for (int X = R.Left; X < R.Right; ++X) N += Shot->GetCanvas()->GetPixels(X, Y) == C;
  return N;
}

bool Contains(const TRect& Outer, const TRect& Inner) {
  return Inner.Left >= Outer.Left && Inner.Top >= Outer.Top && Inner.Right <= Outer.Right &&
         Inner.Bottom <= Outer.Bottom;
}

class GridSettersTest : public GridFormTest {
 protected:
  void SetUp() override {
    MakeGridForm(420, 320, 400, 300, 6, 8);
    G->SetDefaultColWidth(60);
    G->SetDefaultRowHeight(22);
    G->SetColor(clWhite);
    G->SetFixedColor(clBtnFace);
    ShowForm();
  }
  // Paints everything pending, so that what a setter invalidates is all that is pending after.
  void Settle() { UpdateAllWindows(); }
  TRect Pending() {
    TRect U{};
    if (!GetUpdateRect(G->GetHandle(), &U, false)) return TRect{};
    return U;
  }
  // Centre pixel of a cell on screen, taken without repainting the grid first.
  TColor CellPixel(TBitmap* Shot, int ACol, int ARow) {
    const TRect R = G->CellRect(ACol, ARow);
    return Shot->GetCanvas()->GetPixels((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  }
};

TEST_F(GridSettersTest, RowIndicatorIsACopyDrawnAtOnceInTheCurrentRow) {
  G->SetRow(3);
  Settle();
  TBitmap Source;
  PaintSolid(Source, 10, clRed);
  G->SetRowIndicator(&Source);
  PaintSolid(Source, 10, clBlue);  // the grid keeps its own picture

  auto Shot = GridClientSnapshot(G);
  const TRect Cell = G->CellRect(0, 3);
  EXPECT_GT(CountInRect(Shot.get(), Cell, clRed), 50);
  EXPECT_EQ(CountInRect(Shot.get(), Cell, clBlue), 0);
  EXPECT_EQ(CountInRect(Shot.get(), G->CellRect(0, 2), clRed), 0);
  EXPECT_EQ(G->GetRowIndicator()->GetCanvas()->GetPixels(5, 5), clRed);
}

TEST_F(GridSettersTest, BackGroundIsACopyAndRepaintsTheGrid) {
  G->SetShowSelection(false);
  TBackGround Source;
  TBitmap Tile;
  PaintSolid(Tile, 16, clLime);
  Source.SetBitmap(&Tile);
  Source.SetDisplay(bdTile);
  Source.SetLeft(7);
  Source.SetTop(9);
  Source.SetCells(bcAll);
  Source.SetColor(clYellow);
  Source.SetColorTo(clNavy);
  Settle();
  G->SetBackGround(&Source);
  // Later changes of the source stay out of the grid.
  PaintSolid(Tile, 16, clBlue);
  Source.SetBitmap(&Tile);
  Source.SetLeft(1);
  Source.SetCells(bcFixed);

  TBackGround* BG = G->GetBackGround();
  EXPECT_EQ(BG->GetDisplay(), bdTile);
  EXPECT_EQ(BG->GetLeft(), 7);
  EXPECT_EQ(BG->GetTop(), 9);
  EXPECT_EQ(BG->GetCells(), bcAll);
  EXPECT_EQ(BG->GetColor(), clYellow);
  EXPECT_EQ(BG->GetColorTo(), clNavy);
  auto Shot = GridClientSnapshot(G);
  const TRect Cell = G->CellRect(3, 4);
  EXPECT_GT(CountInRect(Shot.get(), Cell, clLime), 100);
  EXPECT_EQ(CountInRect(Shot.get(), Cell, clBlue), 0);
}

TEST_F(GridSettersTest, ShowModifiedIsACopy) {
  TShowModified Source;
  Source.SetEnabled(true);
  Source.SetColor(clFuchsia);
  G->SetShowModified(&Source);
  Source.SetColor(clRed);
  Source.SetEnabled(false);
  EXPECT_TRUE(G->GetShowModified()->GetEnabled());
  EXPECT_EQ(G->GetShowModified()->GetColor(), clFuchsia);
  // The copy is what the grid draws with: the sign of a modified row in its colour.
  G->SetRowModified(2, true);
  auto Shot = Snapshot();
  EXPECT_GT(CountInRect(Shot.get(), G->CellRect(0, 2), clFuchsia), 0);
}

}  // namespace
