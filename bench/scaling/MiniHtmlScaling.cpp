// Mini-HTML operations that take a user's large input.
#include "ScalingTable.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchText.h"
#include "htmltext/MiniHtml.h"
#include "htmltext/MiniHtmlGrid.h"
#include "htmltext/PictureContainer.h"

namespace {

// Text drawn into a cell of the grid's form as the grid draws it (no plain text gathered): only
// what fits can show, and only that should cost.
void RenderInCell(benchmark::State& State, const std::string& Html, bool Wrap) {
  setenv("FONTCONFIG_FILE", QUENLOW_SOURCE_DIR "/platform/graphics/fonts.conf", 0);
  TBitmap B(120, 40);
  TMiniHtmlParams P;
  P.Canvas = B.GetCanvas();
  P.Canvas->GetFont()->SetName("Arial");
  P.Canvas->GetFont()->SetHeight(-13);
  P.Html = Html;
  P.Bounds = Rect(2, 2, 100, 38);
  P.WrapWords = Wrap;
  P.PlainTextWanted = false;
  const TMiniHtmlVariant V = GridMiniHtmlVariant();
  for (auto _ : State) {
    TMiniHtmlOutput O;
    MiniHtmlRender(P, V, O);
    benchmark::DoNotOptimize(O.ExtentX);
  }
}

// One unbroken word of N characters, wrapped.
void MiniHtmlLongWordInCell(benchmark::State& State, int64_t N) {
  RenderInCell(State, "<b>x</b>" + std::string(size_t(N), 'x'), true);
}
QUENLOW_SCALING(MiniHtmlLongWordInCell, 1000000);

// N characters of prose without tags that do not wrap: the line is one run, and only its start
// can show.
void MiniHtmlLongProseInCellNoWrap(benchmark::State& State, int64_t N) {
  RenderInCell(State, "<b>x</b>" + Prose(N), false);
}
QUENLOW_SCALING(MiniHtmlLongProseInCellNoWrap, 1000000);

// A run of N entities: each replaced once, not searched for from the start again.
void MiniHtmlRunOfEntities(benchmark::State& State, int64_t N) {
  std::string Run;
  for (int64_t I = 0; I < N; ++I) Run += (I % 2) ? "&lt;" : "&gt;";
  for (auto _ : State) benchmark::DoNotOptimize(MiniHtmlReplaceRunEntities(Run));
}
QUENLOW_SCALING(MiniHtmlRunOfEntities, 20000);

// A text of N "<#" colour tags, each unescaped in the grid's form: one pass, not one search from
// the start and one shift of the rest per tag.
void MiniHtmlUnescapeEveryHash(benchmark::State& State, int64_t N) {
  std::string Text;
  for (int64_t I = 0; I < N; ++I) Text += "<#FF0000>x";
  for (auto _ : State) benchmark::DoNotOptimize(MiniHtmlUnescapeHash(Text, true));
}
QUENLOW_SCALING(MiniHtmlUnescapeEveryHash, 20000);

// An "&" followed by N "amp;": each sweep over the text shortens the chain by one.
void MiniHtmlEntityChain(benchmark::State& State, int64_t N) {
  std::string Text = "&";
  for (int64_t I = 0; I < N; ++I) Text += "amp;";
  for (auto _ : State) benchmark::DoNotOptimize(MiniHtmlReplaceEntities(Text, true));
}
QUENLOW_SCALING(MiniHtmlEntityChain, 2000);

// The search footer's highlight of a cell holding N matches among tags: one pass over the text,
// not a count from its start per match.
std::string CellOfMatches(int64_t N) {
  std::string Text;
  for (int64_t I = 0; I < N; ++I) Text += (I % 2) ? "a <b>Match</b> b " : "c match<i> d</i> ";
  return Text;
}
void MiniHtmlHighlightMatches(benchmark::State& State, int64_t N) {
  const std::string Text = CellOfMatches(N);
  for (auto _ : State) {
    std::string R;
    MiniHtmlHighlight(Text, "match", "hi", false, R);
    benchmark::DoNotOptimize(R.size());
  }
}
QUENLOW_SCALING(MiniHtmlHighlightMatches, 10000);

// The reference: taking the same highlight off again, a plain walk of the text.
void MiniHtmlHighlightMatchesReference(benchmark::State& State, int64_t N) {
  std::string Marked;
  MiniHtmlHighlight(CellOfMatches(N), "match", "hi", false, Marked);
  for (auto _ : State) {
    std::string R;
    MiniHtmlUnhighlight(Marked, "hi", R);
    benchmark::DoNotOptimize(R.size());
  }
}
QUENLOW_SCALING(MiniHtmlHighlightMatchesReference, 10000);

// Every picture of a text naming N distinct ones found again in the cache, as each paint does:
// by a hash of the address, not a walk over every cached picture.
void PictureCacheFindsEveryAddress(benchmark::State& State, int64_t N) {
  THTMLPictureCache Cache;
  std::vector<std::string> Addresses;
  for (int64_t I = 0; I < N; ++I) {
    Addresses.push_back("http://pictures.invalid/" + std::to_string(I) + ".png");
    THTMLPicture* P = Cache.NewPicture();
    P->LoadInBackground = false;
    P->LoadFromAddress(Addresses.back());
  }
  for (auto _ : State)
    for (const std::string& A : Addresses) benchmark::DoNotOptimize(Cache.PictureByAddress(A));
}
QUENLOW_SCALING(PictureCacheFindsEveryAddress, 2000);

}  // namespace
