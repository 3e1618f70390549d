// What colours the grid behind its text: alternating row bands, a background bitmap tiled or
// placed behind the cells, a gradient over the control, and the client area no cell covers.
#include <algorithm>

#include "grid/AdvGrid.h"
#include "grid/AdvUtil.h"

// ---------------------------------------------------------------------------------------------
// Bands

void TBands::Changed() {
  // Without a grid the new settings are only stored and nothing is repainted.
  if (Grid_) Grid_->Invalidate();
}

void TBands::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TBands*>(Source);
  // A null source, or one of another class, changes nothing and raises no error.
  if (!S) return;
  Active_ = S->Active_;
  PrimaryColor_ = S->PrimaryColor_;
  SecondaryColor_ = S->SecondaryColor_;
  PrimaryLength_ = S->PrimaryLength_;
  SecondaryLength_ = S->SecondaryLength_;
  // The sum is worked out again rather than copied, so that Period_ matches the two lengths just
  // taken over.
  Period_ = PrimaryLength_ + SecondaryLength_;
  Print_ = S->Print_;
}

// Repaints whichever way the switch goes, since turning the bands off must also take them off the
// screen. The colour and length setters repaint only while the bands are active.
void TBands::SetActive(bool V) {
  Active_ = V;
  Changed();
}

void TBands::SetPrimaryColor(TColor V) {
  PrimaryColor_ = V;
  if (Active_) Changed();
}

void TBands::SetSecondaryColor(TColor V) {
  SecondaryColor_ = V;
  if (Active_) Changed();
}

// Both length setters must renew Period_, which is kept as the sum of the two: lengths of 2 and 1
// give a period of 3.
void TBands::SetPrimaryLength(Integer V) {
  PrimaryLength_ = V;
  Period_ = PrimaryLength_ + SecondaryLength_;
  if (Active_) Changed();
}

void TBands::SetSecondaryLength(Integer V) {
  SecondaryLength_ = V;
  Period_ = PrimaryLength_ + SecondaryLength_;
  if (Active_) Changed();
}

// ---------------------------------------------------------------------------------------------
// Background settings

TBackGround::TBackGround(TAdvStringGrid* AGrid) : Grid_(AGrid), Bitmap_(std::make_unique<TBitmap>()) {}
TBackGround::~TBackGround() = default;

void TBackGround::Changed() {
  if (Grid_) Grid_->Invalidate();
}

void TBackGround::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TBackGround*>(Source);
  // Besides a source of another class this turns away the object itself, so Bitmap_ is not
  // assigned from itself here.
  if (!S || S == this) return;
  Bitmap_->Assign(S->Bitmap_.get());
  Display_ = S->Display_;
  Left_ = S->Left_;
  Top_ = S->Top_;
  Cells_ = S->Cells_;
  Color_ = S->Color_;
  ColorTo_ = S->ColorTo_;
  Changed();
}

// The pointer V is not kept. Its picture goes into the bitmap this object owns, and that bitmap
// object stays the same one.
void TBackGround::SetBitmap(TBitmap* V) {
  Bitmap_->Assign(V);
  Changed();
}
void TBackGround::SetDisplay(TBackgroundDisplay V) {
  Display_ = V;
  Changed();
}
void TBackGround::SetLeft(Integer V) {
  Left_ = V;
  Changed();
}
void TBackGround::SetTop(Integer V) {
  Top_ = V;
  Changed();
}
void TBackGround::SetCells(TBackGroundCells V) {
  Cells_ = V;
  Changed();
}
void TBackGround::SetColor(TColor V) {
  Color_ = V;
  Changed();
}
void TBackGround::SetColorTo(TColor V) {
  ColorTo_ = V;
  Changed();
}

// ---------------------------------------------------------------------------------------------
// Background inside cells

