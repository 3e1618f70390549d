// What a cell shows: its text in one of its kinds (plain, mini-HTML, RTF, wide, rotated) with
// margins, alignment, word wrap, ellipsis, links, password masking and the sort indicator; the
// display text with number formatting; the room a cell's text needs; and the accessors of cell
// values and of the graphic a cell carries.
#include <algorithm>
#include <cmath>

#include "grid/AdvGrid.h"
#include "grid/AdvGridEditors.h"
#include "grid/AdvObj.h"
#include "grid/AdvUtil.h"
#include "htmltext/MiniHtmlGrid.h"

namespace {

// DrawText flags of the cell's values.
Cardinal WrapFlag(bool Wrap, bool MultiLine) {
  // Wrapping takes precedence over the multi-line switch. A result of 0 means that line breaks
  // count but long lines are not wrapped.
  if (Wrap) return DT_WORDBREAK | DT_EDITCONTROL;
  return MultiLine ? 0 : DT_SINGLELINE;
}
Cardinal HorzFlag(TAlignment A) { return A == taRightJustify ? DT_RIGHT : (A == taCenter ? DT_CENTER : DT_LEFT); }
Cardinal VertFlag(TVAlignment V) { return V == vtaCenter ? DT_VCENTER : (V == vtaBottom ? DT_BOTTOM : DT_TOP); }


// Applies a mini-HTML draw or measure with the grid's switches. The text is taken, not copied,
// and no plain text is gathered: a cell's text can be long, and only what shows should cost.
// DownAt: the press point when a CONTROL button of this cell is held down, else null.
Integer RunMiniHtml(TAdvStringGrid* G, TCanvas* C, std::string Text, const TRect& R, bool Measure,
                    TColor AnchorColor, Integer& ExtentY, const TPoint* DownAt = nullptr) {
  // Without a press the point falls on the corner of R; ControlDown below tells the renderer
  // whether it counts as a press.
  const TPoint At = DownAt ? *DownAt : TPoint{R.Left, R.Top};
  TMiniHtmlParams P;
  P.Canvas = C;
  P.Html = std::move(Text);
  P.Bounds = R;
  P.Images = G->GetGridImages();
  P.PointX = At.X;
  P.PointY = At.Y;
  P.FocusIndex = -1;
  P.HoverIndex = -1;
  P.ShadowOffset = 1;
  P.MeasureOnly = Measure;
  P.BlinkVisible = G->BlinkOn;
  P.HoverOnly = true;
  P.WrapWords = !G->GetEnhTextSize();
  P.ControlDown = DownAt != nullptr;
  P.URLColor = AnchorColor;
  P.HoverColor = clNone;
  P.HoverFontColor = clNone;
  P.ShadowColor = 0x808080;
  P.Cache = G->GetPictureCache();
  P.PictureContainer = G->GetPictureContainer();
  // A cell can be measured before the grid has a window, so the handle is asked for only once it
  // exists.
  P.OwnerWindow = G->HandleAllocated() ? G->GetHandle() : nullptr;
  P.PlainTextWanted = false;
  TMiniHtmlOutput O;
  MiniHtmlRender(P, GridMiniHtmlVariant(), O);
  // The height goes out through ExtentY and the width is the result, both when drawing and when
  // measuring.
  ExtentY = O.ExtentY;
  return O.ExtentX;
}

}  // namespace

Byte TAdvStringGrid::CellTextKind(const std::string& Text) const {
  // With PlainTextCells_ set no text is classified, so markup, RTF and formulas show as the
  // characters they are.
  return PlainTextCells_ ? static_cast<Byte>(ckPlain) : ClassifyCellText(Text, EnableHTML_);
}

namespace {

// Every line break (CR LF, CR or LF) of a text shown as data becomes a visible mark, so a value
// of several lines does not pass for its first line.
std::string MarkLineBreaks(const std::string& S) {
  if (S.find_first_of("\r\n") == std::string::npos) return S;
  std::string Out;
  Out.reserve(S.size() + 16);
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] == '\r' || S[i] == '\n') {
      // CR LF is taken as one break, so "a\r\nb\nc" gets two marks and not three.
      if (S[i] == '\r' && i + 1 < S.size() && S[i + 1] == '\n') ++i;
      Out += "\xE2\x86\xB5 ";  // U+21B5, the return arrow
    } else {
      Out += S[i];
    }
  }
  return Out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Text step

