// The base grid: cell properties, merged cells, display text, cell drawing and undo records.
#include "grid/BaseGrid.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <unordered_map>

#include "grid/AdvUtil.h"
#include "platform/core/ComponentWatch.h"
#include "platform/core/Invariants.h"

// ---------------------------------------------------------------------------------------------
// TCellGraphic

TCellGraphic::~TCellGraphic() {
  if (CellCreated || CellType == ctImages) delete CellObjectRef;
  if (CellCreated) delete CellIcon;
}

void TCellGraphic::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TCellGraphic*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  CellType = S->CellType;
  CellHAlign = S->CellHAlign;
  CellVAlign = S->CellVAlign;
  CellIndex = S->CellIndex;
  CellTransparent = S->CellTransparent;
  CellBoolean = S->CellBoolean;
  CellAngle = S->CellAngle;
  CellValue = S->CellValue;
  CellErrFrom = S->CellErrFrom;
  CellErrLen = S->CellErrLen;
  CellText = S->CellText;
  // Owning an object this graphic did not create would free it twice (or never): the flag
  // follows the source only while no object is held here.
  if (!CellObjectRef && !CellIcon) CellCreated = S->CellCreated;
}

// ---------------------------------------------------------------------------------------------
// TCellProperties

TCellProperties::TCellProperties(TBaseGrid* AOwner, Integer ACol, Integer ARow)
    : OwnerCol(ACol), OwnerRow(ARow), Grid_(AOwner) {
  if (Grid_) WordWrap_ = Grid_->GetCellWordWrapDefault();
}

TCellProperties::~TCellProperties() {
  if (Grid_ && !Grid_->SuspendedCells_.empty()) Grid_->ForgetSuspendedCell(this);
  if (Graphic_ && (!Grid_ || Graphic_ != Grid_->GetSharedGraphic())) delete Graphic_;
}

void TCellProperties::SetGraphic(TCellGraphic* V) {
  if (V == Graphic_) return;
  if (Graphic_ && (!Grid_ || Graphic_ != Grid_->GetSharedGraphic())) delete Graphic_;
  Graphic_ = V;
}

void TCellProperties::Repaint() {
  if (Grid_) Grid_->RepaintCellOf(this);
}

void TCellProperties::SetBrushColor(TColor V) {
  BrushColor_ = V;
  Repaint();
}
void TCellProperties::SetBrushColorTo(TColor V) {
  BrushColorTo_ = V;
  Repaint();
}
void TCellProperties::SetVAlignment(TVAlignment V) {
  VAlignment_ = V;
  Repaint();
}
void TCellProperties::SetWordWrap(bool V) {
  WordWrap_ = V;
  Repaint();
}

void TCellProperties::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TCellProperties*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  IsBaseCell = S->IsBaseCell;
  CellSpanX = S->CellSpanX;
  CellSpanY = S->CellSpanY;
  if (Grid_ && (CellSpanX != -1 || CellSpanY != -1)) Grid_->MayHaveMerges_ = true;
  OwnerRow = S->OwnerRow;
  OwnerCol = S->OwnerCol;
  Alignment_ = S->Alignment_;
  BorderColor = S->BorderColor;
  BorderWidth = S->BorderWidth;
  BrushColor_ = S->BrushColor_;
  BrushStyle = S->BrushStyle;
  FontColor = S->FontColor;
  FontStyle = S->FontStyle;
  FontName = S->FontName;
  FontSize = S->FontSize;
  ReadOnly = S->ReadOnly;
  Editor = S->Editor;
  VAlignment_ = S->VAlignment_;
  SetWordWrap(S->WordWrap_);
  NodeLevel = S->NodeLevel;
  Control = S->Control;
}

TPoint TCellProperties::GetBaseCell(Integer ACol, Integer ARow) const {
  if (IsBaseCell || CellSpanX == -1 || CellSpanY == -1) return {ACol, ARow};
  return {ACol - CellSpanX, ARow - CellSpanY};
}

// ---------------------------------------------------------------------------------------------
// TBaseGrid: construction

TBaseGrid::TBaseGrid(TComponent* AOwner) : TStringGrid(AOwner), ActiveRowColor_(clInfoBk) {
  TCustomGrid::SetGridLineWidth(0);
  TCustomGrid::SetDefaultDrawing(false);
  SetOptions(GetOptions() + TGridOptions{goDrawFocusSelected});
}

TBaseGrid::~TBaseGrid() {
  // The linked component forgets this grid before it goes.
  if (UndoRedo_ && UndoRedo_->GetGrid() == this) UndoRedo_->SetGrid(nullptr);
  SuspendedMerges_.clear();
  SuspendedCells_.clear();
  FreeAllCellProperties();
}

// ---------------------------------------------------------------------------------------------
// Storage

std::string TBaseGrid::GetRawCell(Integer ACol, Integer ARow) const {
  if (ACol < 0 || ARow < 0) return std::string();
  return TStringGrid::GetCells(ACol, ARow);
}

void TBaseGrid::SetRawCell(Integer ACol, Integer ARow, const std::string& S) {
  if (ACol < 0 || ARow < 0) return;
  TStringGrid::SetCells(ACol, ARow, S);
}

TCellProperties* TBaseGrid::GetRawObject(Integer ACol, Integer ARow) const {
  if (ACol < 0 || ARow < 0) return nullptr;
  return static_cast<TCellProperties*>(TStringGrid::GetObjects(ACol, ARow));
}

void TBaseGrid::SetRawObject(Integer ACol, Integer ARow, TCellProperties* AProps) {
  if (ACol < 0 || ARow < 0) return;
  TStringGrid::SetObjects(ACol, ARow, AProps);
}

bool TBaseGrid::HasCellProperties(Integer ACol, Integer ARow) const { return GetRawObject(ACol, ARow) != nullptr; }

std::string TBaseGrid::GetCells(Integer ACol, Integer ARow) {
  if (ACol < 0 || ARow < 0) return std::string();
  Integer BC, BR;
  ResolveBaseCell(ACol, ARow, BC, BR);
  std::string Value = GetRawCell(BC, BR);
  if (BR >= DisplTextRowLimit_) return Value;
  // The display text handler may free the grid: nothing of it is read after it, and the wide
  // handler is asked only of a grid still there.
  if (!OnGetDisplWideText) {
    GetDisplText(BC, BR, Value);
    return Value;
  }
  TComponentWatch Watch(this);
  GetDisplText(BC, BR, Value);
  if (Watch.Gone()) return Value;
  WideString W = DecodeWideCellText(Value);
  GetDisplWideText(BC, BR, W);
  return EncodeWideCellText(W);
}

void TBaseGrid::StoreCellText(Integer ACol, Integer ARow, const std::string& Value) {
  if (ACol < 0 || ARow < 0) return;
  // One lookup: the cell's row tells both whether it holds properties and where its text goes.
  TRowRef* Row = CellRow(ACol, ARow);
  if (Row && RowObject(*Row, ACol)) {
    TPoint B = GetBaseCell(ACol, ARow);
    SetRawCell(B.X, B.Y, Value);
    if (GetParent()) RepaintMergedCell(ACol, ARow);
  } else {
    PutCellText(Row, ACol, ARow, Value);
  }
  if (FooterRowFlag_ && ARow == GetRowCount() - 1) FooterRowChanged();
}

inline TStringGrid::TRowRef* TBaseGrid::QuietRow(Integer ACol, Integer ARow) {
  if (ACol < 0 || !CellsUnwatched() || (FooterRowFlag_ && ARow == GetRowCount() - 1)) return nullptr;
  return DirectRow(ARow);
}

void TBaseGrid::FirstRowText(TRowRef& Row, Integer ACol, const std::string& S) {
  MakeRowCells(Row, ACol);
  Row.Cells[ACol].Text = S;
}

// A cell without properties in a grid that nothing watches (filled before it is shown) takes the
// text and is done, the copy being the last thing done here; the first text of a row makes the
// row's cells first. The rest goes the full way.
void TBaseGrid::SetCells(Integer ACol, Integer ARow, const std::string& S) {
  if (TRowRef* Row = QuietRow(ACol, ARow)) {
    if (ACol < Row->Size) {
      if (!RowObject(*Row, ACol)) {
        Row->Cells[ACol].Text = S;
        return;
      }
    } else if (!Row->Cells) {
      if (!S.empty()) FirstRowText(*Row, ACol, S);  // an empty text stores nothing
      return;
    }
  }
  StoreCellText(ACol, ARow, S);
}

TObject* TBaseGrid::GetObjects(Integer ACol, Integer ARow) const {
  TCellProperties* P = GetRawObject(ACol, ARow);
  return P ? P->CellObject : nullptr;
}

