// The grid's mouse through the real message path: clicks and their refusal, double clicks,
// radio cells, disjunct cells at high rows, column and row sizing (proportional, beyond the edge,
// fixed ones), column and row moves, the wheel, and links with the link opener.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "grid/AdvGrid.h"
#include "grid/AdvGridEditors.h"
#include "grid/AdvObj.h"
#include "grid/editors/EditorTestSupport.h"
#include "platform/framework/Shell.h"

namespace {

using Cell = std::pair<int, int>;

// The grid with its overridable steps open to the tests.
class TTestGrid : public TAdvStringGrid {
 public:
  using TAdvStringGrid::TAdvStringGrid;
  std::function<void(std::string&)> Ellips;
  std::function<void(TGridRect&)> SelectAll;
  std::function<bool(Integer)> RightEdge;
  void EllipsClick(const std::string& S, std::string& Result) override {
    TAdvStringGrid::EllipsClick(S, Result);
    if (Ellips) Ellips(Result);
  }
  void SelectAllHook(TGridRect& R) override {
    if (SelectAll) SelectAll(R);
  }
  bool SortClickAtRightEdge(Integer ACol) override {
    return RightEdge ? RightEdge(ACol) : TAdvStringGrid::SortClickAtRightEdge(ACol);
  }
};

class GridMouseTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    G = new TTestGrid(Form);
    G->SetParent(Form);
    G->SetBounds(0, 0, 400, 240);
    G->SetColCount(6);
    G->SetRowCount(50);
    ShowForm();
    G->SetFocus();
    Pump();
  }
  TPoint Mid(int C, int R) const {
    const TRect Rc = G->CellRect(C, R);
    return {(Rc.Left + Rc.Right) / 2, (Rc.Top + Rc.Bottom) / 2};
  }
  void ClickCell(int C, int R) {
    const TPoint P = Mid(C, R);
    Click(G, P.X, P.Y);
    AdvanceTestClock(1000);  // the next press is a new click
  }
  void Drag(TPoint From, TPoint To) { DragMouse(G, From, To); }
  void Options(std::initializer_list<TGridOption> Add) {
    TGridOptions O = G->GetOptions();
    for (TGridOption X : Add) O.Include(X);
    G->SetOptions(O);
  }
  Cell Here() const { return {G->GetCol(), G->GetRow()}; }
  std::vector<int> ColumnTexts(int C) const {
    std::vector<int> V;
    for (int r = 1; r < G->GetRowCount(); ++r) V.push_back(StrToIntDef(G->GetCells(C, r), -1));
    return V;
  }
  TTestGrid* G = nullptr;
};

TEST_F(GridMouseTest, ClickMovesAndRefusedClickDoesNothing) {
  std::vector<Cell> Clicked;
  bool Allow = true;
  G->OnCanClickCell = [&](TObject*, Integer, Integer, bool& A) { A = Allow; };
  G->OnClickCell = [&](TObject*, Integer R, Integer C) { Clicked.push_back({C, R}); };
  ClickCell(3, 4);
  EXPECT_EQ(Here(), (Cell{3, 4}));
  EXPECT_EQ(Clicked, (std::vector<Cell>{{3, 4}}));
  Allow = false;
  ClickCell(2, 6);
  EXPECT_EQ(Here(), (Cell{3, 4}));
  EXPECT_EQ(Clicked.size(), 1u);
}

TEST_F(GridMouseTest, DoubleClickReachesOnDblClickCellRowFirst) {
  std::vector<std::pair<int, int>> RowCol;
  int Dbl = 0;
  G->OnDblClick = [&](TObject*) { ++Dbl; };
  G->OnDblClickCell = [&](TObject*, Integer ARow, Integer ACol) { RowCol.push_back({ARow, ACol}); };
  const TPoint P = Mid(4, 7);
  Click(G, P.X, P.Y);
  Click(G, P.X, P.Y);  // within the double-click time: a double click
  EXPECT_EQ(Dbl, 1);
  EXPECT_EQ(RowCol, (std::vector<std::pair<int, int>>{{7, 4}}));
  AdvanceTestClock(1000);
  ClickCell(2, 3);
  EXPECT_EQ(RowCol.size(), 1u);
}

TEST_F(GridMouseTest, RadioItemPressSelectsAndReleaseReportsIt) {
  Options({goEditing});
  G->SetRowHeights(3, 60);
  TStringList Items;
  Items.SetText("one\ntwo\nthree");
  TCellGraphic* Radio = G->AddRadio(2, 3, false, &Items, 0);
  std::vector<std::string> Events;
  G->OnRadioMouseUp = [&](TObject*, Integer C, Integer R, Integer I) {
    Events.push_back(std::to_string(C) + "," + std::to_string(R) + ":" + std::to_string(I));
  };
  const TRect R = G->CellRect(2, 3);
  // Vertical items are 16 pixels apart (the radio size of the default control style).
  Click(G, R.Left + 8, R.Top + 16 + 8);
  AdvanceTestClock(1000);
  EXPECT_EQ(Radio->CellIndex, 1);
  Click(G, R.Left + 8, R.Top + 40);
  AdvanceTestClock(1000);
  EXPECT_EQ(Radio->CellIndex, 2);
  EXPECT_EQ(Events, (std::vector<std::string>{"2,3:1", "2,3:2"}));
  // Below the last item nothing is selected, yet the release still reports the group's index.
  Click(G, R.Left + 8, R.Top + 55);
  EXPECT_EQ(Radio->CellIndex, 2);
  // Read-only radio cells do not change unless RadioAlwaysActive.
  G->SetReadOnly(2, 3, true);
  AdvanceTestClock(1000);
  Click(G, R.Left + 8, R.Top + 8);
  EXPECT_EQ(Radio->CellIndex, 2);
}

