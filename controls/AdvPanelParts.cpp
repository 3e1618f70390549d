// The settings objects a panel owns: caption bar, status bar, position and auto size.
#include <algorithm>

#include "controls/AdvPanel.h"
#include "platform/core/IniFiles.h"
#include "platform/core/Registry.h"

// ---- TPanelCaption ----

TPanelCaption::TPanelCaption()
    : Font_(std::make_unique<TFont>()),
      CloseMinGlyph_(std::make_unique<TBitmap>()),
      CloseMaxGlyph_(std::make_unique<TBitmap>()),
      MinGlyph_(std::make_unique<TBitmap>()),
      MaxGlyph_(std::make_unique<TBitmap>()),
      Background_(std::make_unique<TBitmap>()) {
  Font_->SetColor(clHighlightText);
  // Edits made directly on the font object are reported like any other change of the caption.
  Font_->OnChange = [this](TObject*) { Changed(); };
}

TPanelCaption::~TPanelCaption() = default;

void TPanelCaption::Changed() {
  if (OnChange) OnChange(this);
}

// Listeners for the shading run before the general ones, so OnChange handlers see whatever
// OnShadeChange has already updated.
void TPanelCaption::ShadeChanged() {
  if (OnShadeChange) OnShadeChange(this);
  Changed();
}

void TPanelCaption::SetText(const std::string& V) { Text_ = V; Changed(); }
void TPanelCaption::SetColorTo(TColor V) { ColorTo_ = V; Changed(); }
void TPanelCaption::SetGradientDirection(TGradientDirection V) { GradientDirection_ = V; Changed(); }
// Copies into the owned font rather than keeping the pointer V.
void TPanelCaption::SetFont(TFont* V) { Font_->Assign(V); Changed(); }

// Generates setters that stay silent when the value is unchanged, so repeating a value causes no
// notification. Setters written out by hand follow their own rules.
#define STORE_CHANGED(Setter, Type, Field) \
  void TPanelCaption::Setter(Type V) {     \
    if (Field == V) return;                \
    Field = V;                             \
    Changed();                             \
  }
STORE_CHANGED(SetCloseButton, bool, CloseButton_)
STORE_CHANGED(SetCloseButtonColor, TColor, CloseButtonColor_)
STORE_CHANGED(SetCloseColor, TColor, CloseColor_)
STORE_CHANGED(SetHeight, Integer, Height_)
STORE_CHANGED(SetIndent, Integer, Indent_)
STORE_CHANGED(SetMinMaxButton, bool, MinMaxButton_)
STORE_CHANGED(SetMinMaxButtonColor, TColor, MinMaxButtonColor_)
STORE_CHANGED(SetTopIndent, Integer, TopIndent_)
#undef STORE_CHANGED

void TPanelCaption::SetCloseMinGlyph(TBitmap* V) { CloseMinGlyph_->Assign(V); Changed(); }
void TPanelCaption::SetCloseMaxGlyph(TBitmap* V) { CloseMaxGlyph_->Assign(V); Changed(); }
// The shape and shading setters from here to SetBackground notify even when the value is the same,
// so setting one again forces the shading listeners to run.
void TPanelCaption::SetShape(TCaptionShape V) { Shape_ = V; ShadeChanged(); }
void TPanelCaption::SetFlat(bool V) { Flat_ = V; ShadeChanged(); }
void TPanelCaption::SetShadeGrain(Byte V) { ShadeGrain_ = V; ShadeChanged(); }
void TPanelCaption::SetShadeType(TShadeType V) { ShadeType_ = V; ShadeChanged(); }
// Values below 200 are raised: 150 is stored as 200, while 230 stays 230.
void TPanelCaption::SetShadeLight(Integer V) { ShadeLight_ = std::max(V, 200); ShadeChanged(); }
void TPanelCaption::SetBackground(TBitmap* V) { Background_->Assign(V); ShadeChanged(); }

// Unlike its neighbours this one tests for equality, which saves a shading update when the colour
// stays the same.
void TPanelCaption::SetColor(TColor V) {
  if (Color_ == V) return;
  Color_ = V;
  ShadeChanged();
}

