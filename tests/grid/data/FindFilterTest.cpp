// Finding cells (scan order in both directions, the options, selecting, progress) and
// filtering rows (the verdict of the conditions, hiding and showing rows with nodes around).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "grid/AdvGrid.h"
#include "grid/AdvUtil.h"
#include "platform/framework/Forms.h"

namespace {

using Cell = std::pair<int, int>;

// Records the progress hook and the footer recalculations.
class TRecordingGrid : public TAdvStringGrid {
 public:
  using TAdvStringGrid::TAdvStringGrid;
  // Both overrides just record their arguments, without calling the inherited method, so a test
  // can compare the exact sequence of calls.
  void ReportProgress(Integer Stage, Integer Position) override { Progress.push_back({Stage, Position}); }
  void RecalcFooter(Integer Col) override { Recalcs.push_back(Col); }
  std::vector<std::pair<int, int>> Progress;
  std::vector<int> Recalcs;
};

// Gives each test a shown grid of 4 columns and 5 rows whose column 0 and row 0 are fixed. The
// form is created with Application as its owner and the grid with the form, so the tests delete
// neither; ResetApplication ends each test.
class FindFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApplication();
    Form = new TForm(Application);
    Form->SetBounds(0, 0, 500, 400);
    G = new TRecordingGrid(Form);
    G->SetParent(Form);
    G->SetBounds(0, 0, 480, 380);
    G->SetColCount(4);
    G->SetRowCount(5);
    Form->Show();
    Application->ProcessMessages();
  }
  void TearDown() override { ResetApplication(); }
  // Every find from (-1, -1) on, each continuing from the last, until nothing is found.
  std::vector<Cell> FindAll(const std::string& Text, TFindOptions Options) {
    std::vector<Cell> Out;
    TPoint At{-1, -1}, Found;
    // The limit of 50 ends the loop even if a find keeps answering the same cell; the result then
    // differs from the expected list instead of the test hanging.
    for (int i = 0; i < 50; ++i) {
      G->FindCell(At, Text, Found, Options);
      if (Found.X < 0) break;
      Out.push_back({Found.X, Found.Y});
      // The start cell itself is not tested again, so passing the last match back in moves on to
      // the next one.
      At = Found;
    }
    return Out;
  }
  // The default start (-1, -1) lies outside the grid and means a fresh search: from the first cell
  // forwards, or from the last one with fdBackward. A negative X in the answer means nothing was
  // found.
  TPoint Find(const std::string& Text, TFindOptions Options, TPoint Start = {-1, -1}) {
    TPoint Found;
    G->FindCell(Start, Text, Found, Options);
    return Found;
  }
  TForm* Form = nullptr;
  TRecordingGrid* G = nullptr;
};

TEST_F(FindFilterTest, ScanOrderInEachDirectionWithoutWrapping) {
  // Normal cells are columns 1..3, rows 1..4; x marks four of them.
  for (Cell C : std::vector<Cell>{{1, 3}, {2, 1}, {2, 4}, {3, 2}}) G->SetCells(C.first, C.second, "x");
  G->SetCells(0, 2, "x");  // fixed: never found without fdFixedCells
  struct Case {
    const char* Name;
    TFindOptions Options;
    std::vector<Cell> Order;
  };
  // By default the scan runs down a column before it goes to the next, so (1, 3) comes before (2,
  // 1). With fdRowByRow it runs along a row first, which puts (2, 1) ahead. fdBackward reverses
  // either order exactly.
  const Case Cases[] = {
      {"columns forwards", {}, {{1, 3}, {2, 1}, {2, 4}, {3, 2}}},
      {"rows forwards", {fdRowByRow}, {{2, 1}, {3, 2}, {1, 3}, {2, 4}}},
      {"columns backwards", {fdBackward}, {{3, 2}, {2, 4}, {2, 1}, {1, 3}}},
      {"rows backwards", {fdRowByRow, fdBackward}, {{2, 4}, {1, 3}, {3, 2}, {2, 1}}},
      {"fixed cells too", {fdFixedCells}, {{0, 2}, {1, 3}, {2, 1}, {2, 4}, {3, 2}}},
  };
  for (const Case& C : Cases) EXPECT_EQ(FindAll("x", C.Options), C.Order) << C.Name;
  // After the last match a further find finds nothing; it does not wrap to the first cell.
  EXPECT_EQ(Find("x", {}, {3, 2}).X, -1);
  // The last order in the table also ends at (3, 2), and the failed finds after it do not reset
  // the remembered cell.
  EXPECT_EQ(G->GetLastFoundCell(), (TPoint{3, 2}));
}

