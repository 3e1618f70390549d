// Cell graphics as painted: a sheet of every kind in three looks, check boxes where the hit
// test finds them, text beside graphics, buttons, bars and the progress clamp.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "grid/AdvGrid.h"
#include "grid/AdvUtil.h"
#include "platform/framework/Forms.h"
#include "support/GridFormFixture.h"
#include "support/PixelSupport.h"
#include "support/TestSupport.h"

namespace {

// Paints a grid into a bitmap and checks the cell graphics by counting pixels. The fixture fixes
// sizes, colours and the image list, so that white means background and any other colour means
// something was drawn. A test attaches graphics, takes a Snapshot, asks the grid for cell, box or
// button rectangles and counts colours inside them with Count or Ink. A snapshot shows the grid at
// that moment, so a new one is needed after each change. Two tests also save PNG files to look at;
// the file picture test writes one as its input.
class GraphicsPaintTest : public GridFormTest {
 protected:
  void SetUp() override {
    MakeGridForm(760, 560, 740, 540, 4, 12);
    G->SetDefaultColWidth(170);
    G->SetColWidths(0, 110);
    G->SetDefaultRowHeight(34);
    G->GetFont()->SetColor(clBlack);
    G->SetColor(clWhite);
    G->SetVAlignment(vtaCenter);
    // The selection is hidden and the current cell parked in the last column and row, so that
    // neither colours the cells being measured.
    G->SetShowSelection(false);
    G->SetRow(11);
    G->SetCol(3);
    Images = new TImageList(Form);
    Images->SetSize(16, 16);
    // The order gives the image indexes: 0 red, 1 green, 2 blue, 3 yellow.
    for (TColor K : {clRed, clGreen, clBlue, clYellow}) {
      TBitmap B;
      B.SetSize(16, 16);
      B.GetCanvas()->GetBrush()->SetColor(clWhite);
      B.GetCanvas()->FillRect(TRect{0, 0, 16, 16});
      B.GetCanvas()->GetBrush()->SetColor(K);
      // A 12 by 12 block of colour within a white rim of 2 pixels, so neighbouring images stay
      // apart when several are drawn in one cell.
      B.GetCanvas()->FillRect(TRect{2, 2, 14, 14});
      Images->Add(&B, nullptr);
    }
    G->SetGridImages(Images);
    ShowForm();
  }

  // Counts the pixels of exactly colour K. R is cut to the bitmap, so a caller may pass a strip
  // that runs past the edge; the right and bottom edges are exclusive.
  static int Count(TBitmap* B, const TRect& R, TColor K) {
    int N = 0;
    for (int Y = std::max(0, R.Top); Y < std::min(B->GetHeight(), R.Bottom); ++Y)
      for (int X = std::max(0, R.Left); X < std::min(B->GetWidth(), R.Right); ++X)
        if (B->GetCanvas()->GetPixels(X, Y) == K) ++N;
    return N;
  }
  // Pixels other than Back inside R.
  static int Ink(TBitmap* B, const TRect& R, TColor Back) {
    int N = 0;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X)
        if (B->GetCanvas()->GetPixels(X, Y) != Back) ++N;
    return N;
  }

