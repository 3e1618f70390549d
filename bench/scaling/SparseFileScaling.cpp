// Whole-file readers given a sparse file far larger than their limit: each refuses it at the
// limit, counted as it reads, so its time stays the same at n and at 10n (a ratio near 1).
// Reading the size the file states instead shows a ratio near 10.
#include "ScalingTable.h"

#include <sys/types.h>
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "grid/AdvGrid.h"
#include "platform/core/Classes.h"
#include "platform/core/IniFiles.h"
#include "platform/xml/XMLDoc.h"

namespace {

// A sparse file of N MB (a few KB on disk), refused by every whole-file reader at its limit.
void WholeFileReadersOfASparseFile(benchmark::State& State, int64_t N) {
  const std::filesystem::path Dir =
      std::filesystem::temp_directory_path() / ("quenlow-sparse-scaling-" + std::to_string(getpid()));
  std::filesystem::create_directories(Dir);
  const std::string F = (Dir / "sparse.csv").string();
  std::ofstream(F) << "a,b\n";
  if (truncate(F.c_str(), static_cast<off_t>(N) << 20) != 0) State.SkipWithError("the sparse file cannot be made");
  auto Refused = [](auto Read) {
    try {
      Read();
    } catch (const std::exception&) {
      return true;
    }
    return false;
  };
  TAdvStringGrid G(nullptr);
  for (auto _ : State) {
    const bool All = Refused([&] { TStringList().LoadFromFile(F); }) &&
                     Refused([&] { TMemoryStream().LoadFromFile(F); }) && Refused([&] { G.ImportCsvFile(F); }) &&
                     Refused([&] { TXMLDocument().LoadFromFile(F); }) &&
                     Refused([&] { TIniFile(F).WriteString("a", "b", "c"); });
    if (!All) {
      State.SkipWithError("a reader took the sparse file");
      break;
    }
  }
  std::error_code E;
  std::filesystem::remove_all(Dir, E);
}
QUENLOW_SCALING(WholeFileReadersOfASparseFile, 10000);

}  // namespace
