// The toolbar's side of its option window (the right handle or the floating option button opens
// it with the controls that do not fit) and of the MDI buttons, which never show here: the
// platform has no MDI, so a toolbar's form never has a maximised MDI child.

#include "controls/AdvMenus.h"
#include "platform/framework/Forms.h"
#include "toolbars/AdvOptionWindow.h"
#include "toolbars/AdvToolBarCustomizer.h"

namespace {
TAdvCustomToolBar* MDIToolBar = nullptr;
}

void TAdvCustomToolBar::OptionClick() {
  if (!Parent_) return;
  if (OnOptionClick || OptionMenu_ || Customizer_) {
    TPoint CP, SP;
    if (DockState_ == tdsFloating) {
      CP = {Left_ + Width_ - (ShowClose_ ? 40 : 20), Top_ + CaptionHeight_ - 2};
      SP = ClientToScreen(CP);
    } else {
      CP = {Left_ + Width_ - 12, Top_ + Height_ + 1};
      SP = Parent_->ClientToScreen(CP);
    }
    if (OnOptionClick) OnOptionClick(this, CP, SP);
    ShowOptionWindow(0, 0, false);
    if (RightHandleHot || RightHandleDown) {
      RightHandleHot = RightHandleDown = false;
      Invalidate();
    }
    return;
  }
  ShowOptionWindow(0, 0, false);
}

void TAdvCustomToolBar::SetCustomizer(TToolBarLayoutCustomizer* Value) {
  if (Value == Customizer_) return;
  if (Customizer_) RemoveFreeNotification(Customizer_);
  Customizer_ = Value;
  if (Value) FreeNotification(Value);
}

void TAdvCustomToolBar::FillOptionWindow() {
  if (InState(csDesigning)) return;
  if (!OptionWindow_) {
    OptionWindow_ = TOptionSelectorWindow::CreateNew(this);
    // Owned by the toolbar's window, as a popup of its own.
    OptionWindow_->SetParentWindow(GetHandle());
    OptionWindow_->SetBorderIcons({});
    OptionWindow_->SetBorderStyle(bsNone);
    OptionWindow_->SetFormStyle(fsStayOnTop);
    OptionWindow_->SetVisible(false);
    OptionWindow_->SetWidth(10);
    OptionWindow_->SetHeight(10);
    OptionWindow_->SetAutoScroll(false);
    OptionWindow_->SetBorderWidth(0);
    OptionWindow_->OnHide = [this](TObject*) {
      UpdateHiddenControls();
      Invalidate();
    };
    OptionWindow_->SetAdvToolBar(this);
    OptionPanel_ = new TControlSelectorPanel(OptionWindow_);
    OptionPanel_->SetParent(OptionWindow_);
  }
  TControlSelectorPanel* P = OptionPanel_;
  P->SetShowAddRemove(AutoOptionMenu_);
  if (auto* AM = dynamic_cast<TAdvPopupMenu*>(OptionMenu_)) AM->SetMenuStyler(Styler_->GetActiveMenuStyler());
  P->SetOptionMenu(OptionMenu_);
  P->SetCustomizer(Customizer_);
  P->SetAddRemoveText(TextAutoOptionMenu_);
  P->SetOptionsText(TextOptionMenu_);
  P->SetAdvToolBar(this);
  TCustomAdvMenuStyler* MS = Styler_->GetActiveMenuStyler();
  if (Menu_ && MS) {
    TRootItem* R = MS->GetRootItem();
    P->SetHotColor(R->GetHoverColor());
    P->SetHotColorTo(R->GetHoverColorTo());
    P->SetDownColor(R->GetSelectedColor());
    P->SetDownColorTo(R->GetSelectedColorTo());
    P->SetTextColor(R->GetFont()->GetColor());
    P->SetHotTextColor(R->GetHoverTextColor());
    P->SetDownTextColor(R->GetSelectedTextColor());
  } else {
    TButtonAppearance* A = Styler_->GetButtonAppearance();
    P->SetHotColor(A->GetColorHot());
    P->SetHotColorTo(A->GetColorHotTo());
    P->SetDownColor(A->GetColorDown());
    P->SetDownColorTo(A->GetColorDownTo());
    P->SetTextColor(A->GetCaptionTextColor());
    P->SetHotTextColor(A->GetCaptionTextColorHot());
    P->SetDownTextColor(A->GetCaptionTextColorDown());
  }
  OptionWindow_->SetOptionsPanel(P);
  P->ClearItemList();
  const bool Was = Reparenting_;
  Reparenting_ = true;
  try {
    Integer K = 1;
    TAdvToolBarSeparator* Pending = nullptr;
    const Integer HiddenCount = HiddenControls_->GetCount();
    for (Integer I = 0; I < ArrangedControls_->GetCount(); ++I) {
      TControl* C = ArrangedControls_->GetItems(I);
      auto* Sep = dynamic_cast<TAdvToolBarSeparator*>(C);
      if (Sep) Pending = Sep;
      if (!IsHidden(C)) continue;
      if (Sep && (K == 1 || K == HiddenCount)) continue;
      if (Pending && !Sep) {
        if (K > 1) P->AddSeparator(Pending);
        Pending = nullptr;
      }
      P->AddControl(C);
      if (Sep) Pending = nullptr;
      ++K;
    }
  } catch (...) {
    Reparenting_ = Was;
    throw;
  }
  Reparenting_ = Was;
  P->ArrangeItems();
  OptionWindow_->SizeToPanel();
}

