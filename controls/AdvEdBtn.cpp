// The edit with a button: layout of the button inside the edit, its painting, keys and focus.
#include "controls/AdvEdBtn.h"

#include <algorithm>

#include "platform/core/ComponentWatch.h"
#include "platform/core/SystemFacts.h"

using namespace AdvEdBtn;

namespace {
// Puts a button inside the right end of a text edit, in nested layers: the edit owns a windowed
// host, the host holds a speed button that fills it, and the speed button looks two parents up for
// the edit's style, font and enabled state. A left mouse release travels the other way, through
// the host's OnClick to the edit's virtual DoClickBtn. A resize or a new button width runs the
// layout, which places the host and then fits the text rectangle beside it. Event handlers may
// free the edit, so a TComponentWatch is asked before members are touched again.
int TextHeightOf(TFont* F) {
  TCanvas C;
  C.GetFont()->Assign(F);
  TTextMetric TM;
  GetTextMetrics(&C, TM);
  return TM.tmHeight;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// The speed button

namespace AdvEdBtn {

TAdvSpeedButton::TAdvSpeedButton(TComponent* AOwner) : TSpeedButton(AOwner) {
  ThemesPossible_ = SystemFacts.ComCtlMajorVersion > 5;
}

void TAdvSpeedButton::SetEtched(bool V) {
  if (V == Etched_) return;
  Etched_ = V;
  Invalidate();
}

void TAdvSpeedButton::SetFocused(bool V) {
  if (V == Focused_) return;
  Focused_ = V;
  Invalidate();
}

::TAdvEditBtn* TAdvSpeedButton::HostEdit() const {
  // The direct parent is the host and its parent the edit. The result is null while the button has
  // no parent or sits in something else, so callers test it.
  return GetParent() ? dynamic_cast<::TAdvEditBtn*>(GetParent()->GetParent()) : nullptr;
}

// The first match wins: a disabled edit gives 4 even while the button is down, and a button that
// is down gives 3 even under the mouse.
int TAdvSpeedButton::ThemeState() const {
  ::TAdvEditBtn* E = HostEdit();
  if (E && !E->GetEnabled()) return 4;
  if (Down_ || State_ == bsExclusive || State_ == bsDown) return 3;
  if (Hot_) return 2;
  return 1;
}

void TAdvSpeedButton::WndProc(TMessage& M) {
  if (M.Msg == CM_MOUSEENTER) {
    Hot_ = true;
    Invalidate();
  } else if (M.Msg == CM_MOUSELEAVE) {
    Hot_ = false;
    Invalidate();
  }
  TSpeedButton::WndProc(M);
}

// Draws the glyph unscaled from the top left of R, cropped to R, with each pixel of the colour at
// (0, 0) replaced by Background. A 12 by 11 glyph in an 11 by 14 rectangle loses its last column.
void BlitGlyph(TCanvas* Canvas, TBitmap* Glyph, TColor Background, const TRect& R) {
  if (!Glyph || Glyph->GetEmpty()) return;
  TBitmap Tmp;
  Tmp.SetSize(Glyph->GetWidth(), Glyph->GetHeight());
  TColor Key = Glyph->GetCanvas()->GetPixels(0, 0);
  for (int y = 0; y < Glyph->GetHeight(); ++y)
    for (int x = 0; x < Glyph->GetWidth(); ++x) {
      TColor C = Glyph->GetCanvas()->GetPixels(x, y);
      Tmp.GetCanvas()->SetPixels(x, y, C == Key ? Background : C);
    }
  int W = std::min(R.Width(), Tmp.GetWidth()), H = std::min(R.Height(), Tmp.GetHeight());
  Canvas->CopyRect(Rect(R.Left, R.Top, R.Left + W, R.Top + H), Tmp.GetCanvas(), Rect(0, 0, W, H));
}

void TAdvSpeedButton::Paint() {
  ::TAdvEditBtn* E = HostEdit();
  TCanvas* C = GetCanvas();
  TRect CR = GetClientRect();
  bool IsDown = Down_ || State_ == bsDown || State_ == bsExclusive;
  if (E && E->GetButtonStyle() == bsDropDown) {
    // Classic drop-down: the speed button look with its two highlight lines.
    SetEnabled(E->GetEnabled());
    TSpeedButton::Paint();
    int W = GetWidth(), H = GetHeight();
    // Drawn after the base paint so that both lines lie over it: one along the top and left edges,
    // the other one pixel further in.
    C->GetPen()->SetColor(clBtnFace);
    C->MoveTo(W - 2, 0);
    C->LineTo(0, 0);
    C->LineTo(0, H - 1);
    C->GetPen()->SetColor(clWhite);
    C->MoveTo(W - 3, 1);
    C->LineTo(1, 1);
    C->LineTo(1, H - 2);
    return;
  }
  if (E) C->GetFont()->Assign(E->GetFont());
  if (Flat_) {
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(clBtnFace);
    C->FillRect(CR);
    // One pixel too large on the right and bottom, so the outermost line of the edge falls outside
    // the button on those sides.
    TRect ER = Rect(CR.Left, CR.Top, CR.Right + 1, CR.Bottom + 1);
    DrawEdge(C, ER, Etched_ ? EDGE_ETCHED : EDGE_RAISED, BF_RECT | (IsDown ? BF_FLAT : 0));
    // While pressed, glyph and caption move one pixel right and down; their rectangles keep their
    // size.
    int D = IsDown ? 1 : 0;
    if (!Glyph_->GetEmpty()) {
      TRect GR = Rect(CR.Left + 3 + D, CR.Top + 3 + D, CR.Right - 3 + D, CR.Bottom - 3 + D);
      BlitGlyph(C, Glyph_.get(), clBtnFace, GR);
    }
    if (!GetCaption().empty()) {
      TRect TR = Rect(CR.Left + 3 + D, CR.Top + 1 + D, CR.Right - 3 + D, CR.Bottom - 1 + D);
      C->GetBrush()->SetStyle(bsClear);
      std::string S = GetCaption();
      DrawText(C, S, TR, DT_CENTER);
    }
    return;
  }
  TSpeedButton::Paint();
}

}  // namespace AdvEdBtn

// ---------------------------------------------------------------------------------------------
// The button host

TEditButton::TEditButton(TComponent* AOwner) : TWinControl(AOwner) {
  ControlStyle.Exclude(csAcceptsControls);
  ControlStyle.Exclude(csSetCaption);
  ControlStyle.Include(csFramed);
  ControlStyle.Include(csOpaque);
  Button_ = new TAdvSpeedButton(this);
  Button_->SetParent(this);
  Button_->SetVisible(true);
  Button_->SetCaption("");
  // The click is taken from the mouse release instead, in ButtonMouseUp.
  Button_->OnClick = [](TObject*) {};
  Button_->OnMouseUp = [this](TObject*, TMouseButton B, TShiftState, int, int) { ButtonMouseUp(B); };
  TabStop_ = false;
  SetBounds(0, 0, 16, 25);
}

void TEditButton::SetFocusControl(TWinControl* V) {
  FocusControl_ = V;
  // Asks V to report its destruction, so that Notification can clear the pointer before it
  // dangles.
  if (V) V->FreeNotification(this);
}

void TEditButton::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FocusControl_) FocusControl_ = nullptr;
}

