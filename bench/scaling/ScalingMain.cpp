// The scaling table's program: runs every registered operation at n and 10n and prints, per
// operation, both times and their ratio. With repetitions (--benchmark_repetitions=5) each time
// is the median of the repetitions, so that a passing slow spell of a shared machine moves
// neither. (Interleaving the repetitions at random makes each one short, which the smallest
// operations' times do not bear.)
#include "ScalingTable.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace ScalingTable {
namespace {

struct TEntry {
  std::string Name;
  int64_t N = 0;
};

std::vector<TEntry>& Entries() {
  static std::vector<TEntry> E;
  return E;
}

// Keeps each run's real time per iteration, keyed by "name/size", beside the console output.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, std::vector<double>> Times;
  void ReportRuns(const std::vector<Run>& Runs) override {
    ConsoleReporter::ReportRuns(Runs);
    for (const Run& R : Runs)
      if (R.run_type == Run::RT_Iteration && !R.error_occurred)
        Times[R.benchmark_name()].push_back(R.GetAdjustedRealTime());
  }
  // The median of a benchmark's repetitions (the lower middle one of an even count).
  double Time(const std::string& Name) const {
    const auto It = Times.find(Name);
    if (It == Times.end()) return -1;  // filtered out
    std::vector<double> T = It->second;
    std::nth_element(T.begin(), T.begin() + static_cast<ptrdiff_t>((T.size() - 1) / 2), T.end());
    return T[(T.size() - 1) / 2];
  }
};

}  // namespace

int Register(const char* Name, int64_t N, TOperation Operation) {
  Entries().push_back({Name, N});
  benchmark::RegisterBenchmark(Name, [Operation](benchmark::State& State) { Operation(State, State.range(0)); })
      ->Arg(N)
      ->Arg(N * 10)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  return 0;
}

}  // namespace ScalingTable

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ScalingTable::TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  benchmark::Shutdown();
  std::printf("\n%-44s %12s %12s %8s\n", "operation (n, 10n)", "n (ms)", "10n (ms)", "ratio");
  for (const auto& E : ScalingTable::Entries()) {
    const double Small = Reporter.Time(E.Name + "/" + std::to_string(E.N) + "/real_time");
    const double Large = Reporter.Time(E.Name + "/" + std::to_string(E.N * 10) + "/real_time");
    if (Small < 0 || Large < 0) continue;
    const double Ratio = Small > 0 ? Large / Small : 0;
    std::printf("%-44s %12.3f %12.3f %8.1f%s\n", (E.Name + " (" + std::to_string(E.N) + ")").c_str(), Small, Large,
                Ratio, Ratio > 15 ? "  <- grows faster than linear" : "");
  }
  return 0;
}
