#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "GridTestSupport.h"
#include "support/TestSupport.h"

namespace {

// ---- Dimensions and fixed counts ----

TEST_F(GridTest, DimensionsClampAndLowerFixedCounts) {
  struct Case {
    const char* Name;
    int Cols, Rows;          // set after FixedCols = FixedRows = 2 on a 5 x 5 grid
    int ExpCols, ExpRows, ExpFixedCols, ExpFixedRows;
  };
  const Case Cases[] = {
      {"grow keeps fixed", 8, 9, 8, 9, 2, 2},
      {"zero becomes one", 0, 0, 1, 1, 0, 0},
      {"negative becomes one", -4, 3, 1, 3, 0, 2},
      {"down to the fixed count", 2, 2, 2, 2, 1, 1},
      {"just above the fixed count", 3, 3, 3, 3, 2, 2},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Grid->SetColCount(5);
    Grid->SetRowCount(5);
    Grid->SetFixedCols(2);
    Grid->SetFixedRows(2);
    Grid->SetColCount(C.Cols);
    Grid->SetRowCount(C.Rows);
    EXPECT_EQ(Grid->GetColCount(), C.ExpCols);
    EXPECT_EQ(Grid->GetRowCount(), C.ExpRows);
    EXPECT_EQ(Grid->GetFixedCols(), C.ExpFixedCols);
    EXPECT_EQ(Grid->GetFixedRows(), C.ExpFixedRows);
    EXPECT_GE(Grid->GetCol(), Grid->GetFixedCols());
    EXPECT_LT(Grid->GetRow(), Grid->GetRowCount());
  }
}

// Widths and heights come from stored settings and streams: each setter keeps a value within
// 0..MaxGridCellExtent, so a grid given the largest int draws, scrolls and answers cell
// rectangles without its sums overflowing.
TEST_F(GridTest, CellExtentsFromAnySourceStayWithinTheirBounds) {
  struct Case {
    const char* Name;
    std::function<void(int)> Set;
    std::function<int()> Get;
  };
  const Case Cases[] = {
      {"column width", [&](int V) { Grid->SetColWidths(1, V); }, [&] { return Grid->GetColWidths(1); }},
      {"row height", [&](int V) { Grid->SetRowHeights(1, V); }, [&] { return Grid->GetRowHeights(1); }},
      {"default column width", [&](int V) { Grid->SetDefaultColWidth(V); }, [&] { return Grid->GetColWidths(3); }},
      {"default row height", [&](int V) { Grid->SetDefaultRowHeight(V); }, [&] { return Grid->GetRowHeights(3); }},
  };
  Grid->SetColCount(6);
  Grid->SetRowCount(6);
  Grid->SetFixedCols(2);
  Grid->SetFixedRows(2);
  ShowAndFocus();
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    for (int V : {-5, 0, 40, MaxGridCellExtent, MaxGridCellExtent + 1, 2147483647}) {
      SCOPED_TRACE(V);
      C.Set(V);
      EXPECT_EQ(C.Get(), std::clamp(V, 0, MaxGridCellExtent));
    }
    // Every column and row at the largest extent, fixed ones included.
    for (int I = 0; I < 6; ++I) {
      Grid->SetColWidths(I, 2147483647);
      Grid->SetRowHeights(I, 2147483647);
    }
    Grid->Invalidate();
    Pump();
    Key(VK_RIGHT);
    Key(VK_END);
    Key(VK_NEXT);
    Click({100, 100});
    EXPECT_EQ(Grid->CellRect(5, 5), TRect());
    Grid->SetDefaultColWidth(64);
    Grid->SetDefaultRowHeight(24);
  }
}

TEST_F(GridTest, FixedCountsThatLeaveNoNormalCellAreRefused) {
  Grid->SetColCount(4);
  Grid->SetRowCount(3);
  auto Message = [](auto Fn) {
    try {
      Fn();
    } catch (const EInvalidGridOperation& E) {
      return E.Message;
    }
    return std::string("no error");
  };
  EXPECT_EQ(Message([&] { Grid->SetFixedCols(4); }), "Fixed column count must be less than column count");
  EXPECT_EQ(Message([&] { Grid->SetFixedRows(3); }), "Fixed row count must be less than row count");
  EXPECT_EQ(Message([&] { Grid->SetFixedRows(-1); }), "Grid index out of range");
  EXPECT_EQ(Grid->GetFixedCols(), 1);
  EXPECT_EQ(Grid->GetFixedRows(), 1);
  Grid->SetFixedCols(3);  // leaves one normal column
  EXPECT_EQ(Grid->GetFixedCols(), 3);
  EXPECT_EQ(Grid->GetCol(), 3);
}

