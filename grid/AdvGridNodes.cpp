// Nodes: rows whose column-0 graphic heads a block of rows that contracting hides and
// expanding shows again, nested to any level, with the settings of their glyphs and tree lines.
#include <algorithm>
#include <vector>

#include "grid/AdvGrid.h"

// ---------------------------------------------------------------------------------------------
// TCellNode

TCellNode::TCellNode(TAdvStringGrid* AGrid)
    : Grid_(AGrid), ExpandGlyph_(std::make_unique<TBitmap>()), ContractGlyph_(std::make_unique<TBitmap>()) {}
TCellNode::~TCellNode() = default;

void TCellNode::Repaint() {
  if (Grid_) Grid_->Invalidate();
}

void TCellNode::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TCellNode*>(Source);
  if (!S) return;
  Color_ = S->Color_;
  NodeColor_ = S->NodeColor_;
  NodeType_ = S->NodeType_;
  ExpandOne_ = S->ExpandOne_;
  ExpandGlyph_->Assign(S->ExpandGlyph_.get());
  ContractGlyph_->Assign(S->ContractGlyph_.get());
  ShowTree_ = S->ShowTree_;
  ShowTreeFull_ = S->ShowTreeFull_;
  NodeIndent_ = S->NodeIndent_;
  TreeColor_ = S->TreeColor_;
}

void TCellNode::SetNodeType(AdvGrid::TNodeType V) {
  if (NodeType_ == V) return;
  NodeType_ = V;
  Repaint();
}
void TCellNode::SetShowTree(bool V) {
  if (ShowTree_ == V) return;
  ShowTree_ = V;
  Repaint();
}
void TCellNode::SetShowTreeFull(bool V) {
  if (ShowTreeFull_ == V) return;
  ShowTreeFull_ = V;
  Repaint();
}
void TCellNode::SetNodeIndent(Integer V) {
  if (NodeIndent_ == V) return;
  NodeIndent_ = V;
  Repaint();
}
void TCellNode::SetTreeColor(TColor V) {
  if (TreeColor_ == V) return;
  TreeColor_ = V;
  Repaint();
}

// ---------------------------------------------------------------------------------------------
// Node queries

bool TAdvStringGrid::IsNode(Integer ARow) {
  if (ARow < 0) return false;
  TCellGraphic* G = GetGraphicObject(0, ARow);
  return G && G->CellType == ctNode;
}

bool TAdvStringGrid::IsSummaryRow(Integer ARow) {
  if (ARow < 0) return false;
  TCellGraphic* G = GetGraphicObject(0, ARow);
  return G && G->CellType == ctSummary;
}

Integer TAdvStringGrid::GetNodeLineKind(Integer ARow) {
  if (IsNode(ARow)) return 0;
  if (ARow >= GetRowCount() - FixedFooters_ - 1) return 1;
  TCellProperties* Next = GetRawObject(0, ARow + 1);
  TCellProperties* This = GetRawObject(0, ARow);
  if (Next && Next->NodeLevel >= (This ? This->NodeLevel : 0)) return 2;
  return 1;
}

bool TAdvStringGrid::IsNodeContracted(Integer ARow) {
  TCellGraphic* G = ARow >= 0 ? GetGraphicObject(0, ARow) : nullptr;
  return G && G->CellType == ctNode && G->CellBoolean;
}

Integer TAdvStringGrid::GetNodeLevel(Integer ARow) {
  if (!IsNode(ARow)) return -1;
  return GetRawObject(0, ARow)->NodeLevel;
}

Integer TAdvStringGrid::GetNodeSpan(Integer ARow) { return IsNode(ARow) ? GetGraphicObject(0, ARow)->CellIndex : -1; }

void TAdvStringGrid::AddNodeSpan(Integer ARow, Integer Amount) {
  if (IsNode(ARow)) GetGraphicObject(0, ARow)->CellIndex += Amount;
}

// ---------------------------------------------------------------------------------------------
// Adding and removing nodes

// A node's span counts the real rows of its block, rows out of view included: a filter or a
// hide changes what the block shows, not which records it holds.
Integer TAdvStringGrid::NodeBlockEnd(Integer ARow) {
  const Integer Total = GetRowCount() + NumHiddenRows();
  const Integer Span = GetNodeSpan(ARow);
  if (Span > 0) return std::min(RealRowOf(ARow) + Span, Total);
  // Up to the next node row in view.
  for (Integer k = ARow + 1; k < GetRowCount(); ++k)
    if (IsNode(k)) return RealRowOf(k);
  return Total;
}

