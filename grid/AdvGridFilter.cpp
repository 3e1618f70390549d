// Row filtering: the filter conditions, the verdict of one row, hiding the rows that fail and
// showing them again.
#include "grid/AdvGrid.h"
#include "grid/AdvUtil.h"

#include <typeinfo>

void TFilterData::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TFilterData*>(Source);
  if (!S) return;
  Column_ = S->Column_;
  Condition_ = S->Condition_;
  CaseSensitive_ = S->CaseSensitive_;
  Data_ = S->Data_;
  Prefix_ = S->Prefix_;
  Suffix_ = S->Suffix_;
  Operation_ = S->Operation_;
}

TFilter::TFilter(TAdvStringGrid* AGrid) : TCollection(ItemsOf<TFilterData>(), AGrid), Grid_(AGrid) {}

bool TAdvStringGrid::MatchFilter(Integer ARow) {
  bool Verdict = true;
  // Without a display-text handler the stored text is the text tested: it is read in place.
  const bool NoDisplay = !OnGetDisplText && !OnGetDisplWideText && typeid(*this) == typeid(TAdvStringGrid);
  for (Integer i = 0; i < Filter_->GetCount(); ++i) {
    TFilterData* F = Filter_->GetItems(i);
    // 1.
    const Integer C = F->GetColumn();
    std::string Text;
    // The stored text, while it is read where it is.
    std::string_view Stored;
    bool InPlace = false;
    const TFilterCells Data = F->GetData();
    if ((Data == fcNormal || (Data == fcVirtual && NoDisplay)) && C >= 0 && C < GetColCount() && ARow >= 0 &&
        ARow < GetRowCount()) {
      const TRowRef* R = StoredRow(StoredRowOf(ARow));
      if (!R || C >= R->Size)
        InPlace = true;
      else if (Data == fcNormal || !RowObject(*R, C))  // a merged cell reads its base cell
        Stored = R->Cells[C].Text.View(), InPlace = true;
    }
    if (!InPlace) switch (Data) {
        case fcVirtual: Text = GetCells(C, ARow); break;
        case fcNormal: Text = GetRawCell(C, ARow); break;
        case fcStripHTML: Text = GetStrippedCell(C, ARow); break;
        case fcCalculated: Text = GetCalcCellText(C, ARow); break;
      }
    // 2. Only a text that begins with the wide marker is wide: "|\" further on is plain text.
    const std::string_view In = InPlace ? Stored : std::string_view(Text);
    const std::string& Prefix = F->GetPrefix();
    const std::string& Suffix = F->GetSuffix();
    const bool Wide = In.size() >= 2 && In[0] == '|' && In[1] == '\\';
    if (InPlace && (Wide || !Prefix.empty() || !Suffix.empty())) Text = Stored, InPlace = false;
    if (Wide) Text = UTF8Encode(DecodeWideCellText(Text));
    // 3.
    if (!Prefix.empty() && Text.compare(0, Prefix.size(), Prefix) == 0) Text.erase(0, Prefix.size());
    if (!Suffix.empty() && Text.size() >= Suffix.size()) {
      const size_t At = Text.find(Suffix);
      if (At != std::string::npos && At == Text.size() - Suffix.size()) Text.erase(At);
    }
    // 4. A malformed condition fails the row instead of stopping the filter.
    bool D;
    try {
      D = MatchFilterCondition(F->GetCondition(), InPlace ? std::string(Stored) : Text, F->GetCaseSensitive());
    } catch (const std::exception&) {
      D = false;
    }
    // 5.
    switch (F->GetOperation()) {
      case foSHORT:
        Verdict = D;
        if (!D) return false;
        break;
      case foNONE: Verdict = D; break;
      case foAND: Verdict = Verdict && D; break;
      case foXOR: Verdict = Verdict != D; break;
      case foOR: Verdict = Verdict || D; break;
    }
  }
  return Verdict;
}

void TAdvStringGrid::ApplyFilter() {
  const Integer FR = TBaseGrid::GetFixedRows();
  const Integer End = GetRowCount() - FixedFooters_;
  const Integer N = End - FR;
  // The verdict reads displayed rows; the hidden-row store takes real ones, so rows hidden
  // already (contracted nodes) do not shift the list.
  std::vector<Integer> Failing;
  for (Integer r = FR; r < End; ++r) {
    if (!MatchFilter(r)) Failing.push_back(RealRowOf(r));
    if (OnFilterProgress && N > 0) OnFilterProgress(this, static_cast<short>(Round((r - FR + 1) * 100.0 / N)));
  }
  HideRowList(Failing);
  if (OnFilterProgress) OnFilterProgress(this, 100);
}

void TAdvStringGrid::SetFilterActive(bool V) {
  if (V != FilterActive_) {
    FilterActive_ = V;
    if (V) {
      FilterFixedRows_ = GetFixedRows();
      BeginUpdate();
      try {
        ApplyFilter();
      } catch (...) {
        EndUpdate();
        throw;
      }
      EndUpdate();
      SelectionHidden_ = false;
    } else {
      UnHideAllRows();
      if (GetFixedRows() != FilterFixedRows_) SetFixedRows(FilterFixedRows_);
      if (SelectionHidden_) UnHideSelection();
    }
  }
  RecalcFooter(-1);
}