TEST_F(GridTest, DefaultRowHeightResetsEveryRowAndExtentsFollowTheCounts) {
  Grid->SetRowHeights(2, 50);
  Grid->SetColWidths(3, 90);
  EXPECT_EQ(Grid->RowHeightsChangedCount, 1);
  EXPECT_EQ(Grid->GetRowHeights(2), 50);
  Grid->SetDefaultRowHeight(30);
  for (int R = 0; R < Grid->GetRowCount(); ++R) EXPECT_EQ(Grid->GetRowHeights(R), 30) << R;
  Grid->SetColCount(8);
  EXPECT_EQ(Grid->GetColWidths(3), 90);
  EXPECT_EQ(Grid->GetColWidths(7), Grid->GetDefaultColWidth());
  EXPECT_THROW(Grid->SetColWidths(8, 10), EInvalidGridOperation);
}

// ---- Storage ----

TEST_F(GridTest, StorageAcceptsIndexesBeyondTheDimensionsAndKeepsDroppedRows) {
  Grid->SetRowCount(3);
  Grid->SetCells(1, 3, "next row");  // the row just past the last
  Grid->SetCells(40, 1000, "far");
  EXPECT_EQ(Grid->GetCells(1, 3), "next row");
  EXPECT_EQ(Grid->GetObjects(7, 123456), nullptr);
  Grid->SetRowCount(4);
  EXPECT_EQ(Grid->GetCells(1, 3), "next row");
  EXPECT_EQ(Grid->GetRows(3)->Get(1), "next row");
  Grid->SetRowCount(2);  // rows 2 and 3 dropped
  EXPECT_EQ(Grid->GetCells(1, 3), "next row");
  Grid->SetRowCount(5);
  EXPECT_EQ(Grid->GetCells(1, 3), "next row");
  EXPECT_EQ(Grid->GetCells(40, 1000), "far");
  EXPECT_THROW(Grid->GetCells(-1, 0), EInvalidGridOperation);
  // Only written rows take storage.
  EXPECT_EQ(Grid->StoredRowCount(), 2);
}

TEST_F(GridTest, RowsAndColsAreListsWithObjectsAndMovesCarryStorage) {
  TObject A, B;
  Grid->SetColCount(4);
  Grid->SetRowCount(6);
  Grid->SetCells(0, 1, "r1c0");
  Grid->SetCells(2, 1, "r1c2");
  Grid->SetObjects(3, 1, &A);
  Grid->SetCells(0, 4, "r4c0");
  // Whole-row copy with objects, through a scratch list as a swap does.
  TStringList Scratch;
  Scratch.Assign(Grid->GetRows(1));
  ASSERT_EQ(Scratch.GetCount(), 4);
  EXPECT_EQ(Scratch.GetObjects(3), &A);
  Grid->SetRows(1, Grid->GetRows(4));
  Grid->SetRows(4, &Scratch);
  EXPECT_EQ(Grid->GetCells(0, 1), "r4c0");
  EXPECT_EQ(Grid->GetCells(2, 1), "");
  EXPECT_EQ(Grid->GetObjects(3, 1), nullptr);
  EXPECT_EQ(Grid->GetCells(2, 4), "r1c2");
  EXPECT_EQ(Grid->GetObjects(3, 4), &A);
  // Columns too.
  Grid->GetCols(2)->PutObject(5, &B);
  EXPECT_EQ(Grid->GetObjects(2, 5), &B);
  EXPECT_THROW(Grid->GetRows(1)->Insert(0, "x"), EInvalidGridOperation);
  EXPECT_THROW(Grid->GetCols(1)->Delete(0), EInvalidGridOperation);
  // Moves shift the storage between the two places.
  Grid->MoveRow(4, 2);  // rows 2, 3 shift down
  EXPECT_EQ(Grid->GetCells(2, 2), "r1c2");
  EXPECT_EQ(Grid->GetObjects(2, 5), &B);
  Grid->MoveColumn(0, 3);
  EXPECT_EQ(Grid->GetCells(3, 1), "r4c0");
  EXPECT_EQ(Grid->GetCells(1, 2), "r1c2");
  EXPECT_EQ(Grid->GetObjects(2, 2), &A);
  ASSERT_EQ(Grid->RowMoves.size(), 1u);
  EXPECT_EQ(Grid->RowMoves[0], std::make_pair(4, 2));
  // A deleted row is gone for good; a dropped one is not.
  Grid->SetCells(1, 5, "last");
  Grid->DeleteRow(1);
  EXPECT_EQ(Grid->GetRowCount(), 5);
  EXPECT_EQ(Grid->GetCells(1, 4), "last");
  Grid->SetRowCount(6);
  EXPECT_EQ(Grid->GetCells(3, 5), "");
}

// ---- Painting ----

