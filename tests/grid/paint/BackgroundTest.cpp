// What the grid paints behind its text: row bands, a background picture tiled seamlessly over
// the normal cells (also far down a long grid with rows of their own heights), cells of their
// own colour, gradients inside cells and in the area no cell covers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "grid/AdvGrid.h"
#include "grid/AdvUtil.h"
#include "platform/framework/Forms.h"
#include "support/GridFormFixture.h"
#include "support/TestSupport.h"

namespace {

constexpr int kTile = 32;

// A picture whose every pixel tells where in the picture it lies.
TColor TileColor(int X, int Y) { return RGB(static_cast<Byte>(X * 7), static_cast<Byte>(Y * 7), 200); }

// A gradient painted in steps lies within a step of the exact blend.
bool Near(TColor A, TColor B) {
  for (int Shift : {0, 8, 16})
    if (std::abs(int((A >> Shift) & 0xFF) - int((B >> Shift) & 0xFF)) > 4) return false;
  return true;
}

class BackgroundTest : public GridFormTest {
 protected:
  void SetUp() override {
    MakeGridForm(420, 320, 400, 300, 4, 6);
    G->SetDefaultColWidth(70);
    G->SetColWidths(1, 45);  // not a multiple of the tile
    G->SetDefaultRowHeight(20);
    G->SetColor(clWhite);
    G->SetFixedColor(clBtnFace);
    G->SetShowSelection(false);
    ShowForm();
  }

