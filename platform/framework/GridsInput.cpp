// The custom grid's input: keys, characters, mouse selection, sizing and moving, the wheel,
// scroll bars, cursors and focus.
#include <algorithm>

#include "platform/framework/Grids.h"
#include "platform/framework/StdCtrls.h"
#include "platform/core/ComponentWatch.h"

namespace {

// One timer id serves both selecting and row or column moving. The WM_TIMER branch acts on it only
// in gsSelecting, and the timer is killed when the drag ends in MouseUp or is cancelled by
// WM_CANCELMODE.
constexpr UINT_PTR ScrollTimerId = 1;

// Turns a pixel offset along one axis into a cell index by adding up extents: first the fixed
// cells from 0, then the scrolled cells from FirstGridCell, which start at FixedBoundary. A grid
// line counts as part of the cell before it. With one fixed cell of 20, lines of 1 and
// FirstGridCell 5 of extent 30, offset 20 gives cell 0 and offset 25 gives cell 5, since 25 < 21 +
// 31. Offsets outside the cells give -1.
int AxisCoord(const TGridAxisDrawInfo& A, int N) {
  if (N < 0) return -1;
  if (N < A.FixedBoundary) {
    int Start = 0;
    for (int I = 0; I < A.FixedCellCount; ++I) {
      int Stop = Start + A.GetExtent(I) + A.EffectiveLineWidth;
      if (N < Stop) return I;
      Start = Stop;
    }
    return -1;
  }
  int Line = A.FixedBoundary;
  for (int I = A.FirstGridCell; I < A.GridCellCount; ++I) {
    Line += A.GetExtent(I) + A.EffectiveLineWidth;
    if (N < Line) return I;
    // The walk ends at the edge of the view, so a grid with many cells is not summed to its end.
    // The test comes after the hit check, so a cell cut off by the edge is still found.
    if (Line > A.GridExtent) break;
  }
  return -1;
}

}  // namespace

// ---- Messages ----