// Rows written while the grid was narrower are widened for a column move, each in its own place
// also when rows before it are out of view (stored and displayed indexes differ).
TEST_F(GridTest, ColumnMovesWidenNarrowRowsBesideRowsOutOfView) {
  TObject A;
  Grid->SetColCount(2);
  Grid->SetRowCount(6);
  Grid->SetCells(0, 1, "a1");
  Grid->SetCells(1, 1, "b1");
  Grid->SetCells(0, 3, "a3");
  Grid->SetObjects(1, 3, &A);
  Grid->SetColCount(5);
  ASSERT_EQ(Grid->HideStoredRows({2}), 1);  // stored row 3 shows as row 2
  Grid->MoveColumn(0, 4);
  EXPECT_EQ(Grid->GetCells(4, 1), "a1");
  EXPECT_EQ(Grid->GetCells(0, 1), "b1");
  EXPECT_EQ(Grid->GetCells(4, 2), "a3");
  EXPECT_EQ(Grid->GetObjects(0, 2), &A);
  EXPECT_EQ(Grid->GetObjects(4, 2), nullptr);
  EXPECT_EQ(Grid->GetCells(4, 3), "");
  EXPECT_EQ(Grid->StoredRowCount(), 2);
}

TEST_F(GridTest, PaintGivesFixedSelectedAndFocusedStates) {
  Grid->SetColCount(4);
  Grid->SetRowCount(4);
  Grid->SetOptions(Grid->GetOptions() + TGridOptions{goRangeSelect});
  auto* Other = new TEdit(Form);
  Other->SetParent(Form);
  Other->SetBounds(420, 10, 80, 24);
  ShowAndFocus();
  Grid->SetSelection({1, 1, 2, 2});  // current cell (2,2), anchor (1,1)
  Grid->LogDraws = true;
  Grid->Invalidate();
  UpdateAllWindows();
  auto Has = [&](const std::string& S) {
    return std::find(Grid->DrawLog.begin(), Grid->DrawLog.end(), S) != Grid->DrawLog.end();
  };
  EXPECT_TRUE(Has("0,0:F"));
  EXPECT_TRUE(Has("2,0:F"));
  EXPECT_TRUE(Has("0,3:F"));
  EXPECT_TRUE(Has("1,1:S"));
  EXPECT_TRUE(Has("2,2:SX"));
  EXPECT_TRUE(Has("3,3:"));
  EXPECT_EQ(Grid->DrawLog.size(), 16u);
  // Without focus, no cell is focused; the selection stays.
  Grid->DrawLog.clear();
  Other->SetFocus();
  Pump();
  Grid->Invalidate();
  UpdateAllWindows();
  EXPECT_TRUE(Has("2,2:S"));
  EXPECT_FALSE(Has("2,2:SX"));
}

TEST_F(GridTest, PaintingFillsTheEmptyAreaAndHonoursDefaultDrawing) {
  Grid->SetColCount(3);
  Grid->SetRowCount(3);
  Grid->SetColor(clYellow);
  Grid->SetCells(1, 1, "MMMM");
  Grid->SetCol(2);  // the text cell neither selected nor focused
  Grid->SetDefaultDrawing(false);
  ShowAndFocus();
  UpdateAllWindows();
  TRect Cell = Grid->CellRect(1, 1);
  auto Pixel = [&](int X, int Y) {
    HDC DC = GetDC(Grid->GetHandle());
    TColor C = DC->GetPixels(X, Y);
    ReleaseDC(Grid->GetHandle(), DC);
    return C;
  };
  EXPECT_EQ(Pixel(Grid->GetClientWidth() - 3, Grid->GetClientHeight() - 3), clYellow);
  auto DarkPixels = [&] {
    int N = 0;
    for (int Y = Cell.Top + 1; Y < Cell.Bottom - 1; ++Y)
      for (int X = Cell.Left + 1; X < Cell.Right - 1; ++X)
        if ((Pixel(X, Y) & 0xFF) < 0x80) ++N;
    return N;
  };
  // No default content: the cell keeps the erased background.
  EXPECT_EQ(DarkPixels(), 0);
  EXPECT_EQ(Pixel(Cell.Left + 3, Cell.Top + 3), clYellow);
  Grid->SetDefaultDrawing(true);
  UpdateAllWindows();
  EXPECT_GT(DarkPixels(), 5);
}

TEST_F(GridTest, CellRectAndMouseToCellFollowScrolling) {
  Grid->SetRowCount(100);
  ShowAndFocus();
  int C, R;
  Grid->MouseToCell(-5, 5, C, R);
  EXPECT_EQ(C, -1);
  EXPECT_EQ(R, -1);
  TRect R5 = Grid->CellRect(1, 5);
  Grid->MouseToCell(R5.Left + 1, R5.Top + 1, C, R);
  EXPECT_EQ(C, 1);
  EXPECT_EQ(R, 5);
  Grid->SetTopRow(50);
  EXPECT_EQ(Grid->TopLeftChangedCount, 1);
  TRect Gone = Grid->CellRect(1, 5);
  EXPECT_TRUE(Gone.Right <= Gone.Left || Gone.Bottom <= Gone.Top);
  Grid->MouseToCell(R5.Left + 1, R5.Top + 1, C, R);
  EXPECT_EQ(R, 54);
  // The row below the last full one is clipped to the client area.
  int Last = Grid->GetTopRow() + Grid->GetVisibleRowCount();
  TRect Part = Grid->CellRect(1, Last);
  EXPECT_EQ(Part.Bottom, Grid->GetClientHeight());
  EXPECT_LT(Part.Height(), Grid->GetDefaultRowHeight());
}

