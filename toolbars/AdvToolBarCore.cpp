// The docking toolbar: properties, life cycle, control lists and the styler hand-over.

#include "platform/core/ComponentWatch.h"
#include "platform/core/Invariants.h"
#include "controls/AdvEdit.h"
#include "controls/AdvGlowButton.h"
#include "controls/AdvStyleIF.h"
#include "toolbars/AdvToolBar.h"
#include "toolbars/AdvOptionWindow.h"
#include "toolbars/AdvQuickAccessToolBar.h"
#include "toolbars/AdvToolBarCustomizer.h"
#include "platform/framework/Buttons.h"
#include "platform/framework/ImageCtrls.h"
#include "platform/framework/StdCtrls.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

// ---- toolbar ----

TAdvCustomToolBar::TAdvCustomToolBar(TComponent* AOwner) : TCustomControl(AOwner) {
  // Forgets any control or component of its owner that leaves, linked or not.
  SetSiblingNotices(true);
  ControlStyle.Include(csAcceptsControls);
  ControlStyle.Exclude(csOpaque);
  ArrangedControls_ = std::make_unique<TDbgList<TControl*>>();
  HidingOrder_ = std::make_unique<TDbgList<TControl*>>();
  HiddenControls_ = std::make_unique<TDbgList<TControl*>>();
  CompactControls_ = std::make_unique<TDbgList<TControl*>>();
  CaptionFont_ = std::make_unique<TFont>();
  CompactPicture_ = std::make_unique<TGDIPPicture>();
  OptionPicture_ = std::make_unique<TGDIPPicture>();
  OptionDisabledPicture_ = std::make_unique<TGDIPPicture>();
  OptionPicture_->OnChange = [this](TObject*) { Invalidate(); };
  OptionDisabledPicture_->OnChange = [this](TObject*) { Invalidate(); };
  OfficeHint_ = std::make_unique<TAdvHintInfo>();
  Persistence_ = std::make_unique<AdvToolBar::TPersistence>(this);
  Persistence_->SetSection("UnDockedAdvToolBars");

  InternalStyler_ = new TCustomAdvToolBarStyler(this);
  InternalStyler_->SetName("InternalStyler");
  InternalStyler_->AddControl(this);
  InternalStyler_->SetSubComponent(true);
  Styler_ = InternalStyler_;

  SetBounds(Left_, Top_, Width_, 26);
  GetConstraints()->SetMinWidth(MinLength_);
  Thickness_ = Height_;
  // Exactly MinLength wide until the first arrangement.
  GetConstraints()->SetMaxWidth(GetConstraints()->GetMinWidth());
  SetShowHint(true);
  SetDoubleBuffered(true);
}

TAdvCustomToolBar::~TAdvCustomToolBar() {
  // A menu mode or drop-down of ours may still be on the stack (a handler freed us).
  *Alive_ = false;
  LeaveMenuHooks();
  // A store that cannot be written costs the state, never the shutdown.
  if (Persistence_->GetEnabled() && !InState(csDesigning)) {
    try {
      SaveState();
    } catch (const Exception&) {
    }
  }
  Destroying();
  // Items lent to a temporary menu go back to their menu item before that menu goes with us.
  RestoreTempMenu();
  EndMDISubclass();
  // Controls lent to the option window come home before the window goes with us.
  if (OptionWindow_) {
    OptionWindow_->OnHide = nullptr;
    OptionWindow_->SetAdvToolBar(nullptr);
    RestoreHiddenControls();
  }
  KillFloatTimer();
  if (FloatingWindow_) FloatingWindow_->SetAdvCustomToolBar(nullptr);
  if (FloatingWindow_ && !FloatingWindow_->InState(csDestroying)) {
    // An empty frame must not stay behind on the screen.
    FloatingWindow_->Hide();
    // Freed later, once we have left it; without a window its owner frees it.
    if (FloatingWindow_->HandleAllocated()) FloatingWindow_->Release();
  }
  FloatingWindow_ = nullptr;
  // Leave the dock panel's lists and rows while we are still a whole toolbar.
  if (DockPanel_ && !DockPanel_->InState(csDestroying)) DockPanel_->ForgetToolBar(this);
  DockPanel_ = nullptr;
  if (ToolBarStyler_ && ToolBarStyler_ != InternalStyler_) ToolBarStyler_->RemoveControl(this);
  if (Styler_ && Styler_ != InternalStyler_) Styler_->RemoveControl(this);
  for (Integer I = 0; I < ArrangedControls_->GetCount(); ++I)
    if (auto* TC = dynamic_cast<TAdvCustomToolBarControl*>(ArrangedControls_->GetItems(I)))
      if (TC->OwnerToolBar_ == this) TC->OwnerToolBar_ = nullptr;
  // Without lists every arrangement, drag or dock does nothing.
  ArrangedControls_.reset();
  HidingOrder_.reset();
  HiddenControls_.reset();
  CompactControls_.reset();
}