void TBaseGrid::SetObjects(Integer ACol, Integer ARow, TObject* Obj) {
  if (ACol < 0 || ARow < 0) return;
  TCellProperties* P = GetRawObject(ACol, ARow);
  if (!P) {
    // Only the constructor's values: no cell defaults for a cell that merely carries an object.
    P = new TCellProperties(this, ACol, ARow);
    SetRawObject(ACol, ARow, P);
  }
  P->CellObject = Obj;
}

TCellProperties* TBaseGrid::NewDefaultProperties(Integer ACol, Integer ARow) {
  auto* P = new TCellProperties(this, ACol, ARow);
  SetRawObject(ACol, ARow, P);
  SetDefaultProperties(P, ACol, ARow);
  return P;
}

void TBaseGrid::SetDefaultProperties(TCellProperties* P, Integer ACol, Integer ARow) {
  TFont F;
  TBrush B;
  TColor ColorTo = clNone;
  TAlignment Align = taLeftJustify;
  TVAlignment VAlign = vtaTop;
  bool Wrap = CellWordWrapDefault_;
  TCellGradientDirection Dir = GradientVertical;
  GetCellDefaults(ACol, ARow, &F, &B, ColorTo, Align, VAlign, Wrap, Dir);
  P->SetCalcKind(0);
  P->SetAlignment(Align);
  P->SetVAlignment(VAlign);
  P->SetWordWrap(Wrap);
  P->FontName = F.GetName();
  P->FontSize = F.GetSize();
  P->FontStyle = F.GetStyle();
  P->FontColor = F.GetColor();
  P->SetBrushColor(B.GetColor());
  P->SetBrushColorTo(ColorTo);
  P->GradientDirection = Dir;
}

TCellProperties* TBaseGrid::GetCellProperties(Integer ACol, Integer ARow) {
  // There is no cell at a negative coordinate: a detached object keeps callers safe.
  static thread_local TCellProperties Scratch(nullptr, -1, -1);
  if (ACol < 0 || ARow < 0) {
    TCellProperties Fresh(nullptr, -1, -1);
    Scratch.Assign(&Fresh);
    Scratch.SetBrushColorTo(clNone);
    Scratch.CellObject = nullptr;
    return &Scratch;
  }
  TCellProperties* P = GetRawObject(ACol, ARow);
  return P ? P : NewDefaultProperties(ACol, ARow);
}

void TBaseGrid::SetCellProperties(Integer ACol, Integer ARow, TCellProperties* AProps) {
  if (ACol < 0 || ARow < 0) return;
  TCellProperties* Old = GetRawObject(ACol, ARow);
  // Storing the object the cell already holds must not free it.
  if (Old == AProps) return;
  SetRawObject(ACol, ARow, AProps);
  delete Old;
}

void TBaseGrid::FreeCellProperties(Integer ACol, Integer ARow) {
  TCellProperties* P = GetRawObject(ACol, ARow);
  if (!P) return;
  SetRawObject(ACol, ARow, nullptr);
  delete P;
}

void TBaseGrid::FreeCellPropertiesRange(Integer FromCol, Integer FromRow, Integer ToCol, Integer ToRow) {
  for (Integer r = std::max(0, FromRow); r <= ToRow; ++r)
    for (Integer c = std::max(0, FromCol); c <= ToCol; ++c) FreeCellProperties(c, r);
}

void TBaseGrid::FreeAllCellProperties() {
  // The storage knows every cell that holds properties, also beyond the dimensions.
  ForEachStoredObject([this](int ACol, int ARow, TObject* Obj) {
    SetStoredObject(ACol, ARow, nullptr);
    delete static_cast<TCellProperties*>(Obj);
  });
}

void TBaseGrid::RepaintCellOf(TCellProperties* P) {
  // Properties move with their rows (insertions, removals, swaps, sorts), so the cell that holds
  // them is looked up where it can be seen rather than taken from where they were made.
  if (!P || !HandleAllocated()) return;
  const Integer LastRow = std::min(GetRowCount() - 1, GetTopRow() + GetVisibleRowCount());
  const Integer LastCol = std::min(GetColCount() - 1, GetLeftCol() + GetVisibleColCount());
  auto Scan = [&](Integer R) {
    for (Integer c = 0; c <= LastCol; ++c) {
      if (c == GetFixedCols() && GetLeftCol() > c) c = GetLeftCol();
      if (GetRawObject(c, R) == P) {
        P->OwnerCol = c;
        P->OwnerRow = R;
        RepaintMergedCell(c, R);
        return true;
      }
    }
    return false;
  };
  for (Integer r = 0; r < GetFixedRows(); ++r)
    if (Scan(r)) return;
  for (Integer r = std::max(GetTopRow(), GetFixedRows()); r <= LastRow; ++r)
    if (Scan(r)) return;
}

void TBaseGrid::ResetCell(Integer ACol, Integer ARow) {
  SetRawCell(ACol, ARow, std::string());
  SetRawObject(ACol, ARow, nullptr);
}

void TBaseGrid::ResetRowCells(Integer ARow) {
  for (Integer c = 0; c < GetColCount(); ++c) ResetCell(c, ARow);
}

void TBaseGrid::ResetColumnCells(Integer ACol) {
  for (Integer r = 0; r < GetRowCount(); ++r) ResetCell(ACol, r);
}

TCellGraphic* TBaseGrid::GetGraphicObject(Integer ACol, Integer ARow) const {
  TCellProperties* P = GetRawObject(ACol, ARow);
  return P ? P->GetGraphic() : nullptr;
}

void TBaseGrid::SetGraphicObject(Integer ACol, Integer ARow, TCellGraphic* AGraphic) {
  if (ACol < 0 || ARow < 0) return;
  GetCellProperties(ACol, ARow)->SetGraphic(AGraphic);
}

// ---------------------------------------------------------------------------------------------
// Merged cells

bool TBaseGrid::ResolveBaseCell(Integer ACol, Integer ARow, Integer& BaseCol, Integer& BaseRow) const {
  TCellProperties* P = GetRawObject(ACol, ARow);
  if (!P) {
    BaseCol = ACol;
    BaseRow = ARow;
    return true;
  }
  TPoint B = P->GetBaseCell(ACol, ARow);
  BaseCol = B.X;
  BaseRow = B.Y;
  return P->IsBaseCell;
}

TPoint TBaseGrid::GetBaseCell(Integer ACol, Integer ARow) const {
  Integer C, R;
  ResolveBaseCell(ACol, ARow, C, R);
  return {C, R};
}

bool TBaseGrid::IsBaseCell(Integer ACol, Integer ARow) const {
  TCellProperties* P = GetRawObject(ACol, ARow);
  return !P || P->IsBaseCell;
}

bool TBaseGrid::IsMergedCell(Integer ACol, Integer ARow) const {
  TCellProperties* P = GetRawObject(ACol, ARow);
  return P && (P->CellSpanX >= 1 || P->CellSpanY >= 1);
}

bool TBaseGrid::IsCoveredCell(Integer ACol, Integer ARow) const {
  TCellProperties* P = GetRawObject(ACol, ARow);
  return P && (P->CellSpanX >= 1 || P->CellSpanY >= 1) && !P->IsBaseCell;
}

TPoint TBaseGrid::GetCellSpan(Integer ACol, Integer ARow) const {
  TCellProperties* P = GetRawObject(ACol, ARow);
  if (!P || P->CellSpanX == -1 || P->CellSpanY == -1) return {0, 0};
  TPoint B = P->GetBaseCell(ACol, ARow);
  TCellProperties* BP = GetRawObject(B.X, B.Y);
  if (!BP) return {0, 0};
  return {BP->CellSpanX, BP->CellSpanY};
}

bool TBaseGrid::HasColSpan(Integer ACol, Integer ARow) const {
  TCellProperties* P = GetRawObject(ACol, ARow);
  if (!P) return false;
  TPoint B = P->GetBaseCell(ACol, ARow);
  TCellProperties* BP = GetRawObject(B.X, B.Y);
  return BP && BP->CellSpanX > 0;
}

bool TBaseGrid::HasRowSpan(Integer ACol, Integer ARow) const {
  TCellProperties* P = GetRawObject(ACol, ARow);
  if (!P) return false;
  TPoint B = P->GetBaseCell(ACol, ARow);
  TCellProperties* BP = GetRawObject(B.X, B.Y);
  return BP && BP->CellSpanY > 0;
}

