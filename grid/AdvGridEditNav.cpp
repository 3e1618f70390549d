// Tab and Enter navigation, the steps that end and announce an edit, the custom editor link,
// the editors of in-cell form controls, and the grid's node and column-order answers.
#include <algorithm>

#include "grid/AdvGridEditors.h"
#include "grid/AdvUtil.h"
#include "grid/asgcheck.h"
#include "htmltext/MiniHtmlGrid.h"
#include "platform/core/ComponentWatch.h"
#include "platform/framework/Forms.h"

namespace {
// Holds the flag true for the life of the scope and clears it on each way out. It ends at false
// rather than at the earlier value, so an inner one on the same flag would end the outer one's
// effect early. The flag is held by reference and must outlive the scope.
struct TFlagSet {
  bool& Flag;
  explicit TFlagSet(bool& F) : Flag(F) { Flag = true; }
  ~TFlagSet() { Flag = false; }
};
}  // namespace

// ---------------------------------------------------------------------------------------------
// Small answers

Integer TAdvStringGrid::FirstNavigableCol() {
  // With nodes and no fixed columns, column 0 is left out, so navigation starts at 1. With two
  // fixed columns it starts at 2, nodes or not.
  const Integer FC = TBaseGrid::GetFixedCols();
  return FC == 0 && HasNodes() ? 1 : FC;
}

Integer TAdvStringGrid::VisibleRightFixedCols() {
  Integer N = FixedRightCols_;
  for (Integer i = 0; i < FixedRightCols_; ++i) {
    // Walks the right fixed columns from the last real index inwards. With 8 columns shown, 2
    // hidden and 2 right fixed ones, it tests real columns 9 and 8. One that does not map to a
    // display column and back to itself is taken as hidden and not counted.
    const Integer Real = GetColCount() + NumHiddenColumns() - 1 - i;
    if (MapDisplayToRealCol(DisplayColOf(Real)) != Real) --N;
  }
  return std::max(0, N);
}

bool TAdvStringGrid::HasNodes() { return NodeCount_ > 0; }

Integer TAdvStringGrid::GetNodeIndent(Integer ARow) {
  // A negative row, a grid without nodes and a row whose column 0 has no properties all give no
  // indent. Otherwise it grows with the level: level 2 at 10 per level gives 20.
  if (ARow < 0 || !HasNodes()) return 0;
  TCellProperties* P = GetRawObject(0, ARow);
  if (!P) return 0;
  return P->NodeLevel * CellNode_->GetNodeIndent();
}

void TAdvStringGrid::ResetColumnOrder() {
  // Back to the identity order: three columns give 0, 1, 2. A negative count is raised to 0 before
  // the cast, which would otherwise turn it into a huge size.
  ColumnOrder_.resize(static_cast<size_t>(std::max(0, GetColCount())));
  for (Integer i = 0; i < GetColCount(); ++i) ColumnOrder_[static_cast<size_t>(i)] = i;
}

void TAdvStringGrid::SetCellChecker(TAdvStringGridCheck* V) {
  if (CellChecker_ == V) return;
  // The old checker's registration goes before the new one is made, so that the grid is registered
  // just with the checker it holds.
  if (CellChecker_) CellChecker_->RemoveFreeNotification(this);
  CellChecker_ = V;
  if (V) V->FreeNotification(this);
}

void TAdvStringGrid::EllipsClick(const std::string& S, std::string& Result) {
  // The result starts as the given text, so without a handler, or with one that leaves it alone,
  // the text stays as it was.
  Result = S;
  if (OnEllipsClick) OnEllipsClick(this, MapDisplayToRealCol(GetCol()), GetRow(), Result);
}

void TAdvStringGrid::SizeColumnWhileTyping(Integer ACol) {
  Integer W = 0;
  // Measures the column's text in each row, so the cost grows with the row count. Text is looked
  // up by real column, while the width belongs to the display column. A width of 0 means there was
  // nothing to measure, and the column keeps its size.
  for (Integer r = 0; r < GetRowCount(); ++r) W = std::max(W, GetCellTextSize(MapDisplayToRealCol(ACol), r, false).X);
  if (W > 0 && W != GetColWidths(ACol)) SetColWidths(ACol, W);
}

void TAdvStringGrid::SizeRowWhileTyping(Integer ARow) {
  Integer H = 0;
  for (Integer c = 0; c < GetColCount(); ++c)
    H = std::max(H, GetCellTextSize(MapDisplayToRealCol(c), ARow, true).Y);
  // The default height is the lower bound: with a default of 22 and a tallest text of 18 the row
  // becomes 22, with a text of 40 it becomes 40.
  H = std::max(H, GetDefaultRowHeight());
  if (H != GetRowHeights(ARow)) SetRowHeights(ARow, H);
}

