// Panel settings, ApplySettings and the panel styler with its presets.
#include <algorithm>

#include "controls/AdvPanel.h"
#include "platform/core/SystemFacts.h"
#include "platform/graphics/Themes.h"

// ---- TAdvPanelSettings ----

TAdvPanelSettings::TAdvPanelSettings()
    : Font_(std::make_unique<TFont>()),
      Caption_(std::make_unique<TPanelCaption>()),
      StatusBar_(std::make_unique<TPanelStatusBar>()) {
  // A change inside the caption counts as a change of the settings, so it goes through Changed and
  // respects an open update.
  Caption_->OnChange = [this](TObject*) { Changed(); };
}

TAdvPanelSettings::~TAdvPanelSettings() = default;

// Listeners hear nothing while an update is open; EndUpdate calls this again once the count is
// back at zero.
void TAdvPanelSettings::Changed() {
  if (UpdateCount_ == 0 && OnChange) OnChange(this);
}

// Updates may be nested: with two open, the first call takes the count from 2 to 1 and stays
// quiet, the second reaches 0 and notifies, even if no value changed in between. A call without an
// open update is ignored, so the count cannot drop below zero.
void TAdvPanelSettings::EndUpdate() {
  if (UpdateCount_ <= 0) return;
  if (--UpdateCount_ == 0) Changed();
}

// An equal value returns early, so repeating an assignment causes no round of panel updates.
void TAdvPanelSettings::SetColorTo(TColor V) {
  if (ColorTo_ == V) return;
  ColorTo_ = V;
  Changed();
}
void TAdvPanelSettings::SetColorMirror(TColor V) {
  if (ColorMirror_ == V) return;
  ColorMirror_ = V;
  Changed();
}
void TAdvPanelSettings::SetColorMirrorTo(TColor V) {
  if (ColorMirrorTo_ == V) return;
  ColorMirrorTo_ = V;
  Changed();
}

// A null source, an object of another type or the object itself changes nothing. The whole copy is
// one update, so listeners are told once, by the closing EndUpdate, or later if the caller has an
// update of its own open.
void TAdvPanelSettings::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TAdvPanelSettings*>(Source);
  if (!S || S == this) return;
  BeginUpdate();
  SetAnchorHint(S->AnchorHint_);
  SetAutoHideChildren(S->AutoHideChildren_);
  SetBevelInner(S->BevelInner_);
  SetBevelOuter(S->BevelOuter_);
  SetBevelWidth(S->BevelWidth_);
  SetBorderColor(S->BorderColor_);
  SetBorderShadow(S->BorderShadow_);
  SetBorderStyle(S->BorderStyle_);
  SetBorderWidth(S->BorderWidth_);
  SetCanMove(S->CanMove_);
  SetCanSize(S->CanSize_);
  SetCaption(S->Caption_.get());
  // The caption copy leaves these alone; settings carry them whole.
  Caption_->SetText(S->Caption_->GetText());
  Caption_->SetTopIndent(S->Caption_->GetTopIndent());
  Caption_->SetVisible(S->Caption_->GetVisible());
  Caption_->SetPosition(S->Caption_->GetPosition());
  Caption_->SetMinMaxCaption(S->Caption_->GetMinMaxCaption());
  SetCollaps(S->Collaps_);
  SetCollapsColor(S->CollapsColor_);
  SetCollapsDelay(S->CollapsDelay_);
  SetCollapsSteps(S->CollapsSteps_);
  // Members assigned directly, like this one, raise no notification; only the closing EndUpdate
  // announces them. Code that sets one alone must put it between BeginUpdate and EndUpdate for the
  // panels to follow.
  Color = S->Color;
  SetColorTo(S->ColorTo_);
  SetColorMirror(S->ColorMirror_);
  SetColorMirrorTo(S->ColorMirrorTo_);
  SetCursor(S->Cursor_);
  FixedTop = S->FixedTop;
  FixedLeft = S->FixedLeft;
  FixedHeight = S->FixedHeight;
  FixedWidth = S->FixedWidth;
  SetFont(S->Font_.get());
  Height = S->Height;
  Hint = S->Hint;
  SetHover(S->Hover_);
  SetHoverColor(S->HoverColor_);
  SetHoverFontColor(S->HoverFontColor_);
  SetIndent(S->Indent_);
  ShadowColor = S->ShadowColor;
  ShadowOffset = S->ShadowOffset;
  ShowHint = S->ShowHint;
  ShowMoveCursor = S->ShowMoveCursor;
  SetStatusBar(S->StatusBar_.get());
  SetText(S->Text_);
  SetTextVAlign(S->TextVAlign_);
  SetTopIndent(S->TopIndent_);
  SetURLColor(S->URLColor_);
  Width = S->Width;
  EndUpdate();
}

