// CSV import of a generated 1,000,000-line file (10 fields per line, every third line with
// quoted fields holding the delimiter and doubled quotes) into a grid, beside a plain C++ loop
// that reads the same file line by line and splits each line into its fields. Then a 400,000-line
// file whose second line opens a quote that never closes (the rest of the file becomes one
// field), beside a clean file of the same size: the stray quote must not cost more than twice.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"

namespace {

constexpr int Lines = 1000000;

const std::string& CsvFile() {
  static const std::string Path = [] {
    std::string P = "/tmp/quenlow-csv-bench-" + std::to_string(getpid()) + ".csv";
    std::string Line;
    FILE* F = std::fopen(P.c_str(), "wb");
    for (int i = 0; i < Lines; ++i) {
      Line.clear();
      for (int f = 0; f < 10; ++f) {
        if (f) Line += ',';
        if (i % 3 == 0 && f % 4 == 1) Line += "\"item " + std::to_string(i) + ", \"\"quoted\"\"\"";
        else Line += std::to_string(i * 10 + f);
      }
      Line += "\r\n";
      std::fwrite(Line.data(), 1, Line.size(), F);
    }
    std::fclose(F);
    std::atexit([] { std::remove(CsvFile().c_str()); });
    return P;
  }();
  return Path;
}

void BM_GridImportCsv(benchmark::State& State) {
  const std::string& Path = CsvFile();
  for (auto _ : State) {
    auto G = std::make_unique<TAdvStringGrid>(nullptr);
    G->ImportCsvFile(Path);
    if (G->GetRowCount() != Lines || G->GetColCount() != 10) State.SkipWithError("wrong import");
    benchmark::DoNotOptimize(G->GetCells(1, Lines - 1));
    State.PauseTiming();
    G.reset();
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * Lines);
}

// The reference: getline, then fields split at commas, quoted fields (with doubled quotes)
// unquoted, each field a std::string kept for the file's lifetime, as a grid keeps its cells.
void BM_PlainReadAndSplit(benchmark::State& State) {
  const std::string& Path = CsvFile();
  for (auto _ : State) {
    std::ifstream In(Path, std::ios::binary);
    std::vector<std::vector<std::string>> Rows;
    Rows.reserve(Lines);
    std::string Line;
    while (std::getline(In, Line)) {
      if (!Line.empty() && Line.back() == '\r') Line.pop_back();
      std::vector<std::string> Fields;
      std::string F;
      bool Quoted = false;
      for (size_t i = 0; i < Line.size(); ++i) {
        const char C = Line[i];
        if (Quoted) {
          if (C == '"' && i + 1 < Line.size() && Line[i + 1] == '"') F += '"', ++i;
          else if (C == '"') Quoted = false;
          else F += C;
        } else if (C == '"') {
          Quoted = true;
        } else if (C == ',') {
          Fields.push_back(std::move(F));
          F.clear();
        } else {
          F += C;
        }
      }
      Fields.push_back(std::move(F));
      Rows.push_back(std::move(Fields));
    }
    if (Rows.size() != static_cast<size_t>(Lines)) State.SkipWithError("wrong split");
    benchmark::DoNotOptimize(Rows.back()[1]);
    State.PauseTiming();
    Rows.clear();
    Rows.shrink_to_fit();
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * Lines);
}

BENCHMARK(BM_PlainReadAndSplit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GridImportCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

// Two files of the same size: the second differs from the first in one byte, a quote opening
// the first field of line 2.
constexpr int StrayLines = 400000;

const std::string& StrayFile(bool Stray) {
  static std::string Paths[2];
  std::string& P = Paths[Stray ? 1 : 0];
  if (P.empty()) {
    P = "/tmp/quenlow-csv-stray-" + std::to_string(getpid()) + (Stray ? "-q" : "-c") + ".csv";
    FILE* F = std::fopen(P.c_str(), "wb");
    std::string Line;
    for (int i = 0; i < StrayLines; ++i) {
      Line = (Stray && i == 1 ? "\"" : "a") + std::to_string(i) + ",b,c," + std::to_string(i * 7) + "\r\n";
      std::fwrite(Line.data(), 1, Line.size(), F);
    }
    std::fclose(F);
    static const bool Cleanup = [] {
      std::atexit([] {
        for (const std::string& Q : Paths)
          if (!Q.empty()) std::remove(Q.c_str());
      });
      return true;
    }();
    (void)Cleanup;
  }
  return P;
}

void ImportStrayOrClean(benchmark::State& State, bool Stray) {
  const std::string& Path = StrayFile(Stray);
  for (auto _ : State) {
    auto G = std::make_unique<TAdvStringGrid>(nullptr);
    G->ImportCsvFile(Path);
    if (G->GetRowCount() != (Stray ? 2 : StrayLines)) State.SkipWithError("wrong import");
    benchmark::DoNotOptimize(G->GetCells(0, 1));
    State.PauseTiming();
    G.reset();
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * StrayLines);
}

void BM_GridImportCsvClean(benchmark::State& State) { ImportStrayOrClean(State, false); }
void BM_GridImportCsvStrayQuote(benchmark::State& State) { ImportStrayOrClean(State, true); }

BENCHMARK(BM_GridImportCsvClean)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GridImportCsvStrayQuote)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
