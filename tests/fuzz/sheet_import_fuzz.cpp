// Imports arbitrary bytes as a workbook file (.xlsx, .ods or .xls, told apart by their content).
// The first byte picks the options (fixed cells, a named sheet). An import either succeeds within
// the grid's caps or raises the grid's error and leaves every cell as it was.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "grid/AdvGrid.h"
#include "platform/framework/Forms.h"

namespace {

std::string Snapshot(TAdvStringGrid& G) {
  std::string S = std::to_string(G.GetColCount()) + "x" + std::to_string(G.GetRowCount()) + "\n";
  for (int r = 0; r < G.GetRowCount() && r < 64; ++r)
    for (int c = 0; c < G.GetColCount() && c < 64; ++c) S += G.GetCells(c, r) + "\x1F";
  return S;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1 || Size > 200000) return 0;
  static bool ready = [] {
    if (!Application) ResetApplication();
    return true;
  }();
  (void)ready;
  static const std::string Path = "/tmp/quenlow-sheet-fuzz-" + std::to_string(getpid()) + ".xlsx";
  const uint8_t Opt = Data[0];
  if (FILE* F = std::fopen(Path.c_str(), "wb")) {
    std::fwrite(Data + 1, 1, Size - 1, F);
    std::fclose(F);
  } else {
    return 0;
  }
  TAdvStringGrid G(nullptr);
  G.SetCells(1, 1, "before");
  G.SetSaveFixedCells(!(Opt & 1));
  const std::string Before = Snapshot(G);
  try {
    G.ImportExcelSheet(Path, (Opt & 2) ? "Types" : "");
  } catch (const EAdvGridError&) {
    if (Snapshot(G) != Before) std::abort();
    return 0;
  }
  if (G.GetColCount() > TAdvStringGrid::MaxImportCols + 1 || G.GetRowCount() > TAdvStringGrid::MaxImportRows + 1) std::abort();
  return 0;
}
