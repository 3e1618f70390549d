// Sizing columns and rows to their content, the selection as text, row exchange for the sort,
// rotated text placement, column stretching, and the edit-text and current-cell accessors.
#include <algorithm>
#include <cmath>

#include "grid/AdvGrid.h"
#include "grid/AdvUtil.h"
#include "htmltext/MiniHtmlUtils.h"
#include "platform/core/Classes.h"
#include "platform/core/ComponentWatch.h"

// ---------------------------------------------------------------------------------------------
// Edit text and current cell

std::string TAdvStringGrid::GetEditText(int ACol, int ARow) {
  EditTextFetched_ = true;
  // ACol is a displayed column, while the cell storage and the merge lookup below go by real
  // column. The two differ once columns are hidden.
  const Integer RCol = MapDisplayToRealCol(ACol);
  // OnGetAlignment, OnGetDisplText and OnGetEditText may free the grid: its callers stop then, and
  // so does this.
  TComponentWatch Watch(this);
  if (auto* E = dynamic_cast<TAdvInplaceEdit*>(GetInplaceEditor())) {
    // Only the low byte of the word is compared as an alignment; the rest is masked off, since
    // with higher bits set the comparison would fail.
    const Word A = GetCellAlignment(RCol, ARow);
    // The alignment handler may have freed the grid, so no member, E included, may be touched from
    // here on. The result is a fresh empty string.
    if (Watch.Gone()) return std::string();
    E->SetVAlign(static_cast<TAlignment>(A & 0xFF) == taRightJustify);
  }
  // Anywhere inside a merged area the text edited is that of its base cell.
  const TPoint B = GetBaseCell(RCol, ARow);
  std::string S = TBaseGrid::GetEditText(B.X, B.Y);
  // S is a local, so it can still be returned when the grid is gone; the calls below would read
  // members.
  if (Watch.Gone()) return S;
  // The text editor edits a wide cell's text, not the bytes of its stored form.
  S = EditorTextOf(S);
  // With the tags out, the editor holds less than the cell does: "<b>Sum</b>" is edited as "Sum".
  // NoteEditorFilled remembers both forms so that SetEditText can put the tags back when nothing
  // was typed.
  if (!GetEditWithTags()) S = StripMiniHtml(S);
  return S;
}

// Records three things that belong together: the cell, the text handed to the editor and the raw
// stored text it came from. IsEditorGivenText relies on them describing the same moment.
void TAdvStringGrid::NoteEditorFilled(const std::string& Given) {
  const TPoint B = GetBaseCell(MapDisplayToRealCol(GetCol()), GetRow());
  EditGivenCell_ = B;
  EditGivenText_ = Given;
  EditGivenFrom_ = GetRawCell(B.X, B.Y);
  // Escape gives back the text of this cell: a move that skipped the cell selection (a wrap
  // from the last row) left the start text of the cell before.
  EditStartText_ = EditGivenFrom_;
}

bool TAdvStringGrid::IsEditorGivenText(Integer RealCol, Integer ARow, const std::string& Value) {
  // Only while the editor still stands on the cell it was filled for.
  if (InplaceCol_ == -1 || InplaceRow_ == -1 || Value != EditGivenText_) return false;
  // Mapped the same way as in NoteEditorFilled, so both sides are real base cells. The second half
  // of the test below keeps an equal text written to some other cell from being mistaken for the
  // editor's.
  const TPoint B = GetBaseCell(MapDisplayToRealCol(InplaceCol_), InplaceRow_);
  return B == EditGivenCell_ && B.X == RealCol && B.Y == ARow;
}

std::string TAdvStringGrid::EditorTextOf(const std::string& Stored) const {
  // The length test comes first because both marker characters are read. A text without the marker
  // is returned unchanged.
  return Stored.size() >= 2 && Stored[0] == '|' && Stored[1] == '\\' ? UTF8Encode(DecodeWideCellText(Stored)) : Stored;
}

// Text equal to what the editor was given writes back the raw text it was made from, so opening
// and leaving an editor without typing loses no tags. Other text goes through StoredTextOf first.
void TAdvStringGrid::SetEditText(int ACol, int ARow, const std::string& Value) {
  const TPoint B = GetBaseCell(ACol, ARow);
  const Integer RealCol = MapDisplayToRealCol(B.X);
  // The editor's text as it was given (tags taken out, say) is the cell's own text.
  const std::string Stored = IsEditorGivenText(RealCol, B.Y, Value) ? EditGivenFrom_ : StoredTextOf(Value);
  TBaseGrid::SetEditText(RealCol, B.Y, Stored);
}

