// Sorting rows by one column, by the sort index list, and back to the original order. The
// order is computed first on a row index (a stable library sort, nothing moves while the
// compares run), then applied through SwapRows so every row keeps its texts, properties,
// height and flags. An exception from an event handler therefore leaves the grid untouched.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <numeric>
#include <vector>

#include "grid/AdvGrid.h"
#include "grid/AdvGridInputSupport.h"
#include "grid/AdvUtil.h"
#include "htmltext/MiniHtmlUtils.h"

// Texts, resolved styles and numbers of the columns a sort reads, filled lazily per column
// and per row. Rows stand still while it lives, so row numbers stay valid keys.
struct TAdvStringGrid::TSortCache {
  struct TColumn {
    bool Built = false;
    TSortStyle Style = ssAutomatic;
    std::string Prefix, Suffix;
    std::vector<std::string> Text;
    std::vector<Byte> Auto;  // resolved automatic style per row; 255: not yet
    std::vector<Byte> NumState;  // 0: not yet, 1: converted
    std::vector<Extended> Num;
  };
  std::vector<TColumn> Cols;
};

namespace {

Integer Sign(Integer V) { return V > 0 ? 1 : (V < 0 ? -1 : 0); }

bool IsNumberKind(Byte K) { return K == nkInteger || K == nkFloat || K == nkENotation; }

bool IsDigitAt(const std::string& S, size_t I) {
  return I < S.size() && std::isdigit(static_cast<unsigned char>(S[I]));
}

// The style a cell's own text suggests.
TSortStyle AutoStyleOf(const std::string& T, bool CheckCell) {
  if (CheckCell) return ssCheckBox;
  if (IsNumberKind(ClassifyNumberText(T))) return ssNumeric;
  const size_t D = T.find(FormatSettings.DateSeparator);
  if ((D == 1 || D == 2) && D + 1 < T.size()) {
    if (!IsDigitAt(T, D - 1) || !IsDigitAt(T, D + 1)) return ssAlphabetic;
    return T.find(FormatSettings.TimeSeparator) != std::string::npos ? ssDateTime : ssDate;
  }
  const size_t M = T.find(FormatSettings.TimeSeparator);
  if ((M == 1 || M == 2) && M + 1 < T.size() && IsDigitAt(T, M - 1) && IsDigitAt(T, M + 1)) return ssTime;
  return ssAlphabetic;
}

// The number a numeric or financial cell stands for; a text that does not convert counts as 0.
Extended NumberOf(std::string T, const std::string& Prefix, const std::string& Suffix, bool Financial) {
  size_t P;
  if (!Prefix.empty() && (P = T.find(Prefix)) != std::string::npos) T.erase(P, Prefix.size());
  if (!Suffix.empty() && (P = T.find(Suffix)) != std::string::npos) T.erase(P, Suffix.size());
  if (Financial) T.erase(std::remove(T.begin(), T.end(), FormatSettings.ThousandSeparator), T.end());
  if (FormatSettings.DecimalSeparator != '.' && (P = T.find(FormatSettings.DecimalSeparator)) != std::string::npos)
    T[P] = '.';
  const char* B = T.c_str();
  while (*B == ' ') ++B;
  if (!*B) return 0;
  char* E = nullptr;
  const Extended V = std::strtold(B, &E);
  while (E && *E == ' ') ++E;
  if (!E || *E || E == B) return 0;
  for (const char* Q = B; Q < E; ++Q)  // no hex, infinities or NaN
    if (!std::isdigit(static_cast<unsigned char>(*Q)) && !std::strchr("+-.eE", *Q)) return 0;
  return V;
}

Integer CompareNoCase(const std::string& A, const std::string& B) {
  const size_t N = std::min(A.size(), B.size());
  for (size_t i = 0; i < N; ++i) {
    const unsigned char X = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(A[i])));
    const unsigned char Y = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(B[i])));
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

Integer CompareWideNoCase(const WideString& A, const WideString& B) {
  const size_t N = std::min(A.size(), B.size());
  for (size_t i = 0; i < N; ++i) {
    const auto X = std::towupper(static_cast<wint_t>(A[i])), Y = std::towupper(static_cast<wint_t>(B[i]));
    if (X != Y) return X < Y ? -1 : 1;
  }
  return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

}  // namespace

