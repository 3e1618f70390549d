// TAdvCustomGlowButton: looks, fades, presses, drop-down, keys, key tips and size states.
#include <algorithm>

#include "controls/AdvGlowButton.h"
#include "platform/core/ComponentWatch.h"
#include "platform/framework/Menus.h"

using namespace AdvGlowButton;

// Draws a button with fading colours and turns mouse, key and focus messages into clicks, toggles
// and drop-downs. Input changes a small shared state (State_, Down_, Hot_, PressFade_ and the two
// fade steps) and asks for a repaint. Paint then settles that state, picks a look, blends it while
// the fade timer runs and draws through a buffer. Setters that affect size only mark the button,
// and the next Paint measures it. Handlers run along the way may free the button, so code that
// goes on after one checks a TComponentWatch first.
UINT GlowButtonFadeInterval = 40;

namespace {
constexpr UINT_PTR FadeTimerId = 1;
constexpr UINT_PTR RepeatTimerId = 2;
// Added to or taken from a fade step on each timer tick. A fade from 0 passes 20, 40, 60, 80 and
// 100 and ends on the sixth tick, when it would reach 120: about 240 ms at the default interval.
constexpr Integer FadeStep = 20;
}  // namespace

// ---- Action link ----

TAdvGlowButtonActionLink::TAdvGlowButtonActionLink(TObject* AClient) : TControlActionLink(AClient) {
  // A virtual call in a constructor runs this class's own version, so FClient is set here as well.
  AssignClient(AClient);
}

void TAdvGlowButtonActionLink::AssignClient(TObject* AClient) {
  TControlActionLink::AssignClient(AClient);
  // Null when the client is some other kind of control. The checked and group tests then answer
  // false, which keeps their setters from using the pointer.
  FClient = dynamic_cast<TAdvCustomGlowButton*>(AClient);
}

// Linked only while the action's checked value equals the button's Down. The answer is also stored
// in the button's CheckedLinked, which ReleaseLogic reads to decide whether to toggle by itself,
// so this query has a side effect.
bool TAdvGlowButtonActionLink::IsCheckedLinked() {
  auto* A = dynamic_cast<TCustomAction*>(Action_);
  bool R = TActionLink::IsCheckedLinked() && FClient && A && A->GetChecked() == FClient->GetDown();
  if (FClient) FClient->CheckedLinked = R;
  return R;
}

bool TAdvGlowButtonActionLink::IsGroupIndexLinked() {
  auto* A = dynamic_cast<TCustomAction*>(Action_);
  return FClient && A && A->GetGroupIndex() == FClient->GetGroupIndex();
}

// Compares the action's index with the one this link last passed on, not with the button's current
// index, so SetImageIndex has to update FImageIndex along with the button.
bool TAdvGlowButtonActionLink::IsImageIndexLinked() {
  auto* A = dynamic_cast<TCustomAction*>(Action_);
  return TActionLink::IsImageIndexLinked() && A && A->GetImageIndex() == FImageIndex;
}

void TAdvGlowButtonActionLink::SetChecked(bool Value) {
  if (IsCheckedLinked()) FClient->SetDown(Value);
}

void TAdvGlowButtonActionLink::SetGroupIndex(int Value) {
  if (IsGroupIndexLinked()) FClient->SetGroupIndex(Value);
}

void TAdvGlowButtonActionLink::SetImageIndex(int Value) {
  if (IsImageIndexLinked()) {
    FImageIndex = Value;
    FClient->SetImageIndex(Value);
  }
}

// ---- Construction ----

TAdvCustomGlowButton::TAdvCustomGlowButton(TComponent* AOwner)
    : TCustomControl(AOwner),
      Appearance_(std::make_unique<TGlowButtonAppearance>()),
      Picture_(std::make_unique<TGDIPPicture>()),
      HotPicture_(std::make_unique<TGDIPPicture>()),
      DisabledPicture_(std::make_unique<TGDIPPicture>()),
      OfficeHint_(std::make_unique<TAdvHintInfo>()) {
  ControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csOpaque};
  SetBounds(0, 0, 100, 41);
  SetDoubleBuffered(true);
  SetParentFont(true);
  Appearance_->OnChange = [this](TObject*) { Invalidate(); };
  // The normal and disabled pictures can take part in measuring, so a change asks for a new size.
  // The hot picture is left out of measuring, so for that one a repaint is enough.
  Picture_->OnChange = [this](TObject*) { ReLay(); };
  DisabledPicture_->OnChange = [this](TObject*) { ReLay(); };
  HotPicture_->OnChange = [this](TObject*) { Invalidate(); };
}

TAdvCustomGlowButton::~TAdvCustomGlowButton() {
  // GetHandle would create a window if there were none, so the timers are touched only when one
  // exists.
  if (HandleAllocated()) {
    KillTimer(GetHandle(), FadeTimerId);
    KillTimer(GetHandle(), RepeatTimerId);
  }
  // The tip window is created without an owner, so nobody else frees it.
  delete KeyTip_;
}

Cardinal TAdvCustomGlowButton::GetVersionNumber() const { return MakeVersionNumber(1, 7, 2, 2); }
std::string TAdvCustomGlowButton::GetVersion() const { return VersionNumberToText(GetVersionNumber()); }

// ---- Setters ----

void TAdvCustomGlowButton::ReLay() {
  // Only a mark: the measuring happens in the next Paint, so several setters in a row cost one
  // measurement. Without auto size, Paint just clears the mark.
  NeedsMeasure_ = true;
  Invalidate();
}

void TAdvCustomGlowButton::SetAntiAlias(TAntiAlias V) { AntiAlias_ = V; Invalidate(); }
void TAdvCustomGlowButton::SetBorderStyle(TBorderStyle V) { BorderStyle_ = V; Invalidate(); }
void TAdvCustomGlowButton::SetImageIndex(Integer V) { ImageIndex_ = V; ReLay(); }
void TAdvCustomGlowButton::SetMarginHorz(Integer V) { MarginHorz_ = V; ReLay(); }
void TAdvCustomGlowButton::SetMarginVert(Integer V) { MarginVert_ = V; ReLay(); }
void TAdvCustomGlowButton::SetShowCaption(bool V) { ShowCaption_ = V; ReLay(); }
void TAdvCustomGlowButton::SetPosition(TButtonPosition V) { Position_ = V; Invalidate(); }
void TAdvCustomGlowButton::SetRounded(bool V) { Rounded_ = V; Invalidate(); }
void TAdvCustomGlowButton::SetShowDisabled(bool V) { ShowDisabled_ = V; Invalidate(); }
void TAdvCustomGlowButton::SetWordWrap(bool V) { WordWrap_ = V; Invalidate(); }
void TAdvCustomGlowButton::SetSpacing(Integer V) { Spacing_ = V; Invalidate(); }
void TAdvCustomGlowButton::SetTrimming(TStringTrimming V) { Trimming_ = V; Invalidate(); }
void TAdvCustomGlowButton::SetLayout(TButtonLayout V) { Layout_ = V; Invalidate(); }
void TAdvCustomGlowButton::SetDropDownDirection(TDropDownDirection V) { DropDownDirection_ = V; Invalidate(); }