// ---------------------------------------------------------------------------------------------
// Tab

void TAdvStringGrid::TabEndAction() {
  // Posted, not sent, so the parent sees the Tab after the grid has finished handling its own key.
  if (Navigation_->GetTabToNextAtEnd() && GetParent() && GetParent()->HandleAllocated())
    PostMessage(GetParent()->GetHandle(), WM_KEYDOWN, VK_TAB, 0);
}

// Makes one step and may stop on a cell that is covered by a merged one or refuses editing.
// AdvanceOnTab checks the result and calls again until a cell is acceptable.
void TAdvStringGrid::TabStep(bool Backward) {
  const Integer FR = TBaseGrid::GetFixedRows(), FC = TBaseGrid::GetFixedCols();
  const Integer RC = GetRowCount(), CC = GetColCount();
  const Integer LastRow = RC - FixedFooters_ - 1;
  const Integer FNC = FirstNavigableCol(), VR = VisibleRightFixedCols();
  const Integer Col = GetCol(), Row = GetRow();
  const bool Editing = GetOptions().Contains(goEditing);
  // While the grid is editable, a target is a cell that can be edited. In a read-only grid each
  // cell that is not fixed counts.
  auto Target = [&](Integer c, Integer r) { return Editing ? IsCellEditable(c, r) : !IsFixed(c, r); };
  auto GoTo = [&](Integer c, Integer r) {
    if (c != GetCol() || r != GetRow()) FocusCell(c, r, true);
  };
  // Searches from the right, short of the visible right fixed columns: with 10 columns and one of
  // those it begins at 8. The answer -1 means the row has no target.
  auto LastTarget = [&](Integer r) {
    for (Integer c = CC - VR - 1; c >= FC; --c)
      if (Target(c, r)) return c;
    return -1;
  };
  // A cell covered by a merged one cannot take the focus itself, so the move goes to the base cell
  // of that merge.
  auto ToBase = [&](Integer c, Integer r) {
    const TPoint B = IsBaseCell(c, r) ? TPoint{c, r} : GetBaseCell(c, r);
    GoTo(B.X, B.Y);
  };
  if (Backward) {
    if (Navigation_->GetTabAdvanceDirection() == adTopBottom) {
      if (Row > FR)
        GoTo(Col, Row - 1);
      else
        GoTo(Col > FNC ? Col - 1 : CC - VR - 1, LastRow);
      return;
    }
    if (Col > FNC) {
      // A covered cell is passed over here, so stepping left out of a cell cannot stop inside a
      // merge.
      for (Integer c = Col - 1; c >= FNC; --c)
        if (Target(c, Row) && IsBaseCell(c, Row)) {
          GoTo(c, Row);
          return;
        }
      const Integer R = Row == FR ? LastRow : Row - 1;
      const Integer C = LastTarget(R);
      if (C >= 0) ToBase(C, R);
      return;
    }
    const Integer R = Row <= FR ? LastRow : Row - 1;
    const Integer C = LastTarget(R);
    // A row without any target keeps the current cell.
    if (C >= 0) ToBase(C, R);
    return;
  }
  const TPoint Span = GetCellSpan(Col, Row);
  if (Navigation_->GetTabAdvanceDirection() == adTopBottom) {
    // The span counts the extra rows, and a negative one counts as none. From row 3 with a
    // vertical span of 1 the next row is 5, provided it lies above the footers.
    if (Row + std::max(0, Span.Y) + 1 < RC - FixedFooters_) {
      GoTo(Col, Row + std::max(0, Span.Y) + 1);
    } else if (Col < CC - VR - 1) {
      GoTo(Col + 1, FR);
      GotoFirstRow();
    } else {
      GoTo(FNC, FR);
      GotoFirstRow();
      TabEndAction();
    }
    return;
  }
  const Integer SX = std::max(0, Span.X);
  if (Col + SX + 1 < CC - VR) {
    for (Integer c = Col + SX + 1; c < CC - VR; ++c)
      if (Target(c, Row)) {
        GoTo(c, Row);
        return;
      }
    TFlagSet Internal(InternalMove_);
    if (Row < LastRow) {
      Integer C = -1;
      for (Integer c = FNC; c < CC - VR && C < 0; ++c)
        if (Target(c, Row + 1)) C = c;
      // When the next row has no target the move still goes there, to the first column after the
      // fixed ones. AdvanceOnTab then goes on from that row instead of being stuck on this one.
      MoveColRow(C < 0 ? FC : C, Row + 1, true, true);
    } else {
      Integer C = -1;
      for (Integer c = FNC; c < CC - VR && C < 0; ++c)
        if (Target(c, FR)) C = c;
      MoveColRow(C < 0 ? FC : C, FR, true, true);
      TabEndAction();
    }
    return;
  }
  if (Row < LastRow) {
    Integer C = FNC;
    while (C < CC - 1 && !IsBaseCell(C, Row + 1)) ++C;
    GoTo(C, Row + 1);
  } else {
    GoTo(FC, FR);
    GotoFirstRow();
    TabEndAction();
  }
}

