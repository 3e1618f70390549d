// The grid's window-level plumbing: the window procedure's own steps (edit-done message, drag-move
// cancel, combo notifications, panning, wheel and zoom), the 500 ms timer, painting while
// updates are suspended, resizing with column stretching, focus, cursors and the top-left change.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

#include "grid/AdvGrid.h"
#include "grid/AdvGridEditors.h"
#include "grid/AdvObj.h"
#include "grid/AdvUtil.h"
#include "htmltext/MiniHtmlUtils.h"
#include "platform/core/ComponentWatch.h"
#include "platform/framework/Forms.h"

namespace {

constexpr UINT_PTR GridTimerId = 111;
constexpr UINT_PTR PanTimerId = 999;

// Sets a flag for the guard's life; the flag is cleared however the scope ends.
struct TFlagScope {
  bool& F;
  explicit TFlagScope(bool& Flag) : F(Flag) { F = true; }
  ~TFlagScope() { F = false; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;
};

// Rounds halves to the even neighbour.
Integer RoundEven(double V) { return static_cast<Integer>(std::nearbyint(V)); }

// The grid's own cursors: 8000 to 8008 pan by direction (centre, down, left, right, up,
// up-right, up-left, down-right, down-left), 8010 row header, 8011 column header, 8012 select all
// and the selection resizer, 8014 the custom click.
constexpr TCursor PanCursorId = 8000, RowHeaderCursor = 8010, ColHeaderCursor = 8011, SelectAllCursor = 8012,
                  CustomClickCursor = 8014;

// An arrow pointing at Angle degrees (0 up, clockwise) about the centre of a 32 by 32 picture,
// black with a white outline; Size 1 for the header arrows, smaller for the pan arrows.
void DrawCursorArrow(cairo_t* Cr, double Angle, double Size) {
  cairo_save(Cr);
  cairo_translate(Cr, 16, 16);
  cairo_rotate(Cr, Angle * M_PI / 180.0);
  cairo_scale(Cr, Size, Size);
  const double Pts[][2] = {{0, -13}, {9, -3}, {3, -3}, {3, 12}, {-3, 12}, {-3, -3}, {-9, -3}};
  cairo_move_to(Cr, Pts[0][0], Pts[0][1]);
  for (const auto& P : Pts) cairo_line_to(Cr, P[0], P[1]);
  cairo_close_path(Cr);
  cairo_restore(Cr);
  cairo_set_source_rgb(Cr, 0, 0, 0);
  cairo_fill_preserve(Cr);
  cairo_set_source_rgb(Cr, 1, 1, 1);
  cairo_set_line_width(Cr, 1.5);
  cairo_stroke(Cr);
}

// Defines the shape of one of the grid's cursors the first time it is asked for.
TCursor GridCursor(TCursor Id) {
  static std::set<TCursor> Made;
  if (!Made.insert(Id).second) return Id;
  cairo_surface_t* S = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 32);
  cairo_t* Cr = cairo_create(S);
  cairo_set_antialias(Cr, CAIRO_ANTIALIAS_NONE);
  TPoint Hot{16, 16};
  auto Tip = [](double Angle) {
    const double A = Angle * M_PI / 180.0;
    return TPoint{static_cast<Integer>(std::lround(16 + 13 * std::sin(A))),
                  static_cast<Integer>(std::lround(16 - 13 * std::cos(A)))};
  };
  switch (Id) {
    case RowHeaderCursor:
      DrawCursorArrow(Cr, 90, 1);
      Hot = Tip(90);
      break;
    case ColHeaderCursor:
      DrawCursorArrow(Cr, 180, 1);
      Hot = Tip(180);
      break;
    case SelectAllCursor:
      DrawCursorArrow(Cr, 135, 1);
      Hot = Tip(135);
      break;
    case CustomClickCursor:
      // A cross with a white outline.
      for (double W : {4.0, 2.0}) {
        cairo_set_line_width(Cr, W);
        if (W > 3) cairo_set_source_rgb(Cr, 1, 1, 1);
        else cairo_set_source_rgb(Cr, 0, 0, 0);
        cairo_move_to(Cr, 16, 4), cairo_line_to(Cr, 16, 28);
        cairo_move_to(Cr, 4, 16), cairo_line_to(Cr, 28, 16);
        cairo_stroke(Cr);
      }
      break;
    case PanCursorId:
      for (double A : {0.0, 90.0, 180.0, 270.0}) DrawCursorArrow(Cr, A, 0.55);
      break;
    default: {
      // The pan directions.
      static const double Angles[] = {180, 270, 90, 0, 45, 315, 135, 225};
      if (Id > PanCursorId && Id <= PanCursorId + 8) DrawCursorArrow(Cr, Angles[Id - PanCursorId - 1], 0.8);
      break;
    }
  }
  cairo_destroy(Cr);
  cairo_surface_flush(S);
  DefineCursorImage(Id, S, Hot);
  cairo_surface_destroy(S);
  return Id;
}

// Where the pan symbol stands, its top-left at the press point.
TRect PanSymbolRect(TPoint Origin) { return {Origin.X, Origin.Y, Origin.X + 32, Origin.Y + 32}; }

// The pan symbol of a kind (1 both directions, 2 horizontal, 3 vertical): a ring with arrows on a
// 32 by 32 picture whose top-left colour counts as transparent.
TBitmap* PanSymbol(Integer Kind) {
  static std::map<Integer, std::unique_ptr<TBitmap>> Made;
  auto& B = Made[Kind];
  if (B) return B.get();
  B = std::make_unique<TBitmap>();
  B->SetWidth(32);
  B->SetHeight(32);
  TCanvas* C = B->GetCanvas();
  C->GetBrush()->SetColor(clFuchsia);
  C->FillRect({0, 0, 32, 32});
  C->GetPen()->SetColor(clBlack);
  C->GetBrush()->SetColor(clWhite);
  C->Ellipse(1, 1, 31, 31);
  C->GetBrush()->SetColor(clBlack);
  C->Ellipse(13, 13, 19, 19);
  if (Kind != 3) {
    C->Polygon({{4, 16}, {9, 11}, {9, 21}});
    C->Polygon({{27, 16}, {22, 11}, {22, 21}});
  }
  if (Kind != 2) {
    C->Polygon({{16, 4}, {11, 9}, {21, 9}});
    C->Polygon({{16, 27}, {11, 22}, {21, 22}});
  }
  B->SetTransparentColor(C->GetPixels(0, 0));
  B->SetTransparent(true);
  return B.get();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Update counter

void TAdvStringGrid::ResetUpdateCount() {
  const bool Was = UpdateCount_ > 0;
  UpdateCount_ = 0;
  // What changed meanwhile was not painted.
  if (Was) Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Window procedure

namespace {
UINT WM_GRIDPOPUPCLOSED() {
  static const UINT Msg = RegisterWindowMessage("GridPopupClosed");
  return Msg;
}
}  // namespace

void TAdvStringGrid::IgnoreFocusWhilePopupCloses() {
  // The focus the grid gets back while the popup goes away must not reopen an editor at once;
  // a message posted now arrives after that, and gives later focus arrivals back to the grid.
  if (!HandleAllocated()) return;
  IgnoreFocus_ = true;
  PostMessage(GetHandle(), WM_GRIDPOPUPCLOSED(), 0, 0);
}

bool TAdvStringGrid::InputWndProc(TMessage& M) {
  if (InState(csDestroying)) return true;
  if (M.Msg == WM_GRIDPOPUPCLOSED()) {
    IgnoreFocus_ = false;
    return true;
  }
  if (M.Msg == WM_GRIDEDITDONE()) {
    if (OnEditCellDone) OnEditCellDone(this, static_cast<Integer>(M.WParam), static_cast<Integer>(M.LParam));
    return true;
  }
  const TGridState State = GetGridState();
  const bool Moving = State == gsRowMoving || State == gsColMoving;
  if (M.Msg == WM_CANCELMODE && Moving && GetEnhRowColMove() && Screen && Screen->GetCursor() == crDrag) {
    Screen->SetCursor(crDefault);
    HideMoveImages();
    StopDragScroll();
    SetGridState(gsNormal);
  }
  if ((M.Msg == WM_SIZE || M.Msg == WM_LBUTTONUP || M.Msg == CM_UIACTIVATE) && !Designing()) {
    UpdateProportionalVert();
    UpdateProportionalHorz();
  }
  if (M.Msg == WM_THEMECHANGED && AutoThemeAdapt_) ThemeAdapt();
  if (M.Msg == WM_COMMAND && M.LParam != 0 && reinterpret_cast<HWND>(M.LParam) != Handle_) {
    // A notification of a child control: the child hears it first (the framework's reflection),
    // then the grid acts on it. It goes no further, so the child never hears it twice.
    const auto From = reinterpret_cast<HWND>(M.LParam);
    TWinControl* Src = FindControl(From);
    TComponentWatch Watch(this);
    if (Src) M.Result = Src->Perform(CN_COMMAND, M.WParam, M.LParam);
    if (Watch.Gone()) return false;  // the child's handler freed the grid
    if (HiWord(M.WParam) == EN_CHANGE) {
      EditorChangeToCell();
      M.Result = 0;
      return false;
    }
    ComboNotification(static_cast<UINT>(HiWord(M.WParam)), From);
    return false;
  }
  if (Panning_ && (M.Msg == WM_MBUTTONDOWN || M.Msg == WM_LBUTTONDOWN || M.Msg == WM_RBUTTONDOWN ||
                   M.Msg == WM_KEYDOWN)) {
    EndPanning();
    if (M.Msg == WM_MBUTTONDOWN) return false;
  } else if (M.Msg == WM_MBUTTONDOWN && WheelMessage_ != 0 && IntelliPan_ != ipNone &&
             GetRowCount() > TBaseGrid::GetFixedRows()) {
    Panning_ = true;
    SavedPanCursor_ = GetCursor();
    TBaseGrid::SetCursor(GridCursor(PanCursorId));
    PanOrigin_ = LParamToPoint(M.LParam);
    if (HandleAllocated()) SetTimer(Handle_, PanTimerId, 10);
    SetMouseCapture(true);
    SetShowHint(false);
    DrawPanSymbol();
    return false;
  }
  if (WheelMessage_ != 0 && M.Msg == WheelMessage_ && !Panning_) return WMMouseWheel(M);

  switch (M.Msg) {
    case WM_KEYDOWN: return WMKeyDown(M);
    case WM_CHAR: return WMChar(M);
    case WM_LBUTTONDOWN: return WMLButtonDown(M);
    case WM_LBUTTONUP: return WMLButtonUp(M);
    case WM_LBUTTONDBLCLK: return WMLButtonDblClk(M);
    case WM_RBUTTONDOWN: return WMRButtonDown(M);
    case WM_RBUTTONUP:
      if (Screen && Screen->GetCursor() == crDrag && Moving && GetEnhRowColMove()) {
        M.Result = 0;
        return false;
      }
      return true;
    case WM_HSCROLL: return WMScroll(M, true);
    case WM_VSCROLL: return WMScroll(M, false);
    case WM_SIZE: return WMSize(M);
    case WM_TIMER:
      if (M.WParam == GridTimerId) {
        WMTimer();
        return false;
      }
      if (M.WParam == PanTimerId) {
        if (Panning_) PanTick();
        return false;
      }
      if (DragScrollTimer_ != 0 && M.WParam == DragScrollTimer_) {
        DragScrollTick();
        return false;
      }
      return true;
    case WM_PAINT:
      if (UpdateCount_ > 0) {
        // Nothing is drawn while updates are suspended; EndUpdate repaints everything.
        if (HandleAllocated()) ValidateRect(Handle_, nullptr);
        M.Result = 0;
        return false;
      }
      // A grid that never takes the focus may see no size or click message before it is shown:
      // its thumbs are sized when it first paints.
      if (!ProportionalPainted_ && !GetTabStop()) {
        ProportionalPainted_ = true;
        UpdateProportionalVert();
        UpdateProportionalHorz();
      }
      if (FixedButtonDown_ || Panning_) {
        // A fixed cell held down as a button stays sunken, and the pan symbol stays, through
        // repaints.
        TBaseGrid::WndProc(M);
        if (FixedButtonDown_) DrawFixedButtonEdge(true);
        if (Panning_) DrawPanSymbol();
        return false;
      }
      return true;
    case WM_SETFOCUS: {
      if (IgnoreFocus_) return false;
      TComponentWatch Watch(this);
      TBaseGrid::WndProc(M);
      if (Watch.Gone()) return false;
      const TPoint B = GetBaseCell(MapDisplayToRealCol(GetCol()), GetRow());
      TCellType CT = ctNone;
      if (GetCellType(B.X, B.Y, CT) && (CT == ctCheckBox || CT == ctDataCheckBox || CT == ctVirtCheckBox ||
                                        CT == ctRowCheckBox))
        return false;
      if (EditorActive_ && EditorKind_ == edRichEdit) HideCellEditor();
      const Integer C = GetCol(), R = GetRow();
      const bool InView = C >= GetLeftCol() && C < GetLeftCol() + GetVisibleColCount() + 1 && R >= GetTopRow() &&
                          R < GetTopRow() + GetVisibleRowCount() + 1;
      TInplaceEdit* IE = GetInplaceEditor();
      if (IE) {
        const bool FromEditor = IE->HandleAllocated() && reinterpret_cast<HWND>(M.WParam) == IE->GetHandle();
        if (!FromEditor && !Moving && Navigation_->GetAlwaysEdit() && (!EditorActive_ || EditorKind_ == edNormal)) {
          bool Can = GetOptions().Contains(goEditing) || MouseActions_->GetRangeSelectAndEdit();
          CanEdit(MapDisplayToRealCol(C), R, Can);
          if (Can && InView && IsCellEditable(C, R)) EditCurrentCell();
        }
      } else if (Navigation_->GetAlwaysEdit() && InView && IsCellEditable(C, R) &&
                 HasComboBox(MapDisplayToRealCol(C), R) && !MouseActions_->GetDirectEdit()) {
        EditCurrentCell();
      }
      // Opening the editor calls the application's handlers, which may free the grid.
      if (Watch.Gone()) return false;
      if ((GetRowCount() == 1 && FixedRowAlways_) || (GetColCount() == 1 && FixedColAlways_)) HideSelection();
      return false;
    }
    case WM_KILLFOCUS:
      // Storing an editor's value may move the focus; that is no loss of focus for the grid.
      if (StoringEdit_) {
        M.Result = 1;
        return false;
      }
      TBaseGrid::WndProc(M);
      if (HTMLControlDown) {
        HTMLControlDown = false;
        Invalidate();
      }
      return false;
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(M.WParam) == Handle_ && static_cast<SmallInt>(M.LParamLo()) == HTCLIENT) {
        const bool Sizing = State == gsColSizing || State == gsRowSizing;
        TCursor C = crDefault;
        if (FixedColBorderHover_ || FixedColSizing_) C = crHSplit;
        else if (FixedRowBorderHover_ || FixedRowSizing_) C = crVSplit;
        else if (!Sizing && HoverArea_ == 1) C = GridCursor(ColHeaderCursor);
        else if (!Sizing && HoverArea_ == 2) C = GridCursor(RowHeaderCursor);
        else if (!Sizing && (HoverArea_ == 3 || HoverArea_ == 5)) C = GridCursor(SelectAllCursor);
        else if (CustomClick_) C = GridCursor(CustomClickCursor);
        if (C != crDefault) {
          ::SetCursor(C);
          M.Result = 1;
          return false;
        }
      }
      return true;
    case CM_MOUSELEAVE: {
      // OnMouseLeave may free the grid.
      TComponentWatch Watch(this);
      TBaseGrid::WndProc(M);
      if (!Watch.Gone()) MouseLeft();
      return false;
    }
    case CM_HINTSHOW: {
      auto* HI = reinterpret_cast<THintInfo*>(M.LParam);
      if (HI) FillCellHint(HI->HintStr, *HI);
      M.Result = 0;
      return false;
    }
    case CM_DIALOGCHAR:
      if ((M.LParam & KEYDATA_ALTDOWN) != 0) return true;
      M.Result = 0;
      return false;
    case CM_COLORCHANGED:
      TBaseGrid::WndProc(M);
      // A shown floating footer follows the grid's new colour.
      if (FloatingFooter_->GetVisible()) FloatingFooter_->SetColor(GetColor());
      return false;
    case CM_CURSORCHANGED:
      TBaseGrid::WndProc(M);
      if (!ChangingCursor_) HoverArea_ = 0;
      return false;
    case WM_ERASEBKGND:
      // The grid paints its whole client area itself (the area past the cells too): erasing
      // first would only make it flicker.
      M.Result = 0;
      return false;
    case WM_GETDLGCODE:
      TBaseGrid::WndProc(M);
      // Typing looks up the sorted column.
      if (Navigation_->GetAutoGotoWhenSorted()) M.Result |= DLGC_WANTCHARS;
      return false;
    case WM_DESTROY:
      if (HandleAllocated()) {
        KillTimer(Handle_, GridTimerId);
        if (Panning_) KillTimer(Handle_, PanTimerId);
      }
      // The drop target goes with the window; a window made again registers afresh.
      if (DropTargetRegistered_) RevokeDragDrop(DropTargetWnd_);
      DropTargetRegistered_ = false;
      StopDragScroll();
      return true;
    default: return true;
  }
}

// ---------------------------------------------------------------------------------------------
// Notifications of the editors

// Every change typed into an open editor reaches the current cell at once, read from the editor
// that the cell's editor kind uses. The text the grid itself fills in, or a special editor's text
// equal to the cell's, writes nothing.
void TAdvStringGrid::EditorChangeToCell() {
  // The cell's handlers asked here may free the grid, and its editor with it.
  TComponentWatch Watch(this);
  TInplaceEdit* IE = GetInplaceEditor();
  const bool Inplace = IE && IE->HandleAllocated() && GetEditorMode();
  if (Inplace) SendMessage(IE->GetHandle(), WM_SETREDRAW, 0, 0);
  struct TRedrawOn {
    TInplaceEdit* E;
    const TComponentWatch& Watch;
    ~TRedrawOn() {
      if (E && !Watch.Gone() && E->HandleAllocated()) SendMessage(E->GetHandle(), WM_SETREDRAW, 1, 0);
    }
  } RedrawOn{Inplace ? IE : nullptr, Watch};
  if (!(EditorActive_ || GetEditorMode()) || InMouseDown_) return;
  std::string Text;
  bool Have = false;
  if (IsDefaultEditorKind(EditorKind_)) {
    // Only once the editor stands over its cell: filling it writes nothing back.
    if (Inplace && !IE->IsFilling() && InplaceCol_ != -1 && InplaceRow_ != -1)
      SetEditText(GetCol(), GetRow(), IE->GetText());
    return;
  }
  switch (EditorKind_) {
    case edSpinEdit:
    case edFloatSpinEdit:
    case edTimeSpinEdit:
    case edDateSpinEdit:
      // What the user types, not what the grid fills in before the editor takes the focus.
      if (SpinEditor_ && SpinEditor_->Focused()) {
        Text = SpinEditor_->GetText();
        Have = true;
      }
      break;
    case edEditBtn:
    case edNumericEditBtn:
    case edFloatEditBtn:
      if (EditBtnEditor_ && EditBtnEditor_->Focused()) {
        Text = EditBtnEditor_->GetText();
        Have = true;
      }
      break;
    default: break;
  }
  if (!Have) return;
  // The text the grid fills in is the cell's edit text (tags taken out): that is no change, and
  // writing it back would lose the cell's tags.
  const TPoint B = GetBaseCell(MapDisplayToRealCol(GetCol()), GetRow());
  std::string Filled = TBaseGrid::GetEditText(B.X, B.Y);
  if (Watch.Gone()) return;
  if (!GetEditWithTags()) Filled = StripMiniHtml(Filled);
  if (Text == Filled) return;
  const std::string Cell = GetCells(B.X, B.Y);
  if (!Watch.Gone() && Text != Cell) SetEditText(GetCol(), GetRow(), Text);
}

// Choices and typing in the combo editors reach the application.
void TAdvStringGrid::ComboNotification(UINT Code, HWND From) {
  // Each handler here may free the grid: the next one is not asked then.
  TComponentWatch Watch(this);
  const bool FromCombo = ComboEditor_ && ComboEditor_->HandleAllocated() && From == ComboEditor_->GetHandle();
  const Integer RC = MapDisplayToRealCol(GetCol());
  // The list closed on the item it opened with (Return, or a click on that item): no selection
  // changed, yet the user chose it. Any other item chosen reports its change itself.
  const bool ChoseGiven = Code == CBN_SELENDOK && FromCombo && EditorActive_ &&
                          EditGivenCell_ == GetBaseCell(RC, GetRow()) && ComboEditor_->GetItemIndex() >= 0 &&
                          ComboEditor_->GetText() == EditGivenText_;
  if (((Code == CBN_SELCHANGE || Code == CBN_EDITCHANGE) && FromCombo) || ChoseGiven) {
    // A choice or typing: the drop-down's text is the user's from now on.
    EditGivenCell_ = TPoint{-1, -1};
    // No item chosen (typing that matches none): an empty text and no object, as there is no
    // item -1 to read. Typing then reports its text below.
    const Integer I = ComboEditor_->GetItemIndex();
    TStrings* Items = ComboEditor_->GetItems();
    const bool Has = I >= 0 && I < Items->GetCount();
    const std::string T = Has ? Items->GetStrings(I) : std::string();
    if (OnComboChange) OnComboChange(this, RC, GetRow(), I, T);
    if (Watch.Gone()) return;
    if (OnComboObjectChange) OnComboObjectChange(this, RC, GetRow(), I, T, Has ? Items->GetObject(I) : nullptr);
    if (Watch.Gone()) return;
  }
  if ((Code == CBN_SELCHANGE || Code == CBN_EDITCHANGE) && OnComboChange && EditLink_ && !FromCombo) {
    TWinControl* C = EditLink_->GetEditorControl();
    if (C && C->HandleAllocated() && C->GetHandle() == From) {
      const auto I = static_cast<Integer>(SendMessage(From, CB_GETCURSEL, 0, 0));
      std::string Text;
      if (I >= 0) {
        const auto Len = static_cast<Integer>(SendMessage(From, CB_GETLBTEXTLEN, static_cast<WPARAM>(I), 0));
        if (Len > 0) {
          std::string Buf(static_cast<size_t>(Len) + 1, '\0');
          SendMessage(From, CB_GETLBTEXT, static_cast<WPARAM>(I), reinterpret_cast<LPARAM>(Buf.data()));
          Text = Buf.c_str();
        }
      }
      OnComboChange(this, GetCol(), GetRow(), I, Text);
      if (Watch.Gone()) return;
    }
  }
  if (Code == CBN_CLOSEUP && FromCombo && OnComboCloseUp) OnComboCloseUp(this, GetRow(), RC);
  if (Watch.Gone()) return;
  if (Code == CBN_EDITCHANGE && OnComboChange) {
    TWinControl* C = FindControl(From);
    OnComboChange(this, GetCol(), GetRow(), -1, C ? C->GetText() : std::string());
  }
}

// ---------------------------------------------------------------------------------------------
// Timer

void TAdvStringGrid::WMTimer() {
  ++TimerTicks_;
  if (Navigation_->GetAutoGotoIncremental()) {
    if (LookupTicks_ == 3) {
      LookupText_.clear();
      LookupTicks_ = 0;
    } else {
      ++LookupTicks_;
    }
  }
  if (Hovering_ && !Designing() && HandleAllocated()) {
    TPoint P;
    ::GetCursorPos(&P);
    if (WindowFromPoint(P) == Handle_) {
      const TPoint C = ScreenToClient(P);
      Integer ACol = -1, ARow = -1;
      MouseToCell(C.X, C.Y, ACol, ARow);
      if (ACol >= TBaseGrid::GetFixedCols() && ARow >= TBaseGrid::GetFixedRows() && ACol < GetColCount() &&
          ARow < GetRowCount()) {
        // The focus change and OnSelectCell may free the grid.
        TComponentWatch Watch(this);
        if (CanFocus()) SetFocus();
        if (Watch.Gone()) return;
        if (ARow != GetRow()) SetRow(ARow);
        if (Watch.Gone()) return;
        if (ACol != GetCol()) SetCol(ACol);
        if (Watch.Gone()) return;
      }
    }
  }
  if (EnableBlink_) {
    BlinkOn = !BlinkOn;
    const Integer Rows = std::min(GetRowCount(), GetTopRow() + GetVisibleRowCount() + 1);
    const Integer Cols = std::min(GetColCount(), GetLeftCol() + GetVisibleColCount() + 1);
    // The display text handler may free the grid: the loops stop there.
    TComponentWatch Watch(this);
    auto Check = [this, &Watch](Integer C, Integer R) {
      const std::string T = GetCells(MapDisplayToRealCol(C), R);
      if (Watch.Gone()) return false;
      if (UpperCase(T).find("<BLI") != std::string::npos) RepaintCell(C, R);
      return true;
    };
    for (Integer R = GetTopRow(); R < Rows; ++R)
      for (Integer C = GetLeftCol(); C < Cols; ++C)
        if (!Check(C, R)) return;
    for (Integer R = 0; R < std::min(TBaseGrid::GetFixedRows(), GetRowCount()); ++R)
      for (Integer C = GetLeftCol(); C < Cols; ++C)
        if (!Check(C, R)) return;
    for (Integer R = GetTopRow(); R < Rows; ++R)
      for (Integer C = 0; C < std::min(TBaseGrid::GetFixedCols(), GetColCount()); ++C)
        if (!Check(C, R)) return;
  }
}

// ---------------------------------------------------------------------------------------------
// Panning

void TAdvStringGrid::EndPanning() {
  SetMouseCapture(false);
  if (HandleAllocated()) KillTimer(Handle_, PanTimerId);
  TBaseGrid::SetCursor(SavedPanCursor_);
  SetShowHint(true);
  Panning_ = false;
  if (HandleAllocated()) {
    const TRect PR = PanSymbolRect(PanOrigin_);
    ::InvalidateRect(Handle_, &PR, true);
  }
}

void TAdvStringGrid::DrawPanSymbol() {
  if (!HandleAllocated() || IntelliPan_ == ipNone) return;
  TBitmap* B = PanSymbol(IntelliPan_ == ipVertical ? 3 : (IntelliPan_ == ipHorizontal ? 2 : 1));
  HDC C = GetDC(GetHandle());
  C->Draw(PanOrigin_.X, PanOrigin_.Y, B);
  ReleaseDC(GetHandle(), C);
}

void TAdvStringGrid::PanTick() {
  if (!HandleAllocated()) return;
  TPoint P;
  ::GetCursorPos(&P);
  P = ScreenToClient(P);
  Integer DX = 0, DY = 0;
  if (IntelliPan_ != ipVertical) DX = P.X < PanOrigin_.X - 5 ? -1 : (P.X > PanOrigin_.X + 5 ? 1 : 0);
  if (IntelliPan_ != ipHorizontal) DY = P.Y < PanOrigin_.Y - 5 ? -1 : (P.Y > PanOrigin_.Y + 5 ? 1 : 0);
  const Integer FR = TBaseGrid::GetFixedRows(), FC = TBaseGrid::GetFixedCols();
  const Integer LastRow = GetRowCount() - FixedFooters_ - 1, LastCol = GetColCount() - FixedRightCols_ - 1;
  if (LastRow < FR || LastCol < FC) return;
  // The cursor shows the direction.
  static const TCursor ByDir[3][3] = {{6, 4, 5}, {2, 0, 3}, {8, 1, 7}};
  TBaseGrid::SetCursor(GridCursor(PanCursorId + ByDir[DY + 1][DX + 1]));
  const TGridRect Before = GetSelection();
  Integer R = std::clamp(GetRow(), FR, LastRow), C = std::clamp(GetCol(), FC, LastCol);
  R = std::clamp(R + DY, FR, LastRow);
  C = std::clamp(C + DX, FC, LastCol);
  // A move that scrolls takes the symbol along with the cells: it is painted away first.
  if (C < GetLeftCol() || C >= GetLeftCol() + GetVisibleColCount() || R < GetTopRow() ||
      R >= GetTopRow() + GetVisibleRowCount()) {
    const TRect PR = PanSymbolRect(PanOrigin_);
    ::InvalidateRect(Handle_, &PR, false);
  }
  if (C != GetCol()) SetCol(C);
  if (R != GetRow()) SetRow(R);
  DrawPanSymbol();
  if (!(GetSelection() == Before)) {
    const TGridRect S = GetSelection();
    SelectionChanged(S.Left, S.Top, S.Right, S.Bottom);
  }
}

// ---------------------------------------------------------------------------------------------
// Wheel and zoom

bool TAdvStringGrid::WMMouseWheel(TMessage& M) {
  const auto Delta = static_cast<short>(HiWord(M.WParam));
  const bool Towards = Delta < 0;
  const bool Ctrl = (LoWord(M.WParam) & MK_CONTROL) != 0;
  if (Ctrl && IntelliZoom_) {
    IntelliZoomStep(Towards ? WheelLines_ : -WheelLines_);
    return true;
  }
  if (!EnableWheel_) return true;
  if (FixedRowAlways_ && GetRowCount() == 1) {
    M.Result = 0;
    return false;
  }
  const Integer FR = TBaseGrid::GetFixedRows(), FC = TBaseGrid::GetFixedCols();
  Integer Inc = MouseActions_->GetWheelIncrement();
  if (Inc < 1) Inc = std::max(1, WheelLines_);
  const TGridRect Before = GetSelection();
  const Integer StartRow = GetRow();
  if (MouseActions_->GetWheelAction() == waScroll) {
    if (Towards) {
      if (GetTopRow() < GetRowCount() - GetVisibleRowCount())
        SetTopRow(std::min(GetTopRow() + Inc, std::max(FR, GetRowCount() - GetVisibleRowCount())));
    } else if (GetTopRow() - Inc >= FR) {
      SetTopRow(GetTopRow() - Inc);
    }
  } else {
    const Integer LastRow = GetRowCount() - FixedFooters_ - 1;
    Integer Target = std::clamp(GetRow() + (Towards ? Inc : -Inc), FR, std::max(FR, LastRow));
    if (GetCol() < FC || GetCol() > GetColCount() - 1) SetCol(std::clamp(GetCol(), FC, GetColCount() - 1));
    if (Target >= FR && Target <= LastRow) {
      const Integer KeptLeft = GetLeftCol();
      SuspendUpdate();
      try {
        SetRow(Target);
        if (GetRow() != Target) {
          const Integer Half = RoundEven((Target - GetRow()) / 2.0);
          if (Half != 0) SetRow(GetRow() + Half);
          if (!Towards && GetTopRow() > FR) SetTopRow(GetTopRow() - 1);
        }
        if (GetOptions().Contains(goRowSelect) && Navigation_->GetKeepHorizScroll()) SetLeftCol(KeptLeft);
      } catch (...) {
        ResetUpdateCount();
        throw;
      }
      ResetUpdateCount();
    }
  }
  const TGridRect After = GetSelection();
  if (!(After == Before)) SelectionChanged(After.Left, After.Top, After.Right, After.Bottom);
  if (MouseActions_->GetWheelIncrement() > 0) {
    WheelHook(KeysToShiftState(LoWord(M.WParam)), GetRow() - StartRow);
    M.Result = 1;
    return false;
  }
  return true;
}

void TAdvStringGrid::IntelliZoomStep(Integer Step) {
  if (ZoomSteps_ + Step < -10 || ZoomSteps_ + Step > 10) return;
  ZoomSteps_ += Step;
  TFlagScope Z(Zooming_);
  for (Integer c = 0; c < GetColCount(); ++c) {
    const Integer W = GetColWidths(c);
    if (W > 0 && W + Step > 0) SetColWidths(c, W + Step);
  }
  for (Integer r = 0; r < GetRowCount(); ++r) {
    const Integer H = GetRowHeights(r);
    if (H > 0 && H + Step > 0) SetRowHeights(r, H + Step);
  }
  if (ScrollProportional_) {
    Zooming_ = false;
    UpdateProportionalVert();
    UpdateProportionalHorz();
  }
}

bool TAdvStringGrid::WheelStep(const std::function<bool()>& Step) {
  const bool WasEditing = EditorActive_ || GetEditorMode();
  bool Result;
  if (GetOptions().Contains(goRowSelect) && Navigation_->GetKeepHorizScroll()) {
    const Integer Kept = GetLeftCol();
    SuspendUpdate();
    try {
      Result = Step();
      SetLeftCol(Kept);
    } catch (...) {
      ResetUpdateCount();
      throw;
    }
    ResetUpdateCount();
  } else {
    Result = Step();
    if (WasEditing && CanFocus()) SetFocus();
  }
  return Result;
}

bool TAdvStringGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  if (MouseActions_->GetWheelAction() == waScroll) return false;
  return WheelStep([&] { return TBaseGrid::DoMouseWheelDown(Shift, MousePos); });
}

bool TAdvStringGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (MouseActions_->GetWheelAction() == waScroll) return false;
  if (GetRow() < TBaseGrid::GetFixedRows() || GetCol() < TBaseGrid::GetFixedCols() || GetRow() >= GetRowCount() ||
      GetCol() >= GetColCount())
    return true;
  return WheelStep([&] { return TBaseGrid::DoMouseWheelUp(Shift, MousePos); });
}