// Visible_ is stored before either event, so both handlers see the new state; OnStateChange comes
// after OnChange.
void TPanelCaption::SetVisible(bool V) {
  Visible_ = V;
  Changed();
  if (OnStateChange) OnStateChange(this);
}

// Reports through OnPositionChange alone; Changed is not called here.
void TPanelCaption::SetPosition(TCaptionPosition V) {
  if (Position_ == V) return;
  Position_ = V;
  if (OnPositionChange) OnPositionChange(this);
}

void TPanelCaption::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TPanelCaption*>(Source);
  // A null source fails the cast as well and throws, before anything is changed.
  if (!S) throw EInvalidCast("Invalid class typecast");
  if (S == this) return;
  // Most values go through their setters, so one Assign can raise many notifications. Text_,
  // Visible_ and Position_ are not copied and stay the target's own.
  SetBackground(S->Background_.get());
  // Written directly and therefore silent, like the two hover colours below.
  ButtonPosition_ = S->ButtonPosition_;
  SetColor(S->Color_);
  SetColorTo(S->ColorTo_);
  SetCloseColor(S->CloseColor_);
  SetCloseButton(S->CloseButton_);
  SetCloseButtonColor(S->CloseButtonColor_);
  CloseButtonHoverColor_ = S->CloseButtonHoverColor_;
  SetCloseMinGlyph(S->CloseMinGlyph_.get());
  SetCloseMaxGlyph(S->CloseMaxGlyph_.get());
  SetFlat(S->Flat_);
  SetFont(S->Font_.get());
  SetHeight(S->Height_);
  SetIndent(S->Indent_);
  SetMaxGlyph(S->MaxGlyph_.get());
  SetMinGlyph(S->MinGlyph_.get());
  SetMinMaxButton(S->MinMaxButton_);
  SetMinMaxButtonColor(S->MinMaxButtonColor_);
  MinMaxButtonHoverColor_ = S->MinMaxButtonHoverColor_;
  SetShadeLight(S->ShadeLight_);
  SetShadeGrain(S->ShadeGrain_);
  SetShadeType(S->ShadeType_);
  SetShape(S->Shape_);
  SetGradientDirection(S->GradientDirection_);
}

// ---- TPanelStatusBar ----

TPanelStatusBar::TPanelStatusBar() : Font_(std::make_unique<TFont>()) {
  Font_->SetName("Tahoma");
  Font_->OnChange = [this](TObject*) { Changed(); };
}

TPanelStatusBar::~TPanelStatusBar() = default;

void TPanelStatusBar::Changed() {
  if (OnChange) OnChange(this);
}

// The same silent-if-equal pattern as for the caption. For the text, the reference parameter lets
// the comparison run before any string is copied.
#define SB_STORE(Setter, Type, Field) \
  void TPanelStatusBar::Setter(Type V) { \
    if (Field == V) return;              \
    Field = V;                           \
    Changed();                           \
  }
SB_STORE(SetVisible, bool, Visible_)
SB_STORE(SetHeight, Integer, Height_)
SB_STORE(SetText, const std::string&, Text_)
SB_STORE(SetImageIndex, Integer, ImageIndex_)
SB_STORE(SetColor, TColor, Color_)
SB_STORE(SetColorTo, TColor, ColorTo_)
SB_STORE(SetGradientDirection, TGradientDirection, GradientDirection_)
SB_STORE(SetBorderStyle, TBorderStyle, BorderStyle_)
SB_STORE(SetBorderColor, TColor, BorderColor_)
SB_STORE(SetBevelInner, bool, BevelInner_)
#undef SB_STORE

void TPanelStatusBar::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TPanelStatusBar*>(Source);
  // A null or foreign source is ignored here, where the caption's Assign throws.
  if (!S || S == this) return;
  // Only looks are copied; text, height and visibility stay. No setter runs, so a notification can
  // come only through the font's OnChange hook.
  Color_ = S->Color_;
  ColorTo_ = S->ColorTo_;
  GradientDirection_ = S->GradientDirection_;
  BorderStyle_ = S->BorderStyle_;
  BorderColor_ = S->BorderColor_;
  Font_->Assign(S->Font_.get());
}

