// The string grid's sparse storage and its row and column views.
#include <algorithm>
#include <new>
#include <stdexcept>

#include "platform/framework/Grids.h"

namespace {

[[noreturn, gnu::noinline]] void IndexOutOfRange() { throw EInvalidGridOperation(SIndexOutOfRange); }

inline void CheckIndex(int ACol, int ARow) {
  if (ACol < 0 || ARow < 0) [[unlikely]]
    IndexOutOfRange();
}

// Rows of one width come from slabs of many rows and go back to a free list of their width,
// so that filling a million rows does not pay one heap allocation (and its header) per row.
// The sanitizer build takes every row from the heap, so that its checks see each one.
#if defined(__SANITIZE_ADDRESS__)
#define QUENLOW_ROWS_FROM_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUENLOW_ROWS_FROM_HEAP 1
#endif
#endif
#if defined(QUENLOW_ROWS_FROM_HEAP)
constexpr bool PoolRows = false;
#else
constexpr bool PoolRows = true;
#endif
using TCell = TStringGrid::TCell;
constexpr size_t SlabRows = 64;

// The free list of the width asked for last, kept at hand: a grid asks for one width at a time.
int LastWidth = -1;
std::vector<TCell*>* LastFree = nullptr;

[[gnu::noinline]] std::vector<TCell*>& FreeRowsOfWidth(int N) {
  // The pool lives as long as the process: never destroyed, so rows freed into it late in the
  // exit stay reachable.
  static auto& Lists = *new std::unordered_map<int, std::vector<TCell*>>;
  LastFree = &Lists[N];
  LastWidth = N;
  return *LastFree;
}

std::vector<TCell*>& FreeRowsOf(int N) { return N == LastWidth ? *LastFree : FreeRowsOfWidth(N); }

[[gnu::noinline]] void AddSlab(std::vector<TCell*>& L, int N) {
  auto* Slab = static_cast<char*>(::operator new(SlabRows * static_cast<size_t>(N) * sizeof(TCell)));
  for (size_t i = SlabRows; i-- > 0;) L.push_back(reinterpret_cast<TCell*>(Slab + i * static_cast<size_t>(N) * sizeof(TCell)));
}

TCell* AllocRow(int N) {
  if (!PoolRows) return new TCell[static_cast<size_t>(N)];
  auto& L = FreeRowsOf(N);
  if (L.empty()) AddSlab(L, N);
  TCell* P = L.back();
  L.pop_back();
  for (int i = 0; i < N; ++i) new (P + i) TCell();
  return P;
}

void ReleaseCells(TCell* P, int N) {
  if (!P) return;
  if (!PoolRows) {
    delete[] P;
    return;
  }
  for (int i = 0; i < N; ++i) P[i].~TCell();
  FreeRowsOf(N).push_back(P);
}

void ReleaseRow(const TStringGrid::TRowRef& R) {
  ReleaseCells(R.Cells, R.Size);
  TStringGrid::TRowObjects O = R.Objects;
  O.Free();
}

// The row's cells and objects moved into a row NewSize wide, the cells from At on Gap places
// further (the cells between stay empty).
void Rewiden(TStringGrid::TRowRef& R, int NewSize, int At = 0, int Gap = 0) {
  if (!R.Cells) {  // a row written for the first time: nothing to move
    R.Cells = AllocRow(NewSize);
    R.Size = NewSize;
    return;
  }
  TCell* Cells = AllocRow(NewSize);
  auto Objects = R.Objects ? TStringGrid::TRowObjects::Make(NewSize) : TStringGrid::TRowObjects();
  for (int C = 0; C < R.Size; ++C) {
    const int To = C < At ? C : C + Gap;
    Cells[To] = std::move(R.Cells[C]);
    if (Objects) Objects[To] = R.Objects[C];
  }
  ReleaseRow(R);
  R.Cells = Cells;
  R.Objects = Objects;
  R.Size = NewSize;
}

// Places of the object table given back, for the next row that needs one.
std::vector<uint32_t>& FreeObjectPlaces() {
  static auto& L = *new std::vector<uint32_t>;
  return L;
}

}  // namespace

