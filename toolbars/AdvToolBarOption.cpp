// The toolbar's side of its option window (the right handle or the floating option button opens
// it with the controls that do not fit) and of the MDI buttons, which never show here: the
// platform has no MDI, so a toolbar's form never has a maximised MDI child.

#include "platform/core/ComponentWatch.h"
#include "controls/AdvMenus.h"
#include "platform/framework/Forms.h"
#include "toolbars/AdvOptionWindow.h"
#include "toolbars/AdvToolBarCustomizer.h"

namespace {
// The toolbar that last subclassed its form in SetAutoMDIButtons. The replaced window procedure
// repaints this one, so EndMDISubclass clears it only while it still names the toolbar that is
// letting go.
TAdvCustomToolBar* MDIToolBar = nullptr;
}

// The points are worked out just for the handler; ShowOptionWindow is called with UsePoint false
// and finds its own place. For a docked toolbar at Left 100, Top 0, sized 200 by 26, CP is (288,
// 27) in the parent's coordinates.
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
    TComponentWatch Watch(this);
    if (OnOptionClick) OnOptionClick(this, CP, SP);
    if (Watch.Gone()) return;  // the handler freed us
    ShowOptionWindow(0, 0, false);
    // The handle was lit for the click; both flags go out together, and a repaint is asked for
    // only if one of them was set.
    if (RightHandleHot || RightHandleDown) {
      RightHandleHot = RightHandleDown = false;
      Invalidate();
    }
    return;
  }
  ShowOptionWindow(0, 0, false);
}

// Swaps the free notification from the old customizer to the new one. An option window already
// filled keeps the old one until the next FillOptionWindow hands this over.
void TAdvCustomToolBar::SetCustomizer(TToolBarLayoutCustomizer* Value) {
  if (Value == Customizer_) return;
  if (Customizer_) RemoveFreeNotification(Customizer_);
  Customizer_ = Value;
  if (Value) FreeNotification(Value);
}

// Creates the window and its panel on the first call and reuses them afterwards. Settings, colours
// and the list of controls are set afresh each time, so changes made between two openings show up
// here.
void TAdvCustomToolBar::FillOptionWindow() {
  if (InState(csDesigning)) return;
  if (!OptionWindow_) {
    OptionWindow_ = TOptionSelectorWindow::CreateNew(this);
    // Owned by the toolbar's window, as a popup of its own.
    OptionWindow_->SetParentWindow(GetHandle());
    OptionWindow_->SetUpAsPopup(10, 10);
    // Hiding the window has the toolbar work out its hidden controls again, so the hook has to be
    // in place before the window is first shown.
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
  // The cast gives null for a missing menu as well as for one of another class; either is passed
  // on without a styler.
  if (auto* AM = dynamic_cast<TAdvPopupMenu*>(OptionMenu_)) AM->SetMenuStyler(Styler_->GetActiveMenuStyler());
  P->SetOptionMenu(OptionMenu_);
  P->SetCustomizer(Customizer_);
  P->SetAddRemoveText(TextAutoOptionMenu_);
  P->SetOptionsText(TextOptionMenu_);
  P->SetAdvToolBar(this);
  TCustomAdvMenuStyler* MS = Styler_->GetActiveMenuStyler();
  // A menu toolbar takes its colours from the root item of the menu styler, to match its menu
  // buttons; without a menu or a menu styler the button appearance is used.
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
    P->SetButtonColors(Styler_->GetButtonAppearance());
  }
  OptionWindow_->SetOptionsPanel(P);
  P->ClearItemList();
  // The old value is put back on both ways out, rather than false, so a caller that had already
  // set the flag still finds it set.
  const bool Was = Reparenting_;
  Reparenting_ = true;
  try {
    // K is one more than the number of controls added so far; K == 1 therefore means that nothing
    // stands in the list yet, and separators met then are left out.
    Integer K = 1;
    TAdvToolBarSeparator* Pending = nullptr;
    const Integer HiddenCount = HiddenControls_->GetCount();
    for (Integer I = 0; I < ArrangedControls_->GetCount(); ++I) {
      TControl* C = ArrangedControls_->GetItems(I);
      auto* Sep = dynamic_cast<TAdvToolBarSeparator*>(C);
      if (Sep) Pending = Sep;
      if (!IsHidden(C)) continue;
      if (Sep && (K == 1 || K == HiddenCount)) continue;
      // A separator that stayed on the toolbar still divides the controls around it. With A
      // hidden, S visible and B hidden, A makes K 2, S becomes Pending, and B puts S in before
      // itself. Before the first added control Pending is just dropped.
      if (Pending && !Sep) {
        if (K > 1) P->AddSeparator(Pending);
        Pending = nullptr;
      }
      P->AddControl(C);
      // This separator is in the list already; left pending, it would be added a second time
      // before the next control.
      if (Sep) Pending = nullptr;
      ++K;
    }
  } catch (...) {
    Reparenting_ = Was;
    throw;
  }
  Reparenting_ = Was;
  // The items are arranged before the window is sized to them, and ShowOptionWindow reads that
  // size right afterwards to place the window.
  P->ArrangeItems();
  OptionWindow_->SizeToPanel();
}