// ---- ApplySettings ----

void ApplySettings(TCustomAdvPanel* P, TAdvPanelSettings* S) {
  // Collaps, Text, Hint, Height and Width are not passed on, so these stay the panel's own when
  // several panels share one styler.
  if (!P || !S) return;
  // A direct write like this one runs no setter, so nothing in the panel reacts to it at this
  // point.
  P->AnchorHint_ = S->GetAnchorHint();
  P->AutoHideChildren_ = S->GetAutoHideChildren();
  P->SetBevelInner(S->GetBevelInner());
  P->SetBevelOuter(S->GetBevelOuter());
  P->SetBevelWidth(S->GetBevelWidth());
  P->SetBorderColor(S->GetBorderColor());
  P->SetBorderShadow(S->GetBorderShadow());
  P->SetBorderStyle(S->GetBorderStyle());
  P->SetBorderWidth(S->GetBorderWidth());
  P->CanMove_ = S->GetCanMove();
  P->SetCanSize(S->GetCanSize());
  P->GetCaption()->Assign(S->GetCaption());
  P->CollapsColor_ = S->GetCollapsColor();
  P->CollapsDelay_ = S->GetCollapsDelay();
  P->CollapsSteps_ = S->GetCollapsSteps();
  P->SetColor(S->Color);
  P->SetColorTo(S->GetColorTo());
  P->SetColorMirror(S->GetColorMirror());
  P->SetColorMirrorTo(S->GetColorMirrorTo());
  P->SetCursor(S->GetCursor());
  P->GetFont()->Assign(S->GetFont());
  P->FixedTop = S->FixedTop;
  P->FixedLeft = S->FixedLeft;
  P->FixedHeight = S->FixedHeight;
  P->FixedWidth = S->FixedWidth;
  P->SetHover(S->GetHover());
  P->HoverColor_ = S->GetHoverColor();
  P->HoverFontColor_ = S->GetHoverFontColor();
  P->SetIndent(S->GetIndent());
  P->SetShadowColor(S->ShadowColor);
  P->SetShadowOffset(S->ShadowOffset);
  P->SetShowHint(S->ShowHint);
  P->ShowMoveCursor_ = S->ShowMoveCursor;
  P->GetStatusBar()->Assign(S->GetStatusBar());
  P->SetTextVAlign(S->GetTextVAlign());
  P->SetTopIndent(S->GetTopIndent());
  P->SetURLColor(S->GetURLColor());
}

// ---- Theme notifier ----

void TThemeNotifierWindow::WndProc(TMessage& M) {
  // The test for a handler matters because the window exists for a moment before the styler sets
  // one. The base class sees the message afterwards in either case.
  if (M.Msg == WM_THEMECHANGED && OnThemeChange) OnThemeChange(this);
  TWinControl::WndProc(M);
}

// ---- TAdvPanelStyler ----

TAdvPanelStyler::TAdvPanelStyler(TComponent* AOwner) : TComponent(AOwner) {
  Notifier_ = new TThemeNotifierWindow(this);
  // Climbs the owner chain and takes the first windowed control as the notifier's parent. If there
  // is none, or AOwner is null, the notifier stays without a parent.
  for (TComponent* O = AOwner; O; O = O->GetOwner())
    if (auto* W = dynamic_cast<TWinControl*>(O)) {
      Notifier_->SetParent(W);
      break;
    }
  Notifier_->OnThemeChange = [this](TObject* S) { ThemeChanged(S); };
  Settings_ = std::make_unique<TAdvPanelSettings>();
  // Set before the first SetStyle, whose EndUpdate therefore already calls SettingsChanged. No
  // panel can refer to this styler yet, so that call applies nothing.
  Settings_->OnChange = [this](TObject* S) { SettingsChanged(S); };
  Style_ = psCustom;
  SetStyle(psXP);
  AutoThemeAdapt_ = false;
}