bool TBaseGrid::RowsShareMergedCells(Integer ARow1, Integer ARow2) const {
  bool Any = false;
  for (Integer c = 0; c < GetColCount(); ++c) {
    if (GetCellSpan(c, ARow1).Y > 0 && GetCellSpan(c, ARow2).Y > 0) {
      if (GetBaseCell(c, ARow1).Y != GetBaseCell(c, ARow2).Y) return false;
      Any = true;
    }
  }
  return Any;
}

void TBaseGrid::SplitCells(Integer ACol, Integer ARow) {
  if (ACol < 0 || ARow < 0) return;
  GetCellProperties(ACol, ARow);
  TPoint B = GetBaseCell(ACol, ARow);
  TCellProperties* BP = GetCellProperties(B.X, B.Y);
  const Integer SX = BP->CellSpanX, SY = BP->CellSpanY;
  if (SX < 0 || SY < 0) return;
  for (Integer c = B.X; c <= B.X + SX; ++c)
    for (Integer r = B.Y; r <= B.Y + SY; ++r) {
      TCellProperties* P = GetCellProperties(c, r);
      P->IsBaseCell = true;
      P->CellSpanX = -1;
      P->CellSpanY = -1;
    }
  for (Integer c = B.X; c <= B.X + SX; ++c)
    for (Integer r = B.Y; r <= B.Y + SY; ++r) RepaintMergedCell(c, r);
}

void TBaseGrid::MergeCells(Integer ACol, Integer ARow, Integer NumCols, Integer NumRows) {
  // The block is clipped to the grid, and merged areas it overlaps are split first, so that no
  // cell ends up pointing to a base cell outside its own area.
  MayHaveMerges_ = true;
  if (ACol < 0) NumCols += ACol, ACol = 0;
  if (ARow < 0) NumRows += ARow, ARow = 0;
  NumCols = std::min(NumCols, GetColCount() - ACol);
  NumRows = std::min(NumRows, GetRowCount() - ARow);
  if (NumCols < 1 || NumRows < 1) return;
  for (Integer c = ACol; c < ACol + NumCols; ++c)
    for (Integer r = ARow; r < ARow + NumRows; ++r)
      if (IsMergedCell(c, r)) SplitCells(c, r);
  for (Integer c = ACol; c < ACol + NumCols; ++c)
    for (Integer r = ARow; r < ARow + NumRows; ++r) {
      TCellProperties* P = GetCellProperties(c, r);
      bool Base = c == ACol && r == ARow;
      P->IsBaseCell = Base;
      P->CellSpanX = Base ? NumCols - 1 : c - ACol;
      P->CellSpanY = Base ? NumRows - 1 : r - ARow;
    }
  for (Integer c = ACol; c < ACol + NumCols; ++c)
    for (Integer r = ARow; r < ARow + NumRows; ++r) RepaintMergedCell(c, r);
  QUENLOW_CHECK(*this);
}

// ---------------------------------------------------------------------------------------------
// Keeping merged areas whole through moves, removals, insertions and hiding

namespace {
bool IsMergedBase(const TCellProperties* P) {
  return P->IsBaseCell && P->CellSpanX >= 0 && P->CellSpanY >= 0 && (P->CellSpanX > 0 || P->CellSpanY > 0);
}
bool IsCovering(const TCellProperties* P) { return !P->IsBaseCell && P->CellSpanX >= 0 && P->CellSpanY >= 0; }
bool LooksMerged(const TCellProperties* P) { return P->CellSpanX != -1 || P->CellSpanY != -1; }
void Unmerge(TCellProperties* P) {
  P->IsBaseCell = true;
  P->CellSpanX = -1;
  P->CellSpanY = -1;
}
// Unmerges an area as a keeper splits it: its base and each cell of its block still marked as
// the area's own (At gives the cell at an offset from the base).
template <class F>
void UnmergeArea(TCellProperties* Base, F&& At) {
  const Integer SX = Base->CellSpanX, SY = Base->CellSpanY;
  for (Integer dy = 0; dy <= SY; ++dy)
    for (Integer dx = 0; dx <= SX; ++dx) {
      TCellProperties* Q = dx == 0 && dy == 0 ? Base : At(dx, dy);
      if (Q && (Q == Base || (IsCovering(Q) && Q->CellSpanX == dx && Q->CellSpanY == dy))) Unmerge(Q);
    }
}
}  // namespace

TBaseGrid::TMergeKeeper::TMergeKeeper(TBaseGrid* G, bool Needed) : Grid_(G) {
  // Before the depth counts this keeper: whatever the handlers called from here change is a
  // change of its own, whole before this one begins.
  if (Grid_->MergeKeepDepth_ == 0) Grid_->RowsChanging();
  Active_ = Grid_->MergeKeepDepth_++ == 0 && Needed && (Grid_->MayHaveMerges_ || !Grid_->SuspendedMerges_.empty());
  if (Active_) Grid_->MergeKeepBefore_ = Grid_->CaptureMergedAreas();
}

TBaseGrid::TMergeKeeper::~TMergeKeeper() {
  if (--Grid_->MergeKeepDepth_ == 0) Grid_->RowsChanged();
  if (!Active_) {
    // A keeper that did not look stands on its caller having split what the change cut.
    QUENLOW_CHECK(*Grid_);
    return;
  }
  std::vector<TMergedArea> Before;
  Before.swap(Grid_->MergeKeepBefore_);
  if (!Grid_->MayHaveMerges_ && Grid_->SuspendedMerges_.empty()) return;
  try {
    Grid_->KeepMergedAreas(&Before);
  } catch (...) {
    // Only memory can fail here; the areas are looked at again by the next keeper.
    return;
  }
  QUENLOW_CHECK(*Grid_);
}

TBaseGrid::TMergeCheckHold::TMergeCheckHold(TBaseGrid* G) : Grid_(G), Unwinding_(std::uncaught_exceptions()) {
  ++Grid_->MergeCheckHold_;
}

TBaseGrid::TMergeCheckHold::~TMergeCheckHold() {
  // An operation left by an exception may stand half done; the next change is checked.
  if (--Grid_->MergeCheckHold_ == 0 && std::uncaught_exceptions() == Unwinding_) QUENLOW_CHECK(*Grid_);
}

bool TBaseGrid::RowsTouchMerges(Integer FromRow, Integer ToRow) const {
  if (!MayHaveMerges_) return false;
  for (Integer r = std::max(0, FromRow); r <= ToRow; ++r) {
    const TRowRef* Row = StoredRow(StoredRowOf(r));
    if (!Row || !Row->Objects) continue;
    for (int c = 0; c < Row->Size; ++c)
      if (const auto* P = static_cast<const TCellProperties*>(Row->Objects[c]); P && LooksMerged(P)) return true;
  }
  return false;
}

bool TBaseGrid::MoveCutsMergedArea(bool Rows, Integer From, Integer To) const {
  if ((!MayHaveMerges_ && SuspendedMerges_.empty()) || From == To) return false;
  auto Mover = [](Integer F, Integer T) {
    return [F, T](Integer C) {
      if (C == F) return T;
      if (F < T && C > F && C <= T) return C - 1;
      if (F > T && C >= T && C < F) return C + 1;
      return C;
    };
  };
  // With no area waiting, a row move parts only areas of the rows at its two ends.
  if (Rows && SuspendedMerges_.empty()) {
    std::vector<TPoint> Apart;
    AreasCutByRowMove(From, To, Apart);
    return !Apart.empty();
  }
  const auto Moved = Mover(From, To);
  bool Cut = false;
  if (MayHaveMerges_)
    ForEachStoredObject([&](int ACol, int AStored, TObject* Obj) {
      const auto* P = static_cast<const TCellProperties*>(Obj);
      if (Cut || !IsMergedBase(P)) return;
      // A column move takes the rows out of view along; a row move shifts the rows in view only.
      if (Rows && IsStoredRowHidden(AStored)) return;
      const Integer At = Rows ? DisplayedRowOf(AStored) : ACol, Span = Rows ? P->CellSpanY : P->CellSpanX;
      for (Integer d = 1; d <= Span && !Cut; ++d) Cut = Moved(At + d) != Moved(At) + d;
    });
  if (Cut || SuspendedMerges_.empty()) return Cut;
  // An area waiting for rows out of view is merged again only where its cells still lie as they
  // did: a move that would set its columns or its rows apart is refused as for an area in view.
  // Rows move in the storage, rows out of view among them, and the rows the moved row carries.
  int First = 0, Count = 0, At = 0;
  if (Rows) StoredRowsOfMove(From, To, First, Count, At);
  const auto StoredMoved = [First, Count, At](Integer S) { return StoredRowAfterMove(S, First, Count, At); };
  const auto Where = PlacesOf([this](TCellProperties* P) { return SuspendedCells_.count(P) > 0; });
  for (const TMergedArea& A : SuspendedMerges_) {
    auto Place = [&](TCellProperties* P, Integer& At) {
      const auto W = Where.find(P);
      if (W == Where.end()) return false;
      At = Rows ? (W->second.Hidden ? W->second.Row : StoredRowOf(W->second.Row)) : W->second.Col;
      return true;
    };
    Integer B;
    if (!Place(A.Base, B)) continue;
    for (TCellProperties* P : A.Cells) {
      Integer C;
      if (!Place(P, C)) continue;
      if (Rows ? StoredMoved(C) - StoredMoved(B) != C - B : Moved(C) - Moved(B) != C - B) return true;
    }
  }
  return false;
}

