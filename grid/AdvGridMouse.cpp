// The grid's mouse: button presses, releases and double clicks (cell controls, links, header
// selection, direct editing, click sorting, the selection resizer), the grid's MouseDown,
// MouseMove and MouseUp (sizing of fixed columns and rows, header drag selection, moving rows
// and columns, hover areas, sizing hints), width and height changes, and moved columns and rows.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "grid/AdvGrid.h"
#include "grid/AdvGridEditors.h"
#include "grid/AdvGridInputSupport.h"
#include "grid/AdvUtil.h"
#include "htmltext/MiniHtmlGrid.h"
#include "grid/AdvObj.h"
#include "platform/core/ComponentWatch.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Shell.h"

namespace {

bool InRect(const TRect& R, Integer X, Integer Y) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; }

struct TBoolScope {
  bool* F;
  bool Old;
  TBoolScope(bool& Flag, bool V) : F(&Flag), Old(Flag) { *F = V; }
  ~TBoolScope() {
    if (F) *F = Old;
  }
  // The flag's owner was freed inside the scope.
  void Forget() { F = nullptr; }
  TBoolScope(const TBoolScope&) = delete;
  TBoolScope& operator=(const TBoolScope&) = delete;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Helpers

bool TAdvStringGrid::MouseOverResizer(Integer X, Integer Y) {
  if (!SelectionResizer_ || !SelectionRectangle_) return false;
  const TGridRect S = GetSelection();
  const TRect R = CellRect(S.Right, S.Bottom);
  if (R.Right <= R.Left) return false;
  return X > R.Right - 6 && X <= R.Right && Y > R.Bottom - 6 && Y <= R.Bottom;
}

bool TAdvStringGrid::IsOnSizingBorder(Integer X, Integer Y) {
  Integer C = -1, R = -1;
  MouseToCell(X, Y, C, R);
  if (C < 0 || R < 0) return false;
  const TRect Rc = CellRect(C, R);
  if (R <= TBaseGrid::GetFixedRows() && GetOptions().Contains(goColSizing))
    return std::abs(X - Rc.Left) < 4 || std::abs(X - Rc.Right) < 4;
  if (C <= TBaseGrid::GetFixedCols() && GetOptions().Contains(goRowSizing))
    return std::abs(Y - Rc.Top) < 4 || std::abs(Y - Rc.Bottom) < 4;
  return false;
}

bool TAdvStringGrid::HitTestAnchor(Integer ACol, Integer ARow, Integer X, Integer Y, std::string& Anchor,
                                   std::string& Title, std::string& CtrlID, std::string& CtrlType,
                                   std::string& CtrlVal, TRect* CtrlRect) {
  Anchor.clear();
  const Integer RC = MapDisplayToRealCol(ACol);
  const std::string Text = GetCells(RC, ARow);
  if (CellTextKind(Text) != ckHTML) {
    if (URLShow_ && IsURLText(Text)) Anchor = Text;
    return !Anchor.empty();
  }
  TRect R = MergedCellRect(ACol, ARow);
  R.Left += XYOffset_.X + 1;
  R.Top += XYOffset_.Y + 1;
  TCellType CT = ctNone;
  if (GetCellType(RC, ARow, CT) && IsCheckKind(CT)) R.Left += ControlLook_->GetCheckSize();
  std::string Plain, Focused;
  Integer XS = 0, YS = 0, Links = 0, Pointed = -1;
  TRect PR, CR;
  TCanvas* C = GetCanvas();
  C->GetFont()->Assign(GetFont());
  DrawMiniHtml(C, Text, R, GetGridImages(), X, Y, -1, -1, 1, true, false, false, false, BlinkOn, true,
               !EnhTextSize_, false, 1.0, URLColor_, clNone, clNone, 0x808080, Anchor, Plain, Focused, Title, XS,
               YS, Links, Pointed, PR, CR, CtrlID, CtrlVal, CtrlType, GetPictureCache(), GetPictureContainer(),
               HandleAllocated() ? GetHandle() : nullptr);
  if (CtrlRect) *CtrlRect = CR;
  return !Anchor.empty();
}

void TAdvStringGrid::OpenAnchor(Integer ACol, Integer ARow, const std::string& Anchor) {
  const std::string U = UpperCase(Anchor);
  const size_t P = U.find("CELL://");
  if (P != std::string::npos) {
    // A cell reference moves the current cell, and only to a cell inside the grid.
    TPoint Ref;
    if (!ParseR1C1(Anchor.substr(P + 7), Ref)) return;
    if (Ref.X < TBaseGrid::GetFixedCols() || Ref.Y < TBaseGrid::GetFixedRows() || Ref.X >= GetColCount() ||
        Ref.Y >= GetRowCount())
      return;
    FocusCell(Ref.X, Ref.Y, true);
    ScrollCellInView(Ref.X, Ref.Y);
    return;
  }
  (void)ACol;
  (void)ARow;
  // Only well-formed web, file-transfer and mail links go to the link opener.
  std::string L = Anchor;
  if (U.rfind("WWW.", 0) == 0) L = "http://" + L;
  const std::string LU = UpperCase(L);
  const bool Allowed = LU.rfind("HTTP://", 0) == 0 || LU.rfind("HTTPS://", 0) == 0 || LU.rfind("FTP://", 0) == 0 ||
                       LU.rfind("MAILTO:", 0) == 0;
  if (Allowed && !NormalizeLink(L).empty()) ShellOpenLink(L);
}

// A fixed cell pressed as a button: its inner edge drawn sunken at the press and raised again
// at the release, straight onto the window.
void TAdvStringGrid::DrawFixedButtonEdge(bool Down) {
  if (!HandleAllocated()) return;
  HDC C = GetDC(GetHandle());
  TRect R = FixedButtonRect_;
  DrawEdge(C, R, Down ? BDR_SUNKENINNER : BDR_RAISEDINNER, BF_RECT);
  ReleaseDC(GetHandle(), C);
}

// ---------------------------------------------------------------------------------------------
// Radio groups and fixed-cell editing

void TAdvStringGrid::RadioCellClick(Integer ACol, Integer ARow, Integer X, Integer Y) {
  const Integer RC = MapDisplayToRealCol(ACol);
  const TPoint B = GetBaseCell(RC, ARow);
  TCellGraphic* CG = GetCellGraphic(B.X, B.Y);
  TStrings* Items = GetRadioItems(B.X, B.Y);
  if (!CG || !Items) return;
  TCanvas* C = GetCanvas();
  C->GetFont()->Assign(GetFont());
  GetCellColor(RC, ARow, TGridDrawState(), C->GetBrush(), C->GetFont());
  if (!IsFixed(ACol, ARow) && (GetCol() != ACol || GetRow() != ARow)) FocusCell(ACol, ARow, true);
  const TGridControlStyle St = ControlLook_->GetControlStyle();
  const Integer RS = (St != csClassic && St != csFlat) ? 16 : ControlLook_->GetRadioSize();
  Integer Start = 0, Hit = -1;
  for (Integer i = 0; i < Items->GetCount(); ++i) {
    Integer End;
    if (CG->CellBoolean) End = Start + C->TextWidth(Items->GetStrings(i)) + RS;
    else End = Start + std::max(RS, C->TextHeight("gh"));
    const Integer P = CG->CellBoolean ? X : Y;
    if (P > Start && P <= End) {
      Hit = i;
      break;
    }
    Start = End;
  }
  if (Hit < 0) return;
  if (CG->CellIndex == -1) SetCells(B.X, B.Y, Items->GetStrings(Hit));
  else CG->CellIndex = Hit;
  SetCells(B.X, B.Y, GetCells(B.X, B.Y));
  RepaintCell(ACol, ARow);
}

void TAdvStringGrid::EditFixedCell(Integer ACol, Integer ARow) {
  TGridTransEdit* E = TransEditor_;
  if (!E) return;
  if (E->GetVisible() && !E->CommitEdit()) return;
  bool Can = false;
  CanEdit(ACol, ARow, Can);
  if (Can) return;
  TRect R = CellRect(ACol, ARow);
  E->SetBounds(R.Left + 1, R.Top + 1, R.Width() - 2, R.Height() - 2);
  E->SetText(GetCells(MapDisplayToRealCol(ACol), ARow));
  E->SetCol(ACol);
  E->SetRow(ARow);
  E->SetVisible(true);
  if (E->CanFocus()) E->SetFocus();
}

// ---------------------------------------------------------------------------------------------
// Press

bool TAdvStringGrid::WMLButtonDown(TMessage& M) {
  const Integer X = GetXLParam(M.LParam), Y = GetYLParam(M.LParam);
  const TShiftState Shift = KeysToShiftState(M.WParam);
  // 1.
  ButtonDown_ = true;
  Integer ACol = -1, ARow = -1;
  MouseToCell(X, Y, ACol, ARow);
  // The cell of this press, for a double click that may follow once the press scrolled.
  SetPressCell(PointCoords(X, Y));
  const Integer FR = TBaseGrid::GetFixedRows(), FC = TBaseGrid::GetFixedCols();
  // 2. The selection resizer: the block goes to the clipboard now and is pasted at the release.
  if (SelectionResizer_ && SelectionRectangle_ && (MouseOverResizer(X, Y) || HoverArea_ == 5)) {
    const bool FromArea = HoverArea_ == 5 && !MouseOverResizer(X, Y);
    CopyToClipboard();
    const TGridRect S = GetSelection();
    ResizeStartSelection_ = S;
    SelectionResizing_ = true;
    if (FromArea ? !GetOptions().Contains(goEditing)
                 : (!GetOptions().Contains(goEditing) && !MouseActions_->GetRangeSelectAndEdit()))
      TBaseGrid::WndProc(M);
    // The drag moves the bottom-right corner, so the selection pivots on its top-left cell.
    {
      TBoolScope Internal(InternalMove_, true);
      MoveColRow(S.Left, S.Top, true, false);
    }
    MoveAnchor({S.Right, S.Bottom});
    SetGridState(gsSelecting);
    MouseMove(Shift, X, Y);
    M.Result = 1;
    return false;
  }
  // 3.
  bool Allow = true;
  if (OnCanClickCell) OnCanClickCell(this, ARow, ACol, Allow);
  if (!Allow) {
    ButtonDown_ = false;
    return false;
  }
  // 4.
  if (CustomClick_) return CustomCellClick(ACol, ARow), false;
  // 5.
  LookupText_.clear();
  MoveTarget_ = {-1, -1};
  DragPending_ = false;
  PressLeftCol_ = GetLeftCol();
  PressTopRow_ = GetTopRow();
  {
    Integer SC = -1, SR = -1;
    MouseToCell(ARow == 0 ? X - 5 : (ACol == 0 ? X : X - 5), ACol == 0 ? Y - 4 : (ARow == 0 ? Y : Y - 4), SC, SR);
    SizingCell_ = {SC, SR};
    if (SC >= 0 && SR >= 0) {
      const TRect SRc = CellRect(SC, SR);
      SizingCellExtent_ = {GetColWidths(SC), GetRowHeights(SR)};
      SizingCellOffset_ = {SRc.Right - X, SRc.Bottom - Y};
    }
  }
  PressPoint_ = {X, Y};
  if (Look_ == glListView && HotHeaderCell_.X >= 0 && HotHeaderCell_.Y >= 0 &&
      (HotHeaderCell_.X < FC || HotHeaderCell_.Y < FR))
    RepaintCell(HotHeaderCell_.X, HotHeaderCell_.Y);
  // 6. Outside the cells.
  if (ACol < 0 || ARow < 0) {
    HideCellEditor();
    if (!FixedRowAlways_) TBaseGrid::WndProc(M);
    return false;
  }
  // 7.
  {
    const TPoint B = GetBaseCell(ACol, ARow);
    ACol = B.X;
    ARow = B.Y;
  }
  if (MouseActions_->GetCaretPositioning()) CaretAtClick_ = true;
  if (FixedColBorderHover_) {
    FixedColSizing_ = true;
    FixedSizingIndex_ = FixedColBorderIndex_;
    FixedSizingLine_ = X;
    DrawColSizingLine(X);
    SetMouseCapture(true);  // the release may come from beyond the grid's edge
    return false;
  }
  if (FixedRowBorderHover_) {
    FixedRowSizing_ = true;
    FixedSizingIndex_ = FixedRowBorderIndex_;
    FixedSizingLine_ = Y;
    DrawRowSizingLine(Y);
    SetMouseCapture(true);
    return false;
  }
  // 8.
  const bool InFixedArea = ARow < FR || ACol < FC;
  const bool FixedCell = IsFixed(ACol, ARow);
  if (InFixedArea || FixedCell) HideCellEditor();
  const bool FixedButtonCell = FixedCell && !InFixedArea;
  const Integer RC = MapDisplayToRealCol(ACol);
  const TRect CellR = MergedCellRect(ACol, ARow);
  // 9.
  if (FixedAsButtons_ && InFixedArea && GetOptions().Contains(goFixedVertLine) &&
      GetOptions().Contains(goFixedHorzLine) && GetCtl3D()) {
    FixedButtonDown_ = true;
    FixedButtonRect_ = CellR;
    PressedButton_ = {ACol, ARow};
    DrawFixedButtonEdge(true);
  }
  const TCellType CT = CellControlType(this, RC, ARow);
  // 10.
  if (!Designing()) {
    // The header node opens or closes every node at once.
    if (ARow < FR && ACol == 0 && MouseActions_->GetNodeAllExpandContract() && IsNode(ARow) &&
        IsNodeGlyphHit(ARow, X)) {
      TCellGraphic* H = GetGraphicObject(0, ARow);
      const bool Contracted = H->CellBoolean;
      if (Contracted) ExpandAllNodes();
      else ContractAllNodes();
      H->CellBoolean = !Contracted;
      RepaintCell(0, ARow);
    }
    // A node's glyph opens or closes its block.
    if (ARow >= FR && ACol == 0 && IsNode(ARow) && IsNodeGlyphHit(ARow, X)) {
      const Integer Real = RealRowOf(ARow);
      bool Allow = true;
      if (IsNodeContracted(ARow)) {
        if (OnBeforeExpandNode) OnBeforeExpandNode(this, ARow, Real, Allow);
        if (Allow) {
          ExpandNode(Real);
          if (OnExpandNode) OnExpandNode(this, ARow, Real);
        }
      } else {
        if (OnBeforeContractNode) OnBeforeContractNode(this, ARow, Real, Allow);
        if (Allow) {
          ContractNode(Real);
          if (OnContractNode) OnContractNode(this, ARow, Real);
        }
      }
      if (MouseActions_->GetMoveRowOnNodeClick() && ARow < GetRowCount()) SetRow(ARow);
      return false;
    }
    if (CT == ctRadio) {
      bool Editable = GetOptions().Contains(goEditing) || MouseActions_->GetRangeSelectAndEdit();
      CanEdit(RC, ARow, Editable);
      if (Editable || ControlLook_->GetRadioAlwaysActive()) {
        HideCellEditor();
        RadioCellClick(ACol, ARow, X - CellR.Left, Y - CellR.Top);
        return false;
      }
    }
    const TGridRect Sel = GetSelection();
    const bool InSel = PointInGridRect(ACol, ARow, Sel) || (ARow < FR && !EnhRowColMove_);
    const bool NearBorder = GetOptions().Contains(goColSizing) &&
                            (std::abs(X - CellR.Left) <= 3 || std::abs(X - CellR.Right) <= 3);
    const bool ButtonOrCheck = CT == ctButton || CT == ctBitButton || IsCheckKind(CT);
    if (InSel && !GetOptions().Contains(goEditing) && !ButtonOrCheck && DragDropSettings_->GetOleDropSource() &&
        !(ARow < FR && (MouseActions_->GetColSelect() || MouseActions_->GetAllSelect())) && ACol >= FC &&
        !NearBorder) {
      // The node column of a node grid keeps its presses for the nodes, unless rows are selected whole.
      const bool RowSelecting = MouseActions_->GetRowSelect() || GetOptions().Contains(goRowSelect);
      if (ACol != 0 || !HasNodes() || RowSelecting) DragPending_ = true;
      if (OnClickCell) OnClickCell(this, ARow, ACol);
      return false;
    }
  }
  // 11. Cell buttons.
  if (CT == ctButton || CT == ctBitButton) {
    HideCellEditor();
    {
      TBoolScope Internal(InternalMove_, true);
      if (!IsFixed(ACol, ARow)) MoveColRow(ACol, ARow, true, true);
    }
    TRect BR;
    GetButtonRect(ACol, ARow, BR);
    if (InRect(BR, X, Y)) {
      SetButtonDown(ACol, ARow, true);
      PressedButton_ = {ACol, ARow};
      SetMouseCapture(true);
      if (OnClickCell) OnClickCell(this, ARow, ACol);
    }
    return false;
  }
  // 12.
  PressOnSingleSelected_ = false;
  EditingRemovedForDrag_ = false;
  if (MouseActions_->GetDisjunctRowSelect() && ARow >= FR && !(ACol == 0 && MouseActions_->GetHotmailRowSelect())) {
    if (!Shift.Contains(ssCtrl)) {
      ClearPending_ = true;
      if (!Shift.Contains(ssAlt)) ClearRowSelect();
    } else if (GetRowSelect(RowSelectIndexOf(ARow))) {
      ToggleOffPending_ = true;
    }
  }
  if (MouseActions_->GetDisjunctColSelect() && ACol >= FC) {
    if (!Shift.Contains(ssCtrl)) {
      ClearPending_ = true;
      ClearColSelect();
    } else if (GetColSelect(ACol)) {
      ToggleOffPending_ = true;
    }
  }
  const std::string Text = GetCells(RC, ARow);
  const bool HTML = CellTextKind(Text) == ckHTML;
  if (URLShow_ || HTML) {
    std::string Anchor, Title, ID, Type, Val;
    TRect CtrlR;
    if (HitTestAnchor(ACol, ARow, X, Y, Anchor, Title, ID, Type, Val, &CtrlR)) {
      bool AutoHandle = true;
      if (!Type.empty()) {
        bool Active = true;
        CanEditCell(RC, ARow, Active);
        if (Active) {
          // A control editor still open stores its value first, so the text below includes it.
          const bool EditOpen = (ControlEdit_ && ControlEdit_->GetVisible()) ||
                                (ControlCombo_ && ControlCombo_->GetVisible());
          if (EditOpen && !ControlType_.empty()) CellControlEditDone(nullptr);
          std::string T = GetCells(RC, ARow);
          const std::string UT = UpperCase(Type);
          if (UT == "BUTTON") {
            // Only this cell's button under the press point is drawn down.
            ControlCell_ = {RC, ARow};
            HTMLControlDown = true;
            RepaintCell(ACol, ARow);
          } else if (UT == "CHECK") {
            Val = UpperCase(Val) == "TRUE" ? "FALSE" : "TRUE";
            if (MiniHtmlSetControlValue(T, ID, Val)) SetCells(RC, ARow, T);
          }
          TComponentWatch Watch(this);
          if (OnControlClick) OnControlClick(this, ARow, ACol, ID, Type, Val);
          if (Watch.Gone()) return false;
          ShowCellControlEditor(T, UT, ARow, RC, ACol, CtrlR, Val, ID);
        }
        return false;
      }
      // The handler may free the grid: then there is nothing to open the anchor in.
      TComponentWatch Watch(this);
      if (OnAnchorClick) OnAnchorClick(this, ARow, ACol, Anchor, AutoHandle);
      if (!Watch.Gone() && AutoHandle) OpenAnchor(ACol, ARow, Anchor);
      return false;
    }
    if (HTML && MiniHtmlHasControls(Text)) {
      FocusCell(ACol, ARow, true);
      return false;
    }
  }
  // Header selection by hover area.
  const bool Range = GetOptions().Contains(goRangeSelect);
  const Integer HeaderOldCol = GetCol(), HeaderOldRow = GetRow();
  auto HeaderSelected = [&] {
    DoExit();
    if (ActiveCellShow_) RepaintActiveHeaders(HeaderOldCol, HeaderOldRow, GetCol(), GetRow());
  };
  if (HoverArea_ == 3 && MouseActions_->GetAllSelect() && Range) {
    if (CanFocus()) SetFocus();
    // The old selection and current cell are taken down before the whole block shows; the
    // block itself is a shown selection, so later presses move the current cell again.
    HideSelection();
    SelectionHidden_ = false;
    TGridRect R{FC, FR, GetColCount() - 1, GetRowCount() - 1};
    SelectAllHook(R);
    SetSelection(R);
    HeaderSelected();
    return false;
  }
  if (HoverArea_ == 2 && MouseActions_->GetRowSelect() && Range) {
    const TGridRect Prev = GetSelection();
    TGridRect R{FC, ARow, GetColCount() - 1, ARow};
    if (Shift.Contains(ssShift)) R = {FC, std::min(Prev.Top, ARow), GetColCount() - 1, std::max(Prev.Top, ARow)};
    HeaderSelectAnchor_ = Shift.Contains(ssShift) ? Prev.Top : ARow;
    SetSelection(R);
    HeaderSelected();
    return false;
  }
  if (HoverArea_ == 1 && MouseActions_->GetColSelect() && Range) {
    const TGridRect Prev = GetSelection();
    TGridRect R{ACol, FR, ACol, GetRowCount() - 1};
    if (Shift.Contains(ssShift)) R = {std::min(Prev.Left, ACol), FR, std::max(Prev.Left, ACol), GetRowCount() - 1};
    HeaderSelectAnchor_ = Shift.Contains(ssShift) ? Prev.Left : ACol;
    SetSelection(R);
    HeaderSelected();
    return false;
  }
  if (ARow < FR && ACol >= FC) PressedHeader_ = ACol;
  else if (ACol < FC && ARow >= FR) PressedHeader_ = ARow;
  else PressedHeader_ = -1;
  PressOffset_ = {X - CellR.Left, Y - CellR.Top};
  bool Editable = GetOptions().Contains(goEditing) || MouseActions_->GetRangeSelectAndEdit();
  CanEdit(RC, ARow, Editable);
  if (IsCheckKind(CT) && (Editable || ControlLook_->GetCheckAlwaysActive())) {
    const bool Hit = IsCheckBoxHit(RC, ARow, X, Y);
    if (Hit) {
      HideCellEditor();
      if (CanFocus()) SetFocus();
      ToggleCheckBox(RC, ARow, true);
      if (ShowModified_->GetEnabled()) {
        SetRowModified(ARow, true);
        RepaintCell(0, ARow);
      }
      const bool RowCheck = ACol == 0 && MouseActions_->GetHotmailRowSelect();
      if (RowCheck && ARow >= FR) {
        // The row's box both toggles the row in the disjunct selection (above) and makes it the
        // selected row; a current row left out of the selection shows no selection.
        if (SelectionHidden_) UnHideSelection();
        if (GetRow() != ARow) FocusCell(std::max(GetCol(), FirstNavigableCol()), ARow, true);
        if (!GetRowSelect(RowSelectIndexOf(GetRow()))) HideSelection();
      }
      if (!Navigation_->GetAlwaysEdit() && !IsFixed(ACol, ARow) && !RowCheck) FocusCell(ACol, ARow, true);
      const bool State = CheckBoxState(this, RC, ARow);
      if (OnCheckBoxClick) OnCheckBoxClick(this, RC, ARow, State);
      if (HideFocusRect_) RepaintCell(ACol, ARow);
      if (ARow < FR && MouseActions_->GetCheckAllCheck()) {
        for (Integer r = FR; r < GetRowCount(); ++r) {
          TCellGraphic* G = GetCellGraphic(RC, r);
          if (!G || !IsCheckKind(G->CellType)) continue;
          if (CheckBoxState(this, RC, r) != State) ToggleCheckBox(RC, r, false);
        }
      }
      if (OnMouseDown) OnMouseDown(this, mbLeft, Shift, X, Y);
      Click();
      return false;
    }
  }
  const bool NormalCell = ACol >= FC && ARow >= FR && !FixedCell;
  if (MouseActions_->GetDirectEdit() && NormalCell && IsCellEditable(ACol, ARow)) {
    HideEditor();
    if (CanFocus()) SetFocus();
  }
  const TGridRect Sel = GetSelection();
  if (InRect(CellR, X, Y) && Sel.Left == ACol && Sel.Right == ACol && Sel.Top == ARow && Sel.Bottom == ARow) {
    PressOnSingleSelected_ = true;
  } else if (MouseActions_->GetRangeSelectAndEdit() && !FixedCell && GetOptions().Contains(goEditing)) {
    SetEditingOptionTo(false);
    EditingRemovedForDrag_ = true;
  }
  // 13.
  if (FixedButtonCell) {
    if (!(ARow == GetRowCount() - 1 && FloatingFooter_->GetVisible() &&
          FloatingFooter_->GetFooterStyle() == fsFixedLastRow)) {
      if (OnClickCell) OnClickCell(this, ARow, ACol);
    }
    return false;
  }
  // 14. The framework's press moves the current cell and starts selecting, sizing or moving.
  // Its handlers and the cell's own (OnSelectCell, OnClickCell) may free the grid (a picker form
  // deleted): nothing of it is read after that.
  TComponentWatch Watch(this);
  {
    const bool Keep = GetOptions().Contains(goRowSelect) && Navigation_->GetKeepHorizScroll();
    TUpdateBracket Bracket(this, Keep);
    const Integer KeptLeft = GetLeftCol(), KeptTop = GetTopRow();
    if (!SelectionHidden_) {
      const bool AE = Navigation_->GetAlwaysEdit();
      Navigation_->SetAlwaysEdit(false);
      try {
        TBaseGrid::WndProc(M);
      } catch (...) {
        if (Watch.Gone()) Bracket.Forget();
        else Navigation_->SetAlwaysEdit(AE);
        throw;
      }
      if (Watch.Gone()) {
        Bracket.Forget();
        return false;
      }
      Navigation_->SetAlwaysEdit(AE);
    }
    if (MouseActions_->GetNoAutoRangeScroll() && GetGridState() == gsSelecting) {
      const TRect Cl = GetClientRect();
      if (CellR.Right > Cl.Right || CellR.Bottom > Cl.Bottom) SetGridState(gsNormal);
    }
    if (MouseActions_->GetNoScrollOnPartialRow() && GetTopRow() != KeptTop) SetTopRow(KeptTop);
    if (Keep) SetLeftCol(KeptLeft);
  }
  // 15.
  const bool HeaderBorder = ARow < FR && GetOptions().Contains(goColSizing) &&
                            (std::abs(X - CellR.Left) <= 3 || std::abs(X - CellR.Right) <= 3);
  if (!HeaderBorder && OnClickCell) OnClickCell(this, ARow, ACol);
  if (Watch.Gone()) return false;
  if (OnCellValidate) {
    SetLastEditValid(true);
    RememberEditCell(GetCol(), GetRow());
  }
  // 16. Merged cells select their base cell.
  if (IsMergedCell(ACol, ARow) && !FixedCell && !InFixedArea) {
    bool CanSelect = true;
    if (OnSelectCell) OnSelectCell(this, ACol, ARow, CanSelect);
    if (Watch.Gone()) return false;
    if (!GetOptions().Contains(goRowSelect) && CanSelect) {
      if (PressOnSingleSelected_ && IsCellEditable(ACol, ARow)) EditCurrentCell();
      else SetSelection({ACol, ARow, ACol, ARow});
    }
  }
  // 17. Direct edit, unless the press is on a border.
  if (X > CellR.Left + 3 && X < CellR.Right - 3 && NormalCell && MouseActions_->GetDirectEdit() &&
      IsCellEditable(ACol, ARow) && CT == ctNone && GetCol() == ACol && GetRow() == ARow) {
    RememberEditCell(ACol, ARow);
    ShowEditor();
  }
  if (EditingRemovedForDrag_ && GetGridState() == gsNormal && ButtonDown_) SetGridState(gsSelecting);
  return false;
}

// ---------------------------------------------------------------------------------------------
// Release

bool TAdvStringGrid::WMLButtonUp(TMessage& M) {
  const Integer X = GetXLParam(M.LParam), Y = GetYLParam(M.LParam);
  const TShiftState Shift = KeysToShiftState(M.WParam);
  const Integer FR = TBaseGrid::GetFixedRows(), FC = TBaseGrid::GetFixedCols();
  // 1.
  MovedBySize_ = false;
  ClearPending_ = false;
  ButtonDown_ = false;
  HoverArea_ = 0;
  if (HTMLControlDown) {
    HTMLControlDown = false;
    Invalidate();
  }
  if (Look_ == glListView) Invalidate();
  HeaderSelectAnchor_ = -1;
  if (!Designing())
    for (Integer i = 0; i < 4; ++i)
      if (ArrowWindows_[i]) ArrowWindows_[i]->SetVisible(false);
  Integer ACol = -1, ARow = -1;
  MouseToCell(X, Y, ACol, ARow);
  // 2. Fixed column or row sizing ends.
  if (FixedColSizing_ || FixedRowSizing_) {
    ApplyFixedSizing(X, Y);
    return false;
  }
  // 3.
  if (FixedButtonDown_) {
    FixedButtonDown_ = false;
    DrawFixedButtonEdge(false);
    PressedButton_ = {-1, -1};
  }
  // 4. A pressed cell button fires on its release.
  if (PressedButton_.X >= 0) {
    const TPoint P = PressedButton_;
    PressedButton_ = {-1, -1};
    SetMouseCapture(false);
    const Integer RC = MapDisplayToRealCol(P.X);
    SetButtonDown(P.X, P.Y, false);
    if (ACol >= 0 && ARow >= 0) {
      bool Enabled = GetOptions().Contains(goEditing);
      if (Enabled) CanEdit(MapDisplayToRealCol(ACol), ARow, Enabled);
      if (Enabled || ControlLook_->GetNoDisabledButtonLook())
        if (OnButtonClick) OnButtonClick(this, RC, P.Y);
    }
    return false;
  }
  // 5. A release on a cell button's button belongs to the button.
  if (ACol >= 0 && ARow >= 0) {
    const TPoint BC = GetBaseCell(ACol, ARow);
    const TCellType BT = CellControlType(this, MapDisplayToRealCol(BC.X), BC.Y);
    if (BT == ctButton || BT == ctBitButton) {
      TRect BR;
      GetButtonRect(BC.X, BC.Y, BR);
      if (InRect(BR, X, Y)) return false;
    }
  }
  // 6. OnClick: a release that only ends a column sizing is no click, and with editing the
  // press already answered for a normal cell.
  {
    const bool OnFixedRow = ARow >= 0 && ARow < FR, OnFixedCol = ACol >= 0 && ACol < FC;
    const bool ColSizingCursor = GetGridState() == gsColSizing || IsOnSizingBorder(X, Y);
    const bool EndsSizing = OnFixedRow && GetOptions().Contains(goColSizing) && ColSizingCursor;
    if (!EndsSizing && (OnFixedRow || OnFixedCol || !GetOptions().Contains(goEditing))) {
      TComponentWatch Watch(this);
      Click();
      if (Watch.Gone()) return false;
    }
  }
  // 8. No drag happened: the press selects its cell now.
  if (DragPending_) {
    DragPending_ = false;
    if (ACol >= FC && ARow >= FR) {
      if (MouseActions_->GetDisjunctRowSelect() && DragDropSettings_->GetOleDropSource()) {
        if (Shift.Contains(ssCtrl)) {
          const Integer Q = RowSelectIndexOf(ARow);
          SetRowSelect(Q, !GetRowSelect(Q));
          return false;
        }
        ClearRowSelect();
      }
      const bool Indicator = !RowIndicator_->GetEmpty() && FC > 0;
      if (Indicator) RepaintCell(0, GetRow());
      if (GetOptions().Contains(goRowSelect)) SetSelection({FC, ARow, GetColCount() - 1, ARow});
      else FocusCell(ACol, ARow, true);
      if (Indicator) RepaintCell(0, GetRow());
    }
  }
  // 10. The end of a move with the grid's own drag image.
  const TGridState State = GetGridState();
  bool MoveEnded = false;
  if ((State == gsColMoving || State == gsRowMoving) && EnhRowColMove_ && Screen && Screen->GetCursor() == crDrag) {
    Screen->SetCursor(crDefault);
    if (PopupButton_) PopupButton_->SetVisible(false);
    MoveEnded = true;
    StopDragScroll();
    SetGridState(gsNormal);
    if (State == gsColMoving && ACol >= FC && ACol != PressedHeader_ && PressedHeader_ >= FC) {
      DoMoveColumn(PressedHeader_, ACol);
      MovedBySize_ = true;
    } else if (State == gsRowMoving && ARow >= FR && ARow != PressedHeader_ && PressedHeader_ >= FR) {
      DoMoveRow(PressedHeader_, ARow);
      MovedBySize_ = true;
    }
  }
  // 11. The framework's release ends its sizing, moving and selecting; its own OnClick is
  // held, the grid fired it above.
  ControlState.Exclude(csClicked);
  {
    // OnMouseUp may free the grid.
    TComponentWatch Watch(this);
    TBoolScope Hold(HoldFrameworkClick_, true);
    TBaseGrid::WndProc(M);
    if (Watch.Gone()) {
      Hold.Forget();
      return false;
    }
  }
  if (GetGridState() == gsSelecting) SetGridState(gsNormal);
  if (EditingRemovedForDrag_) {
    EditingRemovedForDrag_ = false;
    SetEditingOptionTo(true);
  }
  // 9. Disjunct row and column selections follow the selection.
  if (MouseActions_->GetDisjunctRowSelect() && !(ACol == 0 && HasNodes())) {
    const TGridRect S = GetSelection();
    // A hidden selection lies beyond the rows and adds none.
    for (Integer r = S.Top; r <= std::min(S.Bottom, GetRowCount() - 1); ++r)
      if (r >= FR) SetRowSelect(RowSelectIndexOf(r), true);
    if (ToggleOffPending_ && ARow >= 0) SetRowSelect(RowSelectIndexOf(ARow), false);
  }
  if (MouseActions_->GetDisjunctColSelect()) {
    const TGridRect S = GetSelection();
    for (Integer c = S.Left; c <= std::min(S.Right, GetColCount() - 1); ++c)
      if (c >= FC) SetColSelect(c, true);
    if (ToggleOffPending_ && ACol >= 0) SetColSelect(ACol, false);
  }
  ToggleOffPending_ = false;
  // 12. The selection resizer fills the grown selection with the block it took.
  if (SelectionResizing_) {
    SelectionResizing_ = false;
    const TGridRect S = GetSelection();
    if (OnSelectionResize) OnSelectionResize(this, ResizeStartSelection_, S);
    {
      // The paste fills the grown selection: cells are writable for it and a series continues.
      TNavigation* N = Navigation_.get();
      struct TKeep {
        TNavigation* N;
        bool Always = N->GetAllowClipboardAlways(), Smart = N->GetAllowSmartClipboard();
        ~TKeep() {
          N->SetAllowClipboardAlways(Always);
          N->SetAllowSmartClipboard(Smart);
        }
      } Keep{N};
      N->SetAllowClipboardAlways(true);
      N->SetAllowSmartClipboard(true);
      PasteFromClipboard();
    }
    if (OnSelectionResized) OnSelectionResized(this, ResizeStartSelection_, S);
  }
  // 13.
  if (MovedBySize_ || ACol < 0 || ARow < 0) return false;
  if (ACol < FC && !SortSettings_->GetFixedCols()) return false;
  const TPoint B = GetBaseCell(ACol, ARow);
  const Integer RC = MapDisplayToRealCol(B.X);
  const TCellType CT = CellControlType(this, RC, B.Y);
  if (IsCheckKind(CT)) {
    if (OnCheckBoxMouseUp) OnCheckBoxMouseUp(this, RC, B.Y, CheckBoxState(this, RC, B.Y));
  } else if (CT == ctRadio) {
    if (OnRadioMouseUp) OnRadioMouseUp(this, RC, B.Y, RadioIndex(this, RC, B.Y));
  }
  if (DblClickSized_) {
    DblClickSized_ = false;
    return false;
  }
  const TRect CellR = CellRect(ACol, ARow);
  if (ARow == 0 && GetOptions().Contains(goColSizing) &&
      (std::abs(X - CellR.Left) <= 4 || std::abs(X - CellR.Right) <= 4))
    return false;
  if (X >= CellR.Right - 16 && !SortClickAtRightEdge(RC)) return false;
  if (SortSettings_->GetRow() == ARow && SortSettings_->GetRow() == (PressPoint_.Y >= 0 ? MouseCoord(PressPoint_.X, PressPoint_.Y).Y : -1) &&
      FR > 0 && SortSettings_->GetShow() && !MoveEnded && GetRowCount() > 2) {
    ClickSort(RC, Shift);
  } else if (SortSettings_->GetRow() >= 0 && SortSettings_->GetRow() < GetRowCount()) {
    RepaintCell(ACol, SortSettings_->GetRow());
  }
  return false;
}

void TAdvStringGrid::ApplyFixedSizing(Integer X, Integer Y) {
  const bool Cols = FixedColSizing_;
  FixedColSizing_ = FixedRowSizing_ = false;
  const Integer I = FixedSizingIndex_;
  SetMouseCapture(false);
  if (Cols) DrawColSizingLine(FixedSizingLine_);
  else DrawRowSizingLine(FixedSizingLine_);
  FixedSizingLine_ = -1;
  if (I < 0) return;
  Integer Before = 0;
  for (Integer k = 0; k < I; ++k) Before += Cols ? GetColWidths(k) : GetRowHeights(k);
  // Dragging left of (above) the column's own start gives the least size, never a negative one.
  Integer Size = std::max(1, (Cols ? X : Y) - Before);
  if (Cols) {
    if (OnEndColumnSize) OnEndColumnSize(this, I);
    UpdateColumnSize(I, Size);
    SetColWidths(I, std::max(1, Size));
  } else {
    if (OnEndRowSize) OnEndRowSize(this, I);
    SetRowHeights(I, Size);
  }
}

void TAdvStringGrid::ClickSort(Integer ACol, TShiftState Shift) {
  bool DoSort = true;
  if (OnCanSort) OnCanSort(this, ACol, DoSort);
  if (!DoSort) return;
  HideCellEditor();
  const auto T0 = std::chrono::steady_clock::now();
  const Integer KeptLeft = GetLeftCol();
  PrepareOriginalOrder();
  // Merged runs would not follow their rows; they are taken apart and formed again afterwards.
  const bool Remerge = SortSettings_->GetAutoColumnMerge();
  if (Remerge) SplitAllColumns();
  if (SortSettings_->GetIndexShow()) {
    const Integer Pos = SortIndexPosition(ACol);
    auto& L = SortIndexes_;
    const Cardinal Entry = static_cast<Cardinal>(ACol) |
                           (SortSettings_->GetInitSortDirection() == sdDescending ? 0x80000000u : 0u);
    if (Shift.Contains(ssShift)) {
      if (Pos < 0) L.push_back(Entry);
      else L[static_cast<size_t>(Pos)] ^= 0x80000000u;
    } else if (Pos == 0 && L.size() == 1) {
      L[0] ^= 0x80000000u;
    } else {
      L.assign(1, Entry);
    }
    if (HasNodes()) SortNodeChildrenIndexed(-1);
    else SortByIndexes();
    SortSettings_->SetColumn(L.empty() ? -1 : static_cast<Integer>(L[0] & 0x7FFFFFFFu));
  } else {
    if (SortSettings_->GetColumn() == ACol) {
      SortSettings_->SetDirection(SortSettings_->GetDirection() == sdAscending ? sdDescending : sdAscending);
      if (SortSettings_->GetDirection() == SortSettings_->GetInitSortDirection() && SortSettings_->GetUndoSort()) {
        RestoreOriginalOrder();
        SortSettings_->SetColumn(-1);
      } else if (HasNodes()) {
        SortNodeChildren(-1, ACol);
      } else {
        SortByColumn(ACol);
      }
    } else {
      SortSettings_->SetColumn(ACol);
      SortSettings_->SetDirection(SortSettings_->GetInitSortDirection());
      if (HasNodes()) SortNodeChildren(-1, ACol);
      else SortByColumn(ACol);
    }
  }
  if (Remerge) MergeListedColumns();
  if (GetOptions().Contains(goRowSelect) && Navigation_->GetKeepHorizScroll()) SetLeftCol(KeptLeft);
  SortTicks_ = static_cast<Integer>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - T0).count());
  if (OnClickSort) OnClickSort(this, SortSettings_->GetColumn());
}