void TAdvCustomToolBar::Loaded() {
  TCustomControl::Loaded();
  LoadedCursor_ = GetCursor();
  BuildArrangedControls();
  HidingOrder_->Clear();
  for (Integer I = 0; I < ArrangedControls_->GetCount(); ++I) HidingOrder_->Add(ArrangedControls_->GetItems(I));
  ArrangeControls(true);
  CompactControls_->Clear();
  for (Integer I = 0; I < ArrangedControls_->GetCount(); ++I)
    if (ArrangedControls_->GetItems(I)->GetVisible()) CompactControls_->Add(ArrangedControls_->GetItems(I));
  if (Persistence_->GetEnabled() && !InState(csDesigning)) LoadState();
  if (Menu_) SizeMenuButtons();
  // A True read with the form was only stored: switched off and on, it takes effect now.
  if (AutoMDIButtons_) {
    AutoMDIButtons_ = false;
    SetAutoMDIButtons(true);
  }
  ApplyStylerToControls();
  if (Customizer_) {
    // The initial layout is only kept for a later reset: a store that cannot take it still
    // gives the user's layout, and the form is made.
    try {
      Customizer_->SaveInitialLayout();
    } catch (const Exception&) {
    }
    Customizer_->LoadCustomizedLayout();
  }
}

void TAdvCustomToolBar::BuildArrangedControls() {
  ArrangedControls_->Clear();
  for (int I = 0; I < GetControlCount(); ++I) {
    TControl* C = GetControls(I);
    Integer Index = 0;
    for (Integer J = ArrangedControls_->GetCount() - 1; J >= 0; --J)
      if (CoordOf(ArrangedControls_->GetItems(J)) <= CoordOf(C)) {
        Index = J + 1;
        break;
      }
    ArrangedControls_->Insert(Index, C);
  }
}

void TAdvCustomToolBar::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation != opRemove || !AComponent) return;
  // Forget what goes even while we go ourselves: the destructor must not reach it.
  if (AComponent == static_cast<TComponent*>(Customizer_)) Customizer_ = nullptr;
  bool StylerGone = false;
  if (AComponent == ToolBarStyler_) {
    ToolBarStyler_ = nullptr;
    StylerGone = true;
  }
  if (AComponent == Styler_ && Styler_ != InternalStyler_) {
    Styler_ = InternalStyler_;
    StylerGone = true;
  }
  if (AComponent == static_cast<TComponent*>(DockPanel_)) DockPanel_ = nullptr;
  if (AComponent == static_cast<TComponent*>(LastDockPanel_)) LastDockPanel_ = nullptr;
  if (AComponent == Images_) {
    Images_ = nullptr;
    // Its buttons' indexes point into nothing now.
    if (!InState(csDestroying))
      for (int I = 0; I < GetControlCount(); ++I)
        if (auto* B = dynamic_cast<TAdvCustomToolBarButton*>(GetControls(I))) B->ImagesGone();
  }
  if (AComponent == DisabledImages_) DisabledImages_ = nullptr;
  if (AComponent == Menu_) Menu_ = nullptr;
  if (AComponent == TempMenuItem_) TempMenuItem_ = nullptr;
  if (AComponent == OptionMenu_) OptionMenu_ = nullptr;
  if (InState(csDestroying)) return;
  if (StylerGone) SetToolBarStyler(nullptr);
  if (auto* C = dynamic_cast<TControl*>(AComponent)) ControlRemoved(C);
  Invalidate();
}

bool TAdvCustomToolBar::SideOfParent() const {
  // Only a toolbar on a parent of its own choosing may be placed and sized by hand.
  return DockState_ == tdsOther;
}

