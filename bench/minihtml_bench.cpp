// Measuring mini-HTML texts of growing size: the layout should grow linearly with the text.
#include <benchmark/benchmark.h>

#include <string>

#include "htmltext/MiniHtml.h"

namespace {

// A text of about Tags tags: bold, coloured, anchors and line breaks mixed with words.
std::string MakeText(int Tags) {
  std::string s;
  int n = 0;
  while (n < Tags) {
    s += "Some <b>bold</b> words, <font color=\"clred\">red</font> and <a href=\"x\">a link</a> here<br>";
    n += 7;
  }
  return s;
}

void BM_MeasureMiniHtml(benchmark::State& state) {
  TBitmap bmp(10, 10);
  TCanvas* c = bmp.GetCanvas();
  c->GetFont()->SetName("Arial");
  c->GetFont()->SetHeight(-13);
  TMiniHtmlParams p;
  p.Canvas = c;
  p.Html = MakeText(int(state.range(0)));
  p.Bounds = Rect(0, 0, 400, 300);
  p.MeasureOnly = true;
  TMiniHtmlVariant v;
  for (auto _ : state) {
    TMiniHtmlOutput o;
    MiniHtmlRender(p, v, o);
    benchmark::DoNotOptimize(o.ExtentY);
  }
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_MeasureMiniHtml)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity();

