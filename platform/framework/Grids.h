// The framework's grids: TCustomGrid (dimensions, geometry, painting loop, selection, keys,
// mouse, sizing and moving, scrolling, the in-place editor mechanics), TCustomDrawGrid and
// TDrawGrid (cells drawn by an event), TStringGrid (sparse text and object storage) and
// TInplaceEdit (the edit child shown over the current cell).
//
// Cell coordinates are column first, 0-based, fixed cells included.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/framework/Controls.h"
#include "platform/framework/GridBlocks.h"
#include "platform/framework/GridCellText.h"
#include "platform/framework/Mask.h"
#include "platform/framework/StdCtrls.h"

class TCustomGrid;

class EInvalidGridOperation : public Exception {
  using Exception::Exception;
};

// The framework's grid error texts.
inline constexpr const char* SFixedColTooBig = "Fixed column count must be less than column count";
inline constexpr const char* SFixedRowTooBig = "Fixed row count must be less than row count";
inline constexpr const char* SIndexOutOfRange = "Grid index out of range";
// The widest column and the highest row: widths and heights come from stored settings and
// streams, and sums of them are ints.
inline constexpr int MaxGridCellExtent = 0xFFFF;
inline constexpr const char* SInvalidStringGridOp = "Cannot insert or delete rows from grid";

enum TGridOption {
  goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goDrawFocusSelected, goRowSizing,
  goColSizing, goRowMoving, goColMoving, goEditing, goTabs, goRowSelect, goAlwaysShowEditor, goThumbTracking
};
using TGridOptions = TSet<TGridOption>;

enum TGridDrawStateFlag { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TSet<TGridDrawStateFlag>;

enum TGridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };

struct TGridCoord {
  int X = 0;
  int Y = 0;
  bool operator==(const TGridCoord&) const = default;
};

struct TGridRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TGridRect&) const = default;
  TGridCoord TopLeft() const { return {Left, Top}; }
  TGridCoord BottomRight() const { return {Right, Bottom}; }
};
TGridRect GridRect(TGridCoord A, TGridCoord B);  // normalised
bool PointInGridRect(int Col, int Row, const TGridRect& R);
// Moves C into the columns MinX..MaxX and rows MinY..MaxY; an empty range keeps its minimum.
void RestrictGridCoord(TGridCoord& C, int MinX, int MinY, int MaxX, int MaxY);

// Geometry of one axis as the paint and hit-test code sees it (pixels are client coordinates).
struct TGridAxisDrawInfo {
  int EffectiveLineWidth = 0;
  int FixedBoundary = 0;        // end of the fixed cells
  int GridBoundary = 0;         // end of the last drawn cell
  int GridExtent = 0;           // client width or height
  int LastFullVisibleCell = 0;
  int FullVisBoundary = 0;
  int FixedCellCount = 0;
  int FirstGridCell = 0;        // LeftCol or TopRow
  int GridCellCount = 0;        // ColCount or RowCount
  const TCustomGrid* Grid = nullptr;
  bool Horizontal = true;
  int GetExtent(int Index) const;
};
struct TGridDrawInfo {
  TGridAxisDrawInfo Horz, Vert;
};

using TSelectCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)>;
using TDrawCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State)>;
using TGetEditEvent = std::function<void(TObject* Sender, int ACol, int ARow, std::string& Value)>;
using TSetEditEvent = std::function<void(TObject* Sender, int ACol, int ARow, const std::string& Value)>;
using TMovedEvent = std::function<void(TObject* Sender, int FromIndex, int ToIndex)>;

// The in-place editor: a masked edit child of the grid over the current cell. Its text reaches
// the cell through the grid's SetEditText on every change and when it hides.
class TInplaceEdit : public TCustomMaskEdit {
 public:
  explicit TInplaceEdit(TComponent* AOwner);
  std::string ClassName() const override { return "TInplaceEdit"; }

  TCustomGrid* GetGrid() const { return Grid_; }
  void SetGrid(TCustomGrid* G) { Grid_ = G; }
  // Text, mask and length limit from the grid's current cell.
  virtual void UpdateContents();
  // Shows the editor over Loc (client coordinates of the grid) and focuses it when the grid is.
  void Move(const TRect& Loc);
  void Hide();
  void SetFocus() override;
  // Caret to the end, nothing selected.
  void Deselect();
  // Invalidates the editor and the cell under it.
  void Invalidate() override;
  void WndProc(TMessage& Message) override;
  // A program setting the text fills the editor without sending the text to the cell.
  void SetText(const std::string& V) override;
  bool IsFilling() const { return Filling_ > 0; }

