// Sorting rows by one column, by the sort index list, inside nodes, and back to the original
// order. The order is computed first on a row index (a stable sort, nothing moves while
// the compares run), then applied once by moving the rows' storage handles, so every row keeps
// its texts, properties, height and flags, and an exception from an event handler leaves the
// grid untouched.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <deque>
#include <memory>
#include <numeric>
#include <typeinfo>
#include <utility>
#include <unordered_map>
#include <vector>

#include <glib.h>
#include <locale.h>

#include "grid/AdvGrid.h"
#include "grid/AdvGridInputSupport.h"
#include "grid/AdvUtil.h"
#include "htmltext/MiniHtmlUtils.h"
#include "platform/core/KeyedSort.h"

// The keys of the rows a sort reads, per column, read in one pass when the column is first
// compared: the compare text (read from the storage directly unless display-text events or
// merged cells have a say), the resolved automatic style, the head of the text and the
// converted number, in arrays by row, so that compares seldom reach the cell storage. Rows
// stand still while it lives.
namespace {
TSortStyle AutoStyleOf(std::string_view T, bool CheckCell);
Extended NumberOf(std::string_view T, const std::string& Prefix, const std::string& Suffix, bool Financial);
bool PlainDecimal(std::string_view T, Extended& Value);
}  // namespace

// A value per row, left unset when made: the pass that builds a column writes each row once.
template <class T>
class TRowArray {
 public:
  void Allocate(size_t N) {
    P_.reset(new T[N]);
    N_ = N;
  }
  void Assign(size_t N, T V) {
    Allocate(N);
    std::fill_n(P_.get(), N, V);
  }
  bool empty() const { return N_ == 0; }
  size_t size() const { return N_; }
  T& operator[](size_t I) { return P_[I]; }
  const T& operator[](size_t I) const { return P_[I]; }
  const T* begin() const { return P_.get(); }
  const T* end() const { return P_.get() + N_; }

 private:
  std::unique_ptr<T[]> P_;
  size_t N_ = 0;
};

struct TAdvStringGrid::TSortCache {
  static constexpr Byte NotYet = 255, NoGraphic = 254;  // automatic style not resolved yet
  struct TColumn {
    bool Built = false;
    // Read for some rows only (those in Have), when first compared to order rows of equal keys:
    // reading every row would cost more than the few ties. No heads then.
    bool Partial = false;
    TRowArray<Byte> Have;
    bool Has(size_t I) const { return !Partial || Have[I]; }
    TSortStyle Style = ssAutomatic;
    std::string Prefix, Suffix;
    // The text of each row (by row - Base): the stored text in place while nothing can write
    // to the grid during the sort, else a copy kept in Copies.
    TRowArray<std::string_view> Text;
    std::deque<std::string> Copies;
    TRowArray<uint64_t> Head;   // first 8 bytes of each text, big-endian, zero padded; empty: none
    TRowArray<Byte> HeadLength;  // with Head: the text's length when the head holds it all, else 9
    TRowArray<Byte> Auto;        // resolved automatic style per row; 255: not yet
    // Numbers, converted when read or first compared, kept as doubles: rounding keeps their
    // order, so only equal doubles of rounded numbers need the full values, which are then
    // converted again once and kept in Full.
    enum : Byte { NumNotYet, NumExact, NumRounded };
    TRowArray<Byte> NumKind;
    TRowArray<double> Num;
    std::unordered_map<size_t, Extended> Full;  // few: only rounded numbers with equal doubles
    // Unicode keys, made at a row's first compare: the folded text with its marks (Marked) and
    // without them (Bare, used without a locale order only).
    TRowArray<Byte> UniHave;
    std::vector<std::wstring> UniMarked, UniBare;

    void StartNumbers() {
      if (!NumKind.empty()) return;
      NumKind.Assign(Text.size(), NumNotYet);
      Num.Allocate(Text.size());
    }
    void SetNumber(size_t K, Extended V) {
      Num[K] = static_cast<double>(V);
      NumKind[K] = static_cast<Extended>(Num[K]) == V ? NumExact : NumRounded;
    }
    // Converts the number of a row that compares as ssNumeric once.
    void NeedNumber(size_t K) {
      StartNumbers();
      if (NumKind[K] == NumNotYet) SetNumber(K, NumberOf(Text[K], Prefix, Suffix, false));
    }
    // The full value of a rounded number.
    Extended FullNumber(size_t K) {
      const auto F = Full.find(K);
      if (F != Full.end()) return F->second;
      return Full.emplace(K, NumberOf(Text[K], Prefix, Suffix, false)).first->second;
    }
    // Two numbers whose doubles are both D, exact or rounded. Equal doubles mostly come from
    // equal texts, which need no second conversion.
    Integer CompareEqualDoubles(size_t I1, Byte Kind1, size_t I2, Byte Kind2, double D) {
      if (Kind1 == NumExact && Kind2 == NumExact) return 0;
      if (Text[I1] == Text[I2]) return 0;
      const Extended A = Kind1 == NumExact ? D : FullNumber(I1), B = Kind2 == NumExact ? D : FullNumber(I2);
      return A < B ? -1 : (A > B ? 1 : 0);
    }
    Integer CompareNumbers(size_t I1, size_t I2) {
      NeedNumber(I1);
      NeedNumber(I2);
      if (Num[I1] != Num[I2]) return Num[I1] < Num[I2] ? -1 : 1;
      return CompareEqualDoubles(I1, NumKind[I1], I2, NumKind[I2], Num[I1]);
    }
  };
  Integer Base = 0, Count = 0;
  std::vector<TColumn> Cols;  // the shown columns and the hidden ones stored behind them
  // While set, a column read for the first time reads only these rows (one byte per row).
  const TRowArray<Byte>* Scope = nullptr;

  TSortCache(TAdvStringGrid* G, Integer ABase, Integer ACount) : Base(ABase), Count(ACount) {
    Cols.resize(static_cast<size_t>(std::max(0, G->GetColCount() + G->NumHiddenColumns())));
  }
  // Reads a column's keys: every row, or the rows in Scope; a column read in part reads the
  // rows it lacks.
  void Build(TAdvStringGrid* G, Integer ACol);
  // Moves stored rows as handles: stored row Dst[k] receives the row that was at Src[k] (both
  // lists hold the same rows), with its height, its out-of-view mark and the grid's per-row lists.
  // Without a list, Dst[k] is DstLo + k.
  static void MoveRows(TAdvStringGrid* G, const std::vector<Integer>* Dst, Integer DstLo, const std::vector<Integer>& Src);
  // Sorts key rows (displayed rows inside Lo .. Hi) by the column or the sort index list.
  static void SortKeys(TAdvStringGrid* G, std::vector<Integer>& Order, Integer Lo, Integer Hi, bool Indexed, Integer ACol);
};

namespace {
uint64_t HeadOf(std::string_view T) {
  uint64_t V = 0;
  for (size_t i = 0; i < 8; ++i) V = V << 8 | (i < T.size() ? static_cast<unsigned char>(T[i]) : 0u);
  return V;
}

}  // namespace

