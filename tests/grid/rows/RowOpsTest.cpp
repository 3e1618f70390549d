// Rows and columns of the string grid: insertion, removal and clearing with their side data
// (heights, properties, hidden rows, disjunct selection, modified marks), hidden rows and
// columns with both index mappings, the save range, swaps, and the current row.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"
#include "platform/framework/Forms.h"
#include "support/TestSupport.h"

namespace {

// Ten rows below one fixed row; column 1 of data row i holds "r<i>", so a row's data can be
// followed through every operation.
class RowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    G = std::make_unique<TAdvStringGrid>(nullptr);
    G->SetColCount(4);
    G->SetRowCount(11);
    for (int r = 1; r < 11; ++r) G->SetCells(1, r, "r" + std::to_string(r));
  }
  // Column 1 of rows 1 .. RowCount - 1, joined by blanks.
  std::string Rows() {
    std::string S;
    for (int r = 1; r < G->GetRowCount(); ++r) S += (r > 1 ? " " : "") + G->GetCells(1, r);
    return S;
  }
  std::vector<int> HiddenIdx() {
    std::vector<int> V;
    for (const auto& I : G->HiddenRowItems()) V.push_back(I.GetIdx());
    return V;
  }
  std::unique_ptr<TAdvStringGrid> G;
};

TEST_F(RowsTest, InsertionAndRemovalAtStartMiddleAndEnd) {
  struct Case {
    bool Insert;
    int At, Count;
    std::string Expect;
  } Cases[] = {
      {false, 1, 2, "r3 r4 r5 r6 r7 r8 r9 r10"},
      {false, 5, 3, "r1 r2 r3 r4 r8 r9 r10"},
      {false, 9, 2, "r1 r2 r3 r4 r5 r6 r7 r8"},
      {false, 9, 100, "r1 r2 r3 r4 r5 r6 r7 r8"},  // the count is clamped to the rows there are
      {false, -2, 3, "r1 r2 r3 r4 r5 r6 r7 r8 r9 r10"},
      {false, 3, -1, "r1 r2 r3 r4 r5 r6 r7 r8 r9 r10"},
      {false, 11, 1, "r1 r2 r3 r4 r5 r6 r7 r8 r9 r10"},
      {true, 1, 2, "  r1 r2 r3 r4 r5 r6 r7 r8 r9 r10"},
      {true, 5, 1, "r1 r2 r3 r4  r5 r6 r7 r8 r9 r10"},
      {true, 11, 2, "r1 r2 r3 r4 r5 r6 r7 r8 r9 r10  "},
  };
  for (const Case& C : Cases) {
    SetUp();
    G->SetRowHeights(5, 40);
    G->SetColors(1, 5, clRed);
    if (C.Insert) G->InsertRows(C.At, C.Count);
    else G->RemoveRows(C.At, C.Count);
    EXPECT_EQ(Rows(), C.Expect) << C.Insert << " " << C.At << " " << C.Count;
    // Height and colour stay on the row that holds "r5", wherever it went.
    for (int r = 1; r < G->GetRowCount(); ++r) {
      const bool Five = G->GetCells(1, r) == "r5";
      EXPECT_EQ(G->GetRowHeights(r), Five ? 40 : G->GetDefaultRowHeight()) << r;
      EXPECT_EQ(G->GetColors(1, r), Five ? clRed : clNone) << r;
    }
  }
}

TEST_F(RowsTest, PropertiesAreOwnedWhereverTheirRowsAre) {
  // Properties in rows dropped by lowering RowCount, in hidden rows and in rows moved around
  // by removals are all freed with the grid (the leak check of the test build sees them).
  for (int r = 1; r < 11; ++r) G->SetColors(2, r, clRed);
  G->HideRow(3);
  G->SetRowCount(6);
  G->RemoveRows(1, 2);
  G->RemoveRows(1, 1);
  G->SetRowCount(12);
  EXPECT_EQ(G->GetColors(2, 6), clRed);  // a dropped row comes back with its properties
  G->HideRowList({5, 7});
  EXPECT_EQ(G->GetHiddenRowCount(), 3);
}

TEST_F(RowsTest, InsertOutsideTheGridRaisesTheIndexError) {
  EXPECT_THROW(G->InsertRows(12, 1), EAdvGridError);
  EXPECT_THROW(G->InsertRows(-1, 1), EAdvGridError);
  EXPECT_EQ(G->GetRowCount(), 11);
}