void TCustomGrid::WndProc(TMessage& M) {
  switch (M.Msg) {
    case CM_EDITSESSION:
      M.Result = static_cast<LRESULT>(EditSession_);
      return;
    case WM_GETDLGCODE:
      M.Result = DLGC_WANTARROWS;
      // Row selection asks for the arrows alone, even when goTabs or goEditing is also set.
      if (Options_.Contains(goRowSelect)) return;
      if (Options_.Contains(goTabs)) M.Result |= DLGC_WANTTAB;
      if (Options_.Contains(goEditing)) M.Result |= DLGC_WANTCHARS;
      return;
    case WM_CHAR: {
      // Typing into an editable grid opens the editor with the character.
      auto Ch = static_cast<char32_t>(M.WParam);
      // Backspace counts as typing. Tab, Return and Escape are below 32, so they go on to the base
      // class and its key handling; 127 is what Ctrl+Backspace sends and is kept out too.
      if (Options_.Contains(goEditing) && (Ch == 8 || Ch >= 32) && Ch != 127) {
        ShowEditorChar(Ch);
        M.Result = 0;
        return;
      }
      break;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      // A zero LParam means the message comes from the window's own scroll bar; a scroll bar
      // control would pass its handle here.
      if (M.LParam == 0) {
        ModifyScrollBar(M.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT, static_cast<SmallInt>(M.WParamLo()),
                        static_cast<SmallInt>(M.WParamHi()), true);
        M.Result = 0;
        return;
      }
      break;
    case WM_SETCURSOR:
      // The handle test leaves the cursor alone over child windows such as the in-place editor.
      if (static_cast<SmallInt>(M.LParamLo()) == HTCLIENT && reinterpret_cast<HWND>(M.WParam) == Handle_) {
        // The hover test works on a copy, so moving over a grid line never puts the grid itself
        // into a sizing state. During a real sizing drag the copy already holds that state and the
        // cursor stays.
        TGridState State = GridState_;
        if (State == gsNormal) {
          TPoint P;
          ::GetCursorPos(&P);
          P = ScreenToClient(P);
          TGridDrawInfo Info;
          CalcDrawInfo(Info);
          int Index, Pos, Ofs;
          CalcSizingState(P.X, P.Y, State, Index, Pos, Ofs, Info);
        }
        if (State == gsRowSizing || State == gsColSizing) {
          ::SetCursor(State == gsRowSizing ? crVSplit : crHSplit);
          M.Result = 1;
          return;
        }
      }
      break;
    case WM_SETFOCUS: {
      // OnEnter (and the selection it checks) may free the grid.
      TComponentWatch Watch(this);
      TCustomControl::WndProc(M);
      if (Watch.Gone()) return;
      InvalidateRect(GetSelection());
      // WParam names the window that lost the focus. If that is the editor itself, the focus stays
      // with the grid instead of bouncing straight back.
      if (InplaceEdit_ && EditorMode_ && InplaceEdit_->GetVisible()) {
        // Focus coming to the grid while its editor shows goes on to the editor.
        if (reinterpret_cast<HWND>(M.WParam) != InplaceEdit_->GetHandle()) InplaceEdit_->SetFocus();
      } else if (Options_.Contains(goAlwaysShowEditor)) {
        SetEditorMode(true);
      }
      return;
    }
    case WM_KILLFOCUS:
      TCustomControl::WndProc(M);
      InvalidateRect(GetSelection());
      return;
    case WM_SIZE:
      TCustomControl::WndProc(M);
      UpdateScrollRange();
      // Resizing can clip or shift the current cell, so the editor is placed again. An empty
      // rectangle makes InternalMove hide it.
      if (EditorMode_ && EditorOnCurrentCell()) InplaceEdit_->Move(CellRect(Current_.X, Current_.Y));
      return;
    case WM_TIMER:
      if (M.WParam == ScrollTimerId && GridState_ == gsSelecting) {
        TPoint P;
        ::GetCursorPos(&P);
        P = ScreenToClient(P);
        if (SelectStillHeld(P.X, P.Y)) return;  // a press that has not moved drags nothing yet
        TGridDrawInfo Info;
        CalcDrawInfo(Info);
        // While the pointer is outside the scrollable cells, each tick moves the anchor and the
        // view by one cell in the same direction, so the selection grows as the grid scrolls. With
        // the pointer over the fixed columns, anchor column 7 and left column 5 become 6 and 4.
        TGridCoord NewAnchor = Anchor_;
        TGridCoord NewTopLeft = TopLeft_;
        if (P.X < Info.Horz.FixedBoundary && Anchor_.X > FixedCols_) --NewAnchor.X, --NewTopLeft.X;
        else if (P.X > Info.Horz.FullVisBoundary && Anchor_.X < ColCount_ - 1) ++NewAnchor.X, ++NewTopLeft.X;
        if (P.Y < Info.Vert.FixedBoundary && Anchor_.Y > FixedRows_) --NewAnchor.Y, --NewTopLeft.Y;
        else if (P.Y > Info.Vert.FullVisBoundary && Anchor_.Y < RowCount_ - 1) ++NewAnchor.Y, ++NewTopLeft.Y;
        // The new top-left cell differs only when the anchor does, so this one test covers both.
        if (!(NewAnchor == Anchor_)) {
          TComponentWatch Watch(this);
          MoveTopLeft(NewTopLeft.X, NewTopLeft.Y);
          if (Watch.Gone()) return;
          MoveAnchor(NewAnchor);
        }
        return;
      }
      break;
    case WM_COMMAND:
      // Every change the user makes in the editor goes to the cell at once.
      if (InplaceEdit_ && InplaceEdit_->HandleAllocated() &&
          reinterpret_cast<HWND>(M.LParam) == InplaceEdit_->GetHandle() && M.WParamHi() == EN_CHANGE &&
          !InplaceEdit_->IsFilling())
        UpdateText();
      break;
    case WM_CANCELMODE:
      // A cancelled drag is dropped without being applied: the state returns to normal, so a later
      // MouseUp finds no size or move to carry out.
      SelectHeld_ = false;
      if (GridState_ != gsNormal) {
        if (HandleAllocated()) KillTimer(Handle_, ScrollTimerId);
        GridState_ = gsNormal;
        Invalidate();
      }
      break;
    default: break;
  }
  TCustomControl::WndProc(M);
}

// ---- Keys ----

bool TCustomGrid::CanGridAcceptKey(Word, TShiftState) { return true; }

// The editor asks this for each character it is about to take, from WM_CHAR for codes of 128 and
// up and from KeyPress for printable ones. An override that returns false makes the editor beep
// and discard the character.
bool TCustomGrid::CanEditAcceptKey(char32_t) { return true; }

// The switches below only propose a new top-left cell and a new current cell, which may lie
// outside the grid. Both are clamped after the switches, then applied only if they changed. The
// editor forwards its navigation keys here too, so this also moves the cell while text is being
// edited.
void TCustomGrid::KeyDown(Word& Key, TShiftState Shift) {
  // OnKeyDown may free the grid.
  TComponentWatch Watch(this);
  TCustomControl::KeyDown(Key, Shift);
  if (Watch.Gone() || Key == 0) return;
  if (!CanGridAcceptKey(Key, Shift)) {
    Key = 0;
    return;
  }
  TGridDrawInfo Info;
  CalcDrawInfo(Info);
  TGridCoord NewTopLeft = TopLeft_;
  TGridCoord NewCurrent = Current_;
  const bool RowSelect = Options_.Contains(goRowSelect);
  const int PW = PageWidth(), PH = PageHeight();
  if (Shift.Contains(ssCtrl)) {
    switch (Key) {
      case VK_UP: --NewTopLeft.Y; break;
      case VK_DOWN: ++NewTopLeft.Y; break;
      case VK_LEFT:
        // The cell and the view move by the same page, so the cell keeps its place on screen: with
        // a page of 4, column 12 and left column 10 become 8 and 6.
        if (!RowSelect) NewCurrent.X -= PW, NewTopLeft.X -= PW;
        break;
      case VK_RIGHT:
        if (!RowSelect) NewCurrent.X += PW, NewTopLeft.X += PW;
        break;
      // Ctrl with Page Up or Page Down goes to the first or last fully visible row and asks for no
      // scrolling.
      case VK_PRIOR: NewCurrent.Y = TopLeft_.Y; break;
      case VK_NEXT: NewCurrent.Y = Info.Vert.LastFullVisibleCell; break;
      case VK_HOME:
        NewCurrent.X = FixedCols_;
        NewCurrent.Y = FixedRows_;
        break;
      case VK_END:
        NewCurrent.X = ColCount_ - 1;
        NewCurrent.Y = RowCount_ - 1;
        break;
      default: break;
    }
  } else {
    switch (Key) {
      case VK_UP: --NewCurrent.Y; break;
      case VK_DOWN: ++NewCurrent.Y; break;
      case VK_LEFT:
        // With whole rows selected a column step would show nothing, so Left and Right scroll the
        // view instead.
        if (RowSelect) --NewTopLeft.X;
        else --NewCurrent.X;
        break;
      case VK_RIGHT:
        if (RowSelect) ++NewTopLeft.X;
        else ++NewCurrent.X;
        break;
      case VK_NEXT:
        // This may run past the end and is cut back later: in a grid of 100 rows, row 95 plus a
        // page of 10 gives 105, which becomes row 99.
        NewCurrent.Y += PH;
        NewTopLeft.Y += PH;
        break;
      case VK_PRIOR:
        NewCurrent.Y -= PH;
        NewTopLeft.Y -= PH;
        break;
      case VK_HOME:
        if (RowSelect) NewTopLeft.X = FixedCols_;
        else NewCurrent.X = FixedCols_;
        break;
      case VK_END:
        if (RowSelect) NewTopLeft.X = CalcMaxTopLeft({ColCount_ - 1, RowCount_ - 1}, Info).X;
        else NewCurrent.X = ColCount_ - 1;
        break;
      case VK_TAB:
        if (!Shift.Contains(ssAlt)) {
          // Cells of columns without a tab stop are passed over; a full round stops.
          int Guard = ColCount_ * std::max(1, RowCount_) + 1;
          // The step comes before the test, so Tab leaves the current cell even if its column has
          // a tab stop. With 4 columns, 1 of them fixed, Tab from column 3 of row 2 goes to column
          // 1 of row 3; past the last row it wraps to the first row that is not fixed. Coming back
          // to the starting column also ends the search, so a grid without tab stops still moves
          // on by a row.
          do {
            if (Shift.Contains(ssShift)) {
              if (--NewCurrent.X < FixedCols_) {
                NewCurrent.X = ColCount_ - 1;
                if (--NewCurrent.Y < FixedRows_) NewCurrent.Y = RowCount_ - 1;
              }
            } else {
              if (++NewCurrent.X >= ColCount_) {
                NewCurrent.X = FixedCols_;
                if (++NewCurrent.Y >= RowCount_) NewCurrent.Y = FixedRows_;
              }
            }
          } while (!GetTabStops(NewCurrent.X) && NewCurrent.X != Current_.X && --Guard > 0);
          Shift.Exclude(ssShift);  // Shift+Tab moves, it does not extend
        }
        break;
      case VK_F2: {
        // Opening the editor calls the application's handlers, which may free the grid.
        TComponentWatch Watch(this);
        SetEditorMode(true);
        if (Watch.Gone()) return;
        break;
      }
      default: break;
    }
  }
  TGridCoord Max = CalcMaxTopLeft({ColCount_ - 1, RowCount_ - 1}, Info);
  RestrictGridCoord(NewTopLeft, FixedCols_, FixedRows_, Max.X, Max.Y);
  if (!(NewTopLeft == TopLeft_)) {
    // OnTopLeftChanged may free the grid.
    TComponentWatch Watch(this);
    MoveTopLeft(NewTopLeft.X, NewTopLeft.Y);
    if (Watch.Gone()) return;
  }
  // The counts are read again here, after OnTopLeftChanged may have run, so the clamp fits the
  // grid even if a handler resized it.
  RestrictGridCoord(NewCurrent, FixedCols_, FixedRows_, ColCount_ - 1, RowCount_ - 1);
  if (!(NewCurrent == Current_)) FocusCell(NewCurrent.X, NewCurrent.Y, !Shift.Contains(ssShift));
}

void TCustomGrid::KeyPress(char& Key) {
  // OnKeyPress may free the grid.
  TComponentWatch Watch(this);
  TCustomControl::KeyPress(Key);
  if (Watch.Gone()) return;
  // Return toggles the editor. The editor passes its own key presses through here first, so Return
  // typed in an open editor closes it and comes back as 0, with nothing left for the editor to
  // handle.
  if (!Options_.Contains(goAlwaysShowEditor) && Key == '\r') {
    if (EditorMode_) HideEditor();
    else ShowEditor();
    Key = 0;
  }
}

void TCustomGrid::KeyUp(Word& Key, TShiftState Shift) { TCustomControl::KeyUp(Key, Shift); }

// ---- Mouse ----

void TCustomGrid::CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos, int& SizingOfs,
                                  TGridDrawInfo& FixedInfo) {
  // The results are cleared first because MouseDown passes the grid's own fields: every early
  // return must leave gsNormal and index -1, not the values of an earlier drag.
  State = gsNormal;
  Index = -1;
  SizingPos = 0;
  SizingOfs = 0;
  if (!Options_.Contains(goColSizing) && !Options_.Contains(goRowSizing)) return;
  FixedInfo.Vert.GridExtent = GetClientHeight();
  FixedInfo.Horz.GridExtent = GetClientWidth();
  // Looks for a line near Pos and reports the cell that ends at it. Thin lines get a wider grab
  // zone: for a line of width 1 at 100, Range is 7 and Back is 3, so positions 97 to 104 count.
  // SizingOfs keeps the distance from the pointer to the line, so a line grabbed at 98 does not
  // jump by 2 when the drag starts.
  auto CalcAxisState = [&](const TGridAxisDrawInfo& A, int Pos, TGridState NewState) {
    if (NewState == gsColSizing && RightToLeftOrientation_) Pos = GetClientWidth() - Pos;
    int Line = A.FixedBoundary;
    int Range = A.EffectiveLineWidth;
    int Back = 0;
    if (Range < 7) {
      Range = 7;
      Back = (Range - A.EffectiveLineWidth) >> 1;
    }
    for (int I = A.FirstGridCell; I < A.GridCellCount; ++I) {
      Line += A.GetExtent(I);
      if (Line > A.GridBoundary) break;
      if (Pos >= Line - Back && Pos <= Line - Back + Range) {
        State = NewState;
        SizingPos = Line;
        SizingOfs = Line - Pos;
        Index = I;
        return;
      }
      Line += A.EffectiveLineWidth;
    }
    // When the last cell is cut off by the edge of the view, its own line cannot be reached. The
    // last few pixels before the edge stand in for it and size the first cell that is not fully
    // visible.
    if (A.GridBoundary == A.GridExtent && Pos >= A.GridExtent - Back && Pos <= A.GridExtent &&
        A.LastFullVisibleCell + 1 < A.GridCellCount) {
      State = NewState;
      SizingPos = A.GridExtent;
      SizingOfs = A.GridExtent - Pos;
      Index = A.LastFullVisibleCell + 1;
    }
  };
  int HX = RightToLeftOrientation_ ? GetClientWidth() - X : X;
  if (HX > FixedInfo.Horz.FixedBoundary && Options_.Contains(goColSizing)) {
    // Column lines can be grabbed only inside the fixed rows, and row lines below only inside the
    // fixed columns. Elsewhere a press near a line selects cells.
    if (Y >= FixedInfo.Vert.FixedBoundary) return;
    CalcAxisState(FixedInfo.Horz, X, gsColSizing);
  } else if (Y > FixedInfo.Vert.FixedBoundary && Options_.Contains(goRowSizing)) {
    if (HX >= FixedInfo.Horz.FixedBoundary) return;
    CalcAxisState(FixedInfo.Vert, Y, gsRowSizing);
  }
}

