// Sorting a million rows of ten columns by a text column and by a number column, against a
// plain std::stable_sort of a row index over the same texts with the same order (texts ordinal
// byte by byte; numbers converted from their texts once each, timed, then sorted as pairs of
// number and row). A sort changes the data it runs
// on, so the grid is put back in its original order outside the timing. Freed memory stays in
// the heap, so that each side's scratch memory costs the system fresh pages only once, on the
// first of three runs, and what is timed is sorting.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"

namespace {

constexpr int Cols = 10;
constexpr int Rows = 1000000;
constexpr int TextCol = 1, NumberCol = 2;

struct TData {
  std::vector<std::vector<std::string>> Cells;  // [col][row]
  std::unique_ptr<TAdvStringGrid> Grid;
};

TData& Data() {
  static TData D = [] {
    TData R;
    std::mt19937 Rng(21);
    R.Cells.assign(Cols, std::vector<std::string>(Rows));
    for (int c = 0; c < Cols; ++c)
      for (int r = 0; r < Rows; ++r) {
        const unsigned V = Rng();
        if (c == TextCol) R.Cells[c][r] = "w" + std::to_string(V % 900000) + "x";
        else if (c == NumberCol) R.Cells[c][r] = std::to_string(static_cast<int>(V % 2000000) - 1000000) + "." + std::to_string(V % 97);
        else R.Cells[c][r] = "r" + std::to_string(r) + "c" + std::to_string(c);
      }
    R.Grid = std::make_unique<TAdvStringGrid>(nullptr);
    R.Grid->SetColCount(Cols);
    R.Grid->SetRowCount(Rows + 1);
    for (int c = 0; c < Cols; ++c)
      for (int r = 0; r < Rows; ++r) R.Grid->SetCells(c, r + 1, R.Cells[c][r]);
    return R;
  }();
  return D;
}

void GridSort(benchmark::State& State, int Col) {
  TData& D = Data();
  for (auto _ : State) {
    D.Grid->SortByColumn(Col);
    State.PauseTiming();
    D.Grid->RestoreOriginalOrder();
    State.ResumeTiming();
  }
}

double Number(const std::string& S) {
  char* E = nullptr;
  const double V = std::strtod(S.c_str(), &E);
  return (E && *E == 0) ? V : 0;
}

void PlainSort(benchmark::State& State, int Col) {
  TData& D = Data();
  const std::vector<std::string>& T = D.Cells[static_cast<size_t>(Col)];
  for (auto _ : State) {
    std::vector<int> Idx(Rows);
    std::iota(Idx.begin(), Idx.end(), 0);
    if (Col == TextCol) {
      std::stable_sort(Idx.begin(), Idx.end(), [&](int A, int B) { return T[A] < T[B]; });
    } else {
      std::vector<std::pair<double, int>> Keys(Rows);
      for (int r = 0; r < Rows; ++r) Keys[static_cast<size_t>(r)] = {Number(T[static_cast<size_t>(r)]), r};
      std::stable_sort(Keys.begin(), Keys.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
      for (int r = 0; r < Rows; ++r) Idx[static_cast<size_t>(r)] = Keys[static_cast<size_t>(r)].second;
    }
    benchmark::DoNotOptimize(Idx.data());
  }
}

void BM_GridSortText(benchmark::State& S) { GridSort(S, TextCol); }
void BM_PlainSortText(benchmark::State& S) { PlainSort(S, TextCol); }
void BM_GridSortNumber(benchmark::State& S) { GridSort(S, NumberCol); }
void BM_PlainSortNumber(benchmark::State& S) { PlainSort(S, NumberCol); }

}  // namespace

[[maybe_unused]] static const bool HeapKept = [] {
  ::mallopt(M_MMAP_THRESHOLD, 1 << 30);
  ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
  return true;
}();

BENCHMARK(BM_PlainSortText)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridSortText)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSortNumber)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridSortNumber)->Iterations(3)->Unit(benchmark::kMillisecond);
