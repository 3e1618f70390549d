// Grouping: the rows sorted by one column become an outline, a header node before each run of
// equal values with the value as its text, the column itself taken out, and optionally a
// summary row after each group. Sub-grouping adds a level inside the groups. Both undo.
#include <algorithm>
#include <optional>
#include <unordered_set>
#include <vector>

#include "grid/AdvGrid.h"

namespace {

struct TUpdateBracket {
  TAdvStringGrid* G;
  explicit TUpdateBracket(TAdvStringGrid* AG) : G(AG) { G->BeginUpdate(); }
  ~TUpdateBracket() { G->EndUpdate(); }
};

// Totals are computed once at the end, not after every row the outline inserts or deletes.
struct TCalcPause {
  TFloatingFooter* F;
  bool Kept;
  explicit TCalcPause(TFloatingFooter* AF) : F(AF), Kept(AF->GetEnableCalculation()) {
    F->SetEnableCalculation(false);
  }
  ~TCalcPause() { F->SetEnableCalculation(Kept); }
};

// Gives every cell of the row the colours that are set (clNone is never applied).
void ColourRow(TAdvStringGrid* G, Integer ARow, TColor Color, TColor ColorTo, TColor TextColor) {
  if (Color != clNone) G->SetRowColor(ARow, Color);
  if (ColorTo != clNone) G->SetRowColorTo(ARow, ColorTo);
  if (TextColor != clNone) G->SetRowFontColor(ARow, TextColor);
}

// Merges the row from column ACol to the last column and colours that one cell.
void MergeRow(TAdvStringGrid* G, Integer ACol, Integer ARow, TColor Color, TColor ColorTo, TColor TextColor) {
  if (ACol >= G->GetColCount()) return;
  G->MergeCells(ACol, ARow, G->GetColCount() - ACol, 1);
  if (Color != clNone) G->SetColors(ACol, ARow, Color);
  if (ColorTo != clNone) G->SetColorsTo(ACol, ARow, ColorTo);
  if (TextColor != clNone) G->SetFontColors(ACol, ARow, TextColor);
}

// Takes the colours the row was given away again: only those the settings gave.
void UncolourRow(TAdvStringGrid* G, Integer ARow, TColor Color, TColor ColorTo) {
  if (Color != clNone) G->SetRowColor(ARow, clNone);
  if (ColorTo != clNone) G->SetRowColorTo(ARow, clNone);
}

// A group's header that grouping inserted; a node the user made on a record is a record. In a
// grid that is not grouped the user's nodes are the groups a sub-grouping goes inside.
bool IsGroupHeader(TAdvStringGrid* G, Integer ARow, bool Grouped = true) {
  return G->IsNode(ARow) && (!Grouped || G->GetGraphicObject(0, ARow)->GroupHeader);
}

// Every node stays open while sub-groups are built or taken apart, as grouping leaves them:
// opening one node at a time would close the groups still to be walked, and look at every row
// for each run.
class TAllNodesOpen {
 public:
  explicit TAllNodesOpen(TCellNode* AN) : N(AN), Was(AN->GetExpandOne()) { N->SetExpandOne(false); }
  ~TAllNodesOpen() { N->SetExpandOne(Was); }
  TAllNodesOpen(const TAllNodesOpen&) = delete;
  TAllNodesOpen& operator=(const TAllNodesOpen&) = delete;