TEST_F(GridMouseTest, CheckBoxAndButtonCellsAnswerTheirClicks) {
  Options({goEditing});
  G->AddCheckBox(2, 2, false, false);
  G->AddButton(3, 2, 40, 16, "Go", haLeft, vaTop);
  std::vector<std::string> Events;
  G->OnCheckBoxClick = [&](TObject*, Integer, Integer, bool S) { Events.push_back(S ? "click on" : "click off"); };
  G->OnCheckBoxMouseUp = [&](TObject*, Integer, Integer, bool S) { Events.push_back(S ? "up on" : "up off"); };
  G->OnButtonClick = [&](TObject*, Integer C, Integer R) {
    Events.push_back("button " + std::to_string(C) + "," + std::to_string(R));
  };
  ClickCell(2, 2);
  ClickCell(2, 2);
  TRect B;
  G->GetButtonRect(3, 2, B);
  ASSERT_GT(B.Width(), 0);
  Click(G, B.Left + 5, B.Top + 5);
  AdvanceTestClock(1000);
  // A press on the button that is released outside the cells does nothing.
  Press(G, B.Left + 5, B.Top + 5);
  Release(G, G->GetWidth() + 20, B.Top + 5);
  EXPECT_EQ(Events, (std::vector<std::string>{"click on", "up on", "click off", "up off", "button 3,2"}));
  // Typed characters never reach a check-box cell.
  G->SetCol(2);
  G->SetRow(2);
  Type("x");
  bool State = true;
  G->GetCheckBoxState(2, 2, State);
  EXPECT_FALSE(State);
}

TEST_F(GridMouseTest, CtrlClickListsDisjunctCellsPastRow32767) {
  G->SetRowCount(70000);
  G->GetMouseActions()->SetDisjunctCellSelect(true);
  G->SetTopRow(65530);
  Pump();
  ClickCell(2, 65536);
  InputKeyDown(VK_CONTROL, 0);
  ClickCell(3, 65537);
  ClickCell(2, 65536);  // toggles off
  InputKeyUp(VK_CONTROL);
  Pump();
  using K = TAdvStringGrid::TCellKey;
  EXPECT_EQ(G->DisjunctCells(), (std::vector<K>{{3, 65537}}));
  EXPECT_FALSE(G->IsDisjunctCellSelected(3, 1));
}

TEST_F(GridMouseTest, ShiftClickAndDragSelectRangesPastRow32767) {
  G->SetRowCount(70000);
  Options({goRangeSelect});
  G->SetTopRow(65530);
  Pump();
  ASSERT_GT(G->GetVisibleRowCount(), 6);  // every row below stays in view
  std::vector<TGridRect> Changed;
  G->OnSelectionChanged = [&](TObject*, Integer L, Integer T, Integer R, Integer B) { Changed.push_back({L, T, R, B}); };
  ClickCell(2, 65532);
  InputKeyDown(VK_SHIFT, 0);
  ClickCell(4, 65535);
  InputKeyUp(VK_SHIFT);
  Pump();
  EXPECT_EQ(G->GetSelection(), (TGridRect{2, 65532, 4, 65535}));
  ASSERT_FALSE(Changed.empty());
  EXPECT_EQ(Changed.back(), (TGridRect{2, 65532, 4, 65535}));
  Drag(Mid(3, 65533), Mid(1, 65536));
  EXPECT_EQ(G->GetSelection(), (TGridRect{1, 65533, 3, 65536}));
  EXPECT_EQ(Here(), (Cell{3, 65533}));  // a drag moves the anchor; the pressed cell stays current
}

TEST_F(GridMouseTest, SizingColumnsByTheHeaderBorder) {
  Options({goColSizing});
  G->GetMouseActions()->SetAllColumnSize(true);
  for (int c = 0; c < 6; ++c) G->SetColWidths(c, 50);
  std::vector<std::string> Events;
  G->OnEndColumnSize = [&](TObject*, Integer C) { Events.push_back("end " + std::to_string(C)); };
  G->OnUpdateColumnSize = [&](TObject*, Integer C, Integer& W) { Events.push_back("update " + std::to_string(C) + " " + std::to_string(W)); };
  // Column 2 from 50 to 75 pixels: every other normal column grows by half, the fixed stays.
  const TRect H = G->CellRect(2, 0);
  Drag({H.Right - 1, H.Top + 5}, {H.Right - 1 + 25, H.Top + 5});
  EXPECT_EQ(G->GetColWidths(2), 75);
  EXPECT_EQ(G->GetColWidths(0), 50);
  EXPECT_EQ(G->GetColWidths(1), 75);
  EXPECT_EQ(G->GetColWidths(5), 75);
  ASSERT_GE(Events.size(), 2u);
  EXPECT_EQ(Events[Events.size() - 2], "end 2");
  EXPECT_EQ(Events.back(), "update 2 75");
  // A release right of the grid leaves the width as it was.
  G->GetMouseActions()->SetAllColumnSize(false);
  const TRect H1 = G->CellRect(1, 0);
  Press(G, H1.Right - 1, H1.Top + 5);
  MoveTo(G, G->GetWidth() + 30, H1.Top + 5);
  Release(G, G->GetWidth() + 30, H1.Top + 5);
  EXPECT_EQ(G->GetColWidths(1), 75);
}

TEST_F(GridMouseTest, FixedColumnSizedByItsBorderNeverNegative) {
  G->GetMouseActions()->SetSizeFixedCol(true);
  G->SetColWidths(0, 40);
  const int Y = G->CellRect(0, 3).Top + 5;
  std::vector<int> Ended;
  G->OnEndColumnSize = [&](TObject*, Integer C) { Ended.push_back(C); };
  Drag({40, Y}, {70, Y});
  EXPECT_EQ(G->GetColWidths(0), 70);
  // Dragged left of the column's own left edge: its least width, not a negative one.
  MoveTo(G, 90, Y);
  Drag({70, Y}, {-20, Y});
  EXPECT_GE(G->GetColWidths(0), 1);
  EXPECT_EQ(Ended, (std::vector<int>{0, 0}));
}

TEST_F(GridMouseTest, MovingAColumnByItsHeaderCarriesCellsAndSortColumn) {
  Options({goColMoving});
  for (int c = 1; c < 6; ++c) G->SetCells(c, 1, "c" + std::to_string(c));
  G->GetSortSettings()->SetColumn(4);
  std::vector<int> Asked;
  G->OnColumnMove = [&](TObject*, Integer C, bool&) { Asked.push_back(C); };
  const TPoint From = Mid(2, 0), To = Mid(4, 0);
  Drag(From, To);
  EXPECT_EQ(G->GetCells(4, 1), "c2");
  EXPECT_EQ(G->GetCells(2, 1), "c3");
  EXPECT_EQ(G->GetSortSettings()->GetColumn(), 3);  // column 4 shifted towards the source
  ASSERT_FALSE(Asked.empty());
  EXPECT_EQ(Asked.front(), 2);
  // A refused move keeps the columns.
  G->OnColumnMove = [&](TObject*, Integer, bool& Allow) { Allow = false; };
  Drag(Mid(1, 0), Mid(3, 0));
  EXPECT_EQ(G->GetCells(1, 1), "c1");
}

