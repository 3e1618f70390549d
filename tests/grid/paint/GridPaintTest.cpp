// The string grid's painting: colour precedence, borders, alignment, wrapping and ellipsis,
// HTML, URL, RTF, rotated and password cells, the sort indicator, text sizes and the hooks
// beside painting. Pictures are read back from the grid's window.
#include <gtest/gtest.h>

#include <cairo.h>

#include <functional>
#include <memory>
#include <string>

#include "grid/AdvGrid.h"
#include "grid/AdvUtil.h"
#include "platform/framework/Forms.h"
#include "support/GridFormFixture.h"
#include "support/PixelSupport.h"
#include "support/TestSupport.h"

namespace {

// Fixture for the painting tests. Each test starts on a shown grid of 5 columns and 6 rows whose
// row 0 and column 0 are fixed, changes settings through G, takes a Snapshot and checks its
// pixels. The helpers below work in the grid's client coordinates, the same ones that CellRect
// returns, so rectangles and snapshots can be combined directly.
class PaintGridTest : public GridFormTest {
 protected:
  // ColourPrecedenceTable also calls this by hand between its cases, so it has to build the whole
  // starting state again and must not rely on anything left from an earlier run.
  void SetUp() override {
    MakeGridForm(560, 400, 520, 330, 5, 6);
    G->SetDefaultColWidth(100);
    G->GetFont()->SetColor(clBlack);
    // Plain fixed cells: the looks' gradients are tested with the looks.
    G->SetLook(glStandard);
    // The form is shown last, so the column width, font colour and look are already in place when
    // the window first appears.
    ShowForm();
  }

  // Each call takes a new snapshot, so the result reflects the grid as it is now. That is fine for
  // a few points; loops over many pixels take one snapshot and read from that instead.
  TColor Pixel(int X, int Y) { return Snapshot()->GetCanvas()->GetPixels(X, Y); }
  // The inside of a cell, clear of its grid lines and focus rectangle.
  TColor CellColour(int C, int R) {
    // The sample point lies near the bottom-right corner, where short left-aligned text does not
    // reach. With a cell spanning 100 to 200 across and 20 to 42 down, the pixel read is (194,
    // 37).
    TRect Rc = G->CellRect(C, R);
    return Pixel(Rc.Right - 6, Rc.Bottom - 5);
  }
  // Ink (pixels other than Background) inside cell C, R, in client coordinates.
  TRect CellInk(TBitmap* B, int C, int R, TColor Background) {
    // Two pixels are cut off at each side so that grid lines and the focus rectangle do not count
    // as ink. In return, ink in that outer margin goes unnoticed, and the tolerances in the tests
    // have to allow for it.
    TRect Rc = G->CellRect(C, R);
    TBitmap Part;
    Part.SetSize(Rc.Right - Rc.Left - 4, Rc.Bottom - Rc.Top - 4);
    BitBlt(Part.GetCanvas(), 0, 0, Part.GetWidth(), Part.GetHeight(), B->GetCanvas(), Rc.Left + 2, Rc.Top + 2, SRCCOPY);
    TRect I = InkBounds(&Part, Background);
    // A right edge of 0 means that no ink was found. The rectangle is then returned without the
    // offset, so a caller sees an empty result and not a spot at the cell's corner.
    if (I.Right == 0) return I;
    // The bounds are relative to the copied part, so the same offset of Left + 2 and Top + 2 used
    // for the copy is added back.
    return {I.Left + Rc.Left + 2, I.Top + Rc.Top + 2, I.Right + Rc.Left + 2, I.Bottom + Rc.Top + 2};
  }
  // Pixels whose strongest channel is Channel (0 red, 1 green, 2 blue) by a clear margin:
  // anti-aliased text seldom hits an exact colour.
  int CountTinted(TBitmap* B, const TRect& R, int Channel) {
    // The scan leaves out R.Right and R.Bottom, as usual for a TRect, so neighbouring cells never
    // share a counted pixel.
    int N = 0;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X) {
        const TColor C = B->GetCanvas()->GetPixels(X, Y);
        // The modulo picks the other two channels: for Channel 2 (blue) these are 0 and 1. A pixel
        // of red 200, green 40, blue 40 counts for Channel 0, while grey or black text counts for
        // none because no channel stands out.
        const int V[3] = {GetRValue(C), GetGValue(C), GetBValue(C)};
        if (V[Channel] > 140 && V[(Channel + 1) % 3] < 90 && V[(Channel + 2) % 3] < 90) ++N;
      }
    return N;
  }
  // Counts exact matches only, so it suits lines and fills. Coloured text, whose edges blend with
  // the background, goes through CountTinted.
  int CountColour(TBitmap* B, const TRect& R, TColor Colour) {
    int N = 0;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X)
        if (B->GetCanvas()->GetPixels(X, Y) == Colour) ++N;
    return N;
  }
  // Text width in a font, measured the way the grid measures.
  static int WidthIn(TFont* F, const std::string& S) {
    // The bitmap is there just to supply a canvas to measure on; nothing is drawn, so 10 by 10
    // pixels do for text of any length.
    TBitmap B;
    B.SetSize(10, 10);
    B.GetCanvas()->GetFont()->Assign(F);
    return B.GetCanvas()->TextWidth(S);
  }
  // Height counterpart of WidthIn. The tests pass "gh", a text with both an ascender and a
  // descender, to get the height of one line.
  static int HeightIn(TFont* F, const std::string& S) {
    TBitmap B;
    B.SetSize(10, 10);
    B.GetCanvas()->GetFont()->Assign(F);
    return B.GetCanvas()->TextHeight(S);
  }

};