 private:
  TCellNode* N;
  bool Was;
};

TCellGraphic* RowGraphic(TAdvStringGrid* G, Integer ARow) {
  return G->HasCellProperties(0, ARow) ? G->GetCellProperties(0, ARow)->GetGraphic() : nullptr;
}

// Column-0 properties made for the nodes' levels that hold nothing but the cell's defaults
// any more go, so that the rows are as they were before grouping.
void DropPlainNodeProperties(TAdvStringGrid* G, Integer ARow) {
  if (!G->HasCellProperties(0, ARow)) return;
  TCellProperties* P = G->GetCellProperties(0, ARow);
  if (P->NodeLevel != 0 || P->GetGraphic() || P->CellObject || P->Control || P->CalcObject || P->ReadOnly ||
      P->CellSpanX != -1 || P->CellSpanY != -1 || !P->IsBaseCell || P->GetCalcKind() != 0 || P->Editor != edNormal ||
      P->BorderWidth != 0 || P->BorderColor != clBlack || P->BrushStyle != bsSolid)
    return;
  TFont F;
  TBrush B;
  TColor ColorTo = clNone;
  TAlignment A = taLeftJustify;
  TVAlignment V = vtaTop;
  bool Wrap = G->GetCellWordWrapDefault();
  TCellGradientDirection D = GradientVertical;
  G->GetCellDefaults(0, ARow, &F, &B, ColorTo, A, V, Wrap, D);
  if (P->GetBrushColor() != B.GetColor() || P->GetBrushColorTo() != ColorTo || P->FontColor != F.GetColor() ||
      P->FontSize != F.GetSize() || P->FontName != F.GetName() || !(P->FontStyle == F.GetStyle()) ||
      P->GetAlignment() != A || P->GetVAlignment() != V || P->GetWordWrap() != Wrap || P->GradientDirection != D)
    return;
  G->FreeCellProperties(0, ARow);
}

void DropPlainNodeProperties(TAdvStringGrid* G) {
  for (Integer r = G->GetFixedRows(); r < G->GetRowCount(); ++r) DropPlainNodeProperties(G, r);
}


// Records out of view by a filter or a hide (not inside a contracted node's block) come back
// while the outline is built or taken apart, so that each is grouped and ungrouped by its own
// value, and go out of view again afterwards. They are known by their column-0 properties,
// which travel with their rows through the sort and the rows inserted and deleted.
class TOutOfView {
 public:
  explicit TOutOfView(TAdvStringGrid* AG) : G(AG) {
    const Integer Total = G->GetRowCount() + G->NumHiddenRows();
    std::vector<Integer> Out, Untested;
    if (G->NumHiddenRows())
      for (Integer s = 0; s < Total; ++s)
        if (G->IsHiddenRow(s)) {
          TCellProperties* P = G->NodeRowProperties(s, false);
          (P && P->OutByNode ? Untested : Out).push_back(s);
        }
    // Every node expanded, every row back (stored rows keep their places: a stored index is
    // now the displayed one).
    G->UnHideAllRows();
    for (Integer i = G->GetFixedRows(); i < G->GetRowCount(); ++i)
      if (G->IsNodeContracted(i)) G->GetGraphicObject(0, i)->CellBoolean = false;
    for (Integer s : Out) Props_.insert(G->GetCellProperties(0, s));
    if (G->GetFilterActive())
      for (Integer s : Untested) Untested_.insert(G->GetCellProperties(0, s));
  }
  // The rows of those records now, ascending, with the records a contracted node kept from the
  // filter that it rejects; before their plain properties are dropped.
  std::vector<Integer> Rows() const {
    std::vector<Integer> R;
    if (Props_.empty() && Untested_.empty()) return R;
    const Integer FR = G->GetFixedRows(), Last = G->GetRowCount() - G->GetFixedFooters();
    for (Integer r = 0; r < G->GetRowCount(); ++r)
      if (TCellProperties* P = G->GetRawObject(0, r))
        if (Props_.count(P) || (Untested_.count(P) && r >= FR && r < Last && !G->MatchFilter(r))) R.push_back(r);
    return R;
  }
  // Out of view again; the nodes over them keep them in their blocks.
  void Hide(const std::vector<Integer>& R) { G->HideRowList(R); }

 private:
  TAdvStringGrid* G;
  std::unordered_set<TCellProperties*> Props_, Untested_;
};

}  // namespace

void TAdvStringGrid::SetSummaryRow(Integer ARow) {
  TCellGraphic* G = CreateCellGraphic(0, DisplayRowOf(ARow));
  G->CellType = ctSummary;
  G->CellTag = -1;
}

// ---------------------------------------------------------------------------------------------
// Grouping

