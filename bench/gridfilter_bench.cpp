// Filtering a million rows of ten columns on a condition with one star, against a plain loop
// that runs the same matcher over the same texts. The filter hides the failing rows; it is
// switched off again outside the timing. Five runs each, so a cold first pass does not decide.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"
#include "grid/AdvUtil.h"

namespace {

constexpr int Cols = 10;
constexpr int Rows = 1000000;
constexpr int TextCol = 1;
const char* const Condition = "w1*";

struct TData {
  std::vector<std::string> Texts;  // the filtered column
  std::unique_ptr<TAdvStringGrid> Grid;
};

TData& Data() {
  static TData D = [] {
    TData R;
    std::mt19937 Rng(21);
    R.Texts.resize(Rows);
    R.Grid = std::make_unique<TAdvStringGrid>(nullptr);
    R.Grid->SetColCount(Cols);
    R.Grid->SetRowCount(Rows + 1);
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Cols; ++c) {
        std::string T = c == TextCol ? "w" + std::to_string(Rng() % 900000) + "x"
                                     : "r" + std::to_string(r) + "c" + std::to_string(c);
        if (c == TextCol) R.Texts[static_cast<size_t>(r)] = T;
        R.Grid->SetCells(c, r + 1, T);
      }
    TFilterData* F = R.Grid->GetFilter()->Add();
    F->SetColumn(TextCol);
    F->SetCondition(Condition);
    return R;
  }();
  return D;
}

void BM_PlainLoopFilter(benchmark::State& State) {
  TData& D = Data();
  for (auto _ : State) {
    int Failing = 0;
    for (const std::string& T : D.Texts) Failing += MatchFilterCondition(Condition, T, true) ? 0 : 1;
    benchmark::DoNotOptimize(Failing);
  }
}

void BM_GridFilter(benchmark::State& State) {
  TData& D = Data();
  for (auto _ : State) {
    D.Grid->SetFilterActive(true);
    State.PauseTiming();
    State.counters["hidden"] = D.Grid->NumHiddenRows();
    D.Grid->SetFilterActive(false);
    State.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_PlainLoopFilter)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridFilter)->Iterations(5)->Unit(benchmark::kMillisecond);
