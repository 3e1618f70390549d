// Painting a grid of 500 text cells with borders into a 1280 x 1000 bitmap: through the canvas
// (Rectangle + DrawText) and, for comparison, straight through Cairo and Pango.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"

namespace {

// The fonts the program ships with, before any Pango use.
const bool FontsSelected = [] {
  // The final 0 leaves a FONTCONFIG_FILE already set in the environment in force. This runs while
  // the file's static objects are set up, so before any benchmark starts.
  setenv("FONTCONFIG_FILE", QUENLOW_SOURCE_DIR "/platform/graphics/fonts.conf", 0);
  return true;
}();

// The cells tile the bitmap exactly: 10 * 128 = 1280 wide and 50 * 20 = 1000 high.
constexpr int Cols = 10, Rows = 50, CellW = 128, CellH = 20;

// Built on the first call, which both benchmarks make before their timed loop. The order is row by
// row, so a running index that steps once per cell finds the text of row R, column C at R * Cols +
// C.
const std::vector<std::string>& Texts() {
  static std::vector<std::string> T = [] {
    std::vector<std::string> V;
    for (int R = 0; R < Rows; ++R)
      for (int C = 0; C < Cols; ++C)
        V.push_back("Cell " + std::to_string(R) + "," + std::to_string(C) + (C % 3 == 0 ? " with a longer value" : ""));
    return V;
  }();
  return T;
}

void BM_CanvasCells(benchmark::State& State) {
  TBitmap B(1280, 1000);
  TCanvas* C = B.GetCanvas();
  C->GetFont()->SetName("Tahoma");
  // A negative height is the character height in pixels; the Pango side matches it with an
  // absolute size of 11.
  C->GetFont()->SetHeight(-11);
  const auto& T = Texts();
  for (auto _ : State) {
    int I = 0;
    for (int R = 0; R < Rows; ++R)
      for (int Col = 0; Col < Cols; ++Col, ++I) {
        TRect Cell = Bounds(Col * CellW, R * CellH, CellW, CellH);
        C->GetBrush()->SetColor(clWindow);
        C->Rectangle(Cell);
        TRect Inner = Rect(Cell.Left + 2, Cell.Top + 1, Cell.Right - 2, Cell.Bottom - 1);
        C->GetBrush()->SetStyle(bsClear);
        DrawText(C, T[I], Inner, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
      }
    // Inside the timed loop, so a frame counts only once its pending drawing has reached the
    // surface.
    cairo_surface_flush(B.GetSurface());
  }
  State.SetItemsProcessed(State.iterations() * Rows * Cols);
}
BENCHMARK(BM_CanvasCells)->Unit(benchmark::kMillisecond);

void BM_RawPangoCells(benchmark::State& State) {
  cairo_surface_t* S = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1280, 1000);
  cairo_t* Cr = cairo_create(S);
  PangoLayout* L = pango_cairo_create_layout(Cr);
  pango_cairo_context_set_resolution(pango_layout_get_context(L), 96);
  PangoFontDescription* D = pango_font_description_from_string("Tahoma");
  pango_font_description_set_absolute_size(D, 11 * PANGO_SCALE);
  pango_layout_set_font_description(L, D);
  pango_layout_set_ellipsize(L, PANGO_ELLIPSIZE_END);
  // In Pango units: 128 - 4 = 124 pixels, the width of the canvas side's Inner rectangle; longer
  // text is ellipsized there.
  pango_layout_set_width(L, (CellW - 4) * PANGO_SCALE);
  const auto& T = Texts();
  for (auto _ : State) {
    int I = 0;
    for (int R = 0; R < Rows; ++R)
      for (int Col = 0; Col < Cols; ++Col, ++I) {
        double X = Col * CellW, Y = R * CellH;
        cairo_set_source_rgb(Cr, 1, 1, 1);
        cairo_rectangle(Cr, X, Y, CellW, CellH);
        cairo_fill(Cr);
        cairo_set_source_rgb(Cr, 0, 0, 0);
        cairo_set_line_width(Cr, 1);
        // The half pixel puts the 1-pixel line on pixel centres, so it stays sharp and inside the
        // cell.
        cairo_rectangle(Cr, X + 0.5, Y + 0.5, CellW - 1, CellH - 1);
        cairo_stroke(Cr);
        pango_layout_set_text(L, T[I].data(), static_cast<int>(T[I].size()));
        int W, H;
        pango_layout_get_pixel_size(L, &W, &H);
        // A Cairo clip can only shrink, so without this save and its restore the next cell's clip
        // would come out empty and its text would vanish.
        cairo_save(Cr);
        cairo_rectangle(Cr, X + 2, Y + 1, CellW - 4, CellH - 2);
        cairo_clip(Cr);
        // Integer division keeps the text on a whole pixel: a height of 13 gives (20 - 13) / 2 =
        // 3.
        cairo_move_to(Cr, X + 2, Y + (CellH - H) / 2);
        pango_cairo_show_layout(Cr, L);
        cairo_restore(Cr);
      }
    cairo_surface_flush(S);
  }
  State.SetItemsProcessed(State.iterations() * Rows * Cols);
  pango_font_description_free(D);
  g_object_unref(L);
  cairo_destroy(Cr);
  cairo_surface_destroy(S);
}
BENCHMARK(BM_RawPangoCells)->Unit(benchmark::kMillisecond);

}  // namespace