void TAdvStringGrid::GroupByColumn(Integer ACol) {
  // Column 0 carries the node glyphs: it cannot be the column taken out.
  if (ACol < std::max(1, TBaseGrid::GetFixedCols())) return;
  if (GroupCol_ != -1 || SubGroupCol_ != -1) RemoveGrouping();
  if (ACol >= GetColCount()) return;
  const Integer FR = TBaseGrid::GetFixedRows();
  if (GetRowCount() <= FR) return;
  TGrouping* Gr = Grouping_.get();
  {
    TMergeCheckHold CheckOnce(this);
    TUpdateBracket Update(this);
    TCalcPause Pause(FloatingFooter_.get());
    TOutOfView Out(this);
    GroupCol_ = ACol;
    GroupColWidth_ = GetColWidths(ACol);
    GroupHeaderTexts_.clear();
    GroupFooterTexts_.clear();
    for (Integer k = 0; k < FR; ++k) GroupHeaderTexts_.push_back(GetCells(ACol, k));
    for (Integer k = std::max(FR, GetRowCount() - FixedFooters_); k < GetRowCount(); ++k)
      GroupFooterTexts_.push_back(GetCells(ACol, k));
    // The header texts go where they end up in column 1 once the column is out.
    const Integer t = ACol == 1 ? 2 : 1;
    if (SortSettings_->GetAutoSortForGrouping()) {
      SortSettings_->SetColumn(ACol);
      SortByColumn(ACol);
    }
    // The areas an insertion cuts are split where it cuts them, so the keeper over the rows the
    // outline inserts has nothing left to look for: it only keeps each insertion's own from
    // looking at every merged cell of the grid.
    std::optional<TMergeKeeper> KeepMerges(std::in_place, this, false);
    auto InsertRow = [&](Integer At) {
      SplitAreasAboveRow(At);
      InsertRows(At, 1);
    };
    auto AddSummary = [&](Integer At) {
      InsertRow(At);
      SetSummaryRow(RealRowOf(At));
      if (!Gr->GetMergeSummary())
        ColourRow(this, At, Gr->GetSummaryColor(), Gr->GetSummaryColorTo(), Gr->GetSummaryTextColor());
    };
    // No group yet: the first row always opens one, whatever it holds.
    std::optional<std::string> Key;
    Integer h = -1, r = FR;
    // Closes the group whose header is h: the group before it gets its summary row in front of
    // h, then h becomes a node over its rows.
    auto CloseGroup = [&]() {
      if (h > FR && Gr->GetSummary()) {
        AddSummary(h);
        ++h;
        ++r;
      }
      AddNode(RealRowOf(h), r - h);
      GetGraphicObject(0, h)->GroupHeader = true;
    };
    while (r <= GetRowCount() - 1 - FixedFooters_) {
      const std::string v = GetCells(ACol, r);
      if (Key && v == *Key) {
        ++r;
        continue;
      }
      if (h != -1) CloseGroup();
      InsertRow(r);
      SetCells(t, r, v);
      if (!Gr->GetMergeHeader())
        ColourRow(this, r, Gr->GetHeaderColor(), Gr->GetHeaderColorTo(), Gr->GetHeaderTextColor());
      h = r;
      Key = v;
      r += 2;
    }
    if (h != -1) {
      CloseGroup();
      // The last group's summary row stands before the footers.
      if (Gr->GetSummary()) AddSummary(r);
    }
    KeepMerges.reset();
    RemoveCols(ACol, 1);
    if (Gr->GetMergeHeader() || Gr->GetMergeSummary()) {
      for (Integer k = FR; k < GetRowCount(); ++k) {
        if (IsNode(k)) {
          if (Gr->GetMergeHeader())
            MergeRow(this, 1, k, Gr->GetHeaderColor(), Gr->GetHeaderColorTo(), Gr->GetHeaderTextColor());
        } else if (IsSummaryRow(k) && Gr->GetMergeSummary()) {
          // Only summary rows: data rows and the footers keep their cells.
          MergeRow(this, 1, k, Gr->GetSummaryColor(), Gr->GetSummaryColorTo(), Gr->GetSummaryTextColor());
        }
      }
    }
    Out.Hide(Out.Rows());
    if (FR < GetRowCount()) SetRow(FR);
  }
  RecalcFooter(-1);
}

