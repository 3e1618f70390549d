// A toolbar as a menu bar: one button per item of its menu, and the keyboard menu mode in
// which Alt, Alt+letter and the arrow keys move a hot button along the toolbar.

#include "platform/core/ComponentWatch.h"
#include "platform/framework/Controls.h"
#include "platform/framework/Forms.h"
#include "controls/AdvMenus.h"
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

// While a menu-bar toolbar's drop-down is open, its filter hook lets the arrow keys and the
// mouse move on to the neighbouring menu buttons.
HHOOK MenuHook = nullptr;
TAdvCustomToolBar* DropDownToolBar = nullptr;
Integer DropDownButtonIndex = -1;
TPopupMenu* DropDownMenu = nullptr;
TMenuItem* SelectedMenuItem = nullptr;
bool KeepMenuMode = false;
bool FirstMenuMessageSeen = false;
TPoint LastHookCursorPos{};

// The next (or previous) usable toolbar button from Start, with wrap-around; nil when none.
TAdvCustomToolBarButton* StepButton(TAdvCustomToolBar* TB, Integer Start, Integer Dir) {
  const Integer N = TB->GetArrangedCount();
  if (N == 0) return nullptr;
  Integer I = Start;
  for (Integer K = 0; K < N; ++K) {
    I = (I + Dir + N) % N;
    if (I == Start) return nullptr;
    auto* B = dynamic_cast<TAdvCustomToolBarButton*>(TB->GetArrangedControl(I));
    if (Usable(B)) return B;
  }
  return nullptr;
}

LRESULT MenuHookProc(int Code, WPARAM W, LPARAM L) {
  auto* M = reinterpret_cast<TMsg*>(L);
  if (M && SelectedMenuItem && SelectedMenuItem->GetParentMenu() &&
      SelectedMenuItem->GetParentMenu()->IsRightToLeft() && M->message == WM_KEYDOWN) {
    if (M->wParam == VK_LEFT) M->wParam = VK_RIGHT;
    else if (M->wParam == VK_RIGHT) M->wParam = VK_LEFT;
  }
  const LRESULT R = CallNextHookEx(MenuHook, Code, W, L);
  TAdvCustomToolBar* TB = DropDownToolBar;
  if (R != 0 || Code != MSGF_MENU || !M || !TB) return R;
  if (!FirstMenuMessageSeen) {
    FirstMenuMessageSeen = true;
    if (M->hwnd) PostMessage(M->hwnd, WM_KEYDOWN, VK_DOWN, 0);
  }
  TControl* Target = nullptr;
  bool ByMouse = false;
  switch (M->message) {
    case WM_KEYDOWN:
      if (M->wParam == VK_ESCAPE) KeepMenuMode = true;
      else if (M->wParam == VK_RIGHT && SelectedMenuItem && SelectedMenuItem->GetCount() == 0)
        Target = StepButton(TB, DropDownButtonIndex, 1);
      else if (M->wParam == VK_LEFT && SelectedMenuItem && DropDownMenu &&
               SelectedMenuItem->GetParent() == DropDownMenu->GetItems())
        Target = StepButton(TB, DropDownButtonIndex, -1);
      break;
    case WM_SYSKEYDOWN:
      if (M->wParam == VK_MENU) {
        // An Alt that ends the mode: its release must not start it again.
        ForgetLoneAlt();
        TB->EndMenuMode();
        return R;
      }
      break;
    case WM_MENUSELECT:
      if (HiWord(M->wParam) == 0xFFFF && M->lParam == 0) {
        if (!KeepMenuMode) TB->EndMenuMode();
        return R;
      }
      KeepMenuMode = false;
      if (DropDownMenu) {
        if (HiWord(M->wParam) & MF_POPUP) {
          auto* Parent = reinterpret_cast<TMenuItem*>(M->lParam);
          const int Index = LoWord(M->wParam);
          TMenuItem* Sub = Parent && Index < Parent->GetCount() ? Parent->GetItems(Index) : nullptr;
          SelectedMenuItem = Sub ? DropDownMenu->FindItem(reinterpret_cast<intptr_t>(Sub->GetHandle()), fkHandle) : nullptr;
        } else {
          SelectedMenuItem = DropDownMenu->FindItem(LoWord(M->wParam), fkCommand);
        }
      }
      break;
    case WM_MOUSEMOVE:
      if (M->pt.X != LastHookCursorPos.X || M->pt.Y != LastHookCursorPos.Y) {
        Target = FindDragTarget(M->pt, false);
        LastHookCursorPos = M->pt;
        ByMouse = true;
      }
      break;
    default: break;
  }
  auto* B = dynamic_cast<TAdvCustomToolBarButton*>(Target);
  if (B && B->IsMenuButton() && TB->IndexOfArrangedControl(B) >= 0 &&
      TB->IndexOfArrangedControl(B) != DropDownButtonIndex && B->GetParent() && B->GetParent()->HandleAllocated()) {
    KeepMenuMode = true;
    TB->ClickToolBarButton(B, ByMouse);
  }
  return R;
}

