// Dimensions, appearance setters, headers, the cell and row property API, repaints, the
// disjunct row and column selection, modified rows and the search highlight.
#include <algorithm>

#include "grid/AdvGrid.h"
#include "grid/AdvObj.h"
#include "grid/AdvUtil.h"
#include "htmltext/MiniHtmlGrid.h"
#include "htmltext/MiniHtmlUtils.h"

// ---------------------------------------------------------------------------------------------
// Dimensions

void TAdvStringGrid::SetRowCount(Integer Value) {
  // Rows dropped keep their cells; a merged area reaching into them is split. With no row out of
  // view and no area waiting, those areas are found among the dropped rows' cells.
  const bool Dropping = Value < GetRowCount() && RowsTouchMerges(std::max(0, Value), GetRowCount() - 1);
  const bool Local = Dropping && !NumHiddenRows() && !HasSuspendedMerges();
  // The keeper lives until the method returns, so the count change below falls inside its scope.
  // It gets true only when a merged area is touched and the local split cannot be used.
  TMergeKeeper KeepMerges(this, Dropping && !Local);
  // Runs while GetRowCount() still gives the old count: going from 10 rows to 6 splits areas in
  // rows 6 to 9.
  if (Local) SplitAreasInBlock(0, std::max(0, Value), MergeColLimit() - 1, GetRowCount() - 1);
  if (FixedRowAlways_ && GetRowCount() == GetFixedRows() && SelectionHidden_) UnHideSelection();
  // An edit of a row the count leaves out goes as it goes with a removed row.
  if (EditorInRows(std::max<Integer>(Value, 1), GetRowCount())) DropCellEditor();
  TBaseGrid::SetRowCount(Value);
  // The base grid may hold fewer fixed rows than were asked for after it was shrunk. They are put
  // back once at least one normal row fits below them: with 2 remembered, a count of 3 restores
  // them and a count of 2 does not.
  if (GetRowCount() > RememberedFixedRows_ && FixedRowAlways_ && TBaseGrid::GetFixedRows() != RememberedFixedRows_)
    TBaseGrid::SetFixedRows(RememberedFixedRows_);
  // The peak only grows here: shrinking from 100 rows to 40 leaves it at 100. The row removals
  // lower it themselves after calling this method, by the number of rows they took.
  PeakRowCount_ = std::max(PeakRowCount_, Value);
  SetDisplTextRowLimit(Value);
  ApplyScrollBarAlways(false);
  // The framework put its own range on the bars; the proportional thumbs follow the new count.
  UpdateProportionalVert();
  UpdateProportionalHorz();
}

// Row insertion and removal call this twice when columns are hidden: first to widen the count to
// all columns, then to narrow it again. The second call passes for a reduction although no column
// is dropped, and PeakColCount_ ends up covering the hidden columns too.
void TAdvStringGrid::SetColCount(Integer Value) {
  TMergeKeeper KeepMerges(this, Value < GetColCount());
  TBaseGrid::SetColCount(Value);
  if (GetColCount() > RememberedFixedCols_ && FixedColAlways_ && TBaseGrid::GetFixedCols() != RememberedFixedCols_)
    TBaseGrid::SetFixedCols(RememberedFixedCols_);
  PeakColCount_ = std::max(PeakColCount_, Value);
  if (GetIntegralHeight()) SetBounds(GetLeft(), GetTop(), GetWidth(), GetHeight());
  ApplyScrollBarAlways(false);
  UpdateProportionalVert();
  UpdateProportionalHorz();
}

// Can report a fixed row the base grid does not have: with FixedRowAlways_ set and a base count of
// 0 it answers 1. Code here that writes to or sizes the real fixed rows asks
// TBaseGrid::GetFixedRows() instead, and the two are not interchangeable.
Integer TAdvStringGrid::GetFixedRows() const {
  Integer V = TBaseGrid::GetFixedRows();
  return (V == 0 && FixedRowAlways_) ? 1 : V;
}

void TAdvStringGrid::SetFixedRows(Integer Value) {
  // The current cell may move: an open edit ends on its own record first.
  if (Value != TBaseGrid::GetFixedRows()) EndEditForRowChange();
  TBaseGrid::SetFixedRows(Value);
  // This is the count SetRowCount restores when the grid grows again. A value that arrives while
  // the component is loading does not replace it.
  if (!InState(csLoading)) RememberedFixedRows_ = Value;
}