void TAdvStringGrid::TSortCache::Build(TAdvStringGrid* G, Integer ACol) {
  TColumn& C = Cols[static_cast<size_t>(ACol)];
  const bool Rest = C.Built && C.Partial;
  if (!Rest) {
    // The style belongs to the column, so the application is asked once per sort.
    C.Style = G->SortSettings_->GetAutoFormat() ? ssAutomatic : ssAlphabetic;
    G->GetFormat(ACol, C.Style, C.Prefix, C.Suffix);
    C.Text.Allocate(static_cast<size_t>(Count));
    C.Auto.Allocate(static_cast<size_t>(Count));
    C.Partial = Scope != nullptr;
    if (C.Partial) {
      C.Have.Allocate(static_cast<size_t>(Count));
      std::copy(Scope->begin(), Scope->end(), &C.Have[0]);
    }
  }
  // The rows to read: all, those in Have, or (reading the rest) those not in it.
  auto Skip = [&](size_t K) { return C.Partial && C.Have[K] == Rest; };
  // Display texts decide when the application supplies them and SortOnVirtualCells asks for
  // them; otherwise the stored texts.
  const bool Exact = typeid(*G) == typeid(TAdvStringGrid);
  const bool Display = G->SortSettings_->GetSortOnVirtualCells() && (G->OnGetDisplText || G->OnGetDisplWideText || !Exact);
  // Stored texts are read in place when no handler runs during the sort that could write cells.
  const bool InPlace = !Display && Exact && !G->OnGetFormat && !G->OnCustomCompare && !G->OnRawCompare;
  const bool AnyHidden = G->HiddenStoredRowCount() > 0;
  // A cell without properties is no check box (unless every row of column 0 shows one).
  const bool PlainNoGraphic = Exact && !(ACol == 0 && G->MouseActions_->GetHotmailRowSelect());
  auto Keep = [&](size_t k, std::string V) {
    C.Copies.push_back(std::move(V));
    C.Text[k] = C.Copies.back();
  };
  // One pass over the rows: the texts, the automatic styles of cells without graphics, the
  // heads of the texts (from the first row that compares as text on) and, when nothing else
  // runs during the sort, the numbers of the rows that compare as numbers, read while the row
  // is at hand rather than later in the compares' scattered order.
  const bool Auto = C.Style == ssAutomatic;
  const bool Heads = !C.Partial;
  bool Texts = Heads && (C.Style == ssAlphabetic || C.Style == ssAlphaCase);
  const bool Numbers = InPlace && (Auto || C.Style == ssNumeric);
  const bool Bare = C.Prefix.empty() && C.Suffix.empty();
  auto PutHead = [&](size_t k) {
    const std::string_view T = C.Text[k];
    C.Head[k] = HeadOf(T);
    C.HeadLength[k] = static_cast<Byte>(std::min<size_t>(T.size(), 9));
  };
  auto StartHeads = [&](size_t Upto) {
    C.Head.Allocate(static_cast<size_t>(Count));
    C.HeadLength.Allocate(static_cast<size_t>(Count));
    for (size_t j = 0; j < Upto; ++j) PutHead(j);
  };
  if (Texts) StartHeads(0);
  // Numbers from the first row that has one on (read in part: rows read before and after
  // need their marks too).
  auto PutNumber = [&](size_t k, Extended V) {
    if (C.NumKind.empty()) {
      C.NumKind.Allocate(static_cast<size_t>(Count));
      C.Num.Allocate(static_cast<size_t>(Count));
      std::fill_n(&C.NumKind[0], C.Partial ? static_cast<size_t>(Count) : k, TColumn::NumNotYet);
    }
    C.SetNumber(k, V);
  };
  // Row K, whose storage is R (read from the grid when Lookup).
  auto Read = [&](size_t K, const TRowRef* R, bool Lookup) __attribute__((always_inline)) {
    const Integer Row = Base + static_cast<Integer>(K);
    C.Text[K] = std::string_view();
    C.Auto[K] = NotYet;
    if (!C.NumKind.empty()) C.NumKind[K] = TColumn::NumNotYet;
    if (Display) {
      Keep(K, G->GetCells(ACol, Row));
    } else {
      if (Lookup) R = G->StoredRow(AnyHidden ? G->StoredRowOf(Row) : Row);
      const TCell* Cell = R && ACol < R->Size ? &R->Cells[ACol] : nullptr;
      const bool HasObject = Cell && RowObject(*R, ACol);
      if (!HasObject) {
        if (PlainNoGraphic) C.Auto[K] = NoGraphic;
      }
      if (HasObject) {  // a merged cell reads its base cell
        Integer BC, BR;
        G->ResolveBaseCell(ACol, Row, BC, BR);
        Keep(K, G->GetRawCell(BC, BR));
      } else if (Cell && InPlace) {
        C.Text[K] = Cell->Text.View();
      } else if (Cell && !Cell->Text.empty()) {
        Keep(K, Cell->Text.Str());
      }
    }
    const std::string_view T = C.Text[K];
    if (Auto) {
      if (C.Auto[K] == NoGraphic) {
        Extended V;
        if (PlainDecimal(T, V)) {
          C.Auto[K] = ssNumeric;
          if (Numbers && Bare) PutNumber(K, V);
        } else {
          C.Auto[K] = static_cast<Byte>(AutoStyleOf(T, false));
        }
      }
      if (Heads && !Texts && (C.Auto[K] >= NoGraphic || C.Auto[K] == ssAlphabetic)) {
        Texts = true;
        StartHeads(K);
      }
    }
    if (Texts) PutHead(K);
    if (Numbers && (C.NumKind.empty() || C.NumKind[K] == TColumn::NumNotYet) &&
        (C.Style == ssNumeric || C.Auto[K] == ssNumeric))
      PutNumber(K, NumberOf(T, C.Prefix, C.Suffix, false));
  };
  if (!Display && !AnyHidden && !C.Partial) {
    // Every row, stored rows in one walk over the storage rather than a lookup per row. Rows lie
    // scattered in memory once sorted: the cell of a row some way ahead is asked for early, so
    // that the reads overlap instead of waiting for memory one after another.
    constexpr Integer Ahead = 16;
    G->ForStoredRows(Base, Base + Count, [&](Integer Row, const TRowRef* R) {
      if (const TRowRef* A = G->StoredRow(Row + Ahead); A && ACol < A->Size) __builtin_prefetch(&A->Cells[ACol]);
      Read(static_cast<size_t>(Row - Base), R, false);
    });
  } else {
    for (size_t K = 0; K < static_cast<size_t>(Count); ++K)
      if (!Skip(K)) Read(K, nullptr, true);
  }
  if (Rest) {
    C.Partial = false;
    C.Have = {};
  }
  C.Built = true;
}

void TAdvStringGrid::TSortCache::MoveRows(TAdvStringGrid* G, const std::vector<Integer>* DstList, Integer DstLo,
                                          const std::vector<Integer>& Src) {
  const size_t N = Src.size();
  if (N < 2) return;
  TMergeKeeper KeepMerges(G);
  // Stale entries of the selected-row list must not meet the flags moved below.
  G->CompactSelectedRows();
  auto Dst = [&](size_t k) { return DstList ? (*DstList)[k] : DstLo + static_cast<Integer>(k); };
  const bool AnyHidden = G->HiddenStoredRowCount() > 0;
  auto Shown = [&](Integer Real) { return AnyHidden ? (G->IsStoredRowHidden(Real) ? -1 : G->DisplayedRowOf(Real)) : Real; };
  // Displayed rows before and after, for the lists kept by displayed row.
  std::vector<std::pair<Integer, Integer>> Moves;
  if (AnyHidden) {
    Moves.reserve(N);
    for (size_t k = 0; k < N; ++k) Moves.emplace_back(Shown(Src[k]), -1);
  }
  Integer Top = 0;
  for (size_t k = 0; k < N; ++k) Top = std::max(Top, Dst(k) + 1);
  // Texts and properties: the handles change places, no cell is copied.
  {
    if (!DstList) {
      // One stretch of rows in a new order: two passes over it.
      G->PermuteStoredRows(DstLo, Src);
    } else {
      std::vector<TRowRef> H;
      H.reserve(N);
      for (size_t k = 0; k < N; ++k) H.push_back(G->TakeStoredRow(Src[k]));
      for (size_t k = 0; k < N; ++k) G->PutStoredRow(Dst(k), H[k]);
    }
  }
  auto Scatter = [&](auto Get, auto Set) {
    using V = decltype(Get(Integer()));
    std::vector<V> Vals(N);
    for (size_t k = 0; k < N; ++k) Vals[k] = Get(Src[k]);
    for (size_t k = 0; k < N; ++k) Set(Dst(k), Vals[k]);
  };
  if (!G->RowHeights_.Empty()) {
    if (G->RowHeights_.Size() < static_cast<size_t>(Top)) G->GrowRowHeights(static_cast<size_t>(Top));
    auto& RH = G->RowHeights_;
    Scatter([&](Integer r) { return RH.Get(static_cast<size_t>(r)); },
            [&](Integer r, int v) { RH.Set(static_cast<size_t>(r), v); });
  }
  if (AnyHidden) {
    auto& M = G->HiddenMask_;
    Scatter([&](Integer r) { return static_cast<char>(M.Test(static_cast<size_t>(r))); },
            [&](Integer r, char v) { v ? M.Set(static_cast<size_t>(r)) : M.Reset(static_cast<size_t>(r)); });
    for (size_t k = 0; k < N; ++k) Moves[k].second = Shown(Dst(k));
    // The marks of rows out of view go by real row, with the rows.
    if (!G->HiddenModifiedRows_.empty()) {
      auto& HM = G->HiddenModifiedRows_;
      Integer Need = Top;
      for (Integer R : Src) Need = std::max(Need, R + 1);
      G->GrowList(HM, Need);
      Scatter([&](Integer r) { return HM[static_cast<size_t>(r)]; }, [&](Integer r, Byte v) { HM[static_cast<size_t>(r)] = v; });
    }
  }
  if (G->MouseActions_->GetDisjunctRowSelect() && G->Navigation_->GetMoveRowOnSort()) {
    auto& L = G->RowSelectList_;
    G->GrowList(L, Top);
    Scatter([&](Integer r) { return L[static_cast<size_t>(r)]; }, [&](Integer r, Byte v) { L[static_cast<size_t>(r)] = v; });
  }
  // Lists kept by displayed row: the modified flags and the tracked row.
  auto From = [&](size_t k) { return AnyHidden ? Moves[k].first : Src[k]; };
  auto To = [&](size_t k) { return AnyHidden ? Moves[k].second : Dst(k); };
  auto Permute = [&](auto& L) {
    const Integer Size = static_cast<Integer>(L.size());
    std::vector<std::decay_t<decltype(L[0])>> Vals(N);
    for (size_t k = 0; k < N; ++k)
      if (From(k) >= 0 && From(k) < Size) Vals[k] = L[static_cast<size_t>(From(k))];
    for (size_t k = 0; k < N; ++k)
      if (From(k) >= 0 && From(k) < Size && To(k) < Size) L[static_cast<size_t>(To(k))] = Vals[k];
  };
  // The original order goes by real row, with the rows, shown or not.
  {
    G->PlaceNewRows();
    auto& L = G->OriginalOrder_;
    const Integer Size = static_cast<Integer>(L.size());
    std::vector<Integer> Vals(N, -1);
    for (size_t k = 0; k < N; ++k)
      if (Src[k] < Size) Vals[k] = L[static_cast<size_t>(Src[k])];
    for (size_t k = 0; k < N; ++k)
      if (Dst(k) < Size) L[static_cast<size_t>(Dst(k))] = Vals[k];
  }
  if (G->ShowModified_->GetEnabled()) {
    Integer Need = 0;
    for (size_t k = 0; k < N; ++k) Need = std::max({Need, From(k) + 1, To(k) + 1});
    G->GrowList(G->ModifiedRows_, Need);
    Permute(G->ModifiedRows_);
  }
  for (size_t k = 0; k < N; ++k)
    if (From(k) >= 0 && From(k) == G->SortCurrentRow) {
      G->SortCurrentRow = To(k);
      break;
    }
  G->Invalidate();
}

