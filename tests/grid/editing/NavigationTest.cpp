// Tab and Enter walking the editable cells, appending rows, the bounded search, and the cell
// selection's repaint of the active row.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "grid/AdvGridEditors.h"
#include "grid/editors/EditorTestSupport.h"
#include "support/TestSupport.h"

namespace {

using Cell = std::pair<int, int>;

class NavigationTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    G = new TAdvStringGrid(Form);
    G->SetParent(Form);
    G->SetBounds(0, 0, 400, 240);
    G->SetColCount(4);
    G->SetRowCount(4);
    TGridOptions O = G->GetOptions();
    O.Include(goEditing);
    O.Include(goTabs);
    G->SetOptions(O);
    G->OnCanEditCell = [this](TObject*, Integer ARow, Integer ACol, bool& Can) {
      Can = !ReadOnly.count({ACol, ARow});
    };
    ShowForm();
    G->SetFocus();
    Pump();
    G->SetCol(1);
    G->SetRow(1);
  }
  Cell Here() const { return {G->GetCol(), G->GetRow()}; }
  std::vector<Cell> Walk(int Steps, bool Backward) {
    std::vector<Cell> Seen;
    for (int i = 0; i < Steps; ++i) {
      G->AdvanceOnTab(Backward);
      Seen.push_back(Here());
    }
    return Seen;
  }
  TAdvStringGrid* G = nullptr;
  std::set<Cell> ReadOnly;
};

TEST_F(NavigationTest, TabAndShiftTabWalkTheEditableCellsAndWrap) {
  ReadOnly = {{2, 1}, {1, 3}};
  struct WalkCase {
    TAdvanceDirection Dir;
    bool Backward;
    std::vector<Cell> Order;
  };
  const std::vector<WalkCase> Cases = {
      {adLeftRight, false, {{3, 1}, {1, 2}, {2, 2}, {3, 2}, {2, 3}, {3, 3}, {1, 1}}},
      {adLeftRight, true, {{3, 3}, {2, 3}, {3, 2}, {2, 2}, {1, 2}, {3, 1}, {1, 1}}},
      {adTopBottom, false, {{1, 2}, {2, 2}, {2, 3}, {3, 1}, {3, 2}, {3, 3}, {1, 1}}},
      {adTopBottom, true, {{3, 3}, {3, 2}, {3, 1}, {2, 3}, {2, 2}, {1, 2}, {1, 1}}},
  };
  for (const WalkCase& C : Cases) {
    SCOPED_TRACE(std::to_string(C.Dir) + (C.Backward ? " backward" : " forward"));
    G->GetNavigation()->SetTabAdvanceDirection(C.Dir);
    G->SetCol(1);
    G->SetRow(1);
    EXPECT_EQ(Walk(static_cast<int>(C.Order.size()), C.Backward), C.Order);
  }
}

TEST_F(NavigationTest, TabKeyInTheEditorValidatesAndMovesOn) {
  std::vector<std::string> Validated;
  G->OnCellValidate = [&](TObject*, Integer, Integer, std::string& V, bool&) { Validated.push_back(V); };
  G->ShowEditor();
  ASSERT_TRUE(G->GetInplaceEditor() && G->GetInplaceEditor()->GetVisible());
  Type("typed");
  Key(VK_TAB);
  EXPECT_EQ(Here(), Cell(2, 1));
  EXPECT_EQ(G->GetCells(1, 1), "typed");
  EXPECT_EQ(Validated, std::vector<std::string>{"typed"});
  // Shift+Tab from a special editor goes back.
  G->OnGetEditorType = [](TObject*, Integer, Integer, TEditorType& K) { K = edEditBtn; };
  G->ShowEditor();
  ASSERT_TRUE(G->GetEditBtnEditor()->GetVisible());
  InputKeyDown(VK_SHIFT);
  Key(VK_TAB);
  InputKeyUp(VK_SHIFT);
  Pump();
  EXPECT_EQ(Here(), Cell(1, 1));
  EXPECT_FALSE(G->GetEditBtnEditor()->GetVisible());
}

TEST_F(NavigationTest, KeyDownHandlerThatChangesTabCancelsTheMove) {
  G->OnKeyDown = [](TObject*, Word& Key, TShiftState) { Key = 0; };
  G->AdvanceOnTab(false);
  EXPECT_EQ(Here(), Cell(1, 1));
}

TEST_F(NavigationTest, SearchesStayPutWhenNoCellQualifies) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) ReadOnly.insert({c, r});
  G->GetNavigation()->SetAdvanceOnEnter(true);
  for (bool Backward : {false, true}) {
    G->AdvanceOnTab(Backward);
    EXPECT_EQ(Here(), Cell(1, 1));
  }
  for (bool Forward : {false, true}) {
    G->AdvanceToNextCell(1, 1, false, false, Forward, false, false);
    EXPECT_EQ(Here(), Cell(1, 1));
  }
}

