// The string grid at size: filling 100,000 rows x 10 columns, filling a fresh advanced grid next
// to a plain table of strings, painting a 1280 x 1000 grid, and
// scrolling it page by page to the end. Painting must cost the visible cells only, so the
// paint of a grid of 1,000 rows and of 1,000,000 rows should take the same time.
#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Grids.h"

namespace {

constexpr int kCols = 10;

struct TBenchGrid {
  TForm* Form = nullptr;
  TStringGrid* Grid = nullptr;
};

TBenchGrid MakeGrid(int Rows, bool Fill) {
  setenv("FONTCONFIG_FILE", QUENLOW_SOURCE_DIR "/platform/graphics/fonts.conf", 0);
  ResetApplication();
  TBenchGrid B;
  B.Form = new TForm(Application);
  B.Form->SetBounds(0, 0, 1320, 1060);
  B.Grid = new TStringGrid(B.Form);
  B.Grid->SetParent(B.Form);
  B.Grid->SetBounds(0, 0, 1280, 1000);
  B.Grid->SetColCount(kCols);
  B.Grid->SetRowCount(Rows);
  B.Grid->SetDefaultColWidth(120);
  if (Fill) {
    for (int R = 0; R < Rows; ++R)
      for (int C = 0; C < kCols; ++C) B.Grid->SetCells(C, R, "Cell " + std::to_string(R) + ":" + std::to_string(C));
  }
  B.Form->Show();
  Application->ProcessMessages();
  return B;
}

void Paint(TStringGrid* G) {
  G->Invalidate();
  UpdateAllWindows();
}

// Filling 100,000 x 10 cells of a shown grid (each write invalidates its cell).
void BM_Fill100kRows(benchmark::State& State) {
  for (auto _ : State) {
    State.PauseTiming();
    TBenchGrid B = MakeGrid(100000, false);
    State.ResumeTiming();
    for (int R = 0; R < 100000; ++R)
      for (int C = 0; C < kCols; ++C) B.Grid->SetCells(C, R, "Cell " + std::to_string(R) + ":" + std::to_string(C));
    State.PauseTiming();
    ResetApplication();
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * 100000 * kCols);
}
BENCHMARK(BM_Fill100kRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// Filling a fresh advanced grid that has no window yet (filled before it is shown), Arg rows x 10
// columns through SetCells, next to the plain reference: the same texts assigned into a vector of
// rows of ten std::string (reserved once, each text assigned straight from its buffer), the least
// any string table can do for the job. Cell texts are "r<row>c<col>", the second column a number
// of up to nine digits; the grid takes each as a std::string, as a caller holds it.
int CellText(char* Buf, int Row, int Col) {
  char* P = Buf;
  *P++ = 'r';
  P = std::to_chars(P, Buf + 30, Row).ptr;
  *P++ = 'c';
  P = std::to_chars(P, Buf + 30, Col).ptr;
  return static_cast<int>(P - Buf);
}

int NumberText(char* Buf, int Row) {
  const auto V = static_cast<uint32_t>(Row) * 2654435761u % 1000000000u;
  return static_cast<int>(std::to_chars(Buf, Buf + 30, V).ptr - Buf);
}

// PutCell(row, column, text, length) for every cell, row by row.
template <class Put>
void FillTexts(int Rows, Put&& PutCell) {
  char Buf[32];
  for (int R = 0; R < Rows; ++R)
    for (int C = 0; C < kCols; ++C) PutCell(R, C, Buf, C == 1 ? NumberText(Buf, R) : CellText(Buf, R, C));
}

// Times Fill(table, rows) on a fresh table each time; making and freeing the table are not timed.
template <class Make, class Fill>
void TimeFreshFills(benchmark::State& State, Make&& MakeTable, Fill&& FillTable) {
  const int Rows = static_cast<int>(State.range(0));
  for (auto _ : State) {
    State.PauseTiming();
    auto T = MakeTable();
    State.ResumeTiming();
    FillTable(T, Rows);
    benchmark::DoNotOptimize(T);
    State.PauseTiming();
    T = decltype(T)();
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * Rows * kCols);
}

// Median of five single fills (the first on a cold heap), at 100,000 and 1,000,000 rows.
void FillRuns(benchmark::internal::Benchmark* B) {
  B->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
}

void BM_FillFreshAdvGrid(benchmark::State& State) {
  TimeFreshFills(
      State, [] { return std::make_unique<TAdvStringGrid>(nullptr); },
      [](std::unique_ptr<TAdvStringGrid>& G, int Rows) {
        G->SetColCount(kCols);
        G->SetRowCount(Rows);
        std::string S;
        FillTexts(Rows, [&](int R, int C, const char* Text, int Len) {
          S.assign(Text, static_cast<size_t>(Len));
          G->SetCells(C, R, S);
        });
      });
}
BENCHMARK(BM_FillFreshAdvGrid)->Apply(FillRuns);

void BM_FillPlainReference(benchmark::State& State) {
  using TTable = std::vector<std::array<std::string, kCols>>;
  TimeFreshFills(
      State, [] { return TTable(); },
      [](TTable& T, int Rows) {
        T.reserve(static_cast<size_t>(Rows));
        FillTexts(Rows, [&](int, int C, const char* Text, int Len) {
          if (C == 0) T.emplace_back();
          T.back()[static_cast<size_t>(C)].assign(Text, static_cast<size_t>(Len));
        });
      });
}
BENCHMARK(BM_FillPlainReference)->Apply(FillRuns);

// One full paint of the 1280 x 1000 grid; Arg 0 = rows, Arg 1 = at the top (0) or the end (1).
void BM_PaintFullGrid(benchmark::State& State) {
  const int Rows = static_cast<int>(State.range(0));
  TBenchGrid B = MakeGrid(Rows, true);
  if (State.range(1)) B.Grid->SetTopRow(Rows - 1);
  Paint(B.Grid);
  for (auto _ : State) Paint(B.Grid);
  State.counters["visible_rows"] = B.Grid->GetVisibleRowCount();
  State.counters["top_row"] = B.Grid->GetTopRow();
  ResetApplication();
}
BENCHMARK(BM_PaintFullGrid)
    ->Args({1000, 0})
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->Args({1000, 1})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);

// Page by page from the top to the end of 100,000 rows, each page painted.
void BM_ScrollPageByPageToEnd(benchmark::State& State) {
  TBenchGrid B = MakeGrid(100000, true);
  HWND H = B.Grid->GetHandle();
  int Pages = 0;
  double Ms = 0;
  for (auto _ : State) {
    State.PauseTiming();
    B.Grid->SetTopRow(1);
    Paint(B.Grid);
    Pages = 0;
    State.ResumeTiming();
    auto T0 = std::chrono::steady_clock::now();
    for (;;) {
      int Before = B.Grid->GetTopRow();
      SendMessage(H, WM_VSCROLL, MakeWParam(SB_PAGEDOWN, 0), 0);
      UpdateAllWindows();
      if (B.Grid->GetTopRow() == Before) break;
      ++Pages;
    }
    Ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - T0).count();
  }
  State.counters["pages"] = Pages;
  State.counters["per_page_ms"] = Pages ? Ms / Pages : 0.0;
  ResetApplication();
}
BENCHMARK(BM_ScrollPageByPageToEnd)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
