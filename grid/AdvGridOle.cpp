// The grid's drop target and drop source, and the drag the mouse starts from selected cells.
#include <algorithm>

#include "grid/AdvGrid.h"
#include "grid/AdvObj.h"
#include "platform/core/ComponentWatch.h"
#include "platform/framework/Forms.h"

namespace {

// A field holding a tab, a line break or a quote travels quoted, its quotes doubled, so that the
// text reads back into the same cells.
std::string DragField(const std::string& S) {
  if (S.find_first_of("\t\r\n\"") == std::string::npos) return S;
  std::string R = "\"";
  for (char C : S) {
    if (C == '"') R += '"';
    R += C;
  }
  return R + "\"";
}

std::string LowerExt(const std::string& Name) {
  const size_t Slash = Name.find_last_of('/');
  const size_t Dot = Name.find_last_of('.');
  if (Dot == std::string::npos || (Slash != std::string::npos && Dot < Slash)) return std::string();
  return LowerCase(Name.substr(Dot));
}

bool InRect(const TGridRect& R, Integer C, Integer Rw) {
  return C >= std::min(R.Left, R.Right) && C <= std::max(R.Left, R.Right) && Rw >= std::min(R.Top, R.Bottom) &&
         Rw <= std::max(R.Top, R.Bottom);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The grid as a drop target

void TAdvStringGrid::ScreenToCell(TPoint Pt, Integer& ACol, Integer& ARow) {
  const TPoint P = ScreenToClient(Pt);
  int C = -1, R = -1;
  MouseToCell(P.X, P.Y, C, R);
  ACol = C;
  ARow = R;
}

void TAdvStringGrid::HideOleMarkers(bool Vertical, bool Right, bool Button) {
  if (Vertical)
    for (Integer d : {0, 1})
      if (ArrowWindows_[d]) ArrowWindows_[d]->SetVisible(false);
  if (Right && ArrowWindows_[2]) ArrowWindows_[2]->SetVisible(false);
  if (Button && PopupButton_) PopupButton_->SetVisible(false);
}

bool TAdvStringGrid::OleDropOnOwnSource(Integer ACol, Integer ARow) const {
  return OleOwnDrag_ && ACol >= 0 && ARow >= 0 && InRect(DragSourceRange_, ACol, ARow);
}

bool TAdvStringGrid::OleMoveRemovesNode() {
  if (!OleOwnDrag_ || NodeCount_ == 0 || !DragDropSettings_->GetOleRemoveRows() || !GetOptions().Contains(goRowSelect) ||
      DragSourceRange_.Top < 0)
    return false;
  // The rows the move removes, as StartOleDrag takes them.
  if (MouseActions_->GetDisjunctRowSelect()) {
    const bool Persistent = MouseActions_->GetRowSelectPersistent();
    for (Integer r = TBaseGrid::GetFixedRows(); r < GetRowCount() - FixedFooters_; ++r)
      if (IsNode(r) && GetRowSelect(Persistent ? MapDisplayToRealRow(r) : r)) return true;
    return false;
  }
  for (Integer r = std::min(DragSourceRange_.Top, DragSourceRange_.Bottom);
       r <= std::max(DragSourceRange_.Top, DragSourceRange_.Bottom); ++r)
    if (IsNode(r)) return true;
  return false;
}

void TGridDropTarget::DragOverTarget(TPoint Pt, bool& Accept, TDropFormats Offered) {
  TAdvStringGrid* G = Grid_;
  Integer ACol, ARow;
  G->ScreenToCell(Pt, ACol, ARow);
  Accept = ACol >= 0 && ARow >= 0;
  const Integer FR = G->GetFixedRows(), FC = G->GetFixedCols();
  const bool Column = Offered.Contains(dfColumn);
  if (Accept && !Column) {
    if (ARow == 0 && G->GetTopRow() > FR) G->SetTopRow(G->GetTopRow() - 1);
    else if (ARow == G->GetTopRow() + G->GetVisibleRowCount() && ARow < G->GetRowCount()) G->SetTopRow(G->GetTopRow() + 1);
    if (G->TimerTicks_ % 2 == 0) {
      ++G->TimerTicks_;
      if (ACol == 0 && G->GetLeftCol() > FC) G->SetLeftCol(G->GetLeftCol() - 1);
      else if (ACol == G->GetLeftCol() + G->GetVisibleColCount() && ACol < G->GetColCount())
        G->SetLeftCol(G->GetLeftCol() + 1);
    }
  }
  if (Column) {
    if (ARow >= FR || ACol < FC) Accept = false;
  } else if (ARow < FR && !(G->GetRowCount() == 1 && G->GetFixedRowAlways())) {
    Accept = false;
  }
  if (G->OnOleDragOver) {
    TComponentWatch Watch(G);
    G->OnOleDragOver(G, ARow, ACol, Accept);
    if (Watch.Gone()) return;
  }
  Accept = Accept && ARow >= 0 && ACol >= 0;

  auto Arrow = [&](Integer D) { return G->ArrowWindows_[D]; };
  if (Accept && Column) {
    const TRect R = G->CellRect(ACol, ARow);
    const TPoint TL = G->ClientToScreen({R.Left, R.Top}), BL = G->ClientToScreen({R.Left, R.Bottom});
    if (Arrow(1)) Arrow(1)->SetBounds(TL.X, TL.Y - 8, 11, 11), Arrow(1)->SetVisible(true);
    if (Arrow(0)) Arrow(0)->SetBounds(BL.X, BL.Y, 11, 11), Arrow(0)->SetVisible(true);
  } else if (Accept) {
    if (ARow == 0 && G->GetFixedRowAlways()) ARow = 1;
    const Integer C = G->GetDragDropSettings()->GetOleEntireRows() ? FC : ACol;
    const TRect R = G->CellRect(C, ARow);
    const TPoint TL = G->ClientToScreen({R.Left, R.Top});
    if (Arrow(2)) Arrow(2)->SetBounds(TL.X - 10, TL.Y, 11, 11), Arrow(2)->SetVisible(true);
  } else {
    G->HideOleMarkers(true, true, false);
  }
}

void TGridDropTarget::DragLeaveTarget() { Grid_->HideOleMarkers(true, true, false); }

void TGridDropTarget::DropText(TPoint Pt, const std::string& Text) {
  TAdvStringGrid* G = Grid_;
  TDragDropSettings* DD = G->GetDragDropSettings();
  Integer ACol, ARow;
  G->ScreenToCell(Pt, ACol, ARow);
  bool Allow = true;
  TPoint Size;
  G->MeasureTextBlock(Text, Size);
  const Integer FC = G->GetFixedCols();
  const bool RowSel = G->GetOptions().Contains(goRowSelect);
  if (RowSel) ACol = DD->GetOleEntireRows() ? 0 : FC;
  // The grid's own cells dropped back where they came from: nothing moves.
  // The handlers may free the grid, and this target with it: then nothing more is touched.
  TComponentWatch Watch(G);
  if (G->OleDropOnOwnSource(ACol, ARow)) Allow = false;
  // The grid's own rows moved would leave a node's row behind, or its block without it.
  else if (DropEffect == DROPEFFECT_MOVE && G->OleMoveRemovesNode()) Allow = false;
  else if (G->OnOleDrop) G->OnOleDrop(G, ARow, ACol, Text, Allow);
  if (Watch.Gone()) return;
  if (Allow && ACol >= 0 && ARow >= 0) {
    // Rows inserted above the source move it down: it follows its rows, as through any change of
    // rows during the drag. (Row insertion moves the selected-row flags with their rows.)
    if (ARow == 0 && G->GetFixedRowAlways() && G->GetRowCount() == 1) ARow = 1;
    if (DD->GetOleInsertRows()) {
      const Integer T = G->GetTopRow() + (G->GetTopRow() > G->GetFixedRows() ? 1 : 0);
      // The rows join the blocks that hold the row they go before.
      // As a paste grows the grid, the rows stop at the limit of a paste.
      const Integer Room = std::max(0, std::max(G->MaxClipboardRowCount, G->GetRowCount()) - G->GetRowCount());
      G->InsertRowsInBlocks(ARow, std::min<Integer>(Size.Y + 1, Room),
                            ARow < G->GetRowCount() ? G->NodesHoldingRealRow(G->MapDisplayToRealRow(ARow)) : std::vector<TCellGraphic*>{});
      if (T > 0) G->SetTopRow(std::min(T, G->GetRowCount() - 1));
    }
    if (G->PasteTextAt(ACol, ARow, Text) == 0) Taken = false;
    ACol = std::max(ACol, FC);
    const Integer Right = RowSel ? ACol + Size.X - FC : ACol + Size.X - 1;
    TGridRect Sel{ACol, ARow, std::max(ACol, std::min(Right, G->GetColCount() - 1)),
                  std::max(ARow, std::min(ARow + Size.Y, G->GetRowCount() - 1))};
    if (ACol < G->GetColCount() && ARow < G->GetRowCount()) G->SetSelection(Sel);
    if (Taken && G->OleOwnDrag_) {
      G->OlePasted_ = true;
      G->OlePastedRect_ = Sel;
    }
  } else {
    Taken = false;
  }
  G->HideOleMarkers(false, true, true);
  if (Arrow1()) Arrow1()->SetVisible(false);
  if (G->OnOleDropped) G->OnOleDropped(G, G->GetSelection());
}

TArrowWindow* TGridDropTarget::Arrow1() const { return Grid_->ArrowWindows_[1]; }

void TGridDropTarget::DropColumn(TPoint Pt, Integer Column) {
  TAdvStringGrid* G = Grid_;
  Integer ACol, ARow;
  G->ScreenToCell(Pt, ACol, ARow);
  // The column's move is the handler's: the drag itself changes no cell.
  G->HideOleMarkers(true, false, true);
  if (G->OnOleDropCol) G->OnOleDropCol(G, ARow, ACol, Column);
}

void TGridDropTarget::DropRTF(TPoint Pt, const std::string& Rtf) {
  TAdvStringGrid* G = Grid_;
  Integer ACol, ARow;
  G->ScreenToCell(Pt, ACol, ARow);
  bool Allow = true;
  TComponentWatch Watch(G);
  if (G->OleDropOnOwnSource(ACol, ARow)) Allow = false;
  else if (G->OnOleDrop) G->OnOleDrop(G, ARow, ACol, Rtf, Allow);
  if (Watch.Gone()) return;
  if (Allow && ACol >= 0 && ARow >= 0 && ACol < G->GetColCount() && ARow < G->GetRowCount()) {
    G->SetCells(ACol, ARow, Rtf);
    if (G->OleOwnDrag_) {
      G->OlePasted_ = true;
      G->OlePastedRect_ = {ACol, ARow, ACol, ARow};
    }
  } else {
    Taken = false;
  }
  G->HideOleMarkers(false, true, false);
  if (Arrow1()) Arrow1()->SetVisible(false);
}

void TGridDropTarget::DropFiles(TPoint Pt, const std::vector<std::string>& Files) {
  TAdvStringGrid* G = Grid_;
  TComponentWatch Watch(G);
  if (Files.size() == 1) {
    const std::string& Name = Files.front();
    bool Allow = true;
    if (G->OnOleDropFile) {
      Integer ACol, ARow;
      G->ScreenToCell(Pt, ACol, ARow);
      G->OnOleDropFile(G, ARow, ACol, Name, Allow);
      if (Watch.Gone()) return;
    }
    // By the name's extension: "data.csv.bak" is no CSV file.
    const std::string Ext = LowerExt(Name);
    try {
      if (Allow && Ext == ".csv") {
        if (G->OnOleDrop) G->OnOleDrop(G, -1, -1, Name, Allow);
        if (Watch.Gone()) return;
        if (Allow) G->ImportCsvFile(Name, -1);
      } else if (Allow && (Ext == ".xls" || Ext == ".xlsx" || Ext == ".ods")) {
        if (G->OnOleDrop) G->OnOleDrop(G, -1, -1, Name, Allow);
        if (Watch.Gone()) return;
        if (Allow) G->ImportExcelFile(Name);
      } else {
        Allow = false;
      }
    } catch (const Exception& E) {
      // A drop has no caller to raise to: the application reports the refused file.
      Allow = false;
      if (Application) Application->HandleException(G, &E);
    }
    if (Watch.Gone()) return;
    if (!Allow) Taken = false;
  } else {
    Taken = false;
  }
  G->HideOleMarkers(false, true, false);
  if (Arrow1()) Arrow1()->SetVisible(false);
}

// ---------------------------------------------------------------------------------------------
// The grid as a drag source

void TGridDropSource::EffectChanged(int Effect) {
  if (Effect == DROPEFFECT_MOVE || Effect == DROPEFFECT_COPY) LastEffect = Effect;
}

void TGridDropSource::DragContinues() {
  TPopupButton* B = Grid_->PopupButton_;
  if (!B || !B->GetVisible()) return;
  TPoint P;
  if (!GetCursorPos(&P)) return;
  B->SetBounds(P.X, P.Y - B->GetHeight(), B->GetWidth(), B->GetHeight());
}

std::string TAdvStringGrid::OleDragText() {
  // The selection's text as copying gives it, with every awkward field quoted whole so that the
  // drop reads it back into the same cells.
  return GetSelectionText(DragField);
}

namespace {

// The drag's source while the drag runs: a target's handler may free the grid (or its form),
// after which the source asks nothing of it.
class TWatchedDropSource : public TGridDropSource {
 public:
  explicit TWatchedDropSource(TAdvStringGrid* AGrid) : TGridDropSource(AGrid), Watch_(AGrid) {}
  bool GridGone() const { return Watch_.Gone(); }
  void DragContinues() override {
    if (!Watch_.Gone()) TGridDropSource::DragContinues();
  }

 private:
  TComponentWatch Watch_;
};

}  // namespace

void TAdvStringGrid::StartOleDrag(Integer ARow, Integer ACol) {
  TWatchedDropSource Source(this);
  if (OnOleDragStart) OnOleDragStart(this, ARow, ACol);
  if (Source.GridGone()) return;
  int Effect = DROPEFFECT_NONE;
  if (ARow < GetFixedRows() && DragDropSettings_->GetOleColumnDragDrop()) {
    if (PopupButton_) {
      TPoint P;
      GetCursorPos(&P);
      const bool Gradient = GetLook() == glOrvane || GetLook() == glXP;
      PopupButton_->SetGradFrom(Gradient ? FixedGradientFrom_ : clNone);
      PopupButton_->SetGradTo(Gradient ? FixedGradientTo_ : clNone);
      PopupButton_->SetImages(GetGridImages());
      PopupButton_->SetCaption(GetCells(ACol, 0));
      PopupButton_->SetBounds(P.X, P.Y, GetColWidths(MapRealToDisplayCol(ACol)), GetRowHeights(0));
      PopupButton_->SetVisible(true);
    }
    const int R = StartColumnDrag(&Source, ACol, DROPEFFECT_COPY | DROPEFFECT_MOVE, Effect);
    // The target's handlers may have freed this grid or its form.
    if (Source.GridGone()) return;
    if (R != DRAGDROP_S_CANCEL && OnOleDragStop) OnOleDragStop(this, Effect);
    if (Source.GridGone()) return;
    HideOleMarkers(true, false, true);
    return;
  }
  DragSourceRange_ = GetSelection();
  const std::string Text = OleDragText();
  OleOwnDrag_ = true;
  OlePasted_ = false;
  int R;
  try {
    R = StartTextDrag(&Source, Text, GetCells(ACol, ARow), DROPEFFECT_COPY | DROPEFFECT_MOVE, Effect);
  } catch (...) {
    if (!Source.GridGone()) OleOwnDrag_ = false;
    throw;
  }
  // The target's handlers may have freed this grid or its form.
  if (Source.GridGone()) return;
  OleOwnDrag_ = false;
  if (R == DRAGDROP_S_CANCEL) return;
  // A source whose rows left the view during the drag has nothing left to take.
  if (Effect == DROPEFFECT_MOVE && DragSourceRange_.Top >= 0) {
    const TGridRect S = DragSourceRange_;
    const TGridRect P = OlePastedRect_;
    if (DragDropSettings_->GetOleRemoveRows() && GetOptions().Contains(goRowSelect)) {
      if (MouseActions_->GetDisjunctRowSelect()) {
        RemoveSelectedRows();
      } else {
        // Rows this grid just pasted into stay. The rows dragged are those in view: rows out
        // of view between them stay too.
        const Integer Top = std::min(S.Top, S.Bottom), Bottom = std::max(S.Top, S.Bottom);
        std::vector<Integer> Rows;
        for (Integer r = Top; r <= Bottom; ++r)
          if (!(OlePasted_ && r >= P.Top && r <= P.Bottom)) Rows.push_back(r);
        RemoveShownRows(Rows);
      }
    } else if (!DragDropSettings_->GetOleCopyAlways()) {
      if (MouseActions_->GetDisjunctRowSelect()) {
        // Every row dragged, not only the one pressed; rows this grid just pasted into stay.
        const Integer FR = TBaseGrid::GetFixedRows();
        for (Integer r = FR; r < GetRowCount(); ++r)
          if (!(OlePasted_ && r >= P.Top && r <= P.Bottom) && GetRowSelect(RowSelectIndexOf(r))) ClearRows(r, 1);
      } else {
        // Only the dragged cells the drop did not just fill.
        for (Integer r = std::min(S.Top, S.Bottom); r <= std::max(S.Top, S.Bottom); ++r) {
          const Integer L = std::min(S.Left, S.Right), Rt = std::max(S.Left, S.Right);
          if (OlePasted_ && r >= P.Top && r <= P.Bottom) {
            if (L < P.Left) ClearCellRange(L, r, std::min(Rt, P.Left - 1), r);
            if (Rt > P.Right) ClearCellRange(std::max(L, P.Right + 1), r, Rt, r);
          } else {
            ClearCellRange(L, r, Rt, r);
          }
        }
      }
    }
  }
  OlePasted_ = false;
  if (OnOleDragStop) OnOleDragStop(this, Effect);
}
