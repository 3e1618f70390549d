// The grid's keyboard: the key-down steps ahead of the framework's navigation (editing by F2,
// cell controls by Space and Enter, Home/End policies, fixed-cell skipping, appending by Down,
// row insertion and deletion, select-all, disjunct selections), typed characters, key presses
// and key releases.
#include <algorithm>

#include "grid/AdvGrid.h"
#include "grid/AdvUtil.h"
#include "platform/core/ComponentWatch.h"
#include "grid/AdvGridInputSupport.h"
#include "htmltext/MiniHtmlGrid.h"

namespace {

bool IsNavKey(Word K) { return K >= VK_PRIOR && K <= VK_DOWN; }

}  // namespace

void TAdvStringGrid::SetEditingOptionTo(bool On) {
  TGridOptions O = GetOptions();
  if (On) O.Include(goEditing);
  else O.Exclude(goEditing);
  SetOptions(O);
}

// Fires OnKeyDown with a copy of the key (changing it has no effect), then drops the key.
void TAdvStringGrid::SwallowKey(TMessage& M, Word Key, TShiftState Shift) {
  Word Copy = Key;
  if (OnKeyDown) OnKeyDown(this, Copy, Shift);
  M.WParam = 0;
  M.Result = 1;
}

bool TAdvStringGrid::WMKeyDown(TMessage& M) {
  const auto Key = static_cast<Word>(M.WParam);
  const TShiftState Shift = GetShiftState();
  const bool Ctrl = Shift.Contains(ssCtrl), ShiftDown = Shift.Contains(ssShift), Alt = Shift.Contains(ssAlt);
  // 1. What the key may change.
  const Integer OldLeft = GetLeftCol(), OldCol = GetCol(), OldRow = GetRow();
  const Integer OldRealCol = MapDisplayToRealCol(OldCol);
  KeySelection_ = GetSelection();
  const TGridRect StartSelection = KeySelection_;
  const Integer FR = TBaseGrid::GetFixedRows(), FC = TBaseGrid::GetFixedCols();
  const bool RowSel = GetOptions().Contains(goRowSelect);
  // 2. Paging with kept horizontal scroll: no repaint until LeftCol is back.
  TUpdateBracket KeepScroll(this, (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN) && RowSel &&
                                      Navigation_->GetKeepHorizScroll());
  auto RestoreLeft = [&] {
    if (KeepScroll.Active()) {
      SetLeftCol(OldLeft);
      KeepScroll.End();
    }
  };
  // 3. F2 starts editing under range selection.
  if (Key == VK_F2 && MouseActions_->GetRangeSelectAndEdit() && !GetOptions().Contains(goEditing)) {
    if (!IsCellEditable(GetCol(), GetRow())) {
      SwallowKey(M, Key, Shift);
      return false;
    }
    SetEditingOptionTo(true);
    // Opening calls the application's handlers, which may free the grid.
    TComponentWatch Watch(this);
    EditCurrentCell();
    if (Watch.Gone()) return false;
  }
  // 4. Ctrl+F gives the search footer's edit the focus.
  SearchFooterShortcut(Key, Shift);
  // 5. F2 on a cell that may not be edited, or on a cell edited through its controls.
  if (Key == VK_F2) {
    if (GetOptions().Contains(goEditing) && !IsCellEditable(GetCol(), GetRow())) {
      SwallowKey(M, Key, Shift);
      return false;
    }
    const std::string T = GetCells(OldRealCol, GetRow());
    if (CellTextKind(T) == ckHTML && UpperCase(T).find("<CONTROL") != std::string::npos) {
      M.Result = 1;
      return false;
    }
  }
  // 6. Enter on a cell that may not be edited.
  if (Key == VK_RETURN && !IsCellEditable(GetCol(), GetRow())) {
    SwallowKey(M, Key, Shift);
    return false;
  }
  // 7. Cell controls.
  if (Key == VK_RETURN || Key == VK_SPACE) {
    const TPoint B = GetBaseCell(OldRealCol, GetRow());
    const TCellType CT = CellControlType(this, B.X, B.Y);
    if (CT != ctNone) {
      bool Active = GetOptions().Contains(goEditing) || MouseActions_->GetRangeSelectAndEdit();
      CanEdit(B.X, B.Y, Active);
      if (Key == VK_SPACE && IsCheckKind(CT) && (Active || ControlLook_->GetCheckAlwaysActive())) {
        ToggleCheckBox(B.X, B.Y, true);
        if (ShowModified_->GetEnabled()) {
          SetRowModified(GetRow(), true);
          RepaintCell(0, GetRow());
        }
        if (OnCheckBoxClick) OnCheckBoxClick(this, B.X, B.Y, CheckBoxState(this, B.X, B.Y));
      } else if (Key == VK_SPACE && CT == ctRadio && (Active || ControlLook_->GetRadioAlwaysActive())) {
        SelectNextRadioItem(B.X, B.Y, false);
        if (OnRadioClick) OnRadioClick(this, B.X, B.Y, RadioIndex(this, B.X, B.Y));
      } else if ((CT == ctButton || CT == ctBitButton) && Active) {
        if (OnButtonClick) OnButtonClick(this, B.X, B.Y);
      }
      RepaintCell(GetCol(), GetRow());
    }
  }
  // 8. Home and End policies.
  const bool HomeEnd = Key == VK_HOME || Key == VK_END;
  const THomeEndAction HE = Navigation_->GetHomeEndKey();
  if (HomeEnd && (HE == heFirstLastRow || RowSel) && !(FixedRowAlways_ && GetRowCount() == 1)) {
    const Integer KeyRow = GetRow();
    if (HE == heFirstLastRow) {
      const bool Floating = FloatingFooter_->GetVisible();
      if (Key == VK_HOME) {
        SetRow(FR);
      } else {
        SetRow(Floating && GetRowCount() > 2 ? GetRowCount() - 2 : GetRowCount() - FixedFooters_ - 1);
        if (FixedFooters_ > 0 || Floating)
          SetTopRow(std::max(FR, GetRowCount() - GetVisibleRowCount()));
      }
      SnapCurrentToBaseCell();
      if (MouseActions_->GetDisjunctRowSelect()) {
        if (!ShiftDown) {
          ClearRowSelect();
          SelectionToRowSelect(false);
        }
      }
      if (ShiftDown) {
        TGridRect S{FC, std::min(KeyRow, GetRow()), GetColCount() - 1, std::max(KeyRow, GetRow())};
        SetSelection(S);
        if (MouseActions_->GetDisjunctRowSelect()) SelectionToRowSelect(false);
      }
    } else {
      if (Key == VK_HOME) {
        SetCol(FirstNavigableCol());
        SetLeftCol(GetCol());
      } else {
        SetCol(GetColCount() - 1);
        SetLeftCol(std::max(FC, GetColCount() - GetVisibleColCount()));
      }
      SnapCurrentToBaseCell();
    }
    Word Copy = Key;
    if (OnKeyDown) OnKeyDown(this, Copy, Shift);
    M.WParam = 0;
    M.Result = 0;
    if (HE == heFirstLastRow && RowSel && Navigation_->GetKeepHorizScroll()) SetLeftCol(OldLeft);
    const TGridRect S = GetSelection();
    if (!(S == StartSelection)) SelectionChanged(S.Left, S.Top, S.Right, S.Bottom);
    return false;
  }
  // 9. Tab, fixed-cell skipping, appending, then the framework's navigation.
  bool RunFramework = true;
  // A node row shown merged (a group header) opens with Right and closes with Left.
  if ((Key == VK_RIGHT || Key == VK_LEFT) && IsNode(GetRow()) && IsMergedCell(OldRealCol, GetRow())) {
    if (Key == VK_RIGHT) ExpandNode(RealRowOf(GetRow()));
    else ContractNode(RealRowOf(GetRow()));
  }
  if (Key == VK_TAB && GetOptions().Contains(goTabs)) {
    AdvanceOnTab(ShiftDown);
    RunFramework = false;
  } else if (Navigation_->GetSkipFixedCells() && (Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN) &&
             // Ctrl with an arrow scrolls or jumps in the framework instead of stepping to the
             // neighbouring cell, so no fixed neighbour is stepped onto.
             !Ctrl &&
             // The footers under the last row are no run to skip when Down appends a row there.
             !(Key == VK_DOWN && Navigation_->GetAppendOnArrowDown() && GetRow() + 1 == GetRowCount() - FixedFooters_)) {
    Integer DX = 0, DY = 0;
    if (Key == VK_LEFT) DX = -1;
    if (Key == VK_RIGHT) DX = 1;
    if (UseRightToLeftAlignment()) DX = -DX;
    if (Key == VK_UP) DY = -1;
    if (Key == VK_DOWN) DY = 1;
    Integer C = GetCol() + DX, R = GetRow() + DY;
    const Integer ColEnd = GetColCount() - FixedRightCols_, RowEnd = GetRowCount() - FixedFooters_;
    if (C >= 0 && R >= 0 && C < GetColCount() && R < GetRowCount() && IsFixed(C, R)) {
      while (C >= FC && R >= FR && C < ColEnd && R < RowEnd && IsFixed(C, R)) C += DX, R += DY;
      if (C >= FC && R >= FR && C < ColEnd && R < RowEnd) FocusCell(C, R, !ShiftDown);
      SwallowKey(M, Key, Shift);
      M.Result = 0;
      RunFramework = false;
    }
  }
  if (RunFramework && Key == VK_DOWN && Navigation_->GetAppendOnArrowDown()) {
    const bool Floating = FloatingFooter_->GetVisible();
    const bool OnLast = GetRow() + 1 == GetRowCount() - FixedFooters_ || (Floating && GetRow() + 2 == GetRowCount());
    if (OnLast && CanAddRow()) {
      bool CanAdd = true;
      if (OnCanAddRow) OnCanAddRow(this, CanAdd);
      if (CanAdd) {
        AddRow();
        FooterRowAppended();
        if (FixedFooters_ > 0 || Floating) SetRow(GetRow() + 1);
        if (OnAutoAddRow) OnAutoAddRow(this, GetRow());
      }
    }
  }
  if (RunFramework) {
    TComponentWatch Watch(this);
    SearchFooterKeyDown(Key, [&] { TBaseGrid::WndProc(M); });
    if (Watch.Gone()) return false;  // handled: nothing of the grid is left to pass it on
    RestoreLeft();
  }
  if (SelectionRectangle_ && !(GetSelection() == KeySelection_)) {
    InvalidateGridRect(KeySelection_);
    InvalidateGridRect(GetSelection());
    KeySelection_ = GetSelection();
  }
  // 10. The clipboard keys.
  if (ClipboardShortCutKey(Key, Shift)) return false;
  // 11. Row insertion and deletion, select-all, disjunct selections.
  if (Key == VK_INSERT && !Ctrl && !ShiftDown && !Alt && Navigation_->GetAllowInsertRow()) {
    if (!CanInsertRow(GetRow())) return false;
    if (Navigation_->GetInsertPosition() == pInsertAfter) {
      if (FixedRowAlways_ && FR == GetRowCount()) {
        AutoInsertRow(GetRow());
        SetRow(1);
      } else {
        AutoInsertRow(GetRow() + 1);
        SetRow(std::min(GetRowCount() - 1, GetRow() + 1));
      }
    } else {
      AutoInsertRow(GetRow());
    }
    RecalcFooter(-1);
  } else if (Ctrl && Key == 'A' && (RowSel || GetOptions().Contains(goRangeSelect))) {
    TGridRect S{FirstNavigableCol(), FR, GetColCount() - FixedRightCols_ - 1, GetRowCount() - FixedFooters_ - 1};
    if (S.Bottom >= S.Top && S.Right >= S.Left) {
      if (MouseActions_->GetDisjunctRowSelect())
        for (Integer r = S.Top; r <= S.Bottom; ++r) SetRowSelect(RowSelectIndexOf(r), true);
      else
        AdjustSelectAll();
      SetSelection(S);
    }
  } else if (IsNavKey(Key) && (MouseActions_->GetDisjunctRowSelect() || MouseActions_->GetDisjunctColSelect())) {
    const TGridRect S = GetSelection();
    if (MouseActions_->GetDisjunctRowSelect()) {
      if (!ShiftDown && !Ctrl) ClearRowSelect();
      if (ShiftDown) {
        for (Integer r = FR; r < GetRowCount(); ++r) SetRowSelect(RowSelectIndexOf(r), r >= S.Top && r <= S.Bottom);
      } else {
        SetRowSelect(RowSelectIndexOf(GetRow()), true);
      }
    }
    if (MouseActions_->GetDisjunctColSelect()) {
      if (!ShiftDown && !Ctrl) ClearColSelect();
      if (ShiftDown) {
        for (Integer c = FC; c < GetColCount(); ++c) SetColSelect(c, c >= S.Left && c <= S.Right);
      } else {
        SetColSelect(GetCol(), true);
      }
    }
  } else if (Key == VK_SPACE && !GetOptions().Contains(goEditing) &&
             (MouseActions_->GetDisjunctRowSelect() || MouseActions_->GetDisjunctColSelect())) {
    if (MouseActions_->GetDisjunctRowSelect()) {
      const Integer Q = RowSelectIndexOf(GetRow());
      SetRowSelect(Q, !GetRowSelect(Q));
    }
    if (MouseActions_->GetDisjunctColSelect()) SetColSelect(GetCol(), !GetColSelect(GetCol()));
  } else if (Key == VK_DELETE && !Alt && Navigation_->GetAllowDeleteRow() &&
             GetRowCount() - FR - FixedFooters_ > 0 && GetRow() >= FR && GetRow() < GetRowCount() - FixedFooters_) {
    bool CanDelete = true;
    if (OnCanDeleteRow) OnCanDeleteRow(this, GetRow(), CanDelete);
    if (!CanDelete) return false;
    AutoDeleteRow(GetRow());
    if (FloatingFooter_->GetVisible() && GetRow() == GetRowCount() - 1 && GetRowCount() > 1)
      SetRow(GetRowCount() - 2);
    RememberEditCell(GetCol(), GetRow());
    RecalcFooter(-1);
  } else if (Key == VK_TAB && GetOptions().Contains(goTabs) && FixedRightCols_ > 0 && !ShiftDown &&
             OldRealCol == MapDisplayToRealCol(GetColCount() - FixedRightCols_ - 1) && OldRow == GetRow() &&
             OldCol == GetCol()) {
    const Integer NextRow = OldRow + 1 < GetRowCount() - FixedFooters_ ? OldRow + 1 : FR;
    FocusCell(FirstNavigableCol(), NextRow, true);
  } else if (Key == VK_F2) {
    RememberEditCell(GetCol(), GetRow());
    if (MiniHtmlHasControls(GetCells(MapDisplayToRealCol(GetCol()), GetRow())))
      FocusNextCellControl(GetCol(), GetRow(), "");
  }
  const TGridRect S = GetSelection();
  if (!(S == StartSelection)) SelectionChanged(S.Left, S.Top, S.Right, S.Bottom);
  return false;
}