void InstallMenuHook(TAdvCustomToolBar* TB, Integer Index, TPopupMenu* Menu) {
  DropDownButtonIndex = Index;
  DropDownToolBar = TB;
  DropDownMenu = Menu;
  KeepMenuMode = false;
  FirstMenuMessageSeen = false;
  GetCursorPos(&LastHookCursorPos);
  if (!MenuHook) MenuHook = SetWindowsHookEx(WH_MSGFILTER, MenuHookProc);
}

void ReleaseMenuHook() {
  if (MenuHook) UnhookWindowsHookEx(MenuHook);
  MenuHook = nullptr;
  SelectedMenuItem = nullptr;
  DropDownToolBar = nullptr;
  DropDownMenu = nullptr;
  DropDownButtonIndex = -1;
  FirstMenuMessageSeen = false;
}

// Moves the items of a temporary menu back into their menu item (when it still exists), in
// their order.
void GiveItemsBack(TPopupMenu* Menu, TMenuItem* Item) {
  TMenuItem* Root = Menu->GetItems();
  for (int I = Root->GetCount() - 1; Item && I >= 0; --I) {
    TMenuItem* C = Root->GetItems(I);
    Root->Remove(C);
    Item->Insert(0, C);
  }
}

// A temporary menu whose toolbar went while its popup ran: it goes once the popup has
// returned, and gives its items back to their menu item when that item still exists.
class TOrphanMenu : public TComponent {
 public:
  TOrphanMenu(TPopupMenu* AMenu, TMenuItem* AItem) : TComponent(nullptr), Menu(AMenu), Item(AItem) {
    Menu->FreeNotification(this);
    if (Item) Item->FreeNotification(this);
  }
  ~TOrphanMenu() override {
    if (!Menu) return;
    GiveItemsBack(Menu, Item);
    if (Item) Item->RemoveFreeNotification(this);
    TPopupMenu* M = Menu;
    Menu = nullptr;
    delete M;
  }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == Item) Item = nullptr;
    if (AComponent == Menu) Menu = nullptr;
  }

 private:
  TPopupMenu* Menu;
  TMenuItem* Item;
};

}  // namespace

void TAdvCustomToolBar::LeaveMenuHooks() {
  if (KeyboardTracking_ || KeyToolBar == this) EndMenuMode();
  if (KeyToolBar == this) ReleaseKeyHook();
  if (DropDownToolBar == this) ReleaseMenuHook();
  // The popup still runs on the temporary menu: it is freed after the popup returns.
  if (PopupOrphan_ && TempMenu_) {
    RemoveComponent(TempMenu_);
    *PopupOrphan_ = new TOrphanMenu(TempMenu_, TempMenuItem_);
    TempMenu_ = nullptr;
    TempMenuItem_ = nullptr;
    TrackedButton_ = nullptr;
  }
}

