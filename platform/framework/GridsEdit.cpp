// The in-place editor and the grid's editing mechanics: when the editor shows, where, with
// what text, and how its text goes back to the cell.
#include <algorithm>

#include "platform/core/ComponentWatch.h"
#include "platform/framework/Grids.h"

// ---- TInplaceEdit ----

TInplaceEdit::TInplaceEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
  TabStop_ = false;
  BorderStyle_ = bsNone;
  Visible_ = false;
  AutoSelect_ = false;
}

void TInplaceEdit::CreateParams(TCreateParams& P) {
  TCustomMaskEdit::CreateParams(P);
  // Multi-line: a program setting the text sends no change notification, and Return reaches
  // the key handling.
  P.Style |= ES_MULTILINE;
  P.Style &= ~WS_BORDER;
  P.ExStyle &= ~WS_EX_CLIENTEDGE;
}

void TInplaceEdit::SetText(const std::string& V) {
  ++Filling_;
  try {
    TCustomMaskEdit::SetText(V);
  } catch (...) {
    --Filling_;
    throw;
  }
  --Filling_;
}

void TInplaceEdit::UpdateContents() {
  if (!Grid_) return;
  // The grid's handlers asked here may free the grid, and this editor with it.
  TComponentWatch Watch(this);
  SetText("");
  if (Watch.Gone()) return;
  ++Filling_;
  std::string Mask;
  try {
    Mask = Grid_->GetEditMask(Grid_->GetCol(), Grid_->GetRow());
    if (Watch.Gone()) return;
    SetEditMask(Mask);
  } catch (...) {
    if (!Watch.Gone()) --Filling_;
    throw;
  }
  if (Watch.Gone()) return;
  --Filling_;
  const std::string Text = Grid_->GetEditText(Grid_->GetCol(), Grid_->GetRow());
  if (Watch.Gone()) return;
  SetText(Text);
  if (Watch.Gone()) return;
  SetMaxLength(Grid_->GetEditLimit());
}

void TInplaceEdit::InternalMove(const TRect& Loc, bool Redraw) {
  if (Loc.Right <= Loc.Left || Loc.Bottom <= Loc.Top) {
    Hide();
    return;
  }
  HandleNeeded();
  Redraw = Redraw || !GetVisible();
  Invalidate();
  SetBounds(Loc.Left, Loc.Top, Loc.Width(), Loc.Height());
  if (!GetVisible()) SetVisible(true);
  BringToFront();
  BoundsChanged();
  if (Redraw) Invalidate();
  if (Grid_ && Grid_->Focused()) ::SetFocus(GetHandle());
}

void TInplaceEdit::Move(const TRect& Loc) { InternalMove(Loc, true); }

void TInplaceEdit::BoundsChanged() {
  if (!HandleAllocated()) return;
  TRect R{2, 2, GetWidth() - 2, GetHeight()};
  SendMessage(Handle_, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&R));
  SendMessage(Handle_, EM_SCROLLCARET, 0, 0);
}

void TInplaceEdit::Hide() {
  if (!HandleAllocated() || !GetVisible()) return;
  Invalidate();
  bool HadFocus = Focused();
  SetVisible(false);
  if (HadFocus && Grid_ && Grid_->CanFocus()) Grid_->SetFocus();
}

void TInplaceEdit::SetFocus() {
  if (HandleAllocated() && IsWindowVisible(Handle_)) ::SetFocus(Handle_);
}

void TInplaceEdit::Deselect() {
  if (HandleAllocated()) SendMessage(Handle_, EM_SETSEL, 0x7FFFFFFF, static_cast<LPARAM>(-1));
}

void TInplaceEdit::Invalidate() {
  TCustomMaskEdit::Invalidate();
  if (Grid_ && Grid_->HandleAllocated() && GetVisible()) {
    TRect R = GetBoundsRect();
    ::InvalidateRect(Grid_->GetHandle(), &R, false);
  }
}

void TInplaceEdit::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_GETDLGCODE:
      M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
      if (Grid_ && Grid_->GetOptions().Contains(goTabs)) M.Result |= DLGC_WANTTAB;
      return;
    case WM_LBUTTONDBLCLK:
      // A double click selects the word; with the framework grids it also reaches DblClick.
      break;
    case WM_CHAR:
      if (Grid_ && M.WParam >= 128 && !Grid_->CanEditAcceptKey(static_cast<char32_t>(M.WParam))) {
        MessageBeep(0);
        return;
      }
      break;
    default: break;
  }
  TCustomMaskEdit::WndProc(M);
}