TEST_F(FindFilterTest, MatchOptions) {
  struct Case {
    const char* Name;
    std::string Cell, Find;
    TFindOptions Options;
    bool Match;
  };
  // Without options the text may stand anywhere in the cell and case is ignored. Tags count as
  // text unless stripped: "<b>a</b>b" contains "ab" only once the tags are gone. With fdCondition
  // the find text is read as a filter condition, so ">10" compares 15 as a number.
  const Case Cases[] = {
      {"contains", "cab", "ab", {}, true},
      {"any case", "CAB", "ab", {}, true},
      {"with case", "CAB", "ab", {fdCaseSensitive}, false},
      {"at start", "abc", "ab", {fdAtStart}, true},
      {"not at start", "cab", "ab", {fdAtStart}, false},
      {"whole cell", "ab", "AB", {fdWholeCell}, true},
      {"whole cell longer", "abc", "ab", {fdWholeCell}, false},
      {"whole cell with case", "Ab", "ab", {fdWholeCell, fdCaseSensitive}, false},
      {"tags stay", "<b>a</b>b", "ab", {}, false},
      {"tags stripped", "<b>a</b>b", "ab", {fdStripHTML}, true},
      {"condition", "15", ">10", {fdCondition}, true},
      {"condition fails", "5", ">10", {fdCondition}, false},
      {"wildcard condition", "alpha", "a*a", {fdCondition}, true},
      {"empty find text", "abc", "", {}, false},
  };
  for (const Case& C : Cases) {
    // Each case overwrites the same cell and the other normal cells stay empty, so a match can
    // only be at (2, 2).
    G->SetCells(2, 2, C.Cell);
    const TPoint F = Find(C.Find, C.Options);
    EXPECT_EQ(F.X >= 0, C.Match) << C.Name;
    if (C.Match) {
      EXPECT_EQ(F, (TPoint{2, 2})) << C.Name;
    }
  }
}

TEST_F(FindFilterTest, TwoQuotesFindTheNextEmptyCell) {
  // Filling the normal cells first leaves (2, 3) as the sole empty one. The fixed cells are empty
  // too, but are not searched without fdFixedCells.
  for (int c = 1; c < 4; ++c)
    for (int r = 1; r < 5; ++r) G->SetCells(c, r, "v");
  G->SetCells(2, 3, "");
  EXPECT_EQ(Find("\"\"", {}), (TPoint{2, 3}));
  EXPECT_EQ(Find("\"\"", {}, {2, 3}).X, -1);
}

TEST_F(FindFilterTest, FootersAndRightFixedColumnsAreLeftOutUnlessFixedCellsAreSearched) {
  G->SetColCount(5);
  G->SetRowCount(6);
  // With 5 columns and 6 rows this makes column 4 a fixed column and, with the footer, row 5 a
  // fixed row, so both "edge" cells lie outside the normal area.
  G->SetFixedRightCols(1);
  G->SetFixedFooters(1);
  G->SetCells(4, 2, "edge");
  G->SetCells(2, 5, "edge");
  EXPECT_EQ(Find("edge", {}).X, -1);
  EXPECT_EQ(FindAll("edge", {fdFixedCells}), (std::vector<Cell>{{2, 5}, {4, 2}}));
}