void TAdvStringGrid::AdvanceOnTab(bool Backward) {
  // The application's key handler sees the Tab first. If it changes the key, the grid does not
  // move.
  if (OnKeyDown) {
    Word Key = VK_TAB;
    TShiftState S;
    if (Backward) S.Include(ssShift);
    OnKeyDown(this, Key, S);
    if (Key != VK_TAB) return;
  }
  const Integer StartCol = GetCol(), StartRow = GetRow();
  const bool Editing = GetOptions().Contains(goEditing);
  // One pass over the cells at most; when nothing qualifies the current cell stays.
  const Integer Limit = GetColCount() * GetRowCount() + 1;
  // Ends a walk that finds nothing acceptable. With 4 columns and 5 rows the limit is 21, tested
  // after each step, so 22 steps are the most that can run.
  for (Integer Pass = 0;; ++Pass) {
    TabStep(Backward);
    const bool Covered = !IsBaseCell(GetCol(), GetRow());
    const bool Accepted = !Covered && (!Editing || IsCellEditable(GetCol(), GetRow()));
    if (Accepted) break;
    // Either the walk came round to its start or it used up its passes. In the second case the
    // focus may rest on an unsuitable cell, so it is taken back to the start.
    if (Pass >= Limit || (GetCol() == StartCol && GetRow() == StartRow)) {
      TFlagSet Internal(InternalMove_);
      if (GetCol() != StartCol || GetRow() != StartRow) MoveColRow(StartCol, StartRow, true, true);
      break;
    }
  }
  if (Navigation_->GetAlwaysEdit() && CanFocus()) SetFocus();
}

// ---------------------------------------------------------------------------------------------
// Enter

void TAdvStringGrid::AppendEmptyRow() {
  if (AppendRowAboveFooter()) return;
  // The index just above the footers: 10 rows with 2 footers give 8, where the row is inserted.
  // Without footers it is 10, the last index once the count has become 11.
  const Integer NewRow = GetRowCount() - FixedFooters_;
  if (FixedFooters_ > 0) {
    InsertRows(NewRow, 1);
    return;
  }
  SetRowCount(GetRowCount() + 1);
  // Rows dropped earlier keep their data in the storage: the appended row starts empty.
  ClearCellRange(0, NewRow, GetColCount() - 1, NewRow);
}

// Works out one step in the caller's variables and leaves the focus alone, though it may add a row
// or a column on the way. False tells AdvanceToNextCell to give up the whole advance.
bool TAdvStringGrid::AdvanceStep(Integer& ACol, Integer& ARow, bool Forward) {
  const Integer FR = TBaseGrid::GetFixedRows();
  const Integer LastRow = GetRowCount() - FixedFooters_ - 1;
  const Integer FNC = FirstNavigableCol();
  const TPoint Span = GetCellSpan(ACol, ARow);
  const Integer SX = std::max(0, Span.X);
  const bool LeftRight = Navigation_->GetAdvanceDirection() == adLeftRight;
  if (Forward && LeftRight) {
    // The horizontal span is jumped as well: from column 2 with a span of 1 the step leads to
    // column 4.
    if (ACol + SX < GetColCount() - VisibleRightFixedCols() - 1) {
      ACol += SX + 1;
    } else if (ARow != LastRow) {
      ++ARow;
      ACol = FNC;
    } else if (Navigation_->GetAdvanceInsert()) {
      bool Can = CanAddRow();
      // The handler has the last word and can turn the grid's own answer either way. If no row may
      // be added, the step ends in the first navigable column of the same last row.
      if (OnCanAddRow) OnCanAddRow(this, Can);
      ACol = FNC;
      if (Can) {
        AppendEmptyRow();
        ++ARow;
        if (OnAutoAddRow) OnAutoAddRow(this, GetRowCount() - FixedFooters_ - 1);
        bool Any = false;
        for (Integer c = TBaseGrid::GetFixedCols(); c < GetColCount() && !Any; ++c) {
          bool E = true;
          CanEdit(MapDisplayToRealCol(c), ARow, E);
          Any = E;
        }
        // Without this stop, a new row that cannot be edited at all would be walked through by the
        // caller, and another row appended at its end, over and over.
        if (!Any) return false;
      }
    } else {
      ARow = FR;
      ACol = FNC;
    }
  } else if (Forward) {
    if (ARow < LastRow) {
      // Downwards first, then to the top of the next column. After the last column before the
      // right fixed ones, a column is added if AdvanceInsert is set; otherwise the step wraps to
      // the first navigable cell.
      ++ARow;
    } else if (ACol + 1 != GetColCount() - FixedRightCols_) {
      ARow = FR;
      ACol = ACol + 1 >= GetColCount() ? FNC : ACol + 1;
    } else if (Navigation_->GetAdvanceInsert()) {
      SetColCount(GetColCount() + 1);
      ACol += SX + 1;
      ARow = FR;
      if (OnAutoInsertCol) OnAutoInsertCol(this, GetColCount() - FixedRightCols_ - 1);
    } else {
      ARow = FR;
      ACol = FNC;
    }
    Invalidate();
  } else if (LeftRight) {
    if (ACol > FNC) {
      --ACol;
    } else {
      // Going back from the first navigable column leads to the end of the row above, and from the
      // first row round to the last row above the footers.
      ACol = GetColCount() - FixedRightCols_ - 1;
      ARow = ARow > FR ? ARow - 1 : LastRow;
    }
  } else {
    if (ARow > FR) {
      --ARow;
    } else {
      ACol = ACol > FNC ? ACol - 1 : GetColCount() - FixedRightCols_ - 1;
      ARow = LastRow;
    }
  }
  return true;
}