// ---- Colour precedence ----
TEST_F(PaintGridTest, ColourPrecedenceTable) {
  // One row of the table: Setup changes a fresh grid, then the background of cell Col, Row must
  // equal Expected. To cover a new precedence rule, add a case here.
  struct Case {
    const char* Name;
    std::function<void(TAdvStringGrid*)> Setup;
    int Col, Row;
    TColor Expected;
  };
  // Colours are written as 0xBBGGRR, so Own, 0x00C0FF, has red 0xFF, green 0xC0 and blue 0. The
  // four values differ, so a failure shows which layer won.
  const TColor Own = 0x00C0FF, Event = 0x40A040, Band1 = 0xF0E0D0, Band2 = 0xD0F0E0;
  auto Bands = [=](TAdvStringGrid* g) {
    g->GetBands()->SetActive(true);
    g->GetBands()->SetPrimaryColor(Band1);
    g->GetBands()->SetSecondaryColor(Band2);
    // With lengths 2 and 1 the pattern repeats after three rows, counted from the first normal
    // row: rows 1 and 2 are primary, row 3 is secondary and row 4 starts over with primary.
    // Unequal lengths would also expose the two being swapped.
    g->GetBands()->SetPrimaryLength(2);
    g->GetBands()->SetSecondaryLength(1);
  };
  const Case Cases[] = {
      {"normal cell takes Color", [](TAdvStringGrid* g) { g->SetColor(clYellow); }, 2, 2, clYellow},
      {"fixed cell takes FixedColor", [](TAdvStringGrid* g) { g->SetFixedColor(clAqua); }, 2, 0, clAqua},
      {"fixed column", [](TAdvStringGrid* g) { g->SetFixedColor(clAqua); }, 0, 3, clAqua},
      {"band primary row 1", Bands, 2, 1, Band1},
      {"band primary row 2", Bands, 2, 2, Band1},
      {"band secondary row 3", Bands, 2, 3, Band2},
      {"band restarts at row 4", Bands, 2, 4, Band1},
      {"bands never on fixed cells",
       [=](TAdvStringGrid* g) {
         Bands(g);
         g->SetFixedColor(clAqua);
       },
       0, 1, clAqua},
      {"bands never on footers",
       [=](TAdvStringGrid* g) {
         Bands(g);
         g->SetFixedColor(clAqua);
         // With 6 rows and one footer, row 5 is the footer row, which is expected to take
         // FixedColor like the header.
         g->SetFixedFooters(1);
       },
       2, 5, clAqua},
      {"bands never on right fixed columns",
       [=](TAdvStringGrid* g) {
         Bands(g);
         g->SetFixedColor(clAqua);
         // With 5 columns, column 4 becomes the fixed one at the right. Row 2 would otherwise show
         // Band1.
         g->SetFixedRightCols(1);
       },
       4, 2, clAqua},
      {"own colour beats bands",
       [=](TAdvStringGrid* g) {
         Bands(g);
         g->SetColors(2, 1, Own);
       },
       2, 1, Own},
      {"own colour of a fixed cell comes back through the colour hook",
       [=](TAdvStringGrid* g) {
         g->SetFixedColor(clAqua);
         g->SetColors(2, 0, Own);
       },
       2, 0, Own},
      {"OnGetCellColor beats the cell's own colour",
       [=](TAdvStringGrid* g) {
         g->SetColors(2, 2, Own);
         // The event passes the row before the column. The colours are captured by value because
         // the handler runs during painting, after Setup has returned.
         g->OnGetCellColor = [=](TObject*, Integer, Integer ACol, TGridDrawState, TBrush* B, TFont*) {
           if (ACol == 2) B->SetColor(Event);
         };
       },
       2, 2, Event},
      {"selection beats OnGetCellColor",
       [=](TAdvStringGrid* g) {
         g->SetOptions(g->GetOptions() + TGridOptions{goRangeSelect});
         g->OnGetCellColor = [=](TObject*, Integer, Integer, TGridDrawState, TBrush* B, TFont*) {
           B->SetColor(Event);
         };
         // The selection runs from column 1, row 1 to column 3, row 2. The expected 0xEACAB6 is
         // the selection colour the grid has when a test sets none.
         g->SetSelection({1, 1, 3, 2});
       },
       2, 2, 0xEACAB6},
      {"active row colours the current row's other cells",
       [](TAdvStringGrid* g) {
         g->SetActiveRowShow(true);
         g->SetActiveRowColor(clLime);
         // Row 3 with column 1 is made current, and the check looks at column 3: same row, but not
         // the current cell itself.
         g->SetRow(3);
         g->SetCol(1);
       },
       3, 3, clLime},
      {"selected unfocused cell with SelectionColor clNone shows clHighlight",
       [](TAdvStringGrid* g) {
         g->SetOptions(g->GetOptions() + TGridOptions{goRangeSelect});
         // With clNone as the selection colour the grid falls back to the system highlight. That
         // is a system colour index, so it is resolved with ColorToRGB before it can be compared
         // with a pixel.
         g->SetSelectionColor(clNone);
         g->SetSelection({1, 1, 3, 1});
       },
       3, 1, ColorToRGB(clHighlight)},
      {"disjunct cell selection: the current cell keeps Color",
       [](TAdvStringGrid* g) {
         g->SetColor(clYellow);
         // In this mode, being the current cell is not the same as being selected: cell 2, 2 is
         // current but was never listed, so it stays yellow.
         g->GetMouseActions()->SetDisjunctCellSelect(true);
         g->SetCol(2);
         g->SetRow(2);
       },
       2, 2, clYellow},
      {"disjunct cell selection: listed cells take the selection colour",
       [](TAdvStringGrid* g) {
         g->GetMouseActions()->SetDisjunctCellSelect(true);
         g->SelectDisjunctCell(3, 4);
       },
       3, 4, 0xEACAB6},
      {"disjunct row selection",
       [](TAdvStringGrid* g) {
         g->GetMouseActions()->SetDisjunctRowSelect(true);
         g->SetRowSelect(4, true);
       },
       2, 4, 0xEACAB6},
      {"ShowSelection off keeps the cell's colours",
       [](TAdvStringGrid* g) {
         g->SetColor(clYellow);
         g->SetOptions(g->GetOptions() + TGridOptions{goRangeSelect});
         g->SetShowSelection(false);
         g->SetSelection({1, 1, 3, 2});
       },
       2, 2, clYellow},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Every case gets a new form and grid, since colours, events and options set by one case would
    // otherwise leak into the next. The pairs still balance: the framework's own SetUp comes
    // before the first TearDown here, and its final TearDown follows the last SetUp.
    TearDown();
    SetUp();
    C.Setup(G);
    // Palette colours pass through ColorToRGB unchanged, so the same comparison serves plain
    // values and system colours.
    EXPECT_EQ(CellColour(C.Col, C.Row), ColorToRGB(C.Expected));
  }
}

TEST_F(PaintGridTest, CellGradientRunsFromBrushToColorTo) {
  G->SetColors(2, 2, clWhite);
  G->SetColorsTo(2, 2, clBlue);
  // Moves the current cell to another column, so that neither the selection colour nor the focus
  // rectangle covers the gradient.
  G->SetCol(1);
  auto B = Snapshot();
  TRect R = G->CellRect(2, 2);
  const TColor Top = B->GetCanvas()->GetPixels(R.Left + 50, R.Top + 1);
  const TColor Bottom = B->GetCanvas()->GetPixels(R.Left + 50, R.Bottom - 3);
  // From white to blue, the blue channel stays at 255 while red falls from 255 towards 0, so red
  // is what measures the progress. If the top pixel lacks full blue, the expression yields 0,
  // which can't be greater than any red value, and the check fails.
  EXPECT_GT(GetBValue(Top) == 0xFF ? GetRValue(Top) : 0, GetRValue(Bottom));  // whiter at the top
  EXPECT_GT(GetBValue(Bottom), 0xE0);
}

// ---- Borders ----

TEST_F(PaintGridTest, CellBordersDrawOnlyTheAskedSidesWithTheirPens) {
  G->SetColor(clWhite);
  // This event chooses the sides and sets one pen for them. Its arguments come as row, then
  // column.
  G->OnGetCellBorder = [](TObject*, Integer ARow, Integer ACol, TPen* Pen, TCellBorders& Borders) {
    if (ACol == 2 && ARow == 2) {
      Borders = {cbLeft, cbBottom};
      Pen->SetColor(clRed);
    }
  };
  // This event hands over a pen for each side. Changing just the bottom one must leave the left
  // side red, which shows that the common pen is the starting value and the side's own pen has the
  // last word.
  G->OnGetCellBorderProp = [](TObject*, Integer ARow, Integer ACol, TPen*, TPen*, TPen*, TPen* Bottom) {
    if (ACol == 2 && ARow == 2) Bottom->SetColor(clBlue);
  };
  G->SetCol(1);
  auto B = Snapshot();
  TRect R = G->CellRect(2, 2);
  // Widened by one pixel all round, so a border drawn on the neighbouring grid line is still
  // found.
  const TRect Cell{R.Left - 1, R.Top - 1, R.Right + 1, R.Bottom + 1};
  // Thin strips are searched in place of exact coordinates. The limits are below the full side
  // lengths: the bottom needs more than 80 blue pixels in a cell about 100 wide, which a short
  // stub can't reach.
  EXPECT_GT(CountColour(B.get(), {Cell.Left, Cell.Top, Cell.Left + 3, Cell.Bottom}, clRed), 15);
  EXPECT_GT(CountColour(B.get(), {Cell.Left, Cell.Bottom - 4, Cell.Right, Cell.Bottom}, clBlue), 80);
  EXPECT_EQ(CountColour(B.get(), {Cell.Right - 4, Cell.Top, Cell.Right, Cell.Bottom - 4}, clRed), 0);
  // The strip starts 4 pixels in, so the top end of the red left border is not taken for a top
  // border.
  EXPECT_EQ(CountColour(B.get(), {Cell.Left + 4, Cell.Top, Cell.Right, Cell.Top + 3}, clRed), 0);
  // Neighbours are untouched.
  EXPECT_EQ(CountColour(B.get(), G->CellRect(3, 2), clRed), 0);
}

// ---- Alignment, wrapping, ellipsis ----