 protected:
  void CreateParams(TCreateParams& Params) override;
  virtual void BoundsChanged();
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void InternalMove(const TRect& Loc, bool Redraw);

  TCustomGrid* Grid_ = nullptr;
  int Filling_ = 0;
};

class TCustomGrid : public TCustomControl {
 public:
  explicit TCustomGrid(TComponent* AOwner);
  ~TCustomGrid() override;
  std::string ClassName() const override { return "TCustomGrid"; }

  // ---- Dimensions ----
  int GetColCount() const { return ColCount_; }
  void SetColCount(int V);
  int GetRowCount() const { return RowCount_; }
  void SetRowCount(int V);
  int GetFixedCols() const { return FixedCols_; }
  void SetFixedCols(int V);
  int GetFixedRows() const { return FixedRows_; }
  void SetFixedRows(int V);
  int GetDefaultColWidth() const { return DefaultColWidth_; }
  void SetDefaultColWidth(int V);
  int GetDefaultRowHeight() const { return DefaultRowHeight_; }
  void SetDefaultRowHeight(int V);
  int GetColWidths(int Index) const;
  void SetColWidths(int Index, int V);
  int GetRowHeights(int Index) const;
  void SetRowHeights(int Index, int V);
  // Pixel offset of a column's (row's) left (top) edge from column (row) 0, lines not counted.
  // Rows answer from a cumulative index: the cost does not grow with the row number.
  int64_t ColOffset(int Index) const;
  int64_t RowOffset(int Index) const;
  // Row heights follow rows that are inserted, removed or exchanged without a pass over the
  // other rows. Inserted rows take DefaultRowHeight. RowCount is not changed. Indexes are
  // stored rows (rows out of view counted).
  void InsertRowExtents(int Index, int Count);
  void DeleteRowExtents(int Index, int Count);
  void SwapRowExtents(int A, int B);
  // Bulk forms: the heights of the stored rows at the ascending indexes are taken out (default
  // heights when none are kept), or put back at final indexes.
  void ExtractRowExtents(const std::vector<int>& Rows, std::vector<int>& Heights);
  void MergeRowExtents(const std::vector<int>& Rows, const std::vector<int>& Heights);

  // ---- Rows out of view ----
  // Stored rows can be taken out of view and stay where they are: displayed row indexes (what
  // every cell, height and position accessor takes) skip them. RowCount counts displayed rows;
  // the callers of these change it.
  int StoredRowOf(int Displayed) const {
    return HiddenMask_.Any() && Displayed >= 0 ? static_cast<int>(HiddenMask_.Select(static_cast<size_t>(Displayed))) : Displayed;
  }
  int DisplayedRowOf(int Stored) const {
    return HiddenMask_.Any() && Stored > 0 ? Stored - static_cast<int>(HiddenMask_.Rank(static_cast<size_t>(Stored))) : Stored;
  }
  bool IsStoredRowHidden(int Stored) const { return Stored >= 0 && HiddenMask_.Test(static_cast<size_t>(Stored)); }
  int HiddenStoredRowCount() const { return static_cast<int>(HiddenMask_.Count()); }
  // Takes the stored rows at the indexes out of view (their heights are kept); answers how
  // many were in view.
  int HideStoredRows(const std::vector<int>& Rows);
  // Brings the stored rows out of view in [From, To] back (all of them with -1, -1); answers
  // how many, and appends them to Shown (when given), ascending.
  int ShowStoredRows(int From, int To, std::vector<int>* Shown = nullptr);
  const TRowMask& HiddenRowMask() const { return HiddenMask_; }
  int GetGridLineWidth() const { return GridLineWidth_; }
  void SetGridLineWidth(int V);
  TGridOptions GetOptions() const { return Options_; }
  void SetOptions(TGridOptions V);
  TScrollStyle GetScrollBars() const { return ScrollBars_; }
  void SetScrollBars(TScrollStyle V);
  TColor GetFixedColor() const { return FixedColor_; }
  void SetFixedColor(TColor V);
  TBorderStyle GetBorderStyle() const { return BorderStyle_; }
  void SetBorderStyle(TBorderStyle V);
  bool GetCtl3D() const { return Ctl3D_; }
  void SetCtl3D(bool V);
  bool GetDefaultDrawing() const { return DefaultDrawing_; }
  void SetDefaultDrawing(bool V);
  bool GetTabStops(int Index) const;
  void SetTabStops(int Index, bool V);
  // Sum of the fixed columns' widths / fixed rows' heights with their lines.
  int GetGridWidth() const;
  int GetGridHeight() const;

