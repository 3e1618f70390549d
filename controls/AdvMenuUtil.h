// Support routines of the styled menus: rectangle and colour helpers, the rotated font of the
// side-bar caption, and the error of the indexed colour properties.
#pragma once

#include <string>

#include "platform/core/SysUtils.h"
#include "platform/core/Types.h"
#include "platform/graphics/Graphics.h"

// Raised by the indexed colour getters and setters of the menu styler's parts.
class EInvalidPropertyIndex : public Exception {
 public:
  explicit EInvalidPropertyIndex(int Index);
};

inline int RectWidth(const TRect& R) { return R.Right - R.Left; }
inline int RectHeight(const TRect& R) { return R.Bottom - R.Top; }

// Puts a W x H box in the middle of R (rounding toward the right and bottom).
void CenterRect(TRect& R, int W, int H);

// (0, 0, Width, Height) of a bitmap; all zero without one.
TRect BitmapRect(TBitmap* Bitmap);

// Red, green and blue of a colour (system colours are resolved first).
void SplitColor(TColor Color, int& Red, int& Green, int& Blue);
// Red | Green << 8 | Blue << 16 | Fourth << 24.
TColor PackColor(int Red, int Green, int Blue, int Fourth = 0);

inline int MenuMin(int A, int B) { return A < B ? A : B; }
inline int MenuMax(int A, int B) { return A > B ? A : B; }

// A new font handle like Font, turned by Angle degrees (counter-clockwise); the caller selects
// it into a canvas (TFont::SetHandle) and deletes it.
HFONT CreateRotatedFont(TFont* Font, int Angle);
