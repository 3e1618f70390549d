// One full frame of the advanced string grid (1280 x 1000, 64 px columns of 21 px rows) with one
// mini-HTML cell holding a single word of N characters, beside the same frame without it (N = 0):
// only what fits in the cell can show, so the goal is the 10,000,000-character frame within twice
// the plain one. Both with and without word wrap.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/FrameGrid.h"
#include "grid/AdvGrid.h"
#include "platform/framework/Forms.h"

namespace {

constexpr int kWidth = 1280, kHeight = 1000, kRows = 1000;

// Args: characters in the long word (0: the cell holds only its tags), word wrap (0/1).
void BM_GridFrameWithLongHtmlWord(benchmark::State& State) {
  const size_t Length = static_cast<size_t>(State.range(0));
  auto* G = NewFrameGrid(kWidth, kHeight);
  G->SetWordWrap(State.range(1) != 0);
  const int Cols = kWidth / G->GetDefaultColWidth() + 1;
  G->SetColCount(Cols);
  G->SetRowCount(kRows);
  for (int R = 1; R < kRows; ++R)
    for (int C = 1; C < Cols; ++C) G->SetCells(C, R, "r" + std::to_string(R) + "c" + std::to_string(C));
  G->SetCells(2, 2, "<b>x</b>" + std::string(Length, 'x'));
  dynamic_cast<TForm*>(G->GetOwner())->Show();
  PaintFrames(State, G);
  ResetApplication();
}
BENCHMARK(BM_GridFrameWithLongHtmlWord)
    ->ArgNames({"chars", "wrap"})
    ->Args({0, 1})
    ->Args({10000000, 1})
    ->Args({0, 0})
    ->Args({10000000, 0})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace
