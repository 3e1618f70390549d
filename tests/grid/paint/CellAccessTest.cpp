// Cell values as numbers and wide text, and the graphic a cell carries.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "grid/AdvGrid.h"
#include "grid/AdvUtil.h"

namespace {

// Drives a parentless grid through its cell accessors and checks what each read returns after each
// write. Numbers, wide text and plain text all end up as the cell's string, so the tests write
// through one accessor and read through another to pin the conversion between them. Graphics sit
// in the cell's properties, and their reported size depends on type, alignment and whether the
// cell has text. SetUp builds a new grid for each test, so no cell, merge or option carries over.
class CellAccessTest : public ::testing::Test {
 protected:
  void SetUp() override { G = std::make_unique<TAdvStringGrid>(nullptr); }
  std::unique_ptr<TAdvStringGrid> G;
};

// An empty cell and a lone "-" read as 0; otherwise the whole text must be an integer, so "12a"
// fails rather than giving 12.
TEST_F(CellAccessTest, IntegersReadAndWrite) {
  struct Case {
    const char* Text;
    bool Ok;
    Integer Value;
  };
  const Case Cases[] = {{"", true, 0}, {"-", true, 0}, {"12", true, 12}, {"-7", true, -7},
                        {"12a", false, 0}, {"1.5", false, 0}, {"abc", false, 0}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Text);
    G->SetCells(1, 1, C.Text);
    if (C.Ok) {
      EXPECT_EQ(G->GetCellInteger(1, 1), C.Value);
    } else {
      try {
        G->GetCellInteger(1, 1);
        // Reached only when the call above did not throw; without it a missing error would pass
        // unnoticed.
        ADD_FAILURE() << "no error";
      } catch (const EAdvGridError& E) {
        EXPECT_EQ(E.Message, "Cell does not contain integer value");
      }
      EXPECT_EQ(G->GetCells(1, 1), C.Text);  // nothing changed
    }
  }
  G->SetCellInteger(2, 2, -45);
  EXPECT_EQ(G->GetCells(2, 2), "-45");
}

// Texts handed over (moved in) land where copied ones do: a covered cell's text in its base cell,
// a plain cell's in its own, rows beyond the count kept; an empty text stores no row.
TEST_F(CellAccessTest, MovedInTextsLandWhereCopiesDo) {
  G->SetColCount(4);
  G->SetRowCount(5);
  G->MergeCells(1, 1, 2, 2);
  // Gives (3, 4) properties before any text, so the "styled" case writes to a cell that already
  // owns some.
  G->GetCellProperties(3, 4)->FontColor = clRed;
  struct Case {
    Integer Col, Row;
    const char* Text;
    Integer ReadCol, ReadRow;
  } Cases[] = {{2, 2, "covered", 1, 1}, {0, 3, "plain", 0, 3}, {3, 4, "styled", 3, 4}, {2, 9, "beyond", 2, 9}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Text);
    std::string Moved = C.Text;
    G->SetCells(C.Col, C.Row, std::move(Moved));
    EXPECT_EQ(G->GetCells(C.ReadCol, C.ReadRow), C.Text);
    // The added "!" makes the copy differ from the moved text, so the second check cannot pass on
    // what the first write left.
    const std::string Copied = std::string(C.Text) + "!";
    G->SetCells(C.Col, C.Row, Copied);
    EXPECT_EQ(G->GetCells(C.ReadCol, C.ReadRow), Copied);
  }
  EXPECT_EQ(G->GetCells(2, 2), "covered!");  // a covered cell reads its base cell
  EXPECT_EQ(G->GetCellProperties(3, 4)->FontColor, clRed);
  const int Stored = G->StoredRowCount();
  G->SetCells(0, 2, std::string());
  EXPECT_EQ(G->StoredRowCount(), Stored);
}