void TBaseGrid::MendMergedAreas() {
  if (MayHaveMerges_) KeepMergedAreas(nullptr);
}

void TBaseGrid::SplitAreasAboveRow(Integer ARow) {
  if (!MayHaveMerges_ || ARow <= 0 || ARow >= GetRowCount()) return;
  const TRowRef* Row = StoredRow(StoredRowOf(ARow));
  if (!Row || !Row->Objects) return;
  bool Split = false;
  for (int c = 0; c < Row->Size; ++c) {
    // A covered cell whose base lies above: its area holds the row above as well.
    const auto* P = static_cast<const TCellProperties*>(Row->Objects[c]);
    if (!P || !IsCovering(P) || P->CellSpanY < 1) continue;
    const Integer BX = c - P->CellSpanX, BY = ARow - P->CellSpanY;
    TCellProperties* BP = GetRawObject(BX, BY);
    if (!BP || !IsMergedBase(BP) || BP->CellSpanX < P->CellSpanX || BP->CellSpanY < P->CellSpanY) continue;
    UnmergeArea(BP, [&](Integer dx, Integer dy) { return GetRawObject(BX + dx, BY + dy); });
    Split = true;
  }
  if (Split && HandleAllocated()) Invalidate();
}

void TBaseGrid::SplitAreasAroundRows(Integer FromRow, Integer ToRow) {
  SplitAreasAboveRow(FromRow);
  SplitAreasAboveRow(ToRow + 1);
}

void TBaseGrid::SplitMergedAreasAcross(Integer Row, Integer Col) {
  if (!MayHaveMerges_) return;
  struct TCut {
    Integer Col, Stored;
    bool Hidden;
    TCellProperties* Base;
  };
  std::vector<TCut> Cuts;
  ForEachStoredObject([&](int ACol, int AStored, TObject* Obj) {
    auto* P = static_cast<TCellProperties*>(Obj);
    if (!IsMergedBase(P)) return;
    const bool Hidden = IsStoredRowHidden(AStored);
    const Integer R = DisplayedRowOf(AStored);
    if ((ACol < Col && ACol + P->CellSpanX >= Col) || (!Hidden && R < Row && R + P->CellSpanY >= Row))
      Cuts.push_back({ACol, AStored, Hidden, P});
  });
  for (const TCut& C : Cuts) {
    const Integer R = DisplayedRowOf(C.Stored);
    UnmergeArea(C.Base, [&](Integer dx, Integer dy) -> TCellProperties* {
      // An area out of view lies in rows out of view one below the other.
      const TRowRef* Stored = C.Hidden ? StoredRow(C.Stored + dy) : nullptr;
      return C.Hidden ? (Stored ? static_cast<TCellProperties*>(RowObject(*Stored, C.Col + dx)) : nullptr)
                      : GetRawObject(C.Col + dx, R + dy);
    });
  }
  if (!Cuts.empty() && HandleAllocated()) Invalidate();
}

void TBaseGrid::AreasInRow(Integer ARow, Integer FromCol, Integer ToCol, std::vector<TPoint>& Bases) const {
  if (!MayHaveMerges_ || ARow < 0 || ARow >= GetRowCount()) return;
  const TRowRef* Row = StoredRow(StoredRowOf(ARow));
  if (!Row || !Row->Objects) return;
  for (Integer c = std::max(0, FromCol); c <= std::min(ToCol, Row->Size - 1); ++c) {
    const auto* P = static_cast<const TCellProperties*>(Row->Objects[c]);
    if (!P || !LooksMerged(P)) continue;
    TPoint B{c, ARow};
    if (IsCovering(P)) {
      B = {c - P->CellSpanX, ARow - P->CellSpanY};
      const TCellProperties* BP = GetRawObject(B.X, B.Y);
      if (!BP || !IsMergedBase(BP) || BP->CellSpanX < P->CellSpanX || BP->CellSpanY < P->CellSpanY) continue;
    } else if (!IsMergedBase(P)) {
      continue;
    }
    // A row crosses an area in one run of its cells: the area seen last is the only one to repeat.
    if (Bases.empty() || Bases.back().X != B.X || Bases.back().Y != B.Y) Bases.push_back(B);
  }
}

void TBaseGrid::UnmergeAreaAt(Integer BX, Integer BY) {
  TCellProperties* BP = GetRawObject(BX, BY);
  if (!BP || !IsMergedBase(BP)) return;  // split already, as a second cell of it was met
  UnmergeArea(BP, [&](Integer dx, Integer dy) { return GetRawObject(BX + dx, BY + dy); });
}

void TBaseGrid::SplitAreasInBlock(Integer FromCol, Integer FromRow, Integer ToCol, Integer ToRow) {
  if (!MayHaveMerges_) return;
  std::vector<TPoint> Bases;
  for (Integer r = std::max(0, FromRow); r <= std::min(ToRow, GetRowCount() - 1); ++r) {
    Bases.clear();
    AreasInRow(r, FromCol, ToCol, Bases);
    for (const TPoint& B : Bases) UnmergeAreaAt(B.X, B.Y);
    if (!Bases.empty() && HandleAllocated()) Invalidate();
  }
}

void TBaseGrid::AreasCutByRowMove(Integer From, Integer To, std::vector<TPoint>& Cut) const {
  if (!MayHaveMerges_ || From == To) return;
  const auto Moved = [From, To](Integer C) {
    if (C == From) return To;
    if (From < To && C > From && C <= To) return C - 1;
    if (From > To && C >= To && C < From) return C + 1;
    return C;
  };
  // Rows that move together stay together: only an area holding the moved row, or one the moved
  // row lands inside (holding To and the row past it on the side the others shift from), parts.
  std::vector<TPoint> Bases;
  for (Integer r : {From, To - 1, To, To + 1}) AreasInRow(r, 0, MergeColLimit() - 1, Bases);
  std::sort(Bases.begin(), Bases.end(), [](TPoint A, TPoint B) { return A.Y != B.Y ? A.Y < B.Y : A.X < B.X; });
  Bases.erase(std::unique(Bases.begin(), Bases.end(), [](TPoint A, TPoint B) { return A.X == B.X && A.Y == B.Y; }),
              Bases.end());
  for (const TPoint& B : Bases) {
    const Integer SY = GetRawObject(B.X, B.Y)->CellSpanY;
    bool Apart = false;
    for (Integer d = 1; d <= SY && !Apart; ++d) Apart = Moved(B.Y + d) != Moved(B.Y) + d;
    if (Apart) Cut.push_back(B);
  }
}

void TBaseGrid::SplitAreasCutByRowMove(Integer From, Integer To) {
  std::vector<TPoint> Cut;
  AreasCutByRowMove(From, To, Cut);
  for (const TPoint& B : Cut) UnmergeAreaAt(B.X, B.Y);
  if (!Cut.empty() && HandleAllocated()) Invalidate();
}

