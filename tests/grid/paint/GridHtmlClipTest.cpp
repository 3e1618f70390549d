// A mini-HTML cell paints inside its own cell, whatever places, sizes or indents its markup
// asks for: a hostile value must not draw over its neighbours (or overflow while laying out).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "grid/AdvGrid.h"
#include "support/GridFormFixture.h"
#include "support/TestSupport.h"

namespace {

class GridHtmlClipTest : public GridFormTest {
 protected:
  void SetUp() override {
    MakeGridForm(560, 300, 520, 200, 5, 5);
    G->SetDefaultColWidth(100);
    G->SetDefaultRowHeight(22);
    G->GetFont()->SetColor(clBlack);
    G->SetLook(glStandard);
    ShowForm();
  }
};

}  // namespace

TEST_F(GridHtmlClipTest, CellMarkupStaysInsideItsCell) {
  struct TCase {
    const char* Name;
    const char* Html;
  };
  const TCase Cases[] = {
      {"indent far right", "<ind x=\"2147483647\">WWWW"},
      {"indent after text", "WW<ind x=\"2147483600\">WW<ind x=\"2147483647\">WW"},
      {"offset far left", "<ofs x=\"-2147483648\">WWWW"},
      {"offset far right", "<ofs x=\"2147483647\">WWWW"},
      {"paragraph indent far right", "<p indent=\"2147483647\">WWWW</p>"},
      {"paragraph indent far left", "<p indent=\"-2147483648\">WWWW</p>"},
      {"paragraph indent left", "<p indent=\"-150\">WWWWWWWWWWWWWWWW</p>"},
      {"font taller than the row", "<font size=\"60\">Wg</font>"},
      {"word wider than the cell", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"},
  };
  const std::unique_ptr<TBitmap> Before = Snapshot();
  const TRect Cell = G->CellRect(2, 2);
  std::filesystem::create_directories(OutputPath(""));
  for (const TCase& K : Cases) {
    SCOPED_TRACE(K.Name);
    G->SetCells(2, 2, K.Html);
    const std::unique_ptr<TBitmap> After = Snapshot();
    int Inside = 0, Outside = 0;
    for (int Y = 0; Y < After->GetHeight(); ++Y)
      for (int X = 0; X < After->GetWidth(); ++X) {
        if (After->GetCanvas()->GetPixels(X, Y) == Before->GetCanvas()->GetPixels(X, Y)) continue;
        if (X >= Cell.Left && X < Cell.Right && Y >= Cell.Top && Y < Cell.Bottom) ++Inside;
        else ++Outside;
      }
    if (Outside > 0) After->SaveToPNGFile(OutputPath(std::string("grid-html-clip-") + K.Name + ".png"));
    EXPECT_EQ(Outside, 0) << "pixels changed outside the cell";
  }
  // The cell's own text still shows.
  G->SetCells(2, 2, "<b>Wide</b> text");
  const std::unique_ptr<TBitmap> Shown = Snapshot();
  Shown->SaveToPNGFile(OutputPath("grid-html-clip-normal.png"));
  int Changed = 0;
  for (int Y = Cell.Top; Y < Cell.Bottom; ++Y)
    for (int X = Cell.Left; X < Cell.Right; ++X)
      if (Shown->GetCanvas()->GetPixels(X, Y) != Before->GetCanvas()->GetPixels(X, Y)) ++Changed;
  EXPECT_GT(Changed, 30);
}