// ---------------------------------------------------------------------------------------------
// Double click and the right button

bool TAdvStringGrid::WMLButtonDblClk(TMessage& M) {
  const Integer X = GetXLParam(M.LParam), Y = GetYLParam(M.LParam);
  // The double click acts on the cell of its first press: that press may have scrolled a
  // partly shown row into view, and another row (or none) under the pointer.
  const TGridCoord First = GetPressCell();
  Integer ACol = First.X, ARow = First.Y;
  const Integer FR = TBaseGrid::GetFixedRows(), FC = TBaseGrid::GetFixedCols();
  // 1. Below the last row is no row.
  if (ARow < 0) return true;
  if (ACol == -1) {
    if (FixedRowAlways_) return false;
    ACol = GetColCount() - 1;
    ARow = 0;
  }
  // 2. Auto-size on a header border.
  if (ARow < FR && GetOptions().Contains(goColSizing) && MouseActions_->GetAutoSizeColOnDblClick()) {
    const TRect R = CellRect(ACol, ARow);
    Integer Sized = -1;
    if (std::abs(X - R.Left) <= 4 && ACol - 1 >= FC) Sized = ACol - 1;
    else if (std::abs(X - R.Right) <= 4 && ACol >= FC) Sized = ACol;
    if (Sized >= 0) {
      DblClickSized_ = true;
      bool Allow = true;
      if (OnColumnSize) OnColumnSize(this, Sized, Allow);
      if (Allow) {
        AutoSizeCol(Sized);
        if (OnEndColumnSize) OnEndColumnSize(this, Sized);
      }
      return false;
    }
  }
  // A double click whose first press did not leave its cell current (the current cell moved in
  // between, by a key or an advance) acts as that press first.
  const TPoint B = GetBaseCell(ACol, ARow);
  // The press's handlers, the framework's double click and OnDblClickCell may free the grid.
  TComponentWatch Watch(this);
  if (ARow >= FR && ACol >= FC && (B.X != GetCol() || B.Y != GetRow())) {
    // Pressed where that cell shows now; it stays the cell of the double click.
    const TRect Now = CellRect(ACol, ARow);
    TMessage P = M;
    P.Msg = WM_LBUTTONDOWN;
    if (Now.Right > Now.Left && Now.Bottom > Now.Top)
      P.LParam = MakeLParam((Now.Left + Now.Right) / 2, (Now.Top + Now.Bottom) / 2);
    WMLButtonDown(P);
    if (Watch.Gone()) return false;
    SetPressCell(First);
  }
  // 3. On a cell button's button.
  const TCellType CT = CellControlType(this, MapDisplayToRealCol(B.X), B.Y);
  if (CT == ctButton || CT == ctBitButton) {
    TRect BR;
    GetButtonRect(B.X, B.Y, BR);
    if (InRect(BR, X, Y)) return false;
  }
  // 4. The framework's double click (OnDblClick and its press), then the cell's event.
  TBaseGrid::WndProc(M);
  if (Watch.Gone()) return false;
  if (OnDblClickCell) OnDblClickCell(this, ARow, ACol);
  if (Watch.Gone()) return false;
  // 5.
  if (MouseActions_->GetRangeSelectAndEdit() && IsCellEditable(B.X, B.Y)) {
    SetEditingOptionTo(true);
    const TRect R = CellRect(B.X, B.Y);
    MouseDown(mbLeft, TShiftState(), R.Left + 4, R.Top + 4);
  }
  // 6.
  if ((ARow < FR && MouseActions_->GetFixedRowsEdit() == fceDblClick) ||
      (ACol < FC && MouseActions_->GetFixedColsEdit() == fceDblClick))
    EditFixedCell(ACol, ARow);
  return false;
}

