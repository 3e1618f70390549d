// Cell types: every kind attached, queried and removed; radio groups, check boxes and buttons
// with their state, hit tests and picture sizes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "grid/AdvGrid.h"
#include "grid/AdvObj.h"
#include "platform/framework/Forms.h"
#include "support/GridFormFixture.h"
#include "support/TestSupport.h"

namespace {

// Checks the grid's cell graphics through its calls, without looking at pixels: which kind a cell
// holds, what state it reports and where its box or button lies. A test attaches a graphic to a
// cell, changes it through the grid or directly on the returned TCellGraphic, then reads it back.
// State lives partly in the graphic and partly in the cell text, so several tests check both. Hit
// tests are measured against CellRect and CellGraphicRect, not fixed pixels. The picture-size and
// assignment tests also build graphics on the stack, where CellCreated decides who frees the
// attached object.
class CellTypesTest : public GridFormTest {
 protected:
  void SetUp() override {
    // The tests reach column 4 and row 7, so the 5 and 8 here cannot shrink without changing them.
    MakeGridForm(560, 400, 520, 330, 5, 8);
    G->SetDefaultColWidth(100);
    G->SetDefaultRowHeight(24);
    ShowForm();
  }
  TCellType TypeOf(Integer C, Integer R) {
    // T starts as ctNone, and the result of GetCellType is dropped: a query that fills in nothing
    // shows up as ctNone, which differs from the ctEmpty expected of a cell without a graphic.
    TCellType T = ctNone;
    G->GetCellType(C, R, T);
    return T;
  }
};

TEST_F(CellTypesTest, EveryKindIsAttachedQueriedAndRemoved) {
  // The lambdas below capture these objects by reference and hand their addresses to the grid, so
  // they have to be declared before the table and outlive the loop.
  TBitmap Bmp;
  Bmp.SetSize(16, 12);
  TIcon Icon;
  TPicture Pic;
  TStringList Items;
  Items.Add("a");
  Items.Add("b");
  TBitmap Glyph;
  Glyph.SetSize(8, 8);
  struct Case {
    const char* Name;
    // Attaching is deferred to a call because all the cases use cell (1, 1); building the graphics
    // in the table itself would leave just the last one attached.
    std::function<TCellGraphic*()> Add;
    TCellType Type;
    // The expected answer of HasCellControl: true for the check box kinds, the radio group and the
    // two buttons.
    bool Control;
  };
  const Case Cases[] = {
      {"bitmap", [&] { return G->AddBitmap(1, 1, &Bmp, true, haLeft, vaTop); }, ctBitmap, false},
      {"icon", [&] { return G->AddIcon(1, 1, &Icon, haLeft, vaTop); }, ctIcon, false},
      {"image", [&] { return G->AddImageIdx(1, 1, 3, haLeft, vaTop); }, ctImageList, false},
      {"data image", [&] { return G->AddDataImage(1, 1, 2, haLeft, vaTop); }, ctDataImage, false},
      {"images", [&] { return G->AddMultiImage(1, 1, {1, 2, 3}, true, haLeft, vaTop); }, ctImages, false},
      {"check", [&] { return G->AddCheckBox(1, 1, true, false); }, ctCheckBox, true},
      {"data check", [&] { return G->AddCheckBox(1, 1, true, true); }, ctDataCheckBox, true},
      {"virtual check", [&] { return G->AddVirtCheckBox(1, 1); }, ctVirtCheckBox, true},
      {"rotated", [&] { return G->AddRotated(1, 1, 90, "up"); }, ctRotated, false},
      {"radio", [&] { return G->AddRadio(1, 1, false, &Items, 0); }, ctRadio, true},
      {"picture", [&] { return G->AddPicture(1, 1, &Pic, 0, 0, haLeft, vaTop); }, ctPicture, false},
      {"progress", [&] { return G->AddProgress(1, 1, clRed, clWhite); }, ctProgress, false},
      {"pie", [&] { return G->AddProgressPie(1, 1, clGreen, 40); }, ctProgressPie, false},
      {"range", [&] { return G->AddRangeIndicator(1, 1, 100, clRed, clGreen, true); }, ctRangeIndicator, false},
      {"xp progress", [&] { return G->AddXPProgress(1, 1, 0, 100); }, ctXPProgress, false},
      {"comment", [&] { return G->AddComment(1, 1, "note"); }, ctComment, false},
      {"button", [&] { return G->AddButton(1, 1, 40, 18, "Go", haRight, vaCenter); }, ctButton, true},
      {"bit button", [&] { return G->AddBitButton(1, 1, 40, 18, "Go", &Glyph, haRight, vaCenter); }, ctBitButton,
       true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TCellGraphic* Gr = C.Add();
    ASSERT_NE(Gr, nullptr);
    // The pointer returned by the Add call is the graphic the cell holds, which is what lets other
    // tests change its fields afterwards.
    EXPECT_EQ(G->GetCellGraphic(1, 1), Gr);
    EXPECT_EQ(TypeOf(1, 1), C.Type);
    EXPECT_EQ(G->HasCellControl(1, 1), C.Control);
    EXPECT_EQ(G->IsRadioCell(1, 1), C.Type == ctRadio);
    EXPECT_EQ(G->IsButtonCell(1, 1), C.Type == ctButton || C.Type == ctBitButton);
    EXPECT_EQ(G->HasCheckBox(1, 1), C.Type == ctCheckBox || C.Type == ctDataCheckBox || C.Type == ctVirtCheckBox);
    // Attaching another kind replaces it; removing leaves an empty cell.
    G->AddComment(1, 1, "x");
    EXPECT_EQ(TypeOf(1, 1), ctComment);
    EXPECT_TRUE(G->RemoveCellGraphic(1, 1));
    // ctEmpty, not ctNone: the query still answers for a cell whose graphic is gone.
    EXPECT_EQ(TypeOf(1, 1), ctEmpty);
    EXPECT_FALSE(G->HasCellControl(1, 1));
  }
  // The caller's objects survive the removal; copies owned by graphics were freed (ASan).
  EXPECT_EQ(Bmp.GetWidth(), 16);
  EXPECT_EQ(Items.GetCount(), 2);
  // Nodes and comments are no cell controls.
  TCellGraphic* N = G->CreateCellGraphic(0, 2);
  // CreateCellGraphic attaches a graphic whose kind is left to the caller, so the node kind can be
  // tried without building a real node with AddNode.
  N->CellType = ctNode;
  EXPECT_FALSE(G->HasCellControl(0, 2));
}

TEST_F(CellTypesTest, OwnVirtualCheckBoxGraphicsAreFreedWhenRemoved) {
  // A cell's own graphic of the virtual kind is freed (the sanitizer build reports a leak
  // otherwise); the grid's shared row check box is never touched.
  TCellGraphic* V = G->CreateCellGraphic(2, 2);
  // The kind is set by hand on a graphic the cell owns. Its state comes from the cell text, so "Y"
  // below is enough to make it read as checked.
  V->CellType = ctVirtCheckBox;
  G->SetCells(2, 2, "Y");
  bool State = false;
  EXPECT_TRUE(G->GetCheckBoxState(2, 2, State));
  EXPECT_TRUE(State);
  EXPECT_TRUE(G->RemoveCellGraphic(2, 2));
  EXPECT_EQ(TypeOf(2, 2), ctEmpty);
}

TEST_F(CellTypesTest, VirtualCheckBoxesReadTheirStateFromTheDisplayText) {
  // The flag switches the override off later while the handler stays installed, so the same cell
  // shows "Y" first and its stored text afterwards.
  bool Virtual = true;
  G->OnGetDisplText = [&](TObject*, Integer ACol, Integer ARow, std::string& Value) {
    if (Virtual && ACol == 2 && ARow == 3) Value = "Y";
  };
  G->SetCells(2, 3, "stored");
  G->AddVirtCheckBox(2, 3);
  // AddVirtCheckBox takes no alignment; it places the box before the text by itself.
  EXPECT_EQ(G->GetCellGraphic(2, 3)->CellHAlign, haBeforeText);
  bool State = false;
  ASSERT_TRUE(G->GetCheckBoxState(2, 3, State));
  EXPECT_TRUE(State);
  Virtual = false;
  // The display text is now "stored", which is not the check-true text. The query still succeeds
  // and reports unchecked.
  ASSERT_TRUE(G->GetCheckBoxState(2, 3, State));
  EXPECT_FALSE(State);
  // Toggling writes the text the state stands for.
  EXPECT_TRUE(G->ToggleCheckBox(2, 3, false));
  // The box read as unchecked, so the toggle turns it on and "Y" overwrites "stored" in the cell
  // itself. The handler is off here, so the next query reads that stored text.
  EXPECT_EQ(G->GetCells(2, 3), "Y");
  ASSERT_TRUE(G->GetCheckBoxState(2, 3, State));
  EXPECT_TRUE(State);
}

TEST_F(CellTypesTest, RadioGroupsChooseAndWrap) {
  TStringList Items;
  for (const char* S : {"red", "green", "blue"}) Items.Add(S);
  G->AddRadio(2, 2, false, &Items, 2);
  // The area is two columns by two rows from (2, 2), so it covers columns 2-3 and rows 2-3.
  G->MergeCells(2, 2, 2, 2);
  // Every cell of the merged area reaches the base cell's list; the index only the cell itself.
  for (TPoint P : {TPoint{2, 2}, TPoint{3, 2}, TPoint{2, 3}, TPoint{3, 3}}) {
    TStrings* L = G->GetRadioItems(P.X, P.Y);
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(L->Get(1), "green");
    EXPECT_TRUE(G->IsRadioCell(P.X, P.Y));
  }
  EXPECT_EQ(G->GetRadioItems(1, 1), nullptr);
  // -5 is no possible index, so a refused query can be seen to leave the variable alone.
  Integer Index = -5;
  EXPECT_TRUE(G->GetRadioIndex(2, 2, Index));
  EXPECT_EQ(Index, 2);
  Index = -5;
  EXPECT_FALSE(G->GetRadioIndex(3, 3, Index));
  EXPECT_EQ(Index, -5);

  // The last item moves to the first.
  EXPECT_FALSE(G->SelectNextRadioItem(2, 2, false));
  // Three items, so the step after index 2 wraps to 0. The call returned false although the choice
  // moved; its result does not tell whether the selection changed. Index, cell text and CellTag
  // all follow the new choice.
  G->GetRadioIndex(2, 2, Index);
  EXPECT_EQ(Index, 0);
  EXPECT_EQ(G->GetCells(2, 2), "red");
  EXPECT_EQ(G->GetCellGraphic(2, 2)->CellTag, 0);

  // Without an index the chosen item is the one equal to the text; an unknown text goes to 0.
  TCellGraphic* R = G->AddRadio(1, 4, true, &Items, -1);
  G->SetCells(1, 4, "green");
  G->SelectNextRadioItem(1, 4, false);
  EXPECT_EQ(G->GetCells(1, 4), "blue");
  // "green" is item 1, so the step goes to item 2, "blue". CellIndex stays -1, which keeps the
  // text as the source of the choice, while CellTag records the item reached.
  EXPECT_EQ(R->CellIndex, -1);
  EXPECT_EQ(R->CellTag, 2);
  G->SetCells(1, 4, "purple");
  G->SelectNextRadioItem(1, 4, false);
  EXPECT_EQ(G->GetCells(1, 4), "red");

  // A read-only cell keeps its choice unless radio groups are always active.
  G->SetOptions(G->GetOptions() + TGridOptions{goEditing});
  // Editing was switched on first, so that the cell's own read-only flag is what blocks the change
  // and not a grid that edits nowhere.
  G->SetReadOnly(1, 4, true);
  // The last argument asks the call to respect read-only; the earlier calls passed false.
  G->SelectNextRadioItem(1, 4, true);
  EXPECT_EQ(G->GetCells(1, 4), "red");
  G->GetControlLook()->SetRadioAlwaysActive(true);
  G->SelectNextRadioItem(1, 4, true);
  // From "red", item 0, one step gives item 1. The refused call before it did not advance the
  // choice.
  EXPECT_EQ(G->GetCells(1, 4), "green");
}

TEST_F(CellTypesTest, CheckBoxesToggleAndReportTheirState) {
  G->AddCheckBox(1, 1, false, false);
  G->AddCheckBox(2, 1, true, true);
  // The fourth argument makes it a data check box, whose state is kept as cell text, so attaching
  // it checked writes "Y" at once.
  EXPECT_EQ(G->GetCells(2, 1), "Y");
  // S starts as the opposite of the expected answer, so an untouched variable cannot pass for a
  // result.
  bool S = true;
  EXPECT_TRUE(G->GetCheckBoxState(1, 1, S));
  EXPECT_FALSE(S);
  EXPECT_FALSE(G->GetCheckBoxState(3, 1, S));
  EXPECT_FALSE(G->ToggleCheckBox(3, 1, false));  // no graphic

  EXPECT_TRUE(G->ToggleCheckBox(1, 1, false));
  G->GetCheckBoxState(1, 1, S);
  EXPECT_TRUE(S);
  EXPECT_TRUE(G->ToggleCheckBox(2, 1, false));
  EXPECT_EQ(G->GetCells(2, 1), "N");
  // A text that is neither check text becomes the check-true text.
  G->SetCells(2, 1, "maybe");
  // "maybe" counts as unchecked, so toggling goes to the check-true text.
  G->ToggleCheckBox(2, 1, false);
  EXPECT_EQ(G->GetCells(2, 1), "Y");

  // Read-only cells refuse unless check boxes are always active.
  G->SetOptions(G->GetOptions() + TGridOptions{goEditing});
  G->SetReadOnly(2, 1, true);
  // The text through these steps: the refused toggle leaves "Y", the one that ignores read-only
  // makes it "N", and the one with check boxes always active brings back "Y".
  EXPECT_FALSE(G->ToggleCheckBox(2, 1, true));
  EXPECT_EQ(G->GetCells(2, 1), "Y");
  EXPECT_TRUE(G->ToggleCheckBox(2, 1, false));  // the caller may ignore read-only
  G->GetControlLook()->SetCheckAlwaysActive(true);
  EXPECT_TRUE(G->ToggleCheckBox(2, 1, true));
  EXPECT_EQ(G->GetCells(2, 1), "Y");

  // Own check texts through the events.
  G->OnGetCheckTrue = [](TObject*, Integer, Integer, std::string& V) { V = "on"; };
  G->OnGetCheckFalse = [](TObject*, Integer, Integer, std::string& V) { V = "off"; };
  // Both handlers have to be in place before the state is written, since the text stored is the
  // one they supply. Reading it back then goes through the same handlers.
  G->SetCheckBoxState(2, 1, false);
  EXPECT_EQ(G->GetCells(2, 1), "off");
  G->GetCheckBoxState(2, 1, S);
  EXPECT_FALSE(S);

  // Whole columns.
  for (Integer r = 1; r < 8; ++r) G->AddCheckBox(4, r, r % 2 == 0, false);
  // Even rows start checked and odd rows unchecked, so this must set the odd ones without flipping
  // the even ones. The uncheck below then starts from a column that is fully checked.
  G->CheckAllInColumn(4);
  for (Integer r = 1; r < 8; ++r) EXPECT_TRUE(G->GetCellGraphic(4, r)->CellBoolean);
  G->UncheckAllInColumn(4);
  for (Integer r = 1; r < 8; ++r) EXPECT_FALSE(G->GetCellGraphic(4, r)->CellBoolean);
}

TEST_F(CellTypesTest, TogglesAreRecordedForUndo) {
  auto* U = new TAdvGridUndoRedo(Form);
  G->SetUndoRedo(U);
  G->AddCheckBox(1, 2, false, false);
  // Counted after the check box is attached, so that the difference measures the toggle alone.
  const Integer Before = U->GetItems()->GetCount();
  G->ToggleCheckBox(1, 2, false);
  ASSERT_EQ(U->GetItems()->GetCount(), Before + 1);
  TUndoRedoItem* I = U->GetItems()->GetItems(U->GetItems()->GetCount() - 1);
  // This is not a data check box, yet the undo item holds the old and new state as check texts.
  EXPECT_EQ(I->OrigValue, "N");
  EXPECT_EQ(I->Value, "Y");
}

TEST_F(CellTypesTest, RowCheckBoxesAreTheRowSelection) {
  // With both options on, column 0 shows check boxes for the rows without AddCheckBox being
  // called; their state is the row selection, not a graphic or a text.
  G->GetMouseActions()->SetDisjunctRowSelect(true);
  G->GetMouseActions()->SetHotmailRowSelect(true);
  EXPECT_TRUE(G->HasCheckBox(0, 3));
  bool S = true;
  EXPECT_TRUE(G->GetCheckBoxState(0, 3, S));
  EXPECT_FALSE(S);
  EXPECT_TRUE(G->ToggleCheckBox(0, 3, false));
  EXPECT_TRUE(G->GetRowSelect(3));
  EXPECT_EQ(G->GetCells(0, 3), "");  // the header keeps its text
  G->SetCheckBoxState(0, 3, false);
  EXPECT_FALSE(G->GetRowSelect(3));
}

TEST_F(CellTypesTest, CheckBoxHitsTheWholeCellOrTheDrawnBox) {
  G->AddCheckBox(1, 2, false, false);
  // The cell rectangle stays valid for the whole test, because later steps move the box inside the
  // cell and not the cell.
  const TRect C = G->CellRect(1, 2);
  EXPECT_TRUE(G->IsCheckBoxHit(1, 2, C.Right - 2, C.Bottom - 2));  // anywhere without precision
  EXPECT_FALSE(G->IsCheckBoxHit(2, 2, C.Left + 5, C.Top + 5));     // no check box there

  // From here on only points on the drawn box count as hits.
  G->GetMouseActions()->SetPreciseCheckBoxCheck(true);
  const Integer S = G->GetControlLook()->GetCheckSize();
  struct Case {
    const char* Name;
    TAlignment H;
    TVAlignment V;
  };
  const Case Cases[] = {{"top left", taLeftJustify, vtaTop},
                        {"centre", taCenter, vtaCenter},
                        {"bottom right", taRightJustify, vtaBottom}};
  for (const Case& K : Cases) {
    SCOPED_TRACE(K.Name);
    // The handler captures K by reference, so it may be called only during this pass. The next
    // pass replaces it, and it is cleared after the loop before anything else asks for the
    // alignment.
    G->OnGetAlignment = [&](TObject*, Integer, Integer, TAlignment& H, TVAlignment& V) { H = K.H, V = K.V; };
    const TRect B = G->CellGraphicRect(1, 2);
    EXPECT_EQ(B.Right - B.Left, S);
    EXPECT_EQ(B.Bottom - B.Top, S);
    EXPECT_TRUE(B.Left >= C.Left && B.Right <= C.Right && B.Top >= C.Top && B.Bottom <= C.Bottom);
    // The probes lie just within two opposite corners, then just beyond the right and the bottom
    // edge.
    EXPECT_TRUE(G->IsCheckBoxHit(1, 2, B.Left + 1, B.Top + 1));
    EXPECT_TRUE(G->IsCheckBoxHit(1, 2, B.Right - 1, B.Bottom - 1));
    EXPECT_FALSE(G->IsCheckBoxHit(1, 2, B.Right + 2, B.Top + 1));
    EXPECT_FALSE(G->IsCheckBoxHit(1, 2, B.Left + 1, B.Bottom + 1));
    // Inside the grid line and the cell margin.
    if (K.H == taLeftJustify) {
      EXPECT_LE(B.Left - C.Left, 4);
    }
    if (K.H == taRightJustify) {
      EXPECT_LE(C.Right - B.Right, 4);
    }
    if (K.V == vtaBottom) {
      EXPECT_LE(C.Bottom - B.Bottom, 4);
    }
  }
  // Under-text and full alignments test where the box is drawn, not the top edge.
  G->OnGetAlignment = nullptr;
  // The grid's own alignment is set to top on purpose, so a box found at the bottom can only come
  // from vaUnderText on the graphic.
  G->SetVAlignment(vtaTop);
  G->GetCellGraphic(1, 2)->CellVAlign = vaUnderText;
  const TRect U = G->CellGraphicRect(1, 2);
  EXPECT_LE(C.Bottom - U.Bottom, 3);
  EXPECT_TRUE(G->IsCheckBoxHit(1, 2, U.Left + 2, U.Bottom - 2));
  EXPECT_FALSE(G->IsCheckBoxHit(1, 2, U.Left + 2, C.Top + 1));
}

TEST_F(CellTypesTest, ButtonRectanglesFollowTheRecordedOffset) {
  // Four different values, so that any field written by the call would show.
  TRect R{1, 2, 3, 4};
  G->GetButtonRect(1, 1, R);
  EXPECT_EQ(R, (TRect{1, 2, 3, 4}));  // no graphic: left as it was

  TCellGraphic* B = G->AddButton(1, 1, 40, 16, "Go", haLeft, vaTop);
  // CellValue packs the offset within the cell: the low 16 bits hold x = 5, the next ones y = 3.
  // With a 40 by 16 button the right edge is 5 + 40 = 45 and the bottom 3 + 16 = 19.
  B->CellValue = 5 + 3 * 65536;
  const TRect C = G->CellRect(1, 1);
  G->GetButtonRect(1, 1, R);
  EXPECT_EQ(R, (TRect{C.Left + 5, C.Top + 3, C.Left + 45, C.Top + 19}));
  // With both alignments full the button takes the whole cell, and the recorded offset and the
  // size no longer count.
  B->CellVAlign = vaFull;
  B->CellHAlign = haFull;
  G->GetButtonRect(1, 1, R);
  EXPECT_EQ(R, C);
  G->SetButtonDown(1, 1, true);
  EXPECT_TRUE(B->CellBoolean);
}

TEST_F(CellTypesTest, CommentsErrorRangesAndRotation) {
  std::string Comment = "kept";
  EXPECT_FALSE(G->GetCellComment(1, 1, Comment));
  EXPECT_EQ(Comment, "kept");
  G->AddComment(1, 1, "check this");
  EXPECT_TRUE(G->GetCellComment(1, 1, Comment));
  EXPECT_EQ(Comment, "check this");

  // Unlike the comment query, this one overwrites its outputs: without a graphic both become 0.
  Integer From = 9, Len = 9;
  G->GetCellErrorRange(2, 2, From, Len);
  EXPECT_EQ(From, 0);
  EXPECT_EQ(Len, 0);
  TCellGraphic* E = G->CreateCellGraphic(2, 2);
  // An error range needs no visible kind; a graphic of kind ctEmpty can carry it.
  E->CellType = ctEmpty;
  E->CellErrFrom = 3;
  E->CellErrLen = 4;
  G->GetCellErrorRange(2, 2, From, Len);
  EXPECT_EQ(From, 3);
  EXPECT_EQ(Len, 4);

  Integer Angle = 0;
  G->AddRotated(3, 3, 45, "tilted");
  EXPECT_TRUE(G->GetRotatedAngle(3, 3, Angle));
  EXPECT_EQ(Angle, 45);
  // AddRotated stores its text in the cell as well.
  EXPECT_EQ(G->GetCells(3, 3), "tilted");
}

TEST_F(CellTypesTest, PictureSizesByStretchMode) {
  TCellGraphic P;
  P.CellType = ctPicture;
  auto* Pic = new TPicture();
  TBitmap B;
  B.SetSize(100, 50);
  Pic->Assign(&B);
  // CellCreated below marks Pic as owned by P, so the test does not delete it.
  P.CellObjectRef = Pic;
  P.CellCreated = true;
  struct Case {
    // Mode is passed in CellAngle and Margin in CellIndex, fields a picture uses for its own
    // purposes. AW and AH are the area offered, W and H the size expected.
    Integer Mode, Margin, AW, AH, W, H;
  };
  // The picture is 100 by 50. With margin 10, an area of 90 by 90 leaves 80 by 80, so the width
  // limits it to a factor of 0.8: 80 by 40. In 400 by 100 the factors are 4 and 2, and the smaller
  // gives 200 by 100. A mode outside the known ones, 7 here, falls back to the picture's own size.
  const Case Cases[] = {
      {0, 0, 50, 50, 100, 50},    // own size
      {1, 0, 50, 50, 50, 50},     // stretched
      {2, 0, 50, 50, 50, 25},     // fit keeping the ratio
      {2, 10, 90, 90, 80, 40},    // the margin comes off first
      {2, 0, 400, 100, 200, 100}, // fit grows too
      {3, 0, 50, 50, 50, 50},     // larger than the area: stretched
      {3, 0, 200, 200, 100, 50},  // smaller: own size
      {4, 0, 50, 50, 50, 25},     // larger: fit
      {4, 0, 400, 100, 100, 50},  // smaller: never grows
      {7, 0, 10, 10, 100, 50},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Mode);
    P.CellAngle = C.Mode;
    P.CellIndex = C.Margin;
    Integer W = -1, H = -1;
    EXPECT_TRUE(P.GetPictureSize(C.AW, C.AH, W, H));
    EXPECT_EQ(W, C.W);
    EXPECT_EQ(H, C.H);
  }
  TCellGraphic Other;
  Other.CellType = ctBitmap;
  Integer W = -1, H = -1;
  // Kinds other than pictures are refused, and the outputs keep their -1.
  EXPECT_FALSE(Other.GetPictureSize(50, 50, W, H));
  EXPECT_EQ(W, -1);

  // The grid measures a picture cell for its merged size.
  P.CellAngle = 2;
  P.CellIndex = 0;
  // A nearly square area makes the width the limit for a picture twice as wide as high, so the
  // expected height is half the width.
  G->SetColWidths(2, 60);
  G->SetRowHeights(2, 60);
  TCellGraphic* GP = G->AddPicture(2, 2, Pic, 2, 0, haLeft, vaTop);
  (void)GP;
  const TPoint M = G->MergedCellSize(2, 2);
  EXPECT_EQ(G->GetCellGraphicSize(2, 2), (TPoint{M.X, M.X / 2}));
}

TEST_F(CellTypesTest, AssignCopiesFieldsButNotObjects) {
  TCellGraphic A, B;
  A.CellType = ctRadio;
  A.CellIndex = 4;
  A.CellText = "t";
  A.CellCreated = true;
  A.CellObjectRef = new TStringList();
  B.Assign(&A);
  EXPECT_EQ(B.CellType, ctRadio);
  EXPECT_EQ(B.CellIndex, 4);
  EXPECT_EQ(B.CellText, "t");
  // Were the pointer copied along with CellCreated, both graphics would free the same list.
  EXPECT_EQ(B.CellObjectRef, nullptr);
  EXPECT_TRUE(B.CellCreated);
  // A graphic that holds a caller's bitmap keeps not owning it (no double free).
  TBitmap Mine;
  TCellGraphic C;
  // CellCreated is false by default, so C does not own Mine. Taking over the flag from A would
  // make C delete a bitmap that lives on the stack.
  C.CellObjectRef = &Mine;
  C.Assign(&A);
  EXPECT_FALSE(C.CellCreated);
}

TEST_F(CellTypesTest, InsertRowHookAsksItsEvent) {
  // Without a handler the row may be inserted.
  EXPECT_TRUE(G->CanInsertRow(3));
  Integer Asked = -1;
  G->OnCanInsertRow = [&](TObject*, Integer ARow, bool& Can) { Asked = ARow, Can = false; };
  EXPECT_FALSE(G->CanInsertRow(3));
  EXPECT_EQ(Asked, 3);
}

}  // namespace