bool TAdvStringGrid::WMChar(TMessage& M) {
  auto Ch = static_cast<char32_t>(M.WParam);
  const TShiftState Shift = GetShiftState();
  // 1. The clipboard shortcuts never reach an editor as characters.
  if (Navigation_->GetAllowClipboardShortCuts() && Shift.Contains(ssCtrl) && (Ch == 3 || Ch == 22 || Ch == 24)) {
    M.WParam = 0;
    return false;
  }
  const Integer RC = MapDisplayToRealCol(GetCol());
  const TPoint B = GetBaseCell(RC, GetRow());
  const bool Control = CellControlType(this, B.X, B.Y) != ctNone;
  // 2. Typing starts an edit under range selection.
  if (MouseActions_->GetRangeSelectAndEdit() && !Control && IsCellEditable(GetCol(), GetRow()) && Ch != 9 &&
      Ch != 27) {
    TComponentWatch Watch(this);
    if (Ch < 128 && OnKeyPress) {
      char Copy = static_cast<char>(Ch);
      OnKeyPress(this, Copy);
      if (Watch.Gone()) return false;
    }
    EditStartChar_ = Ch;
    SetEditingOptionTo(true);
    const Integer C = GetCol(), R = GetRow();
    if (C < GetLeftCol() || C >= GetLeftCol() + GetVisibleColCount() || R < GetTopRow() ||
        R >= GetTopRow() + GetVisibleRowCount())
      ScrollCellInView(C, R);
    const TRect CR = CellRect(C, R);
    MouseDown(mbLeft, TShiftState(), CR.Left + 2, CR.Top + 2);
    return !Watch.Gone();
  }
  // 3. Keypad decimal key, cell controls, and typing into an editable grid.
  if (ExcelStyleDecimalSeparator_ && Ch == '.' && (M.LParam & KEYDATA_NUMPAD) != 0) {
    const std::string Sep(1, FormatSettings.DecimalSeparator);
    Ch = static_cast<unsigned char>(Sep[0]);
    M.WParam = Ch;
  }
  if (Control) {
    if (!(Ch == 13 && Navigation_->GetAdvanceOnEnter())) {
      M.WParam = 0;
      return false;
    }
    return true;
  }
  if (GetOptions().Contains(goEditing) && (Ch == 8 || Ch >= 32) && Ch != 127) {
    if (Ch < 128 && OnKeyPress) {
      TComponentWatch Watch(this);
      char K = static_cast<char>(Ch);
      OnKeyPress(this, K);
      if (Watch.Gone() || K == 0) return false;
      Ch = static_cast<unsigned char>(K);
    }
    EditStartChar_ = Ch;
    ShowEditorChar(Ch);
    M.Result = 0;
    return false;
  }
  // Characters beyond ASCII never become key presses: they look up here.
  if (Ch >= 128) IncrementalLookup(Utf8FromCodePoint(Ch));
  return true;
}