Integer TAdvStringGrid::GetFixedCols() const {
  Integer V = TBaseGrid::GetFixedCols();
  return (V == 0 && FixedColAlways_) ? 1 : V;
}

void TAdvStringGrid::SetFixedCols(Integer Value) {
  if (Value != TBaseGrid::GetFixedCols()) EndEditForRowChange();
  TBaseGrid::SetFixedCols(Value);
  if (!InState(csLoading)) RememberedFixedCols_ = Value;
}

// Footers are no separate rows, only a number subtracted from the row count: with 10 rows and 2
// footers the last normal row is 7. Nothing moves when it changes, so a repaint is enough.
void TAdvStringGrid::SetFixedFooters(Integer V) {
  FixedFooters_ = V;
  Invalidate();
}

void TAdvStringGrid::SetFixedRightCols(Integer V) {
  FixedRightCols_ = V;
  Invalidate();
}

void TAdvStringGrid::SetDefaultRowHeight(Integer Value) {
  TBaseGrid::SetDefaultRowHeight(Value);
  // At run time the fixed row height keeps its own value; only in the designer does it follow the
  // default.
  if (Designing()) FixedRowHeight_ = Value;
  FloatingFooter_->SetHeight(Value);
}

void TAdvStringGrid::SetFixedColWidth(Integer Value) {
  if (InState(csLoading) || Value == GetDefaultColWidth()) return;
  for (Integer c = 0; c < TBaseGrid::GetFixedCols(); ++c) SetColWidths(c, Value);
}

void TAdvStringGrid::SetFixedRowHeight(Integer Value) {
  // Stored even while loading, when the rows themselves are left alone.
  FixedRowHeight_ = Value;
  if (InState(csLoading)) return;
  // The base setter is called directly because this class's own override would also resize the
  // floating footer.
  if (Value == GetDefaultRowHeight()) TBaseGrid::SetDefaultRowHeight(Value);
  else
    for (Integer r = 0; r < TBaseGrid::GetFixedRows(); ++r) SetRowHeights(r, Value);
}

void TAdvStringGrid::SetWordWrap(bool Value) {
  SetCellWordWrapDefault(Value);
  WordWrap_ = Value;
  if (UpdateCount_ == 0) Invalidate();
}

void TAdvStringGrid::SetVAlignment(TVAlignment Value) {
  VAlignment_ = Value;
  // Any value other than bottom or top is drawn centred.
  VAlignPlacement_ = Value == vtaBottom ? DT_BOTTOM : Value == vtaTop ? DT_TOP : DT_VCENTER;
  if (UpdateCount_ == 0) Invalidate();
}

// Name is pasted into both the method and the field, so SelectionColor yields SetSelectionColor
// working on SelectionColor_. An unchanged value returns early and costs no repaint.
#define ADVGRID_REPAINT_SETTER(Type, Name)       \
  void TAdvStringGrid::Set##Name(Type V) {       \
    if (Name##_ == V) return;                    \
    Name##_ = V;                                 \
    Invalidate();                                \
  }
ADVGRID_REPAINT_SETTER(TColor, SelectionColor)
ADVGRID_REPAINT_SETTER(TColor, SelectionColorTo)
ADVGRID_REPAINT_SETTER(TColor, SelectionTextColor)
ADVGRID_REPAINT_SETTER(bool, SelectionRectangle)
ADVGRID_REPAINT_SETTER(bool, SelectionResizer)
ADVGRID_REPAINT_SETTER(bool, ShowSelection)
#undef ADVGRID_REPAINT_SETTER

void TAdvStringGrid::SetMaxEditLength(Integer V) { MaxEditLength_ = V; }

void TAdvStringGrid::SetAutoSize(bool V) {
  AutoSizeValue_ = V;
  // Switching it on sizes the columns at once; switching it off leaves the widths as they are.
  if (V) AutoSizeColumns(false, 10);
}

void TAdvStringGrid::SetFlat(bool V) {
  Flat_ = V;
  if (!InState(csLoading)) Invalidate();
}

void TAdvStringGrid::SetScrollBars(TScrollStyle V) {
  ScrollBarsValue_ = V;
  TBaseGrid::SetScrollBars(V);
}

void TAdvStringGrid::SetFixedFont(TFont* V) {
  FixedFont_->Assign(V);
  Invalidate();
}

void TAdvStringGrid::SetLookupItems(TStrings* V) {
  // A null list leaves the present items in place instead of clearing them.
  if (V) LookupItems_->Assign(V);
}

