// The toolbars' appearance objects: defaults, copying and change events.
#include "controls/AdvHintInfo.h"
#include "toolbars/AdvToolBar.h"

namespace {
// Creates a font that the caller owns. The face name is set in both cases, but only Small also
// forces size 8 and clears the styles; with false, size and style stay as TFont's constructor left
// them.
std::unique_ptr<TFont> NewSystemFont(bool Small) {
  auto F = std::make_unique<TFont>();
  F->SetName(SystemFontName());
  if (Small) {
    // Bold, italic and the like are cleared explicitly, so a small font starts plain whatever the
    // TFont defaults are.
    F->SetSize(8);
    F->SetStyle(TFontStyles());
  }
  return F;
}
}  // namespace

// Flag is the caller's own field, changed through the reference. Only a change from false to true
// touches the font, and then only its name, so size and style survive. Going back to false keeps
// the system name, since no earlier name is remembered. With a null Font the flag still changes.
void SetSystemFontFlag(bool& Flag, bool Value, TFont* Font) {
  if (Flag == Value) return;
  Flag = Value;
  if (Value && Font) Font->SetName(SystemFontName());
}

// ---- TGradientBackground ----

void TGradientBackground::Assign(TPersistent* Source) {
  // The cast also yields null for a null Source, so that case ends at the same return. The fields
  // below are written directly, not through setters, so the copy itself calls no change handler.
  auto* S = dynamic_cast<TGradientBackground*>(Source);
  if (!S) return;  // other sources leave the gradient as it is
  Color_ = S->Color_;
  ColorTo_ = S->ColorTo_;
  Direction_ = S->Direction_;
  Steps_ = S->Steps_;
}

// ---- TButtonAppearance ----

TButtonAppearance::TButtonAppearance() : CaptionFont_(NewSystemFont(false)) {}
TButtonAppearance::~TButtonAppearance() = default;

void TButtonAppearance::Assign(TPersistent* Source) {
  // A null or foreign source is ignored here and does not reach TPersistent::Assign, unlike in
  // most classes below. CaptionFont_ is not part of this copy and keeps its current settings.
  auto* S = dynamic_cast<TButtonAppearance*>(Source);
  if (!S) return;
  Color_ = S->Color_;
  ColorTo_ = S->ColorTo_;
  ColorHot_ = S->ColorHot_;
  ColorHotTo_ = S->ColorHotTo_;
  ColorDown_ = S->ColorDown_;
  ColorDownTo_ = S->ColorDownTo_;
  ColorChecked_ = S->ColorChecked_;
  ColorCheckedTo_ = S->ColorCheckedTo_;
  CaptionTextColor_ = S->CaptionTextColor_;
  CaptionTextColorHot_ = S->CaptionTextColorHot_;
  CaptionTextColorDown_ = S->CaptionTextColorDown_;
  CaptionTextColorChecked_ = S->CaptionTextColorChecked_;
  GradientDirection_ = S->GradientDirection_;
  BorderColor_ = S->BorderColor_;
  BorderHotColor_ = S->BorderHotColor_;
  BorderDownColor_ = S->BorderDownColor_;
  BorderCheckedColor_ = S->BorderCheckedColor_;
}

// Copies the settings of Value into the owned font, so the caller keeps its own object and
// CaptionFont_ never changes address. Null leaves the font alone, yet Changed still runs.
void TButtonAppearance::SetCaptionFont(TFont* Value) {
  if (Value) CaptionFont_->Assign(Value);
  Changed();
}

// ---- TContainerAppearance ----

void TContainerAppearance::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TContainerAppearance*>(Source);
  // A null or foreign source is left to the base class, which decides how to treat it; no field
  // has been touched by then.
  if (!S) return TPersistent::Assign(Source);
  SetLineColor(S->LineColor_);
  SetLine3D(S->Line3D_);
}

// ---- TCaptionAppearance ----