TAdvPanelStyler::~TAdvPanelStyler() {
  // The notifier is an owned component; it goes with the styler.
  Settings_->OnChange = nullptr;
}

// The theme is looked at only after loading, when AutoThemeAdapt_ has its stored value. In the
// designer the stored style stays as it is.
void TAdvPanelStyler::Loaded() {
  TComponent::Loaded();
  if (!InState(csDesigning)) ThemeChanged(this);
}

// Copies the values and keeps the styler's own object, so the OnChange hook set in the constructor
// survives.
void TAdvPanelStyler::SetSettings(TAdvPanelSettings* V) {
  if (V && V != Settings_.get()) Settings_->Assign(V);
}

// Reaches the panels that share the styler's owner and name it as their styler; a panel with
// another owner is not found by this walk. During loading nothing is applied, as values are still
// arriving.
void TAdvPanelStyler::SettingsChanged(TObject*) {
  if (InState(csLoading) || !Owner_) return;
  for (int i = 0; i < Owner_->GetComponentCount(); ++i)
    if (auto* P = dynamic_cast<TCustomAdvPanel*>(Owner_->GetComponents(i)))
      if (P->GetStyler() == this) ApplySettings(P, Settings_.get());
}

void TAdvPanelStyler::ThemeChanged(TObject*) {
  if (!AutoThemeAdapt_) return;
  // Codes 1, 2 and 3 select the blue, olive and silver looks, and other results fall back to psXP.
  // SetStyle overwrites colours set by hand, so this must stay behind the AutoThemeAdapt_ test.
  switch (DetectThemeScheme()) {
    case 1: SetStyle(psOffice2003Blue); break;
    case 2: SetStyle(psOffice2003Olive); break;
    case 3: SetStyle(psOffice2003Silver); break;
    default: SetStyle(psXP); break;
  }
}

// Maps by name instead of casting, so the two enumerations need not share their order. asCustom
// and unmapped values leave both Style_ and the settings untouched.
void TAdvPanelStyler::ApplyStyle(TAppearanceStyle AStyle) {
  switch (AStyle) {
    case asOffice2003Blue: SetStyle(psOffice2003Blue); break;
    case asOffice2003Silver: SetStyle(psOffice2003Silver); break;
    case asOffice2003Olive: SetStyle(psOffice2003Olive); break;
    case asOffice2003Classic: SetStyle(psOffice2003Classic); break;
    case asOffice2007Luna: SetStyle(psOffice2007Luna); break;
    case asOffice2007Obsidian: SetStyle(psOffice2007Obsidian); break;
    case asWindowsXP: SetStyle(psWindowsXP); break;
    case asWhidbey: SetStyle(psWhidbey); break;
    case asOffice2007Silver: SetStyle(psOffice2007Silver); break;
    default: break;
  }
}