void TAdvCustomToolBar::WndProc(TMessage& Message) {
  if (MenuModeMessage(Message)) return;
  switch (Message.Msg) {
    case WM_ERASEBKGND:
      Message.Result = 1;
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // A drag asked for by the press runs once the framework is done with the press: what
      // runs inside its loop may free us, and nothing reads us after it.
      DragPending_ = false;
      if (!HandlePressFirst(this, InPress_, [&] { TCustomControl::WndProc(Message); })) return;
      if (DragPending_) {
        DragPending_ = false;
        DragToolBar(PendingShift_, PendingAt_.X, PendingAt_.Y);
      }
      return;
    }
    case CM_CONTROLCHANGE: {
      TCustomControl::WndProc(Message);
      auto* C = reinterpret_cast<TControl*>(Message.WParam);
      if (!C || Reparenting_ || InState(csDestroying)) return;
      if (Message.LParam) ControlAdded(C);
      else ControlRemoved(C);
      return;
    }
    case CM_VISIBLECHANGED:
      TCustomControl::WndProc(Message);
      if (DockState_ == tdsDocked && DockPanel_ && !InState(csDesigning)) DockPanel_->ToolBarVisibilityChanged(this);
      if (DockState_ == tdsFloating && FloatingWindow_) FloatingWindow_->SetVisible(GetVisible());
      return;
    case CM_FOCUSCHANGED:
      TCustomControl::WndProc(Message);
      FocusChanged(reinterpret_cast<TWinControl*>(Message.LParam));
      return;
    case WM_TIMER:
      TCustomControl::WndProc(Message);
      FloatTimerTick();
      return;
    case WM_MENUCLOSED:
      MenuClosed();
      return;
    case WM_DESTROY:
      KillFloatTimer();
      TCustomControl::WndProc(Message);
      return;
    case CM_MOUSELEAVE:
      TCustomControl::WndProc(Message);
      if (!Dragging_ && GetCursor() == crSizeAll) SetCursor(LoadedCursor_);
      if (RightHandleHot || RightHandleDown) {
        RightHandleHot = RightHandleDown = false;
        Invalidate();
      }
      if (DockState_ == tdsFloating) {
        if (OptionHot || OptionDown || CloseHot || CloseDown) {
          OptionHot = OptionDown = CloseHot = CloseDown = false;
          Invalidate();
        }
      } else if (CaptionOptionHot || CaptionOptionDown) {
        CaptionOptionHot = CaptionOptionDown = false;
        const TRect Opt = GetCaptionOptionRect();
        InvalidateRect(GetHandle(), &Opt, false);
      }
      return;
    case CM_HINTSHOW:
      TCustomControl::WndProc(Message);
      if (Message.LParam) HintShow(*reinterpret_cast<THintInfo*>(Message.LParam));
      return;
    default:
      TCustomControl::WndProc(Message);
  }
}

void TAdvCustomToolBar::FocusChanged(TWinControl* Focused) {
  if (Focused == this && GetControlCount() > 0) {
    // The toolbar itself takes no keys: hand the focus to its first control that can.
    std::vector<TWinControl*> Order;
    GetTabOrderList(Order);
    std::vector<TControl*> Candidates(Order.begin(), Order.end());
    RemoveUnfocusableControls(&Candidates);
    for (TControl* C : Candidates)
      if (C != this && C->GetParent() == this && !dynamic_cast<TAdvCustomToolBar*>(C) &&
          !dynamic_cast<TCompactWindow*>(C)) {
        static_cast<TWinControl*>(C)->SetFocus();
        break;
      }
  }
  bool Within = false;
  int Depth = 0;
  for (TWinControl* P = Focused; P && Depth < 50 && !Within; P = P->GetParent(), ++Depth) Within = P == this;
  if (Within == FocusWithin_) return;
  FocusWithin_ = Within;
  Invalidate();
  // Controls that draw a focus-dependent look, or show us through them, repaint with us.
  auto ShowsThrough = [](TControl* C) {
    // The classes that publish a Transparent property.
    return dynamic_cast<TAdvEdit*>(C) || dynamic_cast<TCustomLabel*>(C) || dynamic_cast<TImage*>(C) ||
           dynamic_cast<TSpeedButton*>(C);
  };
  for (int I = 0; I < GetControlCount(); ++I) {
    TControl* C = GetControls(I);
    if (dynamic_cast<TAdvCustomGlowButton*>(C) || C->ClassName().find("AdvOffice") != std::string::npos ||
        ShowsThrough(C))
      C->Invalidate();
  }
}