void TAdvCustomGlowButton::SetAutoSize(bool V) {
  if (V == GetAutoSize()) return;
  TCustomControl::SetAutoSize(V);
  ReLay();
}

void TAdvCustomGlowButton::SetImages(TCustomImageList* V) {
  // Leave the old list before joining the new one. The notification lets Notification clear the
  // pointer when the list is destroyed first, and the same pattern serves the other lists and the
  // menu.
  if (Images_) Images_->RemoveFreeNotification(this);
  Images_ = V;
  if (V) V->FreeNotification(this);
  Invalidate();
}

void TAdvCustomGlowButton::SetHotImages(TCustomImageList* V) {
  if (HotImages_) HotImages_->RemoveFreeNotification(this);
  HotImages_ = V;
  if (V) V->FreeNotification(this);
}

void TAdvCustomGlowButton::SetDisabledImages(TCustomImageList* V) {
  if (DisabledImages_) DisabledImages_->RemoveFreeNotification(this);
  DisabledImages_ = V;
  if (V) V->FreeNotification(this);
  Invalidate();
}

void TAdvCustomGlowButton::SetDropDownMenu(TPopupMenu* V) {
  if (DropDownMenu_) DropDownMenu_->RemoveFreeNotification(this);
  DropDownMenu_ = V;
  if (V) V->FreeNotification(this);
}

void TAdvCustomGlowButton::SetDropDownButton(bool V) {
  if (V == DropDownButton_) return;
  DropDownButton_ = V;
  ReLay();
}

void TAdvCustomGlowButton::SetDropDownPosition(TDropDownPosition V) {
  if (V == DropDownPosition_) return;
  DropDownPosition_ = V;
  // Without a drop-down part the position does not affect the size, so nothing needs measuring.
  if (DropDownButton_) ReLay();
}

void TAdvCustomGlowButton::SetGroupIndex(Integer V) {
  if (V == GroupIndex_) return;
  GroupIndex_ = V;
  UpdateExclusive();
}

void TAdvCustomGlowButton::SetAllowAllUp(bool V) {
  if (V == AllowAllUp_) return;
  AllowAllUp_ = V;
  UpdateExclusive();
}

// Sets the toggle state under the rules of the style and group. A plain button without a group
// cannot go down, a check button takes any value, and a grouped button that is down refuses to
// come up unless AllowAllUp_ is set. Siblings are raised through UpdateExclusive, not from here.
void TAdvCustomGlowButton::SetDown(bool V) {
  // While the form loads, the group and style may not be read yet, and a group of 0 would turn
  // true into false. The value is kept for Loaded.
  if (InState(csLoading)) {
    LoadedDown_ = V;
    HasLoadedDown_ = true;
    return;
  }
  if (GroupIndex_ == 0 && Style_ == bsButton) V = false;
  if (Style_ == bsCheck) {
    Down_ = V;
    State_ = V ? gpsPressed : gpsUp;
    Repaint();
    return;
  }
  if (V == Down_) return;
  // Keeps one button of the group down: pressing the one that is already down changes nothing. It
  // comes up when a sibling goes down, through ButtonPressed, which writes Down_ directly.
  if (Down_ && !AllowAllUp_) return;
  Down_ = V;
  if (V) {
    if (State_ == gpsUp) Invalidate();
    State_ = gpsLatched;
    // Must follow the change of Down_, because the siblings read it from the sender.
    UpdateExclusive();
  } else {
    State_ = gpsUp;
    Repaint();
  }
}

void TAdvCustomGlowButton::Loaded() {
  TCustomControl::Loaded();
  if (HasLoadedDown_) {
    HasLoadedDown_ = false;
    if (LoadedDown_ != Down_) SetDown(LoadedDown_);
  }
}

// Tells the parent's controls that this button's group state changed. It is sent for a new group
// index or AllowAllUp value too, not just for a press. Without a group or a parent there is nobody
// to tell.
void TAdvCustomGlowButton::UpdateExclusive() {
  if (GroupIndex_ == 0 || !Parent_) return;
  TMessage M;
  M.Msg = CM_BUTTONPRESSED;
  M.WParam = static_cast<WPARAM>(GroupIndex_);
  // Converted to TControl* first because the receiver casts the number back to exactly that type
  // before its dynamic_cast.
  M.LParam = reinterpret_cast<LPARAM>(static_cast<TControl*>(this));
  Parent_->Broadcast(M);
}

// Receives the broadcast, which can also reach the sender itself, hence the test for this. The
// fields are written directly rather than through the setters, so no answering broadcast starts.
void TAdvCustomGlowButton::ButtonPressed(Integer Group, TAdvCustomGlowButton* Sender) {
  if (Group != GroupIndex_ || !Sender || Sender == this) return;
  if (Sender->Down_ && Down_) {
    Down_ = false;
    State_ = gpsUp;
    Invalidate();
  }
  // Copied even when the sender is not down, so that one AllowAllUp value holds for the whole
  // group.
  AllowAllUp_ = Sender->AllowAllUp_;
}

void TAdvCustomGlowButton::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  // The component is being destroyed: drop each pointer to it so that later painting or popups do
  // not use it. One list may fill several roles, so the tests are not exclusive.
  if (Operation != opRemove) return;
  if (AComponent == Images_) Images_ = nullptr;
  if (AComponent == HotImages_) HotImages_ = nullptr;
  if (AComponent == DisabledImages_) DisabledImages_ = nullptr;
  if (DropDownMenu_ && AComponent == static_cast<TComponent*>(DropDownMenu_)) DropDownMenu_ = nullptr;
}

TControlActionLink* TAdvCustomGlowButton::CreateActionLink() { return new TAdvGlowButtonActionLink(this); }