TCellProperties* TAdvStringGrid::NodeRowProperties(Integer ARealRow, bool Create) {
  if (!IsHiddenRow(ARealRow)) {
    const Integer D = DisplayRowOf(ARealRow);
    return Create ? GetCellProperties(0, D) : GetRawObject(0, D);
  }
  const TRowRef* R = StoredRow(ARealRow);
  auto* P = R ? static_cast<TCellProperties*>(RowObject(*R, 0)) : nullptr;
  if (P || !Create) return P;
  P = new TCellProperties(this, 0, ARealRow);
  SetStoredObject(0, ARealRow, P);
  R = StoredRow(ARealRow);
  if (!R || RowObject(*R, 0) != P) {
    // A row out of view that never held anything has no storage to keep them in.
    delete P;
    return nullptr;
  }
  SetDefaultProperties(P, 0, DisplayRowOf(ARealRow));
  return P;
}

void TAdvStringGrid::HideNodeRows(const std::vector<Integer>& Rows) {
  for (Integer s : Rows) GetCellProperties(0, DisplayRowOf(s))->OutByNode = true;
  HideRealRowList(Rows);
}

void TAdvStringGrid::ShowNodeRows(Integer RealFrom, Integer RealTo) {
  std::vector<Integer> Rows;
  for (Integer s = RealFrom; s < RealTo; ++s)
    if (IsHiddenRow(s))
      if (TCellProperties* P = NodeRowProperties(s, false); P && P->OutByNode) Rows.push_back(s);
  if (Rows.empty()) return;
  UnHideRowList(Rows);
  // Rows contracted before the filter came on were never tested: those it rejects stay out.
  if (!FilterActive_) return;
  const Integer FR = TBaseGrid::GetFixedRows(), Last = GetRowCount() - FixedFooters_;
  std::vector<Integer> Failing;
  for (Integer s : Rows)
    if (const Integer d = DisplayRowOf(s); d >= FR && d < Last && !MatchFilter(d)) Failing.push_back(s);
  HideRowList(Failing);
}

// The node operations take real rows. One out of view is no row in view: the row shown in its
// place is another one, left as it is.
void TAdvStringGrid::AddNode(Integer ARow, Integer Span) {
  if (IsHiddenRow(ARow)) return;
  const Integer r = DisplayRowOf(ARow);
  const Integer R = RealRowOf(r);
  // Rows that do not exist yet are no children: rows added later would come indented.
  Span = std::max(0, std::min(Span, GetRowCount() + NumHiddenRows() - R));
  TCellGraphic* G = CreateCellGraphic(0, r);
  G->CellType = ctNode;
  G->CellBoolean = false;
  G->CellIndex = Span;
  G->CellHAlign = haBeforeText;
  G->CellVAlign = vaCenter;
  G->CellTag = -1;
  for (Integer s = R; s < R + Span; ++s)
    if (TCellProperties* P = NodeRowProperties(s, true)) P->NodeLevel += 1;
  if (NodeCount_ == 0) RepaintCol(0);
  ++NodeCount_;
  if (GetCol() == 0 && GetColCount() > 1) SetCol(1);
}

void TAdvStringGrid::RemoveNode(Integer ARow) {
  if (IsHiddenRow(ARow)) return;
  const Integer r = DisplayRowOf(ARow);
  if (!IsNode(r)) return;
  ShowNodeBlock(RealRowOf(r));
  const Integer R = RealRowOf(r), Span = GetNodeSpan(r);
  for (Integer s = R; s < R + Span && s < GetRowCount() + NumHiddenRows(); ++s)
    if (TCellProperties* P = NodeRowProperties(s, false)) P->NodeLevel = std::max(0, P->NodeLevel - 1);
  RemoveCellGraphicOfType(0, r, ctNode);
  NodeCount_ = std::max(0, NodeCount_ - 1);
}