bool TAdvStringGrid::WMRButtonDown(TMessage& M) {
  TBaseGrid::WndProc(M);
  const Integer X = GetXLParam(M.LParam), Y = GetYLParam(M.LParam);
  Integer ACol = -1, ARow = -1;
  MouseToCell(X, Y, ACol, ARow);
  if (ACol < 0 || ARow < 0) return false;
  const TShiftState Shift = KeysToShiftState(M.WParam);
  const TPoint B = GetBaseCell(ACol, ARow);
  if (MouseActions_->GetSelectOnRightClick() && !IsFixed(B.X, B.Y)) {
    const TGridRect S = GetSelection();
    const bool InSel = PointInGridRect(B.X, B.Y, S);
    if (!InSel) {
      const Integer KeptLeft = GetLeftCol();
      FocusCell(B.X, B.Y, true);
      if (Navigation_->GetKeepHorizScroll()) SetLeftCol(KeptLeft);
    }
    if (MouseActions_->GetDisjunctRowSelect()) {
      const Integer Q = RowSelectIndexOf(ARow);
      if (Shift.Contains(ssCtrl)) {
        SetRowSelect(Q, !GetRowSelect(Q));
      } else if (!(RowSelectCount() >= 2 && GetPopupMenu() && GetRowSelect(Q))) {
        ClearRowSelect();
        SetRowSelect(Q, true);
      }
    }
  }
  if (OnRightClickCell) OnRightClickCell(this, ARow, ACol);
  if ((ARow < TBaseGrid::GetFixedRows() && MouseActions_->GetFixedRowsEdit() == fceRightClick) ||
      (ACol < TBaseGrid::GetFixedCols() && MouseActions_->GetFixedColsEdit() == fceRightClick))
    EditFixedCell(ACol, ARow);
  if (URLShow_ && URLEdit_ && IsURLText(GetCells(MapDisplayToRealCol(B.X), B.Y))) {
    FocusCell(B.X, B.Y, true);
    EditCurrentCell();
  }
  return false;
}