namespace {
// Copies the part of B placed at (BX, BY) that falls into R.
void CopyPlaced(TCanvas* C, TBitmap* B, Integer BX, Integer BY, const TRect& R) {
  const TRect Placed{BX, BY, BX + B->GetWidth(), BY + B->GetHeight()};
  TRect D{std::max(R.Left, Placed.Left), std::max(R.Top, Placed.Top), std::min(R.Right, Placed.Right),
          std::min(R.Bottom, Placed.Bottom)};
  // A picture that misses R gives an empty or reversed intersection, which must not reach
  // CopyRect.
  if (D.Right <= D.Left || D.Bottom <= D.Top) return;
  // The same intersection in the bitmap's own coordinates, so both rectangles have one size and
  // nothing is stretched. A 50 by 50 bitmap at (10, 10) over R (0, 0, 30, 30) copies its part (0,
  // 0, 20, 20) to (10, 10, 30, 30).
  const TRect S{D.Left - BX, D.Top - BY, D.Right - BX, D.Bottom - BY};
  C->CopyRect(D, B->GetCanvas(), S);
}

// Tiles B over R from (R.Left - 1, R.Top - 1); the first tile of each row starts at PX, the first
// row at PY; tiles are cut at R's right and bottom.
void Tile(TCanvas* C, TBitmap* B, const TRect& R, Integer PX, Integer PY) {
  const Integer BW = B->GetWidth(), BH = B->GetHeight();
  if (BW <= 0 || BH <= 0) return;
  // PX and PY must not be negative: % keeps the sign, and the copy would then start outside the
  // bitmap.
  Integer Y = R.Top - 1, SY = PY % BH;
  while (Y < R.Bottom) {
    const Integer TH = std::min(BH - SY, R.Bottom - Y);
    Integer X = R.Left - 1, SX = PX % BW;
    while (X < R.Right) {
      // With BW 16, PX 10 and R from 100 to 120, the first piece is 6 wide from 99 and the second
      // 15 wide from 105, ending at 120. SX stays below BW, so a piece is at least one pixel wide
      // and the loop ends.
      const Integer TW = std::min(BW - SX, R.Right - X);
      C->CopyRect(TRect{X, Y, X + TW, Y + TH}, B->GetCanvas(), TRect{SX, SY, SX + TW, SY + TH});
      X += TW;
      SX = 0;
    }
    Y += TH;
    SY = 0;
  }
}
}  // namespace

void TAdvStringGrid::DrawCellBackground(TCanvas* C, Integer ACol, Integer ARow, const TRect& R, bool FixedCell) {
  TBackGround* B = BackGround_.get();
  TBitmap* Bmp = B->GetBitmap();
  const bool Gradient = B->GetDisplay() == bdGradientHorz || B->GetDisplay() == bdGradientVert;
  // A bitmap takes precedence over a gradient: with a display other than bdTile it is placed once,
  // at Left and Top of the canvas rather than of the cell, so each cell shows its own part of one
  // picture.
  if (!Bmp->GetEmpty() && B->GetDisplay() != bdTile) {
    const Integer KeptMode = SetBkMode(C, TRANSPARENT);
    CopyPlaced(C, Bmp, B->GetLeft(), B->GetTop(), R);
    SetBkMode(C, KeptMode);
    return;
  }
  if (!Bmp->GetEmpty()) {
    // The phase follows the widths and heights of the cells before this one, so neighbouring
    // cells continue the picture.
    const Integer FirstCol = B->GetCells() == bcNormal ? GetFixedCols() : 0;
    const Integer FirstRow = B->GetCells() == bcNormal ? GetFixedRows() : 0;
    // The grid keeps running sums of the sizes, so a row far down costs no more than the first.
    const Int64 SX = ColOffset(ACol) - ColOffset(std::min(FirstCol, ACol));
    // The min makes the difference zero for a cell within the fixed rows, where it would otherwise
    // turn negative and spoil the phase.
    const Int64 SY = RowOffset(ARow) - RowOffset(std::min(FirstRow, ARow));
    (void)FixedCell;
    // The remainder is taken in 64 bits and only then narrowed, so long sums of sizes do not
    // overflow.
    Tile(C, Bmp, R, static_cast<Integer>(SX % Bmp->GetWidth()), static_cast<Integer>(SY % Bmp->GetHeight()));
    return;
  }
  if (Gradient) {
    const bool Horz = B->GetDisplay() == bdGradientHorz;
    const Integer Extent = Horz ? GetWidth() : GetHeight();
    // The cell gets its slice of a gradient that spans the whole control. With an extent of 400, a
    // cell from 100 to 200 runs from the blend at 100 to the blend at 199, and its neighbour goes
    // on from 200.
    const TColor From = BlendColorAt(B->GetColor(), B->GetColorTo(), 0, Extent, Horz ? R.Left : R.Top);
    const TColor To = BlendColorAt(B->GetColor(), B->GetColorTo(), 0, Extent, Horz ? R.Right - 1 : R.Bottom - 1);
    C->GetBrush()->SetColor(To);
    C->GetPen()->SetColor(To);
    DrawGradient(C, From, To, 128, R, Horz);
  }
}