void TAdvCustomToolBar::ShowOptionWindow(Integer X, Integer Y, bool UsePoint) {
  if (InState(csDesigning) || !Parent_) return;
  FillOptionWindow();
  TOptionSelectorWindow* W = OptionWindow_;
  if (!UsePoint) {
    TPoint P;
    if (DockState_ == tdsFloating)
      P = ClientToScreen({Left_ + Width_ - (ShowClose_ ? 40 : 20), Top_ + CaptionHeight_ - 2});
    else
      P = Parent_->ClientToScreen({Left_ + Width_ - 12, Top_ + Height_ + 1});
    X = P.X, Y = P.Y;
    const TRect WA = GetWorkArea();
    if (Y + W->GetHeight() > WA.Bottom - 2) Y -= Y + W->GetHeight() - (WA.Bottom - 2);
    // Against the monitor the point lies on, wherever that monitor starts.
    const TRect Mon = GetMonitorRect(P);
    if (X + W->GetWidth() > Mon.Right) {
      if (Position_ == daRight && DockState_ != tdsFloating)
        X = Parent_->ClientToScreen({Left_ - W->GetWidth(), Top_ + Height_ + 1}).X;
      else
        X = Mon.Right - W->GetWidth();
    }
  }
  if (OptionPanel_->IsEmpty()) return;
  // Shown at no size first, then placed and given its size, so that it never flickers elsewhere.
  const Integer OW = W->GetWidth(), OH = W->GetHeight();
  W->SetWidth(0);
  W->SetHeight(0);
  W->Show();
  W->SetBounds(X, Y, 0, 0);
  W->Show();
  W->SetBounds(X, Y, OW, OH);
}

void TAdvCustomToolBar::HideOptionWindow() {
  if (OptionWindow_ && OptionWindow_->GetVisible()) OptionWindow_->Hide();
}

// ---- MDI buttons ----

TCustomForm* TAdvCustomToolBar::FindOwnerForm() const {
  TControl* Start = DockPanel_ ? static_cast<TControl*>(DockPanel_)
                               : LastDockPanel_ ? static_cast<TControl*>(LastDockPanel_) : static_cast<TControl*>(Parent_);
  for (TControl* C = Start; C; C = C->GetParent())
    if (auto* F = dynamic_cast<TCustomForm*>(C)) return F;
  return nullptr;
}

// The platform has no MDI: no form has an active MDI child.
TCustomForm* TAdvCustomToolBar::GetMDIChild() const { return nullptr; }

