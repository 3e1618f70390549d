// The visual-style painter. No theme is ever active on this platform, so callers take their
// classic drawing; the calls exist so that themed branches read as they are written and fail
// cleanly if reached.
#pragma once

#include <string>

#include "platform/core/SystemFacts.h"
#include "platform/graphics/Graphics.h"

using HTHEME = void*;

// True only when the system facts say a theme is active (tests may set it; nothing draws themed).
inline bool ThemesActive() { return IsThemeActive(); }
// Theme data for a class list ("button", "combobox", "header", ...): always null here.
inline HTHEME OpenThemeData(void* /*Window*/, const std::string& /*ClassList*/) { return nullptr; }
inline bool CloseThemeData(HTHEME /*Theme*/) { return true; }
// Draws nothing and reports failure: without theme data there is no themed look.
inline bool DrawThemeBackground(HTHEME Theme, HDC /*DC*/, Integer /*Part*/, Integer /*State*/, const TRect& /*R*/,
                                const TRect* /*Clip*/) {
  return Theme != nullptr && false;
}
// The colour scheme name of the current theme ("NormalColor", ...); false and empty when none.
inline bool GetCurrentThemeName(std::string& ColorName) {
  ColorName.clear();
  return false;
}

// The colour scheme of the current theme as the stylers number it: 1 "NormalColor",
// 2 "HomeStead", 3 "Metallic"; 0 before XP, without an active theme or for any other scheme.
inline int DetectThemeScheme() {
  std::string Scheme;
  if (!IsWinXPOrLater() || !IsThemeActive() || !GetCurrentThemeName(Scheme)) return 0;
  if (Scheme == "NormalColor") return 1;
  if (Scheme == "HomeStead") return 2;
  if (Scheme == "Metallic") return 3;
  return 0;
}