std::string TAdvStringGrid::GetCurrentCell() {
  const TPoint B = GetBaseCell(MapDisplayToRealCol(GetCol()), GetRow());
  // Read raw from the base cell, so the answer is the same wherever the current cell lies in a
  // merged area, and it is the stored form, not the one an editor would show.
  return GetRawCell(B.X, B.Y);
}

void TAdvStringGrid::SetCurrentCell(const std::string& Value) {
  const TPoint B = GetBaseCell(MapDisplayToRealCol(GetCol()), GetRow());
  SetCells(B.X, B.Y, StoredTextOf(Value));
}

void TAdvStringGrid::SetCurrentEditText(const std::string& Value) {
  if (IsBaseCell(GetCol(), GetRow())) {
    SetEditText(GetCol(), GetRow(), Value);
    return;
  }
  const TPoint B = GetBaseCell(MapDisplayToRealCol(GetCol()), GetRow());
  SetEditText(B.X, B.Y, Value);
}

void TAdvStringGrid::GetStrippedCell(Integer ACol, Integer ARow, std::string& S) { S = StripMiniHtml(GetCells(ACol, ARow)); }

std::string TAdvStringGrid::GetStrippedCell(Integer ACol, Integer ARow) {
  std::string S;
  GetStrippedCell(ACol, ARow, S);
  return S;
}

// Returns null for a row that is not hidden. Otherwise the list belongs to the grid and is used
// again by the next call, so callers must neither free it nor hold on to its contents.
TStrings* TAdvStringGrid::GetHiddenRowCells(Integer ARealRow) {
  if (!IsHiddenRow(ARealRow)) return nullptr;
  if (!HiddenRowCells_) HiddenRowCells_ = std::make_unique<TStringList>();
  TGridItem(ARealRow, 0, StoredRow(ARealRow)).GetItems(HiddenRowCells_.get(), GetTotalColCount());
  return HiddenRowCells_.get();
}

void TAdvStringGrid::GetCellByRealRow(Integer ACol, Integer ARealRow, std::string& S) {
  // GetCells goes by displayed row, which a hidden row does not have. Its text is therefore taken
  // from storage and passed through GetDisplText here, with the real row as the row number.
  if (IsHiddenRow(ARealRow)) {
    TStrings* L = GetHiddenRowCells(ARealRow);
    // A column outside the list reads as empty instead of being an error, and GetDisplText still
    // gets the chance to fill it in.
    S = L && ACol >= 0 && ACol < L->GetCount() ? L->Get(ACol) : std::string();
    GetDisplText(ACol, ARealRow, S);
    return;
  }
  S = GetCells(ACol, MapRealToDisplayRow(ARealRow));
}

std::string TAdvStringGrid::GetCellByRealRow(Integer ACol, Integer ARealRow) {
  std::string S;
  GetCellByRealRow(ACol, ARealRow, S);
  return S;
}

void TAdvStringGrid::CellToRichEdit(Integer ACol, Integer ARow, TRichEdit* Editor) {
  if (!Editor) return;
  const std::string S = GetCells(ACol, ARow);
  if (S.empty()) {
    Editor->Clear();
    return;
  }
  TMemoryStream M;
  M.WriteString(S);
  // Writing leaves the stream at its end; without going back to the start the load would find
  // nothing to read.
  M.SetPosition(0);
  Editor->GetLines()->LoadFromStream(&M);
}

void TAdvStringGrid::RichEditToText(TRichEdit* Editor, std::string& S) {
  // Cleared before the null check, so a caller without an editor gets an empty text rather than
  // its old one.
  S.clear();
  if (!Editor) return;
  TMemoryStream M;
  Editor->GetLines()->SaveToStream(&M);
  S = M.DataString();
}