TEST_F(CellAccessTest, FloatsReadAndWrite) {
  struct Case {
    const char* Text;
    bool Ok;
    Double Value;
  };
  // Parentheses negate, so "(12)" reads as -12, and commas group digits, so "1,234.5" reads as
  // 1234.5. A second decimal point is an error.
  const Case Cases[] = {{"", true, 0}, {"-", true, 0}, {"2.5", true, 2.5}, {"(12)", true, -12},
                        {"1,234.5", true, 1234.5}, {"1.2.3", false, 0}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Text);
    G->SetCells(1, 1, C.Text);
    if (C.Ok) {
      EXPECT_DOUBLE_EQ(G->GetCellFloat(1, 1), C.Value);
      EXPECT_DOUBLE_EQ(G->GetFloatByRealRow(1, 1), C.Value);
    } else {
      EXPECT_THROW(
          {
            try {
              G->GetCellFloat(1, 1);
            } catch (const EAdvGridError& E) {
              EXPECT_EQ(E.Message, "Cell does not contain a float value");
              // Rethrown so that EXPECT_THROW still sees the exception once its message has been
              // checked.
              throw;
            }
          },
          EAdvGridError);
    }
  }
  // The write goes through the float format, so the cell's text keeps two decimals here and three
  // after the format changes.
  G->SetCellFloat(1, 2, 3.14159);
  EXPECT_EQ(G->GetCells(1, 2), "3.14");
  G->SetFloatFormat("%.3f");
  G->SetCellFloat(1, 2, 2.0);
  EXPECT_EQ(G->GetCells(1, 2), "2.000");
}

TEST_F(CellAccessTest, WideTextRoundTripsThroughTheCell) {
  // The last character lies outside the basic plane and takes two UTF-16 units, so the round trip
  // covers surrogate pairs too.
  const WideString W = u"Gr\u00fc\u00dfe \u4e16\u754c \U0001F600";
  G->SetWideCells(1, 1, W);
  EXPECT_EQ(G->GetRawCell(1, 1).substr(0, 2), "|\\");
  EXPECT_EQ(G->GetWideCells(1, 1), W);
  EXPECT_EQ(G->GetWideCells(2, 2), u"");
  EXPECT_FALSE(G->HasCellProperties(1, 1));  // a raw write makes no properties
}