void TInplaceEdit::KeyDown(Word& Key, TShiftState Shift) {
  if (!Grid_) {
    TCustomMaskEdit::KeyDown(Key, Shift);
    return;
  }
  auto SendToParent = [&] {
    Grid_->KeyDown(Key, Shift);
    Key = 0;
  };
  auto ParentEvent = [&] {
    if (Grid_->OnKeyDown) Grid_->OnKeyDown(Grid_, Key, Shift);
  };
  const bool ForwardMovement = Grid_->GetOptions().Contains(goAlwaysShowEditor);
  const bool Ctrl = Shift.Contains(ssCtrl);
  const int Len = GetTextLen();
  const int SelStart = GetSelStart(), SelEnd = SelStart + GetSelLength();
  const bool RightSide = (SelStart == 0 || SelEnd == SelStart) && SelEnd == Len;
  const bool LeftSide = SelStart == 0 && (SelEnd == 0 || SelEnd == Len);
  switch (Key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_ESCAPE: SendToParent(); break;
    case VK_INSERT:
      if (Shift.Empty()) SendToParent();
      else if (Shift == TShiftState{ssShift} && !Grid_->CanEditModify()) Key = 0;
      break;
    case VK_HOME:
      if (ForwardMovement && (Ctrl || LeftSide)) SendToParent();
      break;
    case VK_END:
      if (ForwardMovement && (Ctrl || RightSide)) SendToParent();
      break;
    case VK_LEFT:
    case VK_RIGHT:
      // The arrows leave the cell where the caret cannot go further that way as drawn: in
      // right-to-left text, Left goes on from the text's logical start.
      if (ForwardMovement && (Ctrl || (SelStart == 0 && SelEnd == Len && Len > 0) ||
                              (SelStart == SelEnd && MoveVisually(SelStart, Key == VK_RIGHT) == SelStart)))
        SendToParent();
      break;
    case VK_F2:
      ParentEvent();
      if (Key == VK_F2) {
        Deselect();
        Key = 0;
      }
      break;
    case VK_TAB:
      if (!Shift.Contains(ssAlt)) SendToParent();
      break;
    case VK_DELETE:
      if (Ctrl) SendToParent();
      else if (!Grid_->CanEditModify()) Key = 0;
      break;
    default: break;
  }
  if (Key != 0) {
    ParentEvent();
    if (Key != 0) TCustomMaskEdit::KeyDown(Key, Shift);
  }
}

void TInplaceEdit::KeyPress(char& Key) {
  if (!Grid_) {
    TCustomMaskEdit::KeyPress(Key);
    return;
  }
  {
    // The grid's key handling (an advance that opens the next editor) may free the grid, and this
    // editor with it.
    TComponentWatch Watch(this);
    Grid_->KeyPress(Key);
    if (Watch.Gone()) return;
  }
  auto U = static_cast<unsigned char>(Key);
  if (U >= 32 && U != 127 && !Grid_->CanEditAcceptKey(U)) {
    Key = 0;
    MessageBeep(0);
  }
  switch (Key) {
    case '\t':
    case 27: Key = 0; break;
    case '\r':
      if (GetSelStart() == 0 && GetSelLength() == GetTextLen()) Grid_->SetEditorMode(false);
      else SelectAll();
      Key = 0;
      break;
    case 8:
    case 22:
    case 24:
      if (!Grid_->CanEditModify()) Key = 0;
      break;
    default:
      if (U >= 32 && !Grid_->CanEditModify()) Key = 0;
      break;
  }
  if (Key != 0) TCustomMaskEdit::KeyPress(Key);
}

void TInplaceEdit::KeyUp(Word& Key, TShiftState Shift) {
  if (Grid_) Grid_->KeyUp(Key, Shift);
  TCustomMaskEdit::KeyUp(Key, Shift);
}

// ---- Grid editing mechanics ----

bool TCustomGrid::CanEditShow() {
  return Options_.Contains(goEditing) && !Options_.Contains(goRowSelect) && EditorMode_ && !InState(csDesigning) &&
         HandleAllocated() && (Options_.Contains(goAlwaysShowEditor) || IsActiveControl());
}

