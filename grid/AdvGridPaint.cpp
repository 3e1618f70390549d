// How the string grid paints: the paint pass, the precedence of cell colours and fonts, the
// order of a cell's content, alignment, cell borders, the look border, sizing lines and the
// small hooks that sit beside painting.
#include <algorithm>

#include "grid/AdvGrid.h"
#include "grid/AdvUtil.h"
#include "htmltext/MiniHtmlGrid.h"
#include "platform/core/ComponentWatch.h"


// ---------------------------------------------------------------------------------------------
// Paint pass

void TAdvStringGrid::Paint() {
  TCanvas* C = GetCanvas();
  C->GetPen()->SetStyle(psSolid);
  TBaseGrid::Paint();
  if (EditorShown_) {
    TRect R = MergedCellRect(GetCol(), GetRow());
    const TGridOptions O = GetOptions();
    const bool Lines = GetGridLineWidth() >= 1 && (O.Contains(goHorzLine) || O.Contains(goVertLine));
    C->GetPen()->SetColor(Lines ? GetGridLineColor() : GetColor());
    C->GetBrush()->SetStyle(bsClear);
    C->Rectangle(R);
    C->GetBrush()->SetStyle(bsSolid);
  }
  C->GetPen()->SetColor(clBlack);
  if (!BackGround_->GetBitmap()->GetEmpty() || BackGround_->GetColorTo() != clNone) PaintEmptyArea();
  if (OnAfterPaint) OnAfterPaint(this);
}

void TAdvStringGrid::WndProc(TMessage& Message) {
  if (!InputWndProc(Message)) return;
  if (Message.Msg == WM_NOTIFY) {
    WMNotify(Message);
    return;
  }
  TBaseGrid::WndProc(Message);
  if (Message.Msg == WM_NCPAINT && UpdateCount_ == 0) {
    DrawLookBorder();
    Message.Result = 0;
  }
}

void TAdvStringGrid::DrawLookBorder() {
  const TGridLook L = GetLook();
  if (L != glSoft && L != glOrvane && L != glXP && L != glListView) return;
  if (GetBorderStyle() != bsSingle || Flat_ || !HandleAllocated()) return;
  HDC DC = GetWindowDC(GetHandle());
  if (!DC) return;
  TCanvas* C = DC;
  TPen Saved;
  Saved.Assign(C->GetPen());
  const Integer W = GetWidth(), H = GetHeight();
  C->GetPen()->SetWidth(1);
  C->GetPen()->SetColor(ThemesActive_ ? 0xB99D7F : 0x808080);
  C->MoveTo(1, H);
  C->LineTo(1, 1);
  C->LineTo(W - 2, 1);
  C->LineTo(W - 2, H - 2);
  C->LineTo(1, H - 2);
  if (GetParent()) {
    C->GetPen()->SetColor(GetParent()->GetColor());
    C->MoveTo(0, H);
    C->LineTo(0, 0);
    C->LineTo(W - 1, 0);
    C->LineTo(W - 1, H - 1);
    C->LineTo(0, H - 1);
  }
  C->GetPen()->Assign(&Saved);
  ReleaseDC(GetHandle(), DC);
}

// ---------------------------------------------------------------------------------------------
// Cell appearance

