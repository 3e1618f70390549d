// One full frame of the advanced string grid (1280 x 1000, 64 px columns of 21 px rows, word wrap
// on) with one cell holding a single word of N characters, beside the same frame without it
// (N = 0). Only what fits in the cell can show, so the frame should cost the same for any N:
// the goal is the 10,000,000-character frame within twice the plain one.
//
// The text drawing alone: DrawText of a text of N characters into a 64 x 20 rectangle, word
// wrapped and single line, beside a text of 10 characters.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "grid/AdvGrid.h"
#include "platform/framework/Forms.h"

namespace {

constexpr int kWidth = 1280, kHeight = 1000, kRows = 1000;

// Arg: characters in the long cell (0: none).
void BM_GridFrameWithLongCell(benchmark::State& State) {
  setenv("FONTCONFIG_FILE", QUENLOW_SOURCE_DIR "/platform/graphics/fonts.conf", 0);
  const size_t Length = static_cast<size_t>(State.range(0));
  ResetApplication();
  auto* Form = new TForm(Application);
  Form->SetBounds(0, 0, kWidth + 40, kHeight + 60);
  auto* G = new TAdvStringGrid(Form);
  G->SetParent(Form);
  G->SetBounds(0, 0, kWidth, kHeight);
  G->SetWordWrap(true);
  const int Cols = kWidth / G->GetDefaultColWidth() + 1;
  G->SetColCount(Cols);
  G->SetRowCount(kRows);
  for (int R = 1; R < kRows; ++R)
    for (int C = 1; C < Cols; ++C) G->SetCells(C, R, "r" + std::to_string(R) + "c" + std::to_string(C));
  if (Length) G->SetCells(2, 2, std::string(Length, 'x'));
  Form->Show();
  Application->ProcessMessages();
  UpdateAllWindows();
  for (auto _ : State) {
    G->Invalidate();
    UpdateAllWindows();
  }
  ResetApplication();
}
BENCHMARK(BM_GridFrameWithLongCell)->Arg(0)->Arg(10000000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Args: characters, word wrap (0/1).
void BM_DrawTextInCell(benchmark::State& State) {
  setenv("FONTCONFIG_FILE", QUENLOW_SOURCE_DIR "/platform/graphics/fonts.conf", 0);
  const std::string Text(static_cast<size_t>(State.range(0)), 'x');
  const Cardinal Flags = State.range(1) ? DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX : DT_SINGLELINE | DT_NOPREFIX;
  TBitmap B;
  B.SetWidth(64);
  B.SetHeight(20);
  for (auto _ : State) {
    TRect R{0, 0, 64, 20};
    DrawText(B.GetCanvas(), Text, R, Flags);
  }
}
BENCHMARK(BM_DrawTextInCell)
    ->ArgNames({"chars", "wrap"})
    ->Args({10, 0})
    ->Args({10000000, 0})
    ->Args({10, 1})
    ->Args({10000000, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