  // ---- Position ----
  int GetCol() const { return Current_.X; }
  void SetCol(int V);
  int GetRow() const { return Current_.Y; }
  void SetRow(int V);
  int GetLeftCol() const { return TopLeft_.X; }
  void SetLeftCol(int V);
  int GetTopRow() const { return TopLeft_.Y; }
  void SetTopRow(int V);
  TGridRect GetSelection() const;
  void SetSelection(const TGridRect& V);
  int GetVisibleColCount() const;
  int GetVisibleRowCount() const;
  TGridState GetGridState() const { return GridState_; }
  void SetGridState(TGridState V) { GridState_ = V; }

  // ---- Geometry ----
  // Client rectangle of a cell: empty when out of view, clipped when partly visible.
  TRect CellRect(int ACol, int ARow) const;
  TRect BoxRect(int ALeft, int ATop, int ARight, int ABottom) const;
  // The cell at a client point; -1, -1 outside the cells.
  void MouseToCell(int X, int Y, int& ACol, int& ARow) const;
  TGridCoord MouseCoord(int X, int Y) const;
  // The column and the row at a client point, each on its own: -1 on an axis where the point
  // lies beyond the cells (right of the last column, below the last row).
  TGridCoord PointCoords(int X, int Y) const;
  // The cell of the last left press as the press found it, before it scrolled anything (each
  // axis as PointCoords gives it): a double click acts on the cell of its first press.
  TGridCoord GetPressCell() const { return PressCell_; }
  void SetPressCell(TGridCoord V) { PressCell_ = V; }
  void CalcDrawInfo(TGridDrawInfo& Info) const;
  void CalcDrawInfoXY(TGridDrawInfo& Info, int UseWidth, int UseHeight) const;
  void CalcFixedInfo(TGridDrawInfo& Info) const;
  // The largest top-left that still shows the last column and row.
  TGridCoord CalcMaxTopLeft(TGridCoord Coord, const TGridDrawInfo& Info) const;

  // Moves the current cell (through SelectCell) and, with Show, scrolls it into view.
  void MoveColRow(int ACol, int ARow, bool MoveAnchor, bool Show);
  void InvalidateCell(int ACol, int ARow);
  void InvalidateCol(int ACol);
  void InvalidateRow(int ARow);
  void InvalidateGrid() { Invalidate(); }
  void InvalidateRect(const TGridRect& ARect);
  // Mirrors the columns for right-to-left reading.
  void ChangeGridOrientation(bool RightToLeft);

  // ---- Row and column operations ----
  void MoveColumn(int FromIndex, int ToIndex);
  void MoveRow(int FromIndex, int ToIndex);
  virtual void DeleteColumn(int ACol);
  virtual void DeleteRow(int ARow);

  // ---- Editing ----
  bool GetEditorMode() const { return EditorMode_; }
  void SetEditorMode(bool V);
  TInplaceEdit* GetInplaceEditor() const { return InplaceEdit_; }
  void ShowEditor();
  void ShowEditorChar(char32_t Ch);
  void HideEditor();
  void InvalidateEditor();
  void UpdateEditor() { UpdateEdit(); }
  // The editor's text to the cell now.
  void UpdateText();
  bool CanEditModify() const { return CanEditModify_; }

  TSelectCellEvent OnSelectCell;
  TNotifyEvent OnTopLeftChanged;
  TMovedEvent OnColumnMoved;
  TMovedEvent OnRowMoved;

  void WndProc(TMessage& Message) override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

  // Handed on by the editor.
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void KeyUp(Word& Key, TShiftState Shift) override;

 protected:
  friend class TInplaceEdit;
  friend struct TGridAxisDrawInfo;