// The editor after an advance. A cell control takes no text editor: it gets the press and
// release a click would give it instead, and the move is announced from the start cell.
void TAdvStringGrid::ReopenAfterAdvance(Integer StartCol, Integer StartRow, bool ForceReopen) {
  const Integer TC = GetCol(), TR = GetRow();
  const bool Control = HasCellControl(MapDisplayToRealCol(TC), TR);
  // An editor was asked for, or the cell has a control that needs its click. In both cases the
  // cell must also accept editing.
  if (!(ForceReopen || Control) || !IsCellEditable(TC, TR)) return;
  // Opening calls the application's handlers, which may free the grid.
  TComponentWatch Watch(this);
  ShowEditor();
  if (Watch.Gone() || !Control) return;
  {
    TFlagSet Adv(Advancing_);
    FocusCell(StartCol, StartRow, true);
    FocusCell(TC, TR, true);
  }
  // Coming from a cell that holds a control itself, the simulated click below is left out.
  if (HasCellControl(MapDisplayToRealCol(StartCol), StartRow)) return;
  const TRect R = CellRect(TC, TR);
  // The press and the release hit the same point, two pixels inside the cell's top left corner, so
  // that together they count as one click there.
  MouseDown(mbLeft, TShiftState(), R.Left + 2, R.Top + 2);
  MouseUp(mbLeft, TShiftState(), R.Left + 2, R.Top + 2);
  if (Navigation_->GetAdvanceDirection() == adTopBottom) HideEditor();
  bool Allow = true;
  if (OnCellChanging) OnCellChanging(this, StartRow, StartCol, GetRow(), GetCol(), Allow);
  // Only the text editors stay open after the press.
  const TPoint SB = GetBaseCell(MapDisplayToRealCol(StartCol), StartRow);
  TEditorType K = DefaultEditor_;
  GetEditorType(SB.X, SB.Y, K);
  if (!IsDefaultEditorKind(K)) HideEditor();
}

