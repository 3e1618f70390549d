// Cell storage of the string grid against a plain vector of strings: one million cell writes and
// reads, and one hundred thousand cell property objects, with the heap bytes each cell costs.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"

namespace {

constexpr int Cols = 100;
constexpr int Rows = 10000;  // 1,000,000 cells
constexpr int PropCells = 100000;

size_t HeapInUse() { return mallinfo2().uordblks; }

std::vector<std::string> Texts() {
  std::vector<std::string> T;
  for (int i = 0; i < 1000; ++i) T.push_back("cell text " + std::to_string(i));
  return T;
}

void BM_GridWriteRead(benchmark::State& State) {
  const auto T = Texts();
  double Bytes = 0;
  for (auto _ : State) {
    auto G = std::make_unique<TAdvStringGrid>(nullptr);
    G->SetColCount(Cols);
    G->SetRowCount(Rows);
    size_t Before = HeapInUse();
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Cols; ++c) G->SetCells(c, r, T[static_cast<size_t>((r * Cols + c) % 1000)]);
    Bytes = static_cast<double>(HeapInUse() - Before) / (Rows * Cols);
    size_t Sum = 0;
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Cols; ++c) Sum += G->GetCells(c, r).size();
    benchmark::DoNotOptimize(Sum);
  }
  State.counters["bytes_per_cell"] = Bytes;
  State.SetItemsProcessed(State.iterations() * Rows * Cols * 2);
}
BENCHMARK(BM_GridWriteRead)->Unit(benchmark::kMillisecond);

void BM_VectorWriteRead(benchmark::State& State) {
  const auto T = Texts();
  double Bytes = 0;
  for (auto _ : State) {
    size_t Before = HeapInUse();
    std::vector<std::string> V(static_cast<size_t>(Rows) * Cols);
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Cols; ++c)
        V[static_cast<size_t>(r) * Cols + c] = T[static_cast<size_t>((r * Cols + c) % 1000)];
    Bytes = static_cast<double>(HeapInUse() - Before) / (Rows * Cols);
    size_t Sum = 0;
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Cols; ++c) Sum += std::string(V[static_cast<size_t>(r) * Cols + c]).size();
    benchmark::DoNotOptimize(Sum);
  }
  State.counters["bytes_per_cell"] = Bytes;
  State.SetItemsProcessed(State.iterations() * Rows * Cols * 2);
}
BENCHMARK(BM_VectorWriteRead)->Unit(benchmark::kMillisecond);

void BM_CellPropertiesCreate(benchmark::State& State) {
  double Bytes = 0;
  for (auto _ : State) {
    auto G = std::make_unique<TAdvStringGrid>(nullptr);
    G->SetColCount(100);
    G->SetRowCount(PropCells / 100);
    size_t Before = HeapInUse();
    for (int r = 0; r < PropCells / 100; ++r)
      for (int c = 0; c < 100; ++c) benchmark::DoNotOptimize(G->GetCellProperties(c, r));
    Bytes = static_cast<double>(HeapInUse() - Before) / PropCells;
  }
  State.counters["bytes_per_cell"] = Bytes;
  State.SetItemsProcessed(State.iterations() * PropCells);
}
BENCHMARK(BM_CellPropertiesCreate)->Unit(benchmark::kMillisecond);

}  // namespace
