// The string grid's disjunct row selection at a user's scale: Ctrl+A selecting every row, a
// Shift+arrow after it (every row's flag set again, one row dropped), and removing the selected
// rows, all selected or every other one, beside a plain removal of every other row from a vector.
#include "ScalingTable.h"

#include <memory>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"

namespace {

// Repaints of selected rows go through a window: a shown form holds the grid.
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
};

void DisjunctSelectAll(benchmark::State& State, int64_t N) {
  TGridForm F(N);
  for (auto _ : State) {
    State.PauseTiming();
    F.Grid->ClearRowSelect();
    State.ResumeTiming();
    // What Ctrl+A does with the disjunct row selection.
    for (Integer r = 1; r <= N; ++r) F.Grid->SetRowSelect(r, true);
  }
  benchmark::DoNotOptimize(F.Grid->RowSelectCount());
}
QUENLOW_SCALING(DisjunctSelectAll, 100000);

void DisjunctShiftArrowAfterSelectAll(benchmark::State& State, int64_t N) {
  TGridForm F(N);
  for (auto _ : State) {
    State.PauseTiming();
    for (Integer r = 1; r <= N; ++r) F.Grid->SetRowSelect(r, true);
    State.ResumeTiming();
    // What Shift+Up does after it: every row's flag set again, the last row dropped.
    for (Integer r = 1; r <= N; ++r) F.Grid->SetRowSelect(r, r < N);
    benchmark::DoNotOptimize(F.Grid->SelectedRows().size());
  }
}
QUENLOW_SCALING(DisjunctShiftArrowAfterSelectAll, 100000);

void DisjunctRemoveSelectedRows(benchmark::State& State, int64_t N) {
  for (auto _ : State) {
    State.PauseTiming();
    auto F = std::make_unique<TGridForm>(N);
    for (Integer r = 1; r <= N; ++r) F->Grid->SetRowSelect(r, true);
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

// The reference: the same rows as plain rows of four texts, every other one removed in one pass
// of a compaction, as a careful engineer would remove marked rows from a vector.
void PlainRemoveEveryOtherRow(benchmark::State& State, int64_t N) {
  for (auto _ : State) {
    State.PauseTiming();
    std::vector<std::vector<std::string>> Rows(static_cast<size_t>(N) + 1, std::vector<std::string>(4));
    for (int64_t r = 1; r <= N; ++r) Rows[static_cast<size_t>(r)][1] = "row " + std::to_string(r);
    std::vector<char> Selected(Rows.size(), 0);
    for (int64_t r = 1; r <= N; r += 2) Selected[static_cast<size_t>(r)] = 1;
    State.ResumeTiming();
    size_t Out = 0;
    for (size_t i = 0; i < Rows.size(); ++i)
      if (!Selected[i]) Rows[Out++] = std::move(Rows[i]);
    Rows.resize(Out);
    State.PauseTiming();
    benchmark::DoNotOptimize(Rows.size());
    Rows = {};
    State.ResumeTiming();
  }
}
QUENLOW_SCALING(PlainRemoveEveryOtherRow, 100000);

}  // namespace

namespace {

// N buttons placed in the cells of a column one after the other: each added one is placed, the
// others keep their places.
void GridAddCellControls(benchmark::State& State, int64_t N) {
  for (auto _ : State) {
    State.PauseTiming();
    {
      TGridForm F(N);
      F.Grid->SetColWidths(2, 80);
      std::vector<TButton*> Buttons;
      for (int64_t r = 1; r <= N; ++r) {
        auto* B = new TButton(F.Form);
        B->SetParent(F.Grid);
        Buttons.push_back(B);
      }
      State.ResumeTiming();
      for (int64_t r = 1; r <= N; ++r) F.Grid->AddCellControl(2, static_cast<Integer>(r), Buttons[static_cast<size_t>(r - 1)]);
      State.PauseTiming();
    }
    State.ResumeTiming();
  }
}
QUENLOW_SCALING(GridAddCellControls, 4000);

// The filter turned off over N rows, every other one hidden and every tenth carrying a modified
// mark: the marks merged back in one pass, a hidden row's mark with its row.
void UnHideAllRows(benchmark::State& State, int64_t N, bool Marks) {
  TGridForm F(N);
  F.Grid->GetShowModified()->SetEnabled(true);
  std::vector<Integer> Hide;
  for (Integer r = 1; r <= N; r += 2) Hide.push_back(r);
  for (auto _ : State) {
    State.PauseTiming();
    if (Marks)
      for (Integer r = 1; r <= N; r += 10) F.Grid->SetRowModified(r, true);
    F.Grid->HideRowList(Hide);
    State.ResumeTiming();
    F.Grid->UnHideAllRows();
  }
  benchmark::DoNotOptimize(F.Grid->GetRowModified(1));
}
void GridUnHideAllRowsWithMarks(benchmark::State& State, int64_t N) { UnHideAllRows(State, N, true); }
QUENLOW_SCALING(GridUnHideAllRowsWithMarks, 200000);
// The reference: the same rows without a mark.
void GridUnHideAllRowsWithoutMarks(benchmark::State& State, int64_t N) { UnHideAllRows(State, N, false); }
QUENLOW_SCALING(GridUnHideAllRowsWithoutMarks, 200000);

}  // namespace