void TAdvStringGrid::CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos, int& SizingOfs,
                                     TGridDrawInfo& FixedInfo) {
  // The base class finds the border first. The handlers below can only veto: they may turn State
  // into gsNormal but cannot start a sizing.
  TBaseGrid::CalcSizingState(X, Y, State, Index, SizingPos, SizingOfs, FixedInfo);
  if (OnColumnSize) {
    // A border belongs to the column on its left, but the mouse may stand just right of it.
    // Looking 6 pixels back finds the right column: with a border at 100 and the mouse at 102, the
    // point asked about is 96.
    const TGridCoord C = MouseCoord(X - 6, Y);
    // State is not tested, so the handler is asked wherever this point lies over the fixed rows,
    // not just on a border. It should be cheap and free of side effects.
    if (C.Y >= 0 && C.Y < TBaseGrid::GetFixedRows() && C.X >= 0) {
      bool Allow = true;
      OnColumnSize(this, C.X, Allow);
      if (!Allow) State = gsNormal;
    }
  }
  // The same step back, upwards: the row above the border is the one that would be sized.
  const TGridCoord R = MouseCoord(X, Y - 6);
  if (R.X >= 0 && R.X < TBaseGrid::GetFixedCols() && R.Y >= 0 && OnRowSize) {
    bool Allow = true;
    OnRowSize(this, R.Y, Allow);
    if (!Allow) State = gsNormal;
  }
}

void TAdvStringGrid::SetCursor(TCursor V) {
  TBaseGrid::SetCursor(V);
  NormalCursor_ = V;
}

void TAdvStringGrid::SetIntegralHeight(bool V) {
  IntegralHeight_ = V;
  SetBounds(GetLeft(), GetTop(), GetWidth(), GetHeight());
}

// ---------------------------------------------------------------------------------------------
// Column sizes

void TAdvStringGrid::UpdateColumnSize(Integer ACol, Integer& AWidth) {
  if (OnUpdateColumnSize) OnUpdateColumnSize(this, ACol, AWidth);
}

// AutoSizeCol calls this before it applies MinColWidth and MaxColWidth, so a width set by the
// handler is still held to those limits.
void TAdvStringGrid::UpdateAutoColumnSize(Integer ACol, Integer& AWidth) {
  if (OnUpdateColumnSize) OnUpdateColumnSize(this, ACol, AWidth);
}

void TAdvStringGrid::ApplyColumnStretch(Integer ACol) {
  if (InState(csLoading) || InState(csDestroying)) return;
  // -1 stands for the last column. In a grid without columns it stays -1, passes the range check
  // and ends at the test for a negative column below.
  if (ACol == -1) ACol = GetColCount() - 1;
  // Checked before the stretch flag, so a column past the end throws even while stretching is off.
  // SizeChanged tests the column first for this reason.
  if (ACol >= GetColCount()) throw EAdvGridError("Stretch column index out of range");
  // StretchBusy_ stops a nested call: setting a width below may lead back here, and the inner call
  // then returns at once.
  if (GetColCount() <= 0 || ACol < 0 || !ColumnSize_->GetStretch() || StretchBusy_) return;
  StretchBusy_ = true;
  try {
    const Integer CW = GetClientWidth();
    if (GetColCount() == 1) {
      SetColWidths(ACol, CW);
    } else {
      Integer Others = 0;
      for (Integer c = 0; c < GetColCount(); ++c)
        if (c != ACol) Others += GetColWidths(c);
      // The column takes what the others leave, less one pixel: with a client width of 400 and 250
      // for the others it becomes 149. When the others already fill the client area, it falls back
      // to the default width, but only while the grid is not scrolled sideways.
      if (Others < CW) SetColWidths(ACol, CW - Others - 1);
      else if (GetLeftCol() == TBaseGrid::GetFixedCols()) SetColWidths(ACol, GetDefaultColWidth());
    }
  } catch (...) {
    // Without this reset one exception would leave the flag set and no later stretch would do
    // anything.
    StretchBusy_ = false;
    throw;
  }
  StretchBusy_ = false;
}

// A change of the column or row count: the stretch column fills the grid again (a stretch
// column past the new columns does nothing here). The floating footer shows the new counts. The
// flat scroll bars follow them; this system has none (their flag stays false).
void TAdvStringGrid::SizeChanged(int OldColCount, int OldRowCount) {
  if (!GetParent() || InState(csLoading) || InState(csReading)) return;
  // A stretch column of -1 passes this test and means the last column. Without the test, removing
  // columns could make ApplyColumnStretch throw in the middle of a size change.
  if (ColumnSize_->GetStretch() && ColumnSize_->GetStretchColumn() < GetColCount())
    ApplyColumnStretch(ColumnSize_->GetStretchColumn());
  TBaseGrid::SizeChanged(OldColCount, OldRowCount);
  InvalidateFooter();
  UpdateFlatScrollBars();
}