TEST_F(RowsTest, EditorEmptiesTheGridWithRemoveRowsThenClearAll) {
  G->SetColors(2, 3, clBlue);
  G->SetObjects(1, 4, G.get());
  G->HideRows(6, 7);
  G->RemoveRows(0, G->GetRowCount());
  EXPECT_EQ(G->GetRowCount(), 1);
  EXPECT_EQ(G->GetFixedRows(), 0);
  G->ClearAll();
  EXPECT_EQ(G->GetRowCount(), 1);
  EXPECT_EQ(G->GetHiddenRowCount(), 0);
  for (int c = 0; c < G->GetColCount(); ++c) {
    EXPECT_EQ(G->GetCells(c, 0), "");
    EXPECT_FALSE(G->HasCellProperties(c, 0));
  }
  // Growing again shows empty rows, not the removed ones.
  G->SetRowCount(5);
  for (int r = 0; r < 5; ++r) EXPECT_EQ(G->GetCells(1, r), "") << r;
}

// Removing rows announces the current cell once the rows are gone, on a row that exists: a
// handler reading the row's cells sees the row now there, never one about to go. Removing
// every row announces nothing.
TEST_F(RowsTest, RemovalAnnouncesTheCurrentCellOnARowThatExists) {
  struct Case {
    int Current, From, Count;
    std::vector<std::string> Seen;  // "<col>,<row>:<column 1 text>" per announcement
  } Cases[] = {
      {5, 5, 2, {"1,5:r7"}},   // the current row goes: the row that took its place
      {10, 9, 2, {"1,8:r8"}},  // the last rows go: the new last row
      {3, 6, 2, {"1,3:r3"}},   // below the current row: the same cell again
      {5, 0, 11, {}},          // every row
  };
  for (const Case& C : Cases) {
    SetUp();
    G->SetFixedRows(1);
    G->SetRow(C.Current);
    G->SetCol(1);
    std::vector<std::string> Seen;
    G->OnSelectCell = [&](TObject*, int ACol, int ARow, bool&) {
      Seen.push_back(std::to_string(ACol) + "," + std::to_string(ARow) + ":" +
                     (ARow < G->GetRowCount() ? G->GetCells(1, ARow) : std::string("<gone>")));
    };
    G->RemoveRows(C.From, C.Count);
    EXPECT_EQ(Seen, C.Seen) << C.From << " " << C.Count;
    G->OnSelectCell = nullptr;
  }
}

// Only the shown rows named go: a hidden row among them stays, in its place.
TEST_F(RowsTest, RemovalKeepsHiddenRowsInsideAndLowersTheOthers) {
  struct Case {
    int From, Count;
    std::vector<int> Hidden;    // real rows hidden before
    std::vector<int> After;     // store indexes after
    std::string AllRows;        // every real row after UnHideAllRows
  } Cases[] = {
      // hidden before the range
      {4, 2, {2}, {2}, "r1 r2 r3 r4 r7 r8 r9 r10"},
      // hidden inside the range (displayed rows 3 and 4 are real rows 3 and 5)
      {3, 2, {4}, {3}, "r1 r2 r4 r6 r7 r8 r9 r10"},
      // hidden after the range
      {2, 2, {8, 9}, {6, 7}, "r1 r4 r5 r6 r7 r8 r9 r10"},
      // before, inside and after
      {2, 3, {1, 4, 9}, {1, 3, 6}, "r1 r2 r4 r7 r8 r9 r10"},
  };
  for (const Case& C : Cases) {
    SetUp();
    for (int h : C.Hidden) G->HideRow(h);
    G->RemoveRows(C.From, C.Count);
    EXPECT_EQ(HiddenIdx(), C.After) << C.From;
    G->UnHideAllRows();
    EXPECT_EQ(Rows(), C.AllRows) << C.From;
  }
}

TEST_F(RowsTest, InsertionShiftsHiddenRowsAndTheDisjunctSelection) {
  G->GetMouseActions()->SetDisjunctRowSelect(true);
  G->HideRow(7);
  G->SetRowSelect(4, true);
  G->SetRowSelect(8, true);
  G->InsertRows(3, 2);
  EXPECT_EQ(HiddenIdx(), std::vector<int>{9});
  EXPECT_FALSE(G->GetRowSelect(4));
  EXPECT_TRUE(G->GetRowSelect(6));
  EXPECT_TRUE(G->GetRowSelect(10));
  EXPECT_EQ(G->SelectedRows(), (std::vector<Integer>{6, 10}));
  // Removing the selected rows removes the rows that were selected, not their neighbours.
  G->UnHideAllRows();
  G->RemoveSelectedRows();
  EXPECT_EQ(Rows(), "r1 r2   r3 r5 r6 r7 r9 r10");
}

// The disjunct row selection as a sequence of selects and deselects, then the removal of the
// selected rows: the order of SelectedRows (a row selected again goes last), the rows left, their
// selection flags, modified marks and selected row numbers afterwards. The removal goes by runs
// of adjacent rows, with hidden rows between them staying.
TEST_F(RowsTest, DisjunctSelectionListsAndRemovalOfScatteredRows) {
  struct Step {
    int Row;
    bool On;
  };
  struct Case {
    const char* Name;
    bool Persistent;
    std::vector<int> Hidden;      // real rows hidden before the selection
    std::vector<Step> Steps;
    std::vector<Integer> Listed;  // SelectedRows after the steps
    std::vector<int> KeepSelected;  // rows selected at the end but in fixed row 0 (kept)
    std::string Left;             // Rows() after RemoveSelectedRows (hidden rows shown again)
  };
  const std::vector<Case> Cases = {
      {"scattered", false, {}, {{2, true}, {3, true}, {7, true}, {9, true}, {10, true}},
       {2, 3, 7, 9, 10}, {}, "r1 r4 r5 r6 r8"},
      {"deselected and selected again", false, {}, {{5, true}, {2, true}, {5, false}, {8, true}, {5, true}, {8, true}},
       {2, 8, 5}, {}, "r1 r3 r4 r6 r7 r9 r10"},
      {"everything deselected", false, {}, {{4, true}, {6, true}, {4, false}, {6, false}}, {}, {}, "r1 r2 r3 r4 r5 r6 r7 r8 r9 r10"},
      {"all rows", false, {}, {{1, true}, {2, true}, {3, true}, {4, true}, {5, true}, {6, true}, {7, true}, {8, true},
                             {9, true}, {10, true}}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {}, ""},
      {"fixed row kept", false, {}, {{0, true}, {3, true}, {4, true}}, {0, 3, 4}, {0}, "r1 r2 r5 r6 r7 r8 r9 r10"},
      {"persistent with a hidden row inside a run", true, {5}, {{4, true}, {6, true}, {7, true}, {2, true}},
       {4, 6, 7, 2}, {}, "r1 r3 r5 r8 r9 r10"},
  };
  for (const Case& C : Cases) {
    SetUp();
    G->GetMouseActions()->SetDisjunctRowSelect(true);
    G->GetMouseActions()->SetRowSelectPersistent(C.Persistent);
    G->GetShowModified()->SetEnabled(true);
    for (int r = 1; r < 11; r += 3) G->SetRowModified(r, true);  // rows 1, 4, 7, 10
    for (int h : C.Hidden) G->HideRow(h);
    for (const Step& S : C.Steps) G->SetRowSelect(S.Row, S.On);
    EXPECT_EQ(G->SelectedRows(), C.Listed) << C.Name;
    EXPECT_EQ(G->RowSelectCount(), static_cast<Integer>(C.Listed.size())) << C.Name;
    // Modified marks of the rows that stay, by their texts.
    std::vector<std::string> Marked;
    for (int r = 1; r < G->GetRowCount(); ++r)
      if (G->GetRowModified(r)) Marked.push_back(G->GetCells(1, r));
    G->RemoveSelectedRows();
    std::vector<std::string> MarkedAfter, Shown;
    for (int r = 1; r < G->GetRowCount(); ++r) {
      if (G->GetRowModified(r)) MarkedAfter.push_back(G->GetCells(1, r));
      Shown.push_back(G->GetCells(1, r));
    }
    std::vector<std::string> MarkedLeft;
    for (const std::string& M : Marked)
      if (std::find(Shown.begin(), Shown.end(), M) != Shown.end()) MarkedLeft.push_back(M);
    EXPECT_EQ(MarkedAfter, MarkedLeft) << C.Name;
    std::vector<Integer> Kept(C.KeepSelected.begin(), C.KeepSelected.end());
    EXPECT_EQ(G->SelectedRows(), Kept) << C.Name;
    for (int r = 1; r < G->GetRowCount(); ++r) EXPECT_FALSE(G->GetRowSelect(r)) << C.Name << " row " << r;
    G->UnHideAllRows();
    EXPECT_EQ(Rows(), C.Left) << C.Name;
  }
}

