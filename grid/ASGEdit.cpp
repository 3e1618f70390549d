/*
 * Implements an edit box with a push button inside its right edge, and a variant that also shows a
 * unit beside the value. A left release on the inner speed button passes through its container to
 * the edit's virtual ClickButton, which F4 calls too; the plain edit fires an event there, the
 * unit edit opens a menu. Sizing runs through Resized, which enforces a minimum height, places the
 * button and then narrows the text area. That last step needs a window handle, so it is repeated
 * when the window is created.
 */
#include "grid/ASGEdit.h"

#include <algorithm>

#include "grid/AdvUtil.h"

#include "platform/core/ComponentWatch.h"
#include "platform/core/SystemFacts.h"
#include "platform/graphics/Themes.h"

namespace {
// Visual-style push button part and states.
constexpr int BP_PUSHBUTTON = 1;
constexpr int PBS_NORMAL = 1, PBS_HOT = 2, PBS_PRESSED = 3;

// A menu caption showing Text as it stands (no accelerator marks).
std::string MenuCaptionOf(const std::string& Text) {
  std::string R;
  for (char C : Text) {
    // An ampersand is doubled, so "A&B" becomes "A&&B" and the menu shows it as "A&B" again.
    if (C == '&') R += '&';
    R += C;
  }
  return R;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// ASGEdit::TAdvSpeedButton

namespace ASGEdit {

void TAdvSpeedButton::SetIsWinXP(bool V) {
  IsWinXP_ = V;
  Invalidate();
}

void TAdvSpeedButton::SetFlat(bool V) {
  FlatLook_ = V;
  Invalidate();
}

void TAdvSpeedButton::Paint() {
  TCanvas* C = Canvas_.get();
  C->GetFont()->Assign(GetFont());
  TRect R = Rect(0, 0, Width_, Height_);
  const TButtonState St = GetState();
  // A button locked down in a group looks pressed as well, but only a button being pressed right
  // now shifts its content, by the one pixel computed below.
  const bool Down = St == bsDown || St == bsExclusive;
  // The themed look wins over the flat one, and the classic frame is drawn only when neither is
  // set.
  if (IsWinXP_) {
    HTHEME Theme = OpenThemeData(Parent_ ? Parent_->GetHandle() : nullptr, "button");
    DrawThemeBackground(Theme, C, BP_PUSHBUTTON, Down ? PBS_PRESSED : Hot_ ? PBS_HOT : PBS_NORMAL, R, nullptr);
    CloseThemeData(Theme);
  } else if (FlatLook_) {
    DrawEdge(C, R, Down ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_MIDDLE);
    R = Rect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
  } else {
    // DFCS_ADJUSTRECT shrinks R to the inside of the frame, so the caption is centred there.
    DrawFrameControl(C, R, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (Down ? DFCS_PUSHED : 0));
  }
  const int Shift = St == bsDown ? 1 : 0;
  TBitmap* G = GetGlyph();
  if (!G->GetEmpty()) {
    G->SetTransparent(true);
    // Centres the glyph in the full button, not in R; one that is too large starts at 0. A 10
    // pixel glyph in an 18 pixel button lands at 4, or 5 while pressed.
    int GX = G->GetWidth() < Width_ ? (Width_ - G->GetWidth()) / 2 : 0;
    int GY = G->GetHeight() < Height_ ? (Height_ - G->GetHeight()) / 2 : 0;
    C->Draw(GX + Shift, GY + Shift, G);
  }
  // A clear brush keeps the text background from covering the glyph.
  C->GetBrush()->SetStyle(bsClear);
  TRect TR = Rect(R.Left + Shift, R.Top + Shift, R.Right + Shift, R.Bottom + Shift);
  DrawText(C, GetCaption(), TR, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
}

void TAdvSpeedButton::WndProc(TMessage& M) {
  if (M.Msg == CM_MOUSEENTER || M.Msg == CM_MOUSELEAVE) {
    Hot_ = M.Msg == CM_MOUSEENTER;
    TSpeedButton::WndProc(M);
    Invalidate();
    return;
  }
  TSpeedButton::WndProc(M);
}

}  // namespace ASGEdit

// ---------------------------------------------------------------------------------------------
// TAsgEditButton

TAsgEditButton::TAsgEditButton(TComponent* AOwner) : TWinControl(AOwner) {
  ControlStyle.Exclude(csAcceptsControls);
  ControlStyle.Exclude(csSetCaption);
  ControlStyle.Include(csFramed);
  ControlStyle.Include(csOpaque);
  Color_ = clBtnFace;
  Button_ = new ASGEdit::TAdvSpeedButton(this);
  Button_->SetParent(this);
  Button_->SetVisible(true);
  Button_->SetEnabled(true);
  Button_->SetCaption("");
  // The inner button's click does nothing; the container acts on the mouse release instead.
  Button_->OnClick = [](TObject*) {};
  Button_->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, int X, int Y) { BtnMouseUp(S, B, Sh, X, Y); };
  // Comes after the button is created, because SetBounds also fits the button to the client area.
  SetBounds(Left_, Top_, 20, 25);
}

void TAsgEditButton::SetFlat(bool V) {
  Flat_ = V;
  Button_->SetFlat(V);
}

void TAsgEditButton::SetFocusControl(TWinControl* V) {
  FocusControl_ = V;
  // Asks to be told when the control is destroyed, so that Notification can clear the pointer
  // before BtnMouseUp uses it again.
  if (V) V->FreeNotification(this);
}

void TAsgEditButton::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FocusControl_) FocusControl_ = nullptr;
}

