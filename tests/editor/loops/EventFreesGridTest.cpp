// The grids' rows of the event table: their headers cannot meet the other components' in one
// file. The framework's string grid with every event; this grid's mouse events, and a picker
// form deleted from a cell's click, double click or selection.
#include <gtest/gtest.h>

#include "editor/loops/EventFreesTable.h"
#include "grid/AdvGrid.h"

namespace {

using namespace eventfrees;

// A grid of a few cells; the gestures go to cell (2, 2).
TAdvStringGrid* MakeGrid(TForm* F) {
  auto* G = new TAdvStringGrid(F);
  G->SetParent(F);
  G->SetBounds(20, 60, 300, 150);
  G->SetColCount(4);
  G->SetRowCount(5);
  G->SetCells(2, 2, "cell");
  return G;
}
TPoint CellCenter(TControl* C) {
  TRect R = As<TAdvStringGrid>(C)->CellRect(2, 2);
  return C->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
}

const bool GridKindsAdded = AddKinds({
      {"StringGrid",
       [](TForm* F) {
         auto* G = new TStringGrid(F);
         G->SetColCount(3);
         G->SetRowCount(4);
         return Place(F, G, 200, 100);
       },
       AllEvents()},
      {"AdvStringGrid",
       [](TForm* F) { return MakeGrid(F); },
       AllEvents(),
       {{"ClickCell", [](TControl* C, TFree Fr) { As<TAdvStringGrid>(C)->OnClickCell = [Fr](TObject*, int, int) { Fr(); }; },
         [](TControl* C) { Click(mbLeft, CellCenter(C)); }},
        {"DblClickCell",
         [](TControl* C, TFree Fr) { As<TAdvStringGrid>(C)->OnDblClickCell = [Fr](TObject*, int, int) { Fr(); }; },
         [](TControl* C) { DblClick(CellCenter(C)); }},
        {"SelectCell",
         [](TControl* C, TFree Fr) {
           // Focused first: the click, not the focus, selects the cell.
           Focus(C);
           As<TAdvStringGrid>(C)->OnSelectCell = [Fr](TObject*, int, int, bool&) { Fr(); };
         },
         [](TControl* C) { Click(mbLeft, CellCenter(C)); }}}}
});

}  // namespace