namespace {

Integer Sign(Integer V) { return V > 0 ? 1 : (V < 0 ? -1 : 0); }

bool IsNumberKind(Byte K) { return K == nkInteger || K == nkFloat || K == nkENotation; }

bool IsDigitAt(std::string_view S, size_t I) {
  return I < S.size() && std::isdigit(static_cast<unsigned char>(S[I]));
}

// The style a cell's own text suggests.
TSortStyle AutoStyleOf(std::string_view T, bool CheckCell) {
  if (CheckCell) return ssCheckBox;
  // A number of any kind starts with a digit, a sign, a separator or an exponent mark.
  const char F = T.empty() ? '\0' : T[0];
  const bool MayBeNumber = std::isdigit(static_cast<unsigned char>(F)) || F == '-' || F == '+' || F == 'E' ||
                           F == 'e' || F == FormatSettings.DecimalSeparator || F == FormatSettings.ThousandSeparator;
  if (MayBeNumber && IsNumberKind(ClassifyNumberText(std::string(T)))) return ssNumeric;
  const size_t D = T.find(FormatSettings.DateSeparator);
  if ((D == 1 || D == 2) && D + 1 < T.size()) {
    if (!IsDigitAt(T, D - 1) || !IsDigitAt(T, D + 1)) return ssAlphabetic;
    return T.find(FormatSettings.TimeSeparator) != std::string_view::npos ? ssDateTime : ssDate;
  }
  const size_t M = T.find(FormatSettings.TimeSeparator);
  if ((M == 1 || M == 2) && M + 1 < T.size() && IsDigitAt(T, M - 1) && IsDigitAt(T, M + 1)) return ssTime;
  return ssAlphabetic;
}

// Plain decimals of up to 19 digits: the digits are exact as an integer, and so is the power
// of ten, so their one rounded quotient is the value the full conversion would give.
Extended DecimalValue(uint64_t M, int Frac, bool Neg) {
  Extended V = static_cast<Extended>(M);
  if (Frac) {
    Extended P10 = 1;
    for (int i = 0; i < Frac; ++i) P10 *= 10;
    V /= P10;
  }
  return Neg ? -V : V;
}

// The number a numeric or financial cell stands for; a text that does not convert counts as 0.
// The text reads up to its first NUL, as the conversion reads it.
Extended NumberOf(std::string_view Text, const std::string& Prefix, const std::string& Suffix, bool Financial) {
  // A text that a prefix, a suffix, separators or the decimal separator change is changed in a
  // copy; any other is read where it is.
  std::string T;
  const char Dec = FormatSettings.DecimalSeparator;
  if (!Prefix.empty() || !Suffix.empty() || Financial || (Dec != '.' && Text.find(Dec) != std::string_view::npos)) {
    T.assign(Text);
    size_t P;
    if (!Prefix.empty() && (P = T.find(Prefix)) != std::string::npos) T.erase(P, Prefix.size());
    if (!Suffix.empty() && (P = T.find(Suffix)) != std::string::npos) T.erase(P, Suffix.size());
    if (Financial) T.erase(std::remove(T.begin(), T.end(), FormatSettings.ThousandSeparator), T.end());
    if (Dec != '.' && (P = T.find(Dec)) != std::string::npos) T[P] = '.';
    Text = T;
  }
  Text = Text.substr(0, Text.find('\0'));
  auto At = [&](size_t I) { return I < Text.size() ? Text[I] : '\0'; };
  size_t B = 0;
  while (At(B) == ' ') ++B;
  if (B == Text.size()) return 0;
  {
    size_t Q = B;
    const bool Neg = At(Q) == '-';
    if (At(Q) == '-' || At(Q) == '+') ++Q;
    uint64_t M = 0;
    int Digits = 0, Frac = 0;
    bool Point = false;
    for (;; ++Q) {
      const char C = At(Q);
      if (C >= '0' && C <= '9') {
        M = M * 10 + static_cast<uint64_t>(C - '0');
        ++Digits;
        Frac += Point;
      } else if (C == '.' && !Point) {
        Point = true;
      } else {
        break;
      }
    }
    size_t End = Q;
    while (At(End) == ' ') ++End;
    if (End == Text.size() && Digits > 0 && Digits <= 19) return DecimalValue(M, Frac, Neg);
  }
  const std::string Rest(Text.substr(B));  // the conversion reads a C string
  const char* S = Rest.c_str();
  char* E = nullptr;
  const Extended V = StrToFloatC(S, &E);
  while (E && *E == ' ') ++E;
  if (!E || *E || E == S) return 0;
  for (const char* Q = S; Q < E; ++Q)  // no hex, infinities or NaN
    if (!std::isdigit(static_cast<unsigned char>(*Q)) && !std::strchr("+-.eE", *Q)) return 0;
  return V;
}

// A text of an optional minus, digits and at most one decimal separator, with 1 to 19 digits,
// in one scan: such a text classifies as a number (ClassifyNumberText), and Value is the number
// NumberOf gives it without prefix and suffix. Any other text answers false.
bool PlainDecimal(std::string_view T, Extended& Value) {
  const char Dec = FormatSettings.DecimalSeparator, Thou = FormatSettings.ThousandSeparator;
  auto Special = [](char C) { return (C && std::strchr("+-eE", C)) || (C >= '0' && C <= '9'); };
  if (Dec == Thou || !Dec || Special(Dec) || Special(Thou)) return false;
  const size_t N = T.size();
  const bool Neg = N > 0 && T[0] == '-';
  uint64_t M = 0;
  int Digits = 0, Frac = 0;
  bool Point = false;
  for (size_t i = Neg ? 1 : 0; i < N; ++i) {
    const char C = T[i];
    if (C >= '0' && C <= '9') {
      M = M * 10 + static_cast<uint64_t>(C - '0');
      ++Digits;
      Frac += Point;
    } else if (C == Dec && !Point) {
      Point = true;
    } else {
      return false;
    }
  }
  if (Digits == 0 || Digits > 19) return false;
  Value = DecimalValue(M, Frac, Neg);
  return true;
}

Integer CompareNoCase(std::string_view A, std::string_view B) {
  const size_t N = std::min(A.size(), B.size());
  for (size_t i = 0; i < N; ++i) {
    const unsigned char X = static_cast<unsigned char>(UpCase(A[i]));
    const unsigned char Y = static_cast<unsigned char>(UpCase(B[i]));
    if (X != Y) return X < Y ? -1 : 1;
  }
  if (A.size() != B.size()) return A.size() < B.size() ? -1 : 1;
  return Sign(A.compare(B));
}

TDateTime DateOf(TSortStyle Style, const std::string& T) {
  TDateTime D = 0;
  if (T.empty()) return 0;
  try {
    switch (Style) {
      case ssDate: return TryStrToDate(T, D) ? D : 0;
      case ssDateTime: return TryStrToDateTime(T, D) ? D : 0;
      case ssTime: return TryStrToTime(T, D) ? D : 0;
      case ssShortDateEU: return ParseDateDayFirst(T);
      default: return ParseDateMonthFirst(T);
    }
  } catch (const Exception&) {
    return 0;
  }
}

// The collation of the user's locale as the environment names it; none for the C and POSIX
// locales, whose order is only that of the code points.
locale_t UserCollation() {
  static const locale_t Loc = [] {
    const char* Name = nullptr;
    for (const char* V : {"LC_ALL", "LC_COLLATE", "LANG"})
      if (const char* E = std::getenv(V); E && *E) {
        Name = E;
        break;
      }
    const std::string N = Name ? Name : "C";
    if (N == "C" || N == "POSIX" || N.rfind("C.", 0) == 0) return locale_t(nullptr);
    return newlocale(LC_COLLATE_MASK, N.c_str(), locale_t(nullptr));
  }();
  return Loc;
}

// Case-folded and decomposed; without the accents (combining marks) unless KeepMarks.
std::wstring FoldedKey(const WideString& S, bool KeepMarks) {
  const std::string U = UTF8Encode(S);
  gchar* Folded = g_utf8_casefold(U.data(), static_cast<gssize>(U.size()));
  gchar* Norm = Folded ? g_utf8_normalize(Folded, -1, G_NORMALIZE_NFD) : nullptr;
  std::wstring K;
  for (const gchar* P = Norm; P && *P; P = g_utf8_next_char(P)) {
    const gunichar C = g_utf8_get_char(P);
    if (KeepMarks || !g_unichar_ismark(C)) K.push_back(static_cast<wchar_t>(C));
  }
  g_free(Norm);
  g_free(Folded);
  return K;
}

// Unicode text in the order of the user's locale, ignoring case. Without a locale that has
// an order of its own, letters come first without their accents ("apfel", "äpfel",
// "Zebra"), then with them. The keys of FoldedKey, made once per text.
Integer CompareWideKeys(const std::wstring& MarkedA, const std::wstring& BareA, const std::wstring& MarkedB,
                       const std::wstring& BareB) {
  if (const locale_t L = UserCollation()) return Sign(wcscoll_l(MarkedA.c_str(), MarkedB.c_str(), L));
  const Integer Base = Sign(BareA.compare(BareB));
  return Base != 0 ? Base : Sign(MarkedA.compare(MarkedB));
}

Integer CompareWideNoCase(const WideString& A, const WideString& B) {
  if (A == B) return 0;
  const bool Plain = UserCollation() == locale_t(nullptr);
  return CompareWideKeys(FoldedKey(A, true), Plain ? FoldedKey(A, false) : std::wstring(), FoldedKey(B, true),
                         Plain ? FoldedKey(B, false) : std::wstring());
}

// The UTF-8 text of a cell as the Unicode style reads it (GetWideCells, then UTF-8 again):
// valid UTF-8 without a NUL reads back as it stands.
std::string UnicodeTextOf(std::string_view Cell) {
  const bool Wide = Cell.size() >= 2 && Cell[0] == '|' && Cell[1] == '\\';
  if (!Wide && g_utf8_validate(Cell.data(), static_cast<gssize>(Cell.size()), nullptr)) return std::string(Cell);
  return UTF8Encode(DecodeWideCellText(std::string(Cell)));
}

// One key per text whose plain order is the order of CompareWideKeys: the text folded once;
// without a locale order, the folded text without its marks, a NUL, then the folded text with
// them (a folded text holds no NUL); with one, the locale's transform of the text with its marks.
std::wstring UnicodeSortKey(const std::string& Utf8) {
  gchar* Folded = g_utf8_casefold(Utf8.data(), static_cast<gssize>(Utf8.size()));
  gchar* Norm = Folded ? g_utf8_normalize(Folded, -1, G_NORMALIZE_NFD) : nullptr;
  std::wstring Marked, Bare;
  for (const gchar* P = Norm; P && *P; P = g_utf8_next_char(P)) {
    const gunichar C = g_utf8_get_char(P);
    Marked.push_back(static_cast<wchar_t>(C));
    if (!g_unichar_ismark(C)) Bare.push_back(static_cast<wchar_t>(C));
  }
  g_free(Norm);
  g_free(Folded);
  if (const locale_t L = UserCollation()) {
    std::wstring K(Marked.size() * 4 + 16, L'\0');
    size_t N = wcsxfrm_l(K.data(), Marked.c_str(), K.size(), L);
    if (N >= K.size()) {
      K.assign(N + 1, L'\0');
      N = wcsxfrm_l(K.data(), Marked.c_str(), K.size(), L);
    }
    K.resize(N);
    return K;
  }
  Bare.push_back(L'\0');
  return Bare + Marked;
}

// The first characters of a key as an unsigned integer in the keys' order (absent ones lowest):
// three code points of a folded key, two transformed units (signed) of a locale's key.
uint64_t UnicodeHead(const std::wstring& K, bool Transformed) {
  uint64_t V = 0;
  if (Transformed) {
    for (size_t i = 0; i < 2; ++i) V = V << 32 | (i < K.size() ? static_cast<uint32_t>(K[i]) ^ 0x80000000u : 0u);
  } else {
    for (size_t i = 0; i < 3; ++i) V = V << 21 | (i < K.size() ? static_cast<uint32_t>(K[i]) & 0x1FFFFFu : 0u);
  }
  return V;
}

}  // namespace

