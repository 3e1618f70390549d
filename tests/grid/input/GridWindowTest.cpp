// The grid's window-level handling: thumb hints and synchronous thumb tracking, a cell scrolled
// into view, drag scrolling on its timer, painting held back between BeginUpdate and EndUpdate,
// resizing with a stretched column, cell hints, and the edit-done message.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"
#include "grid/editors/EditorTestSupport.h"
#include "platform/framework/DragDrop.h"
#include "platform/framework/ExtCtrls.h"

namespace {

class GridWindowTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    G = new TAdvStringGrid(Form);
    G->SetParent(Form);
    G->SetBounds(0, 0, 400, 240);
    G->SetColCount(6);
    G->SetRowCount(1000);
    ShowForm();
    G->SetFocus();
    Pump();
  }
  TAdvStringGrid* G = nullptr;
};

TEST_F(GridWindowTest, ThumbDragShowsTheRowItWouldReachAndSynchScrolls) {
  G->SetScrollHints(shBoth);
  std::vector<int> Asked;
  G->OnScrollHint = [&](TObject*, Integer R, std::string&) { Asked.push_back(R); };
  const int Visible = G->GetVisibleRowCount();
  G->Perform(WM_VSCROLL, MakeWParam(SB_THUMBTRACK, 127), 0);
  EXPECT_TRUE(G->GetScrollHintShown());
  EXPECT_EQ(G->GetScrollHintText(), "Row : " + std::to_string(1000 - Visible));
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0], 1000 - Visible);
  G->Perform(WM_VSCROLL, MakeWParam(SB_ENDSCROLL, 0), 0);
  EXPECT_FALSE(G->GetScrollHintShown());
  // Synchronous scrolling follows the thumb while it is dragged.
  G->SetScrollSynch(true);
  G->Perform(WM_VSCROLL, MakeWParam(SB_THUMBTRACK, 64), 0);
  EXPECT_EQ(G->GetTopRow(), MulDiv(64, 1000 - Visible - 1, 127) + 1);
  G->Perform(WM_HSCROLL, MakeWParam(SB_THUMBTRACK, 5), 0);
  EXPECT_EQ(G->GetScrollHintText(), "Col : " + std::to_string(MulDiv(5, 6 - G->GetVisibleColCount() - 1, 127) + 1));
}

TEST_F(GridWindowTest, ScrollCellInViewCentresAndLeavesVisibleCellsAlone) {
  const int VR = G->GetVisibleRowCount();
  G->ScrollCellInView(2, 500);
  EXPECT_EQ(G->GetRow(), 500);
  EXPECT_EQ(G->GetTopRow(), 500 - VR / 2);
  // Already visible: nothing moves.
  const int Top = G->GetTopRow();
  G->ScrollCellInView(2, Top + 1);
  EXPECT_EQ(G->GetTopRow(), Top);
  // Past the grid: nothing at all.
  G->ScrollCellInView(2, 1000);
  EXPECT_EQ(G->GetTopRow(), Top);
  // Near the end the top row is clamped.
  G->ScrollCellInView(2, 999);
  EXPECT_LE(G->GetTopRow(), 1000 - VR + 1);
  EXPECT_GE(999, G->GetTopRow());
}

