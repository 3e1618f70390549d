// The caption shading bitmap of a panel (noise, shades, bumps, brushed metal, radial light) and
// how a shaded caption band is put on the canvas (bitmap backgrounds, themed bar, caption shapes).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "controls/AdvPanel.h"
#include "platform/core/SystemFacts.h"
#include "platform/graphics/Themes.h"

namespace {

// Writes pixels of one intensity scale: the caption colour scaled by (Light - v) / 255, each
// channel keeping its low 8 bits.
struct TShadePainter {
  TCanvas* C;
  // The caption colour's channels, 0 to 255, and the light level, which the caller has cut to 8
  // bits.
  int R, G, B, Lt;
  // A channel of 200 with F = 128 gives 100. A negative F wraps instead of stopping at black: F =
  // -10 gives -7, which is stored as 249.
  TColor Scaled(int F) const {
    return RGB(static_cast<Byte>((R * F / 255) & 0xFF), static_cast<Byte>((G * F / 255) & 0xFF),
               static_cast<Byte>((B * F / 255) & 0xFF));
  }
  // A larger V means a darker pixel, because it is subtracted from the light.
  TColor Shade(int V) const { return Scaled(Lt - V); }
  void Set(int X, int Y, int V) const { C->SetPixels(X, Y, Shade(V)); }
  // A colour value holds blue in bits 16 to 23, above green and red.
  int BlueAt(int X, int Y) const { return (C->GetPixels(X, Y) >> 16) & 0xFF; }
};

int Cube(int S) { return S * S * S; }

// Diagonal light over what the bitmap holds already (white, or the metal streaks).
void DiagonalShade(const TShadePainter& P, int W, int H, int Spread) {
  for (int x = 0; x <= W; ++x)
    for (int y = 0; y <= H; ++y) {
      // Turns the existing pixel back into a V and adds a ramp along both axes. On white with
      // light 200 and spread 129, the top left corner gets t = -55 and a scale of 227; towards the
      // opposite corner t nears 203 and the scale 99. W and H must not be 0.
      int t = (P.Lt - P.BlueAt(x, y)) + (Spread * x) / W + (Spread * y) / H;
      P.Set(x, y, t / 2);
    }
}

// Clip regions are in device coordinates while drawing uses logical ones, so the region is shifted
// by the viewport origin; otherwise the clip would miss the band whenever that origin is not 0, 0.
// The caller must delete the region.
HRGN DeviceRoundRgn(TCanvas* C, int L, int T, int R, int B) {
  HRGN Rgn = CreateRoundRectRgn(L, T, R, B, 32, 32);
  TPoint Org{0, 0};
  GetViewportOrgEx(C, &Org);
  OffsetRgn(Rgn, Org.X, Org.Y);
  return Rgn;
}

HRGN DeviceRectRgn(TCanvas* C, int L, int T, int R, int B) {
  HRGN Rgn = CreateRectRgn(L, T, R, B);
  TPoint Org{0, 0};
  GetViewportOrgEx(C, &Org);
  OffsetRgn(Rgn, Org.X, Org.Y);
  return Rgn;
}

}  // namespace

