// Sizing columns and rows from their text, the selection as text, rotated text placement and
// the edit-text and current-cell accessors of the string grid.
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"
#include "grid/AdvGridEditors.h"
#include "platform/framework/Forms.h"
#include "support/TestSupport.h"

namespace {

// The framework's protected edit-text and sizing hooks, reachable for the tests.
class TOpenGrid : public TAdvStringGrid {
 public:
  using TAdvStringGrid::TAdvStringGrid;
  using TAdvStringGrid::CalcSizingState;
  using TAdvStringGrid::GetEditText;
  using TAdvStringGrid::SetEditText;
};

class SizeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApplication();
    Form = new TForm(Application);
    Form->SetBounds(0, 0, 600, 400);
    G = new TOpenGrid(Form);
    G->SetParent(Form);
    G->SetBounds(0, 0, 580, 380);
    G->SetColCount(4);
    G->SetRowCount(6);
    Form->Show();
    Application->ProcessMessages();
  }
  void TearDown() override { ResetApplication(); }
  // The width auto sizing gives a column: its widest text plus the lines and margins.
  int Expected(int C) {
    int Need = 0;
    for (int r = 0; r < G->GetRowCount(); ++r) Need = std::max(Need, G->GetCellTextSize(C, r, false).X);
    return 2 * G->GetGridLineWidth() + 2 + Need + G->GetXYOffset().X;
  }
  TForm* Form = nullptr;
  TOpenGrid* G = nullptr;
};

TEST_F(SizeTest, ColumnsTakeTheWidthOfTheirWidestText) {
  G->SetCells(1, 2, "short");
  G->SetCells(2, 3, "a much longer text than the other");
  const int E1 = Expected(1), E2 = Expected(2);
  G->AutoSizeCol(1);
  G->AutoSizeCol(2);
  EXPECT_EQ(G->GetColWidths(1), E1);
  EXPECT_EQ(G->GetColWidths(2), E2);
  EXPECT_GT(E2, E1 + G->GetCanvas()->TextWidth("longer text"));
  // Only grow leaves a wider column alone; without it the column shrinks to its text.
  G->SetColWidths(1, 300);
  G->AutoSizeCol(1, true);
  EXPECT_EQ(G->GetColWidths(1), 300);
  G->AutoSizeCol(1, false);
  EXPECT_EQ(G->GetColWidths(1), E1);
  // The update hook has the last word, then the limits apply.
  G->OnUpdateColumnSize = [](TObject*, Integer ACol, Integer& W) {
    if (ACol == 2) W = 77;
  };
  G->AutoSizeCol(2);
  EXPECT_EQ(G->GetColWidths(2), 77);
  G->MinColWidth = 90;
  G->AutoSizeCol(2);
  EXPECT_EQ(G->GetColWidths(2), 90);
}

// The width of each line of Text laid out alone by Pango in the font Desc, the widest counted.
int PangoWidest(const char* Desc, const std::vector<std::string>& Lines) {
  cairo_surface_t* S = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10);
  cairo_t* Cr = cairo_create(S);
  PangoLayout* L = pango_cairo_create_layout(Cr);
  PangoFontDescription* D = pango_font_description_from_string(Desc);
  pango_layout_set_font_description(L, D);
  pango_font_description_free(D);
  int W = 0;
  for (const std::string& T : Lines) {
    pango_layout_set_text(L, T.data(), static_cast<int>(T.size()));
    PangoRectangle Log;
    pango_layout_get_pixel_extents(L, nullptr, &Log);
    W = std::max(W, Log.width);
  }
  g_object_unref(L);
  cairo_destroy(Cr);
  cairo_surface_destroy(S);
  return W;
}

