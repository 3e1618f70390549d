// The glow button's colour sets (TGlowButtonAppearance) and their presets. The toolbar styler
// keeps two appearances and hands them to the glow buttons on its toolbars.
#pragma once

#include <string>

#include "controls/AdvStyleIF.h"
#include "platform/core/Classes.h"
#include "platform/core/Colors.h"

enum TGDIPGradient { ggRadial, ggVertical, ggDiagonalForward, ggDiagonalBackward };

class TGlowButtonAppearance : public TPersistent {
 public:
  TGlowButtonAppearance();
  std::string ClassName() const override { return "TGlowButtonAppearance"; }
  // From another appearance: every colour and gradient directly, then SystemFont through its
  // setter (so OnChange fires only when that changes). Other sources: the framework's rule.
  void Assign(TPersistent* Source) override;

  // Colours and gradients store only: no change event.
  TColor BorderColor = clSilver;
  TColor BorderColorHot = clBlue;
  TColor BorderColorDown = clNavy;
  TColor BorderColorChecked = clBlue;
  TColor BorderColorDisabled = clGray;
  TColor Color = clWhite;
  TColor ColorTo = 0xFFFFFF;
  TColor ColorChecked;
  TColor ColorCheckedTo;
  TColor ColorDisabled;
  TColor ColorDisabledTo;
  TColor ColorDown;
  TColor ColorDownTo;
  TColor ColorHot = 0xF5F0E1;
  TColor ColorHotTo = 0xF9D2B2;
  TColor ColorMirror = clSilver;
  TColor ColorMirrorTo = 0xFFFFFF;
  TColor ColorMirrorHot = 0xF5C8AD;
  TColor ColorMirrorHotTo = 0xFFF8F4;
  TColor ColorMirrorDown;
  TColor ColorMirrorDownTo;
  TColor ColorMirrorChecked;
  TColor ColorMirrorCheckedTo;
  TColor ColorMirrorDisabled;
  TColor ColorMirrorDisabledTo;
  TGDIPGradient Gradient = ggVertical;
  TGDIPGradient GradientMirror = ggVertical;
  TGDIPGradient GradientHot = ggRadial;
  TGDIPGradient GradientMirrorHot = ggRadial;
  TGDIPGradient GradientDown = ggRadial;
  TGDIPGradient GradientMirrorDown = ggRadial;
  TGDIPGradient GradientChecked = ggRadial;
  TGDIPGradient GradientMirrorChecked = ggVertical;
  TGDIPGradient GradientDisabled = ggRadial;
  TGDIPGradient GradientMirrorDisabled = ggRadial;

  bool GetSystemFont() const { return SystemFont_; }
  void SetSystemFont(bool Value);

  TNotifyEvent OnChange;

 private:
  bool SystemFont_ = true;
};

// Each channel c with percentage p (negative = darker): max(p, 0) when c is 0, else
// round(c * min(100 + p, 100) / 100) with halves to even.
TColor GlowShadeColor(TColor Color, Integer PercentR, Integer PercentG, Integer PercentB);

// The glow button's presets written straight into an appearance (no change event); false for
// asCustom and unmapped values, which change nothing.
bool ApplyGlowAppearanceStyle(TGlowButtonAppearance* Appearance, TAppearanceStyle AStyle);
