// Imports arbitrary bytes as a workbook file (.xlsx, .ods or .xls, told apart by their content).
// The first byte picks the options (fixed cells, a named sheet). An import either succeeds within
// the grid's caps or raises the grid's error and leaves every cell as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/fuzz/GridImportFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1 || Size > 200000) return 0;
  static const std::string Path = FuzzFilePath("quenlow-sheet-fuzz", ".xlsx");
  const uint8_t Opt = Data[0];
  if (!WriteFuzzFile(Path, Data + 1, Size - 1)) return 0;
  TAdvStringGrid G(nullptr);
  G.SetCells(1, 1, "before");
  G.SetSaveFixedCells(!(Opt & 1));
  const std::string Before = GridSnapshot(G, 64);
  try {
    G.ImportExcelSheet(Path, (Opt & 2) ? "Types" : "");
  } catch (const EAdvGridError&) {
    if (GridSnapshot(G, 64) != Before) std::abort();
    return 0;
  }
  if (G.GetColCount() > TAdvStringGrid::MaxImportCols + 1 || G.GetRowCount() > TAdvStringGrid::MaxImportRows + 1) std::abort();
  return 0;
}