// Renders the shading into ShadeBitmap_, which DrawCaptionBackground later copies through a clip.
// The band is panel width by caption height at the top, and caption height by panel height
// otherwise.
void TCustomAdvPanel::DrawCaptionShade() {
  bool Top = Caption_->GetPosition() == cpTop;
  int W = Top ? GetWidth() : Caption_->GetHeight();
  int H = Top ? Caption_->GetHeight() : GetHeight();
  // The formulas below divide by W and H, so an empty size is replaced by a small positive one.
  if (W <= 0) W = Top ? 100 : 20;
  if (H <= 0) H = Top ? 20 : 100;
  ShadeBitmap_->SetSize(W, H);
  // Noise and metal look different at every rebuild.
  Randomize();
  TCanvas* C = ShadeBitmap_->GetCanvas();
  C->GetBrush()->SetStyle(bsSolid);
  // The diagonal shade reads pixels back, so the bitmap needs a known colour first.
  C->GetBrush()->SetColor(clWhite);
  C->FillRect(Rect(0, 0, W, H));

  // System colours must be resolved to real RGB before their channels can be taken.
  TColor Col = ColorToRGB(Caption_->GetColor());
  TShadePainter P{C, GetRValue(Col), GetGValue(Col), GetBValue(Col), Caption_->GetShadeLight() & 0xFF};
  int Grain = Caption_->GetShadeGrain();
  TShadeType ST = Caption_->GetShadeType();
  auto Column = [&](int X, int V) {
    for (int y = 0; y <= H; ++y) P.Set(X, y, V);
  };
  auto Row = [&](int Y, int V) {
    for (int x = 0; x <= W; ++x) P.Set(x, Y, V);
  };
  // A cubic curve, flat in the middle and steep at the ends. With depth 120, S = -127 gives 11, 0
  // gives 128 and 128 gives 248.
  auto Bump = [](int S, int Depth) { return ((Cube(S) / 128 / 128) * Depth) / 128 + 128; };

  switch (ST) {
    case stNoise:
      // A grain of 64 gives values from 64 to 95, so a larger grain means stronger noise.
      for (int x = 0; x <= W; ++x)
        for (int y = 0; y <= H; ++y) P.Set(x, y, (Random(Grain) + 128) / 2);
      break;
    case stDiagShade:
      DiagonalShade(P, W, H, 129);
      break;
    case stHShade:
    case stHShadeInv:
      // The value falls from 123 at x = 0 to 4 at x = W. The inverse type mirrors the column and
      // keeps the formula.
      for (int x = 0; x <= W; ++x) Column(ST == stHShade ? x : W - x, (((W - x) * 239) / W + 8) / 2);
      break;
    case stVShade:
    case stVShadeInv:
      for (int y = 0; y <= H; ++y) Row(ST == stVShade ? y : H - y, ((239 * y) / H + 8) / 4);
      break;
    case stHBump:
      for (int x = 0; x <= W; ++x) Column(x, Bump(((W - x) * 255) / W - 127, 120) / 2);
      break;
    case stVBump:
      for (int y = 0; y <= H; ++y) Row(y, Bump((y * 255) / H - 127, 120) / 2);
      break;
    case stSoftBump:
      for (int x = 0; x <= W; ++x)
        for (int y = 0; y <= H; ++y) {
          int sy = (y * 255) / H - 127, sx = ((W - x) * 255) / W - 127;
          int c = ((Cube(sy) / 128 / 128 + Cube(sx) / 128 / 128) * 120) / 128 + 128;
          // The two curves add up and can leave the byte range: with both at 128 the sum is 368,
          // which is cut to 247.
          P.Set(x, y, std::clamp(c, 8, 247) / 2);
        }
      break;
    case stHardBump: {
      for (int y = 0; y <= H; ++y) Row(y, Bump((y * 255) / H - 127, 112) / 2);
      int r = std::min(W / 6, 16), q = (H * H) / 4;
      // Too small for the rounded ends: the vertical bump alone.
      if (r <= 0 || q <= 0) break;
      for (int x = 0; x <= W; ++x)
        for (int y = 0; y <= H; ++y) {
          int dy = y - H / 2, dx = x - W / 2;
          // e is how far the middle part reaches from the centre in this row, following a
          // parabola. For 120 by 20, r is 16 and q is 100, so e is 44 in the middle row and 60 at
          // the top. Pixels beyond it get the end shading.
          int e = (dy * dy * r) / q + (W / 2 - r);
          if (dx > e)
            P.Set(x, y, (((W - x) * 128) / r + 8) / 2);
          else if (dx + e < 0)
            P.Set(x, y, (247 - (x * 128) / r) / 2);
        }
      break;
    }
    case stLMetal:
    case stRMetal: {
      bool Right = ST == stRMetal;
      for (int k = 0; k < 251; ++k) {
        // Each streak runs diagonally both ways from a random point and is shorter than half the
        // smaller side.
        int px = Random(W), py = Random(H), n = Random(std::min(W, H) / 2), v = Random(40);
        for (int i = 0; i < n; ++i) {
          if (px - i > 0 && py + i < H) P.Set(Right ? px - i : px + i, py + i, v);
          if (px + i < W && py - i > 0) P.Set(Right ? px + i : px - i, py - i, v);
        }
      }
      // Must follow the streaks, because it reads them back and blends them with the light.
      DiagonalShade(P, W, H, 120);
      break;
    }
    case stIRadial:
    case stORadial: {
      int Rd = std::abs(W - H);
      // A square bitmap has no radius; fall off over the larger side instead.
      if (Rd == 0) Rd = std::max(W, H);
      int cx = W / 2, cy = H / 2;
      // Only one quarter is computed; the four writes mirror it around the centre.
      for (int x = 0; x <= cx; ++x)
        for (int y = 0; y <= cy; ++y) {
          double r = std::nearbyint(std::hypot(double(x - cx), double(y - cy)));
          // For 100 by 20, Rd is 80. stIRadial has full light in the centre and stORadial none;
          // both reach half at a distance of 40.
          double k = ST == stIRadial ? (Rd - r) / Rd : r / Rd;
          int f = static_cast<int>(std::nearbyint(k * P.Lt));
          TColor Px = P.Scaled(f);
          C->SetPixels(x, y, Px);
          C->SetPixels(W - x, H - y, Px);
          C->SetPixels(W - x, y, Px);
          C->SetPixels(x, H - y, Px);
        }
      break;
    }
    default:  // plain, themed and bitmap captions
      C->GetBrush()->SetColor(Caption_->GetColor());
      C->FillRect(Rect(0, 0, W, H));
      break;
  }
}