TEST_F(FindFilterTest, RestrictionsToTheCurrentRowColumnAndSearchColumn) {
  for (int c = 1; c < 4; ++c)
    for (int r = 1; r < 5; ++r) G->SetCells(c, r, "k");
  // The current cell (2, 3) supplies the row and column for fdCurrentRow and fdCurrentCol.
  G->SetCol(2);
  G->SetRow(3);
  EXPECT_EQ(FindAll("k", {fdCurrentRow}), (std::vector<Cell>{{1, 3}, {2, 3}, {3, 3}}));
  EXPECT_EQ(FindAll("k", {fdCurrentCol}), (std::vector<Cell>{{2, 1}, {2, 2}, {2, 3}, {2, 4}}));
  // Find next along the restricted axis moves on (it does not answer the start cell again).
  EXPECT_EQ(FindAll("k", {fdCurrentCol, fdRowByRow}), (std::vector<Cell>{{2, 1}, {2, 2}, {2, 3}, {2, 4}}));
  EXPECT_EQ(FindAll("k", {fdCurrentRow, fdRowByRow, fdBackward}), (std::vector<Cell>{{3, 3}, {2, 3}, {1, 3}}));
  EXPECT_EQ(FindAll("k", {fdCurrentRow, fdBackward}), (std::vector<Cell>{{3, 3}, {2, 3}, {1, 3}}));
  // Column 3 differs from the current column 2, which shows that fdSearchColumn follows this
  // setting and not the current cell.
  G->SetFindSearchColumn(3);
  EXPECT_EQ(FindAll("k", {fdSearchColumn, fdRowByRow}), (std::vector<Cell>{{3, 1}, {3, 2}, {3, 3}, {3, 4}}));
  // The search row stays 0 (a fixed row) unless something sets it.
  EXPECT_EQ(Find("k", {fdSearchRow}).X, -1);
}

TEST_F(FindFilterTest, SelectMovesTheCurrentCellOrTheDisjunctRowSelection) {
  G->SetCells(3, 4, "target");
  int Updates = 0;
  G->OnRowUpdate = [&](TObject*, Integer, Integer NewRow) {
    ++Updates;
    EXPECT_EQ(NewRow, 4);
  };
  EXPECT_EQ(Find("target", {}), (TPoint{3, 4}));
  EXPECT_EQ(G->GetRow(), 1);  // without fdSelect nothing moves
  Find("target", {fdSelect});
  EXPECT_EQ(G->GetCol(), 3);
  EXPECT_EQ(G->GetRow(), 4);
  EXPECT_EQ(Updates, 1);
  // The handler expects row 4 and refers to a local counter, so it has to go before SetRow(1)
  // below and before the grid outlives this function.
  G->OnRowUpdate = nullptr;
  // Nothing found: the current cell stays.
  Find("absent", {fdSelect});
  EXPECT_EQ(G->GetRow(), 4);
  G->SetRow(1);
  // In this mode the find replaces the row selection: row 2 loses it, row 4 gets it, and the
  // current row stays at 1.
  G->GetMouseActions()->SetDisjunctRowSelect(true);
  G->SetRowSelect(2, true);
  Find("target", {fdSelect});
  EXPECT_FALSE(G->GetRowSelect(2));
  EXPECT_TRUE(G->GetRowSelect(4));
  EXPECT_EQ(G->GetRow(), 1);
}

TEST_F(FindFilterTest, ProgressStagesOfAFind) {
  G->SetCells(1, 2, "hit");
  G->Progress.clear();
  Find("hit", {});
  // Start, one step per tested cell (column 1: rows 1 and 2), found.
  EXPECT_EQ(G->Progress, (std::vector<std::pair<int, int>>{{0, -1}, {1, 1}, {1, 2}, {4, -1}}));
  G->Progress.clear();
  // (3, 4) is the last normal cell, so no cell is left to test: the start stage is followed
  // directly by stage 2, nothing found, with no step in between.
  Find("hit", {}, {3, 4});
  EXPECT_EQ(G->Progress, (std::vector<std::pair<int, int>>{{0, -1}, {2, -1}}));
}