void TAdvCustomGlowButton::ActionChange(TObject* Sender, bool CheckDefaults) {
  TCustomControl::ActionChange(Sender, CheckDefaults);
  if (auto* A = dynamic_cast<TCustomAction*>(Sender)) {
    if (CheckDefaults || GroupIndex_ == 0) SetGroupIndex(A->GetGroupIndex());
    SetImageIndex(A->GetImageIndex());
  }
}

void TAdvCustomGlowButton::ApplyStyle(TAppearanceStyle AStyle) {
  ApplyGlowAppearanceStyle(Appearance_.get(), AStyle);
  Invalidate();
}

// ---- Looks ----

TGlowLook TAdvCustomGlowButton::LookNormal() const {
  const TGlowButtonAppearance& A = *Appearance_;
  // The values are matched to the fields of TGlowLook by position, here and in the four functions
  // below. Reordering that struct would mix up the colours without a compile error.
  return {A.Color, A.ColorTo, A.ColorMirror, A.ColorMirrorTo, A.BorderColor, A.Gradient, A.GradientMirror};
}
TGlowLook TAdvCustomGlowButton::LookHot() const {
  const TGlowButtonAppearance& A = *Appearance_;
  return {A.ColorHot, A.ColorHotTo, A.ColorMirrorHot, A.ColorMirrorHotTo, A.BorderColorHot, A.GradientHot,
          A.GradientMirrorHot};
}
TGlowLook TAdvCustomGlowButton::LookDown() const {
  const TGlowButtonAppearance& A = *Appearance_;
  return {A.ColorDown, A.ColorDownTo, A.ColorMirrorDown, A.ColorMirrorDownTo, A.BorderColorDown, A.GradientDown,
          A.GradientMirrorDown};
}
TGlowLook TAdvCustomGlowButton::LookChecked() const {
  const TGlowButtonAppearance& A = *Appearance_;
  return {A.ColorChecked, A.ColorCheckedTo, A.ColorMirrorChecked, A.ColorMirrorCheckedTo, A.BorderColorChecked,
          A.GradientChecked, A.GradientMirrorChecked};
}
TGlowLook TAdvCustomGlowButton::LookDisabled() const {
  const TGlowButtonAppearance& A = *Appearance_;
  return {A.ColorDisabled, A.ColorDisabledTo, A.ColorMirrorDisabled, A.ColorMirrorDisabledTo,
          A.BorderColorDisabled, A.GradientDisabled, A.GradientMirrorDisabled};
}

namespace {
// The four colours (and with Border the border too) blended; gradients of the first look.
TGlowLook BlendLook(const TGlowLook& A, const TGlowLook& B, Integer Step, bool Border) {
  TGlowLook R = A;
  R.Color = GlowBlendColor(A.Color, B.Color, Step);
  R.ColorTo = GlowBlendColor(A.ColorTo, B.ColorTo, Step);
  R.ColorMirror = GlowBlendColor(A.ColorMirror, B.ColorMirror, Step);
  R.ColorMirrorTo = GlowBlendColor(A.ColorMirrorTo, B.ColorMirrorTo, Step);
  R.BorderColor = Border ? GlowBlendColor(A.BorderColor, B.BorderColor, Step) : B.BorderColor;
  return R;
}
}  // namespace

// Brings State_ in line with Enabled, Down_ and the style. Paint calls it first, so code elsewhere
// may set State_ loosely and leave the correction to the next paint.
void TAdvCustomGlowButton::FixState() {
  if (!GetEnabled()) {
    State_ = gpsDisabled;
    Tracking_ = false;
  } else if (State_ == gpsDisabled) {
    // Coming back from disabled, a grouped button that is down must look latched again.
    State_ = (Down_ && GroupIndex_ != 0) ? gpsLatched : gpsUp;
  }
  // Placed last on purpose: a check button that is down counts as pressed even when it is
  // disabled.
  if (Style_ == bsCheck && Down_) State_ = gpsPressed;
}

// Gathers what the painter needs for a size state, except the look and the values Paint adds. With
// ForMeasure the hot images and hot picture are ignored, so the size does not change when the
// mouse enters. The result holds plain pointers to fonts, lists and pictures and must not outlive
// them.
TGlowContent TAdvCustomGlowButton::ContentFor(TButtonSizeState SizeState, bool ForMeasure) {
  TGlowContent P;
  P.Caption = ShowCaption_ ? GetCaption() : std::string();
  P.Font = GetFont();
  bool Enabled = GetEnabled();
  P.Images = (Hot_ && HotImages_ && !ForMeasure) ? HotImages_ : Images_;
  P.ImageEnabled = Enabled;
  if (!Enabled && DisabledImages_) {
    P.Images = DisabledImages_;
    // The disabled list brings its own images, so they are drawn as they are.
    P.ImageEnabled = true;
  }
  P.ImageIndex = ImageIndex_;
  // An action with an image index and an image list overrides the button's own lists, the hot and
  // disabled ones included.
  if (auto* A = dynamic_cast<TCustomAction*>(GetAction())) {
    if (A->GetImageIndex() >= 0 && A->GetActionList() && A->GetActionList()->GetImages()) {
      P.Images = A->GetActionList()->GetImages();
      P.ImageIndex = A->GetImageIndex();
    }
  }
  if (!Enabled && !DisabledPicture_->GetEmpty())
    P.Picture = DisabledPicture_.get();
  else if (Hot_ && !HotPicture_->GetEmpty() && !ForMeasure)
    P.Picture = HotPicture_.get();
  else
    P.Picture = Picture_.get();
  // The two smaller size states use a 16 by 16 image and prefer the image list to a picture. The
  // glyph state also drops the caption, so its width comes from the image alone.
  if ((SizeState == bsGlyph || SizeState == bsLabel) && (GetAutoSize() || ForMeasure)) {
    P.ForcedImageSize = {16, 16};
    if (P.Images && P.ImageIndex >= 0) P.Picture = nullptr;
    if (SizeState == bsGlyph) P.Caption.clear();
  }
  P.Layout = Layout_;
  P.Spacing = Spacing_;
  P.Trimming = Trimming_;
  P.WordWrap = WordWrap_;
  P.AntiAlias = AntiAlias_;
  P.Rounded = Rounded_;
  P.BorderSingle = BorderStyle_ == bsSingle;
  P.Position = Position_;
  P.DropDownButton = DropDownButton_;
  P.DropDownPosition = DropDownPosition_;
  P.DropDownDirection = DropDownDirection_;
  P.DropDownSplit = DropDownSplit_;
  P.Enabled = Enabled;
  return P;
}