void TAdvCustomToolBar::ControlAdded(TControl* Control) {
  if (!Control || !ArrangedControls_) return;
  if (auto* TC = dynamic_cast<TAdvCustomToolBarControl*>(Control)) {
    TC->OwnerToolBar_ = this;
    TC->SetOwnerQAT(nullptr);
    TC->Position_ = Position_;
    if (!InState(csLoading) && !InState(csDesigning)) TC->AdjustSize();
  }
  if (auto* G = dynamic_cast<TAdvCustomGlowButton*>(Control)) {
    G->SetAppearance(Styler_->GetGlowButtonAppearance());
    // Used from the option window, it closes the window as a toolbar button does.
    // Taken back when the button leaves us; should it outlive us elsewhere, it finds us gone.
    if (DockState_ == tdsDocked && !InState(csDesigning))
      G->OnInternalClick = [this, Alive = std::weak_ptr<bool>(Alive_)](TObject*) {
        if (auto A = Alive.lock(); A && *A) HideOptionWindow();
      };
  }
  PlaceInArranged(Control);
  if (!HidingOrder_->Contains(Control)) HidingOrder_->Add(Control);
  if (ArrangeLater()) return;
  ArrangeControls(true);
  // A toolbar that cannot grow (its row is full) hides what no longer fits: else the control
  // stands past its end, neither shown nor offered.
  UpdateHiddenControls();
}

void TAdvCustomToolBar::ControlPlaced(TControl* Control) {
  if (!ArrangedControls_ || ArrangedControls_->IndexOf(Control) < 0 || IsHidden(Control) || InState(csDestroying))
    return;
  PlaceInArranged(Control);
  if (ArrangeLater()) return;
  ArrangeControls(true);
  UpdateHiddenControls();
}

void TAdvCustomToolBar::ControlRemoved(TControl* Control) {
  if (!Control) return;
  if (Control == static_cast<TControl*>(HotButton_)) HotButton_ = nullptr;
  if (Control == static_cast<TControl*>(TrackedButton_)) TrackedButton_ = nullptr;
  if (Control == static_cast<TControl*>(OpenMenuButton_)) OpenMenuButton_ = nullptr;
  if (Control == static_cast<TControl*>(PendingButton_)) PendingButton_ = nullptr;
  // The click hook we gave it stays with us.
  if (auto* G = dynamic_cast<TAdvCustomGlowButton*>(Control)) G->OnInternalClick = nullptr;
  if (!ArrangedControls_) return;
  if (auto* TC = dynamic_cast<TAdvCustomToolBarControl*>(Control))
    if (TC->OwnerToolBar_ == this) TC->OwnerToolBar_ = nullptr;
  bool Known = ArrangedControls_->Remove(Control) >= 0;
  Known = HidingOrder_->Remove(Control) >= 0 || Known;
  Known = HiddenControls_->Remove(Control) >= 0 || Known;
  CompactControls_->Remove(Control);
  if (!Known || InState(csDestroying) || ArrangeLater()) return;
  ArrangeControls(true);
  // The room it leaves may bring hidden controls back, though the toolbar keeps its length.
  UpdateHiddenControls();
}

// While alignment is held off (a batch of controls added, removed or moved), the toolbar is
// arranged and sized once, when it is enabled again, instead of once per control.
bool TAdvCustomToolBar::ArrangeLater() {
  if (!AlignDisabled() || Arranging_) return false;
  ArrangePending_ = true;
  Realign();
  return true;
}

Integer TAdvCustomToolBar::IndexForPosition(TControl* Control) const {
  const Integer N = ArrangedControls_->GetCount();
  if (N <= 1) {
    Integer Own = ArrangedControls_->IndexOf(Control);
    return Own < 0 ? N : Own;
  }
  for (Integer I = 0; I < N; ++I) {
    TControl* C = ArrangedControls_->GetItems(I);
    if (C != Control && CoordOf(C) >= CoordOf(Control)) return I;
  }
  return N;
}