TEST_F(FindFilterTest, WideSearchComparesTheDecodedText) {
  G->SetWideCells(2, 3, u"Stra\u00DFe \u0416ук");
  TPoint Found;
  // The narrow text is left empty because the flag makes the last argument the one searched for.
  // The cell is stored encoded, so it has to be decoded before its Cyrillic letters can match
  // regardless of case.
  G->SearchCells({-1, -1}, "", Found, {}, true, u"\u0436УК");
  EXPECT_EQ(Found, (TPoint{2, 3}));
  G->SearchCells({-1, -1}, "", Found, {fdCaseSensitive}, true, u"\u0436УК");
  EXPECT_EQ(Found.X, -1);
}

// ---- Filter ----

TEST_F(FindFilterTest, ConditionsJoinByTheirOperations) {
  // Column 1 feeds condition A (= a*), column 2 condition B (= b*).
  struct Case {
    const char* Name;
    TFilterOperation OpA, OpB;
    std::string C1, C2;
    bool Pass;
  };
  // The conditions are evaluated in order, each joined to the result so far by its own operation.
  // The result starts as true, so a first foAND gives its own verdict. foNONE discards what came
  // before: A false, then B true, passes. foSHORT ends with a failure as soon as its condition
  // fails, so the first case fails although B alone would pass.
  const Case Cases[] = {
      {"short fails at once", foSHORT, foOR, "x", "b1", false},
      {"short then or", foSHORT, foOR, "a1", "x", true},
      {"and first starts true", foAND, foNONE, "a1", "x", false},
      {"and alone", foAND, foAND, "a1", "b1", true},
      {"and", foAND, foAND, "a1", "x", false},
      {"xor both", foAND, foXOR, "a1", "b1", false},
      {"xor one", foAND, foXOR, "x", "b1", true},
      {"xor other", foAND, foXOR, "a1", "x", true},
      {"or", foNONE, foOR, "x", "b1", true},
      {"none replaces", foAND, foNONE, "x", "b1", true},
  };
  for (const Case& C : Cases) {
    // Add appends to the filter, so the conditions of the previous case have to be removed first.
    G->GetFilter()->Clear();
    TFilterData* A = G->GetFilter()->Add();
    A->SetColumn(1);
    A->SetCondition("a*");
    A->SetOperation(C.OpA);
    TFilterData* B = G->GetFilter()->Add();
    B->SetColumn(2);
    B->SetCondition("b*");
    B->SetOperation(C.OpB);
    G->SetCells(1, 1, C.C1);
    G->SetCells(2, 1, C.C2);
    EXPECT_EQ(G->MatchFilter(1), C.Pass) << C.Name;
  }
  G->GetFilter()->Clear();
  EXPECT_TRUE(G->MatchFilter(1));  // an empty filter passes every row
}