// Runs the painter in measuring mode on a 1 by 1 scratch bitmap and adds spacing, margins and the
// drop-down part. Layout and drop-down position are parameters, so a size can be asked for without
// changing the button.
TSize TAdvCustomGlowButton::MeasuredSize(TButtonSizeState SizeState, TButtonLayout Layout,
                                         TDropDownPosition DDPos) {
  TGlowContent P = ContentFor(SizeState, true);
  P.Layout = Layout;
  P.DropDownPosition = DDPos;
  P.Look = LookNormal();
  // Declared outside the block because P.Font points at it until the painter has run.
  std::unique_ptr<TFont> F;
  if (Appearance_->GetSystemFont()) {
    F = std::make_unique<TFont>();
    F->Assign(GetFont());
    F->SetName(SystemFontName());
    P.Font = F.get();
  }
  TBitmap Glyph(1, 1);
  GetGlyphHook(&Glyph);
  P.Glyph = &Glyph;
  TBitmap Scratch(1, 1);
  TSize S = GlowPaintContent(Scratch.GetCanvas(), Rect(0, 0, 1, 1), P, true);
  // For content of 50 by 16 with Spacing_ 4 and both margins 2, the width is 50 + 12 + 4 + 2 = 68
  // and the height is 16 + 8 + 4 = 28, before any drop-down part.
  Integer W = S.cx + 3 * Spacing_ + 2 * MarginHorz_ + 2;
  Integer H = S.cy + 2 * Spacing_ + 2 * MarginVert_;
  if (DropDownButton_) {
    if (DDPos == dpBottom)
      H += GlowDropDownSize;
    else
      W += GlowDropDownSize;
  }
  return {W, H};
}

// Gives the size the button would have in another state without switching to it. For the large
// state the current layout counts only if the button is large now; otherwise it is the one saved
// on leaving that state.
TSize TAdvCustomGlowButton::GetSizeForState(TButtonSizeState State) {
  if (State == bsLarge) {
    TButtonLayout L = SizeState_ == bsLarge ? Layout_ : SavedLayout_;
    TDropDownPosition D = SizeState_ == bsLarge ? DropDownPosition_ : SavedDropDownPosition_;
    return MeasuredSize(State, L, D);
  }
  return MeasuredSize(State, blGlyphLeft, dpRight);
}

void TAdvCustomGlowButton::SetButtonSizeState(TButtonSizeState V) {
  if (V == SizeState_) return;
  // Save before SizeState_ and the layout change: the smaller states overwrite both fields, and a
  // return to large restores them from here.
  if (SizeState_ == bsLarge) {
    SavedLayout_ = Layout_;
    SavedDropDownPosition_ = DropDownPosition_;
  }
  SizeState_ = V;
  if (GetAutoSize()) {
    if (V == bsLarge) {
      Layout_ = SavedLayout_;
      DropDownPosition_ = SavedDropDownPosition_;
    } else {
      Layout_ = blGlyphLeft;
      DropDownPosition_ = dpRight;
    }
  }
  ReLay();
}

void TAdvCustomGlowButton::SetMaxButtonSizeState(TButtonSizeState V) {
  MaxButtonSizeState_ = V;
  SetButtonSizeState(V);
}

void TAdvCustomGlowButton::SetMinButtonSizeState(TButtonSizeState V) {
  MinButtonSizeState_ = V;
  // Relies on the order of the enum values, with smaller states coming first.
  if (SizeState_ < V) SetButtonSizeState(V);
}

// ---- Painting ----

void TAdvCustomGlowButton::PaintFromParent(TCanvas* C) {
  if (!Parent_) return;
  int Saved = SaveDC(C);
  // Shifts the origin so that the parent's point (Left_, Top_) lands on (0, 0). For a button at
  // (30, 10), what the parent draws at (35, 12) appears at (5, 2).
  SetWindowOrgEx(C, Left_, Top_, nullptr);
  Parent_->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(C), 0);
  Parent_->Perform(WM_PAINT, reinterpret_cast<WPARAM>(C), 0);
  RestoreDC(C, Saved);
}