TEST_F(CellAccessTest, GraphicsCreateQueryAndRemove) {
  // Starts as ctNone so that ctEmpty proves the call wrote its output, even where it returns false
  // for column -1.
  TCellType T = ctNone;
  EXPECT_FALSE(G->GetCellType(-1, 0, T));
  EXPECT_EQ(T, ctEmpty);
  G->GetCellType(1, 1, T);
  EXPECT_EQ(T, ctEmpty);
  EXPECT_EQ(G->GetCellGraphicSize(1, 1), (TPoint{0, 0}));

  // An empty cell stays empty but owns properties.
  TCellGraphic* A = G->CreateCellGraphic(1, 1);
  EXPECT_EQ(G->GetCells(1, 1), "");
  EXPECT_TRUE(G->HasCellProperties(1, 1));
  EXPECT_EQ(G->GetCellGraphic(1, 1), A);
  A->CellType = ctCheckBox;
  G->GetCellType(1, 1, T);
  EXPECT_EQ(T, ctCheckBox);
  EXPECT_EQ(G->GetCellGraphicSize(1, 1), (TPoint{15, 15}));
  EXPECT_EQ(G->GetCellGraphicKey(1, 1), -1);

  // A second graphic replaces the first.
  TCellGraphic* B = G->CreateCellGraphic(1, 1);
  B->CellType = ctImageList;
  B->CellIndex = 7;
  EXPECT_EQ(G->GetCellGraphicKey(1, 1), 7);
  // Removal by type needs a match: B is an image list entry, so asking for a check box leaves it
  // in place.
  EXPECT_FALSE(G->RemoveCellGraphicOfType(1, 1, ctCheckBox));
  EXPECT_TRUE(G->RemoveCellGraphicOfType(1, 1, ctImageList));
  EXPECT_EQ(G->GetCellGraphic(1, 1), nullptr);
  EXPECT_FALSE(G->RemoveCellGraphic(1, 1));

  // Buttons: their size is in CellIndex, and none of it counts beside centred text.
  TCellGraphic* Btn = G->CreateCellGraphic(2, 2);
  Btn->CellType = ctButton;
  // Height goes in the high 16 bits and width in the low 16, giving 60 wide by 20 high.
  Btn->CellIndex = (20 << 16) | 60;
  Btn->CellHAlign = haCenter;
  Btn->CellVAlign = vaCenter;
  EXPECT_EQ(G->GetCellGraphicSize(2, 2), (TPoint{60, 20}));
  G->SetCells(2, 2, "Go");
  EXPECT_EQ(G->GetCellGraphicSize(2, 2), (TPoint{0, 0}));
  Btn->CellVAlign = vaFull;
  EXPECT_EQ(G->GetCellGraphicSize(2, 2).Y, G->MergedCellSize(2, 2).Y);

  TCellGraphic* Pie = G->CreateCellGraphic(3, 3);
  Pie->CellType = ctProgressPie;
  EXPECT_EQ(G->GetCellGraphicSize(3, 3), (TPoint{20, 20}));

  TBitmap* Bmp = new TBitmap();
  Bmp->SetSize(16, 12);
  TCellGraphic* Pic = G->CreateCellGraphic(4, 4);
  Pic->CellType = ctBitmap;
  Pic->CellObjectRef = Bmp;
  Pic->CellCreated = true;
  Pic->CellHAlign = haLeft;
  EXPECT_EQ(G->GetCellGraphicSize(4, 4), (TPoint{16, 12}));  // no text: full size
  G->SetCells(4, 4, "t");
  EXPECT_EQ(G->GetCellGraphicSize(4, 4), (TPoint{0, 0}));  // drawn over text: no room
  // Placed before the text, the picture takes its own room again, so its 16 pixels of width count.
  Pic->CellHAlign = haBeforeText;
  EXPECT_EQ(G->GetCellGraphicSize(4, 4).X, 16);
  EXPECT_NE(G->GetCellGraphicKey(4, 4), -1);

  // On paper bitmaps count whole, buttons keep their size and nothing spans the cell.
  Pic->CellHAlign = haLeft;
  EXPECT_EQ(G->GetCellPrintGraphicSize(4, 4, 1.0, 100, 100), (TPoint{16, 12}));
  EXPECT_EQ(G->GetCellPrintGraphicSize(2, 2, 1.0, 100, 100), (TPoint{60, 20}));
  TCellGraphic* Bar = G->CreateCellGraphic(1, 3);
  Bar->CellType = ctProgress;
  // A progress bar reports no size on screen, but the print size below is the full column width by
  // row height.
  EXPECT_EQ(G->GetCellGraphicSize(1, 3), (TPoint{0, 0}));
  EXPECT_EQ(G->GetCellPrintGraphicSize(1, 3, 1.0, 100, 100), (TPoint{G->GetColWidths(1), G->GetRowHeights(3)}));
}

TEST_F(CellAccessTest, RowCheckBoxesOfColumnZero) {
  G->GetMouseActions()->SetHotmailRowSelect(true);
  G->GetMouseActions()->SetDisjunctRowSelect(true);
  TCellType T = ctNone;
  G->GetCellType(0, 3, T);
  EXPECT_EQ(T, ctRowCheckBox);
  TCellGraphic* S = G->GetCellGraphic(0, 3);
  ASSERT_NE(S, nullptr);
  EXPECT_FALSE(S->CellBoolean);
  G->SetRowSelect(3, true);
  EXPECT_TRUE(G->GetCellGraphic(0, 3)->CellBoolean);
  // Rows 3 and 4 get the same object, so a kept pointer cannot hold each row's state; fetch the
  // graphic again before reading CellBoolean.
  EXPECT_EQ(G->GetCellGraphic(0, 4), S);  // one shared graphic
  G->GetCellType(1, 3, T);
  EXPECT_EQ(T, ctEmpty);
}

}  // namespace
