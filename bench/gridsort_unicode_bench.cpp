// Sorting 100,000 rows by a column of words with accents and mixed case in the Unicode style,
// beside the same sort in the case-insensitive style and the plain code a careful engineer
// would write for the Unicode order: each text folded and decomposed once (with and without its
// combining marks), a std::stable_sort of the row indexes by those keys, the rows put in order.
// The first, untimed, run of each side checks the order against the other.
#include <benchmark/benchmark.h>
#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"

namespace {

constexpr int Cols = 4;
constexpr int Rows = 100000;
constexpr int TextCol = 1;

std::string Word(std::mt19937& Rng) {
  static const char* const Pieces[] = {"a", "b", "e", "r", "s", "z", "A", "E", "Z", "\xC3\xA4", "\xC3\x84",
                                       "\xC3\xA9", "\xC3\x89", "\xC3\x9F", "e\xCC\x81", "o", "\xC3\xB6", "n"};
  std::string W;
  const int Len = 4 + static_cast<int>(Rng() % 8);
  for (int i = 0; i < Len; ++i) W += Pieces[Rng() % (sizeof Pieces / sizeof *Pieces)];
  return W;
}

struct TData {
  std::vector<std::vector<std::string>> Table;  // the reference's rows
  std::unique_ptr<TAdvStringGrid> Grid;
};

TData& Data() {
  static TData D = [] {
    TData R;
    std::mt19937 Rng(7);
    R.Table.resize(Rows);
    for (int r = 0; r < Rows; ++r) {
      auto& Row = R.Table[static_cast<size_t>(r)];
      Row.resize(Cols);
      for (int c = 0; c < Cols; ++c) Row[c] = c == TextCol ? Word(Rng) : "r" + std::to_string(r) + "c" + std::to_string(c);
    }
    R.Grid = std::make_unique<TAdvStringGrid>(nullptr);
    R.Grid->SetColCount(Cols);
    R.Grid->SetRowCount(Rows + 1);
    R.Grid->GetSortSettings()->SetFull(false);
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Cols; ++c) R.Grid->SetCells(c, r + 1, R.Table[static_cast<size_t>(r)][c]);
    return R;
  }();
  return D;
}

// Folded and decomposed, with or without the combining marks.
std::u32string Folded(const std::string& S, bool KeepMarks) {
  gchar* F = g_utf8_casefold(S.data(), static_cast<gssize>(S.size()));
  gchar* N = F ? g_utf8_normalize(F, -1, G_NORMALIZE_NFD) : nullptr;
  std::u32string K;
  for (const gchar* P = N; P && *P; P = g_utf8_next_char(P)) {
    const gunichar C = g_utf8_get_char(P);
    if (KeepMarks || !g_unichar_ismark(C)) K.push_back(C);
  }
  g_free(N);
  g_free(F);
  return K;
}

void PlainSort(std::vector<std::vector<std::string>>& Table) {
  const size_t N = Table.size();
  std::vector<std::u32string> Bare(N), Marked(N);
  for (size_t i = 0; i < N; ++i) {
    Bare[i] = Folded(Table[i][TextCol], false);
    Marked[i] = Folded(Table[i][TextCol], true);
  }
  std::vector<size_t> Order(N);
  std::iota(Order.begin(), Order.end(), 0);
  std::stable_sort(Order.begin(), Order.end(), [&](size_t A, size_t B) {
    if (const int R = Bare[A].compare(Bare[B]); R != 0) return R < 0;
    return Marked[A] < Marked[B];
  });
  std::vector<std::vector<std::string>> Sorted(N);
  for (size_t i = 0; i < N; ++i) Sorted[i] = std::move(Table[Order[i]]);
  Table.swap(Sorted);
}

void GridSort(TSortStyle Style) {
  TAdvStringGrid* G = Data().Grid.get();
  G->OnGetFormat = [Style](TObject*, Integer, TSortStyle& S, std::string&, std::string&) { S = Style; };
  G->SortByColumn(TextCol);
}

// Each side starts from the same unsorted rows; putting them back is not timed.
void Restore() {
  TAdvStringGrid* G = Data().Grid.get();
  G->RestoreOriginalOrder();
}

void BM_PlainSortUnicode(benchmark::State& State) {
  const auto Original = Data().Table;
  bool Checked = false;
  for (auto _ : State) {
    State.PauseTiming();
    auto Table = Original;
    State.ResumeTiming();
    PlainSort(Table);
    State.PauseTiming();
    if (!Checked) {
      // The grid's Unicode order is the reference's.
      GridSort(ssUnicode);
      for (int r = 0; r < Rows; ++r)
        if (Data().Grid->GetCells(0, r + 1) != Table[static_cast<size_t>(r)][0]) {
          std::fprintf(stderr, "orders differ at row %d\n", r);
          std::abort();
        }
      Restore();
      Checked = true;
    }
    State.ResumeTiming();
  }
}

void BM_GridSort(benchmark::State& State, TSortStyle Style) {
  Data();
  GridSort(Style);  // warm-up, untimed
  Restore();
  for (auto _ : State) {
    GridSort(Style);
    State.PauseTiming();
    Restore();
    State.ResumeTiming();
  }
}
void BM_GridSortAlphaNoCase(benchmark::State& State) { BM_GridSort(State, ssAlphaNoCase); }
void BM_GridSortUnicode(benchmark::State& State) { BM_GridSort(State, ssUnicode); }

}  // namespace

BENCHMARK(BM_PlainSortUnicode)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridSortAlphaNoCase)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridSortUnicode)->Iterations(3)->Unit(benchmark::kMillisecond);
