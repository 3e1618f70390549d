/*
 * Drives the advanced string grid and its settings objects through their public calls and checks
 * what they report afterwards. Tests that use the fixture's grid start from a fresh one of 5
 * columns by 10 rows with one fixed row and column, so ordinary cells begin at (1, 1). Cell calls
 * take the column first, while some events, such as the fixed-cell and can-edit ones, pass the row
 * first. The repaint and drop-target tests put a grid on a shown form, since they need a real
 * window. Several checks depend on state left by earlier lines of the same test, so the order of
 * statements matters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"
#include "grid/AdvObj.h"
#include "grid/AdvUtil.h"
#include "platform/core/IniFiles.h"
#include "platform/framework/Forms.h"
#include "support/TestSupport.h"

namespace {

class GridTest : public ::testing::Test {
 protected:
  // The grid has no owner, so the smart pointer alone frees it. That lets a test destroy the grid
  // early with reset() and check what other objects do afterwards.
  void SetUp() override { G = std::make_unique<TAdvStringGrid>(nullptr); }
  std::unique_ptr<TAdvStringGrid> G;
};

// A bare object whose address is all that matters. Tests create it on the stack, where it dies
// before the fixture's grid does, so the grid may hold the pointer but must not delete it.
class TUserObject : public TObject {};

TEST_F(GridTest, NewGridHasItsPublishedDefaults) {
  EXPECT_EQ(G->GetRowCount(), 10);
  EXPECT_EQ(G->GetColCount(), 5);
  EXPECT_EQ(G->GetFixedRows(), 1);
  EXPECT_EQ(G->GetFixedCols(), 1);
  EXPECT_EQ(G->GetDefaultRowHeight(), 21);
  EXPECT_EQ(G->GetFixedRowHeight(), 21);
  EXPECT_EQ(G->GetWidth(), 400);
  EXPECT_EQ(G->GetHeight(), 250);
  EXPECT_EQ(G->GetGridLineWidth(), 1);
  EXPECT_EQ(G->TCustomGrid::GetGridLineWidth(), 0);  // cells lie edge to edge
  EXPECT_EQ(G->GetGridLineColor(), 0xC0C0C0);
  EXPECT_FALSE(G->GetDefaultDrawing());
  EXPECT_TRUE(G->GetOptions().Contains(goDrawFocusSelected));
  EXPECT_EQ(G->GetActiveRowColor(), clInfoBk);
  EXPECT_EQ(G->GetSelectionColor(), 0xEACAB6);
  EXPECT_EQ(G->GetSelectionColorTo(), clNone);
  EXPECT_EQ(G->GetSelectionTextColor(), clBlack);
  EXPECT_TRUE(G->GetShowSelection());
  EXPECT_TRUE(G->GetEnableHTML());
  EXPECT_TRUE(G->GetWordWrap());
  EXPECT_EQ(G->GetVAlignment(), vtaTop);
  EXPECT_EQ(G->GetFloatFormat(), "%.2f");
  EXPECT_EQ(G->GetLook(), glXP);
  EXPECT_EQ(G->GetURLColor(), 0xFF0000);
  EXPECT_EQ(G->GetActiveCellColor(), 0x808080);
  EXPECT_EQ(G->GetHintColor(), clInfoBk);
  EXPECT_EQ(G->GetDefaultEditor(), edNormal);
  EXPECT_EQ(G->GetIntelliPan(), ipVertical);
  EXPECT_EQ(G->GetScrollBars(), ssBoth);
  EXPECT_EQ(G->GetFixedFont()->GetName(), "Tahoma");
  EXPECT_TRUE(G->GetFixedFont()->GetStyle().Contains(fsBold));
  EXPECT_TRUE(G->GetActiveCellFont()->GetStyle().Contains(fsBold));
  EXPECT_EQ(G->GetVersion(), "3.5.5.1");
  // The setter accepts a value without effect: the version reads the same afterwards.
  G->SetVersion("9.9.9.9");
  EXPECT_EQ(G->GetVersion(), "3.5.5.1");
  std::string V;
  // The check texts come back through the last argument, not as a return value.
  G->GetCheckTrue(1, 1, V);
  EXPECT_EQ(V, "Y");
  G->GetCheckFalse(1, 1, V);
  EXPECT_EQ(V, "N");
  // A sample of the settings objects.
  EXPECT_TRUE(G->GetNavigation()->GetAllowClipboardColGrow());
  EXPECT_TRUE(G->GetNavigation()->GetSkipFixedCells());
  EXPECT_EQ(G->GetNavigation()->GetHomeEndKey(), heFirstLastColumn);
  EXPECT_TRUE(G->GetMouseActions()->GetAutoSizeColOnDblClick());
  EXPECT_EQ(G->GetColumnSize()->GetStretchColumn(), -1);
  EXPECT_EQ(G->GetColumnSize()->GetLocation(), clRegistry);
  EXPECT_EQ(G->GetGrouping()->GetHeaderLineColor(), 0xFF0000);
  EXPECT_TRUE(G->GetDragDropSettings()->GetOleAcceptFiles());
  EXPECT_EQ(G->GetBalloon()->GetReshowDelay(), -1);
  EXPECT_EQ(G->GetShowModified()->GetColor(), 0x00FFFF);
  EXPECT_EQ(G->GetDragScrollOptions()->GetDelays()->GetInitialDelay(), 1000);
  EXPECT_EQ(G->GetDragScrollOptions()->GetMargins()->GetRightMargin(), 50);
  EXPECT_EQ(G->GetProgressAppearance()->GetUnCompleteFontColor(), clWindowText);
  EXPECT_EQ(G->GetProgressAppearance()->GetLevel2Color(), 0x53A9FF);
  EXPECT_EQ(G->GetHTMLSettings()->GetWidth(), 100);
  EXPECT_EQ(G->GetPrintSettings()->GetDateFormat(), "dd/mm/yyyy");
  EXPECT_EQ(G->GetPrintSettings()->GetBorders(), pbSingle);
  EXPECT_TRUE(G->GetPrintSettings()->GetUseDisplayFont());
  EXPECT_NE(CF_GRIDCELLS(), 0u);
  // Registering the same message name twice yields the same number, so this comparison proves
  // which name the grid registered.
  EXPECT_EQ(WM_GRIDEDITDONE(), RegisterWindowMessage("GridEditDone"));
}

TEST_F(GridTest, CellsAndObjectsBeyondTheDimensionsAndNegativeOnes) {
  // With 10 rows the last index is 9, so Past is 10, the first row outside the grid.
  const Integer Past = G->GetRowCount();
  // What an editor stores in the row just past the last row is kept and read back.
  G->SetCells(2, Past, "past");
  EXPECT_EQ(G->GetCells(2, Past), "past");
  TUserObject U;
  G->SetObjects(3, Past + 50, &U);
  EXPECT_EQ(G->GetObjects(3, Past + 50), &U);
  EXPECT_EQ(G->GetCells(3, Past + 50), "");
  // Column 7 lies outside the 5 columns as well, so both coordinates are out of range here.
  G->SetColors(7, Past + 2, clRed);
  EXPECT_EQ(G->GetColors(7, Past + 2), clRed);
  // Growing to 11 rows makes row 10 a real row, and the text stored there earlier must survive the
  // resize.
  G->SetRowCount(Past + 1);
  EXPECT_EQ(G->GetCells(2, Past), "past");
  // Negative coordinates read as empty and store nothing.
  for (auto [C, R] : std::vector<std::pair<int, int>>{{-1, 1}, {1, -1}, {-3, -3}}) {
    G->SetCells(C, R, "x");
    G->SetObjects(C, R, &U);
    G->SetColors(C, R, clRed);
    G->SetReadOnly(C, R, true);
    G->MergeCells(C, R, 1, 1);
    EXPECT_EQ(G->GetCells(C, R), "");
    EXPECT_EQ(G->GetObjects(C, R), nullptr);
    EXPECT_EQ(G->GetColors(C, R), clNone);
    EXPECT_FALSE(G->GetReadOnly(C, R));
    EXPECT_FALSE(G->HasCellProperties(C, R));
    // Even a cell that cannot exist yields a properties object, so callers can use the result
    // without a null check, while HasCellProperties still answers false.
    EXPECT_NE(G->GetCellProperties(C, R), nullptr);
  }
  // An object on an empty cell: text stays empty, nothing of the cell defaults is set.
  G->SetObjects(1, 1, &U);
  EXPECT_EQ(G->GetCells(1, 1), "");
  // Storing the object already created the properties of this cell, so this call only fetches them
  // and does not fill in defaults. Compare cell (2, 2) below, where the call itself creates them.
  TCellProperties* P = G->GetCellProperties(1, 1);
  EXPECT_EQ(P->GetBrushColor(), clNone);
  EXPECT_EQ(P->FontColor, clNone);
  EXPECT_EQ(P->FontName, "");
  EXPECT_EQ(P->FontSize, 0);
  // Properties made on demand take the cell defaults.
  TCellProperties* D = G->GetCellProperties(2, 2);
  EXPECT_EQ(D->GetBrushColor(), G->GetColor());
  EXPECT_FALSE(D->FontName.empty());
}

TEST_F(GridTest, DisplayTextEventsApplyBelowTheRowLimit) {
  G->SetCells(1, 1, "ab");
  G->SetCells(1, 20, "far");
  G->OnGetDisplText = [](TObject*, Integer, Integer, std::string& V) { V += "!"; };
  EXPECT_EQ(G->GetCells(1, 1), "ab!");
  EXPECT_EQ(G->GetCells(1, 20), "far");  // beyond the limit: no events
  // The wide event runs after the narrow one and receives its result: "ab" becomes "ab!", then
  // gets the accented letter, and the whole is returned in the encoded form of wide text. The raw
  // cell keeps "ab" throughout.
  G->OnGetDisplWideText = [](TObject*, Integer, Integer, WideString& W) { W += u"\u00E9"; };
  EXPECT_EQ(G->GetCells(1, 1), EncodeWideCellText(u"ab!\u00E9"));
  EXPECT_EQ(G->GetRawCell(1, 1), "ab");
}

TEST_F(GridTest, ChangingTheMergeColumnListMergesAgain) {
  const char* Keys[] = {"x", "x", "y", "y", "y"};
  // Rows 1 and 2 hold x, rows 3 to 5 hold y, so column 1 should fall into two merged runs.
  for (int r = 1; r <= 5; ++r) G->SetCells(1, r, Keys[r - 1]);
  G->MergeColumnList()->Add(1);
  // A span counts the extra cells beyond the base, not the size: two merged rows give (0, 1) and
  // three give (0, 2).
  EXPECT_EQ(G->GetCellSpan(1, 1), (TPoint{0, 1}));
  EXPECT_EQ(G->GetCellSpan(1, 3), (TPoint{0, 2}));
  EXPECT_EQ(G->GetBaseCell(1, 5), (TPoint{1, 3}));
  // Removing the column from the list must undo the merges it caused, without a separate call to
  // split them.
  G->MergeColumnList()->Delete(0);
  EXPECT_FALSE(G->IsMergedCell(1, 1));
  EXPECT_FALSE(G->IsMergedCell(1, 3));
}

TEST_F(GridTest, MergedCells) {
  G->SetCells(1, 1, "base");
  G->SetCells(2, 2, "hidden");
  // The arguments are column, row, width and height. The covered cell keeps its own text
  // underneath: reads answer with the base cell's text until the split further down brings
  // "hidden" back.
  G->MergeCells(1, 1, 2, 2);
  EXPECT_TRUE(G->IsMergedCell(1, 1));
  EXPECT_TRUE(G->IsCoveredCell(2, 2));
  EXPECT_FALSE(G->IsBaseCell(2, 1));
  EXPECT_EQ(G->GetCells(2, 2), "base");
  EXPECT_EQ(G->GetBaseCell(2, 2), (TPoint{1, 1}));
  EXPECT_EQ(G->GetCellSpan(2, 1), (TPoint{1, 1}));
  EXPECT_TRUE(G->RowsShareMergedCells(1, 2));
  // A write to a covered cell goes to the base cell.
  G->SetCells(2, 1, "written through");
  EXPECT_EQ(G->GetRawCell(1, 1), "written through");
  // Cells lie edge to edge: the area is exactly its cells, however far from the top-left.
  EXPECT_EQ(G->MergedCellSize(2, 2), (TPoint{G->GetColWidths(1) + G->GetColWidths(2), 42}));
  // The grid is made large enough to show the whole area, as the rectangles below are taken from
  // cells near its far corner. Column 9 and row 20 get odd sizes, so a calculation from default
  // sizes would give a wrong rectangle.
  G->SetBounds(0, 0, 900, 700);
  G->SetColCount(12);
  G->SetRowCount(30);
  G->SetColWidths(9, 33);
  G->SetRowHeights(20, 17);
  // Covers columns 9 to 10 and rows 20 to 22. Any cell of the area, base or covered, must report
  // the same rectangle, from the top left of (9, 20) to the bottom right of (10, 22).
  G->MergeCells(9, 20, 2, 3);
  const TRect TL = G->CellRect(9, 20), BR = G->CellRect(10, 22);
  for (const TPoint& C : {TPoint{9, 20}, TPoint{10, 21}, TPoint{10, 22}})
    EXPECT_EQ(G->MergedCellRect(C.X, C.Y), (TRect{TL.Left, TL.Top, BR.Right, BR.Bottom}));
  G->SplitCells(9, 20);
  G->SetColCount(5);
  G->SetRowCount(10);
  // Splitting works from a covered cell too: (2, 2) leads to its base (1, 1) and the whole area
  // comes apart.
  G->SplitCells(2, 2);
  EXPECT_EQ(G->GetCells(2, 2), "hidden");
  EXPECT_FALSE(G->IsMergedCell(1, 1));
  // A 1 x 1 merge makes a base cell that is not merged; splitting an unmerged cell changes nothing.
  G->MergeCells(3, 3, 1, 1);
  EXPECT_FALSE(G->IsMergedCell(3, 3));
  G->SplitCells(4, 4);
  EXPECT_FALSE(G->IsMergedCell(4, 4));

  // The block is clipped to the grid.
  G->MergeCells(3, 8, 5, 5);
  EXPECT_EQ(G->GetCellSpan(3, 8), (TPoint{1, 1}));
  EXPECT_FALSE(G->HasCellProperties(5, 10));
  // A merge over part of another splits that one first: no cell keeps pointing to a base
  // outside its own area.
  G->MergeCells(1, 1, 3, 3);
  // The new area takes columns and rows 2 to 3 out of the old block. Cells left over, such as (1,
  // 2), must become their own base again.
  G->MergeCells(2, 2, 2, 2);
  EXPECT_FALSE(G->IsMergedCell(1, 1));
  EXPECT_FALSE(G->IsCoveredCell(1, 3));
  EXPECT_EQ(G->GetBaseCell(3, 3), (TPoint{2, 2}));
  EXPECT_EQ(G->GetBaseCell(1, 2), (TPoint{1, 2}));
}

TEST_F(GridTest, LeftAndUpLeaveAMergedAreaToTheNextCell) {
  G->SetColCount(8);
  // The area covers columns and rows 3 to 5. Eight columns leave room to its right, so that column
  // 6 exists as a target.
  G->MergeCells(3, 3, 3, 3);
  struct Case {
    Word Key;
    TPoint From;
    TPoint To;
  };
  // A step of one cell would often stay inside the area: from (4, 3) plain left gives column 3,
  // which is still the same merged cell, so the move must end in column 2. In the same way up from
  // (3, 5) ends in row 2, and right or down from the base ends at 6.
  for (const Case& K : {Case{VK_LEFT, {4, 3}, {2, 3}}, Case{VK_UP, {3, 5}, {3, 2}}, Case{VK_RIGHT, {3, 3}, {6, 3}},
                        Case{VK_DOWN, {3, 3}, {3, 6}}, Case{VK_LEFT, {3, 3}, {2, 3}}}) {
    G->SetCol(K.From.X);
    G->SetRow(K.From.Y);
    // KeyDown takes the key by reference, so it gets a copy and the case stays intact for the
    // failure message.
    Word Key = K.Key;
    G->KeyDown(Key, {});
    EXPECT_EQ((TPoint{G->GetCol(), G->GetRow()}), K.To) << K.Key << " from " << K.From.X << "," << K.From.Y;
  }
}

TEST_F(GridTest, CellPropertiesOwnershipAndGraphics) {
  TCellProperties* P = G->GetCellProperties(1, 1);
  // Setting the same object again must not free it first, or the cell would be left with a dead
  // pointer.
  G->SetCellProperties(1, 1, P);  // the object it already holds: nothing happens
  // The raw object slot of a cell holds the properties object itself; a user's object sits inside
  // that, in CellObject.
  EXPECT_EQ(G->GetRawObject(1, 1), P);
  P->ReadOnly = true;
  EXPECT_TRUE(G->GetReadOnly(1, 1));
  // The properties own their graphic; replacing or freeing frees it (the sanitizer checks).
  G->SetGraphicObject(1, 1, new TCellGraphic);
  G->SetGraphicObject(1, 1, new TCellGraphic);
  // The shared graphic is the exception to ownership: freeing the properties of one cell must
  // leave it alive.
  G->SetGraphicObject(2, 2, G->GetSharedGraphic());
  G->FreeCellProperties(2, 2);
  EXPECT_EQ(G->GetSharedGraphic()->CellType, ctNone);  // the shared graphic lives on
  G->FreeCellProperties(1, 1);
  EXPECT_FALSE(G->HasCellProperties(1, 1));
  // Assign copies the listed fields, not the gradient end or the object.
  TCellProperties A(G.get(), 0, 0), B(G.get(), 0, 0);
  TUserObject U;
  A.SetBrushColor(clRed);
  A.SetBrushColorTo(clBlue);
  A.CellObject = &U;
  A.FontName = "Arial";
  B.Assign(&A);
  EXPECT_EQ(B.GetBrushColor(), clRed);
  EXPECT_EQ(B.GetBrushColorTo(), clNone);
  EXPECT_EQ(B.CellObject, nullptr);
  EXPECT_EQ(B.FontName, "Arial");
  EXPECT_THROW(B.Assign(G->GetPrintSettings()), EConvertError);
}

TEST_F(GridTest, HooksApplyTheGridRuleThenTheEvent) {
  std::vector<int> Fired;
  G->OnIsFixedCell = [&](TObject*, Integer ARow, Integer, bool&) { Fired.push_back(ARow); };
  EXPECT_TRUE(G->IsFixed(2, 0));
  EXPECT_FALSE(G->IsFixed(2, 1));
  // The event ran for row 1 alone. Row 0 is fixed by the grid's own rule, so the event is not
  // asked there.
  EXPECT_EQ(Fired, (std::vector<int>{1}));
  G->SetFixedFooters(1);
  // One fixed footer makes the last row, index 9, fixed.
  EXPECT_TRUE(G->IsFixed(2, 9));

  // Read-only cells cannot be edited even without an event; other proposals pass unchanged.
  G->SetOptions(G->GetOptions() + TGridOptions{goEditing});
  G->SetReadOnly(2, 2, true);
  // The answer travels through this flag: the caller proposes true, and the grid or the event may
  // turn it down.
  bool Can = true;
  G->CanEdit(2, 2, Can);
  EXPECT_FALSE(Can);
  std::vector<std::pair<int, int>> Asked;
  G->OnCanEditCell = [&](TObject*, Integer ARow, Integer ACol, bool& C) {
    Asked.push_back({ACol, ARow});
    EXPECT_TRUE(C);
  };
  Can = true;
  G->CanEdit(3, 3, Can);
  EXPECT_TRUE(Can);
  EXPECT_EQ(Asked.back(), (std::pair<int, int>{3, 3}));
  // Without goEditing a cell with properties is not editable.
  G->SetOptions(G->GetOptions() - TGridOptions{goEditing});
  G->SetColors(3, 3, clRed);
  Can = true;
  // The handler above expects to be offered true, so it is removed before the case where the grid
  // itself refuses.
  G->OnCanEditCell = nullptr;
  G->CanEdit(3, 3, Can);
  EXPECT_FALSE(Can);

  TAlignment H = taLeftJustify;
  TVAlignment VA = vtaTop;
  G->GetMouseActions()->SetHotmailRowSelect(true);
  // The event must already see the centring that this row-select mode gives column 0, which shows
  // that the grid's rule runs before it.
  G->OnGetAlignment = [&](TObject*, Integer, Integer, TAlignment& HA, TVAlignment&) { EXPECT_EQ(HA, taCenter); };
  G->GetAlignment(0, 1, H, VA);
  EXPECT_EQ(H, taCenter);
  G->OnGetAlignment = nullptr;  // new cell properties ask for the alignment of other cells

  std::string Hint = "cell";
  TAdvHintInfo* Seen = nullptr;
  G->OnGridHint = [](TObject*, Integer, Integer, std::string& S) { S += " hint"; };
  G->OnOfficeHint = [&](TObject*, Integer, Integer, TAdvHintInfo* I) { Seen = I; };
  // The hint event changes the text first, and the office hint then receives the finished text in
  // its notes.
  G->GetCellHint(1, 1, Hint);
  EXPECT_EQ(Hint, "cell hint");
  EXPECT_EQ(Seen, G->GetOfficeHint());
  EXPECT_EQ(Seen->GetNotes()->Get(0), "cell hint");

  TEditorType E = edNormal;
  // This event passes the column first and the row second. It changes row 2 alone, so cell (1, 1)
  // has no combo box.
  G->OnGetEditorType = [](TObject*, Integer, Integer ARow, TEditorType& A) {
    if (ARow == 2) A = edComboList;
  };
  G->GetEditorType(1, 2, E);
  EXPECT_EQ(E, edComboList);
  EXPECT_FALSE(G->HasComboBox(1, 1));

  // Cell colours: per-cell font settings, then the event.
  G->SetFontColors(1, 4, clGreen);
  G->SetColors(1, 4, clYellow);
  TBrush Br;
  TFont F;
  // The handler touches just the font style, so the cell's own brush and font colours set before
  // it must come through.
  G->OnGetCellColor = [](TObject*, Integer, Integer, TGridDrawState, TBrush*, TFont* AF) {
    AF->SetStyle({fsItalic});
  };
  G->GetCellColor(1, 4, {}, &Br, &F);
  EXPECT_EQ(Br.GetColor(), clYellow);
  EXPECT_EQ(F.GetColor(), clGreen);
  EXPECT_TRUE(F.GetStyle().Contains(fsItalic));
}

TEST_F(GridTest, ColumnWidthStoreRoundTrip) {
  const std::string Ini = OutputPath("colwidths.ini");
  // A file left by an earlier run could satisfy the checks without anything having been saved.
  DeleteFile(Ini);
  for (TColumnSizeLocation Loc : {clIniFile, clRegistry}) {
    const std::string Key = Loc == clIniFile ? Ini : "Software\\Quenlow\\GridTest";
    {
      TAdvStringGrid A(nullptr);
      A.GetColumnSize()->SetSave(true);
      A.GetColumnSize()->SetKey(Key);
      A.GetColumnSize()->SetSection("Widths");
      A.GetColumnSize()->SetLocation(Loc);
      // Gives widths 30, 37, 44, 51 and 58, all different, so a mix-up of columns would show.
      for (int i = 0; i < 5; ++i) A.SetColWidths(i, 30 + i * 7);
    }  // saved when the grid goes
    TAdvStringGrid B(nullptr);
    B.GetColumnSize()->SetSave(true);
    B.GetColumnSize()->SetKey(Key);
    B.GetColumnSize()->SetSection("Widths");
    B.GetColumnSize()->SetLocation(Loc);
    B.LoadColumnWidths();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(B.GetColWidths(i), 30 + i * 7) << Loc << " " << i;
    // A store without the values keeps the widths.
    B.GetColumnSize()->SetSection("Other");
    B.SetColWidths(2, 99);
    B.LoadColumnWidths();
    EXPECT_EQ(B.GetColWidths(2), 99);
    // Saving is turned off before B goes, because its destructor would write the widths to section
    // "Other", and a later run would then find values where this test needs none. The registry in
    // particular outlasts the run.
    B.GetColumnSize()->SetSave(false);
  }
  // Widths a hand or another program wrote load within the grid's bounds.
  {
    TIniFile Hostile(Ini);
    Hostile.WriteInteger("Widths", "Col1", 2147483647);
    Hostile.WriteInteger("Widths", "Col2", -40);
  }
  TAdvStringGrid C(nullptr);
  C.GetColumnSize()->SetSave(true);
  C.GetColumnSize()->SetKey(Ini);
  C.GetColumnSize()->SetSection("Widths");
  C.GetColumnSize()->SetLocation(clIniFile);
  C.LoadColumnWidths();
  // The loaded numbers are clamped: 2147483647 comes down to the largest cell extent and -40 goes
  // up to 0.
  EXPECT_EQ(C.GetColWidths(1), MaxGridCellExtent);
  EXPECT_EQ(C.GetColWidths(2), 0);
  // Keeps C from writing the clamped widths back when it is destroyed.
  C.GetColumnSize()->SetSave(false);
  TIniFile F(Ini);
  // Each column has its own entry, Col0 to Col4, and nothing is written beyond the column count.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(F.ValueExists("Widths", "Col" + std::to_string(i)));
  EXPECT_FALSE(F.ValueExists("Widths", "Col5"));
}

TEST_F(GridTest, DimensionAndSelectionEdgeCases) {
  G->SetFixedRowAlways(true);
  G->SetRowCount(1);
  // Even with a single row in total the grid still reports one fixed row, and growing again leaves
  // the base class with one as well.
  EXPECT_EQ(G->GetFixedRows(), 1);
  G->SetRowCount(5);
  EXPECT_EQ(G->TBaseGrid::GetFixedRows(), 1);
  EXPECT_EQ(G->GetDisplTextRowLimit(), 5);
  // The peak remembers the largest row count so far, while the display text limit follows the
  // current one down to 5.
  EXPECT_EQ(G->GetPeakRowCount(), 10);
  G->SetRowCount(10);

  // RowColor clNone resets only that colour: objects, read-only flags and merges stay.
  TUserObject U;
  G->SetObjects(2, 3, &U);
  G->SetReadOnly(3, 3, true);
  G->SetObjects(0, 3, &U);
  G->SetRowColor(3, clRed);
  G->SetRowFontColor(3, clBlue);
  EXPECT_EQ(G->GetColors(2, 3), clRed);
  EXPECT_EQ(G->GetColors(0, 3), clNone);  // fixed columns are left alone
  G->SetRowColor(3, clNone);
  EXPECT_EQ(G->GetColors(2, 3), clNone);
  EXPECT_EQ(G->GetObjects(2, 3), &U);
  EXPECT_TRUE(G->GetReadOnly(3, 3));
  EXPECT_EQ(G->GetCellProperties(2, 3)->FontColor, clBlue);
  EXPECT_EQ(G->GetObjects(0, 3), &U);
  EXPECT_FALSE(G->HasCellProperties(1, 5));
  G->SetRowColor(5, clNone);  // creates nothing
  EXPECT_FALSE(G->HasCellProperties(1, 5));

  // Asking for a colour leaves the cell without properties, but asking for the read-only flag
  // creates them. Code that loops over many cells should know the difference.
  EXPECT_EQ(G->GetColors(4, 6), clNone);
  EXPECT_FALSE(G->HasCellProperties(4, 6));
  G->GetReadOnly(4, 6);
  EXPECT_TRUE(G->HasCellProperties(4, 6));

  try {
    // Row 10 is one past the end. Row selection calls raise on a bad index, unlike cell reads,
    // which just answer empty.
    G->GetRowSelect(G->GetRowCount());
    FAIL() << "no error";
  } catch (const EAdvGridError& E) {
    EXPECT_EQ(E.Message, "Invalid row accessed");
  }
  EXPECT_THROW(G->SetRowSelect(-1, true), EAdvGridError);
  EXPECT_THROW(G->GetColSelect(5), EAdvGridError);

  // Without disjunct selection the selection rectangle answers.
  G->SetSelection({1, 2, 2, 4});
  G->GetMouseActions()->SetDisjunctRowSelect(true);
  G->SetRowSelect(7, true);
  G->SetRowSelect(6, true);
  G->SetRowSelect(7, true);
  // Rows are listed in the order they were selected, and selecting row 7 again neither repeats nor
  // moves it.
  EXPECT_EQ(G->SelectedRows(), (std::vector<Integer>{7, 6}));
  EXPECT_EQ(G->RowSelectCount(), 2);
  G->GetMouseActions()->SetDisjunctRowSelect(false);
  EXPECT_FALSE(G->GetRowSelect(7));
  EXPECT_TRUE(G->GetRowSelect(3));
  EXPECT_EQ(G->RowSelectCount(), 3);
  // The event can refuse a row: row 8 stays unselected when the disjunct list is consulted again.
  G->OnRowDisjunctSelect = [](TObject*, Integer ARow, bool, bool& Allow) { Allow = ARow != 8; };
  G->SetRowSelect(8, true);
  G->GetMouseActions()->SetDisjunctRowSelect(true);
  EXPECT_FALSE(G->GetRowSelect(8));
  G->ClearRowSelect();
  EXPECT_EQ(G->RowSelectCount(), 0);
  G->SetColSelect(2, true);
  EXPECT_TRUE(G->GetColSelect(2));
  G->ClearColSelect();
  EXPECT_FALSE(G->GetColSelect(2));

  G->SetDates(1, 1, 0);
  EXPECT_EQ(G->GetCells(1, 1), DateToStr(0));
  G->SetZeroDateFlag(false);
  // Date 0 is written as an ordinary date while the flag is on, and as an empty cell once it is
  // off.
  G->SetDates(1, 1, 0);
  EXPECT_EQ(G->GetCells(1, 1), "");

  G->SetColWidths(0, 40);
  G->SetFixedColWidth(64);  // equals DefaultColWidth: unchanged
  EXPECT_EQ(G->GetColWidths(0), 40);
  G->SetFixedColWidth(80);
  EXPECT_EQ(G->GetFixedColWidth(), 80);

  TStringList H;
  // The header holds a backslash followed by the letter n, not a line break. The grid turns that
  // pair into a carriage return in the cell.
  H.Add("Name\\nUnit");
  H.Add("Value");
  G->SetColumnHeaders(&H);
  EXPECT_EQ(G->GetCells(0, 0), "Name\rUnit");
  // The grid's own header list is live: changing an entry rewrites the cell in row 0 of that
  // column.
  G->GetColumnHeaders()->Put(1, "Changed");
  EXPECT_EQ(G->GetCells(1, 0), "Changed");

  // A row outside the grid counts as not modified here instead of raising an error.
  EXPECT_FALSE(G->GetRowModified(50));
  G->SetRowModified(4, true);
  EXPECT_TRUE(G->GetRowModified(4));

  G->SetCells(1, 2, "a <b>Cat</b> and cat");
  // The search ignores case with these flags and matches visible text across tags, so both Cat and
  // cat are marked. Removing the marks must restore the cell text exactly.
  G->HighlightInGrid(false, false, "cat");
  // The start tag goes in front of the tags before the match, the end tag right after it.
  EXPECT_EQ(G->GetCells(1, 2), "a <hi><b>Cat</hi></b> and <hi>cat</hi>");
  G->UnHighlightInGrid(false);
  EXPECT_EQ(G->GetCells(1, 2), "a <b>Cat</b> and cat");
}

TEST_F(GridTest, RepaintsStayInsideTheGrid) {
  TForm Form(nullptr);
  Form.SetBounds(0, 0, 500, 300);
  TAdvStringGrid* A = new TAdvStringGrid(&Form);
  A->SetParent(&Form);
  A->SetColCount(2);
  A->SetRowCount(2);
  Form.Show();
  A->RepaintRow(1);
  A->RepaintCol(1);
  // Rows and cells outside the 2 x 2 grid, and a rectangle starting at column -1, must be accepted
  // without an error.
  A->RepaintRow(50);
  A->RepaintCell(9, 9);
  A->InvalidateGridRect({-1, 0, 1, 1});
  A->InvalidateGridRect({0, 0, 1, 1});
  // This merge includes the fixed cells, so the text written to (1, 1) ends up in (0, 0).
  A->MergeCells(0, 0, 2, 2);
  A->SetCells(1, 1, "x");
  UpdateAllWindows();
  EXPECT_EQ(A->GetCells(0, 0), "x");
}

TEST_F(GridTest, SettingsAssignRules) {
  TAdvStringGrid Src(nullptr);
  Src.GetNavigation()->SetAdvanceDirection(adTopBottom);
  Src.GetNavigation()->SetTabAdvanceDirection(adLeftRight);
  Src.GetGrouping()->SetSummary(true);
  Src.GetGrouping()->SetHeaderColor(clRed);
  Src.GetBalloon()->SetTransparency(50);
  Src.GetBalloon()->SetInitialDelay(5);
  Src.GetMouseActions()->SetSizeFixedRow(true);
  Src.GetMouseActions()->SetDirectEdit(true);
  Src.SetCells(2, 3, "copied");
  // Copying a grid takes the cells and part of each settings object. The header colour and direct
  // editing carry over, but the summary flag and the fixed-row sizing do not.
  G->Assign(&Src);
  EXPECT_EQ(G->GetNavigation()->GetAdvanceDirection(), adTopBottom);
  EXPECT_EQ(G->GetNavigation()->GetTabAdvanceDirection(), adLeftRight);
  EXPECT_EQ(Src.GetNavigation()->GetAdvanceDirection(), adTopBottom);
  EXPECT_FALSE(G->GetGrouping()->GetSummary());
  EXPECT_EQ(G->GetGrouping()->GetHeaderColor(), clRed);
  EXPECT_TRUE(G->GetMouseActions()->GetDirectEdit());
  EXPECT_FALSE(G->GetMouseActions()->GetSizeFixedRow());
  EXPECT_EQ(G->GetCells(2, 3), "copied");
  TBalloonSettings B;
  B.Assign(Src.GetBalloon());
  EXPECT_EQ(B.GetInitialDelay(), 5);
  // Transparency is not copied, so it keeps its default of 0 although the source has 50.
  EXPECT_EQ(B.GetTransparency(), 0);

  // Other classes are ignored; the print settings too.
  G->GetPrintSettings()->SetTitleText("kept");
  G->GetPrintSettings()->Assign(G->GetNavigation());
  EXPECT_EQ(G->GetPrintSettings()->GetTitleText(), "kept");
  G->Assign(G->GetNavigation());
  Src.GetPrintSettings()->GetTitleLines()->Add("line");
  Src.GetPrintSettings()->GetFont()->SetName("Courier");
  G->GetPrintSettings()->Assign(Src.GetPrintSettings());
  EXPECT_EQ(G->GetPrintSettings()->GetTitleLines()->GetCount(), 1);
  EXPECT_EQ(G->GetPrintSettings()->GetFont()->GetName(), "Courier");
  // The lines are copied into the target's own list; sharing one list would tie the two grids'
  // lifetimes together.
  EXPECT_NE(G->GetPrintSettings()->GetTitleLines(), Src.GetPrintSettings()->GetTitleLines());
  // No Assign of their own: the framework's error.
  TSizeWhileTyping S1, S2;
  EXPECT_THROW(S1.Assign(&S2), EConvertError);

  int Changes = 0;
  TGridProgressAppearance P;
  P.OnChange = [&](TObject*) { ++Changes; };
  // 11 is already the value, so no change is reported. Setting 12 reports one, and Assign reports
  // a single further change however many values it copies, bringing the steps back to 11.
  P.SetSteps(11);
  EXPECT_EQ(Changes, 0);
  P.SetSteps(12);
  EXPECT_EQ(Changes, 1);
  P.Assign(G->GetProgressAppearance());
  EXPECT_EQ(Changes, 2);
  EXPECT_EQ(P.GetSteps(), 11);

  int Enables = 0;
  B.OnEnableChange = [&](TObject*) { ++Enables; };
  B.SetEnable(true);
  B.SetEnable(true);
  // Unlike the progress settings, this setter fires each time, even when the value stays the same.
  EXPECT_EQ(Enables, 2);

  G->GetMouseActions()->SetDisjunctRowSelect(true);
  G->GetMouseActions()->SetDisjunctColSelect(true);
  EXPECT_TRUE(G->GetMouseActions()->GetDisjunctRowSelect());
  // At run time both disjunct modes can be on together, but in design mode switching on the row
  // mode clears the column mode.
  G->SetDesigning(true);
  G->GetMouseActions()->SetDisjunctRowSelect(true);
  EXPECT_FALSE(G->GetMouseActions()->GetDisjunctColSelect());
  G->SetDesigning(false);
}

TEST_F(GridTest, OleDropTargetRegistersOnceAndRevokes) {
  TForm Form(nullptr);
  Form.SetBounds(0, 0, 500, 300);
  TAdvStringGrid* A = new TAdvStringGrid(&Form);
  A->SetParent(&Form);
  Form.Show();
  // The handle is kept because the last check needs it after the grid is deleted.
  HWND W = A->GetHandle();
  A->GetDragDropSettings()->SetOleDropTarget(true);
  EXPECT_TRUE(A->GetDropTargetRegistered());
  IDropTarget* T = A->GetDropTarget();
  A->GetDragDropSettings()->SetOleDropTarget(true);  // no second registration
  EXPECT_EQ(A->GetDropTarget(), T);
  A->GetDragDropSettings()->SetOleDropTarget(false);
  EXPECT_FALSE(A->GetDropTargetRegistered());
  // Revoking fails when no target is registered for the window, so a false result proves that the
  // grid already revoked its own.
  EXPECT_FALSE(RevokeDragDrop(W));  // nothing left registered
  A->GetDragDropSettings()->SetOleDropTarget(true);
  EXPECT_TRUE(A->GetDropTargetRegistered());
  A->SetParent(nullptr);
  delete A;
  EXPECT_FALSE(RevokeDragDrop(W));  // revoked by the destructor
}

TEST_F(GridTest, UndoKeepsTheLastLevels) {
  TAdvGridUndoRedo U(nullptr);
  U.SetMaxLevel(3);
  G->SetUndoRedo(&U);
  EXPECT_EQ(U.GetGrid(), G.get());
  // Five changes go into a history of three, so the oldest two, for rows 0 and 1, drop out. Item 0
  // is then row 2 and item 2 holds the new value "n4".
  for (int i = 0; i < 5; ++i) U.RegisterChange(1, i, "o" + std::to_string(i), "n" + std::to_string(i));
  EXPECT_EQ(U.GetLevel(), 3);
  EXPECT_EQ(U.GetItems()->GetItems(0)->Row, 2);
  EXPECT_EQ(U.GetItems()->GetItems(2)->Value, "n4");
  // The grid goes first here and must clear the link held by the undo object, which would
  // otherwise keep a dangling pointer.
  G.reset();
  EXPECT_EQ(U.GetGrid(), nullptr);
}

}  // namespace
