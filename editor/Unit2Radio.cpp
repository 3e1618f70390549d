// A radio item chosen in a value cell of the property grid. The rows the property procedure
// fills hold no radio cells; this serves such a cell should a row ever hold one.
#include "editor/Unit2.h"
#include "grid/AdvGrid.h"

void TForm2::AdvStringGrid1RadioMouseUp(TObject*, Integer ACol, Integer ARow, Integer AIdx) {
  TPropertyInfo* info = CellInfo(ACol, ARow);
  if (!info) return;
  SetDescriptionText(info->Description);
  if (!info->Node) return;
  TStrings* items = AdvStringGrid1->GetRadioItems(ACol, ARow);
  // An index outside the items (a release below the last item) chooses nothing.
  if (!items || AIdx < 0 || AIdx >= items->GetCount()) return;
  StoreNodeValue(info->Node, items->GetStrings(AIdx));
}