  // ---- Virtual hooks ----
  virtual void DrawCell(int ACol, int ARow, TRect ARect, TGridDrawState AState) = 0;
  virtual bool SelectCell(int ACol, int ARow);
  virtual bool CanEditShow();
  virtual bool CanEditAcceptKey(char32_t Key);
  virtual bool CanGridAcceptKey(Word Key, TShiftState Shift);
  virtual bool CanEditModifyCell() { return true; }
  virtual TInplaceEdit* CreateEditor();
  virtual std::string GetEditText(int ACol, int ARow);
  virtual void SetEditText(int ACol, int ARow, const std::string& Value);
  virtual std::string GetEditMask(int ACol, int ARow);
  virtual int GetEditLimit() { return 0; }
  virtual void ColWidthsChanged();
  virtual void RowHeightsChanged();
  virtual void SizeChanged(int OldColCount, int OldRowCount);
  virtual void TopLeftChanged();
  virtual void ColumnMoved(int FromIndex, int ToIndex);
  virtual void RowMoved(int FromIndex, int ToIndex);
  // The stored rows a move of the displayed row FromIndex onto ToIndex carries: Count rows from
  // First, the first of them standing at stored row At afterwards; a Count of 0 refuses the move.
  // By default the row alone, taking the place of the row it is moved onto. A descendant may
  // carry rows out of view along; the rows carried show as the one row moved.
  virtual void StoredRowsOfMove(int FromIndex, int ToIndex, int& First, int& Count, int& At) const;
  virtual void CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos, int& SizingOfs,
                               TGridDrawInfo& FixedInfo);
  virtual bool BeginColumnDrag(int& Origin, int& Destination, TPoint MousePt);
  virtual bool BeginRowDrag(int& Origin, int& Destination, TPoint MousePt);
  virtual bool CheckColumnDrag(int& Origin, int& Destination, TPoint MousePt);
  virtual bool CheckRowDrag(int& Origin, int& Destination, TPoint MousePt);
  virtual bool EndColumnDrag(int& Origin, int& Destination, TPoint MousePt);
  virtual bool EndRowDrag(int& Origin, int& Destination, TPoint MousePt);
  virtual void DrawSizingLine(const TGridDrawInfo& Info);
  virtual void DrawMove();
  virtual bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos);
  virtual bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos);
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // True while a selecting press lies within the drag distance of where it was pressed.
  bool SelectStillHeld(int X, int Y);
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DoExit() override;
  void Paint() override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;

  // ---- Mechanics the descendants call ----
  void MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show);
  void FocusCell(int ACol, int ARow, bool MoveAnchor);
  void MoveAnchor(TGridCoord NewAnchor);
  void MoveTopLeft(int ALeft, int ATop);
  void ClampInView(TGridCoord Coord);
  void ScrollData(int DX, int DY);
  void UpdateEdit();
  void HideEdit();
  // The editor was filled from the current cell. One filled for no cell or another cell is shown
  // only through UpdateEdit, which fills it first, never just moved over the current cell.
  bool EditorOnCurrentCell() const { return InplaceEdit_ && InplaceCol_ == Current_.X && InplaceRow_ == Current_.Y; }
  void UpdateScrollRange();
  void UpdateScrollPos();
  bool IsActiveControl() const;
  void GridRectToScreenRect(TGridRect GridRect, TRect& ScreenRect, bool IncludeLine) const;
  void InvalidateGridRect(const TGridRect& R) { InvalidateRect(R); }

  // Storage of the descendants (the framework grid stores nothing itself).
  int ColCount_ = 5, RowCount_ = 5;
  int FixedCols_ = 1, FixedRows_ = 1;
  int DefaultColWidth_ = 64, DefaultRowHeight_ = 24;
  std::vector<int> ColWidths_;  // empty: all default
  TBlockList<int, true> RowHeights_;  // by stored row; empty: all default; out of view: -height-1
  TRowMask HiddenMask_;
  // Row heights kept for every stored row up to N (rows out of view marked as such).
  void GrowRowHeights(size_t N);
  std::vector<bool> TabStops_;
  int GridLineWidth_ = 1;
  TGridOptions Options_;
  TScrollStyle ScrollBars_ = ssBoth;
  TColor FixedColor_ = clBtnFace;
  TBorderStyle BorderStyle_ = bsSingle;
  bool Ctl3D_ = true;
  bool DefaultDrawing_ = true;
  TGridCoord Current_{1, 1}, Anchor_{1, 1}, TopLeft_{1, 1};
  TGridState GridState_ = gsNormal;
  bool EditorMode_ = false;
  TInplaceEdit* InplaceEdit_ = nullptr;
  int InplaceCol_ = -1, InplaceRow_ = -1;
  // Changes whenever an editor is filled for a cell or hidden: a paste that waits on the clipboard
  // finds out from it whether the edit it was asked in is still the one going on.
  uint64_t EditSession_ = 0;
  void NewEditSession() { ++EditSession_; }
  bool CanEditModify_ = true;
  // Sizing and moving by the mouse.
  int SizingIndex_ = 0, SizingPos_ = 0, SizingOfs_ = 0;
  int MoveIndex_ = 0, MovePos_ = 0;
  TPoint HitTest_;
  bool SizingLineShown_ = false;
  bool MoveShown_ = false;
  TGridCoord LastMouseCell_{-1, -1};
  TGridCoord PressCell_{-1, -1};
  // A selecting press that has not moved yet: the cell it pressed stays the selection, though
  // the press scrolled another cell under the pointer.
  bool SelectHeld_ = false;
  TPoint SelectPressAt_;

 private:
  void ChangeSize(int NewColCount, int NewRowCount);
  void ResizeExtents();
  void SelectionMoved(const TGridRect& OldSel);
  void ModifyScrollBar(int ScrollBar, int ScrollCode, int Pos, bool UseRightToLeft);
  void CalcAxisDrawInfo(TGridAxisDrawInfo& Axis, int UseExtent) const;
  void TopLeftMoved(TGridCoord OldTopLeft);
  void DrawCells(TCanvas* C, const TGridDrawInfo& Info, int ACol, int ARow, int StartX, int StartY, int StopX,
                 int StopY, TColor AColor, TGridDrawState IncludeDrawState);
  void SetCursorForPoint(int X, int Y);
  bool EditorAcceptsChar(char32_t Ch) const;
  int PageHeight() const;
  int PageWidth() const;
  bool Updating_ = false;
  bool RightToLeftOrientation_ = false;
  // The cell the paint loop is drawing and its CellRect, which the loop knows already: asked for
  // once or twice per cell, it would otherwise walk both axes from the start each time.
  TGridCoord PaintedCell_{-1, -1};
  TRect PaintedCellRect_;
};

