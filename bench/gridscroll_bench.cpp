// Paging through 1,000,000 rows with the keyboard: one page down (PgDn through the grid's window
// procedure) and the repaint it causes, near the top, in the middle and near the end of the
// grid. The cost per page should be the same at all three places. Beside it, the reference: the
// framework's plain string grid paged the same way, in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "grid/AdvGrid.h"
#include "platform/framework/Forms.h"

namespace {

constexpr int kRows = 1000000, kCols = 8;

template <typename TGrid>
TGrid* MakeGrid() {
  setenv("FONTCONFIG_FILE", QUENLOW_SOURCE_DIR "/platform/graphics/fonts.conf", 0);
  ResetApplication();
  auto* Form = new TForm(Application);
  Form->SetBounds(0, 0, 860, 640);
  auto* G = new TGrid(Form);
  G->SetParent(Form);
  G->SetBounds(0, 0, 800, 600);
  G->SetColCount(kCols);
  G->SetRowCount(kRows + 1);
  for (int R = 0; R <= kRows; ++R)
    for (int C = 0; C < kCols; ++C) G->SetCells(C, R, "r" + std::to_string(R) + "c" + std::to_string(C));
  Form->Show();
  Application->ProcessMessages();
  G->SetFocus();
  UpdateAllWindows();
  return G;
}

// Arg: 0 top, 1 middle, 2 end. Each iteration pages down once and repaints; after a stretch of
// pages the grid goes back to where the measurement started, outside the timing.
template <typename TGrid>
void PageDown(benchmark::State& State) {
  TGrid* G = MakeGrid<TGrid>();
  const int Start = State.range(0) == 0 ? 1 : (State.range(0) == 1 ? kRows / 2 : kRows - 2000);
  auto Reset = [&] {
    G->SetRow(Start);
    G->SetTopRow(Start);
    UpdateAllWindows();
  };
  Reset();
  int Pages = 0;
  for (auto _ : State) {
    G->Perform(WM_KEYDOWN, VK_NEXT, 0);
    UpdateAllWindows();
    if (++Pages == 50) {
      State.PauseTiming();
      Reset();
      Pages = 0;
      State.ResumeTiming();
    }
  }
  State.counters["rows_per_page"] = G->GetVisibleRowCount();
  ResetApplication();
}

void BM_AdvGridPageDown(benchmark::State& State) { PageDown<TAdvStringGrid>(State); }
void BM_StringGridPageDown(benchmark::State& State) { PageDown<TStringGrid>(State); }

BENCHMARK(BM_AdvGridPageDown)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_StringGridPageDown)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