bool TBaseGrid::ReturningRowsKeepAreas(const std::vector<std::pair<Integer, Integer>>& Ranges) const {
  if (!SuspendedMerges_.empty()) return false;
  if (!MayHaveMerges_) return true;
  const Integer Cols = MergeColLimit();
  auto At = [this](Integer S, Integer C) -> const TCellProperties* {
    const TRowRef* R = StoredRow(S);
    return R ? static_cast<const TCellProperties*>(RowObject(*R, C)) : nullptr;
  };
  // Each run of rows coming back together: the areas its rows hold must lie in it whole.
  bool Whole = true;
  auto Run = [&](Integer A, Integer B) {
    for (Integer S = A; S <= B && Whole; ++S) {
      const TRowRef* Row = StoredRow(S);
      if (!Row || !Row->Objects) continue;
      for (int c = 0; c < Row->Size && Whole; ++c) {
        const auto* P = static_cast<const TCellProperties*>(Row->Objects[c]);
        if (!P || !LooksMerged(P)) continue;
        if (IsMergedBase(P)) {
          Whole = S + P->CellSpanY <= B && c + P->CellSpanX < Cols;
          for (Integer dy = 0; Whole && dy <= P->CellSpanY; ++dy)
            for (Integer dx = 0; Whole && dx <= P->CellSpanX; ++dx) {
              const TCellProperties* Q = dx == 0 && dy == 0 ? P : At(S + dy, c + dx);
              Whole = Q == P || (Q && IsCovering(Q) && Q->CellSpanX == dx && Q->CellSpanY == dy);
            }
        } else {
          const TCellProperties* BP = IsCovering(P) && S - P->CellSpanY >= A && c - P->CellSpanX >= 0
                                          ? At(S - P->CellSpanY, c - P->CellSpanX)
                                          : nullptr;
          Whole = BP && IsMergedBase(BP) && BP->CellSpanX >= P->CellSpanX && BP->CellSpanY >= P->CellSpanY;
        }
      }
    }
  };
  for (const auto& [From, To] : Ranges) {
    Integer First = -1, Last = -1;
    HiddenMask_.ForEachHidden(static_cast<size_t>(std::max(0, From)), static_cast<size_t>(std::max(0, To)) + 1,
                              [&](size_t H) {
                                const Integer S = static_cast<Integer>(H);
                                if (S != Last + 1 || First < 0) {
                                  if (First >= 0) Run(First, Last);
                                  First = S;
                                }
                                Last = S;
                              });
    if (First >= 0) Run(First, Last);
    if (!Whole) return false;
  }
  return true;
}

void TBaseGrid::SplitAreasWhereRowsReturn(const std::vector<std::pair<Integer, Integer>>& Ranges) {
  if (!MayHaveMerges_) return;
  // Each run of rows coming back lands above the shown row that follows it: the places are all
  // taken before any area is split, which moves no row.
  std::vector<Integer> Places;
  for (const auto& [From, To] : Ranges) {
    Integer Last = -2;
    HiddenMask_.ForEachHidden(static_cast<size_t>(std::max(0, From)), static_cast<size_t>(std::max(0, To)) + 1,
                              [&](size_t H) {
                                const Integer S = static_cast<Integer>(H);
                                if (S != Last + 1) Places.push_back(DisplayedRowOf(S));
                                Last = S;
                              });
  }
  for (Integer D : Places) SplitAreasAboveRow(D);
}

bool TBaseGrid::AreasInsideRows(const std::vector<Integer>& Rows) const {
  if (!MayHaveMerges_) return true;
  std::vector<TPoint> Bases;
  for (Integer r : Rows) {
    Bases.clear();
    AreasInRow(r, 0, MergeColLimit() - 1, Bases);
    for (const TPoint& B : Bases) {
      const Integer SY = GetRawObject(B.X, B.Y)->CellSpanY;
      // The area's rows B.Y .. B.Y + SY all among Rows: a run of SY + 1 consecutive entries.
      const auto First = std::lower_bound(Rows.begin(), Rows.end(), B.Y);
      if (First == Rows.end() || *First != B.Y || Rows.end() - First <= SY || *(First + SY) != B.Y + SY) return false;
    }
  }
  return true;
}

void TBaseGrid::CheckInvariants() const {
  // The waiting areas' index: every entry names an area holding its cell, and each cell of a
  // waiting area has its entry.
  size_t Held = 0;
  for (const TMergedArea& A : SuspendedMerges_) Held += A.Cells.size();
  QUENLOW_INVARIANT(Held == SuspendedCells_.size());
  for (const auto& [P, I] : SuspendedCells_) {
    QUENLOW_INVARIANT(I < SuspendedMerges_.size());
    const auto& Cells = SuspendedMerges_[I].Cells;
    QUENLOW_INVARIANT(std::find(Cells.begin(), Cells.end(), P) != Cells.end());
  }
  // Rows halfway through a change, or an operation of many steps that checks once at its end.
  if (MergeKeepDepth_ > 0 || MergeCheckHold_ > 0) return;
  // A row out of view keeps its height negated, a row in view never has one below zero: row
  // positions add up the heights that are not negative.
  if (!RowHeights_.Empty())
    RowHeights_.ForEach([&](size_t S, int H) { QUENLOW_INVARIANT((H < 0) == HiddenMask_.Test(S)); });
  // Displayed and stored rows map onto each other around every row out of view: the k-th of them
  // (from 0) at S stands where the displayed row S - k does, between the shown rows around it.
  size_t Before = 0;
  HiddenMask_.ForEachHidden(0, SIZE_MAX, [&](size_t S) {
    const int D = static_cast<int>(S - Before);
    QUENLOW_INVARIANT(DisplayedRowOf(static_cast<int>(S)) == D);
    QUENLOW_INVARIANT(StoredRowOf(D) > static_cast<int>(S));
    if (D > 0) QUENLOW_INVARIANT(StoredRowOf(D - 1) < static_cast<int>(S));
    ++Before;
  });
  QUENLOW_INVARIANT(Before == HiddenMask_.Count());
  // Every merge sets the flag: a grid that never had one is not walked.
  if (!MayHaveMerges_) return;
  const Integer Cols = MergeColLimit(), Rows = GetRowCount();
  ForEachStoredObject([&](int ACol, int AStored, TObject* Obj) {
    const auto* P = static_cast<const TCellProperties*>(Obj);
    if (!LooksMerged(P) || IsStoredRowHidden(AStored)) return;
    const Integer R = DisplayedRowOf(AStored);
    QUENLOW_INVARIANT(R >= 0 && R < Rows);
    if (P->IsBaseCell) {
      QUENLOW_INVARIANT(P->CellSpanX >= 0 && P->CellSpanY >= 0);
      QUENLOW_INVARIANT(ACol + P->CellSpanX < Cols && R + P->CellSpanY < Rows);
      for (Integer dy = 0; dy <= P->CellSpanY; ++dy)
        for (Integer dx = 0; dx <= P->CellSpanX; ++dx) {
          if (dx == 0 && dy == 0) continue;
          const TCellProperties* Q = GetRawObject(ACol + dx, R + dy);
          QUENLOW_INVARIANT(Q && IsCovering(Q) && Q->CellSpanX == dx && Q->CellSpanY == dy);
        }
    } else {
      QUENLOW_INVARIANT(IsCovering(P));
      const TCellProperties* BP = GetRawObject(ACol - P->CellSpanX, R - P->CellSpanY);
      QUENLOW_INVARIANT(BP && IsMergedBase(BP) && BP->CellSpanX >= P->CellSpanX && BP->CellSpanY >= P->CellSpanY);
    }
  });
}

std::vector<TBaseGrid::TMergedArea> TBaseGrid::CaptureMergedAreas() const {
  std::vector<TMergedArea> Areas;
  ForEachStoredObject([&](int ACol, int AStored, TObject* Obj) {
    auto* P = static_cast<TCellProperties*>(Obj);
    if (!IsMergedBase(P) || IsStoredRowHidden(AStored)) return;
    const Integer Row = DisplayedRowOf(AStored);
    TMergedArea A{P, P->CellSpanX, P->CellSpanY, {}};
    A.Cells.reserve(static_cast<size_t>(A.SX + 1) * static_cast<size_t>(A.SY + 1));
    for (Integer dy = 0; dy <= A.SY; ++dy)
      for (Integer dx = 0; dx <= A.SX; ++dx) {
        TCellProperties* Q = dx == 0 && dy == 0 ? P : GetRawObject(ACol + dx, Row + dy);
        const bool Member = Q == P || (Q && IsCovering(Q) && Q->CellSpanX == dx && Q->CellSpanY == dy);
        A.Cells.push_back(Member ? Q : nullptr);
      }
    Areas.push_back(std::move(A));
  });
  return Areas;
}