void TAdvCustomToolBar::PlaceInArranged(TControl* Control) {
  if (!ArrangedControls_->Contains(Control)) {
    JoinArranged(Control);
    return;
  }
  Integer Target = IndexForPosition(Control);
  Integer Cur = ArrangedControls_->IndexOf(Control);
  if (Target > Cur) --Target;
  ArrangedControls_->Delete(Cur);
  ArrangedControls_->Insert(std::clamp<Integer>(Target, 0, ArrangedControls_->GetCount()), Control);
}

bool TAdvCustomToolBar::JoinIndexCurrent() const {
  return Join_.ListVersion == ArrangedControls_->GetVersion() && Join_.Moves == TAdvCustomToolBarControl::Moves_ &&
         Join_.Horizontal == IsHorizontal();
}

void TAdvCustomToolBar::RebuildJoinIndex() {
  Join_.UpTo.clear();
  Join_.Usable = true;
  Integer Max = 0;
  for (Integer I = 0; I < ArrangedControls_->GetCount() && Join_.Usable; ++I) {
    TControl* C = ArrangedControls_->GetItems(I);
    Join_.Usable = dynamic_cast<TAdvCustomToolBarControl*>(C) != nullptr;
    Max = I == 0 ? CoordOf(C) : std::max(Max, CoordOf(C));
    Join_.UpTo.push_back(Max);
  }
  if (!Join_.Usable) Join_.UpTo.clear();
  Join_.ListVersion = ArrangedControls_->GetVersion();
  Join_.Moves = TAdvCustomToolBarControl::Moves_;
  Join_.Horizontal = IsHorizontal();
}

// A control new to the line goes before the first entry whose coordinate is at least its own:
// the first whose greatest coordinate so far is, which halving finds.
void TAdvCustomToolBar::JoinArranged(TControl* Control) {
  if (!JoinIndexCurrent()) RebuildJoinIndex();
  const Integer N = ArrangedControls_->GetCount();
  const Integer X = CoordOf(Control);
  Integer Index = N;
  if (N > 1)
    Index = Join_.Usable ? static_cast<Integer>(std::lower_bound(Join_.UpTo.begin(), Join_.UpTo.end(), X) - Join_.UpTo.begin())
                         : IndexForPosition(Control);
  ArrangedControls_->Insert(Index, Control);
  if (Join_.Usable && dynamic_cast<TAdvCustomToolBarControl*>(Control)) {
    // Every entry before it lies below X, every one after it has reached X already.
    const auto At = Join_.UpTo.begin() + Index;
    Join_.UpTo.insert(At, Index > 0 ? std::max(Join_.UpTo[static_cast<size_t>(Index - 1)], X) : X);
    Join_.ListVersion = ArrangedControls_->GetVersion();
  }
  QUENLOW_CHECK(*this);
}

void TAdvCustomToolBar::CheckInvariants() const {
  if (!ArrangedControls_ || !JoinIndexCurrent() || !Join_.Usable) return;
  QUENLOW_INVARIANT(Join_.UpTo.size() == static_cast<size_t>(ArrangedControls_->GetCount()));
  Integer Max = 0;
  for (Integer I = 0; I < ArrangedControls_->GetCount(); ++I) {
    Max = I == 0 ? CoordOf(ArrangedControls_->GetItems(I)) : std::max(Max, CoordOf(ArrangedControls_->GetItems(I)));
    QUENLOW_INVARIANT(Join_.UpTo[static_cast<size_t>(I)] == Max);
  }
}

void TAdvCustomToolBar::AlignControls(TControl* AControl, TRect& Rect) {
  TCustomControl::AlignControls(AControl, Rect);
  if (Arranging_) return;
  if (std::exchange(ArrangePending_, false) || AControl) ControlMoved(AControl);
  // A control grew, shrank, came or went after it was placed (its caption, font or image, auto
  // size): place the line again, or it overlaps its neighbours and the right handle.
  else if (ArrangedControls_ && !InState(csLoading) && !InState(csDestroying) && PlacedResized())
    ControlMoved(nullptr);
}

void TAdvCustomToolBar::NotePlaced() {
  Placed_.Clear();
  for (Integer I = 0; I < ArrangedControls_->GetCount(); ++I) Placed_.Note(ArrangedControls_->GetItems(I));
}