TEST_F(GridWindowTest, DragOverTheTopMarginScrollsOnTheGridsOwnTimer) {
  G->GetDragScrollOptions()->SetActive(true);
  G->SetTopRow(50);
  int Asked = 0;
  bool Can = true;
  G->OnDragScroll = [&](TObject*, Integer, Integer, Integer& Dir, bool& C) {
    ++Asked;
    EXPECT_EQ(Dir, TAdvStringGrid::dsdUp);
    C = Can;
  };
  G->DragScrollOver(100, 10, TAdvStringGrid::dsDragEnter);
  EXPECT_TRUE(G->GetDragScrollTimerActive());
  AdvanceTestClock(999);
  Pump();
  EXPECT_EQ(G->GetTopRow(), 50);
  AdvanceTestClock(1);
  Pump();
  EXPECT_EQ(G->GetTopRow(), 49);
  AdvanceTestClock(250);
  Pump();
  EXPECT_EQ(G->GetTopRow(), 48);
  Can = false;
  AdvanceTestClock(250);
  Pump();
  EXPECT_EQ(G->GetTopRow(), 48);
  EXPECT_EQ(Asked, 3);
  // Leaving the margins stops the timer; freeing the grid with a running timer is safe.
  G->DragScrollOver(100, 120, TAdvStringGrid::dsDragMove);
  EXPECT_FALSE(G->GetDragScrollTimerActive());
  G->DragScrollOver(100, 10, TAdvStringGrid::dsDragMove);
  delete G;
  G = nullptr;
  AdvanceTestClock(2000);
  Pump();
}

TEST_F(GridWindowTest, DragScrollKeepsItsTimerWhenASelectionStartsAndEndsMeanwhile) {
  G->GetDragScrollOptions()->SetActive(true);
  G->SetTopRow(50);
  G->DragScrollOver(100, 10, TAdvStringGrid::dsDragEnter);
  // A press and release on a cell runs (and ends) the selection's own scroll timer.
  const TRect R = G->CellRect(2, 53);
  Click(G, R.Left + 5, R.Top + 5);
  EXPECT_EQ(G->GetRow(), 53);
  EXPECT_EQ(G->GetTopRow(), 50);
  AdvanceTestClock(1000);
  Pump();
  EXPECT_EQ(G->GetTopRow(), 49);
  AdvanceTestClock(250);
  Pump();
  EXPECT_EQ(G->GetTopRow(), 48);
  G->DragScrollOver(100, 120, TAdvStringGrid::dsDragLeave);
}

TEST_F(GridWindowTest, UpdatesHeldBackUntilEndUpdateEvenAfterAnException) {
  G->SetCells(2, 2, "before");
  UpdateAllWindows();
  const TRect R = G->CellRect(2, 2);
  G->BeginUpdate();
  G->SetColors(2, 2, clRed);
  UpdateAllWindows();
  EXPECT_NE(WindowPixel(G, R.Left + 30, R.Top + 3), Sys(clRed));
  G->EndUpdate();
  UpdateAllWindows();
  EXPECT_EQ(WindowPixel(G, R.Left + 30, R.Top + 3), Sys(clRed));
  // A grid that is not visible counts too.
  G->SetVisible(false);
  G->BeginUpdate();
  G->BeginUpdate();
  G->EndUpdate();
  EXPECT_EQ(G->GetUpdateCount(), 1);
  G->EndUpdate();
  EXPECT_EQ(G->GetUpdateCount(), 0);
  G->SetVisible(true);
  // The wheel's internal bracket ends even when a handler throws.
  G->SetCol(2);
  G->OnSelectCell = [](TObject*, int, int, bool&) { throw std::runtime_error("refused"); };
  EXPECT_THROW(G->Perform(WM_MOUSEWHEEL, MakeWParam(0, -WHEEL_DELTA), 0), std::runtime_error);
  EXPECT_EQ(G->GetUpdateCount(), 0);
}

TEST_F(GridWindowTest, StretchColumnFillsTheGridOnResize) {
  G->SetColCount(4);
  for (int c = 0; c < 4; ++c) G->SetColWidths(c, 50);
  G->GetColumnSize()->SetStretch(true);
  G->SetBounds(0, 0, 380, 240);
  Pump();
  int Sum = 0;
  for (int c = 0; c < 4; ++c) Sum += G->GetColWidths(c);
  EXPECT_EQ(Sum, G->GetClientWidth() - 1);
  // A stretch column past the columns does nothing inside resizing.
  G->GetColumnSize()->SetStretchColumn(9);
  EXPECT_NO_THROW({
    G->SetBounds(0, 0, 300, 240);
    Pump();
  });
  EXPECT_THROW(G->ApplyColumnStretch(9), EAdvGridError);
}

