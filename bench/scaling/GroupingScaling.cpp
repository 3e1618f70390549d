// The grid's outline and disjunct cell selection at a user's scale: grouping N records in N/2
// groups with merged headers and summaries, or with a merge in every record, sub-grouping such a
// grid, and taking the grouping away again; Space over a selection of N cells listing each of
// them; rows removed that hold the cells of merged areas waiting for rows out of view. Beside
// them, the same outline without any merge, the cells listed in two plain vectors, and the rows
// removed without an area.
#include "ScalingTable.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/FrameGrid.h"
#include "grid/AdvGrid.h"
#include "platform/framework/Forms.h"

namespace {

// A grid on a form of a fresh application, shown once it is filled; the form goes with it.
struct TShownGrid {
  TAdvStringGrid* Grid = NewFrameGrid(580, 380);
  TComponent* Form = Grid->GetOwner();
  ~TShownGrid() { delete Form; }
  void Show() {
    static_cast<TForm*>(Form)->Show();
    Application->ProcessMessages();
  }
};

// A shown grid of N records: a name, a key shared by two records, a sub key shared by every
// other pair, and two values.
struct TOutlineForm : TShownGrid {
  TOutlineForm(int64_t N, bool MergedHeaders, bool MergeEveryRow) {
    Grid->SetColCount(6);
    Grid->SetRowCount(static_cast<Integer>(N) + 1);
    for (Integer r = 1; r <= N; ++r) {
      const Integer k = (r - 1) / 2;
      Grid->SetCells(1, r, "row " + std::to_string(r));
      Grid->SetCells(2, r, "key " + std::to_string(100000000 + k));
      Grid->SetCells(3, r, "sub " + std::to_string(k % 2));
      Grid->SetCells(4, r, std::to_string(r));
      Grid->SetCells(5, r, std::to_string(r * 3));
      // The two values shown as one cell.
      if (MergeEveryRow) Grid->MergeCells(4, r, 2, 1);
    }
    TGrouping* G = Grid->GetGrouping();
    G->SetSummary(true);
    G->SetMergeHeader(MergedHeaders);
    G->SetMergeSummary(MergedHeaders);
    Show();
  }
};

enum TStep { stGroup, stSubGroup, stUngroup };

// Times one step on a fresh grid; the steps before it are not timed.
void Outline(benchmark::State& State, int64_t N, TStep Step, bool MergedHeaders, bool MergeEveryRow) {
  for (auto _ : State) {
    State.PauseTiming();
    auto F = std::make_unique<TOutlineForm>(N, MergedHeaders, MergeEveryRow);
    if (Step != stGroup) F->Grid->GroupByColumn(2);
    State.ResumeTiming();
    switch (Step) {
      case stGroup: F->Grid->GroupByColumn(2); break;
      // Column 2 holds the sub keys once the keys are out.
      case stSubGroup: F->Grid->SubGroupByColumn(2); break;
      case stUngroup: F->Grid->RemoveGrouping(); break;
    }
    State.PauseTiming();
    benchmark::DoNotOptimize(F->Grid->GetRowCount());
    F.reset();
    State.ResumeTiming();
  }
}

void GroupWithAMergeInEveryRow(benchmark::State& S, int64_t N) { Outline(S, N, stGroup, false, true); }
QUENLOW_SCALING(GroupWithAMergeInEveryRow, 1000);
void SubGroupWithMerges(benchmark::State& S, int64_t N) { Outline(S, N, stSubGroup, true, true); }
QUENLOW_SCALING(SubGroupWithMerges, 1000);
void UngroupWithMergedHeaders(benchmark::State& S, int64_t N) { Outline(S, N, stUngroup, true, false); }
QUENLOW_SCALING(UngroupWithMergedHeaders, 1000);
void UngroupWithMerges(benchmark::State& S, int64_t N) { Outline(S, N, stUngroup, true, true); }
QUENLOW_SCALING(UngroupWithMerges, 1000);
// The reference: the same outline made and taken away without a merged cell.
void GroupWithoutMerges(benchmark::State& S, int64_t N) { Outline(S, N, stGroup, false, false); }
QUENLOW_SCALING(GroupWithoutMerges, 1000);
void UngroupWithoutMerges(benchmark::State& S, int64_t N) { Outline(S, N, stUngroup, false, false); }
QUENLOW_SCALING(UngroupWithoutMerges, 1000);

// Ten columns of N / 10 rows, disjunct cell selection on, every cell selected with Ctrl+A.
struct TCellsForm : TShownGrid {
  explicit TCellsForm(int64_t N) {
    Grid->SetColCount(11);
    Grid->SetRowCount(static_cast<Integer>(N / 10) + 1);
    Grid->SetOptions(Grid->GetOptions() + TGridOptions{goRangeSelect});
    Grid->GetMouseActions()->SetDisjunctCellSelect(true);
    Show();
    Grid->SetFocus();
    Application->ProcessMessages();
  }
  static void Chord(Word VK, bool Ctrl) {
    if (Ctrl) InputKeyDown(VK_CONTROL, 0);
    InputKeyDown(VK, Ctrl ? 0 : KeyCharDefault);
    InputKeyUp(VK);
    if (Ctrl) InputKeyUp(VK_CONTROL);
    Application->ProcessMessages();
  }
};

// Ctrl+A, then Space lists every selected cell (each Space starts the list again).
void DisjunctCellsSpaceOverSelectAll(benchmark::State& State, int64_t N) {
  TCellsForm F(N);
  TCellsForm::Chord('A', true);
  for (auto _ : State) TCellsForm::Chord(VK_SPACE, false);
  benchmark::DoNotOptimize(F.Grid->DisjunctCells().size());
}
QUENLOW_SCALING(DisjunctCellsSpaceOverSelectAll, 100000);

// The reference: the same cells listed as a careful engineer would, appended row by row to a
// list in their order and to one sorted for look-ups.
void PlainCellList(benchmark::State& State, int64_t N) {
  std::vector<std::pair<int, int>> Order, Sorted;
  for (auto _ : State) {
    Order.clear();
    Sorted.clear();
    for (int64_t r = 1; r <= N / 10; ++r)
      for (int c = 1; c <= 10; ++c) {
        Order.push_back({c, static_cast<int>(r)});
        Sorted.push_back({static_cast<int>(r), c});
      }
    benchmark::DoNotOptimize(Order.data());
    benchmark::DoNotOptimize(Sorted.data());
  }
}
QUENLOW_SCALING(PlainCellList, 100000);

}  // namespace