void TAdvStringGrid::GetCellAppearance(Integer ACol, Integer ARow, TCellGradientDirection& AGradientDirection,
                                       bool& AWordWrap, TVAlignment& AVAlignment, TAlignment& AAlignment,
                                       TFont* AFont, TColor& AColorTo, TBrush* ABrush, bool MapColumn,
                                       bool Selectable, bool APrinting, TGridDrawState& AState) {
  const Integer FixedCols = GetFixedCols(), FixedRows = GetFixedRows();
  const bool InFixedArea = ACol < FixedCols || ARow < FixedRows;
  // The application's answers below (fixed, colour, word wrap, text, alignment) may free the grid:
  // nothing of it is touched after that, and the caller checks too.
  TComponentWatch Watch(this);
  if (AFont) {
    if (APrinting && !PrintSettings_->GetUseDisplayFont())
      AFont->Assign(InFixedArea ? PrintSettings_->GetFixedFont() : PrintSettings_->GetFont());
    else
      AFont->Assign(InFixedArea ? FixedFont_.get() : GetFont());
  }
  const Integer RCol = MapColumn ? MapDisplayToRealCol(ACol) : ACol;
  const bool PersistentRows = MouseActions_->GetDisjunctRowSelect() && MouseActions_->GetRowSelectPersistent();
  const Integer SelRow = PersistentRows ? MapDisplayToRealRow(ARow) : ARow;

  TColor Brush = clNone;
  AColorTo = clNone;
  if (TCellProperties* P = GetRawObject(RCol, ARow)) {
    Brush = P->GetBrushColor();
    if (AFont) {
      if (P->FontColor != clNone) AFont->SetColor(P->FontColor);
      if (!P->FontStyle.Empty()) AFont->SetStyle(P->FontStyle);
      if (P->FontSize != 0) AFont->SetSize(P->FontSize);
      if (!P->FontName.empty()) AFont->SetName(P->FontName);
    }
    AWordWrap = P->GetWordWrap();
    AColorTo = P->GetBrushColorTo();
    AGradientDirection = P->GradientDirection;
  }
  if (AState.Contains(gdSelected)) AGradientDirection = GradientVertical;

  if (Brush == clNone) {
    Brush = GetColor();
    const Integer RowCount = GetRowCount(), ColCount = GetColCount();
    if (ACol >= FixedCols && ACol < ColCount - FixedRightCols_ + NumHiddenColumns() && ARow >= FixedRows &&
        ARow < RowCount - FixedFooters_ && Bands_->GetActive() && (!APrinting || Bands_->GetPrint())) {
      const Integer Period = Bands_->GetPrimaryLength() + Bands_->GetSecondaryLength();
      if (Period >= 1)
        Brush = (ARow - FixedRows) % Period < Bands_->GetPrimaryLength() ? Bands_->GetPrimaryColor()
                                                                          : Bands_->GetSecondaryColor();
    }
    if (InFixedArea || DisplayColOf(ACol) >= ColCount - FixedRightCols_ || ARow >= RowCount - FixedFooters_)
      Brush = GetFixedColor();
  }
  if (ABrush) ABrush->SetColor(Brush);

  const bool Fixed = IsFixed(ACol, ARow) || InFixedArea;
  if (Watch.Gone()) return;
  if (Fixed && !APrinting) {
    if (ABrush) ABrush->SetColor(GetFixedColor());
    if (AFont) AFont->Assign(FixedFont_.get());
    AState.Include(gdFixed);
  }

  if (APrinting) GetCellPrintColor(RCol, ARow, AState, ABrush, AFont);
  else GetCellColor(RCol, ARow, AState, ABrush, AFont);
  if (Watch.Gone()) return;

  auto ShowSelected = [&] {
    AState = TGridDrawState{gdSelected};
    if (ABrush) ABrush->SetColor(SelectionColor_);
    AColorTo = SelectionColorTo_;
    if (AFont && SelectionTextColor_ != clNone) AFont->SetColor(SelectionTextColor_);
  };
  const bool Normal = !Fixed;
  const bool CanShow = !APrinting && Selectable && ShowSelection_ && Normal;
  const bool DRow = MouseActions_->GetDisjunctRowSelect(), DCol = MouseActions_->GetDisjunctColSelect();
  if (CanShow && DRow) {
    const bool InSel = GetRowSelect(SelRow);
    if ((InSel && !(RangeSelecting_ && ARow == GetRow())) ||
        (RangeSelecting_ && !InSel && AState.Contains(gdSelected)))
      ShowSelected();
  }
  if (CanShow && DCol) {
    const bool InSel = GetColSelect(ACol);
    if ((InSel && !(RangeSelecting_ && ACol == GetCol())) ||
        (RangeSelecting_ && !InSel && AState.Contains(gdSelected)))
      ShowSelected();
  }
  if (!DRow && !DCol) {
    const TGridRect S = GetSelection();
    if (CanShow && PointInGridRect(ACol, ARow, S)) {
      ShowSelected();
    } else if (Selectable && !APrinting && ShowSelection_ && RangeSelecting_ && AState.Contains(gdSelected)) {
      ShowSelected();
    }
  }
  if (MouseActions_->GetDisjunctCellSelect() && Normal && Selectable && !APrinting) {
    if (IsDisjunctCellSelected(ACol, ARow)) {
      ShowSelected();
    } else if (ACol == GetCol() && ARow == GetRow()) {
      AState.Exclude(gdSelected);
      if (ABrush) ABrush->SetColor(GetColor());
      if (AFont) AFont->SetColor(GetFont()->GetColor());
      AColorTo = clNone;
    }
  }
  GetCellWordWrap(RCol, ARow, AWordWrap);
  if (Watch.Gone()) return;
  const Word A = GetCellAlignment(ACol, ARow);
  if (Watch.Gone()) return;
  AAlignment = static_cast<TAlignment>(A & 0xFF);
  AVAlignment = static_cast<TVAlignment>(A >> 8);
}