TEST_F(GridWindowTest, SynchronisedWidthsKeepTheirProportionsAndSkipWidthZero) {
  G->SetColCount(3);
  G->SetColWidths(0, 30);
  G->SetColWidths(1, 101);
  G->SetColWidths(2, 67);
  G->GetColumnSize()->SetSynchWithGrid(true);
  G->SetBounds(0, 0, 400, 240);
  Pump();
  // Many small resizes there and back do not drift by rounding.
  for (int w : {397, 391, 383, 371, 355, 0, 377, 389, 400}) {
    G->SetBounds(0, 0, w, 240);
    Pump();
  }
  EXPECT_EQ(G->GetColWidths(0), 30);
  EXPECT_EQ(G->GetColWidths(1), 101);
  EXPECT_EQ(G->GetColWidths(2), 67);
}

TEST_F(GridWindowTest, CellHintsShowCommentsAndTextThatDoesNotFit) {
  G->SetCells(1, 3, "short");
  G->SetCells(2, 3, "a text much wider than its column <b>with tags</b>");
  TCellGraphic* C = G->CreateCellGraphic(3, 3);
  C->CellType = ctComment;
  C->CellText = "a note";
  G->SetHintShowLargeText(true);
  auto Hint = [&](int Col, int Row, TPoint& Pos) {
    THintInfo HI;
    const TRect R = G->CellRect(Col, Row);
    HI.CursorPos = {R.Left + 3, R.Top + 3};
    std::string S;
    G->FillCellHint(S, HI);
    Pos = G->ScreenToClient(HI.HintPos);
    EXPECT_EQ(HI.HintColor, G->GetHintColor());
    return S;
  };
  TPoint Pos;
  EXPECT_EQ(Hint(1, 3, Pos), "");
  EXPECT_EQ(Hint(2, 3, Pos), "a text much wider than its column with tags");
  EXPECT_EQ(Pos.Y, G->CellRect(2, 3).Top);
  EXPECT_EQ(Hint(3, 3, Pos), "a note");
  EXPECT_EQ(Pos, (TPoint{G->CellRect(3, 3).Right, G->CellRect(3, 3).Top}));
  EXPECT_EQ(G->GetHintCell(), (TPoint{3, 3}));
}

TEST_F(GridWindowTest, GridFollowsItsFormAndKeepsTheFormsHandler) {
  auto* F = new TForm(Application);
  F->SetBounds(50, 50, 300, 200);
  int Calls = 0;
  F->OnResize = [&](TObject*) {
    ++Calls;
    throw std::runtime_error("the form's own handler failed");
  };
  auto* H = new TAdvStringGrid(F);
  H->SetParent(F);
  H->SetBounds(0, 0, 200, 100);
  H->SetSizeWithForm(true);
  F->Show();
  Pump();
  EXPECT_NO_THROW({
    F->SetBounds(50, 50, 350, 230);
    Pump();
  });
  EXPECT_EQ(H->GetWidth(), 250);
  EXPECT_EQ(H->GetHeight(), 130);
  EXPECT_GE(Calls, 1);
}

TEST_F(GridWindowTest, EditDoneMessageReachesOnEditCellDone) {
  std::vector<std::pair<int, int>> Done;
  G->OnEditCellDone = [&](TObject*, Integer C, Integer R) { Done.push_back({C, R}); };
  G->DoEditingDone(3, 7);
  Pump();
  EXPECT_EQ(Done, (std::vector<std::pair<int, int>>{{3, 7}}));
}

