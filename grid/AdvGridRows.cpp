// Rows and columns of the string grid: insertion, removal and clearing, the hidden-row store
// with the real and displayed indexes of rows and columns, the save range, the current row and
// the hiding of the selection. Rows move as handles of the grid's storage, never cell by cell;
// hidden rows stay where they are in it, marked out of view.
#include <algorithm>

#include "grid/AdvGrid.h"
#include "grid/AdvGridEditors.h"
#include "grid/AdvObj.h"
#include "grid/AdvUtil.h"
#include "platform/core/ComponentWatch.h"

namespace {

void FreeRowProps(TStringGrid::TRowRef& Row) {
  for (int C = 0; C < Row.Size; ++C) {
    delete static_cast<TCellProperties*>(TStringGrid::RowObject(Row, C));
    TStringGrid::SetRowObject(Row, C, nullptr);
  }
  TStringGrid::FreeRow(Row);
}

// Keeps a value across a block and puts it back even when the block fails.
template <class T>
struct TRestore {
  T& Ref;
  T Saved;
  explicit TRestore(T& R) : Ref(R), Saved(R) {}
  ~TRestore() { Ref = Saved; }
};

struct TUpdateBlock {
  TAdvStringGrid* G;
  explicit TUpdateBlock(TAdvStringGrid* AG) : G(AG) { G->BeginUpdate(); }
  ~TUpdateBlock() { G->EndUpdate(); }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// TGridItem

void TGridItem::GetItems(TStrings* Into, Integer Count) const {
  Into->Clear();
  for (int C = 0; C < Count; ++C)
    Into->AddObject(Row_ && C < Row_->Size ? Row_->Cells[C].Text.Str() : std::string(),
                    Row_ ? TStringGrid::RowObject(*Row_, C) : nullptr);
}

std::vector<TGridItem> TAdvStringGrid::HiddenRowItems() const {
  std::vector<TGridItem> Items;
  const size_t Kept = RowHeights_.Size();
  HiddenRowMask().ForEachHidden(0, SIZE_MAX, [&](size_t R) {
    const Integer H = R < Kept ? -RowHeights_.Get(R) - 1 : GetDefaultRowHeight();
    Items.emplace_back(static_cast<Integer>(R), H, StoredRow(static_cast<Integer>(R)));
  });
  return Items;
}

// ---------------------------------------------------------------------------------------------
// Mappings

Integer TAdvStringGrid::NumHiddenRows() const { return HiddenStoredRowCount(); }
Integer TAdvStringGrid::NumHiddenColumns() const { return HiddenColCount_; }
Integer TAdvStringGrid::AllColCount() const { return GetColCount() + NumHiddenColumns(); }

bool TAdvStringGrid::IsHiddenColumn(Integer ACol) const {
  if (ACol < 0 || ACol >= static_cast<Integer>(ColVisible_.size())) return false;
  return ColVisible_[static_cast<size_t>(ACol)] == 0;
}

Integer TAdvStringGrid::MapRealToDisplayCol(Integer ACol) const {
  if (ACol >= 512 || HiddenColCount_ == 0 || ACol < 0) return ACol;
  Integer Hidden = 0;
  for (Integer c = 0; c < ACol; ++c) Hidden += ColVisible_[static_cast<size_t>(c)] == 0;
  return ACol - Hidden;
}

Integer TAdvStringGrid::MapDisplayToRealCol(Integer ACol) const {
  if (ACol >= 512 || HiddenColCount_ == 0 || ACol < 0) return ACol;
  Integer Shown = 0;
  for (Integer c = 0; c < 512; ++c)
    if (ColVisible_[static_cast<size_t>(c)] && Shown++ == ACol) return c;
  return 0;
}

bool TAdvStringGrid::IsHiddenRow(Integer ARealRow) const { return IsStoredRowHidden(ARealRow); }

// Real rows are the rows of the storage: hidden ones stay there, out of view.
Integer TAdvStringGrid::MapRealToDisplayRow(Integer ARow) const { return DisplayedRowOf(ARow); }
Integer TAdvStringGrid::MapDisplayToRealRow(Integer ARow) const { return StoredRowOf(ARow); }

// ---------------------------------------------------------------------------------------------
// Save range

Integer TAdvStringGrid::SaveFirstCol() const { return SaveFixedCells_ ? 0 : GetFixedCols(); }
Integer TAdvStringGrid::SaveFirstRow() const { return SaveFixedCells_ ? 0 : GetFixedRows(); }
Integer TAdvStringGrid::SaveLastCol() const {
  return SaveFixedCells_ ? GetColCount() - 1 : GetColCount() - FixedRightCols_ - 1;
}
Integer TAdvStringGrid::SaveLastRow() const {
  return SaveFixedCells_ ? GetRowCount() - 1 : GetRowCount() - FixedFooters_ - 1;
}
Integer TAdvStringGrid::SaveColCount() const {
  return SaveFixedCells_ ? GetColCount() : GetColCount() - GetFixedCols() - FixedRightCols_;
}
Integer TAdvStringGrid::SaveRowCount() const {
  return SaveFixedCells_ ? GetRowCount() : GetRowCount() - GetFixedRows() - FixedFooters_;
}

// ---------------------------------------------------------------------------------------------
// Current row and selection hiding

void TAdvStringGrid::SetRow(Integer ARow) {
  // OnTopLeftChanged (a row brought into view) may free the grid.
  TComponentWatch Watch(this);
  TBaseGrid::SetRow(ARow);
  if (Watch.Gone()) return;
  const Integer Now = TBaseGrid::GetRow();
  if (Now != LastRowUpdate_ && OnRowUpdate) {
    const Integer Old = LastRowUpdate_;
    LastRowUpdate_ = Now;
    OnRowUpdate(this, Old, Now);
  }
}

void TAdvStringGrid::HideSelection() {
  SavedSelection_ = GetSelection();
  SetSelection({GetColCount(), GetRowCount(), GetColCount(), GetRowCount()});
  SelectionHidden_ = true;
}

void TAdvStringGrid::UnHideSelection() {
  SelectionHidden_ = false;
  TGridRect S = SavedSelection_;
  if (S.Top < GetRowCount() && S.Left < GetColCount()) {
    // The saved block may reach past rows and columns removed meanwhile.
    S.Bottom = std::min(S.Bottom, GetRowCount() - 1);
    S.Right = std::min(S.Right, GetColCount() - 1);
    SetSelection(S);
    return;
  }
  const Integer FC = TBaseGrid::GetFixedCols(), FR = TBaseGrid::GetFixedRows();
  Integer C = FC, R = FR;
  if (FixedColAlways_ && FC >= GetColCount()) C = 0;
  if (FixedRowAlways_ && FR >= GetRowCount()) R = 0;
  C = std::min(C, GetColCount() - 1);
  R = std::min(R, GetRowCount() - 1);
  SetSelection({C, R, C, R});
}

void TAdvStringGrid::RestoreCurrentRow(Integer SavedRow, Integer SavedTop) {
  const Integer Rows = GetRowCount();
  if (SavedRow < Rows - FixedFooters_) {
    if (GetRow() != SavedRow) SetRow(SavedRow);
    SetTopRow(std::min(SavedTop, Rows - 1));
  } else if (TBaseGrid::GetFixedRows() < Rows - FixedFooters_) {
    SetRow(Rows - FixedFooters_ - 1);
    SelectionHidden_ = false;
  } else {
    HideSelection();
    SelectionHidden_ = false;
  }
}

// ---------------------------------------------------------------------------------------------
// Bookkeeping shared by the removals

void TAdvStringGrid::FreeRowProperties(Integer FromRow, Integer ToRow) {
  const Integer Cols = AllColCount();
  for (Integer r = std::max(0, FromRow); r <= ToRow; ++r)
    for (Integer c = 0; c < Cols; ++c)
      if (HasCellProperties(c, r)) FreeCellProperties(c, r);
}

void TAdvStringGrid::FreeStoredRowProperties(Integer RealFrom, Integer RealTo) {
  for (Integer r = std::max(0, RealFrom); r <= RealTo; ++r) {
    const TStringGrid::TRowRef* Row = StoredRow(r);
    if (!Row) continue;
    for (int c = 0; c < Row->Size; ++c)
      if (TObject* O = RowObject(*Row, c)) {
        SetStoredObject(c, r, nullptr);
        delete static_cast<TCellProperties*>(O);
      }
  }
}

namespace {
// The entries of a list kept by row for the rows (ascending) that leave the grid.
template <class L>
void DropRowEntries(L& List, const std::vector<Integer>& Gone) {
  size_t Out = 0, g = 0;
  for (size_t i = 0; i < List.size(); ++i) {
    while (g < Gone.size() && static_cast<size_t>(Gone[g]) < i) ++g;
    if (g < Gone.size() && static_cast<size_t>(Gone[g]) == i) continue;
    List[Out++] = List[i];
  }
  List.resize(Out);
}
}  // namespace

void TAdvStringGrid::DiscardHiddenRows() {
  if (!NumHiddenRows()) return;
  std::vector<int> Rows;
  Rows.reserve(static_cast<size_t>(NumHiddenRows()));
  HiddenRowMask().ForEachHidden(0, SIZE_MAX, [&](size_t R) { Rows.push_back(static_cast<int>(R)); });
  std::vector<TStringGrid::TRowRef> Taken;
  ExtractStoredRows(Rows, Taken);
  for (TStringGrid::TRowRef& R : Taken) FreeRowProps(R);
  std::vector<int> Heights;
  ExtractRowExtents(Rows, Heights);
  HiddenModifiedRows_.clear();
  DropRowEntries(OriginalOrder_, Rows);
}

void TAdvStringGrid::ShiftRealRowLists(Integer Real, Integer Count) {
  auto Shift = [&](auto& L, auto Fresh) {
    if (Real < 0 || Real >= static_cast<Integer>(L.size()) || Count == 0) return;
    if (Count > 0) L.insert(L.begin() + Real, static_cast<size_t>(Count), Fresh);
    else L.erase(L.begin() + Real, L.begin() + std::min<Integer>(Real - Count, static_cast<Integer>(L.size())));
  };
  Shift(HiddenModifiedRows_, Byte(0));
  // Inserted rows have no place before the sorts yet.
  if (Count > 0 && Real < static_cast<Integer>(OriginalOrder_.size())) OriginalOrderOpen_ = true;
  Shift(OriginalOrder_, Integer(-1));
}

// The real rows RealFrom..RealTo leave the grid (the storage takes hidden rows among them with
// them): every later real index (disjunct selection, selected row numbers, cell controls) moves
// up by the number of real rows removed.
void TAdvStringGrid::DropRealRows(Integer RealFrom, Integer RealTo) {
  if (RealTo < RealFrom) return;
  const Integer Removed = RealTo - RealFrom + 1;
  CompactSelectedRows();
  if (RealFrom < static_cast<Integer>(RowSelectList_.size()))
    RowSelectList_.erase(RowSelectList_.begin() + RealFrom,
                         RowSelectList_.begin() + std::min<Integer>(RealTo + 1, static_cast<Integer>(RowSelectList_.size())));
  std::vector<Integer> Kept;
  for (Integer R : SelectedRowList_) {
    if (R >= RealFrom && R <= RealTo) continue;
    Kept.push_back(R > RealTo ? R - Removed : R);
  }
  SelectedRowList_ = std::move(Kept);
  if (CellControls_) {
    for (Integer i = CellControls_->GetCount() - 1; i >= 0; --i) {
      TControlItem* I = CellControls_->GetItem(i);
      if (I->Y >= RealFrom && I->Y <= RealTo) {
        if (I->Control) I->Control->SetVisible(false);
        CellControls_->Delete(i);
      } else if (I->Y > RealTo) {
        I->Y -= Removed;
      }
    }
  }
}

std::vector<std::pair<Integer, Integer>> TAdvStringGrid::ShownRealRuns(Integer From, Integer To) const {
  const Integer RealFrom = MapDisplayToRealRow(From), RealTo = MapDisplayToRealRow(To);
  std::vector<std::pair<Integer, Integer>> Runs;
  Integer Start = RealFrom;
  // Only the rows out of view inside the block are walked, and only when there are any.
  if (RealTo - RealFrom != To - From)
    HiddenRowMask().ForEachHidden(static_cast<size_t>(RealFrom), static_cast<size_t>(RealTo), [&](size_t H) {
      const Integer R = static_cast<Integer>(H);
      if (R > Start) Runs.push_back({Start, R - 1});
      Start = R + 1;
    });
  Runs.push_back({Start, RealTo});
  std::reverse(Runs.begin(), Runs.end());
  return Runs;
}

// ---------------------------------------------------------------------------------------------
// Removal

void TAdvStringGrid::RemoveRows(Integer RowIndex, Integer RCount) {
  if (RowIndex < 0 || RCount <= 0 || RowIndex >= GetRowCount()) return;
  RCount = std::min(RCount, GetRowCount() - RowIndex);
  // The editor belongs to the cell it was opened on: it goes with its row, and what it holds
  // reaches no other cell. So does an edit still waiting for its validation (a refused value
  // whose box took the focus leaves one, its editor filled for no cell).
  if (EditorInRows(RowIndex, RowIndex + RCount)) DropCellEditor();
  const bool RowsRemain = RCount < GetRowCount();
  // With every row gone, hidden ones have no place to come back to.
  if (!RowsRemain) DiscardHiddenRows();
  // Only the areas reaching from the rows taken out to a row beside them are cut: they are split
  // here, so that a row removed costs what it holds, not a look at every merged cell.
  TMergeKeeper KeepMerges(this, false);
  SplitAreasAroundRows(RowIndex, RowIndex + RCount - 1);
  // The shown rows named go; rows out of view among them stay where they are.
  const auto Runs = ShownRealRuns(RowIndex, RowIndex + RCount - 1);
  for (const auto& [RealFrom, RealTo] : Runs) FreeStoredRowProperties(RealFrom, RealTo);
  const Integer LastW = GetColWidths(GetColCount() - 1);
  {
    TRestore<bool> KeepEditor(EditorShown_);
    EditorShown_ = false;
    {
      TUpdateBlock Update(this);
      const Integer Hidden = HiddenColCount_;
      if (Hidden) SetColCount(AllColCount());
      const Integer SavedTop = GetTopRow(), SavedRow = GetRow();
      const bool FooterVisible = FloatingFooter_->GetVisible();
      const Integer Footers = FixedFooters_;
      FloatingFooter_->SetVisible(false);
      // The marks follow their rows whether or not they are shown at the moment.
      if (RowIndex < static_cast<Integer>(ModifiedRows_.size()))
        ModifiedRows_.erase(ModifiedRows_.begin() + RowIndex,
                            ModifiedRows_.begin() + std::min<Integer>(RowIndex + RCount, static_cast<Integer>(ModifiedRows_.size())));
      TakeRealRuns(Runs, true);
      SetRowCount(GetRowCount() - RCount);
      PeakRowCount_ = std::max(GetRowCount(), PeakRowCount_ - RCount);
      RestoreCurrentRow(SavedRow, SavedTop);
      if (Hidden) SetColCount(GetColCount() - Hidden);
      if (GetColCount() > 0) SetColWidths(GetColCount() - 1, LastW);
      FloatingFooter_->SetVisible(FooterVisible);
      FixedFooters_ = Footers;
    }
    // The current cell is announced once the rows are gone, so that handlers read a row that
    // exists (announced before, it would describe a row about to go). Removing every row leaves
    // no row to announce: the one the grid keeps is only its minimum.
    if (RowsRemain) SelectCell(GetCol(), GetRow());
  }
  CellsChanged(Rect(0, RowIndex, GetColCount() - 1, RowIndex + RCount));
  const Integer K = GetRowCount() - GetVisibleRowCount() - 1;
  if (K > 0 && GetTopRow() >= K + TBaseGrid::GetFixedRows() - 1) SetTopRow(K + TBaseGrid::GetFixedRows() - 1);
  if (CellControls_ && CellControls_->GetCount() > 0) RepositionCellControls();
}

bool TAdvStringGrid::EditorInRows(Integer From, Integer To) const {
  auto In = [&](Integer R) { return R >= From && R < To; };
  return In(InplaceRow_) || (EditorShown_ && In(EditRow_));
}

void TAdvStringGrid::DropCellEditor() {
  const bool Special = EditorActive_ && !IsDefaultEditorKind(EditorKind_);
  EditorShown_ = false;
  EditorActive_ = false;
  EditGivenCell_ = TPoint{-1, -1};
  // No cell under the editor any more: hiding it writes its text nowhere.
  InplaceCol_ = -1;
  InplaceRow_ = -1;
  HideEditor();
  // A special editor closes as well, its value given to no cell (the edit is no longer active,
  // so its focus loss ends nothing).
  if (!Special) return;
  if (EditorKind_ == edCustom) {
    if (EditLink_ && EditLink_->GetEditStyle() != esPopup) EditLink_->SetEditorVisible(false);
  } else if (TControl* C = EditorKind_ == edCheckBox ? static_cast<TControl*>(CheckEditor_) : ActiveEditor_) {
    C->SetEnabled(false);
    C->SetVisible(false);
  }
  ActiveEditor_ = nullptr;
}

void TAdvStringGrid::RemoveRowsSimple(Integer RowIndex, Integer RCount) {
  if (RowIndex < 0 || RCount <= 0 || RowIndex >= GetRowCount()) return;
  RCount = std::min(RCount, GetRowCount() - RowIndex);
  TMergeKeeper KeepMerges(this, false);
  SplitAreasAroundRows(RowIndex, RowIndex + RCount - 1);
  const auto Runs = ShownRealRuns(RowIndex, RowIndex + RCount - 1);
  const Integer LastW = GetColWidths(GetColCount() - 1);
  const Integer SavedRow = GetRow(), SavedTop = GetTopRow();
  {
    TUpdateBlock Update(this);
    const Integer Hidden = HiddenColCount_;
    if (Hidden) SetColCount(AllColCount());
    // The removed rows' properties belong to the grid: they go with the rows. Heights stay
    // where they are, but for those of hidden rows, which are kept by their rows' places.
    if (NumHiddenRows()) {
      TakeRealRuns(Runs, true);
    } else {
      const auto [RealFrom, RealTo] = Runs.front();
      FreeStoredRowProperties(RealFrom, RealTo);
      DeleteStoredRows(RealFrom, RealTo - RealFrom + 1);
      ShiftRealRowLists(RealFrom, RealFrom - RealTo - 1);
      DropRealRows(RealFrom, RealTo);
    }
    SetRowCount(GetRowCount() - RCount);
    PeakRowCount_ = std::max(GetRowCount(), PeakRowCount_ - RCount);
    if (Hidden) SetColCount(GetColCount() - Hidden);
    if (GetColCount() > 0) SetColWidths(GetColCount() - 1, LastW);
    if (SavedRow < GetRowCount()) {
      if (GetRow() != SavedRow) SetRow(SavedRow);
      SetTopRow(SavedTop);
    } else if (TBaseGrid::GetFixedRows() < GetRowCount()) {
      SetRow(TBaseGrid::GetFixedRows());
      SetTopRow(TBaseGrid::GetFixedRows());
    }
  }
  CellsChanged(Rect(0, RowIndex, GetColCount() - 1, RowIndex + RCount));
}

void TAdvStringGrid::DeleteRowRange(Integer ARow, Integer ACount) {
  if (ARow < 0 || ACount <= 0 || ARow >= GetRowCount()) return;
  ACount = std::min(ACount, GetRowCount() - ARow);
  // Before the rows' cells are freed: an area reaching out of them is known by its cells there.
  SplitAreasAroundRows(ARow, ARow + ACount - 1);
  for (Integer r = ARow; r < ARow + ACount; ++r)
    for (Integer c = 0; c < GetColCount(); ++c)
      if (HasCellProperties(c, r)) FreeCellProperties(c, r);
  DoDeleteRows(ARow, ACount, true);
}

// The steps around any removal of rows: the floating footer hidden, hidden columns shown, row
// selection set aside and the current and top rows kept while TakeRows takes Count rows out of
// the storage; rows ChangedFrom to ChangedTo are reported changed.
void TAdvStringGrid::RemoveRowsFramed(Integer Count, Integer ChangedFrom, Integer ChangedTo,
                                      const std::function<void()>& TakeRows) {
  const bool FooterVisible = FloatingFooter_->GetVisible();
  if (FooterVisible) {
    BeginUpdate();
    FloatingFooter_->SetVisible(false);
  }
  const Integer LastW = GetColWidths(GetColCount() - 1);
  bool RowSelectTaken = false;
  {
    TRestore<bool> KeepEditor(EditorShown_);
    EditorShown_ = false;
    TUpdateBlock Update(this);
    const Integer Hidden = HiddenColCount_;
    if (Hidden) SetColCount(AllColCount());
    const Integer SavedTop = GetTopRow(), SavedRow = GetRow();
    if (GetOptions().Contains(goRowSelect)) {
      SetOptions(GetOptions() - TGridOptions{goRowSelect});
      RowSelectTaken = true;
    }
    if (HasNodes()) SetCol(1);
    TakeRows();
    SetRowCount(GetRowCount() - Count);
    PeakRowCount_ = std::max(GetRowCount(), PeakRowCount_ - Count);
    if (SavedRow < GetRowCount() - FixedFooters_) {
      if (GetRow() != SavedRow) SetRow(SavedRow);
      SetTopRow(std::min(SavedTop, GetRowCount() - 1));
    } else if (TBaseGrid::GetFixedRows() < GetRowCount() - FixedFooters_) {
      SetRow(GetRowCount() - FixedFooters_ - 1);
      if (GetRow() >= GetRowCount()) HideSelection();
      SelectionHidden_ = false;
    }
    if (Hidden) SetColCount(GetColCount() - Hidden);
    if (GetColCount() > 0) SetColWidths(GetColCount() - 1, LastW);
  }
  CellsChanged(Rect(0, ChangedFrom, GetColCount() - 1, ChangedTo));
  if (GetTopRow() >= GetRowCount() - 1) SetTopRow(GetRowCount() - 1);
  if (GetRow() >= GetRowCount()) {
    TRestore<bool> Quiet(InternalMove_);
    InternalMove_ = true;
    SetRow(TBaseGrid::GetFixedRows());
    if (RowSelectTaken && TBaseGrid::GetFixedRows() < GetRowCount())
      SetOptions(GetOptions() + TGridOptions{goRowSelect});
    HideSelection();
    SelectionHidden_ = false;
  } else if (RowSelectTaken) {
    SetOptions(GetOptions() + TGridOptions{goRowSelect});
  }
  if (FooterVisible) {
    FloatingFooter_->SetVisible(true);
    EndUpdate();
  }
}

void TAdvStringGrid::DoDeleteRows(Integer RowIndex, Integer RCount, bool AdjustHidden) {
  if (RowIndex < 0 || RCount <= 0 || RowIndex >= GetRowCount()) return;
  RCount = std::min(RCount, GetRowCount() - RowIndex);
  TMergeKeeper KeepMerges(this, false);
  SplitAreasAroundRows(RowIndex, RowIndex + RCount - 1);
  // The shown rows named go; rows out of view among them stay where they are.
  const auto Runs = ShownRealRuns(RowIndex, RowIndex + RCount - 1);
  RemoveRowsFramed(RCount, RowIndex, RowIndex + RCount, [&] {
    if (RowIndex < static_cast<Integer>(ModifiedRows_.size()))
      ModifiedRows_.erase(ModifiedRows_.begin() + RowIndex,
                            ModifiedRows_.begin() + std::min<Integer>(RowIndex + RCount, static_cast<Integer>(ModifiedRows_.size())));
    // Whatever properties the rows still hold belong to the grid. Without AdjustHidden the real
    // indexes of the selection of rows stay as they are.
    TakeRealRuns(Runs, AdjustHidden);
  });
}

void TAdvStringGrid::DeleteRowsAtOnce(const std::vector<Integer>& Rows, const std::vector<Integer>& Real) {
  const Integer Count = static_cast<Integer>(Rows.size());
  if (Count == 0) return;
  RemoveRowsFramed(Count, Rows.front(), Rows.back() + 1, [&] { TakeRealRows(Real, true); });
}

void TAdvStringGrid::TakeRealRows(const std::vector<Integer>& Real, bool Lists) {
  if (Lists) {
    // Each later real index moves up by the number of rows gone before it.
    auto GoneBefore = [&](Integer R) { return static_cast<Integer>(std::lower_bound(Real.begin(), Real.end(), R) - Real.begin()); };
    auto Gone = [&](Integer R) { return std::binary_search(Real.begin(), Real.end(), R); };
    if (CellControls_) {
      for (Integer i = CellControls_->GetCount() - 1; i >= 0; --i) {
        TControlItem* I = CellControls_->GetItem(i);
        if (Gone(I->Y)) {
          if (I->Control) I->Control->SetVisible(false);
          CellControls_->Delete(i);
        } else {
          I->Y -= GoneBefore(I->Y);
        }
      }
    }
    CompactSelectedRows();
    DropRowEntries(RowSelectList_, Real);
    std::vector<Integer> Kept;
    Kept.reserve(SelectedRowList_.size());
    for (Integer R : SelectedRowList_)
      if (!Gone(R)) Kept.push_back(R - GoneBefore(R));
    SelectedRowList_ = std::move(Kept);
  }
  std::vector<TStringGrid::TRowRef> Taken;
  ExtractStoredRows(Real, Taken);
  for (TStringGrid::TRowRef& R : Taken) FreeRowProps(R);
  std::vector<int> Heights;
  ExtractRowExtents(Real, Heights);
  DropRowEntries(HiddenModifiedRows_, Real);
  DropRowEntries(OriginalOrder_, Real);
}

void TAdvStringGrid::TakeRealRuns(const std::vector<std::pair<Integer, Integer>>& Runs, bool Lists) {
  // A few runs go a run at a time; many all at once, where a removal per run would move the rows
  // below it every time.
  if (Runs.size() > 8) {
    std::vector<Integer> Real;
    for (auto R = Runs.rbegin(); R != Runs.rend(); ++R)
      for (Integer r = R->first; r <= R->second; ++r) Real.push_back(r);
    TakeRealRows(Real, Lists);
    return;
  }
  for (const auto& [RealFrom, RealTo] : Runs) {
    FreeStoredRowProperties(RealFrom, RealTo);
    if (Lists) DropRealRows(RealFrom, RealTo);
    DeleteStoredRows(RealFrom, RealTo - RealFrom + 1);
    ShiftRealRowLists(RealFrom, RealFrom - RealTo - 1);
    DeleteRowExtents(RealFrom, RealTo - RealFrom + 1);
  }
}

// ---------------------------------------------------------------------------------------------
// Insertion

void TAdvStringGrid::InsertRows(Integer RowIndex, Integer RCount, bool UpdateControls) {
  if (RCount <= 0) return;
  if (RowIndex < 0 || RowIndex > GetRowCount()) throw EAdvGridError("Invalid row accessed");
  // Rows inserted cut an area only when it holds the row they go before and the one above: those
  // are split here, the rest of the grid is not looked at.
  TMergeKeeper KeepMerges(this, false);
  SplitAreasAboveRow(RowIndex);
  const Integer Real = MapDisplayToRealRow(RowIndex);
  const Integer LastW = GetColWidths(GetColCount() - 1);
  const Integer Hidden = HiddenColCount_;
  if (Hidden) SetColCount(AllColCount());
  InsertRowExtents(Real, RCount);
  InsertStoredRows(Real, RCount);
  ShiftRealRowLists(Real, RCount);
  SetRowCount(GetRowCount() + RCount);
  if (Hidden) SetColCount(GetColCount() - Hidden);
  if (RowIndex < static_cast<Integer>(ModifiedRows_.size()))
    ModifiedRows_.insert(ModifiedRows_.begin() + RowIndex, static_cast<size_t>(RCount), Byte(0));
  if (GetColCount() > 0) SetColWidths(GetColCount() - 1, LastW);
  // Real indexes at and after the insertion point move down with their rows (hidden rows do
  // in the storage).
  if (Real < static_cast<Integer>(RowSelectList_.size()))
    RowSelectList_.insert(RowSelectList_.begin() + Real, static_cast<size_t>(RCount), Byte(0));
  CompactSelectedRows();
  for (Integer& R : SelectedRowList_)
    if (R >= Real) R += RCount;
  if (CellControls_ && CellControls_->GetCount() > 0 && UpdateControls) {
    for (Integer i = 0; i < CellControls_->GetCount(); ++i)
      if (CellControls_->GetItem(i)->Y >= Real) CellControls_->GetItem(i)->Y += RCount;
    RepositionCellControls();
  }
  if (!InState(csDestroying)) CellsChanged(Rect(0, RowIndex, GetColCount() - 1, RowIndex + RCount));
}

// ---------------------------------------------------------------------------------------------
// Columns

namespace {
// Columns move, rows stay: a drag holding rows keeps them by index (their storage is resized).
struct TColumnsOnly {
  Integer& N;
  explicit TColumnsOnly(Integer& C) : N(++C) {}
  ~TColumnsOnly() { --N; }
};
}  // namespace

void TAdvStringGrid::RemoveCols(Integer ColIndex, Integer CCount) {
  if (ColIndex < 0 || CCount <= 0 || ColIndex >= GetColCount()) return;
  CCount = std::min(CCount, GetColCount() - ColIndex);
  TColumnsOnly Cols(ColumnsOnly_);
  TMergeKeeper KeepMerges(this);
  ClearCols(ColIndex, CCount);
  const Integer Hidden = HiddenColCount_;
  if (Hidden) SetColCount(AllColCount());
  const Integer Total = GetColCount();
  for (Integer i = ColIndex; i < Total - CCount; ++i) SetColWidths(i, GetColWidths(i + CCount));
  DeleteStoredCols(ColIndex, CCount);
  // Visibility entries move with their columns; the entries vacated at the end are shown.
  const Integer Table = static_cast<Integer>(ColVisible_.size());
  for (Integer i = ColIndex; i < Table; ++i)
    ColVisible_[static_cast<size_t>(i)] = i + CCount < Table ? ColVisible_[static_cast<size_t>(i + CCount)] : 1;
  HiddenColCount_ = static_cast<Integer>(std::count(ColVisible_.begin(), ColVisible_.end(), Byte(0)));
  SetColCount(Total - HiddenColCount_ - CCount);
  CellsChanged(Rect(ColIndex, 0, ColIndex + CCount, GetRowCount() - 1));
}

void TAdvStringGrid::InsertCols(Integer ColIndex, Integer CCount) {
  if (CCount <= 0) return;
  if (ColIndex < 0 || ColIndex > GetColCount()) throw EAdvGridError("Invalid column accessed");
  TColumnsOnly Cols(ColumnsOnly_);
  TMergeKeeper KeepMerges(this);
  const Integer OldCount = GetColCount();
  SetColCount(OldCount + CCount);
  for (Integer i = GetColCount() - 1; i >= ColIndex + CCount; --i) SetColWidths(i, GetColWidths(i - CCount));
  for (Integer i = ColIndex; i < ColIndex + CCount; ++i) SetColWidths(i, GetDefaultColWidth());
  InsertStoredCols(ColIndex, CCount);
  const Integer Table = static_cast<Integer>(ColVisible_.size());
  for (Integer i = Table - 1; i >= ColIndex + CCount; --i)
    ColVisible_[static_cast<size_t>(i)] = ColVisible_[static_cast<size_t>(i - CCount)];
  for (Integer i = ColIndex; i < std::min(Table, ColIndex + CCount); ++i) ColVisible_[static_cast<size_t>(i)] = 1;
  HiddenColCount_ = static_cast<Integer>(std::count(ColVisible_.begin(), ColVisible_.end(), Byte(0)));
  CellsChanged(Rect(ColIndex, 0, ColIndex + CCount, GetRowCount() - 1));
}

// ---------------------------------------------------------------------------------------------
// Clearing

void TAdvStringGrid::ClearCellRange(Integer FromCol, Integer FromRow, Integer ToCol, Integer ToRow) {
  const bool Destroying = InState(csDestroying);
  // As any change of rows: an open edit ends on its own record first (Escape must not bring a
  // cleared value back), and a merged area cleared in part is split. Whole rows cut only the
  // areas reaching out of them, a block of cells those holding one of its cells: those are split
  // here, the rest of the grid is not looked at.
  const bool WholeRows = FromCol <= 0 && ToCol >= GetColCount() + HiddenColCount_ - 1;
  TMergeKeeper KeepMerges(this, false);
  if (!Destroying && WholeRows) SplitAreasAroundRows(FromRow, ToRow);
  else if (!Destroying) SplitAreasInBlock(FromCol, FromRow, ToCol, ToRow);
  for (Integer r = std::max(0, FromRow); r <= ToRow; ++r) {
    // A stored row holds nothing past its own width: a short row beside a wide grid is not walked
    // cell by cell to the grid's last column.
    const TRowRef* Row = CellRow(std::max(0, FromCol), r);
    if (!Row) continue;
    const Integer Last = std::min(ToCol, Row->Size - 1);
    for (Integer c = std::max(0, FromCol); c <= Last; ++c) {
      if (TCellProperties* P = GetRawObject(c, r)) {
        if (ClearingScratchRows_) {
          SetRawCell(c, r, std::string());
          SetRawObject(c, r, nullptr);
        } else {
          if (TCellGraphic* G = P->GetGraphic();
              G && (G->CellType == ctVirtCheckBox || G->CellType == ctRowCheckBox) && G == SharedGraphic_)
            P->ReleaseGraphic();
          FreeCellProperties(c, r);
        }
      }
      if (!Destroying && !GetRawCell(c, r).empty()) SetRawCell(c, r, std::string());
    }
  }
  if (!Destroying) CellsChanged(Rect(FromCol, FromRow, ToCol, ToRow));
}

void TAdvStringGrid::ClearRows(Integer RowIndex, Integer RCount) {
  if (GetRowCount() <= 0 || GetColCount() <= 0 || RCount <= 0) return;
  ClearCellRange(0, RowIndex, GetColCount() + HiddenColCount_ - 1, RowIndex + RCount - 1);
}

void TAdvStringGrid::ClearCols(Integer ColIndex, Integer CCount) {
  if (GetRowCount() <= 0 || GetColCount() <= 0 || CCount <= 0) return;
  ClearCellRange(ColIndex, 0, ColIndex + CCount - 1, GetRowCount() - 1);
}

void TAdvStringGrid::ClearAll() {
  // An open edit ends on its own record, before that record is cleared.
  if (!InState(csDestroying)) EndEditForRowChange();
  // Contracted nodes hold rows out of view: they come back before the cells are cleared.
  if (HasNodes() && !InState(csDestroying)) RemoveAllNodes();
  if (GetRowCount() > 0 && GetColCount() > 0)
    ClearCellRange(0, 0, GetColCount() + HiddenColCount_ - 1, GetRowCount() - 1);
  // Hidden rows are cells of the grid too: a filter switched off later must not bring them back.
  if (NumHiddenRows()) {
    DiscardHiddenRows();
    RepositionCellControls();
  }
  LookupText_.clear();
  // No cell holds a highlight's text any more: a text loaded later is the user's own.
  HighlightRounds_.clear();
  ForgetOriginalOrder();
}

void TAdvStringGrid::ClearNormalCells() {
  ClearCellRange(TBaseGrid::GetFixedCols(), TBaseGrid::GetFixedRows(), GetColCount() - FixedRightCols_ - 1,
                 GetRowCount() - FixedFooters_ - 1);
  ForgetOriginalOrder();
}

void TAdvStringGrid::RemoveSelectedRows() {
  std::vector<Integer> Rows;
  if (MouseActions_->GetDisjunctRowSelect()) {
    const bool Persistent = MouseActions_->GetRowSelectPersistent();
    for (Integer r = TBaseGrid::GetFixedRows(); r < GetRowCount() - FixedFooters_; ++r)
      if (GetRowSelect(Persistent ? MapDisplayToRealRow(r) : r)) Rows.push_back(r);
  } else {
    const TGridRect S = GetSelection();
    for (Integer r = std::min(S.Top, S.Bottom); r <= std::max(S.Top, S.Bottom); ++r) Rows.push_back(r);
  }
  RemoveShownRows(Rows);
}

void TAdvStringGrid::RemoveShownRows(const std::vector<Integer>& Given) {
  if (Given.empty()) return;
  TUpdateBlock Update(this);
  TMergeKeeper KeepMerges(this);
  std::vector<Integer> Rows = Given;
  if (NodeCount_ > 0) RowsLeaveBlocks(Rows);
  // The rows are chosen, then removed all at once. The selection and modified-row lists are
  // taken out meanwhile and brought up to date in one pass at the end, so that the cost stays
  // linear however the rows are scattered.
  std::vector<Integer> Real;
  Real.reserve(Rows.size());
  for (Integer r : Rows) Real.push_back(MapDisplayToRealRow(r));
  CompactSelectedRows();
  std::vector<Byte> Flags, Modified;
  std::vector<Integer> Listed;
  Flags.swap(RowSelectList_);
  Modified.swap(ModifiedRows_);
  Listed.swap(SelectedRowList_);
  try {
    // A few runs of adjacent rows go a run at a time, from the bottom; scattered rows all at
    // once, where a removal per run would move the rows below it every time. A run never takes
    // a row out of view between two rows.
    std::vector<size_t> Starts;
    for (size_t k = 0; k < Rows.size(); ++k)
      if (k == 0 || Rows[k - 1] != Rows[k] - 1 || Real[k - 1] != Real[k] - 1) Starts.push_back(k);
    if (Starts.size() <= 8) {
      for (size_t e = Rows.size(), s = Starts.size(); s > 0; e = Starts[--s])
        DeleteRowRange(Rows[Starts[s - 1]], static_cast<Integer>(e - Starts[s - 1]));
    } else {
      DeleteRowsAtOnce(Rows, Real);
    }
  } catch (...) {
    RowSelectList_.swap(Flags);
    ModifiedRows_.swap(Modified);
    SelectedRowList_.swap(Listed);
    throw;
  }
  // Real rows gone (each later real index moves up by the number gone before it), displayed
  // rows gone for the modified marks.
  DropRowEntries(Flags, Real);
  DropRowEntries(Modified, Rows);
  std::vector<Integer> Kept;
  Kept.reserve(Listed.size());
  for (Integer R : Listed) {
    auto It = std::lower_bound(Real.begin(), Real.end(), R);
    if (It != Real.end() && *It == R) continue;
    Kept.push_back(R - static_cast<Integer>(It - Real.begin()));
  }
  RowSelectList_.swap(Flags);
  ModifiedRows_.swap(Modified);
  SelectedRowList_.swap(Kept);
}

void TAdvStringGrid::RowsLeaveBlocks(std::vector<Integer>& Rows) {
  std::vector<Integer> Real;
  Real.reserve(Rows.size());
  for (Integer r : Rows) Real.push_back(MapDisplayToRealRow(r));
  for (Integer R : Real)
    if (NodeOfRealRow(R)) RemoveNode(R);
  // Counted first, changed after: a span changed during the walk would change what it counts.
  std::vector<std::pair<TCellGraphic*, Integer>> Shrink;
  ForStoredRows(0, GetRowCount() + NumHiddenRows(), [&](int Row, const TRowRef* R) {
    const auto* P = R ? static_cast<const TCellProperties*>(RowObject(*R, 0)) : nullptr;
    TCellGraphic* G = P ? P->GetGraphic() : nullptr;
    if (!G || G->CellType != ctNode || G->CellIndex <= 0) return;
    const auto Lo = std::upper_bound(Real.begin(), Real.end(), Row);
    const auto Hi = std::lower_bound(Lo, Real.end(), Row + G->CellIndex);
    if (Hi > Lo) Shrink.emplace_back(G, static_cast<Integer>(Hi - Lo));
  });
  for (const auto& [G, N] : Shrink) G->CellIndex -= N;
  // Blocks shown again moved the rows below them.
  for (size_t k = 0; k < Rows.size(); ++k) Rows[k] = MapRealToDisplayRow(Real[k]);
}

void TAdvStringGrid::ClearSelectedCells() {
  if (MouseActions_->GetDisjunctRowSelect()) {
    for (Integer r = TBaseGrid::GetFixedRows(); r < GetRowCount(); ++r) {
      const Integer Q = MouseActions_->GetRowSelectPersistent() ? MapDisplayToRealRow(r) : r;
      if (GetRowSelect(Q)) ClearRows(r, 1);
    }
  } else if (!MouseActions_->GetDisjunctColSelect()) {
    const TGridRect S = GetSelection();
    ClearCellRange(S.Left, S.Top, S.Right, S.Bottom);
  } else {
    for (Integer c = TBaseGrid::GetFixedCols(); c < GetColCount(); ++c)
      if (GetColSelect(c)) ClearCols(c, 1);
  }
}

bool TAdvStringGrid::IsWideCell(Integer ACol, Integer ARow) {
  const std::string S = GetCells(ACol, ARow);
  return S.size() >= 2 && S[0] == '|' && S[1] == '\\';
}

// ---------------------------------------------------------------------------------------------
// Merging runs of equal cells in a column

void TAdvStringGrid::SplitColumnCells(Integer ACol) {
  Integer r = 0;
  while (r < GetRowCount() - FixedFooters_ - 1) {
    const TPoint Span = GetCellSpan(ACol, r);
    if (Span.Y > 0) {
      SplitCells(ACol, r);
      r += Span.Y + 1;
    } else {
      ++r;
    }
  }
}

void TAdvStringGrid::MergeColumnCells(Integer ACol, bool EqualTextOnly) {
  const Integer First = TBaseGrid::GetFixedRows();
  const Integer Last = GetRowCount() - FixedFooters_ - 1;
  if (Last < First) return;
  Integer Start = First, Len = 1;
  auto Close = [&]() {
    if (Len > 1) MergeCells(ACol, Start, 1, Len);
  };
  std::string Prev = GetCells(ACol, First);
  for (Integer r = First + 1; r <= Last; ++r) {
    std::string Cur = GetCells(ACol, r);
    const bool Grows = Cur == Prev && (EqualTextOnly || RowsShareMergedCells(r - 1, r));
    if (Grows) {
      ++Len;
    } else {
      Close();
      Start = r;
      Len = 1;
    }
    Prev = std::move(Cur);
  }
  Close();
}

// ---------------------------------------------------------------------------------------------
// Hiding and showing rows

Integer TAdvStringGrid::HideRealRows(const std::vector<Integer>& Rows) {
  // Areas lying whole in the rows going leave the view whole and stay merged: only an area the
  // rows cut, which waits for them to come back, needs the keeper's look at the grid.
  std::vector<Integer> Leaving;
  for (Integer r : Rows)
    if (!IsHiddenRow(r)) Leaving.push_back(MapRealToDisplayRow(r));
  std::sort(Leaving.begin(), Leaving.end());
  TMergeKeeper KeepMerges(this, !AreasInsideRows(Leaving));
  // Modified marks go by displayed row: those of the rows leaving the view leave the list, and
  // are kept by real row until their rows come back.
  std::vector<Integer> Gone;
  if (!ModifiedRows_.empty())
    for (Integer r : Rows)
      if (!IsHiddenRow(r)) {
        const Integer D = MapRealToDisplayRow(r);
        Gone.push_back(D);
        if (D < static_cast<Integer>(ModifiedRows_.size()) && ModifiedRows_[static_cast<size_t>(D)]) {
          GrowList(HiddenModifiedRows_, r + 1);
          HiddenModifiedRows_[static_cast<size_t>(r)] = 1;
        }
      }
  const Integer Count = HideStoredRows(Rows);
  if (!Count) return 0;
  if (!Gone.empty()) {
    size_t Out = 0, g = 0;
    for (size_t i = 0; i < ModifiedRows_.size(); ++i) {
      if (g < Gone.size() && static_cast<size_t>(Gone[g]) == i) {
        ++g;
        continue;
      }
      ModifiedRows_[Out++] = ModifiedRows_[i];
    }
    ModifiedRows_.resize(Out);
  }
  SetRowCount(GetRowCount() - Count);
  return Count;
}

void TAdvStringGrid::HideRows(Integer FromRow, Integer ToRow) {
  if (FromRow > ToRow) std::swap(FromRow, ToRow);
  FromRow = std::max(0, FromRow);
  ToRow = std::min(ToRow, GetRowCount() + NumHiddenRows() - 1);
  if (ToRow < FromRow) return;
  std::vector<Integer> Fresh;
  for (Integer r = FromRow; r <= ToRow; ++r)
    if (!IsHiddenRow(r)) Fresh.push_back(r);
    else if (TCellProperties* P = NodeRowProperties(r, false)) P->OutByNode = false;  // hidden now by this
  if (Fresh.empty()) return;
  const Integer FirstDisplayed = MapRealToDisplayRow(Fresh.front());
  if (TControl* C = GetCellControl(1, FirstDisplayed)) C->SetVisible(false);
  const Integer SavedRow = GetRow(), SavedTop = GetTopRow();
  {
    TUpdateBlock Update(this);
    HideRealRows(Fresh);
    RestoreCurrentRow(SavedRow, SavedTop);
  }
  CellsChanged(Rect(0, FirstDisplayed, GetColCount() - 1, FirstDisplayed + static_cast<Integer>(Fresh.size())));
  RepositionCellControls();
}

void TAdvStringGrid::HideRowList(const std::vector<Integer>& Rows) {
  // Only shown rows inside the grid, each once, ascending: a listed row that is hidden already
  // stays as it is. A list that is in order already is taken as it stands.
  const Integer Total = GetRowCount() + NumHiddenRows();
  const bool Clean = std::adjacent_find(Rows.begin(), Rows.end(), std::greater_equal<Integer>()) == Rows.end() &&
                     (Rows.empty() || (Rows.front() >= 0 && Rows.back() < Total));
  std::vector<Integer> L;
  if (!Clean) {
    L = Rows;
    std::sort(L.begin(), L.end());
    L.erase(std::unique(L.begin(), L.end()), L.end());
    L.erase(std::remove_if(L.begin(), L.end(), [&](Integer r) { return r < 0 || r >= Total; }), L.end());
  }
  const std::vector<Integer>& List = Clean ? Rows : L;
  // Rows a contracted node hid stay out when it expands: hidden now by this.
  if (NumHiddenRows())
    for (Integer r : List)
      if (IsHiddenRow(r))
        if (TCellProperties* P = NodeRowProperties(r, false)) P->OutByNode = false;
  HideRealRowList(List);
}

void TAdvStringGrid::HideRealRowList(const std::vector<Integer>& Rows) {
  if (Rows.empty()) return;
  BeginUpdate();
  HideRealRows(Rows);
  EndUpdate();
  RepositionCellControls();
}

void TAdvStringGrid::ForgetOutByNode(const std::vector<int>& Back) {
  for (int r : Back)
    if (TCellProperties* P = GetRawObject(0, MapRealToDisplayRow(r))) P->OutByNode = false;
}

void TAdvStringGrid::UnHideRowList(const std::vector<Integer>& Rows) {
  if (Rows.empty()) return;
  std::vector<std::pair<Integer, Integer>> Runs;
  for (size_t i = 0; i < Rows.size();) {
    size_t j = i;
    while (j + 1 < Rows.size() && Rows[j + 1] == Rows[j] + 1) ++j;
    Runs.push_back({Rows[i], Rows[j]});
    i = j + 1;
  }
  // Rows coming back cut only the areas around the places they land in, when the areas they hold
  // come back whole: those are split here, the rest of the grid is not looked at.
  const bool Local = ReturningRowsKeepAreas(Runs);
  TMergeKeeper KeepMerges(this, !Local);
  if (Local) SplitAreasWhereRowsReturn(Runs);
  std::vector<int> Back;
  {
    TUpdateBlock Update(this);
    for (const auto& [From, To] : Runs) ShowStoredRows(From, To, &Back);
    SetRowCount(GetRowCount() + static_cast<Integer>(Back.size()));
    ReturnModifiedMarks(Back);
  }
  ForgetOutByNode(Back);
  if (!Back.empty())
    CellsChanged(Rect(0, MapRealToDisplayRow(Back.front()), GetColCount() - 1, MapRealToDisplayRow(Back.back())));
  RepositionCellControls();
}

void TAdvStringGrid::UnHideRows(Integer FromRow, Integer ToRow) {
  if (FromRow > ToRow) std::swap(FromRow, ToRow);
  if (!IsHiddenRow(FromRow)) return;
  // As for a list of rows: only the areas around the places the rows land in, when those they
  // hold come back whole.
  const bool Local = ReturningRowsKeepAreas({{FromRow, ToRow}});
  TMergeKeeper KeepMerges(this, !Local);
  if (Local) SplitAreasWhereRowsReturn({{FromRow, ToRow}});
  std::vector<int> Back;
  {
    TUpdateBlock Update(this);
    ShowStoredRows(FromRow, ToRow, &Back);
    SetRowCount(GetRowCount() + static_cast<Integer>(Back.size()));
    ReturnModifiedMarks(Back);
  }
  ForgetOutByNode(Back);
  const Integer D0 = MapRealToDisplayRow(FromRow);
  CellsChanged(Rect(0, D0, GetColCount() - 1, MapRealToDisplayRow(ToRow)));
  if (TControl* C = GetCellControl(1, D0)) {
    TRect R = CellRect(1, D0);
    C->SetBounds(R.Left, R.Top, R.Width(), R.Height() - 1);
    C->SetVisible(true);
  }
  RepositionCellControls();
}

void TAdvStringGrid::ReturnModifiedMarks(const std::vector<int>& Back) {
  if (Back.empty() || (ModifiedRows_.empty() && HiddenModifiedRows_.empty())) return;
  // Each returning row (ascending, shown already) takes its displayed row with its mark; the
  // list's entries keep their order around them. One merge, as hiding takes them out.
  std::vector<size_t> At(Back.size());
  std::vector<Byte> Mark(Back.size(), Byte(0));
  size_t Last = 0;  // one past the displayed row of the last returning mark
  for (size_t k = 0; k < Back.size(); ++k) {
    At[k] = static_cast<size_t>(MapRealToDisplayRow(Back[k]));
    const size_t r = static_cast<size_t>(Back[k]);
    if (r < HiddenModifiedRows_.size() && HiddenModifiedRows_[r]) {
      Mark[k] = 1;
      HiddenModifiedRows_[r] = 0;
      Last = At[k] + 1;
    }
  }
  const size_t L = ModifiedRows_.size();
  std::vector<Byte> Out;
  Out.reserve(std::max(L + Back.size(), Last));
  size_t From = 0;
  for (size_t k = 0; k < Back.size(); ++k) {
    while (Out.size() < At[k] && From < L) Out.push_back(ModifiedRows_[From++]);
    if (From == L) {
      // Past the list's end rows add nothing, but for a mark still to come.
      if (At[k] >= Last) break;
      Out.resize(At[k], Byte(0));
    }
    Out.push_back(Mark[k]);
  }
  while (From < L) Out.push_back(ModifiedRows_[From++]);
  ModifiedRows_.swap(Out);
  if (!NumHiddenRows()) HiddenModifiedRows_.clear();
}

void TAdvStringGrid::UnHideAllRows() {
  if (!NumHiddenRows()) return;
  TMergeKeeper KeepMerges(this);
  BeginUpdate();
  std::vector<int> Back;
  const bool Marks = !ModifiedRows_.empty() || !HiddenModifiedRows_.empty() || NodeCount_ > 0;
  const Integer Count = ShowStoredRows(-1, -1, Marks ? &Back : nullptr);
  SetRowCount(GetRowCount() + Count);
  ReturnModifiedMarks(Back);
  ForgetOutByNode(Back);
  // Every block is in view: no node is contracted any more.
  if (NodeCount_ > 0)
    for (Integer i = GetFixedRows(); i < GetRowCount(); ++i)
      if (IsNodeContracted(i)) GetGraphicObject(0, i)->CellBoolean = false;
  EndUpdate();
  RepositionCellControls();
}

// ---------------------------------------------------------------------------------------------
// Cell controls

void TAdvStringGrid::AddCellControl(Integer ACol, Integer ARealRow, TControl* AControl) {
  if (!CellControls_) CellControls_ = std::make_unique<TControlList>();
  CellControls_->Add(new TControlItem(ACol, ARealRow, AControl));
  // The controls there already keep their places: only the new one is placed.
  PlaceCellControls(CellControls_->GetCount() - 1);
}

void TAdvStringGrid::RepositionCellControls() { PlaceCellControls(0); }

void TAdvStringGrid::PlaceCellControls(Integer First) {
  if (!CellControls_) return;
  const Integer FC = TBaseGrid::GetFixedCols(), FR = TBaseGrid::GetFixedRows();
  const Integer Left = GetLeftCol(), Top = GetTopRow();
  const Integer Right = Left + GetVisibleColCount(), Bottom = Top + GetVisibleRowCount();
  for (Integer i = First; i < CellControls_->GetCount(); ++i) {
    TControlItem* I = CellControls_->GetItem(i);
    if (!I->Control) continue;
    if (IsHiddenRow(I->Y) || IsHiddenColumn(I->X)) {
      I->Control->SetVisible(false);
      continue;
    }
    const Integer C = MapRealToDisplayCol(I->X), R = MapRealToDisplayRow(I->Y);
    // Controls stay out of the fixed cells: they would cover the headers while scrolling.
    const bool InView = C >= FC && R >= FR && C >= Left && C <= Right && R >= Top && R <= Bottom &&
                        C < GetColCount() && R < GetRowCount();
    const TRect Rc = InView ? CellRect(C, R) : TRect{};
    if (Rc.Width() <= 1 || Rc.Height() <= 1) {
      I->Control->SetVisible(false);
      continue;
    }
    // One pixel narrower and lower than the cell, so the grid lines stay visible.
    I->Control->SetBounds(Rc.Left, Rc.Top, Rc.Width() - 1, Rc.Height() - 1);
    I->Control->SetVisible(true);
  }
  // A control the grid scrolled under another place keeps stale pixels until it is resized:
  // nudge each shown one.
  for (Integer i = First; i < CellControls_->GetCount(); ++i) {
    TControl* Ctl = CellControls_->GetItem(i)->Control;
    if (!Ctl || !Ctl->GetVisible()) continue;
    Ctl->Invalidate();
    const Integer W = Ctl->GetWidth();
    Ctl->SetWidth(W + 1);
    Ctl->SetWidth(W);
  }
}