// Settles the state and size, then picks a look in rising priority: state, running fade, border of
// a joined button, focus. All drawing goes to an off-screen bitmap that is copied once at the end,
// which avoids flicker.
void TAdvCustomGlowButton::Paint() {
  FixState();
  if (NeedsMeasure_ && GetAutoSize()) {
    // Cleared before SetBounds, so the paint that follows does not measure again.
    NeedsMeasure_ = false;
    TSize S = MeasuredSize(SizeState_, Layout_, DropDownPosition_);
    Integer W = S.cx, H = S.cy;
    if (OnGetSize) OnGetSize(this, W, H);
    W = std::max(W, 0);  // negative margins or spacing must not give a negative size
    H = std::max(H, 0);
    if (W != Width_ || H != Height_) {
      SetBounds(Left_, Top_, W, H);
      return;  // the new size paints again
    }
  }
  NeedsMeasure_ = false;

  bool Enabled = GetEnabled();
  TGlowLook L = LookNormal();
  bool Highlight = false;
  // With ShowDisabled_ off, a disabled button takes this branch too and keeps its enabled colours.
  if (Enabled || !ShowDisabled_) {
    if (State_ == gpsPressed && Style_ != bsCheck) {
      L = LookDown();
      Highlight = true;
    } else if (State_ == gpsLatched || (Style_ == bsCheck && State_ == gpsPressed)) {
      L = LookChecked();
      if ((FadeTimer_ && MouseIn_) || (Style_ != bsCheck && GroupIndex_ == 0) || State_ == gpsPressed)
        L = BlendLook(LookDown(), LookChecked(), StepDown_, false);
    } else if (Hot_) {
      L = LookHot();
      Highlight = true;
    }
  } else {
    L = LookDisabled();
  }
  // While the timer runs, the blend replaces the look chosen above: hot against normal for a hover
  // fade, down against checked for a check button being pressed, down against hot for other
  // presses. A latched button keeps its checked look.
  if (FadeTimer_) {
    bool CheckDown = Style_ == bsCheck && State_ == gpsPressed;
    if (!PressFade_ && !Transparent_ && State_ != gpsLatched && !CheckDown)
      L = BlendLook(LookHot(), LookNormal(), StepHot_, true);
    else if (Style_ == bsCheck && PressFade_)
      L = BlendLook(LookDown(), LookChecked(), StepDown_, false);
    else if (PressFade_ && State_ != gpsLatched)
      L = BlendLook(LookDown(), LookHot(), StepDown_, true);
  }
  if (Position_ != bpStandalone && State_ == gpsPressed) L.BorderColor = Appearance_->BorderColor;
  bool IsFocused = Focused();
  // Comes after the fades so that a focused button stays hot when the mouse leaves. A press fade
  // is left visible.
  if (IsFocused && (FocusType_ == ftHot || FocusType_ == ftHotBorder) && !PressFade_) {
    L = LookHot();
    Highlight = true;
  }

  TGlowContent P = ContentFor(SizeState_, false);
  P.Look = L;
  P.Highlighted = Highlight;
  P.Hot = Hot_;
  P.FocusRing = IsFocused && (FocusType_ == ftBorder || FocusType_ == ftHotBorder);
  P.DropDownState = !DropDownButton_ ? 0 : DropDownHot_ ? 2 : 1;
  bool HotFocus = IsFocused && (FocusType_ == ftHot || FocusType_ == ftHotBorder);
  // A transparent button shows its face only while it is hot, pressed or focused with a hot focus
  // type.
  P.SkipBackground = Transparent_ && !Hot_ && !HotFocus && State_ != gpsPressed;
  std::unique_ptr<TFont> F;
  if (Appearance_->GetSystemFont()) {
    F = std::make_unique<TFont>();
    F->Assign(GetFont());
    F->SetName(SystemFontName());
    P.Font = F.get();
  }
  if (!GetAutoSize()) P.ForcedImageSize = {0, 0};
  TBitmap Glyph(1, 1);
  GetGlyphHook(&Glyph);
  P.Glyph = &Glyph;

  int W = GetClientWidth(), H = GetClientHeight();
  // The buffer bitmaps need a real size, so an empty client area ends here.
  if (W <= 0 || H <= 0) return;
  TBitmap Buf(W, H);
  TCanvas* C = Buf.GetCanvas();
  C->GetBrush()->SetColor(GetColor());
  C->FillRect(Rect(0, 0, W, H));
  std::unique_ptr<TBitmap> Under;
  // The parent's picture has two uses. For a transparent button that is not hot it is the
  // background; otherwise it only supplies the corner pixels restored further down.
  bool FromParent = Parent_ && !(Transparent_ && !Hot_);
  if (Parent_) {
    Under = std::make_unique<TBitmap>(W, H);
    Under->GetCanvas()->GetBrush()->SetColor(Parent_->GetColor());
    Under->GetCanvas()->FillRect(Rect(0, 0, W, H));
    PaintFromParent(Under->GetCanvas());
    if (!FromParent) C->Draw(0, 0, Under.get());
  }
  TRect R = Rect(0, 0, W, H);
  GlowPaintContent(C, R, P, false);
  // Both the hook and OnDrawButton draw into the buffer, before the corner pixels are put back.
  AfterPaint(C);
  if (OnDrawButton)
    OnDrawButton(this, C, R, State_ == gpsPressed ? gbsPressed : Hot_ ? gbsHot : gbsNormal);
  if (FromParent && Under) {
    TCanvas* U = Under->GetCanvas();
    auto Restore = [&](int X, int Y) { C->SetPixels(X, Y, U->GetPixels(X, Y)); };
    // Only outer corners are cleared: a left button keeps its right edge square against its
    // neighbour, and a middle button restores none. At 100 by 41 a standalone button restores (0,
    // 0), (0, 40), (99, 0) and (99, 40).
    if (Position_ == bpStandalone || Position_ == bpLeft) {
      Restore(0, 0);
      Restore(0, H - 1);
    }
    if (Position_ == bpStandalone || Position_ == bpRight) {
      Restore(W - 1, 0);
      Restore(W - 1, H - 1);
    }
  }
  GetCanvas()->Draw(0, 0, &Buf);
}

// ---- Fades ----

void TAdvCustomGlowButton::EnsureFadeTimer() {
  // One timer serves both kinds of fade. A running one is left alone, and without a window there
  // is no timer to set.
  if (FadeTimer_ || !HandleAllocated()) return;
  SetTimer(GetHandle(), FadeTimerId, GlowButtonFadeInterval);
  FadeTimer_ = true;
}

void TAdvCustomGlowButton::StopFadeTimer() {
  if (!FadeTimer_) return;
  if (HandleAllocated()) KillTimer(GetHandle(), FadeTimerId);
  FadeTimer_ = false;
}

// Moves the step selected by FadeKind_ by FadeInc_ and stops the timer once it leaves 0 to 100. A
// hover fade and a press fade therefore never advance together, and starting one leaves the other
// step where it was.
void TAdvCustomGlowButton::FadeTick() {
  Integer* Step = FadeKind_ == fkHot ? &StepHot_ : FadeKind_ == fkDown ? &StepDown_ : nullptr;
  if (!Step) {
    StopFadeTimer();
    Invalidate();
    return;
  }
  *Step += FadeInc_;
  // The end values still count as running. Shrinking from 40 gives 20, then 0, and the third tick
  // reaches -20, is clamped to 0 and ends the fade.
  if (*Step >= 0 && *Step <= 100) {
    Invalidate();
    return;
  }
  bool Shrinking = *Step < 0;
  *Step = std::clamp(*Step, 0, 100);
  TFadeKind Kind = FadeKind_;
  FadeKind_ = fkNone;
  StopFadeTimer();
  // Only the fade after a release ends the press. A growing fade stops at 100 with PressFade_
  // still set, because the button is still held.
  if (Kind == fkDown && Shrinking) {
    PressFade_ = false;
    PendingPressFade_ = false;
  }
  Invalidate();
}

void TAdvCustomGlowButton::DoMouseEnter() {
  // Entered_ filters repeated enter messages, which UpdateTracking can send after a release has
  // cleared MouseIn_.
  if (InState(csDesigning) || Entered_) return;
  Hot_ = true;
  // The mouse left with the button held and is now back, so the press look resumes.
  if (PendingPressFade_) {
    PressFade_ = true;
    PendingPressFade_ = false;
  }
  EnsureFadeTimer();
  // A press fade has priority over a hover fade.
  if (!PressFade_ && FadeKind_ != fkDown) {
    FadeInc_ = FadeStep;
    FadeKind_ = fkHot;
  }
  Invalidate();
  MouseIn_ = true;
  Entered_ = true;
}