void TAdvStringGrid::SetFixedGradientFromColor(TColor AColor) {
  // ColorToRGB resolves a system colour to its value at this moment, so a later change of the
  // system colours is not followed until the property is set again.
  FixedGradientFrom_ = ColorToRGB(AColor);
  Invalidate();
}

void TAdvStringGrid::SetFixedGradientToColor(TColor AColor) {
  FixedGradientTo_ = ColorToRGB(AColor);
  Invalidate();
}

void TAdvStringGrid::SetActiveCellShow(bool V) {
  ActiveCellShow_ = V;
  Invalidate();
}

void TAdvStringGrid::SetActiveCellColor(TColor V) {
  ActiveCellColor_ = V;
  Invalidate();
}

void TAdvStringGrid::SetActiveCellColorTo(TColor V) {
  ActiveCellColorTo_ = V;
  Invalidate();
}

void TAdvStringGrid::SetRowIndicator(TBitmap* V) {
  RowIndicator_->Assign(V);
  RepaintCell(0, GetRow());
}

void TAdvStringGrid::SetScrollBarAlways(TScrollBarAlways V) {
  const TScrollBarAlways Old = ScrollBarAlways_;
  ScrollBarAlways_ = V;
  // Without a window there are no bars to change yet, so only the field is set.
  if (!HandleAllocated()) return;
  // Bars kept for the old setting go with it, and their arrows work again should the grid
  // later need them.
  if (V == saNone && Old != saNone) EnableScrollBar(Handle_, SB_BOTH, ESB_ENABLE_BOTH);
  ApplyScrollBarAlways(true);
}

// V may lie outside the grid: HideSelection passes a block at column GetColCount() and row
// GetRowCount(), one past the last cell. A range check added here would break the hiding.
void TAdvStringGrid::SetSelection(const TGridRect& V) {
  // A selection that moves the current cell ends an open edit on its own record first.
  if (V.Right != GetCol() || V.Bottom != GetRow()) EndEditForRowChange();
  TBaseGrid::SetSelection(V);
  // The active cell's headers follow the current cell.
  if (ActiveCellShow_) {
    // The whole header row and column are repainted, since the header of the cell left and that of
    // the cell reached both change.
    RepaintRow(0);
    RepaintCol(0);
  }
}

void TAdvStringGrid::MergeCells(Integer ACol, Integer ARow, Integer NumCols, Integer NumRows) {
  if (!InState(csDestroying)) EndEditForRowChange();
  TBaseGrid::MergeCells(ACol, ARow, NumCols, NumRows);
}

void TAdvStringGrid::SplitCells(Integer ACol, Integer ARow) {
  if (!InState(csDestroying)) EndEditForRowChange();
  TBaseGrid::SplitCells(ACol, ARow);
}

// ---------------------------------------------------------------------------------------------
// Headers

void TAdvStringGrid::ClearColumnHeaders() {
  // The base count matters here: with FixedRowAlways_ and no real fixed row, GetFixedRows() would
  // answer 1 and row 0, which holds ordinary cells, would be blanked.
  if (TBaseGrid::GetFixedRows() <= 0) return;
  for (Integer c = 0; c < GetColCount(); ++c) SetCells(c, 0, std::string());
}

void TAdvStringGrid::ClearRowHeaders() {
  if (TBaseGrid::GetFixedCols() <= 0) return;
  for (Integer r = 0; r < GetRowCount(); ++r) SetCells(0, r, std::string());
}

void TAdvStringGrid::SetColumnHeaders(TStrings* V) {
  ColumnHeaders_->BeginUpdate();
  ColumnHeaders_->Assign(V);
  ColumnHeaders_->EndUpdate();
  // ApplyColumnHeaders writes only as many cells as the list has entries. Without clearing first,
  // 3 new headers over 5 columns would leave the old texts in columns 3 and 4.
  ClearColumnHeaders();
  ApplyColumnHeaders();
}

void TAdvStringGrid::SetRowHeaders(TStrings* V) {
  RowHeaders_->BeginUpdate();
  RowHeaders_->Assign(V);
  RowHeaders_->EndUpdate();
  // At run time rows past the end of the list keep their texts: a list of 2 on 5 rows leaves rows
  // 2 to 4 untouched.
  if (Designing()) ClearRowHeaders();
  ApplyRowHeaders();
}

