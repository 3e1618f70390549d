// A toolbar as a menu bar: one button per item of its menu, and the keyboard menu mode in
// which Alt, Alt+letter and the arrow keys move a hot button along the toolbar.

#include "platform/framework/Controls.h"
#include "toolbars/AdvToolBar.h"

namespace {

// One toolbar at a time is in keyboard menu mode; its key hook sends it the keys.
TAdvCustomToolBar* KeyToolBar = nullptr;
HHOOK KeyHook = nullptr;

void ReleaseKeyHook() {
  if (KeyHook) UnhookWindowsHookEx(KeyHook);
  KeyHook = nullptr;
  KeyToolBar = nullptr;
}

LRESULT KeyHookProc(int Code, WPARAM W, LPARAM L) {
  HHOOK Self = KeyHook;
  if (Code == HC_ACTION && KeyToolBar) {
    auto* M = reinterpret_cast<TMsg*>(L);
    if (M->message == CM_DEACTIVATE) {
      KeyToolBar->EndMenuMode();
    } else if (M->message == WM_COMMAND) {
      ReleaseKeyHook();
    } else if (!KeyToolBar->GetMenuTracking() && KeyToolBar->HandleAllocated() &&
               (M->message == WM_KEYDOWN || M->message == WM_KEYUP || M->message == WM_CHAR ||
                M->message == WM_SYSKEYDOWN || M->message == WM_SYSKEYUP)) {
      // No menu is open: the keys are the toolbar's.
      M->hwnd = KeyToolBar->GetHandle();
    }
  }
  return CallNextHookEx(Self, Code, W, L);
}

bool Usable(TControl* C) { return C && C->GetVisible() && C->GetEnabled(); }

}  // namespace

void TAdvCustomToolBar::SetMenu(TMainMenu* Value) {
  if (Value == Menu_) return;
  if (ControlStyle.Contains(csAcceptsControls)) {
    ControlStyle.Exclude(csAcceptsControls);
    for (TControlStyleFlag F : {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csMenuEvents})
      ControlStyle.Include(F);
  }
  // The buttons made for the old menu go, last first.
  for (Integer I = ArrangedControls_->GetCount() - 1; I >= 0; --I) {
    auto* B = dynamic_cast<TAdvCustomToolBarButton*>(ArrangedControls_->GetItems(I));
    if (B && B->CreatedForMenu) delete B;
  }
  if (Menu_) RemoveFreeNotification(Menu_);
  Menu_ = Value;
  if (!Value) return;
  FreeNotification(Value);
  if (Value->GetImages() || !InState(csLoading)) SetImages(Value->GetImages());
  TMenuItem* Root = Value->GetItems();
  for (int I = 0; I < Root->GetCount(); ++I) {
    auto* B = new TAdvToolBarMenuButton(this);
    try {
      B->SetLeft(100000 + I);  // after everything else, in menu order
      B->SetParent(this);
      B->SetShowCaption(true);
      B->SetMenuItem(Root->GetItems(I));
      B->CreatedForMenu = true;
      B->SetAutoSize(true);
    } catch (...) {
      delete B;
      throw;
    }
  }
  // The items once more, in the order the buttons now stand.
  Integer Next = 0;
  for (Integer I = 0; I < ArrangedControls_->GetCount() && Next < Root->GetCount(); ++I) {
    auto* B = dynamic_cast<TAdvCustomToolBarButton*>(ArrangedControls_->GetItems(I));
    if (B && B->CreatedForMenu) B->SetMenuItem(Root->GetItems(Next++));
  }
}

bool TAdvCustomToolBar::IsMenuShortCut(Word Key, TShiftState Shift) {
  return Menu_ && Menu_->IsShortCut(Key, Shift);
}