// The width passed in is ignored: ButtonWidth_ decides. While loading, the inner button is left
// alone and Loaded sizes it.
void TEditButton::SetBounds(int ALeft, int ATop, int, int AHeight) {
  TWinControl::SetBounds(ALeft, ATop, ButtonWidth_, AHeight);
  if (!InState(csLoading) && Button_) Button_->SetBounds(0, 0, ButtonWidth_, AHeight);
}

void TEditButton::Loaded() {
  TWinControl::Loaded();
  SetBounds(GetLeft(), GetTop(), GetWidth(), GetHeight());
}

void TEditButton::WndProc(TMessage& M) {
  TWinControl::WndProc(M);
  if (M.Msg == WM_SIZE && !InState(csLoading) && Button_) Button_->SetBounds(0, 0, ButtonWidth_, GetHeight());
}

void TEditButton::ButtonMouseUp(TMouseButton B) {
  if (B != mbLeft) return;
  // The click may free the edit and this button with it (a picker that replaces the edit).
  TComponentWatch Watch(this);
  if (OnClick) OnClick(this);
  if (Watch.Gone()) return;
  // Focus goes back to the linked control if that is a tab stop and can take it. If it already has
  // the focus the second branch is tried, which does nothing while the host is no tab stop, as it
  // is built.
  if (FocusControl_ && FocusControl_->GetTabStop() && FocusControl_->CanFocus() && !FocusControl_->Focused())
    FocusControl_->SetFocus();
  else if (GetTabStop() && CanFocus() && !Focused())
    SetFocus();
}