Integer TAdvStringGrid::CompareCells(Integer ACol, Integer ARow1, Integer ARow2, TSortDirection Direction) {
  TSortStyle Style;
  std::string OwnPrefix, OwnSuffix, Own1, Own2;
  const std::string *PrefixP = &OwnPrefix, *SuffixP = &OwnSuffix;
  // The two texts: read from the sort's keys, or got from the grid into Own1 and Own2.
  std::string_view V1, V2;
  TSortCache::TColumn* C = nullptr;
  const size_t I1 = SortCache_ ? static_cast<size_t>(ARow1 - SortCache_->Base) : 0;
  const size_t I2 = SortCache_ ? static_cast<size_t>(ARow2 - SortCache_->Base) : 0;
  if (SortCache_ && ACol >= 0 && ACol < static_cast<Integer>(SortCache_->Cols.size()) &&
      I1 < static_cast<size_t>(SortCache_->Count) && I2 < static_cast<size_t>(SortCache_->Count)) {
    C = &SortCache_->Cols[static_cast<size_t>(ACol)];
    // Read at first use; a column read in part reads the rest when other rows are asked for.
    if (!C->Built) SortCache_->Build(this, ACol);
    if (!C->Has(I1) || !C->Has(I2)) SortCache_->Build(this, ACol);
    Style = C->Style;
    PrefixP = &C->Prefix;
    SuffixP = &C->Suffix;
    if (Style == ssAutomatic && C->Auto[I1] < TSortCache::NoGraphic) Style = static_cast<TSortStyle>(C->Auto[I1]);
    // The common cases straight away: plain texts, numbers already converted.
    if (!SortSettings_->GetIgnoreBlanks()) {
      if (Style == ssAlphabetic || Style == ssAlphaCase) return Sign(C->Text[I1].compare(C->Text[I2]));
      if (Style == ssNumeric) return C->CompareNumbers(I1, I2);
    }
    V1 = C->Text[I1];
    V2 = C->Text[I2];
  } else {
    Style = SortSettings_->GetAutoFormat() ? ssAutomatic : ssAlphabetic;
    GetFormat(ACol, Style, OwnPrefix, OwnSuffix);
    Own1 = GetCells(ACol, ARow1);
    Own2 = GetCells(ACol, ARow2);
    V1 = Own1;
    V2 = Own2;
  }
  // The styles that read a text as a string get one (the keys hold views).
  auto Strings = [&] {
    if (V1.data() != Own1.data()) Own1.assign(V1), V1 = Own1;
    if (V2.data() != Own2.data()) Own2.assign(V2), V2 = Own2;
  };

  if (Style == ssAutomatic) {
    TCellType CT = ctEmpty;
    const bool Check = !(C && C->Auto[I1] == TSortCache::NoGraphic) && GetCellType(ACol, ARow1, CT) && IsCheckKind(CT);
    Style = AutoStyleOf(V1, Check);
    if (C) C->Auto[I1] = static_cast<Byte>(Style);
  }
  if (Style == ssAlphaNumeric || Style == ssAlphaNumericNoCase) {
    Strings();
    if (IsNumberKind(ClassifyNumberText(Own1)) && IsNumberKind(ClassifyNumberText(Own2))) Style = ssNumeric;
    else Style = Style == ssAlphaNumeric ? ssAlphabetic : ssAlphaNoCase;
  }

  Integer Res = 1;
  switch (Style) {
    case ssNumeric:
    case ssFinancial: {
      // Numbers are kept for the plain numeric style only: the financial and alphanumeric
      // styles reach here from other column styles with the same texts.
      if (C && Style == ssNumeric) {
        Res = C->CompareNumbers(I1, I2);
        break;
      }
      const Extended A = NumberOf(V1, *PrefixP, *SuffixP, Style == ssFinancial);
      const Extended B = NumberOf(V2, *PrefixP, *SuffixP, Style == ssFinancial);
      Res = A < B ? -1 : (A > B ? 1 : 0);
      break;
    }
    case ssDate:
    case ssShortDateEU:
    case ssShortDateUS:
    case ssDateTime:
    case ssTime: {
      Strings();
      const TDateTime A = DateOf(Style, Own1), B = DateOf(Style, Own2);
      Res = A < B ? -1 : (A > B ? 1 : 0);
      break;
    }
    case ssAlphaNoCase: Res = CompareNoCase(V1, V2); break;
    case ssCustom:
      Res = 0;
      Strings();
      if (OnCustomCompare) OnCustomCompare(this, Own1, Own2, Res);
      break;
    case ssRaw:
      Res = 0;
      if (OnRawCompare) OnRawCompare(this, ACol, ARow1, ARow2, Res);
      break;
    case ssAnsiAlphaCase:
      Strings();
      Res = Sign(std::strcoll(Own1.c_str(), Own2.c_str()));
      break;
    case ssAnsiAlphaNoCase:
      Strings();
      Res = Sign(std::strcoll(AnsiUpperCase(Own1).c_str(), AnsiUpperCase(Own2).c_str()));
      break;
    case ssHTML:
      Strings();
      Res = Sign(StripMiniHtml(Own1).compare(StripMiniHtml(Own2)));
      break;
    case ssImages: {
      const Integer K1 = GetCellGraphicKey(ACol, ARow1), K2 = GetCellGraphicKey(ACol, ARow2);
      Res = K2 < K1 ? 1 : (K1 == K2 ? 0 : -1);
      break;
    }
    case ssCheckBox: {
      bool S1 = false, S2 = false;
      GetCheckBoxState(ACol, ARow1, S1);
      GetCheckBoxState(ACol, ARow2, S2);
      Res = S1 == S2 ? 0 : (S1 ? 1 : -1);
      break;
    }
    case ssUnicode:
      if (C) {
        // Each row's keys are made once, not in every compare it takes part in.
        auto Keys = [&](size_t K, Integer Row) {
          if (C->UniHave.empty()) {
            C->UniHave.Assign(static_cast<size_t>(SortCache_->Count), 0);
            C->UniMarked.resize(static_cast<size_t>(SortCache_->Count));
            C->UniBare.resize(static_cast<size_t>(SortCache_->Count));
          }
          if (C->UniHave[K]) return;
          const WideString W = GetWideCells(ACol, Row);
          C->UniMarked[K] = FoldedKey(W, true);
          if (!UserCollation()) C->UniBare[K] = FoldedKey(W, false);
          C->UniHave[K] = 1;
        };
        Keys(I1, ARow1);
        Keys(I2, ARow2);
        Res = CompareWideKeys(C->UniMarked[I1], C->UniBare[I1], C->UniMarked[I2], C->UniBare[I2]);
      } else {
        Res = CompareWideNoCase(GetWideCells(ACol, ARow1), GetWideCells(ACol, ARow2));
      }
      break;
    default: Res = Sign(V1.compare(V2)); break;
  }
  Res = Sign(Res);

  if (SortSettings_->GetIgnoreBlanks() && V1.empty() != V2.empty()) {
    const bool Last = SortSettings_->GetBlankPos() == blLast;
    Res = V1.empty() == Last ? 1 : -1;
    if (Direction == sdDescending) Res = -Res;
  }
  return Res;
}