void TAdvStringGrid::Click() {
  if (HoldFrameworkClick_) return;
  // OnClick may free the grid (a picker form deleted).
  TComponentWatch Watch(this);
  TBaseGrid::Click();
  if (Watch.Gone()) return;
  SetLastEditValid(true);
  RememberEditCell(GetCol(), GetRow());
}

// ---------------------------------------------------------------------------------------------
// The grid's MouseDown, MouseMove and MouseUp

void TAdvStringGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  const TGridRect Before = GetSelection();
  Integer ACol = -1, ARow = -1;
  MouseToCell(X, Y, ACol, ARow);
  // 2. Range selection and editing together.
  if (MouseActions_->GetRangeSelectAndEdit() && Button == mbLeft) {
    if (ACol == GetCol() && ARow == GetRow() && !GetOptions().Contains(goEditing) && IsCellEditable(ACol, ARow)) {
      SetEditingOptionTo(true);
      TBaseGrid::MouseDown(Button, Shift, X, Y);
      EditCurrentCell();
      return;
    }
    if ((ACol != GetCol() || ARow != GetRow()) && GetOptions().Contains(goEditing) && Shift.Contains(ssShift)) {
      SetEditingOptionTo(false);
      TBaseGrid::MouseDown(Button, Shift, X, Y);
      return;
    }
  }
  // 3. The press's handlers (the focus, the cell's selection) may free the grid.
  TComponentWatch Watch(this);
  {
    TBoolScope In(InMouseDown_, true);
    TBaseGrid::MouseDown(Button, Shift, X, Y);
    if (Watch.Gone()) {
      In.Forget();
      return;
    }
  }
  const TGridRect After = GetSelection();
  if (!(After == Before)) SelectionChanged(After.Left, After.Top, After.Right, After.Bottom);
  // 4. Fixed cells edited by a click.
  if (ACol < 0 || ARow < 0) return;
  const Integer FR = TBaseGrid::GetFixedRows(), FC = TBaseGrid::GetFixedCols();
  const bool FixedRow = ARow < FR, FixedCol = ACol < FC;
  if (!FixedRow && !FixedCol) return;
  if (Button == mbLeft && ((FixedRow && MouseActions_->GetFixedRowsEdit() == fceLeftClick) ||
                           (FixedCol && MouseActions_->GetFixedColsEdit() == fceLeftClick))) {
    const bool Sizing = FixedRow ? GetOptions().Contains(goColSizing) : GetOptions().Contains(goRowSizing);
    const TRect R = CellRect(ACol, ARow);
    if (!Sizing || InRect({R.Left + 4, R.Top + 4, R.Right - 4, R.Bottom - 4}, X, Y)) EditFixedCell(ACol, ARow);
  }
}

