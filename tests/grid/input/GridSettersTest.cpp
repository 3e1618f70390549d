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

TEST_F(GridSettersTest, ActiveCellSettersRepaintTheHeadersOfTheCurrentCell) {
  G->SetCol(3);
  G->SetRow(4);
  struct Case {
    const char* Name;
    std::function<void()> Set;
  };
  const Case Cases[] = {
      {"ActiveCellShow", [&] { G->SetActiveCellShow(true); }},
      {"ActiveCellColor", [&] { G->SetActiveCellColor(clRed); }},
      {"ActiveCellColorTo", [&] { G->SetActiveCellColorTo(clBlue); }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Settle();
    C.Set();
    const TRect U = Pending();
    EXPECT_TRUE(Contains(U, G->CellRect(3, 0)));
    EXPECT_TRUE(Contains(U, G->CellRect(0, 4)));
  }
  // What was repainted shows the new colours in both headers, a red-to-blue blend, while the
  // other headers keep theirs.
  auto Shot = GridClientSnapshot(G);
  for (TPoint Cell : {TPoint{3, 0}, TPoint{0, 4}}) {
    const TColor P = CellPixel(Shot.get(), Cell.X, Cell.Y);
    EXPECT_GT(GetRValue(P), 0) << Cell.X << "," << Cell.Y;
    EXPECT_GT(GetBValue(P), 0) << Cell.X << "," << Cell.Y;
    EXPECT_EQ(GetGValue(P), 0) << Cell.X << "," << Cell.Y;
  }
  EXPECT_EQ(CellPixel(Shot.get(), 2, 0), CellPixel(Shot.get(), 0, 3));
  EXPECT_GT(GetGValue(CellPixel(Shot.get(), 2, 0)), 0);
}

TEST_F(GridSettersTest, SelectionSetByCodeMovesTheActiveCellHeaders) {
  G->SetActiveCellShow(true);
  G->SetActiveCellColor(clRed);
  G->SetCol(2);
  G->SetRow(2);
  auto Before = GridClientSnapshot(G);
  ASSERT_EQ(CellPixel(Before.get(), 2, 0), clRed);
  ASSERT_EQ(CellPixel(Before.get(), 0, 2), clRed);

  G->SetSelection(TGridRect{4, 5, 4, 5});
  EXPECT_EQ(G->GetCol(), 4);
  EXPECT_EQ(G->GetRow(), 5);
  auto After = GridClientSnapshot(G);
  EXPECT_EQ(CellPixel(After.get(), 4, 0), clRed);
  EXPECT_EQ(CellPixel(After.get(), 0, 5), clRed);
  EXPECT_NE(CellPixel(After.get(), 2, 0), clRed);
  EXPECT_NE(CellPixel(After.get(), 0, 2), clRed);

  // Without the active cell shown the headers are left alone.
  G->SetActiveCellShow(false);
  Settle();
  G->SetSelection(TGridRect{3, 3, 3, 3});
  const TRect U = Pending();
  EXPECT_FALSE(Contains(U, G->CellRect(1, 0)));
}

TEST_F(GridSettersTest, ScrollBarAlwaysShowsAndHidesTheBarsAtOnce) {
  G->SetColCount(3);
  G->SetRowCount(3);
  const HWND H = G->GetHandle();
  auto Shown = [&](DWORD Bit) { return (GetWindowLongPtr(H, GWL_STYLE) & Bit) != 0; };
  struct Case {
    TScrollBarAlways Value;
    bool Vert, Horz;
  };
  for (const Case& C : {Case{saBoth, true, true}, Case{saVert, true, false}, Case{saHorz, false, true}}) {
    SCOPED_TRACE(C.Value);
    G->SetScrollBarAlways(C.Value);
    EXPECT_EQ(Shown(WS_VSCROLL), C.Vert);
    EXPECT_EQ(Shown(WS_HSCROLL), C.Horz);
    if (C.Vert) {
      EXPECT_EQ(GetScrollBarDisabledArrows(H, SB_VERT), ESB_DISABLE_BOTH);
    }
    if (C.Horz) {
      EXPECT_EQ(GetScrollBarDisabledArrows(H, SB_HORZ), ESB_DISABLE_BOTH);
    }
  }
  G->SetScrollBarAlways(saBoth);
  G->SetScrollBarAlways(saNone);
  EXPECT_FALSE(Shown(WS_VSCROLL));
  EXPECT_FALSE(Shown(WS_HSCROLL));
  // Rows to scroll later bring the bar back with working arrows.
  G->SetRowCount(200);
  EXPECT_TRUE(Shown(WS_VSCROLL));
  EXPECT_EQ(GetScrollBarDisabledArrows(H, SB_VERT), ESB_ENABLE_BOTH);
}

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
