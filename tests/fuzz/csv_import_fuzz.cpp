// Imports arbitrary bytes as a CSV file. The first byte picks the options (append, fixed cells,
// OEM conversion, a line cap, a set delimiter). An import either succeeds with no more columns than
// the file has bytes or raises the grid's error and leaves every cell as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/fuzz/GridImportFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1 || Size > 20000) return 0;
  static const std::string Path = FuzzFilePath("quenlow-csv-fuzz", ".csv");
  const uint8_t Opt = Data[0];
  if (!WriteFuzzFile(Path, Data + 1, Size - 1)) return 0;
  TAdvStringGrid G(nullptr);
  G.SetCells(1, 1, "before");
  G.SetSaveFixedCells(!(Opt & 1));
  G.SetOemConvert(Opt & 2);
  if (Opt & 4) G.SetCsvDelimiter(';');
  if (Opt & 8) G.GetFloatingFooter()->SetVisible(true);
  const int MaxLines = (Opt & 16) ? 3 : -1;
  const std::string Before = GridSnapshot(G, G.GetColCount());
  try {
    G.ImportCsv(Path, Opt & 32, MaxLines);
  } catch (const EAdvGridError&) {
    if (GridSnapshot(G, G.GetColCount()) != Before) std::abort();
    return 0;
  }
  // Every column past the first ones holds at least one byte of the file.
  if (G.GetColCount() > static_cast<int>(Size) + 5) std::abort();
  if (MaxLines == 3 && !(Opt & 32) && G.GetRowCount() > 3 + G.GetFixedRows() + G.GetFixedFooters()) std::abort();
  return 0;
}