// Rows by their header: the bottom border sizes (all rows in proportion with AllRowSize, a
// release below the grid keeps the height), a fixed row by its border with SizeFixedRow, and a
// drag of the header moves the row with its cells unless OnRowMove refuses.
TEST_F(GridMouseTest, SizingAndMovingRowsByTheirHeaders) {
  Options({goRowSizing, goRowMoving});
  G->GetMouseActions()->SetAllRowSize(true);
  for (int r = 0; r < 8; ++r) G->SetRowHeights(r, 20);
  std::vector<int> Ended;
  G->OnEndRowSize = [&](TObject*, Integer R) { Ended.push_back(R); };
  const TRect R2 = G->CellRect(0, 2);
  Drag({R2.Left + 5, R2.Bottom - 1}, {R2.Left + 5, R2.Bottom - 1 + 10});
  EXPECT_EQ(G->GetRowHeights(2), 30);
  EXPECT_EQ(G->GetRowHeights(0), 20);  // fixed
  EXPECT_EQ(G->GetRowHeights(1), 30);
  EXPECT_EQ(G->GetRowHeights(7), 30);
  EXPECT_EQ(Ended, (std::vector<int>{2}));
  G->GetMouseActions()->SetAllRowSize(false);
  const TRect R1 = G->CellRect(0, 1);
  Press(G, R1.Left + 5, R1.Bottom - 1);
  MoveTo(G, R1.Left + 5, G->GetHeight() + 30);
  Release(G, R1.Left + 5, G->GetHeight() + 30);
  AdvanceTestClock(1000);
  EXPECT_EQ(G->GetRowHeights(1), 30);

  G->GetMouseActions()->SetSizeFixedRow(true);
  const int X = G->CellRect(2, 0).Left + 10;
  MoveTo(G, X, 20);
  Drag({X, 20}, {X, 34});
  EXPECT_EQ(G->GetRowHeights(0), 34);
  G->GetMouseActions()->SetSizeFixedRow(false);

  for (int r = 1; r < 8; ++r) G->SetCells(1, r, "r" + std::to_string(r));
  std::vector<int> Asked;
  G->OnRowMove = [&](TObject*, Integer R, bool&) { Asked.push_back(R); };
  Drag(Mid(0, 2), Mid(0, 5));
  EXPECT_EQ(G->GetCells(1, 5), "r2");
  EXPECT_EQ(G->GetCells(1, 2), "r3");
  EXPECT_EQ(G->GetCells(1, 4), "r5");
  ASSERT_FALSE(Asked.empty());
  EXPECT_EQ(Asked.front(), 2);
  G->OnRowMove = [&](TObject*, Integer, bool& Allow) { Allow = false; };
  Drag(Mid(0, 1), Mid(0, 4));
  EXPECT_EQ(G->GetCells(1, 1), "r1");
  EXPECT_EQ(G->GetCells(1, 4), "r5");
}

TEST_F(GridMouseTest, WheelMovesByItsLinesThenTheFrameworkStep) {
  const int Lines = G->GetWheelLines();
  ASSERT_GT(Lines, 0);
  G->SetCol(2);
  G->SetRow(5);
  const TPoint P = G->ClientToScreen(Mid(2, 5));
  InputMouseWheel(P, -WHEEL_DELTA);
  Pump();
  EXPECT_EQ(G->GetRow(), 5 + Lines + 1);
  InputMouseWheel(P, WHEEL_DELTA);
  Pump();
  EXPECT_EQ(G->GetRow(), 5);
  // Scrolling moves the top row and leaves the current cell.
  G->GetMouseActions()->SetWheelAction(waScroll);
  const int Top = G->GetTopRow();
  InputMouseWheel(P, -WHEEL_DELTA);
  Pump();
  EXPECT_EQ(G->GetTopRow(), Top + Lines);
  EXPECT_EQ(G->GetRow(), 5);
}

TEST_F(GridMouseTest, CtrlWheelZoomsWithinTenSteps) {
  ASSERT_EQ(G->GetWheelLines(), 3);
  const int W = G->GetColWidths(2);
  const TPoint P = G->ClientToScreen(Mid(2, 2));
  InputKeyDown(VK_CONTROL, 0);
  for (int i = 0; i < 11; ++i) InputMouseWheel(P, -WHEEL_DELTA);
  InputKeyUp(VK_CONTROL);
  Pump();
  EXPECT_EQ(G->GetZoomSteps(), 9);
  EXPECT_EQ(G->GetColWidths(2), W + 9);
}

TEST_F(GridMouseTest, AnchorsOpenOnlyAllowedLinksAndCellLinksStayInside) {
  TLinkRecorder Links;
  G->SetColWidths(1, 200);
  const std::vector<std::string> Anchors = {"http://example.org/a", "javascript:alert(1)", "file:///etc/passwd",
                                            "https://example.org/b", "CELL://R5C2", "CELL://R999C2",
                                            "mailto:me@example.org"};
  std::vector<std::string> Clicked;
  G->OnAnchorClick = [&](TObject*, Integer, Integer, const std::string& A, bool&) { Clicked.push_back(A); };
  for (size_t i = 0; i < Anchors.size(); ++i) {
    const int R = static_cast<int>(i) + 1;
    G->SetCells(1, R, "<a href=\"" + Anchors[i] + "\">link</a>");
  }
  for (size_t i = 0; i < Anchors.size(); ++i) {
    const TRect R = G->CellRect(1, static_cast<int>(i) + 1);
    Click(G, R.Left + 6, R.Top + 8);
    AdvanceTestClock(1000);
  }
  EXPECT_EQ(Clicked, Anchors);
  EXPECT_EQ(Links.Opened,
            (std::vector<std::string>{"http://example.org/a", "https://example.org/b", "mailto:me@example.org"}));
  // CELL://R5C2 moved to row 5, column 2; the reference outside the grid did nothing.
  EXPECT_EQ(Here(), (Cell{2, 5}));
}