TEST_F(SizeTest, ColumnWidthsAreThoseTheTextsMeasureAlone) {
  // Column 1 of rows 1..5 (row 0 fixed, in the fixed font); the oracle measures each text's lines
  // alone with Pango in the font its cell shows (9 pt is 12 px and 11 pt 15 px at 96 dpi, the
  // grid's fonts taking whole pixels).
  const struct {
    const char* Name;
    std::vector<std::string> Cells;  // rows 1.. of column 1
    const char* Header;              // row 0
    bool Multiline;
    std::vector<std::string> Lines;  // what the oracle measures
    const char* Font;
  } Cases[] = {
      {"plain texts", {"r12c1", "r999999c1", "WAVE AVA", "fi fl ffi"}, "", false,
       {"r12c1", "r999999c1", "WAVE AVA", "fi fl ffi"}, "DejaVu Sans 12px"},
      {"wide characters", {"\xe6\xbc\xa2\xe5\xad\x97\xe3\x83\x86\xe3\x82\xad\xe3\x82\xb9\xe3\x83\x88", "ab"}, "", false,
       {"\xe6\xbc\xa2\xe5\xad\x97\xe3\x83\x86\xe3\x82\xad\xe3\x82\xb9\xe3\x83\x88", "ab"}, "DejaVu Sans 12px"},
      {"lines of a multi-line cell", {"one\r\na much longer second line\r\nthree"}, "", true,
       {"one", "a much longer second line", "three"}, "DejaVu Sans 12px"},
      {"a fixed row in the fixed font", {"x"}, "A header wider than x", false, {"A header wider than x"},
       "DejaVu Sans Bold 15px"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    for (TFont* F : {G->GetFont(), G->GetFixedFont()}) {
      F->SetName("DejaVu Sans");
      F->SetSize(9);
      F->SetStyle(TFontStyles{});
    }
    G->GetFixedFont()->SetSize(11);
    G->GetFixedFont()->SetStyle(TFontStyles{fsBold});
    G->SetMultilinecells(C.Multiline);
    for (int r = 0; r < G->GetRowCount(); ++r) G->SetCells(1, r, "");
    G->SetCells(1, 0, C.Header);
    for (size_t k = 0; k < C.Cells.size(); ++k) G->SetCells(1, static_cast<int>(k) + 1, C.Cells[k]);
    G->AutoSizeCol(1);
    // The text, its margins on both sides, the two grid lines, 2 and the cell margin.
    const int XY = G->GetXYOffset().X, GLW = G->GetGridLineWidth();
    EXPECT_EQ(G->GetColWidths(1), PangoWidest(C.Font, C.Lines) + 2 * XY + 2 * GLW + 2 + XY);
  }
}

// One text at a time in a column of otherwise empty cells: the column takes the width Pango
// measures for that text alone, in the font, style and size its cell shows (ZoomFactor points
// added), for every pair of printable characters and texts of every kind.
TEST_F(SizeTest, EveryTextSizesItsColumnAsPangoMeasuresItAlone) {
  std::vector<std::string> Pairs;
  for (char A = ' '; A <= '~'; ++A)
    for (char B = ' '; B <= '~'; ++B) Pairs.push_back(std::string{A, B});
  const std::vector<std::string> Texts = {
      "AV", "To", "fi", "ffl", "office affluent", "WAVE AVA", "0123456789", "r999999c1", "1,234.56", "-0.5e+10",
      "   ", " a ", "a  b",
      "Gr\xC3\xB6\xC3\x9F" "e Stra\xC3\x9F" "e", "\xC4\xB0stanbul \xC4\xB1\xC4\x9F" "d\xC4\xB1r",
      "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80", "cafe\xCC\x81 A\xCC\x8A",
      "abc \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 123", "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 abc", "a\xF0\x9F\x98\x80" "b",
      "\xE6\xBC\xA2\xE5\xAD\x97", "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87",
      "a\tb", "a\xC2\xA0" "b", "<b>not markup</b> &amp;",
  };
  const struct {
    const char* Name;
    int Size;  // points
    TFontStyles Style;
    int Zoom;
    const char* Pango;  // the same font for Pango: 8 pt is 11 px, 9 pt 12 px, 10 pt 13 px, 11 pt 15 px
    const std::vector<std::string>* Texts;
  } Cases[] = {
      {"DejaVu Sans", 9, {}, 0, "DejaVu Sans 12px", &Pairs},
      {"DejaVu Sans", 9, {}, 0, "DejaVu Sans 12px", &Texts},
      {"DejaVu Sans", 9, {fsBold, fsItalic}, 0, "DejaVu Sans Bold Italic 12px", &Texts},
      {"DejaVu Sans", 9, {fsItalic}, 2, "DejaVu Sans Italic 15px", &Texts},
      {"Tahoma", 8, {}, 0, "Tahoma 11px", &Texts},
      {"Tahoma", 8, {fsBold}, 0, "Tahoma Bold 11px", &Texts},
      {"Segoe UI", 10, {}, 0, "Segoe UI 13px", &Texts},
      {"Courier New", 10, {}, 0, "Courier New 13px", &Texts},
  };
  // Every text is plain here: markup and the other kinds are measured by their own engines.
  G->SetPlainTextCells(true);
  const int XY = G->GetXYOffset().X, GLW = G->GetGridLineWidth();
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.Name) + " " + std::to_string(C.Size) + " zoom " + std::to_string(C.Zoom));
    G->GetFont()->SetName(C.Name);
    G->GetFont()->SetSize(C.Size);
    G->GetFont()->SetStyle(C.Style);
    G->SetZoomFactor(C.Zoom);
    std::string Wrong;
    int Count = 0;
    for (const std::string& T : *C.Texts) {
      G->SetCells(1, 1, T);
      G->AutoSizeCol(1);
      const int Want = PangoWidest(C.Pango, {T}) + 2 * XY + 2 * GLW + 2 + XY;
      if (G->GetColWidths(1) != Want && ++Count <= 20)
        Wrong += "\"" + T + "\": " + std::to_string(G->GetColWidths(1)) + ", Pango " + std::to_string(Want) + "\n";
    }
    EXPECT_EQ(Count, 0) << Wrong;
  }
}