TEST_F(PaintGridTest, AlignmentPlacesTheText) {
  G->SetColor(clWhite);
  G->SetRow(G->GetRowCount() - 1);  // the current cell away from the cells drawn
  G->SetCells(1, 1, "left");
  G->SetCells(2, 1, "right");
  G->GetCellProperties(2, 1)->SetAlignment(taRightJustify);
  G->SetCells(3, 1, "mid");
  G->GetCellProperties(3, 1)->SetAlignment(taCenter);
  // Gives the number in column 4 right alignment without any cell property, so the last column
  // tests the automatic rule and column 2 the explicit one.
  G->SetAutoNumAlign(true);
  G->SetCells(4, 1, "123");
  // Forty pixels is well above one line of text, so top and bottom alignment give clearly
  // different positions.
  G->SetDefaultRowHeight(40);
  G->SetWordWrap(false);  // word-broken text is laid out from the top
  G->SetVAlignment(vtaBottom);
  auto B = Snapshot();
  auto Mid = [](const TRect& R) { return (R.Left + R.Right) / 2; };
  // The cells are measured from one snapshot, so the four positions belong to the same painting.
  TRect L = CellInk(B.get(), 1, 1, clWhite), R = CellInk(B.get(), 2, 1, clWhite);
  TRect M = CellInk(B.get(), 3, 1, clWhite), N = CellInk(B.get(), 4, 1, clWhite);
  // The distances allow for the text margin and for the empty space some glyphs have at their
  // sides; exact positions would depend on the font.
  EXPECT_LE(L.Left - G->CellRect(1, 1).Left, 5);
  EXPECT_LE(G->CellRect(2, 1).Right - R.Right, 6);
  EXPECT_LE(std::abs(Mid(M) - Mid(G->CellRect(3, 1))), 2);
  EXPECT_LE(G->CellRect(4, 1).Right - N.Right, 6);
  // Bottom alignment: the ink sits in the lower half of the 40-pixel row.
  EXPECT_GT(L.Top - G->CellRect(1, 1).Top, 15);
}

TEST_F(PaintGridTest, WordWrapMultiLineAndEllipsis) {
  G->SetColor(clWhite);
  G->SetRow(G->GetRowCount() - 1);  // the current cell away from the cells drawn
  // Room for several lines, so if only one shows, that comes from the settings and not from a lack
  // of height.
  G->SetDefaultRowHeight(60);
  const std::string Long = "alpha beta gamma delta epsilon zeta";
  G->SetCells(1, 1, Long);
  G->SetCells(2, 1, "one\r\ntwo");
  G->SetWordWrap(false);
  auto B = Snapshot();
  // The height of one line is the yardstick: ink no taller than this is one line, and ink more
  // than 4 pixels taller must span at least two.
  const int Line = HeightIn(G->GetFont(), "gh");
  TRect One = CellInk(B.get(), 1, 1, clWhite), FirstOnly = CellInk(B.get(), 2, 1, clWhite);
  EXPECT_LE(One.Bottom - One.Top, Line);
  EXPECT_LE(FirstOnly.Bottom - FirstOnly.Top, Line);
  // The clipped text runs to the edge of the text area; an ellipsis ends it inside.
  G->SetEnhTextSize(true);
  auto E = Snapshot();
  TRect Ell = CellInk(E.get(), 1, 1, clWhite);
  EXPECT_LE(Ell.Right, G->CellRect(1, 1).Right - 2);
  TRect Rc = G->CellRect(1, 1);
  // The counts of pure black and pure white pixels act as a cheap fingerprint of the cell. They
  // must differ between the two pictures, which shows that turning on EnhTextSize changed what is
  // drawn.
  EXPECT_NE(CountColour(B.get(), Rc, clBlack) + CountColour(B.get(), Rc, clWhite),
            CountColour(E.get(), Rc, clBlack) + CountColour(E.get(), Rc, clWhite));
  // The last glyphs are the ellipsis: dots sitting in the lower part of the line only.
  for (int X = Ell.Right - 6; X < Ell.Right; ++X)
    for (int Y = Ell.Top; Y < Ell.Top + (Ell.Bottom - Ell.Top) / 2; ++Y)
      EXPECT_EQ(E->GetCanvas()->GetPixels(X, Y), clWhite) << X << "," << Y;
  // Word wrap is still off here, so the second line in cell 2, 1 can only come from the line break
  // in its text.
  G->SetMultilinecells(true);
  auto M = Snapshot();
  TRect Both = CellInk(M.get(), 2, 1, clWhite);
  EXPECT_GT(Both.Bottom - Both.Top, Line + 4);
  // Switched off again before wrapping is turned on, so the extra lines measured in cell 1, 1 are
  // due to word wrap alone.
  G->SetMultilinecells(false);
  G->SetWordWrap(true);
  auto W = Snapshot();
  TRect Wrapped = CellInk(W.get(), 1, 1, clWhite);
  EXPECT_GT(Wrapped.Bottom - Wrapped.Top, Line + 4);
  EXPECT_LE(Wrapped.Right, G->CellRect(1, 1).Right - 2);
}

// ---- Kinds of text ----

TEST_F(PaintGridTest, HtmlCellsDrawTheirMarkupNotTheTags) {
  G->SetColor(clWhite);
  G->SetRow(G->GetRowCount() - 1);  // the current cell away from the cells drawn
  G->SetCells(1, 1, "<b>Bold</b>");
  G->SetCells(2, 1, "a < b");  // a lone less-than sign stays plain text
  G->SetCells(3, 1, "<font color=\"#FF0000\">red</font>");
  auto B = Snapshot();
  TFont Bold;
  Bold.Assign(G->GetFont());
  // Measuring with a bold font checks two things at once: tags drawn as text would make the ink
  // far too wide, and an ignored bold tag would give the width of the plain font.
  Bold.SetStyle({fsBold});
  TRect H = CellInk(B.get(), 1, 1, clWhite);
  EXPECT_LE(std::abs((H.Right - H.Left) - WidthIn(&Bold, "Bold")), 3);
  TRect P = CellInk(B.get(), 2, 1, clWhite);
  // If the sign were taken for the start of a tag, the rest of the text would vanish and the ink
  // would be narrower than the whole string.
  EXPECT_GE(P.Right - P.Left, WidthIn(G->GetFont(), "a < b") - 3);
  EXPECT_GT(CountTinted(B.get(), G->CellRect(3, 1), 0), 5);
  // The same cell must now show its tags as characters, so its ink grows well beyond the width of
  // the bold word.
  G->SetEnableHTML(false);
  auto T = Snapshot();
  TRect Tags = CellInk(T.get(), 1, 1, clWhite);
  EXPECT_GT(Tags.Right - Tags.Left, WidthIn(&Bold, "Bold") + 10);
}

TEST_F(PaintGridTest, UrlCellsLoseTheirProtocolAndTakeTheLinkColour) {
  G->SetColor(clWhite);
  G->SetRow(G->GetRowCount() - 1);  // the current cell away from the cells drawn
  // Wide enough for the full address as well, which the last check needs uncut.
  G->SetColWidths(1, 200);
  G->SetCells(1, 1, "http://example.com");
  G->SetCells(1, 2, "mailto:me@example.com");
  G->SetURLShow(true);
  auto B = Snapshot();
  TRect U = CellInk(B.get(), 1, 1, clWhite);
  EXPECT_LE(std::abs((U.Right - U.Left) - WidthIn(G->GetFont(), "example.com")), 3);
  // Channel 2 is blue. The text colour is otherwise black, so blue ink shows that the link colour
  // was applied.
  EXPECT_GT(CountTinted(B.get(), G->CellRect(1, 1), 2), 20);
  TRect M = CellInk(B.get(), 1, 2, clWhite);
  EXPECT_LE(std::abs((M.Right - M.Left) - WidthIn(G->GetFont(), "me@example.com")), 3);
  G->SetURLFull(true);
  auto F = Snapshot();
  TRect Full = CellInk(F.get(), 1, 1, clWhite);
  EXPECT_GE(Full.Right - Full.Left, WidthIn(G->GetFont(), "http://example.com") - 3);
}

