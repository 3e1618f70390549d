/*
 * Draws a combo box flat by taking over its painting. While Flat_ is set, WndProc sends WM_PAINT
 * to FlatPaint, which fills the client area and draws the button, and hover, focus and WM_NCPAINT
 * end in DrawBorders, which paints the frame. Mouse notices from the combo and from its edit part
 * meet in MouseEntered and MouseLeft, which keep MouseIn_; BorderHot reads that and the active
 * control to choose the frame's look. Handlers may free the combo during focus and command
 * messages, so a TComponentWatch is asked before it is touched again.
 */
#include "grid/asgcombo.h"

#include "platform/core/ComponentWatch.h"
#include "platform/core/SystemFacts.h"
#include "platform/graphics/Themes.h"

namespace {
constexpr int kVersionMajor = 1, kVersionMinor = 2, kVersionRelease = 0, kVersionBuild = 1;
// Visual-style parts and states of the combo button.
constexpr int CP_DROPDOWNBUTTON = 1;
constexpr int CBXS_NORMAL = 1, CBXS_PRESSED = 3;

// A window DC has its origin at the window's top left corner, so the screen rectangle is reduced
// to its size, frame included.
TRect WindowRectAtOrigin(HWND Wnd) {
  TRect R;
  GetWindowRect(Wnd, &R);
  return Rect(0, 0, R.Width(), R.Height());
}
}  // namespace

TASGCustomCombo::TASGCustomCombo(TComponent* AOwner) : TCustomComboBox(AOwner) {
  // Stored without the setter's range check, as the system's scroll-bar width asks.
  ButtonWidth_ = GetSystemMetrics(SM_CXVSCROLL) + 4;
  OldColor_ = GetColor();
  OldParentColor_ = GetParentColor();
  Flat_ = true;
  MouseIn_ = false;
}

Cardinal TASGCustomCombo::GetVersionNumber() const {
  return (static_cast<Cardinal>(kVersionMajor) << 24) | (static_cast<Cardinal>(kVersionMinor) << 16) |
         (static_cast<Cardinal>(kVersionRelease) << 8) | static_cast<Cardinal>(kVersionBuild);
}

std::string TASGComboBox::GetVersion() const {
  Cardinal V = GetVersionNumber();
  return std::to_string((V >> 24) & 0xFF) + "." + std::to_string((V >> 16) & 0xFF) + "." +
         std::to_string((V >> 8) & 0xFF) + "." + std::to_string(V & 0xFF);
}

void TASGCustomCombo::SetButtonWidth(int V) {
  if (V < 14 || V > 32) return;
  ButtonWidth_ = V;
  Invalidate();
}

// Ctl3D_ is kept as the opposite of Flat_ here, though SetCtl3D can still change it alone.
void TASGCustomCombo::SetFlat(bool V) {
  Flat_ = V;
  Ctl3D_ = !V;
  Invalidate();
}

void TASGCustomCombo::SetEtched(bool V) {
  Etched_ = V;
  Invalidate();
}

void TASGCustomCombo::SetDropWidth(int V) {
  DropWidth_ = V;
  if (V > 0) SendMessage(GetHandle(), CB_SETDROPPEDWIDTH, static_cast<WPARAM>(V), 0);
}

bool TASGCustomCombo::BorderHot() const {
  if (!FocusBorder_ || InState(csDesigning)) return false;
  if (MouseIn_) return true;
  // The edit part takes the focus as a control of its own, so focus there counts as focus in the
  // combo.
  TWinControl* Active = Screen ? Screen->GetActiveControl() : nullptr;
  return Active && (Active == this || Active == GetEditPart());
}