namespace {

// SetStyle compares only Body.FontColor with this marker; in another colour field it would be
// stored as if it were a colour.
constexpr TColor Keep = static_cast<TColor>(0x7FFFFFFF);  // the preset leaves the value
// The same marker for the caption's ShadeLight, Indent and Height. It is far from normal sizes, so
// 0 stays a real value, as in the psFlat indent.
constexpr int KeepInt = -0x7FFFFFFF;

// The rows below fill these structs by position, so moving a field means changing the rows too.
// Hex colours keep blue in the high byte and red in the low one: 0xFDEADA is red DA, green EA,
// blue FD, a light blue.
struct TBodyPreset {
  TColor Color, ColorTo, ColorMirror, ColorMirrorTo, FontColor;
  TBevelCut BevelOuter;
  TColor BorderColor;
  bool BorderShadow;
  TColor CollapsColor;
};
struct TCaptionPreset {
  TColor Color, ColorTo, FontColor;
  TGradientDirection Direction;
  TShadeType ShadeType;
  int ShadeLight, Indent, Height;
  int Visible;  // -1 keep
};
struct TStatusPreset {
  TColor Color, ColorTo, BorderColor;
  TBorderStyle BorderStyle;
  bool BevelInner;
  // An int, not a TGradientDirection, so that -1 can mean no change; SetStyle casts the other
  // values back.
  int Direction;  // -1 keep
  TColor FontColor;
};
struct TPreset {
  TAdvPanelStyle Style;
  TBodyPreset Body;
  TCaptionPreset Caption;
  TStatusPreset Status;
};

// Rows are found by their Style field, so their order carries no meaning. psCustom has no row.
// psXP and psOffice2003Classic hold equal values, and a change to one does not reach the other.
const TPreset Presets[] = {
    {psXP,
     {clWhite, 0xE3F0F2, clNone, clNone, Keep, bvNone, clGray, true, clBtnFace},
     {clHighlight, clBlue, clHighlightText, gdHorizontal, stNormal, KeepInt, 2, 20, -1},
     {0xE3F0F2, clWhite, clSilver, bsSingle, false, -1, clBlack}},
    {psFlat,
     {clBtnFace, clNone, clNone, clNone, clWindowText, bvNone, clGray, false, clBtnFace},
     {clHighlight, clNone, clHighlightText, gdHorizontal, stNormal, KeepInt, 0, 20, -1},
     {clBtnFace, clNone, clSilver, bsSingle, false, -1, clBlack}},
    {psOrvane,
     {clWhite, 0xE4E4E4, clNone, clNone, clWindowText, bvNone, clGray, true, clBtnFace},
     {clWhite, clNone, clBlack, gdHorizontal, stRMetal, 255, 4, 20, 1},
     {0xDEDEDE, 0xA9A9A9, clWhite, bsSingle, false, -1, clBlack}},
    {psClassic,
     {clBtnFace, clNone, clNone, clNone, clWindowText, bvRaised, clGray, false, clBtnFace},
     {clWhite, clNone, clBlack, gdHorizontal, stNormal, 255, KeepInt, KeepInt, 0},
     {clBtnFace, clNone, clNone, bsNone, true, -1, clBlack}},
    {psOffice2003Blue,
     {0xFDEADA, 0xE4AE88, clNone, clNone, clWindowText, bvNone, clGray, false, clHighlight},
     {0xD68759, 0x933803, clWhite, gdVertical, stNormal, 255, KeepInt, KeepInt, -1},
     {0xE08F65, 0xF9DBC4, clNone, bsSingle, false, -1, clWhite}},
    {psOffice2003Olive,
     {0xCFF0EA, 0x8CC0B1, clNone, clNone, clWindowText, bvNone, clGray, false, clHighlight},
     {0xC6EFE7, 0x94BDB5, clBlack, gdVertical, stNormal, 255, KeepInt, KeepInt, -1},
     {0x80B0A1, 0xD3E4E3, clNone, bsSingle, false, -1, clBlack}},
    {psOffice2003Silver,
     {0xECE2E1, 0xB39698, clNone, clNone, clWindowText, bvNone, clGray, false, clHighlight},
     {0xEFE7E7, 0xAA8888, clBlack, gdVertical, stNormal, 255, KeepInt, KeepInt, -1},
     {0xBFA8A9, 0xDECFCF, clNone, bsSingle, false, -1, clBlack}},
    {psOffice2003Classic,
     {clWhite, 0xE3F0F2, clNone, clNone, Keep, bvNone, clGray, true, clBtnFace},
     {clHighlight, clBlue, clHighlightText, gdHorizontal, stNormal, KeepInt, 2, 20, -1},
     {0xE3F0F2, clWhite, clSilver, bsSingle, false, -1, clBlack}},
    {psOffice2007Luna,
     {0xFAF1E9, 0xEDD8C7, 0xEDD8C7, 0xFFF2E7, 0x723708, bvNone, 0xFFD2AF, false, clHighlight},
     {0xFFEFE3, 0xFFD2AF, clBlack, gdVertical, stNormal, 255, KeepInt, KeepInt, -1},
     {0xF7E3D3, 0xF5D0B3, 0xFFD2AF, bsSingle, false, gdVertical, 0x723708}},
    {psOffice2007Obsidian,
     {0xCFC6C1, 0xC5BBB4, 0xC5BBB4, 0xECECE5, 0x723708, bvNone, 0xFFD2AF, false, clHighlight},
     {0xB8B8B6, 0xA0A09E, clWhite, gdVertical, stNormal, 255, KeepInt, KeepInt, -1},
     {0xA19F9E, 0x534D4B, clBlack, bsSingle, false, gdVertical, clWhite}},
    {psWhidbey,
     {clWhite, 0xE3F0F2, clNone, clNone, Keep, bvNone, clGray, true, clBtnFace},
     {0xF3F7F8, 0xACC3C3, clBlack, gdVertical, stNormal, KeepInt, 2, 20, -1},
     {0xE3F0F2, clWhite, clSilver, bsSingle, false, -1, clBlack}},
    {psWindowsXP,
     {clBtnFace, clNone, clNone, clNone, clWindowText, bvRaised, clGray, false, clBtnFace},
     {clWhite, clNone, clHighlightText, gdHorizontal, stNormal, 255, KeepInt, KeepInt, 0},
     {clBtnFace, clNone, clNone, bsNone, true, -1, clBlack}},
    {psOffice2007Silver,
     {0xF9F5F3, 0xE7DCD5, 0xE7DCD5, 0xFBFAF0, 0x723708, bvNone, 0xFFD2AF, false, clHighlight},
     {0xF8F7F6, 0xE8E0DB, clBlack, gdVertical, stNormal, 255, KeepInt, KeepInt, -1},
     {0xFAEEEB, 0xE5DBD7, clBlack, bsSingle, false, gdVertical, 0x723708}},
};

}  // namespace