void TAdvStringGrid::RemoveGrouping() {
  // A sub-grouping inside the groups goes first, so that the groups stand as grouping left them.
  if (SubGroupCol_ != -1) RemoveSubGrouping(SubGroupCol_);
  if (GroupCol_ <= 0) return;
  TGrouping* Gr = Grouping_.get();
  {
    TMergeCheckHold CheckOnce(this);
    TUpdateBracket Update(this);
    TCalcPause Pause(FloatingFooter_.get());
    TOutOfView Out(this);
    const Integer t = GroupCol_ == 1 ? 2 : 1;
    const Integer FR = TBaseGrid::GetFixedRows();
    InsertCols(GroupCol_, 1);
    SetColWidths(GroupCol_, GroupColWidth_);
    for (size_t k = 0; k < GroupHeaderTexts_.size() && static_cast<Integer>(k) < FR; ++k)
      SetCells(GroupCol_, static_cast<Integer>(k), GroupHeaderTexts_[k]);
    // Footers counted from the last row: rows added or removed in between leave them the same.
    const Integer F = std::min<Integer>(static_cast<Integer>(GroupFooterTexts_.size()), FixedFooters_);
    for (Integer k = 0; k < F; ++k)
      SetCells(GroupCol_, GetRowCount() - F + k, GroupFooterTexts_[GroupFooterTexts_.size() - F + k]);
    std::string Text;
    Integer r = FR;
    // Each row's areas that reach beyond it are split before it goes, so that the keeper over the
    // rows taken out has nothing to look for, as in GroupByColumn.
    std::optional<TMergeKeeper> KeepMerges(std::in_place, this, false);
    while (r <= GetRowCount() - FixedFooters_ - 1) {
      if (!IsGroupHeader(this, r)) {
        SetCells(GroupCol_, r, Text);
        ++r;
        continue;
      }
      const Integer s = GetNodeSpan(r);
      const Integer Sum = r + s;
      if ((Gr->GetSummary() || Gr->GetMergeSummary()) && Sum < GetRowCount() && IsSummaryRow(Sum)) {
        SplitAreasAroundRows(Sum, Sum);
        if (Gr->GetMergeSummary()) SplitCells(1, Sum);
        else UncolourRow(this, Sum, Gr->GetSummaryColor(), Gr->GetSummaryColorTo());
        FreeCellProperties(0, Sum);
        DoDeleteRows(Sum, 1, true);
      }
      Text = GetCells(t, r);
      SplitAreasAroundRows(r, r);
      RemoveNode(RealRowOf(r));
      FreeCellProperties(0, r);
      if (Gr->GetMergeHeader()) SplitCells(1, r);
      else UncolourRow(this, r, Gr->GetHeaderColor(), Gr->GetHeaderColorTo());
      // An area of the application's reaching into the header row holds together by the
      // properties the clearing frees: it is split first.
      for (Integer c = 0; c < GetTotalColCount(); ++c)
        if (IsMergedCell(c, r)) SplitCells(c, r);
      ClearCellRange(0, r, GetTotalColCount() - 1, r);
      DoDeleteRows(r, 1, true);
    }
    KeepMerges.reset();
    GroupCol_ = -1;
    const std::vector<Integer> OutRows = Out.Rows();
    DropPlainNodeProperties(this);
    Out.Hide(OutRows);
  }
  RecalcFooter(-1);
  Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Sub-grouping

void TAdvStringGrid::SubGroupByColumn(Integer ACol) {
  if (ACol < std::max(1, TBaseGrid::GetFixedCols()) || ACol >= GetColCount()) return;
  if (SubGroupCol_ != -1) RemoveSubGrouping(SubGroupCol_);
  TGrouping* Gr = Grouping_.get();
  const Integer FR = TBaseGrid::GetFixedRows();
  {
    TMergeCheckHold CheckOnce(this);
    TUpdateBracket Update(this);
    TCalcPause Pause(FloatingFooter_.get());
    TOutOfView Out(this);
    TAllNodesOpen Open(CellNode_.get());
    SubGroupCol_ = ACol;
    const Integer t = ACol + 1;
    auto ColourHeader = [&](Integer Row) {
      if (Gr->GetMergeHeader())
        MergeRow(this, t, Row, Gr->GetHeaderColor(), Gr->GetHeaderColorTo(), Gr->GetHeaderTextColor());
      else
        ColourRow(this, Row, Gr->GetHeaderColor(), Gr->GetHeaderColorTo(), Gr->GetHeaderTextColor());
    };
    // A record's own value, also where a merged area covers its cell (the area's text is that of
    // its first cell, which the run empties below); and its own cell emptied.
    auto ValueOf = [&](Integer Row) {
      if (!IsCoveredCell(ACol, Row)) return GetCells(ACol, Row);
      std::string V = GetRawCell(ACol, Row);
      GetDisplText(ACol, Row, V);
      return V;
    };
    // Each run of equal values inside a group gets a header row of its own, inside the group;
    // group headers and summary rows end a run. Every row is compared, the last one too.
    std::optional<std::string> Key;
    Integer h = -1, r = FR;
    bool Any = false;
    // One keeper over the rows inserted, as in GroupByColumn.
    std::optional<TMergeKeeper> KeepMerges(std::in_place, this, false);
    auto CloseRun = [&](Integer End) {
      if (h == -1) return;
      AddNode(RealRowOf(h), End - h);
      GetGraphicObject(0, h)->CellTag = ACol;
      h = -1;
    };
    while (r <= GetRowCount() - 1 - FixedFooters_) {
      if (IsGroupHeader(this, r, GroupCol_ != -1) || IsSummaryRow(r)) {
        CloseRun(r);
        Key.reset();
        ++r;
        continue;
      }
      const std::string v = ValueOf(r);
      if (!Key || v != *Key) {
        CloseRun(r);
        SplitAreasAboveRow(r);
        InsertNodeChildRow(RealRowOf(r), 0);
        Any = true;
        SetCells(t, r, v);
        ColourHeader(r);
        h = r;
        Key = v;
        ++r;
      }
      // The value stands in the run's header; RemoveSubGrouping writes it back.
      PutOwnCell(ACol, r, std::string());
      ++r;
    }
    CloseRun(r);
    if (Gr->GetSummary() && Any) {
      SplitAreasAboveRow(r);
      InsertRows(r, 1);
      SetSummaryRow(RealRowOf(r));
      GetGraphicObject(0, r)->CellTag = ACol;
      if (Gr->GetMergeSummary())
        MergeRow(this, t, r, Gr->GetSummaryColor(), Gr->GetSummaryColorTo(), Gr->GetSummaryTextColor());
      else
        ColourRow(this, r, Gr->GetSummaryColor(), Gr->GetSummaryColorTo(), Gr->GetSummaryTextColor());
    }
    KeepMerges.reset();
    Out.Hide(Out.Rows());
    if (FR < GetRowCount()) SetRow(FR);
  }
  RecalcFooter(-1);
}

void TAdvStringGrid::RemoveSubGrouping(Integer ACol) {
  // Only the column that is sub-grouped: any other would have its cells overwritten.
  if (ACol < 0 || ACol != SubGroupCol_) return;
  {
    TMergeCheckHold CheckOnce(this);
    TUpdateBracket Update(this);
    TCalcPause Pause(FloatingFooter_.get());
    TOutOfView Out(this);
    TAllNodesOpen Open(CellNode_.get());
    std::string Text;
    Integer r = TBaseGrid::GetFixedRows();
    while (r <= GetRowCount() - FixedFooters_ - 1) {
      TCellGraphic* G = RowGraphic(this, r);
      if (IsNode(r) && G->CellTag == ACol) {
        Text = GetCells(ACol + 1, r);
        RemoveNode(RealRowOf(r));
        RemoveNodeChildRow(RealRowOf(r));
      } else if (IsGroupHeader(this, r, GroupCol_ != -1)) {
        ++r;
      } else if (IsSummaryRow(r)) {
        // The sub-grouping's own summary row goes; the groups' ones stay.
        if (G->CellTag == ACol) RemoveNodeChildRow(RealRowOf(r));
        else ++r;
      } else {
        PutOwnCell(ACol, r, Text);
        ++r;
      }
    }
    SubGroupCol_ = -1;
    const std::vector<Integer> OutRows = Out.Rows();
    DropPlainNodeProperties(this);
    Out.Hide(OutRows);
  }
  RecalcFooter(-1);
  Invalidate();
}