Integer TAdvStringGrid::CompareRows(Integer ACol, Integer ARow1, Integer ARow2) {
  // While a sort runs, ties go on into the hidden columns stored behind the shown ones.
  const Integer Last = (SortCache_ ? static_cast<Integer>(SortCache_->Cols.size()) : GetColCount()) - 1;
  const TSortDirection Dir = SortSettings_->GetDirection();
  const bool Full = SortSettings_->GetFull();
  for (;;) {
    const Integer R = CompareCells(ACol, ARow1, ARow2, Dir);
    if (R != 0 || !Full || ACol >= Last) return R;
    ++ACol;
  }
}

Integer TAdvStringGrid::CompareRowsIndexed(Integer Depth, Integer ARow1, Integer ARow2) {
  for (; Depth >= 0 && Depth < static_cast<Integer>(SortIndexes_.size()); ++Depth) {
    const Cardinal E = SortIndexes_[static_cast<size_t>(Depth)];
    const bool Desc = (E & 0x80000000u) != 0;
    const Integer R = CompareCells(static_cast<Integer>(E & 0x7FFFFFFFu), ARow1, ARow2, Desc ? sdDescending : sdAscending);
    if (R != 0 || !SortSettings_->GetFull()) return Desc ? -R : R;
  }
  return 0;
}

void TAdvStringGrid::InitOriginalOrder() {
  OriginalOrder_.resize(static_cast<size_t>(GetRowCount() + NumHiddenRows()));
  std::iota(OriginalOrder_.begin(), OriginalOrder_.end(), 0);
  OriginalOrderOpen_ = false;
}

std::vector<Integer> TAdvStringGrid::OriginalRowOrder() {
  const Integer Total = GetRowCount() + NumHiddenRows();
  auto& L = OriginalOrder_;
  L.resize(static_cast<size_t>(Total), -1);
  // Mostly every row has its place, each of 0 .. Total - 1 once: the order reads off directly.
  std::vector<Integer> Order(static_cast<size_t>(Total), -1);
  bool Direct = true;
  for (Integer r = 0; r < Total && Direct; ++r) {
    const Integer V = L[static_cast<size_t>(r)];
    Direct = V >= 0 && V < Total && Order[static_cast<size_t>(V)] < 0;
    if (Direct) Order[static_cast<size_t>(V)] = r;
  }
  if (Direct) return Order;
  // A row without a place follows the nearest row stored above it that has one (rows out of
  // view counted), as it stood when it came; rows at the top without one stay first.
  std::vector<std::pair<Integer, Integer>> Key(static_cast<size_t>(Total));
  Integer Above = -1;
  for (Integer r = 0; r < Total; ++r) {
    const Integer V = L[static_cast<size_t>(r)];
    if (V >= 0) Above = V;
    Key[static_cast<size_t>(r)] = {V >= 0 ? V : Above, V >= 0 ? 0 : 1};
  }
  std::iota(Order.begin(), Order.end(), 0);
  std::stable_sort(Order.begin(), Order.end(),
                   [&](Integer A, Integer B) { return Key[static_cast<size_t>(A)] < Key[static_cast<size_t>(B)]; });
  return Order;
}

void TAdvStringGrid::PrepareOriginalOrder() {
  if (OriginalOrder_.empty()) InitOriginalOrder();
  else PlaceNewRows();
}

void TAdvStringGrid::ForgetOriginalOrder() {
  OriginalOrder_.clear();
  OriginalOrderOpen_ = false;
}

void TAdvStringGrid::PlaceNewRows() {
  if (OriginalOrder_.empty()) return;
  if (!OriginalOrderOpen_ && static_cast<Integer>(OriginalOrder_.size()) == GetRowCount() + NumHiddenRows()) return;
  const std::vector<Integer> Order = OriginalRowOrder();
  for (size_t k = 0; k < Order.size(); ++k) OriginalOrder_[static_cast<size_t>(Order[k])] = static_cast<Integer>(k);
  OriginalOrderOpen_ = false;
}