Integer TAdvStringGrid::DrawCellText(TCanvas* C, Integer ACol, Integer ARow, TRect R, TGridDrawState AState,
                                     Integer SelRow, bool WordWrap, TAlignment HAlign, TVAlignment VAlign,
                                     TColor RememberedBrush, TColor RememberedFont) {
  // ACol is the display column and RCol the real one. Values, graphics and properties are looked
  // up by RCol; selection, focus and the sort column are compared with ACol.
  const Integer RCol = MapDisplayToRealCol(ACol);
  TColor URLCol = URLColor_;
  const bool Fixed = AState.Contains(gdFixed);
  TCellGraphic* G = GetCellGraphic(RCol, ARow);
  const bool IsCheck = G && (G->CellType == ctCheckBox || G->CellType == ctDataCheckBox ||
                             G->CellType == ctVirtCheckBox || G->CellType == ctRowCheckBox);

  // 1. Selected text colours.
  bool Selected = AState.Contains(gdSelected) ||
                  (GetOptions().Contains(goRowSelect) && !Fixed && GetRowSelect(SelRow));
  const bool Focus = AState.Contains(gdFocused);
  // Fixed cells keep their colours, and the focused cell takes the selection colours only when
  // goDrawFocusSelected is set.
  if (Selected && !Fixed && (!Focus || GetOptions().Contains(goDrawFocusSelected))) {
    if (ShowSelection_) {
      if (SelectionColor_ != clNone) C->GetBrush()->SetColor(SelectionColor_);
      if (SelectionTextColor_ != clNone) {
        C->GetFont()->SetColor(SelectionTextColor_);
        URLCol = SelectionTextColor_;
      }
    } else if (!Focused() || IsCheck) {
      // With the selection hidden, the colours the caller remembered from before it come back, but
      // only while the grid lacks the focus or for check box cells.
      C->GetBrush()->SetColor(RememberedBrush);
      C->GetFont()->SetColor(RememberedFont);
    }
  }

  // 2. Display text and its kind.
  std::string Text = GetFormattedCell(C, RCol, ARow);
  Byte Kind = CellTextKind(Text);
  if (Kind == ckFormula) {
    Text = GetCalcCellText(RCol, ARow);
    Kind = CellTextKind(Text);
    // A formula whose result is again classified as a formula is shown as plain text; it is not
    // evaluated a second time.
    if (Kind == ckFormula) Kind = ckPlain;
  }
  // 3. Error range.
  const Integer ErrFrom = G ? G->CellErrFrom : 0, ErrLen = G ? G->CellErrLen : 0;
  // 4. Password.
  bool Password = false;
  IsPasswordCell(RCol, ARow, Password);
  // The kind was settled from the real text; only what is drawn gets masked.
  if (Password) MaskText(Text, PasswordChar_);
  // 5. Filter glyph.
  const bool Filter = ARow == 0 && HasFilterGlyph(RCol);
  // The glyph takes the right 16 pixels of the cell, and the text branches below narrow their area
  // to stay clear of it.
  if (Filter) DrawResourceBitmap(C, GetFixedColor(), TRect{R.Right - 16, R.Top, R.Right, R.Bottom}, "ASGFILT");
  // 6. Disjunct selection reset.
  if (!Fixed && !RangeSelecting_ &&
      ((MouseActions_->GetDisjunctRowSelect() && !GetRowSelect(SelRow)) ||
       (MouseActions_->GetDisjunctColSelect() && !GetColSelect(ACol)))) {
    // With disjunct selection, gdSelected can be set on a row or column that is not in the chosen
    // set. This undoes step 1 for it: the grid's default colours come first, then the cell's own
    // on top.
    URLCol = URLColor_;
    C->GetBrush()->SetColor(GetColor());
    C->GetFont()->SetColor(GetFont()->GetColor());
    GetCellColor(RCol, ARow, AState, C->GetBrush(), C->GetFont());
  }
  // 7. Background inside the cell.
  {
    TBackGround* BG = BackGround_.get();
    const bool Gradient = BG->GetDisplay() == bdGradientHorz || BG->GetDisplay() == bdGradientVert;
    TCellProperties* P = GetRawObject(RCol, ARow);
    const bool OwnColour = P && P->GetBrushColor() != clNone;
    const bool ControlCell =
        G && (IsCheck || G->CellType == ctRadio || G->CellType == ctButton || G->CellType == ctBitButton);
    // A bitmap gives way to a cell's own colour. A gradient does too, except in check box, radio
    // and button cells, which get it in either case.
    bool Want = (!BG->GetBitmap()->GetEmpty() && !OwnColour) || (Gradient && (!OwnColour || ControlCell));
    const TBackGroundCells Cov = BG->GetCells();
    // bcAll covers every cell, bcNormal only the cells outside the fixed ones, and bcFixed only
    // the fixed ones.
    Want = Want && (Cov == bcAll || (Cov == bcNormal && !Fixed) || (Cov == bcFixed && Fixed));
    if (Want && ShowSelection_) {
      const bool FocusCell = ACol == GetCol() && ARow == GetRow();
      // A cell shown as selected keeps its selection colour, which the picture would otherwise
      // cover. The focused cell counts as such only with goDrawFocusSelected.
      if ((AState.Contains(gdSelected) && !Focus) || (FocusCell && GetOptions().Contains(goDrawFocusSelected)))
        Want = false;
    }
    if (Want) DrawCellBackground(C, ACol, ARow, R, Fixed);
  }
  // 8. Selection rectangle.
  const TGridRect Sel = GetSelection();
  if (SelectionRectangle_ && PointInGridRect(ACol, ARow, Sel)) {
    const Integer g = GetGridLineWidth();
    TPen Saved;
    // The pen is copied and put back at the end of this step, so its width of 2 does not leak into
    // later drawing.
    Saved.Assign(C->GetPen());
    C->GetPen()->SetWidth(2);
    C->GetPen()->SetColor(SelectionRectangleColor_);
    const bool LastCol = ACol == Sel.Right;
    // Each cell draws only those sides of the frame it lies on, and the whole frame comes together
    // as the selected cells are painted. The lines start a grid line's width outside R, so they
    // meet across the lines between cells.
    if (ACol == Sel.Left) C->MoveTo(R.Left - g + 1, R.Bottom), C->LineTo(R.Left - g + 1, R.Top - g);
    if (LastCol) C->MoveTo(R.Right - 1, R.Bottom), C->LineTo(R.Right - 1, R.Top - g);
    // In the last column the horizontal sides stop at the vertical one, at R.Right - 1; in the
    // others they run on to the next cell.
    const Integer EdgeEnd = LastCol ? R.Right - 1 : R.Right;
    if (ARow == Sel.Top) C->MoveTo(R.Left - g, R.Top - g + 1), C->LineTo(EdgeEnd, R.Top - g + 1);
    if (ARow == Sel.Bottom) C->MoveTo(R.Left - g, R.Bottom), C->LineTo(EdgeEnd, R.Bottom);
    if (SelectionResizer_ && LastCol && ARow == Sel.Bottom) {
      C->GetBrush()->SetColor(SelectionRectangleColor_);
      // A 5 by 5 pixel handle on the bottom right corner, drawn by the one cell that holds this
      // corner.
      C->FillRect(TRect{R.Right - 4, R.Bottom - 4, R.Right + 1, R.Bottom + 1});
    }
    C->GetPen()->Assign(&Saved);
  }

  // 9. Text, only where the graphic leaves room for it.
  TCellVAlign GV = vaTop;
  TCellHAlign GH = haLeft;
  bool Beside = true;
  Integer GW = 0, GHt = 0;
  const bool HasGraphic = G && G->CellType != ctEmpty && G->CellType != ctNone &&
                          GetCellGraphicInfo(RCol, ARow, GV, GH, Beside, GHt, GW) != nullptr;
  // The graphic leaves no room beside it, so the text is skipped altogether.
  if (HasGraphic && !Beside) return 0;
  // The whole cell is kept before margins and graphics narrow R. The HTML clip, the RTF drawing
  // and the place of the sort indicator are worked out from it.
  const TRect Cell = R;
  R.Left += XYOffset_.X;
  R.Right -= XYOffset_.X;
  R.Top += XYOffset_.Y;
  Integer SortOffset = 0;
  if (HasGraphic) {
    if (GH == haBeforeText) R.Left += GW;
    if (GH == haAfterText) R.Right -= GW;
    if (GV == vaAboveText) R.Top += GHt;
    if (GV == vaUnderText) R.Bottom -= GHt;
    // The sort indicator is placed from the cell's edge and not from R, so the width of a graphic
    // before left-aligned text has to be added separately.
    if (GH == haLeft || (GH == haBeforeText && HAlign == taLeftJustify)) SortOffset = GW;
  }
  // Text in the first real column is indented to its node level, except in the cell that carries
  // the node itself.
  if (RCol == 0 && HasNodes() && !(G && G->CellType == ctNode)) R.Left += GetNodeIndent(ARow);
  // Right-to-left reading: the text area is mirrored and the canvas turned round with it (both
  // undone when the orientation goes out of scope); every kind draws at ToDevice of its area.
  const TGridCanvasOrientation Orientation(this, C, UseRightToLeftReading());
  if (Orientation.IsTurned()) R = MirrorTextArea(R);

  const bool Sort = ShowsSortIndicator(ACol, ARow);
  // Gives the centre line of the sort indicator: 8 pixels from the top or bottom edge, or the
  // middle, following the text's vertical alignment.
  auto SortY = [&](const TRect& Rc) {
    if (VAlign == vtaTop) return Rc.Top + 8;
    if (VAlign == vtaCenter) return Rc.Top + (Rc.Bottom - Rc.Top) / 2;
    return Rc.Bottom - 8;
  };
  Integer Taken = 0;
  // The background and selection frame are already painted by now; without a text the caller is
  // told that no width was used.
  if (Text.empty()) return 0;

  switch (Kind) {
    case ckHTML: {
      if (Filter) R.Right -= 18;
      R.Left -= 1;
      if (Sort) R.Right -= 10;
      Integer YS = 0;
      // ControlCell_ holds a real column, so it is compared with RCol and not with ACol.
      const bool Down = HTMLControlDown && ControlCell_.X == RCol && ControlCell_.Y == ARow;
      {
        // The markup places text and pictures where it says: none of it may reach other cells.
        const TRect Clip = Orientation.ToDevice(Cell);
        const Integer Saved = SaveDC(C);
        IntersectClipRect(C, std::min(Clip.Left, Clip.Right), Clip.Top, std::max(Clip.Left, Clip.Right), Clip.Bottom);
        // Text is moved into the renderer and must not be read after this call. The 2 extra pixels
        // are part of the width handed back to the caller.
        Taken = RunMiniHtml(this, C, std::move(Text), Orientation.ToDevice(R), false, URLCol, YS,
                            Down ? &PressPoint_ : nullptr) +
                2;
        RestoreDC(C, Saved);
      }
      if (Sort) DrawSortIndicator(C, RCol, SortY(Cell), Orientation.ToDevice(R).Right + 2);
      break;
    }
    case ckRTF: {
      C->GetPen()->SetColor(C->GetBrush()->GetColor());
      // The fill is left out for a selected, unfocused cell without a selection colour, so what is
      // already painted there stays visible.
      if (!(Selected && !Focus && SelectionColor_ == clNone)) C->FillRect(Cell);
      C->GetBrush()->SetStyle(bsClear);
      // DrawRTFCell gets the whole cell because it takes off the margins itself, scaled to the
      // resolution of the canvas. It draws with a clear brush so that the fill or background shows
      // through.
      DrawRTFCell(RCol, ARow, Cell, C, AState);
      C->GetBrush()->SetStyle(bsSolid);
      C->GetFont()->SetColor(clBlack);
      break;
    }
    case ckWide: {
      WideString W = DecodeWideCellText(Text);
      if (Sort) R.Right -= 10;
      Cardinal F = HorzFlag(HAlign) | VertFlag(VAlign) | DT_NOPREFIX;
      // Multi-line cells wrap here even without word wrap. Only a single line can end in an
      // ellipsis.
      F |= (WordWrap || Multilinecells_) ? DT_WORDBREAK : (DT_SINGLELINE | DT_END_ELLIPSIS);
      const Integer KeptMode = SetBkMode(C, TRANSPARENT);
      TRect D = Orientation.ToDevice(R);
      DrawTextW(C, W, -1, &D, Orientation.TextFlags(F));
      SetBkMode(C, KeptMode);
      if (Sort) DrawSortIndicator(C, RCol, SortY(Cell), D.Right + 3);
      break;
    }
    default: {
      const bool SortHeader = SortSettings_->GetShow() && ARow == 0 &&
                              (ACol == SortSettings_->GetColumn() || SortIndexPosition(RCol) >= 0);
      if (HAlign == taCenter && ARow == SortSettings_->GetRow() && ACol == SortSettings_->GetColumn() &&
          SortSettings_->GetShow())
        R.Left += 10;
      if (SortHeader) {
        // The indicator stands after left-aligned text and before centred or right-aligned text,
        // so the room for it is taken on that side.
        if (HAlign == taLeftJustify) R.Right -= 14;
        else R.Left += 14;
      }
      // The raw cell value decides whether this is a link, not the formatted or masked text.
      const bool URL = URLShow_ && IsURLText(GetCells(RCol, ARow));
      if (URL) {
        if (!URLFull_) StripURLProtocol(Text);
        C->GetFont()->SetStyle(C->GetFont()->GetStyle() + TFontStyles{fsUnderline});
        C->GetFont()->SetColor(URLCol);
      }
      // This must come before the lines are counted: once the breaks are marks, the text holds no
      // CR or LF.
      if (PlainTextCells_) Text = MarkLineBreaks(Text);
      Cardinal F = DT_EDITCONTROL;
      // A text of one line is drawn with DT_SINGLELINE even in a multi-line grid, where WrapFlag
      // adds no flag. TakeFirstLine leaves just that line.
      if (CountTextLines(Text, Multilinecells_) <= 1 && !WordWrap) {
        Text = TakeFirstLine(Text, false);
        F = DT_SINGLELINE;
        if (EnhTextSize_) F |= DT_END_ELLIPSIS;
      } else if (WordWrap && EnhTextSize_ && !Multilinecells_) {
        F |= DT_END_ELLIPSIS;
      }
      F |= DT_NOPREFIX | DT_EXPANDTABS | WrapFlag(WordWrap, Multilinecells_) | HorzFlag(HAlign) | VertFlag(VAlign);
      F = DrawTextBiDiModeFlags(F);
      VAlignPlacement_ = VertFlag(VAlign);
      const Integer KeptMode = SetBkMode(C, TRANSPARENT);
      if (Filter) R.Right -= 16;
      TRect TR = Orientation.ToDevice(R);
      DrawText(C, Text, TR, Orientation.TextFlags(F));
      SetBkMode(C, KeptMode);
      if (HasGraphic) {
        // Measured a second time only when a graphic shares the cell, since that is when the
        // caller gets a width for plain text. M is a scratch copy because DT_CALCRECT changes the
        // rectangle.
        TRect M = R;
        DrawText(C, Text, M, F | DT_CALCRECT);
        Taken = M.Right - M.Left + 2;
      }
      // The error range is stored in the cell's graphic record, so a cell without a picture
      // carries one of type ctEmpty just to hold it.
      if (ErrLen > 0 && G && G->CellType == ctEmpty)
        DrawErrorZigzag(this, C, Text, Orientation.ToDevice(R), C->TextHeight("hg"), ErrFrom, ErrLen);
      if (Sort) {
        TRect SR = Cell;
        if (Filter) SR.Right -= 16;
        // The text width is capped to leave 16 pixels for the indicator. In a 40 wide cell from 0,
        // a left-aligned text of 60 counts as 24 and the indicator is centred at 34, still inside
        // the cell.
        Integer w = std::min(C->TextWidth(Text), SR.Right - SR.Left - 16);
        if (w < 0) w = 0;
        Integer X = SR.Left + 8;
        if (HAlign == taLeftJustify) X = SR.Left + w + SortOffset + 10;
        else if (HAlign == taRightJustify) X = SR.Right - w - 10;
        DrawSortIndicator(C, RCol, SortY(SR), X);
      }
      // The canvas font outlives this cell, so the underline added for the link is taken off
      // again.
      if (URL) C->GetFont()->SetStyle(C->GetFont()->GetStyle() - TFontStyles{fsUnderline});
      break;
    }
  }
  return Taken;
}