// ---------------------------------------------------------------------------------------------
// Auto sizing

namespace {
Integer Limit(Integer V, Integer Lo, Integer Hi) { return ClampToLimits(V, Lo, Hi); }
}  // namespace

// Measures the rows one by one with the font each cell would be drawn in, keeps the widest, then
// adds grid lines and margins. ACol is a displayed column; one out of range is ignored.
void TAdvStringGrid::AutoSizeCol(Integer ACol, bool OnlyGrow) {
  if (ACol < 0 || ACol >= GetColCount()) return;
  const Integer RCol = MapDisplayToRealCol(ACol);
  const Integer GLW = GetGridLineWidth();
  Integer Need = 0;
  TCanvas* C = GetCanvas();
  for (Integer r = 0; r < GetRowCount(); ++r) {
    // A cell that spans columns is left out, so a long merged title does not widen this one
    // column.
    if (GetCellSpan(RCol, r).X > 0) continue;
    const bool Fixed = ACol < TBaseGrid::GetFixedCols() || r < TBaseGrid::GetFixedRows();
    // Set afresh for each row, because the two steps below change the canvas font. Without this a
    // zoom of 2 would add up from row to row: 10 becomes 12, then 14.
    C->GetFont()->Assign(Fixed ? FixedFont_.get() : GetFont());
    // Called for its effect on the font; the colours are not used. The zoom follows, so that it
    // enlarges whatever font comes out of this.
    GetCellColor(RCol, r, TGridDrawState{}, nullptr, C->GetFont());
    if (ZoomFactor_ != 0) C->GetFont()->SetSize(C->GetFont()->GetSize() + ZoomFactor_);
    const TPoint G = GetCellGraphicSize(RCol, r);
    TCellGraphic* CG = GetGraphicObject(RCol, r);
    Integer W;
    if (CG && CG->CellHAlign == haFull) {
      // Takes off the margins that are added back after the loop, so the column ends up as wide as
      // the graphic. With a line width of 1 and an offset of 2, a graphic of 80 gives 74 here and
      // 80 again below.
      W = G.X - (2 * GLW + XYOffset_.X + 2);
    } else {
      W = G.X + GetCellTextSize(RCol, r, false).X;
      // Room for the drop-down button, which takes part of the cell when it is shown all the time.
      if (ControlLook_->GetDropDownAlwaysVisible() && HasComboBox(RCol, r)) W += 16;
    }
    Need = std::max(Need, W);
  }
  Integer Width = 2 * GLW + 2 + Need + XYOffset_.X;
  // Compared with the measured width, before the handler and the limits have a say. A column that
  // is already wide enough raises no event.
  if (OnlyGrow && GetColWidths(ACol) >= Width) return;
  UpdateAutoColumnSize(ACol, Width);
  SetColWidths(ACol, Limit(Width, MinColWidth, MaxColWidth));
}

void TAdvStringGrid::AutoSizeColumns(bool DoFixedCols, Integer Padding) {
  const Integer From = DoFixedCols ? 0 : TBaseGrid::GetFixedCols();
  for (Integer c = From; c < GetColCount(); ++c) {
    AutoSizeCol(c);
    // Added to the width as AutoSizeCol left it, then limited again, so padding cannot push a
    // column past the limits. A negative value narrows the column.
    if (Padding != 0) SetColWidths(c, Limit(GetColWidths(c) + Padding, MinColWidth, MaxColWidth));
  }
}