// Many scattered selected rows go all at once: the grid is left as removing the same rows a
// run at a time from the bottom leaves it (texts, heights, cell colours, hidden rows, modified
// marks, the current row), on selections of up to twenty runs, with hidden rows between them.
TEST_F(RowsTest, ScatteredRowsRemovedAtOnceAsRunByRun) {
  struct Case {
    const char* Name;
    int Step, Run;            // runs of Run rows selected every Step rows from row 1
    std::vector<int> Hidden;  // real rows hidden before the selection
  };
  const std::vector<Case> Cases = {
      {"every other row", 2, 1, {}},
      {"pairs every third row", 3, 2, {}},
      {"every other row, hidden rows between", 2, 1, {4, 10, 31}},
      {"runs of three every fourth row, a hidden row at the end", 4, 3, {40}},
  };
  constexpr int N = 40;
  auto Build = [](TAdvStringGrid& Gr, const Case& C) {
    Gr.SetColCount(4);
    Gr.SetRowCount(N + 1);
    Gr.GetShowModified()->SetEnabled(true);
    for (int r = 1; r <= N; ++r) {
      Gr.SetCells(1, r, "r" + std::to_string(r));
      Gr.SetRowHeights(r, 20 + r);
      if (r % 5 == 0) Gr.SetColors(2, r, static_cast<TColor>(r));
      if (r % 7 == 0) Gr.SetRowModified(r, true);
    }
    Gr.SetRow(N - 3);
    for (int h : C.Hidden) Gr.HideRow(h);
  };
  auto Picture = [](TAdvStringGrid& Gr) {
    std::string S;
    for (int r = 1; r < Gr.GetRowCount(); ++r)
      S += Gr.GetCells(1, r) + "/" + std::to_string(Gr.GetRowHeights(r)) + "/" + std::to_string(Gr.GetColors(2, r)) + "/" +
           (Gr.GetRowModified(r) ? "m" : "-") + " ";
    S += "row " + std::to_string(Gr.GetRow()) + " hidden";
    for (const auto& I : Gr.HiddenRowItems()) S += " " + std::to_string(I.GetIdx());
    Gr.UnHideAllRows();
    S += " all";
    for (int r = 1; r < Gr.GetRowCount(); ++r) S += " " + Gr.GetCells(1, r);
    return S;
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TAdvStringGrid A(nullptr), B(nullptr);
    Build(A, C);
    Build(B, C);
    A.GetMouseActions()->SetDisjunctRowSelect(true);
    std::vector<int> Runs;  // displayed start of each run
    for (int r = 1; r <= A.GetRowCount() - 1; r += C.Step) {
      Runs.push_back(r);
      for (int k = 0; k < C.Run && r + k < A.GetRowCount(); ++k) A.SetRowSelect(r + k, true);
    }
    ASSERT_GT(Runs.size(), 8u);
    A.RemoveSelectedRows();
    for (auto R = Runs.rbegin(); R != Runs.rend(); ++R) B.DeleteRowRange(*R, std::min(C.Run, B.GetRowCount() - *R));
    EXPECT_EQ(Picture(A), Picture(B));
  }
}

TEST_F(RowsTest, ModifiedMarksFollowTheirRows) {
  G->GetShowModified()->SetEnabled(true);
  G->SetRowModified(6, true);
  G->InsertRows(2, 1);
  EXPECT_TRUE(G->GetRowModified(7));
  EXPECT_FALSE(G->GetRowModified(6));
  G->RemoveRows(1, 3);
  EXPECT_TRUE(G->GetRowModified(4));
  EXPECT_EQ(G->GetCells(1, 4), "r6");
}