Word TAdvStringGrid::GetCellAlignment(Integer ACol, Integer ARow) {
  TVAlignment V = VAlignment_;
  TAlignment H = taLeftJustify;
  const Integer RCol = MapDisplayToRealCol(ACol);
  std::string Text;
  bool Formula = false;
  if (AutoNumAlign_) {
    // The display text handler may free the grid: its caller checks.
    TComponentWatch Watch(this);
    Text = GetCells(ACol, ARow);
    if (Watch.Gone()) return 0;
    Formula = !Text.empty() && Text[0] == '=';
    if (Formula || (Text.size() >= 4 && Text[0] == '|' && Text[1] == '\\' && Text[3] == '=')) {
      Text = GetCalcCellText(ACol, ARow);
      if (Watch.Gone()) return 0;
    }
    const Byte K = ClassifyNumberText(Trim(Text));
    if (K == nkInteger || K == nkFloat || K == nkENotation) H = taRightJustify;
  }
  if (TCellProperties* P = GetRawObject(RCol, ARow); P && !(AutoNumAlign_ && Formula)) H = P->GetAlignment();
  GetAlignment(RCol, ARow, H, V);
  return static_cast<Word>((static_cast<Word>(V) << 8) | static_cast<Byte>(H));
}

// ---------------------------------------------------------------------------------------------
// Cell content

