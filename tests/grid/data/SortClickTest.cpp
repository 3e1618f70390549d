// Sorting by clicks on the sort row of the header, through the real mouse path: direction
// flips, the undo click, the index list with Shift, node grids, and the indicator drawn where
// the click sorted.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"
#include "grid/editors/EditorTestSupport.h"
#include "support/GridFormFixture.h"
#include "support/TestSupport.h"

namespace {

class SortClickTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    G = new TAdvStringGrid(Form);
    G->SetParent(Form);
    G->SetBounds(0, 0, 400, 240);
    G->SetColCount(3);
    G->SetRowCount(5);
    G->SetFixedCols(0);
    G->SetFixedColor(clSilver);
    const char* Keys[] = {"c", "a", "b", "a"};
    for (int r = 1; r <= 4; ++r) {
      G->SetCells(0, r, std::string(1, static_cast<char>('a' + r - 1)));
      G->SetCells(1, r, Keys[r - 1]);
      G->SetCells(2, r, std::to_string(5 - r));
    }
    G->SetCells(1, 0, "Key");
    G->GetSortSettings()->SetShow(true);
    ShowForm();
  }
  std::string Tags() {
    std::string S;
    for (Integer R = 1; R < G->GetRowCount(); ++R) S += G->GetCells(0, R);
    return S;
  }
  void ClickHeader(int C, bool Shift = false) {
    const TRect R = G->CellRect(C, 0);
    if (Shift) InputKeyDown(VK_SHIFT);
    Click(G, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
    if (Shift) InputKeyUp(VK_SHIFT);
    Pump();
    AdvanceTestClock(1000);
  }
  TAdvStringGrid* G = nullptr;
};

TEST_F(SortClickTest, ClicksSortFlipAndUndo) {
  std::vector<Integer> Sorted;
  G->OnClickSort = [&](TObject*, Integer C) { Sorted.push_back(C); };
  G->GetSortSettings()->SetColumn(-1);
  ClickHeader(1);
  EXPECT_EQ(Tags(), "dbca");  // the two "a" rows by column 2
  EXPECT_EQ(G->GetSortSettings()->GetColumn(), 1);
  EXPECT_EQ(G->GetSortSettings()->GetDirection(), sdAscending);
  ClickHeader(1);
  EXPECT_EQ(G->GetSortSettings()->GetDirection(), sdDescending);
  EXPECT_EQ(Tags(), "acbd");
  ASSERT_EQ(Sorted.size(), 2u);
  EXPECT_EQ(Sorted[1], 1);
  // With UndoSort the click back to the first direction restores the order before the sorts.
  G->GetSortSettings()->SetUndoSort(true);
  ClickHeader(1);
  EXPECT_EQ(Tags(), "abcd");
  EXPECT_EQ(G->GetSortSettings()->GetColumn(), -1);
  // A first click on a column takes InitSortDirection.
  G->GetSortSettings()->SetInitSortDirection(sdDescending);
  ClickHeader(2);
  EXPECT_EQ(G->GetSortSettings()->GetDirection(), sdDescending);
  EXPECT_EQ(Tags(), "abcd");  // column 2 holds 4, 3, 2, 1
  bool Allow = false;
  G->OnCanSort = [&](TObject*, Integer, bool& A) { A = Allow; };
  ClickHeader(1);
  EXPECT_EQ(G->GetSortSettings()->GetColumn(), 2);
}

TEST_F(SortClickTest, IndexListWithShiftAndNodes) {
  G->GetSortSettings()->SetIndexShow(true);
  ClickHeader(1);
  ASSERT_EQ(G->SortIndexes().size(), 1u);
  EXPECT_EQ(G->SortIndexes()[0], 1u);
  EXPECT_EQ(Tags(), "bdca");
  ClickHeader(2, true);  // column 2 joins: ties of column 1 by column 2
  ASSERT_EQ(G->SortIndexes().size(), 2u);
  EXPECT_EQ(Tags(), "dbca");
  ClickHeader(2, true);  // and flips
  EXPECT_EQ(G->SortIndexes()[1], 2u | 0x80000000u);
  EXPECT_EQ(Tags(), "bdca");
  EXPECT_EQ(G->GetSortSettings()->GetColumn(), 1);
  // With nodes, a click sorts inside each node only.
  G->GetSortSettings()->SetIndexShow(false);
  G->SortIndexes().clear();
  G->RestoreOriginalOrder();
  G->AddNode(2, 3);  // "b" holds "c" and "d"
  G->SetCells(1, 3, "z");
  G->GetSortSettings()->SetColumn(-1);
  ClickHeader(1);
  EXPECT_EQ(Tags(), "abdc");
}

TEST_F(SortClickTest, TheIndicatorShowsWhereTheClickSorted) {
  auto Snapshot = [&] { return GridClientSnapshot(G); };
  ClickHeader(1);
  auto Up = Snapshot();
  ASSERT_TRUE(SaveWindowToPNG(Form->GetHandle(), OutputPath("grid-sort-click.png")));
  const TRect R = G->CellRect(1, 0);
  TBitmap M;
  M.SetSize(10, 10);
  M.GetCanvas()->GetFont()->Assign(G->GetFixedFont());
  // Ascending: the white base of the triangle 10 pixels after the header text.
  const int X = R.Left + 1 + M.GetCanvas()->TextWidth("Key") + 10;
  const int Y = R.Top + 1 + 8;
  EXPECT_EQ(Up->GetCanvas()->GetPixels(X, Y + 4), clWhite);
  EXPECT_EQ(Up->GetCanvas()->GetPixels(X - 2, Y), TColor(0x808080));
  // No indicator in the other header cells.
  int Grey = 0;
  const TRect O = G->CellRect(2, 0);
  for (int x = O.Left + 2; x < O.Right - 2; ++x)
    for (int y = O.Top + 2; y < O.Bottom - 2; ++y) Grey += Up->GetCanvas()->GetPixels(x, y) == TColor(0x808080);
  EXPECT_EQ(Grey, 0);
  ClickHeader(1);
  auto Down = Snapshot();
  EXPECT_EQ(Down->GetCanvas()->GetPixels(X, Y - 4), TColor(0x808080));
  EXPECT_EQ(Down->GetCanvas()->GetPixels(X + 2, Y), clWhite);
}

}  // namespace
