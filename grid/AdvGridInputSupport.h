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

// ---- Until the cell-type layer answers these itself ----
inline bool CheckBoxState(TAdvStringGrid* G, Integer ACol, Integer ARow) {
  TCellGraphic* CG = G->GetCellGraphic(ACol, ARow);
  if (!CG) return false;
  if (CG->CellType == ctCheckBox) return CG->CellBoolean;
  std::string T;
  G->GetCheckTrue(ACol, ARow, T);
  return G->GetCells(ACol, ARow) == T;
}
inline TStrings* RadioItemsOf(TAdvStringGrid* G, Integer ACol, Integer ARow) {
  const TPoint B = G->GetBaseCell(ACol, ARow);
  TCellGraphic* CG = G->GetCellGraphic(B.X, B.Y);
  if (!CG || CG->CellType != ctRadio) return nullptr;
  return dynamic_cast<TStrings*>(CG->CellObjectRef);
}
inline Integer RadioIndex(TAdvStringGrid* G, Integer ACol, Integer ARow) {
  TCellGraphic* CG = G->GetCellGraphic(ACol, ARow);
  if (!CG || CG->CellType != ctRadio) return -1;
  if (CG->CellIndex >= 0) return CG->CellIndex;
  TStrings* Items = dynamic_cast<TStrings*>(CG->CellObjectRef);
  return Items ? Items->IndexOf(G->GetCells(ACol, ARow)) : -1;
}
inline void SelectNextRadio(TAdvStringGrid* G, Integer ACol, Integer ARow) {
  TCellGraphic* CG = G->GetCellGraphic(ACol, ARow);
  TStrings* Items = RadioItemsOf(G, ACol, ARow);
  if (!CG || !Items || Items->GetCount() == 0) return;
  Integer Next = RadioIndex(G, ACol, ARow) + 1;
  if (Next >= Items->GetCount()) Next = 0;
  if (CG->CellIndex >= 0) CG->CellIndex = Next;
  G->SetCells(ACol, ARow, Items->GetStrings(Next));
}
