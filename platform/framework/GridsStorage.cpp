// The string grid's sparse storage and its row and column views.
#include <algorithm>

#include "platform/framework/Grids.h"

namespace {

void CheckIndex(int ACol, int ARow) {
  if (ACol < 0 || ARow < 0) throw EInvalidGridOperation(SIndexOutOfRange);
}

}  // namespace

TStringGrid::TStringGrid(TComponent* AOwner) : TDrawGrid(AOwner) {}

TStringGrid::~TStringGrid() = default;

const TStringGrid::TCell* TStringGrid::FindCell(int ACol, int ARow) const {
  if (ACol < 0 || ARow < 0 || ARow >= static_cast<int>(Data_.size())) return nullptr;
  const TRowData* R = Data_[static_cast<size_t>(ARow)].get();
  if (!R || ACol >= static_cast<int>(R->size())) return nullptr;
  return &(*R)[static_cast<size_t>(ACol)];
}

TStringGrid::TCell& TStringGrid::EnsureCell(int ACol, int ARow) {
  CheckIndex(ACol, ARow);
  if (ARow >= static_cast<int>(Data_.size())) Data_.resize(static_cast<size_t>(ARow) + 1);
  auto& R = Data_[static_cast<size_t>(ARow)];
  if (!R) R = std::make_unique<TRowData>();
  if (ACol >= static_cast<int>(R->size())) R->resize(static_cast<size_t>(ACol) + 1);
  return (*R)[static_cast<size_t>(ACol)];
}

std::string TStringGrid::GetCells(int ACol, int ARow) const {
  CheckIndex(ACol, ARow);
  const TCell* C = FindCell(ACol, ARow);
  return C ? C->Text : std::string();
}

void TStringGrid::SetCells(int ACol, int ARow, const std::string& Value) {
  CheckIndex(ACol, ARow);
  const TCell* Old = FindCell(ACol, ARow);
  if (!Old && Value.empty()) return;  // nothing to store
  if (Old && Old->Text == Value) return;
  EnsureCell(ACol, ARow).Text = Value;
  InvalidateCell(ACol, ARow);
  // The open editor of this cell shows the new text.
  if (EditorMode_ && InplaceEdit_ && InplaceCol_ == ACol && InplaceRow_ == ARow && !InplaceEdit_->IsFilling() &&
      InplaceEdit_->GetText() != Value)
    InplaceEdit_->SetText(Value);
}

TObject* TStringGrid::GetObjects(int ACol, int ARow) const {
  CheckIndex(ACol, ARow);
  const TCell* C = FindCell(ACol, ARow);
  return C ? C->Object : nullptr;
}

void TStringGrid::SetObjects(int ACol, int ARow, TObject* Value) {
  CheckIndex(ACol, ARow);
  if (!Value && !FindCell(ACol, ARow)) return;
  EnsureCell(ACol, ARow).Object = Value;
}

int TStringGrid::StoredRowCount() const {
  return static_cast<int>(std::count_if(Data_.begin(), Data_.end(), [](const auto& R) { return R != nullptr; }));
}

std::string TStringGrid::GetEditText(int ACol, int ARow) {
  std::string Value = GetCells(ACol, ARow);
  if (OnGetEditText) OnGetEditText(this, ACol, ARow, Value);
  return Value;
}

void TStringGrid::SetEditText(int ACol, int ARow, const std::string& Value) {
  ++Updating_;
  try {
    if (Value != GetCells(ACol, ARow)) SetCells(ACol, ARow, Value);
  } catch (...) {
    --Updating_;
    throw;
  }
  --Updating_;
  TCustomDrawGrid::SetEditText(ACol, ARow, Value);
}

// ---- Moving storage ----

void TStringGrid::RowMoved(int FromIndex, int ToIndex) {
  int Need = std::max(FromIndex, ToIndex) + 1;
  if (static_cast<int>(Data_.size()) < Need) Data_.resize(static_cast<size_t>(Need));
  auto F = Data_.begin() + FromIndex, T = Data_.begin() + ToIndex;
  // Rows are separate objects: a move shifts pointers only.
  if (FromIndex < ToIndex) std::rotate(F, F + 1, T + 1);
  else if (FromIndex > ToIndex) std::rotate(T, F, F + 1);
  TCustomDrawGrid::RowMoved(FromIndex, ToIndex);
}

