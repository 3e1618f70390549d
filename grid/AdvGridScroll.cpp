// Scrolling: the scroll messages with thumb hints and synchronous thumb tracking, proportional
// thumbs on the standard bars, the flat scroll bar switch, scrolling a cell into view and
// scrolling while something is dragged over the grid's margins.
#include <algorithm>
#include <cmath>

#include "grid/AdvGrid.h"
#include "grid/AdvGridInputSupport.h"
#include "platform/core/ComponentWatch.h"
#include "platform/framework/Forms.h"

namespace {

// Apart from the framework grid's selection scroll timer (1) on the same window.
constexpr UINT_PTR DragScrollTimerId = 112;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Flat scroll bars. The system's common controls here offer no flat scroll bar functions, so
// the grid keeps its standard bars: the flag stays false and every flat step is skipped.

void TAdvStringGrid::InitFlatScrollBars() { FlatScrollActive_ = false; }

void TAdvStringGrid::DoneFlatScrollBars() { FlatScrollActive_ = false; }

void TAdvStringGrid::UpdateFlatScrollBars() {
  if (!FlatScrollActive_) return;
}

void TAdvStringGrid::SetScrollType(TScrollType V) {
  if (V == ScrollType_) return;
  ScrollType_ = V;
  if (V == ssFlat || V == ssEncarta) {
    InitFlatScrollBars();
    UpdateFlatScrollBars();
  } else {
    DoneFlatScrollBars();
  }
}

void TAdvStringGrid::SetScrollProportional(bool V) {
  ScrollProportional_ = V;
  if (!V && HandleAllocated()) {
    if (FlatScrollActive_ && ScrollType_ == ssNormal) DoneFlatScrollBars();
    SCROLLINFO SI;
    // With only SIF_PAGE in the mask the range and position stay as they are. A page of 0 gives
    // both bars a thumb of the standard size instead of a proportional one.
    SI.fMask = SIF_PAGE;
    SI.nPage = 0;
    SetScrollInfo(Handle_, SB_HORZ, &SI, true);
    SetScrollInfo(Handle_, SB_VERT, &SI, true);
  } else if (V) {
    UpdateProportionalVert();
    UpdateProportionalHorz();
  }
}

// ---------------------------------------------------------------------------------------------
// Proportional thumbs

void TAdvStringGrid::UpdateProportionalHorz() {
  // While loading, designing or zooming, or without a window, the bar keeps the values it has. The
  // vertical counterpart has the same guard.
  if (InState(csLoading) || Designing() || !ScrollProportional_ || Zooming_ || !HandleAllocated()) return;
  SCROLLINFO SI;
  SI.fMask = SIF_ALL;
  GetScrollInfo(Handle_, SB_HORZ, &SI);
  const Integer g = GetGridLineWidth(), FC = TBaseGrid::GetFixedCols();
  // Total holds the scrollable columns only and Fixed the fixed ones, each with its grid lines.
  // Before is the part of Total already scrolled off to the left, and Plain is the sum of all
  // column widths without lines.
  double Fixed = g, Total = g, Before = g, Plain = 0;
  for (Integer c = 0; c < GetColCount(); ++c) {
    const Integer W = GetColWidths(c);
    Plain += W;
    if (c < FC) Fixed += W + g;
    else Total += W + g;
    if (c >= FC && c < GetLeftCol()) Before += W + g;
  }
  const double CW = GetWidth();
  if (Total <= 0) return;
  // Every column visible: nothing to rescale (and no division by zero below).
  const float F = static_cast<float>((CW - Fixed) / Total);
  if (F >= 0.9999f) return;
  // A grid narrower than its fixed columns gives a negative share, which counts as 0 here.
  const float Fc = std::clamp(F, 0.0f, 0.9999f);
  // NMax and the page are chosen so that the thumb's last position, nMax - nPage + 1, is 127
  // whatever the column count, while the page takes up about F of the range. For F = 0.5, NMax is
  // 127.5 / 0.5 = 255 and the page 129: the last position is 255 - 129 + 1 = 127 and the thumb
  // covers 129 of 256 units. WMScroll relies on this 0 to 127 scale when it turns a thumb position
  // back into a cell.
  const Integer NMax = static_cast<Integer>(std::trunc((127 + Fc) / (1 - Fc)));
  SI.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  SI.nMin = 0;
  SI.nMax = NMax;
  SI.nPage = static_cast<UINT>(std::max(0, NMax - 126));
  // With Total 1000, CW 600 and Before 200 the position is 200 / 400 * 128 = 64. A result past the
  // last position is cut back by SetScrollInfo. If the columns fit into CW, the position read
  // above is written back.
  if (CW < Total) SI.nPos = static_cast<int>(std::trunc(Before / (Total - CW) * 128));
  SetScrollInfo(Handle_, SB_HORZ, &SI, true);
  const TScrollStyle SB = ScrollBarsValue_;
  // Setting a range can bring the bar into view, so it is hidden again afterwards when the columns
  // fit or the grid's style has no horizontal bar.
  if (Plain < CW || (SB != ssHorizontal && SB != ssBoth)) ShowScrollBar(Handle_, SB_HORZ, false);
}

void TAdvStringGrid::UpdateProportionalVert() {
  if (InState(csLoading) || Designing() || !ScrollProportional_ || Zooming_ || !HandleAllocated()) return;
  SCROLLINFO SI;
  SI.fMask = SIF_ALL;
  GetScrollInfo(Handle_, SB_VERT, &SI);
  const Integer g = GetGridLineWidth(), FR = TBaseGrid::GetFixedRows();
  // Row offsets come from the cumulative index: the cost does not grow with the row count.
  const double FixedPart = g + static_cast<double>(RowOffset(FR)) + static_cast<double>(FR) * g;
  const double All = static_cast<double>(RowOffset(GetRowCount())) + static_cast<double>(GetRowCount()) * g;
  // FixedPart already holds one leading line, so it is taken out before the fixed rows are
  // subtracted. With 1-pixel lines and 101 rows of 20, one of them fixed, FixedPart is 22, All is
  // 2121 and Total is 1 + 2121 - 21 = 2101, which is 100 rows of 21 and the leading line.
  const double Total = g + All - (FixedPart - g);
  const double Before =
      g + static_cast<double>(RowOffset(GetTopRow()) - RowOffset(FR)) + static_cast<double>(GetTopRow() - FR) * g;
  const double CH = GetHeight();
  if (Total <= 0) return;
  const float F = static_cast<float>((CH - FixedPart) / Total);
  if (F >= 0.9999f) return;
  const float Fc = std::clamp(F, 0.0f, 0.9999f);
  // The same scale as for the columns: the last thumb position is 127 for any number of rows, so
  // it fits the 16 bits a scroll message carries.
  const Integer NMax = static_cast<Integer>(std::trunc((127 + Fc) / (1 - Fc)));
  SI.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  SI.nMin = 0;
  SI.nMax = NMax;
  SI.nPage = static_cast<UINT>(std::max(0, NMax - 126));
  // When the scrollable rows alone would fit into the height, the thumb goes to its last position.
  // The horizontal bar keeps its old position in that case.
  SI.nPos = CH < Total ? static_cast<int>(std::trunc(Before / (Total - CH) * 128)) : 127;
  SetScrollInfo(Handle_, SB_VERT, &SI, true);
}

// ---------------------------------------------------------------------------------------------
// Scroll messages

bool TAdvStringGrid::WMScroll(TMessage& M, bool Horizontal) {
  // True tells the caller that nothing was done with the message. False means that the base class
  // has had it, or that the grid was freed on the way and must not be touched again.
  if (M.LParam != 0) return true;  // from a scroll bar control, not the grid's own bars
  const auto Code = static_cast<Integer>(LoWord(M.WParam));
  Integer Pos = static_cast<SmallInt>(HiWord(M.WParam));
  const bool Hints = Horizontal ? (ScrollHints_ == shHorizontal || ScrollHints_ == shBoth)
                                : (ScrollHints_ == shVertical || ScrollHints_ == shBoth);
  const Integer FC = TBaseGrid::GetFixedCols(), FR = TBaseGrid::GetFixedRows();
  // Turns a thumb position from 0 to 127 into the first column or row to show, the reverse of the
  // proportional scale. With 100 rows, 1 fixed and 19 visible, position 64 gives MulDiv(64, 80,
  // 127) + 1 = 41, and 127 gives 81, from where the last 19 rows are shown.
  auto Target = [&](Integer P) {
    return Horizontal ? MulDiv(P, GetColCount() - GetVisibleColCount() - FC, 127) + FC
                      : MulDiv(P, GetRowCount() - GetVisibleRowCount() - FR, 127) + FR;
  };
  if (Hints) {
    if (Code == SB_ENDSCROLL) {
      // Only the hint's window handle goes; the object is kept for the next drag of the thumb.
      if (ScrollHintWindow_) ScrollHintWindow_->ReleaseHandle();
      ScrollHintShown_ = false;
    } else if (Code == SB_THUMBTRACK) {
      const Integer T = Target(Pos);
      std::string Text = (Horizontal ? "Col : " : "Row : ") + IntToStr(T);
      if (OnScrollHint) OnScrollHint(this, T, Text);
      if (!ScrollHintWindow_) ScrollHintWindow_ = new THintWindow(this);
      TRect R = ScrollHintWindow_->CalcHintRect(100, Text, nullptr);
      TPoint P;
      ::GetCursorPos(&P);
      // The measured rectangle is moved to the mouse, 10 pixels to its right so that the pointer
      // does not cover the text.
      R = {R.Left + P.X + 10, R.Top + P.Y, R.Right + P.X + 10, R.Bottom + P.Y};
      ScrollHintWindow_->SetColor(HintColor_);
      ScrollHintWindow_->ActivateHint(R, Text);
      ScrollHintShown_ = true;
      ScrollHintText_ = Text;
    }
  }
  if (Horizontal && Code == SB_THUMBPOSITION && FlatScrollActive_ && GetColCount() > 0) {
    const Integer PW = static_cast<Integer>(std::lround(GetVisibleColCount() * 128.0 / GetColCount()));
    if (128 - PW != 0) {
      Pos = static_cast<Integer>(std::lround(Pos * 127.0 / (128 - PW)));
      M.WParam = MakeWParam(Code, Pos);
    }
  }
  // OnTopLeftChanged may free the grid: then the message is done.
  TComponentWatch Watch(this);
  if (Code == SB_THUMBTRACK && ScrollSynch_) {
    // When everything fits, the target can fall below the first scrollable cell, hence the lower
    // bound. The upper bound keeps it on an existing column or row.
    const Integer T = std::max(Horizontal ? FC : FR, Target(Pos));
    if (Horizontal) SetLeftCol(std::min(T, GetColCount() - 1));
    else SetTopRow(std::min(T, GetRowCount() - 1));
    if (Watch.Gone()) return false;
  }
  // A picture fixed in place: the cells under it before and after the scroll are painted again
  // once the thumb is let go.
  TGridRect PicBefore, PicAfter;
  // Taken before the base class scrolls. MouseToCell answers for the current scroll position, so
  // the cells the picture covered could not be found afterwards.
  const bool Pic = FixedPictureCells(PicBefore);
  TBaseGrid::WndProc(M);
  if (Watch.Gone()) return false;
  if (!Horizontal) SearchFooterScrolled(Code);
  if (Pic && FixedPictureCells(PicAfter) && Code != SB_THUMBTRACK && !(PicBefore == PicAfter)) {
    InvalidateGridRect(PicBefore);
    InvalidateGridRect(PicAfter);
  }
  UpdateFlatScrollBars();
  HideCheckBoxEditor();
  return false;
}

// Closes the inplace editor if the current cell holds a check box kind; other editors stay open
// while scrolling. The type is looked up at the base cell, because a merged area keeps it there,
// and with the real column, because columns may be displayed elsewhere.
void TAdvStringGrid::HideCheckBoxEditor() {
  const TPoint B = GetBaseCell(MapDisplayToRealCol(GetCol()), GetRow());
  TCellType CT = ctNone;
  if (EditorActive_ && GetCellType(B.X, B.Y, CT) && IsCheckKind(CT)) HideCellEditor();
}

// Gives the range of cells under a background picture with a fixed place. The result is false,
// with R untouched, if there is no such picture or its top left corner lies on no cell.
bool TAdvStringGrid::FixedPictureCells(TGridRect& R) {
  TBitmap* Bmp = BackGround_->GetBitmap();
  if (BackGround_->GetDisplay() != bdFixed || !Bmp || Bmp->GetEmpty()) return false;
  const Integer L = BackGround_->GetLeft(), T = BackGround_->GetTop();
  Integer C1 = -1, R1 = -1, C2 = -1, R2 = -1;
  MouseToCell(L, T, C1, R1);
  MouseToCell(L + Bmp->GetWidth(), T + Bmp->GetHeight(), C2, R2);
  // A corner beyond the cells stands for the last cell shown on that side.
  const Integer LastCol = std::min(GetColCount() - 1, GetLeftCol() + GetVisibleColCount());
  const Integer LastRow = std::min(GetRowCount() - 1, GetTopRow() + GetVisibleRowCount());
  if (C1 < 0 || R1 < 0) return false;
  if (C2 < 0) C2 = LastCol;
  if (R2 < 0) R2 = LastRow;
  // The larger value on each axis keeps the range from being reversed.
  R = TGridRect{C1, R1, std::max(C1, C2), std::max(R1, R2)};
  return true;
}

// ---------------------------------------------------------------------------------------------
// A cell into view

void TAdvStringGrid::ScrollCellInView(Integer ACol, Integer ARow) {
  if (ACol >= GetColCount() || ARow >= GetRowCount()) return;
  const Integer FC = TBaseGrid::GetFixedCols(), FR = TBaseGrid::GetFixedRows();
  const Integer VC = GetVisibleColCount(), VR = GetVisibleRowCount();
  // Read before SetCol and SetRow, which may scroll by themselves. An axis on which the cell is
  // already in view thus goes back to where it was, within the limits below.
  Integer L = GetLeftCol(), T = GetTopRow();
  if (ACol < GetLeftCol() || ACol >= GetLeftCol() + VC) {
    SetCol(ACol);
    // Puts the column about in the middle of the visible ones: with 10 visible, column 50 gives a
    // left column of 45.
    L = std::max(FC, ACol - VC / 2);
  }
  if (ARow < GetTopRow() || ARow >= GetTopRow() + VR) {
    SetRow(ARow);
    T = std::max(FR, ARow - VR / 2);
  }
  SetLeftCol(std::max(FC, std::min(L, GetColCount() - VC + 1)));
  // With 100 rows, 10 visible and 1 fixed, row 98 asks for top row 93, which is limited to 91. The
  // outer bound wins if the rows all fit, so the top row never lands in the fixed ones.
  SetTopRow(std::max(FR, std::min(T, GetRowCount() - VR + 1)));
}

// ---------------------------------------------------------------------------------------------
// Drag scrolling. The grid owns its timer and stops it when it goes.

void TAdvStringGrid::StopDragScroll() {
  // Without a window there is no timer left to kill, but the id is still cleared so that the next
  // drag starts a new one.
  if (DragScrollTimer_ != 0 && HandleAllocated()) KillTimer(Handle_, DragScrollTimer_);
  DragScrollTimer_ = 0;
}

void TAdvStringGrid::DragScrollOver(Integer X, Integer Y, TDragState State) {
  if (!DragScrollOptions_->GetActive()) {
    StopDragScroll();
    return;
  }
  // Remembered before the direction is worked out afresh from this mouse position.
  const bool WasEmpty = DragScrollDir_ == 0;
  DragScrollDir_ = 0;
  if (State == dsDragLeave) {
    StopDragScroll();
    return;
  }
  TDragScrollMargins* Mg = DragScrollOptions_->GetMargins();
  // The vertical and horizontal flags combine, so a corner scrolls both ways. Where the margins
  // overlap in a small grid, up wins over down and left over right.
  if (Y < Mg->GetTopMargin()) DragScrollDir_ |= dsdUp;
  else if (Y > GetHeight() - Mg->GetBottomMargin()) DragScrollDir_ |= dsdDown;
  if (X < Mg->GetLeftMargin()) DragScrollDir_ |= dsdLeft;
  else if (X > GetWidth() - Mg->GetRightMargin()) DragScrollDir_ |= dsdRight;
  if (DragScrollDir_ == 0) {
    StopDragScroll();
    return;
  }
  if (!HandleAllocated()) return;
  const UINT Initial = static_cast<UINT>(std::max(1, DragScrollOptions_->GetDelays()->GetInitialDelay()));
  if (DragScrollTimer_ == 0) {
    DragScrollTimer_ = SetTimer(Handle_, DragScrollTimerId, Initial);
  } else if (!WasEmpty) {
    // Setting a running timer again restarts its wait. Each move inside the margin therefore puts
    // off the next step by the initial delay.
    SetTimer(Handle_, DragScrollTimer_, Initial);
  }
}

void TAdvStringGrid::DragScrollTick() {
  if (!DragScrollOptions_->GetActive()) {
    StopDragScroll();
    return;
  }
  // The first tick comes after the initial delay; from here on the timer runs with the repeat
  // delay, until the mouse moves again.
  if (HandleAllocated() && DragScrollTimer_ != 0)
    SetTimer(Handle_, DragScrollTimer_,
             static_cast<UINT>(std::max(1, DragScrollOptions_->GetDelays()->GetRepeatDelay())));
  // The handler works on a copy, so the stored direction still holds for the next tick.
  Integer Dir = DragScrollDir_;
  bool CanScroll = true;
  if (OnDragScroll) OnDragScroll(this, GetTopRow(), GetLeftCol(), Dir, CanScroll);
  if (!CanScroll) return;
  if ((Dir & dsdUp) && GetTopRow() > TBaseGrid::GetFixedRows()) SetTopRow(GetTopRow() - 1);
  // Stops once the last row is visible: with 100 rows and 10 visible the top row goes no further
  // than 90, as 10 + 90 is not below 100.
  if ((Dir & dsdDown) && GetVisibleRowCount() + GetTopRow() < GetRowCount()) SetTopRow(GetTopRow() + 1);
  if ((Dir & dsdLeft) && GetLeftCol() > TBaseGrid::GetFixedCols()) SetLeftCol(GetLeftCol() - 1);
  if ((Dir & dsdRight) && GetVisibleColCount() + GetLeftCol() < GetColCount()) SetLeftCol(GetLeftCol() + 1);
}

bool TAdvStringGrid::DragOver(TObject* Source, int X, int Y, ::TDragState State) {
  // The two state lists name the same states in the same order.
  DragScrollOver(X, Y, static_cast<TDragState>(State));
  // The answer comes from the base class alone; the margins scroll even where a drop is refused.
  return TBaseGrid::DragOver(Source, X, Y, State);
}

void TAdvStringGrid::DragDrop(TObject* Source, int X, int Y) {
  // Stopped first, so that the grid does not go on scrolling while the drop is handled.
  StopDragScroll();
  TBaseGrid::DragDrop(Source, X, Y);
}