bool TAdvStringGrid::ShowsSortIndicator(Integer ACol, Integer ARow) {
  TSortSettings* S = SortSettings_.get();
  // No indicator is shown without a fixed row, or in a grid of two rows or fewer.
  if (!S->GetShow() || ARow != S->GetRow() || GetRowCount() <= 2 || GetFixedRows() < 1) return false;
  const Integer RCol = MapDisplayToRealCol(ACol);
  const Integer Pos = SortIndexPosition(RCol);
  if (ACol != S->GetColumn() && Pos < 0) return false;
  if (ACol < GetFixedCols() && !S->GetFixedCols()) return false;
  // The sort column outside the index list and the first column of the list pass here regardless;
  // later columns of the list show a mark only when the index display is on.
  return Pos < 1 || S->GetIndexShow();
}

// ACol is the real column here, and Y comes before X. The two give the centre of the indicator, so
// callers must leave about 8 pixels around it.
void TAdvStringGrid::DrawSortIndicator(TCanvas* C, Integer ACol, Integer Y, Integer X) {
  TSortSettings* S = SortSettings_.get();
  const Integer Pos = SortIndexPosition(ACol);
  if (S->GetIndexShow() && Pos >= 0) {
    C->GetBrush()->SetColor(S->GetIndexColor());
    C->GetPen()->SetColor(clBlack);
    // The number is written over the triangle, so its background must stay transparent.
    const Integer KeptMode = SetBkMode(C, TRANSPARENT);
    TFont KeptFont;
    // The caller may go on using the canvas font, so the small black one for the number is only
    // borrowed.
    KeptFont.Assign(C->GetFont());
    C->GetFont()->SetColor(clBlack);
    C->GetFont()->SetSize(6);
    // An entry of the index list carries its direction in the top bit: set means descending.
    const bool Desc = (SortIndexes_[static_cast<size_t>(Pos)] & 0x80000000u) != 0;
    // The glyphs count only as a pair; if either is missing, both directions are drawn as
    // triangles. The number is the place in the list counted from 1.
    const bool Glyphs = !S->GetIndexUpGlyph()->GetEmpty() && !S->GetIndexDownGlyph()->GetEmpty();
    if (Desc) {
      if (!Glyphs) C->Polygon({TPoint{X - 7, Y - 5}, TPoint{X + 7, Y - 5}, TPoint{X, Y + 8}});
      else S->GetIndexUpGlyph()->SetTransparent(true), C->Draw(X - 7, Y - 7, S->GetIndexUpGlyph());
      C->TextOut(X - 2, Y - 4, IntToStr(Pos + 1));
    } else {
      if (!Glyphs) C->Polygon({TPoint{X - 6, Y + 8}, TPoint{X + 6, Y + 8}, TPoint{X, Y - 4}});
      else S->GetIndexDownGlyph()->SetTransparent(true), C->Draw(X - 7, Y - 7, S->GetIndexDownGlyph());
      C->TextOut(X - 2, Y - 2, IntToStr(Pos + 1));
    }
    C->GetFont()->Assign(&KeptFont);
    SetBkMode(C, KeptMode);
    return;
  }
  const bool Desc = S->GetDirection() == sdDescending;
  // As with the index glyphs, one missing bitmap is enough to fall back to drawn triangles. They
  // point down for descending and up for ascending, with white and grey edges for relief.
  if (S->GetUpGlyph()->GetEmpty() || S->GetDownGlyph()->GetEmpty()) {
    C->GetPen()->SetWidth(1);
    if (Desc) {
      C->GetPen()->SetColor(clWhite);
      C->MoveTo(X + 4, Y - 4);
      C->LineTo(X, Y + 4);
      C->GetPen()->SetColor(0x808080);
      C->LineTo(X - 4, Y - 4);
      C->LineTo(X + 4, Y - 4);
    } else {
      C->GetPen()->SetColor(clWhite);
      C->MoveTo(X - 4, Y + 4);
      C->LineTo(X + 4, Y + 4);
      C->LineTo(X, Y - 4);
      C->GetPen()->SetColor(0x808080);
      C->LineTo(X - 4, Y + 4);
    }
    C->GetPen()->SetColor(clBlack);
  } else {
    TBitmap* B = Desc ? S->GetDownGlyph() : S->GetUpGlyph();
    B->SetTransparent(true);
    C->Draw(X - 4, Y - 4, B);
    SetBkColor(C, GetFixedColor());
  }
}