namespace {

// Moves the displayed rows of Lo.. so that position Lo + k holds the row that was at Order[k],
// with at most one SwapRows per row: the way when only the sort column's cells move.
void ApplyRowOrderBySwaps(TAdvStringGrid* G, Integer Lo, const std::vector<Integer>& Order) {
  const size_t N = Order.size();
  std::vector<Integer> Pos(N), At(N);
  std::iota(Pos.begin(), Pos.end(), 0);
  std::iota(At.begin(), At.end(), 0);
  for (size_t P = 0; P < N; ++P) {
    const Integer Want = Order[P] - Lo;
    const Integer Cur = Pos[static_cast<size_t>(Want)];
    if (Cur == static_cast<Integer>(P)) continue;
    G->SwapRows(Lo + static_cast<Integer>(P), Lo + Cur);
    const Integer Other = At[P];
    At[static_cast<size_t>(Cur)] = Other;
    Pos[static_cast<size_t>(Other)] = Cur;
    At[P] = Want;
    Pos[static_cast<size_t>(Want)] = static_cast<Integer>(P);
  }
}

// Column 0 kept in place while the rows move (row numbers in a fixed column).
class TColumnZeroKeeper {
 public:
  TColumnZeroKeeper(TAdvStringGrid* G, bool Active) : G_(Active ? G : nullptr) {
    if (!G_) return;
    for (Integer R = 0; R < G_->GetRowCount(); ++R) {
      Texts_.push_back(G_->GetRawCell(0, R));
      Objects_.push_back(G_->GetRawObject(0, R));
    }
  }
  ~TColumnZeroKeeper() {
    if (!G_) return;
    const Integer N = std::min<Integer>(G_->GetRowCount(), static_cast<Integer>(Texts_.size()));
    for (Integer R = 0; R < N; ++R) {
      G_->SetRawObject(0, R, Objects_[static_cast<size_t>(R)]);
      G_->SetRawCell(0, R, Texts_[static_cast<size_t>(R)]);
    }
  }

 private:
  TAdvStringGrid* G_;
  std::vector<std::string> Texts_;
  std::vector<TCellProperties*> Objects_;
};

}  // namespace

// A run of rows that moves as one: a row, or a node row with its whole block (rows out of view
// included). Lo .. Hi are the displayed rows the units cover, in order; Key is the displayed row
// that compares for the unit.
struct TAdvStringGrid::TSortUnits {
  struct TUnit {
    Integer Key, RealFirst, RealLast;
  };
  std::vector<TUnit> Units;
  Integer Lo = 0, Hi = -1;
};

void TAdvStringGrid::TSortCache::SortKeys(TAdvStringGrid* G, std::vector<Integer>& Order, Integer Lo, Integer Hi,
                                          bool Indexed, Integer ACol) {
  {
    TSortCache Cache(G, Lo, Hi - Lo + 1);
    TSortCache* Outer = G->SortCache_;
    G->SortCache_ = &Cache;
    struct TRestore {
      TSortCache*& Slot;
      TSortCache* Old;
      ~TRestore() { Slot = Old; }
    } Restore{G->SortCache_, Outer};
    // CompareCells and CompareRows as they stand, with the plain text and number compares of
    // columns already read done here without a call.
    const bool Blanks = G->SortSettings_->GetIgnoreBlanks(), Full = G->SortSettings_->GetFull();
    const Integer Last = static_cast<Integer>(Cache.Cols.size()) - 1;
    auto Cell = [&](Integer Col, Integer A, Integer B, TSortDirection Dir) __attribute__((always_inline)) -> Integer {
      TColumn& C = Cache.Cols[static_cast<size_t>(Col)];
      const size_t I1 = static_cast<size_t>(A - Lo), I2 = static_cast<size_t>(B - Lo);
      if (C.Built && !Blanks && C.Has(I1) && C.Has(I2)) {
        Byte St = C.Style;
        if (St == ssAutomatic) St = C.Auto[I1];
        if (St == ssAlphabetic || St == ssAlphaCase) {
          // Texts that differ in their first bytes are told apart by those alone.
          if (!C.Head.empty() && C.Head[I1] != C.Head[I2]) return C.Head[I1] < C.Head[I2] ? -1 : 1;
          const int R = C.Text[I1].compare(C.Text[I2]);
          return R < 0 ? -1 : (R > 0 ? 1 : 0);
        }
        if (St == ssNumeric) return C.CompareNumbers(I1, I2);
      }
      return G->CompareCells(Col, A, B, Dir);
    };
    // Rows compared from column From on, ties going on into the following columns.
    auto RowFrom = [&](Integer From, Integer A, Integer B) {
      const TSortDirection Dir = G->SortSettings_->GetDirection();
      for (Integer Col = From;; ++Col) {
        const Integer R = Cell(Col, A, B, Dir);
        if (R != 0 || !Full || Col >= Last) return R;
      }
    };
    auto Row = [&](Integer A, Integer B) { return RowFrom(ACol, A, B); };
    auto RowIndexed = [&](Integer A, Integer B) {
      for (const Cardinal E : G->SortIndexes_) {
        const bool Desc = (E & 0x80000000u) != 0;
        const Integer R = Cell(static_cast<Integer>(E & 0x7FFFFFFFu), A, B, Desc ? sdDescending : sdAscending);
        if (R != 0 || !Full) return Desc ? -R : R;
      }
      return 0;
    };
    // A column whose every row compares as plain text, or every row as a number, sorts pairs of
    // key and row: most compares then read only the pairs being merged. Equal keys go on to
    // the full compare, so the order is the same; texts of up to 8 bytes that are wholly in
    // their keys and equal in length are equal, so their rows go on to the next column at once.
    const bool Desc = G->SortSettings_->GetDirection() == sdDescending;
    TColumn* K = nullptr;
    if (!Indexed && !Blanks && ACol >= 0 && ACol <= Last) {
      K = &Cache.Cols[static_cast<size_t>(ACol)];
      if (!K->Built) Cache.Build(G, ACol);
    }
    auto Uniform = [&](TSortStyle St) {
      if (K->Style == St) return true;
      if (K->Style != ssAutomatic) return false;
      for (Byte A : K->Auto)
        if (A != St) return false;
      return true;
    };
    constexpr uint32_t NotWhole = 9;  // key length of a text not wholly in its key
    const bool Next = Full && ACol < Last;
    // Release(AllWhole) frees what the ties no longer read; Tie orders equal keys.
    auto SortPairs = [&](auto KeyOf, auto LengthOf, auto Release, auto Tie) {
      using TKeyValue = decltype(KeyOf(size_t()));
      struct TPair {
        TKeyValue Key;
        Integer Row;
        uint32_t Length;
      };
      std::vector<TPair> Pairs(Order.size());
      bool AllWhole = true;
      for (size_t k = 0; k < Order.size(); ++k) {
        const size_t I = static_cast<size_t>(Order[k] - Lo);
        Pairs[k] = {KeyOf(I), Order[k], LengthOf(I)};
        AllWhole = AllWhole && Pairs[k].Length != NotWhole;
      }
      // Freed before the sort takes its buffer, which can then take their room.
      Release(AllWhole);
      // By the keys alone first, then each run of equal keys, still in the rows' order, by the
      // tie compare: the order a stable sort by key and tie gives, at the cost of a sort by key.
      if (!RadixSortByKey(Pairs, Desc)) {
        if (Desc)
          std::stable_sort(Pairs.begin(), Pairs.end(), [](const TPair& A, const TPair& B) { return B.Key < A.Key; });
        else
          std::stable_sort(Pairs.begin(), Pairs.end(), [](const TPair& A, const TPair& B) { return A.Key < B.Key; });
      }
      auto Before = [&](const TPair& A, const TPair& B) { return Desc ? Tie(A, B) > 0 : Tie(A, B) < 0; };
      // The following columns are compared only for rows of equal keys: when those are fewer
      // than half the rows, only they are read there.
      TRowArray<Byte> Tied;
      if (Next) {
        const size_t M = Pairs.size();
        auto InRun = [&](size_t k) {
          return (k > 0 && Pairs[k].Key == Pairs[k - 1].Key) || (k + 1 < M && Pairs[k].Key == Pairs[k + 1].Key);
        };
        size_t N = 0;
        for (size_t k = 0; k < M; ++k) N += InRun(k);
        if (N > 0 && 2 * N < M) {
          Tied.Assign(static_cast<size_t>(Cache.Count), 0);
          for (size_t k = 0; k < M; ++k)
            if (InRun(k)) Tied[static_cast<size_t>(Pairs[k].Row - Lo)] = 1;
          Cache.Scope = &Tied;
        }
      }
      struct TEndScope {
        TSortCache& C;
        ~TEndScope() { C.Scope = nullptr; }
      } EndScope{Cache};
      for (auto R = Pairs.begin(); R != Pairs.end();) {
        auto E = R + 1;
        while (E != Pairs.end() && E->Key == R->Key) ++E;
        if (E - R > 16) {
          std::stable_sort(R, E, Before);
        } else {
          for (auto P = R + 1; P < E; ++P)  // short runs: an insertion sort, stable, no buffer
            for (auto Q = P; Q > R && Before(*Q, *(Q - 1)); --Q) std::swap(*Q, *(Q - 1));
        }
        R = E;
      }
      for (size_t k = 0; k < Order.size(); ++k) Order[k] = Pairs[k].Row;
    };
    // A column whose arrays were freed is read afresh should anything compare it again.
    auto Drop = [&](auto&... Arrays) {
      ((Arrays = {}), ...);
      K->Built = false;
    };
    if (K && !K->Head.empty() && (Uniform(ssAlphabetic) || K->Style == ssAlphaCase)) {
      SortPairs([&](size_t I) { return K->Head[I]; }, [&](size_t I) { return static_cast<uint32_t>(K->HeadLength[I]); },
                [&](bool AllWhole) {
                  // Rows reach the column's own compare only with equal keys, where the heads
                  // tell nothing, and not at all when every text is wholly in its key.
                  K->Head = {};
                  K->HeadLength = {};
                  if (AllWhole) Drop(K->Text, K->Auto);
                },
                [&](const auto& A, const auto& B) __attribute__((always_inline)) {
                  if (A.Length == NotWhole || B.Length == NotWhole) return Row(A.Row, B.Row);
                  // Equal keys of whole texts: the shorter text is the other's start padded with zeros.
                  if (A.Length != B.Length) return A.Length < B.Length ? -1 : 1;
                  return Next ? RowFrom(ACol + 1, A.Row, B.Row) : 0;
                });
    } else if (K && Uniform(ssNumeric)) {
      // The pairs carry each number's kind; equal doubles are told apart from the texts.
      for (size_t I = 0; I < K->Text.size(); ++I) K->NeedNumber(I);
      SortPairs([&](size_t I) { return K->Num[I]; }, [&](size_t I) { return static_cast<uint32_t>(K->NumKind[I]); },
                [&](bool) { Drop(K->Num, K->NumKind, K->Auto); },
                [&](const auto& A, const auto& B) __attribute__((always_inline)) {
                  const Integer R = K->CompareEqualDoubles(static_cast<size_t>(A.Row - Lo), static_cast<Byte>(A.Length),
                                                           static_cast<size_t>(B.Row - Lo), static_cast<Byte>(B.Length), A.Key);
                  return R != 0 || !Next ? R : RowFrom(ACol + 1, A.Row, B.Row);
                });
    } else if (K && K->Style == ssUnicode) {
      // Each row's key is made once; most rows are told apart by its first characters, the rest
      // by the whole key.
      std::vector<std::wstring> Keys(static_cast<size_t>(Cache.Count));
      for (const Integer R : Order) {
        const size_t I = static_cast<size_t>(R - Lo);
        Keys[I] = UnicodeSortKey(UnicodeTextOf(K->Text[I]));
      }
      const bool Transformed = UserCollation() != locale_t(nullptr);
      SortPairs([&](size_t I) { return UnicodeHead(Keys[I], Transformed); }, [](size_t) { return NotWhole; },
                [&](bool) { Drop(K->Text, K->Auto); },
                [&](const auto& A, const auto& B) -> Integer {
                  const int R = Keys[static_cast<size_t>(A.Row - Lo)].compare(Keys[static_cast<size_t>(B.Row - Lo)]);
                  if (R != 0) return R < 0 ? -1 : 1;
                  return Next ? RowFrom(ACol + 1, A.Row, B.Row) : 0;
                });
    } else if (Indexed)
      std::stable_sort(Order.begin(), Order.end(), [&](Integer A, Integer B) { return RowIndexed(A, B) < 0; });
    else if (Desc)
      std::stable_sort(Order.begin(), Order.end(), [&](Integer A, Integer B) { return Row(A, B) > 0; });
    else
      std::stable_sort(Order.begin(), Order.end(), [&](Integer A, Integer B) { return Row(A, B) < 0; });
  }
}