void TAdvStringGrid::MouseMove(TShiftState Shift, int X, int Y) {
  const Integer FR = TBaseGrid::GetFixedRows(), FC = TBaseGrid::GetFixedCols();
  // 1. A drag extends the selection instead of editing.
  if (ButtonDown_ && MouseActions_->GetRangeSelectAndEdit() && GetOptions().Contains(goEditing) && !EditorActive_ &&
      !GetEditorMode())
    SetEditingOptionTo(false);
  // 2.
  const TGridRect Before = GetSelection();
  if (GetGridState() == gsSelecting && SelectionRectangle_ && !(Before == LastDragSelection_)) {
    Invalidate();
    LastDragSelection_ = Before;
  }
  // 3.
  Integer ACol = -1, ARow = -1;
  MouseToCell(X, Y, ACol, ARow);
  // 4. Header drag selection of rows.
  bool TreatAsNormal = false;
  if (HeaderSelectAnchor_ != -1 && MouseActions_->GetRowSelect() && HoverArea_ == 2 && ButtonDown_ && ARow >= FR &&
      ARow < GetRowCount() - FixedFooters_) {
    const Integer To = std::max(FR, ARow);
    SetSelection({FC, std::min(HeaderSelectAnchor_, To), GetColCount() - 1, std::max(HeaderSelectAnchor_, To)});
    if (SelectionRectangle_ && !(GetSelection() == LastDragSelection_)) {
      InvalidateGridRect(GetSelection());
      LastDragSelection_ = GetSelection();
    }
    if (Y > GetHeight() - 4 && GetTopRow() + GetVisibleRowCount() < GetRowCount()) SetTopRow(GetTopRow() + 1);
    if (FR > 0 && Y < GetRowHeights(0) && GetTopRow() > FR) {
      SetTopRow(GetTopRow() - 1);
      TreatAsNormal = true;
    }
  }
  // 5. Column headers.
  if (HeaderSelectAnchor_ != -1 && MouseActions_->GetColSelect() && HoverArea_ == 1 && ButtonDown_ && ACol >= 0) {
    const Integer To = std::max(FC, ACol);
    SetSelection({std::min(HeaderSelectAnchor_, To), FR, std::max(HeaderSelectAnchor_, To), GetRowCount() - 1});
    if (SelectionRectangle_ && !(GetSelection() == LastDragSelection_)) {
      InvalidateGridRect(GetSelection());
      LastDragSelection_ = GetSelection();
    }
  }
  // 6. Borders of fixed columns and rows.
  FixedColBorderHover_ = false;
  FixedRowBorderHover_ = false;
  if (FC > 0 && ACol >= 0 && ARow >= 0 && !Designing()) {
    Integer Border = 0;
    for (Integer i = 0; i < FC; ++i) {
      Border += GetColWidths(i) + (i > 0 ? 1 : 0);
      if (std::abs(Border - X) < 3) {
        FixedColBorderHover_ = MouseActions_->GetSizeFixedCol();
        FixedColBorderIndex_ = i;
      }
    }
  }
  if (FixedColSizing_) {
    DrawColSizingLine(FixedSizingLine_);
    FixedSizingLine_ = X;
    DrawColSizingLine(X);
  }
  if (FR > 0 && ACol >= 0 && ARow >= 0 && !Designing()) {
    Integer Border = 0;
    for (Integer i = 0; i < FR; ++i) {
      Border += GetRowHeights(i) + (i > 0 ? 1 : 0);
      if (std::abs(Border - Y) < 3) {
        FixedRowBorderHover_ = MouseActions_->GetSizeFixedRow();
        FixedRowBorderIndex_ = i;
      }
    }
  }
  if (FixedRowSizing_) {
    DrawRowSizingLine(FixedSizingLine_);
    FixedSizingLine_ = Y;
    DrawRowSizingLine(Y);
  }
  // 7.
  const bool OverResizer = MouseOverResizer(X, Y);
  // 8. A press inside the selection that moves far enough starts a drag of the cells; a refused
  // drag selects instead.
  if (DragPending_ && ACol >= 0 && ARow >= 0 &&
      !(std::abs(X - PressPoint_.X) <= 3 && std::abs(Y - PressPoint_.Y) < 4) && DragDropSettings_->GetOleDropSource() &&
      GetGridState() != gsColSizing && !OverResizer) {
    DragPending_ = false;
    bool Allow = true;
    const Integer RC = MapDisplayToRealCol(ACol);
    // The drag's handlers (here and on the target) may free this grid or its form.
    TComponentWatch Watch(this);
    if (OnOleDrag) OnOleDrag(this, ARow, RC, GetCells(RC, ARow), Allow);
    if (Watch.Gone()) return;
    if (Allow) {
      StartOleDrag(ARow, RC);
      if (Watch.Gone()) return;
    } else if (GetGridState() == gsNormal) {
      SetGridState(gsSelecting);
    }
  }
  // 9.
  if (!Designing()) {
    const TGridState S = GetGridState();
    if (S == gsColSizing) UserColSizing_ = true;
    if (S == gsRowSizing) UserRowSizing_ = true;
    if (S == gsColMoving || S == gsRowMoving) {
      bool Allow = true;
      if (S == gsColMoving && OnColumnMove) OnColumnMove(this, PressedHeader_, Allow);
      if (S == gsRowMoving && OnRowMove) OnRowMove(this, PressedHeader_, Allow);
      if (!Allow) SetGridState(gsNormal);
    }
  }
  // 10. Moving with the grid's own drag image, arrows, drag cursor and auto-scroll.
  const TGridState S = GetGridState();
  if ((S == gsColMoving || S == gsRowMoving) && !(X == PressPoint_.X && Y == PressPoint_.Y) && EnhRowColMove_ &&
      !FixedColSizing_ && !FixedRowSizing_) {
    MoveStep(S == gsColMoving, X, Y, ACol, ARow);
    if (Screen) Screen->SetCursor(crDrag);
  }
  // 11. and 12. Hover areas.
  HoverArea_ = OverResizer ? 5 : 0;
  bool CursorHandled = HoverArea_ != 0 || FixedColBorderHover_ || FixedRowBorderHover_;
  if (ACol >= 0 && ARow >= 0 && !ButtonDown_) {
    if (ACol < FC && ARow < FR && MouseActions_->GetAllSelect()) {
      HoverArea_ = 3;
    } else if (ARow < FR && ACol >= FC && MouseActions_->GetColSelect() && !IsOnSizingBorder(X, Y)) {
      HoverArea_ = 1;
    } else if (ACol < FC && (ARow >= FR || TreatAsNormal) && MouseActions_->GetRowSelect() && !IsOnSizingBorder(X, Y) &&
               !(ACol == 0 && IsNode(ARow) && IsNodeGlyphHit(ARow, X))) {
      HoverArea_ = 2;
    }
    if (HoverArea_ != 0) CursorHandled = true;
  } else if (ButtonDown_ && (HeaderSelectAnchor_ != -1)) {
    HoverArea_ = MouseActions_->GetRowSelect() && ACol < FC ? 2 : (MouseActions_->GetColSelect() ? 1 : 0);
  }
  // 13. Cursor, anchors, hints and balloons.
  CursorChanged_ = CursorHandled;
  if (!HoverStep(X, Y, ACol, ARow)) return;
  // 14.
  if (GetGridState() == gsSelecting && SelectionRectangle_ && !(GetSelection() == LastSelection_)) {
    InvalidateGridRect(LastSelection_);
    InvalidateGridRect(GetSelection());
    LastSelection_ = GetSelection();
  }
  // 15.
  TBaseGrid::MouseMove(Shift, X, Y);
  // 16.
  if (Navigation_->GetKeepHorizScroll() && PressKeepsHorzScroll_ && GetGridState() != gsColMoving) {
    TUpdateBracket B(this, true);
    SetLeftCol(PressLeftCol_);
  }
  // 17. Sizing hints.
  if ((Designing() || HintShowSizing_) &&
      (GetGridState() == gsColSizing || GetGridState() == gsRowSizing || FixedColSizing_ || FixedRowSizing_)) {
    std::string Text;
    TPoint At{0, 0};
    if (FixedColSizing_) {
      Text = "cw=<b>" + IntToStr(FixedSizingLine_) + "</b>";
    } else if (FixedRowSizing_) {
      Text = "rh=<b>" + IntToStr(FixedSizingLine_) + "</b>";
    } else if (GetGridState() == gsColSizing) {
      const Integer C = SizingCell_.X >= 0 ? SizingCell_.X : GetColCount() - 1;
      const TRect R = CellRect(C, SizingCell_.X >= 0 ? std::max(0, SizingCell_.Y) : 0);
      Text = "cw=<b>" + IntToStr(X - R.Left + SizingCellOffset_.X) + "</b>";
      At = {R.Left, R.Top};
    } else {
      const Integer Rw = SizingCell_.Y >= 0 ? SizingCell_.Y : GetRowCount() - 1;
      const TRect R = CellRect(SizingCell_.Y >= 0 ? std::max(0, SizingCell_.X) : 0, Rw);
      Text = "rh=<b>" + IntToStr(Y - R.Top + SizingCellOffset_.Y) + "</b>";
      At = {R.Left, R.Top};
    }
    if (!ScrollHintWindow_) ScrollHintWindow_ = new THintWindow(this);
    const TPoint SP = ClientToScreen(At);
    TRect HR = ScrollHintWindow_->CalcHintRect(200, Text, nullptr);
    HR = {HR.Left + SP.X, HR.Top + SP.Y, HR.Right + SP.X, HR.Bottom + SP.Y};
    ScrollHintWindow_->SetColor(HintColor_);
    ScrollHintWindow_->ActivateHint(HR, Text);
    SizingHintText_ = Text;
  }
}

void TAdvStringGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  const TGridRect Before = GetSelection();
  Integer ACol = -1, ARow = -1;
  MouseToCell(X, Y, ACol, ARow);
  const TGridState S = GetGridState();
  // 2. A release beyond the control's edge ends the sizing without applying it.
  if ((S == gsColSizing && X > GetWidth()) || (S == gsRowSizing && Y > GetHeight())) {
    SetGridState(gsNormal);
    UserColSizing_ = UserRowSizing_ = false;
    Invalidate();
    return;
  }
  if (!SizingHintText_.empty() && ScrollHintWindow_) {
    ScrollHintWindow_->ReleaseHandle();
    SizingHintText_.clear();
  }
  // 3. Disjunct cell selection.
  if (MouseActions_->GetDisjunctCellSelect() && Button == mbLeft && ACol >= 0 && ARow >= 0) {
    const TPoint B = GetBaseCell(ACol, ARow);
    if (!IsFixed(B.X, B.Y)) {
      bool CanSelect = true;
      TComponentWatch Watch(this);
      if (OnSelectCell) OnSelectCell(this, B.X, B.Y, CanSelect);
      if (Watch.Gone() || !CanSelect) return;
      if (!Shift.Contains(ssShift)) ToggleDisjunctCell(B.X, B.Y, Shift.Contains(ssCtrl));
      RepaintCell(ACol, ARow);
    }
  }
  // 4.
  if (Button == mbRight && S == gsColMoving) return;
  // 5. OnClick and OnMouseUp may free the grid.
  TComponentWatch Watch(this);
  TBaseGrid::MouseUp(Button, Shift, X, Y);
  if (Watch.Gone()) return;
  const TGridRect After = GetSelection();
  if (!(After == Before)) SelectionChanged(After.Left, After.Top, After.Right, After.Bottom);
}

// ---------------------------------------------------------------------------------------------
// The drag image and arrows of a column or row move