// ---------------------------------------------------------------------------------------------
// The empty area

void TAdvStringGrid::DrawBackgroundBitmapFixed(TCanvas* C, const TRect& R) {
  TBitmap* B = BackGround_->GetBitmap();
  if (B->GetEmpty()) return;
  CopyPlaced(C, B, BackGround_->GetLeft(), BackGround_->GetTop(), R);
}

void TAdvStringGrid::TileBackgroundBitmap(TCanvas* C, const TRect& R) {
  TBitmap* B = BackGround_->GetBitmap();
  if (B->GetEmpty()) return;
  Tile(C, B, R, 0, 0);
}

void TAdvStringGrid::PaintEmptyArea() {
  TBackGround* B = BackGround_.get();
  const bool Gradient = B->GetDisplay() == bdGradientHorz || B->GetDisplay() == bdGradientVert;
  const bool RowsOverflow = GetTopRow() + GetVisibleRowCount() < GetRowCount();
  const bool ColsOverflow = GetLeftCol() + GetVisibleColCount() < GetColCount();
  // Cells that run past the view in both directions leave no strip to paint.
  if (RowsOverflow && ColsOverflow) return;
  if (Gradient && B->GetColorTo() == clNone) return;
  TRect Client = GetClientRect();
  std::vector<TRect> Regions;
  const Integer LastCol = GetColCount() - 1, LastRow = GetRowCount() - 1;
  if (LastCol >= 0 && !ColsOverflow) {
    const TRect L = CellRect(LastCol, std::min(GetTopRow(), std::max(0, LastRow)));
    // The strip starts one pixel past the last column and takes the full height. It overlaps the
    // strip under the rows in the corner, where both paint the same picture.
    if (L.Right > 0 && L.Right + 1 < Client.Right) Regions.push_back(TRect{L.Right + 1, 0, Client.Right, Client.Bottom});
  }
  if (LastRow >= 0 && !RowsOverflow) {
    const TRect L = CellRect(std::min(GetLeftCol(), std::max(0, LastCol)), LastRow);
    if (L.Bottom > 0 && L.Bottom + 1 < Client.Bottom)
      Regions.push_back(TRect{0, L.Bottom + 1, Client.Right, Client.Bottom});
  }
  if (Regions.empty()) return;
  // The strips were built with the full height; the min in the loop cuts them to this shorter
  // client area.
  if (FloatingFooter_->GetVisible()) Client.Bottom -= FloatingFooter_->GetHeight();
  TCanvas* C = GetCanvas();
  for (const TRect& Rg : Regions) {
    const TRect Area{Rg.Left, Rg.Top, Rg.Right, std::min(Rg.Bottom, Client.Bottom)};
    if (Area.Bottom <= Area.Top || Area.Right <= Area.Left) continue;
    const Integer Saved = SaveDC(C);
    // The painting below is laid out over Client or the tiling origin, not over the strip, so that
    // both strips show parts of one picture. This clip keeps it off the cells.
    IntersectClipRect(C, Area.Left, Area.Top, Area.Right, Area.Bottom);
    if (B->GetBitmap()->GetEmpty()) {
      if (Gradient) DrawGradient(C, B->GetColor(), B->GetColorTo(), 128, Client, B->GetDisplay() == bdGradientHorz);
    } else if (B->GetDisplay() != bdTile) {
      DrawBackgroundBitmapFixed(C, Client);
    } else if (B->GetCells() != bcFixed) {
      TRect T = Client;
      if (B->GetCells() == bcNormal) {
        const TRect First = CellRect(GetFixedCols(), GetFixedRows());
        T.Left = First.Left, T.Top = First.Top;
      }
      T.Left += XYOffset_.X;
      T.Top += XYOffset_.Y;
      TileBackgroundBitmap(C, T);
    }
    RestoreDC(C, Saved);
  }
}