// ---------------------------------------------------------------------------------------------
// The edit

TAdvEditBtn::TAdvEditBtn(TComponent* AOwner) : TAdvEdit(AOwner) {
  Button_ = new TEditButton(this);
  Button_->SetBounds(0, 0, 17, 17);
  Button_->SetVisible(true);
  Button_->SetParent(this);
  Button_->SetFocusControl(this);
  // The override of the actual class runs: a directory edit opens its browser.
  Button_->OnClick = [this](TObject*) { DoClickBtn(); };
  TAdvEdit::SetText("");
  ControlStyle.Exclude(csSetCaption);
  // SetButtonWidth later keeps this margin at the button's width plus one.
  RightMargin_Adv_ = 18;
  LeftMargin_Adv_ = 0;
}

void TAdvEditBtn::DoClickBtn() {
  if (OnClickBtn) OnClickBtn(this);
}

void TAdvEditBtn::SetButtonStyle(TButtonStyle V) {
  ButtonStyle_ = V;
  Invalidate();
  // The speed button reads the style from the edit when it paints, so it must be repainted too.
  Button_->GetButton()->Invalidate();
}

void TAdvEditBtn::SetButtonWidth(int V) {
  if (!Button_) return;
  Button_->SetButtonWidth(V);
  RightMargin_Adv_ = V + 1;
  if (HandleAllocated()) LayoutButton();
}

void TAdvEditBtn::SetButtonHint(const std::string& V) {
  if (V == ButtonHint_) return;
  ButtonHint_ = V;
  Button_->SetHint(V);
  Button_->SetShowHint(!V.empty());
}

void TAdvEditBtn::SetFlat(bool V) {
  if (V == BtnFlat_) return;
  BtnFlat_ = V;
  Button_->GetButton()->SetFlat(V);
  TAdvEdit::SetFlat(V);
  // The width ends as it was; the two changes bring WM_SIZE, whose handler lays the button out
  // again for the new flat state.
  SetWidth(GetWidth() + 1);
  SetWidth(GetWidth() - 1);
}

void TAdvEditBtn::SetEtched(bool V) {
  if (V == Etched_) return;
  Etched_ = V;
  Button_->GetButton()->SetEtched(V);
  Invalidate();
}

void TAdvEditBtn::SetEnabled(bool V) {
  TAdvEdit::SetEnabled(V);
  if (Button_) Button_->SetEnabled(V);
}

void TAdvEditBtn::Loaded() {
  TAdvEdit::Loaded();
  Button_->SetEnabled(GetEnabled());
  LayoutButton();
}

void TAdvEditBtn::CreateWnd() {
  TAdvEdit::CreateWnd();
  // Changing the width and restoring it runs the layout through WM_SIZE, now that there is a
  // window.
  SetWidth(GetWidth() - 1);
  SetWidth(GetWidth() + 1);
}

void TAdvEditBtn::LayoutButton() {
  if (!Button_) return;
  TFont ScreenFont;
  int FH = TextHeightOf(Font_.get());
  int M = std::min(TextHeightOf(&ScreenFont), FH) / 4 + FH;
  // The least height is the text height plus a quarter of the smaller of it and the default
  // font's: 16 and 13 give 16 + 3 = 19. A lower edit is raised and left at that, as the WM_SIZE of
  // the new height comes back here and passes this test.
  if (GetHeight() < M) {
    SetHeight(M);
    return;
  }
  int A = GetCtl3D() ? 0 : 2;
  int W = Button_->GetButtonWidth();
  if (GetCtl3D()) {
    // C is the room taken by the border. A bordered 3D edit of 120 by 24 with a 17 pixel button
    // gets it at left 99, top 0, height 20; the flat one at left 100, top 2, height 21.
    int C = BtnFlat_ ? 3 : (GetBorderStyle() != bsNone ? 4 : 2);
    Button_->SetBounds(GetWidth() - W - C - A, BtnFlat_ ? 2 : 0, W, GetHeight() - C);
  } else {
    Button_->SetBounds(GetWidth() - W - A, 1, W, GetHeight() - 2);
  }
  // Must follow SetBounds, as the text rectangle is worked out from the button's width.
  SetEditRect();
  Invalidate();
}

