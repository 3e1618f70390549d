// Nodes: rows whose column-0 graphic heads a block of rows that contracting hides and
// expanding shows again, nested to any level, with the settings of their glyphs and tree lines.
#include <algorithm>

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