TEST_F(GridMouseTest, HoveringLinksFiresEnterAndExitOnce) {
  G->SetColWidths(1, 300);
  G->SetCells(1, 2, "<a href=\"one\">first</a> <a href=\"two\">second</a> plain text here");
  std::vector<std::string> Events;
  G->OnAnchorEnter = [&](TObject*, Integer, Integer, const std::string& A) { Events.push_back("enter " + A); };
  G->OnAnchorExit = [&](TObject*, Integer, Integer, const std::string& A) { Events.push_back("exit " + A); };
  const TRect R = G->CellRect(1, 2);
  TBitmap B;
  B.GetCanvas()->GetFont()->Assign(G->GetFont());
  const int First = B.GetCanvas()->TextWidth("first"), Space = B.GetCanvas()->TextWidth("first ");
  const int Second = B.GetCanvas()->TextWidth("first second");
  const int Y = R.Top + 8, X0 = R.Left + 4;
  MoveTo(G, X0 + First / 2, Y);
  MoveTo(G, X0 + First / 2 + 1, Y);
  MoveTo(G, X0 + (Space + Second) / 2, Y);  // onto the second link: no exit in between
  MoveTo(G, X0 + Second + 40, Y);           // plain text
  MoveTo(G, X0 + Second + 60, Y);
  EXPECT_EQ(Events, (std::vector<std::string>{"enter one", "enter two", "exit two"}));
  EXPECT_EQ(G->GetCursor(), G->GetNormalCursor());
}

// A press on a node's glyph closes or opens its block (the Before events may refuse), and with
// NodeAllExpandContract the header node's glyph closes or opens every node at once.
TEST_F(GridMouseTest, NodeGlyphPressesOpenAndCloseBlocksAndTheHeaderNodeAll) {
  G->SetRowCount(12);
  for (int r = 1; r < 12; ++r) G->SetCells(1, r, "r" + std::to_string(r));
  G->AddNode(2, 3);
  G->AddNode(6, 3);
  std::vector<std::string> Events;
  bool Allow = true;
  G->OnBeforeContractNode = [&](TObject*, Integer R, Integer RR, bool& A) {
    Events.push_back("before contract " + std::to_string(R) + "," + std::to_string(RR));
    A = Allow;
  };
  G->OnContractNode = [&](TObject*, Integer R, Integer RR) {
    Events.push_back("contract " + std::to_string(R) + "," + std::to_string(RR));
  };
  G->OnBeforeExpandNode = [&](TObject*, Integer R, Integer RR, bool&) {
    Events.push_back("before expand " + std::to_string(R) + "," + std::to_string(RR));
  };
  G->OnExpandNode = [&](TObject*, Integer R, Integer RR) {
    Events.push_back("expand " + std::to_string(R) + "," + std::to_string(RR));
  };
  auto PressGlyph = [&](int Row) {
    const TRect R = G->CellRect(0, Row);
    Click(G, 6, (R.Top + R.Bottom) / 2);  // level 1: the glyph lies within the first 12 pixels
    AdvanceTestClock(1000);
  };
  PressGlyph(6);  // the second node, displayed and real row 6
  EXPECT_TRUE(G->IsNodeContracted(6));
  EXPECT_EQ(G->GetRowCount(), 10);
  PressGlyph(2);
  EXPECT_EQ(G->GetRowCount(), 8);
  // Displayed row 4 is now the second node, real row 6.
  PressGlyph(4);
  EXPECT_FALSE(G->IsNodeContracted(4));
  EXPECT_EQ(G->GetRowCount(), 10);
  EXPECT_EQ(Events, (std::vector<std::string>{"before contract 6,6", "contract 6,6", "before contract 2,2",
                                              "contract 2,2", "before expand 4,6", "expand 4,6"}));
  // A refusal leaves the block open; a press beside the glyph is no node press.
  Events.clear();
  Allow = false;
  PressGlyph(4);
  EXPECT_FALSE(G->IsNodeContracted(4));
  EXPECT_EQ(Events, (std::vector<std::string>{"before contract 4,6"}));
  Allow = true;
  // MoveRowOnNodeClick takes the current row to the node.
  G->GetMouseActions()->SetMoveRowOnNodeClick(true);
  G->SetRow(8);
  PressGlyph(2);
  EXPECT_FALSE(G->IsNodeContracted(2));
  EXPECT_EQ(G->GetRow(), 2);
  // The header node: all nodes close, then all open.
  G->AddNode(0, 1);
  G->GetMouseActions()->SetNodeAllExpandContract(true);
  PressGlyph(0);
  EXPECT_TRUE(G->IsNodeContracted(2));
  EXPECT_TRUE(G->IsNodeContracted(4));
  EXPECT_TRUE(G->IsNodeContracted(0));
  EXPECT_EQ(G->GetRowCount(), 8);
  PressGlyph(0);
  EXPECT_FALSE(G->IsNodeContracted(0));
  EXPECT_EQ(G->GetRowCount(), 12);
  EXPECT_FALSE(G->IsNodeContracted(6));
}