// Begin is asked at the press, Check for each new target and End at the release; returning false
// refuses that step. The indexes are passed by reference, so an override can also redirect the
// move, and the caller uses the changed values.
bool TCustomGrid::BeginColumnDrag(int&, int&, TPoint) { return true; }
bool TCustomGrid::BeginRowDrag(int&, int&, TPoint) { return true; }
bool TCustomGrid::CheckColumnDrag(int&, int&, TPoint) { return true; }
bool TCustomGrid::CheckRowDrag(int&, int&, TPoint) { return true; }
bool TCustomGrid::EndColumnDrag(int&, int&, TPoint) { return true; }
bool TCustomGrid::EndRowDrag(int&, int&, TPoint) { return true; }

// Tells whether a selecting press is still just a click. Leaving the system drag distance clears
// SelectHeld_, so coming back to the starting point does not turn the drag into a click again.
// With a distance of 4, a press at 50 is held up to 54 and released at 55.
bool TCustomGrid::SelectStillHeld(int X, int Y) {
  if (!SelectHeld_) return false;
  if (std::abs(X - SelectPressAt_.X) <= GetSystemMetrics(SM_CXDRAG) &&
      std::abs(Y - SelectPressAt_.Y) <= GetSystemMetrics(SM_CYDRAG))
    return true;
  SelectHeld_ = false;
  return false;
}

void TCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Where the press lies before anything it does scrolls the cells under it.
  if (Button == mbLeft && !Shift.Contains(ssDouble)) PressCell_ = PointCoords(X, Y);
  SelectHeld_ = false;
  // The edited text goes to its cell before the press can change the current cell. HideEdit leaves
  // EditorMode_ as it was, so a later UpdateEdit can open the editor again on the new cell.
  HideEdit();
  if (CanFocus() && !InState(csDesigning)) {
    // The focus fires OnEnter, which may free the grid.
    TComponentWatch Watch(this);
    SetFocus();
    if (Watch.Gone()) return;
    // If the focus did not end up here, the press is given up and the capture released, so no drag
    // starts in a grid that is not active.
    if (!IsActiveControl()) {
      SetMouseCapture(false);
      return;
    }
  }
  if (Button == mbLeft && Shift.Contains(ssDouble)) {
    // The framework already ran DblClick; a double click on the current cell edits it. Its
    // cell is that of its first press: the press may have scrolled another under the pointer.
    TGridCoord Hit = PressCell_;
    if (Options_.Contains(goEditing) && Hit == Current_ && Hit.X >= FixedCols_ && Hit.Y >= FixedRows_) {
      // Opening the editor calls the application's handlers, which may free the grid.
      TComponentWatch Watch(this);
      ShowEditor();
      if (Watch.Gone()) return;
    }
  } else if (Button == mbLeft) {
    TGridDrawInfo Info;
    CalcDrawInfo(Info);
    // The result goes straight into the grid's state: anything but gsNormal is a sizing drag that
    // has now begun, and MouseMove and MouseUp carry it on.
    CalcSizingState(X, Y, GridState_, SizingIndex_, SizingPos_, SizingOfs_, Info);
    if (GridState_ != gsNormal) {
      DrawSizingLine(Info);
      TCustomControl::MouseDown(Button, Shift, X, Y);
      return;
    }
    TGridCoord Hit = MouseCoord(X, Y);
    if (Hit.X >= FixedCols_ && Hit.Y >= FixedRows_) {
      // An editable grid does not drag out a range. A press on the current cell opens the editor,
      // a press elsewhere moves there and shows the editor only if editing was already on, and
      // Click runs at the press. In the other branch Click waits for MouseUp.
      if (Options_.Contains(goEditing)) {
        // OnSelectCell and OnClick may free the grid.
        TComponentWatch Watch(this);
        if (Hit == Current_) ShowEditor();
        else {
          MoveCurrent(Hit.X, Hit.Y, true, true);
          if (Watch.Gone()) return;
          UpdateEdit();
        }
        if (Watch.Gone()) return;
        Click();
        if (Watch.Gone()) return;
      } else {
        GridState_ = gsSelecting;
        SelectHeld_ = true;
        SelectPressAt_ = {X, Y};
        if (HandleAllocated()) SetTimer(Handle_, ScrollTimerId, 60);
        // Shift moves only the anchor, so the selection stretches from the current cell to the
        // pressed one.
        if (Shift.Contains(ssShift)) {
          MoveAnchor(Hit);
        } else {
          // OnSelectCell may free the grid (a picker form deleted).
          TComponentWatch Watch(this);
          MoveCurrent(Hit.X, Hit.Y, true, true);
          if (Watch.Gone()) return;
        }
      }
    } else if (Options_.Contains(goRowMoving) && Hit.X >= 0 && Hit.X < FixedCols_ && Hit.Y >= FixedRows_) {
      // MoveIndex_ is the row being dragged and MovePos_ the row it would land on. They start
      // equal, and a release with both still equal moves nothing.
      MoveIndex_ = Hit.Y;
      MovePos_ = MoveIndex_;
      if (BeginRowDrag(MoveIndex_, MovePos_, {X, Y})) {
        GridState_ = gsRowMoving;
        DrawMove();
        if (HandleAllocated()) SetTimer(Handle_, ScrollTimerId, 60);
      }
    } else if (Options_.Contains(goColMoving) && Hit.Y >= 0 && Hit.Y < FixedRows_ && Hit.X >= FixedCols_) {
      MoveIndex_ = Hit.X;
      MovePos_ = MoveIndex_;
      if (BeginColumnDrag(MoveIndex_, MovePos_, {X, Y})) {
        GridState_ = gsColMoving;
        DrawMove();
        if (HandleAllocated()) SetTimer(Handle_, ScrollTimerId, 60);
      }
    }
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomGrid::MouseMove(TShiftState Shift, int X, int Y) {
  TGridDrawInfo Info;
  CalcDrawInfo(Info);
  switch (GridState_) {
    case gsSelecting: {
      if (SelectStillHeld(X, Y)) break;
      TGridCoord Hit = MouseCoord(X, Y);
      // One cell past the last full one is allowed, so a partly visible cell can be selected.
      // Beyond that the timer does the scrolling.
      if (Hit.X >= FixedCols_ && Hit.Y >= FixedRows_ && Hit.X <= Info.Horz.LastFullVisibleCell + 1 &&
          Hit.Y <= Info.Vert.LastFullVisibleCell + 1 && !(Hit == Anchor_))
        MoveAnchor(Hit);
      break;
    }
    case gsColMoving:
    case gsRowMoving: {
      bool Cols = GridState_ == gsColMoving;
      const TGridAxisDrawInfo& A = Cols ? Info.Horz : Info.Vert;
      int Mouse = Cols ? (RightToLeftOrientation_ ? GetClientWidth() - X : X) : Y;
      int Hit = AxisCoord(A, Mouse);
      if (Mouse < A.FixedBoundary) {
        if (MovePos_ > A.FixedCellCount && A.FirstGridCell > A.FixedCellCount)
          ModifyScrollBar(Cols ? SB_HORZ : SB_VERT, SB_LINEUP, 0, false);
        Hit = Cols ? TopLeft_.X : TopLeft_.Y;
      } else if (Mouse >= A.FullVisBoundary) {
        CalcDrawInfo(Info);
        if (MovePos_ >= A.LastFullVisibleCell && A.LastFullVisibleCell < A.GridCellCount - 1)
          ModifyScrollBar(Cols ? SB_HORZ : SB_VERT, SB_LINEDOWN, 0, false);
        // The cell layout is computed again after the scroll, so the target is the last full cell
        // of the new view.
        CalcDrawInfo(Info);
        Hit = (Cols ? Info.Horz : Info.Vert).LastFullVisibleCell;
      } else if (Hit < 0) {
        // Past the last cell there is no index to use, so the previous target stays.
        Hit = MovePos_;
      }
      if (Hit != MovePos_) {
        bool Ok = Cols ? CheckColumnDrag(MoveIndex_, Hit, {X, Y}) : CheckRowDrag(MoveIndex_, Hit, {X, Y});
        if (Ok) {
          MovePos_ = Hit;
          DrawMove();
        }
      }
      break;
    }
    case gsColSizing:
    case gsRowSizing:
      SizingPos_ = (GridState_ == gsRowSizing ? Y : X) + SizingOfs_;
      DrawSizingLine(Info);
      break;
    default: break;
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // OnClick, OnMouseUp and the editor's handlers may free the grid (a picker form deleted).
  TComponentWatch Watch(this);
  // A guard object puts the state back to normal on every way out, exceptions included, and leaves
  // the field alone when a handler has freed the grid.
  struct TResetState {
    TGridState& S;
    const TComponentWatch& W;
    ~TResetState() {
      if (!W.Gone()) S = gsNormal;
    }
  } Reset{GridState_, Watch};
  TGridDrawInfo Info;
  CalcDrawInfo(Info);
  switch (GridState_) {
    case gsSelecting:
      // The release position is handled as one more move, so the final cell is included. This has
      // to run before SelectHeld_ is cleared, or a plain click would count as a drag over whatever
      // cell has scrolled under the pointer.
      MouseMove(Shift, X, Y);
      if (Watch.Gone()) return;
      SelectHeld_ = false;
      if (HandleAllocated()) KillTimer(Handle_, ScrollTimerId);
      UpdateEdit();
      if (Watch.Gone()) return;
      Click();
      if (Watch.Gone()) return;
      break;
    case gsColSizing:
    case gsRowSizing: {
      bool Cols = GridState_ == gsColSizing;
      const TGridAxisDrawInfo& A = Cols ? Info.Horz : Info.Vert;
      // Start becomes the near edge of the sized cell, and the new size runs from there to the
      // dragged line. With FixedBoundary 21, a first column of 60, lines of 1 and the second
      // column being sized, Start is 82, so a line at 150 gives a width of 68.
      int Start = A.FixedBoundary;
      for (int I = A.FirstGridCell; I < SizingIndex_; ++I) Start += A.GetExtent(I) + A.EffectiveLineWidth;
      int NewSize = SizingPos_ - Start;
      GridState_ = gsNormal;
      // Sizes of 1 or less are ignored, so a cell cannot be dragged shut.
      if (NewSize > 1 && SizingIndex_ >= 0) {
        if (Cols && SizingIndex_ < ColCount_) SetColWidths(SizingIndex_, NewSize);
        else if (!Cols && SizingIndex_ < RowCount_) SetRowHeights(SizingIndex_, NewSize);
      }
      Invalidate();
      break;
    }
    case gsColMoving:
    case gsRowMoving: {
      bool Cols = GridState_ == gsColMoving;
      if (HandleAllocated()) KillTimer(Handle_, ScrollTimerId);
      // The state is cleared before the end-of-drag hook and the move, so code they run sees no
      // drag in progress.
      GridState_ = gsNormal;
      DrawMove();
      bool Ok = Cols ? EndColumnDrag(MoveIndex_, MovePos_, {X, Y}) : EndRowDrag(MoveIndex_, MovePos_, {X, Y});
      if (Ok && MoveIndex_ != MovePos_) {
        if (Cols) MoveColumn(MoveIndex_, MovePos_);
        else MoveRow(MoveIndex_, MovePos_);
      }
      UpdateEdit();
      break;
    }
    default: UpdateEdit(); break;
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

bool TCustomGrid::DoMouseWheelDown(TShiftState, TPoint) {
  // The wheel moves the current row by one and stops at the last row. The result is true even
  // there, so the wheel counts as handled.
  if (Current_.Y < RowCount_ - 1) SetRow(Current_.Y + 1);
  return true;
}

bool TCustomGrid::DoMouseWheelUp(TShiftState, TPoint) {
  if (Current_.Y > FixedRows_) SetRow(Current_.Y - 1);
  return true;
}

bool TCustomGrid::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  // OnMouseWheel may free the grid: the wheel is spent then.
  TComponentWatch Watch(this);
  if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos) || Watch.Gone()) return true;
  // A turn of -240 gives two steps down. A fine turn of 30 divides to 0 and is raised to one step,
  // so small movements are not lost.
  int Steps = std::max(1, std::abs(WheelDelta) / WHEEL_DELTA);
  bool Result = false;
  for (int I = 0; I < Steps; ++I)
    Result = (WheelDelta < 0 ? DoMouseWheelDown(Shift, MousePos) : DoMouseWheelUp(Shift, MousePos)) || Result;
  return Result;
}

void TCustomGrid::DoExit() {
  // OnExit may free the grid.
  TComponentWatch Watch(this);
  TCustomControl::DoExit();
  if (Watch.Gone()) return;
  // Leaving the grid writes the editor's text to the cell and turns editing off, unless the editor
  // is meant to stay on show.
  if (!Options_.Contains(goAlwaysShowEditor)) HideEditor();
}