Integer TAdvStringGrid::CompareCells(Integer ACol, Integer ARow1, Integer ARow2, TSortDirection Direction) {
  TSortStyle Style;
  std::string OwnPrefix, OwnSuffix, Own1, Own2;
  const std::string *T1 = &Own1, *T2 = &Own2, *PrefixP = &OwnPrefix, *SuffixP = &OwnSuffix;
  TSortCache::TColumn* C = nullptr;
  if (SortCache_ && ACol >= 0 && ACol < static_cast<Integer>(SortCache_->Cols.size())) {
    C = &SortCache_->Cols[static_cast<size_t>(ACol)];
    if (!C->Built) {
      // The style belongs to the column, so the application is asked once per sort.
      C->Style = SortSettings_->GetAutoFormat() ? ssAutomatic : ssAlphabetic;
      GetFormat(ACol, C->Style, C->Prefix, C->Suffix);
      const size_t N = static_cast<size_t>(GetRowCount());
      C->Text.resize(N);
      for (size_t R = 0; R < N; ++R) C->Text[R] = GetCells(ACol, static_cast<Integer>(R));
      C->Auto.assign(N, 255);
      C->NumState.assign(N, 0);
      C->Num.assign(N, 0);
      C->Built = true;
    }
    Style = C->Style;
    PrefixP = &C->Prefix;
    SuffixP = &C->Suffix;
    T1 = &C->Text[static_cast<size_t>(ARow1)];
    T2 = &C->Text[static_cast<size_t>(ARow2)];
  } else {
    Style = SortSettings_->GetAutoFormat() ? ssAutomatic : ssAlphabetic;
    GetFormat(ACol, Style, OwnPrefix, OwnSuffix);
    Own1 = GetCells(ACol, ARow1);
    Own2 = GetCells(ACol, ARow2);
  }

  if (Style == ssAutomatic) {
    Byte* Memo = C ? &C->Auto[static_cast<size_t>(ARow1)] : nullptr;
    if (Memo && *Memo != 255) Style = static_cast<TSortStyle>(*Memo);
    else {
      TCellType CT = ctEmpty;
      const bool Check = GetCellType(ACol, ARow1, CT) && IsCheckKind(CT);
      Style = AutoStyleOf(*T1, Check);
      if (Memo) *Memo = static_cast<Byte>(Style);
    }
  }
  if (Style == ssAlphaNumeric || Style == ssAlphaNumericNoCase) {
    if (IsNumberKind(ClassifyNumberText(*T1)) && IsNumberKind(ClassifyNumberText(*T2))) Style = ssNumeric;
    else Style = Style == ssAlphaNumeric ? ssAlphabetic : ssAlphaNoCase;
  }

  Integer Res = 1;
  switch (Style) {
    case ssNumeric:
    case ssFinancial: {
      auto Num = [&](Integer Row, const std::string& T) {
        if (C && C->NumState[static_cast<size_t>(Row)]) return C->Num[static_cast<size_t>(Row)];
        const Extended V = NumberOf(T, *PrefixP, *SuffixP, Style == ssFinancial);
        if (C) C->NumState[static_cast<size_t>(Row)] = 1, C->Num[static_cast<size_t>(Row)] = V;
        return V;
      };
      const Extended A = Num(ARow1, *T1), B = Num(ARow2, *T2);
      Res = A < B ? -1 : (A > B ? 1 : 0);
      break;
    }
    case ssDate:
    case ssShortDateEU:
    case ssShortDateUS:
    case ssDateTime:
    case ssTime: {
      const TDateTime A = DateOf(Style, *T1), B = DateOf(Style, *T2);
      Res = A < B ? -1 : (A > B ? 1 : 0);
      break;
    }
    case ssAlphaNoCase: Res = CompareNoCase(*T1, *T2); break;
    case ssCustom:
      Res = 0;
      if (OnCustomCompare) OnCustomCompare(this, *T1, *T2, Res);
      break;
    case ssRaw:
      Res = 0;
      if (OnRawCompare) OnRawCompare(this, ACol, ARow1, ARow2, Res);
      break;
    case ssAnsiAlphaCase: Res = Sign(std::strcoll(T1->c_str(), T2->c_str())); break;
    case ssAnsiAlphaNoCase: Res = Sign(std::strcoll(AnsiUpperCase(*T1).c_str(), AnsiUpperCase(*T2).c_str())); break;
    case ssHTML: Res = Sign(StripMiniHtml(*T1).compare(StripMiniHtml(*T2))); break;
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
    case ssUnicode: Res = CompareWideNoCase(GetWideCells(ACol, ARow1), GetWideCells(ACol, ARow2)); break;
    default: Res = Sign(T1->compare(*T2)); break;
  }
  Res = Sign(Res);

  if (SortSettings_->GetIgnoreBlanks() && T1->empty() != T2->empty()) {
    const bool Last = SortSettings_->GetBlankPos() == blLast;
    Res = T1->empty() == Last ? 1 : -1;
    if (Direction == sdDescending) Res = -Res;
  }
  return Res;
}