// The cell being drawn knows its place from the paint loop: what CellRect answers for it then must
// be what it answers at any other time, fixed or scrolled, cut at the client's edge, either way round.
TEST_F(GridTest, CellRectWhileACellIsDrawnIsItsRectAtAnyOtherTime) {
  struct TCase {
    const char* Name;
    bool RightToLeft;
    int LeftCol, TopRow;
    int Fixed = 1;  // fixed columns and rows
  };
  const TCase Cases[] = {{"left to right, at the start", false, 1, 1},
                         {"left to right, scrolled", false, 3, 7},
                         {"right to left, at the start", true, 1, 1},
                         {"right to left, scrolled", true, 3, 7},
                         {"no fixed cells, scrolled", false, 3, 7, 0},
                         {"no fixed cells, right to left, scrolled", true, 3, 7, 0},
                         {"two fixed cells, scrolled", false, 3, 7, 2}};
  Grid->SetColCount(9);
  Grid->SetRowCount(30);
  Grid->SetColWidths(2, 90);  // the columns and rows do not end at the client's edge
  Grid->SetRowHeights(8, 31);
  ShowAndFocus();
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Grid->ChangeGridOrientation(C.RightToLeft);
    Grid->SetFixedCols(C.Fixed);
    Grid->SetFixedRows(C.Fixed);
    Grid->SetLeftCol(C.LeftCol);
    Grid->SetTopRow(C.TopRow);
    std::vector<std::pair<TGridCoord, TRect>> Asked;
    Grid->OnDrawCell = [&](TObject*, int ACol, int ARow, TRect, TGridDrawState) {
      Asked.push_back({{ACol, ARow}, Grid->CellRect(ACol, ARow)});
    };
    Grid->Invalidate();
    UpdateAllWindows();
    Grid->OnDrawCell = nullptr;
    ASSERT_GT(Asked.size(), 20u);
    ASSERT_EQ(Grid->GetTopRow(), C.TopRow);
    for (const auto& [Cell, Rect] : Asked) {
      const TRect Outside = Grid->CellRect(Cell.X, Cell.Y);
      EXPECT_EQ(Rect, Outside) << "cell " << Cell.X << "," << Cell.Y;
      // And the mouse finds the cell where its rectangle says it is.
      int Col = -1, Row = -1;
      Grid->MouseToCell((Outside.Left + Outside.Right) / 2, (Outside.Top + Outside.Bottom) / 2, Col, Row);
      EXPECT_EQ(TGridCoord({Col, Row}), Cell) << "cell " << Cell.X << "," << Cell.Y;
    }
  }
}

// ---- Selection by keys and mouse ----

TEST_F(GridTest, KeysMoveTheCurrentCellAsTheFrameworkDoes) {
  Grid->SetColCount(8);
  Grid->SetRowCount(40);
  Grid->SetOptions(Grid->GetOptions() + TGridOptions{goTabs});
  ShowAndFocus();
  int Page = Grid->GetVisibleRowCount();
  struct Step {
    Word Key;
    bool Shift, Ctrl;
    int Col, Row;
  };
  const Step Steps[] = {
      {VK_RIGHT, false, false, 2, 1},
      {VK_DOWN, false, false, 2, 2},
      {VK_LEFT, false, false, 1, 2},
      {VK_LEFT, false, false, 1, 2},  // stops at the fixed column
      {VK_UP, false, false, 1, 1},
      {VK_UP, false, false, 1, 1},
      {VK_END, false, false, 7, 1},
      {VK_HOME, false, false, 1, 1},
      {VK_NEXT, false, false, 1, 1 + Page},
      {VK_PRIOR, false, false, 1, 1},
      {VK_END, false, true, 7, 39},
      {VK_HOME, false, true, 1, 1},
      {VK_TAB, false, false, 2, 1},
      {VK_TAB, true, false, 1, 1},
      {VK_TAB, true, false, 7, 39},  // wraps backwards to the last cell
      {VK_TAB, false, false, 1, 1},  // and forwards to the first
  };
  int I = 0;
  for (const Step& S : Steps) {
    SCOPED_TRACE(I++);
    Key(S.Key, S.Shift, S.Ctrl);
    EXPECT_EQ(Grid->GetCol(), S.Col);
    EXPECT_EQ(Grid->GetRow(), S.Row);
  }
}