bool TAdvCustomToolBar::PlacedResized() const {
  return Placed_.Resized(static_cast<size_t>(ArrangedControls_->GetCount()),
                         [this](size_t I) { return ArrangedControls_->GetItems(static_cast<Integer>(I)); });
}

void TAdvCustomToolBar::ControlMoved(TControl* Control) {
  if (!ArrangedControls_) return;
  if ((InState(csDesigning) || InState(csLoading)) && ArrangedControls_->IndexOf(Control) >= 0)
    PlaceInArranged(Control);
  ArrangeControls(true);
  UpdateHiddenControls();
}

void TAdvCustomToolBar::Update() {
  TCustomControl::Update();
  ArrangeControls(true);
}

void TAdvCustomToolBar::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (DockState_ == tdsDocked && DockPanel_ && !SizeLock_) DockPanel_->ToolBarBoundsChanging(this, ALeft, ATop, AWidth, AHeight);
  const Integer OldLength = IsHorizontal() ? Width_ : Height_;
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  const Integer NewLength = IsHorizontal() ? Width_ : Height_;
  if (!InState(csLoading) && NewLength != OldLength) UpdateHiddenControls();
}

Integer TAdvCustomToolBar::GetShrinkRoom() const {
  auto* C = const_cast<TAdvCustomToolBar*>(this)->GetConstraints();
  return IsHorizontal() ? Width_ - C->GetMinWidth() : Height_ - C->GetMinHeight();
}

Integer TAdvCustomToolBar::GetGrowRoom() const {
  auto* C = const_cast<TAdvCustomToolBar*>(this)->GetConstraints();
  return IsHorizontal() ? C->GetMaxWidth() - Width_ : C->GetMaxHeight() - Height_;
}

TControl* TAdvCustomToolBar::GetArrangedControl(Integer Index) const {
  if (!ArrangedControls_ || Index < 0 || Index >= ArrangedControls_->GetCount()) return nullptr;
  return ArrangedControls_->GetItems(Index);
}

Integer TAdvCustomToolBar::IndexOfArrangedControl(TControl* Control) const {
  return ArrangedControls_ ? ArrangedControls_->IndexOf(Control) : -1;
}

void TAdvCustomToolBar::MoveArrangedControl(Integer FromIndex, Integer ToIndex) {
  const Integer N = GetArrangedCount();
  if (FromIndex < 0 || FromIndex >= N || ToIndex < 0 || ToIndex >= N || FromIndex == ToIndex) return;
  TControl* C = ArrangedControls_->GetItems(FromIndex);
  ArrangedControls_->Delete(FromIndex);
  ArrangedControls_->Insert(ToIndex, C);
  if (ArrangeLater()) return;
  ArrangeControls(true);
  UpdateHiddenControls();
}

void TAdvCustomToolBar::MoveArrangedControls(const std::vector<TControl*>& Order) {
  const Integer N = GetArrangedCount();
  const size_t K = std::min(Order.size(), static_cast<size_t>(N));
  std::unordered_set<TControl*> Placed;
  bool OnePass = true;
  for (size_t I = 0; I < K && OnePass; ++I)
    OnePass = ArrangedControls_->Contains(Order[I]) && Placed.insert(Order[I]).second;
  if (!OnePass) {
    // A control missing or named twice: each one moved in turn, as the order asks.
    TAlignOnce Once(this);
    for (size_t I = 0; I < K; ++I) {
      const Integer At = ArrangedControls_->IndexOf(Order[I]);
      if (At >= 0 && At != static_cast<Integer>(I)) MoveArrangedControl(At, static_cast<Integer>(I));
    }
    return;
  }
  // Moving each in turn to its index leaves them first and every other control after them in
  // the order it had: the same list, made at once.
  std::vector<TControl*> List(Order.begin(), Order.begin() + static_cast<ptrdiff_t>(K));
  for (Integer I = 0; I < N; ++I)
    if (!Placed.count(ArrangedControls_->GetItems(I))) List.push_back(ArrangedControls_->GetItems(I));
  bool Same = true;
  for (Integer I = 0; I < N && Same; ++I) Same = ArrangedControls_->GetItems(I) == List[static_cast<size_t>(I)];
  if (Same) return;
  ArrangedControls_->Clear();
  for (TControl* C : List) ArrangedControls_->Add(C);
  if (ArrangeLater()) return;
  ArrangeControls(true);
  UpdateHiddenControls();
}

