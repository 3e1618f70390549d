// Pictures of several windows as they stand on the (headless) screen, and where a control stands
// there, for tests.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/framework/Controls.h"
#include "platform/windows/Windows.h"

// The middle of a control, in screen coordinates.
inline TPoint Center(TControl* C) { return C->ClientToScreen({C->GetWidth() / 2, C->GetHeight() / 2}); }

// The windows as they stand on the screen, in one picture.
inline bool SaveScreenArea(const std::vector<HWND>& Windows, const std::string& Path) {
  UpdateAllWindows();
  TRect U{};
  bool First = true;
  for (HWND W : Windows) {
    TRect R;
    GetWindowRect(W, &R);
    if (First) U = R;
    else U = {std::min(U.Left, R.Left), std::min(U.Top, R.Top), std::max(U.Right, R.Right), std::max(U.Bottom, R.Bottom)};
    First = false;
  }
  cairo_surface_t* Out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, U.Width() + 8, U.Height() + 8);
  cairo_t* Cr = cairo_create(Out);
  cairo_set_source_rgb(Cr, 0.3, 0.4, 0.5);
  cairo_paint(Cr);
  for (HWND W : Windows) {
    TRect R;
    GetWindowRect(W, &R);
    cairo_surface_t* S = CaptureWindowSurface(W);
    if (!S) continue;
    cairo_set_source_surface(Cr, S, R.Left - U.Left + 4, R.Top - U.Top + 4);
    cairo_paint(Cr);
    cairo_surface_destroy(S);
  }
  cairo_destroy(Cr);
  bool Ok = cairo_surface_write_to_png(Out, Path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(Out);
  return Ok;
}