class TCustomDrawGrid : public TCustomGrid {
 public:
  explicit TCustomDrawGrid(TComponent* AOwner) : TCustomGrid(AOwner) {}
  std::string ClassName() const override { return "TCustomDrawGrid"; }
  TDrawCellEvent OnDrawCell;
  TGetEditEvent OnGetEditMask;
  TGetEditEvent OnGetEditText;
  TSetEditEvent OnSetEditText;

 protected:
  void DrawCell(int ACol, int ARow, TRect ARect, TGridDrawState AState) override;
  std::string GetEditMask(int ACol, int ARow) override;
  std::string GetEditText(int ACol, int ARow) override;
  void SetEditText(int ACol, int ARow, const std::string& Value) override;
  void ColumnMoved(int FromIndex, int ToIndex) override;
  void RowMoved(int FromIndex, int ToIndex) override;
};

class TDrawGrid : public TCustomDrawGrid {
 public:
  explicit TDrawGrid(TComponent* AOwner) : TCustomDrawGrid(AOwner) {}
  std::string ClassName() const override { return "TDrawGrid"; }
};

class TStringGrid;

// A view of one row or column of a string grid as a string list with objects. Its count is the
// grid's column (row) count; insertion and deletion are refused.
class TStringGridStrings : public TStrings {
 public:
  TStringGridStrings(TStringGrid* Grid, bool IsRow, int Index) : Grid_(Grid), IsRow_(IsRow), Index_(Index) {}
  std::string ClassName() const override { return "TStringGridStrings"; }
  Integer GetCount() const override;
  std::string Get(Integer Index) const override;
  TObject* GetObject(Integer Index) const override;
  void Put(Integer Index, const std::string& S) override;
  void PutObject(Integer Index, TObject* AObject) override;
  void Clear() override;
  void Delete(Integer Index) override;
  void InsertObject(Integer Index, const std::string& S, TObject* AObject) override;
  Integer AddObject(const std::string& S, TObject* AObject) override;
  void Assign(TPersistent* Source) override;