// A modified mark on a row out of view comes back with its row, whatever happened to the rows
// meanwhile; a shown row keeps its mark, and no row gets one it did not have.
TEST_F(RowsTest, ModifiedMarksOfHiddenRowsComeBackWithThem) {
  struct Case {
    const char* Name;
    std::function<void(TAdvStringGrid&)> Hide, Meanwhile, Show;
    const char* Marked;  // texts of the marked rows after all, in row order
  };
  auto Filter = [](const char* Condition) {
    return [Condition](TAdvStringGrid& Gr) {
      Gr.GetFilter()->Clear();
      TFilterData* F = Gr.GetFilter()->Add();
      F->SetColumn(1);
      F->SetCondition(Condition);
      Gr.SetFilterActive(true);
    };
  };
  auto Nothing = [](TAdvStringGrid&) {};
  auto All = [](TAdvStringGrid& Gr) { Gr.UnHideAllRows(); };
  auto FilterOff = [](TAdvStringGrid& Gr) { Gr.SetFilterActive(false); };
  const std::vector<Case> Cases = {
      {"filter off", Filter("!r1*"), Nothing, FilterOff, "r1 r2 r4 r7 r10"},
      {"rows shown again one range at a time", [](TAdvStringGrid& Gr) { Gr.HideRows(3, 8); }, Nothing,
       [](TAdvStringGrid& Gr) {
         Gr.UnHideRows(6, 8);
         Gr.UnHideRows(3, 5);
       },
       "r1 r2 r4 r7 r10"},
      {"rows inserted above hidden ones", [](TAdvStringGrid& Gr) { Gr.HideRows(3, 8); },
       [](TAdvStringGrid& Gr) { Gr.InsertRows(1, 2); }, All, "r1 r2 r4 r7 r10"},
      {"shown rows removed around hidden ones", [](TAdvStringGrid& Gr) { Gr.HideRowList({4, 7}); },
       [](TAdvStringGrid& Gr) { Gr.RemoveRows(1, 2); }, All, "r4 r7 r10"},
      {"scattered shown rows removed at once", [](TAdvStringGrid& Gr) { Gr.HideRowList({4, 7}); },
       [](TAdvStringGrid& Gr) {
         Gr.GetMouseActions()->SetDisjunctRowSelect(true);
         for (int r = 1; r < Gr.GetRowCount(); r += 2) Gr.SetRowSelect(r, true);
         Gr.RemoveSelectedRows();
       },
       All, "r2 r4 r7 r10"},
      {"sorted while rows are hidden", Filter("!r1*"), [](TAdvStringGrid& Gr) { Gr.SortByColumn(1); }, FilterOff,
       nullptr},
      // r9 moved to the top, past the hidden r4 and r7; r2 moved down onto r5, past r4.
      {"shown rows moved across hidden ones", [](TAdvStringGrid& Gr) { Gr.HideRowList({4, 7}); },
       [](TAdvStringGrid& Gr) {
         Gr.MoveRow(7, 1);
         Gr.MoveRow(3, 5);
       },
       All, "r1 r4 r2 r7 r10"},
      {"everything removed", Filter("!r1*"), [](TAdvStringGrid& Gr) { Gr.RemoveRows(1, Gr.GetRowCount() - 2); }, All, "r1 r10"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    SetUp();
    G->SetFixedRows(1);
    G->GetShowModified()->SetEnabled(true);
    for (int r : {1, 2, 4, 7, 10}) G->SetRowModified(r, true);
    C.Hide(*G);
    ASSERT_GT(G->NumHiddenRows(), 0);
    C.Meanwhile(*G);
    C.Show(*G);
    EXPECT_EQ(G->NumHiddenRows(), 0);
    std::vector<std::string> Marked, Want;
    for (int r = 1; r < G->GetRowCount(); ++r)
      if (G->GetRowModified(r)) Marked.push_back(G->GetCells(1, r));
    if (C.Marked) {
      std::string M;
      for (const std::string& T : Marked) M += (M.empty() ? "" : " ") + T;
      EXPECT_EQ(M, C.Marked);
    } else {
      // Sorted: the same rows, in their new order.
      std::sort(Marked.begin(), Marked.end());
      EXPECT_EQ(Marked, (std::vector<std::string>{"r1", "r10", "r2", "r4", "r7"}));
    }
    for (int r = G->GetRowCount(); r < G->GetRowCount() + 4; ++r) EXPECT_FALSE(G->GetRowModified(r));
  }
}

TEST_F(RowsTest, ClearVariants) {
  G->SetColors(2, 3, clRed);
  G->SetCells(3, 2, "x");
  G->ClearRows(3, 1);
  EXPECT_EQ(G->GetCells(1, 3), "");
  EXPECT_FALSE(G->HasCellProperties(2, 3));
  EXPECT_EQ(G->GetCells(1, 4), "r4");
  G->ClearCols(3, 1);
  EXPECT_EQ(G->GetCells(3, 2), "");
  EXPECT_EQ(G->GetCells(1, 2), "r2");
  G->SetCells(0, 5, "fixed");
  G->ClearNormalCells();
  EXPECT_EQ(G->GetCells(0, 5), "fixed");
  EXPECT_EQ(G->GetCells(1, 5), "");
  G->SetCells(1, 2, "again");
  G->HideRow(2);
  G->SetLookupText("ab");
  G->ClearAll();
  EXPECT_EQ(G->GetCells(0, 5), "");
  EXPECT_EQ(G->GetLookupText(), "");
  // The hidden row is gone too: switching hiding off brings nothing back.
  G->UnHideAllRows();
  EXPECT_EQ(G->GetRowCount(), 10);
  for (int r = 0; r < 10; ++r) EXPECT_EQ(G->GetCells(1, r), "");
}

TEST_F(RowsTest, ScratchRowClearingNeverFreesSharedProperties) {
  TCellProperties* P = G->GetCellProperties(1, 2);
  P->SetBrushColor(clLime);
  // The sort's scratch row shares the properties object of a real row.
  G->SetRawObject(1, 9, P);
  G->SetClearingScratchRows(true);
  G->ClearCellRange(0, 9, 3, 9);
  G->SetClearingScratchRows(false);
  EXPECT_EQ(G->GetRawObject(1, 9), nullptr);
  EXPECT_EQ(G->GetRawObject(1, 2), P);
  EXPECT_EQ(G->GetColors(1, 2), clLime);
}

TEST_F(RowsTest, ColumnInsertionAndRemovalMoveCellsAndWidths) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) G->SetCells(c, r, std::string(1, char('a' + c)) + std::to_string(r));
  G->SetColWidths(2, 90);
  G->InsertCols(1, 2);
  EXPECT_EQ(G->GetColCount(), 6);
  EXPECT_EQ(G->GetCells(0, 0), "a0");
  EXPECT_EQ(G->GetCells(1, 0), "");
  EXPECT_EQ(G->GetCells(3, 2), "b2");
  EXPECT_EQ(G->GetColWidths(4), 90);
  EXPECT_EQ(G->GetColWidths(1), G->GetDefaultColWidth());
  G->SetColors(3, 1, clRed);
  G->RemoveCols(2, 2);
  EXPECT_EQ(G->GetColCount(), 4);
  EXPECT_EQ(G->GetCells(2, 1), "c1");
  EXPECT_EQ(G->GetColWidths(2), 90);
  EXPECT_FALSE(G->HasCellProperties(2, 1));
  for (int c = 0; c < 512; ++c) EXPECT_FALSE(G->IsHiddenColumn(c));
  EXPECT_EQ(G->MapRealToDisplayCol(600), 600);
}

