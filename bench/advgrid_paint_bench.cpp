// One full frame of the advanced string grid (1280 x 1000, ten 120 px columns of 21 px rows,
// DejaVu Sans 9 pt) beside the plain Pango baseline of the grid peers: the same visible cells drawn
// as text with one reused layout, plus grid lines, into an image surface, the texts made before
// the frames are timed. The grid's frame should cost the same at 1,000 and at 1,000,000 rows, at
// the top and in the middle, and stay below nine tenths of the baseline's.
//
// Cell graphics: the same 1,000,000-row frame with a check box in column 1 and a progress bar
// in column 2 of every row, at the top and at row 500,000, beside the frame without graphics
// (the same texts, the check box column holding its state as text). Both positions should cost
// the same, and the graphics frame stay within twice the plain one.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/FrameGrid.h"
#include "grid/AdvGrid.h"
#include "platform/framework/Forms.h"

namespace {

constexpr int kCols = 10, kWidth = 1280, kHeight = 1000, kColWidth = 120, kRowHeight = 21;

std::string CellText(int Row, int Col) { return "r" + std::to_string(Row) + "c" + std::to_string(Col); }

// Args: data rows, first data row shown.
void BM_AdvGridFullFrame(benchmark::State& State) {
  const int Rows = static_cast<int>(State.range(0)), Top = static_cast<int>(State.range(1));
  auto* G = NewFrameGrid(kWidth, kHeight);
  G->SetFixedCols(0);
  G->SetDefaultColWidth(kColWidth);
  G->SetDefaultRowHeight(kRowHeight);
  for (TFont* F : {G->GetFont(), G->GetFixedFont()}) {
    F->SetName("DejaVu Sans");
    F->SetSize(9);
    F->SetStyle(TFontStyles{});
  }
  G->SetColCount(kCols);
  G->SetRowCount(Rows + 1);
  for (int C = 0; C < kCols; ++C) G->SetCells(C, 0, std::to_string(C + 1));
  for (int R = 0; R < Rows; ++R)
    for (int C = 0; C < kCols; ++C) G->SetCells(C, R + 1, CellText(R, C));
  dynamic_cast<TForm*>(G->GetOwner())->Show();
  G->SetTopRow(Top + 1);
  PaintFrames(State, G);
  State.counters["visible_rows"] = G->GetVisibleRowCount();
  ResetApplication();
}
BENCHMARK(BM_AdvGridFullFrame)
    ->ArgNames({"rows", "top"})
    ->Args({1000, 500})
    ->Args({1000000, 0})
    ->Args({1000000, 500000})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// Args: with graphics (0/1), top row (1 or 500,000).
void BM_AdvGridGraphicsFrame(benchmark::State& State) {
  constexpr int Rows = 1000000;
  const bool Graphics = State.range(0) != 0;
  const int Top = static_cast<int>(State.range(1));
  auto* G = NewFrameGrid(kWidth, kHeight);
  G->SetFixedCols(0);
  G->SetDefaultColWidth(kColWidth);
  G->SetDefaultRowHeight(kRowHeight);
  for (TFont* F : {G->GetFont(), G->GetFixedFont()}) {
    F->SetName("DejaVu Sans");
    F->SetSize(9);
    F->SetStyle(TFontStyles{});
  }
  G->SetColCount(kCols);
  G->SetRowCount(Rows + 1);
  for (int C = 0; C < kCols; ++C) G->SetCells(C, 0, std::to_string(C + 1));
  for (int R = 1; R <= Rows; ++R) {
    for (int C = 0; C < kCols; ++C)
      if (C != 1) G->SetCells(C, R, C == 2 ? std::to_string(R % 101) : CellText(R, C));
    if (Graphics) {
      G->AddCheckBox(1, R, R % 2 == 0, false);
      G->AddProgress(2, R, clNavy, clWhite);
    } else {
      G->SetCells(1, R, R % 2 == 0 ? "Y" : "N");
    }
  }
  dynamic_cast<TForm*>(G->GetOwner())->Show();
  G->SetTopRow(Top);
  PaintFrames(State, G);
  State.counters["visible_rows"] = G->GetVisibleRowCount();
  ResetApplication();
}
BENCHMARK(BM_AdvGridGraphicsFrame)
    ->ArgNames({"graphics", "top"})
    ->Args({0, 1})
    ->Args({0, 500000})
    ->Args({1, 1})
    ->Args({1, 500000})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// Arg: first data row drawn.
void BM_PangoBaselineFrame(benchmark::State& State) {
  setenv("FONTCONFIG_FILE", QUENLOW_SOURCE_DIR "/platform/graphics/fonts.conf", 0);
  cairo_surface_t* S = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* Cr = cairo_create(S);
  PangoLayout* L = pango_cairo_create_layout(Cr);
  PangoFontDescription* D = pango_font_description_from_string("DejaVu Sans 9");
  pango_layout_set_font_description(L, D);
  pango_font_description_free(D);
  const int VisibleRows = kHeight / kRowHeight + 1;
  std::vector<std::string> Texts;
  for (int R = 0; R < VisibleRows; ++R)
    for (int C = 0; C < kCols; ++C) Texts.push_back(CellText(static_cast<int>(State.range(0)) + R, C));
  for (auto _ : State) {
    cairo_set_source_rgb(Cr, 1, 1, 1);
    cairo_paint(Cr);
    cairo_set_source_rgb(Cr, 0.8, 0.8, 0.8);
    cairo_set_line_width(Cr, 1);
    for (int R = 0; R <= VisibleRows; ++R) {
      cairo_move_to(Cr, 0, R * kRowHeight - 0.5);
      cairo_line_to(Cr, kCols * kColWidth, R * kRowHeight - 0.5);
    }
    for (int C = 0; C <= kCols; ++C) {
      cairo_move_to(Cr, C * kColWidth - 0.5, 0);
      cairo_line_to(Cr, C * kColWidth - 0.5, kHeight);
    }
    cairo_stroke(Cr);
    cairo_set_source_rgb(Cr, 0, 0, 0);
    for (int R = 0; R < VisibleRows; ++R)
      for (int C = 0; C < kCols; ++C) {
        const std::string& T = Texts[static_cast<size_t>(R * kCols + C)];
        pango_layout_set_text(L, T.data(), static_cast<int>(T.size()));
        cairo_move_to(Cr, C * kColWidth + 4, R * kRowHeight + 2);
        pango_cairo_show_layout(Cr, L);
      }
    cairo_surface_flush(S);
  }
  g_object_unref(L);
  cairo_destroy(Cr);
  cairo_surface_destroy(S);
}
BENCHMARK(BM_PangoBaselineFrame)->ArgNames({"top"})->Arg(0)->Arg(500000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