// ---------------------------------------------------------------------------------------------
// Resizing

bool TAdvStringGrid::WMSize(TMessage& M) {
  const Integer NewWidth = static_cast<Integer>(LoWord(static_cast<WPARAM>(M.LParam)));
  bool Stretched = false;
  if (ColumnSize_->GetStretch() && ScrollBarAlways_ == saNone) {
    Integer SC = ColumnSize_->GetStretchColumn();
    if (SC == -1) SC = GetColCount() - 1;
    // A stretch column past the columns does nothing here; a direct call still reports it.
    if (SC >= 0 && SC < GetColCount()) {
      Integer Others = 0;
      for (Integer c = 0; c < GetColCount(); ++c)
        if (c != SC) Others += GetColWidths(c);
      if (Others < GetClientWidth()) {
        TBaseGrid::WndProc(M);  // the control's own size bookkeeping
        ApplyColumnStretch(SC);
        Stretched = true;
        if (HandleAllocated()) {
          Integer All = 0;
          for (Integer c = 0; c < GetColCount(); ++c) All += GetColWidths(c);
          const TScrollStyle SB = ScrollBarsValue_;
          ShowScrollBar(Handle_, SB_HORZ, All > GetClientWidth() && (SB == ssHorizontal || SB == ssBoth));
          ShowScrollBar(Handle_, SB_VERT, GetVisibleRowCount() < GetRowCount() - TBaseGrid::GetFixedRows() &&
                                              (SB == ssVertical || SB == ssBoth));
        }
      }
    }
  }
  if (!Stretched) {
    TBaseGrid::WndProc(M);
    if (ColumnSize_->GetSynchWithGrid() && PreviousWidth_ > 0 && NewWidth > 0 && NewWidth != PreviousWidth_) {
      HideCellEditor();
      // The widths scale from the proportions kept in floating point, so that repeated resizes
      // do not drift by rounding.
      if (static_cast<Integer>(SynchWidths_.size()) != GetColCount()) {
        SynchWidths_.assign(static_cast<size_t>(GetColCount()), 0.0);
        for (Integer c = 0; c < GetColCount(); ++c) SynchWidths_[static_cast<size_t>(c)] = GetColWidths(c);
      }
      const double F = static_cast<double>(NewWidth) / PreviousWidth_;
      for (Integer c = 0; c < GetColCount(); ++c) {
        double& W = SynchWidths_[static_cast<size_t>(c)];
        W *= F;
        SynchScaling_ = true;
        SetColWidths(c, RoundEven(W));
        SynchScaling_ = false;
      }
    }
  }
  // A resize to width 0 (a hidden or collapsed parent) keeps the previous width as the base.
  if (NewWidth > 0) PreviousWidth_ = NewWidth;
  if (!Stretched && !InSize_) {
    TFlagScope S(InSize_);
    UpdateScrollRange();
    ApplyScrollBarAlways(true);
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Focus

void TAdvStringGrid::DoEnter() {
  if (ExitingByKey_) return;
  // OnEnter and OnSelectCell may free the grid: nothing is remembered of it then.
  TComponentWatch Watch(this);
  struct TRemember {
    TAdvStringGrid* G;
    const TComponentWatch& W;
    ~TRemember() {
      if (!W.Gone()) G->RememberEditCell(G->GetCol(), G->GetRow());
    }
  } Remember{this, Watch};
  TBaseGrid::DoEnter();
  if (!Watch.Gone()) SelectCell(GetCol(), GetRow());
}

void TAdvStringGrid::DoExit() {
  if (!StoringEdit_) TBaseGrid::DoExit();
}

// ---------------------------------------------------------------------------------------------
// Scrolled

void TAdvStringGrid::TopLeftChanged() {
  // 1. The cells a fixed picture covered before the scroll: those under it now, shifted back.
  TGridRect PicNow, PicBefore;
  const bool Pic = FixedPictureCells(PicNow);
  if (Pic) {
    const Integer DC = GetLeftCol() - LastLeftCol_, DR = GetTopRow() - LastTopRow_;
    PicBefore = TGridRect{PicNow.Left - DC, PicNow.Top - DR, PicNow.Right - DC, PicNow.Bottom - DR};
  }
  // Then the search footer keeps the current cell above it.
  SearchFooterTopLeftStep();
  TComponentWatch Watch(this);
  TBaseGrid::TopLeftChanged();
  if (Watch.Gone()) return;
  const TGridRect S = GetSelection();
  if (SelectionRectangle_ && S.Bottom > S.Top) Invalidate();
  if (Pic) {
    InvalidateGridRect(PicBefore);
    InvalidateGridRect(PicNow);
  }
  if ((BackGround_->GetDisplay() == bdGradientHorz || BackGround_->GetDisplay() == bdGradientVert) &&
      BackGround_->GetColorTo() != clNone)
    Invalidate();
  if (EditorActive_ && EditorKind_ != edNormal) HideCellEditor();
  InvalidateFooter();
  RepositionCellControls();
  LastLeftCol_ = GetLeftCol();
  LastTopRow_ = GetTopRow();
}