TAdvCustomToolBarButton* TAdvCustomToolBar::FindAccelButton(Word Key) const {
  for (Integer I = 0; I < ArrangedControls_->GetCount(); ++I) {
    auto* B = dynamic_cast<TAdvCustomToolBarButton*>(ArrangedControls_->GetItems(I));
    if (Usable(B) && IsAccel(Key, B->GetCaption())) return B;
  }
  return nullptr;
}

TAdvCustomToolBarButton* TAdvCustomToolBar::ButtonAt(Integer X, Integer Y) const {
  for (Integer I = 0; I < ArrangedControls_->GetCount(); ++I) {
    auto* B = dynamic_cast<TAdvCustomToolBarButton*>(ArrangedControls_->GetItems(I));
    if (!Usable(B) || IsHidden(B)) continue;
    if (B->GetLeft() <= X && X <= B->GetLeft() + B->GetWidth() && B->GetTop() <= Y && Y <= B->GetTop() + B->GetHeight())
      return B;
  }
  return nullptr;
}

void TAdvCustomToolBar::SetHotButton(TAdvCustomToolBarButton* Button) {
  if (Button) Button->SetHot(true);
  else if (HotButton_) HotButton_->SetHot(false);
}

bool TAdvCustomToolBar::SelectMenuButton(Integer N) {
  if (N < 0) {
    SetHotButton(nullptr);
    return false;
  }
  // Counted among the menu buttons that can be used, so a mixed toolbar finds the right one.
  Integer K = 0;
  for (Integer I = 0; I < ArrangedControls_->GetCount(); ++I) {
    auto* B = dynamic_cast<TAdvToolBarMenuButton*>(ArrangedControls_->GetItems(I));
    if (!Usable(B) || IsHidden(B)) continue;
    if (K++ == N) {
      SetHotButton(B);
      return true;
    }
  }
  return false;
}

void TAdvCustomToolBar::BeginMenuMode(TAdvCustomToolBarButton* Button) {
  if (KeyToolBar && KeyToolBar != this) KeyToolBar->EndMenuMode();
  KeyToolBar = this;
  SetCapture(GetHandle());
  KeyboardTracking_ = true;
  if (!KeyHook) KeyHook = SetWindowsHookEx(WH_GETMESSAGE, KeyHookProc);
  if (Button) {
    SetHotButton(Button);
    Button->PressMenuButton();
  } else {
    SelectMenuButton(0);
    NoMenuOpen_ = true;
  }
}

void TAdvCustomToolBar::EndMenuMode() {
  if (KeyboardTracking_) {
    if (KeyToolBar == this) ReleaseKeyHook();
    if (HandleAllocated() && GetCapture() == GetHandle()) ReleaseCapture();
    KeyboardTracking_ = false;
  }
  InMenuMode_ = false;
  NoMenuOpen_ = false;
  SetHotButton(nullptr);
}

void TAdvCustomToolBar::RunMenuMode(TAdvCustomToolBarButton* Button) {
  if (KeyboardTracking_) {
    if (Button) ClickToolBarButton(Button, false);
    return;
  }
  try {
    BeginMenuMode(Button);
    if (Menu_) {
      InMenuMode_ = true;
      while (InMenuMode_ && !Application->GetTerminated()) Application->HandleMessage();
    }
  } catch (...) {
    EndMenuMode();
    throw;
  }
  EndMenuMode();
}

void TAdvCustomToolBar::ClickToolBarButton(TAdvCustomToolBarButton* Button, bool UseMouseEvent) {
  if (!Button) return;
  NoMenuOpen_ = false;
  Button->ClickedFromKeyboard = true;
  if (UseMouseEvent) {
    // Into our own queue, to whatever of ours lies under the pointer.
    TPoint P;
    GetCursorPos(&P);
    InputMouseDown(mbLeft, P);
    InputMouseUp(mbLeft, P);
    return;
  }
  if (Button->GetMenuItem() && Button->GetMenuItem()->GetCount() > 0) {
    PostMessage(GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(Button->GetLeft(), Button->GetTop()));
    return;
  }
  const TPoint P = IsHorizontal() ? TPoint{Button->GetLeft(), Button->GetTop() - 1} : TPoint{Button->GetLeft() - 1, Button->GetTop()};
  PostMessage(GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(P.X, P.Y));
  PostMessage(GetHandle(), WM_LBUTTONUP, 0, MakeLParam(P.X, P.Y));
  PendingButton_ = Button;
  if (!PendingTimer_) {
    PendingTimer_ = new TTimer(this);
    PendingTimer_->SetInterval(1);
    PendingTimer_->OnTimer = [this](TObject*) { PendingTick(); };
  }
  PendingTimer_->SetEnabled(true);
}