void TAdvStringGrid::KeyPress(char& Key) {
  // 1. Escape puts the text of the edit's start back.
  if (Key == 27) {
    if (GetOptions().Contains(goEditing) && (EditorActive_ || GetEditorMode())) RestoreCellText();
    if (OnKeyPress) OnKeyPress(this, Key);
    return;
  }
  if (Key == 13) {
    // 2. Enter on a cell that may not be edited.
    if (!Navigation_->GetAdvanceOnEnter() && !IsCellEditable(GetCol(), GetRow())) {
      if (OnKeyPress) OnKeyPress(this, Key);
      Key = 0;
      return;
    }
    // 3. Enter from an editor, or on a cell control, advances.
    const Integer KeyCol = MapDisplayToRealCol(GetCol());
    const bool OnControl = CellControlType(this, KeyCol, GetRow()) != ctNone;
    if (!Focused() || OnControl) {
      AdvanceToNextCell(GetCol(), GetRow(), EditorActive_ || GetEditorMode(), false, true, false, false);
      if (CellControlType(this, KeyCol, GetRow()) != ctNone) {
        if (OnKeyPress) OnKeyPress(this, Key);
        return;
      }
    }
  }
  // 4. Incremental lookup.
  IncrementalLookup(std::string(1, Key));
  TBaseGrid::KeyPress(Key);
}