// Steps until a cell accepts editing, lets the handlers change or refuse the destination, moves
// the focus and then reopens the editor if asked. IgnoreAdvanceOnEnter lets callers advance
// although the navigation option is off.
void TAdvStringGrid::AdvanceToNextCell(Integer ACol, Integer ARow, bool Reopen, bool Chained, bool Forward,
                                       bool ForceReopen, bool IgnoreAdvanceOnEnter) {
  if (!Navigation_->GetAdvanceOnEnter() && !IgnoreAdvanceOnEnter) return;
  if (MouseActions_->GetRangeSelectAndEdit()) {
    TGridOptions O = GetOptions();
    O.Include(goEditing);
    SetOptions(O);
  }
  // A chained call keeps the cell where the chain began, so the handlers below are told that
  // origin and not the cell in between.
  if (!Chained) AdvanceOrigin_ = TPoint{ACol, ARow};
  const Integer StartCol = ACol, StartRow = ARow;
  EditStartChar_ = 0;
  // A chain of steps over cells that refuse editing: one pass over the cells at most.
  const Integer Limit = GetColCount() * GetRowCount() + 1;
  bool Found = false;
  for (Integer Pass = 0; Pass <= Limit; ++Pass) {
    if (!AdvanceStep(ACol, ARow, Forward)) return;
    if (ACol < 0 || ARow < 0 || ACol >= GetColCount() || ARow >= GetRowCount()) return;
    bool Can = true;
    CanEdit(MapDisplayToRealCol(ACol), ARow, Can);
    if (Can) {
      Found = true;
      break;
    }
    // Back at the start without an editable cell: Found stays false, and neither the focus nor the
    // editor changes.
    if (ACol == StartCol && ARow == StartRow) break;
  }
  if (!Found) return;
  Integer NewRow = ARow, NewCol = ACol;
  bool Allow = true;
  // The handlers get rows before columns and may put another cell into NewRow and NewCol. Once the
  // first one refuses, the second is not asked.
  if (OnAutoAdvance) OnAutoAdvance(this, AdvanceOrigin_.Y, AdvanceOrigin_.X, NewRow, NewCol, Allow);
  if (Allow && OnCellChanging) OnCellChanging(this, AdvanceOrigin_.Y, AdvanceOrigin_.X, NewRow, NewCol, Allow);
  {
    TFlagSet Adv(Advancing_);
    const Integer C = Allow ? NewCol : StartCol, R = Allow ? NewRow : StartRow;
    // A refused advance aims at the start cell. A destination from the handlers that lies outside
    // the grid is ignored, and the focus stays where it is.
    if (C >= 0 && R >= 0 && C < GetColCount() && R < GetRowCount() && (C != GetCol() || R != GetRow()))
      FocusCell(C, R, true);
  }
  if (Reopen) {
    TComponentWatch Watch(this);
    ReopenAfterAdvance(StartCol, StartRow, ForceReopen);
    if (Watch.Gone()) return;
  }
  if (MouseActions_->GetDisjunctRowSelect()) {
    ClearRowSelect();
    SetRowSelect(RowSelectIndexOf(GetRow()), true);
  }
}

// ---------------------------------------------------------------------------------------------
// Editor steps

void TAdvStringGrid::EditorExitKey(Word Key, TShiftState Shift) {
  // Closing the editor validates its value, and a refused value opens it again: their handlers,
  // and those of the move and the focus change, may free the grid. Nothing of it is touched then.
  TComponentWatch Watch(this);
  // The flag is a member of the grid, so clearing it after the grid was freed would write to
  // released memory. Hence the check in the destructor, which runs on the early returns too.
  struct TExiting {
    bool& Flag;
    const TComponentWatch& Watch;
    ~TExiting() {
      if (!Watch.Gone()) Flag = false;
    }
  } Exiting{ExitingByKey_, Watch};
  ExitingByKey_ = true;
  if (Key == VK_ESCAPE) CancelCellEditor();
  else HideCellEditor();
  if (Watch.Gone()) return;
  if (Key == VK_TAB || Key == VK_LEFT || Key == VK_UP || Key == VK_RIGHT || Key == VK_DOWN) {
    // The key handling gets a copy, as it may change the key it is given, while the test for Enter
    // at the end needs the original.
    Word K = Key;
    KeyDown(K, Shift);
    if (Watch.Gone()) return;
  }
  // AlwaysEdit is off during the focus change and the Enter advance below. Its former value comes
  // back on each way out, unless the grid is gone, since the navigation object belongs to it.
  const bool AlwaysEdit = Navigation_->GetAlwaysEdit();
  Navigation_->SetAlwaysEdit(false);
  struct TRestore {
    TNavigation* N;
    bool V;
    const TComponentWatch& Watch;
    ~TRestore() {
      if (!Watch.Gone()) N->SetAlwaysEdit(V);
    }
  } Restore{Navigation_.get(), AlwaysEdit, Watch};
  if (CanFocus()) SetFocus();
  if (Watch.Gone()) return;
  if (Key == VK_RETURN) AdvanceToNextCell(GetCol(), GetRow(), false, false, true, true, false);
}

// ---------------------------------------------------------------------------------------------
// In-cell form controls

