// The main window's two grids.
#include "editor/Unit2.h"
#include "grid/AdvGrid.h"
#include "editor/forms/FormResources.h"

using namespace FormResources;

void CreateForm2ProblemList(TForm2* F) {
  F->AdvStringGrid2 = Make<TAdvStringGrid>(F, "AdvStringGrid2");
  F->AdvStringGrid2->SetParent(F->StatusDiagramParent());
  F->AdvStringGrid2->SetAlign(alBottom);
  F->AdvStringGrid2->SetHeight(45);
  F->AdvStringGrid2->SetFixedRows(0);
  F->AdvStringGrid2->SetFixedCols(1);  // the number column
  F->AdvStringGrid2->SetColCount(2);
  F->AdvStringGrid2->SetRowCount(1);
  F->AdvStringGrid2->SetColWidths(0, 20);
  F->AdvStringGrid2->SetColWidths(1, 767);
  // The message column, and with it the highlight of the selected problem, spans the list at
  // every width of the pane.
  F->AdvStringGrid2->GetColumnSize()->SetStretch(true);
  F->AdvStringGrid2->SetShowHint(true);
  F->AdvStringGrid2->OnDblClickCell = [F](TObject* S, Integer R, Integer C) { F->AdvStringGrid2DblClickCell(S, R, C); };
}

void CreateForm2PropertyGrid(TForm2* F) {
  F->AdvStringGrid1 = Make<TAdvStringGrid>(F, "AdvStringGrid1");
  F->AdvStringGrid1->SetParent(F->PropertyGridParent());
  F->AdvStringGrid1->SetFixedRows(0);
  F->AdvStringGrid1->SetFixedCols(1);
  F->AdvStringGrid1->SetColCount(2);
  F->AdvStringGrid1->SetRowCount(1);
  F->AdvStringGrid1->SetColWidths(0, 150);
  F->AdvStringGrid1->SetColWidths(1, 424);
  // The value column takes whatever width the pane gives the grid.
  F->AdvStringGrid1->GetColumnSize()->SetStretch(true);
  // A plain look, so that the caption column shows the window's green.
  F->AdvStringGrid1->SetLook(glStandard);
  F->AdvStringGrid1->SetFixedColor(OliveGreen);
  F->AdvStringGrid1->SetOptions(F->AdvStringGrid1->GetOptions() + TGridOptions{goEditing, goTabs});
  F->AdvStringGrid1->GetNavigation()->SetAlwaysEdit(true);
  F->AdvStringGrid1->GetNavigation()->SetAdvanceOnEnter(true);
  F->AdvStringGrid1->GetNavigation()->SetAutoGotoIncremental(true);
  F->AdvStringGrid1->GetMouseActions()->SetDirectEdit(true);
  // A value is data: shown and edited exactly as stored, no tag read from it or taken out.
  F->AdvStringGrid1->SetPlainTextCells(true);
  F->AdvStringGrid1->SetEditWithTags(true);
  // Placed in the panel's client area below the check box row, stretched with the panel.
  F->AdvStringGrid1->SetBounds(0, 41, 577, 195);
  F->AdvStringGrid1->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
  F->AdvStringGrid1->SetVisible(false);
  TAdvStringGrid* grid = F->AdvStringGrid1;
  grid->OnGetEditorType = [F](TObject* S, Integer C, Integer R, TEditorType& E) {
    F->AdvStringGrid1GetEditorType(S, C, R, E);
  };
  grid->OnComboChange = [F](TObject* S, Integer C, Integer R, Integer I, std::string Sel) {
    F->AdvStringGrid1ComboChange(S, C, R, I, Sel);
  };
  grid->OnSelectCell = [F](TObject* S, int C, int R, bool& Can) { F->AdvStringGrid1SelectCell(S, C, R, Can); };
  grid->OnCellValidate = [F](TObject* S, Integer C, Integer R, std::string& V, bool& Valid) {
    F->AdvStringGrid1CellValidate(S, C, R, V, Valid);
  };
  grid->OnCellChanging = [F](TObject* S, Integer OR, Integer OC, Integer NR, Integer NC, bool& A) {
    F->AdvStringGrid1CellChanging(S, OR, OC, NR, NC, A);
  };
  grid->OnIsPasswordCell = [F](TObject* S, Integer R, Integer C, bool& P) { F->AdvStringGrid1IsPasswordCell(S, R, C, P); };
  grid->OnRadioMouseUp = [F](TObject* S, Integer C, Integer R, Integer I) { F->AdvStringGrid1RadioMouseUp(S, C, R, I); };
  grid->OnEditingDone = [F](TObject* S) { F->AdvStringGrid1EditingDone(S); };
  grid->GetComboEditor()->OnKeyDown = [F](TObject* S, Word& K, TShiftState Sh) { F->ComboEditorKeyDown(S, K, Sh); };

}