void TAdvStringGrid::RemoveAllNodes() {
  Integer i = 0;
  while (i < GetRowCount()) {
    if (!IsNode(i)) {
      ++i;
      continue;
    }
    // Expanding one node at a time: ExpandOne would contract the others while the walk runs.
    ShowNodeBlock(RealRowOf(i));
    const Integer R = RealRowOf(i), Span = GetNodeSpan(i);
    for (Integer s = R; s < R + Span && s < GetRowCount() + NumHiddenRows(); ++s)
      if (TCellProperties* P = NodeRowProperties(s, false)) P->NodeLevel = 0;
    RemoveCellGraphicOfType(0, i, ctNode);
    NodeCount_ = std::max(0, NodeCount_ - 1);
    i = Span > 0 ? std::max(i + 1, DisplayRowOf(R + Span)) : i + 1;
  }
}

// ---------------------------------------------------------------------------------------------
// Expanding and contracting

void TAdvStringGrid::ShowNodeBlock(Integer ARow) {
  if (IsHiddenRow(ARow)) return;
  const Integer r = DisplayRowOf(ARow);
  if (!IsNode(r) || !IsNodeContracted(r)) return;
  GetGraphicObject(0, r)->CellBoolean = false;
  const Integer R = RealRowOf(r), End = NodeBlockEnd(r);
  const Integer SavedTop = GetTopRow(), SavedRow = GetRow();
  const bool RowSelect = GetOptions().Contains(goRowSelect);
  if (RowSelect) SetOptions(GetOptions() - TGridOptions{goRowSelect});
  const bool Bracket = GetUpdateCount() == 0;
  if (Bracket) BeginUpdate();
  ShowNodeRows(R + 1, End);
  if (RowSelect) {
    SetOptions(GetOptions() + TGridOptions{goRowSelect});
    if (SavedRow < GetRowCount()) SetRow(SavedRow);
    if (SavedTop < GetRowCount()) SetTopRow(SavedTop);
  }
  if (Bracket) EndUpdate();
  RecalcFooter(-1);
}

void TAdvStringGrid::ExpandNode(Integer ARow) {
  if (IsHiddenRow(ARow)) return;
  if (CellNode_->GetExpandOne()) {
    const Integer Count = GetRowCount();
    for (Integer i = GetFixedRows(); i < Count && i < GetRowCount(); ++i)
      if (IsNode(i) && !IsNodeContracted(i) && RealRowOf(i) != ARow) ContractNode(RealRowOf(i));
  }
  ShowNodeBlock(ARow);
}

void TAdvStringGrid::ContractNode(Integer ARow) {
  if (IsHiddenRow(ARow)) return;
  HideCellEditor();
  const Integer r = DisplayRowOf(ARow);
  if (!IsNode(r) || IsNodeContracted(r)) return;
  GetGraphicObject(0, r)->CellBoolean = true;
  // The rows of the block still in view go; a contracted node inside goes with its hidden block
  // and counts as expanded, so that expanding this node later shows the whole block.
  const Integer End = NodeBlockEnd(r);
  std::vector<Integer> Rows;
  for (Integer d = r + 1; d < GetRowCount() && RealRowOf(d) < End; ++d) {
    if (IsNodeContracted(d)) {
      GetGraphicObject(0, d)->CellBoolean = false;
      if (TControl* Ctl = GetCellControl(1, d + 1)) Ctl->SetVisible(false);
    }
    Rows.push_back(RealRowOf(d));
  }
  HideNodeRows(Rows);
  RecalcFooter(-1);
}

void TAdvStringGrid::ExpandAllNodes() {
  BeginUpdate();
  ShowNodeRows(0, GetRowCount() + NumHiddenRows());
  for (Integer i = GetFixedRows(); i < GetRowCount(); ++i)
    if (IsNode(i)) GetGraphicObject(0, i)->CellBoolean = false;
  EndUpdate();
  RecalcFooter(-1);
}

void TAdvStringGrid::ContractAllNodes() {
  BeginUpdate();
  ExpandAllNodes();
  std::vector<Integer> Rows;
  Integer a = GetFixedRows();
  while (a < GetRowCount()) {
    if (!IsNode(a)) {
      ++a;
      continue;
    }
    GetGraphicObject(0, a)->CellBoolean = true;
    const Integer End = NodeBlockEnd(a);
    Integer k = a + 1;
    for (; k < GetRowCount() && RealRowOf(k) < End; ++k) Rows.push_back(RealRowOf(k));
    // Up to the next node, as contracting it alone would; the walk goes on with the next row.
    a = GetNodeSpan(a) > 0 ? k : a + 1;
  }
  HideNodeRows(Rows);
  EndUpdate();
  RepositionCellControls();
  RecalcFooter(-1);
}