void TAdvCustomToolBar::PendingTick() {
  PendingTimer_->SetEnabled(false);
  TAdvCustomToolBarButton* B = PendingButton_;
  PendingButton_ = nullptr;
  RunMenuMode(nullptr);
  if (B && ArrangedControls_->IndexOf(B) >= 0) SetHotButton(B);
}

// Messages of the menu mode; true when handled completely.
bool TAdvCustomToolBar::MenuModeMessage(TMessage& M) {
  switch (M.Msg) {
    case WM_SYSCOMMAND: {
      const Word Key = static_cast<Word>(M.LParam);
      if ((M.WParam & 0xFFF0) == SC_KEYMENU && !KeyboardTracking_ && GetEnabled() && Showing() && Menu_ &&
          Key != ' ' && Key != '-' && !GetCapture()) {
        TAdvCustomToolBarButton* B = Key ? FindAccelButton(Key) : nullptr;
        if (!Key || B) {
          RunMenuMode(B);
          M.Result = 1;
        }
      }
      return true;
    }
    case WM_KEYDOWN: {
      if (!KeyboardTracking_) return false;
      const Integer N = ArrangedControls_->GetCount();
      switch (M.WParam) {
        case VK_RETURN:
        case VK_DOWN:
          if (HotButton_) HotButton_->PressMenuButton();
          if (M.WParam == VK_DOWN) return true;
          break;
        case VK_ESCAPE: EndMenuMode(); break;
        case VK_LEFT:
        case VK_RIGHT: {
          if (N == 0) break;
          Integer I = HotButton_ ? ArrangedControls_->IndexOf(HotButton_) : 0;
          I = M.WParam == VK_LEFT ? (I - 1 < 0 ? N - 1 : I - 1) : (I + 1 >= N ? 0 : I + 1);
          // Selected by the button itself, whatever else stands on the toolbar.
          if (auto* B = dynamic_cast<TAdvCustomToolBarButton*>(ArrangedControls_->GetItems(I))) SetHotButton(B);
          break;
        }
        default: break;
      }
      return false;
    }
    case WM_GETDLGCODE:
      M.Result = KeyboardTracking_ ? DLGC_WANTARROWS : 0;
      return true;
    case CN_CHAR:
      if (KeyboardTracking_ && !InState(csDesigning)) {
        M.Result = Perform(CM_DIALOGCHAR, M.WParam, M.LParam) != 0 ? 1 : 0;
        return M.Result != 0;
      }
      return false;
    case CN_SYSKEYDOWN:
      TCustomControl::WndProc(M);
      if (M.WParam == VK_MENU) EndMenuMode();
      return true;
    case WM_CAPTURECHANGED:
      TCustomControl::WndProc(M);
      if (KeyboardTracking_ && !MenuTracking_ && !(HandleAllocated() && GetCapture() == GetHandle())) EndMenuMode();
      return true;
    case CM_DIALOGCHAR: {
      TAdvCustomToolBarButton* B = GetEnabled() && Showing() ? FindAccelButton(static_cast<Word>(M.WParam)) : nullptr;
      if (!B) return false;
      if (B->IsMenuButton() && B->HasMenu()) B->PressMenuButton();
      else B->Click();
      M.Result = 1;
      return true;
    }
    default: return false;
  }
}
