// Merged areas through every operation that moves, removes, inserts, hides or drops rows and
// columns, and through a paste: afterwards each covered cell resolves to a base whose spans
// cover it, and F2 + typing on any cell changes that cell's area only.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"
#include "grid/AdvObj.h"
#include "grid/editors/EditorTestSupport.h"
#include "grid/rows/MergedAreaCheck.h"
#include "platform/framework/Clipbrd.h"

namespace {

// Builds one small grid with a 2 by 2 merged area, puts it through one change at a time and then
// tries the result as a user would, by clicking and typing. SetUp makes the grid afresh, a case
// changes it by calls or mouse input, and the loop in the test runs the same two checks after
// every case. The typing check takes each cell's base from the grid itself, so it relies on the
// soundness check that runs before it. G is replaced between cases, so nothing may hold on to it.
class MergedAreaMovesTest : public EditorTest {
 public:
  void SetUp() override {
    EditorTest::SetUp();
    G = new TAdvStringGrid(Form);
    G->SetParent(Form);
    G->SetBounds(0, 0, 400, 240);
    G->SetColCount(6);
    G->SetRowCount(9);
    for (int r = 0; r < 9; ++r) G->SetRowHeights(r, 22);
    TGridOptions O = G->GetOptions();
    O.Include(goEditing);
    G->SetOptions(O);
    // The letter tells the column and the digit the row a text started in, so 2,3 holds b3 and 5,1
    // holds e1. The cases read from this which row or column has ended up where.
    for (int c = 1; c < 6; ++c)
      for (int r = 1; r < 9; ++r) G->SetCells(c, r, std::string(1, static_cast<char>('a' + c - 1)) + std::to_string(r));
    ShowForm();
    G->SetFocus();
    Pump();
    // The area takes columns 2 and 3 of rows 3 and 4, with its base at 2,3. GetCellSpan counts the
    // cells beyond the base, so the cases expect 1,1 for it, not 2,2.
    G->MergeCells(2, 3, 2, 2);
  }
  TPoint Mid(int C, int R) const {
    const TRect Rc = G->CellRect(C, R);
    return {(Rc.Left + Rc.Right) / 2, (Rc.Top + Rc.Bottom) / 2};
  }
  void Drag(TPoint From, TPoint To) { DragMouse(G, From, To); }
  // F2 + typing on each normal cell writes exactly one stored text, that of the clicked cell's
  // own base, and the clicked cell then shows it.
  void ExpectTypingStaysInItsCell(const std::string& Op) {
    // Read after the case has run, since cases insert, remove and hide rows and columns.
    const int Cols = G->GetColCount(), Rows = G->GetRowCount();
    // Texts go in column by column, so x,y is entry x * Rows + y: with 9 rows, 2,3 is entry 21.
    // They are read raw because GetCells on a covered cell gives the base's text, and one edit
    // would look like several.
    auto Raw = [&] {
      std::vector<std::string> V;
      for (int c = 0; c < Cols; ++c)
        for (int r = 0; r < Rows; ++r) V.push_back(G->GetRawCell(c, r));
      return V;
    };
    for (int c = G->GetFixedCols(); c < Cols; ++c)
      for (int r = G->GetFixedRows(); r < Rows; ++r) {
        const TPoint B = G->GetBaseCell(c, r);
        const std::vector<std::string> Before = Raw();
        // Scrolled back before the point is taken, as Mid works from where the cell lies now and
        // an earlier click may have moved the view.
        G->SetTopRow(G->GetFixedRows());
        G->SetLeftCol(G->GetFixedCols());
        const TPoint P = Mid(c, r);
        Click(G, P.X, P.Y);
        // Sets this click and the next apart in time, so that they don't pair as a double click.
        AdvanceTestClock(1000);
        Key(VK_F2);
        // With the caret at the end the X is appended, which the expected text below counts on.
        Key(VK_END);
        Type("X");
        Key(VK_RETURN);
        const std::vector<std::string> After = Raw();
        int Changed = 0;
        for (int x = 0; x < Cols; ++x)
          for (int y = 0; y < Rows; ++y) {
            const size_t k = static_cast<size_t>(x * Rows + y);
            if (Before[k] == After[k]) continue;
            ++Changed;
            EXPECT_TRUE(x == B.X && y == B.Y) << Op << ": typing in " << c << "," << r << " changed " << x << "," << y;
          }
        // Also fails on zero, when the typing got lost and the loop above found nothing to
        // compare.
        EXPECT_EQ(Changed, 1) << Op << ": typing in " << c << "," << r;
        EXPECT_EQ(G->GetCells(c, r), Before[static_cast<size_t>(B.X * Rows + B.Y)] + "X") << Op;
        // Put back so that every cell starts from the same texts: the four cells of the area share
        // one base, which would otherwise grow from b3 to b3XXXX.
        G->SetRawCell(B.X, B.Y, Before[static_cast<size_t>(B.X * Rows + B.Y)]);
      }
  }
  TAdvStringGrid* G = nullptr;
};

TEST_F(MergedAreaMovesTest, AreasStayWholeOrSplitThroughEveryMove) {
  // Run makes the change and checks only what is particular to it; cases without an expectation of
  // their own depend on the two checks in the loop at the end.
  struct Case {
    const char* Name;
    std::function<void(MergedAreaMovesTest&)> Run;
  };
  // Row 1 lies above the area, so its texts show whether a column moved: had 3 gone to 5, column 3
  // would hold d1 instead of c1. The captures are by value because the returned function outlives
  // these parameters.
  auto RefusedColumnDrag = [](int From, int To, bool DragImage) {
    return [=](MergedAreaMovesTest& T) {
      T.G->SetOptions(T.G->GetOptions() + TGridOptions{goColMoving});
      T.G->SetEnhRowColMove(DragImage);
      const std::string Text = T.G->GetRawCell(From, 1);
      T.Drag(T.Mid(From, 0), T.Mid(To, 0));
      EXPECT_EQ(T.G->GetRawCell(From, 1), Text);
      EXPECT_EQ(T.G->GetCellSpan(2, 3), (TPoint{1, 1}));
    };
  };
  // Column 1 lies left of the area and serves the same purpose: had row 4 gone to 7, it would hold
  // a5 there instead of a4.
  auto RefusedRowDrag = [](int From, int To, bool DragImage) {
    return [=](MergedAreaMovesTest& T) {
      T.G->SetOptions(T.G->GetOptions() + TGridOptions{goRowMoving});
      T.G->SetEnhRowColMove(DragImage);
      const std::string Text = T.G->GetRawCell(1, From);
      T.Drag(T.Mid(0, From), T.Mid(0, To));
      EXPECT_EQ(T.G->GetRawCell(1, From), Text);
      EXPECT_EQ(T.G->GetCellSpan(2, 3), (TPoint{1, 1}));
    };
  };
  const std::vector<Case> Cases = {
      {"column moved by its header",
       [](MergedAreaMovesTest& T) {
         T.G->SetOptions(T.G->GetOptions() + TGridOptions{goColMoving});
         T.Drag(T.Mid(5, 0), T.Mid(4, 0));
         EXPECT_EQ(T.G->GetRawCell(4, 1), "e1");
       }},
      // A column move that would cut an area is refused: the columns stay as they were.
      {"column dragged out of the area", RefusedColumnDrag(3, 5, true)},
      {"column dragged into the area", RefusedColumnDrag(5, 3, true)},
      {"column dragged out of the area without the grid's drag image", RefusedColumnDrag(2, 5, false)},
      {"column dragged across the area",
       [](MergedAreaMovesTest& T) {
         // The area's columns move together, one place left: it stays whole.
         T.G->SetOptions(T.G->GetOptions() + TGridOptions{goColMoving});
         // The order becomes b, c, d, a, e, so the base lands at 1,3 and 2,4 is now the covered
         // corner that shows b3.
         T.Drag(T.Mid(1, 0), T.Mid(4, 0));
         EXPECT_EQ(T.G->GetRawCell(4, 1), "a1");
         EXPECT_EQ(T.G->GetCellSpan(1, 3), (TPoint{1, 1}));
         EXPECT_EQ(T.G->GetCells(2, 4), "b3");
       }},
      {"row moved by its header",
       [](MergedAreaMovesTest& T) {
         T.G->SetOptions(T.G->GetOptions() + TGridOptions{goRowMoving});
         T.Drag(T.Mid(0, 5), T.Mid(0, 7));
         EXPECT_EQ(T.G->GetRawCell(1, 7), "a5");
       }},
      // As for columns: a row move that would cut an area is refused, the rows stay.
      {"row dragged out of the area", RefusedRowDrag(4, 7, true)},
      {"row dragged into the area", RefusedRowDrag(7, 4, true)},
      {"row dragged off the area without the grid's drag image", RefusedRowDrag(3, 1, false)},
      {"whole area moved by a row header",
       [](MergedAreaMovesTest& T) {
         // Rows 5 and 6 move above the area: it moves down whole and stays merged.
         T.G->SetOptions(T.G->GetOptions() + TGridOptions{goRowMoving});
         // The first drag puts the area on rows 4 and 5, which is why the second aims at row 4;
         // after it the area is on rows 5 and 6.
         T.Drag(T.Mid(0, 5), T.Mid(0, 3));
         T.Drag(T.Mid(0, 6), T.Mid(0, 4));
         EXPECT_EQ(T.G->GetCellSpan(2, 5), (TPoint{1, 1}));
         EXPECT_EQ(T.G->GetCells(3, 6), "b3");
       }},
      {"sorted by a call",
       [](MergedAreaMovesTest& T) {
         T.G->GetSortSettings()->SetDirection(sdDescending);
         T.G->SortByColumn(1);
         EXPECT_EQ(T.G->GetRawCell(1, 1), "a8");
       }},
      {"sorted by a header click",
       [](MergedAreaMovesTest& T) {
         T.G->GetSortSettings()->SetShow(true);
         T.G->GetSortSettings()->SetColumn(1);
         // The sort is set as already ascending on column 1, so the click reverses it and a8 comes
         // first.
         T.G->GetSortSettings()->SetDirection(sdAscending);
         const TPoint P = T.Mid(1, 0);
         Click(T.G, P.X, P.Y);
         AdvanceTestClock(1000);
         EXPECT_EQ(T.G->GetRawCell(1, 1), "a8");
       }},
      {"base row removed", [](MergedAreaMovesTest& T) { T.G->RemoveRows(3, 1); }},
      {"covered row removed", [](MergedAreaMovesTest& T) { T.G->RemoveRows(4, 1); }},
      {"base column removed", [](MergedAreaMovesTest& T) { T.G->RemoveCols(2, 1); }},
      {"row inserted inside", [](MergedAreaMovesTest& T) { T.G->InsertRows(4, 1); }},
      {"column inserted inside", [](MergedAreaMovesTest& T) { T.G->InsertCols(3, 1); }},
      {"rows inserted above",
       [](MergedAreaMovesTest& T) {
         T.G->InsertRows(1, 2);
         EXPECT_EQ(T.G->GetCellSpan(2, 5), (TPoint{1, 1}));
       }},
      {"base row hidden", [](MergedAreaMovesTest& T) { T.G->HideRow(3); }},
      {"row hidden and shown again",
       [](MergedAreaMovesTest& T) {
         T.G->HideRow(4);
         T.G->UnHideRows(4, 4);
       }},
      {"node contracted over the base row",
       [](MergedAreaMovesTest& T) {
         // The node at row 1 spans rows 1 to 3, so contracting it hides rows 2 and 3: the base
         // goes out of view while covered row 4 stays.
         T.G->AddNode(1, 3);
         T.G->ContractNode(1);
       }},
      {"row count shrunk through the area", [](MergedAreaMovesTest& T) { T.G->SetRowCount(4); }},
      {"column count shrunk through the area", [](MergedAreaMovesTest& T) { T.G->SetColCount(3); }},
      {"block pasted onto the area",
       [](MergedAreaMovesTest& T) {
         Clipboard()->SetAsText("P\tQ\r\nR\tS\r\n");
         T.G->SetSelection(TGridRect{2, 3, 3, 4});
         T.G->PasteFromClipboard();
         EXPECT_EQ(T.G->GetCells(2, 3), "P");
         // Read raw, since a cell still covered would show P here.
         EXPECT_EQ(T.G->GetRawCell(3, 4), "S");
       }},
      {"cut with cell formats over part of the area",
       [](MergedAreaMovesTest& T) {
         T.G->GetNavigation()->SetAllowFmtClipboard(true);
         // Of the area only covered cell 2,4 is in this selection; its base is left outside.
         T.G->SetSelection(TGridRect{1, 4, 2, 5});
         T.G->CutToClipboard();
       }},
      {"block cutting through the area copied and pasted",
       [](MergedAreaMovesTest& T) {
         // The copy holds the area's lower row only: it pastes as an area of its own, one row
         // high.
         T.G->GetNavigation()->SetAllowFmtClipboard(true);
         // Columns 2 to 4 of rows 4 and 5 land on columns 1 to 3 of rows 6 and 7, so d4 arrives at
         // 3,6 and the area's lower row at 1,6 and 2,6. The source area has to stay as it was.
         T.G->CopyRangeToClipboard(TGridRect{2, 4, 4, 5}, false);
         T.G->SetSelection(TGridRect{1, 6, 1, 6});
         T.G->PasteFromClipboard();
         EXPECT_EQ(T.G->GetRawCell(3, 6), "d4");
         EXPECT_TRUE(T.G->IsBaseCell(1, 6));
         EXPECT_EQ(T.G->GetCellSpan(1, 6), (TPoint{1, 0}));
         EXPECT_EQ(T.G->GetCellSpan(2, 3), (TPoint{1, 1}));
       }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The framework has already run SetUp once and will run TearDown after the test, so tearing
    // down first keeps the two in pairs.
    TearDown();
    SetUp();
    C.Run(*this);
    ExpectMergedAreasSound(G, C.Name);
    ExpectTypingStaysInItsCell(C.Name);
  }
}

}  // namespace