// ---- styler ----

void TAdvCustomToolBar::SetToolBarStyler(TCustomAdvToolBarStyler* Value) {
  if (Value && Value == ToolBarStyler_) return;
  if (Styler_ && Styler_ != InternalStyler_) Styler_->RemoveControl(this);
  ToolBarStyler_ = Value;
  TCustomAdvToolBarStyler* Effective = Value;
  if (ParentStyler_ && LastDockPanel_ && !LastDockPanel_->InState(csDestroying)) {
    TCustomAdvToolBarStyler* PanelStyler = LastDockPanel_->GetStyler();
    if (PanelStyler && !PanelStyler->InState(csDestroying)) Effective = PanelStyler;
  }
  if (Effective) {
    Styler_ = Effective;
    // The internal styler stays registered from creation on; never twice.
    if (Effective != InternalStyler_) Effective->AddControl(this);
  } else {
    Styler_ = InternalStyler_;
  }
  if (GetParent() && !InState(csDestroying)) {
    RecomputeControlSizes();
    ApplyStylerToControls();
  }
  Invalidate();
}

void TAdvCustomToolBar::SetParentStyler(bool Value) {
  if (Value || Value != ParentStyler_) {
    ParentStyler_ = Value;
    SetToolBarStyler(nullptr);
  }
}

void TAdvCustomToolBar::StylerChanged(Integer Code) {
  if (!Styler_) return;
  SetColor(Styler_->GetColor()->GetColor());
  if (Code == tscColors || Code == tscGlowButton) ApplyStylerToControls();
  if (Code == tscDragGrip) ArrangeControls(true);
  if (Code == tscMenuStyler && !InState(csLoading)) SizeMenuButtons();
  Invalidate();
}

// Every menu button sizes itself first; the line is placed once, after all of them.
void TAdvCustomToolBar::SizeMenuButtons() {
  TAlignOnce Once(this);
  for (Integer I = 0; I < GetArrangedCount(); ++I)
    if (auto* B = dynamic_cast<TAdvCustomToolBarButton*>(ArrangedControls_->GetItems(I)); B && B->IsMenuButton())
      B->AdjustSize();
}

void TAdvCustomToolBar::ApplyStylerToControls() {
  if (!ArrangedControls_ || !Styler_) return;
  for (Integer I = 0; I < ArrangedControls_->GetCount(); ++I) {
    TControl* C = ArrangedControls_->GetItems(I);
    if (auto* G = dynamic_cast<TAdvCustomGlowButton*>(C))
      G->SetAppearance(InCompactMode_ ? Styler_->GetCompactGlowButtonAppearance() : Styler_->GetGlowButtonAppearance());
    if (Styler_->GetAppearanceStyle() == asCustom) continue;
    if (IAppearanceStyle* Intf = GetAppearanceStyleIntf(C))
      Intf->ApplyStyle(static_cast<TAppearanceStyle>(Styler_->GetAppearanceStyle()));
  }
}

void TAdvCustomToolBar::RecomputeControlSizes() {
  if (!ArrangedControls_) return;
  // Sizes that changed lay the line out once, after all of them (a new styler, image list).
  TAlignOnce Once(this);
  const bool Was = Arranging_;
  Arranging_ = true;
  for (Integer I = 0; I < ArrangedControls_->GetCount(); ++I)
    if (auto* TC = dynamic_cast<TAdvCustomToolBarControl*>(ArrangedControls_->GetItems(I))) TC->AdjustSize();
  Arranging_ = Was;
}

// ---- property setters ----

void TAdvCustomToolBar::SetAllowFloating(bool Value) {
  if (!Value && DockState_ == tdsFloating) return;
  AllowFloating_ = Value;
}

void TAdvCustomToolBar::SetLocked(bool Value) {
  if (Value && DockState_ == tdsFloating) return;
  Locked_ = Value;
}

void TAdvCustomToolBar::SetAntiAlias(TAntiAlias Value) {
  AntiAlias_ = Value;
  Invalidate();
}