TEST_F(RowsTest, MergeAndSplitColumnRuns) {
  const char* T[] = {"a", "a", "b", "b", "b", "c", "d", "d", "x", "y"};
  for (int r = 1; r < 11; ++r) G->SetCells(2, r, T[r - 1]);
  G->MergeColumnCells(2, true);
  EXPECT_EQ(G->GetCellSpan(2, 1), (TPoint{0, 1}));
  EXPECT_EQ(G->GetCellSpan(2, 3), (TPoint{0, 2}));
  EXPECT_EQ(G->GetBaseCell(2, 5), (TPoint{2, 3}));
  EXPECT_EQ(G->GetCellSpan(2, 6), (TPoint{0, 0}));
  // Without equal-text-only, equal texts merge only inside areas the rows already share.
  G->SetCells(3, 1, "s");
  G->SetCells(3, 2, "s");
  G->SetCells(3, 3, "s");
  G->MergeColumnCells(3, false);
  EXPECT_EQ(G->GetCellSpan(3, 1), (TPoint{0, 1}));
  EXPECT_EQ(G->GetCellSpan(3, 3), (TPoint{0, 0}));
  G->SplitColumnCells(2);
  EXPECT_EQ(G->GetCellSpan(2, 3), (TPoint{0, 0}));
  EXPECT_TRUE(G->IsBaseCell(2, 5));
}

TEST_F(RowsTest, HiddenRowMappingsBothWays) {
  G->HideRows(2, 3);
  EXPECT_EQ(G->MapRealToDisplayRow(5), 3);
  EXPECT_EQ(G->MapDisplayToRealRow(2), 4);
  EXPECT_EQ(G->MapDisplayToRealRow(1), 1);
  EXPECT_EQ(G->GetRowCount(), 9);
  EXPECT_EQ(G->GetHiddenRowCount(), 2);
  for (int d = 0; d < G->GetRowCount(); ++d) EXPECT_EQ(G->MapRealToDisplayRow(G->MapDisplayToRealRow(d)), d);
  EXPECT_EQ(G->GetCellByRealRow(1, 3), "r3");
  EXPECT_EQ(G->GetCellByRealRow(1, 5), "r5");
  G->OnGetDisplText = [](TObject*, Integer, Integer, std::string& V) { V = "<" + V + ">"; };
  EXPECT_EQ(G->GetCellByRealRow(1, 2), "<r2>");
  G->OnGetDisplText = nullptr;
  ASSERT_NE(G->GetHiddenRowCells(3), nullptr);
  EXPECT_EQ(G->GetHiddenRowCells(3)->Get(1), "r3");
  EXPECT_EQ(G->GetHiddenRowCells(4), nullptr);

  // Numbers are read by real row, hidden rows included.
  G->UnHideAllRows();
  for (int r = 1; r < 11; ++r) G->SetCells(2, r, std::to_string(r) + ".5");
  G->HideRows(2, 3);
  EXPECT_DOUBLE_EQ(G->GetFloatByRealRow(2, 3), 3.5);
  EXPECT_DOUBLE_EQ(G->GetFloatByRealRow(2, 5), 5.5);
  EXPECT_DOUBLE_EQ(G->GetFloatByRealRow(2, 1), 1.5);
}

