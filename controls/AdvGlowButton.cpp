/*
 * Fills the colour sets of the glow button: defaults derived by darkening, a copy from one set to
 * another, and whole presets picked by style. The constructor and the presets write the fields
 * directly, and only SetSystemFont reports a change through OnChange. Assign ends with that
 * setter, so listeners hear of a copy only when the font flag differs. Code that applies a preset
 * or writes colours has to request its own repaint.
 */
#include "controls/AdvGlowButton.h"

#include <algorithm>
#include <cmath>

TColor GlowShadeColor(TColor Color, Integer PercentR, Integer PercentG, Integer PercentB) {
  // System colours hold an index instead of channel values, so they are resolved before the
  // channels are split.
  TColor C = ColorToRGB(Color);
  auto Channel = [](int V, int P) -> int {
    // Scaling would leave a zero channel at zero, so a positive percentage becomes the channel
    // value itself: P = 20 gives 20, P = -10 gives 0.
    if (V == 0) return std::max(P, 0);
    // The cap at 100 keeps a positive percentage from brightening a non-zero channel. Red 225 with
    // P = -10 gives 202.5, which the default rounding mode takes to the even 202.
    long double F = static_cast<long double>(V) * std::min(100 + P, 100) / 100.0L;
    return static_cast<int>(std::nearbyint(F)) & 0xFF;
  };
  return RGB(Channel(GetRValue(C), PercentR), Channel(GetGValue(C), PercentG), Channel(GetBValue(C), PercentB));
}

TGlowButtonAppearance::TGlowButtonAppearance() {
  // Down and checked from the hot defaults (red and green 10 % darker), disabled from the
  // normal ones (5 % darker).
  ColorDown = ColorChecked = GlowShadeColor(ColorHot, -10, -10, 0);
  ColorDownTo = ColorCheckedTo = GlowShadeColor(ColorHotTo, -10, -10, 0);
  ColorMirrorDown = ColorMirrorChecked = GlowShadeColor(ColorMirrorHot, -10, -10, 0);
  ColorMirrorDownTo = ColorMirrorCheckedTo = GlowShadeColor(ColorMirrorHotTo, -10, -10, 0);
  ColorDisabled = GlowShadeColor(Color, -5, -5, -5);
  ColorDisabledTo = GlowShadeColor(ColorTo, -5, -5, -5);
  ColorMirrorDisabled = GlowShadeColor(ColorMirror, -5, -5, -5);
  ColorMirrorDisabledTo = GlowShadeColor(ColorMirrorTo, -5, -5, -5);
}

void TGlowButtonAppearance::SetSystemFont(bool Value) {
  if (Value == SystemFont_) return;
  SystemFont_ = Value;
  // The new value is already stored, so a handler that calls GetSystemFont reads it.
  if (OnChange) OnChange(this);
}

void TGlowButtonAppearance::Assign(TPersistent* Source) {
  // A null Source fails the cast too and takes the framework's route.
  auto* S = dynamic_cast<TGlowButtonAppearance*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  BorderColor = S->BorderColor;
  BorderColorHot = S->BorderColorHot;
  BorderColorDown = S->BorderColorDown;
  BorderColorChecked = S->BorderColorChecked;
  BorderColorDisabled = S->BorderColorDisabled;
  Color = S->Color;
  ColorTo = S->ColorTo;
  ColorChecked = S->ColorChecked;
  ColorCheckedTo = S->ColorCheckedTo;
  ColorDisabled = S->ColorDisabled;
  ColorDisabledTo = S->ColorDisabledTo;
  ColorDown = S->ColorDown;
  ColorDownTo = S->ColorDownTo;
  ColorHot = S->ColorHot;
  ColorHotTo = S->ColorHotTo;
  ColorMirror = S->ColorMirror;
  ColorMirrorTo = S->ColorMirrorTo;
  ColorMirrorHot = S->ColorMirrorHot;
  ColorMirrorHotTo = S->ColorMirrorHotTo;
  ColorMirrorDown = S->ColorMirrorDown;
  ColorMirrorDownTo = S->ColorMirrorDownTo;
  ColorMirrorChecked = S->ColorMirrorChecked;
  ColorMirrorCheckedTo = S->ColorMirrorCheckedTo;
  ColorMirrorDisabled = S->ColorMirrorDisabled;
  ColorMirrorDisabledTo = S->ColorMirrorDisabledTo;
  Gradient = S->Gradient;
  GradientMirror = S->GradientMirror;
  GradientHot = S->GradientHot;
  GradientMirrorHot = S->GradientMirrorHot;
  GradientDown = S->GradientDown;
  GradientMirrorDown = S->GradientMirrorDown;
  GradientChecked = S->GradientChecked;
  GradientMirrorChecked = S->GradientMirrorChecked;
  GradientDisabled = S->GradientDisabled;
  GradientMirrorDisabled = S->GradientMirrorDisabled;
  // Comes last so that an OnChange handler finds the colours and gradients already copied.
  // OnChange itself stays with its object and is not copied.
  SetSystemFont(S->SystemFont_);
}