void TAsgEditButton::PlaceButton() {
  // Does nothing while loading; Loaded places the button afterwards.
  if (!Button_ || InState(csLoading)) return;
  TRect C = GetClientRect();
  Button_->SetBounds(C.Left, C.Top, C.Width(), C.Height());
}

void TAsgEditButton::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  PlaceButton();
}

void TAsgEditButton::Loaded() {
  TWinControl::Loaded();
  PlaceButton();
}

void TAsgEditButton::PaintWindow(HDC DC) {
  DC->GetBrush()->SetStyle(bsSolid);
  DC->GetBrush()->SetColor(clBtnFace);
  DC->FillRect(GetClientRect());
}

void TAsgEditButton::BtnMouseUp(TObject*, TMouseButton Button, TShiftState, int, int) {
  if (Button != mbLeft) return;
  // The click's handler may free this button (with its edit, or the edit's grid or form).
  TComponentWatch Watch(this);
  if (OnClick) OnClick(this);
  if (Watch.Gone()) return;
  // Focus goes to the linked edit if it is a tab stop, can take focus and lacks it; otherwise the
  // container's own conditions are tried.
  if (FocusControl_ && FocusControl_->GetTabStop() && FocusControl_->CanFocus() && !FocusControl_->Focused())
    FocusControl_->SetFocus();
  else if (GetTabStop() && !Focused() && CanFocus())
    SetFocus();
}

// ---------------------------------------------------------------------------------------------
// TAsgEditBtn

TAsgEditBtn::TAsgEditBtn(TComponent* AOwner) : TCustomEdit(AOwner) {
  // Multi-line so that the formatting rectangle can leave room for the button.
  ExtraStyle_ |= ES_MULTILINE;
  Button_ = new TAsgEditButton(this);
  Button_->SetBounds(0, 0, 18, 18);
  Button_->SetVisible(true);
  Button_->SetParent(this);
  Button_->SetFocusControl(this);
  // ClickButton is virtual, so this same binding opens the unit menu in TAsgUnitEditBtn.
  Button_->OnClick = [this](TObject* S) { ClickButton(S); };
  SetText("0");
  ControlStyle.Exclude(csSetCaption);
}

// The button is an owned component, freed by the base destructor. Clearing the pointer first lets
// the null checks in Resized and SetEditRect hold during teardown.
TAsgEditBtn::~TAsgEditBtn() { Button_ = nullptr; }

void TAsgEditBtn::CreateParams(TCreateParams& P) {
  TCustomEdit::CreateParams(P);
  // Clipping children keeps the edit from painting over its button.
  P.Style |= static_cast<DWORD>(ES_MULTILINE) | static_cast<DWORD>(WS_CLIPCHILDREN);
  if (RightAlign_) P.Style |= ES_RIGHT;
}

void TAsgEditBtn::CreateWnd() {
  TCustomEdit::CreateWnd();
  // Bounds set before the window existed have not placed the button yet.
  Resized();
}

void TAsgEditBtn::SetRightAlign(bool V) {
  if (V == RightAlign_) return;
  RightAlign_ = V;
  // Alignment is a style given at creation, so an existing window is rebuilt; without one,
  // CreateParams reads the field later.
  if (HandleAllocated()) RecreateWnd();
}

void TAsgEditBtn::SetButtonWidth(int V) {
  ButtonWidth_ = V;
  Button_->SetWidth(V);
}

void TAsgEditBtn::SetIsWinXP(bool V) {
  IsWinXP_ = V;
  Button_->GetButton()->SetIsWinXP(V);
}

void TAsgEditBtn::ClickButton(TObject* Sender) {
  if (OnClickBtn) OnClickBtn(Sender);
}

void TAsgEditBtn::SetEditRect() {
  if (!HandleAllocated() || !Button_) return;
  TRect R;
  SendMessage(Handle_, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&R));
  R.Bottom = GetClientHeight() + 1;
  // With a client width of 100 and an 18 pixel button, the text ends at 79. With a unit space of
  // 20 it ends at 56, three pixels short of the unit, which UnitRect starts at 59.
  R.Right = GetClientWidth() - Button_->GetWidth() - 3 - UnitSpace_;
  if (UnitSpace_ > 0) R.Right -= 3;
  R.Left = R.Top = BorderStyle_ == bsSingle ? 1 : 2;
  SendMessage(Handle_, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&R));
  SendMessage(Handle_, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&R));
}