TEST_F(RowsTest, HideThenUnHideRestoresTextsPropertiesAndHeights) {
  G->SetRowHeights(5, 33);
  G->SetColors(2, 6, clYellow);
  G->HideRows(4, 6);
  EXPECT_EQ(Rows(), "r1 r2 r3 r7 r8 r9 r10");
  G->UnHideRows(4, 6);
  EXPECT_EQ(Rows(), "r1 r2 r3 r4 r5 r6 r7 r8 r9 r10");
  EXPECT_EQ(G->GetRowHeights(5), 33);
  EXPECT_EQ(G->GetColors(2, 6), clYellow);
  EXPECT_EQ(G->GetRowCount(), 11);
  // Showing a range whose first row is shown changes nothing.
  G->HideRow(5);
  G->UnHideRows(4, 6);
  EXPECT_EQ(G->GetHiddenRowCount(), 1);
  // A range that holds hidden rows already keeps the store in ascending order.
  G->HideRows(3, 7);
  EXPECT_EQ(HiddenIdx(), (std::vector<int>{3, 4, 5, 6, 7}));
  G->UnHideAllRows();
  G->HideRow(0);
  G->HideRow(10);
  G->UnHideAllRows();
  EXPECT_EQ(G->GetCells(1, 10), "r10");
  EXPECT_EQ(Rows(), "r1 r2 r3 r4 r5 r6 r7 r8 r9 r10");
}

TEST_F(RowsTest, HideRowListHidesInOnePass) {
  G->SetRowHeights(4, 50);
  G->HideRowList({2, 5, 9, 5});
  EXPECT_EQ(Rows(), "r1 r3 r4 r6 r7 r8 r10");
  EXPECT_EQ(G->GetRowHeights(3), 50);
  EXPECT_EQ(HiddenIdx(), (std::vector<int>{2, 5, 9}));
  G->UnHideAllRows();
  EXPECT_EQ(Rows(), "r1 r2 r3 r4 r5 r6 r7 r8 r9 r10");
  EXPECT_EQ(G->GetRowHeights(4), 50);
}

// Hidden rows stay in the storage: edits of displayed rows made while others are hidden (texts,
// heights, swaps, insertions, modified marks) land on the rows shown, and each hidden row comes
// back with its own data and height.
TEST_F(RowsTest, EditsWhileRowsAreHiddenLandOnTheShownRows) {
  G->GetShowModified()->SetEnabled(true);
  G->SetRowHeights(3, 45);
  G->HideRowList({2, 3, 6});
  EXPECT_EQ(Rows(), "r1 r4 r5 r7 r8 r9 r10");
  G->SetCells(1, 3, "r5*");
  G->SetRowHeights(4, 31);
  G->SwapRows(1, 2);
  G->InsertRows(3, 1);
  G->SetCells(1, 3, "new");
  G->SetRowModified(3, true);
  EXPECT_EQ(Rows(), "r4 r1 new r5* r7 r8 r9 r10");
  EXPECT_EQ(G->RowOffset(6) - G->RowOffset(5), 31);  // r7's height
  EXPECT_EQ(G->GetHiddenRowCells(6), nullptr);
  EXPECT_EQ(HiddenIdx(), (std::vector<int>{2, 3, 7}));
  G->UnHideAllRows();
  EXPECT_EQ(Rows(), "r4 r2 r3 r1 new r5* r6 r7 r8 r9 r10");
  EXPECT_EQ(G->GetRowHeights(3), 45);
  EXPECT_EQ(G->GetRowHeights(8), 31);
  EXPECT_TRUE(G->GetRowModified(5));
  EXPECT_FALSE(G->GetRowModified(4));
}

TEST_F(RowsTest, SaveRange) {
  G->SetFixedCols(1);
  G->SetFixedRightCols(1);
  G->SetFixedFooters(2);
  struct {
    bool Fixed;
    int Vals[6];
  } Cases[] = {{true, {0, 0, 3, 10, 4, 11}}, {false, {1, 1, 2, 8, 2, 8}}};
  for (auto& C : Cases) {
    G->SetSaveFixedCells(C.Fixed);
    const int Got[6] = {G->SaveFirstCol(), G->SaveFirstRow(), G->SaveLastCol(),
                        G->SaveLastRow(),  G->SaveColCount(), G->SaveRowCount()};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Got[i], C.Vals[i]) << C.Fixed << " " << i;
  }
}