void TAdvStringGrid::MoveStep(bool Cols, Integer X, Integer Y, Integer ACol, Integer ARow) {
  const Integer FR = TBaseGrid::GetFixedRows(), FC = TBaseGrid::GetFixedCols();
  TPopupButton* PB = PopupButton_;
  if (!PB) return;
  // The image shows the moved column's header (or the moved row's first cell) at the size of
  // the cell under the pointer.
  Integer W = PB->GetWidth(), H = PB->GetHeight();
  if (Cols && PressedHeader_ >= FC && ARow >= 0) {
    PB->SetCaption(GetCells(MapDisplayToRealCol(PressedHeader_), 0));
    W = GetColWidths(PressedHeader_);
    H = GetRowHeights(ARow);
    PB->Invalidate();
  } else if (!Cols && PressedHeader_ >= FR && ACol >= 0) {
    PB->SetCaption(GetCells(0, PressedHeader_));
    W = GetColWidths(ACol);
    H = GetRowHeights(PressedHeader_);
    PB->Invalidate();
  }
  const TPoint SP = ClientToScreen({X, Y});
  PB->SetBounds(SP.X - PressOffset_.X, SP.Y - PressOffset_.Y, W, H);
  auto Place = [this](Integer Dir, Integer L, Integer T, bool Show) {
    TArrowWindow* A = ArrowWindows_[Dir];
    if (!A) return;
    A->SetBounds(L, T, A->GetWidth(), A->GetHeight());
    A->SetVisible(Show);
  };
  if (Cols) {
    const Integer T = MoveTarget_.X;
    const bool Show = T >= FC && T >= GetLeftCol() && T < GetLeftCol() + GetVisibleColCount() && T < GetColCount();
    if (Show) {
      TRect R = CellRect(T, 0);
      const TPoint TL = ClientToScreen({R.Left, R.Top}), BR = ClientToScreen({R.Right, R.Bottom});
      const Integer L = (T < PressedHeader_ ? TL.X : BR.X) - 5;
      Place(0, L, BR.Y, true);
      Place(1, L, TL.Y - 8, true);
    } else {
      Place(0, 0, 0, false);
      Place(1, 0, 0, false);
    }
    MoveTarget_ = {ACol, 0};
  } else {
    const Integer T = MoveTarget_.Y;
    // The floating footer's row takes no rows moved onto it.
    const bool FooterRow = FloatingFooter_->GetVisible() && T == GetRowCount() - 1;
    if (!FooterRow) {
      const bool Show = T >= FR && T >= GetTopRow() && T < GetTopRow() + GetVisibleRowCount() && T < GetRowCount() &&
                        ACol >= 0;
      if (Show) {
        TRect R = CellRect(0, T);
        const TPoint TL = ClientToScreen({R.Left, R.Top}), BR = ClientToScreen({R.Right, R.Bottom});
        const Integer Top = (T < PressedHeader_ ? TL.Y : BR.Y) - 5;
        Place(2, TL.X - 10, Top, true);
        Place(3, BR.X, Top, true);
      } else {
        Place(2, 0, 0, false);
        Place(3, 0, 0, false);
      }
    }
    MoveTarget_ = {0, ARow};
  }
  // Moving past the edge scrolls one column or row at a time.
  if (Cols) {
    Integer FixedW = 0;
    for (Integer i = 0; i < FC; ++i) FixedW += GetColWidths(i);
    if (GetVisibleColCount() + FC < GetColCount()) {
      if (X < FixedW && GetLeftCol() > FC) {
        SetLeftCol(GetLeftCol() - 1);
        Repaint();
      } else if (X > GetWidth() && GetLeftCol() + GetVisibleColCount() < GetColCount()) {
        SetLeftCol(GetLeftCol() + 1);
        Repaint();
      }
    }
  } else {
    Integer FixedH = 0;
    for (Integer i = 0; i < FR; ++i) FixedH += GetRowHeights(i);
    if (GetVisibleRowCount() + FR < GetRowCount()) {
      if (Y < FixedH && GetTopRow() > FR) {
        SetTopRow(GetTopRow() - 1);
        Repaint();
      } else if (Y > GetHeight() && GetTopRow() + GetVisibleRowCount() < GetRowCount()) {
        SetTopRow(GetTopRow() + 1);
        Repaint();
      }
    }
  }
  if (!PB->GetVisible()) {
    const bool Gradient = Look_ == glOrvane || Look_ == glXP;
    PB->SetGradFrom(Gradient ? FixedGradientFrom_ : clNone);
    PB->SetGradTo(Gradient ? FixedGradientTo_ : clNone);
    PB->SetImages(GetGridImages());
    // A popup above the form, owned by the grid's window.
    if (!PB->HandleAllocated() && HandleAllocated()) {
      PB->SetParentWindow(GetHandle());
      PB->HandleNeeded();
    }
    PB->SetVisible(true);
    if (PB->HandleAllocated()) ShowWindow(PB->GetHandle(), SW_SHOWNOACTIVATE);
  }
  PB->BringToFront();
}

void TAdvStringGrid::HideMoveImages() {
  if (PopupButton_) PopupButton_->SetVisible(false);
  for (TArrowWindow* A : ArrowWindows_)
    if (A) A->SetVisible(false);
}

// ---------------------------------------------------------------------------------------------
// Width and height changes

void TAdvStringGrid::ColWidthsChanged() {
  if (StretchOnWidthChange && ColumnSize_->GetStretch() && !StretchBusy_) {
    const Integer SC = ColumnSize_->GetStretchColumn();
    if (SC < GetColCount()) {
      StretchOnWidthChange = false;
      try {
        ApplyColumnStretch(SC);
      } catch (...) {
        StretchOnWidthChange = true;
        throw;
      }
      StretchOnWidthChange = true;
    }
  }
  TBaseGrid::ColWidthsChanged();
  InvalidateFooter();
  MovedBySize_ = true;
  if (!SynchScaling_) SynchWidths_.clear();
  const Integer SC = SizingCell_.X;
  if (UserColSizing_ && SC >= 0 && SC < GetColCount()) {
    if (MouseActions_->GetAllColumnSize() && SizingCellExtent_.X > 0) {
      const double F = static_cast<double>(GetColWidths(SC)) / SizingCellExtent_.X;
      UserColSizing_ = false;
      for (Integer c = TBaseGrid::GetFixedCols(); c < GetColCount(); ++c)
        if (c != SC) SetColWidths(c, static_cast<Integer>(std::lround(GetColWidths(c) * F)));
      UserColSizing_ = true;
    }
    if (OnEndColumnSize) OnEndColumnSize(this, SC);
    Integer W = GetColWidths(SC);
    const Integer Was = W;
    UpdateColumnSize(SC, W);
    if (W != Was) {
      UserColSizing_ = false;
      SetColWidths(SC, W);
    }
    if (UserColSizing_) SizingCell_ = {-1, -1};
  }
  if (GetEditorMode() && EditorOnCurrentCell()) GetInplaceEditor()->Move(CellEditorRect(GetCol(), GetRow()));
  UserColSizing_ = false;
  HideCheckBoxEditor();
  RepositionCellControls();
  if (ColumnSize_->GetStretch() && ScrollProportional_) UpdateProportionalVert();
}

void TAdvStringGrid::RowHeightsChanged() {
  TBaseGrid::RowHeightsChanged();
  const Integer SR = SizingCell_.Y;
  if (UserRowSizing_ && SR >= 0 && SR < GetRowCount()) {
    if (MouseActions_->GetAllRowSize() && SizingCellExtent_.Y > 0) {
      const double F = static_cast<double>(GetRowHeights(SR)) / SizingCellExtent_.Y;
      UserRowSizing_ = false;
      for (Integer r = TBaseGrid::GetFixedRows(); r < GetRowCount(); ++r)
        if (r != SR) SetRowHeights(r, static_cast<Integer>(std::lround(GetRowHeights(r) * F)));
      UserRowSizing_ = true;
    }
    if (OnEndRowSize) OnEndRowSize(this, SR);
    SizingCell_ = {-1, -1};
  }
  UserRowSizing_ = false;
  HideCheckBoxEditor();
  RepositionCellControls();
}

// ---------------------------------------------------------------------------------------------
// Moved columns and rows

void TAdvStringGrid::DoMoveColumn(Integer FromIndex, Integer ToIndex) {
  // A merged area's cells lie side by side: a move that would part them is refused whole (the
  // area cannot follow a single column, and splitting it would lose what it shows).
  if (MoveCutsMergedArea(false, FromIndex, ToIndex)) return;
  if (ColumnOrder_.empty()) ResetColumnOrder();
  MoveColumn(FromIndex, ToIndex);
}

void TAdvStringGrid::DoMoveRow(Integer FromIndex, Integer ToIndex) {
  // As a column move: a move that would part a merged area's rows is refused whole, as is one
  // that would part a node from its block.
  if (RowMoveRefused(FromIndex, ToIndex) || MoveCutsMergedArea(true, FromIndex, ToIndex)) return;
  MoveRow(FromIndex, ToIndex);
  // The controls placed in cells move with their rows; the rows between shift by one.
  if (CellControls_)
    for (Integer i = 0; i < CellControls_->GetCount(); ++i) {
      TControlItem* I = CellControls_->GetItem(i);
      if (I->Y == FromIndex) I->Y = ToIndex;
      else if (FromIndex > ToIndex && I->Y >= ToIndex && I->Y < FromIndex) ++I->Y;
      else if (FromIndex < ToIndex && I->Y > FromIndex && I->Y <= ToIndex) --I->Y;
    }
  RepositionCellControls();
}

void TAdvStringGrid::ColumnMoved(int FromIndex, int ToIndex) {
  TMergeKeeper KeepMerges(this);
  const Integer RF = MapDisplayToRealCol(FromIndex), RT = MapDisplayToRealCol(ToIndex);
  if (RF >= 0 && RT >= 0 && RF < static_cast<Integer>(ColumnOrder_.size()) &&
      RT < static_cast<Integer>(ColumnOrder_.size())) {
    const Integer V = ColumnOrder_[static_cast<size_t>(RF)];
    ColumnOrder_.erase(ColumnOrder_.begin() + RF);
    ColumnOrder_.insert(ColumnOrder_.begin() + RT, V);
  }
  if (EnhRowColMove_) MovedBySize_ = true;
  TBaseGrid::ColumnMoved(FromIndex, ToIndex);
  // Column numbers kept elsewhere follow the move.
  auto Follow = [RF, RT](Integer C) {
    if (C == RF) return RT;
    if (RF < RT && C > RF && C <= RT) return C - 1;
    if (RF > RT && C >= RT && C < RF) return C + 1;
    return C;
  };
  SortSettings_->SetColumn(Follow(SortSettings_->GetColumn()));
  for (Cardinal& E : SortIndexes_)
    E = (E & 0x80000000u) | static_cast<Cardinal>(Follow(static_cast<Integer>(E & 0x7FFFFFFFu)));
  InvalidateFooter();
}

bool TAdvStringGrid::EndColumnDrag(int& Origin, int& Destination, TPoint MousePt) {
  // As DoMoveColumn: a move that would part a merged area is refused.
  if (MoveCutsMergedArea(false, Origin, Destination)) return false;
  return TBaseGrid::EndColumnDrag(Origin, Destination, MousePt);
}

