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

// A word far longer than its cell shows as the part that fits, the same as a shorter word that
// still overflows; lists nested in a cell indent by their levels.
TEST_F(GridHtmlClipTest, LongWordsAndNestedListsInACell) {
  G->SetRowHeights(3, 70);
  G->SetColWidths(3, 160);
  G->SetCells(3, 3, "<ul><li>one<ul><li>two<ul><li>three</ul></ul><li>four");
  const TRect Cell = G->CellRect(2, 2);
  std::unique_ptr<TBitmap> Shown[2];
  const size_t Lengths[2] = {2000, 10000000};
  for (int K = 0; K < 2; ++K) {
    G->SetCells(2, 2, "<b>x</b>" + std::string(Lengths[K], 'x'));
    Shown[K] = Snapshot();
  }
  std::filesystem::create_directories(OutputPath(""));
  Shown[1]->SaveToPNGFile(OutputPath("grid-html-long-word-and-lists.png"));
  int Differ = 0, Dark = 0;
  for (int Y = 0; Y < Shown[0]->GetHeight(); ++Y)
    for (int X = 0; X < Shown[0]->GetWidth(); ++X) {
      const TColor P = Shown[1]->GetCanvas()->GetPixels(X, Y);
      if (P != Shown[0]->GetCanvas()->GetPixels(X, Y)) ++Differ;
      if (X >= Cell.Left && X < Cell.Right && Y >= Cell.Top && Y < Cell.Bottom &&
          GetRValue(P) + GetGValue(P) + GetBValue(P) < 3 * 128)
        ++Dark;
    }
  EXPECT_EQ(Differ, 0);
  EXPECT_GT(Dark, 100) << "the word fills its cell";
  // Each level of the list starts further right: the first dark column of each item line.
  const TRect L = G->CellRect(3, 3);
  auto FirstDark = [&](int Top, int Bottom) {
    for (int X = L.Left; X < L.Right; ++X)
      for (int Y = Top; Y < Bottom; ++Y) {
        const TColor P = Shown[1]->GetCanvas()->GetPixels(X, Y);
        if (GetRValue(P) + GetGValue(P) + GetBValue(P) < 3 * 128) return X;
      }
    return -1;
  };
  TBitmap Measure(10, 10);
  Measure.GetCanvas()->GetFont()->Assign(G->GetFont());
  const int Gh = Measure.GetCanvas()->TextHeight("gh");
  // The first line is the one "<ul>" ends; an item on each line after it.
  auto Item = [&](int K) { return FirstDark(L.Top + K * Gh, L.Top + (K + 1) * Gh); };
  const int One = Item(1), Two = Item(2), Three = Item(3);
  EXPECT_GT(One, L.Left);
  EXPECT_GT(Two, One + 6);
  EXPECT_GT(Three, Two + 6);
}