TEST_F(FindFilterTest, TheTextTestedComesFromDataPrefixSuffixAndWideMarker) {
  // The handler makes displayed and stored text differ in column 1, so a case passes only if its
  // Data setting reads the right one: "shown_12" for fcVirtual, "12" for fcNormal.
  G->OnGetDisplText = [](TObject*, Integer ACol, Integer, std::string& V) {
    if (ACol == 1) V = "shown_" + V;
  };
  struct Case {
    const char* Name;
    std::string Cell, Condition, Prefix, Suffix;
    TFilterCells Data;
    bool Pass;
  };
  // A prefix is removed only at the start and a suffix only at the end. Removal comes before the
  // comparison: "$12" becomes 12, which is greater than 10 as a number.
  const Case Cases[] = {
      {"display text", "12", "shown_12", "", "", fcVirtual, true},
      {"stored text", "12", "12", "", "", fcNormal, true},
      {"stripped", "<b>12</b>", "12", "", "", fcNormal, false},
      {"prefix removed", "$12", "12", "$", "", fcNormal, true},
      {"prefix further on stays", "1$2", "1$2", "$", "", fcNormal, true},
      {"suffix removed", "12kg", "12", "", "kg", fcNormal, true},
      {"suffix not at the end stays", "12kg5", "12kg5", "", "kg", fcNormal, true},
      {"wide text decoded", EncodeWideCellText(u"\u00E9t\u00E9"), "\u00E9t\u00E9", "", "", fcNormal, true},
      {"marker further on is plain text", "a|\\bc", "a*c", "", "", fcNormal, true},
      {"number compare", "$12", ">10", "$", "", fcNormal, true},
  };
  for (const Case& C : Cases) {
    G->GetFilter()->Clear();
    TFilterData* F = G->GetFilter()->Add();
    F->SetColumn(1);
    F->SetCondition(C.Condition);
    F->SetPrefix(C.Prefix);
    F->SetSuffix(C.Suffix);
    F->SetData(C.Data);
    G->SetCells(1, 2, C.Cell);
    EXPECT_EQ(G->MatchFilter(2), C.Pass) << C.Name;
  }
  G->GetFilter()->Clear();
  TFilterData* F = G->GetFilter()->Add();
  F->SetColumn(1);
  // This setting strips the display text, not the stored one: "shown_<b>12</b>" becomes
  // "shown_12".
  F->SetData(fcStripHTML);
  F->SetCondition("shown_12");
  G->SetCells(1, 2, "<b>12</b>");
  EXPECT_TRUE(G->MatchFilter(2));
}

TEST_F(FindFilterTest, FilterDataAssignCopiesItsSettings) {
  TFilterData* A = G->GetFilter()->Add();
  A->SetColumn(3);
  A->SetCondition("x*");
  A->SetCaseSensitive(false);
  A->SetData(fcCalculated);
  A->SetPrefix("<");
  A->SetSuffix(">");
  A->SetOperation(foXOR);
  TFilterData* B = G->GetFilter()->Add();
  // A new condition is case-sensitive, so the false read after Assign must have come from A.
  EXPECT_TRUE(B->GetCaseSensitive());
  B->Assign(A);
  EXPECT_EQ(B->GetColumn(), 3);
  EXPECT_EQ(B->GetCondition(), "x*");
  EXPECT_FALSE(B->GetCaseSensitive());
  EXPECT_EQ(B->GetData(), fcCalculated);
  EXPECT_EQ(B->GetPrefix(), "<");
  EXPECT_EQ(B->GetSuffix(), ">");
  EXPECT_EQ(B->GetOperation(), foXOR);
  EXPECT_EQ(G->GetFilter()->GetGrid(), G);
}

// Real rows 1..12 hold r1..r12 in column 1; a node at row 2 holds rows 2..4.
class FilterRowsTest : public FindFilterTest {
 protected:
  void SetUp() override {
    FindFilterTest::SetUp();
    G->SetRowCount(13);
    for (int r = 1; r < 13; ++r) G->SetCells(1, r, "r" + std::to_string(r));
  }
  // Reads the rows as displayed. Hidden rows leave the row count and the numbering, so the string
  // lists just the visible records.
  std::string Shown() {
    std::string S;
    for (int r = 1; r < G->GetRowCount(); ++r) S += G->GetCells(1, r) + " ";
    return S;
  }
  // Replaces the filter by one condition on column 1 without applying it; rows are hidden once
  // SetFilterActive(true) is called.
  void Keep(const std::string& Condition) {
    G->GetFilter()->Clear();
    TFilterData* F = G->GetFilter()->Add();
    F->SetColumn(1);
    F->SetCondition(Condition);
  }
};