void TCellText::AssignLong(std::string_view S) {
  char* Old = IsLong() ? const_cast<char*>(LongData()) : nullptr;
  if (S.size() <= InPlace) {  // S may lie in the old text: copied before that is freed
    CopyShort(Raw_, S.data(), S.size());
    Raw_[TagAt] = static_cast<char>(S.size());
  } else {
    if (S.size() > UINT32_MAX) throw std::length_error("a cell text of more than 4 GB");
    char* P = new char[S.size()];
    std::memcpy(P, S.data(), S.size());
    const auto N = static_cast<uint32_t>(S.size());
    std::memcpy(Raw_, &P, sizeof P);
    std::memcpy(Raw_ + sizeof P, &N, sizeof N);
    Raw_[TagAt] = static_cast<char>(Long);
  }
  delete[] Old;
}

TStringGrid::TRowObjects TStringGrid::TRowObjects::Make(int N) {
  if (!Table_) Table_ = new std::vector<TObject**>(1, nullptr);
  auto& T = *Table_;
  auto& Free = FreeObjectPlaces();
  std::unique_ptr<TObject*[]> A(new TObject*[static_cast<size_t>(N)]());
  TRowObjects O;
  if (Free.empty()) {
    if (T.size() >= UINT32_MAX) throw std::bad_alloc();  // places are 32 bits
    T.push_back(nullptr);
    // Every place can come back without the list growing: Free runs in destructors.
    Free.reserve(T.capacity());
    O.At_ = static_cast<uint32_t>(T.size() - 1);
  } else {
    O.At_ = Free.back();
    Free.pop_back();
  }
  T[O.At_] = A.release();
  return O;
}

void TStringGrid::TRowObjects::Free() {
  if (!At_) return;
  auto& T = *Table_;
  delete[] T[At_];
  T[At_] = nullptr;
  FreeObjectPlaces().push_back(At_);
  At_ = 0;
}

TStringGrid::TStringGrid(TComponent* AOwner) : TDrawGrid(AOwner) {}

TStringGrid::~TStringGrid() {
  // Last row first: the free lists hand rows out last in first out, so a grid filled next takes
  // them in the order of their addresses, which the processor reads ahead.
  for (size_t I = Data_.Size(); I-- > 0;) ReleaseRow(Data_.Get(I));
}

void TStringGrid::FreeRow(TRowRef& Row) {
  ReleaseRow(Row);
  Row = TRowRef{};
}

std::string TStringGrid::RowText(const TRowRef& Row, int ACol) {
  return ACol >= 0 && ACol < Row.Size ? Row.Cells[ACol].Text.Str() : std::string();
}

void TStringGrid::SetRowObject(TRowRef& Row, int ACol, TObject* Value) {
  if (ACol < 0 || ACol >= Row.Size) return;
  if (!Row.Objects) {
    if (!Value) return;
    Row.Objects = TRowObjects::Make(Row.Size);
  }
  Row.Objects[ACol] = Value;
}

TStringGrid::TRowRef& TStringGrid::EnsureRow(int ACol, int ARow) {
  CheckIndex(ACol, ARow);
  // The row list takes the grid's rows at once, not one row per first write (a grid of huge
  // row count sparsely written, a bounded stretch at a time).
  if (ARow >= static_cast<int>(Data_.Size())) {
    const int Known = std::min(RowCount_ + HiddenStoredRowCount(), ARow + 1 + (1 << 20));
    Data_.Resize(static_cast<size_t>(std::max(ARow + 1, Known)), TRowRef{});
  }
  TRowRef& R = Data_.Ref(static_cast<size_t>(ARow));
  // A row is sized once to the grid's width; only a write beyond it grows the row again.
  if (ACol >= R.Size) Rewiden(R, std::max(ColCount_, ACol + 1));
  return R;
}

void TStringGrid::MakeRowCells(TRowRef& Row, int ACol) {
  CheckIndex(ACol, 0);
  Rewiden(Row, std::max(ColCount_, ACol + 1));
}

