// Feeds arbitrary bytes to the grid's cell stream reader: a stream is either loaded or refused
// with the stream error, and a refused one leaves the grid exactly as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "grid/AdvGrid.h"

namespace {

std::string Snapshot(TAdvStringGrid* G) {
  std::string S = std::to_string(G->GetColCount()) + "x" + std::to_string(G->GetRowCount()) + ";";
  for (int r = 0; r < G->GetRowCount(); ++r)
    for (int c = 0; c < G->GetColCount(); ++c) S += G->GetCells(c, r) + (G->HasCellProperties(c, r) ? "|p;" : "|;");
  return S;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > 1 << 16) return 0;
  static TAdvStringGrid* G = new TAdvStringGrid(nullptr);
  G->ClearAll();
  G->SetColCount(6);
  G->SetRowCount(8);
  G->SetCells(1, 1, "keep");
  G->SetColors(2, 2, clRed);
  const std::string Before = Snapshot(G);
  TStringStream M(std::string(reinterpret_cast<const char*>(Data), Size));
  try {
    G->LoadCellStream({1, 1}, &M);
  } catch (const EReadError&) {
    if (Snapshot(G) != Before) std::abort();
    return 0;
  }
  // What was loaded saves and loads again.
  TMemoryStream Out;
  G->SaveCellStream(TGridRect{0, 0, G->GetColCount() - 1, G->GetRowCount() - 1}, &Out);
  Out.SetPosition(0);
  G->LoadCellStream({0, 0}, &Out);
  return 0;
}
