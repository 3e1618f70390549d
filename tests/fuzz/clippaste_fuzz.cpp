// Feeds arbitrary text to the grid's clipboard paste: any text pastes within the grid's limits,
// and what was pasted copies and pastes into a second grid unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "grid/AdvGrid.h"
#include "platform/core/SysUtils.h"
#include "platform/framework/Clipbrd.h"

namespace {

TAdvStringGrid* MakeGrid() {
  auto* G = new TAdvStringGrid(nullptr);
  G->SetOptions(G->GetOptions() + TGridOptions{goEditing});
  return G;
}

void Reset(TAdvStringGrid* G) {
  G->ClearAll();
  G->SetColCount(5);
  G->SetRowCount(5);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > 4000) return 0;
  static TAdvStringGrid* A = MakeGrid();
  static TAdvStringGrid* B = MakeGrid();
  const std::string Text(reinterpret_cast<const char*>(Data), Size);
  Reset(A);
  Reset(B);
  TPoint Measured;
  A->MeasureTextBlock(Text, Measured);
  A->PasteTextAt(1, 1, Text);
  if (A->GetColCount() > TAdvStringGrid::MaxClipboardColCount || A->GetRowCount() > TAdvStringGrid::MaxClipboardRowCount)
    std::abort();
  // Cells without a vertical tab, a zero byte or the wide form survive a copy and a paste. Rich
  // text and tagged text are copied as their plain text, so they come back as that.
  const Integer Cols = A->GetColCount(), Rows = A->GetRowCount();
  for (Integer r = 0; r < Rows; ++r)
    for (Integer c = 0; c < Cols; ++c) {
      const std::string S = A->GetCells(c, r);
      if (S.find('\x0B') != std::string::npos || S.find("|\\") != std::string::npos ||
          S.find('\0') != std::string::npos || S.find("{\\") != std::string::npos)
        return 0;
      const std::string U = UpperCase(S);
      if (U.find("</") != std::string::npos || U.find("<B") != std::string::npos || U.find("<I") != std::string::npos)
        return 0;
    }
  A->SetSelection(TGridRect{1, 1, Cols - 1, Rows - 1});
  A->CopyToClipboard();
  B->SetColCount(Cols);
  B->SetRowCount(Rows);
  B->PasteTextAt(1, 1, Clipboard()->GetAsText());
  for (Integer r = 1; r < Rows; ++r)
    for (Integer c = 1; c < Cols; ++c)
      if (A->GetCells(c, r) != B->GetCells(c, r)) std::abort();
  return 0;
}