void TAdvStringGrid::IncrementalLookup(const std::string& Typed) {
  if (GetOptions().Contains(goEditing) || !Navigation_->GetAutoGotoWhenSorted()) return;
  if (Navigation_->GetAutoGotoIncremental()) {
    // Backspace takes back a whole character.
    if (Typed == "\b") LookupText_.erase(Utf8PrevChar(LookupText_, LookupText_.size()));
    else LookupText_ += Typed;
  } else {
    LookupText_ = Typed;
  }
  LookupTicks_ = 0;
  // Letters of any script fold as Find folds them.
  const Integer R = IncrementalLookupRow(AnsiUpperCase(LookupText_));
  if (R == -1) LookupText_.clear();
  else SetRow(R);
}

void TAdvStringGrid::KeyUp(Word& Key, TShiftState Shift) {
  if (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_END || Key == VK_LEFT || Key == VK_UP || Key == VK_RIGHT ||
      Key == VK_DOWN || Key == VK_INSERT || Key == VK_DELETE)
    LookupText_.clear();
  const Word K = Key;
  // OnKeyUp and OnSelectCell may free the grid.
  TComponentWatch Watch(this);
  TBaseGrid::KeyUp(Key, Shift);
  if (Watch.Gone()) return;
  if (Navigation_->GetAlwaysEdit() &&
      (K == VK_LEFT || K == VK_UP || K == VK_RIGHT || K == VK_DOWN || (K == VK_TAB && GetOptions().Contains(goTabs)))) {
    EditCurrentCell();
    if (Watch.Gone()) return;
  }
  if (K == VK_SPACE && MouseActions_->GetDisjunctCellSelect() && !GetOptions().Contains(goEditing)) {
    const TPoint B = GetBaseCell(GetCol(), GetRow());
    if (IsFixed(B.X, B.Y)) return;
    bool CanSelect = true;
    if (OnSelectCell) OnSelectCell(this, B.X, B.Y, CanSelect);
    if (Watch.Gone() || !CanSelect) return;
    ToggleDisjunctCell(B.X, B.Y, Shift.Contains(ssCtrl));
    RepaintCell(GetCol(), GetRow());
  }
}