void TAdvEditBtn::SetEditRect() {
  if (!HandleAllocated()) return;
  TRect C = GetClientRect();
  bool Border = GetBorderStyle() != bsNone;
  // The text ends 4 pixels before the button's width: a client width of 116 and a button of 17
  // give a right edge of 95.
  TRect R = Rect(Border ? 1 : 2, Border ? 1 : 4, C.Width() - Button_->GetWidth() - 4, C.Height() + 1);
  Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&R));
}

void TAdvEditBtn::UpdateFlatButton() {
  if (!BtnFlat_) return;
  // In the designer an enabled edit shows its button as active; at run time it takes the mouse or
  // the focus.
  bool Active = InState(csDesigning) ? GetEnabled() : (MouseInside_ || Focused());
  Button_->GetButton()->SetFocused(Active);
}

void TAdvEditBtn::KeyDown(Word& Key, TShiftState Shift) {
  TComponentWatch Watch(this);
  TAdvEdit::KeyDown(Key, Shift);
  if (Watch.Gone()) {
    Key = 0;
    return;
  }
  // A negative key state means the key is down. This runs the OnClickBtn event and not DoClickBtn,
  // so a class that overrides DoClickBtn handles F4 in its own KeyDown, as TAdvDirectoryEdit does.
  if (Key == VK_F4 && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt) && GetKeyState(VK_LMENU) >= 0 &&
      GetKeyState(VK_RMENU) >= 0 && OnClickBtn) {
    OnClickBtn(this);
    // The key is spent: an edit freed by the button's handler is not read again.
    if (Watch.Gone()) Key = 0;
  }
}

void TAdvEditBtn::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_KEYDOWN: {
      auto Key = static_cast<Word>(M.WParam);
      bool Ctrl = GetKeyState(VK_CONTROL) < 0;
      if (!EditorEnabled_) {
        // The key events still fire (F4 opens the button), the value is left alone.
        DoKeyDown(M);
        return;
      }
      TComponentWatch Watch(this);
      TAdvEdit::WndProc(M);
      if (Watch.Gone()) return;
      // Posted and not sent, so the up key is handled only after this message is done.
      if (Key == VK_RETURN && Ctrl && HandleAllocated()) PostMessage(Handle_, WM_KEYDOWN, VK_UP, 0);
      return;
    }
    case WM_CHAR:
      if (!EditorEnabled_) return;
      break;
    case WM_CUT:
    case WM_PASTE:
      if (!EditorEnabled_ || GetReadOnly()) return;
      break;
    case WM_SIZE:
      TAdvEdit::WndProc(M);
      LayoutButton();
      return;
    case CM_ENTER: {
      // Entered with the left button held, the edit keeps its selection as it is.
      if (GetAutoSelect() && GetKeyState(VK_LBUTTON) >= 0) SelectValue();
      TComponentWatch Watch(this);
      TAdvEdit::WndProc(M);
      if (!Watch.Gone()) UpdateFlatButton();
      return;
    }
    case WM_SETFOCUS: {
      TComponentWatch Watch(this);
      TAdvEdit::WndProc(M);
      if (!Watch.Gone()) SetEditRect();
      return;
    }
    case CM_FONTCHANGED:
      TAdvEdit::WndProc(M);
      SetEditRect();
      return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
    case CM_EXIT: {
      TComponentWatch Watch(this);
      TAdvEdit::WndProc(M);
      if (Watch.Gone()) return;
      // CM_EXIT tells nothing about the mouse, so it leaves MouseInside_ alone and only the focus
      // part is worked out anew.
      if (M.Msg != CM_EXIT && GetEnabled()) MouseInside_ = M.Msg == CM_MOUSEENTER;
      UpdateFlatButton();
      return;
    }
    default: break;
  }
  TAdvEdit::WndProc(M);
}