TEST_F(SizeTest, AutoSizePropertySizesTheNormalColumnsWithTenExtra) {
  G->SetCells(0, 1, "fixed column text that stays");
  G->SetCells(3, 1, "third");
  const int W0 = G->GetColWidths(0);
  int E[4];
  for (int c = 1; c < 4; ++c) E[c] = Expected(c);
  G->SetAutoSize(true);
  EXPECT_EQ(G->GetColWidths(0), W0);
  for (int c = 1; c < 4; ++c) EXPECT_EQ(G->GetColWidths(c), E[c] + 10) << c;
}

TEST_F(SizeTest, RowsTakeTheHeightOfTheirTallestCell) {
  G->SetMultilinecells(true);
  G->SetCells(2, 2, "one\r\ntwo\r\nthree");
  const int Text = G->GetCellTextSize(2, 2, G->GetWordWrap()).Y;
  G->AutoSizeRow(2);
  EXPECT_EQ(G->GetRowHeights(2), 2 * G->GetGridLineWidth() + Text + G->GetXYOffset().Y);
  EXPECT_GT(G->GetRowHeights(2), 2 * G->GetCanvas()->TextHeight("gh"));
  // A row whose cell shows a check box gets the default row height plus lines and margin.
  TCellGraphic* Check = G->CreateCellGraphic(1, 4);
  Check->CellType = ctCheckBox;
  G->AutoSizeRow(4);
  EXPECT_EQ(G->GetRowHeights(4), 2 * G->GetGridLineWidth() + G->GetDefaultRowHeight() + G->GetXYOffset().Y);
  // Lines: each line is the text height and an eighth of it.
  G->GetCanvas()->GetFont()->Assign(G->GetFont());
  const int H = G->GetCanvas()->TextHeight("gh");
  G->SizeRowToLines(3, 3, 4);
  EXPECT_EQ(G->GetRowHeights(3), 3 * (H + H / 8) + 4);
  EXPECT_EQ(G->RowLineCount(2), 3);
  G->SetMultilinecells(false);
  EXPECT_EQ(G->RowLineCount(2), 1);
}

TEST_F(SizeTest, SelectionAsText) {
  G->SetCells(1, 1, "a");
  G->SetCells(2, 1, "b");
  G->SetCells(1, 2, "c");
  G->SetCells(2, 2, "d");
  G->SetSelection({1, 1, 2, 2});
  EXPECT_EQ(G->GetSelectionText(), "a\tb\r\nc\td");
  EXPECT_TRUE(G->IsCellSelected(2, 2));
  G->SetSelection({0, 0, 2, 2});
  EXPECT_FALSE(G->IsCellSelected(0, 1));  // fixed cells never count as selected
  EXPECT_FALSE(G->IsCellSelected(1, 0));
  // Disjunct rows: one line break between the rows given, none after the last.
  G->GetMouseActions()->SetDisjunctRowSelect(true);
  G->SetSelection({1, 1, 2, 4});
  G->SetRowSelect(1, true);
  G->SetRowSelect(2, true);
  EXPECT_EQ(G->GetSelectionText(), "a\tb\r\nc\td");
  EXPECT_FALSE(G->IsCellSelected(1, 3));
}

TEST_F(SizeTest, RotatedTextStartsWhereItsBoxIsAligned) {
  const TRect Box{10, 20, 110, 120};
  TRect R = Box;
  G->PlaceRotatedText(R, 0, "text", 0, 0);
  EXPECT_EQ(R.Left, 12);
  EXPECT_EQ(R.Top, 22);
  R = Box;
  G->PlaceRotatedText(R, 90, "text", 0, 2);
  EXPECT_EQ(R.Left, 12);
  EXPECT_EQ(R.Top, 118);
  struct {
    int Angle, H, V, Left, Top;
  } Cases[] = {
      // s, w, u, v = 4, 6, 8, 10 in a 100 x 100 box at (0, 0)
      {45, 1, 0, 82, 6},  {45, 2, 1, 41, 51},  {135, 0, 2, 10, 100}, {135, 2, 0, 51, 10},
      {200, 0, 0, 18, 4}, {200, 1, 2, 100, 94}, {300, 0, 1, 8, 45},   {300, 1, 2, 90, 90},
  };
  for (auto& C : Cases) {
    TRect Q{0, 0, 100, 100};
    RotatedTextOrigin(Q, C.H, C.V, 4, 6, 8, 10, C.Angle);
    EXPECT_EQ(Q.Left, C.Left) << C.Angle << " " << C.H << " " << C.V;
    EXPECT_EQ(Q.Top, C.Top) << C.Angle << " " << C.H << " " << C.V;
  }
}