void TAdvStringGrid::FocusNextCellControl(Integer ACol, Integer ARow, const std::string& AfterID) {
  const std::string Text = GetCells(ACol, ARow);
  std::string ID;
  MiniHtmlNextControlID(Text, AfterID, ID);
  // No control follows the given one, so the focus goes back to the grid.
  if (ID.empty()) {
    if (CanFocus()) SetFocus();
    return;
  }
  TRect R = CellRect(ACol, ARow);
  R.Left += XYOffset_.X + 1;
  R.Top += XYOffset_.Y + 1;
  TCellType T = ctNone;
  // The text of a check box cell begins to the right of the box. The rectangle has to start there
  // too, or the control found below would be placed too far left.
  if (GetCellType(ACol, ARow, T) && (T == ctCheckBox || T == ctDataCheckBox || T == ctVirtCheckBox))
    R.Left += ControlLook_->GetCheckSize();
  std::string Link, Plain, Focused, Title, CID = ID, CVal, CType;
  Integer EX = 0, EY = 0, LC = 0, PL = 0;
  TRect PR, CR;
  // Called for what it hands back about the control named in CID: its rectangle, value and type.
  // These go straight into opening the editor.
  DrawMiniHtml(GetCanvas(), Text, R, GridImages_, -1, -1, -1, -1, 1, true, false, false, false, BlinkOn, false,
               !EnhTextSize_, false, 1.0, URLColor_, 8421504, clNone, clNone, Link, Plain, Focused, Title,
               EX, EY, LC, PL, PR, CR, CID, CVal, CType, PictureCache_.get(), PictureContainer_,
               HandleAllocated() ? GetHandle() : nullptr);
  ShowCellControlEditor(Text, CType, ARow, ACol, ACol, CR, CVal, CID);
}

void TAdvStringGrid::ShowCellControlEditor(const std::string& CellText, const std::string& CtrlType, Integer ARow,
                                           Integer RealCol, Integer ACol, TRect R, const std::string& CtrlVal,
                                           const std::string& CtrlID) {
  const bool IsEdit = CtrlType == "EDIT" || CtrlType == "PASSWORD" || CtrlType == "MASK";
  if (!IsEdit && CtrlType != "COMBO") return;
  // The cell, the control's ID and its type are kept for CellControlEditDone, which has no other
  // way to know where the value belongs. They must be set before the editor can lose the focus.
  ControlCell_ = TPoint{RealCol, ARow};
  ControlID_ = CtrlID;
  ControlType_ = CtrlType;
  ControlEditActive_ = true;
  if (IsEdit) {
    TControlEdit* E = ControlEdit_;
    E->SetWidth(0);
    E->SetPasswordChar(CtrlType == "PASSWORD" ? U'*' : 0);
    std::string Mask;
    if (CtrlType == "MASK") MiniHtmlControlProp(CellText, CtrlID, Mask);
    // Set on each opening, also when empty: the same edit serves all such cells, and a mask from
    // an earlier one would otherwise remain.
    E->SetEditMask(Mask);
    // CellControlEditDone takes this handler off, so each opening has to put it on again.
    E->OnExit = [this](TObject* Sender) { CellControlEditDone(Sender); };
    E->SetText(CtrlVal);
    E->SetBorderStyle(bsNone);
    E->SetBounds(R.Left + 1, R.Top + 4, R.Right - R.Left - 4, R.Bottom - R.Top - 4);
    E->SetParent(this);
    E->SetVisible(true);
    E->BringToFront();
    if (E->CanFocus()) E->SetFocus();
    return;
  }
  TControlCombo* C = ControlCombo_;
  C->SetIsWinXP(ThemesActive_);
  C->SetWidth(0);
  bool Edit = true;
  Integer DropCount = 8;
  C->SetBounds(R.Left + 1, R.Top + 4, R.Right - R.Left - 4, C->GetHeight());
  C->SetParent(this);
  if (OnControlComboList) {
    auto* Values = dynamic_cast<TStringList*>(C->GetItems());
    TStringList Temp;
    TStringList* L = Values ? Values : &Temp;
    // If the combo's items are not a TStringList, the handler fills a copy, which is written back
    // afterwards.
    if (!Values) Temp.Assign(C->GetItems());
    OnControlComboList(this, ARow, ACol, CtrlID, CtrlType, CtrlVal, L, Edit, DropCount);
    if (!Values) C->GetItems()->Assign(&Temp);
  }
  C->SetStyle(Edit ? csDropDown : csDropDownList);
  const Integer I = C->GetItems()->IndexOf(CtrlVal);
  // A value that is not in the list selects nothing and is just set as text.
  if (I >= 0) C->SetItemIndex(I);
  C->SetText(CtrlVal);
  C->SetDropDownCount(DropCount);
  C->OnExit = [this](TObject* Sender) { CellControlEditDone(Sender); };
  // Room for the list and two more items: an item height of 16 and a drop count of 8 give 160.
  C->SetHeight(C->GetItemHeight() * (DropCount + 2));
  C->SetVisible(true);
  C->SetDroppedDown(true);
  if (C->CanFocus()) C->SetFocus();
}

