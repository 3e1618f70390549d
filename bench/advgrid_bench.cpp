// Cell storage of the string grid against a plain vector of strings: one million cell writes and
// reads, and one hundred thousand cell property objects, with the bytes each cell costs. The bytes
// are the growth of the resident size over one fill in a fresh process (this program run again),
// the same way for both sides: the heap's own count misses what glibc maps apart for large
// blocks, and a process that filled before reuses what it kept.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

#include "grid/AdvGrid.h"

namespace {

constexpr int Cols = 100;
constexpr int Rows = 10000;  // 1,000,000 cells
constexpr int PropCells = 100000;

long ResidentKB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

constexpr const char* MeasureVar = "QUENLOW_BENCH_FRESH_MEASURE";

// The measurements a fresh process runs: each prepares, then fills, and answers the cells filled.
std::map<std::string, std::pair<std::function<void()>, std::function<long()>>>& Measures();

// Runs the named measurement in a fresh copy of this program; bytes per cell, -1 on failure.
double FreshBytesPerCell(const std::string& Name) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  std::vector<std::string> env{std::string(MeasureVar) + "=" + Name};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, MeasureVar, std::strlen(MeasureVar)) != 0) env.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char self[] = "/proc/self/exe";
  char filter[] = "--benchmark_filter=^FreshMeasure$";
  char* argv[] = {self, filter, nullptr};
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, "/proc/self/exe", &fa, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&fa);
  ::close(fds[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; rc == 0 && (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  if (rc != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return out.empty() ? -1 : std::atof(out.c_str());
}

std::vector<std::string> Texts() {
  std::vector<std::string> T;
  for (int i = 0; i < 1000; ++i) T.push_back("cell text " + std::to_string(i));
  return T;
}

void BM_GridWriteRead(benchmark::State& State) {
  const auto T = Texts();
  for (auto _ : State) {
    auto G = std::make_unique<TAdvStringGrid>(nullptr);
    G->SetColCount(Cols);
    G->SetRowCount(Rows);
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Cols; ++c) G->SetCells(c, r, T[static_cast<size_t>((r * Cols + c) % 1000)]);
    size_t Sum = 0;
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Cols; ++c) Sum += G->GetCells(c, r).size();
    benchmark::DoNotOptimize(Sum);
  }
  State.counters["bytes_per_cell"] = FreshBytesPerCell("grid");
  State.SetItemsProcessed(State.iterations() * Rows * Cols * 2);
}
BENCHMARK(BM_GridWriteRead)->Unit(benchmark::kMillisecond);

void BM_VectorWriteRead(benchmark::State& State) {
  const auto T = Texts();
  for (auto _ : State) {
    std::vector<std::string> V(static_cast<size_t>(Rows) * Cols);
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Cols; ++c)
        V[static_cast<size_t>(r) * Cols + c] = T[static_cast<size_t>((r * Cols + c) % 1000)];
    size_t Sum = 0;
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Cols; ++c) Sum += std::string(V[static_cast<size_t>(r) * Cols + c]).size();
    benchmark::DoNotOptimize(Sum);
  }
  State.counters["bytes_per_cell"] = FreshBytesPerCell("vector");
  State.SetItemsProcessed(State.iterations() * Rows * Cols * 2);
}
BENCHMARK(BM_VectorWriteRead)->Unit(benchmark::kMillisecond);

void BM_CellPropertiesCreate(benchmark::State& State) {
  for (auto _ : State) {
    auto G = std::make_unique<TAdvStringGrid>(nullptr);
    G->SetColCount(100);
    G->SetRowCount(PropCells / 100);
    for (int r = 0; r < PropCells / 100; ++r)
      for (int c = 0; c < 100; ++c) benchmark::DoNotOptimize(G->GetCellProperties(c, r));
  }
  State.counters["bytes_per_cell"] = FreshBytesPerCell("properties");
  State.SetItemsProcessed(State.iterations() * PropCells);
}
BENCHMARK(BM_CellPropertiesCreate)->Unit(benchmark::kMillisecond);

std::map<std::string, std::pair<std::function<void()>, std::function<long()>>>& Measures() {
  static std::unique_ptr<TAdvStringGrid> G;
  static std::vector<std::string> V, T;
  static std::map<std::string, std::pair<std::function<void()>, std::function<long()>>> M{
      {"grid",
       {[] {
          T = Texts();
          G = std::make_unique<TAdvStringGrid>(nullptr);
          G->SetColCount(Cols);
          G->SetRowCount(Rows);
        },
        [] {
          for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c) G->SetCells(c, r, T[static_cast<size_t>((r * Cols + c) % 1000)]);
          return static_cast<long>(Rows) * Cols;
        }}},
      {"vector",
       {[] { T = Texts(); },
        [] {
          V.resize(static_cast<size_t>(Rows) * Cols);
          for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c)
              V[static_cast<size_t>(r) * Cols + c] = T[static_cast<size_t>((r * Cols + c) % 1000)];
          return static_cast<long>(Rows) * Cols;
        }}},
      {"properties",
       {[] {
          G = std::make_unique<TAdvStringGrid>(nullptr);
          G->SetColCount(100);
          G->SetRowCount(PropCells / 100);
        },
        [] {
          for (int r = 0; r < PropCells / 100; ++r)
            for (int c = 0; c < 100; ++c) benchmark::DoNotOptimize(G->GetCellProperties(c, r));
          return static_cast<long>(PropCells);
        }}},
  };
  return M;
}

// In a copy started by FreshBytesPerCell, the only benchmark run (after every static object of
// the libraries is set up): measure, print the bytes per cell, and leave.
[[maybe_unused]] const bool FreshMeasure = [] {
  if (!std::getenv(MeasureVar)) return false;
  benchmark::RegisterBenchmark("FreshMeasure", [](benchmark::State&) {
    auto It = Measures().find(std::getenv(MeasureVar));
    if (It == Measures().end()) std::_Exit(2);
    It->second.first();
    const long Before = ResidentKB();
    const long Cells = It->second.second();
    std::printf("%.2f\n", static_cast<double>(ResidentKB() - Before) * 1024.0 / static_cast<double>(Cells));
    std::fflush(stdout);
    std::_Exit(0);
  });
  return true;
}();

}  // namespace