void TAdvStringGrid::ApplyColumnHeaders() {
  if (TBaseGrid::GetFixedRows() <= 0) return;
  // Hidden columns count towards the limit: 8 shown and 2 hidden columns take up to 10 headers.
  const Integer N = std::min(ColumnHeaders_->GetCount(), GetColCount() + NumHiddenColumns());
  for (Integer i = 0; i < N; ++i) SetCells(i, 0, BackslashNToCR(ColumnHeaders_->Get(i)));
}

void TAdvStringGrid::ApplyRowHeaders() {
  if (TBaseGrid::GetFixedCols() <= 0) return;
  const Integer N = std::min(RowHeaders_->GetCount(), GetRowCount());
  for (Integer i = 0; i < N; ++i) SetCells(0, i, BackslashNToCR(RowHeaders_->Get(i)));
}

// ---------------------------------------------------------------------------------------------
// Cell and row properties

TColor TAdvStringGrid::GetColors(Integer ACol, Integer ARow) const {
  // Reads the raw object, so a cell without properties answers clNone. The setters go through
  // GetCellProperties instead, relying on it for an object to write to.
  TCellProperties* P = GetRawObject(ACol, ARow);
  return P ? P->GetBrushColor() : clNone;
}

void TAdvStringGrid::SetColors(Integer ACol, Integer ARow, TColor Value) {
  if (ACol < 0 || ARow < 0) return;
  GetCellProperties(ACol, ARow)->SetBrushColor(Value);
  // The properties are addressed by ACol itself, while the repaint needs the displayed column.
  RepaintCell(DisplayColOf(ACol), ARow);
}

void TAdvStringGrid::SetColorsTo(Integer ACol, Integer ARow, TColor Value) {
  if (ACol < 0 || ARow < 0) return;
  GetCellProperties(ACol, ARow)->SetBrushColorTo(Value);
  RepaintCell(DisplayColOf(ACol), ARow);
}

void TAdvStringGrid::SetFontColors(Integer ACol, Integer ARow, TColor Value) {
  if (ACol < 0 || ARow < 0) return;
  GetCellProperties(ACol, ARow)->FontColor = Value;
  RepaintCell(DisplayColOf(ACol), ARow);
}

bool TAdvStringGrid::GetReadOnly(Integer ACol, Integer ARow) {
  if (ACol < 0 || ARow < 0) return false;
  return GetCellProperties(ACol, ARow)->ReadOnly;
}

void TAdvStringGrid::SetReadOnly(Integer ACol, Integer ARow, bool Value) {
  if (ACol < 0 || ARow < 0) return;
  GetCellProperties(ACol, ARow)->ReadOnly = Value;
}

// Part 0 sets the brush colour, 1 the second brush colour and anything else the font colour. The
// walk skips the real fixed columns but includes hidden ones, so a column shown later already
// carries the row's colour.
void TAdvStringGrid::SetRowColorPart(Integer ARow, TColor Value, int Part) {
  if (ARow < 0) return;
  const Integer Last = GetColCount() + NumHiddenColumns() - 1;
  for (Integer c = TBaseGrid::GetFixedCols(); c <= Last; ++c) {
    // Resetting a colour touches only cells that have properties; everything else they hold
    // (user object, read-only flag, graphic, merge) stays.
    if (Value == clNone && !HasCellProperties(c, ARow)) continue;
    TCellProperties* P = GetCellProperties(c, ARow);
    if (Part == 0) P->SetBrushColor(Value);
    else if (Part == 1) P->SetBrushColorTo(Value);
    else P->FontColor = Value;
  }
  RepaintRow(ARow);
}

void TAdvStringGrid::SetRowColor(Integer ARow, TColor Value) { SetRowColorPart(ARow, Value, 0); }
void TAdvStringGrid::SetRowColorTo(Integer ARow, TColor Value) { SetRowColorPart(ARow, Value, 1); }
void TAdvStringGrid::SetRowFontColor(Integer ARow, TColor Value) { SetRowColorPart(ARow, Value, 2); }

TControl* TAdvStringGrid::GetCellControl(Integer ACol, Integer ARow) const {
  TCellProperties* P = GetRawObject(ACol, ARow);
  return P ? P->Control : nullptr;
}

void TAdvStringGrid::SetDates(Integer ACol, Integer ARow, TDateTime ADate) {
  // A date of zero or below counts as no date and empties the cell, unless ZeroDate_ allows it to
  // be written.
  if (ADate > 0 || ZeroDate_) SetCells(ACol, ARow, DateToStr(ADate));
  else SetCells(ACol, ARow, std::string());
}

