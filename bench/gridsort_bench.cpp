// Sorting a million rows of ten columns by a text column and by a number column, against the
// plain code a careful engineer would write for the same job: a table of rows held by handles
// (row-major, as the grid's), the sort column's keys read once into a flat array (numbers
// converted from their texts once each), a std::stable_sort of key and row, rows of equal keys
// ordered by the following columns (the grid breaks ties that way by default), and the table's
// row handles put in the new order. Both sides do the whole job, reordering included, and give
// the same order: the first, untimed, run of each side checks that.
//
// A sort changes the data it runs on, so each side is put back in its original order outside
// the timing. Freed memory stays in the heap, and each side sorts once untimed before it is
// timed, so that neither pays the system's fresh pages for its scratch memory in the timing
// whatever ran before it in the process (the figures used to depend on which benchmarks ran
// first and how far they had grown the heap).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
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

using TRow = std::unique_ptr<std::string[]>;

struct TData {
  std::vector<TRow> Table;  // the reference's table
  std::unique_ptr<TAdvStringGrid> Grid;
};

TData& Data() {
  static TData D = [] {
    TData R;
    std::mt19937 Rng(21);
    R.Table.resize(Rows);
    for (auto& Row : R.Table) Row = std::make_unique<std::string[]>(Cols);
    for (int c = 0; c < Cols; ++c)
      for (int r = 0; r < Rows; ++r) {
        const unsigned V = Rng();
        std::string& T = R.Table[static_cast<size_t>(r)][c];
        if (c == TextCol) T = "w" + std::to_string(V % 900000) + "x";
        else if (c == NumberCol) T = std::to_string(static_cast<int>(V % 2000000) - 1000000) + "." + std::to_string(V % 97);
        else T = "r" + std::to_string(r) + "c" + std::to_string(c);
      }
    R.Grid = std::make_unique<TAdvStringGrid>(nullptr);
    R.Grid->SetColCount(Cols);
    R.Grid->SetRowCount(Rows + 1);
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Cols; ++c) R.Grid->SetCells(c, r + 1, R.Table[static_cast<size_t>(r)][c]);
    return R;
  }();
  return D;
}

// The number a text stands for (0 when it is not one), without locale lookups.
double Number(const std::string& S) {
  double V = 0;
  const char* End = S.data() + S.size();
  const auto [P, Err] = std::from_chars(S.data(), End, V);
  return Err == std::errc() && P == End ? V : 0;
}

// The grid's order of two rows from column Col on: numbers as numbers, texts byte by byte.
bool RowBefore(const std::string* A, const std::string* B, int Col) {
  for (; Col < Cols; ++Col) {
    if (Col == NumberCol) {
      const double X = Number(A[Col]), Y = Number(B[Col]);
      if (X != Y) return X < Y;
    } else if (const int R = A[Col].compare(B[Col]); R != 0) {
      return R < 0;
    }
  }
  return false;
}

// Rows First .. Last - 1 (equal up to column Col - 1) in the grid's order from column Col on,
// each run of equal keys going on to the next column; a long run's keys are read or converted
// once each.
void SortRun(const std::vector<TRow>& T, int* First, int* Last, int Col) {
  if (Last - First < 2 || Col >= Cols) return;
  if (Last - First <= 8) {  // few rows: an insertion sort, no key arrays
    for (int* P = First + 1; P < Last; ++P)
      for (int* Q = P; Q > First && RowBefore(T[static_cast<size_t>(Q[0])].get(), T[static_cast<size_t>(Q[-1])].get(), Col);
           --Q)
        std::swap(Q[0], Q[-1]);
    return;
  }
  const size_t N = static_cast<size_t>(Last - First);
  // Rows of equal keys (Same(k, k + 1) for neighbours in the new order) go on to the next column.
  auto Ties = [&](auto Same) {
    for (size_t R = 0; R < N;) {
      size_t E = R + 1;
      while (E < N && Same(E - 1, E)) ++E;
      if (E - R > 1) SortRun(T, First + R, First + E, Col + 1);
      R = E;
    }
  };
  // Pairs of key and row: the compares read only the pairs being merged.
  auto Sort = [&](auto& Keys) {
    std::stable_sort(Keys.begin(), Keys.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    for (size_t k = 0; k < N; ++k) First[k] = Keys[k].second;
    Ties([&](size_t A, size_t B) { return Keys[A].first == Keys[B].first; });
  };
  if (Col == NumberCol) {
    std::vector<std::pair<double, int>> Keys(N);
    for (size_t k = 0; k < N; ++k) Keys[k] = {Number(T[static_cast<size_t>(First[k])][Col]), First[k]};
    Sort(Keys);
  } else {
    std::vector<std::pair<std::string, int>> Keys(N);
    for (size_t k = 0; k < N; ++k) Keys[k] = {T[static_cast<size_t>(First[k])][Col], First[k]};
    Sort(Keys);
  }
}

void PlainSortOnce(std::vector<TRow>& T, int Col, std::vector<int>& Idx) {
  Idx.resize(Rows);
  std::iota(Idx.begin(), Idx.end(), 0);
  SortRun(T, Idx.data(), Idx.data() + Rows, Col);
  // The rows in their new order: handles move, cells stay.
  std::vector<TRow> Sorted(T.size());
  for (size_t k = 0; k < Idx.size(); ++k) Sorted[k] = std::move(T[static_cast<size_t>(Idx[k])]);
  T.swap(Sorted);
}

void PlainRestore(std::vector<TRow>& T, const std::vector<int>& Idx) {
  std::vector<TRow> Back(T.size());
  for (size_t k = 0; k < Idx.size(); ++k) Back[static_cast<size_t>(Idx[k])] = std::move(T[k]);
  T.swap(Back);
}

// Once per column, untimed: both sides give the same order (column 3 differs in every row).
void CheckSameOrder(TData& D, int Col) {
  static bool Checked[Cols] = {};
  if (Checked[Col]) return;
  Checked[Col] = true;
  std::vector<int> Idx;
  PlainSortOnce(D.Table, Col, Idx);
  D.Grid->SortByColumn(Col);
  for (int r = 0; r < Rows; ++r)
    for (int c : {Col, 3})
      if (D.Grid->GetCells(c, r + 1) != D.Table[static_cast<size_t>(r)][c]) {
        std::fprintf(stderr, "the reference's order differs from the grid's at row %d\n", r);
        std::abort();
      }
  PlainRestore(D.Table, Idx);
  D.Grid->RestoreOriginalOrder();
}

void GridSort(benchmark::State& State, int Col) {
  TData& D = Data();
  CheckSameOrder(D, Col);
  D.Grid->SortByColumn(Col);  // warm-up
  D.Grid->RestoreOriginalOrder();
  for (auto _ : State) {
    D.Grid->SortByColumn(Col);
    State.PauseTiming();
    D.Grid->RestoreOriginalOrder();
    State.ResumeTiming();
  }
}

void PlainSort(benchmark::State& State, int Col) {
  TData& D = Data();
  CheckSameOrder(D, Col);
  std::vector<int> Idx;
  PlainSortOnce(D.Table, Col, Idx);  // warm-up
  PlainRestore(D.Table, Idx);
  for (auto _ : State) {
    PlainSortOnce(D.Table, Col, Idx);
    State.PauseTiming();
    PlainRestore(D.Table, Idx);
    State.ResumeTiming();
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