  // Every kind of graphic, one per cell.
  void FillSheet() {
    // Static, so that the pointers given to the grid below remain valid after this function
    // returns.
    static TBitmap Bmp;
    Bmp.SetSize(20, 14);
    Bmp.GetCanvas()->GetBrush()->SetColor(clFuchsia);
    Bmp.GetCanvas()->FillRect(TRect{0, 0, 20, 14});
    Bmp.GetCanvas()->GetBrush()->SetColor(clTeal);
    Bmp.GetCanvas()->FillRect(TRect{3, 3, 17, 11});
    static TStringList Items;
    // The list outlives the call, so without clearing it a second call would leave four items
    // instead of two.
    Items.Clear();
    Items.Add("One");
    Items.Add("Two");
    const char* Names[] = {"Kind", "Check", "Data check", "Radio", "Radio side", "Button", "Progress", "Pie",
                           "Range", "XP progress", "Images", "Comment"};
    for (int r = 0; r < 12; ++r) G->SetCells(0, r, Names[r]);
    G->SetCells(1, 0, "Graphic");
    G->SetCells(2, 0, "With text");
    G->SetCells(3, 0, "Other");
    G->AddCheckBox(1, 1, true, false);
    G->AddCheckBox(2, 1, false, false);
    G->SetCells(2, 1, "beside");
    G->AddCheckBox(3, 1, true, false);
    G->SetReadOnly(3, 1, true);
    G->AddCheckBox(1, 2, true, true);
    G->AddCheckBox(2, 2, false, true);
    // Row 3 is made taller because its two radio items are stacked; the group in row 4 sets them
    // side by side and fits the default height.
    G->SetRowHeights(3, 40);
    G->AddRadio(1, 3, false, &Items, 1);
    G->AddRadio(2, 4, true, &Items, 0);
    G->AddButton(1, 5, 60, 22, "Press", haCenter, vaCenter);
    G->AddBitButton(2, 5, 80, 22, "Glyph", &Bmp, haLeft, vaCenter);
    // Bars, range indicators and XP progress take their value from the cell text, so the texts
    // include values outside the plain range: 150 is above the maximum and -60 is negative. The
    // pies get their percentage as an argument, which leaves the text free.
    G->SetCells(1, 6, "40");
    G->AddProgress(1, 6, clNavy, clSilver);
    G->SetCells(2, 6, "150");
    G->AddProgress(2, 6, clGreen, clWhite);
    G->AddProgressPie(1, 7, clMaroon, 65);
    G->SetCells(2, 7, "pie");
    // AddProgressPie has no alignment argument, so it is set on the graphic it returns.
    G->AddProgressPie(2, 7, clBlue, 25)->CellHAlign = haBeforeText;
    G->SetCells(1, 8, "30");
    G->AddRangeIndicator(1, 8, 100, clRed, clGreen, true);
    G->SetCells(2, 8, "-60");
    G->AddRangeIndicator(2, 8, 100, clRed, clGreen, false);
    G->SetCells(1, 9, "75");
    G->AddXPProgress(1, 9, 0, 100);
    G->AddMultiImage(1, 10, {0, 1, 2}, true, haLeft, vaCenter);
    G->SetCells(2, 10, "image");
    G->AddImageIdx(2, 10, 3, haBeforeText, vaCenter);
    G->AddBitmap(3, 10, &Bmp, true, haRight, vaCenter);
    G->SetCells(1, 11, "commented");
    G->AddComment(1, 11, "a note");
    G->SetCells(2, 11, "Tilted");
    G->AddRotated(2, 11, 30, "Tilted");
    G->SetCells(3, 2, "7");
    G->AddDataImage(3, 2, -6, haLeft, vaCenter);
  }

  // Created anew in SetUp with Form as its owner.
  TImageList* Images = nullptr;
};

TEST_F(GraphicsPaintTest, SheetOfEveryKindInThreeLooks) {
  FillSheet();
  // With editing on, the cells are no longer read-only as a whole, so the check box made read-only
  // in column 3 can be compared with its editable neighbours.
  G->SetOptions(G->GetOptions() + TGridOptions{goEditing});
  struct Look {
    const char* File;
    TGridLook L;
    TGridControlStyle S;
  };
  const Look Looks[] = {{"graphics_classic.png", glClassic, csClassic},
                        {"graphics_xp.png", glXP, csWinXP},
                        {"graphics_orvane.png", glOrvane, csOrvane},
                        {"graphics_borland.png", glSoft, csBorland},
                        {"graphics_flat.png", glStandard, csFlat}};
  for (const Look& K : Looks) {
    SCOPED_TRACE(K.File);
    // The sheet is filled once; only the look and the control style change between passes, so
    // differences between the saved pictures come from these two.
    G->SetLook(K.L);
    G->GetControlLook()->SetControlStyle(K.S);
    auto B = Snapshot();
    B->SaveToPNGFile(OutputPath(K.File));
    // Every graphic stays inside its cell: nothing drawn over the grid lines between cells.
    for (int r = 1; r < 12; ++r)
      for (int c = 1; c < 4; ++c) {
        const TRect Cell = G->CellRect(c, r);
        const TRect Box = G->CellGraphicRect(c, r);
        // A right edge of 0 stands for a cell without a graphic rectangle, as in cells that were
        // given no graphic.
        if (Box.Right == 0) continue;
        EXPECT_GE(Box.Left, Cell.Left) << c << "," << r;
        EXPECT_LE(Box.Right, Cell.Right) << c << "," << r;
      }
    // The check boxes show where the hit test finds them: ink inside the box, none left of it.
    const TRect Box = G->CellGraphicRect(1, 1);
    EXPECT_GT(Ink(B.get(), Box, clWhite), 20);
    const TRect Cell = G->CellRect(1, 1);
    EXPECT_EQ(Ink(B.get(), TRect{Cell.Left + 1, Cell.Top + 1, Box.Left - 1, Cell.Bottom - 1}, clWhite), 0);
  }
}