TEST_F(PaintGridTest, PasswordCellsShowOneMaskCharacterPerCharacter) {
  G->SetColor(clWhite);
  G->SetRow(G->GetRowCount() - 1);  // the current cell away from the cells drawn
  G->SetCells(1, 1, "secret");
  // Marks cell 1, 1 alone. The stored text stays "secret", and the mask concerns only what is
  // painted.
  G->OnIsPasswordCell = [](TObject*, Integer ARow, Integer ACol, bool& P) { P = ACol == 1 && ARow == 1; };
  auto B = Snapshot();
  TRect I = CellInk(B.get(), 1, 1, clWhite);
  // Six characters are stored, so six mask characters are expected. A mask of a fixed length would
  // give another width.
  EXPECT_LE(std::abs((I.Right - I.Left) - WidthIn(G->GetFont(), "******")), 3);
}

TEST_F(PaintGridTest, RtfCellsShowTheirColoursUnlessSelected) {
  G->SetColor(clWhite);
  G->SetOptions(G->GetOptions() + TGridOptions{goRangeSelect});
  G->SetRow(G->GetRowCount() - 1);  // the current cell away from the cells drawn
  // Widened for the RTF text, whose \fs28 means 28 half-points, that is 14 points.
  G->SetColWidths(2, 150);
  // The colour table starts with an empty entry, the automatic colour with index 0, so \cf1
  // selects the red that follows it.
  const std::string Rtf = "{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;}\\cf1\\fs28 Red text}";
  G->SetCells(2, 2, Rtf);
  G->SetCells(2, 3, Rtf);
  // Selects row 3 across the five columns. The same text in row 2 stays unselected and serves as
  // the comparison.
  G->SetSelection({0, 3, 4, 3});
  auto B = Snapshot();
  EXPECT_GT(CountTinted(B.get(), G->CellRect(2, 2), 0), 20);
  // The selected cell's text takes SelectionTextColor on screen.
  EXPECT_EQ(CountTinted(B.get(), G->CellRect(2, 3), 0), 0);
  // With this setting the selected cell must keep the red of its RTF, so the same cell that
  // counted 0 red pixels now has to show more than 20.
  G->SetSelectionRTFKeep(true);
  auto K = Snapshot();
  EXPECT_GT(CountTinted(K.get(), G->CellRect(2, 3), 0), 20);
}

TEST_F(PaintGridTest, RotatedTextStandsUp) {
  G->SetColor(clWhite);
  G->SetRow(G->GetRowCount() - 1);  // the current cell away from the cells drawn
  // Standing text needs about as much height as it normally needs width. In a row of default
  // height it would be cut and the length check would fail.
  G->SetRowHeights(2, 90);
  G->SetCells(1, 2, "Rotated");
  G->CreateCellGraphic(1, 2)->CellType = ctRotated;
  G->GetCellGraphic(1, 2)->CellAngle = 90;
  auto B = Snapshot();
  TRect I = CellInk(B.get(), 1, 2, clWhite);
  const int W = WidthIn(G->GetFont(), "Rotated");
  // At 90 degrees the two dimensions swap: the ink is as tall as the level text is wide, and its
  // width is less than half of that.
  EXPECT_LE(std::abs((I.Bottom - I.Top) - W), 4);
  EXPECT_LT(I.Right - I.Left, W / 2);
  EXPECT_GE(I.Top, G->CellRect(1, 2).Top);
}

TEST_F(PaintGridTest, SortIndicatorFollowsTheHeaderText) {
  G->SetFixedColor(clSilver);
  G->SetCells(1, 0, "Name");
  G->GetSortSettings()->SetShow(true);
  G->GetSortSettings()->SetColumn(1);
  // Moves the current cell away from the column whose header is examined.
  G->SetCol(2);
  auto B = Snapshot();
  TRect R = G->CellRect(1, 0);
  // Inside the fixed cell's 1-pixel frame; the indicator sits 10 pixels after the text.
  const int X = R.Left + 1 + WidthIn(G->GetFixedFont(), "Name") + 10;
  const int Y = R.Top + 1 + 8;
  EXPECT_EQ(B->GetCanvas()->GetPixels(X, Y + 4), clWhite);        // ascending: white base
  EXPECT_EQ(B->GetCanvas()->GetPixels(X - 2, Y), TColor(0x808080));  // grey left side
  TRect Other = G->CellRect(2, 0);
  // Only the sorted column may carry an indicator, so the header beside it must contain none of
  // the grey used for the edges.
  EXPECT_EQ(CountColour(B.get(), {Other.Left + 2, Other.Top + 2, Other.Right - 2, Other.Bottom - 2}, 0x808080), 0);
  // The triangle turns over: the flat side is now at the top and grey, and the right side is
  // white.
  G->GetSortSettings()->SetDirection(sdDescending);
  auto D = Snapshot();
  EXPECT_EQ(D->GetCanvas()->GetPixels(X, Y - 4), TColor(0x808080));  // descending: grey top
  EXPECT_EQ(D->GetCanvas()->GetPixels(X + 2, Y), clWhite);
  // A text too wide for the cell puts the indicator at Right - 16 from the left.
  G->SetCells(1, 0, "A very long header text that does not fit");
  G->GetSortSettings()->SetDirection(sdAscending);
  auto L = Snapshot();
  // The terms with R.Left cancel out, so XL equals R.Right - 7. For a header ending at 200 the
  // middle of the indicator is at 193.
  const int XL = R.Left + 1 + (R.Right - 1 - (R.Left + 1) - 16) + 10;
  EXPECT_EQ(L->GetCanvas()->GetPixels(XL, Y + 4), clWhite);
  // The text keeps 14 pixels free at its right for the indicator.
  int Dark = 0;
  // This covers the 5 columns from R.Right - 17 to R.Right - 13, between the end of the text and
  // the indicator. The indicator's grey has a red value of 128, above the limit of 100, so only
  // text can count as dark.
  for (int X = R.Right - 1 - 2 - 14; X < XL - 5; ++X)
    for (int YY = R.Top + 2; YY < R.Bottom - 2; ++YY)
      if (GetRValue(L->GetCanvas()->GetPixels(X, YY)) < 100) ++Dark;
  EXPECT_EQ(Dark, 0);
  // Confirms that the long header is still drawn to the left of the gap; without this, a header
  // with no text at all would pass the check above.
  EXPECT_GT(CountColour(L.get(), {R.Left, R.Top + 2, R.Right - 17, R.Bottom - 2}, clBlack), 10);
}

TEST_F(PaintGridTest, WideCellsDrawTheirUnicodeText) {
  G->SetColor(clWhite);
  G->SetRow(G->GetRowCount() - 1);  // the current cell away from the cells drawn
  // Stored as UTF-16 and compared with the width of the same five characters as a narrow string,
  // so a wrong conversion of the two non-ASCII letters would show as a different width.
  G->SetWideCells(1, 1, u"Gr\u00fc\u00dfe");
  auto B = Snapshot();
  TRect I = CellInk(B.get(), 1, 1, clWhite);
  EXPECT_LE(std::abs((I.Right - I.Left) - WidthIn(G->GetFont(), "Gr\u00fc\u00dfe")), 3);
}