// The row below the last full one shows in part; a press on it scrolls it into view and puts
// another row, or none, under the pointer. A click selects the row it pressed, and a double
// click edits the cell of its first press; with or without fixed rows, scrolled or not.
TEST_F(GridTest, APressOnAPartlyShownRowKeepsToThatRow) {
  const struct {
    const char* Name;
    int FixedRows, TopRow, Rows;
    bool Editing;
  } Cases[] = {
      {"selecting, fixed row, at the start", 1, 1, 30, false},
      {"selecting, no fixed row, scrolled", 0, 4, 30, false},
      {"selecting, the last row", 0, 4, 0, false},
      {"editing, fixed row, at the start", 1, 1, 30, true},
      {"editing, no fixed row, the last row", 0, 4, 0, true},
  };
  Grid->SetColCount(4);
  Grid->SetDefaultRowHeight(24);
  ShowAndFocus();
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Grid->SetEditorMode(false);
    Grid->SetOptions(C.Editing ? Grid->GetOptions() + TGridOptions{goEditing} : Grid->GetOptions() - TGridOptions{goEditing});
    Grid->SetFixedRows(C.FixedRows);
    // Rows 0: just so many that the last one shows in part.
    const int Rows = C.Rows ? C.Rows : C.TopRow + (Grid->GetClientHeight() - C.FixedRows * 25) / 25 + 1;
    Grid->SetRowCount(Rows);
    Grid->SetRow(C.TopRow);
    Grid->SetTopRow(C.TopRow);
    Pump();
    const int Part = Grid->GetTopRow() + Grid->GetVisibleRowCount();
    const TRect R = Grid->CellRect(1, Part);
    ASSERT_GT(R.Height(), 3);
    ASSERT_LT(R.Height(), 24) << "the row shows in part";
    const TPoint P = Grid->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
    AdvanceTestClock(1000);
    InputMouseMove(P);
    InputMouseDown(mbLeft, P);
    Pump();
    ASSERT_GT(Grid->GetTopRow(), C.TopRow) << "the press scrolled the row into view";
    AdvanceTestClock(100);  // the press is held while the selecting grid's timer runs
    Pump();
    InputMouseUp(mbLeft, P);
    Pump();
    EXPECT_EQ(Grid->GetRow(), Part);
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{1, Part, 1, Part}));
    InputMouseDown(mbLeft, P);
    InputMouseUp(mbLeft, P);
    Pump();
    EXPECT_EQ(Grid->GetRow(), Part) << "the double click";
    EXPECT_EQ(Grid->GetEditorMode(), C.Editing) << "the double click edits the cell it pressed";
  }
}

// A click on a cell is one OnClick, whether the grid selects or edits.
TEST_F(GridTest, AClickIsOneOnClick) {
  Grid->SetColCount(5);
  Grid->SetRowCount(8);
  int Clicks = 0;
  Grid->OnClick = [&](TObject*) { ++Clicks; };
  ShowAndFocus();
  for (bool Editing : {false, true}) {
    SCOPED_TRACE(Editing ? "editing" : "selecting");
    Grid->SetOptions(Editing ? Grid->GetOptions() + TGridOptions{goEditing} : Grid->GetOptions() - TGridOptions{goEditing});
    Clicks = 0;
    Click(Mid(2, 3));
    EXPECT_EQ(Clicks, 1);
    Click(Mid(3, 4));
    EXPECT_EQ(Clicks, 2);
    Grid->SetEditorMode(false);
  }
}

TEST_F(GridTest, ShiftKeysAndMouseSelectRanges) {
  Grid->SetColCount(6);
  Grid->SetRowCount(10);
  ShowAndFocus();
  Key(VK_RIGHT, true);
  Key(VK_DOWN, true);
  EXPECT_EQ(Grid->GetSelection(), (TGridRect{1, 1, 2, 2}));
  Key(VK_DOWN);
  EXPECT_EQ(Grid->GetSelection(), (TGridRect{2, 3, 2, 3}));
  Click(Mid(3, 2));
  EXPECT_EQ(Grid->GetCol(), 3);
  EXPECT_EQ(Grid->GetRow(), 2);
  Click(Mid(1, 4), true);
  EXPECT_EQ(Grid->GetSelection(), (TGridRect{1, 2, 3, 4}));
  Drag(Mid(2, 1), Mid(4, 3));
  EXPECT_EQ(Grid->GetSelection(), (TGridRect{2, 1, 4, 3}));
  EXPECT_EQ(Grid->GetGridState(), gsNormal);
  // Without range select a drag selects one cell.
  Grid->SetOptions(Grid->GetOptions() - TGridOptions{goRangeSelect});
  Drag(Mid(2, 1), Mid(4, 3));
  EXPECT_EQ(Grid->GetSelection(), (TGridRect{4, 3, 4, 3}));
  // Row select spans the normal columns.
  Grid->SetOptions(Grid->GetOptions() + TGridOptions{goRowSelect});
  Click(Mid(3, 5));
  EXPECT_EQ(Grid->GetSelection(), (TGridRect{1, 5, 5, 5}));
}

