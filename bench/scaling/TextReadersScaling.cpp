// Readers of a user's text that skip what comes before the part they want: a cell's number behind
// a long run of other characters, a rich text's font name behind a long run of blanks.
#include "ScalingTable.h"

#include <string>

#include "grid/AdvUtil.h"
#include "platform/framework/RtfReader.h"

namespace {

void CellNumberBehindText(benchmark::State& State, int64_t N) {
  const std::string Cell = std::string(static_cast<size_t>(N), 'x') + " 12.5";
  for (auto _ : State) benchmark::DoNotOptimize(CleanNumberText(Cell));
}
QUENLOW_SCALING(CellNumberBehindText, 20000);

void RtfFontNameBehindBlanks(benchmark::State& State, int64_t N) {
  const std::string Rtf = "{\\rtf1{\\fonttbl{\\f0 " + std::string(static_cast<size_t>(N), ' ') + "Arial;}}\\f0 x}";
  for (auto _ : State) benchmark::DoNotOptimize(ReadRtf(Rtf).Paragraphs.size());
}
QUENLOW_SCALING(RtfFontNameBehindBlanks, 20000);

}  // namespace