// ---------------------------------------------------------------------------------------------
// Disjunct cell selection

namespace {
// The order of the sorted copy: row by row, as a range is walked.
bool CellBefore(const TAdvStringGrid::TCellKey& A, const TAdvStringGrid::TCellKey& B) {
  return A.Row != B.Row ? A.Row < B.Row : A.Col < B.Col;
}
}  // namespace

bool TAdvStringGrid::IsDisjunctCellSelected(Integer ACol, Integer ARow) const {
  return std::binary_search(DisjunctSorted_.begin(), DisjunctSorted_.end(), TCellKey{ACol, ARow}, CellBefore);
}

void TAdvStringGrid::ClearDisjunctCells() {
  RepaintDisjunctCells();
  DisjunctCells_.clear();
  DisjunctSorted_.clear();
}

void TAdvStringGrid::SelectDisjunctCell(Integer ACol, Integer ARow) {
  const TCellKey Key{ACol, ARow};
  const auto At = std::lower_bound(DisjunctSorted_.begin(), DisjunctSorted_.end(), Key, CellBefore);
  if (At != DisjunctSorted_.end() && *At == Key) return;
  DisjunctSorted_.insert(At, Key);
  DisjunctCells_.push_back(Key);
  RepaintCell(ACol, ARow);
}

