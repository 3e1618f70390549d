// Texts of many lines measured whole: the box refusing a save with a problem per line, a grid
// cell of many wrapped lines sized to fit, and a word-wrapping label sized to its caption.
#include "ScalingTable.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "grid/AdvGrid.h"
#include "platform/framework/Dialogs.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/windows/Windows.h"

namespace {

std::string ProblemLines(int64_t N) {
  std::string T = "The Project can not be saved!\r\n";
  for (int64_t I = 1; I <= N; ++I)
    T += "\r\nRandom file " + std::to_string(I) + ": the folder /home/user/data/run" + std::to_string(I * 7919 % 100003) +
         " does not exist";
  return T;
}

void UseProjectFonts() { setenv("FONTCONFIG_FILE", QUENLOW_SOURCE_DIR "/platform/graphics/fonts.conf", 0); }

// The text of the refusal box measured as the box measures it, wrapped to its width.
void MeasureProblemLines(benchmark::State& State, int64_t N) {
  UseProjectFonts();
  const std::string Text = ProblemLines(N);
  TBitmap Measure(1, 1);
  TCanvas* C = Measure.GetCanvas();
  C->GetFont()->SetName("Segoe UI");
  C->GetFont()->SetSize(9);
  for (auto _ : State) {
    TRect R = Rect(0, 0, 380, 0);
    benchmark::DoNotOptimize(DrawText(C, Text, R, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS));
  }
}
QUENLOW_SCALING(MeasureProblemLines, 1000);

// The refusal box built and painted once: its text measured, its scrolling memo filled and drawn.
void RefusalBoxOfProblemLines(benchmark::State& State, int64_t N) {
  UseProjectFonts();
  ResetApplication();
  const std::string Text = ProblemLines(N);
  for (auto _ : State) {
    std::unique_ptr<TForm> Box(CreateMessageDialog(Text, mtError, TMsgDlgButtons{mbOK}));
    Box->Show();
    UpdateAllWindows();
    State.PauseTiming();
    Box.reset();
    State.ResumeTiming();
  }
  ResetApplication();
}
QUENLOW_SCALING(RefusalBoxOfProblemLines, 1000);

// The same box at the size a refused save meets: 100,000 problems at 10n, to show within a second.
void RefusalBoxOfManyProblemLines(benchmark::State& State, int64_t N) { RefusalBoxOfProblemLines(State, N); }
QUENLOW_SCALING(RefusalBoxOfManyProblemLines, 10000);

struct TCellForm {
  TForm* Form = nullptr;
  TAdvStringGrid* Grid = nullptr;
  explicit TCellForm(int64_t N) {
    UseProjectFonts();
    ResetApplication();
    Form = new TForm(Application);
    Form->SetBounds(0, 0, 600, 400);
    Grid = new TAdvStringGrid(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, 580, 380);
    Grid->SetColCount(3);
    Grid->SetRowCount(3);
    Grid->SetWordWrap(true);
    std::string T;
    for (int64_t I = 0; I < N; ++I) T += (I ? "\r\n" : "") + std::string("line ") + std::to_string(I) + " of the cell";
    Grid->SetCells(1, 1, T);
    Form->Show();
    Application->ProcessMessages();
  }
  ~TCellForm() {
    delete Form;
    ResetApplication();
  }
};

void GridAutoSizeRowOfManyLines(benchmark::State& State, int64_t N) {
  TCellForm F(N);
  for (auto _ : State) {
    State.PauseTiming();
    F.Grid->SetRowHeights(1, 20);
    State.ResumeTiming();
    F.Grid->AutoSizeRow(1, false);
  }
  benchmark::DoNotOptimize(F.Grid->GetRowHeights(1));
}
QUENLOW_SCALING(GridAutoSizeRowOfManyLines, 1000);

void GridAutoSizeColOfManyLines(benchmark::State& State, int64_t N) {
  TCellForm F(N);
  for (auto _ : State) {
    State.PauseTiming();
    F.Grid->SetColWidths(1, 20);
    State.ResumeTiming();
    F.Grid->AutoSizeCol(1, false);
  }
  benchmark::DoNotOptimize(F.Grid->GetColWidths(1));
}
QUENLOW_SCALING(GridAutoSizeColOfManyLines, 1000);

void LabelOfManyLines(benchmark::State& State, int64_t N) {
  UseProjectFonts();
  ResetApplication();
  auto* Form = new TForm(Application);
  Form->SetBounds(0, 0, 600, 400);
  auto* L = new TLabel(Form);
  L->SetParent(Form);
  L->SetWordWrap(true);
  L->SetAutoSize(true);
  L->SetBounds(0, 0, 300, 20);
  Form->Show();
  std::string A, B;
  for (int64_t I = 0; I < N; ++I) {
    A += (I ? "\r\n" : "") + std::string("line ") + std::to_string(I) + " of a long label";
    B += (I ? "\r\n" : "") + std::string("line ") + std::to_string(I) + " of another label";
  }
  bool Flip = false;
  for (auto _ : State) {
    L->SetCaption((Flip = !Flip) ? A : B);
    benchmark::DoNotOptimize(L->GetHeight());
  }
  delete Form;
  ResetApplication();
}
QUENLOW_SCALING(LabelOfManyLines, 1000);

}  // namespace