// What is typed into a spin or edit-button editor reaches the cell at once, before the edit
// ends; opening the editor writes nothing back (a cell's tags survive).
TEST_F(GridWindowTest, TypingIntoSpinAndButtonEditorsReachesTheCellAtOnce) {
  TGridOptions O = G->GetOptions();
  O.Include(goEditing);
  G->SetOptions(O);
  G->OnGetEditorType = [](TObject*, Integer C, Integer, TEditorType& K) { K = C == 1 ? edSpinEdit : edEditBtn; };
  G->SetCells(1, 1, "5");
  G->SetCells(2, 1, "<b>7</b>");
  G->SetCol(2);
  G->SetRow(1);
  G->ShowEditor();
  Pump();
  ASSERT_TRUE(G->GetEditBtnEditor()->GetVisible());
  EXPECT_EQ(G->GetCells(2, 1), "<b>7</b>");
  G->GetEditBtnEditor()->SelectAll();
  Type("42");
  EXPECT_TRUE(G->GetEditBtnEditor()->GetVisible());
  EXPECT_EQ(G->GetCells(2, 1), "42");
  Key(VK_RETURN);
  EXPECT_EQ(G->GetCells(2, 1), "42");
  G->SetCol(1);
  G->SetRow(1);
  G->ShowEditor();
  Pump();
  ASSERT_TRUE(G->GetSpinEditor()->GetVisible());
  G->GetSpinEditor()->SelectAll();
  Type("8");
  EXPECT_TRUE(G->GetSpinEditor()->GetVisible());
  EXPECT_EQ(G->GetCells(1, 1), "8");
}

// The combo editor's notifications reach the grid as commands of its child: a choice fires
// OnComboChange once with the item, typing fires it with -1 and the text, closing the list
// fires OnComboCloseUp.
TEST_F(GridWindowTest, ComboNotificationsReachTheApplicationThroughTheGrid) {
  TGridOptions O = G->GetOptions();
  O.Include(goEditing);
  G->SetOptions(O);
  TEditorType Kind = edComboList;
  G->OnGetEditorType = [&](TObject*, Integer, Integer, TEditorType& K) {
    K = Kind;
    G->GetComboEditor()->GetItems()->SetText("alpha\nbeta\ngamma\n");
  };
  std::vector<std::string> Seen;
  G->OnComboChange = [&](TObject*, Integer C, Integer R, Integer I, std::string S) {
    Seen.push_back(std::to_string(C) + "," + std::to_string(R) + " " + std::to_string(I) + " " + S);
  };
  int Closed = 0;
  G->OnComboCloseUp = [&](TObject*, Integer, Integer) { ++Closed; };
  G->SetCells(1, 2, "alpha");
  G->SetCol(1);
  G->SetRow(2);
  G->ShowEditor();
  Pump();
  TASGComboBox* C = G->GetComboEditor();
  ASSERT_TRUE(C->GetVisible());
  Key(VK_DOWN);  // the next item, chosen by the user
  EXPECT_EQ(Seen, (std::vector<std::string>{"1,2 1 beta"}));
  SendMessage(G->GetHandle(), WM_COMMAND, MakeWParam(0, CBN_CLOSEUP), reinterpret_cast<LPARAM>(C->GetHandle()));
  EXPECT_EQ(Closed, 1);
  Key(VK_RETURN);
  EXPECT_EQ(G->GetCells(1, 2), "beta");
  // Typing into an editable combo that matches no item reports the combo's item (none, with no
  // text), then the typed text.
  Seen.clear();
  Kind = edComboEdit;
  G->SetCells(1, 3, "");
  G->SetCol(1);
  G->SetRow(3);
  G->ShowEditor();
  Pump();
  ASSERT_TRUE(C->GetVisible());
  Type("zz");
  EXPECT_EQ(Seen, (std::vector<std::string>{"1,3 -1 ", "1,3 -1 z", "1,3 -1 ", "1,3 -1 zz"}));
}

