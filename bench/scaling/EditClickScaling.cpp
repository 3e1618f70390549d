// A click into a one-line edit whose text runs far past its right edge, scrolled to the end: the
// caret goes under the mouse, found among all the line's characters. Keys typed at the end of
// such a line, in an edit and in a memo that does not wrap; a long text pasted, with the memory it
// keeps against the same text set whole.
#include "ScalingTable.h"

#include <malloc.h>

#include <cstdlib>
#include <string>

#include "bench/BenchText.h"
#include "platform/framework/Clipbrd.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"

namespace {

// A shown edit of the kind given, 400 pixels wide, holding N characters, the caret at the end.
template <class TEditKind = TEdit>
TEditKind* LongLineEdit(int64_t N, int Height = 21) {
  setenv("FONTCONFIG_FILE", QUENLOW_SOURCE_DIR "/platform/graphics/fonts.conf", 0);
  ResetApplication();
  TForm* Form = new TForm(Application);
  Form->SetBounds(0, 0, 640, 480);
  Form->Show();
  auto* E = new TEditKind(Form);
  E->SetParent(Form);
  E->SetBounds(0, 0, 400, Height);
  E->SetText(Prose(N));
  E->SetFocus();
  E->SetSelStart(static_cast<int>(N));
  Application->ProcessMessages();
  return E;
}

// A key typed and taken back at the end of the edit's text, the edit painted after each.
void TypeAndTakeBack(benchmark::State& State, TCustomEdit* E) {
  for (auto _ : State) {
    E->Perform(WM_CHAR, 'x');
    UpdateWindow(E->GetHandle());
    E->Perform(WM_CHAR, 8);
    UpdateWindow(E->GetHandle());
    benchmark::DoNotOptimize(E->GetSelStart());
  }
  ResetApplication();
}

void EditClickAtTheEnd(benchmark::State& State, int64_t N) {
  TEdit* E = LongLineEdit(N);
  for (auto _ : State) {
    E->Perform(WM_LBUTTONDOWN, 0, MakeLParam(300, 5));
    E->Perform(WM_LBUTTONUP, 0, MakeLParam(300, 5));
    benchmark::DoNotOptimize(E->GetSelStart());
  }
  ResetApplication();
}
QUENLOW_SCALING(EditClickAtTheEnd, 2000);

// A key typed at the end of a long one-line edit and the edit painted: the line's layout takes the
// piece the key changed, the paint the part that shows.
void EditTypeAtTheEndOfALongLine(benchmark::State& State, int64_t N) { TypeAndTakeBack(State, LongLineEdit(N)); }
QUENLOW_SCALING(EditTypeAtTheEndOfALongLine, 100000);

// The same in a memo that does not wrap, scrolling both ways: its line is laid out the piece the
// key changed, as the one-line edit's is.
void MemoTypeAtTheEndOfALongLine(benchmark::State& State, int64_t N) {
  auto* M = LongLineEdit<TMemo>(N, 200);
  M->SetWordWrap(false);
  M->SetScrollBars(ssBoth);
  M->SetSelStart(static_cast<int>(N));
  Application->ProcessMessages();
  TypeAndTakeBack(State, M);
}
QUENLOW_SCALING(MemoTypeAtTheEndOfALongLine, 100000);

// Bytes the heap holds more after Change than before (in its arenas and in blocks of their own),
// per byte of the text.
template <class TChange>
double HeldPerByte(int64_t N, TChange Change) {
  const auto Held = [] {
    const struct mallinfo2 M = mallinfo2();
    return static_cast<double>(M.uordblks + M.hblkhd);
  };
  const double Before = Held();
  Change();
  return (Held() - Before) / static_cast<double>(N);
}

// A long text pasted into an empty edit, the edit painted. The counters give the bytes the edit
// holds per byte pasted and per byte of the same text set whole: a paste keeps no more.
void EditPasteALongText(benchmark::State& State, int64_t N) {
  const std::string Text = Prose(N);
  TEdit* E = LongLineEdit(0);
  Clipboard()->SetAsText(Text);
  State.counters["pasted"] = HeldPerByte(N, [&] {
    E->Perform(WM_PASTE);
    UpdateWindow(E->GetHandle());
  });
  E = LongLineEdit(0);
  State.counters["set"] = HeldPerByte(N, [&] {
    E->SetText(Text);
    UpdateWindow(E->GetHandle());
  });
  for (auto _ : State) {
    State.PauseTiming();
    E->SetText("");
    UpdateWindow(E->GetHandle());
    State.ResumeTiming();
    E->Perform(WM_PASTE);
    UpdateWindow(E->GetHandle());
  }
  ResetApplication();
}
QUENLOW_SCALING(EditPasteALongText, 100000);

}  // namespace