void TAdvStringGrid::AutoSizeRow(Integer ARow, bool OnlyGrow) {
  if (ARow < 0 || ARow >= GetRowCount()) return;
  const Integer GLW = GetGridLineWidth();
  // Noted before the height changes and compared with the same test at the end, to tell whether
  // this very change made the rows outgrow the view.
  const bool AllVisibleBefore = GetVisibleRowCount() + TBaseGrid::GetFixedRows() >= GetRowCount();
  Integer Need = 0;
  TCanvas* C = GetCanvas();
  for (Integer c = 0; c < GetColCount(); ++c) {
    const Integer RCol = MapDisplayToRealCol(c);
    if (GetCellSpan(RCol, ARow).Y > 0) continue;
    if (!IsBaseCell(RCol, ARow)) continue;  // a covered cell needs no room of its own
    const bool Fixed = c < TBaseGrid::GetFixedCols() || ARow < TBaseGrid::GetFixedRows();
    // Reset per cell for the same reason as in AutoSizeCol: the colour lookup and the zoom both
    // change this font.
    C->GetFont()->Assign(Fixed ? FixedFont_.get() : GetFont());
    GetCellColor(RCol, ARow, TGridDrawState{}, nullptr, C->GetFont());
    if (ZoomFactor_ != 0) C->GetFont()->SetSize(C->GetFont()->GetSize() + ZoomFactor_);
    const TPoint G = GetCellGraphicSize(RCol, ARow);
    TCellGraphic* CG = GetGraphicObject(RCol, ARow);
    Integer TextH = GetCellTextSize(RCol, ARow, WordWrap_).Y;
    // The text behind such a check box claims no height. For ctDataCheckBox the height is replaced
    // by the default row height just below in any case, so this step decides the outcome for
    // ctVirtCheckBox only.
    if (CG && (CG->CellType == ctDataCheckBox || CG->CellType == ctVirtCheckBox) && G.Y > 0) TextH = 0;
    // Text and graphic heights are added, not compared, which leaves room for one above the other.
    Integer H = TextH + G.Y;
    if (CG && CG->CellType != ctNone && CG->CellType != ctEmpty) {
      if (CG->CellType == ctCheckBox || CG->CellType == ctDataCheckBox) H = GetDefaultRowHeight();
      else if (CG->CellVAlign == vaFull || FullHeightGraphics) H = G.Y - (2 * GLW + XYOffset_.Y + 2);
    }
    Need = std::max(Need, H);
  }
  const Integer Height = 2 * GLW + Need + XYOffset_.Y;
  if (OnlyGrow && GetRowHeights(ARow) >= Height) return;
  SetRowHeights(ARow, Limit(Height, MinRowHeight, MaxRowHeight));
  const bool AllVisibleAfter = GetVisibleRowCount() + TBaseGrid::GetFixedRows() >= GetRowCount();
  // The row being typed in has grown so far that not all rows fit any more, so the editor is
  // brought up again. The selection is then dropped, because the next character typed would
  // replace a selected text.
  if (AllVisibleBefore && !AllVisibleAfter && EditorShown_ && SizeWhileTyping_->GetHeight()) {
    EditCurrentCell();
    if (TInplaceEdit* E = GetInplaceEditor()) E->Deselect();
  }
}

void TAdvStringGrid::AutoSizeRows(bool DoFixedRows, Integer Padding) {
  const Integer From = DoFixedRows ? 0 : TBaseGrid::GetFixedRows();
  BeginUpdate();
  for (Integer r = From; r < GetRowCount(); ++r) {
    AutoSizeRow(r);
    if (Padding != 0) SetRowHeights(r, Limit(GetRowHeights(r) + Padding, MinRowHeight, MaxRowHeight));
  }
  EndUpdate();
}

// Sizes from the font alone, without looking at the cell texts: the first column that is not fixed
// supplies the font for the whole row.
void TAdvStringGrid::SizeRowToLines(Integer ARow, Integer Lines, Integer Extra) {
  if (ARow < 0 || ARow >= GetRowCount()) return;
  TCanvas* C = GetCanvas();
  C->GetFont()->Assign(GetFont());
  GetCellColor(MapDisplayToRealCol(TBaseGrid::GetFixedCols()), ARow, TGridDrawState{}, nullptr, C->GetFont());
  // "gh" has a stroke above and one below the line, so the result covers the full height of a text
  // line.
  const Integer H = C->TextHeight("gh");
  // An eighth of the height is added as line spacing, in whole pixels. A height of 16 gives lines
  // of 18, so 3 lines with an Extra of 4 make 58; below a height of 8 nothing is added.
  const Integer Line = H + H / 8;
  SetRowHeights(ARow, Limit(Lines * Line + Extra, MinRowHeight, MaxRowHeight));
}