// While an editor's value is stored the grid ignores the loss of the focus.
TEST_F(GridWindowTest, FocusLossWhileAnEditIsStoredIsIgnored) {
  TGridOptions O = G->GetOptions();
  O.Include(goEditing);
  G->SetOptions(O);
  G->OnGetEditorType = [](TObject*, Integer, Integer, TEditorType& K) { K = edEditBtn; };
  std::vector<LRESULT> Answers;
  G->OnSetEditText = [&](TObject*, int, int, const std::string&) {
    Answers.push_back(SendMessage(G->GetHandle(), WM_KILLFOCUS, 0, 0));
  };
  G->SetCol(1);
  G->SetRow(1);
  G->ShowEditor();
  Pump();
  G->GetEditBtnEditor()->SetText("stored");
  Answers.clear();
  G->HideCellEditor();
  ASSERT_FALSE(Answers.empty());
  EXPECT_EQ(Answers[0], 1);
  EXPECT_EQ(G->GetCells(1, 1), "stored");
  EXPECT_EQ(SendMessage(G->GetHandle(), WM_KILLFOCUS, 0, 0), 0);
}

// A control of the program dragged over the grid: resting in the top margin scrolls on the
// drag-scroll timer, the grid's OnDragOver answers, and the drop stops the timer.
TEST_F(GridWindowTest, ProgramDragsOverTheGridScrollIt) {
  G->SetBounds(0, 0, 300, 240);
  auto* Source = new TListBox(Form);
  Source->SetParent(Form);
  Source->SetBounds(320, 10, 80, 100);
  Source->GetItems()->Add("one");
  Source->SetDragMode(dmAutomatic);
  G->GetDragScrollOptions()->SetActive(true);
  G->SetTopRow(50);
  Pump();
  std::vector<int> States;
  G->OnDragOver = [&](TObject*, TObject* Src, int, int, ::TDragState S, bool& Accept) {
    States.push_back(S);
    Accept = Src == Source;
  };
  auto Mouse = [&](TPoint P, int Kind) {
    InputMouseMove(P);
    if (Kind == 1) InputMouseDown(mbLeft, P);
    if (Kind == 2) InputMouseUp(mbLeft, P);
    Pump();
  };
  Mouse(Source->ClientToScreen({10, 5}), 1);
  Mouse(Source->ClientToScreen({20, 15}), 0);
  Mouse(G->ClientToScreen({100, 10}), 0);
  EXPECT_TRUE(G->GetDragScrollTimerActive());
  AdvanceTestClock(1000);
  Pump();
  EXPECT_EQ(G->GetTopRow(), 49);
  Mouse(G->ClientToScreen({100, 10}), 2);
  EXPECT_FALSE(G->GetDragScrollTimerActive());
  ASSERT_FALSE(States.empty());
  EXPECT_EQ(States.front(), ::dsDragEnter);
}

// A background picture fixed in place stays where it is while the cells scroll under it.
TEST_F(GridWindowTest, FixedBackgroundPictureStaysInPlaceWhileScrolling) {
  TBitmap Pic;
  Pic.SetWidth(40);
  Pic.SetHeight(30);
  Pic.GetCanvas()->GetBrush()->SetColor(clRed);
  Pic.GetCanvas()->FillRect({0, 0, 40, 30});
  G->GetBackGround()->SetBitmap(&Pic);
  G->GetBackGround()->SetLeft(120);
  G->GetBackGround()->SetTop(80);
  G->GetBackGround()->SetDisplay(bdFixed);
  TRect WR;
  GetWindowRect(G->GetHandle(), &WR);
  const TPoint O = G->ClientToScreen({0, 0});
  const int BX = O.X - WR.Left, BY = O.Y - WR.Top;
  auto RedAt = [&](int X, int Y) { return WindowPixel(G, BX + X, BY + Y) == clRed; };
  // A point of the picture that lies inside a cell, away from grid lines.
  int PX = 121, PY = 81;
  for (; PY < 109; ++PY) if (RedAt(PX + 5, PY)) break;
  ASSERT_TRUE(RedAt(PX + 5, PY)) << "the picture is drawn";
  G->Perform(WM_VSCROLL, MakeWParam(SB_LINEDOWN, 0), 0);
  G->Perform(WM_VSCROLL, MakeWParam(SB_ENDSCROLL, 0), 0);
  Pump();
  EXPECT_EQ(G->GetTopRow(), 2);
  EXPECT_TRUE(RedAt(PX + 5, PY));
  G->SetLeftCol(2);
  Pump();
  EXPECT_TRUE(RedAt(PX + 5, PY));
}