void TAdvCustomToolBar::SetAutoMDIButtons(bool Value) {
  if (Value == AutoMDIButtons_) return;
  AutoMDIButtons_ = Value;
  if (InState(csDesigning) || InState(csLoading)) return;
  TCustomForm* F = FindOwnerForm();
  if (Value && FullSize_ && Menu_ && F) {
    if (SubclassedForm_ == F) return;
    EndMDISubclass();
    MDIToolBar = this;
    SubclassedForm_ = F;
    SavedFormProc_ = F->WindowProc;
    F->WindowProc = [this, F](TMessage& M) {
      if (M.Msg == WM_WINDOWPOSCHANGED && MDIToolBar) MDIToolBar->Invalidate();
      SavedFormProc_(M);
      (void)F;
    };
    FreeNotification(F);
    return;
  }
  EndMDISubclass();
  AutoMDIButtons_ = false;
}

void TAdvCustomToolBar::EndMDISubclass() {
  if (!SubclassedForm_) return;
  TCustomForm* F = SubclassedForm_;
  SubclassedForm_ = nullptr;
  if (MDIToolBar == this) MDIToolBar = nullptr;
  if (!F->InState(csDestroying) && SavedFormProc_) F->WindowProc = SavedFormProc_;
  SavedFormProc_ = nullptr;
  if (F->HandleAllocated() && !F->InState(csDestroying)) SetWindowRgn(F->GetHandle(), {}, true);
  Invalidate();
}

TRect TAdvCustomToolBar::GetMDICloseRect() const {
  TCustomForm* Child = GetMDIChild();
  if (!Child || !Child->GetBorderIcons().Contains(biSystemMenu)) return TRect{};
  const Integer Cut = ShowOptionIndicator_ && !FullSize_ ? HandleSize_ : 0;
  if (IsHorizontal()) {
    const Integer L = Width_ - 3 - 18 - Cut, T = std::max<Integer>(2, (Height_ - 18) / 2);
    return Rect(L, T, L + 18, T + 18);
  }
  const Integer T = Height_ - 3 - 18 - Cut, L = std::max<Integer>(2, (Width_ - 18) / 2);
  return Rect(L, T, L + 18, T + 18);
}

TRect TAdvCustomToolBar::GetMDIRestoreRect() const {
  const TRect C = GetMDICloseRect();
  if (C.Width() == 0 || DockState_ == tdsFloating) return TRect{};
  return IsHorizontal() ? Rect(C.Left - 1 - 18, C.Top, C.Left - 1, C.Bottom) : Rect(C.Left, C.Top - 1 - 18, C.Right, C.Top - 1);
}

TRect TAdvCustomToolBar::GetMDIMinimizeRect() const {
  const TRect R = GetMDIRestoreRect();
  if (R.Width() == 0) return TRect{};
  return IsHorizontal() ? Rect(R.Left - 1 - 18, R.Top, R.Left - 1, R.Bottom) : Rect(R.Left, R.Top - 1 - 18, R.Right, R.Top - 1);
}

void TAdvCustomToolBar::DrawMDIButtons(TCanvas*) {
  TCustomForm* Child = GetMDIChild();
  // Shown only for a maximised MDI child of a docked toolbar's form; never the case here.
  MDIButtonsShown_ = AutoMDIButtons_ && Child && Child->GetWindowState() == wsMaximized && DockState_ != tdsFloating;
}

void TAdvCustomToolBar::CloseMDIChild() {
  TCustomForm* Child = GetMDIChild();
  if (!AutoMDIButtons_ || !Child || Child->GetWindowState() != wsMaximized || !MDIButtonsShown_) return;
  Child->Close();
}

void TAdvCustomToolBar::RestoreMDIChild() {
  TCustomForm* Child = GetMDIChild();
  if (!AutoMDIButtons_ || !Child || Child->GetWindowState() != wsMaximized || !MDIButtonsShown_) return;
  if (Child->GetBorderIcons().Contains(biMaximize)) Child->SetWindowState(wsNormal);
}

void TAdvCustomToolBar::MinimizeMDIChild() {
  TCustomForm* Child = GetMDIChild();
  if (!AutoMDIButtons_ || !Child || Child->GetWindowState() != wsMaximized || !MDIButtonsShown_) return;
  if (Child->GetBorderIcons().Contains(biMinimize)) Child->SetWindowState(wsMinimized);
}