void TAdvCustomToolBar::SetAutoArrangeButtons(bool Value) {
  if (Value == AutoArrangeButtons_) return;
  AutoArrangeButtons_ = Value;
  if (!Value && !InState(csLoading)) {
    HidingOrder_->Clear();
    for (Integer I = 0; I < ArrangedControls_->GetCount(); ++I) HidingOrder_->Add(ArrangedControls_->GetItems(I));
  }
}

void TAdvCustomToolBar::SetAutoPositionControls(bool Value) {
  if (Value == AutoPositionControls_) return;
  if (!Value && !SideOfParent()) return;
  AutoPositionControls_ = Value;
  if (Value) ArrangeControls(true);
  else SetToolBarAutoSize(false);
}

void TAdvCustomToolBar::SetToolBarAutoSize(bool Value) {
  if (Value == AutoSizeTB_) return;
  if (!Value && !SideOfParent()) return;
  AutoSizeTB_ = Value;
  if (!Value) {
    auto* C = GetConstraints();
    C->SetMinWidth(0);
    C->SetMaxWidth(0);
    C->SetMinHeight(0);
    C->SetMaxHeight(0);
  }
  ArrangeControls(true);
}

void TAdvCustomToolBar::SetToolBarCaption(const AnsiString& Value) {
  Caption_ = Value;
  SetText(Value);
  Invalidate();
}

void TAdvCustomToolBar::SetCaptionFont(TFont* Value) {
  CaptionFont_->Assign(Value);
  Invalidate();
}

void TAdvCustomToolBar::SetCaptionHeight(Integer Value) {
  if (Value == CaptionHeight_) return;
  CaptionHeight_ = Value;
  if (ShowCaption_) ArrangeControls(false);
  Invalidate();
}

void TAdvCustomToolBar::SetCaptionPosition(AdvToolBar::TCaptionPosition Value) {
  if (Value == CaptionPosition_) return;
  CaptionPosition_ = Value;
  if (ShowCaption_) ArrangeControls(false);
  Invalidate();
}

void TAdvCustomToolBar::SetCaptionAlignment(TAlignment Value) {
  CaptionAlignment_ = Value;
  Invalidate();
}

void TAdvCustomToolBar::SetShowCaption(bool Value) {
  if (Value == ShowCaption_) return;
  ShowCaption_ = Value;
  ArrangeControls(true);
  Invalidate();
}

void TAdvCustomToolBar::SetShowRightHandle(bool Value) {
  if (Value == ShowRightHandle_) return;
  ShowRightHandle_ = Value;
  HandleSize_ = Value ? 14 : 4;
  ArrangeControls(true);
  if (DockState_ == tdsDocked && DockPanel_) DockPanel_->LayoutRows();
  Invalidate();
}

void TAdvCustomToolBar::SetShowOptionIndicator(bool Value) {
  ShowOptionIndicator_ = Value;
  Invalidate();
}

void TAdvCustomToolBar::SetParentOptionPicture(bool Value) {
  ParentOptionPicture_ = Value;
  Invalidate();
}

void TAdvCustomToolBar::SetFullSize(bool Value) {
  if (Value == FullSize_) return;
  FullSize_ = Value;
  if (DockState_ != tdsDocked || !DockPanel_) return;
  if (Value) {
    SetParentStyler(true);
    DockPanel_->ToolBarFullSizeChanged(this);
    UpdateHiddenControls();
    ArrangeControls(false);
  } else {
    UpdateSize();
  }
}

void TAdvCustomToolBar::SetDisabledImages(TCustomImageList* Value) {
  DisabledImages_ = Value;
  if (Value) FreeNotification(Value);
  RecomputeControlSizes();
  Invalidate();
}

void TAdvCustomToolBar::SetOptionMenu(TPopupMenu* Value) {
  OptionMenu_ = Value;
  if (Value) FreeNotification(Value);
}

// ---- buttons ----

void TAdvCustomToolBar::ButtonHotChanged(TAdvCustomToolBarButton* Button) {
  if (!Button) return;
  if (Button->GetHot()) {
    TAdvCustomToolBarButton* Old = HotButton_;
    HotButton_ = Button;
    if (Old && Old != Button && ArrangedControls_ && ArrangedControls_->IndexOf(Old) >= 0) Old->SetHot(false);
  } else if (HotButton_ == Button) {
    HotButton_ = nullptr;
  }
}