void TAdvStringGrid::RepaintDisjunctCells() {
  // More cells than the grid shows: one repaint of the grid covers them.
  const size_t Shown = size_t(std::max(0, GetVisibleColCount() + 2)) * size_t(std::max(0, GetVisibleRowCount() + 2));
  if (DisjunctCells_.size() > Shown) {
    if (HandleAllocated() && UpdateCount_ == 0) Invalidate();
    return;
  }
  for (const TCellKey& K : DisjunctCells_) RepaintCell(K.Col, K.Row);
}

void TAdvStringGrid::ToggleDisjunctCell(Integer ACol, Integer ARow, bool Ctrl) {
  const TCellKey Key{ACol, ARow};
  const auto At = std::lower_bound(DisjunctSorted_.begin(), DisjunctSorted_.end(), Key, CellBefore);
  if (Ctrl && At != DisjunctSorted_.end() && *At == Key) {
    DisjunctSorted_.erase(At);
    DisjunctCells_.erase(std::find(DisjunctCells_.begin(), DisjunctCells_.end(), Key));
  } else if (Ctrl) {
    DisjunctSorted_.insert(At, Key);
    DisjunctCells_.push_back(Key);
  } else {
    ClearDisjunctCells();
    DisjunctSorted_.push_back(Key);
    DisjunctCells_.push_back(Key);
  }
  const TGridRect S = GetSelection();
  if (S.Right > S.Left || S.Bottom > S.Top) {
    // The range's cells not listed yet join the list in the order the range is walked, row by
    // row, which is the sorted copy's order: one walk along it tells which are listed, and the
    // new ones are merged into it once.
    const size_t Old = DisjunctSorted_.size(), Cells = size_t(S.Right - S.Left + 1) * size_t(S.Bottom - S.Top + 1);
    DisjunctSorted_.reserve(Old + Cells);
    DisjunctCells_.reserve(Old + Cells);
    size_t Next = 0;
    for (Integer r = S.Top; r <= S.Bottom; ++r)
      for (Integer c = S.Left; c <= S.Right; ++c) {
        const TCellKey K{c, r};
        while (Next < Old && CellBefore(DisjunctSorted_[Next], K)) ++Next;
        if ((Next < Old && DisjunctSorted_[Next] == K) || K == Key) continue;
        DisjunctSorted_.push_back(K);
        DisjunctCells_.push_back(K);
      }
    std::inplace_merge(DisjunctSorted_.begin(), DisjunctSorted_.begin() + static_cast<ptrdiff_t>(Old), DisjunctSorted_.end(),
                       CellBefore);
    RepaintDisjunctCells();
  }
}