void TCaptionAppearance::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TCaptionAppearance*>(Source);
  if (!S) return TPersistent::Assign(Source);
  CaptionColor_ = S->CaptionColor_;
  CaptionColorTo_ = S->CaptionColorTo_;
  CaptionTextColor_ = S->CaptionTextColor_;
  CaptionBorderColor_ = S->CaptionBorderColor_;
  CaptionBorderColorHot_ = S->CaptionBorderColorHot_;
  CaptionColorHot_ = S->CaptionColorHot_;
  // The plain fields are stored first, so anything these two setters trigger already sees them
  // copied. During the first setter, CaptionTextColorHot_ still has its old value.
  SetCaptionColorHotTo(S->CaptionColorHotTo_);
  SetCaptionTextColorHot(S->CaptionTextColorHot_);
}

// ---- TVistaBackground, TVistaTextBackground ----

void TVistaBackground::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TVistaBackground*>(Source);
  if (!S) return TPersistent::Assign(Source);
  Steps_ = S->Steps_;
  Color_ = S->Color_;
  ColorTo_ = S->ColorTo_;
  ColorMirror_ = S->ColorMirror_;
  ColorMirrorTo_ = S->ColorMirrorTo_;
  BorderColor_ = S->BorderColor_;
  SetGradient(S->Gradient_);
  SetGradientMirror(S->GradientMirror_);
}

TVistaTextBackground::TVistaTextBackground() : Font_(NewSystemFont(true)) {}
TVistaTextBackground::~TVistaTextBackground() = default;

void TVistaTextBackground::Assign(TPersistent* Source) {
  // The base call copies the shared background fields and deals with unsuitable sources. A plain
  // TVistaBackground is accepted there but fails the cast below, so it changes the background and
  // leaves text colour and font as they were.
  TVistaBackground::Assign(Source);
  if (auto* S = dynamic_cast<TVistaTextBackground*>(Source)) {
    SetTextColor(S->TextColor_);
    Font_->Assign(S->Font_.get());
  }
}

void TVistaTextBackground::SetFont(TFont* Value) {
  if (Value) Font_->Assign(Value);
}

// ---- TQATAppearance ----

void TQATAppearance::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TQATAppearance*>(Source);
  if (!S) return TPersistent::Assign(Source);
  BorderColor_ = S->BorderColor_;
  Color_ = S->Color_;
  ColorTo_ = S->ColorTo_;
  FullSizeBorderColor_ = S->FullSizeBorderColor_;
  FullSizeColor_ = S->FullSizeColor_;
  SetFullSizeColorTo(S->FullSizeColorTo_);
}

// ---- TToolBarAppearance ----

TToolBarAppearance::TToolBarAppearance()
    : Color_(std::make_unique<TGradientBackground>()), ColorHot_(std::make_unique<TGradientBackground>()) {
  // Both ends of the hot gradient start as clNone, while Color_ keeps the defaults of
  // TGradientBackground.
  ColorHot_->SetColor(clNone);
  ColorHot_->SetColorTo(clNone);
}
TToolBarAppearance::~TToolBarAppearance() = default;

void TToolBarAppearance::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TToolBarAppearance*>(Source);
  if (!S) return TPersistent::Assign(Source);
  // The gradients are copied by content into the objects owned here, so source and target never
  // share one.
  Color_->Assign(S->Color_.get());
  ColorHot_->Assign(S->ColorHot_.get());
  BorderColor_ = S->BorderColor_;
  BorderColorHot_ = S->BorderColorHot_;
}

// ---- TCustomTabAppearance ----

TCustomTabAppearance::TCustomTabAppearance()
    : BackGround_(std::make_unique<TGradientBackground>()), Font_(NewSystemFont(true)) {
  // Passes a change of the nested gradient on as a change of this object. The handler captures
  // this, so it must not outlive the object; BackGround_ is owned here and normally goes with it.
  BackGround_->OnChange = [this](TObject*) { Changed(); };
}
TCustomTabAppearance::~TCustomTabAppearance() = default;

