// The grid's keyboard through the real message path: navigation keys with and without Ctrl and
// Shift, Home/End policies, fixed-cell skipping, row insertion and deletion, disjunct selections
// at rows past 32,767, Space on cell controls, incremental lookup and its timer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "grid/AdvGrid.h"
#include "grid/editors/EditorTestSupport.h"

namespace {

using Cell = std::pair<int, int>;

class GridKeysTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    G = new TAdvStringGrid(Form);
    G->SetParent(Form);
    G->SetBounds(0, 0, 400, 240);
    G->SetColCount(8);
    G->SetRowCount(200);
    ShowForm();
    G->SetFocus();
    Pump();
  }
  // A key with modifiers held, through the input queue.
  static void Chord(Word VK, bool Shift = false, bool Ctrl = false) {
    if (Shift) InputKeyDown(VK_SHIFT, 0);
    if (Ctrl) InputKeyDown(VK_CONTROL, 0);
    InputKeyDown(VK, Ctrl ? 0 : KeyCharDefault);
    InputKeyUp(VK);
    if (Ctrl) InputKeyUp(VK_CONTROL);
    if (Shift) InputKeyUp(VK_SHIFT);
    Pump();
  }
  Cell Here() const { return {G->GetCol(), G->GetRow()}; }
  void Put(int C, int R) {
    G->SetCol(C);
    G->SetRow(R);
  }
  TAdvStringGrid* G = nullptr;
};

TEST_F(GridKeysTest, NavigationKeysMoveTheCurrentCellWithAndWithoutModifiers) {
  struct KeyCase {
    const char* Name;
    Word VK;
    bool Shift, Ctrl;
    Cell Start, End;
  };
  const int Page = G->GetVisibleRowCount();
  const std::vector<KeyCase> Cases = {
      {"Down", VK_DOWN, false, false, {2, 5}, {2, 6}},
      {"Up", VK_UP, false, false, {2, 5}, {2, 4}},
      {"Right", VK_RIGHT, false, false, {2, 5}, {3, 5}},
      {"Left", VK_LEFT, false, false, {2, 5}, {1, 5}},
      {"Left stops at the fixed column", VK_LEFT, false, false, {1, 5}, {1, 5}},
      {"Up stops at the fixed row", VK_UP, false, false, {2, 1}, {2, 1}},
      {"PgDn", VK_NEXT, false, false, {2, 5}, {2, 5 + Page}},
      {"PgUp", VK_PRIOR, false, false, {2, 50}, {2, 50 - Page}},
      {"Home", VK_HOME, false, false, {4, 9}, {1, 9}},
      {"End", VK_END, false, false, {4, 9}, {7, 9}},
      {"Ctrl+Home", VK_HOME, false, true, {4, 90}, {1, 1}},
      {"Ctrl+End", VK_END, false, true, {4, 9}, {7, 199}},
      {"Shift+Down moves too", VK_DOWN, true, false, {2, 5}, {2, 6}},
  };
  for (const KeyCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Put(C.Start.first, C.Start.second);
    Chord(C.VK, C.Shift, C.Ctrl);
    EXPECT_EQ(Here(), C.End);
    // The current cell stays in view.
    EXPECT_GE(G->GetRow(), G->GetTopRow());
    EXPECT_LT(G->GetRow(), G->GetTopRow() + G->GetVisibleRowCount() + 1);
  }
}

TEST_F(GridKeysTest, ShiftExtendsTheRangeSelectionPastRow32767) {
  G->SetRowCount(40000);
  TGridOptions O = G->GetOptions();
  O.Include(goRangeSelect);
  G->SetOptions(O);
  std::vector<TGridRect> Changed;
  G->OnSelectionChanged = [&](TObject*, Integer L, Integer T, Integer R, Integer B) { Changed.push_back({L, T, R, B}); };
  Put(2, 32766);
  Chord(VK_DOWN, true);
  Chord(VK_DOWN, true);
  Chord(VK_RIGHT, true);
  const TGridRect S = G->GetSelection();
  EXPECT_EQ(S, (TGridRect{2, 32766, 3, 32768}));
  ASSERT_FALSE(Changed.empty());
  EXPECT_EQ(Changed.back(), S);
  Chord(VK_END, false, true);
  EXPECT_EQ(Here(), (Cell{7, 39999}));
}