void TAdvCustomGlowButton::DoMouseLeave() {
  if (InState(csDesigning) || !Entered_) return;
  Entered_ = MouseIn_ = Hot_ = DropDownHot_ = false;
  Repaint();
  // Leaving while held suspends the press fade and remembers it for DoMouseEnter. RepeatTimerStep
  // tests PressFade_ as well, so repeated clicks pause until the mouse returns.
  if (PressFade_ && Pressed_) {
    PressFade_ = false;
    FadeInc_ = -FadeStep;
    FadeKind_ = fkHot;
    PendingPressFade_ = true;
  } else {
    // The fade out starts at full strength, even if the fade in had only reached 40.
    StepHot_ = 100;
    FadeInc_ = -FadeStep;
    FadeKind_ = fkHot;
  }
  EnsureFadeTimer();
}

// ---- Repeat ----

void TAdvCustomGlowButton::StartRepeat() {
  if (!HandleAllocated()) return;
  SetTimer(GetHandle(), RepeatTimerId, static_cast<UINT>(InitRepeatPause_));
  RepeatTimer_ = true;
}

void TAdvCustomGlowButton::StopRepeat() {
  if (RepeatTimer_ && HandleAllocated()) KillTimer(GetHandle(), RepeatTimerId);
  RepeatTimer_ = false;
}

void TAdvCustomGlowButton::RepeatTimerStep() {
  // Setting a timer with the same id replaces it, so the long first pause gives way to the shorter
  // or longer RepeatPause_. This comes before Click, which may free the button.
  if (HandleAllocated()) SetTimer(GetHandle(), RepeatTimerId, static_cast<UINT>(RepeatPause_));
  if (PressFade_ && GetMouseCapture()) {
    try {
      Click();
    } catch (...) {
      // Stop first, or the next tick would run the same failing handler again.
      StopRepeat();
      throw;
    }
  }
}

// ---- Mouse ----

bool TAdvCustomGlowButton::InDropDownPart(int X, int Y) const {
  return (DropDownPosition_ == dpRight && X > Width_ - GlowDropDownSize) ||
         (DropDownPosition_ == dpBottom && Y > Height_ - GlowDropDownSize);
}

// Tells whether a click opens a menu instead of clicking. It repeats the conditions of MouseDown
// without the split part, which depends on the mouse position, so the two must be kept in step.
bool TAdvCustomGlowButton::WouldDropDown() const {
  return (IsMenuButton() && !DropDownButton_) ||
         (DropDownButton_ && !DropDownSplit_ && Style_ == bsButton && GroupIndex_ <= 0);
}

// Opens the menu below the button or to its right; callers make sure DropDownMenu_ is set. A
// button at (10, 20) of 100 by 41 gives (10, 61) for ddDown and (110, 20) otherwise, in parent
// coordinates, before the conversion to the screen.
void TAdvCustomGlowButton::PopupAt() {
  TPoint P = DropDownDirection_ == ddDown ? TPoint{Left_, Top_ + Height_} : TPoint{Left_ + Width_, Top_};
  if (Parent_) P = Parent_->ClientToScreen(P);
  DropDownMenu_->SetPopupComponent(this);
  const TPoint At = ClientToScreen({0, 0});
  DropDownMenu_->SetPopupExclude(Bounds(At.X, At.Y, Width_, Height_));
  DropDownMenu_->Popup(P.X, P.Y);
}

void TAdvCustomGlowButton::DoDropDown() {
  // The handler, the menu's items or a release of the form run inside may free us.
  TComponentWatch Watch(this);
  MouseIn_ = false;
  if (OnDropDown) OnDropDown(this);
  if (Watch.Gone()) return;
  // Tested after OnDropDown, since the handler may have set or removed the menu.
  if (DropDownMenu_) {
    PressFade_ = false;
    Hot_ = false;
    MenuShowing_ = true;
    Entered_ = true;
    Repaint();
    PopupAt();
    if (Watch.Gone()) return;
    MenuShowing_ = false;
    // The mouse may have moved away while the menu was open, so the hover state is taken afresh
    // from the cursor position.
    TPoint Cur;
    GetCursorPos(&Cur);
    TPoint CP = ScreenToClient(Cur);
    if (!(CP.X >= 0 && CP.X < GetClientWidth() && CP.Y >= 0 && CP.Y < GetClientHeight()))
      Entered_ = MouseIn_ = Hot_ = DropDownHot_ = false;
    Repaint();
  }
  Invalidate();
}

void TAdvCustomGlowButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // OnMouseDown may free the button.
  TComponentWatch Watch(this);
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Watch.Gone() || Button != mbLeft) return;
  // Fade and repeat.
  if (RepeatClick_) StartRepeat();
  PressFade_ = true;
  Pressed_ = true;
  if (GetTabStop() && CanFocus()) SetFocus();
  EnsureFadeTimer();
  FadeInc_ = FadeStep;
  FadeKind_ = fkDown;
  if (!GetEnabled()) return;
  bool Hit = InDropDownPart(X, Y);
  bool Drop = (DropDownButton_ && DropDownSplit_ && Hit) ||
              (DropDownButton_ && !DropDownSplit_ && Style_ == bsButton && GroupIndex_ <= 0) ||
              (!DropDownButton_ && IsMenuButton());
  if (Drop) {
    ControlState.Exclude(csClicked);  // a drop-down press is no click
    StopRepeat();
    // Inside the framework's press handling the drop-down is only noted, and WndProc opens it
    // afterwards. A direct call opens it at once.
    if (InPress_) DropPending_ = true;
    else DoDropDown();
    return;
  }
  // A check button toggles on the press, not on the release. ReleaseLogic toggles it back if the
  // mouse is let go outside.
  if (Style_ == bsCheck) SetDown(!Down_);
  if (!Down_) {
    State_ = gpsPressed;
    Invalidate();
  }
  if (Style_ == bsCheck) {
    State_ = gpsPressed;
    Repaint();
  }
  // Reached only by presses that do not open a menu, so MouseMove and ReleaseLogic ignore the
  // others.
  Tracking_ = true;
}

void TAdvCustomGlowButton::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (InState(csDesigning)) return;
  bool DH = DropDownButton_ && ((DropDownPosition_ == dpRight && X > Width_ - (GlowDropDownSize - 1)) ||
                                (DropDownPosition_ == dpBottom && Y > Height_ - (GlowDropDownSize - 1)));
  if (DH != DropDownHot_) {
    DropDownHot_ = DH;
    Invalidate();
  }
  if (Tracking_) {
    bool Inside = X >= 0 && X < GetClientWidth() && Y >= 0 && Y <= GetClientHeight();
    // Dragging out of the button shows it up again and dragging back shows it pressed, while Down_
    // stays untouched until the release.
    TGlowPaintState NS = Down_ ? gpsLatched : gpsUp;
    if (Inside) NS = Down_ ? gpsLatched : gpsPressed;
    if (Style_ == bsCheck && Down_) NS = gpsPressed;
    if (NS != State_) {
      State_ = NS;
      Invalidate();
    }
  } else if (!MouseIn_) {
    // Catches a mouse that is over the button without MouseIn_ being set.
    UpdateTracking();
  }
}