void TASGCustomCombo::DrawButton(HDC DC) {
  TRect R = WindowRectAtOrigin(Handle_);
  int CW = GetClientWidth();
  R.Left += CW - ButtonWidth_;
  if (IsWinXP_) {
    R = Rect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
    HTHEME Theme = OpenThemeData(Handle_, "combobox");
    bool Pressed = GetAsyncKeyState(VK_LBUTTON) < 0 || GetAsyncKeyState(VK_RBUTTON) < 0;
    DrawThemeBackground(Theme, DC, CP_DROPDOWNBUTTON, Pressed ? CBXS_PRESSED : CBXS_NORMAL, R, nullptr);
    CloseThemeData(Theme);
    return;
  }
  R.Top += 1;
  R.Bottom -= 1;
  R = Rect(R.Left - 2, R.Top + 1, R.Right - 2, R.Bottom + 1);
  DrawFrameControl(DC, R, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | DFCS_FLAT);
  // FlatPaint calls PaintWindow on the same DC after this, so the button's area is cut out of the
  // clip region to keep it from being painted over.
  ExcludeClipRect(DC, CW - ButtonWidth_ - 4, 0, CW + 2, GetClientHeight());
}

void TASGCustomCombo::DrawControlBorder(HDC DC) {
  bool Hot = BorderHot();
  // A border that is not hot takes the parent's colour and so melts into the background.
  TColor Outer = Hot ? clBtnFace : (Parent_ ? Parent_->GetColor() : clBtnFace);
  TColor Inner = GetColor();
  TRect R = WindowRectAtOrigin(Handle_);
  DC->GetBrush()->SetStyle(bsSolid);
  if (Hot) {
    // BF_ADJUST shrinks R past the edge just drawn, so the two frames that follow lie inside it as
    // separate rings.
    DrawEdge(DC, R, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    DC->GetBrush()->SetColor(Outer);
    DC->FrameRect(R);
    R = Rect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
    DC->GetBrush()->SetColor(Inner);
    DC->FrameRect(R);
  } else {
    DC->GetBrush()->SetColor(Outer);
    DC->FrameRect(R);
    if (!(IsWinXP_ && SystemFacts.ComCtlMajorVersion > 5)) {
      R = Rect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
      DC->FrameRect(R);
    }
  }
}

void TASGCustomCombo::DrawButtonBorder(HDC DC) {
  if (IsWinXP_) return;
  int CW = GetClientWidth(), CH = GetClientHeight();
  // Cuts the button's face out of the clip region so that only its rim is drawn. With a client
  // width of 100 and a button of 21, the hole runs from x = 83 to 96 and the frame starts at 77.
  ExcludeClipRect(DC, CW - ButtonWidth_ + 4, 4, CW - 4, CH - 4);
  TRect R = WindowRectAtOrigin(Handle_);
  R.Left += CW - ButtonWidth_ - 4;
  R = Rect(R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2);
  R.Bottom += 2;
  R.Right += 1;
  DrawEdge(DC, R, Etched_ ? EDGE_ETCHED : EDGE_RAISED, BF_RECT);
  ExcludeClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
}

void TASGCustomCombo::DrawBorders() {
  if (!Flat_ || !HandleAllocated()) return;
  // The frame lies outside the client area, so a window DC is needed; it has to be released on the
  // exception path too.
  HDC DC = GetWindowDC(Handle_);
  if (!DC) return;
  try {
    DrawControlBorder(DC);
    if (GetStyle() != csSimple && ShowsButton()) DrawButtonBorder(DC);
  } catch (...) {
    ReleaseDC(Handle_, DC);
    throw;
  }
  ReleaseDC(Handle_, DC);
}

void TASGCustomCombo::FlatPaint(TMessage& M) {
  PAINTSTRUCT PS;
  auto* DC = reinterpret_cast<HDC>(M.WParam);
  bool Begun = false;
  // A DC passed in WParam belongs to the sender and is used as it is. Only a DC from BeginPaint
  // needs EndPaint, and Begun remembers which case it is, for the exception path as well.
  if (!DC) {
    DC = BeginPaint(Handle_, &PS);
    Begun = true;
  }
  try {
    if (DC) {
      if (GetStyle() != csSimple) {
        DC->GetBrush()->SetStyle(bsSolid);
        DC->GetBrush()->SetColor(GetColor());
        DC->FillRect(GetClientRect());
        if (ShowsButton()) DrawButton(DC);
      }
      PaintWindow(DC);
      PaintControls(DC, nullptr);
    }
  } catch (...) {
    if (Begun) EndPaint(Handle_, &PS);
    throw;
  }
  if (Begun) EndPaint(Handle_, &PS);
  // Comes after EndPaint because the borders are drawn on a window DC of their own.
  DrawBorders();
}

void TASGCustomCombo::CreateWnd() {
  TCustomComboBox::CreateWnd();
  // The edit part is a control of its own: the mouse over it is still over the combo.
  if (TCustomEdit* Edit = GetEditPart()) {
    Edit->OnMouseEnter = [this](TObject*) { MouseEntered(false); };
    Edit->OnMouseLeave = [this](TObject*) { MouseLeft(false); };
  }
}

void TASGCustomCombo::MouseEntered(bool OnCombo) {
  (OnCombo ? OverCombo_ : OverEdit_) = true;
  // Crossing from the combo to its edit part is no second entry, so the border is redrawn only on
  // the first one.
  if (!MouseIn_ && GetEnabled()) {
    MouseIn_ = true;
    DrawBorders();
  }
  if (AutoFocus_ && CanFocus()) SetFocus();
}

void TASGCustomCombo::MouseLeft(bool OnCombo) {
  (OnCombo ? OverCombo_ : OverEdit_) = false;
  // Leaving one part while the mouse is still over the other keeps the border hot.
  if (OverCombo_ || OverEdit_) return;
  if (MouseIn_ && GetEnabled()) {
    MouseIn_ = false;
    DrawBorders();
  }
}

void TASGCustomCombo::WndProc(TMessage& M) {
  switch (M.Msg) {
    case CM_MOUSEENTER:
      TCustomComboBox::WndProc(M);
      MouseEntered(true);
      return;
    case CM_MOUSELEAVE:
      TCustomComboBox::WndProc(M);
      MouseLeft(true);
      return;
    case CM_ENTER:
    case CM_EXIT: {
      // OnEnter and OnExit may free the combo (with the grid that owns it).
      TComponentWatch Watch(this);
      TCustomComboBox::WndProc(M);
      if (!Watch.Gone() && !InState(csDesigning)) DrawBorders();
      return;
    }
    case CM_ENABLEDCHANGED:
      if (Flat_) {
        if (GetEnabled()) {
          // The colour first: setting it clears the parent-colour flag, which is restored after.
          SetColor(OldColor_);
          SetParentColor(OldParentColor_);
        } else {
          // Both values must be saved before SetParentColor replaces the colour; enabling the
          // combo again restores them.
          OldParentColor_ = GetParentColor();
          OldColor_ = GetColor();
          SetParentColor(true);
        }
      }
      TCustomComboBox::WndProc(M);
      return;
    case WM_NCPAINT:
      // The standard frame is drawn first, then the flat one covers it.
      TCustomComboBox::WndProc(M);
      if (Flat_) DrawBorders();
      return;
    case WM_PAINT:
      if (!Flat_) break;
      FlatPaint(M);
      return;
    case CN_COMMAND: {
      // The notification's handlers (OnChange, OnDropDown...) may free the combo.
      TComponentWatch Watch(this);
      TCustomComboBox::WndProc(M);
      if (Watch.Gone()) return;
      Word Code = HiWord(M.WParam);
      if ((Code == CBN_DROPDOWN || Code == CBN_CLOSEUP) && HandleAllocated()) {
        TRect C = GetClientRect();
        TRect R = Rect(C.Right - ButtonWidth_, C.Top, C.Right, C.Bottom);
        // Opening or closing the list changes the button's look, so just its strip is repainted,
        // without an erase, as FlatPaint fills the background itself.
        InvalidateRect(Handle_, &R, false);
      }
      return;
    }
    default: break;
  }
  TCustomComboBox::WndProc(M);
}
