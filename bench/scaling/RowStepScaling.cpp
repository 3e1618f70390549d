// Steps a user or a caller repeats once per row or cell, timed over N repetitions on a grid of
// N records: rows inserted, removed, cleared, exchanged, hidden, shown again, dropped from the end
// and moved, and cells cleared, one at a time in a grid with a merge in every record, and cells
// added to the disjunct cell selection one at a time in random order.
// Beside each, the same steps on the same grid without merges, or the cells kept in a plain
// vector and an ordered set.
#include "ScalingTable.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bench/FrameGrid.h"
#include "grid/AdvGrid.h"
#include "platform/framework/Forms.h"

namespace {

// A shown grid of N records, each with its two value cells merged (or not).
struct TRecordsForm {
  TAdvStringGrid* Grid = NewFrameGrid(580, 380);
  TComponent* Form = Grid->GetOwner();
  TRecordsForm(int64_t N, bool Merges) {
    Grid->SetColCount(6);
    Grid->SetRowCount(static_cast<Integer>(N) + 1);
    for (Integer r = 1; r <= N; ++r) {
      Grid->SetCells(1, r, "row " + std::to_string(r));
      Grid->SetCells(4, r, std::to_string(r));
      Grid->SetCells(5, r, std::to_string(r * 3));
      if (Merges) Grid->MergeCells(4, r, 2, 1);
    }
    static_cast<TForm*>(Form)->Show();
    Application->ProcessMessages();
  }
  ~TRecordsForm() { delete Form; }
  TRecordsForm(const TRecordsForm&) = delete;
  TRecordsForm& operator=(const TRecordsForm&) = delete;
};

enum TRowStep { rsInsert, rsRemove, rsClear, rsSwap, rsHide, rsCountDown, rsClearCell, rsMove, rsShow };

// N single-row steps, each beside or on a record holding a merge; the grid is made untimed.
void RowSteps(benchmark::State& State, int64_t N, TRowStep Step, bool Merges) {
  for (auto _ : State) {
    State.PauseTiming();
    auto F = std::make_unique<TRecordsForm>(N, Merges);
    TAdvStringGrid* G = F->Grid;
    // Every other record out of view, in one step, before the rows come back one at a time.
    if (Step == rsShow) {
      std::vector<Integer> Out;
      for (Integer r = 2; r <= N; r += 2) Out.push_back(r);
      G->HideRowList(Out);
    }
    State.ResumeTiming();
    const Integer Records = static_cast<Integer>(N);
    switch (Step) {
      // A new row before every record: the rows it goes between both hold a merge.
      case rsInsert:
        for (Integer i = 0; i < Records; ++i) G->InsertRows(1 + 2 * i, 1);
        break;
      // Rows taken out of the middle one at a time, as the Delete key held down does.
      case rsRemove:
        for (Integer i = 0; i < Records - 1; ++i) G->RemoveRows(G->GetRowCount() / 2, 1);
        break;
      case rsClear:
        for (Integer r = 1; r <= Records; ++r) G->ClearRows(r, 1);
        break;
      // The records reversed by exchanges, as a caller's own sort does.
      case rsSwap:
        for (Integer a = 1, b = Records; a < b; ++a, --b) G->SwapRows(a, b);
        break;
      // Every other record hidden, one at a time from the top, as a caller's own filter does.
      case rsHide:
        for (Integer i = 1; i <= Records / 2; ++i) G->HideRow(i + 1);
        break;
      // The last record dropped one at a time.
      case rsCountDown:
        for (Integer i = 0; i < Records - 1; ++i) G->SetRowCount(G->GetRowCount() - 1);
        break;
      // The plain cell beside each merge emptied.
      case rsClearCell:
        for (Integer r = 1; r <= Records; ++r) G->ClearCellRange(1, r, 1, r);
        break;
      // The records out of view shown again one at a time from the top, as a caller's own
      // filter taken off row by row does.
      case rsShow:
        for (Integer r = 2; r <= Records; r += 2) G->UnHideRow(r);
        break;
      // The top record moved to the bottom, again and again.
      case rsMove:
        for (Integer i = 0; i < Records; ++i) G->MoveRow(1, Records);
        break;
    }
    State.PauseTiming();
    benchmark::DoNotOptimize(G->GetRowCount());
    F.reset();
    State.ResumeTiming();
  }
}

void InsertRowsAmongMerges(benchmark::State& S, int64_t N) { RowSteps(S, N, rsInsert, true); }
QUENLOW_SCALING(InsertRowsAmongMerges, 2000);
void InsertRowsWithoutMerges(benchmark::State& S, int64_t N) { RowSteps(S, N, rsInsert, false); }
QUENLOW_SCALING(InsertRowsWithoutMerges, 2000);
void RemoveRowsAmongMerges(benchmark::State& S, int64_t N) { RowSteps(S, N, rsRemove, true); }
QUENLOW_SCALING(RemoveRowsAmongMerges, 2000);
void RemoveRowsWithoutMerges(benchmark::State& S, int64_t N) { RowSteps(S, N, rsRemove, false); }
QUENLOW_SCALING(RemoveRowsWithoutMerges, 2000);
void ClearRowsAmongMerges(benchmark::State& S, int64_t N) { RowSteps(S, N, rsClear, true); }
QUENLOW_SCALING(ClearRowsAmongMerges, 2000);
void ClearRowsWithoutMerges(benchmark::State& S, int64_t N) { RowSteps(S, N, rsClear, false); }
QUENLOW_SCALING(ClearRowsWithoutMerges, 2000);
void SwapRowsAmongMerges(benchmark::State& S, int64_t N) { RowSteps(S, N, rsSwap, true); }
QUENLOW_SCALING(SwapRowsAmongMerges, 2000);
void SwapRowsWithoutMerges(benchmark::State& S, int64_t N) { RowSteps(S, N, rsSwap, false); }
QUENLOW_SCALING(SwapRowsWithoutMerges, 2000);
void HideRowsAmongMerges(benchmark::State& S, int64_t N) { RowSteps(S, N, rsHide, true); }
QUENLOW_SCALING(HideRowsAmongMerges, 400);
void HideRowsWithoutMerges(benchmark::State& S, int64_t N) { RowSteps(S, N, rsHide, false); }
QUENLOW_SCALING(HideRowsWithoutMerges, 400);
void RowCountDownAmongMerges(benchmark::State& S, int64_t N) { RowSteps(S, N, rsCountDown, true); }
QUENLOW_SCALING(RowCountDownAmongMerges, 400);
void RowCountDownWithoutMerges(benchmark::State& S, int64_t N) { RowSteps(S, N, rsCountDown, false); }
QUENLOW_SCALING(RowCountDownWithoutMerges, 400);
void ClearCellsAmongMerges(benchmark::State& S, int64_t N) { RowSteps(S, N, rsClearCell, true); }
QUENLOW_SCALING(ClearCellsAmongMerges, 400);
void ClearCellsWithoutMerges(benchmark::State& S, int64_t N) { RowSteps(S, N, rsClearCell, false); }
QUENLOW_SCALING(ClearCellsWithoutMerges, 400);
void ShowRowsAmongMerges(benchmark::State& S, int64_t N) { RowSteps(S, N, rsShow, true); }
QUENLOW_SCALING(ShowRowsAmongMerges, 400);
void ShowRowsWithoutMerges(benchmark::State& S, int64_t N) { RowSteps(S, N, rsShow, false); }
QUENLOW_SCALING(ShowRowsWithoutMerges, 400);
void MoveRowsAmongMerges(benchmark::State& S, int64_t N) { RowSteps(S, N, rsMove, true); }
QUENLOW_SCALING(MoveRowsAmongMerges, 400);
void MoveRowsWithoutMerges(benchmark::State& S, int64_t N) { RowSteps(S, N, rsMove, false); }
QUENLOW_SCALING(MoveRowsWithoutMerges, 400);

// N cells of a grid of ten columns, in a random order.
std::vector<std::pair<Integer, Integer>> ShuffledCells(int64_t N) {
  std::vector<std::pair<Integer, Integer>> Cells;
  for (Integer r = 1; r <= N / 10; ++r)
    for (Integer c = 1; c <= 10; ++c) Cells.push_back({c, r});
  std::shuffle(Cells.begin(), Cells.end(), std::mt19937(7));
  return Cells;
}

// Each cell added to the disjunct cell selection by a caller, one at a time.
void DisjunctCellsPickedOneByOne(benchmark::State& State, int64_t N) {
  const auto Cells = ShuffledCells(N);
  for (auto _ : State) {
    State.PauseTiming();
    TAdvStringGrid* G = NewFrameGrid(580, 380);
    G->SetColCount(11);
    G->SetRowCount(static_cast<Integer>(N / 10) + 1);
    G->GetMouseActions()->SetDisjunctCellSelect(true);
    State.ResumeTiming();
    for (const auto& [c, r] : Cells) G->SelectDisjunctCell(c, r);
    State.PauseTiming();
    benchmark::DoNotOptimize(G->DisjunctCells().size());
    delete G->GetOwner();
    State.ResumeTiming();
  }
}
QUENLOW_SCALING(DisjunctCellsPickedOneByOne, 10000);

// The reference: the same cells kept in the order picked and in an ordered set.
void PlainCellSet(benchmark::State& State, int64_t N) {
  const auto Cells = ShuffledCells(N);
  for (auto _ : State) {
    std::vector<std::pair<Integer, Integer>> Order;
    std::set<std::pair<Integer, Integer>> Set;
    for (const auto& [c, r] : Cells)
      if (Set.insert({r, c}).second) Order.push_back({c, r});
    benchmark::DoNotOptimize(Order.data());
  }
}
QUENLOW_SCALING(PlainCellSet, 10000);

}  // namespace