TEST_F(GraphicsPaintTest, CheckedAndUncheckedBoxesDiffer) {
  // Read-only cells (the grid does not edit): the disabled look must still tell them apart.
  for (TGridControlStyle S : {csClassic, csFlat, csWinXP, csOrvane, csBorland}) {
    SCOPED_TRACE(static_cast<int>(S));
    G->GetControlLook()->SetControlStyle(S);
    // Attaching again replaces the graphic from the previous pass, so both boxes start each style
    // in a known state.
    G->AddCheckBox(1, 1, true, false);
    G->AddCheckBox(1, 2, false, false);
    auto B = Snapshot();
    const TRect On = G->CellGraphicRect(1, 1), Off = G->CellGraphicRect(1, 2);
    // The loop below walks both boxes with the size of the first, so unequal widths would compare
    // the wrong pixels.
    ASSERT_EQ(On.Right - On.Left, Off.Right - Off.Left);
    int Diff = 0;
    // Pixels are compared at the same offset within each box, so the different rows of the two
    // cells do not matter.
    for (int y = 0; y < On.Bottom - On.Top; ++y)
      for (int x = 0; x < On.Right - On.Left; ++x)
        if (B->GetCanvas()->GetPixels(On.Left + x, On.Top + y) != B->GetCanvas()->GetPixels(Off.Left + x, Off.Top + y))
          ++Diff;
    EXPECT_GT(Diff, 6);
    EXPECT_GT(Ink(B.get(), Off, clWhite), 10);  // the empty box is drawn too
  }
}

TEST_F(GraphicsPaintTest, CheckBoxFollowsTheCellAlignmentAndTextStaysBeside) {
  G->SetCells(2, 1, "Text");
  G->AddCheckBox(2, 1, true, false);
  auto B = Snapshot();
  const TRect Box = G->CellGraphicRect(2, 1);
  const TRect Cell = G->CellRect(2, 1);
  // Left alignment: the box first, the text after it, not over it.
  EXPECT_LE(Box.Left - Cell.Left, 4);
  // Starts one pixel right of the box and stays 2 pixels off the other edges, so that neither the
  // box nor a grid line counts as text.
  const TRect TextArea{Box.Right + 1, Cell.Top + 2, Cell.Right - 2, Cell.Bottom - 2};
  EXPECT_GT(Ink(B.get(), TextArea, clWhite), 10);

  // Right alignment: the box sits just left of the text.
  G->OnGetAlignment = [](TObject*, Integer, Integer ACol, TAlignment& H, TVAlignment&) {
    if (ACol == 2) H = taRightJustify;
  };
  // Picture and rectangle are both taken again after the handler is set; the old ones describe the
  // left-aligned layout.
  B = Snapshot();
  const TRect RBox = G->CellGraphicRect(2, 1);
  EXPECT_GT(RBox.Left, Cell.Left + (Cell.Right - Cell.Left) / 2);
  EXPECT_GT(Ink(B.get(), RBox, clWhite), 20);
  EXPECT_GT(Ink(B.get(), TRect{RBox.Right + 1, Cell.Top + 2, Cell.Right - 2, Cell.Bottom - 2}, clWhite), 10);
  // The rest of the cell must be blank: no box or text may remain at the left.
  EXPECT_EQ(Ink(B.get(), TRect{Cell.Left + 2, Cell.Top + 2, RBox.Left - 2, Cell.Bottom - 2}, clWhite), 0);
}

