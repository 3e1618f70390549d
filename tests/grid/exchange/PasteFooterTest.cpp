// Every road by which a paste or a fill writes cells stops above a shown fixed footer row: the
// text block, the single value spread over a selection, the number, date and text series, the
// grid's own cell format, the RTF form, and the selection resizer's fill by the mouse.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"
#include "grid/AdvGridFooter.h"
#include "grid/editors/EditorTestSupport.h"
#include "platform/framework/Clipbrd.h"

namespace {

// Builds a small grid whose last row is a fixed footer with known texts, then runs a table of
// cases against it. Each case puts something on the clipboard or drags the mouse. The loop then
// compares the footer's raw texts with a snapshot taken just before, and checks one data row in
// column 1, so a road that writes nothing at all fails too. The cases share the fixture's grid
// pointer and the clipboard, so both are set up anew for each case.
class PasteFooterTest : public EditorTest {
 public:
  void SetUp() override {
    EditorTest::SetUp();
    ResetClipboard();
    G = new TAdvStringGrid(Form);
    G->SetParent(Form);
    G->SetBounds(0, 0, 400, 240);
    G->SetColCount(4);
    G->SetRowCount(8);
    // Eight rows of 22 make 176, less than the height of 240, so the footer is in view and the
    // mouse can reach it.
    for (int r = 0; r < 8; ++r) G->SetRowHeights(r, 22);
    G->SetOptions(G->GetOptions() + TGridOptions{goEditing, goRangeSelect});
    G->GetNavigation()->SetAllowSmartClipboard(true);
    G->GetFloatingFooter()->SetVisible(true);
    G->GetFloatingFooter()->SetFooterStyle(fsFixedLastRow);
    // The texts differ by column, so a value moved from one footer cell to another also shows up.
    for (int c = 0; c < 4; ++c) G->SetCells(c, Last(), "Total" + std::to_string(c));
    ShowForm();
    G->SetFocus();
    Pump();
  }
  void TearDown() override {
    ResetClipboard();
    EditorTest::TearDown();
  }
  int Last() const { return G->GetRowCount() - 1; }
  std::vector<std::string> FooterTexts() const {
    std::vector<std::string> V;
    for (int c = 0; c < G->GetColCount(); ++c) V.push_back(G->GetRawCell(c, Last()));
    return V;
  }
  TPoint Mid(int C, int R) const {
    const TRect Rc = G->CellRect(C, R);
    return {(Rc.Left + Rc.Right) / 2, (Rc.Top + Rc.Bottom) / 2};
  }
  TAdvStringGrid* G = nullptr;
};

TEST_F(PasteFooterTest, NoPasteOrFillRoadWritesTheFooterRow) {
  struct Case {
    const char* Road;
    std::function<void(PasteFooterTest&)> Run;
    int Row;                  // a data row the road must still fill (column 1)
    const char* Want;         // its text afterwards
  };
  auto PasteOver = [](PasteFooterTest& T, const std::string& Text, TGridRect Sel) {
    Clipboard()->SetAsText(Text);
    T.G->SetSelection(Sel);
    T.G->PasteFromClipboard();
  };
  const std::vector<Case> Cases = {
      {"text block",
       [&](PasteFooterTest& T) {
         T.G->GetNavigation()->SetAllowClipboardRowGrow(false);
         // The four lines start at row 4: "3" lands in row 6 and "4" would land in row 7, the
         // footer.
         PasteOver(T, "1\r\n2\r\n3\r\n4\r\n", {1, 4, 1, 4});
       },
       6, "3"},
      {"single value over the selection", [&](PasteFooterTest& T) { PasteOver(T, "5", {1, 3, 2, 7}); }, 6, "5"},
      {"number series", [&](PasteFooterTest& T) { PasteOver(T, "1\r\n2\r\n", {1, 2, 1, 7}); }, 6, "5"},
      {"number series from the last data rows", [&](PasteFooterTest& T) { PasteOver(T, "7\r\n8\r\n", {1, 5, 1, 7}); },
       6, "8"},
      {"float series", [&](PasteFooterTest& T) { PasteOver(T, "1.5\r\n2.5\r\n", {1, 2, 1, 7}); }, 6, "5.50"},
      {"date series", [&](PasteFooterTest& T) { PasteOver(T, "1/1/2020\r\n1/2/2020\r\n", {1, 2, 1, 7}); }, 6,
       "1/5/2020"},
      {"repeated texts", [&](PasteFooterTest& T) { PasteOver(T, "a\r\nb\r\n", {1, 2, 1, 7}); }, 6, "a"},
      {"grid cell format",
       [&](PasteFooterTest& T) {
         T.G->GetNavigation()->SetAllowFmtClipboard(true);
         T.G->GetNavigation()->SetAllowClipboardRowGrow(false);
         for (int r = 1; r <= 4; ++r) T.G->SetCells(3, r, "f" + std::to_string(r));
         T.G->SetSelection({3, 1, 3, 4});
         T.G->CopyToClipboard();
         T.G->PasteClipboardAt(1, 4);
       },
       6, "f3"},
      {"rtf form onto the footer row",
       [&](PasteFooterTest& T) {
         T.G->GetNavigation()->SetAllowRTFClipboard(true);
         T.G->SetCells(3, 1, "{\\rtf1\\ansi x\\par}");
         T.G->SetSelection({3, 1, 3, 1});
         T.G->CopyToClipboard();
         // Set after the copy: the paste starts on the footer itself, so this case checks that the
         // row above keeps its text.
         T.G->SetCells(1, 6, "{\\rtf1\\ansi x\\par}");
         T.G->PasteClipboardAt(1, T.Last());
       },
       6, "{\\rtf1\\ansi x\\par}"},
      {"selection resizer dragged onto it",
       [&](PasteFooterTest& T) {
         T.G->SetSelectionRectangle(true);
         T.G->SetSelectionResizer(true);
         T.G->SetCells(1, 1, "1");
         T.G->SetCells(1, 2, "2");
         T.G->SetSelection({1, 1, 1, 2});
         const TRect Corner = T.G->CellRect(1, 2);
         const TPoint To = T.Mid(1, T.Last());
         // Two pixels inside the corner of the selection, where the drag has to begin.
         Press(T.G, Corner.Right - 2, Corner.Bottom - 2);
         MoveTo(T.G, To.X, (Corner.Bottom + To.Y) / 2);
         MoveTo(T.G, To.X, To.Y);
         Release(T.G, To.X, To.Y);
         AdvanceTestClock(1000);
       },
       6, "6"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Road);
    // The framework has already run SetUp once and runs TearDown after the last case, so this
    // order keeps the calls paired. The cases read the grid through their argument, never through
    // a pointer kept from an earlier round.
    TearDown();
    SetUp();
    const std::vector<std::string> Before = FooterTexts();
    C.Run(*this);
    EXPECT_EQ(FooterTexts(), Before) << C.Road;
    EXPECT_EQ(G->GetRawCell(1, C.Row), C.Want) << C.Road;
  }
}

}  // namespace