TEST_F(NavigationTest, EnterAdvancesInBothDirectionsAndWrapsFromTheLastCell) {
  G->GetNavigation()->SetAdvanceOnEnter(true);
  ReadOnly = {{2, 2}};
  std::vector<std::pair<Cell, Cell>> Changes;
  G->OnCellChanging = [&](TObject*, Integer OR, Integer OC, Integer NR, Integer NC, bool&) {
    Changes.push_back({{OC, OR}, {NC, NR}});
  };
  struct EnterCase {
    TAdvanceDirection Dir;
    bool Forward;
    Cell From, To;
  };
  const std::vector<EnterCase> Cases = {
      {adLeftRight, true, {1, 2}, {3, 2}},   // the read-only cell is passed over
      {adLeftRight, true, {3, 3}, {1, 1}},   // last cell: back to the first
      {adLeftRight, false, {1, 1}, {3, 3}},
      {adTopBottom, true, {2, 1}, {2, 3}},
      {adTopBottom, true, {3, 3}, {1, 1}},
      {adTopBottom, false, {1, 1}, {3, 3}},
  };
  for (const EnterCase& C : Cases) {
    SCOPED_TRACE(std::to_string(C.From.first) + "," + std::to_string(C.From.second));
    G->GetNavigation()->SetAdvanceDirection(C.Dir);
    G->SetCol(C.From.first);
    G->SetRow(C.From.second);
    Changes.clear();
    G->AdvanceToNextCell(C.From.first, C.From.second, false, false, C.Forward, false, false);
    EXPECT_EQ(Here(), C.To);
    ASSERT_FALSE(Changes.empty());
    EXPECT_EQ(Changes.front().first, C.From);  // the origin is the old cell
  }
  // Enter in an editor on the last cell wraps too, with the value stored first.
  G->GetNavigation()->SetAdvanceDirection(adLeftRight);
  G->OnGetEditorType = [](TObject*, Integer, Integer, TEditorType& K) { K = edEditBtn; };
  G->SetCol(3);
  G->SetRow(3);
  G->ShowEditor();
  G->GetEditBtnEditor()->SelectAll();
  Type("last");
  Key(VK_RETURN);
  EXPECT_EQ(G->GetCells(3, 3), "last");
  EXPECT_EQ(Here(), Cell(1, 1));
}

TEST_F(NavigationTest, EnterOnTheLastCellAppendsARowWhenAllowed) {
  G->GetNavigation()->SetAdvanceOnEnter(true);
  G->GetNavigation()->SetAdvanceInsert(true);
  G->SetCells(1, 4, "stale");  // a row dropped earlier keeps its data in the storage
  std::vector<Integer> Added;
  G->OnAutoAddRow = [&](TObject*, Integer ARow) { Added.push_back(ARow); };
  bool Allow = false;
  G->OnCanAddRow = [&](TObject*, bool& CanAdd) { CanAdd = Allow; };
  G->SetCol(3);
  G->SetRow(3);
  G->AdvanceToNextCell(3, 3, false, false, true, false, false);
  EXPECT_EQ(G->GetRowCount(), 4);
  EXPECT_EQ(Here(), Cell(1, 3));  // refused: the first column of the same row
  Allow = true;
  G->SetCol(3);
  G->AdvanceToNextCell(3, 3, false, false, true, false, false);
  EXPECT_EQ(G->GetRowCount(), 5);
  EXPECT_EQ(Added, std::vector<Integer>{4});
  EXPECT_EQ(Here(), Cell(1, 4));
  EXPECT_EQ(G->GetCells(1, 4), "");
}

TEST_F(NavigationTest, ActiveRowColourFollowsTheCurrentRow) {
  G->SetColor(clWhite);
  G->SetActiveRowShow(true);
  G->SetActiveRowColor(clYellow);
  Pump();
  auto Yellow = [&](int Row) {
    const TRect R = G->CellRect(2, Row);
    return WindowPixel(G, R.Left + 3, R.Top + 3) == Sys(clYellow);
  };
  EXPECT_TRUE(Yellow(1));
  G->SetRow(3);
  Pump();
  EXPECT_FALSE(Yellow(1));
  EXPECT_TRUE(Yellow(3));
}

TEST_F(NavigationTest, ProgramsCannotPutTheCurrentCellOnFixedCells) {
  G->SetCol(0);
  G->SetRow(0);
  EXPECT_EQ(Here(), Cell(1, 1));
}