void TCustomTabAppearance::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TCustomTabAppearance*>(Source);
  if (!S) return TPersistent::Assign(Source);
  BorderColor_ = S->BorderColor_;
  BorderColorHot_ = S->BorderColorHot_;
  Color_ = S->Color_;
  ColorTo_ = S->ColorTo_;
  ColorHot_ = S->ColorHot_;
  ColorHotTo_ = S->ColorHotTo_;
  ColorSelectedTo_ = S->ColorSelectedTo_;
  BorderColorDisabled_ = S->BorderColorDisabled_;
  BorderColorSelected_ = S->BorderColorSelected_;
  ColorDisabled_ = S->ColorDisabled_;
  ColorDisabledTo_ = S->ColorDisabledTo_;
  ColorSelected_ = S->ColorSelected_;
  ColorMirror_ = S->ColorMirror_;
  ColorMirrorTo_ = S->ColorMirrorTo_;
  ColorMirrorHot_ = S->ColorMirrorHot_;
  ColorMirrorHotTo_ = S->ColorMirrorHotTo_;
  GradientMirror_ = S->GradientMirror_;
  GradientMirrorHot_ = S->GradientMirrorHot_;
  Gradient_ = S->Gradient_;
  GradientHot_ = S->GradientHot_;
  ColorMirrorDisabledTo_ = S->ColorMirrorDisabledTo_;
  ColorMirrorDisabled_ = S->ColorMirrorDisabled_;
  ColorMirrorSelectedTo_ = S->ColorMirrorSelectedTo_;
  ColorMirrorSelected_ = S->ColorMirrorSelected_;
  GradientSelected_ = S->GradientSelected_;
  GradientDisabled_ = S->GradientDisabled_;
  GradientMirrorSelected_ = S->GradientMirrorSelected_;
  GradientMirrorDisabled_ = S->GradientMirrorDisabled_;
  TextColorDisabled_ = S->TextColorDisabled_;
  TextColorSelected_ = S->TextColorSelected_;
  BorderColorSelectedHot_ = S->BorderColorSelectedHot_;
  BorderColorDown_ = S->BorderColorDown_;
  // The font is copied before the setters run, so code they trigger sees the new font and the
  // fields above, but still the old BackGround_.
  Font_->Assign(S->Font_.get());
  SetTextColor(S->TextColor_);
  SetTextColorHot(S->TextColorHot_);
  BackGround_->Assign(S->BackGround_.get());
}

void TCustomTabAppearance::SetFont(TFont* Value) {
  if (Value) Font_->Assign(Value);
}

// ---- TGroupAppearance ----

TGroupAppearance::TGroupAppearance()
    : CaptionAppearance_(std::make_unique<TCaptionAppearance>()),
      PageAppearance_(std::make_unique<TVistaBackground>()),
      ToolBarAppearance_(std::make_unique<TToolBarAppearance>()),
      TabAppearance_(std::make_unique<TCustomTabAppearance>()),
      Font_(NewSystemFont(true)) {
  // One handler serves all four nested objects, so a listener on the group need not hook each
  // part. A change in the tab's gradient, for example, first calls the tab's Changed, and the
  // tab's OnChange then leads here.
  auto Pass = [this](TObject*) { Changed(); };
  CaptionAppearance_->OnChange = Pass;
  PageAppearance_->OnChange = Pass;
  ToolBarAppearance_->OnChange = Pass;
  TabAppearance_->OnChange = Pass;
}
TGroupAppearance::~TGroupAppearance() = default;

void TGroupAppearance::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TGroupAppearance*>(Source);
  if (!S) return TPersistent::Assign(Source);
  // Nested objects are filled in place, never replaced, which keeps the handlers wired in the
  // constructor. Their setters may call the group's Changed while the group's own colours below
  // still hold old values.
  CaptionAppearance_->Assign(S->CaptionAppearance_.get());
  PageAppearance_->Assign(S->PageAppearance_.get());
  TabAppearance_->Assign(S->TabAppearance_.get());
  Steps_ = S->Steps_;
  Color_ = S->Color_;
  ColorTo_ = S->ColorTo_;
  ColorMirror_ = S->ColorMirror_;
  ColorMirrorTo_ = S->ColorMirrorTo_;
  BorderColor_ = S->BorderColor_;
  TextColor_ = S->TextColor_;
  Font_->Assign(S->Font_.get());
  // The gradient setters come last, after the nested parts, colours and font are in place, so
  // whatever they trigger sees nearly the finished state; only GradientMirror_ is still old during
  // the first call.
  SetGradient(S->Gradient_);
  SetGradientMirror(S->GradientMirror_);
}

void TGroupAppearance::SetFont(TFont* Value) {
  // Null is ignored; otherwise the settings are copied and the caller's font stays the caller's.
  if (Value) Font_->Assign(Value);
}
