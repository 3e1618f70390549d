// A word-wrapping edit opened on a long text and a key typed into it, beside the reference: the
// same text, in the same font and at the same width, laid out once by Pango with its own
// wrapping. Both lay out every character; the edit should cost no more than about twice that.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

#include "bench/BenchText.h"
#include "grid/AdvGrid.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"
#include "platform/graphics/Graphics.h"

namespace {


// The edit as the grid's default editor shows a long value: a word-wrapping memo.
struct TEditWindow {
  TEditWindow() {
    setenv("FONTCONFIG_FILE", QUENLOW_SOURCE_DIR "/platform/graphics/fonts.conf", 0);
    ResetApplication();
    Form = new TForm(Application);
    Form->SetBounds(0, 0, 640, 480);
    Form->Show();
    Memo = new TMemo(Form);
    Memo->SetParent(Form);
    Memo->SetBounds(0, 0, 400, 300);
    Memo->SetScrollBars(ssVertical);
    Application->ProcessMessages();
  }
  ~TEditWindow() { ResetApplication(); }
  TForm* Form;
  TMemo* Memo;
};

void BM_EditOpen(benchmark::State& State) {
  TEditWindow E;
  const std::string T = Prose(State.range(0));
  for (auto _ : State) {
    State.PauseTiming();
    E.Memo->SetText("");
    State.ResumeTiming();
    E.Memo->SetText(T);
    benchmark::DoNotOptimize(E.Memo->Perform(EM_GETLINECOUNT));
  }
  State.counters["lines"] = static_cast<double>(E.Memo->Perform(EM_GETLINECOUNT));
}

void BM_EditKeystroke(benchmark::State& State) {
  TEditWindow E;
  E.Memo->SetText(Prose(State.range(0)));
  E.Memo->SetSelStart(static_cast<int>(State.range(0) / 2));
  for (auto _ : State) {
    E.Memo->Perform(WM_CHAR, 'x', 0);
    benchmark::DoNotOptimize(E.Memo->Perform(EM_GETLINECOUNT));
  }
}

// Pango's own word wrapping of the same text in the edit's font at the edit's width. Pango keeps
// widths in 32-bit units of 1/1024 pixel: a paragraph more than about two million pixels long
// overflows there, and Pango wrapping it whole counts too few lines. So Pango is handed the text
// in pieces of about 20,000 bytes, each starting where the last line of the one before started:
// every character is laid out and put in a line once, the lines are those of the whole text.
void BM_PangoWrapReference(benchmark::State& State) {
  TEditWindow E;
  const std::string T = Prose(State.range(0));
  const int Width = E.Memo->GetFormatRect().Width();
  auto* Desc = static_cast<PangoFontDescription*>(CreatePangoFontDescription(E.Memo->GetFont()));
  auto* Context = static_cast<PangoContext*>(SharedPangoContext());
  constexpr size_t Piece = 20000;
  int Lines = 0;
  for (auto _ : State) {
    Lines = 0;
    for (size_t At = 0; At < T.size();) {
      const size_t Length = std::min(Piece, T.size() - At);
      const bool Last = At + Length == T.size();
      PangoLayout* L = pango_layout_new(Context);
      pango_layout_set_font_description(L, Desc);
      pango_layout_set_width(L, Width * PANGO_SCALE);
      pango_layout_set_wrap(L, PANGO_WRAP_WORD_CHAR);
      pango_layout_set_text(L, T.data() + At, static_cast<int>(Length));
      const int Count = pango_layout_get_line_count(L);
      if (Last || Count < 2) {
        Lines += Count;
        At += Length;
      } else {
        // The last line may go on in the next piece: it is laid out again there.
        Lines += Count - 1;
        At += static_cast<size_t>(pango_layout_get_line_readonly(L, Count - 1)->start_index);
      }
      g_object_unref(L);
    }
    benchmark::DoNotOptimize(Lines);
  }
  State.counters["lines"] = Lines;
  pango_font_description_free(Desc);
}

// The grid's default editor opened on a cell of that text, and a key typed into it.
struct TGridEditor {
  TGridEditor() {
    setenv("FONTCONFIG_FILE", QUENLOW_SOURCE_DIR "/platform/graphics/fonts.conf", 0);
    ResetApplication();
    Form = new TForm(Application);
    Form->SetBounds(0, 0, 640, 480);
    Grid = new TAdvStringGrid(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, 600, 400);
    Grid->SetColWidths(1, 400);
    Grid->SetDefaultRowHeight(200);
    TGridOptions O = Grid->GetOptions();
    O.Include(goEditing);
    Grid->SetOptions(O);
    Form->Show();
    Grid->SetFocus();
    Grid->SetCol(1);
    Grid->SetRow(1);
    Application->ProcessMessages();
  }
  ~TGridEditor() { ResetApplication(); }
  TForm* Form;
  TAdvStringGrid* Grid;
};

void BM_GridEditorOpen(benchmark::State& State) {
  TGridEditor E;
  E.Grid->SetCells(1, 1, Prose(State.range(0)));
  for (auto _ : State) {
    E.Grid->ShowEditor();
    benchmark::DoNotOptimize(E.Grid->GetInplaceEditor()->Perform(EM_GETLINECOUNT));
    State.PauseTiming();
    E.Grid->HideEditor();
    State.ResumeTiming();
  }
  E.Grid->ShowEditor();
  State.counters["lines"] = static_cast<double>(E.Grid->GetInplaceEditor()->Perform(EM_GETLINECOUNT));
}

void BM_GridEditorKeystroke(benchmark::State& State) {
  TGridEditor E;
  E.Grid->SetCells(1, 1, Prose(State.range(0)));
  E.Grid->ShowEditor();
  TInplaceEdit* Ed = E.Grid->GetInplaceEditor();
  Ed->SetSelStart(static_cast<int>(State.range(0) / 2));
  Ed->SetSelLength(0);
  for (auto _ : State) {
    SendMessage(Ed->GetHandle(), WM_CHAR, 'x', 0);
    benchmark::DoNotOptimize(Ed->Perform(EM_GETLINECOUNT));
  }
}

BENCHMARK(BM_PangoWrapReference)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EditOpen)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EditKeystroke)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GridEditorOpen)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GridEditorKeystroke)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