// Loading the current style again overwrites edits made since. A style without a row changes only
// Style_, though EndUpdate still notifies and the panels receive the present settings once more.
void TAdvPanelStyler::SetStyle(TAdvPanelStyle V) {
  Style_ = V;
  TAdvPanelSettings* S = Settings_.get();
  // Without this bracket the setters below would notify one by one and push half-changed settings
  // to the panels.
  S->BeginUpdate();
  for (const TPreset& P : Presets) {
    if (P.Style != V) continue;
    S->SetBevelInner(bvNone);
    S->SetBorderStyle(bsNone);
    S->Color = P.Body.Color;
    S->SetColorTo(P.Body.ColorTo);
    S->SetColorMirror(P.Body.ColorMirror);
    S->SetColorMirrorTo(P.Body.ColorMirrorTo);
    // With Keep the colour of the previous style remains: after psOffice2007Luna, psXP leaves the
    // text at 0x723708, while psFlat sets clWindowText.
    if (P.Body.FontColor != Keep) S->GetFont()->SetColor(P.Body.FontColor);
    S->SetBevelOuter(P.Body.BevelOuter);
    S->SetBorderColor(P.Body.BorderColor);
    S->SetBorderShadow(P.Body.BorderShadow);
    S->SetCollapsColor(P.Body.CollapsColor);

    TPanelCaption* C = S->GetCaption();
    C->SetColor(P.Caption.Color);
    C->SetColorTo(P.Caption.ColorTo);
    C->GetFont()->SetColor(P.Caption.FontColor);
    C->SetGradientDirection(P.Caption.Direction);
    C->SetShadeType(P.Caption.ShadeType);
    if (P.Caption.ShadeLight != KeepInt) {
      C->SetShadeLight(P.Caption.ShadeLight);
      // The grain is set only together with a light of 255; presets that keep the light keep the
      // grain as well.
      if (P.Caption.ShadeLight == 255) C->SetShadeGrain(32);
    }
    if (P.Caption.Indent != KeepInt) C->SetIndent(P.Caption.Indent);
    if (P.Caption.Height != KeepInt) C->SetHeight(P.Caption.Height);
    if (P.Caption.Visible >= 0) C->SetVisible(P.Caption.Visible == 1);

    TPanelStatusBar* B = S->GetStatusBar();
    B->SetColor(P.Status.Color);
    B->SetColorTo(P.Status.ColorTo);
    B->SetBorderColor(P.Status.BorderColor);
    B->SetBorderStyle(P.Status.BorderStyle);
    B->SetBevelInner(P.Status.BevelInner);
    if (P.Status.Direction >= 0) B->SetGradientDirection(static_cast<TGradientDirection>(P.Status.Direction));
    B->GetFont()->SetColor(P.Status.FontColor);
  }
  S->EndUpdate();
}