// With UsePoint, X and Y are screen coordinates and are used as they come, without fitting to a
// monitor; otherwise both are ignored and reckoned from the toolbar.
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
    // Against the monitor the point lies on, wherever that monitor starts: its work area's top
    // and bottom, its right edge.
    const TMonitorInfo On = MonitorOfPoint(P);
    const TRect Mon = On.Bounds;
    const Integer Bottom = On.WorkArea.Bottom, Top = On.WorkArea.Top;
    // A window taller than the monitor is cut to it, from its top, and scrolls its buttons.
    if (W->GetHeight() > Bottom - 2 - Top) W->SetHeight(std::max<Integer>(0, Bottom - 2 - Top));
    // Moves the window up until it ends 2 pixels above the work area's bottom: with Bottom 1040,
    // height 300 and Y 900, Y drops by 162 to 738, and the window ends at 1038.
    if (Y + W->GetHeight() > Bottom - 2) Y -= Y + W->GetHeight() - (Bottom - 2);
    // After the height cut the move above cannot pass Top, so this catches a starting point that
    // already lay above the work area.
    if (Y < Top) Y = Top;
    if (X + W->GetWidth() > Mon.Right) {
      // A toolbar docked at the right has its window put to its left, edge to edge, so the window
      // does not cover it; others are pushed back to the monitor's right edge.
      if (Position_ == daRight && DockState_ != tdsFloating)
        X = Parent_->ClientToScreen({Left_ - W->GetWidth(), Top_ + Height_ + 1}).X;
      else
        X = Mon.Right - W->GetWidth();
    }
  }
  // Asked only after the fill, which decides what the panel holds.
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

// The window is hidden, not freed, and the next FillOptionWindow uses it again.
void TAdvCustomToolBar::HideOptionWindow() {
  if (OptionWindow_ && OptionWindow_->GetVisible()) OptionWindow_->Hide();
}

// ---- MDI buttons ----

TCustomForm* TAdvCustomToolBar::FindOwnerForm() const {
  // A toolbar that has left its dock panel is still traced through that last panel, before its
  // present parent is tried.
  TControl* Start = DockPanel_ ? static_cast<TControl*>(DockPanel_)
                               : LastDockPanel_ ? static_cast<TControl*>(LastDockPanel_) : static_cast<TControl*>(Parent_);
  // The walk starts with the control itself and stops at the nearest form; with no form on the way
  // up the result is null.
  for (TControl* C = Start; C; C = C->GetParent())
    if (auto* F = dynamic_cast<TCustomForm*>(C)) return F;
  return nullptr;
}

namespace {
// Built on first use, so a lookup can be set even while other files' globals are still being
// initialised.
TMDIChildLookup& MDIChildLookup() {
  static TMDIChildLookup L;
  return L;
}
}  // namespace

// One lookup serves all toolbars. An empty one makes GetMDIChild return null, which leaves the
// button rectangles empty.
void SetMDIChildLookup(TMDIChildLookup Lookup) { MDIChildLookup() = std::move(Lookup); }