// FixedAsButtons: a pressed fixed cell shows a sunken inner edge until the release raises it.
TEST_F(GridMouseTest, FixedCellPressedAsButtonSinksUntilReleased) {
  G->SetFixedAsButtons(true);
  Options({goFixedVertLine, goFixedHorzLine});
  const TRect R = G->CellRect(3, 0);
  // Pixels are read in window coordinates: past the grid's border.
  TRect WR;
  GetWindowRect(G->GetHandle(), &WR);
  const TPoint O = G->ClientToScreen({0, 0});
  const int BX = O.X - WR.Left, BY = O.Y - WR.Top;
  // What a sunken and a raised inner edge leave at the top-left corner.
  TBitmap B;
  B.SetWidth(20);
  B.SetHeight(20);
  TRect E{0, 0, 20, 20};
  DrawEdge(B.GetCanvas(), E, BDR_SUNKENINNER, BF_RECT);
  const TColor Sunken = B.GetCanvas()->GetPixels(0, 0);
  E = {0, 0, 20, 20};
  DrawEdge(B.GetCanvas(), E, BDR_RAISEDINNER, BF_RECT);
  const TColor Raised = B.GetCanvas()->GetPixels(0, 0);
  ASSERT_NE(Sunken, Raised);
  Press(G, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  EXPECT_EQ(WindowPixel(G, BX + R.Left, BY + R.Top), Sunken);
  Release(G, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  EXPECT_EQ(WindowPixel(G, BX + R.Left, BY + R.Top), Raised);
}

// While a column is dragged by its header, the drag image (the header's text, the column's
// width) follows the pointer, the arrows stand at the column reached, and the release hides them
// all; rows the same way with the side arrows.
TEST_F(GridMouseTest, MovesShowTheDragImageAndArrowsUntilReleased) {
  Options({goColMoving, goRowMoving});
  for (int c = 1; c < 6; ++c) G->SetCells(c, 0, "head" + std::to_string(c));
  G->SetColWidths(2, 70);
  TPopupButton* Image = G->GetPopupButton();
  ASSERT_NE(Image, nullptr);
  const TPoint From = Mid(2, 0);
  Press(G, From.X, From.Y);
  MoveTo(G, Mid(3, 0).X, From.Y);
  const TPoint At = Mid(4, 0);
  MoveTo(G, At.X, At.Y);
  EXPECT_EQ(::Screen->GetCursor(), crDrag);
  ASSERT_TRUE(Image->GetVisible());
  ASSERT_TRUE(Image->HandleAllocated());
  EXPECT_TRUE(IsWindowVisible(Image->GetHandle()));
  EXPECT_EQ(Image->GetCaption(), "head2");
  EXPECT_EQ(Image->GetWidth(), 70);
  EXPECT_EQ(Image->GetHeight(), G->GetRowHeights(0));
  const TRect Pressed = G->CellRect(2, 0);
  const TPoint SP = G->ClientToScreen(At);
  EXPECT_EQ(Image->GetLeft(), SP.X - (From.X - Pressed.Left));
  EXPECT_EQ(Image->GetTop(), SP.Y - (From.Y - Pressed.Top));
  // The arrows point at column 3, the target of the step before, from its right edge (the
  // target lies right of the source).
  TArrowWindow* Up = G->GetArrowWindow(0);
  TArrowWindow* Down = G->GetArrowWindow(1);
  ASSERT_TRUE(Up->GetVisible());
  ASSERT_TRUE(Down->GetVisible());
  const TRect T3 = G->CellRect(3, 0);
  const TPoint TL = G->ClientToScreen({T3.Left, T3.Top}), BR = G->ClientToScreen({T3.Right, T3.Bottom});
  EXPECT_EQ(Up->GetLeft(), BR.X - 5);
  EXPECT_EQ(Up->GetTop(), BR.Y);
  EXPECT_EQ(Down->GetTop(), TL.Y - 8);
  Release(G, At.X, At.Y);
  AdvanceTestClock(1000);
  EXPECT_FALSE(Image->GetVisible());
  EXPECT_FALSE(IsWindowVisible(Image->GetHandle()));
  EXPECT_FALSE(Up->GetVisible());
  EXPECT_FALSE(Down->GetVisible());
  EXPECT_EQ(G->GetCells(4, 0), "head2");
  EXPECT_EQ(::Screen->GetCursor(), crDefault);
  // A row: the image shows the row's first cell; the side arrows stand at the target row.
  G->SetCells(0, 3, "row3");
  const TPoint RFrom = Mid(0, 3), RAt = Mid(0, 6);
  Press(G, RFrom.X, RFrom.Y);
  MoveTo(G, RFrom.X, Mid(0, 5).Y);
  MoveTo(G, RAt.X, RAt.Y);
  ASSERT_TRUE(Image->GetVisible());
  EXPECT_EQ(Image->GetCaption(), "row3");
  EXPECT_EQ(Image->GetHeight(), G->GetRowHeights(3));
  TArrowWindow* Right = G->GetArrowWindow(2);
  TArrowWindow* Left = G->GetArrowWindow(3);
  ASSERT_TRUE(Right->GetVisible());
  ASSERT_TRUE(Left->GetVisible());
  const TRect T5 = G->CellRect(0, 5);
  const TPoint RTL = G->ClientToScreen({T5.Left, T5.Top}), RBR = G->ClientToScreen({T5.Right, T5.Bottom});
  EXPECT_EQ(Right->GetLeft(), RTL.X - 10);
  EXPECT_EQ(Left->GetLeft(), RBR.X);
  EXPECT_EQ(Right->GetTop(), RBR.Y - 5);
  // Cancelling the mode hides them too.
  G->Perform(WM_CANCELMODE, 0, 0);
  EXPECT_FALSE(Image->GetVisible());
  EXPECT_EQ(G->GetGridState(), gsNormal);
  Release(G, RAt.X, RAt.Y);
  EXPECT_FALSE(Right->GetVisible());
  EXPECT_EQ(G->GetCells(0, 3), "row3");
}

// The header cursors and the pan cursors are the grid's own shapes (arrows pointing where the
// selection goes, with the hot spot at the tip); middle-button panning shows its symbol at the
// press point and turns the cursor the way the pointer lies.
TEST_F(GridMouseTest, HeaderAndPanCursorsAreTheGridsOwnShapes) {
  Options({goRangeSelect});
  G->GetMouseActions()->SetColSelect(true);
  G->GetMouseActions()->SetRowSelect(true);
  G->GetMouseActions()->SetAllSelect(true);
  struct CursorCase {
    Cell At;
    TCursor Expected;
    TPoint Hot;
  };
  for (const CursorCase& C : {CursorCase{{3, 0}, 8011, {16, 29}}, CursorCase{{0, 5}, 8010, {29, 16}},
                              CursorCase{{0, 0}, 8012, {25, 25}}}) {
    const TPoint P = Mid(C.At.first, C.At.second);
    MoveTo(G, P.X, P.Y);
    MoveTo(G, P.X + 1, P.Y);
    EXPECT_EQ(GetCursor(), C.Expected) << C.At.first << "," << C.At.second;
    TPoint Hot;
    cairo_surface_t* Img = GetCursorImage(C.Expected, &Hot);
    ASSERT_NE(Img, nullptr);
    EXPECT_EQ(Hot.X, C.Hot.X);
    EXPECT_EQ(Hot.Y, C.Hot.Y);
    // The arrow's body is black at the picture's centre line towards the tip.
    cairo_surface_flush(Img);
    const auto* Px = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(Img));
    const int Stride = cairo_image_surface_get_stride(Img) / 4;
    const int BX = (16 + Hot.X) / 2, BY = (16 + Hot.Y) / 2;
    EXPECT_EQ(Px[BY * Stride + BX], 0xFF000000u);
  }
  // Panning.
  G->SetIntelliPan(ipBoth);
  G->SetCol(3);
  G->SetRow(10);
  const TPoint O = Mid(3, 10);
  InputMouseMove(G->ClientToScreen(O));
  InputMouseDown(mbMiddle, G->ClientToScreen(O));
  Pump();
  EXPECT_EQ(G->GetCursor(), 8000);
  ASSERT_NE(GetCursorImage(8000), nullptr);
  TRect WR;
  GetWindowRect(G->GetHandle(), &WR);
  const TPoint CO = G->ClientToScreen({0, 0});
  const int BX = CO.X - WR.Left, BY = CO.Y - WR.Top;
  EXPECT_EQ(WindowPixel(G, BX + O.X + 16, BY + O.Y + 16), clBlack) << "the symbol's centre";
  EXPECT_EQ(WindowPixel(G, BX + O.X + 16, BY + O.Y + 1), clBlack) << "the ring";
  EXPECT_NE(WindowPixel(G, BX + O.X, BY + O.Y), clFuchsia) << "its corner is transparent";
  InputMouseMove(G->ClientToScreen({O.X - 20, O.Y - 20}));
  AdvanceTestClock(10);
  Pump();
  EXPECT_EQ(G->GetCursor(), 8006);
  EXPECT_EQ(Here(), (Cell{2, 9}));
  InputMouseDown(mbMiddle, G->ClientToScreen({O.X - 20, O.Y - 20}));
  Pump();
  EXPECT_NE(G->GetCursor(), 8006);
  EXPECT_NE(WindowPixel(G, BX + O.X + 16, BY + O.Y + 16), clBlack) << "the symbol is gone";
  EXPECT_NE(WindowPixel(G, BX + O.X + 16, BY + O.Y + 1), clBlack);
}

// The ellipsis button asks the grid's EllipsClick, which a descendant may extend; the event
// sees the current cell.
TEST_F(GridMouseTest, EllipsisButtonTakesItsTextFromTheOverridableEllipsClick) {
  Options({goEditing});
  G->SetCells(2, 3, "old");
  G->OnGetEditorType = [](TObject*, Integer, Integer, TEditorType& K) { K = edEditBtn; };
  std::vector<Cell> Seen;
  G->OnEllipsClick = [&](TObject*, Integer C, Integer R, std::string& S) {
    Seen.push_back({C, R});
    S += "+event";
  };
  G->Ellips = [](std::string& R) { R += "+hook"; };
  G->SetCol(2);
  G->SetRow(3);
  G->ShowEditor();
  Pump();
  TAsgEditBtn* E = G->GetEditBtnEditor();
  ASSERT_TRUE(E->GetVisible());
  TAsgEditButton* B = E->GetButton();
  Click(B, B->GetWidth() / 2, B->GetHeight() / 2);
  EXPECT_EQ(E->GetText(), "old+event+hook");
  EXPECT_EQ(Seen, (std::vector<Cell>{{2, 3}}));
}

// A press on the top-left cell selects every normal cell through SelectAllHook, which may
// change the block; the block is a shown selection, so the next press moves the current cell.
TEST_F(GridMouseTest, SelectAllByTheCornerGoesThroughItsHookAndStaysShown) {
  Options({goRangeSelect});
  G->GetMouseActions()->SetAllSelect(true);
  G->SelectAll = [](TGridRect& R) { R.Bottom = 10; };
  const TPoint P = Mid(0, 0);
  MoveTo(G, P.X, P.Y);
  Click(G, P.X, P.Y);
  AdvanceTestClock(1000);
  const TGridRect S = G->GetSelection();
  EXPECT_EQ((std::vector<int>{S.Left, S.Top, S.Right, S.Bottom}), (std::vector<int>{1, 1, 5, 10}));
  EXPECT_FALSE(G->GetSelectionHidden());
  ClickCell(3, 4);
  EXPECT_EQ(Here(), (Cell{3, 4}));
}

// With cells that may be dragged out, a press inside the selection waits for the release to
// select; in the node column of a node grid the press is only a cell click.
TEST_F(GridMouseTest, PressInsideSelectionWaitsForDragExceptInTheNodeColumn) {
  G->SetFixedCols(0);
  G->SetLeftCol(0);
  Options({goRangeSelect});
  G->AddNode(2, 3);
  G->GetDragDropSettings()->SetOleDropSource(true);
  struct Case {
    int Col;
    bool RowSelect;
    TGridRect After;
  };
  const TGridRect Block{0, 1, 2, 6};
  const std::vector<Case> Cases = {
      {1, false, {1, 4, 1, 4}},  // a drag could start: the release selects the cell
      {0, false, Block},         // the node column keeps the block
      {0, true, {0, 4, 5, 4}},   // unless rows are selected whole
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Col * 10 + C.RowSelect);
    TGridOptions O = G->GetOptions();
    if (C.RowSelect) O.Include(goRowSelect);
    else O.Exclude(goRowSelect);
    G->SetOptions(O);
    G->SetSelection(Block);
    std::vector<Cell> Clicked;
    G->OnClickCell = [&](TObject*, Integer R, Integer Cl) { Clicked.push_back({Cl, R}); };
    ClickCell(C.Col, 4);
    const TGridRect S = G->GetSelection();
    EXPECT_EQ((std::vector<int>{S.Left, S.Top, S.Right, S.Bottom}),
              (std::vector<int>{C.After.Left, C.After.Top, C.After.Right, C.After.Bottom}));
    EXPECT_EQ(Clicked, (std::vector<Cell>{{C.Col, 4}}));
  }
}