// ---- TPanelPosition ----

void TPanelPosition::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TPanelPosition*>(Source);
  if (!S) throw EInvalidCast("Invalid class typecast");
  // Owner_ is not copied, so the target goes on saving and loading its own panel.
  Key = S->Key;
  Section = S->Section;
  Save = S->Save;
  Location = S->Location;
}

namespace {

// Key is a file name for clInifile and a registry path otherwise. Both stores come back as the
// same base type, so saving and loading need not know which one they use.
std::unique_ptr<TCustomIniFile> OpenPositionStore(const TPanelPosition& P) {
  if (P.Location == clInifile) return std::make_unique<TIniFile>(P.Key);
  return std::make_unique<TRegistryIniFile>(P.Key);
}

}  // namespace

// Does nothing without a key and section or at design time. The Save flag is not tested here, so a
// caller that wants to respect it has to look at it first.
void TPanelPosition::SavePosition() {
  if (Key.empty() || Section.empty() || Owner_->InState(csDesigning)) return;
  auto Store = OpenPositionStore(*this);
  Store->BeginUpdate();  // the whole position in one write
  Store->WriteInteger(Section, "Top", Owner_->GetTop());
  Store->WriteInteger(Section, "Left", Owner_->GetLeft());
  Store->WriteInteger(Section, "Height", Owner_->GetHeight());
  Store->WriteInteger(Section, "FullHeight", Owner_->GetFullHeight());
  Store->WriteInteger(Section, "Width", Owner_->GetWidth());
  Store->WriteInteger(Section, "Collaps", Owner_->GetCollaps() ? 1 : 0);
  Store->EndUpdate();
}

// The panel's current values serve as defaults, so a missing entry leaves that property as it is.
void TPanelPosition::LoadPosition() {
  if (Key.empty() || Section.empty() || Owner_->InState(csDesigning)) return;
  auto Store = OpenPositionStore(*this);
  // A negative size cannot come from a save, nor can a size or place far beyond any screen
  // (its sums would overflow); such an entry counts as missing.
  constexpr int MaxStored = 100000;
  // A stored -5 or 200000 is replaced by the current value; 0 and 100000 are still accepted.
  auto Size = [&](const char* Name, int Current) {
    int V = Store->ReadInteger(Section, Name, Current);
    return V < 0 || V > MaxStored ? Current : V;
  };
  // Places may be negative, since a panel can lie partly outside its parent: -50 is kept, -200000
  // is not.
  auto Place = [&](const char* Name, int Current) {
    int V = Store->ReadInteger(Section, Name, Current);
    return V < -MaxStored || V > MaxStored ? Current : V;
  };
  Owner_->SetTop(Place("Top", Owner_->GetTop()));
  Owner_->SetLeft(Place("Left", Owner_->GetLeft()));
  Owner_->SetHeight(Size("Height", Owner_->GetHeight()));
  Owner_->SetWidth(Size("Width", Owner_->GetWidth()));
  // A missing entry reads as 0, so the panel is then expanded.
  Owner_->SetCollaps(Store->ReadInteger(Section, "Collaps", 0) == 1);
  // Comes last, so the fallback is the height the panel has once the stored size and collapsed
  // state have been applied.
  Owner_->SetFullHeight(Size("FullHeight", Owner_->GetHeight()));
}

// ---- TAutoSize ----

void TAutoSize::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TAutoSize*>(Source);
  if (!S) throw EInvalidCast("Invalid class typecast");
  SetEnabled(S->Enabled_);
  Height = S->Height;
  Width = S->Width;
}

// Enabling again while already enabled repeats the size update. Disabling stores the flag and
// leaves the current size alone, and without an owner only the flag changes.
void TAutoSize::SetEnabled(bool V) {
  Enabled_ = V;
  if (V && Owner_) Owner_->UpdateAutoSize();
}