// Looked up on every use: the active child changes behind the toolbar's back.
TCustomForm* TAdvCustomToolBar::GetMDIChild() const {
  TCustomForm* F = FindOwnerForm();
  return F && MDIChildLookup() ? MDIChildLookup()(F) : nullptr;
}

// While designing or loading the value is merely stored. Otherwise switching on needs FullSize_, a
// menu and an owner form; if one is missing, any subclassing ends and the property falls back to
// false.
void TAdvCustomToolBar::SetAutoMDIButtons(bool Value) {
  if (Value == AutoMDIButtons_) return;
  AutoMDIButtons_ = Value;
  if (InState(csDesigning) || InState(csLoading)) return;
  TCustomForm* F = FindOwnerForm();
  if (Value && FullSize_ && Menu_ && F) {
    if (SubclassedForm_ == F) return;
    // SavedFormProc_ holds one procedure, so a former form must get its own back before the new
    // form's is saved over it.
    EndMDISubclass();
    MDIToolBar = this;
    SubclassedForm_ = F;
    SavedFormProc_ = F->WindowProc;
    // The closure holds this toolbar, so EndMDISubclass must take it off the form before the
    // toolbar goes. Each message is passed on to the saved procedure, including the one that
    // triggers the repaint.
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

// Does nothing when no form is subclassed, so it may be called at any time. A form being destroyed
// is left untouched apart from dropping the pointer to it.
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

// An 18 by 18 square, 3 pixels from the toolbar's end and centred across it, at least 2 from the
// edge. At 400 by 26 without Cut it is (379, 4, 397, 22). The other two rectangles are derived
// from it, so when it is empty they are too.
TRect TAdvCustomToolBar::GetMDICloseRect() const {
  TCustomForm* Child = GetMDIChild();
  if (!Child || !Child->GetBorderIcons().Contains(biSystemMenu)) return TRect{};
  // Leaves room for the option handle at the same end of the toolbar.
  const Integer Cut = ShowOptionIndicator_ && !FullSize_ ? HandleSize_ : 0;
  if (IsHorizontal()) {
    const Integer L = Width_ - 3 - 18 - Cut, T = std::max<Integer>(2, (Height_ - 18) / 2);
    return Rect(L, T, L + 18, T + 18);
  }
  const Integer T = Height_ - 3 - 18 - Cut, L = std::max<Integer>(2, (Width_ - 18) / 2);
  return Rect(L, T, L + 18, T + 18);
}

// One pixel before the close button, or above it on a vertical toolbar: (360, 4, 378, 22) in the
// example of GetMDICloseRect.
TRect TAdvCustomToolBar::GetMDIRestoreRect() const {
  const TRect C = GetMDICloseRect();
  if (C.Width() == 0 || DockState_ == tdsFloating) return TRect{};
  return IsHorizontal() ? Rect(C.Left - 1 - 18, C.Top, C.Left - 1, C.Bottom) : Rect(C.Left, C.Top - 1 - 18, C.Right, C.Top - 1);
}

// The same step again from the restore button, giving (341, 4, 359, 22) there.
TRect TAdvCustomToolBar::GetMDIMinimizeRect() const {
  const TRect R = GetMDIRestoreRect();
  if (R.Width() == 0) return TRect{};
  return IsHorizontal() ? Rect(R.Left - 1 - 18, R.Top, R.Left - 1, R.Bottom) : Rect(R.Left, R.Top - 1 - 18, R.Right, R.Top - 1);
}

// This numbering, 0 close, 1 restore and 2 minimise, is also the index into MDIDown_ and MDIHot_
// and picks the glyph in DrawMDIButtons.
TRect TAdvCustomToolBar::MDIRect(Integer Button) const {
  switch (Button) {
    case 0: return GetMDICloseRect();
    case 1: return GetMDIRestoreRect();
    default: return GetMDIMinimizeRect();
  }
}

// Besides painting, this refreshes MDIButtonsShown_, which the mouse and command methods go by, so
// it is set before the early return. Until a paint has set it, presses are not taken.
void TAdvCustomToolBar::DrawMDIButtons(TCanvas* C) {
  TCustomForm* Child = GetMDIChild();
  // Shown only for a maximised MDI child of a docked toolbar's form.
  MDIButtonsShown_ = AutoMDIButtons_ && Child && Child->GetWindowState() == wsMaximized && DockState_ != tdsFloating;
  if (!MDIButtonsShown_ || !C || !Styler_) return;
  TButtonAppearance* A = Styler_->GetButtonAppearance();
  const bool Horz = IsHorizontal();
  for (Integer K = 0; K < 3; ++K) {
    const TRect R = MDIRect(K);
    if (R.Width() <= 0 || R.Height() <= 0) continue;
    TColor Col = clNone, ColTo = clNone, Border = clNone;
    AdvToolBar::TGradientDirection Dir = AdvToolBar::gdVertical;
    // Pressed wins over hot. In neither state the colours stay clNone, and just the glyph is
    // drawn.
    if (MDIDown_[K]) {
      Col = A->GetColorDown(), ColTo = A->GetColorDownTo(), Dir = A->GetGradientDirectionDown(), Border = A->GetBorderDownColor();
    } else if (MDIHot_[K]) {
      Col = A->GetColorHot(), ColTo = A->GetColorHotTo(), Dir = A->GetGradientDirectionHot(), Border = A->GetBorderHotColor();
    }
    if (Col != clNone && ColTo != clNone) {
      PaintGradientBand(C, Col, ColTo, Dir == AdvToolBar::gdHorizontal, R, 40);
    } else if (Col != clNone) {
      C->GetBrush()->SetStyle(bsSolid);
      C->GetBrush()->SetColor(Col);
      C->FillRect(R);
    }
    if (Border != clNone) {
      // A clear brush makes Rectangle draw the outline alone; a solid one would paint over the
      // gradient.
      C->GetBrush()->SetStyle(bsClear);
      C->GetPen()->SetColor(Border);
      C->Rectangle(R);
      C->GetBrush()->SetStyle(bsSolid);
    }
    const Integer W = R.Width(), H = R.Height();
    // The glyph's 8 by 8 box is centred: in an 18 pixel button it starts 5 pixels in.
    const Integer X = R.Left + (W - 8) / 2, Y = R.Top + (H - 8) / 2;
    auto Line = [C](Integer X1, Integer Y1, Integer X2, Integer Y2) {
      C->MoveTo(X1, Y1);
      C->LineTo(X2, Y2);
    };
    C->GetPen()->SetWidth(1);
    if (K == 0) {
      C->GetPen()->SetColor(clBlack);
      // Each diagonal is two strokes, the second starting one pixel further in, to make it
      // thicker.
      Line(X, Y + 7, X + 8, Y), Line(X + 1, Y + 7, X + 7, Y);
      Line(X, Y + 1, X + 8, Y + 8), Line(X + 1, Y + 1, X + 7, Y + 8);
    } else if (K == 1) {
      // Grey matches RestoreMDIChild, which does nothing for a child without biMaximize; the
      // minimise glyph below follows biMinimize likewise.
      C->GetPen()->SetColor(Child->GetBorderIcons().Contains(biMaximize) ? clBlack : TColor(0x00808080));
      if (Horz) {
        Line(X + 2, Y, X + 8, Y), Line(X + 2, Y + 1, X + 8, Y + 1), Line(X + 8, Y, X + 8, Y + 6);
        Line(X, Y + 3, X + 7, Y + 3), Line(X, Y + 4, X + 7, Y + 4);
        C->MoveTo(X, Y + 4), C->LineTo(X, Y + 8), C->LineTo(X + 6, Y + 8), C->LineTo(X + 6, Y + 4);
      } else {
        const Integer Rt = R.Right;
        Line(Rt - 5, Y + 2, Rt - 5, Y + 8), Line(Rt - 6, Y + 2, Rt - 6, Y + 8), Line(Rt - 5, Y + 8, Rt - 11, Y + 8);
        Line(Rt - 8, Y, Rt - 8, Y + 7), Line(Rt - 9, Y, Rt - 9, Y + 7);
        C->MoveTo(Rt - 9, Y), C->LineTo(Rt - 13, Y), C->LineTo(Rt - 13, Y + 6), C->LineTo(Rt - 9, Y + 6);
      }
    } else {
      C->GetPen()->SetColor(Child->GetBorderIcons().Contains(biMinimize) ? clBlack : TColor(0x00808080));
      if (Horz) {
        const Integer MX = R.Left + (W - 6) / 2, MY = R.Bottom - 6;
        Line(MX, MY, MX + 6, MY), Line(MX, MY + 1, MX + 6, MY + 1);
      } else {
        const Integer MX = R.Left + 5, MY = R.Top + (H - 6) / 2;
        Line(MX, MY, MX, MY + 6), Line(MX + 1, MY, MX + 1, MY + 6);
      }
    }
  }
}

namespace {
// Right and bottom edges are outside, so the one-pixel gaps between the buttons belong to none of
// them.
bool PtInR(const TRect& R, Integer X, Integer Y) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; }
}  // namespace

// A press on one of the buttons: true when it took the press.
bool TAdvCustomToolBar::MDIMouseDown(Integer X, Integer Y) {
  if (!AutoMDIButtons_ || InState(csDesigning) || !MDIButtonsShown_) return false;
  for (Integer K = 0; K < 3; ++K)
    if (PtInR(MDIRect(K), X, Y)) {
      // The press is only noted here; MDIMouseUp carries out the command.
      MDIDown_[K] = true;
      const TRect R = MDIRect(K);
      InvalidateRect(GetHandle(), &R, false);
      return true;
    }
  return false;
}

void TAdvCustomToolBar::MDIMouseMove(Integer X, Integer Y) {
  if (!AutoMDIButtons_ || InState(csDesigning) || !MDIButtonsShown_) return;
  // All three are checked on each move, so the button left goes cold in the same call that lights
  // the next; only those that change are repainted.
  for (Integer K = 0; K < 3; ++K) {
    const TRect R = MDIRect(K);
    const bool In = PtInR(R, X, Y);
    if (In != MDIHot_[K]) {
      MDIHot_[K] = In;
      InvalidateRect(GetHandle(), &R, false);
    }
  }
}

void TAdvCustomToolBar::MDIMouseUp(Integer X, Integer Y) {
  // MDIButtonsShown_ is not asked here, so a press is still cleared when the buttons vanished
  // before the release; the commands below test it themselves.
  if (!AutoMDIButtons_ || InState(csDesigning)) return;
  // Copied first, because the flags are cleared before the command runs: closing or resizing the
  // child can run other code, which then finds no button down.
  const bool Down[3] = {MDIDown_[0], MDIDown_[1], MDIDown_[2]};
  for (Integer K = 0; K < 3; ++K)
    if (MDIDown_[K]) {
      MDIDown_[K] = false;
      const TRect R = MDIRect(K);
      if (HandleAllocated()) InvalidateRect(GetHandle(), &R, false);
    }
  // The close button closes only when released over it; restore and minimise act anywhere.
  if (Down[0] && PtInR(GetMDICloseRect(), X, Y)) CloseMDIChild();
  else if (Down[1]) RestoreMDIChild();
  else if (Down[2]) MinimizeMDIChild();
}

// The child is looked up again and its state checked anew, since another may have become active
// between the press and the release.
void TAdvCustomToolBar::CloseMDIChild() {
  TCustomForm* Child = GetMDIChild();
  if (!AutoMDIButtons_ || !Child || Child->GetWindowState() != wsMaximized || !MDIButtonsShown_) return;
  Child->Close();
}

void TAdvCustomToolBar::RestoreMDIChild() {
  TCustomForm* Child = GetMDIChild();
  if (!AutoMDIButtons_ || !Child || Child->GetWindowState() != wsMaximized || !MDIButtonsShown_) return;
  // A child without biMaximize stays maximised, and the click has no effect.
  if (Child->GetBorderIcons().Contains(biMaximize)) Child->SetWindowState(wsNormal);
}

void TAdvCustomToolBar::MinimizeMDIChild() {
  TCustomForm* Child = GetMDIChild();
  if (!AutoMDIButtons_ || !Child || Child->GetWindowState() != wsMaximized || !MDIButtonsShown_) return;
  // The border icon decides here too, as it does for the glyph's colour.
  if (Child->GetBorderIcons().Contains(biMinimize)) Child->SetWindowState(wsMinimized);
}