bool TAdvStringGrid::BeginRowDrag(int& Origin, int& Destination, TPoint MousePt) {
  RowDragging_ = TBaseGrid::BeginRowDrag(Origin, Destination, MousePt);
  RowDragOrigin_ = Origin;
  return RowDragging_;
}

bool TAdvStringGrid::CheckRowDrag(int& Origin, int& Destination, TPoint MousePt) {
  if (RowDragging_ && RowDragOrigin_ >= 0) Origin = RowDragOrigin_;
  return TBaseGrid::CheckRowDrag(Origin, Destination, MousePt);
}

bool TAdvStringGrid::EndRowDrag(int& Origin, int& Destination, TPoint MousePt) {
  const bool Held = RowDragging_;
  RowDragging_ = false;
  // The dragged record left the view meanwhile: nothing moves.
  if (Held && RowDragOrigin_ < 0) return false;
  if (Held) Origin = RowDragOrigin_;
  // As DoMoveRow: a move that would part a merged area is refused.
  if (MoveCutsMergedArea(true, Origin, Destination)) return false;
  return TBaseGrid::EndRowDrag(Origin, Destination, MousePt);
}

void TAdvStringGrid::HoldDragRows() {
  HeldDragRows_.clear();
  if (ColumnsOnly_) return;
  auto Hold = [this](Integer Row) {
    const void* Cells = nullptr;
    if (Row >= 0 && Row < GetRowCount()) {
      // Sized to the grid's width, no write of a cell moves the row's storage.
      ReserveRowCells(Row, AllColCount());
      if (const TRowRef* R = StoredRow(MapDisplayToRealRow(Row))) Cells = R->Cells;
    }
    HeldDragRows_.push_back(Cells);
  };
  // The row pressed is the one the grid's own move image drags; the framework's drag keeps its
  // origin apart.
  const bool Moving = GetGridState() == gsRowMoving;
  if (!Moving) RowDragging_ = false;
  if (RowDragging_) Hold(RowDragOrigin_);
  if (Moving) Hold(PressedHeader_);
  if (OleOwnDrag_ && DragSourceRange_.Top >= 0)
    for (Integer r = std::min(DragSourceRange_.Top, DragSourceRange_.Bottom);
         r <= std::max(DragSourceRange_.Top, DragSourceRange_.Bottom); ++r)
      Hold(r);
}

void TAdvStringGrid::ReplacingData() {
  EndEditForRowChange();
  HoldDragRows();
  std::fill(HeldDragRows_.begin(), HeldDragRows_.end(), nullptr);
  FollowDragRows();
}

void TAdvStringGrid::FollowDragRows() {
  if (HeldDragRows_.empty()) return;
  std::vector<const void*> Held;
  Held.swap(HeldDragRows_);
  std::vector<Integer> Found(Held.size(), -1);
  ForStoredRows(0, GetRowCount() + NumHiddenRows(), [&](int Row, const TRowRef* R) {
    if (!R || !R->Cells) return;
    for (size_t i = 0; i < Held.size(); ++i)
      if (Held[i] == R->Cells) Found[i] = IsHiddenRow(Row) ? -1 : MapRealToDisplayRow(Row);
  });
  size_t Next = 0;
  if (RowDragging_) RowDragOrigin_ = Found[Next++];
  if (GetGridState() == gsRowMoving) PressedHeader_ = Found[Next++];
  if (OleOwnDrag_ && DragSourceRange_.Top >= 0) {
    // The source stays one block of rows, or it is no longer there to be taken.
    bool Whole = Next < Found.size() && Found[Next] >= 0;
    for (size_t i = Next + 1; Whole && i < Found.size(); ++i) Whole = Found[i] == Found[i - 1] + 1;
    if (Whole) {
      DragSourceRange_.Top = Found[Next];
      DragSourceRange_.Bottom = Found.back();
    } else {
      DragSourceRange_ = TGridRect{-1, -1, -1, -1};
    }
  }
}

void TAdvStringGrid::StoredRowsOfMove(int FromIndex, int ToIndex, int& First, int& Count, int& At) const {
  TBaseGrid::StoredRowsOfMove(FromIndex, ToIndex, First, Count, At);
  if (FromIndex == ToIndex || FromIndex < 0 || ToIndex < 0 || FromIndex >= GetRowCount() || ToIndex >= GetRowCount())
    return;
  if (FloatingFooter_->GetVisible() && FloatingFooter_->GetFooterStyle() == fsFixedLastRow &&
      ToIndex == GetRowCount() - 1) {
    Count = 0;
    return;
  }
  if (NodeCount_ == 0) return;
  const Integer End = CarriedRowsEnd(FromIndex);
  Count = End < 0 ? 0 : End - First;
  if (Count > 0 && ToIndex > FromIndex) At = LandingRowsEnd(ToIndex) - Count;
}

namespace {

// A list kept by stored row follows Count rows moved from First to stand from At on.
template <class T>
void MoveListEntries(std::vector<T>& L, Integer First, Integer Count, Integer At) {
  if (First == At || Count <= 0 || First < 0 || At < 0 || static_cast<size_t>(std::max(First, At) + Count) > L.size())
    return;
  const auto B = L.begin();
  if (At < First) std::rotate(B + At, B + First, B + First + Count);
  else std::rotate(B + First, B + First + Count, B + At + Count);
}

}  // namespace

void TAdvStringGrid::RowMoved(int FromIndex, int ToIndex) {
  int First, Count, At;
  StoredRowsOfMove(FromIndex, ToIndex, First, Count, At);
  // Only areas holding the moved row or the row it lands before can be cut. A single row moved
  // with no area waiting for rows out of view: those areas are split here, as the keeper would.
  const bool Touch = RowsTouchMerges(FromIndex, FromIndex) || RowsTouchMerges(ToIndex, ToIndex);
  const bool Local = Touch && Count == 1 && !HasSuspendedMerges();
  TMergeKeeper KeepMerges(this, Touch && !Local);
  if (Local) SplitAreasCutByRowMove(FromIndex, ToIndex);
  // The nodes keep the records of their blocks: the rows carried leave the blocks they leave and
  // join those they land in (right below an open node, its block), their levels following.
  std::vector<TCellGraphic*> Leaving, Joining;
  std::vector<TCellProperties*> Carried;
  Integer Deeper = 0;
  if (NodeCount_ > 0 && First != At) {
    const std::vector<TCellGraphic*> Left = NodesHoldingRealRow(First);
    std::vector<TCellGraphic*> Joined;
    if (ToIndex > FromIndex)
      if (TCellGraphic* T = NodeOfRealRow(StoredRowOf(ToIndex)); T && !T->CellBoolean && T->CellIndex > 0)
        Joined.push_back(T);
    for (TCellGraphic* H : NodesHoldingRealRow(StoredRowOf(ToIndex))) Joined.push_back(H);
    for (TCellGraphic* H : Left)
      if (std::find(Joined.begin(), Joined.end(), H) == Joined.end()) Leaving.push_back(H);
    for (TCellGraphic* H : Joined)
      if (std::find(Left.begin(), Left.end(), H) == Left.end()) Joining.push_back(H);
    Deeper = static_cast<Integer>(Joined.size()) - static_cast<Integer>(Left.size());
    if (Deeper != 0)
      for (Integer s = First; s < First + Count; ++s)
        if (TCellProperties* P = NodeRowProperties(s, Deeper > 0)) Carried.push_back(P);
  }
  TMovedEvent Kept = OnRowMoved;
  OnRowMoved = nullptr;
  try {
    TBaseGrid::RowMoved(FromIndex, ToIndex);
  } catch (...) {
    OnRowMoved = Kept;
    throw;
  }
  OnRowMoved = Kept;
  for (TCellGraphic* H : Leaving) H->CellIndex -= Count;
  for (TCellGraphic* H : Joining) H->CellIndex += Count;
  for (TCellProperties* P : Carried) P->NodeLevel = std::max(0, P->NodeLevel + Deeper);
  if (First != At && First >= 0 && At >= 0) {
    // The original order is kept by real row: the moved rows take their places before the sorts
    // along.
    PlaceNewRows();
    MoveListEntries(OriginalOrder_, First, Count, At);
    // The modified marks go with their rows: those in view by displayed row, those out of view
    // by real row.
    if (!ModifiedRows_.empty()) {
      GrowList(ModifiedRows_, std::max(FromIndex, ToIndex) + 1);
      MoveListEntries(ModifiedRows_, FromIndex, 1, ToIndex);
    }
    if (!HiddenModifiedRows_.empty()) {
      GrowList(HiddenModifiedRows_, std::max(First, At) + Count);
      MoveListEntries(HiddenModifiedRows_, First, Count, At);
    }
    // The disjunct row selection is kept by real row: its flags move with their rows.
    if (!SelectedRowList_.empty()) {
      CompactSelectedRows();
      GrowList(RowSelectList_, std::max(First, At) + Count);
      MoveListEntries(RowSelectList_, First, Count, At);
      for (Integer& R : SelectedRowList_) R = StoredRowAfterMove(R, First, Count, At);
    }
  }
  if (EnhRowColMove_) MovedBySize_ = true;
  if (OnRowMoved) OnRowMoved(this, FromIndex, ToIndex);
}

// ---------------------------------------------------------------------------------------------
// Following the form

void TAdvStringGrid::FormResized(TObject* Sender) {
  if (Designing() || InState(csDestroying)) return;
  auto* Form = dynamic_cast<TCustomForm*>(Sender);
  if (SizeWithForm_ && Form) {
    const Integer NW = Form->GetWidth() + GetWidth() - FormWidth_;
    if (NW > 0) {
      const Integer NH = Form->GetHeight() + GetHeight() - FormHeight_;
      if (NH > 0) {
        SetBounds(GetLeft(), GetTop(), NW, NH);
        FormWidth_ = Form->GetWidth();
        FormHeight_ = Form->GetHeight();
      }
    }
  }
  if (RememberedFormResize_) {
    try {
      RememberedFormResize_(Sender);
    } catch (...) {
      // The form's own handler failing does not reach the form.
    }
  }
  // A stretch column past the columns does nothing here.
  if (ColumnSize_->GetStretchColumn() < GetColCount()) ApplyColumnStretch(ColumnSize_->GetStretchColumn());
}
