// Runs a fuzz target over every file of its seed corpus, so CTest keeps the corpus passing. Every
// target is linked in under a name of its own; the first argument picks one.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#define QUENLOW_FUZZ_TARGET(Name) extern "C" int QuenlowFuzz_##Name(const uint8_t* data, size_t size);
#include "FuzzTargets.inc"
#undef QUENLOW_FUZZ_TARGET

namespace {
struct TTarget {
  const char* Name;
  int (*Run)(const uint8_t*, size_t);
};
#define QUENLOW_FUZZ_TARGET(Name) {#Name, QuenlowFuzz_##Name},
const TTarget Targets[] = {
#include "FuzzTargets.inc"
};
#undef QUENLOW_FUZZ_TARGET
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s target corpus-folder\n", argv[0]);
    return 2;
  }
  int (*Run)(const uint8_t*, size_t) = nullptr;
  for (const TTarget& T : Targets)
    if (std::strcmp(T.Name, argv[1]) == 0) Run = T.Run;
  if (!Run) {
    std::fprintf(stderr, "%s: no fuzz target %s\n", argv[0], argv[1]);
    return 2;
  }
  int count = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[2])) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Run(bytes.data(), bytes.size());
    ++count;
  }
  std::printf("%d inputs replayed\n", count);
  return count > 0 ? 0 : 1;
}
