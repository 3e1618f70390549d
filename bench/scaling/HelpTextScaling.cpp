// The help viewer's topic-to-text conversion on large topics, and its reading of the index.
#include "ScalingTable.h"

#include <string>

#include "editor/SPHTMLHelp.h"

namespace {

// A topic of N paragraphs, each after a script, a style and a title element, and with entities.
void HelpTopicToText(benchmark::State& State, int64_t N) {
  std::string Html = "<html><head><title>Topic</title></head><body>";
  for (int64_t I = 0; I < N; ++I)
    Html += "<script>var a = 1;</script><style>p {}</style><title>t</title><p>Some &amp; text & more</p>";
  Html += "</body></html>";
  for (auto _ : State) benchmark::DoNotOptimize(HelpHtmlToText(Html));
}
QUENLOW_SCALING(HelpTopicToText, 2000);

// A topic of N "&" that no ";" closes.
void HelpTopicOfAmpersands(benchmark::State& State, int64_t N) {
  const std::string Html = "<p>" + std::string(size_t(N), '&') + "</p>";
  for (auto _ : State) benchmark::DoNotOptimize(HelpHtmlToText(Html));
}
QUENLOW_SCALING(HelpTopicOfAmpersands, 20000);

// The help index, read by a scan of its own, with a tag of N attributes before its entry.
void HelpIndexOfManyAttributes(benchmark::State& State, int64_t N) {
  std::string Index = "<ul><li><object type='text/sitemap'><param";
  for (int64_t I = 0; I < N; ++I) Index += " a" + std::to_string(I) + "='v'";
  Index += " name='Name' value='Topic'><param name='Local' value='t.htm'></object></ul>";
  for (auto _ : State) benchmark::DoNotOptimize(ParseHelpSitemap(Index));
}
QUENLOW_SCALING(HelpIndexOfManyAttributes, 40000);

}  // namespace
