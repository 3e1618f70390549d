// The custom grid: dimensions, geometry, the current cell and selection, scrolling.
#include <algorithm>

#include "platform/framework/Grids.h"
#include "platform/core/ComponentWatch.h"

// Keeps the state of a cell grid and turns it into screen geometry. Column widths, row heights,
// the fixed cell counts and TopLeft_ feed the axis calculations, which are rebuilt on demand and
// serve hit testing, cell rectangles, page sizes and scroll limits. Current_ and Anchor_ are
// opposite corners of the selection, and changes to them repaint the old and new areas. Changes of
// size or extent run through UpdateScrollRange, which may pull TopLeft_ back and so raise the
// top-left event. Event handlers may free the grid, so several paths check a TComponentWatch
// before touching it again.
TGridRect GridRect(TGridCoord A, TGridCoord B) {
  return {std::min(A.X, B.X), std::min(A.Y, B.Y), std::max(A.X, B.X), std::max(A.Y, B.Y)};
}

// Clamps both coordinates into an inclusive range. The upper bound is raised to the lower one
// first, because std::clamp requires ordered bounds; when the range is empty the minimum wins, so
// a maximum of 0 with a minimum of 1 gives 1.
void RestrictGridCoord(TGridCoord& C, int MinX, int MinY, int MaxX, int MaxY) {
  C.X = std::clamp(C.X, MinX, std::max(MinX, MaxX));
  C.Y = std::clamp(C.Y, MinY, std::max(MinY, MaxY));
}

// Both edges are inclusive, so a rectangle with Left equal to Right still holds one column.
bool PointInGridRect(int Col, int Row, const TGridRect& R) {
  return Col >= R.Left && Col <= R.Right && Row >= R.Top && Row <= R.Bottom;
}

// Columns and rows share the same axis code; this is the one place where the axis picks widths or
// heights. Grid and Horizontal must therefore be set before any axis calculation runs.
int TGridAxisDrawInfo::GetExtent(int Index) const {
  return Horizontal ? Grid->GetColWidths(Index) : Grid->GetRowHeights(Index);
}