TEST_F(SizeTest, EditTextOfTagsMergedCellsAndHiddenColumns) {
  G->SetCells(1, 1, "<b>word</b>");
  EXPECT_EQ(G->GetEditText(1, 1), "word");
  G->SetEditWithTags(true);
  EXPECT_EQ(G->GetEditText(1, 1), "<b>word</b>");
  // A covered cell of a merged area stands for the area's base cell.
  G->SetCells(2, 2, "base");
  G->MergeCells(2, 2, 2, 2);
  EXPECT_EQ(G->GetEditText(3, 3), "base");
  G->SetEditText(3, 3, "edited");
  EXPECT_EQ(G->GetCells(2, 2), "edited");
  G->SetCol(3);
  G->SetRow(3);
  EXPECT_EQ(G->GetCurrentCell(), "edited");
  G->SetCurrentEditText("typed");
  EXPECT_EQ(G->GetRawCell(2, 2), "typed");
  G->SetCurrentCell("set");
  EXPECT_EQ(G->GetRawCell(2, 2), "set");
  EXPECT_EQ(G->GetStrippedCell(1, 1), "word");
  EXPECT_TRUE(G->GetEditTextFetched());
  // The cursor also becomes the one hovering restores.
  G->SetCursor(crHandPoint);
  EXPECT_EQ(G->GetNormalCursor(), crHandPoint);
}

TEST_F(SizeTest, SizingEventsCanRefuse) {
  TGridDrawInfo Info;
  G->CalcDrawInfo(Info);
  const TRect Head = G->CellRect(1, 0);
  TGridState State = gsNormal;
  int Index = 0, Pos = 0, Ofs = 0;
  G->SetOptions(G->GetOptions() + TGridOptions{goColSizing});
  G->CalcSizingState(Head.Right - 1, Head.Top + 3, State, Index, Pos, Ofs, Info);
  ASSERT_EQ(State, gsColSizing);
  int Asked = -1;
  G->OnColumnSize = [&](TObject*, Integer ACol, bool& Allow) {
    Asked = ACol;
    Allow = false;
  };
  State = gsNormal;
  G->CalcSizingState(Head.Right - 1, Head.Top + 3, State, Index, Pos, Ofs, Info);
  EXPECT_EQ(State, gsNormal);
  EXPECT_EQ(Asked, 1);
}

// Rich text is measured by the grid's measuring rich edit: laid out at the cell with the grid's
// word wrap, the size it requests (kept in ReqWidth and ReqHeight) plus the margins.
TEST_F(SizeTest, RichTextTakesTheSizeItsMeasuringEditorRequests) {
  const std::string OneLine = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 short\\par}";
  const std::string TwoLines = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 short\\par a much longer second line\\par}";
  G->SetWordWrap(false);
  G->SetCells(1, 1, OneLine);
  G->SetCells(1, 2, TwoLines);
  const TPoint XY = G->GetXYOffset();
  const TPoint One = G->GetCellTextSize(1, 1, false);
  const TPoint Two = G->GetCellTextSize(1, 2, false);
  auto* E = dynamic_cast<TAdvRichEdit*>(G->GetHiddenRichEdit());
  ASSERT_NE(E, nullptr);
  EXPECT_EQ(Two.X, E->GetReqWidth() + 2 * XY.X);
  EXPECT_EQ(Two.Y, E->GetReqHeight() + 2 * XY.Y);
  EXPECT_GT(Two.X, One.X);
  EXPECT_GT(Two.Y, One.Y);
  EXPECT_GT(One.X, 2 * XY.X);
  // Wrapped in a narrow column the long line breaks: taller, and no wider than the column.
  G->SetColWidths(1, 70);
  G->SetWordWrap(true);
  const TPoint Wrapped = G->GetCellTextSize(1, 2, true);
  EXPECT_GT(Wrapped.Y, Two.Y);
  EXPECT_LE(Wrapped.X, 70 + 2 * XY.X);
}

}  // namespace