TEST_F(GridKeysTest, SpaceListsDisjunctCellsAsPairsAtHighRows) {
  G->SetRowCount(70000);
  G->GetMouseActions()->SetDisjunctCellSelect(true);
  bool Refuse = false;
  G->OnSelectCell = [&](TObject*, int, int, bool& Can) { Can = !Refuse; };
  Put(3, 40000);
  Chord(VK_SPACE, false, true);
  Put(4, 65536);
  Chord(VK_SPACE, false, true);
  Put(5, 65537);
  Refuse = true;
  Chord(VK_SPACE, false, true);  // refused by OnSelectCell
  Refuse = false;
  using K = TAdvStringGrid::TCellKey;
  EXPECT_EQ(G->DisjunctCells(), (std::vector<K>{{3, 40000}, {4, 65536}}));
  EXPECT_TRUE(G->IsDisjunctCellSelected(4, 65536));
  // Row 65536 column 4 and row 0 column 4 would share a packed 16-bit key.
  EXPECT_FALSE(G->IsDisjunctCellSelected(4, 0));
  // Ctrl+Space toggles a listed cell off; Space alone starts a new list.
  Put(3, 40000);
  Chord(VK_SPACE, false, true);
  EXPECT_EQ(G->DisjunctCells(), (std::vector<K>{{4, 65536}}));
  Put(6, 50000);
  Chord(VK_SPACE);
  EXPECT_EQ(G->DisjunctCells(), (std::vector<K>{{6, 50000}}));
}

// Space over a range lists the current cell and then every cell of the range not listed yet, row
// by row, each once; Ctrl+Space takes a listed current cell out. The list keeps the order the
// cells were picked in and answers for each cell whether it is in it.
TEST_F(GridKeysTest, SpaceOverARangeListsEachCellOnceInTheOrderPicked) {
  G->SetOptions(G->GetOptions() + TGridOptions{goRangeSelect});
  G->GetMouseActions()->SetDisjunctCellSelect(true);
  using K = TAdvStringGrid::TCellKey;
  auto ExpectListed = [&](const std::vector<K>& Want, const char* Step) {
    SCOPED_TRACE(Step);
    EXPECT_EQ(G->DisjunctCells(), Want);
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < G->GetColCount(); ++c)
        EXPECT_EQ(G->IsDisjunctCellSelected(c, r), std::find(Want.begin(), Want.end(), K{c, r}) != Want.end()) << c << "," << r;
  };
  Put(2, 5);
  Chord(VK_SPACE, false, true);
  Put(4, 3);
  Chord(VK_SPACE, false, true);
  ExpectListed({{2, 5}, {4, 3}}, "two cells");
  Put(1, 4);
  Chord(VK_RIGHT, true);
  Chord(VK_RIGHT, true);
  Chord(VK_DOWN, true);
  ASSERT_EQ(G->GetSelection(), (TGridRect{1, 4, 3, 5}));
  Chord(VK_SPACE, false, true);
  ExpectListed({{2, 5}, {4, 3}, {3, 5}, {1, 4}, {2, 4}, {3, 4}, {1, 5}}, "a range over a listed cell");
  Chord(VK_SPACE, false, true);
  ExpectListed({{2, 5}, {4, 3}, {1, 4}, {2, 4}, {3, 4}, {1, 5}}, "the current cell taken out");
  // Without Ctrl the list starts again from the current cell.
  Chord(VK_SPACE);
  ExpectListed({{3, 5}, {1, 4}, {2, 4}, {3, 4}, {1, 5}, {2, 5}}, "a new list");
}