TEST_F(PaintGridTest, MergedAreaPaintsAndRepaintsOverItsOwnCellsFarFromTheTopLeft) {
  // Far from the top-left corner, where any per-cell drift has added up.
  G->SetColCount(8);
  G->SetRowCount(15);
  G->SetDefaultColWidth(60);
  G->SetColor(clWhite);
  // Keeps selection colours out of the picture, so the fill can be compared exactly.
  G->SetShowSelection(false);
  // The area starts at column 5, row 10 and is two columns by two rows, so its last cell is 6, 11.
  // Its colour is set through the first cell.
  G->MergeCells(5, 10, 2, 2);
  G->SetColors(5, 10, clYellow);
  const TRect TL = G->CellRect(5, 10), BR = G->CellRect(6, 11);
  // Asking for the last cell must give the whole area, from the first cell's top-left corner to
  // the last cell's bottom-right one.
  EXPECT_EQ(G->MergedCellRect(6, 11), (TRect{TL.Left, TL.Top, BR.Right, BR.Bottom}));
  // Takes the expected fill as a parameter so the same positions can be tested before and after
  // the colour change. The picture is saved before the checks, so it is there to look at when one
  // of them fails.
  auto Check = [&](TBitmap* B, TColor Fill, const char* Png) {
    B->SaveToPNGFile(OutputPath(Png));
    TCanvas* C = B->GetCanvas();
    // The fill reaches every corner of the area, inside its closing grid lines...
    EXPECT_EQ(C->GetPixels(TL.Left, TL.Top), Fill);
    // Right is exclusive and the closing grid line is at Right - 1, so Right - 2 is the last pixel
    // of the fill. The same holds for Bottom.
    EXPECT_EQ(C->GetPixels(BR.Right - 2, TL.Top), Fill);
    EXPECT_EQ(C->GetPixels(TL.Left, BR.Bottom - 2), Fill);
    EXPECT_EQ(C->GetPixels(BR.Right - 2, BR.Bottom - 2), Fill);
    // ... and goes no further: the grid lines and the cells beyond keep theirs.
    EXPECT_EQ(C->GetPixels(BR.Right - 1, BR.Bottom - 5), G->GetGridLineColor());
    // The next four points lie to the right of, below, left of and above the area. The last two
    // keep 3 pixels away, because the pixel just before the area is the neighbour's grid line.
    EXPECT_EQ(C->GetPixels(BR.Right + 1, BR.Top + 3), clWhite);
    EXPECT_EQ(C->GetPixels(BR.Left + 3, BR.Bottom + 1), clWhite);
    EXPECT_EQ(C->GetPixels(TL.Left - 3, TL.Top + 3), clWhite);
    EXPECT_EQ(C->GetPixels(TL.Left + 3, TL.Top - 3), clWhite);
  };
  Check(Snapshot().get(), clYellow, "merged-area.png");
  // A colour change repaints exactly the area: no stale strip is left along its top-left edges.
  G->SetColors(5, 10, clAqua);
  Check(GridClientSnapshot(G).get(), clAqua, "merged-area-repainted.png");
}

TEST_F(PaintGridTest, SelectionRectangleAndResizer) {
  G->SetColor(clWhite);
  G->SetOptions(G->GetOptions() + TGridOptions{goRangeSelect});
  // With a white selection colour on a white grid, the selection itself can't be seen, so the red
  // found below comes from the rectangle and the resizer.
  G->SetSelectionColor(clWhite);
  G->SetSelectionRectangle(true);
  G->SetSelectionResizer(true);
  G->SetSelectionRectangleColor(clRed);
  G->SetSelection({1, 1, 2, 2});
  auto B = Snapshot();
  // The outer edges of the selection are taken from its first and last cells, since the rectangle
  // goes around the range as a whole.
  TRect TL = G->CellRect(1, 1), BR = G->CellRect(2, 2);
  EXPECT_EQ(B->GetCanvas()->GetPixels(TL.Left + 1, TL.Top + 10), clRed);   // left edge
  EXPECT_EQ(B->GetCanvas()->GetPixels(TL.Left + 30, TL.Top), clRed);       // top edge
  EXPECT_EQ(B->GetCanvas()->GetPixels(BR.Right - 3, BR.Top + 10), clRed);  // right edge
  EXPECT_EQ(B->GetCanvas()->GetPixels(BR.Left + 30, BR.Bottom - 1), clRed);  // bottom edge
  // No inner edges.
  EXPECT_NE(B->GetCanvas()->GetPixels(TL.Right - 3, TL.Top + 10), clRed);
  // The resizer square at the bottom-right corner.
  EXPECT_EQ(B->GetCanvas()->GetPixels(BR.Right - 4, BR.Bottom - 4), clRed);
  // The cell diagonally beyond the corner must stay free of red, which shows that the resizer does
  // not spill out of the selection.
  EXPECT_EQ(CountColour(B.get(), G->CellRect(3, 3), clRed), 0);
}

TEST_F(PaintGridTest, ModifiedRowsShowTheirBar) {
  G->GetShowModified()->SetEnabled(true);
  G->GetShowModified()->SetColor(clRed);
  G->SetRowModified(2, true);
  auto B = Snapshot();
  TRect R = G->CellRect(0, 2);
  // The bar sits at the right edge of the fixed column. Red at 3 pixels from the edge and none at
  // 8 limits its width from both sides.
  EXPECT_EQ(B->GetCanvas()->GetPixels(R.Right - 3, (R.Top + R.Bottom) / 2), clRed);
  EXPECT_NE(B->GetCanvas()->GetPixels(R.Right - 8, (R.Top + R.Bottom) / 2), clRed);
  TRect O = G->CellRect(0, 3);
  EXPECT_NE(B->GetCanvas()->GetPixels(O.Right - 3, (O.Top + O.Bottom) / 2), clRed);
}

TEST_F(PaintGridTest, RowIndicatorMarksTheCurrentRow) {
  G->GetRowIndicator()->SetSize(8, 8);
  // The corner pixel gives the transparent colour.
  G->GetRowIndicator()->GetCanvas()->GetBrush()->SetColor(clWhite);
  G->GetRowIndicator()->GetCanvas()->FillRect({0, 0, 8, 8});
  G->GetRowIndicator()->GetCanvas()->GetBrush()->SetColor(clRed);
  // Leaves a white frame of one pixel around a red square of 6 by 6 pixels, as the right and
  // bottom of the rectangle are exclusive.
  G->GetRowIndicator()->GetCanvas()->FillRect({1, 1, 7, 7});
  G->SetRow(3);
  auto B = Snapshot();
  // The red square has 6 * 6 = 36 pixels. An exact count shows that the picture is drawn once,
  // uncut and at its own size.
  EXPECT_EQ(CountColour(B.get(), G->CellRect(0, 3), clRed), 36);
  const TRect R = G->CellRect(0, 3);
  // The first 1 is the cell's frame, the 2 is the margin, and the last 1 steps over the white
  // frame of the picture onto its first red pixel.
  EXPECT_EQ(B->GetCanvas()->GetPixels(R.Left + 1 + 2 + 1, R.Top + 1 + 1), clRed);  // at Left + 2, Top
  EXPECT_NE(B->GetCanvas()->GetPixels(R.Left + 1 + 2, R.Top + 1), clWhite);         // the white is see-through
  EXPECT_EQ(CountColour(B.get(), G->CellRect(0, 2), clRed), 0);
}

TEST_F(PaintGridTest, AShownEditorGetsAnOutlineInTheLineColour) {
  G->SetGridLineColor(clRed);
  G->SetCol(2);
  G->SetRow(2);
  G->SetEditorShown(true);
  auto B = Snapshot();
  const TRect R = G->CellRect(2, 2);
  // An ordinary grid line is the last pixel of a cell, so the one to the left lies at R.Left - 1.
  // Red at R.Left itself therefore belongs to the editor's outline.
  EXPECT_EQ(B->GetCanvas()->GetPixels(R.Left, (R.Top + R.Bottom) / 2), clRed);
  EXPECT_EQ(B->GetCanvas()->GetPixels((R.Left + R.Right) / 2, R.Top), clRed);
  // Without grid lines the outline takes the grid colour.
  G->SetOptions(G->GetOptions() - TGridOptions{goHorzLine, goVertLine});
  // Yellow replaces the line colour as the expected value, so an outline still drawn in red would
  // be noticed.
  G->SetColor(clYellow);
  auto N = Snapshot();
  EXPECT_EQ(N->GetCanvas()->GetPixels(R.Left, (R.Top + R.Bottom) / 2), clYellow);
}