// ---------------------------------------------------------------------------------------------
// Repaints

void TAdvStringGrid::RepaintCell(Integer ACol, Integer ARow) {
  // Takes displayed indexes. During an update block the request is dropped, not kept for later.
  if (!HandleAllocated() || ACol < 0 || ARow < 0 || UpdateCount_ > 0) return;
  TRect R = MergedCellRect(ACol, ARow);
  ::InvalidateRect(Handle_, &R, true);
}

void TAdvStringGrid::RepaintRow(Integer ARow) {
  if (!HandleAllocated() || ARow < 0 || UpdateCount_ > 0) return;
  // The last visible column, kept inside the grid.
  Integer LastCol = std::min(GetLeftCol() + GetVisibleColCount(), GetColCount() - 1);
  TRect A = MergedCellRect(0, ARow);
  TRect B = MergedCellRect(LastCol, ARow);
  // Column 0 supplies the left edge, so the fixed columns are covered however far the grid is
  // scrolled. With left column 3 and 5 visible columns, LastCol is 8, one after columns 3 to 7,
  // which takes in a column shown only in part.
  TRect R = {A.Left, B.Top, B.Right, B.Bottom};
  ::InvalidateRect(Handle_, &R, false);
}

void TAdvStringGrid::RepaintCol(Integer ACol) {
  if (!HandleAllocated() || ACol < 0 || UpdateCount_ > 0) return;
  Integer LastRow = std::min(GetTopRow() + GetVisibleRowCount(), GetRowCount() - 1);
  TRect A = MergedCellRect(ACol, GetTopRow());
  TRect B = MergedCellRect(ACol, LastRow);
  TRect R = {A.Left, A.Top, A.Right, B.Bottom};
  ::InvalidateRect(Handle_, &R, false);
}

void TAdvStringGrid::InvalidateGridRect(const TGridRect& G) {
  if (G.Left < 0 || G.Top < 0 || G.Right < 0 || G.Bottom < 0 || !HandleAllocated()) return;
  TRect A = MergedCellRect(G.Left, G.Top);
  TRect B = MergedCellRect(G.Right, G.Bottom);
  // A corner out of view can have an empty rectangle, and a union with it would miss part of the
  // block, so the whole grid is repainted.
  if (A.Width() <= 0 || A.Height() <= 0 || B.Width() <= 0 || B.Height() <= 0) {
    Invalidate();
    return;
  }
  TRect R = {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
             std::max(A.Bottom, B.Bottom)};
  ::InvalidateRect(Handle_, &R, true);
}

// ---------------------------------------------------------------------------------------------
// Disjunct selection and modified rows

bool TAdvStringGrid::GetRowSelect(Integer ARow) {
  // Hidden rows are valid here: with 10 shown and 5 hidden rows, indexes 0 to 14 are accepted.
  if (ARow < 0 || ARow >= GetRowCount() + NumHiddenRows()) throw EAdvGridError("Invalid row accessed");
  if (!MouseActions_->GetDisjunctRowSelect()) {
    TGridRect S = GetSelection();
    return ARow >= std::min(S.Top, S.Bottom) && ARow <= std::max(S.Top, S.Bottom);
  }
  // The entry must exist before it is indexed; growing the list is why this getter is not const.
  GrowList(RowSelectList_, ARow + 1);
  return RowSelectList_[static_cast<size_t>(ARow)] != 0;
}

void TAdvStringGrid::SetRowSelect(Integer ARow, bool AValue) {
  if (ARow < 0 || ARow >= GetRowCount() + NumHiddenRows()) throw EAdvGridError("Invalid row accessed");
  bool Allow = true;
  // The handler is asked even when the row already has the wanted state, and can refuse by
  // clearing Allow, in which case the closing event is not raised either.
  if (OnRowDisjunctSelect) OnRowDisjunctSelect(this, ARow, AValue, Allow);
  if (!Allow) return;
  GrowList(RowSelectList_, ARow + 1);
  // Taken only after the event and the growth: a handler that selects other rows may make the
  // vector reallocate, which would leave an earlier reference dangling.
  Byte& E = RowSelectList_[static_cast<size_t>(ARow)];
  // The flag says whether the row is listed: no search of the list.
  if (AValue) {
    if (E != 1) {
      RepaintRow(MapRealToDisplayRow(ARow));
      E = 1;
      SelectedRowList_.push_back(ARow);
    }
  } else if (E != 0) {
    RepaintRow(MapRealToDisplayRow(ARow));
    E = 0;
    // The row's list entry stays behind and is only counted as stale, so deselecting needs no
    // search. Compacting waits for more than 64 stale entries that are also over half the list:
    // with 200 entries the 101st triggers it, with 100 the 65th.
    if (++SelectedRowStale_ > 64 && SelectedRowStale_ * 2 > SelectedRowList_.size()) CompactSelectedRows();
  }
  if (OnRowDisjunctSelected) OnRowDisjunctSelected(this, ARow);
}