TInplaceEdit* TCustomGrid::CreateEditor() { return new TInplaceEdit(this); }

std::string TCustomGrid::GetEditText(int, int) { return ""; }
void TCustomGrid::SetEditText(int, int, const std::string&) {}
std::string TCustomGrid::GetEditMask(int, int) { return ""; }

void TCustomGrid::SetEditorMode(bool V) {
  if (!V) {
    HideEditor();
  } else {
    // Opening calls the application's handlers, which may free the grid.
    TComponentWatch Watch(this);
    ShowEditor();
    if (!Watch.Gone() && InplaceEdit_) InplaceEdit_->Deselect();
  }
}

void TCustomGrid::ShowEditor() {
  EditorMode_ = true;
  UpdateEdit();
}

void TCustomGrid::ShowEditorChar(char32_t Ch) {
  // Opening the editor calls the application's handlers, which may free the grid.
  TComponentWatch Watch(this);
  ShowEditor();
  if (Watch.Gone()) return;
  // Delivered at once rather than posted: characters typed behind it go to the focused editor
  // and must land after it.
  if (InplaceEdit_ && InplaceEdit_->HandleAllocated() && InplaceEdit_->GetVisible())
    SendMessage(InplaceEdit_->GetHandle(), WM_CHAR, static_cast<WPARAM>(Ch), 0);
}

void TCustomGrid::HideEditor() {
  EditorMode_ = false;
  HideEdit();
}

void TCustomGrid::InvalidateEditor() {
  InplaceCol_ = -1;
  InplaceRow_ = -1;
  UpdateEdit();
}

void TCustomGrid::UpdateText() {
  if (InplaceEdit_ && InplaceCol_ != -1 && InplaceRow_ != -1)
    SetEditText(InplaceCol_, InplaceRow_, InplaceEdit_->GetText());
}

void TCustomGrid::HideEdit() {
  if (!InplaceEdit_) return;
  // The text goes to the cell even when the cell refuses it: the editor still hides.
  NewEditSession();
  struct TFinally {
    TCustomGrid* G;
    ~TFinally() {
      G->InplaceCol_ = -1;
      G->InplaceRow_ = -1;
      G->InplaceEdit_->Hide();
    }
  } Finally{this};
  UpdateText();
}

void TCustomGrid::UpdateEdit() {
  // Choosing and filling the editor calls the application's handlers, which may free the grid.
  TComponentWatch Watch(this);
  if (!CanEditShow()) return;
  // True while the grid is still there.
  auto UpdateEditor = [this, &Watch] {
    NewEditSession();
    InplaceCol_ = Current_.X;
    InplaceRow_ = Current_.Y;
    InplaceEdit_->UpdateContents();
    if (Watch.Gone()) return false;
    CanEditModify_ = InplaceEdit_->GetMaxLength() != -1;
    InplaceEdit_->SelectAll();
    return !Watch.Gone();
  };
  if (!InplaceEdit_) {
    InplaceEdit_ = CreateEditor();
    InplaceEdit_->SetGrid(this);
    InplaceEdit_->SetParent(this);
    if (!UpdateEditor()) return;
  } else if (Current_.X != InplaceCol_ || Current_.Y != InplaceRow_) {
    HideEdit();
    if (Watch.Gone() || !UpdateEditor()) return;
  }
  if (CanEditShow() && !Watch.Gone()) InplaceEdit_->Move(CellRect(Current_.X, Current_.Y));
}

// ---- Draw grid edit events ----

std::string TCustomDrawGrid::GetEditMask(int ACol, int ARow) {
  std::string Value;
  if (OnGetEditMask) OnGetEditMask(this, ACol, ARow, Value);
  return Value;
}

std::string TCustomDrawGrid::GetEditText(int ACol, int ARow) {
  std::string Value;
  if (OnGetEditText) OnGetEditText(this, ACol, ARow, Value);
  return Value;
}

void TCustomDrawGrid::SetEditText(int ACol, int ARow, const std::string& Value) {
  if (OnSetEditText) OnSetEditText(this, ACol, ARow, Value);
}

void TCustomDrawGrid::ColumnMoved(int FromIndex, int ToIndex) { TCustomGrid::ColumnMoved(FromIndex, ToIndex); }
void TCustomDrawGrid::RowMoved(int FromIndex, int ToIndex) { TCustomGrid::RowMoved(FromIndex, ToIndex); }