// Ends a press: stops repeating, starts the fade back and applies the toggle. It runs before the
// framework's release handling, so Down_ already has its new value when the click handlers run. A
// point of (-1, -1) counts as outside.
void TAdvCustomGlowButton::ReleaseLogic(int X, int Y) {
  StopRepeat();
  FadeInc_ = -FadeStep;
  FadeKind_ = fkDown;
  Pressed_ = false;
  PendingPressFade_ = false;
  EnsureFadeTimer();
  if (!(DropDownButton_ || !IsMenuButton()) || !Tracking_) return;
  Tracking_ = false;
  bool Inside = X >= 0 && X < GetClientWidth() && Y >= 0 && Y <= GetClientHeight();
  if (GroupIndex_ == 0) {
    State_ = gpsUp;
    // Makes UpdateTracking below see a change if the mouse is still over the button, so the hover
    // state is set up again.
    MouseIn_ = false;
    if (Style_ == bsCheck) {
      if (GetAction() && CheckedLinked) return;
      // Undoes the toggle made by MouseDown: a check button that was up went down on the press and
      // goes up again here.
      if (!Inside) SetDown(!Down_);
      Repaint();
    }
    if (Inside && State_ != gpsPressed && State_ != gpsLatched) Invalidate();
  } else {
    // With a linked action the toggle is left to the action, whose link passes its checked value
    // to SetDown. Toggling here as well would count twice.
    if (GetAction() && CheckedLinked) return;
    if (Inside) {
      // If the button is down and AllowAllUp_ is off, SetDown refuses and the button stays down.
      SetDown(!Down_);
      if (Down_) Repaint();
    } else {
      if (Down_) State_ = gpsLatched;
      Repaint();
    }
  }
  UpdateTracking();
}

void TAdvCustomGlowButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TComponentWatch Watch(this);
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (Watch.Gone() || Button != mbLeft) return;
  if (Style_ == bsCheck || GroupIndex_ != 0) Repaint();
  Invalidate();
}

// Compares the control really under the cursor with MouseIn_ and sends the enter or leave message
// that is due. MouseIn_ is set before the message goes out, and nothing is read after it.
void TAdvCustomGlowButton::UpdateTracking() {
  if (!GetEnabled()) return;
  TPoint P;
  GetCursorPos(&P);
  bool Inside = FindDragTarget(P, true) == this;
  if (Inside == MouseIn_) return;
  MouseIn_ = Inside;
  Perform(Inside ? CM_MOUSEENTER : CM_MOUSELEAVE);
}

// ---- Keys ----

void TAdvCustomGlowButton::KeyDown(Word& Key, TShiftState Shift) {
  {
    // OnKeyDown may free the button: the key is then spent.
    TComponentWatch Watch(this);
    TCustomControl::KeyDown(Key, Shift);
    if (Watch.Gone()) {
      Key = 0;
      return;
    }
  }
  // Return and Space only show the press here; the click itself follows in KeyPress.
  if (Key == VK_RETURN || Key == VK_SPACE) {
    PressFade_ = true;
    State_ = gpsPressed;
    Repaint();
  } else if (Key == VK_F4) {
    TComponentWatch Watch(this);
    KeyboardDropDown();
    if (Watch.Gone()) {
      Key = 0;  // the key is spent: the framework goes no further with us
      return;
    }
  }
  if (OnInternalKeyDown) OnInternalKeyDown(this, Key, Shift);
}

void TAdvCustomGlowButton::KeyUp(Word& Key, TShiftState Shift) {
  TComponentWatch Watch(this);
  TCustomControl::KeyUp(Key, Shift);
  if (Watch.Gone()) {
    Key = 0;
    return;
  }
  // Releasing a key ends the pressed look. For a check button that is down, FixState restores it
  // in the repaint.
  PressFade_ = false;
  State_ = gpsUp;
  Repaint();
}

void TAdvCustomGlowButton::KeyPress(char& Key) {
  TComponentWatch Watch(this);
  TCustomControl::KeyPress(Key);
  if (Watch.Gone()) {
    Key = 0;
    return;
  }
  if (Key == '\r' || Key == ' ') {
    // The result is set before OnClick, so the handler can still change it, and nothing reads the
    // button afterwards.
    if (TCustomForm* F = GetParentForm(this)) F->SetModalResult(ModalResult_);
    if (OnClick) OnClick(this);
  }
}

void TAdvCustomGlowButton::KeyboardDropDown() {
  if (!IsMenuButton() && !DropDownMenu_) return;
  if (!DropDownMenu_) return;
  TComponentWatch Watch(this);
  State_ = gpsPressed;
  if (OnDropDown) OnDropDown(this);
  // The handler may have removed the menu as well as freed the button.
  if (Watch.Gone() || !DropDownMenu_) return;
  Repaint();
  PopupAt();
  if (Watch.Gone()) return;
  State_ = gpsUp;
  Repaint();
}

// The click for Return or Escape sent by the form. It makes the same state changes as a mouse
// press, but skips them when the button would open a menu.
void TAdvCustomGlowButton::KeyboardClick() {
  if (!WouldDropDown()) {
    if (Style_ == bsCheck) SetDown(!Down_);
    if (!Down_) {
      State_ = gpsPressed;
      Invalidate();
    }
    if (Style_ == bsCheck) {
      State_ = gpsPressed;
      Repaint();
    }
  }
  Click();
}

void TAdvCustomGlowButton::Click() {
  // Set before any handler runs, so a handler can override the form's result.
  if (TCustomForm* F = GetParentForm(this)) F->SetModalResult(ModalResult_);
  if (OnInternalClick) {
    TComponentWatch Watch(this);
    OnInternalClick(this);
    if (Watch.Gone()) return;
  }
  TCustomControl::Click();
}

// ---- Key tips ----

