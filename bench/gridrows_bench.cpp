// A million rows of ten short texts: filling the string grid against a plain vector of rows of
// strings (time and heap bytes per cell), and single-row operations on the filled grid (remove
// and insert a row in the middle, swap the first and last rows, hide every second row and show
// them all again, the pixel rectangle of a cell near the top and near the end) against the same
// operations on a std::vector of rows. Both sides run with the same memory setting: freed memory
// stays in the heap, so neither pays fresh pages on every fill while the other reuses its own.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <array>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"

namespace {

constexpr int Cols = 10;
constexpr int Rows = 1000000;

size_t HeapInUse() { return mallinfo2().uordblks; }

// "r<row>c<col>": short texts that stay inside a string's own buffer. Both sides build them
// the same way.
const std::string& CellText(int R, int C) {
  static std::string S;
  S.assign("r").append(std::to_string(R)).append("c").append(std::to_string(C));
  return S;
}

using TRow = std::vector<std::string>;

void FillGrid(TAdvStringGrid& G) {
  G.SetColCount(Cols);
  G.SetRowCount(Rows + 1);
  for (int r = 0; r < Rows; ++r)
    for (int c = 0; c < Cols; ++c) G.SetCells(c, r + 1, CellText(r, c));
}

void FillVector(std::vector<TRow>& V) {
  V.reserve(Rows);
  for (int r = 0; r < Rows; ++r) {
    TRow& Row = V.emplace_back(Cols);
    for (int c = 0; c < Cols; ++c) Row[static_cast<size_t>(c)] = CellText(r, c);
  }
}

void BM_FillGrid(benchmark::State& State) {
  double Bytes = 0;
  for (auto _ : State) {
    State.PauseTiming();
    auto G = std::make_unique<TAdvStringGrid>(nullptr);
    const size_t Before = HeapInUse();
    State.ResumeTiming();
    FillGrid(*G);
    State.PauseTiming();
    // The first fill takes fresh memory; later ones reuse what the previous grid left.
    if (Bytes == 0) Bytes = static_cast<double>(HeapInUse() - Before) / (static_cast<double>(Rows) * Cols);
    G.reset();
    State.ResumeTiming();
  }
  State.counters["bytes_per_cell"] = Bytes;
}
BENCHMARK(BM_FillGrid)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FillVectorOfRows(benchmark::State& State) {
  double Bytes = 0;
  for (auto _ : State) {
    State.PauseTiming();
    auto V = std::make_unique<std::vector<TRow>>();
    const size_t Before = HeapInUse();
    State.ResumeTiming();
    FillVector(*V);
    State.PauseTiming();
    if (Bytes == 0) Bytes = static_cast<double>(HeapInUse() - Before) / (static_cast<double>(Rows) * Cols);
    V.reset();
    State.ResumeTiming();
  }
  State.counters["bytes_per_cell"] = Bytes;
}
BENCHMARK(BM_FillVectorOfRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// One filled grid and one filled vector shared by the row operations.
TAdvStringGrid& Grid() {
  static std::unique_ptr<TAdvStringGrid> G = [] {
    auto P = std::make_unique<TAdvStringGrid>(nullptr);
    FillGrid(*P);
    return P;
  }();
  return *G;
}

std::vector<TRow>& Vec() {
  static std::vector<TRow> V = [] {
    std::vector<TRow> P;
    FillVector(P);
    return P;
  }();
  return V;
}

void BM_GridRemoveRowInTheMiddle(benchmark::State& State) {
  TAdvStringGrid& G = Grid();
  for (auto _ : State) G.RemoveRows(G.GetRowCount() / 2, 1);
  // Not timed: the grid gets its rows back for the next benchmark.
  while (G.GetRowCount() < Rows + 1) G.InsertRows(G.GetRowCount() / 2, 1);
}
BENCHMARK(BM_GridRemoveRowInTheMiddle)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_VectorRemoveRowInTheMiddle(benchmark::State& State) {
  auto& V = Vec();
  for (auto _ : State) V.erase(V.begin() + static_cast<ptrdiff_t>(V.size() / 2));
  while (V.size() < static_cast<size_t>(Rows)) V.insert(V.begin() + static_cast<ptrdiff_t>(V.size() / 2), TRow(Cols));
}
BENCHMARK(BM_VectorRemoveRowInTheMiddle)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_GridInsertRowInTheMiddle(benchmark::State& State) {
  TAdvStringGrid& G = Grid();
  for (auto _ : State) G.InsertRows(G.GetRowCount() / 2, 1);
  G.RemoveRows(G.GetRowCount() / 2, static_cast<Integer>(State.iterations()));
}
BENCHMARK(BM_GridInsertRowInTheMiddle)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_VectorInsertRowInTheMiddle(benchmark::State& State) {
  auto& V = Vec();
  for (auto _ : State) V.insert(V.begin() + static_cast<ptrdiff_t>(V.size() / 2), TRow(Cols));
  V.erase(V.begin() + static_cast<ptrdiff_t>(V.size() / 2),
          V.begin() + static_cast<ptrdiff_t>(V.size() / 2 + State.iterations()));
}
BENCHMARK(BM_VectorInsertRowInTheMiddle)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_GridSwapFirstAndLastRows(benchmark::State& State) {
  TAdvStringGrid& G = Grid();
  for (auto _ : State) G.SwapRows(1, G.GetRowCount() - 1);
}
BENCHMARK(BM_GridSwapFirstAndLastRows)->Unit(benchmark::kMicrosecond);

void BM_VectorSwapFirstAndLastRows(benchmark::State& State) {
  auto& V = Vec();
  for (auto _ : State) {
    std::swap(V.front(), V.back());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_VectorSwapFirstAndLastRows)->Unit(benchmark::kMicrosecond);

void BM_GridHideEverySecondRowAndUnhideAll(benchmark::State& State) {
  TAdvStringGrid& G = Grid();
  std::vector<Integer> Every;
  for (Integer r = 1; r < G.GetRowCount(); r += 2) Every.push_back(r);
  for (auto _ : State) {
    G.HideRowList(Every);
    G.UnHideAllRows();
  }
}
BENCHMARK(BM_GridHideEverySecondRowAndUnhideAll)->Unit(benchmark::kMillisecond)->Iterations(5);

// The plain vector's counterpart: the list of shown rows without every second row, then the
// list of all rows again.
void BM_VectorIndexListEverySecondRowAndAll(benchmark::State& State) {
  auto& V = Vec();
  for (auto _ : State) {
    std::vector<int> Shown;
    for (int r = 0; r < static_cast<int>(V.size()); ++r)
      if (r % 2 == 0) Shown.push_back(r);
    benchmark::DoNotOptimize(Shown.data());
    std::vector<int> All(V.size());
    std::iota(All.begin(), All.end(), 0);
    benchmark::DoNotOptimize(All.data());
  }
}
BENCHMARK(BM_VectorIndexListEverySecondRowAndAll)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GridCellRect(benchmark::State& State) {
  TAdvStringGrid& G = Grid();
  G.SetRowHeights(3, 40);  // one row of its own height, so the index is in use
  const Integer Row = static_cast<Integer>(State.range(0));
  for (auto _ : State) benchmark::DoNotOptimize(G.AbsoluteCellRect(5, Row));
}
BENCHMARK(BM_GridCellRect)->Arg(10)->Arg(999999)->Unit(benchmark::kNanosecond);

}  // namespace

[[maybe_unused]] static const bool HeapKept = [] {
  ::mallopt(M_MMAP_THRESHOLD, 1 << 30);
  ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
  return true;
}();
