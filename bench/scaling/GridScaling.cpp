// The string grid's disjunct row selection at a user's scale: Ctrl+A selecting every row, a
// Shift+arrow after it (every row's flag set again, one row dropped), and removing the selected
// rows, all selected or every other one.
#include "ScalingTable.h"

#include <memory>
#include <string>

#include "grid/AdvGrid.h"
#include "platform/framework/Forms.h"

namespace {

// The key handler needs a window: a shown form holds the grid.
struct TGridForm {
  TForm* Form = nullptr;
  TAdvStringGrid* Grid = nullptr;
  explicit TGridForm(int64_t N) {
    ResetApplication();
    Form = new TForm(Application);
    Form->SetBounds(0, 0, 600, 400);
    Grid = new TAdvStringGrid(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, 580, 380);
    Grid->SetColCount(4);
    Grid->SetRowCount(static_cast<Integer>(N) + 1);
    for (Integer r = 1; r <= N; ++r) Grid->SetCells(1, r, "row " + std::to_string(r));
    Grid->GetMouseActions()->SetDisjunctRowSelect(true);
    Grid->SetOptions(Grid->GetOptions() + TGridOptions{goRangeSelect});
    Form->Show();
    Application->ProcessMessages();
  }
  ~TGridForm() { delete Form; }
  void Key(Word VK, TShiftState Shift) {
    Word K = VK;
    Grid->KeyDown(K, Shift);
  }
};

void DisjunctSelectAll(benchmark::State& State, int64_t N) {
  TGridForm F(N);
  for (auto _ : State) {
    State.PauseTiming();
    F.Grid->ClearRowSelect();
    State.ResumeTiming();
    F.Key('A', TShiftState{ssCtrl});
  }
  benchmark::DoNotOptimize(F.Grid->RowSelectCount());
}
QUENLOW_SCALING(DisjunctSelectAll, 100000);

void DisjunctShiftArrowAfterSelectAll(benchmark::State& State, int64_t N) {
  TGridForm F(N);
  for (auto _ : State) {
    State.PauseTiming();
    F.Grid->SetRow(1);
    F.Key('A', TShiftState{ssCtrl});
    F.Grid->SetRow(static_cast<Integer>(N));
    State.ResumeTiming();
    F.Key(VK_UP, TShiftState{ssShift});
    benchmark::DoNotOptimize(F.Grid->SelectedRows().size());
  }
}
QUENLOW_SCALING(DisjunctShiftArrowAfterSelectAll, 100000);

void DisjunctRemoveSelectedRows(benchmark::State& State, int64_t N) {
  for (auto _ : State) {
    State.PauseTiming();
    auto F = std::make_unique<TGridForm>(N);
    F->Key('A', TShiftState{ssCtrl});
    State.ResumeTiming();
    F->Grid->RemoveSelectedRows();
    State.PauseTiming();
    benchmark::DoNotOptimize(F->Grid->GetRowCount());
    F.reset();
    State.ResumeTiming();
  }
}
QUENLOW_SCALING(DisjunctRemoveSelectedRows, 100000);

void DisjunctRemoveEveryOtherRow(benchmark::State& State, int64_t N) {
  for (auto _ : State) {
    State.PauseTiming();
    auto F = std::make_unique<TGridForm>(N);
    for (Integer r = 1; r <= N; r += 2) F->Grid->SetRowSelect(r, true);
    State.ResumeTiming();
    F->Grid->RemoveSelectedRows();
    State.PauseTiming();
    benchmark::DoNotOptimize(F->Grid->GetRowCount());
    F.reset();
    State.ResumeTiming();
  }
}
QUENLOW_SCALING(DisjunctRemoveEveryOtherRow, 100000);

}  // namespace