TEST_F(FilterRowsTest, FilterOnHidesFailingRowsAndOffShowsThemAll) {
  // The rows r1, r10, r11 and r12 match r1* and so fail the negated condition, which makes the
  // four hidden rows counted below.
  Keep("!r1*");
  std::vector<short> Progress;
  G->OnFilterProgress = [&](TObject*, short P) { Progress.push_back(P); };
  G->SetFixedRows(1);
  G->SetFilterActive(true);
  EXPECT_EQ(Shown(), "r2 r3 r4 r5 r6 r7 r8 r9 ");
  EXPECT_EQ(G->NumHiddenRows(), 4);
  ASSERT_EQ(Progress.size(), 13u);
  // Percentages are whole numbers: 100 * 1 / 12 is 8.33, reported as 8.
  EXPECT_EQ(Progress[0], 8);    // 1 of 12 rows
  EXPECT_EQ(Progress[5], 50);   // 6 of 12
  EXPECT_EQ(Progress[11], 100);
  EXPECT_EQ(Progress[12], 100);  // and once more at the end
  EXPECT_EQ(G->Recalcs, (std::vector<int>{-1}));
  // The same value again only recalculates the footers.
  G->SetFilterActive(true);
  EXPECT_EQ(G->Recalcs, (std::vector<int>{-1, -1}));
  EXPECT_EQ(G->NumHiddenRows(), 4);
  G->SetFilterActive(false);
  EXPECT_EQ(Shown(), "r1 r2 r3 r4 r5 r6 r7 r8 r9 r10 r11 r12 ");
  EXPECT_EQ(G->GetFixedRows(), 1);
  EXPECT_EQ(G->Recalcs.size(), 3u);
}

TEST_F(FilterRowsTest, NoFailingRowHidesNothingAndStillReportsCompletion) {
  Keep("r*");
  std::vector<short> Progress;
  G->OnFilterProgress = [&](TObject*, short P) { Progress.push_back(P); };
  G->SetFilterActive(true);
  EXPECT_EQ(G->NumHiddenRows(), 0);
  // Calling back() on an empty vector is undefined, so the test has to stop here if nothing was
  // reported.
  ASSERT_FALSE(Progress.empty());
  EXPECT_EQ(Progress.back(), 100);
}

TEST_F(FilterRowsTest, ContractedNodesDoNotShiftTheRowsTheFilterHides) {
  G->AddNode(2, 3);
  // Contracting hides real rows 3 and 4, so from there on the displayed row numbers are two less
  // than the real ones.
  G->ContractNode(2);
  ASSERT_EQ(Shown(), "r1 r2 r5 r6 r7 r8 r9 r10 r11 r12 ");
  Keep("!r6");
  G->SetFilterActive(true);
  // Displayed row 4 is real row 6: that one goes, not real row 4 of the contracted node.
  EXPECT_EQ(Shown(), "r1 r2 r5 r7 r8 r9 r10 r11 r12 ");
  // IsHiddenRow takes the real row number, not the displayed one.
  EXPECT_TRUE(G->IsHiddenRow(6));
  // Switching the filter off brings back every row, including r3 and r4, which the contracted node
  // had hidden.
  G->SetFilterActive(false);
  EXPECT_EQ(Shown(), "r1 r2 r3 r4 r5 r6 r7 r8 r9 r10 r11 r12 ");
}

TEST_F(FilterRowsTest, FooterRowsAreNotFiltered) {
  // The footer takes the last row, so r12 stays although it does not match "r1"; without a
  // wildcard the whole text has to be equal.
  G->SetFixedFooters(1);
  Keep("r1");
  G->SetFilterActive(true);
  EXPECT_EQ(Shown(), "r1 r12 ");
}

}  // namespace

TEST_F(FindFilterTest, WithoutADisplayHandlerTheStoredTextIsTestedAndMergedCellsReadTheirBase) {
  TFilterData* F = G->GetFilter()->Add();
  F->SetColumn(1);
  F->SetCondition("base");
  G->SetCells(1, 2, "base");
  G->SetCells(1, 3, "other");
  EXPECT_TRUE(G->MatchFilter(2));
  EXPECT_FALSE(G->MatchFilter(3));
  // The arguments are column, row, width and height, so the area covers rows 2 and 3 of column 1.
  // Row 3 failed with its own text "other" just before and now passes with that of the base cell.
  G->MergeCells(1, 2, 1, 2);  // row 3 of the column now shows row 2's text
  EXPECT_TRUE(G->MatchFilter(3));
}