void TBaseGrid::KeepMergedAreas(const std::vector<TMergedArea>* Before) {
  // Where every cell that takes part in a merge lies now.
  using TAt = TCellPlace;
  std::unordered_map<TCellProperties*, TAt> Where = PlacesOf([](TCellProperties* P) { return LooksMerged(P); });
  if (Where.empty()) {
    MayHaveMerges_ = false;
    RestoreSuspendedMerges();
    return;
  }
  const Integer Cols = MergeColLimit(), Rows = GetRowCount();
  bool Split = false;
  auto Drop = [&](TCellProperties* P) {
    if (LooksMerged(P)) Unmerge(P), Split = true;
  };
  // An area stays when its base and every cell of its block moved together: all in view, each
  // at its place beside the base and inside the grid, or all out of view together.
  if (Before)
    for (const TMergedArea& A : *Before) {
      auto B = Where.find(A.Base);
      bool Whole = B != Where.end() && A.Base->IsBaseCell && A.Base->CellSpanX == A.SX && A.Base->CellSpanY == A.SY;
      if (Whole) {
        const TAt At = B->second;
        Whole = At.Hidden || (At.Col + A.SX < Cols && At.Row + A.SY < Rows);
        for (size_t k = 0; Whole && k < A.Cells.size(); ++k) {
          auto C = A.Cells[k] ? Where.find(A.Cells[k]) : Where.end();
          if (C == Where.end()) {
            Whole = false;
            break;
          }
          const Integer dx = static_cast<Integer>(k) % (A.SX + 1), dy = static_cast<Integer>(k) / (A.SX + 1);
          Whole = (k == 0 || (IsCovering(A.Cells[k]) && A.Cells[k]->CellSpanX == dx && A.Cells[k]->CellSpanY == dy)) &&
                  (At.Hidden ? C->second.Hidden
                             : !C->second.Hidden && C->second.Col == At.Col + dx && C->second.Row == At.Row + dy);
        }
      }
      if (Whole) continue;
      // Cut by rows going out of view, every cell still held: it comes back with them.
      bool Held = true, AnyHidden = false, AnyShown = false;
      for (TCellProperties* P : A.Cells) {
        auto C = P ? Where.find(P) : Where.end();
        if (C == Where.end()) {
          Held = false;
          break;
        }
        (C->second.Hidden ? AnyHidden : AnyShown) = true;
      }
      if (Held && AnyHidden && AnyShown) SuspendMerge(A);
      // Split: the members still held by the grid and still marked as this area's become
      // plain cells again (a member freed with its row is not in Where and is not touched).
      for (size_t k = 0; k < A.Cells.size(); ++k) {
        TCellProperties* P = A.Cells[k];
        if (!P || !Where.count(P)) continue;
        const Integer dx = static_cast<Integer>(k) % (A.SX + 1), dy = static_cast<Integer>(k) / (A.SX + 1);
        if (k == 0 ? P->IsBaseCell && P->CellSpanX == A.SX && P->CellSpanY == A.SY
                   : IsCovering(P) && P->CellSpanX == dx && P->CellSpanY == dy)
          Drop(P);
      }
    }
  // An area out of view whole whose rows come back a part at a time (a row of it shown alone)
  // waits for the rest, as an area cut by rows going out of view does.
  // Its rows lie one below the other in the storage still.
  for (auto& [P, At] : Where) {
    if (!IsMergedBase(P)) continue;
    const Integer S = At.Hidden ? At.Row : StoredRowOf(At.Row);
    TMergedArea A{P, P->CellSpanX, P->CellSpanY, {}};
    bool Held = true, AnyShown = false, AnyHidden = false;
    for (Integer dy = 0; Held && dy <= A.SY; ++dy)
      for (Integer dx = 0; Held && dx <= A.SX; ++dx) {
        const TRowRef* R = StoredRow(S + dy);
        auto* Q = R ? static_cast<TCellProperties*>(RowObject(*R, At.Col + dx)) : nullptr;
        Held = Q && (Q == P || (IsCovering(Q) && Q->CellSpanX == dx && Q->CellSpanY == dy));
        (IsStoredRowHidden(S + dy) ? AnyHidden : AnyShown) = true;
        A.Cells.push_back(Q);
      }
    if (!Held || !AnyShown || !AnyHidden) continue;
    SuspendMerge(A);
    for (TCellProperties* Q : A.Cells) Drop(Q);
  }
  // What the snapshot did not know (areas that came back into view, or merges made before
  // any keeper): a base whose block is not intact, and a covered cell whose base does not
  // cover it, are split as well.
  for (auto& [P, At] : Where) {
    if (At.Hidden || !IsMergedBase(P)) continue;
    bool Intact = At.Col + P->CellSpanX < Cols && At.Row + P->CellSpanY < Rows;
    for (Integer dy = 0; Intact && dy <= P->CellSpanY; ++dy)
      for (Integer dx = 0; Intact && dx <= P->CellSpanX; ++dx) {
        if (dx == 0 && dy == 0) continue;
        TCellProperties* Q = GetRawObject(At.Col + dx, At.Row + dy);
        Intact = Q && IsCovering(Q) && Q->CellSpanX == dx && Q->CellSpanY == dy;
      }
    if (Intact) continue;
    const Integer SX = P->CellSpanX, SY = P->CellSpanY;
    Drop(P);
    for (Integer dy = 0; dy <= SY; ++dy)
      for (Integer dx = 0; dx <= SX; ++dx)
        if (TCellProperties* Q = GetRawObject(At.Col + dx, At.Row + dy);
            Q && IsCovering(Q) && Q->CellSpanX == dx && Q->CellSpanY == dy)
          Drop(Q);
  }
  for (auto& [P, At] : Where) {
    if (At.Hidden || !LooksMerged(P) || P->IsBaseCell) continue;
    TCellProperties* BP = IsCovering(P) ? GetRawObject(At.Col - P->CellSpanX, At.Row - P->CellSpanY) : nullptr;
    if (!BP || !IsMergedBase(BP) || BP->CellSpanX < P->CellSpanX || BP->CellSpanY < P->CellSpanY) Drop(P);
  }
  RestoreSuspendedMerges();
  if (Split && HandleAllocated()) Invalidate();
}

std::unordered_map<TCellProperties*, TBaseGrid::TCellPlace> TBaseGrid::PlacesOf(
    const std::function<bool(TCellProperties*)>& Which) const {
  std::unordered_map<TCellProperties*, TCellPlace> Where;
  ForEachStoredObject([&](int ACol, int AStored, TObject* Obj) {
    auto* P = static_cast<TCellProperties*>(Obj);
    if (!Which(P)) return;
    const bool Hidden = IsStoredRowHidden(AStored);
    Where[P] = {ACol, Hidden ? AStored : DisplayedRowOf(AStored), Hidden};
  });
  return Where;
}

void TBaseGrid::SuspendMerge(const TMergedArea& A) {
  SuspendedMerges_.push_back(A);
  for (TCellProperties* P : A.Cells) SuspendedCells_.emplace(P, SuspendedMerges_.size() - 1);
}

void TBaseGrid::ForgetSuspendedCell(TCellProperties* P) {
  const auto Held = SuspendedCells_.equal_range(P);
  if (Held.first == Held.second) return;
  std::vector<size_t> Areas;
  for (auto It = Held.first; It != Held.second; ++It) Areas.push_back(It->second);
  // Each area that waits for the cell waits in vain: it is dropped, and its cells are known as
  // long as another waiting area holds them.
  for (size_t I : Areas) {
    TMergedArea& A = SuspendedMerges_[I];
    for (TCellProperties* Q : A.Cells) {
      const auto Of = SuspendedCells_.equal_range(Q);
      for (auto It = Of.first; It != Of.second; ++It)
        if (It->second == I) {
          SuspendedCells_.erase(It);
          break;
        }
    }
    A.Cells.clear();
    A.Base = nullptr;
  }
  if (SuspendedCells_.empty()) SuspendedMerges_.clear();
}

void TBaseGrid::RestoreSuspendedMerges() {
  if (SuspendedMerges_.empty()) return;
  using TAt = TCellPlace;
  std::unordered_map<TCellProperties*, TAt> Where =
      PlacesOf([this](TCellProperties* P) { return SuspendedCells_.count(P) > 0; });
  const Integer Cols = MergeColLimit(), Rows = GetRowCount();
  bool Merged = false;
  std::vector<TMergedArea> Waiting;
  for (TMergedArea& A : SuspendedMerges_) {
    if (!A.Base) continue;  // forgotten
    bool Held = true, AnyHidden = false;
    for (TCellProperties* P : A.Cells) {
      auto C = Where.find(P);
      if (C == Where.end()) Held = false;
      else if (C->second.Hidden) AnyHidden = true;
    }
    if (Held && AnyHidden) {
      Waiting.push_back(std::move(A));
      continue;
    }
    if (!Held) continue;
    const TAt B = Where[A.Base];
    bool Fits = B.Col + A.SX < Cols && B.Row + A.SY < Rows;
    for (size_t k = 0; Fits && k < A.Cells.size(); ++k) {
      const Integer dx = static_cast<Integer>(k) % (A.SX + 1), dy = static_cast<Integer>(k) / (A.SX + 1);
      const TAt C = Where[A.Cells[k]];
      Fits = C.Col == B.Col + dx && C.Row == B.Row + dy && !LooksMerged(A.Cells[k]);
    }
    if (!Fits) continue;
    for (size_t k = 0; k < A.Cells.size(); ++k) {
      TCellProperties* P = A.Cells[k];
      P->IsBaseCell = k == 0;
      P->CellSpanX = k == 0 ? A.SX : static_cast<Integer>(k) % (A.SX + 1);
      P->CellSpanY = k == 0 ? A.SY : static_cast<Integer>(k) / (A.SX + 1);
    }
    Merged = true;
  }
  SuspendedMerges_.swap(Waiting);
  SuspendedCells_.clear();
  for (size_t I = 0; I < SuspendedMerges_.size(); ++I)
    for (TCellProperties* P : SuspendedMerges_[I].Cells) SuspendedCells_.emplace(P, I);
  if (Merged) {
    MayHaveMerges_ = true;
    if (HandleAllocated()) Invalidate();
  }
}