void TAdvCustomGlowButton::ShowShortCutHint() {
  if (!KeyTip_) {
    // Created on first use and then reused. The font is copied only now, so later font changes do
    // not reach the tip.
    KeyTip_ = new TShortCutHintWindow(nullptr);
    if (HandleAllocated()) KeyTip_->SetParentWindow(GetHandle());
    KeyTip_->GetFont()->Assign(GetFont());
  }
  KeyTip_->SetCaption(ShortCutHint_);
  TRect Need = KeyTip_->CalcHintRect(300, ShortCutHint_, nullptr);
  int w = Need.Width(), h = Need.Height();
  TPoint O = ClientToScreen({0, 0});
  int x = O.X, y = O.Y, W = Width_, H = Height_;
  TPoint At;
  // Each case centres the tip on the middle of one edge, so half of it overlaps the button. For a
  // button at (200, 100) of 100 by 41 and a tip of 20 by 15, shpBottom gives (240, 134) and
  // shpRight gives (290, 113).
  switch (ShortCutHintPos_) {
    case shpLeft: At = {x - w / 2, y + (H - h) / 2}; break;
    case shpTop: At = {x + (W - w) / 2, y - h / 2}; break;
    case shpRight: At = {x + W - w / 2, y + (H - h) / 2}; break;
    case shpBottom: At = {x + (W - w) / 2, y + H - h / 2}; break;
  }
  KeyTip_->ActivateHint(Bounds(At.X, At.Y, w, h), ShortCutHint_);
}

void TAdvCustomGlowButton::HideShortCutHint() {
  // Only the window goes away; the object stays for the next time and is deleted in the
  // destructor.
  if (KeyTip_) KeyTip_->ReleaseHandle();
}

// ---- Messages ----

void TAdvCustomGlowButton::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_TIMER:
      if (M.WParam == FadeTimerId) {
        // A timer message can still be queued after KillTimer, so the flag decides whether it
        // counts.
        if (FadeTimer_) FadeTick();
        return;
      }
      if (M.WParam == RepeatTimerId) {
        if (RepeatTimer_) RepeatTimerStep();
        return;
      }
      break;
    case WM_ERASEBKGND:
      M.Result = 1;  // the face covers everything
      return;
    case WM_LBUTTONUP: {
      TPoint P = LParamToPoint(M.LParam);
      ReleaseLogic(P.X, P.Y);
      break;  // then the framework's release handling (Click) and MouseUp
    }
    case WM_CANCELMODE:
      // The press ends without its release (a modal window took the input): as a release away
      // from the button, it stops repeating and clicks nothing.
      if (Tracking_ || Pressed_) ReleaseLogic(-1, -1);
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // A drop-down asked for by the press runs once the framework is done with the press:
      // what runs inside it may free us, and nothing reads us after it.
      DropPending_ = false;
      // The press runs with InPress_ passed along, and that flag is what makes MouseDown postpone
      // a drop-down. When the call returns false, the code leaves without reading a member.
      if (!HandlePressFirst(this, InPress_, [&] { TCustomControl::WndProc(M); })) return;
      if (DropPending_) {
        DropPending_ = false;
        DoDropDown();
        return;
      }
      if (M.Msg == WM_LBUTTONDOWN) return;
      // The second press of a double click clicks at once (unless it dropped a menu down);
      // its release then does not click again.
      if (ControlState.Contains(csClicked)) {
        ControlState.Exclude(csClicked);
        Click();
      }
      return;
    }
    case CM_MOUSEENTER: {
      TComponentWatch Watch(this);
      TCustomControl::WndProc(M);
      if (!Watch.Gone()) DoMouseEnter();
      return;
    }
    case CM_MOUSELEAVE: {
      TComponentWatch Watch(this);
      TCustomControl::WndProc(M);
      if (!Watch.Gone()) DoMouseLeave();
      return;
    }
    case WM_SETFOCUS: {
      // OnEnter (or the old control's OnExit) may free the button.
      TComponentWatch Watch(this);
      TCustomControl::WndProc(M);
      if (!Watch.Gone()) Invalidate();
      return;
    }
    case WM_KILLFOCUS: {
      TComponentWatch Watch(this);
      TCustomControl::WndProc(M);
      if (Watch.Gone()) return;
      // The key release now goes to another control, so a press shown for a held key has to end
      // here.
      PressFade_ = false;
      State_ = gpsUp;
      Invalidate();
      return;
    }
    case WM_GETDLGCODE:
      // Arrow keys are claimed only when a handler is there to use them; otherwise they keep
      // moving the focus.
      M.Result = OnInternalKeyDown ? static_cast<LRESULT>(DLGC_WANTARROWS) : 0;
      return;
    case CM_BUTTONPRESSED:
      ButtonPressed(static_cast<Integer>(M.WParam),
                    dynamic_cast<TAdvCustomGlowButton*>(reinterpret_cast<TControl*>(M.LParam)));
      return;
    case CM_DIALOGKEY: {
      auto Key = static_cast<Word>(M.WParam);
      TShiftState S = KeyDataToShiftState(M.LParam);
      // Return works for the active button and Escape for the cancel button, both only without
      // Alt, Ctrl or Shift.
      if (((Key == VK_RETURN && Active_) || (Key == VK_ESCAPE && Cancel_)) && !S.Contains(ssAlt) &&
          !S.Contains(ssCtrl) && !S.Contains(ssShift) && CanFocus()) {
        KeyboardClick();
        M.Result = 1;
        return;
      }
      break;
    }
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<Word>(M.WParam), GetCaption()) && CanFocus()) {
        if (IsMenuButton() || DropDownMenu_)
          KeyboardDropDown();
        else
          Click();
        M.Result = 1;
        return;
      }
      break;
    case CM_FOCUSCHANGED: {
      auto* C = reinterpret_cast<TWinControl*>(M.LParam);
      // If the focus goes to a button of this class, only that one is active. If it goes anywhere
      // else, or nowhere, the default button is, so Return always has the expected target.
      bool A = dynamic_cast<TAdvCustomGlowButton*>(C) ? C == this : Default_;
      if (A != Active_) {
        Active_ = A;
        Invalidate();
      }
      M.Result = 0;
      return;
    }
    case CN_COMMAND:
      // A high word of 0 is the clicked notification.
      if (HiWord(M.WParam) == 0) Click();
      return;
    case CM_ENABLEDCHANGED:
      TCustomControl::WndProc(M);
      // The state itself is corrected by FixState during this repaint.
      Repaint();
      return;
    case CM_TEXTCHANGED:
      TCustomControl::WndProc(M);
      if (GetAutoSize()) ReLay();
      Invalidate();
      return;
    default:
      break;
  }
  TCustomControl::WndProc(M);
}

void TAdvCustomGlowButton::CreateWnd() {
  TCustomControl::CreateWnd();
  // Until the first focus message arrives, the default button is the active one.
  Active_ = Default_;
}
