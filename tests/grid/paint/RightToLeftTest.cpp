// Cell content of a grid that reads right to left: text stays in its own cell with its
// alignment turned round (and turned back by right-to-left alignment), graphics stay where the
// layout puts them, and the footer panel's areas are widened instead of mirrored.
#include <gtest/gtest.h>

#include <memory>

#include "grid/AdvGrid.h"
#include "platform/framework/Forms.h"
#include "support/GridFormFixture.h"
#include "support/PixelSupport.h"
#include "support/TestSupport.h"

namespace {

class RightToLeftTest : public GridFormTest {
 protected:
  void SetUp() override {
    MakeGridForm(480, 200, 460, 180, 4, 4);
    G->SetDefaultColWidth(110);
    G->SetColor(clWhite);
    G->GetFont()->SetColor(clBlack);
    G->SetShowSelection(false);
    G->SetCells(1, 1, "abc");
    G->AddCheckBox(2, 1, true, false);
    ShowForm();
  }
  // The ink of the picture inside R (inset by 2 against the cell's lines).
  static TRect InkIn(TBitmap* B, TRect R) {
    R = TRect{R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2};
    TBitmap Part;
    Part.SetSize(R.Width(), R.Height());
    BitBlt(Part.GetCanvas(), 0, 0, R.Width(), R.Height(), B->GetCanvas(), R.Left, R.Top, SRCCOPY);
    TRect I = InkBounds(&Part, clWhite);
    if (I.Right == 0) return I;
    return TRect{I.Left + R.Left, I.Top + R.Top, I.Right + R.Left, I.Bottom + R.Top};
  }
};

TEST_F(RightToLeftTest, TextStaysInItsCellWithItsAlignmentTurnedRound) {
  const TRect Cell = G->CellRect(1, 1);
  const Integer Mid = (Cell.Left + Cell.Right) / 2;
  struct Case {
    TBiDiMode Mode;
    bool AtRight;
    const char* Png;
  };
  const Case Cases[] = {{bdLeftToRight, false, "rtl_none.png"},
                        {bdRightToLeftNoAlign, true, "rtl_reading.png"},
                        {bdRightToLeftReadingOnly, true, nullptr},
                        {bdRightToLeft, false, "rtl_full.png"}};
  for (const Case& K : Cases) {
    SCOPED_TRACE(K.Mode);
    G->SetBiDiMode(K.Mode);
    auto B = Snapshot();
    if (K.Png) B->SaveToPNGFile(OutputPath(K.Png));
    const TRect Ink = InkIn(B.get(), Cell);
    ASSERT_GT(Ink.Right, 0);
    if (K.AtRight) EXPECT_GT(Ink.Left, Mid);
    else EXPECT_LT(Ink.Right, Mid);
    // Nothing lands in the cell at the mirrored place of the client area.
    const TRect Mirrored = G->CellRect(3, 1);
    EXPECT_EQ(InkIn(B.get(), TRect{Mirrored.Left, Mirrored.Top, Mirrored.Right - 20, Mirrored.Bottom}).Right, 0);
    // The check box stays in its box.
    const TRect Box = G->CellGraphicRect(2, 1);
    const TRect BoxInk = InkIn(B.get(), G->CellRect(2, 1));
    EXPECT_GE(BoxInk.Left, Box.Left - 1);
    EXPECT_LE(BoxInk.Right, Box.Right + 1);
  }
  // The canvas reads left to right again after the cell.
  EXPECT_FALSE(G->GetCanvas()->GetRightToLeft());
}

TEST_F(RightToLeftTest, TheFooterPanelWidensTheAreaInsteadOfMirroringIt) {
  G->SetBiDiMode(bdRightToLeftNoAlign);
  const TRect R{10, 5, 60, 25};
  EXPECT_EQ(G->MirrorTextArea(R), (TRect{G->GetClientWidth() - 60, 5, G->GetClientWidth() - 10, 25}));
  G->SetFooterPainting(true);
  const Integer X = G->GetXYOffset().X;
  EXPECT_EQ(G->MirrorTextArea(R), (TRect{10 - X, 5, 60 + X, 25}));
  TCanvas C;
  const TGridCanvasOrientation O(G, &C, true);
  EXPECT_EQ(O.ToDevice(R), R);
  EXPECT_EQ(O.TextFlags(DT_LEFT) & (DT_RIGHT | DT_RTLREADING), Cardinal(DT_RIGHT | DT_RTLREADING));
  EXPECT_EQ(O.TextFlags(DT_CENTER) & DT_RIGHT, 0u);
  G->SetFooterPainting(false);
}

}  // namespace
