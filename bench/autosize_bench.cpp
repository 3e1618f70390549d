// Sizing the columns of a large grid to their contents beside the plain Pango baseline in the same
// run: N rows x 10 columns holding the grid peers' data (column 0 "r<key>c0" with the keys a
// seeded shuffle, column 1 a random number, columns 2..9 "r<key>c<col>") under one header row, in
// DejaVu Sans 9 pt. The grid runs AutoSizeColumns over every column; the baseline measures every
// cell with one reused PangoLayout and keeps each column's widest. Both are warmed up alike, with
// one untimed pass over the first 10,000 rows. The grid should take at most half the baseline's
// time.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/FrameGrid.h"
#include "grid/AdvGrid.h"

namespace {

constexpr int kCols = 10, kWarmRows = 10000;

using TTable = std::vector<std::array<std::string, kCols>>;

// The header row, then N rows of the peers' data.
TTable MakeTable(int N) {
  std::vector<int> Key(static_cast<size_t>(N)), Num(static_cast<size_t>(N));
  std::mt19937 Rng(20240607u);
  for (int i = 0; i < N; ++i) Key[static_cast<size_t>(i)] = i;
  for (int i = N - 1; i > 0; --i) std::swap(Key[static_cast<size_t>(i)], Key[Rng() % unsigned(i + 1)]);
  for (int i = 0; i < N; ++i) Num[static_cast<size_t>(i)] = static_cast<int>(Rng() % 1000000000u);
  TTable T(static_cast<size_t>(N) + 1);
  for (int c = 0; c < kCols; ++c) T[0][static_cast<size_t>(c)] = "Column " + std::to_string(c + 1);
  for (int r = 0; r < N; ++r)
    for (int c = 0; c < kCols; ++c)
      T[static_cast<size_t>(r) + 1][static_cast<size_t>(c)] =
          c == 1 ? std::to_string(Num[static_cast<size_t>(r)])
                 : "r" + std::to_string(Key[static_cast<size_t>(r)]) + "c" + std::to_string(c);
  return T;
}

TAdvStringGrid* MakeGrid(const TTable& T, size_t Rows) {
  auto* G = NewFrameGrid(1280, 1000);
  G->SetFixedCols(0);
  for (TFont* F : {G->GetFont(), G->GetFixedFont()}) {
    F->SetName("DejaVu Sans");
    F->SetSize(9);
    F->SetStyle(TFontStyles{});
  }
  G->SetColCount(kCols);
  G->SetRowCount(static_cast<Integer>(Rows));
  for (size_t r = 0; r < Rows; ++r)
    for (int c = 0; c < kCols; ++c) G->SetCells(c, static_cast<Integer>(r), T[r][static_cast<size_t>(c)]);
  return G;
}

void BM_AdvGridAutoSizeColumns(benchmark::State& State) {
  const TTable T = MakeTable(static_cast<int>(State.range(0)));
  {
    TAdvStringGrid* Warm = MakeGrid(T, std::min<size_t>(T.size(), kWarmRows));
    Warm->AutoSizeColumns(true, 0);
    delete Warm->GetOwner();
  }
  TAdvStringGrid* G = MakeGrid(T, T.size());
  for (auto _ : State) {
    G->AutoSizeColumns(true, 0);
    benchmark::DoNotOptimize(G->GetColWidths(0));
  }
  for (int c = 0; c < kCols; ++c) State.counters["w" + std::to_string(c)] = G->GetColWidths(c);
  delete G->GetOwner();
  ResetApplication();
}

// Each column's widest cell, every cell laid out in one reused layout, as the peers' baseline
// paints.
std::array<int, kCols> PangoWidest(PangoLayout* L, const TTable& T, size_t Rows) {
  std::array<int, kCols> Widest{};
  PangoRectangle Log;
  for (size_t r = 0; r < Rows; ++r)
    for (int c = 0; c < kCols; ++c) {
      const std::string& S = T[r][static_cast<size_t>(c)];
      pango_layout_set_text(L, S.data(), static_cast<int>(S.size()));
      pango_layout_get_pixel_extents(L, nullptr, &Log);
      Widest[static_cast<size_t>(c)] = std::max(Widest[static_cast<size_t>(c)], Log.width);
    }
  return Widest;
}

void BM_PangoBaselineAutoSize(benchmark::State& State) {
  const TTable T = MakeTable(static_cast<int>(State.range(0)));
  cairo_surface_t* S = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1280, 1000);
  cairo_t* Cr = cairo_create(S);
  PangoLayout* L = pango_cairo_create_layout(Cr);
  PangoFontDescription* D = pango_font_description_from_string("DejaVu Sans 9");
  pango_layout_set_font_description(L, D);
  pango_font_description_free(D);
  PangoWidest(L, T, std::min<size_t>(T.size(), kWarmRows));
  std::array<int, kCols> Widest{};
  for (auto _ : State) {
    Widest = PangoWidest(L, T, T.size());
    benchmark::DoNotOptimize(Widest.data());
  }
  // The grid's width of a column: the widest text, the text's margins on both sides (2 + 2), the
  // two grid lines, 2 more and the cell margin (2).
  for (int c = 0; c < kCols; ++c) State.counters["w" + std::to_string(c)] = Widest[static_cast<size_t>(c)] + 10;
  g_object_unref(L);
  cairo_destroy(Cr);
  cairo_surface_destroy(S);
}

BENCHMARK(BM_PangoBaselineAutoSize)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdvGridAutoSizeColumns)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