Integer TAdvStringGrid::RowLineCount(Integer ARow) {
  // With multi-line cells off, a line break in a text does not count and a row has one line.
  if (GetColCount() <= 0 || !Multilinecells_) return 1;
  Integer N = 0;
  for (Integer c = 0; c < GetColCount(); ++c)
    N = std::max(N, CountTextLines(GetCells(MapDisplayToRealCol(c), ARow), true));
  return N;
}

// ---------------------------------------------------------------------------------------------
// Selection

bool TAdvStringGrid::IsCellSelected(Integer ACol, Integer ARow) {
  // Fixed cells never count as selected, even when their row is marked in a disjunct mode.
  if (ARow < TBaseGrid::GetFixedRows() || ACol < TBaseGrid::GetFixedCols()) return false;
  if (MouseActions_->GetDisjunctRowSelect()) {
    // The list of selected rows goes by real row when the selection is persistent and by displayed
    // row otherwise, so the index must be converted to match.
    const Integer R = MouseActions_->GetRowSelectPersistent() ? MapDisplayToRealRow(ARow) : ARow;
    return GetRowSelect(R);
  }
  if (MouseActions_->GetDisjunctColSelect()) return GetColSelect(ACol);
  const TGridRect S = GetSelection();
  return ACol >= S.Left && ACol <= S.Right && ARow >= S.Top && ARow <= S.Bottom;
}

std::string TAdvStringGrid::GetSelectionText(const std::function<std::string(const std::string&)>& Field) {
  const TGridRect S = GetSelection();
  Integer C1 = S.Left, C2 = S.Right;
  // Whole rows start at column 0, so the fixed columns are included although the selection itself
  // does not reach them.
  if (GetOptions().Contains(goRowSelect) && DragDropSettings_->GetOleEntireRows()) {
    C1 = 0;
    C2 = GetColCount() - 1;
  }
  std::vector<Integer> Rows;
  // Marked rows need not be adjacent, so they are gathered in a list first. The other modes,
  // disjunct columns included, take the rows of the selection rectangle.
  if (MouseActions_->GetDisjunctRowSelect()) {
    for (Integer r = TBaseGrid::GetFixedRows(); r < GetRowCount(); ++r) {
      const Integer Q = MouseActions_->GetRowSelectPersistent() ? MapDisplayToRealRow(r) : r;
      if (GetRowSelect(Q)) Rows.push_back(r);
    }
  } else {
    for (Integer r = S.Top; r <= S.Bottom; ++r) Rows.push_back(r);
  }
  std::string Out;
  for (size_t i = 0; i < Rows.size(); ++i) {
    // Rows are separated by one line break, with none after the last row given.
    if (i > 0) Out += "\r\n";
    for (Integer c = C1; c <= C2; ++c) {
      std::string T = GetCells(c, Rows[i]);
      // Wide cells travel as their UTF-8 text, not in their stored form.
      if (T.size() >= 2 && T[0] == '|' && T[1] == '\\') T = UTF8Encode(DecodeWideCellText(T));
      else if (LooksLikeRtf(T)) {  // other text holding "{\" is shown as it stands
        // Loads the cell into the hidden rich editor and reads it back as plain text, so no RTF
        // codes end up in the result. What that editor held before is lost.
        CellToRichEdit(c, Rows[i]);
        T = GetHiddenRichEdit()->GetText();
      }
      // A Field function takes over completely: its result is used as it is, and the quoting below
      // applies only without one.
      if (Field) T = Field(T);
      else if (QuoteMultiLineCopy && CountTextLines(T, Multilinecells_) > 1) T = QuoteLineBreaks(T);
      // The tab goes before each column but the first, so three columns give "a", tab, "b", tab,
      // "c" with none at the end, and empty cells keep their place.
      if (c > C1) Out += '\t';
      Out += T;
    }
  }
  return Out;
}

// ---------------------------------------------------------------------------------------------
// Row exchange