// ---------------------------------------------------------------------------------------------
// RTF cells

TRichEdit* TAdvStringGrid::GetHiddenRichEdit() {
  // Our rich edit formats into any canvas without a window, so it stays unparented. It is the
  // grid's measuring rich edit: its size requests are kept in ReqWidth and ReqHeight.
  if (!HiddenRichEdit_) HiddenRichEdit_ = new TAdvRichEdit(this);
  return HiddenRichEdit_;
}

// Drawing and measuring share one hidden control, so each loads its cell right before use and may
// not rely on what an earlier cell left there. The call also creates the control, which is why
// callers can read HiddenRichEdit_ directly afterwards.
void TAdvStringGrid::CellToRichEdit(Integer ACol, Integer ARow) {
  GetHiddenRichEdit()->LoadRtf(GetCells(ACol, ARow));
}

void TAdvStringGrid::DrawRTFCell(Integer ACol, Integer ARow, TRect R, TCanvas* C, TGridDrawState AState) {
  CellToRichEdit(ACol, ARow);
  TRichEdit* E = HiddenRichEdit_;
  const TGridRect Sel = GetSelection();
  const bool FocusCell = ACol == GetCol() && ARow == GetRow();
  bool Shown = false;
  // The disjunct modes keep their own sets of rows or columns; otherwise the selected range
  // decides, leaving out the focused cell unless goDrawFocusSelected is set.
  if (MouseActions_->GetDisjunctRowSelect()) Shown = GetRowSelect(RowSelectIndexOf(ARow));
  else if (MouseActions_->GetDisjunctColSelect()) Shown = GetColSelect(ACol);
  else Shown = PointInGridRect(ACol, ARow, Sel) && !(FocusCell && !GetOptions().Contains(goDrawFocusSelected));
  (void)AState;
  // Only the text loaded in the hidden control is recoloured; the RTF stored in the cell stays as
  // it is.
  if (Shown && !SelectionRTFKeep_ && SelectionTextColor_ != clNone) {
    E->SelectAll();
    E->GetSelAttributes()->SetColor(SelectionTextColor_);
  }
  // A canvas that reports no resolution is treated as 96 dots per inch, which also avoids dividing
  // by zero.
  const Integer PX = GetDeviceCaps(C, LOGPIXELSX) ? GetDeviceCaps(C, LOGPIXELSX) : 96;
  const Integer PY = GetDeviceCaps(C, LOGPIXELSY) ? GetDeviceCaps(C, LOGPIXELSY) : 96;
  const Integer MX = XYOffset_.X * PX / 96, MY = XYOffset_.Y * PY / 96;
  // FormatRange takes twips, 1440 to the inch. At 96 dots per inch, a cell starting at 100 with a
  // margin of 2 begins at 102 / 96 * 1440 = 1530 twips.
  auto Twips = [](double V, Integer PPI) { return static_cast<Integer>(std::lround(V / PPI * 1440)); };
  TFormatRange FR;
  FR.hdc = C;
  FR.hdcTarget = C;
  FR.rc.Left = Twips(R.Left + MX, PX);
  FR.rc.Top = Twips(R.Top + MY, PY);
  // The margin comes off the width twice, because the left edge has already moved in by one of
  // them.
  FR.rc.Right = FR.rc.Left + Twips(R.Right - R.Left - 2 * MX, PX);
  FR.rc.Bottom = FR.rc.Top + Twips(R.Bottom - R.Top - 2 * MY, PY);
  FR.rcPage = FR.rc;
  FR.chrg.cpMin = 0;
  FR.chrg.cpMax = -1;
  E->FormatRange(FR, true);
  // The rich edit caches layout data for the device between calls; this empty request after the
  // drawing releases it.
  E->Perform(EM_FORMATRANGE, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// Display text and text size

std::string TAdvStringGrid::GetFormattedCell(TCanvas*, Integer ACol, Integer ARow) {
  std::string Value = GetCells(ACol, ARow);
  // Without a handler the stored text is shown as it is, even when FloatFormat_ is set.
  if (!OnGetFloatFormat) return Value;
  const Byte K = ClassifyNumberText(Value);
  if (K != nkInteger && K != nkFloat && K != nkENotation) return Value;
  std::string Fmt = FloatFormat_;
  bool IsFloat = true;
  // The handler starts from the grid's format and may change it, or clear IsFloat to keep the
  // stored text. It runs for each number whenever the text is needed, for painting as well as for
  // measuring.
  OnGetFloatFormat(this, ACol, ARow, IsFloat, Fmt);
  if (!IsFloat) return Value;
  try {
    std::string Out;
    // A format containing 'd' takes an integer. For a cell with "3.5" GetCellInteger then throws,
    // and the cell shows "3.5" unformatted.
    Extended V = Fmt.find('d') != std::string::npos ? GetCellInteger(ACol, ARow) : GetCellFloat(ACol, ARow);
    if (FormatNumberText(Fmt, V, Out)) return Out;
  } catch (const Exception&) {
    // A text that does not convert keeps its unformatted form.
  }
  return Value;
}

bool TAdvStringGrid::GetRotatedAngle(Integer ACol, Integer ARow, Integer& Angle) {
  TCellGraphic* G = GetCellGraphic(ACol, ARow);
  if (!G || G->CellType != ctRotated) return false;
  Angle = G->CellAngle;
  return true;
}

// Takes a real column and returns the room for the text including margins. It measures with the
// grid's own canvas and leaves the cell's font set there.
TPoint TAdvStringGrid::GetCellTextSize(Integer ACol, Integer ARow, bool WordWrapped) {
  TCanvas* C = GetCanvas();
  std::string Text = GetFormattedCell(C, ACol, ARow);
  Byte Kind = CellTextKind(Text);
  TCellGradientDirection Dir = GradientVertical;
  bool Wrap = WordWrap_;
  TVAlignment VA = vtaTop;
  TAlignment HA = taLeftJustify;
  TColor ColorTo = clNone;
  TGridDrawState State;
  TBrush Brush;
  GetCellAppearance(DisplayColOf(ACol), ARow, Dir, Wrap, VA, HA, C->GetFont(), ColorTo, &Brush, true, false, false,
                    State);
  // The zoom is added to the cell's own font size, so the measured text has the zoomed size.
  if (ZoomFactor_ != 0) C->GetFont()->SetSize(C->GetFont()->GetSize() + ZoomFactor_);
  if (Kind == ckFormula) {
    Text = GetCalcCellText(ACol, ARow);
    Kind = CellTextKind(Text);
  }
  // Only the kinds laid out in the cell need its rectangle, which is worked out from the grid's
  // draw info: sizing a column of plain texts asks for no more than their width.
  const bool InCell = Kind == ckHTML || Kind == ckRTF || Kind == ckWide || WordWrapped;
  const TRect Cell = InCell ? MergedCellRect(ACol, ARow) : TRect{};
  const TPoint XY = XYOffset_;
  TPoint Size;
  if (Kind == ckHTML) {
    // Without wrapping the right edge is set far out, so the markup gets its natural width. The
    // height is left open in both cases.
    TRect R{Cell.Left + XY.X, Cell.Top + XY.Y, WordWrapped ? Cell.Right - XY.X : 65535, 65535};
    Integer YS = 0;
    const Integer XS = RunMiniHtml(this, C, Text, R, true, URLColor_, YS);
    return {XS + 2 * XY.X + 2, YS + 2 * XY.Y + 2};
  }
  if (Kind == ckRTF) {
    // The measuring rich edit takes the cell, its size and the grid's word wrap; the size it
    // then asks for is the answer. The canvas keeps the text's font.
    CellToRichEdit(ACol, ARow);
    auto* E = static_cast<TAdvRichEdit*>(HiddenRichEdit_);
    C->GetFont()->SetName(E->GetSelAttributes()->GetName());
    C->GetFont()->SetSize(E->GetSelAttributes()->GetSize());
    C->GetFont()->SetStyle(E->GetSelAttributes()->GetStyle());
    E->SetBounds(Cell.Left, Cell.Top, Cell.Right - Cell.Left, Cell.Bottom - Cell.Top);
    // Switching word wrap makes the control lay out again; the request is asked for directly.
    E->SetWordWrap(WordWrap_);
    E->Perform(EM_REQUESTRESIZE, 0, 0);
    return {E->GetReqWidth() + 2 * XY.X, E->GetReqHeight() + 2 * XY.Y};
  }
  if (Kind == ckWide) {
    const WideString W = GetWideCells(ACol, ARow);
    TRect R{Cell.Left + XY.X, Cell.Top, Cell.Right - XY.X, Cell.Bottom};
    const Cardinal F = DT_NOPREFIX | DT_CALCRECT | ((WordWrap_ || Multilinecells_) ? DT_WORDBREAK : DT_SINGLELINE);
    const Integer H = DrawTextW(C, W, -1, &R, F);
    Size = {R.Right - R.Left + 2 * XY.X, H};
  } else if (WordWrapped) {
    TRect R{Cell.Left + XY.X + 2, Cell.Top + XY.Y + 2, Cell.Right - XY.X - 2, Cell.Bottom - XY.Y - 2};
    // While the cell is being edited, a closing line break already opens a new line in the editor.
    // The added letter makes the measure count that line.
    if (EditorShown_ && ACol == GetCol() && ARow == GetRow() && !Text.empty() && Text.back() == '\n') Text += "w";
    const Integer H = DrawText(C, Text, R, DT_EDITCONTROL | DT_NOPREFIX | DT_CALCRECT | DT_WORDBREAK);
    Size = {R.Right - R.Left + 2 * XY.X, H + 2 * XY.Y};
  } else {
    const bool URL = Kind == ckPlain && URLShow_ && !URLFull_ && IsURLText(Text);
    Integer Widest = 0, Lines = 0;
    std::string Rest = Text;
    // The body runs at least once, so an empty text still gets the height of one line. Three lines
    // of 15 pixels with a margin of 2 give 3 * 15 + 4 = 49.
    do {
      std::string Line = Multilinecells_ ? TakeFirstLine(Rest, true) : TakeFirstLine(Rest, false);
      if (URL) StripURLProtocol(Line);
      Widest = std::max(Widest, C->TextWidth(Line) + 2 * XY.X);
      ++Lines;
      // Outside multi-line cells only the first line is shown, so the rest is not measured.
      if (!Multilinecells_) break;
    } while (!Rest.empty());
    Size = {Widest, C->TextHeight("gh") * Lines + 2 * XY.Y};
  }
  Integer Angle = 0;
  if (GetRotatedAngle(ACol, ARow, Angle)) {
    const double T = Angle * M_PI / 180.0;
    const Integer W = Size.X, H = Size.Y;
    auto tr = [](double V) { return static_cast<Integer>(std::trunc(V)); };
    // At 90 degrees width and height change places: a text of 80 by 16 needs 28 by 92, with 12
    // pixels added each way. Truncation removes the tiny remainder that the cosine of 90 degrees
    // leaves.
    Size.X = std::abs(tr(std::sin(T) * H) - tr(std::cos(T) * W)) + 12;
    Size.Y = std::abs(tr(std::cos(T) * H) - tr(std::sin(T) * W)) + 12;
  }
  return Size;
}

// ---------------------------------------------------------------------------------------------
// Cell values

Integer TAdvStringGrid::GetCellInteger(Integer ACol, Integer ARow) {
  std::string S = GetCells(ACol, ARow);
  // An empty cell and a lone minus sign count as zero; other text that is not an integer raises an
  // error.
  if (S.empty() || S == "-") S = '0';
  Integer V = 0;
  if (!TryStrToInt(S, V)) throw EAdvGridError("Cell does not contain integer value");
  return V;
}

void TAdvStringGrid::SetCellInteger(Integer ACol, Integer ARow, Integer Value) {
  SetCells(ACol, ARow, IntToStr(Value));
}

namespace {
Double CellTextToFloat(const std::string& Text) {
  // The text is cleaned first, so the test for an empty text or a lone minus sign applies to what
  // is left after that.
  std::string S = CleanNumberText(Text);
  if (S.empty() || S == "-") S = '0';
  Double V = 0;
  if (!TryStrToFloat(S, V)) throw EAdvGridError("Cell does not contain a float value");
  return V;
}
}  // namespace

Double TAdvStringGrid::GetCellFloat(Integer ACol, Integer ARow) { return CellTextToFloat(GetCells(ACol, ARow)); }

void TAdvStringGrid::SetCellFloat(Integer ACol, Integer ARow, Double Value) {
  std::string Out;
  // A value the format cannot express is stored in its general form. The cell holds only this
  // text, so GetCellFloat later reads back no more digits than were written.
  if (!FormatNumberText(FloatFormat_, Value, Out)) Out = FloatToStr(Value);
  SetCells(ACol, ARow, Out);
}

// Reads the real row, hidden or not.
Double TAdvStringGrid::GetFloatByRealRow(Integer ACol, Integer ARow) {
  return CellTextToFloat(GetCellByRealRow(ACol, ARow));
}

void TAdvStringGrid::PutOwnCell(Integer ACol, Integer ARow, const std::string& S) {
  // Written through Cells, a covered cell's text would go to its area's first cell.
  if (IsCoveredCell(ACol, ARow)) SetRawCell(ACol, ARow, S);
  else SetCells(ACol, ARow, S);
}

WideString TAdvStringGrid::GetWideCells(Integer ACol, Integer ARow) { return DecodeWideCellText(GetCells(ACol, ARow)); }

void TAdvStringGrid::SetWideCells(Integer ACol, Integer ARow, const WideString& Value) {
  // Stores the encoded form, which is the form GetWideCells decodes and the wide text branch of
  // the painting expects.
  SetRawCell(ACol, ARow, EncodeWideCellText(Value));
}

// ---------------------------------------------------------------------------------------------
// Cell graphics

TCellGraphic* TAdvStringGrid::GetCellGraphic(Integer ACol, Integer ARow) {
  if (ACol < 0 || ARow < 0) return nullptr;
  if (ACol == 0 && MouseActions_->GetHotmailRowSelect()) {
    // One graphic serves all rows and is filled in anew at each call, so its state holds only
    // until the next call for this column. Callers must neither keep nor free it.
    TCellGraphic* G = RowCheckGraphic_.get();
    G->CellType = ctRowCheckBox;
    G->CellTransparent = ControlLook_->GetControlStyle() == csFlat;
    // Painting asks about any row: one beyond the grid is simply not selected.
    G->CellBoolean = ARow < GetRowCount() && GetRowSelect(RowSelectIndexOf(ARow));
    return G;
  }
  return GetGraphicObject(ACol, ARow);
}

bool TAdvStringGrid::GetCellType(Integer ACol, Integer ARow, TCellType& AType) {
  // Set before the checks, so AType is ctEmpty whenever the result is false.
  AType = ctEmpty;
  if (ACol < 0 || ARow < 0) return false;
  TCellGraphic* G = GetCellGraphic(ACol, ARow);
  if (!G) return false;
  AType = G->CellType;
  return true;
}

TCellGraphic* TAdvStringGrid::CreateCellGraphic(Integer ACol, Integer ARow) {
  TCellGraphic* Old = GetGraphicObject(ACol, ARow);
  // The old graphic is let go before a new one is attached; the grid's shared row graphic is not
  // the cell's to drop.
  if (Old && Old != RowCheckGraphic_.get()) SetGraphicObject(ACol, ARow, nullptr);
  auto* G = new TCellGraphic();
  const bool Empty = GetRawCell(ACol, ARow).empty();
  // An empty cell holds a blank while the graphic is attached and is emptied again afterwards, so
  // its text ends up unchanged.
  if (Empty) SetRawCell(ACol, ARow, " ");
  GetCellProperties(ACol, ARow)->SetGraphic(G);
  if (Empty) SetRawCell(ACol, ARow, "");
  // RepaintCell works with display columns, so with hidden columns the real column has to be
  // translated first.
  if (NumHiddenColumns() > 0 && DisplayColOf(ACol) != ACol) RepaintCell(DisplayColOf(ACol), ARow);
  else RepaintCell(ACol, ARow);
  return G;
}

bool TAdvStringGrid::RemoveCellGraphic(Integer ACol, Integer ARow) {
  TCellProperties* P = GetRawObject(ACol, ARow);
  TCellGraphic* G = P ? P->GetGraphic() : nullptr;
  if (!G) return false;
  // The shared row and virtual check box graphic belongs to the grid; a cell's own graphic of
  // those kinds is freed like any other, or nothing would ever free it.
  if ((G->CellType == ctVirtCheckBox || G->CellType == ctRowCheckBox) && G == GetSharedGraphic()) P->ReleaseGraphic();
  else P->SetGraphic(nullptr);
  RepaintCell(ACol, ARow);
  return true;
}

bool TAdvStringGrid::RemoveCellGraphicOfType(Integer ACol, Integer ARow, TCellType CellType) {
  TCellType T = ctEmpty;
  GetCellType(ACol, ARow, T);
  // A cell without a graphic reports ctEmpty. Asking to remove that type still returns false,
  // because RemoveCellGraphic finds nothing to remove.
  return T == CellType && RemoveCellGraphic(ACol, ARow);
}

TObject* TAdvStringGrid::GetCellImages(Integer ACol, Integer ARow) {
  TCellGraphic* G = GetCellGraphic(ACol, ARow);
  return G && G->CellType == ctImages ? G->CellObjectRef : nullptr;
}

Integer TAdvStringGrid::GetCellGraphicKey(Integer ACol, Integer ARow) {
  // A type other than ctEmpty means a graphic was found, so G is not null in the branches that
  // read it.
  TCellType T = ctEmpty;
  GetCellType(ACol, ARow, T);
  TCellGraphic* G = GetCellGraphic(ACol, ARow);
  switch (T) {
    case ctBitmap:
    case ctIcon:
      // The identity of the picture object, folded into the key's range.
      return static_cast<Integer>(reinterpret_cast<uintptr_t>(G->CellObjectRef) & 0x7FFFFFFF);
    case ctImageList:
      // Image list cells compare by index, pictures by object: two cells have the same picture key
      // when they share one picture object. The mask keeps that key from being negative, so it
      // cannot equal the -1 for no key.
      return G->CellIndex;
    default:
      return -1;
  }
}

TPoint TAdvStringGrid::GetCellGraphicSize(Integer ACol, Integer ARow) { return GraphicSize(ACol, ARow, false); }

TPoint TAdvStringGrid::GetCellPrintGraphicSize(Integer ACol, Integer ARow, Double Scale, Integer AvailHeight,
                                               Integer AvailWidth) {
  // The two methods take the available width and height in opposite order, so the arguments change
  // places here.
  return GraphicSize(ACol, ARow, true, Scale, AvailWidth, AvailHeight);
}

// Returns the room a graphic needs. On screen a side stays 0 where the graphic shares that
// direction with a text; when printing, bitmaps and buttons report their full size.
TPoint TAdvStringGrid::GraphicSize(Integer ACol, Integer ARow, bool Printing, Double Scale, Integer AvailWidth,
                                   Integer AvailHeight) {
  TCellGraphic* G = GetCellGraphic(ACol, ARow);
  if (!G) return {0, 0};
  TCanvas* C = GetCanvas();
  // With no text to share the cell with, the graphic's own size counts whatever its alignment.
  const bool NoText = GetCells(ACol, ARow).empty();
  const bool BesideW = G->CellHAlign == haBeforeText || G->CellHAlign == haAfterText;
  const bool BesideH = G->CellVAlign == vaUnderText || G->CellVAlign == vaAboveText;
  TPoint S{0, 0};
  auto Items = [&] {
    // The result stays empty when the graphic carries no string list, so a radio cell without
    // items gets no height.
    std::vector<std::string> L;
    if (auto* SL = dynamic_cast<TStrings*>(G->CellObjectRef))
      for (Integer i = 0; i < SL->GetCount(); ++i) L.push_back(SL->Get(i));
    return L;
  };
  switch (G->CellType) {
    case ctBitmap:
      if (auto* B = dynamic_cast<TGraphic*>(G->CellObjectRef)) {
        if (BesideW || NoText || Printing) S.X = B->GetWidth();
        if (BesideH || NoText || Printing) S.Y = B->GetHeight();
      }
      break;
    case ctIcon:
      if (auto* B = dynamic_cast<TGraphic*>(G->CellIcon)) {
        if (BesideW || NoText || Printing) S.X = B->GetWidth();
        S.Y = B->GetHeight();
      }
      break;
    case ctImageList:
    case ctDataImage:
      if (GridImages_) {
        if (BesideW || NoText || (Printing && G->CellType == ctDataImage)) S.X = GridImages_->GetWidth();
        S.Y = GridImages_->GetHeight();
      }
      break;
    case ctCheckBox:
    case ctDataCheckBox:
    case ctVirtCheckBox:
    case ctRowCheckBox:
      S = {ControlLook_->GetCheckSize(), ControlLook_->GetCheckSize()};
      break;
    case ctRadio: {
      const auto L = Items();
      const Integer H = C->TextHeight("gh");
      // CellBoolean sets the radio items side by side: texts of 30 and 40 need 30 + 12 + 40 + 12 =
      // 94. Stacked, they need 52, the widest text plus 12, and one line of height each.
      if (G->CellBoolean) {
        for (const auto& I : L) S.X += C->TextWidth(I) + 12;
        S.Y = H;
      } else {
        Integer W = 0;
        for (const auto& I : L) W = std::max(W, C->TextWidth(I));
        S = {std::max(12, W + 12), static_cast<Integer>(L.size()) * H};
      }
      break;
    }
    case ctImages:
      if (GridImages_) {
        Integer N = 0;
        // Without an index list the count stays 0, and so does the side that grows with the number
        // of images.
        if (auto* IL = dynamic_cast<TIntList*>(G->CellObjectRef)) N = IL->GetCount();
        if (G->CellBoolean) S = {GridImages_->GetWidth() * N, GridImages_->GetHeight()};
        else S = {GridImages_->GetWidth(), GridImages_->GetHeight() * N};
      }
      break;
    case ctButton:
    case ctBitButton:
      // CellIndex packs the size of a button, width in the low 16 bits and height in the next 16:
      // 0x00140050 is 80 wide and 20 high.
      S.X = G->CellIndex & 0xFFFF;
      S.Y = (G->CellIndex >> 16) & 0xFFFF;
      if (Printing) break;
      // Next to a text, a centred or full-width button asks for no width of its own, and one not
      // above or below the text for no height.
      if (!NoText && (G->CellHAlign == haCenter || G->CellHAlign == haFull)) S.X = 0;
      if (!NoText && !BesideH) S.Y = 0;
      break;
    case ctProgress:
    case ctXPProgress:
      // On screen a progress bar asks for no room; in print it gets the size of its cell.
      if (Printing) S = {GetColWidths(ACol), GetRowHeights(ARow)};
      break;
    case ctProgressPie:
      S = {20, 20};
      break;
    case ctPicture:
    case ctFilePicture: {
      const TPoint M = Printing ? TPoint{AvailWidth, AvailHeight} : MergedCellSize(DisplayColOf(ACol), ARow);
      G->GetPictureSize(M.X, M.Y, S.X, S.Y);
      // The fitted size is divided by the print scale; a scale of zero or less leaves it as it is.
      if (Printing && Scale > 0) S = {static_cast<Integer>(Round(S.X / Scale)), static_cast<Integer>(Round(S.Y / Scale))};
      break;
    }
    default:
      break;
  }
  if (Printing) return S;
  const TPoint M = MergedCellSize(ACol, ARow);
  // Full alignment overrides what the type gave, including the zero set for buttons above: the
  // graphic takes that whole side of the merged cell. Printing has already returned by now.
  if (G->CellVAlign == vaFull) S.Y = M.Y;
  if (G->CellHAlign == haFull) S.X = M.X;
  return S;
}