// An editor shown over a check box cell is hidden when the cells are sized or scrolled; over
// any other cell it stays.
TEST_F(GridWindowTest, AnEditorOverACheckBoxCellGoesWhenCellsAreSizedOrScrolled) {
  TGridOptions O = G->GetOptions();
  O.Include(goEditing);
  G->SetOptions(O);
  const std::vector<std::pair<std::string, std::function<void()>>> Changes = {
      {"column width", [&] { G->SetColWidths(1, G->GetColWidths(1) + 10); }},
      {"row height", [&] { G->SetRowHeights(1, G->GetRowHeights(1) + 4); }},
      {"scroll", [&] { G->Perform(WM_VSCROLL, MakeWParam(SB_LINEDOWN, 0), 0); }},
  };
  for (const auto& [What, Change] : Changes) {
    SCOPED_TRACE(What);
    for (const bool CheckCell : {false, true}) {
      G->SetTopRow(1);
      G->SetCol(CheckCell ? 2 : 1);
      G->SetRow(3);
      G->ShowEditor();
      ASSERT_TRUE(G->GetEditorActive());
      // No editor opens over a check box: this one came while the cell was being edited.
      if (CheckCell) G->AddCheckBox(2, 3, false, false);
      Change();
      EXPECT_EQ(G->GetEditorActive(), !CheckCell);
      G->HideCellEditor();
      G->HideEditor();
      G->RemoveCellGraphic(2, 3);
    }
  }
}

// A shown floating footer takes the grid's new colour; a hidden one keeps its own.
TEST_F(GridWindowTest, AShownFloatingFooterFollowsTheGridsColour) {
  TFloatingFooter* F = G->GetFloatingFooter();
  F->SetColor(clYellow);
  G->SetColor(clAqua);
  EXPECT_EQ(F->GetColor(), clYellow);
  F->SetVisible(true);
  G->SetColor(clLime);
  EXPECT_EQ(F->GetColor(), clLime);
}

// The grid paints every pixel of its client area itself and refuses to erase it first.
TEST_F(GridWindowTest, TheBackgroundIsNeverErased) {
  G->SetColCount(2);
  G->SetRowCount(3);
  UpdateAllWindows();
  TRect WR;
  GetWindowRect(G->GetHandle(), &WR);
  const TPoint O = G->ClientToScreen({0, 0});
  auto Pixel = [&](int X, int Y) { return WindowPixel(G, O.X - WR.Left + X, O.Y - WR.Top + Y); };
  const TRect Fixed = G->CellRect(0, 0);
  const TPoint InFixed{Fixed.Left + 3, Fixed.Top + 3};
  const auto Header = Pixel(InFixed.X, InFixed.Y);
  ASSERT_NE(Header, Sys(G->GetColor()));
  HDC DC = GetDC(G->GetHandle());
  EXPECT_EQ(SendMessage(G->GetHandle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0), 0);
  ReleaseDC(G->GetHandle(), DC);
  EXPECT_EQ(Pixel(InFixed.X, InFixed.Y), Header);
  // A repaint that asks for erasing still leaves nothing unpainted past the cells.
  G->SetColor(clYellow);
  InvalidateRect(G->GetHandle(), nullptr, true);
  UpdateAllWindows();
  EXPECT_EQ(Pixel(G->GetClientWidth() - 2, G->GetClientHeight() - 2), Sys(clYellow));
}