TCustomGrid::TCustomGrid(TComponent* AOwner) : TCustomControl(AOwner) {
  // State is written straight to the fields here, so none of the setters' repainting or scroll
  // work runs during construction.
  ControlStyle = {csCaptureMouse, csOpaque, csDoubleClicks, csClickEvents};
  Options_ = {goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
  Color_ = clWindow;
  ParentColor_ = false;
  TabStop_ = true;
  Width_ = 320;
  Height_ = 120;
}

TCustomGrid::~TCustomGrid() = default;

// ---- Dimensions ----

void TCustomGrid::SetColCount(int V) {
  if (V < 1) V = 1;
  if (V == ColCount_) return;
  // Leaves at least one scrolling column: with two fixed columns, a new count of 2 lowers the
  // fixed count to 1, and a count of 1 lowers it to 0. This must precede ChangeSize, which clamps
  // the current cell against FixedCols_.
  if (V <= FixedCols_) FixedCols_ = V - 1;
  ChangeSize(V, RowCount_);
}

void TCustomGrid::SetRowCount(int V) {
  if (V < 1) V = 1;
  if (V == RowCount_) return;
  if (V <= FixedRows_) FixedRows_ = V - 1;
  ChangeSize(ColCount_, V);
}

// An empty extent list means that every entry has its default, so empty lists stay empty and only
// lists already in use follow the new counts.
void TCustomGrid::ResizeExtents() {
  if (!ColWidths_.empty()) ColWidths_.resize(ColCount_, DefaultColWidth_);
  if (!RowHeights_.Empty()) {
    const size_t N = static_cast<size_t>(StoredRowOf(RowCount_));
    // Growth goes through GrowRowHeights because new entries for hidden rows need the negated
    // form; a plain resize would make them count as visible height.
    if (N > RowHeights_.Size()) GrowRowHeights(N);
    else RowHeights_.Resize(N, DefaultRowHeight_);
  }
  if (!TabStops_.empty()) TabStops_.resize(ColCount_, true);
}

// Applies new dimensions in a fixed order: counts, extent lists, fixed cells, then the coordinates
// that depend on them. Scroll bars and repainting come last, once all the state agrees.
void TCustomGrid::ChangeSize(int NewColCount, int NewRowCount) {
  int OldCols = ColCount_, OldRows = RowCount_;
  TGridRect OldSel = GetSelection();
  ColCount_ = NewColCount;
  RowCount_ = NewRowCount;
  ResizeExtents();
  if (FixedCols_ > ColCount_) FixedCols_ = ColCount_ - 1;
  if (FixedRows_ > RowCount_) FixedRows_ = RowCount_ - 1;
  // Keep the current cell, anchor and top-left inside the new dimensions.
  RestrictGridCoord(Current_, FixedCols_, FixedRows_, ColCount_ - 1, RowCount_ - 1);
  RestrictGridCoord(Anchor_, FixedCols_, FixedRows_, ColCount_ - 1, RowCount_ - 1);
  // Under goRowSelect the anchor sits in the last column, so that the selection spans the row; a
  // changed column count moves that column.
  if (Options_.Contains(goRowSelect)) Anchor_.X = ColCount_ - 1;
  RestrictGridCoord(TopLeft_, FixedCols_, FixedRows_, ColCount_ - 1, RowCount_ - 1);
  // The last allowed top-left depends on the client size, which needs a window. Without one, the
  // plain clamp above has to do.
  if (HandleAllocated()) {
    TGridDrawInfo Info;
    CalcDrawInfo(Info);
    TGridCoord Max = CalcMaxTopLeft({ColCount_ - 1, RowCount_ - 1}, Info);
    RestrictGridCoord(TopLeft_, FixedCols_, FixedRows_, Max.X, Max.Y);
  }
  (void)OldSel;
  // An editor open on a cell that has just been cut off must close, since its column or row no
  // longer exists.
  if (InplaceEdit_ && (InplaceCol_ >= ColCount_ || InplaceRow_ >= RowCount_)) HideEditor();
  SizeChanged(OldCols, OldRows);
  UpdateScrollRange();
  Invalidate();
  if (EditorMode_) InvalidateEditor();
}

// Unlike SetColCount, which corrects its argument, this throws when the value is negative or would
// leave no scrolling column. Current cell, anchor and top-left are then pushed out of the enlarged
// fixed area.
void TCustomGrid::SetFixedCols(int V) {
  if (V == FixedCols_) return;
  if (V < 0) throw EInvalidGridOperation(SIndexOutOfRange);
  if (V >= ColCount_) throw EInvalidGridOperation(SFixedColTooBig);
  FixedCols_ = V;
  Current_.X = std::max(Current_.X, V);
  Anchor_.X = Options_.Contains(goRowSelect) ? ColCount_ - 1 : std::max(Anchor_.X, V);
  if (Options_.Contains(goRowSelect)) Current_.X = V;
  TopLeft_.X = std::max(TopLeft_.X, V);
  // Scrolls back far enough that the current column is not left of the first scrolling column
  // shown.
  if (Current_.X < TopLeft_.X) TopLeft_.X = Current_.X;
  UpdateScrollRange();
  Invalidate();
  if (EditorMode_) InvalidateEditor();
}

// Row counterpart of SetFixedCols. Row selection needs no special case here because it only pins
// the columns of the current cell and the anchor.
void TCustomGrid::SetFixedRows(int V) {
  if (V == FixedRows_) return;
  if (V < 0) throw EInvalidGridOperation(SIndexOutOfRange);
  if (V >= RowCount_) throw EInvalidGridOperation(SFixedRowTooBig);
  FixedRows_ = V;
  Current_.Y = std::max(Current_.Y, V);
  Anchor_.Y = std::max(Anchor_.Y, V);
  TopLeft_.Y = std::max(TopLeft_.Y, V);
  if (Current_.Y < TopLeft_.Y) TopLeft_.Y = Current_.Y;
  UpdateScrollRange();
  Invalidate();
  if (EditorMode_) InvalidateEditor();
}

void TCustomGrid::SetDefaultColWidth(int V) {
  V = std::clamp(V, 0, MaxGridCellExtent);
  DefaultColWidth_ = V;
  // Dropping the list returns every column to the default, so individually set widths are lost.
  ColWidths_.clear();
  ColWidthsChanged();
  UpdateScrollRange();
  Invalidate();
}

void TCustomGrid::SetDefaultRowHeight(int V) {
  V = std::clamp(V, 0, MaxGridCellExtent);
  DefaultRowHeight_ = V;
  // Clears the heights but not HiddenMask_. When the list is built again, GrowRowHeights restores
  // the hidden form from the mask.
  RowHeights_.Clear();
  RowHeightsChanged();
  UpdateScrollRange();
  Invalidate();
}

// Any index outside the stored list, negative ones included, yields the default instead of an
// error, which is what lets the list stay empty until a width is set.
int TCustomGrid::GetColWidths(int Index) const {
  if (Index < 0 || Index >= static_cast<int>(ColWidths_.size())) return DefaultColWidth_;
  return ColWidths_[static_cast<size_t>(Index)];
}

int TCustomGrid::GetRowHeights(int Index) const {
  if (Index < 0 || RowHeights_.Empty()) return DefaultRowHeight_;
  // Callers pass a displayed row, but heights are kept by stored row, so the index is translated
  // before the lookup. Rows past the stored heights have the default.
  Index = StoredRowOf(Index);
  if (Index >= static_cast<int>(RowHeights_.Size())) return DefaultRowHeight_;
  return RowHeights_.Get(static_cast<size_t>(Index));
}

// Extends the stored heights to N entries and never shrinks them. New entries start at the
// default, then those marked hidden are rewritten as -height - 1: a default of 20 is stored as
// -21.
void TCustomGrid::GrowRowHeights(size_t N) {
  const size_t Old = RowHeights_.Size();
  if (N <= Old) return;
  RowHeights_.Resize(N, DefaultRowHeight_);
  HiddenMask_.ForEachHidden(Old, N, [this](size_t I) { RowHeights_.Set(I, -DefaultRowHeight_ - 1); });
}

// Takes stored row numbers and returns how many were newly hidden. A row for which Set reports
// false is skipped, which matters because the height transform is its own inverse: applying it
// twice would turn the height visible again.
int TCustomGrid::HideStoredRows(const std::vector<int>& Rows) {
  int Count = 0;
  const size_t N = RowHeights_.Size();
  for (int R : Rows) {
    if (R < 0 || !HiddenMask_.Set(static_cast<size_t>(R))) continue;
    ++Count;
    // The height stays with the row, out of the positions of the others.
    if (static_cast<size_t>(R) < N) RowHeights_.Set(static_cast<size_t>(R), -RowHeights_.Get(static_cast<size_t>(R)) - 1);
  }
  return Count;
}

// Unhides the stored rows From to To, both inclusive, and returns how many there were. Two
// negative bounds mean all rows. When Shown is given, the row numbers are appended to it without
// clearing it first.
int TCustomGrid::ShowStoredRows(int From, int To, std::vector<int>* Shown) {
  if (!HiddenMask_.Any()) return 0;
  const bool All = From < 0 && To < 0;
  const size_t F = All ? 0 : static_cast<size_t>(std::max(0, From));
  // Turns the inclusive To into an exclusive end: 2 to 4 walks the rows from 2 up to but not
  // including 5.
  const size_t T = All ? SIZE_MAX : static_cast<size_t>(std::max(0, To)) + 1;
  if (T <= F) return 0;
  int Count = 0;
  const size_t N = RowHeights_.Size();
  HiddenMask_.ForEachHidden(F, T, [&](size_t I) {
    ++Count;
    if (Shown) Shown->push_back(static_cast<int>(I));
    // Undoes the hidden form with the same formula: -21 becomes 20 again.
    if (I < N) RowHeights_.Set(I, -RowHeights_.Get(I) - 1);
    // The walk has the word in hand already: clearing its bit does not disturb it.
    if (!All) HiddenMask_.Reset(I);
  });
  // When everything is shown, the bits are left alone during the walk and dropped here in one
  // step.
  if (All) HiddenMask_.Clear();
  return Count;
}

// Sums the widths of the columns before Index, without grid lines. The cost grows with Index,
// unlike RowOffset, which uses prefix sums.
int64_t TCustomGrid::ColOffset(int Index) const {
  int64_t X = 0;
  for (int C = 0; C < Index; ++C) X += GetColWidths(C);
  return X;
}

int64_t TCustomGrid::RowOffset(int Index) const {
  if (Index <= 0) return 0;
  const int64_t N = static_cast<int64_t>(RowHeights_.Size());
  // With no stored heights each displayed row has the default, so row 10 at a default of 24 starts
  // at 240.
  if (N == 0) return static_cast<int64_t>(Index) * DefaultRowHeight_;
  // Rows out of view hold their heights negated, which add nothing.
  const int64_t Stored = StoredRowOf(Index);
  if (Stored <= N) return RowHeights_.Prefix(static_cast<size_t>(Stored));
  // Past the stored heights, the total of the stored part is taken and each further displayed row
  // adds one default height. If DisplayedRowOf gives 100 for the end of the store, row 105 adds
  // five defaults.
  return RowHeights_.Prefix(static_cast<size_t>(N)) + (Index - DisplayedRowOf(static_cast<int>(N))) * DefaultRowHeight_;
}

// Index addresses the stored heights directly, with no translation from displayed rows. An empty
// list needs no entry because all rows have the default anyway, and an index equal to the size
// appends.
void TCustomGrid::InsertRowExtents(int Index, int Count) {
  if (RowHeights_.Empty() || Count <= 0 || Index < 0) return;
  if (Index > static_cast<int>(RowHeights_.Size())) return;
  RowHeights_.Insert(static_cast<size_t>(Index), static_cast<size_t>(Count), DefaultRowHeight_);
}

// Changes the stored heights only; the scroll range and the picture are not refreshed here.
void TCustomGrid::DeleteRowExtents(int Index, int Count) {
  if (RowHeights_.Empty() || Count <= 0 || Index < 0) return;
  RowHeights_.Erase(static_cast<size_t>(Index), static_cast<size_t>(Count));
}

// Removes the heights of the given rows and hands them back, in a form that MergeRowExtents
// accepts. Heights ends up with one entry per row, even when the store is empty.
void TCustomGrid::ExtractRowExtents(const std::vector<int>& Rows, std::vector<int>& Heights) {
  Heights.clear();
  Heights.reserve(Rows.size());
  if (RowHeights_.Empty()) {
    Heights.assign(Rows.size(), DefaultRowHeight_);
    return;
  }
  RowHeights_.ExtractSorted(Rows, &Heights);
  // Pads with the default if fewer heights came back than rows were asked for.
  Heights.resize(Rows.size(), DefaultRowHeight_);
}

void TCustomGrid::MergeRowExtents(const std::vector<int>& Rows, const std::vector<int>& Heights) {
  if (RowHeights_.Empty()) {
    // Heights that all equal the default add no information, so an empty list can stay empty. One
    // differing height forces the full list to be built before merging.
    if (std::all_of(Heights.begin(), Heights.end(), [this](int H) { return H == DefaultRowHeight_; })) return;
    GrowRowHeights(static_cast<size_t>(StoredRowOf(RowCount_)));
  }
  RowHeights_.MergeSorted(Rows, Heights, DefaultRowHeight_);
}

void TCustomGrid::SwapRowExtents(int A, int B) {
  const int N = static_cast<int>(RowHeights_.Size());
  if (A < 0 || B < 0 || A >= N || B >= N) return;
  RowHeights_.Swap(static_cast<size_t>(A), static_cast<size_t>(B));
}

void TCustomGrid::SetColWidths(int Index, int V) {
  if (Index < 0 || Index >= ColCount_) throw EInvalidGridOperation(SIndexOutOfRange);
  V = std::clamp(V, 0, MaxGridCellExtent);
  // The first width set on any column builds the whole list from the default, which must happen
  // before the element is read below.
  if (ColWidths_.empty()) ColWidths_.assign(static_cast<size_t>(ColCount_), DefaultColWidth_);
  // An unchanged width stops here, so the hook, the scroll range and the repaint run only for a
  // real change.
  if (ColWidths_[static_cast<size_t>(Index)] == V) return;
  ColWidths_[static_cast<size_t>(Index)] = V;
  ColWidthsChanged();
}

void TCustomGrid::SetRowHeights(int Index, int V) {
  if (Index < 0 || Index >= RowCount_) throw EInvalidGridOperation(SIndexOutOfRange);
  V = std::clamp(V, 0, MaxGridCellExtent);
  // The range check above uses the displayed row count, whereas the list is sized in stored rows,
  // hidden ones included. The list is therefore built, and if necessary extended, before the
  // translated index is used.
  if (RowHeights_.Empty()) GrowRowHeights(static_cast<size_t>(StoredRowOf(RowCount_)));
  Index = StoredRowOf(Index);
  if (Index >= static_cast<int>(RowHeights_.Size())) GrowRowHeights(static_cast<size_t>(Index) + 1);
  if (RowHeights_.Get(static_cast<size_t>(Index)) == V) return;
  RowHeights_.Set(static_cast<size_t>(Index), V);
  RowHeightsChanged();
}

bool TCustomGrid::GetTabStops(int Index) const {
  if (Index < 0 || Index >= static_cast<int>(TabStops_.size())) return true;
  return TabStops_[static_cast<size_t>(Index)];
}

// The list is built on first use with every column a tab stop, which matches what GetTabStops
// answers for an empty list.
void TCustomGrid::SetTabStops(int Index, bool V) {
  if (Index < 0 || Index >= ColCount_) throw EInvalidGridOperation(SIndexOutOfRange);
  if (TabStops_.empty()) TabStops_.assign(static_cast<size_t>(ColCount_), true);
  TabStops_[static_cast<size_t>(Index)] = V;
}

void TCustomGrid::SetGridLineWidth(int V) {
  if (V < 0) V = 0;
  if (V == GridLineWidth_) return;
  GridLineWidth_ = V;
  UpdateScrollRange();
  Invalidate();
}

void TCustomGrid::SetOptions(TGridOptions V) {
  if (V == Options_) return;
  // Row selection and a permanently shown editor exclude each other, and row selection wins.
  if (V.Contains(goRowSelect)) V.Exclude(goAlwaysShowEditor);
  Options_ = V;
  if (!EditorMode_) {
    if (Options_.Contains(goAlwaysShowEditor)) SetEditorMode(true);
    else HideEditor();
  }
  if (Options_.Contains(goRowSelect)) {
    // Puts the two selection corners at the last column and the first scrolling column, so
    // GetSelection covers the full row without a special case.
    Anchor_.X = ColCount_ - 1;
    Current_.X = FixedCols_;
  }
  Invalidate();
}

void TCustomGrid::SetScrollBars(TScrollStyle V) {
  if (V == ScrollBars_) return;
  ScrollBars_ = V;
  // The scroll bar styles are applied in CreateParams, so an existing window has to be created
  // anew. Before that, storing the value is enough.
  if (HandleAllocated()) RecreateWnd();
}

void TCustomGrid::SetFixedColor(TColor V) {
  if (V == FixedColor_) return;
  FixedColor_ = V;
  Invalidate();
}

void TCustomGrid::SetBorderStyle(TBorderStyle V) {
  if (V == BorderStyle_) return;
  BorderStyle_ = V;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomGrid::SetCtl3D(bool V) {
  if (V == Ctl3D_) return;
  Ctl3D_ = V;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomGrid::SetDefaultDrawing(bool V) {
  if (V == DefaultDrawing_) return;
  DefaultDrawing_ = V;
  Invalidate();
}

// Gives the pixel where the drawn columns end, starting from the left edge and including fixed
// columns. It is a screen measure: columns that do not fit are cut off at the client width.
int TCustomGrid::GetGridWidth() const {
  TGridDrawInfo Info;
  CalcDrawInfo(Info);
  return Info.Horz.GridBoundary;
}

int TCustomGrid::GetGridHeight() const {
  TGridDrawInfo Info;
  CalcDrawInfo(Info);
  return Info.Vert.GridBoundary;
}

void TCustomGrid::CreateParams(TCreateParams& P) {
  TCustomControl::CreateParams(P);
  P.Style |= WS_TABSTOP;
  if (ScrollBars_ == ssVertical || ScrollBars_ == ssBoth) P.Style |= WS_VSCROLL;
  if (ScrollBars_ == ssHorizontal || ScrollBars_ == ssBoth) P.Style |= WS_HSCROLL;
  // Windows sends double-click messages only to windows whose class has this style.
  P.WindowClass.style |= CS_DBLCLKS;
  if (BorderStyle_ == bsSingle) {
    // A single border is drawn as a sunken edge with Ctl3D_ on and as a plain thin frame with it
    // off.
    if (Ctl3D_) P.ExStyle |= WS_EX_CLIENTEDGE;
    else P.Style |= WS_BORDER;
  }
}

void TCustomGrid::CreateWnd() {
  TCustomControl::CreateWnd();
  // Scroll bars can only be set on an existing window, so values stored before creation take
  // effect here.
  UpdateScrollRange();
  if (Options_.Contains(goAlwaysShowEditor) && !EditorMode_) EditorMode_ = true;
}

void TCustomGrid::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (HandleAllocated()) {
    UpdateScrollRange();
    // The new size may have moved or clipped the current cell, so the editor follows it after the
    // scroll range has settled.
    if (EditorMode_ && EditorOnCurrentCell()) InplaceEdit_->Move(CellRect(Current_.X, Current_.Y));
  }
}

// ---- Geometry ----

void TCustomGrid::CalcAxisDrawInfo(TGridAxisDrawInfo& A, int UseExtent) const {
  A.GridExtent = UseExtent;
  A.FixedBoundary = 0;
  for (int I = 0; I < A.FixedCellCount && A.FixedBoundary <= UseExtent; ++I)
    A.FixedBoundary += A.GetExtent(I) + A.EffectiveLineWidth;
  if (A.FixedBoundary > UseExtent) A.FixedBoundary = UseExtent;
  A.GridBoundary = A.FixedBoundary;
  A.FullVisBoundary = A.FixedBoundary;
  // Starts at the first scrolling cell, so that cell counts as visible even when it is wider than
  // the room left.
  A.LastFullVisibleCell = A.FirstGridCell;
  for (int I = A.FirstGridCell; I < A.GridCellCount; ++I) {
    A.GridBoundary += A.GetExtent(I) + A.EffectiveLineWidth;
    // The extra line width lets a cell count as fully visible when only its closing line falls
    // outside the area.
    if (A.GridBoundary > A.GridExtent + A.EffectiveLineWidth) {
      A.GridBoundary = A.GridExtent;
      break;
    }
    A.LastFullVisibleCell = I;
    A.FullVisBoundary = A.GridBoundary;
  }
}

void TCustomGrid::CalcDrawInfoXY(TGridDrawInfo& Info, int UseWidth, int UseHeight) const {
  Info.Horz = {};
  Info.Vert = {};
  // GetExtent reads Grid and Horizontal, so both are filled in before CalcAxisDrawInfo runs.
  Info.Horz.Grid = Info.Vert.Grid = this;
  Info.Horz.Horizontal = true;
  Info.Vert.Horizontal = false;
  // The line gap exists where normal lines are drawn; fixed lines use the same gap.
  Info.Horz.EffectiveLineWidth = Options_.Contains(goVertLine) ? GridLineWidth_ : 0;
  Info.Vert.EffectiveLineWidth = Options_.Contains(goHorzLine) ? GridLineWidth_ : 0;
  Info.Horz.FixedCellCount = FixedCols_;
  Info.Horz.FirstGridCell = TopLeft_.X;
  Info.Horz.GridCellCount = ColCount_;
  Info.Vert.FixedCellCount = FixedRows_;
  Info.Vert.FirstGridCell = TopLeft_.Y;
  Info.Vert.GridCellCount = RowCount_;
  CalcAxisDrawInfo(Info.Horz, UseWidth);
  CalcAxisDrawInfo(Info.Vert, UseHeight);
}

void TCustomGrid::CalcDrawInfo(TGridDrawInfo& Info) const {
  TRect R = GetClientRect();
  CalcDrawInfoXY(Info, R.Width(), R.Height());
}

// Starts from the full calculation, then makes the scrolling range empty by setting its first cell
// equal to its count. A loop over that range does nothing, while the boundaries keep their full
// values.
void TCustomGrid::CalcFixedInfo(TGridDrawInfo& Info) const {
  CalcDrawInfo(Info);
  Info.Horz.FirstGridCell = FixedCols_;
  Info.Horz.GridCellCount = FixedCols_;
  Info.Vert.FirstGridCell = FixedRows_;
  Info.Vert.GridCellCount = FixedRows_;
}

namespace {

// Walks back from Start to find the earliest cell that can come first with Start still fully
// visible. With an extent of 200, lines of 1, a fixed boundary of 31 and cells of 64, Line goes
// 201, 136, 71, 6; the last is below 31, so the answer is the cell before Start.
int CalcMaxCell(const TGridAxisDrawInfo& A, int Start) {
  int Result = Start;
  int Line = A.GridExtent + A.EffectiveLineWidth;
  for (int I = Start; I >= A.FixedCellCount; --I) {
    int Extent = A.GetExtent(I);
    // Cells without size take no room and are never chosen as the first cell by this walk.
    if (Extent > 0) {
      Line -= Extent + A.EffectiveLineWidth;
      if (Line < A.FixedBoundary) {
        // If Start has no size and even the nearest sized cell does not fit, that sized cell is
        // returned, so that something visible comes first.
        if (Result == Start && A.GetExtent(Start) <= 0) Result = I;
        break;
      }
      Result = I;
    }
  }
  return Result;
}

// Pixel position of a line's start (fixed cells, then cells from FirstGridCell on).
int LinePos(const TGridAxisDrawInfo& A, int Line) {
  int Start = 0;
  int I = 0;
  while (I < Line) {
    Start += A.GetExtent(I) + A.EffectiveLineWidth;
    ++I;
    if (I == A.FixedCellCount && A.FirstGridCell > I) I = A.FirstGridCell;
  }
  return Start;
}

// Clips a cell range to what is on screen and gives its pixel span, or returns false if nothing
// shows. With one fixed cell, first scrolling cell 5 and last full cell 8, a request for 3 to 20
// becomes 5 to 9.
bool CalcAxisRect(const TGridAxisDrawInfo& A, int Min, int Max, int& ScreenMin, int& ScreenMax) {
  if (Min >= A.FixedCellCount && Min < A.FirstGridCell) {
    if (Max < A.FirstGridCell) return false;
    Min = A.FirstGridCell;
  }
  if (Max >= A.FixedCellCount && Max > A.LastFullVisibleCell) {
    if (Min > A.LastFullVisibleCell + 1) return false;
    // One cell past the last full one may be partly visible, so it is kept, but not beyond the end
    // of the grid.
    Max = std::min(A.LastFullVisibleCell + 1, A.GridCellCount - 1);
    if (Max < Min) return false;
  }
  ScreenMin = LinePos(A, Min);
  if (ScreenMin >= A.GridExtent && Min >= A.FixedCellCount) return false;
  ScreenMax = LinePos(A, Max) + A.GetExtent(Max);
  if (ScreenMax > A.GridExtent) ScreenMax = A.GridExtent;
  return true;
}

// Maps a pixel to a cell, or -1 outside. A grid line belongs to the cell before it: with a fixed
// boundary of 31, cells of 64 and lines of 1, pixel 95 still hits the first scrolling cell and 96
// the next.
int CalcCoordFromPoint(const TGridAxisDrawInfo& A, int N) {
  if (N < 0) return -1;
  if (N < A.FixedBoundary) {
    int Start = 0;
    for (int I = 0; I < A.FixedCellCount; ++I) {
      int Stop = Start + A.GetExtent(I);
      if (N >= Start && N < Stop + A.EffectiveLineWidth) return I;
      Start = Stop + A.EffectiveLineWidth;
    }
    return -1;
  }
  if (N >= A.GridExtent) return -1;
  int Line = A.FixedBoundary;
  for (int I = A.FirstGridCell; I < A.GridCellCount; ++I) {
    Line += A.GetExtent(I) + A.EffectiveLineWidth;
    if (N < Line) return I;
  }
  return -1;
}

}  // namespace

// Finds, for each axis on its own, the first cell that leaves Coord fully visible at the far end.
// Given the last cell of the grid, this is the furthest scroll position.
TGridCoord TCustomGrid::CalcMaxTopLeft(TGridCoord Coord, const TGridDrawInfo& Info) const {
  return {CalcMaxCell(Info.Horz, Coord.X), CalcMaxCell(Info.Vert, Coord.Y)};
}

TRect TCustomGrid::BoxRect(int ALeft, int ATop, int ARight, int ABottom) const {
  TGridRect GR = GridRect({ALeft, ATop}, {ARight, ABottom});
  TRect R;
  GridRectToScreenRect(GR, R, false);
  return R;
}

// R is emptied first, so every early return reports that nothing is visible. IncludeLine widens
// the box by the closing grid lines, which repainting needs and cell content does not.
void TCustomGrid::GridRectToScreenRect(TGridRect GR, TRect& R, bool IncludeLine) const {
  R = TRect{0, 0, 0, 0};
  if (GR.Left > GR.Right || GR.Top > GR.Bottom) return;
  if (GR.Left < 0 || GR.Top < 0 || GR.Right >= ColCount_ || GR.Bottom >= RowCount_) {
    // Cells outside the grid have no place on screen; clip the box to the grid.
    GR.Left = std::max(GR.Left, 0);
    GR.Top = std::max(GR.Top, 0);
    GR.Right = std::min(GR.Right, ColCount_ - 1);
    GR.Bottom = std::min(GR.Bottom, RowCount_ - 1);
    if (GR.Left > GR.Right || GR.Top > GR.Bottom) return;
  }
  TGridDrawInfo Info;
  CalcDrawInfo(Info);
  int L, Rt, T, B;
  if (!CalcAxisRect(Info.Horz, GR.Left, GR.Right, L, Rt)) return;
  if (!CalcAxisRect(Info.Vert, GR.Top, GR.Bottom, T, B)) return;
  if (IncludeLine) {
    Rt += Info.Horz.EffectiveLineWidth;
    B += Info.Vert.EffectiveLineWidth;
  }
  // Mirrors the box and swaps its edges so that left stays below right: in a client width of 300,
  // 10 to 60 becomes 240 to 290.
  if (RightToLeftOrientation_) {
    int W = GetClientWidth();
    int NL = W - Rt, NR = W - L;
    L = NL;
    Rt = NR;
  }
  R = TRect{L, T, Rt, B};
}

TRect TCustomGrid::CellRect(int ACol, int ARow) const {
  // For the cell recorded in PaintedCell_ the saved rectangle is returned, with no new axis
  // calculation.
  if (ACol == PaintedCell_.X && ARow == PaintedCell_.Y) return PaintedCellRect_;
  return BoxRect(ACol, ARow, ACol, ARow);
}

TGridCoord TCustomGrid::MouseCoord(int X, int Y) const {
  TGridDrawInfo Info;
  CalcDrawInfo(Info);
  if (RightToLeftOrientation_) X = GetClientWidth() - X;
  TGridCoord R{CalcCoordFromPoint(Info.Horz, X), CalcCoordFromPoint(Info.Vert, Y)};
  // A point has to hit a cell on both axes; a miss on one sets both to -1, so callers may test
  // either.
  if (R.X < 0) R.Y = -1;
  else if (R.Y < 0) R.X = -1;
  return R;
}

void TCustomGrid::MouseToCell(int X, int Y, int& ACol, int& ARow) const {
  TGridCoord C = MouseCoord(X, Y);
  ACol = C.X;
  ARow = C.Y;
}

void TCustomGrid::ChangeGridOrientation(bool RightToLeft) {
  if (RightToLeftOrientation_ == RightToLeft) return;
  RightToLeftOrientation_ = RightToLeft;
  Invalidate();
}

// Counts scrolling columns that are fully visible; fixed columns and a partly visible last one are
// left out.
int TCustomGrid::GetVisibleColCount() const {
  TGridDrawInfo Info;
  CalcDrawInfo(Info);
  return Info.Horz.LastFullVisibleCell - TopLeft_.X + 1;
}

int TCustomGrid::GetVisibleRowCount() const {
  TGridDrawInfo Info;
  CalcDrawInfo(Info);
  return Info.Vert.LastFullVisibleCell - TopLeft_.Y + 1;
}

// At least 1, so a page scroll moves on by a cell even in a tiny window.
int TCustomGrid::PageWidth() const { return std::max(1, GetVisibleColCount()); }
int TCustomGrid::PageHeight() const { return std::max(1, GetVisibleRowCount()); }

// ---- Current cell and selection ----

TGridRect TCustomGrid::GetSelection() const { return GridRect(Current_, Anchor_); }

// Writes the corners directly: OnSelectCell is not asked, nothing scrolls, and the coordinates are
// taken as given.
void TCustomGrid::SetSelection(const TGridRect& V) {
  TGridRect OldSel = GetSelection();
  Anchor_ = V.TopLeft();
  Current_ = V.BottomRight();
  SelectionMoved(OldSel);
}

// The caller must save the old selection before changing Current_ or Anchor_. Both areas are
// repainted, since cells may have left the selection as well as joined it.
void TCustomGrid::SelectionMoved(const TGridRect& OldSel) {
  if (!HandleAllocated()) return;
  TGridRect NewSel = GetSelection();
  if (NewSel == OldSel) return;
  InvalidateRect(OldSel);
  InvalidateRect(NewSel);
}

bool TCustomGrid::SelectCell(int ACol, int ARow) {
  bool CanSelect = true;
  // The handler may free the grid: then no cell is selected, and the caller reads no more.
  TComponentWatch Watch(this);
  if (OnSelectCell) OnSelectCell(this, ACol, ARow, CanSelect);
  return CanSelect && !Watch.Gone();
}

// Moves the current cell after the range check and the OnSelectCell veto. With goRangeSelect and
// MoveAnchor false the anchor stays, which extends the selection; otherwise it collapses onto the
// new cell.
void TCustomGrid::MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show) {
  if (ACol < 0 || ARow < 0 || ACol >= ColCount_ || ARow >= RowCount_) throw EInvalidGridOperation(SIndexOutOfRange);
  if (!SelectCell(ACol, ARow)) return;
  // Taken only after SelectCell, whose handler may itself have changed the selection.
  TGridRect OldSel = GetSelection();
  TGridCoord OldCurrent = Current_;
  Current_ = {ACol, ARow};
  if (!Options_.Contains(goAlwaysShowEditor)) HideEditor();
  if (MoveAnchor || !Options_.Contains(goRangeSelect)) {
    Anchor_ = Current_;
    if (Options_.Contains(goRowSelect)) Anchor_.X = ColCount_ - 1;
  }
  if (Options_.Contains(goRowSelect)) Current_.X = FixedCols_;
  if (Show) {
    // OnTopLeftChanged may free the grid.
    TComponentWatch Watch(this);
    ClampInView(Current_);
    if (Watch.Gone()) return;
  }
  SelectionMoved(OldSel);
  // SelectionMoved repaints nothing when the rectangle stays the same, as when another column of
  // the same row is chosen under goRowSelect, so both cells are invalidated on their own.
  InvalidateCell(OldCurrent.X, OldCurrent.Y);
  InvalidateCell(ACol, ARow);
}

// Performs the full move a user would make: select, update the editor, then Click. Each step can
// run handlers, so the watch is checked before the next one touches the grid.
void TCustomGrid::FocusCell(int ACol, int ARow, bool MoveAnchor) {
  TComponentWatch Watch(this);
  MoveCurrent(ACol, ARow, MoveAnchor, true);
  if (Watch.Gone()) return;
  UpdateEdit();
  if (Watch.Gone()) return;
  Click();
}

void TCustomGrid::MoveColRow(int ACol, int ARow, bool MoveAnchor, bool Show) {
  MoveCurrent(ACol, ARow, MoveAnchor, Show);
}

void TCustomGrid::MoveAnchor(TGridCoord NewAnchor) {
  // Without range selection there is no separate anchor to move, so the request becomes an
  // ordinary move of the current cell.
  if (!Options_.Contains(goRangeSelect)) {
    MoveCurrent(NewAnchor.X, NewAnchor.Y, true, true);
    return;
  }
  TGridRect OldSel = GetSelection();
  Anchor_ = NewAnchor;
  if (Options_.Contains(goRowSelect)) Anchor_.X = ColCount_ - 1;
  // Scrolls to the cell that was asked for, not to the last column which row selection has just
  // put in Anchor_.
  ClampInView(NewAnchor);
  SelectionMoved(OldSel);
}

void TCustomGrid::SetCol(int V) {
  if (V != Current_.X) FocusCell(V, Current_.Y, true);
}

void TCustomGrid::SetRow(int V) {
  if (V != Current_.Y) FocusCell(Current_.X, V, true);
}

void TCustomGrid::SetLeftCol(int V) {
  if (V != TopLeft_.X) MoveTopLeft(V, TopLeft_.Y);
}

void TCustomGrid::SetTopRow(int V) {
  if (V != TopLeft_.Y) MoveTopLeft(TopLeft_.X, V);
}

// ---- Scrolling ----

void TCustomGrid::MoveTopLeft(int ALeft, int ATop) {
  if (ALeft == TopLeft_.X && ATop == TopLeft_.Y) return;
  // Framework rule: a top-left beyond the last page is pulled back, below the fixed cells up.
  TGridDrawInfo Info;
  CalcDrawInfo(Info);
  TGridCoord Max = CalcMaxTopLeft({ColCount_ - 1, RowCount_ - 1}, Info);
  TGridCoord New{ALeft, ATop};
  RestrictGridCoord(New, FixedCols_, FixedRows_, Max.X, Max.Y);
  if (New == TopLeft_) return;
  TGridCoord Old = TopLeft_;
  TopLeft_ = New;
  TopLeftMoved(Old);
}

// Expects TopLeft_ to hold the new value already. The hook comes last, so its handler finds the
// editor and scroll bars in place, and this method reads nothing of the grid afterwards.
void TCustomGrid::TopLeftMoved(TGridCoord OldTopLeft) {
  if (TopLeft_ == OldTopLeft) return;
  ScrollData(OldTopLeft.X - TopLeft_.X, OldTopLeft.Y - TopLeft_.Y);
  UpdateScrollPos();
  TopLeftChanged();
}

void TCustomGrid::ScrollData(int, int) {
  // The whole client area is repainted; painting walks only the visible cells.
  Invalidate();
  if (EditorMode_ && EditorOnCurrentCell()) {
    InplaceEdit_->Move(CellRect(Current_.X, Current_.Y));
  }
}

void TCustomGrid::TopLeftChanged() {
  if (EditorMode_ && InplaceEdit_) UpdateEdit();
  if (OnTopLeftChanged) OnTopLeftChanged(this);
}

// Scrolls no further than needed to show Coord, each axis on its own. A cell before the top-left
// becomes the first one; a cell past the last full one becomes the last full one, through
// CalcMaxTopLeft. Fixed cells never become the top-left.
void TCustomGrid::ClampInView(TGridCoord Coord) {
  if (!HandleAllocated()) return;
  TGridDrawInfo Info;
  CalcDrawInfo(Info);
  if (Coord.X > Info.Horz.LastFullVisibleCell || Coord.Y > Info.Vert.LastFullVisibleCell ||
      Coord.X < TopLeft_.X || Coord.Y < TopLeft_.Y) {
    TGridCoord OldTopLeft = TopLeft_;
    TGridCoord Max = CalcMaxTopLeft(Coord, Info);
    if (Coord.X < TopLeft_.X) TopLeft_.X = std::max(Coord.X, FixedCols_);
    else if (Coord.X > Info.Horz.LastFullVisibleCell) TopLeft_.X = std::max(Max.X, FixedCols_);
    if (Coord.Y < TopLeft_.Y) TopLeft_.Y = std::max(Coord.Y, FixedRows_);
    else if (Coord.Y > Info.Vert.LastFullVisibleCell) TopLeft_.Y = std::max(Max.Y, FixedRows_);
    TopLeftMoved(OldTopLeft);
  }
}

// Scroll bar positions follow the framework's 0..127 model.
void TCustomGrid::UpdateScrollPos() {
  if (!HandleAllocated() || ScrollBars_ == ssNone) return;
  TGridDrawInfo Info;
  CalcDrawInfo(Info);
  TGridCoord Max = CalcMaxTopLeft({ColCount_ - 1, RowCount_ - 1}, Info);
  auto Pos = [](int Value, int Min, int MaxV) {
    if (MaxV <= Min) return 0;
    // Scales to 0..127 with rounding, in 64 bits so that large row numbers do not overflow. From 1
    // to 11, value 6 gives (5 * 127 + 5) / 10 = 64.
    return static_cast<int>((static_cast<int64_t>(Value - Min) * 127 + (MaxV - Min) / 2) / (MaxV - Min));
  };
  if (ScrollBars_ == ssHorizontal || ScrollBars_ == ssBoth)
    SetScrollPos(Handle_, SB_HORZ, Pos(TopLeft_.X, FixedCols_, Max.X), true);
  if (ScrollBars_ == ssVertical || ScrollBars_ == ssBoth)
    SetScrollPos(Handle_, SB_VERT, Pos(TopLeft_.Y, FixedRows_, Max.Y), true);
}

void TCustomGrid::UpdateScrollRange() {
  if (!HandleAllocated() || ScrollBars_ == ssNone || Updating_) return;
  // Showing or hiding a bar resizes the client area and can lead back into this method; the flag
  // makes such nested calls return at once.
  Updating_ = true;
  // Showing one bar changes the room left for the other: settle in two passes.
  for (int Pass = 0; Pass < 2; ++Pass) {
    TGridDrawInfo Info;
    CalcDrawInfo(Info);
    TGridCoord Max = CalcMaxTopLeft({ColCount_ - 1, RowCount_ - 1}, Info);
    if (ScrollBars_ == ssHorizontal || ScrollBars_ == ssBoth) {
      // A bar is needed only if the furthest top-left lies beyond the first scrolling cell, that
      // is, if the cells do not all fit.
      bool Need = Max.X > FixedCols_;
      SetScrollRange(Handle_, SB_HORZ, 0, Need ? 127 : 0, true);
      ShowScrollBar(Handle_, SB_HORZ, Need);
    }
    if (ScrollBars_ == ssVertical || ScrollBars_ == ssBoth) {
      bool Need = Max.Y > FixedRows_;
      SetScrollRange(Handle_, SB_VERT, 0, Need ? 127 : 0, true);
      ShowScrollBar(Handle_, SB_VERT, Need);
    }
  }
  Updating_ = false;
  // A grown client area may leave room above the top row.
  TGridDrawInfo Info;
  CalcDrawInfo(Info);
  TGridCoord Max = CalcMaxTopLeft({ColCount_ - 1, RowCount_ - 1}, Info);
  TGridCoord New = TopLeft_;
  RestrictGridCoord(New, FixedCols_, FixedRows_, Max.X, Max.Y);
  if (!(New == TopLeft_)) {
    TGridCoord Old = TopLeft_;
    TopLeft_ = New;
    TopLeftMoved(Old);
  } else {
    // TopLeftMoved already sets the scroll positions, so they are set directly only when the
    // top-left stays.
    UpdateScrollPos();
  }
}

void TCustomGrid::ModifyScrollBar(int ScrollBar, int ScrollCode, int Pos, bool) {
  if (!HandleAllocated()) return;
  bool Horz = ScrollBar == SB_HORZ;
  TGridDrawInfo Info;
  CalcDrawInfo(Info);
  TGridCoord Max = CalcMaxTopLeft({ColCount_ - 1, RowCount_ - 1}, Info);
  int Min = Horz ? FixedCols_ : FixedRows_;
  int MaxV = Horz ? Max.X : Max.Y;
  int Cur = Horz ? TopLeft_.X : TopLeft_.Y;
  int Page = Horz ? PageWidth() : PageHeight();
  int New = Cur;
  // Reverses the scaling of UpdateScrollPos: from 1 to 11, position 64 gives 1 + (640 + 63) / 127
  // = 6.
  auto FromPos = [&](int P) {
    if (MaxV <= Min) return Min;
    return Min + static_cast<int>((static_cast<int64_t>(P) * (MaxV - Min) + 63) / 127);
  };
  switch (ScrollCode) {
    // Windows gives the left and right codes the same values as up and down, so one switch serves
    // both bars.
    case SB_LINEUP: New = Cur - 1; break;
    case SB_LINEDOWN: New = Cur + 1; break;
    case SB_PAGEUP: New = Cur - Page; break;
    case SB_PAGEDOWN: New = Cur + Page; break;
    case SB_THUMBPOSITION: New = FromPos(Pos); break;
    case SB_THUMBTRACK:
      if (!Options_.Contains(goThumbTracking)) return;
      New = FromPos(Pos);
      break;
    case SB_TOP: New = Min; break;
    case SB_BOTTOM: New = MaxV; break;
    // Puts the thumb back at the position that matches TopLeft_, which may differ from where it
    // was dropped.
    case SB_ENDSCROLL: UpdateScrollPos(); return;
    default: return;
  }
  // If all cells fit, the maximum can lie below the minimum; raising it keeps std::clamp valid.
  New = std::clamp(New, Min, std::max(Min, MaxV));
  if (Horz) MoveTopLeft(New, TopLeft_.Y);
  else MoveTopLeft(TopLeft_.X, New);
}

// ---- Invalidation ----

void TCustomGrid::InvalidateRect(const TGridRect& ARect) {
  if (!HandleAllocated()) return;
  TRect R;
  GridRectToScreenRect(ARect, R, true);
  // Cells scrolled out of view yield an empty box and are skipped. The background is not erased,
  // which avoids flicker.
  if (R.Right > R.Left && R.Bottom > R.Top) ::InvalidateRect(Handle_, &R, false);
}

void TCustomGrid::InvalidateCell(int ACol, int ARow) { InvalidateRect({ACol, ARow, ACol, ARow}); }

void TCustomGrid::InvalidateCol(int ACol) {
  if (!HandleAllocated()) return;
  InvalidateRect({ACol, 0, ACol, RowCount_ - 1});
}

void TCustomGrid::InvalidateRow(int ARow) {
  if (!HandleAllocated()) return;
  InvalidateRect({0, ARow, ColCount_ - 1, ARow});
}

// The search climbs from the focused window through its parents, so focus in a child, such as an
// editor inside the grid, counts as focus in the grid.
bool TCustomGrid::IsActiveControl() const {
  if (!Handle_) return false;
  HWND F = GetFocus();
  for (HWND H = F; H; H = ::GetParent(H))
    if (H == Handle_) return true;
  return false;
}

// ---- Virtual hooks with framework defaults ----

void TCustomGrid::ColWidthsChanged() {
  UpdateScrollRange();
  Invalidate();
  UpdateEdit();
}

void TCustomGrid::RowHeightsChanged() {
  UpdateScrollRange();
  Invalidate();
  UpdateEdit();
}

void TCustomGrid::SizeChanged(int, int) {}
void TCustomGrid::ColumnMoved(int FromIndex, int ToIndex) {
  if (OnColumnMoved) OnColumnMoved(this, FromIndex, ToIndex);
}
void TCustomGrid::RowMoved(int FromIndex, int ToIndex) {
  if (OnRowMoved) OnRowMoved(this, FromIndex, ToIndex);
}

// ---- Row and column moves ----

namespace {

template <typename T>
void MoveItem(std::vector<T>& V, int From, int To) {
  if (From < 0 || To < 0 || From >= static_cast<int>(V.size()) || To >= static_cast<int>(V.size())) return;
  auto F = V.begin() + From, T2 = V.begin() + To;
  if (From < To) std::rotate(F, F + 1, T2 + 1);
  else std::rotate(T2, F, F + 1);
}

// Where an index lands when From moves to To.
int AdjustIndex(int Index, int From, int To) {
  if (Index == From) return To;
  if (From < To && Index > From && Index <= To) return Index - 1;
  if (From > To && Index >= To && Index < From) return Index + 1;
  return Index;
}

}  // namespace

void TCustomGrid::MoveColumn(int FromIndex, int ToIndex) {
  if (FromIndex == ToIndex) return;
  if (FromIndex < 0 || ToIndex < 0 || FromIndex >= ColCount_ || ToIndex >= ColCount_)
    throw EInvalidGridOperation(SIndexOutOfRange);
  HideEditor();
  MoveItem(ColWidths_, FromIndex, ToIndex);
  if (!TabStops_.empty()) {
    // The flags go through a vector of char, whose elements MoveItem can rotate, and are then
    // copied back.
    std::vector<char> T(TabStops_.begin(), TabStops_.end());
    MoveItem(T, FromIndex, ToIndex);
    TabStops_.assign(T.begin(), T.end());
  }
  Current_.X = AdjustIndex(Current_.X, FromIndex, ToIndex);
  // Under row selection the anchor marks the last column as a position, not a particular column,
  // so it does not follow the move.
  Anchor_.X = Options_.Contains(goRowSelect) ? Anchor_.X : AdjustIndex(Anchor_.X, FromIndex, ToIndex);
  ColumnMoved(FromIndex, ToIndex);
  Invalidate();
  UpdateScrollRange();
}

// Translates a displayed move into stored rows; this version moves a single row. A Count of zero
// or less tells MoveRow to refuse the move.
void TCustomGrid::StoredRowsOfMove(int FromIndex, int ToIndex, int& First, int& Count, int& At) const {
  First = StoredRowOf(FromIndex);
  Count = 1;
  At = StoredRowOf(ToIndex);
}

void TCustomGrid::MoveRow(int FromIndex, int ToIndex) {
  if (FromIndex == ToIndex) return;
  if (FromIndex < 0 || ToIndex < 0 || FromIndex >= RowCount_ || ToIndex >= RowCount_)
    throw EInvalidGridOperation(SIndexOutOfRange);
  int First, Count, At;
  // A refused move changes nothing, an open edit included.
  StoredRowsOfMove(FromIndex, ToIndex, First, Count, At);
  if (Count <= 0) return;
  HideEditor();
  // Asked again: the edit's end may have changed the rows.
  StoredRowsOfMove(FromIndex, ToIndex, First, Count, At);
  if (Count <= 0) return;
  // Heights are moved only when both places lie within the store. An empty store fails the test,
  // and nothing is lost since all its rows have the default.
  if (static_cast<size_t>(std::max(First, At) + Count) <= RowHeights_.Size())
    RowHeights_.Move(static_cast<size_t>(First), static_cast<size_t>(Count), static_cast<size_t>(At));
  Current_.Y = AdjustIndex(Current_.Y, FromIndex, ToIndex);
  Anchor_.Y = AdjustIndex(Anchor_.Y, FromIndex, ToIndex);
  RowMoved(FromIndex, ToIndex);
  Invalidate();
  UpdateScrollRange();
}

// Moves the column to the end and then cuts off the end, so widths, tab stops and the current cell
// are shifted by MoveColumn. A deleted current column leads to the new last one through the clamp
// in ChangeSize. With one column left, SetColCount raises 0 to 1 and the column stays.
void TCustomGrid::DeleteColumn(int ACol) {
  MoveColumn(ACol, ColCount_ - 1);
  SetColCount(ColCount_ - 1);
}

void TCustomGrid::DeleteRow(int ARow) {
  MoveRow(ARow, RowCount_ - 1);
  SetRowCount(RowCount_ - 1);
}
