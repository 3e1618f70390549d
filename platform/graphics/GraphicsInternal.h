// Helpers shared by the drawing sources of this folder (not for other layers).
#pragma once

#include <cairo.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/graphics/Graphics.h"

namespace gfx {

// Coordinates may be anywhere an Integer reaches (a caller measuring without bound passes the
// largest one, a view scrolled far places shapes far off, a file states any size): sums of them
// are taken in 64 bits and saturate where they come back as an Integer (SaturateInteger).

// A device coordinate (logical V drawn at Offset), held within a range far beyond any surface:
// widths and insets of device boxes then stay within an Integer, and cairo, which keeps
// coordinates in fixed point, would wrap larger ones back into view.
constexpr Integer FarPixels = 1 << 22;
inline Integer Device(int64_t V, Integer Offset) {
  return static_cast<Integer>(std::clamp<int64_t>(V + Offset, -FarPixels, FarPixels));
}
inline TPoint Device(TPoint P, TPoint O) { return {Device(P.X, O.X), Device(P.Y, O.Y)}; }
// The device box of R (logical, drawn at offset O), in the same orientation as R.
inline TRect Device(const TRect& R, TPoint O) {
  return {Device(R.Left, O.X), Device(R.Top, O.Y), Device(R.Right, O.X), Device(R.Bottom, O.Y)};
}
// Adds R (logical, drawn at offset O) to the path; cairo takes a rectangle either way round.
inline void RectPath(cairo_t* Cr, const TRect& R, TPoint O) {
  const TRect D = Device(R, O);
  cairo_rectangle(Cr, D.Left, D.Top, D.Right - D.Left, D.Bottom - D.Top);
}

// Raw pixel access to a canvas's surface: flushes Cairo first and marks the area dirty after.
struct TPixelAccess {
  explicit TPixelAccess(cairo_surface_t* S);
  ~TPixelAccess();
  uint32_t* Row(Integer Y) const { return reinterpret_cast<uint32_t*>(Data + static_cast<ptrdiff_t>(Y) * Stride); }
  cairo_surface_t* Surface;
  unsigned char* Data = nullptr;
  Integer Stride = 0;
  Integer Width = 0;
  Integer Height = 0;
};

// Result of a pen raster operation on RGB bits (alpha forced opaque).
uint32_t Rop2(TPenMode Mode, uint32_t Dest, uint32_t Pen);
// Result of a copy raster operation; P is the brush pixel.
uint32_t Rop3(TCopyMode Mode, uint32_t Dest, uint32_t Src, uint32_t P);

// Fills the path that Build makes (surface coordinates) with Color under Mode, clipped to the
// canvas's visible area, without anti-aliasing.
// With Stroke the path is stroked with the line settings Build made instead of filled.
void FillPathRop(TCanvas* C, const std::function<void(cairo_t*)>& Build, TColor Color, TPenMode Mode,
                 cairo_fill_rule_t Rule = CAIRO_FILL_RULE_WINDING, bool Stroke = false);
// Fills pairwise disjoint boxes (surface coordinates) with Color under Mode, clipped to the
// canvas's visible area, by writing the pixels: the same pixels as FillPathRop gives a box, at a
// fraction of a path's cost. False (nothing drawn) when the surface is not a 32-bit image.
bool FillBoxesRop(TCanvas* C, const TRect* Boxes, size_t N, TColor Color, TPenMode Mode);
// The same with the canvas's brush; false (nothing drawn) unless the brush is a plain colour,
// so hatches and bitmap patterns take the path route.
bool FillBoxesBrush(TCanvas* C, const TRect* Boxes, size_t N, TPenMode Mode);
// Fills with the canvas's brush (colour, hatch or bitmap pattern) under Mode.
void FillPathBrush(TCanvas* C, const std::function<void(cairo_t*)>& Build, TPenMode Mode,
                   cairo_fill_rule_t Rule = CAIRO_FILL_RULE_WINDING);
// Plots surface pixels under Mode, clipped.
void PlotPixels(TCanvas* C, const std::vector<TPoint>& Points, TColor Color, TPenMode Mode);
// Visible-area test in surface coordinates.
bool IsVisible(TCanvas* C, Integer X, Integer Y);
// Blits a source surface region scaled onto a destination rectangle (surface coordinates of
// the canvas) with a copy mode; Alpha blends with the source alpha (copy mode only).
void Blit(TCanvas* C, const TRect& Dest, cairo_surface_t* Src, const TRect& SrcRect, TCopyMode Mode, bool Alpha);
// Pixels in a rectangle, premultiplied, opaque words.
uint32_t Premultiply(uint8_t A, uint8_t R, uint8_t G, uint8_t B);
void Unpremultiply(uint32_t P, uint8_t& A, uint8_t& R, uint8_t& G, uint8_t& B);

// Image decoders: ARGB32 premultiplied surfaces, null on failure.
cairo_surface_t* DecodePng(const void* Data, size_t Size);
cairo_surface_t* DecodeBmp(const void* Data, size_t Size);
cairo_surface_t* DecodeIco(const void* Data, size_t Size);
std::string EncodePng(cairo_surface_t* S, bool Alpha);
std::string EncodeBmp(cairo_surface_t* S);
// Frees a canvas's cached Pango layout and description.
void ReleaseLayout(void*& Layout, void*& Desc);

enum TSniffed { sfUnknown, sfPng, sfBmp, sfIco };
TSniffed Sniff(const void* Data, size_t Size);

}  // namespace gfx