TEST_F(PaintGridTest, LookBorderOutlinesTheWindow) {
  G->SetBorderStyle(bsSingle);
  G->SetLook(glXP);
  G->Invalidate();
  UpdateAllWindows();
  // The border belongs to the window's frame, outside the client area, so an ordinary Invalidate
  // does not cover it. RDW_FRAME together with RDW_INVALIDATE asks for the frame, and
  // RDW_UPDATENOW has it painted before the pixels are read.
  RedrawWindow(G->GetHandle(), nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  // A window DC has its origin at the outer corner of the window, frame included. GetDC would
  // start at the client area and could not reach the border.
  HDC DC = GetWindowDC(G->GetHandle());
  EXPECT_EQ(DC->GetPixels(1, 20), TColor(0x808080));
  EXPECT_EQ(DC->GetPixels(20, 1), TColor(0x808080));
  // The border is two pixels deep: the outermost takes the form's colour and the next one is grey.
  EXPECT_EQ(DC->GetPixels(0, 20), ColorToRGB(Form->GetColor()));
  ReleaseDC(G->GetHandle(), DC);
  // The standard look keeps the framework's border.
  G->SetLook(glStandard);
  // SWP_FRAMECHANGED makes the window work out its frame again after the change of look. The other
  // flags keep position, size and order, so the zeros passed for them are ignored.
  SetWindowPos(G->GetHandle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  UpdateAllWindows();
  DC = GetWindowDC(G->GetHandle());
  EXPECT_NE(DC->GetPixels(0, 20), ColorToRGB(Form->GetColor()));
  ReleaseDC(G->GetHandle(), DC);
}

// ---- Sizes, formats, hooks ----

TEST_F(PaintGridTest, CellTextSizes) {
  const int H = HeightIn(G->GetFont(), "gh");
  // An empty cell still has the height of one line. The 4 added in each direction is the margin
  // that the following sizes include too.
  EXPECT_EQ(G->GetCellTextSize(1, 1, false), (TPoint{4, H + 4}));
  G->SetCells(1, 1, "Width");
  const int W = WidthIn(G->GetFont(), "Width");
  EXPECT_EQ(G->GetCellTextSize(1, 1, false), (TPoint{W + 4, H + 4}));
  G->CreateCellGraphic(1, 1)->CellType = ctRotated;
  G->GetCellGraphic(1, 1)->CellAngle = 90;
  // At 90 degrees width and height change places, and 12 more is added to each. A text 30 wide and
  // 15 high gives 34 by 19 when level, and 31 by 46 when rotated.
  EXPECT_EQ(G->GetCellTextSize(1, 1, false), (TPoint{H + 4 + 12, W + 4 + 12}));
  G->SetCells(2, 1, "a\r\nbb");
  G->SetMultilinecells(true);
  // Two lines count twice, but the margin of 4 is added once.
  EXPECT_EQ(G->GetCellTextSize(2, 1, false).Y, 2 * H + 4);
  G->SetCells(4, 1, "one two three four five six seven");
  // The last argument asks for the size with word wrap: the width has to stay within the column,
  // and the text needs at least two lines.
  const TPoint Wrapped = G->GetCellTextSize(4, 1, true);
  EXPECT_GE(Wrapped.Y, 2 * H + 4);
  EXPECT_LE(Wrapped.X, G->GetColWidths(4));
  G->SetCells(1, 2, "{\\rtf1\\ansi Hello}");
  const TPoint Rtf = G->GetCellTextSize(1, 2, false);
  EXPECT_GE(Rtf.Y, H + 4 - 2);
  // RTF brings its own font, so the width can't be predicted exactly. Half to twice the width in
  // the grid's font is enough to tell the word from an empty result or from raw RTF source.
  EXPECT_GT(Rtf.X, 4 + WidthIn(G->GetFont(), "Hello") / 2);
  EXPECT_LT(Rtf.X, 4 + 2 * WidthIn(G->GetFont(), "Hello"));
  G->SetCells(3, 1, "<b>Bold</b>");
  TFont Bold;
  Bold.Assign(G->GetFont());
  Bold.SetStyle({fsBold});
  EXPECT_NEAR(G->GetCellTextSize(3, 1, false).X, WidthIn(&Bold, "Bold") + 4 + 2, 2);
}

TEST_F(PaintGridTest, FloatFormatEventFormatsNumbers) {
  G->SetCells(1, 1, "3.14159");
  G->SetCells(1, 2, "text");
  EXPECT_EQ(G->GetFormattedCell(nullptr, 1, 1), "3.14159");  // no event: as stored
  std::string Fmt = "%.2f";
  // Fmt is captured by reference, so assigning it later changes the format without setting the
  // event again. The handler claims IsFloat for any cell, which leaves it to the grid to pass over
  // text that is not a number.
  G->OnGetFloatFormat = [&](TObject*, Integer, Integer, bool& IsFloat, std::string& F) {
    IsFloat = true;
    F = Fmt;
  };
  EXPECT_EQ(G->GetFormattedCell(nullptr, 1, 1), "3.14");
  EXPECT_EQ(G->GetFormattedCell(nullptr, 1, 2), "text");
  Fmt = "%d pcs";
  G->SetCells(1, 3, "42");
  EXPECT_EQ(G->GetFormattedCell(nullptr, 1, 3), "42 pcs");
  // The cell holds 3.14159, which is no integer, so %d can't be applied and the stored text comes
  // back in place of a rounded or partial value.
  EXPECT_EQ(G->GetFormattedCell(nullptr, 1, 1), "3.14159");  // the integer conversion fails
}

TEST_F(PaintGridTest, SaveLoadAndRowHooks) {
  G->SetCells(1, 1, "<b>x</b>");
  EXPECT_EQ(G->SaveCell(1, 1), "<b>x</b>");
  // Saving now strips the markup from the returned text; the earlier call returned the same cell
  // with its tags.
  G->SetSaveWithTags(false);
  EXPECT_EQ(G->SaveCell(1, 1), "x");
  TCellGraphic* Check = G->CreateCellGraphic(2, 1);
  Check->CellType = ctCheckBox;
  Check->CellBoolean = true;
  // A check box cell is saved by its state, as Y or N, although no text was ever put into the
  // cell.
  EXPECT_EQ(G->SaveCell(2, 1), "Y");
  Check->CellBoolean = false;
  EXPECT_EQ(G->SaveCell(2, 1), "N");
  // The handler may change the value before it is stored, which the added exclamation mark makes
  // visible in the raw cell.
  G->OnLoadCell = [](TObject*, Integer, Integer, std::string& V) { V += "!"; };
  G->LoadCell(3, 1, "in");
  EXPECT_EQ(G->GetRawCell(3, 1), "in!");

  std::vector<Integer> Sel;
  G->OnSelectionChanged = [&](TObject*, Integer L, Integer T, Integer R, Integer B) { Sel = {L, T, R, B}; };
  // Called directly, with four different numbers, so that a mix-up in the order left, top, right,
  // bottom can't go unnoticed.
  G->SelectionChanged(1, 2, 3, 4);
  EXPECT_EQ(Sel, (std::vector<Integer>{1, 2, 3, 4}));

  // The only normal row is cleared, not removed.
  G->SetRowCount(2);
  G->SetCells(1, 1, "keep?");
  int Deleted = -1;
  G->OnAutoDeleteRow = [&](TObject*, Integer R) { Deleted = R; };
  G->AutoDeleteRow(1);
  EXPECT_EQ(G->GetRowCount(), 2);
  EXPECT_EQ(G->GetCells(1, 1), "");
  // The event is still raised with the row's index, although the row count has not changed.
  EXPECT_EQ(Deleted, 1);
}

TEST_F(PaintGridTest, SizingLinesDrawnTwiceLeaveNoTrace) {
  G->SetRow(G->GetRowCount() - 1);  // the current cell away from the cells drawn
  UpdateAllWindows();
  auto Before = Snapshot();
  G->DrawColSizingLine(150);
  G->DrawRowSizingLine(60);
  // The lines are drawn straight onto the window and are not part of the grid's painting. Reading
  // the window's DC avoids another Snapshot, which may paint the grid again and wipe them out.
  HDC DC = GetDC(G->GetHandle());
  int Dark = 0;
  for (int Y = 0; Y < 100; ++Y)
    if (DC->GetPixels(150, Y) != Before->GetCanvas()->GetPixels(150, Y)) ++Dark;
  ReleaseDC(G->GetHandle(), DC);
  // Makes sure the first pair of calls really drew something; otherwise the comparison at the end
  // would hold for lines that never appeared.
  EXPECT_GT(Dark, 10);
  // The same calls with the same positions take the lines away again, so whoever moves a sizing
  // line has to repeat the old position before drawing the new one.
  G->DrawColSizingLine(150);
  G->DrawRowSizingLine(60);
  DC = GetDC(G->GetHandle());
  int Diff = 0;
  // Column 150 is compared over the full height together with its neighbours, so the remains of a
  // line wider than one pixel would be found too.
  for (int Y = 0; Y < G->GetClientHeight(); ++Y)
    for (int X : {150, 151, 149})
      if (DC->GetPixels(X, Y) != Before->GetCanvas()->GetPixels(X, Y)) ++Diff;
  for (int X = 0; X < G->GetClientWidth(); ++X)
    if (DC->GetPixels(X, 60) != Before->GetCanvas()->GetPixels(X, 60)) ++Diff;
  ReleaseDC(G->GetHandle(), DC);
  EXPECT_EQ(Diff, 0);
}

TEST_F(PaintGridTest, DrawCellEventsGetTheRealColumnAndAfterPaintFires) {
  std::vector<std::string> Seen;
  int After = 0;
  // Row 1 alone is recorded, which keeps the list short. The prefix "d" separates these entries
  // from those of OnCustomCellDraw, which share the list.
  G->OnDrawCell = [&](TObject*, int C, int R, TRect, TGridDrawState) {
    if (R == 1) Seen.push_back("d" + std::to_string(C));
  };
  G->OnCustomCellDraw = [&](TObject*, TCanvas*, Integer C, Integer R, TGridDrawState, TRect, bool Printing) {
    if (R == 1 && C == 2) Seen.push_back(Printing ? "print" : "custom");
  };
  G->OnAfterPaint = [&](TObject*) { ++After; };
  // Read before painting, because the test expects the number to be higher afterwards.
  const int Pass = G->GetPaintPass();
  Snapshot();
  EXPECT_NE(std::find(Seen.begin(), Seen.end(), "d2"), Seen.end());
  EXPECT_NE(std::find(Seen.begin(), Seen.end(), "custom"), Seen.end());
  EXPECT_GE(After, 1);
  // The exact number of paints is left open, since the window may be painted more than once; it
  // just has to go up.
  EXPECT_GT(G->GetPaintPass(), Pass);
}

// Columns shown in another place than they are stored (the hidden-column layer maps them).
class TMappedGrid : public TAdvStringGrid {
 public:
  using TAdvStringGrid::TAdvStringGrid;
  // Displayed column 2 shows stored column 4, and the other columns map to themselves. Stored
  // column 2 is therefore not shown anywhere.
  Integer MapDisplayToRealCol(Integer ACol) const override { return ACol == 2 ? 4 : ACol; }
};

TEST_F(PaintGridTest, DrawCellEventsGetTheRealColumnWhenColumnsAreMapped) {
  auto* M = new TMappedGrid(Form);
  M->SetParent(Form);
  M->SetBounds(0, 0, 520, 200);
  M->SetColCount(5);
  M->SetColors(4, 1, clLime);  // the stored column's colour shows in the displayed one
  std::vector<int> Cols;
  M->OnDrawCell = [&](TObject*, int C, int R, TRect, TGridDrawState) {
    if (R == 1) Cols.push_back(C);
  };
  M->Invalidate();
  UpdateAllWindows();
  // Column 4 also maps to itself, so finding 4 does not prove the mapping on its own. The next
  // check does: if the event received displayed columns, a 2 would be in the list.
  EXPECT_NE(std::find(Cols.begin(), Cols.end(), 4), Cols.end());
  EXPECT_EQ(std::count(Cols.begin(), Cols.end(), 2), 0);
  HDC DC = GetDC(M->GetHandle());
  // CellRect is asked for the displayed column 2, while the colour was set on the stored column 4.
  TRect R = M->CellRect(2, 1);
  EXPECT_EQ(DC->GetPixels(R.Right - 6, R.Bottom - 5), clLime);
  ReleaseDC(M->GetHandle(), DC);
}

// A formula layer answers the text of "=" cells.
class TFormulaGrid : public TAdvStringGrid {
 public:
  using TAdvStringGrid::TAdvStringGrid;
  std::string GetCalcCellText(Integer ACol, Integer ARow) override {
    const std::string S = GetCells(ACol, ARow);
    // The empty check comes first, because an empty string has no first character to compare. The
    // result contains markup, so the test can tell whether the calculated text or the stored one
    // decides how the cell is drawn.
    return !S.empty() && S[0] == '=' ? "<b>Sum</b>" : S;
  }
};

TEST_F(PaintGridTest, FormulaCellsDrawTheirCalculatedTextByItsKind) {
  auto* F = new TFormulaGrid(Form);
  F->SetParent(Form);
  F->SetBounds(0, 0, 520, 200);
  F->SetColor(clWhite);
  F->SetRow(2);  // the current cell away from the cell drawn
  F->SetCells(1, 1, "=A1+B1");
  F->Invalidate();
  UpdateAllWindows();
  // CellInk works on G, so its steps are repeated here for F: copy the window, cut out the inside
  // of the cell and measure the ink.
  auto B = std::make_unique<TBitmap>();
  B->SetSize(F->GetClientWidth(), F->GetClientHeight());
  HDC DC = GetDC(F->GetHandle());
  BitBlt(B->GetCanvas(), 0, 0, B->GetWidth(), B->GetHeight(), DC, 0, 0, SRCCOPY);
  ReleaseDC(F->GetHandle(), DC);
  TFont Bold;
  Bold.Assign(F->GetFont());
  Bold.SetStyle({fsBold});
  const TRect Rc = F->CellRect(1, 1);
  TBitmap Part;
  Part.SetSize(Rc.Right - Rc.Left - 4, Rc.Bottom - Rc.Top - 4);
  BitBlt(Part.GetCanvas(), 0, 0, Part.GetWidth(), Part.GetHeight(), B->GetCanvas(), Rc.Left + 2, Rc.Top + 2, SRCCOPY);
  const TRect I = InkBounds(&Part, clWhite);
  // The width of a bold "Sum" shows that the formula was replaced by its result and that this
  // result was then treated as HTML.
  EXPECT_LE(std::abs((I.Right - I.Left) - WidthIn(&Bold, "Sum")), 3);
}

TEST_F(PaintGridTest, PropertyGridLookKeepsColoursAndShowsTheFocus) {
  // The editor's property grid: no selection colours, a focus rectangle on the current cell.
  G->SetColCount(2);
  G->SetRowCount(4);
  G->SetColWidths(0, 120);
  G->SetColWidths(1, 220);
  G->SetShowSelection(false);
  // Set although the selection is hidden: if it were used after all, the current cell would not be
  // white in the check below.
  G->SetSelectionColor(0x8CC0B1);
  G->SetVAlignment(vtaCenter);
  G->SetEnhTextSize(true);
  G->SetGridLineColor(clGray);
  G->SetFixedColor(0x8CC0B1);
  G->SetColor(clWhite);
  G->SetCells(0, 1, "Server");
  G->SetCells(1, 1, "db.example.com");
  G->SetCells(0, 2, "Password");
  G->SetCells(1, 2, "hidden");
  G->SetCells(0, 3, "Description");
  G->SetCells(1, 3, "A long value that does not fit into the value column at all");
  G->OnIsPasswordCell = [](TObject*, Integer ARow, Integer ACol, bool& P) { P = ACol == 1 && ARow == 2; };
  G->SetCol(1);
  G->SetRow(1);
  G->SetFocus();
  // Lets the pending focus messages arrive before the picture is taken, since the focus rectangle
  // depends on them.
  Application->ProcessMessages();
  auto B = Snapshot();
  EXPECT_EQ(CellColour(1, 1), clWhite);
  const TRect R = G->CellRect(1, 1);
  int Dots = 0;
  for (int X = R.Left; X < R.Right; ++X)
    if (GetRValue(B->GetCanvas()->GetPixels(X, R.Top)) < 0x80) ++Dots;
  EXPECT_GT(Dots, 20);  // the dotted focus rectangle along the top
  cairo_surface_t* S = CaptureWindowSurface(Form->GetHandle());
  cairo_surface_write_to_png(S, OutputPath("advgrid-propertygrid.png").c_str());
  // The surface returned by CaptureWindowSurface has to be released by its caller.
  cairo_surface_destroy(S);
}

// Cells of a million characters show what cells of their first thousands show: wrapped, cut with
// an ellipsis (also right-aligned), and many lines.
TEST_F(PaintGridTest, MillionCharacterCellsShowAsTheirVisiblePart) {
  // The text has 27 characters and is repeated until the size reaches a million, which gives 37038
  // copies or 1000026 characters.
  std::string Words;
  while (Words.size() < 1000000) Words += "lorem ipsum dolor sit amet ";
  std::string Lines;
  for (int i = 0; Lines.size() < 1000000; ++i) Lines += "line " + std::to_string(i) + "\r\n";
  G->SetRowHeights(1, 60);
  G->SetRowHeights(4, 60);
  G->SetMultilinecells(true);
  // Puts one kind of text into each cell on the diagonal, cut to Keep characters. With npos,
  // substr returns the whole text.
  auto Fill = [&](size_t Keep) {
    G->SetCells(1, 1, Words.substr(0, Keep));                            // word wrap
    G->SetCells(2, 2, Words.substr(0, Keep));                            // one line with an ellipsis
    G->SetCells(3, 3, Words.substr(0, Keep));                            // right-aligned, with an ellipsis
    G->SetCells(4, 4, Lines.substr(0, Keep));                            // many lines
  };
  G->SetWordWrap(false);
  G->SetEnhTextSize(true);
  // Here the row comes before the column, while OnGetWordWrap below passes the column first.
  G->OnGetAlignment = [](TObject*, Integer ARow, Integer ACol, TAlignment& H, TVAlignment&) {
    if (ACol == 3 && ARow == 3) H = taRightJustify;
  };
  // Wrapping is off for the grid and turned on for cell 1, 1 alone, so the cells in columns 2 and
  // 3 stay on one line and end in an ellipsis.
  G->OnGetWordWrap = [](TObject*, Integer ACol, Integer ARow, bool& W) { W = ACol == 1 && ARow == 1; };
  Fill(std::string::npos);
  auto Long = Snapshot();
  cairo_surface_t* S = CaptureWindowSurface(Form->GetHandle());
  cairo_surface_write_to_png(S, OutputPath("advgrid-long-cells.png").c_str());
  cairo_surface_destroy(S);
  // Four thousand characters are still far more than a cell can show, so shortening the text must
  // not change a single visible pixel.
  Fill(4000);
  auto Short = Snapshot();
  for (int C = 1; C <= 4; ++C) {
    const TRect R = G->CellRect(C, C);
    // Two blank cells would also be equal, so first there must be some ink in the long version.
    EXPECT_GT(CountColour(Long.get(), R, clBlack) + CellInk(Long.get(), C, C, clWhite).Width(), 0) << C;
    int Differ = 0;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X)
        Differ += Long->GetCanvas()->GetPixels(X, Y) != Short->GetCanvas()->GetPixels(X, Y);
    EXPECT_EQ(Differ, 0) << "cell " << C;
  }
}

// ---- The picture a person looks at ----

TEST_F(PaintGridTest, SavesAPictureOfAFullGrid) {
  G->SetBounds(0, 0, 540, 330);
  G->SetColCount(5);
  G->SetRowCount(8);
  G->SetColWidths(0, 70);
  G->SetColWidths(1, 120);
  G->SetColWidths(2, 130);
  G->SetColWidths(3, 110);
  G->SetColWidths(4, 90);
  G->SetFixedColor(0xF0E8E0);
  G->SetEnhTextSize(true);
  G->SetVAlignment(vtaCenter);
  G->GetBands()->SetActive(true);
  G->GetBands()->SetPrimaryColor(0xF7F0E8);
  G->GetBands()->SetSecondaryColor(clWhite);
  G->SetOptions(G->GetOptions() + TGridOptions{goRangeSelect});
  G->SetCells(1, 0, "Name");
  G->SetCells(2, 0, "Markup");
  G->SetCells(3, 0, "Rich text");
  G->SetCells(4, 0, "Amount");
  G->GetSortSettings()->SetShow(true);
  G->GetSortSettings()->SetColumn(1);
  for (int r = 1; r < 8; ++r) G->SetCells(0, r, "Row " + std::to_string(r));
  G->SetCells(1, 1, "Plain text");
  G->SetCells(2, 1, "<b>Bold</b> and <i>italic</i>");
  // \cf0 goes back to the automatic colour after the red word, so "bold" is not red.
  G->SetCells(3, 1, "{\\rtf1\\ansi{\\colortbl;\\red200\\green0\\blue0;}\\cf1 Red \\cf0\\b bold}");
  G->SetAutoNumAlign(true);
  G->SetCells(4, 1, "1234.50");
  G->SetURLShow(true);
  G->SetCells(1, 2, "http://example.com");
  G->SetCells(2, 2, "<font color=\"#008000\">green</font> <u>under</u>");
  G->SetCells(4, 2, "17");
  G->SetRowHeights(3, 48);
  G->SetCells(1, 3, "A long text that wraps over two lines in this cell");
  G->SetCells(2, 3, "Ellipsis ends a text that is far too long");
  // W arrives with the grid's own setting and is changed for one cell only. The long text beside
  // it, in column 1, therefore still wraps.
  G->OnGetWordWrap = [](TObject*, Integer ACol, Integer ARow, bool& W) {
    if (ACol == 2 && ARow == 3) W = false;
  };
  G->SetRowHeights(4, 70);
  G->SetCells(3, 4, "Rotated");
  G->CreateCellGraphic(3, 4)->CellType = ctRotated;
  G->GetCellGraphic(3, 4)->CellAngle = 90;
  G->SetCells(1, 4, "Own colour");
  G->SetColors(1, 4, 0xC0E0FF);
  // Covers columns 1 to 3 in rows 5 and 6. Column 4 is left out and shows the band colour in the
  // same rows for comparison.
  G->SetSelection({1, 5, 3, 6});
  G->SetCells(1, 5, "Selected");
  G->SetCells(2, 6, "Selected too");
  G->OnGetCellBorder = [](TObject*, Integer ARow, Integer ACol, TPen* Pen, TCellBorders& B) {
    if (ARow == 7 && ACol == 4) {
      B = {cbLeft, cbTop, cbRight, cbBottom};
      Pen->SetColor(clRed);
    }
  };
  G->SetCells(4, 7, "Framed");
  auto B = Snapshot();
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(CellColour(c, 6), TColor(0xEACAB6));
  EXPECT_EQ(CellColour(1, 4), TColor(0xC0E0FF));
  // Outside the selection, row 6 falls on a secondary band, which is white here.
  EXPECT_EQ(CellColour(4, 6), clWhite);
  // Column 4 is 90 pixels wide, so a single horizontal side of one pixel can't give more than 100
  // red pixels; several sides of the frame must be there.
  EXPECT_GT(CountColour(B.get(), G->CellRect(4, 7), clRed), 100);
  cairo_surface_t* S = CaptureWindowSurface(Form->GetHandle());
  // Stops the test here if there is no surface, since the calls below need one.
  ASSERT_NE(S, nullptr);
  EXPECT_EQ(cairo_surface_write_to_png(S, OutputPath("advgrid-paint.png").c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(S);
}

}  // namespace