void TStringGrid::ReserveRowCells(int ARow, int Cells) {
  if (Cells <= 0) return;
  CheckIndex(Cells - 1, ARow);
  ARow = StoredRowOf(ARow);
  if (ARow >= static_cast<int>(Data_.Size())) {
    const int Known = std::min(RowCount_ + HiddenStoredRowCount(), ARow + 1 + (1 << 20));
    Data_.Resize(static_cast<size_t>(std::max(ARow + 1, Known)), TRowRef{});
  }
  TRowRef& R = Data_.Ref(static_cast<size_t>(ARow));
  if (Cells > R.Size) Rewiden(R, Cells);
}

std::string TStringGrid::GetCells(int ACol, int ARow) const {
  CheckIndex(ACol, ARow);
  const TRowRef* R = CellRow(ACol, ARow);
  return R ? R->Cells[ACol].Text.Str() : std::string();
}

void TStringGrid::StoreText(TRowRef* Row, int ACol, int ARow, std::string_view Value) {
  CheckIndex(ACol, ARow);
  TCellText* Text;
  if (Row) {
    Text = &Row->Cells[ACol].Text;
    if (*Text == Value) return;
  } else {
    if (Value.empty()) return;  // nothing to store
    Text = &EnsureRow(ACol, StoredRowOf(ARow)).Cells[ACol].Text;
  }
  *Text = Value;
  // A grid without a window (filled before it is shown) has nothing to repaint.
  if (HandleAllocated()) InvalidateCell(ACol, ARow);
  // The open editor of this cell shows the new text (a copy: the editor's handlers may write
  // to the grid).
  if (EditorMode_ && InplaceEdit_ && InplaceCol_ == ACol && InplaceRow_ == ARow && !InplaceEdit_->IsFilling()) {
    std::string Shown = EditorTextOf(Text->Str());
    if (InplaceEdit_->GetText() != Shown) InplaceEdit_->SetText(std::move(Shown));
  }
}


void TStringGrid::SetCells(int ACol, int ARow, const std::string& Value) {
  PutCellText(CellRow(ACol, ARow), ACol, ARow, Value);
}


TObject* TStringGrid::GetObjects(int ACol, int ARow) const {
  CheckIndex(ACol, ARow);
  const TRowRef* R = CellRow(ACol, ARow);
  return R ? RowObject(*R, ACol) : nullptr;
}

void TStringGrid::SetObjects(int ACol, int ARow, TObject* Value) {
  CheckIndex(ACol, ARow);
  TRowRef* R = CellRow(ACol, ARow);
  if (!R) {
    if (!Value) return;
    R = &EnsureRow(ACol, StoredRowOf(ARow));
  }
  SetRowObject(*R, ACol, Value);
}

int TStringGrid::StoredRowCount() const {
  int N = 0;
  Data_.ForEach([&](size_t, const TRowRef& R) { N += R.Cells != nullptr; });
  return N;
}

const TStringGrid::TRowRef* TStringGrid::StoredRow(int ARow) const {
  if (ARow < 0 || ARow >= static_cast<int>(Data_.Size())) return nullptr;
  const TRowRef& R = Data_.Get(static_cast<size_t>(ARow));
  return R.Cells ? &R : nullptr;
}

void TStringGrid::SetStoredObject(int ACol, int ARow, TObject* Value) {
  if (ACol < 0 || ARow < 0 || ARow >= static_cast<int>(Data_.Size())) return;
  SetRowObject(Data_.Ref(static_cast<size_t>(ARow)), ACol, Value);
}

void TStringGrid::SetStoredCell(int ACol, int ARow, std::string Text, TObject* Obj) {
  if (ACol < 0 || ARow < 0) return;
  const TRowRef* R = StoredRow(ARow);
  if ((!R || ACol >= R->Size) && Text.empty() && !Obj) return;  // nothing held, nothing to hold
  TRowRef& Row = EnsureRow(ACol, ARow);
  Row.Cells[ACol].Text = std::move(Text);
  SetRowObject(Row, ACol, Obj);
}