TEST_F(GridTest, SelectCellRefusalKeepsTheCurrentCell) {
  Grid->SetColCount(6);
  ShowAndFocus();
  std::vector<std::pair<int, int>> Asked;
  Grid->OnSelectCell = [&](TObject*, int C, int R, bool& Can) {
    Asked.push_back({C, R});
    Can = C != 3;
  };
  Grid->SetCol(2);
  Grid->SetCol(3);
  EXPECT_EQ(Grid->GetCol(), 2);
  Key(VK_RIGHT);
  EXPECT_EQ(Grid->GetCol(), 2);
  Click(Mid(3, 2));
  EXPECT_EQ(Grid->GetCol(), 2);
  EXPECT_EQ(Grid->GetRow(), 1);
  Click(Mid(4, 2));
  EXPECT_EQ(Grid->GetCol(), 4);
  ASSERT_GE(Asked.size(), 4u);
  EXPECT_EQ(Asked[1], std::make_pair(3, 1));
}

// ---- Editing ----

TEST_F(GridTest, EveryKeystrokeReachesSetEditText) {
  Grid->SetOptions(Grid->GetOptions() + TGridOptions{goEditing});
  Grid->SetCells(1, 1, "old");
  ShowAndFocus();
  InputText("a");  // typing opens the editor with the character, replacing the text
  Pump();
  ASSERT_TRUE(Grid->GetEditorMode());
  ASSERT_NE(Grid->GetInplaceEditor(), nullptr);
  EXPECT_TRUE(Grid->GetInplaceEditor()->Focused());
  InputText("bc");
  Pump();
  Key(VK_BACK);
  std::vector<std::string> Expected{"1,1=a", "1,1=ab", "1,1=abc", "1,1=ab"};
  EXPECT_EQ(Grid->EditLog, Expected);
  EXPECT_EQ(Grid->GetCells(1, 1), "ab");
  // Enter closes the editor, writing the text once more.
  Key(VK_RETURN);
  EXPECT_FALSE(Grid->GetEditorMode());
  EXPECT_FALSE(Grid->GetInplaceEditor()->GetVisible());
  EXPECT_EQ(Grid->EditLog.back(), "1,1=ab");
  EXPECT_TRUE(Grid->Focused());
  // F2 opens it with the caret at the end; moving on hides it and keeps the text.
  Key(VK_F2);
  ASSERT_TRUE(Grid->GetEditorMode());
  EXPECT_EQ(Grid->GetInplaceEditor()->GetText(), "ab");
  EXPECT_EQ(Grid->GetInplaceEditor()->GetSelStart(), 2);
  InputText("!");
  Pump();
  Key(VK_DOWN);
  EXPECT_EQ(Grid->GetRow(), 2);
  EXPECT_EQ(Grid->GetCells(1, 1), "ab!");
  EXPECT_FALSE(Grid->GetInplaceEditor()->GetVisible());
  // A double click on the current cell opens the editor over it.
  TPoint P = Mid(1, 2);
  InputMouseMove(At(P.X, P.Y));
  for (int I = 0; I < 2; ++I) {
    InputMouseDown(mbLeft, At(P.X, P.Y));
    InputMouseUp(mbLeft, At(P.X, P.Y));
  }
  Pump();
  EXPECT_TRUE(Grid->GetEditorMode());
  EXPECT_EQ(Grid->GetInplaceEditor()->GetBoundsRect(), Grid->CellRect(1, 2));
}

TEST_F(GridTest, EditorFollowsTheGridAndLeavesWithTheFocus) {
  Grid->SetOptions(Grid->GetOptions() + TGridOptions{goEditing});
  auto* Other = new TEdit(Form);
  Other->SetParent(Form);
  Other->SetBounds(420, 10, 80, 24);
  ShowAndFocus();
  Grid->SetEditorMode(true);
  ASSERT_TRUE(Grid->GetInplaceEditor()->GetVisible());
  InputText("xy");
  Pump();
  Other->SetFocus();
  Pump();
  EXPECT_FALSE(Grid->GetEditorMode());
  EXPECT_FALSE(Grid->GetInplaceEditor()->GetVisible());
  EXPECT_EQ(Grid->GetCells(1, 1), "xy");
  // A program filling the editor does not write the cell.
  Grid->SetFocus();
  Pump();
  Grid->SetEditorMode(true);
  size_t Before = Grid->EditLog.size();
  Grid->GetInplaceEditor()->SetText("program");
  EXPECT_EQ(Grid->EditLog.size(), Before);
  Grid->HideEditor();
  EXPECT_EQ(Grid->GetCells(1, 1), "program");
}

