// The framework grid of the window-manager click table.
#include "platform/framework/Grids.h"

TWinControl* MakeGrid(TWinControl* Parent, const TRect& Bounds) {
  auto* G = new TStringGrid(Parent);
  G->SetParent(Parent);
  G->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
  G->SetDefaultRowHeight(20);
  return G;
}

// Grid must really be a TStringGrid, as MakeGrid returns: the static_cast is unchecked, and
// another control type would be undefined behaviour. GridCurrentCell relies on the same.
TRect GridCellRect(TWinControl* Grid, int Col, int Row) { return static_cast<TStringGrid*>(Grid)->CellRect(Col, Row); }

TPoint GridCurrentCell(TWinControl* Grid) {
  auto* G = static_cast<TStringGrid*>(Grid);
  return {G->GetCol(), G->GetRow()};
}