TEST_F(GridKeysTest, HomeEndPoliciesAndKeyDownCopies) {
  std::vector<Word> Seen;
  G->OnKeyDown = [&](TObject*, Word& Key, TShiftState) {
    Seen.push_back(Key);
    if (Key == VK_HOME) Key = VK_END;  // a copy: changes nothing
  };
  G->GetNavigation()->SetHomeEndKey(heFirstLastRow);
  Put(3, 50);
  Chord(VK_END);
  EXPECT_EQ(Here(), (Cell{3, 199}));
  Chord(VK_HOME);
  EXPECT_EQ(Here(), (Cell{3, 1}));
  EXPECT_EQ(Seen, (std::vector<Word>{VK_END, VK_HOME}));
  // Shift+End selects every column from the key's row to the last row.
  TGridOptions O = G->GetOptions();
  O.Include(goRangeSelect);
  G->SetOptions(O);
  Put(3, 190);
  Chord(VK_END, true);
  EXPECT_EQ(G->GetSelection(), (TGridRect{1, 190, 7, 199}));
  // Without row selection, column-wise Home and End are the framework's.
  G->GetNavigation()->SetHomeEndKey(heFirstLastColumn);
  Put(3, 10);
  Chord(VK_END);
  EXPECT_EQ(Here(), (Cell{7, 10}));
}

TEST_F(GridKeysTest, FixedCellsAreSkippedAndInsertDeleteRowsByKey) {
  // Column 3 answers as fixed: Right from 2 lands on 4, Left from 4 on 2.
  G->OnIsFixedCell = [](TObject*, Integer, Integer ACol, bool& Fixed) { Fixed = Fixed || ACol == 3; };
  Put(2, 5);
  Chord(VK_RIGHT);
  EXPECT_EQ(Here(), (Cell{4, 5}));
  Chord(VK_LEFT);
  EXPECT_EQ(Here(), (Cell{2, 5}));
  G->OnIsFixedCell = nullptr;

  G->GetNavigation()->SetAllowInsertRow(true);
  G->GetNavigation()->SetAllowDeleteRow(true);
  G->SetRowCount(4);
  G->SetCells(1, 3, "last");
  // Insert after the last row appends a row and moves onto it.
  G->GetNavigation()->SetInsertPosition(pInsertAfter);
  Put(1, 3);
  Chord(VK_INSERT);
  EXPECT_EQ(G->GetRowCount(), 5);
  EXPECT_EQ(Here(), (Cell{1, 4}));
  EXPECT_EQ(G->GetCells(1, 3), "last");
  // Delete asks first; a refusal keeps the row.
  int Asked = 0;
  G->OnCanDeleteRow = [&](TObject*, Integer, bool& Can) { Can = ++Asked > 1; };
  Chord(VK_DELETE);
  EXPECT_EQ(G->GetRowCount(), 5);
  Chord(VK_DELETE);
  EXPECT_EQ(G->GetRowCount(), 4);
}

TEST_F(GridKeysTest, AppendOnArrowDownAsksAndAddsARow) {
  G->SetRowCount(3);
  G->GetNavigation()->SetAppendOnArrowDown(true);
  bool Allow = false;
  int Added = -1;
  G->OnCanAddRow = [&](TObject*, bool& Can) { Can = Allow; };
  G->OnAutoAddRow = [&](TObject*, Integer R) { Added = R; };
  Put(1, 2);
  Chord(VK_DOWN);
  EXPECT_EQ(G->GetRowCount(), 3);
  Allow = true;
  Chord(VK_DOWN);
  EXPECT_EQ(G->GetRowCount(), 4);
  EXPECT_EQ(Here(), (Cell{1, 3}));
  EXPECT_EQ(Added, 2);  // the row the key was pressed on
}

// Letters beyond ASCII are typed and folded as Find folds them; backspace takes a whole letter.
TEST_F(GridKeysTest, IncrementalLookupFoldsLettersOfAnyScript) {
  G->GetNavigation()->SetAutoGotoWhenSorted(true);
  G->GetNavigation()->SetAutoGotoIncremental(true);
  const char* Names[] = {"apfel", "\xC3\xA4pfel", "\xC3\x84ste", "\xC3\xB6l"};
  for (int r = 0; r < 4; ++r) G->SetCells(1, r + 1, Names[r]);
  Put(1, 1);
  Type("\xC3\x84P");
  EXPECT_EQ(G->GetLookupText(), "\xC3\x84P");
  EXPECT_EQ(G->GetRow(), 2);
  Type("\b");
  EXPECT_EQ(G->GetLookupText(), "\xC3\x84");
  Type("s");
  EXPECT_EQ(G->GetRow(), 3);
  Type("\b\b");
  EXPECT_EQ(G->GetLookupText(), "");
  Type("\xC3\x96");
  EXPECT_EQ(G->GetRow(), 4);
}