void TAdvCustomToolBar::UpdateMenuButtons() {
  if (!Menu_) return;
  TMenuItem* Root = Menu_->GetItems();
  for (int I = 0; I < Root->GetCount(); ++I) {
    TMenuItem* Item = Root->GetItems(I);
    TAdvCustomToolBarButton* Holder = nullptr;
    for (Integer K = 0; K < ArrangedControls_->GetCount() && !Holder; ++K) {
      auto* B = dynamic_cast<TAdvCustomToolBarButton*>(ArrangedControls_->GetItems(K));
      if (B && B->CreatedForMenu && B->GetMenuItem() == Item) Holder = B;
    }
    if (!Holder) {
      TMainMenu* M = Menu_;
      SetMenu(nullptr);
      SetMenu(M);
      return;
    }
    Holder->SetMenuItem(Item);
  }
}

bool TAdvCustomToolBar::TrackButtonMenu(TAdvCustomToolBarButton* Button) {
  if (!Button || MenuTracking_) return false;
  bool Posted = false;
  auto PostClosed = [&] {
    if (!Posted && HandleAllocated()) PostMessage(GetHandle(), WM_MENUCLOSED, 0, 0);
    Posted = true;
  };
  bool Hooked = false;
  // A handler run from here (the item's OnClick, the popup's items) may free us.
  const std::shared_ptr<bool> Alive = Alive_;
  try {
    NoMenuOpen_ = false;
    TPopupMenu* Menu = Button->GetDropDownMenu();
    if (!Menu) {
      TMenuItem* Item = Button->GetMenuItem();
      if (!Item) {
        PostClosed();
        return false;
      }
      // Its OnClick may fill it.
      Item->Click();
      if (!*Alive) return false;
      RestoreTempMenu();
      auto* PM = new TAdvPopupMenu(this);
      if (TMenu* Parent = Item->GetParentMenu()) {
        PM->SetBiDiMode(Parent->GetBiDiMode());
        PM->SetImages(Parent->GetImages());
      }
      PM->SetHelpContext(Item->GetHelpContext());
      PM->SetOwnerDraw(true);
      TempMenu_ = PM;
      TempMenuItem_ = Item;
      Item->FreeNotification(this);
      TrackedButton_ = Button;
      for (int I = Item->GetCount() - 1; I >= 0; --I) {
        TMenuItem* C = Item->GetItems(I);
        Item->Remove(C);
        PM->GetItems()->Insert(0, C);
      }
      // The chosen item's click sees its menu as it is: the items go back first.
      auto ItemWatch = std::make_shared<TComponentWatch>(Item);
      PM->OnItemChosen = [PM, Item, ItemWatch](TObject*) {
        if (!ItemWatch->Gone()) GiveItemsBack(PM, Item);
      };
      Menu = PM;
    }
    // The press that dropped the menu must not leave the toolbar tracking the mouse under it;
    // keyboard menu mode keeps its own capture.
    if (!KeyboardTracking_ && HandleAllocated() && GetCapture() == GetHandle()) ReleaseCapture();
    Menu->SetPopupComponent(this);
    const bool HasItems = Menu->GetItems()->GetCount() > 0;
    const bool MenuBar = HasItems && Menu_;
    if (MenuBar) {
      InstallMenuHook(this, ArrangedControls_->IndexOf(Button), Menu);
      Hooked = true;
    }
    SetHotButton(nullptr);
    const TPoint P = MenuPosition(Button, Menu);
    if (auto* AM = dynamic_cast<TAdvPopupMenu*>(Menu)) AM->SetMenuStyler(Styler_->GetActiveMenuStyler());
    if (MenuBar || (HasItems && !Menu_)) {
      Button->MenuOpen = true;
      MenuTracking_ = true;
      // Should we be freed while the popup runs, the temporary menu lands here.
      TComponent* Orphan = nullptr;
      if (Menu == TempMenu_) PopupOrphan_ = &Orphan;
      try {
        // Wherever the screen's edges push the menu, it stays off its button.
        const TPoint ButtonAt = Button->ClientToScreen({0, 0});
        Menu->SetPopupExclude(Bounds(ButtonAt.X, ButtonAt.Y, Button->GetWidth(), Button->GetHeight()));
        Menu->Popup(P.X, P.Y);
      } catch (...) {
        delete Orphan;
        if (!*Alive) throw;
        PopupOrphan_ = nullptr;
        MenuTracking_ = false;
        throw;
      }
      if (!*Alive) {
        delete Orphan;
        return false;
      }
      PopupOrphan_ = nullptr;
      MenuTracking_ = false;
      OpenMenuButton_ = ArrangedControls_ && ArrangedControls_->IndexOf(Button) >= 0 ? Button : nullptr;
      // Cleared now: when the keys moved on to another button, no note comes back for this one.
      if (OpenMenuButton_) OpenMenuButton_->MenuOpen = false;
    }
    if (Hooked) ReleaseMenuHook();
    Hooked = false;
  } catch (...) {
    if (*Alive) {
      if (Hooked) ReleaseMenuHook();
      PostClosed();
    }
    throw;
  }
  // The button may have gone with the menu's handler.
  if (ArrangedControls_ && ArrangedControls_->IndexOf(Button) >= 0) {
    if (!TempMenuItem_) TrackedButton_ = Button;
    Button->SetState(tbsUp);
    Button->Invalidate();
    if (KeepMenuMode && KeyboardTracking_) SetHotButton(Button);
    ControlUsed(Button);
  }
  PostClosed();
  return true;
}