void TAdvStringGrid::CellControlEditDone(TObject*) {
  std::string Value;
  const bool IsEdit = ControlType_ == "EDIT" || ControlType_ == "PASSWORD" || ControlType_ == "MASK";
  if (IsEdit || ControlType_ == "COMBO") {
    TWinControl* W = IsEdit ? static_cast<TWinControl*>(ControlEdit_) : static_cast<TWinControl*>(ControlCombo_);
    Value = W->GetText();
    // Cleared first, so that the focus change of hiding does not close the edit twice.
    W->OnExit = nullptr;
    // The cell's text is read afresh and just this control's value is replaced in it, so the rest
    // of the markup is kept.
    std::string Text = GetCells(ControlCell_.X, ControlCell_.Y);
    MiniHtmlSetControlValue(Text, ControlID_, Value);
    SetCells(ControlCell_.X, ControlCell_.Y, Text);
    if (!IsEdit) ControlCombo_->SetDroppedDown(false);
    W->SetVisible(false);
  }
  if (OnControlEditDone) OnControlEditDone(this, ControlCell_.Y, ControlCell_.X, ControlID_, ControlType_, Value);
  // Cleared last, as the handler above is still given the type. With an empty type, a further call
  // writes nothing to a cell.
  ControlType_.clear();
}

// ---------------------------------------------------------------------------------------------
// Custom editor link

TEditLink::TEditLink(TComponent* AOwner) : TComponent(AOwner) {}

void TEditLink::SetLinkedGrid(TAdvStringGrid* V) {
  if (V == LinkedGrid_) return;
  // One link serves both ways: it stays while the old grid still holds this link.
  if (LinkedGrid_ && LinkedGrid_->GetEditLink() != this) LinkedGrid_->RemoveFreeNotification(this);
  LinkedGrid_ = V;
  if (V) V->FreeNotification(this);
}

void TEditLink::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Forgets a grid that is being destroyed. The link's methods test this pointer before they use
  // the grid.
  if (Operation == opRemove && AComponent == LinkedGrid_) LinkedGrid_ = nullptr;
}

void TEditLink::HandleEditorKey(Word& Key, TShiftState Shift) {
  const Word K = Key;
  bool Leaving = K == VK_TAB || K == VK_RETURN || K == VK_ESCAPE || K == VK_PRIOR || K == VK_NEXT || K == VK_END ||
                 K == VK_LEFT || K == VK_UP || K == VK_RIGHT || K == VK_DOWN;
  // A key the control wants for itself stays with it, even if it would normally leave the editor:
  // with WantKeyUpDown_ set, Up and Down do nothing here.
  if ((WantKeyUpDown_ && (K == VK_UP || K == VK_DOWN)) || (WantKeyLeftRight_ && (K == VK_LEFT || K == VK_RIGHT)) ||
      (WantKeyHomeEnd_ && (K == VK_END || K == VK_HOME)) || (WantKeyPriorNext_ && (K == VK_PRIOR || K == VK_NEXT)) ||
      (WantKeyReturn_ && K == VK_RETURN) || (WantKeyEscape_ && K == VK_ESCAPE))
    Leaving = false;
  TAdvStringGrid* G = LinkedGrid_;
  if (!Leaving || !G) return;
  // The text from before the edit goes in first, so that the steps shared by all leaving keys work
  // with it and not with what was typed.
  if (K == VK_ESCAPE) SetEditorText(G->GetEditStartText());
  // Taking the focus may deactivate a popup editor. While this flag is set, PopupDeactivate stores
  // the text but does not close the popup, as the key handling is still under way.
  KeyExitRunning_ = true;
  if (G->CanFocus()) G->SetFocus();
  KeyExitRunning_ = false;
  G->EditorToCell(G->GetCol(), G->GetRow());
  G->SetEditorActive(false);
  G->SelectCell(G->GetCol(), G->GetRow());
  if (K == VK_RETURN && G->GetLastEditValid()) {
    // Enter moves on and Shift+Enter moves back. Zeroing the key afterwards marks it as used up.
    G->AdvanceToNextCell(G->GetCol(), G->GetRow(), true, false, !Shift.Contains(ssShift), true, false);
    Key = 0;
    return;
  }
  // A refused value keeps the user on the cell: the validity flag is reset for the next attempt,
  // the editor opens again and the key moves nothing.
  if (!G->GetLastEditValid()) {
    G->SetLastEditValid(true);
    G->ShowCellEditor(G->GetCol(), G->GetRow());
    return;
  }
  if (K == VK_ESCAPE) {
    Key = 0;
    return;
  }
  if (K == VK_TAB || K == VK_LEFT || K == VK_UP || K == VK_RIGHT || K == VK_DOWN) {
    Word GK = K;
    G->KeyDown(GK, Shift);
  }
  if (K == VK_TAB || K == VK_LEFT || K == VK_UP || K == VK_RIGHT || K == VK_DOWN || K == VK_PRIOR || K == VK_NEXT ||
      K == VK_END) {
    // Disabled so that the control cannot keep or regain the focus while the grid takes it.
    // FocusEditor enables it again when it is next shown.
    if (TWinControl* C = GetEditorControl()) C->SetEnabled(false);
    KeyExitRunning_ = true;
    if (G->CanFocus()) G->SetFocus();
    KeyExitRunning_ = false;
  }
}

