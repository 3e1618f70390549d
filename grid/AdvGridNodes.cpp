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

void TAdvStringGrid::AddNode(Integer ARow, Integer Span) {
  const Integer r = DisplayRowOf(ARow);
  // Rows that do not exist yet are no children: rows added later would come indented.
  if (Span > GetRowCount() - r) Span = std::max(0, GetRowCount() - r);
  TCellGraphic* G = CreateCellGraphic(0, r);
  G->CellType = ctNode;
  G->CellBoolean = false;
  G->CellIndex = Span;
  G->CellHAlign = haBeforeText;
  G->CellVAlign = vaCenter;
  G->CellTag = -1;
  for (Integer i = r; i < r + Span; ++i) GetCellProperties(0, i)->NodeLevel += 1;
  if (NodeCount_ == 0) RepaintCol(0);
  ++NodeCount_;
  if (GetCol() == 0 && GetColCount() > 1) SetCol(1);
}

void TAdvStringGrid::RemoveNode(Integer ARow) {
  const Integer r = DisplayRowOf(ARow);
  if (!IsNode(r)) return;
  ShowNodeBlock(ARow);
  const Integer Span = GetNodeSpan(r);
  for (Integer i = r; i < r + Span && i < GetRowCount(); ++i)
    if (TCellProperties* P = GetRawObject(0, i)) P->NodeLevel = std::max(0, P->NodeLevel - 1);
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
    const Integer Span = GetNodeSpan(i);
    for (Integer k = i; k < i + Span && k < GetRowCount(); ++k)
      if (TCellProperties* P = GetRawObject(0, k)) P->NodeLevel = 0;
    RemoveCellGraphicOfType(0, i, ctNode);
    NodeCount_ = std::max(0, NodeCount_ - 1);
    i += Span > 0 ? Span : 1;
  }
}

// ---------------------------------------------------------------------------------------------
// Expanding and contracting

void TAdvStringGrid::ShowNodeBlock(Integer ARow) {
  const Integer r = DisplayRowOf(ARow);
  if (!IsNode(r) || !IsNodeContracted(r)) return;
  GetGraphicObject(0, r)->CellBoolean = false;
  Integer e = r + 1;
  if (GetNodeSpan(r) == 0)
    while (e < GetRowCount() && !IsNode(e)) ++e;
  const Integer SavedTop = GetTopRow(), SavedRow = GetRow();
  const bool RowSelect = GetOptions().Contains(goRowSelect);
  if (RowSelect) SetOptions(GetOptions() - TGridOptions{goRowSelect});
  const bool Bracket = GetUpdateCount() == 0;
  if (Bracket) BeginUpdate();
  const Integer Total = GetRowCount() + NumHiddenRows();
  const Integer RealEnd = e < GetRowCount() ? RealRowOf(e) : Total;
  if (RealEnd - 1 >= RealRowOf(r) + 1) UnHideRows(RealRowOf(r) + 1, RealEnd - 1);
  if (RowSelect) {
    SetOptions(GetOptions() + TGridOptions{goRowSelect});
    if (SavedRow < GetRowCount()) SetRow(SavedRow);
    if (SavedTop < GetRowCount()) SetTopRow(SavedTop);
  }
  if (Bracket) EndUpdate();
  RecalcFooter(-1);
}

void TAdvStringGrid::ExpandNode(Integer ARow) {
  if (CellNode_->GetExpandOne()) {
    const Integer Count = GetRowCount();
    for (Integer i = GetFixedRows(); i < Count && i < GetRowCount(); ++i)
      if (IsNode(i) && !IsNodeContracted(i) && RealRowOf(i) != ARow) ContractNode(RealRowOf(i));
  }
  ShowNodeBlock(ARow);
}

void TAdvStringGrid::ContractNode(Integer ARow) {
  HideCellEditor();
  const Integer r = DisplayRowOf(ARow);
  if (!IsNode(r) || IsNodeContracted(r)) return;
  GetGraphicObject(0, r)->CellBoolean = true;
  const Integer Span = GetNodeSpan(r);
  Integer End = GetRowCount();
  if (Span > 0) {
    End = std::min(r + Span, GetRowCount());
  } else {
    for (Integer k = r + 1; k < GetRowCount(); ++k)
      if (IsNode(k)) {
        End = k;
        break;
      }
  }
  const Integer Start = r + 1;
  Integer i = Start;
  while (i < End) {
    if (IsNode(i) && IsNodeContracted(i)) {
      // A contracted node inside goes away with its hidden block and counts as expanded, so
      // that expanding this node later shows the whole block.
      GetGraphicObject(0, i)->CellBoolean = false;
      if (TControl* Ctl = GetCellControl(1, i + 1)) Ctl->SetVisible(false);
      const Integer Nested = GetNodeSpan(i);
      HideRows(RealRowOf(Start), RealRowOf(i));
      End = End - Nested - (i - Start);
      i = Start;
    } else {
      ++i;
    }
  }
  if (i - 1 >= Start) HideRows(RealRowOf(Start), RealRowOf(i - 1));
  RecalcFooter(-1);
}

void TAdvStringGrid::ExpandAllNodes() {
  UnHideAllRows();
  for (Integer i = GetFixedRows(); i < GetRowCount(); ++i)
    if (IsNode(i)) GetGraphicObject(0, i)->CellBoolean = false;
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
    const Integer Span = GetNodeSpan(a);
    if (Span > 0) {
      for (Integer k = a + 1; k < a + Span && k < GetRowCount(); ++k) Rows.push_back(k);
      a += Span;
    } else {
      // Up to the next node, as contracting it alone would; the walk goes on with the next row.
      for (Integer k = a + 1; k < GetRowCount() && !IsNode(k); ++k) Rows.push_back(k);
      ++a;
    }
  }
  HideRowList(Rows);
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
    if (IsNode(i) && GetNodeLevel(i) < Level && i + GetNodeSpan(i) > ARow) return i;
  return Result;
}

bool TAdvStringGrid::IsNodeGlyphHit(Integer ARow, Integer X) {
  const Integer L = GetNodeLevel(ARow), w = CellNode_->GetNodeIndent();
  if (!UseRightToLeftReading()) return (L - 1) * w < X && X < L * w;
  const Integer G = GetWidth();
  const Integer s = GetVisibleRowCount() < GetRowCount() - GetFixedRows() ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  return G - L * w - 2 <= X + s && X + s < G - (L - 1) * w;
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
