// What the pointer hovers over: hot header cells of the list-view look, links in cells (hand
// cursor, enter and exit events), hints and balloons taken down when the pointer moves to another
// cell, the cell hint the framework asks for, and the incremental lookup row.
#include <algorithm>

#include "grid/AdvGrid.h"
#include "grid/AdvGridInputSupport.h"
#include "grid/AdvUtil.h"
#include "htmltext/MiniHtmlGrid.h"
#include "platform/core/ComponentWatch.h"
#include "platform/framework/Forms.h"

bool TAdvStringGrid::HoverStep(Integer X, Integer Y, Integer ACol, Integer ARow) {
  const Integer FR = TBaseGrid::GetFixedRows(), FC = TBaseGrid::GetFixedCols();
  auto IsFixedHot = [&](TPoint P) { return P.X >= 0 && P.Y >= 0 && (P.X < FC || P.Y < FR); };
  // 1. Hot header cells.
  if (Look_ == glListView && (HotHeaderCell_.X != ACol || HotHeaderCell_.Y != ARow)) {
    if (IsFixedHot(HotHeaderCell_)) RepaintCell(HotHeaderCell_.X, HotHeaderCell_.Y);
    HotHeaderCell_ = {ACol, ARow};
    if (IsFixedHot(HotHeaderCell_)) RepaintCell(ACol, ARow);
  }
  // 2. Links.
  bool Handled = CursorChanged_;
  if (ACol >= 0 && ARow >= 0 && ACol < GetColCount() && ARow < GetRowCount()) {
    const Integer RC = MapDisplayToRealCol(ACol);
    const std::string Text = GetCells(RC, ARow);
    const Byte Kind = CellTextKind(Text);
    if (URLShow_ && Kind != ckHTML && IsURLText(Text)) {
      Handled = true;
      if (GetCursor() != crHandPoint) {
        ChangingCursor_ = true;
        TBaseGrid::SetCursor(crHandPoint);
        ChangingCursor_ = false;
      }
    } else if (Kind == ckHTML) {
      std::string Anchor, Title, ID, Type, Val;
      if (HitTestAnchor(ACol, ARow, X, Y, Anchor, Title, ID, Type, Val)) {
        Handled = true;
        if (GetCursor() != crHandPoint) {
          ChangingCursor_ = true;
          TBaseGrid::SetCursor(crHandPoint);
          ChangingCursor_ = false;
        }
        if (Anchor != LastAnchor_) {
          // The anchor handlers may free the grid.
          LastAnchor_ = Anchor;
          TComponentWatch Watch(this);
          if (OnAnchorEnter) OnAnchorEnter(this, ARow, RC, Anchor);
          if (Watch.Gone()) return false;
        }
      } else if (!LastAnchor_.empty()) {
        const std::string Old = LastAnchor_;
        LastAnchor_.clear();
        TComponentWatch Watch(this);
        if (OnAnchorExit) OnAnchorExit(this, ARow, RC, Old);
        if (Watch.Gone()) return false;
      }
    }
  }
  // 3. Back to the grid's own cursor.
  if (!Handled && GetCursor() != NormalCursor_) {
    CursorChanged_ = true;
    ChangingCursor_ = true;
    TBaseGrid::SetCursor(NormalCursor_);
    ChangingCursor_ = false;
  }
  // 4. A hint or balloon of another cell goes.
  if (HintCell_.X >= 0 && (HintCell_.X != ACol || HintCell_.Y != ARow)) {
    if (Application) Application->CancelHint();
    HintCell_ = {-1, -1};
  }
  if (Balloon_->GetEnable() && (BalloonCell_.X != ACol || BalloonCell_.Y != ARow)) {
    if (BalloonWnd_) SendMessage(BalloonWnd_, TTM_POP, 0, 0);
    BalloonCell_ = {-1, -1};
  }
  return true;
}