// Check-box cells are cell controls: no text editor opens over them, neither by an arrow key
// with AlwaysEdit nor by Enter's advance, and typed text never reaches their cell.
TEST_F(NavigationTest, NoTextEditorOpensOverCheckBoxCells) {
  G->GetNavigation()->SetAlwaysEdit(true);
  G->GetNavigation()->SetAdvanceOnEnter(true);
  G->AddCheckBox(2, 1, false, false);
  G->AddCheckBox(2, 2, true, false);
  const std::string Box1 = G->GetCells(2, 1);
  auto EditorShown = [&] { return G->GetInplaceEditor() && G->GetInplaceEditor()->GetVisible(); };
  G->SetCol(1);
  G->SetRow(1);
  Key(VK_RIGHT);
  ASSERT_EQ(Here(), Cell(2, 1));
  EXPECT_FALSE(EditorShown());
  Type("x");
  Key(VK_RETURN);
  EXPECT_EQ(G->GetCells(2, 1), Box1);
  bool State = true;
  EXPECT_TRUE(G->GetCheckBoxState(2, 1, State));
  EXPECT_FALSE(State);

  // Reopening after an advance onto a cell control: the press and release on it, a second
  // OnCellChanging from the start cell, and no editor left open.
  std::vector<std::pair<Cell, Cell>> Changes;
  G->OnCellChanging = [&](TObject*, Integer OR, Integer OC, Integer NR, Integer NC, bool&) {
    Changes.push_back({{OC, OR}, {NC, NR}});
  };
  G->GetNavigation()->SetAdvanceDirection(adTopBottom);
  G->SetCol(2);
  G->SetRow(1);
  Changes.clear();
  G->AdvanceToNextCell(2, 1, true, false, true, true, false);
  EXPECT_EQ(Here(), Cell(2, 2));
  EXPECT_FALSE(EditorShown());
  EXPECT_EQ(Changes.size(), 1u);  // the start cell held a cell control: no press, no second event
  G->SetCol(1);
  G->SetRow(1);
  G->GetNavigation()->SetAdvanceDirection(adLeftRight);
  Changes.clear();
  G->AdvanceToNextCell(1, 1, true, false, true, true, false);
  EXPECT_EQ(Here(), Cell(2, 1));
  EXPECT_FALSE(EditorShown());
  ASSERT_EQ(Changes.size(), 2u);
  EXPECT_EQ(Changes[1], (std::pair<Cell, Cell>{{1, 1}, {2, 1}}));
  EXPECT_TRUE(G->GetCheckBoxState(2, 1, State));
  EXPECT_FALSE(State);  // the simulated press does not toggle it
}

}  // namespace

namespace {

// Enter on the last editable row wraps to the first one and, with AlwaysEdit, opens its editor
// there (in a grid of one row, on the same cell again). That editor stores nothing by itself:
// left without typing, every cell keeps its text, tags and all, and no validation is raised.
TEST_F(NavigationTest, EnterOnTheLastRowWrapsAndTheReopenedEditorStoresNothing) {
  struct Case {
    int Rows;
    std::vector<std::string> Texts;  // column 1 of rows 1.., the last one edited
  };
  for (const Case& c : {Case{2, {"x<b>y</b>"}}, Case{4, {"<i>first</i>", "a<>b", "</"}}}) {
    SCOPED_TRACE(c.Rows);
    G->SetColCount(2);
    G->SetFixedCols(1);
    G->SetRowCount(c.Rows);
    G->GetNavigation()->SetAdvanceOnEnter(true);
    G->GetNavigation()->SetAlwaysEdit(true);
    for (size_t i = 0; i < c.Texts.size(); ++i) G->SetCells(1, static_cast<Integer>(i) + 1, c.Texts[i]);
    const Integer last = c.Rows - 1;
    std::vector<std::string> validated;
    G->OnCellValidate = [&](TObject*, Integer, Integer, std::string& V, bool&) { validated.push_back(V); };
    G->SetFocus();
    G->SetCol(1);
    G->SetRow(last);
    G->ShowEditor();
    Pump();
    G->GetInplaceEditor()->SetText("");
    Type("new");
    Key(VK_RETURN);
    EXPECT_EQ(validated, std::vector<std::string>{"new"});
    EXPECT_EQ(G->GetCells(1, last), "new");
    // The current cell went round to the first row of the grid.
    EXPECT_EQ(Here(), Cell(1, 1));
    // Round the grid once more by Enter without typing, then out by Escape.
    for (Integer i = 1; i < c.Rows; ++i) {
      if (!G->GetInplaceEditor()->GetVisible()) G->ShowEditor();
      Pump();
      Key(VK_RETURN);
    }
    Key(VK_ESCAPE);
    std::vector<std::string> expected = c.Texts;
    expected.back() = "new";
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(G->GetCells(1, static_cast<Integer>(i) + 1), expected[i]);
    EXPECT_EQ(validated, std::vector<std::string>{"new"});
    G->OnCellValidate = nullptr;
    G->HideEditor();
    G->SetEditorShown(false);
    G->GetNavigation()->SetAlwaysEdit(false);
  }
}

}  // namespace