TPoint TAdvCustomToolBar::MenuPosition(TAdvCustomToolBarButton* Button, TPopupMenu* Menu) const {
  // The menu's size as it draws its items, frame included: a menu placed with a size of its own
  // reckoning, smaller than it draws, would come down over the button.
  Integer MenuWidth = 0, MenuHeight = 0;
  TMenuItem* Root = Menu->GetItems();
  for (int I = 0; I < Root->GetCount(); ++I) {
    TMenuItem* Item = Root->GetItems(I);
    if (!Item->GetVisible()) continue;
    const TSize S = MeasureMenuItem(Item);
    MenuWidth = std::max(MenuWidth, S.cx);
    MenuHeight += S.cy;
  }
  MenuWidth += 2 * MenuPopupFrame;
  MenuHeight += 2 * MenuPopupFrame;
  TPoint P;
  switch (Position_) {
    case daLeft: P = Button->ClientToScreen({Button->GetClientWidth(), 1}); break;
    case daRight:
      P = Button->ClientToScreen({0, 1});
      P.X -= MenuWidth;
      break;
    default: {
      P = Button->ClientToScreen({0, Button->GetClientHeight()});
      if (Menu->IsRightToLeft()) P.X += Button->GetWidth();
      // A long menu near the bottom of the monitor opens above the button.
      const TRect Mon = GetMonitorRect(P);
      if (Mon.Bottom < P.Y + MenuHeight + 10) P.Y -= MenuHeight + Button->GetHeight() + 4;
      break;
    }
  }
  return P;
}

void TAdvCustomToolBar::RestoreTempMenu() {
  // Also when the button went: the items are the menu item's and must not be lost.
  if (!TempMenu_) return;
  GiveItemsBack(TempMenu_, TempMenuItem_);
  TPopupMenu* M = TempMenu_;
  TempMenu_ = nullptr;
  TrackedButton_ = nullptr;
  TempMenuItem_ = nullptr;
  delete M;
}