// A CONTROL tag: an edit control opens its in-cell editor after OnControlClick; a press on a
// button control of another cell first stores the open editor's value, and only that cell's
// button is the pressed one.
TEST_F(GridMouseTest, ControlTagsOpenTheirEditorAndRecordThePressedButtonCell) {
  G->SetColWidths(1, 150);
  G->SetColWidths(2, 150);
  G->SetDefaultRowHeight(30);
  G->SetCells(1, 2, "<CONTROL TYPE=\"EDIT\" ID=\"e1\" VALUE=\"abc\" WIDTH=\"80\"> <B>name</B>");
  G->SetCells(2, 4, "<CONTROL TYPE=\"BUTTON\" ID=\"b1\" VALUE=\"Go\" WIDTH=\"60\"> <B>go</B>");
  std::vector<std::string> Events;
  G->OnControlClick = [&](TObject*, Integer R, Integer C, const std::string& ID, const std::string& T,
                          const std::string&) {
    Events.push_back(ID + " " + T + " " + std::to_string(C) + "," + std::to_string(R) + " editor " +
                     (G->GetControlEdit()->GetVisible() ? "open" : "closed"));
  };
  const TRect E = G->CellRect(1, 2);
  Click(G, E.Left + 20, E.Top + 15);
  AdvanceTestClock(1000);
  TControlEdit* Ed = G->GetControlEdit();
  ASSERT_TRUE(Ed->GetVisible()) << ::testing::PrintToString(Events) << G->GetControlType();
  EXPECT_EQ(Ed->GetText(), "abc");
  Ed->SelectAll();
  Type("typed");
  const TRect B = G->CellRect(2, 4);
  Press(G, B.Left + 20, B.Top + 15);
  EXPECT_FALSE(Ed->GetVisible());
  EXPECT_NE(G->GetCells(1, 2).find("VALUE=\"typed\""), std::string::npos) << G->GetCells(1, 2);
  EXPECT_TRUE(G->HTMLControlDown);
  EXPECT_EQ(G->GetControlCell().X, 2);
  EXPECT_EQ(G->GetControlCell().Y, 4);
  Release(G, B.Left + 20, B.Top + 15);
  EXPECT_FALSE(G->HTMLControlDown);
  EXPECT_EQ(Events, (std::vector<std::string>{"e1 EDIT 1,2 editor closed", "b1 BUTTON 2,4 editor closed"}));
}