 private:
  TStringGrid* Grid_;
  bool IsRow_;
  int Index_;
};

// Sparse cell storage: a row is allocated when first written, as wide as ColCount (or the column
// written, when wider). Indexes beyond the dimensions are accepted and kept. Rows are handles in
// a block sequence, so inserting, removing or exchanging rows moves handles, never cells.
class TStringGrid : public TDrawGrid {
 public:
  explicit TStringGrid(TComponent* AOwner);
  ~TStringGrid() override;
  std::string ClassName() const override { return "TStringGrid"; }

  std::string GetCells(int ACol, int ARow) const;
  void SetCells(int ACol, int ARow, const std::string& Value);
  TObject* GetObjects(int ACol, int ARow) const;
  void SetObjects(int ACol, int ARow, TObject* Value);
  TStrings* GetRows(int Index);
  void SetRows(int Index, TStrings* Value);
  TStrings* GetCols(int Index);
  void SetCols(int Index, TStrings* Value);
  // Rows (columns) holding storage, for tests and diagnostics.
  int StoredRowCount() const;

  // ---- Row storage as handles ----
  struct TCell {
    TCellText Text;
  };
  // The objects of a row, Size of them, once one of its cells holds one (objects are few): the
  // row names its array by a place in a table of arrays rather than by its address, so that a
  // row handle takes 16 bytes, not 24. Reads like the array itself.
  class TRowObjects {
   public:
    explicit operator bool() const { return At_ != 0; }
    TObject*& operator[](int ACol) const { return (*Table_)[At_][ACol]; }
    TObject** Array() const { return At_ ? (*Table_)[At_] : nullptr; }
    // An array of N empty places; Free releases the array (not the objects) and empties the
    // handle.
    static TRowObjects Make(int N);
    void Free();

   private:
    // Made by the first Make, place 0 standing for none; never destroyed, like the rows' cells,
    // so that rows freed late in the exit still find it.
    static inline std::vector<TObject**>* Table_ = nullptr;
    uint32_t At_ = 0;
  };
  // A detached row: its cells (Size of them), owned by whoever holds the handle.
  struct TRowRef {
    TCell* Cells = nullptr;
    int Size = 0;
    TRowObjects Objects;
  };
  static void FreeRow(TRowRef& Row);
  static std::string RowText(const TRowRef& Row, int ACol);
  static TObject* RowObject(const TRowRef& Row, int ACol) {
    return ACol >= 0 && ACol < Row.Size && Row.Objects ? Row.Objects[ACol] : nullptr;
  }
  static void SetRowObject(TRowRef& Row, int ACol, TObject* Value);
  // The storage of a stored row (rows out of view counted), nil when it has none.
  const TRowRef* StoredRow(int ARow) const;
  // Fn(ARow, StoredRow(ARow)) for the stored rows From .. To - 1 in order, in one walk.
  template <class F>
  void ForStoredRows(int From, int To, F&& Fn) const {
    const int Stored = std::min(To, static_cast<int>(Data_.Size()));
    if (From < Stored)
      Data_.ForRange(static_cast<size_t>(From), static_cast<size_t>(Stored),
                     [&](size_t I, const TRowRef& R) { Fn(static_cast<int>(I), R.Cells ? &R : nullptr); });
    for (int Row = std::max(From, Stored); Row < To; ++Row) Fn(Row, static_cast<const TRowRef*>(nullptr));
  }
  void SetStoredObject(int ACol, int ARow, TObject* Value);
  // Writes a cell of a stored row (rows out of view counted), text and object: the row's storage
  // is made or widened as the write needs it.
  void SetStoredCell(int ACol, int ARow, std::string Text, TObject* Obj);
  // The primitives below take stored rows. Inserting and deleting rows moves their view marks
  // along.
  // Detaches the storage of a row (which then reads empty) and hands it to the caller.
  TRowRef TakeStoredRow(int ARow);
  // Puts a detached row in place; storage the row had is freed (its objects are not).
  void PutStoredRow(int ARow, TRowRef Row);
  // Count empty rows before ARow; the rows from ARow on, stored beyond RowCount too, move down.
  void InsertStoredRows(int ARow, int Count);
  // Frees the storage of Count rows from ARow (not their objects); the rows below move up.
  void DeleteStoredRows(int ARow, int Count);
  void SwapStoredRows(int A, int B);
  // Stored row Lo + k receives the row that was at Src[k] (Src a permutation of Lo .. Lo + size
  // - 1), in two passes over the range.
  void PermuteStoredRows(int Lo, const std::vector<int>& Src);
  // Bulk forms: the rows at the ascending indexes leave the storage in one pass (their handles
  // appended to Out, empty handles for rows never stored), or come back at final indexes.
  void ExtractStoredRows(const std::vector<int>& Rows, std::vector<TRowRef>& Out);
  void MergeStoredRows(const std::vector<int>& Rows, const std::vector<TRowRef>& In);
  // Column shifts inside every stored row: Count empty cells before ACol, or Count cells from
  // ACol dropped (their objects are not freed).
  void InsertStoredCols(int ACol, int Count);
  void DeleteStoredCols(int ACol, int Count);
  // Every cell that holds an object, in every stored row (ARow a stored row), also beyond the
  // dimensions.
  void ForEachStoredObject(const std::function<void(int ACol, int ARow, TObject* Obj)>& Fn) const;