int TAsgEditBtn::GetMinHeight() {
  TFont SystemFont;
  int H = FontTextHeight(Font_.get());
  // Text height plus a quarter of the smaller of the system font's height and its own: 16 and 13
  // give 16 + 3 = 19.
  return H + std::min(FontTextHeight(&SystemFont), H) / 4;
}

void TAsgEditBtn::Resized() {
  if (!Button_) return;
  int MinH = GetMinHeight();
  if (Height_ < MinH) {
    // The new height brings a size message that runs Resized again, so this pass stops here.
    SetHeight(MinH);
    return;
  }
  PlaceEditButton(Button_, Width_, Height_, Ctl3D_, BorderStyle_ == bsSingle);
  SetEditRect();
}

void TAsgEditBtn::KeyDown(Word& Key, TShiftState Shift) {
  // Delete edits the text as typing does.
  if (Key == VK_DELETE && !EditorEnabled_) Key = 0;
  TCustomEdit::KeyDown(Key, Shift);
  // Tested after the base class, so a key handler that sets Key to 0 also suppresses the button.
  if (Key == VK_F4) ClickButton(this);
}

void TAsgEditBtn::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_CHAR:
      if (!EditorEnabled_) return;
      // The value is one line; the multi-line style only serves the formatting rectangle.
      if (M.WParam == '\r' || M.WParam == '\n') return;
      break;
    case WM_PASTE:
    case WM_CUT:
      if (!EditorEnabled_ || ReadOnly_) return;
      break;
    case CM_ENTER:
      // Selects everything on entry, unless the left mouse button is down, when the click decides
      // the caret position.
      if (AutoSelect_ && !(GetAsyncKeyState(VK_LBUTTON) < 0)) SelectAll();
      break;
    case WM_SIZE:
      // The base class handles the new size first, so Resized works with current dimensions.
      TCustomEdit::WndProc(M);
      Resized();
      return;
    default: break;
  }
  TCustomEdit::WndProc(M);
}

// ---------------------------------------------------------------------------------------------
// TAsgUnitEditBtn

TAsgUnitEditBtn::TAsgUnitEditBtn(TComponent* AOwner) : TAsgEditBtn(AOwner) {
  Units_ = std::make_unique<TStringList>();
  // Both fields are set directly because no window exists yet; creation applies them.
  UnitSpace_ = 20;
  RightAlign_ = true;
}

void TAsgUnitEditBtn::SetUnitID(const std::string& V) {
  UnitID_ = V;
  Invalidate();
}

void TAsgUnitEditBtn::SetUnits(TStrings* V) {
  if (V) Units_->Assign(V);
}

void TAsgUnitEditBtn::SetUnitSpace(int V) {
  UnitSpace_ = V;
  SetEditRect();
  Invalidate();
}

void TAsgUnitEditBtn::ClickButton(TObject*) {
  TPoint P = GetClientOrigin();
  auto Menu = std::make_unique<TPopupMenu>(nullptr);
  for (int I = 0; I < Units_->GetCount(); ++I) {
    auto* Item = new TMenuItem(nullptr);  // freed with the menu
    Item->SetCaption(MenuCaptionOf(Units_->Get(I)));
    // Ids start at 1. Picking the second unit sends 2 to WndProc, which reads entry 1 of the list.
    const int Id = I + 1;
    Item->OnClick = [this, Id](TObject*) {
      if (HandleAllocated()) SendMessage(Handle_, WM_COMMAND, MakeWParam(Id, 0), 0);
    };
    Menu->GetItems()->Add(Item);
  }
  Menu->SetPopupExclude(Bounds(P.X, P.Y, GetClientWidth(), GetClientHeight()));
  Menu->Popup(P.X + GetClientWidth() - 15, P.Y + GetClientHeight());
}

void TAsgUnitEditBtn::WndProc(TMessage& M) {
  // Change notifications go on to the base class. Other commands end here, and an id outside the
  // list leaves the unit unchanged.
  if (M.Msg == WM_COMMAND && HiWord(M.WParam) != EN_CHANGE) {
    int Id = LoWord(M.WParam);
    if (Id >= 1 && Id <= Units_->GetCount()) SetUnitID(Units_->Get(Id - 1));
    return;
  }
  TAsgEditBtn::WndProc(M);
}

TRect TAsgUnitEditBtn::UnitRect() const {
  int Right = GetClientWidth() - Button_->GetWidth() - 3;
  return Rect(Right - UnitSpace_, 2, Right, GetClientHeight());
}

void TAsgUnitEditBtn::PaintWindow(HDC DC) {
  // The base paints first, so the unit is drawn on top. DT_NOPREFIX shows an ampersand in it as it
  // stands.
  TAsgEditBtn::PaintWindow(DC);
  TRect R = UnitRect();
  DC->GetFont()->Assign(Font_.get());
  DC->GetFont()->SetColor(IsEnabledAll() ? Font_->GetColor() : clGrayText);
  DC->GetBrush()->SetStyle(bsSolid);
  DC->GetBrush()->SetColor(Color_);
  DrawText(DC, UnitID_, R, DT_EDITCONTROL | DT_SINGLELINE | DT_NOPREFIX);
}