TEST_F(GraphicsPaintTest, ButtonsRecordWhereTheyAreDrawn) {
  G->AddButton(1, 2, 60, 20, "Go", haRight, vaBottom);
  // The button's place is recorded while it is painted, so the snapshot has to come before
  // GetButtonRect.
  auto B = Snapshot();
  TRect R;
  G->GetButtonRect(1, 2, R);
  EXPECT_EQ(R.Right - R.Left, 60);
  EXPECT_EQ(R.Bottom - R.Top, 20);
  const TRect Cell = G->CellRect(1, 2);
  // In a column 170 wide, a right-aligned button of 60 starts about 110 pixels in; 50 leaves room
  // for margins while still ruling out left alignment.
  EXPECT_GT(R.Left, Cell.Left + 50);
  EXPECT_LE(R.Bottom, Cell.Bottom);
  // The button face is there, the cell left of it is not.
  EXPECT_GT(Count(B.get(), R, clBtnFace == clNone ? 0 : ColorToRGB(clBtnFace)), 200);
  EXPECT_EQ(Count(B.get(), TRect{Cell.Left + 2, Cell.Top + 2, R.Left - 2, Cell.Bottom - 2},
                  ColorToRGB(clBtnFace)),
            0);
  // Pressed: the edges change.
  G->SetButtonDown(1, 2, true);
  // B is kept as the picture of the released button to compare with. The rectangle is reused,
  // since pressing changes the edges and not the place.
  auto P = Snapshot();
  int Diff = 0;
  for (int y = R.Top; y < R.Bottom; ++y)
    for (int x = R.Left; x < R.Right; ++x)
      if (P->GetCanvas()->GetPixels(x, y) != B->GetCanvas()->GetPixels(x, y)) ++Diff;
  EXPECT_GT(Diff, 20);
}

TEST_F(GraphicsPaintTest, ProgressBarsNeverPaintOverTheirNeighbours) {
  G->SetColWidths(1, 120);
  G->SetCells(1, 1, "150");
  G->AddProgress(1, 1, clRed, clLime);
  G->SetCells(1, 2, "-20");
  G->AddProgress(1, 2, clRed, clLime);
  G->SetCells(1, 3, "50");
  // The last two arguments give the range, 0 to 0 here. A share of it would mean dividing by zero,
  // and the bar must stay empty even though the value is 50.
  G->AddProgressFormatted(1, 3, clRed, clLime, clWhite, clBlack, "%d", 0, 0);
  auto B = Snapshot();
  const TRect C1 = G->CellRect(1, 1), C2 = G->CellRect(1, 2), C3 = G->CellRect(1, 3);
  // The middle line of the bar, sampled near its right end: red there means the fill reaches
  // across the cell.
  const int Mid = C1.Top + (C1.Bottom - C1.Top) / 2;
  // 150 %: full bar inside the cell, the next cell untouched.
  EXPECT_EQ(B->GetCanvas()->GetPixels(C1.Right - 8, Mid), clRed);
  EXPECT_EQ(Count(B.get(), TRect{C1.Right + 1, C1.Top, C1.Right + 40, C1.Bottom}, clRed), 0);
  // Below the minimum and with an empty range: nothing filled.
  EXPECT_EQ(Count(B.get(), C2, clRed), 0);
  EXPECT_EQ(Count(B.get(), C3, clRed), 0);
  // The lime background shows that the bar was drawn with no fill, and not left out altogether.
  EXPECT_GT(Count(B.get(), C2, clLime), 100);
}

TEST_F(GraphicsPaintTest, RadioGroupShowsTheChosenItem) {
  TStringList Items;
  Items.Add("A");
  Items.Add("B");
  G->SetRowHeights(1, 40);
  G->GetControlLook()->SetControlStyle(csClassic);
  // With index -1 the choice comes from the cell text, so "B" below selects the second item.
  G->AddRadio(1, 1, false, &Items, -1);
  G->SetCells(1, 1, "B");
  G->GetControlLook()->SetControlStyle(csWinXP);
  auto B = Snapshot();
  const TRect Cell = G->CellRect(1, 1);
  // Two glyphs stacked; the second (chosen through the text) differs from the first.
  const int Lh = std::max(16, G->GetCanvas()->TextHeight("gh"));
  int Diff = 0;
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 14; ++x)
      if (B->GetCanvas()->GetPixels(Cell.Left + 4 + x, Cell.Top + 4 + y) !=
          B->GetCanvas()->GetPixels(Cell.Left + 4 + x, Cell.Top + 4 + Lh + y))
        ++Diff;
  EXPECT_GT(Diff, 4);
}