 protected:
  void ColumnMoved(int FromIndex, int ToIndex) override;
  void RowMoved(int FromIndex, int ToIndex) override;
  void DrawCell(int ACol, int ARow, TRect ARect, TGridDrawState AState) override;
  std::string GetEditText(int ACol, int ARow) override;
  void SetEditText(int ACol, int ARow, const std::string& Value) override;
  // The stored row that holds the cell (ARow displayed), nil while the cell has no storage.
  // Inline: every cell write and read starts here.
  const TRowRef* CellRow(int ACol, int ARow) const {
    if (ACol < 0 || ARow < 0) return nullptr;
    ARow = StoredRowOf(ARow);
    if (ARow >= static_cast<int>(Data_.Size())) return nullptr;
    const TRowRef& R = Data_.Get(static_cast<size_t>(ARow));
    return ACol < R.Size ? &R : nullptr;
  }
  TRowRef* CellRow(int ACol, int ARow) {
    return const_cast<TRowRef*>(static_cast<const TStringGrid*>(this)->CellRow(ACol, ARow));
  }
  // The stored row of ARow (displayed) when it is found without a search (no rows out of view,
  // the row handles as a fill leaves them), with or without cells; else nil. It calls nothing, so
  // that a caller with a slow way of its own stays a leaf.
  TRowRef* DirectRow(int ARow) {
    if (ARow < 0 || HiddenMask_.Any()) return nullptr;
    return Data_.Direct(static_cast<size_t>(ARow));
  }
  // Gives a row without cells its cells, as EnsureRow sizes them.
  void MakeRowCells(TRowRef& Row, int ACol);
  // SetCells with the cell's row already looked up (CellRow), so a write costs one lookup.
  // Inline: a stored cell of a grid that nothing watches yet (no window to repaint, no open
  // editor), as while a grid is filled before it is shown, takes the text at once.
  void PutCellText(TRowRef* Row, int ACol, int ARow, std::string_view Value) {
    if (Row && CellsUnwatched()) Row->Cells[ACol].Text = Value;
    else StoreText(Row, ACol, ARow, Value);
  }
  // No window to repaint and no open editor to show a cell's new text.
  bool CellsUnwatched() const { return !HandleAllocated() && !EditorMode_; }
  // The text an open editor shows for a stored cell text; a grid whose cells hold texts in a
  // stored form of their own shows them as text.
  virtual std::string EditorTextOf(const std::string& Stored) const { return Stored; }
  // Sizes the stored row of ARow (displayed) to hold at least Cells cells, not the grid's width: a
  // loader that knows a row's length stores a short row short.
  void ReserveRowCells(int ARow, int Cells);

 public:
  void DeleteColumn(int ACol) override;
  void DeleteRow(int ARow) override;

 private:
  friend class TStringGridStrings;
  // The row of stored index ARow, made at least ACol + 1 cells wide.
  TRowRef& EnsureRow(int ACol, int ARow);
  void StoreText(TRowRef* Row, int ACol, int ARow, std::string_view Value);
  void ClearRowData(int ARow);
  void ClearColData(int ACol);
  TBlockList<TRowRef> Data_;
  std::unordered_map<int, std::unique_ptr<TStringGridStrings>> RowViews_, ColViews_;
  int Updating_ = 0;
};