// With HotmailRowSelect the box in column 0 toggles the row and makes it the selected row; a
// current row that ends unselected shows no selection.
TEST_F(GridMouseTest, RowCheckBoxSelectsItsRowAndHidesTheSelectionWhenUnchecked) {
  G->GetMouseActions()->SetHotmailRowSelect(true);
  G->GetMouseActions()->SetDisjunctRowSelect(true);
  G->GetControlLook()->SetCheckAlwaysActive(true);
  G->SetCol(2);
  G->SetRow(2);
  auto ClickBox = [&](int Row) {
    const TRect R = G->CellRect(0, Row);
    Click(G, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
    AdvanceTestClock(1000);
  };
  ClickBox(6);
  EXPECT_TRUE(G->GetRowSelect(6));
  EXPECT_EQ(G->GetRow(), 6);
  EXPECT_FALSE(G->GetSelectionHidden());
  ClickBox(6);
  EXPECT_FALSE(G->GetRowSelect(6));
  EXPECT_TRUE(G->GetSelectionHidden());
}

// OnClick comes once per click: on fixed rows and columns always, on normal cells from the
// press when editing and from the release otherwise; never for a release that ends a sizing.
TEST_F(GridMouseTest, OnClickFiresOncePerClickAlsoOnFixedCells) {
  struct Case {
    const char* Name;
    bool Editing;
    Cell At;
  };
  const std::vector<Case> Cases = {
      {"fixed row, editing", true, {3, 0}},  {"fixed column, editing", true, {0, 4}},
      {"normal, editing", true, {3, 4}},     {"fixed row", false, {3, 0}},
      {"fixed column", false, {0, 4}},       {"normal", false, {2, 5}},
  };
  int Clicks = 0;
  G->OnClick = [&](TObject*) { ++Clicks; };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TGridOptions O = G->GetOptions();
    if (C.Editing) O.Include(goEditing);
    else O.Exclude(goEditing);
    G->SetOptions(O);
    Clicks = 0;
    ClickCell(C.At.first, C.At.second);
    EXPECT_EQ(Clicks, 1);
  }
  // Sizing a column by its header border is no click.
  Options({goColSizing});
  const TRect R = G->CellRect(2, 0);
  Clicks = 0;
  Drag({R.Right, (R.Top + R.Bottom) / 2}, {R.Right + 20, (R.Top + R.Bottom) / 2});
  EXPECT_EQ(Clicks, 0);
}