TEST_F(GridWindowTest, AThemeChangeAdaptsTheLookOnlyWithAutoThemeAdapt) {
  for (const bool Adapt : {false, true}) {
    SCOPED_TRACE(Adapt);
    G->SetAutoThemeAdapt(Adapt);
    G->SetActiveCellColor(clRed);
    SendMessage(G->GetHandle(), WM_THEMECHANGED, 0, 0);
    // No visual-style theme is active here: the adapted look is the plain one.
    EXPECT_EQ(G->GetActiveCellColor(), Adapt ? clWhite : clRed);
  }
}

// The proportional thumbs come back on activation and on the first paint of a grid that never
// takes the focus, whatever range the framework left on the bars (0..127, no page).
TEST_F(GridWindowTest, ProportionalThumbsComeBackOnActivationCountChangesAndTheFirstPaint) {
  auto Info = [](TAdvStringGrid* A, int Bar) {
    SCROLLINFO SI;
    SI.fMask = SIF_ALL;
    GetScrollInfo(A->GetHandle(), Bar, &SI);
    return std::make_pair(SI.nMax, SI.nPage);
  };
  auto Spoil = [](TAdvStringGrid* A, int Bar) {
    SCROLLINFO SI;
    SI.fMask = SIF_RANGE | SIF_PAGE;
    SI.nMax = 127;
    SI.nPage = 0;
    SetScrollInfo(A->GetHandle(), Bar, &SI, false);
  };
  G->SetRowCount(20);
  G->SetColCount(12);
  G->SetScrollProportional(true);
  for (const int Bar : {SB_VERT, SB_HORZ}) {
    SCOPED_TRACE(Bar);
    const auto Proportional = Info(G, Bar);
    EXPECT_GT(Proportional.first, 127);
    EXPECT_EQ(Proportional.second, static_cast<UINT>(Proportional.first - 126));
    Spoil(G, Bar);
    G->Perform(CM_UIACTIVATE, 0, 0);
    EXPECT_EQ(Info(G, Bar), Proportional);
  }
  // A new row or column count gives the thumbs their proportions for the new count.
  G->SetRowCount(40);
  EXPECT_GT(Info(G, SB_VERT).first, 127);
  EXPECT_EQ(Info(G, SB_VERT).second, static_cast<UINT>(Info(G, SB_VERT).first - 126));
  G->SetColCount(14);
  EXPECT_GT(Info(G, SB_HORZ).first, 127);
  for (const bool TabStop : {false, true}) {
    SCOPED_TRACE(TabStop);
    auto* H = new TAdvStringGrid(Form);
    H->SetTabStop(TabStop);
    H->SetParent(Form);
    H->SetBounds(0, 250, 300, 100);
    H->SetRowCount(20);
    H->SetScrollProportional(true);
    H->HandleNeeded();
    Spoil(H, SB_VERT);
    UpdateAllWindows();
    EXPECT_EQ(Info(H, SB_VERT).first > 127, !TabStop);
    // Only the first paint.
    Spoil(H, SB_VERT);
    H->Invalidate();
    UpdateAllWindows();
    EXPECT_EQ(Info(H, SB_VERT).first, 127);
    delete H;
  }
}

// A window made again (after a style change, say) is a drop target again.
TEST_F(GridWindowTest, ARecreatedWindowIsRegisteredAsDropTargetAgain) {
  G->GetDragDropSettings()->SetOleDropTarget(true);
  const TPoint P = G->ClientToScreen({100, 100});
  ASSERT_EQ(DropTargetAt(P), static_cast<IDropTarget*>(G->GetDropTarget()));
  G->RecreateWnd();
  G->HandleNeeded();
  Pump();
  EXPECT_TRUE(G->GetDropTargetRegistered());
  EXPECT_EQ(DropTargetAt(G->ClientToScreen({100, 100})), static_cast<IDropTarget*>(G->GetDropTarget()));
}