// ---------------------------------------------------------------------------------------------
// Structure

Integer TAdvStringGrid::GetParentNodeRow(Integer ARow) {
  if (NodeCount_ == 0) return -1;
  Integer Level = 65535, Result = -1;
  if (IsNode(ARow)) {
    Level = GetNodeLevel(ARow);
    Result = ARow;
  }
  for (Integer i = ARow; i >= GetFixedRows(); --i)
    if (IsNode(i) && GetNodeLevel(i) < Level && RealRowOf(i) + GetNodeSpan(i) > RealRowOf(ARow)) return i;
  return Result;
}

bool TAdvStringGrid::IsNodeGlyphHit(Integer ARow, Integer X) {
  const Integer L = GetNodeLevel(ARow), w = CellNode_->GetNodeIndent();
  if (!UseRightToLeftReading()) return (L - 1) * w < X && X < L * w;
  const Integer G = GetWidth();
  const Integer s = GetVisibleRowCount() < GetRowCount() - GetFixedRows() ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  return G - L * w - 2 <= X + s && X + s < G - (L - 1) * w;
}

TCellGraphic* TAdvStringGrid::NodeOfRealRow(Integer ARealRow) const {
  const TRowRef* R = NodeCount_ > 0 && ARealRow >= 0 ? StoredRow(ARealRow) : nullptr;
  const auto* P = R ? static_cast<const TCellProperties*>(RowObject(*R, 0)) : nullptr;
  TCellGraphic* G = P ? P->GetGraphic() : nullptr;
  return G && G->CellType == ctNode ? G : nullptr;
}

std::vector<TCellGraphic*> TAdvStringGrid::NodesHoldingRealRow(Integer ARealRow) const {
  std::vector<TCellGraphic*> Found;
  for (Integer n = std::min(ARealRow, GetRowCount() + NumHiddenRows()) - 1; NodeCount_ > 0 && n >= 0; --n) {
    TCellGraphic* G = NodeOfRealRow(n);
    if (!G || n + G->CellIndex <= ARealRow) continue;
    Found.push_back(G);
    // A node of the first level lies in no other.
    const auto* P = static_cast<const TCellProperties*>(RowObject(*StoredRow(n), 0));
    if (P->NodeLevel <= 1) break;
  }
  return Found;
}

Integer TAdvStringGrid::CarriedRowsEnd(Integer ARow) const {
  const Integer First = StoredRowOf(ARow), Total = GetRowCount() + NumHiddenRows();
  const TCellGraphic* G = NodeOfRealRow(First);
  if (!G) return First + 1;
  if (G->CellIndex <= 0) {
    // The block reaches to the next node row in view: a row of it in view keeps the node.
    const Integer Next = ARow + 1;
    if (Next < GetRowCount() - FixedFooters_ && !NodeOfRealRow(StoredRowOf(Next))) return -1;
    return Next < GetRowCount() ? StoredRowOf(Next) : Total;
  }
  const Integer End = std::min(First + G->CellIndex, Total);
  const TRowMask& Hidden = HiddenRowMask();
  if (static_cast<size_t>(End - First - 1) != Hidden.Rank(static_cast<size_t>(End)) - Hidden.Rank(static_cast<size_t>(First + 1)))
    return -1;
  return End;
}

Integer TAdvStringGrid::LandingRowsEnd(Integer ARow) const {
  const Integer First = StoredRowOf(ARow), Total = GetRowCount() + NumHiddenRows();
  const TCellGraphic* G = NodeOfRealRow(First);
  Integer End = First + 1;
  if (G && G->CellBoolean) {
    const Integer Limit = G->CellIndex > 0 ? std::min(First + G->CellIndex, Total) : Total;
    while (End < Limit && IsStoredRowHidden(End)) ++End;
  }
  return End;
}

void TAdvStringGrid::InsertRowsInBlocks(Integer ARow, Integer RCount, const std::vector<TCellGraphic*>& Holders) {
  InsertRows(ARow, RCount);
  if (Holders.empty()) return;
  for (TCellGraphic* H : Holders) H->CellIndex += RCount;
  for (Integer r = ARow; r < ARow + RCount; ++r) GetCellProperties(0, r)->NodeLevel = static_cast<Integer>(Holders.size());
}