TStringGrid::TRowRef TStringGrid::TakeStoredRow(int ARow) {
  if (ARow < 0 || ARow >= static_cast<int>(Data_.Size())) return TRowRef{};
  TRowRef R = Data_.Get(static_cast<size_t>(ARow));
  Data_.Set(static_cast<size_t>(ARow), TRowRef{});
  return R;
}

void TStringGrid::PutStoredRow(int ARow, TRowRef Row) {
  CheckIndex(0, ARow);
  if (ARow >= static_cast<int>(Data_.Size())) {
    if (!Row.Cells) return;
    Data_.Resize(static_cast<size_t>(ARow) + 1, TRowRef{});
  }
  TRowRef Old = Data_.Get(static_cast<size_t>(ARow));
  Data_.Set(static_cast<size_t>(ARow), Row);
  FreeRow(Old);
}

void TStringGrid::InsertStoredRows(int ARow, int Count) {
  CheckIndex(0, ARow);
  if (Count <= 0) return;
  HiddenMask_.Insert(static_cast<size_t>(ARow), static_cast<size_t>(Count));
  if (ARow >= static_cast<int>(Data_.Size())) return;
  Data_.Insert(static_cast<size_t>(ARow), static_cast<size_t>(Count), TRowRef{});
}

void TStringGrid::DeleteStoredRows(int ARow, int Count) {
  CheckIndex(0, ARow);
  if (Count <= 0) return;
  HiddenMask_.Erase(static_cast<size_t>(ARow), static_cast<size_t>(Count));
  if (ARow >= static_cast<int>(Data_.Size())) return;
  Data_.ForRange(static_cast<size_t>(ARow), static_cast<size_t>(ARow) + static_cast<size_t>(Count),
                 [](size_t, const TRowRef& R) { ReleaseRow(R); });
  Data_.Erase(static_cast<size_t>(ARow), static_cast<size_t>(Count));
}

void TStringGrid::SwapStoredRows(int A, int B) {
  CheckIndex(0, A);
  CheckIndex(0, B);
  const int Need = std::max(A, B) + 1;
  if (static_cast<int>(Data_.Size()) < Need) Data_.Resize(static_cast<size_t>(Need), TRowRef{});
  Data_.Swap(static_cast<size_t>(A), static_cast<size_t>(B));
  HiddenMask_.Swap(static_cast<size_t>(A), static_cast<size_t>(B));
}

void TStringGrid::PermuteStoredRows(int Lo, const std::vector<int>& Src) {
  CheckIndex(0, Lo);
  const size_t From = static_cast<size_t>(Lo), To = From + Src.size();
  if (Data_.Size() < To) Data_.Resize(To, TRowRef{});
  std::vector<TRowRef> Old;
  Old.reserve(Src.size());
  Data_.ForRange(From, To, [&](size_t, const TRowRef& R) { Old.push_back(R); });
  Data_.ForRangeRef(From, To, [&](size_t I, TRowRef& R) { R = Old[static_cast<size_t>(Src[I - From]) - From]; });
}

void TStringGrid::ExtractStoredRows(const std::vector<int>& Rows, std::vector<TRowRef>& Out) {
  const size_t First = Out.size();
  HiddenMask_.ExtractSorted(Rows);
  Data_.ExtractSorted(Rows, &Out);
  // Rows never stored have no handle: they leave as empty ones, in their place in the list.
  if (Out.size() - First < Rows.size()) {
    std::vector<TRowRef> Got(Out.begin() + static_cast<ptrdiff_t>(First), Out.end());
    Out.resize(First);
    size_t g = 0;
    const size_t Stored = Data_.Size() + Got.size();
    for (int R : Rows) Out.push_back(static_cast<size_t>(R) < Stored && g < Got.size() ? Got[g++] : TRowRef{});
  }
}

void TStringGrid::MergeStoredRows(const std::vector<int>& Rows, const std::vector<TRowRef>& In) {
  HiddenMask_.MergeSorted(Rows);
  Data_.MergeSorted(Rows, In, TRowRef{});
}