bool TAdvStringGrid::GetColSelect(Integer ACol) {
  if (ACol < 0 || ACol >= GetColCount()) throw EAdvGridError("Invalid column accessed");
  GrowList(ColSelectList_, ACol + 1);
  return ColSelectList_[static_cast<size_t>(ACol)] != 0;
}

// Columns carry just a flag: no events, no refusal and no list of the order of selection.
void TAdvStringGrid::SetColSelect(Integer ACol, bool AValue) {
  if (ACol < 0 || ACol >= GetColCount()) throw EAdvGridError("Invalid column accessed");
  GrowList(ColSelectList_, ACol + 1);
  Byte& E = ColSelectList_[static_cast<size_t>(ACol)];
  Byte N = AValue ? 1 : 0;
  if (E != N) RepaintCol(ACol);
  E = N;
}

void TAdvStringGrid::ClearRowSelect() {
  for (size_t i = 0; i < RowSelectList_.size(); ++i) {
    // The invalidation only queues a paint, so the row is drawn later, with its flag already
    // cleared. No selection events are raised here.
    if (RowSelectList_[i] == 1) RepaintRow(MapRealToDisplayRow(static_cast<Integer>(i)));
    RowSelectList_[i] = 0;
  }
  SelectedRowList_.clear();
  SelectedRowStale_ = 0;
}

void TAdvStringGrid::CompactSelectedRows() const {
  if (!SelectedRowStale_) return;
  // A row deselected and selected again is listed twice: its last entry is the one that counts.
  std::vector<Byte> Seen(RowSelectList_.size(), 0);
  size_t Out = SelectedRowList_.size();
  // Walking backwards keeps each row's last entry and packs the survivors at the tail. For 4, 7, 4
  // with both rows selected, 4 goes to slot 2 and 7 to slot 1, the first 4 is skipped, and cutting
  // the front leaves 7, 4. Out never drops below i, so no unread entry is overwritten.
  for (size_t i = SelectedRowList_.size(); i-- > 0;) {
    const Integer R = SelectedRowList_[i];
    if (R < 0 || static_cast<size_t>(R) >= RowSelectList_.size() || !RowSelectList_[static_cast<size_t>(R)] ||
        Seen[static_cast<size_t>(R)])
      continue;
    Seen[static_cast<size_t>(R)] = 1;
    SelectedRowList_[--Out] = R;
  }
  SelectedRowList_.erase(SelectedRowList_.begin(), SelectedRowList_.begin() + static_cast<ptrdiff_t>(Out));
  SelectedRowStale_ = 0;
}

void TAdvStringGrid::ClearColSelect() {
  for (size_t i = 0; i < ColSelectList_.size(); ++i) {
    if (ColSelectList_[i] == 1) RepaintCol(static_cast<Integer>(i));
    ColSelectList_[i] = 0;
  }
}

void TAdvStringGrid::SelectionToRowSelect(bool AAll) {
  TGridRect S = GetSelection();
  for (Integer r = TBaseGrid::GetFixedRows(); r < GetRowCount(); ++r) {
    bool In = r >= S.Top && r <= S.Bottom;
    // Without AAll the block is added to the rows already marked; with it, rows outside the block
    // are deselected too. For 8 rows, 1 fixed and a block of 3 to 5, AAll also clears 1, 2, 6 and
    // 7.
    if (!In && !AAll) continue;
    // Persistent marks are kept by real row and so stay with their rows when others are hidden;
    // otherwise the displayed index is used.
    Integer Real = MouseActions_->GetRowSelectPersistent() ? MapDisplayToRealRow(r) : r;
    SetRowSelect(Real, In);
  }
}