bool TAdvStringGrid::RowMoveRefused(Integer From, Integer To) const {
  if (From == To || From < 0 || To < 0 || From >= GetRowCount() || To >= GetRowCount()) return false;
  int First, Count, At;
  StoredRowsOfMove(From, To, First, Count, At);
  return Count <= 0;
}

// Hidden rows stay in their places in the row storage, so rows inserted or removed before them
// move their real indexes with them.
void TAdvStringGrid::InsertRealRow(Integer ARow) { InsertRows(DisplayRowOf(ARow), 1); }

void TAdvStringGrid::RemoveRealRow(Integer ARow) {
  // RemoveRows keeps the peak row count itself: it is lowered once, there.
  RemoveRows(DisplayRowOf(ARow), 1);
}

void TAdvStringGrid::InsertNodeChildRow(Integer ARow, Integer Offset) {
  const Integer r = DisplayRowOf(ARow);
  const Integer p = GetParentNodeRow(r);
  // Checked before any span grows or any node opens: the rows there will be once the parent
  // node is open (opening it shows its hidden block, which follows its row).
  Integer Rows = GetRowCount();
  if (p != -1 && IsNodeContracted(p)) {
    // The hidden rows between the node and the next row opening leaves in place, as
    // ShowNodeBlock finds it.
    Integer e = p + 1;
    if (GetNodeSpan(p) == 0)
      while (e < GetRowCount() && !IsNode(e)) ++e;
    const Integer RealEnd = e < GetRowCount() ? RealRowOf(e) : GetRowCount() + NumHiddenRows();
    Rows += (RealEnd - RealRowOf(p)) - (e - p);
  }
  if (static_cast<Int64>(r) + Offset < 0 || static_cast<Int64>(r) + Offset > Rows)
    throw EAdvGridError("Invalid row accessed");
  // The nodes whose spans take the row: p and each enclosing node of a lower level, by real row,
  // as opening nodes moves the displayed rows.
  std::vector<Integer> Chain;
  const Integer ChildLevel = p != -1 ? GetNodeLevel(p) : 0;
  if (p != -1) {
    Chain.push_back(RealRowOf(p));
    for (Integer h = p, Level = ChildLevel; Level > 1 && h >= GetFixedRows();) {
      h = GetParentNodeRow(h);
      if (h == -1 || GetNodeLevel(h) >= Level) break;
      Chain.push_back(RealRowOf(h));
      Level = GetNodeLevel(h);
    }
  }
  // Opened from the outside in, nothing else changed yet: the offset counts the rows as they
  // then stand, and the row it names is held by its real row.
  for (auto It = Chain.rbegin(); It != Chain.rend(); ++It) ShowNodeBlock(*It);
  const Integer Target = DisplayRowOf(ARow) + Offset;
  const Integer TargetReal = Target < GetRowCount() ? RealRowOf(Target) : -1;
  // With ExpandOne opening the outermost node closes every other node, the chain's inner ones too:
  // they open again, so that the row lands among the named node's children.
  if (!Chain.empty() && CellNode_->GetExpandOne()) {
    ExpandNode(Chain.back());
    for (auto It = Chain.rbegin() + 1; It != Chain.rend(); ++It) ShowNodeBlock(*It);
  }
  for (Integer h : Chain) AddNodeSpan(DisplayRowOf(h), 1);
  // A target row that a closing took out of view counts as the shown row after it: the new row
  // goes below the closed block, not into it.
  const Integer At = TargetReal == -1 ? GetRowCount() : DisplayRowOf(TargetReal);
  InsertRows(At, 1);
  if (p != -1) GetCellProperties(0, At)->NodeLevel = ChildLevel;
}

void TAdvStringGrid::RemoveNodeChildRow(Integer ARow) {
  const Integer r = DisplayRowOf(ARow);
  Integer p = GetParentNodeRow(r);
  if (p != -1) {
    const Integer d = GetNodeLevel(p);
    if (GetNodeSpan(p) > 1) AddNodeSpan(p, -1);
    for (;;) {
      ExpandNode(RealRowOf(p));
      if (GetNodeLevel(p) <= 1) break;
      p = GetParentNodeRow(p);
      if (p == -1 || GetNodeLevel(p) >= d) break;
      if (GetNodeSpan(p) > 1) AddNodeSpan(p, -1);
    }
  }
  DeleteRowRange(r, 1);
}