void TStringGrid::ColumnMoved(int FromIndex, int ToIndex) {
  int Need = std::max(FromIndex, ToIndex) + 1;
  for (auto& R : Data_) {
    if (!R) continue;
    if (static_cast<int>(R->size()) <= std::min(FromIndex, ToIndex)) continue;
    if (static_cast<int>(R->size()) < Need) R->resize(static_cast<size_t>(Need));
    auto F = R->begin() + FromIndex, T = R->begin() + ToIndex;
    if (FromIndex < ToIndex) std::rotate(F, F + 1, T + 1);
    else if (FromIndex > ToIndex) std::rotate(T, F, F + 1);
  }
  TCustomDrawGrid::ColumnMoved(FromIndex, ToIndex);
}

void TStringGrid::ClearRowData(int ARow) {
  if (ARow >= 0 && ARow < static_cast<int>(Data_.size())) Data_[static_cast<size_t>(ARow)].reset();
}

void TStringGrid::ClearColData(int ACol) {
  for (auto& R : Data_)
    if (R && ACol < static_cast<int>(R->size())) (*R)[static_cast<size_t>(ACol)] = TCell{};
}

// A deleted row does not come back when the grid grows again (rows dropped by lowering
// RowCount do, by design).
void TStringGrid::DeleteRow(int ARow) {
  int Last = RowCount_ - 1;
  TCustomDrawGrid::DeleteRow(ARow);
  ClearRowData(Last);
}

void TStringGrid::DeleteColumn(int ACol) {
  int Last = ColCount_ - 1;
  TCustomDrawGrid::DeleteColumn(ACol);
  ClearColData(Last);
}

// ---- Row and column views ----

TStrings* TStringGrid::GetRows(int Index) {
  CheckIndex(0, Index);
  auto& V = RowViews_[Index];
  if (!V) V = std::make_unique<TStringGridStrings>(this, true, Index);
  return V.get();
}

TStrings* TStringGrid::GetCols(int Index) {
  CheckIndex(Index, 0);
  auto& V = ColViews_[Index];
  if (!V) V = std::make_unique<TStringGridStrings>(this, false, Index);
  return V.get();
}

void TStringGrid::SetRows(int Index, TStrings* Value) { GetRows(Index)->Assign(Value); }
void TStringGrid::SetCols(int Index, TStrings* Value) { GetCols(Index)->Assign(Value); }

Integer TStringGridStrings::GetCount() const { return IsRow_ ? Grid_->GetColCount() : Grid_->GetRowCount(); }

std::string TStringGridStrings::Get(Integer Index) const {
  return IsRow_ ? Grid_->GetCells(Index, Index_) : Grid_->GetCells(Index_, Index);
}

TObject* TStringGridStrings::GetObject(Integer Index) const {
  return IsRow_ ? Grid_->GetObjects(Index, Index_) : Grid_->GetObjects(Index_, Index);
}

void TStringGridStrings::Put(Integer Index, const std::string& S) {
  if (IsRow_) Grid_->SetCells(Index, Index_, S);
  else Grid_->SetCells(Index_, Index, S);
}

void TStringGridStrings::PutObject(Integer Index, TObject* AObject) {
  if (IsRow_) Grid_->SetObjects(Index, Index_, AObject);
  else Grid_->SetObjects(Index_, Index, AObject);
}

void TStringGridStrings::Clear() {
  if (IsRow_) {
    Grid_->ClearRowData(Index_);
    Grid_->InvalidateRow(Index_);
  } else {
    Grid_->ClearColData(Index_);
    Grid_->InvalidateCol(Index_);
  }
}

void TStringGridStrings::Delete(Integer) { throw EInvalidGridOperation(SInvalidStringGridOp); }

void TStringGridStrings::InsertObject(Integer, const std::string&, TObject*) {
  throw EInvalidGridOperation(SInvalidStringGridOp);
}

// Adding fills the first empty place (a blank keeps an empty text's place taken).
Integer TStringGridStrings::AddObject(const std::string& S, TObject* AObject) {
  for (Integer I = 0; I < GetCount(); ++I) {
    if (Get(I).empty()) {
      Put(I, S.empty() ? std::string(" ") : S);
      PutObject(I, AObject);
      return I;
    }
  }
  return -1;
}

void TStringGridStrings::Assign(TPersistent* Source) {
  auto* Src = dynamic_cast<TStrings*>(Source);
  if (!Src) {
    TStrings::Assign(Source);
    return;
  }
  BeginUpdate();
  int Max = std::min(Src->GetCount(), GetCount());
  for (int I = 0; I < Max; ++I) {
    Put(I, Src->Get(I));
    PutObject(I, Src->GetObject(I));
  }
  EndUpdate();
}