TEST_F(GridKeysTest, IncrementalLookupTextLastsThreeTicks) {
  G->GetNavigation()->SetAutoGotoWhenSorted(true);
  G->GetNavigation()->SetAutoGotoIncremental(true);
  const char* Names[] = {"apple", "banana", "bandit", "cherry"};
  for (int r = 0; r < 4; ++r) G->SetCells(1, r + 1, Names[r]);
  Put(1, 1);
  Type("ba");
  EXPECT_EQ(G->GetLookupText(), "ba");
  EXPECT_EQ(G->GetRow(), 2);
  Type("n");
  Type("d");
  EXPECT_EQ(G->GetRow(), 3);
  Type("\b");
  EXPECT_EQ(G->GetLookupText(), "ban");
  EXPECT_EQ(G->GetRow(), 2);
  // The grid's 500 ms timer: three ticks keep the text, the fourth clears it.
  AdvanceTestClock(1500);
  Pump();
  EXPECT_EQ(G->GetLookupText(), "ban");
  AdvanceTestClock(500);
  Pump();
  EXPECT_EQ(G->GetLookupText(), "");
  // A miss clears the text at once.
  Type("zz");
  EXPECT_EQ(G->GetLookupText(), "");
  EXPECT_EQ(G->GetRow(), 2);
}

TEST_F(GridKeysTest, SpaceTogglesCheckBoxesAndStepsRadioGroups) {
  TGridOptions O = G->GetOptions();
  O.Include(goEditing);
  G->SetOptions(O);
  G->AddCheckBox(2, 2, false, false);
  TStringList Items;
  Items.SetText("one\ntwo\nthree");
  G->AddRadio(3, 3, false, &Items, 2);
  std::vector<std::string> Events;
  G->OnCheckBoxClick = [&](TObject*, Integer C, Integer R, bool S) {
    Events.push_back("check " + std::to_string(C) + "," + std::to_string(R) + (S ? " on" : " off"));
  };
  G->OnRadioClick = [&](TObject*, Integer C, Integer R, Integer I) {
    Events.push_back("radio " + std::to_string(C) + "," + std::to_string(R) + " " + std::to_string(I));
  };
  Put(2, 2);
  Chord(VK_SPACE);
  Put(3, 3);
  Chord(VK_SPACE);  // the last item wraps to the first
  Chord(VK_SPACE);
  ASSERT_EQ(Events.size(), 3u);
  EXPECT_EQ(Events[1], "radio 3,3 0");
  EXPECT_EQ(Events[2], "radio 3,3 1");
  EXPECT_EQ(Events[0], "check 2,2 on");
  // A check-box cell never takes typed characters.
  Put(2, 2);
  Type("x");
  EXPECT_EQ(G->GetCells(2, 2), "");
}

// Right opens and Left closes a node row shown merged (a group header); a node row that is not
// merged leaves the arrows to navigation.
TEST_F(GridKeysTest, RightAndLeftOpenAndCloseAMergedNodeRow) {
  G->SetRowCount(12);
  for (int r = 1; r < 12; ++r) G->SetCells(1, r, "r" + std::to_string(r));
  G->AddNode(2, 3);
  G->AddNode(6, 3);
  G->MergeCells(1, 2, 7, 1);
  Put(1, 2);
  Chord(VK_LEFT);
  EXPECT_TRUE(G->IsNodeContracted(2));
  EXPECT_EQ(G->GetRowCount(), 10);
  EXPECT_EQ(G->GetCells(1, 3), "r5");
  Chord(VK_RIGHT);
  EXPECT_FALSE(G->IsNodeContracted(2));
  EXPECT_EQ(G->GetRowCount(), 12);
  EXPECT_EQ(G->GetCells(1, 3), "r3");
  // Row 6 is a node without a merged cell: Left moves the current cell and closes nothing.
  Put(3, 6);
  Chord(VK_LEFT);
  EXPECT_FALSE(G->IsNodeContracted(6));
  EXPECT_EQ(Here(), (Cell{2, 6}));
}

}  // namespace
