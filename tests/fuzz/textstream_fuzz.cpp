// Reads arbitrary bytes as the grid's text stream. A stream is either read within the grid's
// limits or refused with a conversion or grid error, and then nothing in the grid has changed; what
// was read, written out again, reads back to the same cells.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "grid/AdvGrid.h"
#include "platform/framework/Forms.h"

namespace {

std::string Snapshot(TAdvStringGrid& G) {
  std::string S = std::to_string(G.GetColCount()) + "x" + std::to_string(G.GetRowCount()) + "\n";
  for (int c = 0; c < G.GetColCount(); ++c) S += std::to_string(G.GetColWidths(c)) + ",";
  for (int r = 0; r < G.GetRowCount() && r < 64; ++r)
    for (int c = 0; c < G.GetColCount(); ++c) S += G.GetCells(c, r) + "\x1F";
  return S;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1 || Size > 20000) return 0;
  static bool ready = [] {
    if (!Application) ResetApplication();
    return true;
  }();
  (void)ready;
  TAdvStringGrid G(nullptr);
  G.SetCells(1, 1, "before");
  G.SetSaveFixedCells(!(Data[0] & 1));
  G.SetMultilinecells(Data[0] & 2);
  const std::string Before = Snapshot(G);
  TStringStream S(std::string(reinterpret_cast<const char*>(Data) + 1, Size - 1));
  try {
    G.LoadCellsFromStream(&S);
  } catch (const EConvertError&) {
    if (Snapshot(G) != Before) std::abort();
    return 0;
  } catch (const EAdvGridError&) {
    if (Snapshot(G) != Before) std::abort();
    return 0;
  }
  if (G.GetColCount() > TAdvStringGrid::MaxImportCols) std::abort();
  if (S.GetPosition() > S.GetSize()) std::abort();
  // What was read writes out again and reads back into a fresh grid (small grids: a header may
  // declare millions of empty rows).
  if (G.GetRowCount() > 10000) return 0;
  TMemoryStream M;
  G.SaveCellsToStream(&M);
  TAdvStringGrid T(nullptr);
  T.SetSaveFixedCells(G.GetSaveFixedCells());
  T.SetMultilinecells(true);
  M.SetPosition(0);
  T.LoadCellsFromStream(&M);
  // A stream this grid writes reads back to the same cells.
  if (Snapshot(T) != Snapshot(G)) std::abort();
  return 0;
}