void TAdvStringGrid::SelectionToColSelect(bool AAll) {
  TGridRect S = GetSelection();
  for (Integer c = TBaseGrid::GetFixedCols(); c < GetColCount(); ++c) {
    bool In = c >= S.Left && c <= S.Right;
    if (In || AAll) SetColSelect(c, In);
  }
}

Integer TAdvStringGrid::RowSelectCount() {
  // Counts the flags and not SelectedRowList_, which may hold stale entries and duplicates.
  if (MouseActions_->GetDisjunctRowSelect())
    return static_cast<Integer>(std::count_if(RowSelectList_.begin(), RowSelectList_.end(), [](Byte B) { return B != 0; }));
  TGridRect S = GetSelection();
  return std::abs(S.Bottom - S.Top) + 1;
}

bool TAdvStringGrid::GetRowModified(Integer ARow) const {
  if (ARow < 0 || ARow >= static_cast<Integer>(ModifiedRows_.size())) return false;
  return ModifiedRows_[static_cast<size_t>(ARow)] == 1;
}

// Marks go by displayed row, unlike the disjunct selection's real rows. That is why hiding rows
// must take their marks out of this list and showing them must put the marks back.
void TAdvStringGrid::SetRowModified(Integer ARow, bool Value) {
  if (ARow < 0) return;
  GrowList(ModifiedRows_, ARow + 1);
  ModifiedRows_[static_cast<size_t>(ARow)] = Value ? 1 : 0;
  RepaintCell(0, ARow);
}

// ---------------------------------------------------------------------------------------------
// Search highlight

void TAdvStringGrid::HighlightCellRange(const std::string& AText, const std::string& ATag, bool ACase,
                                        Integer FromCol, Integer FromRow, Integer ToCol, Integer ToRow) {
  // A round holds what undoing needs: Was maps each text written to the text it replaced. Because
  // the lookup goes by text and not by position, it still works for rows moved or hidden since.
  // The tag is upper-cased so that its spelling does not matter.
  THighlightRound Round{UpperCase(ATag), Rect(FromCol, FromRow, ToCol, ToRow), {}, {}};
  // From the stored text, and only where a match changed it: display texts from events and
  // cells without a match are never written back. A cell a merged area covers shows nothing of
  // its own (and a write to it goes to the area's first cell).
  for (Integer r = std::max(0, FromRow); r <= ToRow; ++r)
    for (Integer c = std::max(0, FromCol); c <= ToCol; ++c) {
      if (IsCoveredCell(c, r)) continue;
      std::string S = GetRawCell(c, r);
      std::string H;
      MiniHtmlHighlight(S, AText, ATag, ACase, H);
      if (H == S) continue;
      SetCells(c, r, H);
      // Two different originals can end in the same highlighted text. The map keeps the first, and
      // the text is marked unsure so that undoing strips the tags and does not restore a possibly
      // wrong original.
      if (const auto [It, New] = Round.Was.emplace(H, S); !New && It->second != S) Round.Unsure.insert(H);
    }
  if (!Round.Was.empty()) HighlightRounds_.push_back(std::move(Round));
}

std::string TAdvStringGrid::UnhighlightedText(const std::string& Tag, std::string S) const {
  // Newest round first, because a later highlight worked on the result of an earlier one: if A
  // became B and then C, the last round turns C into B and the one before it B into A. A text that
  // no round wrote comes back unchanged.
  for (auto R = HighlightRounds_.rbegin(); R != HighlightRounds_.rend(); ++R) {
    if (R->Tag != Tag) continue;
    const auto It = R->Was.find(S);
    if (It == R->Was.end()) continue;
    if (R->Unsure.count(S)) {
      std::string U;
      MiniHtmlUnhighlight(S, Tag, U);
      S = U;
    } else {
      S = It->second;
    }
  }
  return S;
}