TRect TBaseGrid::AbsoluteCellRect(Integer ACol, Integer ARow) const {
  // Cells lie edge to edge (each cell's grid line is drawn inside it), so a cell's place is the
  // plain sum of the widths and heights before it. Offsets come from the grid's cumulative
  // extents: the cost is the same at row 10 and at row 999,999.
  const int64_t X = ColOffset(ACol), Y = RowOffset(ARow);
  const int64_t DX = ACol >= GetFixedCols() ? ColOffset(GetLeftCol()) : 0;
  const int64_t DY = ARow >= GetFixedRows() ? RowOffset(GetTopRow()) : 0;
  const TRect TL = CellRect(GetLeftCol(), GetTopRow());
  const int64_t OX = ACol < GetFixedCols() ? 0 : TL.Left;
  const int64_t OY = ARow < GetFixedRows() ? 0 : TL.Top;
  auto Clip = [](int64_t V) {
    return static_cast<Integer>(std::clamp<int64_t>(V, INT32_MIN / 2, INT32_MAX / 2));
  };
  const Integer L = Clip(X - DX + OX), T = Clip(Y - DY + OY);
  return {L, T, L + GetColWidths(ACol), T + GetRowHeights(ARow)};
}

TRect TBaseGrid::MergedCellRect(Integer ACol, Integer ARow) const {
  TCellProperties* P = GetRawObject(ACol, ARow);
  if (P && (P->CellSpanX != -1 || P->CellSpanY != -1)) {
    TPoint B = P->GetBaseCell(ACol, ARow);
    TCellProperties* BP = GetRawObject(B.X, B.Y);
    Integer SX = BP ? std::max(0, BP->CellSpanX) : 0, SY = BP ? std::max(0, BP->CellSpanY) : 0;
    TRect A = AbsoluteCellRect(B.X, B.Y);
    TRect E = AbsoluteCellRect(B.X + SX, B.Y + SY);
    return {std::min(A.Left, E.Left), std::min(A.Top, E.Top), std::max(A.Right, E.Right),
            std::max(A.Bottom, E.Bottom)};
  }
  if (P && P->Control) return AbsoluteCellRect(ACol, ARow);
  TRect R = CellRect(ACol, ARow);
  return {R.Left, R.Top, R.Left + GetColWidths(ACol), R.Top + GetRowHeights(ARow)};
}

TPoint TBaseGrid::MergedCellSize(Integer ACol, Integer ARow) const {
  TRect R = MergedCellRect(ACol, ARow);
  return {R.Width(), R.Height()};
}

void TBaseGrid::RepaintMergedCell(Integer ACol, Integer ARow) {
  // Without a window there is nothing on screen to repaint.
  if (!HandleAllocated() || ACol < 0 || ARow < 0) return;
  TRect R = MergedCellRect(ACol, ARow);
  ::InvalidateRect(Handle_, &R, true);
}

void TBaseGrid::SnapCurrentToBaseCell() {
  if (!HasCellProperties(GetCol(), GetRow())) return;
  TPoint B = GetBaseCell(GetCol(), GetRow());
  if (B.X != GetCol()) SetCol(B.X);
  if (B.Y != GetRow()) SetRow(B.Y);
}

Integer TBaseGrid::FixedColsWidth() const {
  Integer W = 0;
  for (Integer c = 0; c < GetFixedCols(); ++c) W += GetColWidths(c);
  return W;
}

Integer TBaseGrid::FixedRowsHeight() const {
  Integer H = 0;
  for (Integer r = 0; r < GetFixedRows(); ++r) H += GetRowHeights(r);
  return H;
}

// ---------------------------------------------------------------------------------------------
// Virtual operations

bool TBaseGrid::IsFixed(Integer, Integer) { return false; }
Integer TBaseGrid::GetNodeIndent(Integer) { return 0; }
bool TBaseGrid::HasNodes() { return false; }
void TBaseGrid::FooterRowChanged() {}
Integer TBaseGrid::DisplayColOf(Integer ACol) { return ACol; }

