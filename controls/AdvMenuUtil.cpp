/*
 * Small stateless helpers that compute rectangles, take colours apart and put them together, and
 * build a rotated GDI font from an existing one.
 */
#include "controls/AdvMenuUtil.h"

#include "platform/core/Colors.h"

EInvalidPropertyIndex::EInvalidPropertyIndex(int Index)
    : Exception("Invalid property index " + std::to_string(Index) + ".") {}

// The right edge is the middle plus half of W, and must be computed while Left is still the old
// one. Left 10, Right 30 and W 8 give Right 24 and Left 16. A box wider than R sticks out on both
// sides.
void CenterRect(TRect& R, int W, int H) {
  R.Right = (R.Left + R.Right + W) / 2;
  R.Bottom = (R.Top + R.Bottom + H) / 2;
  R.Left = R.Right - W;
  R.Top = R.Bottom - H;
}

TRect BitmapRect(TBitmap* Bitmap) {
  if (!Bitmap) return TRect{0, 0, 0, 0};
  return TRect{0, 0, Bitmap->GetWidth(), Bitmap->GetHeight()};
}

// The top byte is dropped, so PackColor's Fourth does not come back.
void SplitColor(TColor Color, int& Red, int& Green, int& Blue) {
  auto C = static_cast<uint32_t>(ColorToRGB(Color));
  Red = static_cast<int>(C & 0xFF);
  Green = static_cast<int>((C >> 8) & 0xFF);
  Blue = static_cast<int>((C >> 16) & 0xFF);
}

// Values wrap instead of being clamped: 256 becomes 0 and -1 becomes 255.
TColor PackColor(int Red, int Green, int Blue, int Fourth) {
  // Narrowing to a colour byte keeps the low 8 bits.
  uint32_t V = (static_cast<uint32_t>(Red) & 0xFF) | ((static_cast<uint32_t>(Green) & 0xFF) << 8) |
               ((static_cast<uint32_t>(Blue) & 0xFF) << 16) | ((static_cast<uint32_t>(Fourth) & 0xFF) << 24);
  return static_cast<TColor>(V);
}

// Font must not be null.
HFONT CreateRotatedFont(TFont* Font, int Angle) {
  TLogFont L;
  L.lfHeight = Font->GetHeight();
  L.lfWidth = 0;
  // GDI counts escapement in tenths of a degree, so 90 becomes 900.
  L.lfEscapement = Angle * 10;
  L.lfOrientation = 0;
  TFontStyles S = Font->GetStyle();
  L.lfWeight = S.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  L.lfItalic = S.Contains(fsItalic) ? 1 : 0;
  L.lfUnderline = S.Contains(fsUnderline) ? 1 : 0;
  L.lfStrikeOut = S.Contains(fsStrikeOut) ? 1 : 0;
  L.lfCharSet = DEFAULT_CHARSET;
  L.lfFaceName = Font->GetName();
  L.lfOutPrecision = 0;
  L.lfClipPrecision = 0;
  L.lfQuality = 0;
  switch (Font->GetPitch()) {
    case fpVariable: L.lfPitchAndFamily = 2; break;
    case fpFixed: L.lfPitchAndFamily = 1; break;
    default: L.lfPitchAndFamily = 0; break;
  }
  return CreateFontIndirect(L);
}
