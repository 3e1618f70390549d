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