TEST_F(GraphicsPaintTest, CommentTriangleOnlyWithAColour) {
  G->AddComment(1, 1, "note");
  auto B = Snapshot();
  const TRect Cell = G->CellRect(1, 1);
  // No colour was passed, so the triangle takes the comment colour of the control look, red by
  // default. It fills part of the 8 by 8 corner, so 8 pixels is a low bar.
  EXPECT_GT(Count(B.get(), TRect{Cell.Right - 8, Cell.Top, Cell.Right, Cell.Top + 8}, clRed), 8);
  // clNone turns the triangle off while the comment stays attached.
  G->GetControlLook()->SetCommentColor(clNone);
  B = Snapshot();
  EXPECT_EQ(Count(B.get(), TRect{Cell.Right - 8, Cell.Top, Cell.Right, Cell.Top + 8}, clRed), 0);
}

TEST_F(GraphicsPaintTest, CommentTriangleTakesItsOwnColourBlackIncluded) {
  // clBlack has the value 0, so a colour of 0 must not be taken to mean that none was given.
  G->AddComment(1, 1, "black", clBlack);
  G->AddComment(1, 2, "blue", clBlue);
  G->AddComment(1, 3, "default");
  auto B = Snapshot();
  B->SaveToPNGFile(OutputPath("comment-colours.png"));
  auto Corner = [&](int R) {
    const TRect Cell = G->CellRect(1, R);
    return TRect{Cell.Right - 8, Cell.Top, Cell.Right, Cell.Top + 8};
  };
  const TColor Default = G->GetControlLook()->GetCommentColor();
  // If the default were black too, the counts below could not tell the two apart.
  ASSERT_NE(Default, clBlack);
  EXPECT_GT(Count(B.get(), Corner(1), clBlack), 8);
  EXPECT_EQ(Count(B.get(), Corner(1), Default), 0);
  EXPECT_GT(Count(B.get(), Corner(2), clBlue), 8);
  EXPECT_GT(Count(B.get(), Corner(3), Default), 8);
  EXPECT_EQ(Count(B.get(), Corner(3), clBlack), 0);
}

TEST_F(GraphicsPaintTest, FilePicturesAreReadOnceAndBadFilesDrawNothing) {
  TBitmap Src;
  Src.SetSize(12, 10);
  Src.GetCanvas()->GetBrush()->SetColor(clBlue);
  Src.GetCanvas()->FillRect(TRect{0, 0, 12, 10});
  const std::string Path = OutputPath("cellpicture.png");
  Src.SaveToPNGFile(Path);
  G->AddFilePicture(1, 1, Path, 0, 0, haLeft, vaCenter);
  auto B = Snapshot();
  // Drawn at its own size the picture has 12 * 10 = 120 blue pixels, so 100 leaves some room.
  EXPECT_GE(Count(B.get(), G->CellRect(1, 1), clBlue), 100);
  // A file that turns bad later draws nothing and raises nothing while painting.
  {
    // The same path is overwritten and closed before the next snapshot. The cell must then follow
    // the file as it is now and not show the picture from the first painting.
    FILE* F = fopen(Path.c_str(), "wb");
    fputs("not a picture at all", F);
    fclose(F);
  }
  EXPECT_NO_THROW(B = Snapshot());
  EXPECT_EQ(Count(B.get(), G->CellRect(1, 1), clBlue), 0);
  // A file that cannot be read is refused when attached, before the cell changes.
  EXPECT_ANY_THROW(G->AddFilePicture(2, 1, OutputPath("no such picture.png"), 0, 0, haLeft, vaCenter));
  // Starting from ctNone, the ctEmpty below shows that the query answered and that the refused
  // call left no graphic behind.
  TCellType T = ctNone;
  G->GetCellType(2, 1, T);
  EXPECT_EQ(T, ctEmpty);
}

}  // namespace