  void UseTiles() {
    TBitmap B;
    B.SetSize(kTile, kTile);
    for (int Y = 0; Y < kTile; ++Y)
      for (int X = 0; X < kTile; ++X) B.GetCanvas()->SetPixels(X, Y, TileColor(X, Y));
    G->GetBackGround()->SetBitmap(&B);
  }
  // Where in the tile a pixel of the picture comes from: (-1, -1) when it is no tile pixel.
  static TPoint TileAt(TBitmap* B, int X, int Y) {
    const TColor C = B->GetCanvas()->GetPixels(X, Y);
    if (GetBValue(C) != 200 || GetRValue(C) % 7 || GetGValue(C) % 7) return {-1, -1};
    return {GetRValue(C) / 7, GetGValue(C) / 7};
  }
};

TEST_F(BackgroundTest, BandsColourRowsByPeriodFromTheFirstNormalRow) {
  G->SetRowCount(10);
  TBands* Bd = G->GetBands();
  Bd->SetPrimaryLength(3);
  Bd->SetSecondaryLength(2);
  Bd->SetPrimaryColor(clYellow);
  Bd->SetSecondaryColor(clAqua);
  Bd->SetActive(true);
  auto B = Snapshot();
  B->SaveToPNGFile(OutputPath("bands.png"));
  const TColor Want[] = {clYellow, clYellow, clYellow, clAqua, clAqua, clYellow, clYellow, clYellow, clAqua};
  for (int r = 1; r <= 9; ++r) {
    const TRect R = G->CellRect(2, r);
    EXPECT_EQ(B->GetCanvas()->GetPixels(R.Right - 3, R.Top + 3), Want[r - 1]) << "row " << r;
  }
  // Fixed cells take no band.
  const TRect F = G->CellRect(0, 2);
  for (TColor K : {clYellow, clAqua}) EXPECT_NE(B->GetCanvas()->GetPixels(F.Left + 3, F.Top + 3), K);

  // A colour change while the bands are off does not repaint.
  Bd->SetActive(false);
  UpdateAllWindows();
  Bd->SetPrimaryColor(clRed);
  TRect U;
  EXPECT_FALSE(GetUpdateRect(G->GetHandle(), &U, false));
  Bd->SetActive(true);
  EXPECT_TRUE(GetUpdateRect(G->GetHandle(), &U, false));
}

TEST_F(BackgroundTest, TilesContinueFromCellToCellAndSkipFixedAndColouredCells) {
  UseTiles();
  G->SetGridLineWidth(0);  // the phase counts sizes without lines: then the tiles meet exactly
  G->SetColors(3, 2, clLime);
  auto B = Snapshot();
  B->SaveToPNGFile(OutputPath("background_tiles.png"));
  // In every normal cell the picture sits where the sizes of the cells before it put it.
  const TRect First = G->CellRect(1, 1);
  for (int r = 1; r < 6; ++r)
    for (int c = 1; c < 4; ++c) {
      if ((c == 3 && r == 2) || (c == 1 && r == 1)) continue;  // own colour; the focused cell
      SCOPED_TRACE(testing::Message() << c << "," << r);
      const TRect R = G->CellRect(c, r);
      for (TPoint P : {TPoint{R.Left + 2, R.Top + 2}, TPoint{R.Right - 2, R.Bottom - 3}}) {
        const TPoint T = TileAt(B.get(), P.X, P.Y);
        EXPECT_EQ(T.X, (P.X - First.Left + 1) % kTile);
        EXPECT_EQ(T.Y, (P.Y - First.Top + 1) % kTile);
      }
    }
  // Fixed cells and a cell of its own colour show no picture.
  const TRect F = G->CellRect(2, 0), K = G->CellRect(3, 2);
  EXPECT_EQ(TileAt(B.get(), F.Left + 3, F.Top + 3).X, -1);
  EXPECT_EQ(TileAt(B.get(), F.Right - 3, F.Bottom - 3).X, -1);
  EXPECT_EQ(B->GetCanvas()->GetPixels(K.Left + 3, K.Top + 3), clLime);
}

TEST_F(BackgroundTest, TilePhaseFarDownFollowsRowsOfTheirOwnHeight) {
  UseTiles();
  G->SetGridLineWidth(0);
  G->SetRowCount(10000);
  G->SetRowHeights(5, 45);  // 25 pixels more than the default: not a multiple of the tile
  G->SetTopRow(9000);
  auto B = Snapshot();
  for (int r : {9000, 9003}) {
    SCOPED_TRACE(r);
    const TRect R = G->CellRect(2, r);
    const Int64 Above = Int64(r - 1) * 20 + 25;  // normal rows above, one of them taller
    const TPoint T = TileAt(B.get(), R.Left + 4, R.Top + 4);
    EXPECT_EQ(T.Y, static_cast<int>((Above + 5) % kTile));
    EXPECT_EQ(T.X, static_cast<int>((45 + 5) % kTile));
  }
}

TEST_F(BackgroundTest, GradientsFillCellsAndTheEmptyArea) {
  G->SetColCount(3);
  G->SetRowCount(4);
  TBackGround* BG = G->GetBackGround();
  BG->SetColor(clWhite);
  BG->SetColorTo(clBlue);
  BG->SetDisplay(bdGradientHorz);
  auto B = Snapshot();
  B->SaveToPNGFile(OutputPath("background_gradient.png"));
  const int W = G->GetWidth();
  // Inside a normal cell: the colours of the control's width at the cell's edges.
  const TRect R = G->CellRect(2, 2);
  EXPECT_PRED2(Near, B->GetCanvas()->GetPixels(R.Left + 1, R.Top + 5), BlendColorAt(clWhite, clBlue, 0, W, R.Left + 1));
  EXPECT_NE(B->GetCanvas()->GetPixels(R.Left + 1, R.Top + 5), B->GetCanvas()->GetPixels(R.Right - 2, R.Top + 5));
  // Below the last row and right of the last column: the gradient over the client area.
  const TRect Last = G->CellRect(2, 3);
  const int Y = Last.Bottom + 20;
  EXPECT_PRED2(Near, B->GetCanvas()->GetPixels(300, Y), BlendColorAt(clWhite, clBlue, 0, G->GetClientWidth(), 300));
  EXPECT_PRED2(Near, B->GetCanvas()->GetPixels(Last.Right + 20, 5),
               BlendColorAt(clWhite, clBlue, 0, G->GetClientWidth(), Last.Right + 20));

  // A colour up to nothing paints no empty area.
  BG->SetColorTo(clNone);
  B = Snapshot();
  EXPECT_EQ(B->GetCanvas()->GetPixels(300, Y), clWhite);
  EXPECT_EQ(B->GetCanvas()->GetPixels(R.Left + 1, R.Top + 5), clWhite);

  // A visible search footer leaves the empty area above it painted.
  BG->SetColor(clRed);
  BG->SetColorTo(clBlue);
  G->GetSearchFooter()->SetVisible(true);
  B = Snapshot();
  const int Bottom = G->GetClientHeight();
  const TColor InFooter = B->GetCanvas()->GetPixels(300, Bottom - 5);
  (void)InFooter;  // the search strip draws itself there
  EXPECT_PRED2(Near, B->GetCanvas()->GetPixels(300, Y), BlendColorAt(clRed, clBlue, 0, G->GetClientWidth(), 300));
}

}  // namespace