TEST_F(GridWindowTest, TypedCharactersAreWantedForLookupInTheSortedColumn) {
  for (const bool RowSelect : {false, true}) {
    for (const bool Lookup : {false, true}) {
      SCOPED_TRACE(std::to_string(RowSelect) + " " + std::to_string(Lookup));
      TGridOptions O = G->GetOptions();
      if (RowSelect) O.Include(goRowSelect);
      else O.Exclude(goRowSelect);
      O.Exclude(goEditing);
      G->SetOptions(O);
      G->GetNavigation()->SetAutoGotoWhenSorted(Lookup);
      const auto Code = SendMessage(G->GetHandle(), WM_GETDLGCODE, 0, 0);
      EXPECT_EQ((Code & DLGC_WANTCHARS) != 0, Lookup);
      EXPECT_NE(Code & DLGC_WANTARROWS, 0);
    }
  }
}

// Controls placed in cells cover their cell less one pixel each way, only while the cell is in
// view and not a fixed one.
TEST_F(GridWindowTest, CellControlsCoverTheirCellOnlyInView) {
  auto* InCell = new TPanel(Form);
  InCell->SetParent(G);
  auto* InFixed = new TPanel(Form);
  InFixed->SetParent(G);
  G->AddCellControl(2, 3, InCell);
  G->AddCellControl(0, 4, InFixed);
  const TRect R = G->CellRect(2, 3);
  EXPECT_TRUE(InCell->GetVisible());
  EXPECT_EQ(InCell->GetBoundsRect(), (TRect{R.Left, R.Top, R.Right - 1, R.Bottom - 1}));
  EXPECT_FALSE(InFixed->GetVisible());
  G->SetTopRow(10);
  EXPECT_FALSE(InCell->GetVisible());
  G->SetTopRow(1);
  EXPECT_TRUE(InCell->GetVisible());
}

TEST_F(GridWindowTest, CellControlsFollowAGrownGridAndMovedRows) {
  auto Place = [&](Integer R) {
    auto* P = new TPanel(Form);
    P->SetParent(G);
    G->AddCellControl(2, R, P);
    return P;
  };
  auto Over = [&](TPanel* P, Integer R) {
    const TRect C = G->CellRect(2, R);
    return P->GetVisible() && P->GetBoundsRect() == (TRect{C.Left, C.Top, C.Right - 1, C.Bottom - 1});
  };
  TPanel* Far = Place(15);
  EXPECT_FALSE(Far->GetVisible());
  // The grid grows until row 15 is in view: its control comes up over it.
  G->SetBounds(0, 0, 400, 640);
  ASSERT_GT(G->GetVisibleRowCount(), 15);
  EXPECT_TRUE(Over(Far, 15));

  // Rows moved by their header take their controls along; the rows between shift by one.
  TPanel* A = Place(3);
  TPanel* B = Place(5);
  G->DoMoveRow(3, 6);  // down: 4..6 go one up
  EXPECT_TRUE(Over(A, 6));
  EXPECT_TRUE(Over(B, 4));
  EXPECT_TRUE(Over(Far, 15));
  G->DoMoveRow(6, 2);  // up: 2..5 go one down
  EXPECT_TRUE(Over(A, 2));
  EXPECT_TRUE(Over(B, 5));
  EXPECT_TRUE(Over(Far, 15));
}

TEST_F(GridWindowTest, VersionTextAndGoingToTheFirstRow) {
  EXPECT_EQ(G->GetVersionString(), "3.5.5.1 June, 2007");
  EXPECT_EQ(G->GetVersion(), "3.5.5.1");
  G->SetRow(50);
  G->GotoFirstRow();
  EXPECT_EQ(G->GetRow(), G->GetFixedRows());
}

}  // namespace