void TAdvStringGrid::SwapRows(Integer ARow1, Integer ARow2) {
  // Equal or negative rows are ignored without a word, while a row past the end throws.
  if (ARow1 == ARow2 || ARow1 < 0 || ARow2 < 0) return;
  if (ARow1 >= GetRowCount() || ARow2 >= GetRowCount()) throw EAdvGridError("Invalid row accessed");
  // Whole rows among nodes: a node whose block holds other rows would leave them to hold others,
  // so the exchange is refused; a row takes the level of the place it lands in.
  const bool Nodes = NodeCount_ > 0 && !SortSettings_->GetSingleColumn();
  Integer Depth1 = 0, Depth2 = 0;
  if (Nodes) {
    // Both rows are checked before anything has changed, so a refused exchange leaves the grid as
    // it was.
    for (Integer R : {RealRowOf(ARow1), RealRowOf(ARow2)})
      if (const TCellGraphic* N = NodeOfRealRow(R); N && N->CellIndex != 1) return;
    // The depth of a place is the number of nodes whose blocks hold it. It is read before the rows
    // move and applied to the row that lands there.
    Depth1 = static_cast<Integer>(NodesHoldingRealRow(RealRowOf(ARow1)).size());
    Depth2 = static_cast<Integer>(NodesHoldingRealRow(RealRowOf(ARow2)).size());
  }
  TMergeKeeper KeepMerges(this, RowsTouchMerges(ARow1, ARow1) || RowsTouchMerges(ARow2, ARow2));
  {
    // The original order is kept by real row.
    const Integer R1 = MapDisplayToRealRow(ARow1), R2 = MapDisplayToRealRow(ARow2);
    // Gives newly inserted rows their place first, so that the exchange does not swap entries
    // still without one. With no order remembered the list is empty and nothing is swapped.
    PlaceNewRows();
    const Integer N = static_cast<Integer>(OriginalOrder_.size());
    if (R1 < N && R2 < N) std::swap(OriginalOrder_[static_cast<size_t>(R1)], OriginalOrder_[static_cast<size_t>(R2)]);
  }
  if (SortSettings_->GetSingleColumn()) {
    const Integer C = SortSettings_->GetColumn();
    // Both texts and both property pointers are read before the first write; a write would
    // otherwise destroy a value still needed.
    const std::string T1 = GetRawCell(C, ARow1), T2 = GetRawCell(C, ARow2);
    TCellProperties* O1 = GetRawObject(C, ARow1);
    TCellProperties* O2 = GetRawObject(C, ARow2);
    SetRawObject(C, ARow1, O2);
    SetRawObject(C, ARow2, O1);
    SetRawCell(C, ARow1, T2);
    SetRawCell(C, ARow2, T1);
  } else {
    // Whole rows are handles: texts and properties change places together.
    SwapStoredRows(MapDisplayToRealRow(ARow1), MapDisplayToRealRow(ARow2));
    SwapRowExtents(MapDisplayToRealRow(ARow1), MapDisplayToRealRow(ARow2));
    InvalidateRow(ARow1);
    InvalidateRow(ARow2);
    if (MouseActions_->GetDisjunctRowSelect() && Navigation_->GetMoveRowOnSort()) {
      // Stale entries have to go before the flags are exchanged, or they could mark a row that is
      // not selected.
      CompactSelectedRows();
      const size_t A = static_cast<size_t>(MapDisplayToRealRow(ARow1)), B = static_cast<size_t>(MapDisplayToRealRow(ARow2));
      // The list may be shorter than the row numbers: exchanging real rows 3 and 7 needs 8
      // entries.
      GrowList(RowSelectList_, static_cast<Integer>(std::max(A, B)) + 1);
      std::swap(RowSelectList_[A], RowSelectList_[B]);
    }
    if (ShowModified_->GetEnabled()) {
      // These flags go by displayed row, unlike the selection list above, so the row numbers are
      // used without mapping.
      GrowList(ModifiedRows_, std::max(ARow1, ARow2) + 1);
      std::swap(ModifiedRows_[static_cast<size_t>(ARow1)], ModifiedRows_[static_cast<size_t>(ARow2)]);
    }
  }
  if (Nodes && Depth1 != Depth2)
    for (const auto& [R, Depth] : {std::pair{RealRowOf(ARow1), Depth1}, std::pair{RealRowOf(ARow2), Depth2}}) {
      // A node counts itself as one level more than its place: inside two nested blocks a plain
      // row gets level 2 and a node gets 3.
      const Integer Level = Depth + (NodeOfRealRow(R) ? 1 : 0);
      if (TCellProperties* P = NodeRowProperties(R, Level > 0)) P->NodeLevel = Level;
    }
  // The sort follows the current row through this field. The else matters: after the first
  // assignment a separate second test would match and undo it.
  if (SortCurrentRow == ARow1) SortCurrentRow = ARow2;
  else if (SortCurrentRow == ARow2) SortCurrentRow = ARow1;
}