TEST_F(GridTest, TheEditorTakesTheCellsMaskAndLimit) {
  Grid->SetOptions(Grid->GetOptions() + TGridOptions{goEditing});
  Grid->OnGetEditMask = [](TObject*, int C, int, std::string& Mask) {
    if (C == 2) Mask = "00-00;1;_";
  };
  ShowAndFocus();
  Grid->SetCol(2);
  InputText("12a34");  // the letter is refused by the mask
  Pump();
  ASSERT_TRUE(Grid->GetEditorMode());
  EXPECT_EQ(Grid->GetInplaceEditor()->GetEditMask(), "00-00;1;_");
  EXPECT_EQ(Grid->GetCells(2, 1), "12-34");
  ASSERT_FALSE(Grid->EditLog.empty());
  EXPECT_EQ(Grid->EditLog.back(), "2,1=12-34");
  // Another column edits without a mask.
  Key(VK_RETURN);
  Grid->SetCol(3);
  InputText("ab");
  Pump();
  EXPECT_EQ(Grid->GetInplaceEditor()->GetEditMask(), "");
  EXPECT_EQ(Grid->GetCells(3, 1), "ab");
}

// ---- Sizing and moving by the mouse ----

TEST_F(GridTest, MouseSizesColumnsAndRowsAtHeaderBorders) {
  Grid->SetOptions(Grid->GetOptions() + TGridOptions{goColSizing, goRowSizing});
  ShowAndFocus();
  TRect C2 = Grid->CellRect(2, 0);
  TGridState State;
  int Index, Pos, Ofs;
  TGridDrawInfo Info;
  Grid->CalcDrawInfo(Info);
  Grid->CalcSizingState(C2.Right, 5, State, Index, Pos, Ofs, Info);
  EXPECT_EQ(State, gsColSizing);
  EXPECT_EQ(Index, 2);
  Grid->CalcSizingState(C2.Right, 40, State, Index, Pos, Ofs, Info);  // not in the header
  EXPECT_EQ(State, gsNormal);
  // The cursor shows the split while hovering the border.
  InputMouseMove(At(C2.Right, 5));
  Pump();
  EXPECT_EQ(GetCursor(), crHSplit);
  int Widths = Grid->ColWidthsChangedCount;
  Drag({C2.Right, 5}, {C2.Right + 30, 8});
  EXPECT_EQ(Grid->GetColWidths(2), 64 + 30);
  EXPECT_EQ(Grid->ColWidthsChangedCount, Widths + 1);
  TRect R3 = Grid->CellRect(0, 3);
  Drag({10, R3.Bottom}, {10, R3.Bottom - 10});
  EXPECT_EQ(Grid->GetRowHeights(3), 24 - 10);
  EXPECT_EQ(Grid->GetGridState(), gsNormal);
}

TEST_F(GridTest, MouseMovesColumnsAndRowsWithTheirCells) {
  Grid->SetOptions(Grid->GetOptions() + TGridOptions{goColMoving, goRowMoving});
  Grid->SetCells(1, 0, "A");
  Grid->SetCells(2, 0, "B");
  Grid->SetCells(3, 0, "C");
  Grid->SetCells(0, 1, "r1");
  Grid->SetCells(0, 2, "r2");
  ShowAndFocus();
  Drag(Mid(1, 0), Mid(3, 0));
  ASSERT_EQ(Grid->ColumnMoves.size(), 1u);
  EXPECT_EQ(Grid->ColumnMoves[0], std::make_pair(1, 3));
  EXPECT_EQ(Grid->GetCells(1, 0), "B");
  EXPECT_EQ(Grid->GetCells(3, 0), "A");
  Drag(Mid(0, 2), Mid(0, 1));
  ASSERT_EQ(Grid->RowMoves.size(), 1u);
  EXPECT_EQ(Grid->GetCells(0, 1), "r2");
  EXPECT_EQ(Grid->GetCells(0, 2), "r1");
  // A click without moving moves nothing.
  Click(Mid(2, 0));
  EXPECT_EQ(Grid->ColumnMoves.size(), 1u);
}

// ---- Scrolling ----