Integer TAdvStringGrid::CompareRows(Integer ACol, Integer ARow1, Integer ARow2) {
  for (;;) {
    const Integer R = CompareCells(ACol, ARow1, ARow2, SortSettings_->GetDirection());
    if (R != 0 || !SortSettings_->GetFull() || ACol >= GetColCount() - 1) return R;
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
  OriginalOrder_.resize(static_cast<size_t>(GetRowCount()));
  std::iota(OriginalOrder_.begin(), OriginalOrder_.end(), 0);
}

namespace {

// Moves the rows of Lo.. so that position Lo + k holds the row that was at Order[k], with at
// most one SwapRows per row.
void ApplyRowOrder(TAdvStringGrid* G, Integer Lo, const std::vector<Integer>& Order) {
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

void TAdvStringGrid::SortRowSpan(Integer Lo, Integer Hi, bool Indexed, Integer ACol) {
  if (Hi <= Lo) return;
  std::vector<Integer> Order(static_cast<size_t>(Hi - Lo + 1));
  std::iota(Order.begin(), Order.end(), Lo);
  {
    TSortCache Cache;
    Cache.Cols.resize(static_cast<size_t>(GetColCount()));
    TSortCache* Outer = SortCache_;
    SortCache_ = &Cache;
    struct TRestore {
      TSortCache*& Slot;
      TSortCache* Old;
      ~TRestore() { Slot = Old; }
    } Restore{SortCache_, Outer};
    const Integer Sgn = SortSettings_->GetDirection() == sdDescending ? -1 : 1;
    if (Indexed)
      std::stable_sort(Order.begin(), Order.end(), [&](Integer A, Integer B) { return CompareRowsIndexed(0, A, B) < 0; });
    else
      std::stable_sort(Order.begin(), Order.end(), [&](Integer A, Integer B) { return Sgn * CompareRows(ACol, A, B) < 0; });
  }
  ApplyRowOrder(this, Lo, Order);
}

namespace {

void SortNormalRows(TAdvStringGrid* G, bool Indexed, Integer ACol) {
  TSortSettings* S = G->GetSortSettings();
  const Integer Remembered = G->GetRow();
  const bool MoveRow = G->GetNavigation()->GetMoveRowOnSort();
  Integer Target = Remembered;
  {
    TColumnZeroKeeper Keep(G, S->GetNormalCellsOnly() && G->GetFixedCols() > 0);
    TUpdateBracket Update(G, true);
    G->SortCurrentRow = Remembered;
    struct TForget {
      TAdvStringGrid* G;
      ~TForget() { G->SortCurrentRow = -1; }
    } Forget{G};
    G->SortRowSpan(G->GetFixedRows(), G->GetRowCount() - G->GetFixedFooters() - 1, Indexed, ACol);
    if (MoveRow) Target = G->SortCurrentRow;
  }
  // The current row follows its data, or keeps its index; the editor is not reopened for it.
  const bool Shown = G->GetEditorShown();
  G->SetEditorShown(false);
  if (Target >= G->GetFixedRows() && Target < G->GetRowCount() && Target != G->GetRow()) G->SetRow(Target);
  G->SetEditorShown(Shown);
  if (!Indexed && !MoveRow && G->OnRowUpdate) G->OnRowUpdate(G, Remembered, G->GetRow());
}

}  // namespace

void TAdvStringGrid::SortByColumn(Integer ACol) {
  // A column that does not exist sorts nothing.
  if (ACol < 0 || ACol >= GetColCount()) return;
  SortSettings_->SetColumn(ACol);
  if (OriginalOrder_.size() != static_cast<size_t>(GetRowCount())) InitOriginalOrder();
  SortIndexes_.clear();
  SortNormalRows(this, false, ACol);
}

void TAdvStringGrid::SortByIndexes() {
  if (SortIndexes_.empty()) throw EAdvGridError("No indexes specified for indexed sort");
  for (Cardinal E : SortIndexes_)
    if (static_cast<Integer>(E & 0x7FFFFFFFu) >= GetColCount()) return;
  if (OriginalOrder_.size() != static_cast<size_t>(GetRowCount())) InitOriginalOrder();
  SortNormalRows(this, true, -1);
}

void TAdvStringGrid::RestoreOriginalOrder() {
  // Rows added since the last sort have no recorded place: only the recorded rows go back.
  const Integer N = std::min<Integer>(GetRowCount(), static_cast<Integer>(OriginalOrder_.size()));
  if (N < 2) return;
  const std::vector<Integer> Work(OriginalOrder_.begin(), OriginalOrder_.begin() + N);
  std::vector<Integer> Order(static_cast<size_t>(N));
  std::iota(Order.begin(), Order.end(), 0);
  std::stable_sort(Order.begin(), Order.end(),
                   [&](Integer A, Integer B) { return Work[static_cast<size_t>(A)] < Work[static_cast<size_t>(B)]; });
  TColumnZeroKeeper Keep(this, SortSettings_->GetNormalCellsOnly() && GetFixedCols() > 0);
  TUpdateBracket Update(this, true);
  ApplyRowOrder(this, 0, Order);
}
