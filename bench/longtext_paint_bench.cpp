// One full frame of the advanced string grid (1280 x 1000, 64 px columns of 21 px rows, word wrap
// on) with one cell holding a single word of N characters, beside the same frame without it
// (N = 0). Only what fits in the cell can show, so the frame should cost the same for any N:
// the goal is the 10,000,000-character frame within twice the plain one.
//
// The text drawing alone: DrawText of a text of N characters into a 64 x 20 rectangle, word
// wrapped and single line, beside a text of 10 characters.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/FrameGrid.h"
#include "grid/AdvGrid.h"
#include "htmltext/MiniHtml.h"
#include "htmltext/RTFLabel.h"
#include "platform/framework/Forms.h"

namespace {

constexpr int kWidth = 1280, kHeight = 1000, kRows = 1000;

// Arg: characters in the long cell (0: none).
void BM_GridFrameWithLongCell(benchmark::State& State) {
  const size_t Length = static_cast<size_t>(State.range(0));
  auto* G = NewFrameGrid(kWidth, kHeight);
  G->SetWordWrap(true);
  const int Cols = kWidth / G->GetDefaultColWidth() + 1;
  G->SetColCount(Cols);
  G->SetRowCount(kRows);
  for (int R = 1; R < kRows; ++R)
    for (int C = 1; C < Cols; ++C) G->SetCells(C, R, "r" + std::to_string(R) + "c" + std::to_string(C));
  if (Length) G->SetCells(2, 2, std::string(Length, 'x'));
  dynamic_cast<TForm*>(G->GetOwner())->Show();
  PaintFrames(State, G);
  ResetApplication();
}
BENCHMARK(BM_GridFrameWithLongCell)->Arg(0)->Arg(10000000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Args: characters, word wrap (0/1).
void BM_DrawTextInCell(benchmark::State& State) {
  setenv("FONTCONFIG_FILE", QUENLOW_SOURCE_DIR "/platform/graphics/fonts.conf", 0);
  const std::string Text(static_cast<size_t>(State.range(0)), 'x');
  const Cardinal Flags = State.range(1) ? DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX : DT_SINGLELINE | DT_NOPREFIX;
  TBitmap B;
  B.SetWidth(64);
  B.SetHeight(20);
  for (auto _ : State) {
    TRect R{0, 0, 64, 20};
    DrawText(B.GetCanvas(), Text, R, Flags);
  }
}
BENCHMARK(BM_DrawTextInCell)
    ->ArgNames({"chars", "wrap"})
    ->Args({10, 0})
    ->Args({10000000, 0})
    ->Args({10, 1})
    ->Args({10000000, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// Mini-HTML of about N bytes (bold and coloured words, line breaks) drawn into a 300 x 200
// rectangle; only the first lines can show.
void BM_MiniHtmlInRectangle(benchmark::State& State) {
  setenv("FONTCONFIG_FILE", QUENLOW_SOURCE_DIR "/platform/graphics/fonts.conf", 0);
  std::string Html;
  while (Html.size() < static_cast<size_t>(State.range(0)))
    Html += "Some <b>bold</b> words and <font color=\"clred\">red</font> ones here<br>";
  TBitmap B(320, 220);
  TMiniHtmlParams P;
  P.Canvas = B.GetCanvas();
  P.Html = Html;
  P.Bounds = Rect(10, 10, 310, 210);
  TMiniHtmlVariant V;
  for (auto _ : State) {
    TMiniHtmlOutput O;
    MiniHtmlRender(P, V, O);
  }
}
BENCHMARK(BM_MiniHtmlInRectangle)->Arg(10000)->Arg(10000000)->Unit(benchmark::kMillisecond);

// An RTF label of 300 x 200 showing RTF of about N bytes: many short paragraphs of plain and
// bold words, or (second argument 0) all of them in one paragraph.
void BM_RtfLabelPaint(benchmark::State& State) {
  setenv("FONTCONFIG_FILE", QUENLOW_SOURCE_DIR "/platform/graphics/fonts.conf", 0);
  std::string Rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
  const std::string Words = State.range(1) ? "Some {\\b bold} words and plain ones here\\par " : "Some {\\b bold} words and plain ones here ";
  while (Rtf.size() < static_cast<size_t>(State.range(0))) Rtf += Words;
  Rtf += "}";
  ResetApplication();
  auto* Form = new TForm(Application);
  Form->SetBounds(0, 0, 340, 240);
  auto* L = new TRTFLabel(Form);
  L->SetParent(Form);
  L->SetBounds(10, 10, 300, 200);
  L->SetRichText(Rtf);
  Form->Show();
  Application->ProcessMessages();
  for (auto _ : State) {
    L->Invalidate();
    UpdateAllWindows();
  }
  ResetApplication();
}
BENCHMARK(BM_RtfLabelPaint)
    ->Args({10000, 1})
    ->Args({10000000, 1})
    ->Args({10000, 0})
    ->Args({10000000, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