// ---------------------------------------------------------------------------------------------
// Rotated text and repaints

void RotatedTextOrigin(TRect& R, Integer HAlign, Integer VAlign, Integer s, Integer w, Integer u, Integer v,
                       Integer Angle) {
  // Turns the cell rectangle into the drawing origin: Left and Top are replaced, Right and Bottom
  // stay. The turned text fills a box u + v wide and s + w high; each branch aligns that box and
  // then steps to the corner or edge point where the text starts. HAlign 0 is left, 1 right, else
  // centred; VAlign 0 is top, 2 bottom, else centred.
  const Integer L = R.Left, T = R.Top, Rt = R.Right, B = R.Bottom, W = Rt - L, H = B - T;
  Integer X = L, Y = T;
  if (Angle <= 90) {
    // Up to 90 degrees the text climbs, so it starts w below the top of its box. At 90 degrees a
    // text of 40 by 10 has u 10, v 0, w 40 and s 0; with Left and Top at 2 and both alignments 0,
    // the origin is (2, 42).
    X = HAlign == 0 ? L : HAlign == 1 ? Rt - v - u : L + (W - u - v) / 2;
    Y = VAlign == 0 ? T + w : VAlign == 2 ? B - s : T + (H - s - w) / 2 + w;
  } else if (Angle <= 180) {
    // Here the text runs to the left, so it starts v in from the left side of its box and at the
    // bottom, s + w down.
    X = HAlign == 0 ? L + v : HAlign == 1 ? Rt - u : Rt - (W + u - v) / 2;
    Y = VAlign == 0 ? T + w + s : VAlign == 2 ? B : T + (H - s - w) / 2 + w + s;
  } else if (Angle <= 270) {
    // The start is on the right side of the box, u + v in, and s below its top.
    X = HAlign == 0 ? L + u + v : HAlign == 1 ? Rt : Rt - (W - u - v) / 2;
    Y = VAlign == 0 ? T + s : VAlign == 2 ? B - w : T + (H - s - w) / 2 + s;
  } else {
    // The start is u in from the left, at the top of the box. Angles are not brought into range
    // first: anything above 270 comes here.
    X = HAlign == 0 ? L + u : HAlign == 1 ? Rt - v : L + (W + u - v) / 2;
    Y = VAlign == 0 ? T : VAlign == 2 ? B - s - w : T + (H - s - w) / 2;
  }
  R.Left = X;
  R.Top = Y;
}

void TAdvStringGrid::PlaceRotatedText(TRect& R, Integer Angle, const std::string& Text, Integer HAlign,
                                      Integer VAlign) {
  TCanvas* C = GetCanvas();
  // Measured with whatever font the canvas has now, so the caller must set the cell's font before
  // calling.
  const Integer CX = C->TextWidth(Text), CY = C->TextHeight(Text);
  R = {R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2};
  const double A = Angle * M_PI / 180.0;
  // Absolute values, because RotatedTextOrigin handles direction through its branches and expects
  // plain lengths. The fraction is cut off, not rounded.
  auto tr = [](double V) { return static_cast<Integer>(std::abs(std::trunc(V))); };
  const Integer u = tr(std::sin(A) * CY), v = tr(std::cos(A) * CX), w = tr(std::sin(A) * CX), s = tr(std::cos(A) * CY);
  RotatedTextOrigin(R, HAlign, VAlign, s, w, u, v, Angle);
}

void TAdvStringGrid::RepaintCellRange(const TGridRect& G) {
  // Without a window there is nothing on screen to refresh and no handle to pass on.
  if (!HandleAllocated()) return;
  // Each corner is widened to its whole merged area, so a merged cell that the range only touches
  // at a corner is repainted completely.
  const TRect A = MergedCellRect(G.Left, G.Top), B = MergedCellRect(G.Right, G.Bottom);
  // Minimum and maximum of both rectangles, because a merged area at one corner can reach past the
  // cell at the other.
  TRect R = {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right), std::max(A.Bottom, B.Bottom)};
  ::InvalidateRect(Handle_, &R, false);
}