void TAdvStringGrid::SortUnitsInPlace(TSortUnits& U, bool Indexed, Integer ACol) {
  const size_t N = U.Units.size();
  if (N < 2) return;
  // The compares run on the key rows, before anything moves: an exception from a handler
  // leaves the grid as it was.
  std::vector<Integer> Order(N);
  for (size_t k = 0; k < N; ++k) Order[k] = U.Units[k].Key;
  TSortCache::SortKeys(this, Order, U.Lo, U.Hi, Indexed, ACol);
  // Back from key rows to units.
  std::vector<Integer> UnitOf(static_cast<size_t>(U.Hi - U.Lo + 1), -1);
  for (size_t k = 0; k < N; ++k) UnitOf[static_cast<size_t>(U.Units[k].Key - U.Lo)] = static_cast<Integer>(k);
  bool Moved = false;
  for (size_t k = 0; k < N; ++k) {
    Order[k] = UnitOf[static_cast<size_t>(Order[k] - U.Lo)];
    Moved = Moved || Order[k] != static_cast<Integer>(k);
  }
  if (!Moved) return;
  if (SortSettings_->GetSingleColumn()) {
    // Only the sort column's cells change places, between the displayed rows.
    std::vector<Integer> Rows;
    for (Integer o : Order)
      for (Integer r = U.Units[static_cast<size_t>(o)].RealFirst; r <= U.Units[static_cast<size_t>(o)].RealLast; ++r)
        if (!IsStoredRowHidden(r)) Rows.push_back(DisplayedRowOf(r));
    ApplyRowOrderBySwaps(this, U.Lo, Rows);
    return;
  }
  std::vector<Integer> Dst, Src;
  for (const auto& Un : U.Units)
    for (Integer r = Un.RealFirst; r <= Un.RealLast; ++r) Dst.push_back(r);
  for (Integer o : Order)
    for (Integer r = U.Units[static_cast<size_t>(o)].RealFirst; r <= U.Units[static_cast<size_t>(o)].RealLast; ++r)
      Src.push_back(r);
  TSortCache::MoveRows(this, &Dst, 0, Src);
}

void TAdvStringGrid::SortRowSpan(Integer Lo, Integer Hi, bool Indexed, Integer ACol) {
  if (Hi <= Lo) return;
  // An open edit ends before the keys are read: its value sorts with its record.
  EndEditForRowChange();
  std::vector<Integer> Order(static_cast<size_t>(Hi - Lo + 1));
  std::iota(Order.begin(), Order.end(), Lo);
  TSortCache::SortKeys(this, Order, Lo, Hi, Indexed, ACol);
  bool Moved = false;
  for (size_t k = 0; k < Order.size() && !Moved; ++k) Moved = Order[k] != Lo + static_cast<Integer>(k);
  if (!Moved) return;
  if (SortSettings_->GetSingleColumn()) {
    ApplyRowOrderBySwaps(this, Lo, Order);
  } else if (HiddenStoredRowCount() == 0) {
    TSortCache::MoveRows(this, nullptr, Lo, Order);
  } else {
    // Rows out of view between them stay where they are, except those a contracted node hides:
    // they move with the node, right behind it, so that expanding it finds its block again.
    const Integer Limit = Hi + 1 < GetRowCount() ? StoredRowOf(Hi + 1) : GetRowCount() + NumHiddenRows();
    auto AddUnit = [&](Integer Disp, std::vector<Integer>& To) {
      Integer Real = StoredRowOf(Disp);
      const Integer End = IsNode(Disp) && IsNodeContracted(Disp) ? std::min(Real + GetNodeSpan(Disp), Limit) : Real + 1;
      do To.push_back(Real++);
      while (Real < End && IsStoredRowHidden(Real));
    };
    std::vector<Integer> Dst, Src;
    for (size_t k = 0; k < Order.size(); ++k) {
      AddUnit(Lo + static_cast<Integer>(k), Dst);
      AddUnit(Order[k], Src);
    }
    TSortCache::MoveRows(this, &Dst, 0, Src);
  }
}

