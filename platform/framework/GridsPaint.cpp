// The custom grid's painting loop: fixed and visible normal cells through DrawCell with the
// framework's draw states, grid lines in the line gaps, the empty area in Color.
#include <algorithm>

#include "platform/framework/Grids.h"

namespace {

bool Intersects(const TRect& A, const TRect& B) {
  return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

void FillBox(TCanvas* C, int L, int T, int R, int B, TColor Color) {
  if (R <= L || B <= T) return;
  C->GetBrush()->SetStyle(bsSolid);
  C->GetBrush()->SetColor(Color);
  C->FillRect(TRect{L, T, R, B});
}

}  // namespace

void TCustomGrid::Paint() {
  TCanvas* C = GetCanvas();
  TGridDrawInfo Info;
  CalcDrawInfo(Info);
  const TGridAxisDrawInfo& H = Info.Horz;
  const TGridAxisDrawInfo& V = Info.Vert;
  // Fixed corner, fixed rows over the scrolled columns, fixed columns beside the scrolled rows,
  // then the normal cells.
  DrawCells(C, Info, 0, 0, 0, 0, H.FixedBoundary, V.FixedBoundary, FixedColor_, {gdFixed});
  DrawCells(C, Info, TopLeft_.X, 0, H.FixedBoundary, 0, H.GridBoundary, V.FixedBoundary, FixedColor_, {gdFixed});
  DrawCells(C, Info, 0, TopLeft_.Y, 0, V.FixedBoundary, H.FixedBoundary, V.GridBoundary, FixedColor_, {gdFixed});
  DrawCells(C, Info, TopLeft_.X, TopLeft_.Y, H.FixedBoundary, V.FixedBoundary, H.GridBoundary, V.GridBoundary, Color_,
            {});
  // Whole-row focus frame.
  if (DefaultDrawing_ && Options_.Contains(goRowSelect) && IsActiveControl()) {
    TRect R = BoxRect(FixedCols_, Current_.Y, ColCount_ - 1, Current_.Y);
    if (R.Right > R.Left && R.Bottom > R.Top) {
      C->GetBrush()->SetColor(clHighlight);
      C->GetFont()->SetColor(clHighlightText);
      C->DrawFocusRect(R);
    }
  }
  // The sizing line and the drop place of a row or column being moved.
  if (GridState_ == gsColSizing || GridState_ == gsRowSizing) {
    C->GetBrush()->SetColor(clBlack);
    C->GetBrush()->SetStyle(bsSolid);
    if (GridState_ == gsColSizing) {
      int X = RightToLeftOrientation_ ? GetClientWidth() - SizingPos_ : SizingPos_;
      C->FillRect(TRect{X - 1, 0, X + 1, GetClientHeight()});
    } else {
      C->FillRect(TRect{0, SizingPos_ - 1, GetClientWidth(), SizingPos_ + 1});
    }
  } else if (GridState_ == gsColMoving || GridState_ == gsRowMoving) {
    bool Cols = GridState_ == gsColMoving;
    TRect R = Cols ? CellRect(MovePos_, 0) : CellRect(0, MovePos_);
    if (R.Right > R.Left || R.Bottom > R.Top) {
      C->GetBrush()->SetColor(clBlack);
      C->GetBrush()->SetStyle(bsSolid);
      if (Cols) {
        int X = MovePos_ > MoveIndex_ ? R.Right : R.Left;
        C->FillRect(TRect{X - 1, 0, X + 2, V.GridBoundary});
      } else {
        int Y = MovePos_ > MoveIndex_ ? R.Bottom : R.Top;
        C->FillRect(TRect{0, Y - 1, H.GridBoundary, Y + 2});
      }
    }
  }
  // The area beyond the last column and row.
  TRect Client = GetClientRect();
  int RightEdge = RightToLeftOrientation_ ? 0 : H.GridBoundary;
  if (RightToLeftOrientation_) FillBox(C, 0, 0, Client.Right - H.GridBoundary, Client.Bottom, Color_);
  else FillBox(C, RightEdge, 0, Client.Right, Client.Bottom, Color_);
  if (RightToLeftOrientation_) FillBox(C, Client.Right - H.GridBoundary, V.GridBoundary, Client.Right, Client.Bottom, Color_);
  else FillBox(C, 0, V.GridBoundary, H.GridBoundary, Client.Bottom, Color_);
}

void TCustomGrid::DrawCells(TCanvas* C, const TGridDrawInfo& Info, int ACol, int ARow, int StartX, int StartY,
                            int StopX, int StopY, TColor AColor, TGridDrawState IncludeDrawState) {
  if (StopX <= StartX || StopY <= StartY) return;
  TRect Clip = C->GetClipRect();
  const bool FixedArea = IncludeDrawState.Contains(gdFixed);
  const bool Focused = IsActiveControl();
  const TGridRect Sel = GetSelection();
  const int HLW = Info.Horz.EffectiveLineWidth, VLW = Info.Vert.EffectiveLineWidth;
  const int CW = GetClientWidth();
  // Line colours: the fixed ones dark, the normal ones light; a gap without lines shows the fill.
  const TColor LineColor = FixedArea ? clBlack : clSilver;
  auto Mirror = [&](TRect R) {
    if (!RightToLeftOrientation_) return R;
    return TRect{CW - R.Right, R.Top, CW - R.Left, R.Bottom};
  };
  int Top = StartY;
  for (int Row = ARow; Top < StopY && Row < RowCount_; ++Row) {
    int RowH = GetRowHeights(Row);
    int Bottom = Top + RowH;
    if (Bottom + VLW <= Clip.Top) {
      Top = Bottom + VLW;
      continue;
    }
    if (Top >= Clip.Bottom) break;
    bool RowFixed = Row < FixedRows_;
    int Left = StartX;
    for (int Col = ACol; Left < StopX && Col < ColCount_; ++Col) {
      int Right = Left + GetColWidths(Col);
      TRect Where = Mirror(TRect{Left, Top, Right, Bottom});
      TRect WithLines = Mirror(TRect{Left, Top, Right + HLW, Bottom + VLW});
      if (Intersects(WithLines, Clip)) {
        bool CellFixed = FixedArea || RowFixed || Col < FixedCols_;
        // Lines in the gaps right of and below the cell.
        if (HLW > 0) {
          bool Draw = CellFixed ? Options_.Contains(goFixedVertLine) : Options_.Contains(goVertLine);
          TRect G = Mirror(TRect{Right, Top, Right + HLW, Bottom + VLW});
          FillBox(C, G.Left, G.Top, G.Right, G.Bottom, Draw ? LineColor : AColor);
        }
        if (VLW > 0) {
          bool Draw = CellFixed ? Options_.Contains(goFixedHorzLine) : Options_.Contains(goHorzLine);
          TRect G = Mirror(TRect{Left, Bottom, Right, Bottom + VLW});
          FillBox(C, G.Left, G.Top, G.Right, G.Bottom, Draw ? LineColor : AColor);
        }
        if (Right > Left && Bottom > Top) {
          TGridDrawState State = IncludeDrawState;
          if (!FixedArea) {
            if (Focused && Row == Current_.Y && Col == Current_.X) State.Include(gdFocused);
            if (PointInGridRect(Col, Row, Sel)) State.Include(gdSelected);
          }
          // The open editor covers the focused cell.
          bool Covered = State.Contains(gdFocused) && Options_.Contains(goEditing) && EditorMode_ && InplaceEdit_ &&
                         InplaceEdit_->GetVisible();
          if (!Covered) {
            C->GetFont()->Assign(GetFont());
            C->GetBrush()->SetStyle(bsSolid);
            C->GetBrush()->SetColor(AColor);
            if (DefaultDrawing_) {
              if (State.Contains(gdSelected) &&
                  (!State.Contains(gdFocused) || Options_.Contains(goDrawFocusSelected) ||
                   Options_.Contains(goRowSelect))) {
                C->GetBrush()->SetColor(clHighlight);
                C->GetFont()->SetColor(clHighlightText);
              }
              C->FillRect(Where);
            }
            {
              // CellRect of the cell in hand, as GridRectToScreenRect makes it (the far sides cut
              // at the client's edge); the outer cell's comes back however DrawCell ends.
              struct TInHand {
                TCustomGrid* G;
                TGridCoord Cell;
                TRect Rect;
                ~TInHand() { G->PaintedCell_ = Cell, G->PaintedCellRect_ = Rect; }
              } Outer{this, PaintedCell_, PaintedCellRect_};
              PaintedCell_ = {Col, Row};
              PaintedCellRect_ = Mirror(TRect{Left, Top, std::min(Right, Info.Horz.GridExtent),
                                              std::min(Bottom, Info.Vert.GridExtent)});
              DrawCell(Col, Row, Where, State);
            }
            if (DefaultDrawing_ && FixedArea && Ctl3D_ &&
                ((Options_.Contains(goFixedVertLine) && Options_.Contains(goFixedHorzLine)))) {
              TRect E = Where;
              DrawEdge(C, E, BDR_RAISEDINNER, BF_BOTTOMRIGHT);
              E = Where;
              DrawEdge(C, E, BDR_RAISEDINNER, BF_TOPLEFT);
            }
            if (DefaultDrawing_ && State.Contains(gdFocused) && !Options_.Contains(goRowSelect) &&
                !(Options_.Contains(goEditing) && Options_.Contains(goAlwaysShowEditor))) {
              C->GetBrush()->SetColor(AColor);
              C->DrawFocusRect(Where);
            }
          }
        }
      }
      Left = Right + HLW;
    }
    Top = Bottom + VLW;
  }
}

// ---- Draw grid and string grid cells ----

void TCustomDrawGrid::DrawCell(int ACol, int ARow, TRect ARect, TGridDrawState AState) {
  if (OnDrawCell) OnDrawCell(this, ACol, ARow, ARect, AState);
}

void TStringGrid::DrawCell(int ACol, int ARow, TRect ARect, TGridDrawState AState) {
  if (DefaultDrawing_) {
    TCanvas* C = GetCanvas();
    const std::string Text = GetCells(ACol, ARow);
    if (!Text.empty()) C->TextRect(ARect, ARect.Left + 2, ARect.Top + 2, Text);
  }
  TCustomDrawGrid::DrawCell(ACol, ARow, ARect, AState);
}

// The moving line and the sizing line are drawn by the window paint from the grid state, so
// drawing them twice never leaves traces.
void TCustomGrid::DrawSizingLine(const TGridDrawInfo&) { Invalidate(); }
void TCustomGrid::DrawMove() { Invalidate(); }