void TAdvStringGrid::MouseLeft() {
  FixedColBorderHover_ = false;
  FixedRowBorderHover_ = false;
  const Integer FR = TBaseGrid::GetFixedRows(), FC = TBaseGrid::GetFixedCols();
  const TPoint H = HotHeaderCell_;
  if (Look_ == glListView && H.X >= 0 && H.Y >= 0 && H.X < GetColCount() && H.Y < GetRowCount() &&
      (H.X < FC || H.Y < FR))
    RepaintCell(H.X, H.Y);
}

void TAdvStringGrid::FillCellHint(std::string& HintStr, THintInfo& HintInfo) {
  HintInfo.HintColor = HintColor_;
  Integer ACol = -1, ARow = -1;
  MouseToCell(HintInfo.CursorPos.X, HintInfo.CursorPos.Y, ACol, ARow);
  if (ACol < 0 || ARow < 0) return;
  // 1.
  HintCell_ = {ACol, ARow};
  const TRect R = CellRect(ACol, ARow);
  const Integer RC = MapDisplayToRealCol(ACol);
  const std::string Text = GetCells(RC, ARow);
  const bool HTML = CellTextKind(Text) == ckHTML;
  // 2. The anchor's hint.
  if (AnchorHint_ && HTML) {
    std::string Anchor, Title, ID, Type, Val;
    if (HitTestAnchor(ACol, ARow, HintInfo.CursorPos.X, HintInfo.CursorPos.Y, Anchor, Title, ID, Type, Val)) {
      std::string A = Title.empty() ? Anchor : Title;
      if (OnAnchorHint) OnAnchorHint(this, ARow, RC, A);
      HintStr = A;
    }
  }
  // 3. A comment stands at the cell's top-right corner.
  TPoint Pos{R.Left, R.Bottom + 6};
  if (GetCellComment(RC, ARow, HintStr)) Pos = {R.Right, R.Top};
  auto CellText = [&] {
    if (CellTextKind(Text) == ckWide) return UTF8Encode(GetWideCells(RC, ARow));
    if (HTMLHint_) return Text;
    std::string Plain;
    StripMiniHtml(Text, Plain);
    return Plain;
  };
  // 4. The text of a normal cell; a password cell's is drawn masked, and never shown in a hint.
  bool Password = false;
  IsPasswordCell(RC, ARow, Password);
  const Integer FR = TBaseGrid::GetFixedRows(), FC = TBaseGrid::GetFixedCols();
  const bool Normal = ACol >= FC && ARow >= FR && ACol < GetColCount() - FixedRightCols_ &&
                      ARow < GetRowCount() - FixedFooters_;
  if (HintShowCells_ && Normal && !Password) {
    Pos.Y = R.Top;
    HintStr = CellText();
  }
  // 5. Text that does not fit.
  if (HintShowLargeText_ && !Password) {
    const TPoint Need = GetCellTextSize(RC, ARow, false);
    if (GetColWidths(ACol) < Need.X || GetRowHeights(ARow) < Need.Y) {
      Pos.Y = R.Top;
      HintStr = CellText();
    }
  }
  // 6.
  if (!(FloatingFooter_->GetVisible() && ARow == GetRowCount() - 1)) GetCellHint(ACol, ARow, HintStr);
  // 7.
  HintInfo.HintPos = ClientToScreen(Pos);
  HintInfo.HintStr = HintStr;
}

Integer TAdvStringGrid::IncrementalLookupRow(const std::string& Text) {
  if (GetRowCount() < 2) return -1;
  Integer Col = TBaseGrid::GetFixedCols();
  if (SortSettings_->GetShow()) {
    if (SortSettings_->GetIndexShow()) {
      if (!SortIndexes_.empty()) Col = static_cast<Integer>(SortIndexes_[0] & 0x7FFFFFFFu);
    } else {
      Col = SortSettings_->GetColumn();
    }
  }
  for (Integer r = TBaseGrid::GetFixedRows(); r < GetRowCount(); ++r) {
    std::string Plain;
    StripMiniHtml(GetCells(Col, r), Plain);
    // Upper-cased as a whole (UTF-8), then the start compared: Text comes upper-cased.
    if (AnsiUpperCase(Plain).compare(0, Text.size(), Text) == 0) return r;
  }
  return -1;
}