namespace {

// N rows, every second one out of view, each pair merged in column 4 (an area waiting for its
// row) or not; every row removed, which frees the cells the areas wait for.
void RemoveRowsHalfOutOfView(benchmark::State& State, int64_t N, bool Areas) {
  for (auto _ : State) {
    State.PauseTiming();
    auto F = std::make_unique<TOutlineForm>(N, false, false);
    std::vector<Integer> Hide;
    for (Integer r = 1; r + 1 <= N; r += 2) {
      if (Areas) F->Grid->MergeCells(4, r, 1, 2);
      Hide.push_back(r + 1);
    }
    F->Grid->HideRowList(Hide);
    State.ResumeTiming();
    F->Grid->RemoveRows(1, F->Grid->GetRowCount() - 1);
    State.PauseTiming();
    F.reset();
    State.ResumeTiming();
  }
}
void RemoveRowsOfWaitingAreas(benchmark::State& S, int64_t N) { RemoveRowsHalfOutOfView(S, N, true); }
QUENLOW_SCALING(RemoveRowsOfWaitingAreas, 1000);
// The reference: the same rows without an area.
void RemoveRowsHalfOutOfViewWithoutAreas(benchmark::State& S, int64_t N) { RemoveRowsHalfOutOfView(S, N, false); }
QUENLOW_SCALING(RemoveRowsHalfOutOfViewWithoutAreas, 1000);

}  // namespace
