// Small helpers shared by the grid's input files (keys, mouse, window messages, hover).
#pragma once

#include <string>

#include "grid/AdvGrid.h"

// BeginUpdate now and EndUpdate when the scope ends, however it ends, so that an exception never
// leaves the grid frozen. Inactive brackets do nothing.
class TUpdateBracket {
 public:
  TUpdateBracket(TAdvStringGrid* G, bool Active) : G_(Active ? G : nullptr) {
    if (G_) G_->BeginUpdate();
  }
  ~TUpdateBracket() { End(); }
  TUpdateBracket(const TUpdateBracket&) = delete;
  TUpdateBracket& operator=(const TUpdateBracket&) = delete;
  bool Active() const { return G_ != nullptr; }
  void End() {
    if (G_) G_->EndUpdate();
    G_ = nullptr;
  }
  // The grid was freed inside the bracket (by a handler): nothing is left to end.
  void Forget() { G_ = nullptr; }

 private:
  TAdvStringGrid* G_;
};

inline bool IsCheckKind(TCellType T) {
  return T == ctCheckBox || T == ctDataCheckBox || T == ctVirtCheckBox || T == ctRowCheckBox;
}

// The clickable kind held by the cell (real column), ctNone for other cells.
inline TCellType CellControlType(TAdvStringGrid* G, Integer ARealCol, Integer ARow) {
  TCellGraphic* CG = G->GetCellGraphic(ARealCol, ARow);
  if (!CG) return ctNone;
  switch (CG->CellType) {
    case ctCheckBox:
    case ctDataCheckBox:
    case ctVirtCheckBox:
    case ctRowCheckBox:
    case ctRadio:
    case ctButton:
    case ctBitButton: return CG->CellType;
    default: return ctNone;
  }
}

// The state of a check box cell (false for other cells).
inline bool CheckBoxState(TAdvStringGrid* G, Integer ACol, Integer ARow) {
  bool State = false;
  G->GetCheckBoxState(ACol, ARow, State);
  return State;
}
// The chosen item of a radio cell: its index, or the position of the cell text in the items
// when the group keeps no index; -1 when none.
inline Integer RadioIndex(TAdvStringGrid* G, Integer ACol, Integer ARow) {
  Integer I = -1;
  if (!G->GetRadioIndex(ACol, ARow, I)) return -1;
  if (I >= 0) return I;
  TStrings* Items = G->GetRadioItems(ACol, ARow);
  return Items ? Items->IndexOf(G->GetCells(ACol, ARow)) : -1;
}