void TStringGrid::InsertStoredCols(int ACol, int Count) {
  CheckIndex(ACol, 0);
  if (Count <= 0) return;
  for (size_t Row = 0; Row < Data_.Size(); ++Row) {
    TRowRef& R = Data_.Ref(Row);
    if (!R.Cells || ACol >= R.Size) continue;
    Rewiden(R, R.Size + Count, ACol, Count);
  }
}

void TStringGrid::DeleteStoredCols(int ACol, int Count) {
  CheckIndex(ACol, 0);
  if (Count <= 0) return;
  for (size_t Row = 0; Row < Data_.Size(); ++Row) {
    TRowRef& R = Data_.Ref(Row);
    if (!R.Cells || ACol >= R.Size) continue;
    const int End = std::min(R.Size, ACol + Count);
    std::move(R.Cells + End, R.Cells + R.Size, R.Cells + ACol);
    for (int C = R.Size - (End - ACol); C < R.Size; ++C) R.Cells[C] = TCell{};
    if (TObject** O = R.Objects.Array()) {
      std::copy(O + End, O + R.Size, O + ACol);
      std::fill(O + R.Size - (End - ACol), O + R.Size, nullptr);
    }
  }
}

void TStringGrid::ForEachStoredObject(const std::function<void(int ACol, int ARow, TObject* Obj)>& Fn) const {
  // Collected first: the callback may change the storage.
  std::vector<std::pair<std::pair<int, int>, TObject*>> Found;
  Data_.ForEach([&](size_t Row, const TRowRef& R) {
    if (R.Objects)
      for (int C = 0; C < R.Size; ++C)
        if (R.Objects[C]) Found.push_back({{C, static_cast<int>(Row)}, R.Objects[C]});
  });
  for (auto& [At, Obj] : Found) Fn(At.first, At.second, Obj);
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
  int First, Count, At;
  StoredRowsOfMove(FromIndex, ToIndex, First, Count, At);
  const int Need = std::max(First, At) + Count;
  if (static_cast<int>(Data_.Size()) < Need) Data_.Resize(static_cast<size_t>(Need), TRowRef{});
  // Rows are handles: a move shifts handles only.
  Data_.Move(static_cast<size_t>(First), static_cast<size_t>(Count), static_cast<size_t>(At));
  HiddenMask_.Move(static_cast<size_t>(First), static_cast<size_t>(Count), static_cast<size_t>(At));
  TCustomDrawGrid::RowMoved(FromIndex, ToIndex);
}

void TStringGrid::ColumnMoved(int FromIndex, int ToIndex) {
  const int Need = std::max(FromIndex, ToIndex) + 1;
  for (size_t Row = 0; Row < Data_.Size(); ++Row) {
    TRowRef& R = Data_.Ref(Row);
    if (!R.Cells || R.Size <= std::min(FromIndex, ToIndex)) continue;
    // Row is a stored index: the row is widened in place.
    if (R.Size < Need) EnsureRow(Need - 1, static_cast<int>(Row));
    auto Rotate = [&](auto* Base) {
      auto* F = Base + FromIndex;
      auto* T = Base + ToIndex;
      if (FromIndex < ToIndex) std::rotate(F, F + 1, T + 1);
      else if (FromIndex > ToIndex) std::rotate(T, F, F + 1);
    };
    Rotate(R.Cells);
    if (R.Objects) Rotate(R.Objects.Array());
  }
  TCustomDrawGrid::ColumnMoved(FromIndex, ToIndex);
}

void TStringGrid::ClearRowData(int ARow) {
  ARow = StoredRowOf(ARow);
  if (ARow >= 0 && ARow < static_cast<int>(Data_.Size())) {
    TRowRef R = TakeStoredRow(ARow);
    FreeRow(R);
  }
}

void TStringGrid::ClearColData(int ACol) {
  for (size_t Row = 0; Row < Data_.Size(); ++Row) {
    TRowRef& R = Data_.Ref(Row);
    if (R.Cells && ACol >= 0 && ACol < R.Size) {
      R.Cells[ACol] = TCell{};
      if (R.Objects) R.Objects[ACol] = nullptr;
    }
  }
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