void TAdvStringGrid::DrawCellContent(TCanvas* C, Integer ACol, Integer ARow, TRect R, TGridDrawState AState) {
  Ctl3D_ = !Flat_;
  const Integer RCol = MapDisplayToRealCol(ACol);
  const bool PersistentRows = MouseActions_->GetDisjunctRowSelect() && MouseActions_->GetRowSelectPersistent();
  const Integer SelRow = PersistentRows ? MapDisplayToRealRow(ARow) : ARow;

  TCellGradientDirection Dir = GradientVertical;
  bool Wrap = WordWrap_;
  TVAlignment VAlign = vtaTop;
  TAlignment HAlign = taLeftJustify;
  TColor ColorTo = clNone;
  TGridDrawState State = AState;
  GetCellAppearance(ACol, ARow, Dir, Wrap, VAlign, HAlign, C->GetFont(), ColorTo, C->GetBrush(), true, false, false,
                    State);
  // The frame already asked with selection colours; keep the brush it painted with.
  // A selection without a colour of its own still has to show: the system highlight.
  if (AState.Contains(gdSelected) && !AState.Contains(gdFocused) && SelectionColor_ == clNone) {
    C->GetBrush()->SetColor(clHighlight);
    C->FillRect(R);
  }
  const bool LookCell = !Flat_ && (IsFixed(ACol, ARow) || ACol < GetFixedCols() || ARow < GetFixedRows());
  if (LookCell) DrawLookBackground(C, ACol, ARow, R);
  if (ZoomFactor_ != 0) C->GetFont()->SetSize(C->GetFont()->GetSize() + ZoomFactor_);
  const TColor KeptBrush = C->GetBrush()->GetColor(), KeptFont = C->GetFont()->GetColor();
  const Integer KeptRight = R.Right;

  // Row indicator
  Integer IndicatorWidth = 0;
  if (RCol == 0 && ARow == GetRow() && GetFixedCols() > 0 && !RowIndicator_->GetEmpty()) {
    TBitmap* B = RowIndicator_.get();
    Integer Y = R.Top;
    if (VAlignment_ == vtaCenter) Y = R.Top + (R.Bottom - R.Top - B->GetHeight()) / 2;
    else if (VAlignment_ == vtaBottom) Y = R.Bottom - B->GetHeight();
    B->SetTransparent(true);
    C->Draw(R.Left + 2, Y, B);
    IndicatorWidth = B->GetWidth() + 2;
    R.Left += IndicatorWidth;
  }
  if (ShowModified_->GetEnabled() && ACol == 0 && GetRowModified(ARow)) {
    C->GetBrush()->SetColor(ShowModified_->GetColor());
    C->FillRect(TRect{R.Right - 4, R.Top, R.Right, R.Bottom});
    C->GetBrush()->SetColor(KeptBrush);
  }
  const bool Normal = !State.Contains(gdFixed);
  if (Normal && ControlLook_->GetDropDownAlwaysVisible() && HasComboBox(RCol, ARow)) {
    DrawComboButton(C, HandleAllocated() ? GetHandle() : nullptr, R, ThemesActive_ && ComCtl6_);
    R.Right -= 16;
  }

  TCellVAlign GV = vaTop;
  TCellHAlign GH = haLeft;
  bool Beside = true;
  Integer GW = 0, GHt = 0;
  TCellGraphic* G = GetCellGraphicInfo(RCol, ARow, GV, GH, Beside, GHt, GW);
  const bool SkipText = (G && GraphicCellsWithoutText) || (CustomDrawOnly && (OnDrawCell || OnCustomCellDraw));
  Integer TextWidth = 0;
  if (!SkipText)
    TextWidth = DrawCellText(C, ACol, ARow, R, State, SelRow, Wrap, HAlign, VAlign, KeptBrush, KeptFont);

  R.Right = KeptRight;
  C->GetBrush()->SetColor(KeptBrush);
  C->GetFont()->SetColor(KeptFont);
  R = TRect{R.Left - 1, R.Top - 1, R.Right + 1, R.Bottom + 1};
  DrawCellBorders(C, ACol, ARow, R);
  if (LookCell) {
    C->GetBrush()->SetStyle(bsSolid);
    DrawLookDecoration(C, R);
  }
  R.Left -= IndicatorWidth;

  if (FixedRightCols_ > 0 && RCol >= GetColCount() - FixedRightCols_ && GetLook() != glClassic && !Ctl3D_) {
    const TGridOptions O = GetOptions();
    C->GetPen()->SetColor(Flat_ ? 0x808080 : clBlack);
    C->GetPen()->SetWidth(1);
    if (O.Contains(goFixedHorzLine)) {
      C->MoveTo(R.Left - 1, R.Top - 1), C->LineTo(R.Right + 1, R.Top - 1);
      C->MoveTo(R.Left - 1, R.Bottom + 1), C->LineTo(R.Right + 1, R.Bottom + 1);
    }
    if (O.Contains(goFixedVertLine)) {
      C->MoveTo(R.Left - 1, R.Top - 1), C->LineTo(R.Left - 1, R.Bottom + 1);
      C->MoveTo(R.Right + 1, R.Top - 1), C->LineTo(R.Right + 1, R.Bottom + 1);
    }
  }

  // Tree lines of a grid with nodes; the rest of column 0 starts at the row's indent.
  if (RCol == 0 && HasNodes() && CellNode_->GetShowTree()) {
    if (ARow >= GetFixedRows() && ARow < GetRowCount() - FixedFooters_) DrawTreeLines(C, R, ARow);
  }
  if (G && RCol == 0 && HasNodes() && CellNode_->GetShowTree() && G->CellType != ctNode)
    R.Left += GetNodeIndent(ARow);
  if (G) {
    // The graphic sees the cell's own colours, not those the text step may have changed.
    C->GetBrush()->SetColor(KeptBrush);
    C->GetFont()->SetColor(KeptFont);
    DrawCellGraphic(C, R, G, ACol, ARow, State, SelRow, HAlign, VAlign, GW, GHt, TextWidth);
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(KeptBrush);
  }

  if (OnDrawCell) {
    const Integer GW = GetGridLineWidth();
    OnDrawCell(this, RCol, ARow, TRect{R.Left + 1, R.Top + 1, R.Right - GW, R.Bottom - GW}, AState);
  }
  if (OnCustomCellDraw) OnCustomCellDraw(this, C, RCol, ARow, AState, R, false);

  if (!HideFocusRect_) {
    TPoint B = GetBaseCell(ACol, ARow);
    if (B.X == GetCol() && B.Y == GetRow() && Focused() && !GetOptions().Contains(goRowSelect)) {
      const Integer Grow = GetGridLineWidth() - 1;
      TRect F{R.Left - Grow, R.Top - Grow, R.Right + Grow - 1, R.Bottom + Grow - 1};
      C->DrawFocusRect(F);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Cell borders

void TAdvStringGrid::DrawCellBorders(TCanvas* C, Integer ACol, Integer ARow, TRect R) {
  TPen Saved;
  Saved.Assign(C->GetPen());
  TCellBorders Borders;
  GetCellBorder(ACol, ARow, C->GetPen(), Borders);
  // Most cells have no border of their own: nothing to draw, only the pen to put back.
  if (Borders.Empty() && !OnGetCellBorderProp) {
    C->GetPen()->Assign(&Saved);
    return;
  }
  TPen LeftPen, TopPen, RightPen, BottomPen;
  for (TPen* P : {&LeftPen, &TopPen, &RightPen, &BottomPen}) P->Assign(C->GetPen());
  if (OnGetCellBorderProp) OnGetCellBorderProp(this, ARow, ACol, &LeftPen, &TopPen, &RightPen, &BottomPen);
  const Integer Shrink = (C->GetPen()->GetWidth() + 1) / 2;
  if (GetOptions().Contains(goVertLine)) R.Left += Shrink, R.Right -= Shrink;
  if (GetOptions().Contains(goHorzLine)) R.Top += Shrink, R.Bottom -= Shrink;
  auto Line = [&](TPen* P, Integer X1, Integer Y1, Integer X2, Integer Y2) {
    C->GetPen()->Assign(P);
    C->MoveTo(X1, Y1);
    C->LineTo(X2, Y2);
  };
  if (Borders.Contains(cbLeft)) Line(&LeftPen, R.Left, R.Top, R.Left, R.Bottom);
  if (Borders.Contains(cbRight)) Line(&RightPen, R.Right - 1, R.Top, R.Right - 1, R.Bottom);
  if (Borders.Contains(cbTop)) {
    const Integer Y = GetGridLineWidth() == 0 ? R.Top + 1 : R.Top - GetGridLineWidth();
    Line(&TopPen, R.Left, Y, R.Right, Y);
  }
  if (Borders.Contains(cbBottom)) Line(&BottomPen, R.Left, R.Bottom - 1, R.Right, R.Bottom - 1);
  C->GetPen()->Assign(&Saved);
}

// ---------------------------------------------------------------------------------------------
// Sizing lines

// A black pen in plain XOR mode would leave the screen unchanged; not-XOR with black inverts
// the pixels, so the line shows on any background and a second draw still erases it.
void TAdvStringGrid::DrawColSizingLine(Integer X) {
  // Drawn while the mouse moves, outside any paint: straight onto the window.
  if (!HandleAllocated()) return;
  HDC C = GetDC(GetHandle());
  TPen Saved;
  Saved.Assign(C->GetPen());
  C->GetPen()->SetColor(clBlack);
  C->GetPen()->SetStyle(psDot);
  C->GetPen()->SetWidth(1);
  C->GetPen()->SetMode(pmNotXor);
  const Integer Last = GetRowCount() > 0 ? CellRect(0, GetRowCount() - 1).Bottom : 0;
  C->MoveTo(X, 0);
  C->LineTo(X, std::max(GetHeight(), Last));
  C->GetPen()->Assign(&Saved);
  ReleaseDC(GetHandle(), C);
}

void TAdvStringGrid::DrawRowSizingLine(Integer Y) {
  if (!HandleAllocated()) return;
  HDC C = GetDC(GetHandle());
  TPen Saved;
  Saved.Assign(C->GetPen());
  C->GetPen()->SetColor(clBlack);
  C->GetPen()->SetStyle(psDot);
  C->GetPen()->SetWidth(1);
  C->GetPen()->SetMode(pmNotXor);
  const Integer Last = GetColCount() > 0 ? CellRect(GetColCount() - 1, 0).Right : 0;
  C->MoveTo(0, Y);
  C->LineTo(std::max(GetWidth(), Last), Y);
  C->GetPen()->Assign(&Saved);
  ReleaseDC(GetHandle(), C);
}

// ---------------------------------------------------------------------------------------------
// Hooks beside painting

void TAdvStringGrid::SelectionChanged(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom) {
  if (OnSelectionChanged) OnSelectionChanged(this, ALeft, ATop, ARight, ABottom);
}

// ARow is a shown row, the row the new one goes before (the current row, or the one below it);
// the node operations below take real rows and are given them. The user points at the current
// row: a row going right below it (Insert after) joins the block that row opens or lies in, any
// other row the block of the row it goes before. A node whose own row is out of view (filtered
// out, hidden) still holds its block.
void TAdvStringGrid::AutoInsertRow(Integer ARow) {
  if (!HasNodes()) {
    InsertRows(ARow, 1);
  } else {
    const Integer Above = ARow - 1;
    std::vector<TCellGraphic*> Holders;
    if (Above >= GetFixedRows() && Above == GetRow()) {
      const Integer Real = RealRowOf(Above);
      if (TCellGraphic* N = NodeOfRealRow(Real); N && !N->CellBoolean && N->CellIndex > 0) Holders.push_back(N);
      for (TCellGraphic* H : NodesHoldingRealRow(Real)) Holders.push_back(H);
    } else if (ARow < GetRowCount()) {
      Holders = NodesHoldingRealRow(RealRowOf(ARow));
    }
    InsertRowsInBlocks(ARow, 1, Holders);
  }
  if (OnAutoInsertRow) OnAutoInsertRow(this, ARow);
}

// ARow is a shown row, mapped once to the real row the node operations take.
void TAdvStringGrid::AutoDeleteRow(Integer ARow) {
  if (HasNodes()) {
    const Integer Real = RealRowOf(ARow);
    // A node's own row goes alone: its block comes back into view out of the node, not left
    // hidden with no node to open it.
    if (IsNode(ARow)) RemoveNode(Real);
    // Every block holding the row shrinks by it, those of nodes out of view too.
    const std::vector<TCellGraphic*> Holders = NodesHoldingRealRow(Real);
    for (TCellGraphic* H : Holders)
      if (H->CellIndex > 1) --H->CellIndex;
    if (Holders.empty()) RemoveRealRow(Real);
    else DeleteRowRange(DisplayRowOf(Real), 1);
  } else if (GetRowCount() + NumHiddenRows() - GetFixedRows() - FixedFooters_ == 1 && !FixedRowAlways_) {
    // The grid's last normal row, rows out of view counted, is cleared rather than removed.
    ClearCellRange(0, ARow, GetColCount() - 1, ARow);
  } else {
    DeleteRowRange(ARow, 1);
  }
  if (OnAutoDeleteRow) OnAutoDeleteRow(this, ARow);
}

std::string TAdvStringGrid::GetCalcCellText(Integer ACol, Integer ARow) { return GetCells(ACol, ARow); }

std::string TAdvStringGrid::SaveCell(Integer ACol, Integer ARow) {
  std::string Value = SaveFormatted_ ? GetFormattedCell(GetCanvas(), ACol, ARow) : GetRawCell(ACol, ARow);
  TCellGraphic* G = GetGraphicObject(ACol, ARow);
  if (Value.empty() && G && G->CellType == ctCheckBox) {
    if (G->CellBoolean) GetCheckTrue(ACol, ARow, Value);
    else GetCheckFalse(ACol, ARow, Value);
  }
  if (!SaveWithTags_) {
    std::string Plain;
    StripMiniHtml(Value, Plain);
    Value = Plain;
  }
  if (OnSaveCell) OnSaveCell(this, ACol, ARow, Value);
  return Value;
}

void TAdvStringGrid::LoadCell(Integer ACol, Integer ARow, const std::string& Value) {
  std::string V = Value;
  if (OnLoadCell) OnLoadCell(this, ACol, ARow, V);
  SetRawCell(ACol, ARow, V);
}

Integer TAdvStringGrid::SortIndexPosition(Integer ACol) const {
  for (size_t i = 0; i < SortIndexes_.size(); ++i)
    if (static_cast<Integer>(SortIndexes_[i] & 0x7FFFFFFF) == ACol) return static_cast<Integer>(i);
  return -1;
}