void TAdvStringGrid::UnHighlightCellRange(const std::string& ATag, Integer FromCol, Integer FromRow, Integer ToCol,
                                          Integer ToRow) {
  // Only what a highlight wrote is taken back: a text the cell holds of its own, tags and all, or
  // one written since, stays as it is.
  const std::string Tag = UpperCase(ATag);
  if (std::none_of(HighlightRounds_.begin(), HighlightRounds_.end(), [&](const THighlightRound& R) { return R.Tag == Tag; }))
    return;
  for (Integer r = std::max(0, FromRow); r <= ToRow; ++r)
    for (Integer c = std::max(0, FromCol); c <= ToCol; ++c) {
      const std::string S = GetRawCell(c, r);
      const std::string U = UnhighlightedText(Tag, S);
      if (U == S) continue;
      // A cell merged into an area since takes its own text back, not the area's first cell.
      PutOwnCell(c, r, U);
    }
  // Rows that went out of view since the highlight hold its texts as well, in their places among
  // the block's rows.
  if (NumHiddenRows() && FromRow <= ToRow && ToRow >= 0) {
    // Starts right after the displayed row above the block, so hidden rows just before its first
    // row are included. If displayed row 2 is real row 2 and real rows 3 and 4 are hidden, FromRow
    // 3 gives 3 although that displayed row is real row 5.
    const Integer RealFrom = FromRow > 0 ? MapDisplayToRealRow(FromRow - 1) + 1 : 0;
    const Integer RealTo = ToRow + 1 < GetRowCount() ? MapDisplayToRealRow(ToRow + 1) : GetRowCount() + NumHiddenRows();
    std::vector<Integer> Out;
    HiddenRowMask().ForEachHidden(static_cast<size_t>(RealFrom), static_cast<size_t>(RealTo),
                                  [&](size_t H) { Out.push_back(static_cast<Integer>(H)); });
    // The hidden rows were gathered first, so no cell is written while the mask is being walked.
    for (const Integer R : Out) {
      const TRowRef* Row = StoredRow(R);
      if (!Row) continue;
      for (Integer c = std::max(0, FromCol); c <= std::min(ToCol, Row->Size - 1); ++c) {
        const std::string S = RowText(*Row, c);
        if (const std::string U = UnhighlightedText(Tag, S); U != S) {
          // The cell's own object is handed back with the new text, so its properties stay.
          SetStoredCell(c, R, U, RowObject(*Row, c));
          // The write may change the stored row, so its handle is fetched again before the next
          // column.
          Row = StoredRow(R);
        }
      }
    }
  }
  // A round whose whole block (as far as the grid still reaches) has been walked is done.
  std::erase_if(HighlightRounds_, [&](const THighlightRound& R) {
    // The limits are clamped to the present grid: a round over rows 0 to 99 is done after undoing
    // rows 0 to 49 if only 50 rows are left. A round covered in part stays for a later call.
    return R.Tag == Tag && R.Block.Left >= FromCol && R.Block.Top >= FromRow &&
           std::min(R.Block.Right, AllColCount() - 1) <= ToCol && std::min(R.Block.Bottom, GetRowCount() - 1) <= ToRow;
  });
}

void TAdvStringGrid::HighlightInGrid(bool AAll, bool ACase, const std::string& AText) {
  if (AAll) HighlightCellRange(AText, "hi", ACase, 0, 0, GetColCount() - 1, GetRowCount() - 1);
  else
    HighlightCellRange(AText, "hi", ACase, TBaseGrid::GetFixedCols(), TBaseGrid::GetFixedRows(),
                       GetColCount() - FixedRightCols_ - 1, GetRowCount() - FixedFooters_ - 1);
}

// Should get the same AAll as the highlight. Undoing with false what was highlighted with true
// leaves the fixed cells and footers highlighted, and their round stays in the list.
void TAdvStringGrid::UnHighlightInGrid(bool AAll) {
  if (AAll) UnHighlightCellRange("hi", 0, 0, GetColCount() - 1, GetRowCount() - 1);
  else
    UnHighlightCellRange("hi", TBaseGrid::GetFixedCols(), TBaseGrid::GetFixedRows(),
                         GetColCount() - FixedRightCols_ - 1, GetRowCount() - FixedFooters_ - 1);
}

// ---------------------------------------------------------------------------------------------
// Column merging

void TAdvStringGrid::SplitAllColumns() {
  for (Integer c = 0; c < GetColCount(); ++c) SplitColumnCells(c);
}

void TAdvStringGrid::MergeListedColumns() {
  bool First = true;
  for (Integer i = 0; i < MergeColumns_->GetCount(); ++i) {
    // Only the first listed column merges on equal text alone. Later ones also need the two rows
    // to share a merged cell already, so groups nest: with x, x, y in the first column and k, k, k
    // in the second, the second merges just the first two rows. The order of the list therefore
    // matters.
    MergeColumnCells(MergeColumns_->GetItem(i), First);
    First = false;
  }
}

void TAdvStringGrid::MergeColumnsChanged() {
  // Old areas must go first, or the later columns would take them for rows that already belong
  // together.
  SplitAllColumns();
  MergeListedColumns();
}