TEST_F(RowsTest, SwapsAndMovesCarryTheRowData) {
  G->SetRowColor(2, clRed);
  G->SetRowHeights(2, 44);
  G->SwapRows(2, 9);
  EXPECT_EQ(G->GetCells(1, 9), "r2");
  EXPECT_EQ(G->GetColors(2, 9), clRed);
  EXPECT_EQ(G->GetRowHeights(9), 44);
  EXPECT_EQ(G->GetColors(2, 2), clNone);
  EXPECT_EQ(G->GetRowHeights(2), G->GetDefaultRowHeight());
  G->SortCurrentRow = 9;
  G->SwapRows(9, 1);
  EXPECT_EQ(G->SortCurrentRow, 1);
  // With a single sort column only that column's cell changes places.
  G->GetSortSettings()->SetSingleColumn(true);
  G->GetSortSettings()->SetColumn(1);
  G->SetCells(2, 3, "stay");
  G->SwapRows(3, 4);
  EXPECT_EQ(G->GetCells(1, 3), "r4");
  EXPECT_EQ(G->GetCells(2, 3), "stay");
}

TEST_F(RowsTest, CurrentRowAndSelectionHiding) {
  std::vector<std::pair<int, int>> Updates;
  G->OnRowUpdate = [&](TObject*, Integer Old, Integer New) { Updates.push_back({Old, New}); };
  G->SetRow(4);
  G->SetRow(4);
  ASSERT_EQ(Updates.size(), 1u);
  EXPECT_EQ(Updates[0].second, 4);
  // Removing rows above the current row keeps its index.
  G->RemoveRows(1, 2);
  EXPECT_EQ(G->GetRow(), 4);
  // Removing the last rows moves it to the last normal row.
  G->SetRow(8);
  G->RemoveRows(7, 2);
  EXPECT_EQ(G->GetRow(), 6);
  // A selection saved before rows went away is clamped, or replaced by the first normal cell.
  G->SetSelection({1, 3, 3, 6});
  G->HideSelection();
  EXPECT_TRUE(G->GetSelectionHidden());
  G->RemoveRowsSimple(5, 2);
  G->UnHideSelection();
  EXPECT_EQ(G->GetSelection(), (TGridRect{1, 3, 3, 4}));
  G->SetSelection({2, 4, 2, 4});
  G->HideSelection();
  G->RemoveRows(2, 4);
  G->UnHideSelection();
  EXPECT_EQ(G->GetSelection(), (TGridRect{1, 1, 1, 1}));
}

TEST_F(RowsTest, WideCellsAndDeleteRowRange) {
  G->SetCells(2, 2, "|\\00410042");
  EXPECT_TRUE(G->IsWideCell(2, 2));
  EXPECT_FALSE(G->IsWideCell(1, 2));
  G->SetColors(2, 4, clRed);
  G->DeleteRowRange(3, 2);
  EXPECT_EQ(Rows(), "r1 r2 r5 r6 r7 r8 r9 r10");
  EXPECT_EQ(G->GetColors(2, 3), clNone);
}

// With a window: a properties object repaints the cell that holds it now, not the one it was
// made in.
TEST(RowsWindowTest, PropertiesRepaintWhereTheirRowWent) {
  ResetApplication();
  auto* Form = new TForm(Application);
  Form->SetBounds(0, 0, 500, 400);
  auto* G = new TAdvStringGrid(Form);
  G->SetParent(Form);
  G->SetBounds(0, 0, 480, 380);
  Form->Show();
  Application->ProcessMessages();
  TCellProperties* P = G->GetCellProperties(2, 2);
  G->InsertRows(1, 3);
  P->SetBrushColor(clRed);
  EXPECT_EQ(P->OwnerRow, 5);
  EXPECT_EQ(G->GetColors(2, 5), clRed);
  G->SwapRows(5, 1);
  P->SetWordWrap(false);
  EXPECT_EQ(P->OwnerRow, 1);
  // The last column takes the rest of the client width when stretched.
  G->GetColumnSize()->SetStretch(true);
  G->ApplyColumnStretch(-1);
  int Others = 0;
  for (int c = 0; c < G->GetColCount() - 1; ++c) Others += G->GetColWidths(c);
  EXPECT_EQ(G->GetColWidths(G->GetColCount() - 1), G->GetClientWidth() - Others - 1);
  EXPECT_THROW(G->ApplyColumnStretch(G->GetColCount()), EAdvGridError);
  ResetApplication();
}

}  // namespace
