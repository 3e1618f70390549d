// The canvas: state, shapes, pixels, blits, regions and the device-context functions.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsInternal.h"

// ---------------------------------------------------------------------------------------------
// Pens and brushes

void TPen::SetColor(TColor Value) {
  if (Color_ == Value) return;
  Color_ = Value;
  Changed();
}
void TPen::SetWidth(Integer Value) {
  // Widths 0 and 1 both draw lines one pixel wide, so a negative width is treated as 0.
  if (Value < 0) Value = 0;
  if (Width_ == Value) return;
  Width_ = Value;
  Changed();
}
void TPen::SetStyle(TPenStyle Value) {
  if (Style_ == Value) return;
  Style_ = Value;
  Changed();
}
void TPen::SetMode(TPenMode Value) {
  if (Mode_ == Value) return;
  Mode_ = Value;
  Changed();
}
void TPen::Assign(TPersistent* Source) {
  if (auto* P = dynamic_cast<TPen*>(Source)) {
    Color_ = P->Color_;
    Width_ = P->Width_;
    Style_ = P->Style_;
    Mode_ = P->Mode_;
    // The four values are set directly, so a listener is told once and sees the pen complete.
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

// Giving a clear brush a colour also makes it solid, even when the colour is the one it already
// has; that is why the early return checks the style as well.
void TBrush::SetColor(TColor Value) {
  if (Color_ == Value && Style_ != bsClear) return;
  Color_ = Value;
  if (Style_ == bsClear) Style_ = bsSolid;
  Changed();
}
void TBrush::SetStyle(TBrushStyle Value) {
  if (Style_ == Value) return;
  Style_ = Value;
  Changed();
}
// Keeps the pointer without copying pixels, and Assign hands the same pointer on, so the bitmap
// must outlive the brushes that use it. A bitmap that is not empty takes precedence over colour
// and style when filling.
void TBrush::SetBitmap(TBitmap* Value) {
  Bitmap_ = Value;
  Changed();
}
void TBrush::Assign(TPersistent* Source) {
  if (auto* B = dynamic_cast<TBrush*>(Source)) {
    Color_ = B->Color_;
    Style_ = B->Style_;
    Bitmap_ = B->Bitmap_;
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

HBRUSH CreateSolidBrush(TColor Color) { return new TBrush(Color); }
// A stock brush is reported as deleted but kept, because GetSysColorBrush owns it and goes on
// handing it out. Other brushes are freed, and their pointer must not be used again.
bool DeleteObject(HBRUSH Brush) {
  if (!Brush) return false;
  for (Integer I = 0; I < SystemColorCount; ++I)
    if (Brush == GetSysColorBrush(I)) return true;  // stock brushes stay
  delete Brush;
  return true;
}
HBRUSH GetSysColorBrush(Integer Index) {
  // Built once, on the first call. Each brush holds a system colour reference, not a fixed RGB
  // value: index 5 gives 0xFF000005, which ColorToRGB resolves when something is drawn. The vector
  // keeps ownership.
  static std::vector<std::unique_ptr<TBrush>> Stock = [] {
    std::vector<std::unique_ptr<TBrush>> V;
    for (Integer I = 0; I < SystemColorCount; ++I)
      V.push_back(std::make_unique<TBrush>(static_cast<TColor>(0xFF000000u | static_cast<uint32_t>(I))));
    return V;
  }();
  if (Index < 0 || Index >= SystemColorCount) return nullptr;
  return Stock[Index].get();
}

// ---------------------------------------------------------------------------------------------
// Colour helpers

uint32_t ColorToPixel(TColor Color) {
  // A TColor has red in its low byte and a pixel has blue there, so the two outer bytes change
  // places: RGB(0x11, 0x22, 0x33) is 0x332211 and becomes 0xFF112233. The result is opaque.
  TColor C = ColorToRGB(Color);
  uint32_t V = static_cast<uint32_t>(C);
  return 0xFF000000u | ((V & 0xFF) << 16) | (V & 0xFF00) | ((V >> 16) & 0xFF);
}

// Drops alpha after undoing the premultiplication, so a translucent pixel reports its full colour.
TColor PixelToColor(uint32_t Pixel) {
  uint8_t A, R, G, B;
  gfx::Unpremultiply(Pixel, A, R, G, B);
  return RGB(R, G, B);
}

void SetCairoColor(cairo_t* Cr, TColor Color) {
  TColor C = ColorToRGB(Color);
  cairo_set_source_rgb(Cr, GetRValue(C) / 255.0, GetGValue(C) / 255.0, GetBValue(C) / 255.0);
}

// Percent is the share of C1, limited to 0 to 100. At 25, channels 200 and 100 give (200 * 25 +
// 100 * 75) / 100 = 125; the division rounds down.
TColor BlendColor(TColor C1, TColor C2, Integer Percent) {
  Percent = std::clamp(Percent, 0, 100);
  TColor A = ColorToRGB(C1), B = ColorToRGB(C2);
  auto Mix = [&](int X, int Y) { return (X * Percent + Y * (100 - Percent)) / 100; };
  return RGB(Mix(GetRValue(A), GetRValue(B)), Mix(GetGValue(A), GetGValue(B)), Mix(GetBValue(A), GetBValue(B)));
}

// Positive values move the colour towards white, negative ones towards black. A channel of 100
// becomes 177 at 50 and 50 at -50.
TColor ShadeColor(TColor C, Integer Percent) {
  if (Percent >= 0) return BlendColor(clWhite, C, std::min(Percent, 100));
  return BlendColor(clBlack, C, std::min(-Percent, 100));
}

namespace gfx {

// Scales the channels by alpha, as cairo's ARGB32 requires; adding 127 rounds to the nearest
// value. For alpha 128, a channel of 200 gives (25600 + 127) / 255 = 100.
uint32_t Premultiply(uint8_t A, uint8_t R, uint8_t G, uint8_t B) {
  if (A == 255) return 0xFF000000u | (uint32_t(R) << 16) | (uint32_t(G) << 8) | B;
  auto M = [A](uint8_t V) { return uint32_t((V * A + 127) / 255); };
  return (uint32_t(A) << 24) | (M(R) << 16) | (M(G) << 8) | M(B);
}

void Unpremultiply(uint32_t P, uint8_t& A, uint8_t& R, uint8_t& G, uint8_t& B) {
  A = P >> 24;
  R = (P >> 16) & 0xFF;
  G = (P >> 8) & 0xFF;
  B = P & 0xFF;
  // At alpha 255 the channels are already right, and at 0 there is nothing to divide by, so they
  // are returned as stored.
  if (A == 255 || A == 0) return;
  // The limit covers channels stored larger than their alpha. Precision is lost on the way: 200 at
  // alpha 128 is stored as 100 and comes back as 199.
  auto U = [A](uint8_t V) { return uint8_t(std::min(255, (V * 255 + A / 2) / A)); };
  R = U(R);
  G = U(G);
  B = U(B);
}

// Brackets direct pixel work: the constructor flushes cairo's pending drawing and the destructor
// marks the surface dirty. End its scope before cairo uses the surface again, or cairo may work
// from stale contents.
TPixelAccess::TPixelAccess(cairo_surface_t* S) : Surface(S) {
  if (!S) return;
  cairo_surface_flush(S);
  Data = cairo_image_surface_get_data(S);
  Stride = cairo_image_surface_get_stride(S);
  Width = cairo_image_surface_get_width(S);
  Height = cairo_image_surface_get_height(S);
}
TPixelAccess::~TPixelAccess() {
  if (Surface) cairo_surface_mark_dirty(Surface);
}

// Combines pen P with destination D bit by bit. The inversions flip the alpha byte too, so the
// result is cut to 24 bits and made opaque. XOR of green 0xFF00FF00 with white gives magenta,
// 0xFFFF00FF.
uint32_t Rop2(TPenMode Mode, uint32_t D, uint32_t P) {
  uint32_t R;
  switch (Mode) {
    case pmBlack: R = 0; break;
    case pmWhite: R = 0xFFFFFF; break;
    case pmNop: R = D; break;
    case pmNot: R = ~D; break;
    case pmCopy: R = P; break;
    case pmNotCopy: R = ~P; break;
    case pmMergePenNot: R = P | ~D; break;
    case pmMaskPenNot: R = P & ~D; break;
    case pmMergeNotPen: R = ~P | D; break;
    case pmMaskNotPen: R = ~P & D; break;
    case pmMerge: R = P | D; break;
    case pmNotMerge: R = ~(P | D); break;
    case pmMask: R = P & D; break;
    case pmNotMask: R = ~(P & D); break;
    case pmXor: R = P ^ D; break;
    case pmNotXor: R = ~(P ^ D); break;
    default: R = P; break;
  }
  return 0xFF000000u | (R & 0xFFFFFF);
}

// The three-operand form for copies: S is the source pixel, P the brush colour and D the
// destination. Codes not listed count as a plain source copy, and the result is opaque.
uint32_t Rop3(TCopyMode Mode, uint32_t D, uint32_t S, uint32_t P) {
  uint32_t R;
  switch (Mode) {
    case cmBlackness: R = 0; break;
    case cmWhiteness: R = 0xFFFFFF; break;
    case cmDstInvert: R = ~D; break;
    case cmMergeCopy: R = S & P; break;
    case cmMergePaint: R = ~S | D; break;
    case cmNotSrcCopy: R = ~S; break;
    case cmNotSrcErase: R = ~(S | D); break;
    case cmPatCopy: R = P; break;
    case cmPatInvert: R = P ^ D; break;
    case cmPatPaint: R = P | ~S | D; break;
    case cmSrcAnd: R = S & D; break;
    case cmSrcErase: R = S & ~D; break;
    case cmSrcInvert: R = S ^ D; break;
    case cmSrcPaint: R = S | D; break;
    default: R = S; break;
  }
  return 0xFF000000u | (R & 0xFFFFFF);
}

bool IsVisible(TCanvas* C, Integer X, Integer Y) {
  for (const TRect& R : C->VisibleRects())
    if (X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom) return true;
  return false;
}

static TRect Intersect(const TRect& A, const TRect& B) {
  TRect R{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right), std::min(A.Bottom, B.Bottom)};
  // Rectangles that do not meet give an empty result instead of an inverted one: 0..10 with 20..30
  // yields left 20 and right 20, so width tests and loops need no special case.
  if (R.Right < R.Left) R.Right = R.Left;
  if (R.Bottom < R.Top) R.Bottom = R.Top;
  return R;
}

// Applies the pen to single surface pixels. The visible rectangles lie inside the surface, so
// passing that test also makes the memory access valid. A point listed twice is combined twice,
// which cancels out under pmXor, so callers avoid duplicates.
void PlotPixels(TCanvas* C, const std::vector<TPoint>& Points, TColor Color, TPenMode Mode) {
  if (!C->GetSurface() || Points.empty() || Mode == pmNop) return;
  const auto& Vis = C->VisibleRects();
  if (Vis.empty()) return;
  uint32_t Pen = ColorToPixel(Color);
  TPixelAccess PA(C->GetSurface());
  for (const TPoint& P : Points) {
    bool In = false;
    for (const TRect& R : Vis)
      if (P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom) {
        In = true;
        break;
      }
    if (!In) continue;
    uint32_t* Px = PA.Row(P.Y) + P.X;
    *Px = Mode == pmCopy ? Pen : Rop2(Mode, *Px, Pen);
  }
}

// True means the request is done, even if nothing was visible or the mode draws nothing. False
// means nothing was drawn and the caller must use a path. Boxes are in surface pixels; where they
// overlap, modes that read the destination act twice.
bool FillBoxesRop(TCanvas* C, const TRect* Boxes, size_t N, TColor Color, TPenMode Mode) {
  cairo_surface_t* S = C->GetSurface();
  if (!S || cairo_surface_get_type(S) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  const cairo_format_t F = cairo_image_surface_get_format(S);
  if (F != CAIRO_FORMAT_ARGB32 && F != CAIRO_FORMAT_RGB24) return false;
  if (Mode == pmNop) return true;
  const auto& Vis = C->VisibleRects();
  if (Vis.empty()) return true;
  const uint32_t Pen = ColorToPixel(Color);
  // These modes ignore what is under the pen.
  const bool Constant = Mode == pmCopy || Mode == pmNotCopy || Mode == pmBlack || Mode == pmWhite;
  // Any destination value would do for the constant modes, so 0 is passed and whole rows are
  // filled with the one result.
  const uint32_t Fill = Rop2(Mode, 0, Pen);
  TPixelAccess PA(S);
  for (size_t I = 0; I < N; ++I)
    for (const TRect& V : Vis) {
      const TRect R = Intersect(V, Boxes[I]);
      if (R.Right <= R.Left) continue;
      for (Integer Y = R.Top; Y < R.Bottom; ++Y) {
        uint32_t* Row = PA.Row(Y);
        if (Constant) {
          std::fill(Row + R.Left, Row + R.Right, Fill);
        } else {
          for (Integer X = R.Left; X < R.Right; ++X) Row[X] = Rop2(Mode, Row[X], Pen);
        }
      }
    }
  return true;
}

// A shortcut for solid brushes, with the same meaning of true and false as FillBoxesRop. A bitmap
// or hatch returns false and needs FillPathBrush; a clear brush returns true, as there is nothing
// to draw.
bool FillBoxesBrush(TCanvas* C, const TRect* Boxes, size_t N, TPenMode Mode) {
  TBrush* B = C->GetBrush();
  if (B->GetBitmap() && !B->GetBitmap()->GetEmpty()) return false;
  if (B->GetStyle() == bsClear) return true;
  if (B->GetStyle() != bsSolid) return false;
  return FillBoxesRop(C, Boxes, N, B->GetColor(), Mode);
}

// Applies Mode through an A8 mask of the path.
static void MaskedRop(TCanvas* C, const std::function<void(cairo_t*)>& Build, cairo_fill_rule_t Rule, bool Stroke,
                      const std::function<uint32_t(uint32_t, Integer, Integer)>& Op) {
  // Build runs twice, first on the canvas context to measure and then on the mask, so it must give
  // the same path both times and set what it needs, such as the line width, on the context it
  // receives.
  cairo_t* Cr = C->CairoContext();
  if (!Cr) return;
  cairo_new_path(Cr);
  Build(Cr);
  double X1, Y1, X2, Y2;
  cairo_set_fill_rule(Cr, Rule);
  if (Stroke) cairo_stroke_extents(Cr, &X1, &Y1, &X2, &Y2);
  else cairo_fill_extents(Cr, &X1, &Y1, &X2, &Y2);
  cairo_new_path(Cr);
  // Rounded outwards, so that pixels the path covers in part are inside the mask.
  TRect Box{static_cast<Integer>(std::floor(X1)), static_cast<Integer>(std::floor(Y1)),
            static_cast<Integer>(std::ceil(X2)), static_cast<Integer>(std::ceil(Y2))};
  TRect Ext{0, 0, cairo_image_surface_get_width(C->GetSurface()), cairo_image_surface_get_height(C->GetSurface())};
  Box = Intersect(Box, Ext);
  if (Box.Width() <= 0 || Box.Height() <= 0) return;
  cairo_surface_t* Mask = cairo_image_surface_create(CAIRO_FORMAT_A8, Box.Width(), Box.Height());
  cairo_t* M = cairo_create(Mask);
  // Shifts the path so that the corner of Box lands on the mask's first pixel. The mask is then no
  // larger than the visible extent of the shape.
  cairo_translate(M, -Box.Left, -Box.Top);
  cairo_set_antialias(M, CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(M, Rule);
  Build(M);
  if (Stroke) cairo_stroke(M);
  else cairo_fill(M);
  cairo_destroy(M);
  cairo_surface_flush(Mask);
  unsigned char* MD = cairo_image_surface_get_data(Mask);
  int MS = cairo_image_surface_get_stride(Mask);
  {
    TPixelAccess PA(C->GetSurface());
    for (const TRect& V : C->VisibleRects()) {
      TRect R = Intersect(V, Box);
      for (Integer Y = R.Top; Y < R.Bottom; ++Y) {
        uint32_t* Row = PA.Row(Y);
        // Offset by Box.Left so that the surface column X indexes the mask row directly. R lies
        // inside Box, so the index stays within the row.
        const unsigned char* MRow = MD + (Y - Box.Top) * MS - Box.Left;
        for (Integer X = R.Left; X < R.Right; ++X)
          if (MRow[X] >= 128) Row[X] = Op(Row[X], X, Y);
      }
    }
  }
  cairo_surface_destroy(Mask);
}

void FillPathRop(TCanvas* C, const std::function<void(cairo_t*)>& Build, TColor Color, TPenMode Mode,
                 cairo_fill_rule_t Rule, bool Stroke) {
  if (Mode == pmNop) return;
  cairo_t* Cr = C->CairoContext();
  if (!Cr) return;
  // Modes whose result does not depend on the destination come down to one colour, which cairo can
  // paint itself. clNone marks the others, which have to read each pixel through MaskedRop.
  TColor Direct = clNone;
  if (Mode == pmCopy) Direct = Color;
  else if (Mode == pmBlack) Direct = clBlack;
  else if (Mode == pmWhite) Direct = clWhite;
  else if (Mode == pmNotCopy) {
    // Inverts each channel of the pixel form and puts it back in RGB order: red 0xFFFF0000 gives
    // RGB(0, 255, 255).
    uint32_t P = ColorToPixel(Color);
    Direct = RGB(~(P >> 16) & 0xFF, ~(P >> 8) & 0xFF, ~P & 0xFF);
  }
  if (Direct != clNone) {
    cairo_new_path(Cr);
    Build(Cr);
    cairo_set_fill_rule(Cr, Rule);
    SetCairoColor(Cr, Direct);
    cairo_set_operator(Cr, CAIRO_OPERATOR_SOURCE);
    if (Stroke) cairo_stroke(Cr);
    else cairo_fill(Cr);
    // The context is cached and shared, and FillPathBrush relies on the OVER operator to leave
    // clear hatch gaps unpainted, so it must be put back.
    cairo_set_operator(Cr, CAIRO_OPERATOR_OVER);
    return;
  }
  uint32_t Pen = ColorToPixel(Color);
  MaskedRop(C, Build, Rule, Stroke, [&](uint32_t D, Integer, Integer) { return Rop2(Mode, D, Pen); });
}

// An 8x8 hatch pattern in the brush colour; the gaps are the background colour when the
// background is opaque.
static cairo_pattern_t* HatchPattern(TCanvas* C, TBrushStyle Style, TColor Color) {
  cairo_surface_t* S = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  {
    TPixelAccess PA(S);
    uint32_t Fg = ColorToPixel(Color);
    // A pixel of 0 is fully clear, so with a transparent background the old contents show through
    // the gaps.
    uint32_t Bg = C->BkMode == OPAQUE ? ColorToPixel(C->BkColor) : 0;
    for (int Y = 0; Y < 8; ++Y)
      for (int X = 0; X < 8; ++X) {
        bool On = false;
        switch (Style) {
          case bsHorizontal: On = Y == 7; break;
          case bsVertical: On = X == 7; break;
          case bsFDiagonal: On = X == Y; break;
          case bsBDiagonal: On = X == 7 - Y; break;
          case bsCross: On = X == 7 || Y == 7; break;
          case bsDiagCross: On = X == Y || X == 7 - Y; break;
          default: On = true; break;
        }
        PA.Row(Y)[X] = On ? Fg : Bg;
      }
  }
  cairo_pattern_t* P = cairo_pattern_create_for_surface(S);
  // The pattern holds its own reference to the surface, so ours can go now. The caller must
  // destroy the returned pattern.
  cairo_surface_destroy(S);
  // The tile repeats from the surface's origin, not from the shape's corner, so hatches of
  // neighbouring shapes line up.
  cairo_pattern_set_extend(P, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(P, CAIRO_FILTER_NEAREST);
  return P;
}

// A bitmap is tried first, then a solid colour, then a hatch. Mode is passed on for the solid
// colour alone; bitmap and hatch are painted straight over the destination.
void FillPathBrush(TCanvas* C, const std::function<void(cairo_t*)>& Build, TPenMode Mode, cairo_fill_rule_t Rule) {
  TBrush* B = C->GetBrush();
  if (B->GetStyle() == bsClear && !B->GetBitmap()) return;
  if (B->GetBitmap() && !B->GetBitmap()->GetEmpty()) {
    cairo_t* Cr = C->CairoContext();
    if (!Cr) return;
    cairo_new_path(Cr);
    Build(Cr);
    cairo_set_fill_rule(Cr, Rule);
    cairo_pattern_t* P = cairo_pattern_create_for_surface(B->GetBitmap()->GetSurface());
    cairo_pattern_set_extend(P, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(P, CAIRO_FILTER_NEAREST);
    cairo_set_source(Cr, P);
    cairo_fill(Cr);
    cairo_pattern_destroy(P);
    return;
  }
  if (B->GetStyle() == bsSolid) {
    FillPathRop(C, Build, B->GetColor(), Mode, Rule);
    return;
  }
  cairo_t* Cr = C->CairoContext();
  if (!Cr) return;
  cairo_new_path(Cr);
  Build(Cr);
  cairo_set_fill_rule(Cr, Rule);
  cairo_pattern_t* P = HatchPattern(C, B->GetStyle(), B->GetColor());
  cairo_set_source(Cr, P);
  cairo_fill(Cr);
  cairo_pattern_destroy(P);
}

// Copies SrcRect to Dest, both in surface pixels, stretching where the sizes differ. A plain copy
// is left to cairo; other modes are worked out pixel by pixel. Alpha matters to the plain copy
// only, where it chooses blending over replacing.
void Blit(TCanvas* C, const TRect& Dest, cairo_surface_t* Src, const TRect& SrcRect, TCopyMode Mode, bool Alpha) {
  cairo_t* Cr = C->CairoContext();
  if (!Cr || !Src || Dest.Width() == 0 || Dest.Height() == 0 || SrcRect.Width() == 0 || SrcRect.Height() == 0) return;
  // Mirrored rectangles are normalised; a negative extent flips the image.
  double SX = double(SrcRect.Width()) / Dest.Width();
  // Source pixels per destination pixel. Ten source pixels onto a Dest from 30 to 10 give SX =
  // -0.5 and a scale of -2 starting at 30, so source column 0 lands at 30 and column 10 at 10.
  double SY = double(SrcRect.Height()) / Dest.Height();
  if (Mode == cmSrcCopy) {
    // The clip, matrix and operator set here belong to the shared context, so the save and restore
    // pair has to enclose them.
    cairo_save(Cr);
    cairo_rectangle(Cr, std::min(Dest.Left, Dest.Right), std::min(Dest.Top, Dest.Bottom), std::abs(Dest.Width()),
                    std::abs(Dest.Height()));
    cairo_clip(Cr);
    cairo_translate(Cr, Dest.Left, Dest.Top);
    cairo_scale(Cr, 1.0 / SX, 1.0 / SY);
    cairo_set_source_surface(Cr, Src, -SrcRect.Left, -SrcRect.Top);
    cairo_pattern_set_filter(cairo_get_source(Cr), CAIRO_FILTER_NEAREST);
    // Sampling just past the edge repeats the border pixel; without it the rim of a stretched
    // image could pick up clear pixels.
    cairo_pattern_set_extend(cairo_get_source(Cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(Cr, Alpha ? CAIRO_OPERATOR_OVER : CAIRO_OPERATOR_SOURCE);
    cairo_paint(Cr);
    cairo_restore(Cr);
    return;
  }
  // Other raster operations work on pixels, of a copy (the source may be this surface) of the
  // part of the source rectangle on the source surface; the rest reads as clear. A source
  // rectangle far larger than its surface then costs no more than the surface.
  const TRect SN{std::min(SrcRect.Left, SrcRect.Right), std::min(SrcRect.Top, SrcRect.Bottom),
                 std::max(SrcRect.Left, SrcRect.Right), std::max(SrcRect.Top, SrcRect.Bottom)};
  const TRect On = Intersect(SN, {0, 0, cairo_image_surface_get_width(Src), cairo_image_surface_get_height(Src)});
  cairo_surface_t* Copy =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(0, On.Width()), std::max(0, On.Height()));
  cairo_t* T = cairo_create(Copy);
  cairo_set_source_surface(T, Src, -On.Left, -On.Top);
  cairo_set_operator(T, CAIRO_OPERATOR_SOURCE);
  cairo_paint(T);
  cairo_destroy(T);
  cairo_surface_flush(Copy);
  unsigned char* SD = cairo_image_surface_get_data(Copy);
  int SS = cairo_image_surface_get_stride(Copy);
  const int SW = SN.Width(), SH = SN.Height();
  // The brush counts as its plain colour in these operations; its style and bitmap are not used.
  uint32_t Pat = ColorToPixel(C->GetBrush()->GetColor());
  TRect D{std::min(Dest.Left, Dest.Right), std::min(Dest.Top, Dest.Bottom), std::max(Dest.Left, Dest.Right),
          std::max(Dest.Top, Dest.Bottom)};
  {
    TPixelAccess PA(C->GetSurface());
    for (const TRect& V : C->VisibleRects()) {
      TRect R = Intersect(V, D);
      for (Integer Y = R.Top; Y < R.Bottom; ++Y) {
        // Samples at the centre of the destination pixel. Two source rows stretched to four give
        // 0.25, 0.75, 1.25 and 1.75; the clamp at SH - 1 limits the last two to 1, so the rows
        // used are 0, 0, 1, 1.
        const int SYI = SN.Top + static_cast<int>(std::clamp((Y - D.Top + 0.5) * std::abs(SY), 0.0, SH - 1.0));
        const bool RowOn = SYI >= On.Top && SYI < On.Bottom;
        const uint32_t* SRow = RowOn ? reinterpret_cast<const uint32_t*>(SD + ptrdiff_t(SYI - On.Top) * SS) : nullptr;
        uint32_t* Row = PA.Row(Y);
        for (Integer X = R.Left; X < R.Right; ++X) {
          const int SXI = SN.Left + static_cast<int>(std::clamp((X - D.Left + 0.5) * std::abs(SX), 0.0, SW - 1.0));
          const uint32_t P = RowOn && SXI >= On.Left && SXI < On.Right ? SRow[SXI - On.Left] : 0;
          Row[X] = Rop3(Mode, Row[X], P, Pat);
        }
      }
    }
  }
  cairo_surface_destroy(Copy);
}

}  // namespace gfx

using namespace gfx;

// ---------------------------------------------------------------------------------------------
// Regions

namespace {
cairo_region_t* Reg(void* P) { return static_cast<cairo_region_t*>(P); }
// A region's rectangle, held within the device range (see Device), where its far sides and
// widths are Integers.
cairo_rectangle_int_t CR(const TRect& R) {
  const TRect D = Device(R, {0, 0});
  // An inverted rectangle becomes an empty one, since a negative width must not reach cairo.
  return {D.Left, D.Top, std::max(0, D.Right - D.Left), std::max(0, D.Bottom - D.Top)};
}
}  // namespace

// Each TRegion owns its cairo region. Copies are deep, so changing one does not affect another.
TRegion::TRegion() : Region_(cairo_region_create()) {}
TRegion::TRegion(const TRect& R) {
  cairo_rectangle_int_t C = CR(R);
  Region_ = cairo_region_create_rectangle(&C);
}
TRegion::TRegion(const TRegion& Other) : Region_(cairo_region_copy(Reg(Other.Region_))) {}
TRegion& TRegion::operator=(const TRegion& Other) {
  // The old region is destroyed before the other is copied, so without this check a
  // self-assignment would copy freed memory.
  if (this != &Other) {
    cairo_region_destroy(Reg(Region_));
    Region_ = cairo_region_copy(Reg(Other.Region_));
  }
  return *this;
}
TRegion::~TRegion() { cairo_region_destroy(Reg(Region_)); }
bool TRegion::IsEmpty() const { return cairo_region_is_empty(Reg(Region_)); }
TRect TRegion::Extents() const {
  cairo_rectangle_int_t E;
  cairo_region_get_extents(Reg(Region_), &E);
  // Right and bottom are exclusive, as in other rectangles here: x 2 with width 3 gives 2 to 5.
  return {E.x, E.y, E.x + E.width, E.y + E.height};
}
bool TRegion::Contains(Integer X, Integer Y) const { return cairo_region_contains_point(Reg(Region_), X, Y); }
// The rectangles do not overlap, which the pixel loops over visible rectangles rely on to touch
// each pixel once.
std::vector<TRect> TRegion::Rects() const {
  std::vector<TRect> V;
  int N = cairo_region_num_rectangles(Reg(Region_));
  V.reserve(N);
  for (int I = 0; I < N; ++I) {
    cairo_rectangle_int_t E;
    cairo_region_get_rectangle(Reg(Region_), I, &E);
    V.push_back({E.x, E.y, E.x + E.width, E.y + E.height});
  }
  return V;
}
void TRegion::Clear() {
  cairo_region_destroy(Reg(Region_));
  Region_ = cairo_region_create();
}
void TRegion::UnionRect(const TRect& R) {
  cairo_rectangle_int_t C = CR(R);
  cairo_region_union_rectangle(Reg(Region_), &C);
}
void TRegion::IntersectRect(const TRect& R) {
  cairo_rectangle_int_t C = CR(R);
  cairo_region_intersect_rectangle(Reg(Region_), &C);
}
void TRegion::SubtractRect(const TRect& R) {
  cairo_rectangle_int_t C = CR(R);
  cairo_region_subtract_rectangle(Reg(Region_), &C);
}
void TRegion::Union(const TRegion& R) { cairo_region_union(Reg(Region_), Reg(R.Region_)); }
void TRegion::Intersect(const TRegion& R) { cairo_region_intersect(Reg(Region_), Reg(R.Region_)); }
void TRegion::Subtract(const TRegion& R) { cairo_region_subtract(Reg(Region_), Reg(R.Region_)); }
void TRegion::Xor(const TRegion& R) { cairo_region_xor(Reg(Region_), Reg(R.Region_)); }
void TRegion::Offset(Integer DX, Integer DY) { cairo_region_translate(Reg(Region_), DX, DY); }
bool TRegion::Equals(const TRegion& R) const { return cairo_region_equal(Reg(Region_), Reg(R.Region_)); }

namespace {

// Translates a region into the result code of the region functions: none, empty, one rectangle, or
// several.
Integer Kind(const TRegion* R) {
  if (!R) return RGN_ERROR;
  if (R->IsEmpty()) return NULLREGION;
  return cairo_region_num_rectangles(static_cast<cairo_region_t*>(R->Native())) == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The pixels a path covers (sampled at pixel centres), as a region.
HRGN PathRegion(const TRect& Box, const std::function<void(cairo_t*)>& Build) {
  // Draws the path into a mask the size of Box and gathers the covered pixels row by row. An empty
  // Box gives an empty region, not null, and the caller owns the result.
  HRGN Rgn = new TRegion();
  if (Box.Width() <= 0 || Box.Height() <= 0) return Rgn;
  cairo_surface_t* Mask = cairo_image_surface_create(CAIRO_FORMAT_A8, Box.Width(), Box.Height());
  cairo_t* M = cairo_create(Mask);
  cairo_translate(M, -Box.Left, -Box.Top);
  cairo_set_antialias(M, CAIRO_ANTIALIAS_NONE);
  Build(M);
  cairo_fill(M);
  cairo_destroy(M);
  cairo_surface_flush(Mask);
  unsigned char* D = cairo_image_surface_get_data(Mask);
  int S = cairo_image_surface_get_stride(Mask);
  for (Integer Y = 0; Y < Box.Height(); ++Y) {
    Integer X = 0;
    // Finds the runs in a row. Bytes 0, 255, 255, 0, 255 add the spans 1 to 3 and 4 to 5; the
    // union merges rows with equal spans into larger rectangles.
    while (X < Box.Width()) {
      while (X < Box.Width() && D[Y * S + X] < 128) ++X;
      Integer X0 = X;
      while (X < Box.Width() && D[Y * S + X] >= 128) ++X;
      if (X > X0) Rgn->UnionRect({Box.Left + X0, Box.Top + Y, Box.Left + X, Box.Top + Y + 1});
    }
  }
  cairo_surface_destroy(Mask);
  return Rgn;
}

void RoundRectPath(cairo_t* Cr, double X1, double Y1, double X2, double Y2, double W, double H) {
  // W and H are full corner diameters, limited so that opposite corners cannot overlap: in a box
  // 10 wide, a W of 30 gives a radius of 5.
  double RX = std::min(W / 2, (X2 - X1) / 2), RY = std::min(H / 2, (Y2 - Y1) / 2);
  if (RX <= 0 || RY <= 0) {
    cairo_rectangle(Cr, X1, Y1, X2 - X1, Y2 - Y1);
    return;
  }
  cairo_new_sub_path(Cr);
  // The scale applies only while the arc's points are added, so a unit circle becomes an
  // elliptical corner without changing later path steps. The corners go clockwise from the top
  // right, and cairo joins them with straight edges.
  auto Corner = [&](double CX, double CY, double A1, double A2) {
    cairo_save(Cr);
    cairo_translate(Cr, CX, CY);
    cairo_scale(Cr, RX, RY);
    cairo_arc(Cr, 0, 0, 1, A1, A2);
    cairo_restore(Cr);
  };
  Corner(X2 - RX, Y1 + RY, -M_PI / 2, 0);
  Corner(X2 - RX, Y2 - RY, 0, M_PI / 2);
  Corner(X1 + RX, Y2 - RY, M_PI / 2, M_PI);
  Corner(X1 + RX, Y1 + RY, M_PI, 3 * M_PI / 2);
  cairo_close_path(Cr);
}

void EllipsePath(cairo_t* Cr, double X1, double Y1, double X2, double Y2) {
  // An empty box adds nothing. A scale of zero would put the cairo context into an error state,
  // and later drawing on it would be lost.
  if (X2 - X1 <= 0 || Y2 - Y1 <= 0) return;
  cairo_new_sub_path(Cr);
  cairo_save(Cr);
  cairo_translate(Cr, (X1 + X2) / 2, (Y1 + Y2) / 2);
  cairo_scale(Cr, (X2 - X1) / 2, (Y2 - Y1) / 2);
  cairo_arc(Cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(Cr);
  cairo_close_path(Cr);
}

TRect Normalized(Integer X1, Integer Y1, Integer X2, Integer Y2) {
  return {std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2), std::max(Y1, Y2)};
}

}  // namespace

// The corners may come in any order. The caller owns the region and frees it with DeleteObject.
HRGN CreateRectRgn(Integer X1, Integer Y1, Integer X2, Integer Y2) { return new TRegion(Normalized(X1, Y1, X2, Y2)); }
HRGN CreateRectRgnIndirect(const TRect& R) { return CreateRectRgn(R.Left, R.Top, R.Right, R.Bottom); }
HRGN CreateRoundRectRgn(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer W, Integer H) {
  TRect B = Normalized(X1, Y1, X2, Y2);
  return PathRegion(B, [&](cairo_t* Cr) { RoundRectPath(Cr, B.Left, B.Top, B.Right, B.Bottom, W, H); });
}
HRGN CreateEllipticRgn(Integer X1, Integer Y1, Integer X2, Integer Y2) {
  TRect B = Normalized(X1, Y1, X2, Y2);
  return PathRegion(B, [&](cairo_t* Cr) { EllipsePath(Cr, B.Left, B.Top, B.Right, B.Bottom); });
}
HRGN CreatePolygonRgn(const TPoint* Points, Integer Count) {
  // Fewer than three points enclose nothing; the result is still a valid, empty region that has to
  // be freed.
  if (!Points || Count < 3) return new TRegion();
  TRect B{Points[0].X, Points[0].Y, Points[0].X, Points[0].Y};
  for (Integer I = 1; I < Count; ++I) {
    B.Left = std::min(B.Left, Points[I].X);
    B.Top = std::min(B.Top, Points[I].Y);
    B.Right = std::max(B.Right, Points[I].X);
    B.Bottom = std::max(B.Bottom, Points[I].Y);
  }
  return PathRegion(B, [&](cairo_t* Cr) {
    // Even-odd filling leaves areas that a self-crossing outline encloses twice outside the
    // region.
    cairo_set_fill_rule(Cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_move_to(Cr, Points[0].X, Points[0].Y);
    for (Integer I = 1; I < Count; ++I) cairo_line_to(Cr, Points[I].X, Points[I].Y);
    cairo_close_path(Cr);
  });
}
Integer CombineRgn(HRGN Dest, HRGN Src1, HRGN Src2, Integer Mode) {
  if (!Dest || !Src1 || (Mode != RGN_COPY && !Src2)) return RGN_ERROR;
  // Works on a copy, so Dest may be the same region as Src1 or Src2, and an unknown mode leaves
  // Dest unchanged. Src2 may be null for RGN_COPY alone.
  TRegion R(*Src1);
  switch (Mode) {
    case RGN_AND: R.Intersect(*Src2); break;
    case RGN_OR: R.Union(*Src2); break;
    case RGN_XOR: R.Xor(*Src2); break;
    case RGN_DIFF: R.Subtract(*Src2); break;
    case RGN_COPY: break;
    default: return RGN_ERROR;
  }
  *Dest = R;
  return Kind(Dest);
}
Integer OffsetRgn(HRGN Rgn, Integer DX, Integer DY) {
  if (!Rgn) return RGN_ERROR;
  Rgn->Offset(DX, DY);
  return Kind(Rgn);
}
Integer GetRgnBox(HRGN Rgn, TRect* R) {
  if (!Rgn) return RGN_ERROR;
  if (R) *R = Rgn->IsEmpty() ? TRect{} : Rgn->Extents();
  return Kind(Rgn);
}
bool PtInRegion(HRGN Rgn, Integer X, Integer Y) { return Rgn && Rgn->Contains(X, Y); }
bool RectInRegion(HRGN Rgn, const TRect& R) {
  if (!Rgn) return false;
  // The intersection is made on a copy, so the caller's region is not cut down by the question.
  TRegion T(*Rgn);
  T.IntersectRect(R);
  return !T.IsEmpty();
}
bool EqualRgn(HRGN A, HRGN B) { return A && B && A->Equals(*B); }
bool SetRectRgn(HRGN Rgn, Integer X1, Integer Y1, Integer X2, Integer Y2) {
  if (!Rgn) return false;
  *Rgn = TRegion(Normalized(X1, Y1, X2, Y2));
  return true;
}
bool DeleteObject(HRGN Rgn) {
  if (!Rgn) return false;
  delete Rgn;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Canvas state

struct TCanvas::TSavedState {
  std::unique_ptr<TRegion> Clip;
  TPoint WindowOrg, ViewportOrg;
  Integer BkMode;
  TColor BkColor, TextColor;
  Cardinal TextAlign;
};

TCanvas::TCanvas() { Init(); }
TCanvas::TCanvas(cairo_surface_t* Surface, TPoint Origin, const TRect* BaseClip) {
  Init();
  Attach(Surface, Origin, BaseClip);
}
TCanvas::TCanvas(cairo_t* Cr) {
  Init();
  Attach(Cr);
}

void TCanvas::Init() {
  Font_ = std::make_unique<TFont>();
  Pen_ = std::make_unique<TPen>();
  Brush_ = std::make_unique<TBrush>();
  // The handlers carry changes of font and brush into the canvas's text and background state, so
  // direct assignments to those fields last only until the next such change.
  Font_->OnChange = [this](TObject* S) { FontChanged(S); };
  Brush_->OnChange = [this](TObject* S) { BrushChanged(S); };
  TextColor = ColorToRGB(Font_->GetColor());
}

TCanvas::~TCanvas() {
  Detach();
  ReleaseLayout(Layout_, LayoutDesc_);
}

void TCanvas::BrushChanged(TObject*) {
  // A solid brush makes text and hatch gaps opaque in its colour; any other style is see-through.
  if (Brush_->GetStyle() == bsSolid) {
    BkColor = Brush_->GetColor();
    BkMode = OPAQUE;
  } else {
    // The complement of the brush colour: a hatch in red 0x0000FF gives 0xFFFF00. Since a brush
    // change overwrites BkColor and BkMode, opaque hatch gaps need SetBkMode after the brush has
    // been set up.
    BkColor = static_cast<TColor>(~static_cast<uint32_t>(ColorToRGB(Brush_->GetColor())) & 0xFFFFFF);
    BkMode = TRANSPARENT;
  }
  if (OnChange) OnChange(this);
}
void TCanvas::FontChanged(TObject*) {
  TextColor = Font_->GetColor();
  if (OnChange) OnChange(this);
}

// Binds the canvas to an image surface, with Origin and BaseClip in surface pixels. The old
// surface is let go first, so after a null or unsuitable surface the canvas is detached. A clip
// region set earlier stays in force.
void TCanvas::Attach(cairo_surface_t* Surface, TPoint Origin, const TRect* BaseClip) {
  Detach();
  if (!Surface) return;
  if (cairo_surface_get_type(Surface) != CAIRO_SURFACE_TYPE_IMAGE)
    throw EInvalidOperation("Canvas does not allow drawing");
  // The canvas takes its own reference, so the caller may drop the surface while the canvas still
  // draws on it.
  Surface_ = cairo_surface_reference(Surface);
  Origin_ = Origin;
  HasBaseClip_ = BaseClip != nullptr;
  if (BaseClip) BaseClip_ = *BaseClip;
  InvalidateVisible();
}

// Takes from the context its target surface, the place of its origin and the bounding box of its
// clip. Drawing then goes through the canvas's own context, so a scale or rotation set on Cr does
// not apply.
void TCanvas::Attach(cairo_t* Cr) {
  cairo_surface_t* Target = cairo_get_target(Cr);
  double X = 0, Y = 0;
  cairo_user_to_device(Cr, &X, &Y);
  double DX = 0, DY = 0;
  cairo_surface_get_device_offset(Target, &DX, &DY);
  X -= DX;
  Y -= DY;
  double CX1, CY1, CX2, CY2;
  cairo_clip_extents(Cr, &CX1, &CY1, &CX2, &CY2);
  cairo_user_to_device(Cr, &CX1, &CY1);
  cairo_user_to_device(Cr, &CX2, &CY2);
  // Rounded outwards to keep pixels the clip covers in part; min and max allow for a matrix that
  // flips an axis.
  TRect Clip{static_cast<Integer>(std::floor(std::min(CX1, CX2) - DX)),
             static_cast<Integer>(std::floor(std::min(CY1, CY2) - DY)),
             static_cast<Integer>(std::ceil(std::max(CX1, CX2) - DX)),
             static_cast<Integer>(std::ceil(std::max(CY1, CY2) - DY))};
  Attach(Target, {static_cast<Integer>(std::lround(X)), static_cast<Integer>(std::lround(Y))}, &Clip);
}

// Both pointers are cleared, so detaching again, as Attach and the destructor may do, is harmless.
void TCanvas::Detach() {
  if (Cr_) cairo_destroy(Cr_);
  Cr_ = nullptr;
  if (Surface_) cairo_surface_destroy(Surface_);
  Surface_ = nullptr;
  InvalidateVisible();
}

// Two caches depend on the surface, the origin and the clip: the visible rectangles and the clip
// of the cairo context. Code that changes one of those three must call this, or drawing goes on
// with the old clip.
void TCanvas::InvalidateVisible() {
  VisibleValid_ = false;
  CrClipValid_ = false;
}

TPoint TCanvas::DeviceOffset() const {
  // What is added to a logical coordinate to reach a surface pixel. With origin 10, viewport 5 and
  // window origin 100 it is -85, so logical 100 lands on pixel 15. The sum is taken in 64 bits and
  // saturated.
  return {SaturateInteger(int64_t(Origin_.X) + ViewportOrg.X - WindowOrg.X),
          SaturateInteger(int64_t(Origin_.Y) + ViewportOrg.Y - WindowOrg.Y)};
}

void TCanvas::SetClipRegion(const TRegion* Rgn) {
  // Copies the region, so the caller keeps its own. The copy is made before the old one is
  // released, which lets ClipMoved pass in the canvas's current clip.
  if (Rgn) Clip_ = std::make_unique<TRegion>(*Rgn);
  else Clip_.reset();
  InvalidateVisible();
}

// The rectangles that may be drawn on, in surface pixels: the surface, cut by the base clip and
// then by the clip region. The list is cached, and the reference holds until the clip, origin or
// surface changes.
const std::vector<TRect>& TCanvas::VisibleRects() {
  if (VisibleValid_) return Visible_;
  Visible_.clear();
  VisibleValid_ = true;
  if (!Surface_) return Visible_;
  TRect Ext{0, 0, cairo_image_surface_get_width(Surface_), cairo_image_surface_get_height(Surface_)};
  if (HasBaseClip_) Ext = gfx::Intersect(Ext, BaseClip_);
  if (Ext.Width() <= 0 || Ext.Height() <= 0) return Visible_;
  if (!Clip_) {
    Visible_.push_back(Ext);
    return Visible_;
  }
  TRegion R(*Clip_);
  // The clip region is relative to the attach origin, so only that is added; window and viewport
  // origins do not move it.
  R.Offset(Origin_.X, Origin_.Y);
  R.IntersectRect(Ext);
  Visible_ = R.Rects();
  return Visible_;
}

// Returns the shared context in surface pixels, with no matrix and no antialiasing. Setup is
// repeated only after InvalidateVisible. Callers have to undo what they change, since the next
// drawing call gets the same context.
cairo_t* TCanvas::CairoContext() {
  if (!Surface_) return nullptr;
  if (!Cr_) {
    Cr_ = cairo_create(Surface_);
    CrClipValid_ = false;
  }
  if (!CrClipValid_) {
    // cairo_clip can only narrow the current clip, so it must be reset before the new rectangles
    // apply.
    cairo_reset_clip(Cr_);
    cairo_identity_matrix(Cr_);
    cairo_new_path(Cr_);
    const auto& V = VisibleRects();
    for (const TRect& R : V) cairo_rectangle(Cr_, R.Left, R.Top, R.Width(), R.Height());
    if (V.empty()) cairo_rectangle(Cr_, 0, 0, 0, 0);
    cairo_clip(Cr_);
    cairo_set_antialias(Cr_, CAIRO_ANTIALIAS_NONE);
    CrClipValid_ = true;
  }
  return Cr_;
}

// The bounding box of the visible rectangles in logical units, or an empty rectangle when nothing
// is visible. With several rectangles, parts of the box may lie outside the clip.
TRect TCanvas::GetClipRect() const {
  auto* Self = const_cast<TCanvas*>(this);
  TPoint O = DeviceOffset();
  const auto& V = Self->VisibleRects();
  if (V.empty()) return {};
  TRect B = V[0];
  for (const TRect& R : V) {
    B.Left = std::min(B.Left, R.Left);
    B.Top = std::min(B.Top, R.Top);
    B.Right = std::max(B.Right, R.Right);
    B.Bottom = std::max(B.Bottom, R.Bottom);
  }
  return {SaturateInteger(int64_t(B.Left) - O.X), SaturateInteger(int64_t(B.Top) - O.Y),
          SaturateInteger(int64_t(B.Right) - O.X), SaturateInteger(int64_t(B.Bottom) - O.Y)};
}

// ---------------------------------------------------------------------------------------------
// Pixels

TColor TCanvas::GetPixels(Integer X, Integer Y) const {
  if (!Surface_) return clNone;
  X = Device(X, DeviceOffset().X);
  Y = Device(Y, DeviceOffset().Y);
  // Reading is limited by the surface alone; a pixel outside the clip can still be read.
  if (X < 0 || Y < 0 || X >= cairo_image_surface_get_width(Surface_) || Y >= cairo_image_surface_get_height(Surface_))
    return clNone;
  cairo_surface_flush(Surface_);
  const unsigned char* D = cairo_image_surface_get_data(Surface_);
  uint32_t P = reinterpret_cast<const uint32_t*>(D + Y * cairo_image_surface_get_stride(Surface_))[X];
  // The top byte of an RGB24 pixel is undefined, so it is set to opaque before PixelToColor would
  // divide by it.
  if (cairo_image_surface_get_format(Surface_) == CAIRO_FORMAT_RGB24) P |= 0xFF000000u;
  return PixelToColor(P);
}

void TCanvas::SetPixels(Integer X, Integer Y, TColor Value) {
  PlotPixels(this, {Device(TPoint{X, Y}, DeviceOffset())}, Value, pmCopy);
}

// ---------------------------------------------------------------------------------------------
// Lines

namespace {

// Dash patterns of cosmetic pens, in pixels on/off.
std::vector<int> DashPattern(TPenStyle S) {
  // Even positions are lengths drawn, odd ones are gaps. An empty list means an unbroken line,
  // which also serves psInsideFrame.
  switch (S) {
    case psDash: return {6, 2};
    case psDot: return {1, 1};
    case psDashDot: return {6, 2, 1, 2};
    case psDashDotDot: return {6, 2, 1, 2, 1, 2};
    default: return {};
  }
}

// Pixels of a line from A to B, the end point left out.
void LinePixels(TPoint A, TPoint B, std::vector<TPoint>& Out) {
  // Steps along the longer axis and moves sideways when the error falls below zero. From (0,0) to
  // (4,2) the error starts at 2 and the pixels are (0,0), (1,0), (2,1), (3,1). Equal points give
  // none.
  Integer DX = std::abs(B.X - A.X), DY = std::abs(B.Y - A.Y);
  Integer SX = A.X < B.X ? 1 : -1, SY = A.Y < B.Y ? 1 : -1;
  Integer X = A.X, Y = A.Y;
  if (DX >= DY) {
    Integer Err = DX / 2;
    for (Integer I = 0; I < DX; ++I) {
      Out.push_back({X, Y});
      X += SX;
      Err -= DY;
      if (Err < 0) {
        Y += SY;
        Err += DX;
      }
    }
  } else {
    Integer Err = DY / 2;
    for (Integer I = 0; I < DY; ++I) {
      Out.push_back({X, Y});
      Y += SY;
      Err -= DX;
      if (Err < 0) {
        X += SX;
        Err += DY;
      }
    }
  }
}

// A polyline whose every segment is horizontal or vertical, drawn as one-pixel boxes; false
// (nothing drawn) when a segment is slanted or the surface takes no boxes.
bool AxisAlignedBoxes(TCanvas* C, const TPoint* P, Integer N, bool Close, TPoint O, TColor Color, TPenMode Mode) {
  const Integer Segs = Close ? N : N - 1;
  // Up to four segments, enough for a closed rectangle, need no heap allocation.
  TRect Stack[4];
  std::vector<TRect> Heap;
  TRect* Boxes = Stack;
  if (Segs > 4) {
    Heap.resize(static_cast<size_t>(Segs));
    Boxes = Heap.data();
  }
  size_t K = 0;
  for (Integer I = 0; I < Segs; ++I) {
    const TPoint A = Device(P[I], O), B = Device(P[(I + 1) % N], O);
    if (A.Y == B.Y) {
      if (A.X == B.X) continue;  // no pixel: the end point is left out
      // Leaving out the end point moves the box by one when a line runs left: from 5 to 2 the
      // pixels are 5, 4 and 3, so the box is 3 to 6. Vertical lines work the same way.
      Boxes[K++] = A.X < B.X ? TRect{A.X, A.Y, B.X, A.Y + 1} : TRect{B.X + 1, A.Y, A.X + 1, A.Y + 1};
    } else if (A.X == B.X) {
      Boxes[K++] = A.Y < B.Y ? TRect{A.X, A.Y, A.X + 1, B.Y} : TRect{A.X, B.Y + 1, A.X + 1, A.Y + 1};
    } else {
      return false;
    }
  }
  return FillBoxesRop(C, Boxes, K, Color, Mode);
}

}  // namespace

struct TCanvasAccess {
  // Draws the pen along the points (logical, drawn at offset O), as a polyline; Close adds the
  // closing segment.
  static void PenPolyline(TCanvas* C, const TPoint* P, Integer N, bool Close, TPoint O) {
    TPen* Pen = C->GetPen();
    // A single point draws nothing, since the end point of a line is left out.
    if (N < 2 || Pen->GetStyle() == psClear || !C->GetSurface()) return;
    if (Pen->GetWidth() <= 1) {
      // Solid lines that run along a row or a column (grid lines, frames) are boxes one pixel
      // wide: the same pixels as plotting them, the end point left out.
      if (DashPattern(Pen->GetStyle()).empty() && AxisAlignedBoxes(C, P, N, Close, O, Pen->GetColor(), Pen->GetMode()))
        return;
      std::vector<TPoint> Px;
      // Each segment omits its end, which the next one draws as its start, so a joint is plotted
      // once and survives pmXor.
      for (Integer I = 0; I + 1 < N; ++I)
        LinePixels(Device(P[I], O), Device(P[I + 1], O), Px);
      if (Close) LinePixels(Device(P[N - 1], O), Device(P[0], O), Px);
      std::vector<int> Dash = DashPattern(Pen->GetStyle());
      if (!Dash.empty()) {
        std::vector<TPoint> On;
        // The dash runs on across corners instead of starting anew with each segment. For psDash,
        // pixels 0 to 5 are kept, 6 and 7 dropped, and 8 starts the next dash.
        size_t Seg = 0;
        int Left = Dash[0];
        for (size_t I = 0; I < Px.size(); ++I) {
          if (Seg % 2 == 0) On.push_back(Px[I]);
          if (--Left == 0) {
            Seg = (Seg + 1) % Dash.size();
            Left = Dash[Seg];
          }
        }
        Px.swap(On);
      }
      PlotPixels(C, Px, Pen->GetColor(), Pen->GetMode());
      return;
    }
    double W = Pen->GetWidth();
    FillPathRop(
        C,
        [&](cairo_t* Cr) {
          // Half a pixel is added to put the line on pixel centres. The width, cap and join are
          // set inside the callback because it may also run on the separate context of a mask.
          // Wide pens are drawn solid, whatever dash style is set.
          cairo_move_to(Cr, Device(P[0].X, O.X) + 0.5, Device(P[0].Y, O.Y) + 0.5);
          for (Integer I = 1; I < N; ++I) cairo_line_to(Cr, Device(P[I].X, O.X) + 0.5, Device(P[I].Y, O.Y) + 0.5);
          if (Close) cairo_close_path(Cr);
          cairo_set_line_width(Cr, W);
          cairo_set_line_cap(Cr, CAIRO_LINE_CAP_ROUND);
          cairo_set_line_join(Cr, CAIRO_LINE_JOIN_ROUND);
        },
        Pen->GetColor(), Pen->GetMode(), CAIRO_FILL_RULE_WINDING, true);
  }
};

void TCanvas::MoveTo(Integer X, Integer Y) { PenPos_ = {X, Y}; }

void TCanvas::LineTo(Integer X, Integer Y) {
  TPoint P[2] = {PenPos_, {X, Y}};
  TCanvasAccess::PenPolyline(this, P, 2, false, DeviceOffset());
  // The pen position moves even if nothing was drawn, for instance with a clear pen.
  PenPos_ = {X, Y};
}

void TCanvas::Polyline(const TPoint* Points, Integer Count) {
  if (!Points || Count < 1) return;
  TCanvasAccess::PenPolyline(this, Points, Count, false, DeviceOffset());
}

void TCanvas::Polygon(const TPoint* Points, Integer Count) {
  if (!Points || Count < 2) return;
  TPoint O = DeviceOffset();
  // The fill goes first and the outline over it, so the pen stays whole where the two meet.
  // Even-odd filling leaves holes where the outline encloses an area twice.
  FillPathBrush(
      this,
      [&](cairo_t* Cr) {
        cairo_move_to(Cr, Device(Points[0].X, O.X) + 0.5, Device(Points[0].Y, O.Y) + 0.5);
        for (Integer I = 1; I < Count; ++I)
          cairo_line_to(Cr, Device(Points[I].X, O.X) + 0.5, Device(Points[I].Y, O.Y) + 0.5);
        cairo_close_path(Cr);
      },
      Pen_->GetMode(), CAIRO_FILL_RULE_EVEN_ODD);
  TCanvasAccess::PenPolyline(this, Points, Count, true, O);
}

// ---------------------------------------------------------------------------------------------
// Shapes: the pen is a ring inside the box, the brush fills what is inside the ring.

namespace {
// A pen wider than the device range covers all of it.
Integer PenInset(TPen* P) { return P->GetStyle() == psClear ? 0 : std::clamp(P->GetWidth(), 1, 2 * FarPixels); }
}  // namespace

void TCanvas::Rectangle(Integer X1, Integer Y1, Integer X2, Integer Y2) {
  TPoint O = DeviceOffset();
  const TRect B = Device(Normalized(X1, Y1, X2, Y2), O);
  // 0 for a clear pen, otherwise at least 1, so W also answers whether there is a ring to draw.
  Integer W = PenInset(Pen_.get());
  // A solid pen of the brush's colour (a grid cell's background) covers the box with the inside:
  // one fill, not the inside and four strips of the ring.
  const bool PenBoxes = Pen_->GetStyle() == psSolid || Pen_->GetStyle() == psInsideFrame;
  if (W && PenBoxes && Brush_->GetStyle() == bsSolid && !(Brush_->GetBitmap() && !Brush_->GetBitmap()->GetEmpty()) &&
      ColorToPixel(Pen_->GetColor()) == ColorToPixel(Brush_->GetColor()) && B.Width() > 0 && B.Height() > 0 &&
      FillBoxesRop(this, &B, 1, Pen_->GetColor(), Pen_->GetMode()))
    return;
  // Without a pen the fill stops one pixel short on the right and bottom.
  TRect In = W ? TRect{B.Left + W, B.Top + W, B.Right - W, B.Bottom - W} : TRect{B.Left, B.Top, B.Right - 1, B.Bottom - 1};
  // Solid brushes are filled as a box; bitmap and hatch brushes make FillBoxesBrush return false
  // and take the path instead.
  if (In.Width() > 0 && In.Height() > 0 && !FillBoxesBrush(this, &In, 1, Pen_->GetMode()))
    FillPathBrush(this, [&](cairo_t* Cr) { cairo_rectangle(Cr, In.Left, In.Top, In.Width(), In.Height()); },
                  Pen_->GetMode());
  if (!W || B.Width() <= 0 || B.Height() <= 0) return;
  if (Pen_->GetWidth() <= 1 && Pen_->GetStyle() != psSolid && Pen_->GetStyle() != psInsideFrame) {
    const Integer DX1 = Device(X1, O.X), DY1 = Device(Y1, O.Y), DX2 = Device(X2, O.X), DY2 = Device(Y2, O.Y);
    TPoint P[4] = {{DX1, DY1}, {DX2 - 1, DY1}, {DX2 - 1, DY2 - 1}, {DX1, DY2 - 1}};
    // The points are already in surface pixels, hence the zero offset.
    TCanvasAccess::PenPolyline(this, P, 4, true, {0, 0});
    return;
  }
  // The strips do not overlap, so modes such as pmXor touch each pixel once. A box of 0 to 10 with
  // a pen of 2 gives rows 0 to 2 and 8 to 10 in full width, and sides that cover rows 2 to 8. A
  // pen that leaves no inside fills the box.
  if (In.Width() > 0 && In.Height() > 0) {
    // The ring as four strips: top, bottom, and the two sides between them.
    const TRect Ring[4] = {{B.Left, B.Top, B.Right, In.Top},
                           {B.Left, In.Bottom, B.Right, B.Bottom},
                           {B.Left, In.Top, In.Left, In.Bottom},
                           {In.Right, In.Top, B.Right, In.Bottom}};
    if (FillBoxesRop(this, Ring, 4, Pen_->GetColor(), Pen_->GetMode())) return;
  } else if (FillBoxesRop(this, &B, 1, Pen_->GetColor(), Pen_->GetMode())) {
    return;
  }
  // Reached when the surface takes no boxes. With even-odd filling, the inner rectangle cuts the
  // hole out of the outer one.
  FillPathRop(
      this,
      [&](cairo_t* Cr) {
        cairo_rectangle(Cr, B.Left, B.Top, B.Width(), B.Height());
        if (In.Width() > 0 && In.Height() > 0) cairo_rectangle(Cr, In.Left, In.Top, In.Width(), In.Height());
      },
      Pen_->GetColor(), Pen_->GetMode(), CAIRO_FILL_RULE_EVEN_ODD);
}

// Fills up to the exclusive right and bottom edges with the brush alone. The pen's mode is not
// used, so this replaces the destination whatever that mode is.
void TCanvas::FillRect(const TRect& R) {
  const TRect D = Device(Normalized(R.Left, R.Top, R.Right, R.Bottom), DeviceOffset());
  if (D.Width() <= 0 || D.Height() <= 0) return;
  if (FillBoxesBrush(this, &D, 1, pmCopy)) return;
  FillPathBrush(this, [&](cairo_t* Cr) { cairo_rectangle(Cr, D.Left, D.Top, D.Width(), D.Height()); }, pmCopy);
}

void TCanvas::FrameRect(const TRect& R) {
  const TRect D = Device(Normalized(R.Left, R.Top, R.Right, R.Bottom), DeviceOffset());
  if (D.Width() <= 0 || D.Height() <= 0 || Brush_->GetStyle() == bsClear) return;
  // The frame is one pixel thick. A box of two pixels or fewer on a side has no inside, so it is
  // filled whole.
  if (D.Width() > 2 && D.Height() > 2) {
    const TRect Ring[4] = {{D.Left, D.Top, D.Right, D.Top + 1},
                           {D.Left, D.Bottom - 1, D.Right, D.Bottom},
                           {D.Left, D.Top + 1, D.Left + 1, D.Bottom - 1},
                           {D.Right - 1, D.Top + 1, D.Right, D.Bottom - 1}};
    if (FillBoxesRop(this, Ring, 4, Brush_->GetColor(), pmCopy)) return;
  } else if (FillBoxesRop(this, &D, 1, Brush_->GetColor(), pmCopy)) {
    return;
  }
  FillPathRop(
      this,
      [&](cairo_t* Cr) {
        cairo_rectangle(Cr, D.Left, D.Top, D.Width(), D.Height());
        if (D.Width() > 2 && D.Height() > 2) cairo_rectangle(Cr, D.Left + 1, D.Top + 1, D.Width() - 2, D.Height() - 2);
      },
      Brush_->GetColor(), pmCopy, CAIRO_FILL_RULE_EVEN_ODD);
}

void TCanvas::RoundRect(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3) {
  TPoint O = DeviceOffset();
  const TRect B = Device(Normalized(X1, Y1, X2, Y2), O);
  if (B.Width() <= 0 || B.Height() <= 0) return;
  Integer W = PenInset(Pen_.get());
  TRect In = W ? TRect{B.Left + W, B.Top + W, B.Right - W, B.Bottom - W} : TRect{B.Left, B.Top, B.Right - 1, B.Bottom - 1};
  // The inner corners lose the pen width on both sides to stay concentric: a diameter of 20 with a
  // pen of 3 leaves 14. When nothing is left, the inner corners are square.
  double IW = std::max<int64_t>(0, int64_t(X3) - 2 * W), IH = std::max<int64_t>(0, int64_t(Y3) - 2 * W);
  if (In.Width() > 0 && In.Height() > 0)
    FillPathBrush(this, [&](cairo_t* Cr) { RoundRectPath(Cr, In.Left, In.Top, In.Right, In.Bottom, IW, IH); },
                  Pen_->GetMode());
  if (!W) return;
  // The ring is the outer shape with the inner one cut out by even-odd filling; a pen that leaves
  // no inside paints the whole shape.
  FillPathRop(
      this,
      [&](cairo_t* Cr) {
        RoundRectPath(Cr, B.Left, B.Top, B.Right, B.Bottom, X3, Y3);
        if (In.Width() > 0 && In.Height() > 0) RoundRectPath(Cr, In.Left, In.Top, In.Right, In.Bottom, IW, IH);
      },
      Pen_->GetColor(), Pen_->GetMode(), CAIRO_FILL_RULE_EVEN_ODD);
}

void TCanvas::Ellipse(Integer X1, Integer Y1, Integer X2, Integer Y2) {
  TPoint O = DeviceOffset();
  const TRect B = Device(Normalized(X1, Y1, X2, Y2), O);
  if (B.Width() <= 0 || B.Height() <= 0) return;
  Integer W = PenInset(Pen_.get());
  // The inner ellipse serves twice: as the area for the brush and as the hole in the pen's ring,
  // so the two meet without overlapping.
  TRect In = W ? TRect{B.Left + W, B.Top + W, B.Right - W, B.Bottom - W} : B;
  if (In.Width() > 0 && In.Height() > 0)
    FillPathBrush(this, [&](cairo_t* Cr) { EllipsePath(Cr, In.Left, In.Top, In.Right, In.Bottom); }, Pen_->GetMode());
  if (!W) return;
  FillPathRop(
      this,
      [&](cairo_t* Cr) {
        EllipsePath(Cr, B.Left, B.Top, B.Right, B.Bottom);
        if (In.Width() > 0 && In.Height() > 0) EllipsePath(Cr, In.Left, In.Top, In.Right, In.Bottom);
      },
      Pen_->GetColor(), Pen_->GetMode(), CAIRO_FILL_RULE_EVEN_ODD);
}

namespace {
// The wedge from the centre between the rays through S and E, counter-clockwise on screen.
void WedgePath(cairo_t* Cr, double CX, double CY, double R, double SX, double SY, double EX, double EY) {
  // Screen Y grows downwards, so falling angles turn counter-clockwise to the eye. From a point
  // right of the centre (angle 0) to one above it (-pi/2), this sweeps the upper right quarter.
  // Equal angles mean the full circle.
  double A1 = std::atan2(SY - CY, SX - CX), A2 = std::atan2(EY - CY, EX - CX);
  cairo_move_to(Cr, CX, CY);
  if (std::abs(A1 - A2) < 1e-9) cairo_arc(Cr, CX, CY, R, 0, 2 * M_PI);
  else cairo_arc_negative(Cr, CX, CY, R, A1, A2);
  cairo_close_path(Cr);
}
}  // namespace

void TCanvas::Pie(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4) {
  TPoint O = DeviceOffset();
  const TRect B = Device(Normalized(X1, Y1, X2, Y2), O);
  if (B.Width() <= 0 || B.Height() <= 0) return;
  // Width plus height exceeds the distance from the centre to any point of the box, so the wedge's
  // outer arc lies beyond the ellipse.
  double CX = (B.Left + B.Right) / 2.0, CY = (B.Top + B.Bottom) / 2.0, R = B.Width() + B.Height();
  double SX = double(X3) + O.X + 0.5, SY = double(Y3) + O.Y + 0.5, EX = double(X4) + O.X + 0.5, EY = double(Y4) + O.Y + 0.5;
  cairo_t* Cr = CairoContext();
  if (!Cr) return;
  // FillPathBrush fetches the same cached context, so the wedge clip set here is in force while it
  // paints with cairo.
  cairo_save(Cr);
  cairo_new_path(Cr);
  WedgePath(Cr, CX, CY, R, SX, SY, EX, EY);
  cairo_clip(Cr);
  FillPathBrush(this, [&](cairo_t* C) { EllipsePath(C, B.Left, B.Top, B.Right, B.Bottom); }, Pen_->GetMode());
  cairo_restore(Cr);
  // Makes Arc, called next, set the context's clip up again from the visible rectangles.
  CrClipValid_ = false;
  Arc(X1, Y1, X2, Y2, X3, Y3, X4, Y4);
  if (Pen_->GetStyle() == psClear) return;
  // The two radii, to where the rays meet the ellipse.
  auto Meet = [&](double PX, double PY) {
    double A = std::atan2(PY - CY, PX - CX);
    // The half pixel keeps the end inside the box. In a box from 0 to 10, a ray to the right ends
    // at 5 + 4.5 = 9.5 and so in column 9, the last one.
    return TPoint{static_cast<Integer>(std::floor(CX + (B.Width() / 2.0 - 0.5) * std::cos(A))),
                  static_cast<Integer>(std::floor(CY + (B.Height() / 2.0 - 0.5) * std::sin(A)))};
  };
  TPoint C{static_cast<Integer>(std::floor(CX)), static_cast<Integer>(std::floor(CY))};
  TPoint P[3] = {Meet(SX, SY), C, Meet(EX, EY)};
  // Both radii are one polyline through the centre, so the centre pixel is plotted once by a thin
  // pen.
  TCanvasAccess::PenPolyline(this, P, 3, false, {0, 0});
}

void TCanvas::Arc(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4) {
  if (Pen_->GetStyle() == psClear) return;
  TPoint O = DeviceOffset();
  const TRect B = Device(Normalized(X1, Y1, X2, Y2), O);
  if (B.Width() <= 0 || B.Height() <= 0) return;
  Integer W = PenInset(Pen_.get());
  double CX = (B.Left + B.Right) / 2.0, CY = (B.Top + B.Bottom) / 2.0, R = B.Width() + B.Height();
  cairo_t* Cr = CairoContext();
  if (!Cr) return;
  cairo_save(Cr);
  cairo_new_path(Cr);
  WedgePath(Cr, CX, CY, R, double(X3) + O.X + 0.5, double(Y3) + O.Y + 0.5, double(X4) + O.X + 0.5,
            double(Y4) + O.Y + 0.5);
  cairo_clip(Cr);
  FillPathRop(
      this,
      [&](cairo_t* C) {
        EllipsePath(C, B.Left, B.Top, B.Right, B.Bottom);
        // The inner ellipse leaves a ring of the pen's width. It is omitted when the pen fills the
        // box, and the whole ellipse is then painted.
        if (B.Width() > 2 * W && B.Height() > 2 * W) EllipsePath(C, B.Left + W, B.Top + W, B.Right - W, B.Bottom - W);
      },
      Pen_->GetColor(), Pen_->GetMode(), CAIRO_FILL_RULE_EVEN_ODD);
  cairo_restore(Cr);
}

// Inverts every other pixel along the border with XOR, so drawing the same rectangle again removes
// it from an opaque surface.
void TCanvas::DrawFocusRect(const TRect& R) {
  if (!Surface_) return;
  const TPoint O = DeviceOffset();
  const TRect B = Device(Normalized(R.Left, R.Top, R.Right, R.Bottom), O);
  if (B.Width() <= 0 || B.Height() <= 0) return;
  std::vector<TPoint> Px;
  // The dots keep their logical parity wherever the rectangle is drawn.
  const bool Odd = (int64_t(O.X) + O.Y) & 1;
  auto Add = [&](Integer X, Integer Y) {
    // Odd is the parity of the offset, so a dot is set where the logical X + Y is even. With
    // offset (3, 0), logical (0, 0) is surface pixel (3, 0), whose odd sum matches and is drawn.
    if (((X + Y) & 1) == Odd) Px.push_back({X, Y});
  };
  // Only the dots that fall on the surface: a huge rectangle costs no more than the surface.
  const Integer SX0 = 0, SY0 = 0;
  const Integer SX1 = cairo_image_surface_get_width(Surface_), SY1 = cairo_image_surface_get_height(Surface_);
  const Integer X0 = std::max(B.Left, SX0), X1 = std::min(B.Right, SX1);
  // The columns skip the first and last row, which the rows have already covered. A corner added
  // twice would cancel itself under XOR; the height and width checks below prevent the same for
  // boxes one pixel thick.
  const Integer Y0 = std::max(B.Top + 1, SY0), Y1 = std::min(B.Bottom - 1, SY1);
  auto OnRow = [&](Integer Y) { return Y >= SY0 && Y < SY1; };
  auto OnCol = [&](Integer X) { return X >= SX0 && X < SX1; };
  for (Integer X = X0; X < X1; ++X) {
    if (OnRow(B.Top)) Add(X, B.Top);
    if (B.Height() > 1 && OnRow(B.Bottom - 1)) Add(X, B.Bottom - 1);
  }
  for (Integer Y = Y0; Y < Y1; ++Y) {
    if (OnCol(B.Left)) Add(B.Left, Y);
    if (B.Width() > 1 && OnCol(B.Right - 1)) Add(B.Right - 1, Y);
  }
  PlotPixels(this, Px, clWhite, pmXor);
}

// ---------------------------------------------------------------------------------------------
// Copies

void TCanvas::Draw(Integer X, Integer Y, TGraphic* Graphic) {
  if (!Graphic || Graphic->GetEmpty()) return;
  // The far sides are added in 64 bits and saturated, so a position near the Integer limit does
  // not wrap round.
  Graphic->Draw(this, {X, Y, SaturateInteger(int64_t(X) + Graphic->GetWidth()),
                       SaturateInteger(int64_t(Y) + Graphic->GetHeight())});
}

void TCanvas::StretchDraw(const TRect& R, TGraphic* Graphic) {
  if (!Graphic || Graphic->GetEmpty()) return;
  Graphic->Draw(this, R);
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source) {
  if (!Canvas || !Canvas->GetSurface() || !Surface_) return;
  TPoint O = DeviceOffset(), SO = Canvas->DeviceOffset();
  const TRect D = Device(Dest, O), S = Device(Source, SO);
  // Reading and writing the same pixels could pick up ones already overwritten. Other copy modes
  // need no snapshot here, because Blit takes a copy of the source for them.
  if (Canvas->GetSurface() == Surface_ && CopyMode_ == cmSrcCopy) {
    // Overlapping copy within one surface: go through a snapshot.
    cairo_surface_t* Snap = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, std::abs(S.Width())),
                                                       std::max(1, std::abs(S.Height())));
    cairo_t* T = cairo_create(Snap);
    // Shifts the surface so that the source's top left corner lands on the snapshot's first pixel.
    // Parts of the source beyond the surface come out clear.
    cairo_set_source_surface(T, Surface_, -std::min(S.Left, S.Right), -std::min(S.Top, S.Bottom));
    cairo_set_operator(T, CAIRO_OPERATOR_SOURCE);
    cairo_paint(T);
    cairo_destroy(T);
    Blit(this, D, Snap, {0, 0, std::abs(S.Width()), std::abs(S.Height())}, CopyMode_, false);
    cairo_surface_destroy(Snap);
    return;
  }
  Blit(this, D, Canvas->GetSurface(), S, CopyMode_, false);
}

// Copies part of a bitmap with one colour replaced by the brush colour, through a temporary image.
// The result is opaque, and the canvas's copy mode is not used.
void TCanvas::BrushCopy(const TRect& Dest, TBitmap* Bitmap, const TRect& Source, TColor Color) {
  if (!Bitmap || Bitmap->GetEmpty() || !Surface_) return;
  Integer W = std::abs(Source.Width()), H = std::abs(Source.Height());
  if (!W || !H) return;
  cairo_surface_t* Tmp = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
  uint32_t Key = ColorToPixel(Color) & 0xFFFFFF;
  uint32_t Fill = ColorToPixel(Brush_->GetColor());
  {
    TPixelAccess PA(Tmp);
    for (Integer Y = 0; Y < H; ++Y)
      for (Integer X = 0; X < W; ++X) {
        const uint32_t* Src = Bitmap->ScanLine(Source.Top + Y);
        // Positions outside the bitmap read as white. They are compared with the key like any
        // other pixel, so a white key turns them into the brush colour too.
        uint32_t P = (Src && Source.Left + X >= 0 && Source.Left + X < Bitmap->GetWidth()) ? Src[Source.Left + X]
                                                                                             : 0xFFFFFFFFu;
        P |= 0xFF000000u;
        PA.Row(Y)[X] = (P & 0xFFFFFF) == Key ? Fill : P;
      }
  }
  TPoint O = DeviceOffset();
  Blit(this, Device(Dest, O), Tmp, {0, 0, W, H}, cmSrcCopy, false);
  cairo_surface_destroy(Tmp);
}

// ---------------------------------------------------------------------------------------------
// Device-context functions

Integer SetBkMode(HDC DC, Integer Mode) {
  // These setters return the former value, so a caller can put it back later. A null device gives
  // 0, or clNone for colours.
  if (!DC) return 0;
  Integer Old = DC->BkMode;
  DC->BkMode = Mode;
  return Old;
}
Integer GetBkMode(HDC DC) { return DC ? DC->BkMode : 0; }
TColor SetBkColor(HDC DC, TColor Color) {
  if (!DC) return clNone;
  TColor Old = DC->BkColor;
  DC->BkColor = Color;
  return Old;
}
TColor GetBkColor(HDC DC) { return DC ? DC->BkColor : clNone; }
TColor SetTextColor(HDC DC, TColor Color) {
  if (!DC) return clNone;
  TColor Old = DC->TextColor;
  DC->TextColor = Color;
  return Old;
}
TColor GetTextColor(HDC DC) { return DC ? DC->TextColor : clNone; }
Cardinal SetTextAlign(HDC DC, Cardinal Align) {
  if (!DC) return 0;
  Cardinal Old = DC->TextAlign;
  DC->TextAlign = Align;
  return Old;
}
Cardinal GetTextAlign(HDC DC) { return DC ? DC->TextAlign : 0; }
Integer GetDeviceCaps(HDC DC, Integer Index) {
  // The resolution is fixed at 96 dots per inch and 32 bits per pixel, even for a null device. The
  // sizes are those of the attached surface, or 0 without one.
  switch (Index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case BITSPIXEL: return 32;
    case HORZRES: return DC && DC->GetSurface() ? cairo_image_surface_get_width(DC->GetSurface()) : 0;
    case VERTRES: return DC && DC->GetSurface() ? cairo_image_surface_get_height(DC->GetSurface()) : 0;
    default: return 0;
  }
}
Integer SetMapMode(HDC DC, Integer Mode) {
  if (!DC) return 0;
  Integer Old = DC->MapMode;
  DC->MapMode = Mode;
  return Old;
}
Integer GetMapMode(HDC DC) { return DC ? DC->MapMode : 0; }

namespace {
void ClipMoved(HDC DC) {
  // The clip region is in device units and does not move; only cached state is refreshed.
  DC->SetClipRegion(DC->ClipRegion());
}
}  // namespace

bool SetWindowOrgEx(HDC DC, Integer X, Integer Y, TPoint* Old) {
  if (!DC) return false;
  // The old origin is stored before it changes; Old may be null. Raising the window origin moves
  // later drawing left and up, while raising the viewport origin moves it right and down.
  if (Old) *Old = DC->WindowOrg;
  DC->WindowOrg = {X, Y};
  ClipMoved(DC);
  return true;
}
bool GetWindowOrgEx(HDC DC, TPoint* P) {
  if (!DC) return false;
  if (P) *P = DC->WindowOrg;
  return true;
}
bool OffsetWindowOrgEx(HDC DC, Integer DX, Integer DY, TPoint* Old) {
  if (!DC) return false;
  // The sum is saturated, so repeated offsets stop at the Integer limit instead of wrapping.
  return SetWindowOrgEx(DC, SaturateInteger(int64_t(DC->WindowOrg.X) + DX), SaturateInteger(int64_t(DC->WindowOrg.Y) + DY),
                        Old);
}
bool SetViewportOrgEx(HDC DC, Integer X, Integer Y, TPoint* Old) {
  if (!DC) return false;
  if (Old) *Old = DC->ViewportOrg;
  DC->ViewportOrg = {X, Y};
  ClipMoved(DC);
  return true;
}
bool GetViewportOrgEx(HDC DC, TPoint* P) {
  if (!DC) return false;
  if (P) *P = DC->ViewportOrg;
  return true;
}
bool OffsetViewportOrgEx(HDC DC, Integer DX, Integer DY, TPoint* Old) {
  if (!DC) return false;
  return SetViewportOrgEx(DC, SaturateInteger(int64_t(DC->ViewportOrg.X) + DX),
                          SaturateInteger(int64_t(DC->ViewportOrg.Y) + DY), Old);
}

Integer SaveDC(HDC DC) {
  if (!DC) return 0;
  auto S = std::make_unique<TCanvas::TSavedState>();
  if (DC->ClipRegion()) S->Clip = std::make_unique<TRegion>(*DC->ClipRegion());
  S->WindowOrg = DC->WindowOrg;
  S->ViewportOrg = DC->ViewportOrg;
  S->BkMode = DC->BkMode;
  S->BkColor = DC->BkColor;
  S->TextColor = DC->TextColor;
  S->TextAlign = DC->TextAlign;
  DC->SavedStates.push_back(std::move(S));
  // The result is the new depth, counted from 1, and is the number RestoreDC expects for this
  // state.
  return static_cast<Integer>(DC->SavedStates.size());
}

bool RestoreDC(HDC DC, Integer Saved) {
  if (!DC || DC->SavedStates.empty()) return false;
  Integer N = static_cast<Integer>(DC->SavedStates.size());
  // Negative numbers count back from the newest. With three saved states, -1 means 3 and -3 means
  // 1, while -4 gives 0 and is refused.
  if (Saved < 0) Saved = N + 1 + Saved;
  if (Saved < 1 || Saved > N) return false;
  // Taken out of the list before the resize, which discards this state and those saved after it.
  std::unique_ptr<TCanvas::TSavedState> S = std::move(DC->SavedStates[Saved - 1]);
  DC->SavedStates.resize(Saved - 1);
  DC->WindowOrg = S->WindowOrg;
  DC->ViewportOrg = S->ViewportOrg;
  DC->BkMode = S->BkMode;
  DC->BkColor = S->BkColor;
  DC->TextColor = S->TextColor;
  DC->TextAlign = S->TextAlign;
  // SetClipRegion copies the region and refreshes the cached clip; a null one removes the clip, as
  // it was when saved.
  DC->SetClipRegion(S->Clip.get());
  return true;
}

namespace {
// The device-unit rectangle of a logical one (device = relative to the attach origin).
TRect LogicalToDevice(HDC DC, const TRect& R) {
  // The attach origin is taken off because VisibleRects adds it to the clip later. With origin 10
  // and viewport 5 the offset is 15, so logical 0 becomes 5 here and ends on surface pixel 15.
  TPoint O = DC->DeviceOffset(), A = DC->GetAttachOrigin();
  const TRect N = Normalized(R.Left, R.Top, R.Right, R.Bottom);
  return {Device(int64_t(N.Left) - A.X, O.X), Device(int64_t(N.Top) - A.Y, O.Y), Device(int64_t(N.Right) - A.X, O.X),
          Device(int64_t(N.Bottom) - A.Y, O.Y)};
}
// Everything the device can show, in device units.
TRegion WholeDevice(HDC DC) {
  // Stands in for the clip when none is set, so that regions can be combined with it. Without a
  // surface it is empty.
  TPoint A = DC->GetAttachOrigin();
  Integer W = DC->GetSurface() ? cairo_image_surface_get_width(DC->GetSurface()) : 0;
  Integer H = DC->GetSurface() ? cairo_image_surface_get_height(DC->GetSurface()) : 0;
  return TRegion(TRect{-A.X, -A.Y, W - A.X, H - A.Y});
}
Integer ClipKind(HDC DC) {
  TRegion R = DC->ClipRegion() ? *DC->ClipRegion() : WholeDevice(DC);
  return Kind(&R);
}
}  // namespace

Integer SelectClipRgn(HDC DC, HRGN Rgn) {
  if (!DC) return RGN_ERROR;
  // A null region removes the clip. The canvas keeps a copy, so the caller still owns Rgn and may
  // free it.
  DC->SetClipRegion(Rgn);
  return ClipKind(DC);
}

Integer ExtSelectClipRgn(HDC DC, HRGN Rgn, Integer Mode) {
  if (!DC) return RGN_ERROR;
  if (Mode == RGN_COPY) return SelectClipRgn(DC, Rgn);
  if (!Rgn) return RGN_ERROR;
  // The change is made on a copy and set in one step, so an unknown mode leaves the clip as it
  // was. RGN_COPY is handled above because it alone accepts a null region.
  TRegion R = DC->ClipRegion() ? *DC->ClipRegion() : WholeDevice(DC);
  switch (Mode) {
    case RGN_AND: R.Intersect(*Rgn); break;
    case RGN_OR: R.Union(*Rgn); break;
    case RGN_XOR: R.Xor(*Rgn); break;
    case RGN_DIFF: R.Subtract(*Rgn); break;
    default: return RGN_ERROR;
  }
  DC->SetClipRegion(&R);
  return ClipKind(DC);
}

Integer IntersectClipRect(HDC DC, Integer X1, Integer Y1, Integer X2, Integer Y2) {
  if (!DC) return RGN_ERROR;
  TRegion R = DC->ClipRegion() ? *DC->ClipRegion() : WholeDevice(DC);
  // The rectangle is logical while the clip is in device units, so it is converted once, now;
  // later changes of the origins do not move the resulting clip.
  R.IntersectRect(LogicalToDevice(DC, {X1, Y1, X2, Y2}));
  DC->SetClipRegion(&R);
  return ClipKind(DC);
}

Integer ExcludeClipRect(HDC DC, Integer X1, Integer Y1, Integer X2, Integer Y2) {
  if (!DC) return RGN_ERROR;
  TRegion R = DC->ClipRegion() ? *DC->ClipRegion() : WholeDevice(DC);
  R.SubtractRect(LogicalToDevice(DC, {X1, Y1, X2, Y2}));
  DC->SetClipRegion(&R);
  return ClipKind(DC);
}

Integer GetClipRgn(HDC DC, HRGN Rgn) {
  // -1 is an error, 0 means that no clip is set and Rgn is untouched, and 1 means that Rgn has
  // received a copy.
  if (!DC || !Rgn) return -1;
  if (!DC->ClipRegion()) return 0;
  *Rgn = *DC->ClipRegion();
  return 1;
}

Integer GetClipBox(HDC DC, TRect* R) {
  if (!DC) return RGN_ERROR;
  TRect B = DC->GetClipRect();
  if (R) *R = B;
  // Complex means that more than one rectangle is visible; the box then includes parts that are
  // clipped away.
  return B.Width() > 0 && B.Height() > 0 ? (DC->VisibleRects().size() > 1 ? COMPLEXREGION : SIMPLEREGION)
                                         : NULLREGION;
}

// Narrows the step range From to To to the steps near the visible area, where a step lies at Base
// plus its number times Size. Loops over long repeated patterns then cost no more than what shows.
// The range is not widened beyond what the caller gave.
void VisibleSteps(HDC DC, bool Vertical, int64_t Base, double Size, int64_t& From, int64_t& To) {
  if (!DC || DC->VisibleRects().empty()) {
    To = From;
    return;
  }
  const auto& V = DC->VisibleRects();
  // The clip box along the axis, in logical units (exact: the offset is added in 64 bits).
  int64_t Lo = Vertical ? V[0].Top : V[0].Left, Hi = Vertical ? V[0].Bottom : V[0].Right;
  for (const TRect& R : V) {
    Lo = std::min<int64_t>(Lo, Vertical ? R.Top : R.Left);
    Hi = std::max<int64_t>(Hi, Vertical ? R.Bottom : R.Right);
  }
  const int64_t O = Vertical ? DC->DeviceOffset().Y : DC->DeviceOffset().X;
  Lo -= O + Base;
  Hi -= O + Base;
  // Steps of size zero all fall on one spot, so there is nothing to divide by and the range is
  // left alone.
  if (!(Size != 0)) return;
  // The limit of 2^60 keeps the conversion to an integer defined when a tiny Size gives a huge
  // quotient.
  auto Step = [Size](int64_t At) { return static_cast<int64_t>(std::clamp(At / Size, -0x1p60, 0x1p60)); };
  // Margins of two units and two steps allow for rounding and for marks that reach past their
  // step. With Size 20, Base 0 and 100 to 200 visible, 98 / 20 gives 4 and 202 / 20 gives 10, so
  // steps 2 to 12 remain. A negative Size swaps A and B, hence min and max.
  const int64_t A = Step(Lo - 2), B = Step(Hi + 2);
  From = std::max(From, std::min(A, B) - 2);
  To = std::min(To, std::max(A, B) + 2);
}

bool PtVisible(HDC DC, Integer X, Integer Y) {
  if (!DC) return false;
  const TPoint D = Device(TPoint{X, Y}, DC->DeviceOffset());
  return IsVisible(DC, D.X, D.Y);
}

bool RectVisible(HDC DC, const TRect& R) {
  if (!DC) return false;
  const TRect D = Device(Normalized(R.Left, R.Top, R.Right, R.Bottom), DC->DeviceOffset());
  // True as soon as one visible rectangle shares a pixel with R. The clip's bounding box would
  // also accept rectangles that lie in its gaps.
  for (const TRect& V : DC->VisibleRects()) {
    TRect I = gfx::Intersect(V, D);
    if (I.Width() > 0 && I.Height() > 0) return true;
  }
  return false;
}

bool FillRgn(HDC DC, HRGN Rgn, HBRUSH Brush) {
  if (!DC || !Rgn || !Brush) return false;
  // Regions are in device units, so only the attach origin is added, not the window or viewport
  // origin. The brush counts as its plain colour.
  TPoint A = DC->GetAttachOrigin();
  FillPathRop(
      DC,
      [&](cairo_t* Cr) {
        for (const TRect& R : Rgn->Rects()) RectPath(Cr, R, A);
      },
      Brush->GetColor(), pmCopy);
  return true;
}

bool FrameRgn(HDC DC, HRGN Rgn, HBRUSH Brush, Integer W, Integer H) {
  if (!DC || !Rgn || !Brush) return false;
  // The frame is the region minus the region shrunk by W and H: the part of it that it still
  // meets when moved W (and H) either way; a width of 0 or less shrinks nothing.
  TRegion Inner(*Rgn);
  // For a region from 0 to 10 and W = 2, the copies cover -2 to 8 and 2 to 12. What they share
  // with the region is 2 to 8, which leaves frame columns 0 to 2 and 8 to 10.
  if (W > 0)
    for (Integer D : {-W, W}) {
      TRegion S(*Rgn);
      S.Offset(D, 0);
      Inner.Intersect(S);
    }
  if (H > 0)
    for (Integer D : {-H, H}) {
      TRegion S(*Rgn);
      S.Offset(0, D);
      Inner.Intersect(S);
    }
  TRegion Frame(*Rgn);
  Frame.Subtract(Inner);
  return FillRgn(DC, &Frame, Brush);
}

Integer FillRect(HDC DC, const TRect& R, HBRUSH Brush) {
  if (!DC || !Brush) return 0;
  const TRect B = Device(Normalized(R.Left, R.Top, R.Right, R.Bottom), DC->DeviceOffset());
  // An empty rectangle counts as success; 0 is returned only for a missing device or brush.
  if (B.Width() <= 0 || B.Height() <= 0) return 1;
  FillPathRop(DC, [&](cairo_t* Cr) { cairo_rectangle(Cr, B.Left, B.Top, B.Width(), B.Height()); }, Brush->GetColor(),
              pmCopy);
  return 1;
}

Integer FrameRect(HDC DC, const TRect& R, HBRUSH Brush) {
  if (!DC || !Brush) return 0;
  TBrush Saved;
  // TCanvas::FrameRect draws with the canvas's own brush, so that brush borrows the colour for one
  // call. SetColor also turns a clear brush solid, without which nothing would be drawn; assigning
  // Saved restores colour, style and bitmap.
  Saved.Assign(DC->GetBrush());
  DC->GetBrush()->SetColor(Brush->GetColor());
  DC->FrameRect(R);
  DC->GetBrush()->Assign(&Saved);
  return 1;
}

namespace {
// The rectangle at X, Y of width W and height H, its far sides saturated.
TRect Extent(Integer X, Integer Y, Integer W, Integer H) {
  return {X, Y, SaturateInteger(int64_t(X) + W), SaturateInteger(int64_t(Y) + H)};
}

bool PatRect(HDC DC, const TRect& R, Cardinal Rop) {
  if (!DC) return false;
  const TRect B = Device(Normalized(R.Left, R.Top, R.Right, R.Bottom), DC->DeviceOffset());
  auto Path = [&](cairo_t* Cr) { cairo_rectangle(Cr, B.Left, B.Top, B.Width(), B.Height()); };
  // PATCOPY uses the whole brush, with its bitmap or hatch, and PATINVERT only its colour.
  // DSTINVERT ignores the colour passed, as pmNot reads the destination alone. Other codes draw
  // nothing and return false.
  switch (Rop) {
    case PATCOPY: FillPathBrush(DC, Path, pmCopy); break;
    case PATINVERT: FillPathRop(DC, Path, DC->GetBrush()->GetColor(), pmXor); break;
    case DSTINVERT: FillPathRop(DC, Path, clBlack, pmNot); break;
    case BLACKNESS: FillPathRop(DC, Path, clBlack, pmCopy); break;
    case WHITENESS: FillPathRop(DC, Path, clWhite, pmCopy); break;
    default: return false;
  }
  return true;
}
}  // namespace

bool InvertRect(HDC DC, const TRect& R) { return PatRect(DC, R, DSTINVERT); }

bool PatBlt(HDC DC, Integer X, Integer Y, Integer W, Integer H, Cardinal Rop) {
  return PatRect(DC, Extent(X, Y, W, H), Rop);
}

bool StretchBlt(HDC Dest, Integer X, Integer Y, Integer W, Integer H, HDC Src, Integer SX, Integer SY, Integer SW,
                Integer SH, Cardinal Rop) {
  if (!Dest) return false;
  // Without a source the operation can involve only the brush and the destination, so PatBlt takes
  // over and refuses codes that would need a source.
  if (!Src) return PatBlt(Dest, X, Y, W, H, Rop);
  TCopyMode Old = Dest->GetCopyMode();
  // CopyRect takes its operation from the canvas, so the copy mode is changed for this one call
  // and then put back.
  Dest->SetCopyMode(Rop);
  Dest->CopyRect(Extent(X, Y, W, H), Src, Extent(SX, SY, SW, SH));
  Dest->SetCopyMode(Old);
  return true;
}

bool BitBlt(HDC Dest, Integer X, Integer Y, Integer W, Integer H, HDC Src, Integer SX, Integer SY, Cardinal Rop) {
  // A copy without stretching: the same width and height are used on both sides.
  return StretchBlt(Dest, X, Y, W, H, Src, SX, SY, W, H, Rop);
}

TColor GetPixel(HDC DC, Integer X, Integer Y) { return DC ? DC->GetPixels(X, Y) : clNone; }
TColor SetPixel(HDC DC, Integer X, Integer Y, TColor Color) {
  if (!DC) return clNone;
  DC->SetPixels(X, Y, Color);
  // Returns the colour asked for, resolved to RGB, even when the point was clipped and nothing was
  // drawn.
  return ColorToRGB(Color);
}
bool MoveToEx(HDC DC, Integer X, Integer Y, TPoint* Old) {
  if (!DC) return false;
  // The old position is read before the move; pass null when it is not wanted.
  if (Old) *Old = DC->GetPenPos();
  DC->MoveTo(X, Y);
  return true;
}
bool LineTo(HDC DC, Integer X, Integer Y) {
  if (!DC) return false;
  DC->LineTo(X, Y);
  return true;
}