// Themed and bitmap captions are drawn and left early. The others get an outline for their shape,
// and then the bitmap from DrawCaptionShade inside a clip region.
void TCustomAdvPanel::DrawCaptionBackground(TCanvas* C, TRect Band) {
  TShadeType ST = Caption_->GetShadeType();
  bool Top = Caption_->GetPosition() == cpTop;
  int L = Band.Left, T = Band.Top, R = Band.Right, B = Band.Bottom;
  if (ST == stXPCaption) {
    if (Themed()) {
      HTHEME Theme = OpenThemeData(this, "WINDOW");
      DrawThemeBackground(Theme, C, 1, 1, Inflated(Band, 1), nullptr);
      CloseThemeData(Theme);
    }
    return;
  }
  if (ST == stBitmap || ST == stBitmapRStretch || ST == stBitmapLStretch) {
    TBitmap* Bg = Caption_->GetBackground();
    if (Bg->GetEmpty()) return;
    int bw = Bg->GetWidth(), bh = Bg->GetHeight();
    if (ST == stBitmapLStretch) {
      if (Top) {
        // The picture keeps its size at the right end and its first two columns are stretched over
        // the rest: a panel 300 wide with a picture of 100 leaves d = 200. A picture wider than
        // the panel gives 0.
        int d = std::max(0, GetWidth() - bw);
        C->Draw(L + d, T, Bg);
        C->CopyRect(Rect(0, T, d, B), Bg->GetCanvas(), Rect(0, 0, std::min(2, bw), bh));
      } else {
        int d = std::max(0, GetHeight() - bh);
        C->Draw(L, T, Bg);
        C->CopyRect(Rect(0, B - d, R, B), Bg->GetCanvas(), Rect(0, std::max(0, bh - 3), bw, bh));
      }
    } else if (ST == stBitmapRStretch) {
      if (Top) {
        C->Draw(L, T, Bg);
        // Mirror case: the picture stays at the left and its last three columns fill the rest.
        C->CopyRect(Rect(bw, T, R, B), Bg->GetCanvas(), Rect(std::max(0, bw - 3), 0, bw, bh));
      } else {
        C->Draw(L, B - bh, Bg);
        C->CopyRect(Rect(L, T, R, B - bh), Bg->GetCanvas(), Rect(0, 0, bw, std::min(3, bh)));
      }
    } else {
      C->StretchDraw(Band, Bg);
    }
    return;
  }

  C->GetPen()->SetWidth(1);
  auto Line = [C](int X1, int Y1, int X2, int Y2) {
    C->MoveTo(X1, Y1);
    C->LineTo(X2, Y2);
  };
  // The rounded outline: grey over the lower half, white over the upper half.
  auto RoundedHalves = [&] {
    int Mid = (B - T) / 2;
    // Each half is clipped on its own, and RestoreDC drops the clip before the next one; otherwise
    // the two regions would intersect.
    int Saved = SaveDC(C);
    HRGN Lower = DeviceRoundRgn(C, L, T + Mid, R, B);
    ExtSelectClipRgn(C, Lower, RGN_AND);
    C->GetPen()->SetColor(clGray);
    C->RoundRect(L, T, R, B, 32, 32);
    RestoreDC(C, Saved);
    DeleteObject(Lower);
    Saved = SaveDC(C);
    HRGN Upper = DeviceRoundRgn(C, L, T, R, B - Mid);
    ExtSelectClipRgn(C, Upper, RGN_AND);
    C->GetPen()->SetColor(clWhite);
    C->RoundRect(L, T, R, B, 32, 32);
    RestoreDC(C, Saved);
    DeleteObject(Upper);
  };
  auto InClient = [&](auto Draw) {
    int Saved = SaveDC(C);
    TRect CR = GetClientRect();
    IntersectClipRect(C, CR.Left, CR.Top, CR.Right, CR.Bottom);
    Draw();
    RestoreDC(C, Saved);
  };

  HRGN Clip = nullptr;
  switch (Caption_->GetShape()) {
    case csRectangle:
      if (!Caption_->GetFlat()) {
        C->GetPen()->SetColor(clGray);
        C->MoveTo(L, B - 1);
        C->LineTo(R - 1, B - 1);
        C->LineTo(R - 1, T);
        C->GetPen()->SetColor(clWhite);
        C->LineTo(L, T);
        C->LineTo(L, B - 1);
        // Moves inside the bevel just drawn, so the shading does not cover it.
        ++L, ++T, --R, --B;
      }
      Clip = DeviceRectRgn(C, L, T, R, B);
      break;
    case csRounded:
      RoundedHalves();
      InClient([&] {
        C->GetPen()->SetColor(clGray);
        Line(L + 16, B - 1, R - 16, B - 1);
      });
      // The lambdas hold L, T, R and B by reference, so the edges may change only after the
      // outline is drawn.
      T += 1;
      // One pixel short at the right and bottom, so the shading leaves the grey outline showing.
      Clip = DeviceRoundRgn(C, L, T, R - 1, B - 1);
      break;
    case csSemiRounded: {
      RoundedHalves();
      InClient([&] {
        C->GetPen()->SetColor(clWhite);
        C->MoveTo(L + (R - L) / 2, T);
        C->LineTo(L, T);
        C->LineTo(L, B - 1);
        C->GetPen()->SetColor(clGray);
        C->LineTo(R - 16, B - 1);
      });
      T += 1;
      L += 1;
      Clip = DeviceRoundRgn(C, L, T, R - 1, B - 1);
      // Adding a plain rectangle over the left half squares off the left corners and leaves the
      // right ones rounded.
      HRGN Square = DeviceRectRgn(C, L, T, R - (R - L) / 2, B - 1);
      CombineRgn(Clip, Clip, Square, RGN_OR);
      DeleteObject(Square);
      break;
    }
  }
  int Saved = SaveDC(C);
  // RGN_AND narrows the clip already in force instead of replacing it, so nothing is painted
  // outside the area the caller allowed.
  ExtSelectClipRgn(C, Clip, RGN_AND);
  if (!ShadeBitmap_->GetEmpty()) C->Draw(L, T, ShadeBitmap_.get());
  RestoreDC(C, Saved);
  DeleteObject(Clip);
}