void TEditLink::FocusEditor(bool Show) {
  TWinControl* C = GetEditorControl();
  TAdvStringGrid* G = LinkedGrid_;
  if (!C || !G) return;
  if (Show) {
    if (!C->GetVisible()) C->SetVisible(true);
    if (!C->GetEnabled()) C->SetEnabled(true);
  }
  if (EditStyle_ == esInplace) {
    if (!Hooked_) {
      // Tab and the arrows stay with the control while the grid tabs between cells.
      G->SavedLinkWindowProc() = C->WindowProc;
      TWndMethod Saved = C->WindowProc;
      // The earlier procedure is captured by value and gets each message but one. With goTabs set,
      // the dialog code query is answered with 3, that is 1 for the arrow keys plus 2 for Tab.
      C->WindowProc = [G, Saved](TMessage& M) {
        if (M.Msg == WM_GETDLGCODE && G->GetOptions().Contains(goTabs)) {
          M.Result = 3;
          return;
        }
        Saved(M);
      };
      Hooked_ = true;
    } else {
      RestoreControl();
    }
  }
  if (Show) {
    if (C->CanFocus()) C->SetFocus();
  } else if (G->CanFocus()) {
    G->SetFocus();
  }
}

void TEditLink::PlaceEditor(TRect R) {
  TWinControl* C = GetEditorControl();
  if (!C || !LinkedGrid_) return;
  C->HandleNeeded();
  const Integer LW = LinkedGrid_->GetGridLineWidth();
  // The grid lines stay visible: a cell rectangle 100 wide with a line width of 1 gives an editor
  // 99 wide.
  C->SetBounds(R.Left, R.Top, R.Right - R.Left - LW, R.Bottom - R.Top - LW);
}

void TEditLink::SetEditorVisible(bool Visible) {
  if (TWinControl* C = GetEditorControl()) C->SetVisible(Visible);
}

void TEditLink::StoreToCell(const std::string& Text) {
  // The grid's current column is a display index, while the text is stored by real column, hence
  // the mapping.
  if (LinkedGrid_) LinkedGrid_->StoreEditedText(LinkedGrid_->MapDisplayToRealCol(LinkedGrid_->GetCol()), LinkedGrid_->GetRow(), Text);
}

void TEditLink::RestoreControl() {
  TWinControl* C = GetEditorControl();
  if (!C || EditStyle_ != esInplace) return;
  // The saved procedure is put back just when the hook is in place; without one, the grid's saved
  // value need not belong to this control.
  if (Hooked_ && LinkedGrid_) {
    C->WindowProc = LinkedGrid_->SavedLinkWindowProc();
    Hooked_ = false;
  }
  if (C->HandleAllocated()) ShowWindow(C->GetHandle(), SW_HIDE);
}

void TEditLink::CommitAndHide() {
  // The text is taken from the control first, while it is still open.
  StoreToCell(GetEditorText());
  if (LinkedGrid_) LinkedGrid_->HideCellEditor();
  RestoreControl();
}

void TEditLink::ClosePopup() {
  CommitAndHide();
  // The host may have been freed meanwhile (by the application): a form no longer on the
  // screen's list is not touched.
  if (PopupHostForm_ && Screen) {
    bool Exists = false;
    // Compares pointers without touching the form, so the test holds even if the host no longer
    // exists.
    for (int i = 0; i < Screen->GetFormCount() && !Exists; ++i) Exists = Screen->GetForms(i) == PopupHostForm_;
    if (!Exists) PopupHostForm_ = nullptr;
  }
  if (EditStyle_ == esPopup && PopupHostForm_) {
    PopupClosing();
    PopupHostForm_->Hide();
  }
}

void TEditLink::PopupDeactivate(TObject*) {
  TAdvStringGrid* G = LinkedGrid_;
  if (!G) return;
  // The grid's own text editor gets the popup's text first, so that both agree before anything is
  // stored or closed.
  if (auto* IE = dynamic_cast<TAdvInplaceEdit*>(G->GetInplaceEditor())) IE->SetText(GetEditorText());
  // HandleEditorKey caused this deactivation and goes on with the leaving itself, so storing the
  // text is enough. Otherwise the user has left the popup, and it is committed and closed here.
  if (KeyExitRunning_) {
    StoreToCell(GetEditorText());
    return;
  }
  ClosePopup();
  G->IgnoreFocusWhilePopupCloses();
}