void TAdvCustomToolBar::MenuClosed() {
  // A later drop-down is open already: this note is stale and must not take its items away.
  if (MenuTracking_) return;
  RestoreTempMenu();
  TAdvCustomToolBarButton* B = OpenMenuButton_;
  if (B && Parent_ && Menu_ && !B->ClickedFromKeyboard) {
    TPoint P;
    GetCursorPos(&P);
    if (FindDragTarget(P, true) == B) {
      // The click that closed the menu must not open it again.
      B->MenuClosedByClick = true;
      PostMessage(GetHandle(), WM_LBUTTONUP, MK_LBUTTON, MakeLParam(B->GetLeft() + 1, B->GetTop() + 1));
    }
  }
  if (B) {
    B->MenuOpen = false;
    B->ClickedFromKeyboard = false;
    B->Invalidate();
  }
  if (TrackedButton_) TrackedButton_->Invalidate();
  NoMenuOpen_ = true;
}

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
  // A message handled here may free us; our destructor has ended the mode then.
  const std::shared_ptr<bool> Alive = Alive_;
  try {
    BeginMenuMode(Button);
    if (*Alive && Menu_) {
      InMenuMode_ = true;
      while (*Alive && InMenuMode_ && !Application->GetTerminated()) Application->HandleMessage();
    }
  } catch (...) {
    if (*Alive) EndMenuMode();
    throw;
  }
  if (*Alive) EndMenuMode();
}

void TAdvCustomToolBar::ClickToolBarButton(TAdvCustomToolBarButton* Button, bool UseMouseEvent) {
  if (!Button) return;
  NoMenuOpen_ = false;
  OpenMenuButton_ = nullptr;
  Button->ClickedFromKeyboard = true;
  // An open menu would take the press below as its own click outside; it closes first.
  if (MenuTracking_) CancelMenu();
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
  const std::shared_ptr<bool> Alive = Alive_;
  RunMenuMode(nullptr);
  if (*Alive && B && ArrangedControls_->IndexOf(B) >= 0) SetHotButton(B);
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
          if (HotButton_) {
            const std::shared_ptr<bool> Alive = Alive_;
            HotButton_->PressMenuButton();
            if (!*Alive) return true;  // its menu's handler freed us
          }
          if (M.WParam == VK_DOWN) return true;
          break;
        case VK_ESCAPE: EndMenuMode(); break;
        case VK_LEFT:
        case VK_RIGHT: {
          if (N == 0) break;
          // On to the next menu button that can be used, with wrap-around: a disabled or hidden
          // menu must not become hot, or Enter would run its commands.
          const Integer Start = HotButton_ ? ArrangedControls_->IndexOf(HotButton_) : -1;
          const Integer Dir = M.WParam == VK_LEFT ? -1 : 1;
          Integer I = Start < 0 ? (Dir > 0 ? N - 1 : 0) : Start;
          for (Integer K = 0; K < N; ++K) {
            I = (I + Dir + N) % N;
            auto* B = dynamic_cast<TAdvToolBarMenuButton*>(ArrangedControls_->GetItems(I));
            if (Usable(B) && !IsHidden(B)) {
              if (B != HotButton_) SetHotButton(B);
              break;
            }
          }
          break;
        }
        default: break;
      }
      return false;
    }
    case WM_GETDLGCODE:
      M.Result = KeyboardTracking_ ? static_cast<LRESULT>(DLGC_WANTARROWS) : 0;
      return true;
    case CN_CHAR:
      if (KeyboardTracking_ && !InState(csDesigning)) {
        M.Result = Perform(CM_DIALOGCHAR, M.WParam, M.LParam) != 0 ? 1 : 0;
        return M.Result != 0;
      }
      return false;
    case CN_SYSKEYDOWN:
      TCustomControl::WndProc(M);
      if (M.WParam == VK_MENU) {
        // An Alt that ends the mode: its release must not start it again.
        if (KeyboardTracking_) ForgetLoneAlt();
        EndMenuMode();
      }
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