namespace {

// The sort's frame: column 0 set aside with NormalCellsOnly, painting held, the current row
// tracked while rows move. Whole sorts also hand the current row back.
template <class F>
void RunSort(TAdvStringGrid* G, bool WholeSort, bool Indexed, F Body) {
  TSortSettings* S = G->GetSortSettings();
  const Integer Remembered = G->GetRow();
  const bool MoveRow = G->GetNavigation()->GetMoveRowOnSort();
  G->PrepareOriginalOrder();
  Integer Target = Remembered;
  {
    TColumnZeroKeeper Keep(G, S->GetNormalCellsOnly() && G->GetFixedCols() > 0);
    TUpdateBracket Update(G, true);
    G->SortCurrentRow = Remembered;
    struct TForget {
      TAdvStringGrid* G;
      ~TForget() { G->SortCurrentRow = -1; }
    } Forget{G};
    Body();
    if (MoveRow) Target = G->SortCurrentRow;
  }
  // The current row follows its data, or keeps its index; the editor is not reopened for it.
  const bool Shown = G->GetEditorShown();
  if (WholeSort) G->SetEditorShown(false);
  // A current row that followed its data is reported afresh, with -1 as the old row.
  const bool Valid = Target >= G->GetFixedRows() && Target < G->GetRowCount();
  if (MoveRow && Valid) {
    G->ForgetRowUpdate();
    G->SetRow(Target);
  } else if (Valid && Target != G->GetRow()) {
    G->SetRow(Target);
  }
  if (WholeSort) G->SetEditorShown(Shown);
  if (WholeSort && !Indexed && !MoveRow && G->OnRowUpdate) G->OnRowUpdate(G, Remembered, G->GetRow());
}

}  // namespace

void TAdvStringGrid::SortByColumn(Integer ACol) {
  // A column that does not exist sorts nothing.
  if (ACol < 0 || ACol >= GetColCount()) return;
  SortSettings_->SetColumn(ACol);
  SortIndexes_.clear();
  RunSort(this, true, false,
          [&] { SortRowSpan(GetFixedRows(), GetRowCount() - GetFixedFooters() - 1, false, ACol); });
}

void TAdvStringGrid::SortByIndexes() {
  if (SortIndexes_.empty()) throw EAdvGridError("No indexes specified for indexed sort");
  for (Cardinal E : SortIndexes_)
    if (static_cast<Integer>(E & 0x7FFFFFFFu) >= GetColCount()) return;
  RunSort(this, true, true,
          [&] { SortRowSpan(GetFixedRows(), GetRowCount() - GetFixedFooters() - 1, true, -1); });
}

// The child rows of each expanded node are sorted; a nested node moves with its whole block,
// and its own children are sorted in turn when the walk reaches it at its new place.
void TAdvStringGrid::SortInsideNodes(Integer ARow, bool Indexed, Integer ACol) {
  const Integer Last = GetRowCount() - GetFixedFooters() - 1;
  const Integer RealLimit = Last < 0 ? -1 : StoredRowOf(Last);
  for (Integer d = std::max(ARow, GetFixedRows()); d <= Last; ++d) {
    if (!IsNode(d) || IsNodeContracted(d) || GetNodeSpan(d) <= 2) continue;
    // Only the node given and the nodes inside its block, when a node is given.
    if (ARow >= 0 && d != ARow && StoredRowOf(d) >= StoredRowOf(ARow) + std::max(1, GetNodeSpan(ARow))) break;
    const Integer RealNode = StoredRowOf(d);
    const Integer RealEnd = std::min(RealNode + GetNodeSpan(d) - 1, RealLimit);
    TSortUnits U;
    Integer r = RealNode + 1;
    while (r <= RealEnd) {
      if (IsStoredRowHidden(r)) {
        // A row out of view travels with the row above it; one first in the block stays first.
        if (U.Units.empty()) U.Units.push_back({-1, r, r});
        else U.Units.back().RealLast = r;
        ++r;
        continue;
      }
      const Integer Disp = DisplayedRowOf(r);
      Integer End = r;
      if (IsNode(Disp) && GetNodeSpan(Disp) > 0) End = std::min(r + GetNodeSpan(Disp) - 1, RealEnd);
      U.Units.push_back({Disp, r, End});
      r = End + 1;
    }
    // A leading unit without a shown row does not take part.
    std::vector<TSortUnits::TUnit> Lead;
    if (!U.Units.empty() && U.Units.front().Key < 0) {
      Lead.push_back(U.Units.front());
      U.Units.erase(U.Units.begin());
    }
    if (U.Units.size() < 2) continue;
    U.Lo = U.Units.front().Key;
    U.Hi = U.Lo;
    for (const auto& Un : U.Units)
      for (Integer q = Un.RealFirst; q <= Un.RealLast; ++q)
        if (!IsStoredRowHidden(q)) U.Hi = std::max(U.Hi, DisplayedRowOf(q));
    SortUnitsInPlace(U, Indexed, ACol);
  }
}

void TAdvStringGrid::SortNodeChildren(Integer ARow, Integer ACol) {
  if (ACol < 0) ACol = SortSettings_->GetColumn();
  if (ACol < 0 || ACol >= GetColCount()) return;
  RunSort(this, false, false, [&] { SortInsideNodes(ARow, false, ACol); });
}

void TAdvStringGrid::SortNodeChildrenIndexed(Integer ARow) {
  if (SortIndexes_.empty()) throw EAdvGridError("No indexes specified for indexed sort");
  for (Cardinal E : SortIndexes_)
    if (static_cast<Integer>(E & 0x7FFFFFFFu) >= GetColCount()) return;
  RunSort(this, false, true, [&] { SortInsideNodes(ARow, true, -1); });
}

void TAdvStringGrid::RestoreOriginalOrder() {
  // Every row goes back, rows out of view too, keyed by the row itself: what was hidden, shown,
  // contracted or expanded meanwhile does not matter. Rows removed meanwhile took their entries
  // with them; rows inserted follow the row that stood above them.
  const std::vector<Integer> Order = OriginalRowOrder();
  const Integer N = static_cast<Integer>(Order.size());
  bool Moved = false;
  for (Integer k = 0; k < N && !Moved; ++k) Moved = Order[static_cast<size_t>(k)] != k;
  if (!Moved) {
    InitOriginalOrder();
    return;
  }
  TColumnZeroKeeper Keep(this, SortSettings_->GetNormalCellsOnly() && GetFixedCols() > 0);
  TUpdateBracket Update(this, true);
  if (SortSettings_->GetSingleColumn()) {
    // Only the sort column's cells move, through exchanges of rows in view: those in view go
    // back among themselves.
    std::vector<Integer> Shown;
    for (Integer r : Order)
      if (!IsHiddenRow(r)) Shown.push_back(MapRealToDisplayRow(r));
    ApplyRowOrderBySwaps(this, 0, Shown);
    return;
  }
  TSortCache::MoveRows(this, nullptr, 0, Order);
  InitOriginalOrder();
}

// ---------------------------------------------------------------------------------------------
// TSortSettings

void TSortSettings::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TSortSettings*>(Source);
  if (!S || S == this) return;
  // Everything but SortOnVirtualCells; the glyphs are copied, not shared.
  AutoSortForGrouping_ = S->AutoSortForGrouping_;
  AutoColumnMerge_ = S->AutoColumnMerge_;
  Column_ = S->Column_;
  Show_ = S->Show_;
  IndexShow_ = S->IndexShow_;
  IndexColor_ = S->IndexColor_;
  Full_ = S->Full_;
  SingleColumn_ = S->SingleColumn_;
  IgnoreBlanks_ = S->IgnoreBlanks_;
  BlankPos_ = S->BlankPos_;
  AutoFormat_ = S->AutoFormat_;
  Direction_ = S->Direction_;
  UpGlyph_ = std::make_shared<TBitmap>();
  DownGlyph_ = std::make_shared<TBitmap>();
  IndexUpGlyph_ = std::make_shared<TBitmap>();
  IndexDownGlyph_ = std::make_shared<TBitmap>();
  UpGlyph_->Assign(S->UpGlyph_.get());
  DownGlyph_->Assign(S->DownGlyph_.get());
  IndexUpGlyph_->Assign(S->IndexUpGlyph_.get());
  IndexDownGlyph_->Assign(S->IndexDownGlyph_.get());
  InitSortDirection_ = S->InitSortDirection_;
  FixedCols_ = S->FixedCols_;
  NormalCellsOnly_ = S->NormalCellsOnly_;
  Row_ = S->Row_;
  UndoSort_ = S->UndoSort_;
  if (Grid_) Grid_->Invalidate();
}

void TSortSettings::SetShow(bool V) {
  Show_ = V;
  if (Grid_) Grid_->Invalidate();
}

void TSortSettings::SetRow(Integer V) {
  if (Grid_ && V >= Grid_->GetFixedRows()) throw Exception("Sort row should be smaller than number of fixed rows");
  Row_ = V;
}