// A header click sorts unless a hook claims the rightmost 16 pixels; with AutoColumnMerge the
// merged runs of the merge columns are formed again over the sorted rows.
TEST_F(GridMouseTest, HeaderClickSortsAndRemergesButNotOnAClaimedRightEdge) {
  G->SetRowCount(5);
  G->GetSortSettings()->SetShow(true);
  const std::vector<std::string> Keys = {"x", "y", "x", "y"};
  for (int r = 1; r < 5; ++r) {
    G->SetCells(1, r, Keys[static_cast<size_t>(r - 1)]);
    G->SetCells(2, r, std::to_string(r));
  }
  G->GetSortSettings()->SetAutoColumnMerge(true);
  G->MergeColumnList()->Add(1);
  std::vector<Integer> Claimed;
  G->RightEdge = [&](Integer C) {
    Claimed.push_back(C);
    return false;
  };
  int Sorts = 0;
  G->OnClickSort = [&](TObject*, Integer) { ++Sorts; };
  const TRect H = G->CellRect(1, 0);
  Click(G, H.Right - 8, (H.Top + H.Bottom) / 2);
  AdvanceTestClock(1000);
  EXPECT_EQ(Claimed, (std::vector<Integer>{1}));
  EXPECT_EQ(ColumnTexts(2), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(Sorts, 0);
  ClickCell(1, 0);
  EXPECT_EQ(Sorts, 1);
  EXPECT_EQ(G->GetSortSettings()->GetColumn(), 1);
  EXPECT_EQ(ColumnTexts(2), (std::vector<int>{1, 3, 2, 4}));
  EXPECT_EQ(G->GetCellSpan(1, 1).Y, 1);
  EXPECT_EQ(G->GetCellSpan(1, 3).Y, 1);
}

// A double click on a button cell is the button's only on the button itself.
TEST_F(GridMouseTest, DoubleClickBesideACellsButtonReachesOnDblClickCell) {
  G->SetColWidths(3, 120);
  G->AddButton(3, 2, 40, 16, "Go", haLeft, vaTop);
  std::vector<Cell> Dbl;
  G->OnDblClickCell = [&](TObject*, Integer R, Integer C) { Dbl.push_back({C, R}); };
  TRect BR;
  G->GetButtonRect(3, 2, BR);
  auto DoubleClick = [&](int X, int Y) {
    Click(G, X, Y);
    Click(G, X, Y);
    AdvanceTestClock(1000);
  };
  DoubleClick((BR.Left + BR.Right) / 2, (BR.Top + BR.Bottom) / 2);
  EXPECT_TRUE(Dbl.empty());
  const TRect R = G->CellRect(3, 2);
  DoubleClick(R.Right - 10, R.Bottom - 3);
  EXPECT_EQ(Dbl, (std::vector<Cell>{{3, 2}}));
}

// Moving off the cells into the grid's empty area takes down what hovering put up: the hot
// header of the list-view look and the link cursor.
TEST_F(GridMouseTest, MovingIntoTheEmptyAreaEndsHeaderHoverAndTheLinkCursor) {
  G->SetColCount(3);
  G->SetRowCount(4);
  G->SetURLShow(true);
  G->SetLook(glListView);
  G->SetCells(1, 2, "http://example.org");
  const TPoint L = Mid(1, 2);
  MoveTo(G, L.X, L.Y);
  EXPECT_EQ(G->GetCursor(), crHandPoint);
  const TRect Last = G->CellRect(2, 3);
  MoveTo(G, Last.Right + 20, Last.Bottom + 20);
  EXPECT_EQ(G->GetCursor(), G->GetNormalCursor());
  const TPoint H = Mid(2, 0);
  MoveTo(G, H.X, H.Y);
  EXPECT_EQ(G->GetHotHeaderCell().X, 2);
  MoveTo(G, Last.Right + 20, Last.Bottom + 20);
  EXPECT_EQ(G->GetHotHeaderCell().X, -1);
}

// Only a floating footer that stands as the last row keeps rows from moving onto it.
TEST_F(GridMouseTest, RowsMoveOntoTheLastRowUnlessTheFooterStandsThere) {
  G->SetRowCount(6);
  for (TFooterStyle St : {fsFixedLastRow, fsColumnPreview}) {
    SCOPED_TRACE(static_cast<int>(St));
    for (int r = 1; r < 6; ++r) G->SetCells(1, r, std::to_string(r));
    G->GetFloatingFooter()->SetFooterStyle(St);
    G->GetFloatingFooter()->SetVisible(true);
    int Moved = 0;
    G->OnRowMoved = [&](TObject*, Integer, Integer) { ++Moved; };
    G->MoveRow(2, 5);
    const bool Moves = St != fsFixedLastRow;
    EXPECT_EQ(Moved, Moves ? 1 : 0);
    EXPECT_EQ(G->GetCells(1, 5), Moves ? "2" : "5");
    G->GetFloatingFooter()->SetVisible(false);
  }
}

// A pressed CONTROL button is drawn down in its own cell only, and up again on the release.
TEST_F(GridMouseTest, PressedControlButtonIsDrawnDownInItsCellOnly) {
  G->SetColWidths(1, 150);
  G->SetDefaultRowHeight(30);
  const std::string Button = "<CONTROL TYPE=\"BUTTON\" ID=\"b1\" VALUE=\"Go\" WIDTH=\"60\"> <B>go</B>";
  G->SetCells(1, 2, Button);
  G->SetCells(1, 4, Button);
  // The cell's pixels in the grid's window coordinates.
  auto Picture = [&](int Row) {
    TRect WR;
    GetWindowRect(G->GetHandle(), &WR);
    const TPoint O = G->ClientToScreen({0, 0});
    const TRect R = G->CellRect(1, Row);
    TShot Shot(G);
    std::vector<TColor> P;
    for (int y = R.Top; y < R.Bottom; ++y)
      for (int x = R.Left; x < R.Left + 70; ++x) P.push_back(Shot.At(G, O.X - WR.Left + x, O.Y - WR.Top + y));
    return P;
  };
  const auto Up2 = Picture(2), Up4 = Picture(4);
  const TRect R = G->CellRect(1, 2);
  Press(G, R.Left + 20, R.Top + 15);
  G->Invalidate();  // every cell painted while the button is held
  EXPECT_NE(Picture(2), Up2);
  EXPECT_EQ(Picture(4), Up4);
  Release(G, R.Left + 20, R.Top + 15);
  EXPECT_EQ(Picture(2), Up2);
}

// The selection resizer grows the selection from its top-left corner and fills the grown part
// through the paste: a number series continues, other texts repeat, and each pasted cell is
// offered to OnClipboardBeforePasteCell first. Nothing outside the grown selection changes.
TEST_F(GridMouseTest, SelectionResizerFillsTheGrownSelectionByPasting) {
  Options({goRangeSelect});
  G->SetSelectionRectangle(true);
  G->SetSelectionResizer(true);
  struct Case {
    std::vector<std::string> Start;  // rows 1 and 2 of column 1
    std::vector<std::string> Want;   // rows 1 to 5 after the drag
  };
  const std::vector<Case> Cases = {
      {{"1", "2"}, {"1", "2", "3", "4", "5"}},
      {{"a", "b"}, {"a", "b", "a", "b", "a"}},
  };
  for (const Case& C : Cases) {
    for (int r = 1; r < G->GetRowCount(); ++r) G->SetCells(1, r, "x" + std::to_string(r));
    G->SetCells(2, 3, "beside");
    G->SetCells(1, 1, C.Start[0]);
    G->SetCells(1, 2, C.Start[1]);
    G->SetSelection({1, 1, 1, 2});
    std::vector<std::pair<TGridRect, TGridRect>> Resized;
    G->OnSelectionResized = [&](TObject*, const TGridRect& O, const TGridRect& N) { Resized.push_back({O, N}); };
    std::vector<int> Offered;
    G->OnClipboardBeforePasteCell = [&](TObject*, Integer, Integer ARow, std::string&, bool&) {
      Offered.push_back(ARow);
    };
    const TRect Corner = G->CellRect(1, 2);
    Drag({Corner.Right - 2, Corner.Bottom - 2}, Mid(1, 5));
    EXPECT_TRUE((G->GetSelection() == TGridRect{1, 1, 1, 5})) << C.Start[0];
    ASSERT_EQ(Resized.size(), 1u);
    EXPECT_TRUE((Resized[0].first == TGridRect{1, 1, 1, 2}));
    EXPECT_TRUE((Resized[0].second == TGridRect{1, 1, 1, 5}));
    for (int r = 1; r < G->GetRowCount(); ++r)
      EXPECT_EQ(G->GetCells(1, r), r <= 5 ? C.Want[r - 1] : "x" + std::to_string(r)) << C.Start[0] << " row " << r;
    EXPECT_EQ(G->GetCells(2, 3), "beside");
    for (int r : {3, 4, 5}) EXPECT_NE(std::find(Offered.begin(), Offered.end(), r), Offered.end()) << r;
    G->OnSelectionResized = nullptr;
  }
  // A refused cell keeps its text.
  G->SetCells(1, 1, "1");
  G->SetCells(1, 2, "2");
  G->SetCells(1, 4, "keep");
  G->SetSelection({1, 1, 1, 2});
  G->OnClipboardBeforePasteCell = [](TObject*, Integer, Integer ARow, std::string&, bool& Allow) { Allow = ARow != 4; };
  const TRect Corner = G->CellRect(1, 2);
  Drag({Corner.Right - 2, Corner.Bottom - 2}, Mid(1, 5));
  EXPECT_EQ(G->GetCells(1, 3), "3");
  EXPECT_EQ(G->GetCells(1, 4), "keep");
  EXPECT_EQ(G->GetCells(1, 5), "5");
}

}  // namespace