namespace {

// The field order matches the brace lists in ApplyGlowAppearanceStyle; moving a field would
// silently shift the preset colours.
struct TNormalLook {
  TColor Color, ColorTo, Mirror, MirrorTo, Border;
};

void SetLook(TColor& Plain, TColor& To, TColor& Mirror, TColor& MirrorTo, TColor A, TColor B, TColor C, TColor D) {
  Plain = A;
  To = B;
  Mirror = C;
  MirrorTo = D;
}

}  // namespace

bool ApplyGlowAppearanceStyle(TGlowButtonAppearance* A, TAppearanceStyle AStyle) {
  // The lookup goes into a local so that the default branch can return before anything is written
  // through A. Values are in 0xBBGGRR order: 0xEEDBC8 is red C8, green DB, blue EE.
  TNormalLook N{};
  switch (AStyle) {
    case asOffice2003Blue: N = {0xEEDBC8, 0xF6DDC9, 0xEDD4C0, 0xF7E1D0, 0xE0B99B}; break;
    case asOffice2003Silver: N = {0xEDD4C0, 0xE6D8D8, 0xEDD4C0, 0xC8B2B3, 0x927476}; break;
    case asOffice2003Olive: N = {0xCFF0EA, 0xCFF0EA, 0xCFF0EA, 0x8CC0B1, 0x8CC0B1}; break;
    case asOffice2003Classic: N = {0xFFFFFF, 0xC9D1D5, 0xFFFFFF, 0xC9D1D5, clBlack}; break;
    case asOffice2007Luna: N = {0xEEDBC8, 0xF6DDC9, 0xEDD4C0, 0xF7E1D0, 0xE0B99B}; break;
    case asOffice2007Obsidian: N = {0xDFDED6, 0xE4E2DB, 0xD7D5CE, 0xE7E5E0, 0xC0BCB2}; break;
    case asWindowsXP: N = {0xFFFFFF, 0xB9D8DC, 0xB9D8DC, 0xB9D8DC, 0xB9D8DC}; break;
    case asWhidbey: N = {0xFFFFFF, 0xDFEDF0, 0xDFEDF0, 0xDFEDF0, 0x99A8AC}; break;
    case asOffice2007Silver: N = {0xF3F3F1, 0xF5F5F3, 0xEEEAE7, 0xF8F7F6, 0xCCCAC9}; break;
    default: return false;
  }
  A->Color = N.Color;
  A->ColorTo = N.ColorTo;
  A->ColorMirror = N.Mirror;
  A->ColorMirrorTo = N.MirrorTo;
  A->BorderColor = N.Border;
  A->Gradient = ggVertical;
  A->GradientMirror = ggVertical;
  if (AStyle == asWindowsXP) {
    // Four equal colours make the face flat, so the gradient kind set further down has no visible
    // effect on it.
    SetLook(A->ColorHot, A->ColorHotTo, A->ColorMirrorHot, A->ColorMirrorHotTo, 0xEFD3C6, 0xEFD3C6, 0xEFD3C6, 0xEFD3C6);
    A->BorderColorHot = clHighlight;
    SetLook(A->ColorDown, A->ColorDownTo, A->ColorMirrorDown, A->ColorMirrorDownTo, 0xB59284, 0xB59284, 0xB59284,
            0xB59284);
    A->BorderColorDown = clHighlight;
    SetLook(A->ColorChecked, A->ColorCheckedTo, A->ColorMirrorChecked, A->ColorMirrorCheckedTo, 0xB9D8DC, 0xB9D8DC,
            0xB9D8DC, 0xB9D8DC);
    A->BorderColorChecked = clBlack;
  } else {
    SetLook(A->ColorHot, A->ColorHotTo, A->ColorMirrorHot, A->ColorMirrorHotTo, 0xEBFDFF, 0xACECFF, 0x59DAFF, 0xA4E9FF);
    A->BorderColorHot = 0x99CEDB;
    SetLook(A->ColorDown, A->ColorDownTo, A->ColorMirrorDown, A->ColorMirrorDownTo, 0x76AFF1, 0x4190F3, 0x0E72F1,
            0x4C9FFD);
    A->BorderColorDown = 0x45667B;
    SetLook(A->ColorChecked, A->ColorCheckedTo, A->ColorMirrorChecked, A->ColorMirrorCheckedTo, 0xB5DBFB, 0x78C7FE,
            0x9FEBFD, 0x56B4FE);
    // The other styles in this branch keep the checked border that A already held.
    if (AStyle == asOffice2007Luna || AStyle == asOffice2007Obsidian || AStyle == asOffice2007Silver)
      A->BorderColorChecked = 0x45667B;
  }
  // The disabled colours and gradients are left alone by the presets.
  A->GradientHot = A->GradientMirrorHot = ggVertical;
  A->GradientDown = A->GradientMirrorDown = ggVertical;
  A->GradientChecked = A->GradientMirrorChecked = ggVertical;
  return true;
}