void TBaseGrid::DrawCellContent(TCanvas* ACanvas, Integer ACol, Integer ARow, TRect ARect, TGridDrawState) {
  std::string S = GetCells(ACol, ARow);
  Integer Kept = SetBkMode(ACanvas, TRANSPARENT);
  DrawText(ACanvas, S, ARect, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
  SetBkMode(ACanvas, Kept);
}

void TBaseGrid::GetDisplText(Integer ACol, Integer ARow, std::string& Value) {
  if (OnGetDisplText) OnGetDisplText(this, ACol, ARow, Value);
}

void TBaseGrid::GetDisplWideText(Integer ACol, Integer ARow, WideString& Value) {
  if (OnGetDisplWideText) OnGetDisplWideText(this, ACol, ARow, Value);
}

void TBaseGrid::GetCellDefaults(Integer, Integer, TFont* AFont, TBrush* ABrush, TColor& AColorTo,
                                TAlignment& AAlignment, TVAlignment& AVAlignment, bool& AWordWrap,
                                TCellGradientDirection& AGradientDirection) {
  if (AFont) AFont->Assign(const_cast<TBaseGrid*>(this)->GetFont());
  if (ABrush) ABrush->SetColor(GetColor());
  AColorTo = clNone;
  AAlignment = taLeftJustify;
  AVAlignment = vtaTop;
  AWordWrap = CellWordWrapDefault_;
  AGradientDirection = GradientVertical;
}

void TBaseGrid::GetCellAppearance(Integer, Integer, TCellGradientDirection&, bool&, TVAlignment&, TAlignment&,
                                  TFont*, TColor&, TBrush*, bool, bool, bool, TGridDrawState&) {}

// ---------------------------------------------------------------------------------------------
// Published setters

void TBaseGrid::SetActiveRowShow(bool V) {
  ActiveRowShow_ = V;
  Invalidate();
}

void TBaseGrid::SetActiveRowColor(TColor V) {
  ActiveRowColor_ = V;
  Invalidate();
}

void TBaseGrid::SetDefaultDrawing(bool V) {
  DefaultDrawingValue_ = V;
  TCustomGrid::SetDefaultDrawing(false);
}

void TBaseGrid::SetGridLineWidth(Integer V) {
  GridLineWidthValue_ = V;
  TCustomGrid::SetGridLineWidth(0);
  Invalidate();
}

void TBaseGrid::SetGridLineColor(TColor V) {
  GridLineColor_ = V;
  Invalidate();
}

void TBaseGrid::SetUndoRedo(TAdvGridUndoRedo* V) {
  if (UndoRedo_ == V) return;
  if (UndoRedo_) UndoRedo_->RemoveFreeNotification(this);
  UndoRedo_ = V;
  if (V) {
    V->FreeNotification(this);
    V->SetGrid(this);
  }
}

void TBaseGrid::Notification(TComponent* AComponent, TOperation Operation) {
  TStringGrid::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == UndoRedo_) UndoRedo_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Painting and input

void TBaseGrid::Paint() {
  TStringGrid::Paint();
  ++PaintPass_;
}

void TBaseGrid::DrawCell(int ACol, int ARow, TRect ARect, TGridDrawState AState) {
  TCanvas* C = GetCanvas();
  if (FooterRowFlag_ && ARow == GetRowCount() - 1) {
    C->GetBrush()->SetColor(GetColor());
    C->GetPen()->SetColor(GetColor());
    C->FillRect(ARect);
    return;
  }
  Integer BC, BR;
  if (!ResolveBaseCell(ACol, ARow, BC, BR)) {
    TCellProperties* BP = GetRawObject(BC, BR);
    if (BP) {
      if (BP->PaintStamp == PaintPass_) return;
      BP->PaintStamp = PaintPass_;
    }
    DrawCell(BC, BR, ARect, AState);
    return;
  }
  if (IsFixed(ACol, ARow)) {
    AState.Include(gdFixed);
    AState.Exclude(gdSelected);
  }
  TRect R = MergedCellRect(ACol, ARow);
  const Integer FW = ACol >= GetFixedCols() ? FixedColsWidth() : 0;
  const Integer FH = ARow >= GetFixedRows() ? FixedRowsHeight() : 0;
  bool Clip = (GetFixedCols() > 0 && ACol >= GetFixedCols() && R.Left < FW) ||
              (GetFixedRows() > 0 && ARow >= GetFixedRows() && R.Top < FH);
  Integer Saved = 0;
  if (Clip) {
    Saved = SaveDC(C);
    IntersectClipRect(C, FW, FH, GetWidth(), GetHeight());
  }
  C->GetPen()->SetWidth(1);
  C->GetFont()->Assign(GetFont());
  TCellGradientDirection Dir = GradientVertical;
  bool Wrap = CellWordWrapDefault_;
  TVAlignment VAlign = vtaTop;
  TAlignment Align = taLeftJustify;
  TColor ColorTo = clNone;
  C->GetBrush()->SetColor(GetColor());
  GetCellAppearance(ACol, ARow, Dir, Wrap, VAlign, Align, C->GetFont(), ColorTo, C->GetBrush(), true, true, false,
                    AState);
  C->GetPen()->SetColor(C->GetBrush()->GetColor());
  if (ActiveRowShow_ && ARow == GetRow() && ACol != GetCol()) C->GetBrush()->SetColor(ActiveRowColor_);
  C->GetPen()->SetColor(C->GetBrush()->GetColor());
  C->GetBrush()->SetStyle(bsSolid);
  if (ColorTo == clNone) C->Rectangle(R);
  else DrawGradient(C, C->GetBrush()->GetColor(), ColorTo, 64, R, Dir == GradientHorizontal);

  Integer L;
  const bool Fixed = AState.Contains(gdFixed);
  if (Fixed) {
    C->GetPen()->SetColor(0x808080);
    C->GetPen()->SetWidth(1);
    L = 1;
  } else {
    if (GridLineWidthValue_ > 0) C->GetPen()->SetColor(GridLineColor_);
    C->GetPen()->SetWidth(std::max(1, GridLineWidthValue_));
    L = (GridLineWidthValue_ + 1) / 2;
  }
  const TGridOptions O = GetOptions();
  const bool DrawLines = Fixed || GridLineWidthValue_ > 0;
  if (DrawLines && !(ACol == 0 && HasNodes()) &&
      ((!Fixed && O.Contains(goHorzLine)) || (Fixed && O.Contains(goFixedHorzLine)))) {
    C->MoveTo(R.Left - L + 1, R.Bottom - L);
    C->LineTo(R.Right - L + 1, R.Bottom - L);
  }
  if (DrawLines && ((!Fixed && O.Contains(goVertLine)) || (Fixed && O.Contains(goFixedVertLine)))) {
    if (UseRightToLeftReading()) {
      C->MoveTo(R.Right - L + 1, R.Bottom - L);
      C->LineTo(R.Right - L + 1, R.Top - L);
    } else {
      C->MoveTo(R.Right - L, R.Bottom - L);
      C->LineTo(R.Right - L, R.Top - L);
    }
  }
  C->GetPen()->SetWidth(1);
  const Integer Shrink = Fixed ? 1 : GridLineWidthValue_;
  R = {R.Left + Shrink, R.Top + Shrink, R.Right - Shrink, R.Bottom - Shrink};
  DrawCellContent(C, ACol, ARow, R, AState);
  if (Clip) RestoreDC(C, Saved);
}

bool TBaseGrid::SelectCell(int ACol, int ARow) {
  RepaintMergedCell(GetCol(), GetRow());
  // OnSelectCell may free the grid (a picker form deleted): no cell is selected then.
  TComponentWatch Watch(this);
  bool Result = TStringGrid::SelectCell(ACol, ARow);
  if (Watch.Gone()) return false;
  RepaintMergedCell(ACol, ARow);
  return Result;
}

void TBaseGrid::KeyDown(Word& Key, TShiftState Shift) {
  const Integer Col = GetCol(), Row = GetRow();
  if (Key == VK_NEXT && FooterRowFlag_ && GetRowCount() > 1 &&
      GetVisibleRowCount() + GetTopRow() - GetFixedRows() == GetRowCount() - 1)
    SetRow(GetRowCount() - 2);
  if (HasCellProperties(Col, Row)) {
    TPoint B = GetBaseCell(Col, Row);
    TCellProperties* BP = GetRawObject(B.X, B.Y);
    const Integer SX = BP ? std::max(0, BP->CellSpanX) : 0, SY = BP ? std::max(0, BP->CellSpanY) : 0;
    // Left and Up leave a merged area from its base cell, so that the framework's one step lands
    // on the cell right next to the area.
    if (Key == VK_LEFT && B.X < Col && Col > GetFixedCols() && B.X > 0) SetCol(B.X);
    else if (Key == VK_UP && B.Y < Row && Row > GetFixedRows() && B.Y > 0) SetRow(B.Y);
    else if (Key == VK_RIGHT && B.X + SX >= Col && Col < GetColCount() - 1 && B.X < GetColCount() - 1)
      SetCol(B.X + SX);
    else if (Key == VK_DOWN && B.Y + SY >= Row && Row < GetRowCount() - 1 && B.Y < GetRowCount() - 1)
      SetRow(B.Y + SY);
  }
  // OnTopLeftChanged and the selection's events may free the grid.
  TComponentWatch Watch(this);
  TStringGrid::KeyDown(Key, Shift);
  if (Watch.Gone()) return;
  SnapCurrentToBaseCell();
}

bool TBaseGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  bool Result = TStringGrid::DoMouseWheelDown(Shift, MousePos);
  if (GetVisibleRowCount() < GetRow() - GetTopRow() && GetRow() < GetRowCount() - 1 && FooterRowFlag_)
    SetTopRow(GetTopRow() + 1);
  SnapCurrentToBaseCell();
  return Result;
}

bool TBaseGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  bool Result = TStringGrid::DoMouseWheelUp(Shift, MousePos);
  SnapCurrentToBaseCell();
  return Result;
}

void TBaseGrid::TopLeftChanged() {
  // OnTopLeftChanged may free the grid.
  TComponentWatch Watch(this);
  TStringGrid::TopLeftChanged();
  if (Watch.Gone()) return;
  RepaintMergedFixedCols();
  RepaintMergedFixedRows();
}

void TBaseGrid::RepaintMergedFixedCols() {
  if (GetFixedCols() <= 0) return;
  for (Integer r = GetTopRow(); r <= GetTopRow() + GetVisibleRowCount(); ++r)
    for (Integer c = 0; c < GetFixedCols(); ++c)
      if (IsMergedCell(c, r)) RepaintMergedCell(c, r);
}

void TBaseGrid::RepaintMergedFixedRows() {
  if (GetFixedRows() <= 0) return;
  for (Integer c = GetLeftCol(); c <= GetLeftCol() + GetVisibleColCount(); ++c)
    for (Integer r = 0; r < GetFixedRows(); ++r)
      if (IsMergedCell(c, r)) RepaintMergedCell(c, r);
}

std::string TBaseGrid::GetEditText(int ACol, int ARow) { return TStringGrid::GetEditText(ACol, ARow); }

void TBaseGrid::SetEditText(int ACol, int ARow, const std::string& Value) {
  TStringGrid::SetEditText(ACol, ARow, Value);
}

// ---------------------------------------------------------------------------------------------
// Undo and redo records

void TUndoRedoItem::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TUndoRedoItem*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  Row = S->Row;
  Col = S->Col;
  Value = S->Value;
  OrigValue = S->OrigValue;
}

TAdvGridUndoRedo::TAdvGridUndoRedo(TComponent* AOwner)
    : TComponent(AOwner), Items_(std::make_unique<TUndoRedoCollection>(this)) {}

TAdvGridUndoRedo::~TAdvGridUndoRedo() {
  if (Grid_) Grid_->RemoveFreeNotification(this);
}

void TAdvGridUndoRedo::SetGrid(TBaseGrid* G) {
  if (Grid_ == G) return;
  if (Grid_) Grid_->RemoveFreeNotification(this);
  Grid_ = G;
  if (G) G->FreeNotification(this);
}

void TAdvGridUndoRedo::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == Grid_) Grid_ = nullptr;
}

void TAdvGridUndoRedo::RegisterChange(Integer ACol, Integer ARow, const std::string& OrigValue,
                                      const std::string& Value) {
  if (MaxLevel_ > 0) {
    while (Items_->GetCount() >= MaxLevel_) Items_->Delete(0);
  }
  auto* I = static_cast<TUndoRedoItem*>(Items_->Add());
  I->Col = ACol;
  I->Row = ARow;
  I->Value = Value;
  I->OrigValue = OrigValue;
  Level_ = Items_->GetCount();
}