TEST_F(GridTest, ScrollingKeepsTheCurrentCellVisible) {
  Grid->SetColCount(30);
  Grid->SetRowCount(500);
  ShowAndFocus();
  auto Visible = [&] {
    return Grid->GetRow() >= Grid->GetTopRow() &&
           Grid->GetRow() < Grid->GetTopRow() + Grid->GetVisibleRowCount() && Grid->GetCol() >= Grid->GetLeftCol() &&
           Grid->GetCol() < Grid->GetLeftCol() + Grid->GetVisibleColCount();
  };
  for (int I = 0; I < 15; ++I) Key(VK_DOWN);
  EXPECT_EQ(Grid->GetRow(), 16);
  EXPECT_TRUE(Visible());
  EXPECT_GT(Grid->GetTopRow(), 1);
  for (int I = 0; I < 8; ++I) Key(VK_RIGHT);
  EXPECT_TRUE(Visible());
  Key(VK_END, false, true);
  EXPECT_TRUE(Visible());
  EXPECT_EQ(Grid->GetTopRow() + Grid->GetVisibleRowCount() - 1, 499);
  Key(VK_PRIOR);
  EXPECT_TRUE(Visible());
  Key(VK_HOME, false, true);
  EXPECT_EQ(Grid->GetTopRow(), 1);
  EXPECT_EQ(Grid->GetLeftCol(), 1);
  // The wheel moves the current row by one per notch.
  TPoint P = Mid(2, 2);
  InputMouseWheel(At(P.X, P.Y), -WHEEL_DELTA);
  Pump();
  EXPECT_EQ(Grid->GetRow(), 2);
  InputMouseWheel(At(P.X, P.Y), WHEEL_DELTA);
  Pump();
  EXPECT_EQ(Grid->GetRow(), 1);
}

TEST_F(GridTest, ScrollBarsUseTheZeroTo127Model) {
  Grid->SetRowCount(1000);
  ShowAndFocus();
  HWND H = Grid->GetHandle();
  SCROLLINFO SI;
  SI.fMask = SIF_RANGE | SIF_POS;
  ASSERT_TRUE(GetScrollInfo(H, SB_VERT, &SI));
  EXPECT_EQ(SI.nMax, 127);
  int MaxTop = 1000 - Grid->GetVisibleRowCount();
  SendMessage(H, WM_VSCROLL, MakeWParam(SB_THUMBPOSITION, 127), 0);
  EXPECT_EQ(Grid->GetTopRow(), MaxTop);
  EXPECT_EQ(GetScrollPos(H, SB_VERT), 127);
  // Thumb tracking scrolls only with goThumbTracking.
  SendMessage(H, WM_VSCROLL, MakeWParam(SB_THUMBTRACK, 0), 0);
  EXPECT_EQ(Grid->GetTopRow(), MaxTop);
  Grid->SetOptions(Grid->GetOptions() + TGridOptions{goThumbTracking});
  SendMessage(H, WM_VSCROLL, MakeWParam(SB_THUMBTRACK, 0), 0);
  EXPECT_EQ(Grid->GetTopRow(), 1);
  SendMessage(H, WM_VSCROLL, MakeWParam(SB_PAGEDOWN, 0), 0);
  EXPECT_EQ(Grid->GetTopRow(), 1 + Grid->GetVisibleRowCount());
  SendMessage(H, WM_VSCROLL, MakeWParam(SB_LINEUP, 0), 0);
  EXPECT_EQ(Grid->GetTopRow(), Grid->GetVisibleRowCount());
  // The current cell does not move with the scroll bar.
  EXPECT_EQ(Grid->GetRow(), 1);
  // Everything fits: no vertical bar.
  Grid->SetRowCount(3);
  EXPECT_EQ(GetWindowLongPtr(H, GWL_STYLE) & WS_VSCROLL, 0);
  EXPECT_EQ(Grid->GetTopRow(), 1);
}

// ---- Picture ----

TEST_F(GridTest, SavesAPictureOfAGridWithASelectionAndAnOpenEditor) {
  Form->SetBounds(50, 50, 760, 320);
  Grid->SetBounds(8, 8, 740, 300);
  Grid->SetColCount(10);
  Grid->SetRowCount(20);
  Grid->SetDefaultColWidth(70);
  Grid->SetDefaultRowHeight(22);
  Grid->SetOptions(Grid->GetOptions() + TGridOptions{goEditing, goColSizing});
  for (int C = 1; C < 10; ++C) Grid->SetCells(C, 0, std::string(1, static_cast<char>('A' + C - 1)));
  for (int R = 1; R < 20; ++R) {
    Grid->SetCells(0, R, std::to_string(R));
    for (int C = 1; C < 10; ++C) Grid->SetCells(C, R, std::to_string(R * 100 + C));
  }
  ShowAndFocus();
  Grid->SetSelection({2, 2, 4, 5});  // the current cell is the corner (4, 5)
  Grid->SetEditorMode(true);
  InputText("x");
  Pump();
  UpdateAllWindows();
  ASSERT_TRUE(Grid->GetInplaceEditor()->GetVisible());
  ASSERT_TRUE(SaveWindowToPNG(Form->GetHandle(), OutputPath("stringgrid.png")));
  EXPECT_EQ(Grid->GetCells(4, 5), "504x");
}

}  // namespace
