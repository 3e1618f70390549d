// Pixel helpers shared by drawing tests.
#pragma once

#include <algorithm>

#include "platform/graphics/Graphics.h"

// The bounding box of the pixels of B that differ from Background (empty when none).
inline TRect InkBounds(TBitmap* B, TColor Background) {
  TRect R{B->GetWidth(), B->GetHeight(), 0, 0};
  for (int Y = 0; Y < B->GetHeight(); ++Y)
    for (int X = 0; X < B->GetWidth(); ++X)
      if (B->GetCanvas()->GetPixels(X, Y) != Background) {
        R.Left = std::min(R.Left, X);
        R.Top = std::min(R.Top, Y);
        R.Right = std::max(R.Right, X + 1);
        R.Bottom = std::max(R.Bottom, Y + 1);
      }
  return R.Right == 0 ? TRect{} : R;
}
